#include "autojob/auto_job_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include "autojob/script_text.h"
#include "editor/group_operations.h"
#include "render/text_group_layout.h"
#include "files/job_file.h"
#include "files/symbol_file.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "output/output_dispatcher.h"
#include "output/output_services.h"
#include "output/sheet_composer.h"
#include "output/variable_objects_painter.h"
#include "platform/atomic_file.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "platform/user_file_read.h"
#include "platform/workbook_reader.h"
#include "platform/keep_value.h"
#include "printers/print_run.h"
#include "printers/printer_settings.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/text_entry.h"
#include "texts/variable_text_fill.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

// The text list takes no more rows than a workbook sheet gives the header
// table, and no more columns than ":#exttextCol" may name.
constexpr int MaxDataRows = 65535;
constexpr int MaxDataColumns = 16384;
// Copies and table passes a script may ask for: a typing error must not
// print for ever.
constexpr int MaxScriptCount = 10000;
// How long a data block may keep the event loop waiting.
constexpr qint64 EventSliceMs = 40;

TAutoJobPrinter *gDefaultPrinter = nullptr;

// The program's printers: the job's own printer made current without a
// message, its device settings captured into the job on a printer line.
class ProgramPrinter final : public TAutoJobPrinter {
public:
    void SelectJobPrinter(TBMJob &job) override
    {
        QPrinter printer;
        lx::SelectJobPrinter(printer, false, job.PrinterName);
    }
    bool IsInstalled(const QString &name) override { return CurrentPrinterService().PrinterNames().contains(name); }
    void UseForJob(TBMJob &job, const QString &name, bool capture) override
    {
        job.PrinterName = name.left(255);
        if (!capture)
            return;
        CapturePrinterSettings(name, job.PrinterChoice, job.PrinterDriverSettings);
        UpdateJobOutputArea(job);
    }
};

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// A status text followed by the value it is about.
QString WithValue(int number, const QString &value)
{
    return value.isEmpty() ? Text(number) : Text(number) + QLatin1Char(' ') + value;
}

// A wrong line: the run ends, the line is named in the status list.
struct ScriptError {
    int line;
    QString message;
};

QString AutoJobFolder() { return ProgramOptions ? ProgramOptions->DirAutoJob : QString(); }

// Form A: through the first "#", then through a second "#" or else the
// first blank; then the first ";".
QString FormA(const QString &line)
{
    QString s = line.mid(line.indexOf(QLatin1Char('#')) + 1);
    const int hash = s.indexOf(QLatin1Char('#'));
    s = hash >= 0 ? s.mid(hash + 1) : s.mid(s.indexOf(QLatin1Char(' ')) + 1);
    const int semi = s.indexOf(QLatin1Char(';'));
    if (semi >= 0)
        s.remove(semi, 1);
    return s;
}

// Form B: the keyword's length off the start, one "#", the first ";".
QString FormB(const QString &line, int keywordLength, bool keepSemicolon = false)
{
    QString s = line.mid(keywordLength);
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (!keepSemicolon) {
        const int semi = s.indexOf(QLatin1Char(';'));
        if (semi >= 0)
            s.remove(semi, 1);
    }
    return s;
}

void RemoveFirst(QString &s, QChar c)
{
    const int i = s.indexOf(c);
    if (i >= 0)
        s.remove(i, 1);
}

// Whether the run would reach its ":#eof" line: walked as the run walks
// it, the header and the lines of data blocks skipped. A script cut short
// (a sender that died, a file still being written) is never run at all.
bool ReachesEndOfScript(const QStringList &lines, int headerBegin, int headerEnd, bool tabComment)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (headerBegin >= 0 && i >= headerBegin && i <= headerEnd)
            continue;
        QString line = StripScriptComments(lines[i], tabComment);
        if (line.contains(QStringLiteral(":#textdata")) || line.contains(QStringLiteral(":#exttextCol"))) {
            while (++i < lines.size() && !lines[i].contains(QStringLiteral(":#enddata"))) {
            }
            if (i >= lines.size())
                return false;
            line = lines[i];
        }
        if (line.contains(QStringLiteral(":#eof")))
            return true;
    }
    return false;
}

// Splits at every occurrence of the separator (the whole separator is
// skipped); without a separator the whole text is one part.
QStringList SplitAt(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    return text.split(separator);
}

// A field of the job: never the plate (index 0), and an empty name names
// none (the plate and unnamed objects have it).
TBMObject *ObjectNamed(TBMJob &job, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (int i = 1; i < job.Count(); ++i)
        if (job[i].Name == name)
            return &job[i];
    return nullptr;
}

// The characters variable texts or pictures generated for their groups.
void DeleteGroupCharacters(TBMJob &job, const std::vector<std::int32_t> &groups)
{
    std::vector<bool> gone(size_t(job.Count()), false);
    for (int i = 0; i < job.Count(); ++i)
        gone[size_t(i)] = job[i].Kind == ObjectKind::Character
                          && std::find(groups.begin(), groups.end(), job[i].Group) != groups.end();
    job.DeleteObjects(gone);
}

} // namespace

void SetDefaultAutoJobPrinter(TAutoJobPrinter *printer) { gDefaultPrinter = printer; }

// The state of one run, reset at its start.
struct TAutoJobProcess::Run {
    QStringList lines;
    bool suppressProtocol = false;
    bool loadOnly = false;
    int index = 0;     // next line
    int lineNo = 0;    // the current line, from 1
    int row = 1;       // table row
    int rows = 1;      // table rows
    int repeat = 1;
    std::optional<TWorkbookSheet> table;
    int headerBegin = -1;
    int headerEnd = -1;
    QString columnOrder;
    bool scanLoop = false;
    bool scanStopped = false;
    bool symbolsInserted = false;
    bool fieldsSet = false;
    bool protocolWritten = false;
    int prints = 0;

