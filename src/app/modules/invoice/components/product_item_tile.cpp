/*
 * Builds and paints one product tile and turns its gestures into add or remove calls. The
 * constructor assembles a picture, a badge and a painted caption, then fills them through
 * refreshTexts, refreshBadge and applyActions. Later changes take the same routes: a new product
 * refreshes texts and badge, a change of editability swaps the gesture handlers, and the badge
 * also follows the pending-item list and the setting that shows sold-out products. The static
 * helpers work out stock state, pending quantity and badge text from a product alone, so they can
 * be used without a tile.
 */
#include "app/modules/invoice/components/product_item_tile.h"

#include "app/core/state/global_notifier.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/core/values/unidade_enum.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/shared/dialogs/notices.h"
#include "app/shared/images/app_image_widget.h"
#include "design/atoms/badges.h"
#include "design/theme/app_palette.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("ProductItemTile");
const QColor kSoldOutGrey = AppPalette::neutral();
const QColor kPromoGreen = AppPalette::success();
constexpr qreal kSoldOutOpacity = 0.45;

// The lower part of a tile, painted: the description in at most two lines, the
// promotional line and the price row. Its lines are laid out once per width and text.
class TileCaption : public QWidget {
public:
    explicit TileCaption(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        followThemeChanges(this);
    }

    // Dropping the lines and setting the width to -1, which no real width equals, forces layOut to
    // break the new description at the next paint.
    void setTexts(QString description, QString listPrice, QString price, QString id)
    {
        m_description = std::move(description);
        m_listPrice = std::move(listPrice);
        m_price = std::move(price);
        m_id = std::move(id);
        m_lines.clear();
        m_laidOutWidth = -1;
        update();
    }

protected:
    void resizeEvent(QResizeEvent *) override { m_laidOutWidth = -1; }

    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        const TextStyle description = t.textStyles().labelLarge.withSize(13).withHeight(1.2).withColor(t.colors().onSurface);
        // The same inset area is the base for every line below, so text keeps 12 px from the sides
        // and 10 px from top and bottom.
        const QRectF area = QRectF(rect()).adjusted(12, 10, -12, -10);
        // Two lines of description where they fit above the promotional line and the price.
        const qreal below = kPriceRowHeight + (m_listPrice.isEmpty() ? 0 : kPromoHeight);
        // A caption 84 high leaves 64 after the insets. With a promotion, 33 goes to the lines
        // below and 31 remains; at a line height of 15.6 two lines need 31.2, so the added 1 is
        // what lets the second one through. The clamp keeps one line even when there is no room.
        const int lines = std::clamp(int((area.height() - below + 1) / description.lineHeight()), 1, kMaxLines);
        layOut(description.font(), area.width(), lines);

        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(description.font());
        painter.setPen(description.color);
        const qreal lineHeight = description.lineHeight();
        const QFontMetricsF metrics(description.font());
        for (int i = 0; i < m_lines.size(); ++i) {
            const qreal top = area.top() + i * lineHeight;
            // drawText with a point places the baseline, not the top. Half the spare line height
            // plus the ascent centres the glyphs in their line.
            painter.drawText(QPointF(area.left(), top + (lineHeight - metrics.height()) / 2 + metrics.ascent()),
                             m_lines[i]);
        }

        // The price row is measured up from the bottom and the promotional line up from the price
        // row, so both stay put whether the description takes one line or two.
        const QRectF priceRow(area.left(), area.bottom() - kPriceRowHeight, area.width(), kPriceRowHeight);
        const TextStyle idStyle = t.textStyles().labelSmall.withSize(10.5).withWeight(500).withColor(t.textMuted());
        paint::textLine(painter, priceRow, idStyle, m_id, Qt::AlignRight);
        const TextStyle priceStyle = t.textStyles().titleSmall.withSize(14.5).withWeight(700).withColor(t.colors().onSurface);
        // The id is right-aligned in the same row; the price gives up the id's width plus a 6 px
        // gap so that the two cannot overlap.
        paint::textLine(painter, priceRow.adjusted(0, 0, -(paint::textWidth(idStyle, m_id) + 6), 0), priceStyle, m_price);

