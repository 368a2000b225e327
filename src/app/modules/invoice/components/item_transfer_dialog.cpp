/*
 * Runs the transfer of items from one table to another, from the choice of the destination to the
 * copies that are sent. showItemTransferDialog opens the body, which asks its picker for a table
 * and hands m_quantities to the item list; confirm reads the same m_quantities back, checks the
 * destination and the quantities in that order, and pops the route with the choice.
 * transferredItems then reduces that choice to the items to move. Picking waits for another
 * dialog, so the body may be gone or covered when the answer arrives, and pickDestination checks
 * for both before it touches anything.
 */
#include "app/modules/invoice/components/item_transfer_dialog.h"

#include "app/core/navigation/key_map.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/launch_task.h"
#include "app/modules/invoice/components/quantity_chooser_parts.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/atoms/app_buttons.h"
#include "design/molecules/app_section_header.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <any>
#include <chrono>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("onItemTransfer");
constexpr QRgb kTransferViolet = AppPalette::kViolet;
constexpr QRgb kNoticeAmber = AppPalette::kWarning;
// Fixed, so the band keeps its height when the empty box gives way to a table tile.
constexpr int kBandHeight = 150;

QColor violet(qreal opacity = 1.0)
{
    QColor color = QColor::fromRgba(kTransferViolet);
    color.setAlphaF(float(opacity));
    return color;
}

// The destination before one is chosen: a tinted box with a plus and "Selecionar mesa".
class EmptyDestination : public QWidget {
public:
    explicit EmptyDestination(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("transferEmptyDestination"));
        // Lets the tap fall through to the slot underneath, which holds the action that opens the
        // picker.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset by half of the 1.5 stroke, so a stroke centred on this edge stays inside the
        // widget instead of being clipped.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        paint::box(painter, box, 10, violet(0.06), violet(0.5), 1.5);
        const TextStyle style = TavroThemeContext::of(this).textStyles().titleSmall.withWeight(700).withColor(violet());
        const qreal textHeight = style.lineHeight();
        // Icon, gap and text are centred as one block: with a line height of 20 the total is 54,
        // so the block starts 27 above the centre and the text 34 (28 + 6) below that start.
        const qreal total = 28 + 6 + textHeight;
        const qreal top = box.center().y() - total / 2;
        paint::icon(painter, QRectF(box.center().x() - 14, top, 28, 28), AppIcon{QStringLiteral("add_circle_outline")},
                    28, violet());
        paint::textLine(painter, QRectF(box.left(), top + 34, box.width(), textHeight), style,
                        QStringLiteral("Selecionar mesa"), Qt::AlignHCenter);
    }
};

// The arrow between the slots.
class TransferArrow : public QWidget {
public:
    explicit TransferArrow(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paint::icon(painter, rect(), AppIcon{QStringLiteral("arrow_forward")}, 32, violet());
    }
};

// The compact tile of a table inside a slot: it shows the table and takes no input.
QWidget *tableTile(const TableModel &table)
{
    // Made without a parent; TransferSlot::setContent adopts it.
    auto *tile = new TableCardWidget(table, {.label = QStringLiteral("Mesa"), .compact = true});
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The card can take no focus either, so the keyboard cannot land on a tile that is there just
    // to be looked at.
    tile->setFocusPolicy(Qt::NoFocus);
    return tile;
}

} // namespace

namespace item_transfer_detail {

TransferSlot::TransferSlot(const QString &label, QWidget *parent)
    : AppControl(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_label = new ThemedText(label.toUpper(), [](const TavroThemeContext &t) {
        return t.textStyles().labelSmall.withWeight(700).withLetterSpacing(0.8).withColor(t.textMuted());
    }, this);
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setMaxLines(1);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_label);
}

// Reads back what is shown, so a slot built with "Origem" answers "ORIGEM".
QString TransferSlot::label() const
{
    return m_label->text();
}

// The content must be a new, non-null widget: passing the one already shown would schedule it for
// deletion while still in use.
void TransferSlot::setContent(QWidget *content)
{
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (m_content) {
        // deleteLater keeps the old widget alive until the event loop runs again, so it leaves the
        // layout first and does not share the column with the new one.
        column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    content->setParent(this);
    column->addWidget(content, 1);
    // setParent leaves a widget hidden, so one swapped in while the dialog is open has to be shown
    // explicitly.
    content->show();
}

} // namespace item_transfer_detail

