#pragma once

#include "app/data/tables/table_model.h"
#include "records/orcamento.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace vorda {

class AppActionButton;
class AppFilterChip;
class AppTextSwitcherAtom;
class KeyBadge;
class StatusBadge;
class TabController;
class TableProducts;
class ThemedText;
class TintedIconTile;

// The customer of the sale at the top of the side panel. Outside the history view a tap
// chooses the customer, and the chip beside it switches the unregistered-customer mode.
class CustomerRow : public QWidget {
    Q_OBJECT
public:
    struct Data {
        QString name;
        std::optional<QString> phone;
        bool registered = false;
        bool unregistered = false;
        bool isHistory = false;
    };

    CustomerRow(Data data, std::function<void()> onTap, std::function<void()> onChip, QWidget *parent = nullptr);

    const Data &data() const { return m_data; }
    QString caption() const;
    QString nameLine() const;
    // Tinted with the primary colour: a registered customer is chosen or the mode is set.
    bool highlighted() const { return m_data.registered || m_data.unregistered; }
    AppFilterChip *chip() const { return m_chip; }
    bool hasChevron() const { return !m_data.isHistory; }
    // Runs what a tap on the row runs.
    void tap();
    // Tighter margins for a short panel.
    void setCompact(bool compact);

private:
    Data m_data;
    std::function<void()> m_onTap;
    AppFilterChip *m_chip = nullptr;
};

// The order's observation under the customer; a tap edits it (not in the history view).
class ObservationRow : public QWidget {
    Q_OBJECT
public:
    ObservationRow(std::optional<QString> observation, bool isHistory, std::function<void()> onTap,
                   QWidget *parent = nullptr);

    QString text() const;
    bool isEditable() const { return static_cast<bool>(m_onTap); }
    void tap();
    void setCompact(bool compact);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_observation;
    bool m_isHistory;
    std::function<void()> m_onTap;
};

// A row of equal-width buttons, 8 apart. A button narrower than its label, icon and key
// label drops its icon first, then its key label; its label is never cut.
class PanelButtonRow : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        AppActionButton *button;
        QString icon;
        QString keyLabel;
    };

    explicit PanelButtonRow(std::vector<Entry> entries, QWidget *parent = nullptr);
    // Each button's width for a row this wide.
    static qreal buttonWidth(qreal rowWidth, int count);
    const std::vector<Entry> &entries() const { return m_entries; }
    // Every button shows its icon, its key label, at the row's width now.
    bool showsIcons() const;
    bool showsKeyLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    std::vector<Entry> m_entries;
};

// The panel's footer: the pending subtotal, the sale total (read again from the server)
// and the sale's buttons.
class PanelFooter : public QWidget {
    Q_OBJECT
public:
    PanelFooter(TableModel table, bool isHistory, QWidget *parent = nullptr);

    void setTable(TableModel table);
    const TableModel &table() const { return m_table; }

    // What the total shows now.
    QString totalText() const;
    QString totalCaption() const;
    QString pendingCaption() const;
    // Reads of the sale made so far.
    int reads() const { return m_reads; }
    bool isWaiting() const { return m_waiting; }

    // The buttons on show, by label (null when the button is not shown); for tests and
    // tools, never for the panel's own logic.
    AppActionButton *button(const QString &label) const;
    QWidget *hintRow() const { return m_hint; }

    // The main button's key label and tooltip for the keys configured now.
    static QString mainKeyLabel(bool closed);
    static QString mainToolTip(bool closed);

    // Tighter spacing for a short panel (the buttons keep their heights).
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    void rebuild();
    void updateSummary();

    TableModel m_table;
    bool m_isHistory;
    bool m_compact = false;
    std::optional<Orcamento> m_reRead;
    bool m_waiting = false;
    int m_generation = 0;
    int m_reads = 0;

    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    ThemedText *m_pendingCaption = nullptr;
    ThemedText *m_pendingTotal = nullptr;
    ThemedText *m_total = nullptr;
    QWidget *m_hint = nullptr;
    std::vector<AppActionButton *> m_buttons;
    // The buttons that act on pending items (confirm, continue, clear): enabled while
    // there are any.
    std::vector<AppActionButton *> m_pendingActions;
};

// The sale's side panel: customer, observation, the tab row over the sent and pending
// item lists, and the footer with the totals and the sale's buttons. With isHistory the
// sales history shows it read only, for a closed sale.
class TableInfosSection : public QWidget {
    Q_OBJECT
public:
    TableInfosSection(TableModel table, bool isHistory = false, QWidget *parent = nullptr);
    ~TableInfosSection() override;

    const TableModel &table() const { return m_table; }
    bool isHistory() const { return m_isHistory; }
    void setTable(TableModel table);

    TabController *tabController() const { return m_tabController; }
    TableProducts *tableProducts() const { return m_products; }
    CustomerRow *customerRow() const { return m_customer; }
    ObservationRow *observationRow() const { return m_observation; }
    AppTextSwitcherAtom *tabSwitch() const { return m_switch; }
    StatusBadge *pendingBadge() const { return m_pendingBadge; }
    // The badge's text ("2 pendentes"); empty while it is hidden.
    QString pendingBadgeText() const { return m_pendingText; }
    PanelFooter *footer() const { return m_footer; }

    // Below this height the panel goes compact: tighter rows and footer, compact pending
    // tiles, so that 1366 x 768 and 1440 x 900 screens show three pending items whole.
    static constexpr int kCompactBelow = 820;
    bool isCompact() const { return m_compact; }

    // What the rows show, read afresh from the sale state at each call.
    QString customerName() const;
    std::optional<QString> customerPhone() const;
    bool registeredCustomer() const;
    bool noRegistredCustomer() const;
    std::optional<QString> observation() const;

    // Edits the order's observation in a dialog and saves it (or keeps it for the sale
    // about to be opened).
    QCoro::Task<void> onUpdateObservation();
    // Switches the unregistered-customer mode of the sale (or of the sale about to open).
    QCoro::Task<void> toggleRegistredCustomer();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setCompact(bool compact);
    void tabListener();
    void rebuildRows();
    void updatePendingBadge();

    TableModel m_table;
    bool m_isHistory;
    bool m_compact = false;
    TabController *m_tabController;
    QWidget *m_tabs = nullptr;
    QVBoxLayout *m_column = nullptr;
    CustomerRow *m_customer = nullptr;
    ObservationRow *m_observation = nullptr;
    AppTextSwitcherAtom *m_switch = nullptr;
    StatusBadge *m_pendingBadge = nullptr;
    QString m_pendingText;
    TableProducts *m_products = nullptr;
    PanelFooter *m_footer = nullptr;
};

} // namespace vorda
