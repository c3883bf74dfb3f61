#pragma once
// The article-number list: every job file below a folder gets one line in
// a list file named after its plate size ("WWWWLLLL.set", whole
// millimetres), with its path below the folder, its exact plate size and
// its job-info lines. Only the header and the plate of each job are read,
// into a job of the list's own.
#include <QString>
#include <QStringList>

#include <functional>

namespace lx {

class TBMJob;

// The folder with a trailing "/", then, when recursive, each subfolder the
// same way, depth first.
void CollectFolders(const QString &folder, bool recursive, QStringList &result);
// Regular files (links followed) of folder matching mask (subfolders first
// when recursive); pipes, devices and sockets are left out.
void FindFiles(const QString &folder, const QString &mask, bool recursive, QStringList &result);
// Width and length in model units (1/100 mm), each as whole millimetres
// (truncated) of at least four digits, then ".set".
QString SetFileName(int width, int length);
// path below searchPath # width # length # info lines 1-4 [# 5, 6, 7 when
// the job has more than 5, 6, 7 of them].
QString ArticleLine(const QString &file, const QString &searchPath, const TBMJob &job);

class TArticleNoList {
public:
    QString SearchPath;
    QString ExportPath;
    bool DeleteExisting = true;
    // Progress lines as the window's memo shows them.
    std::function<void(const QString &line)> Log;
    // Old lists go here when DeleteExisting; the desktop trash unless replaced.
    std::function<bool(const QString &path)> Trash;

    // Lines are gathered per list file and each file is written once, whole,
    // at the end. False with a message when the export folder cannot be
    // made, an old list cannot be put away, a list already there cannot be
    // read or a list cannot be written.
    bool Run(QString *error = nullptr);

    int FilesFound() const { return m_files; }
    int JobsRead() const { return m_read; }

private:
    void Say(const QString &line) const;
    int m_files = 0;
    int m_read = 0;
};

} // namespace lx
