#pragma once

#include "app/core/session/run_context.h"
#include "app/data/invoice/payment_preview.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/tables/table_model.h"
#include "records/adicional.h"
#include "records/json_record.h"
#include "records/movimento.h"
#include "records/nota_fiscal.h"
#include "records/orcamento.h"
#include "records/orcamento_item.h"
#include "records/orcamento_pag.h"
#include "records/pessoa.h"
#include "records/titulo.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorda {

// One additional of a sent sale item, as the back office lists it.
struct OrcamentoItemAdicionalExternal {
    Adicional adicional;
    qint64 orcamentoItemId = 0;
    qint64 adicionalId = 0;
    double quantidade = 0;
    double valorTotal = 0;
    qint64 id = 0;

    // Every key is required: the ids must be whole numbers, the amounts numbers (a whole
    // number reads as its decimal); anything else fails with a RecordTypeError naming it.
    static OrcamentoItemAdicionalExternal fromMap(const records::Json &json);
    records::Json toMap() const;
    QString toJson() const;
};

// A sent item with its additionals (absent when it has none worth asking for).
struct InvoiceItemRecord {
    OrcamentoItem item;
    std::optional<std::vector<OrcamentoItemAdicionalExternal>> additionals;
};

// Chosen quantities of sent items to print again for production, in the order chosen.
using ReprintChoice = std::vector<std::pair<InvoiceItemRecord, double>>;

// The customer data of updateCustomerName: "name", "phone", "numero", "bairro",
// "cidadeId", "cidade" (a Cidade object), "logradouro", "uf".
using CustomerData = records::Json;

// The station's requests about sales: finding, opening and reading them, their items and
// additionals, and every change order taking sends. Stateless but for the cache of
// product additionals.
//
// A member that writes takes the run context of the authorised run it is part of (absent
// outside one) and hands it to its request, so only writes inside a run carry the
// supervisor's tokens.
class InvoiceRepository {
public:
    using Clock = std::function<QDateTime()>;
    // The local time written into bodies (tests move it); an empty function puts the
    // system clock back. Gives back the clock it replaced.
    static Clock setClock(Clock clock);
    static QDateTime now();
    // The monotonic time of the additionals cache, in milliseconds: a wall clock set back
    // must not keep an entry fresh. Tests move it; an empty function puts back the
    // station's own elapsed timer. Gives back the clock it replaced.
    using MonotonicClock = std::function<qint64()>;
    static MonotonicClock setCacheClock(MonotonicClock clock);
    static qint64 cacheNow();

    // The additionals cache keeps entries this long.
    static constexpr qint64 kAdditionalsCacheSeconds = 180;

    // The sale of a table, card, ticket or counter. A table, card or ticket is found by
    // number among the open sales (any situation with displayClosed); the counter by its
    // sale's id or the stored counter id. A place numbered 0 that is no counter is found
    // only by the id of the sale it carries: without one nothing is asked and nothing
    // opened, since the lookup by type alone would answer some other place's sale.
    // A sale opened here belongs to `context`'s run (its POST carries the run's tokens).
    static QCoro::Task<std::optional<Orcamento>> getInvoiceByTable(TableModel table, bool createOnNull = false,
                                                                   bool displayClosed = false,
                                                                   std::optional<RunContext> context = std::nullopt);
    // Opens a sale for the place with what is cached for the next sale; the cached
    // customer and flag are consumed only when the POST succeeds.
    static QCoro::Task<std::optional<Orcamento>> createInvoice(TableModel table,
                                                               std::optional<RunContext> context = std::nullopt);
    // The operator's open cash movement.
    static QCoro::Task<std::optional<Movimento>> getUserMoviment();
    static QCoro::Task<std::optional<Orcamento>> getInvoiceById(qint64 saleId);
    // The operator's counter sales of a period (days as YYYY-MM-DD).
    static QCoro::Task<std::vector<Orcamento>> getOpenInvoices(bool includeBilled, QString firstDay,
                                                               QString lastDay,
                                                               std::optional<QString> idFilter = std::nullopt);
    static QCoro::Task<std::vector<InvoiceItemRecord>> getInvoiceItens(TableModel table);
    static QCoro::Task<std::vector<OrcamentoItemAdicionalExternal>> getInvoiceItemAddtionals(OrcamentoItem item);
    // A product's additionals, from the cache while younger than 180 s.
    static QCoro::Task<std::vector<Adicional>> getItemAddtionals(qint64 productId);
    static void clearAdditionalsCache();
    // The cache itself, for the session's own tests.
    struct CachedAdditionals {
        qint64 atMs; // on the cache's monotonic clock
        std::vector<Adicional> items;
    };
    static void cacheAdditionals(qint64 productId, std::vector<Adicional> items, qint64 atMs = cacheNow());
    static std::optional<CachedAdditionals> cachedAdditionals(qint64 productId);
    static QCoro::Task<std::optional<NotaFiscal>> getNoteByInvoice(qint64 saleId, bool includeCancelled = false);

