#include "files/job_file.h"

#include <QHashFunctions>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "model/bm_job.h"
#include "model/job_file_content.h"
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/job_trailing_blocks.h"
#include "model/program_state.h"
#include "files/job_file_fonts.h"
#include "model/sheet_matrix.h"
#include "platform/atomic_file.h"
#include "platform/byte_stream.h"
#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "platform/user_file_read.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"
#include "texts/text_table_block.h"

namespace lx {

TJobFileHooks JobFileHooks;
bool JobHasBarcodes = false;
bool ShowMissingFonts = true;
QImage JobPreviewImage;
QByteArray KeptMarkerBlock1;
QByteArray KeptMarkerBlock2;
TCounterField KeptCounterField;
QStringList MissingEngravingFonts;
QStringList MissingTrueTypeFonts;

namespace {

// Sets EditorBusy for a save and clears it on every way out.
class EditorBusyScope {
public:
    EditorBusyScope() { EditorBusy = true; }
    ~EditorBusyScope() { EditorBusy = false; }
    EditorBusyScope(const EditorBusyScope &) = delete;
    EditorBusyScope &operator=(const EditorBusyScope &) = delete;
};

void Report(const QString &text, QString *error)
{
    if (error)
        *error = text;
}

QString RefusedFileText(const QString &path, const QString &reason,
                        UserFileProblem problem = UserFileProblem::None)
{
    // A pipe, a device or a file too large is said so as it is: it was
    // never looked at as a job.
    if (problem == UserFileProblem::NotRegular || problem == UserFileProblem::TooLarge)
        return reason;
    // In words first (the table's text in the chosen language); the file and
    // the technical reason below, for support.
    const QString text = MessageText(5);
    const QString details = path + QStringLiteral("\n(") + reason + u')';
    return text.isEmpty() ? details : text + QStringLiteral("\n\n") + details;
}

TMachineGroupValues MachineValuesFromOptions(const TBMJob &job)
{
    TMachineGroupValues m;
    m.UseAutoZ = job.UseAutoZ;
    if (const TProgramOption *o = ProgramOptions) {
        m.DefaultIndex = o->MachineDefaultIndex;
        m.XOrigin = o->XOrigin;
        m.YOrigin = o->YOrigin;
        m.SXPos = o->SXPos;
        m.SYPos = o->SYPos;
        m.UseST = o->UseST;
        m.UseAutoZ = o->UseAutoZ;
        m.UseViceCorr = o->UseViceCorr;
        m.UseRotaryUnit = o->UseRotaryUnit;
        m.UseInsideRingMode = o->UseInsideRingMode;
        m.MachineBufferedMultiple = o->MachineBufferedMultiple;
        m.VertCondensing = o->VertCondensing;
        m.RotaryRadius = o->RotaryRadius;
    }
    return m;
}

// The machine values as a load of them would put them in force: an index
// of no configured machine reads back as machine 1 and a vice position the
// machine cannot reach as 0, so a save of a loaded job writes what the save
// before it wrote.
TMachineGroupValues MachineValuesForWriting(const TBMJob &job)
{
    const TMachineGroupValues options = MachineValuesFromOptions(job);
    std::vector<TMachineSize> machines;
    if (const TProgramOption *o = ProgramOptions)
        for (const TMachineConfigBlock &b : o->MachineList)
            machines.push_back({b.Active, b.XSize, b.YSize});
    TMachineGroupValues inForce = options;
    ApplyMachineGroup(options, machines, inForce);
    return inForce;
}

// A marker that was never loaded from a file: a new marker (reserved value
// 1, one text copy) with the options' marker settings and the plate as label.
QByteArray MarkerBlock1FromOptions(const TBMJob &job)
{
    ByteWriter w;
    const TBMObject *plate = job.Count() > 0 ? &job.Plate() : nullptr;
    const TProgramOption *o = ProgramOptions;
    w.u8(0);
    w.i32(plate ? plate->Width : 0);  // label width
    w.i32(plate ? plate->Height : 0); // label length
    w.i32(0);                         // reserved 2
    w.i32(0);                         // reserved 3
    w.i32(1);                         // reserved 1
    w.u8(o && o->MarkerGen2.USETLCOLASDIAMETER ? 1 : 0);
    w.u8(0);
    w.u8(0);                          // reserved 4
    w.i32(o ? o->MarkerGen2.NOOFTEXCOPIES : 1);
    return w.take();
}

QByteArray CurrentMarkerBlock1(const TBMJob &job)
{
    if (JobFileHooks.MarkerBlock1)
        return JobFileHooks.MarkerBlock1(job);
    if (KeptMarkerBlock1.size() == MarkerBlock1Size)
        return KeptMarkerBlock1;
    return MarkerBlock1FromOptions(job);
}

// Marker block 2 of a marker that was never loaded from a file: a new
// marker with the options' marker settings.
QByteArray MarkerBlock2FromOptions()
{
    const TMarkerGen2 m = ProgramOptions ? ProgramOptions->MarkerGen2 : TMarkerGen2();
    ByteWriter w;
    w.i32(m.HEADSIZE);
    w.i32(m.DISTANCEXHEADS);
    w.i32(m.DISTANCEYHEADS);
    w.i32(m.OFFSETLABELX);
    w.i32(m.OFFSETLABELY);
    w.i32(m.OFFSETBASEX);
    w.i32(m.OFFSETBASEY);
    w.i32(m.PRINTERLENGTHCOR);
    w.u8(m.POSLABEL);
    w.u8(m.PRINTERBASEMODE);
    w.u8(m.USEROLAM ? 1 : 0);
    w.i32(m.HEAD1COLOR);
    w.i32(m.HEAD2COLOR);
    w.u8(m.ROTATE180 ? 1 : 0);
    w.u8(m.PRINTLABELMODE ? 1 : 0);
    w.u8(m.DIAMETERCONTROLMODE);
    w.u8(0); // the text is not turned for a new job
    w.u8(1); // base mode applies
    w.i32(m.DIAMETER);
    w.i32(m.PRINTEROFFSET);
    w.i32(m.EXTRACOVERLENGTH);
    w.real6(m.COVERLENGTHFACTOR);
    w.u8(m.SPENDMODE);
    w.i32(m.SPENDDELAY);
    w.zeros(MarkerBlock2Size - MarkerBlock2ValueSize);
    return w.take();
}

QByteArray CurrentMarkerBlock2()
{
    if (JobFileHooks.MarkerBlock2)
        return JobFileHooks.MarkerBlock2();
    if (!KeptMarkerBlock2.isEmpty())
        return KeptMarkerBlock2;
    return MarkerBlock2FromOptions();
}

TCounterField CurrentCounterField()
{
    return JobFileHooks.CounterField ? JobFileHooks.CounterField() : KeptCounterField;
}

TCounterBlock CurrentCounterBlock()
{
    TCounterBlock c;
    c.StretchAlways = ProgramOptions ? std::uint8_t(ProgramOptions->StretchAlways ? 1 : 0) : std::uint8_t(1);
    const TCounterField field = CurrentCounterField();
    bool ok = false;
    const std::int32_t start = field.StartWith.trimmed().toInt(&ok);
    // A field that holds no number is stored as the start value 1.
    c.StartWith = ok ? start : 1;
    c.RefreshStartWith = field.RefreshAfterOutput ? 1 : 0;
    return c;
}

// What the file had of marker block 2 and the counter block goes to the
// marker, the option and the counter field; what it lacks stays.
void ApplyTrailingExtras(const TTrailingBlockExtras &t)
{
    if (!t.MarkerBlock2.isEmpty()) {
        if (JobFileHooks.ReadMarkerBlock2) {
            JobFileHooks.ReadMarkerBlock2(t.MarkerBlock2);
        } else {
            // The reserved bytes a short block lacks are written as zeros.
            KeptMarkerBlock2 = CurrentMarkerBlock2();
            KeptMarkerBlock2.replace(0, t.MarkerBlock2.size(), t.MarkerBlock2);
        }
    }
    const TCounterBlock &c = t.Counter;
    if (c.StretchAlways && ProgramOptions)
        ProgramOptions->StretchAlways = *c.StretchAlways != 0;
    if (c.StartWith || c.RefreshStartWith) {
        TCounterField field = CurrentCounterField();
        if (c.StartWith)
            field.StartWith = QString::number(*c.StartWith);
        if (c.RefreshStartWith)
            field.RefreshAfterOutput = *c.RefreshStartWith != 0;
        if (JobFileHooks.SetCounterField)
            JobFileHooks.SetCounterField(field);
        else
            KeptCounterField = field;
    }
}

TGridValues CurrentGrid()
{
    if (JobFileHooks.GridValues)
        return JobFileHooks.GridValues();
    TGridValues g;
    if (const TProgramOption *o = ProgramOptions) {
        g.StepX = o->GridXSize;
        g.StepY = o->GridYSize;
        g.Snap = o->UseGrid ? 1 : 0;
    }
    return g;
}

TJobFileSources LiveSources(const TBMJob &job, const QString &storedFileName, bool shortTextTable)
{
    TJobFileSources s;
    TJobHeaderExtras &h = s.Header;
    if (JobFileHooks.DrawPreview) {
        h.Preview = JobFileHooks.DrawPreview(job);
    } else {
        h.Preview = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
        h.Preview.fill(Qt::white);
    }
    for (int i = 0; i < 11; ++i)
        h.SheetFields[std::size_t(i)] = SheetMatrix.Member(SheetHeaderMembers[i]);
    const TGridValues grid = CurrentGrid();
    h.GridX = grid.StepX;
    h.GridY = grid.StepY;
    h.GridOn = grid.Snap;
    h.MeasuringSystem = ProgramOptions ? ProgramOptions->MSystem : 1;
    h.TextTable = shortTextTable ? ShortTextTableBlock() : TextTableBlockFromGrid(TextList());
    h.TextTablePresent = true;
    if (JobFileHooks.CurrentPrinterNames)
        h.PrinterNames = JobFileHooks.CurrentPrinterNames();
    h.MarkerBlock1 = CurrentMarkerBlock1(job);
    s.StoredFileName = storedFileName;
    s.Machine = MachineValuesForWriting(job);
    s.DefaultObject = DefaultObject.get();
    s.Trailing.MarkerBlock2 = CurrentMarkerBlock2();
    s.Trailing.Counter = CurrentCounterBlock();
    return s;
}

// The values a save takes from the options into the job first.
void TakeLiveValuesIntoJob(TBMJob &job)
{
    if (job.Count() > 0) {
        job.LayoutPlateWidth = job.Plate().Width;
        job.LayoutPlateHeight = job.Plate().Height;
    }
    if (const TProgramOption *o = ProgramOptions) {
        job.Kerning = o->Kerning ? 1 : 0;
        job.XOrigin = o->XOrigin;
        job.YOrigin = o->YOrigin;
        job.UseAutoZ = o->UseAutoZ ? 1 : 0;
    }
}

} // namespace

std::unique_ptr<TJobFileContent> ReadJobFileAt(const QString &path, const TBMJob &base, const TBMObject &baseDefault,
                                               const TJobFileReadSettings &settings, QString &reason,
                                               UserFileProblem *problem)
{
    if (problem)
        *problem = UserFileProblem::None;
    TUserFile user;
    if (!user.Open(path, MaxJobFileBytes)) {
        if (problem)
            *problem = user.Problem();
        reason = user.Problem() == UserFileProblem::Unreadable
                     ? user.Reason()
                     : FileRefusalMessage(path, user.Problem(), user.Reason(), MaxJobFileBytes);
        return nullptr;
    }
    QFile &file = user.File();
    const qsizetype size = qsizetype(user.Size());
    const JobFileOpener open = [&file, size] {
        if (!file.seek(0))
            throw StreamError(file.errorString().toStdString());
        return std::make_unique<ByteReader>(
            [&file](char *into, qsizetype room) -> qsizetype {
                const qint64 n = file.read(into, room);
                if (n < 0)
                    throw StreamError(file.errorString().toStdString());
                return qsizetype(n);
            },
            size);
    };
    try {
        return ReadJobFile(open, base, baseDefault, settings);
    } catch (const JobFileFormatError &e) {
        reason = QString::fromStdString(e.what());
    } catch (const StreamError &e) {
        reason = QString::fromStdString(e.what());
    } catch (const std::bad_alloc &) {
        reason = QStringLiteral("not enough memory");
    } catch (const std::exception &e) {
        reason = QString::fromStdString(e.what());
    }
    return nullptr;
}

namespace {

TJobFileReadSettings ReadSettingsFromProgram(const TBMJob &job, bool headerAndPlateOnly)
{
    TJobFileReadSettings s;
    s.HeaderAndPlateOnly = headerAndPlateOnly;
    s.Machine = MachineValuesFromOptions(job);
    if (const TProgramOption *o = ProgramOptions) {
        s.DefaultKerning = o->Kerning ? 1 : 0;
        for (const TMachineConfigBlock &m : o->MachineList)
            s.Machines.push_back({m.Active, m.XSize, m.YSize});
    }
    return s;
}

TFontCatalog FontCatalogFromProgram()
{
    TFontCatalog c;
    if (JobFileHooks.InstalledEngravingFonts)
        c.EngravingFonts = JobFileHooks.InstalledEngravingFonts();
    else if (ProgramOptions)
        c.EngravingFonts = InstalledEngravingFonts(ProgramOptions->DirQuvian);
    if (ProgramOptions && !ProgramOptions->DirProgram.isEmpty())
        c.ReplacementIni = ProgramOptions->DirProgram + QStringLiteral("/fntrep.ini");
    c.TrueTypeResolves = JobFileHooks.TrueTypeResolves;
    return c;
}

// Everything the file said goes to its place; nothing here can refuse.
void ApplyContent(TBMJob &job, TJobFileContent &c, const TMissingFontReplacer &fonts)
{
    CopyJobFileFields(c.Job, job);
    std::unique_ptr<TBMObject> plate = c.Job.TakeObject(0);
    if (job.Count() > 0)
        job.TakeObject(0);
    job.InsertObject(0, std::move(plate));
    // Taken from the back, then appended in file order.
    std::vector<std::unique_ptr<TBMObject>> objects;
    objects.reserve(std::size_t(c.Job.Count()));
    while (c.Job.Count() > 0)
        objects.push_back(c.Job.TakeObject(c.Job.Count() - 1));
    // An object read from a file was made in no editing step: taken for
    // one made in the step, the first undo after moving it would delete it.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        (*it)->UndoChange = 0;
        job.AddObject(std::move(*it));
    }

