#pragma once

#include "records/produto.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// The back office's products. For now it keeps the cache of product lists that the
// product screens fill and the end of a session empties.
class ProductRepository {
public:
    static void cacheProducts(const QString &key, std::vector<Produto> products);
    static std::optional<std::vector<Produto>> cachedProducts(const QString &key);
    // Empties the cache of product lists.
    static void clearCache();
};

} // namespace vorda
