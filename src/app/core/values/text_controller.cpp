/*
 * Holds a field's text with its selection and reshapes edits to fit digit-only or masked input. A
 * mask parses its pattern once into tokens, then each edit is reformatted from scratch, either
 * left to right or, for amounts, from the right. The caret is carried over by counting digits,
 * since separators come and go between the old and new text. The formatters keep no state between
 * edits, while the controller stores the value and signals real changes.
 */
#include "app/core/values/text_controller.h"

#include <algorithm>

namespace vorda {

TextController::TextController(QObject *parent) : QObject(parent) {}

TextController::TextController(const QString &text, QObject *parent) : QObject(parent)
{
    m_value.text = text;
}

void TextController::setText(const QString &text)
{
    setValue({text, -1, -1});
}

void TextController::setValue(const TextEditingValue &value)
{
    TextEditingValue v = value;
    const int size = int(v.text.size());
    // Only the upper bound is clamped: a negative position must survive, as it marks an invalid
    // selection.
    v.selectionStart = std::min(v.selectionStart, size);
    v.selectionEnd = std::min(v.selectionEnd, size);
    // An unchanged value emits nothing, so a changed() handler that writes the same value back
    // does not loop.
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
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    // Text that was already all digits keeps its caret; only a filtered edit sends it to the end.
    if (digits == newValue.text)
        return newValue;
    return TextEditingValue::collapsedAtEnd(digits);
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString asciiDigits(const QString &text)
{
    QString digits;
    for (QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    return digits;
}

int digitsIn(const QString &text, qsizetype from, qsizetype to)
{
    int n = 0;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < std::min(to, text.size()); ++i)
        n += isAsciiDigit(text.at(i)) ? 1 : 0;
    return n;
}

// The position after the n-th digit of the text (0 before the first one).
int afterDigits(const QString &text, int n)
{
    if (n <= 0)
        return 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isAsciiDigit(text.at(i)) && --n == 0)
            return int(i + 1);
    }
    return int(text.size());
}

int caretOf(const TextEditingValue &value)
{
    // Without a valid selection the caret counts as being at the end of the text.
    return value.selectionIsValid() ? std::clamp(value.selectionEnd, 0, int(value.text.size()))
                                    : int(value.text.size());
}

} // namespace

TextInputMask::TextInputMask(QString pattern) : TextInputMask(std::move(pattern), Options{}) {}

TextInputMask::TextInputMask(QString pattern, Options options)
    : m_pattern(std::move(pattern)), m_options(options)
{
    for (qsizetype i = 0; i < m_pattern.size(); ++i) {
        const QChar c = m_pattern.at(i);
        // A "+" with no token before it falls through and becomes a literal.
        if (c == QLatin1Char('+') && !m_tokens.empty()) {
            // After a separator the "+" is consumed without effect, because only digit places
            // repeat.
            m_tokens.back().repeat = m_tokens.back().isDigit();
        } else if (c == QLatin1Char('\\') && i + 1 < m_pattern.size()) {
            m_tokens.push_back({m_pattern.at(++i)});
        } else if (c == QLatin1Char('9')) {
            m_tokens.push_back({});
        } else {
            m_tokens.push_back({c});
        }
    }
}

std::shared_ptr<const TextInputMask> TextInputMask::amounts(const QString &pattern)
{
    return std::make_shared<const TextInputMask>(pattern, Options{true, QLatin1Char('0')});
}

std::optional<int> TextInputMask::capacity() const
{
    int n = 0;
    for (const Token &t : m_tokens) {
        if (t.repeat)
            return std::nullopt;
        n += t.isDigit() ? 1 : 0;
    }
    return n;
}

QString TextInputMask::formatForward(const QString &text) const
{
    // Separators wait in `pending` until a digit needs them: "(99) 9999-9999" turns "11" into
    // "(11" and "119" into "(11) 9". Backspace therefore doesn't meet a separator that was written
    // ahead of its digit.
    QString out;
    QString pending;
    std::size_t t = 0;
    qsizetype i = 0;
    bool repeated = false;
    while (t < m_tokens.size() && i < text.size()) {
        const Token &token = m_tokens[t];
        const QChar c = text.at(i);
        if (!token.isDigit()) {
            // A separator is written once a digit follows; one the user typed is taken.
            pending.append(token.literal);
            if (c == token.literal)
                ++i;
            ++t;
            repeated = false;
            continue;
        }
        if (isAsciiDigit(c)) {
            out += pending;
            pending.clear();
            out.append(c);
            ++i;
            // A repeated place keeps its token, so it takes further digits until its separator is
            // typed.
            if (token.repeat)
                repeated = true;
            else
                ++t;
            continue;
        }
        // Typing the separator that follows a repeated place ends the repetition; it stays
        // even before the next digit, or the user could never get past the repetition.
        if (token.repeat && repeated && t + 1 < m_tokens.size() && !m_tokens[t + 1].isDigit()
            && c == m_tokens[t + 1].literal) {
            out.append(c);
            ++i;
            // Skips both the repeated place and the separator just written, so the next digit
            // lands after it.
            t += 2;
            repeated = false;
            continue;
        }
        // A character that fits no place is dropped while the token stays.
        ++i;
    }
    return out;
}

