#include "import/eps_import.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <new>
#include <optional>

#include "editor/editor_state.h"
#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "import/curve_flattening.h"
#include "import/import_budget.h"
#include "import/import_error.h"
#include "import/imported_drawing.h"
#include "platform/tool_arguments.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/debug_aids.h"
#include "pdf/pdf_path_elements.h"
#include "platform/notifier.h"
#include "platform/user_file_read.h"
#include "platform/work_folder.h"
#include "settings/program_option.h"
#include "settings/progress_reporter.h"

namespace lx {

namespace {

constexpr double kMmPerPoint = 25.4 / 72;
// Ghostscript's address space: a PostScript program that allocates without
// end meets a VMerror there instead of the machine's memory running out.
constexpr rlim_t kGhostscriptMemory = rlim_t(384) << 20;
// Path elements of the converted page; each subpath becomes one object.
constexpr std::size_t kMaxElements = std::size_t(1) << 20;
// The end of Ghostscript's output kept for the message (its error is last).
constexpr qsizetype kKeptOutputBytes = 16 * 1024;
// What Ghostscript may write into its work folder (its scratch files and
// the PDF), and the largest file there: several times what a real drawing
// of that size needs. A PostScript program writing without end (through
// .tempfile) is stopped there.
constexpr qint64 kGhostscriptWorkFloor = qint64(256) << 20;
constexpr qint64 kGhostscriptWorkPerInputByte = 4;
constexpr int kGhostscriptWorkFiles = 256;
// Processor seconds beyond the time limit: a backstop for a Ghostscript
// nobody waits for any more.
constexpr int kGhostscriptExtraCpuSeconds = 5;

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// Ghostscript's output as message text: what is not printable (NUL bytes,
// escapes, undecodable bytes) becomes one replacement sign per run.
QString ReadableOutput(const QByteArray &said)
{
    const QString text = QString::fromLocal8Bit(said);
    QString readable;
    readable.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        const bool plain = c == u'\n' || c == u'\t' || (c.isPrint() && c != QChar::ReplacementCharacter);
        if (plain)
            readable += c;
        else if (!inRun)
            readable += QChar::ReplacementCharacter;
        inRun = !plain;
    }
    return readable.trimmed();
}

// The bytes and files in a folder (not below it: Ghostscript makes none).
struct FolderUse {
    qint64 bytes = 0;
    int files = 0;
};

FolderUse UseOf(const QString &folder)
{
    FolderUse use;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        use.bytes += e.size();
        ++use.files;
    }
    return use;
}

QString Number(double v) { return QString::number(v, 'f', 2); }

} // namespace

QString EpsProtocolLine(const TEpsElement &e)
{
    const char *names[] = {"Move,", "Line,", "Arc,", "", "Circle,", "Spline,"};
    QString line = e.Kind >= 0 && e.Kind <= 5 ? QLatin1String(names[e.Kind]) : QString();
    line += QStringLiteral("0,0,0,");
    const double reals[14] = {e.X1, e.Y1, e.X2, e.Y2, e.X3, e.Y3, 0, 0, e.Radius, e.StartAngle, e.EndAngle, 0, 0, 0};
    for (int i = 0; i < 14; ++i) {
        if (i > 0)
            line += u',';
        line += Number(reals[i]);
    }
    return line;
}

TEpsMaxima MeasureEpsElements(const std::vector<TEpsElement> &elements)
{
    TEpsMaxima m;
    auto take = [&m](double x, double y) {
        m.MaxX = std::max(m.MaxX, x);
        m.MaxY = std::max(m.MaxY, y);
    };
    for (const TEpsElement &e : elements) {
        switch (e.Kind) {
        case TEpsElement::Line:
        case TEpsElement::Spline:
            take(e.X3, e.Y3);
            break;
        case TEpsElement::Arc:
            take(e.X2, e.Y3);
            break;
        case TEpsElement::Circle:
            take(e.X2 + e.Radius, e.Y3 + e.Radius);
            break;
        default:
            break;
        }
    }
    return m;
}

