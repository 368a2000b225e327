/*
 * Follows a change between the light and dark looks from the toggle button through ThemeProvider
 * to TavroTheme and the stored setting. When a ThemeSwitchHost is registered, the switch first
 * takes a snapshot of the old look, drops requests that arrive meanwhile, then changes the theme
 * and uncovers it by animating over that snapshot. Without a host, or with animations disabled,
 * the theme changes with no reveal. Theme, host registration and store are shared by the process,
 * so init() and cleanup() reset them around each test. The fullscreen button and the logo are
 * covered at the end.
 */
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/core/window/fullscreen_service.h"
#include "app/core/window/window_manager.h"
#include "app/shared/theme_switch/fullscreen_toggle_button.h"
#include "app/shared/theme_switch/tavro_vorda_logo.h"
#include "app/shared/theme_switch/theme_mode_icon.h"
#include "app/shared/theme_switch/theme_provider.h"
#include "app/shared/theme_switch/theme_switch_host.h"
#include "app/shared/theme_switch/theme_toggle_button.h"
#include "design/atoms/app_card.h"
#include "design/theme/tavro_theme.h"
#include "support/same_picture.h"
#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace vorda;
using namespace std::chrono_literals;

class TestThemeSwitch : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScopedAppData> m_data;
    // Parent of the toggle, the content button and the hosts, so resetting it deletes them all.
    // The raw pointers below are valid only from buildWindow() until cleanup().
    std::unique_ptr<QWidget> m_window;
    ThemeToggleButton *m_toggle = nullptr;
    QPushButton *m_content = nullptr;
    int m_clicks = 0;

    // Called by the tests that need a window, not by init(). It returns once the window is
    // exposed, since later steps click in it and grab what it shows.
    void buildWindow()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        auto *layout = new QVBoxLayout(m_window.get());
        m_toggle = new ThemeToggleButton(44, false, m_window.get());
        layout->addWidget(m_toggle, 0, Qt::AlignRight);
        m_content = new QPushButton(QStringLiteral("conteúdo"), m_window.get());
        connect(m_content, &QPushButton::clicked, this, [this] { ++m_clicks; });
        layout->addWidget(m_content, 1);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Blocks until the read completes. A missing or non-boolean value counts as false, so
    // !stored() also holds when nothing has been written yet.
    static bool stored()
    {
        const records::Json value = test::waitFor(Memory1::read(Keys::isDarkThemeMode));
        return value.is_boolean() && value.get<bool>();
    }

private Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<test::ScopedAppData>();
        // The store opens inside the scoped data directory, so that object has to be created
        // first.
        Store::initialize(m_data->appDataPath());
        TavroTheme::instance().setDarkMode(false);
        // This flag is static and disabledAnimationsSwitchAtOnce() leaves it on, so it is put back
        // before each test.
        ThemeSwitchHost::setAnimationsDisabled(false);
        m_clicks = 0;
    }

    void cleanup()
    {
        // The window goes first because a host is its child and unregisters when destroyed; the
        // check on the next line depends on that.
        m_window.reset();
        QVERIFY(!ThemeProvider::hasHost());
        TavroTheme::instance().setDarkMode(false);
        // The store is closed while its data directory object still exists, the reverse of the
        // order in init().
        Store::closeAll();
        m_data.reset();
    }

    void withoutHostTheModeChangesAtOnce()
    {
        QVERIFY(!ThemeProvider::hasHost());
        QSignalSpy changed(&TavroTheme::instance(), &TavroTheme::changed);
        test::waitFor(ThemeProvider::setThemeMode(true));
        QVERIFY(ThemeProvider::isDarkMode());
        QCOMPARE(changed.size(), 1);
        // The mode in force: nothing happens.
        test::waitFor(ThemeProvider::setThemeMode(true));
        QCOMPARE(changed.size(), 1);
    }

    void togglePressSwitchesAndSaves()
    {
        buildWindow();
        // Tooltip and icon name the mode that a press leads to, not the one in force: in the light
        // look they offer the dark one.
        QCOMPARE(m_toggle->toolTip(), QStringLiteral("Usar tema escuro"));
        QCOMPARE(ThemeModeIcon::iconName(false), QStringLiteral("dark_mode"));
        QTest::mouseClick(m_toggle, Qt::LeftButton);
        QTRY_VERIFY(ThemeProvider::isDarkMode());
        // The theme and the saved setting are polled separately, because the write finishes on its
        // own time after the press.
        QTRY_VERIFY(stored());
        QCOMPARE(m_toggle->toolTip(), QStringLiteral("Usar tema claro"));
        QVERIFY(m_toggle->modeIcon()->isDark());
        QTest::mouseClick(m_toggle, Qt::LeftButton);
        QTRY_VERIFY(!ThemeProvider::isDarkMode());
        QTRY_VERIFY(!stored());
    }

    void hostRevealsFromTheButton()
    {
        buildWindow();
        auto *host = new ThemeSwitchHost(m_window.get(), 300ms);
        QVERIFY(ThemeProvider::hasHost());
        // The centre is in global coordinates, which is why it is mapped back into the window
        // before being compared with the host's origin.
        const std::optional<QPointF> origin = widgetCenter(m_toggle);
        QVERIFY(origin);
        // Kept without waiting, so that the test can look at the busy state before the switch
        // completes.
        auto first = ThemeProvider::setThemeMode(true, origin);
        QVERIFY(ThemeProvider::isBusy());
        // A request while the snapshot is being taken is dropped.
        test::waitFor(ThemeProvider::setThemeMode(false));
        // The request completes once the theme has changed, not when the animation ends. From here
        // the provider is free again while the snapshot is still being shown.
        test::waitFor(std::move(first));
        QVERIFY(ThemeProvider::isDarkMode());
        QVERIFY(!ThemeProvider::isBusy());
        QVERIFY(host->hasSnapshot());
        QVERIFY(host->isVisible());
        // The visible host lies over the window's content, and this attribute makes Qt pass
        // pointer events on to the widgets beneath it.
        QVERIFY(host->testAttribute(Qt::WA_TransparentForMouseEvents));
        const QPointF expected = m_window->mapFromGlobal(origin->toPoint());
        QVERIFY(host->origin());
        // One pixel of slack absorbs the rounding of the origin to whole pixels by toPoint().
        QVERIFY(qAbs(host->origin()->x() - expected.x()) <= 1 && qAbs(host->origin()->y() - expected.y()) <= 1);
        // The snapshot is measured in device pixels: a 600 by 400 window at a ratio of 2 needs
        // 1200 by 800.
        QCOMPARE(host->snapshot().size(), m_window->size() * m_window->devicePixelRatio());

        // The content reacts under the reveal.
        QTest::mouseClick(m_content, Qt::LeftButton);
        QCOMPARE(m_clicks, 1);

        // Letting go of the snapshot marks the end of the reveal. The limit is ten times its 300
        // ms, to leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!host->hasSnapshot(), 3000);
        QVERIFY(!host->isVisible());
    }

    void pressWhileSnapshotIsTakenIsDropped()
    {
        buildWindow();
        new ThemeSwitchHost(m_window.get());
        QSignalSpy changed(&TavroTheme::instance(), &TavroTheme::changed);
        QTest::mouseClick(m_toggle, Qt::LeftButton);
        QVERIFY(ThemeProvider::isBusy());
        // No event loop runs between the two presses, so the second one surely arrives while the
        // provider is still busy.
        QTest::mouseClick(m_toggle, Qt::LeftButton);
        QTRY_VERIFY(!ThemeProvider::isBusy());
        QVERIFY(ThemeProvider::isDarkMode());
        QCOMPARE(changed.size(), 1);
        // The setting records the mode in force, whichever press wrote last.
        QTRY_VERIFY(stored());
        // Leaves time for a late write from the dropped press to show up before the setting is
        // read again.
        QTest::qWait(50);
        QVERIFY(stored());
        QCOMPARE(changed.size(), 1);
    }

    void pressDuringRevealSwitchesBackAndRestarts()
    {
        buildWindow();
        // Lengthened so that the second press surely lands inside the reveal.
        auto *host = new ThemeSwitchHost(m_window.get(), 3000ms);
        QTest::mouseClick(m_toggle, Qt::LeftButton);
        QTRY_VERIFY(host->hasSnapshot());
        QVERIFY(ThemeProvider::isDarkMode());
        // Waiting until progress has passed 0.2 gives the later check below 0.2 its meaning: only
        // a restarted reveal can satisfy it.
        QTRY_VERIFY(host->progress() > 0.2);
        // Busy covers the taking of the snapshot and not the animation, which is why a press
        // during the reveal is accepted.
        QVERIFY(!ThemeProvider::isBusy());
        // The cache key identifies a pixmap's contents, so a different key later shows that a
        // fresh snapshot replaced this one.
        const qint64 firstSnapshot = host->snapshot().cacheKey();

        QTest::mouseClick(m_toggle, Qt::LeftButton);
        QTRY_VERIFY(!ThemeProvider::isDarkMode());
        QVERIFY(host->hasSnapshot());
        QVERIFY(host->snapshot().cacheKey() != firstSnapshot);
        QVERIFY(host->progress() < 0.2);
        QVERIFY(host->origin());
        QVERIFY(host->isVisible());
        QTRY_VERIFY(!stored());
        QTRY_VERIFY_WITH_TIMEOUT(!host->hasSnapshot(), 6000);
        QVERIFY(!ThemeProvider::isDarkMode());
    }

    // A switch pressed in one window changes the look of every open one.
    void switchRestylesEveryOpenScreen()
    {
        buildWindow();
        auto *host = new ThemeSwitchHost(m_window.get(), 50ms);
        auto *cardHere = new AppCard(nullptr, m_window.get());
        cardHere->setGeometry(10, 300, 100, 60);
        // A child added to a window that is already visible stays hidden until shown. The card in
        // the other window is added before its show() and needs no such call.
        cardHere->show();
        QWidget other;
        other.resize(200, 200);
        auto *cardThere = new AppCard(nullptr, &other);
        cardThere->setGeometry(10, 10, 100, 60);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        // Renders the widget by itself and reads its middle pixel, (50, 30) for a card of 100 by
        // 60. A host lying over the card is a separate widget and does not enter the picture.
        auto centre = [](QWidget *w) { return QColor(w->grab().toImage().pixel(w->width() / 2, w->height() / 2)); };
        const QColor lightSurface = TavroTheme::appLightTheme().colorScheme.surface;
        const QColor darkSurface = TavroTheme::appDarkTheme().colorScheme.surface;
        // If both surfaces had the same colour, the comparisons below would pass without any
        // restyling.
        QVERIFY(lightSurface != darkSurface);
        QCOMPARE(centre(cardHere), lightSurface);
        QCOMPARE(centre(cardThere), lightSurface);

        QTest::mouseClick(m_toggle, Qt::LeftButton);
        QTRY_VERIFY(ThemeProvider::isDarkMode());
        QTRY_VERIFY(!host->hasSnapshot());
        QCOMPARE(centre(cardHere), darkSurface);
        QCOMPARE(centre(cardThere), darkSurface);
    }

    // Each frame of the reveal repaints only the ring the circle grew by; what is on
    // screen must still be the whole picture: old look outside, new look inside.
    void revealOnScreenMatchesAFullPaint()
    {
        buildWindow();
        auto *host = new ThemeSwitchHost(m_window.get(), 3000ms);
        auto *card = new AppCard(nullptr, m_window.get());
        card->setGeometry(20, 250, 560, 120);
        card->show();
        QTest::qWait(50);
        QTest::mouseClick(m_toggle, Qt::LeftButton);
        QTRY_VERIFY(host->hasSnapshot());
        // The host's animation is a child object, so the test can find it, pause it and set the
        // time itself instead of racing the clock.
        auto *animation = host->findChild<QVariantAnimation *>();
        QVERIFY(animation);
        animation->pause();
        QScreen *screen = m_window->screen();
        // The times stay below the 3000 ms duration, since reaching the end would drop the
        // snapshot. The steps are uneven, so the circle grows by rings of different widths.
        for (const int ms : {0, 150, 400, 700, 1100, 1600, 2200, 2900}) {
            animation->setCurrentTime(ms);
            // The paused reveal holds still: once the queued repaints are flushed (a loaded
            // machine lags behind), the screen must be the full picture; stale pixels stay.
            const auto onScreenIsWhole = [&] {
                // grabWindow() reads the pixels now on the screen, while grab() paints the whole
                // window afresh. They agree only if the partial repaints left nothing stale.
                return test::samePicture(screen->grabWindow(m_window->winId()).toImage(), m_window->grab().toImage());
            };
            QTRY_VERIFY2_WITH_TIMEOUT(onScreenIsWhole(),
                                      qPrintable(QStringLiteral("the screen differs from a full paint at %1 ms").arg(ms)),
                                      3000);
        }
        // Continues from 2900 ms, so about 100 ms remain before the host lets go of the snapshot.
        animation->resume();
        QTRY_VERIFY_WITH_TIMEOUT(!host->hasSnapshot(), 6000);
    }

    void disabledAnimationsSwitchAtOnce()
    {
        buildWindow();
        auto *host = new ThemeSwitchHost(m_window.get());
        // Set after the host was built, so the flag has to be honoured at the time of the switch
        // and not just at construction.
        ThemeSwitchHost::setAnimationsDisabled(true);
        test::waitFor(ThemeProvider::setThemeMode(true, widgetCenter(m_toggle)));
        QVERIFY(ThemeProvider::isDarkMode());
        QVERIFY(!host->hasSnapshot());
        QVERIFY(!host->isVisible());
    }

    void hostGoneUnregisters()
    {
        buildWindow();
        auto *first = new ThemeSwitchHost(m_window.get());
        // The newer host takes over the registration, so deleting the older one must not clear it.
        // Deleting a child also removes it from its parent, so cleanup() does not delete either of
        // them twice.
        auto *second = new ThemeSwitchHost(m_window.get());
        delete first;
        // Only the registered host unregisters.
        QVERIFY(ThemeProvider::hasHost());
        delete second;
        QVERIFY(!ThemeProvider::hasHost());
    }

    void revealPainter()
    {
        // The red pixmap stands for the old look and the blue canvas for the new one already
        // painted beneath it. The painter is called directly, without a window or an animation.
        QPixmap old(100, 100);
        old.fill(Qt::red);
        auto draw = [&](double t, std::optional<QPointF> origin) {
            QImage canvas(100, 100, QImage::Format_ARGB32);
            canvas.fill(Qt::blue);
            QPainter painter(&canvas);
            paintThemeReveal(painter, QRectF(0, 0, 100, 100), old, t, origin);
            return canvas;
        };
        // From the top-left corner: halfway, the near side shows the new look, the far
        // corner the old one.
        QImage half = draw(0.5, QPointF(0, 0));
        // Distances from the origin decide the colours: (10, 10) is about 14 pixels away and (95,
        // 95) about 134, with the farthest corner at about 141. Halfway, the circle's edge must
        // lie between the first two.
        QCOMPARE(QColor(half.pixel(10, 10)), QColor(Qt::blue));
        QCOMPARE(QColor(half.pixel(95, 95)), QColor(Qt::red));
        // At the start all is old; at the end nothing is drawn.
        QCOMPARE(QColor(draw(0.0, QPointF(50, 50)).pixel(50, 10)), QColor(Qt::red));
        // From the centre the corners are about 71 pixels away, so a finished circle has passed
        // (95, 95), which is about 64 away.
        QCOMPARE(QColor(draw(1.0, QPointF(50, 50)).pixel(95, 95)), QColor(Qt::blue));
        // Without an origin the old look fades out over the whole area.
        const QColor faded(draw(0.5, std::nullopt).pixel(95, 95));
        // An even mix of red and blue gives about 128 in each channel, and the range of 101 to 159
        // leaves room for rounding.
        QVERIFY(faded.red() > 100 && faded.red() < 160);
        QVERIFY(faded.blue() > 100 && faded.blue() < 160);
    }

    void fullscreenToggleFollowsTheWindow()
    {
        buildWindow();
        auto *manager = new WindowManager(m_window.get(), m_window.get());
        // The service is a process-wide instance that is handed a manager tied to this window. The
        // last line of the test withdraws it before cleanup() destroys the window.
        FullscreenService::instance().setWindowManager(manager);
        auto *button = new FullscreenToggleButton(40, m_window.get());
        QCOMPARE(button->toolTip(), QStringLiteral("Tela cheia (Ctrl+F11)"));
        QCOMPARE(button->iconName(), QStringLiteral("fullscreen"));
        // A change made by the shortcut shows on the button.
        test::waitFor(FullscreenService::instance().toggle());
        // Polled because the window system may report the new state only after the request has
        // completed.
        QTRY_COMPARE(button->toolTip(), QStringLiteral("Sair da tela cheia (Ctrl+F11)"));
        QCOMPARE(button->iconName(), QStringLiteral("fullscreen_exit"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(button->iconName(), QStringLiteral("fullscreen"));
        FullscreenService::instance().setWindowManager(nullptr);
    }

    void logo()
    {
        TavroVordaLogo logo(68);
        QVERIFY(logo.hasImage());
        QCOMPARE(logo.sizeHint(), QSize(68, 68));
        QCOMPARE(logo.accessibleName(), QStringLiteral("Tavro Vorda"));
        // Dividing by the pixel ratio gives the logical width: at a ratio of 2, an image 136
        // pixels wide counts as 68.
        QCOMPARE(qRound(logo.image().width() / logo.image().devicePixelRatio()), 68);
        TavroVordaLogo missing(96, nullptr, QStringLiteral(":/no/such/logo.png"));
        QVERIFY(!missing.hasImage());
        // A logo whose image cannot be loaded still asks for its full size, so the layout around
        // it does not shift.
        QCOMPARE(missing.sizeHint(), QSize(96, 96));
    }
};

QTEST_MAIN(TestThemeSwitch)
#include "tst_theme_switch.moc"
