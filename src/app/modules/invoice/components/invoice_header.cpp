/*
 * Builds the sale screen's top bar and the tag that shows the quantity multiplier. The bar holds a
 * copy of the table; setTable() replaces it and rebuild() makes the leading and trailing parts
 * again, while the search field is created once. The buttons pass that copy, a guarded pointer to
 * the bar, or both to flows of InvoiceController. The seller's name is read in the background and
 * enters the subtitle when it arrives. Rebuilding, resizing and that arrival each end in
 * fitButtons(), which decides from the widths whether the trailing buttons keep their labels.
 */
#include "app/modules/invoice/components/invoice_header.h"

#include "app/core/keyboard/keyboard.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/core/values/order_types.h"
#include "app/data/person/person_repository.h"
#include "app/modules/delivery/delivery_screens.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/shared/theme_switch/fullscreen_toggle_button.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/themed_text.h"
#include "design/theme/table_status_colors.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("InvoiceHeader");

// The button comes back without a parent, so the caller has to give it one or add it to a layout
// that is already installed on a widget.
AppTintedButton *tintedButton(const QString &icon, const QString &label, Keyboard key, qreal height,
                              const QString &name)
{
    auto *button = new AppTintedButton(AppIcon{icon}, label);
    button->setObjectName(name);
    button->setTinted(true);
    button->setShortcut(keyboardKeyLabel(key));
    button->setButtonHeight(height);
    return button;
}

} // namespace

// The badge's first colour comes from a context without a widget; follow() sets it again from this
// widget's own context before the constructor ends.
MultiplierTag::MultiplierTag(QWidget *parent)
    : QWidget(parent)
    , m_keycap(new KeyBadge(QStringLiteral("ENTER"), this))
    , m_badge(new StatusBadge(QString(), TavroThemeContext::of(nullptr).colors().primary, this))
{
    setObjectName(QStringLiteral("invoiceMultiplier"));
    m_badge->setSolid(true);
    m_badge->setCompact(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 0);
    row->addWidget(m_keycap);
    row->addWidget(m_badge);
    connect(&InvoiceController::multiplierNotifier(), &ValueNotifierBase::changed, this, &MultiplierTag::follow);
    follow();
}

// 1 gives "ENTER", 3 gives "× 3" and 2.5 gives "× 2,5". Whole numbers go through qint64 because
// the 'g' format would turn a large one such as 1e12 into an exponent. Twelve significant digits
// hide binary rounding: 0.1 + 0.2 shows as "0,3".
QString MultiplierTag::textFor(double multiplier)
{
    if (multiplier == 1.0)
        return QStringLiteral("ENTER");
    QString number;
    if (multiplier == std::trunc(multiplier))
        number = QString::number(qint64(multiplier));
    else
        number = QString::number(multiplier, 'g', 12).replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("× ") + number;
}

QString MultiplierTag::text() const
{
    return textFor(InvoiceController::multiplierNotifier().value());
}

// The two visibility tests are exact opposites, so one of keycap and badge shows at a time. The
// constructor calls this once itself, since the notifier reports just later changes.
void MultiplierTag::follow()
{
    const double value = InvoiceController::multiplierNotifier().value();
    m_keycap->setVisible(value == 1.0);
    m_badge->setVisible(value != 1.0);
    m_badge->setLabel(textFor(value));
    m_badge->setColor(TavroThemeContext::of(this).colors().primary);
}

