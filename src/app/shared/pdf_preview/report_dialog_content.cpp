/*
 * Builds the body of the PDF dialog and ties its actions to buttons and hot keys. The constructor
 * stacks the fiscal panel, the preview button and the two print buttons, with the local helpers
 * giving labels, rows and buttons a common look. Buttons and keys run the same callbacks, taken
 * from m_options. The keys are bound later, from showEvent, because they belong to the route that
 * contains the widget, and that route is looked up from the widget itself.
 */
#include "app/shared/pdf_preview/report_dialog_content.h"
#include "design/theme/app_palette.h"

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace vorda {

namespace {


// Word wrap is on for every label made here; infoRow turns it off again for its captions.
QLabel *styledLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.color);
    palette.setColor(QPalette::Text, style.color);
    label->setPalette(palette);
    label->setWordWrap(true);
    return label;
}

// A missing key and a key with an empty text give the same result, so callers drop the line in
// both cases.
std::optional<QString> present(const PdfCustomInfo &info, const QString &key)
{
    const auto found = info.constFind(key);
    if (found == info.constEnd() || found->isEmpty())
        return std::nullopt;
    return *found;
}

// One labelled value with its icon; the access key can be selected and copied.
QWidget *infoRow(const AppIcon &icon, const QString &label, const QString &value, bool selectable,
                 QWidget *parent)
{
    const TavroThemeContext theme = TavroThemeContext::of(parent);
    // A theme may leave onSurfaceVariant unset; the caption and icon then take the normal text
    // colour instead of an invalid one.
    const QColor muted = theme.colors().onSurfaceVariant.isValid()
        ? theme.colors().onSurfaceVariant
        : theme.colors().onSurface;
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The icon is a text label: it holds the icon's name and is drawn with the icon font, so its
    // colour comes from the palette like any other text.
    auto *iconLabel = new QLabel(icon.name, row);
    iconLabel->setFont(iconFont(16));
    QPalette palette = iconLabel->palette();
    palette.setColor(QPalette::WindowText, muted);
    iconLabel->setPalette(palette);
    layout->addWidget(iconLabel, 0, Qt::AlignTop);
    layout->addSpacing(8);
    const TextStyle small = theme.textStyles().bodySmall;
    auto *name = styledLabel(label + QStringLiteral(": "), small.withColor(muted), row);
    // The caption stays on one line while the value, added with stretch 1, takes the remaining
    // width and wraps there. A long access key therefore grows the row downwards.
    name->setWordWrap(false);
    layout->addWidget(name, 0, Qt::AlignTop);
    auto *text = styledLabel(value, small.withColor(theme.colors().onSurface).withWeight(600).withSize(13), row);
    text->setObjectName(QStringLiteral("infoValue"));
    if (selectable) {
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

// The caller checks that the "status" key exists, not that it has a text. The comparison is exact
// and case-sensitive: "Autorizado" gives the success colour and check icon, while any other value,
// an empty one included, gives the warning look.
QWidget *nfceInfoPanel(const PdfCustomInfo &info, QWidget *parent)
{
    const TavroThemeContext theme = TavroThemeContext::of(parent);
    auto *panel = new QWidget(parent);
    panel->setObjectName(QStringLiteral("nfceInfoPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QString status = info.value(QStringLiteral("status"));
    const bool authorised = status == QLatin1String("Autorizado");
    const QColor color = authorised ? AppPalette::success() : AppPalette::warning();
    auto *callout = new AppCallout(
        color,
        AppIcon{authorised ? QStringLiteral("check_circle") : QStringLiteral("warning_amber")},
        QString(), panel);
    auto *heading = styledLabel(QStringLiteral("NFC-e ") + status,
                                theme.textStyles().titleSmall.withColor(color).withWeight(700),
                                callout);
    heading->setObjectName(QStringLiteral("nfceHeading"));
    callout->setContent(heading);
    column->addWidget(callout);

    if (const auto message = present(info, QStringLiteral("message"))) {
        column->addSpacing(8);
        auto *text = styledLabel(*message,
                                 theme.textStyles().bodySmall.withColor(theme.colors().onSurfaceVariant),
                                 panel);
        text->setObjectName(QStringLiteral("nfceMessage"));
        column->addWidget(text);
    }
    column->addSpacing(12);
    // Marks that no row has been added yet. The gap of 8 goes before a row, not after it, so
    // skipped rows leave no hole: without "protocolo", "Data/Hora" comes first with no gap and
    // only "Chave de Acesso" gets one.
    bool first = true;
    auto addRow = [&](const QString &key, const QString &icon, const QString &label, bool selectable) {
        const auto value = present(info, key);
        if (!value)
            return;
        if (!first)
            column->addSpacing(8);
        first = false;
        column->addWidget(infoRow(AppIcon{icon}, label, *value, selectable, panel));
    };
    addRow(QStringLiteral("protocolo"), QStringLiteral("verified"), QStringLiteral("Protocolo"), false);
    addRow(QStringLiteral("protocoloDataHora"), QStringLiteral("access_time"), QStringLiteral("Data/Hora"), false);
    addRow(QStringLiteral("chaveAcesso"), QStringLiteral("vpn_key"), QStringLiteral("Chave de Acesso"), true);
    return panel;
}

AppActionButton *actionButton(const QString &label, std::optional<QColor> color, bool outlined,
                              const QString &icon, const QString &shortcut,
                              const std::function<void()> &onPressed, QWidget *parent)
{
    auto *button = new AppActionButton(label, parent);
    button->setButtonHeight(52);
    button->setExpand(true);
    button->setLoading(false);
    button->setCompact(false);
    button->setOutlined(outlined);
    button->setColor(color);
    button->setIcon(AppIcon{icon});
    button->setShortcut(shortcut);
    button->setOnPressed(onPressed);
    return button;
}

} // namespace

// The parameter is moved into m_options before the body runs, so everything below must read
// m_options and not options.
ReportDialogContent::ReportDialogContent(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The "status" key decides alone: details that hold only a "protocolo" show no panel, and
    // m_infoPanel stays null.
    if (m_options.customInfo && m_options.customInfo->contains(QStringLiteral("status"))) {
        m_infoPanel = nfceInfoPanel(*m_options.customInfo, this);
        column->addWidget(m_infoPanel);
        column->addSpacing(16);
    }
    if (!m_options.hidePreview) {
        m_preview = actionButton(QStringLiteral("Visualizar em PDF"), AppPalette::info(), false,
                                 QStringLiteral("picture_as_pdf"),
                                 keyboardKeyLabel(Keyboard::pdfViewer), m_options.onPreview, this);
        m_preview->setObjectName(QStringLiteral("previewButton"));
        column->addWidget(m_preview);
        column->addSpacing(12);
    }
    m_print = actionButton(QStringLiteral("Imprimir"), AppPalette::success(), false,
                           QStringLiteral("print"), keyboardKeyLabel(Keyboard::print),
                           m_options.onPrint, this);
    m_print->setObjectName(QStringLiteral("printButton"));
    column->addWidget(m_print);
    column->addSpacing(12);
    // The secondary action: outlined, with no colour of its own and an empty shortcut, as
    // setupBindings binds no key for it.
    m_printCustom = actionButton(QStringLiteral("Escolher impressora"), std::nullopt, true,
                                 QStringLiteral("print"), QString(), m_options.onPrintCustom, this);
    m_printCustom->setObjectName(QStringLiteral("printCustomButton"));
    column->addWidget(m_printCustom);
    // Takes up the spare height, so the buttons stay together at the top of a tall dialog.
    column->addStretch(1);

    // The delay counts from construction, not from the first show. A body still hidden when it
    // fires is left alone, since showEvent requests the focus itself. With this as the timer's
    // context, a destroyed body gets no call.
    QPointer<ReportDialogContent> self(this);
    QTimer::singleShot(m_options.refocusDelayMs, this, [self] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void ReportDialogContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Tried on each show until a route is found, then not again, so showing the body repeatedly
    // does not bind the keys twice.
    if (!m_bound)
        setupBindings();
    setFocus(Qt::OtherFocusReason);
}

void ReportDialogContent::setupBindings()
{
    Route *route = Route::of(this);
    if (!route)
        return;
    // Set only once a route exists; returning earlier leaves it false and lets the next show try
    // again.
    m_bound = true;
    // Declaration order of the actions: a key shared by two of them ends on the later one.
    const Keyboard actions[] = {Keyboard::pdfViewer, Keyboard::print, Keyboard::exit};
    for (const Keyboard action : actions) {
        // The key code is read once, at binding time. A key reassigned while this body exists is
        // not picked up by it.
        const QKeyCombination key(Qt::Key(globalNotifier().getKeyboardKey(action)));
        switch (action) {
        case Keyboard::exit:
            // Captures nothing from the body: it closes through the global navigator, and does
            // nothing when that has no current context.
            route->keys().bind(key, [] {
                if (kGlobalKeyNavigator().currentContext())
                    KNavigator<>().pop();
            });
            break;
        case Keyboard::pdfViewer:
            // The callback is copied into the binding instead of capturing this, so the route's
            // binding does not depend on the body's lifetime. The check matters because calling an
            // empty std::function throws.
            route->keys().bind(key, [onPreview = m_options.onPreview] {
                if (onPreview)
                    onPreview();
            });
            break;
        case Keyboard::print:
            route->keys().bind(key, [onPrint = m_options.onPrint] {
                if (onPrint)
                    onPrint();
            });
            break;
        default:
            break;
        }
    }
}

} // namespace vorda
