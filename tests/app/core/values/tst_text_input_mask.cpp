/*
 * Checks the input masks that reshape text while it is typed, pasted or deleted. A mask receives
 * the field's value before and after an edit and returns the text and caret to show. The typing
 * and phone tests feed each result back as the next old value, as a field would, while the editing
 * test gives a single step with explicit carets. In a pattern a 9 is a digit place and a + lets it
 * repeat. Plain masks fill from the left, amount masks from the right with zeros in front.
 */
#include "app/core/values/text_controller.h"

#include <QtTest>

using namespace vorda;

namespace {

const QString kCpf = QStringLiteral("999.999.999-99");
const QString kCnpj = QStringLiteral("99.999.999/9999-99");

// Both branches give a shared mask for the same pattern; the flag decides only whether it fills
// from the left or as an amount from the right.
std::shared_ptr<const TextInputMask> makeMask(const QString &pattern, bool amounts)
{
    return amounts ? TextInputMask::amounts(pattern) : std::make_shared<const TextInputMask>(pattern);
}

// Types each character at the end of the text as a keyboard would; "<" is a backspace at
// the end. Returns every text the field would show.
QStringList typeKeys(const TextInputFormatter &mask, const QString &keys)
{
    // Holds the last output of the mask. Each key is applied to this formatted text, not to the
    // raw keys, so separators are already in it when a backspace arrives.
    TextEditingValue value;
    QStringList seen;
    for (QChar k : keys) {
        TextEditingValue next;
        if (k == QLatin1Char('<')) {
            // A backspace in an empty field changes nothing, so the mask is not called and no text
            // is recorded.
            if (value.text.isEmpty())
                continue;
            next = TextEditingValue::collapsedAtEnd(value.text.chopped(1));
        } else {
            next = TextEditingValue::collapsedAtEnd(value.text + k);
        }
        value = mask.formatEditUpdate(value, next);
        // The message takes the place of the result list, so a misplaced caret shows up in the
        // caller as a text that differs from the expected one.
        if (value.selectionEnd != value.text.size())
            return {QStringLiteral("caret left the end at ") + value.text};
        seen << value.text;
    }
    return seen;
}

} // namespace

class TestTextInputMask : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typing_data();
    void typing();
    void editing_data();
    void editing();
    void patternsHoldAndRepeat();
    void phones_data();
    void phones();
};

void TestTextInputMask::typing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("amounts");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cpf whole") << kCpf << false << "12345678901" << "123.456.789-01";
    QTest::newRow("cpf separator only once a digit follows") << kCpf << false << "123" << "123";
    QTest::newRow("cpf past the pattern dropped") << kCpf << false << "1234567890123" << "123.456.789-01";
    QTest::newRow("cpf letters and own separators") << kCpf << false << "1a2.3.4" << "123.4";
    // The field holds "123.4" and the backspace leaves "123.". The mask then drops the dot, since
    // no digit follows it, so one key is enough to get back to "123".
    QTest::newRow("cpf backspace after separator") << kCpf << false << "1234<" << "123";
    QTest::newRow("cpf backspace through separator") << kCpf << false << "1234<<" << "12";
    QTest::newRow("cnpj whole") << kCnpj << false << "12345678000195" << "12.345.678/0001-95";
    QTest::newRow("cnpj part") << kCnpj << false << "123456789" << "12.345.678/9";
    QTest::newRow("cnpj over-long") << kCnpj << false << "123456780001959" << "12.345.678/0001-95";

    // The repeating place takes every digit, so the comma appears only when it is typed. After it
    // there are two places, and in the next row the 5 is dropped.
    QTest::newRow("9+,99 forward repeats") << "9+,99" << false << "12345" << "12345";
    QTest::newRow("9+,99 forward typed comma") << "9+,99" << false << "12,345" << "12,34";
    QTest::newRow("9+,99 amounts one digit") << "9+,99" << true << "5" << "0,05";
    QTest::newRow("9+,99 amounts fill from right") << "9+,99" << true << "12345" << "123,45";
    QTest::newRow("9+,99 amounts keeps zeros typed after") << "9+,99" << true << "100" << "1,00";
    QTest::newRow("9+,99 amounts leading zero ignored") << "9+,99" << true << "0012" << "0,12";
    // The field shows 0,01 and then 0,12; the typed comma changes nothing, and the 5 moves the
    // digits on to 1,25.
    QTest::newRow("9+,99 amounts comma typed is ignored") << "9+,99" << true << "12,5" << "1,25";
    // The backspace turns "1,23" into "1,2". Filled again from the right, the remaining 1 and 2
    // become 0,12.
    QTest::newRow("9+,99 amounts backspace shifts right") << "9+,99" << true << "123<" << "0,12";
    // Deleting the 5 of "0,05" leaves only padding zeros. These must count as no amount, or the
    // field could never be emptied with the backspace key.
    QTest::newRow("9+,99 amounts back to empty") << "9+,99" << true << "5<" << "";
    QTest::newRow("9+,99 amounts long") << "9+,99" << true << "123456789012" << "1234567890,12";
    // With no decimal places behind it the comma of the pattern is not shown.
    QTest::newRow("9+, amounts no separator") << "9+," << true << "123" << "123";
    QTest::newRow("9+, amounts zero alone") << "9+," << true << "0" << "";
    QTest::newRow("9+, amounts backspace") << "9+," << true << "12<" << "1";
    QTest::newRow("9+,999 amounts one digit") << "9+,999" << true << "5" << "0,005";
    QTest::newRow("9+,999 amounts") << "9+,999" << true << "12345" << "12,345";
    QTest::newRow("9+,999 amounts backspace") << "9+,999" << true << "1234<" << "0,123";
}

