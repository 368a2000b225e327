/*
 * Shows one place (a table, a card or a counter sale) as a tile and starts the flows behind its
 * tap, menu and lock. A model comes in through the constructor or setTable, buildBody turns it
 * into child widgets, and applyTint colours the card afterwards, since it needs the badge
 * buildBody made. Menu and lock flows take the guard from the options when there is one. Opening
 * and reopening a sale go through two process-wide hooks that have to be set first; until then the
 * request is just logged.
 */
#include "app/modules/tables/components/table_card_widget.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/streams/service_time_stream.h"
#include "app/core/streams/update_stream.h"
#include "app/core/values/order_types.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/core/values/order_types.h"
#include "app/data/tables/tables_respository.h"
#include "design/atoms/badges.h"
#include "design/atoms/themed_icon.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/color_scheme.h"
#include "design/theme/table_status_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("TableCardWidget");

// A flow that ends at once. The callbacks return it when their tile is gone, because the guard
// still needs a task to run.
QCoro::Task<void> nothingToDo()
{
    co_return;
}

// Holds the hook in a function-local static, created at first use, so it can be set from any
// start-up code whatever the order of static initialisation. It is empty until setSaleOpener fills
// it.
TableCardWidget::SaleOpener &saleOpener()
{
    static TableCardWidget::SaleOpener opener;
    return opener;
}

TableCardWidget::Reopener &reopener()
{
    static TableCardWidget::Reopener reopen;
    return reopen;
}

// The coloured strip on the tile's left edge.
class ToneBar : public QWidget
{
public:
    ToneBar(const QColor &tone, QWidget *parent = nullptr) : QWidget(parent), m_tone(tone)
    {
        setFixedWidth(4);
        // Presses on the strip fall through to the card behind it, so the left edge of the tile
        // reacts like the rest.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_tone); }

private:
    QColor m_tone;
};

ThemedText *mutedText(const QString &text, qreal size, QWidget *parent)
{
    // The size is captured by value because the label can ask for its style again, for instance
    // after a theme change, long after this function has returned.
    auto *label = new ThemedText(text, [size](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withSize(size).withColor(t.textMuted());
    }, parent);
    label->setMaxLines(1);
    return label;
}

TextStyle numberStyle(const TavroThemeContext &t, bool compact)
{
    return t.textStyles().titleLarge.withSize(compact ? 19 : 22).withWeight(700).withLetterSpacing(-0.3)
        .withColor(t.colors().onSurface);
}

QString shortCustomer(const QString &name)
{
    return abbreviateName(name, 3);
}

} // namespace

namespace table_card {

// The lock state is fixed for the life of the button. When the sale's state changes, setTable
// rebuilds the tile's content and with it a new button, so the icon, tooltip and accessible name
// stay in step.
LockButton::LockButton(bool locked, QWidget *parent) : AppControl(parent), m_locked(locked)
{
    setFixedSize(32, 32);
    setToolTip(locked ? QStringLiteral("Reabrir") : QStringLiteral("Solicitar fechamento"));
    setAccessibleName(toolTip());
}

void LockButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = theme();
    // Half a pixel inside each edge, so that the 1-wide outline lies on whole pixels: the 32-wide
    // box runs from 0.5 to 31.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    paint::box(painter, box, 8, t.colors().surface, t.strongLine(), 1);
    // Layers go from the bottom up: the box, this hover or press wash, the icon, then the ripple
    // and the focus ring. Drawing the wash later would dim the icon.
    if (isHovered() || isPressed())
        paint::box(painter, box, 8, withOpacity(t.colors().onSurface, isPressed() ? 0.08 : 0.04));
    paint::icon(painter, rect(), AppIcon{m_locked ? QStringLiteral("lock") : QStringLiteral("lock_open")}, 16,
                t.colors().onSurface);
    paintRipple(painter);
    paintFocusRing(painter, 8);
}

ServiceTimeChip::ServiceTimeChip(QDateTime start, QWidget *parent) : QWidget(parent), m_start(std::move(start))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followThemeChanges(this);
    // Fills in the text before the first layout, so the chip has its real width at once and does
    // not wait for the first tick.
    setNow(QDateTime::currentDateTime());
    connect(&serviceTimeStream().stream(), &ServiceTimeStream::tick, this, &ServiceTimeChip::setNow);
}

