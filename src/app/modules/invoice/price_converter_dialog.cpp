/*
 * Shows a dialog that converts between a quantity and a money total for one product and can fill
 * the quantity from a scale. onPriceConversion reads the stored preferences, opens the dialog and
 * awaits the quantity as text. A hand edit of either field goes through manualChange, which
 * recomputes the other one; captureWeight and runCapture fill the quantity from the scale once
 * loadScale has fetched its settings. m_waiting blocks confirming while a weight is expected,
 * m_capture marks the capture whose answer counts, and the m_last texts tell real edits from texts
 * the dialog set itself.
 */
#include "app/modules/invoice/price_converter_dialog.h"

#include "app/core/access/text_failure.h"
#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/app_decimal_input_formatter.h"
#include "app/core/values/decimal_reader.h"
#include "app/core/values/format_error.h"
#include "app/core/values/formatters.h"
#include "app/core/values/measured_quantity.h"
#include "app/core/values/unidade_enum.h"
#include "app/data/invoice/invoice_controls.h"
#include "app/data/products/product_pricing.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_keyboard.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("PriceConverterDialog");
const QString kTypedByHand = QStringLiteral("Peso digitado manualmente.");
constexpr QRgb kAmber = AppPalette::kWarning;

// The rounded panel the product's name and price sit on.
class ProductPanel : public QWidget {
public:
    explicit ProductPanel(QWidget *parent = nullptr) : QWidget(parent)
    {
        followThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The theme is read at each paint, so a repaint after a theme change is enough to show the
        // new colours.
        const TavroThemeContext theme = TavroThemeContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.hairline(), 1));
        painter.setBrush(theme.panelColor());
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel makes a
        // panel 100 wide run from 0.5 to 99.5, so the line fills whole pixels and is not cut off
        // at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

} // namespace

// m_quantityDecimals is worked out from m_unit, and m_unit from m_product. Members are initialised
// in the order the class declares them, so that order has to match. An unknown unit gives an empty
// text, which also rules out the scale.
PriceConverterDialog::PriceConverterDialog(Produto product, bool focusQuantity, double initialQuantity,
                                           bool autoCapture, Timing timing, QWidget *parent)
    : QWidget(parent)
    , m_product(std::move(product))
    , m_focusQuantity(focusQuantity)
    , m_autoCapture(autoCapture)
    , m_timing(timing)
    , m_unit(unidadeEnumFromId(m_product.unidadeId).value_or(QString()))
    , m_quantityDecimals(MeasuredQuantity::decimals(globalNotifier().casasDecimaisQuantidade(),
                                                    m_unit == QLatin1String("KG")))
    , m_valueDecimals(globalNotifier().casasDecimaisValor())
{
    setObjectName(QStringLiteral("priceConverterDialog"));
    // The body itself holds the focus between the fields, so the dialog's keys still work.
    setFocusPolicy(Qt::StrongFocus);

    // The field shows a decimal comma, so the point in the prepared text is replaced before
    // quantityToTotal reads it.
    m_quantity.setText(MeasuredQuantity::initialText(m_quantityDecimals, initialQuantity)
                           .replace(QLatin1Char('.'), QLatin1Char(',')));
    quantityToTotal();
    // For an automatic capture the dialog waits from the start, before it is known whether a scale
    // can be used. With both fields empty and confirming blocked, the initial quantity cannot be
    // taken for a weight; loadScale ends this wait.
    if (m_autoCapture) {
        m_waiting = true;
        m_quantity.clear();
        m_total.clear();
    }
    // Taken after the texts are final, so a change report carrying these same texts is not counted
    // as typing.
    m_lastQuantityText = m_quantity.text();
    m_lastTotalText = m_total.text();

    // refresh uses widgets that build creates, and loadScale calls refresh when it ends, so these
    // three steps must keep their order.
    build();
    refresh();
    launchTask(loadScale(), kTag);

    QPointer<PriceConverterDialog> self(this);
    QTimer::singleShot(m_timing.focusDelay, this, [self] {
        if (!self || self->m_closed)
            return;
        // Selects the whole quantity, so the first digit typed there replaces it instead of being
        // added to it.
        self->m_quantity.setSelection(0, int(self->m_quantity.text().size()));
        self->setFocus(Qt::OtherFocusReason);
        AppTextfieldAtom *field = self->m_focusQuantity ? self->m_quantityField : self->m_totalField;
        field->editor()->setFocus(Qt::OtherFocusReason);
    });
}

