#pragma once

#include "app/core/state/focus_node.h"
#include "app/core/state/scroll_controller.h"
#include "app/core/state/value_notifier.h"
#include "app/core/values/text_controller.h"

namespace vorda {

// The sale screen's shared controls, each made on first use and kept for the process: the
// screen's widgets bind to them and its flows read and set them. The sale screen's flows
// (app/modules/invoice/invoice_actions.h) derive from it, so screen code reaches controls
// and flows through one name, InvoiceController.
class InvoiceControls {
public:
    // The text of the sale screen's search field; starts empty.
    static TextController &searchController();
    static FocusNode &searchFocusNode();
    static FocusNode &productsFocusNode();
    // The quantity of the next product to add; starts "1".
    static TextController &amountController();
    // The quantity multiplier of the next product to add; starts 1.0.
    static ValueNotifier<double> &multiplierNotifier();
    // Reads and writes the multiplier's value.
    static double storedValue() { return multiplierNotifier().value(); }
    static void setStoredValue(double value) { multiplierNotifier().setValue(value); }
};

// The pending list's scrolling; adding a product shows the end of the list.
ScrollController &localProductsScrollController();

} // namespace vorda
