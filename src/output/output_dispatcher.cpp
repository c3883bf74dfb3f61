/*
 * Runs one output of the current job from start to end. OutputJob is the way in: it refuses nested
 * calls, resets the per-output records, lets OutputOnDevice choose the path by the job's output
 * mode, and then reports and cleans up. The parts talk to each other through shared state
 * (CurrentJob, ProgramOptions, PaintFlags and OutputState) rather than parameters, so flags and
 * forced names must be set before a path runs and taken back afterwards. Printers, two-part
 * engraving, marker and PDF wrap their paths in steps of their own. The result decides whether
 * counters and messages treat the output as completed.
 */
#include "output/output_dispatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/control_lines.h"
#include "output/earlier_output_files.h"
#include "output/global_counter_run.h"
#include "output/output_state.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/barcode_objects.h"
#include "render/engraving_text_strokes.h"
#include "render/paint_flags.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "texts/cell_counters.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

QString Text(int number)
{
    return LanguagePropertyDialog().GetText(number);
}

// Sets a flag for a call and clears it on every way out.
template <class Flag>
class SetFor {
public:
    // The flag ends at false, not at its earlier value, so a second guard on the same flag would
    // clear it for the outer one too.
    explicit SetFor(Flag &flag) : m_flag(flag) { m_flag = true; }
    ~SetFor() { m_flag = false; }
    // A copy would clear the flag at its own end, while the first guard is still in use.
    SetFor(const SetFor &) = delete;
    SetFor &operator=(const SetFor &) = delete;

private:
    Flag &m_flag;
};

OutputResult RunPrinterOnce()
{
    SetFor printer(PaintFlags.PrinterOutputActive);
    return RunOutputPath(OutputPaths().PrintJobToPrinter);
}

OutputResult OutputToPrinters()
{
    TBMJob &job = *CurrentJob;
    TRawPrinterSink &sink = OutputServices().Sink();
    // Done before the ways part, so module, control-line and plain prints all run after it.
    if (ProgramOptions && ProgramOptions->RV2SendLBVal && sink.IsLSOfficePrinter(job.PrinterName))
        sink.LoadMaterialColorLS();
    // Module printing goes first: a list that also has control lines is still printed as modules.
    if (IsModulePrinting())
        return PrintLabelModules();
    if (TextListHasControlLines())
        return PrintControlLineSections();
    OutputResult result = RunPrinterOnce();
    // The control print is a second run of the same job, made only after a completed first one;
    // its result then replaces the first. Module and control-line prints have already returned
    // above and get none.
    if (result == OutputResult::Done && ProgramOptions && ProgramOptions->UseControlPrint) {
        SetFor control(OutputState().ControlPrintRun);
        result = RunPrinterOnce();
    }
    return result;
}

// The earlier numbered files Yes to the numbering question moved to the
// trash for the output under way: where each was, and its place in the trash.
struct TMovedPdf {
    QString Path;
    QString InTrash;
};
// Shared between PreparePdfNumbering, which fills it, and OutputToPdf, which puts the files back
// or forgets them once the output has ended.
std::vector<TMovedPdf> &MovedForNumbering()
{
    static std::vector<TMovedPdf> moved;
    return moved;
}

// The files moved for an output that did not end go back under their
// names where no file of this output took the name (never over a file that
// stands there now); those whose names it took stay in the trash. tell: a
// message says where the earlier files are.
void PutBackMovedFiles(bool tell)
{
    std::vector<TMovedPdf> moved;
    // The shared list is emptied before anything is moved, so a second call finds nothing to put
    // back.
    std::swap(moved, MovedForNumbering());
    if (moved.empty())
        return;
    const TFileNameList &written = OutputState().WrittenFiles;
    QStringList kept, left;
    bool back = false;
    for (const TMovedPdf &file : moved) {
        // Compared as given and in cleaned form, since a path with a doubled slash or a "." part
        // names the same file but is a different text.
        if (written.contains(file.Path) || written.contains(QDir::cleanPath(file.Path)))
            kept << QFileInfo(file.Path).fileName();
        else if (OutputServices().PutBack(file.InTrash, file.Path))
            back = true;
        else
            left << QDir::toNativeSeparators(file.Path);
    }
    if (!tell)
        return;
    // A text without the place %1 gets the value added at its end, so the value is shown in either
    // case.
    const auto filled = [](int number, const QString &value) {
        const QString t = Text(number);
        return t.contains(QLatin1String("%1")) ? t.arg(value) : t + u' ' + value;
    };
    QStringList parts;
    // The first file's folder can speak for all of them, because PreparePdfNumbering collects them
    // from a single folder.
    if (back)
        parts << filled(written.isEmpty() ? 98008 : 98011, QDir::toNativeSeparators(QFileInfo(moved.front().Path).path()));
    if (!kept.isEmpty())
        parts << filled(98012, kept.join(QStringLiteral(", ")));
    if (!left.isEmpty())
        parts << filled(98009, left.join(u'\n'));
    // It is a warning only when a file could not be put back; names taken by the new output are
    // plain information.
    ShowMessage({parts.join(QStringLiteral("\n\n")), Text(45017), left.isEmpty() ? MessageIcon::Information : MessageIcon::Warning,
                 MessageButton::Ok});
}