    [[noreturn]] void Fail(int textNumber, const QString &arg = {}) const
    {
        throw ScriptError{lineNo, WithValue(textNumber, arg)};
    }
    // A non-empty reason ends the run on the current line.
    void Refuse(const QString &reason) const
    {
        if (!reason.isEmpty())
            throw ScriptError{lineNo, reason};
    }
    int Number(const QString &text) const
    {
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        if (!ok)
            Fail(99003, text.trimmed());
        return v;
    }
    // A count of copies or passes: a number up to MaxScriptCount.
    int Count(const QString &text) const
    {
        const int v = Number(text);
        if (v < 0 || v > MaxScriptCount)
            throw ScriptError{lineNo, Text(88400).replace(QStringLiteral("%1"), QString::number(MaxScriptCount))
                                             + QLatin1Char(' ') + text.trimmed()};
        return v;
    }
    QString Next()
    {
        if (index >= lines.size()) {
            lineNo = int(lines.size()) + 1;
            Fail(99001);
        }
        lineNo = index + 1;
        return lines[index++];
    }
    // The header table's value for a name in the current row, else value.
    QString TableValue(const QString &name, const QString &value) const
    {
        if (!table)
            return value;
        for (int c = 0; c <= table->LastCol; ++c) {
            if (table->Cell(0, c) == name) {
                const QString cell = table->Cell(row, c);
                return cell.isEmpty() ? value : cell;
            }
        }
        return value;
    }
};

TAutoJobProcess::TAutoJobProcess() = default;
TAutoJobProcess::~TAutoJobProcess() = default;

QDateTime TAutoJobProcess::Now() const { return Services.Now ? Services.Now() : QDateTime::currentDateTime(); }

TAutoJobPrinter &TAutoJobProcess::Printer()
{
    static ProgramPrinter program;
    return Services.Printer ? *Services.Printer : gDefaultPrinter ? *gDefaultPrinter : program;
}

void TAutoJobProcess::AddStatus(const QString &line)
{
    m_status.append(line);
    if (Services.StatusAdded)
        Services.StatusAdded(line);
}

void TAutoJobProcess::ClearStatus()
{
    m_status.clear();
    if (Services.StatusCleared)
        Services.StatusCleared();
}

QString TAutoJobProcess::ProcessingFolder() { return AutoJobFolder() + QStringLiteral("/Processing"); }
QString TAutoJobProcess::PrintedFolder() { return AutoJobFolder() + QStringLiteral("/Printed"); }
QString TAutoJobProcess::ErrorFolder() { return AutoJobFolder() + QStringLiteral("/Fehler"); }

QString TAutoJobProcess::Stamp(const QDateTime &time) { return time.toString(QStringLiteral("dd-MM-yyyy hh-mm")); }

namespace {

// folder/prefix + name, or folder/prefix + "n " + name for the first n from
// 2 on under which nothing lies (not even a dangling link).
QString FreeNameAfter(const QString &folder, const QString &prefix, const QString &name)
{
    QString target = folder + QLatin1Char('/') + prefix + name;
    for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = folder + QLatin1Char('/') + prefix + QString::number(n) + QLatin1Char(' ') + name;
    return target;
}

} // namespace

QString TAutoJobProcess::FreeStampedName(const QString &folder, const QString &stamp, const QString &name)
{
    return FreeNameAfter(folder, stamp + QLatin1Char(' '), name);
}

QString TAutoJobProcess::FreeName(const QString &folder, const QString &name)
{
    return FreeNameAfter(folder, QString(), name);
}

// ---- fields ----

void TAutoJobProcess::SetTextField(const QString &name, const QString &value)
{
    TBMJob &job = RequireCurrentJob();
    TBMObject *header = ObjectNamed(job, name);
    if (!header) {
        AddStatus(WithValue(99007, name));
        return;
    }
    header->ClearLines();
    header->ClearQuantities();
    // A field put into a group keeps its letters there.
    const TLetterPlace place = TakeLettersOfText(job, *header);
    const std::int32_t group = header->Group;
    const QString separator = ProgramOptions ? ProgramOptions->DivString : QString();
    const QStringList lines = SplitAt(value, separator);
    for (const QString &line : lines)
        header->AddLine(line);
    // A variable text takes its value as lines, as the text list fills it:
    // the painter draws the expanded copy of them, characters of the
    // literal value would be drawn beside it.
    if (header->TextFlags.Has(0)) {
        ReturnLettersOfText(job, *header, place);
        return;
    }
    std::int32_t index = 1;
    for (const QString &line : lines) {
        for (QChar ch : line) {
            auto c = std::make_unique<TBMObject>();
            TBMJob::CopyObject(*header, *c);
            c->ClearLines();
            c->ClearQuantities();
            c->Kind = ObjectKind::Character;
            c->Marked = 1;
            c->Group = group;
            c->GroupOption = 0;
            c->GroupIndex = index++;
            c->Rotation = 0;
            c->Slant = 0;
            c->AddLine(QString(ch));
            c->ClearPoints();
            job.AddObject(std::move(c));
        }
    }
    ReturnLettersOfText(job, *header, place);
    if (group != 0)
        RecalcHeaderGeometry(job, *header);
}

void TAutoJobProcess::SetGraphicField(const QString &name, const QString &file)
{
    TBMJob &job = RequireCurrentJob();
    TBMObject *header = ObjectNamed(job, name);
    if (!header) {
        AddStatus(WithValue(99007, name));
        return;
    }
    if (header->Kind != ObjectKind::DataHeader)
        return;
    header->ClearLines();
    const std::int32_t group = header->Group;
    if (group != 0)
        DeleteGroupCharacters(job, {group});
    auto o = std::make_unique<TBMObject>();
    TBMJob::CopyObject(*header, *o);
    // The painter's sizing of a variable picture, then kept as a generated
    // object: the sheet layout removes it after the output.
    LoadVariablePicture(file, *o, *header);
    o->Temporary = 0;
    o->DrawnFlag = 0;
    o->Generated = 1;
    o->VariableGraphic = 1;
    o->MirrorFlags = 0;
    job.AddObject(std::move(o));
}

void TAutoJobProcess::ClearTextFields()
{
    TBMJob &job = RequireCurrentJob();
    std::vector<TBMObject *> fields;
    for (int i = 0; i < job.Count(); ++i) {
        TBMObject &o = job[i];
        // Auto-Job fields and variable texts; fixed texts keep their lines.
        // A fixed text is a field only under a name of its own: an
        // imported text, or a group's header, has none.
        const bool field = IsVariableTextObject(o) || !o.Placeholder.isEmpty();
        const bool unnamedFixed = !o.TextFlags.Has(0) && o.Placeholder.isEmpty() && o.Name.isEmpty();
        if (o.Kind != ObjectKind::DataHeader || !field || unnamedFixed || o.Name == QLatin1String("-"))
            continue;
        o.ClearLines();
        o.ClearQuantities();
        if (o.Group != 0)
            fields.push_back(&o);
    }
    // By each field's own number: a grouped one's letters carry its group's.
    for (TBMObject *o : fields)
        ReturnLettersOfText(job, *o, TakeLettersOfText(job, *o));
}