    if (!DefaultObject)
        DefaultObject = std::make_unique<TBMObject>();
    *DefaultObject = c.DefaultObject;

    const TJobHeaderExtras &x = c.Header;
    for (int i = 0; i < 11; ++i)
        SheetMatrix.SetMember(SheetHeaderMembers[i], x.SheetFields[std::size_t(i)]);
    if (JobFileHooks.SetGrid)
        JobFileHooks.SetGrid({x.GridX, x.GridY, x.GridOn});

    if (TProgramOption *o = ProgramOptions) {
        o->GridXSize = x.GridX;
        o->GridYSize = x.GridY;
        o->UseGrid = x.GridOn != 0;
        o->NoFillMode = job.NoFillMode != 0;
        o->Resolution = job.Resolution;
        o->Relativ = job.RelativeCoordinates != 0;
        o->ToolSim = job.ToolSimulation != 0;
        o->ShowTextFrames = job.ShowTextFrames != 0;
        o->XOrigin = job.XOrigin;
        o->YOrigin = job.YOrigin;
        if (x.MaterialPresent) {
            o->MaterialType = job.MaterialType;
            o->MaterialColor = job.MaterialColor;
        }
        o->ColorSurface = job.SurfaceColor;
        o->ColorSubstrate = job.SubstrateColor;
        o->ColorBreach = job.BreachColor;
        o->ColorNoEngrave = job.NoEngraveColor;
        o->ColorProgram = job.ProgramColor;
        o->MSystem = x.MeasuringSystem;
        if (c.MachineGroupRead) {
            const TMachineGroupValues &m = c.Machine;
            o->MachineDefaultIndex = m.DefaultIndex;
            o->XOrigin = m.XOrigin;
            o->YOrigin = m.YOrigin;
            o->SXPos = m.SXPos;
            o->SYPos = m.SYPos;
            o->UseST = m.UseST != 0;
            o->UseViceCorr = m.UseViceCorr != 0;
            o->UseRotaryUnit = m.UseRotaryUnit != 0;
            o->UseInsideRingMode = m.UseInsideRingMode != 0;
            o->MachineBufferedMultiple = m.MachineBufferedMultiple != 0;
            o->VertCondensing = m.VertCondensing != 0;
            o->RotaryRadius = m.RotaryRadius;
        }
    }