PriceConverterDialog::~PriceConverterDialog()
{
    // However the dialog went (confirmed, cancelled, a click outside), its capture ends.
    m_closed = true;
    if (m_capture)
        m_capture->cancel();
}

// Stays false until loadScale has stored the settings, so the capture button is hidden at first.
// Products not sold by KG never get it.
bool PriceConverterDialog::isScaleAvailable() const
{
    return m_settings && m_settings->enabled && m_unit == QLatin1String("KG");
}

void PriceConverterDialog::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto *panel = new ProductPanel(this);
    auto *panelRow = new QHBoxLayout(panel);
    panelRow->setContentsMargins(16, 12, 16, 12);
    panelRow->setSpacing(12);
    auto *name = new ThemedText(m_product.descricao.value_or(QStringLiteral("Produto")),
                                [](const TavroThemeContext &t) {
                                    return t.textStyles().titleMedium.withWeight(600).withColor(t.colors().onSurface);
                                }, panel);
    name->setObjectName(QStringLiteral("productName"));
    name->setMaxLines(1);
    panelRow->addWidget(name, 1);
    m_priceLine = new ThemedText(QString(), [](const TavroThemeContext &t) {
        return t.textStyles().titleMedium.withWeight(700).withColor(t.colors().primary);
    }, panel);
    m_priceLine->setObjectName(QStringLiteral("priceLine"));
    m_priceLine->setMaxLines(1);
    m_priceLine->setAlignment(Qt::AlignRight);
    panelRow->addWidget(m_priceLine, 0);
    layout->addWidget(panel);

    const TextInputFormatters decimalOnly{
        std::make_shared<TextFunctionFormatter>(&AppDecimalInputFormatter::formatEditUpdate)};
    // Captures by reference, which holds because it is used only inside build. Submitting either
    // field confirms the dialog.
    auto makeField = [&](TextController *controller, const QString &label) {
        auto *field = new AppTextfieldAtom(controller, this);
        field->setLabel(label);
        field->setFloatingLabelBehavior(AppTextfieldAtom::LabelBehavior::Always);
        field->setKeyboardType(AppTextfieldAtom::KeyboardType::Number);
        field->setInputFormatters(decimalOnly);
        field->setMaxLines(1);
        field->setFontSize(26);
        field->setFontWeight(700);
        field->setTextAlign(Qt::AlignCenter);
        field->setOnSubmitted([this](const QString &) { confirm(); });
        return field;
    };
    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    m_quantityField = makeField(&m_quantity, QStringLiteral("Quantidade (") + m_unit + QStringLiteral(")"));
    m_quantityField->setObjectName(QStringLiteral("quantityField"));
    m_quantityField->setOnChanged([this](const QString &text) { onQuantityEdited(text); });
    m_totalField = makeField(&m_total, QStringLiteral("Total (R$)"));
    m_totalField->setObjectName(QStringLiteral("totalField"));
    m_totalField->setOnChanged([this](const QString &text) { onTotalEdited(text); });
    auto *swap = new TintedIconTile(AppIcon{QStringLiteral("swap_horiz")}, this);
    swap->setIconSize(20);
    fields->addWidget(m_quantityField, 1);
    fields->addWidget(swap, 0, Qt::AlignVCenter);
    fields->addWidget(m_totalField, 1);
    layout->addLayout(fields);

    m_captureButton = new AppActionButton(QStringLiteral("Capturar peso"), this);
    m_captureButton->setObjectName(QStringLiteral("captureButton"));
    m_captureButton->setIcon(AppIcon{QStringLiteral("scale")});
    // This gives the button the key's label; the key itself is bound in bindKeys.
    m_captureButton->setShortcut(keyboardKeyLabel(Keyboard::balanceWeigth));
    m_captureButton->setOutlined(true);
    m_captureButton->setExpand(true);
    m_captureButton->setButtonHeight(46);
    m_captureButton->setOnPressed([this] { onCaptureButton(); });
    layout->addWidget(m_captureButton);

    m_statusText = new ThemedText(QString(), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withWeight(500).withColor(t.textSecondary());
    }, this);
    m_statusText->setObjectName(QStringLiteral("scaleStatus"));
    m_statusText->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_statusText);

    // The keypad edits only the total. It bypasses the field's own handler, so its changes are
    // passed to onTotalEdited below; should the field report the same text as well, the second
    // call is dropped there.
    m_keypad = new AppKeyboard(&m_total, this);
    m_keypad->setMask(TextInputMask::amounts(globalNotifier().valueDecimalsMask()));
    m_keypad->setShowClear(true);
    // Pressing a keypad key leaves the focus in the field being edited.
    m_keypad->setKeysTakeFocus(false);
    m_keypad->setSpacing(8);
    m_keypad->setOnChanged([this](const QString &text) { onTotalEdited(text); });
    layout->addWidget(m_keypad, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancelButton = new AppDialogSecondaryButton(QStringLiteral("Cancelar"), [this] { cancel(); }, AppIcon{},
                                                      QStringLiteral("ESC"), false, this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_confirmButton = new AppDialogPrimaryButton(QStringLiteral("Confirmar"), [this] { confirm(); },
                                                 AppIcon{QStringLiteral("check")}, std::nullopt,
                                                 QStringLiteral("ENTER"), false, this);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    cancelButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_confirmButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttons->addWidget(cancelButton, 1);
    buttons->addWidget(m_confirmButton, 2);
    layout->addLayout(buttons);

    connect(&m_quantity, &TextController::changed, this, [this] {
        // The unit price follows the quantity (wholesale and price bands change it).
        const double quantity = DecimalReader::read(m_quantity.text()).value_or(1.0);
        const double price = ProductPricing::preview(m_product, quantity, m_valueDecimals).price;
        m_priceLine->setText(DoubleFormater::toMoney(price, m_valueDecimals) + QStringLiteral(" / ") + m_unit);
    });
    // The quantity was set before this connection existed, so the signal is sent once by hand to
    // fill the price line.
    Q_EMIT m_quantity.changed();
}

void PriceConverterDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // If no route was found, the flag stays false and the next show event tries again.
    if (!m_keysBound)
        bindKeys();
}

