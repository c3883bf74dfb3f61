#pragma once
// Saves go to a temporary file beside the target and are renamed over it,
// so a failed save leaves the old file as it was.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace lx {

// A file-size limit (ulimit -f) would kill the program with SIGXFSZ in the
// middle of a save; ignored, the write fails with "File too large" and the
// save reports it like a full disk. Called once at start; every write below
// makes sure of it too, unless a handler of its own was installed.
void IgnoreFileSizeLimitSignal();

// A save that was killed leaves its temporary file (".<name>.ludex-XXXXXX",
// the mark tells this program's from other hidden files) beside the target.
// Removes those of path that no save still writing holds (a writer locks
// its file from the start), whatever their age; the number removed. Files
// without the mark are never removed. A folder in which a batch of staged
// files is under way is left alone: those files are written by name and
// held through their folder.
int RemoveStaleTemporaries(const QString &path);
// The same for every target in folder whose file name isTarget accepts:
// one look at the folder for the many files of a run.
int RemoveStaleTemporariesIn(const QString &folder, const std::function<bool(const QString &targetName)> &isTarget);
// The same in a work folder of this program's (AtomicFileWriter's): only
// when a real folder stands under that name; a link is not followed.
int RemoveStaleTemporariesInWorkFolder(const QString &workFolder,
                                       const std::function<bool(const QString &targetName)> &isTarget);

// A name filter (QDir) for the temporary files of targetName.
QString TemporaryNameFilter(const QString &targetName);

// Tests only: called with a temporary file's name between its making and
// its lock, where another program's clean-up may come upon it.
void SetTemporaryMadeHook(std::function<void(const QString &temporary)> hook);

// Returns false and fills error (when given) on failure; the target is untouched then.
// The error names the file and the system's reason ("No space left on device").
bool WriteFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// A new file: written and synced under a temporary name, then put in place
// only when nothing is there (never replacing). Exists: the name is taken,
// nothing written. Where the file system cannot do that, the file is
// created exclusively and written in place.
enum class NewFileResult { Written, Exists, Failed };
NewFileResult WriteNewFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// Many files at once (e.g. the pages of a split): all are written and
// flushed first, then renamed, so one failed write leaves every target as
// it was. A failed rename part-way leaves the files renamed before it.
// failed gets the index of the file that failed (-1 for a flush).
bool WriteFilesAtomically(const QList<QPair<QString, QByteArray>> &files, QString *error = nullptr,
                          qsizetype *failed = nullptr);

// The files of one run, each written by someone else (a PDF writer) into a
// temporary file beside its target. Commit makes them all durable with one
// sync per file system and only then renames them over their targets, so
// each target is either its old file or the whole new one; a batch
// destroyed without Commit removes its temporary files. While it has files
// staged the batch holds their folders, so that no clean-up removes them.
class StagedFileBatch {
public:
    StagedFileBatch();
    ~StagedFileBatch();
    StagedFileBatch(const StagedFileBatch &) = delete;
    StagedFileBatch &operator=(const StagedFileBatch &) = delete;

    // An empty temporary file beside target, to be written by its path;
    // empty (and error) when it cannot be made.
    QString Stage(const QString &target, QString *error = nullptr);
    // Drops a staged file: removed, its target left alone.
    void Discard(const QString &staged);
    // Syncs, then renames every staged file over its target; the targets
    // renamed, in staging order, go to committed. False (and error) when
    // anything failed: the files not renamed are removed.
    bool Commit(QStringList *committed = nullptr, QString *error = nullptr);
    bool Empty() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// One file written piece by piece, so that a large file need not stand
// whole in memory. Nothing replaces the target before commit() succeeds; a
// writer destroyed without it removes its temporary file. With a
// workFolder (a folder inside the target's, so on its file system) the
// temporary file is made there, the folder made when missing (also when
// another program removed it meanwhile), and a clean-up of that folder
// need not look at the target's. The work folder is used only where a real
// folder of the target's file system stands under its name (a link, a file
// or a pipe there is neither followed nor removed: open() fails with
// "<workFolder>: Not a directory"), and its file is reached through it.
// A writer made for commitNew only (placesNew) takes whatever stands under
// the target's name at open() (a folder, a pipe, a link) for a name taken,
// to be passed by commitNew, not for a target it cannot replace.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString &path, const QString &workFolder = {}, bool placesNew = false);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    // Creates the temporary file; false (and error) when it cannot be made.
    bool open(QString *error = nullptr);
    // The temporary file while open, for a writer that opens it by its name
    // (a PDF engine); commit() syncs and renames what it wrote.
    QString temporaryPath() const;
    // The temporary file's descriptor while open (-1 otherwise), kept by the
    // writer (not to be closed): it reaches that very file whatever comes to
    // stand under its name or its folder's name.
    int descriptor() const;
    // A failed write is kept and reported by commit(); later writes are skipped.
    void write(const char *data, qsizetype size);
    // Syncs and renames over the target; false (and error) when anything
    // failed, the target then unchanged.
    bool commit(QString *error = nullptr);
    // Syncs and puts the file in place without ever replacing one: under
    // the target's name (as given, a link not followed) where nothing is
    // there, else under the name next gives for the name found taken, and
    // so on (an empty name gives up). placed gets the name the file took.
    // False (and error) when anything failed or no name was free; no file
    // was replaced then either.
    bool commitNew(const std::function<QString(const QString &taken)> &next, QString *placed,
                   QString *error = nullptr);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace lx
