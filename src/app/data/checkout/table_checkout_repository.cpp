/*
 * Reads the parts of a sale's split bill with one GET; sale 42 asks for
 * "/vendas/venda/42/fechamentos-mesa".
 */
#include "app/data/checkout/table_checkout_repository.h"

#include "app/core/access/end_point.h"

namespace vorda {

QCoro::Task<std::vector<TableCheckout>> TableCheckoutRepository::history(qint64 saleId)
{
    KRequestOptions<TableCheckout> options;
    options.fromJson = &TableCheckout::fromJson;
    co_return co_await EndPoint(QStringLiteral("/vendas/venda/") + QString::number(saleId)
                                + QStringLiteral("/fechamentos-mesa"))
        .get<TableCheckout>(std::move(options));
}

} // namespace vorda
