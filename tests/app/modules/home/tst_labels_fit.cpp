// Labels that fit: the order-taking screens at the window sizes the stations run at
// (1366 x 768, 1440 x 900, 1920 x 1080), in both themes, with the sidebar open and
// collapsed. The counter in the home shell with a sale in progress and pending items, a
// table's sale screen, its side panel, the table map and the cards page are walked for text
// the design's atoms draw cut; none of the main actions' labels may be. Grabs of each go to
// the build folder.

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/keys.h"
#include "app/core/store/memory1.h"
#include "app/core/store/produto_grupo_adapter.h"
#include "app/core/store/store.h"
#include "app/core/streams/update_stream.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/cards/card_page.h"
#include "app/modules/home/home_page.h"
#include "app/modules/home/tavro_sidebar.h"
#include "app/modules/invoice/components/invoice_header.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/components/table_products.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "design/atoms/app_buttons.h"
#include "design/theme/tavro_theme.h"
#include "support/async_wait.h"
#include "support/elided_texts.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/real_look.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::Json;

namespace {

// The modules openHome() switches on before the shell is built; screens() then visits the counter,
// the table map and the cards page in one row.
const QList<Modules> kAllModules{Modules::fastCash, Modules::table, Modules::card};

// The sale screen's main actions: the header's buttons and search field, the side panel's
// buttons and the pending badge.
const QStringList kSaleScreenActions{
    QStringLiteral("invoiceSearch"),   QStringLiteral("invoiceThermal"), QStringLiteral("invoiceReport"),
    QStringLiteral("invoiceTransfer"), QStringLiteral("invoicePark"),    QStringLiteral("invoiceParked"),
    QStringLiteral("invoiceReopen"),   QStringLiteral("invoiceTitle"),   QStringLiteral("invoiceStatus"),
    QStringLiteral("confirmButton"),   QStringLiteral("mainButton"),     QStringLiteral("continueButton"),
    QStringLiteral("clearButton"),     QStringLiteral("cancelButton"),   QStringLiteral("partsButton"),
    QStringLiteral("pendingBadge"),    QStringLiteral("customerCaption"), QStringLiteral("pendingCaption"),
    QStringLiteral("saleTotal"),       QStringLiteral("totalCaption")};

// On a tile page: the chips, the page's buttons, and each tile's number and status pill.
QStringList tilePageActions(QWidget *page)
{
    // These two names are fixed; the rest are read from the page as it stands. The page must have
    // its chips and buttons built by now, which is why screens() waits for the first tile before
    // calling.
    QStringList names{QStringLiteral("tableNumber"), QStringLiteral("tableStatus")};
    for (AppFilterChip *chip : page->findChildren<AppFilterChip *>())
        names << chip->objectName();
    for (AppTintedButton *button : page->findChildren<AppTintedButton *>()) {
        // A tinted button without a label draws no text that could be cut, so its name is left
        // out.
        if (!button->label().isEmpty())
            names << button->objectName();
    }
    for (AppActionButton *button : page->findChildren<AppActionButton *>())
        names << button->objectName();
    return names;
}

// The long name is there to strain the tile: id 101 gives "Produto 101 com nome comprido".
// Different ids keep the products apart in the pending list.
Produto pendingProduct(int id)
{
    return ProductPricing::fromJson(Json{{"id", id},
                                         {"descricao", QStringLiteral("Produto %1 com nome comprido").arg(id).toStdString()},
                                         {"unidadeId", 1},
                                         {"valorVenda", 12.5}});
}

// How many pending tiles the list shows whole.
int wholeTiles(TableLocalProducts *list)
{
    // Each tile's rectangle is moved into the viewport's coordinates and must lie inside it
    // entirely. In a viewport 200 px high, a tile 64 px high at y = 150 ends at row 213 and isn't
    // counted, though most of it can be seen.
    int whole = 0;
    QWidget *viewport = list->scrollArea()->viewport();
    for (LocalProductItemTile *tile : list->tiles()) {
        const QRect inViewport(tile->mapTo(viewport, QPoint(0, 0)), tile->size());
        whole += viewport->rect().contains(inViewport) ? 1 : 0;
    }
    return whole;
}

} // namespace

