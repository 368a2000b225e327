#pragma once

#include "records/titulo.h"

#include <QCoroTask>

#include <vector>

namespace vorda {

// The payment titles of the back office.
class PaymentRepository {
public:
    // Asked afresh on every call: nothing is cached.
    static QCoro::Task<std::vector<Titulo>> getPaymentTitles();
};

} // namespace vorda
