#include "app/data/products/local_product_list_notifier.h"

namespace vorda {

void LocalProductListNotifier::addProduct(
    Produto product, double quantity,
    std::optional<std::vector<std::pair<Adicional, double>>> additionals)
{
    m_items.push_back({quantity, std::move(product), std::move(additionals), std::nullopt});
    Q_EMIT changed();
}

void LocalProductListNotifier::clearProductList()
{
    m_items.clear();
    Q_EMIT changed();
}

LocalProductListNotifier &localProducts()
{
    // Never destroyed: screens may still listen while the process ends.
    static auto *instance = new LocalProductListNotifier;
    return *instance;
}

} // namespace vorda