// ---- text list ----

namespace {

// The captions of a list's columns (index 0: column 1), empty for a column
// without one (no header, or the header a new column gets); column marks
// left out.
QStringList ColumnCaptions(const TTextListGrid &grid)
{
    QStringList captions;
    for (int c = 1; c < grid.ColCount(); ++c) {
        QString header = grid.Cell(c, 0);
        if (header.startsWith(QLatin1Char('*')))
            header.remove(0, 1);
        captions.append(header == DefaultColumnHeader(c) ? QString() : header);
    }
    while (!captions.isEmpty() && captions.last().isEmpty())
        captions.removeLast();
    return captions;
}

void PutCaptions(TTextListGrid &grid, const QStringList &captions)
{
    if (captions.size() >= grid.ColCount())
        grid.SetColCount(int(captions.size()) + 1);
    for (int c = 1; c <= captions.size(); ++c)
        if (!captions[c - 1].isEmpty())
            grid.SetCell(c, 0, captions[c - 1]);
}

// Both text lists reset, captions put back: a layout's references to its
// columns by caption resolve as in a print from the window. The list that
// follows prints all its rows, not a range kept from another list.
void ResetTextListsKeeping(const QStringList &captions, bool clearVariableTexts)
{
    ResetTextList(clearVariableTexts, TextList());
    ResetTextList(clearVariableTexts, TLSaveList());
    PutCaptions(TextList(), captions);
    PutCaptions(TLSaveList(), captions);
    OutputServices().PanelRef().SetRange(PrintRange::All);
}

// The line into the grid's last row, "@SCAN" replaced by scanValue: whole
// into plainColumn, or cut at the separator into columns 1, 2, ...; then a
// new empty last row. A column gets its number as header unless captions
// has one for it. Parts beyond MaxDataColumns are dropped: false then.
bool AddTextListRow(TTextListGrid &grid, const QString &line, const QString &scanValue, const QString &separator,
                    int plainColumn, const QStringList &captions)
{
    QString text = line;
    text.replace(QStringLiteral("@SCAN"), scanValue);
    const int row = grid.RowCount() - 1;
    bool whole = true;
    if (separator.isEmpty() || !text.contains(separator)) {
        grid.SetCell(plainColumn, row, text);
    } else {
        QStringList parts = text.split(separator);
        if (parts.size() > MaxDataColumns) {
            parts.resize(MaxDataColumns);
            whole = false;
        }
        for (int k = 1; k <= parts.size(); ++k) {
            if (k >= grid.ColCount() - 1)
                grid.SetColCount(k + 2);
            if (captions.value(k).isEmpty())
                grid.SetCell(k + 1, 0, QString::number(k + 1));
            grid.SetCell(k, row, parts[k - 1]);
        }
    }
    grid.SetRowCount(grid.RowCount() + 1);
    grid.SetCell(0, grid.RowCount() - 1, QString::number(grid.RowCount() - 1));
    return whole;
}

} // namespace

QString TAutoJobProcess::AppendRow(const QString &line, const QString &separator, int plainColumn,
                                   const QStringList &captions)
{
    TTextListGrid &grid = TextList();
    if (grid.RowCount() - 1 >= MaxDataRows)
        return WithValue(99012, QString::number(MaxDataRows));
    if (!AddTextListRow(grid, line, ScanValue, separator, plainColumn, captions))
        return WithValue(99013, QString::number(MaxDataColumns));
    return {};
}

bool TAutoJobProcess::AddDataRow(const QString &line, const QString &separator)
{
    const QString refused = AppendRow(line, separator, 1);
    if (!refused.isEmpty())
        AddStatus(refused);
    return refused.isEmpty();
}

bool TAutoJobProcess::AddScanRow(const QString &line, const QString &separator)
{
    const QString refused = AppendRow(line, separator, std::max(1, TextList().CurrentCol()));
    if (!refused.isEmpty())
        AddStatus(refused);
    return refused.isEmpty();
}

void TAutoJobProcess::LetEventsRun(QElapsedTimer &slice)
{
    if (slice.elapsed() < EventSliceMs)
        return;
    // The window repaints and its timers run; what the user clicks waits,
    // and a second run is kept out by m_running.
    if (QCoreApplication *app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    slice.restart();
}

// ---- layout ----

QString AutoJobLayoutPath(const QString &value)
{
    if (!ProgramOptions)
        return {};
    const QString path = ConfineScriptPath(value, ProgramOptions->DirJobs);
    QString full = value.trimmed();
    full.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.isEmpty() || !QDir::isAbsolutePath(full))
        return path;
    return ConfineScriptPath(value, ProgramOptions->DirLayouts);
}

bool TAutoJobProcess::LoadLayout(Run &run, const QString &file)
{
    const QString path = AutoJobLayoutPath(file);
    if (path.isEmpty())
        run.Fail(99015, file);
    KeepUnsavedJob();
    ResetTextList(true, TextList());
    ResetTextList(true, TLSaveList());
    TBMJob &job = RequireCurrentJob();
    job.Clear();
    m_layoutLoaded = true;
    job.FileName = path.left(255);
    if (!QFileInfo(path).isFile()) {
        AddStatus(WithValue(99005, file));
        return false;
    }
    const bool missingFonts = ShowMissingFonts;
    ShowMissingFonts = false; // no window in an unattended run
    QString error;
    const bool loaded = LoadFromFile(job, &error);
    ShowMissingFonts = missingFonts;
    if (!loaded) {
        AddStatus(WithValue(99005, file));
        return false;
    }
    job.Saved = 1;
    Printer().SelectJobPrinter(job);
    // The list stored with the layout names its columns.
    ResetTextListsKeeping(ColumnCaptions(TLSaveList()), false);
    LayoutFile = path;
    return true;
}

// Inserts the symbol file named (".bms" added when missing) and returns the
// name completed.
QString TAutoJobProcess::InsertSymbolFile(Run &run, QString name)
{
    if (!name.contains(QStringLiteral(".bms"), Qt::CaseInsensitive))
        name += QStringLiteral(".bms");
    const QString symbol = ConfineScriptPath(name, ProgramOptions->DirSymbol);
    if (symbol.isEmpty())
        run.Fail(99004, name);
    if (!QFileInfo(symbol).isFile())
        AddStatus(WithValue(99005, name));
    else if (LoadSymbol(symbol, false) == SymbolLoadResult::Inserted)
        run.symbolsInserted = true;
    return name;
}

