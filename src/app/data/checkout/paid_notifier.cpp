#include "app/data/checkout/paid_notifier.h"

namespace vorda {

PaidNotifier &paidNotifier()
{
    // Never destroyed: listeners may still be connected while the process ends.
    static auto *instance = new PaidNotifier;
    return *instance;
}

} // namespace vorda
