/*
 * Shows the cards as a filterable grid and lets the operator find, create, join and look back at
 * them. A number from the search box or the create button reaches onCreateCard, which opens the
 * card's sale when one is found and otherwise goes on to askNewCard for the dialog and to create
 * for the request. The typed values live in one NewCardFields, shared by the form, the dialog's
 * callbacks and create, so they outlast the form. The page can be destroyed while a task is
 * suspended, so the tasks hold it through a QPointer and test that before using it again.
 */
#include "app/modules/cards/card_page.h"

#include "app/core/access/error_dialog.h"
#include "app/core/access/error_map.h"
#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/core/values/text_controller.h"
#include "app/data/cards/card_controller.h"
#include "app/data/cards/card_repository.h"
#include "app/data/tables/tables_respository.h"
#include "app/modules/tables/components/place_grid.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "design/theme/app_palette.h"
#include "records/json_record.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_keyboard.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/themed_text.h"
#include "design/theme/color_scheme.h"
#include "design/theme/tavro_theme_context.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <exception>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("CardPage");
const QString kCreateTitle = QStringLiteral("Não foi possível criar a comanda");
const QString kNoGeneratedNumber = QStringLiteral("Não foi possível gerar o número da comanda.");
constexpr quint32 kCyan = AppPalette::kCyan;

// One mask object, built on the first call, serves both the number field and the keypad, so typed
// and tapped input follow the same rule.
std::shared_ptr<const TextInputMask> cardNumberMask()
{
    static const auto mask = std::make_shared<const TextInputMask>(QStringLiteral("9+"));
    return mask;
}

// Gives startCreateCard a task to return when the page is already gone, since launch's callback
// must yield a task in either case.
QCoro::Task<void> nothing()
{
    co_return;
}

// The message a failed creation shows: an error map's message, any other failure's text;
// "--" when there is none.
QString creationMessage(const QString &failureText)
{
    // With exceptions turned off, text that is not JSON parses to a discarded value, which is no
    // object. Plain failure texts and objects without "message" therefore fall through to the last
    // return and are shown as they are.
    const records::Json parsed = records::Json::parse(failureText.toStdString(), nullptr, false);
    if (parsed.is_object() && parsed.contains("message")) {
        const records::Json &message = parsed["message"];
        // A message that is not a string is shown as its JSON text, so 42 reads "42"; null becomes
        // empty and ends as "--".
        const QString text = message.is_string() ? QString::fromStdString(message.get<std::string>())
                                                 : (message.is_null() ? QString() : QString::fromStdString(message.dump()));
        return text.trimmed().isEmpty() ? QStringLiteral("--") : text;
    }
    return failureText.trimmed().isEmpty() ? QStringLiteral("--") : failureText;
}

// Recognises the refusal by its wording: the text must be a JSON object whose string "message"
// starts with exactly "Já existe". The same words as plain text do not count. create relies on
// this to open the existing card instead of showing an error.
bool isExistingCardRefusal(const QString &failureText)
{
    const records::Json parsed = records::Json::parse(failureText.toStdString(), nullptr, false);
    return parsed.is_object() && parsed.contains("message") && parsed["message"].is_string()
        && QString::fromStdString(parsed["message"].get<std::string>()).startsWith(QStringLiteral("Já existe"));
}

} // namespace

// Gives the text to show the operator, or nothing when the number may be used. In fixed mode with
// a maximum of 30, "0" is refused as missing, "30" passes and "31" is refused with the maximum.
std::optional<QString> newCardRefusal(const QString &number, bool fixedMode, int maximum)
{
    if (number.isEmpty()) {
        if (fixedMode)
            return QStringLiteral("Informe o número da comanda");
        // Outside fixed mode an empty number is a valid answer: create then asks the repository to
        // generate one.
        return std::nullopt;
    }
    bool ok = false;
    // A 20-digit number overflows, which leaves ok false and value 0. Testing ok together with
    // value < 1 keeps such a number from being refused as missing; in fixed mode the next check
    // refuses it as too high.
    const qlonglong value = number.toLongLong(&ok);
    // Digits only reach here; a number too long for a whole number is above any maximum.
    if (ok && value < 1)
        return QStringLiteral("Informe o número da comanda");
    if (fixedMode && (!ok || value > maximum))
        return QStringLiteral("O número máximo de comanda é ") + QString::number(maximum);
    return std::nullopt;
}

