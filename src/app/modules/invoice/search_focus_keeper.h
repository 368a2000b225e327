#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace vorda {

// Keeps the keyboard in the sale screen's search field: when the focus leaves it (and not
// for the product grid, nor while a dialog lies over the screen) the field takes it back
// after a short delay.
class SearchFocusKeeper : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::chrono::milliseconds delay{500};
        // Whether the screen is loaded and keeps the focus at all.
        std::function<bool()> isActive;
        // Whether something lies over the screen.
        std::function<bool()> isDialogVisible;
    };

    explicit SearchFocusKeeper(Options options, QObject *parent = nullptr);

    // Stops for good: no pending take-back, no more watching.
    void stop();
    bool isPending() const { return m_timer.isActive(); }

private:
    void onFocusChanged();
    void takeBack();

    Options m_options;
    QTimer m_timer;
};

} // namespace vorda
