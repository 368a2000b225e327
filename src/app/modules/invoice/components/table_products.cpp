/*
 * Stacks the sent and pending item lists and shows one at a time. The tab controller decides
 * which: its change signal selects the page. The pending-tab flag never touches the stack
 * directly; it asks the controller to move, and the page follows from the controller's signal. The
 * history view has only the sent list, so requests for the second tab are dropped.
 */
#include "app/modules/invoice/components/table_products.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/session/run_context.h"
#include "app/core/state/global_notifier.h"
#include "app/core/state/tab_controller.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/app_decimal_input_formatter.h"
#include "app/core/values/decimal_reader.h"
#include "app/core/values/formatters.h"
#include "app/core/values/text_controller.h"
#include "app/core/values/unidade_enum.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/invoice/components/table_history_products.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_control.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/atoms/panel_surface.h"
#include "design/atoms/themed_icon.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/color_scheme.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>


namespace vorda {

// ---- TableProducts

TableProducts::TableProducts(TabController *tabController, TableModel table, bool isHistory, QWidget *parent)
    : QWidget(parent)
    , m_tabController(tabController)
    , m_table(std::move(table))
    , m_isHistory(isHistory)
{
    setObjectName(QStringLiteral("TableProducts"));
    // Pages are numbered in the order they are added, so the sent list must go in first to match
    // tab 0.
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    // Tab 0: the items sent to the sale.
    m_history = new TableHistoryProducts(m_table, this);
    m_history->setObjectName(QStringLiteral("history-products"));
    m_stack->addWidget(m_history);
    if (!m_isHistory) {
        m_local = new TableLocalProducts(this);
        m_stack->addWidget(m_local);
    }

    if (m_tabController) {
        connect(m_tabController, &TabController::currentChanged, this, &TableProducts::showTab);
        // The signal covers later changes only; this picks up the controller's present tab.
        showTab(m_tabController->index());
    }
    connect(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed, this, &TableProducts::_syncTab);
    // Applies a flag that was set before this widget existed.
    _syncTab();
}

void TableProducts::setTable(TableModel table)
{
    m_table = std::move(table);
    // Only the sent list takes the table; the pending list reads its items from shared state.
    m_history->setTable(m_table);
}

int TableProducts::currentTab() const
{
    return m_stack->currentIndex();
}

void TableProducts::showTab(int index)
{
    // With one tab, index 1 fails the check and the current page stays.
    if (index >= 0 && index < tabCount())
        m_stack->setCurrentIndex(index);
}

void TableProducts::_syncTab()
{
    // Null when none was given or once the controller has been destroyed, as the pointer is
    // guarded.
    if (!m_tabController)
        return;
    // In the history view the pending tab does not exist, so its wish is ignored.
    const int wanted = invoiceProductNotifier().isPendingTab() ? 1 : 0;
    // In the history view a wanted tab of 1 fails 1 < 1, so nothing moves.
    if (wanted < tabCount() && wanted != m_tabController->index() && !m_tabController->indexIsChanging())
        m_tabController->animateTo(wanted);
}

} // namespace vorda
