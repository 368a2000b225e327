#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vorda {

class AppActionButton;

// The fiscal details of an issued note: "status", "message", "protocolo",
// "protocoloDataHora", "chaveAcesso".
using PdfCustomInfo = QMap<QString, QString>;

// The body of the PDF dialog: the fiscal info panel when there is a status, then the
// buttons "Visualizar em PDF", "Imprimir" and "Escolher impressora". It binds the exit,
// PDF-viewer and print hot keys on the route it is shown in.
class ReportDialogContent : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onPreview;
        std::function<void()> onPrint;
        std::function<void()> onPrintCustom;
        bool hidePreview = false;
        std::optional<PdfCustomInfo> customInfo;
        // The second focus request after the body is first built.
        int refocusDelayMs = 300;
    };

    explicit ReportDialogContent(Options options, QWidget *parent = nullptr);

    // Null when hidden.
    AppActionButton *previewButton() const { return m_preview; }
    AppActionButton *printButton() const { return m_print; }
    AppActionButton *printCustomButton() const { return m_printCustom; }
    // The fiscal info panel, null without a status.
    QWidget *infoPanel() const { return m_infoPanel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Binds the hot keys of the body on the route that shows it.
    void setupBindings();

    Options m_options;
    AppActionButton *m_preview = nullptr;
    AppActionButton *m_print = nullptr;
    AppActionButton *m_printCustom = nullptr;
    QWidget *m_infoPanel = nullptr;
    bool m_bound = false;
};

} // namespace vorda
