/*
 * Builds the side panel of a sale: customer and note rows on top, tabs with the items in the
 * middle, totals and action buttons below. TableInfosSection owns the current table and passes
 * each new one to the rows, the products and the footer, in that order. The rows are replaced
 * whenever the general sale notifier reports a change, while the footer rebuilds itself per table
 * and fetches a fresh total in the background. Edits go the other way: they are saved first, then
 * published through that notifier, which brings them back to the rows.
 */
#include "app/modules/invoice/components/table_infos_section.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/keyboard/keyboard.h"
#include "app/core/state/tab_controller.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/core/values/order_types.h"
#include "app/core/values/text_controller.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/modules/checkout/table_partial_checkout.h"
#include "app/modules/invoice/components/table_products.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_text_switcher_atom.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/atoms/badges.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("TableInfosSection");
constexpr QRgb kPendingAmber = AppPalette::kWarning;
constexpr QRgb kFinishGreen = AppPalette::kSuccess;
constexpr QRgb kCancelRed = AppPalette::kDanger;

// The noun of the sale in texts ("Mesa", "Comanda"...).
QString typeName(const TableModel &table)
{
    // An order type missing from the map falls back to "Mesa".
    return kTypeDescription().value(table.orderType(), QStringLiteral("Mesa"));
}

// "text (F3)", or the text alone when the action has no key.
QString withKey(const QString &text, const QString &key)
{
    return key.isEmpty() ? text : text + QStringLiteral(" (") + key + QLatin1Char(')');
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        else if (QLayout *child = item->layout())
            clearLayout(child);
        delete item;
    }
}

} // namespace

// ---- CustomerRow

CustomerRow::CustomerRow(Data data, std::function<void()> onTap, std::function<void()> onChip, QWidget *parent)
    : QWidget(parent)
    , m_data(std::move(data))
    , m_onTap(m_data.isHistory ? std::function<void()>() : std::move(onTap))
{
    setObjectName(QStringLiteral("customerRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);

    auto *body = new AppControl(this);
    body->setObjectName(QStringLiteral("customerTap"));
    // In the history view m_onTap was left empty by the initialiser, so the control gets no action
    // and tap() does nothing.
    if (m_onTap)
        body->setOnPressed(m_onTap);
    auto *bodyRow = new QHBoxLayout(body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(10);
    auto *icon = new TintedIconTile(
        AppIcon{m_data.unregistered ? QStringLiteral("person_outline") : QStringLiteral("person")}, body);
    icon->setObjectName(QStringLiteral("customerIcon"));
    if (highlighted())
        icon->setColor(TavroThemeContext::of(nullptr).colors().primary);
    else
        icon->setColor(AppPalette::neutral());
    bodyRow->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *captionText = lineText(caption(), [](const TavroThemeContext &t) {
        return t.textStyles().labelSmall.withWeight(600).withLetterSpacing(0.4).withColor(t.textMuted());
    }, body);
    captionText->setObjectName(QStringLiteral("customerCaption"));
    auto *nameText = lineText(nameLine(), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withWeight(600).withColor(t.colors().onSurface);
    }, body);
    nameText->setObjectName(QStringLiteral("customerName"));
    texts->addWidget(captionText);
    texts->addWidget(nameText);
    bodyRow->addLayout(texts, 1);
    if (hasChevron()) {
        auto *chevron = new TintedIconTile(AppIcon{QStringLiteral("chevron_right")}, body);
        chevron->setObjectName(QStringLiteral("customerChevron"));
        chevron->setIconSize(18);
        chevron->setInset(2);
        bodyRow->addWidget(chevron);
    }
    row->addWidget(body, 1);

    // The history view has no chip, so onChip goes unused there.
    if (!m_data.isHistory) {
        m_chip = new AppFilterChip(QStringLiteral("Sem cadastro"), this);
        m_chip->setObjectName(QStringLiteral("unregisteredChip"));
        m_chip->setToolTip(QStringLiteral("Cliente sem cadastro (informar nome e telefone)"));
        // The state comes from the data. A press runs the callback, and the new state arrives with
        // the row that rebuildRows puts in this one's place.
        m_chip->setSelected(m_data.unregistered);
        m_chip->setOnPressed(std::move(onChip));
        row->addWidget(m_chip);
    }
}

QString CustomerRow::caption() const
{
    return m_data.unregistered ? QStringLiteral("CLIENTE SEM CADASTRO") : QStringLiteral("CLIENTE");
}

// A name "Ana" with phone "55" gives "Ana · 55"; a missing or empty phone leaves the name without
// the separator.
QString CustomerRow::nameLine() const
{
    if (m_data.phone && !m_data.phone->isEmpty())
        return m_data.name + QStringLiteral(" · ") + *m_data.phone;
    return m_data.name;
}

void CustomerRow::tap()
{
    // Calling an empty std::function throws, and in the history view it is empty.
    if (m_onTap)
        m_onTap();
}

void CustomerRow::setCompact(bool compact)
{
    // Going from 10 to 6 above and below makes the row 8 pixels lower; the side margins stay.
    layout()->setContentsMargins(12, compact ? 6 : 10, 12, compact ? 6 : 10);
}

// ---- ObservationRow

ObservationRow::ObservationRow(std::optional<QString> observation, bool isHistory, std::function<void()> onTap,
                               QWidget *parent)
    : QWidget(parent)
    , m_observation(std::move(observation))
    , m_isHistory(isHistory)
    , m_onTap(isHistory ? std::function<void()>() : std::move(onTap))
{
    setObjectName(QStringLiteral("observationRow"));
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto *icon = new TintedIconTile(AppIcon{QStringLiteral("sticky_note_2")}, this);
    icon->setIconSize(16);
    icon->setInset(4);
    icon->setColor(AppPalette::neutral());
    row->addWidget(icon, 0, Qt::AlignTop);
    // The same test as in text(), so the stronger style goes with a real note and the muted one
    // with the placeholder.
    const bool has = m_observation && !m_observation->trimmed().isEmpty();
    auto *label = new ThemedText(text(), [has](const TavroThemeContext &t) {
        return has ? t.textStyles().bodySmall.withWeight(500).withColor(t.textSecondary())
                   : t.textStyles().bodySmall.withWeight(400).withColor(t.textMuted());
    }, this);
    label->setObjectName(QStringLiteral("observationText"));
    label->setMaxLines(2);
    label->setMinimumTextWidth(1);
    row->addWidget(label, 1);
    // The pencil follows the callback, like the cursor above: a row that cannot be edited shows
    // neither.
    if (m_onTap) {
        auto *edit = new TintedIconTile(AppIcon{QStringLiteral("edit")}, this);
        edit->setObjectName(QStringLiteral("observationEdit"));
        edit->setIconSize(14);
        edit->setInset(3);
        row->addWidget(edit, 0, Qt::AlignTop);
    }
}

QString ObservationRow::text() const
{
    // A note of blanks alone counts as none, but a real note is returned as it was typed, outer
    // blanks included.
    if (m_observation && !m_observation->trimmed().isEmpty())
        return *m_observation;
    return m_isHistory ? QStringLiteral("Sem observações") : QStringLiteral("Adicionar observação ao pedido");
}

void ObservationRow::tap()
{
    if (m_onTap)
        m_onTap();
}

void ObservationRow::setCompact(bool compact)
{
    layout()->setContentsMargins(12, compact ? 4 : 8, 12, compact ? 4 : 8);
}

void ObservationRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Pressing on the row and releasing outside it does nothing, which lets the user back out of a
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
    // Still valid after tap(): rebuildRows retires a replaced row with deleteLater, so this object
    // outlives the event it is handling.
    QWidget::mouseReleaseEvent(event);
}

void ObservationRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TavroThemeContext t = TavroThemeContext::of(this);
    painter.fillRect(rect(), t.panelColor());
    // The separator takes the last pixel row inside the widget, so no margin is needed for it.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), t.hairline());
}