InvoiceHeader::InvoiceHeader(TableModel table, bool embedded, QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
    , m_embedded(embedded)
{
    setObjectName(QStringLiteral("InvoiceHeader"));
    setFixedHeight(68);
    followThemeChanges(this);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    m_leading = new QWidget(this);
    row->addWidget(m_leading);

    AppSearchField::Options options;
    options.hint = QStringLiteral("Código, nome ou código de barras");
    options.height = 52;
    m_multiplier = new MultiplierTag;
    options.trailing = m_multiplier;
    options.minimumShowsHint = true;
    m_search = new AppSearchField(&InvoiceController::searchController(), options, this);
    m_search->setObjectName(QStringLiteral("invoiceSearch"));
    m_search->setMaximumWidth(460);
    row->addWidget(m_search, 1);
    // The field stops growing at 460 pixels; the spacer takes the width beyond that and keeps the
    // trailing part at the right end.
    row->addStretch(0);
    m_trailing = new QWidget(this);
    row->addWidget(m_trailing);

    // This comes last because rebuild() fills both side parts and then measures them together with
    // the search field, so all three must exist.
    rebuild();
}

// The button handlers hold the table as it was when they were made, so a new table needs new
// buttons as well as new texts.
void InvoiceHeader::setTable(TableModel table)
{
    m_table = std::move(table);
    rebuild();
}

void InvoiceHeader::readSeller()
{
    const std::optional<qint64> seller = m_table.invoice() ? m_table.invoice()->vendedorId : std::nullopt;
    // The flag tells "nothing looked up yet" from "looked up, and the sale has no seller", as the
    // id is empty in both cases. A read that gave no person is not repeated while the seller stays
    // the same.
    if (m_operatorKnown && seller == m_operatorId)
        return;
    m_operatorKnown = true;
    // The new id is stored and the old person dropped before the read starts: the subtitle then
    // cannot show the previous seller, and the reply has an id to be compared with.
    m_operatorId = seller;
    m_operator.reset();
    if (!seller)
        return;
    ++m_operatorReads;
    QPointer<InvoiceHeader> self(this);
    // The lambda captures nothing on purpose. A coroutine keeps copies of its parameters across
    // co_await, but captures live in the lambda object, which is gone once readSeller() returns.
    const auto read = [](QPointer<InvoiceHeader> self, qint64 id) -> QCoro::Task<void> {
        // The bar may be destroyed during the wait, so self is tested before its members. If the
        // seller goes from 4 to 9 meanwhile, the reply for 4 meets the id 9 and is ignored.
        const std::optional<Pessoa> person = co_await PersonRepository::getPersonById(id);
        // A reply for a seller the sale no longer has is dropped.
        if (!self || self->m_operatorId != id)
            co_return;
        self->m_operator = person;
        if (self->m_subtitle)
            self->m_subtitle->setText(self->subtitle());
        // A longer subtitle may leave the search field short of room.
        self->fitButtons();
    };
    launchTask(read(self, *seller), kTag);
}

int InvoiceHeader::typeId() const
{
    return m_table.orderType();
}

// A counter sale shows the type alone. With table number 0 the sale's id stands in, so sale 812
// under the label "Mesa" reads "Mesa 812", or "Mesa 0" without a sale. An unknown type falls back
// to "Mesa".
QString InvoiceHeader::title() const
{
    const QString label = kTypeDescription().value(typeId(), QStringLiteral("Mesa"));
    if (isCounter())
        return label;
    if (m_table.number() == 0) {
        const qint64 id = m_table.invoice() ? m_table.invoice()->id.value_or(0) : 0;
        return label + QLatin1Char(' ') + QString::number(id);
    }
    return label + QLatin1Char(' ') + numeroMesaText(m_table.number());
}

QString InvoiceHeader::openedAt() const
{
    const std::optional<QString> time = m_table.invoice() ? m_table.invoice()->horaEmissao : std::nullopt;
    if (!time || time->size() < 5)
        return QString();
    // The first five characters are taken as they are: "14:32:07" gives "14:32". A shorter text
    // was already turned away above.
    return QStringLiteral(" · aberta às ") + time->left(5);
}

QString InvoiceHeader::subtitle() const
{
    QStringList parts;
    if (m_table.invoice())
        parts << QStringLiteral("Venda ") + QString::number(m_table.invoice()->id.value_or(0));
    if (m_operator && m_operator->razaoSocial && !m_operator->razaoSocial->trimmed().isEmpty())
        parts << QStringLiteral("operador ") + abbreviateName(m_operator->razaoSocial, 2);
    if (parts.isEmpty())
        return isCounter() ? QStringLiteral("Nenhuma venda em andamento") : QStringLiteral("Sem venda aberta");
    // openedAt() brings its own separator and may be empty, so it is appended rather than joined.
    // Sale 812 opened at 14:32 reads "Venda 812 · aberta às 14:32" until the seller's name is
    // known, and then has "operador" and the short name in between.
    return parts.join(QStringLiteral(" · ")) + openedAt();
}

// A widget holds one layout at a time, so the old ones are deleted before new ones are installed.
// Deleting a layout leaves its widgets alive, which is why the direct children are deleted
// separately, and at once.
void InvoiceHeader::rebuild()
{
    // The buttons follow the sale; the search field stays, so typing and focus survive.
    delete m_leading->layout();
    qDeleteAll(m_leading->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_trailing->layout();
    qDeleteAll(m_trailing->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));

    // This must run before subtitle() is called below, so that a changed seller's old name is
    // already cleared.
    readSeller();
    const TableModel table = m_table;
    const bool hasSale = table.invoice().has_value();
    QPointer<InvoiceHeader> self(this);

    auto *lead = new QHBoxLayout(m_leading);
    lead->setContentsMargins(0, 0, 16, 0);
    lead->setSpacing(12);
    if (!m_embedded && !isCounter()) {
        auto *back = new AppIconSquareButton(AppIcon{QStringLiteral("arrow_back")}, m_leading);
        back->setObjectName(QStringLiteral("invoiceBack"));
        back->setToolTip(QStringLiteral("Voltar (") + keyboardKeyLabel(Keyboard::exit) + QLatin1Char(')'));
        back->setOnPressed([self] {
            if (self)
                InvoiceController::startFlow([=] { return InvoiceController::onExit(self); });
        });
        lead->addWidget(back);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch(1);
    auto *titleText = new ThemedText(title(), [](const TavroThemeContext &t) {
        return t.textStyles().titleLarge.withSize(18).withWeight(700).withLetterSpacing(-0.2).withColor(
            t.colors().onSurface);
    }, m_leading);
    titleText->setObjectName(QStringLiteral("invoiceTitle"));
    titleText->setMaxLines(1);
    m_subtitle = new ThemedText(subtitle(), [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withWeight(500).withColor(t.textMuted());
    }, m_leading);
    m_subtitle->setObjectName(QStringLiteral("invoiceSubtitle"));
    m_subtitle->setMaxLines(1);
    titles->addWidget(titleText);
    titles->addWidget(m_subtitle);
    titles->addStretch(1);
    lead->addLayout(titles);
    auto *status = new StatusBadge(tableStatusLabel(table.status()), tableStatusColor(table.status()), m_leading);
    status->setObjectName(QStringLiteral("invoiceStatus"));
    lead->addWidget(status);
    if (table.status() == TableStatus::closing || table.status() == TableStatus::closed) {
        auto *reopen = tintedButton(QStringLiteral("lock_open"), QStringLiteral("Reabrir"), Keyboard::reOpenInvoice, 40,
                                    QStringLiteral("invoiceReopen"));
        reopen->setParent(m_leading);
        reopen->setOnPressed([table] { InvoiceController::startFlow([=] { return InvoiceController::onReopen(table); }); });
        lead->addWidget(reopen);
    }

    auto *trail = new QHBoxLayout(m_trailing);
    trail->setContentsMargins(8, 0, 0, 0);
    trail->setSpacing(8);
    auto *thermal = tintedButton(QStringLiteral("print"), QStringLiteral("Térmica"), Keyboard::defaultPrinting, 52,
                                 QStringLiteral("invoiceThermal"));
    thermal->setEnabled(hasSale);
    thermal->setOnPressed([table] { InvoiceController::startFlow([=] { return InvoiceController::onDefaultReport(table); }); });
    trail->addWidget(thermal);
    auto *report = tintedButton(QStringLiteral("receipt"), QStringLiteral("Impressão"), Keyboard::printing, 52,
                                QStringLiteral("invoiceReport"));
    report->setEnabled(hasSale);
    // Flows that need the bar get the guarded pointer, tested when the button is pressed; the
    // others work from the table copy alone.
    report->setOnPressed([self, table] {
        if (self)
            InvoiceController::startFlow([=] { return InvoiceController::onReport(self, table); });
    });
    trail->addWidget(report);
    // Both conditions are needed: the table is busy and its invoice type is a table order, so
    // counter sales do not get this button.
    if (table.status() == TableStatus::busy && table.invoiceType() == kOrderTypeTable) {
        auto *transfer = tintedButton(QStringLiteral("swap_horiz"), QStringLiteral("Transferir"),
                                      Keyboard::itemTransfer, 52, QStringLiteral("invoiceTransfer"));
        transfer->setOnPressed([table] { InvoiceController::startFlow([=] { return InvoiceController::onItemTransfer(table); }); });
        trail->addWidget(transfer);
    }
    if (isCounter()) {
        // On the counter one place serves two buttons: with the status open it lists the parked
        // sales, otherwise it parks the current one, and that needs a sale.
        if (table.status() == TableStatus::open) {
            auto *parked = tintedButton(QStringLiteral("local_parking"), QStringLiteral("Estacionados"),
                                        Keyboard::openInvoices, 52, QStringLiteral("invoiceParked"));
            parked->setOnPressed([self, table] {
                if (self)
                    InvoiceController::startFlow([=] { return InvoiceController::onOpenInvoices(self, table); });
            });
            trail->addWidget(parked);
        } else {
            auto *park = tintedButton(QStringLiteral("bookmark_add"), QStringLiteral("Estacionar"),
                                      Keyboard::waitInvoice, 52, QStringLiteral("invoicePark"));
            park->setEnabled(hasSale);
            park->setOnPressed([] { InvoiceController::startFlow([=] { return InvoiceController::onOpenWaitInvoice(); }); });
            trail->addWidget(park);
        }
    }
    trail->addWidget(new FullscreenToggleButton(44));
    trail->addWidget(new VordaNotificationsButton);
    for (QWidget *child : m_trailing->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->setParent(m_trailing);
    for (AppTintedButton *button : yieldingButtons())
        button->setCollapsed(false);
    fitButtons();
}

// Looks at the trailing part alone, so "Reabrir" in the leading part keeps its label. Buttons
// without a label are left out, as they have nothing to give up.
QList<AppTintedButton *> InvoiceHeader::yieldingButtons() const
{
    QList<AppTintedButton *> out;
    for (AppTintedButton *button : m_trailing->findChildren<AppTintedButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!button->label().isEmpty())
            out << button;
    }
    return out;
}

void InvoiceHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitButtons();
}

// Compares the room with the width of fully expanded buttons, not with their present width.
// Otherwise collapsing would free the space that makes them expand again, and the bar would flip
// between both states.
void InvoiceHeader::fitButtons()
{
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    // The trailing bar as wide as it is with every button expanded.
    const QMargins trailMargins = m_trailing->layout()->contentsMargins();
    // The cast relies on rebuild() having installed a QHBoxLayout here.
    const int spacing = static_cast<QBoxLayout *>(m_trailing->layout())->spacing();
    int expanded = trailMargins.left() + trailMargins.right();
    int shown = 0;
    for (QWidget *child : m_trailing->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Before the bar is on screen its children still count as hidden, so they are skipped just
        // when the bar itself is visible.
        if (child->isHidden() && m_trailing->isVisible())
            continue;
        ++shown;
        auto *button = qobject_cast<AppTintedButton *>(child);
        expanded += button ? button->expandedWidth() : child->sizeHint().width();
    }
    expanded += spacing * std::max(0, shown - 1);
    const int lead = m_leading->sizeHint().width();
    // With a width of 1200 and side margins of 16, room is 1168. Buttons of 120, 120, 120, 44 and
    // 44 plus 8 of margin and four gaps of 8 make 488; with 300 for the leading part and 400 for
    // the field that is 1188, so the labels go. At a width of 1220 the sum equals the room and
    // they stay.
    const bool collapse = lead + m_search->minimumSizeHint().width() + expanded > room;
    for (AppTintedButton *button : yieldingButtons())
        button->setCollapsed(collapse);
}

void InvoiceHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TavroThemeContext t = TavroThemeContext::of(this);
    painter.fillRect(rect(), t.colors().surface);
    // Drawn after the background so that it stays visible, on the lowest pixel row: y = 67 at the
    // fixed height of 68.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), t.hairline());
}

} // namespace vorda
