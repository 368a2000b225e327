#pragma once

// What the sign-in and authorisation tests share: the fake back office with its sign-in
// route, a fresh store holding its address and account, and the access layer bound to it.

#include "app/core/session/session_test_fixture.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/data/products/product_pricing.h"

#include <QtGlobal>

#include <memory>

namespace vorda::test {

struct SignInStation {
    std::unique_ptr<fakes::FakeBackOffice> office;
    std::unique_ptr<StationStore> store;

    SignInStation()
    {
        office = std::make_unique<fakes::FakeBackOffice>();
        if (office->listen() == 0)
            qFatal("fake back office did not listen");
        // "1234" signs in as a cashier, so the guarded steps ask for the supervisor "9876".
        fakes::giveCashierRights(*office);
        addSignInRoute(*office);
        store = std::make_unique<StationStore>(*office);
        bindAccessLayer(office->baseUrl());
        vorda::test::waitFor(VordaSession::clear());
        office->clearRequests();
    }
    ~SignInStation()
    {
        vorda::test::waitFor(VordaSession::clear());
        store.reset();
        office.reset();
    }

    // Signs the operator in and selects the company with that id out of the fixtures.
    Pessoa signIn(const QString &identification, qint64 companyId = 1)
    {
        const Pessoa person = vorda::test::waitFor(VordaSession::signIn(identification));
        for (const fakes::Json &company : office->state()["empresas"]) {
            if (company["id"] == companyId)
                globalNotifier().selectCompany(ProductPricing::companyFromJson(company));
        }
        office->clearRequests();
        return person;
    }

    // The paths the station asked for, in order ("GET /sistema/empresa").
    QStringList requestLog() const
    {
        QStringList log;
        for (const fakes::FakeRequest &request : office->requests())
            log << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        return log;
    }
};

// The enabled modules by name, in order, joined by commas.
inline QString modulesText()
{
    QStringList names;
    for (Modules module : globalNotifier().enabledModules())
        names << QString::fromLatin1(EnumNames<Modules>::members[int(module)].data());
    return names.join(QLatin1Char(','));
}

} // namespace vorda::test
