#pragma once

#include <QString>

namespace vorda {

// The station's settings (Keys).
inline const QString kDefaultBox = QStringLiteral("defaultDb");
// The connection data (ClientKeys).
inline const QString kClientBox = QStringLiteral("client");
// The journals that must survive a crash once a write returned.
inline const QString kCheckoutJournalBox = QStringLiteral("vordaCheckoutOperations");
inline const QString kDeliveryJournalBox = QStringLiteral("vordaDeliveryV1");

} // namespace vorda
