/*
 * Finds the files of one kind under a folder, reads them into one table and turns that table into
 * text on disk. Each reader adds rows to a Collection, which accepts rows of unequal length and
 * remembers the widest. When reading ends, normally or at the first failure, the Collection is
 * copied into the grid, which adds column headers and row numbers. Files are taken in the order of
 * the given list, so the order of the rows follows from the folder walk. Saving works on the
 * finished grid alone.
 */
#include "import/text_list_merge.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "files/job_file.h"
#include "i18n/language_text_store.h"
#include "import/table_import.h"
#include "texts/table_sources.h"
#include "platform/atomic_file.h"
#include "platform/workbook_reader.h"

namespace lx {

namespace {

// Numbers of the two messages in the language texts; the English wording stands where each is
// used.
constexpr int TNotSaved = 27629;
constexpr int TBadName = 27630;

// Falls back to the English wording when the language store gives an empty text. A placeholder
// such as %1 stays in the result for the caller to fill with arg().
QString Text(int number, const char16_t *english)
{
    const QString t = LanguagePropertyDialog().GetText(number);
    return t.isEmpty() ? QString::fromUtf16(english) : t;
}

// Without a leading dot, because Walk compares it with QFileInfo::suffix(), the part after the
// last dot: "list.old.DOCX" gives "DOCX" and matches "docx".
QString Suffix(MergeFileType type)
{
    switch (type) {
    case MergeFileType::Word: return QStringLiteral("docx");
    case MergeFileType::Excel: return QStringLiteral("xlsx");
    default: return QStringLiteral("qxf");
    }
}

void Walk(const QString &folder, const QString &suffix, bool subfolders, QStringList &out)
{
    QStringList dirs;
    QStringList files;
    QDirIterator it(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Tested before the folder check, so that a link to a parent folder cannot send the
        // recursion round in circles.
        if (info.isSymLink())
            continue;
        if (info.isDir())
            dirs.append(info.filePath());
        else if (info.isFile() && info.suffix().compare(suffix, Qt::CaseInsensitive) == 0)
            files.append(info.filePath());
    }
    // Names that differ only in case compare equal at first; the full path then decides, so
    // "A.qxf" and "a.qxf" keep a fixed order whatever the iterator returns.
    const auto byName = [](const QString &a, const QString &b) {
        const int c = QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    if (subfolders)
        for (const QString &d : dirs)
            Walk(d, suffix, true, out);
    out += files;
}

// Rows collected so far (data cells from column 1), widened as needed.
struct Collection {
    std::vector<QStringList> rows;
    // Starts at 1, so that even a collection of empty rows gets a data column; Widen can raise it
    // but not lower it.
    int cols = 1; // data columns
    // The reference holds only until the next call, since a growing vector may move its rows: fill
    // one row before asking for another.
    QStringList &NewRow()
    {
        rows.emplace_back();
        return rows.back();
    }
    void Widen(int dataCols) { cols = std::max(cols, dataCols); }
};

// Leaves out row 0 and column 0 of the block: 4 columns and 3 rows add 2 rows of 3 cells.
void AddJobTable(const TTextTableBlock &t, Collection &c)
{
    c.Widen(t.Columns - 1);
    for (int r = 1; r < t.Rows; ++r) {
        QStringList &row = c.NewRow();
        for (int col = 1; col < t.Columns; ++col)
            row.append(t.Cell(col, r));
    }
}

void AddWordLines(QStringList lines, const TMergeOptions &o, Collection &c)
{
    if (o.ColumnMode) {
        QStringList &row = c.NewRow();
        row = lines;
        c.Widen(int(row.size()));
        if (o.LastEntryAsHeadline) {
            // The last filled cell, from the last column back to the second, goes first.
            for (int i = int(row.size()) - 1; i >= 1; --i) {
                if (!row[i].isEmpty()) {
                    // The entries in between shift by one, they are not swapped: a, b, c and an
                    // empty cell become c, a, b and an empty cell.
                    row.move(i, 0);
                    break;
                }
            }
        }
        return;
    }
    // Trimming comes before the headline search, so that a line of blanks alone counts as empty
    // there and is not chosen.
    if (o.Trim)
        for (QString &l : lines)
            l = TrimControls(l);
    if (o.LastEntryAsHeadline) {
        for (int i = int(lines.size()) - 1; i >= 1; --i) {
            if (!lines[i].isEmpty()) {
                lines.move(i, 0);
                break;
            }
        }
    }
    for (const QString &l : lines)
        c.NewRow().append(l);
}

void AddSheet(const TWorkbookSheet &sheet, const TMergeOptions &o, Collection &c)
{
    const auto cell = [&](int r, int col) { return o.Trim ? TrimControls(sheet.Cell(r, col)) : sheet.Cell(r, col); };
    // The sheet is strung out line by line into one row: with LastRow 1 and LastCol 2, both
    // counted from 0, it gets 6 cells, and cell (1, 0) becomes the fourth.
    if (o.ColumnMode) {
        QStringList &row = c.NewRow();
        for (int r = 0; r <= sheet.LastRow; ++r)
            for (int col = 0; col <= sheet.LastCol; ++col)
                row.append(cell(r, col));
        c.Widen(int(row.size()));
        return;
    }
    c.Widen(sheet.LastCol + 1);
    for (int r = 0; r <= sheet.LastRow; ++r) {
        QStringList &row = c.NewRow();
        for (int col = 0; col <= sheet.LastCol; ++col)
            row.append(cell(r, col));
    }
}

void IntoGrid(const Collection &c, const TMergeOptions &o, TTextListGrid &grid)
{
    // Drops whatever the caller's grid held; with nothing collected it stays at this starting
    // size.
    grid = TTextListGrid();
    if (c.rows.empty())
        return;
    grid.SetSize(c.cols + 1, int(c.rows.size()) + 1);
    for (int col = 1; col <= c.cols; ++col) {
        grid.SetCell(col, 0, DefaultColumnHeader(col));
        grid.SetColWidth(col, o.ColumnWidth);
    }
    for (size_t r = 0; r < c.rows.size(); ++r) {
        grid.SetCell(0, int(r) + 1, QString::number(r + 1));
        // A row shorter than the widest one ends early, and its remaining cells are not written.
        const QStringList &row = c.rows[r];
        for (int col = 0; col < row.size() && col < c.cols; ++col)
            grid.SetCell(col + 1, int(r) + 1, row[col]);
    }
    // Row mode of Word documents keeps one column.
    if (o.Type == MergeFileType::Word && !o.ColumnMode)
        grid.SetColCount(2);
}

} // namespace

QStringList MergeSourceFiles(const QString &folder, MergeFileType type, bool subfolders)
{
    QStringList files;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        Walk(folder, Suffix(type), subfolders, files);
    return files;
}

bool CollectTexts(const QStringList &files, const TMergeOptions &o, TTextListGrid &grid, QString *problem,
                  const std::function<void(const QString &)> &status)
{
    Collection c;
    bool ok = true;
    for (const QString &file : files) {
        if (status)
            status(file);
        // Stays empty while the file reads well; the check after the branches looks at this text
        // alone to decide whether to stop.
        QString message;
        if (o.Type == MergeFileType::Jobs) {
            QString error;
            const auto table = ReadJobTextTable(file, &error);
            if (table)
                AddJobTable(*table, c);
            else
                message = error;
        } else if (o.Type == MergeFileType::Word) {
            TSourceRefusal refusal;
            const auto lines = ReadWordEntries(file, &refusal);
            if (lines)
                AddWordLines(*lines, o, c);
            else
                message = SourceProblemMessage(file, refusal);
        } else {
            QString error;
            const auto sheet = ReadFirstWorkbookSheet(file, &error);
            if (sheet)
                AddSheet(*sheet, o, c);
            else
                message = SourceProblemMessage(
                    file, {IsWorkbookTooLarge(error) ? SourceProblem::TooLarge : SourceProblem::NotAWorkbook, error});
        }
        if (!message.isEmpty()) {
            if (problem)
                *problem = message;
            ok = false;
            break;
        }
    }
    IntoGrid(c, o, grid);
    return ok;
}

QByteArray CollectedTextsBytes(const TTextListGrid &grid, const QString &separator)
{
    QString text;
    for (int r = 1; r < grid.RowCount(); ++r) {
        for (int c = 1; c < grid.ColCount(); ++c) {
            if (c > 1)
                text += separator;
            text += grid.Cell(c, r);
        }
        text += QStringLiteral("\r\n");
    }
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first: U+20AC goes out as AC 20. A character above U+FFFF is two QChars in the
    // string and so takes four bytes, as UTF-16 wants it.
    for (const QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    return bytes;
}

bool SaveCollectedTexts(const QString &folder, const QString &fileName, const TTextListGrid &grid,
                        const QString &separator, QString *problem)
{
    // Trimmed before the checks, so that a name of blanks alone is refused as empty; that message
    // still shows the name as typed.
    const QString name = fileName.trimmed();
    // The name comes from the user: it stays a file in the shown folder.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\'))) {
        if (problem)
            *problem = Text(TBadName, u"\"%1\" is no plain file name; the texts were not saved.").arg(fileName);
        return false;
    }
    const QString path = QDir(folder).filePath(name);
    QString error;
    if (WriteFileAtomically(path, CollectedTextsBytes(grid, separator), &error))
        return true;
    if (problem)
        *problem = Text(TNotSaved, u"The texts could not be saved as %1.").arg(path) + QStringLiteral("\n\n") + error;
    return false;
}

} // namespace lx
