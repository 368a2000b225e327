// The sale's customer against the fake back office: choosing or typing it by the table's
// status (cached for a sale not opened yet, sent at once for an open one, refused for a
// closing or closed one), the "Dados do cliente" dialog (prefill, the state codes and
// their cities, the keys, the result map) and the sale state's customer updates.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/data/checkout/paid_notifier.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/modules/fiscal/customer_selection_dialog.h"
#include "app/modules/invoice/components/customer_select_dialog.h"
#include "app/modules/invoice/invoice_actions.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "design/overlays/app_drop_down_widget.h"
#include "design/theme/tavro_theme.h"
#include "support/json_text.h"
#include "support/navigator_window.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"
#include "support/task_end.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace vorda;
using fakes::FakeRequest;
using fakes::Json;

// Qt's test tables keep each cell under a registered meta type, so addColumn and QFETCH of Json
// and TableStatus depend on these two declarations.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(vorda::TableStatus)

namespace {

// The request paths expected below spell this id out as text ("/vendas/venda/900"), so changing
// the number means changing those strings as well.
constexpr qint64 kSaleId = 900;

// The end of a flow, with the customer a dialog answered (the customer flows answer none).
using Finished = test::FinishedWith<Json>;
using test::track;

// Builds the sale that the fake back office keeps: a base sale of the final consumer, with the
// keys of extra laid over it. With {"clienteNome", "ANTIGO"} as extra, clienteId stays 1, which is
// why such a sale later reads "1:ANTIGO".
Json storedSale(Json extra = Json::object())
{
    // The table number "007" and order type 5 agree with the 7 and 5 given to every TableModel in
    // these tests. The cases that start without a sale count on the office finding this one for
    // that table.
    Json sale{{"id", kSaleId}, {"empresaId", 1},      {"tipoPedido", 5}, {"numeroMesa", "007"},
              {"situacao", 1}, {"situacaoBloqueio", 1}, {"clienteId", 1}, {"clienteNome", "CONSUMIDOR FINAL"}};
    // Assigning by key replaces a value that the base already has and adds one that it lacks, so a
    // caller passes only the differences.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        sale[it.key()] = it.value();
    return sale;
}

// The person the search answers when a test wants a choice. Id 42 differs from the stored sale's
// customer 1, so "42:JOÃO CLIENTE" can only come from this person having reached the sale.
Pessoa chosenPerson()
{
    return Pessoa::create(QStringLiteral("JOÃO CLIENTE"), Pessoa{.id = 42});
}

// Folds a table's customer into one comparable text, such as "1:CONSUMIDOR FINAL". No table and a
// table without a sale both give an empty string, while a sale lacking id and name still gives
// ":", so the two situations stay apart.
QString customerOf(const std::optional<TableModel> &table)
{
    if (!table || !table->invoice())
        return QString();
    const Orcamento &sale = *table->invoice();
    return (sale.clienteId ? QString::number(*sale.clienteId) : QString()) + QLatin1Char(':')
        + sale.clienteNome.value_or(QString());
}

// JSON values compare by their text: order of keys included.
using test::jsonText;

// Lists the keys in the order the map yields them and does not sort, because the dialog's result
// is checked for its key order too.
QStringList keysOf(const Json &map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

} // namespace

// Each test, and each row of a data table, runs between init() and cleanup() with a new signed-in
// station, office and window. A test starts a flow as a coroutine, drives the dialog through real
// widgets, waits for the shared Finished record, and then compares the requests the office
// received with the state left in generalInvoiceNotifier(). The customer search is replaced by an
// opener that answers from m_searchAnswer and logs to m_searches.
class TestCustomer : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    test::NavigatorWindow m_window;
    // What the replaced search answers; empty stands for a search closed without a choice. It is
    // read when the search opens, so a test must set it before starting the flow.
    std::optional<Pessoa> m_searchAnswer;
    // The ratio passed at each opening of the search, so the size of the list is also the number
    // of times the search was opened.
    QList<double> m_searches;

    // Valid only between init() and cleanup(), as the station that owns the office is made and
    // released there.
    fakes::FakeBackOffice &office() { return *m_station->office; }

