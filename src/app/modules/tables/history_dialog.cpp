/*
 * Builds a search view over billed sales and, for a picked sale, a detail dialog with its items,
 * payments and report buttons. The number field and the period picker each change part of the
 * dialog's state and then call reload, which packs that state into a filter, hands it to the
 * loader and gives the resulting task to the result area. The area turns a finished list into a
 * grid of tiles, and a tile's tap opens the details in a second dialog. There a separate widget
 * loads the configured reports and, on a press, generates the document and shows it in the PDF
 * dialog. Callbacks hold a QPointer to their widget and do nothing once it is gone.
 */
#include "app/modules/tables/history_dialog.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/order_types.h"
#include "app/core/values/table_status.h"
#include "app/core/values/text_controller.h"
#include "app/data/reports/report_repository.h"
#include "app/modules/checkout/invoice_payments_card.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/tables/components/place_grid.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/shared/date_filter/app_date_picker.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/pdf_preview/view_pdf_dialog.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/panel_surface.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/app_section_header.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/responsive_grid.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QCoroTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("HistoryDialog");
constexpr quint32 kAccent = AppPalette::kInfo;

// The pause comes after the report is generated, so the loading wrapper that runs this stays busy
// 200 ms beyond the generation itself. Both parameters are taken by value because the coroutine
// keeps using its frame after it suspends.
QCoro::Task<std::optional<QByteArray>> generateAfterPause(QString code, records::Json parameters)
{
    std::optional<QByteArray> bytes = co_await ReportRepository::generateReport(code, parameters);
    co_await QCoro::sleepFor(std::chrono::milliseconds(200));
    co_return bytes;
}

// Owns the title and options for as long as the dialog is open, so the caller can launch it and
// return. The dialog's bool result is dropped, since the details offer neither a confirm nor a
// cancel action.
QCoro::Task<void> showDetails(QString title, ConfirmationDialogOptions<bool> options)
{
    co_await kShowConfirmationDialogWithReturn<bool>(title, std::move(options));
}

} // namespace

// ---------------------------------------------------------------------------------------

