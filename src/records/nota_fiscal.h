/*
 * Holds a fiscal note as a flat record whose members come from one macro list, together with the
 * set of changes from which an altered copy is made. The list is expanded here into members and in
 * nota_fiscal.cpp into the JSON code, so name, type and key are stated once. A second, shorter
 * list becomes the optional members of NotaFiscalChanges, a compile-time check of their types
 * against the note's, and the assignments inside copyWith. A caller fills in a NotaFiscalChanges,
 * passes it to copyWith and receives a new note, while the one it started from stays as it was.
 */
#pragma once

#include "records/json_record.h"
#include "records/nota_fiscal_doc_ref.h"
#include "records/nota_fiscal_fatura.h"
#include "records/nota_fiscal_item.h"
#include "records/nota_fiscal_reboque.h"
#include "records/nota_fiscal_situacao.h"

namespace vorda {

// Declared ahead because copyWith names this type before its definition further down. A reference
// parameter needs no complete type, so the declaration is enough inside NotaFiscal. A call with a
// braced list does need the full definition, which this header supplies below. The members of
// NotaFiscalChanges do not use NotaFiscal, so neither struct contains the other.
struct NotaFiscalChanges;

// A fiscal note of the back office, NF-e or NFC-e, with its item lines, instalments,
// trailers and referenced documents.
//
// `numero`, `empresa` and `destinatario` are kept exactly as the server sent them (the
// number arrives as text or as a number depending on the endpoint) and written back
// unchanged; a caller that needs the number as a number converts it itself.
struct NotaFiscal {
// Each entry is the member's name, its value type and its JSON key. A type with a comma of its
// own, such as std::map<QString, qint64>, would be split into two macro arguments and break the
// list; the vectors here have none. Dates and times are plain text, so code that compares or
// computes with them has to parse them first. Amounts are binary doubles: 0.1 + 0.2 gives
// 0.30000000000000004, so totals should not be compared for exact equality. Nothing in this struct
// recomputes a total such as valorNota from `itens`; each is a field of its own.
#define VORDA_NOTA_FISCAL_FIELDS(X)                                                         \
    X(id, qint64, "id")                                                                     \
    X(empresaId, qint64, "empresaId")                                                       \
    X(dFeSerieId, qint64, "dFeSerieId")                                                     \
    X(tipoMovimentacaoId, qint64, "tipoMovimentacaoId")                                     \
    X(orcamentoId, qint64, "orcamentoId")                                                   \
    X(naturezaOperacao, QString, "naturezaOperacao")                                        \
    X(modelo, qint64, "modelo")                                                             \
    X(numero, records::Json, "numero")                                                      \
    X(situacao, qint64, "situacao")                                                         \
    X(textoSituacaoCor, QString, "textoSituacaoCor")                                        \
    X(tipo, qint64, "tipo")                                                                 \
    X(dataEmissao, QString, "dataEmissao")                                                  \
    X(dataEntSai, QString, "dataEntSai")                                                    \
    X(horaEntSai, QString, "horaEntSai")                                                    \
    X(finalidade, qint64, "finalidade")                                                     \
    X(tipoEmissao, qint64, "tipoEmissao")                                                   \
    X(indicadorPresencaConsumidor, qint64, "indicadorPresencaConsumidor")                   \
    X(valorDesconto, double, "valorDesconto")                                               \
    X(valorDespesas, double, "valorDespesas")                                               \
    X(valorFrete, double, "valorFrete")                                                     \
    X(valorSeguro, double, "valorSeguro")                                                   \
    X(valorServicos, double, "valorServicos")                                               \
    X(valorProdutos, double, "valorProdutos")                                               \
    X(valorNota, double, "valorNota")                                                       \
    X(valorPago, double, "valorPago")                                                       \
    X(valorTroco, double, "valorTroco")                                                     \
    X(baseICMS, double, "baseICMS")                                                         \
    X(valorICMS, double, "valorICMS")                                                       \
    X(baseICMSST, double, "baseICMSST")                                                     \
    X(valorICMSST, double, "valorICMSST")                                                   \
    X(basePIS, double, "basePIS")                                                           \
    X(valorPIS, double, "valorPIS")                                                         \
    X(baseCOFINS, double, "baseCOFINS")                                                     \
    X(valorCOFINS, double, "valorCOFINS")                                                   \
    X(totalTributos, double, "totalTributos")                                               \
    X(valorICMSDesonerado, double, "valorICMSDesonerado")                                   \
    X(valorCreditoICMS, double, "valorCreditoICMS")                                         \
    X(aliquotaCreditoICMS, double, "aliquotaCreditoICMS")                                   \
    X(consumidorFinal, bool, "consumidorFinal")                                             \
    X(destinatarioId, qint64, "destinatarioId")                                             \
    X(destinatarioNome, QString, "destinatarioNome")                                        \
    X(destinatarioCNPJCPF, QString, "destinatarioCNPJCPF")                                  \
    X(destinatarioIE, QString, "destinatarioIE")                                            \
    X(destinatarioLogradouro, QString, "destinatarioLogradouro")                            \
    X(destinatarioNumero, QString, "destinatarioNumero")                                    \
    X(destinatarioBairro, QString, "destinatarioBairro")                                    \
    X(destinatarioCEP, QString, "destinatarioCEP")                                          \
    X(destinatarioUF, QString, "destinatarioUF")                                            \
    X(destinatarioCidadeId, qint64, "destinatarioCidadeId")                                 \
    X(destinatarioTelefone, QString, "destinatarioTelefone")                                \
    X(destinatarioCodigoPais, QString, "destinatarioCodigoPais")                            \
    X(destinatarioNaoContribuinte, bool, "destinatarioNaoContribuinte")                     \
    X(chaveAcesso, QString, "chaveAcesso")                                                  \
    X(protocolo, QString, "protocolo")                                                      \
    X(protocoloDH, QString, "protocoloDH")                                                  \
    X(cstat, qint64, "cstat")                                                               \
    X(justificativaCancelamento, QString, "justificativaCancelamento")                      \
    X(protocoloCancelamento, QString, "protocoloCancelamento")                              \
    X(cancelamentoData, QString, "cancelamentoData")                                        \
    X(cancelamentoHora, QString, "cancelamentoHora")                                        \
    X(cancelamentoUsuarioId, qint64, "cancelamentoUsuarioId")                               \
    X(modalidadeFrete, qint64, "modalidadeFrete")                                           \
    X(infoContribuinte, QString, "infoContribuinte")                                        \
    X(infoFisco, QString, "infoFisco")                                                      \
    X(retornoWebService, QString, "retornoWebService")                                      \
    X(tipoImpressao, qint64, "tipoImpressao")                                               \
    X(cnf, qint64, "cnf")                                                                   \
    X(pesoBruto, double, "pesoBruto")                                                       \
    X(pesoLiquido, double, "pesoLiquido")                                                   \
    X(quantidadeVolumes, double, "quantidadeVolumes")                                       \
    X(valorICMSUFDestino, double, "valorICMSUFDestino")                                     \
    X(valorICMSUFRemetente, double, "valorICMSUFRemetente")                                 \
    X(marca, QString, "marca")                                                              \
    X(especie, QString, "especie")                                                          \
    X(numeracao, QString, "numeracao")                                                      \
    X(ufEmbarque, QString, "ufEmbarque")                                                    \
    X(localEmbarque, QString, "localEmbarque")                                              \
    X(localDespacho, QString, "localDespacho")                                              \
    X(serieNFe, QString, "serieNFe")                                                        \
    X(destinoOperacao, qint64, "destinoOperacao")                                           \
    X(transportadoraId, qint64, "transportadoraId")                                         \
    X(veiculoPlaca, QString, "veiculoPlaca")                                                \
    X(veiculoUF, QString, "veiculoUF")                                                      \
    X(veiculoRNTRC, QString, "veiculoRNTRC")                                                \
    X(manual, bool, "manual")                                                               \
    X(ufConsumo, QString, "ufConsumo")                                                      \
    X(semPagamento, bool, "semPagamento")                                                   \
    X(cancelamentoUsuarioNome, QString, "cancelamentoUsuarioNome")                          \
    X(destinatarioIdEstrangeiro, QString, "destinatarioIdEstrangeiro")                      \
    X(envioSistemaDominio, bool, "envioSistemaDominio")                                     \
    X(nomeEntrega, QString, "nomeEntrega")                                                  \
    X(cnpjCpfEntrega, QString, "cnpjCpfEntrega")                                            \
    X(emailEntrega, QString, "emailEntrega")                                                \
    X(logradouroEntrega, QString, "logradouroEntrega")                                      \
    X(numeroEntrega, QString, "numeroEntrega")                                              \
    X(bairroEntrega, QString, "bairroEntrega")                                              \
    X(ufEntrega, QString, "ufEntrega")                                                      \
    X(cidadeEntregaId, qint64, "cidadeEntregaId")                                           \
    X(cepEntrega, QString, "cepEntrega")                                                    \
    X(paisEntrega, QString, "paisEntrega")                                                  \
    X(complementoEntrega, QString, "complementoEntrega")                                    \
    X(telefoneEntrega, QString, "telefoneEntrega")                                          \
    X(indicadorIntermediador, qint64, "indicadorIntermediador")                             \
    X(permitirEdicao, bool, "permitirEdicao")                                               \
    X(baseIRRF, double, "baseIRRF")                                                         \
    X(valorIRRF, double, "valorIRRF")                                                       \
    X(faturas, std::vector<NotaFiscalFatura>, "faturas")                                    \
    X(reboques, std::vector<NotaFiscalReboque>, "reboques")                                 \
    X(itens, std::vector<NotaFiscalItem>, "itens")                                          \
    X(documentosReferenciados, std::vector<NotaFiscalDocRef>, "documentosReferenciados")    \
    X(empresa, records::Json, "empresa")                                                    \
    X(destinatario, records::Json, "destinatario")                                          \
    X(xmlnfe, QString, "xmlnfe")
    // Declares the members in list order, which is also the order of their construction. The
    // fields repeated in NotaFiscalChanges are std::optional of the listed type, as the
    // static_assert in nota_fiscal.cpp demands. For them an absent value is distinct from 0, false
    // or an empty string, and reading one with `*` while it is absent is undefined behaviour, so
    // test it first or use value_or. The element types of the vectors come from the record headers
    // included above.
    VORDA_NOTA_FISCAL_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(NotaFiscal)