// ---- PanelButtonRow

PanelButtonRow::PanelButtonRow(std::vector<Entry> entries, QWidget *parent)
    : QWidget(parent)
    , m_entries(std::move(entries))
{
    // The row lays its buttons out itself: their widths follow the row's, never the
    // other way round (a long label must not widen the panel).
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (const Entry &entry : m_entries) {
        // The buttons arrive as children of the footer's content. They must belong to this row,
        // because fit() places them in its coordinates.
        entry.button->setParent(this);
        // Each button drops its icon, then its key label, at the width it gets.
        entry.button->setIcon(AppIcon{entry.icon});
        entry.button->setShortcut(entry.keyLabel);
    }
    fit();
}

bool PanelButtonRow::showsIcons() const
{
    return std::all_of(m_entries.begin(), m_entries.end(),
                       [](const Entry &entry) { return entry.button->showsIcon(); });
}

bool PanelButtonRow::showsKeyLabels() const
{
    // An entry without a key has no label to drop, so it counts as shown; otherwise one unset key
    // would make the whole row report hidden labels.
    return std::all_of(m_entries.begin(), m_entries.end(), [](const Entry &entry) {
        return entry.keyLabel.isEmpty() || entry.button->showsBadge();
    });
}

// The gaps of 8 are taken off before sharing: 320 pixels for three buttons give (320 - 16) / 3 =
// 101.33 each. A count of 0 returns early and avoids the division.
qreal PanelButtonRow::buttonWidth(qreal rowWidth, int count)
{
    if (count <= 0)
        return 0;
    return (rowWidth - 8.0 * (count - 1)) / count;
}

QSize PanelButtonRow::sizeHint() const
{
    // With a width hint of 0 the labels cannot push the panel wider. The height of 44 is what the
    // fixed vertical policy holds the row to.
    return QSize(0, 44);
}

QSize PanelButtonRow::minimumSizeHint() const
{
    return QSize(0, 44);
}

void PanelButtonRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

