/*
 * Generates the JSON members of Empresa and picks its display name.
 */
#include "records/empresa.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(Empresa, VORDA_EMPRESA_FIELDS)

QString EmpresaDisplayName::displayName(const Empresa &empresa)
{
    for (const auto &name : {empresa.nomeFantasia, empresa.razaoSocial}) {
        if (name) {
            // A name of blanks only counts as missing, so the next candidate is tried.
            const QString trimmed = name->trimmed();
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return QStringLiteral("N/A");
}

} // namespace vorda
