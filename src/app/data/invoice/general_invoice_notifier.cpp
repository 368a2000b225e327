/*
 * Keeps the current table with its sale, plus the customer, walk-in flag and notes chosen before a
 * sale exists. Setters store and notify at once, while the two customer updates first await
 * readMissingSale and then replace the sale with a changed copy. InvoiceRepository::createInvoice
 * reads the cached values when it opens a sale, so they must be set before that call.
 */
#include "app/data/invoice/general_invoice_notifier.h"

#include "app/data/invoice/invoice_repository.h"
#include "app/data/session/session_reset_order.h"
#include "records/cidade.h"

namespace vorda {

void GeneralInvoiceNotifier::updateTable(std::optional<TableModel> table)
{
    m_table = std::move(table);
    Q_EMIT changed();
}

void GeneralInvoiceNotifier::updateCachedCustomer(std::optional<Pessoa> person)
{
    m_cachedCustomer = std::move(person);
    Q_EMIT changed();
}

void GeneralInvoiceNotifier::updateCachedNoRegistredCustomer(std::optional<bool> flag)
{
    m_cachedNoRegistredCustomer = flag;
    Q_EMIT changed();
}

void GeneralInvoiceNotifier::updateCachedObs(std::optional<QString> text)
{
    m_cachedObs = std::move(text);
    Q_EMIT changed();
}

void GeneralInvoiceNotifier::clearState()
{
    m_table.reset();
    m_cachedCustomer.reset();
    m_cachedNoRegistredCustomer.reset();
    m_cachedObs.reset();
    Q_EMIT changed();
}

namespace {

std::optional<QString> textAt(const records::Json &data, const char *key)
{
    const auto found = data.find(key);
    // A value that is not text counts as absent, so a "numero" sent as the number 12 leaves the
    // sale's own number in place, while an empty text does replace it.
    if (found == data.end() || !found->is_string())
        return std::nullopt;
    return records::toQString(found->get<std::string>());
}

// "cidadeId" as a whole number, else the id of the city object under "cidade".
std::optional<qint64> cityIdIn(const records::Json &data)
{
    const auto id = data.find("cidadeId");
    // A "cidadeId" given as text, such as "5", does not count, and the lookup moves on to the
    // "cidade" object.
    if (id != data.end() && id->is_number_integer())
        return id->get<qint64>();
    const auto city = data.find("cidade");
    if (city != data.end() && city->is_object())
        return Cidade::fromJson(*city).id;
    return std::nullopt;
}

} // namespace

QCoro::Task<void> GeneralInvoiceNotifier::readMissingSale()
{
    if (!m_table || m_table->invoice())
        co_return;
    // Works on a copy because m_table can be changed or cleared by others while the read is
    // pending. If the read throws, m_table stays untouched and the calling update ends without a
    // signal.
    const TableModel table = *m_table;
    std::optional<Orcamento> sale = co_await InvoiceRepository::getInvoiceByTable(table);
    m_table = table.copyWith(std::move(sale));
}

QCoro::Task<void> GeneralInvoiceNotifier::updateTableCustomer(Pessoa person)
{
    co_await readMissingSale();
    // Checked again after the await, since the read may have found no sale. The change is then
    // skipped, yet changed() is still emitted.
    if (m_table && m_table->invoice()) {
        Orcamento::Changes changes;
        changes.clienteId = person.id;
        changes.clienteNome = person.razaoSocial;
        // The sale inside the table is not edited in place: a changed copy of the sale goes into a
        // changed copy of the table.
        m_table = m_table->copyWith(m_table->invoice()->copyWith(changes));
    }
    Q_EMIT changed();
}

QCoro::Task<void> GeneralInvoiceNotifier::updateTableCustomerName(QString name, std::optional<QString> phone,
                                                                  std::optional<records::Json> data)
{
    co_await readMissingSale();
    if (m_table && m_table->invoice()) {
        Orcamento::Changes changes;
        changes.clienteNome = name;
        changes.entregaTelefoneCliente = phone;
        // Without an object here the delivery fields stay unset in the changes, and only the name
        // and phone are passed on.
        if (data && data->is_object()) {
            changes.entregaBairro = textAt(*data, "bairro");
            changes.entregaCidadeId = cityIdIn(*data);
            changes.entregaLogradouro = textAt(*data, "logradouro");
            changes.entregaNumero = textAt(*data, "numero");
            changes.entregaUf = textAt(*data, "uf");
        }
        m_table = m_table->copyWith(m_table->invoice()->copyWith(changes));
    }
    Q_EMIT changed();
}

GeneralInvoiceNotifier &generalInvoiceNotifier()
{
    // Never destroyed: screens may still listen while the process ends.
    static auto *instance = [] {
        auto *created = new GeneralInvoiceNotifier;
        registerSessionReset(SessionResetOrder::generalInvoice, [created] { created->clearState(); });
        return created;
    }();
    return *instance;
}

} // namespace vorda
