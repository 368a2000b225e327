#include "design/theme/drag_scroll_behavior.h"
#include "support/real_look.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace vorda;

namespace {

// Presses at a point of the widget, moves the pointer by the offset on the screen in
// steps, and lets go, as a finger or a mouse drags.
void drag(QWidget *widget, QPoint at, QPoint by)
{
    const QPointF startGlobal = widget->mapToGlobal(QPointF(at));
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        const QPointF global = startGlobal + QPointF(by) * (qreal(i) / steps);
        QMouseEvent move(QEvent::MouseMove, widget->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, widget->mapFromGlobal(startGlobal + QPointF(by)).toPoint());
}

} // namespace

class TestDragScrollBehavior : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    // The look installs drag scrolling for the whole application: a plain scroll view
    // with buttons moves by the distance dragged, and the button pressed does not click.
    void scrollViewsDragAppWide()
    {
        QVERIFY(DragScrollBehavior::isInstalledOnApplication());
        QScrollArea area;
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        QList<QPushButton *> buttons;
        for (int i = 0; i < 30; ++i) {
            buttons << new QPushButton(QStringLiteral("Mesa %1").arg(i + 1));
            column->addWidget(buttons.last());
        }
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy clicked(buttons[2], &QPushButton::clicked);
        drag(buttons[2], QPoint(20, 10), QPoint(0, -150));
        QCOMPARE(area.verticalScrollBar()->value(), 150);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!buttons[2]->isDown());
        // A click without a drag still clicks.
        QSignalSpy clicked5(buttons[5], &QPushButton::clicked);
        QTest::mouseClick(buttons[5], Qt::LeftButton);
        QCOMPARE(clicked5.count(), 1);
        QCOMPARE(area.verticalScrollBar()->value(), 150);
    }

    // A text editor keeps its drag for selecting text.
    void textEditorsKeepTheirDrag()
    {
        QPlainTextEdit edit;
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("linha %1").arg(i);
        edit.setPlainText(lines.join(QLatin1Char('\n')));
        edit.resize(300, 200);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        drag(edit.viewport(), QPoint(10, 150), QPoint(0, -100));
        QCOMPARE(edit.verticalScrollBar()->value(), 0);
        QVERIFY(edit.textCursor().hasSelection());
    }
};

QTEST_MAIN(TestDragScrollBehavior)
#include "tst_drag_scroll_behavior.moc"
