#pragma once

#include "records/produto.h"
#include "records/produto_grupo.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// What the back office found for a barcode typed or scanned on the sale screen.
struct BarcodeProductLookup {
    // Read with its price data (ProductPricing::fromJson).
    Produto produto;
    // The quantity the barcode stands for.
    std::optional<double> quantidadeReferencia;
    // The unit price the barcode carries.
    std::optional<double> valorUnitarioReferencia;
    // The back office says the code is a scale label.
    bool isBalanca = false;
};

// The sale screen's only reader of products and product groups. Every product is read
// with its price data (ProductPricing::fromJson), for the company selected in the session:
// without one, the product reads fail with "show-Selecione uma empresa autorizada para
// operar." before sending anything. Failures not named here are the access layer's,
// passed through unchanged.
//
// It keeps one piece of state: the product lists last read for a group and search text,
// so the grid can paint at once while it asks again. The end of the session empties it.
class ProductRepository {
public:
    // The cache never holds more lists than this; a store that finds it full empties it
    // whole first.
    static constexpr int kListCacheLimit = 40;
    // Products asked for in one grid request.
    static constexpr int kListPageSize = 100;

    // The sellable products of a group (-1: all groups) matching the search text: a text
    // of digits only is looked up as a barcode, any other as a description filter. The
    // list is also stored in the cache under (group, text); a failed request leaves the
    // cache as it was.
    static QCoro::Task<std::vector<Produto>> getProductList(qint64 groupId,
                                                            std::optional<QString> text = std::nullopt);
    // The list last stored for the same group and text (the key trims and lower-cases the
    // text), or none. Never a request.
    static std::optional<std::vector<Produto>> cachedProductList(qint64 groupId,
                                                                 const std::optional<QString> &text = std::nullopt);
    // The product with that id, or none when the back office has none or its first answer
    // is not sellable (a later one is not looked at).
    static QCoro::Task<std::optional<Produto>> getProductById(qint64 id);
    // The first sellable product with that scale product code, or none.
    static QCoro::Task<std::optional<Produto>> getProductByBalancaCode(QString code);
    // The product behind a barcode, or none when the back office finds nothing usable.
    // Fails with "snack-Produto indisponível para venda" when the product it found is
    // inactive or hidden from outside apps, and with "snack-produto não encontrado" on any
    // other failure (no company, transport, server, an unreadable reply).
    static QCoro::Task<std::optional<BarcodeProductLookup>> getProductByBarCode(QString code);
    // The product groups in the server's order, without those hidden from outside apps.
    // Sends no company.
    static QCoro::Task<std::vector<ProdutoGrupo>> getGroups();
    // Empties the cache of product lists.
    static void clearCache();

    // The cache key of a group and search text: "12|pizza", "-1|".
    static QString _listKey(qint64 groupId, const std::optional<QString> &text);
    // Whether the station may sell the product: goods type 1 or 10, not hidden from
    // outside apps.
    static bool isSellable(const Produto &product);
    // How many lists the cache holds.
    static int cachedListCount();
};

} // namespace vorda
