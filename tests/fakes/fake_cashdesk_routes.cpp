#include "fakes/fake_back_office.h"

namespace vorda::fakes {

// The cash movements of an employee ("Funcionario"), from the state's "movimentos", in
// the store's order. A filter that is no whole number is refused as the back office does.
void registerCashdeskRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/financeiro/movimento"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        bool ok = false;
        const qint64 employee = request.queryValues(QStringLiteral("Funcionario")).value(0).toLongLong(&ok);
        if (!ok)
            return FakeReply::json(400, Json{{"message", "Funcionario inválido"}});
        Json found = Json::array();
        const Json &movements = office.state()["movimentos"];
        if (movements.is_array()) {
            for (const Json &movement : movements) {
                const Json &opener = movement.value("funcionarioAberturaId", Json());
                if (opener.is_number_integer() && opener.get<qint64>() == employee)
                    found.push_back(movement);
            }
        }
        return FakeReply::data(found);
    });
}

} // namespace vorda::fakes