void PriceConverterDialog::bindKeys()
{
    Route *route = Route::of(this);
    if (!route)
        return;
    m_keysBound = true;
    // In the order of the actions, so a key given to two of them ends on the later one.
    QPointer<PriceConverterDialog> self(this);
    for (const Keyboard action : {Keyboard::exit, Keyboard::enter, Keyboard::balanceWeigth}) {
        // On this route the last binding of a key wins: if enter and balanceWeigth share a key, it
        // captures the weight.
        const QKeyCombination key(Qt::Key(globalNotifier().getKeyboardKey(action)));
        switch (action) {
        case Keyboard::exit:
            // The handlers belong to the route and are not unbound by this dialog, so each tests
            // whether the dialog still exists.
            route->keys().bind(key, [self] { if (self) self->cancel(); });
            break;
        case Keyboard::enter:
            route->keys().bind(key, [self] { if (self) self->confirm(); });
            break;
        case Keyboard::balanceWeigth:
            route->keys().bind(key, [self] { if (self) self->captureWeight(); });
            break;
        default:
            break;
        }
    }
    update();
}

// The one place that carries the state into the widgets. Code that changes m_waiting, m_status or
// m_settings has to call it, or setStatus, afterwards.
void PriceConverterDialog::refresh()
{
    m_captureButton->setVisible(isScaleAvailable());
    m_captureButton->setLabel(m_waiting ? QStringLiteral("Cancelar captura") : QStringLiteral("Capturar peso"));
    m_statusText->setVisible(m_status.has_value());
    m_statusText->setText(m_status.value_or(QString()));
    // Disabling the button covers clicks only; the Enter key and a submitted field reach confirm
    // directly, which tests m_waiting itself.
    m_confirmButton->setEnabled(!m_waiting);
}

void PriceConverterDialog::setStatus(std::optional<QString> status)
{
    m_status = std::move(status);
    refresh();
}

