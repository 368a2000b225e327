#pragma once

#include "app/modules/invoice/invoice_actions.h"
#include "design/atoms/app_card.h"
#include "records/produto.h"

#include <QString>

#include <functional>
#include <optional>

namespace vorda {

class AppImageWidget;
class StatusBadge;

// What a product pick starts: adding the product, or taking its last pending item off.
// By default the sale screen's flows, each started and left to run; tests put recorders
// in their place.
struct ProductPickActions {
    std::function<void(AddProductRequest request)> onAddProduct;
    std::function<void(Produto product)> onRemoveProduct;

    static ProductPickActions flows();
};

// The tile of one product in the sale screen's grid: its picture with the pending-quantity
// or sold-out badge, its description, the promotional line and its unit price. On a sale
// that accepts changes a tap adds the product and a long press or right click removes it;
// otherwise a tap or right click only says that the sale cannot be edited.
class ProductItemTile : public AppCard {
    Q_OBJECT
public:
    static constexpr int kImageHeight = 92;

    ProductItemTile(bool editable, Produto product, bool selected, std::optional<QString> imageAddress,
                    ProductPickActions actions, QWidget *parent = nullptr);

    const Produto &product() const { return m_product; }
    bool isEditable() const { return m_editable; }
    bool isSelected() const { return m_selected; }

    void setEditable(bool editable);
    void setProduct(Produto product);
    void setSelected(bool selected);
    void setImageAddress(std::optional<QString> address);
    const std::optional<QString> &imageAddress() const;

    // Stock at 0 or less on a product whose stock is controlled (no stock counts as 1).
    static bool isSoldOut(const Produto &product);
    // The pending quantity of the product ("2×", "0,500 KG"), else "Esgotado" for a sold-out
    // product while sold-out products are shown, else nothing.
    static std::optional<QString> badgeTextFor(const Produto &product);
    // The quantities of the product's pending items, summed.
    static double pendingQuantity(const Produto &product);

    std::optional<QString> badgeText() const;
    // The picture is drawn faded: sold out while sold-out products are shown.
    bool isFaded() const;
    QString descriptionText() const;
    // "PROMO · de R$ 12,00" when the price at quantity 1 is a promotion, else empty.
    QString promoText() const;
    QString priceText() const;
    AppImageWidget *image() const { return m_image; }

private:
    void applyActions();
    void refreshBadge();
    void refreshTexts();

    bool m_editable;
    Produto m_product;
    bool m_selected = false;
    ProductPickActions m_actions;
    AppImageWidget *m_image = nullptr;
    StatusBadge *m_badge = nullptr;
    QWidget *m_caption = nullptr;
    QString m_badgeLabel;
    QString m_descriptionText;
    QString m_promoText;
    QString m_priceText;
};

} // namespace vorda
