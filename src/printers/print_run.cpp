#include "printers/print_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "editor/object_selection.h"
#include "editor/selection_transforms.h"
#include "editor/surface_repaint.h"
#include "files/job_file.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/number_text.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/material_refusal.h"
#include "output/card_lines.h"
#include "output/earlier_output_files.h"
#include "output/global_counter_run.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "output/control_lines.h"
#include "platform/cups_library.h"
#include "platform/int32_math.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "platform/user_picture_read.h"
#include "printers/marker_heads.h"
#include "printers/marker_print.h"
#include "printers/print_progress.h"
#include "printers/printer_settings.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"
#include "texts/variable_text_fill.h"

namespace lx {

namespace {

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

} // namespace

TPrintRunPlan PlanPrintRun(const TPrintRunInput &in)
{
    TPrintRunPlan plan;
    const std::int64_t n = std::max<std::int32_t>(1, in.PerSheet);
    const std::int64_t s = std::max<std::int32_t>(1, in.StartLabel);
    std::int64_t total = 0;
    switch (in.Range) {
    case PrintRange::Pages: {
        const std::int64_t a = in.StartValue, b = std::max(in.StartValue, in.LastValue);
        std::int64_t last = n * (b - 1) + n;
        // The last page takes the rows the list holds: positions past them
        // would print blank labels that take numbers.
        if (in.PagesEndWithTheList)
            last = std::min<std::int64_t>(last, in.Rows);
        plan.FirstRow = std::int32_t(n * (a - 1) + 1);
        plan.LastRow = std::int32_t(last);
        total = std::max<std::int64_t>(0, last - plan.FirstRow + 1);
        break;
    }
    case PrintRange::Area:
        total = std::max<std::int64_t>(0, std::int64_t(in.LastValue) - in.StartValue + 1);
        plan.FirstRow = in.StartValue;
        plan.LastRow = in.LastValue;
        break;
    case PrintRange::All:
    case PrintRange::Selection:
        total = in.Rows;
        plan.FirstRow = 1;
        plan.LastRow = in.Rows;
        break;
    }
    plan.SkippedLabels = std::int32_t(s - 1);
    std::int64_t copies = std::max<std::int32_t>(1, in.Copies);
    std::int64_t labels = 0;
    if (in.CounterPrint) {
        copies = total >= in.CounterTotal ? 1 : CeilDiv(in.CounterTotal, total);
        total = in.CounterTotal;
        labels = total;
    } else {
        labels = total * copies;
    }
    plan.TotalCopies = std::int32_t(std::min<std::int64_t>(total, INT32_MAX));
    plan.Copies = std::int32_t(std::min<std::int64_t>(copies, INT32_MAX));
    plan.LastCopyLimit = std::int32_t(std::min<std::int64_t>(labels + s - 1, INT32_MAX));
    plan.Pages = std::int32_t(CeilDiv(labels + s - 1, n));
    return plan;
}

std::int32_t PageFirstCopy(const TPrintRunPlan &, std::int32_t perSheet, std::int32_t page)
{
    return std::int32_t(1 + std::int64_t(perSheet) * (page - 1));
}

std::int32_t PageLastCopy(const TPrintRunPlan &plan, std::int32_t perSheet, std::int32_t page)
{
    return std::int32_t(std::min<std::int64_t>(std::int64_t(perSheet) * page, plan.LastCopyLimit));
}

std::int32_t StartLabelAfterRun(std::int32_t lastCopy, std::int32_t perSheet)
{
    return perSheet <= 0 ? 1 : lastCopy % perSheet + 1;
}

QTransform PrinterWorldTransform(int dpiX, int dpiY)
{
    if (dpiX <= 0 || dpiY <= 0 || dpiX == dpiY)
        return QTransform();
    if (dpiX > dpiY)
        return QTransform(1, 0, 0, double(dpiY) / dpiX, 0, 0);
    return QTransform(double(dpiX) / dpiY, 0, 0, 1, 0, 0);
}

bool IsCabPrinter(const QString &name, const QString &makeAndModel)
{
    return name.contains(QLatin1String("CAB"), Qt::CaseInsensitive)
           || makeAndModel.contains(QLatin1String("CAB"), Qt::CaseInsensitive);
}

void ShiftBordersForPrinter(TMatrixObj &m, const TPrinterLayout &l, bool cab, std::uint8_t transform)
{
    m.LeftBorder = m.LeftBorder - PrinterMinMargin(l, LayoutSide::Left) + l.XOffset;
    m.TopBorder = m.TopBorder - PrinterMinMargin(l, LayoutSide::Top) + l.YOffset;
    if (l.UseCabBorder && cab)
        m.LeftBorder += transform == 4 ? l.CabBorderXCorr : -l.CabBorderXCorr;
}

void UnshiftBordersForPrinter(TMatrixObj &m, const TPrinterLayout &l)
{
    m.LeftBorder = m.LeftBorder + PrinterMinMargin(l, LayoutSide::Left) - l.XOffset;
    m.TopBorder = m.TopBorder + PrinterMinMargin(l, LayoutSide::Top) - l.YOffset;
}

// ---- QPrinter device ----

void ResetCanvasState(TPaintCanvas &canvas)
{
    canvas.SetPen(0, 0, PenStyle::Solid);
    canvas.SetBrush(0xFFFFFF, BrushStyle::Solid);
    canvas.SetRasterOp(RasterOp::Copy);
    canvas.ClearClip();
    canvas.MoveTo(QPoint(0, 0));
}

TQPrinterDevice::TQPrinterDevice(QPrinter &printer, std::function<QString()> nextPdfName)
    : m_printer(printer), m_nextPdfName(std::move(nextPdfName))
{
}

TQPrinterDevice::~TQPrinterDevice() { m_canvas.reset(); }

bool TQPrinterDevice::Begin(const QString &documentName)
{
    m_printer.setDocName(documentName);
    m_failure.clear();
    m_document = std::make_unique<PdfPrinterDocument>(m_printer, m_nextPdfName);
    if (!StartPdfPrinterFile(*m_document, &m_failure)) {
        m_document.reset();
        return false;
    }
    m_canvas = std::make_unique<TPaintCanvas>(m_printer, CanvasKind::PrinterGraphic);
    if (!m_canvas->IsActive()) {
        m_canvas.reset();
        m_document.reset();
        return false;
    }
    return true;
}

TPaintCanvas &TQPrinterDevice::Canvas() { return m_canvas ? *m_canvas : NullCanvas(); }
int TQPrinterDevice::DpiX() const { return m_printer.logicalDpiX(); }
int TQPrinterDevice::DpiY() const { return m_printer.logicalDpiY(); }

bool TQPrinterDevice::NewPage()
{
    // The painter must stay on the printer across pages, so the canvas is
    // put back to its fresh state instead of being made again.
    const bool ok = m_printer.newPage();
    if (m_canvas)
        ResetCanvasState(*m_canvas);
    return ok;
}

namespace {

constexpr int kQueueRefusedText = 97290;

// Where the print engine gives its document to a queue of the print system
// when the painter ends (no file of its own).
bool PrintsToQueue(const QPrinter &printer)
{
    return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty();
}

// The print engine submits the document itself and keeps the print system's
// answer to itself (the printer's state stays Active), but the answer is
// the calling thread's last error of the library the engine shares with us.
// A request of our own just before sets that error afresh.
void ClearQueueAnswer(const QString &queue)
{
    const CupsLibrary &cups = Cups();
    if (!cups.loaded)
        return;
    if (cups_dest_t *dest = cups.cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), nullptr))
        cups.cupsFreeDests(1, dest);
}

// Empty when the queue took the document, else the message naming the
// queue and the print system's reason.
QString QueueRefusal(const QString &queue)
{
    const CupsLibrary &cups = Cups();
    if (!cups.loaded)
        return {};
    const ipp_status_t status = cups.cupsLastError();
    if (status < IPP_STATUS_REDIRECTION_OTHER_SITE)
        return {};
    const QString reason = QString::fromUtf8(cups.cupsLastErrorString());
    const QString text = LanguagePropertyDialog().GetText(kQueueRefusedText);
    return text.contains(QLatin1String("%2")) ? text.arg(queue, reason)
                                              : text + QLatin1Char(' ') + queue + QStringLiteral(": ") + reason;
}

} // namespace

