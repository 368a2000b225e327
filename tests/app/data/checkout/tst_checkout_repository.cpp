/*
 * Runs the sale checkout's calls against a fake back office and checks what goes over the wire,
 * how replies are read and what is left in the fake's state. Before each test a station is signed
 * in, one sale with one payment is seeded, the clock is pinned and a supervisor's answer is
 * prepared. The tests then call the repositories and compare the recorded requests with the
 * expected ones. Others inject a fault first and compare the failure, flattened to text, with the
 * change the fake really applied. The last ones follow the checkout notifier, whose state outlives
 * a single test and is therefore cleared after each.
 */
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/store/memory1.h"
#include "app/data/access/access_repository.h"
#include "support/prompt_answers.h"
#include "support/signed_in_station.h"
#include "app/data/checkout/payment_repository.h"
#include "app/data/invoice/finish_invoice_notifier.h"
#include "app/data/invoice/invoice_pricing.h"
#include "app/data/invoice/invoice_repository.h"
#include "support/scoped_seam.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeFault;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// QTest columns travel through QVariant, so both types must be known to the meta-type system
// before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(FakeFault)

namespace {

constexpr qint64 kSale = 5120;
// Repeats kSale as text, so the two constants have to change together.
const QString kSalePath = QStringLiteral("/vendas/venda/5120");

// The checkout writes, each a row of the tables below.
enum class Write { addPayment, finishInvoice, removePayment, updateDiscount, updateIncrease, updateCustomer };

// Builds a sale row for the fake. The tests lean on two of its values: valorLiquido 30 is the base
// of the expected previews, and the null clienteId lets a customer change be seen. A situacao of 2
// is what appliedCount() takes as finished.
Json openSale(qint64 id, const char *numeroMesa, qint64 situacao = 1)
{
    return Json{{"id", id},           {"empresaId", 1},          {"vendedorId", 10},  {"tipoPedido", 5},
                {"numeroMesa", numeroMesa}, {"situacao", situacao}, {"situacaoBloqueio", 1}, {"cancelado", false},
                {"valorLiquido", 30.0}, {"clienteId", nullptr}};
}

Titulo title(qint64 id)
{
    Titulo value;
    value.id = id;
    return value;
}

// Both ids are needed, because a removal's path holds the sale and the payment:
// /vendas/venda/5120/pagamento/11.
OrcamentoPag payment(qint64 id, qint64 saleId)
{
    OrcamentoPag value;
    value.id = id;
    value.orcamentoId = saleId;
    return value;
}

// What the task failed with: a text failure as its text, an error map as
// "map:<status or none>:<uncertain>", nothing as "<no failure>".
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    // The specific types are caught first, since a std::exception handler placed ahead would
    // swallow any of them that derives from it.
    try {
        test::waitFor(std::move(task));
    } catch (const TextFailure &failure) {
        return failure.text();
    } catch (const ErrorMap &map) {
        // A 503 reply becomes "map:503:certain", while a connection dropped before any reply
        // becomes "map:none:uncertain".
        const std::optional<int> status = map.status();
        return QStringLiteral("map:%1:%2")
            .arg(status ? QString::number(*status) : QStringLiteral("none"),
                 map.uncertain() ? QStringLiteral("uncertain") : QStringLiteral("certain"));
    } catch (const std::exception &other) {
        return QStringLiteral("other:") + QString::fromUtf8(other.what());
    }
    // Reached when the task ends without throwing; its result, if it has one, is discarded.
    return QStringLiteral("<no failure>");
}

} // namespace

// The fixture's parts are held in optionals and a unique_ptr so that init() can build them afresh
// and cleanup() can end them in a chosen order.
class TestCheckoutRepository : public QObject {
    Q_OBJECT
    std::optional<test::ScopedSeam<InvoiceRepository::Clock>> m_clockSeam;
    std::unique_ptr<test::SignInStation> m_station;
    std::optional<test::PromptAnswers> m_prompt; // the supervisor's answers, the prompts shown

    // Dereferences m_station, so it may be called only between init() and cleanup().
    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Hands out a reference into the fake's live state. Look the sale up again after "vendas" is
    // replaced or grown, as the old reference would dangle.
    Json &sale5120()
    {
        for (Json &sale : office().state()["vendas"]) {
            if (sale["id"] == kSale)
                return sale;
        }
        // qFatal ends the process, which is why no return follows it.
        qFatal("sale 5120 missing");
    }