    if (x.MarkerBlock1.size() == MarkerBlock1Size) {
        if (JobFileHooks.ReadMarkerBlock1)
            JobFileHooks.ReadMarkerBlock1(x.MarkerBlock1);
        else
            KeptMarkerBlock1 = x.MarkerBlock1;
    }
    if (x.TextTablePresent)
        ReadTextTableIntoGrid(x.TextTable, TLSaveList(), TextListDefaultsFromOptions().ColumnWidth);
    if (!x.Preview.isNull()) {
        if (JobFileHooks.ShowPreview)
            JobFileHooks.ShowPreview(x.Preview);
        else
            JobPreviewImage = x.Preview;
    }
    ApplyTrailingExtras(c.Trailing);
    JobHasBarcodes = c.HasBarcodes;
    MissingEngravingFonts = fonts.EngravingEntries;
    MissingTrueTypeFonts = fonts.TrueTypeEntries;
}

// Job values that a load hands to the program.
void TakeJobValuesIntoOptions(const TBMJob &job)
{
    TProgramOption *o = ProgramOptions;
    if (!o || job.Count() == 0)
        return;
    const TBMObject &plate = job.Plate();
    o->Kerning = job.Kerning != 0;
    o->EngraveParameters = plate.EngraveParams;
    o->PlateHeight = plate.Height;
    o->PlateWidth = plate.Width;
    o->EngBor = plate.EngraveBorder != 0;
    o->PlateType = plate.BorderKind;
    o->DMLeft = plate.UXL;
    o->DMRight = plate.UXR;
    o->DMTop = plate.UYL;
    o->DMBottom = plate.UYR;
    o->IdealWidth = job.CondensingFactor;
    o->NumLines = job.LayoutLineCount;
    o->NumCol = job.LayoutColumnCount;
    o->FLine = job.LayoutFirstLine;
    o->TLine = job.LayoutLastLine;
    o->UseAutoZ = job.UseAutoZ != 0;
}

std::unique_ptr<TJobFileContent> ReadForJob(const TBMJob &job, bool headerAndPlateOnly,
                                            TMissingFontReplacer &fonts, QString &reason, UserFileProblem *problem)
{
    TJobFileReadSettings settings = ReadSettingsFromProgram(job, headerAndPlateOnly);
    settings.ReplaceMissingFonts = [&fonts](TBMObject &o) { fonts(o); };
    const TBMObject fallbackDefault;
    const TBMObject &baseDefault = DefaultObject ? *DefaultObject : fallbackDefault;
    return ReadJobFileAt(job.FileName, job, baseDefault, settings, reason, problem);
}

// The file goes to disk as it is written, through one small buffer: a large
// job never stands whole in memory. A record that cannot be stored throws
// JobFileWriteError before anything is replaced.
bool WriteJobFileAtomically(const QString &path, const TBMJob &job, const TJobFileSources &sources, int version,
                            bool withTrailingBlocks, QString &reason)
{
    AtomicFileWriter file(path);
    if (!file.open(&reason))
        return false;
    ByteWriter out;
    out.setSink([&file](const char *data, qsizetype size) { file.write(data, size); });
    WriteJobFile(out, job, sources, version, withTrailingBlocks);
    out.flush();
    return file.commit(&reason);
}

bool WriteJob(TBMJob &job, const QString &path, int version, bool backup, QString *error)
{
    if (path.isEmpty()) {
        const QString text = FileMessageText(88000, u"The job has no file name to save it under.");
        ShowError(text, MessageText(51));
        Report(text, error);
        return false;
    }
    // What a killed save of this file left behind goes with the next one.
    RemoveStaleTemporaries(path);
    QString reason;
    try {
        const bool shortTable = backup && !(ProgramOptions && ProgramOptions->CompleteBackup);
        if (WriteJobFileAtomically(path, job, LiveSources(job, path, shortTable), version, !backup, reason))
            return true;
    } catch (const JobFileWriteError &e) {
        reason = QString::fromStdString(e.what());
    }
    const QString text = FileMessageText(88001, u"The job could not be saved as %1; the file was not changed.").arg(path)
                             + QStringLiteral("\n\n") + reason;
    ShowError(text, MessageText(51));
    Report(text, error);
    return false;
}

} // namespace

