#include "app/data/products/product_repository.h"

#include "app/core/access/end_point.h"
#include "app/core/session/vorda_session.h"
#include "app/data/products/product_pricing.h"
#include "app/data/session/session_reset_order.h"

#include <QHash>

namespace vorda {

namespace {
QHash<QString, std::vector<Produto>> &productCache()
{
    static QHash<QString, std::vector<Produto>> cache = [] {
        registerSessionReset(SessionResetOrder::productCache, &ProductRepository::clearCache);
        return QHash<QString, std::vector<Produto>>();
    }();
    return cache;
}
} // namespace

bool ProductRepository::isSellable(const Produto &product)
{
    const bool goods = product.tipoMercadoria == 1 || product.tipoMercadoria == 10;
    return goods && !product.naoExibirAplicativosExternos.value_or(false);
}

QCoro::Task<std::optional<Produto>> ProductRepository::getProductById(qint64 id)
{
    const qint64 company = VordaSession::requireCompanyId();
    const EndPoint endPoint(QStringLiteral("/v2/estoque/produto?inativo=false&Id=%1&EmpresaId=%2").arg(id).arg(company));
    KRequestOptions<Produto> options{.fromJson = &ProductPricing::fromJson};
    const std::vector<Produto> products = co_await endPoint.get<Produto>(std::move(options));
    // Only the first answer counts, as the back office ranks them.
    if (products.empty() || !isSellable(products.front()))
        co_return std::nullopt;
    co_return products.front();
}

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
