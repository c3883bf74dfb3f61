/*
 * Carries out the file commands on the current job: the kinds of save, the opens, symbols,
 * imports, dropped files and the small picture of a job. A save as job, layout or text puts the
 * new name into the job first, because the writers take it from there, and sets the old name back
 * on failure. An open runs through OpenInto, which can put the old job back, then PostOpenSteps
 * for the questions and FinishOpen for the display. The dialogs share CurrentFolder and
 * FirstFileDialog, the job saves TargetVersionTag. Window and file functions are reached through
 * hooks that may be empty.
 */
#include "shell/file_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <vector>

#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "model/bm_job.h"
#include "model/job_file_header.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "files/job_file.h"
#include "files/layout_file.h"
#include "files/material_file.h"
#include "editor/undo_steps.h"
#include "files/symbol_file.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "platform/user_file_read.h"
#include "render/barcode_objects.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "shell/command_rights.h"
#include "shell/edition.h"
#include "shell/file_dialog_service.h"
#include "shell/foreign_job_import.h"
#include "shell/shell_hooks.h"
#include "shell/shell_state.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

namespace lx {

std::unique_ptr<TFileCommands> FileCommands;

namespace {

const char kExportFilter[] = "qxf (V 1.6)|*.qxf";
const char kBackupFilter[] = "Backup|*.bak";

QString Text(int number)
{
    return LanguagePropertyDialog().GetText(number);
}

QString UpperSuffix(const QString &path)
{
    return QFileInfo(path).suffix().toUpper();
}

// The kinds a job file may be written as.
bool IsJobFileName(const QString &path)
{
    const QString suffix = UpperSuffix(path);
    return suffix == QLatin1String("QXF") || suffix == QLatin1String("LQT");
}

void ShowErrorBox(int text)
{
    ShowMessage({MessageText(text), MessageText(51), MessageIcon::Error, MessageButton::Ok});
}

// The options; their plain values where there is no options object (tools, tests).
const TProgramOptionValues &Options()
{
    static const TProgramOptionValues none;
    return ProgramOptions ? static_cast<const TProgramOptionValues &>(*ProgramOptions) : none;
}

// Sets the busy byte for a command and clears it on every way out.
class OutputRunningScope {
public:
    OutputRunningScope() { PaintFlags.OutputRunning = true; }
    ~OutputRunningScope() { PaintFlags.OutputRunning = false; }
    OutputRunningScope(const OutputRunningScope &) = delete;
    OutputRunningScope &operator=(const OutputRunningScope &) = delete;
};

// What an open changes of the job and the text lists, held so that a
// refused file can put it back: the objects, the file fields, the plate and
// the values that emptying the job resets.
class JobSnapshot {
public:
    // Taking the snapshot already empties the job down to its plate: the objects are moved out,
    // not copied. It must therefore be made before anything else touches the job, and a failed
    // open has to call Restore, or the objects are deleted together with the snapshot.
    explicit JobSnapshot(TBMJob &job) : m_job(job), m_plate(job.Plate())
    {
        CopyJobFileFields(job, m_fields);
        m_fileName = job.FileName;
        m_saved = job.Saved;
        m_jobInfo = job.JobInfo;
        m_partList = job.PDFPartList;
        m_objectIdCounter = job.ObjectIdCounter;
        m_storedFileName = job.StoredFileName;
        m_jobDataFileName = job.JobDataFileName;
        m_textList = TextList();
        m_saveList = TLSaveList();
        // Entry 0 is the plate; it stays in the job and is kept as a copy. Taking from the end
        // leaves the list in reverse: plate, A, B gives B, A.
        while (job.Count() > 1)
            m_objects.push_back(job.TakeObject(job.Count() - 1));
        // Emptying the current job drops its undo copies; a refused file
        // gives them back with the job.
        if (UndoJob && &job == CurrentJob.get())
            while (UndoJob->Count() > 1)
                m_undo.push_back(UndoJob->TakeObject(UndoJob->Count() - 1));
    }

