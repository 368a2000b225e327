/*
 * Checks the small building blocks of the checkout's payment step: how a payment title's type code
 * becomes a name, icon and subtitle, which function keys are left for titles, and how labels and
 * summary lines draw and react. The key tests share the global notifier: a hot key file is written
 * under a temporary app data folder, the notifier reads it, and availableTitleKeys() answers from
 * what was read. The style functions are called directly with plain values. The widget tests put
 * the widget in a host or a theme scope first, since its colours, size or line breaks depend on
 * that.
 */
#include "app/core/state/global_notifier.h"
#include "app/modules/checkout/finish_styles.h"
#include "app/modules/checkout/payment_title_style.h"
#include "design/atoms/badges.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"
#include "support/async_wait.h"
#include "support/real_look.h"
#include "support/scoped_app_data.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QtTest>

using namespace vorda;

namespace {

// Replaces the whole hot key file. Nothing changes for the program until initializeKeyboardKeys()
// runs again, so callers write first and then initialize.
void writeHotKeys(const QString &appData, const QByteArray &json)
{
    QDir().mkpath(appData + QStringLiteral("/config"));
    QFile file(appData + QStringLiteral("/config/atalhos.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

// Turns key codes into names such as "F2", so a failed comparison prints something readable.
QStringList keyNames(const std::vector<int> &keys)
{
    QStringList names;
    for (int key : keys)
        names << QKeySequence(key).toString();
    return names;
}

// Pixels of the image close to the colour (the antialiased edges aside).
int pixelsOf(const QImage &image, const QColor &color)
{
    // A pixel counts when it is fully opaque and each channel is within 2 of the colour: for a red
    // of 100, 98 to 102 pass and 103 does not.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && qAbs(pixel.red() - color.red()) <= 2 && qAbs(pixel.green() - color.green()) <= 2
                && qAbs(pixel.blue() - color.blue()) <= 2)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestCheckoutStyles : public QObject {
    Q_OBJECT
    std::unique_ptr<test::ScopedAppData> m_appData;

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        // The temporary folder has to exist before a test writes or reads a hot key file. The
        // notifier outlives each test, so keys read by an earlier one are cleared here and again
        // in cleanup().
        m_appData = std::make_unique<test::ScopedAppData>();
        globalNotifier().clearKeyboardKeys();
    }

    void cleanup()
    {
        globalNotifier().clearKeyboardKeys();
        m_appData.reset();
    }

    // ---- payment titles ----

    void titleStyle_data()
    {
        // QVariant columns let a row say "absent", which a plain number or bool could not: 0 and
        // false are inputs with rows of their own.
        QTest::addColumn<QVariant>("tipoTitulo"); // invalid: absent
        QTest::addColumn<QVariant>("gerarParcelas");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("subtitle");

        const QString money = QStringLiteral("assets/icons/money.svg");
        const QString card = QStringLiteral("assets/icons/credit_card.svg");
        const QString pix = QStringLiteral("assets/icons/pix.svg");
        const QString slip = QStringLiteral("assets/icons/bank_slip.svg");
        const QString ticket = QStringLiteral("assets/icons/ticket.svg");
        const QString other = QStringLiteral("assets/icons/other.svg");
        // The subtitle is decoded as UTF-8 because it holds accented Portuguese text; the kind is
        // plain ASCII, so Latin-1 is enough for it.
        const auto row = [](const char *tag, QVariant code, QVariant instalments, const char *kind, const QString &icon,
                            const char *subtitle) {
            QTest::newRow(tag) << code << instalments << QString::fromLatin1(kind) << icon << QString::fromUtf8(subtitle);
        };
        row("1", 1, {}, "dinheiro", money, "com troco");
        row("2", 2, {}, "cheque", other, "cheque");
        row("3", 3, {}, "cartaocredito", card, "cartão de crédito");
        // Instalments change the subtitle for types 3 and 11 when the flag is true; false reads
        // the same as absent. Type 4 is given true as well and must ignore it.
        row("3, instalments", 3, true, "cartaocredito", card, "cartão · parcelado");
        row("3, no instalments", 3, false, "cartaocredito", card, "cartão de crédito");
        row("4", 4, true, "cartaodebito", card, "cartão de débito");
        row("5", 5, {}, "creditoloja", card, "crédito da loja");
        row("6", 6, {}, "valealimentacao", ticket, "vale");
        row("7", 7, {}, "valerefeicao", ticket, "vale");
        row("8", 8, {}, "valepresente", ticket, "vale");
        row("9", 9, {}, "valecombustivel", ticket, "vale");
        row("10", 10, {}, "duplicatamercantil", other, "a prazo");
        row("11", 11, {}, "boletobancario", slip, "boleto");
        row("11, instalments", 11, true, "boletobancario", slip, "boleto · parcelado");
        row("11, no instalments", 11, false, "boletobancario", slip, "boleto");
        row("12", 12, {}, "sempagamento", other, "sem pagamento");
        row("13", 13, {}, "outro", other, "outros");
        row("14", 14, {}, "depositobancario", other, "depósito");
        row("15", 15, {}, "pagamentoinstantaneopix", pix, "instantâneo");
        row("16", 16, {}, "transferenciabancaria", other, "transferência");
        row("17", 17, {}, "programadefidelidade", other, "fidelidade");
        row("18", 18, {}, "valecredito", card, "vale");
        row("19", 19, {}, "pagamentoPosterior", other, "pagamento posterior");
        // Codes 19 and 25 both lead to the same type, so the code cannot be recovered from the
        // name.
        row("25", 25, {}, "pagamentoPosterior", other, "pagamento posterior");
        // Zero, a negative code and no code give no type at all, hence the empty kind. They still
        // get the general icon and "outros", the same look as type 13, which is a real type with a
        // name.
        row("0", 0, {}, "", other, "outros");
        row("-3", -3, {}, "", other, "outros");
        row("absent", QVariant(), {}, "", other, "outros");
    }

    void titleStyle()
    {
        QFETCH(QVariant, tipoTitulo);
        QFETCH(QVariant, gerarParcelas);
        QFETCH(QString, kind);
        QFETCH(QString, icon);
        QFETCH(QString, subtitle);
        // An invalid QVariant would convert to 0, so absence is tested first and kept as nullopt.
        const std::optional<qint64> code =
            tipoTitulo.isValid() ? std::optional<qint64>(tipoTitulo.toLongLong()) : std::nullopt;
        const std::optional<TituloTipoTitulo> type = PaymentTitleStyle::typeOf(code);
        QCOMPARE(type ? tituloTipoTituloName(*type) : QString(), kind);
        QCOMPARE(PaymentTitleStyle::iconOf(code), icon);
        Titulo title;
        title.tipoTitulo = code;
        // Left unset when the row gives no value, so the absent flag is tested as absent and not
        // as false.
        if (gerarParcelas.isValid())
            title.gerarParcelas = gerarParcelas.toBool();
        QCOMPARE(PaymentTitleStyle::subtitleOf(title), subtitle);
        // Every icon is drawn from a picture the program carries.
        QVERIFY(!PaymentTitleStyle::icon(code, Qt::black, 24).isNull());
        // The ":/" prefix looks the path up among the compiled-in resources, so a missing icon
        // fails here even if a file of that name lies on disk.
        QVERIFY(QFile::exists(QStringLiteral(":/") + icon));
    }

    void tileShowsTheIconInItsTint_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("selected");
        QTest::newRow("light, not selected") << false << false;
        QTest::newRow("light, selected") << false << true;
        QTest::newRow("dark, selected") << true << true;
        QTest::newRow("dark, not selected") << true << false;
    }

    void tileShowsTheIconInItsTint()
    {
        QFETCH(bool, dark);
        QFETCH(bool, selected);
        // The scope gives its child widgets their theme, so one process can test both looks
        // without switching the global one. The tile must therefore be created inside it.
        ThemeScope scope(dark);
        auto *layout = new QHBoxLayout(&scope);
        TintedIconTile *tile = PaymentTitleStyle::tile(&scope, 1, 10, selected, 20);
        layout->addWidget(tile);
        scope.resize(80, 80);
        const TavroThemeContext theme = TavroThemeContext::of(tile);
        // The expected tint follows the selection: a softened primary colour when selected, the
        // secondary text colour when not. Both are read from the tile's own theme, so the test
        // holds in light and dark.
        const QColor tint = selected ? AppPalette::softText(theme.colors().primary, dark) : theme.textSecondary();
        QCOMPARE(tile->foreground(), tint);
        QCOMPARE(tile->sizeHint(), QSize(40, 40));
        // Converted to a known format so that alpha and colour channels can be compared pixel by
        // pixel.
        const QImage picture = tile->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The cash icon draws a good part of its 20 x 20 square in the tint, and the tile's
        // own background does not take that colour.
        QVERIFY2(pixelsOf(picture, tint) > 40, qPrintable(QString::number(pixelsOf(picture, tint))));
        QVERIFY(tile->background() != tint);
        test::saveGrab(&scope, QStringLiteral("payment_title_tile_%1_%2.png").arg(dark).arg(selected));
    }

    // ---- title keys ----

    void titleKeys_data()
    {
        // The expected lists show the rule: a function key is offered while no action holds it, in
        // ascending order, and F1 and F10 are not offered even when free.
        QTest::addColumn<QByteArray>("hotKeys"); // null: no file, the default keys
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("default keys") << QByteArray() << QStringList{"F2", "F3", "F4", "F5", "F6", "F7", "F8"};
        QTest::newRow("finishPayment on F2")
            << QByteArray(R"({"finishPayment":"F2"})") << QStringList{"F3", "F4", "F5", "F6", "F7", "F8"};
        // Moving an action frees its old key and takes the new one: F5 leaves the list and F9
        // joins it at the end, so there are still seven.
        QTest::newRow("selectDiscount from F9 to F5")
            << QByteArray(R"({"selectDiscount":"F5"})") << QStringList{"F2", "F3", "F4", "F6", "F7", "F8", "F9"};
        // With the four actions moved away, F9, F11 and F12 become free and the list grows from
        // seven keys to ten. The mixed case of "ESCAPE" and "Delete" is part of the input.
        QTest::newRow("all four elsewhere: F1 and F10 still never")
            << QByteArray(R"({"finishPayment":"F10","changeCustomer":"F1","selectDiscount":"Delete","selectPayments":"ESCAPE"})")
            << QStringList{"F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F11", "F12"};
    }

    void titleKeys()
    {
        QFETCH(QByteArray, hotKeys);
        QFETCH(QStringList, keys);
        // A null array means no file is written at all, which makes the notifier fall back to its
        // default keys.
        if (!hotKeys.isNull())
            writeHotKeys(m_appData->appDataPath(), hotKeys);
        test::waitFor(globalNotifier().initializeKeyboardKeys());
        QCOMPARE(keyNames(availableTitleKeys()), keys);
    }

    void titleKeysFollowTheMap()
    {
        test::waitFor(globalNotifier().initializeKeyboardKeys());
        QCOMPARE(keyNames(availableTitleKeys()).size(), 7);
        // The file appears after the keys were already read once. The second initialize must pick
        // it up: F3 is now taken and F12, the old key of selectPayments, becomes free.
        writeHotKeys(m_appData->appDataPath(), R"({"selectPayments":"F3"})");
        test::waitFor(globalNotifier().initializeKeyboardKeys());
        QCOMPARE(keyNames(availableTitleKeys()), (QStringList{"F2", "F4", "F5", "F6", "F7", "F8", "F12"}));
    }

    // ---- text ----

    void fieldLabelInCapitals()
    {
        FieldLabel label(QStringLiteral("valor"));
        label.resize(200, label.sizeHint().height());
        QCOMPARE(label.shownText(), QStringLiteral("VALOR"));
        QCOMPARE(label.textWidget()->style().family, QStringLiteral("Inter"));
        QCOMPARE(label.textWidget()->style().size, 11.0);
    }

    void summaryLabelColour_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void summaryLabelColour()
    {
        QFETCH(bool, dark);
        ThemeScope scope(dark);
        auto *layout = new QHBoxLayout(&scope);
        auto *line = new SummaryLine(QStringLiteral("Subtotal"), QStringLiteral("R$ 10,00"), &scope);
        layout->addWidget(line);
        const TavroThemeContext theme = TavroThemeContext::of(line);
        QCOMPARE(line->labelWidget()->style().color, theme.textSecondary());
        QCOMPARE(line->valueWidget()->style().color, theme.colors().onSurface);
        QCOMPARE(line->labelWidget()->style().size, 13.5);
        // A label colour given in the options wins over the theme's secondary text colour.
        SummaryLineOptions options;
        options.labelColor = AppPalette::danger();
        auto *coloured = new SummaryLine(QStringLiteral("Desconto"), QStringLiteral("R$ 1,00"), options, &scope);
        layout->addWidget(coloured);
        QCOMPARE(coloured->labelWidget()->style().color, AppPalette::danger());
    }

    void summaryLongTextsStayOnOneLine()
    {
        QWidget host;
        auto *layout = new QHBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString label = QStringLiteral("Acréscimo de serviço cobrado sobre os itens da mesa inteira");
        const QString value = QStringLiteral("R$ 123.456.789.012.345.678,90");
        auto *line = new SummaryLine(label, value, &host);
        layout->addWidget(line);
        // 220 pixels are too few for either text, so both must be cut. The height is the line's
        // own hint, which leaves no room for wrapping to a second line.
        host.resize(220, line->sizeHint().height());
        host.show();
        // The lines are read after the window is exposed, since the layout has given the widgets
        // their final widths by then.
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(line->labelWidget()->shownLines().size(), 1);
        QCOMPARE(line->valueWidget()->shownLines().size(), 1);
        QVERIFY(line->labelWidget()->isElided());
        QVERIFY(line->valueWidget()->isElided());
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(line->labelWidget()->shownLines().first().endsWith(QChar(0x2026)));
        QVERIFY(line->valueWidget()->shownLines().first().endsWith(QChar(0x2026)));
    }

    // A name or a message from the back office that looks like markup shows as it is.
    void outsideTextIsPlain()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // A tag, an entity and an image in one name: read as rich text, the tags would vanish and
        // "&amp;" would become "&".
        const QString name = QStringLiteral("<b>Ana</b> &amp; <img src=x>");
        auto *line = new SummaryLine(QStringLiteral("Cliente"), name, &host);
        auto *label = new FieldLabel(name, nullptr, &host);
        layout->addWidget(line);
        layout->addWidget(label);
        // Wide enough for the full name, so the comparison is not disturbed by elision.
        host.resize(900, 120);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(line->valueWidget()->shownLines(), QStringList{name});
        // The label capitalises the raw characters, markup included, so "<b>" shows as "<B>".
        QCOMPARE(label->shownText(), name.toUpper());
    }

    void onlyATapActionReacts()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        int taps = 0;
        SummaryLineOptions options;
        // The counter is captured by reference and declared before the widgets, so it is valid for
        // as long as they can call it.
        options.onTap = [&taps] { ++taps; };
        auto *tappable = new SummaryLine(QStringLiteral("Cliente"), QStringLiteral("Consumidor"), options, &host);
        auto *still = new SummaryLine(QStringLiteral("Total"), QStringLiteral("R$ 10,00"), &host);
        layout->addWidget(tappable);
        layout->addWidget(still);
        host.resize(300, 100);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // A tap anywhere on the row, its label and value included.
        QTest::mouseClick(tappable->labelWidget(), Qt::LeftButton);
        QTest::mouseClick(tappable->valueWidget(), Qt::LeftButton);
        // The third click lands on the row itself, one pixel from its top edge. Together the three
        // clicks must count 3, so a click on a child may not be lost or counted twice.
        QTest::mouseClick(tappable, Qt::LeftButton, {}, QPoint(tappable->width() / 2, 1));
        QCOMPARE(taps, 3);
        QCOMPARE(tappable->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(tappable->reactsToTap());

        // The line without an action takes the same clicks and the count stays at 3. It must not
        // show the hand cursor either, so it does not look clickable.
        QTest::mouseClick(still->labelWidget(), Qt::LeftButton);
        QTest::mouseClick(still, Qt::LeftButton);
        QCOMPARE(taps, 3);
        QVERIFY(!still->reactsToTap());
        QVERIFY(still->cursor().shape() != Qt::PointingHandCursor);
    }
};

QTEST_MAIN(TestCheckoutStyles)
#include "tst_checkout_styles.moc"
