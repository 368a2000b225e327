/*
 * Lets an operator merge several occupied places into one destination. runJoin fetches the places,
 * awaits showJoinDialog, passes the selection to the repository, then signals the update stream
 * and opens the destination's sale screen. Inside JoinDialog the state is the chosen origin
 * numbers, one optional destination number, the status filter and two search texts; taps, chips
 * and Enter change it, and redraw() rebuilds the grids, summary bar and confirm button from it. A
 * place is never origin and destination at once, and each way of picking one keeps that rule.
 * confirm() asks a second time with a JoinSummary before it closes the route with a JoinSelection.
 */
#include "app/modules/tables/join_dialog.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/launch_task.h"
#include "app/core/streams/update_stream.h"
#include "app/core/values/formatters.h"
#include "app/core/values/order_types.h"
#include "app/core/values/text_controller.h"
#include "app/data/tables/tables_respository.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/atoms/panel_surface.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/app_section_header.h"
#include "design/molecules/responsive_grid.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/color_scheme.h"
#include "design/theme/tavro_theme_context.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

namespace vorda {

namespace {

constexpr quint32 kOriginAccent = AppPalette::kPrimaryLight;
constexpr quint32 kDestinationAccent = AppPalette::kSuccess;
constexpr quint32 kSummaryColor = AppPalette::kInfo;
constexpr quint32 kWarning = AppPalette::kWarning;
constexpr quint32 kDanger = AppPalette::kDanger;
constexpr int kMaxWidth = 1080;
constexpr int kMinHeight = 420;
// The two height limits and the maximum width are applied by the positioner in showJoinDialog; the
// width also caps the dialog widget and its shell.
constexpr int kMaxHeight = 900;

// A number typed in a field, as the operator wrote it.
std::optional<int> typedNumber(const QString &text)
{
    // The whole text has to be a number that fits an int: "12" gives 12 and "007" gives 7, while
    // "12a", an empty text or an overflowing number gives nullopt.
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A rounded panel that holds one grid or its empty text.
class JoinPanel : public PanelSurface
{
public:
    explicit JoinPanel(QWidget *parent = nullptr)
        : PanelSurface(parent)
    {
        // setContent adds to this layout, so it has to exist before the first call.
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
    }

    // Takes over the content: adding it to the layout makes it a child of the panel. The builders
    // can therefore return widgets that have no parent.
    void setContent(QWidget *content)
    {
        if (m_content) {
            // The old grid may be running the tap that replaced it: let it finish first.
            m_content->hide();
            // Detaching takes the old content out of the panel at once, while deleteLater waits
            // for the event loop. Without it both contents would share the layout until then.
            m_content->setParent(nullptr);
            m_content->deleteLater();
        }
        m_content = content;
        layout()->addWidget(content);
    }
    QWidget *content() const { return m_content; }

private:
    // Becomes null by itself if the content is destroyed elsewhere, so setContent never touches a
    // dead widget.
    QPointer<QWidget> m_content;
};

// Makes a holder that keeps its position in the dialog's column while replaceIn swaps what is
// inside. The layout created here is what replaceIn relies on.
QWidget *slotWidget(QWidget *parent)
{
    auto *slot = new QWidget(parent);
    auto *box = new QVBoxLayout(slot);
    box->setContentsMargins(0, 0, 0, 0);
    return slot;
}

void replaceIn(QWidget *slot, QWidget *content)
{
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // widget is read from the item before the item is deleted, and goes through deleteLater
    // because its own event handler may still be running.
    while (QLayoutItem *item = slot->layout()->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    slot->layout()->addWidget(content);
}

} // namespace

// ---------------------------------------------------------------------------------------

double JoinRules::netValue(const TableModel &model)
{
    // A total that is present wins even when it is 0: with a total of 0 and an invoice of 50 the
    // result is 0, and canBeOrigin then refuses the place. The invoice counts only when there is
    // no total.
    if (model.total())
        return *model.total();
    if (model.invoice() && model.invoice()->valorLiquido)
        return *model.invoice()->valorLiquido;
    return 0;
}

// A place numbered below 1 (a card whose number is missing reads as 0) is nobody's:
// a join never takes it.
bool JoinRules::canBeOrigin(const TableModel &model)
{
    return model.number() >= 1 && model.status() == TableStatus::busy && netValue(model) > 0;
}

// The value plays no part here, unlike in canBeOrigin: a busy place with nothing consumed can
// receive a join but cannot be the source of one.
bool JoinRules::canBeDestination(const TableModel &model)
{
    return model.number() >= 1 && (model.status() == TableStatus::busy || model.status() == TableStatus::open);
}

bool JoinRules::matches(const TableModel &model, const QString &query)
{
    // The tests run from number to name, and a blank query accepts every place. The number is
    // compared by value first, so "007" finds place 7 however its label is written; a text that is
    // no number gives nullopt, which equals no place number.
    const QString text = query.trimmed().toLower();
    if (text.isEmpty())
        return true;
    if (typedNumber(text) == model.number())
        return true;
    if (numeroMesaText(model.number()).contains(text))
        return true;
    // A place without a customer can be found by its number only.
    const std::optional<QString> name = TableCardWidget::customerNameOf(model);
    return name && name->toLower().contains(text);
}

QString JoinRules::placeText(const QString &noun, int number)
{
    return noun + QLatin1Char(' ') + numeroMesaText(number);
}

// ---------------------------------------------------------------------------------------

JoinTile::JoinTile(TableModel model, QColor accent, bool selected, bool disabled, Action onTap, QWidget *parent)
    : AppControl(parent)
    , m_model(std::move(model))
    , m_accent(accent)
    , m_selected(selected)
    , m_disabled(disabled)
{
    // The same place has the same object name in both grids, so a lookup by name must start from
    // one grid.
    setObjectName(QStringLiteral("join-") + QString::number(m_model.number()));
    // A disabled tile drops the callback, so a tap on it cannot reach the dialog.
    if (!disabled)
        setOnPressed(std::move(onTap));
}

// Without a customer the text depends on the status: an open place reads as free, any other as
// having no customer informed.
QString JoinTile::nameText() const
{
    if (const std::optional<QString> name = TableCardWidget::customerNameOf(m_model))
        return *name;
    return m_model.status() == TableStatus::open ? QStringLiteral("Livre") : QStringLiteral("Sem cliente informado");
}

QString JoinTile::valueText() const
{
    if (m_model.status() == TableStatus::open)
        return QStringLiteral("Disponível");
    return DoubleFormater::toMoney(JoinRules::netValue(m_model));
}

void JoinTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it fades the whole tile, mark and focus ring included.
    if (m_disabled)
        painter.setOpacity(0.55);
    const TavroThemeContext t = theme();
    const bool dark = t.isDarkTheme();
    // The one pixel inset leaves room for the outline inside the widget's own area.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_selected)
        paint::box(painter, box, 10, AppPalette::softBg(m_accent, dark), m_accent, 2);
    else
        paint::box(painter, box, 10, isHovered() && hasAction() ? t.panelColorStrong() : t.colors().surface,
                   t.hairline(), 1);

    // A 44 pixel square centred vertically: in a tile 64 high the box runs from 1 to 63 with its
    // centre at 32, so the square runs from 10 to 54.
    const QRectF square(box.left() + 10, box.center().y() - 22, 44, 44);
    if (m_selected)
        paint::box(painter, square, 8, m_accent);
    else
        paint::box(painter, square, 8, t.panelColorStrong());
    const TextStyle number = t.textStyles().labelLarge.withSize(14).withWeight(800)
                                 .withColor(m_selected ? QColor(Qt::white) : t.colors().onSurface);
    paint::textLine(painter, square, number, numeroMesaText(m_model.number()), Qt::AlignCenter);

    // Reserves room for the mark so that a long name cannot run under it. In a tile 210 wide the
    // text starts at 67 and is 130 wide, or 100 with a mark; it then ends at 167 and the mark
    // starts at 175.
    const qreal markWidth = (m_selected || m_disabled) ? 30 : 0;
    const QRectF text(square.right() + 12, box.top() + 8, box.right() - square.right() - 24 - markWidth,
                      box.height() - 16);
    const TextStyle name = t.textStyles().titleSmall.withWeight(600).withColor(t.colors().onSurface);
    const TextStyle value = t.textStyles().bodySmall.withColor(t.textMuted());
    paint::textLine(painter, QRectF(text.left(), text.top(), text.width(), text.height() / 2), name, nameText());
    paint::textLine(painter, QRectF(text.left(), text.center().y(), text.width(), text.height() / 2), value,
                    valueText());

    const QRectF mark(box.right() - 34, box.center().y() - 11, 22, 22);
    // The dialog never makes a tile both selected and disabled, because a number cannot be origin
    // and destination together. The order of these two tests therefore hides nothing.
    if (m_selected)
        paint::icon(painter, mark, AppIcon{QStringLiteral("check_circle")}, 22, m_accent);
    else if (m_disabled)
        paint::icon(painter, mark, AppIcon{QStringLiteral("block")}, 20, t.textMuted());
    if (hasFocus())
        paintFocusRing(painter, 10);
}

// ---------------------------------------------------------------------------------------

JoinSummary::JoinSummary(const QString &noun, const std::vector<TableModel> &origins, const TableModel &destination,
                         QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("joinSummary"));
    const QString lower = noun.toLower();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *warning = new AppCallout(QColor::fromRgba(kDanger), AppIcon{QStringLiteral("error_outline")},
                                   QStringLiteral("Esta ação NÃO pode ser desfeita."), this);
    warning->setObjectName(QStringLiteral("joinSummaryWarning"));
    column->addWidget(warning);

