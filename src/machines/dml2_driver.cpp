/*
 * Turns a job's sheet pages into command streams for an outside spooler and puts each one into the
 * send folder with a control record beside it. Dml2SpoolJob settles port, copies and sorting, then
 * hands RunDriverPages three steps: the head writes the plate's start values, the passes go
 * through Dml2PathWriter, and the tail flushes the output, picks a free name and calls
 * Dml2SpoolPage. The writer compares each object with MachineSendState::LastParameterBlock and
 * writes speeds and tool prompts only on a change. Lengths are in hundredths of a millimetre, 2540
 * to the inch, and are scaled to machine steps while writing.
 */
#include "machines/dml2_driver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "i18n/language_text_store.h"
#include "machines/machine_job_paths.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_send.h"
#include "machines/machine_send_scope.h"
#include "machines/tool_run_time.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "platform/atomic_file.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"

namespace lx {
namespace {

QByteArray Num(std::int64_t v)
{
    return QByteArray::number(qlonglong(v));
}

std::int64_t Round(double v)
{
    return std::int64_t(std::nearbyint(v));
}

QString Text(int n)
{
    return LanguagePropertyDialog().GetText(n);
}

void SpoolError(const QString &text)
{
    ShowMessage({text, Text(51), MessageIcon::Error, MessageButton::Ok});
}

constexpr int ControlRecordSize = 284;

} // namespace

// Lengths become Z steps through value / 2540 * zspi: a DEPTH of 50 at 1000 steps per inch is
// 19.69 and goes out as ZD20. zspi is used as it comes, so the caller must pass a positive one.
QByteArray Dml2PageStart(const TEngraveParameters &p, std::int32_t zspi)
{
    return "PA;VS" + Num(Round(p.SPEED / 254.0)) + ";ZS" + Num(Round(p.DOWNSPEED / 2.54)) + ";ZU"
           + Num(Round(p.HEIGHT / 2540.0 * zspi)) + ";ZD" + Num(Round(p.DEPTH / 2540.0 * zspi)) + ";ZL"
           + Num(Round(p.DELAY / 10.0)) + ";";
}

// Step counts of 0 or less become 1000. Dml2SpoolJob applies the same fallback for the page start,
// so that both scale Z alike.
Dml2PathWriter::Dml2PathWriter(MachineSendState &state, MachineOutputWriter &out, std::int32_t spi,
                               std::int32_t zspi, bool inch)
    : m_state(state), m_out(out), m_spi(spi > 0 ? spi : 1000), m_zspi(zspi > 0 ? zspi : 1000), m_inch(inch)
{
}

void Dml2PathWriter::StartPage(const TEngraveParameters &plate)
{
    // Has to go with each page start string: OutputPath compares against this block, and a stale
    // one would make it leave out a VS or ZS the machine needs.
    m_state.LastParameterBlock = plate;
}

void Dml2PathWriter::OutputPath(const MachinePathObject &o)
{
    if (!m_state.MachineOutputActive || (o.Mode != EngraveNormal && o.Mode != EngraveCutOut))
        return;
    const TEngraveParameters &p = o.Params;
    const bool cutOut = o.Mode == EngraveCutOut;
    const bool multi = !cutOut && o.MultiPass;
    // Depth passes: the full depth in steps, the rest last; a step of 0 is one pass.
    const std::int32_t full = cutOut ? p.BTHICKNESS : p.DEPTH;
    std::int32_t step = cutOut || multi ? p.BGDEPTH : full;
    if (step <= 0)
        step = full;
    std::int64_t depthPasses = 1;
    if ((cutOut || multi) && step > 0) {
        // Whole steps plus one pass for a remainder: full 100 and step 30 give 3 passes with 10
        // left over, so 4 passes.
        depthPasses = full / step;
        if (full - depthPasses * step > 0)
            ++depthPasses;
    }
    // Without multipass the cleaning flag turns the one pass into the cleaning pass.
    const bool cleaningOnly = !cutOut && !multi && o.CleaningPass;
    // With multipass the cleaning pass is an extra one at the end; cleaningOnly adds no pass and
    // deepens the single one. Cut-outs get neither.
    const bool cleaning = multi && o.CleaningPass;
    const std::int64_t passes = depthPasses + (cleaning ? 1 : 0);
    TEngraveParameters &last = m_state.LastParameterBlock;
    const std::int32_t speed = cutOut ? p.BSPEED : p.SPEED;
    const std::int32_t downSpeed = cutOut ? p.BDOWNSPEED : p.DOWNSPEED;
    const QByteArray prompt = "SS0;DS";
    const QByteArray promptEnd = ";PW;SS1;";

    for (std::int64_t k = 1; k <= passes; ++k) {
        if (last.SPEED != speed) {
            m_out.write("VS" + Num(std::int64_t(speed / 254.0)) + ";");
            last.SPEED = speed;
        }
        if (last.DOWNSPEED != downSpeed) {
            m_out.write("ZS" + Num(std::int64_t(downSpeed / 2.54)) + ";");
            last.DOWNSPEED = downSpeed;
        }
        // The comparison starts from the plate's width on each page, so the first object with
        // another width already prompts. A width of 300 reads 3.00mm or, with inches, 0.118in.
        if (last.TOOLWIDTH != p.TOOLWIDTH) {
            const QByteArray width = QByteArray::number(p.TOOLWIDTH / (m_inch ? 2540.0 : 100.0), 'f', m_inch ? 3 : 2);
            m_out.write(prompt + "Change Tool " + width + (m_inch ? "in" : "mm") + promptEnd);
            last.TOOLWIDTH = p.TOOLWIDTH;
        }
        const bool cleaningPass = cleaningOnly || (cleaning && k == passes);
        std::int64_t depth;
        if (cleaningPass) {
            // Mode 1 asks before each multipass step and before the cleaning pass, mode 2 only
            // before the cleaning pass.
            if (o.PassPromptMode == 1 || o.PassPromptMode == 2)
                m_out.write(prompt + "Cleaning Pass?" + promptEnd);
            depth = std::int64_t(full) + o.CleaningDepth;
        } else {
            if (multi && o.PassPromptMode == 1)
                m_out.write(prompt + (k == 1 ? QByteArray("Start Multipass?") : QByteArray("Next Pass?")) + promptEnd);
            // The last depth pass takes full, because k * step could overshoot: full 100 and step
            // 30 run at 30, 60, 90 and 100, not 120.
            depth = k == depthPasses ? full : k * step;
        }
        m_out.write("PU;ZD" + Num(std::int64_t(double(depth) / 2540.0 * m_zspi)) + ";");

        for (std::size_t i = 0; i < o.Points.size(); ++i) {
            const TPolyPoint &pt = o.Points[i];
            // The first point is a move whatever its Flag says, so each pass begins with an
            // absolute PU and does not depend on where the last one ended.
            const bool draw = i > 0 && pt.Flag != 0;
            std::int64_t x = 0, y = 0;
            MachinePoint(m_state, o, pt, x, y);
            const std::int64_t sx = Round(double(m_spi) * double(x) / 2540.0);
            const std::int64_t sy = Round(double(m_spi) * double(y) / 2540.0);
            if (draw) {
                // Relative mode and tool down are set once at the start of a run of draws; the PA
                // of the next move ends it.
                if (!m_lastDraw)
                    m_out.write("PR;PD;");
                // Points closer than five steps to the last one written are dropped.
                if (std::llabs(sx - m_lastX) > 4 || std::llabs(sy - m_lastY) > 4) {
                    // Offsets count from the last written point, so dropped points lose no
                    // distance: after 100, a point at 103 is dropped and one at 106 is written as
                    // 6.
                    m_out.write("PD" + Num(sx - m_lastX) + "," + Num(sy - m_lastY) + ";");
                    m_lastX = sx;
                    m_lastY = sy;
                }
            } else {
                m_out.write("PA;PU" + Num(sx) + "," + Num(sy) + ";");
                m_lastX = sx;
                m_lastY = sy;
            }
            m_lastDraw = draw;
        }
    }
}

// Goes over the list twice, so the normal objects are done before the first cut-out; within each
// mode the list order is kept.
void Dml2PathWriter::OutputPasses(const std::vector<MachinePathObject> &objects)
{
    for (const std::uint8_t mode : {EngraveNormal, EngraveCutOut})
        for (const MachinePathObject &o : objects)
            if (o.Mode == mode)
                OutputPath(o);
}

QString Dml2SpoolBaseName(const QString &jobFileName)
{
    // Job names may come from Windows: any of / \ : ends the folder part.
    QString name = jobFileName;
    // A missing separator gives -1, and mid(0) then keeps the whole name. C:\Jobs\plate.v2.job
    // ends up as plate.v2, since only the last extension is cut.
    const qsizetype cut = std::max({name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')),
                                    name.lastIndexOf(QLatin1Char(':'))});
    name = name.mid(cut + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.left(dot);
    // By now .job has become empty and .. a single dot; both end here.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return QStringLiteral("unbenannt");
    return name;
}

std::optional<QString> Dml2MakeUniqueSpoolName(const QString &folder, const QString &base)
{
    const QDir dir(folder);
    // Only the .CTL counts: Dml2SpoolPage writes it last, so it marks a finished pair, and a lone
    // .PLT does not block a name.
    auto taken = [&](const QString &name) { return QFileInfo::exists(dir.filePath(name + QStringLiteral(".CTL"))); };
    if (!taken(base))
        return base;
    for (int n = 1; n < 1000; ++n) {
        const QString name = base + QLatin1Char('_') + QString::number(n);
        if (!taken(name))
            return name;
    }
    return std::nullopt;
}

QByteArray Dml2ControlRecord(const QString &pltFileName, std::int32_t port, std::int32_t copies, std::int64_t size)
{
    QByteArray r(ControlRecordSize, '\0');
    // Byte 0 holds the length and up to 255 name bytes follow, which fills the record up to byte
    // 255; the numbers start at 256.
    const QByteArray name = pltFileName.toLatin1().left(255);
    r[0] = char(name.size());
    std::copy(name.begin(), name.end(), r.begin() + 1);
    // Stores the low 32 bits, lowest byte first whatever the host's byte order: 1000 becomes E8 03
    // 00 00. Bytes not written stay 0.
    auto put = [&](int at, std::int64_t v) {
        const std::uint32_t u = std::uint32_t(v);
        for (int b = 0; b < 4; ++b)
            r[at + b] = char((u >> (8 * b)) & 0xff);
    };
    put(256, port);
    put(260, copies);
    put(272, size);
    return r;
}

std::int32_t Dml2SpoolerPort(int machinePort, std::int32_t current)
{
    return machinePort >= 0 && machinePort <= 3 ? machinePort + 1 : current;
}

bool Dml2SpoolPage(const QString &outputFile, const QString &folder, const QString &name, std::int32_t port,
                   std::int32_t copies)
{
    const QDir dir(folder);
    const QString plt = dir.filePath(name + QStringLiteral(".PLT"));
    const QString ctl = dir.filePath(name + QStringLiteral(".CTL"));
    QString error;
    // Without a send folder the pair would land in whatever folder the program runs in.
    if (folder.trimmed().isEmpty() || !QDir().mkpath(folder) || !CopyOutputFile(outputFile, plt, &error)) {
        // error is still empty when the folder is blank or could not be made, since only the copy
        // fills it.
        SpoolError(Text(97871).arg(plt) + (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
        QFile::remove(plt);
        return false;
    }
    // The control record carries the size of the copy, so the .PLT has to be complete before the
    // .CTL is written.
    const std::int64_t size = QFileInfo(plt).size();
    if (!WriteFileAtomically(ctl, Dml2ControlRecord(name + QStringLiteral(".PLT"), port, copies, size), &error)) {
        SpoolError(Text(97872).arg(ctl) + QStringLiteral("\n") + error);
        QFile::remove(plt);
        return false;
    }
    return true;
}

OutputResult Dml2SpoolJob(const MachineSendSettings &s, TBMJob &job, std::int32_t totalCopies)
{
    MachineSendScope scope(job);
    PaintFlags.OutputRunning = true;
    std::int32_t port = Dml2SpoolerPort(s.Port, s.SpoolerCom);
    std::int32_t copies = s.SpoolerCopies;
    bool sortByTool = s.Grouped.SortByToolWidth;
    // Stored before the dialog opens and read back after it, because the dialog may change port,
    // copies and sorting in the options.
    if (ProgramOptions)
        ProgramOptions->SpoolerCom = port;
    MachineSendHooks &hooks = MachineSendHooksRef();
    if (hooks.SendDialog) {
        if (!hooks.SendDialog(job, totalCopies))
            return OutputResult::Cancelled;
        if (ProgramOptions) {
            port = ProgramOptions->SpoolerCom;
            copies = ProgramOptions->SpoolerCopies;
            sortByTool = ProgramOptions->MachineSortCutterWidth;
        }
    }
    // Sorted for this send only: the user's drawing order comes back.
    ScopedToolSort sorted(job, sortByTool);

    MachineSendState state;
    state.ProtocolType = ProtocolDml2;
    MachineOutputWriter out([] { OutputServices().Pump(); });
    const TEngraveParameters plate = job.Plate().EngraveParams;
    Dml2PathWriter writer(state, out, s.StepsPerInch, s.ZStepsPerInch, s.InchSystem);
    // Fixed for the whole send, while each page looks for a free name again: as long as the
    // earlier .CTL files are there, the pages become plate, plate_1, plate_2.
    const QString base = Dml2SpoolBaseName(job.FileName);
    // A page that could not be spooled says so; the next pages still go.
    bool allSpooled = true;
    DriverPageSteps steps;
    steps.head = [&](int) {
        out.write(Dml2PageStart(plate, s.ZStepsPerInch > 0 ? s.ZStepsPerInch : 1000));
        writer.StartPage(plate);
    };
    steps.passes = [&](const std::vector<MachinePathObject> &paths) { writer.OutputPasses(paths); };
    steps.tail = [&](int, int) {
        out.write("PU;PG;");
        QString error;
        // The file has to be written out before it is copied. A failed flush returns Failed at
        // once; a spooling failure below only clears allSpooled and returns Done.
        if (!out.flush(&error)) {
            SpoolError(Text(222) + QStringLiteral("\n") + error);
            return OutputResult::Failed;
        }
        const std::optional<QString> name = Dml2MakeUniqueSpoolName(s.SendFolder, base);
        if (!name) {
            SpoolError(Text(97870));
            allSpooled = false;
        } else if (Dml2SpoolPage(out.fileName(), s.SendFolder, *name, port, copies)) {
            OutputState().WrittenFiles << QDir(s.SendFolder).filePath(*name + QStringLiteral(".PLT"));
            if (s.Notify)
                ShowMessage({Text(97873).arg(*name, QDir::toNativeSeparators(s.SendFolder)), Text(51),
                             MessageIcon::Information, MessageButton::Ok});
        } else {
            allSpooled = false;
        }
        return OutputResult::Done;
    };
    const OutputResult result = RunDriverPages(s, job, totalCopies, state, out, steps);
    // Only Done is turned into Failed; a cancel or failure of the run passes through as it is.
    return result == OutputResult::Done && !allSpooled ? OutputResult::Failed : result;
}

} // namespace lx
