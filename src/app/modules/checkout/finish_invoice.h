#pragma once

#include "app/core/session/run_context.h"
#include "app/data/tables/table_model.h"

#include <QCoroTask>

#include <functional>

namespace vorda {

// Hands a sale to checkout: runs the billing of the table's sale under "FATVENDA" (reason
// "Receber/faturar venda") and completes when checkout ends. `context` is the authorised
// run the caller is in: when it already authorised "FATVENDA" nothing is asked again.
QCoro::Task<void> onFinish(TableModel table, RunContext context = {});

// The billing itself, run inside onFinish's authorised run. Until checkout's own flow is
// there the station's step completes at once and bills nothing, so the resets that follow
// a billing do not run.
using CheckoutStep = std::function<QCoro::Task<void>(TableModel table, RunContext run)>;
// Replaces the step (tests); an empty step puts the station's back.
void setCheckoutStep(CheckoutStep step);

} // namespace vorda