// ---- protocol ----

void TAutoJobProcess::WriteProtocol(Run &run)
{
    const QString stamp = Stamp(Now());
    QDir().mkpath(PrintedFolder());
    TBMJob &job = RequireCurrentJob();
    // Built from the layout's name every time, so the name never grows; a
    // job without one keeps the name it had before its first protocol.
    QString baseName = QFileInfo(LayoutFile.isEmpty() ? job.FileName : LayoutFile).fileName();
    if (LayoutFile.isEmpty() && QFileInfo(job.FileName).absolutePath() == QFileInfo(PrintedFolder()).absoluteFilePath()) {
        static const QRegularExpression stamped(QStringLiteral("^\\d\\d-\\d\\d-\\d{4} \\d\\d-\\d\\d (\\d+ )?"));
        baseName.remove(stamped);
    }
    job.FileName = FreeStampedName(PrintedFolder(), stamp, baseName);
    if (ProgramOptions->AutoJobCreateJobFile && !run.loadOnly) {
        QString error;
        if (!SaveToFile(job, QString(), &error))
            AddStatus(error);
    }
    if (ProgramOptions->AutoJobCreateProtocolFile) {
        QString target = PrintedFolder() + QLatin1Char('/') + stamp + QStringLiteral("Protokol");
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = PrintedFolder() + QLatin1Char('/') + stamp + QLatin1Char(' ') + QString::number(n)
                     + QStringLiteral(" Protokol");
        QFile f(target);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.write(m_status.join(QStringLiteral("\r\n")).toUtf8());
            f.write("\r\n");
        }
    }
    run.protocolWritten = true;
}

// ---- the run ----

bool TAutoJobProcess::ProcessJobFile(const QString &path, bool suppressProtocol)
{
    return Execute(path, suppressProtocol, false);
}

bool TAutoJobProcess::LoadJobFile(const QString &path, bool suppressProtocol)
{
    return Execute(path, suppressProtocol, true);
}

OutputResult TAutoJobProcess::OutputWithoutSaving()
{
    const bool save = ProgramOptions->SaveJobOnPrinting;
    ProgramOptions->SaveJobOnPrinting = false;
    // An Auto-Job output prints the labels: its print side counts them.
    bool &printSide = SheetRunState().PdfPrintSide;
    const bool side = printSide;
    printSide = true;
    // The scan field of the labels prints the value scanned for this run.
    Keep<QString> scan(FieldContext().ScanValue, ScanValue);
    OutputResult result = OutputResult::Failed;
    try {
        result = Services.Output ? Services.Output() : OutputJob(false);
    } catch (...) {
        ProgramOptions->SaveJobOnPrinting = save;
        printSide = side;
        throw;
    }
    ProgramOptions->SaveJobOnPrinting = save;
    printSide = side;
    return result;
}

