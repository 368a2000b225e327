/*
 * Draws the card where the operator picks the company to work in; the pick itself lives in the
 * global notifier, and the rows are marked from there. A load runs at construction, on a session
 * change and on a retry. It fetches the list that fits the session, makes sure a company of that
 * list is selected, and lets render() choose between loading, error, list and callout. Loads can
 * overlap, so each takes a number and only the newest may change what is shown. The last list that
 * loaded stays in view while a reload runs or after it fails.
 */
#include "app/modules/login/company_select.h"

#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/tax_id_validators.h"
#include "app/data/access/login_repository.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_section_header.h"
#include "design/molecules/loading_view.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"

#include <QHostInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace vorda {

namespace {

constexpr int kRowHeight = 60;
constexpr int kRowGap = 8;
// Four rows with their three gaps, 4 * 60 + 3 * 8 = 264; a longer list scrolls.
constexpr int kListMaxHeight = 264;

// A divider 1 high in the theme's hairline colour.
class Hairline : public QWidget {
public:
    explicit Hairline(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(1);
        followThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), TavroThemeContext::of(this).hairline());
    }
};

QWidget *hairline(QWidget *parent)
{
    return new Hairline(parent);
}

// Each channel moved on its own, as the colours of a row pass from one state to the other.
QColor lerp(const QColor &from, const QColor &to, qreal t)
{
    // From 100 to 200 at 0.25 gives 125. The clamp keeps a channel within 0 to 255 even for a t
    // outside 0 to 1.
    auto mix = [t](int a, int b) { return qBound(0, int(std::lround(a + (b - a) * t)), 255); };
    const QRgb a = from.rgba();
    const QRgb b = to.rgba();
    return QColor(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)), mix(qAlpha(a), qAlpha(b)));
}

} // namespace

// CompanyRow

CompanyRow::CompanyRow(Empresa company, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
    , m_company(std::move(company))
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("CompanyRow"));
    setFixedHeight(kRowHeight);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    followThemeChanges(this);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    m_animation->setDuration(int(kAnimation.count()));
    // m_selection runs from 0 (not selected) to 1 (selected). The row's colours and border width
    // are worked out from it at each paint, so storing it and asking for a repaint is enough.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toReal();
        update();
    });
}

// m_selected changes at once and m_selection follows it, so the check mark appears or goes
// immediately while the colours fade.
void CompanyRow::setSelected(bool selected, bool animate)
{
    // refreshSelection() calls this on rows whose state did not change; without the early return
    // it would restart their fade.
    if (m_selected == selected)
        return;
    m_selected = selected;
    const qreal target = selected ? 1 : 0;
    // Stopped before the direct assignment below too, or a fade still running would overwrite the
    // value with its next step.
    m_animation->stop();
    if (!animate || m_animation->duration() <= 0) {
        m_selection = target;
        update();
        return;
    }
    // From where the drawing is now, so a quick second change turns back smoothly.
    m_animation->setStartValue(m_selection);
    m_animation->setEndValue(target);
    m_animation->start();
}

// With zero, setSelected() skips the fade and jumps to the end state.
void CompanyRow::setAnimationDuration(std::chrono::milliseconds duration)
{
    m_animation->setDuration(int(duration.count()));
}

QColor CompanyRow::fillColor() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return lerp(t.colors().surface, ColorScheme::orElse(t.colors().primaryContainer, t.colors().primary), m_selection);
}

QColor CompanyRow::borderColor() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return lerp(t.hairline(), t.colors().primary, m_selection);
}

// Goes from 1 to 1.5; halfway through the fade it is 1.25.
qreal CompanyRow::borderWidth() const
{
    return 1 + 0.5 * m_selection;
}

QColor CompanyRow::tileColor() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    return lerp(t.panelColorStrong(), t.colors().primary, m_selection);
}

QColor CompanyRow::initialColor() const
{
    return lerp(TavroThemeContext::of(this).textSecondary(), QColor(Qt::white), m_selection);
}

QString CompanyRow::name() const
{
    return EmpresaDisplayName::displayName(m_company);
}

std::optional<QString> CompanyRow::details() const
{
    return CompanySelect::detailsOf(m_company);
}

QSize CompanyRow::sizeHint() const
{
    return QSize(320, kRowHeight);
}

void CompanyRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = TavroThemeContext::of(this);
    const QColor primary = t.colors().primary;
    // The inset is half of the widest border, 1.5 / 2 = 0.75, which leaves room for a stroke
    // centred on the box's edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    paint::box(painter, box, 10, fillColor(), borderColor(), borderWidth());
    // Pressed goes before hovered, so only one tint lies over the fill, and it is painted before
    // the tile and the texts to stay beneath them.
    if (m_pressed)
        paint::box(painter, box, 10, withOpacity(primary, 0.10));
    else if (m_hovered)
        paint::box(painter, box, 10, withOpacity(primary, 0.04));

    const QString shown = name();
    const QRectF tile(box.left() + 11, box.center().y() - 19, 38, 38);
    paint::box(painter, tile, 8, tileColor());
    paint::textLine(painter, tile, t.textStyles().titleMedium.withWeight(700).withColor(initialColor()),
                    CompanySelect::initialOf(shown), Qt::AlignCenter);

    // The right limit of the texts. The check mark takes its 22 and a gap of 8 from it, so a
    // selected row has 30 less for its name and details.
    qreal right = box.right() - 12;
    if (m_selected) {
        const QRectF check(right - 22, box.center().y() - 11, 22, 22);
        paint::icon(painter, check, AppIcon{QStringLiteral("check_circle")}, 22, primary);
        right = check.left() - 8;
    }
    const qreal left = tile.right() + 12;
    const std::optional<QString> more = details();
    const TextStyle nameStyle = t.textStyles().bodyMedium.withWeight(600).withColor(t.colors().onSurface);
    // With details, the name takes 10 to 30 and the details 30 to 48 of the box's 58.5 height;
    // without them the name has the whole height to itself.
    if (more) {
        paint::textLine(painter, QRectF(left, box.top() + 10, right - left, 20), nameStyle, shown);
        paint::textLine(painter, QRectF(left, box.top() + 30, right - left, 18),
                        t.textStyles().bodySmall.withColor(t.textMuted()), *more);
    } else {
        paint::textLine(painter, QRectF(left, box.top(), right - left, box.height()), nameStyle, shown);
    }
}

void CompanyRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        // Accepted, so the press does not pass on to the parent widget. Qt then sends the release
        // to this row even when the pointer has left it.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CompanyRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    update();
    // Letting go outside the row gives up the tap. The callback comes last, and nothing of the row
    // is touched after it, since it may lead to the list being replaced.
    if (rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void CompanyRow::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void CompanyRow::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// CompanySelect

CompanySelect::CompanySelect(std::function<void()> afterPick, QWidget *parent)
    : QWidget(parent)
    , m_afterPick(std::move(afterPick))
{
    setObjectName(QStringLiteral("CompanySelect"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(16, 14, 16, 14);
    headerBox->addWidget(new AppSectionHeader(QStringLiteral("Empresa"),
                                              {.subtitle = QStringLiteral("Toque para escolher onde vai operar"),
                                               .icon = AppIcon{QStringLiteral("store")}},
                                              inner));
    column->addLayout(headerBox);
    column->addWidget(hairline(inner));
    auto *bodyBox = new QWidget(inner);
    // The only part render() swaps; the header above and the version line below stay as built
    // here.
    m_body = new QVBoxLayout(bodyBox);
    m_body->setContentsMargins(16, 14, 16, 14);
    column->addWidget(bodyBox);
    column->addWidget(hairline(inner));
    m_version = new ThemedText(QString(), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withWeight(500).withColor(t.textMuted());
    }, inner);
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setMaxLines(1);
    m_version->setAlignment(Qt::AlignRight);
    auto *versionRow = new QVBoxLayout;
    versionRow->setContentsMargins(16, 10, 16, 12);
    versionRow->addWidget(m_version);
    column->addLayout(versionRow);

    auto *card = new AppCard(inner, this);
    card->setInsets(QMarginsF(0, 0, 0, 0));
    card->setBorderRadius(12);
    outer->addWidget(card);

    const QString label = versionLabel(LoginRepository::getAppVersion(), terminalName());
    m_version->setText(label);
    m_version->setVisible(!label.isEmpty());

    // Another session may be allowed other companies, so the list is loaded again. A change in the
    // global notifier only needs the rows marked anew.
    connect(&VordaSession::changed(), &ValueNotifierBase::changed, this, &CompanySelect::retry);
    connect(&globalNotifier(), &GlobalNotifier::changed, this, &CompanySelect::refreshSelection);
    render();
    launchTask(loadCompanies(), QStringLiteral("CompanySelect"));
}

CompanySelect::~CompanySelect() = default;

QString CompanySelect::calloutText() const
{
    return m_view == View::callout ? m_calloutText : QString();
}

QList<CompanyRow *> CompanySelect::rows() const
{
    return m_view == View::list ? m_rows : QList<CompanyRow *>{};
}

// isHidden() is true only after an explicit hide, so the text is already given before the card's
// window is shown; isVisible() would be false until then.
QString CompanySelect::versionText() const
{
    return m_version->isHidden() ? QString() : m_version->text();
}

void CompanySelect::setRowAnimationDuration(std::chrono::milliseconds duration)
{
    // Kept as well as applied, because render() gives it to the rows it builds later.
    m_rowAnimation = duration;
    for (CompanyRow *row : std::as_const(m_rows))
        row->setAnimationDuration(duration);
}

void CompanySelect::retry()
{
    launchTask(loadCompanies(), QStringLiteral("CompanySelect"));
}

// Clears the state of the current load but not m_lastLoaded, which is what lets render() go on
// showing the earlier list until the answer comes.
QCoro::Task<void> CompanySelect::loadCompanies()
{
    // The card may be destroyed during the wait. After it, no member may be touched until this
    // pointer has been checked.
    QPointer<CompanySelect> self(this);
    // If a retry starts load 2 while load 1 still waits, load 1 later finds the counter at 2 and
    // leaves the shown result alone, without emitting loadFinished().
    const int load = ++m_loadCounter;
    m_currentDone = false;
    m_currentFailed = false;
    m_currentResult.reset();
    render();

    std::optional<std::vector<Empresa>> result;
    bool failed = false;
    try {
        // The public list is used unless both a token and a person are present; one of them alone
        // is not enough.
        if (!VordaSession::token() || !VordaSession::person())
            result = co_await LoginRepository::getPublicCompanies();
        else
            result = co_await LoginRepository::getCompanies();
    } catch (...) {
        // Only the fact of the failure is kept; the error view shows the same text for every
        // exception.
        failed = true;
    }
    if (!self)
        co_return;
    if (!failed) {
        // Done before render(), so new rows are built with the selection already settled.
        ensureSelection(result);
        if (load == m_loadCounter)
            m_lastLoaded = result;
    }
    if (load == m_loadCounter) {
        m_currentDone = true;
        m_currentFailed = failed;
        m_currentResult = result;
        render();
        Q_EMIT loadFinished();
    }
}

// Keeps a selection whose id is in the list and otherwise takes the first company: with 7 selected
// and a list of 3 and 5, it selects 3. A missing or empty list leaves the selection as it is.
void CompanySelect::ensureSelection(const std::optional<std::vector<Empresa>> &companies)
{
    if (!companies || companies->empty())
        return;
    const std::optional<Empresa> &selected = globalNotifier().selectedCompany();
    if (selected) {
        for (const Empresa &company : *companies) {
            if (company.id == selected->id)
                return;
        }
    }
    globalNotifier().selectCompany(companies->front());
}

void CompanySelect::select(const Empresa &company)
{
    // Selected first, so the callback already finds the new company in the notifier. The rows are
    // not marked here but through the notifier's change signal.
    globalNotifier().selectCompany(company);
    if (m_afterPick)
        m_afterPick();
}

void CompanySelect::render()
{
    // A finished load counts with its own result, even when that is none; a running or failed one
    // falls back on the last loaded list. Both are members, so the reference copies nothing.
    const std::optional<std::vector<Empresa>> &list =
        (m_currentDone && !m_currentFailed) ? m_currentResult : m_lastLoaded;
    View view;
    // The order matters. A first load that fails has no list and shows the error, while a failed
    // reload after three companies were loaded keeps the three. An empty list is still a list: it
    // gives the callout, also while it is being reloaded.
    if (!m_currentDone && !list)
        view = View::loading;
    else if (m_currentFailed && !list)
        view = View::error;
    else if (list && !list->empty())
        view = View::list;
    else
        view = View::callout;

    // A list that did not change keeps its widgets (no flicker while a reload runs).
    if (view == View::list && m_view == View::list && m_bodyContent) {
        // The sizes are compared first, which keeps the index below within both lists. Comparing
        // the whole JSON besides the id makes a renamed company rebuild the rows.
        bool same = int(list->size()) == m_rows.size();
        for (int i = 0; same && i < m_rows.size(); ++i)
            same = m_rows[i]->company().id == (*list)[i].id
                && m_rows[i]->company().toJson() == (*list)[i].toJson();
        if (same) {
            // The companies are the same, but the selected one may have changed.
            refreshSelection();
            return;
        }
    }

    if (m_bodyContent) {
        m_bodyContent->hide();
        // Not deleted at once, because the retry button inside this content can be what led here
        // and its click handler is still running. Hidden meanwhile, so the old and new contents do
        // not show together.
        m_bodyContent->deleteLater();
        m_bodyContent = nullptr;
    }
    // The row pointers lead into the content just given up, so they must go with it.
    m_rows.clear();
    m_view = view;
    m_calloutText.clear();

    switch (view) {
    case View::loading:
        m_bodyContent = new LoadingView(QStringLiteral("Carregando empresas..."), true, this);
        break;
    case View::error: {
        auto *box = new QWidget(this);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(new AppCallout(AppPalette::danger(), AppIcon{QStringLiteral("error")},
                                         QStringLiteral("Não foi possível carregar as empresas"), box));
        auto *again = new AppActionButton(QStringLiteral("Tentar novamente"), box);
        again->setObjectName(QStringLiteral("retryButton"));
        again->setIcon(AppIcon{QStringLiteral("refresh")});
        again->setButtonHeight(52);
        again->setExpand(true);
        again->setOutlined(true);
        again->setOnPressed([this] { retry(); });
        column->addWidget(again);
        m_bodyContent = box;
        break;
    }
    case View::list: {
        auto *rowsBox = new QWidget;
        auto *column = new QVBoxLayout(rowsBox);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kRowGap);
        const std::optional<Empresa> &selected = globalNotifier().selectedCompany();
        for (const Empresa &company : *list) {
            // Each row's callback holds its own copy of the company, so it does not depend on the
            // list, which a reload replaces.
            auto *row = new CompanyRow(company, [this, company] { select(company); }, rowsBox);
            row->setAnimationDuration(m_rowAnimation);
            // Not animated: a new row shows its state at once instead of fading in from
            // unselected.
            row->setSelected(selected && selected->id == company.id, false);
            m_rows << row;
            column->addWidget(row);
        }
        // Three rows need 3 * 60 + 2 * 8 = 196 and are shown whole; five need 332, so the area
        // stops at 264 and scrolls.
        const int natural = int(m_rows.size()) * kRowHeight + std::max<qsizetype>(0, m_rows.size() - 1) * kRowGap;
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        // The scroll area takes ownership of the box, which was created without a parent.
        scroll->setWidget(rowsBox);
        // setWidget() turns the fill on; the card's own surface shows through.
        rowsBox->setAutoFillBackground(false);
        scroll->setFixedHeight(std::min(natural, kListMaxHeight));
        m_bodyContent = scroll;
        break;
    }
    case View::callout:
        // An empty list means the account has no active company; no list at all means the load
        // ended without one, and the operator is asked to identify himself.
        m_calloutText = list ? QStringLiteral("Nenhuma empresa ativa encontrada para esta conta.")
                             : QStringLiteral("Identifique-se para carregar suas empresas autorizadas.");
        m_bodyContent = new AppCallout(AppPalette::warning(), AppIcon{QStringLiteral("warning")}, m_calloutText, this);
        break;
    }
    m_body->addWidget(m_bodyContent);
    refreshSelection();
}

void CompanySelect::refreshSelection()
{
    const std::optional<Empresa> &selected = globalNotifier().selectedCompany();
    // Matched by id, so the selection holds even when the notifier's copy of the company differs
    // from the row's in other fields.
    for (CompanyRow *row : m_rows)
        row->setSelected(selected && selected->id == row->company().id);
}

// "  mercado" gives "M"; a blank name gives "?", so the tile is never empty.
QString CompanySelect::initialOf(const QString &displayName)
{
    const QString trimmed = displayName.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

// Punctuation is dropped before counting: 14 digits make a CNPJ, 11 a CPF. Other text is shown
// trimmed but otherwise as it came, without a label, so "12.345" stays "12.345"; blank text gives
// none.
std::optional<QString> CompanySelect::formatDocument(const std::optional<QString> &cnpjCpf)
{
    if (!cnpjCpf)
        return std::nullopt;
    static const QRegularExpression nonDigit(QStringLiteral("\\D"));
    QString digits = *cnpjCpf;
    digits.remove(nonDigit);
    if (digits.size() == 14)
        return QStringLiteral("CNPJ ") + CNPJValidator::format(digits);
    if (digits.size() == 11)
        return QStringLiteral("CPF ") + CPFValidator::format(digits);
    const QString trimmed = cnpjCpf->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Document and state, whichever exist: with no document and a state of " sp " it is just "SP".
// With neither it is none rather than an empty text, and the row then centres its name on a single
// line.
std::optional<QString> CompanySelect::detailsOf(const Empresa &company)
{
    QStringList parts;
    if (const std::optional<QString> document = formatDocument(company.cnpjCpf))
        parts << *document;
    const QString uf = company.uf.value_or(QString()).trimmed().toUpper();
    if (!uf.isEmpty())
        parts << uf;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> CompanySelect::terminalName()
{
    // Looked up on the first call and kept until the program ends, so a later change of the host
    // name is not seen.
    static const std::optional<QString> terminal = []() -> std::optional<QString> {
        const QString name = QHostInfo::localHostName().trimmed();
        if (name.isEmpty())
            return std::nullopt;
        return name.toUpper();
    }();
    return terminal;
}

// Version "2.1" on terminal "CAIXA1" gives "v 2.1 · Terminal CAIXA1". Without a version the result
// is empty even when the terminal is known, and the constructor then hides the label.
QString CompanySelect::versionLabel(const std::optional<QString> &version, const std::optional<QString> &terminal)
{
    if (!version || version->isEmpty())
        return QString();
    QString text = QStringLiteral("v ") + *version;
    if (terminal)
        text += QStringLiteral(" · Terminal ") + *terminal;
    return text;
}

} // namespace vorda
