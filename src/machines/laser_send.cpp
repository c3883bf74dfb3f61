/*
 * Turns the current job's sheet into one laser job file and enters it in the spool list.
 * OutputLaser prepares the label range and texts, then SendJobToLaser runs a LaserSend. Its Run
 * opens the job file and, page by page (except for a K7), composes the copies, writes the raster
 * part straight into the job file, collects the vector commands in a separate output file and
 * appends that. The pages work on shared globals such as SheetMatrix, PaintFlags and ScreenFactors
 * and on the job itself, so LaserRestore puts them back however Run ends.
 */
#include "machines/laser_send.h"

#include "output/output_device.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <vector>

#include "editor/group_operations.h"
#include "i18n/language_text_store.h"
#include "machines/engraving_output.h"
#include "machines/laser_job_file.h"
#include "machines/laser_spool_list.h"
#include "machines/machine_job_paths.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_path_writer.h"
#include "machines/tool_grouped_output.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/card_lines.h"
#include "output/material_refusal.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/ini_file.h"
#include "platform/notifier.h"
#include "printers/print_run.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "texts/variable_text_fill.h"

namespace lx {
namespace {

QString Text(int n)
{
    return LanguagePropertyDialog().GetText(n);
}

QByteArray Num(std::int64_t v)
{
    return QByteArray::number(qlonglong(v));
}

void LaserError(int textNumber, const QString &detail)
{
    ShowMessage({detail.isEmpty() ? Text(textNumber) : Text(textNumber) + QStringLiteral("\n") + detail, Text(51),
                 MessageIcon::Error, MessageButton::Ok});
}


// What the laser send changes and gives back on every way out.
class LaserRestore {
public:
    // Takes the values as it finds them, so it has to be built before the send changes any of
    // them; Run makes it right at its start.
    explicit LaserRestore(TBMJob &job)
        : m_job(job), m_flags(PaintFlags.OutputRunning.Load()), m_machine(PaintFlags.MachineOutputActive),
          m_laserImage(PaintFlags.MatrixToLaserImage), m_standard(PaintFlags.LaserStandardPass),
          m_frame(PaintFlags.LaserFramePass), m_fields(PaintFlags.VariableFieldsEnabled),
          m_passes(SheetComposerHooks().MachinePasses), m_matrix(SheetMatrix), m_layoutKind(job.SendOrientation),
          m_screen(ScreenFactors), m_protocol(ProgramOptions ? ProgramOptions->MachineProtocol : 0)
    {
    }
    ~LaserRestore()
    {
        SheetComposerHooks().MachinePasses = m_passes;
        if (m_job.Count() > 0) {
            // An interrupted page leaves its generated copies in the job. They are removed while
            // SheetMatrix still holds that page's counts; FirstCopy, LastCopy and ObjectCount are
            // put back further down.
            RemoveGeneratedObjects(SheetMatrix);
            DeleteFlaggedObjects(m_job);
        }
        m_job.SendOrientation = m_layoutKind;
        if (ProgramOptions)
            ProgramOptions->MachineProtocol = m_protocol;
        ScreenFactors = m_screen;
        PaintFlags.MachineOutputActive = m_machine;
        PaintFlags.MatrixToLaserImage = m_laserImage;
        PaintFlags.LaserStandardPass = m_standard;
        PaintFlags.LaserFramePass = m_frame;
        PaintFlags.VariableFieldsEnabled = m_fields;
        PaintFlags.OutputRunning = m_flags;
        SheetMatrix.FirstCopy = m_matrix.FirstCopy;
        SheetMatrix.LastCopy = m_matrix.LastCopy;
        SheetMatrix.ObjectCount = m_matrix.ObjectCount;
        if (PainterHooks.RepaintSurface)
            PainterHooks.RepaintSurface();
    }

private:
    TBMJob &m_job;
    // m_flags holds only OutputRunning; each of the others holds one flag of PaintFlags.
    bool m_flags, m_machine, m_laserImage, m_standard, m_frame, m_fields;
    std::function<void()> m_passes;
    // A full copy, of which the destructor gives back only the two copy limits and the object
    // count.
    TMatrixObj m_matrix;
    std::uint8_t m_layoutKind;
    TScreenFactors m_screen;
    std::uint8_t m_protocol;
};

// The laser control window of one page: shown while its raster part runs,
// closed on every way out.
class ControlWindow {
public:
    // Both ends are tied to the object's lifetime, so an early return from BuildRaster also
    // reports the window closed. Each hook may be empty and is then skipped.
    explicit ControlWindow(LaserSendHooks &hooks) : m_hooks(hooks)
    {
        if (m_hooks.ControlShown)
            m_hooks.ControlShown();
    }
    ~ControlWindow()
    {
        if (m_hooks.ControlClosed)
            m_hooks.ControlClosed();
    }
    void Progress(int text, int percent)
    {
        if (m_hooks.Progress)
            m_hooks.Progress(text, percent);
    }

private:
    LaserSendHooks &m_hooks;
};

class LaserSend {
public:
    LaserSend(const LaserSendSettings &settings, TBMJob &job)
        : s(settings), m(settings.Machine), job(job), hooks(LaserSendHooksRef()), texts(MachineTextsFromLanguage()),
          out([] { OutputServices().Pump(); }), groupedOptions(m.Grouped), grouped(state, out, texts, groupedOptions),
          spool(m.SendFolder)
    {
    }
    OutputResult Run(std::int32_t total);

private:
    bool BuildRaster(QString *error);
    void WriteVectorPart();
    void WritePageTail(int page, int pages);
    // Tells the user, then discards the job file with its continuations, so a failed send leaves
    // no partial job in the send folder. The result can be returned directly by Run.
    OutputResult Fail(int textNumber, const QString &detail)
    {
        LaserError(textNumber, detail);
        file.Discard();
        return OutputResult::Failed;
    }

