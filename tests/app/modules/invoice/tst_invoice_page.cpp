// The sale screen: reading the sale again over real HTTP (by place, by id, the counter in
// progress, a card numbered 0), the failed view, the header, the hot keys with their
// conditions and key sharing, the opening action, keeping the focus in the search field,
// and leaving (the sale state belongs to the screen that started last).

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/data/invoice/finish_invoice_notifier.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/person/person_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/modules/invoice/components/invoice_header.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/invoice/sale_state_ownership.h"
#include "app/shared/widgets/focus_node_binding.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/empty_state_view.h"
#include "design/theme/table_status_colors.h"
#include "support/async_wait.h"
#include "support/elided_texts.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/real_look.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// Registered so that values of this type can travel in a QVariant, which is how QTest hands the
// columns of a _data slot to QFETCH. The KeyNames alias below serves the same end: the macro takes
// a single argument, and the comma inside QMap<Keyboard, QString> would split it in two.
Q_DECLARE_METATYPE(Json)
using KeyNames = QMap<Keyboard, QString>;
// The column must be declared and fetched under this same type. A row may still be filled from a
// plain QMap<Keyboard, QString>, as hotKeys_data does, because the alias names that very type.
Q_DECLARE_METATYPE(KeyNames)

namespace {

// Fields in extra override or add to the sale. Without a valorLiquido there, the load rows expect
// a total of the id plus one half: sale 70 reads back as 70.5, while sale 812 with valorLiquido
// 12.5 reads back as 12.5.
Json sale(qint64 id, int type, const Json &numeroMesa, Json extra = Json::object())
{
    // The helper takes the type before the id, the reverse of this function. Both are integers, so
    // swapped arguments would still compile and give a sale under the wrong number.
    return test::openSaleOfType(type, id, numeroMesa, std::move(extra));
}

// A place as the table map or card list hands it to the screen.
TableModel place(int number, int type, std::optional<qint64> saleId = std::nullopt,
                 std::optional<qint64> situacao = std::nullopt, TableStatus status = TableStatus::busy)
{
    // A sale exists as soon as saleId holds a value, even 0. loadFailures relies on that to hand
    // over a sale whose id is present but not valid.
    std::optional<Orcamento> invoice;
    if (saleId)
        invoice = Orcamento{.id = *saleId, .situacao = situacao.value_or(1), .tipoPedido = type};
    // Without a sale the status argument is ignored and the place is open. With one it is busy
    // unless the caller says otherwise: place(3, 5) is free table 3, place(3, 5, 33) is the same
    // table busy with sale 33, whose situacao is then 1.
    return TableModel(invoice, invoice ? status : TableStatus::open, number, type);
}

// The counter before any sale: type 2, number 0, no invoice. The number stays 0 until a load finds
// the counter in progress, and then takes the sale's id, as in the row where 0 becomes 812.
TableModel counterBody()
{
    return TableModel(std::nullopt, TableStatus::open, 0, 2, 0.0);
}

// A widget of the product area that keeps what reaches it by key.
class KeySink : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Key codes in the order they arrived. A key that the screen consumes on the way never gets
    // here, so an empty list shows that the widget with the focus was passed over.
    QList<int> keys;

protected:
    // The key is noted before the line edit handles it, so keys it has no use for, such as
    // arrow-up, are recorded too.
    void keyPressEvent(QKeyEvent *event) override
    {
        keys << event->key();
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

// Each test runs against a fresh station, update stream and navigator window, built by init and
// taken down by cleanup. open pushes a sale screen whose actions are replaced by recorder, so a
// key press or an opening action ends as a line in m_calls rather than in a real flow. What the
// screen reads or sends goes to the fake back office, which keeps the requests for comparison. The
// notifiers and the InvoiceController are shared by the whole process, hence the resets between
// tests.
class TestInvoicePage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    // Pages get this as a raw pointer through options, so it has to outlive them. It is declared
    // before m_window for that reason: members are destroyed in reverse order, so the window goes
    // first even when cleanup did not run.
    std::unique_ptr<UpdateStream> m_stream;
    // Holds the window and its navigator. Assigning an empty value closes the whole stack of
    // pages, which is how cleanup gets rid of a screen that a test left open.
    test::NavigatorWindow m_window;
    // Filled by the route builder in open. The pointers guard themselves, so a null entry means
    // that the page has been deleted; the leaving tests wait for exactly that.
    QList<QPointer<InvoicePage>> m_pages;
    // A child of the page's product area, deleted with it. It stays null when the page had no
    // product area by the time open finished, so grabs checks it before use.
    QPointer<KeySink> m_sink;
    // One line for each action the screen fired, in order. Comparing the whole list proves both
    // that the expected action ran and that nothing else did.
    QStringList m_calls;

    // Usable between init and cleanup, while the station exists.
    fakes::FakeBackOffice &office() { return *m_station->office; }
    // Finishes at once with its value, without suspending. It is static so that its plain address
    // can be given to the stream's constructor.
    static QCoro::Task<records::Json> longDelay() { co_return records::Json(100000); }

    // Gives "number#sale id", with "-" for no table at all and -1 for a table without a sale or a
    // sale without an id. Table 3 with sale 33 is "3#33", and the free counter is "0#-1".
    static QString text(const std::optional<TableModel> &table)
    {
        if (!table)
            return QStringLiteral("-");
        return QString::number(table->number()) + QLatin1Char('#')
            + QString::number(table->invoice() ? table->invoice()->id.value_or(-1) : -1);
    }

    // The lambdas hold this fixture by pointer, which is sound because the window, and the pages
    // with it, is closed before the fixture goes. Flags become suffixes, so that a call with the
    // right table but the wrong flag still fails the comparison.
    InvoicePageActions recorder()
    {
        InvoicePageActions a;
        // F4 and F5 lead to the same action and differ just in this flag: F4 gives "finish 3#33"
        // and F5 gives "finish 3#33 direct".
        a.finishConfirmation = [this](TableModel t, bool ignore) {
            m_calls << QStringLiteral("finish ") + text(t) + (ignore ? QStringLiteral(" direct") : QString());
        };
        // Here the suffix marks the false case: F1 confirms and closes, giving "confirm 3#33",
        // while F2 stays on the screen and gives "confirm 3#33 stay".
        a.onConfirmProducts = [this](TableModel t, bool closeOnDone) {
            m_calls << QStringLiteral("confirm ") + text(t) + (closeOnDone ? QString() : QStringLiteral(" stay"));
        };
        // The widget matters to the real flow, so its absence is written into the line. The F12
        // row expects none of that text, and so also proves that a context was passed.
        a.cancelInvoiceFlow = [this](QWidget *context, TableModel t) {
            m_calls << QStringLiteral("cancel ") + text(t) + (context ? QString() : QStringLiteral(" no context"));
        };
        a.onItemTransfer = [this](TableModel t) { m_calls << QStringLiteral("transfer ") + text(t); };
        a.onReport = [this](QWidget *, std::optional<TableModel> t) { m_calls << QStringLiteral("report ") + text(t); };
        a.onExit = [this](QWidget *) { m_calls << QStringLiteral("exit"); };
        // A request comes in two forms. One picked in the grid carries the product and is logged
        // by its id alone. A typed one carries a number, a barcode or both, with "-" for what is
        // absent, as in "add 7891234567895 7891234567895".
        a.onAddProduct = [this](AddProductRequest request) {
            // Returning here keeps a request with a product to a single line, so the grid test can
            // compare against exactly one entry.
            if (request.product) {
                m_calls << QStringLiteral("add product ") + QString::number(request.product->id.value_or(-1));
                return;
            }
            m_calls << QStringLiteral("add ")
                    + (request.productId ? QString::number(*request.productId) : QStringLiteral("-"))
                    + QLatin1Char(' ') + request.codigoBarraScaneado.value_or(QStringLiteral("-"));
        };
        a.onDefaultReport = [this](std::optional<TableModel> t) { m_calls << QStringLiteral("thermal ") + text(t); };
        a.onOpenInvoices = [this](QWidget *, std::optional<TableModel> t) {
            m_calls << QStringLiteral("parked ") + text(t);
        };
        a.onOpenWaitInvoice = [this] { m_calls << QStringLiteral("park"); };
        a.onClearProducts = [this] { m_calls << QStringLiteral("clear"); };
        a.onReopen = [this](TableModel t) { m_calls << QStringLiteral("reopen ") + text(t); };
        return a;
    }

    // Built anew for each page, so that the current m_stream is used. The tests that build a page
    // by hand take their options from here as well, and therefore record into the same m_calls.
    InvoicePage::Options options()
    {
        InvoicePage::Options o;
        // Kept short so that the tests on keeping the focus need not wait long. Their fixed pause
        // of 150 ms is more than three times this delay; raising the delay means raising that
        // pause too.
        o.focusDelay = 40ms;
        o.stream = m_stream.get();
        o.actions = recorder();
        return o;
    }

    // Returns void because QVERIFY leaves the function with a bare return. A failure here ends
    // this helper and not its caller, though the test is marked as failed.
    void openWindow()
    {
        RouteTable pages;
        pages.insert(QStringLiteral("/home/"), [] {
            auto *label = new QLabel(QStringLiteral("home"));
            label->setObjectName(QStringLiteral("/home/"));
            return label;
        });
        m_window = test::openNavigatorWindow(std::move(pages), QSize(1440, 900));
        // Qt gives the keyboard focus to widgets of the active window. Without this step and the
        // wait below, the hasFocus checks and the keys sent to the focus widget would depend on
        // the desktop.
        QApplication::setActiveWindow(m_window.window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.window.get()));
        // The home page lies under the sale screen, so that popping the screen has a page to
        // return to.
        [[maybe_unused]] auto home = m_window.navigator->push(m_window.navigator->namedRoute(QStringLiteral("/home/")));
    }

