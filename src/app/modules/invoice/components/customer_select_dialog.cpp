/*
 * Collects a customer's name, phone and delivery address and closes its route with them as a JSON
 * map, or with no value on cancel. The fields start from the sale, with the cached customer
 * filling in what the sale lacks. The state decides which cities are loaded; the load runs in the
 * background, and a generation number discards answers for a state that is no longer selected. A
 * city may therefore be known by its id alone until its list arrives. Enter walks through the text
 * fields and confirms once none of them has the focus.
 */
#include "app/modules/invoice/components/customer_select_dialog.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/person/person_repository.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_section_header.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <any>
#include <cmath>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("CustomerSelectDialog");

// Only an absent value falls back to the cached one; a present but empty text wins and leaves the
// field empty.
QString firstOf(const std::optional<QString> &own, const std::optional<QString> &cached)
{
    return own.value_or(cached.value_or(QString()));
}

// Keeps "absent" apart from "empty": a present text, even an empty one, becomes a JSON string.
records::Json textOrNull(const std::optional<QString> &text)
{
    return text ? records::Json(records::toStdString(*text)) : records::Json();
}

} // namespace

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. The drop-down shows the codes in this order.
const QStringList &CustomerSelectDialog::ufCodes()
{
    static const QStringList codes{
        QStringLiteral("RO"), QStringLiteral("AC"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("RR"),
        QStringLiteral("PA"), QStringLiteral("MA"), QStringLiteral("TO"), QStringLiteral("PI"), QStringLiteral("CE"),
        QStringLiteral("RN"), QStringLiteral("PE"), QStringLiteral("PB"), QStringLiteral("SE"), QStringLiteral("AL"),
        QStringLiteral("BA"), QStringLiteral("MG"), QStringLiteral("DF"), QStringLiteral("GO"), QStringLiteral("MT"),
        QStringLiteral("MS"), QStringLiteral("SP"), QStringLiteral("RJ"), QStringLiteral("ES"), QStringLiteral("SC"),
        QStringLiteral("PR"), QStringLiteral("RS")};
    return codes;
}

// An absent sale is replaced by an empty one, so the rest of the code reads m_invoice without
// checking.
CustomerSelectDialog::CustomerSelectDialog(std::optional<Orcamento> sale, QWidget *parent)
    : QWidget(parent)
    , m_invoice(sale.value_or(Orcamento{}))
{
    setObjectName(QStringLiteral("customerSelectDialog"));
    // The dialog's own focus node: Enter here confirms.
    setFocusPolicy(Qt::StrongFocus);
    // The controllers must exist before makeField() hands them to the fields; the loop takes a
    // reference to write into the array itself.
    for (TextController *&controller : m_controllers)
        controller = new TextController(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *contact = new QHBoxLayout;
    contact->setSpacing(12);
    AppTextfieldAtom *nameField = makeField(name, QStringLiteral("Nome"));
    nameField->setHint(QStringLiteral("Nome do cliente"));
    nameField->setPrefixIcon(AppIcon{QStringLiteral("person")});
    AppTextfieldAtom *phoneField = makeField(phone, QStringLiteral("Telefone"));
    phoneField->setPrefixIcon(AppIcon{QStringLiteral("phone")});
    phoneField->setKeyboardType(AppTextfieldAtom::KeyboardType::Phone);
    phoneField->setInputFormatters({std::make_shared<PhoneMasks>()});
    contact->addWidget(nameField, 3);
    contact->addWidget(phoneField, 2);
    column->addLayout(contact);

    AppSectionHeaderOptions header;
    header.icon = AppIcon{QStringLiteral("location_on")};
    header.compact = true;
    column->addWidget(new AppSectionHeader(QStringLiteral("Endereço de entrega"), header, this));

    auto *address = new QHBoxLayout;
    address->setSpacing(12);
    AppTextfieldAtom *streetField = makeField(street, QStringLiteral("Logradouro"));
    streetField->setPrefixIcon(AppIcon{QStringLiteral("signpost")});
    address->addWidget(streetField, 3);
    address->addWidget(makeField(number, QStringLiteral("Número")), 1);
    column->addLayout(address);

    auto *place = new QHBoxLayout;
    place->setSpacing(12);
    AppTextfieldAtom *districtField = makeField(district, QStringLiteral("Bairro"));
    place->addWidget(districtField, 2);
    // The lists are as tall as the fields' boxes beside them, bottoms aligned.
    const int boxHeight = int(std::ceil(districtField->boxHeight()));
    std::vector<QString> codes(ufCodes().cbegin(), ufCodes().cend());
    m_ufDrop = new AppDropDownWidget<QString>(std::move(codes), std::nullopt, QStringLiteral("UF"),
                                              [this](const QString &code) { chooseUf(code); }, this);
    m_ufDrop->setObjectName(QStringLiteral("customerUf"));
    m_ufDrop->setFixedWidth(96);
    m_ufDrop->setListWidth(96);
    m_ufDrop->setFieldHeight(boxHeight);
    m_ufDrop->setFramed(true);
    place->addWidget(m_ufDrop, 0, Qt::AlignBottom);
    // Starts without items; loadCities() fills it when the answer for the selected state arrives.
    m_cityDrop = new AppDropDownWidget<Cidade>({}, std::nullopt, QStringLiteral("Cidade"),
                                               [this](const Cidade &city) { chooseCity(city); }, this);
    m_cityDrop->setObjectName(QStringLiteral("customerCity"));
    m_cityDrop->setFieldHeight(boxHeight);
    m_cityDrop->setListWidth(280);
    m_cityDrop->setItemLabel([](const Cidade &city) { return city.nome.value_or(QString()); });
    m_cityDrop->setFramed(true);
    place->addWidget(m_cityDrop, 2, Qt::AlignBottom);
    column->addLayout(place);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new AppActionButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("customerCancel"));
    m_cancel->setShortcut(QStringLiteral("ESC"));
    m_cancel->setIcon(AppIcon{QStringLiteral("close")});
    m_cancel->setOutlined(true);
    m_cancel->setButtonHeight(52);
    m_cancel->setExpand(true);
    m_cancel->setOnPressed([this] { cancel(); });
    m_confirm = new AppActionButton(QStringLiteral("Confirmar"), this);
    m_confirm->setObjectName(QStringLiteral("customerConfirm"));
    m_confirm->setShortcut(QStringLiteral("ENTER"));
    m_confirm->setIcon(AppIcon{QStringLiteral("check")});
    m_confirm->setButtonHeight(52);
    m_confirm->setExpand(true);
    m_confirm->setOnPressed([this] { onFinish(); });
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 2);
    column->addSpacing(4);
    column->addLayout(buttons);

    // The order matters: prefill() sets the state and the city id that requestCities() and the
    // load after it work from.
    prefill();
    requestCities();

    // The call is dropped if the dialog is destroyed within the 300 ms.
    QTimer::singleShot(300, this, [this] {
        setFocus(Qt::OtherFocusReason);
        m_fields[name]->editor()->setFocus(Qt::OtherFocusReason);
    });
}

