/*
 * Checks what an AppWidget sets up for the whole process while it lives, and that this is taken
 * down when it is destroyed. The shell makes its navigator reachable through
 * kGlobalKeyNavigator(), where KNavigator<>() finds it without being handed the shell, and it
 * keeps the delivery events service attached. Because that service outlives a single test,
 * generations are compared with a value read beforehand, and inner blocks mark the moment a shell
 * is destroyed.
 */
#include "app/shared/shell/app_widget.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/kpages.h"
#include "app/core/services/delivery_events_service.h"
#include "app/core/session/vorda_session.h"
#include "support/async_wait.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace vorda;

namespace {
// Maps each page's route name to a factory for a label showing that same name, so a test can read
// from the content which route was built.
RouteTable testRoutes()
{
    RouteTable routes;
    for (Kpages page : enumValues<Kpages>()) {
        const QString name = Router::route(page);
        // The name is captured by value because the factory runs long after this loop iteration
        // has ended.
        routes.insert(name, [name] { return new QLabel(name); });
    }
    return routes;
}
} // namespace

class TestAppWidget : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRoute_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<QString>("route");
        QTest::newRow("setup incomplete") << false << "/initial/";
        QTest::newRow("setup complete") << true << "/login/";
    }
    void firstRoute()
    {
        QFETCH(bool, configured);
        QFETCH(QString, route);
        AppWidget shell(configured, testRoutes());
        QCOMPARE(kGlobalKeyNavigator().currentState(), shell.navigator());
        const auto routes = shell.navigator()->routes();
        QCOMPARE(routes.size(), std::size_t(1));
        QCOMPARE(routes.front()->name(), route);
        // The cast holds because the factories in testRoutes() build nothing but QLabel.
        QCOMPARE(static_cast<QLabel *>(routes.front()->content())->text(), route);
        // A default-constructed QLocale takes the application's default locale, so this reads the
        // global setting and not one of the shell.
        QCOMPARE(QLocale().name(), QStringLiteral("pt_BR"));
    }

    void toolkitTextsInPortuguese()
    {
        AppWidget shell(true, testRoutes());
        // The standard context menu of a text field.
        QLineEdit field;
        // The caller owns the menu that Qt creates here. Its texts are looked up while it is
        // built, so the shell must already exist.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList items;
        // Qt puts the shortcut after a tab in the action text, so "&Copiar\tCtrl+C" is compared as
        // "&Copiar".
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                items << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
        QCOMPARE(items, (QStringList{QStringLiteral("&Desfazer"), QStringLiteral("&Refazer"),
                                     QStringLiteral("Recor&tar"), QStringLiteral("&Copiar"),
                                     QStringLiteral("C&olar"), QStringLiteral("Excluir"),
                                     QStringLiteral("Selecionar tudo")}));
        // The standard buttons of Qt's own dialogs.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
    }

    void navigatorGoesWithTheShell()
    {
        {
            AppWidget shell(false, testRoutes());
            KNavigator<> navigator;
            QVERIFY(navigator.state());
        }
        // Destroying the shell empties the key, and from then on constructing a KNavigator throws
        // instead of holding a dead state.
        QVERIFY(!kGlobalKeyNavigator().currentState());
        QVERIFY_THROWS_EXCEPTION(NavigatorMissing, KNavigator<>());
    }

    void removeAllAndPushFromDialogs()
    {
        AppWidget shell(true, testRoutes());
        // Three dialogs on top of the first route make four entries, which the call below has to
        // reduce to the home page alone.
        for (int i = 0; i < 3; ++i) {
            auto route = Route::dialog([] { return new QLabel("dialog"); });
            [[maybe_unused]] auto result = shell.navigator()->push(std::move(route));
        }
        [[maybe_unused]] auto home = KNavigator<>().removeAllAndPush(Kpages::home);
        const auto routes = shell.navigator()->routes();
        QCOMPARE(routes.size(), std::size_t(1));
        QCOMPARE(routes.front()->name(), QStringLiteral("/home/"));
    }

    void deliveryServiceFollowsTheShell()
    {
        DeliveryEventsService &service = deliveryEventsService();
        const quint64 generation = service.generation();
        QSignalSpy reloaded(&service, &DeliveryEventsService::reloaded);
        {
            AppWidget shell(false, testRoutes());
            QVERIFY(service.isAttached());
            // A reload needs the application to leave the active state first: Inactive then Active
            // gives 1, a repeated Active or a move to Hidden adds nothing, and the next Active
            // gives 2.
            shell.onApplicationStateChanged(Qt::ApplicationInactive);
            shell.onApplicationStateChanged(Qt::ApplicationActive);
            QCOMPARE(reloaded.count(), 1);
            shell.onApplicationStateChanged(Qt::ApplicationActive); // still the same resume
            shell.onApplicationStateChanged(Qt::ApplicationHidden);
            QCOMPARE(reloaded.count(), 1);
            shell.onApplicationStateChanged(Qt::ApplicationActive);
            QCOMPARE(reloaded.count(), 2);
        }
        QVERIFY(!service.isAttached());
        // Detaching raises the generation by one, while attaching and the two resumes leave it as
        // it was.
        QCOMPARE(service.generation(), generation + 1);
    }

    void deliveryAttachIsIdempotent()
    {
        DeliveryEventsService &service = deliveryEventsService();
        service.attach();
        service.attach();
        QVERIFY(service.isAttached());
        const quint64 generation = service.generation();
        // Attachments are not counted, so one detach undoes both calls and moves the generation by
        // one, not two.
        service.detach();
        QVERIFY(!service.isAttached());
        QCOMPARE(service.generation(), generation + 1);
        test::waitFor(service.refresh());
    }

    void deliveryDropsItsStateWhenTheSessionMoves()
    {
        DeliveryEventsService &service = deliveryEventsService();
        QSignalSpy cleared(&service, &DeliveryEventsService::changed);
        service.attach();
        // While attached, a move of the session's epoch makes the service emit changed exactly
        // once.
        VordaSession::changed().setValue(VordaSession::epoch() + 1);
        QCOMPARE(cleared.count(), 1);
        service.detach();
        // Emptied after the detach, so that a signal sent by detaching itself could not be
        // mistaken for a reaction to the session.
        cleared.clear();
        VordaSession::changed().setValue(VordaSession::epoch() + 1);
        QCOMPARE(cleared.count(), 0);
    }
};

QTEST_MAIN(TestAppWidget)
#include "tst_app_widget.moc"
