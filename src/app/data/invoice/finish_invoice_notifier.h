#pragma once

#include "app/core/values/text_controller.h"
#include "records/orcamento_pag.h"
#include "records/titulo.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

namespace vorda {

// The checkout state the sections of the finish dialog share.
class FinishInvoiceNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The field the amount keypad types into; null: the payment value field.
    TextController *currentField() const { return m_currentField; }
    const std::optional<Titulo> &currentTitle() const { return m_currentTitle; }
    const std::optional<std::vector<Titulo>> &paymentTitles() const { return m_paymentTitles; }
    const std::optional<double> &paymentValue() const { return m_paymentValue; }

    void updateCurrentField(TextController *field);
    void updateCurrentTitle(std::optional<Titulo> title);
    // Stores the titles without notifying: the finish flow sets them as the dialog opens.
    void updatePaymentTitles(std::optional<std::vector<Titulo>> titles);
    void updatePaymentValue(std::optional<double> value);
    void clearState();
    // Removes the payment on the back office, then notifies; a failed removal propagates
    // and nothing is notified.
    QCoro::Task<void> removePayment(OrcamentoPag payment);

Q_SIGNALS:
    void changed();

private:
    QPointer<TextController> m_currentField;
    std::optional<Titulo> m_currentTitle;
    std::optional<std::vector<Titulo>> m_paymentTitles;
    std::optional<double> m_paymentValue;
};

// The one checkout notifier, made on first use.
FinishInvoiceNotifier &finishInvoiceNotifier();

} // namespace vorda
