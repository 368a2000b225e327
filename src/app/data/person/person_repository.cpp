/*
 * Looks up people and cities in the back office, each call being one request whose reply is read
 * into records. A missing argument is answered without a request, and city lists are reordered
 * before they are returned.
 */
#include "app/data/person/person_repository.h"

#include "app/core/access/end_point.h"
#include "app/core/http/query_component.h"

#include <QStringList>

#include <algorithm>

namespace vorda {

QCoro::Task<std::optional<Pessoa>> PersonRepository::getPersonById(std::optional<qint64> id)
{
    if (!id)
        co_return std::nullopt;
    // Active people only: an inactive seller or customer reads as none.
    KRequestOptions<Pessoa> options;
    options.fromJson = &Pessoa::fromJson;
    const std::vector<Pessoa> people =
        co_await EndPoint(QStringLiteral("/v2/pessoas/pessoa?inativo=false&id=") + QString::number(*id))
            .get<Pessoa>(std::move(options));
    if (people.empty())
        co_return std::nullopt;
    co_return people.front();
}

QCoro::Task<std::optional<std::vector<Cidade>>> PersonRepository::getCitiesByUf(std::optional<QString> uf)
{
    if (!uf || uf->isEmpty())
        co_return std::nullopt;
    KRequestOptions<Cidade> options;
    options.fromJson = &Cidade::fromJson;
    std::vector<Cidade> cities =
        co_await EndPoint(QStringLiteral("/sistema/cidade?uf=") + encodeQueryComponent(*uf)).get<Cidade>(std::move(options));
    // The position here is the rank, and names must match exactly, accents and capitals included.
    static const QStringList kFirst{QStringLiteral("PORTO VELHO"), QStringLiteral("CANDEIAS DO JAMARI"),
                                    QStringLiteral("HUMAITÁ")};
    const auto rank = [](const Cidade &city) {
        const qsizetype index = city.nome ? kFirst.indexOf(*city.nome) : -1;
        // Unlisted or nameless cities share rank 3, one past the last listed: "HUMAITÁ" ranks 2
        // and goes before them.
        return index < 0 ? kFirst.size() : index;
    };
    // The sort must be stable, because the equal ranks of the unlisted cities would otherwise lose
    // the reply's order.
    std::stable_sort(cities.begin(), cities.end(),
                     [&rank](const Cidade &a, const Cidade &b) { return rank(a) < rank(b); });
    co_return cities;
}

} // namespace vorda
