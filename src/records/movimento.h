/*
 * Describes one cash session through a single macro list, which is expanded here into the struct's
 * members and in movimento.cpp into its JSON code. Both come from the same entries, so a field
 * cannot be added to one and forgotten in the other.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// A cash movement: one opening and closing of a cash account by an employee.
struct Movimento {
// Each entry gives the member's name, its value type and its JSON key, so a member can be renamed
// without touching the key. The macro ignores the struct's scope and stays defined after it, which
// movimento.cpp relies on. Each entry but the last needs its trailing backslash, or the list ends
// there.
#define VORDA_MOVIMENTO_FIELDS(X)                                                               \
    X(id, qint64, "id")                                                                         \
    X(dataAbertura, QString, "dataAbertura")                                                    \
    X(horaAbertura, QString, "horaAbertura")                                                    \
    X(valorAbertura, double, "valorAbertura")                                                   \
    X(dataFechamento, QString, "dataFechamento")                                                \
    X(horaFechamento, QString, "horaFechamento")                                                \
    X(situacao, qint64, "situacao")                                                             \
    X(codigoRetaguarda, QString, "codigoRetaguarda")                                            \
    X(totalEntrada, double, "totalEntrada")                                                     \
    X(totalSaida, double, "totalSaida")                                                         \
    X(saldo, double, "saldo")                                                                   \
    X(saldoFisico, double, "saldoFisico")                                                       \
    X(valorConferencia, double, "valorConferencia")                                             \
    X(valorDiferenca, double, "valorDiferenca")                                                 \
    X(contaCorrenteId, qint64, "contaCorrenteId")                                               \
    X(empresaId, qint64, "empresaId")                                                           \
    X(funcionarioAberturaId, qint64, "funcionarioAberturaId")                                   \
    X(funcionarioFechamentoId, qint64, "funcionarioFechamentoId")                               \
    X(valorFechamento, double, "valorFechamento")
    // Declares the members in the order of the list.
    VORDA_MOVIMENTO_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Movimento)
};

} // namespace vorda
