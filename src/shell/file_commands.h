#pragma once
// The file commands of the main window: saving the job in the current or an
// older job-file version, as a layout or as a text file; opening jobs
// (foreign *.job files too), layouts and backups; the export in the oldest
// format; symbol files; the imports; a file named on the command line; files
// dropped on the window. The job-file code reads and writes; these commands
// choose the file, the version and the folder, and refresh and ask what
// follows.
//
// Every save route passes the "Save" right, the toolbar's too. An open that
// fails leaves the job as it was, so a later save cannot write an empty job
// over a file. A save never writes a job file over a file of another kind
// (a text export, a layout, a foreign job): a job named so is saved through
// the save-as dialog.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lx {

class TBMJob;

// What the commands ask of the main window. Each hook may be empty.
struct TFileCommandWindow {
    std::function<void()> FitWholePlate;   // the whole plate into the view
    std::function<void()> UpdateFileInfo;  // caption and information bars
    std::function<void()> Repaint;
    std::function<void()> RefreshRulers;
    std::function<void(const QString &name)> ShowFileName; // the file-name label
    // The object-properties window from the (empty) selection and the tool in use.
    std::function<void()> ReloadObjectProperties;
    std::function<void(const QString &printer)> ShowPrinterName;
    std::function<void()> RefreshColumnChoice; // of the text-list printing
    std::function<void()> RefreshPagePreviews; // the PDF page thumbnails, when they are shown
    std::function<void()> RefreshPartList;
    std::function<void()> RefreshTextList;     // the text-list grid shows TextList again
    std::function<void()> UpdatePrintPanel;    // counts, counter and device of the print panel
    std::function<void()> UnmarkAll;
    std::function<void()> LeaveSheetPreview;   // back to the single plate
    std::function<void(bool busy)> SetBusyCursor;
    std::function<void()> ProcessPendingMessages;
    // The caption of a menu item or button, for the notices.
    std::function<QString(const QString &component)> Caption;
};

// Where a drop on the text list writes: the main window's text-list grid.
struct TTextListDropTarget {
    std::function<int()> RowCount;                 // the header row included
    std::function<void(int col, int row)> SetCurrentCell;
    std::function<void(int col, int row, const QString &text)> SetCell;
    std::function<void()> AppendRow;               // InsertTextListRow behind the last row
};

// The neighbours of the commands. The file ones (jobs, layouts, symbols,
// material files, the text lists, the printer) default to the program's
// own. An empty one of the others is a part that is not in the program
// yet: the command says so instead of acting.
struct TFileCommandServices {
    std::function<bool(TBMJob &job)> LoadFromFile;  // job.FileName; shows its own error
    std::function<bool(TBMJob &job, const QString &targetTag)> SaveToFile;
    std::function<bool(TBMJob &job)> SaveBackup;
    std::function<bool(TBMJob &job)> SaveAsLayout;  // to job.FileName
    std::function<bool(TBMJob &job, const QString &path)> SaveSymbol;
    std::function<bool(TBMJob &job, const QString &path)> LoadSymbol;
    std::function<bool(TBMJob &job, const QString &path)> ReadMaterialFile;
    // True when an old barcode object was changed.
    std::function<bool(TBMJob &job)> ConvertOldBarcodeObjects;
    std::function<void()> ShowLayoutTemplateWindow;
    // The graphics importers, chosen by the path (DXF, EPS, the filter window).
    std::function<void(const QString &path)> ImportGraphics;
    // Asks the import options, then imports; false when they were cancelled.
    std::function<bool(const QString &path)> ImportEngravingData;
    // The text list from its backup, and a reset of it.
    std::function<void()> RestoreTextList;
    std::function<void()> ResetTextList;
    // True when the opened job brought a text list with data.
    std::function<bool()> SavedTextListHasContent;
    // The printer stored in the job made current (or, when it is not
    // installed, the current one kept).
    std::function<void(TBMJob &job, const QString &currentPrinter)> SelectJobPrinter;
    std::function<TTextListDropTarget()> TextListDropTarget; // empty: no text list yet
    std::function<int(const QString &pdfPath)> PdfPageCount; // empty: no PDF part list yet
};

// The job-file version tags the commands write.
inline constexpr const char *VersionTag186 = "LUDEX/BM3.0/BUILD-403"; // "V 1.86"
inline constexpr const char *VersionTag260 = "LUDEX/BM3.0/BUILD-405"; // "V 2.60"
inline constexpr const char *ExportVersionTag = "LUDEX/BM2.0/BUILD327";

