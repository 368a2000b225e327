#pragma once

#include "app/core/session/vorda_session.h"

#include <functional>
#include <utility>

namespace vorda {

// The order in which the session's clear empties the session-scoped state, right after the
// epoch has moved: the product caches and the price engine, the picture cache, then the
// product lists and the sale's state. Each cache or notifier registers its reset when it
// is created (registerSessionReset); one created later than another still runs in this
// order. A new session-scoped cache adds its place here, never in the session.
enum class SessionResetOrder : int {
    productCache = 100,
    priceEngine = 110,     // configured anew: empty configuration, no company
    additionalsCache = 120,
    imageSource = 200,     // the resolved picture source
    imageFallback = 210,   // the older picture sources' misses and fetches in flight
    localProducts = 300,
    productList = 310,
    invoiceProducts = 320, // the sale's item list
    finishInvoice = 330,   // the billing state
    generalInvoice = 340,  // the general sale state
};

inline void registerSessionReset(SessionResetOrder order, std::function<void()> reset)
{
    VordaSession::registerReset(static_cast<int>(order), std::move(reset));
}

} // namespace vorda
