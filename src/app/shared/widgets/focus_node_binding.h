#pragma once

#include "app/core/state/focus_node.h"

#include <QWidget>

namespace vorda {

// Binds a focus model to the widget that takes the focus for it: the node's requests move
// the focus there, and the node reports whether that widget holds the focus. The binding
// lives as long as the widget; the node reads as unfocused once the widget has gone. One
// widget at a time should be bound to a node.
void bindFocusNode(QWidget *widget, FocusNode *node);

} // namespace vorda