OutputResult OutputToPdf()
{
    // Without a full folder the files would land wherever the program was started.
    const QString folder = ProgramOptions ? ProgramOptions->PdfOptions.OutputDir : QString();
    if (folder.trimmed().isEmpty() || QDir::isRelativePath(folder)) {
        ShowError(Text(98620));
        return OutputResult::Failed;
    }
    SetFor pdf(PaintFlags.PdfOutputActive);
    // 0 outputs without any numbering step, 1 settles the numbering first, and any other value
    // outputs nothing.
    switch (OutputState().PdfNumberingCheck) {
    case 0: return RunOutputPath(OutputPaths().Pdf);
    case 1: {
        // A refusal of the output comes before Yes may trash the earlier files.
        const OutputPath &ready = OutputPaths().PdfReady;
        // A path that was not set up counts as ready. Otherwise any result but Done ends the
        // output here, before a file has been moved.
        if (const OutputResult r = ready ? ready() : OutputResult::Done; r != OutputResult::Done)
            return r;
        if (!PreparePdfNumbering())
            return OutputResult::Cancelled;
        OutputResult result = OutputResult::Failed;
        try {
            result = RunOutputPath(OutputPaths().Pdf);
        } catch (...) {
            // No message here: the exception travels on, and the files are back before anyone
            // handles it.
            PutBackMovedFiles(false);
            MovedForNumbering().clear();
            throw;
        }
        if (result != OutputResult::Done)
            PutBackMovedFiles(true);
        // After a completed output the moved files are only forgotten; they stay in the trash.
        MovedForNumbering().clear();
        return result;
    }
    default: return OutputResult::Cancelled;
    }
}

// What one output does on its device; Cancelled when the mode or device
// outputs nothing.
OutputResult OutputOnDevice()
{
    const TBMJob &job = *CurrentJob;
    // The mask is checked for engraver, laser and printers only. Script, marker and PDF run
    // whatever it holds.
    const std::uint8_t devices = OutputDeviceMask;
    switch (job.OutputMode) {
    case OutputMode::Engraving:
        if (!(devices & OutputDevice::Engraver) || !ProgramOptions)
            return OutputResult::Cancelled;
        if (!ProgramOptions->SplitEngravingOutput)
            return RunOutputPath(OutputPaths().EngravingData);
        return OutputSplitEngraving();
    case OutputMode::Laser:
        if (!(devices & OutputDevice::Laser))
            return OutputResult::Cancelled;
        return RunOutputPath(OutputPaths().Laser);
    case OutputMode::Printers:
        // Either of the two printer bits is enough.
        if (!(devices & (OutputDevice::Printer | OutputDevice::LabelPrinter)))
            return OutputResult::Cancelled;
        return OutputToPrinters();
    case OutputMode::PrinterScript: return RunOutputPath(OutputPaths().ScriptPrinter);
    case OutputMode::Marker: {
        SetFor marker(MarkerOutputActive);
        return OutputMarker();
    }
    case OutputMode::Pdf: return OutputToPdf();
    default: return OutputResult::Cancelled;
    }
}

void ShowPrintedCount()
{
    OutputServices().PanelRef().ShowPrintedCount(QString::number(CurrentJob->PrintedCount));
}

} // namespace