    // Pushes a sale screen (as a page, or as the embedded counter body on a page of its own)
    // and waits for its load to end.
    InvoicePage *open(TableModel table, bool isPage = true, std::optional<InvoiceInitialAction> action = std::nullopt,
                      bool waitLoad = true)
    {
        // Taken here and copied into the builder, which the navigator may run after this function
        // has moved on. The table and action are captured by value for the same reason.
        const InvoicePage::Options o = options();
        auto route = Route::page(QStringLiteral("sale"), [this, table, isPage, action, o] {
            auto *page = new InvoicePage(table, isPage, action, o);
            m_pages << page;
            return page;
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        // The page exists once the navigator has run the builder, so this waits for the builder to
        // append it. A null result means that it was never built, and callers check for that
        // before using the page.
        if (!QTest::qWaitFor([this] { return !m_pages.isEmpty() && m_pages.last(); }))
            return nullptr;
        InvoicePage *page = m_pages.last();
        // The result is dropped on purpose: the wait ends on success or failure, or after ten
        // seconds, and callers then assert the state they need. Tests that expect a failure, or
        // act during the load, pass waitLoad as false.
        if (waitLoad)
            (void)QTest::qWaitFor([page] { return page->isLoaded() || page->hasFailed(); }, 10000);
        // The product area may not exist, as when the load is still running or has failed. In that
        // case no sink is made and m_sink keeps its earlier value.
        if (page->productsSection()) {
            // A focusable widget of the product area besides the grid.
            auto *sink = new KeySink(page->productsSection());
            sink->setGeometry(0, 0, 200, 40);
            // A child added to a parent already on screen starts hidden, and a hidden widget
            // cannot take the focus.
            sink->show();
            m_sink = sink;
        }
        return page;
    }

    // Lists labels in the order of the child widgets, which the callers compare as it stands. A
    // disabled button gets "(off)" at the end, so one list checks presence, order and enabled
    // state together. Buttons without a label are left out.
    static QStringList buttonLabels(QWidget *root)
    {
        QStringList labels;
        for (AppTintedButton *button : root->findChildren<AppTintedButton *>()) {
            if (!button->label().isEmpty())
                labels << button->label() + (button->isEnabled() ? QString() : QStringLiteral("(off)"));
        }
        return labels;
    }

    // Covers both ways of reading a sale: by id, as in /vendas/venda/70, and by query on
    // /vendas/venda. The query is kept raw, so the order of its parameters is part of what the
    // rows compare.
    QStringList saleReads() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            // The method is checked because items are sent by POST to paths with the same
            // beginning; those must not count as reads.
            if (request.method == "GET" && request.path.startsWith(QLatin1String("/vendas/venda")))
                out << request.path + (request.rawQuery.isEmpty() ? QString() : QLatin1Char('?') + QString::fromLatin1(request.rawQuery));
        }
        return out;
    }

    // Sends the key where a real keyboard would, to the widget with the focus. When nothing has
    // the focus the window gets it, so the press is not lost on a null pointer.
    void pressKey(int key, QWidget *target = nullptr)
    {
        QWidget *to = target ? target : QApplication::focusWidget();
        QTest::keyClick(to ? to : m_window.window.get(), Qt::Key(key));
    }

    // The load's failure is on show over the screen; the operator closes it.
    void closeFailureDialog()
    {
        // The cast gives null until the top route shows a dialog shell, so this waits for the
        // dialog itself and not just for the failed request. If it never comes, the macro returns
        // before the pop, which would otherwise close the sale screen.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<AppDialogShell *>(m_window.navigator->topRoute()->content()), 10000);
        m_window.navigator->pop();
    }

    // The focus sits in the line edit inside the search field, so focus checks have to ask this
    // widget and not the field around it.
    QLineEdit *searchEditor(InvoicePage *page) const { return page->header()->searchField()->editor(); }

private Q_SLOTS:
    // Runs once, before the first test. The checks on widths and cut texts measure real fonts and
    // styles, so they mean little without this look.
    void initTestCase() { QVERIFY(test::installRealLook()); }