QString FileMessageText(int number, const char16_t *english)
{
    const QString text = LanguagePropertyDialog().GetText(number);
    return text.isEmpty() ? QString::fromUtf16(english) : text;
}

QString FileRefusalMessage(const QString &path, UserFileProblem problem, const QString &reason, qint64 maxBytes)
{
    const QString text = UserFileRefusalText(path, problem, reason, maxBytes);
    return text.isEmpty() ? UserFileProblemDescription(path, problem, reason) : text;
}

QString BackupFileName(const QString &fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + QStringLiteral(".bak");
}

namespace {

// The whole file read for a load; a refusal is shown and reported.
std::unique_ptr<TJobFileContent> ReadWholeFile(const TBMJob &base, TMissingFontReplacer &fonts, QString *error)
{
    QString reason;
    UserFileProblem problem;
    std::unique_ptr<TJobFileContent> content = ReadForJob(base, false, fonts, reason, &problem);
    if (!content) {
        const QString text = RefusedFileText(base.FileName, reason, problem);
        ShowError(text, MessageText(51));
        Report(text, error);
    }
    return content;
}

// What a read file hands the job and the program's windows.
void TakeWholeFile(TBMJob &job, TJobFileContent &content, TMissingFontReplacer &fonts)
{
    ApplyContent(job, content, fonts);
    job.Saved = 1;
    // The windows take the options the file set; what they hand back to the
    // job must not replace what the file said of it (the print page's
    // border, for one), or the next save writes another job.
    TBMJob fromFile;
    CopyJobFileFields(job, fromFile);
    RemoveStaleTemporaries(job.FileName);
    if (JobFileHooks.FitPlateToScreen)
        JobFileHooks.FitPlateToScreen(job);
    TakeJobValuesIntoOptions(job);
    if (ProgramOptions && job.Count() > 0)
        ProgramOptions->UpdateParameterSetLabel();
    if (JobFileHooks.OptionsTakenFromJob)
        JobFileHooks.OptionsTakenFromJob(job);
    if (content.Version >= JobVersion::Build194 && JobFileHooks.LoadMaterialColors)
        JobFileHooks.LoadMaterialColors(job.MaterialColor, job.MaterialType, job.ShowCommentHint != 0);
    if (ShowMissingFonts && (!fonts.EngravingEntries.isEmpty() || !fonts.TrueTypeEntries.isEmpty()) &&
        JobFileHooks.ShowMissingFontsWindow)
        JobFileHooks.ShowMissingFontsWindow(fonts.EngravingEntries, fonts.TrueTypeEntries);
    CopyJobFileFields(fromFile, job);
}

} // namespace