    auto *panel = new JoinPanel(this);
    auto *inner = new QWidget(panel);
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(14, 12, 14, 12);
    rows->setSpacing(6);
    // The plural is made by adding "s", here and in the dialog's texts, and the wording around it
    // is feminine. The noun has to fit both: "Mesa" gives "1 mesa de origem:" and "3 mesas de
    // origem:".
    const QString heading = QString::number(origins.size()) + QLatin1Char(' ') + lower
        + (origins.size() == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" de origem:");
    auto *title = new ThemedText(heading, [](const TavroThemeContext &t) {
        return t.textStyles().labelLarge.withWeight(700).withColor(t.textSecondary());
    }, inner);
    title->setObjectName(QStringLiteral("joinSummaryHeading"));
    rows->addWidget(title);

    // Builds one row of the panel. A colour marks the row as the emphasised one, tinting icon and
    // text and making the text bold; without one the icon takes the summary colour. An empty
    // trailing text leaves the value label out.
    auto line = [inner](const QString &iconName, const QString &text, std::optional<QColor> color,
                        const QString &trailing, int maxLines) {
        auto *row = new QWidget(inner);
        auto *box = new QHBoxLayout(row);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(8);
        auto *icon = new TintedIconTile(AppIcon{iconName}, row);
        icon->setColor(color.value_or(QColor::fromRgba(kSummaryColor)));
        icon->setIconSize(16);
        icon->setInset(4);
        icon->setRadius(6);
        box->addWidget(icon, 0, Qt::AlignTop);
        // The colour is captured by value because the style function can be called after this
        // constructor has returned.
        auto *label = new ThemedText(text, [color](const TavroThemeContext &t) {
            return t.textStyles().bodyMedium.withWeight(color ? 700 : 500).withColor(color.value_or(t.colors().onSurface));
        }, row);
        label->setObjectName(QStringLiteral("joinSummaryLine"));
        label->setMaxLines(maxLines);
        box->addWidget(label, 1);
        if (!trailing.isEmpty()) {
            auto *value = new ThemedText(trailing, [](const TavroThemeContext &t) {
                return t.textStyles().bodyMedium.withWeight(700).withColor(t.colors().onSurface);
            }, row);
            value->setObjectName(QStringLiteral("joinSummaryValue"));
            box->addWidget(value, 0, Qt::AlignTop);
        }
        return row;
    };
    // A place and, when it has one, its customer: the origins and the destination alike.
    const auto placeLine = [&noun](const TableModel &place) {
        QString text = JoinRules::placeText(noun, place.number());
        if (const std::optional<QString> name = TableCardWidget::customerNameOf(place))
            text += QStringLiteral(" · ") + *name;
        return text;
    };
    // Rows follow the order in which the origins were picked, each with the same net value that
    // made the place eligible.
    for (const TableModel &origin : origins) {
        const QString text = placeLine(origin);
        rows->addWidget(line(QStringLiteral("arrow_forward"), text, std::nullopt,
                             DoubleFormater::toMoney(JoinRules::netValue(origin)), 1));
    }
    auto *divider = new QFrame(inner);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    rows->addWidget(divider);
    // The destination has no amount and may wrap to a second line, where an origin is held to one.
    rows->addWidget(line(QStringLiteral("subdirectory_arrow_right"),
                         QStringLiteral("Destino: ") + placeLine(destination),
                         QColor::fromRgba(kDestinationAccent), QString(), 2));
    panel->setContent(inner);
    column->addWidget(panel);

