/*
 * Paints the sheet page that holds the shown label, either onto a canvas or into a raster image,
 * and paints one text-list row as a single label. Both page painters take the same path:
 * PageRunRestore saves the frame and the output flags, PreparePage lays out SheetMatrix and picks
 * the range of labels, ScreenFactors gets scale and origin, and BuildPageCopies paints the copies.
 * The preview's scale needs the sheet size, so it is set only after PreparePage. Job, layout and
 * flags are global, so scope guards put back what a run changes.
 */
#include "printers/matrix_preview.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <optional>

#include "editor/group_operations.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/notifier.h"
#include "printers/print_run.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "texts/variable_text_fill.h"

namespace lx {
namespace {

// What a page run changes outside the job's lines, given back on every way out.
class PageRunRestore {
public:
    // The initialisers copy the old values before the body changes them. Plate() is read here
    // without a check, so a caller first makes sure that the job has lines, as both page painters
    // do with Count().
    explicit PageRunRestore(TBMJob &job)
        : m_job(job), m_frame(job.Plate().EngraveBorder), m_colour(job.EngraveBorderColor),
          m_width(job.EngraveBorderTolerance), m_running(PaintFlags.OutputRunning.Load()),
          m_preview(PaintFlags.MatrixPreviewShown), m_raster(PaintFlags.MatrixToRasterBitmap),
          m_machine(PaintFlags.MachineOutputActive), m_printMarks(ProgramOptions && ProgramOptions->UsePrintMarks)
    {
        // Print marks are switched off for the page and put back at the end. The counters' loaded
        // mark and the card lines are cleared at both ends instead of being saved.
        if (ProgramOptions) {
            ProgramOptions->UsePrintMarks = false;
            SetGlobalCountersLoaded(ProgramOptions->GlobalCounters, false);
        }
        CardLines().Clear();
        PaintFlags.OutputRunning = true;
        // The labels are shown with their frame: a gray one when they have none.
        if (m_frame == 0) {
            // Only a border value of 0 is replaced; any other keeps its own colour and tolerance.
            // The destructor writes the saved 0 back.
            job.Plate().EngraveBorder = 1;
            job.EngraveBorderColor = 0x808080;
            job.EngraveBorderTolerance = 10;
        }
    }
    ~PageRunRestore()
    {
        // Generated objects and the plate are touched only while the job still has lines. Colour
        // and tolerance belong to the job itself and are restored in either case.
        if (m_job.Count() > 0) {
            RemoveGeneratedObjects(SheetMatrix);
            DeleteFlaggedObjects(m_job);
            m_job.Plate().EngraveBorder = m_frame;
        }
        m_job.EngraveBorderColor = m_colour;
        m_job.EngraveBorderTolerance = m_width;
        if (ProgramOptions) {
            ProgramOptions->UsePrintMarks = m_printMarks;
            SetGlobalCountersLoaded(ProgramOptions->GlobalCounters, false);
        }
        CardLines().Clear();
        PaintFlags.MachineOutputActive = m_machine;
        PaintFlags.MatrixToRasterBitmap = m_raster;
        PaintFlags.MatrixPreviewShown = m_preview;
        PaintFlags.OutputRunning = m_running;
    }
    PageRunRestore(const PageRunRestore &) = delete;
    PageRunRestore &operator=(const PageRunRestore &) = delete;

private:
    TBMJob &m_job;
    std::uint8_t m_frame;
    TColor m_colour;
    std::int32_t m_width;
    bool m_running, m_preview, m_raster, m_machine, m_printMarks;
};

// Lays the sheet out and fills the job with the page of the shown label;
// false (after the message) when no label fits. The running mark the
// shared preparation sets is the page run's own and is put back with it.
bool PreparePage(TBMJob &job)
{
    // On failure nothing is undone here; the caller returns and its PageRunRestore puts the state
    // back.
    const std::optional<TSheetOutputRun> prepared = PrepareSheetOutputRun(job, false);
    if (!prepared)
        return false;
    TMatrixObj &m = SheetMatrix;
    const std::int32_t n = m.CopiesAcross * m.CopiesDown;
    const TPrintRunInput &input = prepared->Input;
    const TPrintRunPlan &plan = prepared->Plan;
    ApplyRunPlanToJob(job, m, plan, input.StartLabel);
    // The shown label decides the page: with 8 labels on a sheet and label 11 shown, the page is 2
    // and its first label is 9.
    const std::int32_t page = MatrixPageOfSign(OutputState().PresentSignNo, n);
    m.FirstCopy = FirstSignOfMatrixPage(page, n);
    // The last page may be partly filled, so its end is cut at the last label of the run. With
    // TotalCopies 5, Copies 2 and start label 3 the limit is 5 * 2 + 3 - 1 = 12, so a page of 8
    // from label 9 ends at 12 and not at 16. The sums use 64 bits so that large counts do not
    // overflow before the cut.
    const std::int64_t limit = std::int64_t(plan.TotalCopies) * plan.Copies + SheetRunState().StartLabelNo - 1;
    m.LastCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(m.FirstCopy) + n - 1, limit));
    return true;
}

