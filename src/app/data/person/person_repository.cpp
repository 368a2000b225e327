#include "app/data/person/person_repository.h"

#include "app/core/access/end_point.h"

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

} // namespace vorda