    // The settings and the job are held by reference and must outlive this object. The temporary
    // that OutputLaser passes lives until SendJobToLaser has returned.
    const LaserSendSettings &s;
    const MachineSendSettings &m;
    TBMJob &job;
    LaserSendHooks &hooks;
    MachineOutputTexts texts;
    MachineSendState state;
    MachineOutputWriter out;
    ToolGroupedOptions groupedOptions;
    // Built from state, out, texts and groupedOptions, so it must stay declared after them:
    // members are initialised in the order of declaration.
    ToolGroupedWriter grouped;
    TLaserSpoolList spool;
    LaserJobFile file;
    TEngraveParameters plateParams;
    std::int32_t sheetW = 0, sheetH = 0;
};

// Paints the page at the laser's resolution through callbacks that WriteRasterPart calls band by
// band. With RasterOn off nothing is written, but the control window still opens and runs to 100
// percent. SendOrientation may come back as 0; Run puts the page's value back before the vector
// part.
bool LaserSend::BuildRaster(QString *error)
{
    const TLaserParameterSet &p = job.LaserParameters;
    ControlWindow window(hooks);
    // Turned layouts are painted as laid out; the kind comes back at the end.
    if (job.SendOrientation == 3 || job.SendOrientation == 5)
        job.SendOrientation = 0;
    window.Progress(97640, 0);
    bool ok = true;
    if (p.RasterOn) {
        LaserRasterPart part;
        part.SheetWidth = SheetMatrix.SheetWidth;
        part.SheetHeight = SheetMatrix.SheetLength;
        const int start = plateParams.START;
        part.StartX = job.XOrigin;
        part.StartY = job.YOrigin;
        // With start 2 the start position is counted from the middle of the plate: a job origin of
        // 1000 on a plate 5000 wide gives 1000 - 2500 = -1500.
        if (start == 2) {
            part.StartX -= s.PlateWidth / 2;
            part.StartY -= s.PlateHeight / 2;
        }
        // The move is left out only when both origins of the settings are 0 and the start is 0 as
        // well.
        part.StartMove = !(s.XOrigin == 0 && s.YOrigin == 0 && start == 0);
        const int res = file.Resolution();
        part.PaintBand = [res, this](QImage &band, std::int32_t firstRow) {
            // Pictures first, stretched to their boxes at the laser's resolution.
            {
                // The inner block ends this painter before the canvas below takes the same image,
                // as Qt allows only one active painter on an image.
                QPainter pictures(&band);
                pictures.setRenderHint(QPainter::SmoothPixmapTransform);
                // Run sets ObjectCount to the job's count before the page copies are added, so the
                // loop starts at the first added object. Index 0 is never drawn.
                for (int i = std::max(1, SheetMatrix.ObjectCount); i < job.Count(); ++i) {
                    const TBMObject &o = job.Items(i);
                    if (o.Kind != ObjectKind::Picture || o.Bitmap.isNull())
                        continue;
                    // Sheet rows become band rows by taking off firstRow. At 40 pixels per mm a
                    // picture at YL 2000 starts at row 800: in the band from row 500 it is drawn
                    // at 300, in the band from row 1000 at -200, so it goes on without a seam.
                    pictures.drawImage(QRect(ModelToLaserPixels(o.XL, res), ModelToLaserPixels(o.YL, res) - firstRow,
                                             ModelToLaserPixels(o.Width, res), ModelToLaserPixels(o.Height, res)),
                                       o.Bitmap);
                }
            }
            TPaintCanvas canvas(band, CanvasKind::Other);
            // Model units are 1/100 mm, so 40 pixels per mm give a factor of 0.4. The negative
            // OriginY shifts the objects by the same firstRow as the pictures above.
            ScreenFactors.ScaleFactor = res / 100.0;
            ScreenFactors.OriginX = 0;
            ScreenFactors.OriginY = -firstRow;
            PaintFlags.MatrixToLaserImage = true;
            PaintFlags.LaserStandardPass = true;
            PaintFlags.LaserFramePass = false;
            MachinePainter().PaintJobOnCanvas(canvas);
            PaintFlags.LaserStandardPass = false;
        };
        part.BandDone = [&](const QImage &band, int done, int rows) {
            // Multiplied in 64 bits so that a large row count cannot overflow; a raster without
            // rows counts as finished.
            window.Progress(97640, rows > 0 ? int(std::int64_t(done) * 100 / rows) : 100);
            if (hooks.BandDone)
                hooks.BandDone(band, done, rows);
            OutputServices().Pump();
        };
        ok = file.WriteRasterPart(part, error);
        window.Progress(97642, 100);
    }
    window.Progress(97641, 100);
    return ok;
}

// Paints the job once onto the null canvas with MachineOutputActive on, so no pixels are drawn,
// and then hands the page's objects to the grouped writer. The canvas pointer is put back before
// the objects are collected. Needs the page copies still in the job and SendOrientation at its
// real value.
void LaserSend::WriteVectorPart()
{
    TMatrixObj &sheet = SheetMatrix;
    TPaintContext &c = PaintContext();
    TPaintCanvas *const canvas = c.PaintCanvas;
    c.PaintCanvas = &NullCanvas();
    PaintFlags.MachineOutputActive = true;
    PaintFlags.MatrixToLaserImage = false;
    MachinePainter().PaintJob();
    c.PaintCanvas = canvas;

    MachinePathContext context;
    context.Orientation = job.SendOrientation;
    context.SheetWidth = sheet.SheetWidth;
    context.SheetHeight = sheet.SheetLength;
    context.BarcodesAsPaths = m.BarcodesAsPaths;
    const TEngraveParameters defaults = DefaultObject ? DefaultObject->EngraveParams : plateParams;
    int count = 0;
    std::vector<MachinePathObject> objects =
        ToolGroupedObjects(job, sheet.ObjectCount, context, &count, [](const TBMObject &o) { return ObjectInOutput(o); });
    grouped.OutputByToolAndDepth(objects, 1, 3, defaults, count);
}

void LaserSend::WritePageTail(int page, int pages)
{
    // Run sets the machine position to 0 at each page start, so the negated position is the way
    // back to that start: from 3000,1200 the move is "M-3000,-1200,".
    const std::int64_t x = -state.MachineX, y = -state.MachineY;
    const QByteArray jobLine = QxfJobLine(plateParams, job.Plate().Width, job.Plate().Height);
    const std::int16_t copies = job.LaserParameters.Copies;
    if (m.BufferedMultiple && page < pages) {
        out.write("M" + Num(x) + "," + Num(y) + ",");
        // The pages of one multi-matrix sheet go on without a prompt; the
        // user is asked only before the first page of the next sheet.
        const int perMatrix = std::max<int>(1, job.PrinterLayout.MultiMatrixPos);
        // With MultiMatrixPos 4 the prompt follows pages 4, 8 and so on; without the multi-matrix
        // switch it follows each page handled in this branch. An automatic feeder gets its feed
        // command instead.
        const bool cycleStarts = !MultiMatrixSwitch(job.PrinterLayout) || page % perMatrix == 0;
        if (m.AutoFeeder)
            out.write("AF," + Num(sheetW) + ",");
        else if (cycleStarts)
            out.write(QxfPageChange(page, pages, Text(242), Text(243), Text(235)));
    } else if (copies < 2 || pages > 1) {
        if (m.AutoFeeder)
            out.write("AF," + Num(sheetW) + ",");
        out.write("R" + Num(x) + "," + Num(y) + ",");
        out.write(jobLine);
    } else {
        // A single page wanted more than once is repeated by the laser: Copies 5 writes "w5,". The
        // sheet feed is written here whether or not AutoFeeder is set, so that each repeat gets
        // fresh material.
        out.write("M" + Num(x) + "," + Num(y) + ",w" + Num(copies) + ",");
        out.write("AF," + Num(sheetW) + ",");
        out.write(jobLine);
    }
}

OutputResult LaserSend::Run(std::int32_t total)
{
    TMatrixObj &sheet = SheetMatrix;
    LaserRestore restore(job);
    const TLaserParameterSet &p = job.LaserParameters;
    // Checked before Open, so there is no job file to discard yet.
    if (!LaserJobFile::ColorModeKnown(p.ColorMode)) {
        ShowMessage({Text(97643).arg(p.ColorMode), Text(51), MessageIcon::Error, MessageButton::Ok});
        return OutputResult::Cancelled;
    }

    // 1.
    PaintFlags.VariableFieldsEnabled = true;
    QString error;
    const QTime now = hooks.Now ? hooks.Now() : QTime::currentTime();
    if (m.SendFolder.isEmpty() || !file.Open(spool, p, LaserJobResolution(s), s.UseProtocolFile ? s.ProtocolFile : QString(), now, &error))
        return Fail(221, m.SendFolder.isEmpty() ? QString() : error);

    // 2.-5.
    plateParams = job.Plate().EngraveParams;
    const int start = plateParams.START;
    const TPoint jobOrigin{job.XOrigin, job.YOrigin};
    sheetW = sheet.SheetWidth;
    sheetH = sheet.SheetLength;
    // Orientations 3 and 5 lie turned, so the travel check, the origin and the feed length need
    // the sides exchanged. Only these members are swapped; SheetMatrix keeps its own sizes.
    if (job.SendOrientation == 3 || job.SendOrientation == 5)
        std::swap(sheetW, sheetH);
    if (!CheckMachineTravel(start, jobOrigin, sheetW, sheetH, m.TravelX, m.TravelY)) {
        // Open has already claimed the spool name, so even a cancelled send must discard the file.
        file.Discard();
        return OutputResult::Cancelled;
    }
    PaintFlags.OutputRunning = true;
    if (!out.open(&error))
        return Fail(221, error);
    PaintFlags.MachineOutputActive = true;
    state.ProtocolType = ProtocolQxf2;
    state.MachineOutputActive = true;
    state.LastParameterBlock = plateParams;
    state.CurrentToolColour = m.Tools[0].Color;
    state.Tools = m.Tools;
    state.UseColorForToolChanger = m.ColorForToolChanger;
    state.ToolChanger = m.ToolChanger;
    state.InchDisplay = m.InchDisplay;
    groupedOptions.DisplayUnitFactor = job.UnitFactor;
    groupedOptions.LaserVector = p.VectorOn;
    groupedOptions.LaserPasses = std::max(1, p.Passes);
    groupedOptions.LaserSpeed = p.VectorSpeed;
    const TPoint origin = OriginForStartPoint(start, jobOrigin, sheetW, sheetH);
    state.OriginX = origin.X;
    state.OriginY = origin.Y;

    // 6.
    const std::int64_t perPage = std::int64_t(std::max(0, sheet.CopiesAcross)) * std::max(0, sheet.CopiesDown);
    if (perPage <= 0 || total <= 0) {
        file.Discard();
        return OutputResult::Cancelled;
    }
    // Rounds up: 3 across by 4 down is 12 a page, and 30 labels give (30 + 11) / 12 = 3 pages,
    // with copies 1-12, 13-24 and 25-30.
    const int pages = int((total + perPage - 1) / perPage);
    sheet.FirstCopy = 1;
    sheet.LastCopy = std::int32_t(std::min<std::int64_t>(perPage, total));
    const bool k7 = m.MachineName == QLatin1String("K7");

    // 7.
    for (int page = 1; page <= pages; ++page) {
        if (page > 1 && !m.BufferedMultiple) {
            ShowNextPlateNotice(page);
        }
        // One output file serves all pages. It is emptied first, or AppendFile would add the
        // earlier pages again.
        if (!out.truncate(&error))
            return Fail(221, error);
        if (k7)
            continue;
        OutputServices().Pump();
        state.MachineX = state.MachineY = state.LastMachineX = state.LastMachineY = 0;

        // The composer keeps the copies of a QXF2 page for the driver.
        if (ProgramOptions)
            ProgramOptions->MachineProtocol = ProtocolQxf2;
        // Marks where the page's own objects begin: BuildRaster and WriteVectorPart take the
        // objects from this index on, so it must be set before BuildPageCopies.
        sheet.ObjectCount = job.Count();
        SheetComposerHooks().MachinePasses = nullptr;
        PaintFlags.MachineOutputActive = true;
        const OutputResult built = BuildPageCopies(sheet);
        if (built == OutputResult::Cancelled) {
            file.Discard();
            return OutputResult::Cancelled;
        }
        const std::uint8_t layoutKind = job.SendOrientation;
        if (!BuildRaster(&error))
            return Fail(222, error);
        // The vector part is oriented by SendOrientation, which BuildRaster may have set to 0.
        job.SendOrientation = layoutKind;
        WriteVectorPart();
        // The copies must go before the next page, which takes its ObjectCount from job.Count()
        // again.
        RemoveGeneratedObjects(sheet);
        DeleteFlaggedObjects(job);
        sheet.FirstCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(sheet.FirstCopy) + perPage, INT32_MAX));
        sheet.LastCopy = std::int32_t(std::min<std::int64_t>(std::int64_t(sheet.FirstCopy) + perPage - 1, total));

