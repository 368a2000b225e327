#include "fakes/fake_back_office.h"

namespace vorda::fakes {

namespace {

QString textOf(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return {};
}

// Whether a person passes the query: "inativo" false keeps the active ones, "id" or "Id"
// asks for one id, "Filtro" looks into name, trade name, document and id.
bool matches(const Json &person, const FakeRequest &request)
{
    const QStringList inactive = request.queryValues(QStringLiteral("inativo"));
    if (!inactive.isEmpty() && inactive.constLast() == QStringLiteral("false")
        && person.value("inativo", false) == true)
        return false;
    QStringList ids = request.queryValues(QStringLiteral("id"));
    ids += request.queryValues(QStringLiteral("Id"));
    for (const QString &id : ids) {
        if (textOf(person.value("id", Json())) != id)
            return false;
    }
    const QStringList filters = request.queryValues(QStringLiteral("Filtro"));
    if (!filters.isEmpty() && !filters.constLast().isEmpty()) {
        const QString wanted = filters.constLast();
        const QStringList fields{textOf(person.value("razaoSocial", Json())),
                                 textOf(person.value("nomeFantasia", Json())),
                                 textOf(person.value("cnpjCpf", Json())), textOf(person.value("id", Json()))};
        bool found = false;
        for (const QString &field : fields)
            found = found || field.contains(wanted, Qt::CaseInsensitive);
        if (!found)
            return false;
    }
    return true;
}

} // namespace

// The people of the state's "pessoas" list (customers, employees, suppliers), as the
// sale screen and the customer search read them.
void registerPeopleRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/v2/pessoas/pessoa"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const QStringList tops = request.queryValues(QStringLiteral("top"));
        const qint64 top = tops.isEmpty() ? -1 : tops.constLast().toLongLong();
        Json people = Json::array();
        for (const Json &person : office.state()["pessoas"]) {
            if (top >= 0 && qint64(people.size()) >= top)
                break;
            if (matches(person, request))
                people.push_back(person);
        }
        return FakeReply::data(people);
    });
}

} // namespace vorda::fakes
