/*
 * Holds the product grid's filter in one lazily made object and emits changed() after each write,
 * so listeners re-read both values. The first call to productNotifier() also registers the session
 * reset that returns the filter to its defaults.
 */
#include "app/data/products/product_list_notifier.h"

#include "app/data/session/session_reset_order.h"

namespace vorda {

void ProductListNotifier::updateGroup(int id)
{
    m_groupId = id;
    Q_EMIT changed();
}

void ProductListNotifier::updateSearch(std::optional<QString> text)
{
    m_search = std::move(text);
    Q_EMIT changed();
}

void ProductListNotifier::clearState()
{
    m_groupId = -1;
    m_search.reset();
    Q_EMIT changed();
}

ProductListNotifier &productNotifier()
{
    // Never destroyed: screens may still listen while the process ends.
    static auto *instance = [] {
        auto *created = new ProductListNotifier;
        registerSessionReset(SessionResetOrder::productList, [created] { created->clearState(); });
        return created;
    }();
    return *instance;
}

} // namespace vorda
