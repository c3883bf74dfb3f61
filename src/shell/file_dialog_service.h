#pragma once
// The program's file dialogs behind one small service: a command fills a
// request (title, filter, folder, proposed name, extras) and gets back what
// the user chose. The window library installs the Qt dialogs; tests install
// a service that answers from a script. Without an installed service every
// dialog counts as cancelled, so nothing waits for a user who is not there.
//
// Also here: what the open dialog's preview shows of a job or layout file,
// read without touching the program's state.
#include <QImage>
#include <QString>
#include <QStringList>

namespace lx {

enum class FileDialogKind { Open, Save };

struct TFileDialogRequest {
    FileDialogKind Kind = FileDialogKind::Open;
    // Which of the program's dialogs: "SaveAsDialog1", "ExtOpenDialog",
    // "SymbolSaveDialog", "SymbolOpenDialog", "ImportOpenDialog".
    QString Name;
    QString Title;
    // Pairs of description and patterns separated by "|":
    // "Job file|*.qxf|Layout file|*.tlf"; patterns of one pair by ";".
    QString Filter;
    int FilterIndex = 1;        // 1-based
    QString InitialFolder;
    QString FileName;           // proposed; empty: none
    QString DefaultExtension;   // without the dot; added to a typed name without one
    bool OverwritePrompt = false;
    // The save-as-job dialog's check box "Backup vor Speichern erstellen",
    // always offered unchecked.
    bool BackupCheckBox = false;
    // The preview panel of job and layout files.
    bool JobPreview = false;
    // The preview of symbol files ("Vorschau" and the symbol's picture).
    bool SymbolPreview = false;
};

struct TFileDialogAnswer {
    bool Accepted = false;
    QString FileName;           // the full path chosen
    int FilterIndex = 1;        // 1-based, of the filter chosen
    bool BackupChecked = false;
};

class TFileDialogService {
public:
    virtual ~TFileDialogService() = default;
    virtual TFileDialogAnswer Run(const TFileDialogRequest &request) = 0;
};

// The service in use.
TFileDialogService &FileDialogs();
// Installs service (nullptr: the one that cancels) and returns the one it
// replaces. The caller keeps ownership while it is installed.
TFileDialogService *SetFileDialogService(TFileDialogService *service);

// The filter's pairs as Qt name filters: "Job file (*.qxf)". A description
// that already ends in its patterns in brackets gets them once more; Qt
// reads the last brackets.
QStringList FileDialogNameFilters(const QString &filter);
// The name with ".ext" added when it has no extension (ext without the dot).
QString WithDefaultExtension(const QString &fileName, const QString &extension);

// What the header of a job or layout file tells about it.
struct TJobHeaderPreview {
    QStringList InfoLines; // 0 customer, 1 date, 2 material, 3 price, 4.. comment
    QImage Preview;        // null when the file has none
};

// Reads the header of the file into a scratch job: the options, the grid,
// the sheet settings, the default object, the text list and the main
// window's preview picture stay as they are. False, with the reason in
// error, when the file cannot be read or is no job or layout file.
bool ReadHeader(const QString &path, TJobHeaderPreview &preview, QString *error = nullptr);

// The 76 x 76 picture the symbol open dialog shows for path: a ".bms" file
// (any case) that exists shows its stored preview at (3, 3) on white, or,
// with showPreview off, the window colour; anything else, a missing or a
// damaged file, white. Reads the preview alone; the job is never touched.
inline constexpr int SymbolPreviewSide = 76;
QImage SymbolPreviewPicture(const QString &path, bool showPreview, const QColor &window);

} // namespace lx