HistoryDialog::HistoryDialog(HistoryLoader loader, QString label, HistoryDialogOptions options, QWidget *parent)
    : QWidget(parent)
    , m_loader(std::move(loader))
    , m_label(std::move(label))
    , m_options(options)
    , m_numberText(std::make_unique<TextController>())
    , m_debouncer(int(options.numberDebounce.count()))
    , m_start(QDateTime::currentDateTime())
    , m_end(m_start)
{
    setObjectName(QStringLiteral("historyDialog"));
    // The callbacks below can run from timers or finished loads, so they test this pointer, which
    // turns null when the dialog is destroyed.
    QPointer<HistoryDialog> self(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    AppSearchField::Options number;
    number.hint = QStringLiteral("Número da ") + singular().toLower();
    number.inputFormatters = {std::make_shared<const DigitsOnlyFormatter>()};
    number.numeric = true;
    number.accentColor = QColor::fromRgba(kAccent);
    number.height = 52;
    // The clear button reports an empty text here too.
    number.onChanged = [self](const QString &) {
        if (!self)
            return;
        // Each change restarts the wait, and the inner function tests the pointer again because
        // the dialog may have closed in the meantime.
        self->m_debouncer.run([self] {
            if (!self)
                return;
            // Reads the field when the pause ends instead of keeping the text of one change:
            // typing 1 and then 2 within the default 400 ms gives a single load for "12". A blank
            // text becomes no number at all, so the filter is then narrowed by the period alone.
            const QString typed = self->m_numberText->text().trimmed();
            self->m_typed = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
            self->reload();
        });
    };
    m_number = new AppSearchField(m_numberText.get(), number, this);
    m_number->setObjectName(QStringLiteral("historyNumber"));
    row->addWidget(m_number, 2);

    m_picker = new AppDatePicker(
        [self] {
            if (!self)
                return;
            // Without a chosen period both ends return to one same instant, as in the constructor.
            // The clock is read once and copied, so the two can't differ by milliseconds. The
            // typed number stays in force.
            self->m_start = QDateTime::currentDateTime();
            self->m_end = self->m_start;
            self->reload();
        },
        [self](QDateTime start, QDateTime end) -> QCoro::Task<void> {
            // Nothing is awaited here: reload only starts the load, so the picker's task finishes
            // without waiting for the results.
            if (self) {
                self->m_start = start;
                self->m_end = end;
                self->reload();
            }
            co_return;
        },
        QColor::fromRgba(kAccent), this);
    m_picker->setObjectName(QStringLiteral("historyPeriod"));
    row->addWidget(m_picker, 3);
    column->addLayout(row);
    column->addSpacing(16);

    m_results = new AppAsyncBuilder<std::vector<TableModel>>(
        [self](const std::vector<TableModel> &handles) -> QWidget * { return self ? self->buildGrid(handles) : nullptr; },
        this);
    m_results->setObjectName(QStringLiteral("historyResults"));
    m_results->setEmptyBuilder([]() -> QWidget * {
        EmptyStateView::Options empty;
        empty.message = QStringLiteral("Ajuste o período ou o número pesquisado.");
        empty.iconSize = 48;
        empty.color = QColor::fromRgba(kAccent);
        return placeEmptyView(QStringLiteral("search_off"), QStringLiteral("Nenhum registro encontrado"),
                              std::move(empty), QStringLiteral("historyEmpty"));
    });
    column->addWidget(m_results, 1);

    // The first load runs with no number and with both ends at the moment of construction. It
    // comes after the empty builder is set, so an empty first answer already has its view.
    m_results->setFuture(load());
    // The dialog is the timer's context object, so Qt drops the call if the dialog is destroyed
    // before the delay ends.
    QTimer::singleShot(m_options.focusDelay, this, [self] {
        if (self)
            self->m_number->editor()->setFocus(Qt::OtherFocusReason);
    });
}

// Defined here because the header only forward-declares TextController, and the unique_ptr needs
// the complete type to delete it.
HistoryDialog::~HistoryDialog() = default;

QString HistoryDialog::singularOf(const QString &label)
{
    return label == QLatin1String("Mesas") ? QStringLiteral("Mesa") : label;
}

HistoryFilter HistoryDialog::filter() const
{
    // The values go in by position: start, end, number. A change of the order in HistoryFilter
    // would swap the two dates without a compile error.
    return HistoryFilter{m_start, m_end, m_typed};
}

QCoro::Task<std::vector<TableModel>> HistoryDialog::load()
{
    // The filter is taken at the moment of the call, so later changes of the period or number
    // don't reach a load already running. The loader must not be empty, as calling an empty
    // std::function throws.
    return m_loader(filter());
}

void HistoryDialog::reload()
{
    // Uses the result area without a null check, so it must not be called before the constructor
    // has created it.
    m_results->setFuture(load());
}

QWidget *HistoryDialog::resultView() const
{
    return m_results->shown();
}

QWidget *HistoryDialog::buildGrid(const std::vector<TableModel> &handles)
{
    QPointer<HistoryDialog> self(this);
    // The grid's builder keeps its own list, since the reference passed in may not outlive this
    // call. Copies of the builder share that one list, and the item count comes from it too, so an
    // index below the count is valid.
    auto shared = std::make_shared<const std::vector<TableModel>>(handles);
    const QString noun = singular();
    ResponsiveGrid::Options grid = saleTileGrid(QMarginsF(0, 0, 0, 16));
    grid.itemCount = int(shared->size());
    grid.itemBuilder = [self, shared, noun](int index) -> QWidget * {
        const TableModel &handle = (*shared)[size_t(index)];
        TableCardWidget::Options options;
        options.label = noun;
        options.showLock = false;
        options.showPayments = true;
        options.onSelect = [self](const TableModel &picked) {
            if (self)
                self->onHistoryDetailsDialog(picked);
        };
        auto *tile = new TableCardWidget(handle, std::move(options));
        // Names the tile after its sale, falling back to its position: sale 57 gives "history-57",
        // while the first tile without a sale id gives "history-0".
        const std::optional<qint64> id = handle.invoice() ? handle.invoice()->id : std::nullopt;
        tile->setObjectName(QStringLiteral("history-") + QString::number(id ? *id : qint64(index)));
        return tile;
    };
    auto *view = new ResponsiveGrid(grid);
    view->setObjectName(QStringLiteral("historyGrid"));
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

void HistoryDialog::onHistoryDetailsDialog(const TableModel &handle)
{
    const std::optional<qint64> id = handle.invoice() ? handle.invoice()->id : std::nullopt;
    ConfirmationDialogOptions<bool> options;
    options.subtitle = QStringLiteral("Venda ") + (id ? QString::number(*id) : QStringLiteral("-")) + QStringLiteral(" \u2022 ")
        + tableStatusLabel(handle.status());
    options.icon = AppIcon{QStringLiteral("receipt_long")};
    options.accentColor = QColor::fromRgba(kAccent);
    options.widthRatio = 0.5;
    options.heightRatio = 0.05;
    options.maxWidth = 1000;
    options.contentPadding = QMarginsF(12, 12, 12, 12);
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.expandContentWidget = true;
    // Captures the sale by value, so the content doesn't depend on the tile that was tapped, which
    // a reload may replace while the details are open.
    options.contentWidget = [handle]() -> QWidget * {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("historyDetails"));
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        // The stretches of 2 and 1 give the sale's items about two thirds of the width and the
        // payments and prints the remaining third.
        row->addWidget(new TableInfosSection(handle, true), 2);
        auto *side = new QVBoxLayout;
        side->setSpacing(12);
        // A place without an invoice gets no payments card, and the prints then take the whole
        // side column.
        if (handle.invoice())
            side->addWidget(new InvoicePaymentsCard(*handle.invoice()));
        side->addWidget(new HistoryPrints(handle), 1);
        row->addLayout(side, 1);
        return content;
    };
    launchTask(showDetails(singular() + QLatin1Char(' ') + numeroMesaText(handle.number()), std::move(options)), kTag);
}

QCoro::Task<void> historyDialog(HistoryLoader loader, QString label, HistoryDialogOptions dialogOptions)
{
    ConfirmationDialogOptions<bool> options;
    options.subtitle = QStringLiteral("Vendas faturadas no período");
    options.icon = AppIcon{QStringLiteral("history")};
    options.accentColor = QColor::fromRgba(kAccent);
    options.widthRatio = 0.1;
    options.heightRatio = 0.1;
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.expandContentWidget = true;
    // The loader, label and options are copied into the builder, which makes the dialog's content
    // without a parent.
    options.contentWidget = [loader, label, dialogOptions]() -> QWidget * {
        return new HistoryDialog(loader, label, dialogOptions);
    };
    // Any label other than "Mesas" is titled "Histórico de comandas", whatever noun the label
    // itself holds.
    const QString title = QStringLiteral("Histórico de ")
        + (label == QLatin1String("Mesas") ? QStringLiteral("mesas") : QStringLiteral("comandas"));
    co_await kShowConfirmationDialogWithReturn<bool>(title, std::move(options));
}

// ---------------------------------------------------------------------------------------

HistoryPrints::HistoryPrints(TableModel handle, QWidget *parent)
    : QWidget(parent)
    , m_handle(std::move(handle))
{
    setObjectName(QStringLiteral("historyPrints"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new PanelSurface(this);
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(card);

    QPointer<HistoryPrints> self(this);
    auto *configs = new AppAsyncBuilder<std::vector<ConfiguracaoRelatorioItem>>(
        [self](const std::vector<ConfiguracaoRelatorioItem> &list) -> QWidget * {
            return self ? self->buildButtons(list) : nullptr;
        },
        card);
    configs->setObjectName(QStringLiteral("historyPrintConfigs"));
    configs->setEmptyBuilder([]() -> QWidget * {
        EmptyStateView::Options empty;
        empty.message = QStringLiteral("Nenhum relatório de orçamento configurado.");
        empty.iconSize = 48;
        empty.compact = true;
        return placeEmptyView(QStringLiteral("print_disabled"), QStringLiteral("Sem relatórios"), std::move(empty),
                              QStringLiteral("historyNoReports"));
    });
    inner->addWidget(configs);
    // Started last, once both builders are in place. The list is requested once per panel, with no
    // later refresh.
    configs->setFuture(ReportRepository::getReportConfigs(QStringLiteral("orcamento")));
}

QString HistoryPrints::buttonLabel(const ConfiguracaoRelatorioItem &config)
{
    if (config.descricaoRelatorio && !config.descricaoRelatorio->isEmpty())
        return *config.descricaoRelatorio;
    if (config.codigoRelatorio && !config.codigoRelatorio->isEmpty())
        return *config.codigoRelatorio;
    // Reached only when the code is missing or empty as well, which is the same case in which
    // buildButtons disables the button.
    return QStringLiteral("Relatório");
}

// The section header sits outside the scroll area, so it stays in view while a long list of
// buttons scrolls beneath it.
QWidget *HistoryPrints::buildButtons(const std::vector<ConfiguracaoRelatorioItem> &configs)
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    AppSectionHeader::Options header;
    header.icon = AppIcon{QStringLiteral("print")};
    header.iconColor = QColor::fromRgba(kAccent);
    header.compact = true;
    column->addWidget(new AppSectionHeader(QStringLiteral("Impressões"), header));
    column->addSpacing(12);

    auto *list = new QWidget;
    auto *buttons = new QVBoxLayout(list);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    QPointer<HistoryPrints> self(this);
    for (const ConfiguracaoRelatorioItem &config : configs) {
        auto *button = new AppActionButton(buttonLabel(config), list);
        button->setObjectName(QStringLiteral("historyReport"));
        button->setOutlined(true);
        button->setExpand(true);
        button->setButtonHeight(44);
        // A long report name wraps to a second line in the narrow column.
        button->setLabelLines(2);
        button->setIcon(AppIcon{QStringLiteral("description")});
        button->setColor(QColor::fromRgba(kAccent));
        // The generation needs a report code: without one the button cannot print.
        if (config.codigoRelatorio && !config.codigoRelatorio->isEmpty()) {
            // Copies the report's configuration, because the loop's reference ends with this call
            // while the press comes later.
            button->setOnPressed([self, config] {
                if (self)
                    launchTask(self->print(config), kTag);
            });
        } else {
            button->setEnabled(false);
        }
        buttons->addWidget(button);
    }
    // Takes up the spare height, so a few buttons stay at the top instead of spreading out.
    buttons->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    // setWidget turns the filling on: the buttons stand on the panel's colour.
    list->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    return panel;
}

QCoro::Task<void> HistoryPrints::print(ConfiguracaoRelatorioItem config)
{
    // The sale is read before the first await, and nothing after it touches the widget: the
    // details may be closed during the generation, so later steps should keep to local values.
    const std::optional<qint64> saleId = m_handle.invoice() ? m_handle.invoice()->id : std::nullopt;
    const QString id = saleId ? QString::number(*saleId) : QString();
    const QString code = config.codigoRelatorio.value_or(QString());
    // One parameter, with the sale id sent as text: sale 57 gives name "id" and value "57", and
    // the document is later called "pedido_57".
    const records::Json parameters = records::Json::array({records::Json{{"nome", "id"}, {"valor", id.toStdString()}}});
    // Two levels of optional: the outer one is empty when the wrapper gives back no result, the
    // inner one is what generateReport itself returned. Only the outer is tested below, so an
    // empty inner value is still handed to the PDF dialog.
    const std::optional<std::optional<QByteArray>> pdf =
        co_await loadingWrapper([code, parameters] { return generateAfterPause(code, parameters); });
    if (!pdf)
        co_return;
    ViewPdfOptions options;
    options.config = config;
    co_await viewPdfDialog(*pdf, QStringLiteral("pedido_") + id, 2.0 / 3.0, 2.0 / 3.0, std::move(options));
}

} // namespace vorda
