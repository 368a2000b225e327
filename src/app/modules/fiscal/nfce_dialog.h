#pragma once

#include "records/orcamento.h"

#include <QCoroTask>

#include <functional>

namespace vorda {

// Opens the NFC-e issuance dialog for a sale. Without requiresEmission the dialog runs
// under the issuance right "LIBEMISSAONFCE" ("Emissão fiscal").
//
// Until the issuance dialog itself is part of the station, the program's form asks for
// that right (when requiresEmission is false) and then completes without issuing.
QCoro::Task<void> onNFCEDialog(Orcamento sale, bool requiresEmission = false);

// What opens the dialog: the program's form above unless one was put in its place
// (tests record the sale; the issuance dialog will put itself here).
using NfceDialogOpener = std::function<QCoro::Task<void>(Orcamento sale, bool requiresEmission)>;
// Puts the opener in place; an empty one puts the program's form back.
void setNfceDialogOpener(NfceDialogOpener opener);

} // namespace vorda
