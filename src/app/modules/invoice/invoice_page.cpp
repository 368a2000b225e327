/*
 * Loads the sale behind a table, shows it as a screen and turns hot keys into sale flows. The
 * first show event schedules loadInitialTable, which runs onStartTable and loadInvoicePageTable
 * and, on success, puts the fresh table into generalInvoiceNotifier. From then on the header, side
 * panel and product area follow that notifier, not the table given to the constructor. Key
 * handlers and the opening action go through InvoicePageActions, whose default entries start
 * InvoiceController flows, nearly all behind one shared FlowGuard. Keys are bound only after a
 * successful load, and cleanUp takes everything down in a fixed order, ending with the shared
 * state and the refresh tick.
 */
#include "app/modules/invoice/invoice_page.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/digits.h"
#include "app/core/values/order_types.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_list_notifier.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/modules/invoice/components/invoice_header.h"
#include "app/modules/invoice/components/products_section.h"
#include "app/modules/invoice/components/table_infos_section.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/modules/invoice/sale_state_ownership.h"
#include "app/modules/invoice/search_focus_keeper.h"
#include "app/shared/widgets/focus_node_binding.h"
#include "design/atoms/app_buttons.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/empty_state_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("InvoicePage");

// Set by buildLoadedView to the inner area of the loaded view. As a QPointer it turns null by
// itself when that widget is deleted, so cleanUp has no need to reset it.
QPointer<QWidget> &liveContext()
{
    static QPointer<QWidget> context;
    return context;
}

} // namespace

FocusNode &invoiceScreenFocusNode()
{
    // Allocated once and not deleted, so code that still touches the node while the program shuts
    // down does not meet a destroyed static.
    static auto *node = new FocusNode;
    return *node;
}

QPointer<QWidget> invoiceContext()
{
    return liveContext();
}

// Two lookups lead to one result: a closed or billed sale must be found by its id or the load
// fails with a TextFailure, while for the rest a missing sale is a normal answer.
QCoro::Task<TableModel> loadInvoicePageTable(TableModel table)
{
    const std::optional<Orcamento> &given = table.invoice();
    const bool billed = given && OrcamentoSituacao::isBilled(given->situacao);
    std::optional<Orcamento> sale;
    if (table.status() == TableStatus::closed || billed) {
        // A missing id becomes 0, so missing, zero and negative ids all end in the same failure
        // before the repository is asked.
        const qint64 id = given ? given->id.value_or(0) : 0;
        if (id <= 0)
            throw TextFailure(QStringLiteral("show-A venda selecionada não possui um identificador válido."));
        sale = co_await InvoiceRepository::getInvoiceById(id);
        // Comparing the optional id with a number is also unequal when the returned sale has no
        // id, so such a sale is rejected too.
        if (!sale || sale->id != id)
            throw TextFailure(QStringLiteral("show-Não foi possível localizar a venda selecionada."));
    } else {
        // No sale here is not an error: status and total are then worked out from the empty sale,
        // and the type falls back to the table's own.
        sale = co_await InvoiceRepository::getInvoiceByTable(table);
    }

    // The sale's own type wins; the table's type counts only when there is no sale or the sale
    // carries no type.
    const std::optional<int> type = sale && sale->tipoPedido ? std::optional<int>(int(*sale->tipoPedido))
                                                              : table.invoiceType();
    // Only the counter sale has no number of its own: it goes by its sale's id. A table,
    // ticket or card numbered 0 keeps 0, so later lookups never take the sale's id for the
    // number of some other place.
    int number = table.number();
    // With table number 0, type 2 and sale id 5812 the number becomes 5812; with another type, or
    // without a sale, it becomes 0. A negative number is treated like 0.
    if (number < 1)
        number = (type == 2 && sale) ? int(sale->id.value_or(0)) : 0;
    const TableStatus status = tableStatusOf(sale);
    const std::optional<double> total = sale ? sale->valorLiquido : std::nullopt;
    co_return TableModel(sale, status, number, type, total);
}

