#include "app/shared/pdf_preview/file_viewer.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/k_navigator.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/utils/debug_log.h"
#include "app/shared/pdf_preview/pdf_preview_page.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace vorda {

namespace {

std::unique_ptr<FileViewer> &slot()
{
    static std::unique_ptr<FileViewer> viewer;
    return viewer;
}

} // namespace

QCoro::Task<bool> StationFileViewer::open(QString path)
{
    NavigatorState *navigator = kGlobalKeyNavigator().currentState();
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) || !navigator)
        co_return QDesktopServices::openUrl(QUrl::fromLocalFile(path));

    auto route = Route::dialog([path] { return new PdfPreviewPage(path); });
    route->setPlacement(Route::Placement::Center, QMargins(48, 32, 48, 32));
    Route *raw = route.get();
    QPointer<NavigatorState> guard(navigator);
    auto popThis = [guard, raw] {
        if (guard && guard->contains(raw))
            guard->popRoute(raw);
    };
    route->keys().bind(Qt::Key_Escape, popThis);
    // The viewer stays open on its own; the caller does not wait for it to close.
    [[maybe_unused]] auto closing = navigator->push(std::move(route));
    if (auto *page = qobject_cast<PdfPreviewPage *>(raw->content())) {
        QObject::connect(page, &PdfPreviewPage::closeRequested, page, popThis);
        if (!page->isLoaded())
            debugLog(QStringLiteral("viewPdfDialog"),
                     QStringLiteral("preview could not read ") + QFileInfo(path).fileName());
    }
    co_return true;
}

FileViewer &fileViewer()
{
    if (!slot())
        slot() = std::make_unique<StationFileViewer>();
    return *slot();
}

std::unique_ptr<FileViewer> replaceFileViewer(std::unique_ptr<FileViewer> viewer)
{
    std::unique_ptr<FileViewer> previous = std::move(slot());
    slot() = std::move(viewer);
    return previous;
}

} // namespace vorda
