#pragma once

#include <QtGlobal>

namespace vorda {

// The app-wide sale state (search, pending items, sent items, products, current table) has
// one owner at a time: the sale screen that started last. A screen resets the state when
// it goes only while it still owns it, so a screen closing late (its route removed after
// the next screen started) never wipes the next screen's sale.
class SaleStateOwnership {
public:
    // Takes the state over from any earlier owner.
    SaleStateOwnership();

    bool isOwner() const;
    // Resets the sale state when this still owns it; false (nothing reset) otherwise.
    bool release();

private:
    quint64 m_token;
};

} // namespace vorda
