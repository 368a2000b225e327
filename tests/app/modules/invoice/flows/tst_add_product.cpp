// Adding a product to the pending list against the fake back office: which requests a
// tap, an id or a typed code makes and in what order, scale labels, reference-price
// barcodes, the quantity field and multiplier with their checks, the additionals and the
// weighing dialogs on the way, every outcome's notice or dialog, and removing a product's
// last pending item.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/invoice/components/addtionals_dialog.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/modules/invoice/price_converter_dialog.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/real_look.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"
#include "support/task_end.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeRequest;
using fakes::Json;

// Needed for the Json columns of scaleLabels_data(), which QTest keeps in QVariants.
Q_DECLARE_METATYPE(Json)

namespace {

// The title of the notices for a failed add, and also one of the texts in the error dialog that
// scaleLabels() looks for.
const QString kTitle = QStringLiteral("Não foi possível adicionar o item");
const QString kLookupPath = QStringLiteral("/v2/estoque/produto/localizarProdutoV2");
const QString kScaleLabelRefused = QStringLiteral(
    "Configure corretamente a etiqueta de balança para interpretar o peso/valor. A etiqueta não pode ser "
    "lançada como uma unidade.");

// The three helpers from here on spell a request as productRequests() records it, path and raw
// query together. The comparison is by text, so the order of the parameters matters.
QString lookup(const QString &code)
{
    return kLookupPath + QStringLiteral("?Filtro=") + code + QStringLiteral("&EmpresaId=1&Quantidade=1");
}

QString byId(qint64 id)
{
    return QStringLiteral("/v2/estoque/produto?inativo=false&Id=%1&EmpresaId=1").arg(id);
}

// Same path as byId(), with the scale code as the filter. A label's code reaches it without
// leading zeros: "01234" is asked for as 1234.
QString byScaleCode(const QString &code)
{
    return QStringLiteral("/v2/estoque/produto?inativo=false&BalancaCodigoProduto=%1&EmpresaId=1").arg(code);
}

// Makes an entry for the fake back office's stock, not a decoded Produto; catalogue() does the
// decoding. Fields in extra are added or replace the ones given here, for example a barcode or a
// scale code.
Json product(qint64 id, const char *description, qint64 unit, double price, Json extra = Json::object())
{
    Json value{{"id", id},        {"descricao", description}, {"unidadeId", unit}, {"valorVenda", price},
               {"inativo", false}, {"tipoMercadoria", 1}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        value[it.key()] = it.value();
    return value;
}

// A kilogram product whose scale code is 1234, and one whose id is 1234.
Json scaleCoded() { return product(4321, "Carne moída", 2, 10.0, {{"balancaCodigoProduto", "1234"}}); }
// Has no balancaCodigoProduto, so the search by scale code misses it and the one by id has to find
// it.
Json idCoded() { return product(1234, "Frango a passarinho", 2, 10.0); }

// Whether a flow that the test started and left running has ended.
using test::Finished;
using test::track;

// Joins title and message just as notices() does, so expected and actual lists can be compared
// directly.
QString noticeText(const QString &title, const QString &message)
{
    return title + QStringLiteral(" / ") + message;
}

} // namespace

// A test starts a flow without waiting for it, answers the dialogs it opens, and then calls
// finish(). What the attempt did is read from four places: the requests at the fake back office,
// the pending list, the notices in the window and the quantity state of InvoiceController. Much of
// that state is global, so init() and cleanup() both put it back.
class TestAddProduct : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    test::NavigatorWindow m_window;
    std::unique_ptr<QSignalSpy> m_searchFocus;
    // Holds the started coroutines until cleanup(), since the test methods keep nothing but the
    // Finished marker.
    std::vector<QCoro::Task<void>> m_tasks;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    // Reads the back office's stock as it is at the time of the call, so a product that a test
    // adds has to be pushed before it can be tapped.
    Produto catalogue(qint64 id)
    {
        for (const Json &entry : office().state()["produtos"]) {
            if (entry["id"] == id)
                return ProductPricing::fromJson(entry);
        }
        // A wrong id is a mistake in the test itself, so the run is aborted with the number
        // instead of going on with an empty product.
        qFatal("no product %lld in the fixtures", id);
    }

