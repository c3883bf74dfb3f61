/*
 * Merges the PDF files of several docs folders into one list by category and shows the pages of
 * one chosen document. Subfolders of the docs folders are the categories; names are compared
 * without regard to case, and the folder listed first wins when a name occurs twice. SetCategory
 * rebuilds the document list, and the indexes given to DocumentPath and Show refer to that list.
 * Show opens a renderer, on which paging and RenderPage then work. CopyIntoDocs adds a folder to
 * the first docs folder and reloads the list.
 */
#include "pdf/help_doc_center.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <map>

#include "i18n/user_file_message.h"
#include "pdf/pdf_renderer.h"
#include "platform/atomic_file.h"
#include "platform/user_file_read.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

constexpr double kPreviewDpi = 150.0;
// Each document is copied through memory: manuals and data sheets are a
// few megabytes, scanned ones some hundred.
constexpr qint64 kDocumentMaxBytes = qint64(512) << 20;

// A subfolder of parent by name, found without regard to case (folders
// brought over from Windows); the exact name when none exists.
QString ChildFolder(const QString &parent, const QString &name)
{
    const QDir dir(parent);
    for (const QString &entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(name);
}

// A file named just ".pdf" is refused, so cutting off four characters always leaves a name.
bool IsPdfName(const QString &name)
{
    return name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && name.size() > 4;
}

} // namespace

// A folder that is missing under its exact name is looked up beside it in another case, "docs" for
// "DOCS". One that is not found at all stays in the list and simply yields no entries.
THelpDocuments::THelpDocuments(QStringList docsFolders)
{
    for (const QString &folder : docsFolders) {
        const QFileInfo info(folder);
        m_docs << (info.isDir() ? folder : ChildFolder(info.path(), info.fileName()));
    }
    LoadDocList();
}

THelpDocuments::~THelpDocuments() = default;

QStringList THelpDocuments::DefaultDocsFolders()
{
    // The order matters: the user's folder comes first, so its documents hide equally named ones
    // of the program, and CopyIntoDocs writes there.
    return {QDir(UserDataDir()).filePath(QStringLiteral("DOCS")), QDir(ProgramDir()).filePath(QStringLiteral("DOCS"))};
}

