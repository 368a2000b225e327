#pragma once

#include "app/data/tables/table_model.h"
#include "app/modules/tables/components/sale_tile_page.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;
class QHBoxLayout;

namespace vorda {

class AppTextfieldAtom;
class TextController;
class UpdateStream;

// What the confirm check of "Nova comanda" refuses, as the notice it shows; none lets the
// dialog close. A typed number below 1 ("0", "000") is never a card in either mode: the
// back office would open a sale without a usable card number.
std::optional<QString> newCardRefusal(const QString &number, bool fixedMode, int maximum);

// The new card's settings as the dialog reads them: the fixed-slots mode (missing: false)
// and the highest number, read as text and then as a whole number (100 otherwise).
struct NewCardSettings
{
    bool fixedMode = false;
    int maximum = 100;
};
QCoro::Task<NewCardSettings> readNewCardSettings();

// The three fields of the dialog "Nova comanda", kept apart from its widgets so the
// creation still reads them after the dialog has gone.
struct NewCardFields
{
    NewCardFields();
    ~NewCardFields();
    std::unique_ptr<TextController> number;
    std::unique_ptr<TextController> name;
    std::unique_ptr<TextController> phone;
};

// The body of "Nova comanda": the number with its on-screen keypad (which never takes the
// focus), the customer's name and phone.
class NewCardForm : public QWidget
{
    Q_OBJECT

public:
    NewCardForm(std::shared_ptr<NewCardFields> fields, QWidget *parent = nullptr);

    AppTextfieldAtom *numberField() const { return m_number; }
    AppTextfieldAtom *nameField() const { return m_name; }
    AppTextfieldAtom *phoneField() const { return m_phone; }
    QWidget *keypad() const { return m_keypad; }

private:
    std::shared_ptr<NewCardFields> m_fields;
    AppTextfieldAtom *m_number;
    AppTextfieldAtom *m_name;
    AppTextfieldAtom *m_phone;
    QWidget *m_keypad;
};

// The body "Comandas" of the home shell: the open order cards in a grid with filter chips,
// a search field that opens or creates a card by its number, and the dialog "Nova comanda".
// Reloads on every refresh tick and keeps giving the focus back to its search field.
class CardPage : public SaleTilePage
{
    Q_OBJECT

public:
    struct Options
    {
        // The app's refresh tick when absent.
        UpdateStream *stream = nullptr;
        std::chrono::milliseconds focusPeriod{500};
        std::chrono::milliseconds numberFocusDelay{300};
    };

    // The card the sale screen opens for a sale: busy, its numeroMesa as a whole number (0
    // otherwise), its order type.
    static TableModel cardForSale(const Orcamento &sale);

    explicit CardPage(QWidget *parent = nullptr);
    explicit CardPage(Options options, QWidget *parent = nullptr);
    ~CardPage() override;

    const std::vector<TableModel> &lastCards() const { return lastList(); }

    // Finds the typed card and opens it, or offers to create it.
    QCoro::Task<void> onCreateCard(std::optional<QString> number = std::nullopt);

protected:
    QCoro::Task<void> submitSearch(QString text) override;
    std::vector<std::pair<Keyboard, std::function<void()>>> hotKeys() override;

private:
    void openHistory();
    void openJoin();
    // Finds or creates the card through the page's guard.
    void startCreateCard(std::optional<QString> number = std::nullopt);
    QCoro::Task<void> askNewCard(QString number);
    QCoro::Task<void> create(std::shared_ptr<NewCardFields> fields);
    void openSale(const Orcamento &sale);

    Options m_options;
};

} // namespace vorda
