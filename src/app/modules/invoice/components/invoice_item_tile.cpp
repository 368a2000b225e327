/*
 * Shows one sent item of a sale as a card and runs the two flows started from it, the details
 * dialog and the removal. The constructor builds the whole card once from the record, the busy
 * flag and the optional part of the bill; nothing updates it later, so a change in the sale needs
 * a new tile. isCancelled(), inPart() and canCancel() decide between them which badge and buttons
 * appear. estimatedHeight() predicts the card's size from the record alone and repeats the
 * constructor's conditions and margins, so the two must change together. Both flows copy what they
 * need before their first wait, and a removal announces itself through invoiceProductNotifier().
 */
#include "app/modules/invoice/components/invoice_item_tile.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/state/global_notifier.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/core/values/unidade_enum.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/item_promotion.h"
#include "app/data/person/person_repository.h"
#include "app/modules/invoice/components/product_details_content.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_control.h"
#include "design/atoms/badges.h"
#include "design/atoms/panel_surface.h"
#include "design/atoms/themed_icon.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/color_scheme.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

constexpr QRgb kGreen = AppPalette::kSuccess;
constexpr QRgb kAmber = AppPalette::kWarning;
constexpr QRgb kRed = AppPalette::kDanger;

// Keeps a missing value apart from zero: no value gives "-", while 0 is written as money.
QString moneyOrDash(const std::optional<double> &value)
{
    return value ? DoubleFormater::toMoney(*value) : QStringLiteral("-");
}

} // namespace

// The badge of an item that belongs to a part of the bill: green with a check once the part is
// billed, amber until then. It stands outside the unnamed namespace, so other code can draw the
// same badge.
StatusBadge *partialPartBadge(const TableCheckout &part, QWidget *parent)
{
    if (part.billed()) {
        auto *badge = new StatusBadge(QStringLiteral("Pago"), QColor::fromRgba(kGreen), parent);
        badge->setIcon(AppIcon{QStringLiteral("check")});
        return badge;
    }
    return new StatusBadge(QStringLiteral("Em pagamento"), QColor::fromRgba(kAmber), parent);
}

