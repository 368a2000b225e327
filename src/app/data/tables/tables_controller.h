#pragma once

#include "app/core/http/http_request.h"
#include "app/data/tables/table_model.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace vorda {

// What the table map asks for its tiles.
class TablesController {
public:
    // The current tables of the map: Keys.totalTables of them (30 when unset). A stored
    // count that is no whole number fails with a type error naming the key.
    // `cancel` ends the read early.
    static QCoro::Task<std::vector<TableModel>> fetchTables(std::optional<HttpCancelToken> cancel = {});

    static constexpr int kDefaultTotalTables = 30;
};

} // namespace vorda