// Places the buttons from left to right. With a row of 320 and three buttons, each is 101 wide and
// x runs 0, 109.33, 218.67. x advances by the unrounded share, so the fractions lost in w do not
// add up to a growing gap at the right end.
void PanelButtonRow::fit()
{
    const qreal each = buttonWidth(width(), int(m_entries.size()));
    qreal x = 0;
    for (const Entry &entry : m_entries) {
        // A row narrower than its gaps gives a negative share, for example (10 - 16) / 3 = -2,
        // which becomes 0.
        const int w = std::max(0, int(std::floor(each)));
        entry.button->setButtonWidth(w);
        // The box takes the button's share; its shadow may spill into the gaps.
        const QMarginsF m = entry.button->shadowMargins();
        // The widget is larger than the visible button by its shadow. With a left margin of 4 the
        // first one starts at -4, so its box still begins at 0.
        entry.button->setGeometry(int(std::round(x - m.left())), 0, int(std::ceil(w + m.left() + m.right())), height());
        x += each + 8;
    }
}

// ---- PanelFooter

PanelFooter::PanelFooter(TableModel table, bool isHistory, QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
    , m_isHistory(isHistory)
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("panelFooter"));
    m_column->setContentsMargins(14, 12, 14, 12);
    m_column->setSpacing(0);
    followThemeChanges(this);
    // Sending switches the item list, so a send is followed by a fresh total.
    connect(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed, this, [this] { load(); });
    // Pending items change the captions and which buttons are enabled, not the layout, so the
    // labels are updated without a rebuild.
    connect(&localProducts(), &LocalProductListNotifier::changed, this, &PanelFooter::updateSummary);
    // The labels are created first, with the total the table already carries; the read then
    // corrects that figure in place when it returns.
    rebuild();
    load();
}

// With finishing on F4 and direct finishing on F5 an unfinished sale shows "F4/F5". A closed sale
// shows F4 alone, as does a direct key that is unset or has the same label.
QString PanelFooter::mainKeyLabel(bool closed)
{
    const QString finish = keyboardKeyLabel(Keyboard::finishInvoice);
    if (closed)
        return finish;
    const QString direct = keyboardKeyLabel(Keyboard::directFinish);
    if (direct.isEmpty() || direct == finish)
        return finish;
    return finish + QLatin1Char('/') + direct;
}

// Explains the two keys, so it stays empty when there is one: on a closed sale or with no direct
// key set.
QString PanelFooter::mainToolTip(bool closed)
{
    const QString direct = keyboardKeyLabel(Keyboard::directFinish);
    if (closed || direct.isEmpty())
        return QString();
    return keyboardKeyLabel(Keyboard::finishInvoice) + QStringLiteral(": confirma e imprime o fechamento · ") + direct
        + QStringLiteral(": recebe direto, sem confirmação e sem imprimir");
}

void PanelFooter::setCompact(bool compact)
{
    // Going on would recreate every button, so an unchanged mode stops here.
    if (m_compact == compact)
        return;
    m_compact = compact;
    m_column->setContentsMargins(14, compact ? 8 : 12, 14, compact ? 8 : 12);
    rebuild();
}

// Tells a changed sale from a refreshed one. A table that differs just in its customer rebuilds
// the widgets; one with another sale id, status or net value also starts a new read. The old
// values are taken before the move replaces them.
void PanelFooter::setTable(TableModel table)
{
    const std::optional<qint64> oldId = m_table.invoice() ? m_table.invoice()->id : std::nullopt;
    const std::optional<qint64> newId = table.invoice() ? table.invoice()->id : std::nullopt;
    const std::optional<double> oldTotal = m_table.invoice() ? m_table.invoice()->valorLiquido : std::nullopt;
    const std::optional<double> newTotal = table.invoice() ? table.invoice()->valorLiquido : std::nullopt;
    const bool same = oldId == newId && m_table.status() == table.status() && oldTotal == newTotal;
    m_table = std::move(table);
    // Needed even for the same sale: the button callbacks hold a copy of the table from the last
    // rebuild and would go on acting on the old one.
    rebuild();
    if (!same)
        load();
}

void PanelFooter::load()
{
    // Raised on every path, including the free table that starts no read, so the answer to an
    // earlier request cannot bring back the total of the sale before.
    const int generation = ++m_generation;
    if (!m_table.invoice() && m_table.status() == TableStatus::open) {
        // A free table has nothing to read.
        m_reRead.reset();
        m_waiting = false;
        updateSummary();
        return;
    }
    m_waiting = true;
    ++m_reads;
    // Shows the waiting state at once. totalText() prints the placeholder just for a table that
    // has no sale to take a figure from; the others keep showing their known total.
    updateSummary();
    const bool displayClosed = m_isHistory || m_table.status() == TableStatus::closed;
    // The lambda captures nothing on purpose of lifetime: it is gone when load() returns, while
    // the coroutine is still suspended. Parameters are copied into the coroutine's frame and live
    // as long as it does.
    const auto read = [](QPointer<PanelFooter> self, TableModel table, bool displayClosed,
                         int generation) -> QCoro::Task<void> {
        std::optional<Orcamento> sale;
        bool failed = false;
        try {
            sale = co_await InvoiceRepository::getInvoiceByTable(table, false, displayClosed);
        } catch (...) {
            // A failed read leaves the total the model carries; nothing is shown.
            failed = true;
        }
        // Only the latest read counts.
        if (!self || self->m_generation != generation)
            co_return;
        // Cleared for a failure as well, or the placeholder would stay. A failed read also drops
        // the earlier reading, so totalText() falls back to the table's own value instead of an
        // outdated one.
        self->m_waiting = false;
        if (!failed)
            self->m_reRead = sale;
        else
            self->m_reRead.reset();
        self->updateSummary();
    };
    launchTask(read(QPointer<PanelFooter>(this), m_table, displayClosed, generation), kTag);
}