    // The requests to the back office's sales and titles, "METHOD path?query"; the
    // authorisation's own reads and checks are left out.
    QStringList requests() const
    {
        QStringList log;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.path.startsWith(QLatin1String("/sistema/")) || request.path.startsWith(QLatin1String("/pessoas/")))
                continue;
            QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
            // The question mark is added only with a query, so an expected line without one also
            // proves that no parameter was sent.
            if (!request.rawQuery.isEmpty())
                line += QLatin1Char('?') + QString::fromUtf8(request.rawQuery);
            log << line;
        }
        return log;
    }

    // Gives the signed-in cashier's group its own right to a routine, so nothing is asked.
    void grantOwnRight(const char *routine)
    {
        // Changes an existing row for the routine in place and appends one only when none is
        // found, so the group doesn't end up with two conflicting rows. Group 3 is the key in the
        // map as well as the grupoUsuarioId in the new row.
        for (Json &right : office().state()["backoffice"]["permissoes"]["3"]) {
            if (right["objeto"] == routine) {
                right["liberar"] = true;
                right["confirmar"] = false;
                return;
            }
        }
        office().state()["backoffice"]["permissoes"]["3"].push_back(
            Json{{"grupoUsuarioId", 3}, {"tipo", "R"},      {"objeto", routine},  {"alterar", false},
                 {"incluir", false},    {"excluir", false}, {"liberar", true},    {"confirmar", false}});
    }

    QCoro::Task<void> runWrite(Write write)
    {
        // The arguments are fixed because other helpers count on them: targetOf() expects payment
        // 11 in the path, appliedCount() looks for customer 2, and the table in bodies_data()
        // spells out title 2, 12.5, "10%" and "5,50".
        switch (write) {
        case Write::addPayment:
            return InvoiceRepository::addPayment(kSale, title(2), 12.5);
        case Write::finishInvoice:
            return InvoiceRepository::finishInvoice(kSale);
        case Write::removePayment:
            return InvoiceRepository::removePayment(payment(11, kSale));
        case Write::updateDiscount:
            return InvoiceRepository::updateDiscount(kSale, QStringLiteral("10%"));
        case Write::updateIncrease:
            return InvoiceRepository::updateIncrease(kSale, QStringLiteral("5,50"));
        case Write::updateCustomer: {
            Pessoa person;
            person.id = 2;
            return InvoiceRepository::updateCustomer(person, kSale);
        }
        }
        // Each enumerator returns above. Leaving out a default label lets the compiler warn here
        // when Write gains a value.
        Q_UNREACHABLE();
    }

    // The method and path each write goes to.
    static std::pair<QByteArray, QString> targetOf(Write write)
    {
        // Used both to plant a fault and to count requests, so a path that differs from the real
        // one would leave the fault unused and the count at 0.
        switch (write) {
        case Write::addPayment: return {"POST", kSalePath + QStringLiteral("/pagamento")};
        case Write::finishInvoice: return {"POST", kSalePath + QStringLiteral("/faturar")};
        case Write::removePayment: return {"DELETE", kSalePath + QStringLiteral("/pagamento/11")};
        case Write::updateDiscount: return {"POST", kSalePath + QStringLiteral("/atualizarDesconto")};
        case Write::updateIncrease: return {"POST", kSalePath + QStringLiteral("/atualizarAcrescimo")};
        case Write::updateCustomer: return {"POST", kSalePath + QStringLiteral("/alterarCliente")};
        }
        Q_UNREACHABLE();
    }

    // How many times the write's change shows in the fake's state.
    int appliedCount(Write write)
    {
        // Scaled so that 0 means untouched and 1 means applied once. The seed has one payment:
        // after one addPayment there are two, giving 2 - 1 = 1, and a repeated one would give 2.
        // After removePayment there are none, giving 1 - 0 = 1.
        const Json &sale = sale5120();
        int payments = 0;
        for (const Json &entry : office().state()["vendaPagamentos"])
            payments += entry["orcamentoId"] == kSale ? 1 : 0;
        switch (write) {
        case Write::addPayment: return payments - 1; // the seeded payment 11 stays
        // Yes or no, unlike the counters below: a repeated finish would still give 1, so for this
        // write the request count in sentOnce() is what shows a repeat.
        case Write::finishInvoice: return sale["situacao"] == 2 ? 1 : 0;
        case Write::removePayment: return 1 - payments;
        // openSale() doesn't seed this counter, so a missing key is read as 0 changes.
        case Write::updateDiscount: return sale.value("descontosAlterados", 0);
        case Write::updateIncrease: return sale.value("acrescimosAlterados", 0);
        case Write::updateCustomer: return sale["clienteId"] == 2 ? 1 : 0;
        }
        Q_UNREACHABLE();
    }