        WritePageTail(page, pages);
        // AppendFile reads the output by its file name, so buffered bytes have to be on disk
        // first.
        if (!out.flush(&error))
            return Fail(222, error);
        if (!file.AppendFile(out.fileName(), &error))
            return Fail(222, error);
    }

    // 8.
    if (!file.Close(&error))
        return Fail(222, error);
    const QString created = OutputServices().CurrentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" - ")
                            + now.toString(QStringLiteral("HH:mm:ss"));
    try {
        spool.AddEntry({QFileInfo(job.FileName).fileName(), created, file.SpoolName() + QStringLiteral(".plt")});
        // AddEntry puts the job last; moving it to position 1 lists the newest job first. If the
        // list cannot be written, the finished job file is discarded too.
        spool.MoveEntry(spool.EntryCount(), 1);
    } catch (const IniWriteError &e) {
        return Fail(221, e.path());
    }
    if (hooks.ShowSpooler)
        hooks.ShowSpooler();
    return OutputResult::Done;
}

} // namespace

LaserSendSettings LaserSendSettingsFromOptions(const TProgramOption &o)
{
    LaserSendSettings s;
    s.Machine = MachineSendSettingsFromOptions(o);
    s.UseProtocolFile = o.UseProtocolFile;
    s.StepResolution = o.LaserStepRes;
    s.ProtocolFile = o.DirTemp.isEmpty() ? QString() : QDir(o.DirTemp).filePath(QStringLiteral("Laser.plt"));
    s.XOrigin = o.XOrigin;
    s.YOrigin = o.YOrigin;
    s.PlateWidth = o.PlateWidth;
    s.PlateHeight = o.PlateHeight;
    return s;
}

