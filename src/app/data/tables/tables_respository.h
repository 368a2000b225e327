#pragma once

#include "app/core/http/http_request.h"
#include "app/core/session/run_context.h"
#include "app/data/tables/table_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// The history dialog's filter: the period and the table or card number typed.
struct HistoryFilter {
    std::optional<QDateTime> dataInicial{};
    std::optional<QDateTime> dataFinal{};
    std::optional<QString> id{};
};

// The paging of a history load.
struct HistoryPage {
    std::optional<int> page{};
    std::optional<int> pageSize{};
    // Used when the filter names no number.
    std::optional<QString> tableNumber{};
    // Accepted and not used.
    std::optional<int> offset{};
};

// The table map's requests to the back office. Every operation that sends something takes
// the selected company first ("show-Selecione uma empresa autorizada para operar." and no
// request without one) and fails with what the access layer throws.
class TablesRespository {
public:
    // One model per table 1..count, in number order, from the open table sales. Sales on
    // numbers outside 1..count or that are no whole number are not shown; on two sales of
    // one table the newer (later in the reply) wins.
    // `cancel` ends the reads early.
    static QCoro::Task<std::vector<TableModel>> getCurrentTables(int count, std::optional<HttpCancelToken> cancel = {});
    // The model of one table, free or not, with the number as typed in the query.
    static QCoro::Task<TableModel> findTable(QString number);
    // The number of open table sales.
    static QCoro::Task<int> getOpenTablesNumber();
    // Asks the back office to reopen a table or card whose closing was requested. Inside an
    // authorised run the request carries the run's `context`.
    static QCoro::Task<void> openTable(TableModel table, std::optional<RunContext> context = std::nullopt);
    // Requests the closing of a table or card, or confirms a counter sale; a counter model
    // without a sale sends nothing. Inside an authorised run the request carries `context`.
    static QCoro::Task<void> closeTable(TableModel table, std::optional<RunContext> context = std::nullopt);
    // The billed table sales of the history, as closed models in reply order; a sale whose
    // numeroMesa is no whole number fails the whole load.
    static QCoro::Task<std::vector<TableModel>> getClosedTables(HistoryFilter filter, HistoryPage paging);

    // Moves everything of the origins (items, payments, history) onto the destination and
    // frees the origins, under a supervisor's authorisation of "CANCITEMVENDA"; a refusal
    // fails with "ignore-Operação cancelada" and sends nothing. A destination that was
    // free when the list was read gets a sale first, unless one has been opened on it
    // since: its open sale is looked up before one is opened. Both writes belong to the
    // authorised run.
    static QCoro::Task<void> joinTables(TableModel destination, std::vector<TableModel> origins);

    // A safety stop for the paging of getCurrentTables: a server that ignores Skip must
    // not keep the table map asking.
    static constexpr int kMaxCurrentTablePages = 20;
};

// The whole number a numeroMesa text stands for ("007" is 7); absent when the text is
// no whole number.
std::optional<int> tableNumberOf(const QString &text);

} // namespace vorda
