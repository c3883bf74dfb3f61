#pragma once
// Cut lines of print-and-cut pages. A page marks the lines a cutter follows
// as paths stroked in the spot colour "CutContour" (or "PANTONE 801 C"); the
// colour is recognised through the colour space a resource name stands for,
// never by the name itself. The page's content is read with qpdf's
// tokenizer, following the graphics state (q/Q, cm, line settings) and the
// forms it draws, so the cut lines can be redrawn on a cut page of their own
// and taken out of the print page.
#include <QByteArray>
#include <QPainterPath>
#include <QSet>
#include <QString>

#include <vector>

namespace lx {

class PdfDocument;

// The spot colours that mark cut lines.
bool IsCutColorant(const QString &colorant);

// The name, the alternate CMYK values (0..1), the layer and tint of the cut
// lines this program writes.
inline constexpr const char *kCutColorant = "CutContour";
inline constexpr double kCutCyan = 0.03, kCutMagenta = 0.93, kCutYellow = 0.0, kCutBlack = 0.0;

// One stroked cut path, in points in the page's default space.
struct CutPath {
    QPainterPath path;
    double lineWidth = 1.0;
    int lineCap = 0;
    int lineJoin = 0;
};

struct CutRemovalOptions {
    // A filled cut shape (painted with b, B, b*, B*) keeps its outline,
    // stroked in its own fill colour at this width (points).
    bool overprintFilled = false;
    double overprintWidth = 0;
};

struct CutContentResult {
    std::vector<CutPath> paths;
    QByteArray printContent; // the content without the cut paths
    double length = 0;       // of every cut path, in points
};

// One content text on its own: cutSpaces are the colour-space resource
// names (without "/") that stand for a cut colour; forms are not followed.
// False with a message naming the byte where the content is malformed.
bool SplitCutContent(const QByteArray &content, const QSet<QByteArray> &cutSpaces,
                     const CutRemovalOptions &options, CutContentResult *result,
                     QString *error = nullptr);

// The cut paths of a page and the forms it draws; length in model units.
struct CutPageScan {
    std::vector<CutPath> paths;
    double length = 0;
    bool Found() const { return !paths.empty(); }
};
bool CollectCutPaths(PdfDocument &doc, int page, CutPageScan *scan, QString *error = nullptr);

// Rewrites the page (and the forms it draws) without the cut paths; the
// cut colour spaces leave the resources unless something is filled in them.
bool RemoveCutPaths(PdfDocument &doc, int page, const CutRemovalOptions &options,
                    QString *error = nullptr);

// Every "PANTONE 801 C" separation of the document becomes a "CutContour"
// separation with a fixed Lab appearance, on new alternate and tint-function
// objects; other separations stay as they are.
bool RenamePantoneSeparations(PdfDocument &doc, QString *error = nullptr);

// The marker file beside a cut page file that had cut paths.
QString CutMarkerFile(const QString &cutPageFile);

// Writes the cut page of page 1 of doc into file: the page's box and turn,
// its cut paths stroked in CutContour (tint 1, stroke overprint) inside the
// layer "CutContour". With cut paths the marker file is written too, else
// any old one is removed. *found tells whether there were cut paths.
bool WriteCutPage(PdfDocument &doc, const QString &file, bool *found, QString *error = nullptr);

// The length of the cut paths of page 1 in model units (for the job
// statistics); *found as above.
bool MeasureCutPaths(PdfDocument &doc, double *length, bool *found, QString *error = nullptr);

} // namespace lx
