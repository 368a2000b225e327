/*
 * Shows one item that is still waiting to be sent, lets the operator change its quantity, unit
 * price or observation or remove it, and sums such items. The tile does not alter its own copy: a
 * change builds a whole new LocalProductItem and passes it, with the tile's index, to
 * localProducts(). An index is good for one change, so replace and _remove check that the tile is
 * current and retire it before they touch the list. The edits are coroutines that wait for a
 * dialog, so they hold the tile through a QPointer and the typed text in a shared controller, both
 * of which stay valid to ask after the wait.
 */
#include "app/modules/invoice/components/local_product_item_tile.h"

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

namespace {

constexpr QRgb kPromotionGreen = AppPalette::kSuccess;
constexpr QRgb kDangerRed = AppPalette::kDanger;

QString descriptionOf(const Produto &product)
{
    return product.descricao.value_or(QStringLiteral("N/A"));
}

// Turns "1.250" into "1,250". Every point is swapped, so the text must come without thousands
// separators.
QString withComma(QString text)
{
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// One line of text, elided, in a style read from the theme: italic for the observation,
// dotted-underlined for the price line that opens the price dialog.
class InlineText : public QWidget {
public:
    InlineText(QString text, ThemedTextStyle style, QWidget *parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_style(std::move(style))
    {
        // Takes the width it is given but keeps the height from sizeHint, which makes it a single
        // line in any layout.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        followThemeChanges(this);
    }

    const QString &text() const { return m_text; }
    // Neither this setter nor the next one repaints or asks for a new layout, so they are called
    // while the tile is being built.
    void setItalic(bool italic) { m_italic = italic; }
    void setDottedUnderline(bool dotted) { m_dotted = dotted; }
    void setOnTap(std::function<void()> onTap)
    {
        m_onTap = std::move(onTap);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        // Measured sizes are rounded up and padded: an advance of 80.3 gives 83, and a height of
        // 16.2 gives 20, which leaves room for the baseline shifted down by 1 and for the dotted
        // line.
        const QFontMetricsF metrics(textFont());
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_text))) + 2, int(std::ceil(metrics.height())) + 3);
    }
    // A minimum width of 1 lets a long text shrink and be elided instead of forcing the tile
    // wider.
    QSize minimumSizeHint() const override { return QSize(1, sizeHint().height()); }

protected:
    // Shared by sizeHint and paintEvent, so the text is measured and elided in the same font,
    // italic included, that it is drawn in.
    QFont textFont() const
    {
        QFont f = m_style(TavroThemeContext::of(this)).font();
        f.setItalic(m_italic);
        return f;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const TextStyle style = m_style(TavroThemeContext::of(this));
        const QFont f = textFont();
        painter.setFont(f);
        painter.setPen(style.color);
        const QFontMetricsF metrics(f);
        const QString shown = metrics.elidedText(m_text, Qt::ElideRight, width());
        const qreal baseline = metrics.ascent() + 1;
        painter.drawText(QPointF(0, baseline), shown);
        if (m_dotted) {
            QPen pen(style.color, 1, Qt::DotLine);
            painter.setPen(pen);
            // Puts the line a little under the baseline: with an ascent of 12 and a descent of 4
            // the baseline is 13 and the line lies at 15.9.
            const qreal y = baseline + metrics.descent() * 0.6 + 0.5;
            // The line ends with the text as shown, after eliding, and not at the edge of a wide
            // widget.
            painter.drawLine(QPointF(0, y), QPointF(std::min<qreal>(metrics.horizontalAdvance(shown), width()), y));
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release inside the widget, so dragging off before letting go cancels
        // it. The base handler still runs afterwards, so the action must not delete this widget
        // directly.
        if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
        QWidget::mouseReleaseEvent(event);
    }

private:
    QString m_text;
    ThemedTextStyle m_style;
    bool m_italic = false;
    bool m_dotted = false;
    std::function<void()> m_onTap;
};

// A text field for the edit dialogs, bound to a controller the dialog's caller keeps.
AppTextfieldAtom *dialogField(TextController *controller, const QString &name)
{
    // The field works on a plain pointer, so the controller must outlive it; the callers see to
    // that by capturing a shared_ptr in the function that builds the content.
    auto *field = new AppTextfieldAtom(controller);
    field->setObjectName(name);
    field->setAutofocus(true);
    return field;
}

} // namespace