QString PanelFooter::totalText() const
{
    if (m_waiting && !m_table.invoice() && m_table.status() != TableStatus::open)
        return QStringLiteral("R$ …");
    // The fresh reading wins over the table: 80 read and 75 in the table show 80. A reading
    // without a net value leaves 75, and with neither the total is 0.
    std::optional<double> total = m_reRead ? m_reRead->valorLiquido : std::nullopt;
    if (!total && m_table.invoice())
        total = m_table.invoice()->valorLiquido;
    return DoubleFormater::toMoney(total.value_or(0));
}

QString PanelFooter::totalCaption() const
{
    // A counter sale has no noun of its own here; the others read, for example, "TOTAL DA MESA".
    if (m_table.isCounter())
        return QStringLiteral("TOTAL DA VENDA");
    return QStringLiteral("TOTAL DA ") + typeName(m_table).toUpper();
}

QString PanelFooter::pendingCaption() const
{
    // Counts the entries of the pending list, not their quantities. 1 gives "ITEM", while 0 and 2
    // give "ITENS".
    const int count = int(localProducts().items().size());
    return QStringLiteral("PENDENTES · ") + QString::number(count)
        + (count == 1 ? QStringLiteral(" ITEM") : QStringLiteral(" ITENS"));
}

// Finds a button by its exact label among those built for the current state. The main button's
// label changes with the sale, so "Finalizar" gives null once the table is closed.
AppActionButton *PanelFooter::button(const QString &label) const
{
    for (AppActionButton *button : m_buttons) {
        if (button && button->label() == label)
            return button;
    }
    return nullptr;
}

// Brings the existing widgets up to date without rebuilding them. It runs when the pending list
// changes, around each read, and at the end of rebuild().
void PanelFooter::updateSummary()
{
    const int count = int(localProducts().items().size());
    // The two pending labels are created together and are both missing in the history view, so one
    // test covers them.
    if (m_pendingCaption) {
        m_pendingCaption->setText(pendingCaption());
        m_pendingTotal->setText(DoubleFormater::toMoney(localProductsTotal(localProducts().items())));
        const bool any = count > 0;
        const auto style = [any](const TavroThemeContext &t) {
            return t.textStyles().titleMedium.withWeight(700).withColor(any ? t.textSecondary() : t.textMuted());
        };
        m_pendingTotal->setStyleFunction(style);
    }
    if (m_total)
        m_total->setText(totalText());
    // The buttons that act on pending items follow the list.
    for (AppActionButton *pendingAction : m_pendingActions)
        pendingAction->setEnabled(count > 0);
}

