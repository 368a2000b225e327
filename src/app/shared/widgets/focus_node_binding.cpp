/*
 * Keeps a FocusNode and a widget in step both ways: the node's requests move the widget's focus,
 * and the widget's focus events update the node. Each binding is a QObject child of its widget,
 * which therefore owns and deletes it.
 */
#include "app/shared/widgets/focus_node_binding.h"

#include <QEvent>
#include <QPointer>

namespace vorda {

namespace {

class FocusNodeBinding : public QObject {
public:
    FocusNodeBinding(QWidget *widget, FocusNode *node)
        : QObject(widget)
        , m_widget(widget)
        , m_node(node)
    {
        widget->installEventFilter(this);
        connect(node, &FocusNode::focusRequested, this, [this] {
            if (m_widget && m_widget->isEnabled())
                m_widget->setFocus(Qt::OtherFocusReason);
        });
        connect(node, &FocusNode::unfocusRequested, this, [this] {
            if (m_widget && m_widget->hasFocus())
                m_widget->clearFocus();
        });
        // The widget may already hold the focus, and no FocusIn would follow to say so.
        node->setHasFocus(widget->hasFocus());
    }

    ~FocusNodeBinding() override
    {
        // The node may have been destroyed before the widget, hence the guarded pointer.
        if (m_node)
            m_node->setHasFocus(false);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && m_node) {
            if (event->type() == QEvent::FocusIn)
                m_node->setHasFocus(true);
            else if (event->type() == QEvent::FocusOut)
                m_node->setHasFocus(false);
        }
        // False passes the event on, so the widget still handles its own focus change.
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    QPointer<FocusNode> m_node;
};

} // namespace

void bindFocusNode(QWidget *widget, FocusNode *node)
{
    if (widget && node)
        new FocusNodeBinding(widget, node);
}

} // namespace vorda
