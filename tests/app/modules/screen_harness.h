/*
 * Builds a running app around one screen and takes it down again within a single object's
 * lifetime. The constructor works from the outside in: data folder, store in that folder, fake
 * server, then the route table and the window with its navigator. A test then pushes a page by
 * route name, reads the top route's name, or saves a server address and has the access layer
 * initialized on it. The destructor also clears state shared by the whole process (session, global
 * notifier, service registry, store), so that the next harness does not inherit it.
 */
#pragma once

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/services/service_registry.h"
#include "app/core/session/vorda_session.h"
#include "app/core/startup/app_binds.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "fakes/fake_back_office.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/scoped_app_data.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace vorda::test {

// A window with the app's navigator, a fresh store and the fake back office on loopback:
// the place the sign-in and setup screens run in tests. Pages not under test are labels
// named after their route. The program's own look is installed, as on a station.
class ScreenHarness {
public:
    explicit ScreenHarness(RouteTable pages = {}, QSize size = QSize(1280, 900))
    {
        appData = std::make_unique<ScopedAppData>();
        // Needs the folder made on the line before; the destructor closes the store again before
        // that folder goes.
        Store::initialize(appData->appDataPath());
        office = std::make_unique<fakes::FakeBackOffice>();
        fakes::registerDefaultRoutes(*office);
        office->listen();

        RouteTable table;
        for (const char *name : {"/home/", "/initial/", "/login/", "/cashDesk/"}) {
            const QString route = QString::fromLatin1(name);
            // Captures the name by value, because the page is built long after this loop has
            // ended.
            table.insert(route, [route] {
                auto *label = new QLabel(route);
                label->setObjectName(route);
                return label;
            });
        }
        // Inserted after the labels, so a caller's page for "/login/" takes the place of the label
        // of that name.
        for (auto it = pages.cbegin(); it != pages.cend(); ++it)
            table.insert(it.key(), it.value());
        auto opened = openNavigatorWindow(std::move(table), size);
        window = std::move(opened.window);
        navigator = opened.navigator;
        QApplication::setActiveWindow(window.get());
        // qFail records the failure without throwing, so the constructor still runs to its end.
        if (!QTest::qWaitForWindowActive(window.get()))
            QTest::qFail("the screen's window never became active", __FILE__, __LINE__);
    }

    ~ScreenHarness()
    {
        // The window goes first, while the services, store and office its pages may use still
        // exist.
        window.reset();
        vorda::test::waitFor(VordaSession::clear());
        globalNotifier().clearState();
        globalNotifier().selectCompany(std::nullopt);
        ServiceRegistry::instance().reset();
        Store::closeAll();
        office.reset();
        appData.reset();
    }

    QWidget *push(const QString &name)
    {
        auto route = navigator->namedRoute(name);
        // Taken before the move, which leaves `route` empty.
        Route *raw = route.get();
        [[maybe_unused]] auto task = navigator->push(std::move(route));
        return raw->content();
    }

    QString topName() const
    {
        Route *top = navigator->topRoute();
        return top ? top->name() : QString();
    }

    void saveServer(const QString &baseUrl, const QString &account)
    {
        // Both values must be stored before the initialization below, which is to find them.
        vorda::test::waitFor(ClientMemory::write(ClientKeys::baseUrl, baseUrl));
        vorda::test::waitFor(ClientMemory::write(ClientKeys::conta, account));
        // As start-up does: the access layer on the saved address.
        vorda::test::waitFor(AppBinds::initialize());
    }

    std::unique_ptr<ScopedAppData> appData;
    std::unique_ptr<fakes::FakeBackOffice> office;
    std::unique_ptr<QWidget> window;
    // Not owned: it belongs with `window` and must not be used once that is gone.
    NavigatorState *navigator = nullptr;
};

} // namespace vorda::test