// Nothing reads the file back, so a failed save only leaves the old one.
void SaveMarkerPreview(const QImage &label)
{
    const QString path = MarkerPreviewFile();
    // QSaveFile does not create folders, so the path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && label.convertToFormat(QImage::Format_ARGB32).save(&file, "BMP"))
        file.commit();
}

} // namespace

// The smaller ratio wins, so the sheet fits in both directions. A sheet of 2000 by 2850 on 800 by
// 600 pixels gives 800 / 2150 = 0.37 and 600 / 3000 = 0.2, so the scale is 0.2.
double MatrixPreviewScale(int surfaceWidth, int surfaceHeight, std::int32_t sheetWidth, std::int32_t sheetLength)
{
    return std::min(double(surfaceWidth) / (double(sheetWidth) + 150), double(surfaceHeight) / (double(sheetLength) + 150));
}

// Rounds sign / perSheet up: with 6 on a sheet, label 6 gives 11 / 6 = 1 and label 7 gives 12 / 6
// = 2. A sign below 1 counts as label 1, and perSheet of 0 or less gives page 1 instead of a
// division by zero.
std::int32_t MatrixPageOfSign(std::int32_t sign, std::int32_t perSheet)
{
    if (perSheet <= 0)
        return 1;
    return std::max<std::int32_t>(1, std::int32_t((std::int64_t(std::max(sign, 1)) + perSheet - 1) / perSheet));
}

// Page 3 with 6 labels on a sheet starts at 6 * 2 + 1 = 13. Arguments below 1 are raised to 1, and
// the result is capped at the largest 32-bit value.
std::int32_t FirstSignOfMatrixPage(std::int32_t page, std::int32_t perSheet)
{
    return std::int32_t(std::min<std::int64_t>(std::int64_t(std::max(perSheet, 1)) * (std::max(page, 1) - 1) + 1,
                                               INT32_MAX));
}

std::int32_t MatrixLabelsPerSheet()
{
    if (!CurrentJob)
        return 0;
    // A copy takes the layout, so asking for the count does not overwrite SheetMatrix. Each count
    // is clamped by itself because two negative ones would multiply to a positive number.
    TMatrixObj probe = SheetMatrix;
    LoadLayout(probe);
    return std::max(0, probe.CopiesAcross) * std::max(0, probe.CopiesDown);
}