// The controller, the object name and the field slot are all picked by the same Field value, so
// the names below must stay in the order of that enum. Enter in the field goes to focusAfter().
AppTextfieldAtom *CustomerSelectDialog::makeField(Field which, const QString &label)
{
    auto *field = new AppTextfieldAtom(m_controllers[which], this);
    static const char *const kNames[] = {"customerName", "customerPhone", "customerStreet", "customerNumber",
                                         "customerDistrict"};
    field->setObjectName(QString::fromLatin1(kNames[which]));
    field->setLabel(label);
    field->setMaxLines(1);
    field->setOnSubmitted([this, which](const QString &) { focusAfter(which); });
    m_fields[which] = field;
    return field;
}

// Relies on the enum order, since the next field is simply the value plus one. District ends the
// chain: there is no field after it, so the dialog itself takes the focus and the next Enter
// reaches handleKey() and confirms. The two drop-downs are not part of this walk.
void CustomerSelectDialog::focusAfter(Field which)
{
    if (which == district)
        setFocus(Qt::TabFocusReason);
    else
        m_fields[which + 1]->editor()->setFocus(Qt::TabFocusReason);
}

void CustomerSelectDialog::prefill()
{
    const std::optional<Pessoa> &cached = generalInvoiceNotifier().cachedCustomer();
    // Reads one member of the cached customer, or nothing when no customer is cached.
    const auto cachedText = [&cached](std::optional<QString> Pessoa::*member) {
        return cached ? (*cached).*member : std::nullopt;
    };
    // Three cases: a real name on the sale is shown, the placeholder "CONSUMIDOR FINAL" leaves the
    // field empty without looking at the cache, and only an absent name takes the cached one.
    if (m_invoice.clienteNome) {
        if (*m_invoice.clienteNome != QStringLiteral("CONSUMIDOR FINAL"))
            m_controllers[name]->setText(*m_invoice.clienteNome);
    } else if (const std::optional<QString> cachedName = cachedText(&Pessoa::razaoSocial)) {
        m_controllers[name]->setText(*cachedName);
    }
    m_controllers[phone]->setText(firstOf(m_invoice.entregaTelefoneCliente, cachedText(&Pessoa::telefone)));
    m_controllers[street]->setText(firstOf(m_invoice.entregaLogradouro, cachedText(&Pessoa::logradouro)));
    m_controllers[number]->setText(firstOf(m_invoice.entregaNumero, cachedText(&Pessoa::numero)));
    m_controllers[district]->setText(firstOf(m_invoice.entregaBairro, cachedText(&Pessoa::bairro)));
    m_cityId = m_invoice.entregaCidadeId ? m_invoice.entregaCidadeId : (cached ? cached->cidadeId : std::nullopt);
    m_uf = m_invoice.entregaUf ? m_invoice.entregaUf : cachedText(&Pessoa::uf);
    m_ufDrop->setSelected(m_uf);
}

