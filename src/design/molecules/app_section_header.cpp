/*
 * Builds a section's title row once, in the constructor, from the options it is given. An outer
 * row holds the tile, a column that takes the spare width, and the trailing widget; the column
 * stacks the title row over the subtitle. Parts left out of the options are never created, so the
 * getters have to allow for a null subtitle. The count's text is kept apart from its pill, which
 * draws itself and works out its own size from the theme's text style.
 */
#include "design/molecules/app_section_header.h"

#include "design/atoms/app_control.h"
#include "design/atoms/app_text_atom.h"
#include "design/atoms/badges.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

namespace {
// The count pill: panelColorStrong, radius 6, at least 22 wide, 6 x 2 inside.
class CountPill : public QWidget
{
public:
    CountPill(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        followThemeChanges(this);
    }
    QSize sizeHint() const override
    {
        // Measured with the same style that paintEvent draws with, so the text fits. The 12 is the
        // 6 of padding at each side: text 7 wide gives 19, raised to 22; text 30 wide gives 42.
        const TextStyle s = style();
        return QSize(int(std::ceil(qMax<qreal>(22, paint::textWidth(s, m_text) + 12))),
                     int(std::ceil(s.lineHeight() + 4)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        QPainter p(this);
        paint::box(p, rect(), 6, t.panelColorStrong());
        paint::textLine(p, QRectF(rect()).adjusted(6, 0, -6, 0), style(), m_text, Qt::AlignHCenter);
    }

private:
    TextStyle style() const
    {
        // Read from the theme on each call, not stored, so measuring and painting both use the
        // current one.
        const TavroThemeContext t = TavroThemeContext::of(this);
        return t.textStyles().labelSmall.withWeight(700).withSize(11).withColor(t.textMuted());
    }
    QString m_text;
};
} // namespace

AppSectionHeader::AppSectionHeader(const QString &title, Options options, QWidget *parent)
    : QWidget(parent)
    , m_count(options.count.value_or(QString()))
{
    setObjectName(QStringLiteral("appSectionHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const bool compact = options.compact;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(options.insets);
    // No automatic spacing: each gap is added beside the part it belongs to, so a missing tile
    // leaves no gap.
    row->setSpacing(0);
    if (!options.icon.isNull()) {
        m_tile = new TintedIconTile(options.icon, this);
        m_tile->setColor(options.iconColor);
        m_tile->setIconSize(compact ? 16 : 18);
        m_tile->setInset(compact ? 7 : 8);
        m_tile->setRadius(8);
        row->addWidget(m_tile, 0, Qt::AlignVCenter);
        row->addSpacing(10);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(0);
    m_title = new AppTextAtom(title, this);
    m_title->setStyle([compact](const TavroThemeContext &t) {
        const TextTheme &styles = t.textStyles();
        return (compact ? styles.titleSmall : styles.titleMedium)
            .withColor(t.colors().onSurface).withWeight(700).withSize(compact ? 13 : 15);
    });
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    // Tests that a count was given, not that it has text: an empty string still gets a pill, at
    // its least width.
    if (options.count) {
        titleRow->addSpacing(8);
        m_pill = new CountPill(*options.count, this);
        titleRow->addWidget(m_pill, 0, Qt::AlignVCenter);
    }
    // Takes up the spare width after the pill, which keeps the pill close to the title.
    titleRow->addStretch(1);
    column->addLayout(titleRow);
    if (options.subtitle) {
        m_subtitle = new AppTextAtom(*options.subtitle, this);
        m_subtitle->setStyle([](const TavroThemeContext &t) { return t.textStyles().bodySmall.withColor(t.textMuted()); });
        // Ignored leaves the subtitle's natural width out of the layout's reckoning, so a long one
        // doesn't widen the header.
        m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        column->addWidget(m_subtitle);
    }
    row->addLayout(column, 1);
    if (options.trailing) {
        // Makes the header the owner of the trailing widget: it is deleted along with it.
        options.trailing->setParent(this);
        row->addWidget(options.trailing, 0, Qt::AlignVCenter);
    }
}

QString AppSectionHeader::title() const { return m_title->text(); }
QString AppSectionHeader::subtitle() const { return m_subtitle ? m_subtitle->text() : QString(); }
QString AppSectionHeader::count() const { return m_count; }

} // namespace vorda
