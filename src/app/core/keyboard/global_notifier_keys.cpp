// The hot-key operations of the global notifier.
#include "app/core/state/global_notifier.h"

#include "app/core/keyboard/keyboard_shortcut_storage.h"
#include "app/core/utils/debug_log.h"

namespace vorda {

// The list has its own order, not the declaration order of Keyboard. initializeKeyboardKeys() uses
// it to fill in the actions the file does not set.
QList<std::pair<Keyboard, QString>> GlobalNotifier::keyboardKeysDefault()
{
    static constexpr Keyboard order[] = {
        Keyboard::enter,           Keyboard::exit,          Keyboard::cancelInvoice,
        Keyboard::itemTransfer,    Keyboard::reOpenInvoice, Keyboard::openInvoices,
        Keyboard::waitInvoice,     Keyboard::printing,      Keyboard::directFinish,
        Keyboard::defaultPrinting, Keyboard::finishInvoice, Keyboard::clearProducts,
        Keyboard::confirmProductsAndContinue, Keyboard::confirmProducts,
        Keyboard::balanceWeigth,   Keyboard::finishPayment, Keyboard::selectPayments,
        Keyboard::changeCustomer,  Keyboard::selectDiscount, Keyboard::history,
        Keyboard::createNew,       Keyboard::tableJoin,     Keyboard::authorizeNfce,
        Keyboard::print,           Keyboard::pdfViewer,
    };
    // Compares only the counts: a new action must be added here too, and an entry listed twice
    // could hide a missing one.
    static_assert(std::size(order) == EnumNames<Keyboard>::members.size());
    QList<std::pair<Keyboard, QString>> defaults;
    defaults.reserve(qsizetype(std::size(order)));
    for (Keyboard action : order)
        defaults.append({action, keyboardDefaultKeyName(action)});
    return defaults;
}

// Gives the stored name as it is, without checking that it names a key; boundKeyboardKeyName()
// adds that check.
std::optional<QString> GlobalNotifier::getKeyboardKeyName(Keyboard action) const
{
    const auto found = m_keyboardKeys.constFind(action);
    if (found == m_keyboardKeys.constEnd())
        return std::nullopt;
    return *found;
}

// Nothing is returned only when the action has no entry at all. An entry that names no key falls
// back to the default: for finishInvoice, " F5 " gives "F5" and "f99" gives "f4".
std::optional<QString> GlobalNotifier::boundKeyboardKeyName(Keyboard action) const
{
    const std::optional<QString> configured = getKeyboardKeyName(action);
    if (!configured)
        return std::nullopt;
    const QString name = configured->trimmed();
    if (logicalKeyForName(name))
        return name;
    return keyboardDefaultKeyName(action);
}

int GlobalNotifier::getKeyboardKey(Keyboard action) const
{
    // The dereference relies on each default in the action table being a name logicalKeyForName()
    // knows; a default outside that set would leave nothing to dereference.
    return *logicalKeyForName(boundKeyboardKeyName(action).value_or(keyboardDefaultKeyName(action)));
}

// Merges the stored keys with the defaults, checks each entry and then replaces m_keyboardKeys.
// The filled-in defaults stay in memory; the file is not written here.
QCoro::Task<void> GlobalNotifier::initializeKeyboardKeys()
{
    const auto defaults = keyboardKeysDefault();
    // A file that cannot be read or parsed throws here, before m_keyboardKeys is touched.
    records::Json map = co_await keyboardShortcutStorage().readAll();
    for (const auto &[action, name] : defaults) {
        const std::string member = records::toStdString(enumMemberName(action));
        const auto found = map.find(member);
        // A null counts as missing, so it takes the default without being logged as a bad value.
        if (found == map.end() || found->is_null())
            map[member] = records::toStdString(name);
    }

    // One bad member must not keep the operator from signing in (the hot-key editor, the
    // only way to repair the file, is behind sign-in): it gives its action the default key,
    // so the button's label and its binding name the same key, and is logged.
    const QString tag = QStringLiteral("initializeKeyboardKeys");
    // Work goes on in a copy, so an exception in the loop leaves the member as it was.
    QMap<Keyboard, QString> keys = m_keyboardKeys;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString name = records::toQString(it.key());
        const std::optional<Keyboard> action = enumFromName<Keyboard>(name);
        if (!action) {
            // A file from another version may name actions this one does not have.
            debugLog(tag, QStringLiteral("ignoring unknown action ") + name);
            continue;
        }
        const QString fallback = keyboardDefaultKeyName(*action);
        if (!it->is_string()) {
            debugLog(tag, QStringLiteral("%1: the value %2 is not a text; using %3")
                              .arg(name, QString::fromStdString(it->dump()).left(40), fallback));
            keys.insert(*action, fallback);
            continue;
        }
        const QString keyName = records::toQString(it->get<std::string>());
        if (!logicalKeyForName(keyName.trimmed())) {
            debugLog(tag, QStringLiteral("%1: \"%2\" is no key; using %3")
                              .arg(name, keyName.left(40), fallback));
            keys.insert(*action, fallback);
            continue;
        }
        // Trimmed but with its case kept, since logicalKeyForName() ignores case but not blanks.
        keys.insert(*action, keyName.trimmed());
    }
    m_keyboardKeys = std::move(keys);
}

} // namespace vorda
