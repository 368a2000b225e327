#include "app/data/products/product_pricing.h"

#include <QHash>

namespace vorda {

namespace {

// Side table of the companies' default price kind. Records are plain values, so the
// entry is keyed by the record's JSON form: every copy of the record finds it.
QHash<QByteArray, bool> &wholesaleCompanies()
{
    static QHash<QByteArray, bool> table;
    return table;
}

QByteArray companyKey(const Empresa &company)
{
    return QByteArray::fromStdString(
        company.toJson().dump(-1, ' ', false, records::Json::error_handler_t::replace));
}

bool isWholesaleKind(const records::Json &value)
{
    if (value.is_number())
        return value.get<double>() == 1.0;
    QString text;
    if (value.is_string())
        text = records::toQString(value.get<std::string>());
    else if (value.is_boolean())
        text = value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    else
        return false;
    return text.toLower() == QLatin1String("atacado");
}

struct Switches {
    bool wholesaleDisabled = false;
    bool wholesaleByDefault = false;
};

Switches &switches()
{
    static Switches current;
    return current;
}

} // namespace

Empresa ProductPricing::companyFromJson(const records::Json &json)
{
    Empresa company = Empresa::fromJson(json);
    bool wholesale = false;
    if (json.is_object()) {
        const auto it = json.find("tipoPrecoPadrao");
        if (it != json.end())
            wholesale = isWholesaleKind(*it);
    }
    wholesaleCompanies().insert(companyKey(company), wholesale);
    return company;
}

bool ProductPricing::companyWholesaleByDefault(const Empresa &company)
{
    return wholesaleCompanies().value(companyKey(company), false);
}

void ProductPricing::configure(const records::Json &configuration,
                               const std::optional<Empresa> &company)
{
    bool disabled = false;
    if (configuration.is_object()) {
        const auto it = configuration.find("desabilitarPrecoAtacado");
        disabled = it != configuration.end() && it->is_boolean() && it->get<bool>();
    }
    switches().wholesaleDisabled = disabled;
    switches().wholesaleByDefault = company && companyWholesaleByDefault(*company);
}

bool ProductPricing::wholesaleDisabled()
{
    return switches().wholesaleDisabled;
}

bool ProductPricing::wholesaleByDefault()
{
    return switches().wholesaleByDefault;
}

} // namespace vorda