// ---- totals

double localProductLineTotal(const LocalProductItem &item)
{
    // The unit price is asked for at this quantity, so a price that depends on the amount is
    // applied to the whole line.
    const double price =
        ProductPricing::preview(item.product, item.quantity, globalNotifier().casasDecimaisValor()).price;
    double total = item.quantity * price;
    if (item.additionals) {
        // Additionals are added once per line and not multiplied by the item's quantity: 2 items
        // at 10.00 with one additional of 3.00 make 23.00. An additional without a price adds 0.
        for (const auto &[additional, quantity] : *item.additionals)
            total += additional.valorUnitario.value_or(0) * quantity;
    }
    return total;
}

double localProductsTotal(const std::vector<LocalProductItem> &items)
{
    // An empty list gives 0. Line totals are summed as they come, with no rounding in between.
    double total = 0;
    for (const LocalProductItem &item : items)
        total += localProductLineTotal(item);
    return total;
}

// ---- LocalProductItemTile

LocalProductItemTile::LocalProductItemTile(LocalProductItem item, int index, QWidget *parent, bool compact)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_index(index)
    , m_compact(compact)
{
    // Index and product id together keep two lines of the same product apart: index 3 with id 57
    // gives "local-3-57". A missing id counts as 0.
    setObjectName(QStringLiteral("local-%1-%2").arg(index).arg(m_item.product.id.value_or(0)));
    followThemeChanges(this);
    // The handler below can run after the tile is gone, so it captures this guarded pointer and
    // tests it first.
    QPointer<LocalProductItemTile> self(this);

    auto *column = new QVBoxLayout(this);
    if (m_compact) {
        column->setContentsMargins(10, 5, 6, 5);
        column->setSpacing(2);
    } else {
        column->setContentsMargins(12, 10, 10, 8);
        column->setSpacing(8);
    }

    m_title = linesText(titleText(), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withWeight(700).withColor(t.colors().onSurface);
    }, m_compact ? 1 : 2, this);
    m_title->setObjectName(QStringLiteral("localTitle"));
    // With neither a manual price nor a promotion there is no note widget at all, which is why
    // both layouts test m_priceNote.
    const QString note = priceNoteText();
    if (!note.isEmpty()) {
        // Taken as a plain bool, so the style can be worked out again for a new theme without
        // going back to the item.
        const bool manual = ProductPricing::data(m_item.product).precoAlteradoManualmente;
        m_priceNote = linesText(note, [manual](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withWeight(600).withColor(
                manual ? t.textSecondary() : QColor::fromRgba(kPromotionGreen));
        }, m_compact ? 1 : 2, this);
        m_priceNote->setObjectName(QStringLiteral("localPriceNote"));
    }
    // An InlineText and not a themed text, as it needs the tap action and the dotted underline
    // that marks it as editable.
    auto *priceLine = new InlineText(priceLineText(), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, this);
    priceLine->setObjectName(QStringLiteral("localPriceLine"));
    priceLine->setDottedUnderline(true);
    priceLine->setToolTip(QStringLiteral("Alterar valor unitário"));
    priceLine->setOnTap([self] {
        if (self)
            launchTask(self->_editValue(), QStringLiteral("LocalProductItemTile"));
    });
    m_priceLine = priceLine;
    m_total = linesText(totalText(), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withWeight(700).withColor(t.colors().onSurface);
    }, 1, this);
    m_total->setObjectName(QStringLiteral("localTotal"));
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width keeps the totals of stacked tiles in one column whatever their number of
    // digits.
    m_total->setFixedWidth(76);

    if (m_compact) {
        // The name across the tile with the total; under it the prices and the observation
        // beside the quantity and the remove button.
        auto *head = new QHBoxLayout;
        head->setSpacing(10);
        head->addWidget(m_title, 1);
        head->addWidget(m_total, 0, Qt::AlignVCenter);
        column->addLayout(head);
        auto *body = new QHBoxLayout;
        body->setSpacing(8);
        auto *left = new QVBoxLayout;
        left->setSpacing(0);
        if (m_priceNote)
            left->addWidget(m_priceNote);
        left->addWidget(priceLine);
        left->addWidget(buildObservation(this));
        body->addLayout(left, 1);
        body->addWidget(buildQuantityControl(), 0, Qt::AlignVCenter);
        body->addWidget(buildRemoveButton(this), 0, Qt::AlignVCenter);
        column->addLayout(body);
        // buildAdditionals dereferences the optional, so it may be called only when the list
        // exists; an empty one is skipped too, or an empty panel would show.
        if (m_item.additionals && !m_item.additionals->empty())
            column->addWidget(buildAdditionals());
        // Ends here because the wide layout below would build the quantity, observation and remove
        // controls a second time and overwrite the members that point at them.
        return;
    }

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *left = new QVBoxLayout;
    left->setSpacing(3);
    left->addWidget(m_title);
    if (m_priceNote)
        left->addWidget(m_priceNote);
    left->addWidget(priceLine);
    top->addLayout(left, 1);
    top->addWidget(buildQuantityControl(), 0, Qt::AlignVCenter);
    top->addWidget(m_total, 0, Qt::AlignVCenter);
    column->addLayout(top);

    if (m_item.additionals && !m_item.additionals->empty())
        column->addWidget(buildAdditionals());
    column->addWidget(buildBottomRow());
}