bool LoadFromFile(TBMJob &job, QString *error)
{
    TMissingFontReplacer fonts(FontCatalogFromProgram());
    const std::unique_ptr<TJobFileContent> content = ReadWholeFile(job, fonts, error);
    if (!content)
        return false;
    TakeWholeFile(job, *content, fonts);
    return true;
}

bool ReplaceFromFile(TBMJob &job, const QString &path, QString *error)
{
    const QString file = path; // path may be job.FileName, which emptying clears
    // Read against the job as emptying leaves it, as an open reads; the job
    // itself is emptied only once the whole file was read.
    TBMJob emptied;
    CopyJobFileFields(job, emptied);
    if (job.Count() > 0)
        emptied.AddObject(std::make_unique<TBMObject>(job.Plate()));
    emptied.Clear();
    emptied.FileName = file;
    TMissingFontReplacer fonts(FontCatalogFromProgram());
    const std::unique_ptr<TJobFileContent> content = ReadWholeFile(emptied, fonts, error);
    if (!content)
        return false;
    // The file's objects would otherwise come after the job's own; emptying
    // the shown job also drops its undo copies.
    job.Clear();
    job.FileName = file;
    TakeWholeFile(job, *content, fonts);
    return true;
}

bool LoadHeaderAndPlate(TBMJob &job, QString *error)
{
    TMissingFontReplacer fonts(FontCatalogFromProgram());
    QString reason;
    UserFileProblem problem;
    std::unique_ptr<TJobFileContent> content = ReadForJob(job, true, fonts, reason, &problem);
    if (!content) {
        Report(RefusedFileText(job.FileName, reason, problem), error);
        return false;
    }
    ApplyContent(job, *content, fonts);
    return true;
}