// Closes at most once. Without a navigator it returns before setting m_closed, so a later attempt
// can still succeed.
void PriceConverterDialog::close(std::any result)
{
    if (m_closed)
        return;
    Route *route = Route::of(this);
    NavigatorState *navigator = route ? route->navigator() : nullptr;
    if (!navigator)
        return;
    // Set before the capture is cancelled, so a reading or result arriving from it finds the
    // dialog closed and changes nothing.
    m_closed = true;
    if (m_capture)
        m_capture->cancel();
    navigator->popRoute(route, std::move(result));
}

void PriceConverterDialog::cancel()
{
    // An empty result reaches onPriceConversion as no value, which it treats as a cancelled
    // insertion.
    close(std::any());
}

void PriceConverterDialog::confirm()
{
    if (m_waiting || m_closed)
        return;
    try {
        const double quantity = MeasuredQuantity::parse(m_quantity.text(), m_quantityDecimals);
        // The result is dropped on purpose: the call is there for the FormatError it can raise,
        // which keeps the dialog open and shows the message.
        MeasuredQuantity::subtotal(quantity, ProductPricing::preview(m_product, quantity, m_valueDecimals).price);
        // The caller gets the quantity with a decimal point, although the field shows a comma.
        close(std::any(MeasuredQuantity::withPoint(quantity, m_quantityDecimals)));
    } catch (const FormatError &error) {
        OverlaySnackBarOptions options;
        options.color = QColor::fromRgba(kAmber);
        launchTask(kShowOverlaySnackBar(this, error.message(), options), kTag);
    }
}

void PriceConverterDialog::onQuantityEdited(const QString &text)
{
    // quantityToTotal, totalToQuantity and the capture store the text they write, so an unchanged
    // text here is an echo and not typing. Without this test the two fields could keep recomputing
    // each other.
    if (text == m_lastQuantityText)
        return;
    m_lastQuantityText = text;
    manualChange(true);
}

void PriceConverterDialog::onTotalEdited(const QString &text)
{
    if (text == m_lastTotalText)
        return;
    m_lastTotalText = text;
    manualChange(false);
}

void PriceConverterDialog::manualChange(bool quantityChanged)
{
    // Also read by loadScale, which then skips the automatic capture, and by runCapture, which
    // then keeps the hand-typed status.
    m_typedByHand = true;
    if (m_capture)
        m_capture->cancel();
    // A pending automatic capture is given up; a running capture clears the flag itself
    // when its result comes.
    if (!m_capture)
        m_waiting = false;
    // The edited field is the source and is left as typed; only the other one is rewritten.
    if (quantityChanged)
        quantityToTotal();
    else
        totalToQuantity();
    setStatus(kTypedByHand);
}

// The price is looked up for this very quantity, since it can change with the amount. At a price
// of 10, a quantity of 1,5 gives a total of 15. A quantity that cannot be parsed empties the
// total, so no old sum stays beside it.
void PriceConverterDialog::quantityToTotal()
{
    try {
        const double quantity = MeasuredQuantity::parse(m_quantity.text(), m_quantityDecimals);
        const double price = ProductPricing::preview(m_product, quantity, m_valueDecimals).price;
        // Money rounds as everywhere else (26,955 shows 26,96, as on the pending line).
        m_total.setText(DoubleFormater::toMoneyField(MeasuredQuantity::subtotal(quantity, price), m_valueDecimals));
    } catch (const FormatError &) {
        m_total.clear();
    }
    // Stored after both outcomes, cleared or filled, so that writing the total does not count as
    // an edit of it.
    m_lastTotalText = m_total.text();
}

void PriceConverterDialog::totalToQuantity()
{
    // An empty or unreadable total counts as 0; a value that yields no quantity raises
    // FormatError, and the quantity is emptied.
    const double value = DecimalReader::read(m_total.text()).value_or(0.0);
    try {
        const double quantity =
            ProductPricing::quantityForValue(m_product, value, m_valueDecimals, m_quantityDecimals);
        // The quantity has limited decimals, so it may not hit the typed total exactly. At a flat
        // price of 30 with three decimals, a total of 10 gives about 0,333, which is worth 9,99;
        // the field keeps the typed 10, while confirm returns the quantity.
        m_quantity.setText(MeasuredQuantity::withComma(quantity, m_quantityDecimals));
    } catch (const FormatError &) {
        m_quantity.clear();
    }
    m_lastQuantityText = m_quantity.text();
}