    auto *note = new ThemedText(
        QStringLiteral("Todos os itens, pagamentos e histórico serão transferidos para o destino, e as origens serão liberadas."),
        [](const TavroThemeContext &t) { return t.textStyles().bodySmall.withColor(t.textMuted()); }, this);
    note->setObjectName(QStringLiteral("joinSummaryNote"));
    column->addWidget(note);
}

// ---------------------------------------------------------------------------------------

JoinDialog::JoinDialog(std::vector<TableModel> tables, QString noun, QWidget *parent)
    : QWidget(parent)
    , m_tables(std::move(tables))
    , m_noun(std::move(noun))
    , m_originText(std::make_unique<TextController>())
    , m_destinationText(std::make_unique<TextController>())
{
    setObjectName(QStringLiteral("joinDialog"));
    setFocusPolicy(Qt::StrongFocus);
    setMaximumWidth(kMaxWidth);
    // Starts on the free places if the list has one and on the busy ones otherwise. The filter
    // must be set before the redraw() at the end, which reads it to fill the destination grid.
    const bool anyFree = std::any_of(m_tables.begin(), m_tables.end(),
                                     [](const TableModel &m) { return m.status() == TableStatus::open; });
    m_filter = anyFree ? DestinationFilter::open : DestinationFilter::busy;

    const QString lower = m_noun.toLower();
    // The callbacks below are held by other widgets, so they go through this guarded pointer and
    // do nothing once the dialog is gone.
    QPointer<JoinDialog> self(this);

    auto *body = new QWidget;
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);

    m_originHeaderSlot = slotWidget(body);
    m_column->addWidget(m_originHeaderSlot);

    AppSearchField::Options origin;
    origin.hint = QStringLiteral("Número + ENTER inclui a mesa, ou busque o cliente");
    origin.height = 44;
    origin.accentColor = QColor::fromRgba(kOriginAccent);
    m_originField = new AppSearchField(m_originText.get(), origin, body);
    m_originField->setObjectName(QStringLiteral("joinOriginSearch"));
    m_column->addWidget(m_originField);

    m_originPanel = new JoinPanel(body);
    m_originPanel->setObjectName(QStringLiteral("joinOriginGrid"));
    m_column->addWidget(m_originPanel, 1);