bool ReadHeaderAndPlate(const QString &path, TBMJob &job, QString *error, UserFileProblem *refused)
{
    QString reason;
    const TBMObject fallbackDefault;
    TBMJob base;
    base.FileName = path;
    UserFileProblem problem;
    const auto content = ReadJobFileAt(path, base, DefaultObject ? *DefaultObject : fallbackDefault,
                                       ReadSettingsFromProgram(base, true), reason, &problem);
    if (refused)
        *refused = problem;
    if (!content) {
        Report(RefusedFileText(path, reason, problem), error);
        return false;
    }
    job.Clear();
    CopyJobFileFields(content->Job, job);
    job.FileName = path;
    if (content->Job.Count() > 0) {
        if (job.Count() > 0)
            job.TakeObject(0);
        job.InsertObject(0, content->Job.TakeObject(0));
    }
    return true;
}

std::optional<TTextTableBlock> ReadJobTextTable(const QString &path, QString *error)
{
    QString reason;
    TJobFileReadSettings settings;
    settings.HeaderAndPlateOnly = true; // the table is part of the header
    UserFileProblem problem;
    if (const auto content = ReadJobFileAt(path, TBMJob(), TBMObject(), settings, reason, &problem)) {
        if (!content->Header.TextTablePresent)
            return TTextTableBlock{};
        return content->Header.TextTable;
    }
    if (error)
        *error = RefusedFileText(path, reason, problem);
    return std::nullopt;
}

