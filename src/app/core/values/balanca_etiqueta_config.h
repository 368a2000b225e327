#pragma once

#include "app/core/values/balanca_tipo_captura.h"

#include <QString>
#include <QtGlobal>

#include <utility>

namespace vorda {

// The scale-label barcode layout as the back office configures it. Positions count
// from 1. Built by the global state from the settings at sign-in.
struct BalancaEtiquetaConfig {
    int tamanhoTotal = 0;          // digits of a label
    int prefixo = 0;               // the number every label begins with
    BalancaTipoCaptura tipoCaptura = BalancaTipoCaptura::valor;
    int inicioCodigo = 2;          // first digit of the product code
    int inicioIdentificacao = 8;   // first digit of the weight or price
    int tamanhoIdentificacao = 4;  // digits of the weight or price
    int tamanhoCodigoProduto = 0;  // digits of the product code
    int casasDecimais = 2;         // how many of the weight or price digits are decimals

    // The layout can be used: at most 64 digits, the prefix shorter than the label, both
    // fields non-empty, after the prefix, inside the label and apart, at most 6 decimals.
    bool isConfigured() const;
    // The scanned text is a label of this layout: a usable layout, exactly its length,
    // beginning with the prefix's digits, digits only.
    bool isProdutoBalanca(const QString &code) const;
    // The product code and the weight (kg) or price of a label. Fails with a FormatError:
    // "Etiqueta de balança ou configuração inválida." for a text that is no label of this
    // layout, "A etiqueta deve informar produto e peso/valor positivos." when either field
    // is 0, and "Etiqueta de balança com número longo demais." when a field does not fit
    // a whole number.
    std::pair<qint64, double> extrairDados(const QString &code) const;

    friend bool operator==(const BalancaEtiquetaConfig &, const BalancaEtiquetaConfig &) = default;
};

} // namespace vorda
