/*
 * Draws one card per sent item, with minus, plus, "Tudo" and a number field for choosing how much
 * of it to act on. The buttons go through set(), which clamps and rewrites the field; typing goes
 * through typed(), which leaves the field alone. Both end in report(), which hands the number to
 * the caller's callback and then runs refresh() to read all numbers back through the caller's
 * reader. No chosen quantity is stored here, so the callback must update what the reader returns
 * before it returns itself, or the buttons are drawn from the old number.
 */
#include "app/modules/invoice/components/invoice_item_quantity_list.h"

#include "app/core/values/decimal_reader.h"
#include "app/core/values/formatters.h"
#include "app/core/values/text_controller.h"
#include "app/core/values/unidade_enum.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_control.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/color_scheme.h"
#include "design/theme/tavro_theme.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vorda {

namespace quantity_list_detail {

// The item's sequence in a small square of the accent's tint.
class SequenceBadge : public QWidget {
public:
    SequenceBadge(QString text, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_color(std::move(color))
    {
        setFixedSize(30, 30);
        // paintEvent() reads the theme each time it runs, so a theme change only needs a repaint.
        // qOverload<> picks the update() without arguments, and passing this as receiver ends the
        // connection with the badge.
        connect(&TavroTheme::instance(), &TavroTheme::changed, this, qOverload<>(&QWidget::update));
    }

    const QString &text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TavroThemeContext theme = TavroThemeContext::of(this);
        paint::box(painter, QRectF(rect()), 8, withOpacity(m_color, 0.12));
        const TextStyle style = theme.textStyles().labelLarge.withWeight(800).withSize(13).withColor(m_color);
        paint::textLine(painter, QRectF(rect()), style, m_text, Qt::AlignCenter);
    }

private:
    QString m_text;
    QColor m_color;
};

} // namespace quantity_list_detail

using quantity_list_detail::SequenceBadge;

namespace {

// These go through QColor::fromRgba(), which takes the alpha from the value too, so the palette
// constants must carry their alpha byte.
constexpr QRgb kMinusRed = AppPalette::kDanger;
constexpr QRgb kPlusGreen = AppPalette::kSuccess;

} // namespace