// Takes one of two forms. Items in KG or M get a single box with the amount and unit that opens
// the dialog; the others get minus, amount and plus. m_minus and m_plus are assigned in the second
// form only, so a decimal tile has neither.
QWidget *LocalProductItemTile::buildQuantityControl()
{
    QPointer<LocalProductItemTile> self(this);
    const auto edit = [self] {
        if (self)
            launchTask(self->_editAmount(), QStringLiteral("LocalProductItemTile"));
    };
    const auto quantityStyle = [](const TavroThemeContext &t) {
        return t.textStyles().bodyLarge.withWeight(700).withColor(t.colors().onSurface);
    };

    if (isDecimal()) {
        m_quantity = new AppControl(this);
        m_quantity->setObjectName(QStringLiteral("localQuantity"));
        m_quantity->setToolTip(QStringLiteral("Editar quantidade"));
        m_quantity->setOnPressed(edit);
        m_quantity->setFixedHeight(controlSide());
        auto *stack = new QStackedLayout(m_quantity);
        // StackAll with a single box makes that box fill the control, so it serves as the
        // background of the whole tappable area.
        stack->setStackingMode(QStackedLayout::StackAll);
        auto *box = new RoundedBox([](const TavroThemeContext &t) { return RoundedBox::Look{t.fieldColor(), t.strongLine()}; }, 10, m_quantity);
        auto *inside = new QHBoxLayout(box);
        inside->setContentsMargins(12, 0, 12, 0);
        auto *text = linesText(quantityText() + QLatin1Char(' ') + unit(), quantityStyle, 1, box);
        text->setObjectName(QStringLiteral("localQuantityText"));
        text->setAlignment(Qt::AlignCenter);
        inside->addWidget(text, 0, Qt::AlignVCenter);
        // The box covers the control, so without this it would take the presses meant for it.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        stack->addWidget(box);
        return m_quantity;
    }

    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    // The buttons work from the amount the tile was built with. From 3, plus asks for 4; a second
    // press on the same tile is dropped by replace, because the first one has retired it.
    const double quantity = m_item.quantity;
    m_minus = new AppIconSquareButton(AppIcon{QStringLiteral("remove")}, row);
    m_minus->setObjectName(QStringLiteral("localMinus"));
    m_minus->setSide(controlSide());
    m_minus->setToolTip(QStringLiteral("Diminuir"));
    m_minus->setFocusPolicy(Qt::NoFocus);
    // Stops at 1, so the buttons cannot bring the amount to 0; taking the item out goes through
    // the remove button and its confirmation.
    m_minus->setEnabled(quantity > 1);
    m_minus->setOnPressed([self, quantity] {
        if (self)
            self->_setAmount(quantity - 1);
    });
    line->addWidget(m_minus);

    m_quantity = new AppControl(row);
    m_quantity->setObjectName(QStringLiteral("localQuantity"));
    m_quantity->setToolTip(QStringLiteral("Editar quantidade"));
    m_quantity->setOnPressed(edit);
    m_quantity->setFixedSize(40, controlSide());
    auto *inside = new QHBoxLayout(m_quantity);
    inside->setContentsMargins(0, 0, 0, 0);
    auto *text = linesText(quantityText(), quantityStyle, 1, m_quantity);
    text->setObjectName(QStringLiteral("localQuantityText"));
    text->setAlignment(Qt::AlignCenter);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(text, 0, Qt::AlignVCenter);
    line->addWidget(m_quantity);

    m_plus = new AppIconSquareButton(AppIcon{QStringLiteral("add")}, row);
    m_plus->setObjectName(QStringLiteral("localPlus"));
    m_plus->setSide(controlSide());
    m_plus->setToolTip(QStringLiteral("Aumentar"));
    m_plus->setFocusPolicy(Qt::NoFocus);
    m_plus->setOnPressed([self, quantity] {
        if (self)
            self->_setAmount(quantity + 1);
    });
    line->addWidget(m_plus);
    return row;
}

