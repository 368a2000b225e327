/*
 * Builds a header row above a scrolling PDF view and loads the document inside the constructor,
 * because the first page's size decides the zoom. The page does not close itself: the button only
 * raises closeRequested, and whoever shows the page acts on it. Background and border are painted
 * by the page, beneath its child widgets.
 */
#include "app/shared/pdf_preview/pdf_preview_page.h"

#include "design/atoms/app_control.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorda {

PdfPreviewPage::PdfPreviewPage(const QString &path, QWidget *parent)
    : QWidget(parent)
{
    followThemeChanges(this);
    const TavroThemeContext theme = TavroThemeContext::of(this);

    auto *layout = new QVBoxLayout(this);
    // Leaves one pixel free on each side for the border drawn in paintEvent, which the children
    // would otherwise cover.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 12, 12, 12);
    auto *title = new QLabel(QFileInfo(path).fileName(), header);
    title->setObjectName(QStringLiteral("pdfPreviewTitle"));
    QFont font(kAppFontFamily);
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, theme.colors().onSurface);
    title->setPalette(palette);
    row->addWidget(title, 1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("pdfPreviewClose"));
    close->setText(QStringLiteral("close"));
    close->setFont(iconFont(20));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("ESC - Fechar"));
    // Neither Tab nor a click moves the keyboard focus to the button, so keys keep going to the
    // widget that had it.
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &PdfPreviewPage::closeRequested);
    row->addWidget(close);
    layout->addWidget(header);

    m_document = new QPdfDocument(this);
    m_document->load(path);
    m_view = new QPdfView(this);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    // A receipt roll is narrow and long: shown whole it is readable; reports fill the width.
    const QSizeF firstPage = m_document->pagePointSize(0);
    // Sizes are in points, 72 to the inch: an 80 mm roll is about 227 wide and counts as a
    // receipt, an A4 page is about 595 and does not. The validity check matters because an unset
    // size is negative and would pass as narrow.
    const bool receipt = firstPage.isValid() && firstPage.width() < 300;
    m_view->setZoomMode(receipt ? QPdfView::ZoomMode::FitInView : QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    m_view->setDocumentMargins(QMargins(16, 16, 16, 16));
    layout->addWidget(m_view, 1);
}

bool PdfPreviewPage::isLoaded() const
{
    return m_document->status() == QPdfDocument::Status::Ready;
}

int PdfPreviewPage::pageCount() const
{
    return m_document->pageCount();
}

QSize PdfPreviewPage::sizeHint() const
{
    // Takes nine tenths of the parent, so 900x720 inside 1000x800; the fixed size serves only a
    // page without a parent.
    if (const QWidget *area = parentWidget())
        return area->size() * 0.9;
    return {800, 900};
}

void PdfPreviewPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TavroThemeContext theme = TavroThemeContext::of(this);
    painter.fillRect(rect(), theme.colors().surface);
    painter.setPen(theme.hairline());
    // A one-pixel outline is drawn one pixel past the rectangle's width and height, so without the
    // -1 the right and bottom lines would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vorda
