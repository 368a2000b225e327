/*
 * Shows the connection form and runs the save-and-test sequence behind it. Host, port and the
 * HTTPS switch meet in address(), whose parsed result feeds both the preview and the saving. The
 * first show loads the stored values; submit then tidies and validates the fields, writes them,
 * rebuilds the access layer and tests the connection, in that order because the test reads the
 * address from the store. A refusal puts an earlier address back if there was one, while an
 * exception goes through restoreSetup. The m_testing flag keeps a second submit from running
 * alongside the first.
 */
#include "app/modules/initial/server_setup_form.h"

#include "app/core/navigation/k_navigator.h"
#include "app/core/startup/app_binds.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/data/images/image_repository.h"
#include "app/modules/configuration/config_switch_tile.h"
#include "app/modules/initial/initial_repository.h"
#include "design/molecules/themed_text.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/atoms/badges.h"
#include "design/theme/app_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("ServerSetupForm");

// A Material icon in a label, coloured by the theme.
class IconLabel : public QWidget {
public:
    // Takes a colour function instead of a colour, because paintEvent evaluates it against the
    // current theme at each repaint.
    IconLabel(const QString &name, qreal size, std::function<QColor(const TavroThemeContext &)> color,
              QWidget *parent = nullptr)
        : QWidget(parent), m_name(name), m_size(size), m_color(std::move(color))
    {
        setFixedSize(int(size), int(size));
        followThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paint::icon(painter, QRectF(rect()), AppIcon{m_name}, m_size, m_color(TavroThemeContext::of(this)));
    }

private:
    QString m_name;
    qreal m_size;
    std::function<QColor(const TavroThemeContext &)> m_color;
};

// The label in upper case over the field, with an optional helper line under it.
QWidget *labeledField(const QString &label, AppTextfieldAtom *field, const QString &helper, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *caption = new ThemedText(label.toUpper(), [](const TavroThemeContext &t) {
        return t.textStyles().labelSmall.withSize(11).withWeight(600).withLetterSpacing(0.5).withColor(t.textMuted());
    }, box);
    caption->setMaxLines(1);
    column->addWidget(caption);
    column->addSpacing(6);
    // The field arrives as a child of the form body; adding it to this layout moves it under the
    // box.
    column->addWidget(field);
    // An empty helper adds neither the text nor its gap, so callers without one pass an empty
    // string.
    if (!helper.isEmpty()) {
        column->addSpacing(4);
        auto *help = new ThemedText(helper, [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withColor(t.textMuted());
        }, box);
        help->setMaxLines(0);
        column->addWidget(help);
    }
    return box;
}

// The controller comes from the caller, so the form can read and set the text without going
// through the field.
AppTextfieldAtom *makeField(TextController *controller, const QString &hint, const QString &icon, QWidget *parent)
{
    auto *field = new AppTextfieldAtom(controller, parent);
    field->setHint(hint);
    field->setPrefixIcon(AppIcon{icon});
    return field;
}

// The closing sentence of the message matters: InitialRepository::testConnection neither reads the
// stored account nor names it in its request, so a passed test says nothing about the account.
QString refusalText(const QString &baseUrl, const QString &account)
{
    return QStringLiteral("Não foi possível conectar em ") + baseUrl + QStringLiteral(" com a conta ")
        + QLatin1Char('"') + account + QLatin1Char('"')
        + QStringLiteral(". Verifique o endereço, a porta, a conta e se o Tavro Ledrano está em execução "
                         "e atualizado para o acesso seguro do Vorda. A conta será validada ao entrar.");
}