// Expects m_item.additionals to be set; the constructor checks it before both calls.
QWidget *LocalProductItemTile::buildAdditionals()
{
    auto *panel = new RoundedBox([](const TavroThemeContext &t) {
        return RoundedBox::Look{withOpacity(t.colors().primary, t.isDarkTheme() ? 0.12 : 0.06)};
    }, 8, this);
    panel->setObjectName(QStringLiteral("localAdditionals"));
    auto *rows = new QVBoxLayout(panel);
    rows->setContentsMargins(10, 6, 10, 6);
    rows->setSpacing(2);
    const int decimals = globalNotifier().casasDecimaisValor();
    const auto style = [](const TavroThemeContext &t) { return t.textStyles().bodySmall.withColor(t.textSecondary()); };
    for (const auto &[additional, quantity] : *m_item.additionals) {
        auto *line = new QHBoxLayout;
        line->setSpacing(0);
        // The count is shown without decimals, so 2.0 reads "2× ".
        auto *count = linesText(QString::number(quantity, 'f', 0) + QStringLiteral("× "), [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withWeight(700).withColor(t.textSecondary());
        }, 1, panel);
        // The same three names repeat on each row, and additionalRows finds the texts by them, so
        // a renamed one would drop out of its result.
        count->setObjectName(QStringLiteral("additionalCount"));
        line->addWidget(count);
        auto *name = linesText(additional.descricao.value_or(QString()), style, 1, panel);
        name->setObjectName(QStringLiteral("additionalName"));
        line->addWidget(name, 1);
        // The value is that of the whole row: 2 additionals at 1.50 show 3.00. A missing price
        // shows as 0.
        auto *value = linesText(DoubleFormater::toMoney(quantity * additional.valorUnitario.value_or(0), decimals), style,
                             1, panel);
        value->setObjectName(QStringLiteral("additionalValue"));
        value->setAlignment(Qt::AlignRight);
        line->addWidget(value);
        rows->addLayout(line);
    }
    m_additionals = panel;
    return panel;
}

QWidget *LocalProductItemTile::buildBottomRow()
{
    auto *row = new QWidget(this);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(buildObservation(row), 1);
    line->addWidget(buildRemoveButton(row), 0, Qt::AlignVCenter);
    return row;
}

// The parent differs by layout: the tile itself when compact, the bottom row otherwise. The
// paddings follow m_compact as well.
AppControl *LocalProductItemTile::buildObservation(QWidget *parent)
{
    QPointer<LocalProductItemTile> self(this);
    m_observation = new AppControl(parent);
    m_observation->setObjectName(QStringLiteral("localObservation"));
    m_observation->setOnPressed([self] {
        if (self)
            launchTask(self->_editObservation(), QStringLiteral("LocalProductItemTile"));
    });
    auto *inside = new QHBoxLayout(m_observation);
    inside->setContentsMargins(0, m_compact ? 2 : 4, 0, m_compact ? 2 : 4);
    inside->setSpacing(6);
    auto *icon = new ThemedIcon(AppIcon{QStringLiteral("sticky_note_2")}, 14, m_observation);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(icon, 0, Qt::AlignVCenter);
    // The same test as in observationText, so the muted colour goes with the placeholder and the
    // stronger one with a real observation.
    const bool has = m_item.observation && !m_item.observation->isEmpty();
    auto *text = new InlineText(observationText(), [has](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(has ? t.textSecondary() : t.textMuted());
    }, m_observation);
    text->setObjectName(QStringLiteral("localObservationText"));
    text->setItalic(true);
    // Text and icon both let the mouse through, so the whole strip acts as one control.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(text, 1, Qt::AlignVCenter);
    return m_observation;
}

