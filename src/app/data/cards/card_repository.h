#pragma once

#include "app/data/tables/table_model.h"
#include "app/data/tables/tables_respository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace vorda {

// The order cards' requests to the back office. A card is an open sale of order type 4
// under a card number; every list comes back as TableModels. Nothing is kept between
// calls. The list reads take the selected company first ("show-Selecione uma empresa
// autorizada para operar." and no request without one); failed requests reach the caller
// as the access layer throws them, so a refused new card keeps the server's message.
class CardRepository {
public:
    // Open cards sorted by number, at most `limit` of them (the oldest sales first). A
    // numeroMesa that is missing or no whole number shows as card 0.
    // `cancel`, here and below, ends the read early.
    static QCoro::Task<std::vector<TableModel>> getOpenCards(int limit, std::optional<HttpCancelToken> cancel = {});
    // One entry per card 1..count (the oldest sale of each number, or a free card), then
    // the open cards numbered above the count in reply order. Cards numbered 0 or less or
    // with no whole number are left out.
    static QCoro::Task<std::vector<TableModel>> getOpenCardsWithFixedSize(int count,
                                                                          std::optional<HttpCancelToken> cancel = {});
    // The open card of a number as typed: an empty list or a list of one.
    static QCoro::Task<std::vector<TableModel>> findCard(QString number);
    // The number the back office gives a new card; absent when it gives none or gives
    // something other than digits.
    static QCoro::Task<std::optional<QString>> generateCardNumber();
    // Opens a card: POST for a typed number, PUT to the number's path for one the back
    // office generated. The created sale; absent when the reply is empty. An empty number,
    // or a generated one that is not all digits, fails with kNoCardNumber and sends nothing.
    static QCoro::Task<std::optional<Orcamento>> createCard(QString number, bool generated, QString name,
                                                           QString phone);
    // The billed cards of the history, as closed models in reply order; a sale whose
    // numeroMesa is no whole number fails the whole load.
    static QCoro::Task<std::vector<TableModel>> getClosedCards(std::optional<HistoryFilter> filter,
                                                               HistoryPage paging);
    // How many cards are open, closing ones included.
    static QCoro::Task<int> getOpenCardsNumber();

    // The clock of a new card's issue date and time; an empty function puts the system
    // clock back (tests fix it). Gives back the clock it replaced.
    static std::function<QDateTime()> setClock(std::function<QDateTime()> clock);

    static inline const QString kNoCardNumber = QStringLiteral("[createCard]>> cant generate invoice number");
    static constexpr int kFixedListTop = 10000;
    static constexpr int kCountTop = 99999;
};

// Whether a card number the back office generated may go into a request path: one or more
// ASCII digits and nothing else.
bool isGeneratedCardNumber(const QString &number);

} // namespace vorda