// init() and cleanup() run around each data row, so every combination of size, theme and sidebar
// starts from a fresh station, stream and window. The notifiers, the theme and the local product
// list are global, and have to be reset by hand.
class TestLabelsFit : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    // The pages get this as a bare pointer, so the stream has to outlive the window that holds
    // them.
    std::unique_ptr<UpdateStream> m_stream;
    test::NavigatorWindow m_window;
    // Set when the "/home/" route builds its page, and null again by itself once that page is
    // deleted.
    QPointer<HomePage> m_home;

    // The refresh period the stream reads, in seconds: 100000 is over 27 hours, so no periodic
    // refresh falls into a row while its labels are measured.
    static QCoro::Task<records::Json> longDelay() { co_return records::Json(100000); }

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Brings the global state into place first and builds the window after it, since the page
    // starts from that state. It returns once the sidebar has reached its final width.
    void openHome(QSize size, bool expanded, int startTab)
    {
        test::waitFor(Memory1::write(Keys::sidebarExpanded, records::Json(expanded)));
        globalNotifier().setEnabledModules(kAllModules);
        globalNotifier().updateDefaultStartTab(startTab);
        // The notifier outlives the rows, and a row leaves the shell on the cards page. With no
        // last body set, the start tab is left to decide what opens first.
        globalNotifier().setLastHomeBody(std::nullopt);
        HomePage::Options options;
        options.stream = m_stream.get();
        options.switchDelay = 30ms;
        RouteTable pages;
        // The builder runs after the route table has been moved into the window, so it takes its
        // own copy of the options. The assignment both records the page for the test and returns
        // it.
        pages.insert(QStringLiteral("/home/"), [this, options] { return m_home = new HomePage(options); });
        pages.insert(QStringLiteral("/login/"), [] { return new QLabel(QStringLiteral("login")); });
        m_window = test::openNavigatorWindow(std::move(pages), size);
        QVERIFY(test::activateWindow(m_window));
        QTRY_VERIFY(m_home);
        // The sidebar's width decides the room the labels get: at 1366 px, 1114 px are left beside
        // the open form and 1294 px beside the collapsed one. Measuring before it settles would
        // test the wrong room.
        QTRY_COMPARE(m_home->sidebar()->width(), expanded ? 252 : 72);
    }

    // Pending layout and paint events are handled first, so the texts are judged at their current
    // sizes. A failure marks the row as failed but returns only from this method: screens() goes
    // on to its next screen and grab.
    void check(QWidget *root, const QStringList &names, const QString &where)
    {
        QApplication::processEvents();
        const QStringList cut = test::elidedTexts(root, names);
        QVERIFY2(cut.isEmpty(), qPrintable(where + QStringLiteral(": ") + cut.join(QStringLiteral(" | "))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        // The adapter registry is shared by the whole process, so the type is registered only if
        // its id isn't taken yet.
        if (!Store::adapterForTypeId(ProdutoGrupoAdapter::kTypeId))
            Store::registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
    }

    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        test::waitFor(Memory1::write(Keys::employeeName, Json("Maria da Silva")));
        QMap<Keyboard, QString> keys;
        for (const auto &[action, name] : GlobalNotifier::keyboardKeysDefault())
            keys.insert(action, name);
        globalNotifier().setKeyboardKeys(keys);
        m_stream = std::make_unique<UpdateStream>(&TestLabelsFit::longDelay, 1s);
        // A counter sale in progress (812), and busy places with customers on the map and the
        // cards page, in every status the pills name.
        office().state()["vendas"] = Json::array(
            {test::openSaleOfType(2, 812, Json(), {{"vendedorId", 90}, {"horaEmissao", "19:45"}, {"valorLiquido", 87.5}}),
             test::openSaleOfType(5, 33, "003", {{"clienteNome", "Ana Maria Souza Lima"}, {"valorLiquido", 254.4}}),
             test::openSaleOfType(5, 34, "004", {{"situacaoBloqueio", 2}, {"valorLiquido", 86.5}}),
             test::openSaleOfType(4, 41, "015", {{"clienteNome", "BIA"}, {"valorLiquido", 40.0}}),
             test::openSaleOfType(4, 42, "016", {{"situacaoBloqueio", 2}, {"valorLiquido", 12.0}})});
        // The same id as the counter sale above, so the counter has an open sale to load;
        // screens() waits for its invoice.
        test::waitFor(Memory1::write(Keys::currentFastCashId, Json(812)));
        localProducts().clearProductList();
    }

    void cleanup()
    {
        // The order matters: the window goes first, with the pages that use the stream, then the
        // stream, and the station last.
        localProducts().clearProductList();
        m_window = {};
        m_home.clear();
        m_stream.reset();
        m_station.reset();
        // A dark row that fails returns before its own reset at the end of screens(), so the light
        // theme is put back here too.
        TavroTheme::instance().setDarkMode(false);
    }

    void screens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("expanded");
        // Three sizes, two themes and two sidebar forms make 12 rows, from "1366x768 light sidebar
        // open" to "1920x1080 dark sidebar collapsed".
        for (const QSize size : {QSize(1366, 768), QSize(1440, 900), QSize(1920, 1080)}) {
            for (const bool dark : {false, true}) {
                for (const bool expanded : {true, false}) {
                    QTest::addRow("%dx%d %s %s", size.width(), size.height(), dark ? "dark" : "light",
                                  expanded ? "sidebar open" : "sidebar collapsed")
                        << size << dark << expanded;
                }
            }
        }
    }
    void screens()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        QFETCH(bool, expanded);
        // Keeps the grabs of the rows apart: the second row gives "1366x768_light_collapsed", and
        // its counter grab is "fit_counter_1366x768_light_collapsed.png".
        const QString tag = QStringLiteral("%1x%2_%3_%4")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                     expanded ? QStringLiteral("open") : QStringLiteral("collapsed"));

        // The counter, with its sale in progress and three pending items.
        openHome(size, expanded, 2);
        QVERIFY(test::installRealLook(dark));
        QCOMPARE(m_home->currentBody(), HomePage::kFastCashBody);
        auto *counter = qobject_cast<InvoicePage *>(m_home->bodyWidget());
        QVERIFY(counter);
        QTRY_VERIFY_WITH_TIMEOUT(counter->isLoaded(), 10000);
        QTRY_VERIFY(counter->header()->table().invoice().has_value());
        for (int id : {101, 102, 103})
            localProducts().addProduct(pendingProduct(id), 1);
        TableInfosSection *panel = counter->findChild<TableInfosSection *>();
        QVERIFY(panel);
        // The pending items sit on the panel's second tab, index 1. It has to be the one in front,
        // or the grab and the tile count below would be about the other list.
        invoiceProductNotifier().changeProductListTab(true);
        QTRY_COMPARE(panel->tableProducts()->currentTab(), 1);
        QTRY_VERIFY(panel->tableProducts()->localItems()->tiles().size() == 3);
        // The tiles are counted as soon as they exist; this wait gives their layout time to settle
        // before anything is measured.
        QTest::qWait(450);
        QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("fit_counter_") + tag + QStringLiteral(".png")));
        check(counter, kSaleScreenActions, QStringLiteral("counter"));
        // The pending list shows the three items whole.
        QCOMPARE(wholeTiles(panel->tableProducts()->localItems()), 3);
        // The sale screen further down reads the same global list, and would otherwise show these
        // three beside its own item.
        localProducts().clearProductList();

        // The table map and the cards page.
        for (const int body : {HomePage::kTablesBody, HomePage::kCardsBody}) {
            test::waitFor(m_home->selectBody(body));
            QTRY_COMPARE(m_home->currentBody(), body);
            QWidget *page = m_home->bodyWidget();
            QVERIFY(page);
            // The tiles come after the page does, and both pages build theirs from the same widget
            // class. Walking an empty page would find no cut text and prove nothing.
            QTRY_VERIFY_WITH_TIMEOUT(!page->findChildren<TableCardWidget *>().isEmpty(), 10000);
            QTest::qWait(300);
            const QString name = body == HomePage::kTablesBody ? QStringLiteral("tables") : QStringLiteral("cards");
            check(page, tilePageActions(page), name);
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("fit_") + name + QLatin1Char('_') + tag
                                                              + QStringLiteral(".png")));
        }

        // A table's sale screen, pushed over the shell, with a pending item.
        InvoicePage::Options options;
        options.stream = m_stream.get();
        // The builder below writes to this local by reference, so the wait for it must come before
        // the method ends.
        QPointer<InvoicePage> sale;
        // Sale 33 is the open one of type 5 with number "003" from init(), hence the 3 and the 5
        // here.
        const TableModel table(Orcamento{.id = 33, .situacao = 1, .tipoPedido = 5}, TableStatus::busy, 3, 5);
        // The push isn't awaited; the page showing up in the pointer is what the row waits for.
        [[maybe_unused]] auto pushed = m_window.navigator->push(Route::page(QStringLiteral("sale"), [&sale, table, options] {
            return sale = new InvoicePage(table, true, std::nullopt, options);
        }));
        QTRY_VERIFY(sale);
        QTRY_VERIFY_WITH_TIMEOUT(sale->isLoaded(), 10000);
        localProducts().addProduct(pendingProduct(104), 2);
        QTest::qWait(450);
        check(sale, kSaleScreenActions, QStringLiteral("table sale screen"));
        QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("fit_table_") + tag + QStringLiteral(".png")));
        QVERIFY(test::installRealLook(false));
    }
};

// The class is declared in a .cpp, so the moc output has to be included here, after it, for its
// slots to be found.
QTEST_MAIN(TestLabelsFit)
#include "tst_labels_fit.moc"