// A missing or non-string value becomes empty text, so callers need no type check of their own.
QString textOf(const records::Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

// Returns a mutable reference to one process-wide set of steps, so a step can be replaced from
// outside. A submit copies the set before it first suspends and keeps that copy to its end.
ServerSetupServices &ServerSetupServices::instance()
{
    static ServerSetupServices services{
        .resetImageCache = [] { ImageRepository::resetCache(); },
        .rebuildAccessLayer = []() -> QCoro::Task<void> { co_await AppBinds::initialize(); },
        .testConnection = []() -> QCoro::Task<bool> { co_return co_await InitialRepository::testConnection(); },
        .openLogin = [] { KNavigator<>().removeAllAndPush(Kpages::login); },
    };
    return services;
}

ServerSetupForm::ServerSetupForm(QWidget *parent)
    : QWidget(parent)
    , m_address(new TextController(this))
    , m_port(new TextController(ServerAddress::kDefaultPort, this))
    , m_account(new TextController(this))
    , m_image(new TextController(this))
{
    setObjectName(QStringLiteral("ServerSetupForm"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new ThemedText(QStringLiteral("Conectar ao servidor"), [](const TavroThemeContext &t) {
        return t.textStyles().titleLarge.withSize(20).withWeight(700).withColor(t.colors().onSurface);
    }, body);
    column->addWidget(title);
    column->addSpacing(2);
    auto *subtitle = new ThemedText(QStringLiteral("Informe onde a API do Tavro Ledrano está instalada."),
                                    [](const TavroThemeContext &t) {
                                        return t.textStyles().bodyMedium.withColor(t.textMuted());
                                    }, body);
    subtitle->setMaxLines(0);
    column->addWidget(subtitle);
    column->addSpacing(20);

    m_addressField = makeField(m_address, QStringLiteral("Ex.: 192.168.0.10 ou servidor-loja"),
                               QStringLiteral("dns"), body);
    m_addressField->setObjectName(QStringLiteral("addressField"));
    m_addressField->setValidator([](const QString &text) { return ServerAddress::validateHost(text); });
    m_portField = makeField(m_port, QStringLiteral("5000"), QStringLiteral("tag"), body);
    m_portField->setObjectName(QStringLiteral("portField"));
    m_portField->setKeyboardType(AppTextfieldAtom::KeyboardType::Number);
    // Five characters are enough for the highest TCP port, 65535. Larger numbers such as 99999 fit
    // as well, so the length limit does not replace the validator.
    m_portField->setInputFormatters({std::make_shared<DigitsOnlyFormatter>(),
                                     std::make_shared<TextFunctionFormatter>(
                                         [](const QString &, const QString &text) { return text.left(5); })});
    m_portField->setValidator([](const QString &text) { return ServerAddress::validatePort(text); });
    m_accountField = makeField(m_account, QStringLiteral("Nome da conta no Ledrano"), QStringLiteral("storage"), body);
    m_accountField->setObjectName(QStringLiteral("accountField"));
    m_accountField->setValidator([](const QString &text) { return ServerAddress::validateAccount(text); });
    m_imageField = makeField(m_image, QStringLiteral("Ex.: D:/Ledrano"), QStringLiteral("folder"), body);
    m_imageField->setObjectName(QStringLiteral("imageField"));
    // Submitting from any of the four fields starts the same run as the button. The image folder
    // is optional and has no validator, which is why submit leaves it out of its validation loop.
    for (AppTextfieldAtom *field : {m_addressField, m_portField, m_accountField, m_imageField})
        field->setOnSubmitted([this](const QString &) { startSubmit(); });

    auto *addressRow = new QHBoxLayout;
    addressRow->setContentsMargins(0, 0, 0, 0);
    addressRow->setSpacing(12);
    addressRow->addWidget(labeledField(QStringLiteral("Endereço do servidor"), m_addressField, {}, body), 1);
    QWidget *portBox = labeledField(QStringLiteral("Porta"), m_portField, {}, body);
    portBox->setFixedWidth(132);
    // Top alignment keeps the two captions level when one of the boxes grows taller than the
    // other.
    addressRow->addWidget(portBox, 0, Qt::AlignTop);
    column->addLayout(addressRow);
    column->addSpacing(12);

    m_httpsTile = new ConfigSwitchTile(QStringLiteral("Conexão segura (HTTPS)"),
                                       QStringLiteral("Ative somente se o servidor tiver certificado"), false,
                                       [this](bool value) {
                                           // Changing the scheme makes an earlier refusal out of
                                           // date. The switch has no text controller to trigger
                                           // onTyping, so the error is cleared here.
                                           setHttps(value);
                                           setError(std::nullopt);
                                       },
                                       true, {}, body);
    m_httpsTile->setObjectName(QStringLiteral("httpsTile"));
    column->addWidget(m_httpsTile);
    column->addSpacing(16);
    column->addWidget(labeledField(QStringLiteral("Conta (banco de dados)"), m_accountField, {}, body));
    column->addSpacing(16);
    column->addWidget(labeledField(QStringLiteral("Pasta local de imagens (opcional)"), m_imageField,
                                   QStringLiteral("Deixe em branco para usar as imagens do servidor."), body));
    column->addSpacing(16);

    // The address that will be saved, as typed.
    m_preview = new QWidget(body);
    m_preview->setObjectName(QStringLiteral("connectionPreview"));
    m_preview->setAttribute(Qt::WA_StyledBackground, false);
    auto *previewRow = new QHBoxLayout(m_preview);
    previewRow->setContentsMargins(12, 10, 12, 10);
    previewRow->setSpacing(8);
    previewRow->addWidget(new IconLabel(QStringLiteral("link"), 18,
                                        [](const TavroThemeContext &t) { return t.textMuted(); }, m_preview));
    m_previewText = new ThemedText(QString(), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withColor(t.textMuted());
    }, m_preview);
    m_previewText->setMaxLines(1);
    m_previewAccount = new ThemedText(QString(), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withColor(t.textSecondary());
    }, m_preview);
    m_previewAccount->setMaxLines(1);
    previewRow->addWidget(m_previewText, 0);
    previewRow->addWidget(m_previewAccount, 1);
    // The preview is a plain QWidget, and its frame is drawn from this form's eventFilter, which
    // sees nothing without this registration.
    m_preview->installEventFilter(this);
    column->addWidget(m_preview);

    m_errorBox = new QWidget(body);
    auto *errorColumn = new QVBoxLayout(m_errorBox);
    errorColumn->setContentsMargins(0, 12, 0, 0);
    m_errorNotice = new AppCallout(AppPalette::danger(), AppIcon{QStringLiteral("wifi_off")}, QString(), m_errorBox);
    m_errorNotice->setObjectName(QStringLiteral("connectionError"));
    errorColumn->addWidget(m_errorNotice);
    // Collapsed and hidden is the resting state that setError expects: the first error then grows
    // from a height of 0.
    m_errorBox->setMaximumHeight(0);
    m_errorBox->hide();
    column->addWidget(m_errorBox);
    m_errorAnimation = new QVariantAnimation(this);
    m_errorAnimation->setDuration(150);
    connect(m_errorAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_errorBox->setMaximumHeight(value.toInt());
    });
    // After a collapse the box is hidden, so it takes no room at all. After an expansion the
    // height cap is lifted, so a longer message that replaces the first one is not cut off.
    // Stopping the animation midway does not emit this signal.
    connect(m_errorAnimation, &QVariantAnimation::finished, this, [this] {
        if (!m_error)
            m_errorBox->hide();
        else
            m_errorBox->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    column->addSpacing(16);
    m_submit = new AppActionButton(QStringLiteral("Testar conexão e salvar"), body);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setIcon(AppIcon{QStringLiteral("wifi_tethering")});
    m_submit->setShortcut(QStringLiteral("ENTER"));
    m_submit->setButtonHeight(60);
    m_submit->setExpand(true);
    m_submit->setOnPressed([this] { startSubmit(); });
    column->addWidget(m_submit);

    auto *card = new AppCard(body, this);
    card->setInsets(QMarginsF(20, 20, 20, 20));
    card->setBorderRadius(12);
    outer->addWidget(card);

    // The image folder is left out on purpose of both loops: it appears in neither the preview nor
    // the refusal text.
    for (TextController *controller : {m_address, m_port, m_account})
        connect(controller, &TextController::changed, this, &ServerSetupForm::onTyping);
    for (TextController *controller : {m_address, m_port, m_account})
        connect(controller, &TextController::changed, this, &ServerSetupForm::updatePreview);
    // The preview's frame takes its colours from the theme at paint time, so a theme change has to
    // request a repaint, which updatePreview does.
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, &ServerSetupForm::updatePreview);
    updatePreview();
}

ServerSetupForm::~ServerSetupForm() = default;

// The switch goes in as an argument, but the result carries its own scheme flag. The two can
// differ, so submit copies the result back to the switch.
ServerAddress ServerSetupForm::address() const
{
    return ServerAddress::parse(m_address->text(), m_port->text(), m_https);
}

// Joins the two labels just as they are displayed; without an account the second part is empty.
QString ServerSetupForm::previewText() const
{
    return m_previewText->text() + m_previewAccount->text();
}

void ServerSetupForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_loadStarted)
        return;
    // Show events repeat, for example after the window is hidden and shown again. Setting the flag
    // before launching keeps a second load from overwriting what the operator has typed.
    m_loadStarted = true;
    launchTask(loadSaved(), kTag);
}

