#pragma once

#include "records/movimento.h"
#include "records/pessoa_conta_corrente.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace vorda {

// One named cell of a row: an int, a number or a text, or nothing when the back office
// left the value empty.
struct CashDeskCell {
    QString name;
    QVariant value;
};
using CashDeskRow = std::vector<CashDeskCell>;

// The cash desk grid's rows, one per movement in the order given, and the grid's columns.
// Each row carries its cells by name ("Codigo" first, which no column shows); a column
// shows, in every row, the cell of its own name. Nothing is formatted: texts as the back
// office sent them, numbers as plain decimals (150 reads "150.0"), the state as its
// number; an empty value and an account the operator does not hold read "-".
class CashDeskDataGridSource : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The accounts are the signed-in user's (link and account pairs); the account cell
    // shows the description of the first pair whose link names the movement's account.
    CashDeskDataGridSource(const std::vector<Movimento> &movements,
                           const std::vector<PessoaContaCorrentePar> &accounts, QObject *parent = nullptr);

    // The column titles, in order; each is also the name of the cell it shows.
    static const QStringList &columnTitles();
    // What a cell shows for a value.
    static QString cellText(const QVariant &value);

    const std::vector<CashDeskRow> &rows() const { return m_rows; }
    // One text per cell of the row, in the row's cell order ("Codigo" included).
    QStringList buildRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    std::vector<CashDeskRow> m_rows;
};

} // namespace vorda
