#pragma once
// Dimensioned sketches of the current job on an A4 or A3 page: the label
// with the painter's dimension lines, or the material with every copy of
// the plate, its cut-outs and chains of margins, plates and gaps. Either
// may lie on a frame page taken from a PDF file and carry legend texts and
// a comment field. Pages are drawn in 1/100 mm from the top-left corner.
//
// The sketch is made in a work folder of its own; the target is replaced
// only when every step succeeded.
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "pdf/dimensioning_legend.h"

class QPainter;

namespace lx {

class TBMJob;
class TProgramOption;

// What the dialog hands over besides the [DIMENSIONING] options.
struct TSketchRequest {
    bool LabelSketch = true;
    int PaperIndex = 0; // 0 A4 portrait, 1 A4 landscape, 2 A3 portrait, 3 A3 landscape
    std::vector<TLegendRow> Legend; // grid rows, row 0 the header
    TLegendMemo Memo;
    QString MemoText;
};

// Page of the paper index in 1/100 mm and in whole points.
QSize SketchPageSize(int paperIndex);
QSize SketchPagePoints(int paperIndex);
// Share of the page fit for the scale index 0..5 (50 .. 100 %); 1.0 outside.
double SketchScalePercent(int scaleIndex);

// Where the label sketch draws: the screen mapping for the page.
struct TLabelFit {
    double Scale = 1.0;
    std::int32_t OriginX = 0;
    std::int32_t OriginY = 0;
};
// The plate with the room its dimensioning needs (DimExtra*, painter.h)
// centred on the page, moved up by bottomBorder; scaled to the page times
// percent when maximize is set, otherwise at true size or, when that does
// not fit 10 mm inside the page's edges, scaled down to fit there.
TLabelFit FitLabelToPage(const TBMJob &job, QSize page, bool maximize, double percent, std::int32_t bottomBorder);

// The material sketch onto a painter in 1/100 mm.
void PaintMaterialSketch(QPainter &p, const TBMJob &job, const TProgramOption &o, QSize page);
// Legend texts (with the frame) and the comment field (when asked).
void PaintLegendAndMemo(QPainter &p, const TSketchRequest &r, const TProgramOption &o);

// One step each, writing the file; false with the reason in *error.
bool CreateDrawingFrame(const QString &frameFile, QSize pagePoints, const QString &file, QString *error);
bool CreateLabelSketch(const TSketchRequest &r, const QString &file, QString *error);
bool CreateMaterialSketch(const TSketchRequest &r, const QString &file, QString *error);

// "PDF - Skizze erstellen": the sketch of the current job, on its frame
// when the options ask, written over target. On failure target stays as it
// was and *error names the step. The options, switches, plate border and
// card cut that the label sketch changes come back on every way out.
bool MakeDimensioningSketch(const TSketchRequest &r, const QString &target, QString *error);

// Opens a finished sketch; QDesktopServices::openUrl unless replaced.
std::function<void(const QString &file)> &SketchOpener();

} // namespace lx