QCoro::Task<void> ServerSetupForm::loadSaved()
{
    // The three reads touch no member, so one check after the last of them is enough before the
    // fields are filled.
    QPointer<ServerSetupForm> self(this);
    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    const std::optional<QString> account = co_await ClientMemory::read(ClientKeys::conta);
    const records::Json imageRoute = co_await Memory1::read(Keys::imageRoute);
    if (!self)
        co_return;
    // Without a usable stored address the host stays empty and the port keeps its default.
    if (const std::optional<ServerAddress> saved = ServerAddress::fromBaseUrl(baseUrl)) {
        m_address->setText(saved->host);
        m_port->setText(saved->port);
        setHttps(saved->https);
    }
    m_account->setText(account.value_or(QString()));
    m_image->setText(textOf(imageRoute));
    setError(std::nullopt);
    // After the route has placed its own first focus.
    QTimer::singleShot(0, m_addressField, [field = m_addressField] {
        // The field is also the timer's context object, so Qt drops the call if the field is
        // destroyed first.
        field->editor()->setFocus(Qt::OtherFocusReason);
    });
    Q_EMIT loaded();
}

// The message describes the values that were tried, and an edit makes it stale.
void ServerSetupForm::onTyping()
{
    setError(std::nullopt);
}

// Keeps the flag, the switch and the preview in step, whether the change comes from the operator,
// from loadSaved or from the parsed address in submit.
void ServerSetupForm::setHttps(bool https)
{
    m_https = https;
    m_httpsTile->setValue(https);
    updatePreview();
}