QStringList THelpDocuments::CategoryFolders() const
{
    // Case-folded name -> name as first found.
    std::map<QString, QString> names;
    for (const QString &docs : m_docs) {
        // emplace keeps the entry already present, so "Pumps" in the first folder and "pumps" in
        // the second give one category, shown as "Pumps". The folded key also sets the sort order.
        for (const QString &entry : QDir(docs).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            names.emplace(entry.toCaseFolded(), entry);
    }
    QStringList out;
    for (const auto &[key, name] : names)
        out << name;
    return out;
}

// Entry 0 stands for the docs folders themselves; category n is entry n - 1 of CategoryFolders.
QStringList THelpDocuments::Categories() const
{
    return QStringList{QStringLiteral("Allgemein")} + CategoryFolders();
}

void THelpDocuments::SetCategory(int index)
{
    const int count = int(CategoryFolders().size());
    // count itself is valid because of the extra entry 0: with three folders 3 is accepted and 4
    // falls back to 0.
    m_category = index < 0 || index > count ? 0 : index;
    LoadDocList();
}

QStringList THelpDocuments::DocumentFolders() const
{
    const QStringList folders = CategoryFolders();
    // The folders are read from disk anew on each call, so the stored category is checked again;
    // one past the end means the docs folders themselves.
    const QString sub = m_category > 0 && m_category <= folders.size() ? folders[m_category - 1] : QString();
    QStringList out;
    for (const QString &docs : m_docs)
        out << (sub.isEmpty() ? docs : ChildFolder(docs, sub));
    return out;
}

void THelpDocuments::LoadDocList()
{
    std::map<QString, QString> names;
    for (const QString &folder : DocumentFolders()) {
        for (const QString &file : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            // The list holds names without the extension: "Guide.pdf" and "guide.PDF" become the
            // single entry "Guide".
            if (IsPdfName(file))
                names.emplace(file.chopped(4).toCaseFolded(), file.chopped(4));
        }
    }
    m_documents.clear();
    for (const auto &[key, name] : names)
        m_documents << name;
}

// Searches the docs folders in the same order as the list was built, so the file found comes from
// the first folder that has the name. Empty for an index out of range or when the file has gone
// since.
QString THelpDocuments::DocumentPath(int index) const
{
    if (index < 0 || index >= m_documents.size())
        return QString();
    const QStringList folders = CategoryFolders();
    const QString sub = m_category > 0 && m_category <= folders.size() ? folders[m_category - 1] : QString();
    const QString wanted = m_documents[index];
    for (const QString &docs : m_docs) {
        const QString folder = sub.isEmpty() ? docs : ChildFolder(docs, sub);
        for (const QString &file : QDir(folder).entryList(QDir::Files)) {
            if (IsPdfName(file) && file.chopped(4).compare(wanted, Qt::CaseInsensitive) == 0)
                return QDir(folder).filePath(file);
        }
    }
    return QString();
}

// The new document is opened and checked before anything is replaced, so after a failure the
// former one stays on show. The message is empty when the index leads to no file.
bool THelpDocuments::Show(int index, QString *error)
{
    const QString path = DocumentPath(index);
    QString message;
    std::unique_ptr<PdfRenderer> renderer = path.isEmpty() ? nullptr : PdfRenderer::Open(path, &message);
    if (!renderer || renderer->PageCount() < 1) {
        if (error)
            *error = message;
        return false;
    }
    m_renderer = std::move(renderer);
    m_path = path;
    m_pageCount = m_renderer->PageCount();
    m_page = 1;
    return true;
}

void THelpDocuments::PreviousPage()
{
    if (m_renderer)
        m_page = std::max(1, m_page - 1);
}

void THelpDocuments::NextPage()
{
    if (m_renderer)
        m_page = std::min(m_pageCount, m_page + 1);
}

// Refuses a page out of range and keeps the current one, where the previous and next steps stop at
// the ends.
bool THelpDocuments::GoToPage(int page)
{
    if (!m_renderer || page < 1 || page > m_pageCount)
        return false;
    m_page = page;
    return true;
}

void THelpDocuments::ZoomIn()
{
    // The zoom is counted in whole tenths from 4 to 10, which avoids the drift of repeated
    // additions of 0.1.
    m_zoomTenths = std::min(10, m_zoomTenths + 1);
}

void THelpDocuments::ZoomOut()
{
    m_zoomTenths = std::max(4, m_zoomTenths - 1);
}

QImage THelpDocuments::RenderPage()
{
    if (!m_renderer)
        return QImage();
    return m_renderer->Render(m_page, kPreviewDpi * Zoom());
}

// Works in two passes: the first checks and lists all files, the second writes. False without an
// error text means no valid folder or a declined question.
bool THelpDocuments::CopyIntoDocs(const QString &folder, const std::function<bool(int replaced)> &askReplace,
                                  QString *error)
{
    if (m_docs.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QFileInfo source(folder);
    QString target = m_docs.first();
    // A folder itself named DOCS is merged into the docs folder; another one becomes a subfolder
    // and so a category: "a/b.pdf" from "Pumps" goes to "Pumps/a/b.pdf".
    if (source.fileName().compare(QLatin1String("DOCS"), Qt::CaseInsensitive) != 0)
        target = QDir(target).filePath(source.fileName());

    // Every file with its target; the question comes before anything is written.
    QList<std::pair<QString, QString>> files;
    int replaced = 0;
    // Takes files of every type, hidden ones and those in subfolders included.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // A file that would not be copied stops the copy before anything is written.
        QString reason;
        if (const UserFileProblem problem = CheckUserFile(file, kDocumentMaxBytes, &reason);
            problem != UserFileProblem::None) {
            if (error)
                *error = UserFileRefusalText(file, problem, reason, kDocumentMaxBytes);
            return false;
        }
        const QString to = QDir(target).filePath(QDir(folder).relativeFilePath(file));
        if (QFileInfo::exists(to))
            ++replaced;
        files.append({file, to});
    }
    // Without a callback existing files are replaced unasked.
    if (replaced > 0 && askReplace && !askReplace(replaced))
        return false;

    for (const auto &[from, to] : files) {
        // Reading can still fail after the first pass, as the file may have changed in between.
        // Files already written before such a failure stay in place.
        const TUserFileRead in = ReadUserFile(from, kDocumentMaxBytes);
        if (!in) {
            if (error)
                *error = in.Problem == UserFileProblem::Unreadable
                             ? QDir::toNativeSeparators(from) + QStringLiteral(": ") + in.Reason
                             : UserFileRefusalText(from, in, kDocumentMaxBytes);
            return false;
        }
        QString message;
        if (!QDir().mkpath(QFileInfo(to).path())) {
            if (error)
                *error = QDir::toNativeSeparators(QFileInfo(to).path());
            return false;
        }
        if (!WriteFileAtomically(to, in.Bytes, &message)) {
            if (error)
                *error = QDir::toNativeSeparators(to) + QStringLiteral(": ") + message;
            return false;
        }
    }
    LoadDocList();
    return true;
}

} // namespace lx