QCoro::Task<NewCardSettings> readNewCardSettings()
{
    const records::Json storedFixed = co_await Memory1::read(Keys::isFixedCardAmount);
    const records::Json storedTotal = co_await Memory1::read(Keys::totalCards);
    NewCardSettings settings;
    // Only a stored JSON true turns fixed mode on; a missing value, the text "true" or the number
    // 1 leaves it off.
    settings.fixedMode = storedFixed.is_boolean() && storedFixed.get<bool>();
    QString text;
    // The total may be stored as text or as a number, and both take the same route through toInt:
    // "50" and 50 both give 50, while 50.5, null or other text falls back to the default.
    if (storedTotal.is_string())
        text = QString::fromStdString(storedTotal.get<std::string>());
    else if (storedTotal.is_number())
        text = QString::fromStdString(storedTotal.dump());
    bool ok = false;
    const int maximum = text.toInt(&ok);
    settings.maximum = ok ? maximum : CardController::kDefaultTotalCards;
    co_return settings;
}

// The controllers exist before any form does, so askNewCard can preset the number, and create can
// read all three after the dialog has ended.
NewCardFields::NewCardFields()
    : number(std::make_unique<TextController>())
    , name(std::make_unique<TextController>())
    , phone(std::make_unique<TextController>())
{
}

// Deleting through unique_ptr needs the complete TextController type, which is included here.
NewCardFields::~NewCardFields() = default;