std::vector<std::unique_ptr<TBMObject>> BuildEpsObjects(const std::vector<TEpsElement> &elements, double maxY,
                                                        const TBMObject &defaults)
{
    std::vector<std::unique_ptr<TBMObject>> objects;
    std::int64_t budget = kImportMaxPoints;
    auto make = [&defaults] {
        auto o = std::make_unique<TBMObject>();
        TBMJob::CopyObject(defaults, *o);
        o->Kind = ObjectKind::Polyline;
        o->Marked = 1;
        o->Group = 0;
        o->FreePoints();
        o->ClearLines();
        return o;
    };
    std::unique_ptr<TBMObject> current = make();
    TPolylinePoints points(*current, &budget);
    bool drawn = false;
    // A subpath that draws nothing (a lone move) is no object.
    auto finish = [&] {
        if (drawn) {
            if (std::int64_t(objects.size()) >= kImportMaxObjects)
                throw ImportFileError(ImportFileError::Reason::OverBudget);
            current->BoundsFromPoints();
            current->UXL = current->XL;
            current->UYL = current->YL;
            current->UXR = current->XR;
            current->UYR = current->YR;
            objects.push_back(std::move(current));
        }
        current = make();
        points.SetObject(*current);
        drawn = false;
    };
    auto x = [](double v) { return 100 * v; };
    auto y = [maxY](double v) { return 100 * (maxY - v); };
    int count = 0;
    for (const TEpsElement &e : elements) {
        DebugProtocol(EpsProtocolLine(e));
        switch (e.Kind) {
        case TEpsElement::Move:
            if (count > 0)
                finish();
            points.AddPlainPoint(x(e.X1), y(e.Y1), false);
            break;
        case TEpsElement::Line:
            points.AddPlainPoint(x(e.X3), y(e.Y3), true);
            drawn = true;
            break;
        case TEpsElement::Arc:
            FlattenArc(std::nearbyint(x(e.X2)), std::nearbyint(y(e.Y2)), std::nearbyint(100 * e.Radius), e.StartAngle,
                       e.EndAngle, points);
            drawn = true;
            break;
        case TEpsElement::Circle:
            FlattenCircle(std::nearbyint(x(e.X2)), std::nearbyint(y(e.Y2)), std::nearbyint(100 * e.Radius), points);
            drawn = true;
            break;
        case TEpsElement::Spline: {
            // Before any point the curve starts at (0, 0).
            TPointF start;
            if (current->PointCount() > 0) {
                const TPolyPoint last = current->GetPoint(current->PointCount());
                start = {double(last.X), double(last.Y)};
            }
            const auto round = [](double v) { return std::nearbyint(v); };
            FlattenBezier(start, {round(x(e.X1)), round(y(e.Y1))}, {round(x(e.X2)), round(y(e.Y2))},
                          {round(x(e.X3)), round(y(e.Y3))}, points);
            drawn = true;
            break;
        }
        default:
            break;
        }
        ++count;
    }
    finish();
    return objects;
}

