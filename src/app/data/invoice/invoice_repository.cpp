#include "app/data/invoice/invoice_repository.h"

#include "app/data/session/session_reset_order.h"

#include <QHash>

namespace vorda {

namespace {
QHash<qint64, InvoiceRepository::CachedAdditionals> &additionalsCache()
{
    static QHash<qint64, InvoiceRepository::CachedAdditionals> cache = [] {
        registerSessionReset(SessionResetOrder::additionalsCache, &InvoiceRepository::clearAdditionalsCache);
        return QHash<qint64, InvoiceRepository::CachedAdditionals>();
    }();
    return cache;
}
} // namespace

void InvoiceRepository::cacheAdditionals(qint64 productId, std::vector<Adicional> items, QDateTime at)
{
    additionalsCache().insert(productId, {std::move(at), std::move(items)});
}

std::optional<InvoiceRepository::CachedAdditionals> InvoiceRepository::cachedAdditionals(qint64 productId)
{
    const auto it = additionalsCache().constFind(productId);
    if (it == additionalsCache().constEnd())
        return std::nullopt;
    return *it;
}

void InvoiceRepository::clearAdditionalsCache()
{
    additionalsCache().clear();
}

} // namespace vorda
