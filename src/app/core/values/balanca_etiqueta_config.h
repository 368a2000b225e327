#pragma once

#include "app/core/values/balanca_tipo_captura.h"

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

    friend bool operator==(const BalancaEtiquetaConfig &, const BalancaEtiquetaConfig &) = default;
};

} // namespace vorda
