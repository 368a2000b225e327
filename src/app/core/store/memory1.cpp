/*
 * Passes each settings read, write and removal to a HiveSimpleService built for that one call on
 * kDefaultBox; the service lives in the coroutine frame, so it outlasts the awaited work.
 */
#include "app/core/store/memory1.h"

#include "app/core/store/box_names.h"
#include "app/core/store/hive_simple_service.h"

namespace vorda {

QCoro::Task<records::Json> Memory1::read(Keys key)
{
    const HiveSimpleService service(kDefaultBox);
    co_return co_await service.readMethod(key);
}

QCoro::Task<void> Memory1::write(Keys key, records::Json value)
{
    const HiveSimpleService service(kDefaultBox);
    co_await service.writeMethod(key, std::move(value));
}

QCoro::Task<void> Memory1::remove(Keys key)
{
    const HiveSimpleService service(kDefaultBox);
    co_await service.deleteMethod(key);
}

} // namespace vorda