InvoiceItemQuantityList::InvoiceItemQuantityList(std::vector<InvoiceItemRecord> items, QuantityReader quantities,
                                                 OnChanged onChanged, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_quantities(std::move(quantities))
    , m_onChanged(std::move(onChanged))
    , m_color(std::move(color))
{
    setObjectName(QStringLiteral("invoiceItemQuantityList"));
    // From here on the members are used, not the parameters: items and the two functions were
    // moved from in the initialiser list.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("invoiceItemQuantityRows"));
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Sized once before the loop: buildRow() fills its row through a reference into this vector,
    // and growing it in between would leave that reference dangling. m_rows and m_items share
    // their indexes from here on.
    m_rows.resize(m_items.size());
    for (int index = 0; index < count(); ++index)
        column->addWidget(buildRow(index, m_rows[std::size_t(index)]));
    // Takes the spare height when there are few items, so the cards stay at the top instead of
    // being spread over the viewport.
    column->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("invoiceItemQuantityScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the rows widget follow the viewport's width, which the layout needs as the horizontal
    // bar is switched off below.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(rows);
    // setWidget() turns the fill on; the dialog's surface shows through.
    rows->setAutoFillBackground(false);
    outer->addWidget(m_scroll);

    // buildRow() leaves the enabled and selected states unset, so this first pass draws them from
    // the caller's numbers. It reports nothing.
    refresh();
}

// Row holds plain pointers, so clearing m_rows deletes no widget; that is left to the Qt parents.
InvoiceItemQuantityList::~InvoiceItemQuantityList() = default;

double InvoiceItemQuantityList::available(const InvoiceItemRecord &record)
{
    // A negative quantity from the back office leaves nothing to choose (and keeps the
    // clamps below well-formed: their upper bound is never under 0).
    return std::max(record.item.quantidade.value_or(1), 0.0);
}

QString InvoiceItemQuantityList::format(double quantity)
{
    // Halves round away from zero, as the operator reads "2,5 units" as 3.
    return QString::number(std::llround(quantity));
}

// Creates the widgets of one row and stores them in row for refresh() and the accessors. The
// handlers capture the index rather than the row or a quantity, so a press works with the caller's
// number at that moment. The index stays valid because m_items is never reordered or resized after
// construction.
QWidget *InvoiceItemQuantityList::buildRow(int index, Row &row)
{
    const InvoiceItemRecord &record = m_items[std::size_t(index)];
    const OrcamentoItem &item = record.item;

    auto *content = new QWidget;
    auto *line = new QHBoxLayout(content);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);

    // An item without a sequence shows its place in the list counted from 1, so index 0 reads "1".
    const QString sequence = item.sequencia ? QString::number(*item.sequencia) : QString::number(index + 1);
    row.badge = new SequenceBadge(sequence, m_color, content);
    line->addWidget(row.badge, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    row.title = new ThemedText(item.descricao.value_or(QStringLiteral("N/A")), [](const TavroThemeContext &t) {
        return t.textStyles().bodyLarge.withWeight(700).withColor(t.colors().onSurface);
    }, content);
    row.title->setObjectName(QStringLiteral("quantityItemTitle"));
    row.title->setMaxLines(1);
    row.title->setMinimumTextWidth(0);
    // Uses the same rounding as the field, so an available 2.5 reads "3" in both places. A missing
    // price is written as zero money and an unknown unit as nothing.
    const QString detail = QStringLiteral("Disponível: ") + format(available(record)) + QLatin1Char(' ')
        + unidadeEnumFromId(item.unidadeId).value_or(QString()) + QStringLiteral("   •   ")
        + DoubleFormater::toMoney(item.valorUnitario.value_or(0));
    row.detail = new ThemedText(detail, [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, content);
    row.detail->setObjectName(QStringLiteral("quantityItemDetail"));
    row.detail->setMaxLines(1);
    row.detail->setMinimumTextWidth(0);
    texts->addWidget(row.title);
    texts->addWidget(row.detail);
    line->addLayout(texts, 1);

    row.minus = new AppIconSquareButton(AppIcon{QStringLiteral("remove")}, content);
    row.minus->setObjectName(QStringLiteral("quantityMinus"));
    row.minus->setSide(36);
    row.minus->setColor(QColor::fromRgba(kMinusRed));
    row.minus->setAccessibleName(QStringLiteral("Diminuir"));
    // The three buttons take no focus, so pressing one does not pull the keyboard focus out of the
    // number field.
    row.minus->setFocusPolicy(Qt::NoFocus);
    // May ask for less than 0: from 0.5 it passes -0.5, and set() brings that to 0.
    row.minus->setOnPressed([this, index] { set(index, chosen(index) - 1); });
    line->addWidget(row.minus, 0, Qt::AlignVCenter);

    // The caller's starting number is clamped for display only. With 5 chosen and 3 available the
    // field starts at "3", while the reader still returns 5 until the first change is reported.
    // Without a reader every row starts at 0.
    row.text = new TextController(format(std::clamp(m_quantities ? m_quantities(index) : 0.0, 0.0,
                                                    available(record))),
                                  content);
    row.field = new AppTextfieldAtom(row.text, content);
    row.field->setObjectName(QStringLiteral("quantityField"));
    row.field->setFixedWidth(76);
    row.field->setMaxLines(1);
    row.field->setFontSize(16);
    row.field->setFontWeight(700);
    row.field->setTextAlign(Qt::AlignHCenter);
    row.field->setKeyboardType(AppTextfieldAtom::KeyboardType::Number);
    row.field->setInputFormatters({std::make_shared<DigitsOnlyFormatter>()});
    row.field->setOnChanged([this, index](const QString &text) { typed(index, text); });
    line->addWidget(row.field, 0, Qt::AlignVCenter);

    row.plus = new AppIconSquareButton(AppIcon{QStringLiteral("add")}, content);
    row.plus->setObjectName(QStringLiteral("quantityPlus"));
    row.plus->setSide(36);
    row.plus->setColor(QColor::fromRgba(kPlusGreen));
    row.plus->setAccessibleName(QStringLiteral("Aumentar"));
    row.plus->setFocusPolicy(Qt::NoFocus);
    row.plus->setOnPressed([this, index] { set(index, chosen(index) + 1); });
    line->addWidget(row.plus, 0, Qt::AlignVCenter);

    row.all = new AppTintedButton(AppIcon{QStringLiteral("done_all")}, QStringLiteral("Tudo"), content);
    row.all->setObjectName(QStringLiteral("quantityAll"));
    row.all->setColor(m_color);
    row.all->setButtonHeight(36);
    row.all->setFocusPolicy(Qt::NoFocus);
    // Passes the available quantity unrounded, so for 2.5 the caller receives 2.5 although the
    // field reads "3".
    row.all->setOnPressed([this, index] { set(index, available(m_items[std::size_t(index)])); });
    line->addWidget(row.all, 0, Qt::AlignVCenter);

    row.card = new AppCard(content);
    row.card->setObjectName(QStringLiteral("quantityItemCard"));
    row.card->setInsets(QMarginsF(12, 10, 12, 10));
    row.card->setAccentColor(m_color);
    return row.card;
}

// The caller's current number for a row, not clamped to what is available. A missing reader,
// infinity or NaN counts as 0, which keeps the button arithmetic and the comparisons in refresh()
// meaningful.
double InvoiceItemQuantityList::chosen(int index) const
{
    const double value = m_quantities ? m_quantities(index) : 0;
    return std::isfinite(value) ? value : 0;
}

// An index outside the list is ignored without a report. The field gets the rounded text while the
// caller gets the exact clamped value: with 2.5 available and 2 chosen, plus asks for 3, the field
// reads "3" and 2.5 is reported.
void InvoiceItemQuantityList::set(int index, double value)
{
    if (index < 0 || index >= count())
        return;
    const double clamped = std::clamp(value, 0.0, available(m_items[std::size_t(index)]));
    m_rows[std::size_t(index)].text->setValue(TextEditingValue::collapsedAtEnd(format(clamped)));
    report(index, clamped);
}

// Handles an edit of the field. Text that cannot be read as a number counts as 0, so clearing the
// field also drops the row's selection once the caller has stored the 0.
void InvoiceItemQuantityList::typed(int index, const QString &text)
{
    const double value = DecimalReader::read(text).value_or(0);
    // The field keeps what was typed: a number above the available quantity is reported
    // as the available quantity while the field still shows the typed digits.
    report(index, std::clamp(value, 0.0, available(m_items[std::size_t(index)])));
}

// Last step of every change, whether pressed or typed. The callback runs before refresh() because
// refresh() draws what the caller's reader returns by then.
void InvoiceItemQuantityList::report(int index, double quantity)
{
    // The callback may delete this list, for instance by closing the dialog around it. The pointer
    // turns null in that case and refresh() is skipped, as it would read freed members.
    QPointer<InvoiceItemQuantityList> self(this);
    if (m_onChanged)
        m_onChanged(index, quantity);
    if (self)
        refresh();
}

// Goes over all rows, not just the changed one, so a callback that adjusts other items shows at
// once. The number fields are not rewritten here, which leaves the operator's typing and caret as
// they are.
void InvoiceItemQuantityList::refresh()
{
    for (int index = 0; index < count(); ++index) {
        Row &row = m_rows[std::size_t(index)];
        const double quantity = chosen(index);
        const double most = available(m_items[std::size_t(index)]);
        row.minus->setEnabled(quantity > 0);
        row.plus->setEnabled(quantity < most);
        // With 3 available and 3 chosen, minus is enabled, plus is disabled and "Tudo" is tinted.
        // With nothing available, 0 >= 0 holds as well: "Tudo" is tinted, both step buttons are
        // disabled and the card stays unselected.
        row.allDrawnActive = quantity >= most;
        row.all->setTinted(row.allDrawnActive);
        row.card->setSelected(quantity > 0);
    }
}

// Bounds check shared by the accessors below. They turn its null into a null widget, an empty
// string or false, so asking for a row that does not exist does not crash.
const InvoiceItemQuantityList::Row *InvoiceItemQuantityList::rowAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_rows[std::size_t(index)];
}

AppCard *InvoiceItemQuantityList::cardOf(int index) const
{
    const Row *row = rowAt(index);
    return row ? row->card : nullptr;
}

AppIconSquareButton *InvoiceItemQuantityList::minusOf(int index) const
{
    const Row *row = rowAt(index);
    return row ? row->minus : nullptr;
}

AppIconSquareButton *InvoiceItemQuantityList::plusOf(int index) const
{
    const Row *row = rowAt(index);
    return row ? row->plus : nullptr;
}

AppTintedButton *InvoiceItemQuantityList::allOf(int index) const
{
    const Row *row = rowAt(index);
    return row ? row->all : nullptr;
}

AppTextfieldAtom *InvoiceItemQuantityList::fieldOf(int index) const
{
    const Row *row = rowAt(index);
    return row ? row->field : nullptr;
}

QString InvoiceItemQuantityList::badgeTextOf(int index) const
{
    const Row *row = rowAt(index);
    return row ? row->badge->text() : QString();
}

QString InvoiceItemQuantityList::titleOf(int index) const
{
    const Row *row = rowAt(index);
    return row ? row->title->text() : QString();
}

QString InvoiceItemQuantityList::detailOf(int index) const
{
    const Row *row = rowAt(index);
    return row ? row->detail->text() : QString();
}

// Answers from the flag kept by the last refresh(), so a change in the caller's numbers shows here
// only after the list has redrawn.
bool InvoiceItemQuantityList::allActive(int index) const
{
    const Row *row = rowAt(index);
    return row && row->allDrawnActive;
}

} // namespace vorda