void PriceConverterDialog::onCaptureButton()
{
    // While waiting, the button cancels. This only asks for the end: m_waiting is cleared by
    // runCapture when the capture returns. The hot key calls captureWeight directly, so it starts
    // a capture but does not cancel one.
    if (m_waiting) {
        if (m_capture)
            m_capture->cancel();
        return;
    }
    captureWeight();
}

void PriceConverterDialog::captureWeight()
{
    if (m_waiting || m_closed || !isScaleAvailable())
        return;
    // Each capture gets its own token. It serves to cancel it and, by comparison with m_capture,
    // to recognise whether a late answer still belongs to the current capture.
    auto cancellation = std::make_shared<ScaleCancellation>();
    m_capture = cancellation;
    m_typedByHand = false;
    m_quantity.clear();
    m_total.clear();
    // Kept equal to the emptied fields, so typing the earlier text again is still noticed as an
    // edit.
    m_lastQuantityText.clear();
    m_lastTotalText.clear();
    // Set before the task starts, so another key press returns at the first test and no second
    // capture runs beside this one.
    m_waiting = true;
    setStatus(QStringLiteral("Aguardando peso estável…"));
    // The availability test above has made sure that m_settings holds a value. The capture
    // receives a copy and is not affected if the member changes.
    launchTask(runCapture(cancellation, *m_settings), kTag);
}

QCoro::Task<void> PriceConverterDialog::loadScale()
{
    QPointer<PriceConverterDialog> self(this);
    // Stays empty when reading fails, so the error is only logged here and handled after the check
    // that the dialog still exists.
    std::optional<ScaleSettings> settings;
    try {
        settings = co_await ScaleService::settings();
    } catch (const std::exception &error) {
        debugLog(kTag, QStringLiteral("scale settings: ") + QString::fromUtf8(error.what()));
    }
    if (!self || self->m_closed)
        co_return;
    if (!settings) {
        // Ends the wait of an automatic capture; otherwise a weight typed by hand could not be
        // confirmed.
        self->m_waiting = false;
        self->setStatus(QStringLiteral("Não foi possível carregar a balança. Digite o peso ou confira as configurações."));
        co_return;
    }
    self->m_settings = settings;
    // Must come before captureWeight, which returns at once while m_waiting is set. It also frees
    // the dialog when no scale can be used for this product.
    if (self->m_autoCapture)
        self->m_waiting = false;
    self->refresh();
    // Someone who began typing while the settings were loading keeps that value; the automatic
    // capture is then skipped.
    if (self->m_autoCapture && self->isScaleAvailable() && !self->m_typedByHand) {
        self->m_quantity.clear();
        self->m_total.clear();
        self->captureWeight();
    }
}

