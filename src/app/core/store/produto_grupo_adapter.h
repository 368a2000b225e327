#pragma once

#include "app/core/store/type_adapter.h"
#include "records/produto_grupo.h"

namespace vorda {

// The store adapter of product groups. A stored group is a count byte, then for each
// field its index byte and its kind-tagged value: 0 id, 1 descricao, 2 inativo,
// 3 naoExibirAplicativosExternos. Absent fields are written as absent values.
class ProdutoGrupoAdapter : public TypeAdapter {
public:
    static constexpr int kTypeId = 130;

    int typeId() const override { return kTypeId; }
    std::type_index recordType() const override { return typeid(ProdutoGrupo); }
    const char *typeName() const override { return "ProdutoGrupo"; }

    std::any read(StoreByteReader &reader) const override;
    void write(StoreByteWriter &writer, const std::any &record) const override;

    ProdutoGrupo readGroup(StoreByteReader &reader) const;
    void writeGroup(StoreByteWriter &writer, const ProdutoGrupo &group) const;

    std::size_t hashCode() const override;
    bool equals(const TypeAdapter *other) const override;
};

} // namespace vorda