void ServerSetupForm::setTesting(bool testing)
{
    m_testing = testing;
    m_submit->setLoading(testing);
    m_submit->setLabel(testing ? QStringLiteral("Testando conexão...") : QStringLiteral("Testar conexão e salvar"));
}

// Animates only when the box appears or disappears. Going from no error to one expands it,
// replacing one message by another just swaps the text, and clearing it collapses the box.
void ServerSetupForm::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    const bool wasShown = m_error.has_value();
    m_error = std::move(error);
    // The text goes in before the size hint is taken below, since the hint depends on it. It is
    // not emptied on clearing, so the old message stays readable while the box closes.
    if (m_error)
        m_errorNotice->setText(*m_error);
    if (wasShown == m_error.has_value())
        return;
    m_errorAnimation->stop();
    if (m_error) {
        m_errorBox->show();
        // An interrupted collapse resumes from where it stopped: a cap of 30 starts the growth at
        // 30. The uncapped value would make a meaningless start, so it counts as 0.
        m_errorAnimation->setStartValue(m_errorBox->maximumHeight() == QWIDGETSIZE_MAX ? 0 : m_errorBox->maximumHeight());
        m_errorAnimation->setEndValue(m_errorBox->sizeHint().height());
    } else {
        // Uses the real height because the cap may already have been lifted to QWIDGETSIZE_MAX,
        // and shrinking from that number would show no movement for nearly the whole animation.
        m_errorAnimation->setStartValue(m_errorBox->height());
        m_errorAnimation->setEndValue(0);
    }
    m_errorAnimation->start();
}

