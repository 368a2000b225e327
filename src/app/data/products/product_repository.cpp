/*
 * Reads products, barcode lookups and product groups from the back office and holds back what may
 * not be sold. Grid lists are fetched, filtered and then stored, so the cache holds only sellable
 * products; the single-product reads bypass it. The barcode lookup works on raw JSON instead,
 * because its reply wraps the product in further data, and it reports failures as fixed messages.
 * The cache is shared by the whole process and emptied by the session reset.
 */
#include "app/data/products/product_repository.h"

#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/core/http/query_component.h"
#include "app/core/session/vorda_session.h"
#include "app/core/utils/debug_log.h"
#include "app/core/values/digits.h"
#include "app/data/products/product_pricing.h"
#include "app/data/session/session_reset_order.h"

#include <algorithm>
#include <utility>

namespace vorda {

namespace {

const QString kNotFound = QStringLiteral("snack-produto não encontrado");
const QString kUnavailable = QStringLiteral("snack-Produto indisponível para venda");

// Lists by key in the order they were first stored.
using ListCache = std::vector<std::pair<QString, std::vector<Produto>>>;

// First use creates the cache and registers its reset together, so a cache that has held lists is
// also cleared at the end of the session. A linear search by key is enough for the few lists it
// may hold.
ListCache &listCache()
{
    static ListCache cache = [] {
        registerSessionReset(SessionResetOrder::productCache, &ProductRepository::clearCache);
        return ListCache();
    }();
    return cache;
}

void storeList(const QString &key, const std::vector<Produto> &products)
{
    ListCache &cache = listCache();
    // Bounded by emptying it whole, even when the key is already there.
    if (cache.size() >= std::size_t(ProductRepository::kListCacheLimit))
        cache.clear();
    // Overwriting an existing entry keeps each key unique, so cachedProductList can stop at the
    // first match.
    const auto found = std::find_if(cache.begin(), cache.end(), [&](const auto &entry) { return entry.first == key; });
    if (found != cache.end())
        found->second = products;
    else
        cache.emplace_back(key, products);
}

// The sellable test in its two passes: goods type first, then the outside-apps flag.
void keepSellable(std::vector<Produto> &products)
{
    // Together the two passes apply the same rule as isSellable; a change to one must be made in
    // the other, or the grid and the lookup by id would disagree.
    std::erase_if(products, [](const Produto &p) { return p.tipoMercadoria != 1 && p.tipoMercadoria != 10; });
    std::erase_if(products, [](const Produto &p) { return p.naoExibirAplicativosExternos.value_or(false); });
}

// The path is taken by value so that the coroutine owns it; a reference could dangle once the task
// is suspended.
QCoro::Task<std::vector<Produto>> readProducts(QString path)
{
    KRequestOptions<Produto> options;
    options.fromJson = &ProductPricing::fromJson;
    co_return co_await EndPoint(path).get<Produto>(std::move(options));
}

// Only a JSON boolean true counts. A missing key, null, 1 or the text "true" reads as false.
bool isTrue(const records::Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// A number of the lookup as a double; absent and null give none, any other type is an
// unreadable reply.
std::optional<double> optionalNumber(const records::Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_number())
        throw TextFailure(kNotFound);
    return found->get<double>();
}

// The lookup from the reply's elements: none when nothing usable came back, or a failure.
std::optional<BarcodeProductLookup> barcodeLookupOf(const std::vector<records::Json> &elements)
{
    if (elements.empty() || elements.front().is_null())
        return std::nullopt;
    const records::Json &first = elements.front();
    if (!first.is_object())
        throw TextFailure(kNotFound);
    // Flags on the outer element give none, as if nothing had been found, whereas the same flags
    // on the nested product below raise the unavailable message.
    if (isTrue(first, "naoExibirAplicativosExternos") || isTrue(first, "inativo"))
        return std::nullopt;
    const auto nested = first.find("produto");
    if (nested == first.end() || nested->is_null())
        return std::nullopt;
    if (!nested->is_object())
        throw TextFailure(kNotFound);
    // Checked before the product is parsed, so a blocked product is reported as unavailable even
    // when its record could not be read.
    if (isTrue(*nested, "inativo") || isTrue(*nested, "naoExibirAplicativosExternos"))
        throw TextFailure(kUnavailable);

    BarcodeProductLookup lookup;
    // The caller gets only the fixed message; which field failed to parse is left to the debug
    // log.
    try {
        lookup.produto = ProductPricing::fromJson(*nested);
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("getProductByBarCode"), QString::fromUtf8(error.what()));
        throw TextFailure(kNotFound);
    }
    const auto scale = first.find("dadosBalanca");
    lookup.isBalanca = scale != first.end() && scale->is_object() && isTrue(*scale, "isBalanca");
    lookup.quantidadeReferencia = optionalNumber(first, "quantidadeReferencia");
    lookup.valorUnitarioReferencia = optionalNumber(first, "valorUnitarioReferencia");
    return lookup;
}

} // namespace

// A missing and an empty text share one key. The group number holds no '|', so the first one
// always ends it and a '|' in the search text cannot make two keys collide.
QString ProductRepository::_listKey(qint64 groupId, const std::optional<QString> &text)
{
    return QString::number(groupId) + QLatin1Char('|') + (text ? text->trimmed().toLower() : QString());
}

