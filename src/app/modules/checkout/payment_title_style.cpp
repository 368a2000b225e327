/*
 * Turns a payment title's numeric code into a kind, and the kind into an icon or a short
 * Portuguese subtitle. Both ways start at typeOf, so they agree on which codes have no kind and on
 * how high codes are capped. The image and the tile both take their picture from iconOf, and the
 * tile redraws it in the colour it is handed at each painting.
 */
#include "app/modules/checkout/payment_title_style.h"

#include "design/atoms/badges.h"
#include "design/theme/svg_gen_image.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>

#include <algorithm>

namespace vorda {

// The order matters because the first fragment found wins: a name holding both "credito" and
// "vale" gets the credit card, not the ticket. Fragments must be lower case, since iconOf lowers
// the name before searching.
const std::pair<const char *, const char *> PaymentTitleStyle::iconRelations[7] = {
    {"credito", "assets/icons/credit_card.svg"}, {"debito", "assets/icons/credit_card.svg"},
    {"dinheiro", "assets/icons/money.svg"},      {"duplicata", "assets/icons/other.svg"},
    {"pix", "assets/icons/pix.svg"},             {"boleto", "assets/icons/bank_slip.svg"},
    {"vale", "assets/icons/ticket.svg"},
};

std::optional<TituloTipoTitulo> PaymentTitleStyle::typeOf(std::optional<qint64> tipoTitulo)
{
    if (!tipoTitulo || *tipoTitulo <= 0)
        return std::nullopt;
    // The cap is applied in 64 bits, before the conversion to a kind, so a very large code cannot
    // wrap round to a lower one. A code of 25, for example, is looked up as 19.
    return tituloTipoTituloFromCode(std::min<qint64>(*tipoTitulo, tituloTipoTituloCode(TituloTipoTitulo::pagamentoPosterior)));
}

QString PaymentTitleStyle::iconOf(std::optional<qint64> tipoTitulo)
{
    const std::optional<TituloTipoTitulo> kind = typeOf(tipoTitulo);
    if (!kind)
        return QString::fromLatin1(kOtherIcon);
    const QString name = tituloTipoTituloName(*kind).toLower();
    for (const auto &[fragment, asset] : iconRelations) {
        // A match anywhere in the name is enough, so "duplicatamercantil" would be found by
        // "duplicata".
        if (name.contains(QLatin1String(fragment)))
            return QString::fromLatin1(asset);
    }
    return QString::fromLatin1(kOtherIcon);
}

QImage PaymentTitleStyle::icon(std::optional<qint64> tipoTitulo, const QColor &color, qreal size, qreal devicePixelRatio)
{
    return SvgGenImage(iconOf(tipoTitulo)).image(ColorFilter{color}, size, size, devicePixelRatio);
}

// The tile is created as a child of `parent`, which owns it. `parent` must not be null when
// `selected` is set, as the theme is looked up through it.
TintedIconTile *PaymentTitleStyle::tile(QWidget *parent, std::optional<qint64> tipoTitulo, qreal padding, bool selected,
                                        qreal size)
{
    auto *tile = new TintedIconTile(AppIcon{}, parent);
    tile->setRadius(10);
    tile->setSolid(false);
    tile->setInset(padding);
    tile->setIconSize(size);
    if (selected)
        tile->setColor(TavroThemeContext::of(parent).colors().primary);
    const SvgGenImage picture(iconOf(tipoTitulo));
    // The picture is captured by value because the tile calls this function long after tile() has
    // returned.
    tile->setCustomIcon([picture](QPainter &painter, const QRectF &inner, qreal iconSize, const QColor &color) {
        // A square centred in the inner area: for an inner area of 40 x 40 and an icon of 20 it
        // starts 10 from each edge.
        const QRectF target(inner.center().x() - iconSize / 2, inner.center().y() - iconSize / 2, iconSize, iconSize);
        // Tinted on an image of its own, so the source-in blend does not reach the tile.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawImage(target, picture.image(ColorFilter{color}, iconSize, iconSize, ratio));
    });
    return tile;
}

QString PaymentTitleStyle::subtitleOf(const Titulo &title)
{
    const std::optional<TituloTipoTitulo> kind = typeOf(title.tipoTitulo);
    // An absent flag counts as no instalments. It changes the subtitle of credit cards and bank
    // slips only.
    const bool instalments = title.gerarParcelas.value_or(false);
    if (!kind)
        return QStringLiteral("outros");
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a new kind that has no subtitle here.
    switch (*kind) {
    case TituloTipoTitulo::dinheiro: return QStringLiteral("com troco");
    case TituloTipoTitulo::cheque: return QStringLiteral("cheque");
    case TituloTipoTitulo::cartaocredito:
        return instalments ? QStringLiteral("cartão · parcelado") : QStringLiteral("cartão de crédito");
    case TituloTipoTitulo::cartaodebito: return QStringLiteral("cartão de débito");
    case TituloTipoTitulo::creditoloja: return QStringLiteral("crédito da loja");
    case TituloTipoTitulo::valealimentacao:
    case TituloTipoTitulo::valerefeicao:
    case TituloTipoTitulo::valepresente:
    case TituloTipoTitulo::valecombustivel:
    case TituloTipoTitulo::valecredito: return QStringLiteral("vale");
    case TituloTipoTitulo::duplicatamercantil: return QStringLiteral("a prazo");
    case TituloTipoTitulo::boletobancario:
        return instalments ? QStringLiteral("boleto · parcelado") : QStringLiteral("boleto");
    case TituloTipoTitulo::sempagamento: return QStringLiteral("sem pagamento");
    case TituloTipoTitulo::outro: return QStringLiteral("outros");
    case TituloTipoTitulo::depositobancario: return QStringLiteral("depósito");
    case TituloTipoTitulo::pagamentoinstantaneopix: return QStringLiteral("instantâneo");
    case TituloTipoTitulo::transferenciabancaria: return QStringLiteral("transferência");
    case TituloTipoTitulo::programadefidelidade: return QStringLiteral("fidelidade");
    case TituloTipoTitulo::pagamentoPosterior: return QStringLiteral("pagamento posterior");
    }
    // Reached only by a value that matches none of the cases; it reads the same as a title without
    // a kind.
    return QStringLiteral("outros");
}

} // namespace vorda
