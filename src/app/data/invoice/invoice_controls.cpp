/*
 * Creates each shared control of the sale screen on its first use and returns that same object
 * from then on. No session reset is registered here, so signing out does not by itself restore the
 * starting values.
 */
#include "app/data/invoice/invoice_controls.h"

namespace vorda {

// Never destroyed: widgets bound to them may still listen while the process ends.

TextController &InvoiceControls::searchController()
{
    static auto *instance = new TextController;
    return *instance;
}

FocusNode &InvoiceControls::searchFocusNode()
{
    static auto *instance = new FocusNode;
    return *instance;
}

FocusNode &InvoiceControls::productsFocusNode()
{
    static auto *instance = new FocusNode;
    return *instance;
}

TextController &InvoiceControls::amountController()
{
    static auto *instance = new TextController(QStringLiteral("1"));
    return *instance;
}

ValueNotifier<double> &InvoiceControls::multiplierNotifier()
{
    // The start value applies to the first call only; setStoredValue changes this same object.
    static auto *instance = new ValueNotifier<double>(1.0);
    return *instance;
}

ScrollController &localProductsScrollController()
{
    static auto *instance = new ScrollController;
    return *instance;
}

} // namespace vorda
