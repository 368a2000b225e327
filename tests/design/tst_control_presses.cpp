// The station's own controls in the crash reports' "controls the user touched".
#include "app/core/platform/crash_report.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_number_button_atom.h"
#include "app/core/values/text_controller.h"
#include "design/molecules/app_keyboard.h"
#include "app/shared/widgets/app_button.h"
#include "support/real_look.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorda;

namespace {

// The lines of the report's "pressed:" section.
QStringList pressedInReport()
{
    // Writes a new report on the spot, so the list returned covers the presses recorded up to this
    // call.
    const QString path = CrashReporter::writeReport(QStringLiteral("test"), QStringLiteral("x"));
    QFile file(path);
    // An unreadable report gives a one-entry list, so the caller's comparison fails with this text
    // instead of looking like an empty section.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no report")};
    QStringList pressed;
    // A line equal to "pressed:" opens the section, and the first line after it without a
    // two-space indent closes it. The lines "pressed:", "  SALVAR" and "" give just "SALVAR".
    bool inSection = false;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line == QLatin1String("pressed:"))
            inSection = true;
        else if (inSection && line.startsWith(QLatin1String("  ")))
            pressed << line.mid(2);
        else
            inSection = false;
    }
    return pressed;
}

void click(QWidget *control)
{
    // rect() is in the control's own coordinates, which is what mouseClick expects.
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

} // namespace

class TestControlPresses : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        // Each test gets its own directory, made before start() because the reporter is given a
        // path inside it.
        m_dir = std::make_unique<QTemporaryDir>();
        CrashReporter::start(m_dir->filePath(QStringLiteral("reports")), {});
        CrashReporter::bindToUi();
    }
    void cleanup()
    {
        // The reporter stops before its directory goes, since destroying a QTemporaryDir deletes
        // the folder on disk.
        CrashReporter::stop();
        m_dir.reset();
    }

    void pressesAreRecordedByLabel()
    {
        QWidget window;
        auto *finish = new AppActionButton(QStringLiteral("FINALIZAR"), &window);
        finish->setOnPressed([] {});
        // The shortcut must stay out of the record: the label expected below is FINALIZAR, with no
        // F4.
        finish->setShortcut(QStringLiteral("F4"));
        auto *tinted = new AppTintedButton(AppIcon(), QStringLiteral("Histórico"), &window);
        tinted->setOnPressed([] {});
        auto *plain = new AppButton([] {}, std::nullopt, QStringLiteral("SALVAR"), nullptr,
                                    std::nullopt, &window);
        // The card has no text of its own, so its class name is expected in the record.
        auto *card = new AppCard(nullptr, &window);
        card->setOnPressed([] {});
        auto *idle = new AppActionButton(QStringLiteral("SEM AÇÃO"), &window);
        finish->move(0, 0);
        tinted->move(0, 70);
        plain->move(0, 140);
        card->setGeometry(0, 210, 120, 60);
        idle->move(0, 300);
        window.resize(400, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        click(finish);
        click(tinted);
        click(plain);
        click(card);
        click(idle); // no action: nothing ran, nothing to record
        // Return goes to the focused button and must count as a press like a click. That gives the
        // second "Histórico", so repeats are kept and order matters.
        tinted->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tinted, Qt::Key_Return);
        QCOMPARE(pressedInReport(), (QStringList{QStringLiteral("FINALIZAR"),
                                                 QStringLiteral("Histórico"),
                                                 QStringLiteral("SALVAR"),
                                                 QStringLiteral("AppCard"),
                                                 QStringLiteral("Histórico")}));
    }

    void typedDigitsAreNotRecorded()
    {
        // The number keys type into a field (an identification, an amount): only that a
        // key was pressed is kept, never which.
        TextController controller;
        AppKeyboard keypad(&controller);
        keypad.resize(300, 300);
        keypad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&keypad));
        for (const QString &digit : {QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("9")})
            click(keypad.key(digit));
        // Shows that the three clicks really typed, so the digits' absence from the report can't
        // come from missed keys.
        QCOMPARE(controller.text(), QStringLiteral("739"));
        const QStringList pressed = pressedInReport();
        QCOMPARE(pressed, QStringList(3, QStringLiteral("AppNumberButtonAtom")));
    }
};

QTEST_MAIN(TestControlPresses)
#include "tst_control_presses.moc"