    // Runs the add up to its first suspension and returns while it may still be waiting for a
    // reply or a dialog. track() marks the shared Finished when the flow ends; finish() waits for
    // that mark.
    std::shared_ptr<Finished> start(AddProductRequest request)
    {
        auto finished = std::make_shared<Finished>();
        m_tasks.push_back(track(onAddProduct(std::move(request)), finished));
        return finished;
    }
    std::shared_ptr<Finished> tap(const Produto &tapped) { return start({.product = tapped}); }
    // As Enter in the search field passes a typed code.
    std::shared_ptr<Finished> typed(const QString &code)
    {
        // A code made of digits is passed both as id and as barcode, and the flow decides which to
        // use. Text with a letter, such as "20123A5015009", or a number too large for 64 bits goes
        // as a barcode alone.
        bool fits = false;
        const qint64 id = code.toLongLong(&fits);
        return start({.productId = fits ? std::optional<qint64>(id) : std::nullopt, .codigoBarraScaneado = code});
    }

    // Every product read, in order, with its query.
    QStringList productRequests() const
    {
        QStringList out;
        for (const FakeRequest &request : m_station->office->requests()) {
            // The prefix covers the barcode lookup as well as the reads by id and by scale code.
            // The additionals are read from a path without "/v2", so they don't appear in these
            // lists.
            if (request.method == "GET" && request.path.startsWith(QLatin1String("/v2/estoque/produto")))
                out << request.path + QLatin1Char('?') + QString::fromLatin1(request.rawQuery);
        }
        return out;
    }
    int requestsTo(const QString &path) const { return int(m_station->office->requestsTo("GET", path).size()); }

    // "id xQuantity @price type +additional x quantity", one per pending item.
    static QStringList pending()
    {
        QStringList out;
        for (const LocalProductItem &item : localProducts().items()) {
            // The price and its type come from the pricing preview for the item's own quantity, at
            // 2 decimals, so promotions or reference prices show up as charged. A line reads like
            // "302 x6 @12 V"; a missing id would print as -1.
            const PricePreview preview = ProductPricing::preview(item.product, item.quantity, 2);
            QString text = QStringLiteral("%1 x%2 @%3 %4")
                               .arg(item.product.id.value_or(-1))
                               .arg(QString::number(item.quantity), QString::number(preview.price), preview.priceType);
            for (const auto &[additional, quantity] : item.additionals.value_or(AdditionalQuantities{}))
                text += QStringLiteral(" +%1x%2").arg(additional.id.value_or(-1)).arg(quantity);
            out << text;
        }
        return out;
    }

    QStringList notices() const
    {
        // Collects the toasts that are in the window at the moment of the call, titles and
        // messages, so an unexpected extra notice fails a comparison too.
        QStringList out;
        for (TavroToast *toast : m_window.window->findChildren<TavroToast *>())
            out << noticeText(toast->title(), toast->message());
        return out;
    }

    AppDialogShell *shell() const
    {
        return test::topDialog(m_window.navigator);
    }
    QStringList dialogTexts() const
    {
        return test::dialogTexts(shell());
    }
    // Null when no dialog is open or when the open one holds other content, so tests can poll it
    // until the dialog they expect is there.
    template <typename Content>
    Content *dialogContent() const
    {
        return shell() ? shell()->findChild<Content *>() : nullptr;
    }

    // The two inputs a quantity is made of: the text of the field and the stored multiplier. With
    // "2" and 3 a unit product is added six times.
    void setQuantity(const QString &field, double multiplier)
    {
        InvoiceController::amountController().setText(field);
        InvoiceController::setStoredValue(multiplier);
    }

    // The scale-label layout as sign-in builds it from the settings.
    void setLabelLayout(const Json &total, const QString &capture)
    {
        // The total length is passed as Json so that a test can store a word in place of a number
        // and leave the layout unusable. Positions count from 1: in 2012345015009 the code is at 2
        // to 6, "01234", and the value at 8 to 12, "01500".
        const std::pair<Keys, Json> values[] = {
            {Keys::balancaEtiquetaTamanhoTotal, total},
            {Keys::balancaEtiquetaPrefixo, "2"},
            {Keys::balancaEtiquetaTipoCaptura, capture.toStdString()},
            {Keys::balancaEtiquetaInicioCodigo, 2},
            {Keys::balancaEtiquetaInicioIdentificacao, 8},
            {Keys::balancaEtiquetaTamanhoIdentificacao, 5},
            {Keys::balancaEtiquetaTamanhoCodigoProduto, 5},
            {Keys::balancaEtiquetaCasasDecimais, 3},
        };
        for (const auto &[key, value] : values)
            test::waitFor(Memory1::write(key, value));
        // Builds the configuration from the stored keys, so it has to follow all the writes; each
        // of them is awaited in the loop.
        test::waitFor(globalNotifier().initializeBalancaEtiqueta());
    }

