/*
 * Declares the sale record together with the numeric codes that its state, lock and order type
 * fields carry. The members and JSON keys come from one field list, expanded here into data
 * members and in the .cpp into the JSON definitions. The side slot stands outside that list, so it
 * takes no part in the JSON. Code that wants an altered sale fills a Changes and calls copyWith,
 * which leaves the original untouched. The state codes stay plain integers in the record, and
 * isBilled interprets them without changing them.
 */
#pragma once

#include "records/json_record.h"
#include "records/side_slot.h"

namespace vorda {

// Sale states the station tells apart (`Orcamento::situacao`).
struct OrcamentoSituacao {
    // The codes are plain qint64 constants and not an enum, so the field can also hold a value
    // without a name here, such as 3 or 5. Such a value compares unequal to all of these
    // constants, and code that branches on the state needs a path for it.
    static constexpr qint64 aberto = 1;
    static constexpr qint64 faturado = 2;
    // The codes are not a scale of progress: fechamento is 4 and lies between the two billed codes
    // 2 and 6, so a test such as `situacao >= faturado` would wrongly count it as billed.
    static constexpr qint64 fechamento = 4;
    // Billed together with its fiscal note.
    static constexpr qint64 faturadoComNota = 6;

    // The one rule of a billed sale: billed through either road (2 or 6).
    static constexpr bool isBilled(const std::optional<qint64> &situacao)
    {
        // An optional equals a plain value only when it holds that value, so an absent `situacao`
        // gives false without a test of its own. Codes 2 and 6 give true, 1 and 4 give false.
        return situacao == faturado || situacao == faturadoComNota;
    }
};

// Lock states of a sale (`Orcamento::situacaoBloqueio`).
struct OrcamentoSituacaoBloqueio {
    // These codes share their numbers with OrcamentoSituacao but not their meaning: 2 is
    // fechamentoSolicitado here and faturado there. Both sets are qint64, so the compiler does not
    // notice a constant compared with the wrong field.
    static constexpr qint64 reaberto = 1;
    static constexpr qint64 fechamentoSolicitado = 2;
};

// Order types (`Orcamento::tipoPedido`).
struct OrcamentoTipoPedido {
    // A third, separate numbering: 4 is comanda here but fechamento in OrcamentoSituacao. Compare
    // these constants with `tipoPedido` alone.
    static constexpr qint64 balcao = 2;
    static constexpr qint64 comanda = 4;
    static constexpr qint64 mesa = 5;
    static constexpr qint64 ficha = 6;
};

// A sale or order: of a table, a card, a ticket, the counter or a delivery. Its items and
// payments are records of their own, read from their own replies.
struct Orcamento {
// Each entry gives the member, its value type and its JSON key. The key is written out because it
// need not match the member: `entregaUf` has the key "entregaUF", and JSON keys are
// case-sensitive, so making the two alike would change the format. Dates and times are separate
// text fields, for instance `dataEmissao` and `horaEmissao`.
#define VORDA_ORCAMENTO_FIELDS(X)                                                               \
    X(id, qint64, "id")                                                                         \
    X(empresaId, qint64, "empresaId")                                                           \
    X(clienteId, qint64, "clienteId")                                                           \
    X(vendedorId, qint64, "vendedorId")                                                         \
    X(faturadorId, qint64, "faturadorId")                                                       \
    X(dataEmissao, QString, "dataEmissao")                                                      \
    X(horaEmissao, QString, "horaEmissao")                                                      \
    X(dataFaturamento, QString, "dataFaturamento")                                              \
    X(horaFaturamento, QString, "horaFaturamento")                                              \
    X(valorProdutos, double, "valorProdutos")                                                   \
    X(valorServicos, double, "valorServicos")                                                   \
    X(percentualDesconto, double, "percentualDesconto")                                         \
    X(valorDesconto, double, "valorDesconto")                                                   \
    X(descontoItens, double, "descontoItens")                                                   \
    X(percentualAcrescimo, double, "percentualAcrescimo")                                       \
    X(valorAcrescimo, double, "valorAcrescimo")                                                 \
    X(valorBruto, double, "valorBruto")                                                         \
    X(valorLiquido, double, "valorLiquido")                                                     \
    X(valorPago, double, "valorPago")                                                           \
    X(valorIcmsSt, double, "valorIcmsSt")                                                       \
    X(entregaLogradouro, QString, "entregaLogradouro")                                          \
    X(entregaNumero, QString, "entregaNumero")                                                  \
    X(entregaBairro, QString, "entregaBairro")                                                  \
    X(entregaComplemento, QString, "entregaComplemento")                                        \
    X(entregaUf, QString, "entregaUF")                                                          \
    X(entregaCidadeId, qint64, "entregaCidadeId")                                               \
    X(situacao, qint64, "situacao")                                                             \
    X(clienteSemCadastro, bool, "clienteSemCadastro")                                           \
    X(clienteNome, QString, "clienteNome")                                                      \
    X(clienteCnpjCpf, QString, "clienteCnpjCpf")                                                \
    X(impresso, bool, "impresso")                                                               \
    X(numeroMesa, QString, "numeroMesa")                                                        \
    X(tipoPedido, qint64, "tipoPedido")                                                         \
    X(observacoes, QString, "observacoes")                                                      \
    X(numeroDocFiscal, QString, "numeroDocFiscal")                                              \
    X(planoPagamentoId, qint64, "planoPagamentoId")                                             \
    X(planoPagamento, QString, "planoPagamento")                                                \
    X(movimentoId, qint64, "movimentoId")                                                       \
    X(tipoMovimentacaoId, qint64, "tipoMovimentacaoId")                                         \
    X(vendaEntrega, bool, "vendaEntrega")                                                       \
    X(entregaObservacao, QString, "entregaObservacao")                                          \
    X(entregaTelefoneCliente, QString, "entregaTelefoneCliente")                                \
    X(situacaoBloqueio, qint64, "situacaoBloqueio")                                             \
    X(taxaServico, double, "taxaServico")                                                       \
    X(percentualTaxaServico, double, "percentualTaxaServico")                                   \
    X(conferido, bool, "conferido")                                                             \
    X(usuarioFechamentoId, qint64, "usuarioFechamentoId")                                       \
    X(valorInformado, double, "valorInformado")                                                 \
    X(guid, QString, "guid")                                                                    \
    X(clienteGuid, QString, "clienteGuid")                                                      \
    X(cancelado, bool, "cancelado")                                                             \
    X(removerTaxaServico, bool, "removerTaxaServico")                                           \
    X(entregaBairroId, qint64, "entregaBairroId")                                               \
    X(valorTaxaEntrega, double, "valorTaxaEntrega")                                             \
    X(romaneioId, qint64, "romaneioId")                                                         \
    X(valorTroco, double, "valorTroco")
    // Each entry becomes an optional member, which is what lets copyWith pass the fields to a
    // helper that takes std::optional. An absent `valorDesconto` is thus not the same as a
    // discount of 0, and an absent `cancelado` is not the same as false. Test a field, or choose a
    // default with value_or, before using its value.
    VORDA_ORCAMENTO_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Orcamento)

