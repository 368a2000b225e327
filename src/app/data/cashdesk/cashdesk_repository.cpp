/*
 * Lists the cash movements of the employee stored on this station. The stored id is first brought
 * to a whole number, and the request is sent only when that succeeds.
 */
#include "app/data/cashdesk/cashdesk_repository.h"

#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/core/store/memory1.h"

#include <cmath>
#include <optional>

namespace vorda {

namespace {

const QString kNoEmployee = QStringLiteral("show-Nenhum funcionário identificado neste terminal. Entre novamente.");

// The stored employee as a whole number (sign-in writes it as one; digits are read too).
std::optional<qint64> employeeOf(const records::Json &stored)
{
    if (stored.is_number_integer())
        return stored.get<qint64>();
    if (stored.is_number_float()) {
        const double value = stored.get<double>();
        // 12.0 is taken as 12, while 12.5 is refused. The bound stays below the largest qint64,
        // about 9.22e18, because converting a double outside that range is undefined.
        if (std::isfinite(value) && std::trunc(value) == value && std::abs(value) < 9.0e18)
            return qint64(value);
    }
    if (stored.is_string()) {
        bool ok = false;
        const qint64 value = QString::fromStdString(stored.get<std::string>()).toLongLong(&ok, 10);
        // The whole text must be a decimal number: "12" is accepted, "12a" is not.
        if (ok)
            return value;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<std::vector<Movimento>> CashdeskRepository::getEmployeeCashdesks()
{
    const records::Json stored = co_await Memory1::read(Keys::employeeId);
    const std::optional<qint64> employee = employeeOf(stored);
    // Thrown before the path is built, so the filter is never sent empty.
    if (!employee)
        throw TextFailure(kNoEmployee);
    KRequestOptions<Movimento> options;
    options.fromJson = &Movimento::fromJson;
    const QString path = QStringLiteral("/financeiro/movimento?Funcionario=") + QString::number(*employee);
    co_return co_await EndPoint(path).get<Movimento>(std::move(options));
}

} // namespace vorda