// Where files are dropped.
struct TDropPlace {
    bool TextList = true; // else the PDF part list
    int Col = -1;
    int Row = -1;         // -1: outside the grid's cells
};

class TFileCommands {
public:
    explicit TFileCommands(TFileCommandWindow window = {}, TFileCommandServices services = {});
    ~TFileCommands();

    TFileCommandWindow Window;
    TFileCommandServices Services;

    // Set until the first confirmed open or save dialog (and a command-line
    // open); with USECURRENTDIR the dialogs that honour it start in their
    // option folder until then.
    bool FirstFileDialog = true;
    // Set when the open command's dialog was confirmed.
    bool JobOpenConfirmed = false;
    // The text-list page is the active page of the list pages.
    bool TextListTabActive = true;
    // The folder the last confirmed dialog ended in: the "current folder"
    // of USECURRENTDIR. Starts as the process's working folder.
    QString CurrentFolder;

    // The folder a dialog starts in: its option folder, or with
    // USECURRENTDIR the current folder (for a dialog that honours
    // FirstFileDialog only once that is cleared).
    QString InitialFolder(const QString &optionFolder, bool honoursFirstDialog) const;

    // ---- saving ----
    bool Speichern2Click();        // menu: the version of TargetVersionTag
    bool SaveTBXItemClick();       // toolbar: the version of SAVEAS186/SAVEAS260
    bool SaveAsJobClick();
    void SaveAsLayoutClick();
    void SaveAsTextClick();
    void ExportItemClick();
    void SaveSymbolFileMenuItemClick();

    // ---- opening ----
    void OpenTBXItemClick();
    void OpenLayoutClick();
    void LoadBackupTBXItemClick();
    void OpenSymbolFileMenuItemClick();
    // A file named on the command line; one that does not exist opens nothing.
    void OpenCommandLineFile(const QString &path);
    // The window shows the job open now as an open leaves it: rulers,
    // object properties, text list, information bar, print panel, page
    // previews, surface and part list. For a job replaced or changed behind
    // the window (an Auto-Job run).
    void ShowCurrentJob();

    // ---- imports and drops ----
    void ImportTBXItemClick();
    void ImportEngravingDataTBXItemClick();
    void HandleDropFiles(const QStringList &files, const TDropPlace &place);

private:
    bool CheckRight(const char *command) const;
    bool AskSaveBeforeOpen();
    bool IsNamed(const TBMJob &job) const;
    bool WriteJob(TBMJob &job, const QString &targetTag, bool withBackup);
    // Empties the job and reads path into it. False when the file was
    // refused: the job is then as it was before.
    bool OpenInto(TBMJob &job, const QString &path, bool foreign, bool resetTextLists);
    void PostOpenSteps(TBMJob &job, const QString &path, bool backup);
    void FinishOpen(bool thumbnails, bool repaint);
    void ShowOpenedJob(bool thumbnails, bool repaint);
    void DeleteGeneratedObjects(TBMJob &job);
    void NoteFolderOf(const QString &path);
    // The save dialog of the "save as" commands: proposes the job's name when
    // it has the extension, notes the folder, and refuses another extension
    // with text 34. Empty when cancelled or refused.
    // The open dialog with job preview of the open commands; empty when cancelled.
    QString AskOpenName(const QString &filter, const QString &initialFolder);
    QString AskSaveName(const TBMJob &job, const QString &filter, const QString &extension,
                        const QString &initialFolder);
    void SayNotAvailable(const QString &component) const;
    void Busy(bool on) const;
    void Call(const std::function<void()> &hook) const;
    bool DropOnTextList(const QStringList &files, int col, int row);
    bool DropOnPartList(const QStringList &files);

    // The printer in force when an open began: what the job keeps when its
    // own is not wanted or not installed.
    QString m_printerBeforeOpen;
};

// The commands of the main window; null while there is none.
extern std::unique_ptr<TFileCommands> FileCommands;

// The 70 x 70 preview a job file stores: the plate in its colour with the
// job's objects, fitted into the picture. A job other than CurrentJob, or a
// program without its painter, gets a white picture.
QImage DrawJobPreview(const TBMJob &job);

} // namespace lx
