#pragma once

#include "records/empresa.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// The title of a company's row in the choice: its trade name, else its legal name, else
// "Empresa <id>".
QString companyChoiceTitle(const Empresa &company);

// Asks "Escolha a empresa" with one row per company, in list order; a tap on a row closes
// the question with that company. None when it was closed any other way (cancel, Esc, a
// click outside) or when no screen is there to ask on.
QCoro::Task<std::optional<Empresa>> showCompanyChoice(std::vector<Empresa> companies);

} // namespace vorda
