#pragma once

#include "records/produto.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// The back office's products. For now it reads one product by id and keeps the cache of
// product lists that the product screens fill and the end of a session empties.
class ProductRepository {
public:
    // The product with that id for the company selected in the session, or none when the
    // back office has none or its first answer is not for sale here (goods type other than
    // 1 or 10, or hidden from outside apps). Fails with "show-Selecione uma empresa
    // autorizada para operar." before sending anything when no company is selected, and
    // with the access layer's failures. The product is read with its price data.
    static QCoro::Task<std::optional<Produto>> getProductById(qint64 id);
    // Whether the station may sell the product: goods type 1 or 10, not hidden from
    // outside apps.
    static bool isSellable(const Produto &product);

    static void cacheProducts(const QString &key, std::vector<Produto> products);
    static std::optional<std::vector<Produto>> cachedProducts(const QString &key);
    // Empties the cache of product lists.
    static void clearCache();
};

} // namespace vorda
