#pragma once

#include "app/core/keyboard/keyboard.h"
#include "app/core/state/value_notifier.h"
#include "app/core/values/balanca_etiqueta_config.h"
#include "app/core/values/order_types.h"
#include "records/empresa.h"
#include "records/grupo_usuario_permissao.h"
#include "records/pessoa_conta_corrente.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace vorda {

// What every screen needs about the signed-in operator and the selected company. Sign-in
// fills it, the session's end empties it. Operations that say so emit changed(); the
// fields set "directly" (by the configuration sync or the home shell) do not.
class GlobalNotifier : public QObject {
    Q_OBJECT
public:
    explicit GlobalNotifier(QObject *parent = nullptr);

    // Hot-key map: action to the configured key name ("F5").
    const QMap<Keyboard, QString> &keyboardKeys() const { return m_keyboardKeys; }
    void setKeyboardKeys(QMap<Keyboard, QString> keys) { m_keyboardKeys = std::move(keys); }
    void clearKeyboardKeys() { m_keyboardKeys.clear(); }

    // The home body shown last, so a rebuilt home shell shows it again.
    std::optional<int> lastHomeBody() const { return m_lastHomeBody; }
    void setLastHomeBody(std::optional<int> body) { m_lastHomeBody = body; }

    // Whether product lists show sold-out products; listened to on its own.
    ValueNotifier<bool> &showSoldOutProducts() { return m_showSoldOutProducts; }

    const std::optional<BalancaEtiquetaConfig> &balancaEtiquetaConfig() const
    {
        return m_balancaEtiquetaConfig;
    }

    // The start screen as an order-type code (5, 4, 6, 2 or 7 for delivery); 0 until set.
    int defaultStartTab() const { return m_defaultStartTab; }

    int casasDecimaisValor() const { return m_casasDecimaisValor; }
    void setCasasDecimaisValor(int decimals) { m_casasDecimaisValor = decimals; }
    int casasDecimaisQuantidade() const { return m_casasDecimaisQuantidade; }
    void setCasasDecimaisQuantidade(int decimals) { m_casasDecimaisQuantidade = decimals; }

    const std::optional<std::vector<GrupoUsuarioPermissao>> &userPermissions() const
    {
        return m_userPermissions;
    }
    const std::optional<Empresa> &selectedCompany() const { return m_selectedCompany; }
    const std::optional<std::vector<PessoaContaCorrentePar>> &userAccounts() const
    {
        return m_userAccounts;
    }

    // The product-search wait in milliseconds.
    int tempoEsperaPesquisaProduto() const { return m_tempoEsperaPesquisaProduto; }
    void setTempoEsperaPesquisaProduto(int ms) { m_tempoEsperaPesquisaProduto = ms; }

    bool isLocalImages() const { return m_isLocalImages; }
    bool isSyncing() const { return m_isSyncing; }
    void setIsSyncing(bool syncing) { m_isSyncing = syncing; }

    const QList<Modules> &enabledModules() const { return m_enabledModules; }
    void setEnabledModules(QList<Modules> modules) { m_enabledModules = std::move(modules); }

    bool hasChangesOnConfig() const { return m_hasChangesOnConfig; }

    void selectCompany(std::optional<Empresa> company);
    void updateUserPermissions(std::vector<GrupoUsuarioPermissao> permissions);
    void updateUserAccounts(std::vector<PessoaContaCorrentePar> accounts);
    void updateIsLocalImages(bool local);
    void setHasChangesOnConfig(bool changed);
    void updateCompletedSync();
    // Sets the start screen, tells the start-up section, then this notifier's listeners.
    // An absent value does nothing at all.
    void updateDefaultStartTab(std::optional<int> tab);
    // Forgets the operator's company, rights, accounts, scale layout and modules. Does not
    // notify: the end of a session is announced by the session epoch.
    void clearState();

    // Rebuilds the scale-label layout from the settings; absent when the total length, the
    // prefix or the product-code length is not a whole number.
    QCoro::Task<void> initializeBalancaEtiqueta();
    // showSoldOutProducts takes Keys.exibirProdutosEsgotados (true only when it holds true).
    QCoro::Task<void> initializeDisplayPreferences();

    // Decimals of a quantity in that unit: KG at least 3, "M" the quantity decimals, else 0.
    int amountDecimalsByUnit(const QString &unit) const;
    // Input-mask pattern of money values: "9+," and one "9" per value decimal.
    QString valueDecimalsMask() const;

    // Hot keys.
    static QList<std::pair<Keyboard, QString>> keyboardKeysDefault();
    std::optional<QString> getKeyboardKeyName(Keyboard action) const;
    // The name of the key the action is bound to, which its button's label shows: the
    // configured name without blanks around it when the key table knows it, else the
    // action's default name. None while no name is configured (before sign-in).
    std::optional<QString> boundKeyboardKeyName(Keyboard action) const;
    // The toolkit key (Qt::Key) bound to the action: the key of boundKeyboardKeyName, the
    // default key before sign-in.
    int getKeyboardKey(Keyboard action) const;
    // Fills the hot-key map from the hot-key file and the defaults; does not notify. A
    // member whose value is not a text, or names no key of the key table, gives the
    // action its default key and a debug line; a file that is not a JSON object fails.
    QCoro::Task<void> initializeKeyboardKeys();

Q_SIGNALS:
    void changed();

private:
    QMap<Keyboard, QString> m_keyboardKeys;
    std::optional<int> m_lastHomeBody;
    ValueNotifier<bool> m_showSoldOutProducts{false};
    std::optional<BalancaEtiquetaConfig> m_balancaEtiquetaConfig;
    int m_defaultStartTab = 0;
    int m_casasDecimaisValor = 2;
    int m_casasDecimaisQuantidade = 2;
    std::optional<std::vector<GrupoUsuarioPermissao>> m_userPermissions;
    std::optional<Empresa> m_selectedCompany;
    std::optional<std::vector<PessoaContaCorrentePar>> m_userAccounts;
    int m_tempoEsperaPesquisaProduto = 500;
    bool m_isLocalImages = false;
    bool m_isSyncing = false;
    QList<Modules> m_enabledModules;
    bool m_hasChangesOnConfig = false;
};

// The one app-wide notifier, made on first use and kept for the life of the process.
GlobalNotifier &globalNotifier();

} // namespace vorda
