/*
 * Reads a sale's items and the parts of its split bill together and shows them as a lazily built
 * list. Each _load raises a generation number and hands the builder a new coroutine; the coroutine
 * stores the parts in the widget, then returns the items, and buildList combines the two. The
 * order matters, because buildList takes the parts from the members and not from its argument. A
 * read overtaken by a newer one leaves those members alone.
 */
#include "app/modules/invoice/components/table_history_products.h"

#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/data/checkout/table_checkout_repository.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/item_promotion.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/lazy_column.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QVBoxLayout>

#include <memory>

namespace vorda {

namespace {

constexpr QRgb kSavingsGreen = AppPalette::kSuccess;

// What decides whether another table value needs a new read.
bool sameSale(const TableModel &a, const TableModel &b)
{
    const auto id = [](const TableModel &t) { return t.invoice() ? t.invoice()->id : std::nullopt; };
    const auto net = [](const TableModel &t) { return t.invoice() ? t.invoice()->valorLiquido : std::nullopt; };
    // Two empty optionals compare equal, so tables without a sale are told apart by status and
    // number. A net value going from 50 to 62 is enough to read again, even with the same id.
    return id(a) == id(b) && a.status() == b.status() && net(a) == net(b) && a.number() == b.number();
}

} // namespace

TableHistoryProducts::TableHistoryProducts(TableModel table, QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
{
    setObjectName(QStringLiteral("TableHistoryProducts"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_builder = new AppAsyncBuilder<std::vector<InvoiceItemRecord>>(
        [this](const std::vector<InvoiceItemRecord> &items) { return buildList(items); }, this);
    m_builder->setEmptyBuilder([] {
        EmptyStateView::Options options;
        options.message = QStringLiteral("Os itens confirmados aparecem aqui.");
        options.iconSize = 32;
        options.compact = true;
        return new EmptyStateView(AppIcon{QStringLiteral("receipt_long")}, QStringLiteral("Nenhum item lançado"),
                                  options);
    });
    column->addWidget(m_builder);

    connect(&invoiceProductNotifier(), &InvoiceProductListNotifier::changed, this, &TableHistoryProducts::_load);
    _load();
}

void TableHistoryProducts::setTable(TableModel table)
{
    // Compared before the move below, which takes the new table's contents. The table is stored
    // even when no read follows.
    const bool reload = !sameSale(m_table, table);
    m_table = std::move(table);
    if (reload)
        _load();
}

void TableHistoryProducts::_load()
{
    // Raised before the coroutine starts, so a read still running no longer matches and cannot
    // store its parts.
    ++m_generation;
    // The coroutine is static and gets a QPointer and copies, since the widget may be destroyed
    // while a request is pending.
    m_builder->setFuture(_loadItemsAndParts(QPointer<TableHistoryProducts>(this), m_table, m_generation));
}

QCoro::Task<std::vector<InvoiceItemRecord>> TableHistoryProducts::_loadItemsAndParts(
    QPointer<TableHistoryProducts> self, TableModel table, int generation)
{
    // The items are asked for at once; the parts are read meanwhile.
    QCoro::Task<std::vector<InvoiceItemRecord>> itemsRequest = InvoiceRepository::getInvoiceItens(table);

    // A table without a sale id skips the history request and keeps an empty map with partsKnown
    // true: there are no parts to miss.
    QHash<qint64, TableCheckout> parts;
    bool partsKnown = true;
    if (table.invoice() && table.invoice()->id) {
        try {
            const std::vector<TableCheckout> history = co_await TableCheckoutRepository::history(*table.invoice()->id);
            // Cancelled parts are skipped, so an item held by one of them alone is shown as
            // belonging to no part.
            for (const TableCheckout &part : history) {
                if (part.cancelled())
                    continue;
                for (const TableCheckoutItem &item : part.itens.value_or(std::vector<TableCheckoutItem>{})) {
                    // A later part wins for the same item.
                    if (item.itemId)
                        parts.insert(*item.itemId, part);
                }
            }
        } catch (...) {
            // Without the parts an item may be paid in one unseen: no item offers its
            // cancellation until they are known again.
            partsKnown = false;
            parts.clear();
            debugLog(QStringLiteral("TableHistoryProducts"), describeException(std::current_exception()));
        }
    }

    // If the items request fails, its exception leaves here before the members are written, so
    // m_parts still holds what the last completed read found.
    std::vector<InvoiceItemRecord> items = co_await std::move(itemsRequest);
    // After the waits the widget may be gone or a newer read may have started. The parts are
    // stored before the items are returned, because buildList reads them as soon as the builder
    // has the items.
    if (self && self->m_generation == generation) {
        self->m_parts = std::move(parts);
        self->m_partsKnown = partsKnown;
    }
    co_return items;
}

QWidget *TableHistoryProducts::buildList(const std::vector<InvoiceItemRecord> &items)
{
    double savings = 0;
    for (const InvoiceItemRecord &record : items) {
        // A missing flag counts as not cancelled, so such an item still adds its promotion
        // discount to the savings.
        if (!record.item.cancelado.value_or(false))
            savings += ItemPromotion::of(record.item).descontoPromocional;
    }

    // A big sale opens as fast as a small one: only the tiles in view are built, as the
    // list scrolls; each keeps the parts this read found.
    const auto records = std::make_shared<const std::vector<InvoiceItemRecord>>(items);
    // Fixed for the whole list when it is built. A change of status makes setTable read again,
    // which builds a new list with a new answer.
    const bool canCancel = m_table.status() == TableStatus::busy && m_partsKnown;
    const QHash<qint64, TableCheckout> parts = m_parts;
    LazyColumn::Options options;
    options.itemCount = int(records->size());
    options.insets = QMargins(12, 8, 12, 8);
    // The list calls these functions later, while scrolling, when the items argument no longer
    // exists; they share ownership of the copied records instead.
    options.estimatedHeight = [records](int index, int width) {
        return InvoiceItemTile::estimatedHeight((*records)[std::size_t(index)], width);
    };
    options.itemBuilder = [records, canCancel, parts](int index) -> QWidget * {
        const InvoiceItemRecord &record = (*records)[std::size_t(index)];
        std::optional<TableCheckout> part;
        if (record.item.id) {
            const auto found = parts.constFind(*record.item.id);
            if (found != parts.constEnd())
                part = *found;
        }
        return new InvoiceItemTile(record, canCancel, std::move(part));
    };
    auto *column = new LazyColumn(std::move(options));
    column->setObjectName(QStringLiteral("historyScroll"));
    column->widget()->setObjectName(QStringLiteral("historyRows"));

    // Cleared first, so a list without savings does not leave savingsLine() pointing at the line
    // of the list before it.
    m_savings = nullptr;
    if (savings > 0) {
        auto *line = new QWidget;
        auto *margins = new QVBoxLayout(line);
        margins->setContentsMargins(12, 12, 12, 12);
        m_savings = new ThemedText(QStringLiteral("Economia em promoções ") + DoubleFormater::toMoney(savings),
                                   [](const TavroThemeContext &t) {
                                       return t.textStyles().bodyMedium.withWeight(700).withColor(
                                           QColor::fromRgba(kSavingsGreen));
                                   },
                                   line);
        m_savings->setObjectName(QStringLiteral("historySavings"));
        m_savings->setMaxLines(1);
        m_savings->setMinimumTextWidth(1);
        margins->addWidget(m_savings);
        column->setHeader(line);
    }
    m_list = column;
    return column;
}

ThemedText *TableHistoryProducts::savingsLine() const
{
    return m_savings.data();
}

QList<InvoiceItemTile *> TableHistoryProducts::tiles() const
{
    // An older list can still exist while the builder shows something else, so both are compared.
    // The null test comes first because the loop below uses m_list.
    if (!m_list || m_builder->shown() != m_list)
        return {};
    QList<InvoiceItemTile *> built;
    // The cast holds because itemBuilder creates nothing but InvoiceItemTile.
    for (int index : m_list->builtIndices())
        built << static_cast<InvoiceItemTile *>(m_list->tile(index));
    return built;
}

LazyColumn *TableHistoryProducts::column() const
{
    return m_builder->shown() == m_list ? m_list.data() : nullptr;
}

} // namespace vorda