std::optional<QString> CustomerSelectDialog::citiesUf() const
{
    return m_uf ? m_uf : m_invoice.entregaUf;
}

// A city belongs to its state, so the old choice is cleared before the new list is requested. If
// m_cityId stayed set, loadCities() would look for the former city in the new list. Picking the
// same state again also clears the city, but keeps the list already loaded.
void CustomerSelectDialog::chooseUf(const QString &code)
{
    m_uf = code;
    m_city.reset();
    m_cityId.reset();
    m_ufDrop->setSelected(m_uf);
    m_cityDrop->setSelected(std::nullopt);
    requestCities();
}

// Both are kept because result() sends the id and the whole record under separate keys.
void CustomerSelectDialog::chooseCity(const Cidade &city)
{
    m_city = city;
    m_cityId = city.id;
    m_cityDrop->setSelected(m_city);
}

// Does nothing when the cities of this state were the last ones requested.
void CustomerSelectDialog::requestCities()
{
    const std::optional<QString> code = citiesUf();
    if (m_citiesRequestedFor && *m_citiesRequestedFor == code)
        return;
    m_citiesRequestedFor = code;
    // Raised even when no state is set, so a load still running can no longer fill the list. The
    // old cities go at once and are not offered under the new state while it loads.
    ++m_citiesGeneration;
    m_cities.clear();
    m_cityDrop->setItems({});
    if (!code || code->isEmpty())
        return;
    launchTask(loadCities(*code, m_citiesGeneration), kTag);
}

// The code is taken by value because the coroutine goes on after requestCities() has returned. The
// dialog may be closed during the wait, so no member is touched before the guarded pointer has
// been checked.
QCoro::Task<void> CustomerSelectDialog::loadCities(QString code, quint64 generation)
{
    QPointer<CustomerSelectDialog> self(this);
    std::vector<Cidade> cities;
    try {
        cities = (co_await PersonRepository::getCitiesByUf(code)).value_or(std::vector<Cidade>{});
    } catch (...) {
        // The list stays empty; the operator can still confirm without a city.
        debugLog(kTag, QStringLiteral("cities of %1 not read: %2").arg(code, describeException(std::current_exception())));
    }
    // If SP was requested as generation 2 and RJ as 3, the late answer for SP is dropped because 2
    // is not 3. The pointer check must come first, since the second test reads a member.
    if (!self || generation != m_citiesGeneration)
        co_return;
    m_cities = std::move(cities);
    m_cityDrop->setItems(m_cities);
    // Resolves a prefilled id to its record. If the list does not contain it, no city is selected,
    // but the id is kept and still goes into the result.
    if (m_cityId && !m_city) {
        for (const Cidade &city : m_cities) {
            if (city.id == m_cityId) {
                m_city = city;
                break;
            }
        }
        m_cityDrop->setSelected(m_city);
    }
}

// Texts go out as typed, so a blank field gives an empty string, while an unset state, city or
// city id gives a null. "cidadeId" can be set while "cidade" is null, when the list failed to load
// or lacks that id.
records::Json CustomerSelectDialog::result() const
{
    records::Json map = records::Json::object();
    map["name"] = records::toStdString(m_controllers[name]->text());
    map["phone"] = records::toStdString(m_controllers[phone]->text());
    map["logradouro"] = records::toStdString(m_controllers[street]->text());
    map["numero"] = records::toStdString(m_controllers[number]->text());
    map["bairro"] = records::toStdString(m_controllers[district]->text());
    map["cidadeId"] = m_cityId ? records::Json(*m_cityId) : records::Json();
    map["cidade"] = m_city ? m_city->toJson() : records::Json();
    map["uf"] = textOrNull(m_uf);
    return map;
}

// The check makes a second Enter or click harmless once the route has closed, and keeps the dialog
// from closing while another route is on top. The value in the any is a records::Json.
void CustomerSelectDialog::onFinish()
{
    Route *own = Route::of(this);
    if (own && own->isCurrent())
        own->navigator()->popRoute(own, std::any(result()));
}

// Passes an empty any, which tells the caller apart from a confirmed but blank form.
void CustomerSelectDialog::cancel()
{
    Route *own = Route::of(this);
    if (own && own->isCurrent())
        own->navigator()->popRoute(own, {});
}

// Returns true when the key was used up. Esc cancels wherever the focus is, provided the event
// gets here.
bool CustomerSelectDialog::handleKey(QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    if (event->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With a field focused, Enter belongs to that field, whose submit handler moves on to the
        // next one; confirming here as well would close the dialog in the middle of the form.
        for (AppTextfieldAtom *field : m_fields) {
            if (field->hasFieldFocus())
                return false;
        }
        onFinish();
        return true;
    }
    return false;
}

// Unused keys go to the base class, which ignores them so that they travel on to the parent
// widget.
void CustomerSelectDialog::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

} // namespace vorda
