/*
 * Carries out the text list's commands on the shared grid from TextList(): writing it to a file,
 * searching it, multiplying its rows by a count, and finding columns and runs. Exporting goes
 * through a check of the cells, then the building of the bytes, then an atomic write, so a refused
 * list leaves the target file alone. Searching moves the grid's current cell, and the copying
 * changes rows in place while it walks them. The remaining functions choose a reader, keep the
 * table name in the job, and build a job file's path.
 */
#include "texts/text_list_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "model/bm_job.h"
#include "platform/atomic_file.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

QString ExportCell(bool raw, int col, int row)
{
    return raw ? TextList().Cell(col, row) : GetTextListCellText(col, row);
}

} // namespace

// Header row and header column are left out. Empty cells still get their separators, so each line
// has the same number of fields.
QByteArray TextListExportBytes(bool raw, const QString &separator)
{
    const TTextListGrid &g = TextList();
    QString text;
    text += QChar(0xFEFF);
    for (int r = 1; r < g.RowCount(); ++r) {
        for (int c = 1; c < g.ColCount(); ++c) {
            if (c > 1)
                text += separator;
            text += ExportCell(raw, c, r);
        }
        text += QLatin1String("\r\n");
    }
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first whatever the machine's own byte order: the mark comes out as FF FE and "A" as
    // 41 00.
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    return bytes;
}

QString FindUnwritableExportCell(bool raw, const QString &separator)
{
    const TTextListGrid &g = TextList();
    for (int r = 1; r < g.RowCount(); ++r)
        for (int c = 1; c < g.ColCount(); ++c) {
            const QString cell = ExportCell(raw, c, r);
            // An empty separator must be left out of the test, since contains finds an empty text
            // in every cell. The text tested is the one the export would write, with variables
            // expanded unless raw.
            if ((!separator.isEmpty() && cell.contains(separator)) || cell.contains(QLatin1Char('\n'))
                || cell.contains(QLatin1Char('\r')))
                return ColumnLetters(c) + QString::number(r);
        }
    return {};
}

bool ExportTextList(const QString &path, bool raw, const QString &separator, QString *problem)
{
    // Checked before anything is written. The problem text is then the cell's place; after a
    // failed write it is the file error.
    const QString cell = FindUnwritableExportCell(raw, separator);
    if (!cell.isEmpty()) {
        if (problem)
            *problem = cell;
        return false;
    }
    QString error;
    if (!WriteFileAtomically(path, TextListExportBytes(raw, separator), &error)) {
        if (problem)
            *problem = error;
        return false;
    }
    return true;
}

TextListReader ReaderForFile(const QString &path)
{
    const QString ext = QFileInfo(path).suffix().toUpper();
    if (ext == QLatin1String("XLS") || ext == QLatin1String("XLSX"))
        return TextListReader::Excel;
    if (ext == QLatin1String("TBL"))
        return TextListReader::Table;
    if (ext == QLatin1String("DOC") || ext == QLatin1String("DOCX"))
        return TextListReader::Word;
    // Unknown extensions, and files without one, are read as text.
    return TextListReader::Text;
}

QString TextListTableName(const TBMJob &job)
{
    return job.JobInfo.size() > 8 ? job.JobInfo.at(8) : QString();
}

void SetTextListTableName(TBMJob &job, const QString &name)
{
    // Shorter info lists are filled up with empty lines so that index 8 exists; lines already
    // there keep their place.
    while (job.JobInfo.size() < 9)
        job.JobInfo.append(QString());
    job.JobInfo[8] = name;
}

bool SearchTextList(const QString &text, bool forward, const std::function<void(int, int)> &visit)
{
    const QString wanted = UpperLatin(text);
    return SearchTextListBy(forward, [&wanted](const QString &cell) { return UpperLatin(cell) == wanted; }, visit);
}

