// The home shell: which body opens, how the delivery service adds and removes its entries,
// switching bodies with pending items, the sidebar preference and sign-out.

#include "../screen_harness.h"
#include "support/same_picture.h"
#include "support/real_look.h"

#include "app/core/services/delivery_events_service.h"
#include "app/core/store/memory1.h"
#include "app/core/store/produto_grupo_adapter.h"
#include "app/core/store/sync_repository.h"
#include "app/core/streams/update_stream.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/modules/configuration/configurations_drawer.h"
#include "app/modules/delivery/delivery_screens.h"
#include "app/modules/home/home_page.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/modules/home/home_top_bar.h"
#include "app/modules/home/tavro_sidebar.h"
#include "app/modules/login/login_page.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme.h"
#include "design/theme/tavro_theme_context.h"

#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace vorda;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(QList<vorda::Modules>)

namespace {

// With these three the sidebar lists Mesas (body 1), Comandas (body 2) and Balcão (body 4), in
// that order, so the first body is 1.
const QList<Modules> kAllModules{Modules::fastCash, Modules::table, Modules::card};

// Reads the page's own list of entries, while sidebarLabels reads the widgets made from it.
QStringList labels(const std::vector<SidebarItem> &items)
{
    QStringList out;
    for (const SidebarItem &item : items)
        out << item.label;
    return out;
}

QStringList sidebarLabels(TavroSidebar *sidebar)
{
    QStringList out;
    for (SidebarMenuItem *item : sidebar->menuItems())
        out << item->label();
    return out;
}

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<test::ScreenHarness> m_h;
    // The page holds this stream by plain pointer, so it must be made before the harness and
    // outlive it.
    std::unique_ptr<UpdateStream> m_stream;

    // Answers the stream's question about its delay with a null value, without reading any
    // storage.
    static QCoro::Task<records::Json> noDelay() { co_return records::Json(); }

    // Opens "/home/" with the modules and the start screen given.
    HomePage *openHome(const QList<Modules> &modules, int startTab)
    {
        // Both settings go in before the push: the body is chosen while the page opens, and tests
        // compare currentBody right after this returns.
        globalNotifier().setEnabledModules(modules);
        globalNotifier().updateDefaultStartTab(startTab);
        return qobject_cast<HomePage *>(m_h->push(QStringLiteral("/home/")));
    }

    // Null when the top route is not modal or holds something other than a dialog shell, so tests
    // can poll it both for a dialog opening and for it closing.
    AppDialogShell *topDialog() const
    {
        Route *top = m_h->navigator->topRoute();
        return top && top->kind() == Route::Kind::Modal ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
    }

    QString dialogText(const QString &name) const
    {
        // With no dialog the text is empty rather than a crash, which lets a test poll for a title
        // while one dialog gives way to the next.
        if (!topDialog())
            return {};
        // A name may belong to either kind of text widget, so both are tried under the same name.
        if (auto *text = topDialog()->findChild<ThemedText *>(name))
            return text->text();
        if (auto *atom = topDialog()->findChild<AppTextAtom *>(name))
            return atom->text();
        return {};
    }

    void answerDialog(int key)
    {
        // The key goes where a real key press would, to the focused widget. With nothing focused
        // the window itself takes it.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_h->window.get(), Qt::Key(key));
    }

