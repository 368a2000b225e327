/*
 * These tests check how a scale label's digits are split into a product code and a weight or
 * price, according to a configurable layout. labelLayout() gives a valid layout that the table
 * rows alter: usable() asks whether a layout makes sense at all, and labels() runs codes through
 * isProdutoBalanca() and extrairDados(). Positions in a layout count from 1, and the prefix sits
 * at the start.
 */
#include "app/core/values/balanca_etiqueta_config.h"
#include "app/core/values/format_error.h"

#include <QtTest>

using namespace vorda;

// Lets a whole layout be a column in the test tables.
Q_DECLARE_METATYPE(vorda::BalancaEtiquetaConfig)

namespace {

// 13 digits, prefix 2, product code at 2..6, value at 8..12 with 3 decimals.
BalancaEtiquetaConfig labelLayout()
{
    // In "2012345015009" positions 2 to 6 read 01234, which is product 1234, and positions 8 to 12
    // read 01500, which with three decimals is 1.5. Positions 7 and 13 belong to neither field.
    return {.tamanhoTotal = 13,
            .prefixo = 2,
            .tipoCaptura = BalancaTipoCaptura::peso,
            .inicioCodigo = 2,
            .inicioIdentificacao = 8,
            .tamanhoIdentificacao = 5,
            .tamanhoCodigoProduto = 5,
            .casasDecimais = 3};
}

// What extrairDados gives, as "code value" or "error: text".
QString extracted(const BalancaEtiquetaConfig &layout, const QString &code)
{
    // Turns a refusal into text, so that one column can hold results and errors alike. An
    // exception of another type is not caught and fails the test.
    try {
        const auto [product, value] = layout.extrairDados(code);
        // Twelve significant digits without trailing zeros: 1.5 stays "1.5" and 1500 stays "1500".
        return QString::number(product) + QLatin1Char(' ') + QString::number(value, 'g', 12);
    } catch (const FormatError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

} // namespace

class TestBalancaEtiquetaConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usable_data()
    {
        QTest::addColumn<BalancaEtiquetaConfig>("layout");
        QTest::addColumn<bool>("usable");
        // Changes a fresh copy of the valid layout, so a refused row points to the change it
        // names.
        const auto with = [](auto change) {
            BalancaEtiquetaConfig layout = labelLayout();
            change(layout);
            return layout;
        };
        QTest::newRow("the label layout") << labelLayout() << true;
        QTest::newRow("defaults of the optional keys")
            << BalancaEtiquetaConfig{.tamanhoTotal = 13, .prefixo = 2, .tamanhoCodigoProduto = 5} << true;
        // The longest total length accepted is 64, and the row below steps just past it.
        QTest::newRow("64 digits") << with([](auto &l) { l.tamanhoTotal = 64; }) << true;
        QTest::newRow("65 digits") << with([](auto &l) { l.tamanhoTotal = 65; }) << false;
        QTest::newRow("no digits") << with([](auto &l) { l.tamanhoTotal = 0; }) << false;
        QTest::newRow("negative prefix") << with([](auto &l) { l.prefixo = -2; }) << false;
        QTest::newRow("empty product code") << with([](auto &l) { l.tamanhoCodigoProduto = 0; }) << false;
        QTest::newRow("empty value") << with([](auto &l) { l.tamanhoIdentificacao = 0; }) << false;
        // The prefix 2 takes up position 1, so the code can start at 2 at the earliest. In the
        // next two rows the prefix 20 takes positions 1 and 2, which moves that limit to 3.
        QTest::newRow("code starts inside the prefix") << with([](auto &l) { l.inicioCodigo = 1; }) << false;
        QTest::newRow("two-digit prefix, code at 3")
            << with([](auto &l) { l.prefixo = 20; l.inicioCodigo = 3; l.tamanhoCodigoProduto = 4; }) << true;
        QTest::newRow("two-digit prefix, code at 2")
            << with([](auto &l) { l.prefixo = 20; }) << false;
        // Seven digits from position 8 end at 14, one past the 13 of the label.
        QTest::newRow("value runs past the end") << with([](auto &l) { l.tamanhoIdentificacao = 7; }) << false;
        QTest::newRow("code runs past the end")
            << with([](auto &l) { l.inicioCodigo = 10; l.inicioIdentificacao = 2; }) << false;
        // Seven digits from position 2 end at 8, where the value starts. With six they end at 7,
        // so the fields touch without sharing a digit.
        QTest::newRow("fields overlap") << with([](auto &l) { l.tamanhoCodigoProduto = 7; }) << false;
        QTest::newRow("fields touch") << with([](auto &l) { l.tamanhoCodigoProduto = 6; }) << true;
        // The order of the fields is free: here the value has positions 2 to 6 and the code 7 to
        // 11.
        QTest::newRow("value before the code")
            << with([](auto &l) { l.inicioIdentificacao = 2; l.inicioCodigo = 7; }) << true;
        QTest::newRow("6 decimals") << with([](auto &l) { l.casasDecimais = 6; }) << true;
        QTest::newRow("7 decimals") << with([](auto &l) { l.casasDecimais = 7; }) << false;
        QTest::newRow("negative decimals") << with([](auto &l) { l.casasDecimais = -1; }) << false;
        // Adding 8 to the largest 32-bit int overflows, and a wrapped negative end would look as
        // if it fitted within 13 digits.
        QTest::newRow("huge length does not wrap")
            << with([](auto &l) { l.tamanhoIdentificacao = 2147483647; }) << false;
    }
    void usable()
    {
        QFETCH(BalancaEtiquetaConfig, layout);
        QFETCH(bool, usable);
        QCOMPARE(layout.isConfigured(), usable);
        // A layout that cannot be used matches no code at all.
        if (!usable)
            QVERIFY(!layout.isProdutoBalanca(QStringLiteral("2012345015009")));
    }

    void labels_data()
    {
        QTest::addColumn<BalancaEtiquetaConfig>("layout");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isLabel");
        QTest::addColumn<QString>("data");
        // Whole messages are compared, so a change of wording has to be made here too.
        const QString notALabel = QStringLiteral("error: Etiqueta de balança ou configuração inválida.");
        const QString notPositive = QStringLiteral("error: A etiqueta deve informar produto e peso/valor positivos.");
        BalancaEtiquetaConfig noDecimals = labelLayout();
        noDecimals.casasDecimais = 0;
        // The value takes positions 8 to 37 of 40. Its row joins 7, 30 and 3 digits to reach that
        // length.
        BalancaEtiquetaConfig wide = labelLayout();
        wide.tamanhoTotal = 40;
        wide.tamanhoIdentificacao = 30;

        QTest::newRow("1234 and 1.5") << labelLayout() << "2012345015009" << true << "1234 1.5";
        // The same digits as the row above, but 01500 is now read without decimals and gives 1500.
        QTest::newRow("no decimals") << noDecimals << "2012345015009" << true << "1234 1500";
        QTest::newRow("a letter") << labelLayout() << "20123A5015009" << false << notALabel;
        QTest::newRow("a blank") << labelLayout() << "2012345 15009" << false << notALabel;
        QTest::newRow("other prefix") << labelLayout() << "7012345015009" << false << notALabel;
        // The length must match exactly: 12 and 14 digits are both refused where the layout says
        // 13.
        QTest::newRow("one digit short") << labelLayout() << "201234501500" << false << notALabel;
        QTest::newRow("one digit long") << labelLayout() << "20123450150091" << false << notALabel;
        // Zeros do not stop a code from being a label, as its shape is right; the refusal comes
        // when the data is taken out. Here the product is 0 while the value would be 1.5.
        QTest::newRow("product code all zeros") << labelLayout() << "2000000015009" << true << notPositive;
        QTest::newRow("value all zeros") << labelLayout() << "2012345000009" << true << notPositive;
        // Thirty nines exceed a 64-bit integer, so this must end in an error and not in a wrapped
        // number. The code still counts as a label.
        QTest::newRow("value beyond a whole number")
            << wide << QStringLiteral("2012345") + QString(30, QLatin1Char('9')) + QStringLiteral("123") << true
            << "error: Etiqueta de balança com número longo demais.";
    }
    // Checks both methods on the same code: where isProdutoBalanca() says no, extrairDados() must
    // give the matching error and not a partial result.
    void labels()
    {
        QFETCH(BalancaEtiquetaConfig, layout);
        QFETCH(QString, code);
        QFETCH(bool, isLabel);
        QFETCH(QString, data);
        QCOMPARE(layout.isProdutoBalanca(code), isLabel);
        QCOMPARE(extracted(layout, code), data);
    }
};

QTEST_GUILESS_MAIN(TestBalancaEtiquetaConfig)
#include "tst_balanca_etiqueta_config.moc"
