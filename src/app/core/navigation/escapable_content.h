#pragma once

#include "app/core/navigation/route.h"

#include <QWidget>

namespace vorda {

// The body of a modal route that leaves on Esc from anywhere in it, its fields included:
// the first time it is shown on its route it binds Esc there (Route::bindEscapeOnce) to
// leave(), which by default pops the route without an answer.
class EscapableContent : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    virtual void leave() { Route::popCurrent(this); }
    void showEvent(QShowEvent *event) override;
};

} // namespace vorda
