/*
 * Offers the ways to print a sale as a list of cards and returns the one picked. buildPrintOptions
 * puts the configured reports before the fixed entries, and PrintOptionsContent makes one card and
 * one badge entry per option, so a single index addresses m_options, m_cards and m_badges alike.
 * Taps, Enter and digits all end in choose, which pops the route with the option, while the arrows
 * only move m_selected and redraw. The keys belong to the route, so they are bound when the widget
 * is shown and not in the constructor.
 */
#include "app/modules/invoice/components/print_options.h"

#include "app/core/navigation/key_map.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "design/atoms/app_card.h"
#include "design/atoms/badges.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <any>

namespace vorda {

namespace {

constexpr QRgb kReportBlue = AppPalette::kInfo;
constexpr QRgb kFiscalGreen = AppPalette::kSuccess;
constexpr QRgb kReprintViolet = AppPalette::kViolet;
constexpr QRgb kThermalGrey = AppPalette::kNeutral;
constexpr int kListMaxHeight = 420;

// The list of cards: as tall as its cards, scrolling past the most it may take.
class OptionsScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // Cards 300 high give a hint of 300, and cards 900 high give 420 and scroll.
    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return QSize(inner.width(), std::min(inner.height(), kListMaxHeight));
    }
    // A width of 0 lets the layout narrow the list freely. The height may shrink to 120 at most,
    // so a list of 300 can give way in a low window, while one of 60 keeps its 60.
    QSize minimumSizeHint() const override { return QSize(0, std::min(sizeHint().height(), 120)); }
};

// Leaves config at its default, unlike fromConfig, which stores the report's configuration in the
// option.
PrintOption fixedOption(int id, const QString &title, const QString &subtitle, const QString &icon, QRgb color)
{
    PrintOption option;
    option.id = id;
    option.title = title;
    option.subtitle = subtitle;
    option.icon = AppIcon{icon};
    option.color = QColor::fromRgba(color);
    return option;
}

} // namespace

// Shares its icon and colour with printNfce; the id is what tells the two apart once one is
// chosen. buildPrintOptions adds one or the other, never both.
PrintOption PrintOption::generateNfce()
{
    return fixedOption(kGenerateNfceId, QStringLiteral("Gerar NFC-e"), QStringLiteral("Emitir a nota fiscal desta venda"),
                       QStringLiteral("receipt_long"), kFiscalGreen);
}

PrintOption PrintOption::printNfce()
{
    return fixedOption(kPrintNfceId, QStringLiteral("NFC-e"), QStringLiteral("Imprimir a nota fiscal emitida"),
                       QStringLiteral("receipt_long"), kFiscalGreen);
}

PrintOption PrintOption::reprint()
{
    return fixedOption(kReprintId, QStringLiteral("Reimpressão de produção"),
                       QStringLiteral("Reimprimir itens na cozinha/bar"), QStringLiteral("print"), kReprintViolet);
}

PrintOption PrintOption::thermal()
{
    return fixedOption(kThermalId, QStringLiteral("Térmica padrão"), QStringLiteral("Pedido na impressora térmica"),
                       QStringLiteral("receipt"), kThermalGrey);
}

// A configuration without an id gets 0, and one without a description gets a generic title, so its
// card still has text.
PrintOption PrintOption::fromConfig(const ConfiguracaoRelatorioItem &config)
{
    PrintOption option;
    option.id = int(config.id.value_or(0));
    option.title = config.descricaoRelatorio.value_or(QStringLiteral("Relatório"));
    option.subtitle = config.codigoRelatorio;
    option.icon = AppIcon{QStringLiteral("description")};
    option.color = QColor::fromRgba(kReportBlue);
    option.config = config;
    return option;
}

// The order decides the digit of each entry. With two reports and an existing note, the reports
// are 1 and 2, the note 3, the reprint 4 and the thermal print 5, as far as kNumberedEntries
// allows.
std::vector<PrintOption> buildPrintOptions(const std::vector<ConfiguracaoRelatorioItem> &configs, bool hasNote)
{
    std::vector<PrintOption> options;
    options.reserve(configs.size() + 3);
    for (const ConfiguracaoRelatorioItem &config : configs)
        options.push_back(PrintOption::fromConfig(config));
    options.push_back(hasNote ? PrintOption::printNfce() : PrintOption::generateNfce());
    options.push_back(PrintOption::reprint());
    options.push_back(PrintOption::thermal());
    return options;
}

const QString &PrintOptionsContent::hintText()
{
    static const QString text = QStringLiteral("↑ ↓ navegar   •   ENTER selecionar   •   ESC fechar");
    return text;
}

