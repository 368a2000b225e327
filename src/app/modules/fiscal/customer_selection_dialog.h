#pragma once

#include "records/pessoa.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace vorda {

// Opens the customer search "Selecionar cliente" ("Busque por nome, nome fantasia,
// documento ou código") at the given width ratio and gives the chosen person, or none when
// it was closed without a choice.
//
// Until the customer search itself is part of the station, the program's form answers no
// choice at once.
QCoro::Task<std::optional<Pessoa>> customerSelectionDialog(double widthRatio);

// What answers customerSelectionDialog: the program's form above unless one was put in its
// place (tests answer a person; the customer search will put itself here).
using CustomerSelectionOpener = std::function<QCoro::Task<std::optional<Pessoa>>(double widthRatio)>;
// Puts the opener in place; an empty one puts the program's form back.
void setCustomerSelectionOpener(CustomerSelectionOpener opener);

} // namespace vorda
