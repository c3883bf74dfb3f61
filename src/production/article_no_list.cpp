#include "production/article_no_list.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include "autojob/script_text.h"
#include "files/job_file.h"
#include "i18n/language_text_store.h"
#include "i18n/user_file_message.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "output/output_services.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/user_file_read.h"
#include "render/paint_flags.h"

namespace lx {

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString WithSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The folders already walked, by their real path: a folder link back up
// the tree (or two that point at each other) is walked once, not forever.
using Visited = QSet<QString>;

bool FirstVisit(const QString &folder, Visited &visited)
{
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return false; // a dangling link
    if (visited.contains(real))
        return false;
    visited.insert(real);
    return true;
}

QStringList SubFolders(const QString &folder)
{
    // The file system's order, as a directory listing gives it. Folders
    // only: a pipe or a device (which a listing of system entries brings
    // along) is no folder to look into.
    QStringList out;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        const QString sub = it.next();
        if (it.fileInfo().isDir())
            out << sub;
    }
    return out;
}

void CollectFolders(const QString &folder, bool recursive, QStringList &result, Visited &visited)
{
    result << WithSlash(folder);
    if (!recursive)
        return;
    for (const QString &sub : SubFolders(folder))
        if (FirstVisit(sub, visited))
            CollectFolders(sub, true, result, visited);
}

void FindFiles(const QString &folder, const QString &mask, bool recursive, QStringList &result, Visited &visited)
{
    if (recursive)
        for (const QString &sub : SubFolders(folder))
            if (FirstVisit(sub, visited))
                FindFiles(sub, mask, true, result, visited);
    QDirIterator it(folder, {mask}, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        // A pipe or a device named like a job is no job: opening it could
        // wait for good, reading it never end.
        const QString file = it.next();
        if (IsRegularFile(file))
            result << file;
    }
}

// "#" separates the fields of a list line and a line break ends it.
bool BreaksListLine(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('#') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

QString Padded(int units)
{
    // div: whole millimetres, truncated.
    const int mm = units / 100;
    return mm < 0 ? QLatin1Char('-') + QString::number(-mm).rightJustified(4, QLatin1Char('0'))
                  : QString::number(mm).rightJustified(4, QLatin1Char('0'));
}

QByteArray EncodeList(const QStringList &lines)
{
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Windows-1252 as the lists always were; UTF-8 with its mark for names it cannot hold.
    const QByteArray ansi = EncodeCodePage(CodePage::Cp1252, text);
    if (DecodeCodePage(CodePage::Cp1252, ansi) == text)
        return ansi;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// A list of a million jobs is some 100 MB.
constexpr qint64 kMaxListBytes = 256ll * 1024 * 1024;

// The lines of a list already there; none when there is none. False with
// the message when it is there but cannot be read: it is not written over.
bool ReadList(const QString &path, QStringList &lines, QString *error)
{
    lines.clear();
    if (!QFileInfo::exists(path))
        return true;
    const TUserFileRead read = ReadUserFile(path, kMaxListBytes);
    if (!read) {
        SetError(error, UserFileRefusalText(path, read, kMaxListBytes));
        return false;
    }
    QString text = DecodeScriptBytes(read.Bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

} // namespace

void CollectFolders(const QString &folder, bool recursive, QStringList &result)
{
    Visited visited;
    FirstVisit(folder, visited);
    CollectFolders(folder, recursive, result, visited);
}

void FindFiles(const QString &folder, const QString &mask, bool recursive, QStringList &result)
{
    Visited visited;
    FirstVisit(folder, visited);
    FindFiles(folder, mask, recursive, result, visited);
}

QString SetFileName(int width, int length) { return Padded(width) + Padded(length) + QStringLiteral(".set"); }

QString ArticleLine(const QString &file, const QString &searchPath, const TBMJob &job)
{
    const TBMObject &plate = job.Plate();
    QStringList fields{QDir(searchPath).relativeFilePath(file), QString::number(plate.Width),
                       QString::number(plate.Height)};
    for (int i = 0; i < 4; ++i)
        fields << job.JobInfo.value(i);
    for (int i = 4; i < 7; ++i)
        if (job.JobInfo.size() > i + 1)
            fields << job.JobInfo.value(i);
    return fields.join(QLatin1Char('#'));
}

void TArticleNoList::Say(const QString &line) const
{
    if (Log)
        Log(line);
}

bool TArticleNoList::Run(QString *error)
{
    m_files = 0;
    m_read = 0;
    const QDir exportDir(ExportPath);
    if (!exportDir.exists() && !QDir().mkpath(ExportPath)) {
        SetError(error, Text(89993).arg(QDir::toNativeSeparators(ExportPath)));
        return false;
    }
    if (DeleteExisting) {
        const auto trash = Trash ? Trash : [](const QString &path) { return OutputServices().Trash(path); };
        for (const QString &name : exportDir.entryList({QStringLiteral("*.set")}, QDir::Files)) {
            const QString path = exportDir.filePath(name);
            if (!trash(path)) {
                SetError(error, Text(89992).arg(QDir::toNativeSeparators(path)));
                return false;
            }
        }
    }
    Say(Text(89985));
    QStringList folders;
    CollectFolders(SearchPath, true, folders);
    Say(QStringLiteral(" "));
    QStringList files;
    for (const QString &folder : std::as_const(folders)) {
        QStringList found;
        FindFiles(folder, QStringLiteral("*.qxf"), false, found);
        Say(Text(89986) + QDir::toNativeSeparators(folder));
        Say(Text(89987) + QString::number(found.size()));
        Say(QStringLiteral(" "));
        files << found;
    }
    m_files = int(files.size());
    Say(QStringLiteral(" "));
    Say(Text(89988) + QString::number(files.size()));
    Say(QStringLiteral(" "));
    Say(Text(89989));

    // Busy as during an output while the jobs are read.
    struct Busy {
        decltype(PaintFlags.OutputRunning) saved = PaintFlags.OutputRunning;
        Busy() { PaintFlags.OutputRunning = true; }
        ~Busy() { PaintFlags.OutputRunning = saved; }
    } busy;
    QMap<QString, QStringList> lists;
    // One job of the list's own, reused: the open job is never touched.
    TBMJob job;
    for (const QString &file : std::as_const(files)) {
        if (BreaksListLine(QDir(SearchPath).relativeFilePath(file))) {
            Say(Text(99330).arg(QDir::toNativeSeparators(file)));
            continue;
        }
        // The reader's own reason is a technical English one, for support;
        // the memo says in the user's language which file was left out: one
        // the reader refused unread (too large, no file) by its refusal.
        QString refusal;
        UserFileProblem problem = UserFileProblem::None;
        if (!ReadHeaderAndPlate(file, job, &refusal, &problem)) {
            Say(problem == UserFileProblem::TooLarge || problem == UserFileProblem::NotRegular
                    ? refusal
                    : Text(99331).arg(QDir::toNativeSeparators(file)));
            continue;
        }
        ++m_read;
        const TBMObject &plate = job.Plate();
        lists[SetFileName(plate.Width, plate.Height)] << ArticleLine(file, SearchPath, job);
    }

    QList<QPair<QString, QByteArray>> out;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        const QString path = exportDir.filePath(it.key());
        QStringList lines;
        if (!ReadList(path, lines, error))
            return false;
        out.append({path, EncodeList(lines + it.value())});
    }
    QString reason;
    if (!out.isEmpty() && !WriteFilesAtomically(out, &reason)) {
        SetError(error, reason);
        return false;
    }
    Say(QStringLiteral(" "));
    Say(Text(89990));
    return true;
}

} // namespace lx
