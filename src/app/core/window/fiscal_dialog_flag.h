#pragma once

#include <QObject>
#include <QPointer>

namespace vorda {

class Route;

// `fiscalDialogOpen`: set while an NFC-e or NF-e issuance dialog is open. The dialog sets
// it as it opens, naming its own route, and clears it once it has closed; the flag also
// clears itself when that route leaves the navigator. The window's close question reads
// it, and "FECHAR EMISSÃO" closes that route.
class FiscalDialogFlag : public QObject {
    Q_OBJECT
public:
    bool isSet() const { return m_set; }
    explicit operator bool() const { return m_set; }

    // The issuance dialog opened on this route.
    void set(Route *issuanceRoute);
    void clear();
    // The open issuance dialog's route, or null.
    Route *issuanceRoute() const { return m_route; }

Q_SIGNALS:
    void changed();

private:
    bool m_set = false;
    QPointer<Route> m_route;
    QMetaObject::Connection m_removal;
};

FiscalDialogFlag &fiscalDialogOpen();

} // namespace vorda
