/*
 * Maps each choice to its stored code and its operator texts, and reads a stored code back.
 * Parsing searches the same switch that supplies the codes, so both directions stay in step when a
 * code changes, and input that names no code ends as `none` instead of failing.
 */
#include "app/core/values/billing_without_fiscal_action.h"

namespace vorda {

QString billingWithoutFiscalActionCode(BillingWithoutFiscalAction action)
{
    switch (action) {
    case BillingWithoutFiscalAction::none:
        return QStringLiteral("nenhuma");
    case BillingWithoutFiscalAction::askPrint:
        return QStringLiteral("perguntar");
    case BillingWithoutFiscalAction::printOptions:
        return QStringLiteral("opcoes");
    }
    // Reached only by a number cast to the enum that is no member. With no `default` above, a
    // compiler can warn when a new member lacks its case.
    return QString();
}

QString billingWithoutFiscalActionLabel(BillingWithoutFiscalAction action)
{
    switch (action) {
    case BillingWithoutFiscalAction::none:
        return QStringLiteral("Não fazer nada");
    case BillingWithoutFiscalAction::askPrint:
        return QStringLiteral("Perguntar se imprime o pedido");
    case BillingWithoutFiscalAction::printOptions:
        return QStringLiteral("Abrir opções de impressão");
    }
    return QString();
}

QString billingWithoutFiscalActionDescription(BillingWithoutFiscalAction action)
{
    switch (action) {
    case BillingWithoutFiscalAction::none:
        return QStringLiteral("Volta direto para as mesas");
    case BillingWithoutFiscalAction::askPrint:
        return QStringLiteral("Pergunta e imprime na térmica padrão");
    case BillingWithoutFiscalAction::printOptions:
        return QStringLiteral("Mostra as opções de impressão da venda");
    }
    return QString();
}

BillingWithoutFiscalAction parseBillingWithoutFiscalAction(const std::optional<QString> &value)
{
    if (value) {
        for (BillingWithoutFiscalAction action : enumValues<BillingWithoutFiscalAction>()) {
            // The match is exact, case and blanks included: "perguntar" is found, "Perguntar" is
            // not.
            if (billingWithoutFiscalActionCode(action) == *value)
                return action;
        }
    }
    return BillingWithoutFiscalAction::none;
}

BillingWithoutFiscalAction parseBillingWithoutFiscalAction(const records::Json &value)
{
    // A null, number or object leaves here, before the text conversion that needs a string.
    if (!value.is_string())
        return BillingWithoutFiscalAction::none;
    return parseBillingWithoutFiscalAction(records::toQString(value.get<std::string>()));
}

} // namespace vorda