bool TAutoJobProcess::Execute(const QString &path, bool suppressProtocol, bool loadOnly)
{
    TProgramOption &opt = *ProgramOptions;
    // Events run between data lines: a run arriving meanwhile waits.
    if (m_running)
        return false;
    m_running = true;
    if (BusyFlag)
        BusyFlag->store(true);
    if (!loadOnly && Services.TrayImage)
        Services.TrayImage(4);
    // What a script may change comes back after every run.
    const QString divString = opt.DivString;
    const bool createPrintData = opt.CreatePrintData;
    const bool saveJobOnPrinting = opt.SaveJobOnPrinting;
    const bool missingFonts = ShowMissingFonts;
    m_layoutLoaded = false;
    auto finish = [&](bool result) {
        // A job loaded only (not output) is for the user to work on.
        if (m_layoutLoaded && CurrentJob) {
            m_scriptsJobName = loadOnly ? QString() : CurrentJob->FileName;
            m_scriptsJobDigest = loadOnly ? QByteArray() : JobContentDigest(*CurrentJob);
        }
        opt.DivString = divString;
        opt.CreatePrintData = createPrintData;
        opt.SaveJobOnPrinting = saveJobOnPrinting;
        opt.CopyCount = 1;
        ShowMissingFonts = missingFonts;
        ScanValue.clear();
        m_running = false;
        if (BusyFlag)
            BusyFlag->store(false);
        if (!loadOnly && Services.TrayImage)
            Services.TrayImage(3);
        // The job, its name and the text list changed behind the windows.
        if (Services.RunEnded)
            Services.RunEnded();
        return result;
    };

    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return finish(false);
    // Read through the reader all the same: the name may have been swapped
    // for a pipe since.
    std::optional<QStringList> lines = ReadScriptFileLines(path);
    if (!lines) {
        AddStatus(WithValue(99008, info.fileName()));
        return finish(false);
    }
    Run run;
    run.lines = std::move(*lines);
    run.suppressProtocol = suppressProtocol;
    run.loadOnly = loadOnly;

    TAutoJobPrinter &printer = Printer();

    try {
        // The header, up to the first ":#eof".
        for (int i = 0; i < run.lines.size(); ++i) {
            const QString &l = run.lines[i];
            if (run.headerBegin < 0 && l.contains(QStringLiteral(":#beginheader")))
                run.headerBegin = i;
            else if (run.headerBegin >= 0 && l.contains(QStringLiteral(":#endheader"))) {
                run.headerEnd = i;
                break;
            }
            if (l.contains(QStringLiteral(":#eof")))
                break;
        }
        if (run.headerBegin >= 0 && run.headerEnd < 0)
            run.headerBegin = -1;
        if (!ReachesEndOfScript(run.lines, run.headerBegin, run.headerEnd, opt.AutoJobUseTabComment)) {
            run.lineNo = int(run.lines.size()) + 1;
            run.Fail(99001);
        }
        for (int i = run.headerBegin + 1; run.headerBegin >= 0 && i < run.headerEnd; ++i) {
            const QString &l = run.lines[i];
            run.lineNo = i + 1;
            if (l.contains(QStringLiteral("#texttable#"))) {
                const QString name = FormA(l).trimmed();
                const QString table = ConfineScriptPath(name, opt.DirText);
                if (table.isEmpty())
                    run.Fail(99004, name);
                if (QFileInfo(table).isFile()) {
                    QString error;
                    run.table = ReadFirstWorkbookSheet(table, &error);
                    if (!run.table)
                        run.Fail(99009, name);
                    run.rows = std::min(run.table->LastRow, 65535);
                }
            } else if (l.contains(QStringLiteral("#tablecopies#"))) {
                run.repeat = run.Count(FormA(l));
            }
        }

        bool ended = false;
        for (int rep = 1; rep <= run.repeat && !ended; ++rep) {
            run.row = 1;
            while (run.row <= run.rows && !ended) {
                const int rowBefore = run.row;
                const int printsBefore = run.prints;
                bool again = true;
                while (again) {
                    run.index = 0;
                    QString line;
                    while (!line.contains(QStringLiteral(":#eof"))) {
                        line = run.Next();
                        const int at = run.index - 1;
                        if (run.headerBegin >= 0 && at >= run.headerBegin && at <= run.headerEnd) {
                            line.clear();
                            continue;
                        }
                        line = StripScriptComments(line, opt.AutoJobUseTabComment);

                        if (line.contains(QStringLiteral(":#layoutfile"))) {
                            line = FormA(line);
                            if (!LoadLayout(run, line.trimmed()))
                                return finish(false);
                            AddStatus(Text(37710) + QLatin1Char(' ') + QFileInfo(LayoutFile).fileName());
                            if (Services.Preview) {
                                QImage preview(69, 69, QImage::Format_RGB32);
                                preview.fill(Qt::white);
                                QPainter p(&preview);
                                p.drawImage(0, 0, JobPreviewImage, 0, 0, 69, 69);
                                p.end();
                                Services.Preview(preview);
                            }
                            ClearTextFields();
                        }
                        if (line.contains(QStringLiteral(":#symbolfile"))) {
                            line = FormA(line);
                            InsertSymbolFile(run, line.trimmed());
                        }
                        if (line.contains(QStringLiteral(":#printer"))) {
                            line = FormA(line);
                            const QString key = line.trimmed();
                            QString name;
                            for (const auto &entry : opt.AutoJobPrinterTab)
                                if (!entry.Key.isEmpty() && entry.Key == key) {
                                    name = entry.Value;
                                    break;
                                }
                            TBMJob &job = RequireCurrentJob();
                            if (!name.isEmpty() && printer.IsInstalled(name))
                                printer.UseForJob(job, name, !loadOnly);
                            if (!loadOnly)
                                AddStatus(Text(37708) + QStringLiteral(" >") + job.PrinterName + QLatin1Char('<'));
                        }
                        if (line.contains(QStringLiteral(":#separator"))) {
                            line = FormB(line, 11);
                            opt.DivString = line;
                        }
                        if (line.contains(QStringLiteral(":#lfseparator"))) {
                            line = FormB(line, 13);
                            opt.DivString = line;
                        }
                        if (line.contains(QStringLiteral(":#scan"))) {
                            const int rowsBefore = TextList().RowCount();
                            if (line.contains(QStringLiteral("#scanloop#")))
                                run.scanLoop = true;
                            QString name = line.mid(line.indexOf(QLatin1Char('#')) + 1);
                            name = name.mid(name.indexOf(QLatin1Char('#')) + 1);
                            RemoveFirst(name, QLatin1Char(';'));
                            bool stopped = true;
                            const QString value = Services.Scan ? Services.Scan(name, stopped) : QString();
                            run.scanStopped = stopped;
                            if (!stopped) {
                                SetTextField(name, value);
                                run.fieldsSet = true;
                            }
                            if (TextList().RowCount() > rowsBefore)
                                TextList().SetRowCount(TextList().RowCount() - 1);
                            line = name;
                        }
                        if (line.contains(QStringLiteral(":@"))) {
                            QString s = line.mid(line.indexOf(QStringLiteral(":@")) + 2);
                            if (s.endsWith(QLatin1Char(';')))
                                s.chop(1);
                            const int at = s.indexOf(QLatin1Char('@'));
                            const QString name = at >= 0 ? s.left(at) : s;
                            const QString value = at >= 0 ? s.mid(at + 1) : QString();
                            SetTextField(name, run.TableValue(name, value));
                            run.fieldsSet = true;
                            line = value;
                        }
                        if (line.contains(QStringLiteral(":$"))) {
                            QString s = line.mid(line.indexOf(QStringLiteral(":$")) + 2);
                            RemoveFirst(s, QLatin1Char(';'));
                            const int at = s.indexOf(QLatin1Char('$'));
                            const QString name = at >= 0 ? s.left(at) : s;
                            const QString value = run.TableValue(name, at >= 0 ? s.mid(at + 1) : QString()).trimmed();
                            const QString picture = ConfineScriptPath(value, opt.DirGraphics);
                            if (picture.isEmpty())
                                run.Fail(99004, value);
                            SetGraphicField(name, picture);
                            run.fieldsSet = true;
                            line = value;
                        }
                        if (line.contains(QStringLiteral(":%"))) {
                            QString s = line.mid(line.indexOf(QStringLiteral(":%")) + 2);
                            RemoveFirst(s, QLatin1Char(';'));
                            const int at = s.indexOf(QLatin1Char('%'));
                            const QString name = at >= 0 ? s.left(at) : s;
                            const QString value = run.TableValue(name, at >= 0 ? s.mid(at + 1) : QString()).trimmed();
                            line = InsertSymbolFile(run, value);
                        }
                        if (line.contains(QLatin1Char(';')) && line.contains(QLatin1Char(' '))
                            && !line.contains(QStringLiteral(":@")) && !line.contains(QStringLiteral(":#"))
                            && !line.contains(QStringLiteral(":$"))) {
                            QString s = line;
                            RemoveFirst(s, QLatin1Char(';'));
                            const int at = s.indexOf(QLatin1Char('@'));
                            if (at >= 0) {
                                const QString name = s.left(at);
                                const QString value = s.mid(at + 1);
                                SetTextField(name, run.TableValue(name, value));
                                run.fieldsSet = true;
                                line = value;
                            }
                        }
                        if (line.contains(QStringLiteral(":#textdata"))) {
                            // Scripts carry rows without captions: the layout's stay.
                            const QStringList captions = ColumnCaptions(TextList());
                            ResetTextListsKeeping(captions, true);
                            if (UseScanRow)
                                run.Refuse(AppendRow(ScanValue, opt.VarTextDiv, 1, captions));
                            QElapsedTimer slice;
                            slice.start();
                            for (;;) {
                                const QString data = run.Next();
                                if (data.contains(QStringLiteral(":#enddata"))) {
                                    line = data;
                                    break;
                                }
                                if (!data.contains(QStringLiteral(":#?")))
                                    run.Refuse(AppendRow(data, opt.DivString, 1, captions));
                                LetEventsRun(slice);
                            }
                        }
                        if (line.contains(QStringLiteral(":#mcolorder"))) {
                            line = FormB(line, 11);
                            run.columnOrder = line.trimmed();
                        }
                        if (line.contains(QStringLiteral(":#exttextCol"))) {
                            QString rest = FormB(line, 12, true);
                            const QString list = run.columnOrder.isEmpty() ? rest : run.columnOrder;
                            QList<int> columns;
                            const QStringList entries = list.split(QLatin1Char(','));
                            for (int e = 0; e < entries.size(); ++e) {
                                QString entry = entries[e];
                                if (e == entries.size() - 1)
                                    RemoveFirst(entry, QLatin1Char(';'));
                                const int c = run.Number(entry);
                                if (c < 1 || c > 16384)
                                    run.Fail(99003, entry.trimmed());
                                columns.append(c);
                            }
                            TTextListGrid &grid = TextList();
                            int row = 1;
                            QElapsedTimer slice;
                            slice.start();
                            for (;;) {
                                const QString data = run.Next();
                                if (data.contains(QStringLiteral(":#enddata"))) {
                                    line = data;
                                    break;
                                }
                                if (row > MaxDataRows)
                                    run.Fail(99012, QString::number(MaxDataRows));
                                LetEventsRun(slice);
                                QString remaining = data;
                                for (int c : columns) {
                                    if (grid.ColCount() <= c)
                                        grid.SetColCount(c + 1);
                                    const int sep =
                                        opt.DivString.isEmpty() ? -1 : int(remaining.indexOf(opt.DivString));
                                    if (sep >= 0) {
                                        grid.SetCell(c, row, remaining.left(sep));
                                        remaining = remaining.mid(sep + opt.DivString.size());
                                    } else {
                                        grid.SetCell(c, row, remaining);
                                        remaining.clear();
                                    }
                                }
                                ++row;
                                if (row >= grid.RowCount()) {
                                    grid.SetRowCount(grid.RowCount() + 1);
                                    grid.SetCell(0, grid.RowCount() - 1, QString::number(grid.RowCount() - 1));
                                }
                            }
                            // Rows beyond the data lines repeat them, the last
                            // (empty) row left as it is.
                            const int n = row - 1;
                            for (int r = n + 1; n > 0 && r <= grid.RowCount() - 2; ++r)
                                for (int c : columns)
                                    grid.SetCell(c, r, grid.Cell(c, (r - 1) % n + 1));
                        }
                        if (line.contains(QStringLiteral(":#copies"))) {
                            line = FormB(line, 8);
                            opt.CopyCount = run.Count(line);
                            AddStatus(Text(37709) + QLatin1Char(' ') + line.trimmed());
                        }
                        if (line.contains(QStringLiteral(":#print")) && !line.contains(QStringLiteral(":#printer"))) {
                            ++run.prints;
                            if (loadOnly) {
                                run.scanStopped = true;
                            } else {
                                opt.CreatePrintData = true;
                                const bool save = opt.SaveJobOnPrinting;
                                TTextListGrid &grid = TextList();
                                DeleteGridRow(grid, grid.RowCount() - 1);
                                const OutputResult result =
                                    run.scanStopped ? OutputResult::Done : OutputWithoutSaving();
                                if (result != OutputResult::Done)
                                    run.Fail(99006);
                                if (run.fieldsSet)
                                    ClearTextFields();
                                run.protocolWritten = false;
                                TBMJob &job = RequireCurrentJob();
                                AddStatus(Text(37711) + QLatin1Char(' ') + QString::number(job.PrintedCount));
                                AddStatus(Text(37712));
                                if (run.symbolsInserted)
                                    job.DeleteSymbolObjects();
                                if (save && !LayoutFile.isEmpty()) {
                                    ResetTextListsKeeping(ColumnCaptions(TextList()), true);
                                    // Only ever back into the layout the script named.
                                    const QString kept = job.FileName;
                                    job.FileName = LayoutFile;
                                    QString error;
                                    if (!SaveToFile(job, QString(), &error))
                                        AddStatus(error);
                                    else if (opt.SaveBackup)
                                        SaveBackup(job);
                                    job.FileName = kept;
                                }
                            }
                            ++run.row;
                        }
                        if (line.contains(QStringLiteral(":#nextlabel"))) {
                            if (!run.protocolWritten && !run.suppressProtocol)
                                WriteProtocol(run);
                            opt.CopyCount = 1;
                        }
                    }
                    again = run.scanLoop && !run.scanStopped;
                }
                run.scanLoop = false;
                // A pass without a print ends the run (it would repeat the
                // same row for ever).
                if (run.row == rowBefore || run.prints == printsBefore)
                    ended = true;
            }
        }
    } catch (const ScriptError &e) {
        AddStatus(WithValue(99000, QString::number(e.line) + QStringLiteral(": ") + e.message));
        return finish(false);
    } catch (const std::exception &e) {
        AddStatus(WithValue(99000, QString::number(run.lineNo) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what())));
        return finish(false);
    }
    if (!run.protocolWritten && !run.suppressProtocol)
        WriteProtocol(run);
    return finish(true);
}

