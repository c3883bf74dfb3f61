// The text table import of a 100,000-row, 10-column table, as a text file
// and as an .xlsx: reading the entries, splitting them into the preview and
// placing them into a fresh text list. Prints the median of several runs
// beside the plain read of the same file's bytes.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "import/table_import.h"
#include "import/table_sources.h"
#include "platform/workbook_reader.h"

using namespace lx;

namespace {

constexpr int Rows = 100'000;
constexpr int Cols = 10;
constexpr int Runs = 5;

QString CellText(int r, int c) { return QStringLiteral("Zelle %1-%2").arg(r).arg(c); }

double Median(const std::function<void()> &work)
{
    std::vector<double> t;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        t.push_back(double(clock.nsecsElapsed()) / 1e9);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

void PlainRead(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.readAll().isEmpty())
        std::abort();
}

void Place(const QStringList &entries, const QString &delimiter)
{
    TTextListGrid preview, copy, target;
    ResetTextList(target, {});
    TImportCounts counts;
    if (!SplitEntries(entries, delimiter, false, preview) || !RunImport(preview, copy, {}, target, counts, nullptr)
        || target.RowCount() != Rows + 1)
        std::abort();
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("t.txt"));
    {
        QByteArray bytes;
        for (int r = 0; r < Rows; ++r) {
            QStringList cells;
            for (int c = 0; c < Cols; ++c)
                cells.append(CellText(r, c));
            bytes += cells.join(QStringLiteral(" | ")).toLatin1() + "\r\n";
        }
        QFile f(text);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }
    const QString book = dir.filePath(QStringLiteral("t.xlsx"));
    {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(book.toLocal8Bit().constData(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(wb, "Daten");
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), CellText(r, c).toUtf8().constData(), nullptr);
        if (workbook_close(wb) != LXW_NO_ERROR)
            return 1;
    }
    const QString separator = QStringLiteral(" | ");
    const double textPlain = Median([&] { PlainRead(text); });
    const double textImport = Median([&] {
        const auto entries = ReadTextFileEntries(text, nullptr);
        if (!entries)
            std::abort();
        Place(*entries, separator);
    });
    const double bookPlain = Median([&] { PlainRead(book); });
    const double bookImport = Median([&] {
        const auto sheet = ReadFirstWorkbookSheet(book);
        if (!sheet)
            std::abort();
        Place(SheetEntries(*sheet, separator, false), separator);
    });
    const double bookRead = Median([&] {
        if (!ReadFirstWorkbookSheet(book))
            std::abort();
    });
    std::printf("table import of %d rows x %d columns, median of %d runs\n", Rows, Cols, Runs);
    std::printf("  text file (%lld bytes): import %.3f s, plain read of the bytes %.3f s\n",
                QFile(text).size(), textImport, textPlain);
    std::printf("  .xlsx     (%lld bytes): import %.3f s (reading the sheet %.3f s), plain read of the bytes %.3f s\n",
                QFile(book).size(), bookImport, bookRead, bookPlain);
    return 0;
}
