/*
 * Shows the cash-desk movements as a read-only table that is requested anew each time the page
 * comes back. build hands the repository's task to the async builder, which uses buildGrid to turn
 * a result into a new view with its own model, header and delegate. The header and the delegate
 * both paint through drawCellText, so titles and values line up. hideEvent and showEvent share
 * m_hidden, which decides whether a show sends a new request.
 */
#include "app/modules/cashdesk/cash_desk_page.h"

#include "app/core/state/global_notifier.h"
#include "app/modules/cashdesk/cash_desk_data_grid_source.h"
#include "app/shared/widgets/app_button.h"
#include "design/theme/app_fonts.h"
#include "design/theme/tavro_theme_context.h"
#include "design/theme/text_theme.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Shared by the rows and the header. With kTopInset taken off above and below, 20 of the 30 pixels
// are left for the text.
constexpr int kRowHeight = 30;
constexpr int kSideInset = 16;
constexpr int kTopInset = 5;

TextStyle cellStyle(const QWidget *widget, qreal size)
{
    // The theme is looked up on every call, so after a theme change a repaint is enough to get the
    // new colour.
    const TavroThemeContext theme = TavroThemeContext::of(widget);
    TextStyle style;
    style.size = size;
    style.weight = 700;
    style.color = theme.colors().onSurface;
    return style;
}

void drawCellText(QPainter *painter, const QRect &cell, const TextStyle &style, const QString &text)
{
    const QRect inner = cell.adjusted(kSideInset, kTopInset, -kSideInset, -kTopInset);
    // The view uses one painter for many cells, so font and pen are put back afterwards.
    painter->save();
    painter->setFont(style.font());
    painter->setPen(style.color);
    // The metrics are those of the painter's current font, so the font must be set before this
    // line. A cell 100 pixels wide leaves 68 for the text; anything longer ends in an ellipsis.
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
    painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

// The plus glyph the button above the grid bears.
class PlusGlyph : public QWidget
{
public:
    explicit PlusGlyph(QWidget *parent = nullptr) : QWidget(parent)
    {
        // Clicks pass through to the button underneath instead of stopping at the glyph.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override { return QSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(iconFont(24));
        painter.setPen(Qt::white);
        // The icon font draws this name as a single glyph; in an ordinary font the word itself
        // would appear.
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("add"));
    }
};

// Cells: the value's plain text, bold 17.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base paint is not called, so no selection, hover or focus look is drawn. The text comes
    // from the model ready to show, dash included.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        drawCellText(painter, option.rect, cellStyle(option.widget, 17), index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The width can be 0 because the header stretches the columns and does not ask the cells
        // for their width.
        return QSize(0, kRowHeight);
    }
};

// Column titles: bold 15, with grid lines between the titles and under them.
class GridHeader : public QHeaderView
{
public:
    explicit GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        const TavroThemeContext theme = TavroThemeContext::of(this);
        painter->save();
        painter->fillRect(rect, theme.colors().surface);
        painter->setPen(theme.hairline());
        // Only the right and bottom edges are drawn; the neighbouring section supplies the left
        // one, so no line is doubled.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
        // A header can be painted before it has a model, and its title is then empty.
        const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
        drawCellText(painter, rect, cellStyle(this, 15), title);
    }
};

QTableView *buildGrid(const std::vector<Movimento> &movements)
{
    const std::optional<std::vector<PessoaContaCorrentePar>> &accounts = globalNotifier().userAccounts();
    auto *view = new QTableView;
    view->setObjectName(QStringLiteral("cashDeskGrid"));
    // Without an account list every account cell reads as a dash. The view is the model's parent,
    // so both go together.
    auto *source = new CashDeskDataGridSource(movements, accounts.value_or(std::vector<PessoaContaCorrentePar>{}), view);
    // The header settings further down apply to this object, so it has to be installed before
    // them; made earlier, they would go to the header it replaces.
    view->setHorizontalHeader(new GridHeader(view));
    view->setModel(source);
    view->setItemDelegate(new CellDelegate(view));
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->verticalHeader()->setMinimumSectionSize(kRowHeight);
    // The columns share the full width, so the table needs no horizontal scrolling and long texts
    // are shortened instead.
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->horizontalHeader()->setFixedHeight(kRowHeight);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionsClickable(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(true);
    view->setWordWrap(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto restyle = [view] {
        const TavroThemeContext theme = TavroThemeContext::of(view);
        // The second colour fills both places marked %2, the grid lines and the border. HexArgb
        // keeps the alpha of each colour.
        view->setStyleSheet(QStringLiteral("QTableView { background: %1; gridline-color: %2; border: 1px solid %2; }")
                                .arg(theme.colors().surface.name(QColor::HexArgb), theme.hairline().name(QColor::HexArgb)));
    };
    // The signal reports later changes only, so the first style is applied by hand.
    restyle();
    // With the view as context object the connection ends when the view is destroyed, so restyle
    // cannot run on a dead pointer.
    QObject::connect(&TavroTheme::instance(), &TavroTheme::changed, view, restyle);
    return view;
}

} // namespace

CashDeskPage::CashDeskPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CashDeskPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The button has no action yet: what adding a session means here is still open.
    m_add = new AppButton({}, std::nullopt, std::nullopt, new PlusGlyph);
    m_add->setObjectName(QStringLiteral("cashDeskAdd"));
    m_add->setAccessibleName(QStringLiteral("Adicionar"));
    row->addWidget(m_add);
    row->addStretch(1);
    column->addLayout(row);

    m_content = new AppAsyncBuilder<std::vector<Movimento>>(
        [](const std::vector<Movimento> &movements) -> QWidget * { return buildGrid(movements); }, this);
    m_content->setObjectName(QStringLiteral("cashDeskContent"));
    // No movements: an empty area, no text.
    m_content->setEmptyBuilder([]() -> QWidget * { return new QWidget; });
    column->addWidget(m_content, 1);

    // Comes last because it needs m_content with its builders in place. m_hidden is still false,
    // so the first show does not send a second request.
    build();
}

void CashDeskPage::build()
{
    m_content->setFuture(CashdeskRepository::getEmployeeCashdesks());
}

QTableView *CashDeskPage::grid() const
{
    // The cast also gives null when the widget shown is no table, such as the plain widget of the
    // empty builder.
    return m_content->state() == AppAsyncBuilderBase::State::data ? qobject_cast<QTableView *>(m_content->shown())
                                                                   : nullptr;
}

void CashDeskPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a return from a recorded hide loads again: hiding and showing the page sends one
    // request, minimising and restoring the window sends none.
    if (m_hidden) {
        m_hidden = false;
        build();
    }
}

void CashDeskPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window is no new build; a page covered or taken off screen is.
    if (!event->spontaneous())
        m_hidden = true;
}

} // namespace vorda