// ---- the folder ----

ScriptOutcome TAutoJobProcess::ProcessNextJob()
{
    if (m_running)
        return ScriptOutcome::NotFound;
    const QString source = AutoJobFolder() + QLatin1Char('/') + JobFile;
    const QFileInfo info(source);
    if (JobFile.isEmpty() || !info.exists())
        return ScriptOutcome::NotFound;
    QDir().mkpath(ProcessingFolder());
    // Links are never followed: they go to the error folder unread.
    if (info.isSymLink() || !info.isFile()) {
        QDir().mkpath(ErrorFolder());
        const QString target = FreeStampedName(ErrorFolder(), Stamp(Now()), info.fileName());
        QFile::rename(source, target);
        ArchivedFile = target;
        AddStatus(WithValue(99011, info.fileName()));
        if (HaltRequested && ProgramOptions->AutoJobHaltOnError)
            Halt();
        return ScriptOutcome::Failed;
    }
    const QString claimed = FreeName(ProcessingFolder(), info.fileName());
    if (!QFile::rename(source, claimed))
        return ScriptOutcome::NotFound; // taken by someone else meanwhile
    return RunClaimedScript(claimed);
}

ScriptOutcome TAutoJobProcess::ProcessFoundScript(const QString &name)
{
    if (m_running || UserIsAtWork())
        return ScriptOutcome::NotFound; // stays in the folder for later
    ClearStatus();
    AddStatus(Text(37714));
    AddStatus(Text(37715) + QLatin1Char(' ') + name);
    JobFile = name;
    return ProcessNextJob();
}

