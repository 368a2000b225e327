#include "fakes/fake_back_office.h"

namespace vorda::fakes {

// The cities of a state code ("uf", compared in upper case), from the state's "cidades"
// in the store's order; no code lists none.
void registerCustomerRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/sistema/cidade"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const std::string uf = request.queryValues(QStringLiteral("uf")).value(0).toUpper().toStdString();
        Json found = Json::array();
        const Json &cities = office.state()["cidades"];
        if (cities.is_array() && !uf.empty()) {
            for (const Json &city : cities) {
                if (city.value("uf", Json()) == uf)
                    found.push_back(city);
            }
        }
        return FakeReply::data(found);
    });
}

} // namespace vorda::fakes
