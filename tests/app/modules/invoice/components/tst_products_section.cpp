// The products section of the sale screen against the fake back office: loading by group
// and search (cached lists, late and failed replies, the four body states, the count),
// the group chips, what the search field does (multiplier, digits, the debounced filter),
// the grid's columns and tiles, its keys and selection, and the focus it keeps until Esc.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/data/products/product_repository.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/shared/widgets/focus_node_binding.h"
#include "design/atoms/app_buttons.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/responsive_grid.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/real_look.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QUrlQuery>
#include <QVariantAnimation>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

namespace {

// The price follows from the id: 1001 is divisible by 7 and costs 10.0, 1002 costs 11.0, and none
// exceeds 16.0. Stock control is off, so no product looks sold out unless a test changes that.
Json productJson(qint64 id, const QString &name, qint64 group = 1)
{
    return Json{{"id", id},
                {"descricao", name.toStdString()},
                {"valorVenda", 10.0 + double(id % 7)},
                {"inativo", false},
                {"grupoId", group},
                {"unidadeId", 1},
                {"tipoMercadoria", 1},
                {"naoControlarEstoque", true}};
}

// Gives products with ids in a row, so a test can tell an index from an id: with the default first
// id, index 7 is product 1008. A count of 0 gives an empty array, not null.
Json products(int count, qint64 firstId = 1001, qint64 group = 1)
{
    Json list = Json::array();
    for (int i = 0; i < count; ++i)
        list.push_back(productJson(firstId + i, QStringLiteral("Produto %1").arg(firstId + i), group));
    return list;
}

// An open table has no sale yet, so it gets none; with any other status it carries sale 33.
TableModel table(TableStatus status)
{
    const std::optional<Orcamento> sale =
        status == TableStatus::open ? std::nullopt : std::optional<Orcamento>(Orcamento{.id = 33, .tipoPedido = 5});
    return TableModel(sale, status, 3, 5);
}

// Keeps the keys that reach it: those the grid let go on.
class KeyHost : public QWidget {
public:
    QStringList keys;

protected:
    // Does not call the base class, whose handler would ignore the event and pass it further up.
    // The texts look like "press 65", with " repeat" added for a held key.
    void keyPressEvent(QKeyEvent *event) override
    {
        keys << QStringLiteral("press %1%2").arg(event->key()).arg(event->isAutoRepeat() ? " repeat" : "");
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        // Releases made by auto-repeat are left out, so a held key is noted as released once.
        if (!event->isAutoRepeat())
            keys << QStringLiteral("release %1").arg(event->key());
    }
};

} // namespace

