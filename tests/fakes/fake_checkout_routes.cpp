#include "fakes/fake_back_office.h"

namespace vorda::fakes {

// The parts of split table bills, kept in the state's "fechamentosMesa" list (none unless
// a test puts some there): each part names its sale under "vendaId".
void registerCheckoutRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/vendas/venda/<id>/fechamentos-mesa"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        bool ok = false;
        const qint64 saleId = request.params.value(QStringLiteral("id")).toLongLong(&ok);
        if (!ok)
            return FakeReply::json(400, Json{{"message", "Venda inválida"}});
        Json parts = Json::array();
        const Json &all = office.state().value("fechamentosMesa", Json::array());
        for (const Json &part : all) {
            if (part.value("vendaId", Json()) == saleId)
                parts.push_back(part);
        }
        return FakeReply::data(parts);
    });
}

} // namespace vorda::fakes
