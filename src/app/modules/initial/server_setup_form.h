#pragma once

#include "app/core/values/server_address.h"
#include "records/json_record.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace vorda {

class AppActionButton;
class AppCallout;
class AppTextfieldAtom;
class ConfigSwitchTile;
class TextController;
class ThemedText;

// What server setup calls beside the store, replaceable in tests.
struct ServerSetupServices {
    // Empties the product-image cache.
    std::function<void()> resetImageCache;
    // Rebuilds the access layer from the saved address (AppBinds::initialize).
    std::function<QCoro::Task<void>()> rebuildAccessLayer;
    // Asks the back office at the saved address whether it accepts the station.
    std::function<QCoro::Task<bool>()> testConnection;
    // Goes to sign-in, removing every other route.
    std::function<void()> openLogin;

    static ServerSetupServices &instance();
};

// The server-setup form: address and port, HTTPS, account and local image folder, a
// preview of the address that will be saved, and "Testar conexão e salvar", which saves
// the setup, rebuilds the access layer and tests the connection; a refusal restores an
// earlier setup and says what to check.
class ServerSetupForm : public QWidget {
    Q_OBJECT
public:
    explicit ServerSetupForm(QWidget *parent = nullptr);
    ~ServerSetupForm() override;

    // The address as the fields stand.
    ServerAddress address() const;
    bool isHttps() const { return m_https; }
    bool isTesting() const { return m_testing; }
    std::optional<QString> errorText() const { return m_error; }
    // The preview line as shown.
    QString previewText() const;

    AppTextfieldAtom *addressField() const { return m_addressField; }
    AppTextfieldAtom *portField() const { return m_portField; }
    AppTextfieldAtom *accountField() const { return m_accountField; }
    AppTextfieldAtom *imageField() const { return m_imageField; }
    ConfigSwitchTile *httpsTile() const { return m_httpsTile; }
    AppActionButton *submitButton() const { return m_submit; }
    AppCallout *errorNotice() const { return m_errorNotice; }

    // The button and Enter in any field run it; nothing happens while a test runs.
    QCoro::Task<void> submit();

Q_SIGNALS:
    // The saved setup is in the fields.
    void loaded();
    // A test ended with a refusal (the notice shows) or an acceptance.
    void testFinished(bool accepted);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The setup as stored, each value absent when it was not there.
    struct SavedSetup {
        std::optional<QString> baseUrl;
        std::optional<QString> account;
        records::Json imageRoute;
    };
    static QCoro::Task<SavedSetup> readSetup();
    // Puts the address, account and image route back as they were (or removes them) and
    // rebuilds the access layer on them; false when something could not go back.
    static QCoro::Task<bool> restoreSetup(SavedSetup saved, ServerSetupServices services);

    QCoro::Task<void> loadSaved();
    void onTyping();
    void setHttps(bool https);
    void setTesting(bool testing);
    void setError(std::optional<QString> error);
    void updatePreview();
    void startSubmit();

    TextController *m_address;
    TextController *m_port;
    TextController *m_account;
    TextController *m_image;
    AppTextfieldAtom *m_addressField;
    AppTextfieldAtom *m_portField;
    AppTextfieldAtom *m_accountField;
    AppTextfieldAtom *m_imageField;
    ConfigSwitchTile *m_httpsTile;
    QWidget *m_preview;
    ThemedText *m_previewText;
    ThemedText *m_previewAccount;
    QWidget *m_errorBox;
    AppCallout *m_errorNotice;
    QVariantAnimation *m_errorAnimation;
    AppActionButton *m_submit;

    bool m_https = false;
    bool m_testing = false;
    std::optional<QString> m_error;
    bool m_loadStarted = false;
};

} // namespace vorda
