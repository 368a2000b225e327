/*
 * Declares a record whose members and JSON form both come from one field list.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// One report with its print settings, as the back office configures it.
struct ConfiguracaoRelatorioItem {
// The quoted key is what is read and written in JSON, so changing it alters the data format while
// the member name stays. A copias of 2.7 is read as 2, but a text "2" fails the read.
#define VORDA_CONFIGURACAO_RELATORIO_ITEM_FIELDS(X)                                             \
    X(id, qint64, "id")                                                                         \
    X(codigoRelatorio, QString, "codigoRelatorio")                                              \
    X(copias, qint64, "copias")                                                                 \
    X(destinoImpressao, qint64, "destinoImpressao")                                             \
    X(impressoraPadrao, QString, "impressoraPadrao")                                            \
    X(configuracaoRelatorioId, qint64, "configuracaoRelatorioId")                               \
    X(exibirConfigImpressao, bool, "exibirConfigImpressao")                                     \
    X(descricaoRelatorio, QString, "descricaoRelatorio")
    // Each row becomes an empty std::optional member.
    VORDA_CONFIGURACAO_RELATORIO_ITEM_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(ConfiguracaoRelatorioItem)
};

} // namespace vorda
