#pragma once

#include "app/core/store/keys.h"
#include "records/json_record.h"

#include <QCoroTask>

namespace vorda {

// The station's settings, one Keys member at a time, in the box "defaultDb":
//   const Json full = co_await Memory1::read(Keys::telaCheia);
//   co_await Memory1::write(Keys::updateDelay, Json(10));
class Memory1 {
public:
    // The stored value, or null when absent.
    static QCoro::Task<records::Json> read(Keys key);
    // null is stored too: it replaces what was there.
    static QCoro::Task<void> write(Keys key, records::Json value);
    static QCoro::Task<void> remove(Keys key);
};

} // namespace vorda
