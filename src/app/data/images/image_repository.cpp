/*
 * Works out where product pictures are read from and gives picture addresses based on it. source()
 * returns the held source, joins a resolution already begun, or starts one through resolve(). The
 * process-wide state keeps both the source and the resolution, and resetCache and the session
 * reset empty them. The address lookups go from product id to product to source and give none as
 * soon as a step has nothing.
 */
#include "app/data/images/image_repository.h"

#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"
#include "app/data/images/product_image_fallback.h"
#include "app/data/images/shared_result.h"
#include "app/data/products/product_repository.h"
#include "app/data/session/session_reset_order.h"

namespace vorda {

namespace {

struct State {
    std::optional<ImageSource> source;
    std::optional<SharedResult<std::optional<ImageSource>>> pending;
};

State &state()
{
    // The session reset is registered once, when the state is first used. The hook calls state()
    // itself, so it must not run while s is still being built.
    static State s = [] {
        registerSessionReset(SessionResetOrder::imageSource, [] {
            state().source.reset();
            state().pending.reset();
        });
        return State();
    }();
    return s;
}

std::optional<QString> trimmedText(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    return value->trimmed();
}

} // namespace

QCoro::Task<std::optional<ImageSource>> ImageRepository::source()
{
    if (state().source)
        co_return std::optional<ImageSource>(state().source);
    if (!state().pending)
        state().pending.emplace(resolve());
    // Copied before waiting, because a reset may empty state().pending meanwhile. The copy then
    // shows whether this resolution is still the current one; if not, its result goes to the
    // caller but is not kept.
    const SharedResult<std::optional<ImageSource>> pending = *state().pending;
    std::optional<ImageSource> resolved = co_await pending;
    // A reset while resolving leaves the next caller to resolve again.
    if (resolved && state().pending && state().pending->sameAs(pending))
        state().source = resolved;
    co_return resolved;
}

void ImageRepository::resetCache()
{
    state().source.reset();
    state().pending.reset();
    ProductImageFallback::reset();
}

QCoro::Task<std::optional<ImageSource>> ImageRepository::resolve()
{
    const records::Json stored = co_await Memory1::read(Keys::imageRoute);
    // A stored value that is no text counts as an empty route, which leads on to the back office.
    const QString route = stored.is_string() ? records::toQString(stored.get<std::string>()).trimmed()
                                             : QString();
    // A local folder settles the source here, so such a station needs no back-office address.
    if (ImageSource::isLocalPath(route))
        co_return ImageSource{.root = trimSlashes(route), .account = std::nullopt, .isLocal = true,
                              .legacyRoot = std::nullopt};

    const std::optional<QString> base = trimmedText(co_await ClientMemory::read(ClientKeys::baseUrl));
    const std::optional<QString> account = trimmedText(co_await ClientMemory::read(ClientKeys::conta));
    if (!base || base->isEmpty())
        co_return std::nullopt;
    std::optional<QString> legacyRoot;
    // Only a web address, "https" included, serves as the older static folder; other text is
    // ignored.
    if (route.startsWith(QLatin1String("http")))
        legacyRoot = trimSlashes(route);
    co_return ImageSource{.root = trimSlashes(*base), .account = account, .isLocal = false,
                          .legacyRoot = legacyRoot};
}

QCoro::Task<std::optional<QString>> ImageRepository::getImageRouteByProductId(qint64 productId)
{
    const std::optional<Produto> product = co_await ProductRepository::getProductById(productId);
    if (!product)
        co_return std::nullopt;
    co_return co_await getImageRouteByProduct(*product);
}

QCoro::Task<std::optional<QString>> ImageRepository::getImageRouteByProduct(Produto product)
{
    // Tested before source(), so a product without a picture does not start a resolution.
    if (!product.imagemGuid || product.imagemGuid->isEmpty())
        co_return std::nullopt;
    const std::optional<ImageSource> resolved = co_await source();
    if (!resolved)
        co_return std::nullopt;
    co_return resolved->productUrl(product.imagemGuid);
}

std::optional<ImageSource> ImageRepository::resolvedSource()
{
    return state().source;
}

void ImageRepository::setResolvedSource(std::optional<ImageSource> source)
{
    // Leaves the pending resolution alone: after none is set, the next source() joins that
    // resolution if there is one instead of starting afresh.
    state().source = std::move(source);
}

void ImageRepository::setResolvedSource(const QString &root)
{
    // Without an account, productUrl gives none for this source.
    setResolvedSource(ImageSource{.root = trimSlashes(root), .account = std::nullopt, .isLocal = false,
                                  .legacyRoot = std::nullopt});
}

} // namespace vorda
