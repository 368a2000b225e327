#pragma once

#include "records/empresa.h"
#include "records/json_record.h"

#include <optional>

namespace vorda {

// The price engine's configuration and the price data that ride beside companies.
// For now it keeps the two wholesale switches every later price preview reads.
class ProductPricing {
public:
    // Reads the company with its record reader (type failures pass through) and notes
    // beside it whether it sells at wholesale prices by default: "tipoPrecoPadrao" is the
    // number 1 or a value whose text in lower case is "atacado".
    static Empresa companyFromJson(const records::Json &json);
    // Whether companyFromJson noted wholesale by default for this company (false when it
    // never read it).
    static bool companyWholesaleByDefault(const Empresa &company);

    // Remembers whether wholesale prices are disabled ("desabilitarPrecoAtacado" is true)
    // and whether the company sells at wholesale by default. An empty configuration and no
    // company turn both off.
    static void configure(const records::Json &configuration,
                          const std::optional<Empresa> &company = std::nullopt);

    static bool wholesaleDisabled();
    static bool wholesaleByDefault();
};

} // namespace vorda
