/*
 * Hands out the sale screen's shared text, focus, multiplier and scroll objects, each created by
 * the first call that asks for it. Later calls return the same object, so a value set in one place
 * is seen by all who use it.
 */
#include "app/data/invoice/invoice_controller.h"

namespace vorda {

// Never destroyed: widgets bound to them may still listen while the process ends.

TextController &InvoiceController::searchController()
{
    static auto *instance = new TextController;
    return *instance;
}

FocusNode &InvoiceController::searchFocusNode()
{
    static auto *instance = new FocusNode;
    return *instance;
}

FocusNode &InvoiceController::productsFocusNode()
{
    static auto *instance = new FocusNode;
    return *instance;
}

TextController &InvoiceController::amountController()
{
    // Created with "1" only once; text typed later stays until some code sets it again.
    static auto *instance = new TextController(QStringLiteral("1"));
    return *instance;
}

ValueNotifier<double> &InvoiceController::multiplierNotifier()
{
    static auto *instance = new ValueNotifier<double>(1.0);
    return *instance;
}

ScrollController &localProductsScrollController()
{
    static auto *instance = new ScrollController;
    return *instance;
}

} // namespace vorda
