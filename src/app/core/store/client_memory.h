#pragma once

#include "app/core/store/keys.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vorda {

// The connection data, one ClientKeys member at a time, in the box "client". The token
// is kept protected for the current user: protected before it enters the box and opened
// again on reading; a token that cannot be opened reads as absent (the operator signs
// in again).
class ClientMemory {
public:
    // The stored text, or none when absent. A stored value that is not a text fails
    // with StoreError.
    static QCoro::Task<std::optional<QString>> read(ClientKeys key);
    static QCoro::Task<void> write(ClientKeys key, QString value);
    static QCoro::Task<void> remove(ClientKeys key);
};

} // namespace vorda