// Cells are numbered from 0 in reading order: index = (row - 1) * cols + (col - 1). With 3
// columns, 2 rows and the current cell at column 2, row 1, the start is 1; forward visits 2, 3, 4,
// 5, 0, 1 and backward 0, 5, 4, 3, 2, 1. Without a match the current cell stays where it was.
bool SearchTextListBy(bool forward, const std::function<bool(const QString &)> &matches,
                      const std::function<void(int, int)> &visit)
{
    TTextListGrid &g = TextList();
    const int cols = g.ColCount() - 1;
    const int rows = g.RowCount() - 1;
    const int total = cols * rows;
    // Must come before the clamps, whose upper bound may not lie below 1.
    if (total <= 0)
        return false;
    const int startCol = std::clamp(g.CurrentCol(), 1, cols);
    const int startRow = std::clamp(g.CurrentRow(), 1, rows);
    const int start = (startRow - 1) * cols + (startCol - 1);
    for (int step = 1; step <= total; ++step) {
        // The remainder of a negative number is negative in C++, so total is added and the
        // remainder taken again: -1 becomes 5 when total is 6.
        const int index = ((forward ? start + step : start - step) % total + total) % total;
        const int c = index % cols + 1;
        const int r = index / cols + 1;
        if (visit)
            visit(c, r);
        if (matches(g.Cell(c, r))) {
            g.SetCurrentCell(c, r);
            return true;
        }
    }
    return false;
}

// Walks down while the row count changes, so the count is read afresh on each turn. A "3" in row 2
// puts copies in rows 3 and 4, and the walk goes on at 5.
bool CreateCopiesFromColumn(int col)
{
    if (col < 1 || col >= TextList().ColCount())
        return false;
    int r = 1;
    while (r < TextList().RowCount()) {
        std::int32_t n = 0;
        try {
            n = ParseFieldNumber(TextList().Cell(col, r));
        } catch (const FieldNumberError &) {
            ++r;
            continue;
        }
        if (n < 0) {
            ++r;
        } else if (n == 0) {
            if (TextList().RowCount() <= 2) {
                // The grid keeps one data row: it is emptied, and the walk ends.
                for (int c = 1; c < TextList().ColCount(); ++c)
                    SetTextListCell(c, r, QString());
                break;
            }
            // The next row moves up into r, so r is not advanced.
            DeleteTextListRow(r);
        } else {
            for (int k = 1; k < n; ++k) {
                InsertTextListRow(r + k);
                // The copies' empty count cell keeps them from being multiplied when the command
                // is run again; the row copied from keeps its count.
                for (int c = 1; c < TextList().ColCount(); ++c)
                    SetTextListCell(c, r + k, c == col ? QString() : TextList().Cell(c, r));
            }
            r += n;
        }
    }
    return true;
}

int FindLayoutColumn(const QString &name)
{
    if (name.isEmpty())
        return -1;
    const TTextListGrid &g = TextList();
    for (int c = 1; c < g.ColCount(); ++c) {
        QString h = g.Cell(c, 0);
        // One leading "*" is taken off, so a marked column is still found. The rest must match
        // exactly, including case.
        if (h.startsWith(QLatin1Char('*')))
            h.remove(0, 1);
        if (h == name)
            return c;
    }
    return -1;
}

int FindPrinterColumn()
{
    return FindLayoutColumn(QStringLiteral("Printer"));
}

// The end is exclusive: with equal cells in rows 2 to 4 and another in row 5, start 2 gives 5, and
// the run is 5 - 2 = 3 rows long.
int FindTextListRunEnd(int col, int start)
{
    const TTextListGrid &g = TextList();
    const QString first = g.Cell(col, start);
    for (int r = start; r < g.RowCount(); ++r)
        if (g.Cell(col, r) != first)
            return r;
    return g.RowCount();
}

// Folder "C:/jobs/" and cell " A12 " give "C:/jobs/A12.qxf". A name with ".." anywhere in it is
// refused, even "a..b", and so is one with a colon, which could name a drive.
QString VariablePrintJobPath(const QString &folder, const QString &cell)
{
    const QString name = cell.trimmed();
    if (name.isEmpty() || folder.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String("..")) || name.contains(QLatin1Char(':')))
        return {};
    // Both paths are cleaned in the same way, so that the prefix comparison below compares like
    // with like.
    const QString base = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + name + QLatin1String(".qxf"));
    if (!path.startsWith(base + QLatin1Char('/')))
        return {};
    return path;
}

} // namespace lx