// True only when the counter was set back. Needs a current job, which OutputJob has made sure of
// before it calls this.
bool ResetPrintCounterOnNewDay()
{
    if (!ProgramOptions || !ProgramOptions->ResetPrintCounterOnDateChange)
        return false;
    const QString today = OutputServices().CurrentDate().toString(QStringLiteral("dd-MM-yyyy"));
    if (today == ProgramOptions->ResetPrintCounterLastDate)
        return false;
    // The new date is stored in the options before the file is written. Should the writing fail,
    // the counter is still not reset again by the next output of the same day while the program
    // runs.
    ProgramOptions->ResetPrintCounterLastDate = today;
    CurrentJob->MovePrintedCount(0);
    OutputServices().PanelRef().ShowPrintedCount(QStringLiteral("0"));
    try {
        ProgramOptions->Settings().WriteString(QStringLiteral("PROGRAM"), QStringLiteral("RESETPRINTCOUNTERLASTDATE"),
                                               today);
    } catch (const IniWriteError &e) {
        // A date that could not be saved is only a warning; the reset stands and the output goes
        // on.
        ShowWarning(Text(96001) + QStringLiteral("\n") + QString::fromUtf8(e.what()));
    }
    return true;
}

QString OutputDoneText(const TFileNameList &written, const QStringList &sentTo)
{
    QString text = Text(27701);
    if (!sentTo.isEmpty()) {
        const QString sent = Text(88250);
        const QString ports = sentTo.join(QStringLiteral(", "));
        text += QStringLiteral("\n\n") + (sent.contains(QLatin1String("%1")) ? sent.arg(ports) : sent + u' ' + ports);
    }
    // One file is named in full. For more, the first is named and the others are counted: five
    // files give the first and the number 4. With no files this part is left out.
    if (written.size() == 1)
        text += QStringLiteral("\n\n") + Text(27704).arg(QDir::toNativeSeparators(written.first()));
    else if (written.size() > 1)
        text += QStringLiteral("\n\n")
                + Text(27705).arg(QDir::toNativeSeparators(written.first())).arg(written.size() - 1);
    return text;
}

QString MissingCharactersNote(const QString &characters)
{
    if (characters.isEmpty())
        return {};
    // Each with its code point: the message's own font may lack the
    // character as well and show an empty box in its place.
    QStringList list;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // Characters outside the basic plane take two units and must be listed as one: D83D
        // followed by DE00 becomes U+1F600. Half a pair standing alone is listed under its own
        // code. Short codes are filled up to four digits, so "A" is U+0041.
        char32_t code = characters.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < characters.size() && characters.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(characters.at(i), characters.at(i + 1));
            length = 2;
        }
        list << characters.mid(i, length) + QStringLiteral(" (U+")
                    + QString::number(code, 16).toUpper().rightJustified(4, u'0') + u')';
        // Steps over the second half of a pair; the loop's own step covers the first.
        i += length - 1;
    }
    const QString note = Text(99480);
    const QString named = list.join(QStringLiteral(", "));
    return QStringLiteral("\n\n") + (note.contains(QLatin1String("%1")) ? note.arg(named) : note + u' ' + named);
}

namespace {

// The refused barcodes of an output whose closing message is still to come
// (a section of a longer run) stay for that message.
bool &RefusedBarcodesCarried()
{
    // Set by an output that was completed without a closing message, and used up by the next
    // OutputJob, which then does not clear the refusals.
    static bool carried = false;
    return carried;
}

} // namespace

QString RefusedBarcodeNote()
{
    // Reading the note uses it up: the refusals are cleared, so a second call gives an empty text
    // until another barcode is refused. Only the first refusal is reported.
    std::optional<TBarcodeRefusal> refused = BarcodeRefusals().First();
    BarcodeRefusals().Clear();
    RefusedBarcodesCarried() = false;
    if (!refused)
        return {};
    // A text without its places (a language file of an earlier version)
    // still names the values.
    const auto filled = [](const QString &text, const QStringList &values) {
        if (!text.contains(QLatin1String("%1")))
            return text + u' ' + values.join(u' ');
        // All places are filled in one call, so a barcode whose content itself holds "%2" is shown
        // unchanged.
        return values.size() == 3 ? text.arg(values[0], values[1], values[2]) : text.arg(values[0], values[1]);
    };
    // A refusal without a row number uses the text that has only two places.
    if (refused->Row > 0)
        return QStringLiteral("\n\n")
               + filled(Text(99511), {QString::number(refused->Row), refused->Content, refused->Reason});
    return QStringLiteral("\n\n") + filled(Text(99512), {refused->Content, refused->Reason});
}

