#pragma once

#include "app/data/tables/table_model.h"
#include "records/json_record.h"
#include "records/pessoa.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace vorda {

// The sale on the sale screen, and what is chosen for a table that has no sale yet.
class GeneralInvoiceNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<TableModel> &table() const { return m_table; }
    const std::optional<Pessoa> &cachedCustomer() const { return m_cachedCustomer; }
    // The walk-in customer flag (clienteSemCadastro) chosen before the sale exists.
    const std::optional<bool> &cachedNoRegistredCustomer() const { return m_cachedNoRegistredCustomer; }
    // The order's notes (observacoes) written before the sale exists.
    const std::optional<QString> &cachedObs() const { return m_cachedObs; }

    void updateTable(std::optional<TableModel> table);
    void updateCachedCustomer(std::optional<Pessoa> person);
    void updateCachedNoRegistredCustomer(std::optional<bool> flag);
    void updateCachedObs(std::optional<QString> text);
    void clearState();

    // The two below put a customer into the sale on the screen and notify once. A current
    // table without a sale first has its sale read (it stays without one when none is
    // found); without a current table nothing is read. The read's result replaces whatever
    // another flow set meanwhile.
    //
    // A chosen person: its id and name.
    QCoro::Task<void> updateTableCustomer(Pessoa person);
    // A typed-in customer: the name and phone, and from `data` (keys "bairro", "cidadeId" or
    // else the "cidade" object's id, "logradouro", "numero", "uf") the delivery fields; an
    // absent value keeps the sale's own.
    QCoro::Task<void> updateTableCustomerName(QString name, std::optional<QString> phone,
                                              std::optional<records::Json> data = std::nullopt);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> readMissingSale();

    std::optional<TableModel> m_table;
    std::optional<Pessoa> m_cachedCustomer;
    std::optional<bool> m_cachedNoRegistredCustomer;
    std::optional<QString> m_cachedObs;
};

// The one general sale notifier, made on first use.
GeneralInvoiceNotifier &generalInvoiceNotifier();

} // namespace vorda
