#include "app/modules/fiscal/nfce_dialog.h"

#include "app/data/access/access_repository.h"

namespace vorda {

namespace {

const QString kIssuanceCode = QStringLiteral("LIBEMISSAONFCE");
const QString kIssuanceReason = QStringLiteral("Emissão fiscal");

NfceDialogOpener &installedOpener()
{
    static NfceDialogOpener opener;
    return opener;
}

QCoro::Task<void> programForm(Orcamento sale, bool requiresEmission)
{
    Q_UNUSED(sale);
    if (requiresEmission)
        co_return;
    std::function<QCoro::Task<void>(RunContext)> issue = [](RunContext) -> QCoro::Task<void> { co_return; };
    // A refused prompt simply leaves: the dialog would not have opened.
    co_await AccessRepository::runAuthorized<void>(std::move(issue), kIssuanceReason, kIssuanceCode);
}

} // namespace

QCoro::Task<void> onNFCEDialog(Orcamento sale, bool requiresEmission)
{
    // A copy: the opener may be replaced while the dialog is open.
    const NfceDialogOpener opener = installedOpener();
    if (opener)
        co_await opener(std::move(sale), requiresEmission);
    else
        co_await programForm(std::move(sale), requiresEmission);
}

void setNfceDialogOpener(NfceDialogOpener opener)
{
    installedOpener() = std::move(opener);
}

} // namespace vorda
