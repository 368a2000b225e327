/*
 * Builds the row of product-group chips from a list of groups and ties it to the shared product
 * filter. A press sends a group number to productNotifier(), and the chips are marked from that
 * notifier's groupId() when it emits changed, so the widget keeps no selection of its own. A new
 * list rebuilds the chips and marks them again. -1 stands for no group, both in the filter and in
 * the chip list.
 */
#include "app/modules/invoice/components/groups_section.h"

#include "app/core/navigation/route.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/digits.h"
#include "app/core/values/decimal_reader.h"
#include "app/data/images/image_repository.h"
#include "app/data/products/product_list_notifier.h"
#include "app/data/products/product_repository.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/shared/widgets/focus_node_binding.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/loading_view.h"
#include "design/molecules/responsive_grid.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/drag_scroll_behavior.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vorda {

GroupsSection::GroupsSection(std::optional<std::vector<ProdutoGrupo>> groups, QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_groups(groups.value_or(std::vector<ProdutoGrupo>{}))
{
    setObjectName(QStringLiteral("groupsSection"));
    setFixedHeight(kHeight);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(12);

    m_strip = new QScrollArea(this);
    m_strip->setObjectName(QStringLiteral("groupStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    m_strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row keeps the width its layout asks for (see SetFixedSize below) instead of being fitted
    // to the strip, which is what gives the hidden scroll bar a range to move in.
    m_strip->setWidgetResizable(false);
    m_strip->viewport()->setAutoFillBackground(false);
    m_strip->setFocusPolicy(Qt::NoFocus);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(8);
    m_rowLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_strip->setWidget(m_row);
    m_strip->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_strip->viewport()->installEventFilter(this);
    DragScrollBehavior::install(m_strip);
    outer->addWidget(m_strip, 1);
    if (trailing) {
        trailing->setParent(this);
        outer->addWidget(trailing, 0, Qt::AlignVCenter);
    }

    rebuild();
    connect(&productNotifier(), &ProductListNotifier::changed, this, &GroupsSection::refreshSelection);
}

void GroupsSection::setGroups(std::optional<std::vector<ProdutoGrupo>> groups)
{
    m_groups = groups.value_or(std::vector<ProdutoGrupo>{});
    rebuild();
}

void GroupsSection::rebuild()
{
    // Deleting a chip also takes it out of the layout, so the row is empty before the new chips go
    // in.
    qDeleteAll(m_chips);
    m_chips.clear();
    m_chipGroups.clear();
    QPointer<GroupsSection> self(this);
    const auto add = [&](const QString &label, std::optional<qint64> id) {
        auto *chip = new AppFilterChip(label, m_row);
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setOnPressed([self, id] {
            if (self)
                self->select(id);
        });
        m_rowLayout->addWidget(chip);
        // A hidden widget takes no room in a layout, so the chip has to be shown before
        // adjustSize() measures the row.
        chip->show();
        m_chips << chip;
        m_chipGroups << (id ? int(*id) : -1);
        return chip;
    };
    AppFilterChip *all = add(QStringLiteral("Todos"), std::nullopt);
    all->setIcon(AppIcon{QStringLiteral("grid_view")});
    // "Todos" always shows all groups, also when it is already selected.
    all->setOnPressed([] { productNotifier().updateGroup(-1); });
    for (const ProdutoGrupo &group : m_groups) {
        const QString label = group.descricao ? group.descricao->trimmed() : QStringLiteral("N/A");
        add(label, group.id);
    }
    m_row->adjustSize();
    refreshSelection();
}

void GroupsSection::refreshSelection()
{
    const int selected = productNotifier().groupId();
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setSelected(m_chipGroups[i] == selected);
}

void GroupsSection::select(std::optional<qint64> id)
{
    const int group = id ? int(*id) : -1;
    // A second press on the selected chip clears the filter: with group 7 set, pressing 7 sends -1
    // and pressing 3 sends 3.
    productNotifier().updateGroup(productNotifier().groupId() == group ? -1 : group);
}

bool GroupsSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_strip->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // Touchpads may report pixels while a plain wheel reports just an angle, so the angle is
        // the fallback. With the bar at 100, a delta of 120 gives -20, which is held at 0; a delta
        // of -120 gives 220 if the range allows.
        const int delta = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y();
        if (delta != 0) {
            // The wheel's vertical turn moves the row sideways, at once.
            QScrollBar *bar = m_strip->horizontalScrollBar();
            bar->setValue(std::clamp(bar->value() - delta, bar->minimum(), bar->maximum()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorda
