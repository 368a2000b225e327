/*
 * Declares the person record, whose members and JSON keys come from one list that is expanded here
 * into data members and in the .cpp into the JSON definitions. New persons are built with create,
 * which takes the name apart from the other fields. Existing ones are altered with copyWith, which
 * reads a Changes and returns a second record, so the original stays as it was. The struct does
 * not check its values: documents, dates and addresses are held as given.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// A person of the back office: customer, employee or supplier alike.
struct Pessoa {
// Each entry gives the member, its value type and its JSON key. `cliente`, `funcionario` and
// `fornecedor` are three separate flags, so one person can be both customer and supplier, and code
// must not treat them as exclusive. `cnpjCpf`, `cep` and the phone numbers are text because
// leading zeros count in them: a cep "01000000" held as a number would shrink to 1000000. Creation
// and change times are split into a date text and an hour text, such as `criadoEm` and
// `criadoEmHora`.
#define VORDA_PESSOA_FIELDS(X)                                                                  \
    X(id, qint64, "id")                                                                         \
    X(cliente, bool, "cliente")                                                                 \
    X(funcionario, bool, "funcionario")                                                         \
    X(fornecedor, bool, "fornecedor")                                                           \
    X(razaoSocial, QString, "razaoSocial")                                                      \
    X(nomeFantasia, QString, "nomeFantasia")                                                    \
    X(cnpjCpf, QString, "cnpjCpf")                                                              \
    X(ieRg, QString, "ieRg")                                                                    \
    X(inscricaoMunicipal, QString, "inscricaoMunicipal")                                        \
    X(contato, QString, "contato")                                                              \
    X(dataNascimento, QString, "dataNascimento")                                                \
    X(estadoCivil, QString, "estadoCivil")                                                      \
    X(codigoPais, QString, "codigoPais")                                                        \
    X(pessoaGrupoId, qint64, "pessoaGrupoId")                                                   \
    X(logradouro, QString, "logradouro")                                                        \
    X(numero, QString, "numero")                                                                \
    X(complemento, QString, "complemento")                                                      \
    X(bairro, QString, "bairro")                                                                \
    X(cep, QString, "cep")                                                                      \
    X(uf, QString, "uf")                                                                        \
    X(cidadeId, qint64, "cidadeId")                                                             \
    X(telefone, QString, "telefone")                                                            \
    X(celular, QString, "celular")                                                              \
    X(fax, QString, "fax")                                                                      \
    X(email, QString, "email")                                                                  \
    X(limiteCredito, double, "limiteCredito")                                                   \
    X(limiteCreditoUtilizado, double, "limiteCreditoUtilizado")                                 \
    X(limiteCreditoSaldo, double, "limiteCreditoSaldo")                                         \
    X(filiacaoMae, QString, "filiacaoMae")                                                      \
    X(filiacaoPai, QString, "filiacaoPai")                                                      \
    X(conjugeNome, QString, "conjugeNome")                                                      \
    X(conjugeTelefone, QString, "conjugeTelefone")                                              \
    X(conjugeCelular, QString, "conjugeCelular")                                                \
    X(conjugeLocalTrabalho, QString, "conjugeLocalTrabalho")                                    \
    X(trabalhoEmpresa, QString, "trabalhoEmpresa")                                              \
    X(trabalhoDataAdmissao, QString, "trabalhoDataAdmissao")                                    \
    X(trabalhoRenda, double, "trabalhoRenda")                                                   \
    X(trabalhoCargo, QString, "trabalhoCargo")                                                  \
    X(usuario, QString, "usuario")                                                              \
    X(senhaVenda, QString, "senhaVenda")                                                        \
    X(senhaIdentificacao, QString, "senhaIdentificacao")                                        \
    X(grupoUsuarioId, qint64, "grupoUsuarioId")                                                 \
    X(naoContribuinteIcms, bool, "naoContribuinteIcms")                                         \
    X(ieProdutorRural, QString, "ieProdutorRural")                                              \
    X(observacao, QString, "observacao")                                                        \
    X(suframa, QString, "suframa")                                                              \
    X(reterIssqn, bool, "reterIssqn")                                                           \
    X(imagemId, qint64, "imagemId")                                                             \
    X(funLimiteDescontoAvista, double, "funLimiteDescontoAvista")                               \
    X(funLimiteDescontoAprazo, double, "funLimiteDescontoAprazo")                               \
    X(inativo, bool, "inativo")                                                                 \
    X(tipoPessoa, qint64, "tipoPessoa")                                                         \
    X(percentualComissaoVista, double, "percentualComissaoVista")                               \
    X(percentualComissaoPrazo, double, "percentualComissaoPrazo")                               \
    X(pessoaRegiaoId, qint64, "pessoaRegiaoId")                                                 \
    X(guid, QString, "guid")                                                                    \
    X(imagemGuid, QString, "imagemGuid")                                                        \
    X(criadoEm, QString, "criadoEm")                                                            \
    X(criadoPor, qint64, "criadoPor")                                                           \
    X(modificadoEm, QString, "modificadoEm")                                                    \
    X(modificadoPor, qint64, "modificadoPor")                                                   \
    X(bairroId, qint64, "bairroId")                                                             \
    X(inadimplente, bool, "inadimplente")                                                       \
    X(kmDistancia, double, "kmDistancia")                                                       \
    X(codigoGeral, QString, "codigoGeral")                                                      \
    X(modificadoEmHora, QString, "modificadoEmHora")                                            \
    X(criadoEmHora, QString, "criadoEmHora")                                                    \
    X(criadoPorUsuario, QString, "criadoPorUsuario")                                            \
    X(modificadoPorUsuario, QString, "modificadoPorUsuario")
    // Each entry becomes an optional member, in list order. For the flags this gives three states,
    // so an absent `inativo` is neither true nor false, and the reader must choose what it means.
    // The order matters to callers of create: designated initialisers have to follow it, so
    // `.logradouro` comes before `.telefone`, and moving an entry can break such calls at compile
    // time.
    VORDA_PESSOA_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Pessoa)

    // The fields a copy may change; an absent one keeps the current value.
    struct Changes {
        // Initialisers must follow this alphabetical order, which differs from the order of the
        // record: {.bairro = ..., .uf = ...} compiles and the reverse does not. A new member here
        // also needs its own take line in copyWith, or it has no effect. `bairroId` is not among
        // the members, so a copy with a new `bairro` keeps the old `bairroId`.
        std::optional<QString> bairro{};
        // `cidadeId` and `uf` are changed separately. A move to a city in another state needs
        // both, because nothing derives one from the other.
        std::optional<qint64> cidadeId{};
        std::optional<QString> cnpjCpf{};
        std::optional<QString> ieRg{};
        std::optional<QString> logradouro{};
        std::optional<QString> numero{};
        // Giving std::nullopt here means no change, so copyWith cannot remove a name. To clear a
        // field, reset it on the returned copy, whose members are public.
        std::optional<QString> razaoSocial{};
        std::optional<QString> uf{};
    };

    // A person named by its first argument (which may be absent), with the other fields
    // taken from `fields`: Pessoa::create(name, {.logradouro = ..., .telefone = ...}).
    static Pessoa create(std::optional<QString> razaoSocial, Pessoa fields);
    // Passes a default-constructed Pessoa to the two-argument form, so that form is the one place
    // where the name is set. The flags `cliente`, `funcionario` and `fornecedor` are not set by
    // either form; the caller gives them in `fields` or sets them on the result.
    static Pessoa create(std::optional<QString> razaoSocial);

    // The copy keeps each field that Changes does not cover, including `id` and `guid`, so it
    // still stands for the same person and not for a new one. `modificadoEm` and `modificadoPor`
    // are carried over too and are not brought up to date. With an empty Changes the result is a
    // plain copy.
    Pessoa copyWith(const Changes &changes) const;
};

} // namespace vorda