QCoro::Task<bool> onStartTable(TableModel table, QWidget *context)
{
    // The widget may be destroyed while the load is suspended, so it is watched here and not used
    // directly after the await.
    QPointer<QWidget> guard(context);
    LoadingWrapperOptions<TableModel> options;
    options.titleMessage = QStringLiteral("Não foi possível abrir a venda");
    options.displayStack = false;
    options.canGoToStart = false;
    std::optional<TableModel> loaded =
        co_await loadingWrapper([table] { return loadInvoicePageTable(table); }, std::move(options));
    // Tested before the shared state is written: a screen closed during the load, or a failed
    // load, leaves the notifier's current table as it was.
    if (!loaded || !guard)
        co_return false;
    generalInvoiceNotifier().updateTable(*loaded);
    co_return true;
}

// One guard for the whole process, shared by all sale screens, since the controller's functions
// are static and have no screen to keep it in.
static FlowGuard &currentFlowGuard()
{
    static FlowGuard guard;
    return guard;
}

bool InvoiceController::startFlow(FlowGuard::Flow flow)
{
    return currentFlowGuard().launch(std::move(flow), kTag);
}

const FlowGuard &InvoiceController::flowGuard()
{
    return currentFlowGuard();
}

// Assigns a new guard into the same static object, so references handed out by flowGuard() stay
// valid and see the new state. The screen's constructor calls this to begin with a fresh guard.
void InvoiceController::renewFlowGuard()
{
    currentFlowGuard() = FlowGuard();
}

InvoicePageActions InvoicePageActions::flows()
{
    // Every flow but a product pick runs once at a time: each pick (a scanned code, a
    // tapped product) is meant, and a scanner's next code must not be dropped.
    InvoicePageActions a;
    // The table is captured by value, here and in the entries below, because the flow is a
    // coroutine that can go on after the key handler has returned.
    a.finishConfirmation = [](TableModel table, bool ignore) {
        InvoiceController::startFlow([table, ignore] { return InvoiceController::finishConfirmation(table, ignore); });
    };
    a.onConfirmProducts = [](TableModel table, bool closeOnDone) {
        InvoiceController::startFlow(
            [table, closeOnDone] { return InvoiceController::onConfirmProducts(table, closeOnDone); });
    };
    a.cancelInvoiceFlow = [](QWidget *context, TableModel table) {
        InvoiceController::startFlow([context, table] { return InvoiceController::cancelInvoiceFlow(context, table); });
    };
    a.onItemTransfer = [](TableModel table) {
        InvoiceController::startFlow([table] { return InvoiceController::onItemTransfer(table); });
    };
    a.onReport = [](QWidget *context, std::optional<TableModel> table) {
        InvoiceController::startFlow([context, table] { return InvoiceController::onReport(context, table); });
    };
    a.onExit = [](QWidget *context) {
        InvoiceController::startFlow([context] { return InvoiceController::onExit(context); });
    };
    // The vorda:: prefix is needed: inside this struct the plain name would find the std::function
    // field of the same name instead of the free function. The same holds for onRemoveProduct.
    a.onAddProduct = [](AddProductRequest request) { launchTask(vorda::onAddProduct(std::move(request)), kTag); };
    a.onRemoveProduct = [](Produto product) { launchTask(vorda::onRemoveProduct(std::move(product)), kTag); };
    a.onDefaultReport = [](std::optional<TableModel> table) {
        InvoiceController::startFlow([table] { return InvoiceController::onDefaultReport(table); });
    };
    a.onOpenInvoices = [](QWidget *context, std::optional<TableModel> table) {
        InvoiceController::startFlow([context, table] { return InvoiceController::onOpenInvoices(context, table); });
    };
    a.onOpenWaitInvoice = [] { InvoiceController::startFlow([] { return InvoiceController::onOpenWaitInvoice(); }); };
    a.onClearProducts = [] { InvoiceController::startFlow([] { return InvoiceController::onClearProducts(); }); };
    a.onReopen = [](TableModel table) {
        InvoiceController::startFlow([table] { return InvoiceController::onReopen(table); });
    };
    return a;
}

InvoicePage::InvoicePage(TableModel table, bool isPage, std::optional<InvoiceInitialAction> initialAction,
                         QWidget *parent)
    : InvoicePage(std::move(table), isPage, initialAction, Options{}, parent)
{
}