    // Created without a parent because the destination header receives it below as its trailing
    // widget.
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    m_busyChip = new AppFilterChip(QStringLiteral("Ocupadas"), chips);
    m_busyChip->setObjectName(QStringLiteral("joinChip-Ocupadas"));
    m_busyChip->setDotColor(AppPalette::danger());
    m_busyChip->setOnPressed([self] { if (self) self->setFilter(DestinationFilter::busy); });
    m_openChip = new AppFilterChip(QStringLiteral("Livres"), chips);
    m_openChip->setObjectName(QStringLiteral("joinChip-Livres"));
    m_openChip->setDotColor(AppPalette::success());
    m_openChip->setOnPressed([self] { if (self) self->setFilter(DestinationFilter::open); });
    chipRow->addWidget(m_busyChip);
    chipRow->addWidget(m_openChip);
    // Counted once over the whole list, so the chip numbers do not follow the search text. Places
    // that could never be a destination are left out, which keeps the counts in line with what the
    // grid can show.
    int busy = 0;
    int open = 0;
    for (const TableModel &model : m_tables) {
        if (!JoinRules::canBeDestination(model))
            continue;
        busy += model.status() == TableStatus::busy ? 1 : 0;
        open += model.status() == TableStatus::open ? 1 : 0;
    }
    m_busyChip->setCount(busy);
    m_openChip->setCount(open);

    AppSectionHeader::Options destinationHeader;
    destinationHeader.subtitle = QStringLiteral("Toque na ") + lower + QStringLiteral(" que receberá os itens");
    destinationHeader.icon = AppIcon{QStringLiteral("merge")};
    destinationHeader.iconColor = QColor::fromRgba(kDestinationAccent);
    destinationHeader.trailing = chips;
    destinationHeader.compact = true;
    auto *destinationTitle = new AppSectionHeader(m_noun + QStringLiteral(" de destino"), destinationHeader, body);
    destinationTitle->setObjectName(QStringLiteral("joinDestinationHeader"));
    m_column->addSpacing(4);
    m_column->addWidget(destinationTitle);

    AppSearchField::Options destination;
    destination.hint = QStringLiteral("Número + ENTER escolhe o destino e confirma");
    destination.height = 44;
    destination.accentColor = QColor::fromRgba(kDestinationAccent);
    m_destinationField = new AppSearchField(m_destinationText.get(), destination, body);
    m_destinationField->setObjectName(QStringLiteral("joinDestinationSearch"));
    m_column->addWidget(m_destinationField);

    m_destinationPanel = new JoinPanel(body);
    m_destinationPanel->setObjectName(QStringLiteral("joinDestinationGrid"));
    m_column->addWidget(m_destinationPanel, 1);

    m_summarySlot = slotWidget(body);
    m_summarySlot->setObjectName(QStringLiteral("joinSummarySlot"));
    m_column->addWidget(m_summarySlot);

    auto *cancelButton = new AppDialogSecondaryButton(QStringLiteral("Cancelar"), [self] { if (self) self->cancel(); },
                                                      AppIcon{}, QStringLiteral("ESC"));
    cancelButton->setObjectName(QStringLiteral("joinCancel"));
    // Starts with an empty action; redraw() gives it one as soon as the selection can be
    // confirmed.
    m_confirm = new AppDialogPrimaryButton(QStringLiteral("Confirmar junção"), {}, AppIcon{QStringLiteral("merge")},
                                           std::nullopt, QStringLiteral("ENTER"));
    m_confirm->setObjectName(QStringLiteral("joinConfirm"));
    auto *footer = new AppDialogFooter(QStringLiteral("ESC: Cancelar   \u2022   ENTER: Confirmar junção"),
                                       {cancelButton, m_confirm});

    AppDialogShellOptions options;
    options.title = QStringLiteral("Junção de ") + m_noun + QStringLiteral("s");
    options.subtitle = QStringLiteral("Selecione as ") + lower + QStringLiteral("s de origem e a ") + lower
        + QStringLiteral(" de destino");
    options.icon = AppIcon{QStringLiteral("merge")};
    options.accentColor = QColor::fromRgba(kOriginAccent);
    options.content = body;
    options.footer = footer;
    options.onClose = [self] { if (self) self->cancel(); };
    // Escape is bound in bindKeys and leads to cancel(), as the shell's close callback does, so
    // the shell must not handle the key as well.
    options.closeOnEscape = false;
    options.expandContentWidget = true;
    options.maxWidth = kMaxWidth;
    m_shell = new AppDialogShell(options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_shell);

    // Every change of either search text redraws the grids, typed or cleared; a change of
    // the selection alone (the field taking the focus) does not.
    for (TextController *text : {m_originText.get(), m_destinationText.get()}) {
        // Each connection keeps its own last text inside the mutable lambda, seeded with the text
        // at connection time. Comparing with it is what filters out signals that only moved the
        // selection.
        connect(text, &TextController::changed, this, [this, text, last = text->text()]() mutable {
            if (text->text() == last)
                return;
            last = text->text();
            redraw();
        });
    }
    // Has to come last: it writes to the slots, panels, chips and confirm button created above
    // without checking them for null.
    redraw();
}

JoinDialog::~JoinDialog() = default;

// The keys are bound here and not in the constructor because the dialog has to sit inside a route
// before Route::of can find it.
void JoinDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    bindKeys();
}

