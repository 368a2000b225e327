/*
 * Turns movements and the user's accounts into rows of named cells once, in the constructor, and
 * then serves them to a Qt view as plain text. Later calls read only m_rows, so neither input
 * vector has to outlive construction. data finds a cell by comparing its name with the column
 * title, so the names given in the constructor and those in columnTitles must stay identical,
 * accents included. Rows do not change after construction; new movements need a new source.
 */
#include "app/modules/cashdesk/cash_desk_data_grid_source.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace vorda {

namespace {

const QString kNoValue = QStringLiteral("-");

// An absent value becomes an invalid QVariant, which cellText shows as the dash. A present one
// keeps its own type, which is how cellText later tells a double from an int or a text.
template <typename T>
QVariant valueOf(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A decimal as its shortest exact text, with ".0" on whole values: 150 reads "150.0",
// 12.5 reads "12.5".
QString plainNumber(double value)
{
    // NaN and the infinities leave here, so the code below handles finite values only. There,
    // negative zero loses its sign and reads "0.0".
    if (!std::isfinite(value))
        return QString::number(value);
    // Whole values print in full, never in exponent form.
    if (std::trunc(value) == value && std::abs(value) < 1e21)
        return QString::number(value == 0 ? 0.0 : value, 'f', 0) + QStringLiteral(".0");
    char buffer[64];
    // Without a precision argument to_chars writes the fewest digits that read back as the same
    // double, so 0.1 stays "0.1".
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars adds no terminating zero, so the length must come from the end pointer it returns.
    return QString::fromLatin1(buffer, int(written.ptr - buffer));
}

QVariant accountOf(const Movimento &movement, const std::vector<PessoaContaCorrentePar> &accounts)
{
    // An empty id must not reach the comparison below, where it could equal a link whose own id is
    // empty.
    if (!movement.contaCorrenteId)
        return {};
    for (const PessoaContaCorrentePar &pair : accounts) {
        // The search ends at the first matching link, even if that account has no description; the
        // cell then reads as a dash.
        if (pair.first.contaCorrenteId == movement.contaCorrenteId)
            return valueOf(pair.second.descricao);
    }
    return {};
}

} // namespace

CashDeskDataGridSource::CashDeskDataGridSource(const std::vector<Movimento> &movements,
                                               const std::vector<PessoaContaCorrentePar> &accounts, QObject *parent)
    : QAbstractTableModel(parent)
{
    m_rows.reserve(movements.size());
    for (const Movimento &movement : movements) {
        m_rows.push_back({
            {QStringLiteral("Codigo"), valueOf(movement.id)},
            {QStringLiteral("Abertura"), valueOf(movement.dataAbertura)},
            {QStringLiteral("Conta-corrente"), accountOf(movement, accounts)},
            {QStringLiteral("Data fechamento"), valueOf(movement.dataFechamento)},
            {QStringLiteral("Hora fechamento"), valueOf(movement.horaFechamento)},
            {QStringLiteral("Valor abertura"), valueOf(movement.valorAbertura)},
            {QStringLiteral("Total entrada"), valueOf(movement.totalEntrada)},
            {QStringLiteral("Total saida"), valueOf(movement.totalSaida)},
            {QStringLiteral("Saldo"), valueOf(movement.saldo)},
            {QStringLiteral("Situação"), valueOf(movement.situacao)},
        });
    }
}

const QStringList &CashDeskDataGridSource::columnTitles()
{
    // Built once and kept for the life of the program, so the references that callers take stay
    // valid.
    static const QStringList titles{
        QStringLiteral("Abertura"),      QStringLiteral("Conta-corrente"), QStringLiteral("Data fechamento"),
        QStringLiteral("Hora fechamento"), QStringLiteral("Valor abertura"), QStringLiteral("Total entrada"),
        QStringLiteral("Total saida"),   QStringLiteral("Saldo"),          QStringLiteral("Situação")};
    return titles;
}

QString CashDeskDataGridSource::cellText(const QVariant &value)
{
    // Emptiness is tested before the type, and only doubles get the decimal form: an int 3 reads
    // "3", a double 3 reads "3.0".
    if (!value.isValid() || value.isNull())
        return kNoValue;
    if (value.typeId() == QMetaType::Double)
        return plainNumber(value.toDouble());
    const QString text = value.toString();
    return text.isEmpty() ? kNoValue : text;
}

// Gives an empty list for a row out of range. A valid row gives ten texts against nine columns,
// because of the leading "Codigo", so the text at position 1 belongs to column 0.
QStringList CashDeskDataGridSource::buildRow(int row) const
{
    QStringList texts;
    if (row < 0 || std::size_t(row) >= m_rows.size())
        return texts;
    for (const CashDeskCell &cell : m_rows[std::size_t(row)])
        texts << cellText(cell.value);
    return texts;
}

int CashDeskDataGridSource::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CashDeskDataGridSource::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columnTitles().size());
}

QVariant CashDeskDataGridSource::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || std::size_t(index.row()) >= m_rows.size()
        || index.column() >= columnTitles().size())
        return {};
    const QString &name = columnTitles().at(index.column());
    for (const CashDeskCell &cell : m_rows[std::size_t(index.row())]) {
        // Matching by name instead of position lets the cells hold "Codigo" without shifting the
        // columns.
        if (cell.name == name)
            return cellText(cell.value);
    }
    return kNoValue;
}

QVariant CashDeskDataGridSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnTitles().size())
        return {};
    return columnTitles().at(section);
}

Qt::ItemFlags CashDeskDataGridSource::flags(const QModelIndex &index) const
{
    // Rows cannot be selected.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

} // namespace vorda
