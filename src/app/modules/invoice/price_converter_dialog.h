#pragma once

#include "app/core/platform/scale_service.h"
#include "app/core/values/text_controller.h"
#include "records/produto.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <chrono>
#include <memory>
#include <optional>

namespace vorda {

class AppActionButton;
class AppDialogPrimaryButton;
class AppKeyboard;
class AppTextfieldAtom;
class ThemedText;

// Delays of the weighing dialog, shortened by tests.
struct PriceConverterTiming {
    // Until the field takes the focus, once the dialog has been laid out.
    std::chrono::milliseconds focusDelay{200};
};

// The body of the weighing dialog: the operator gives the quantity of a product sold by
// weight or length, or the money total it should cost, and the other is worked out with
// the price engine; for weight it can also read a stable weight from the scale. Its route
// closes with the quantity text (a point, exactly the quantity decimals) on confirmation,
// and with nothing on cancel.
class PriceConverterDialog : public QWidget {
    Q_OBJECT
public:
    using Timing = PriceConverterTiming;

    PriceConverterDialog(Produto product, bool focusQuantity, double initialQuantity, bool autoCapture,
                         Timing timing = {}, QWidget *parent = nullptr);
    ~PriceConverterDialog() override;

    // The unit name ("KG", "M"), "" when the product has none.
    const QString &unit() const { return m_unit; }
    int quantityDecimals() const { return m_quantityDecimals; }

    TextController &quantityController() { return m_quantity; }
    TextController &totalController() { return m_total; }
    // A capture runs, or an automatic one is about to start: Confirm does nothing.
    bool isWaiting() const { return m_waiting; }
    // A field was edited since the last capture started.
    bool isTypedByHand() const { return m_typedByHand; }
    std::optional<QString> status() const { return m_status; }
    // The scale's settings were loaded, it is on, and the product is sold by the kilogram.
    bool isScaleAvailable() const;

    AppTextfieldAtom *quantityField() const { return m_quantityField; }
    AppTextfieldAtom *totalField() const { return m_totalField; }
    AppKeyboard *keypad() const { return m_keypad; }
    AppActionButton *captureButton() const { return m_captureButton; }
    AppDialogPrimaryButton *confirmButton() const { return m_confirmButton; }
    ThemedText *priceLine() const { return m_priceLine; }
    ThemedText *statusText() const { return m_statusText; }

    // Closes with the typed quantity when it is valid; otherwise shows why and stays.
    void confirm();
    // Closes with nothing.
    void cancel();
    // Starts a capture when none runs and the scale is available.
    void captureWeight();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void bindKeys();
    void refresh();
    void setStatus(std::optional<QString> status);
    void close(std::any result);
    void onQuantityEdited(const QString &text);
    void onTotalEdited(const QString &text);
    void manualChange(bool quantityChanged);
    void quantityToTotal();
    void totalToQuantity();
    void onCaptureButton();
    QCoro::Task<void> loadScale();
    QCoro::Task<void> runCapture(std::shared_ptr<ScaleCancellation> cancellation, ScaleSettings settings);

    Produto m_product;
    bool m_focusQuantity;
    bool m_autoCapture;
    Timing m_timing;
    QString m_unit;
    int m_quantityDecimals;
    int m_valueDecimals;

    TextController m_quantity{QStringLiteral("1")};
    TextController m_total;
    // The last capture started; kept after it ends, so late answers can be told apart.
    std::shared_ptr<ScaleCancellation> m_capture;
    std::optional<ScaleSettings> m_settings;
    std::optional<QString> m_status;
    bool m_waiting = false;
    bool m_typedByHand = false;
    bool m_closed = false;
    bool m_keysBound = false;
    // The texts as last seen, so an edit that a filter refused is no change.
    QString m_lastQuantityText;
    QString m_lastTotalText;

    ThemedText *m_priceLine = nullptr;
    AppTextfieldAtom *m_quantityField = nullptr;
    AppTextfieldAtom *m_totalField = nullptr;
    AppActionButton *m_captureButton = nullptr;
    ThemedText *m_statusText = nullptr;
    AppKeyboard *m_keypad = nullptr;
    AppDialogPrimaryButton *m_confirmButton = nullptr;
};

// Asks the quantity of a product sold by weight or length ("KG", "M") before it is added.
// Gives the confirmed quantity as text with a point and exactly the quantity decimals
// ("1.500"), or none without a dialog when the converter is switched off and no automatic
// capture is asked for. However the dialog closes, the sale screen's quantity goes back to
// "1" and its multiplier to 1. A cancel shows "Inserção cancelada" and fails with the
// TextFailure "ignore-canceled conversion".
QCoro::Task<std::optional<QString>> onPriceConversion(Produto product, bool autoCapture,
                                                       PriceConverterDialog::Timing timing = {});

} // namespace vorda