    // Codes of `modelo`.
    static constexpr qint64 modeloNfe = 1;
    // Compare `modelo` with these two constants, not with 55 and 65, the model numbers that NF-e
    // and NFC-e carry in the tax authority's own layout. Nothing in this struct limits `modelo` to
    // the two codes, so code that finds it is not modeloNfe must not conclude that it is
    // modeloNfce.
    static constexpr qint64 modeloNfce = 2;

    // The state as a member of NotaFiscalSituacao; absent for an absent or unknown code.
    std::optional<NotaFiscalSituacao> situacaoEnum() const
    {
        // The lookup runs on each call and nothing is cached, so the result follows `situacao`
        // when that field is assigned. An unknown code is not lost: it stays in `situacao` as the
        // number received, while this returns an absent value. A caller that must tell an unknown
        // code from a missing one has to look at `situacao` itself, because both give the same
        // result here.
        return notaFiscalSituacaoFromCode(situacao);
    }

    // A new note with every field of this one, each change given with a value replacing its
    // field. A change left out or absent keeps the field: it never clears one.
    NotaFiscal copyWith(const NotaFiscalChanges &changes) const;
};

// The fields that NotaFiscal::copyWith may replace, in the order of its parameters:
//   note.copyWith({.dFeSerieId = serieId, .serieNFe = serie})
struct NotaFiscalChanges {
// Each name must also be a field of NotaFiscal, with the same type. Were orcamentoId listed here
// as double, the static_assert would stop the build; without that check the assignment in copyWith
// would compile and turn 12.7 into 12. A new entry is all that a further replaceable field needs,
// since the member, the check and the assignment are expanded from it. The third argument is not
// used by those three expansions. Fields outside the list, such as `itens` or `valorPago`, are
// carried over unchanged, and a caller can set them on the returned copy.
#define VORDA_NOTA_FISCAL_CHANGE_FIELDS(X)                                                  \
    X(destinatarioId, qint64, "destinatarioId")                                             \
    X(destinatarioIE, QString, "destinatarioIE")                                            \
    X(destinatarioNaoContribuinte, bool, "destinatarioNaoContribuinte")                     \
    X(destinatarioNome, QString, "destinatarioNome")                                        \
    X(destinatarioCNPJCPF, QString, "destinatarioCNPJCPF")                                  \
    X(destinatarioLogradouro, QString, "destinatarioLogradouro")                            \
    X(destinatarioNumero, QString, "destinatarioNumero")                                    \
    X(destinatarioBairro, QString, "destinatarioBairro")                                    \
    X(destinatarioCidadeId, qint64, "destinatarioCidadeId")                                 \
    X(destinatarioUF, QString, "destinatarioUF")                                            \
    X(destinatarioTelefone, QString, "destinatarioTelefone")                                \
    X(empresaId, qint64, "empresaId")                                                       \
    X(naturezaOperacao, QString, "naturezaOperacao")                                        \
    X(tipoImpressao, qint64, "tipoImpressao")                                               \
    X(valorNota, double, "valorNota")                                                       \
    X(orcamentoId, qint64, "orcamentoId")                                                   \
    X(dFeSerieId, qint64, "dFeSerieId")                                                     \
    X(serieNFe, QString, "serieNFe")
// The empty default lets a caller name just what it changes. With copyWith({.valorNota = 0.0}) the
// member valorNota holds a value, so the copy's amount becomes 0, while the other members are
// empty and their fields are kept. Passing an optional that is itself empty has the same effect as
// leaving the member out, so a caller can hand on a value it may not have without testing it.
#define VORDA_NOTA_FISCAL_CHANGE_FIELD(name, type, key) std::optional<type> name = std::nullopt;
    // The members follow the order of the list, and designated initializers must follow it too:
    // {.serieNFe = serie, .dFeSerieId = serieId} does not compile, because dFeSerieId is declared
    // first. Moving an entry can therefore break callers. The struct has to remain an aggregate
    // for such calls, so it must not gain a constructor or private members. The one-field helper
    // is dropped after this expansion, but the list macro stays defined because nota_fiscal.cpp
    // expands it again.
    VORDA_NOTA_FISCAL_CHANGE_FIELDS(VORDA_NOTA_FISCAL_CHANGE_FIELD)
#undef VORDA_NOTA_FISCAL_CHANGE_FIELD
};

} // namespace vorda
