#pragma once

#include "app/core/values/text_controller.h"
#include "design/atoms/app_control.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <optional>

namespace vorda {

namespace detail {

// The editor inside the field: plain text that wraps or stays on one line. It selects its
// whole text when it gains focus, also when the focus comes from a click, so typing
// replaces the value; Enter either breaks the line or submits, as the field decides.
class FieldTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit FieldTextEdit(QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    bool hasSelectedText() const { return textCursor().hasSelection(); }
    QString selectedText() const;
    int selectionStart() const { return textCursor().selectionStart(); }
    int selectionEnd() const { return textCursor().selectionEnd(); }
    int cursorPosition() const { return textCursor().position(); }
    void setSelection(int start, int end);
    void setCursorPosition(int position) { setSelection(position, position); }

    // Lines the text takes at the editor's current width, wrapped lines counted.
    int visualLineCount() const;
    qreal lineHeight() const;

    void setEnterBreaksLine(bool breaks) { m_enterBreaksLine = breaks; }
    void focusNext() { focusNextChild(); }
    void setSingleLine(bool single);

Q_SIGNALS:
    void clicked();
    void submitted();

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Whether this Enter (with its modifiers) breaks the line rather than submits.
    bool breaksLine(const QKeyEvent *event) const;

    bool m_selectOnPress = false;
    bool m_holdSelection = false;
    bool m_enterBreaksLine = false;
    bool m_singleLine = false;
};

} // namespace detail

// The station's text input: a filled, rounded field with an optional floating label,
// hint, prefix icon or text, and an error line under it. Shares its text with a
// TextController.
class AppTextfieldAtom : public QWidget
{
    Q_OBJECT

public:
    enum class LabelBehavior { Auto, Always };
    enum class KeyboardType { Text, Number, Phone, Multiline };
    // What Enter means: Unspecified is the toolkit's choice, a line break for the
    // Multiline keyboard and Done otherwise.
    enum class TextInputAction { Unspecified, Done, Go, Search, Send, Next, Newline };
    using Validator = std::function<std::optional<QString>(const QString &)>;

    explicit AppTextfieldAtom(TextController *controller, QWidget *parent = nullptr);

    TextController *controller() const { return m_controller; }
    detail::FieldTextEdit *editor() const { return m_editor; }
    QString text() const { return m_editor->text(); }
    TavroThemeContext theme() const { return TavroThemeContext::of(this); }

    void setLabel(const QString &label);
    void setHint(const QString &hint);
    void setFontSize(qreal size);
    void setFontWeight(int weight);
    void setOnSubmitted(std::function<void(const QString &)> action);
    void setOnChanged(std::function<void(const QString &)> action);
    void setValidator(Validator validator);
    void setInputFormatters(TextInputFormatters formatters);
    void setOnTap(Action action);
    void setOnTapOutside(Action action);
    void setAutofocus(bool autofocus);
    // Whether the field asks for the keyboard when it is first shown.
    bool autofocus() const { return m_autofocus; }
    void setTextAlign(Qt::Alignment align);
    void setKeyboardType(KeyboardType type);
    void setPrefixIcon(const AppIcon &icon);
    void setPrefixText(const QString &text, std::optional<TextStyle> style = std::nullopt);
    void setFillColor(std::optional<QColor> color);
    void setBordered(bool bordered);
    void setBorderColor(std::optional<QColor> color);
    void setFloatingLabelBehavior(LabelBehavior behavior);
    void setFieldEnabled(bool enabled);
    void setTextInputAction(TextInputAction action);
    // Height in lines: at least minLines; at most maxLines, past which the text scrolls.
    // No maxLines lets the text wrap onto as many lines as it needs; maxLines 1 keeps it on
    // one line that scrolls sideways.
    void setMinLines(std::optional<int> lines);
    void setMaxLines(std::optional<int> lines);
    std::optional<int> minLines() const { return m_minLines; }
    std::optional<int> maxLines() const { return m_maxLines; }
    bool isMultiline() const { return m_maxLines != 1; }
    // Lines the field's box shows now.
    int visibleLines() const;
    // Whether Enter breaks the line (else it submits).
    bool enterBreaksLine() const;

    // Runs the validator now (as a form does before saving) and shows its result.
    bool validate();
    std::optional<QString> errorText() const { return m_error; }
    bool hasFieldFocus() const { return m_editor->hasFocus(); }

    // The current border: width and colour (transparent when none is drawn).
    std::pair<qreal, QColor> border() const;
    QColor fillColor() const;
    QColor iconColor() const;
    bool labelFloated() const;
    // The box's height (the floating label sits half above it).
    qreal boxHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void onEdited(const QString &text);
    void onControllerChanged();
    void syncSelectionToController();
    void applyLook();
    void layoutEditor();
    qreal lineHeight() const;
    void updateLines();
    qreal prefixWidth() const;
    TextStyle typedStyle() const;

    QPointer<TextController> m_controller;
    detail::FieldTextEdit *m_editor;
    QString m_label;
    QString m_hint;
    qreal m_fontSize = 16;
    int m_fontWeight = 500;
    std::function<void(const QString &)> m_onSubmitted;
    std::function<void(const QString &)> m_onChanged;
    Validator m_validator;
    TextInputFormatters m_formatters;
    Action m_onTap;
    Action m_onTapOutside;
    bool m_autofocus = false;
    bool m_autofocusDone = false;
    KeyboardType m_keyboardType = KeyboardType::Text;
    TextInputAction m_textInputAction = TextInputAction::Unspecified;
    std::optional<int> m_minLines;
    std::optional<int> m_maxLines;
    int m_visibleLines = 1;
    AppIcon m_prefixIcon;
    QString m_prefixText;
    std::optional<TextStyle> m_prefixStyle;
    std::optional<QColor> m_fillColor;
    bool m_bordered = true;
    std::optional<QColor> m_borderColor;
    LabelBehavior m_labelBehavior = LabelBehavior::Auto;
    bool m_interacted = false;
    std::optional<QString> m_error;
    bool m_syncing = false;
    struct PressId
    {
        quint64 time;
        QPointF global;
        Qt::MouseButton button;
        bool operator==(const PressId &) const = default;
    };
    std::optional<PressId> m_lastOutsidePress;
};

} // namespace vorda