bool ProductRepository::isSellable(const Produto &product)
{
    const bool goods = product.tipoMercadoria == 1 || product.tipoMercadoria == 10;
    return goods && !product.naoExibirAplicativosExternos.value_or(false);
}

QCoro::Task<std::vector<Produto>> ProductRepository::getProductList(qint64 groupId, std::optional<QString> text)
{
    // Read before the first suspension, so the request keeps this company even if the selection
    // changes while it is waiting.
    const qint64 company = VordaSession::requireCompanyId();
    QString path = QStringLiteral("/v2/estoque/produto?inativo=false&Top=%1&EmpresaId=%2").arg(kListPageSize).arg(company);
    if (groupId != -1)
        path += QStringLiteral("&GrupoId=") + QString::number(groupId);
    // Digits need no escaping, so only the filter text is encoded. Group 12 with the text "789"
    // adds "&GrupoId=12&CodigoBarra=789".
    if (text && !text->isEmpty()) {
        // The text goes as typed; only the cache key trims and lower-cases it.
        if (isAllDigits(*text))
            path += QStringLiteral("&CodigoBarra=") + *text;
        else
            path += QStringLiteral("&Filtro=") + encodeQueryComponent(*text);
    }

    std::vector<Produto> products = co_await readProducts(path);
    // Filtering comes after the server's page limit, so a full page of 100 can shrink here; a
    // shorter list does not mean the group has no more products.
    keepSellable(products);
    storeList(_listKey(groupId, text), products);
    co_return products;
}

// Returns a copy, which stays valid when the cache is emptied later. A stored empty list comes
// back as an empty list, distinct from none, which means nothing is stored under that key.
std::optional<std::vector<Produto>> ProductRepository::cachedProductList(qint64 groupId,
                                                                         const std::optional<QString> &text)
{
    const QString key = _listKey(groupId, text);
    const ListCache &cache = listCache();
    const auto found = std::find_if(cache.begin(), cache.end(), [&](const auto &entry) { return entry.first == key; });
    if (found == cache.end())
        return std::nullopt;
    return found->second;
}

QCoro::Task<std::optional<Produto>> ProductRepository::getProductById(qint64 id)
{
    const qint64 company = VordaSession::requireCompanyId();
    const std::vector<Produto> products =
        co_await readProducts(QStringLiteral("/v2/estoque/produto?inativo=false&Id=%1&EmpresaId=%2").arg(id).arg(company));
    // Only the first answer counts, as the back office ranks them.
    if (products.empty() || !isSellable(products.front()))
        co_return std::nullopt;
    co_return products.front();
}

QCoro::Task<std::optional<Produto>> ProductRepository::getProductByBalancaCode(QString code)
{
    const qint64 company = VordaSession::requireCompanyId();
    std::vector<Produto> products = co_await readProducts(QStringLiteral("/v2/estoque/produto?inativo=false&BalancaCodigoProduto=")
                                                          + encodeQueryComponent(code) + QStringLiteral("&EmpresaId=")
                                                          + QString::number(company));
    // Unlike getProductById, this filters before taking the first: for a hidden product followed
    // by a sellable one, it returns the second.
    keepSellable(products);
    if (products.empty())
        co_return std::nullopt;
    co_return products.front();
}

QCoro::Task<std::optional<BarcodeProductLookup>> ProductRepository::getProductByBarCode(QString code)
{
    // Whatever goes wrong on the way, the operator hears only that the code found nothing.
    std::vector<records::Json> elements;
    bool failed = false;
    // The company check is inside the try, so a missing selection also ends as not found.
    try {
        const qint64 company = VordaSession::requireCompanyId();
        const QString path = QStringLiteral("/v2/estoque/produto/localizarProdutoV2?Filtro=") + encodeQueryComponent(code)
            + QStringLiteral("&EmpresaId=") + QString::number(company) + QStringLiteral("&Quantidade=1");
        elements = co_await EndPoint(path).get<records::Json>();
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("getProductByBarCode"), QString::fromUtf8(error.what()));
        failed = true;
    } catch (...) {
        failed = true;
    }
    if (failed)
        throw TextFailure(kNotFound);
    // Called outside the try, so that its unavailable message reaches the caller instead of being
    // replaced by the general one.
    co_return barcodeLookupOf(elements);
}

QCoro::Task<std::vector<ProdutoGrupo>> ProductRepository::getGroups()
{
    KRequestOptions<ProdutoGrupo> options;
    options.fromJson = &ProdutoGrupo::fromJson;
    std::vector<ProdutoGrupo> groups = co_await EndPoint(QStringLiteral("/estoque/grupoproduto")).get<ProdutoGrupo>(std::move(options));
    // A group without the flag counts as visible.
    std::erase_if(groups, [](const ProdutoGrupo &group) { return group.naoExibirAplicativosExternos.value_or(false); });
    co_return groups;
}

void ProductRepository::clearCache()
{
    listCache().clear();
}

int ProductRepository::cachedListCount()
{
    return int(listCache().size());
}

} // namespace vorda
