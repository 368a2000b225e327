/*
 * Runs the checkout step for a table behind a permission check: onFinish binds the table to the
 * step and passes it to permissionWrapper. The step is one value for the whole process, set by
 * setCheckoutStep; while it is empty, billNothing is used.
 */
#include "app/modules/checkout/finish_invoice.h"

#include "app/data/access/access_repository.h"

namespace vorda {

namespace {

CheckoutStep &replacedStep()
{
    static CheckoutStep step;
    return step;
}

QCoro::Task<void> billNothing(TableModel, RunContext)
{
    co_return;
}

} // namespace

void setCheckoutStep(CheckoutStep step)
{
    replacedStep() = std::move(step);
}

QCoro::Task<void> onFinish(TableModel table, RunContext context)
{
    // Copied before the wait, so a later setCheckoutStep does not change a finish already under
    // way.
    const CheckoutStep step = replacedStep() ? replacedStep() : CheckoutStep(&billNothing);
    std::function<QCoro::Task<void>(bool, RunContext)> bill = [step, table](bool, RunContext run) {
        return step(table, std::move(run));
    };
    co_await AccessRepository::permissionWrapper(std::move(bill), QStringLiteral("Receber/faturar venda"),
                                                 QStringLiteral("FATVENDA"), std::move(context));
}

} // namespace vorda
