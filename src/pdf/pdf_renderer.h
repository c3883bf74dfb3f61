#pragma once
// Pixels and text of PDF pages, on poppler (qpdf does not render). Pages
// count from 1 and are taken as shown: the CropBox with /Rotate applied.
// poppler sits in a module of its own, opened on the first document
// (pdf_pages.h); without it every Open fails with a message that says so.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <memory>

#include "pdf/pdf_pages.h"

class QPainter;

namespace lx {

class PdfRenderer {
public:
    ~PdfRenderer();
    PdfRenderer(const PdfRenderer &) = delete;
    PdfRenderer &operator=(const PdfRenderer &) = delete;

    // A pipe, a device or a file over PdfMaxFileBytes is refused unopened.
    static std::unique_ptr<PdfRenderer> Open(const QString &path, QString *error = nullptr);
    static std::unique_ptr<PdfRenderer> OpenBytes(const QByteArray &bytes, const QString &name,
                                              QString *error = nullptr);

    QString LastError() const;
    int PageCount() const;
    // Size as shown, in points; false for no such page.
    bool PageSize(int page, double *width, double *height) const;

    // The page on white at dpi, turned clockwise by quarterTurns x 90
    // degrees; round(size x dpi / 72) pixels. A null image on failure (also
    // when rendering runs longer than the time limit of the layer).
    QImage Render(int page, double dpi, int quarterTurns = 0);
    // Draws the page as vectors (fonts, paths, images) into target (painter
    // units) without a paper colour; for printers and PDF writers.
    bool Draw(QPainter *painter, int page, const QRectF &target, int quarterTurns = 0);

    // Text inside an area (mm from the top-left corner).
    QString Text(int page, const QRectF &areaMm);
    QList<PdfTextBox> TextBoxes(int page);

private:
    PdfRenderer(std::unique_ptr<PdfPages> pages, const QString &name);
    // Opens the file at path or the bytes through the page module; name is for messages.
    static std::unique_ptr<PdfRenderer> OpenThroughModule(const QString *path, const QByteArray *bytes,
                                                          const QString &name, QString *error);
    // Checks the page number; false (and LastError) when there is no such page.
    bool HasPage(int page) const;
    bool Failed(int page) const;

    std::unique_ptr<PdfPages> m_pages;
    QString m_name;
    mutable QString m_error;
};

// The page reader module, opened once on first use: the open function, or
// null with the reason in *error. OpenPdfPagesModule tries one file.
PdfPagesOpenFunction PdfPagesModule(QString *error = nullptr);
PdfPagesOpenFunction OpenPdfPagesModule(const QString &file, QString *error);

// One-shot helpers: render a page of a file or of bytes.
QImage RenderPdfPage(const QString &path, int page, double dpi, int quarterTurns = 0,
                     QString *error = nullptr);
QImage RenderPdfBytes(const QByteArray &bytes, int page, double dpi, int quarterTurns = 0,
                      QString *error = nullptr);

} // namespace lx
