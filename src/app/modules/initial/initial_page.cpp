/*
 * Builds the setup screen as a top bar over a scroll area that holds an introduction and a form,
 * and switches those two between side by side and stacked as the width changes. The page
 * constructor creates both before it runs applyWidth, which dereferences them, and last launches a
 * coroutine that reads the stored flag and decides whether the back button appears. Resizes run
 * applyWidth again, and a show event hands the form's address editor to the route as its initial
 * focus.
 */
#include "app/modules/initial/initial_page.h"

#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/route.h"
#include "design/atoms/app_textfield_atom.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/launch_task.h"
#include "app/modules/initial/server_setup_form.h"
#include "design/molecules/themed_text.h"
#include "app/shared/theme_switch/fullscreen_toggle_button.h"
#include "app/shared/theme_switch/tavro_vorda_logo.h"
#include "app/shared/theme_switch/theme_toggle_button.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/badges.h"
#include "design/theme/app_palette.h"

#include <QBoxLayout>
#include <QPointer>
#include <QScrollArea>

namespace vorda {

namespace {

// Points at plain string literals; needRow decodes them as UTF-8, which the accented Portuguese
// text needs.
struct NeedRow {
    const char *icon;
    const char *title;
    const char *subtitle;
};

// The row belongs to the given parent, but the caller still has to place it in a layout.
QWidget *needRow(const NeedRow &need, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *tile = new TintedIconTile(AppIcon{QString::fromUtf8(need.icon)}, row);
    tile->setColor(AppPalette::neutral());
    tile->setIconSize(18);
    tile->setInset(9);
    tile->setRadius(10);
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new ThemedText(QString::fromUtf8(need.title), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withWeight(600).withColor(t.colors().onSurface);
    }, row));
    auto *subtitle = new ThemedText(QString::fromUtf8(need.subtitle), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, row);
    subtitle->setMaxLines(0);
    texts->addWidget(subtitle);
    // The stretch gives the texts all the width the icon tile leaves over.
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

SetupIntro::SetupIntro(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SetupIntro"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new TavroVordaLogo(68, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch();
    titles->addWidget(new ThemedText(QStringLiteral("Tavro Vorda"), [](const TavroThemeContext &t) {
        return t.textStyles().headlineSmall.withSize(26).withWeight(700).withLetterSpacing(-0.3).withColor(
            t.colors().onSurface);
    }, this));
    titles->addWidget(new ThemedText(QStringLiteral("Configuração inicial"), [](const TavroThemeContext &t) {
        return t.textStyles().bodyLarge.withWeight(500).withColor(t.textMuted());
    }, this));
    titles->addStretch();
    head->addLayout(titles, 1);
    column->addLayout(head);

    // Everything under the heading sits in this one widget, so setCompact hides it with a single
    // call. The 24 pixel gap above it is its own margin and disappears with it.
    m_details = new QWidget(this);
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 24, 0, 0);
    details->setSpacing(0);
    auto *needs = new QWidget;
    auto *needsColumn = new QVBoxLayout(needs);
    needsColumn->setContentsMargins(0, 0, 0, 0);
    needsColumn->setSpacing(0);
    needsColumn->addWidget(new ThemedText(QStringLiteral("Você vai precisar de"), [](const TavroThemeContext &t) {
        return t.textStyles().bodyLarge.withWeight(700).withColor(t.colors().onSurface);
    }, needs));
    needsColumn->addSpacing(12);
    const NeedRow rows[] = {
        {"dns", "Endereço do servidor", "IP ou nome do computador onde a API do Ledrano roda"},
        {"tag", "Porta da API", "Normalmente 5000"},
        {"storage", "Conta", "Nome do banco de dados da empresa"},
    };
    // Puts 12 pixels after rows 0 and 1 and nothing after the last. The bounds 3 and 2 are tied to
    // the array above and must change with its length.
    for (int i = 0; i < 3; ++i) {
        needsColumn->addWidget(needRow(rows[i], needs));
        if (i < 2)
            needsColumn->addSpacing(12);
    }
    auto *card = new AppCard(needs, m_details);
    card->setInsets(QMarginsF(16, 16, 16, 16));
    card->setBorderRadius(12);
    details->addWidget(card);
    details->addSpacing(16);
    auto *callout = new AppCallout(AppPalette::info(), AppIcon{QStringLiteral("info_outline")},
                                   QStringLiteral("Use os mesmos dados configurados no Tavro Ledrano desta loja."),
                                   m_details);
    callout->setNeutral(true);
    details->addWidget(callout);
    column->addWidget(m_details);
}

