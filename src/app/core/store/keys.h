/*
 * Names the entries of the two boxes once, as macro lists, from which the enums here and the text
 * tables and vectors in keys.cpp are generated. A list applies the macro it is given to each
 * member, so one new X(...) line adds a member to all of them at once. keyText leads from a member
 * to its store key, and the two FromText functions lead back. Renaming a member changes its store
 * key, so a value saved under the old name is no longer found.
 */
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace vorda {

// The station's settings, stored in the box "defaultDb" under "Keys.<member>".
#define VORDA_KEYS_MEMBERS(X)                                                                   \
    /* setup and operator */                                                                   \
    X(configured)                                                                              \
    X(imageRoute)                                                                              \
    X(employeeId)                                                                              \
    X(employeeName)                                                                            \
    X(employeeIdAccountId)                                                                     \
    X(companyId)                                                                               \
    X(currentFastCashId)                                                                       \
    /* copied from the back office's configuration at each sign-in */                           \
    X(clientePadraoId)                                                                         \
    X(clientePadraoRazaoSocial)                                                                \
    X(habilitarControlePedido)                                                                 \
    X(vendaHabilitarMesa)                                                                      \
    X(vendaHabilitarComanda)                                                                   \
    X(vendaHabilitarFicha)                                                                     \
    X(casasDecimaisValor)                                                                      \
    X(casasDecimaisQuantidade)                                                                 \
    X(tempoEsperaPesquisaProduto)                                                              \
    X(habilitarEmissaoNFCe)                                                                    \
    X(exigirEmissaoNFCe)                                                                       \
    X(impressoraMargemDireita)                                                                 \
    X(impressoraMargemEsquerda)                                                                \
    X(tipoControlePedidoPadrao)                                                                \
    X(pedidoTaxaServico)                                                                       \
    X(balancaEtiquetaTamanhoTotal)                                                             \
    X(balancaEtiquetaPrefixo)                                                                  \
    X(balancaEtiquetaTipoCaptura)                                                              \
    X(balancaEtiquetaInicioCodigo)                                                             \
    X(balancaEtiquetaInicioIdentificacao)                                                      \
    X(balancaEtiquetaTamanhoIdentificacao)                                                     \
    X(balancaEtiquetaTamanhoCodigoProduto)                                                     \
    X(balancaEtiquetaCasasDecimais)                                                            \
    /* station preferences */                                                                  \
    X(updateDelay)                                                                             \
    X(totalTables)                                                                             \
    X(totalCards)                                                                              \
    X(isFixedCardAmount)                                                                       \
    X(confirmCloseInvoice)                                                                     \
    X(exibirProdutosEsgotados)                                                                 \
    X(mostrarDialogoInfoNfce)                                                                  \
    X(faturarSemNfceAcao)                                                                      \
    X(hasPriceConversion)                                                                      \
    X(hasPriceConversionAmountFocus)                                                           \
    X(impressoraMargemTopo)                                                                    \
    X(defaultPrinter)                                                                          \
    X(memoryPrinter)                                                                           \
    X(tipoControlePedido)                                                                      \
    X(balanceEnabled)                                                                          \
    X(balanceAutoCapture)                                                                      \
    X(balanceModel)                                                                            \
    X(balanceBrand)                                                                            \
    X(balanceConnectionUrl)                                                                    \
    X(balancePort)                                                                             \
    X(balanceSpeed)                                                                            \
    X(balanceTimeout)                                                                          \
    X(balanceCaptureTimeout)                                                                   \
    /* window and shell */                                                                     \
    X(isDarkThemeMode)                                                                         \
    X(telaCheia)                                                                               \
    X(sidebarExpanded)

// The connection data, stored in the box "client" under "ClientKeys.<member>".
#define VORDA_CLIENT_KEYS_MEMBERS(X)                                                            \
    X(baseUrl)                                                                                 \
    X(conta)                                                                                   \
    X(token)                                                                                   \
    X(usuario)                                                                                 \
    X(senha)

// Turns a list entry into an enumerator: X(configured) becomes "configured,", and C++ accepts the
// comma left after the last one. One macro serves both enums because it adds no prefix, unlike the
// text macros in keys.cpp. It is undefined after use to keep the name out of including files,
// while the two lists stay defined because keys.cpp expands them again.
#define VORDA_KEYS_ENUM_MEMBER(name) name,

// The members take their values from list order, starting at 0: configured is 0, imageRoute is 1.
// textOf in keys.cpp uses that value as an array index, so giving a member an explicit value would
// break the lookup. Reordering the list leaves the store keys as they are, because these are built
// from the names and not from the numbers.
enum class Keys { VORDA_KEYS_MEMBERS(VORDA_KEYS_ENUM_MEMBER) };
// A separate type keeps the two boxes' keys apart: HiveSimpleClientService accepts these members
// and rejects a Keys member at compile time, and overloading picks the matching prefix in keyText.
// As a scoped enum it doesn't convert to int by itself, so StoreKey takes a member as text and not
// as a position.
enum class ClientKeys { VORDA_CLIENT_KEYS_MEMBERS(VORDA_KEYS_ENUM_MEMBER) };

#undef VORDA_KEYS_ENUM_MEMBER

// The member's text form, also its key in the store: "Keys.updateDelay".
QString keyText(Keys key);
// "ClientKeys.baseUrl".
QString keyText(ClientKeys key);

// The member whose text form this is, if any.
std::optional<Keys> keysFromText(const QString &text);
// The whole text must match, prefix and case included: "ClientKeys.token" gives token, while
// "token", "clientkeys.token" and "Keys.token" give none.
std::optional<ClientKeys> clientKeysFromText(const QString &text);

// Every member, in declaration order.
const std::vector<Keys> &allKeys();
// The vector is built on the first call and lives until the program ends, so callers may keep the
// reference without copying. A member's place equals its enum value: element 2 is
// ClientKeys::token. clientKeysFromText fills its lookup table from this vector.
const std::vector<ClientKeys> &allClientKeys();

} // namespace vorda
