#pragma once

#include "records/configuracao_relatorio_item.h"
#include "records/json_record.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// The back office's reports: which reports a module has configured and the PDF of one.
class ReportRepository {
public:
    // GET "/relatorios/configuracaorelatorio?Modulo=<module>": the "relatorios" list of the
    // reply's first element, in order. Never fails: the screens that ask only offer what
    // can be printed, so a missing list or any failure gives an empty list and the debug
    // line "[getReportConfigs]>> <module> not have configurations".
    static QCoro::Task<std::vector<ConfiguracaoRelatorioItem>> getReportConfigs(QString module);

    // POST "/relatorios/relatorio/gerarRelatorio" for the report `code` with `parameters`
    // (a list of {"nome", "valor"}) for the stored company. Gives the PDF bytes of the
    // reply's first element, absent when the reply has none. Fails with the access layer's
    // failure, or a FormatError when the reply carries no readable Base64 document.
    static QCoro::Task<std::optional<QByteArray>> generateReport(QString code, records::Json parameters);

    // The report configurations in a configuration reply's data; empty when the first
    // element has no list. A report that cannot be read fails (RecordTypeError).
    static std::vector<ConfiguracaoRelatorioItem> reportConfigsFromReply(const records::Json &data);
    // The PDF in a report reply's data (absent for an empty reply).
    static std::optional<QByteArray> reportBytesFromReply(const records::Json &data);
};

} // namespace vorda
