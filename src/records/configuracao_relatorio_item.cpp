/*
 * Generates the JSON reader, writer and key list of ConfiguracaoRelatorioItem.
 */
#include "records/configuracao_relatorio_item.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(ConfiguracaoRelatorioItem, VORDA_CONFIGURACAO_RELATORIO_ITEM_FIELDS)

} // namespace vorda
