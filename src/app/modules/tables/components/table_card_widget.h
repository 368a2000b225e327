#pragma once

#include "app/core/utils/flow_guard.h"
#include "app/data/tables/table_model.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_control.h"
#include "design/overlays/app_context_menu.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace vorda {

class StatusBadge;
class ThemedText;

// What a choice in a tile's menu asks the sale screen to do once the sale is loaded
// (open: nothing more than showing it).
enum class TableCardAction { open, finish, transfer, reopen, print };

namespace table_card {

// The square lock of a tile: an open lock asks for the closing, a closed one reopens.
class LockButton : public AppControl
{
    Q_OBJECT
public:
    LockButton(bool locked, QWidget *parent = nullptr);
    bool isLocked() const { return m_locked; }
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_locked;
};

// The elapsed service time since the sale began, redrawn on every beat of the service
// clock.
class ServiceTimeChip : public QWidget
{
    Q_OBJECT
public:
    ServiceTimeChip(QDateTime start, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setNow(const QDateTime &now);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDateTime m_start;
    QString m_text;
};

// The number of the place on its tone's soft square, leading the tile's menu.
class NumberTile : public QWidget
{
    Q_OBJECT
public:
    NumberTile(const QString &text, const QColor &tone, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_tone;
};

} // namespace table_card

// The tile of one table, order card or counter sale wherever places are listed: number,
// status pill, customer, service time or payments, total. A tap opens the sale screen
// (or hands the model to onSelect); the lock requests the closing or reopens; a long
// press or secondary click opens the menu of what fits the status.
class TableCardWidget : public AppCard
{
    Q_OBJECT

public:
    struct Options
    {
        // The noun of the place: "Mesa", "Comanda", "Balcão".
        QString label = QStringLiteral("Mesa");
        bool showLock = false;
        // When given, a tap hands the model here instead of opening the sale, and the tile
        // has neither menu nor lock.
        std::function<void(const TableModel &)> onSelect{};
        bool compact = false;
        // The payments of the sale in place of the service time.
        bool showPayments = false;
        // The page's guard: a tap, a menu or the lock starts nothing while another flow of
        // the page runs.
        std::optional<FlowGuard> flows{};
    };

    // Pushes the sale screen for a place with the action to run once loaded. The sale
    // screen is above the tile's reach until it is built: the composition root (and
    // tests) set the real opener; without one a debug line is written. Gives back the
    // opener it replaced, for a test to put back (test::ScopedSeam).
    using SaleOpener =
        std::function<void(QWidget *context, const TableModel &table, std::optional<TableCardAction> action)>;
    static SaleOpener setSaleOpener(SaleOpener opener);
    static void openSaleScreen(QWidget *context, const TableModel &table,
                               std::optional<TableCardAction> action = std::nullopt);
    // The reopening flow that asks for confirmation and permission itself and shows its own
    // failures; set like the opener, and gives back the one it replaced.
    using Reopener = std::function<QCoro::Task<void>(TableModel table)>;
    static Reopener setReopener(Reopener reopener);

    TableCardWidget(TableModel table, Options options, QWidget *parent = nullptr);

    const TableModel &table() const { return m_table; }
    // Shows a newer read of the place in this same tile (its number stays).
    void setTable(TableModel table);
    const Options &options() const { return m_options; }

    QColor tone() const;
    QString statusLabel() const;
    QString numberText() const;
    std::optional<QDateTime> startTime() const;
    // Tinted in the dark theme always, in the light one unless the place is free.
    bool isTinted() const;
    bool showsLock() const;
    // The net total shown: the sale's, else the model's, else 0.
    double shownTotal() const;

    static QString statusLabelFor(TableStatus status, const QString &noun);
    static QString numberTextOf(const TableModel &table);
    // The customer to show: none for a free place, a place without a sale, an empty name
    // or the final consumer.
    static std::optional<QString> customerNameOf(const TableModel &table);
    // The local start of a sale from its emission date and "HH:MM" time.
    static std::optional<QDateTime> parseEmission(const std::optional<QString> &date,
                                                  const std::optional<QString> &time);
    static QColor tintedBorder(const QColor &tone, bool dark);
    static QColor tintedBackground(const QColor &tone, bool dark, const QColor &surface);
    // The elapsed time from start to now as the chip writes it ("0m" for a future start).
    static QString elapsedText(const QDateTime &start, const QDateTime &now);

    // The menu as it would open now.
    std::vector<AppContextMenuEntry<TableCardAction>> menuEntries() const;
    QString menuSubtitle(const QDateTime &now) const;
    QString menuLabel() const;
    // Opens the menu and pushes the sale screen for the choice.
    QCoro::Task<void> showActions(AppContextMenuTiming timing = {});
    // The lock: requests the closing when the sale is open for orders, else reopens.
    QCoro::Task<void> toggleClose();

    table_card::LockButton *lockButton() const { return m_lock; }
    table_card::ServiceTimeChip *serviceTimeChip() const { return m_serviceTime; }
    StatusBadge *statusBadge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildBody();
    void applyTint();
    void onTap();
    // Runs the action through the page's guard, when there is one.
    void startFlow(const QString &tag, FlowGuard::Flow flow);

    TableModel m_table;
    Options m_options;
    StatusBadge *m_badge = nullptr;
    table_card::LockButton *m_lock = nullptr;
    table_card::ServiceTimeChip *m_serviceTime = nullptr;
    std::optional<bool> m_tintedFor;
};

} // namespace vorda
