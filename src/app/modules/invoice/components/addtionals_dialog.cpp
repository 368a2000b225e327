/*
 * Lets the operator pick how many of each additional to add, and returns the choice to the
 * awaiting caller. The list is sorted once, and from then on rows, choices and callbacks refer to
 * an additional by its index in that sorted list, while the cursor is a position among the rows
 * that match the search. Buttons, keys and search changes alter the choice or the cursor and then
 * call redraw(), which works out the matching rows again and updates the row widgets, the confirm
 * label and the bound keys. Keys can be bound only once the body sits in a route, so the first
 * showing redraws again.
 */
#include "app/modules/invoice/components/addtionals_dialog.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/streams/k_debouncer.h"
#include "app/core/values/formatters.h"
#include "app/core/values/text_controller.h"
#include "app/core/values/unidade_enum.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <any>
#include <cmath>

namespace vorda {

namespace {

// Accent of a card that is not under the cursor; setState() applies it.
constexpr QRgb kChosenGreen = AppPalette::kSuccess;

// Both the sort and the search use this key, so they agree on letter case. An absent description
// gives an empty key: it sorts first and matches no search text except an empty one.
QString lowerDescription(const Adicional &additional)
{
    return additional.descricao.value_or(QString()).toLower();
}

// A key hint of the search row: the keycap and what the keys do.
QWidget *keyHint(const QString &keys, const QString &hint, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new KeyBadge(keys, box), 0, Qt::AlignVCenter);
    auto *text = new ThemedText(hint, [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, box);
    text->setMaxLines(1);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

// Accented letters sort after plain ones in this order: "Água" becomes "água", whose first unit
// U+00E1 is above "z", so it comes after "Queijo". The list is taken by value and sorted in place,
// so the caller's list is untouched.
std::vector<Adicional> sortedAddtionals(std::vector<Adicional> list)
{
    // QString compares by UTF-16 code units, as the list is meant to be ordered.
    std::stable_sort(list.begin(), list.end(), [](const Adicional &a, const Adicional &b) {
        return lowerDescription(a) < lowerDescription(b);
    });
    return list;
}

// The frame's own confirm and cancel actions are switched off because the body brings its own
// buttons and closes the route itself. The body's type of result must match the template argument
// awaited here.
QCoro::Task<std::optional<AdditionalQuantities>> onAddAditionals(std::vector<Adicional> list,
                                                                 AddtionalsDialogTimings timings)
{
    ConfirmationDialogOptions<AdditionalQuantities> options;
    options.subtitle = QStringLiteral("Escolha as quantidades e confirme");
    options.icon = AppIcon{QStringLiteral("add_circle")};
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    options.hasCloseOnTitle = false;
    options.expandContentWidget = true;
    options.widthRatio = 0.5;
    options.heightRatio = 1.0 / 6.0;
    options.maxWidth = 720;
    // The sorted list is captured by value, so the factory does not depend on the caller's list.
    options.contentWidget = [sorted = sortedAddtionals(std::move(list)), timings]() -> QWidget * {
        return new AddtionalsDialogContent(sorted, timings);
    };
    co_return co_await kShowConfirmationDialogWithReturn<AdditionalQuantities>(QStringLiteral("Adicionais"),
                                                                               std::move(options));
}

// ---------------------------------------------------------------------------------------
// AddtionalsDialogContent

AddtionalsDialogContent::AddtionalsDialogContent(std::vector<Adicional> additionals, AddtionalsDialogTimings timings,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_additionals(std::move(additionals))
    , m_timings(timings)
    , m_searchText(new TextController(this))
    , m_debouncer(std::make_unique<KDebouncer>(int(timings.searchDebounce.count())))
{
    setObjectName(QStringLiteral("addtionalsDialogContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(12);
    AppSearchFieldOptions searchOptions;
    searchOptions.hint = QStringLiteral("Buscar adicional");
    searchOptions.height = 52;
    // Only the redraw waits for the debounce. The key and tap handlers call shownIndexes()
    // themselves, which reads the text as it stands at that moment.
    searchOptions.onChanged = [this](const QString &) {
        m_debouncer->run([this] { onSearchSettled(); });
    };
    m_search = new AppSearchField(m_searchText, searchOptions, this);
    m_search->setObjectName(QStringLiteral("addtionalsSearch"));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(keyHint(QStringLiteral("↑ ↓"), QStringLiteral("navegam"), this));
    searchRow->addWidget(keyHint(QStringLiteral("← →"), QStringLiteral("ajustam"), this));
    column->addLayout(searchRow);

    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("addtionalsRows"));
    m_rowsColumn = new QVBoxLayout(rows);
    m_rowsColumn->setContentsMargins(0, 0, 0, 0);
    m_rowsColumn->setSpacing(6);
    // One row is made for each additional and is later only shown or hidden, never rebuilt. This
    // keeps m_rows parallel to m_additionals, and the index captured by the callbacks stays valid.
    for (int index = 0; index < int(m_additionals.size()); ++index) {
        auto *row = new addtionals_detail::AddtionalRow(m_additionals[std::size_t(index)], rows);
        // Turns the list index into a position among the shown rows: with indexes 2, 5 and 7
        // shown, a tap on 5 sets the cursor to 1. A row that no longer matches the search text is
        // ignored.
        row->onTap = [this, index] {
            const std::vector<int> shown = shownIndexes();
            const auto at = std::find(shown.begin(), shown.end(), index);
            if (at == shown.end())
                return;
            m_cursor = int(at - shown.begin());
            redraw();
        };
        // The row's buttons change its own quantity and leave the cursor where it is.
        row->onStep = [this, index](int step) { changeQuantity(index, step); };
        m_rowsColumn->addWidget(row);
        m_rows.push_back(row);
    }
    // Takes up the spare height, so that a short list stays at the top.
    m_rowsColumn->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("addtionalsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(rows);
    // setWidget() turns the fill on; the dialog's surface shows through.
    rows->setAutoFillBackground(false);
    // The arrows belong to the dialog, not to the list's scrolling.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    column->addWidget(m_scroll, 1);

    // Shares the place of the scroll area with the same stretch; redraw() shows one of the two at
    // a time.
    m_empty = new EmptyStateView(AppIcon{QStringLiteral("search_off")}, QStringLiteral("Nenhum adicional encontrado"),
                                 {}, this);
    column->addWidget(m_empty, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_leave = new AppActionButton(QStringLiteral("Sem adicional"), this);
    m_leave->setObjectName(QStringLiteral("addtionalsLeave"));
    m_leave->setOutlined(true);
    m_leave->setShortcut(QStringLiteral("ESC"));
    m_leave->setExpand(true);
    m_leave->setOnPressed([this] { leave(); });
    m_confirm = new AppActionButton(QStringLiteral("Confirmar"), this);
    m_confirm->setObjectName(QStringLiteral("addtionalsConfirm"));
    m_confirm->setIcon(AppIcon{QStringLiteral("check")});
    m_confirm->setShortcut(QStringLiteral("ENTER"));
    m_confirm->setExpand(true);
    m_confirm->setOnPressed([this] { confirm(); });
    buttons->addWidget(m_leave, 1);
    buttons->addWidget(m_confirm, 2);
    column->addLayout(buttons);

    // Gives the rows, the label and the empty view their first state. Without a route bindKeys()
    // returns early, so showEvent() has to redraw once more.
    redraw();
}

// Defined here because the header only declares KDebouncer, and the unique_ptr needs the complete
// type to delete it.
AddtionalsDialogContent::~AddtionalsDialogContent() = default;

// Replaces each stored index by a copy of its additional, so the result does not depend on this
// widget staying alive.
AdditionalQuantities AddtionalsDialogContent::chosen() const
{
    AdditionalQuantities choice;
    choice.reserve(m_chosen.size());
    for (const auto &[index, quantity] : m_chosen)
        choice.emplace_back(m_additionals[std::size_t(index)], quantity);
    return choice;
}

// The choice is a vector searched from the start, since a map would lose the order of choosing.
// Zero is never stored, so 0 always means "not chosen".
double AddtionalsDialogContent::quantityOf(int index) const
{
    const auto found = std::find_if(m_chosen.begin(), m_chosen.end(), [index](const auto &e) { return e.first == index; });
    return found == m_chosen.end() ? 0 : found->second;
}

// The text is trimmed and lower-cased, then looked for anywhere in the description: " QUEI " finds
// "Queijo extra". An empty query shows the whole list. The indexes come out in ascending order,
// which is the order of the rows on screen.
std::vector<int> AddtionalsDialogContent::shownIndexes() const
{
    const QString query = m_searchText->text().trimmed().toLower();
    std::vector<int> shown;
    for (int index = 0; index < int(m_additionals.size()); ++index) {
        if (query.isEmpty() || lowerDescription(m_additionals[std::size_t(index)]).contains(query))
            shown.push_back(index);
    }
    return shown;
}

// With three rows shown and a stored cursor of 5 this gives 2. With no rows it gives 0, which is
// not a valid position, so callers check for an empty list before they index with it. The inner
// max keeps the upper bound from falling below the lower one, which std::clamp does not allow.
int AddtionalsDialogContent::cursorRow() const
{
    const int last = int(shownIndexes().size()) - 1;
    return std::clamp(m_cursor, 0, std::max(last, 0));
}

int AddtionalsDialogContent::selectedCount() const
{
    int count = 0;
    for (const auto &entry : m_chosen)
        count += int(entry.second);
    return count;
}

// Two at 3.50 and one at 4.00 give 11.00. An absent unit price counts as 0, so such an additional
// raises the count but not the total.
double AddtionalsDialogContent::currentTotal() const
{
    double total = 0;
    for (const auto &[index, quantity] : m_chosen)
        total += m_additionals[std::size_t(index)].valorUnitario.value_or(0) * quantity;
    return total;
}

// The count and total appear only when something is chosen: two of one and one of another read
// "Confirmar 3 · " followed by the total as money.
QString AddtionalsDialogContent::confirmText() const
{
    const int count = selectedCount();
    if (count == 0)
        return QStringLiteral("Confirmar");
    return QStringLiteral("Confirmar ") + QString::number(count) + QStringLiteral(" · ")
        + DoubleFormater::toMoney(currentTotal());
}

addtionals_detail::AddtionalRow *AddtionalsDialogContent::rowOf(int index) const
{
    if (index < 0 || index >= int(m_rows.size()))
        return nullptr;
    return m_rows[std::size_t(index)];
}

// A changed quantity keeps its place in the order, but one that fell to 0 and is raised again goes
// to the end. At 99 a further +1 leaves 99, and at 0 a -1 leaves the additional out. An index
// outside the list is ignored.
void AddtionalsDialogContent::changeQuantity(int index, int step)
{
    if (index < 0 || index >= int(m_additionals.size()))
        return;
    const double next = std::clamp(quantityOf(index) + step, 0.0, kMaxQuantity);
    const auto found = std::find_if(m_chosen.begin(), m_chosen.end(), [index](const auto &e) { return e.first == index; });
    // The exact comparison works because the steps are whole numbers and the clamp returns exactly
    // 0.0 at the lower end.
    if (next == 0) {
        if (found != m_chosen.end())
            m_chosen.erase(found);
    } else if (found != m_chosen.end()) {
        found->second = next;
    } else {
        m_chosen.emplace_back(index, next);
    }
    redraw();
}

Route *AddtionalsDialogContent::route() const
{
    return Route::of(this);
}

// An empty choice is still sent as a value; that is what tells it apart from leave(), which pops
// with none.
void AddtionalsDialogContent::confirm()
{
    Route::popCurrent(this, std::any(chosen()));
}

void AddtionalsDialogContent::leave()
{
    Route::popCurrent(this);
}

// Only the first showing does the extra work, so hiding and showing the body again does not take
// the focus back to the search field.
void AddtionalsDialogContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Forgetting the last state makes the following redraw bind or unbind the list keys on the
    // route, whatever was noted before.
    m_listKeysBound.reset();
    redraw();
    QPointer<AddtionalsDialogContent> self(this);
    // The timer is tied to this widget and does not fire after its destruction. The focus is taken
    // only if the route still reports itself active when the delay ends.
    QTimer::singleShot(m_timings.searchFocusDelay, this, [self] {
        if (self && self->route() && self->route()->isActive())
            self->m_search->editor()->setFocus(Qt::OtherFocusReason);
    });
}

// Runs at the end of every redraw, so repeated calls must cost nothing and bind nothing twice. Esc
// and Enter are bound once for the route; the arrows, plus and minus come and go with the shown
// rows.
void AddtionalsDialogContent::bindKeys(bool listKeys)
{
    Route *own = route();
    if (!own)
        return;
    // A true result means that Esc was bound just now, so the list keys are treated as not yet set
    // on this route either.
    if (own->bindEscapeOnce([this] { leave(); })) {
        m_listKeysBound.reset();
        // Key-down only: a held key does nothing. The search field's own use of these
        // keys gives way to the dialog's.
        const KeyMap::Options once{.repeats = false, .yieldToFocusedInput = false};
        KeyMap &keys = own->keys();
        keys.bind(Qt::Key_Return, [this] { confirm(); }, once);
        keys.bind(Qt::KeypadModifier | Qt::Key_Enter, [this] { confirm(); }, once);
    }
    // An unset value equals neither true nor false, so the first call after a reset always goes
    // on.
    if (m_listKeysBound == listKeys)
        return;
    m_listKeysBound = listKeys;
    KeyMap &keys = own->keys();
    // The modifier is part of the combination, so plus is listed plain, with Shift and from the
    // keypad, and minus plain and from the keypad.
    const std::vector<std::pair<QKeyCombination, KeyMap::Action>> listBindings{
        {Qt::Key_Up, [this] { moveCursor(-1); }},
        {Qt::Key_Down, [this] { moveCursor(1); }},
        {Qt::Key_Right, [this] { stepCursorRow(1); }},
        {Qt::Key_Left, [this] { stepCursorRow(-1); }},
        {Qt::Key_Plus, [this] { stepCursorRow(1); }},
        {Qt::ShiftModifier | Qt::Key_Plus, [this] { stepCursorRow(1); }},
        {Qt::KeypadModifier | Qt::Key_Plus, [this] { stepCursorRow(1); }},
        {Qt::Key_Minus, [this] { stepCursorRow(-1); }},
        {Qt::KeypadModifier | Qt::Key_Minus, [this] { stepCursorRow(-1); }},
    };
    // With nothing shown the arrows and "+"/"-" are left to the search field.
    for (const auto &[combination, action] : listBindings) {
        if (listKeys)
            keys.bind(combination, action, {.repeats = false, .yieldToFocusedInput = false});
        else
            keys.unbind(combination);
    }
}

// Starts from the clamped position, so a stored cursor of 5 with three rows shown goes up to 1,
// not to 4. It stops at both ends and does not wrap.
void AddtionalsDialogContent::moveCursor(int step)
{
    const int last = int(shownIndexes().size()) - 1;
    if (last < 0)
        return;
    m_cursor = std::clamp(cursorRow() + step, 0, last);
    redraw();
}

// Maps the cursor back to a list index: with 2, 5 and 7 shown and the cursor at 1, the quantity of
// 5 changes. The empty check has to come first, because cursorRow() gives 0 even when there are no
// rows.
void AddtionalsDialogContent::stepCursorRow(int step)
{
    const std::vector<int> shown = shownIndexes();
    if (shown.empty())
        return;
    changeQuantity(shown[std::size_t(cursorRow())], step);
}

// The cursor keeps its position, not its additional, so after a new search it may stand on another
// one. The clamped value is stored, and a wider search later does not bring the old position back.
void AddtionalsDialogContent::onSearchSettled()
{
    const int count = int(shownIndexes().size());
    m_cursor = count == 0 ? 0 : std::clamp(m_cursor, 0, count - 1);
    redraw();
}

// The single place where the widgets are brought in line with the search text, the choice and the
// cursor. Whatever changes one of these must call it afterwards.
void AddtionalsDialogContent::redraw()
{
    const std::vector<int> shown = shownIndexes();
    const int cursor = cursorRow();
    std::vector<bool> visible(m_rows.size(), false);
    for (std::size_t at = 0; at < shown.size(); ++at) {
        const int index = shown[at];
        visible[std::size_t(index)] = true;
        // The cursor is compared with the position in the shown list, not with the list index.
        // Hidden rows are skipped here and get their state when a later redraw shows them.
        m_rows[std::size_t(index)]->setState(quantityOf(index), int(at) == cursor);
    }
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        m_rows[index]->setVisible(visible[index]);
    m_scroll->setVisible(!shown.empty());
    m_empty->setVisible(shown.empty());
    if (!shown.empty()) {
        QWidget *cursorWidget = m_rows[std::size_t(shown[std::size_t(cursor)])];
        // The scroll runs later from the event loop, when either widget may be gone or the row
        // hidden by another search, hence the guarded pointers and the visibility check.
        QPointer<QScrollArea> scroll(m_scroll);
        QPointer<QWidget> target(cursorWidget);
        // After the layout has placed the rows that just became visible.
        QTimer::singleShot(0, m_scroll, [scroll, target] {
            if (scroll && target && target->isVisible())
                scroll->ensureWidgetVisible(target, 0, 6);
        });
    }
    m_confirm->setLabel(confirmText());
    bindKeys(!shown.empty());
}

// ---------------------------------------------------------------------------------------
// AddtionalRow

namespace addtionals_detail {

// Keeps its own copy of the additional. The buttons and the card report through onStep and onTap,
// which the owner sets after construction; while they are unset a press does nothing. None of them
// takes the focus, so a click leaves the keyboard where it was.
AddtionalRow::AddtionalRow(const Adicional &additional, QWidget *parent)
    : QWidget(parent)
    , m_additional(additional)
{
    setObjectName(QStringLiteral("addtionalRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new ThemedText(title(), [](const TavroThemeContext &t) {
        return t.textStyles().bodyLarge.withWeight(600).withColor(t.colors().onSurface);
    }, content);
    m_title->setObjectName(QStringLiteral("addtionalTitle"));
    m_title->setMaxLines(1);
    m_title->setMinimumTextWidth(0);
    m_price = new ThemedText(QString(), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, content);
    m_price->setObjectName(QStringLiteral("addtionalPrice"));
    m_price->setMaxLines(1);
    m_price->setMinimumTextWidth(0);
    texts->addWidget(m_title);
    texts->addWidget(m_price);
    row->addLayout(texts, 1);

    m_minus = new AppIconSquareButton(AppIcon{QStringLiteral("remove")}, content);
    m_minus->setObjectName(QStringLiteral("addtionalMinus"));
    m_minus->setSide(44);
    m_minus->setToolTip(QStringLiteral("Diminuir"));
    m_minus->setAccessibleName(QStringLiteral("Diminuir"));
    m_minus->setFocusPolicy(Qt::NoFocus);
    m_minus->setOnPressed([this] {
        if (onStep)
            onStep(-1);
    });
    m_quantity = new ThemedText(QStringLiteral("0"), {}, content);
    m_quantity->setObjectName(QStringLiteral("addtionalQuantity"));
    m_quantity->setAlignment(Qt::AlignHCenter);
    m_quantity->setMaxLines(1);
    m_quantity->setMinimumTextWidth(0);
    // A fixed width keeps the two buttons in place when the number goes from 9 to 10.
    m_quantity->setFixedWidth(40);
    m_plus = new AppIconSquareButton(AppIcon{QStringLiteral("add")}, content);
    m_plus->setObjectName(QStringLiteral("addtionalPlus"));
    m_plus->setSide(44);
    m_plus->setToolTip(QStringLiteral("Aumentar"));
    m_plus->setAccessibleName(QStringLiteral("Aumentar"));
    m_plus->setFocusPolicy(Qt::NoFocus);
    m_plus->setOnPressed([this] {
        if (onStep)
            onStep(1);
    });
    row->addWidget(m_minus, 0, Qt::AlignVCenter);
    row->addWidget(m_quantity, 0, Qt::AlignVCenter);
    row->addWidget(m_plus, 0, Qt::AlignVCenter);

    m_card = new AppCard(content, this);
    m_card->setObjectName(QStringLiteral("addtionalCard"));
    m_card->setInsets(QMarginsF(14, 10, 10, 10));
    m_card->setOnTap([this] {
        if (onTap)
            onTap();
    });
    m_card->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_card);
    setState(0, false);
}

// Only an absent description shows "N/A"; an empty one stays empty. The sort treats both as empty.
QString AddtionalRow::title() const
{
    return m_additional.descricao.value_or(QStringLiteral("N/A"));
}

QString AddtionalRow::priceLine() const
{
    return m_price->text();
}

QString AddtionalRow::quantityText() const
{
    return m_quantity->text();
}

// At a unit price of 3.50 and quantity 2, the line shows 3.50 per unit and a total of 7.00; at 0
// the total is left out. An absent price counts as 0, and a unit id without a known name shows
// "un".
void AddtionalRow::setState(double quantity, bool isCursor)
{
    m_shownQuantity = quantity;
    const double unitPrice = m_additional.valorUnitario.value_or(0);
    QString line = QStringLiteral("+ ") + DoubleFormater::toMoney(unitPrice) + QStringLiteral(" / ")
        + unidadeEnumFromId(m_additional.unidadeId).value_or(QStringLiteral("un"));
    if (quantity > 0)
        line += QStringLiteral("   ·   total ") + DoubleFormater::toMoney(unitPrice * quantity);
    m_price->setText(line);

    m_quantity->setText(QString::number(quantity, 'f', 0));
    const bool muted = quantity <= 0;
    m_quantity->setStyleFunction([muted](const TavroThemeContext &t) {
        return t.textStyles().titleMedium.withWeight(700).withColor(muted ? t.textMuted() : t.colors().onSurface);
    });
    // Only minus is disabled at its limit. Plus stays enabled at 99, where changeQuantity() holds
    // the value.
    m_minus->setEnabled(quantity > 0);

    // The cursor and a chosen quantity both mark the card as selected. The cursor has precedence
    // in the colour: a chosen row under it gets no green accent until the cursor moves on.
    m_card->setSelected(isCursor || quantity > 0);
    m_card->setAccentColor(isCursor ? std::nullopt : std::optional<QColor>(QColor::fromRgba(kChosenGreen)));
}

} // namespace addtionals_detail

} // namespace vorda