void ServiceTimeChip::setNow(const QDateTime &now)
{
    const QString text = TableCardWidget::elapsedText(m_start, now);
    // Ticks that leave the text as it was cost no layout or repaint. When it does change, the
    // width may change too, hence updateGeometry as well as update.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

QSize ServiceTimeChip::sizeHint() const
{
    const TextStyle style = TavroThemeContext::of(this).textStyles().bodySmall.withSize(11);
    // 15 for the icon and 4 for the gap match the 19 at which paintEvent starts the text. A text
    // 40.3 wide gives ceil(59.3) + 2 = 62.
    return QSize(int(std::ceil(15 + 4 + paint::textWidth(style, m_text))) + 2, 18);
}

void ServiceTimeChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = TavroThemeContext::of(this);
    const QColor muted = t.textMuted();
    paint::icon(painter, QRectF(0, 0, 15, height()), AppIcon{QStringLiteral("schedule")}, 13, muted);
    paint::textLine(painter, QRectF(19, 0, width() - 19, height()),
                    t.textStyles().bodySmall.withSize(11).withWeight(500).withColor(muted), m_text);
}

NumberTile::NumberTile(const QString &text, const QColor &tone, QWidget *parent)
    : QWidget(parent), m_text(text), m_tone(tone)
{
    setFixedSize(40, 40);
    followThemeChanges(this);
}

void NumberTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = TavroThemeContext::of(this).isDarkTheme();
    paint::box(painter, QRectF(rect()), 8, AppPalette::softBg(m_tone, dark));
    TextStyle style = TavroThemeContext::of(this).textStyles().labelLarge.withSize(13).withWeight(800)
                          .withColor(AppPalette::softText(m_tone, dark));
    // Long numbers (a counter sale's id) shrink until they fit the square.
    const qreal room = width() - 6;
    // The room is 40 - 6 = 34. The size goes down from 13 in steps of 0.5 and stops at 7, so the
    // loop ends after at most 12 steps; a text still too wide is drawn at 7.
    while (style.size > 7 && paint::textWidth(style, m_text) > room)
        style = style.withSize(style.size - 0.5);
    paint::textLine(painter, QRectF(rect()), style, m_text, Qt::AlignCenter);
}

} // namespace table_card

// Returns the hook that was set before, so a caller can put it back when done. An empty opener is
// accepted and brings back the logging in openSaleScreen.
TableCardWidget::SaleOpener TableCardWidget::setSaleOpener(SaleOpener opener)
{
    return std::exchange(saleOpener(), std::move(opener));
}

TableCardWidget::Reopener TableCardWidget::setReopener(Reopener reopen)
{
    return std::exchange(reopener(), std::move(reopen));
}

// An empty action means the sale is simply opened; otherwise the action tells the screen which
// flow the menu asked for.
void TableCardWidget::openSaleScreen(QWidget *context, const TableModel &table,
                                     std::optional<TableCardAction> action)
{
    if (saleOpener()) {
        saleOpener()(context, table, action);
        return;
    }
    debugLog(kTag, QStringLiteral("no sale screen to open place ") + QString::number(table.number()));
}

TableCardWidget::TableCardWidget(TableModel table, Options options, QWidget *parent)
    : AppCard(nullptr, parent)
    , m_table(std::move(table))
    , m_options(std::move(options))
{
    // Has to come before applyTint, which writes to m_badge without a null check. buildBody
    // creates the badge for every state.
    buildBody();
    QPointer<TableCardWidget> self(this);
    setOnTap([self] {
        if (self)
            self->onTap();
    });
    // A tile used for picking has no menu: the tap hands the table to onSelect, and long press and
    // right click stay unbound. showActions checks the same condition for calls from elsewhere.
    if (!m_options.onSelect) {
        auto menu = [self] {
            // The tile is checked twice, when the gesture arrives and again when the flow starts,
            // since it may be gone by either moment. The inner lambda is no coroutine itself; it
            // just returns the one showActions makes.
            if (self)
                self->startFlow(kTag, [self] { return self ? self->showActions() : nothingToDo(); });
        };
        setOnLongPress(menu);
        setOnSecondaryTap(menu);
    }
    followThemeChanges(this);
    applyTint();
}