QString TextInputMask::format(QString digits) const
{
    if (const auto cap = capacity(); cap && digits.size() > *cap)
        digits.truncate(*cap); // the first digits typed are the ones kept
    if (m_options.placeholder) {
        const QChar p = *m_options.placeholder;
        qsizetype lead = 0;
        while (lead < digits.size() && digits.at(lead) == p)
            ++lead;
        // Padding from the previous edit is removed before new padding is worked out. With
        // "9+,99", "0,05" followed by 1 arrives as "0051", shrinks to "51", and is padded to
        // "051", giving "0,51". Only zeros leave an empty field.
        digits.remove(0, lead);
        if (digits.isEmpty())
            return {};
        int required = 0;
        for (const Token &t : m_tokens)
            required += t.isDigit() ? 1 : 0;
        if (digits.size() < required)
            digits.prepend(QString(required - digits.size(), p));
    }
    // From the right: tokens and digits walked backwards, separators written between digits.
    QString out;
    QString pending;
    qsizetype i = digits.size() - 1;
    // With "9+,99" and "1234", the walk places 4 and 3, holds the comma, then writes it before 2
    // and repeats for 1, giving "12,34".
    for (qsizetype t = qsizetype(m_tokens.size()) - 1; t >= 0 && i >= 0; --t) {
        const Token &token = m_tokens[std::size_t(t)];
        if (!token.isDigit()) {
            if (!out.isEmpty())
                pending.prepend(token.literal);
            continue;
        }
        do {
            out.prepend(pending);
            pending.clear();
            out.prepend(digits.at(i--));
        } while (token.repeat && i >= 0);
    }
    return out;
}

QString TextInputMask::apply(const QString &text) const
{
    return m_options.reverse ? format(asciiDigits(text)) : formatForward(text);
}

TextEditingValue TextInputMask::formatEditUpdate(const TextEditingValue &oldValue,
                                                 const TextEditingValue &newValue) const
{
    QString text = newValue.text;
    int caret = caretOf(newValue);
    // Deleting only a separator deletes the digit beside it, so backspace and delete are
    // never stuck on a separator the mask would write again.
    if (text.size() < oldValue.text.size() && asciiDigits(text) == asciiDigits(oldValue.text)
        && !asciiDigits(text).isEmpty()) {
        // The delete key leaves the caret where it was, while backspace moves it left, which tells
        // the two apart.
        const bool forwardDelete = oldValue.selectionIsValid() && oldValue.selectionIsCollapsed()
                                   && oldValue.selectionEnd == caret;
        if (forwardDelete) {
            qsizetype at = caret;
            while (at < text.size() && !isAsciiDigit(text.at(at)))
                ++at;
            if (at < text.size())
                text.remove(at, 1);
        } else {
            qsizetype at = caret - 1;
            while (at >= 0 && !isAsciiDigit(text.at(at)))
                --at;
            if (at >= 0) {
                text.remove(at, 1);
                // The caret moves to the removed digit's place, so the digit count below stays
                // right.
                caret = int(at);
            }
        }
    }
    const QString out = apply(text);
    if (m_options.reverse) {
        // A reverse mask grows on the left, so the caret keeps the number of digits to its right.
        // With two digits to the right, "1,23" puts it at 1, before the comma.
        const int right = digitsIn(text, caret, text.size());
        const int at = right == 0 ? int(out.size())
                                  : afterDigits(out, digitsIn(out, 0, out.size()) - right);
        return {out, at, at};
    }
    const int left = digitsIn(text, 0, caret);
    // A caret at the end stays at the end, even behind a typed separator as in "12,", where
    // counting digits would stop before the comma.
    const int at = caret == text.size() ? int(out.size()) : afterDigits(out, left);
    return {out, at, at};
}

QString PhoneMasks::patternFor(const QString &text)
{
    int digits = 0;
    for (const QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    return digits > 10 ? QStringLiteral("(99) 9.9999-9999") : QStringLiteral("(99) 9999-9999");
}

TextEditingValue PhoneMasks::formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) const
{
    // The new text picks the mask, so an eleventh digit regroups the number: "(11) 2345-6789" plus
    // 0 becomes "(11) 2.3456-7890". The mobile pattern here and in patternFor must stay identical,
    // or this test fails.
    const bool mobile = patternFor(newValue.text) == m_mobile.pattern();
    return (mobile ? m_mobile : m_landline).formatEditUpdate(oldValue, newValue);
}

} // namespace vorda
