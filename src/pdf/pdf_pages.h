#pragma once
// What the PDF layer and its page reader module (poppler_pages/) share. The
// module holds everything that touches poppler and is opened on first use:
// poppler and the libraries it brings cost every start of the program, and
// most starts show no PDF page. Only Qt types cross; pages count from 1 and
// the caller has checked the number.
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QByteArray;
class QPainter;

namespace lx {

struct PdfTextBox {
    QString text;
    QRectF rectMm;     // from the page's top-left corner, y downwards
    QString fontName;  // empty where the reader does not tell it
};

class PdfPages {
public:
    virtual ~PdfPages() = default;
    virtual int PageCount() const = 0;
    // Size as shown (CropBox, /Rotate applied), in points.
    virtual bool PageSize(int page, QSizeF *size) = 0;
    // A null image on failure or when rendering outlasts deadlineMs (epoch).
    virtual QImage Render(int page, double dpi, int quarterTurns, qint64 deadlineMs) = 0;
    virtual bool Draw(QPainter *painter, int page, const QRectF &target, int quarterTurns) = 0;
    virtual bool Text(int page, const QRectF &areaPoints, QString *text) = 0;
    virtual bool TextBoxes(int page, QList<PdfTextBox> *boxes) = 0;
};

enum class PdfPagesFault { None, CannotRead, Encrypted };

// The module's one entry point, given path or bytes (the other null). The
// version is raised whenever the class above changes, so that a
// stale module beside the program is refused, not called.
inline constexpr int kPdfPagesVersion = 1;
inline constexpr char kPdfPagesEntry[] = "lx_open_pdf_pages";
using PdfPagesOpenFunction = PdfPages *(*)(int version, const QString *path, const QByteArray *bytes,
                                          PdfPagesFault *fault);

} // namespace lx
