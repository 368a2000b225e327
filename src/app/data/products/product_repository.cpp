#include "app/data/products/product_repository.h"

#include <QHash>

namespace vorda {

namespace {
QHash<QString, std::vector<Produto>> &productCache()
{
    static QHash<QString, std::vector<Produto>> cache;
    return cache;
}
} // namespace

void ProductRepository::cacheProducts(const QString &key, std::vector<Produto> products)
{
    productCache().insert(key, std::move(products));
}

std::optional<std::vector<Produto>> ProductRepository::cachedProducts(const QString &key)
{
    const auto it = productCache().constFind(key);
    if (it == productCache().constEnd())
        return std::nullopt;
    return *it;
}

void ProductRepository::clearCache()
{
    productCache().clear();
}

} // namespace vorda