    // Throws away what the refused file left behind and then puts the old content back. The
    // objects are moved out of the snapshot, so it can be used only once.
    void Restore()
    {
        while (m_job.Count() > 1)
            m_job.DeleteObject(m_job.Count() - 1);
        // Walking the reversed list backwards gives the old order again: B, A goes in as A, then
        // B, behind the plate.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            m_job.InsertObject(m_job.Count(), std::move(*it));
        m_objects.clear();
        m_job.Plate() = m_plate;
        // Copies the file fields the other way round from the constructor; the members set after
        // it are kept one by one.
        CopyJobFileFields(m_fields, m_job);
        m_job.FileName = m_fileName;
        m_job.Saved = m_saved;
        m_job.JobInfo = m_jobInfo;
        m_job.PDFPartList = m_partList;
        m_job.ObjectIdCounter = m_objectIdCounter;
        m_job.StoredFileName = m_storedFileName;
        m_job.JobDataFileName = m_jobDataFileName;
        TextList() = m_textList;
        TLSaveList() = m_saveList;
        if (UndoJob) {
            // The undo job's flag is held over the loop, so that putting the copies back does not
            // count as a change to it.
            const std::uint8_t saved = UndoJob->Saved;
            for (auto it = m_undo.rbegin(); it != m_undo.rend(); ++it)
                UndoJob->AddObject(std::move(*it));
            UndoJob->Saved = saved;
        }
        m_undo.clear();
    }

private:
    TBMJob &m_job;
    std::vector<std::unique_ptr<TBMObject>> m_undo;
    TBMObject m_plate;
    // Serves only as a holder for the file fields; it is never shown or saved as a job.
    TBMJob m_fields;
    QString m_fileName;
    std::uint8_t m_saved = 1;
    QStringList m_jobInfo;
    std::vector<TPDFListEntry> m_partList;
    std::int16_t m_objectIdCounter = 0;
    QString m_storedFileName;
    QString m_jobDataFileName;
    TTextListGrid m_textList;
    TTextListGrid m_saveList;
    std::vector<std::unique_ptr<TBMObject>> m_objects;
};

// Fills just the hooks the caller left empty, so a caller can replace single functions. The
// graphics and engraving imports, the layout template window, the text-list drop target and the
// PDF page count get no default; their users test for them.
TFileCommandServices WithJobFileDefaults(TFileCommandServices s)
{
    if (!s.LoadFromFile)
        s.LoadFromFile = [](TBMJob &job) { return LoadFromFile(job); };
    if (!s.SaveToFile)
        s.SaveToFile = [](TBMJob &job, const QString &tag) { return SaveToFile(job, tag); };
    if (!s.SaveBackup)
        s.SaveBackup = [](TBMJob &job) { return SaveBackup(job); };
    if (!s.SaveAsLayout)
        s.SaveAsLayout = [](TBMJob &job) { return SaveAsLayout(job, TargetVersionTag); };
    if (!s.SaveSymbol)
        s.SaveSymbol = [](TBMJob &, const QString &path) { return SaveSymbol(path); };
    if (!s.LoadSymbol)
        s.LoadSymbol = [](TBMJob &, const QString &path) {
            // One step: the undo takes the symbol away again, and the next
            // step's undo leaves it.
            BeginStepMakingObjects();
            // The second argument is fixed, and any result other than Inserted becomes false.
            const bool inserted = LoadSymbol(path, false) == SymbolLoadResult::Inserted;
            EndStepMakingObjects();
            return inserted;
        };
    if (!s.ReadMaterialFile)
        s.ReadMaterialFile = [](TBMJob &job, const QString &path) { return ReadMaterialFile(job, path); };
    if (!s.ConvertOldBarcodeObjects)
        s.ConvertOldBarcodeObjects = [](TBMJob &job) { return ConvertOldBarcodeObjects(job); };
    if (!s.RestoreTextList)
        s.RestoreTextList = [] { RestoreTextList(); };
    if (!s.ResetTextList)
        s.ResetTextList = [] { ResetTextList(false, TextList()); };
    if (!s.SavedTextListHasContent)
        s.SavedTextListHasContent = [] { return HasTextData(TLSaveList()); };
    if (!s.SelectJobPrinter)
        s.SelectJobPrinter = [](TBMJob &job, const QString &current) {
            // A printer that is not installed here cannot be made current.
            if (!CurrentPrinterService().PrinterNames().contains(job.PrinterName))
                job.PrinterName = current;
        };
    return s;
}

} // namespace

TFileCommands::TFileCommands(TFileCommandWindow window, TFileCommandServices services)
    : Window(std::move(window))
    , Services(WithJobFileDefaults(std::move(services)))
    , CurrentFolder(QDir::currentPath())
{
}

TFileCommands::~TFileCommands() = default;

// ---------------------------------------------------------------------------
// Helpers

void TFileCommands::Call(const std::function<void()> &hook) const
{
    if (hook)
        hook();
}

void TFileCommands::Busy(bool on) const
{
    if (Window.SetBusyCursor)
        Window.SetBusyCursor(on);
}

bool TFileCommands::CheckRight(const char *command) const
{
    return CheckCommandRights(QLatin1String(command));
}

// The option folder is used when the current-folder option is off, and also for the first dialog
// if the caller asks for that. Otherwise the dialog starts where the last accepted one ended. With
// the option on, the first open starts in the jobs folder; after a file from D:/work the next
// starts in D:/work.
QString TFileCommands::InitialFolder(const QString &optionFolder, bool honoursFirstDialog) const
{
    if (!Options().UseCurrentDir)
        return optionFolder;
    if (honoursFirstDialog && FirstFileDialog)
        return optionFolder;
    return CurrentFolder;
}

void TFileCommands::NoteFolderOf(const QString &path)
{
    CurrentFolder = QFileInfo(path).absolutePath();
}

// The name must be a full path and not the default name of a new job. A relative name does not
// count, since it would be written relative to whatever folder is current.
bool TFileCommands::IsNamed(const TBMJob &job) const
{
    return !job.FileName.isEmpty() && job.FileName != MessageText(90) && !QFileInfo(job.FileName).isRelative();
}

void TFileCommands::SayNotAvailable(const QString &component) const
{
    // Turns a menu caption into plain words: "&Import..." becomes "Import". Without a caption hook
    // the component's own name is shown.
    QString caption = Window.Caption ? Window.Caption(component) : component;
    caption.remove(u'&');
    if (caption.endsWith(QLatin1String("...")))
        caption.chop(3);
    ShowInfo(Text(90100) + QStringLiteral("\n\n") + caption.trimmed());
}

// True means the open may go on: the job has no changes, the user gives them up, or they were
// saved. Cancelling, also in the save dialog that Yes can lead to, stops the open.
bool TFileCommands::AskSaveBeforeOpen()
{
    if (!CurrentJob || CurrentJob->Saved)
        return true;
    switch (AskYesNoCancel(MessageText(41), MessageText(51))) {
    // Changes the user wants kept are not given up for a save that did not happen.
    case MessageButton::Yes: return Speichern2Click();
    case MessageButton::No: return true;
    default: return false;
    }
}

// The common end of the job saves. The name must already be in the job, because the writer gets no
// path.
bool TFileCommands::WriteJob(TBMJob &job, const QString &targetTag, bool withBackup)
{
    Busy(true);
    const bool saved = Services.SaveToFile(job, targetTag);
    // The backup follows only a save that worked, and its own result does not change the answer.
    // An export passes false and writes none.
    if (saved && withBackup && Options().SaveBackup)
        Services.SaveBackup(job);
    Busy(false);
    // Runs after a failure too; a caller that then sets the old name back has to call it once
    // more.
    Call(Window.UpdateFileInfo);
    return saved;
}

// ---------------------------------------------------------------------------
// Saving

bool TFileCommands::Speichern2Click()
{
    if (!CheckRight("Save") || !CurrentJob)
        return false;
    TBMJob &job = *CurrentJob;
    // A job opened from a backup or saved as a layout has a full path but the wrong suffix, so it
    // goes to the dialog instead of being written over that file.
    if (!IsNamed(job) || !IsJobFileName(job.FileName))
        return SaveAsJobClick();
    // The view stays as the user left it: saving is no reason to zoom.
    return WriteJob(job, TargetVersionTag, true);
}

bool TFileCommands::SaveTBXItemClick()
{
    // The toolbar's save is a save like the menu's: the same right.
    if (!CheckRight("Save") || !CurrentJob)
        return false;
    const TProgramOptionValues &o = Options();
    // Here the version comes from the options on each click, and the 186 setting wins if both are
    // on. The value stays in TargetVersionTag, so the next save from the menu writes that version
    // too.
    TargetVersionTag = o.SaveAs186 ? QLatin1String(VersionTag186)
                       : o.SaveAs260 ? QLatin1String(VersionTag260)
                                     : QLatin1String(ProgramVersionTag);
    TBMJob &job = *CurrentJob;
    if (!IsNamed(job) || !IsJobFileName(job.FileName))
        return SaveAsJobClick();
    // The view stays as the user left it: saving is no reason to zoom.
    return WriteJob(job, TargetVersionTag, true);
}

bool TFileCommands::SaveAsJobClick()
{
    if (!CheckRight("SaveAsJob") || !CurrentJob)
        return false;
    TBMJob &job = *CurrentJob;
    const TProgramOptionValues &o = Options();
    bool saved = false;
    {
        // Lives until after the pending messages are handled at the end of the block, so a click
        // made while the dialog was open meets a busy program and is dropped by handlers that test
        // the flag.
        OutputRunningScope running;
        TFileDialogRequest r;
        r.Kind = FileDialogKind::Save;
        r.Name = QStringLiteral("SaveAsDialog1");
        r.Title = Text(653);
        // Three entries, one per file version, in this order.
        r.Filter = Text(91555);
        // Entry 1 is the program's own version, 2 is 186 and 3 is 260. The same numbers are read
        // back from the answer below, so text, index and tags have to change together.
        r.FilterIndex = o.SaveAs186 ? 2 : o.SaveAs260 ? 3 : 1;
        r.DefaultExtension = QStringLiteral("qxf");
        r.OverwritePrompt = true;
        r.BackupCheckBox = true;
        // A job without a name of its own is offered the default name in the jobs folder. A
        // layout, text or backup name is cleared, since its suffix does not fit this dialog.
        r.FileName = IsNamed(job) ? job.FileName : QDir(o.DirJobs).filePath(MessageText(90));
        if (!IsJobFileName(r.FileName))
            r.FileName.clear();
        r.InitialFolder = InitialFolder(o.DirJobs, true);
        const TFileDialogAnswer a = FileDialogs().Run(r);
        if (a.Accepted) {
            FirstFileDialog = false;
            NoteFolderOf(a.FileName);
            // Stored before the save, because WriteJob reads this option: the box already counts
            // for the file being written now.
            if (ProgramOptions)
                ProgramOptions->SaveBackup = a.BackupChecked;
            TargetVersionTag = a.FilterIndex == 2   ? QLatin1String(VersionTag186)
                               : a.FilterIndex == 3 ? QLatin1String(VersionTag260)
                                                    : QLatin1String(ProgramVersionTag);
            if (IsJobFileName(a.FileName)) {
                const QString previous = job.FileName;
                job.FileName = a.FileName;
                saved = WriteJob(job, TargetVersionTag, true);
                if (!saved) {
                    // The job keeps the name it can still be saved under.
                    job.FileName = previous;
                    // WriteJob has updated the window while the refused name was still set, so the
                    // display is brought back to the old one.
                    Call(Window.UpdateFileInfo);
                }
            } else {
                ShowErrorBox(34);
            }
        }
        // Input that came in meanwhile finds the program still busy.
        Call(Window.ProcessPendingMessages);
    }
    return saved;
}

// An empty result means no save, either because the user cancelled or because the suffix is not
// the wanted one; the second case is reported here. The folder is remembered in both cases where a
// name was accepted.
QString TFileCommands::AskSaveName(const TBMJob &job, const QString &filter, const QString &extension,
                                  const QString &initialFolder)
{
    const QString upper = extension.toUpper();
    TFileDialogRequest r;
    r.Kind = FileDialogKind::Save;
    r.Name = QStringLiteral("SaveAsDialog1");
    r.Title = Text(653);
    r.Filter = filter;
    r.DefaultExtension = extension;
    r.OverwritePrompt = true;
    r.InitialFolder = initialFolder;
    // The job's name is offered only if it already has this suffix; for a job "a.qxf" a layout
    // save opens without a name.
    if (UpperSuffix(job.FileName) == upper)
        r.FileName = job.FileName;
    const TFileDialogAnswer a = FileDialogs().Run(r);
    if (!a.Accepted)
        return {};
    NoteFolderOf(a.FileName);
    if (UpperSuffix(a.FileName) != upper) {
        ShowErrorBox(34);
        return {};
    }
    return a.FileName;
}

void TFileCommands::SaveAsLayoutClick()
{
    if (!CheckRight("SaveAsLayout") || !CurrentJob)
        return;
    TBMJob &job = *CurrentJob;
    const TProgramOptionValues &o = Options();
    QString folder = o.DirLayouts;
    // This command picks its folder itself: with the option on, the first dialog starts in the
    // jobs folder, not the layouts folder. The flag is cleared before the dialog opens, so a
    // cancelled one counts as the first too.
    if (o.UseCurrentDir) {
        folder = FirstFileDialog ? o.DirJobs : CurrentFolder;
        FirstFileDialog = false;
    }
    const QString name = AskSaveName(job, MessageText(158), QStringLiteral("tlf"), folder);
    if (name.isEmpty())
        return;
    const QString previous = job.FileName;
    job.FileName = name;
    Busy(true);
    const bool saved = Services.SaveAsLayout(job);
    Busy(false);
    // After a successful save the job keeps the layout's name. Its "tlf" suffix makes the next
    // plain save ask for a job name.
    if (!saved)
        job.FileName = previous;
    Call(Window.UpdateFileInfo);
}

void TFileCommands::SaveAsTextClick()
{
    if (!CheckRight("SaveAsText") || !CurrentJob)
        return;
    TBMJob &job = *CurrentJob;
    const QString name =
        AskSaveName(job, MessageText(159), QStringLiteral("txt"), InitialFolder(Options().DirText, false));
    if (name.isEmpty())
        return;
    const QString previous = job.FileName;
    job.FileName = name;
    Busy(true);
    QString failure;
    try {
        job.SaveTextsAsFile();
    } catch (const TextFileWriteError &e) {
        job.FileName = previous;
        // The text is kept and shown after the busy cursor is gone, not from inside the handler.
        failure = QString::fromUtf8(e.what());
    }
    Busy(false);
    if (!failure.isEmpty())
        ShowError(failure, MessageText(51));
    Call(Window.UpdateFileInfo);
}

void TFileCommands::ExportItemClick()
{
    if (!CheckRight("Export") || !CurrentJob)
        return;
    TBMJob &job = *CurrentJob;
    // The version settings of the export are the export's alone: whatever
    // happens, the program's own come back, and the version the next save
    // writes stays the one chosen before.
    struct Restore {
        TBMJob &job;
        QString target = TargetVersionTag;
        ~Restore()
        {
            ExportFileVersion = QStringLiteral("17");
            // Set before the job's tag, because the next line reads CurrentVersionTag.
            SetCurrentVersionTag(QLatin1String(ProgramVersionTag));
            job.SetVersionTag(CurrentVersionTag);
            TargetVersionTag = target;
        }
    } restore{job};
    SetCurrentVersionTag(QLatin1String(ExportVersionTag));
    job.SetVersionTag(QLatin1String(ExportVersionTag));
    ExportFileVersion = QStringLiteral("16");

    const QString name = AskSaveName(job, QLatin1String(kExportFilter), QStringLiteral("qxf"),
                                     InitialFolder(Options().DirJobs, false));
    if (name.isEmpty())
        return;
    const QString previous = job.FileName;
    job.FileName = name;
    // The export passes its version as an argument and leaves TargetVersionTag alone. After a
    // success the job goes by the exported file's name.
    if (!WriteJob(job, QLatin1String(ExportVersionTag), false)) {
        job.FileName = previous;
        Call(Window.UpdateFileInfo);
    }
}

void TFileCommands::SaveSymbolFileMenuItemClick()
{
    if (!CheckRight("SaveSymbol") || !CurrentJob)
        return;
    // A symbol of no objects would insert nothing, without a word.
    bool anyMarked = false;
    // Starts at 1 because entry 0 is the plate, and stops at the first marked object.
    for (int i = 1; i < CurrentJob->Count() && !anyMarked; ++i)
        anyMarked = CurrentJob->Items(i).Marked != 0;
    if (!anyMarked) {
        ShowMessage({Text(21010), MessageText(51), MessageIcon::Warning, MessageButton::Ok});
        return;
    }
    TFileDialogRequest r;
    r.Kind = FileDialogKind::Save;
    r.Name = QStringLiteral("SymbolSaveDialog");
    r.Title = Text(21009);
    r.Filter = Text(SymbolFileTypeTextForEdition(EditionState));
    r.DefaultExtension = QStringLiteral("bms");
    r.OverwritePrompt = true;
    r.InitialFolder = InitialFolder(SymbolDialogFolder(Options().DirSymbol), false);
    const TFileDialogAnswer a = FileDialogs().Run(r);
    if (!a.Accepted)
        return;
    NoteFolderOf(a.FileName);
    Busy(true);
    Services.SaveSymbol(*CurrentJob, a.FileName);
    Busy(false);
}

// ---------------------------------------------------------------------------
// Opening

void TFileCommands::DeleteGeneratedObjects(TBMJob &job)
{
    for (int i = job.Count() - 1; i >= 1; --i)
        if (job.Items(i).Generated)
            job.DeleteObject(i);
}

namespace {

// The imported objects existed before any step, as those read from a job
// file do (emptying the job already dropped the old undo copies).
void MarkImportedAsExisting(TBMJob &job)
{
    for (int i = 0; i < job.Count(); ++i)
        job.Items(i).UndoChange = 0;
}

// A range kept from the job before names rows of another list: the opened
// job prints all its rows until a range is chosen, as after an import.
void AllRowsForTheOpenedJob() { ShowAllRowsOfANewList(OutputServices().PanelRef(), false); }

} // namespace

// Replaces the job's content with the file's, or leaves the job as it was and returns false. A
// foreign file goes through the importer, which takes the path; the program's own files are read
// by the name set in the job. Layouts also empty the text list and its saved copy; jobs and
// backups leave them to the reader.
bool TFileCommands::OpenInto(TBMJob &job, const QString &path, bool foreign, bool resetTextLists)
{
    // Must stand before the resets and Clear, which destroy what it keeps. On success it goes out
    // of scope with the old objects, and they are deleted then.
    JobSnapshot before(job);
    if (resetTextLists) {
        Services.ResetTextList();
        ResetTextList(false, TLSaveList());
    }
    job.Clear();
    job.FileName = path;
    if (!foreign) {
        if (Services.LoadFromFile(job)) {
            AllRowsForTheOpenedJob();
            return true;
        }
        before.Restore();
        return false;
    }
    const TBMObject fallback;
    const TForeignImportResult r = ImportForeignJob(job, path, DefaultObject ? *DefaultObject : fallback);
    // Without markers the file counts as refused. The importer's own reason is shown if it gave
    // one, else a general text with the path.
    if (!r.MarkersFound) {
        before.Restore();
        ShowMessage({r.Refusal.isEmpty() ? MessageText(5) + QStringLiteral("\n\n") + path : r.Refusal,
                     MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return false;
    }
    // A conversion error is reported, but the import still stands and the open counts as done.
    if (!r.ConversionError.isEmpty())
        ShowMessage({r.ConversionError, MessageText(51), MessageIcon::Error, MessageButton::Ok});
    JobHasBarcodes = false; // the import makes texts only
    job.Saved = 1;
    MarkImportedAsExisting(job);
    AllRowsForTheOpenedJob();
    return true;
}

// Needs m_printerBeforeOpen set by the caller before OpenInto, since by now the job carries the
// file's printer. It runs only after a successful open; the layout command leaves it out and so
// asks neither about the text list nor about the printer.
void TFileCommands::PostOpenSteps(TBMJob &job, const QString &path, bool backup)
{
    // 1.
    if (job.ShowCommentHint && Services.ShowLayoutTemplateWindow)
        Services.ShowLayoutTemplateWindow();
    // 2.
    job.FileName = path;
    job.Saved = 1;
    Call(Window.RefreshRulers);
    if (Window.ShowFileName)
        Window.ShowFileName(QFileInfo(path).fileName());
    // 3.
    Call(Window.ReloadObjectProperties);
    // 4.
    // A job without a text list of its own has nothing to ask about.
    if (Services.SavedTextListHasContent() && AskYesNo(Text(32000), Text(32001))) {
        // For a backup the list on show is emptied before the saved one is taken over.
        if (backup)
            Services.ResetTextList();
        Services.RestoreTextList();
        Call(Window.RefreshTextList);
    }
    // 5.
    if (JobHasBarcodes) {
        // Old barcodes are converted only with version 1 set in the options, and the message
        // appears only if something was converted. Marks are removed and the surface repainted
        // either way.
        const bool convert = Options().BarcodeVersion == 1 && Services.ConvertOldBarcodeObjects;
        if (convert && Services.ConvertOldBarcodeObjects(job))
            ShowMessage({Text(45044), Text(45045), MessageIcon::None, MessageButton::Ok});
        Call(Window.UnmarkAll);
        Call(Window.Repaint);
    }
    // 6.
    if (Options().ConfirmFilePrinterMode) {
        // Yes takes the file's printer as far as it is installed; No keeps the one used before.
        // With printer A in the file and B before, No gives B, and Yes gives A, or B where A is
        // not installed. Without the question the result is that of Yes.
        if (AskYesNo(Text(45046), Text(45047))) {
            Services.SelectJobPrinter(job, m_printerBeforeOpen);
        } else {
            job.PrinterName = m_printerBeforeOpen;
        }
    } else {
        Services.SelectJobPrinter(job, m_printerBeforeOpen);
    }
}

// Deletes the generated objects before anything is shown. The job and backup commands come here
// after a cancelled dialog or a refused file as well, so the job that stayed loses its generated
// objects too.
void TFileCommands::FinishOpen(bool thumbnails, bool repaint)
{
    if (CurrentJob)
        DeleteGeneratedObjects(*CurrentJob);
    ShowOpenedJob(thumbnails, repaint);
}

// Changes nothing in the job, which is why ShowCurrentJob can use it without the deletion in
// FinishOpen.
void TFileCommands::ShowOpenedJob(bool thumbnails, bool repaint)
{
    if (CurrentJob && Window.ShowPrinterName)
        Window.ShowPrinterName(CurrentJob->PrinterName);
    Call(Window.UpdateFileInfo);
    Call(Window.RefreshColumnChoice);
    Call(Window.UpdatePrintPanel);
    if (thumbnails)
        Call(Window.RefreshPagePreviews);
    if (repaint) {
        Call(Window.Repaint);
        Call(Window.RefreshPartList);
    }
}

void TFileCommands::ShowCurrentJob()
{
    // The steps of an open that show the job, none that ask or change it:
    // a run's generated objects (its graphic fields) stay.
    Call(Window.RefreshRulers);
    Call(Window.ReloadObjectProperties);
    Call(Window.RefreshTextList);
    ShowOpenedJob(true, true);
}

// Returns an empty name when the user cancels. It does not note the folder; the callers do that
// for a name they go on with.
QString TFileCommands::AskOpenName(const QString &filter, const QString &initialFolder)
{
    TFileDialogRequest r;
    r.Name = QStringLiteral("ExtOpenDialog");
    r.Title = Text(21003);
    r.Filter = filter;
    r.InitialFolder = initialFolder;
    r.JobPreview = true;
    const TFileDialogAnswer a = FileDialogs().Run(r);
    return a.Accepted ? a.FileName : QString();
}

void TFileCommands::OpenTBXItemClick()
{
    if (!CurrentJob || !AskSaveBeforeOpen())
        return;
    TBMJob &job = *CurrentJob;
    const QString fileName =
        AskOpenName(MessageText(157) + QLatin1Char('|') + MessageText(158) + QStringLiteral("|SuperPro4|*.job|Vision|*.job"),
                    InitialFolder(Options().DirJobs, true));
    if (!fileName.isEmpty()) {
        FirstFileDialog = false;
        JobOpenConfirmed = true;
        NoteFolderOf(fileName);
        // Read before OpenInto, because the file brings a printer name of its own.
        m_printerBeforeOpen = job.PrinterName;
        Busy(true);
        // The suffix alone decides between the importer and the program's own reader.
        const bool opened = OpenInto(job, fileName, UpperSuffix(fileName) == QLatin1String("JOB"), false);
        Busy(false);
        if (opened)
            PostOpenSteps(job, fileName, false);
    }
    FinishOpen(true, true);
}

void TFileCommands::OpenLayoutClick()
{
    if (!CurrentJob || !AskSaveBeforeOpen())
        return;
    TBMJob &job = *CurrentJob;
    const QString fileName = AskOpenName(MessageText(158), InitialFolder(Options().DirLayouts, true));
    if (fileName.isEmpty())
        return;
    FirstFileDialog = false;
    NoteFolderOf(fileName);
    Busy(true);
    // The last argument empties both text lists: a layout starts without the rows of the job
    // before.
    const bool opened = OpenInto(job, fileName, false, true);
    if (opened) {
        // The layout becomes a new job in the jobs folder.
        const QString name = QFileInfo(fileName).completeBaseName() + QStringLiteral(".qxf");
        job.FileName = QDir(Options().DirJobs).filePath(name);
    }
    Busy(false);
    Call(Window.Repaint);
    if (opened) {
        // Taking over the layout is not a change to be asked about, so the next open puts no save
        // question until the user edits something.
        job.Saved = 1;
        Call(Window.RefreshRulers);
        if (Window.ShowFileName)
            Window.ShowFileName(QFileInfo(fileName).fileName());
    }
    Call(Window.UpdateFileInfo);
    Call(Window.RefreshColumnChoice);
    Call(Window.UpdatePrintPanel);
}

void TFileCommands::LoadBackupTBXItemClick()
{
    if (!CurrentJob || !AskSaveBeforeOpen())
        return;
    TBMJob &job = *CurrentJob;
    const QString fileName = AskOpenName(QLatin1String(kBackupFilter), InitialFolder(Options().DirJobs, true));
    if (!fileName.isEmpty()) {
        FirstFileDialog = false;
        JobOpenConfirmed = true;
        NoteFolderOf(fileName);
        m_printerBeforeOpen = job.PrinterName;
        Busy(true);
        const bool opened = OpenInto(job, fileName, false, false);
        Busy(false);
        // PostOpenSteps sets the job's name to the ".bak" path, so the next plain save asks for a
        // name and does not write over the backup.
        if (opened)
            PostOpenSteps(job, fileName, true);
    }
    FinishOpen(false, true);
}

// Asks nothing about unsaved changes and passes over a path that does not exist. An "lqt" file is
// read as a material file into the present job; any other goes through the same steps as an open
// from the menu. The display is updated without page previews and without a repaint.
void TFileCommands::OpenCommandLineFile(const QString &path)
{
    if (!CurrentJob || !QFileInfo::exists(path))
        return;
    TBMJob &job = *CurrentJob;
    if (UpperSuffix(path) == QLatin1String("LQT")) {
        QString reason;
        // The file is checked against the size limit before it is read, and a refused one is
        // reported with the reason and not touched further.
        if (const UserFileProblem problem = CheckUserFile(path, MaxIniFileBytes, &reason);
            problem != UserFileProblem::None)
            ShowMessage({UserFileRefusalText(path, problem, reason, MaxIniFileBytes), MessageText(51), MessageIcon::Error,
                         MessageButton::Ok});
        else
            Services.ReadMaterialFile(job, path);
    } else {
        FirstFileDialog = false;
        m_printerBeforeOpen = job.PrinterName;
        Busy(true);
        const bool opened = OpenInto(job, path, false, false);
        Busy(false);
        if (opened)
            PostOpenSteps(job, path, false);
    }
    FinishOpen(false, false);
}

void TFileCommands::OpenSymbolFileMenuItemClick()
{
    // No save question here: the symbol is added to the present job and replaces nothing.
    if (!CurrentJob)
        return;
    TFileDialogRequest r;
    r.Name = QStringLiteral("SymbolOpenDialog");
    r.Title = Text(21000);
    r.Filter = Text(SymbolFileTypeTextForEdition(EditionState));
    r.DefaultExtension = QStringLiteral("bms");
    r.SymbolPreview = true;
    r.InitialFolder = InitialFolder(SymbolDialogFolder(Options().DirSymbol), true);
    const TFileDialogAnswer a = FileDialogs().Run(r);
    if (a.Accepted) {
        FirstFileDialog = false;
        NoteFolderOf(a.FileName);
        Services.LoadSymbol(*CurrentJob, a.FileName);
    }
    Call(Window.Repaint);
}

// ---------------------------------------------------------------------------
// Imports and drops

void TFileCommands::ImportTBXItemClick()
{
    if (PaintFlags.OutputRunning)
        return;
    // The sheet preview is left before the right is checked, so it closes even for a user who may
    // not import.
    if (PaintFlags.MatrixPreviewShown)
        Call(Window.LeaveSheetPreview);
    if (!CheckRight("Import"))
        return;
    if (!Services.ImportGraphics) {
        SayNotAvailable(QStringLiteral("ImportItem"));
        return;
    }
    TFileDialogRequest r;
    r.Name = QStringLiteral("ImportOpenDialog");
    r.Title = Text(655);
    r.Filter = Text(88300);
    r.InitialFolder = InitialFolder(Options().DirGraphics, false);
    const TFileDialogAnswer a = FileDialogs().Run(r);
    if (!a.Accepted)
        return;
    NoteFolderOf(a.FileName);
    Services.ImportGraphics(a.FileName);
}

void TFileCommands::ImportEngravingDataTBXItemClick()
{
    if (PaintFlags.OutputRunning)
        return;
    if (!Services.ImportEngravingData) {
        SayNotAvailable(QStringLiteral("ImportEngravingDataTBXItem"));
        return;
    }
    TFileDialogRequest r;
    r.Name = QStringLiteral("ImportOpenDialog");
    r.Title = Text(655);
    r.Filter = Text(1600);
    r.InitialFolder = InitialFolder(Options().DirSend, false);
    const TFileDialogAnswer a = FileDialogs().Run(r);
    if (!a.Accepted)
        return;
    NoteFolderOf(a.FileName);
    // Repaints only if the import reports success; a failed one leaves the surface as it is.
    if (Services.ImportEngravingData(a.FileName))
        Call(Window.Repaint);
}

// False means only that there is no text list to drop on. A drop on a header or below the last row
// returns true and changes nothing, so the caller shows no message.
bool TFileCommands::DropOnTextList(const QStringList &files, int col, int row)
{
    if (!Services.TextListDropTarget)
        return false;
    const TTextListDropTarget grid = Services.TextListDropTarget();
    if (col < 1 || row < 1 || row >= grid.RowCount())
        return true;
    grid.SetCurrentCell(col, row);
    for (const QString &file : files) {
        // A row is added only for a file that needs it.
        if (row >= grid.RowCount())
            grid.AppendRow();
        grid.SetCell(col, row, file);
        ++row;
    }
    // The row below the last file becomes current, limited to the end of the list: in the example
    // above row is 6, the last row is 5, and 5 is chosen.
    grid.SetCurrentCell(col, std::min(row, grid.RowCount() - 1));
    return true;
}

bool TFileCommands::DropOnPartList(const QStringList &files)
{
    if (!Services.PdfPageCount || !CurrentJob)
        return false;
    TBMJob &job = *CurrentJob;
    for (const QString &file : files) {
        if (!file.contains(QLatin1String(".pdf")))
            continue;
        const int pages = Services.PdfPageCount(file);
        // A one-page file becomes a single entry without a position number. A count of zero or
        // less adds nothing.
        if (pages == 1) {
            job.AddPDFEntry(file, 1, false, QString(), QString(), QStringLiteral("--"), QString());
        } else if (pages > 1) {
            const std::int32_t listed = job.IndexOfPDFPath(file);
            // The pages of one file share a position number. A file already listed as "4#2" goes
            // on with 4; a new one with 5 as the next position gives "5#1", "5#2" and so on. It is
            // worked out before the loop, as adding entries could change the next position.
            const QString position = listed >= 0 ? job.GetPDFEntryName(listed).section(QLatin1Char('#'), 0, 0)
                                                 : QString::number(job.NextPDFPosition());
            for (int page = 1; page <= pages; ++page)
                job.AddPDFEntry(file, 1, false, QString(), QString(),
                                position + QLatin1Char('#') + QString::number(page), QString());
        }
    }
    Call(Window.RefreshPartList);
    return true;
}

void TFileCommands::HandleDropFiles(const QStringList &files, const TDropPlace &place)
{
    if (files.isEmpty())
        return;
    if (place.TextList) {
        // Row 0 and column 0 of the text list hold headers, so a drop there is ignored. The part
        // list below takes 0 as a valid place and refuses only negative values.
        if (place.Col < 1 || place.Row < 1)
            return;
        if (!DropOnTextList(files, place.Col, place.Row))
            SayNotAvailable(QStringLiteral("TextListTabSheet"));
        return;
    }
    if (place.Col < 0 || place.Row < 0)
        return;
    if (!DropOnPartList(files))
        SayNotAvailable(QStringLiteral("ObjectListTabSheet"));
}

// ---------------------------------------------------------------------------
// The preview of the job file

QImage DrawJobPreview(const TBMJob &job)
{
    QImage image(PreviewSize, PreviewSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The engine's paint call takes no job, so a picture can be drawn of the current job alone.
    // Any other job gives a plain white image, as does a plate without width or height.
    if (&job != CurrentJob.get() || !EngraveEngine || job.Count() == 0)
        return image;
    const TBMObject &plate = job.Plate();
    if (plate.Width <= 0 || plate.Height <= 0)
        return image;
    // The factors are shared with the editing surface. They are changed for the small picture and
    // put back at the end; a return added in between would leave the surface at the preview's
    // scale.
    const TScreenFactors kept = ScreenFactors;
    ScreenFactors.FitScreenFactors(plate.Width, plate.Height, PreviewSize, PreviewSize);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(ColorFromRGB(job.SurfaceColor));
        // One pixel less, because a one-pixel outline reaches a pixel beyond the rectangle's
        // width: a plate 70 pixels wide is drawn with 69 and just fits.
        const QRect rect(ScreenFactors.OriginX, ScreenFactors.OriginY, ModelToPixels(plate.Width) - 1,
                         ModelToPixels(plate.Height) - 1);
        if (plate.BorderKind == 1)
            p.drawEllipse(rect);
        else
            p.drawRect(rect);
    }
    {
        // An 8-point label would cover the letters of a 70-pixel picture.
        TPaintCanvas canvas(image, CanvasKind::Other);
        canvas.SetNameLabels(false);
        EngraveEngine->PaintJobOnCanvas(canvas);
    }
    ScreenFactors = kept;
    return image;
}

} // namespace lx