        if (m_listPrice.isEmpty())
            return;
        const QRectF promo(area.left(), priceRow.top() - kPromoHeight, area.width(), kPromoHeight);
        const TextStyle lead = t.textStyles().labelSmall.withSize(10.5).withColor(kPromoGreen);
        // The prefix and the price are drawn separately because strike-out belongs to a whole
        // font, and only the old price is struck. refreshTexts builds promoText with the same
        // prefix, so the two literals must change together.
        const QString prefix = QStringLiteral("PROMO · de ");
        paint::textLine(painter, promo, lead, prefix);
        QFont struck = lead.withWeight(500).font();
        struck.setStrikeOut(true);
        painter.setFont(struck);
        painter.setPen(kPromoGreen);
        const QRectF rest = promo.adjusted(paint::textWidth(lead, prefix), 0, 0, 0);
        painter.drawText(rest, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                         QFontMetricsF(struck).elidedText(m_listPrice, Qt::ElideRight, rest.width() + 0.5));
    }

private:
    static constexpr qreal kPriceRowHeight = 19;
    static constexpr qreal kPromoHeight = 14;
    static constexpr int kMaxLines = 2;

    // Fills m_lines with at most maxLines lines. Repaints at the same width and line count return
    // at once; setTexts and a resize reset the width to get past that check.
    void layOut(const QFont &font, qreal width, int maxLines)
    {
        if (m_laidOutWidth == width && m_laidOutLines == maxLines)
            return;
        m_laidOutWidth = width;
        m_laidOutLines = maxLines;
        m_lines.clear();
        QTextLayout layout(m_description, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (m_lines.size() < maxLines) {
            // createLine gives an invalid line once the text is used up, which ends the loop early
            // for a short description.
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before the line's start and length are read, since setting
            // it is what decides where the line breaks.
            line.setLineWidth(width);
            const bool last = m_lines.size() == maxLines - 1;
            const int end = line.textStart() + line.textLength();
            if (last && end < m_description.size()) {
                // The rest of the text does not fit: the second line ends in an ellipsis.
                m_lines << QFontMetricsF(font).elidedText(m_description.mid(line.textStart()).simplified(),
                                                          Qt::ElideRight, width);
            } else {
                m_lines << m_description.mid(line.textStart(), line.textLength()).trimmed();
            }
        }
        layout.endLayout();
    }

    QString m_description;
    QString m_listPrice;
    QString m_price;
    QString m_id;
    QStringList m_lines;
    qreal m_laidOutWidth = -1;
    int m_laidOutLines = 0;
};

// The tile's content: the picture area on top, the caption under it, no layout to run.
class TileBody : public QWidget {
public:
    TileBody(QWidget *image, QWidget *badge, QWidget *caption)
    {
        // Reparenting hands the three widgets to this body, which deletes them with itself. The
        // badge is raised because it overlaps the picture.
        image->setParent(this);
        caption->setParent(this);
        badge->setParent(this);
        m_image = image;
        m_caption = caption;
        badge->move(8, 8);
        badge->raise();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The picture has a fixed height and the caption takes the rest: a body 176 high gives 92
        // to the picture and 84 to the caption.
        m_image->setGeometry(0, 0, width(), ProductItemTile::kImageHeight);
        m_caption->setGeometry(0, ProductItemTile::kImageHeight, width(), height() - ProductItemTile::kImageHeight);
    }

private:
    QWidget *m_image;
    QWidget *m_caption;
};

QString unitOf(const Produto &product)
{
    return unidadeEnumFromId(product.unidadeId).value_or(QString());
}

} // namespace

ProductPickActions ProductPickActions::flows()
{
    ProductPickActions a;
    // The vorda:: prefix is needed: inside this struct the bare name would find the std::function
    // member, not the free function that starts the flow.
    a.onAddProduct = [](AddProductRequest request) { launchTask(vorda::onAddProduct(std::move(request)), kTag); };
    a.onRemoveProduct = [](Produto product) { launchTask(vorda::onRemoveProduct(std::move(product)), kTag); };
    return a;
}