    AppDialogShell *shell() const
    {
        return test::topDialog(m_window.navigator);
    }
    // Looks only inside the topmost dialog, so null means either that no dialog is open or that a
    // different one stands on top. The failure test uses that difference to recognise the error
    // dialog.
    CustomerSelectDialog *dialog() const
    {
        return shell() ? shell()->findChild<CustomerSelectDialog *>() : nullptr;
    }
    QStringList notices() const
    {
        return test::noticeTexts(m_window.navigator, test::NoticeForm::titleAlone);
    }
    // The writes the station sent ("POST /vendas/venda/900/alterarCliente").
    QStringList writes() const
    {
        // Everything except GET counts as a write and is kept in sending order. An empty result
        // therefore proves that the flow changed nothing at the office, though it may have read
        // from it.
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.method != "GET")
                out << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        }
        return out;
    }
    QStringList cityRequests() const
    {
        // Keeps one entry for each request, repeats included, so a second request for the same
        // state would show up as a second "uf=RO".
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.path == QLatin1String("/sistema/cidade"))
                out << QString::fromLatin1(request.rawQuery);
        }
        return out;
    }

    // Opens the dialog on its own and waits for it.
    std::shared_ptr<Finished> openDialog(std::optional<Orcamento> sale)
    {
        // The record is shared because the flow outlives this method: it returns while the dialog
        // is still open, and the caller learns of the end and the answer through the same object.
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::_customerInfoDialog(std::move(sale)), finished);
        // QTRY_VERIFY returns without a value when it fails, which a method returning a pointer
        // can't do. The lambda gives it a void function to return from; on a timeout the failure
        // is recorded and only the lambda ends.
        [&] { QTRY_VERIFY(dialog()); }();
        return finished;
    }

    // Keeps the order of the list, which the tests compare as well, and shows a city without a
    // name as an empty string rather than dropping it.
    static QStringList cityNames(const std::vector<Cidade> &cities)
    {
        QStringList names;
        for (const Cidade &city : cities)
            names << city.nome.value_or(QString());
        return names;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        // The theme is one shared instance and grabs() finishes in dark mode, so each test sets
        // the light one again.
        TavroTheme::instance().setDarkMode(false);
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        // Every test starts with sale 900 at the office. Tests that need another sale, or none,
        // overwrite this list before they start their flow.
        office().state()["vendas"] = Json::array({storedSale()});
        m_searchAnswer.reset();
        m_searches.clear();
        // Stands in for the search dialog: it notes the requested ratio and answers at once, so
        // the flow goes through its search step without a window for it. The lambda holds this
        // object, which is why cleanup() takes it out again.
        setCustomerSelectionOpener([this](double ratio) -> QCoro::Task<std::optional<Pessoa>> {
            m_searches << ratio;
            co_return m_searchAnswer;
        });
        m_window = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}},
                                             QSize(1280, 820));
        // The focus checks and the keys sent to QApplication::focusWidget() need an active window,
        // since Qt gives no widget the focus without one.
        QVERIFY(test::activateWindow(m_window));
        // Signing in may already have sent requests; dropping them here lets each test compare the
        // whole request list with what its own flow sent.
        office().clearRequests();
    }

    void cleanup()
    {
        // The window goes before the shared sale state is cleared, and the station goes last. The
        // notifier outlives each test, so a customer cached in one row would otherwise still be
        // there for the "cached" check of the next.
        setCustomerSelectionOpener({});
        m_window.window.reset();
        generalInvoiceNotifier().clearState();
        m_station.reset();
    }

    // ---- choosing the customer by the table's status ----

    void selectCustomer_data()
    {
        // Each row describes one situation (status, sale, cached flag, search answer, typed name)
        // and then everything it may leave behind: requests, cached person, the sale's customer,
        // notices, searches and paid signals. Columns that expect nothing matter as much as the
        // others, as they show that a path did not touch the wrong place.
        QTest::addColumn<TableStatus>("status");
        QTest::addColumn<Json>("sale");           // null: a place without a sale
        QTest::addColumn<bool>("unregistered");   // the cached unregistered flag
        QTest::addColumn<bool>("chosen");         // the search answers a person
        QTest::addColumn<QString>("typed");       // the dialog's name; null: closed with Esc
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<Json>("body");           // of the last write; null: not checked
        QTest::addColumn<QString>("cached");      // the cached person's name
        QTest::addColumn<QString>("customer");    // "id:name" of the screen's sale
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("searches");
        QTest::addColumn<int>("paid");

        // A null string, which in the "typed" column means closing with Esc. The blank-name row of
        // the busy table uses QStringLiteral("") instead: it is empty but not null, so the dialog
        // is confirmed.
        const QString none;
        const QStringList nothing;
        const QStringList askName{QStringLiteral("Informe um nome")};
        const QString consumer = QStringLiteral("1:CONSUMIDOR FINAL");
        // Only the flag and the name differ from the base sale. The customer id stays 1, hence the
        // expected "1:MARIA" after typing and "1:ANTIGO" when nothing is changed.
        const Json unregisteredSale = storedSale({{"clienteSemCadastro", true}, {"clienteNome", "ANTIGO"}});

        QTest::newRow("free: the search's choice is cached")
            << TableStatus::open << Json() << false << true << none << nothing << Json()
            << QStringLiteral("JOÃO CLIENTE") << QString() << nothing << 1 << 0;
        QTest::newRow("free: the search closed without a choice")
            << TableStatus::open << Json() << false << false << none << nothing << Json() << QString() << QString()
            << nothing << 1 << 0;
        QTest::newRow("free, unregistered: a lower-case name cached upper-cased")
            << TableStatus::open << Json() << true << false << QStringLiteral("ana") << nothing << Json()
            << QStringLiteral("ANA") << QString() << nothing << 0 << 0;
        // Three spaces count as no name. The dialog still closes and the flow ends, leaving only
        // the notice behind: nothing is cached and nothing is sent.
        QTest::newRow("free, unregistered: a blank name")
            << TableStatus::open << Json() << true << false << QStringLiteral("   ") << nothing << Json() << QString()
            << QString() << askName << 0 << 0;
        QTest::newRow("free, unregistered: the dialog left with Esc")
            << TableStatus::open << Json() << true << false << QString() << nothing << Json() << QString() << QString()
            << nothing << 0 << 0;
        // For an open sale the choice skips the cache: the expected cached name is empty, the sale
        // on screen changes to 42, and the paid signal fires once.
        QTest::newRow("busy: the chosen person goes to the sale")
            << TableStatus::busy << storedSale() << false << true << none
            << QStringList{QStringLiteral("POST /vendas/venda/900/alterarCliente")}
            << Json{{"clienteId", 42}, {"orcamentoId", kSaleId}} << QString() << QStringLiteral("42:JOÃO CLIENTE")
            << nothing << 1 << 1;
        QTest::newRow("busy: the search closed without a choice")
            << TableStatus::busy << storedSale() << false << false << none << nothing << Json() << QString()
            << consumer << nothing << 1 << 0;
        // The body is left unchecked here because typedCustomerBody() goes through that PUT field
        // by field.
        QTest::newRow("busy, unregistered: the typed customer goes to the sale")
            << TableStatus::busy << unregisteredSale << false << false << QStringLiteral("maria")
            << QStringList{QStringLiteral("PUT /vendas/venda/900")} << Json() << QString() << QStringLiteral("1:MARIA")
            << nothing << 0 << 1;
        QTest::newRow("busy, unregistered: a blank name")
            << TableStatus::busy << unregisteredSale << false << false << QStringLiteral("") << nothing << Json()
            << QString() << QStringLiteral("1:ANTIGO") << askName << 0 << 0;
        const QStringList blocked{QStringLiteral("Edição bloqueada / Este orçamento não está em andamento.")};
        // In both refused rows the search would answer a person, yet no search is expected, so the
        // refusal has to come before anything opens. The closed row also sets the cached
        // unregistered flag, to show that it does not bring up the typing dialog either.
        QTest::newRow("closing") << TableStatus::closing << storedSale() << false << true << none << nothing << Json()
                                 << QString() << consumer << blocked << 0 << 0;
        QTest::newRow("closed") << TableStatus::closed << storedSale() << true << true << none << nothing << Json()
                                << QString() << consumer << blocked << 0 << 0;
    }

    void selectCustomer()
    {
        QFETCH(TableStatus, status);
        QFETCH(Json, sale);
        QFETCH(bool, unregistered);
        QFETCH(bool, chosen);
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        QFETCH(Json, body);
        QFETCH(QString, cached);
        QFETCH(QString, customer);
        QFETCH(QStringList, shown);
        QFETCH(int, searches);
        QFETCH(int, paid);

        // Stays empty for the rows of a free place. The office still holds the sale from init() in
        // those rows, so the expected empty customer also shows that the flow did not pull that
        // sale onto the screen.
        std::optional<Orcamento> invoice;
        if (!sale.is_null()) {
            // Office and screen start from the same sale, so any difference found afterwards comes
            // from the flow.
            office().state()["vendas"] = Json::array({sale});
            invoice = Orcamento::fromJson(sale);
        }
        const TableModel table(invoice, status, 7, 5);
        generalInvoiceNotifier().updateTable(table);
        // Set in every row, but it decides only for a free place; a busy table goes by the flag on
        // its own sale. The unregistered busy rows pass false here and still expect the dialog.
        generalInvoiceNotifier().updateCachedNoRegistredCustomer(unregistered);
        if (chosen)
            m_searchAnswer = chosenPerson();
        // The spy must exist before the flow starts, or a signal sent early would go uncounted.
        QSignalSpy paidSpy(&paidNotifier(), &PaidNotifier::paid);

        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onSelectCustomer(table), finished);
        // Repeats the rule under test so that the test knows whether to wait for a dialog: a free
        // place asks by the cached flag, a busy one by clienteSemCadastro of its sale, where a
        // missing flag counts as false. Closing and closed tables get none.
        const bool dialogExpected = (status == TableStatus::open && unregistered)
            || (status == TableStatus::busy && invoice && invoice->clienteSemCadastro.value_or(false));
        if (dialogExpected) {
            QTRY_VERIFY(dialog());
            // Null and empty must stay apart here: null closes with Esc, while an empty or blank
            // text is confirmed and leads to the "Informe um nome" notice.
            if (typed.isNull()) {
                QTest::keyClick(dialog(), Qt::Key_Escape);
            } else {
                dialog()->controller(CustomerSelectDialog::name)->setText(typed);
                QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
            }
        }
        QTRY_VERIFY(finished->done);
        QVERIFY(!dialog());

        QCOMPARE(writes(), sent);
        // Takes the last request of any method, so for a row with a body the POST must also be the
        // final request; a read sent after it would fail this comparison.
        if (!body.is_null())
            QCOMPARE(jsonText(office().requests().constLast().json()), jsonText(body));
        const std::optional<Pessoa> &cachedPerson = generalInvoiceNotifier().cachedCustomer();
        QCOMPARE(cachedPerson ? cachedPerson->razaoSocial.value_or(QString()) : QString(), cached);
        QCOMPARE(customerOf(generalInvoiceNotifier().table()), customer);
        // The other results are read once after the flow's end, but the notices are polled, as
        // they may appear a little later on screen.
        QTRY_COMPARE(notices(), shown);
        QCOMPARE(m_searches.size(), searches);
        // Every opening of the search must ask for a third. In the rows without a search the list
        // is empty and the loop checks nothing.
        for (double ratio : m_searches)
            QCOMPARE(ratio, 1.0 / 3.0);
        QCOMPARE(paidSpy.count(), paid);
    }

    // A busy table whose sale the screen has not read yet: the sale is looked up, the
    // change sent to it and the table with the sale becomes the screen's.
    void registeredCustomerOnATableWithoutItsSale()
    {
        // The table is busy but carries no sale, and the office holds sale 900 from init(). That
        // the POST names 900 shows that the id came from the lookup.
        m_searchAnswer = chosenPerson();
        const TableModel table(std::nullopt, TableStatus::busy, 7, 5);
        generalInvoiceNotifier().updateTable(table);
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onSelectCustomer(table), finished);
        QTRY_VERIFY(finished->done);
        QCOMPARE(writes(), QStringList{QStringLiteral("POST /vendas/venda/900/alterarCliente")});
        QCOMPARE(customerOf(generalInvoiceNotifier().table()), QStringLiteral("42:JOÃO CLIENTE"));
    }

    void registeredCustomerWithoutASaleFound()
    {
        // With the office emptied the lookup finds nothing, so the person already chosen must lead
        // to an error notice, with no write and no paid signal.
        office().state()["vendas"] = Json::array();
        m_searchAnswer = chosenPerson();
        const TableModel table(std::nullopt, TableStatus::busy, 7, 5);
        QSignalSpy paidSpy(&paidNotifier(), &PaidNotifier::paid);
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onSelectCustomer(table), finished);
        QTRY_VERIFY(finished->done);
        QVERIFY(writes().isEmpty());
        QTRY_COMPARE(notices(), QStringList{QStringLiteral("Erro / Orçamento não encontrado")});
        QCOMPARE(paidSpy.count(), 0);
    }

    // What the typed customer's PUT carries: name, phone, number, district and state code
    // upper-cased, the street as typed and the city's id as a whole number.
    void typedCustomerBody()
    {
        const Json sale = storedSale({{"clienteSemCadastro", true}, {"clienteNome", "ANTIGO"}});
        office().state()["vendas"] = Json::array({sale});
        const TableModel table(Orcamento::fromJson(sale), TableStatus::busy, 7, 5);
        generalInvoiceNotifier().updateTable(table);
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onSelectCustomer(table), finished);
        QTRY_VERIFY(dialog());
        CustomerSelectDialog *content = dialog();
        content->controller(CustomerSelectDialog::name)->setText(QStringLiteral("maria da silva"));
        // The dialog puts the focus on the name by itself after opening. Waiting for that first
        // keeps it from taking the focus back once the phone field has it.
        QTRY_VERIFY(content->field(CustomerSelectDialog::name)->hasFieldFocus());
        content->field(CustomerSelectDialog::phone)->editor()->setFocus();
        // Typed key by key, unlike the other fields, so that the phone mask shapes the digits:
        // 69999991234 becomes "(69) 9.9999-1234", the text expected in the body.
        QTest::keyClicks(content->field(CustomerSelectDialog::phone)->editor(), QStringLiteral("69999991234"));
        content->controller(CustomerSelectDialog::street)->setText(QStringLiteral("Rua das Flores"));
        content->controller(CustomerSelectDialog::number)->setText(QStringLiteral("12b"));
        content->controller(CustomerSelectDialog::district)->setText(QStringLiteral("centro"));
        content->chooseUf(QStringLiteral("RO"));
        // The cities arrive after the state is chosen, and front() on an empty list is undefined,
        // so the list must be complete before a city is picked. Its first entry is PORTO VELHO,
        // 1100205.
        QTRY_COMPARE(content->cities().size(), std::size_t(4));
        content->chooseCity(content->cities().front());
        QTest::mouseClick(content->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(finished->done);

        const QList<FakeRequest> puts = office().requestsTo("PUT", QStringLiteral("/vendas/venda/900"));
        QCOMPARE(puts.size(), 1);
        const Json body = puts.first().json();
        QCOMPARE(jsonText(body["clienteNome"]), jsonText(Json("MARIA DA SILVA")));
        QCOMPARE(jsonText(body["entregaTelefoneCliente"]), jsonText(Json("(69) 9.9999-1234")));
        QCOMPARE(jsonText(body["entregaLogradouro"]), jsonText(Json("Rua das Flores")));
        QCOMPARE(jsonText(body["entregaNumero"]), jsonText(Json("12B")));
        QCOMPARE(jsonText(body["entregaBairro"]), jsonText(Json("CENTRO")));
        QCOMPARE(jsonText(body["entregaUF"]), jsonText(Json("RO")));
        // The type is checked as well as the text, because an id sent as a fraction (1100205.0) or
        // as a string would be a different JSON value.
        QVERIFY(body["entregaCidadeId"].is_number_integer());
        QCOMPARE(jsonText(body["entregaCidadeId"]), jsonText(Json(1100205)));

        // The sale on screen must carry the same upper-cased and masked values as the request, not
        // the text as it was typed.
        const Orcamento shownSale = *generalInvoiceNotifier().table()->invoice();
        QCOMPARE(shownSale.clienteNome, std::optional<QString>(QStringLiteral("MARIA DA SILVA")));
        QCOMPARE(shownSale.entregaTelefoneCliente, std::optional<QString>(QStringLiteral("(69) 9.9999-1234")));
        QCOMPARE(shownSale.entregaLogradouro, std::optional<QString>(QStringLiteral("Rua das Flores")));
        QCOMPARE(shownSale.entregaCidadeId, std::optional<qint64>(1100205));
        QCOMPARE(shownSale.entregaUf, std::optional<QString>(QStringLiteral("RO")));
    }

    void typedCustomerFailureLeavesTheSale()
    {
        const Json sale = storedSale({{"clienteSemCadastro", true}, {"clienteNome", "ANTIGO"}});
        office().state()["vendas"] = Json::array({sale});
        // Answers the PUT with a 500, so the flow gets past the dialog and fails only when it
        // saves.
        office().script("PUT", QStringLiteral("/vendas/venda/900"),
                        {.reply = fakes::FakeReply::json(500, Json{{"message", "Falhou"}})});
        const TableModel table(Orcamento::fromJson(sale), TableStatus::busy, 7, 5);
        generalInvoiceNotifier().updateTable(table);
        QSignalSpy paidSpy(&paidNotifier(), &PaidNotifier::paid);
        auto finished = std::make_shared<Finished>();
        [[maybe_unused]] auto runner = track(InvoiceController::onSelectCustomer(table), finished);
        QTRY_VERIFY(dialog());
        dialog()->controller(CustomerSelectDialog::name)->setText(QStringLiteral("maria"));
        QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
        // The failure's dialog stands over the screen until it is dismissed.
        QTRY_VERIFY(shell() && !dialog());
        // Sent to the window because dialog() is null by now. The flow waits on the failure's
        // dialog, so without this key it would never reach its end.
        QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
        QCOMPARE(customerOf(generalInvoiceNotifier().table()), QStringLiteral("1:ANTIGO"));
        QCOMPARE(paidSpy.count(), 0);
    }

    // ---- the dialog ----

    void prefill_data()
    {
        QTest::addColumn<Json>("sale");        // null: none given
        QTest::addColumn<Json>("cached");      // the cached person; null: none
        QTest::addColumn<QStringList>("texts"); // name, phone, street, number, district
        QTest::addColumn<QString>("uf");
        QTest::addColumn<qint64>("cityId");     // 0: none

        // Differs from the sale below in every field, so each prefilled text tells which of the
        // two it came from.
        const Json cachedPerson{{"razaoSocial", "CACHE"}, {"telefone", "(11) 1111-1111"}, {"logradouro", "Rua C"},
                                {"numero", "9"}, {"bairro", "Bairro C"}, {"cidadeId", 3550308}, {"uf", "SP"}};
        const Json sale{{"id", 1},
                        {"clienteNome", "ANA"},
                        {"entregaTelefoneCliente", "(69) 3333-4444"},
                        {"entregaLogradouro", "Rua A"},
                        {"entregaNumero", "10"},
                        {"entregaBairro", "Centro"},
                        {"entregaCidadeId", 1100205},
                        {"entregaUF", "RO"}};
        QTest::newRow("from the sale") << sale << cachedPerson
                                       << QStringList{"ANA", "(69) 3333-4444", "Rua A", "10", "Centro"}
                                       << QStringLiteral("RO") << qint64(1100205);
        // The cached person is present here too, yet the expected name is empty: the final
        // consumer's name is blanked and not replaced by "CACHE", while the delivery fields still
        // come from the sale.
        Json consumer = sale;
        consumer["clienteNome"] = "CONSUMIDOR FINAL";
        QTest::newRow("the final consumer leaves the name empty")
            << consumer << cachedPerson << QStringList{"", "(69) 3333-4444", "Rua A", "10", "Centro"}
            << QStringLiteral("RO") << qint64(1100205);
        QTest::newRow("no sale: the cached customer")
            << Json() << cachedPerson << QStringList{"CACHE", "(11) 1111-1111", "Rua C", "9", "Bairro C"}
            << QStringLiteral("SP") << qint64(3550308);
        // Filling goes field by field. The sale has only the number, so 77 stays and the cached
        // number 9 is ignored, while name, phone, street, district, state and city come from the
        // cached person.
        QTest::newRow("a sale without a customer: the cached one fills the gaps")
            << Json{{"id", 1}, {"entregaNumero", "77"}} << cachedPerson
            << QStringList{"CACHE", "(11) 1111-1111", "Rua C", "77", "Bairro C"} << QStringLiteral("SP")
            << qint64(3550308);
        QTest::newRow("nothing at all") << Json() << Json() << QStringList{"", "", "", "", ""} << QString()
                                        << qint64(0);
    }

    void prefill()
    {
        QFETCH(Json, sale);
        QFETCH(Json, cached);
        QFETCH(QStringList, texts);
        QFETCH(QString, uf);
        QFETCH(qint64, cityId);

        // Must come before the dialog opens, as the fields are compared right after opening.
        if (!cached.is_null())
            generalInvoiceNotifier().updateCachedCustomer(Pessoa::fromJson(cached));
        auto finished = openDialog(sale.is_null() ? std::nullopt : std::optional<Orcamento>(Orcamento::fromJson(sale)));
        CustomerSelectDialog *content = dialog();
        QStringList shown;
        for (auto field : {CustomerSelectDialog::name, CustomerSelectDialog::phone, CustomerSelectDialog::street,
                           CustomerSelectDialog::number, CustomerSelectDialog::district})
            shown << content->field(field)->text();
        QCOMPARE(shown, texts);
        QCOMPARE(content->uf().value_or(QString()), uf);
        // Without a state the list shows its own label, "UF", so the text on screen and the chosen
        // value are checked separately.
        QCOMPARE(content->ufDropDown()->fieldText(), uf.isEmpty() ? QStringLiteral("UF") : uf);
        // Read without waiting for the city list: the id is known from the prefill even while the
        // city itself is not yet found.
        QCOMPARE(content->cityId().value_or(0), cityId);
        QTest::keyClick(content, Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
        QVERIFY(!finished->value);
    }

    // The known city is chosen once its state's list arrives; another state code empties
    // it; the cities of one code are asked once, the three first in their order.
    void statesAndCities()
    {
        Orcamento sale;
        sale.entregaUf = QStringLiteral("RO");
        sale.entregaCidadeId = 1100205;
        auto finished = openDialog(sale);
        CustomerSelectDialog *content = dialog();
        // Only the id is given to the dialog, so the city with its name can appear only after the
        // list for RO has arrived.
        QTRY_VERIFY(content->city());
        QCOMPARE(content->city()->nome, std::optional<QString>(QStringLiteral("PORTO VELHO")));
        QCOMPARE(content->cityDropDown()->fieldText(), QStringLiteral("PORTO VELHO"));
        QCOMPARE(cityNames(content->cities()),
                 (QStringList{"PORTO VELHO", "CANDEIAS DO JAMARI", "ARIQUEMES", "JI-PARANÁ"}));

        // Choosing a state empties the city and its id at once, even when it is the code already
        // chosen.
        content->chooseUf(QStringLiteral("RO"));
        QVERIFY(!content->city());
        QVERIFY(!content->cityId());
        QCOMPARE(content->cityDropDown()->fieldText(), QStringLiteral("Cidade"));
        content->chooseUf(QStringLiteral("AM"));
        QTRY_COMPARE(cityNames(content->cities()), (QStringList{"HUMAITÁ", "MANAUS"}));
        // RO was chosen twice but appears once, so its second use came from the list already
        // loaded. The comparison also fixes the order of the requests.
        QCOMPARE(cityRequests(), (QStringList{"uf=RO", "uf=AM"}));
        // The last of AM's two cities is MANAUS, whose id 1302603 is expected in the result below.
        content->chooseCity(content->cities().back());
        QCOMPARE(content->cityId(), std::optional<qint64>(1302603));

        QTest::mouseClick(content->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(finished->done);
        QVERIFY(finished->value);
        QCOMPARE(jsonText((*finished->value)["cidadeId"]), jsonText(Json(1302603)));
        QCOMPARE(jsonText((*finished->value)["cidade"]["nome"]), jsonText(Json("MANAUS")));
        QCOMPARE(jsonText((*finished->value)["uf"]), jsonText(Json("AM")));
    }

    void unknownCityIdIsKept()
    {
        Orcamento sale;
        sale.entregaUf = QStringLiteral("RO");
        sale.entregaCidadeId = 999;
        auto finished = openDialog(sale);
        CustomerSelectDialog *content = dialog();
        // Waiting for RO's list matters: before it arrives the city would be empty for any id, and
        // the check would prove nothing about 999.
        QTRY_COMPARE(content->cities().size(), std::size_t(4));
        QVERIFY(!content->city());
        QCOMPARE(content->cityDropDown()->fieldText(), QStringLiteral("Cidade"));
        content->onFinish();
        QTRY_VERIFY(finished->done);
        QVERIFY(finished->value);
        // An id that the list does not know is handed back unchanged while the city object is
        // null, so confirming the dialog does not erase the city stored on the sale.
        QCOMPARE(jsonText((*finished->value)["cidadeId"]), jsonText(Json(999)));
        QVERIFY((*finished->value)["cidade"].is_null());
        QCOMPARE(cityRequests(), QStringList{"uf=RO"});
    }

    void noStateCodeAsksForNoCities()
    {
        auto finished = openDialog(std::nullopt);
        // A request that must not happen can't be waited for, so the test leaves a short time in
        // which one could be sent and then looks.
        QTest::qWait(50);
        QVERIFY(cityRequests().isEmpty());
        QVERIFY(dialog()->cities().empty());
        QTest::keyClick(dialog(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
    }

    // Enter in each field hands the focus on, the last one back to the dialog, where
    // Enter confirms with the map in its order.
    void keysMoveTheFocusThenConfirm()
    {
        // Keys go to whichever widget has the focus rather than to a named field, so a focus that
        // failed to move would send the next Enter to the wrong place and break the chain.
        auto finished = openDialog(std::nullopt);
        CustomerSelectDialog *content = dialog();
        QTRY_VERIFY(content->field(CustomerSelectDialog::name)->hasFieldFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ana"));
        const QList<CustomerSelectDialog::Field> order{CustomerSelectDialog::phone, CustomerSelectDialog::street,
                                                       CustomerSelectDialog::number, CustomerSelectDialog::district};
        for (CustomerSelectDialog::Field next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Enter inside a field only moves on; the dialog must not be confirmed on the way.
            QVERIFY(!finished->done);
            QTRY_VERIFY(content->field(next)->hasFieldFocus());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(content));
        QVERIFY(!finished->done);
        // The fields were left with Key_Return, so confirming with the keypad's Enter covers the
        // second key code, which Qt reports separately.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(finished->done);
        QVERIFY(finished->value);
        QCOMPARE(keysOf(*finished->value),
                 (QStringList{"name", "phone", "logradouro", "numero", "bairro", "cidadeId", "cidade", "uf"}));
        // Untouched text fields come back as empty strings, while an unchosen city or state comes
        // back as null. The name is still "Ana": the dialog returns it as typed, and the
        // upper-casing seen in the requests happens after it.
        QCOMPARE(jsonText(*finished->value), jsonText(Json{{"name", "Ana"}, {"phone", ""}, {"logradouro", ""}, {"numero", ""},
                                                       {"bairro", ""}, {"cidadeId", nullptr}, {"cidade", nullptr},
                                                       {"uf", nullptr}}));
    }

    void escapeAndCancelGiveNothing()
    {
        // A name is typed first, so an empty answer shows that the text was discarded and not that
        // there was nothing to return. Esc goes to the name's editor, which checks that the field
        // does not keep the key to itself.
        for (const bool viaButton : {false, true}) {
            auto finished = openDialog(std::nullopt);
            dialog()->controller(CustomerSelectDialog::name)->setText(QStringLiteral("Ana"));
            if (viaButton)
                QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
            else
                QTest::keyClick(dialog()->field(CustomerSelectDialog::name)->editor(), Qt::Key_Escape);
            QTRY_VERIFY(finished->done);
            QVERIFY(!finished->value);
        }
    }

    void phoneMaskFollowsTheDigits_data()
    {
        // Ten digits take the landline shape and eleven the mobile one. In the last row the
        // twelfth digit, 5, is dropped and the number stays as it was after eleven.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("landline") << QStringLiteral("6933334444") << QStringLiteral("(69) 3333-4444");
        QTest::newRow("mobile") << QStringLiteral("69999991234") << QStringLiteral("(69) 9.9999-1234");
        QTest::newRow("digits past the mobile's dropped") << QStringLiteral("699999912345")
                                                          << QStringLiteral("(69) 9.9999-1234");
    }

    void phoneMaskFollowsTheDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto finished = openDialog(std::nullopt);
        QTRY_VERIFY(dialog()->field(CustomerSelectDialog::name)->hasFieldFocus());
        dialog()->field(CustomerSelectDialog::phone)->editor()->setFocus();
        QTest::keyClicks(dialog()->field(CustomerSelectDialog::phone)->editor(), typed);
        QCOMPARE(dialog()->field(CustomerSelectDialog::phone)->text(), shown);
        QTest::keyClick(dialog(), Qt::Key_Escape);
        QTRY_VERIFY(finished->done);
    }

    // Checks title, subtitle and the alignment of the lists, and saves an image of the filled
    // dialog in the light and then the dark theme. The dialog is opened anew for each, after the
    // theme has been switched.
    void grabs()
    {
        Orcamento sale;
        sale.clienteNome = QStringLiteral("MARIA DA SILVA");
        sale.entregaTelefoneCliente = QStringLiteral("(69) 9.9999-1234");
        sale.entregaLogradouro = QStringLiteral("Rua das Flores");
        sale.entregaNumero = QStringLiteral("120");
        sale.entregaBairro = QStringLiteral("Centro");
        sale.entregaUf = QStringLiteral("RO");
        sale.entregaCidadeId = 1100205;
        for (const bool dark : {false, true}) {
            TavroTheme::instance().setDarkMode(dark);
            auto finished = openDialog(sale);
            QCOMPARE(shell()->options().title, QStringLiteral("Dados do cliente"));
            QCOMPARE(shell()->options().subtitle, std::optional<QString>(QStringLiteral("Cliente sem cadastro")));
            // The city's name shows only after its list has arrived, and the image should contain
            // it.
            QTRY_VERIFY(dialog()->city());
            QTest::qWait(350);
            // The state and city lists wear the text field's frame and stand level with the
            // district field beside them.
            AppTextfieldAtom *district = dialog()->field(CustomerSelectDialog::district);
            QVERIFY(district);
            for (AppDropDownBase *list : {static_cast<AppDropDownBase *>(dialog()->ufDropDown()),
                                          static_cast<AppDropDownBase *>(dialog()->cityDropDown())}) {
                QVERIFY(list->isFramed());
                // The text field's box height may be a fraction while the list's is whole, so it
                // is rounded up: a box of 47.2 would need a list of 48.
                QCOMPARE(list->fieldHeight(), int(std::ceil(district->boxHeight())));
                // Compares the bottom edges. Both are mapped into the dialog's coordinates because
                // y values taken from different parent widgets could not be compared directly.
                QCOMPARE(list->mapTo(dialog(), QPoint(0, list->height())).y(),
                         district->mapTo(dialog(), QPoint(0, district->height())).y());
            }
            QVERIFY(test::saveGrab(m_window.window.get(), dark ? QStringLiteral("customer_dialog_dark.png")
                                                               : QStringLiteral("customer_dialog_light.png")));
            QTest::keyClick(dialog(), Qt::Key_Escape);
            QTRY_VERIFY(finished->done);
        }
    }

    // ---- the sale state's customer updates ----

    void updateTableCustomerOnAFreeTableWithoutASale()
    {
        // Removes the sale from init(), so the lookup for this table finds nothing.
        office().state()["vendas"] = Json::array();
        generalInvoiceNotifier().updateTable(TableModel(std::nullopt, TableStatus::open, 7, 5));
        QSignalSpy changed(&generalInvoiceNotifier(), &GeneralInvoiceNotifier::changed);
        test::waitFor(generalInvoiceNotifier().updateTableCustomer(chosenPerson()));
        // Listeners are told once even though no sale was found. The checks below show that the
        // office was read but not written to, and that the table stays without a sale.
        QCOMPARE(changed.count(), 1);
        QVERIFY(generalInvoiceNotifier().table());
        QVERIFY(!generalInvoiceNotifier().table()->invoice());
        QVERIFY(!office().requests().isEmpty());
        QVERIFY(writes().isEmpty());
    }

    void updateTableCustomerWithoutATable()
    {
        // With no table set there is nothing to look up, so no request goes out at all, yet
        // changed is still sent once.
        QSignalSpy changed(&generalInvoiceNotifier(), &GeneralInvoiceNotifier::changed);
        test::waitFor(generalInvoiceNotifier().updateTableCustomer(chosenPerson()));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!generalInvoiceNotifier().table());
        QVERIFY(office().requests().isEmpty());
    }

    void updateTableCustomerNameWithoutData()
    {
        // The sale gets delivery fields that the update does not mention, so the comparison below
        // can show that they survive.
        Orcamento sale = Orcamento::fromJson(storedSale({{"entregaBairro", "Centro"}, {"entregaUF", "RO"},
                                                        {"entregaCidadeId", 1100205}, {"entregaNumero", "5"}}));
        generalInvoiceNotifier().updateTable(TableModel(sale, TableStatus::busy, 7, 5));
        QSignalSpy changed(&generalInvoiceNotifier(), &GeneralInvoiceNotifier::changed);
        test::waitFor(generalInvoiceNotifier().updateTableCustomerName(QStringLiteral("ANA"),
                                                                       QStringLiteral("(69) 3333-4444")));
        QCOMPARE(changed.count(), 1);
        // Only the name and phone differ from the original sale. Comparing the whole JSON catches
        // any other field being lost or changed, and the empty request list shows that the update
        // is made on screen only.
        Orcamento expected = sale.copyWith({.clienteNome = QStringLiteral("ANA"),
                                            .entregaTelefoneCliente = QStringLiteral("(69) 3333-4444")});
        QCOMPARE(jsonText(generalInvoiceNotifier().table()->invoice()->toJson()), jsonText(expected.toJson()));
        QVERIFY(office().requests().isEmpty());
    }
};

// Supplies main() with the application object that the widgets need. The moc include after it is
// required because a Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCustomer)
#include "tst_customer.moc"