// Throws the content away and builds it again from m_table, because which buttons exist, and their
// labels and callbacks, depend on the status, the kind of sale and the compact mode. m_waiting and
// m_reRead are untouched, so a total already read survives.
void PanelFooter::rebuild()
{
    if (m_content) {
        m_column->removeWidget(m_content);
        // Deleted once control is back in the event loop, so a rebuild reached from one of these
        // buttons does not destroy it in the middle of its press.
        m_content->deleteLater();
    }
    // The pointers go together with the widgets. updateSummary() walks m_pendingActions without
    // testing the entries, so an old one left there would be used after its deletion.
    m_buttons.clear();
    m_pendingActions.clear();
    m_pendingCaption = nullptr;
    m_pendingTotal = nullptr;
    m_hint = nullptr;

    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_column->addWidget(m_content);

    // The callbacks below copy this value and so act on the table the buttons were built for,
    // whatever m_table holds later.
    const TableModel table = m_table;
    const bool closed = table.status() == TableStatus::closed;
    const bool counter = table.isCounter();
    const QString noun = typeName(table);
    // For the two flows that need the footer as a widget. They may be started after it is gone, so
    // each tests the pointer first.
    QPointer<PanelFooter> self(this);

    // Summary: pending items on the left, the sale total on the right.
    auto *summary = new QHBoxLayout;
    summary->setSpacing(12);
    if (!m_isHistory) {
        auto *left = new QVBoxLayout;
        left->setSpacing(2);
        m_pendingCaption = lineText(pendingCaption(), [](const TavroThemeContext &t) {
            return t.textStyles().labelSmall.withWeight(600).withLetterSpacing(0.4).withColor(t.textMuted());
        }, m_content);
        m_pendingCaption->setObjectName(QStringLiteral("pendingCaption"));
        // Left empty here: updateSummary() at the end sets both the amount and the colour that
        // depends on the pending count.
        m_pendingTotal = lineText(QString(), [](const TavroThemeContext &t) {
            return t.textStyles().titleMedium.withWeight(700).withColor(t.textMuted());
        }, m_content);
        m_pendingTotal->setObjectName(QStringLiteral("pendingTotal"));
        left->addWidget(m_pendingCaption);
        left->addWidget(m_pendingTotal);
        summary->addLayout(left);
    }
    summary->addStretch(1);
    auto *right = new QVBoxLayout;
    right->setSpacing(2);
    auto *caption = lineText(totalCaption(), [](const TavroThemeContext &t) {
        return t.textStyles().labelSmall.withWeight(600).withLetterSpacing(0.4).withColor(t.textMuted());
    }, m_content);
    caption->setObjectName(QStringLiteral("totalCaption"));
    caption->setAlignment(Qt::AlignRight);
    m_total = lineText(totalText(), [](const TavroThemeContext &t) {
        return t.textStyles().headlineSmall.withSize(22).withWeight(700).withColor(t.colors().onSurface);
    }, m_content);
    m_total->setObjectName(QStringLiteral("saleTotal"));
    m_total->setAlignment(Qt::AlignRight);
    right->addWidget(caption, 0, Qt::AlignRight);
    right->addWidget(m_total, 0, Qt::AlignRight);
    summary->addLayout(right);
    column->addLayout(summary);

    // The history view ends with the totals. It has no buttons, so the lists cleared above stay
    // empty.
    if (m_isHistory) {
        updateSummary();
        return;
    }
    const int gap = m_compact ? 6 : 8;
    column->addSpacing(m_compact ? 8 : 12);

    // Each button is registered as it is made, which is how button() can find it later.
    const auto makeButton = [this](const QString &label, qreal height) {
        auto *button = new AppActionButton(label, m_content);
        button->setButtonHeight(height);
        m_buttons.push_back(button);
        return button;
    };

    // A part belongs to a sale already under way at a table, so other order types and free tables
    // get no such button. On a closed sale the button stays, under a label about documents.
    if (table.orderType() == kOrderTypeTable && table.status() != TableStatus::open) {
        auto *parts = makeButton(closed ? QStringLiteral("Partes / documentos") : QStringLiteral("Pagar parte / histórico"),
                                 44);
        parts->setObjectName(QStringLiteral("partsButton"));
        parts->setIcon(AppIcon{QStringLiteral("call_split")});
        parts->setOutlined(true);
        parts->setOnPressed([self, table] {
            if (self)
                InvoiceController::startFlow([=] { return showTablePartialCheckout(self, table); });
        });
        column->addWidget(parts);
        column->addSpacing(gap);
    }

    auto *mainRow = new QHBoxLayout;
    mainRow->setSpacing(8);
    // Without this button the main one is alone in the row and takes its full width; otherwise the
    // equal stretch gives each half.
    if (!closed) {
        auto *confirm = makeButton(QStringLiteral("Confirmar itens"), 60);
        confirm->setObjectName(QStringLiteral("confirmButton"));
        m_pendingActions.push_back(confirm);
        confirm->setIcon(AppIcon{QStringLiteral("check")});
        confirm->setShortcut(keyboardKeyLabel(Keyboard::confirmProducts));
        confirm->setOnPressed([table] { InvoiceController::startFlow([=] { return InvoiceController::onConfirmProducts(table); }); });
        mainRow->addWidget(confirm, 1);
    }
    // Closed is tested first, so a closed counter sale reads "Pagamentos" and not "Receber".
    const QString mainLabel = closed ? QStringLiteral("Pagamentos")
        : counter                    ? QStringLiteral("Receber")
                                     : QStringLiteral("Finalizar");
    auto *finish = makeButton(mainLabel, 60);
    finish->setObjectName(QStringLiteral("mainButton"));
    finish->setIcon(AppIcon{QStringLiteral("point_of_sale")});
    finish->setColor(closed ? TavroThemeContext::of(this).colors().primary : QColor::fromRgba(kFinishGreen));
    finish->setShortcut(mainKeyLabel(closed));
    finish->setToolTip(mainToolTip(closed));
    // A free table has no sale to finish, even when items are pending; they have to be confirmed
    // first.
    finish->setEnabled(table.status() != TableStatus::open);
    finish->setOnPressed([table] { InvoiceController::startFlow([=] { return InvoiceController::finishConfirmation(table); }); });
    mainRow->addWidget(finish, 1);
    column->addLayout(mainRow);
    column->addSpacing(gap);

    std::vector<PanelButtonRow::Entry> small;
    // Differs from "Confirmar itens" by the false in its call, the variant that stays on the sale.
    // A counter sale does not offer it.
    if (!closed && !counter) {
        const QString key = keyboardKeyLabel(Keyboard::confirmProductsAndContinue);
        auto *next = makeButton(QStringLiteral("Continuar"), 44);
        next->setObjectName(QStringLiteral("continueButton"));
        m_pendingActions.push_back(next);
        next->setOutlined(true);
        next->setCompact(true);
        next->setToolTip(withKey(QStringLiteral("Confirma os itens e permanece na ") + noun, key));
        next->setOnPressed([table] { InvoiceController::startFlow([=] { return InvoiceController::onConfirmProducts(table, false); }); });
        // The icon and key go into the entry rather than onto the button, because PanelButtonRow
        // sets them itself before it fits the widths.
        small.push_back({next, QStringLiteral("play_arrow"), key});
    }
    if (!closed) {
        const QString key = keyboardKeyLabel(Keyboard::clearProducts);
        auto *clear = makeButton(QStringLiteral("Limpar"), 44);
        clear->setObjectName(QStringLiteral("clearButton"));
        m_pendingActions.push_back(clear);
        clear->setOutlined(true);
        clear->setCompact(true);
        clear->setToolTip(withKey(QStringLiteral("Limpa os itens pendentes"), key));
        // The pending list is shared and not tied to a table, so this callback captures none.
        clear->setOnPressed([] { InvoiceController::startFlow([=] { return InvoiceController::onClearProducts(); }); });
        small.push_back({clear, QStringLiteral("cleaning_services"), key});
    }
    {
        const QString key = keyboardKeyLabel(Keyboard::cancelInvoice);
        auto *cancel = makeButton(QStringLiteral("Cancelar"), 44);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setOutlined(true);
        cancel->setCompact(true);
        cancel->setColor(QColor::fromRgba(kCancelRed));
        cancel->setToolTip(withKey(QStringLiteral("Cancela a ") + noun, key));
        // Pending items alone are not a sale: until the table has one there is nothing to cancel.
        cancel->setEnabled(table.invoice().has_value());
        cancel->setOnPressed([self, table] {
            if (self)
                InvoiceController::startFlow([=] { return InvoiceController::cancelInvoiceFlow(self, table); });
        });
        small.push_back({cancel, QStringLiteral("block"), key});
    }
    // Holds one button for a closed sale, two for an unfinished counter sale and three for the
    // others; the row shares its width among whatever it gets.
    auto *smallRow = new PanelButtonRow(std::move(small), m_content);
    smallRow->setObjectName(QStringLiteral("smallButtons"));
    column->addWidget(smallRow);

    if (!closed) {
        column->addSpacing(gap);
        m_hint = new QWidget(m_content);
        m_hint->setObjectName(QStringLiteral("directFinishHint"));
        auto *hintRow = new QHBoxLayout(m_hint);
        hintRow->setContentsMargins(0, 0, 0, 0);
        hintRow->setSpacing(6);
        hintRow->addStretch(1);
        const QString direct = keyboardKeyLabel(Keyboard::directFinish);
        if (!direct.isEmpty())
            hintRow->addWidget(new KeyBadge(direct, m_hint));
        hintRow->addWidget(lineText(QStringLiteral("recebe direto, sem confirmação e sem imprimir"),
                                [](const TavroThemeContext &t) {
                                    return t.textStyles().bodySmall.withColor(t.textMuted());
                                },
                                m_hint));
        hintRow->addStretch(1);
        column->addWidget(m_hint);
    }
    // Fills the pending total and disables the pending actions when the list is empty. Without it
    // the new buttons would stay enabled until the next change of the list.
    updateSummary();
}

void PanelFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TavroThemeContext t = TavroThemeContext::of(this);
    painter.fillRect(rect(), t.panelColor());
    painter.fillRect(QRectF(0, 0, width(), 1), t.hairline());
}

// ---- TableInfosSection

TableInfosSection::TableInfosSection(TableModel table, bool isHistory, QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
    , m_isHistory(isHistory)
    , m_tabController(new TabController(isHistory ? 1 : 2, 0, this))
{
    setObjectName(QStringLiteral("TableInfosSection"));
    followThemeChanges(this);
    m_column = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the border drawn in paintEvent.
    m_column->setContentsMargins(1, 1, 1, 1);
    m_column->setSpacing(0);

    connect(m_tabController, &TabController::changed, this, &TableInfosSection::tabListener);
    // Called while the column is empty, so the rows take positions 0 and 1 and everything added
    // later goes below them.
    rebuildRows();

    if (!m_isHistory) {
        auto *tabs = new QWidget(this);
        m_tabs = tabs;
        tabs->setObjectName(QStringLiteral("tabRow"));
        auto *tabRow = new QHBoxLayout(tabs);
        tabRow->setContentsMargins(12, 8, 12, 8);
        tabRow->setSpacing(8);
        m_switch = new AppTextSwitcherAtom(QStringLiteral("Histórico"), QStringLiteral("Atual"),
                                           m_tabController->index() == 1, m_tabController, tabs);
        m_switch->setObjectName(QStringLiteral("tabSwitch"));
        QPointer<TabController> tabsController(m_tabController);
        // true stands for "Atual", which is tab 1, and false for "Histórico", tab 0. tabListener()
        // uses the same mapping.
        m_switch->setOnChanged([tabsController](bool current) {
            if (tabsController)
                tabsController->animateTo(current ? 1 : 0);
        });
        tabRow->addWidget(m_switch);
        tabRow->addStretch(1);
        m_pendingBadge = new StatusBadge(QString(), QColor::fromRgba(kPendingAmber), tabs);
        m_pendingBadge->setObjectName(QStringLiteral("pendingBadge"));
        tabRow->addWidget(m_pendingBadge);
        m_column->addWidget(tabs);
        connect(&localProducts(), &LocalProductListNotifier::changed, this, &TableInfosSection::updatePendingBadge);
        updatePendingBadge();
    }

    m_products = new TableProducts(m_tabController, m_table, m_isHistory, this);
    m_column->addWidget(m_products, 1);
    m_footer = new PanelFooter(m_table, m_isHistory, this);
    m_column->addWidget(m_footer);

    // The rows read the sale state (the cached customer, flag and observation).
    connect(&generalInvoiceNotifier(), &GeneralInvoiceNotifier::changed, this, &TableInfosSection::rebuildRows);
}

TableInfosSection::~TableInfosSection()
{
    // The controller is a child, so it is destroyed after this body has run. Cutting the
    // connection first keeps a late signal from calling tabListener() on a section that is already
    // half gone.
    disconnect(m_tabController, nullptr, this, nullptr);
}

void TableInfosSection::setTable(TableModel table)
{
    // Stored first, because rebuildRows() reads the name, phone and note through m_table.
    m_table = std::move(table);
    rebuildRows();
    m_products->setTable(m_table);
    m_footer->setTable(m_table);
}

void TableInfosSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Decided by the section's own height, so a short window switches to tighter margins and a
    // taller one switches back.
    setCompact(height() < kCompactBelow);
}

