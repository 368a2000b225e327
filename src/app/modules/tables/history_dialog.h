#pragma once

#include "app/core/streams/k_debouncer.h"
#include "app/data/tables/table_model.h"
#include "app/data/tables/tables_respository.h"
#include "records/configuracao_relatorio_item.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorda {

class AppDatePicker;
class AppSearchField;
class TextController;
template <typename T>
class AppAsyncBuilder;

// Gives the billed sales of a period, narrowed to one table or card number.
using HistoryLoader = std::function<QCoro::Task<std::vector<TableModel>>(HistoryFilter filter)>;

struct HistoryDialogOptions
{
    // The pause after the last change of the number before it loads.
    std::chrono::milliseconds numberDebounce{400};
    // When the number field takes the focus after the dialog opens.
    std::chrono::milliseconds focusDelay{150};
};

// The billed sales of tables (label "Mesas") or of order cards (any other label, itself
// the noun) in a period: a number field, the period filter and a grid of tiles whose tap
// opens the sale's details.
class HistoryDialog : public QWidget
{
    Q_OBJECT
public:
    HistoryDialog(HistoryLoader loader, QString label, HistoryDialogOptions options = {}, QWidget *parent = nullptr);
    ~HistoryDialog() override;

    // "Mesa" for the label "Mesas", else the label.
    static QString singularOf(const QString &label);
    QString singular() const { return singularOf(m_label); }

    // What the loader is given now: the period and the number typed (none when empty).
    HistoryFilter filter() const;
    QCoro::Task<std::vector<TableModel>> load();
    // Loads again, when the dialog is still there; the area follows the newest load only.
    void reload();
    // The details of one sale with its items, payments and prints; not awaited.
    void onHistoryDetailsDialog(const TableModel &handle);

    AppSearchField *numberField() const { return m_number; }
    TextController *numberText() const { return m_numberText.get(); }
    AppDatePicker *datePicker() const { return m_picker; }
    // The loading, error, empty or grid view in the result area.
    QWidget *resultView() const;

private:
    QWidget *buildGrid(const std::vector<TableModel> &handles);

    HistoryLoader m_loader;
    QString m_label;
    HistoryDialogOptions m_options;
    std::unique_ptr<TextController> m_numberText;
    KDebouncer m_debouncer;
    QDateTime m_start;
    QDateTime m_end;
    std::optional<QString> m_typed;
    AppSearchField *m_number = nullptr;
    AppDatePicker *m_picker = nullptr;
    AppAsyncBuilder<std::vector<TableModel>> *m_results = nullptr;
};

// Shows the history dialog and finishes when it closes.
QCoro::Task<void> historyDialog(HistoryLoader loader, QString label, HistoryDialogOptions options = {});

// The prints of a billed sale in its details: one button per report configured for the
// module "orcamento", each opening the sale's document in the PDF dialog.
class HistoryPrints : public QWidget
{
    Q_OBJECT
public:
    explicit HistoryPrints(TableModel handle, QWidget *parent = nullptr);

    // The label of a report's button: its description, else its code, else "Relatório".
    static QString buttonLabel(const ConfiguracaoRelatorioItem &config);
    // Prints the sale with that report: generates it, then opens it in the PDF dialog.
    QCoro::Task<void> print(ConfiguracaoRelatorioItem config);

private:
    QWidget *buildButtons(const std::vector<ConfiguracaoRelatorioItem> &configs);

    TableModel m_handle;
};

} // namespace vorda
