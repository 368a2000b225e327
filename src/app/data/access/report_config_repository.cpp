/*
 * Fetches one module's report settings through EndPoint and gathers the elements, in reply order,
 * into one JSON array, which is empty when there are none.
 */
#include "app/data/access/report_config_repository.h"

#include "app/core/access/end_point.h"

#include <QUrl>

namespace vorda {

QCoro::Task<records::Json> ReportConfigRepository::getReportConfigData(QString module)
{
    // Encoding keeps a character such as & inside the Modulo value.
    const QString path = QStringLiteral("/relatorios/configuracaorelatorio?Modulo=")
        + QString::fromLatin1(QUrl::toPercentEncoding(module));
    const std::vector<records::Json> elements = co_await EndPoint(path).get<records::Json>();
    records::Json data = records::Json::array();
    for (const records::Json &element : elements)
        data.push_back(element);
    co_return data;
}

} // namespace vorda