// Only prepares the screen: the sale is not read before the first show event. Actions given in the
// options replace the whole default set, so they must fill each entry that can be triggered.
InvoicePage::InvoicePage(TableModel table, bool isPage, std::optional<InvoiceInitialAction> initialAction,
                         Options options, QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
    , m_isPage(isPage)
    , m_initialAction(initialAction)
    , m_options(options)
    , m_actions(options.actions ? *options.actions : InvoicePageActions::flows())
{
    InvoiceController::renewFlowGuard();
    setObjectName(QStringLiteral("InvoicePage"));
    // The first widget added to a stacked layout becomes its current one, so the loading view
    // shows until showState picks another.
    m_stack = new QStackedLayout(this);
    m_loadingView = new QWidget(this);
    m_stack->addWidget(m_loadingView);

    SearchFocusKeeper::Options keeper;
    keeper.delay = m_options.focusDelay;
    // Until a load has succeeded there is no search field to give the focus to, so the keeper
    // counts as inactive.
    keeper.isActive = [this] { return m_loaded; };
    keeper.isDialogVisible = [this] { return isDialogVisible(); };
    m_focusKeeper = new SearchFocusKeeper(std::move(keeper), this);
    // Connected before the load, whose own updateTable raises this signal while the three parts do
    // not exist yet; onSaleStateChanged ignores it because m_loaded is still false.
    connect(&generalInvoiceNotifier(), &GeneralInvoiceNotifier::changed, this, &InvoicePage::onSaleStateChanged);
}

// The clean-up runs in the destructor's body, while the members are still alive. Left to QWidget,
// the children would be deleted only after m_ownership and the other members are gone.
InvoicePage::~InvoicePage()
{
    cleanUp();
}

// Returns a copy, so a caller works on one snapshot even when the notifier changes during its
// flow.
TableModel InvoicePage::currentTable() const
{
    const std::optional<TableModel> &current = generalInvoiceNotifier().table();
    return current ? *current : m_table;
}

// The lambda keeps its own copies of the arguments because the screen is built only when the route
// calls it. Screens made this way are always pages; an embedded one is constructed directly.
std::unique_ptr<Route> InvoicePage::route(TableModel table, std::optional<InvoiceInitialAction> initialAction)
{
    return Route::page(QStringLiteral("InvoicePage"),
                       [table, initialAction] { return new InvoicePage(table, true, initialAction); });
}

QCoro::Task<void> InvoicePage::open(TableModel table, std::optional<InvoiceInitialAction> initialAction)
{
    co_await KNavigator<>().push(route(std::move(table), initialAction));
}

bool InvoicePage::isDialogVisible() const
{
    if (homeScaffoldKey().isEndDrawerOpen())
        return true;
    Route *own = Route::of(this);
    // A screen without a route counts as covered, which holds back the first focus and the opening
    // action.
    return !own || !own->isCurrent();
}

void InvoicePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the widget becomes visible again, for example after the
    // window was minimised; only the first may start a load.
    if (m_started)
        return;
    m_started = true;
    // After the first frame, as the screen is on its route by then.
    QPointer<InvoicePage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            launchTask(self->loadInitialTable(), kTag);
    });
}

// Serves both the first load and a retry. m_loaded keeps its old value until the answer comes, so
// reloading a loaded screen leaves its view in place, while a first load or a retry after a
// failure shows the loading view.
QCoro::Task<void> InvoicePage::loadInitialTable()
{
    QPointer<InvoicePage> self(this);
    m_failed = false;
    showState();
    // The selection is shared between screens, so one left by an earlier sale is dropped. Index 0
    // is the first product, as the arrow-down binding below uses it.
    productSelectionNotifier().setSelectedIndex(-1);
    const bool loaded = co_await onStartTable(m_table, this);
    // From here on the members may be gone, so nothing of the screen is touched before this check.
    if (!self)
        co_return;
    // Both flags are set before showState, which chooses the view from them alone.
    m_loaded = loaded;
    m_failed = !loaded;
    showState();
    if (!loaded)
        co_return;
    // Comes after the view is built. On a reload it first removes the old bindings, so no key ends
    // up bound twice.
    setupBindings();
    // Once the loaded screen has been drawn, and only while nothing lies over it.
    QTimer::singleShot(0, this, [self] {
        if (!self || self->isDialogVisible())
            return;
        InvoiceController::searchFocusNode().requestFocus();
        self->runInitialAction();
    });
}

