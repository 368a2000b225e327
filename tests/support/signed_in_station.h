#pragma once

// The signed-in station every test of the access layer and the screens (and the benchmarks)
// starts from: the fake back office with its sign-in route, a fresh store holding its
// address and account, and the access layer bound to it.

#include "app/core/session/session_test_fixture.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/data/products/product_pricing.h"

#include <QtGlobal>

#include <chrono>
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

    // The cashier "1234" signed in on company 1, which the store also keeps as the
    // station's company (the sale screen and the maps read it from there).
    void signInCashier()
    {
        signIn(QStringLiteral("1234"), 1);
        vorda::test::waitFor(Memory1::write(Keys::companyId, fakes::Json(1)));
    }

    // The cashier signed in on company 1 (as signInCashier) as employee 10 of account 3,
    // whose cash movement 77 is open on the back office: what opening and moving sales read.
    void signInAtOpenDrawer()
    {
        signInCashier();
        vorda::test::waitFor(Memory1::write(Keys::employeeId, fakes::Json(10)));
        vorda::test::waitFor(Memory1::write(Keys::employeeIdAccountId, fakes::Json(3)));
        office->state()["movimentos"] = fakes::Json::array({fakes::Json{
            {"id", 77}, {"situacao", 1}, {"empresaId", 1}, {"funcionarioAberturaId", 10}, {"contaCorrenteId", 3}}});
    }

    enum class Requests {
        all,
        // Without the guarded steps' own reads and validation (/sistema/, /pessoas/).
        withoutAuthorization,
    };

    // Each request as "METHOD path?query", the query exactly as it came on the wire.
    QStringList wireLog(Requests which = Requests::all) const
    {
        QStringList log;
        for (const fakes::FakeRequest &request : office->requests()) {
            if (which == Requests::withoutAuthorization
                && (request.path.startsWith(QLatin1String("/sistema/"))
                    || request.path.startsWith(QLatin1String("/pessoas/"))))
                continue;
            QString line = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
            if (!request.rawQuery.isEmpty())
                line += QLatin1Char('?') + QString::fromUtf8(request.rawQuery);
            log << line;
        }
        return log;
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

// The station's default hot keys in force.
inline void useDefaultKeys()
{
    QMap<Keyboard, QString> keys;
    for (const auto &[action, name] : GlobalNotifier::keyboardKeysDefault())
        keys.insert(action, name);
    globalNotifier().setKeyboardKeys(keys);
}

// An update stream that never ticks while a test or a benchmark runs (its delay is
// 100000 seconds), for screens that refresh on its ticks.
inline std::unique_ptr<UpdateStream> quietStream(std::chrono::milliseconds second = std::chrono::seconds(1))
{
    return std::make_unique<UpdateStream>([]() -> QCoro::Task<records::Json> { co_return records::Json(100000); },
                                          second);
}

// The enabled modules by name, in order, joined by commas.
inline QString modulesText()
{
    QStringList names;
    for (Modules module : globalNotifier().enabledModules())
        names << QString::fromLatin1(EnumNames<Modules>::members[int(module)].data());
    return names.join(QLatin1Char(','));
}

} // namespace vorda::test
