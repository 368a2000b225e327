#pragma once

#include "app/shared/pdf_preview/printer_choice.h"
#include "app/shared/pdf_preview/report_dialog_content.h"
#include "records/configuracao_relatorio_item.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace vorda {

// Produces the PDF when the dialog was opened without one (an issued note's DANFE is
// generated on its first print); none or a failure means no PDF.
using PdfGenerator = std::function<QCoro::Task<std::optional<QByteArray>>()>;

struct ViewPdfOptions {
    // The report's configuration: its code selects the remembered printer, its
    // impressoraPadrao is the report's own default printer.
    std::optional<ConfiguracaoRelatorioItem> config{};
    // Fiscal details shown above the buttons when they hold a "status".
    std::optional<PdfCustomInfo> customInfo{};
    bool hidePreview = false;
    PdfGenerator onGenerate{};
    bool printOnStart = false;
    // Wait before the print on start.
    std::chrono::milliseconds printOnStartDelay{200};
};

// The three actions of the PDF dialog over its one current PDF, which starts as the PDF it
// was given and is replaced by the first successful generation.
class PdfDialogActions : public QObject {
    Q_OBJECT
public:
    PdfDialogActions(std::optional<QByteArray> pdf, QString name, ViewPdfOptions options,
                     QObject *parent = nullptr);

    const std::optional<QByteArray> &currentPdf() const { return m_pdf; }
    const QString &name() const { return m_name; }

    // Writes the current PDF to "<temp>/<name>-<uuid>.pdf" and opens it in the file
    // viewer; nothing without a current PDF.
    QCoro::Task<void> preview();
    // Prints on the printer chosen for the report (generating the PDF first when needed);
    // the system print dialog stands in when no printer is installed or the print fails.
    QCoro::Task<void> print();
    // The system print dialog with the current PDF; nothing without one.
    QCoro::Task<void> printCustom();

    // The preview file's path for a name, in the system's temporary folder.
    static QString previewPath(const QString &name);

Q_SIGNALS:
    void pdfChanged();

private:
    QCoro::Task<bool> generate();
    QCoro::Task<void> printOn(const PrinterChoice &choice);

    std::optional<QByteArray> m_pdf;
    QString m_name;
    ViewPdfOptions m_options;
};

// The preview-and-print dialog of a report, receipt or fiscal document. Finishes when the
// dialog is closed. heightRatio and widthRatio set the dialog's outer insets from the
// screen's size (screen size x ratio / 2 on each side).
QCoro::Task<void> viewPdfDialog(std::optional<QByteArray> pdfBytes, QString name,
                                double heightRatio, double widthRatio,
                                ViewPdfOptions options = {});

// "Documento " and the name with every "_" as a blank.
QString pdfDialogTitle(const QString &name);

} // namespace vorda
