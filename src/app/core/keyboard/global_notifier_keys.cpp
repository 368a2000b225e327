// The hot-key operations of the global notifier.
#include "app/core/state/global_notifier.h"

#include "app/core/keyboard/keyboard_shortcut_storage.h"
#include "app/core/utils/debug_log.h"

namespace vorda {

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
    static_assert(std::size(order) == EnumNames<Keyboard>::members.size());
    QList<std::pair<Keyboard, QString>> defaults;
    defaults.reserve(qsizetype(std::size(order)));
    for (Keyboard action : order)
        defaults.append({action, keyboardDefaultKeyName(action)});
    return defaults;
}

std::optional<QString> GlobalNotifier::getKeyboardKeyName(Keyboard action) const
{
    const auto found = m_keyboardKeys.constFind(action);
    if (found == m_keyboardKeys.constEnd())
        return std::nullopt;
    return *found;
}

int GlobalNotifier::getKeyboardKey(Keyboard action) const
{
    const std::optional<QString> configured = getKeyboardKeyName(action);
    if (configured) {
        if (const std::optional<int> key = logicalKeyForName(configured->toLower()))
            return *key;
    }
    return *logicalKeyForName(keyboardDefaultKeyName(action));
}

QCoro::Task<void> GlobalNotifier::initializeKeyboardKeys()
{
    const auto defaults = keyboardKeysDefault();
    records::Json map = co_await keyboardShortcutStorage().readAll();
    for (const auto &[action, name] : defaults) {
        const std::string member = records::toStdString(enumMemberName(action));
        const auto found = map.find(member);
        if (found == map.end() || found->is_null())
            map[member] = records::toStdString(name);
    }

    // Check the whole map before taking any of it, so a bad file changes nothing.
    QMap<Keyboard, QString> keys = m_keyboardKeys;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString name = records::toQString(it.key());
        const std::optional<Keyboard> action = enumFromName<Keyboard>(name);
        if (!action) {
            // A file from another version may name actions this one does not have.
            debugLog(QStringLiteral("initializeKeyboardKeys"),
                     QStringLiteral("ignoring unknown action ") + name);
            continue;
        }
        if (!it->is_string())
            throw KeyboardShortcutFileError(
                QStringLiteral("Atalho inválido para %1 no arquivo de atalhos: o valor deve ser um texto.")
                    .arg(name)
                    .toStdString());
        keys.insert(*action, records::toQString(it->get<std::string>()));
    }
    m_keyboardKeys = std::move(keys);
}

} // namespace vorda