AppIconSquareButton *LocalProductItemTile::buildRemoveButton(QWidget *parent)
{
    QPointer<LocalProductItemTile> self(this);
    m_removeButton = new AppIconSquareButton(AppIcon{QStringLiteral("delete_outline")}, parent);
    m_removeButton->setObjectName(QStringLiteral("localRemove"));
    m_removeButton->setSide(36);
    m_removeButton->setColor(QColor::fromRgba(kDangerRed));
    m_removeButton->setToolTip(QStringLiteral("Remover"));
    // Clicking it leaves the keyboard focus where it was.
    m_removeButton->setFocusPolicy(Qt::NoFocus);
    m_removeButton->setOnPressed([self] {
        if (self)
            launchTask(self->_remove(), QStringLiteral("LocalProductItemTile"));
    });
    return m_removeButton;
}

// A unit id that is not known gives an empty text, which isDecimal then treats as a whole-number
// unit.
QString LocalProductItemTile::unit() const
{
    return unidadeEnumFromId(m_item.product.unidadeId).value_or(QString()).toUpper();
}

// Decides the form of the quantity control, how the amount is written and which input the amount
// dialog accepts, so a new fractional unit has to be added here.
bool LocalProductItemTile::isDecimal() const
{
    const QString name = unit();
    return name == QLatin1String("KG") || name == QLatin1String("M");
}

int LocalProductItemTile::amountDecimals() const
{
    return globalNotifier().amountDecimalsByUnit(unit());
}

QString LocalProductItemTile::quantityText() const
{
    // With three decimals, 1.25 KG reads "1,250".
    if (isDecimal())
        return withComma(QString::number(m_item.quantity, 'f', amountDecimals()));
    // Other units are rounded to the nearest whole number, halves away from zero, so 2.0 reads
    // "2".
    return QString::number(std::llround(m_item.quantity));
}

QString LocalProductItemTile::titleText() const
{
    return descriptionOf(m_item.product);
}

QString LocalProductItemTile::priceNoteText() const
{
    // A price typed by hand takes no promotion, whatever the engine would say.
    if (ProductPricing::data(m_item.product).precoAlteradoManualmente)
        return QStringLiteral("Preço manual · não recebe promoção");
    // Asked with the current quantity, so the note can come and go as the amount changes. It sets
    // the product's own price against the promotional one.
    const PricePreview preview = ProductPricing::preview(m_item.product, m_item.quantity);
    if (preview.promotional())
        return QStringLiteral("Promoção: ") + DoubleFormater::toMoney(m_item.product.valorVenda.value_or(0))
            + QStringLiteral(" → ") + DoubleFormater::toMoney(preview.price);
    return {};
}

// Id, unit price and unit, such as 57, a price of 12.50 and KG. The price is the product's own,
// before any promotion; a missing id or price shows as 0.
QString LocalProductItemTile::priceLineText() const
{
    return QString::number(m_item.product.id.value_or(0)) + QStringLiteral(" · ")
        + DoubleFormater::toMoney(m_item.product.valorVenda.value_or(0)) + QStringLiteral(" / ") + unit();
}

QString LocalProductItemTile::totalText() const
{
    return DoubleFormater::toMoney(total());
}

QString LocalProductItemTile::observationText() const
{
    // An observation that was cleared is stored as an empty text, so it counts as none, just like
    // a missing one.
    if (m_item.observation && !m_item.observation->isEmpty())
        return *m_item.observation;
    return QStringLiteral("Adicionar observação");
}

QStringList LocalProductItemTile::additionalRows() const
{
    QStringList rows;
    if (!m_additionals)
        return rows;
    // The three lists are matched by position, which works because buildAdditionals creates one of
    // each per row, directly in the panel and in row order.
    const auto counts = m_additionals->findChildren<ThemedText *>(QStringLiteral("additionalCount"));
    const auto names = m_additionals->findChildren<ThemedText *>(QStringLiteral("additionalName"));
    const auto values = m_additionals->findChildren<ThemedText *>(QStringLiteral("additionalValue"));
    // Each entry joins its parts with "|", as in "2× |name|value"; the bounds stop at the shortest
    // list.
    for (qsizetype i = 0; i < counts.size() && i < names.size() && i < values.size(); ++i)
        rows << counts[i]->text() + QLatin1Char('|') + names[i]->text() + QLatin1Char('|') + values[i]->text();
    return rows;
}

