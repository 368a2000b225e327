#include "app/data/cards/card_controller.h"

#include "app/core/store/memory1.h"
#include "app/data/cards/card_repository.h"

#include <cmath>
#include <limits>

namespace vorda {

namespace {

// The stored card count as a whole number: the settings screen writes one, and a real is
// cut to its whole part. Text or anything else is a broken setting, not a count to guess.
int totalCardsOf(const records::Json &stored)
{
    if (stored.is_null())
        return CardController::kDefaultTotalCards;
    if (stored.is_number()) {
        const double value = std::trunc(stored.get<double>());
        if (std::isfinite(value) && value >= double(std::numeric_limits<int>::min())
            && value <= double(std::numeric_limits<int>::max()))
            return int(value);
    }
    throw records::RecordTypeError("Keys", "totalCards", "integer", stored.type_name());
}

bool fixedModeOf(const records::Json &stored)
{
    if (stored.is_null())
        return false;
    if (!stored.is_boolean())
        throw records::RecordTypeError("Keys", "isFixedCardAmount", "bool", stored.type_name());
    return stored.get<bool>();
}

} // namespace

QCoro::Task<std::vector<TableModel>> CardController::fetchCards(std::optional<HttpCancelToken> cancel)
{
    const records::Json storedTotal = co_await Memory1::read(Keys::totalCards);
    const records::Json storedFixed = co_await Memory1::read(Keys::isFixedCardAmount);
    const int total = totalCardsOf(storedTotal);
    if (fixedModeOf(storedFixed))
        co_return co_await CardRepository::getOpenCardsWithFixedSize(total, std::move(cancel));
    co_return co_await CardRepository::getOpenCards(total, std::move(cancel));
}

} // namespace vorda