// Takes a newer read of the place. When nothing that the tile compares has changed it returns
// early, which spares a rebuild on each refresh.
void TableCardWidget::setTable(TableModel table)
{
    // Two missing sales are equal, and one missing against one present is a change. Two present
    // sales are compared through their whole JSON, so a change in any field written there redraws
    // the tile.
    const auto sameSale = [](const std::optional<Orcamento> &a, const std::optional<Orcamento> &b) {
        return a.has_value() == b.has_value() && (!a || a->toJson() == b->toJson());
    };
    if (table.number() == m_table.number() && table.status() == m_table.status()
        && table.invoiceType() == m_table.invoiceType() && table.total() == m_table.total()
        && sameSale(table.invoice(), m_table.invoice()))
        return;
    m_table = std::move(table);
    // The tile itself stays (a press, a long press or its open menu go on); its content is
    // drawn anew for the newer read.
    if (child())
        child()->hide();
    // These pointers belong to the old body. buildBody creates the lock and the time chip just for
    // some states, so without the reset they could go on pointing at widgets of the replaced
    // content.
    m_badge = nullptr;
    m_lock = nullptr;
    m_serviceTime = nullptr;
    buildBody();
    // The theme may be the same while the state has changed, and the new badge has no solid
    // setting yet. Clearing the memo makes applyTint do its work again.
    m_tintedFor.reset();
    applyTint();
    update();
}

// With a guard in the options the flow shares it with the rest of the page, where one flow runs at
// a time. Without one the flow starts directly and nothing holds back a second.
void TableCardWidget::startFlow(const QString &tag, FlowGuard::Flow flow)
{
    if (m_options.flows)
        m_options.flows->launch(std::move(flow), tag);
    else
        launchTask(flow(), tag);
}

