/*
 * Builds the body of an item's details in one pass, in the constructor: the picture's box on the
 * left and, beside it, a column of title, code line, fields and optional observation. Each field
 * goes through addField, which places it in the flow layout and also records it in the list that
 * field() searches. Only the picture arrives later: a coroutine asks for its address by product id
 * and hands the result to showImage, provided the widget still exists. Until then, and whenever no
 * address comes back, the placeholder stays.
 */
#include "app/modules/invoice/components/product_details_content.h"

#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/core/values/unidade_enum.h"
#include "app/data/images/image_repository.h"
#include "app/modules/invoice/components/invoice_item_tile.h"
#include "app/shared/images/app_image_widget.h"
#include "design/atoms/app_control.h"
#include "design/atoms/badges.h"
#include "design/molecules/flow_layout.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace vorda {

namespace {

constexpr QRgb kGreen = AppPalette::kSuccess;
constexpr QRgb kAmber = AppPalette::kWarning;
constexpr QRgb kCancelledBy = 0xFFB42318;
constexpr QRgb kNoticeBlue = AppPalette::kInfo;
constexpr int kImageSide = 132;
// Handed to the picture as its decode width. 320 is about 2.4 times the 132 side of the box, which
// leaves spare detail for scaled displays and for the cropping of the cover fit.
constexpr int kImageDecodeWidth = 320;
constexpr int kNoticeIcon = 16;

// The picture's box: rounded, with a thin border drawn over the picture.
class ImageBox : public QWidget {
public:
    explicit ImageBox(QWidget *parent)
        : QWidget(parent)
    {
        // The size has to be fixed before the edge is created, because Edge copies its parent's
        // rectangle once, in its constructor, and does not follow later changes.
        setFixedSize(kImageSide, kImageSide);
        m_edge = new Edge(this);
        followThemeChanges(this);
    }

    // Takes the picture in as a child, so the box owns it from here on. The mask is in the
    // picture's own coordinates; they match the box's because the picture fills it from the
    // origin.
    void setImage(QWidget *image)
    {
        image->setParent(this);
        image->setGeometry(rect());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        image->setMask(QRegion(shape.toFillPolygon().toPolygon()));
        // setParent leaves a widget hidden, so it has to be shown again. As the newest child it
        // would also lie on top of the border, hence the raise that follows.
        image->show();
        m_edge->raise();
    }

private:
    class Edge : public QWidget {
    public:
        explicit Edge(QWidget *parent)
            : QWidget(parent)
        {
            // The edge covers the whole box, so without this it would take the mouse events meant
            // for the picture below.
            setAttribute(Qt::WA_TransparentForMouseEvents);
            setGeometry(parent->rect());
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            // Drawn half a pixel inside, from 0.5 to 131.5 on a 132 box, so that a thin line falls
            // on whole pixels and is not cut off at the widget's border. The fill is transparent
            // to let the picture show through.
            paint::box(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, QColor(Qt::transparent),
                       TavroThemeContext::of(this).hairline());
        }
    };

    Edge *m_edge;
};

// The observation under the fields: a blue notice with a notes icon.
class ObservationNotice : public QWidget {
public:
    ObservationNotice(const QString &text, QWidget *parent)
        : QWidget(parent)
    {
        followThemeChanges(this);
        auto *row = new QHBoxLayout(this);
        // The icon is painted in the left margin, beside the first line.
        row->setContentsMargins(12 + kNoticeIcon + 8, 10, 12, 10);
        row->setSpacing(0);
        m_text = new ThemedText(text, [](const TavroThemeContext &t) {
            return t.textStyles().bodyMedium.withColor(t.colors().onSurface);
        }, this);
        m_text->setObjectName(QStringLiteral("detailsObservation"));
        m_text->setMinimumTextWidth(1);
        row->addWidget(m_text, 1);
    }

    ThemedText *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor blue = QColor::fromRgba(kNoticeBlue);
        paint::box(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, withOpacity(blue, 0.08),
                   withOpacity(blue, 0.35));
        // The icon's area is one text line high and starts at the layout's top margin of 10, so it
        // keeps to the first line however many lines the text wraps to. It spans x 12 to 28; the
        // text starts at 36, after a gap of 8.
        const qreal firstLine = m_text->style().lineHeight();
        paint::icon(painter, QRectF(12, 10, kNoticeIcon, firstLine), AppIcon{QStringLiteral("sticky_note_2")},
                    kNoticeIcon, blue);
    }

private:
    ThemedText *m_text;
};

// "<id> · <usuario>": the id or "-", and the person's user name or "N/A".
QString personText(const std::optional<qint64> &id, const std::optional<Pessoa> &person)
{
    // A missing person, a missing user name and an empty one all give "N/A". The id is independent
    // of that: id 7 with no person loaded reads "7 · N/A".
    const QString user = person && person->usuario && !person->usuario->isEmpty() ? *person->usuario
                                                                                 : QStringLiteral("N/A");
    return (id ? QString::number(*id) : QStringLiteral("-")) + QStringLiteral(" · ") + user;
}

