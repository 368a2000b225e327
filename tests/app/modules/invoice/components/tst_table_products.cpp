// The side panel's item lists: the pending lines with their totals and edits (quantity,
// observation, a manual price under the supervisor's authorisation against the fake back
// office, removal), the footer's pending total, scrolling to the newest item, the tabs
// following the pending-tab flag, and the panel grabbed in both themes.

#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/state/tab_controller.h"
#include "app/core/values/formatters.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/invoice/components/table_history_products.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/components/table_products.h"
#include "app/modules/invoice/pending_items_station.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_control.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/themed_text.h"
#include "support/real_look.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeRequest;
using fakes::Json;

// QTest keeps the cells of a data table in QVariants, so Json has to be declared a metatype before
// addColumn<Json> can take the product fields and the additionals. The macro specialises a Qt
// template, which is why it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Json)

namespace {

// Starts from a complete unit product, Feijoada 101 at 10,00, and lays the given fields over it,
// so a test names just what differs: {"unidadeId", 2} alone turns it into a KG product that keeps
// its id, name and price. The JSON then goes through ProductPricing::fromJson, so price data such
// as valorPromocao is decoded along with the plain fields.
Produto product(Json fields = Json::object())
{
    Json json{{"id", 101}, {"descricao", "Feijoada"}, {"unidadeId", 1}, {"valorVenda", 10.0}};
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // A discarded value is the marker for "leave this key out". A null would stay in the JSON
        // as a present key, which is a different input from the missing unit that the "no unit"
        // row needs.
        if (it.value().is_discarded())
            json.erase(it.key());
        else
            json[it.key()] = it.value();
    }
    return ProductPricing::fromJson(json);
}

// Expected amounts are built with the formatter and not written out, so the comparisons are about
// the value and don't depend on how a currency text is spelled. Rows that need other decimals call
// toMoney with the count themselves.
QString money(double value)
{
    return DoubleFormater::toMoney(value);
}

} // namespace