void LocalProductItemTile::replace(const QPointer<LocalProductItemTile> &tile, LocalProductItem item)
{
    // A tile that is gone or retired no longer knows which item its index holds.
    if (!tile || !tile->isCurrent())
        return;
    // The index is read and the tile retired before the list is told, so nothing of the tile is
    // needed once the update starts.
    const int index = tile->m_index;
    tile->retire();
    localProducts().updateItemByIndex(index, std::move(item));
}

void LocalProductItemTile::_setAmount(double amount)
{
    // Written as a negation so that NaN is refused along with 0 and negative amounts.
    if (!(amount > 0))
        return;
    // The values go in the order quantity, product, additionals, observation. The additionals keep
    // their own quantities when the item's amount changes.
    replace(QPointer<LocalProductItemTile>(this),
            {amount, m_item.product, m_item.additionals, m_item.observation});
}

QCoro::Task<void> LocalProductItemTile::_editAmount()
{
    QPointer<LocalProductItemTile> self(this);
    const bool decimal = isDecimal();
    // Shared between this coroutine and the content function, so the typed text can still be read
    // once the dialog and its field are gone.
    auto text = std::make_shared<TextController>(quantityText());
    ConfirmationDialogOptions<bool> options;
    options.subtitle = titleText() + QStringLiteral(" · ") + unit();
    options.icon = AppIcon{QStringLiteral("exposure")};
    options.widthRatio = 0.625;
    options.maxWidth = 480;
    // Confirming just answers true; the amount itself is taken from the controller afterwards.
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    options.contentWidget = [text, decimal] {
        AppTextfieldAtom *field = dialogField(text.get(), QStringLiteral("amountField"));
        field->setTextAlign(Qt::AlignHCenter);
        field->setFontWeight(700);
        field->setFontSize(24);
        field->setMaxLines(1);
        field->setKeyboardType(AppTextfieldAtom::KeyboardType::Number);
        // KG and M accept a decimal amount, other units digits alone, in line with how
        // quantityText writes them.
        if (decimal)
            field->setInputFormatters({std::make_shared<TextFunctionFormatter>(&AppDecimalInputFormatter::formatEditUpdate)});
        else
            field->setInputFormatters({std::make_shared<DigitsOnlyFormatter>()});
        return field;
    };
    const std::optional<bool> confirmed =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Quantidade"), std::move(options));
    // Covers both a refusal and a dialog closed without an answer. The tile is tested too, because
    // it is dereferenced next.
    if (confirmed != true || !self)
        co_return;
    // Text that cannot be read as a number leaves the item as it was, and a typed 0 is turned away
    // by _setAmount.
    if (const std::optional<double> amount = DecimalReader::read(text->text()))
        self->_setAmount(*amount);
}