    // Call it after the dialogs have been answered. The limit of 10 seconds is for the whole rest
    // of the flow, requests included.
    void finish(const std::shared_ptr<Finished> &finished)
    {
        QTRY_VERIFY_WITH_TIMEOUT(finished->done, 10000);
        // The search field is asked for the focus once the attempt is over, whatever it gave.
        QVERIFY(!m_searchFocus->isEmpty());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    // Signs in first, then clears what earlier tests left in the globals, and opens the window
    // last. The focus spy is created after that, so it records from here on.
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signInCashier();
        // The cache outlives a test and is good for 180 s; left filled, it would hide the request
        // that additionals() counts.
        InvoiceRepository::clearAdditionalsCache();
        localProducts().clearProductList();
        invoiceProductNotifier().clearState();
        setQuantity(QStringLiteral("1"), 1);
        m_window = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}},
                                             QSize(1280, 820));
        QVERIFY(test::activateWindow(m_window));
        m_searchFocus = std::make_unique<QSignalSpy>(&InvoiceController::searchFocusNode(), &FocusNode::focusRequested);
        // Must stay the last step: signing in makes requests of its own, and the tests compare
        // complete lists.
        office().clearRequests();
    }

    // The station goes last, because the window and the tasks dropped before it may still refer to
    // its back office. List and quantity are put back as well, being globals.
    void cleanup()
    {
        m_window.window.reset();
        m_tasks.clear();
        m_searchFocus.reset();
        localProducts().clearProductList();
        setQuantity(QStringLiteral("1"), 1);
        m_station.reset();
    }

    // ---- which product, asked how ----

    void lookupOrder_data()
    {
        QTest::addColumn<QString>("input");   // "tap <id>", "id <id>" or "code <text>"
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("added");

        // A product's own barcode carries no reference price: it is added as a tap adds it.
        QTest::newRow("a typed code is looked up as a barcode first")
            << "code 7891234567895" << QStringList{lookup("7891234567895")}
            << QStringList{"7001 x1 @9.9 V"};
        // The product in hand is enough for an id up to 1,000,000, so the expected list of
        // requests is empty.
        QTest::newRow("a tapped product is neither fetched nor looked up")
            << "tap 302" << QStringList{} << QStringList{"302 x1 @12 V"};
        QTest::newRow("an id alone is fetched") << "id 302" << QStringList{byId(302)} << QStringList{"302 x1 @12 V"};
        // The limit itself still belongs to the ids; the next row, one higher, is the first number
        // treated as a barcode.
        QTest::newRow("id 1,000,000 is still an id")
            << "id 1000000" << QStringList{byId(1000000)} << QStringList{"1000000 x1 @5 V"};
        QTest::newRow("id 1,000,001 is looked up as a barcode")
            << "id 1000001" << QStringList{lookup("1000001")} << QStringList{"1000001 x1 @5 V"};
        // The barcode 2000000 stands for two at 10,00 each; the tapped product stays the one added.
        QTest::newRow("a tapped product above 1,000,000 is looked up by its id")
            << "tap 2000000" << QStringList{lookup("2000000")} << QStringList{"2000000 x2 @10 R"};
    }
    void lookupOrder()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, added);
        Json &products = office().state()["produtos"];
        // The products go into the stock before anything is started, since catalogue() and the
        // fake back office both read from it. This one is known by its barcode, the next two by
        // ids on either side of the limit.
        products.push_back(product(7001, "Biscoito de polvilho", 1, 9.9, {{"codigoBarra", "7891234567895"}}));
        products.push_back(product(1000000, "Bolo de rolo", 1, 5.0));
        products.push_back(product(1000001, "Bolo de milho", 1, 5.0));
        // Its own price is 50,00, so the expected "x2 @10" can have come from nowhere but the
        // reference barcode below, which names product 302 while the tapped product is the one
        // added.
        products.push_back(product(2000000, "Kit festa", 1, 50.0));
        office().state()["codigosBarras"].push_back(
            Json{{"codigoBarra", "2000000"}, {"produtoId", 302}, {"quantidadeReferencia", 2}, {"valorUnitarioReferencia", 10.0}});

        // The part after the first blank: the id or the code.
        const QString value = input.section(QLatin1Char(' '), 1);
        std::shared_ptr<Finished> finished;
        if (input.startsWith(QLatin1String("tap")))
            finished = tap(catalogue(value.toLongLong()));
        else if (input.startsWith(QLatin1String("id")))
            finished = start({.productId = value.toLongLong()});
        else
            finished = typed(value);
        finish(finished);
        // Compared as a whole and in order, so an additional or repeated request fails the row.
        QCOMPARE(productRequests(), requests);
        QCOMPARE(pending(), added);
    }

    // ---- what each way out of the attempt shows and leaves ----

    void outcomes_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<QStringList>("shown");     // notices
        QTest::addColumn<QString>("dialog");        // a text of the dialog that opened; "" none
        // What is left of the typed quantity depends on where the attempt ends. When no product
        // was settled on, by an unknown code or a refused label, "3" and 2 stay for another try; a
        // bad quantity or a cancelled converter puts both back to 1.
        QTest::addColumn<QString>("fieldAfter");
        QTest::addColumn<double>("multiplierAfter");
        QTest::addColumn<bool>("pendingTab");

        // An empty request is the odd one out: it shows an error, yet resets the quantity and
        // switches to the pending tab as a successful add does.
        QTest::newRow("nothing given still runs the done step")
            << "nothing" << "3" << 2.0
            << QStringList{noticeText("Erro ao adicionar produto", "Nenhum produto foi selecionado")} << ""
            << "1" << 1.0 << true;
        QTest::newRow("no product found")
            << "code 7890000000000" << "3" << 2.0 << QStringList{noticeText(kTitle, "Produto não encontrado")} << ""
            << "3" << 2.0 << false;
        // Answered by a dialog and not by a notice, which is why the list of notices is empty
        // here.
        QTest::newRow("a scale label without a usable layout")
            << "code 2006020024950" << "3" << 2.0 << QStringList{} << kScaleLabelRefused << "3" << 2.0 << false;
        QTest::newRow("quantity 0")
            << "tap 302" << "0" << 1.0 << QStringList{noticeText(kTitle, "A quantidade informada é inválida")} << ""
            << "1" << 1.0 << false;
        QTest::newRow("a quantity that is no number counts as 0")
            << "tap 302" << "abc" << 1.0 << QStringList{noticeText(kTitle, "A quantidade informada é inválida")}
            << "" << "1" << 1.0 << false;
        // 1 x 1.5 gives 1.5, which a product sold by the unit can't have. The field alone would
        // pass; it is the product of field and multiplier that is checked.
        QTest::newRow("1,5* on a unit product")
            << "tap 302" << "1" << 1.5
            << QStringList{noticeText(kTitle, "A quantidade informada para a unidade é inválida")} << "" << "1" << 1.0
            << false;
        // Product 601 is sold by weight and opens the converter. Cancelling it must not bring up
        // the general failure notice as well.
        QTest::newRow("a cancelled converter shows only its own notice")
            << "tap 601" << "1" << 1.0
            << QStringList{noticeText("Inserção cancelada", "A conversão de quantidade foi cancelada")} << "" << "1"
            << 1.0 << false;
    }
    void outcomes()
    {
        QFETCH(QString, input);
        QFETCH(QString, field);
        QFETCH(double, multiplier);
        QFETCH(QStringList, shown);
        QFETCH(QString, dialog);
        QFETCH(QString, fieldAfter);
        QFETCH(double, multiplierAfter);
        QFETCH(bool, pendingTab);
        // No usable layout: the back office's scale mark cannot be decoded.
        setLabelLayout("treze", QStringLiteral("peso"));
        // A precondition of the label row: with a usable configuration the code would be decoded
        // and no refusal shown.
        QVERIFY(!globalNotifier().balancaEtiquetaConfig());
        setQuantity(field, multiplier);

        const QString value = input.section(QLatin1Char(' '), 1);
        std::shared_ptr<Finished> finished;
        if (input == QLatin1String("nothing"))
            finished = start({});
        else if (input.startsWith(QLatin1String("tap")))
            finished = tap(catalogue(value.toLongLong()));
        else
            finished = typed(value);

        // The flow waits for the converter's answer, so it is cancelled here before finish() waits
        // for the end.
        if (input == QLatin1String("tap 601")) {
            QTRY_VERIFY(dialogContent<PriceConverterDialog>());
            dialogContent<PriceConverterDialog>()->cancel();
        }
        // The text is checked while the dialog is open, and Esc then closes it so that the attempt
        // can end.
        if (!dialog.isEmpty()) {
            QTRY_VERIFY(shell());
            QVERIFY2(dialogTexts().contains(dialog), qPrintable(dialogTexts().join(QLatin1Char('|'))));
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        }
        finish(finished);
        QCOMPARE(notices(), shown);
        QVERIFY(!shell());
        QCOMPARE(InvoiceController::amountController().text(), fieldAfter);
        QCOMPARE(InvoiceController::storedValue(), multiplierAfter);
        QCOMPARE(invoiceProductNotifier().isPendingTab(), pendingTab);
        // Holds for every row: none of these ways out leaves an item in the pending list.
        QCOMPARE(pending(), QStringList{});
    }

    // ---- scale labels: 13 digits, prefix 2, code at 2 (5 digits), value at 8 (5 digits, 3 decimals) ----

    void scaleLabels_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("capture");
        QTest::addColumn<Json>("products");   // added to the stock
        QTest::addColumn<Json>("barcodes");   // the back office's own barcodes
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("shown");   // the notice's message or a text of the dialog; "" none

        // Read with the layout above: code "01234", so 1234, and value "01500", so 1.500 at 3
        // decimals. It is 1.5 KG under "peso" and 1,50 in money under "valor".
        const QString label = QStringLiteral("2012345015009");
        const Json none = Json::array();
        // The full stop at its end matters: scaleLabels() takes a text that ends with one for a
        // dialog and the others for notices.
        const QString notPositive = QStringLiteral("A etiqueta deve informar produto e peso/valor positivos.");
        // The barcode is looked up first and the label decoded after that. The weight 1.5 is the
        // quantity, although the test has 5 in the field and a multiplier of 3.
        QTest::newRow("a weight label adds its weight whatever was typed")
            << label << "peso" << Json::array({scaleCoded()}) << none
            << QStringList{lookup(label), byScaleCode("1234")} << QStringList{"4321 x1.5 @10 V"} << "";
        // The label says 1,50 and the product costs 10,00 per KG: 1.5 / 10 = 0.15.
        QTest::newRow("a price label buys its quantity")
            << label << "valor" << Json::array({scaleCoded()}) << none
            << QStringList{lookup(label), byScaleCode("1234")} << QStringList{"4321 x0.15 @10 V"} << "";
        // The search by scale code comes first and finds nothing, then the same number is tried as
        // an id.
        QTest::newRow("no scale code: found by id")
            << label << "peso" << Json::array({idCoded()}) << none
            << QStringList{lookup(label), byScaleCode("1234"), byId(1234)} << QStringList{"1234 x1.5 @10 V"} << "";
        QTest::newRow("neither found")
            << label << "peso" << none << none << QStringList{lookup(label), byScaleCode("1234"), byId(1234)}
            << QStringList{} << "Produto de balança não encontrado";
        // Positions 2 to 6 are zeros. The label is refused once the barcode lookup has missed,
        // with no search for code 0.
        QTest::newRow("product code all zeros")
            << "2000000015009" << "peso" << Json::array({scaleCoded()}) << none
            << QStringList{lookup("2000000015009")} << QStringList{} << notPositive;
        // The same refusal for the other half: the code 1234 is good, but positions 8 to 12 hold
        // zeros, and so no product is searched for.
        QTest::newRow("value all zeros")
            << "2012345000009" << "peso" << Json::array({scaleCoded()}) << none
            << QStringList{lookup("2012345000009")} << QStringList{} << notPositive;
        // Found nowhere, the code is looked up once more before giving up.
        QTest::newRow("a letter makes it no label")
            << "20123A5015009" << "peso" << Json::array({scaleCoded()}) << none
            << QStringList{lookup("20123A5015009"), lookup("20123A5015009")} << QStringList{}
            << "Produto não encontrado";
        // Product 888 owns the whole code as its barcode, so it is added like any other product
        // and the typed quantity counts: 5 x 3 = 15.
        QTest::newRow("a plain barcode of the back office is not decoded")
            << label << "peso" << Json::array({scaleCoded(), product(888, "Pão de queijo", 1, 4.0, {{"codigoBarra", label.toStdString()}})})
            << none << QStringList{lookup(label)} << QStringList{"888 x15 @4 V"} << "";
        // The barcode belongs to product 888, but isBalanca sends it to the label path: the item
        // added is 4321 with the label's weight, and 888 is left out.
        QTest::newRow("a code the back office marks as a label is decoded")
            << label << "peso" << Json::array({scaleCoded(), product(888, "Pão de queijo", 1, 4.0)})
            << Json::array({Json{{"codigoBarra", label.toStdString()}, {"produtoId", 888}, {"isBalanca", true}}})
            << QStringList{lookup(label), byScaleCode("1234")} << QStringList{"4321 x1.5 @10 V"} << "";
    }
    void scaleLabels()
    {
        QFETCH(QString, code);
        QFETCH(QString, capture);
        QFETCH(Json, products);
        QFETCH(Json, barcodes);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, added);
        QFETCH(QString, shown);
        setLabelLayout(13, capture);
        for (const Json &entry : products)
            office().state()["produtos"].push_back(entry);
        // Replaces the back office's own barcodes altogether, so a row knows exactly which ones
        // exist; the products above are added to the stock already there.
        office().state()["codigosBarras"] = barcodes;
        // Makes 15 when multiplied, far from the quantities on the labels, so a label that let the
        // typed quantity in would be noticed.
        setQuantity(QStringLiteral("5"), 3);

        const std::shared_ptr<Finished> finished = typed(code);
        // Tells dialog from notice by the final full stop of the expected text, so a new row has
        // to keep to that.
        const bool dialog = shown.endsWith(QLatin1Char('.'));
        if (dialog) {
            // The error dialog of the attempt, with the failure's text over its trace.
            QTRY_VERIFY(shell());
            const QStringList texts = dialogTexts();
            QVERIFY2(texts.contains(kTitle), qPrintable(texts.join(QLatin1Char('|'))));
            QVERIFY2(std::any_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return t.startsWith(shown); }),
                     qPrintable(texts.join(QLatin1Char('|'))));
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        }
        finish(finished);
        QCOMPARE(productRequests(), requests);
        QCOMPARE(pending(), added);
        // A failure shows itself once: what came up as a dialog must not be repeated as a notice.
        QCOMPARE(notices(), shown.isEmpty() || dialog ? QStringList{} : QStringList{noticeText(kTitle, shown)});
        // An add resets field and multiplier even when the label supplied the quantity and neither
        // was used.
        if (!added.isEmpty()) {
            QCOMPARE(InvoiceController::amountController().text(), QStringLiteral("1"));
            QCOMPARE(InvoiceController::storedValue(), 1.0);
        }
    }

    // ---- the quantity field, the multiplier and the converter ----

    void quantities_data()
    {
        QTest::addColumn<qint64>("tapped");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("multiplier");
        QTest::addColumn<bool>("converter");
        QTest::addColumn<QStringList>("added");

        // 2 x 3 = 6. The converter is switched on here, but a product sold by the unit goes past
        // it, so the flow ends without an answer.
        QTest::newRow("multiplier 3 with the field at 2") << qint64(302) << "2" << 3.0 << true << QStringList{"302 x6 @12 V"};
        // The field takes a decimal comma, here and in the row for metres; the next row has a
        // point instead and must be read just as well.
        QTest::newRow("kilograms with the converter off take the field")
            << qint64(601) << "0,75" << 1.0 << false << QStringList{"601 x0.75 @59.9 V"};
        // 0.5 x 3 = 1.5, a fraction that a product sold by weight may have, unlike the unit
        // product in outcomes().
        QTest::newRow("kilograms with the converter off are multiplied")
            << qint64(601) << "0.5" << 3.0 << false << QStringList{"601 x1.5 @59.9 V"};
        QTest::newRow("metres with the converter off") << qint64(603) << "2,5" << 1.0 << false << QStringList{"603 x2.5 @39.9 V"};
        // The converter opens at field x multiplier; what it confirms is not multiplied again.
        QTest::newRow("the converter's quantity is taken as it is")
            << qint64(601) << "1" << 2.0 << true << QStringList{"601 x2 @59.9 V"};
    }
    void quantities()
    {
        QFETCH(qint64, tapped);
        QFETCH(QString, field);
        QFETCH(double, multiplier);
        QFETCH(bool, converter);
        QFETCH(QStringList, added);
        // Written before the tap, as the flow decides during the add whether to open the
        // converter.
        test::waitFor(Memory1::write(Keys::hasPriceConversion, converter));
        setQuantity(field, multiplier);

        const std::shared_ptr<Finished> finished = tap(catalogue(tapped));
        // Product 601 is the one in these rows that opens the converter. It is confirmed untouched
        // at 1 x 2 = 2; were the multiplier applied again, the item would have 4.
        if (converter && tapped == 601) {
            QTRY_VERIFY(dialogContent<PriceConverterDialog>());
            dialogContent<PriceConverterDialog>()->confirm();
        }
        finish(finished);
        QCOMPARE(pending(), added);
        QCOMPARE(notices(), QStringList{});
        QCOMPARE(InvoiceController::amountController().text(), QStringLiteral("1"));
        QCOMPARE(InvoiceController::storedValue(), 1.0);
    }

    // A barcode that stands for half a unit at 12,00: the field at 2 adds one, at the
    // barcode's price, without the converter; the item's POST names the price and the code.
    void referenceBarcode()
    {
        office().state()["codigosBarras"].push_back(Json{{"codigoBarra", "7890000009990"},
                                                         {"produtoId", 601},
                                                         {"quantidadeReferencia", 0.5},
                                                         {"valorUnitarioReferencia", 12.0}});
        // The field counts how often the barcode is taken: 2 x 0.5 = 1 KG, at the barcode's 12,00
        // and not the product's 59,90.
        setQuantity(QStringLiteral("2"), 1);
        finish(typed(QStringLiteral("7890000009990")));
        // 601 would open the converter on a plain tap. finish() has returned without anyone
        // confirming, so the flow didn't wait for one.
        QVERIFY(!dialogContent<PriceConverterDialog>());
        QCOMPARE(pending(), QStringList{"601 x1 @12 R"});

        test::waitFor(Memory1::write(Keys::employeeId, Json(10)));
        // The sale the item is posted to has to exist at the back office, and the table below
        // refers to it by the same id, 55.
        office().state()["vendas"] = Json::array({test::openSaleOfType(5, 55, "007")});
        const TableModel table(Orcamento{.id = 55, .tipoPedido = 5}, TableStatus::busy, 7, 5);
        test::waitFor(InvoiceRepository::addItemList({}, localProducts().items(), table));
        const QList<FakeRequest> posts = office().requestsTo("POST", QStringLiteral("/vendas/venda/55/item"));
        QCOMPARE(posts.size(), 1);
        const Json body = posts[0].json();
        // Picks four fields from the body; one that is missing becomes null and shows up in the
        // comparison.
        const Json sent{{"tipoPreco", body.value("tipoPreco", Json())},
                        {"codigoBarrasReferencia", body.value("codigoBarrasReferencia", Json())},
                        {"valorUnitario", body.value("valorUnitario", Json())},
                        {"quantidade", body.value("quantidade", Json())}};
        // Compared as text, so the order of the keys above has to match, and 1.0 is told apart
        // from 1: price and quantity must be sent as decimal numbers.
        QCOMPARE(QString::fromStdString(sent.dump()),
                 QStringLiteral(R"({"tipoPreco":"R","codigoBarrasReferencia":"7890000009990","valorUnitario":12.0,"quantidade":1.0})"));
    }

    // ---- additionals ----

    void additionals_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("added");
        // Leaving this dialog doesn't cancel the add, unlike cancelling the converter, which adds
        // nothing.
        QTest::newRow("Esc adds the product without additionals") << "esc" << QStringList{"101 x1 @54.9 V"};
        // Listed by description: Couve refogada (62), then Farofa extra (61).
        QTest::newRow("chosen quantities, one taken back to 0") << "choose" << QStringList{"101 x1 @54.9 V +61x2"};
    }
    void additionals()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, added);
        const std::shared_ptr<Finished> finished = tap(catalogue(101));
        QTRY_VERIFY(dialogContent<AddtionalsDialogContent>());
        AddtionalsDialogContent *content = dialogContent<AddtionalsDialogContent>();
        if (answer == QLatin1String("esc")) {
            QTest::keyClick(m_window.window.get(), Qt::Key_Escape);
        } else {
            // The first number is the row in the dialog, the second the change. Row 0 goes up and
            // back to 0 and must not appear in the item; row 1 ends at 2, giving "+61x2".
            content->changeQuantity(0, 1);
            content->changeQuantity(0, -1);
            content->changeQuantity(1, 2);
            content->confirm();
        }
        finish(finished);
        QCOMPARE(pending(), added);

        // The same product again within 180 s: its additionals come from the cache.
        const std::shared_ptr<Finished> again = tap(catalogue(101));
        QTRY_VERIFY(dialogContent<AddtionalsDialogContent>());
        dialogContent<AddtionalsDialogContent>()->leave();
        finish(again);
        // One request for two dialogs: the second tap was served from the cache that init() had
        // emptied.
        QCOMPARE(requestsTo(QStringLiteral("/estoque/produto/101/produtoadicional/getAdicionaisProduto")), 1);
        // The second add of the same product makes a line of its own and is not merged into the
        // first.
        QCOMPARE(pending().size(), 2);
    }

    // After an add: the field at "1", the multiplier 1, the pending tab, and the pending
    // list asked to show its end once it has had time to lay the item out.
    void afterAnAdd()
    {
        // The scrolls asked for by the adds of earlier tests happen first.
        QTest::qWait(350);
        // Created after the wait, so the late scroll requests of other tests aren't counted as
        // this one's.
        QSignalSpy scrolled(&localProductsScrollController(), &ScrollController::endRequested);
        setQuantity(QStringLiteral("2"), 2);
        QElapsedTimer clock;
        clock.start();
        finish(tap(catalogue(302)));
        // 2 x 2 = 4, and both inputs must be back at 1 below.
        QCOMPARE(pending(), QStringList{"302 x4 @12 V"});
        QCOMPARE(InvoiceController::amountController().text(), QStringLiteral("1"));
        QCOMPARE(InvoiceController::storedValue(), 1.0);
        QVERIFY(invoiceProductNotifier().isPendingTab());
        // The add is over but the scroll hasn't been asked for yet; it comes later, by a delay
        // that doesn't hold up the flow.
        QCOMPARE(scrolled.size(), 0);
        QTRY_COMPARE(scrolled.size(), 1);
        // The clock was started before the tap, so the time includes the add itself. The check is
        // a lower bound: a request that came at once would fail it.
        QVERIFY2(clock.elapsed() >= 290, qPrintable(QString::number(clock.elapsed())));
    }

    // ---- removing ----

    void remove_data()
    {
        QTest::addColumn<qint64>("removed");
        QTest::addColumn<QString>("answer");  // "confirm", "decline", "clear then confirm"; "" no dialog
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("pendingTab");

        // Product 302 is there twice with different quantities, so the rows can tell which of the
        // two was removed.
        const QStringList all{"302 x1 @12 V", "101 x1 @54.9 V", "302 x2 @12 V"};
        // The search goes from the end: the line with quantity 2 leaves and the first one stays.
        // Having removed something, the flow switches to the pending tab, which the other rows
        // must not do.
        QTest::newRow("a product twice loses its later item")
            << qint64(302) << "confirm" << QStringList{"302 x1 @12 V", "101 x1 @54.9 V"} << QStringList{} << true;
        QTest::newRow("declined") << qint64(302) << "decline" << all << QStringList{} << false;
        // No question is asked for a product that isn't in the list; the notice has a title and an
        // empty message.
        QTest::newRow("not pending")
            << qint64(303) << "" << all << QStringList{noticeText("Produto não está nos pendentes", "")} << false;
        // The item is gone by the time the answer comes. The confirmation must then do nothing: no
        // notice and no change of tab.
        QTest::newRow("the list emptied while asking") << qint64(302) << "clear then confirm" << QStringList{}
                                                       << QStringList{} << false;
    }
    void remove()
    {
        QFETCH(qint64, removed);
        QFETCH(QString, answer);
        QFETCH(QStringList, left);
        QFETCH(QStringList, shown);
        QFETCH(bool, pendingTab);
        // Added straight to the list and not through onAddProduct, so no notice, dialog or change
        // of tab comes before the removal.
        localProducts().addProduct(catalogue(302), 1, AdditionalQuantities{});
        localProducts().addProduct(catalogue(101), 1, AdditionalQuantities{});
        localProducts().addProduct(catalogue(302), 2, AdditionalQuantities{});

        // Tracked as in start(), but awaited directly further down, because finish() would also
        // demand a focus request for the search field.
        auto finished = std::make_shared<Finished>();
        m_tasks.push_back(track(onRemoveProduct(catalogue(removed)), finished));
        if (!answer.isEmpty()) {
            QTRY_VERIFY(shell());
            const QStringList texts = dialogTexts();
            // The question has to name the product, so that the user sees which item is about to
            // go.
            for (const QString &text : {QStringLiteral("Remover produto"), catalogue(removed).descricao.value_or(QString()),
                                        QStringLiteral("Remover o item da lista de pendentes?")})
                QVERIFY2(texts.contains(text), qPrintable(texts.join(QLatin1Char('|'))));
            if (answer.startsWith(QLatin1String("clear")))
                localProducts().clearProductList();
            // Enter confirms and Esc declines. In the "clear" row the list has been emptied just
            // before, while the dialog was still open.
            QTest::keyClick(m_window.window.get(), answer == QLatin1String("decline") ? Qt::Key_Escape : Qt::Key_Return);
        }
        QTRY_VERIFY(finished->done);
        QVERIFY(!shell());
        QCOMPARE(pending(), left);
        QCOMPARE(notices(), shown);
        QCOMPARE(invoiceProductNotifier().isPendingTab(), pendingTab);
    }
};

// Supplies main() with a QApplication. The generated .moc comes last because it needs the complete
// class defined above.
QTEST_MAIN(TestAddProduct)
#include "tst_add_product.moc"
