#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/core/platform/scale_service.h"
#include "app/core/state/global_notifier.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/decimal_reader.h"
#include "app/core/values/unidade_enum.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/data/products/product_repository.h"
#include "app/modules/invoice/components/addtionals_dialog.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/modules/invoice/price_converter_dialog.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/theme/app_palette.h"

#include <QTimer>

#include <cmath>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("onAddProduct");

// Ids up to this are product ids; a longer number typed or tapped is a barcode.
constexpr qint64 kLargestProductId = 1000000;

// After an add, the pending list shows its end once it has laid the new item out.
constexpr std::chrono::milliseconds kScrollToEndDelay{300};

bool isMeasured(const std::optional<QString> &unit)
{
    return unit == QLatin1String("KG") || unit == QLatin1String("M");
}

// The quantity field as a number ("1,5" or "1.5"); none when it is no finite number.
std::optional<double> fieldNumber()
{
    return DecimalReader::read(InvoiceController::amountController().text());
}

// The product's additionals as the operator chose them; empty when it has none or the
// operator left the dialog without choosing (the product is added all the same).
QCoro::Task<AdditionalQuantities> chooseAdditionals(qint64 productId)
{
    std::vector<Adicional> list = co_await InvoiceRepository::getItemAddtionals(productId);
    if (list.empty())
        co_return AdditionalQuantities{};
    const std::optional<AdditionalQuantities> answer = co_await onAddAditionals(std::move(list));
    AdditionalQuantities chosen;
    if (answer) {
        for (const auto &[additional, quantity] : *answer) {
            if (quantity != 0)
                chosen.emplace_back(additional, quantity);
        }
    }
    co_return chosen;
}

void addToPending(const Produto &product, double quantity, AdditionalQuantities additionals)
{
    localProducts().addProduct(product, quantity, std::move(additionals));
    QTimer::singleShot(kScrollToEndDelay, &localProductsScrollController(),
                       [] { localProductsScrollController().scrollToEnd(); });
}

// A scanned scale label: the product by its scale code (else by id), the quantity from the
// label's weight or price. The quantity field and the multiplier play no part.
QCoro::Task<void> addScaleLabel(const BalancaEtiquetaConfig &layout, QString code)
{
    const auto [productCode, value] = layout.extrairDados(code);
    std::optional<Produto> product = co_await ProductRepository::getProductByBalancaCode(QString::number(productCode));
    if (!product)
        product = co_await ProductRepository::getProductById(productCode);
    if (!product)
        throw TextFailure(QStringLiteral("snack-Produto de balança não encontrado"));

    AdditionalQuantities additionals = co_await chooseAdditionals(product->id.value_or(productCode));

    double quantity = value;
    if (layout.tipoCaptura == BalancaTipoCaptura::valor) {
        const QString unit = unidadeEnumFromId(product->unidadeId).value_or(QStringLiteral("KG"));
        quantity = ProductPricing::quantityForValue(*product, value, globalNotifier().casasDecimaisValor(),
                                                    globalNotifier().amountDecimalsByUnit(unit));
    }
    if (!(quantity > 0))
        throw TextFailure(QStringLiteral("snack-A quantidade da balança é inválida"));
    addToPending(*product, quantity, std::move(additionals));
}

