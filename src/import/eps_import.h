#pragma once
// Encapsulated PostScript drawings as polyline objects. Ghostscript (run
// safe, with a time limit) turns the file into a PDF in a work folder of
// its own; the path construction of its first page becomes path elements
// in millimetres. A first pass measures the largest X and Y, a second
// builds one polyline per subpath, mirrored at the largest Y.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace lx {

class ProgressReporter;
class TBMObject;

struct TEpsElement {
    enum Type { Move = 0, Line = 1, Arc = 2, Circle = 4, Spline = 5 };
    int Kind = Move;
    // Move: P1; Line: P3; Spline: control points P1, P2, end P3 (millimetres).
    double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0;
    double Radius = 0, StartAngle = 0, EndAngle = 0;
};

struct TEpsMaxima {
    double MaxX = 0, MaxY = 0;
};

// "Move,0,0,0,1.00,2.00,..." for an element; each import writes one line
// per element into the debug window's protocol.
QString EpsProtocolLine(const TEpsElement &element);

// Pass 1: the largest end points (and circle extents), from 0.
TEpsMaxima MeasureEpsElements(const std::vector<TEpsElement> &elements);
// Pass 2: one polyline per subpath that draws something, marked; every
// element goes to the protocol. Points beyond the model's range throw
// ImportFileError (TooLarge).
std::vector<std::unique_ptr<TBMObject>> BuildEpsObjects(const std::vector<TEpsElement> &elements, double maxY,
                                                        const TBMObject &defaults);

// TooLarge: Ghostscript's memory limit or the element budget was reached.
// NoWorkFolder: none could be made in the temporary folder (the detail
// names it and why).
enum class EpsConvertResult { Done, Refused, TimedOut, Cancelled, TooLarge, NoWorkFolder };

// Ghostscript: gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -dNoOutputFonts
// -sDEVICE=pdfwrite into pdfPath, started without a shell. The progress'
// cancel and the time limit kill it. Refused carries Ghostscript's own text:
// its output is read as it comes and only its last 16 KB are kept, however
// much the PostScript prints.
EpsConvertResult ConvertEpsToPdf(const QString &epsPath, const QString &pdfPath, int timeLimitMs,
                                 ProgressReporter &progress, QString *detail = nullptr);

// The elements of an EPS file in millimetres (through ConvertEpsToPdf in a
// work folder that is removed afterwards).
EpsConvertResult ReadEpsElements(const QString &epsPath, int timeLimitMs, ProgressReporter &progress,
                                 std::vector<TEpsElement> &elements, QString *detail = nullptr);

inline constexpr int kEpsTimeLimitMs = 60000;
// An EPS file at most (Ghostscript reads it as a stream). A pipe, a device
// or a larger file is refused before Ghostscript is started.
inline constexpr qint64 kEpsMaxFileBytes = qint64(512) << 20;

// The main window's import into CurrentJob: the polylines as one marked
// group. False when nothing was added (a message naming the file was shown
// unless the user cancelled; the job is as it was).
bool ImportEpsFile(const QString &fileName, int timeLimitMs = kEpsTimeLimitMs);

} // namespace lx