void JoinDialog::bindKeys()
{
    Route *route = Route::of(this);
    // A dialog can be shown more than once, and the remembered route stops a second binding of the
    // same keys. With no route nothing is remembered, so the next show tries again.
    if (!route || m_boundRoute == route)
        return;
    m_boundRoute = route;
    QPointer<JoinDialog> self(this);
    // Without repeats a held Enter acts once. Otherwise the press that adds an origin and empties
    // its field would be followed by repeats that go on to confirm().
    const KeyMap::Options once{.repeats = false};
    auto enter = [self] { if (self) self->onEnter(); };
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter with the keypad
    // modifier, so each form gets its own binding.
    route->keys().bind(Qt::Key_Return, enter, once);
    route->keys().bind(Qt::Key_Enter, enter, once);
    route->keys().bind(Qt::KeypadModifier | Qt::Key_Enter, enter, once);
    route->keys().bind(Qt::Key_Escape, [self] { if (self) self->cancel(); }, once);
}

// Returns a copy, which confirm() can keep across its wait. If a number occurs twice, the first
// entry wins.
std::optional<TableModel> JoinDialog::modelOf(int number) const
{
    for (const TableModel &model : m_tables) {
        if (model.number() == number)
            return model;
    }
    return std::nullopt;
}

bool JoinDialog::isOrigin(int number) const
{
    return std::find(m_origins.begin(), m_origins.end(), number) != m_origins.end();
}

// Keeps the places already chosen, and the current destination too, because the grid shows them as
// ticked or blocked. pickOrigin removes them itself for typed input.
std::vector<TableModel> JoinDialog::originCandidates() const
{
    std::vector<TableModel> out;
    for (const TableModel &model : m_tables) {
        if (JoinRules::canBeOrigin(model) && JoinRules::matches(model, m_originText->text()))
            out.push_back(model);
    }
    return out;
}

// Only one status is listed at a time, while chosen origins stay in the list and appear as
// disabled tiles.
std::vector<TableModel> JoinDialog::destinationCandidates() const
{
    const TableStatus wanted = m_filter == DestinationFilter::busy ? TableStatus::busy : TableStatus::open;
    std::vector<TableModel> out;
    for (const TableModel &model : m_tables) {
        if (JoinRules::canBeDestination(model) && model.status() == wanted
            && JoinRules::matches(model, m_destinationText->text()))
            out.push_back(model);
    }
    return out;
}

void JoinDialog::setFilter(DestinationFilter filter)
{
    // The chosen destination survives a change of filter, even though its tile may leave the grid;
    // the summary bar still names it.
    m_filter = filter;
    redraw();
}

// Must follow every change of the origins, destination or filter, since tiles receive their
// selected and disabled state when they are built and are not updated later. Grids, origin header
// and summary bar are replaced whole; the chips and the confirm button are kept and adjusted.
void JoinDialog::redraw()
{
    const QString lower = m_noun.toLower();
    QPointer<JoinDialog> self(this);

    AppSectionHeader::Options originHeader;
    originHeader.subtitle = QStringLiteral("Toque em uma ou mais ") + lower + QStringLiteral("s ocupadas para mover os itens");
    originHeader.icon = AppIcon{QStringLiteral("table_restaurant")};
    originHeader.iconColor = QColor::fromRgba(kOriginAccent);
    originHeader.compact = true;
    if (!m_origins.empty())
        originHeader.count = QString::number(m_origins.size());
    m_originHeader = new AppSectionHeader(m_noun + QStringLiteral("s de origem"), originHeader);
    m_originHeader->setObjectName(QStringLiteral("joinOriginHeader"));
    replaceIn(m_originHeaderSlot, m_originHeader);

    const QString originEmpty = m_originText->text().isEmpty()
        ? QStringLiteral("Nenhuma ") + lower + QStringLiteral(" ocupada com consumo")
        : QStringLiteral("Nenhuma ") + lower + QStringLiteral(" encontrada");
    // Tiles in the old grid may have caused this call, which is why setContent defers their
    // deletion.
    static_cast<JoinPanel *>(m_originPanel)->setContent(buildGrid(originCandidates(), true, originEmpty));
    static_cast<JoinPanel *>(m_destinationPanel)
        ->setContent(buildGrid(destinationCandidates(), false, QStringLiteral("Nenhuma ") + lower + QStringLiteral(" encontrada")));

    m_busyChip->setSelected(m_filter == DestinationFilter::busy);
    m_openChip->setSelected(m_filter == DestinationFilter::open);

    // The bar's icon follows the step: touch while something is missing, information after.
    const bool complete = !m_origins.empty() && m_destination;
    auto *summary = new AppCallout(QColor::fromRgba(kSummaryColor),
                                   AppIcon{complete ? QStringLiteral("info_outline") : QStringLiteral("touch_app")},
                                   summaryText());
    summary->setObjectName(QStringLiteral("joinSummaryBar"));
    replaceIn(m_summarySlot, summary);
    m_summary = summary;

    // The button has an action exactly while canConfirm() holds. Enter does not pass through the
    // button, so confirm() tests the same condition again.
    if (canConfirm())
        m_confirm->setAction([self] { if (self) launchTask(self->confirm(), QStringLiteral("JoinDialog")); });
    else
        m_confirm->setAction({});
}