    // Sends the pending items one by one, calling itemSent after each accepted send; the
    // first failure ends it. Gives the sale the items went to, which is a newly opened one
    // when the place's sale was no longer open.
    static QCoro::Task<Orcamento> addItemList(std::function<void()> itemSent, std::vector<LocalProductItem> items,
                                              TableModel table);
    // Runs the change under a supervisor's authorisation of `code`; a refusal fails with
    // "ignore-Operação cancelada". Inside a run that already authorised `code` (`outer`)
    // nothing is asked again.
    static QCoro::Task<void> _authorizeMutation(QString code, std::function<QCoro::Task<void>(RunContext)> change,
                                                RunContext outer = {});
    static QCoro::Task<void> deleteItem(OrcamentoItem item, RunContext outer = {});
    static QCoro::Task<void> confirmProduction(Orcamento sale, std::optional<RunContext> context = std::nullopt);
    static QCoro::Task<void> rePrintProduction(TableModel table, ReprintChoice choice,
                                               std::optional<RunContext> context = std::nullopt);
    static QCoro::Task<void> reOpenInvoice(TableModel table, std::optional<RunContext> context = std::nullopt);
    static QCoro::Task<void> transferItem(TableModel origin, int destinationNumber, std::vector<OrcamentoItem> items,
                                          std::optional<RunContext> context = std::nullopt);
    static QCoro::Task<void> updateCustomer(Pessoa person, qint64 saleId,
                                            std::optional<RunContext> context = std::nullopt);
    // The three PUTs below read the sale again first and change that fresh copy, so they
    // never write back totals or states the screen's copy has missed.
    static QCoro::Task<void> updateInvoiceObservation(std::optional<Orcamento> sale, QString text,
                                                      std::optional<RunContext> context = std::nullopt);
    static QCoro::Task<void> toggleCustomerMode(std::optional<Orcamento> sale,
                                                std::optional<RunContext> context = std::nullopt);
    static QCoro::Task<void> updateCustomerName(CustomerData data, std::optional<Orcamento> sale,
                                                std::optional<RunContext> context = std::nullopt);
    // The note's printable PDF and the note.
    static QCoro::Task<std::pair<std::optional<QByteArray>, NotaFiscal>> printNfce(
        NotaFiscal note, std::optional<RunContext> context = std::nullopt);
    static QCoro::Task<std::optional<NotaFiscal>> authorizeNfce(NotaFiscal note,
                                                                std::optional<RunContext> context = std::nullopt);

    // ---- checkout ----
    // None of these retries or reconciles a failure: an uncertain one reaches the caller as
    // the access layer's error map, and the caller reads the sale or its payments again.

    // The payments of a sale; without a sale (or its id) nothing is asked.
    static QCoro::Task<std::vector<OrcamentoPag>> getInvoicePayments(std::optional<Orcamento> sale);
    // Pays `amount` with `title`, due today (the repository's clock, local date).
    static QCoro::Task<void> addPayment(qint64 saleId, Titulo title, double amount);
    // Removes a payment, by its own sale id and id.
    static QCoro::Task<void> removePayment(OrcamentoPag payment);
    // What `titleId` may receive now; an empty reply fails with
    // "show-Não foi possível consultar o valor do pagamento.".
    static QCoro::Task<PaymentPreview> paymentPreview(qint64 saleId, qint64 titleId);
    // The sale's discount or surcharge, as the text the operator gave ("10%", "5,50"), under
    // a supervisor's authorisation of LIBDESCONTOVENDA or LIBACRESCIMOVENDA; a refusal
    // fails with "ignore-Operação cancelada".
    static QCoro::Task<void> updateDiscount(qint64 saleId, QString value, RunContext outer = {});
    static QCoro::Task<void> updateIncrease(qint64 saleId, QString value, RunContext outer = {});
    // Bills the sale under FATVENDA; inside a run that already authorised it nothing is asked.
    static QCoro::Task<void> finishInvoice(qint64 saleId, RunContext outer = {});
    // The place's sale with the promotion total of its items that are not cancelled kept
    // beside it; absent when the place has none (and then no item is read).
    static QCoro::Task<std::optional<Orcamento>> getInvoiceForCheckout(TableModel table, bool displayClosed = false);
};

} // namespace vorda
