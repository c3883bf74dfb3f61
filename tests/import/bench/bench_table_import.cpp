// The text table import of a 100,000-row, 10-column table, as a text file
// and as an .xlsx: reading the entries, splitting them into the preview and
// placing them into a fresh text list. Prints the median of several runs
// beside the plain read of the same file's bytes and, for the .xlsx, beside
// the bare parse: inflating the sheet and one XML pass over it without
// looking at a cell. The works of one file run in alternating rounds.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "import/table_import.h"
#include "texts/table_sources.h"
#include "platform/workbook_reader.h"
#include "platform/zip_archive.h"

using namespace lx;

namespace {

constexpr int Rows = 100'000;
constexpr int Cols = 10;
constexpr int Runs = 5;

QString CellText(int r, int c) { return QStringLiteral("Zelle %1-%2").arg(r).arg(c); }

// The medians of the works, run in rounds; each round starts with the next
// work, so that none is always first after the others.
std::vector<double> Medians(const std::vector<std::function<void()>> &works)
{
    std::vector<std::vector<double>> times(works.size());
    for (int round = 0; round < Runs; ++round) {
        for (std::size_t k = 0; k < works.size(); ++k) {
            const std::size_t w = (k + std::size_t(round)) % works.size();
            QElapsedTimer clock;
            clock.start();
            works[w]();
            times[w].push_back(double(clock.nsecsElapsed()) / 1e9);
        }
    }
    std::vector<double> medians;
    for (std::vector<double> &t : times) {
        std::sort(t.begin(), t.end());
        medians.push_back(t[t.size() / 2]);
    }
    return medians;
}

// The floor of reading a workbook: its sheet (and shared strings, if any)
// inflated and passed over once by the XML reader.
void BareParse(const QString &path)
{
    const TZipArchive archive(path);
    std::size_t tokens = 0;
    for (const QString &part : {QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/sharedStrings.xml")}) {
        const std::optional<QByteArray> xml = archive.Part(part, qint64(1) << 31, nullptr);
        if (!xml)
            continue;
        QXmlStreamReader reader(*xml);
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
    }
    if (tokens < std::size_t(Rows))
        std::abort();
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
    const std::vector<double> textTimes = Medians({[&] { PlainRead(text); },
                                                   [&] {
                                                       const auto entries = ReadTextFileEntries(text, nullptr);
                                                       if (!entries)
                                                           std::abort();
                                                       Place(*entries, separator);
                                                   }});
    const double textPlain = textTimes[0], textImport = textTimes[1];
    const std::vector<double> bookTimes = Medians({[&] { PlainRead(book); }, [&] { BareParse(book); },
                                                   [&] {
                                                       const auto sheet = ReadFirstWorkbookSheet(book);
                                                       if (!sheet)
                                                           std::abort();
                                                       Place(SheetEntries(*sheet, separator, false), separator);
                                                   },
                                                   [&] {
                                                       if (!ReadFirstWorkbookSheet(book))
                                                           std::abort();
                                                   }});
    const double bookPlain = bookTimes[0], bookBare = bookTimes[1], bookImport = bookTimes[2], bookRead = bookTimes[3];
    std::printf("table import of %d rows x %d columns, median of %d runs\n", Rows, Cols, Runs);
    std::printf("  text file (%lld bytes): import %.3f s, plain read of the bytes %.3f s\n",
                QFile(text).size(), textImport, textPlain);
    std::printf("  .xlsx     (%lld bytes): import %.3f s (reading the sheet %.3f s), plain read of the bytes %.3f s\n",
                QFile(book).size(), bookImport, bookRead, bookPlain);
    std::printf("            bare parse (sheet inflated, one XML pass) %.3f s: import ratio %.2f (goal 2),"
                " reading the sheet ratio %.2f\n",
                bookBare, bookImport / bookBare, bookRead / bookBare);
    return 0;
}