void TableCardWidget::buildBody()
{
    const bool compact = m_options.compact;
    const QColor toneColor = tone();
    setInsets(QMarginsF(0, 0, 0, 0));
    setBorderRadius(12);
    setAccentColor(toneColor);

    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new ToneBar(toneColor, body));
    auto *column = new QVBoxLayout;
    // 16 from the card's edge on the left, the bar included.
    column->setContentsMargins(compact ? 10 : 12, compact ? 10 : 12, compact ? 10 : 12, compact ? 10 : 12);
    column->setSpacing(0);
    row->addLayout(column, 1);

    // The number and the lock on top; the noun and the status pill under them, so that the
    // pill's longest label ("Fechamento") shows whole on the narrowest tile of the grid.
    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    auto *number = new ThemedText(numberText(), [compact](const TavroThemeContext &t) {
        return numberStyle(t, compact);
    }, body);
    number->setObjectName(QStringLiteral("tableNumber"));
    number->setMaxLines(1);
    // The number is what the waiter looks for: it never gives way.
    number->setMinimumTextWidth(number->sizeHint().width());
    // Together with the minimum text width this keeps the number at full width; the stretch beside
    // it gives up the space.
    number->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(number, 0, Qt::AlignVCenter);
    top->addStretch(1);
    if (showsLock()) {
        const bool locked = m_table.invoice() && m_table.invoice()->situacaoBloqueio == 2;
        m_lock = new table_card::LockButton(locked, body);
        m_lock->setObjectName(QStringLiteral("tableLock"));
        QPointer<TableCardWidget> self(this);
        m_lock->setOnPressed([self] {
            if (self)
                self->startFlow(kTag, [self] { return self ? self->toggleClose() : nothingToDo(); });
        });
        top->addSpacing(6);
        top->addWidget(m_lock, 0, Qt::AlignVCenter);
    }
    column->addLayout(top);

    column->addSpacing(compact ? 2 : 4);
    auto *second = new QHBoxLayout;
    second->setSpacing(0);
    auto *noun = new ThemedText(m_options.label.toUpper(), [](const TavroThemeContext &t) {
        return t.textStyles().labelSmall.withSize(10).withWeight(600).withLetterSpacing(0.6).withColor(t.textMuted());
    }, body);
    noun->setObjectName(QStringLiteral("tableNoun"));
    noun->setMaxLines(1);
    // The noun can shrink down to 16 while the badge below has a fixed size, so on a narrow tile
    // the noun is cut before the status.
    noun->setMinimumTextWidth(16);
    second->addWidget(noun, 0, Qt::AlignVCenter);
    second->addSpacing(8);
    second->addStretch(1);
    m_badge = new StatusBadge(statusLabel(), toneColor, body);
    m_badge->setObjectName(QStringLiteral("tableStatus"));
    m_badge->setCompact(true);
    m_badge->setDot(true);
    m_badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    second->addWidget(m_badge, 0, Qt::AlignVCenter);
    column->addLayout(second);

    // Open places yield no customer, so the branches below cannot collide. A place in use without
    // a named customer gets neither line.
    const std::optional<QString> customer = customerNameOf(m_table);
    if (customer) {
        column->addSpacing(compact ? 4 : 6);
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        auto *person = new ThemedIcon(AppIcon{QStringLiteral("person")}, 14,
                                      [](const TavroThemeContext &t) { return t.textSecondary(); }, body);
        person->setFixedSize(16, 16);
        line->addWidget(person);
        auto *name = new ThemedText(shortCustomer(*customer), [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withSize(12).withWeight(500).withColor(t.textSecondary());
        }, body);
        name->setObjectName(QStringLiteral("tableCustomer"));
        name->setMaxLines(1);
        name->setMinimumTextWidth(20);
        line->addWidget(name, 1);
        column->addLayout(line);
    } else if (m_table.status() == TableStatus::open) {
        column->addSpacing(compact ? 4 : 6);
        auto *available = mutedText(QStringLiteral("Disponível"), 12, body);
        available->setObjectName(QStringLiteral("tableAvailable"));
        column->addWidget(available);
    }

    column->addStretch(1);
    // An open place has no sale to sum up, so it shows a hint for the tap; the other states show
    // the time or payments slot and the total.
    if (m_table.status() == TableStatus::open) {
        auto *hint = mutedText(m_options.onSelect ? QStringLiteral("Toque para selecionar")
                                                  : QStringLiteral("Toque para abrir"),
                               11, body);
        hint->setObjectName(QStringLiteral("tableHint"));
        hint->setAlignment(Qt::AlignRight);
        column->addWidget(hint);
    } else {
        auto *bottom = new QHBoxLayout;
        bottom->setSpacing(6);
        if (m_options.showPayments && m_table.invoice()) {
            // The payments of the sale arrive with checkout; until then the slot stays empty.
            auto *payments = new QWidget(body);
            payments->setObjectName(QStringLiteral("tablePayments"));
            payments->setAttribute(Qt::WA_TransparentForMouseEvents);
            bottom->addWidget(payments);
        } else if (const std::optional<QDateTime> start = startTime()) {
            m_serviceTime = new table_card::ServiceTimeChip(*start, body);
            m_serviceTime->setObjectName(QStringLiteral("tableServiceTime"));
            bottom->addWidget(m_serviceTime);
        }
        bottom->addStretch(1);
        auto *total = new ThemedText(DoubleFormater::toMoney(shownTotal()), [compact](const TavroThemeContext &t) {
            return t.textStyles().titleSmall.withSize(compact ? 13 : 15).withWeight(700).withColor(t.colors().onSurface);
        }, body);
        total->setObjectName(QStringLiteral("tableTotal"));
        total->setMaxLines(1);
        bottom->addWidget(total);
        column->addLayout(bottom);
    }

    setChild(body);
    // Accessible name without any customer data: the place and its state.
    setAccessibleName(m_options.label + QLatin1Char(' ') + numberText() + QStringLiteral(", ") + statusLabel());
}

QColor TableCardWidget::tone() const
{
    return tableStatusColor(m_table.status());
}

// The noun is tested in its original case, not the upper case shown on the tile. With "Balcão" a
// label like "Ocupada" becomes "Ocupado"; with "Mesa" or "Comanda" it is left alone.
QString TableCardWidget::statusLabelFor(TableStatus status, const QString &noun)
{
    QString label = tableStatusLabel(status);
    // The masculine noun ("Balcão") takes the masculine form; "Fechamento" already is.
    if (status != TableStatus::open && noun.endsWith(QLatin1Char('o')) && label.endsWith(QLatin1Char('a')))
        label[label.size() - 1] = QLatin1Char('o');
    return label;
}

QString TableCardWidget::statusLabel() const
{
    return statusLabelFor(m_table.status(), m_options.label);
}