void TestTextInputMask::typing()
{
    QFETCH(QString, pattern);
    QFETCH(bool, amounts);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    const auto mask = makeMask(pattern, amounts);
    const QStringList seen = typeKeys(*mask, keys);
    QCOMPARE(seen.isEmpty() ? QString() : seen.last(), expected);
    // Formatting is stable: the mask leaves its own output as it is.
    QCOMPARE(mask->apply(expected), expected);
}

// One edit from an old value to a new one, as the field hands it to the mask; selections
// are [start, end], the expected caret is collapsed.
void TestTextInputMask::editing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("amounts");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<int>("oldStart");
    QTest::addColumn<int>("oldEnd");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("newCaret");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");

    QTest::newRow("paste formatted cpf") << kCpf << false << "" << 0 << 0 << "123.456.789-01" << 14
                                         << "123.456.789-01" << 14;
    QTest::newRow("paste bare cpf") << kCpf << false << "" << 0 << 0 << "12345678901" << 11
                                    << "123.456.789-01" << 14;
    QTest::newRow("paste over-long cpf") << kCpf << false << "" << 0 << 0 << "12345678901234" << 14
                                         << "123.456.789-01" << 14;
    QTest::newRow("paste cpf with spaces") << kCpf << false << "" << 0 << 0 << " 123 456 789 01 " << 16
                                           << "123.456.789-01" << 14;
    // The caret follows the fifth digit, not the position: 5 in the raw text becomes 6 once the
    // dot is put in.
    QTest::newRow("paste over a selection") << kCpf << false << "123.456" << 0 << 7 << "98765" << 5
                                            << "987.65" << 6;
    // The digits behind the caret shift across the dots, while the caret stays right after the
    // typed 9.
    QTest::newRow("type in the middle") << kCpf << false << "123.456" << 1 << 1 << "1923.456" << 2
                                        << "192.345.6" << 2;
    // Removing only the dot would have no effect, as the mask would put it back. So the digit
    // before it, the 3, goes as well and leaves 12456. The next row has the same new text and
    // caret; only the old caret, 3 in place of 4, shows that Delete was pressed and that the 4
    // behind the dot must go.
    QTest::newRow("backspace on a separator") << kCpf << false << "123.456" << 4 << 4 << "123456" << 3
                                              << "124.56" << 2;
    QTest::newRow("delete on a separator") << kCpf << false << "123.456" << 3 << 3 << "123456" << 3
                                           << "123.56" << 3;
    QTest::newRow("digit typed in front of a full cpf pushes the last out")
        << kCpf << false << "123.456.789-01" << 0 << 0 << "9123.456.789-01" << 1 << "912.345.678-90" << 1;
    QTest::newRow("paste cnpj") << kCnpj << false << "" << 0 << 0 << "12.345.678/0001-95" << 18
                                << "12.345.678/0001-95" << 18;
    // The thousands dot is not part of the pattern, so it is dropped and the caret moves from 8 to
    // 7.
    QTest::newRow("amounts paste") << "9+,99" << true << "" << 0 << 0 << "1.234,56" << 8 << "1234,56" << 7;
    QTest::newRow("amounts paste over-long") << "9+,99" << true << "" << 0 << 0 << "00000000000012345" << 17
                                             << "123,45" << 6;
    QTest::newRow("amounts type in the middle") << "9+,99" << true << "1,23" << 1 << 1 << "14,23" << 2
                                                << "14,23" << 2;
    QTest::newRow("amounts over a selection") << "9+,99" << true << "12,34" << 0 << 5 << "7" << 1
                                              << "0,07" << 4;
    // As with the dot of a CPF, the digit before the comma is removed. The 23 left over is padded
    // to 0,23, with the caret behind the new zero.
    QTest::newRow("amounts backspace on comma") << "9+,99" << true << "1,23" << 2 << 2 << "123" << 1
                                                << "0,23" << 1;
    QTest::newRow("amounts cleared") << "9+,99" << true << "1,23" << 0 << 4 << "" << 0 << "" << 0;
}

