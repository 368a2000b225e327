#pragma once

#include "records/adicional.h"
#include "records/produto.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vorda {

// The chosen additionals of a pending item with their quantities, in the order chosen.
// Each entry is its own key: two additionals with the same fields stay two entries.
using AdditionalQuantities = std::vector<std::pair<Adicional, double>>;

// A product picked but not yet sent to the sale. An edit replaces the item whole.
struct LocalProductItem {
    double quantity = 0;
    // Carries its price data (ProductPricing) with it.
    Produto product;
    std::optional<AdditionalQuantities> additionals;
    std::optional<QString> observation;
};

// The pending items of the sale screen, in the order they were picked. Every operation
// changes the list and then emits changed() once.
class LocalProductListNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<LocalProductItem> &items() const { return m_items; }

    // Appends the item, without an observation.
    void addProduct(Produto product, double quantity,
                    std::optional<AdditionalQuantities> additionals = std::nullopt);
    // Removes the item at the index; the later ones move up. An index outside the list
    // throws std::out_of_range and changes nothing.
    void removeProduct(int index);
    // Replaces the item at the index (an edit of its quantity, additionals or observation).
    // An index outside the list throws std::out_of_range and changes nothing.
    void updateItemByIndex(int index, LocalProductItem item);
    void clearProductList();

Q_SIGNALS:
    void changed();

private:
    void checkIndex(int index, const char *operation) const;

    std::vector<LocalProductItem> m_items;
};

// The one pending-item list, made on first use.
LocalProductListNotifier &localProducts();

} // namespace vorda