// Prefers the place's number, then the sale's id, then "0". A counter sale with number 0 and id
// 1532 therefore reads "1532".
QString TableCardWidget::numberTextOf(const TableModel &table)
{
    if (table.number() > 0)
        return numeroMesaText(table.number());
    if (table.invoice() && table.invoice()->id)
        return QString::number(*table.invoice()->id);
    return QStringLiteral("0");
}

QString TableCardWidget::numberText() const
{
    return numberTextOf(m_table);
}

std::optional<QString> TableCardWidget::customerNameOf(const TableModel &table)
{
    if (table.status() == TableStatus::open || !table.invoice())
        return std::nullopt;
    const QString name = table.invoice()->clienteNome.value_or(QString()).trimmed();
    // The generic final consumer counts as no customer. The name is trimmed first and compared in
    // upper case, so " Consumidor Final " is dropped too, while a longer name that contains those
    // words is kept.
    if (name.isEmpty() || name.toUpper() == QStringLiteral("CONSUMIDOR FINAL"))
        return std::nullopt;
    return name;
}

// Joins the day of one field with the hour and minute of the other. Seconds are dropped: 19:05:42
// becomes 19:05:00, so the elapsed time can run up to 59 seconds ahead. Anything missing or
// unreadable gives no time rather than a wrong one.
std::optional<QDateTime> TableCardWidget::parseEmission(const std::optional<QString> &date,
                                                       const std::optional<QString> &time)
{
    if (!date || !time)
        return std::nullopt;
    // The date may carry a time of its own after a "T" or a space; both cuts keep just the day, as
    // the time comes from the other field.
    QString day = date->section(QLatin1Char('T'), 0, 0);
    if (day.contains(QLatin1Char(' ')))
        day = day.section(QLatin1Char(' '), 0, 0);
    const QStringList parts = time->split(QLatin1Char(':'));
    if (parts.size() < 2)
        return std::nullopt;
    const QString text = day + QLatin1Char(' ') + parts[0] + QLatin1Char(':') + parts[1] + QStringLiteral(":00");
    QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A second try for hours or minutes written with one digit, such as 9:5.
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd H:m:ss"));
    if (!parsed.isValid())
        return std::nullopt;
    // The fields carry no time zone. They are read as local time, to match the currentDateTime the
    // elapsed time is first measured against.
    parsed.setTimeSpec(Qt::LocalTime);
    return parsed;
}

std::optional<QDateTime> TableCardWidget::startTime() const
{
    if (!m_table.invoice() || m_table.status() == TableStatus::open)
        return std::nullopt;
    return parseEmission(m_table.invoice()->dataEmissao, m_table.invoice()->horaEmissao);
}

QColor TableCardWidget::tintedBorder(const QColor &tone, bool dark)
{
    return withOpacity(tone, dark ? 0.4 : 0.35);
}

QColor TableCardWidget::tintedBackground(const QColor &tone, bool dark, const QColor &surface)
{
    if (!dark)
        return AppPalette::softBg(tone, false);
    // The tone is mixed into the surface by hand, not laid over it as a transparent colour, so the
    // card keeps the surface's own alpha. A channel of 1.0 over 0.1 gives 0.16 + 0.084 = 0.244.
    const double a = 0.16;
    return QColor::fromRgbF(float(tone.redF() * a + surface.redF() * (1 - a)),
                            float(tone.greenF() * a + surface.greenF() * (1 - a)),
                            float(tone.blueF() * a + surface.blueF() * (1 - a)), float(surface.alphaF()));
}

QString TableCardWidget::elapsedText(const QDateTime &start, const QDateTime &now)
{
    // A start later than now, as when the server's clock runs ahead, counts as 0 instead of a
    // negative time.
    const qint64 seconds = std::max<qint64>(0, start.secsTo(now));
    return ServiceTimeHelper::formatServiceTimeWithSeconds(seconds);
}

// In the light theme open places stay plain so that those in use stand out; in the dark theme each
// tile is tinted.
bool TableCardWidget::isTinted() const
{
    return TavroThemeContext::of(this).isDarkTheme() || m_table.status() != TableStatus::open;
}

namespace {
// A place numbered below 1 that is no counter (a card without its number) has no lock: it
// would ask to close place 0. The counter's lock works on its sale's id.
bool lockable(const TableModel &table)
{
    return table.number() >= 1 || table.invoiceType() == kOrderTypeFastCash;
}
} // namespace