// The text fields and the keypad get raw controller pointers, so the form holds its own share of
// the fields. The body must use m_fields, because the parameter is empty after the move.
NewCardForm::NewCardForm(std::shared_ptr<NewCardFields> fields, QWidget *parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
{
    setObjectName(QStringLiteral("newCardForm"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    m_number = new AppTextfieldAtom(m_fields->number.get(), this);
    m_number->setObjectName(QStringLiteral("newCardNumber"));
    m_number->setLabel(QStringLiteral("Número da comanda"));
    m_number->setHint(QStringLiteral("Ex: 15"));
    m_number->setPrefixIcon(AppIcon{QStringLiteral("tag")});
    m_number->setKeyboardType(AppTextfieldAtom::KeyboardType::Number);
    m_number->setInputFormatters({cardNumberMask()});
    m_number->setMaxLines(1);
    m_name = new AppTextfieldAtom(m_fields->name.get(), this);
    m_name->setObjectName(QStringLiteral("newCardName"));
    m_name->setLabel(QStringLiteral("Cliente"));
    m_name->setHint(QStringLiteral("Nome (opcional)"));
    m_name->setPrefixIcon(AppIcon{QStringLiteral("person")});
    m_name->setKeyboardType(AppTextfieldAtom::KeyboardType::Text);
    m_name->setMaxLines(1);
    m_phone = new AppTextfieldAtom(m_fields->phone.get(), this);
    m_phone->setObjectName(QStringLiteral("newCardPhone"));
    m_phone->setLabel(QStringLiteral("Telefone"));
    m_phone->setHint(QStringLiteral("(00) 00000-0000"));
    m_phone->setPrefixIcon(AppIcon{QStringLiteral("phone")});
    m_phone->setKeyboardType(AppTextfieldAtom::KeyboardType::Phone);
    m_phone->setInputFormatters({std::make_shared<const PhoneMasks>()});
    m_phone->setMaxLines(1);
    left->addWidget(m_number);
    left->addWidget(m_name);
    left->addWidget(m_phone);
    left->addStretch(1);
    auto *hint = new ThemedText(QStringLiteral("ENTER cria a comanda  •  ESC cancela"), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withColor(t.textMuted());
    }, this);
    hint->setObjectName(QStringLiteral("newCardHint"));
    left->addWidget(hint);
    // The stretch factors divide the row about 3 to 2 between the fields and the keypad.
    row->addLayout(left, 3);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    row->addWidget(line);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    auto *caption = new ThemedText(QStringLiteral("Teclado numérico"), [](const TavroThemeContext &t) {
        return t.textStyles().labelLarge.withColor(t.textMuted());
    }, this);
    right->addWidget(caption);
    auto *keypad = new AppKeyboard(m_fields->number.get(), this);
    keypad->setObjectName(QStringLiteral("newCardKeypad"));
    // The keypad types into the number field without taking its focus, so Enter still
    // confirms and the caret stays where the operator left it.
    keypad->setKeysTakeFocus(false);
    keypad->setMask(cardNumberMask());
    m_keypad = keypad;
    right->addWidget(keypad, 1);
    row->addLayout(right, 2);
}

// Builds the model the sale screen is opened with. A number text that is absent or no whole number
// becomes 0, and "007" becomes 7. The status is set to busy without looking at the sale's
// situacaoBloqueio, and the total stays absent.
TableModel CardPage::cardForSale(const Orcamento &sale)
{
    const int number = sale.numeroMesa ? tableNumberOf(*sale.numeroMesa).value_or(0) : 0;
    std::optional<int> type;
    if (sale.tipoPedido)
        type = int(*sale.tipoPedido);
    return TableModel(sale, TableStatus::busy, number, type);
}

CardPage::CardPage(QWidget *parent)
    : CardPage(Options{}, parent)
{
}

namespace {

// A free function taking the options, because the base class is constructed from this result
// before m_options or any other CardPage member exists.
SaleTilePage::Setup setupFor(const CardPage::Options &options)
{
    return {.tag = kTag,
            .stream = options.stream,
            .focusPeriod = options.focusPeriod,
            .searchName = QStringLiteral("cardSearch"),
            .searchHint = QStringLiteral("Buscar ou criar comanda pelo número (Enter)"),
            .searchAccent = argb(kCyan),
            .chips = {
                {QStringLiteral("Todas"), std::nullopt, argb(kCyan)},
                // Free slots exist only in the fixed-slots mode.
                {QStringLiteral("Livres"), TableStatus::open, argb(AppPalette::kSuccess), true},
                {QStringLiteral("Abertas"), TableStatus::busy, argb(AppPalette::kDanger)},
                {QStringLiteral("Em fechamento"), TableStatus::closing, argb(AppPalette::kViolet)},
            },
            .chipPrefix = QStringLiteral("cardChip-"),
            .chipRowSpacing = 10};
}

} // namespace

CardPage::CardPage(Options options, QWidget *parent)
    : SaleTilePage(setupFor(options), parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("CardPage"));
    // The callbacks below capture this guarded pointer rather than the page itself. It turns null
    // when the page is destroyed, so a callback that runs late does nothing.
    QPointer<CardPage> self(this);
    addHeadButton(new AppGradientButton(QStringLiteral("Criar / Localizar"), head()), QStringLiteral("cardCreateButton"),
                  QStringLiteral("add"), argb(kCyan), Keyboard::createNew, [self] { if (self) self->startCreateCard(); });
    addHeadButton(new AppActionButton(QStringLiteral("Junção"), head()), QStringLiteral("cardJoinButton"),
                  QStringLiteral("merge"), argb(AppPalette::kPrimaryLight), Keyboard::tableJoin,
                  [self] { if (self) self->openJoin(); });
    addHeadButton(new AppActionButton(QStringLiteral("Histórico"), head()), QStringLiteral("cardHistoryButton"),
                  QStringLiteral("history"), argb(AppPalette::kInfo), Keyboard::history,
                  [self] { if (self) self->openHistory(); });

    PlaceGrid::Options grid;
    grid.keyPrefix = QStringLiteral("card-");
    grid.gridName = QStringLiteral("cardGrid");
    grid.filterEmptyView = [] {
        return placeEmptyView(QStringLiteral("receipt_long"), QStringLiteral("Nenhuma comanda neste filtro"),
                              QStringLiteral("Ajuste o filtro para ver as demais comandas."),
                              QStringLiteral("cardFilterEmpty"));
    };
    grid.tileOptions = [] {
        TableCardWidget::Options options;
        options.label = QStringLiteral("Comanda");
        options.showLock = true;
        return options;
    };
    // Unlike filterEmptyView, which only advises changing the filter, this view offers a button
    // that leads to the same startCreateCard as the one in the head.
    grid.emptyView = [self]() -> QWidget * {
        EmptyStateView::Options empty;
        empty.message = QStringLiteral("Crie uma comanda para começar o atendimento.");
        auto *action = new AppActionButton(QStringLiteral("Criar comanda"));
        action->setObjectName(QStringLiteral("cardEmptyCreate"));
        action->setIcon(AppIcon{QStringLiteral("add")});
        action->setColor(argb(kCyan));
        action->setShortcut(keyboardKeyLabel(Keyboard::createNew));
        action->setButtonHeight(52);
        action->setOnPressed([self] { if (self) self->startCreateCard(); });
        empty.action = action;
        return placeEmptyView(QStringLiteral("receipt_long"), QStringLiteral("Nenhuma comanda ativa"), std::move(empty),
                              QStringLiteral("cardEmpty"));
    };
    // The grid options are moved away here, so every callback has to be set before this call. The
    // loader hands its cancel token on to fetchCards, which lets a read be ended early.
    start(std::move(grid), QStringLiteral("cardContent"),
          [](HttpCancelToken cancel) { return CardController::fetchCards(std::move(cancel)); });
}

CardPage::~CardPage() = default;

// Pairs the same three keys with the same actions as the head buttons in the constructor. A
// shortcut that changes has to change in both places, or the button and the key will disagree.
std::vector<std::pair<Keyboard, std::function<void()>>> CardPage::hotKeys()
{
    QPointer<CardPage> self(this);
    return {
        {Keyboard::history, [self] { if (self) self->openHistory(); }},
        {Keyboard::createNew, [self] { if (self) self->startCreateCard(); }},
        {Keyboard::tableJoin, [self] { if (self) self->openJoin(); }},
    };
}

// Searching and creating share one path: Enter on a known number opens its sale, and on an unknown
// one offers to create it with that number filled in.
QCoro::Task<void> CardPage::submitSearch(QString text)
{
    return onCreateCard(std::move(text));
}

// The empty HistoryPage sets no page, size or fallback number, so only the dialog's filter narrows
// the request.
void CardPage::openHistory()
{
    launchHistory([](HistoryFilter filter) { return CardRepository::getClosedCards(std::move(filter), HistoryPage{}); },
                  QStringLiteral("Comanda"));
}

// Without a number, onCreateCard works with an empty text, skips the lookup and goes straight to
// the dialog.
void CardPage::startCreateCard(std::optional<QString> number)
{
    QPointer<CardPage> self(this);
    launch([self, number] { return self ? self->onCreateCard(number) : nothing(); });
}

void CardPage::openJoin()
{
    // Free slots of fixed mode included.
    launchJoin(QStringLiteral("Comanda"), QStringLiteral("Não foi possível juntar as comandas"));
}

// The model is built from the sale itself, so a sale just found or created can open without
// waiting for its tile to appear in the grid.
void CardPage::openSale(const Orcamento &sale)
{
    TableCardWidget::openSaleScreen(this, cardForSale(sale));
}

// Both throws in the try block are jumps to its own catch, which logs and leaves found empty. An
// empty number, an unknown card, a card without a sale and a failed lookup thus all end at the
// dialog, and none of them shows an error.
QCoro::Task<void> CardPage::onCreateCard(std::optional<QString> typed)
{
    QPointer<CardPage> self(this);
    const QString number = typed.value_or(QString());
    std::optional<Orcamento> found;
    try {
        if (number.isEmpty())
            throw TextFailure(QStringLiteral("ignore-Comanda vazia"));
        const std::vector<TableModel> cards = co_await CardRepository::findCard(number);
        if (cards.empty() || !cards.front().invoice())
            throw TextFailure(QStringLiteral("ignore-Comanda não encontrada"));
        found = cards.front().invoice();
    } catch (const std::exception &failure) {
        // Not found, or the lookup failed: either way the operator may create the card.
        debugLog(kTag, QString::fromUtf8(failure.what()));
    }
    // The lookup suspended this task, and the page may have been destroyed meanwhile; every use of
    // self below depends on this check.
    if (!self)
        co_return;
    if (found) {
        self->searchText()->clear();
        self->stream().notify();
        self->openSale(*found);
        co_return;
    }
    co_await self->askNewCard(number);
}

QCoro::Task<void> CardPage::askNewCard(QString number)
{
    QPointer<CardPage> self(this);
    auto fields = std::make_shared<NewCardFields>();
    fields->number->setText(number);
    // The settings are read again for each dialog, so a changed mode or maximum applies from the
    // next one on.
    const NewCardSettings settings = co_await readNewCardSettings();
    if (!self)
        co_return;

    // Copied while the page is known to exist, so the content callback needs nothing from the page
    // when it runs later.
    const std::chrono::milliseconds focusDelay = m_options.numberFocusDelay;
    ConfirmationDialogOptions<bool> options;
    options.subtitle = settings.fixedMode
        ? QStringLiteral("Informe o número (máximo ") + QString::number(settings.maximum) + QLatin1Char(')')
        : QStringLiteral("Deixe o número em branco para gerar automaticamente");
    options.icon = AppIcon{QStringLiteral("receipt_long")};
    options.accentColor = argb(kCyan);
    options.widthRatio = 0.5;
    options.heightRatio = 0.25;
    options.maxWidth = 820;
    options.expandContentWidget = true;
    // The form is the timer's context object, so destroying the form before the delay ends cancels
    // the focus call. The guarded pointer covers the field itself.
    options.contentWidget = [fields, focusDelay]() -> QWidget * {
        auto *form = new NewCardForm(fields);
        QPointer<AppTextfieldAtom> numberField(form->numberField());
        QTimer::singleShot(focusDelay, form, [numberField] {
            if (numberField)
                numberField->editor()->setFocus(Qt::OtherFocusReason);
        });
        return form;
    };
    options.confirmText = QStringLiteral("Criar comanda");
    options.confirmIcon = AppIcon{QStringLiteral("add")};
    options.confirmColor = argb(kCyan);
    // Works on the same copy of the settings as the subtitle, so the maximum shown is the maximum
    // enforced. A refusal keeps the dialog open with the typed text intact; if the page is gone,
    // only the notice is left out.
    options.onConfirm = [fields, settings, self]() -> ConfirmAnswer<bool> {
        const std::optional<QString> refusal =
            newCardRefusal(fields->number->text(), settings.fixedMode, settings.maximum);
        if (refusal) {
            if (self)
                launchTask(kShowOverlaySnackBar(self, *refusal), kTag);
            return kKeepDialogOpen;
        }
        return true;
    };
    const std::optional<bool> confirmed =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Nova comanda"), std::move(options));
    // An absent answer counts the same as false: nothing is sent and the typed values are dropped
    // with the fields.
    if (!self || !confirmed || !*confirmed)
        co_return;
    // Awaited, so the page starts nothing else until the card is created and opened; the
    // overlay blocks the screen meanwhile.
    co_await self->create(fields);
}

// Sends the creation under the loading overlay and opens the resulting sale. The typed values are
// first copied to plain strings, so the job and the error handler work from the same input.
QCoro::Task<void> CardPage::create(std::shared_ptr<NewCardFields> fields)
{
    QPointer<CardPage> self(this);
    const QString typed = fields->number->text();
    const QString trimmed = fields->name->text().trimmed();
    // A name of only spaces counts as empty. " ana " is sent as "ANA", and a blank name as
    // "CONSUMIDOR FINAL".
    const QString name = (trimmed.isEmpty() ? QStringLiteral("consumidor final") : trimmed).toUpper();
    const QString phone = fields->phone->text();

    // The captured strings belong to the closure and not to the coroutine's frame, so the closure
    // has to stay alive until the task it returned has finished.
    auto job = [typed, name, phone]() -> QCoro::Task<std::optional<Orcamento>> {
        QString number = typed;
        bool generated = false;
        if (number.isEmpty()) {
            const std::optional<QString> answer = co_await CardRepository::generateCardNumber();
            number = answer.value_or(QString());
            // Passed on to createCard, so the repository can tell a generated number from a typed
            // one.
            generated = true;
            // Without a number there is no card to open; the operator is told so plainly
            // under the creation's own title.
            if (number.isEmpty())
                throw ErrorMap::local(kNoGeneratedNumber);
        }
        co_return co_await CardRepository::createCard(number, generated, name, phone);
    };
    LoadingWrapperOptions<std::optional<Orcamento>> options;
    options.titleMessage = kCreateTitle;
    options.onDone = [self](const std::optional<Orcamento> &sale) {
        if (!self)
            return;
        self->searchText()->clear();
        self->stream().notify();
        // A success without a sale still clears the search and notifies the stream; there is just
        // nothing to open.
        if (!sale)
            return;
        // The timer fires after this callback has returned, when the referenced sale may no longer
        // exist, so the lambda carries its own copy.
        const Orcamento copy = *sale;
        // The sale screen opens once the overlay has gone.
        QTimer::singleShot(0, self, [self, copy] {
            if (self)
                self->openSale(copy);
        });
    };
    options.customError = [self, typed](QString text, QString trace) -> QCoro::Task<void> {
        // A refusal because the card exists is turned into opening that card: it is looked up by
        // the typed number, and its sale is shown instead of an error.
        if (isExistingCardRefusal(text)) {
            // With nothing typed there is no number to look up here, since a generated one is
            // known only inside the job.
            if (typed.isEmpty())
                co_return;
            std::vector<TableModel> cards;
            try {
                cards = co_await CardRepository::findCard(typed);
            } catch (const std::exception &failure) {
                // A failed lookup leaves cards empty, so the check below opens nothing and the
                // failure appears only in the debug log.
                debugLog(kTag, QString::fromUtf8(failure.what()));
            }
            if (self && !cards.empty() && cards.front().invoice())
                self->openSale(*cards.front().invoice());
            co_return;
        }
        ErrorDialogOptions dialog;
        dialog.title = kCreateTitle;
        // The operator reads the extracted message under the creation's title, while the raw
        // failure text and the trace are still handed to the dialog.
        dialog.message = creationMessage(text);
        dialog.displayStack = false;
        dialog.canGoToStart = false;
        co_await showErrorDialog(text, trace, std::move(dialog));
    };
    co_await loadingWrapper(std::move(job), std::move(options));
}

} // namespace vorda
