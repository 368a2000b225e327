/*
 * Shows the items waiting to be sent as a column of tiles, or an empty state when there are none.
 * Each change signal from the shared pending list leads to a full rebuild, which also picks which
 * of the two views is visible. Compact mode alters the margins and goes through the same rebuild,
 * since a tile gets its size mode when it is created. Requests to show the end of the list arrive
 * from the shared scroll controller and drive an animation that moves the scroll bar.
 */
#include "app/modules/invoice/components/table_local_products.h"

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

// ---- TableLocalProducts

TableLocalProducts::TableLocalProducts(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("local-products"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    EmptyStateView::Options empty;
    empty.message = QStringLiteral("Toque em um produto ou digite o código para adicionar.");
    empty.iconSize = 32;
    empty.compact = true;
    m_empty = new EmptyStateView(AppIcon{QStringLiteral("add_shopping_cart")}, QStringLiteral("Nenhum item pendente"),
                                 empty, this);
    m_empty->setObjectName(QStringLiteral("localEmpty"));
    column->addWidget(m_empty, 1);

    // Shares the column with the empty state at the same stretch; as rebuild() shows just one of
    // them, that one gets the full height.
    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("localList"));
    auto *listColumn = new QVBoxLayout(m_list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto *note = linesText(QStringLiteral("Prévia dos preços · combos e brindes são calculados ao enviar."),
                        [](const TavroThemeContext &t) { return t.textStyles().bodySmall.withColor(t.textMuted()); },
                        2, m_list);
    note->setObjectName(QStringLiteral("localPreviewNote"));
    // Kept as a member because setCompact() changes these margins later.
    m_noteBox = new QVBoxLayout;
    auto *noteBox = m_noteBox;
    noteBox->setContentsMargins(12, 12, 12, 12);
    noteBox->addWidget(note);
    listColumn->addLayout(noteBox);

    m_scroll = new QScrollArea(m_list);
    m_scroll->setObjectName(QStringLiteral("localScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Needs no parent here: the scroll area takes ownership in setWidget().
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(12, 8, 12, 8);
    m_rows->setSpacing(8);
    // Keeps a short list at the top. Tiles are inserted by index ahead of this stretch, so it
    // stays last.
    m_rows->addStretch(1);
    m_scroll->setWidget(rows);
    // Must follow setWidget(), which turns the background fill on for the widget it is given.
    rows->setAutoFillBackground(false);
    listColumn->addWidget(m_scroll, 1);
    column->addWidget(m_list, 1);

    connect(&localProducts(), &LocalProductListNotifier::changed, this, &TableLocalProducts::rebuild);
    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(kScrollToEndMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scroll->verticalScrollBar()->setValue(value.toInt());
    });
    connect(&localProductsScrollController(), &ScrollController::endRequested, this, &TableLocalProducts::scrollToEnd);
    // The signal reports later changes only, so items already pending are drawn here.
    rebuild();
}

// Replaces every tile instead of patching the list, so each tile's index matches its item's
// position again. With three items, removing index 1 makes the former index 2 the new index 1.
void TableLocalProducts::rebuild()
{
    // The old tiles may be running the edit that changed the list: they go later.
    for (LocalProductItemTile *tile : m_tiles) {
        tile->retire();
        tile->hide();
        // Leaves the layout at once, though deletion waits for the event loop; otherwise the
        // insert positions below would count old tiles.
        m_rows->removeWidget(tile);
        tile->deleteLater();
    }
    m_tiles.clear();

    const std::vector<LocalProductItem> &items = localProducts().items();
    QWidget *rows = m_scroll->widget();
    for (std::size_t index = 0; index < items.size(); ++index) {
        auto *tile = new LocalProductItemTile(items[index], int(index), rows, m_compact);
        m_rows->insertWidget(int(index), tile);
        m_tiles.push_back(tile);
    }
    m_empty->setVisible(items.empty());
    m_list->setVisible(!items.empty());
}

void TableLocalProducts::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    // Set before rebuild(), which passes it to each new tile.
    m_compact = compact;
    m_rows->setContentsMargins(m_compact ? 8 : 12, m_compact ? 4 : 8, m_compact ? 8 : 12, m_compact ? 4 : 8);
    m_rows->setSpacing(m_compact ? 4 : 8);
    m_noteBox->setContentsMargins(12, m_compact ? 6 : 12, 12, m_compact ? 2 : 12);
    rebuild();
}

void TableLocalProducts::scrollToEnd()
{
    // After the layout has taken the newest tile in, glide to the end rather than jump.
    QPointer<TableLocalProducts> self(this);
    // Waits for the event loop, so that work already under way, such as a rebuild, finishes first.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_scroll)
            return;
        // Brings the content to its new height so that the bar's maximum counts the newest tile.
        if (QWidget *rows = self->m_scroll->widget())
            rows->adjustSize();
        QScrollBar *bar = self->m_scroll->verticalScrollBar();
        QVariantAnimation *animation = self->m_scrollAnimation;
        // A glide still running is dropped, and the new one starts from wherever the bar stands.
        animation->stop();
        // Also covers a list that fits without scrolling, where both are 0.
        if (bar->value() == bar->maximum())
            return;
        animation->setStartValue(bar->value());
        // With the bar at 120 and a maximum of 480, the value runs from 120 to 480.
        animation->setEndValue(bar->maximum());
        animation->start();
    });
}

} // namespace vorda