OutputResult OutputJob(bool showDoneMessage)
{
    // 1. The guard first: a nested call touches nothing, so a running
    // output keeps its cancel.
    if (PaintFlags.OutputRunning || !CurrentJob || CurrentJob->Count() == 0)
        return OutputResult::Cancelled;
    TOutputState &state = OutputState();
    PaintFlags.OutputJobActive = true;
    state.OutputCancelled = false;
    PaintFlags.OutputRunning = true;

    // 2.
    state.WrittenFiles.clear();
    state.SentTo.clear();
    // Cleared and then filled from the whole job before the output starts, so the closing message
    // speaks of this job only.
    EngravingText().ClearMissingCharacters();
    EngravingText().NoteMissingCharacters(*CurrentJob);
    // The mark is read and reset in one step. Refusals carried over from a silent section stay;
    // all others are dropped before the new output.
    if (!std::exchange(RefusedBarcodesCarried(), false))
        BarcodeRefusals().Clear();
    OutputServices().Sink().ClearSpooler();
    // Pairs with RestoreCellCounters in step 6.
    CollectCellCounters();
    TGlobalCounterRun counters;

    // 3.
    ResetPrintCounterOnNewDay();

    // 4.
    OutputResult result = OutputResult::Failed;
    // These two errors become a result here instead of leaving the function, so the counters are
    // still finished and step 6 still runs.
    try {
        result = OutputOnDevice();
    } catch (const ControlLineError &e) {
        ShowError(e.Message());
        result = OutputResult::Failed;
    } catch (const FieldCounterError &e) {
        // A cancel by the user needs no error message; it only turns into Cancelled.
        if (!e.Cancelled)
            ShowError(QString::fromUtf8(e.what()));
        result = e.Cancelled ? OutputResult::Cancelled : OutputResult::Failed;
    }
    if (result == OutputResult::Cancelled)
        state.OutputCancelled = true;
    counters.Finish(result == OutputResult::Done);

    // 5. Only a completed output.
    if (result == OutputResult::Done && !state.OutputCancelled) {
        const TBMJob &job = *CurrentJob;
        // A PDF with several plates per sheet gets the closing message even when the caller did
        // not ask for one, unless a card output is still to come.
        const bool multiMatrixPdf = job.PrinterLayout.CopyMode != 0 && job.OutputMode == OutputMode::Pdf
                                    && !state.CardOutputPending;
        // RefusedBarcodeNote also clears the refusals, so it is called only when the message is
        // really shown. A silent output hands them to the next one instead; a usage calculation
        // hands on nothing.
        if (!PaintFlags.UsageCalcActive && (showDoneMessage || multiMatrixPdf))
            ShowMessage({OutputDoneText(TFileNameList(EarlierOutputFiles()) << state.WrittenFiles, state.SentTo)
                             + MissingCharactersNote(EngravingText().MissingCharacters()) + RefusedBarcodeNote(),
                         Text(27702), MessageIcon::Information, MessageButton::Ok});
        else
            RefusedBarcodesCarried() = !PaintFlags.UsageCalcActive;
        if (ProgramOptions && ProgramOptions->ResetNoOfCopies)
            ProgramOptions->CopyCount = 1;
        if (ProgramOptions && ProgramOptions->ResetPrintCounterOnPrint) {
            CurrentJob->MovePrintedCount(0);
            OutputServices().PanelRef().ShowPrintedCount(QStringLiteral("0"));
        }
    } else {
        // An output that was not completed leaves no refusals behind for a later message.
        BarcodeRefusals().Clear();
    }

    // 6. Always.
    ShowPrintedCount();
    RestoreCellCounters();
    PaintFlags.OutputRunning = false;
    OutputServices().Pump();
    state.OutputCancelled = false;
    PaintFlags.OutputJobActive = false;
    return result;
}

// ---------------------------------------------------------------------------
// Two-part engraving

