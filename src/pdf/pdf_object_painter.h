#pragma once
// PDF objects on the painter's canvas: a page of a PDF document (a file, or
// the bytes stored in the job) drawn into the object's placement. On the
// drawing surface and in the sheet preview the page is rendered in memory
// to a picture, white made transparent, and cached; on printers and other
// canvases it is drawn as vectors. A missing document shows a cross; the
// part-list position may be written beside the object. During PDF output
// the object becomes an output page of the PDF tools instead.
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>

namespace lx {

class TBMObject;
class TPDFTools;
struct TPDFData;
struct TPDFOptions;

// The rotation code (1 none .. 4 270 degrees) turned with the view turn:
// view 3 adds 3, view 4 adds 2, view 5 adds 1, wrapping above 4.
int TurnPdfRotation(int rotationCode, int viewTurn);

// Where the page picture lies (model units) for a placement (x, y, w, h) on
// a page of pw x ph, by view turn: 0 as placed; 1 and 2 mirrored in x or y
// (mirrored, in the second result); 3, 4, 5 turned.
struct TPdfPlacement {
    QRectF Rect;
    bool MirrorX = false;
    bool MirrorY = false;
};
TPdfPlacement PdfPictureRect(int viewTurn, double x, double y, double w, double h, double pw, double ph);

// The position caption beside the object's box (model units): the frame,
// the text's centre and its turn in degrees. A side outside 1..4 counts as 1.
struct TPdfCaptionPlace {
    QRectF Frame;
    QPointF Text;
    double Angle = 0;
};
TPdfCaptionPlace PdfCaptionPlacement(int side, const QRectF &box, const TPDFOptions &options);

// The caption settings with their defaults, for a program without options.
TPDFOptions DefaultCaptionOptions();

// A rendered page: the document's page on white at the pixel size, turned
// clockwise by quarterTurns, white made transparent. Kept by document
// (path with size and time, or the stored bytes), page, turn and size.
QImage RenderedPdfPage(const TPDFData &data, int quarterTurns, QSize pixels);
void ClearRenderedPdfPages();
int RenderedPdfPageCount();
// Renders done (cache misses), counted over the process.
long PdfPageRenderCount();

// Where the painter meets the rest of the program.
struct TPdfPaintHooks {
    std::function<TPDFTools *()> Tools;                           // the PDF tools
    std::function<void(double widthMm, double heightMm)> AddUsage; // the usage statistics
};
extern TPdfPaintHooks PdfPaintHooks;

// Draws the object on the paint context's canvas as described above.
void DrawPDFObject(TBMObject &object);

// Sets the painter's DrawPdfObject hook and the tools the drawing uses.
void InstallPdfPainterHooks(std::function<TPDFTools *()> tools);

} // namespace lx