QCoro::Task<void> LocalProductItemTile::_editValue()
{
    QPointer<LocalProductItemTile> self(this);
    // Copied before the first wait, because the new item is put together from it later, when the
    // tile may no longer exist.
    const LocalProductItem item = m_item;
    const QString description = titleText();
    const int decimals = globalNotifier().casasDecimaisValor();
    // Starts from the current price in the form it is typed in: 12.5 with two decimals gives
    // "12,50". The max keeps a negative setting from reaching QString::number, which reads a
    // negative precision as its default.
    auto text = std::make_shared<TextController>(
        withComma(QString::number(item.product.valorVenda.value_or(0), 'f', std::max(decimals, 0))));
    ConfirmationDialogOptions<bool> options;
    options.subtitle = description;
    options.icon = AppIcon{QStringLiteral("sell")};
    options.widthRatio = 0.625;
    options.maxWidth = 480;
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    options.contentWidget = [text] {
        AppTextfieldAtom *field = dialogField(text.get(), QStringLiteral("valueField"));
        field->setPrefixText(QStringLiteral("R$ "));
        field->setTextAlign(Qt::AlignHCenter);
        field->setFontWeight(700);
        field->setFontSize(24);
        field->setMaxLines(1);
        field->setKeyboardType(AppTextfieldAtom::KeyboardType::Number);
        field->setInputFormatters({std::make_shared<TextFunctionFormatter>(&AppDecimalInputFormatter::formatEditUpdate)});
        return field;
    };
    const std::optional<bool> confirmed =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Valor unitário"), std::move(options));
    if (confirmed != true || !self)
        co_return;
    const std::optional<double> value = DecimalReader::read(text->text());
    // An unreadable, zero or negative price ends the edit without a message and leaves the item
    // unchanged.
    if (!value || *value <= 0)
        co_return;

    const double price = *value;
    // The permission is worked out from the product and the new price together, so it has to wait
    // until the price is known.
    const QString code = ProductPricing::manualPricePermission(item.product, price);
    // Everything is captured by value, as this runs after further waiting. The tile may be gone or
    // retired by then, which replace checks again. The quantity, additionals and observation are
    // carried over, and manualProduct supplies the product with the typed price.
    std::function<QCoro::Task<bool>(RunContext)> action = [self, item, price](RunContext) -> QCoro::Task<bool> {
        replace(self, {item.quantity, ProductPricing::manualProduct(item.product, price), item.additionals,
                       item.observation});
        co_return true;
    };
    const QString subtitle = QStringLiteral("Alterar preço de ") + description;
    // The price changes only from inside the authorised action; nothing has been written to the
    // list before this point.
    co_await loadingWrapper([action, subtitle, code]() -> QCoro::Task<void> {
        co_await AccessRepository::runAuthorized<bool>(action, subtitle, code);
    });
}

QCoro::Task<void> LocalProductItemTile::_editObservation()
{
    QPointer<LocalProductItemTile> self(this);
    const LocalProductItem item = m_item;
    auto text = std::make_shared<TextController>(item.observation.value_or(QString()));
    ConfirmationDialogOptions<bool> options;
    options.subtitle = titleText();
    options.icon = AppIcon{QStringLiteral("sticky_note_2")};
    options.widthRatio = 0.625;
    options.maxWidth = 560;
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    options.contentWidget = [text] {
        AppTextfieldAtom *field = dialogField(text.get(), QStringLiteral("itemObservationField"));
        field->setHint(QStringLiteral("Ex.: sem cebola, bem passado…"));
        field->setPrefixIcon(AppIcon{QStringLiteral("sticky_note_2")});
        field->setKeyboardType(AppTextfieldAtom::KeyboardType::Text);
        field->setMinLines(2);
        field->setMaxLines(4);
        field->setFontSize(16);
        return field;
    };
    const std::optional<bool> confirmed =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Observação do item"), std::move(options));
    // The tile is not tested here, because replace takes the guarded pointer and does nothing when
    // it is gone or retired.
    if (confirmed != true)
        co_return;
    // Outer blanks are trimmed, so a text of blanks alone is stored as empty and the tile shows
    // the placeholder again.
    replace(self, {item.quantity, item.product, item.additionals, text->text().trimmed()});
}

QCoro::Task<void> LocalProductItemTile::_remove()
{
    QPointer<LocalProductItemTile> self(this);
    ConfirmationDialogOptions<bool> options;
    options.subtitle = titleText();
    options.icon = AppIcon{QStringLiteral("delete_outline")};
    options.accentColor = QColor::fromRgba(kDangerRed);
    options.confirmColor = QColor::fromRgba(kDangerRed);
    options.confirmText = QStringLiteral("Remover");
    options.message = QStringLiteral("O item será removido da lista de pendentes.");
    options.widthRatio = 2.0 / 3.0;
    options.maxWidth = 480;
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    const std::optional<bool> confirmed =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Remover item"), std::move(options));
    // Besides being alive, the tile must still be current: after another change its index could
    // point at a different item, and the wrong one would be removed.
    if (confirmed != true || !self || !self->isCurrent())
        co_return;
    const int index = self->m_index;
    // Retired before the removal, so a later action on this tile cannot use an index that no
    // longer fits the shortened list.
    self->retire();
    localProducts().removeProduct(index);
}

void LocalProductItemTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = TavroThemeContext::of(this);
    // Inset by half a pixel so a one-pixel border centred on the edge falls on whole pixels: in a
    // tile 200 wide it runs from 0.5 to 199.5.
    paint::box(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, t.colors().surface, t.hairline());
}

} // namespace vorda
