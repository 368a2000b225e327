/*
 * Opens files through a single viewer kept in a static slot, which fileViewer fills on demand and
 * replaceFileViewer swaps.
 */
#include "app/shared/pdf_preview/file_viewer.h"

#include "app/core/utils/debug_log.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vorda {

namespace {

std::unique_ptr<FileViewer> &slot()
{
    static std::unique_ptr<FileViewer> viewer;
    return viewer;
}

} // namespace

QCoro::Task<bool> SystemFileViewer::open(QString path)
{
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        debugLog(QStringLiteral("viewPdfDialog"),
                 QStringLiteral("no viewer opened ") + QFileInfo(path).fileName());
    co_return opened;
}

FileViewer &fileViewer()
{
    // Checked on every call, so a null put in by replaceFileViewer is refilled here.
    if (!slot())
        slot() = std::make_unique<SystemFileViewer>();
    return *slot();
}

std::unique_ptr<FileViewer> replaceFileViewer(std::unique_ptr<FileViewer> viewer)
{
    // The old viewer is handed over, not destroyed, so references to it last as long as the caller
    // keeps it.
    std::unique_ptr<FileViewer> previous = std::move(slot());
    slot() = std::move(viewer);
    return previous;
}

} // namespace vorda