EpsConvertResult ConvertEpsToPdf(const QString &epsPath, const QString &pdfPath, int timeLimitMs,
                                 ProgressReporter &progress, QString *detail)
{
    QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty()) {
        if (detail)
            *detail = QStringLiteral("gs not found");
        return EpsConvertResult::Refused;
    }
    // What Ghostscript says is read as it comes and only its end kept: a
    // PostScript program can print without end. (Declared first: the
    // process may still read while it is destroyed.)
    QByteArray said;
    bool cut = false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const auto keep = [&process, &said, &cut] {
        said += process.readAll();
        if (said.size() > kKeptOutputBytes) {
            said.remove(0, said.size() - kKeptOutputBytes);
            cut = true;
        }
    };
    QObject::connect(&process, &QProcess::readyRead, keep);
    // SAFER lets PostScript write into the temporary folder: that is the
    // PDF's own folder here, not the shared one.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString work = QFileInfo(pdfPath).absolutePath();
    for (const char *name : {"TMPDIR", "TEMP", "TMP"})
        environment.insert(QString::fromLatin1(name), work);
    process.setProcessEnvironment(environment);
    // Bounds of what it may write, from the size of the input; the folder
    // may hold other files already.
    const qint64 inputBytes = std::max<qint64>(QFileInfo(epsPath).size(), 0);
    const qint64 workBytes = std::max(kGhostscriptWorkFloor, kGhostscriptWorkPerInputByte * inputBytes);
    const FolderUse before = UseOf(work);
    const rlim_t cpuSeconds = rlim_t(std::max(timeLimitMs, 0) / 1000 + kGhostscriptExtraCpuSeconds);
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent, workBytes, cpuSeconds] {
        const rlimit memory{kGhostscriptMemory, kGhostscriptMemory};
        ::setrlimit(RLIMIT_AS, &memory);
        const rlimit file{rlim_t(workBytes), rlim_t(workBytes)};
        ::setrlimit(RLIMIT_FSIZE, &file);
        const rlimit cpu{cpuSeconds, cpuSeconds + 1};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        // The program ignores these; Ghostscript ends at its limits.
        ::signal(SIGXFSZ, SIG_DFL);
        ::signal(SIGXCPU, SIG_DFL);
        // It ends with the program, even one that was killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    // -dSAFER: the PostScript may not open other files or run commands.
    // The input is named by an absolute path (a leading "-" would be read
    // as a switch); "%" in the output name would be a format or a device.
    QString output = ToolFileArgument(pdfPath);
    output.replace(QLatin1Char('%'), QStringLiteral("%%"));
    process.start(gs, {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-dEPSCrop"), QStringLiteral("-dNoOutputFonts"),
                       QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOutputFile=") + output,
                       QStringLiteral("-f"), ToolFileArgument(epsPath)});
    process.closeWriteChannel();
    if (!process.waitForStarted(10000)) {
        if (detail)
            *detail = process.errorString();
        return EpsConvertResult::Refused;
    }
    QElapsedTimer clock;
    clock.start();
    bool overBudget = false;
    while (!process.waitForFinished(50)) {
        if (process.state() == QProcess::NotRunning)
            break;
        const bool cancelled = progress.PollCancel();
        const FolderUse use = UseOf(work);
        overBudget = use.bytes - before.bytes > workBytes || use.files - before.files > kGhostscriptWorkFiles;
        if (cancelled || overBudget || clock.elapsed() > timeLimitMs) {
            process.kill();
            process.waitForFinished(5000);
            return cancelled ? EpsConvertResult::Cancelled
                   : overBudget ? EpsConvertResult::TooLarge
                                : EpsConvertResult::TimedOut;
        }
    }
    keep();
    // Killed at a file size limit, or its files grew past the bound as it ended.
    const FolderUse after = UseOf(work);
    if ((process.exitStatus() == QProcess::CrashExit && (process.exitCode() == SIGXFSZ || process.exitCode() == SIGXCPU))
        || after.bytes - before.bytes > workBytes)
        return EpsConvertResult::TooLarge;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !QFileInfo(pdfPath).isFile()) {
        // Its start, unless only its end was kept.
        if (detail) {
            const QString text = ReadableOutput(said);
            *detail = cut ? text.right(400) : text.left(400);
        }
        // Its memory ran out at the limit set above.
        if (said.contains("VMerror") || said.contains("Last OS error: 12"))
            return EpsConvertResult::TooLarge;
        return EpsConvertResult::Refused;
    }
    return EpsConvertResult::Done;
}

