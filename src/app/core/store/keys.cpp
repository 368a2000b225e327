/*
 * Generates the text forms and member vectors of both enums from the lists in the header, and
 * finds members by text. Forward lookup indexes an array by enum value; reverse lookup uses a hash
 * built from the same texts, so the two directions agree.
 */
#include "app/core/store/keys.h"

#include <QHash>

namespace vorda {

namespace {
// For configured this yields "Keys.configured", since adjacent literals are joined; the trailing
// comma separates the array's elements.
#define VORDA_KEYS_TEXT(name) QStringLiteral("Keys." #name),
#define VORDA_CLIENT_KEYS_TEXT(name) QStringLiteral("ClientKeys." #name),
#define VORDA_KEYS_VALUE(name) Keys::name,
#define VORDA_CLIENT_KEYS_VALUE(name) ClientKeys::name,

const QString &textOf(Keys key)
{
    static const QString texts[] = {VORDA_KEYS_MEMBERS(VORDA_KEYS_TEXT)};
    // The index is valid because array and enum expand the same list in the same order.
    return texts[static_cast<int>(key)];
}

const QString &textOf(ClientKeys key)
{
    static const QString texts[] = {VORDA_CLIENT_KEYS_MEMBERS(VORDA_CLIENT_KEYS_TEXT)};
    return texts[static_cast<int>(key)];
}

template <typename E>
std::optional<E> fromText(const std::vector<E> &all, const QString &text)
{
    // Each enum type gets its own table, filled on the first call; later calls don't look at the
    // vector.
    static const QHash<QString, E> byText = [&all] {
        QHash<QString, E> table;
        for (E member : all)
            table.insert(textOf(member), member);
        return table;
    }();
    const auto found = byText.constFind(text);
    if (found == byText.constEnd())
        return std::nullopt;
    return *found;
}
} // namespace

QString keyText(Keys key)
{
    return textOf(key);
}

QString keyText(ClientKeys key)
{
    return textOf(key);
}

const std::vector<Keys> &allKeys()
{
    static const std::vector<Keys> all{VORDA_KEYS_MEMBERS(VORDA_KEYS_VALUE)};
    return all;
}

const std::vector<ClientKeys> &allClientKeys()
{
    static const std::vector<ClientKeys> all{VORDA_CLIENT_KEYS_MEMBERS(VORDA_CLIENT_KEYS_VALUE)};
    return all;
}

std::optional<Keys> keysFromText(const QString &text)
{
    return fromText(allKeys(), text);
}

std::optional<ClientKeys> clientKeysFromText(const QString &text)
{
    return fromText(allClientKeys(), text);
}

} // namespace vorda