private Q_SLOTS:
    // Qt Test runs this once, ahead of the first init(), so the authorizer is not installed again
    // with each new station.
    void initTestCase() { AccessRepository::installServerAuthorizer(); }

    void init()
    {
        // The station comes first: office() reaches through it, and the seeding below needs it.
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        // These two ids reappear in the expected bodies as empresaId 1 and as funcionarioId or
        // faturadorId 10.
        test::waitFor(Memory1::write(Keys::companyId, Json(1)));
        test::waitFor(Memory1::write(Keys::employeeId, Json(10)));
        // Replaces the fake's sales as a whole, so table lookups see just these two: 5120 at "007"
        // and 5200 at "012", the latter with situacao 2.
        office().state()["vendas"] = Json::array({openSale(kSale, "007"), openSale(5200, "012", 2)});
        // The one payment of 5 is the baseline for appliedCount() and for the previewed balance of
        // 30 - 5 = 25.
        office().state()["vendaPagamentos"] = Json::array(
            {Json{{"id", 11}, {"orcamentoId", kSale}, {"sequencia", 1}, {"vencimento", "2025-03-06"},
                  {"valorPago", 5.0}, {"valorInformado", 5.0}, {"tituloId", 1}, {"funcionarioId", 10}}});
        // One second before midnight, so a date taken in UTC instead of local time would already
        // be 2025-03-08 in zones behind UTC.
        m_clockSeam.emplace(&InvoiceRepository::setClock,
                            [] { return QDateTime(QDate(2025, 3, 7), QTime(23, 59, 59)); });
        // By default a supervisor agrees, so writes that need authorisation go through; a test
        // that wants a refusal resets the answer.
        m_prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("combinado")});
        // Done last, so requests made during sign-in and seeding don't show up in a test's log.
        office().clearRequests();
    }

    void cleanup()
    {
        // The station goes last, after the prompt, the clock and the notifier have let go. The
        // notifier isn't owned by the fixture, so without clearState() its title, value or field
        // would leak into the next test.
        m_prompt.reset();
        m_clockSeam.reset();
        finishInvoiceNotifier().clearState();
        m_station.reset();
    }

    // ---- what goes out ----

    void bodies_data()
    {
        // The body column is compared byte for byte, so key order and number format count too.
        // updateCustomer has no row here and is exercised by sentOnce().
        QTest::addColumn<int>("write");
        QTest::addColumn<bool>("employeeStored");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QByteArray>("body");

        // The date comes from the pinned clock, the title and value from runWrite(), and
        // funcionarioId 10 from the id stored in init().
        QTest::newRow("addPayment")
            << int(Write::addPayment) << true << QStringLiteral("POST /vendas/venda/5120/pagamento")
            << QByteArray(R"({"vencimento":"2025-03-07","valorPago":12.5,"valorInformado":12.5,"tituloId":2,)"
                          R"("funcionarioId":10,"orcamentoId":5120,"planoPagamentoId":1})");
        // A missing employee is sent as an explicit null and the key stays in place; the write
        // itself still goes out.
        QTest::newRow("addPayment, no employee stored")
            << int(Write::addPayment) << false << QStringLiteral("POST /vendas/venda/5120/pagamento")
            << QByteArray(R"({"vencimento":"2025-03-07","valorPago":12.5,"valorInformado":12.5,"tituloId":2,)"
                          R"("funcionarioId":null,"orcamentoId":5120,"planoPagamentoId":1})");
        QTest::newRow("updateDiscount")
            << int(Write::updateDiscount) << true << QStringLiteral("POST /vendas/venda/5120/atualizarDesconto")
            << QByteArray(R"({"empresaId":1,"funcionarioId":10,"descontoAcrescimo":"10%"})");
        // The comma survives: "5,50" is neither parsed nor turned into 5.5 on the way.
        QTest::newRow("updateIncrease, the text as given")
            << int(Write::updateIncrease) << true << QStringLiteral("POST /vendas/venda/5120/atualizarAcrescimo")
            << QByteArray(R"({"empresaId":1,"funcionarioId":10,"descontoAcrescimo":"5,50"})");
        QTest::newRow("finishInvoice")
            << int(Write::finishInvoice) << true << QStringLiteral("POST /vendas/venda/5120/faturar")
            << QByteArray(R"({"orcamentoId":5120,"faturadorId":10,"empresaId":1})");
        QTest::newRow("removePayment")
            << int(Write::removePayment) << true << QStringLiteral("DELETE /vendas/venda/5120/pagamento/11")
            << QByteArray();
    }

    void bodies()
    {
        QFETCH(int, write);
        QFETCH(bool, employeeStored);
        QFETCH(QString, request);
        QFETCH(QByteArray, body);
        // The cashier's own rights, so that no supervisor token joins the body.
        grantOwnRight("LIBDESCONTOVENDA");
        grantOwnRight("LIBACRESCIMOVENDA");
        // A default Json is null, which stands for no employee being stored.
        if (!employeeStored)
            test::waitFor(Memory1::write(Keys::employeeId, Json()));

        QCOMPARE(failureOf(runWrite(Write(write))), QStringLiteral("<no failure>"));
        // The whole list is compared, so an extra read before the write, or a second send, fails
        // here as well.
        QCOMPARE(requests(), QStringList{request});
        QCOMPARE(office().requests().constLast().body, body);
        QVERIFY(m_prompt->asked.isEmpty());
    }

    void paymentPreviewRequest()
    {
        const PaymentPreview preview = test::waitFor(InvoiceRepository::paymentPreview(kSale, 2));
        // The call passes only the sale and title 2; planoPagamentoId=1 is added by the
        // repository.
        QCOMPARE(requests(), QStringList{QStringLiteral("GET /vendas/venda/5120/pagamento/previa?tituloId=2&planoPagamentoId=1")});
        QVERIFY(office().requests().constLast().body.isEmpty());
        // The fake's balance: 30 less the 5 paid.
        QCOMPARE(preview.valorPagamento, 25.0);
        QCOMPARE(preview.valorLiquido, 30.0);
    }

    // The payment's date is the local day the call starts, whatever the time.
    void addPaymentDueDayIsTheLocalDay()
    {
        // One second after midnight complements the time in init(): in zones ahead of UTC, a UTC
        // date would still be 2025-12-30.
        m_clockSeam.emplace(&InvoiceRepository::setClock, [] { return QDateTime(QDate(2025, 12, 31), QTime(0, 0, 1)); });
        test::waitFor(InvoiceRepository::addPayment(kSale, title(1), 3));
        QCOMPARE(office().requests().constLast().json().value("vencimento", std::string()), std::string("2025-12-31"));
    }

    // ---- sent once ----

    void sentOnce_data()
    {
        QTest::addColumn<int>("write");
        QTest::addColumn<FakeFault>("fault");
        QTest::addColumn<int>("applied");
        QTest::addColumn<QString>("failure");

        const struct {
            const char *name;
            Write write;
        } writes[] = {{"addPayment", Write::addPayment},         {"finishInvoice", Write::finishInvoice},
                      {"removePayment", Write::removePayment},   {"updateDiscount", Write::updateDiscount},
                      {"updateIncrease", Write::updateIncrease}, {"updateCustomer", Write::updateCustomer}};
        // Both drops give the same failure although one write was applied and the other wasn't.
        // The caller can't tell them apart, which is what "uncertain" reports.
        const QString dropped = QStringLiteral("map:none:uncertain");
        for (const auto &[name, write] : writes) {
            QTest::addRow("%s, apply then drop", name) << int(write) << FakeFault::applyThenDrop << 1 << dropped;
            QTest::addRow("%s, drop unapplied", name) << int(write) << FakeFault::dropUnapplied << 0 << dropped;
            // A 503 counts as certain because a reply did arrive, yet the change is in place, so
            // repeating the write on a 503 would apply it twice.
            QTest::addRow("%s, apply then 503", name)
                << int(write) << FakeFault::applyThen503 << 1 << QStringLiteral("map:503:certain");
        }
    }

    void sentOnce()
    {
        QFETCH(int, write);
        QFETCH(FakeFault, fault);
        QFETCH(int, applied);
        QFETCH(QString, failure);
        const auto [method, path] = targetOf(Write(write));
        // Must be planted before the write starts. No right is granted in this test, so the
        // discount row passes through the supervisor prompt prepared in init() before it reaches
        // the fault.
        office().fault(method, path, fault);

        QCOMPARE(failureOf(runWrite(Write(write))), failure);
        // Whatever comes late would show here.
        QTest::qWait(50);
        // Six writes under three faults make 18 rows, and each must show exactly one request,
        // whether or not the change was applied.
        QCOMPARE(office().requestsTo(method, path).size(), 1);
        QCOMPARE(appliedCount(Write(write)), applied);
    }

    void heldPaymentTimesOut()
    {
        // Shortens the receive timeout to 300 ms for this test. The returned object is kept in a
        // local so that it lives until the test ends.
        const auto provider = test::bindAccessLayer(office().baseUrl(), {.receive = 300ms});
        office().fault("POST", kSalePath + QStringLiteral("/pagamento"), FakeFault::hold);
        QElapsedTimer timer;
        timer.start();
        QString failure;
        try {
            test::waitFor(InvoiceRepository::addPayment(kSale, title(2), 12.5));
        } catch (const ErrorMap &map) {
            // The bool prints as 1 and a missing status as -1, so a timeout reads "1:-1". If
            // nothing is thrown the string stays empty and the comparison fails.
            failure = QStringLiteral("%1:%2").arg(map.uncertain()).arg(map.status() ? *map.status() : -1);
        }
        QCOMPARE(failure, QStringLiteral("1:-1"));
        // The lower bound sits a little under 300 ms to allow for timer coarseness; the upper one
        // is wide enough for a slow machine but still shows that the hold was cut short.
        QVERIFY2(timer.elapsed() >= 250 && timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // Leaves time for a late resend to arrive before the requests are counted.
        QTest::qWait(100);
        QCOMPARE(office().requestsTo("POST", kSalePath + QStringLiteral("/pagamento")).size(), 1);
    }

    // ---- readers and empty replies ----

    void previewValue_data()
    {
        QTest::addColumn<Json>("value"); // a discarded value: the key is absent
        QTest::addColumn<double>("expected");
        QTest::newRow("12.5") << Json(12.5) << 12.5;
        QTest::newRow("whole 10") << Json(10) << 10.0;
        // From here on the value isn't a number, and each case reads as 0 instead of failing. Text
        // is not converted, so "12.5" gives 0 too.
        QTest::newRow("null") << Json(nullptr) << 0.0;
        QTest::newRow("text abc") << Json("abc") << 0.0;
        QTest::newRow("text 12.5") << Json("12.5") << 0.0;
        QTest::newRow("absent") << Json(Json::value_t::discarded) << 0.0;
    }

    void previewValue()
    {
        QFETCH(Json, value);
        QFETCH(double, expected);
        // valorLiquido stays valid throughout, which shows that a bad valorPagamento doesn't spoil
        // the rest of the preview.
        Json preview{{"valorLiquido", 30.0}};
        if (!value.is_discarded())
            preview["valorPagamento"] = value;
        office().script("GET", kSalePath + QStringLiteral("/pagamento/previa"),
                        {.reply = FakeReply::data(Json::array({preview}))});
        const PaymentPreview read = test::waitFor(InvoiceRepository::paymentPreview(kSale, 2));
        QCOMPARE(read.valorPagamento, expected);
        QCOMPARE(read.valorLiquido, 30.0);
    }

    void previewPerTitle()
    {
        // The fake looks previews up by title id as text. Title 4 finds its entry and gives 27,
        // while title 2 has none and falls back to the sale's own 30, so the title asked for makes
        // a difference.
        office().state()["previasPagamento"] = Json{{"4", Json{{"valorLiquido", 27.0}, {"valorPagamento", 22.0}}}};
        QCOMPARE(test::waitFor(InvoiceRepository::paymentPreview(kSale, 4)).valorLiquido, 27.0);
        QCOMPARE(test::waitFor(InvoiceRepository::paymentPreview(kSale, 2)).valorLiquido, 30.0);
    }

    void emptyPreviewFails()
    {
        // A preview without data is an error shown to the user, unlike the title list, where an
        // empty reply reads as an empty list.
        office().fault("GET", kSalePath + QStringLiteral("/pagamento/previa"), FakeFault::emptyData);
        QCOMPARE(failureOf(InvoiceRepository::paymentPreview(kSale, 2)),
                 QStringLiteral("show-Não foi possível consultar o valor do pagamento."));
    }

    void paymentsRead()
    {
        // No sale, and a sale without an id, both give an empty list without a request, since
        // there is no id to build the path from.
        QCOMPARE(test::waitFor(InvoiceRepository::getInvoicePayments(std::nullopt)).size(), std::size_t(0));
        QCOMPARE(test::waitFor(InvoiceRepository::getInvoicePayments(Orcamento{})).size(), std::size_t(0));
        QVERIFY(requests().isEmpty());

        const std::vector<OrcamentoPag> payments =
            test::waitFor(InvoiceRepository::getInvoicePayments(Orcamento{.id = kSale}));
        QCOMPARE(payments.size(), std::size_t(1));
        QCOMPARE(payments.front().id, std::optional<qint64>(11));
        QCOMPARE(payments.front().valorPago, std::optional<double>(5.0));
        QCOMPARE(requests(), QStringList{QStringLiteral("GET /vendas/venda/5120/pagamento")});
    }

    void malformedPaymentsAreRefused()
    {
        office().fault("GET", kSalePath + QStringLiteral("/pagamento"), FakeFault::malformed);
        // Any failure will do; which kind a malformed reply raises is left open.
        QVERIFY(failureOf(InvoiceRepository::getInvoicePayments(Orcamento{.id = kSale})) != QStringLiteral("<no failure>"));
    }

    void checkoutSaleOfATable()
    {
        // No seeded sale sits at table 9, so the result is empty and the items must not be asked
        // for.
        const TableModel empty(std::nullopt, TableStatus::open, 9, 5);
        QVERIFY(!test::waitFor(InvoiceRepository::getInvoiceForCheckout(empty)));
        for (const QString &line : requests())
            QVERIFY2(!line.contains(QLatin1String("/item")), qPrintable(line));

        // Only the first two items count towards the discount: 2.5 + 1.25 = 3.75. Item 3 is
        // cancelled and item 4 belongs to sale 999, so including either would change the sum.
        office().state()["vendaItens"] = Json::array(
            {Json{{"id", 1}, {"orcamentoId", kSale}, {"produtoId", 101}, {"quantidade", 1.0}, {"descontoPromocional", 2.5}},
             Json{{"id", 2}, {"orcamentoId", kSale}, {"produtoId", 102}, {"quantidade", 1.0}, {"descontoPromocional", 1.25}},
             Json{{"id", 3}, {"orcamentoId", kSale}, {"produtoId", 103}, {"quantidade", 1.0}, {"descontoPromocional", 4.0},
                  {"cancelado", true}},
             Json{{"id", 4}, {"orcamentoId", 999}, {"produtoId", 103}, {"quantidade", 1.0}, {"descontoPromocional", 8.0}}});
        office().clearRequests();
        // Table 7 has to find the sale stored under "007", so the padded text must not defeat the
        // match.
        const TableModel seven(std::nullopt, TableStatus::busy, 7, 5);
        const std::optional<Orcamento> sale = test::waitFor(InvoiceRepository::getInvoiceForCheckout(seven));
        QVERIFY(sale);
        QCOMPARE(sale->id, std::optional<qint64>(kSale));
        QCOMPARE(InvoicePricing::discount(*sale), std::optional<double>(3.75));
        QCOMPARE(requests().constLast(), QStringLiteral("GET /vendas/venda/5120/item"));
    }

    void titlesAreAskedEveryTime()
    {
        const std::vector<Titulo> first = test::waitFor(PaymentRepository::getPaymentTitles());
        const std::vector<Titulo> second = test::waitFor(PaymentRepository::getPaymentTitles());
        QCOMPARE(first.size(), std::size_t(4));
        QCOMPARE(second.size(), first.size());
        // Two identical lines prove that the second call didn't reuse the first one's answer.
        QCOMPARE(requests(), (QStringList{QStringLiteral("GET /financeiro/titulo"), QStringLiteral("GET /financeiro/titulo")}));
        office().fault("GET", QStringLiteral("/financeiro/titulo"), FakeFault::emptyData);
        QCOMPARE(test::waitFor(PaymentRepository::getPaymentTitles()).size(), std::size_t(0));
    }

    // ---- authorisation ----

    void refusedDiscountSendsNothing()
    {
        // An empty answer stands for a prompt that was cancelled.
        m_prompt->answer.reset();
        QCOMPARE(failureOf(InvoiceRepository::updateDiscount(kSale, QStringLiteral("10%"))),
                 QStringLiteral("ignore-Operação cancelada"));
        QCOMPARE(m_prompt->asked, QStringList{QStringLiteral("Alterar desconto/acréscimo da venda #5120")});
        // The refusal must come before the write, so the back office sees no discount request at
        // all.
        QVERIFY(office().requestsTo("POST", kSalePath + QStringLiteral("/atualizarDesconto")).isEmpty());
    }

    void billingInsideARunThatHoldsItAsksNothing()
    {
        // With the group's rights gone, the bill can pass only on what the outer context carries;
        // otherwise a prompt would show.
        office().state()["backoffice"]["permissoes"]["3"] = Json::array(); // nothing of his own
        RunContext outer;
        outer.authorizedPermissions.insert(QStringLiteral("FATVENDA"));
        outer.permissionTokens << QStringLiteral("token-do-supervisor");
        // The held permission counts only for the session it was given in, so the epoch must be
        // the current one; sessionChangedDuringTheRun() covers the stale case.
        outer.permissionSession = VordaSession::epoch();
        test::waitFor(InvoiceRepository::finishInvoice(kSale, outer));
        QVERIFY(m_prompt->asked.isEmpty());
        QCOMPARE(requests(), QStringList{QStringLiteral("POST /vendas/venda/5120/faturar?Tokens=token-do-supervisor")});
        QVERIFY(sale5120()["situacao"] == 2);

        // A second bill is refused by the back office, not sent twice by the station.
        QCOMPARE(failureOf(InvoiceRepository::finishInvoice(kSale, outer)), QStringLiteral("map:400:certain"));
    }

    void tokensOnlyInsideTheRun()
    {
        // Holding the reply keeps the discount's run open while the payments are read, which is
        // the overlap this test needs.
        office().script("POST", kSalePath + QStringLiteral("/atualizarDesconto"),
                        {.mode = FakeScript::Mode::holdThenRoute, .delay = 150ms});
        // QCoro tasks start when they are called, so both are under way before the first co_await.
        // Awaiting each call in turn would remove the overlap. The result goes out through a
        // pointer, so the vector must outlive the wait.
        const auto both = [](std::vector<OrcamentoPag> *payments) -> QCoro::Task<void> {
            QCoro::Task<void> discount = InvoiceRepository::updateDiscount(kSale, QStringLiteral("10%"));
            QCoro::Task<std::vector<OrcamentoPag>> read = InvoiceRepository::getInvoicePayments(Orcamento{.id = kSale});
            *payments = co_await std::move(read);
            co_await std::move(discount);
        };
        std::vector<OrcamentoPag> payments;
        test::waitFor(both(&payments));
        QCOMPARE(m_prompt->asked.size(), 1);

        const QList<FakeRequest> posts = office().requestsTo("POST", kSalePath + QStringLiteral("/atualizarDesconto"));
        QCOMPARE(posts.size(), 1);
        // The supervisor's token travels twice, in the query and in the body, where it follows the
        // usual fields.
        QVERIFY(!posts.first().queryValues(QStringLiteral("Tokens")).isEmpty());
        QVERIFY(posts.first().json().contains("tokens"));
        QVERIFY(posts.first().body.startsWith(R"({"empresaId":1,"funcionarioId":10,"descontoAcrescimo":"10%","tokens":)"));

        const QList<FakeRequest> reads = office().requestsTo("GET", kSalePath + QStringLiteral("/pagamento"));
        QCOMPARE(reads.size(), 1);
        // The read overlapped the authorised run but was started outside it, so it must carry no
        // token.
        QVERIFY(reads.first().rawQuery.isEmpty());
        QVERIFY(reads.first().body.isEmpty());
        QVERIFY(sale5120()["descontoAcrescimoTexto"] == "10%");
    }

    void sessionChangedDuringTheRun()
    {
        RunContext outer;
        outer.authorizedPermissions.insert(QStringLiteral("FATVENDA"));
        // Taken before the second sign-in, so the context belongs to the old session by the time
        // it is used.
        outer.permissionSession = VordaSession::epoch();
        m_station->signIn(QStringLiteral("1234"), 1); // a new session
        QCOMPARE(failureOf(InvoiceRepository::finishInvoice(kSale, outer)),
                 QStringLiteral("show-A sessão mudou. Repita a operação."));
        // Holding FATVENDA is not enough once the session has changed: the bill is stopped before
        // anything is sent.
        QVERIFY(office().requestsTo("POST", kSalePath + QStringLiteral("/faturar")).isEmpty());
    }

    // ---- the checkout state ----

    void notifierRemovesThenNotifies()
    {
        FinishInvoiceNotifier &notifier = finishInvoiceNotifier();
        QSignalSpy spy(&notifier, &FinishInvoiceNotifier::changed);
        // Starts at -1 to tell a signal that never came from one that came before any request,
        // which would leave 0.
        int requestsWhenNotified = -1;
        QMetaObject::Connection watch = connect(&notifier, &FinishInvoiceNotifier::changed, this, [&] {
            requestsWhenNotified = int(office().requestsTo("DELETE", kSalePath + QStringLiteral("/pagamento/11")).size());
        });
        // The delayed reply widens the gap between sending and finishing, so a notification sent
        // too early has room to show.
        office().script("DELETE", kSalePath + QStringLiteral("/pagamento/11"),
                        {.mode = FakeScript::Mode::holdThenRoute, .delay = 100ms});
        test::waitFor(notifier.removePayment(payment(11, kSale)));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(requestsWhenNotified, 1);
        QVERIFY(office().state()["vendaPagamentos"].empty());

        // A failed removal propagates and notifies nothing.
        office().fault("DELETE", kSalePath + QStringLiteral("/pagamento/12"), FakeFault::status, 400, "Pagamento já baixado");
        QCOMPARE(failureOf(notifier.removePayment(payment(12, kSale))), QStringLiteral("map:400:certain"));
        QCOMPARE(spy.count(), 1);
        // The lambda refers to a local variable, while the notifier lives on and signals again
        // when cleanup() clears it, so the connection has to go before this returns.
        disconnect(watch);
    }

    void notifierClearsOnceAndOnSignOut()
    {
        FinishInvoiceNotifier &notifier = finishInvoiceNotifier();
        TextController field;
        // The notifier now points to a local object, so clearState() below must drop the pointer
        // before the field is destroyed.
        notifier.updateCurrentField(&field);
        notifier.updateCurrentTitle(title(2));
        notifier.updatePaymentValue(12.5);
        // Created after the three updates above, so it counts only what follows.
        QSignalSpy spy(&notifier, &FinishInvoiceNotifier::changed);
        notifier.updatePaymentTitles(std::vector<Titulo>{title(1), title(2)});
        QCOMPARE(spy.count(), 0); // stored without notifying
        QVERIFY(notifier.paymentTitles());

        notifier.clearState();
        // Four values are dropped but a single change is signalled.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!notifier.currentField() && !notifier.currentTitle() && !notifier.paymentTitles()
                && !notifier.paymentValue());

        notifier.updateCurrentTitle(title(2));
        notifier.updatePaymentValue(3);
        // No clearState() is called here, so the values can be gone only because the session
        // ended.
        test::waitFor(VordaSession::clear());
        QVERIFY(!notifier.currentTitle());
        QVERIFY(!notifier.paymentValue());
    }
};

// Supplies main(). The moc include after it is needed because a class with Q_OBJECT is defined in
// a source file and not in a header.
QTEST_MAIN(TestCheckoutRepository)
#include "tst_checkout_repository.moc"