void ServerSetupForm::updatePreview()
{
    const ServerAddress parsed = address();
    // Trimmed the same way as in submit, so the preview shows the account that would be stored.
    const QString account = m_account->text().trimmed();
    if (parsed.host.isEmpty()) {
        m_previewText->setStyleFunction([](const TavroThemeContext &t) {
            return t.textStyles().bodyMedium.withWeight(500).withColor(t.textMuted());
        });
        m_previewText->setText(QStringLiteral("Preencha o endereço do servidor"));
        // Without a host the account is dropped from the preview even if one has been typed.
        m_previewAccount->setText(QString());
    } else {
        m_previewText->setStyleFunction([](const TavroThemeContext &t) {
            return t.textStyles().bodyMedium.withWeight(600).withColor(t.colors().onSurface);
        });
        m_previewText->setText(parsed.baseUrl());
        m_previewAccount->setText(account.isEmpty() ? QString() : QStringLiteral("  ·  conta ") + account);
    }
    m_previewAccount->setVisible(!m_previewAccount->text().isEmpty());
    m_preview->update();
}

// Draws the frame before the preview handles its own paint event. The event is then passed on
// rather than consumed, and the child labels paint over the frame.
bool ServerSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_preview && event->type() == QEvent::Paint) {
        QPainter painter(m_preview);
        painter.setRenderHint(QPainter::Antialiasing);
        const TavroThemeContext t = TavroThemeContext::of(m_preview);
        // The half pixel inset centres the one pixel border on pixel rows: a 200 by 40 preview
        // gets a 199 by 39 outline that stays inside the widget.
        paint::box(painter, QRectF(m_preview->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, t.panelColor(), t.hairline(), 1);
    }
    return QWidget::eventFilter(watched, event);
}

void ServerSetupForm::startSubmit()
{
    launchTask(submit(), kTag);
}