void MarkObjectsInXRange(std::uint8_t mode, std::int32_t minX, std::int32_t maxX)
{
    TBMJob &job = *CurrentJob;
    // Item 0 is never marked. Data headers are passed over too, as ObjectInOutput lets them into
    // both parts.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Kind == ObjectKind::DataHeader)
            continue;
        // Mode 0 marks the objects lying wholly within the limits. Mode 1 ignores the limits and
        // turns every mark round, so each object belongs to exactly one part: with a split at
        // 5000, an object from 4000 to 6000 is left out of the first part and goes into the
        // second.
        if (mode == 0)
            o.OutputSelected = (o.XL >= minX && o.XR <= maxX) ? 1 : 0;
        else if (mode == 1)
            o.OutputSelected = o.OutputSelected == 0 ? 1 : 0;
    }
}

void MarkAllObjectsForOutput(bool clearPartFlag)
{
    // With clearPartFlag false only the filter is switched off and the marks stay, which the
    // turning round for the second part depends on.
    OutputState().SplitPartActive = false;
    if (!clearPartFlag)
        return;
    TBMJob &job = *CurrentJob;
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).OutputSelected = 0;
}

bool ObjectInOutput(const TBMObject &object)
{
    // The marks count only while a part is being output; at other times every object takes part,
    // whatever its mark.
    if (!OutputState().SplitPartActive || object.Kind == ObjectKind::DataHeader)
        return true;
    return object.OutputSelected == 1;
}

void SetSplitEngravingPlacement(std::int16_t position, std::int32_t xOffset, std::int32_t yOffset, bool turned)
{
    TBMJob &job = *CurrentJob;
    TEngraveParameters params = job.Plate().EngraveParams;
    params.START = position;
    job.Plate().EngraveParams = params;
    job.XOrigin = xOffset;
    job.YOrigin = yOffset;
    const std::uint8_t transform = turned ? 4 : 0;
    // The same value goes to the job and to its layout, so the two do not disagree about the
    // orientation.
    job.SendOrientation = transform;
    job.PrinterLayout.Orientation = transform;
}

namespace {

// Outputs one part under its forced file name.
OutputResult OutputPart(const QString &fileName)
{
    // Both values must be set before the path runs. On a throw, OutputSplitEngraving's catch
    // resets them; after a normal return it still has to clear the name.
    OutputState().ForcedOutputFileName = fileName;
    OutputState().SplitPartActive = true;
    const OutputResult result = RunOutputPath(OutputPaths().EngravingData);
    OutputState().SplitPartActive = false;
    return result;
}

} // namespace

OutputResult OutputSplitEngraving()
{
    TOutputState &state = OutputState();
    // 1.
    const std::optional<QString> chosen = OutputServices().SaveFileName(
        {QStringLiteral("plt"), ProgramOptions ? ProgramOptions->DirSend : QString(), QStringLiteral("PlotFile|*.plt")});
    // A closed dialog and an empty name both count as cancelled, before the job's placement has
    // been touched.
    if (!chosen || chosen->isEmpty()) {
        MarkAllObjectsForOutput(true);
        return OutputResult::Cancelled;
    }
    // 2.
    ShowMessage({Text(96002), Text(96003), MessageIcon::Information, MessageButton::Ok});

    const QFileInfo info(*chosen);
    // Only the last suffix goes: "door.left.plt" gives the files "door.left - 1.plt" and
    // "door.left - 2.plt". A name without a suffix is used as it is.
    const QString base = info.suffix().isEmpty() ? *chosen : info.dir().filePath(info.completeBaseName());
    OutputResult result = OutputResult::Failed;
    try {
        // 3. - 5.
        MarkAllObjectsForOutput(true);
        // First part: everything between 0 and the split position, engraved turned.
        MarkObjectsInXRange(0, 0, SplitEngravingX);
        SetSplitEngravingPlacement(5, SplitEngravingX, 5000, true);
        result = OutputPart(base + QStringLiteral(" - 1.plt"));
        // 6. - 7.
        if (result == OutputResult::Done) {
            // Must keep the marks of the first part, because the next line turns them round. After
            // a first part that was not done, the second is not tried.
            MarkAllObjectsForOutput(false);
            MarkObjectsInXRange(1, 0, SplitEngravingX);
            SetSplitEngravingPlacement(5, SplitEngravingX, 5000, false);
            result = OutputPart(base + QStringLiteral(" - 2.plt"));
        }
    } catch (...) {
        // The same reset as after a normal end; without it the job would keep the placement and
        // marks of a half-finished engraving.
        SetSplitEngravingPlacement(2, 7000, 5000, false);
        MarkAllObjectsForOutput(true);
        state.ForcedOutputFileName.clear();
        throw;
    }
    // 8. - 9.
    SetSplitEngravingPlacement(2, 7000, 5000, false);
    MarkAllObjectsForOutput(true);
    // The next engraving asks for its file again.
    state.ForcedOutputFileName.clear();
    return result;
}