    void addPendingItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            Produto product;
            // Ids 100, 101 and so on keep the products distinct, so a count of 2 leaves two
            // entries in the list, the number the discard question names.
            product.id = 100 + i;
            product.descricao = QStringLiteral("Item %1").arg(i);
            localProducts().addProduct(product, 1);
        }
    }

    void tap(HomePage *home, int id)
    {
        SidebarMenuItem *item = home->sidebar()->menuItem(id);
        // A missing entry fails the test, but the macro returns from this helper only; the caller
        // goes on to its next line.
        QVERIFY2(item, qPrintable(QStringLiteral("no entry %1").arg(id)));
        QTest::mouseClick(item, Qt::LeftButton);
    }

    void grab(HomePage *home, const QString &name)
    {
        // Queued layout and paint events run first, so the picture shows the state the test has
        // just set.
        QApplication::processEvents();
        const QString folder = QStringLiteral(VORDA_TEST_BUILD_DIR);
        QVERIFY(m_h->window->grab().save(QDir(folder).filePath(QStringLiteral("home_%1.png").arg(name))));
        Q_UNUSED(home);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        // As start-up does, so the product groups' box can be opened.
        if (!Store::adapterForTypeId(ProdutoGrupoAdapter::kTypeId))
            Store::registerAdapter(std::make_shared<ProdutoGrupoAdapter>());
    }

    void init()
    {
        TavroTheme::instance().setDarkMode(false);
        // Made before the options that carry its address into the page factory.
        m_stream = std::make_unique<UpdateStream>(&TestHomePage::noDelay, 20ms);
        HomePage::Options options;
        options.stream = m_stream.get();
        // The wait between a tap and the new body. Tests that expect no switch must wait longer
        // than these 60 ms before they look.
        options.switchDelay = 60ms;
        // The factory keeps its own copy of the options, so it can build a page on each push after
        // init has returned. The login route is a bare label: sign-out is judged by the route's
        // name.
        m_h = std::make_unique<test::ScreenHarness>(
            RouteTable{{QStringLiteral("/home/"), [options] { return new HomePage(options); }},
                       {QStringLiteral("/login/"), [] {
                            auto *label = new QLabel(QStringLiteral("/login/"));
                            return label;
                        }}});
        // These objects live as long as the process. A last body, visible delivery or pending
        // items left by an earlier row would change which body opens or raise a question.
        globalNotifier().setLastHomeBody(std::nullopt);
        deliveryEventsService().setVisibility(false, false);
        deliveryEventsService().setCounts(0, 0);
        localProducts().clearProductList();
    }

    void cleanup()
    {
        // The order matters: the harness takes the page with it, and the page still refers to the
        // stream until then.
        m_h.reset();
        m_stream.reset();
        deliveryEventsService().setVisibility(false, false);
        deliveryEventsService().setCounts(0, 0);
        localProducts().clearProductList();
        TavroTheme::instance().setDarkMode(false);
    }

    void startBody_data()
    {
        // Start screens and bodies are numbered differently: start 5 is body 1, 4 is body 2, 2 is
        // body 4, and only 7 is 7 in both. A start screen with no entry to match falls back to the
        // first body in the sidebar.
        QTest::addColumn<QList<Modules>>("modules");
        QTest::addColumn<int>("startTab");
        QTest::addColumn<bool>("deliveryVisible");
        QTest::addColumn<std::optional<int>>("lastBody");
        QTest::addColumn<int>("body");
        // Empty: the counter shows no top bar.
        QTest::addColumn<QString>("title");

        const std::optional<int> none;
        QTest::newRow("5 opens Mesas") << kAllModules << 5 << false << none << 1 << QStringLiteral("Mesas");
        QTest::newRow("4 opens Comandas") << kAllModules << 4 << false << none << 2 << QStringLiteral("Comandas");
        QTest::newRow("2 opens Balcão") << kAllModules << 2 << false << none << 4 << QString();
        QTest::newRow("6 opens the first body") << kAllModules << 6 << false << none << 1 << QStringLiteral("Mesas");
        QTest::newRow("7, delivery hidden, opens the first body")
            << QList<Modules>{Modules::table, Modules::card} << 7 << false << none << 1 << QStringLiteral("Mesas");
        QTest::newRow("7, delivery shown") << kAllModules << 7 << true << none << 7
                                           << QStringLiteral("Pedidos / Delivery");
        // The first body depends on the modules: with cards alone it is 2, not 1.
        QTest::newRow("5 without tables opens the first body")
            << QList<Modules>{Modules::card} << 5 << false << none << 2 << QStringLiteral("Comandas");
        // Start screen 5 alone would open body 1, so opening 2 shows that the last body is looked
        // at first.
        QTest::newRow("a present last body wins") << kAllModules << 5 << false << std::optional<int>(2) << 2
                                                  << QStringLiteral("Comandas");
        // Body 7 has no entry here, so the choice passes to start screen 4, which gives body 2.
        // Falling straight to the first body would give 1.
        QTest::newRow("a last body gone with delivery does not")
            << kAllModules << 4 << false << std::optional<int>(7) << 2 << QStringLiteral("Comandas");
        // With no entries the page opens body 0, which has a title and a countdown but no body
        // widget. Settings and exit must stay within reach.
        QTest::newRow("nothing at all") << QList<Modules>{} << 5 << false << none << 0 << QStringLiteral("Início");
    }

    void startBody()
    {
        QFETCH(QList<Modules>, modules);
        QFETCH(int, startTab);
        QFETCH(bool, deliveryVisible);
        QFETCH(std::optional<int>, lastBody);
        QFETCH(int, body);
        QFETCH(QString, title);

        deliveryEventsService().setVisibility(deliveryVisible, false);
        // Also written when empty, so that the last check can tell whether opening the page
        // changed it.
        globalNotifier().setLastHomeBody(lastBody);
        HomePage *home = openHome(modules, startTab);
        QVERIFY(home);
        QCOMPARE(home->currentBody(), body);
        // An empty title in the row stands for no top bar at all, not for a bar without text.
        QCOMPARE(home->topBar() != nullptr, !title.isEmpty());
        if (home->topBar())
            QCOMPARE(home->topBar()->title(), title);
        if (body == 0) {
            QVERIFY(home->topBar()->countdown());
            QVERIFY(!home->bodyWidget());
            QVERIFY(home->sidebar()->menuItems().isEmpty());
            QVERIFY(home->sidebar()->footer()->settingsItem()->isVisible());
            QVERIFY(home->sidebar()->footer()->exitItem()->isVisible());
        } else {
            QVERIFY(home->bodyWidget());
            QCOMPARE(home->sidebar()->menuItem(body)->isSelected(), true);
        }
        // Choosing at start is no choice of the operator's.
        QCOMPARE(globalNotifier().lastHomeBody(), lastBody);
    }

    // What the top bar shows on each body.
    void topBarByBody_data()
    {
        QTest::addColumn<int>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<bool>("deliveryStatus");
        QTest::newRow("1") << 1 << QStringLiteral("Mesas") << true << false;
        QTest::newRow("2") << 2 << QStringLiteral("Comandas") << true << false;
        QTest::newRow("7") << 7 << QStringLiteral("Pedidos / Delivery") << false << true;
        QTest::newRow("8") << 8 << QStringLiteral("Notificações") << false << true;
    }

    void topBarByBody()
    {
        QFETCH(int, body);
        QFETCH(QString, title);
        QFETCH(bool, countdown);
        QFETCH(bool, deliveryStatus);
        deliveryEventsService().setVisibility(true, true);
        // The last body selects the body under test; start screen 5, passed below, would open body
        // 1 for each row.
        globalNotifier().setLastHomeBody(body);
        HomePage *home = openHome(kAllModules, 5);
        QCOMPARE(home->currentBody(), body);
        HomeTopBar *bar = home->topBar();
        QVERIFY(bar);
        QCOMPARE(bar->title(), title);
        QCOMPARE(bar->countdown() != nullptr, countdown);
        auto *status = bar->trailing()->findChild<DeliveryTopBarStatus *>();
        // The status is looked for, not just checked for visibility: on Mesas and Comandas it must
        // not exist at all.
        QCOMPARE(status != nullptr, deliveryStatus);
        if (status)
            QVERIFY(status->isVisible());
        // Unlike the delivery status, the bell is expected on all four bodies once notifications
        // are on.
        auto *bell = bar->trailing()->findChild<VordaNotificationsButton *>();
        QVERIFY(bell);
        QVERIFY(bell->isVisible());
        QVERIFY(home->banner()->isVisible());
        if (countdown)
            QTRY_VERIFY(bar->countdown()->chipText().startsWith(QStringLiteral("Atualiza em ")));
    }

    // With delivery shown but its notifications off, the bell and the banner stay hidden.
    void bellAndBannerFollowNotifications()
    {
        deliveryEventsService().setVisibility(true, false);
        HomePage *home = openHome(kAllModules, 7);
        QCOMPARE(home->currentBody(), 7);
        QVERIFY(home->topBar()->trailing()->findChild<DeliveryTopBarStatus *>()->isVisible());
        // The bell is still built here and only hidden, which is why it is found and used without
        // a null check.
        QVERIFY(!home->topBar()->trailing()->findChild<VordaNotificationsButton *>()->isVisible());
        QVERIFY(!home->banner()->isVisible());
        QVERIFY(!deliveryEventsService().notificationsVisible());
    }

    void deliveryVisibility()
    {
        HomePage *home = openHome(kAllModules, 5);
        QCOMPARE(home->currentBody(), 1);
        QCOMPARE(sidebarLabels(home->sidebar()),
                 (QStringList{QStringLiteral("Mesas"), QStringLiteral("Comandas"), QStringLiteral("Balcão")}));

        // Becoming visible adds the entry and leaves the body alone.
        deliveryEventsService().setVisibility(true, false);
        // The new entry goes after the modules' own, so those already on screen keep their places.
        QCOMPARE(sidebarLabels(home->sidebar()), (QStringList{QStringLiteral("Mesas"), QStringLiteral("Comandas"),
                                                              QStringLiteral("Balcão"),
                                                              QStringLiteral("Pedidos / Delivery")}));
        QCOMPARE(home->currentBody(), 1);
        deliveryEventsService().setVisibility(true, true);
        QCOMPARE(labels(home->menuItems()).last(), QStringLiteral("Notificações"));

        tap(home, 7);
        // The tap takes effect after the switch delay, so the body is polled. The last body is
        // written along with it because this choice was the operator's.
        QTRY_COMPARE(home->currentBody(), 7);
        QCOMPARE(globalNotifier().lastHomeBody(), std::optional<int>(7));
        QVERIFY(qobject_cast<DeliveryPage *>(home->bodyWidget()));

        // A notice that changes only the counts lays nothing out again; each count tells its
        // entry only when it changed.
        const int rebuilds = home->rebuildCount();
        // Each count has its own notifier, so a change in one must not wake the listeners of the
        // other.
        QSignalSpy deliveryCount(&home->deliveryBadge(), &ValueNotifierBase::changed);
        QSignalSpy unreadCount(&home->notificationsBadge(), &ValueNotifierBase::changed);
        // The first call moves the delivery count from 0 to 3, the second changes nothing, and the
        // third moves only the unread count, from 0 to 120: one signal for each notifier.
        deliveryEventsService().setCounts(3, 0);
        deliveryEventsService().setCounts(3, 0);
        deliveryEventsService().setCounts(3, 120);
        QCOMPARE(home->rebuildCount(), rebuilds);
        QCOMPARE(deliveryCount.count(), 1);
        QCOMPARE(unreadCount.count(), 1);
        QCOMPARE(home->sidebar()->menuItem(7)->countBadge()->text(), QStringLiteral("3"));
        // The badge caps what it shows: a count of 120 reads "99+", while 3 is shown as it is.
        QCOMPARE(home->sidebar()->menuItem(8)->countBadge()->text(), QStringLiteral("99+"));
        // Visibility was already on for both, so telling it again must not rebuild the page.
        deliveryEventsService().setVisibility(true, true);
        QCOMPARE(home->rebuildCount(), rebuilds);

        // Hidden with its body on show: both entries go and the first body shows; the last
        // body chosen stays.
        deliveryEventsService().setVisibility(false, false);
        QCOMPARE(home->currentBody(), 1);
        // A lookup by id gives null once the entry is gone.
        QVERIFY(!home->sidebar()->menuItem(7));
        QVERIFY(!home->sidebar()->menuItem(8));
        QCOMPARE(home->topBar()->title(), QStringLiteral("Mesas"));
        QCOMPARE(globalNotifier().lastHomeBody(), std::optional<int>(7));
    }

    // The same entry does nothing; two taps within the wait show only the second body.
    void switching()
    {
        HomePage *home = openHome(kAllModules, 5);
        // Pending items make the check stricter: if a tap on the current entry counted as a
        // switch, the discard question would open on top of the home route.
        addPendingItems(2);
        const int rebuilds = home->rebuildCount();
        tap(home, 1);
        // Longer than the 60 ms switch delay, so a switch wrongly started by the tap would have
        // happened by now.
        QTest::qWait(100);
        QCOMPARE(m_h->topName(), QStringLiteral("/home/"));
        QCOMPARE(home->rebuildCount(), rebuilds);
        QCOMPARE(localProducts().items().size(), std::size_t(2));
        // Emptied so that the taps below switch at once instead of asking about the items.
        localProducts().clearProductList();

        // The guarded pointer turns null when the widget is deleted, which shows below that the
        // old body was destroyed and not merely hidden.
        QPointer<QWidget> tables = home->bodyWidget();
        tap(home, 2);
        // Comes before the first tap's 60 ms are over and replaces it: one rebuild, straight from
        // body 1 to body 4.
        tap(home, 4);
        QTRY_COMPARE(home->currentBody(), 4);
        QCOMPARE(home->rebuildCount(), rebuilds + 1);
        QCOMPARE(globalNotifier().lastHomeBody(), std::optional<int>(4));
        QVERIFY(!tables);
        QVERIFY(!home->topBar());
        QCOMPARE(home->bodyWidget()->objectName(), QStringLiteral("InvoicePage"));
    }

    void discardQuestion_data()
    {
        // Real key codes are sent as key presses. The values 0 and 1 are no keys here: they choose
        // a click on the secondary or on the primary button.
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("switches");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Cancelar") << 0 << false;
        QTest::newRow("Confirmar") << 1 << true;
    }

    void discardQuestion()
    {
        QFETCH(int, key);
        QFETCH(bool, switches);
        // Start screen 2 opens body 4, so the tap on entry 1 is a real change of body.
        HomePage *home = openHome(kAllModules, 2);
        QCOMPARE(home->currentBody(), 4);
        addPendingItems(2);
        tap(home, 1);
        QTRY_VERIFY(topDialog());
        QCOMPARE(dialogText(QStringLiteral("dialogTitle")), QStringLiteral("Descartar itens"));
        QCOMPARE(dialogText(QStringLiteral("confirmationMessage")),
                 QStringLiteral("Existem 2 item(ns) não confirmados. Deseja descartá-los?"));
        if (key == 0)
            QTest::mouseClick(topDialog()->findChild<AppDialogSecondaryButton *>(), Qt::LeftButton);
        else if (key == 1)
            QTest::mouseClick(topDialog()->findChild<AppDialogPrimaryButton *>(), Qt::LeftButton);
        else
            answerDialog(key);
        // The dialog must close whatever the answer; only then does the test look at whether the
        // body changed.
        QTRY_VERIFY(!topDialog());
        if (switches) {
            // Confirming both switches and empties the list; the items are not carried over to the
            // next body.
            QTRY_COMPARE(home->currentBody(), 1);
            QVERIFY(localProducts().items().empty());
        } else {
            // Waits past the switch delay, so that a switch going on despite the refusal would be
            // seen.
            QTest::qWait(100);
            QCOMPARE(home->currentBody(), 4);
            QCOMPARE(localProducts().items().size(), std::size_t(2));
        }
    }

    // A stored value that is not a bool opens the sidebar expanded; the toggle flips it and
    // writes it.
    // While the sidebar moves between its widths the column beside it only slides: it keeps
    // the width it has beside the sidebar's narrower end, so nothing in it is laid out again
    // per frame, and takes its settled width once.
    void columnSlidesWhileTheSidebarMoves_data()
    {
        QTest::addColumn<bool>("collapsing");
        QTest::newRow("collapsing") << true;
        QTest::newRow("expanding") << false;
    }
    void columnSlidesWhileTheSidebarMoves()
    {
        QFETCH(bool, collapsing);
        // The stored value is the state to start from, hence the same flag: to collapse, the
        // sidebar must first open expanded, and the other way round.
        test::waitFor(Memory1::write(Keys::sidebarExpanded, records::Json(collapsing)));
        HomePage *home = openHome(kAllModules, 5);
        TavroSidebar *sidebar = home->sidebar();
        const int from = collapsing ? TavroSidebar::kExpandedWidth : TavroSidebar::kCollapsedWidth;
        const int to = collapsing ? TavroSidebar::kCollapsedWidth : TavroSidebar::kExpandedWidth;
        QTRY_COMPARE(sidebar->width(), from);
        // The column that moves is two levels above the body widget; it holds the body together
        // with what is laid out around it.
        QWidget *column = home->bodyWidget()->parentWidget()->parentWidget();
        QTRY_COMPARE(column->x(), from);
        // The start must be at rest before sampling begins, or leftovers of the opening layout
        // would count as frames of the move.
        QTRY_COMPARE(column->width(), home->width() - from);

        QList<QPair<int, int>> frames; // x, width
        QTimer sampler;
        // Runs on the event loop while the polling below waits, so it sees the column between
        // frames. The same position may be recorded several times.
        connect(&sampler, &QTimer::timeout, this, [&] { frames << qMakePair(column->x(), column->width()); });
        sampler.start(5);
        QTest::mouseClick(sidebar->findChild<QWidget *>(QStringLiteral("sidebarToggle")), Qt::LeftButton);
        // The start is awaited before the end: asked right after the click, "not resizing" could
        // be true simply because the move had not begun.
        QTRY_VERIFY(sidebar->isResizing());
        QTRY_VERIFY_WITH_TIMEOUT(!sidebar->isResizing(), 2000);
        sampler.stop();
        QApplication::processEvents();

        // The width beside the collapsed sidebar, in both directions. For a page 1280 wide and a
        // sidebar of 72 or 252, that is 1208, though the expanded layout settles at 1028.
        const int held = home->width() - TavroSidebar::kCollapsedWidth;
        QSet<int> widths;
        int moves = 0;
        for (int i = 0; i < frames.size(); ++i) {
            // Samples at either end are left out of the width check, since there the column may
            // have its held or its settled width.
            if (frames[i].first != from && frames[i].first != to) {
                ++moves;
                QCOMPARE(frames[i].second, held);
            }
            widths << frames[i].second;
            // Equal neighbours are allowed because sampling can outrun the frames; a step
            // backwards is not.
            if (i > 0)
                QVERIFY(collapsing ? frames[i].first <= frames[i - 1].first : frames[i].first >= frames[i - 1].first);
        }
        // Without enough samples from the middle of the move, the width check above would pass
        // having checked nothing.
        QVERIFY2(moves > 3, qPrintable(QString::number(moves)));
        // One width before the move and one after are all there may be. With 1280 again,
        // collapsing goes from 1028 to 1208 at the start, and expanding from 1208 to 1028 at the
        // end.
        QVERIFY(widths.size() <= 2);
        QCOMPARE(column->x(), to);
        QCOMPARE(column->width(), home->width() - to);
        // What the frames copied along adds up to the picture a full paint gives, once the
        // repaints still queued (a loaded machine lags behind) have been flushed: stale pixels
        // would never go.
        QWidget *window = home->window();
        // The first picture is what the screen shows, built up frame by frame; the second is
        // painted afresh. They differ if a frame left old pixels behind.
        const auto onScreenIsWhole = [window] {
            return test::samePicture(window->screen()->grabWindow(window->winId()).toImage(),
                                     window->grab().toImage());
        };
        QTRY_VERIFY_WITH_TIMEOUT(onScreenIsWhole(), 3000);
    }

    void sidebarPreference_data()
    {
        // Only a stored bool counts. The text "false" and the number 0 are not read as false, so
        // both open the sidebar expanded, as does a missing value.
        QTest::addColumn<records::Json>("stored");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("absent") << records::Json() << true;
        QTest::newRow("false") << records::Json(false) << false;
        QTest::newRow("true") << records::Json(true) << true;
        QTest::newRow("text") << records::Json("false") << true;
        QTest::newRow("number") << records::Json(0) << true;
    }

    void sidebarPreference()
    {
        QFETCH(records::Json, stored);
        QFETCH(bool, expanded);
        // The row with a null value writes nothing, so it tests a key that is absent.
        if (!stored.is_null())
            test::waitFor(Memory1::write(Keys::sidebarExpanded, stored));
        test::waitFor(Memory1::write(Keys::employeeName, records::Json("maria da silva")));
        Empresa company;
        company.razaoSocial = QStringLiteral("Restaurante Ltda");
        company.nomeFantasia = QStringLiteral("Cantina Boa Mesa");
        globalNotifier().selectCompany(company);
        HomePage *home = openHome(kAllModules, 5);
        // The stored name reaches the page some time after it opens, so it is polled before the
        // sidebar's state is compared.
        QTRY_COMPARE(home->userName(), std::optional<QString>(QStringLiteral("maria da silva")));
        QCOMPARE(home->isSidebarExpanded(), expanded);
        QTRY_COMPARE(home->sidebar()->width(), expanded ? 252 : 72);
        // The collapsed header has no room for the company and gives an empty line. Expanded, it
        // prefers the trade name although a legal name is set as well.
        QCOMPARE(home->sidebar()->header()->companyLine(), expanded ? QStringLiteral("Cantina Boa Mesa") : QString());

        QTest::mouseClick(home->sidebar()->header()->toggleButton(), Qt::LeftButton);
        // The state flips at once with the click, while the stored value and the width follow
        // later and are polled.
        QCOMPARE(home->isSidebarExpanded(), !expanded);
        QTRY_VERIFY(test::waitFor(Memory1::read(Keys::sidebarExpanded)) == records::Json(!expanded));
        QTRY_COMPARE(home->sidebar()->width(), !expanded ? 252 : 72);
    }

    void companyName_data()
    {
        QTest::addColumn<std::optional<QString>>("tradeName");
        QTest::addColumn<std::optional<QString>>("legalName");
        QTest::addColumn<std::optional<QString>>("shown");
        const std::optional<QString> none;
        QTest::newRow("trade name") << std::optional<QString>("Cantina") << std::optional<QString>("Cantina Ltda")
                                    << std::optional<QString>("Cantina");
        QTest::newRow("legal name") << none << std::optional<QString>("Cantina Ltda")
                                    << std::optional<QString>("Cantina Ltda");
        // An empty trade name counts as missing, so the legal name is shown instead of a blank
        // line.
        QTest::newRow("empty trade name") << std::optional<QString>("") << std::optional<QString>("Cantina Ltda")
                                          << std::optional<QString>("Cantina Ltda");
        QTest::newRow("neither") << none << none << none;
    }

    void companyName()
    {
        QFETCH(std::optional<QString>, tradeName);
        QFETCH(std::optional<QString>, legalName);
        QFETCH(std::optional<QString>, shown);
        Empresa company;
        company.nomeFantasia = tradeName;
        company.razaoSocial = legalName;
        globalNotifier().selectCompany(company);
        // Asked before a page exists: the name comes from the selected company and not from the
        // page.
        QCOMPARE(HomePage::companyName(), shown);
        HomePage *home = openHome(kAllModules, 5);
        QCOMPARE(home->sidebar()->header()->companyLine(), shown.value_or(QString()));
        // The selected company outlives the page and cleanup does not reset it. Clearing it also
        // shows that no company gives no name.
        globalNotifier().selectCompany(std::nullopt);
        QCOMPARE(HomePage::companyName(), std::optional<QString>());
    }

    // The settings entry opens the end drawer over the frame; the key tells it is open.
    void settingsDrawer()
    {
        HomePage *home = openHome(kAllModules, 5);
        QVERIFY(!homeScaffoldKey().isEndDrawerOpen());
        QTest::mouseClick(home->sidebar()->footer()->settingsItem(), Qt::LeftButton);
        QTRY_VERIFY(homeScaffoldKey().isEndDrawerOpen());
        Route *top = m_h->navigator->topRoute();
        QVERIFY(qobject_cast<ConfigurationsDrawer *>(top->content()));
        // The drawer must end exactly at the right edge of the navigator, with no gap.
        QCOMPARE(top->content()->geometry().right(), m_h->navigator->rect().right());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : m_h->window.get(),
                        Qt::Key_Escape);
        QTRY_VERIFY(!homeScaffoldKey().isEndDrawerOpen());
        // The drawer was a route of its own above the home page; closing it must uncover that page
        // and not leave it.
        QCOMPARE(m_h->topName(), QStringLiteral("/home/"));
    }

    // After a live switch of theme, the sidebar is drawn in the navigation rail's look, the
    // top bar in the app bar's and the settings panel in the drawer's: rounded on its free
    // side, square against the window's right edge.
    void frameTakesTheComponentLooks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("to dark") << true;
        QTest::newRow("to light") << false;
    }
    void frameTakesTheComponentLooks()
    {
        QFETCH(bool, dark);
        // The page is built in the opposite theme and switched afterwards, so a colour read once
        // while building would show up as wrong.
        TavroTheme::instance().setDarkMode(!dark);
        HomePage *home = openHome(kAllModules, 5);
        QTRY_VERIFY(home->sidebar()->width() > 0);
        TavroTheme::instance().setDarkMode(dark);
        QApplication::processEvents();
        // Read after the switch, so the expected colours are those of the new theme.
        const ComponentThemes &c = TavroThemeContext::of(home).components();
        QWidget *window = m_h->window.get();
        QImage image = window->grab().toImage();

        TavroSidebar *sidebar = home->sidebar();
        const QPoint sidebarTopRight = sidebar->mapTo(window, QPoint(sidebar->width() - 1, 0));
        // Between the list's last entry and the footer: the rail's own background.
        const QPoint inRail = sidebar->footer()->mapTo(window, QPoint(4, -4));
        QCOMPARE(image.pixelColor(inRail), c.navigationRail.background);
        // The sidebar's last column of pixels is its dividing line, sampled at the same height as
        // the background.
        QCOMPARE(image.pixelColor(sidebarTopRight.x(), inRail.y()), c.divider.color);

        auto *bar = home->findChild<HomeTopBar *>();
        QVERIFY(bar);
        // The bar's box starts 16 in and 16 down: its border past the rounded corner, and its
        // background in the inset before the icon tile.
        QCOMPARE(image.pixelColor(bar->mapTo(window, QPoint(30, 16))).rgb(), c.appBar.bottomBorder.rgb());
        QCOMPARE(image.pixelColor(bar->mapTo(window, QPoint(26, 16 + 36))), c.appBar.background);

        QTest::mouseClick(sidebar->footer()->settingsItem(), Qt::LeftButton);
        QTRY_VERIFY(homeScaffoldKey().isEndDrawerOpen());
        auto *drawer = qobject_cast<ConfigurationsDrawer *>(m_h->navigator->topRoute()->content());
        QVERIFY(drawer);
        // Gives the drawer time to come to rest, so that the points below are sampled at its final
        // place.
        QTest::qWait(400);
        image = window->grab().toImage();
        const int w = drawer->width(), h = drawer->height();
        // Takes a point in the drawer's own coordinates and reads it from the latest picture of
        // the whole window.
        const auto at = [&](int x, int y) { return image.pixelColor(drawer->mapTo(window, QPoint(x, y))); };
        QCOMPARE(at(w / 2, h / 2), c.drawer.background);
        QCOMPARE(at(0, h / 2), c.drawer.background);
        QCOMPARE(at(w - 1, 0), c.drawer.background);
        QCOMPARE(at(w - 1, h - 1), c.drawer.background);
        // The free corners are rounded: their very corner shows the dimmed screen behind.
        QVERIFY(at(0, 0) != c.drawer.background);
        QVERIFY(at(0, h - 1) != c.drawer.background);
        grab(home, dark ? QStringLiteral("drawer_dark") : QStringLiteral("drawer_light"));
    }

    void signOut_data()
    {
        // Tells which question gets Esc: 1 is the one about leaving, 2 the one about pending
        // items, and 0 means both are confirmed.
        QTest::addColumn<int>("declinedAt");
        QTest::addColumn<bool>("brokenBox");
        QTest::newRow("leaving declined") << 1 << false;
        QTest::newRow("discard declined") << 2 << false;
        QTest::newRow("both confirmed") << 0 << false;
        // The session is gone by the time the box is emptied: a box that cannot be opened
        // must not keep the station on a home screen nobody is signed in to.
        QTest::newRow("product groups box cannot be opened") << 0 << true;
    }

    void signOut()
    {
        QFETCH(int, declinedAt);
        QFETCH(bool, brokenBox);
        m_h->saveServer(m_h->office->baseUrl(), QStringLiteral("demo"));
        // A real sign-in against the test's back office, so that there is a token whose removal
        // can be checked.
        test::waitFor(VordaSession::signIn(QStringLiteral("9876")));
        QVERIFY(VordaSession::token());
        // These keys are filled so that finding them null after sign-out proves they were removed.
        test::waitFor(Memory1::write(Keys::currentFastCashId, records::Json(55)));
        test::waitFor(Memory1::write(Keys::companyId, records::Json(1)));
        test::waitFor(Memory1::write(Keys::employeeId, records::Json(9)));
        if (brokenBox) {
            // A folder where the box's file should be.
            QVERIFY(QDir(m_h->appData->appDataPath()).mkpath(QStringLiteral("produtogrupo-offline.sqlite")));
        } else {
            // One group goes in first; on a box that was empty from the start, the check after
            // sign-out would prove nothing.
            ProdutoGrupo group;
            group.id = 3;
            group.descricao = QStringLiteral("Bebidas");
            test::waitFor(SyncRepository::boxByType<ProdutoGrupo>().add(group));
        }

        HomePage *home = openHome(kAllModules, 5);
        // Makes body 2 the operator's last choice, different from body 1 of start screen 5, so it
        // shows later whether sign-out forgot it.
        tap(home, 2);
        QTRY_COMPARE(home->currentBody(), 2);
        addPendingItems(2);

        QTest::mouseClick(home->sidebar()->footer()->exitItem(), Qt::LeftButton);
        QTRY_VERIFY(topDialog());
        QCOMPARE(dialogText(QStringLiteral("dialogTitle")), QStringLiteral("Trocar usuário"));
        QCOMPARE(dialogText(QStringLiteral("confirmationMessage")),
                 QStringLiteral("Deseja sair e voltar para a tela de identificação?"));
        QCOMPARE(topDialog()->findChild<AppDialogPrimaryButton *>()->label(), QStringLiteral("Sair"));
        answerDialog(declinedAt == 1 ? Qt::Key_Escape : Qt::Key_Return);
        if (declinedAt != 1) {
            // The second question replaces the first after a moment, so its title is polled;
            // answering sooner could send the key to the wrong dialog.
            QTRY_COMPARE(dialogText(QStringLiteral("dialogTitle")), QStringLiteral("Descartar itens"));
            answerDialog(declinedAt == 2 ? Qt::Key_Escape : Qt::Key_Return);
        }
        QTRY_VERIFY(!topDialog());

        if (declinedAt != 0) {
            // A refusal at either question must undo nothing. The short wait lets a sign-out that
            // went on regardless show itself before token, body and items are checked.
            QTest::qWait(50);
            QCOMPARE(m_h->topName(), QStringLiteral("/home/"));
            QVERIFY(VordaSession::token());
            QCOMPARE(home->currentBody(), 2);
            QCOMPARE(localProducts().items().size(), std::size_t(2));
            QCOMPARE(globalNotifier().lastHomeBody(), std::optional<int>(2));
            return;
        }

        QTRY_COMPARE(m_h->topName(), QStringLiteral("/login/"));
        // The login route stands alone: the home page is not kept beneath it, so there is no way
        // back to it.
        QCOMPARE(m_h->navigator->routes().size(), std::size_t(1));
        QVERIFY(!VordaSession::token());
        QVERIFY(localProducts().items().empty());
        QVERIFY(test::waitFor(Memory1::read(Keys::currentFastCashId)).is_null());
        QVERIFY(test::waitFor(Memory1::read(Keys::companyId)).is_null());
        QVERIFY(test::waitFor(Memory1::read(Keys::employeeId)).is_null());
        // The broken box cannot be read either, so its content is checked only in the other case.
        if (!brokenBox)
            QVERIFY(test::waitFor(SyncRepository::boxByType<ProdutoGrupo>().values()).empty());
        QCOMPARE(globalNotifier().lastHomeBody(), std::optional<int>());

        // A new sign-in opens the start screen, not the body chosen before.
        test::waitFor(VordaSession::signIn(QStringLiteral("9876")));
        auto *again = openHome(kAllModules, 5);
        // Had the choice of body 2 survived the sign-out, it would win over start screen 5 and
        // open here.
        QCOMPARE(again->currentBody(), 1);
    }

    // The home screen in both themes, sidebar expanded and collapsed, delivery entries
    // shown and hidden: saved to the build folder to be looked at.
    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("delivery");
        // Two themes, two widths and delivery on or off make eight rows. The row's name is also
        // the picture's, as in home_dark_expanded_delivery.png.
        for (bool dark : {false, true}) {
            for (bool expanded : {true, false}) {
                for (bool delivery : {true, false}) {
                    const QString name = QStringLiteral("%1_%2_%3")
                                             .arg(dark ? "dark" : "light", expanded ? "expanded" : "collapsed",
                                                  delivery ? "delivery" : "nodelivery");
                    QTest::newRow(qPrintable(name)) << dark << expanded << delivery;
                }
            }
        }
    }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, expanded);
        QFETCH(bool, delivery);
        TavroTheme::instance().setDarkMode(dark);
        test::waitFor(Memory1::write(Keys::sidebarExpanded, records::Json(expanded)));
        test::waitFor(Memory1::write(Keys::employeeName, records::Json("Maria da Silva")));
        Empresa company;
        company.nomeFantasia = QStringLiteral("Cantina Boa Mesa");
        globalNotifier().selectCompany(company);
        deliveryEventsService().setVisibility(delivery, delivery);
        // One plain count and one past the badge's limit, so that the pictures show both forms.
        deliveryEventsService().setCounts(4, 120);
        HomePage *home = openHome(kAllModules, 5);
        QTRY_COMPARE(home->sidebar()->width(), expanded ? 252 : 72);
        QTRY_VERIFY(home->userName().has_value());
        // Leaves time for movement and late repaints to end before the picture is taken. The
        // picture is saved but not compared with anything.
        QTest::qWait(250);
        grab(home, QString::fromLatin1(QTest::currentDataTag()));
        globalNotifier().selectCompany(std::nullopt);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
