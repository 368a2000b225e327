/*
 * Holds the text and selection of an edit field and offers formatters that rewrite an edit. The
 * setters build a whole value and pass it to setValue(), which limits the selection and signals
 * real changes. The formatters keep no state between edits: they take the old and new values and
 * return the one to use.
 */
#include "design/atoms/text_controller.h"

namespace vorda {

TextController::TextController(QObject *parent) : QObject(parent) {}

TextController::TextController(const QString &text, QObject *parent) : QObject(parent)
{
    m_value.text = text;
}

void TextController::setText(const QString &text)
{
    // The -1 ends pass through setValue() unchanged, because its limit works from above alone.
    setValue({text, -1, -1});
}

void TextController::setValue(const TextEditingValue &value)
{
    TextEditingValue v = value;
    const int size = int(v.text.size());
    // A selection end past the text moves back to its end: 9 in a text of 5 becomes 5.
    v.selectionStart = std::min(v.selectionStart, size);
    v.selectionEnd = std::min(v.selectionEnd, size);
    // Compared after the limit, so a value that ends up the same emits nothing.
    if (v == m_value)
        return;
    m_value = v;
    Q_EMIT changed();
}

void TextController::clear()
{
    setValue({QString(), 0, 0});
}

void TextController::setSelection(int start, int end)
{
    setValue({m_value.text, start, end});
}

TextEditingValue DigitsOnlyFormatter::formatEditUpdate(const TextEditingValue &,
                                                       const TextEditingValue &newValue) const
{
    QString digits;
    for (QChar c : newValue.text) {
        if (c.isDigit())
            digits.append(c);
    }
    // Input of digits alone is returned whole, which keeps its selection; a stripped text puts the
    // cursor at the end.
    if (digits == newValue.text)
        return newValue;
    return TextEditingValue::collapsedAtEnd(digits);
}

TextInputMask::TextInputMask(QString pattern) : m_pattern(std::move(pattern)) {}

QString TextInputMask::apply(const QString &text) const
{
    QString digits;
    for (QChar c : text) {
        if (c.isDigit())
            digits.append(c);
    }
    QString out;
    qsizetype next = 0;
    for (QChar p : m_pattern) {
        // Stopping here leaves out separators that no digit follows: with "99/99", "12" stays "12"
        // and "123" becomes "12/3".
        if (next >= digits.size())
            break;
        if (p == QLatin1Char('9'))
            out.append(digits.at(next++));
        else
            out.append(p);
    }
    return out;
}

TextEditingValue TextInputMask::formatEditUpdate(const TextEditingValue &oldValue,
                                                 const TextEditingValue &newValue) const
{
    // Deleting a separator deletes the digit before it, so backspace is never stuck.
    QString text = newValue.text;
    if (text.size() + 1 == oldValue.text.size() && oldValue.text.startsWith(text)
        && !oldValue.text.back().isDigit()) {
        // Going from "12/" to "12" leaves "1"; without this the digit before the separator would
        // survive the backspace.
        text.chop(1);
    }
    return TextEditingValue::collapsedAtEnd(apply(text));
}

} // namespace vorda
