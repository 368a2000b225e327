#include "app/modules/fiscal/customer_selection_dialog.h"

namespace vorda {

namespace {

CustomerSelectionOpener &installedOpener()
{
    static CustomerSelectionOpener opener;
    return opener;
}

} // namespace

QCoro::Task<std::optional<Pessoa>> customerSelectionDialog(double widthRatio)
{
    // A copy: the opener may be replaced while the search is open.
    const CustomerSelectionOpener opener = installedOpener();
    if (!opener)
        co_return std::nullopt;
    co_return co_await opener(widthRatio);
}

void setCustomerSelectionOpener(CustomerSelectionOpener opener)
{
    installedOpener() = std::move(opener);
}

} // namespace vorda
