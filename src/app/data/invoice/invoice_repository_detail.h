#pragma once

// Helpers the sale repository's source files share (invoice_repository.cpp and
// invoice_repository_fiscal.cpp); nothing outside the repository uses them.

#include "app/core/http/http_request.h"
#include "app/core/session/run_context.h"
#include "records/json_record.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace vorda::invoice_detail {

// A margin setting for a print body: as stored, 0 when absent.
records::Json marginSetting(const records::Json &value);
// A value of the customer data as text (a text as it is, anything else in its JSON form).
QString valueText(const records::Json &value);
// "numero" of a fiscal note as a whole number when its text is one.
std::optional<qint64> noteNumber(const records::Json &value);
// A write whose reply is read, as raw JSON elements.
QCoro::Task<std::vector<records::Json>> sendRead(HttpMethod method, QString path, std::optional<records::Json> body,
                                                 std::optional<RunContext> context);

} // namespace vorda::invoice_detail
