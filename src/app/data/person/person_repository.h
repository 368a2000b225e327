#pragma once

#include "records/cidade.h"
#include "records/pessoa.h"

#include <QCoroTask>

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// The back office's people (customers, employees, suppliers). Keeps nothing and catches
// nothing: a failure reaches the caller as the access layer's error map.
class PersonRepository {
public:
    // The active person with this id, or none; no id gives none without a request.
    static QCoro::Task<std::optional<Pessoa>> getPersonById(std::optional<qint64> id);
    // The cities of a state code, the three the stations use most ("PORTO VELHO",
    // "CANDEIAS DO JAMARI", "HUMAITÁ") first and the others in the reply's order; no code or
    // an empty one gives none without a request.
    static QCoro::Task<std::optional<std::vector<Cidade>>> getCitiesByUf(std::optional<QString> uf);
};

} // namespace vorda