QCoro::Task<void> PriceConverterDialog::runCapture(std::shared_ptr<ScaleCancellation> cancellation,
                                                   ScaleSettings settings)
{
    QPointer<PriceConverterDialog> self(this);
    // The reading callback holds the token weakly, so a callback kept somewhere does not keep a
    // finished capture alive.
    std::weak_ptr<ScaleCancellation> token = cancellation;
    auto onReading = [self, token](double kg, int count) {
        // Readings that arrive after the dialog closed, after a cancel or for another capture are
        // dropped, so they cannot overwrite a newer status.
        const auto capture = token.lock();
        if (!self || self->m_closed || !capture || capture->isCancelled() || self->m_capture != capture)
            return;
        // A second stable reading of 1.234 kg shows as "1,234 kg · 2/3 leituras estáveis".
        self->setStatus(MeasuredQuantity::withComma(kg, 3) + QStringLiteral(" kg · ") + QString::number(count)
                        + QStringLiteral("/3 leituras estáveis"));
    };
    ScaleResult result;
    try {
        result = co_await ScaleService::capture(cancellation, settings, onReading);
    } catch (const std::exception &error) {
        debugLog(kTag, QStringLiteral("capture: ") + QString::fromUtf8(error.what()));
        // An exception is turned into an ordinary result, so the steps below end the wait and show
        // its message like any other outcome.
        result = ScaleResult::unavailable(
            QStringLiteral("Não foi possível capturar o peso. Tente novamente ou digite o peso."));
    }
    // Only the capture still stored in m_capture may change the dialog; an answer that belongs to
    // another one stops here.
    if (!self || self->m_closed || self->m_capture != cancellation)
        co_return;
    self->m_waiting = false;
    const bool cancelled = cancellation->isCancelled();
    // A capture cancelled by typing keeps the note about the typed weight; one cancelled with the
    // button shows the message of its result.
    if (cancelled && self->m_typedByHand)
        self->m_status = kTypedByHand;
    else
        self->m_status = result.message;
    // A weight that comes in although the capture was cancelled is ignored, so it cannot replace
    // what was typed meanwhile.
    if (result.outcome == ScaleOutcome::captured && !cancelled && result.kg) {
        self->m_quantity.setText(MeasuredQuantity::withComma(*result.kg, 3));
        // Stored at once, so the captured weight is not mistaken for a hand edit; quantityToTotal
        // does the same for the total.
        self->m_lastQuantityText = self->m_quantity.text();
        self->quantityToTotal();
        self->m_quantityField->editor()->setFocus(Qt::OtherFocusReason);
    }
    // m_status was set directly above, without setStatus, so the widgets are brought up to date
    // here.
    self->refresh();
}

// Has three ways out: no value when conversion is switched off, the quantity as text when
// confirmed, and a TextFailure when cancelled. A caller must keep the first and the last apart.
QCoro::Task<std::optional<QString>> onPriceConversion(Produto product, bool autoCapture,
                                                       PriceConverterDialog::Timing timing)
{
    const records::Json enabled = co_await Memory1::read(Keys::hasPriceConversion);
    // A stored value that is not a boolean, such as a missing one, counts as switched on. An
    // automatic capture opens the dialog even when conversion is switched off.
    if (!(enabled.is_boolean() ? enabled.get<bool>() : true) && !autoCapture)
        co_return std::nullopt;
    const records::Json focus = co_await Memory1::read(Keys::hasPriceConversionAmountFocus);
    const bool focusQuantity = focus.is_boolean() ? focus.get<bool>() : true;
    const double typed = DecimalReader::read(InvoiceControls::amountController().text()).value_or(1.0);
    // The two factors are combined before the dialog opens: 2 in the amount field and a stored
    // value of 3 start it with 6. Unreadable text counts as 1.
    const double initialQuantity = typed * InvoiceControls::storedValue();

    ConfirmationDialogOptions<QString> options;
    options.subtitle = product.descricao;
    options.icon = AppIcon{QStringLiteral("scale")};
    options.widthRatio = 0.5;
    options.heightRatio = 0.125;
    options.maxWidth = 560;
    options.expandContentWidget = true;
    // The dialog body brings its own cancel and confirm buttons, so the frame's are switched off.
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    options.hasCloseOnTitle = false;
    options.contentWidget = [product, focusQuantity, initialQuantity, autoCapture, timing]() -> QWidget * {
        return new PriceConverterDialog(product, focusQuantity, initialQuantity, autoCapture, timing);
    };
    const std::optional<QString> result = co_await kShowConfirmationDialogWithReturn<QString>(
        QStringLiteral("Quantidade por peso / medida"), std::move(options));

    // Reset after confirming and cancelling alike: the amount already went into the dialog's
    // quantity and must not multiply the next product as well.
    InvoiceControls::amountController().setText(QStringLiteral("1"));
    InvoiceControls::setStoredValue(1);

    if (!result) {
        SnackBarOptions notice;
        notice.message = QStringLiteral("A conversão de quantidade foi cancelada");
        notice.seconds = 2;
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Inserção cancelada"), notice);
        // Thrown instead of returning no value, since that already means the conversion is
        // switched off. The notice above is awaited first, so it comes before the failure reaches
        // the caller.
        throw TextFailure(QStringLiteral("ignore-canceled conversion"));
    }
    co_return result;
}

} // namespace vorda
