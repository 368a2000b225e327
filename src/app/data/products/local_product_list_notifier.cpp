/*
 * Holds the products picked but not yet sent, and announces each change after it is made, so a
 * directly connected listener already sees the new list. Edits by index go through checkIndex
 * first. The shared list registers itself for the session reset, which empties it.
 */
#include "app/data/products/local_product_list_notifier.h"

#include "app/data/session/session_reset_order.h"

#include <stdexcept>
#include <string>

namespace vorda {

void LocalProductListNotifier::addProduct(Produto product, double quantity,
                                          std::optional<AdditionalQuantities> additionals)
{
    m_items.push_back({quantity, std::move(product), std::move(additionals), std::nullopt});
    Q_EMIT changed();
}

// Called before anything is changed or emitted. With three items, index 3 throws "removeProduct:
// no pending item at 3 of 3".
void LocalProductListNotifier::checkIndex(int index, const char *operation) const
{
    // A stale index from a list that changed under the caller must not touch other memory.
    if (index < 0 || std::size_t(index) >= m_items.size())
        throw std::out_of_range(std::string(operation) + ": no pending item at " + std::to_string(index)
                                + " of " + std::to_string(m_items.size()));
}

void LocalProductListNotifier::removeProduct(int index)
{
    checkIndex(index, "removeProduct");
    m_items.erase(m_items.begin() + index);
    Q_EMIT changed();
}

void LocalProductListNotifier::updateItemByIndex(int index, LocalProductItem item)
{
    checkIndex(index, "updateItemByIndex");
    m_items[std::size_t(index)] = std::move(item);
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
    static auto *instance = [] {
        auto *created = new LocalProductListNotifier;
        // Registered once, on first use of the list; the captured pointer stays valid because the
        // object is never deleted.
        registerSessionReset(SessionResetOrder::localProducts, [created] { created->clearProductList(); });
        return created;
    }();
    return *instance;
}

} // namespace vorda
