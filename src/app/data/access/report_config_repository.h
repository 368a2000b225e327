#pragma once

#include "records/json_record.h"

#include <QCoroTask>
#include <QString>

namespace vorda {

// The back office's report settings of one module ("orcamento", "notafiscal"):
// GET "/relatorios/configuracaorelatorio?Modulo=<module>" through the access layer.
// Gives the reply's data as it came (the settings drawer picks the "relatorios" of its
// first element); failures are the access layer's.
class ReportConfigRepository {
public:
    static QCoro::Task<records::Json> getReportConfigData(QString module);
};

} // namespace vorda