// Writes a quantity with at least `decimals` places and keeps up to four when they are not zeros.
// With decimals 2, 2.5 becomes "2.5000" and is cut to "2.50", while 1.2345 stays whole. With
// decimals 0, 3 becomes "3.0000", then "3." and finally "3".
QString InvoiceItemTile::_displayInvoiceQuantity(double quantity, int decimals)
{
    const int shown = std::max(decimals, 4);
    QString text = QString::number(quantity, 'f', shown);
    // QString::number() writes a point whatever the system's locale. As at least four places are
    // asked for, only infinity and NaN come without one, and they are returned as they are.
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text;
    // The count of places left stops the loop at the point at the latest, so zeros of the whole
    // part survive: 10 with decimals 0 ends as "10", not "1".
    while (text.endsWith(QLatin1Char('0')) && text.size() - point - 1 > decimals)
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// The shortest digits that give the same double back, without an exponent and with at least one
// decimal: 2 gives "2.0" and 0.5 gives "0.5". Infinity and NaN get no ".0" added.
QString InvoiceItemTile::plainDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Predicts the tile's height, including the gap under it, without creating widgets. A 30-character
// title at width 340 has 200 of room, so 26 characters per line and two lines: 64 + 40 + 6 for the
// title and 17 + 6 for the prices make 133. A 50-character observation adds two lines of 17 and a
// spacing of 6, which makes 173.
int InvoiceItemTile::estimatedHeight(const InvoiceItemRecord &record, int width)
{
    // Rough line heights of the tile's text styles and the room around them; the tile is
    // measured once built.
    constexpr int kLine = 20;
    constexpr int kSmallLine = 17;
    constexpr int kSpacing = 6;
    constexpr double kCharWidth = 7.5;
    const OrcamentoItem &sent = record.item;
    const auto linesFor = [](const QString &text, double room) {
        // At least one character per line, since a tile narrower than the fixed parts gives zero
        // or negative room and the next line divides by this.
        const int perLine = std::max(1, int(room / kCharWidth));
        // Division rounded up, with an empty text still taking one line: 30 characters at 26 per
        // line give 55 / 26, so 2.
        return std::max<int>(1, int((text.size() + perLine - 1) / perLine));
    };
    // Card insets, the bottom row of buttons and the room under the card.
    int height = 10 + 10 + 36 + 8;
    // Title beside the sequence badge and the quantity chip, at most two lines.
    const int titleLines = std::min(2, linesFor(sent.descricao.value_or(QStringLiteral("N/A")), width - 24 - 26 - 90));
    // The row is never lower than the sequence badge, whose side is 26, so a one-line title of 20
    // still counts as 26.
    height += std::max(26, titleLines * kLine) + kSpacing;
    height += kSmallLine + kSpacing;
    const ItemPromotion promotion = ItemPromotion::of(sent);
    // Same conditions as in the constructor: a cancelled item loses its promotion line but keeps
    // the manual price line.
    if (!sent.cancelado.value_or(false) && promotion.descontoPromocional > 0)
        height += kSmallLine + kSpacing;
    if (promotion.precoAlteradoManualmente)
        height += kSmallLine + kSpacing;
    if (record.additionals && !record.additionals->empty()) {
        const int rows = int(record.additionals->size());
        // The 12 is the panel's upper and lower margin of 6 each, and the 2 is the spacing between
        // its rows.
        height += 12 + rows * (kSmallLine + 2) + kSpacing;
    }
    const QString observation = sent.observacao.value_or(QString());
    // The 24 is the card's left and right inset, the 20 the note icon of 14 with its spacing of 6.
    // Unlike the title, the lines are not capped.
    if (!observation.isEmpty())
        height += linesFor(observation, width - 24 - 20) * kSmallLine + kSpacing;
    return height;
}

// Optional lines are created only when the record calls for them, so the order of the blocks is
// the order on the card. The style lambdas capture `cancelled` by value because they may run again
// after the constructor has returned, when the theme changes.
InvoiceItemTile::InvoiceItemTile(InvoiceItemRecord item, bool busy, std::optional<TableCheckout> part,
                                 QWidget *parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_busy(busy)
    , m_part(std::move(part))
{
    const OrcamentoItem &sent = m_item.item;
    // The id makes the tile findable among its siblings; a record without an id leaves the name
    // ending in the hyphen.
    setObjectName(QStringLiteral("invoice-item-") + (sent.id ? QString::number(*sent.id) : QString()));
    const bool cancelled = isCancelled();
    const QString unit = unidadeEnumFromId(sent.unidadeId).value_or(QString());
    const ItemPromotion promotion = ItemPromotion::of(sent);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // Sequence, name and quantity.
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *sequence = new RoundedBox([](const TavroThemeContext &theme) { return RoundedBox::Look{withOpacity(theme.colors().primary, 0.12)}; }, 6, content);
    sequence->setFixedSize(26, 26);
    auto *sequenceLayout = new QHBoxLayout(sequence);
    sequenceLayout->setContentsMargins(0, 0, 0, 0);
    auto *sequenceText = linesText(sent.sequencia ? QString::number(*sent.sequencia) : QStringLiteral("-"),
                              [](const TavroThemeContext &t) {
                                  return t.textStyles().labelMedium.withWeight(800).withColor(t.colors().primary);
                              }, 1, sequence);
    sequenceText->setObjectName(QStringLiteral("itemSequence"));
    sequenceText->setAlignment(Qt::AlignCenter);
    sequenceLayout->addWidget(sequenceText, 0, Qt::AlignCenter);
    first->addWidget(sequence, 0, Qt::AlignTop);

    m_title = linesText(sent.descricao.value_or(QStringLiteral("N/A")), [cancelled](const TavroThemeContext &t) {
        const TextStyle style = t.textStyles().bodyMedium.withWeight(700);
        return cancelled ? style.withColor(t.textMuted()).withStrikeOut() : style.withColor(t.colors().onSurface);
    }, 2, content);
    m_title->setObjectName(QStringLiteral("itemTitle"));
    first->addWidget(m_title, 1, Qt::AlignTop);

    auto *chip = new RoundedBox([](const TavroThemeContext &theme) { return RoundedBox::Look{QColor(Qt::transparent), theme.strongLine()}; }, 8, content);
    auto *chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(8, 3, 8, 3);
    // The number of places comes from the settings for the item's unit, so the unit has to be
    // resolved first. A missing quantity shows as 0.
    const QString quantity =
        _displayInvoiceQuantity(sent.quantidade.value_or(0), globalNotifier().amountDecimalsByUnit(unit));
    m_quantity = linesText(quantity + QLatin1Char(' ') + unit, [](const TavroThemeContext &t) {
        return t.textStyles().labelMedium.withWeight(700).withColor(t.colors().onSurface);
    }, 1, chip);
    m_quantity->setObjectName(QStringLiteral("itemQuantity"));
    chipLayout->addWidget(m_quantity);
    first->addWidget(chip, 0, Qt::AlignTop);
    column->addLayout(first);

    // Unit price and total.
    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    m_unitPrice = linesText(QStringLiteral("Unitário ") + moneyOrDash(sent.valorUnitario), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, 1, content);
    m_unitPrice->setObjectName(QStringLiteral("itemUnitPrice"));
    second->addWidget(m_unitPrice, 1);
    m_total = linesText(moneyOrDash(sent.valorLiquido), [cancelled](const TavroThemeContext &t) {
        const TextStyle style = t.textStyles().bodyMedium.withWeight(700);
        return cancelled ? style.withColor(t.textMuted()).withStrikeOut() : style.withColor(t.colors().onSurface);
    }, 1, content);
    m_total->setObjectName(QStringLiteral("itemTotal"));
    m_total->setAlignment(Qt::AlignRight);
    second->addWidget(m_total, 0);
    column->addLayout(second);

    // A cancelled item keeps its struck-out total but shows no promotion, even when the record
    // still carries a discount.
    if (!cancelled && promotion.descontoPromocional > 0) {
        const QString gift = ItemPromotion::isGift(sent) ? QStringLiteral("Brinde · ") : QString();
        m_promotion = linesText(gift + QStringLiteral("Promoção − ") + DoubleFormater::toMoney(promotion.descontoPromocional),
                           [](const TavroThemeContext &t) {
                               return t.textStyles().bodySmall.withWeight(600).withColor(QColor::fromRgba(kGreen));
                           }, 1, content);
        m_promotion->setObjectName(QStringLiteral("itemPromotion"));
        column->addWidget(m_promotion);
    }

    // Shown on a cancelled item too: it tells why the item had no promotion.
    if (promotion.precoAlteradoManualmente) {
        m_manualPrice = linesText(QStringLiteral("Preço manual"), [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withWeight(600).withColor(QColor::fromRgba(kAmber));
        }, 1, content);
        m_manualPrice->setObjectName(QStringLiteral("itemManualPrice"));
        column->addWidget(m_manualPrice);
    }

    // Tests both the optional and the list, as buildAdditionals() dereferences the optional
    // unchecked and an empty list would leave a bare panel.
    if (m_item.additionals && !m_item.additionals->empty())
        column->addWidget(buildAdditionals());

    const QString observation = sent.observacao.value_or(QString());
    if (!observation.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new ThemedIcon(AppIcon{QStringLiteral("sticky_note_2")}, 14, content), 0, Qt::AlignTop);
        m_observation = linesText(observation, [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withItalic().withColor(t.textSecondary());
        }, 0, content);
        m_observation->setObjectName(QStringLiteral("itemObservation"));
        row->addWidget(m_observation, 1);
        column->addLayout(row);
    }

    // Details, cancellation and the item's state.
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    m_details = new AppIconSquareButton(AppIcon{QStringLiteral("info_outline")}, content);
    m_details->setObjectName(QStringLiteral("itemDetails"));
    m_details->setSide(36);
    m_details->setToolTip(QStringLiteral("Detalhes do item"));
    m_details->setAccessibleName(QStringLiteral("Detalhes do item"));
    m_details->setFocusPolicy(Qt::NoFocus);
    // The press handler cannot wait for a coroutine, so launchTask() takes the task over, with the
    // name as its label.
    m_details->setOnPressed([this] { launchTask(onProductDetails(), QStringLiteral("InvoiceItemTile")); });
    bottom->addWidget(m_details);
    // The button is left out rather than disabled. As the tile is not updated later, it appears
    // only once a new tile is built for a state that allows removal.
    if (canCancel()) {
        m_remove = new AppIconSquareButton(AppIcon{QStringLiteral("delete_outline")}, content);
        m_remove->setObjectName(QStringLiteral("itemRemove"));
        m_remove->setSide(36);
        m_remove->setColor(QColor::fromRgba(kRed));
        m_remove->setToolTip(QStringLiteral("Remover item"));
        m_remove->setAccessibleName(QStringLiteral("Remover item"));
        m_remove->setFocusPolicy(Qt::NoFocus);
        m_remove->setOnPressed([this] { launchTask(_onRemoveItem(), QStringLiteral("InvoiceItemTile")); });
        bottom->addWidget(m_remove);
    }
    bottom->addStretch(1);
    // inPart() guarantees that m_part holds a value, which makes the dereference valid. It is
    // false for a cancelled item, so one that also has a part falls through to "Cancelado".
    if (inPart()) {
        m_badge = partialPartBadge(*m_part, content);
    } else if (cancelled) {
        m_badge = new StatusBadge(QStringLiteral("Cancelado"), QColor::fromRgba(kRed), content);
    }
    // An item that is neither in a part nor cancelled has no badge.
    if (m_badge) {
        m_badge->setObjectName(QStringLiteral("itemBadge"));
        bottom->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    column->addLayout(bottom);

    auto *card = new AppCard(content);
    card->setObjectName(QStringLiteral("itemCard"));
    card->setBorderRadius(10);
    card->setInsets(QMarginsF(12, 10, 12, 10));
    auto *outer = new QVBoxLayout(this);
    // The 8 at the bottom is the gap to the next tile. It belongs to the tile itself, which is why
    // estimatedHeight() counts it.
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(card);
}

bool InvoiceItemTile::isCancelled() const
{
    return m_item.item.cancelado.value_or(false);
}

// Cancellation wins over the part: a cancelled item given with a part counts as not in one, for
// the badge as well as for canCancel().
bool InvoiceItemTile::inPart() const
{
    return m_part.has_value() && !isCancelled();
}

// Removal needs the busy flag from the constructor and an item that is neither cancelled nor in a
// part of the bill, whether that part is billed or still being paid.
bool InvoiceItemTile::canCancel() const
{
    return m_busy && !isCancelled() && !inPart();
}

// Requires m_item.additionals to hold a value. The panel starts without a parent and gets one when
// the caller adds it to the column. Each call also appends to m_additionalRows, so a second call
// would double what additionalRows() returns.
QWidget *InvoiceItemTile::buildAdditionals()
{
    auto *panel = new RoundedBox([](const TavroThemeContext &theme) { return RoundedBox::Look{theme.panelColor()}; }, 8, nullptr);
    panel->setObjectName(QStringLiteral("itemAdditionals"));
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(10, 6, 10, 6);
    rows->setSpacing(2);
    for (const OrcamentoItemAdicionalExternal &additional : *m_item.additionals) {
        const QString amount = plainDecimal(additional.quantidade) + QStringLiteral("× ");
        const QString name = additional.adicional.descricao.value_or(QString());
        const QString value = DoubleFormater::toMoney(additional.valorTotal, globalNotifier().casasDecimaisValor());
        // Keeps the texts exactly as drawn, so additionalRows() can give them back without
        // searching the labels.
        m_additionalRows << QStringList{amount, name, value};

        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        const auto muted = [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withColor(t.textSecondary());
        };
        row->addWidget(linesText(amount, [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withWeight(700).withColor(t.textSecondary());
        }, 1, panel));
        row->addWidget(linesText(name, muted, 1, panel), 1);
        row->addSpacing(8);
        row->addWidget(linesText(value, muted, 1, panel));
        rows->addLayout(row);
    }
    return panel;
}

// One string per additional with amount, name and value joined by "|". The amount keeps its
// trailing space, so a row for two starts with "2.0× |".
QStringList InvoiceItemTile::additionalRows() const
{
    QStringList rows;
    for (const QStringList &row : m_additionalRows)
        rows << row.join(QLatin1Char('|'));
    return rows;
}

// The tile may be rebuilt (the list reads the sale again) while the flow runs: nothing
// below touches it after the first wait.
QCoro::Task<void> InvoiceItemTile::_onRemoveItem()
{
    // Copied before the first wait, and the lambdas below capture these copies instead of this,
    // which keeps the flow independent of the tile's lifetime.
    const OrcamentoItem item = m_item.item;
    const QString name = item.descricao.value_or(QString());
    // The steps are defined from the outside in: loading wrapper, then permission, then
    // confirmation, then the deletion. Each level is a coroutine lambda, which reads its captures
    // from its closure object, so a closure has to live until its coroutine has finished.
    std::function<QCoro::Task<void>()> flow = [item, name]() -> QCoro::Task<void> {
        std::function<QCoro::Task<void>(bool, RunContext)> action = [item, name](bool, RunContext run) -> QCoro::Task<void> {
            // The deletion runs inside this authorisation, so its own check of the same code
            // asks nothing again.
            std::function<QCoro::Task<bool>()> remove = [item, run]() -> QCoro::Task<bool> {
                // The notifier fires only after the deletion has been awaited, so listeners read
                // the sale without the item. If the deletion throws, neither the signal nor the
                // true result below is reached.
                co_await InvoiceRepository::deleteItem(item, run);
                Q_EMIT invoiceProductNotifier().changed();
                co_return true;
            };
            co_await kShowAppAsyncConfirmation<bool>(
                QStringLiteral("O item ") + name
                    + QStringLiteral(" será removido. As promoções dos demais itens serão recalculadas."),
                std::move(remove), 2.0 / 3.0);
        };
        // The code has to stay the same as the one deleteItem() checks; otherwise the check inside
        // the deletion would no longer be covered by this authorisation.
        co_await AccessRepository::permissionWrapper(
            std::move(action), QStringLiteral("Remover ") + name + QStringLiteral(" do orçamento"),
            QStringLiteral("CANCITEMVENDA"));
    };
    co_await loadingWrapper(std::move(flow));
    // Whatever happened, the list shows what the server holds now.
    Q_EMIT invoiceProductNotifier().changed();
}

QCoro::Task<void> InvoiceItemTile::onProductDetails()
{
    // Item and part are copied before the first wait, and from there on only locals are read, so
    // the dialog can outlive a tile that is rebuilt meanwhile.
    const OrcamentoItem item = m_item.item;
    const std::optional<TableCheckout> part = m_part;
    std::optional<Pessoa> insertedBy;
    std::optional<Pessoa> cancelledBy;
    // One try covers both reads. If the first fails the second is not attempted and both people
    // stay empty; if only the second fails, insertedBy is kept.
    try {
        insertedBy = co_await PersonRepository::getPersonById(item.funcionarioId);
        if (item.funcionarioCancelamentoId)
            cancelledBy = co_await PersonRepository::getPersonById(item.funcionarioCancelamentoId);
    } catch (...) {
        // A person that cannot be read shows as "N/A"; the details still open.
        debugLog(QStringLiteral("InvoiceItemTile"), describeException(std::current_exception()));
    }

    ConfirmationDialogOptions<bool> options;
    options.subtitle = item.descricao.value_or(QString());
    options.icon = AppIcon{QStringLiteral("info_outline")};
    options.hasConfirmAction = false;
    options.cancelText = QStringLiteral("Fechar");
    options.widthRatio = 0.5;
    options.maxWidth = 760;
    // Captures by value, as the dialog calls this to create its content on its own schedule. The
    // part is passed on even for a cancelled item, without the test in inPart().
    options.contentWidget = [item, insertedBy, cancelledBy, part] {
        return new ProductDetailsContent(item, insertedBy, cancelledBy, part);
    };
    // The result is dropped: the dialog only informs, and nothing follows its closing.
    co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Dados do item"), std::move(options));
}

} // namespace vorda