// "<date> <time>" of the item's insertion; a text the formatters cannot read shows as it
// came.
QString insertedAt(const OrcamentoItem &item)
{
    // Date and time fall back separately, so an unreadable time does not spoil a readable date. An
    // absent date shows "-", an absent time adds no text.
    QString date = QStringLiteral("-");
    if (item.data) {
        try {
            date = StringFormater::toFullDate(*item.data);
        } catch (const std::out_of_range &) {
            date = *item.data;
        }
    }
    QString time;
    if (item.hora) {
        try {
            time = StringFormater::toHour(*item.hora);
        } catch (const std::out_of_range &) {
            time = *item.hora;
        }
    }
    return date + QLatin1Char(' ') + time;
}

} // namespace

// With a badge the value, emphasis and colour are not used: the badge takes the value's place and
// m_value stays null. The label is stored as given; only the caption is put in capitals.
DetailField::DetailField(const QString &label, std::optional<QString> value, StatusBadge *badge, bool emphasis,
                         std::optional<QColor> color, QWidget *parent)
    : QWidget(parent)
    , m_label(label)
    , m_badge(badge)
{
    setMinimumWidth(120);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new ThemedText(label.toUpper(), [](const TavroThemeContext &t) {
        return t.textStyles().labelSmall.withSize(10.5).withWeight(600).withLetterSpacing(0.4).withColor(t.textMuted());
    }, this);
    caption->setMaxLines(1);
    column->addWidget(caption);
    if (m_badge) {
        // Callers create the badge without a parent; this makes the field its owner.
        m_badge->setParent(this);
        column->addWidget(m_badge, 0, Qt::AlignLeft);
    } else {
        // Only an absent value becomes "-"; an empty text stays empty. A colour passed in is used
        // under every theme, while without one the text takes the surface colour of the theme
        // handed to the callback.
        m_value = new ThemedText(value.value_or(QStringLiteral("-")), [emphasis, color](const TavroThemeContext &t) {
            return t.textStyles().bodyMedium.withWeight(emphasis ? 700 : 600).withColor(color.value_or(t.colors().onSurface));
        }, this);
        m_value->setMaxLines(2);
        column->addWidget(m_value);
    }
}

QString DetailField::valueText() const
{
    return m_value ? m_value->text() : QString();
}

