#pragma once
// The Auto-Job interpreter: runs one script on the current job, the
// options and the text list, outputs at every print line, and writes the
// protocol. Everything here runs on the main thread; the polling thread
// reaches it only through ProcessNextJob, handed over synchronously.
//
// A script from the watched folder is claimed by renaming it into
// "Processing/" before it is read; after the run it goes into "Printed/"
// (stamped, or deleted with DELETEJOBFILE) or, when it failed, into
// "Fehler/". No name is ever overwritten.
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "output/output_services.h"

namespace lx {

class TBMJob;
class TBMObject;

// The printers as the interpreter uses them.
class TAutoJobPrinter {
public:
    virtual ~TAutoJobPrinter() = default;
    // After a layout load: the job's own printer made current, silently.
    virtual void SelectJobPrinter(TBMJob &job) = 0;
    virtual bool IsInstalled(const QString &name) = 0;
    // Makes the printer current and the job's printer; with capture its
    // device settings are taken into the job and the output area refreshed.
    virtual void UseForJob(TBMJob &job, const QString &name, bool capture) = 0;
};

struct TAutoJobServices {
    // The output of the current job; empty: the output dispatcher.
    std::function<OutputResult()> Output;
    // Not owned; empty: the one set by SetDefaultAutoJobPrinter, else the
    // program's printers (SelectJobPrinter, CapturePrinterSettings).
    TAutoJobPrinter *Printer = nullptr;
    // The scanner dialog for one field: its value; stopped set when the
    // user stopped scanning. Empty: stopped at once.
    std::function<QString(const QString &field, bool &stopped)> Scan;
    // The time for stamps; empty: the system clock.
    std::function<QDateTime()> Now;
    // The window's views of the run: a status line added, the list
    // emptied, the tray picture (0 paused, 3 waiting, 4 busy), the preview.
    std::function<void(const QString &line)> StatusAdded;
    std::function<void()> StatusCleared;
    std::function<void(int image)> TrayImage;
    std::function<void(const QImage &preview)> Preview;
    // Processing was halted after a failed script (HALTONERROR), once
    // HaltRequested has run: the window and the tray say so.
    std::function<void()> Halted;
    // A run ended, however it ended (done, failed, cancelled, loaded only),
    // and no longer counts as running: the main window shows the job, the
    // text list and the print values the run left.
    std::function<void()> RunEnded;
};

// Another printer service for every interpreter (tools); nullptr: the
// program's printers.
void SetDefaultAutoJobPrinter(TAutoJobPrinter *printer);

// The job editor's choices; the process keeps them for the program's run.
struct TAutoJobEdit {
    bool UseLayoutFile = true;
    bool UseTextList = true;
    bool UseComments = true;
    bool UseTabFormat = true;
    bool UseCopies = true;
    bool UsePrinter = false;
    bool UseJobData = true;
    bool UsePlaceholder = false;
    bool UseSeparator = true;
    bool UseSymbolFile = false;
    bool UseScanColumn = false;
    bool HasTextFields = false;
    bool HasGraphicFields = false;
    bool HasSymbolFields = false;
    bool HasScanFields = false;
    QString Separator = QStringLiteral("\t");
    QString SymbolFile;
    QString Placeholder = QStringLiteral("#data_placeholder");
    QString PrinterKey;
    int ScanColumn = 1;
    int Copies = 1;
    QStringList ScriptLines;
};

// The named Auto-Job fields of a job of one type (0 text, 1 graphic,
// 2 symbol, 3 scan), the plate skipped; a field's Placeholder is the value
// scripts write for it. A name its field line cannot carry is left out.
std::vector<TBMObject *> AutoJobFields(TBMJob &job, int type);

// The layout a ":#layoutfile" value names: a bare or relative name below
// the jobs folder, a full path when it lies inside the jobs or the layouts
// folder (links followed, as ConfineScriptPath). Empty when it lies
// elsewhere, so no script reads or saves back a job outside them.
QString AutoJobLayoutPath(const QString &value);
// The job's file name as the editor's script names its layout: a full path
// without "." and ".." steps, so that one leading into the jobs or layouts
// folder is taken there; a bare name stays as it is.
QString ScriptLayoutName(const QString &jobFileName);

// The file a save dialog takes in an unattended run: the folder it offers
// (the machine's send folder; relative ones below the data folder), the
// job's name and the extension of its filter, numbered " 2", " 3", ... when
// that name is taken.
QString UnattendedSaveFileName(const TSaveFileRequest &request, const QString &jobFileName);

// Where a claimed script went.
enum class ScriptOutcome { NotFound, Printed, Failed };

class TAutoJobProcess {
public:
    TAutoJobProcess();
    ~TAutoJobProcess();

    TAutoJobServices Services;

    // Set by the caller before a run: the script's name in the watched folder.
    QString JobFile;
    QString LayoutFile;      // the layout of the last ":#layoutfile"
    QString ScanValue;       // "@SCAN" in data lines; emptied after every run
    bool UseScanRow = false; // ":#textdata" first adds ScanValue as a row
    QString ArchivedFile;    // where the last filed script went
    TAutoJobEdit EditSettings;

    // EditSettings, the current job's fields and the text list as script
    // lines into EditSettings.ScriptLines.
    void BuildJobScript();

    // Set while a run is in progress (the polling thread reads it).
    std::atomic<bool> *BusyFlag = nullptr;
    // A run is in progress (events run between its data lines); a second
    // one is refused meanwhile.
    bool Running() const { return m_running; }

