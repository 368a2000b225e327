#pragma once

#include "app/shared/pdf_preview/report_dialog_content.h"
#include "records/nota_fiscal.h"

#include <QString>

#include <optional>

namespace vorda {

// The details shown beside a fiscal PDF: "status" ("Contingência" for a note issued in
// contingency, else "Autorizado"), "message" (the back office's return text),
// "protocolo", "protocoloDataHora" (the note's date as dd/MM/yy and its time as HH:mm;
// the raw date, empty when absent, when either cannot be read) and "chaveAcesso".
PdfCustomInfo buildFiscalNoteInfo(const NotaFiscal &note);

// "dd/MM/yy HH:mm" of the note's date and time texts; the raw date (empty when absent)
// when either cannot be read.
QString fiscalNoteDateTime(const std::optional<QString> &date, const std::optional<QString> &time);

} // namespace vorda