    // Kept beside the record, not read or written with it: the price engine's promotion total.
    records::SideSlot side{};

    // What copyWith may change. An absent member keeps the sale's value: a copy never
    // clears a field. Designated initialisers follow this (alphabetical) order.
    struct Changes {
        // Members left out of an initialiser start empty, so a caller names just what changes:
        // {.clienteId = 7, .tipoPedido = 5} turns the copy into a mesa order for client 7 and
        // keeps the rest. Fields without a member here, such as `clienteCnpjCpf` and
        // `clienteGuid`, are carried over from the old sale even when `clienteId` changes.
        std::optional<qint64> clienteId{};
        std::optional<QString> clienteNome{};
        std::optional<bool> clienteSemCadastro{};
        // This changes the district text alone; `entregaBairroId` has no member here and keeps its
        // value in the copy.
        std::optional<QString> entregaBairro{};
        std::optional<qint64> entregaCidadeId{};
        std::optional<QString> entregaLogradouro{};
        std::optional<QString> entregaNumero{};
        std::optional<QString> entregaTelefoneCliente{};
        std::optional<QString> entregaUf{};
        std::optional<QString> observacoes{};
        // The lock state can be changed through a copy, but `situacao` has no member here, so
        // copyWith by itself never turns an open sale into a billed one.
        std::optional<qint64> situacaoBloqueio{};
        std::optional<qint64> tipoPedido{};
    };

    // A new sale with every field copied and each given change applied; it starts without
    // side data.
    Orcamento copyWith(const Changes &changes) const;
};

} // namespace vorda