// Returns a widget without a parent, to be adopted by JoinPanel::setContent. It is either a
// message or a grid, and the empty-text getters tell the two apart by type.
QWidget *JoinDialog::buildGrid(const std::vector<TableModel> &models, bool origins, const QString &emptyText)
{
    if (models.empty()) {
        auto *text = new ThemedText(emptyText, [](const TavroThemeContext &t) {
            return t.textStyles().bodyMedium.withWeight(500).withColor(t.textMuted());
        });
        text->setObjectName(QStringLiteral("joinEmpty"));
        text->setAlignment(Qt::AlignCenter);
        return text;
    }
    QPointer<JoinDialog> self(this);
    // The builder can run after this function has returned, so it owns everything it needs: a
    // shared list that is cheap to copy along with the lambda, and the selection as it stood at
    // this redraw.
    auto shared = std::make_shared<const std::vector<TableModel>>(models);
    const std::vector<int> chosen = m_origins;
    const std::optional<int> destination = m_destination;
    ResponsiveGrid::Options grid;
    grid.itemCount = int(shared->size());
    grid.itemBuilder = [self, shared, origins, chosen, destination](int index) -> QWidget * {
        const TableModel &model = (*shared)[size_t(index)];
        // The two grids mirror each other. With origins 3 and 5 and destination 8, the origin grid
        // ticks 3 and 5 and blocks 8, while the destination grid ticks 8 and blocks 3 and 5.
        const bool inOrigins = std::find(chosen.begin(), chosen.end(), model.number()) != chosen.end();
        const bool isDestination = destination == model.number();
        const bool selected = origins ? inOrigins : isDestination;
        const bool disabled = origins ? isDestination : inOrigins;
        // Carries its own copy of the place, so the tap does not depend on the builder's list.
        Action tap = [self, model, origins] {
            if (!self)
                return;
            if (origins)
                self->toggleOrigin(model);
            else
                self->selectDestination(model);
        };
        return new JoinTile(model, QColor::fromRgba(origins ? kOriginAccent : kDestinationAccent), selected, disabled,
                            std::move(tap));
    };
    grid.minTileWidth = 210;
    grid.tileHeight = 64;
    grid.minColumns = 1;
    grid.maxColumns = 5;
    grid.crossAxisSpacing = 8;
    grid.mainAxisSpacing = 8;
    grid.insets = QMarginsF(12, 12, 12, 12);
    auto *view = new ResponsiveGrid(grid);
    view->setObjectName(origins ? QStringLiteral("joinOriginTiles") : QStringLiteral("joinDestinationTiles"));
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

// Gives an empty list while the panel shows its empty message, since that label has no tiles below
// it.
QList<JoinTile *> JoinDialog::originTiles() const
{
    QWidget *content = static_cast<JoinPanel *>(m_originPanel)->content();
    return content ? content->findChildren<JoinTile *>() : QList<JoinTile *>{};
}

QList<JoinTile *> JoinDialog::destinationTiles() const
{
    QWidget *content = static_cast<JoinPanel *>(m_destinationPanel)->content();
    return content ? content->findChildren<JoinTile *>() : QList<JoinTile *>{};
}

// The cast yields null for a grid, so an empty string means that the panel is showing tiles.
QString JoinDialog::originEmptyText() const
{
    auto *text = qobject_cast<ThemedText *>(static_cast<JoinPanel *>(m_originPanel)->content());
    return text ? text->text() : QString();
}

QString JoinDialog::destinationEmptyText() const
{
    auto *text = qobject_cast<ThemedText *>(static_cast<JoinPanel *>(m_destinationPanel)->content());
    return text ? text->text() : QString();
}

// Tells the operator the next missing step, origins before destination, and once both are there
// the full move. Origins 3 and 5 with destination 8 are listed in picking order, then the arrow,
// then 8.
QString JoinDialog::summaryText() const
{
    const QString lower = m_noun.toLower();
    if (m_origins.empty())
        return QStringLiteral("Escolha ao menos uma ") + lower + QStringLiteral(" de origem.");
    if (!m_destination)
        return QStringLiteral("Agora escolha a ") + lower + QStringLiteral(" de destino.");
    QStringList origins;
    for (const int number : m_origins)
        origins << JoinRules::placeText(m_noun, number);
    return origins.join(QStringLiteral(", ")) + QStringLiteral("  \u2192  ") + JoinRules::placeText(m_noun, *m_destination)
        + QStringLiteral(". Todos os itens e pagamentos serão transferidos para o destino.");
}

// Turns typed text into one place. Among the visible places an exact number wins, otherwise the
// first one is taken: "5" with 15 and 5 visible gives 5, and "ana" with 7 and 9 visible gives 7.
// The candidates are read only when nothing is visible.
std::optional<TableModel> JoinDialog::findTyped(const QString &text, const std::vector<TableModel> &candidates,
                                                const std::vector<TableModel> &visible)
{
    const std::optional<int> number = typedNumber(text);
    if (!visible.empty()) {
        for (const TableModel &model : visible) {
            if (number == model.number())
                return model;
        }
        return visible.front();
    }
    if (!number)
        return std::nullopt;
    // Reached when the search leaves no place in view. It matters for a destination: a busy place
    // 12 typed while the free ones are listed is found here, and pickDestination then switches the
    // filter to it.
    for (const TableModel &model : candidates) {
        if (model.number() == *number)
            return model;
    }
    return std::nullopt;
}

// Started without waiting, so the key handler returns at once and the operator can go on typing.
void JoinDialog::notice(const QString &message)
{
    launchTask(kShowOverlaySnackBar(this, message, {.color = QColor::fromRgba(kWarning)}), QStringLiteral("JoinDialog"));
}

bool JoinDialog::pickOrigin(const QString &text)
{
    // Excludes the destination and the origins already chosen, so Enter can neither add a place
    // twice nor turn the destination into an origin. With no destination set the first comparison
    // holds for every number.
    auto eligible = [this](const TableModel &model) {
        return model.number() != m_destination && !isOrigin(model.number());
    };
    std::vector<TableModel> candidates;
    for (const TableModel &model : m_tables) {
        if (JoinRules::canBeOrigin(model) && eligible(model))
            candidates.push_back(model);
    }
    std::vector<TableModel> visible;
    for (const TableModel &model : originCandidates()) {
        if (eligible(model))
            visible.push_back(model);
    }
    const std::optional<TableModel> pick = findTyped(text, candidates, visible);
    if (!pick) {
        // The typed text stays in the field after a refusal, so it can be corrected.
        notice(m_noun + QStringLiteral(" \"") + text + QStringLiteral("\" não pode ser origem"));
        return false;
    }
    // Stored before the field is cleared, because clearing it triggers a redraw of its own that
    // should already show the new origin. The empty field is then ready for the next number.
    m_origins.push_back(pick->number());
    m_originText->clear();
    redraw();
    return true;
}

bool JoinDialog::pickDestination(const QString &text)
{
    // Candidates span both statuses, whereas the visible list below follows the current filter;
    // findTyped needs the difference to reach a place on the other side.
    std::vector<TableModel> candidates;
    for (const TableModel &model : m_tables) {
        if (JoinRules::canBeDestination(model) && !isOrigin(model.number()))
            candidates.push_back(model);
    }
    std::vector<TableModel> visible;
    for (const TableModel &model : destinationCandidates()) {
        if (!isOrigin(model.number()))
            visible.push_back(model);
    }
    const std::optional<TableModel> pick = findTyped(text, candidates, visible);
    if (!pick) {
        notice(m_noun + QStringLiteral(" \"") + text + QStringLiteral("\" não pode ser o destino"));
        return false;
    }
    // Sets the number and never toggles it, unlike a tap. Pressing Enter again with the same text,
    // for instance after going back from the confirmation, keeps the destination.
    m_destination = pick->number();
    // Moves the filter to the status of the pick so that its tile is in view.
    m_filter = pick->status() == TableStatus::open ? DestinationFilter::open : DestinationFilter::busy;
    redraw();
    return true;
}

// Decides by text and focus what Enter means. With "8" in the destination field it picks 8 and
// asks to confirm, unless the origin field has the focus; there, "5" typed as origin adds 5. With
// the origin field focused but empty it goes straight to confirm().
void JoinDialog::onEnter()
{
    const QString origin = m_originText->text().trimmed();
    const QString destination = m_destinationText->text().trimmed();
    if (!destination.isEmpty() && !m_originField->editor()->hasFocus()) {
        // With no origins yet, confirm() returns without asking, so this only sets the
        // destination.
        if (pickDestination(destination))
            launchTask(confirm(), QStringLiteral("JoinDialog"));
        return;
    }
    if (!origin.isEmpty()) {
        pickOrigin(origin);
        return;
    }
    launchTask(confirm(), QStringLiteral("JoinDialog"));
}

void JoinDialog::toggleOrigin(const TableModel &model)
{
    // Keeps the destination out of the origins; selectDestination holds the other half of the
    // rule.
    if (model.number() == m_destination)
        return;
    const auto found = std::find(m_origins.begin(), m_origins.end(), model.number());
    if (found != m_origins.end())
        m_origins.erase(found);
    else
        m_origins.push_back(model.number());
    redraw();
}

void JoinDialog::selectDestination(const TableModel &model)
{
    if (isOrigin(model.number()))
        return;
    // A second tap on the chosen destination clears it.
    if (m_destination == model.number())
        m_destination.reset();
    else
        m_destination = model.number();
    redraw();
}

bool JoinDialog::canConfirm() const
{
    return !m_origins.empty() && m_destination && !isOrigin(*m_destination);
}

// A coroutine that outlives the key press or click that started it. What the second dialog needs
// is copied into locals first, because this dialog may be destroyed while the answer is awaited.
QCoro::Task<void> JoinDialog::confirm()
{
    if (!canConfirm())
        co_return;
    const std::optional<TableModel> destination = modelOf(*m_destination);
    if (!destination)
        co_return;
    std::vector<TableModel> origins;
    for (const int number : m_origins) {
        const std::optional<TableModel> origin = modelOf(number);
        // One origin that cannot be found stops the whole join, so a partial selection is never
        // passed on.
        if (!origin)
            co_return;
        origins.push_back(*origin);
    }

    ConfirmationDialogOptions<bool> options;
    options.subtitle = QStringLiteral("Esta operação não pode ser desfeita");
    options.icon = AppIcon{QStringLiteral("warning_amber")};
    options.accentColor = QColor::fromRgba(kWarning);
    options.widthRatio = 0.625;
    options.maxWidth = 560;
    const QString noun = m_noun;
    // Captures copies only, so building the summary does not depend on this dialog.
    options.contentWidget = [noun, origins, destination]() -> QWidget * {
        return new JoinSummary(noun, origins, *destination);
    };
    options.confirmText = QStringLiteral("Confirmar junção");
    options.confirmIcon = AppIcon{QStringLiteral("merge")};
    options.confirmColor = QColor::fromRgba(kWarning);
    options.cancelText = QStringLiteral("Voltar");
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };

    QPointer<JoinDialog> self(this);
    const std::optional<bool> answer =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Confirmar junção?"), std::move(options));
    // The guard is tested before any member is used after the wait. A confirmation closed without
    // an answer counts as a no and leaves the selection as it was.
    if (!self || !answer.value_or(false))
        co_return;
    Route *own = Route::of(self);
    // Pops this dialog's own route by name with the result attached. The std::any must hold
    // exactly a JoinSelection, the type that showJoinDialog casts to.
    if (own && own->navigator())
        own->navigator()->popRoute(own, std::any(JoinSelection{*destination, origins}));
}