PrintOptionsContent::PrintOptionsContent(std::vector<PrintOption> options, PrintOptionsTimings timings,
                                         QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_timings(timings)
{
    setObjectName(QStringLiteral("printOptionsContent"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("printOptionsCards"));
    auto *list = new QVBoxLayout(cards);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    for (int index = 0; index < int(m_options.size()); ++index) {
        const PrintOption &option = m_options[std::size_t(index)];
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);

        auto *tile = new TintedIconTile(option.icon, content);
        tile->setColor(option.color);
        row->addWidget(tile, 0, Qt::AlignVCenter);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new ThemedText(option.title, [](const TavroThemeContext &t) {
            return t.textStyles().bodyLarge.withWeight(700).withColor(t.colors().onSurface);
        }, content);
        title->setObjectName(QStringLiteral("printOptionTitle"));
        title->setMaxLines(1);
        title->setMinimumTextWidth(0);
        texts->addWidget(title);
        if (option.subtitle) {
            auto *subtitle = new ThemedText(*option.subtitle, [](const TavroThemeContext &t) {
                return t.textStyles().bodySmall.withColor(t.textMuted());
            }, content);
            subtitle->setObjectName(QStringLiteral("printOptionSubtitle"));
            subtitle->setMaxLines(1);
            subtitle->setMinimumTextWidth(0);
            texts->addWidget(subtitle);
        }
        row->addLayout(texts, 1);

        QString badge;
        if (index < kNumberedEntries) {
            badge = QString::number(index + 1);
            auto *key = new KeyBadge(badge, content);
            key->setFontSize(12);
            row->addWidget(key, 0, Qt::AlignVCenter);
        }
        // Pushed for unnumbered entries too, as an empty string, to keep m_badges aligned with
        // m_cards and m_options.
        m_badges.push_back(badge);

        auto *card = new AppCard(content, cards);
        card->setObjectName(QStringLiteral("printOptionCard"));
        card->setInsets(QMarginsF(14, 12, 14, 12));
        card->setAccentColor(option.color);
        // A click must not take the focus from the content widget; the highlighted card comes from
        // m_selected, not from keyboard focus.
        card->setFocusPolicy(Qt::NoFocus);
        card->setOnTap([this, index] { choose(index); });
        list->addWidget(card);
        m_cards.push_back(card);
    }

    auto *scroll = new OptionsScroll(this);
    scroll->setObjectName(QStringLiteral("printOptionsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // A focused scroll area would use the arrow keys for scrolling, and here they move the
    // selection.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(cards);
    // Has to follow setWidget, which turns the widget's autoFillBackground on; set earlier, it
    // would be undone.
    cards->setAutoFillBackground(false);
    column->addWidget(scroll);

    auto *hint = new ThemedText(hintText(), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, this);
    hint->setObjectName(QStringLiteral("printOptionsHint"));
    hint->setAlignment(Qt::AlignHCenter);
    column->addWidget(hint);

    redraw();
}

// Returns null for an index outside the list, which redraw relies on when there are no options.
AppCard *PrintOptionsContent::cardOf(int index) const
{
    if (index < 0 || index >= int(m_cards.size()))
        return nullptr;
    return m_cards[std::size_t(index)];
}

QString PrintOptionsContent::badgeOf(int index) const
{
    if (index < 0 || index >= int(m_badges.size()))
        return QString();
    return m_badges[std::size_t(index)];
}

// The range check also covers Enter on an empty list, where m_selected points at nothing. The
// result holds a copy of the option, so it outlives this widget.
void PrintOptionsContent::choose(int index)
{
    if (index < 0 || index >= int(m_options.size()))
        return;
    Route::popCurrent(this, std::any(m_options[std::size_t(index)]));
}

// Pops without a value, which is how the caller can tell a cancelled dialog from a choice.
void PrintOptionsContent::close()
{
    Route::popCurrent(this);
}

void PrintOptionsContent::move(int step)
{
    const int count = int(m_options.size());
    if (count == 0)
        return;
    // The remainder keeps the sign in C++, so count is added before the second one. With 5
    // options, stepping -1 from 0 gives -1, then 4; stepping 1 from 4 gives 0.
    m_selected = ((m_selected + step) % count + count) % count;
    redraw();
}

void PrintOptionsContent::redraw()
{
    for (int index = 0; index < int(m_cards.size()); ++index)
        m_cards[std::size_t(index)]->setSelected(index == m_selected);
    // Scrolls the selected card into view with a vertical margin of 8, so moving by keyboard past
    // the visible part, or wrapping to the other end, keeps the selection on screen.
    if (AppCard *card = cardOf(m_selected)) {
        if (auto *scroll = findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(card, 0, 8);
    }
}

void PrintOptionsContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Tried at each show, since the route may not be found at an earlier one; the delayed focus
    // below is requested at the first show only.
    bindKeys();
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    QPointer<PrintOptionsContent> self(this);
    QTimer::singleShot(m_timings.focusDelay, this, [self] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void PrintOptionsContent::bindKeys()
{
    Route *own = Route::of(this);
    // The Escape binding gates the others: without a route, or when bindEscapeOnce reports false,
    // none of the keys below are bound, which keeps repeated shows from binding them again.
    if (!own || !own->bindEscapeOnce([this] { close(); }))
        return;
    // Key-down only: a held key acts once.
    const KeyMap::Options once{.repeats = false, .yieldToFocusedInput = false};
    KeyMap &keys = own->keys();
    keys.bind(Qt::Key_Return, [this] { choose(m_selected); }, once);
    // Qt reports the keypad's key as Key_Enter, normally with KeypadModifier, so it is bound with
    // and without the modifier beside the main Key_Return.
    keys.bind(Qt::KeypadModifier | Qt::Key_Enter, [this] { choose(m_selected); }, once);
    keys.bind(Qt::Key_Enter, [this] { choose(m_selected); }, once);
    keys.bind(Qt::Key_Down, [this] { move(1); }, once);
    keys.bind(Qt::Key_Right, [this] { move(1); }, once);
    keys.bind(Qt::Key_Up, [this] { move(-1); }, once);
    keys.bind(Qt::Key_Left, [this] { move(-1); }, once);
    // Only the numbered entries answer to a digit; 0 and digits past the last entry are
    // left to the rest of the dialog.
    const int numbered = std::min(int(m_options.size()), kNumberedEntries);
    // Digit n picks index n - 1: with 3 options, keys 1 to 3 are bound and 3 chooses index 2.
    // Adding n to Key_0 yields digit keys only up to 9, so kNumberedEntries must not exceed that.
    for (int n = 1; n <= numbered; ++n) {
        const auto key = Qt::Key(Qt::Key_0 + n);
        keys.bind(key, [this, n] { choose(n - 1); }, once);
        keys.bind(Qt::KeypadModifier | key, [this, n] { choose(n - 1); }, once);
    }
}

} // namespace vorda