// Each test fills the fake back office, opens the section on its own page and drives it through
// the notifiers, the search controller or real key events. It then compares what is shown with the
// requests the office received. The notifiers and the InvoiceController are shared by the whole
// process, so init() and cleanup() reset them. The selection's Esc release is not among the things
// reset, which makes the order of the tests matter.
class TestProductsSection : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    test::NavigatorWindow m_window;
    // These three pointers become null when their page is destroyed, which tests use to see that
    // the section is gone.
    QPointer<ProductsSection> m_section;
    QPointer<KeyHost> m_host;
    QPointer<QLineEdit> m_search;
    QStringList m_calls;
    // The sale screen gets a plain pointer to this stream, so it is kept here to live longer than
    // the page.
    std::unique_ptr<UpdateStream> m_stream;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Notes the callbacks as texts such as "add 1008"; an add without a product becomes "add -".
    ProductPickActions recorder()
    {
        ProductPickActions a;
        a.onAddProduct = [this](AddProductRequest request) {
            m_calls << QStringLiteral("add ") + (request.product ? QString::number(request.product->id.value_or(-1)) : QStringLiteral("-"));
        };
        a.onRemoveProduct = [this](Produto p) { m_calls << QStringLiteral("remove ") + QString::number(p.id.value_or(-1)); };
        return a;
    }

    // The section on a page of its own, under a search field bound as the screen binds it.
    ProductsSection *openSection(TableModel sale = table(TableStatus::busy), QSize size = QSize(1000, 760),
                                 bool waitList = true)
    {
        const ProductPickActions actions = recorder();
        // The builder captures its values by copy, so it needs nothing from this function's frame
        // when the navigator runs it.
        auto route = Route::page(QStringLiteral("products"), [this, sale, size, actions] {
            // The host is the parent of both the field and the section, so a key that the grid
            // ignores travels up to it and is noted.
            auto *host = new KeyHost;
            auto *search = new QLineEdit(host);
            search->setGeometry(0, 0, 200, 30);
            // Ties the field to the focus node shared with the screen, so focus handed to that
            // node arrives in this field.
            bindFocusNode(search, &InvoiceController::searchFocusNode());
            auto *section = new ProductsSection(sale, actions, host);
            section->setGeometry(QRect(QPoint(0, 40), size));
            m_host = host;
            m_search = search;
            m_section = section;
            return host;
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        (void)QTest::qWaitFor([this] { return m_section && m_section->isVisible(); });
        // Tests that expect an empty, failed or late list pass false, as the list state would not
        // come in time and the wait would last up to ten seconds.
        if (waitList && m_section)
            (void)QTest::qWaitFor([this] { return m_section->bodyState() == ProductsSection::BodyState::list; }, 10000);
        return m_section;
    }

    // The product-list requests, as "group|filter|barcode" ("-" for a key not sent).
    QStringList listRequests() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            if (request.method != "GET" || request.path != QLatin1String("/v2/estoque/produto"))
                continue;
            // The query is kept encoded here and decoded per value below, so an encoded separator
            // inside a value cannot split it.
            QUrlQuery query(QString::fromLatin1(request.rawQuery));
            const auto value = [&query](const QString &key) {
                return query.hasQueryItem(key) ? query.queryItemValue(key, QUrl::FullyDecoded) : QStringLiteral("-");
            };
            // A request that names an Id asks for a single product and is not a list load, so it
            // is left out.
            if (value(QStringLiteral("Id")) != QLatin1String("-"))
                continue;
            out << value(QStringLiteral("GrupoId")) + QLatin1Char('|') + value(QStringLiteral("Filtro")) + QLatin1Char('|')
                    + value(QStringLiteral("CodigoBarra"));
        }
        return out;
    }

    // Gives an empty list while there is no section or nothing has loaded yet, so it can be polled
    // at any moment.
    QList<qint64> shownIds() const
    {
        QList<qint64> ids;
        if (m_section && m_section->products()) {
            for (const Produto &p : *m_section->products())
                ids << p.id.value_or(-1);
        }
        return ids;
    }

    // Marks the selected chip with a trailing "*", so that labels, order and selection are checked
    // in one comparison.
    static QStringList chipLabels(GroupsSection *groups)
    {
        QStringList labels;
        for (AppFilterChip *chip : groups->chips())
            labels << chip->pressLabel() + (chip->isSelected() ? QStringLiteral("*") : QString());
        return labels;
    }

    // Sends the key to whichever widget has the focus and falls back to the window. A test that
    // means the grid must focus it first.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *to = QApplication::focusWidget();
        QTest::keyClick(to ? to : m_window.window.get(), Qt::Key(key), modifiers);
    }

    void focusGrid()
    {
        // The focus is asked for through the shared node rather than on the grid itself, and may
        // arrive a little later, hence the wait.
        InvoiceController::productsFocusNode().requestFocus();
        QTRY_VERIFY(m_section->grid()->hasFocus());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        // A list cached by an earlier test would be shown at once and hide the empty and error
        // states.
        ProductRepository::clearCache();
        productNotifier().clearState();
        productSelectionNotifier().setSelectedIndex(-1);
        // The section takes the wait over when it opens, so a test that needs another value has to
        // set it before openSection().
        globalNotifier().setTempoEsperaPesquisaProduto(60);
        InvoiceController::searchController().clear();
        InvoiceController::setStoredValue(1.0);
        m_window = test::openNavigatorWindow({}, QSize(1100, 860));
        QApplication::setActiveWindow(m_window.window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.window.get()));
        // The screen under the section's page, so that the page can be left.
        [[maybe_unused]] auto base = m_window.navigator->push(Route::page(QStringLiteral("base"), [] { return new QWidget; }));
        m_calls.clear();
        // Signing in also sends requests. They are dropped here so that a test counts its own.
        office().clearRequests();
    }

    void cleanup()
    {
        // The window goes first, then the stream and finally the station, so that the page never
        // outlives what it talks to.
        m_window = {};
        m_stream.reset();
        productNotifier().clearState();
        InvoiceController::searchController().clear();
        InvoiceController::setStoredValue(1.0);
        globalNotifier().setTempoEsperaPesquisaProduto(500);
        m_station.reset();
    }

    // ---- loading

    void loadsTheFilterAndCountsIt_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << QStringLiteral("1 produto");
        QTest::newRow("twelve") << 12 << QStringLiteral("12 produtos");
    }
    void loadsTheFilterAndCountsIt()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        office().state()["produtos"] = products(count);
        ProductsSection *section = openSection();
        QVERIFY(section);
        QCOMPARE(section->bodyView(), section->grid());
        QCOMPARE(section->countText(), text);
        QCOMPARE(int(section->grid()->products().size()), count);
        // Opening sends exactly one list request, and with all groups and no search none of the
        // three keys is sent.
        QCOMPARE(listRequests(), QStringList{QStringLiteral("-|-|-")});
    }

    void emptyList()
    {
        office().state()["produtos"] = Json::array();
        // Does not wait for the list state, because an empty reply leads to the empty state
        // instead.
        ProductsSection *section = openSection(table(TableStatus::busy), QSize(1000, 760), false);
        QTRY_COMPARE(section->bodyState(), ProductsSection::BodyState::empty);
        auto *view = qobject_cast<EmptyStateView *>(section->bodyView());
        QVERIFY(view);
        QCOMPARE(view->title(), QStringLiteral("Nenhum produto encontrado"));
        QCOMPARE(view->message(), QStringLiteral("Ajuste a busca ou escolha outro grupo."));
        // Zero takes the plural and is still shown; after a failed load there is no count text at
        // all.
        QCOMPARE(section->countText(), QStringLiteral("0 produtos"));
    }

    void failedLoadOverNothingShowsTheErrorAndRetries()
    {
        office().state()["produtos"] = products(3);
        // The scripted failure answers the first request alone; the retry gets the three products
        // set above.
        office().script("GET", QStringLiteral("/v2/estoque/produto"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        ProductsSection *section = openSection(table(TableStatus::busy), QSize(1000, 760), false);
        QTRY_COMPARE(section->bodyState(), ProductsSection::BodyState::error);
        auto *view = qobject_cast<EmptyStateView *>(section->bodyView());
        QVERIFY(view);
        QCOMPARE(view->title(), QStringLiteral("Não foi possível carregar os produtos"));
        QCOMPARE(view->message(), QStringLiteral("Verifique a conexão com o servidor."));
        QCOMPARE(section->countText(), QString());
        auto *retry = view->findChild<AppActionButton *>(QStringLiteral("productsRetry"));
        QVERIFY(retry);
        QCOMPARE(retry->label(), QStringLiteral("Tentar novamente"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(section->bodyState(), ProductsSection::BodyState::list);
        QCOMPARE(shownIds(), (QList<qint64>{1001, 1002, 1003}));
        // The retry repeats the same filter, so two identical requests are expected.
        QCOMPARE(listRequests(), (QStringList{QStringLiteral("-|-|-"), QStringLiteral("-|-|-")}));
    }

    void failedLoadKeepsTheCachedList()
    {
        office().state()["produtos"] = products(3);
        ProductsSection *section = openSection();
        QVERIFY(section);
        office().script("GET", QStringLiteral("/v2/estoque/produto"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        // The office now holds five products, so still seeing three shows that the old list was
        // kept and not loaded again.
        office().state()["produtos"] = products(5);
        // Setting the group that is already set still starts a load, which the tests use to
        // refresh the list.
        productNotifier().updateGroup(-1);
        // The cached list is on show at once, while the new request runs.
        QCOMPARE(section->bodyState(), ProductsSection::BodyState::list);
        QTRY_COMPARE(listRequests().size(), 2);
        // Leaves time for the failed reply to arrive, so that the checks below run after it and
        // not before.
        QTest::qWait(100);
        QCOMPARE(section->bodyState(), ProductsSection::BodyState::list);
        QCOMPARE(shownIds(), (QList<qint64>{1001, 1002, 1003}));
    }

    void lateReplyOfAnOlderFilterIsDropped()
    {
        office().state()["produtos"] = products(2, 1001, 1);
        office().state()["produtos"].push_back(productJson(3001, QStringLiteral("Suco"), 3));
        // The first load is answered after 400 ms, long after the quick reply for group 3.
        office().script("GET", QStringLiteral("/v2/estoque/produto"),
                        FakeScript{.reply = FakeReply::data(products(2, 1001, 1)), .delay = 400ms});
        ProductsSection *section = openSection(table(TableStatus::busy), QSize(1000, 760), false);
        // Waits until the first request has reached the office; otherwise the request for group 3
        // could take the delayed reply.
        QTRY_COMPARE(listRequests().size(), 1);
        productNotifier().updateGroup(3);
        QTRY_COMPARE(shownIds(), QList<qint64>{3001});
        // 500 ms exceeds the 400 ms delay, so the old reply has come in by now and must have
        // changed nothing.
        QTest::qWait(500);
        QCOMPARE(shownIds(), QList<qint64>{3001});
        QCOMPARE(listRequests(), (QStringList{QStringLiteral("-|-|-"), QStringLiteral("3|-|-")}));
        QCOMPARE(section->countText(), QStringLiteral("1 produto"));
    }

    void cachedListShowsAtOnce()
    {
        office().state()["produtos"] = products(2, 1001, 1);
        office().state()["produtos"].push_back(productJson(3001, QStringLiteral("Suco"), 3));
        ProductsSection *section = openSection();
        QVERIFY(section);
        productNotifier().updateGroup(3);
        QTRY_COMPARE(shownIds(), QList<qint64>{3001});
        // The reply lists one product fewer groups and ids than the cache holds, and 300 ms late,
        // so the cached and the fresh list can be told apart.
        office().script("GET", QStringLiteral("/v2/estoque/produto"),
                        FakeScript{.reply = FakeReply::data(products(1, 1001, 1)), .delay = 300ms});
        // The comparison that follows does not wait: the cached list has to be in place when
        // updateGroup returns.
        productNotifier().updateGroup(-1);
        QCOMPARE(shownIds(), (QList<qint64>{1001, 1002, 3001}));
        // The fresh list replaces it when it comes.
        QTRY_COMPARE(shownIds(), QList<qint64>{1001});
    }

    // ---- groups

    void groupChips()
    {
        office().state()["produtos"] = products(2);
        ProductsSection *section = openSection();
        QVERIFY(section);
        GroupsSection *groups = section->groupsSection();
        QTRY_COMPARE(groups->chips().size(), 6);
        QCOMPARE(chipLabels(groups), (QStringList{QStringLiteral("Todos*"), QStringLiteral("Pratos Principais"),
                                                  QStringLiteral("Porções"), QStringLiteral("Bebidas"),
                                                  QStringLiteral("Sobremesas"), QStringLiteral("Por Quilo e por Metro")}));
        QCOMPARE(groups->height(), 44);
        office().clearRequests();
        QTest::mouseClick(groups->chips().at(3), Qt::LeftButton);
        QCOMPARE(productNotifier().groupId(), 3);
        QCOMPARE(chipLabels(groups).at(3), QStringLiteral("Bebidas*"));
        // The selected group's chip goes back to all groups, and "Todos" stays on all.
        QTest::mouseClick(groups->chips().at(3), Qt::LeftButton);
        QCOMPARE(productNotifier().groupId(), -1);
        QCOMPARE(chipLabels(groups).at(0), QStringLiteral("Todos*"));
        QTest::mouseClick(groups->chips().at(0), Qt::LeftButton);
        QCOMPARE(productNotifier().groupId(), -1);
        // Three clicks give three requests, the last one for all groups again although the group
        // did not change.
        QTRY_COMPARE(listRequests(), (QStringList{QStringLiteral("3|-|-"), QStringLiteral("-|-|-"), QStringLiteral("-|-|-")}));
    }

    void failedGroupsLeaveOnlyTodos()
    {
        office().state()["produtos"] = products(2);
        // The groups have a path of their own, so the products still load while this request
        // fails.
        office().script("GET", QStringLiteral("/estoque/grupoproduto"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "falhou"}})});
        ProductsSection *section = openSection();
        QVERIFY(section);
        QTRY_VERIFY(!office().requests().isEmpty());
        // Time for the failed reply to arrive; a chip added late would show up in the comparison.
        QTest::qWait(150);
        QCOMPARE(chipLabels(section->groupsSection()), QStringList{QStringLiteral("Todos*")});
    }

    void wheelScrollsTheChipsSideways()
    {
        Json groups = Json::array();
        // Thirty groups make the row wider than the 600 pixels of the section. The spaces around
        // the names check that the chips trim them.
        for (int i = 1; i <= 30; ++i)
            groups.push_back(Json{{"id", i}, {"descricao", QStringLiteral("  Grupo número %1  ").arg(i).toStdString()}});
        office().state()["grupos"] = groups;
        office().state()["produtos"] = products(2);
        ProductsSection *section = openSection(table(TableStatus::busy), QSize(600, 600));
        QVERIFY(section);
        GroupsSection *row = section->groupsSection();
        QTRY_COMPARE(row->chips().size(), 31);
        QCOMPARE(row->chips().at(1)->pressLabel(), QStringLiteral("Grupo número 1"));
        QScrollBar *bar = row->strip()->horizontalScrollBar();
        // Leaves more room than one wheel step, so the 120 below is a real step and not the end of
        // the bar.
        QVERIFY(bar->maximum() > 200);
        const auto wheel = [row](int dy) {
            QWidget *viewport = row->strip()->viewport();
            const QPointF at(20, 20);
            QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        };
        // One notch down moves the chips 120 pixels to the right and one notch up brings them
        // back. Past either end the bar stays at its limit.
        wheel(-120);
        QCOMPARE(bar->value(), 120);
        wheel(120);
        QCOMPARE(bar->value(), 0);
        wheel(120);
        QCOMPARE(bar->value(), 0);
        wheel(-100000);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // ---- search field

    void multiplierFromTheSearchField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("multiplier");
        // Both the comma and the point are accepted as the decimal sign.
        QTest::newRow("2,5*") << QStringLiteral("2,5*") << 2.5;
        QTest::newRow("3*") << QStringLiteral("3*") << 3.0;
        QTest::newRow("1.5*") << QStringLiteral("1.5*") << 1.5;
        // With nothing before the asterisk, zero, a negative number, letters or infinity, the
        // multiplier is 1.0 and the field is still emptied.
        QTest::newRow("*") << QStringLiteral("*") << 1.0;
        QTest::newRow("0*") << QStringLiteral("0*") << 1.0;
        QTest::newRow("-2*") << QStringLiteral("-2*") << 1.0;
        QTest::newRow("abc*") << QStringLiteral("abc*") << 1.0;
        QTest::newRow("inf*") << QStringLiteral("inf*") << 1.0;
    }
    void multiplierFromTheSearchField()
    {
        QFETCH(QString, typed);
        QFETCH(double, multiplier);
        office().state()["produtos"] = products(2);
        QVERIFY(openSection());
        // Setting the text has its effect at once, so the value and the emptied field are compared
        // without waiting.
        InvoiceController::searchController().setText(typed);
        QCOMPARE(InvoiceController::storedValue(), multiplier);
        QCOMPARE(InvoiceController::searchController().text(), QString());
    }

    void typingFiltersAfterTheWait()
    {
        office().state()["produtos"] = products(3);
        office().state()["produtos"].push_back(productJson(2001, QStringLiteral("Suco 12a"), 3));
        globalNotifier().setTempoEsperaPesquisaProduto(150);
        ProductsSection *section = openSection();
        QVERIFY(section);
        // The wait is the one in force when the section opened.
        globalNotifier().setTempoEsperaPesquisaProduto(5000);
        QCOMPARE(section->searchDebouncer().milliseconds(), 150);
        office().clearRequests();

        // Text made of digits alone starts no search, not even after 300 ms, twice the section's
        // wait of 150 ms.
        for (const QString &text : {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123")})
            InvoiceController::searchController().setText(text);
        QTest::qWait(300);
        QCOMPARE(listRequests(), QStringList());
        QCOMPARE(productNotifier().search(), std::nullopt);

        // The second text replaces the first before the wait is over, so a single request for
        // "12a" goes out.
        InvoiceController::searchController().setText(QStringLiteral("12"));
        InvoiceController::searchController().setText(QStringLiteral("12a"));
        // 60 ms is well within the wait of 150 ms, so nothing may have been sent yet.
        QTest::qWait(60);
        QCOMPARE(listRequests(), QStringList());
        QTRY_COMPARE(listRequests(), QStringList{QStringLiteral("-|12a|-")});
        QTRY_COMPARE(shownIds(), QList<qint64>{2001});
        QCOMPARE(productNotifier().search(), std::optional<QString>(QStringLiteral("12a")));

        // Emptying the field shows the whole group again, once the wait has passed.
        InvoiceController::searchController().setText(QString());
        QTRY_COMPARE(listRequests().size(), 2);
        QCOMPARE(listRequests().last(), QStringLiteral("-|-|-"));
        QTRY_COMPARE(shownIds().size(), 4);
    }

    void searchEndingAfterTheSectionClosedDoesNothing()
    {
        office().state()["produtos"] = products(2);
        globalNotifier().setTempoEsperaPesquisaProduto(100);
        QVERIFY(openSection());
        // The page is left before the 100 ms are over, so the search is still pending when the
        // section is destroyed.
        InvoiceController::searchController().setText(QStringLiteral("pizza"));
        m_window.navigator->pop();
        QTRY_VERIFY(!m_section);
        // Twice the wait, so that a timer that outlived the section would have fired by now and
        // set the search.
        QTest::qWait(200);
        QCOMPARE(productNotifier().search(), std::nullopt);
    }

    // ---- grid

    void columnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Even without any width there is one column, so the grid never has to divide by zero
        // columns.
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("167") << 167 << 1;
        QTest::newRow("346") << 346 << 2;
        QTest::newRow("1000") << 1000 << 5;
        // A very wide grid stops at 8 columns instead of filling up with more tiles.
        QTest::newRow("5000") << 5000 << 8;
    }
    void columnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(gridColumnsFor(ProductGrid::kMaxColumns, width, ProductGrid::kMinTileWidth, ProductGrid::kSpacing), columns);
        // A width of 0 cannot be shown and 5000 does not fit the 1100 pixel window, so those rows
        // check the calculation alone.
        if (width < 1 || width > 1100)
            return;
        office().state()["produtos"] = products(12);
        ProductsSection *section = openSection(table(TableStatus::busy), QSize(width, 760));
        QVERIFY(section);
        QCOMPARE(section->grid()->width(), width);
        QCOMPARE(section->grid()->columns(), columns);
        // The grid hands its column count to the selection, which needs it to move by a row with
        // Up and Down.
        QCOMPARE(productSelectionNotifier().columnCount(), columns);
    }

    void tilesAreKeyedByProduct()
    {
        office().state()["produtos"] = products(12);
        ProductsSection *section = openSection();
        QVERIFY(section);
        ProductGrid *grid = section->grid();
        // Twelve products in five columns fill two rows and leave 1011 and 1012 in a third.
        QCOMPARE(grid->columns(), 5);
        ProductItemTile *first = grid->tileFor(1001);
        ProductItemTile *last = grid->tileFor(1012);
        QVERIFY(first && last);
        QCOMPARE(first->height(), 176);
        QCOMPARE(first->geometry().topLeft(), QPoint(0, 0));
        QCOMPARE(grid->tileFor(1002)->x() - first->x() - first->width(), 10);
        // 1006 is the sixth product and opens the second row, at a tile height of 176 plus a gap
        // of 10.
        QCOMPARE(grid->tileFor(1006)->y(), 186);
        QCOMPARE(last->y(), 2 * 186);
        // Three rows, the two gaps between them and 8 more pixels: at least 556.
        QCOMPARE(grid->widget()->height() >= 3 * 176 + 2 * 10 + 8, true);
        QVERIFY(first->isEditable());

        // A list with the same products in another order keeps their tiles.
        Json reordered = products(12);
        std::reverse(reordered.begin(), reordered.end());
        office().state()["produtos"] = reordered;
        productNotifier().updateGroup(-1);
        QTRY_COMPARE(shownIds().first(), qint64(1012));
        // The same pointers as before the reload: the tiles were moved, not built again. 1012 now
        // comes first and takes the top left corner.
        QCOMPARE(grid->tileFor(1001), first);
        QCOMPARE(grid->tileFor(1012), last);
        QCOMPARE(last->geometry().topLeft(), QPoint(0, 0));

        // The tiles follow the sale: a closing sale cannot be edited.
        section->setTable(table(TableStatus::closing));
        QVERIFY(!first->isEditable());
        section->setTable(table(TableStatus::open));
        QVERIFY(first->isEditable());
    }

    // With 12 products in 5 columns the rows hold the indexes 0 to 4, 5 to 9, and 10 and 11.
    void gridKeys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selected");
        // Right does not run on into the next row: index 4 is the last of its row and stays.
        QTest::newRow("right at the row's end") << 4 << int(Qt::Key_Right) << 4;
        // 7 + 5 = 12 lies past the last index, 11, so the selection stays instead of jumping to
        // the nearest product.
        QTest::newRow("down from the last full column") << 7 << int(Qt::Key_Down) << 7;
        QTest::newRow("left at the row's start") << 5 << int(Qt::Key_Left) << 5;
        QTest::newRow("up in the first row") << 2 << int(Qt::Key_Up) << 2;
        QTest::newRow("down to the last row") << 6 << int(Qt::Key_Down) << 11;
        QTest::newRow("right") << 6 << int(Qt::Key_Right) << 7;
        QTest::newRow("left") << 6 << int(Qt::Key_Left) << 5;
        QTest::newRow("up") << 11 << int(Qt::Key_Up) << 6;
        // Without a selection, Right and Down count from index 0 and give 1 and 5, while Left and
        // Up leave nothing selected.
        QTest::newRow("nothing selected, right") << -1 << int(Qt::Key_Right) << 1;
        QTest::newRow("nothing selected, down") << -1 << int(Qt::Key_Down) << 5;
        QTest::newRow("nothing selected, left") << -1 << int(Qt::Key_Left) << -1;
        QTest::newRow("nothing selected, up") << -1 << int(Qt::Key_Up) << -1;
    }
    void gridKeys()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, selected);
        office().state()["produtos"] = products(12);
        ProductsSection *section = openSection();
        QVERIFY(section);
        QCOMPARE(section->grid()->columns(), 5);
        focusGrid();
        productSelectionNotifier().setSelectedIndex(start);
        press(key);
        QCOMPARE(productSelectionNotifier().selectedIndex(), selected);
        // Handled either way: the key never reaches the screen around the grid.
        QCOMPARE(m_host->keys.filter(QStringLiteral("press")), QStringList());
        for (int i = 0; i < 12; ++i) {
            // A product may have no tile at the moment, in which case there is nothing to compare.
            if (ProductItemTile *tile = section->grid()->tileFor(1001 + i))
                QCOMPARE(tile->isSelected(), i == selected);
        }
        QCOMPARE(m_calls, QStringList());
    }

    void selectionWithoutProducts()
    {
        // A notifier of its own, so the shared selection is not touched and the rules are checked
        // without a grid.
        ProductSelectionNotifier selection;
        selection.setColumnCount(5);
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        // Without products even an arrow is ignored, so the key stays free for others.
        QCOMPARE(selection.handleSelection(right, 0), ProductSelectionNotifier::KeyResult::ignored);
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCOMPARE(selection.handleSelection(other, 12), ProductSelectionNotifier::KeyResult::ignored);
        QCOMPARE(selection.selectedIndex(), -1);
        // With nothing to choose from, the callback must not run and no product is returned.
        QCOMPARE(selection.onSelect({}, [](AddProductRequest) { QFAIL("nothing to add"); }), std::nullopt);
    }

    void repeatsReleasesAndOtherKeysPassOn()
    {
        office().state()["produtos"] = products(12);
        ProductsSection *section = openSection();
        QVERIFY(section);
        focusGrid();
        productSelectionNotifier().setSelectedIndex(2);
        // Sent to the grid directly, because the press() helper cannot make a repeat. Ignored
        // events go on to the host, where they are noted.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(section->grid(), &repeat);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(section->grid(), &release);
        press(Qt::Key_A);
        // Neither the repeat nor the release moved the selection; a held arrow takes one step.
        QCOMPARE(productSelectionNotifier().selectedIndex(), 2);
        QCOMPARE(m_host->keys, (QStringList{QStringLiteral("press %1 repeat").arg(int(Qt::Key_Right)),
                                            QStringLiteral("release %1").arg(int(Qt::Key_Right)),
                                            QStringLiteral("press %1").arg(int(Qt::Key_A)),
                                            QStringLiteral("release %1").arg(int(Qt::Key_A))}));
    }

    void enterAddsTheSelectedProduct_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("busy sale") << int(TableStatus::busy) << 7 << int(Qt::Key_Return)
                                   << QStringList{QStringLiteral("add 1008")};
        QTest::newRow("keypad enter") << int(TableStatus::busy) << 0 << int(Qt::Key_Enter)
                                      << QStringList{QStringLiteral("add 1001")};
        // The grid passes the product on even for a closing sale, although its tiles are not
        // editable then.
        QTest::newRow("closing sale still adds") << int(TableStatus::closing) << 3 << int(Qt::Key_Return)
                                                 << QStringList{QStringLiteral("add 1004")};
        QTest::newRow("nothing selected") << int(TableStatus::busy) << -1 << int(Qt::Key_Return) << QStringList();
    }
    void enterAddsTheSelectedProduct()
    {
        QFETCH(int, status);
        QFETCH(int, selected);
        QFETCH(int, key);
        QFETCH(QStringList, calls);
        office().state()["produtos"] = products(12);
        // The status column is an int and is turned back into a TableStatus here.
        ProductsSection *section = openSection(table(TableStatus(status)));
        QVERIFY(section);
        focusGrid();
        productSelectionNotifier().setSelectedIndex(selected);
        // A real keypad Enter carries the keypad modifier, so the test sends it along.
        press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(m_calls, calls);
        // Enter leaves nothing selected afterwards, and the key is used up even when there was
        // nothing to add.
        QCOMPARE(productSelectionNotifier().selectedIndex(), -1);
        QCOMPARE(m_host->keys.filter(QStringLiteral("press")), QStringList());
    }

    void selectedRowScrollsIntoView()
    {
        office().state()["produtos"] = products(40);
        ProductsSection *section = openSection(table(TableStatus::busy), QSize(1000, 430));
        QVERIFY(section);
        ProductGrid *grid = section->grid();
        QScrollBar *bar = grid->verticalScrollBar();
        const int visible = grid->viewport()->height();
        // Fewer than two rows fit, so a row far down is out of view at first.
        QVERIFY(visible < 2 * 186);
        productSelectionNotifier().setSelectedIndex(31);
        QCOMPARE(grid->scrollAnimation()->duration(), 150);
        // Index 31 is in row 6 of five columns. That row ends at 6 * 186 + 176 = 1292, and the
        // grid scrolls just far enough to bring this edge to the bottom of the view.
        QTRY_COMPARE(bar->value(), 6 * 186 + 176 - visible);
        QTRY_VERIFY(grid->tileFor(1032) && grid->tileFor(1032)->isSelected());
        // A row already in view does not move the grid.
        productSelectionNotifier().setSelectedIndex(30);
        // Longer than the animation of 150 ms, so a scroll started by mistake would be over and
        // visible in the value. Index 30 shares row 6 with index 31.
        QTest::qWait(200);
        QCOMPARE(bar->value(), 6 * 186 + 176 - visible);
        productSelectionNotifier().setSelectedIndex(2);
        QTRY_COMPARE(bar->value(), 0);
    }

    void filterChangeClearsTheSelection()
    {
        office().state()["produtos"] = products(12);
        QVERIFY(openSection());
        productSelectionNotifier().setSelectedIndex(4);
        // The selection is cleared during the call, before any reply, so Enter cannot add a
        // product from the old list by its index.
        productNotifier().updateSearch(QStringLiteral("Produto"));
        QCOMPARE(productSelectionNotifier().selectedIndex(), -1);
    }

    // The keyboard's selection made on the cached list survives the fresh list only when
    // the same product is still at that index: else Enter would add another product, or
    // nothing.
    void freshListKeepsTheSelectionOnlyOnTheSameProduct_data()
    {
        QTest::addColumn<Json>("fresh");
        QTest::addColumn<int>("selectedAfter");
        QTest::addColumn<QStringList>("calls");
        // Index 1 held product 1002 in the cached list; here it holds 1005, so the selection must
        // be dropped.
        Json other = products(1);
        other.push_back(productJson(1005, QStringLiteral("Produto 1005")));
        // 1002 keeps its place at index 1 while the product after it changes, so the selection may
        // stay.
        Json same = products(2);
        same.push_back(productJson(1009, QStringLiteral("Produto 1009")));
        QTest::newRow("another product at the index") << other << -1 << QStringList();
        QTest::newRow("the list got shorter") << products(1) << -1 << QStringList();
        QTest::newRow("the same product at the index") << same << 1 << QStringList{QStringLiteral("add 1002")};
    }

    void freshListKeepsTheSelectionOnlyOnTheSameProduct()
    {
        QFETCH(Json, fresh);
        QFETCH(int, selectedAfter);
        QFETCH(QStringList, calls);
        office().state()["produtos"] = products(3);
        ProductsSection *section = openSection();
        QVERIFY(section);
        QCOMPARE(shownIds(), (QList<qint64>{1001, 1002, 1003}));
        // The delay leaves time to select a product on the cached list before the fresh one
        // arrives.
        office().script("GET", QStringLiteral("/v2/estoque/produto"),
                        FakeScript{.reply = FakeReply::data(fresh), .delay = 300ms});
        productNotifier().updateGroup(-1);
        // The cached list is on show while the fresh one is on its way.
        QCOMPARE(shownIds(), (QList<qint64>{1001, 1002, 1003}));
        focusGrid();
        productSelectionNotifier().setSelectedIndex(1);
        QTRY_COMPARE(shownIds().size(), int(fresh.size()));
        QCOMPARE(productSelectionNotifier().selectedIndex(), selectedAfter);
        // Enter shows what the remaining selection means: product 1002, or nothing once it was
        // dropped.
        press(Qt::Key_Return);
        QCOMPARE(m_calls, calls);
    }

    // Before the first Esc, the grid takes the focus back once it has had it; the Esc test
    // comes after this one, as nothing clears the Esc.
    void gridTakesTheFocusBack()
    {
        office().state()["produtos"] = products(12);
        ProductsSection *section = openSection();
        QVERIFY(section);
        // A grid that never had the focus leaves it where it is.
        m_search->setFocus();
        QTest::qWait(50);
        QVERIFY(m_search->hasFocus());

        // From here on the grid has had the focus, so moving it to the search field is undone.
        focusGrid();
        m_search->setFocus();
        QTRY_VERIFY(section->grid()->hasFocus());
        // Enter hands the focus to the search field on its way; the grid takes it back.
        productSelectionNotifier().setSelectedIndex(1);
        press(Qt::Key_Return);
        QCOMPARE(m_calls, QStringList{QStringLiteral("add 1002")});
        QTRY_VERIFY(section->grid()->hasFocus());
        // Not from a dialog over the screen.
        auto dialog = Route::dialog([] { return new QLineEdit(QStringLiteral("outro")); });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(dialog));
        QTRY_VERIFY(!section->grid()->hasFocus());
        // Time in which the grid could have taken the focus back from the dialog's field.
        QTest::qWait(50);
        QVERIFY(!section->grid()->hasFocus());
    }

    // ---- the sale screen

    void saleScreenGrabs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void saleScreenGrabs()
    {
        QFETCH(bool, dark);
        // Each row installs its own look; the light one is put back at the end, as the tests after
        // this one expect it.
        QVERIFY(test::installRealLook(dark));
        Json shown = Json::array();
        const std::pair<const char *, double> names[] = {
            {"Feijoada Completa", 54.9}, {"Picanha na Chapa (2 pessoas)", 129.9}, {"Filé à Parmegiana", 62.0},
            {"Porção de Mandioca Frita", 29.9}, {"Pastel de Queijo (6 un.)", 24.0}, {"Refrigerante Lata 350 ml", 7.5},
            {"Suco de Laranja Natural 500 ml", 12.0}, {"Caipirinha de Limão", 18.0}, {"Água Mineral sem Gás 500 ml", 5.0},
            {"Pudim de Leite", 14.0}, {"Petit Gâteau com Sorvete", 26.0}, {"Buffet por Quilo", 69.9},
            {"Cerveja Long Neck 355 ml", 11.0}, {"Sorvete por Quilo", 59.9}};
        // Ids run from 101 in the order of the names, so the product at index n has the id 101 +
        // n.
        qint64 id = 101;
        for (const auto &[name, price] : names) {
            Json product = productJson(id, QString::fromUtf8(name), 1);
            product["valorVenda"] = price;
            if (id == 106)
                product["valorPromocao"] = 5.99;
            // productJson() switches stock control off, so a stock of 0 needs it switched on again
            // to show as sold out.
            if (id == 109) {
                product["estoque"] = 0;
                product["naoControlarEstoque"] = false;
            }
            if (id == 112 || id == 114)
                product["unidadeId"] = 2;
            shown.push_back(product);
            ++id;
        }
        office().state()["produtos"] = shown;
        // The office holds the same sale 33 that table() gives the page, so the page can load it.
        office().state()["vendas"] = Json::array({test::openSaleOfType(5, 33, "003")});
        globalNotifier().showSoldOutProducts().setValue(true);
        test::waitFor(Memory1::write(Keys::companyId, Json(1)));
        // Answers with the same number at each call, so the stream brings the page no new value
        // while the picture is taken.
        m_stream = std::make_unique<UpdateStream>([]() -> QCoro::Task<records::Json> { co_return records::Json(100000); }, 1s);
        InvoicePage::Options options;
        options.stream = m_stream.get();
        InvoicePageActions actions;
        actions.onAddProduct = [this](AddProductRequest) { m_calls << QStringLiteral("add"); };
        options.actions = actions;
        QPointer<InvoicePage> page;
        // The page variable is captured by reference, which holds because this function is still
        // running when the builder is called.
        auto route = Route::page(QStringLiteral("sale"), [&page, options] {
            page = new InvoicePage(table(TableStatus::busy), true, std::nullopt, options);
            return page.data();
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        m_window.window->resize(1440, 860);
        QTRY_VERIFY_WITH_TIMEOUT(page && page->isLoaded(), 10000);
        ProductsSection *section = page->productsSection();
        QTRY_COMPARE_WITH_TIMEOUT(section->bodyState(), ProductsSection::BodyState::list, 10000);
        QTRY_COMPARE(section->groupsSection()->chips().size(), 6);
        const auto product = [&shown](int index) { return ProductPricing::fromJson(shown[size_t(index)]); };
        // Indexes 0, 11 and 3 are the products 101, 112 and 104; 112 is sold by weight, so its
        // half shows as "0,500 KG".
        localProducts().addProduct(product(0), 2);
        localProducts().addProduct(product(11), 0.5);
        localProducts().addProduct(product(3), 1);
        InvoiceController::productsFocusNode().requestFocus();
        productSelectionNotifier().setSelectedIndex(6);
        QTest::qWait(300);
        QCOMPARE(section->grid()->tileFor(101)->badgeText(), std::optional<QString>(QStringLiteral("2×")));
        QCOMPARE(section->grid()->tileFor(112)->badgeText(), std::optional<QString>(QStringLiteral("0,500 KG")));
        QCOMPARE(section->grid()->tileFor(109)->badgeText(), std::optional<QString>(QStringLiteral("Esgotado")));
        QVERIFY(section->grid()->tileFor(107)->isSelected());
        QVERIFY(section->hintLine()->isVisible());
        QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("products_section_sale_screen_")
                                                          + (dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                          + QStringLiteral(".png")));
        // The page is left and gone before the shared lists are cleared, so it does not react to
        // their being emptied.
        m_window.navigator->pop();
        QTRY_VERIFY(!page);
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
        // cleanup() resets neither this flag nor the pending products, so the test does it itself.
        globalNotifier().showSoldOutProducts().setValue(false);
        QVERIFY(test::installRealLook(false));
    }

    void escapeReleasesTheFocus()
    {
        office().state()["produtos"] = products(12);
        ProductsSection *section = openSection();
        QVERIFY(section);
        focusGrid();
        productSelectionNotifier().setSelectedIndex(3);
        // Fails at once if an earlier test has already pressed Esc, since the release lasts for
        // the rest of the run.
        QVERIFY(!productSelectionNotifier().escapeReleased());
        press(Qt::Key_Escape);
        QVERIFY(productSelectionNotifier().escapeReleased());
        QCOMPARE(productSelectionNotifier().selectedIndex(), -1);
        QVERIFY(m_search->hasFocus());
        QCOMPARE(m_host->keys.filter(QStringLiteral("press")), QStringList());
        // Before Esc the grid would have taken the focus back within this time.
        QTest::qWait(50);
        QVERIFY(m_search->hasFocus());
        // From then on the grid lets the focus go.
        focusGrid();
        m_search->setFocus();
        QTest::qWait(50);
        QVERIFY(m_search->hasFocus());
    }
};

// Qt Test runs the slots in the order they are declared, which keeps the Esc test behind those
// that need the grid to hold the focus.
QTEST_MAIN(TestProductsSection)
#include "tst_products_section.moc"