OutputResult PaintMatrixPreview(TPaintCanvas &canvas)
{
    if (!CurrentJob || CurrentJob->Count() == 0)
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    // Locals are destroyed in reverse order, so the run guard ends first and restore puts frame
    // and flags back last. Both stand before PreparePage, which covers its early return too.
    PageRunRestore restore(job);
    TPrintRunGuard run(job);
    PaintFlags.MatrixPreviewShown = true;
    if (!PreparePage(job))
        return OutputResult::Cancelled;
    TMatrixObj &m = SheetMatrix;

    const std::uint8_t transform = job.PrinterLayout.Orientation;
    // Half of the space left over goes on each side. At scale 0.2, a sheet of 2000 by 2850 on 800
    // by 600 pixels starts at (800 - 400) / 2 = 200 and (600 - 570) / 2 = 15.
    const double s = MatrixPreviewScale(canvas.Width(), canvas.Height(), m.SheetWidth, m.SheetLength);
    ScreenFactors.ScaleFactor = s;
    ScreenFactors.OriginX = std::int32_t(std::trunc((canvas.Width() - s * m.SheetWidth) / 2));
    ScreenFactors.OriginY = std::int32_t(std::trunc((canvas.Height() - s * m.SheetLength) / 2));
    // A negative SurfaceColor is not taken as a colour; the sheet is white then.
    const TColor material = job.SurfaceColor >= 0 ? job.SurfaceColor : 0xFFFFFF;
    canvas.SetRasterOp(RasterOp::Copy);
    canvas.SetPen(0, 0, PenStyle::Solid);
    canvas.SetBrush(material, BrushStyle::Solid);
    const int ox = ScreenFactors.OriginX, oy = ScreenFactors.OriginY;
    canvas.Rectangle(ox, oy, ox + ScreenFactors.ModelToPixels(m.SheetWidth), oy + ScreenFactors.ModelToPixels(m.SheetLength));
    PaintMaterialBackground(canvas, job, MaterialPictureOf(job), m, transform);
    // Every label position with its outline.
    canvas.SetPen(0, 0, PenStyle::Solid);
    // A clear brush keeps the outlines from covering the material painted before them.
    canvas.SetBrushStyle(BrushStyle::Clear);
    const auto cells = SheetCopyRects(m, job.Plate(), transform);
    for (const QRect &r : cells)
        canvas.Rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
    canvas.SetPen(0, 0, PenStyle::Solid);
    canvas.SetBrush(0xFFFFFF, BrushStyle::Solid);
    canvas.TextOut(5, 5, LanguagePropertyDialog().GetText(30570), QFont(), 0);

    PaintFlags.MachineOutputActive = false;
    // The copies go on the canvas given, as the surface's own would.
    const auto surface = PainterHooks.SurfaceCanvas;
    // The guard stands before the hook is replaced, so each way out brings the old one back. The
    // new hook holds canvas by reference and must not outlive this call.
    const auto back = qScopeGuard([&surface] { PainterHooks.SurfaceCanvas = surface; });
    PainterHooks.SurfaceCanvas = [&canvas] { return &canvas; };
    const OutputResult result = BuildPageCopies(m);
    RemoveGeneratedObjects(m);
    // Only a canvas that has an image can be copied from. The first cell gives the position and
    // the plate the size, both in pixels of the scaled page.
    if (OutputState().MarkerPrintActive && canvas.Image() && !cells.empty())
        SaveMarkerPreview(canvas.Image()->copy(QRect(cells.front().topLeft(),
                                                     QSize(ScreenFactors.ModelToPixels(job.Plate().Width),
                                                           ScreenFactors.ModelToPixels(job.Plate().Height)))));
    OutputServices().Pump();
    // Only a cancelled run is passed on as such; other results count as Done.
    return result == OutputResult::Cancelled ? OutputResult::Cancelled : OutputResult::Done;
}

QString MarkerPreviewFile()
{
    QString folder = ProgramOptions ? ProgramOptions->DirTemp : QString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return QDir(folder).filePath(QStringLiteral("prv.bmp"));
}

