#pragma once

#include "app/core/http/http_request.h"
#include "app/data/tables/table_model.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace vorda {

// Which open cards the cards page shows: with Keys.isFixedCardAmount the fixed set 1 to
// Keys.totalCards, otherwise at most Keys.totalCards open cards.
class CardController {
public:
    // A stored count that is no number, or a fixed-mode flag that is no bool, fails with a
    // type error naming the key; a stored real count is truncated.
    // `cancel` ends the read early.
    static QCoro::Task<std::vector<TableModel>> fetchCards(std::optional<HttpCancelToken> cancel = {});

    static constexpr int kDefaultTotalCards = 100;
};

} // namespace vorda