// Acts on the table as just loaded, not as the opening page saw it. Transfer and reopen are
// dropped silently when the fresh status no longer fits, for example when a table to be reopened
// turns out to be busy.
void InvoicePage::runInitialAction()
{
    if (!m_initialAction)
        return;
    const TableModel table = currentTable();
    switch (*m_initialAction) {
    case InvoiceInitialAction::finish:
        m_actions.finishConfirmation(table, false);
        break;
    case InvoiceInitialAction::transfer:
        if (table.status() == TableStatus::busy && table.invoiceType() == kOrderTypeTable)
            m_actions.onItemTransfer(table);
        break;
    case InvoiceInitialAction::reopen:
        if (table.status() == TableStatus::closing || table.status() == TableStatus::closed)
            m_actions.onReopen(table);
        break;
    case InvoiceInitialAction::print:
        m_actions.onReport(this, table);
        break;
    }
}

void InvoicePage::unbindKeys()
{
    // The route is watched through a QPointer: if it was destroyed first, its key map went with it
    // and only the list is left to clear.
    if (m_boundRoute) {
        for (const QKeyCombination &keys : m_boundKeys)
            m_boundRoute->keys().unbind(keys);
    }
    m_boundKeys.clear();
}

// Pairs each action with a handler, looks up the key configured for it and binds it on the route.
// The keys are read at this moment, so a changed setting reaches this screen with the next
// successful load.
void InvoicePage::setupBindings()
{
    unbindKeys();
    Route *own = Route::of(this);
    if (!own)
        return;
    m_boundRoute = own;
    QPointer<InvoicePage> self(this);
    // Unlike current below, this does not fall back to the table the screen was opened for:
    // handlers using it can tell that the shared state holds no table.
    const auto notifierTable = [] { return generalInvoiceNotifier().table(); };
    const auto bind = [this](QKeyCombination keys, std::function<void()> run, bool yieldToInput) {
        // The earlier action keeps a shared key.
        if (std::find(m_boundKeys.begin(), m_boundKeys.end(), keys) != m_boundKeys.end())
            return;
        KeyMap::Options options;
        options.repeats = true;
        options.yieldToFocusedInput = yieldToInput;
        m_boundRoute->keys().bind(keys, std::move(run), options);
        m_boundKeys.push_back(keys);
    };
    // Gives an empty table when the screen has gone, so a handler may call it before testing self.
    const auto current = [self] { return self ? self->currentTable() : TableModel(); };

    const InvoicePageActions run = m_actions;
    // The handlers keep a copy of the actions and a guarded pointer, so they need no member of the
    // screen to find out that it has gone. directFinish differs from finishInvoice only in passing
    // true, which skips the confirmation.
    const std::pair<Keyboard, std::function<void()>> actions[] = {
        {Keyboard::directFinish, [self, current, run] {
             if (self)
                 run.finishConfirmation(current(), true);
         }},
        {Keyboard::confirmProductsAndContinue, [self, current, run] {
             if (self)
                 run.onConfirmProducts(current(), false);
         }},
        {Keyboard::cancelInvoice, [self, current, run] {
             if (self)
                 run.cancelInvoiceFlow(self, current());
         }},
        {Keyboard::itemTransfer, [self, current, run] {
             const TableModel table = current();
             if (self && table.status() == TableStatus::busy && table.invoiceType() == kOrderTypeTable)
                 run.onItemTransfer(table);
         }},
        {Keyboard::printing, [self, notifierTable, run] {
             if (self)
                 run.onReport(self, notifierTable());
         }},
        {Keyboard::exit, [self, notifierTable, run] {
             const std::optional<TableModel> table = notifierTable();
             // Exit does nothing on a counter sale, but still works when the shared state holds no
             // table.
             if (self && (!table || !table->isCounter()))
                 run.onExit(self);
         }},
        {Keyboard::enter, [self, run] {
             const QString text = InvoiceController::searchController().text();
             if (!self || !InvoiceController::searchFocusNode().hasFocus() || !isAllDigits(text))
                 return;
             // The text was copied above, so clearing the field first loses nothing and leaves it
             // empty for the next code.
             InvoiceController::searchController().clear();
             bool fits = false;
             // The digits serve twice: 00123 gives product id 123 and the scanned code 00123 with
             // its zeros. A code of 25 digits does not fit in 64 bits, so the id stays unset and
             // only the scanned code is sent.
             const qint64 id = text.toLongLong(&fits);
             AddProductRequest request;
             if (fits)
                 request.productId = id;
             request.codigoBarraScaneado = text;
             run.onAddProduct(std::move(request));
         }},
        {Keyboard::defaultPrinting, [self, notifierTable, run] {
             if (self)
                 run.onDefaultReport(notifierTable());
         }},
        {Keyboard::openInvoices, [self, notifierTable, current, run] {
             const std::optional<TableModel> table = notifierTable();
             // Resuming a parked sale belongs to the counter: on a free table it would take
             // over the stored counter sale and load the counter in the table's place.
             if (self && (!table || !table->invoice()) && current().isCounter())
                 run.onOpenInvoices(self, table);
         }},
        {Keyboard::waitInvoice, [self, notifierTable, run] {
             const std::optional<TableModel> table = notifierTable();
             // Needs a current table that already has a sale; otherwise the key does nothing.
             if (self && table && table->invoice())
                 run.onOpenWaitInvoice();
         }},
        {Keyboard::finishInvoice, [self, current, run] {
             if (self)
                 run.finishConfirmation(current(), false);
         }},
        {Keyboard::clearProducts, [self, run] {
             if (self)
                 run.onClearProducts();
         }},
        {Keyboard::confirmProducts, [self, current, run] {
             if (self)
                 run.onConfirmProducts(current(), true);
         }},
        {Keyboard::reOpenInvoice, [self, current, run] {
             if (self)
                 run.onReopen(current());
         }},
    };
    for (const auto &[action, handler] : actions) {
        const int key = globalNotifier().getKeyboardKey(action);
        // Enter and the function keys are never typed into the field; the others (a key
        // configured as Space or Delete) still edit the field that has the focus.
        bind(QKeyCombination(Qt::Key(key)), handler, true);
    }
    // Arrow-down enters the grid from the search field; inside the grid the key is the
    // grid's own (it claims it, so the binding yields).
    bind(QKeyCombination(Qt::Key_Down), [self] {
        // This binding is added last, so an action configured on arrow-down keeps the key and the
        // step into the grid is not bound.
        if (!self || !InvoiceController::searchFocusNode().hasFocus())
            return;
        InvoiceController::productsFocusNode().requestFocus();
        productSelectionNotifier().setSelectedIndex(0);
    }, true);
}

