#include "fakes/fake_back_office.h"

namespace vorda::fakes {

namespace {

// The connection test of server setup: the back office says whether it accepts the
// station's secure access.
void registerStatusRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/autenticar/identificacao/status"),
                    [&office](const FakeRequest &) {
                        const Json &backoffice = office.state()["backoffice"];
                        return FakeReply::data(
                            Json{{"identificacaoVorda", backoffice.value("identificacaoVorda", 0)}});
                    });
}

} // namespace

void registerDefaultRoutes(FakeBackOffice &office)
{
    registerStatusRoutes(office);
}

} // namespace vorda::fakes
