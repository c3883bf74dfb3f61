#pragma once
// The sheet composer: places copies of the current job's plate on a sheet
// of material, one sheet page at a time. For every copy number of the page
// it appends a generated, shifted copy of each drawing object (with the
// copy's own texts, pictures, PDF pages and group numbers), adds the frames
// and cut lines of the layout (card_lines.h), paints the enlarged job on the
// current target or hands it to the machine output, and deletes every
// generated object again. The settings live in the TMatrixObj record
// (model/sheet_matrix.h, the program's SheetMatrix).
//
// Calling order of a print path: set the copy range and borders, LoadLayout
// (LoadStripLayout while module printing), refuse to print when copies
// across or down is 0, then per page set FirstCopy and LastCopy, clear the
// card-line generator and call BuildPageCopies or a paint operation.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "output/output_services.h"

class QImage;

namespace lx {

class TBMJob;
class TBMObject;
class TMatrixObj;
class TPaintCanvas;

// The canvases of the paint targets, chosen by the PaintFlags target
// flags in this order: laser image, graphic canvas, Valentin bitmap,
// marker bitmap, raster bitmap, then the record's own canvas
// (TMatrixObj::TargetCanvas, a TPaintCanvas), then the drawing surface
// (PainterHooks.SurfaceCanvas). Not owned; a flag without its canvas
// paints on the null canvas.
struct TSheetTargets {
    TPaintCanvas *LaserImage = nullptr;
    TPaintCanvas *GraphicCanvas = nullptr;
    TPaintCanvas *ValentinBitmap = nullptr;
    TPaintCanvas *MarkerBitmap = nullptr;
    TPaintCanvas *RasterBitmap = nullptr;
};
TSheetTargets &SheetTargets();
// The canvas a composition paints on now.
TPaintCanvas &SheetTargetCanvas(const TMatrixObj &m);

// State of the current output that the composer reads.
struct TSheetRunState {
    std::int32_t StartLabelNo = 1; // first label position to fill on the first sheet
    // Labels of the run, copies not counted, where the run lays out the
    // copies of every label (0: it does not): a text of its own values
    // gives every copy of a label that label's value.
    std::int32_t CopiedLabels = 0;
    bool PdfPrintSide = false;     // the print side of a print-and-cut PDF run
    bool SingleCardPass = false;   // the PDF output's single-card cut data
    bool CardFrameEnabled = true;  // the PDF output may suppress the card frame
    // Labels of the current module-printing run: end minus start.
    std::int32_t ModuleRunStart = 0;
    std::int32_t ModuleRunEnd = 0;
    bool PdfPageUsed = false;      // set when a PDF page was placed
    QString PdfOutputPath;         // names of the header line of print marks
};
TSheetRunState &SheetRunState();

// Where the composer hands work on. Empty hooks do nothing.
struct TSheetComposerHooks {
    // While PaintFlags.MachineOutputActive: the machine output passes over
    // the composed job (the machine-output path installs it).
    std::function<void()> MachinePasses;
    // After each copy (the progress window); OutputState().OutputCancelled
    // is looked at right after it.
    std::function<void(std::int32_t copy)> CopyDone;
    // A placed PDF copy takes its page's size.
    std::function<void(TBMObject &pdfCopy)> ApplyPDFPageSize;
    // The usage calculation measures the copies (objects first..last).
    std::function<void(TBMJob &job, int first, int last)> MeasureJobPaths;
};
TSheetComposerHooks &SheetComposerHooks();
void ResetSheetComposer(); // targets, run state and hooks back to their start values

// ---- layout ----
void LoadLayout(TMatrixObj &m);
void LoadStripLayout(TMatrixObj &m);

// ---- composition ----
// Composes copies FirstCopy..LastCopy, adds the frames, paints them on the
// target (or hands them to MachinePasses) and removes them again. Cancelled
// when OutputState().OutputCancelled was set during the copies: what was
// added is removed and nothing is painted. On every exit, exceptions
// included, the job holds only the objects it had before.
OutputResult BuildPageCopies(TMatrixObj &m);
// Deletes every generated object of the job (one pass).
void RemoveGeneratedObjects(TMatrixObj &m);

// The copies a text object's lines provide: the sum of the line
// quantities, or 1,000,000 when its first line holds a variable field.
std::int64_t CopyCountOfText(const TBMObject &object);
// One output run's memory of its texts: while it lives, each text's copy
// count, the running sums of its line quantities and the parts of its lines
// are read once and looked up for every copy of every page, so that a run of
// n labels from an n-row list reads n lines, not n per label. Open it once
// the texts are filled (the text list and the copies' lines), around the
// pages. Without one each composition reads them once for its page. A run
// opened inside another starts empty and gives the outer one back.
class TSheetTextMemory;
class TSheetTextRun {
public:
    TSheetTextRun();
    ~TSheetTextRun();
    TSheetTextRun(const TSheetTextRun &) = delete;
    TSheetTextRun &operator=(const TSheetTextRun &) = delete;

private:
    std::unique_ptr<TSheetTextMemory> m_memory;
    TSheetTextMemory *m_previous;
};
// How many line quantities the composer has read since the program started,
// so that a run can be checked to read each text's quantities once.
std::int64_t SheetQuantityReads();
// The expanded text of the line that serves copy n; a line whose fields
// changed their own state is written back into the object. The fields see
// copyNumber (the sheet position n less the empty positions in front of the
// start label), or n.
QString TextForCopy(TBMObject &object, std::int32_t n);
QString TextForCopy(TBMObject &object, std::int32_t n, std::int32_t copyNumber);

// ---- pages ----
// Card frames of the multi-matrix positions, paint, remove when asked.
void OutputPage(TMatrixObj &m, bool remove, std::int32_t positions);
// Print marks of a multi-matrix page, paint, remove.
void OutputMultiMatrixMarks(TMatrixObj &m, bool remove, std::int32_t positions);
// Print marks of a single sheet, paint, remove.
void OutputCopies(TMatrixObj &m);
// The current page on the printer graphic canvas / the Valentin bitmap.
OutputResult PaintSheetOnGraphicCanvas(TMatrixObj &m);
OutputResult PaintSheetOnValentinBitmap(TMatrixObj &m);
// The current page scaled into the box (a preview).
OutputResult PaintSheetPreview(TMatrixObj &m, QImage &box);

// ---- positions ----
// Entry index of a multi-matrix position list (the job's MatrixTextList1
// and MatrixTextList2): a whole number of model units; nothing for an entry
// the list does not have or one that is no number.
std::optional<std::int32_t> ReadPos(const QStringList &list, int index);
// The same with 0 where nothing reads.
std::int32_t ParsePos(const QStringList &list, int index);

// ---- pictures ----
// A variable picture name from a text-list cell resolved to a file: a
// relative name against the job's folder, then the picture folder. Empty
// when the name climbs out with ".." or lies outside both folders.
QString ResolveVariablePictureName(const QString &name);
// The composer's own loader, used only while no program loader is
// installed in VariableObjectServices (tools, tests): the name, then with
// ".bmp" and ".jpg"; the error picture "Fehler.jpg" of the program folder; a
// 10 x 10 blank. False when the named picture itself was not loaded.
bool LoadComposerFieldPicture(const QString &fileName, QImage &bitmap);

} // namespace lx