    // The order counts: the station is there before anything is asked of the office, the keys and
    // the company before a page can read them, and the requests are cleared last, so that each
    // test sees just its own.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        // Starts from no sales at all. A test adds the ones it needs, so a place without a
        // matching entry loads as free.
        office().state()["vendas"] = Json::array();
        // Person 90 is the seller named by the subtitle and picture tests; the header shortens the
        // name to "Maria da S.".
        office().state()["pessoas"].push_back(Json{{"id", 90}, {"razaoSocial", "Maria da Silva"}, {"inativo", false}});
        m_stream = std::make_unique<UpdateStream>(&TestInvoicePage::longDelay, 1s);
        // The key map lives in a notifier shared by the process. Writing the full set of defaults
        // undoes what an earlier row configured, such as confirming on Insert.
        QMap<Keyboard, QString> keys;
        for (const auto &[action, name] : GlobalNotifier::keyboardKeysDefault())
            keys.insert(action, name);
        globalNotifier().setKeyboardKeys(keys);
        // This company number is what the expected queries carry as EmpresaId=1. The write is
        // awaited, so a load started right after finds it.
        test::waitFor(Memory1::write(Keys::companyId, Json(1)));
        m_calls.clear();
        m_pages.clear();
        openWindow();
        office().clearRequests();
    }

    // The window goes first, because a page being destroyed still uses the stream, the notifiers
    // and the station. The shared state is reset after that, so nothing the page does while
    // leaving can reach the next test.
    void cleanup()
    {
        m_window = {};
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
        InvoiceController::searchController().clear();
        // 1 is the resting value of the multiplier, the one for which the header shows "ENTER"
        // instead of a factor.
        InvoiceController::setStoredValue(1.0);
        m_stream.reset();
        m_station.reset();
    }

    // ---- loading the sale again

    void load_data()
    {
        // The expected column packs the loaded table into one text: number, status, type after
        // "t", sale id after "#" and total, with "-" for what is absent. The reads column holds
        // the exact requests, an empty list meaning that none may be made.
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<Json>("storedCounter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("reads");

        // A null value stands for no counter in progress when it is written to the store.
        const Json none = Json();
        QTest::newRow("counter with no sale in progress: no request")
            << counterBody() << Json::array() << none << QStringLiteral("0 open t2 #- total -") << QStringList();
        // The stored id is what leads to the sale: the request asks for id=812, and the table
        // takes 812 as its number in place of 0.
        QTest::newRow("counter in progress 812 takes its number")
            << counterBody() << Json::array({sale(812, 2, "000", {{"valorLiquido", 12.5}})}) << Json(812)
            << QStringLiteral("812 busy t2 #812 total 12.5")
            << QStringList{QStringLiteral("/vendas/venda?EmpresaId=1&TipoPedido=2&id=812")};
        // The place arrives with situacao 2 and status busy; situacao alone is enough to choose
        // the read by id. The status shown afterwards comes from the sale just read, hence closed.
        QTest::newRow("billed table is read by id")
            << place(4, 5, 70, 2) << Json::array({sale(70, 5, "004", {{"situacao", 2}})}) << none
            << QStringLiteral("4 closed t5 #70 total 70.5") << QStringList{QStringLiteral("/vendas/venda/70")};
        QTest::newRow("situacao 6 is read by id")
            << place(4, 5, 71, 6) << Json::array({sale(71, 5, "004", {{"situacao", 6}})}) << none
            << QStringLiteral("4 closed t5 #71 total 71.5") << QStringList{QStringLiteral("/vendas/venda/71")};
        // Here situacao is 1 and the closed status alone chooses the read by id. The sale read
        // back has situacao 1, so the table ends up busy: the status handed in decides how to
        // read, not what is shown.
        QTest::newRow("closed status is read by id")
            << place(4, 5, 72, 1, TableStatus::closed) << Json::array({sale(72, 5, "004", {{"situacao", 1}})}) << none
            << QStringLiteral("4 busy t5 #72 total 72.5") << QStringList{QStringLiteral("/vendas/venda/72")};
        // The place carries no sale, so it is looked up by type and number among the sales with
        // situacao 1. The situacaoBloqueio of 2 in the reply is what turns the status into
        // closing.
        QTest::newRow("table read by place, closing requested")
            << place(3, 5) << Json::array({sale(33, 5, "003", {{"situacaoBloqueio", 2}})}) << none
            << QStringLiteral("3 closing t5 #33 total 33.5")
            << QStringList{QStringLiteral("/vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=3&Situacao=1")};
        QTest::newRow("free table stays free")
            << place(9, 5) << Json::array() << none << QStringLiteral("9 open t5 #- total -")
            << QStringList{QStringLiteral("/vendas/venda?EmpresaId=1&TipoPedido=5&NumeroMesa=9&Situacao=1")};
        // Mended: a card numbered 0 keeps 0 and is asked for by its sale, never by type
        // alone (which gives the company's first open card).
        QTest::newRow("card numbered 0 keeps 0 and is read by its sale")
            << place(0, 4, 345) << Json::array({sale(300, 4, "001"), sale(345, 4, Json::value_t::discarded)})
            << none << QStringLiteral("0 busy t4 #345 total 345.5")
            << QStringList{QStringLiteral("/vendas/venda?EmpresaId=1&TipoPedido=4&id=345&Situacao=1")};
    }
    // Calls the loading function directly, without a page, so a row tests the choice of request
    // and the resulting table and nothing of the screen.
    void load()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, sales);
        QFETCH(Json, storedCounter);
        QFETCH(QString, expected);
        QFETCH(QStringList, reads);
        office().state()["vendas"] = sales;
        // Written for every row, null included, so that a counter id stored by one row cannot
        // steer the next.
        test::waitFor(Memory1::write(Keys::currentFastCashId, storedCounter));
        // Cleared after the setup and just before the load, so that saleReads reports this load
        // alone.
        office().clearRequests();

        const TableModel loaded = test::waitFor(loadInvoicePageTable(table));
        const QString shown = QString::number(loaded.number()) + QLatin1Char(' ')
            + QString::fromLatin1(EnumNames<TableStatus>::members[int(loaded.status())].data()) + QStringLiteral(" t")
            + (loaded.invoiceType() ? QString::number(*loaded.invoiceType()) : QStringLiteral("-")) + QStringLiteral(" #")
            + (loaded.invoice() ? QString::number(loaded.invoice()->id.value_or(-1)) : QStringLiteral("-"))
            + QStringLiteral(" total ") + (loaded.total() ? QString::number(*loaded.total()) : QStringLiteral("-"));
        QCOMPARE(shown, expected);
        QCOMPARE(saleReads(), reads);
    }

    // A null reply means two things in a row: nothing is scripted, and the load has to fail before
    // it sends any request. An empty array is different, being a reply that holds no sale.
    void loadFailures_data()
    {
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("failure");
        // The id is present but 0, and the failure comes from the check on the id itself. Situacao
        // 2 would otherwise lead to a read by id.
        QTest::newRow("sale id 0") << place(4, 5, 0, 2) << Json() << QStringLiteral("show-A venda selecionada não possui um identificador válido.");
        // Sale 70 is asked for and 71 comes back. Accepting it would put another customer's sale
        // on the screen, so the id in the reply is compared with the one requested.
        QTest::newRow("read by id gives another sale")
            << place(4, 5, 70, 2) << Json::array({sale(71, 5, "004", {{"situacao", 2}})})
            << QStringLiteral("show-Não foi possível localizar a venda selecionada.");
        QTest::newRow("read by id gives nothing")
            << place(4, 5, 70, 2) << Json::array() << QStringLiteral("show-Não foi possível localizar a venda selecionada.");
    }
    void loadFailures()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, reply);
        QFETCH(QString, failure);
        // The script is tied to the path of sale 70, so a row that brings a reply must also hand
        // over sale 70.
        if (!reply.is_null())
            office().script("GET", QStringLiteral("/vendas/venda/70"), FakeScript{.reply = FakeReply::data(reply)});
        QCOMPARE(test::failureOf(loadInvoicePageTable(table)), failure);
        if (reply.is_null())
            QCOMPARE(saleReads(), QStringList());
    }

    // Mended: the card numbered 0 of sale 345 stays on sale 345 when it is reloaded and
    // when an item is sent, although another open card comes first in the back office's list.
    void cardNumberedZeroStaysOnItsSale()
    {
        // Sale 300 is put first on purpose: a request by type alone would find it before 345, and
        // the assertions below would show the mix-up.
        office().state()["vendas"] = Json::array({sale(300, 4, "001"), sale(345, 4, Json::value_t::discarded)});
        InvoicePage *page = open(place(0, 4, 345));
        QVERIFY(page && page->isLoaded());
        // With number 0 there is no place number to show, so the title falls back to the sale's
        // id.
        QCOMPARE(page->header()->title(), QStringLiteral("Comanda 345"));
        const TableModel current = page->currentTable();
        QCOMPARE(current.number(), 0);

        // Reloads from the table the page itself holds, not from the one first handed in. This
        // proves that the loaded table keeps what is needed to find its sale again.
        const TableModel again = test::waitFor(loadInvoicePageTable(current));
        QCOMPARE(again.invoice()->id, std::optional<qint64>(345));
        office().clearRequests();
        const Produto product = ProductPricing::fromJson(
            Json{{"id", 101}, {"descricao", "Produto 101"}, {"unidadeId", 1}, {"valorVenda", 10.0}});
        // The item goes out against the reloaded table, so the whole chain from load to reload to
        // sending has to stay on sale 345. The two checks below look at the path of the POST,
        // which is where a wrong sale would show.
        const Orcamento target = test::waitFor(InvoiceRepository::addItemList({}, {LocalProductItem{1, product, {}, {}}}, again));
        QCOMPARE(target.id, std::optional<qint64>(345));
        QCOMPARE(office().requestsTo("POST", QStringLiteral("/vendas/venda/345/item")).size(), 1);
        QVERIFY(office().requestsTo("POST", QStringLiteral("/vendas/venda/300/item")).isEmpty());
    }

    // The counter body: no request without a counter in progress, "Balcão", the parked
    // sales button and no way back.
    void counterBodyOpens()
    {
        // False opens the screen embedded, as the counter is in the home shell. That is also why
        // no back button may exist.
        InvoicePage *page = open(counterBody(), false);
        QVERIFY(page && page->isLoaded());
        QCOMPARE(saleReads(), QStringList());
        QCOMPARE(page->header()->title(), QStringLiteral("Balcão"));
        QCOMPARE(page->header()->subtitle(), QStringLiteral("Nenhuma venda em andamento"));
        QVERIFY(buttonLabels(page->header()).contains(QStringLiteral("Estacionados")));
        QVERIFY(!page->header()->findChild<QWidget *>(QStringLiteral("invoiceBack")));
        // The screen puts its table into the shared notifier once loaded, even when there is no
        // sale. Code that reads the notifier can then tell that the counter is open.
        QCOMPARE(generalInvoiceNotifier().table()->invoiceType(), std::optional<int>(2));
    }

    // A sale in closing: violet badge and "Reabrir".
    void closingShowsReopen()
    {
        // The place handed over has no sale and counts as open. The closing status can therefore
        // come from the load alone, through situacaoBloqueio 2.
        office().state()["vendas"] = Json::array({sale(33, 5, "003", {{"situacaoBloqueio", 2}})});
        InvoicePage *page = open(place(3, 5));
        QVERIFY(page && page->isLoaded());
        QCOMPARE(page->currentTable().status(), TableStatus::closing);
        // Compared as a full rgba value, so a change in the opacity would fail as well as a change
        // in the hue.
        QCOMPARE(tableStatusColor(TableStatus::closing).rgba(), QColor::fromRgba(0xFF7C3AED).rgba());
        QVERIFY(page->header()->findChild<StatusBadge *>(QStringLiteral("invoiceStatus")));
        QVERIFY(buttonLabels(page->header()).contains(QStringLiteral("Reabrir")));
    }

    // ---- the failed view

    void failedView_data()
    {
        // The back button is the difference: a pushed page can be left, while an embedded one has
        // nowhere to go back to and offers the retry alone.
        QTest::addColumn<bool>("isPage");
        QTest::newRow("pushed page") << true;
        QTest::newRow("embedded") << false;
    }
    void failedView()
    {
        QFETCH(bool, isPage);
        office().state()["vendas"] = Json::array({sale(33, 5, "003")});
        // The scripted error answers the first read, and the retry then has to reach sale 33 in
        // the office's state. Both are set up before the page opens, since the load starts with
        // it.
        office().script("GET", QStringLiteral("/vendas/venda"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "fora do ar"}})});
        InvoicePage *page = open(place(3, 5), isPage, std::nullopt, false);
        QVERIFY(page);
        // The load's failure is on show over the screen; the operator closes it.
        closeFailureDialog();
        // Waited for after the dialog has been closed, as the failed view is what the operator
        // finds beneath it.
        QTRY_VERIFY(page->hasFailed());
        auto *view = qobject_cast<EmptyStateView *>(page->failedView());
        QVERIFY(view);
        QCOMPARE(view->title(), QStringLiteral("Não foi possível abrir a venda"));
        QCOMPARE(view->message(), QStringLiteral("Tente novamente para carregar os dados atualizados."));
        QCOMPARE(bool(view->findChild<AppActionButton *>(QStringLiteral("invoiceFailedBack"))), isPage);

        auto *retry = view->findChild<AppActionButton *>(QStringLiteral("invoiceRetry"));
        QVERIFY(retry);
        // The same page loads again in place, with no new route, which is why the pointer taken
        // above is still used for the checks.
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(page->currentTable().invoice()->id, std::optional<qint64>(33));
    }

    // The counterpart of leavingClearsTheSaleState, where leaving a loaded sale sends one tick.
    // Here nothing was loaded, so other views have nothing to refresh.
    void leavingAfterAFailedLoadSendsNoTick()
    {
        office().script("GET", QStringLiteral("/vendas/venda"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "fora do ar"}})});
        InvoicePage *page = open(place(3, 5), true, std::nullopt, false);
        QVERIFY(page);
        closeFailureDialog();
        QTRY_VERIFY(page->hasFailed());
        // Attached before the click, so that a tick sent during the closing itself would be
        // counted.
        QSignalSpy ticks(m_stream.get(), &UpdateStream::tick);
        auto *back = page->failedView()->findChild<AppActionButton *>(QStringLiteral("invoiceFailedBack"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(m_pages.last().isNull());
        // A tick may be sent a little after the page has gone. Without this pause the count of 0
        // would be read too early to prove anything.
        QTest::qWait(50);
        QCOMPARE(ticks.size(), 0);
    }

    // ---- the header

    void headerTitles_data()
    {
        // Numbers are padded to three digits and never cut: 3 gives "003", 15 gives "015" and 1000
        // stays as it is. An unknown type, such as 9, and an absent one both fall back to "Mesa".
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("table 3") << place(3, 5) << QStringLiteral("Mesa 003") << QStringLiteral("Sem venda aberta");
        QTest::newRow("ticket 15") << place(15, 6) << QStringLiteral("Ficha 015") << QStringLiteral("Sem venda aberta");
        QTest::newRow("counter") << counterBody() << QStringLiteral("Balcão")
                                 << QStringLiteral("Nenhuma venda em andamento");
        QTest::newRow("type outside the names") << place(7, 9) << QStringLiteral("Mesa 007")
                                                << QStringLiteral("Sem venda aberta");
        QTest::newRow("type absent") << TableModel(std::nullopt, TableStatus::open, 12) << QStringLiteral("Mesa 012")
                                     << QStringLiteral("Sem venda aberta");
        QTest::newRow("number 0 shows the sale") << place(0, 4, 345) << QStringLiteral("Comanda 345")
                                                  << QStringLiteral("Venda 345");
        QTest::newRow("number 1000") << place(1000, 5) << QStringLiteral("Mesa 1000") << QStringLiteral("Sem venda aberta");
    }
    void headerTitles()
    {
        QFETCH(TableModel, table);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        InvoiceHeader header(table, false);
        QCOMPARE(header.title(), title);
        QCOMPARE(header.subtitle(), subtitle);
        // None of these tables names a seller, so building the header must not send a request for
        // one.
        QCOMPARE(header.sellerReads(), 0);
    }

    // Seconds are dropped, so 19:45:10 shows as 19:45. A text without a colon, such as 1945, is
    // not taken as a time, and the part about the opening is left out as if no hour had come.
    void headerSubtitle_data()
    {
        QTest::addColumn<Json>("hora");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("19:45") << Json("19:45") << QStringLiteral("Venda 55 · operador Maria da S. · aberta às 19:45");
        QTest::newRow("19:45:10") << Json("19:45:10") << QStringLiteral("Venda 55 · operador Maria da S. · aberta às 19:45");
        QTest::newRow("1945") << Json("1945") << QStringLiteral("Venda 55 · operador Maria da S.");
        QTest::newRow("none") << Json() << QStringLiteral("Venda 55 · operador Maria da S.");
    }
    void headerSubtitle()
    {
        QFETCH(Json, hora);
        Orcamento invoice{.id = 55, .vendedorId = 90, .situacao = 1, .tipoPedido = 5};
        // The null row leaves the field unset, which is not the same as an empty text.
        if (hora.is_string())
            invoice.horaEmissao = QString::fromStdString(hora.get<std::string>());
        InvoiceHeader header(TableModel(invoice, TableStatus::busy, 5, 5), false);
        // The seller arrives by a request that the constructor starts. Before that the subtitle
        // has no operator, so comparing earlier would depend on timing.
        QTRY_VERIFY(header.seller());
        QFETCH(QString, subtitle);
        QCOMPARE(header.subtitle(), subtitle);
        QCOMPARE(office().requestsTo("GET", QStringLiteral("/v2/pessoas/pessoa")).first().rawQuery,
                 QByteArray("inativo=false&id=90"));
    }

    // The seller is read again only when the sale's seller changes.
    void sellerReadOnChange()
    {
        // The counter goes up when a read starts and the office's list shows what was really sent.
        // Checking both catches a read that is counted but not sent, and one that is sent twice.
        Orcamento invoice{.id = 55, .vendedorId = 90, .situacao = 1, .tipoPedido = 5};
        InvoiceHeader header(TableModel(invoice, TableStatus::busy, 5, 5), false);
        QTRY_VERIFY(header.seller());
        // A change of the amount stands for any edit that leaves the seller alone: a new table
        // arrives, yet the count stays at 1.
        invoice.valorLiquido = 20;
        header.setTable(TableModel(invoice, TableStatus::busy, 5, 5));
        QCOMPARE(header.sellerReads(), 1);
        invoice.vendedorId = 7;
        header.setTable(TableModel(invoice, TableStatus::busy, 5, 5));
        QCOMPARE(header.sellerReads(), 2);
        // The count was already 2 right after setTable, but the name changes when the reply
        // arrives, hence the wait.
        QTRY_COMPARE(header.seller()->razaoSocial, std::optional<QString>(QStringLiteral("Mariana Souza Lima")));
        QCOMPARE(office().requestsTo("GET", QStringLiteral("/v2/pessoas/pessoa")).size(), 2);
        // No seller, no read.
        QVERIFY(!test::waitFor(PersonRepository::getPersonById(std::nullopt)));
        QCOMPARE(office().requestsTo("GET", QStringLiteral("/v2/pessoas/pessoa")).size(), 2);
    }

    // A factor of 1 shows the key name. Others show a decimal comma and no trailing zeros: 2.5
    // becomes "× 2,5", 3.0 becomes "× 3" and 0.125 keeps its three decimals.
    void multiplier_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1") << 1.0 << QStringLiteral("ENTER");
        QTest::newRow("2.5") << 2.5 << QStringLiteral("× 2,5");
        QTest::newRow("3.0") << 3.0 << QStringLiteral("× 3");
        QTest::newRow("0.125") << 0.125 << QStringLiteral("× 0,125");
    }
    void multiplier()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        // The header is built before the value is set, so the tag has to follow the change and not
        // just read the value once.
        InvoiceHeader header(place(3, 5), false);
        InvoiceController::setStoredValue(value);
        QCOMPARE(header.multiplierTag()->text(), shown);
        InvoiceController::setStoredValue(1.0);
    }

    // What decides the buttons is the sale, the type and the status. Printing is always shown but
    // off without a sale, transferring needs a busy table of type 5, and a closed one offers
    // reopening instead. The back button depends on embedding alone.
    void headerButtons_data()
    {
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("back");
        const QString off = QStringLiteral("(off)");
        QTest::newRow("free table") << place(3, 5) << false
                                    << QStringList{QStringLiteral("Térmica") + off, QStringLiteral("Impressão") + off}
                                    << true;
        QTest::newRow("busy table") << place(3, 5, 33) << false
                                    << QStringList{QStringLiteral("Térmica"), QStringLiteral("Impressão"),
                                                   QStringLiteral("Transferir")}
                                    << true;
        QTest::newRow("busy card") << place(3, 4, 33) << false
                                   << QStringList{QStringLiteral("Térmica"), QStringLiteral("Impressão")} << true;
        QTest::newRow("closed table") << place(3, 5, 33, 2, TableStatus::closed) << false
                                      << QStringList{QStringLiteral("Reabrir"), QStringLiteral("Térmica"),
                                                     QStringLiteral("Impressão")}
                                      << true;
        QTest::newRow("free counter") << counterBody() << true
                                      << QStringList{QStringLiteral("Térmica") + off, QStringLiteral("Impressão") + off,
                                                     QStringLiteral("Estacionados")}
                                      << false;
        // A counter with a sale can park it; the free one in the row above offers the list of
        // parked sales in the same spot.
        QTest::newRow("busy counter") << place(812, 2, 812) << true
                                      << QStringList{QStringLiteral("Térmica"), QStringLiteral("Impressão"),
                                                     QStringLiteral("Estacionar")}
                                      << false;
        // Embedded, but of type 5: it gets no button for parked sales, which shows that the type
        // brings that button and not the embedding.
        QTest::newRow("embedded table") << place(3, 5) << true
                                        << QStringList{QStringLiteral("Térmica") + off, QStringLiteral("Impressão") + off}
                                        << false;
    }
    void headerButtons()
    {
        QFETCH(TableModel, table);
        QFETCH(bool, embedded);
        QFETCH(QStringList, buttons);
        QFETCH(bool, back);
        InvoiceHeader header(table, embedded);
        QStringList labels = buttonLabels(&header);
        labels.removeAll(QString());
        QCOMPARE(labels, buttons);
        auto *backButton = header.findChild<QWidget *>(QStringLiteral("invoiceBack"));
        QCOMPARE(bool(backButton), back);
        if (backButton)
            QCOMPARE(backButton->toolTip(), QStringLiteral("Voltar (ESC)"));
    }

    // The search field never gets narrower than its hint: short of room, the bar's other
    // buttons give way first, keeping their icon and key label with the label in the
    // tooltip; with room they show whole again.
    void headerButtonsGiveWay_data()
    {
        // The rows give the width left for the header: 1366 - 252 = 1114 and 1440 - 252 = 1188 are
        // too tight and collapse the buttons, while 1920 - 72 = 1848 shows them whole.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("collapsed");
        // The counter in the home shell: the window less the sidebar, open or collapsed.
        QTest::newRow("1366, sidebar open") << 1366 - 252 << true;
        QTest::newRow("1440, sidebar open") << 1440 - 252 << true;
        QTest::newRow("1920, sidebar collapsed") << 1920 - 72 << false;
    }
    void headerButtonsGiveWay()
    {
        QFETCH(int, width);
        QFETCH(bool, collapsed);
        TableModel table = place(812, 2, 812);
        Orcamento sale = *table.invoice();
        // Adding the opening hour makes the subtitle longer, so the header is measured with more
        // text competing for the room.
        sale.horaEmissao = QStringLiteral("19:45");
        table = table.copyWith(sale);
        QWidget holder;
        auto *header = new InvoiceHeader(table, true, &holder);
        holder.resize(width, 68);
        header->setGeometry(0, 0, width, 68);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        // The buttons are laid out after the window is shown. The events processed next let the
        // final widths settle before they are measured.
        QTRY_VERIFY(!header->yieldingButtons().isEmpty());
        QApplication::processEvents();
        AppSearchField *search = header->searchField();
        QVERIFY2(!search->isHintCut(), qPrintable(QString::number(search->width())));
        QVERIFY(search->width() >= search->hintWidth());
        QStringList labels;
        // Collapsing is a clean switch to icon and key label, so no button may show a shortened
        // text at either width. The label itself stays set while collapsed, which is why the list
        // compared below is the same for every row.
        for (AppTintedButton *button : header->yieldingButtons()) {
            labels << button->label();
            QCOMPARE(button->isCollapsed(), collapsed);
            QVERIFY(!button->isElided());
            QVERIFY(button->showsBadge());
            if (collapsed)
                QVERIFY(button->shownToolTip().contains(button->label()));
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("Térmica"), QStringLiteral("Impressão"), QStringLiteral("Estacionar")}));
        QCOMPARE(test::elidedTexts(header, {QStringLiteral("invoiceSearch"), QStringLiteral("invoiceThermal"),
                                            QStringLiteral("invoiceReport"), QStringLiteral("invoicePark")}),
                 QStringList());
    }

    // ---- hot keys

    void hotKeys_data()
    {
        // A row gives the sales in the office, the changes to the key map, the key pressed and the
        // complete list of calls expected. An empty list means that the action's condition must
        // hold it back.
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<KeyNames>("configured");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("calls");
        // Empty, so it changes nothing: the defaults that init wrote stay in force.
        const QMap<Keyboard, QString> defaults;
        const Json busy = Json::array({sale(33, 5, "003")});
        const Json busyCard = Json::array({sale(44, 4, "003")});
        // Transferring needs type 5 and a sale. The two rows that follow take away one condition
        // each: a busy card has the wrong type, and a free table has no sale.
        QTest::newRow("F11 on a busy table") << place(3, 5) << busy << defaults << int(Qt::Key_F11)
                                             << QStringList{QStringLiteral("transfer 3#33")};
        QTest::newRow("F11 on a busy card") << place(3, 4) << busyCard << defaults << int(Qt::Key_F11) << QStringList();
        QTest::newRow("F11 on a free table") << place(3, 5) << Json::array() << defaults << int(Qt::Key_F11)
                                             << QStringList();
        QTest::newRow("Esc on a table") << place(3, 5) << busy << defaults << int(Qt::Key_Escape)
                                        << QStringList{QStringLiteral("exit")};
        QTest::newRow("Esc on the counter") << counterBody() << Json::array() << defaults << int(Qt::Key_Escape)
                                            << QStringList();
        QTest::newRow("F9 on a free table (mended)") << place(3, 5) << Json::array() << defaults << int(Qt::Key_F9)
                                                     << QStringList();
        // The list of parked sales opens from the free counter, with no sale to name, hence -1.
        // The same key on a free table, in the row above, does nothing.
        QTest::newRow("F9 on the free counter") << counterBody() << Json::array() << defaults << int(Qt::Key_F9)
                                                << QStringList{QStringLiteral("parked 0#-1")};
        QTest::newRow("F8 on a free table") << place(3, 5) << Json::array() << defaults << int(Qt::Key_F8)
                                            << QStringList();
        QTest::newRow("F8 on a busy table") << place(3, 5) << busy << defaults << int(Qt::Key_F8)
                                            << QStringList{QStringLiteral("park")};
        QTest::newRow("F5") << place(3, 5) << busy << defaults << int(Qt::Key_F5)
                            << QStringList{QStringLiteral("finish 3#33 direct")};
        QTest::newRow("F4") << place(3, 5) << busy << defaults << int(Qt::Key_F4)
                            << QStringList{QStringLiteral("finish 3#33")};
        QTest::newRow("F2") << place(3, 5) << busy << defaults << int(Qt::Key_F2)
                            << QStringList{QStringLiteral("confirm 3#33 stay")};
        QTest::newRow("F1") << place(3, 5) << busy << defaults << int(Qt::Key_F1)
                            << QStringList{QStringLiteral("confirm 3#33")};
        QTest::newRow("F3") << place(3, 5) << busy << defaults << int(Qt::Key_F3) << QStringList{QStringLiteral("clear")};
        QTest::newRow("F6") << place(3, 5) << busy << defaults << int(Qt::Key_F6)
                            << QStringList{QStringLiteral("thermal 3#33")};
        QTest::newRow("F7") << place(3, 5) << busy << defaults << int(Qt::Key_F7)
                            << QStringList{QStringLiteral("report 3#33")};
        QTest::newRow("F10") << place(3, 5) << busy << defaults << int(Qt::Key_F10)
                             << QStringList{QStringLiteral("reopen 3#33")};
        QTest::newRow("F12") << place(3, 5) << busy << defaults << int(Qt::Key_F12)
                             << QStringList{QStringLiteral("cancel 3#33")};
        // Key names are written in lower case, and a configured name takes the place of the
        // default. The next row checks the other half: F1 no longer confirms.
        QTest::newRow("a configured key replaces the default")
            << place(3, 5) << busy << QMap<Keyboard, QString>{{Keyboard::confirmProducts, QStringLiteral("insert")}}
            << int(Qt::Key_Insert) << QStringList{QStringLiteral("confirm 3#33")};
        QTest::newRow("the replaced default does nothing")
            << place(3, 5) << busy << QMap<Keyboard, QString>{{Keyboard::confirmProducts, QStringLiteral("insert")}}
            << int(Qt::Key_F1) << QStringList();
        // Confirming is moved to F5, which finishing directly already uses. One press must run one
        // action, so the list holds the finish alone.
        QTest::newRow("a shared key goes to the earlier action")
            << place(3, 5) << busy << QMap<Keyboard, QString>{{Keyboard::confirmProducts, QStringLiteral("f5")}}
            << int(Qt::Key_F5) << QStringList{QStringLiteral("finish 3#33 direct")};
    }
    void hotKeys()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, sales);
        QFETCH(KeyNames, configured);
        QFETCH(int, key);
        QFETCH(QStringList, calls);
        // Starts from the current map and overwrites just the configured entries, so a row that
        // changes one action keeps the default keys of the others.
        QMap<Keyboard, QString> keys = globalNotifier().keyboardKeys();
        for (auto it = configured.cbegin(); it != configured.cend(); ++it)
            keys.insert(it.key(), it.value());
        globalNotifier().setKeyboardKeys(keys);
        office().state()["vendas"] = sales;
        // Type 2 opens embedded and the rest as pages, which the two Esc rows depend on: a page is
        // left with Esc, the counter is not. An absent type also compares as different from 2 and
        // opens a page.
        InvoicePage *page = open(table, table.invoiceType() != 2);
        QVERIFY(page && page->isLoaded());
        // The press goes to whatever has the focus at that moment, so the search field must have
        // it first, as it does for the operator.
        QTRY_VERIFY(searchEditor(page)->hasFocus());
        m_calls.clear();
        pressKey(key);
        QCOMPARE(m_calls, calls);
    }

    // A key whose condition fails is consumed all the same: the widget with the focus never
    // sees it.
    void failedConditionConsumesTheKey()
    {
        // A card without a sale fails the condition of both keys pressed below: F11 wants a table
        // and F9 wants the free counter.
        InvoicePage *page = open(place(3, 4));
        QVERIFY(page && page->isLoaded());
        m_sink->setFocus();
        QTRY_VERIFY(m_sink->hasFocus());
        pressKey(Qt::Key_F11);
        pressKey(Qt::Key_F9);
        QCOMPARE(m_calls, QStringList());
        QCOMPARE(m_sink->keys, QList<int>());
        // The control for the check above: arrow-up has no action on this screen and does arrive,
        // so the empty list before it was not due to a sink that records nothing.
        pressKey(Qt::Key_Up);
        QCOMPARE(m_sink->keys, QList<int>{Qt::Key_Up});
    }

    void enterAddsTypedCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inSearch");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("left");
        QTest::newRow("barcode") << QStringLiteral("7891234567895") << true
                                 << QStringList{QStringLiteral("add 7891234567895 7891234567895")} << QString();
        // Twenty digits go beyond the 19 that a qint64 can hold, so no product number can be
        // given. The request goes out all the same with the text as barcode, giving "-" for the
        // number.
        QTest::newRow("digits too long for a number") << QStringLiteral("99999999999999999999") << true
                                                      << QStringList{QStringLiteral("add - 99999999999999999999")}
                                                      << QString();
        // Something that is not all digits is a search text and not a code: nothing is added and
        // the text stays in the field. After an accepted code the field is emptied.
        QTest::newRow("letters") << QStringLiteral("12a") << true << QStringList() << QStringLiteral("12a");
        QTest::newRow("empty") << QString() << true << QStringList() << QString();
        QTest::newRow("search field without the focus") << QStringLiteral("789") << false << QStringList()
                                                        << QStringLiteral("789");
    }
    void enterAddsTypedCodes()
    {
        QFETCH(QString, typed);
        QFETCH(bool, inSearch);
        QFETCH(QStringList, calls);
        QFETCH(QString, left);
        InvoicePage *page = open(place(3, 5));
        QVERIFY(page && page->isLoaded());
        QTRY_VERIFY(searchEditor(page)->hasFocus());
        // The text lives in a controller shared by the process, so it can be set without typing
        // and can also be read after the focus has moved elsewhere.
        InvoiceController::searchController().setText(typed);
        if (!inSearch) {
            m_sink->setFocus();
            QTRY_VERIFY(m_sink->hasFocus());
        }
        pressKey(Qt::Key_Return);
        QCOMPARE(m_calls, calls);
        QCOMPARE(InvoiceController::searchController().text(), left);
    }

    void arrowDownEntersTheGrid()
    {
        InvoicePage *page = open(place(3, 5));
        QVERIFY(page && page->isLoaded());
        ProductGrid *grid = page->productsSection()->grid();
        // The product area shows other views until the products have arrived, and arrow-down has
        // nothing to enter before the grid is the one on show.
        QTRY_COMPARE(page->productsSection()->bodyView(), grid);
        QTRY_VERIFY(searchEditor(page)->hasFocus());
        // -1 means that no product is selected. Setting it before the spy is attached keeps this
        // change out of the spy's count.
        productSelectionNotifier().setSelectedIndex(-1);
        QSignalSpy selection(&productSelectionNotifier(), &ProductSelectionNotifier::changed);
        pressKey(Qt::Key_Down);
        QVERIFY(grid->hasFocus());
        // The shared focus node is what other parts of the screen ask, so it has to agree with the
        // real focus of the grid.
        QVERIFY(InvoiceController::productsFocusNode().hasFocus());
        QCOMPARE(productSelectionNotifier().selectedIndex(), 0);
        QVERIFY(!selection.isEmpty());
        // In the grid, arrow-down and Enter are the grid's: the next row, then its product.
        pressKey(Qt::Key_Down);
        const int columns = grid->columns();
        // One row down adds the number of columns to the index: in a grid of four columns the
        // selection goes from 0 to 4. The count is read from the grid because it follows the
        // width.
        QCOMPARE(productSelectionNotifier().selectedIndex(), columns);
        m_calls.clear();
        pressKey(Qt::Key_Return);
        const qint64 id = grid->products().at(size_t(columns)).id.value_or(-1);
        // The request carries the product itself, so it is logged in the short form. Enter went to
        // the grid here and not to the search field's handling of typed codes.
        QCOMPARE(m_calls, QStringList{QStringLiteral("add product ") + QString::number(id)});
        QCOMPARE(productSelectionNotifier().selectedIndex(), -1);
        // The grid takes the focus back from the search field, until Esc hands it back
        // for good.
        QTRY_VERIFY(grid->hasFocus());
        pressKey(Qt::Key_Escape);
        QVERIFY(searchEditor(page)->hasFocus());
        // Esc on a page normally leaves it. Pressed in the grid it gives the focus back instead,
        // so the calls must be the same as before, without an "exit".
        QCOMPARE(m_calls, QStringList{QStringLiteral("add product ") + QString::number(id)});
        // From anywhere else the key belongs to the widget with the focus.
        m_sink->setFocus();
        QVERIFY(m_sink->hasFocus());
        pressKey(Qt::Key_Down);
        QCOMPARE(productSelectionNotifier().selectedIndex(), -1);
    }

    // An opening action obeys the same conditions as its button: transfer does nothing on a card,
    // and reopen does nothing on a busy table but runs for one in closing.
    void initialAction_data()
    {
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<InvoiceInitialAction>("action");
        QTest::addColumn<QStringList>("calls");
        const Json busy = Json::array({sale(33, 5, "003")});
        QTest::newRow("finish") << place(3, 5) << busy << InvoiceInitialAction::finish
                                << QStringList{QStringLiteral("finish 3#33")};
        QTest::newRow("transfer on a busy table") << place(3, 5) << busy << InvoiceInitialAction::transfer
                                                  << QStringList{QStringLiteral("transfer 3#33")};
        QTest::newRow("transfer on a card") << place(3, 4) << Json::array({sale(44, 4, "003")})
                                            << InvoiceInitialAction::transfer << QStringList();
        QTest::newRow("reopen on a busy table") << place(3, 5) << busy << InvoiceInitialAction::reopen << QStringList();
        QTest::newRow("reopen in closing") << place(3, 5) << Json::array({sale(33, 5, "003", {{"situacaoBloqueio", 2}})})
                                           << InvoiceInitialAction::reopen << QStringList{QStringLiteral("reopen 3#33")};
        QTest::newRow("print") << place(3, 5) << busy << InvoiceInitialAction::print
                               << QStringList{QStringLiteral("report 3#33")};
    }
    void initialAction()
    {
        QFETCH(TableModel, table);
        QFETCH(Json, sales);
        QFETCH(InvoiceInitialAction, action);
        QFETCH(QStringList, calls);
        office().state()["vendas"] = sales;
        InvoicePage *page = open(table, true, action);
        QVERIFY(page && page->isLoaded());
        // The screen has settled once the search field holds the focus. This gives the rows that
        // expect no call a fair moment at which to compare.
        QTRY_VERIFY(searchEditor(page)->hasFocus());
        QCOMPARE(m_calls, calls);
    }

    // The operator may open something else while the sale is loading. An action that started then
    // would act beneath the dialog, so it has to be dropped.
    void noInitialActionUnderAnotherRoute()
    {
        office().state()["vendas"] = Json::array({sale(33, 5, "003")});
        // The delay of 300 ms keeps the load running while the dialog is pushed. With an immediate
        // reply the action could run before anything covered the screen.
        office().script("GET", QStringLiteral("/vendas/venda"),
                        FakeScript{.reply = FakeReply::data(Json::array({sale(33, 5, "003")})), .delay = 300ms});
        InvoicePage *page = open(place(3, 5), true, InvoiceInitialAction::finish, false);
        QVERIFY(page);
        auto dialog = Route::dialog([] { return new QLabel(QStringLiteral("outro")); });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(dialog));
        QTRY_VERIFY_WITH_TIMEOUT(page->isLoaded(), 10000);
        // The load has just ended, so an action started shortly afterwards would still be caught
        // here.
        QTest::qWait(100);
        QCOMPARE(m_calls, QStringList());
    }

    // ---- keeping the focus in the search field

    void focusReturns_data()
    {
        // The focus comes back to the search field just when nothing has a claim on it; the grid,
        // a dialog or an open drawer each keep it away.
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("returns");
        QTest::newRow("nothing over the screen") << QString() << true;
        QTest::newRow("the grid has the focus") << QStringLiteral("grid") << false;
        QTest::newRow("a dialog over the screen") << QStringLiteral("dialog") << false;
        QTest::newRow("the home drawer open") << QStringLiteral("drawer") << false;
    }
    void focusReturns()
    {
        QFETCH(QString, over);
        QFETCH(bool, returns);
        InvoicePage *page = open(place(3, 5));
        QVERIFY(page && page->isLoaded());
        QTRY_VERIFY(searchEditor(page)->hasFocus());
        // The products are on show: building their tiles does not eat into the waits below.
        QTRY_COMPARE(page->productsSection()->bodyView(), page->productsSection()->grid());
        QLineEdit *elsewhere = m_sink;
        if (over == QLatin1String("grid")) {
            // Goes through the shared node and not the grid widget, as that node is what marks the
            // grid as holding the focus.
            InvoiceController::productsFocusNode().requestFocus();
        } else {
            // Something else of the screen takes the focus (the grid's node stays free).
            auto *other = new QLineEdit(page->sidePanel());
            other->show();
            elsewhere = other;
            if (over == QLatin1String("dialog")) {
                auto dialog = Route::dialog([] { return new QLabel(QStringLiteral("outro")); });
                [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(dialog));
            } else if (over == QLatin1String("drawer")) {
                // The drawer key is shared by the process and normally belongs to the home shell.
                // Attaching the page to it makes an open drawer possible without building the
                // home.
                homeScaffoldKey().attach(page, [] { return new QLabel(QStringLiteral("gaveta")); });
                homeScaffoldKey().openEndDrawer();
                QVERIFY(homeScaffoldKey().isEndDrawerOpen());
            }
            // Done after the dialog or drawer is up, since opening either could move the focus on
            // its own.
            elsewhere->setFocus();
        }
        // The focus must first be seen to leave. Without this step the row that expects it back
        // would pass even if it had never moved.
        QTRY_VERIFY(!searchEditor(page)->hasFocus());
        QTest::qWait(150);
        QCOMPARE(searchEditor(page)->hasFocus(), returns);
        // Closed and detached while the page still exists, so the shared key does not keep hold of
        // a page that cleanup destroys.
        if (over == QLatin1String("drawer")) {
            homeScaffoldKey().closeEndDrawer();
            homeScaffoldKey().detach(page);
        }
    }

    // ---- leaving

    void leavingClearsTheSaleState()
    {
        office().state()["vendas"] = Json::array({sale(33, 5, "003")});
        InvoicePage *page = open(place(3, 5));
        QVERIFY(page && page->isLoaded());
        const Produto product = ProductPricing::fromJson(Json{{"id", 101}, {"descricao", "X"}, {"valorVenda", 1.0}});
        // Each piece of shared state gets a value that differs from its resting one; otherwise a
        // reset that never happened would go unnoticed.
        localProducts().addProduct(product, 2);
        localProducts().addProduct(product, 1);
        invoiceProductNotifier().changeProductListTab(true);
        productNotifier().updateSearch(QStringLiteral("coca"));
        // The exception in the list: the payment value must still be 12.5 after leaving, because
        // this state is not cleared by the sale screen. The test clears it itself at the end.
        finishInvoiceNotifier().updatePaymentValue(12.5);
        InvoiceController::searchController().setText(QStringLiteral("coca"));
        InvoiceController::setStoredValue(3);
        QSignalSpy ticks(m_stream.get(), &UpdateStream::tick);

        m_window.navigator->pop();
        // The page is deleted some time after the pop, and the state is reset as it goes, so the
        // checks below are valid from this point on.
        QTRY_VERIFY(m_pages.last().isNull());
        QVERIFY(localProducts().items().empty());
        QVERIFY(!generalInvoiceNotifier().table());
        QVERIFY(!invoiceProductNotifier().isPendingTab());
        QVERIFY(!productNotifier().search());
        QCOMPARE(finishInvoiceNotifier().paymentValue(), std::optional<double>(12.5));
        QCOMPARE(InvoiceController::searchController().text(), QString());
        QCOMPARE(InvoiceController::storedValue(), 1.0);
        // The first wait lets the tick arrive, and the 30 ms that follow let a second one show up.
        // Both are needed to prove that exactly one is sent.
        QTRY_COMPARE(ticks.size(), 1);
        QTest::qWait(30);
        QCOMPARE(ticks.size(), 1);
        finishInvoiceNotifier().clearState();
    }

    void laterScreenKeepsItsState_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("as loaded") << false;
        QTest::newRow("after its table was replaced") << true;
    }
    // Two screens share one sale state, and the one that started last owns it. When the earlier
    // one is deleted late, it must not wipe the items and the table of the screen in use.
    void laterScreenKeepsItsState()
    {
        QFETCH(bool, replaced);
        office().state()["vendas"] = Json::array({sale(33, 5, "003"), sale(44, 5, "004")});
        InvoicePage *first = open(place(3, 5));
        QVERIFY(first && first->isLoaded());
        // The second screen starts while the first is still there (as the counter body
        // does when a pushed sale screen is closed late).
        auto *second = new InvoicePage(place(4, 5), false, std::nullopt, options());
        // The second screen has no parent and is not pushed on the navigator, so this holder owns
        // it. That lets the test choose the order in which the two are destroyed.
        std::unique_ptr<QWidget> holder(second);
        second->resize(1200, 800);
        second->show();
        QTRY_VERIFY_WITH_TIMEOUT(second->isLoaded(), 10000);
        QCOMPARE(text(generalInvoiceNotifier().table()), QStringLiteral("4#44"));
        if (replaced) {
            // A change of the sale puts a new model in place, numbered like the first screen's.
            generalInvoiceNotifier().updateTable(place(3, 5, 44));
        }
        const Produto product = ProductPricing::fromJson(Json{{"id", 101}, {"descricao", "X"}, {"valorVenda", 1.0}});
        localProducts().addProduct(product, 2);
        // Remembered before the first screen leaves, since the expected text differs between the
        // rows: "4#44" as loaded and "3#44" once replaced.
        const std::optional<TableModel> before = generalInvoiceNotifier().table();

        // The first screen goes while the second lives.
        QPointer<InvoicePage> firstPage(first);
        m_window.navigator->pop();
        QTRY_VERIFY(firstPage.isNull());
        // The added item and the table are both checked, since a late reset would have cleared
        // either of them.
        QCOMPARE(localProducts().items().size(), std::size_t(1));
        QVERIFY(generalInvoiceNotifier().table());
        QCOMPARE(text(generalInvoiceNotifier().table()), text(before));
        // The screen that owns the state clears it when it goes.
        holder.reset();
        QVERIFY(localProducts().items().empty());
        QVERIFY(!generalInvoiceNotifier().table());
    }

    // ---- how it looks

    void grabs_data()
    {
        // Three situations in two themes make six pictures. The busy sale is filled with a seller,
        // an hour, a customer and a note, so that the longer texts appear in the layout.
        QTest::addColumn<QString>("name");
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<Json>("sales");
        QTest::addColumn<bool>("dark");
        const Json busy = Json::array({sale(33, 5, "003", {{"vendedorId", 90}, {"horaEmissao", "19:45"},
                                                           {"clienteNome", "Ana Maria Souza Lima"},
                                                           {"observacoes", "Sem cebola na pizza"}})});
        const Json closed = Json::array({sale(34, 5, "004", {{"situacao", 2}, {"valorLiquido", 187.9}})});
        for (const bool dark : {false, true}) {
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            QTest::addRow("counter %s", qPrintable(theme)) << QStringLiteral("counter_") + theme << counterBody()
                                                           << Json::array() << dark;
            QTest::addRow("busy %s", qPrintable(theme)) << QStringLiteral("busy_table_") + theme << place(3, 5) << busy
                                                        << dark;
            QTest::addRow("closed %s", qPrintable(theme)) << QStringLiteral("closed_table_") + theme
                                                          << place(4, 5, 34, 2) << closed << dark;
        }
    }
    // The latest owner alone resets the sale state; an earlier one going late leaves it.
    void ownershipGoesToTheLatest()
    {
        // Tests the ownership object by itself, with no pages: the construction of a later one
        // takes the state away from the earlier.
        InvoiceController::searchController().setText(QStringLiteral("123"));
        SaleStateOwnership first;
        SaleStateOwnership second;
        QVERIFY(!first.isOwner());
        QVERIFY(second.isOwner());
        // A false result tells that the caller was not the owner and that nothing was reset, which
        // the unchanged text confirms.
        QVERIFY(!first.release());
        QCOMPARE(InvoiceController::searchController().text(), QStringLiteral("123"));
        QVERIFY(second.release());
        QVERIFY(InvoiceController::searchController().text().isEmpty());
        // Releasing resets the state but does not give up the ownership; that passes on when
        // another object is constructed.
        QVERIFY(second.isOwner());
    }

    void grabs()
    {
        QFETCH(QString, name);
        QFETCH(TableModel, table);
        QFETCH(Json, sales);
        QFETCH(bool, dark);
        // The theme is installed before the page is built, so that every widget takes its colors
        // from it.
        QVERIFY(test::installRealLook(dark));
        office().state()["vendas"] = sales;
        InvoicePage *page = open(table, table.invoiceType() != 2);
        QVERIFY(page && page->isLoaded());
        // The sink is a helper of the tests and would otherwise appear in the picture, on top of
        // the product area.
        if (m_sink)
            m_sink->hide();
        localProducts().addProduct(
            ProductPricing::fromJson(Json{{"id", 101}, {"descricao", "Pizza"}, {"unidadeId", 1}, {"valorVenda", 49.9}}), 1);
        QTRY_VERIFY(page->header()->subtitle() != QStringLiteral("Venda 33"));
        QTest::qWait(150);
        QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("invoice_page_") + name + QStringLiteral(".png")));
        // The look applies to the whole application, so the light one is put back for whatever
        // runs next.
        QVERIFY(test::installRealLook(false));
    }
};

// Creates the application and runs the private slots in the order of their declaration. The
// include that follows is needed because the class with Q_OBJECT is defined in this source and not
// in a header, so its generated code has to be compiled here.
QTEST_MAIN(TestInvoicePage)
#include "tst_invoice_page.moc"