EpsConvertResult ReadEpsElements(const QString &epsPath, int timeLimitMs, ProgressReporter &progress,
                                 std::vector<TEpsElement> &elements, QString *detail)
{
    elements.clear();
    // Ghostscript would wait on a pipe for good and read a device without end.
    QString reason;
    if (const UserFileProblem problem = CheckUserFile(epsPath, kEpsMaxFileBytes, &reason);
        problem != UserFileProblem::None) {
        if (detail)
            *detail = UserFileProblemDescription(epsPath, problem, reason);
        return EpsConvertResult::Refused;
    }
    QString parent = ProgramOptions ? ProgramOptions->DirTemp : QString();
    if (parent.isEmpty())
        parent = QDir::tempPath();
    QDir().mkpath(parent);
    // Removed at the end, or by the next import when this program is killed.
    const TWorkFolder work(parent, QStringLiteral("epsimport-"));
    if (!work.IsValid()) {
        if (detail)
            *detail = work.ErrorString();
        return EpsConvertResult::NoWorkFolder;
    }
    const QString pdf = work.FilePath(QStringLiteral("import.pdf"));
    const EpsConvertResult result = ConvertEpsToPdf(epsPath, pdf, timeLimitMs, progress, detail);
    if (result != EpsConvertResult::Done)
        return result;
    std::vector<TPdfPathElement> path;
    TPdfPathLimits limits;
    limits.MaxElements = kMaxElements;
    limits.MaxSubpaths = std::size_t(kImportMaxObjects);
    bool tooLarge = false;
    if (!ReadPdfPathElements(pdf, path, detail, limits, &tooLarge))
        return tooLarge ? EpsConvertResult::TooLarge : EpsConvertResult::Refused;
    elements.reserve(path.size());
    for (const TPdfPathElement &p : path) {
        TEpsElement e;
        e.Kind = p.Kind == TPdfPathElement::Move ? TEpsElement::Move
                 : p.Kind == TPdfPathElement::Line ? TEpsElement::Line
                                                   : TEpsElement::Spline;
        if (e.Kind == TEpsElement::Move) {
            e.X1 = p.X3 * kMmPerPoint;
            e.Y1 = p.Y3 * kMmPerPoint;
        } else {
            e.X1 = p.X1 * kMmPerPoint;
            e.Y1 = p.Y1 * kMmPerPoint;
            e.X2 = p.X2 * kMmPerPoint;
            e.Y2 = p.Y2 * kMmPerPoint;
        }
        if (e.Kind != TEpsElement::Move) {
            e.X3 = p.X3 * kMmPerPoint;
            e.Y3 = p.Y3 * kMmPerPoint;
        }
        elements.push_back(e);
    }
    return EpsConvertResult::Done;
}

bool ImportEpsFile(const QString &fileName, int timeLimitMs)
{
    if (!CurrentJob || !ObjectSelection)
        return false;
    ClearDebugProtocol();
    const QString name = QFileInfo(fileName).fileName();
    QString reason;
    if (const UserFileProblem problem = CheckUserFile(fileName, kEpsMaxFileBytes, &reason);
        problem != UserFileProblem::None) {
        ShowError(UserFileRefusalText(fileName, problem, reason, kEpsMaxFileBytes), Text(51));
        return false;
    }
    std::vector<TEpsElement> elements;
    std::vector<std::unique_ptr<TBMObject>> objects;
    QString detail;
    // The progress window closes before a message shows.
    std::optional<ProgressScope> scope(std::in_place, Text(256), Text(257), 0);
    const auto fail = [&scope](const QString &message) {
        scope.reset();
        ShowError(message, Text(51));
        return false;
    };
    EpsConvertResult result = EpsConvertResult::TooLarge;
    try {
        result = ReadEpsElements(fileName, timeLimitMs, **scope, elements, &detail);
    } catch (const std::bad_alloc &) {
        elements = {};
    }
    if (result == EpsConvertResult::Cancelled)
        return false;
    if (result == EpsConvertResult::TooLarge)
        return fail(ImportErrorMessage(ImportFileError(ImportFileError::Reason::OverBudget), fileName));
    if (result == EpsConvertResult::TimedOut)
        return fail(Text(17538).arg(name).arg(timeLimitMs / 1000));
    if (result == EpsConvertResult::Refused)
        return fail(Text(17537).arg(name, detail));
    if (result == EpsConvertResult::NoWorkFolder)
        return fail(Text(17540).arg(detail));
    (*scope)->SetAction(Text(258));
    const TEpsMaxima maxima = MeasureEpsElements(elements);
    static const TBMObject plain;
    try {
        objects = BuildEpsObjects(elements, maxima.MaxY, DefaultObject ? *DefaultObject : plain);
    } catch (const ImportFileError &e) {
        return fail(ImportErrorMessage(e, fileName));
    } catch (const std::bad_alloc &) {
        return fail(ImportErrorMessage(ImportFileError(ImportFileError::Reason::OverBudget), fileName));
    }
    scope.reset();
    // A file that yields no element adds nothing.
    if (objects.empty()) {
        ShowError(Text(17539).arg(name), Text(51));
        return false;
    }
    AddImportedDrawing(objects, {});
    return true;
}

} // namespace lx
