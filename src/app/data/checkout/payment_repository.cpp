/*
 * Fetches the payment titles with one GET and reads them into records through Titulo::fromJson.
 */
#include "app/data/checkout/payment_repository.h"

#include "app/core/access/end_point.h"

namespace vorda {

QCoro::Task<std::vector<Titulo>> PaymentRepository::getPaymentTitles()
{
    KRequestOptions<Titulo> options;
    options.fromJson = &Titulo::fromJson;
    co_return co_await EndPoint(QStringLiteral("/financeiro/titulo")).get<Titulo>(std::move(options));
}

} // namespace vorda