using item_transfer_detail::TransferSlot;

QCoro::Task<std::optional<TableModel>> pickDestinationTable()
{
    ConfirmationDialogOptions<TableModel> options;
    options.subtitle = QStringLiteral("Selecione a mesa que receberá os itens");
    options.icon = AppIcon{QStringLiteral("table_restaurant")};
    options.accentColor = violet();
    options.widthRatio = 0.1;
    options.heightRatio = 0.1;
    options.contentPadding = QMarginsF(12, 12, 12, 12);
    options.expandContentWidget = true;
    // Both dialog buttons are left out because the page in selection mode gives the answer itself.
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    options.contentWidget = []() -> QWidget * { return new TablesPage(TablesPage::Options{.isSelectionMode = true}); };
    co_return co_await kShowConfirmationDialogWithReturn<TableModel>(QStringLiteral("Mesa de destino"),
                                                                     std::move(options));
}

ItemTransferDialogContent::ItemTransferDialogContent(TableModel table, std::vector<InvoiceItemRecord> items,
                                                     DestinationPicker picker, QWidget *parent)
    : EscapableContent(parent)
    , m_table(std::move(table))
    , m_items(std::move(items))
    , m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("itemTransferDialogContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new QWidget(this);
    band->setFixedHeight(kBandHeight);
    auto *ends = new QHBoxLayout(band);
    ends->setContentsMargins(0, 0, 0, 0);
    ends->setSpacing(0);
    m_origin = new TransferSlot(QStringLiteral("Origem"), band);
    m_origin->setObjectName(QStringLiteral("transferOrigin"));
    m_origin->setContent(tableTile(m_table));
    m_destinationSlot = new TransferSlot(QStringLiteral("Destino"), band);
    m_destinationSlot->setObjectName(QStringLiteral("transferDestination"));
    // The slot's action holds a guarded pointer, so a press that arrives after the body is gone
    // starts nothing.
    QPointer<ItemTransferDialogContent> self(this);
    m_destinationSlot->setOnPressed([self] {
        if (self)
            launchTask(self->pickDestination(), kTag);
    });
    ends->addWidget(m_origin, 1);
    ends->addSpacing(16);
    ends->addWidget(new TransferArrow(band), 0, Qt::AlignVCenter);
    ends->addSpacing(16);
    ends->addWidget(m_destinationSlot, 1);
    column->addWidget(band);
    // Needs m_destinationSlot to exist. m_destination is still empty here, so this puts up the
    // empty box.
    showDestination();

    column->addSpacing(12);
    column->addWidget(new AppSectionHeader(QStringLiteral("Itens"),
                                           {.subtitle = QStringLiteral("Informe a quantidade a transferir de cada item"),
                                            .icon = AppIcon{QStringLiteral("list_alt")},
                                            .iconColor = violet(),
                                            .count = QString::number(m_items.size())},
                                           this));
    column->addSpacing(8);
    // The list gets the member itself, not a separate set of quantities, since confirm takes the
    // chosen amounts from m_quantities.
    m_list = quantityList(m_items, m_quantities, violet(), this);
    column->addWidget(m_list, 1);
    column->addSpacing(12);

    const ChooserButtons buttons = chooserButtons(
        this, QStringLiteral("transferCancel"), [this] { cancel(); },
        {QStringLiteral("transferConfirm"), QStringLiteral("Transferir"), AppIcon{QStringLiteral("swap_horiz")},
         [this] { confirm(); }},
        violet());
    m_cancel = buttons.cancel;
    m_confirm = buttons.confirm;
    column->addLayout(buttons.row);
}

ItemTransferDialogContent::~ItemTransferDialogContent() = default;

// Builds a fresh widget on each call, as setContent disposes of the previous one; it has to be
// called after m_destination changes.
void ItemTransferDialogContent::showDestination()
{
    if (m_destination)
        m_destinationSlot->setContent(tableTile(*m_destination));
    else
        m_destinationSlot->setContent(new EmptyDestination);
}