namespace {

// Scripts whose run crashed the program, one name a line; written by the
// fatal-signal handler while a claimed script runs.
QString CrashedListFile() { return TAutoJobProcess::ProcessingFolder() + QStringLiteral("/.crashed"); }
// An older program's list of scripts put back; no longer used.
QString RecoveredListFile() { return TAutoJobProcess::ProcessingFolder() + QStringLiteral("/.recovered"); }

// What the handler writes, prepared before the run: it may not allocate.
char gCrashedList[4096];
char gCrashedName[1024];
std::size_t gCrashedNameLength = 0;
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction gPreviousActions[std::size(FatalSignals)];

void NoteCrashedScript(int signal)
{
    // Without blocking: a pipe put in the list's place must not hold the end.
    const int fd = ::open(gCrashedList, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, gCrashedName, gCrashedNameLength);
        ::close(fd);
    }
    // The previous handling (a core dump, another handler) happens as before.
    for (std::size_t i = 0; i < std::size(FatalSignals); ++i)
        if (FatalSignals[i] == signal)
            ::sigaction(signal, &gPreviousActions[i], nullptr);
    ::raise(signal);
}

// While it lives, a fatal signal notes the script's name before the program
// ends. A SIGKILL notes nothing: such a script is simply run again.
class CrashNote {
public:
    explicit CrashNote(const QString &processingPath)
    {
        const QByteArray list = QFile::encodeName(CrashedListFile());
        const QByteArray name = QFile::encodeName(QFileInfo(processingPath).fileName()) + '\n';
        m_armed = list.size() < qsizetype(sizeof gCrashedList) && name.size() <= qsizetype(sizeof gCrashedName);
        if (!m_armed)
            return;
        std::memcpy(gCrashedList, list.constData(), std::size_t(list.size()) + 1);
        std::memcpy(gCrashedName, name.constData(), std::size_t(name.size()));
        gCrashedNameLength = std::size_t(name.size());
        struct sigaction action {};
        action.sa_handler = NoteCrashedScript;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(FatalSignals); ++i)
            ::sigaction(FatalSignals[i], &action, &gPreviousActions[i]);
    }
    ~CrashNote()
    {
        if (!m_armed)
            return;
        for (std::size_t i = 0; i < std::size(FatalSignals); ++i)
            ::sigaction(FatalSignals[i], &gPreviousActions[i], nullptr);
    }
    CrashNote(const CrashNote &) = delete;
    CrashNote &operator=(const CrashNote &) = delete;

private:
    bool m_armed = false;
};

QStringList ReadCrashedList()
{
    // Beside the scripts, where anyone who can drop one can put anything.
    constexpr qint64 kMaxBytes = 4ll * 1024 * 1024;
    const TUserFileRead read = ReadUserFile(CrashedListFile(), kMaxBytes);
    if (!read)
        return {};
    QStringList names;
    for (const QByteArray &line : read.Bytes.split('\n'))
        if (!line.isEmpty())
            names.append(QFile::decodeName(line));
    return names;
}

// Messages of a run nobody watches go into the status list (and so the
// protocol); a question gets the answer that changes nothing.
class StatusNotifier final : public Notifier {
public:
    explicit StatusNotifier(TAutoJobProcess &process) : m_process(process) {}
    MessageButton show(const MessageBoxRequest &request) override
    {
        m_process.AddStatus(WithValue(88401, request.text.simplified()));
        for (MessageButton b : {MessageButton::Cancel, MessageButton::No, MessageButton::Abort})
            if (request.buttons.contains(b))
                return b;
        return DefaultButton(request);
    }

private:
    TAutoJobProcess &m_process;
};

// The extension a save dialog's filter ("PlotFile|*.plt") offers, else its default.
QString OfferedSuffix(const TSaveFileRequest &request)
{
    const int star = int(request.Filter.indexOf(QStringLiteral("*.")));
    if (star >= 0) {
        QString suffix = request.Filter.mid(star + 2);
        const int end = int(suffix.indexOf(QRegularExpression(QStringLiteral("[;| ]"))));
        if (end >= 0)
            suffix.truncate(end);
        if (!suffix.isEmpty() && !suffix.contains(QLatin1Char('*')))
            return suffix;
    }
    return request.DefaultSuffix;
}

} // namespace

QString UnattendedSaveFileName(const TSaveFileRequest &request, const QString &jobFileName)
{
    QString folder = request.Folder.isEmpty() ? QStringLiteral("Ausgabe") : request.Folder;
    if (QDir::isRelativePath(folder))
        folder = QDir(UserDataDir()).filePath(folder);
    QDir().mkpath(folder);
    const QString base = jobFileName.isEmpty() ? QStringLiteral("unbenannt") : QFileInfo(jobFileName).completeBaseName();
    const QString suffix = OfferedSuffix(request);
    const QString dot = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QString path = QDir(folder).filePath(base + dot);
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = QDir(folder).filePath(base + QLatin1Char(' ') + QString::number(n) + dot);
    return path;
}

int TAutoJobProcess::RecoverClaimedScripts(QStringList *putBack)
{
    const QStringList crashed = ReadCrashedList();
    // Oldest first, so that they keep their order behind the waiting ones.
    const QFileInfoList left =
        QDir(ProcessingFolder()).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Time | QDir::Reversed);
    int count = 0;
    for (const QFileInfo &info : left) {
        if (info.filePath() == CrashedListFile() || info.filePath() == RecoveredListFile())
            continue;
        if (crashed.contains(info.fileName())) {
            QDir().mkpath(ErrorFolder());
            const QString target = FreeStampedName(ErrorFolder(), Stamp(Now()), info.fileName());
            if (QFile::rename(info.filePath(), target)) {
                AddStatus(WithValue(88404, info.fileName()));
                AddStatus(WithValue(99011, QFileInfo(target).fileName()));
            }
            continue;
        }
        const QString target = FreeName(AutoJobFolder(), info.fileName());
        if (QFile::rename(info.filePath(), target)) {
            // Behind the scripts waiting: one that stalled does not hold them up.
            // Only a script is touched: opening a pipe put there could wait for good.
            QFile touched(target);
            if (IsRegularFile(target) && !QFileInfo(target).isSymLink()
                && touched.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
                touched.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
            AddStatus(WithValue(99010, info.fileName()));
            if (putBack)
                putBack->append(QFileInfo(target).fileName());
            ++count;
        }
    }
    QFile::remove(CrashedListFile());
    QFile::remove(RecoveredListFile());
    return count;
}