void TableInfosSection::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    m_customer->setCompact(compact);
    m_observation->setCompact(compact);
    // The history view has no tab row, and localItems() below can be null as well.
    if (m_tabs)
        m_tabs->layout()->setContentsMargins(12, compact ? 3 : 8, 12, compact ? 3 : 8);
    if (TableLocalProducts *local = m_products->localItems())
        local->setCompact(compact);
    m_footer->setCompact(compact);
}

void TableInfosSection::tabListener()
{
    // Once per choice: the move has to settle first.
    if (m_tabController->indexIsChanging())
        return;
    invoiceProductNotifier().changeProductListTab(m_tabController->index() == 1);
}

// The name on the sale comes first, then the customer cached before a sale exists, then the text
// for an unnamed consumer.
QString TableInfosSection::customerName() const
{
    std::optional<QString> name = m_table.invoice() ? m_table.invoice()->clienteNome : std::nullopt;
    if (!name) {
        const std::optional<Pessoa> &cached = generalInvoiceNotifier().cachedCustomer();
        if (cached)
            name = cached->razaoSocial;
    }
    return abbreviateName(name.value_or(QStringLiteral("CONSUMIDOR FINAL")), 3);
}

std::optional<QString> TableInfosSection::customerPhone() const
{
    if (m_table.invoice() && m_table.invoice()->entregaTelefoneCliente)
        return m_table.invoice()->entregaTelefoneCliente;
    const std::optional<Pessoa> &cached = generalInvoiceNotifier().cachedCustomer();
    return cached ? cached->telefone : std::nullopt;
}

bool TableInfosSection::registeredCustomer() const
{
    // Id 1 counts as not registered, the same as a missing id: 7 gives true, 1 gives false.
    return m_table.invoice() && m_table.invoice()->clienteId && *m_table.invoice()->clienteId != 1;
}

bool TableInfosSection::noRegistredCustomer() const
{
    // Asks the shared sale state rather than m_table. A flag present on the sale decides even when
    // it is false; the cached one counts when the sale has none.
    const GeneralInvoiceNotifier &state = generalInvoiceNotifier();
    if (state.table() && state.table()->invoice() && state.table()->invoice()->clienteSemCadastro)
        return *state.table()->invoice()->clienteSemCadastro;
    return state.cachedNoRegistredCustomer().value_or(false);
}

std::optional<QString> TableInfosSection::observation() const
{
    // The shared sale comes first, then the note cached before a sale exists, then this section's
    // own table. An empty note that is present still wins, so clearing a note does not bring back
    // an older one.
    const GeneralInvoiceNotifier &state = generalInvoiceNotifier();
    if (state.table() && state.table()->invoice() && state.table()->invoice()->observacoes)
        return state.table()->invoice()->observacoes;
    if (state.cachedObs())
        return state.cachedObs();
    return m_table.invoice() ? m_table.invoice()->observacoes : std::nullopt;
}

// Creates both rows anew from the current state. They take their data when constructed, so a
// changed customer or note needs new ones.
void TableInfosSection::rebuildRows()
{
    QPointer<TableInfosSection> self(this);
    CustomerRow::Data data;
    data.name = customerName();
    data.phone = customerPhone();
    data.registered = registeredCustomer();
    data.unregistered = noRegistredCustomer();
    data.isHistory = m_isHistory;
    // The callbacks go through self and read m_table when clicked, so they act on the table of
    // that moment.
    auto *customer = new CustomerRow(
        std::move(data),
        [self] {
            if (self)
                launchTask(InvoiceController::onSelectCustomer(self->m_table), kTag);
        },
        [self] {
            if (self)
                launchTask(self->toggleRegistredCustomer(), kTag);
        },
        this);
    auto *observationRow = new ObservationRow(observation(), m_isHistory, [self] {
        if (self)
            launchTask(self->onUpdateObservation(), kTag);
    }, this);
    // The two rows are created together, so testing one is enough. Later calls put the new rows in
    // the old places, and deleteLater lets a row whose click led here finish its event.
    if (m_customer) {
        m_column->replaceWidget(m_customer, customer);
        m_customer->deleteLater();
        m_column->replaceWidget(m_observation, observationRow);
        m_observation->deleteLater();
    } else {
        m_column->insertWidget(0, customer);
        m_column->insertWidget(1, observationRow);
    }
    m_customer = customer;
    m_observation = observationRow;
    // New rows start with the roomy margins, so the current mode has to be applied again.
    m_customer->setCompact(m_compact);
    m_observation->setCompact(m_compact);
}

