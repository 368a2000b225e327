#pragma once

#include "app/core/state/focus_node.h"
#include "app/data/tables/table_model.h"
#include "app/modules/invoice/sale_state_ownership.h"
#include "records/produto.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;

namespace vorda {

class InvoiceHeader;
class UpdateStream;
struct AddProductRequest;
class ProductsSection;
class Route;
class SearchFocusKeeper;
class TableInfosSection;

// What the sale screen does once its sale is loaded, for the page that opened it.
enum class InvoiceInitialAction { finish, transfer, reopen, print };

// Reads a table's sale again for the sale screen, under the loading overlay; on success
// makes it the current table of the sale state. False when the load failed (its failure
// was shown) or the context has gone.
QCoro::Task<bool> onStartTable(TableModel table, QWidget *context);
// The table as the sale screen works on it: its sale read afresh (by id for a closed or
// billed sale, else by place), its status from the sale's state.
QCoro::Task<TableModel> loadInvoicePageTable(TableModel table);

// The focus target of the sale screen's background: a tap there parks the focus on it,
// and the screen hands it back to the search field shortly after.
FocusNode &invoiceScreenFocusNode();
// The inner area of the live, loaded sale screen, for flows started elsewhere (checkout)
// that show their dialogs over it; null while no sale screen is loaded.
QPointer<QWidget> invoiceContext();

// What the screen's hot keys and opening action start. By default the flows of
// InvoiceController, each started and left to run; tests put recorders in their place.
struct InvoicePageActions {
    std::function<void(TableModel table, bool ignoreConfirmation)> finishConfirmation;
    std::function<void(TableModel table, bool closeOnDone)> onConfirmProducts;
    std::function<void(QWidget *context, TableModel table)> cancelInvoiceFlow;
    std::function<void(TableModel table)> onItemTransfer;
    std::function<void(QWidget *context, std::optional<TableModel> table)> onReport;
    std::function<void(QWidget *context)> onExit;
    std::function<void(AddProductRequest request)> onAddProduct;
    std::function<void(Produto product)> onRemoveProduct;
    std::function<void(std::optional<TableModel> table)> onDefaultReport;
    std::function<void(QWidget *context, std::optional<TableModel> table)> onOpenInvoices;
    std::function<void()> onOpenWaitInvoice;
    std::function<void()> onClearProducts;
    std::function<void(TableModel table)> onReopen;

    static InvoicePageActions flows();
};

// The sale screen of one table, ticket, card or counter sale: pushed as a page over the
// home shell, or embedded as the home shell's counter body. It reads the sale again,
// owns the app-wide sale state while it lives, binds the hot keys and keeps the keyboard
// in the search field.
class InvoicePage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // How long after losing it the search field takes the focus back.
        std::chrono::milliseconds focusDelay{500};
        // The refresh tick sent on leaving; the app's when absent.
        UpdateStream *stream = nullptr;
        // The flows' entry points when absent.
        std::optional<InvoicePageActions> actions;
    };

    InvoicePage(TableModel table, bool isPage, std::optional<InvoiceInitialAction> initialAction = std::nullopt,
                QWidget *parent = nullptr);
    InvoicePage(TableModel table, bool isPage, std::optional<InvoiceInitialAction> initialAction, Options options,
                QWidget *parent = nullptr);
    ~InvoicePage() override;

    const TableModel &table() const { return m_table; }
    bool isPage() const { return m_isPage; }
    const std::optional<InvoiceInitialAction> &initialAction() const { return m_initialAction; }
    bool isLoaded() const { return m_loaded; }
    bool hasFailed() const { return m_failed; }

    // The sale state's current table, else the table the screen was opened for.
    TableModel currentTable() const;

    // The route that shows a pushed sale screen.
    static std::unique_ptr<Route> route(TableModel table, std::optional<InvoiceInitialAction> initialAction = std::nullopt);
    // Pushes the sale screen for a table over the current route; completes when it closes.
    static QCoro::Task<void> open(TableModel table, std::optional<InvoiceInitialAction> initialAction = std::nullopt);

    InvoiceHeader *header() const { return m_header; }
    TableInfosSection *sidePanel() const { return m_sidePanel; }
    ProductsSection *productsSection() const { return m_products; }
    QWidget *failedView() const { return m_failedView; }

    // Whether the settings drawer is open or something lies over the screen's route.
    bool isDialogVisible() const;

    // Loads the sale again (what "Tentar novamente" does).
    QCoro::Task<void> loadInitialTable();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setupBindings();
    void unbindKeys();
    void runInitialAction();
    void onSaleStateChanged();
    void buildLoadedView();
    void buildFailedView();
    void showState();
    void cleanUp();

    TableModel m_table;
    bool m_isPage;
    std::optional<InvoiceInitialAction> m_initialAction;
    Options m_options;
    InvoicePageActions m_actions;
    bool m_loaded = false;
    bool m_failed = false;
    bool m_started = false;
    // Taken when the screen is made: the screen resets the sale state on leaving only
    // while it still owns it.
    SaleStateOwnership m_ownership;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_failedView = nullptr;
    QWidget *m_loadedView = nullptr;
    QWidget *m_inner = nullptr;
    InvoiceHeader *m_header = nullptr;
    TableInfosSection *m_sidePanel = nullptr;
    ProductsSection *m_products = nullptr;
    QWidget *m_focusArea = nullptr;

    QPointer<Route> m_boundRoute;
    std::vector<QKeyCombination> m_boundKeys;
    QPointer<SearchFocusKeeper> m_focusKeeper;
};

} // namespace vorda