bool SaveToFile(TBMJob &job, const QString &targetTag, QString *error)
{
    EditorBusyScope busy;
    const int version = JobTargetVersion(targetTag);
    if (version == 0) {
        const QString text = FileMessageText(88002, u"Unknown job-file version \"%1\"; the job was not saved.").arg(targetTag);
        ShowError(text, MessageText(51));
        Report(text, error);
        job.Saved = 0;
        return false;
    }
    TakeLiveValuesIntoJob(job);
    // What the file does not hold is unsaved, whatever the job thought
    // before: the question before Open, New and closing must come.
    if (!WriteJob(job, job.FileName, version, false, error)) {
        job.Saved = 0;
        return false;
    }
    job.Saved = 1;
    return true;
}

QByteArray JobContentDigest(const TBMJob &job)
{
    TJobFileSources s;
    s.Header.Preview = QImage(PreviewSize, PreviewSize, QImage::Format_RGB32);
    s.Header.Preview.fill(Qt::white);
    for (int i = 0; i < 11; ++i)
        s.Header.SheetFields[std::size_t(i)] = SheetMatrix.Member(SheetHeaderMembers[i]);
    s.Header.TextTable = TextTableBlockFromGrid(TextList(), TextTableHeaders::ContentOnly);
    s.Header.TextTablePresent = true;
    s.Header.MarkerBlock1 = QByteArray(MarkerBlock1Size, '\0'); // the marker's, not the job's
    // Through the hash as it is written: a large job never stands whole in
    // memory. The hash only tells a change from none (nobody forges a job
    // against it), so Qt's own will do: it keeps pace with the writer, where
    // SHA-256 took many times the writer's time.
    std::size_t hash = 0x9e3779b97f4a7c15u; // a seed of 0 would take Qt's slower hash
    try {
        ByteWriter out;
        out.setSink([&hash](const char *data, qsizetype size) { hash = qHashBits(data, std::size_t(size), hash); });
        WriteJobFileContent(out, job, s, JobTargetVersion(QString()));
        out.flush();
    } catch (const JobFileWriteError &) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char *>(&hash), sizeof hash);
}

bool SaveBackup(TBMJob &job, QString *error)
{
    EditorBusyScope busy;
    if (job.FileName.isEmpty()) {
        const QString text = FileMessageText(88003, u"The job has no file name to save its backup beside.");
        ShowError(text, MessageText(51));
        Report(text, error);
        return false;
    }
    const QString backup = BackupFileName(job.FileName);
    if (QFileInfo(backup).absoluteFilePath().compare(QFileInfo(job.FileName).absoluteFilePath(),
                                                       Qt::CaseInsensitive) == 0) {
        // A job opened from its backup twin: the twin would replace the job file itself.
        const QString text =
            FileMessageText(88010, u"%1 is itself a backup file; no backup was written beside it.").arg(job.FileName);
        ShowError(text, MessageText(51));
        Report(text, error);
        return false;
    }
    TakeLiveValuesIntoJob(job);
    if (!WriteJob(job, backup, JobVersion::Current, true, error))
        return false;
    job.Saved = 1;
    return true;
}

void WriteHeader(ByteWriter &out, TBMJob &job, const QString &targetTag, const QString &storedFileName)
{
    const int version = JobTargetVersion(targetTag);
    if (version == 0)
        throw JobFileWriteError("unknown job-file version \"" + targetTag.toStdString() + "\"");
    TakeLiveValuesIntoJob(job);
    WriteJobFileHeader(out, job, LiveSources(job, storedFileName, false), version);
}