bool ProductItemTile::isSoldOut(const Produto &product)
{
    // A missing stock figure counts as 1 and so as available, while a missing control flag counts
    // as controlled. Stock of -2 is therefore sold out, unless the flag says that stock is not
    // controlled.
    return product.estoque.value_or(1) <= 0 && !product.naoControlarEstoque.value_or(false);
}

double ProductItemTile::pendingQuantity(const Produto &product)
{
    double pending = 0;
    for (const LocalProductItem &item : localProducts().items()) {
        if (item.product.id == product.id)
            pending += item.quantity;
    }
    return pending;
}

std::optional<QString> ProductItemTile::badgeTextFor(const Produto &product)
{
    // Pending items win over the sold-out label. Whole sums show as a count, so 2.0 gives "2×";
    // 0.5 with three decimals for its unit becomes "0.500", then "0,500" and the unit.
    const double pending = pendingQuantity(product);
    if (pending > 0) {
        if (std::fmod(pending, 1.0) == 0)
            return QString::number(pending, 'f', 0) + QStringLiteral("×");
        const QString unit = unitOf(product);
        const int decimals = globalNotifier().amountDecimalsByUnit(unit);
        QString text = QString::number(pending, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
        if (!unit.isEmpty())
            text += QLatin1Char(' ') + unit;
        return text;
    }
    if (isSoldOut(product) && globalNotifier().showSoldOutProducts().value())
        return QStringLiteral("Esgotado");
    return std::nullopt;
}

ProductItemTile::ProductItemTile(bool editable, Produto product, bool selected, std::optional<QString> imageAddress,
                                 ProductPickActions actions, QWidget *parent)
    : AppCard(nullptr, parent)
    , m_editable(editable)
    , m_product(std::move(product))
    , m_actions(std::move(actions))
{
    // Set once: setProduct does not rename the tile, so the name carries the id it was built with,
    // or 0 without one.
    setObjectName(QStringLiteral("productTile-") + QString::number(m_product.id.value_or(0)));
    setBorderRadius(12);
    setInsets(QMarginsF(0, 0, 0, 0));

    m_image = new AppImageWidget(std::move(imageAddress), AppImageWidget::Fit::cover, 360);
    // The picture and the badge let mouse events pass to what lies behind them; otherwise they
    // could keep a press from the card, which holds the tap handlers.
    m_image->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge = new StatusBadge(QString(), kSoldOutGrey);
    m_badge->setSolid(true);
    m_badge->setCompact(true);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->hide();
    m_caption = new TileCaption(nullptr);
    setChild(new TileBody(m_image, m_badge, m_caption));

    // The base is called directly because this class's setSelected returns early when the value
    // equals m_selected, which starts as false.
    AppCard::setSelected(selected);
    m_selected = selected;
    refreshTexts();
    refreshBadge();
    applyActions();

    // Only the badge and the fading follow these signals. The texts are computed again only when
    // setProduct is called.
    connect(&localProducts(), &LocalProductListNotifier::changed, this, &ProductItemTile::refreshBadge);
    connect(&globalNotifier().showSoldOutProducts(), &ValueNotifierBase::changed, this, &ProductItemTile::refreshBadge);
}

void ProductItemTile::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    applyActions();
}

void ProductItemTile::setProduct(Produto product)
{
    // The picture address is separate from the product, so a caller whose new product has another
    // picture must also call setImageAddress.
    m_product = std::move(product);
    refreshTexts();
    refreshBadge();
}

void ProductItemTile::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    AppCard::setSelected(selected);
}

void ProductItemTile::setImageAddress(std::optional<QString> address)
{
    if (m_image->address() != address)
        m_image->setAddress(std::move(address));
}

const std::optional<QString> &ProductItemTile::imageAddress() const
{
    return m_image->address();
}

