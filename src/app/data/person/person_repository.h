#pragma once

#include "records/pessoa.h"

#include <QCoroTask>

#include <optional>

namespace vorda {

// The back office's people (customers, employees, suppliers). Keeps nothing and catches
// nothing: a failure reaches the caller as the access layer's error map.
class PersonRepository {
public:
    // The active person with this id, or none; no id gives none without a request.
    static QCoro::Task<std::optional<Pessoa>> getPersonById(std::optional<qint64> id);
};

} // namespace vorda
