#pragma once

#include "records/movimento.h"

#include <QCoroTask>

#include <vector>

namespace vorda {

// The signed-in employee's cash movements (each opening and closing of a cash desk).
class CashdeskRepository {
public:
    // Every movement of the stored employee, in the order of the reply. Without a stored
    // employee nothing is asked: an empty filter would list every employee's movements.
    // Failures reach the caller as the access layer throws them.
    static QCoro::Task<std::vector<Movimento>> getEmployeeCashdesks();
};

} // namespace vorda