// A hidden widget takes no room in a Qt layout, so the compact form shrinks to the heading alone.
void SetupIntro::setCompact(bool compact)
{
    m_compact = compact;
    m_details->setVisible(!compact);
}

InitialPage::InitialPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InitialPage"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 16, 16, 0);
    bar->setSpacing(0);
    m_back = new AppTintedButton(AppIcon{QStringLiteral("arrow_back")}, QStringLiteral("Voltar ao login"), this);
    m_back->setObjectName(QStringLiteral("backToLogin"));
    m_back->setButtonHeight(52);
    m_back->setOnPressed([] { KNavigator<>().removeAllAndPush(Kpages::login); });
    // Starts hidden because the flag arrives asynchronously; readConfigured sets the visibility
    // when the read ends.
    m_back->hide();
    bar->addWidget(m_back);
    bar->addStretch(1);
    bar->addWidget(new FullscreenToggleButton(44, this));
    bar->addSpacing(8);
    bar->addWidget(new ThemeToggleButton(44, false, this));
    page->addLayout(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // The inner widget follows the viewport's width. With the horizontal bar off, anything wider
    // would be cut off without a way to reach it, hence the width limit in applyWidth.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(24, 16, 24, 16);
    // This stretch and its twin below the content centre it vertically on a tall page. On a short
    // one both shrink to nothing and the area scrolls.
    innerLayout->addStretch(1);
    m_content = new QWidget(inner);
    m_contentLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_intro = new SetupIntro(m_content);
    m_form = new ServerSetupForm(m_content);
    m_contentLayout->addWidget(m_intro);
    m_contentLayout->addWidget(m_form);
    innerLayout->addWidget(m_content, 0, Qt::AlignHCenter);
    innerLayout->addStretch(1);
    m_scroll->setWidget(inner);
    page->addWidget(m_scroll, 1);

    applyWidth();
    launchTask(readConfigured(), QStringLiteral("InitialPage"));
}

QCoro::Task<void> InitialPage::readConfigured()
{
    // The page can be destroyed while the read is suspended, so the guard is checked before a
    // member is touched.
    QPointer<InitialPage> self(this);
    const records::Json stored = co_await Memory1::read(Keys::configured);
    if (!self)
        co_return;
    // Only a stored JSON true counts. A missing value, a number or the text "true" leaves the page
    // unconfigured, and the type check runs before the conversion.
    m_configured = stored.is_boolean() && stored.get<bool>();
    m_back->setVisible(m_configured);
    // Sent for either value of the flag, after isConfigured and the button are up to date.
    Q_EMIT configuredRead();
}

void InitialPage::showEvent(QShowEvent *event)
{
    // The route lookup may find nothing, in which case the page shows without naming a first
    // focus.
    QWidget::showEvent(event);
    // The route gives its first focus to the address field.
    if (Route *route = Route::of(this))
        route->setInitialFocus(m_form->addressField()->editor());
}

void InitialPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

// The wide threshold is the exact sum of the parts: margins 24 + 24, introduction 380, gap 40 and
// form 560 make 1028. Below it the content gets the page width less the 48 of margins, capped at
// 560: a 400 wide page gives 352, an 800 wide one gives 560, and one under 48 gives 0 rather than
// a negative width.
void InitialPage::applyWidth()
{
    const bool wide = width() >= kWideFrom;
    m_wide = wide;
    if (wide) {
        m_contentLayout->setDirection(QBoxLayout::LeftToRight);
        m_contentLayout->setSpacing(40);
        m_intro->setCompact(false);
        m_intro->setFixedWidth(380);
        m_form->setFixedWidth(560);
        m_content->setMaximumWidth(QWIDGETSIZE_MAX);
        // Keeps the introduction at the top of the row instead of giving it the row's full height.
        m_contentLayout->setAlignment(m_intro, Qt::AlignTop);
    } else {
        m_contentLayout->setDirection(QBoxLayout::TopToBottom);
        m_contentLayout->setSpacing(20);
        m_intro->setCompact(true);
        // Undoes the fixed width of the wide layout, which set both limits; clearing just one
        // would leave the old 380 in force.
        m_intro->setMinimumWidth(0);
        m_intro->setMaximumWidth(QWIDGETSIZE_MAX);
        m_form->setMinimumWidth(0);
        m_form->setMaximumWidth(QWIDGETSIZE_MAX);
        // At most 560 wide, and no wider than the page leaves.
        m_content->setFixedWidth(std::max(0, std::min(560, width() - 48)));
    }
    // The stacked layout fixes the content's width through both limits. The maximum was lifted
    // above, and the minimum has to go too.
    if (wide)
        m_content->setMinimumWidth(0);
}

} // namespace vorda
