#include "fakes/fake_back_office.h"

#include <QFile>

namespace vorda::fakes {

namespace {

// The report configured under `code` in any module of the store's
// "backoffice"."relatorios" (module name -> list of reports).
const Json *configuredReport(FakeBackOffice &office, const Json &code)
{
    const Json &byModule = office.state()["backoffice"]["relatorios"];
    if (!byModule.is_object() || !code.is_string())
        return nullptr;
    for (const auto &[module, reports] : byModule.items()) {
        for (const Json &report : reports) {
            if (report.value("codigoRelatorio", Json()) == code)
                return &report;
        }
    }
    return nullptr;
}

} // namespace

// Reports: the document of a configured report, as Base64 of a real PDF under
// "conteudo" (the report configurations of a module are read at sign-in, fake_routes.cpp).
void registerReportRoutes(FakeBackOffice &office)
{
    office.addRoute("POST", QStringLiteral("/relatorios/relatorio/gerarRelatorio"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const Json body = request.json();
        if (!body.is_object() || !body.value("empresaId", Json()).is_number_integer()
            || !body.value("parametros", Json()).is_array())
            return FakeReply::json(400, Json{{"message", "Requisição de relatório inválida"}});
        if (!configuredReport(office, body.value("codigoRelatorio", Json())))
            return FakeReply::json(404, Json{{"message", "Relatório não encontrado"}});
        QFile file(QStringLiteral(":/fakes/data/pedido.pdf"));
        if (!file.open(QIODevice::ReadOnly))
            return FakeReply::json(500, Json{{"message", "PDF ausente"}});
        return FakeReply::data(Json::array({Json{{"conteudo", file.readAll().toBase64().toStdString()}}}));
    });
}

} // namespace vorda::fakes