void TestTextInputMask::editing()
{
    QFETCH(QString, pattern);
    QFETCH(bool, amounts);
    QFETCH(QString, oldText);
    QFETCH(int, oldStart);
    QFETCH(int, oldEnd);
    QFETCH(QString, newText);
    QFETCH(int, newCaret);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    const auto mask = makeMask(pattern, amounts);
    const TextEditingValue out = mask->formatEditUpdate({oldText, oldStart, oldEnd}, {newText, newCaret, newCaret});
    QCOMPARE(out.text, expected);
    // Both ends are compared, so a selection left open fails as well as a wrong caret.
    QCOMPARE(out.selectionStart, expectedCaret);
    QCOMPARE(out.selectionEnd, expectedCaret);
}

void TestTextInputMask::patternsHoldAndRepeat()
{
    // Capacity counts digit places, not characters: eleven in a pattern of fourteen characters. A
    // repeating place has no upper limit, hence the empty optional two lines below.
    QCOMPARE(TextInputMask(kCpf).capacity(), std::optional<int>(11));
    QCOMPARE(TextInputMask(kCnpj).capacity(), std::optional<int>(14));
    QCOMPARE(TextInputMask("9+,99").capacity(), std::nullopt);
    // Reverse without a placeholder pads nothing and keeps the zeros typed.
    const TextInputMask bare("9+,99", {true, std::nullopt});
    QCOMPARE(bare.apply("1"), QStringLiteral("1"));
    QCOMPARE(bare.apply("0012"), QStringLiteral("00,12"));
    QCOMPARE(bare.apply("12345"), QStringLiteral("123,45"));
    // An escaped nine is a literal, not a digit place.
    QCOMPARE(TextInputMask("\\9-99").apply("12"), QStringLiteral("9-12"));
    // Only ASCII digits fill a place (an Arabic-Indic three is not one).
    QCOMPARE(TextInputMask(kCpf).apply(QString(QChar(0x0663)) + "12"), QStringLiteral("12"));
    // The plain digit filter has to follow the same ASCII rule as the masks.
    DigitsOnlyFormatter digits;
    QCOMPARE(digits.formatEditUpdate({}, TextEditingValue::collapsedAtEnd(QString(QChar(0x0663)) + "4")).text,
             QStringLiteral("4"));
}

// The phone fields of the new card and the customer data: ten digits a landline, eleven a
// mobile, and the mask switches while typing and back on a backspace.
void TestTextInputMask::phones_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    // The closing bracket waits for the third digit, like the separators of the other masks.
    QTest::newRow("area code") << "11" << "(11";
    QTest::newRow("landline part") << "113456" << "(11) 3456";
    QTest::newRow("landline") << "1134567890" << "(11) 3456-7890";
    QTest::newRow("mobile") << "11987654321" << "(11) 9.8765-4321";
    QTest::newRow("past a mobile dropped") << "119876543210" << "(11) 9.8765-4321";
    // The backspace leaves "(11) 9.8765-432", which has ten digits, so the landline layout applies
    // and the 9 joins the first group.
    QTest::newRow("mobile back to landline") << "11987654321<" << "(11) 9876-5432";
    QTest::newRow("letters ignored") << "11a3456" << "(11) 3456";
}

void TestTextInputMask::phones()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    // The temporary lives until typeKeys returns, and a new one is made for each row, so no row
    // can affect the next.
    const QStringList seen = typeKeys(PhoneMasks(), keys);
    QCOMPARE(seen.isEmpty() ? QString() : seen.last(), expected);
}

QTEST_GUILESS_MAIN(TestTextInputMask)
#include "tst_text_input_mask.moc"