bool TableCardWidget::showsLock() const
{
    return m_options.showLock && lockable(m_table) && m_table.status() != TableStatus::open && !m_options.onSelect;
}

// The sale's net value wins over the place's own total, and 0 stands in when neither is known. A
// net value of 0 is still a value and is shown as such.
double TableCardWidget::shownTotal() const
{
    if (m_table.invoice() && m_table.invoice()->valorLiquido)
        return *m_table.invoice()->valorLiquido;
    return m_table.total().value_or(0);
}

void TableCardWidget::applyTint()
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    const bool dark = t.isDarkTheme();
    // An empty memo equals neither true nor false, so the first call and the one after setTable go
    // through. Later calls, one per paint, stop here until the theme changes.
    if (m_tintedFor == dark)
        return;
    m_tintedFor = dark;
    const bool tinted = isTinted();
    if (tinted) {
        setBackgroundColor(tintedBackground(tone(), dark, t.colors().surface));
        setSide(std::pair<qreal, QColor>{1.0, tintedBorder(tone(), dark)});
    } else {
        setBackgroundColor(std::nullopt);
        setSide(std::nullopt);
    }
    m_badge->setSolid(tinted);
}

void TableCardWidget::paintEvent(QPaintEvent *event)
{
    // The theme may have changed since the last draw (or the tile moved under another scope).
    applyTint();
    AppCard::paintEvent(event);
}

void TableCardWidget::onTap()
{
    if (m_options.onSelect) {
        // Both are copied because the callback may rebuild or delete this tile, and m_options and
        // m_table would change or vanish while it runs.
        const auto select = m_options.onSelect;
        const TableModel table = m_table;
        select(table);
        return;
    }
    if (m_options.flows) {
        // Keeps the table as it was when tapped, even if a refresh replaces m_table before the
        // guarded action runs.
        const TableModel table = m_table;
        QPointer<TableCardWidget> self(this);
        m_options.flows->run([self, table] {
            if (self)
                openSaleScreen(self, table);
        });
        return;
    }
    openSaleScreen(this, m_table);
}

// The entries depend on the state. A busy table with a sale gets open, a divider, finish, transfer
// and print; one that is closing gets reopen in place of transfer. The finish action is the same
// under its three labels.
std::vector<AppContextMenuEntry<TableCardAction>> TableCardWidget::menuEntries() const
{
    using Item = AppContextMenuItem<TableCardAction>;
    const QString &noun = m_options.label;
    const TableStatus status = m_table.status();
    std::vector<AppContextMenuEntry<TableCardAction>> entries;
    if (status == TableStatus::open) {
        entries.push_back(Item{TableCardAction::open, QStringLiteral("Abrir ") + noun, AppIcon{QStringLiteral("restaurant")},
                               QStringLiteral("Lançar o primeiro pedido")});
        return entries;
    }
    entries.push_back(Item{TableCardAction::open, QStringLiteral("Ver consumo"), AppIcon{QStringLiteral("receipt_long")},
                           QStringLiteral("Itens, cliente e observações")});
    // Without a sale there is nothing to receive, move, reopen or print. Returning before the
    // divider also keeps it from ending the menu.
    if (!m_table.invoice())
        return entries;
    entries.push_back(AppContextMenuDivider{});
    if (status == TableStatus::busy)
        entries.push_back(Item{TableCardAction::finish, QStringLiteral("Fechar e receber"),
                               AppIcon{QStringLiteral("point_of_sale")}, QStringLiteral("Conferir o consumo e receber")});
    if (status == TableStatus::closing)
        entries.push_back(Item{TableCardAction::finish, QStringLiteral("Receber pagamento"),
                               AppIcon{QStringLiteral("point_of_sale")}, QStringLiteral("A conta já foi solicitada")});
    if (status == TableStatus::closed)
        entries.push_back(Item{TableCardAction::finish, QStringLiteral("Ver pagamentos"), AppIcon{QStringLiteral("payments")},
                               QStringLiteral("Venda já faturada")});
    if (status == TableStatus::busy && m_table.invoiceType() == kOrderTypeTable)
        entries.push_back(Item{TableCardAction::transfer, QStringLiteral("Transferir itens"),
                               AppIcon{QStringLiteral("swap_horiz")}, QStringLiteral("Mover itens para outra mesa")});
    if (status == TableStatus::closing)
        entries.push_back(Item{TableCardAction::reopen, QStringLiteral("Reabrir ") + noun,
                               AppIcon{QStringLiteral("lock_open")}, QStringLiteral("Cancela o pedido de fechamento")});
    if (status == TableStatus::closed)
        entries.push_back(Item{TableCardAction::reopen, QStringLiteral("Reabrir ") + noun,
                               AppIcon{QStringLiteral("lock_open")}, QStringLiteral("Volta a receber pedidos")});
    entries.push_back(Item{TableCardAction::print, QStringLiteral("Impressão"), AppIcon{QStringLiteral("print")},
                           QStringLiteral("Conferência e relatórios da venda")});
    return entries;
}