void JoinDialog::cancel()
{
    // Closes without handing over a JoinSelection, which showJoinDialog reports as nullopt.
    Route::popCurrent(this);
}

// ---------------------------------------------------------------------------------------

QCoro::Task<std::optional<JoinSelection>> showJoinDialog(QString noun, std::vector<TableModel> tables)
{
    NavigatorState *navigator = kGlobalKeyNavigator().currentState();
    if (!navigator)
        co_return std::nullopt;
    // Shared between the route's builder, which stores the dialog, and the code after the push,
    // which reads it. The inner QPointer turns null if the dialog is destroyed in between.
    auto dialog = std::make_shared<QPointer<JoinDialog>>();
    auto route = Route::dialog([dialog, noun, tables]() -> QWidget * {
        auto *made = new JoinDialog(tables, noun);
        *dialog = made;
        return made;
    }, true);
    route->setPositioner([](const QRect &area, const QSize &) {
        // Leaves 40 pixels on each side up to the maximum: an area 1000 wide gives 920, one 1200
        // wide gives 1080, and a very narrow one stops at 0.
        const int width = qMax(0, qMin(kMaxWidth, area.width() - 80));
        // A height of 700 gives 660 and 1000 gives 900. The minimum wins over the area, so a
        // height of 400 still gives 420.
        const int height = qBound(kMinHeight, area.height() - 40, kMaxHeight);
        QRect placed(0, 0, width, height);
        placed.moveCenter(area.center());
        return placed;
    });
    // Taken before the push, which moves the route away and leaves the local pointer empty.
    QPointer<Route> own(route.get());
    QPointer<NavigatorState> nav(navigator);
    auto result = navigator->push(std::move(route));
    // The focus can be set only now, as the dialog does not exist until the route has built it. If
    // the route is on top, the navigator is asked to apply the focus again.
    if (own && *dialog) {
        own->setInitialFocus(*dialog);
        if (nav && own->isCurrent())
            nav->focusTopRoute();
    }
    const std::any value = co_await std::move(result);
    // The pointer form of any_cast returns null for an empty or different value instead of
    // throwing, so every other way of closing ends as nullopt.
    if (const auto *selection = std::any_cast<JoinSelection>(&value))
        co_return *selection;
    co_return std::nullopt;
}