    // Runs the script at path on the current job, output at every print
    // line. False when the script is missing or unreadable, a layout does
    // not load, a line is wrong (named in the status list) or a print did
    // not complete. The script file itself is not moved.
    bool ProcessJobFile(const QString &path, bool suppressProtocol);
    // The same interpretation without output, so that the layout and the
    // data end up in the main window.
    bool LoadJobFile(const QString &path, bool suppressProtocol);

    // The polling thread's step: claims JobFile of the watched folder into
    // "Processing/", runs it with the protocol and files it away. A failure
    // with HALTONERROR calls HaltRequested.
    ScriptOutcome ProcessNextJob();
    // The polling thread's hand-over of a script found as name: the status
    // list starts afresh with the two lines announcing it, then
    // ProcessNextJob. NotFound, the script left in the folder, while a run
    // is in progress or the user is at work.
    ScriptOutcome ProcessFoundScript(const QString &name);
    // Set by the main window: the user is at work there (a window of theirs
    // open over it, a command of theirs running, a press or drag held on the
    // drawing surface). Scripts that arrive on their own (folder, serial
    // line, recovered) wait meanwhile; the user's own runs do not. Empty:
    // never.
    std::function<bool()> UserAtWork;
    bool UserIsAtWork() const { return UserAtWork && UserAtWork(); }
    std::function<void()> HaltRequested;
    // Runs a script that already lies in "Processing/" (the serial
    // reception writes there) and files it away like ProcessNextJob.
    ScriptOutcome RunClaimedScript(const QString &processingPath);
    // A script of the user's windows (editor, manual entry, list tool):
    // written into "Processing/" under a free name from name, run there with
    // the protocol step suppressed and filed away like every script. Its
    // failure does not halt the polling thread. NotFound when the script
    // could not be written (a status line says why) or a run is in progress.
    ScriptOutcome RunUserScript(const QByteArray &script, const QString &name);
    // A saved script run so, SAVEJOBONPRINTING set for the run; NotFound
    // when it cannot be read.
    ScriptOutcome RunSavedScript(const QString &path, bool saveJobOnPrinting);

    // When processing starts: scripts left in "Processing/" (the program
    // was killed or crashed) go back to the watched folder behind the
    // scripts waiting there, each with a status line; a label may print
    // twice, never not at all. Only a script whose run crashed the program
    // itself (a fatal signal, noted while it ran) goes to "Fehler/" instead,
    // so that it does not crash every restart. The number put back; putBack
    // gets their names in the watched folder.
    int RecoverClaimedScripts(QStringList *putBack = nullptr);

    // The open job, when it is the user's and has changes not saved, saved
    // as a recovery copy below the data folder ("Wiederherstellung/", named
    // with one date stamp) with a status line; the copy's path, empty when
    // there was nothing to keep or it failed (a status line says why). A
    // script's layout replaces the job only after it. The job a script left
    // open (filled, printed, not saved) is not the user's, unless the user
    // changed it after the run.
    QString KeepUnsavedJob();

    // The output with SAVEJOBONPRINTING off for the call.
    OutputResult OutputWithoutSaving();

    // A row for the text list; false (and a status line) when the list is
    // full (65,535 rows) or the line has more than 16,384 parts, which are
    // then cut off.
    bool AddDataRow(const QString &line, const QString &separator);
    bool AddScanRow(const QString &line, const QString &separator);
    void SetTextField(const QString &name, const QString &value);
    void SetGraphicField(const QString &name, const QString &file);
    void ClearTextFields();

    // The status list of the current run (the protocol's lines).
    const QStringList &StatusLines() const { return m_status; }
    void AddStatus(const QString &line);
    void ClearStatus();

    // Folders below the watched folder.
    static QString ProcessingFolder();
    static QString PrintedFolder();
    static QString ErrorFolder();
    // "dd-mm-yyyy hh-mm"
    static QString Stamp(const QDateTime &time);
    // folder/stamp + " " + name, or folder/stamp + " n " + name for the
    // first n from 2 on that is free.
    static QString FreeStampedName(const QString &folder, const QString &stamp, const QString &name);
    // folder/name, or folder/n + " " + name for the first n from 2 on that is free.
    static QString FreeName(const QString &folder, const QString &name);

private:
    struct Run;
    bool Execute(const QString &path, bool suppressProtocol, bool loadOnly);
    // The row added, or why not (the reason as a status text). Columns
    // with a caption in captions keep it as header.
    QString AppendRow(const QString &line, const QString &separator, int plainColumn,
                      const QStringList &captions = {});
    // Lets pending events run when the slice is used up.
    void LetEventsRun(QElapsedTimer &slice);
    QDateTime Now() const;
    TAutoJobPrinter &Printer();
    QString InsertSymbolFile(Run &run, QString name);
    void WriteProtocol(Run &run);
    bool LoadLayout(Run &run, const QString &file);
    ScriptOutcome FileAway(const QString &processingPath, bool ok, bool mayHalt = true);
    // A failed script with HALTONERROR: polling paused, then the views told.
    void Halt();
    // A claimed script run without anyone at the screen: messages go to the
    // status list, save dialogs take a free name in the folder they offer.
    bool RunUnattended(const QString &path);

    QStringList m_status;
    bool m_running = false;
    // The job open is one a script loaded: set by a loaded layout, and the
    // name the run left it under, so that a job the user opened since
    // (under another name) counts as the user's again.
    bool m_layoutLoaded = false;
    QString m_scriptsJobName;
    // The digest of that job as the run left it: a change since is the user's.
    QByteArray m_scriptsJobDigest;
};

} // namespace lx
