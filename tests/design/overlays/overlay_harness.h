/*
 * Shows a real top-level window holding a navigator with one pushed page, and keeps that navigator
 * attached to the global key while the harness lives. The layout has no margins, so navigator and
 * window coordinates agree. Widgets can be placed only after construction, since the pushed
 * route's builder is what sets the page.
 */
#pragma once

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "design/theme/app_fonts.h"
#include "design/theme/tavro_theme.h"
#include "design/theme/tavro_theme_context.h"
#include "support/real_look.h"

#include <QImage>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace vorda::test {

// A window with the app's navigator and one page in a fixed theme; widgets are placed on
// the page by hand so their distance to the window's edges is known.
struct OverlayHarness
{
    std::unique_ptr<QWidget> window;
    NavigatorState *nav = nullptr;
    ThemeScope *page = nullptr;

    explicit OverlayHarness(QSize size, bool dark = false)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        nav = new NavigatorState(window.get());
        layout->addWidget(nav);
        kGlobalKeyNavigator().attach(nav);
        window->resize(size);
        window->show();
        [[maybe_unused]] auto pushed = nav->push(Route::page(QStringLiteral("/home/"), [this, dark] {
            page = new ThemeScope(dark);
            return page;
        }));
        if (!QTest::qWaitForWindowExposed(window.get()))
            QTest::qFail("the overlay window was never shown", __FILE__, __LINE__);
        QCoreApplication::processEvents();
    }
    // Runs before the members are destroyed, so the global key lets go of the navigator while the
    // window still holds a live one.
    ~OverlayHarness() { kGlobalKeyNavigator().detach(nav); }

    template <typename W>
    W *place(W *widget, const QRect &geometry)
    {
        // Setting a parent hides a widget, hence the show() below.
        widget->setParent(page);
        widget->setGeometry(geometry);
        widget->show();
        return widget;
    }

    bool saveShot(const QString &name) const
    {
        return saveGrab(window.get(), name);
    }
};

} // namespace vorda::test
