#pragma once

#include "records/adicional.h"
#include "records/produto.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vorda {

// A product picked but not yet sent to the sale.
struct LocalProductItem {
    double quantity = 0;
    Produto product;
    // Each chosen additional with its quantity, in the order chosen.
    std::optional<std::vector<std::pair<Adicional, double>>> additionals;
    std::optional<QString> observation;
};

// The pending items of the sale screen, in the order they were picked.
class LocalProductListNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::vector<LocalProductItem> &items() const { return m_items; }

    void addProduct(Produto product, double quantity,
                    std::optional<std::vector<std::pair<Adicional, double>>> additionals = {});
    void clearProductList();

Q_SIGNALS:
    void changed();

private:
    std::vector<LocalProductItem> m_items;
};

// The one pending-item list, made on first use.
LocalProductListNotifier &localProducts();

} // namespace vorda
