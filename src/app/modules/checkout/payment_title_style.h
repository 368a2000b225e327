#pragma once

#include "records/titulo.h"
#include "records/titulo_tipo_titulo.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>
#include <utility>

class QWidget;

namespace vorda {

class TintedIconTile;

// The kind, icon and short subtitle of a payment title by its `tipoTitulo`.
class PaymentTitleStyle {
public:
    // Lower-case fragments of a kind's name and their icons, searched in this order.
    static const std::pair<const char *, const char *> iconRelations[7];
    static constexpr const char *kOtherIcon = "assets/icons/other.svg";

    // None for an absent code or one not above 0; every code of 19 and above is the last kind.
    static std::optional<TituloTipoTitulo> typeOf(std::optional<qint64> tipoTitulo);
    // The icon asset ("assets/icons/pix.svg"): the first fragment of iconRelations in the
    // kind's name; the other icon without a kind or a fragment.
    static QString iconOf(std::optional<qint64> tipoTitulo);
    // The icon drawn size x size, the whole shape in `color` (source-in).
    static QImage icon(std::optional<qint64> tipoTitulo, const QColor &color, qreal size, qreal devicePixelRatio = 1.0);
    // The icon on a tinted tile (radius 10, not solid): selected, tinted with the theme's
    // primary colour and the icon in its soft text tint; else untinted, the icon in the
    // secondary text colour.
    static TintedIconTile *tile(QWidget *parent, std::optional<qint64> tipoTitulo, qreal padding = 10,
                                bool selected = false, qreal size = 20);
    // "com troco", "cartão de débito", "boleto · parcelado"...
    static QString subtitleOf(const Titulo &title);
};

} // namespace vorda
