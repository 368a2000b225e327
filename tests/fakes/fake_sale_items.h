#pragma once

#include "fakes/fake_back_office.h"

namespace vorda::fakes {

// What the fake keeps of sale items as a back office does: every total comes from the
// items, and an item sent at the sale price gets the promotion or wholesale price that the
// station's price preview showed for it.

// Money to the cent, halves away from zero.
double toCents(double value);

// The sale's net value from its items: the sum of "valorLiquido" over the items of the
// "vendaItens" store that are not cancelled. Nothing happens for a sale that is not stored.
void settleSaleTotal(FakeBackOffice &office, const Json &saleId);

// Prices an item body about to be stored for a sale of a company: an item sent at the
// sale price ("tipoPreco" "V" or absent) takes the product's promotion or wholesale price
// when one applies ("P" with its "descontoPromocional", or "A"); a table, manual or
// reference price stands as sent. Sets "valorUnitario", "tipoPreco", "valorBruto",
// "valorAdicionais" (given) and "valorLiquido".
void priceItem(FakeBackOffice &office, Json &item, const Json &companyId, double additionals);

// The next "sequencia" of a sale's items: one past the highest.
qint64 nextSequence(FakeBackOffice &office, const Json &saleId);

// Splits a quantity off an item: the item keeps the rest and the copy answered holds the
// part split off; the net, gross, additional and promotion values are shared by quantity,
// to the cent, with nothing lost between the two.
Json splitItem(Json &item, double quantity);

} // namespace vorda::fakes
