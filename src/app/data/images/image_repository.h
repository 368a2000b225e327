#pragma once

#include "app/data/images/image_source.h"
#include "records/produto.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace vorda {

// Where the station reads product pictures from, resolved once from the settings
// (Keys.imageRoute, ClientKeys.baseUrl and ClientKeys.conta) and kept until resetCache.
class ImageRepository {
public:
    // The resolved source, or none when the station has no back-office address. The first
    // caller resolves it; callers meanwhile share that resolution, and a resolution that
    // gave none or failed is given again to every caller until resetCache.
    static QCoro::Task<std::optional<ImageSource>> source();

    // Forgets the resolved source and every remembered picture miss. Called when the
    // session ends and after server setup wrote a new address or image route.
    static void resetCache();

    // The product's picture address; none without such a product (read through the
    // product repository), without a picture or without a source.
    static QCoro::Task<std::optional<QString>> getImageRouteByProductId(qint64 productId);
    static QCoro::Task<std::optional<QString>> getImageRouteByProduct(Produto product);

    // The source held now, without resolving one.
    static std::optional<ImageSource> resolvedSource();
    static void setResolvedSource(std::optional<ImageSource> source);
    // Holds a remote source at that address, without account or static folder.
    static void setResolvedSource(const QString &root);

private:
    static QCoro::Task<std::optional<ImageSource>> resolve();
};

} // namespace vorda