QImage PaintMarkerLabelPreview(int row, QSize size)
{
    if (!CurrentJob || CurrentJob->Count() == 0 || size.isEmpty())
        return {};
    TBMJob &job = *CurrentJob;
    TPrintRunGuard run(job);
    const bool preview = PaintFlags.MatrixPreviewShown;
    const bool frames = ProgramOptions && ProgramOptions->ShowTextFrames;
    // A reference to the global label number; the guard writes the old value back through it.
    std::int32_t &sign = OutputState().PresentSignNo;
    const std::int32_t shown = sign;
    const auto back = qScopeGuard([&] {
        if (ProgramOptions)
            ProgramOptions->ShowTextFrames = frames;
        PaintFlags.MatrixPreviewShown = preview;
        sign = shown;
    });
    PaintFlags.MatrixPreviewShown = true;
    // A preview fills its texts from the shown label: the only one here.
    sign = 1;
    if (ProgramOptions)
        ProgramOptions->ShowTextFrames = false;
    TMatrixObj &m = SheetMatrix;
    LoadLayout(m);
    if (m.CopiesAcross <= 0 || m.CopiesDown <= 0)
        return {};
    // One copy in all: the row's label at the first position.
    TPrintRunPlan plan;
    // The plan is filled by hand and not by PrepareSheetOutputRun, so only the given row counts
    // here.
    plan.FirstRow = plan.LastRow = row;
    plan.TotalCopies = 1;
    plan.Copies = 1;
    plan.LastCopyLimit = 1;
    plan.Pages = 1;
    ApplyRunPlanToJob(job, m, plan, 1);
    m.FirstCopy = m.LastCopy = 1;
    QImage box(size, QImage::Format_RGB32);
    box.fill(Qt::white);
    if (PaintSheetPreview(m, box) != OutputResult::Done)
        return {};
    return box;
}

OutputResult PaintMatrixRaster(double factor, QImage &raster, QSize &sheet)
{
    raster = QImage();
    sheet = QSize();
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // factors.
    if (!CurrentJob || CurrentJob->Count() == 0 || !(factor > 0))
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    PageRunRestore restore(job);
    TPrintRunGuard run(job);
    PaintFlags.MatrixPreviewShown = true;
    PaintFlags.MatrixToRasterBitmap = true;
    if (!PreparePage(job))
        return OutputResult::Cancelled;
    TMatrixObj &m = SheetMatrix;
    sheet = QSize(m.SheetWidth, m.SheetLength);
    ScreenFactors.ScaleFactor = factor;
    ScreenFactors.OriginX = 0;
    ScreenFactors.OriginY = 0;
    // Kept as doubles so that the product can be checked before anything is narrowed to int or
    // allocated. A sheet of 2000 by 2850 passes at factor 5 with 10000 * 14250 = 1.4e8 pixels and
    // is refused at factor 10 with 5.7e8. A tiny factor still gives one pixel each way.
    const double wide = std::max<double>(1, std::nearbyint(factor * m.SheetWidth));
    const double high = std::max<double>(1, std::nearbyint(factor * m.SheetLength));
    // A factor that asks for more than a quarter of a billion pixels is refused.
    if (wide * high > 2.5e8) {
        ShowMessage({LanguagePropertyDialog().GetText(30575), LanguagePropertyDialog().GetText(27702),
                     MessageIcon::Error, MessageButton::Ok});
        return OutputResult::Failed;
    }
    QImage image(int(wide), int(high), QImage::Format_RGB32);
    // QImage reports a failed allocation as a null image.
    if (image.isNull())
        return OutputResult::Failed;
    image.fill(Qt::white);
    OutputResult result = OutputResult::Failed;
    {
        TPaintCanvas canvas(image, CanvasKind::Other);
        // The guard is destroyed before canvas, so RasterBitmap is not left pointing at a canvas
        // that is gone.
        TPaintCanvas *const before = SheetTargets().RasterBitmap;
        const auto back = qScopeGuard([before] { SheetTargets().RasterBitmap = before; });
        SheetTargets().RasterBitmap = &canvas;
        PaintFlags.MachineOutputActive = false;
        result = BuildPageCopies(m);
        RemoveGeneratedObjects(m);
    }
    // raster is still null here, while sheet already holds its size.
    if (result == OutputResult::Cancelled)
        return result;
    raster = image;
    return OutputResult::Done;
}

} // namespace lx