TMachineGroupValues MachineValuesForSave(const TBMJob &job)
{
    return MachineValuesForWriting(job);
}

void ReadObjectRecordsForProgram(ByteReader &in, int version, std::int32_t count,
                                 std::vector<std::unique_ptr<TBMObject>> &objects)
{
    objects.clear();
    if (count < 0 || qint64(count) * MinimumObjectRecordSize(version) > in.remaining())
        throw JobFileFormatError("an object count of " + std::to_string(count) +
                                 " needs more bytes than the file holds");
    TBMJob probe;
    const TJobFileReadSettings settings = ReadSettingsFromProgram(probe, false);
    TMissingFontReplacer fonts(FontCatalogFromProgram());
    ObjectRecordReadContext ctx;
    ctx.Version = version;
    ctx.Machines = settings.Machines;
    ctx.Machine = settings.Machine;
    ctx.ReplaceMissingFonts = [&fonts](TBMObject &o) { fonts(o); };
    std::vector<std::unique_ptr<TBMObject>> read;
    try {
        for (std::int32_t i = 0; i < count; ++i) {
            auto object = std::make_unique<TBMObject>();
            ReadObjectRecord(in, *object, ctx);
            read.push_back(std::move(object));
        }
    } catch (const StreamError &e) {
        throw JobFileFormatError(std::string("the file ends early: ") + e.what());
    }
    objects = std::move(read);
}

ConvertOutcome ConvertJobFile(const QString &source, const QString &target, const QString &targetTag,
                              QString *error)
{
    QString reason;
    const int version = JobTargetVersion(targetTag);
    if (version == 0) {
        Report(FileMessageText(88004, u"Unknown job-file version \"%1\".").arg(targetTag), error);
        return ConvertOutcome::TargetNotWritten;
    }
    TBMJob base;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    base.AddObject(std::move(plate));
    // The file's own font names are kept: a converted file goes to another
    // program, whose fonts decide.
    const TJobFileReadSettings settings = ReadSettingsFromProgram(base, false);
    const TBMObject fallbackDefault;
    const std::unique_ptr<TJobFileContent> c =
        ReadJobFileAt(source, base, DefaultObject ? *DefaultObject : fallbackDefault, settings, reason);
    if (!c) {
        Report(reason, error);
        return ConvertOutcome::SourceRefused;
    }

    TBMJob &job = c->Job;
    job.FileName = target;
    job.LayoutPlateWidth = job.Plate().Width;
    job.LayoutPlateHeight = job.Plate().Height;
    if (c->MachineGroupRead) {
        job.XOrigin = c->Machine.XOrigin;
        job.YOrigin = c->Machine.YOrigin;
    }
    TJobFileSources s;
    s.Header = c->Header;
    if (s.Header.MarkerBlock1.size() != MarkerBlock1Size)
        s.Header.MarkerBlock1 = MarkerBlock1FromOptions(job);
    s.Header.TextTablePresent = true;
    s.StoredFileName = target;
    s.Machine = c->Machine;
    s.DefaultObject = &c->DefaultObject;
    s.Trailing.MarkerBlock2 = CurrentMarkerBlock2();
    s.Trailing.MarkerBlock2.replace(0, c->Trailing.MarkerBlock2.size(), c->Trailing.MarkerBlock2);
    s.Trailing.Counter = CurrentCounterBlock();
    const TCounterBlock &read = c->Trailing.Counter;
    if (read.StretchAlways)
        s.Trailing.Counter.StretchAlways = read.StretchAlways;
    if (read.StartWith)
        s.Trailing.Counter.StartWith = read.StartWith;
    if (read.RefreshStartWith)
        s.Trailing.Counter.RefreshStartWith = read.RefreshStartWith;
    try {
        if (WriteJobFileAtomically(target, job, s, version, true, reason))
            return ConvertOutcome::Converted;
    } catch (const JobFileWriteError &e) {
        // The file's content does not fit the target: the file is skipped like a damaged one.
        Report(QString::fromStdString(e.what()), error);
        return ConvertOutcome::SourceRefused;
    }
    Report(reason, error);
    return ConvertOutcome::TargetNotWritten;
}

} // namespace lx