// Starts the message without waiting for it, so confirm, which is no coroutine, can show one and
// return.
void ItemTransferDialogContent::notice(const QString &text)
{
    launchTask(kShowOverlaySnackBar(this, text,
                                    {.color = QColor::fromRgba(kNoticeAmber), .duration = std::chrono::seconds(2)}),
               kTag);
}

QCoro::Task<void> ItemTransferDialogContent::pickDestination()
{
    QPointer<ItemTransferDialogContent> self(this);
    // Copied into the coroutine, because the body and its m_picker may be destroyed while the
    // picker is still running.
    const DestinationPicker picker = m_picker;
    const std::optional<TableModel> picked = co_await picker();
    // The transfer dialog may have closed meanwhile.
    if (!picked || !self)
        co_return;
    // A pick counts only while this dialog is the current route; with no route, or with another
    // one on top, it is dropped.
    Route *own = Route::of(self);
    if (!own || !own->isCurrent())
        co_return;
    // Tables are compared by number: with origin 12 and destination 7 already chosen, picking 12
    // shows the notice and 7 stays.
    if (picked->number() == self->m_table.number()) {
        self->notice(QStringLiteral("Escolha uma mesa diferente da origem"));
        co_return;
    }
    self->m_destination = picked;
    self->showDestination();
}

void ItemTransferDialogContent::confirm()
{
    if (!m_destination) {
        notice(QStringLiteral("Escolha a mesa de destino"));
        return;
    }
    // This is the status the table had when it was picked; it is not read again here.
    if (m_destination->status() == TableStatus::closing) {
        notice(QStringLiteral("A mesa de destino não pode estar em fechamento"));
        return;
    }
    // Gathers the lines before they are checked, because anyChosen looks at the resulting
    // quantities. Returning on a failed check keeps the dialog open with the choices made so far.
    ItemTransferChoice choice{*m_destination, chosenLines(m_items, m_quantities)};
    if (!anyChosen(choice.lines)) {
        notice(QStringLiteral("Escolha pelo menos um item"));
        return;
    }
    // The std::any has to hold an ItemTransferChoice, the type showItemTransferDialog opens the
    // dialog for.
    Route::popCurrent(this, std::any(std::move(choice)));
}

void ItemTransferDialogContent::cancel()
{
    Route::popCurrent(this);
}

QCoro::Task<std::optional<ItemTransferChoice>> showItemTransferDialog(TableModel table,
                                                                      std::vector<InvoiceItemRecord> items)
{
    ConfirmationDialogOptions<ItemTransferChoice> options;
    options.subtitle = QStringLiteral("Escolha a mesa de destino e as quantidades");
    options.icon = AppIcon{QStringLiteral("swap_horiz")};
    options.accentColor = violet();
    options.widthRatio = 1.0 / 6.0;
    options.heightRatio = 0.125;
    options.maxWidth = 1100;
    options.expandContentWidget = true;
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    // The lambda owns its table and items, and the body is given copies of them, so the caller's
    // data need not outlive the dialog. No picker is passed, so the default pickDestinationTable
    // is used.
    options.contentWidget = [table, items = std::move(items)]() -> QWidget * {
        return new ItemTransferDialogContent(table, items);
    };
    co_return co_await kShowConfirmationDialogWithReturn<ItemTransferChoice>(QStringLiteral("Transferir itens"),
                                                                             std::move(options));
}

// Quantities of 2, 0 and 0.5 give two items, with quantidadeSecundaria 2 and 0.5; if all are 0 the
// result is empty.
std::vector<OrcamentoItem> transferredItems(const ItemTransferChoice &choice)
{
    std::vector<OrcamentoItem> items;
    for (const auto &[record, quantity] : choice.lines) {
        if (quantity <= 0)
            continue;
        // Works on a copy, so the record in the choice keeps its own values and just
        // quantidadeSecundaria differs in what is sent.
        OrcamentoItem copy = record.item;
        copy.quantidadeSecundaria = quantity;
        items.push_back(std::move(copy));
    }
    return items;
}

} // namespace vorda
