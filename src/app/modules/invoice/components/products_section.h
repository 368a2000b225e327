#pragma once

#include "app/core/streams/k_debouncer.h"
#include "app/data/images/image_source.h"
#include "app/data/tables/table_model.h"
#include "app/modules/invoice/components/groups_section.h"
#include "app/modules/invoice/components/product_grid.h"
#include "app/modules/invoice/components/product_item_tile.h"
#include "app/modules/invoice/components/product_selection_notifier.h"
#include "records/produto.h"
#include "records/produto_grupo.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;
class QLabel;
class QHBoxLayout;
class QStackedLayout;
class QVariantAnimation;

namespace vorda {

class ThemedText;

// The right-hand area of the sale screen: product groups, the product grid and what
// typing in the search field does to them. The screen hands it the current table
// whenever the sale changes.
class ProductsSection : public QWidget {
    Q_OBJECT
public:
    enum class BodyState { loading, list, empty, error };

    explicit ProductsSection(TableModel table, QWidget *parent = nullptr);
    ProductsSection(TableModel table, ProductPickActions actions, QWidget *parent = nullptr);
    ~ProductsSection() override;

    const TableModel &table() const { return m_table; }
    void setTable(TableModel table);
    // The sale accepts changes: its table is open or busy.
    bool canEdit() const;

    BodyState bodyState() const;
    const std::optional<std::vector<Produto>> &products() const { return m_products; }
    // "1 produto", "12 produtos"; empty while no list is on show.
    QString countText() const;
    GroupsSection *groupsSection() const { return m_groups; }
    ProductGrid *grid() const { return m_grid; }
    QWidget *bodyView() const;
    QWidget *hintLine() const { return m_hint; }
    const KDebouncer &searchDebouncer() const { return m_debouncer; }

    // Shows the cached list of the filter at once, then the fetched one, unless a newer
    // load started meanwhile; a failure is kept only while nothing is on show.
    QCoro::Task<void> _loadProducts();

private:
    void _onFilterChanged();
    void _onSearch();
    void _ensureSelectedVisible();
    void startLoad();
    void showBody();
    QWidget *buildErrorView();
    QWidget *buildHintLine();

    TableModel m_table;
    ProductPickActions m_actions;
    std::optional<std::vector<Produto>> m_products;
    std::optional<QString> m_error;
    int m_generation = 0;
    std::optional<ImageSource> m_imageSource;
    KDebouncer m_debouncer;

    GroupsSection *m_groups = nullptr;
    ThemedText *m_count = nullptr;
    QStackedLayout *m_body = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_emptyView = nullptr;
    QWidget *m_errorView = nullptr;
    ProductGrid *m_grid = nullptr;
    QWidget *m_hint = nullptr;
};

} // namespace vorda
