#include "app/data/tables/tables_controller.h"

#include "app/core/store/memory1.h"
#include "app/data/tables/tables_respository.h"

namespace vorda {

QCoro::Task<std::vector<TableModel>> TablesController::fetchTables(std::optional<HttpCancelToken> cancel)
{
    const records::Json stored = co_await Memory1::read(Keys::totalTables);
    int count = kDefaultTotalTables;
    if (!stored.is_null()) {
        // The settings screen stores a whole number; anything else is a broken setting,
        // not a count to guess from.
        std::optional<qint64> whole;
        if (stored.is_number_integer() || stored.is_number_unsigned())
            whole = records::readField<qint64>(stored, "Keys", "totalTables");
        if (!whole || *whole < std::numeric_limits<int>::min() || *whole > std::numeric_limits<int>::max())
            throw records::RecordTypeError("Keys", "totalTables", "integer", stored.type_name());
        count = int(*whole);
    }
    co_return co_await TablesRespository::getCurrentTables(count, std::move(cancel));
}

} // namespace vorda