QCoro::Task<void> ServerSetupForm::submit()
{
    // Nothing suspends between this check and setTesting(true) below, so a second Enter cannot
    // slip in between them.
    if (m_testing)
        co_return;
    const ServerAddress parsed = address();
    // Puts the parsed parts back in the fields before validating, because the validators read the
    // field text. The operator then sees exactly what is checked and saved. Comparing first avoids
    // needless change signals.
    if (m_address->text() != parsed.host)
        m_address->setText(parsed.host);
    if (m_port->text() != parsed.port)
        m_port->setText(parsed.port);
    if (parsed.https != m_https)
        setHttps(parsed.https);

    bool valid = true;
    // The call to validate stands before the && so that it runs for each field. With the operands
    // swapped, the first invalid field would keep the later ones from being checked.
    for (AppTextfieldAtom *field : {m_addressField, m_portField, m_accountField})
        valid = field->validate() && valid;
    if (!valid)
        co_return;

    setTesting(true);
    setError(std::nullopt);
    // The form can disappear during any wait below. What the writes need is copied into locals
    // here, and the widgets are touched only after checking this guard.
    QPointer<ServerSetupForm> self(this);
    const QString account = m_account->text().trimmed();
    const QString imageRoute = ServerAddress::normalizeImageRoute(m_image->text(), parsed.https);
    const ServerSetupServices services = ServerSetupServices::instance();

    // What was there before anything is written: a store failure half way puts all of it
    // back, so the station never runs on a new address with an old account. The session
    // is not part of it: rebuilding the access layer ends it whatever happens.
    std::optional<SavedSetup> before;
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and the
    // restoring happens after the try block.
    std::exception_ptr failure;
    try {
        // Filled only if all the reads succeed. If one throws, this stays empty, which also means
        // that nothing has been written yet.
        before = co_await readSetup();

        // Goes before the address is written, so the old server's token is never stored beside the
        // new address.
        co_await ClientMemory::remove(ClientKeys::token);
        co_await Memory1::write(Keys::imageRoute, records::Json(imageRoute.toStdString()));
        co_await ClientMemory::write(ClientKeys::baseUrl, parsed.baseUrl());
        co_await ClientMemory::write(ClientKeys::conta, account);
        services.resetImageCache();
        co_await services.rebuildAccessLayer();

        // The default test reads the base URL back from ClientMemory, so it must follow the writes
        // above.
        const bool accepted = co_await services.testConnection();
        if (accepted) {
            // Set only after the server accepted the station. If this write throws, the catch
            // below still leads to restoring the earlier values.
            co_await Memory1::write(Keys::configured, records::Json(true));
            if (self)
                Q_EMIT self->testFinished(true);
            // The form goes away with its route; the testing flag stays set until then.
            services.openLogin();
            co_return;
        }

        // A refused change of server brings the earlier setup back (not the signed-out token).
        if (before->baseUrl && !before->baseUrl->isEmpty()) {
            // Reached only if an earlier address existed. After a refused first setup the new
            // values stay stored, and a later loadSaved shows them again for correction.
            co_await ClientMemory::write(ClientKeys::baseUrl, *before->baseUrl);
            co_await ClientMemory::write(ClientKeys::conta, before->account.value_or(QString()));
            co_await Memory1::write(Keys::imageRoute, records::Json(textOf(before->imageRoute).toStdString()));
            services.resetImageCache();
            co_await services.rebuildAccessLayer();
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // Also reached when putting the values back after a refusal throws; restoreSetup then tries
    // each of them again.
    if (failure) {
        debugLog(kTag, QStringLiteral("the setup could not be saved: ") + describeException(failure));
        // An empty snapshot means the reads failed before the first write, so there is nothing to
        // undo and the result counts as restored.
        const bool restored = !before || co_await restoreSetup(*before, services);
        if (!self)
            co_return;
        setTesting(false);
        setError(restored
                     ? QStringLiteral("Não foi possível gravar a configuração neste computador; nada foi alterado. "
                                      "Tente novamente.")
                     : QStringLiteral("Não foi possível gravar a configuração neste computador, e a configuração "
                                      "anterior pode não ter voltado por inteiro. Confira os dados e tente novamente."));
        // Sent last, so a listener finds the form idle again with its message set.
        Q_EMIT testFinished(false);
        co_return;
    }
    if (!self)
        co_return;
    setTesting(false);
    // Names the address that was tried, not the one put back. The fields keep the tried values
    // too, so the operator can correct them.
    setError(refusalText(parsed.baseUrl(), account));
    Q_EMIT testFinished(false);
}

// A failing read throws through to submit, so a half filled snapshot is never returned. Missing
// values stay distinct from empty ones, which restoreSetup relies on.
QCoro::Task<ServerSetupForm::SavedSetup> ServerSetupForm::readSetup()
{
    SavedSetup saved;
    saved.baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    saved.account = co_await ClientMemory::read(ClientKeys::conta);
    saved.imageRoute = co_await Memory1::read(Keys::imageRoute);
    co_return saved;
}

// Takes both arguments by value, so the coroutine holds its own copies across each suspension.
// Failed steps are logged and counted in the result, which is true only if none of them failed.
QCoro::Task<bool> ServerSetupForm::restoreSetup(SavedSetup saved, ServerSetupServices services)
{
    // The attempt lambda refers to this variable, which lives in the coroutine frame and outlasts
    // each step, since they are all awaited here.
    bool complete = true;
    // Each value on its own, so one that fails does not keep the others from going back.
    auto attempt = [&complete](QCoro::Task<void> step) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            // A step is already a task when it gets here. An exception thrown inside it is stored
            // in that task and comes out at this co_await, where it can be caught.
            co_await std::move(step);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            complete = false;
            debugLog(kTag, QStringLiteral("the earlier setup could not be restored: ") + describeException(failure));
        }
    };
    // Puts back absence as well as content: a key that did not exist is removed, while one that
    // held an empty string is written as empty again.
    auto client = [](ClientKeys key, std::optional<QString> value) -> QCoro::Task<void> {
        if (value)
            co_await ClientMemory::write(key, *value);
        else
            co_await ClientMemory::remove(key);
    };
    // The same rule for the settings store, where a null value stands for a key that was not
    // there.
    auto setting = [](Keys key, records::Json value) -> QCoro::Task<void> {
        if (value.is_null())
            co_await Memory1::remove(key);
        else
            co_await Memory1::write(key, std::move(value));
    };
    co_await attempt(client(ClientKeys::conta, saved.account));
    co_await attempt(client(ClientKeys::baseUrl, saved.baseUrl));
    co_await attempt(setting(Keys::imageRoute, saved.imageRoute));
    services.resetImageCache();
    // Comes after the three values, so the access layer is rebuilt on the restored setup and not
    // on the failed one.
    co_await attempt(services.rebuildAccessLayer());
    co_return complete;
}

} // namespace vorda
