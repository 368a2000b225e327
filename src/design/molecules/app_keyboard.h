#pragma once

#include "app/core/values/text_controller.h"
#include "design/atoms/app_number_button_atom.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vorda {

// The on-screen number keypad. It types into a TextController that a field elsewhere
// shows; keys read the controller afresh on every press, so they mix with the keyboard.
//   7 8 9 / 4 5 6 / 1 2 3 / ⌫ [C] 0 [00]
class AppKeyboard : public QWidget
{
    Q_OBJECT

public:
    explicit AppKeyboard(TextController *controller, QWidget *parent = nullptr);

    void setController(TextController *controller);
    // Every key press is formatted through the mask when one is given.
    void setMask(TextInputFormatterPtr mask);
    void setShowClear(bool show);
    void setShowDoubleZero(bool show);
    void setSpacing(int spacing);
    // Called after every press but a backspace on an empty text, with the controller's text.
    void setOnChanged(std::function<void(const QString &)> onChanged);
    // Keys that never take the keyboard focus, so the field keeps it while keys are clicked.
    void setKeysTakeFocus(bool takeFocus);

    // The key with this label ("7", "00", "C", "←" for backspace), or nullptr.
    AppNumberButtonAtom *key(const QString &label) const;
    QList<AppNumberButtonAtom *> rowKeys(int row) const;

    QSize sizeHint() const override;

private:
    void rebuild();
    void input(const QString &k);
    void backspace();
    void clearText();
    void notify();

    QPointer<TextController> m_controller;
    TextInputFormatterPtr m_mask;
    bool m_showClear = false;
    bool m_showDoubleZero = false;
    int m_spacing = 8;
    bool m_keysTakeFocus = true;
    std::function<void(const QString &)> m_onChanged;
    QList<QList<AppNumberButtonAtom *>> m_rows;
};

} // namespace vorda
