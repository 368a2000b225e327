#pragma once

#include "app/core/values/text_controller.h"
#include "design/overlays/app_drop_down_widget.h"
#include "records/cidade.h"
#include "records/json_record.h"
#include "records/orcamento.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

namespace vorda {

class AppActionButton;
class AppTextfieldAtom;

// The body of "Dados do cliente": the unregistered customer's name, phone and delivery
// address, prefilled from the sale (or, before the sale exists, from the cached customer).
// Closes its dialog with the result map ("name", "phone", "logradouro", "numero",
// "bairro", "cidadeId", "cidade", "uf", in this order), or with nothing on Esc or
// "Cancelar". It does not check the name: the caller does.
class CustomerSelectDialog : public QWidget {
    Q_OBJECT
public:
    enum Field { name, phone, street, number, district };

    explicit CustomerSelectDialog(std::optional<Orcamento> sale, QWidget *parent = nullptr);

    // The sale being edited; a sale with every field absent when none was given.
    const Orcamento &invoice() const { return m_invoice; }

    // The state codes in the order the list shows them.
    static const QStringList &ufCodes();

    AppTextfieldAtom *field(Field which) const { return m_fields[which]; }
    TextController *controller(Field which) const { return m_controllers[which]; }
    AppDropDownWidget<QString> *ufDropDown() const { return m_ufDrop; }
    AppDropDownWidget<Cidade> *cityDropDown() const { return m_cityDrop; }
    AppActionButton *cancelButton() const { return m_cancel; }
    AppActionButton *confirmButton() const { return m_confirm; }

    const std::optional<QString> &uf() const { return m_uf; }
    const std::optional<Cidade> &city() const { return m_city; }
    const std::optional<qint64> &cityId() const { return m_cityId; }
    // The cities listed for the current state code.
    const std::vector<Cidade> &cities() const { return m_cities; }

    void chooseUf(const QString &code);
    void chooseCity(const Cidade &city);

    // The result map as it stands.
    records::Json result() const;
    // Closes the dialog with the result map.
    void onFinish();
    // Closes the dialog without a result.
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Esc closes without a result; Enter confirms unless one of the five fields has the
    // focus (its own submit moves the focus on). True when the key was taken.
    bool handleKey(QKeyEvent *event);
    void prefill();
    AppTextfieldAtom *makeField(Field which, const QString &label);
    void focusAfter(Field which);
    // The code whose cities the list shows: the chosen one, else the sale's.
    std::optional<QString> citiesUf() const;
    // Asks for the cities once per state code.
    void requestCities();
    QCoro::Task<void> loadCities(QString code, quint64 generation);

    Orcamento m_invoice;
    std::array<TextController *, 5> m_controllers{};
    std::array<AppTextfieldAtom *, 5> m_fields{};
    AppDropDownWidget<QString> *m_ufDrop = nullptr;
    AppDropDownWidget<Cidade> *m_cityDrop = nullptr;
    AppActionButton *m_cancel = nullptr;
    AppActionButton *m_confirm = nullptr;

    std::optional<QString> m_uf;
    std::optional<Cidade> m_city;
    std::optional<qint64> m_cityId;
    std::vector<Cidade> m_cities;
    // The code the last cities request was made for; none before the first.
    std::optional<std::optional<QString>> m_citiesRequestedFor;
    quint64 m_citiesGeneration = 0;
};

} // namespace vorda
