/*
 * Stores the operator's and company's shared state and announces changes. The update methods store
 * first and emit changed() afterwards, so a listener reads the new value; they emit even when the
 * value is the same.
 */
#include "app/core/state/global_notifier.h"

#include "app/core/state/configuration_startup_notifier.h"

#include <algorithm>

namespace vorda {

GlobalNotifier::GlobalNotifier(QObject *parent)
    : QObject(parent)
{
}

void GlobalNotifier::selectCompany(std::optional<Empresa> company)
{
    m_selectedCompany = std::move(company);
    Q_EMIT changed();
}

void GlobalNotifier::updateUserPermissions(std::vector<GrupoUsuarioPermissao> permissions)
{
    m_userPermissions = std::move(permissions);
    Q_EMIT changed();
}

void GlobalNotifier::updateUserAccounts(std::vector<PessoaContaCorrentePar> accounts)
{
    m_userAccounts = std::move(accounts);
    Q_EMIT changed();
}

void GlobalNotifier::updateIsLocalImages(bool local)
{
    m_isLocalImages = local;
    Q_EMIT changed();
}

void GlobalNotifier::setHasChangesOnConfig(bool changedConfig)
{
    m_hasChangesOnConfig = changedConfig;
    Q_EMIT changed();
}

void GlobalNotifier::updateCompletedSync()
{
    m_isSyncing = false;
    Q_EMIT changed();
}

void GlobalNotifier::updateDefaultStartTab(std::optional<int> tab)
{
    if (!tab)
        return;
    m_defaultStartTab = *tab;
    // Sent after the new tab is stored and before the general signal, so start-up listeners hear
    // of it first.
    startupNotifier().notifyListeners();
    Q_EMIT changed();
}

void GlobalNotifier::clearState()
{
    // Decimals, start tab, search wait and display choices are kept for the next operator.
    m_userPermissions.reset();
    m_selectedCompany.reset();
    m_userAccounts.reset();
    m_balancaEtiquetaConfig.reset();
    m_enabledModules.clear();
    m_isSyncing = false;
    m_isLocalImages = false;
}

int GlobalNotifier::amountDecimalsByUnit(const QString &unit) const
{
    // With 2 quantity decimals "kg" gives 3; with 4 it gives 4.
    if (unit.toUpper() == QLatin1String("KG"))
        return std::max(m_casasDecimaisQuantidade, 3);
    if (unit == QLatin1String("M"))
        return m_casasDecimaisQuantidade;
    return 0;
}

QString GlobalNotifier::valueDecimalsMask() const
{
    // 2 decimals give "9+,99"; a negative setting counts as 0 and gives "9+,".
    return QStringLiteral("9+,") + QString(std::max(m_casasDecimaisValor, 0), QLatin1Char('9'));
}

GlobalNotifier &globalNotifier()
{
    // Never destroyed: screens and services may still listen while the process ends.
    static GlobalNotifier *instance = new GlobalNotifier;
    return *instance;
}

} // namespace vorda
