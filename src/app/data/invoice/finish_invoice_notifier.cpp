/*
 * Holds the checkout values in one long-lived object and emits changed() after most updates, so
 * listeners read the new state through the getters. Signing out clears it through the reset
 * registered when the object is made.
 */
#include "app/data/invoice/finish_invoice_notifier.h"

#include "app/data/invoice/invoice_repository.h"
#include "app/data/session/session_reset_order.h"

namespace vorda {

void FinishInvoiceNotifier::updateCurrentField(TextController *field)
{
    m_currentField = field;
    Q_EMIT changed();
}

void FinishInvoiceNotifier::updateCurrentTitle(std::optional<Titulo> title)
{
    m_currentTitle = std::move(title);
    Q_EMIT changed();
}

void FinishInvoiceNotifier::updatePaymentTitles(std::optional<std::vector<Titulo>> titles)
{
    m_paymentTitles = std::move(titles);
}

void FinishInvoiceNotifier::updatePaymentValue(std::optional<double> value)
{
    m_paymentValue = value;
    Q_EMIT changed();
}

void FinishInvoiceNotifier::clearState()
{
    // All four values are cleared before the single signal, so a listener never sees a
    // half-cleared checkout.
    m_currentField = nullptr;
    m_currentTitle.reset();
    m_paymentTitles.reset();
    m_paymentValue.reset();
    Q_EMIT changed();
}

QCoro::Task<void> FinishInvoiceNotifier::removePayment(OrcamentoPag payment)
{
    // The notifier could be destroyed while the request is pending; the guarded pointer turns null
    // then, and the signal is skipped.
    QPointer<FinishInvoiceNotifier> self(this);
    co_await InvoiceRepository::removePayment(std::move(payment));
    if (self)
        Q_EMIT self->changed();
}

FinishInvoiceNotifier &finishInvoiceNotifier()
{
    // Never destroyed: screens may still listen while the process ends.
    static auto *instance = [] {
        auto *created = new FinishInvoiceNotifier;
        // The captured pointer stays valid for every later reset because the object is never
        // deleted.
        registerSessionReset(SessionResetOrder::finishInvoice, [created] { created->clearState(); });
        return created;
    }();
    return *instance;
}

} // namespace vorda