void TableInfosSection::updatePendingBadge()
{
    if (!m_pendingBadge)
        return;
    const int count = int(localProducts().items().size());
    // 1 gives "1 pendente" and 3 gives "3 pendentes"; with 0 the text is empty and the badge is
    // hidden.
    m_pendingText = count > 0 ? QString::number(count) + QStringLiteral(" pendente")
            + (count == 1 ? QString() : QStringLiteral("s"))
                              : QString();
    m_pendingBadge->setVisible(count > 0);
    m_pendingBadge->setLabel(m_pendingText);
}

QCoro::Task<void> TableInfosSection::onUpdateObservation()
{
    QPointer<TableInfosSection> self(this);
    // Copied before the first wait. While the dialog is open the section may get another table,
    // and the note must go to the sale it was opened for.
    const TableModel table = m_table;
    if (table.status() == TableStatus::closed) {
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Orçamento fechado"), {.seconds = 1.5});
        co_return;
    }
    // Shared between the dialog's content factory and this coroutine, because the text is read
    // after the dialog has closed.
    auto text = std::make_shared<TextController>(observation().value_or(QString()));
    ConfirmationDialogOptions<bool> options;
    options.subtitle = QStringLiteral("Impressa junto com os itens na produção");
    options.icon = AppIcon{QStringLiteral("sticky_note_2")};
    options.widthRatio = 1 / 1.7;
    options.maxWidth = 640;
    // The answer says just that the user confirmed; the typed text is taken from the controller.
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    options.contentWidget = [text] {
        auto *field = new AppTextfieldAtom(text.get());
        field->setObjectName(QStringLiteral("observationField"));
        field->setHint(QStringLiteral("Ex.: sem cebola, entregar na mesa 2…"));
        field->setPrefixIcon(AppIcon{QStringLiteral("sticky_note_2")});
        // A text keyboard: Enter confirms the dialog, Shift+Enter breaks the line.
        field->setMinLines(3);
        field->setMaxLines(6);
        field->setAutofocus(true);
        field->setFontSize(16);
        return field;
    };
    const std::optional<bool> confirmed =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Observação do pedido"), std::move(options));
    // Covers both a refusal and a dialog left without an answer, since an empty optional also
    // differs from true.
    if (confirmed != true)
        co_return;
    const QString typed = text->text();
    const bool saved = co_await loadingWrapper([table, typed]() -> QCoro::Task<void> {
        // Without a sale there is no record to write to, so the note is kept in the shared state,
        // where observation() finds it.
        if (!table.invoice())
            generalInvoiceNotifier().updateCachedObs(typed);
        else
            co_await InvoiceRepository::updateInvoiceObservation(table.invoice(), typed);
    });
    if (!saved)
        co_return;
    // Publishes a copy of the sale with the new note. observation() looks at the shared table
    // first, so the row shows the text without another read.
    std::optional<Orcamento> sale = table.invoice();
    if (sale)
        sale->observacoes = typed;
    generalInvoiceNotifier().updateTable(sale ? table.copyWith(sale) : table);
}

// Switches between a registered customer and one without registration. What that means depends on
// the status: a free table changes a cached flag, a busy one changes the saved sale, and the
// remaining two refuse.
QCoro::Task<void> TableInfosSection::toggleRegistredCustomer()
{
    const TableModel table = m_table;
    switch (table.status()) {
    case TableStatus::open: {
        GeneralInvoiceNotifier &state = generalInvoiceNotifier();
        // A flag not yet set counts as false, so the first press turns it on.
        state.updateCachedNoRegistredCustomer(!state.cachedNoRegistredCustomer().value_or(false));
        co_return;
    }
    case TableStatus::busy: {
        const bool saved = co_await loadingWrapper(
            [table]() -> QCoro::Task<void> { co_await InvoiceRepository::toggleCustomerMode(table.invoice()); });
        if (!saved)
            co_return;
        std::optional<Orcamento> sale = table.invoice();
        // The saved sale was toggled by the request, so the local copy is flipped the same way,
        // and just after success; a failed request leaves the panel as it was.
        if (sale)
            sale->clienteSemCadastro = !sale->clienteSemCadastro.value_or(false);
        generalInvoiceNotifier().updateTable(sale ? table.copyWith(sale) : table);
        co_return;
    }
    case TableStatus::closing:
    // Both states get the notice and change nothing, neither the cached flag nor the sale.
    case TableStatus::closed:
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Edição bloqueada"),
                                  {.message = QStringLiteral("Este orçamento não está em andamento."), .seconds = 2});
        co_return;
    }
}

void TableInfosSection::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = TavroThemeContext::of(this);
    QPainterPath shape;
    // The half-pixel inset centres the one-pixel pen on whole pixels: at a width of 300 the
    // outline runs from 0.5 to 299.5 and stays sharp and inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, t.colors().surface);
    painter.setPen(QPen(t.hairline(), 1));
    painter.drawPath(shape);
}

} // namespace vorda
