/*
 * Checks the exact ARGB value that tableStatusColor() gives for four statuses and for no status.
 */
#include "design/theme/table_status_colors.h"

#include <QTest>

using namespace vorda;

class TestTableStatusColors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colours_data()
    {
        QTest::addColumn<int>("status"); // -1: none
        QTest::addColumn<uint>("argb");
        QTest::newRow("open") << int(TableStatus::open) << 0xFF16A34Au;
        QTest::newRow("busy") << int(TableStatus::busy) << 0xFFDC2626u;
        QTest::newRow("closing") << int(TableStatus::closing) << 0xFF7C3AEDu;
        QTest::newRow("closed") << int(TableStatus::closed) << 0xFF2563EBu;
        QTest::newRow("none") << -1 << 0xFF98A2B3u;
    }
    void colours()
    {
        QFETCH(int, status);
        QFETCH(uint, argb);
        // The int column can't hold an empty optional, so a negative number becomes nullopt here.
        const std::optional<TableStatus> given =
            status < 0 ? std::nullopt : std::optional<TableStatus>(TableStatus(status));
        QCOMPARE(tableStatusColor(given).rgba(), argb);
    }
};

// QColor is a plain value, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestTableStatusColors)
#include "tst_table_status_colors.moc"