bool TQPrinterDevice::EndPainter()
{
    const bool queue = PrintsToQueue(m_printer) && m_canvas && m_canvas->IsActive();
    if (queue)
        ClearQueueAnswer(m_printer.printerName());
    m_canvas.reset();
    if (!queue)
        return true;
    m_failure = QueueRefusal(m_printer.printerName());
    return m_failure.isEmpty();
}

bool TQPrinterDevice::End()
{
    // The painter ends before the printer, and the file is complete only then.
    const bool active = m_canvas && m_canvas->IsActive();
    const bool taken = EndPainter();
    const bool ended = active && taken && m_printer.printerState() != QPrinter::Error
                       && m_printer.printerState() != QPrinter::Aborted;
    const std::unique_ptr<PdfPrinterDocument> document = std::move(m_document);
    m_out = ended && (!document || CommitPdfPrinterFile(*document, &m_failure));
    return m_out;
}

void TQPrinterDevice::Abort()
{
    // The PDF engines behind QPrinter cannot withdraw a started document:
    // a queue gets the pages made so far, a file is not written (an older
    // file of its name stays).
    const bool active = m_canvas && m_canvas->IsActive();
    const bool file = m_document && !m_document->Target().isEmpty();
    m_out = EndPainter() && active && !file;
    m_document.reset();
}

// ---- page decorations ----

std::vector<QRect> SheetCopyRects(const TMatrixObj &m, const TBMObject &plate, std::uint8_t transform)
{
    const bool turned = transform == 3 || transform == 5;
    const std::int32_t w = turned ? plate.Height : plate.Width;
    const std::int32_t h = turned ? plate.Width : plate.Height;
    const std::int32_t gx = turned ? m.RowGap : m.ColumnGap;
    const std::int32_t gy = turned ? m.ColumnGap : m.RowGap;
    const std::int32_t left = turned ? m.TopBorder : m.LeftBorder;
    const std::int32_t top = turned ? m.LeftBorder : m.TopBorder;
    const std::int32_t columns = turned ? m.CopiesDown : m.CopiesAcross;
    const std::int32_t rows = turned ? m.CopiesAcross : m.CopiesDown;
    const bool mirrorX = transform == 1 || transform == 5 || transform == 4;
    const bool mirrorY = transform == 2 || transform == 3 || transform == 4;
    const int ox = ScreenFactors.OriginX, oy = ScreenFactors.OriginY;
    const int pw = ModelToPixels(w), ph = ModelToPixels(h);
    std::vector<QRect> rects;
    for (std::int32_t b = 0; b < rows; ++b) {
        for (std::int32_t a = 0; a < columns; ++a) {
            const int x = mirrorX ? ox + ModelToPixels(m.SheetWidth) - ModelToPixels(left) - (a + 1) * pw - a * ModelToPixels(gx)
                                  : ox + ModelToPixels(left) + a * pw + a * ModelToPixels(gx);
            const int y = mirrorY ? oy + ModelToPixels(m.SheetLength) - ModelToPixels(top) - (b + 1) * ph - b * ModelToPixels(gy)
                                  : oy + ModelToPixels(top) + b * ph + b * ModelToPixels(gy);
            rects.emplace_back(x, y, pw, ph);
        }
    }
    return rects;
}

QImage MaterialPictureOf(const TBMJob &job)
{
    if (!job.SurfaceIsBitmap || job.SurfaceBitmapName.isEmpty())
        return {};
    QString path = job.SurfaceBitmapName;
    if (QFileInfo(path).isRelative() && ProgramOptions && !ProgramOptions->DirProgram.isEmpty())
        path = QDir(ProgramOptions->DirProgram).filePath(path);
    // The job names the file: read through the gate (a FIFO would stop the
    // run for good), as before a picture that cannot be read is left out.
    constexpr qint64 maxPictureBytes = qint64(256) << 20;
    return ReadUserPicture(path, maxPictureBytes);
}

