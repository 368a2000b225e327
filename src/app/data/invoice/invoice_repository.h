#pragma once

#include "records/adicional.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace vorda {

// The sale repository. For now it keeps the cache of product additionals, which the end
// of a session empties.
class InvoiceRepository {
public:
    struct CachedAdditionals {
        QDateTime at;
        std::vector<Adicional> items;
    };

    static void cacheAdditionals(qint64 productId, std::vector<Adicional> items,
                                 QDateTime at = QDateTime::currentDateTime());
    static std::optional<CachedAdditionals> cachedAdditionals(qint64 productId);
    static void clearAdditionalsCache();
};

} // namespace vorda
