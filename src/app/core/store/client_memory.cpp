/*
 * Reads, writes and removes connection entries through a HiveSimpleClientService made for each
 * call. The token alone takes a detour: writing turns it into UTF-8 bytes, protects them and
 * encodes the result as Base64, and reading undoes these steps in reverse order. The other keys
 * pass through unchanged.
 */
#include "app/core/store/client_memory.h"

#include "app/core/platform/data_protection.h"
#include "app/core/store/box_names.h"
#include "app/core/store/hive_simple_service.h"
#include "app/core/store/store_error.h"
#include "app/core/utils/debug_log.h"

namespace vorda {

namespace {
// The protected token travels in the box as Base64 text.
QString protectToken(const QString &token)
{
    return QString::fromLatin1(DataProtection::protect(token.toUtf8()).toBase64());
}

std::optional<QString> unprotectToken(const QString &stored)
{
    // By default Qt skips characters outside the Base64 alphabet; the abort option makes them a
    // failure, so a stored text such as "a-b" ends here as absent instead of being decoded to
    // other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(stored.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        debugLog(QStringLiteral("ClientMemory"), QStringLiteral("stored token is not protected data"));
        return std::nullopt;
    }
    try {
        return QString::fromUtf8(DataProtection::unprotect(*decoded));
    } catch (const DataProtectionError &error) {
        debugLog(QStringLiteral("ClientMemory"),
                 QStringLiteral("stored token cannot be opened: %1").arg(QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}
} // namespace

QCoro::Task<std::optional<QString>> ClientMemory::read(ClientKeys key)
{
    const HiveSimpleClientService service;
    const records::Json value = co_await service.readMethod(key);
    // Null must be handled before the type test below, which would otherwise report an absent
    // entry as a StoreError.
    if (value.is_null())
        co_return std::nullopt;
    if (!value.is_string())
        throw StoreError(kClientBox, keyText(key),
                         QStringLiteral("expected a text, found %1").arg(QString::fromUtf8(value.type_name())));
    const QString text = records::toQString(value.get_ref<const std::string &>());
    if (key == ClientKeys::token)
        co_return unprotectToken(text);
    co_return text;
}

QCoro::Task<void> ClientMemory::write(ClientKeys key, QString value)
{
    const HiveSimpleClientService service;
    if (key == ClientKeys::token)
        value = protectToken(value);
    co_await service.writeMethod(key, std::move(value));
}

QCoro::Task<void> ClientMemory::remove(ClientKeys key)
{
    const HiveSimpleClientService service;
    co_await service.deleteMethod(key);
}

} // namespace vorda