ProductDetailsContent::ProductDetailsContent(OrcamentoItem item, std::optional<Pessoa> insertedBy,
                                             std::optional<Pessoa> cancelledBy, std::optional<TableCheckout> part,
                                             QWidget *parent)
    : QWidget(parent)
    , m_item(std::move(item))
{
    setObjectName(QStringLiteral("productDetailsContent"));
    // Read from the member from here on: the parameter was moved from in the initialiser list and
    // no longer holds the item's data.
    const OrcamentoItem &it = m_item;
    // An id with no known unit gives an empty text, so quantities then appear without a unit.
    const QString unit = unidadeEnumFromId(it.unidadeId).value_or(QString());

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *box = new ImageBox(this);
    row->addWidget(box, 0, Qt::AlignTop);

    // Created without a parent and adopted by the row near the end of the constructor. The widgets
    // put in it are therefore given their parent explicitly.
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *title = new ThemedText(it.descricao.value_or(QStringLiteral("N/A")), [](const TavroThemeContext &t) {
        return t.textStyles().bodyLarge.withSize(16).withWeight(700).withColor(t.colors().onSurface);
    }, this);
    title->setObjectName(QStringLiteral("detailsTitle"));
    column->addWidget(title);
    m_code = new ThemedText(QStringLiteral("Código ") + (it.produtoId ? QString::number(*it.produtoId) : QStringLiteral("-"))
                                + QStringLiteral(" · sequência ")
                                + (it.sequencia ? QString::number(*it.sequencia) : QStringLiteral("-")),
                            [](const TavroThemeContext &t) { return t.textStyles().bodySmall.withColor(t.textMuted()); },
                            this);
    m_code->setObjectName(QStringLiteral("detailsCode"));
    column->addWidget(m_code);
    column->addSpacing(8);

    m_flow = new QWidget(this);
    m_flow->setObjectName(QStringLiteral("detailsFields"));
    // The layout installs itself on m_flow. It must exist before the first addField, which reaches
    // it through m_flow->layout().
    new FlowLayout(20, 12, m_flow);
    column->addWidget(m_flow);

    // Passes an absent amount on as absent, so that the field shows "-" and not a zero price. The
    // quantity differs: without a value it is shown as 0.
    const auto money = [](const std::optional<double> &value) -> std::optional<QString> {
        return value ? std::optional<QString>(DoubleFormater::toMoney(*value)) : std::nullopt;
    };
    addField(new DetailField(QStringLiteral("Quantidade"),
                             InvoiceItemTile::plainDecimal(it.quantidade.value_or(0)) + QLatin1Char(' ') + unit));
    addField(new DetailField(QStringLiteral("Valor unitário"), money(it.valorUnitario)));
    addField(new DetailField(QStringLiteral("Total"), money(it.valorLiquido), nullptr, true));
    addField(new DetailField(QStringLiteral("Inserido por"), personText(it.funcionarioId, insertedBy)));
    addField(new DetailField(QStringLiteral("Inserido em"), insertedAt(it)));
    // An absent flag counts as not printed, which gives the amber badge.
    const bool printed = it.impresso.value_or(false);
    addField(new DetailField(QStringLiteral("Impressão"), std::nullopt,
                             new StatusBadge(printed ? QStringLiteral("Impresso") : QStringLiteral("Não impresso"),
                                             QColor::fromRgba(printed ? kGreen : kAmber))));
    // An absent flag counts as not cancelled. The field is then left out altogether, so field()
    // returns null for its label.
    if (it.cancelado.value_or(false)) {
        addField(new DetailField(QStringLiteral("Cancelado por"), personText(it.funcionarioCancelamentoId, cancelledBy),
                                 nullptr, false, QColor::fromRgba(kCancelledBy)));
    }
    // Tests whether an amount is present, not its size: a stored 0 still adds the field. The
    // origin shows "-" when its id is absent.
    if (it.qtdeTransferido) {
        addField(new DetailField(QStringLiteral("Transferência"),
                                 InvoiceItemTile::plainDecimal(*it.qtdeTransferido) + QLatin1Char(' ') + unit
                                     + QStringLiteral(" vindos do orçamento ")
                                     + (it.orcamentoOrigemId ? QString::number(*it.orcamentoOrigemId) : QStringLiteral("-"))));
    }
    // Part 3 of sale 88, once billed, reads "Parte #3 · venda 88 · paga"; before that it ends in
    // "em pagamento".
    if (part) {
        addField(new DetailField(QStringLiteral("Pagar parte"),
                                 QStringLiteral("Parte #") + (part->id ? QString::number(*part->id) : QStringLiteral("-"))
                                     + QStringLiteral(" · venda ")
                                     + (part->vendaId ? QString::number(*part->vendaId) : QStringLiteral("-"))
                                     + QStringLiteral(" · ")
                                     + (part->billed() ? QStringLiteral("paga") : QStringLiteral("em pagamento"))));
    }

    const QString observation = it.observacao.value_or(QString());
    // Absent and empty observations are treated alike: no notice is built and m_observation stays
    // null, which callers of observation() must expect.
    if (!observation.isEmpty()) {
        column->addSpacing(6);
        auto *notice = new ObservationNotice(observation, this);
        m_observation = notice->text();
        column->addWidget(notice);
    }
    // Takes up the spare height, so the texts stay together at the top when the dialog is taller
    // than they need.
    column->addStretch(1);
    row->addLayout(column, 1);

    // The placeholder shows until the picture's address is known, and stays without one.
    m_image = new AppImageWidget(std::nullopt, AppImageWidget::Fit::cover, kImageDecodeWidth);
    m_image->setObjectName(QStringLiteral("detailsImage"));
    box->setImage(m_image);
    // Without a product id there is nothing to look up, and the placeholder is final.
    if (!it.produtoId)
        return;
    // The lookup can outlast the dialog. The guarded pointer becomes null when the widget is
    // destroyed, and it is tested after the wait, before the widget is touched.
    QPointer<ProductDetailsContent> self(this);
    const qint64 productId = *it.produtoId;
    // The lambda captures nothing and receives its data as parameters on purpose: parameters are
    // copied into the coroutine's frame, whereas captures would live in the temporary lambda, gone
    // by the time the coroutine resumes.
    launchTask([](QPointer<ProductDetailsContent> self, qint64 productId) -> QCoro::Task<void> {
        std::optional<QString> address;
        try {
            address = co_await ImageRepository::getImageRouteByProductId(productId);
        } catch (...) {
            // No address: the placeholder stays.
        }
        if (self)
            self->showImage(address);
    }(self, productId), QStringLiteral("ProductDetailsContent"));
}

DetailField *ProductDetailsContent::field(const QString &label) const
{
    // Compares with the label as it was passed in, such as "Total", not with the capitals on
    // screen. The first match wins, and an unknown label gives null.
    for (DetailField *field : m_fields) {
        if (field->label() == label)
            return field;
    }
    return nullptr;
}

QString ProductDetailsContent::codeLine() const
{
    return m_code->text();
}

void ProductDetailsContent::addField(DetailField *field)
{
    // The fields are created without a parent, so this gives them their owner. The order of the
    // calls is both the order on screen and the order of fields().
    field->setParent(m_flow);
    m_flow->layout()->addWidget(field);
    m_fields.append(field);
}

void ProductDetailsContent::showImage(std::optional<QString> address)
{
    // Also reached after a failed lookup, with no address; the picture is then left as it is.
    if (address && !address->isEmpty())
        m_image->setAddress(address);
}

} // namespace vorda