// ---------------------------------------------------------------------------
// Marker

OutputResult OutputMarker()
{
    TOutputState &state = OutputState();
    TPrintPanel &panel = OutputServices().PanelRef();
    const TOutputPaths &paths = OutputPaths();
    // 1.
    if (paths.PrepareMarkerCommands)
        paths.PrepareMarkerCommands();
    state.MarkerPrintActive = true;
    // Kept so that whatever a marker path writes into the range edits is undone at the end.
    const QString start = panel.StartValueText();
    const QString last = panel.LastValueText();
    // 2.
    OutputResult result = OutputResult::Failed;
    try {
        // When the question itself is not set up, the answer is no and the plain marker path runs.
        const bool rolam = paths.MarkerUsesRolam && paths.MarkerUsesRolam();
        result = rolam ? RunOutputPath(paths.MarkerWithRolam) : RunOutputPath(paths.MarkerJob);
    } catch (...) {
        // On a throw only the edits and the active flag are put back; the sign number and the
        // preview flag are reset after a normal return alone.
        panel.SetStartValueText(start);
        panel.SetLastValueText(last);
        state.MarkerPrintActive = false;
        throw;
    }
    // 3. The busy byte stays until the dispatcher's end.
    panel.SetStartValueText(start);
    panel.SetLastValueText(last);
    PaintFlags.MatrixPreviewShown = false;
    state.PresentSignNo = 1;
    panel.ShowSignNumber(1);
    state.MarkerPrintActive = false;
    return result;
}

// ---------------------------------------------------------------------------
// PDF numbering

QString JobOutputName(const QString &jobFileName)
{
    const QString untitled = MessageText(90);
    const QString name = jobFileName.isEmpty() || jobFileName == untitled ? untitled : jobFileName;
    // Backslashes become slashes first, because QFileInfo splits at them only on Windows.
    // "jobs\door.left.bmj" gives "door.left".
    const QString base = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    // A name such as ".bmj" has nothing before its only dot and falls back to the untitled text.
    return base.isEmpty() ? QFileInfo(untitled).completeBaseName() : base;
}

QString PdfOutputFileName()
{
    if (!ProgramOptions)
        return QString();
    const QString chosen = ProgramOptions->PdfOptions.OUTPUTFILENAME.trimmed();
    // The placeholder name counts as no choice, in any spelling of upper and lower case; the name
    // then comes from the job. A real choice is returned as entered, with no ending added.
    if (!chosen.isEmpty() && chosen.compare(QLatin1String("unbenannt.pdf"), Qt::CaseInsensitive) != 0)
        return chosen;
    return JobOutputName(CurrentJob ? CurrentJob->FileName : QString()) + QStringLiteral(".pdf");
}

