#include "design/overlays/app_drop_down_widget.h"

#include "design/atoms/app_control.h"
#include "design/theme/tavro_theme_context.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

namespace {

constexpr qreal kArrowSize = 24;
constexpr int kMinFieldWidth = 180;

TextStyle defaultStyle(const TavroThemeContext &t)
{
    return t.textStyles().bodyMedium.withColor(t.colors().onSurface);
}

// One row of the open list: the item's label at the left, 44 high.
class DropDownRow : public QWidget
{
public:
    DropDownRow(AppDropDownBase *owner, int index, const QString &label, QWidget *parent)
        : QWidget(parent), m_owner(owner), m_index(index), m_label(label)
    {
        setObjectName(QStringLiteral("contentDropDown%1").arg(index));
        setAccessibleName(label);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(m_owner);
        QPainter p(this);
        if (underMouse())
            p.fillRect(rect(), withOpacity(t.colors().primary, 0.08));
        paint::textLine(p, QRectF(rect()).adjusted(12, 0, -12, 0), defaultStyle(t), m_label);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_pressed = false;
        if (click && m_owner)
            m_owner->onTapHandle(m_index);
    }

private:
    QPointer<AppDropDownBase> m_owner;
    int m_index;
    QString m_label;
    bool m_pressed = false;
};

} // namespace

// The closed field: the label or hint and the arrow in a rounded box.
class DropDownField : public QWidget
{
public:
    explicit DropDownField(AppDropDownBase *owner) : m_owner(owner)
    {
        setObjectName(QStringLiteral("dropDownField"));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        followThemeChanges(this);
    }
    QSize sizeHint() const override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        const qreal text = paint::textWidth(defaultStyle(t), m_owner->fieldText());
        const qreal w = 2 * 16 + text + 8 + kArrowSize;
        return QSize(std::max(kMinFieldWidth, int(std::ceil(w))), m_owner->fieldHeight());
    }
    QSize minimumSizeHint() const override { return QSize(kMinFieldWidth, m_owner->fieldHeight()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint::box(p, rect(), 12, m_owner->m_background);
        const qreal inset = m_owner->horizontalInset();
        const QRectF arrow(width() - inset - kArrowSize, (height() - kArrowSize) / 2, kArrowSize, kArrowSize);
        const QRectF text(inset, 0, std::max<qreal>(0, arrow.left() - 8 - inset), height());
        paint::textLine(p, text, defaultStyle(t), m_owner->fieldText());
        p.save();
        p.translate(arrow.center());
        p.rotate(std::fmod(m_owner->arrowTurns(), 1.0) * 360);
        paint::icon(p, QRectF(-kArrowSize / 2, -kArrowSize / 2, kArrowSize, kArrowSize),
                    AppIcon{QStringLiteral("arrow_drop_down")}, kArrowSize, t.colors().primary);
        p.restore();
    }

private:
    AppDropDownBase *m_owner;
};

AppDropDownBase::AppDropDownBase(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_field = new DropDownField(this);
    m_overlay = new OverlayWithWidget(m_field, this);
    m_overlay->setPanelWidth(m_listWidth);
    m_overlay->setMaxHeight(kMaxHeight);
    m_overlay->setOverlayContent([this] { return buildList(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overlay);

    m_arrow = new QVariantAnimation(this);
    m_arrow->setStartValue(1.0);
    m_arrow->setEndValue(1.0);
    m_arrow->setDuration(m_timing.arrowMs);
    m_arrow->setEasingCurve(QEasingCurve::Linear);
    connect(m_arrow, &QVariantAnimation::valueChanged, m_field, [this] { m_field->update(); });

    m_overlay->setOnStart([this](QVariantAnimation *control, QWidget *entry, bool open) {
        onStart(control, entry, open);
    });
}

void AppDropDownBase::setHint(const QString &hint)
{
    m_hint = hint;
    refresh();
}

void AppDropDownBase::setBackgroundColor(const QColor &color)
{
    m_background = color;
    m_field->update();
}

void AppDropDownBase::setFieldHeight(int height)
{
    m_height = height;
    refresh();
}

void AppDropDownBase::setListWidth(int width)
{
    m_listWidth = width;
    m_overlay->setPanelWidth(width);
}

void AppDropDownBase::setTiming(Timing timing)
{
    m_timing = timing;
    m_overlay->setAnimationDuration(timing.panelMs);
    m_arrow->setDuration(std::max(0, timing.arrowMs));
}

qreal AppDropDownBase::arrowTurns() const
{
    if (m_arrow->state() == QAbstractAnimation::Running)
        return m_arrow->currentValue().toDouble();
    return m_isOpen ? 1.5 : 1.0;
}

QString AppDropDownBase::fieldText() const
{
    return selectedLabel().value_or(m_hint);
}

void AppDropDownBase::refresh()
{
    m_field->updateGeometry();
    m_field->update();
    updateGeometry();
}

QSize AppDropDownBase::sizeHint() const
{
    return m_field->sizeHint();
}

QSize AppDropDownBase::minimumSizeHint() const
{
    return m_field->minimumSizeHint();
}

QWidget *AppDropDownBase::buildList()
{
    // The list opens at the selected entry.
    m_overlay->setInitialScrollOffset(scrollPosition());
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("dropDownList"));
    const int count = itemCount();
    for (int i = 0; i < count; ++i) {
        auto *row = new DropDownRow(this, i, labelAt(i), list);
        row->setGeometry(0, i * kRowHeight, m_listWidth, kRowHeight);
    }
    list->setFixedSize(m_listWidth, count * kRowHeight);
    return list;
}

void AppDropDownBase::onStart(QVariantAnimation *control, QWidget *entry, bool open)
{
    m_control = control;
    m_overlayEntry = entry;
    // Right after the current task: the arrow turns and the insets change as soon as the
    // list starts to open, and back once it has fully closed.
    QPointer<AppDropDownBase> self = this;
    QTimer::singleShot(0, this, [self, open] {
        if (!self || self->m_isOpen == open)
            return;
        const qreal from = self->arrowTurns();
        self->m_isOpen = open;
        self->m_arrow->stop();
        self->m_arrow->setStartValue(from);
        self->m_arrow->setEndValue(open ? 1.5 : 1.0);
        if (self->m_arrow->duration() > 0)
            self->m_arrow->start();
        self->m_field->update();
    });
}

void AppDropDownBase::onTapHandle(int index)
{
    // The owner may rebuild (and destroy) the drop-down from inside its action.
    QPointer<AppDropDownBase> self = this;
    pick(index);
    if (self && self->m_control)
        self->m_overlay->closePanel();
}

} // namespace vorda
