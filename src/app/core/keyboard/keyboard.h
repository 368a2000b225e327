#pragma once

#include "app/core/values/enum_text.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace vorda {

// The station's hot-key actions. Each is labelled "<area>-<action>"; the hot-key editor
// groups actions by the area before the first hyphen.
enum class Keyboard {
    pdfViewer,
    print,
    authorizeNfce,
    selectDiscount,
    selectPayments,
    changeCustomer,
    finishPayment,
    directFinish,
    confirmProductsAndContinue,
    cancelInvoice,
    itemTransfer,
    printing,
    exit,
    enter,
    defaultPrinting,
    openInvoices,
    waitInvoice,
    finishInvoice,
    clearProducts,
    confirmProducts,
    history,
    createNew,
    tableJoin,
    balanceWeigth,
    reOpenInvoice,
};

template <>
struct EnumNames<Keyboard> {
    static constexpr std::string_view enumName = "Keyboard";
    static constexpr std::array<std::string_view, 25> members{
        "pdfViewer",      "print",        "authorizeNfce",   "selectDiscount",
        "selectPayments", "changeCustomer", "finishPayment", "directFinish",
        "confirmProductsAndContinue", "cancelInvoice", "itemTransfer", "printing",
        "exit",           "enter",        "defaultPrinting", "openInvoices",
        "waitInvoice",    "finishInvoice", "clearProducts",  "confirmProducts",
        "history",        "createNew",    "tableJoin",       "balanceWeigth",
        "reOpenInvoice",
    };
};

// "Nfce-Imprimir" and the like.
QString keyboardLabel(Keyboard action);
// The part of the label before the first hyphen ("Nfce").
QString keyboardArea(Keyboard action);
// The default key name ("f1", "escape", "enter").
QString keyboardDefaultKeyName(Keyboard action);

// The short label shown on buttons: "ENTER" for `enter`; otherwise the name of the key
// the action is bound to (GlobalNotifier::boundKeyboardKeyName) upper-cased and cut to
// three characters ("F12", "ESC"); "" when none is configured.
QString keyboardKeyLabel(Keyboard action);

// Key names of the hot-key map to the toolkit's keys: "escape", "f1" to "f24",
// "delete", "enter", "space", "home", "end", "pageUp", "pageDown", "insert".
const QHash<QString, int> &stringToLogicalKeyboardKey();

// The key of a configured name, looked up without regard to case (configured names are
// lower-cased before the lookup, which would otherwise never find "pageUp").
std::optional<int> logicalKeyForName(const QString &name);

} // namespace vorda