namespace {

// The copy's outline in the plate's shape: 1 an ellipse, 3 a rounded box.
void PlateShape(TPaintCanvas &canvas, const QRect &r, const TBMObject &plate)
{
    if (plate.BorderKind == 1) {
        canvas.Ellipse(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        return;
    }
    if (plate.BorderKind == 3 && canvas.Painter()) {
        const int radius = 2 * ModelToPixels(plate.Radius);
        QPainterPath path;
        path.addRoundedRect(QRectF(r), radius / 2.0, radius / 2.0);
        QPainter &p = *canvas.Painter();
        p.save();
        p.setPen(QPen(ColorFromRGB(canvas.PenColor()), std::max(0, canvas.PenWidth())));
        if (canvas.GetBrushStyle() == BrushStyle::Clear)
            p.setBrush(Qt::NoBrush);
        else
            p.setBrush(ColorFromRGB(canvas.BrushColor()));
        p.drawPath(path);
        p.restore();
        return;
    }
    canvas.Rectangle(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

} // namespace

void PaintMaterialBackground(TPaintCanvas &canvas, const TBMJob &job, const QImage &picture, const TMatrixObj &m,
                             std::uint8_t transform)
{
    const TBMObject &plate = job.Plate();
    const TColor colour = job.SurfaceColor >= 0 ? job.SurfaceColor : 0xFFFFFF;
    canvas.SetRasterOp(RasterOp::Copy);
    for (const QRect &r : SheetCopyRects(m, plate, transform)) {
        canvas.SetBrush(colour, BrushStyle::Solid);
        canvas.SetPen(colour, ModelToPixels(job.EngraveBorderTolerance), PenStyle::Solid);
        if (!picture.isNull() && canvas.Painter()) {
            QPainterPath clip;
            clip.addRect(QRectF(r));
            canvas.SetClipPath(clip);
            for (const TTile &t : MaterialTiles(r, picture.width(), picture.height()))
                canvas.Painter()->drawImage(t.Target, picture, t.Source);
            canvas.ClearClip();
            canvas.SetBrushStyle(BrushStyle::Clear);
        }
        if (job.BackgroundVisible && !job.BackgroundBitmap.isNull())
            canvas.DrawImage(r, job.BackgroundBitmap);
        PlateShape(canvas, r, plate);
    }
    PaintFlags.MachineOutputActive = false;
}

void PaintPageFrame(TPaintCanvas &canvas, std::int32_t width, std::int32_t length, std::uint8_t transform)
{
    if (transform == 3 || transform == 5)
        std::swap(width, length);
    canvas.SetRasterOp(RasterOp::Copy);
    // An outline only: the material background stays visible.
    canvas.SetPen(0xFFFFFF, 0, PenStyle::Solid);
    canvas.SetBrushStyle(BrushStyle::Clear);
    const int ox = ScreenFactors.OriginX, oy = ScreenFactors.OriginY;
    canvas.Rectangle(ox, oy, ox + ModelToPixels(width), oy + ModelToPixels(length));
}

TLabelEndPlacement LabelEndMarkerPlace(const TLabelEndState &marker, std::int32_t materialWidth,
                                       std::int32_t materialLength, std::uint8_t transform)
{
    const std::int32_t x = ClampToInt32(std::int64_t(marker.MarkerX) * 10);
    const std::int32_t y = ClampToInt32(std::int64_t(marker.MarkerY) * 10);
    const int size = marker.MarkerSize;
    const int ox = ScreenFactors.OriginX, oy = ScreenFactors.OriginY;
    TLabelEndPlacement p;
    switch (transform) {
    case 3:
        p.X = oy + ModelToPixels(y) - size;
        p.Y = ox + ModelToPixels(materialWidth - x);
        p.Angle = 90;
        break;
    case 5:
        p.X = oy + ModelToPixels(materialLength - y) + size;
        p.Y = ox + ModelToPixels(x);
        p.Angle = 270;
        break;
    default:
        p.X = ox + ModelToPixels(x);
        p.Y = oy + ModelToPixels(y) - size;
        // Mirrored like the copies; 180 degrees is both mirrors.
        p.MirrorX = transform == 1 || transform == 4;
        p.MirrorY = transform == 2 || transform == 4;
        p.MirrorWidth = 2 * ox + ModelToPixels(materialWidth);
        p.MirrorLength = 2 * oy + ModelToPixels(materialLength);
        break;
    }
    return p;
}

void PaintLabelEndMarker(TPaintCanvas &canvas, const TLabelEndState &marker, std::int32_t materialWidth,
                         std::int32_t materialLength, std::uint8_t transform)
{
    if (marker.MarkerText.isEmpty() || !canvas.Painter())
        return;
    const TLabelEndPlacement p = LabelEndMarkerPlace(marker, materialWidth, materialLength, transform);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(std::max(1, marker.MarkerSize));
    QPainter &painter = *canvas.Painter();
    const QTransform world = painter.worldTransform();
    QTransform local;
    if (p.MirrorX || p.MirrorY)
        local = QTransform(p.MirrorX ? -1 : 1, 0, 0, p.MirrorY ? -1 : 1, p.MirrorX ? p.MirrorWidth : 0,
                           p.MirrorY ? p.MirrorLength : 0);
    local = QTransform().translate(p.X, p.Y).rotate(-p.Angle) * local;
    canvas.SetWorldTransform(local * world);
    canvas.TextOut(0, 0, marker.MarkerText, font, 0);
    canvas.SetWorldTransform(world);
}

std::function<QDateTime()> &PrintRunClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

namespace {

QString JobBaseName(const QString &jobFileName) { return JobOutputName(jobFileName); }

} // namespace

QString ControlPrintFileName(const QString &printVarDir, const QString &jobFileName, const QDateTime &now)
{
    const QString folder = QDir(printVarDir).filePath(QStringLiteral("Printed"));
    if (printVarDir.isEmpty() || !QDir().mkpath(folder))
        return {};
    return QDir(folder).filePath(now.toString(QStringLiteral("dd-MM-yyyy hh-mm-ss")) + QLatin1Char(' ')
                                 + JobBaseName(jobFileName) + QStringLiteral(".pdf"));
}

QString PdfPrinterFileName(const QString &jobFileName, const QString &suffix,
                           const std::function<bool(const QString &path)> &taken)
{
    QString folder = PdfOutputFolder();
    if (QDir::isRelativePath(folder))
        folder = QDir(UserDataDir()).filePath(folder.isEmpty() ? QStringLiteral("PDF") : folder);
    QDir().mkpath(folder);
    // A printer writes over nothing: a second print of a job would replace
    // the first one's file (or an Auto-Job run's) without a question. The
    // name is a guess that another program may take first; the document's
    // commit then moves on (PdfPrinterDocument).
    return FreePdfFileName(folder, JobBaseName(jobFileName) + suffix, taken);
}

// ---- the run ----

namespace {

// What a print run changes and puts back on every way out.
class RunRestore {
public:
    explicit RunRestore(TBMJob &job)
        : m_job(job), m_matrix(SheetMatrix), m_screen(ScreenFactors), m_graphic(SheetTargets().GraphicCanvas),
          m_startLabel(SheetRunState().StartLabelNo), m_copiedLabels(SheetRunState().CopiedLabels),
          m_fields(PaintFlags.VariableFieldsEnabled),
          m_lastModuleLabel(OutputState().LastModuleLabel), m_listFirstRow(FieldContext().ListFirstRow),
          m_listLastRow(FieldContext().ListLastRow), m_labelCount(FieldContext().OutputLabelCount)
    {
        if (ProgramOptions) {
            m_copies = ProgramOptions->CopyCount;
            m_lineAtStart = ProgramOptions->ModuleLineAtStart;
            m_centerLine = ProgramOptions->ModuleCenterLine;
            m_lineAtEnd = ProgramOptions->ModuleLineAtEnd;
        }
        for (int i = 0; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            if (o.Kind == ObjectKind::DataHeader)
                m_lines.push_back({i, o.Lines, o.Quantities, o.SavedLineCount});
        }
        ++s_depth;
    }
    ~RunRestore()
    {
        for (const Saved &s : m_lines) {
            if (s.Index >= m_job.Count())
                continue;
            TBMObject &o = m_job.Items(s.Index);
            o.Lines = s.Lines;
            o.Quantities = s.Quantities;
            o.SavedLineCount = s.SavedLineCount;
        }
        // The reset counters a run counted on stay counted once a page of
        // it went out (a queue keeps what it got, the PDF output its placed
        // sheets): the next print goes on from them, a value may be skipped
        // but none printed twice. A run that sent nothing gives them back.
        auto &rewrites = CounterFieldRewrites();
        if (m_keepCounters) {
            // The job holds those counters from now on: a change to save.
            for (std::size_t i = m_rewriteMark; i < rewrites.size(); ++i)
                if (RewriteCounterFieldInJob(m_job, rewrites[i].first, rewrites[i].second) > 0)
                    m_job.Saved = 0;
        } else if (m_rewriteMark < rewrites.size()) {
            rewrites.resize(m_rewriteMark);
        }
        if (--s_depth == 0)
            rewrites.clear();
        SheetMatrix = m_matrix;
        ScreenFactors = m_screen;
        SheetTargets().GraphicCanvas = m_graphic;
        SheetRunState().StartLabelNo = m_startLabel;
        SheetRunState().CopiedLabels = m_copiedLabels;
        PaintFlags.VariableFieldsEnabled = m_fields;
        PaintFlags.MatrixToGraphicCanvas = false;
        OutputState().LastModuleLabel = m_lastModuleLabel;
        FieldContext().ListFirstRow = m_listFirstRow;
        FieldContext().ListLastRow = m_listLastRow;
        FieldContext().OutputLabelCount = m_labelCount;
        if (ProgramOptions) {
            ProgramOptions->CopyCount = m_copies;
            ProgramOptions->ModuleLineAtStart = m_lineAtStart;
            ProgramOptions->ModuleCenterLine = m_centerLine;
            ProgramOptions->ModuleLineAtEnd = m_lineAtEnd;
        }
        CardLines().Clear();
        SetPageNumbers(1, 1);
    }
    RunRestore(const RunRestore &) = delete;
    RunRestore &operator=(const RunRestore &) = delete;

    void Completed() { m_keepCounters = true; }
    // Whether labels of the run went out: then the counters stay counted.
    void KeepCounters(bool keep) { m_keepCounters = keep; }

private:
    static inline int s_depth = 0;
    std::size_t m_rewriteMark = CounterFieldRewrites().size();
    bool m_keepCounters = false;
    struct Saved {
        int Index;
        QStringList Lines, Quantities;
        std::int32_t SavedLineCount;
    };
    TBMJob &m_job;
    TMatrixObj m_matrix;
    TScreenFactors m_screen;
    TPaintCanvas *m_graphic;
    std::int32_t m_startLabel;
    std::int32_t m_copiedLabels;
    bool m_fields;
    bool m_lastModuleLabel;
    std::int32_t m_listFirstRow, m_listLastRow;
    std::int32_t m_labelCount;
    std::int32_t m_copies = 1;
    bool m_lineAtStart = false, m_centerLine = true, m_lineAtEnd = false;
    std::vector<Saved> m_lines;
};

// The selection range prints the marked rows: the text list shows only
// them for the run, unless the user's selection view already does.
class SelectionRun {
public:
    explicit SelectionRun(bool selection) : m_active(selection && !SelectionViewActive)
    {
        if (m_active)
            SetTextListSelectionView(true);
    }
    ~SelectionRun()
    {
        if (!m_active)
            return;
        SetTextListSelectionView(false);
        OutputServices().PanelRef().RepaintTextList();
    }
    SelectionRun(const SelectionRun &) = delete;
    SelectionRun &operator=(const SelectionRun &) = delete;

private:
    bool m_active;
};

// The objects as they were, put back after a module page scaled them.
class ObjectSnapshot {
public:
    explicit ObjectSnapshot(TBMJob &job) : m_job(job)
    {
        for (int i = 0; i < job.Count(); ++i)
            m_objects.push_back(job.Items(i));
    }
    void Restore()
    {
        for (int i = 0; i < m_job.Count() && i < int(m_objects.size()); ++i)
            m_job.Items(i) = m_objects[std::size_t(i)];
    }

private:
    TBMJob &m_job;
    std::vector<TBMObject> m_objects;
};

QString PrinterMissingText() { return LanguagePropertyDialog().GetText(97000); }

} // namespace

QString PdfFileFailureText(const QString &file, const QString &reason)
{
    QString text = LanguagePropertyDialog().GetText(99901);
    text = text.contains(QLatin1String("%1")) ? text.arg(QDir::toNativeSeparators(file))
                                              : text + QLatin1Char(' ') + QDir::toNativeSeparators(file);
    return reason.isEmpty() ? text : text + QStringLiteral("\n\n") + reason;
}

bool StartPdfPrinterFile(PdfPrinterDocument &document, QString *failure)
{
    QString reason;
    if (document.Start(&reason))
        return true;
    if (document.WorkFolderRefused()) {
        QString text = LanguagePropertyDialog().GetText(99903);
        reason = text.contains(QLatin1String("%1")) ? text.arg(QDir::toNativeSeparators(document.WorkFolder()))
                                                    : reason;
    }
    if (failure)
        *failure = PdfFileFailureText(document.Target(), reason);
    return false;
}

bool CommitPdfPrinterFile(PdfPrinterDocument &document, QString *failure)
{
    QString reason;
    switch (document.Commit(&reason)) {
    case PdfPrinterDocument::Result::Done:
        return true;
    case PdfPrinterDocument::Result::Incomplete:
        reason = LanguagePropertyDialog().GetText(99902);
        break;
    case PdfPrinterDocument::Result::Failed:
        break;
    }
    if (failure)
        *failure = PdfFileFailureText(document.Target(), reason);
    return false;
}

namespace {

TPrintProgress &RunProgress(const TPrintRunOptions &options)
{
    static TQuietPrintProgress quiet;
    const bool shown = options.PrinterRun || options.ShowProgress;
    return options.Reduced || !shown ? static_cast<TPrintProgress &>(quiet) : ProgressDlg();
}

// One run over the pages of a device.
struct PageRun {
    TPrintDevice &device;
    TBMJob &job;
    TMatrixObj &m;
    const TPrintRunPlan &plan;
    const TPrintRunOptions &options;
    const TPrintRunInput &input;
    std::int32_t n = 1;
    int dpiX = 1, dpiY = 1;
    bool cancelled = false;
    std::int32_t pages = 0; // pages started
    // The last copy drawn on each page of the device (a multi-matrix page
    // holds several sheets of the plan).
    std::vector<std::int32_t> lastCopyOnPage;

    // The last copy on the first pages out of the device.
    std::int32_t LastCopyOut(std::int32_t out) const
    {
        std::int32_t last = 0;
        for (std::size_t i = 0; i < lastCopyOnPage.size() && i < std::size_t(std::max(0, out)); ++i)
            last = std::max(last, lastCopyOnPage[i]);
        return last;
    }

    TPrintProgress &Progress() const { return RunProgress(options); }
    const TProgramOption *Opt() const { return ProgramOptions; }
    bool UseFrame() const { return Opt() && Opt()->UsePrintPageSize; }
    bool UseMarks() const { return !options.Reduced && Opt() && Opt()->UsePrintMarks; }
    std::uint8_t Transform() const { return job.PrinterLayout.Orientation; }

    // Resolution and scale: model units at the larger resolution.
    void Scale()
    {
        ScreenFactors.ScaleFactor = std::max(dpiX, dpiY) / 2540.0;
        ScreenFactors.OriginX = ScreenFactors.OriginY = 0;
        device.Canvas().SetWorldTransform(PrinterWorldTransform(dpiX, dpiY));
    }
    void PageNumbers(std::int32_t p, std::int32_t of) const
    {
        if (!options.Reduced)
            SetPageNumbers(p, of);
    }
    // The copies of the composer's current sheet are on the device's page.
    void NoteOnPage()
    {
        if (pages < 1)
            return;
        if (lastCopyOnPage.size() < std::size_t(pages))
            lastCopyOnPage.resize(std::size_t(pages), 0);
        lastCopyOnPage[std::size_t(pages - 1)] = std::max(lastCopyOnPage[std::size_t(pages - 1)], m.LastCopy);
    }
    // Paints the composer's current page; false when the run must stop.
    bool Paint()
    {
        CardLines().Clear();
        SheetTargets().GraphicCanvas = &device.Canvas();
        OutputResult painted = OutputResult::Failed;
        try {
            painted = PaintSheetOnGraphicCanvas(m);
        } catch (...) {
            // A page cut off still went out with what it got.
            NoteOnPage();
            throw;
        }
        // A stop the composer saw comes before it draws: the sheet is not
        // on the page and its labels have not gone out.
        if (painted == OutputResult::Cancelled || OutputState().OutputCancelled) {
            cancelled = true;
            return false;
        }
        NoteOnPage();
        return true;
    }
    bool Stopped()
    {
        if (!cancelled && (Progress().CancelRequested() || OutputState().OutputCancelled))
            cancelled = true;
        return cancelled;
    }
    void StepCopies()
    {
        m.FirstCopy += n;
        m.LastCopy = std::min(m.LastCopy + n, plan.LastCopyLimit);
    }
    // The next page: fresh canvas state, the world transform again, and
    // the global counters' page-change actions.
    void NextPage()
    {
        device.NewPage();
        ++pages;
        device.Canvas().SetWorldTransform(PrinterWorldTransform(dpiX, dpiY));
        if (ProgramOptions) {
            if (PaintFlags.GlobalCounterRestorePending) {
                RestoreGlobalCounterValues(ProgramOptions->GlobalCounters);
                PaintFlags.GlobalCounterRestorePending = false;
            }
            if (PaintFlags.GlobalCounterIncrementPending) {
                IncrementGlobalCounters(ProgramOptions->GlobalCounters);
                PaintFlags.GlobalCounterIncrementPending = false;
            }
        }
    }
    void PrintMarks()
    {
        if (!UseMarks())
            return;
        SheetTargets().GraphicCanvas = &device.Canvas();
        PaintFlags.MatrixToGraphicCanvas = true;
        OutputCopies(m);
    }
    void MultiMatrixExtras(std::int32_t positions)
    {
        if (options.Reduced)
            return;
        SheetTargets().GraphicCanvas = &device.Canvas();
        if (job.PrinterLayout.MultiMatrixBorder) {
            CardLines().Clear();
            PaintFlags.MatrixToGraphicCanvas = true;
            OutputPage(m, true, positions);
        }
        if (UseMarks()) {
            PaintFlags.MatrixToGraphicCanvas = true;
            OutputMultiMatrixMarks(m, true, positions);
        }
    }
    void MultiMatrixFrame()
    {
        if (UseFrame())
            PaintPageFrame(device.Canvas(), job.PrinterLayout.MultiMatrixWidth, job.PrinterLayout.MultiMatrixLength, 0);
    }

    void NormalSheets()
    {
        Scale();
        const bool background = options.PrinterRun && Opt() && Opt()->UseBackgroundPrint;
        const QImage materialPicture = background ? MaterialPictureOf(job) : QImage();
        for (std::int32_t p = 1; p <= plan.Pages; ++p) {
            Progress().SetAction(QStringLiteral("%1/%2").arg(p).arg(plan.Pages));
            PageNumbers(p, plan.Pages);
            TPaintCanvas &canvas = device.Canvas();
            if (background)
                PaintMaterialBackground(canvas, job, materialPicture, m, Transform());
            if (UseFrame())
                PaintPageFrame(canvas, job.PrinterLayout.MaterialWidth, job.PrinterLayout.MaterialLength, Transform());
            if (!Paint())
                return;
            Progress().SetPosition(Progress().GetPosition() + 1);
            PrintMarks();
            if (Stopped())
                return;
            if (p < plan.Pages)
                NextPage();
            StepCopies();
        }
    }

    // The text row that copy k shows (copies expanded in either order).
    int RowOfCopy(std::int32_t k) const
    {
        const std::int64_t total = std::max<std::int32_t>(1, plan.TotalCopies);
        const std::int64_t i = std::max<std::int64_t>(0, std::int64_t(k) - std::max<std::int32_t>(1, input.StartLabel));
        const std::int64_t c = std::max<std::int32_t>(1, plan.Copies);
        const std::int64_t label = Opt() && Opt()->PrintSortMode == 1 ? i / c : i % total;
        return int(std::min<std::int64_t>(plan.FirstRow + std::min(label, total - 1), INT32_MAX));
    }

    // Module strips: every copy alone at its own width from the width column.
    void ModuleStrips()
    {
        const TLabelEndState &labelEnd = LabelEndState();
        const bool savedStart = Opt() ? Opt()->ModuleLineAtStart : false;
        const bool savedCenter = Opt() ? Opt()->ModuleCenterLine : true;
        const bool savedEnd = Opt() ? Opt()->ModuleLineAtEnd : false;
        TBMObject &plate = job.Plate();
        ObjectSnapshot objects(job);
        const std::int32_t left = m.LeftBorder;
        for (std::int32_t p = 1; p <= plan.Pages; ++p) {
            Progress().SetAction(QStringLiteral("%1/%2").arg(p).arg(plan.Pages));
            PageNumbers(p, plan.Pages);
            Scale();
            if (UseFrame())
                PaintPageFrame(device.Canvas(), job.PrinterLayout.MaterialWidth, job.PrinterLayout.MaterialLength, Transform());
            PaintLabelEndMarker(device.Canvas(), labelEnd, job.PrinterLayout.MaterialWidth,
                                job.PrinterLayout.MaterialLength, Transform());
            if (labelEnd.ModuleLengthColumn < 1) {
                if (!Paint())
                    return;
            } else {
                const std::int32_t first = m.FirstCopy, last = m.LastCopy;
                std::int32_t previous = plate.Width;
                m.LeftBorder = left;
                for (std::int32_t k = first; k <= last; ++k) {
                    if (TProgramOption *o = ProgramOptions) {
                        if (k < last)
                            o->ModuleLineAtEnd = savedCenter;
                        else if (savedEnd)
                            o->ModuleLineAtEnd = true;
                    }
                    m.FirstCopy = m.LastCopy = k;
                    const int row = RowOfCopy(k);
                    const std::int32_t w = SumModuleLabelLength(row, row + 1, previous);
                    if (w > 0 && previous > 0 && w != previous) {
                        const double f = double(w) / previous;
                        TMarkObj selection;
                        selection.MarkAll();
                        const std::int32_t mLeft = selection.Left;
                        ScaleMarked(selection, 4, false, f, 1.0);
                        MoveMarkedWithoutUndo(selection, RoundToInt32(mLeft * f) - mLeft, 0);
                        selection.UnmarkAll();
                        plate.Width = w;
                        previous = w;
                    }
                    OutputState().LastModuleLabel = k == last;
                    if (!Paint())
                        break;
                    m.LeftBorder += w;
                    if (ProgramOptions)
                        ProgramOptions->ModuleLineAtStart = false;
                }
                m.FirstCopy = first;
                m.LastCopy = last;
                m.LeftBorder = left;
                if (TProgramOption *o = ProgramOptions) {
                    o->ModuleLineAtStart = savedStart;
                    o->ModuleCenterLine = savedCenter;
                    o->ModuleLineAtEnd = savedEnd;
                }
                objects.Restore();
                if (cancelled)
                    return;
            }
            Progress().SetPosition(Progress().GetPosition() + 1);
            if (Stopped())
                return;
            if (p < plan.Pages)
                NextPage();
            StepCopies();
        }
    }

    static std::int32_t ListValue(const QStringList &list, int index)
    {
        return list.value(index, QStringLiteral("0")).trimmed().toInt();
    }

    // Matrices on a regular grid of the multi-matrix page.
    void Grid()
    {
        const TPrinterLayout &l = job.PrinterLayout;
        const std::int32_t x0 = m.LeftBorder, y0 = m.TopBorder;
        const std::int32_t stepX = ListValue(job.MatrixTextList1, 0), stepY = ListValue(job.MatrixTextList2, 0);
        const std::int32_t across = std::max<std::int32_t>(1, l.MatrixPerPageX);
        const std::int32_t down = std::max<std::int32_t>(1, l.MatrixPerPageY);
        Scale();
        MultiMatrixFrame();
        std::int32_t x = x0, y = y0, col = 0, row = 0;
        for (std::int32_t p = 1; p <= plan.Pages; ++p) {
            Progress().SetAction(QStringLiteral("%1/%2").arg(p).arg(plan.Pages));
            PageNumbers(p, plan.Pages);
            m.LeftBorder = x;
            m.TopBorder = y;
            if (!Paint())
                break;
            Progress().SetPosition(Progress().GetPosition() + 1);
            if (col < across - 1) {
                x += stepX;
                ++col;
            } else if (row < down - 1) {
                x = x0;
                col = 0;
                y += stepY;
                ++row;
            } else {
                x = x0;
                y = y0;
                col = row = 0;
                // A full page: its frames and marks, then the next page
                // (none after the last matrix).
                if (p < plan.Pages) {
                    MultiMatrixExtras(plan.Pages);
                    if (Stopped())
                        break;
                    NextPage();
                    MultiMatrixFrame();
                }
            }
            StepCopies();
            if (Stopped())
                break;
        }
        m.LeftBorder = x0;
        m.TopBorder = y0;
        if (!cancelled)
            MultiMatrixExtras(plan.Pages);
    }

    // Matrices at the positions of the two position lists.
    void PositionList()
    {
        const TPrinterLayout &l = job.PrinterLayout;
        const std::int32_t left0 = m.LeftBorder, top0 = m.TopBorder;
        std::int32_t perPage = l.MultiMatrixPos > 0 ? l.MultiMatrixPos : std::int32_t(job.MatrixTextList1.size());
        perPage = std::max<std::int32_t>(1, perPage);
        Scale();
        MultiMatrixFrame();
        std::int32_t pos = 1;
        for (std::int32_t p = 1; p <= plan.Pages; ++p) {
            Progress().SetAction(QStringLiteral("%1/%2").arg(p).arg(plan.Pages));
            PageNumbers(p, plan.Pages);
            m.LeftBorder = left0 + ListValue(job.MatrixTextList1, pos - 1);
            m.TopBorder = top0 + ListValue(job.MatrixTextList2, pos - 1);
            if (!Paint())
                break;
            Progress().SetPosition(Progress().GetPosition() + 1);
            if (pos >= perPage && p != plan.Pages) {
                MultiMatrixExtras(plan.Pages);
                if (Stopped())
                    break;
                NextPage();
                MultiMatrixFrame();
                pos = 1;
            } else {
                ++pos;
            }
            StepCopies();
            if (Stopped())
                break;
        }
        m.LeftBorder = left0;
        m.TopBorder = top0;
        if (!cancelled)
            MultiMatrixExtras(plan.Pages);
    }
};

} // namespace

// By every label, copies included, so that a counter going on from the print
// counter label by label starts its next print after the last value on a
// label; by the labels without their copies only where nothing but a copies
// counter (kind 5) read it, whose value stays for the copies of a label.
std::int64_t PrintCounterGrowth(const TPrintRunPlan &plan, std::int64_t labels, bool complete)
{
    const std::int64_t copies = std::max<std::int32_t>(1, plan.Copies);
    const bool perLabel = PaintFlags.CopiesCounterUsed && !PaintFlags.LabelCounterUsed;
    if (complete)
        return perLabel ? std::int64_t(plan.TotalCopies) : std::int64_t(plan.TotalCopies) * copies;
    if (!perLabel)
        return labels;
    // Grouped, a label's copies follow each other; else the first pass
    // through the labels has given each of them its value.
    if (FieldContext().CopyOrder() != 1)
        return std::min<std::int64_t>(labels, plan.TotalCopies);
    return (labels + copies - 1) / copies;
}

namespace {

// A print whose print counter would pass the largest 32-bit value is
// refused before anything goes out: counters going on from it would
// repeat their values. Judged by every label, copies included (the fields
// are not read yet); counter printing checks its own values.
bool PrintCounterWouldOverflow(const TBMJob &job, const TPrintRunPlan &plan, const TPrintRunOptions &options)
{
    const bool counts = options.Reduced || (SheetRunState().PdfPrintSide && !PaintFlags.UsageCalcActive);
    if (!counts || CounterPrintState().Active)
        return false;
    const std::int64_t labels = std::int64_t(plan.LastCopyLimit) - plan.SkippedLabels;
    if (std::int64_t(job.PrintedCount) + labels <= INT32_MAX)
        return false;
    const QString text = LanguagePropertyDialog().GetText(97012);
    const QString printed = QString::number(job.PrintedCount), count = QString::number(labels);
    ShowError(text.contains(QLatin1String("%2")) ? text.arg(printed, count)
                                                 : text + QLatin1Char(' ') + printed + QStringLiteral(", ") + count);
    return true;
}

// The print counter after labels labels of the run went out, in the unit
// a completed run counts (copies once where a field counts them once); only
// on the print side, never in the usage calculation's pass. Counter
// printing goes on after the value of the last label out.
void CountPrintedLabels(TBMJob &job, const TPrintRunInput &input, const TPrintRunPlan &plan, std::int32_t labels,
                        const TPrintRunOptions &options)
{
    const std::int64_t all = std::int64_t(plan.LastCopyLimit) - plan.SkippedLabels;
    const bool complete = labels >= all;
    const std::int32_t before = job.PrintedCount;
    if (options.Reduced || (SheetRunState().PdfPrintSide && !PaintFlags.UsageCalcActive)) {
        const std::int64_t grown = PrintCounterGrowth(plan, labels, complete);
        job.MovePrintedCount(std::int32_t(std::min<std::int64_t>(std::int64_t(job.PrintedCount) + grown, INT32_MAX)));
    }
    // Counter printing ends at the last value it printed, whichever side
    // this document was: the value is the same for every pass of the run.
    if (!input.CounterPrint || !CounterPrintState().Active || PaintFlags.UsageCalcActive)
        return;
    if (complete) {
        job.MovePrintedCount(CounterPrintState().LastValue);
        return;
    }
    // The values rise label by label (the first label printed takes the
    // first); the highest of those out, so that none is printed twice. Not
    // the labels counted above: copies and repeated values are fewer values.
    const QStringList &values = FieldContext().CounterValueList;
    const qsizetype upTo = std::min<qsizetype>(values.size(), qsizetype(labels));
    std::optional<std::int32_t> last;
    for (qsizetype i = 0; i < upTo; ++i) {
        bool ok = false;
        const int v = values.at(i).toInt(&ok);
        if (ok && (!last || v > *last))
            last = v;
    }
    job.MovePrintedCount(last ? std::max(before, *last) : before);
}

void SaveAfterPrinting(TBMJob &job)
{
    const TProgramOption *o = ProgramOptions;
    if (!o || !o->SaveJobOnPrinting || job.FileName.isEmpty())
        return;
    // Both report their own failures.
    if (SaveToFile(job, QString()) && o->SaveBackup)
        SaveBackup(job);
}

TPrintRunResult PrintSheetsRun(TPrintDevice &device, const TPrintRunInput &input, const QString &documentName,
                               const TPrintRunOptions &options)
{
    TPrintRunResult r;
    TBMJob &job = RequireCurrentJob();
    RunRestore restore(job);
    SelectionRun selection(input.Range == PrintRange::Selection);
    if (ProgramOptions)
        SetGlobalCountersLoaded(ProgramOptions->GlobalCounters, false);
    CardLines().Settings = CardLineSettingsFromOptions();
    CardLines().Clear();
    if (OutputState().ModulePrintActive)
        LoadStripLayout(SheetMatrix);
    else
        LoadLayout(SheetMatrix);
    TMatrixObj &m = SheetMatrix;
    if (m.CopiesAcross <= 0 || m.CopiesDown <= 0) {
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        ShowMessage({MaterialRefusalMessage(job, t), t.GetText(27702), MessageIcon::Information, MessageButton::Ok});
        r.Result = OutputResult::Cancelled;
        return r;
    }
    const TPrinterLayout &layout = job.PrinterLayout;
    const bool multi = MultiMatrixSwitch(layout);
    const std::int32_t n = m.CopiesAcross * m.CopiesDown;
    r.PerSheet = n;
    TPrintRunInput in = input;
    in.PerSheet = n;
    GlobalCounterOutput *const counterOutput = FieldContext().CounterOutput;
    if (in.Range == PrintRange::Selection)
        in.Rows = TextListRecordCount();
    const TPrintRunPlan plan = PlanPrintRun(in);
    if (PrintCounterWouldOverflow(job, plan, options)) {
        if (counterOutput)
            counterOutput->NoteSent(false);
        r.Result = OutputResult::Cancelled;
        return r;
    }
    // The costing reads the pages and copies of the last sheet output.
    job.SheetPageCount = plan.Pages;
    job.MatrixCopyCount = plan.TotalCopies;
    // The progress window is up before the document starts: a Cancel
    // pressed since the output began (the Print button's window is up
    // before this run starts it again) or as the window came stops the run
    // before anything goes out. Started, a queue's document cannot be
    // withdrawn: it would get a blank page.
    if (!options.Reduced && options.PrinterRun) {
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        RunProgress(options).Start(0, plan.Pages, t.GetText(97251), t.GetText(97250));
    } else if (!options.Reduced && options.ShowProgress) {
        RunProgress(options).Start(0, plan.Pages, options.ProgressHeadline, options.ProgressCaption);
    }
    if (RunProgress(options).CancelRequested()) {
        RunProgress(options).CloseProgress();
        if (counterOutput)
            counterOutput->NoteSent(false);
        r.Result = OutputResult::Cancelled;
        return r;
    }
    // Each counter's numbers for the labels of this run in one durable write.
    const TGlobalNumbers numbers = GlobalNumbersOfRun(plan);
    if (options.PrepareCounters) {
        try {
            TGlobalCounterRun::Prepare(job, numbers.WithCopies, numbers.Labels);
        } catch (...) {
            RunProgress(options).CloseProgress();
            throw;
        }
    } else if (counterOutput)
        counterOutput->ExpectNumbers(numbers.WithCopies, numbers.Labels);
    if (!device.Begin(documentName)) {
        RunProgress(options).CloseProgress();
        if (counterOutput)
            counterOutput->NoteSent(false);
        ShowError(device.FailureMessage().isEmpty() ? PrinterMissingText() : device.FailureMessage());
        r.Result = OutputResult::Failed;
        return r;
    }
    const bool cab = IsCabPrinter(job.PrinterName, CurrentPrinterService().MakeAndModel(job.PrinterName));
    ShiftBordersForPrinter(m, layout, cab, layout.Orientation);
    ApplyRunPlanToJob(job, m, plan, in.StartLabel);
    m.FirstCopy = 1;
    m.LastCopy = PageLastCopy(plan, n, 1);

    const int dpiX = std::max(1, device.DpiX()), dpiY = std::max(1, device.DpiY());
    SetLayoutRealValue(job.PrinterLayout, LayoutReal::ResolutionX, dpiX);
    SetLayoutRealValue(job.PrinterLayout, LayoutReal::ResolutionY, dpiY);

    PageRun run{device, job, m, plan, options, in};
    run.n = n;
    run.dpiX = dpiX;
    run.dpiY = dpiY;
    run.pages = 1;
    OutputState().LastModuleLabel = false;
    // The texts are filled: each one's lines and quantities are read once for all pages.
    TSheetTextRun texts;
    // What went out counts, however the run ends: the print counter (or
    // counter printing's last value) goes on after the last label out, the
    // reset and global counters keep their numbers; nothing out, they come back.
    const auto countOut = [&] {
        const std::int32_t out = std::clamp(device.PagesOut(run.pages), 0, run.pages);
        restore.KeepCounters(out > 0);
        if (counterOutput)
            counterOutput->NoteSent(out > 0);
        if (out > 0)
            CountPrintedLabels(job, input, plan, std::max(0, run.LastCopyOut(out) - plan.SkippedLabels), options);
    };
    try {
        if (!multi && OutputState().ModulePrintActive)
            run.ModuleStrips();
        else if (!multi)
            run.NormalSheets();
        else if (layout.CopyModeByte2 == 0)
            run.PositionList();
        else if (layout.CopyModeByte2 == 1)
            run.Grid();
    } catch (...) {
        SheetTargets().GraphicCanvas = nullptr;
        run.Progress().CloseProgress();
        device.AbortAfterError();
        countOut();
        throw;
    }
    SheetTargets().GraphicCanvas = nullptr;
    // A Cancel pressed on the last page, or while its frames and marks were
    // drawn, stops the run as one pressed before.
    run.Stopped();
    r.Pages = run.pages;
    r.LastCopy = m.LastCopy;
    bool completed = false;
    if (run.cancelled) {
        device.Abort();
    } else {
        // The window stays while the document ends (a file is written, a
        // queue takes it): a Cancel meanwhile is not called complete.
        completed = device.End();
        if (completed)
            run.Stopped();
    }
    run.Progress().CloseProgress();
    countOut();
    if (run.cancelled) {
        r.Result = OutputResult::Cancelled;
        return r;
    }
    if (!completed) {
        r.Result = OutputResult::Failed;
        ShowError(device.FailureMessage().isEmpty() ? PrinterMissingText() : device.FailureMessage());
        return r;
    }
    r.Result = OutputResult::Done;
    return r;
}

} // namespace

TPrintRunResult PrintSheets(TPrintDevice &device, const TPrintRunInput &input, const QString &documentName,
                            const TPrintRunOptions &options)
{
    const TPrintRunResult r = PrintSheetsRun(device, input, documentName, options);
    // Saved once the run gave back what it changed (the texts' lines, the
    // list of a selection) and its counters stand in the job.
    if (r.Result == OutputResult::Done && options.PrinterRun)
        SaveAfterPrinting(RequireCurrentJob());
    return r;
}

TCounterPrintState &CounterPrintState()
{
    static TCounterPrintState state;
    return state;
}

namespace {

// The rows the selection range prints: the marked ones, also while the
// selection view shows only those.
int MarkedRowsToPrint()
{
    if (!SelectionViewActive)
        return CountMarkedTextListRows();
    const std::vector<int> &rows = SelectionRowMap();
    return int(std::count_if(rows.begin(), rows.end(), [](int row) { return row > 0; }));
}

} // namespace

std::optional<TPrintRunInput> PrintRunInputFromPanel(std::int32_t perSheet)
{
    TPrintPanel &panel = OutputServices().PanelRef();
    TPrintRunInput in;
    in.Range = panel.Range();
    in.PerSheet = perSheet;
    in.Rows = TextListRecordCount();
    in.Copies = ProgramOptions ? std::max<std::int32_t>(1, ProgramOptions->CopyCount) : 1;
    if (const TCounterPrintState &counter = CounterPrintState(); counter.Active) {
        in.CounterPrint = true;
        in.CounterTotal = counter.Total;
    }
    // Counter printing takes its values from the counter, a list without
    // data prints whole sheets of a fixed design.
    in.PagesEndWithTheList = !in.CounterPrint && !IsTextListEmpty();
    const TLanguagePropertyDialog &t = LanguagePropertyDialog();
    struct Field {
        QString text;
        int caption;
        std::int32_t *target;
    };
    std::vector<Field> fields = {{panel.StartLabelText(), 97002, &in.StartLabel}};
    if (in.Range == PrintRange::Pages || in.Range == PrintRange::Area) {
        fields.push_back({panel.StartValueText(), 97003, &in.StartValue});
        fields.push_back({panel.LastValueText(), 97004, &in.LastValue});
    }
    for (const Field &f : fields) {
        bool ok = false;
        const int v = f.text.trimmed().toInt(&ok);
        if (!ok) {
            const QString message = t.GetText(97001);
            const QString field = t.GetText(f.caption);
            ShowError(message.contains(QLatin1String("%1")) ? message.arg(field) : message + field);
            return std::nullopt;
        }
        *f.target = v;
    }
    // A range that holds no label prints nothing at all: no blank page, no
    // count, and nothing is asked or moved before it.
    if ((in.Range == PrintRange::Pages || in.Range == PrintRange::Area)
        && std::int64_t(in.LastValue) - in.StartValue + 1 <= 0) {
        const QString message = t.GetText(97005), from = t.GetText(97003), to = t.GetText(97004);
        const QString first = QString::number(in.StartValue), last = QString::number(in.LastValue);
        ShowError(message.contains(QLatin1String("%4"))
                      ? message.arg(from, first, to, last)
                      : message + from + u' ' + first + QStringLiteral(", ") + to + u' ' + last);
        return std::nullopt;
    }
    // A range that names rows the text list does not hold would print blank
    // labels that take numbers. A list without data holds no rows to name:
    // the range counts labels of a fixed design. Counter printing takes its
    // values from the counter, not from rows.
    if ((in.Range == PrintRange::Pages || in.Range == PrintRange::Area) && !in.CounterPrint && !IsTextListEmpty()) {
        std::int64_t first = in.StartValue, last = in.LastValue;
        int text = 97007;
        if (in.Range == PrintRange::Pages) {
            // The first row of the From page: a From page of no row prints
            // nothing; pages past the list's end are left out, the print
            // ending with the list's last row as the panel counts it.
            std::int64_t n = std::max<std::int32_t>(1, in.PerSheet);
            if (n == 1 && CurrentJob)
                n = std::max<std::int64_t>(1, std::int64_t(CountPlatesAcross(*CurrentJob)) * CountPlatesDown(*CurrentJob));
            first = n * (first - 1) + 1;
            last = first;
            text = 97008;
        }
        if (first < 1 || last > in.Rows) {
            const QString message = t.GetText(text), from = t.GetText(97003), to = t.GetText(97004);
            const QString a = QString::number(in.StartValue), b = QString::number(in.LastValue);
            const QString rows = QString::number(in.Rows);
            ShowError(message.contains(QLatin1String("%5"))
                          ? message.arg(from, a, to, b, rows)
                          : message + from + u' ' + a + QStringLiteral(", ") + to + u' ' + b + QStringLiteral(": ") + rows);
            return std::nullopt;
        }
    }
    if (in.Range == PrintRange::Selection && MarkedRowsToPrint() == 0) {
        ShowError(t.GetText(97006));
        return std::nullopt;
    }
    return in;
}

TGlobalNumbers GlobalNumbersOfRun(const TPrintRunPlan &plan)
{
    TGlobalNumbers n;
    n.WithCopies = std::max<std::int64_t>(0, std::int64_t(plan.LastCopyLimit) - plan.SkippedLabels);
    if (CounterPrintState().Active && PaintFlags.CounterValueListActive) {
        // A number a value of the list: its copies follow each other.
        const QStringList &values = FieldContext().CounterValueList;
        const qsizetype upTo = std::min<qsizetype>(values.size(), qsizetype(n.WithCopies));
        for (qsizetype i = 0; i < upTo; ++i)
            if (i == 0 || values.at(i) != values.at(i - 1))
                ++n.Labels;
        return n;
    }
    n.Labels = std::min<std::int64_t>(n.WithCopies, std::max<std::int32_t>(0, plan.TotalCopies));
    return n;
}

std::optional<std::int32_t> CounterPrintCopies()
{
    const std::int32_t perSheet = CurrentJob ? CountPlatesAcross(*CurrentJob) * CountPlatesDown(*CurrentJob) : 1;
    std::optional<TPrintRunInput> in = PrintRunInputFromPanel(std::max<std::int32_t>(1, perSheet));
    if (!in)
        return std::nullopt;
    // The selection prints the marked rows (PrintSheets counts them in the reduced list).
    if (in->Range == PrintRange::Selection)
        in->Rows = MarkedRowsToPrint();
    return PlanPrintRun(*in).Copies;
}

void ApplyRunPlanToJob(TBMJob &job, TMatrixObj &m, const TPrintRunPlan &plan, std::int32_t startLabel)
{
    SheetRunState().StartLabelNo = std::max<std::int32_t>(1, startLabel);
    PaintFlags.VariableFieldsEnabled = true;
    PaintFlags.CopiesCounterUsed = false;
    PaintFlags.LabelCounterUsed = false;
    PaintFlags.GlobalCounterRestorePending = false;
    PaintFlags.GlobalCounterIncrementPending = false;
    // The labels the run covers, copies not counted: the global counters
    // give copies of one label its number and each label its own by it.
    FieldContext().OutputLabelCount = std::max<std::int32_t>(1, plan.TotalCopies);
    ApplyTextListToJob(job, plan.FirstRow, plan.LastRow, plan.SkippedLabels);
    if (ProgramOptions)
        ProgramOptions->CopyCount = plan.Copies;
    if (plan.Copies > 1)
        ExpandVariableTextCopies(job, startLabel > 1);
    SheetRunState().CopiedLabels = plan.Copies > 1 ? std::max<std::int32_t>(1, plan.TotalCopies) : 0;
    m.RecordCount = plan.TotalCopies;
}

std::optional<TSheetOutputRun> PrepareSheetOutputRun(TBMJob &job, bool noCopiesCancels)
{
    PaintFlags.OutputRunning = true;
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 0;
    TMatrixObj &m = SheetMatrix;
    LoadLayout(m);
    if (m.CopiesAcross <= 0 || m.CopiesDown <= 0) {
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        ShowMessage({MaterialRefusalMessage(job, t), t.GetText(27702), MessageIcon::Information, MessageButton::Ok});
        if (noCopiesCancels)
            OutputState().OutputCancelled = true;
        return std::nullopt;
    }
    const std::optional<TPrintRunInput> input = PrintRunInputFromPanel(m.CopiesAcross * m.CopiesDown);
    if (!input)
        return std::nullopt;
    return TSheetOutputRun{*input, PlanPrintRun(*input)};
}

namespace {

// The page is the material (or the multi-matrix page), turned for layouts 3 and 5.
void SetPrinterPage(QPrinter &printer, const TBMJob &job, bool storedPage)
{
    const TPrinterLayout &l = job.PrinterLayout;
    const bool multi = MultiMatrixSwitch(l);
    double w = (multi ? l.MultiMatrixWidth : l.MaterialWidth) / 100.0;
    double h = (multi ? l.MultiMatrixLength : l.MaterialLength) / 100.0;
    if (l.Orientation == 3 || l.Orientation == 5)
        std::swap(w, h);
    if (!storedPage && w > 0 && h > 0) {
        printer.setPageLayout(QPageLayout(QPageSize(QSizeF(w, h), QPageSize::Millimeter), QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
    }
    printer.setFullPage(true);
}

// The PDF printer's file for this run. An output of several runs (label
// modules, marker labels, the control print, job-end sections) would
// otherwise overwrite its own earlier file: a later run takes "name 2.pdf",
// "name 3.pdf", ...
QString RunPdfFileName(const TBMJob &job)
{
    return PdfPrinterFileName(job.FileName, {}, [](const QString &name) {
        return EarlierOutputFiles().contains(name) || OutputState().WrittenFiles.contains(name);
    });
}

// Points the printer at the run's printer: the job's or the control
// printer with the job's settings for it, or for a control print to file
// the PDF printer into Printed. False after the message. nextPdfName gets
// the next free name of the job's PDF files when the printer writes one.
bool ChoosePrinter(QPrinter &printer, const TBMJob &job, bool jobPrinterOnly, bool &storedPage,
                   std::function<QString()> &nextPdfName)
{
    storedPage = false;
    nextPdfName = nullptr;
    const TProgramOption *o = ProgramOptions;
    const bool control = !jobPrinterOnly && OutputState().ControlPrintRun && o;
    if (control && o->ControlPrintToFile) {
        const QDateTime now = PrintRunClock() ? PrintRunClock()() : QDateTime::currentDateTime();
        const QString file = ControlPrintFileName(o->PrintVarDir, job.FileName, now);
        if (file.isEmpty() || !SelectPrinter(printer, QString::fromLatin1(PdfPrinterName), file)) {
            ShowError(PrinterMissingText());
            return false;
        }
        return true;
    }
    const QString name = control ? o->ControlPrinterName : job.PrinterName;
    if (IsPdfPrinter(name))
        nextPdfName = [&job] { return RunPdfFileName(job); };
    return SelectJobPrinter(printer, true, name, IsPdfPrinter(name) ? RunPdfFileName(job) : QString(), &storedPage);
}

// labelPage: the page is the label the job holds, whatever page the
// printer's stored settings name.
OutputResult RunOnPrinter(bool reduced, bool labelPage = false)
{
    if (!CurrentJob)
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    TGlobalCounterRun counters;
    // A counter file that cannot be read refuses the print first, read
    // without a lock; every refusal comes before the counters are locked
    // and their numbers reserved: other workstations wait on the lock.
    if (PaintFlags.PrinterOutputActive)
        TGlobalCounterRun::CheckReadable(job);
    const std::optional<TPrintRunInput> input = PrintRunInputFromPanel(1);
    if (!input)
        return OutputResult::Cancelled;
    QPrinter printer(QPrinter::HighResolution);
    bool storedPage = false;
    std::function<QString()> nextPdfName;
    if (!ChoosePrinter(printer, job, reduced, storedPage, nextPdfName))
        return OutputResult::Failed;
    SetPrinterPage(printer, job, storedPage && !labelPage);
    TQPrinterDevice device(printer, std::move(nextPdfName));
    TPrintRunOptions options;
    options.PrinterRun = true;
    options.Reduced = reduced;
    // Before the queue is given a document: a counter file that cannot be
    // read must stop the print, not leave a blank job behind.
    options.PrepareCounters = PaintFlags.PrinterOutputActive;
    const TPrintRunResult r = PrintSheets(device, *input, QFileInfo(job.FileName).fileName(), options);
    counters.Finish(r.Result == OutputResult::Done);
    // The PDF printer writes a file; the message at the end names it.
    if (r.Result == OutputResult::Done && printer.outputFormat() == QPrinter::PdfFormat
        && !printer.outputFileName().isEmpty())
        OutputState().WrittenFiles << printer.outputFileName();
    TPrintPanel &panel = OutputServices().PanelRef();
    if (r.Result == OutputResult::Done && panel.RefreshStartLabel())
        panel.SetStartLabelText(QString::number(StartLabelAfterRun(r.LastCopy, r.PerSheet)));
    return r.Result;
}

} // namespace

OutputResult PrintJobToPrinter() { return RunOnPrinter(false); }

OutputResult PrintPagesOnJobPrinter()
{
    const bool active = PaintFlags.PrinterOutputActive;
    PaintFlags.PrinterOutputActive = true;
    TPrintPanel &panel = OutputServices().PanelRef();
    OutputResult result = OutputResult::Failed;
    try {
        panel.ShowMaterialLayoutView();
        // The material layout puts each head's part where that head prints
        // on the marker material; a page holds one label with both parts on
        // it, as the drawing surface shows the label.
        TMarker *marker = MarkerRunHooks().Marker ? MarkerRunHooks().Marker() : nullptr;
        std::optional<TMarkerLabelPage> label;
        if (marker && CurrentJob)
            label.emplace(*CurrentJob, *marker, MainMaterialLayoutView());
        result = RunOnPrinter(true, label && label->Placed());
    } catch (...) {
        PaintFlags.PrinterOutputActive = active;
        panel.ShowSingleLabelView();
        throw;
    }
    PaintFlags.PrinterOutputActive = active;
    if (CurrentJob)
        panel.ShowPrintedCount(QString::number(CurrentJob->PrintedCount));
    panel.ShowSingleLabelView();
    return result;
}

struct TPrintRunGuard::State {
    explicit State(TBMJob &job) : restore(job) {}
    RunRestore restore;
};

TPrintRunGuard::TPrintRunGuard(TBMJob &job) : m_state(std::make_unique<State>(job)) {}
TPrintRunGuard::~TPrintRunGuard() = default;
void TPrintRunGuard::Completed() { m_state->restore.Completed(); }

void InstallPrinterOutput() { OutputPaths().PrintJobToPrinter = [] { return PrintJobToPrinter(); }; }

} // namespace lx