LaserSendHooks &LaserSendHooksRef()
{
    static LaserSendHooks hooks;
    return hooks;
}

int LaserJobResolution(const LaserSendSettings &s)
{
    // A step resolution of 0 or less also falls back to 40.
    return s.UseProtocolFile && s.StepResolution > 0 ? s.StepResolution : 40;
}

OutputResult SendJobToLaser(const LaserSendSettings &settings, std::int32_t totalCopies)
{
    TBMJob &job = RequireCurrentJob();
    LaserSend send(settings, job);
    const OutputResult result = send.Run(totalCopies);
    // Every send counts, whoever started it: the sheet's labels, each as
    // often as the laser repeats it.
    if (result == OutputResult::Done) {
        // Run has returned, so the job is already restored here. 12 labels with 5 laser copies add
        // 60; Copies below 1 counts as one pass, and the sum is capped at the 32-bit limit.
        const std::int64_t grown = std::int64_t(std::max(0, SheetMatrix.RecordCount))
                                   * std::max<std::int64_t>(1, job.LaserParameters.Copies);
        job.MovePrintedCount(std::int32_t(std::min<std::int64_t>(job.PrintedCount + grown, INT32_MAX)));
    }
    return result;
}

OutputResult OutputLaser()
{
    if (!CurrentJob || !ProgramOptions)
        return OutputResult::Cancelled;
    TBMJob &job = *CurrentJob;
    TPrintRunGuard run(job);
    const bool running = PaintFlags.OutputRunning.Load();
    // Gives back the value from before the preparation, also when the run is cancelled there;
    // LaserRestore only knows the value found when the send starts.
    struct RunningBack {
        bool value;
        ~RunningBack() { PaintFlags.OutputRunning = value; }
    } back{running};
    const std::optional<TSheetOutputRun> prepared = PrepareSheetOutputRun(job, false);
    if (!prepared)
        return OutputResult::Cancelled;
    const TPrintRunInput &input = prepared->Input;
    const TPrintRunPlan &plan = prepared->Plan;
    TMatrixObj &m = SheetMatrix;
    SheetRunState().StartLabelNo = std::max<std::int32_t>(1, input.StartLabel);
    SheetRunState().CopiedLabels = 0; // the laser makes the copies
    PaintFlags.VariableFieldsEnabled = true;
    // Must come before the send, which composes its pages from the objects filled here.
    ApplyTextListToJob(job, plan.FirstRow, plan.LastRow, plan.SkippedLabels);
    // The laser makes the copies itself.
    job.LaserParameters.Copies = std::int16_t(std::clamp<std::int32_t>(plan.Copies, 0, INT16_MAX));
    // SendJobToLaser reads this as the number of labels to add to the printed count.
    m.RecordCount = plan.TotalCopies;

    // The texts are filled: each one's lines and quantities are read once for all pages.
    TSheetTextRun texts;
    return SendJobToLaser(LaserSendSettingsFromOptions(*ProgramOptions), plan.LastCopyLimit);
}

QString ClaimNetworkTarget(const QString &sendFolder, const QString &jobFileName, QString *error)
{
    if (sendFolder.isEmpty()) {
        if (error)
            *error = QString();
        return QString();
    }
    QString base = QFileInfo(jobFileName).completeBaseName();
    // Only the last extension is dropped, so "tag.v2.job" gives "tag.v2". An empty name or one
    // containing ".." is replaced by "output".
    if (base.isEmpty() || base.contains(QLatin1String("..")))
        base = QStringLiteral("output");
    const QString name = ClaimFreeName(sendFolder, base, QStringLiteral(".plt"), error);
    return name.isEmpty() ? QString() : QDir(sendFolder).filePath(name + QStringLiteral(".plt"));
}

void InstallLaserOutput()
{
    // Both functions look up the job and the options when they are called, so a later change of
    // either needs no new installation.
    OutputPaths().Laser = [] { return OutputLaser(); };
    MachineSendHooksRef().NetworkTarget = [] {
        if (!ProgramOptions || !CurrentJob)
            return QString();
        return ClaimNetworkTarget(ProgramOptions->DirSend, CurrentJob->FileName);
    };
}

} // namespace lx
