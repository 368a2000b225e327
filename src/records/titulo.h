#pragma once

#include "records/json_record.h"
#include "records/titulo_tipo_titulo.h"

namespace vorda {

// A payment title: a way of paying, such as cash, card or PIX. A title with every field
// absent stands in for one that is missing from the list.
struct Titulo {
#define VORDA_TITULO_FIELDS(X)                                                                  \
    X(id, qint64, "id")                                                                         \
    X(descricao, QString, "descricao")                                                          \
    X(codigoPdv, ::vorda::records::Json, "codigoPdv")                                           \
    X(gerenciadorTef, ::vorda::records::Json, "gerenciadorTef")                                 \
    X(inativo, bool, "inativo")                                                                 \
    X(tipoNfe, qint64, "tipoNfe")                                                               \
    X(contaCorrenteId, qint64, "contaCorrenteId")                                               \
    X(tipoRecebimento, qint64, "tipoRecebimento")                                               \
    X(tipoTitulo, qint64, "tipoTitulo")                                                         \
    X(exigirEmissaoNFCe, bool, "exigirEmissaoNFCe")                                             \
    X(gerarParcelas, bool, "gerarParcelas")
    VORDA_TITULO_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Titulo)

    // `tipoTitulo` as its member; absent when absent or not a known code.
    std::optional<TituloTipoTitulo> tipo() const { return tituloTipoTituloFromCode(tipoTitulo); }
};

} // namespace vorda
