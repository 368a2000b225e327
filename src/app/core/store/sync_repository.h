#pragma once

#include "app/core/store/hive_custom_service.h"
#include "app/core/store/produto_grupo_adapter.h"

#include <QString>

namespace vorda {

// The name of a record type as the store knows it; a type with a typed box specialises it.
template <typename T>
struct StoreRecordName;

template <>
struct StoreRecordName<ProdutoGrupo> {
    static constexpr const char *value = "ProdutoGrupo";
};

// The offline boxes of record types.
class SyncRepository {
public:
    // The box named by the type's name with its first letter in lower case, followed by
    // "-offline": "produtoGrupo-offline" for ProdutoGrupo.
    static QString boxNameForType(const QString &typeName)
    {
        if (typeName.isEmpty())
            return QStringLiteral("-offline");
        return typeName.left(1).toLower() + typeName.mid(1) + QStringLiteral("-offline");
    }

    template <typename T>
    static HiveCustomService<T> boxByType()
    {
        return HiveCustomService<T>(boxNameForType(QString::fromLatin1(StoreRecordName<T>::value)));
    }
};

} // namespace vorda