// Whether the scale may weigh this product by itself when the converter opens. A store
// that cannot give the scale settings leaves the scale out, as for the converter itself.
QCoro::Task<bool> autoCaptureFor(const Produto &product, const std::optional<QString> &unit, bool quantityTyped)
{
    if (unit != QLatin1String("KG") || quantityTyped || product.balancaCapturaAutomatica != true)
        co_return false;
    try {
        const ScaleSettings settings = co_await ScaleService::settings();
        co_return settings.enabled && settings.autoCapture;
    } catch (const std::exception &error) {
        debugLog(kTag, QStringLiteral("scale settings not read: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}

// One attempt; its failures are the loading wrapper's to show.
QCoro::Task<void> attempt(AddProductRequest request)
{
    const std::optional<QString> &code = request.codigoBarraScaneado;
    std::optional<BarcodeProductLookup> lookup;
    if (code)
        lookup = co_await ProductRepository::getProductByBarCode(*code);

    const std::optional<BalancaEtiquetaConfig> &layout = globalNotifier().balancaEtiquetaConfig();
    if ((!lookup || lookup->isBalanca) && layout && layout->isConfigured() && code
        && layout->isProdutoBalanca(*code)) {
        const BalancaEtiquetaConfig scaleLayout = *layout;
        co_await addScaleLabel(scaleLayout, *code);
        co_return;
    }

    std::optional<qint64> id = request.product ? request.product->id : std::nullopt;
    if (!id)
        id = request.productId;
    if (!id && !code) {
        co_await kDefaultSnackBar(NoticeKind::failure, QStringLiteral("Erro ao adicionar produto"),
                                  {.message = QStringLiteral("Nenhum produto foi selecionado")});
        co_return;
    }

    std::optional<Produto> product;
    if (!code && *id <= kLargestProductId) {
        // A product of the grid is added as it is; only an id on its own is fetched.
        if (request.product)
            product = request.product;
        else
            product = co_await ProductRepository::getProductById(*id);
    } else {
        if (!lookup)
            lookup = co_await ProductRepository::getProductByBarCode(code ? *code : QString::number(*id));
        product = request.product ? request.product : (lookup ? std::optional<Produto>(lookup->produto) : std::nullopt);
    }
    if (!product)
        throw TextFailure(QStringLiteral("snack-Produto não encontrado"));
    if (lookup && lookup->isBalanca)
        throw TextFailure(QStringLiteral("show-Configure corretamente a etiqueta de balança para interpretar o "
                                         "peso/valor. A etiqueta não pode ser lançada como uma unidade."));

    AdditionalQuantities additionals = co_await chooseAdditionals(product->id.value_or(id.value_or(0)));

    // A barcode that stands for a quantity at a price of its own (a pre-priced pack).
    std::optional<double> referenceQuantity;
    if (lookup && lookup->quantidadeReferencia.value_or(0) > 0 && lookup->valorUnitarioReferencia.value_or(0) > 0) {
        referenceQuantity = *lookup->quantidadeReferencia;
        product = ProductPricing::referenceProduct(*product, *lookup->valorUnitarioReferencia,
                                                   code ? *code : QString::number(*id));
    }

    const std::optional<QString> unit = unidadeEnumFromId(product->unidadeId);
    const bool quantityTyped = InvoiceController::storedValue() != 1 || fieldNumber().value_or(1) != 1;

    bool converted = false;
    if (!referenceQuantity && isMeasured(unit)) {
        const bool autoCapture = co_await autoCaptureFor(*product, unit, quantityTyped);
        const std::optional<QString> text = co_await onPriceConversion(*product, autoCapture);
        if (text) {
            InvoiceController::amountController().setText(*text);
            InvoiceController::setStoredValue(1);
            converted = true;
        }
    }

    double quantity = fieldNumber().value_or(0);
    if (!converted) {
        quantity *= InvoiceController::storedValue();
        InvoiceController::setStoredValue(1);
    }
    if (referenceQuantity)
        quantity *= *referenceQuantity;

    if (!(quantity > 0)) {
        InvoiceController::amountController().setText(QStringLiteral("1"));
        throw TextFailure(QStringLiteral("snack-A quantidade informada é inválida"));
    }
    if (!isMeasured(unit) && std::fmod(quantity, 1.0) != 0) {
        InvoiceController::amountController().setText(QStringLiteral("1"));
        throw TextFailure(QStringLiteral("snack-A quantidade informada para a unidade é inválida"));
    }
    addToPending(*product, quantity, std::move(additionals));
}

} // namespace

QCoro::Task<void> onAddProduct(AddProductRequest request)
{
    try {
        co_await loadingWrapper([request]() { return attempt(request); },
                                LoadingWrapperOptions<void>{
                                    .titleMessage = QStringLiteral("Não foi possível adicionar o item"),
                                    .onDone =
                                        [] {
                                            InvoiceController::amountController().setText(QStringLiteral("1"));
                                            InvoiceController::setStoredValue(1);
                                            invoiceProductNotifier().changeProductListTab(true);
                                        },
                                });
    } catch (const std::exception &error) {
        debugLog(kTag, QString::fromUtf8(error.what()));
    }
    InvoiceController::searchFocusNode().requestFocus();
}

QCoro::Task<void> onRemoveProduct(Produto product)
{
    // The product's last item: the one picked most recently.
    const auto lastIndexOf = [&product]() -> int {
        const std::vector<LocalProductItem> &items = localProducts().items();
        for (int i = int(items.size()) - 1; i >= 0; --i) {
            if (items[std::size_t(i)].product.id == product.id)
                return i;
        }
        return -1;
    };
    const int index = lastIndexOf();
    if (index < 0) {
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Produto não está nos pendentes"),
                                  {.seconds = 1.5});
        co_return;
    }

    const QColor red = AppPalette::danger();
    const std::optional<bool> confirmed = co_await kShowConfirmationDialogWithReturn<bool>(
        QStringLiteral("Remover produto"),
        {.accentColor = red,
         .confirmColor = red,
         .confirmText = QStringLiteral("Remover"),
         .icon = AppIcon{QStringLiteral("delete")},
         .maxWidth = 480,
         .message = QStringLiteral("Remover o item da lista de pendentes?"),
         .onConfirm = [] { return true; },
         .subtitle = product.descricao,
         .widthRatio = 2.0 / 3.0});
    if (!confirmed.value_or(false))
        co_return;
    // The list may have changed while the question was open (the screen left, the items
    // sent): remove only the item that was asked about.
    if (lastIndexOf() != index) {
        debugLog(QStringLiteral("onRemoveProduct"), QStringLiteral("pending list changed; nothing removed"));
        co_return;
    }
    invoiceProductNotifier().changeProductListTab(true);
    localProducts().removeProduct(index);
}

} // namespace vorda
