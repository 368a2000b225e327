/*
 * Checks the state behind the sale screen: the chosen table and customer, the product grid's
 * filter, the active tab, the pending items and the shared input controls. Accessor functions such
 * as localProducts() hand out the same notifier objects to each test, so state would leak from one
 * to the next. For that reason init() refills the pending list with three known products and
 * cleanup() clears the shared notifiers. One table-driven test runs each entry of operations() and
 * expects a single change signal, and the others look at the values left behind.
 */
#include "app/data/invoice/finish_invoice_notifier.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_list_notifier.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace vorda;

namespace {

// The names include accented letters such as "Água", so the literal is decoded as UTF-8.
Produto productNamed(qint64 id, const char *name)
{
    Produto product;
    product.id = id;
    product.descricao = QString::fromUtf8(name);
    return product;
}

// A product without a description adds an empty string instead of being skipped, so positions here
// match positions in the pending list.
QStringList names()
{
    QStringList seen;
    for (const LocalProductItem &item : localProducts().items())
        seen << item.product.descricao.value_or(QString());
    return seen;
}

// The notifier pointer is borrowed: it points at one of the shared notifiers and is not deleted
// here.
struct Operation {
    const char *name;
    QObject *notifier;
    std::function<void()> run;
};

// Every operation of the sale screen's notifiers, with the notifier it must notify.
std::vector<Operation> operations()
{
    // These are references, so the lambdas below that capture them by reference still reach the
    // notifiers after this function returns. A plain local variable captured the same way would
    // dangle.
    GeneralInvoiceNotifier &general = generalInvoiceNotifier();
    LocalProductListNotifier &pending = localProducts();
    // Calls that leave the value as it was are listed too: selecting the current tab again must
    // still signal once.
    return {
        {"updateTable", &general, [&] { general.updateTable(TableModel(std::nullopt, TableStatus::open, 3, 5)); }},
        {"updateTable absent", &general, [&] { general.updateTable(std::nullopt); }},
        {"updateCachedCustomer", &general, [&] { general.updateCachedCustomer(Pessoa{.id = 4}); }},
        {"updateCachedNoRegistredCustomer", &general, [&] { general.updateCachedNoRegistredCustomer(true); }},
        {"updateCachedObs", &general, [&] { general.updateCachedObs(QStringLiteral("sem cebola")); }},
        {"general clearState", &general, [&] { general.clearState(); }},
        {"changeProductListTab", &invoiceProductNotifier(), [] { invoiceProductNotifier().changeProductListTab(true); }},
        {"changeProductListTab unchanged", &invoiceProductNotifier(),
         [] { invoiceProductNotifier().changeProductListTab(invoiceProductNotifier().isPendingTab()); }},
        {"tab clearState", &invoiceProductNotifier(), [] { invoiceProductNotifier().clearState(); }},
        {"updateGroup", &productNotifier(), [] { productNotifier().updateGroup(12); }},
        {"updateSearch", &productNotifier(), [] { productNotifier().updateSearch(QStringLiteral("suco")); }},
        {"grid clearState", &productNotifier(), [] { productNotifier().clearState(); }},
        {"addProduct", &pending, [&] { pending.addProduct(productNamed(1, "Suco"), 1); }},
        {"removeProduct", &pending, [&] { pending.removeProduct(0); }},
        {"updateItemByIndex", &pending, [&] { pending.updateItemByIndex(0, LocalProductItem{2, productNamed(9, "Água"), {}, {}}); }},
        {"clearProductList", &pending, [&] { pending.clearProductList(); }},
        {"finish clearState", &finishInvoiceNotifier(), [] { finishInvoiceNotifier().clearState(); }},
    };
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and for each data row of a
// table-driven one.
class TestSaleScreenState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each quantity equals the product's id and its starting position counted from one, so a
    // quantity alone shows which item moved where.
    void init()
    {
        localProducts().clearProductList();
        localProducts().addProduct(productNamed(1, "Suco"), 1);
        localProducts().addProduct(productNamed(2, "Pastel"), 2);
        localProducts().addProduct(productNamed(3, "Café"), 3);
    }
    void cleanup()
    {
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
        productNotifier().clearState();
        invoiceProductNotifier().clearState();
    }

    // A row holds just an index, because an Operation with its std::function would need
    // registering as a meta type. The test builds the list again, so operations() must return the
    // same order on each call.
    void eachOperationNotifiesOnce_data()
    {
        QTest::addColumn<int>("index");
        const std::vector<Operation> all = operations();
        for (std::size_t i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << int(i);
    }
    void eachOperationNotifiesOnce()
    {
        QFETCH(int, index);
        const Operation operation = operations().at(std::size_t(index));
        // The string-based signal is needed because the notifier is known here only as a QObject.
        // The spy starts after init() has filled the list, so those additions are not counted.
        QSignalSpy spy(operation.notifier, SIGNAL(changed()));
        operation.run();
        QCOMPARE(spy.count(), 1);
    }

    void removeProductMovesTheLaterOnesUp()
    {
        localProducts().removeProduct(0);
        QCOMPARE(names(), (QStringList{"Pastel", "Café"}));
        QCOMPARE(localProducts().items().at(0).quantity, 2.0);
        // Index 1 refers to the shortened list, where it is now "Café" and no longer "Pastel".
        localProducts().removeProduct(1);
        QCOMPARE(names(), QStringList{"Pastel"});
    }

    void newPendingItemHasNoObservation()
    {
        localProducts().addProduct(productNamed(4, "Torta"), 1.5,
                                   AdditionalQuantities{{Adicional{.id = 1}, 2.0}, {Adicional{.id = 1}, 1.0}});
        const LocalProductItem &item = localProducts().items().back();
        QVERIFY(!item.observation);
        QCOMPARE(item.quantity, 1.5);
        // Two additionals with equal fields stay two entries, in the order chosen.
        QCOMPARE(item.additionals->size(), std::size_t(2));
        QCOMPARE(item.additionals->at(1).second, 1.0);
    }

    void updateItemByIndexReplacesTheWholeItem()
    {
        // The item is copied, changed and put back whole, so fields that should survive an edit
        // must come from the copy.
        LocalProductItem edited = localProducts().items().at(1);
        edited.quantity = 5;
        edited.observation = QStringLiteral("bem passado");
        localProducts().updateItemByIndex(1, edited);
        QCOMPARE(names(), (QStringList{"Suco", "Pastel", "Café"}));
        QCOMPARE(localProducts().items().at(1).quantity, 5.0);
        QCOMPARE(localProducts().items().at(1).observation, std::optional<QString>("bem passado"));
    }

    // A stale index is refused whole: nothing changes and nobody is told.
    void indexOutsideTheListChangesNothing()
    {
        QSignalSpy spy(&localProducts(), &LocalProductListNotifier::changed);
        // With three items the valid indexes are 0 to 2, so 3 is the first one past the end.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, localProducts().removeProduct(3));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, localProducts().removeProduct(-1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, localProducts().updateItemByIndex(3, LocalProductItem{}));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(names(), (QStringList{"Suco", "Pastel", "Café"}));
    }

    void productGridClearState()
    {
        productNotifier().updateGroup(7);
        productNotifier().updateSearch(QStringLiteral("pão"));
        productNotifier().clearState();
        // A cleared grid has group id -1, and its search is absent, not an empty text.
        QCOMPARE(productNotifier().groupId(), -1);
        QVERIFY(!productNotifier().search());
    }

    void generalClearStateEmptiesEverything()
    {
        GeneralInvoiceNotifier &general = generalInvoiceNotifier();
        // All four values are set first, so each check after clearState() proves that a value was
        // really removed.
        general.updateTable(TableModel(Orcamento{.id = 3}, TableStatus::busy, 3, 5));
        general.updateCachedCustomer(Pessoa{.id = 4});
        general.updateCachedNoRegistredCustomer(true);
        general.updateCachedObs(QStringLiteral("sem cebola"));
        general.clearState();
        QVERIFY(!general.table());
        QVERIFY(!general.cachedCustomer());
        QVERIFY(!general.cachedNoRegistredCustomer());
        QVERIFY(!general.cachedObs());
    }

    void invoiceControllerStartValues()
    {
        QCOMPARE(InvoiceControls::amountController().text(), QStringLiteral("1"));
        QCOMPARE(InvoiceControls::searchController().text(), QString());
        QCOMPARE(InvoiceControls::multiplierNotifier().value(), 1.0);
        // Addresses are compared: repeated calls must return one and the same node, while search
        // and products have separate nodes.
        QCOMPARE(&InvoiceControls::searchFocusNode(), &InvoiceControls::searchFocusNode());
        QVERIFY(&InvoiceControls::searchFocusNode() != &InvoiceControls::productsFocusNode());

        QSignalSpy spy(&InvoiceControls::multiplierNotifier(), &ValueNotifierBase::changed);
        // Storing a value goes through the multiplier notifier, hence the one signal expected from
        // it.
        InvoiceControls::setStoredValue(2.5);
        QCOMPARE(InvoiceControls::storedValue(), 2.5);
        QCOMPARE(spy.count(), 1);
        // cleanup() does not reset the input controls, so the starting multiplier is put back
        // here.
        InvoiceControls::setStoredValue(1.0);
    }
};

// The generated .moc file is included below because a class with Q_OBJECT is declared in this
// source file.
QTEST_MAIN(TestSaleScreenState)
#include "tst_sale_screen_state.moc"