QString TableCardWidget::menuSubtitle(const QDateTime &now) const
{
    if (m_table.status() == TableStatus::open)
        return QStringLiteral("Disponível");
    // Missing parts are left out of the list before joining, so no separator stands alone. The
    // total is present for each place that is not open.
    QStringList parts;
    if (const std::optional<QDateTime> start = startTime())
        parts << elapsedText(*start, now);
    parts << DoubleFormater::toMoney(shownTotal());
    if (const std::optional<QString> customer = customerNameOf(m_table))
        parts << shortCustomer(*customer);
    return parts.join(QStringLiteral("  ·  "));
}

QString TableCardWidget::menuLabel() const
{
    return QStringLiteral("Opções de ") + m_options.label + QLatin1Char(' ') + numberText();
}

QCoro::Task<void> TableCardWidget::showActions(AppContextMenuTiming timing)
{
    // A tile without a size has no rectangle to anchor the menu to.
    if (m_options.onSelect || width() <= 0 || height() <= 0)
        co_return;
    QPointer<TableCardWidget> self(this);
    const QRect anchor(mapToGlobal(boxRect().topLeft().toPoint()), boxRect().size().toSize());
    // The header's builders capture these copies and not the tile, so they stay valid if the tile
    // is rebuilt or deleted while the menu is up.
    const QString numberText = this->numberText();
    const QColor toneColor = tone();
    const QString status = statusLabel();
    AppContextMenuHeader header;
    header.title = m_options.label + QLatin1Char(' ') + numberText;
    header.subtitle = menuSubtitle(QDateTime::currentDateTime());
    header.leading = [numberText, toneColor]() -> QWidget * { return new table_card::NumberTile(numberText, toneColor); };
    header.trailing = [status, toneColor]() -> QWidget * {
        auto *badge = new StatusBadge(status, toneColor);
        badge->setCompact(true);
        badge->setDot(true);
        return badge;
    };
    // The choice applies to the sale the menu was opened for, though setTable may have put a newer
    // read into the tile in the meantime.
    const TableModel table = m_table;
    const std::optional<TableCardAction> chosen =
        co_await showAppContextMenu<TableCardAction>(anchor, this, menuEntries(), header, menuLabel(), timing);
    // No choice means the menu was dismissed. The tile may also have been deleted during the wait,
    // and it is needed as the context of the sale screen.
    if (!chosen || !self)
        co_return;
    // Plain opening is passed as no action, the same call a tap makes.
    openSaleScreen(self, table, *chosen == TableCardAction::open ? std::nullopt : chosen);
}

QCoro::Task<void> TableCardWidget::toggleClose()
{
    // The flow works on this copy throughout and touches no member after the wait, so a refresh or
    // the tile's deletion cannot disturb it.
    const TableModel table = m_table;
    if (!lockable(table))
        co_return;
    // A value of 1 asks for closing. Any other value, or a place without a sale, takes the
    // reopening path below.
    const bool requestClosing = table.invoice() && table.invoice()->situacaoBloqueio == 1;
    const bool done = co_await loadingWrapper([table, requestClosing]() -> QCoro::Task<void> {
        if (requestClosing) {
            co_await TablesRespository::closeTable(table);
            co_return;
        }
        if (reopener()) {
            co_await reopener()(table);
            co_return;
        }
        debugLog(kTag, QStringLiteral("no reopening flow for place ") + QString::number(table.number()));
    });
    // The reopening shows its own refusals and failures; the lists refresh after it either
    // way. A failed closing request leaves them as they were.
    if (done || !requestClosing)
        updateStream().notify();
}

} // namespace vorda
