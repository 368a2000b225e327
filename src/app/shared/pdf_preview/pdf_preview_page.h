#pragma once

#include <QWidget>

class QPdfDocument;
class QPdfView;

namespace vorda {

// The station's PDF viewer: the document's pages in a scrolling QtPdf view, fitted to
// the width, under a header with the file's name and a close control.
class PdfPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfPreviewPage(const QString &path, QWidget *parent = nullptr);

    // Whether the file was read as a PDF.
    bool isLoaded() const;
    int pageCount() const;
    QPdfView *view() const { return m_view; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
};

} // namespace vorda
