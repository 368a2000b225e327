#pragma once

#include "app/core/values/text_controller.h"
#include "design/atoms/app_control.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

namespace vorda {

namespace detail {

// The field's clear button: 32 x 32, a close icon, tooltip "Limpar".
class SearchClearButton : public AppControl
{
    Q_OBJECT
public:
    explicit SearchClearButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The field's editor: a bare line edit whose caret is drawn in the field's accent (Qt's own
// caret inverts what lies under it and cannot take a colour).
class SearchEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchEditor(QWidget *parent = nullptr);
    void setCaretColor(const QColor &color);
    QColor caretColor() const { return m_caretColor; }
    // The caret as drawn now (empty while hidden by the blink or a selection).
    QRect caretRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void restartBlink();

    QColor m_caretColor;
    QTimer *m_blink;
    bool m_caretOn = false;
};

} // namespace detail

struct AppSearchFieldOptions
{
    std::optional<QString> hint{};
    std::function<void(const QString &)> onChanged{};
    std::function<void(const QString &)> onSubmitted{};
    // Runs after the clear button emptied the field.
    std::function<void()> onClear{};
    TextInputFormatters inputFormatters{};
    bool numeric = false;
    // Colour of focus, icon and caret; the scheme's primary when absent.
    std::optional<QColor> accentColor{};
    QWidget *trailing = nullptr;
    qreal height = 52;
    bool selectAllOnFocus = true;
    // How long the box takes to move between its focused and unfocused look.
    int focusAnimationMs = 200;
    // The field's minimum width shows its whole hint (a bar's main field: the other
    // controls give way first).
    bool minimumShowsHint = false;
};

// The search box: a search icon, the text, a clear button while there is text, and an
// optional trailing element, in one rounded box whose border follows the focus. It takes
// the focus back by itself only after its clear button.
class AppSearchField : public QWidget
{
    Q_OBJECT

public:
    using Options = AppSearchFieldOptions;

    AppSearchField(TextController *controller, Options options = {}, QWidget *parent = nullptr);

    TextController *controller() const { return m_controller; }
    detail::SearchEditor *editor() const { return m_editor; }
    // The rounded box as drawn, `height` high; the widget keeps room around it for the
    // focus glow.
    QRectF boxRect() const;
    // How far the focus glow reaches outside the box.
    static constexpr qreal kGlowSpread = 3;
    detail::SearchClearButton *clearButton() const { return m_clear; }
    bool isClearShown() const { return !m_clear->isHidden(); }
    QColor accent() const;
    // The border as drawn: width and colour (between the two looks while it animates).
    std::pair<qreal, QColor> border() const;
    // 0 unfocused, 1 focused, between while the box animates.
    qreal focusProgress() const { return m_focusValue; }
    QVariantAnimation *focusAnimation() const { return m_focus; }

    QSize sizeHint() const override;
    // With minimumShowsHint: never narrower than the whole hint with the icon and the
    // trailing element.
    QSize minimumSizeHint() const override;
    // The width that shows the whole hint.
    int hintWidth() const;
    // The hint does not fit the editor and is cut.
    bool isHintCut() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void onEdited(const QString &text);
    void onControllerChanged();
    void clearText();
    void applyLook();
    void animateFocus(bool focused);

    QPointer<TextController> m_controller;
    Options m_options;
    detail::SearchEditor *m_editor;
    detail::SearchClearButton *m_clear;
    QWidget *m_clearGap;
    QVariantAnimation *m_focus;
    qreal m_focusValue = 0;
    TextEditingValue m_lastValue;
    bool m_syncing = false;
};

} // namespace vorda