QString TAutoJobProcess::KeepUnsavedJob()
{
    if (!CurrentJob || CurrentJob->Count() <= 1)
        return {};
    TBMJob &job = *CurrentJob;
    // A job a script filled says unsaved as the script left it: the user's
    // work was kept, if there was any, before the first script replaced it.
    // Changed since the run it is the user's work, also where the change
    // left Saved alone (the plate dialog does).
    const bool scripts = !m_scriptsJobName.isEmpty() && job.FileName == m_scriptsJobName;
    if (scripts ? !m_scriptsJobDigest.isEmpty() && JobContentDigest(job) == m_scriptsJobDigest : job.Saved != 0)
        return {};
    const QString folder = QDir(UserDataDir()).filePath(QStringLiteral("Wiederherstellung"));
    QDir().mkpath(folder);
    QString base = QFileInfo(job.FileName).completeBaseName();
    // A job from the protocol folder has a stamp of its own already.
    static const QRegularExpression stamped(QStringLiteral("^(\\d\\d-\\d\\d-\\d{4} \\d\\d-\\d\\d (\\d+ )?)+"));
    base.remove(stamped);
    if (base.isEmpty())
        base = QStringLiteral("unbenannt");
    const QString target = FreeStampedName(folder, Stamp(Now()), base.left(120) + QStringLiteral(".qxf"));
    const QString kept = job.FileName;
    job.FileName = target;
    QString error;
    const bool saved = SaveToFile(job, QString(), &error);
    job.FileName = kept;
    if (!saved) {
        AddStatus(error);
        return {};
    }
    job.Saved = 1;
    AddStatus(WithValue(88402, target));
    return target;
}

bool TAutoJobProcess::RunUnattended(const QString &path)
{
    StatusNotifier notifier(*this);
    ScopedNotifier messages(&notifier);
    TOutputServices &services = OutputServices();
    auto chooser = services.ChooseSaveFile;
    services.ChooseSaveFile = [this](const TSaveFileRequest &request) -> std::optional<QString> {
        const QString name = UnattendedSaveFileName(request, CurrentJob ? CurrentJob->FileName : QString());
        AddStatus(WithValue(88403, name));
        return name;
    };
    auto noted = std::move(services.UnattendedNote);
    services.UnattendedNote = [this](const QString &line) { AddStatus(line); };
    const CrashNote note(path);
    bool ok = false;
    try {
        ok = ProcessJobFile(path, false);
    } catch (...) {
        ok = false;
    }
    services.ChooseSaveFile = std::move(chooser);
    services.UnattendedNote = std::move(noted);
    return ok;
}

ScriptOutcome TAutoJobProcess::RunClaimedScript(const QString &processingPath)
{
    if (m_running)
        return ScriptOutcome::NotFound; // stays claimed; the caller tries again
    return FileAway(processingPath, RunUnattended(processingPath));
}

ScriptOutcome TAutoJobProcess::RunUserScript(const QByteArray &script, const QString &name)
{
    if (m_running)
        return ScriptOutcome::NotFound;
    QDir().mkpath(ProcessingFolder());
    QString path;
    NewFileResult written = NewFileResult::Exists;
    QString error;
    // Another writer may take the free name meanwhile: the next one then.
    for (int tries = 0; tries < 100 && written == NewFileResult::Exists; ++tries) {
        path = FreeName(ProcessingFolder(), name);
        written = WriteNewFileAtomically(path, script, &error);
    }
    if (written != NewFileResult::Written) {
        AddStatus(WithValue(99005, error.isEmpty() ? path : error));
        return ScriptOutcome::NotFound;
    }
    JobFile = QFileInfo(path).fileName();
    bool ok = false;
    try {
        ok = ProcessJobFile(path, true);
    } catch (...) {
        ok = false;
    }
    return FileAway(path, ok, false);
}

ScriptOutcome TAutoJobProcess::RunSavedScript(const QString &path, bool saveJobOnPrinting)
{
    const TUserFileRead script = ReadUserFile(path, MaxScriptFileBytes);
    if (!script) {
        AddStatus(WithValue(99005, path));
        return ScriptOutcome::NotFound;
    }
    const bool saved = ProgramOptions->SaveJobOnPrinting;
    ProgramOptions->SaveJobOnPrinting = saveJobOnPrinting;
    const ScriptOutcome outcome = RunUserScript(script.Bytes, QFileInfo(path).fileName());
    ProgramOptions->SaveJobOnPrinting = saved;
    return outcome;
}

ScriptOutcome TAutoJobProcess::FileAway(const QString &processingPath, bool ok, bool mayHalt)
{
    const QString name = QFileInfo(processingPath).fileName();
    const QString stamp = Stamp(Now());
    if (ok) {
        if (ProgramOptions->AutoJobDeleteJobFile) {
            QFile::remove(processingPath);
            ArchivedFile.clear();
        } else {
            QDir().mkpath(PrintedFolder());
            ArchivedFile = FreeStampedName(PrintedFolder(), stamp, name);
            QFile::rename(processingPath, ArchivedFile);
        }
        return ScriptOutcome::Printed;
    }
    QDir().mkpath(ErrorFolder());
    ArchivedFile = FreeStampedName(ErrorFolder(), stamp, name);
    QFile::rename(processingPath, ArchivedFile);
    AddStatus(QString());
    AddStatus(Text(37713));
    AddStatus(WithValue(99011, QFileInfo(ArchivedFile).fileName()));
    if (mayHalt && ProgramOptions->AutoJobHaltOnError && HaltRequested)
        Halt();
    return ScriptOutcome::Failed;
}

void TAutoJobProcess::Halt()
{
    HaltRequested();
    if (Services.Halted)
        Services.Halted();
}

} // namespace lx
