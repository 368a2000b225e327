#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorda {

// Text with its selection. A start or end below 0 means no valid selection.
struct TextEditingValue
{
    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;

    bool selectionIsValid() const { return selectionStart >= 0 && selectionEnd >= 0; }
    bool selectionIsCollapsed() const { return selectionStart == selectionEnd; }
    static TextEditingValue collapsedAtEnd(const QString &text)
    {
        return {text, int(text.size()), int(text.size())};
    }
    bool operator==(const TextEditingValue &) const = default;
};

// The text a field shows and on-screen keys edit; both read and write it, so keys and a
// physical keyboard can be mixed.
class TextController : public QObject
{
    Q_OBJECT

public:
    explicit TextController(QObject *parent = nullptr);
    explicit TextController(const QString &text, QObject *parent = nullptr);

    QString text() const { return m_value.text; }
    const TextEditingValue &value() const { return m_value; }

    // Replaces the text; the selection becomes invalid, as after a programmatic change.
    void setText(const QString &text);
    void setValue(const TextEditingValue &value);
    // Empties the text with the caret at 0.
    void clear();
    void setSelection(int start, int end);

Q_SIGNALS:
    void changed();

private:
    TextEditingValue m_value;
};

// Shapes an edit: given the value before and after, returns the value to keep.
class TextInputFormatter
{
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) const = 0;
};
using TextInputFormatterPtr = std::shared_ptr<const TextInputFormatter>;
using TextInputFormatters = std::vector<TextInputFormatterPtr>;

// A formatter from a function of the old and the new text (for example
// AppDecimalInputFormatter::formatEditUpdate); the caret goes to the end when the text changes.
class TextFunctionFormatter : public TextInputFormatter
{
public:
    using Function = std::function<QString(const QString &oldText, const QString &newText)>;
    explicit TextFunctionFormatter(Function function) : m_function(std::move(function)) {}
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override
    {
        const QString text = m_function(oldValue.text, newValue.text);
        return text == newValue.text ? newValue : TextEditingValue::collapsedAtEnd(text);
    }

private:
    Function m_function;
};

// Keeps only digits.
class DigitsOnlyFormatter : public TextInputFormatter
{
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
};

// A text input mask. In the pattern "9" takes one digit, "+" repeats the token before it
// (one or more times), "\\" makes the next character a literal, and any other character is a
// separator written as it stands once a digit follows it ("999.999.999-99", "9+,99").
// Digits beyond the pattern are dropped: the mask is also the length limit.
//
// A reverse mask fills from the right, as cash registers take amounts: with "9+,99",
// typing 1, 2, 3 shows 1, 12, 1,23. With a placeholder the required places are padded
// ("0,05") and leading placeholders are dropped again as digits arrive.
class TextInputMask : public TextInputFormatter
{
public:
    struct Options
    {
        bool reverse = false;
        std::optional<QChar> placeholder;
    };

    explicit TextInputMask(QString pattern);
    TextInputMask(QString pattern, Options options);

    // A reverse mask padded with "0": the amounts mask over a pattern such as "9+,99".
    static std::shared_ptr<const TextInputMask> amounts(const QString &pattern);

    const QString &pattern() const { return m_pattern; }
    const Options &options() const { return m_options; }
    // How many digits the pattern holds; none when a token repeats.
    std::optional<int> capacity() const;

    // The text formatted from scratch.
    QString apply(const QString &text) const;
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    struct Token
    {
        QChar literal; // null for a digit place
        bool repeat = false;
        bool isDigit() const { return literal.isNull(); }
    };

    QString format(QString digits) const;
    QString formatForward(const QString &text) const;

    QString m_pattern;
    Options m_options;
    std::vector<Token> m_tokens;
};

// A phone as typed: "(99) 9999-9999" for a landline's ten digits, "(99) 9.9999-9999" once
// an eleventh digit makes it a mobile.
class PhoneMasks : public TextInputFormatter
{
public:
    // The mask pattern for the text typed so far.
    static QString patternFor(const QString &text);
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    TextInputMask m_landline{QStringLiteral("(99) 9999-9999")};
    TextInputMask m_mobile{QStringLiteral("(99) 9.9999-9999")};
};

} // namespace vorda