std::optional<QString> ProductItemTile::badgeText() const
{
    // isHidden tells whether the badge itself was hidden, so the answer is right even before the
    // tile is on screen. m_badgeLabel may still hold an older text at that point.
    if (m_badge->isHidden())
        return std::nullopt;
    return m_badgeLabel;
}

bool ProductItemTile::isFaded() const
{
    return m_image->graphicsEffect() != nullptr;
}

QString ProductItemTile::descriptionText() const
{
    return m_descriptionText;
}

QString ProductItemTile::promoText() const
{
    return m_promoText;
}

QString ProductItemTile::priceText() const
{
    return m_priceText;
}

// Sets all three gestures in both branches, so no handler of the previous mode survives a switch.
void ProductItemTile::applyActions()
{
    QPointer<ProductItemTile> self(this);
    if (m_editable) {
        // The handlers read m_product when they run, so setProduct need not install them again.
        // The guarded pointer makes a call that arrives after the tile's deletion do nothing.
        setOnTap([self] {
            if (self && self->m_actions.onAddProduct)
                self->m_actions.onAddProduct(AddProductRequest{.product = self->m_product});
        });
        const Action remove = [self] {
            if (self && self->m_actions.onRemoveProduct)
                self->m_actions.onRemoveProduct(self->m_product);
        };
        setOnLongPress(remove);
        setOnSecondaryTap(remove);
        return;
    }
    const Action refuse = [] {
        launchTask(kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Esse orçamento não permite edição"),
                                    SnackBarOptions{.message = QStringLiteral("Verifique o status antes de editar"),
                                                    .seconds = 2}),
                   kTag);
    };
    setOnTap(refuse);
    setOnSecondaryTap(refuse);
    // Held down, the tile does nothing: the press is taken so that it never ends as a tap.
    setOnLongPress([] {});
}

void ProductItemTile::refreshBadge()
{
    const std::optional<QString> text = badgeTextFor(m_product);
    const bool faded = isSoldOut(m_product) && globalNotifier().showSoldOutProducts().value();
    // The presence of the effect is the only record of fading, so it is touched only on a real
    // change. Setting a null effect deletes the old one. A sold-out product with pending items
    // shows its quantity and is still faded.
    if (faded != isFaded()) {
        if (faded) {
            auto *effect = new QGraphicsOpacityEffect(m_image);
            effect->setOpacity(kSoldOutOpacity);
            m_image->setGraphicsEffect(effect);
        } else {
            m_image->setGraphicsEffect(nullptr);
        }
    }
    if (!text) {
        m_badge->hide();
        return;
    }
    m_badgeLabel = *text;
    m_badge->setLabel(*text);
    m_badge->setColor(pendingQuantity(m_product) > 0 ? theme().colors().primary : kSoldOutGrey);
    // No layout manages the badge, so it must be resized by hand for each new label; its position
    // stays as TileBody set it.
    m_badge->resize(m_badge->sizeHint());
    m_badge->show();
    m_badge->raise();
}

void ProductItemTile::refreshTexts()
{
    m_descriptionText = m_product.descricao.value_or(QStringLiteral("N/A"));
    QString listPrice;
    // An empty listPrice is the signal for no promotion, both for promoText here and for the
    // caption's layout.
    if (ProductPricing::preview(m_product, 1).promotional())
        listPrice = DoubleFormater::toMoney(m_product.valorVenda.value_or(0));
    m_promoText = listPrice.isEmpty() ? QString() : QStringLiteral("PROMO · de ") + listPrice;
    const PricePreview price = ProductPricing::preview(m_product, 1, globalNotifier().casasDecimaisValor());
    m_priceText = DoubleFormater::toMoney(price.price);
    // m_caption is declared as a plain QWidget because TileCaption exists only in this file. The
    // cast holds because the constructor puts nothing else there.
    static_cast<TileCaption *>(m_caption)->setTexts(m_descriptionText, listPrice, m_priceText,
                                                     QString::number(m_product.id.value_or(0)));
}

} // namespace vorda
