#pragma once

#include <QObject>

namespace vorda {

// Which item list the sale screen's side panel shows: the pending items or those sent.
class InvoiceProductListNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isPendingTab() const { return m_isPendingTab; }
    void changeProductListTab(bool pending);
    void clearState();

Q_SIGNALS:
    void changed();

private:
    bool m_isPendingTab = false;
};

// The one sale item list notifier, made on first use.
InvoiceProductListNotifier &invoiceProductNotifier();

} // namespace vorda