// Each test puts products straight into the global localProducts() list, opens the panel on it
// with openPanel() and then works the tiles and dialogs with mouse and key events. Results are
// checked on both sides: the item in the list and the texts of its tile. The list, the tab
// notifier and the decimals setting are globals that live outside the class, while the station
// with its window is built anew for every data row.
class TestTableProducts : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PendingItemsStation> m_station;
    // The panel is a child of the page's holder widget and is deleted with it, so this is a
    // QPointer that turns null by itself. Its being non-null is also how openPanel() learns that
    // the page has been built. The test must not delete it.
    QPointer<TableInfosSection> m_panel;

    fakes::FakeBackOffice &office() const { return m_station->office(); }
    AppDialogShell *dialog() const { return m_station->dialog(); }
    QString dialogTitle() const { return m_station->dialogTitle(); }
    QString dialogSubtitle() const { return m_station->dialogSubtitle(); }

    // Sets the tab flag first, then pushes a page that holds nothing but the panel, and returns
    // once the panel exists and its tab controller has come to rest. Products may be added before
    // or after the call; pendingTotal() depends on adding them after.
    TableInfosSection *openPanel(bool isHistory = false)
    {
        const TableModel table(std::nullopt, TableStatus::open, 3, 5);
        // As after an add: the panel shows the pending items.
        invoiceProductNotifier().changeProductListTab(!isHistory);
        // The builder captures the table by value because it may run after push() has returned,
        // when the locals here could be gone. That possible delay is also why the panel's
        // existence is waited for below.
        auto route = Route::page(QStringLiteral("panel"), [this, table, isHistory] {
            auto *holder = new QWidget;
            m_panel = new TableInfosSection(table, isHistory, holder);
            // At 420 by 820 from (20, 20) the panel ends at (440, 840), inside the 900 by 900
            // window. The fixed height is what makes a long list overflow:
            // scrollsToTheNewestItem() and grab() both need a scroll bar with somewhere to go.
            m_panel->setGeometry(QRect(QPoint(20, 20), QSize(420, 820)));
            return holder;
        });
        [[maybe_unused]] auto pushed = m_station->window.navigator->push(std::move(route));
        (void)QTest::qWaitFor([this] { return !m_panel.isNull(); });
        (void)QTest::qWaitFor([this] { return !m_panel->tabController()->indexIsChanging(); });
        return m_panel;
    }

    // Null in the history view, where the panel has no pending list (see tabs()), so this and
    // tile() are for panels opened with isHistory false.
    TableLocalProducts *pendingList() const { return m_panel->tableProducts()->localItems(); }
    // Looks the tile up again on every call, so a test that has just edited an item gets the tile
    // the list holds now. An index past the end gives null, which lets callers poll with tile() &&
    // tile()->isVisible() while the list catches up.
    LocalProductItemTile *tile(int index = 0) const
    {
        const auto &tiles = pendingList()->tiles();
        return index < int(tiles.size()) ? tiles[std::size_t(index)] : nullptr;
    }

    // Types into the open dialog's field and confirms with Enter in the field.
    void answer(const QString &fieldName, const QString &text)
    {
        QTRY_VERIFY(dialog());
        // The field is found by object name inside the open dialog, so a dialog of another kind
        // fails here with the name that was looked for.
        auto *field = dialog()->findChild<AppTextfieldAtom *>(fieldName);
        QVERIFY2(field, qPrintable(fieldName));
        // setText replaces the value the dialog opened with; nothing is appended to it. The real
        // typing path, with focus and selection, is covered by typedIntoTheDialogsField().
        field->controller()->setText(text);
        QTest::keyClick(field->editor(), Qt::Key_Return);
        QTRY_VERIFY(!dialog());
    }

    // For dialogs without a field, such as the removal question: clicks the primary button and
    // waits until the dialog is gone, so the caller can check the list at once. As in answer(), a
    // failed check normally leaves just this helper, and the calling test runs on to its own next
    // check.
    void confirmDialog()
    {
        QTRY_VERIFY(dialog());
        auto *confirm = dialog()->findChild<AppDialogPrimaryButton *>();
        QVERIFY(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(!dialog());
    }

    // The "objeto" of each identification request the fake back office received, in order. It
    // names the routine the authorisation was asked for, and a request without it gives an empty
    // string, so it still shows up as an extra entry.
    QStringList validations() const
    {
        QStringList out;
        for (const FakeRequest &request :
             office().requestsTo("POST", QStringLiteral("/sistema/permissao/validarIdentificacao")))
            out << QString::fromStdString(request.json().value("objeto", std::string()));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(test::installRealLook());
        // Shortens the tab animation for the whole run, as openPanel() and the tab tests wait
        // until indexIsChanging() is false.
        TabController::setAnimationDuration(40ms);
    }

    void init() { m_station = std::make_unique<test::PendingItemsStation>(QSize(900, 900)); }

    void cleanup()
    {
        m_station.reset();
        // The decimals belong to a global notifier that outlives the station. Without this the row
        // with 3 value decimals would change the amounts of the tests that run after it; here it
        // is undone even when the row fails.
        globalNotifier().setCasasDecimaisValor(2);
    }

    // ---- a pending line and its edits

    void pendingLine_data()
    {
        QTest::addColumn<Json>("fields");          // over a unit product 101 at 10,00
        QTest::addColumn<double>("quantity");
        QTest::addColumn<Json>("additionals");     // [[{adicional}, quantity], ...]
        QTest::addColumn<int>("valueDecimals");
        QTest::addColumn<QString>("action");       // "plus", "minus", "amount <typed>", "observation <typed>"
        QTest::addColumn<double>("quantityAfter");
        QTest::addColumn<QStringList>("shown");    // note | price line | quantity | total | observation
        QTest::addColumn<bool>("minusEnabled");

        // An empty array means that addProduct gets no additionals at all (nullopt), which
        // pendingLine() tells apart from an empty list.
        const Json none = Json::array();
        const Json kg{{"unidadeId", 2}, {"valorVenda", 40.0}};
        // 3 x 10,00 plus 2 x 1,50 makes 33,00. Were the additional charged for every unit of the
        // product, the total would be 3 x 13,00 = 39,00.
        QTest::newRow("an additional counts once, not per unit")
            << Json::object() << 3.0
            << Json::array({Json::array({Json{{"id", 9}, {"descricao", "Bacon"}, {"valorUnitario", 1.5}}, 2.0})}) << 2
            << QString() << 3.0
            << QStringList{QString(), QStringLiteral("101 · ") + money(10) + QStringLiteral(" / UN"), QStringLiteral("3"),
                           money(33), QStringLiteral("Adicionar observação")}
            << true;
        // 0.5 x 40,00 = 20,00. The last column is false because the tile offers no usable minus
        // button for this line, whether it has none or a disabled one.
        QTest::newRow("a KG quantity reads with three decimals")
            << kg << 0.5 << none << 2 << QString() << 0.5
            << QStringList{QString(), QStringLiteral("101 · ") + money(40) + QStringLiteral(" / KG"),
                           QStringLiteral("0,500 KG"), money(20), QStringLiteral("Adicionar observação")}
            << false;
        QTest::newRow("typing 0,75 sets 0.75")
            << kg << 0.5 << none << 2 << QStringLiteral("amount 0,75") << 0.75
            << QStringList{QString(), QStringLiteral("101 · ") + money(40) + QStringLiteral(" / KG"),
                           QStringLiteral("0,750 KG"), money(30), QStringLiteral("Adicionar observação")}
            << false;
        // Zero is no way to remove a line: the dialog closes, the quantity stays 2 and the total
        // 20,00. Removal has its own button and question.
        QTest::newRow("typing 0 changes nothing")
            << Json::object() << 2.0 << none << 2 << QStringLiteral("amount 0") << 2.0
            << QStringList{QString(), QStringLiteral("101 · ") + money(10) + QStringLiteral(" / UN"), QStringLiteral("2"),
                           money(20), QStringLiteral("Adicionar observação")}
            << true;
        QTest::newRow("an unreadable quantity changes nothing")
            << kg << 0.5 << none << 2 << QStringLiteral("amount abc") << 0.5
            << QStringList{QString(), QStringLiteral("101 · ") + money(40) + QStringLiteral(" / KG"),
                           QStringLiteral("0,500 KG"), money(20), QStringLiteral("Adicionar observação")}
            << false;
        // Also checks, before the click, that minus is disabled at 1, so the button can't bring a
        // line to 0.
        QTest::newRow("at 1 only more: Aumentar gives 2")
            << Json::object() << 1.0 << none << 2 << QStringLiteral("plus") << 2.0
            << QStringList{QString(), QStringLiteral("101 · ") + money(10) + QStringLiteral(" / UN"), QStringLiteral("2"),
                           money(20), QStringLiteral("Adicionar observação")}
            << true;
        QTest::newRow("Diminuir takes one")
            << Json::object() << 3.0 << none << 2 << QStringLiteral("minus") << 2.0
            << QStringList{QString(), QStringLiteral("101 · ") + money(10) + QStringLiteral(" / UN"), QStringLiteral("2"),
                           money(20), QStringLiteral("Adicionar observação")}
            << true;
        // "observation " is 12 characters long and everything after it is typed, so the field gets
        // the text with two blanks on either side and the item must keep "sem cebola".
        QTest::newRow("an observation is trimmed")
            << Json::object() << 1.0 << none << 2 << QStringLiteral("observation   sem cebola  ") << 1.0
            << QStringList{QString(), QStringLiteral("101 · ") + money(10) + QStringLiteral(" / UN"), QStringLiteral("1"),
                           money(10), QStringLiteral("sem cebola")}
            << false;
        // Three blanks are typed. The item then holds an observation that is present but empty,
        // not a missing one, and the tile shows its invitation to add one all the same.
        QTest::newRow("an observation of blanks is stored empty")
            << Json::object() << 1.0 << none << 2 << QStringLiteral("observation    ") << 1.0
            << QStringList{QString(), QStringLiteral("101 · ") + money(10) + QStringLiteral(" / UN"), QStringLiteral("1"),
                           money(10), QStringLiteral("Adicionar observação")}
            << false;
        // The discarded value makes product() drop the unit. The quantity then reads "2" like that
        // of a unit product, with no decimals and no unit after it.
        QTest::newRow("no unit: the price line ends with the slash")
            << Json{{"unidadeId", Json(Json::value_t::discarded)}} << 2.0 << none << 2 << QString() << 2.0
            << QStringList{QString(), QStringLiteral("101 · ") + money(10) + QStringLiteral(" / "), QStringLiteral("2"),
                           money(20), QStringLiteral("Adicionar observação")}
            << true;
        // The line total at the configured decimals; the promotion note at the engine's 2.
        QTest::newRow("3 value decimals")
            << Json{{"valorPromocao", 8.9999}} << 1.0 << none << 3 << QString() << 1.0
            << QStringList{QStringLiteral("Promoção: ") + DoubleFormater::toMoney(10, 3) + QStringLiteral(" → ")
                               + DoubleFormater::toMoney(8.99, 3),
                           QStringLiteral("101 · ") + DoubleFormater::toMoney(10, 3) + QStringLiteral(" / UN"),
                           QStringLiteral("1"), DoubleFormater::toMoney(8.999, 3), QStringLiteral("Adicionar observação")}
            << false;
    }

    // Adds the row's product, does at most one action on its tile, then checks the stored item
    // first and the tile's texts second. Checking both shows whether a wrong amount comes from the
    // data or from its display.
    void pendingLine()
    {
        QFETCH(Json, fields);
        QFETCH(double, quantity);
        QFETCH(Json, additionals);
        QFETCH(int, valueDecimals);
        QFETCH(QString, action);
        QFETCH(double, quantityAfter);
        QFETCH(QStringList, shown);
        QFETCH(bool, minusEnabled);

        // Set before the product is added and the panel built, so both work with the row's
        // decimals. With 3 of them the promotion 8.9999 is charged as 8.999, cut and not rounded
        // up to 9.000, while the note above the line shows the 8.99 that 2 decimals leave.
        globalNotifier().setCasasDecimaisValor(valueDecimals);
        std::optional<AdditionalQuantities> chosen;
        if (!additionals.empty()) {
            chosen.emplace();
            for (const Json &pair : additionals)
                chosen->push_back({Adicional::fromJson(pair[0]), pair[1].get<double>()});
        }
        localProducts().addProduct(product(fields), quantity, chosen);
        openPanel();
        QVERIFY(tile());
        // The object name is built from the tile's place in the list and the product id: first
        // line, product 101.
        QCOMPARE(tile()->objectName(), QStringLiteral("local-0-101"));

        if (action == QLatin1String("plus")) {
            // Holds because the row that presses plus starts at quantity 1; a new "plus" row with
            // a higher start would fail here.
            QVERIFY(!tile()->minusButton()->isEnabled());
            QTest::mouseClick(tile()->plusButton(), Qt::LeftButton);
        } else if (action == QLatin1String("minus")) {
            QTest::mouseClick(tile()->minusButton(), Qt::LeftButton);
        } else if (action.startsWith(QLatin1String("amount "))) {
            QTest::mouseClick(tile()->quantityControl(), Qt::LeftButton);
            QTRY_COMPARE(dialogTitle(), QStringLiteral("Quantidade"));
            QCOMPARE(dialogSubtitle(), QStringLiteral("Feijoada · ") + tile()->unit());
            // The dialog must open with the quantity as the tile shows it, before answer()
            // replaces it.
            QCOMPARE(dialog()->findChild<AppTextfieldAtom *>(QStringLiteral("amountField"))->text(), tile()->quantityText());
            // "amount " takes 7 characters; the rest is typed as it stands, decimal comma
            // included.
            answer(QStringLiteral("amountField"), action.mid(7));
        } else if (action.startsWith(QLatin1String("observation "))) {
            QTest::mouseClick(tile()->observationRow(), Qt::LeftButton);
            QTRY_COMPARE(dialogTitle(), QStringLiteral("Observação do item"));
            answer(QStringLiteral("itemObservationField"), action.mid(12));
        }

        // An edit has to change the item in place: still one line, neither a second one nor none.
        QCOMPARE(localProducts().items().size(), std::size_t(1));
        const LocalProductItem &item = localProducts().items()[0];
        QCOMPARE(item.quantity, quantityAfter);
        if (action.startsWith(QLatin1String("observation ")))
            QCOMPARE(item.observation, std::optional<QString>(action.mid(12).trimmed()));
        // Guards the additionals through an edit: no additionals must not become an empty list,
        // and chosen ones must not get lost.
        QCOMPARE(item.additionals.has_value(), chosen.has_value());

        // The list may still be updating its tiles after the edit, so the tile is awaited and
        // fetched again before its texts are read.
        QTRY_VERIFY(tile() && tile()->isVisible());
        LocalProductItemTile *line = tile();
        // The order is that of the "shown" column. The unit is joined to the quantity for decimal
        // lines alone, giving "0,500 KG" but plain "3".
        const QStringList actual{line->priceNoteText(), line->priceLineText(),
                                 line->quantityText() + (line->isDecimal() ? QLatin1Char(' ') + line->unit() : QString()),
                                 line->totalText(), line->observationText()};
        QCOMPARE(actual, shown);
        QCOMPARE(line->titleText(), QStringLiteral("Feijoada"));
        // A tile without a minus button counts as one whose button is disabled, so the column
        // serves both kinds of line.
        QCOMPARE(line->minusButton() ? line->minusButton()->isEnabled() : false, minusEnabled);
        if (chosen)
            QCOMPARE(line->additionalRows(),
                     QStringList{QStringLiteral("2× |Bacon|") + DoubleFormater::toMoney(3, valueDecimals)});
    }

    // ---- the edit dialogs take the keyboard

    // Each edit dialog opens with the old value selected in its field, and the keys typed
    // go there: real key presses replace the old value, and Enter confirms what was typed.
    void typedIntoTheDialogsField_data()
    {
        // Each row names the part of the tile to click, the dialog's title, the field's object
        // name and the keys to type.
        QTest::addColumn<QString>("opens");   // "amount", "observation" or "price"
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("Quantidade") << "amount" << "Quantidade" << "amountField" << "0,75";
        QTest::newRow("Observação do item") << "observation" << "Observação do item" << "itemObservationField"
                                            << "sem gelo";
        QTest::newRow("Valor unitário") << "price" << "Valor unitário" << "valueField" << "7,50";
    }

    void typedIntoTheDialogsField()
    {
        QFETCH(QString, opens);
        QFETCH(QString, title);
        QFETCH(QString, field);
        QFETCH(QString, typed);

        // A KG product at 0.5, so that the typed 0,75 is a valid quantity and differs from the old
        // one.
        localProducts().addProduct(product({{"unidadeId", 2}, {"valorVenda", 10.0}}), 0.5);
        openPanel();
        QVERIFY(tile());
        if (opens == QLatin1String("amount"))
            QTest::mouseClick(tile()->quantityControl(), Qt::LeftButton);
        else if (opens == QLatin1String("observation"))
            QTest::mouseClick(tile()->observationRow(), Qt::LeftButton);
        else
            QTest::mouseClick(tile()->priceLine(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE(dialogTitle(), title);
        auto *input = dialog()->findChild<AppTextfieldAtom *>(field);
        QVERIFY(input);
        // The title can be there before the field has the focus, and keys sent too early would
        // miss it. The keys below go to whatever widget has the focus, not to the field by name,
        // so the test fails if the dialog doesn't take the keyboard.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(input->editor()));
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // Equal to the typed text alone, which proves that the old value was selected: with the
        // cursor merely placed in the field, the old digits would still be there next to the new
        // ones.
        QCOMPARE(input->text(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!dialog());

        // A price goes on to the authorisation after its dialog closes, so the item changes later
        // than the other edits do. The price comparison below therefore polls and reads the item
        // from the list on each try.
        if (opens == QLatin1String("price"))
            QTRY_VERIFY(m_station->window.navigator->topRoute()->kind() != Route::Kind::Modal);
        const LocalProductItem &item = localProducts().items()[0];
        if (opens == QLatin1String("amount"))
            QCOMPARE(item.quantity, 0.75);
        else if (opens == QLatin1String("observation"))
            QCOMPARE(item.observation, std::optional<QString>(typed));
        else
            QTRY_COMPARE(localProducts().items()[0].product.valorVenda, std::optional<double>(7.5));
    }

    // ---- a manual price

    void manualPrice_data()
    {
        QTest::addColumn<Json>("fields");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("grant");
        QTest::addColumn<QString>("code");      // the routine validated; empty: none asked
        QTest::addColumn<double>("priceAfter");
        QTest::addColumn<QString>("note");

        const QString manual = QStringLiteral("Preço manual · não recebe promoção");
        // 7,50 lies under the price of 10,00 as well as under the promotion of 8,00, so the
        // routine validated is the one for a lower price. From then on the note announces the
        // manual price in place of the promotion.
        QTest::newRow("below the reference, on a promotion")
            << Json{{"valorPromocao", 8.0}} << QStringLiteral("7,50") << true << QStringLiteral("ALTVALORPRODVENDADESC")
            << 7.5 << manual;
        QTest::newRow("above the reference")
            << Json::object() << QStringLiteral("12") << true << QStringLiteral("ALTVALORPRODVENDAACRESC") << 12.0
            << manual;
        // Without a grant no identification reaches the back office, hence the empty code; the
        // price stays 10,00 and the promotion remains in force.
        QTest::newRow("a refused price leaves the item")
            << Json{{"valorPromocao", 8.0}} << QStringLiteral("7,50") << false << QString() << 10.0
            << QStringLiteral("Promoção: ") + money(10) + QStringLiteral(" → ") + money(8);
        // A typed 0 is dropped before the authorisation: no prompt, no request and the old price.
        QTest::newRow("zero asks nothing") << Json::object() << QStringLiteral("0") << true << QString() << 10.0
                                           << QString();
    }

    void manualPrice()
    {
        QFETCH(Json, fields);
        QFETCH(QString, typed);
        QFETCH(bool, grant);
        QFETCH(QString, code);
        QFETCH(double, priceAfter);
        QFETCH(QString, note);

        // An empty answer makes the prompt come back without an identification, which is how a
        // refusal is played. It has to be set before the price is typed.
        if (!grant)
            m_station->prompt->answer.reset();
        localProducts().addProduct(product(fields), 2);
        openPanel();
        QVERIFY(tile());
        QTest::mouseClick(tile()->priceLine(), Qt::LeftButton, {}, QPoint(4, 4));
        QTRY_COMPARE(dialogTitle(), QStringLiteral("Valor unitário"));
        QCOMPARE(dialogSubtitle(), QStringLiteral("Feijoada"));
        // The field offers the sale price even when the product is on promotion, where the line
        // itself charges 8,00.
        QCOMPARE(dialog()->findChild<AppTextfieldAtom *>(QStringLiteral("valueField"))->text(), QStringLiteral("10,00"));
        answer(QStringLiteral("valueField"), typed);

        const bool asks = typed != QLatin1String("0");
        QTRY_COMPARE(m_station->prompt->asked.size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(m_station->prompt->asked.first(), QStringLiteral("Alterar preço de Feijoada"));
        // Waits until neither the price dialog nor the authorisation is on top, so that the item
        // below is read after the whole flow.
        QTRY_VERIFY(m_station->window.navigator->topRoute()->kind() != Route::Kind::Modal);
        QCOMPARE(validations(), code.isEmpty() ? QStringList{} : QStringList{code});
        const LocalProductItem &item = localProducts().items()[0];
        QCOMPARE(item.quantity, 2.0);
        QCOMPARE(item.product.valorVenda, std::optional<double>(priceAfter));
        QCOMPARE(ProductPricing::data(item.product).precoAlteradoManualmente, !code.isEmpty());
        QTRY_VERIFY(tile() && tile()->isVisible());
        // The total that follows is for 2 units: 15,00 at the manual 7,50, 24,00 at 12,00, and
        // 16,00 for the refused price, where the promotion of 8,00 still counts. With zero typed
        // there is neither a code nor a note, and 2 x 10,00 = 20,00 remains.
        QCOMPARE(tile()->priceNoteText(), note);
        // A manual price is charged as typed, never the promotion.
        QCOMPARE(tile()->totalText(), money(2 * (code.isEmpty() && !note.isEmpty() ? 8.0 : priceAfter)));
    }

    // ---- removing, the empty list and the total

    void removeTheOnlyItem()
    {
        localProducts().addProduct(product(), 1);
        openPanel();
        QVERIFY(!pendingList()->emptyState()->isVisible());
        QTest::mouseClick(tile()->removeButton(), Qt::LeftButton);
        QTRY_COMPARE(dialogTitle(), QStringLiteral("Remover item"));
        QCOMPARE(dialogSubtitle(), QStringLiteral("Feijoada"));
        // Cancelling keeps the item.
        QTest::keyClick(m_station->window.window.get(), Qt::Key_Escape);
        // The first dialog must be gone before the button is clicked again, or confirmDialog()
        // could meet the one being closed.
        QTRY_VERIFY(!dialog());
        QCOMPARE(localProducts().items().size(), std::size_t(1));

        QTest::mouseClick(tile()->removeButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        confirmDialog();
        QVERIFY(localProducts().items().empty());
        QTRY_VERIFY(pendingList()->emptyState()->isVisible());
        QCOMPARE(pendingList()->emptyState()->title(), QStringLiteral("Nenhum item pendente"));
        QCOMPARE(pendingList()->emptyState()->message(),
                 QStringLiteral("Toque em um produto ou digite o código para adicionar."));
        QVERIFY(pendingList()->tiles().empty());
    }

    // The panel is opened on an empty list and the products come afterwards, so the footer has to
    // follow the list and not just read it once when it is built.
    void pendingTotal()
    {
        QCOMPARE(localProductsTotal({}), 0.0);
        openPanel();
        auto *footerTotal = m_panel->footer()->findChild<ThemedText *>(QStringLiteral("pendingTotal"));
        QVERIFY(footerTotal);
        QCOMPARE(footerTotal->text(), money(0));
        localProducts().addProduct(product(), 2);
        localProducts().addProduct(product({{"id", 102}, {"valorVenda", 5.25}}), 1,
                                   AdditionalQuantities{{Adicional::fromJson(Json{{"valorUnitario", 2.0}}), 3.0}});
        // 2 x 10,00 + 1 x 5,25 + 3 x 2,00 = 31,25, the additional counted by its own quantity.
        QCOMPARE(localProductsTotal(localProducts().items()), 20 + 5.25 + 6);
        // Compared without waiting: the footer is expected to be up to date as soon as addProduct
        // returns.
        QCOMPARE(footerTotal->text(), money(31.25));
    }

    // The sale screen's add shows the end of the list through the scroll controller, gliding
    // there in 300 ms with an ease-out curve rather than jumping.
    void scrollsToTheNewestItem()
    {
        // The same product added again makes a new line each time, so these are 14 tiles, enough
        // to overflow the panel. The item added later is the fifteenth, at index 14.
        for (int i = 0; i < 14; ++i)
            localProducts().addProduct(product(), 1);
        openPanel();
        QScrollBar *bar = pendingList()->scrollArea()->verticalScrollBar();
        // A positive maximum shows that the lines have been laid out. Opening the panel leaves the
        // list at its top; the scrolling starts on request.
        QTRY_VERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        localProducts().addProduct(product({{"id", 150}}), 1);
        localProductsScrollController().scrollToEnd();
        QVariantAnimation *glide = pendingList()->scrollAnimation();
        QVERIFY(glide);
        QTRY_COMPARE(glide->state(), QAbstractAnimation::Running);
        QCOMPARE(glide->duration(), 300);
        QCOMPARE(glide->easingCurve().type(), QEasingCurve::OutCubic);
        // The target must be the end of the list with the new line in it, although the scroll was
        // asked for right after the add.
        QCOMPARE(glide->endValue().toInt(), bar->maximum());
        // Still short of the end while the animation runs, which a jump would not be.
        QVERIFY(bar->value() < bar->maximum());
        QTRY_VERIFY(bar->value() > 0 && bar->value() == bar->maximum());
        LocalProductItemTile *last = pendingList()->tiles().back();
        QCOMPARE(last->objectName(), QStringLiteral("local-14-150"));
        // The last tile must be in view at its full height, not cut off at the lower edge.
        QVERIFY(last->visibleRegion().boundingRect().height() == last->height());
    }

    // ---- tabs

    void tabs_data()
    {
        QTest::addColumn<bool>("isHistory");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("shown");
        QTest::newRow("sent items") << false << false << 2 << 0;
        QTest::newRow("pending items") << false << true << 2 << 1;
        // The history view has a single tab, so the pending flag has no second tab to select and
        // the index must stay 0.
        QTest::newRow("history view with the pending flag") << true << true << 1 << 0;
    }

    void tabs()
    {
        QFETCH(bool, isHistory);
        QFETCH(bool, pending);
        QFETCH(int, tabs);
        QFETCH(int, shown);
        // openPanel() sets the flag itself, to pending for the side panel, so the "sent items" row
        // really switches tabs while the "pending items" row stays where it is.
        openPanel(isHistory);
        TableProducts *products = m_panel->tableProducts();
        QCOMPARE(products->tabCount(), tabs);
        QCOMPARE(products->localItems() != nullptr, !isHistory);
        QCOMPARE(products->historyProducts()->objectName(), QStringLiteral("history-products"));
        invoiceProductNotifier().changeProductListTab(pending);
        QTRY_COMPARE(products->currentTab(), shown);
        QTRY_VERIFY(!m_panel->tabController()->indexIsChanging());
        // The widget's current tab and the controller's index are kept apart in the panel; both
        // have to arrive at the same tab.
        QCOMPARE(m_panel->tabController()->index(), shown);
        // And back.
        invoiceProductNotifier().changeProductListTab(false);
        QTRY_COMPARE(products->currentTab(), 0);
    }

    // ---- the look

    void grab_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // Fills the list with lines that look different: a long name with two additionals, one of them
    // free; a weight; a promotion with an observation; and a manual price. The panel is saved at
    // the top of the list and again at its end.
    void grab()
    {
        QFETCH(bool, dark);
        QVERIFY(test::installRealLook(dark));
        localProducts().addProduct(product({{"descricao", "Feijoada Completa com acompanhamentos da casa"}}), 2,
                                   AdditionalQuantities{{Adicional::fromJson(Json{{"descricao", "Bacon"}, {"valorUnitario", 1.5}}), 2.0},
                                                        {Adicional::fromJson(Json{{"descricao", "Farofa"}, {"valorUnitario", 0.0}}), 1.0}});
        localProducts().addProduct(product({{"id", 230}, {"descricao", "Alcatra"}, {"unidadeId", 2}, {"valorVenda", 89.9}}), 0.455);
        localProducts().addProduct(product({{"id", 310}, {"descricao", "Suco de laranja"}, {"valorVenda", 9.0}, {"valorPromocao", 7.5}}), 3);
        // An item is edited as a copy and written back under its index; 2 is the juice, the third
        // product added.
        LocalProductItem edited = localProducts().items()[2];
        edited.observation = QStringLiteral("sem gelo");
        localProducts().updateItemByIndex(2, edited);
        localProducts().addProduct(ProductPricing::manualProduct(product({{"id", 400}, {"descricao", "Pudim"}}), 12), 1);
        openPanel();
        QTRY_COMPARE(m_panel->tableProducts()->currentTab(), 1);
        QTRY_VERIFY(!m_panel->tabController()->indexIsChanging());
        QTest::qWait(50);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QVERIFY(test::saveGrab(m_panel, QStringLiteral("table_products_pending_%1.png").arg(theme)));
        localProductsScrollController().scrollToEnd();
        QScrollBar *bar = pendingList()->scrollArea()->verticalScrollBar();
        // Besides waiting for the glide to end, this requires that the list overflows, as the
        // second picture would otherwise equal the first.
        QTRY_VERIFY(bar->value() > 0 && bar->value() == bar->maximum());
        QVERIFY(test::saveGrab(m_panel, QStringLiteral("table_products_pending_end_%1.png").arg(theme)));
        // initTestCase() installs the look once for the class, so the dark theme has to be put
        // back here for whatever runs next.
        QVERIFY(test::installRealLook(false));
    }
};

// Provides main() with a QApplication and runs the slots. The class with Q_OBJECT is defined in
// this .cpp, so the generated .moc has to be included after it.
QTEST_MAIN(TestTableProducts)
#include "tst_table_products.moc"