// An answer that carries no list at all; runJoin stops on it before any dialog appears. An empty
// list is different: the dialog opens and shows its empty messages.
QCoro::Task<std::optional<std::vector<TableModel>>> noPlaces()
{
    co_return std::nullopt;
}

// The request is taken by value so that it lives in the coroutine across every wait. The page is
// only watched, and is tested again after each one because it may be closed meanwhile.
QCoro::Task<void> runJoin(QPointer<QWidget> page, JoinRequest request)
{
    const std::optional<std::vector<TableModel>> list = co_await request.currentList();
    if (!page || !list)
        co_return;
    const std::optional<JoinSelection> selection = co_await showJoinDialog(request.noun, *list);
    if (!page || !selection)
        co_return;
    const JoinSelection chosen = *selection;
    LoadingWrapperOptions<void> options;
    options.titleMessage = request.failureTitle;
    // The lambda holds its own copy of the selection, so the wrapper can start the join whenever
    // it is ready. A false result ends the flow with no update signal and no sale screen.
    const bool joined = co_await loadingWrapper(
        [chosen] { return TablesRespository::joinTables(chosen.destination, chosen.origins); }, std::move(options));
    if (!joined || !page)
        co_return;
    (request.stream ? *request.stream : updateStream()).notify();
    // Opened after the notification, so the listeners are told of the join before the operator
    // moves on to the destination.
    TableCardWidget::openSaleScreen(page, chosen.destination);
}

} // namespace vorda