// Hands the same snapshot to all three parts so they cannot show different states. showState also
// calls it to refresh a view that was built earlier.
void InvoicePage::onSaleStateChanged()
{
    if (!m_loaded)
        return;
    const TableModel table = currentTable();
    if (m_header)
        m_header->setTable(table);
    if (m_sidePanel)
        m_sidePanel->setTable(table);
    if (m_products)
        m_products->setTable(table);
}

// Runs once per screen; later loads reuse the view. The focus area encloses the inner area, so a
// click that no child takes lands on it and moves the focus to the screen's node.
void InvoicePage::buildLoadedView()
{
    const TableModel table = currentTable();
    m_loadedView = new QWidget(this);
    auto *outer = new QVBoxLayout(m_loadedView);
    outer->setContentsMargins(0, 0, 0, 0);
    m_focusArea = new QWidget(m_loadedView);
    m_focusArea->setObjectName(QStringLiteral("invoiceScreenFocus"));
    m_focusArea->setFocusPolicy(Qt::ClickFocus);
    bindFocusNode(m_focusArea, &invoiceScreenFocusNode());
    outer->addWidget(m_focusArea);

    auto *focusLayout = new QVBoxLayout(m_focusArea);
    focusLayout->setContentsMargins(0, 0, 0, 0);
    m_inner = new QWidget(m_focusArea);
    m_inner->setObjectName(QStringLiteral("invoiceContext"));
    focusLayout->addWidget(m_inner);
    liveContext() = m_inner;

    auto *column = new QVBoxLayout(m_inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new InvoiceHeader(table, !m_isPage, m_inner);
    column->addWidget(m_header);
    // Ties the shared search node to this screen's editor: the focus requests and the hasFocus
    // tests in the key handlers act on this field.
    bindFocusNode(m_header->searchField()->editor(), &InvoiceController::searchFocusNode());

    auto *body = new QWidget(m_inner);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    m_sidePanel = new TableInfosSection(table, false, body);
    m_sidePanel->setMinimumWidth(360);
    m_sidePanel->setMaximumWidth(440);
    // The stretches 32 and 68 share the width left after margins and spacing, within the limits
    // above. Of 1000 pixels the panel's share would be 320, so it is held at 360; of 1600 it would
    // be 512, so it stops at 440.
    row->addWidget(m_sidePanel, 32);
    m_products = new ProductsSection(table, ProductPickActions{m_actions.onAddProduct, m_actions.onRemoveProduct}, body);
    row->addWidget(m_products, 68);
    column->addWidget(body, 1);

    m_stack->addWidget(m_loadedView);
}

void InvoicePage::buildFailedView()
{
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QPointer<InvoicePage> self(this);
    Route *own = Route::of(this);
    // Going back is offered only to a pushed page with something beneath it; an embedded screen
    // gets the retry button alone.
    if (m_isPage && own && own->navigator() && own->navigator()->canPop()) {
        auto *back = new AppActionButton(QStringLiteral("Voltar"), actions);
        back->setObjectName(QStringLiteral("invoiceFailedBack"));
        back->setOutlined(true);
        back->setOnPressed([self] {
            if (!self)
                return;
            // The route is looked up again at the press, since the one found while building may
            // have changed by then.
            if (Route *route = Route::of(self); route && route->navigator())
                route->navigator()->remove(route);
        });
        row->addWidget(back);
    }
    auto *retry = new AppActionButton(QStringLiteral("Tentar novamente"), actions);
    retry->setObjectName(QStringLiteral("invoiceRetry"));
    retry->setOnPressed([self] {
        // Going through the flow guard keeps a second press from starting another load while one
        // is running.
        if (self)
            InvoiceController::startFlow([self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->loadInitialTable();
            });
    });
    row->addWidget(retry);

    EmptyStateView::Options options;
    options.message = QStringLiteral("Tente novamente para carregar os dados atualizados.");
    options.action = actions;
    m_failedView = new EmptyStateView(AppIcon{QStringLiteral("error_outline")},
                                      QStringLiteral("Não foi possível abrir a venda"), options, this);
    m_failedView->setObjectName(QStringLiteral("invoiceFailed"));
    m_stack->addWidget(m_failedView);
}

void InvoicePage::showState()
{
    if (m_loaded && !m_failed) {
        if (!m_loadedView)
            buildLoadedView();
        else
            onSaleStateChanged();
        m_stack->setCurrentWidget(m_loadedView);
        // The focus is parked on the screen for now; loadInitialTable moves it to the search field
        // later, if nothing lies over the screen.
        invoiceScreenFocusNode().requestFocus();
    } else if (m_failed) {
        // A repeated failure builds the view anew, so the back button matches the navigator as it
        // is now. The old view goes by deleteLater because this call can still be inside the press
        // of its own retry button.
        if (m_failedView) {
            m_stack->removeWidget(m_failedView);
            m_failedView->deleteLater();
            m_failedView = nullptr;
        }
        buildFailedView();
        m_stack->setCurrentWidget(m_failedView);
    } else {
        m_stack->setCurrentWidget(m_loadingView);
    }
}

void InvoicePage::mousePressEvent(QMouseEvent *event)
{
    // A tap on the background parks the focus; the search field takes it back shortly.
    if (m_loaded)
        invoiceScreenFocusNode().requestFocus();
    QWidget::mousePressEvent(event);
}

// The order matters: focus keeper, signals and keys first, so nothing calls back into the screen,
// then the widgets, and only then the shared state they read.
void InvoicePage::cleanUp()
{
    if (m_focusKeeper)
        m_focusKeeper->stop();
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(&generalInvoiceNotifier(), nullptr, this, nullptr);
    unbindKeys();
    // The screen's parts go first: they listen to the state reset below, and must not
    // rebuild themselves inside a screen that is being destroyed.
    m_header = nullptr;
    m_sidePanel = nullptr;
    m_products = nullptr;
    m_focusArea = nullptr;
    m_inner = nullptr;
    m_failedView = nullptr;
    m_loadingView = nullptr;
    // Deleted at once and not with deleteLater, since the parts inside must be gone before the
    // state is released below.
    delete m_loadedView;
    m_loadedView = nullptr;
    // Takes the remaining direct child widgets, such as the loading and failed views, whose
    // pointers were cleared above.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_ownership.release();
    // A screen that never loaded, or whose last load failed, sends no refresh tick.
    if (m_loaded)
        (m_options.stream ? *m_options.stream : updateStream()).notify();
}

} // namespace vorda
