#include "records/produto.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(Produto, VORDA_PRODUTO_FIELDS)

Produto Produto::copyWith(std::optional<double> valorVenda) const
{
    Produto copy = *this;
    // A changed copy is a new record: what was kept beside this one does not apply to it.
    copy.side.reset();
    if (valorVenda)
        copy.valorVenda = valorVenda;
    return copy;
}

} // namespace vorda
