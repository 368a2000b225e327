#pragma once

// Open sales as the back office lists them, and a short text of the table models a
// repository makes of them, shared by the tables and order-card repository tests.

#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/values/format_error.h"
#include "app/data/tables/table_model.h"
#include "support/async_wait.h"
#include "fakes/fake_back_office.h"

#include <QStringList>

#include <vector>

namespace vorda::test {

// A value that leaves its key out (or, in a table of cases, a setting not stored).
inline const fakes::Json kAbsent = fakes::Json(fakes::Json::value_t::discarded);

// An open sale of company 1 of the given order type; a discarded value (here or in
// `extra`) leaves its key out.
inline fakes::Json openSaleOfType(int orderType, qint64 id, const fakes::Json &numeroMesa,
                                  fakes::Json extra = fakes::Json::object())
{
    fakes::Json sale{{"id", id},      {"empresaId", 1},        {"tipoPedido", orderType},
                     {"situacao", 1}, {"situacaoBloqueio", 1}, {"valorLiquido", double(id) + 0.5}};
    if (!numeroMesa.is_discarded())
        sale["numeroMesa"] = numeroMesa;
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (it.value().is_discarded())
            sale.erase(it.key());
        else
            sale[it.key()] = it.value();
    }
    return sale;
}

template <typename... Sale>
fakes::Json sales(Sale &&...sale)
{
    fakes::Json list = fakes::Json::array();
    (list.push_back(std::forward<Sale>(sale)), ...);
    return list;
}

// "N <noun>" and then "number:status#sale tType total" for each model that is not a plain
// free slot (open, of `freeType`, no sale, no total, numbered by its place).
inline QString describeModels(const std::vector<TableModel> &models, const QString &noun, int freeType)
{
    QStringList parts{QString::number(models.size()) + QLatin1Char(' ') + noun};
    for (std::size_t i = 0; i < models.size(); ++i) {
        const TableModel &model = models[i];
        const bool plainFree = model.status() == TableStatus::open && !model.invoice()
            && model.invoiceType() == freeType && !model.total() && model.number() == int(i) + 1;
        if (plainFree)
            continue;
        QString text = QString::number(model.number()) + QLatin1Char(':')
            + QString::fromLatin1(EnumNames<TableStatus>::members[int(model.status())].data());
        if (model.invoice())
            text += QLatin1Char('#') + QString::number(model.invoice()->id.value_or(-1));
        text += QStringLiteral(" t") + (model.invoiceType() ? QString::number(*model.invoiceType()) : QStringLiteral("-"));
        text += QLatin1Char(' ') + (model.total() ? QString::number(*model.total()) : QStringLiteral("-"));
        parts << text;
    }
    return parts.join(QStringLiteral("; "));
}

// How a repository call failed, tagged by the kind of failure ("map:", "type:",
// "format:", "other:"), or "<no failure>".
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        vorda::test::waitFor(std::move(task));
    } catch (const TextFailure &failure) {
        return failure.text();
    } catch (const ErrorMap &map) {
        return QStringLiteral("map:") + map.messageText();
    } catch (const records::RecordTypeError &error) {
        return QStringLiteral("type:") + QString::fromStdString(error.key());
    } catch (const FormatError &error) {
        return QStringLiteral("format:") + error.message();
    } catch (const std::exception &other) {
        return QStringLiteral("other:") + QString::fromUtf8(other.what());
    }
    return QStringLiteral("<no failure>");
}

} // namespace vorda::test
