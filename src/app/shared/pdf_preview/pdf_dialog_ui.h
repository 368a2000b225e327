#pragma once

#include "app/shared/pdf_preview/view_pdf_dialog.h"
#include "design/theme/app_fonts.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// What the PDF dialog shows around its actions: notices, dialogs and the generation's
// failure display.
namespace vorda::pdf_detail {

enum class Notice { failure, warning };

void showNotice(Notice kind, const QString &title, const std::optional<QString> &message,
                double seconds);

// The confirmation dialog without footer buttons around the body; finishes when it is
// closed. Without a screen to show it on, finishes at once.
QCoro::Task<void> showDialog(QString title, AppIcon icon, QColor accent,
                             std::optional<double> heightRatio, std::optional<double> widthRatio,
                             std::function<QWidget *()> body);

struct GenerationFailure {
    QString text;
    QString trace;
};

struct GenerationOutcome {
    std::optional<QByteArray> bytes;
    // A failure the loading overlay's display leaves to the dialog (not a text, or an
    // "ignore-" text).
    std::optional<GenerationFailure> failure;
};

// Runs the generator under the loading wrapper: the overlay after 350 ms, "show-" and
// "snack-" failures shown by the wrapper.
QCoro::Task<GenerationOutcome> runGeneration(PdfGenerator job);

} // namespace vorda::pdf_detail
