#pragma once

#include "records/json_record.h"
#include "records/side_slot.h"

namespace vorda {

// A company the station can operate for. Its default price kind ("tipoPrecoPadrao") is not
// part of it: the price engine reads that beside the company.
struct Empresa {
#define VORDA_EMPRESA_FIELDS(X)                                                                 \
    X(id, qint64, "id")                                                                         \
    X(nomeFantasia, QString, "nomeFantasia")                                                    \
    X(razaoSocial, QString, "razaoSocial")                                                      \
    X(cnpjCpf, QString, "cnpjCpf")                                                              \
    X(ieRg, QString, "ieRg")                                                                    \
    X(inscricaoMunicipal, QString, "inscricaoMunicipal")                                        \
    X(regimeTributario, qint64, "regimeTributario")                                             \
    X(logradouro, QString, "logradouro")                                                        \
    X(numero, QString, "numero")                                                                \
    X(cep, QString, "cep")                                                                      \
    X(bairro, QString, "bairro")                                                                \
    X(uf, QString, "uf")                                                                        \
    X(cidadeId, qint64, "cidadeId")                                                             \
    X(telefone, QString, "telefone")                                                            \
    X(celular, QString, "celular")                                                              \
    X(regimeEspecialTributacao, qint64, "regimeEspecialTributacao")                             \
    X(cnae, QString, "cnae")                                                                    \
    X(contadorId, qint64, "contadorId")                                                         \
    X(tipoPessoa, qint64, "tipoPessoa")                                                         \
    X(codigoGeral, QString, "codigoGeral")                                                      \
    X(imagemGuid, QString, "imagemGuid")
    VORDA_EMPRESA_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Empresa)

    // Kept beside the record, not read or written with it: the price engine's wholesale-by-default mark.
    records::SideSlot side{};
};

// The name under which a company is shown.
struct EmpresaDisplayName {
    // The trimmed trade name when not empty, else the trimmed legal name when not empty,
    // else "N/A".
    static QString displayName(const Empresa &empresa);
};

} // namespace vorda