QString PdfOutputBaseName()
{
    if (!ProgramOptions)
        return QString();
    const QString name = PdfOutputFileName();
    // Cuts at the first dot, unlike JobOutputName: "door.left.pdf" gives "door". The search for
    // earlier numbered files and the subfolder both use this shorter name.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString PdfOutputFolder()
{
    if (!ProgramOptions)
        return QString();
    const QString folder = ProgramOptions->PdfOptions.OutputDir;
    return ProgramOptions->PdfOptions.CREATESUBFOLDER ? QDir(folder).filePath(PdfOutputBaseName()) : folder;
}

namespace {

struct TNumberedPdf {
    QString Path;
    std::int32_t Number = 0;
};

// The numbered files the PDF output writes for base: "<base> - NNN.pdf",
// "<base> CUT - NNN.pdf", "<base> CARD - NNN.pdf" (names without regard
// to case, as on the Windows workstations sharing the folder).
std::vector<TNumberedPdf> FindNumberedPdfFiles(const QString &folder, const QString &base)
{
    // The base is escaped so that dots or brackets in it stand for themselves. For base "door",
    // "door - 007.pdf" and "DOOR CUT - 12.pdf" match, while "door2 - 001.pdf" does not.
    const QRegularExpression pattern(
        QStringLiteral("^%1(?: CUT| CARD)? - (\\d+)\\.pdf$").arg(QRegularExpression::escape(base)),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<TNumberedPdf> files;
    const QDir dir(folder);
    // Hidden and system files are listed too, so their numbers are not given out again.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QRegularExpressionMatch m = pattern.match(info.fileName());
        if (!m.hasMatch())
            continue;
        bool ok = false;
        const int number = m.captured(1).toInt(&ok);
        // A number too large for an int is kept as 0: Yes still moves the file, but it does not
        // count towards the highest number.
        files.push_back({info.absoluteFilePath(), ok ? number : 0});
    }
    return files;
}

} // namespace

// Settles the number of the coming PDF in the output state and, on Yes, clears the earlier files
// away. False means that no PDF may be written; by then any files moved here have been handed back
// to PutBackMovedFiles.
bool PreparePdfNumbering()
{
    TOutputState &state = OutputState();
    MovedForNumbering().clear();
    // 1.
    state.PdfOutputNumberText = QStringLiteral("001");
    // 2.
    const QString base = PdfOutputBaseName();
    if (base.trimmed().isEmpty()) {
        ShowError(Text(96004));
        return false;
    }
    // 3.
    const std::vector<TNumberedPdf> files = FindNumberedPdfFiles(PdfOutputFolder(), base);
    if (files.empty()) {
        state.PdfOutputNumber = 1;
        return true;
    }
    // The counters are read before the user is asked: a counter file that
    // refuses the output must leave the earlier files where they are. They
    // are locked only once the output runs: nothing is held while asking.
    if (CurrentJob)
        TGlobalCounterRun::CheckReadable(*CurrentJob);
    // 4. Nobody to ask: the numbering goes on, which changes no file already
    // written (Cancel would write no PDF at all).
    const std::function<void(const QString &)> &note = OutputServices().UnattendedNote;
    // Enter keeps the earlier files: the default moves nothing.
    const MessageButton answer =
        note ? MessageButton::No
             : ShowMessage({Text(45016), Text(45017), MessageIcon::Question,
                            MessageButton::Yes | MessageButton::No | MessageButton::Cancel, MessageButton::No});
    if (answer == MessageButton::Yes) {
        // Filled file by file, so that a failure part way knows exactly which files have to come
        // back.
        std::vector<TMovedPdf> &moved = MovedForNumbering();
        for (const TNumberedPdf &file : files) {
            QString inTrash;
            if (!OutputServices().Trash(file.Path, &inTrash)) {
                // No PDF follows: the files moved so far come back.
                PutBackMovedFiles(false);
                ShowError(Text(96005) + QStringLiteral("\n") + QDir::toNativeSeparators(file.Path));
                return false;
            }
            moved.push_back({file.Path, inTrash});
        }
        state.PdfOutputNumber = 1;
        state.PdfOutputNumberText = QStringLiteral("001");
        return true;
    }
    if (answer == MessageButton::No) {
        std::int32_t highest = 0;
        // Counts on from the highest number and fills no gaps: files 1 and 3 give 4.
        for (const TNumberedPdf &file : files)
            highest = std::max(highest, file.Number);
        state.PdfOutputNumber = highest + 1;
        // Three digits are the least, not the limit: 8 becomes "008" and 1000 stays "1000".
        state.PdfOutputNumberText = QStringLiteral("%1").arg(state.PdfOutputNumber, 3, 10, QLatin1Char('0'));
        if (note)
            note(Text(88405) + QLatin1Char(' ') + state.PdfOutputNumberText);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Device buttons

void SelectOutputDevice(std::uint8_t outputMode)
{
    if (!CurrentJob)
        return;
    TPrintPanel &panel = OutputServices().PanelRef();
    if (outputMode == OutputMode::Printers || outputMode == OutputMode::Engraving
        || outputMode == OutputMode::Laser)
        panel.ShowSingleLabelView();
    // The count is checked first because a job without items has no plate to change.
    if (outputMode == OutputMode::Printers && CurrentJob->Count() > 0)
        CurrentJob->Plate().EngraveBorder = 0;
    CurrentJob->OutputMode = outputMode;
    // The job already holds the new mode when the panel is told. A panel that is updating itself
    // is not told.
    if (!panel.Updating())
        panel.OutputModeChanged();
}

} // namespace lx
