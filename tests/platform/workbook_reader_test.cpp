/*
 * Writes workbooks into temporary folders, reads them back and compares cells, used range, sheet
 * names and error texts. The .xlsx files come from test helpers or straight from libxlsxwriter,
 * the .xls files from a helper of their own. Limit tests lower a single field of a default
 * TWorkbookLimits, so a refusal points to that one field. The last test uses no file and drives
 * the container of a sheet's cells directly. Rows and columns count from zero, and a position
 * without a cell reads as an empty string.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include "platform/workbook_reader.h"
#include "support/padded_test_workbook.h"
#include "support/xls_test_workbook.h"
#include "support/xlsx_test_workbook.h"

using namespace lx;

// LastRow and LastCol are the highest used indexes, not counts: four rows and four columns give 3
// and 3. The empty third row must keep its place, or "Schmidt" would move up to row 2. The second
// sheet holds only "falsch", which would turn up in Cell(0, 0) if the wrong sheet were read.
TEST(WorkbookReader, FirstSheetCellsTextNumbersAndGaps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(test::WriteTestWorkbook(path,
                                        {{"Name", "Nummer", "", "Ort"},
                                         {"Müller", "12", "", "Köln"},
                                         {},
                                         {"Schmidt", "", "x", ""}},
                                        {{"falsch"}}));
    QString error;
    const auto sheet = ReadFirstWorkbookSheet(path, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    EXPECT_EQ(sheet->LastRow, 3);
    EXPECT_EQ(sheet->LastCol, 3);
    EXPECT_EQ(sheet->Cell(0, 0), QStringLiteral("Name"));
    EXPECT_EQ(sheet->Cell(1, 0), QStringLiteral("Müller"));
    EXPECT_EQ(sheet->Cell(1, 1), QStringLiteral("12"));
    EXPECT_EQ(sheet->Cell(1, 3), QStringLiteral("Köln"));
    EXPECT_EQ(sheet->Cell(2, 0), QString());
    EXPECT_EQ(sheet->Cell(3, 2), QStringLiteral("x"));
    // Asking far outside the used range is allowed and gives the same empty string as a gap inside
    // it, so callers need no bounds check.
    EXPECT_EQ(sheet->Cell(99, 99), QString());
}

TEST(WorkbookReader, RefusesDamagedAndOversizedFiles)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("plain.xlsx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip at all");
    // Closing flushes the buffered bytes to disk; the reader opens the file by its path and must
    // find them there.
    f.close();
    QString error;
    EXPECT_FALSE(ReadFirstWorkbookSheet(text, &error));
    EXPECT_FALSE(error.isEmpty());
    // Called without an error pointer: the reason is optional, and a file that does not exist is
    // refused by the result alone.
    EXPECT_FALSE(ReadFirstWorkbookSheet(dir.filePath(QStringLiteral("missing.xlsx"))));

    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    // 50 rows of 3 cells, 150 in all: over the row limit of 10 and the cell limit of 20 set below,
    // yet within the defaults.
    std::vector<QStringList> rows(50, QStringList{"a", "b", "c"});
    ASSERT_TRUE(test::WriteTestWorkbook(path, rows));
    TWorkbookLimits limits;
    limits.MaxRows = 10;
    // The text from the damaged file is still in here; left in place, it would satisfy the check
    // below even if this refusal gave no reason.
    error.clear();
    EXPECT_FALSE(ReadFirstWorkbookSheet(path, &error, limits));
    EXPECT_FALSE(error.isEmpty());
    // Back to the defaults before the next limit is lowered, otherwise the row limit would still
    // refuse the file and hide whether the part limit works.
    limits = {};
    limits.MaxPartBytes = 200; // the sheet part is larger than this
    EXPECT_FALSE(ReadFirstWorkbookSheet(path, nullptr, limits));
    limits = {};
    limits.MaxCells = 20;
    EXPECT_FALSE(ReadFirstWorkbookSheet(path, nullptr, limits));
    // The counter-check: the same file reads under the default limits, so the refusals above came
    // from the limits and not from the file.
    EXPECT_TRUE(ReadFirstWorkbookSheet(path));
}

// The same sheets through both writers read alike: every sheet with its name,
// numbers as whole numbers, dates as the sheet shows them.
TEST(WorkbookReader, XlsxAndXlsTwinsGiveTheSameSheets)
{
    QTemporaryDir dir;
    const std::vector<QStringList> first = {{"Name", "Nummer", "", "Ort"}, {"Müller", "12", "", "Köln"}, {}, {"", "-3"}};
    const std::vector<QStringList> second = {{"A", "B"}, {"x"}};
    const QString xlsx = dir.filePath(QStringLiteral("t.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("t.xls"));
    ASSERT_TRUE(test::WriteTestWorkbook(xlsx, first, second));
    QString error;
    // Sheet names are passed here but not to the .xlsx helper, so "Daten" and "Andere" have to
    // match the names that helper gives its sheets by itself.
    ASSERT_TRUE(test::WriteTestXls(xls, {{"Daten", first}, {"Andere", second}}, &error)) << error.toStdString();
    for (const QString &path : {xlsx, xls}) {
        SCOPED_TRACE(path.toStdString());
        error.clear();
        const auto book = ReadWorkbook(path, &error);
        ASSERT_TRUE(book) << error.toStdString();
        ASSERT_EQ(book->Sheets.size(), 2u);
        const TWorkbookSheet &a = book->Sheets[0];
        EXPECT_EQ(a.Name, QStringLiteral("Daten"));
        EXPECT_EQ(a.LastRow, 3);
        EXPECT_EQ(a.LastCol, 3);
        EXPECT_EQ(a.Cell(1, 0), QStringLiteral("Müller"));
        EXPECT_EQ(a.Cell(1, 1), QStringLiteral("12"));
        EXPECT_EQ(a.Cell(3, 1), QStringLiteral("-3"));
        EXPECT_EQ(a.Cell(2, 0), QString());
        // Empty strings leave no cell behind: three in the header row, three in the next, none in
        // the empty one and "-3" make 7.
        EXPECT_EQ(a.Cells.size(), 7);
        const TWorkbookSheet &b = book->Sheets[1];
        EXPECT_EQ(b.Name, QStringLiteral("Andere"));
        EXPECT_EQ(b.LastRow, 1);
        EXPECT_EQ(b.LastCol, 1);
        EXPECT_EQ(b.Cell(1, 0), QStringLiteral("x"));
        // The first sheet alone.
        const auto only = ReadFirstWorkbookSheet(path);
        ASSERT_TRUE(only);
        EXPECT_EQ(only->Name, QStringLiteral("Daten"));
        EXPECT_EQ(only->Cells, a.Cells);
    }
    // Dates through xlwt are stored as serial numbers with a date format.
    const QString dated = dir.filePath(QStringLiteral("d.xls"));
    // The "date:" prefix makes the helper write a real date cell, while the "7" beside it must
    // stay a plain number and not pick up the date format.
    ASSERT_TRUE(test::WriteTestXls(dated, {{"S", {{"date:2026-12-24", "7"}}}}));
    const auto sheet = ReadFirstWorkbookSheet(dated);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Cell(0, 0), QStringLiteral("24.12.2026"));
    EXPECT_EQ(sheet->Cell(0, 1), QStringLiteral("7"));
}

// Cells of an .xlsx read as their number format shows them.
TEST(WorkbookReader, XlsxNumberFormatsAsShown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.xlsx"));
    // Built with libxlsxwriter directly, since each cell needs a number format of its own.
    lxw_workbook *book = workbook_new(path.toLocal8Bit().constData());
    ASSERT_TRUE(book);
    lxw_worksheet *ws = workbook_add_worksheet(book, "Formate");
    struct Case {
        const char *format; // nullptr: General
        double value;
        const char *shown;
    };
    // The expected texts follow the kind of format, not its exact layout. Dates come out as
    // dd.mm.yyyy and times with seconds, so "d/m/yy" still gives 24.12.2026 and drops the half day
    // of 46380.5. Day fractions become times: 0.5625 * 24 is 13.5 hours, thus 13:30:00. Quoted
    // text and colour marks are left out, and 0.1 + 0.2 loses its binary rounding tail.
    const std::vector<Case> cases = {
        {nullptr, 1.5, "1.5"},
        {nullptr, 0.1 + 0.2, "0.3"},
        {nullptr, 1234567, "1234567"},
        {"0.00", 1.5, "1.50"},
        {"0", 2.6, "3"},
        {"0%", 0.25, "25%"},
        {"dd.mm.yyyy", 46380, "24.12.2026"},
        {"d/m/yy", 46380.5, "24.12.2026"},
        {"hh:mm", 0.5625, "13:30:00"},
        {"dd.mm.yyyy hh:mm", 46380.75, "24.12.2026 18:00:00"},
        {"\"Stk.\" 0", 4, "4"},
        {"[Red]0.0", -2.26, "-2.3"},
    };
    // Case i goes to row i of column 0, and the checks below rely on that pairing. A null format
    // pointer leaves the cell as General.
    for (size_t i = 0; i < cases.size(); ++i) {
        lxw_format *f = nullptr;
        if (cases[i].format) {
            f = workbook_add_format(book);
            format_set_num_format(f, cases[i].format);
        }
        worksheet_write_number(ws, lxw_row_t(i), 0, cases[i].value, f);
    }
    // The boolean takes the first row after the cases, so adding a case moves it along without
    // further edits.
    worksheet_write_boolean(ws, lxw_row_t(cases.size()), 0, 1, nullptr);
    // libxlsxwriter writes the file only on closing, and closing also frees the workbook, its
    // sheets and formats; none of those pointers may be used afterwards.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    QString error;
    const auto sheet = ReadFirstWorkbookSheet(path, &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(sheet->Cell(int(i), 0), QString::fromUtf8(cases[i].shown)) << (cases[i].format ? cases[i].format : "General");
    EXPECT_EQ(sheet->Cell(int(cases.size()), 0), QStringLiteral("TRUE"));
}

// The .xls counterpart of the refusals above, with two sheets, so that limits on the whole
// workbook can be told from those met by the first sheet alone.
TEST(WorkbookReader, RefusesDamagedXlsAndKeepsItsLimits)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(QStringLiteral("damaged.xls"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\xff'));
    f.close();
    QString error;
    EXPECT_FALSE(ReadWorkbook(damaged, &error));
    EXPECT_FALSE(error.isEmpty());

    const QString path = dir.filePath(QStringLiteral("big.xls"));
    std::vector<QStringList> rows(50, QStringList{"a", "b", "c"});
    ASSERT_TRUE(test::WriteTestXls(path, {{"Eins", rows}, {"Zwei", rows}}));
    TWorkbookLimits limits;
    limits.MaxRows = 10;
    EXPECT_FALSE(ReadWorkbook(path, nullptr, limits));
    limits = {};
    limits.MaxCells = 200; // both sheets hold 300 cells, the first alone 150
    error.clear();
    EXPECT_FALSE(ReadWorkbook(path, &error, limits));
    EXPECT_EQ(error, QStringLiteral("too many cells"));
    // Still under the limit of 200 cells: only the cells of sheets actually read count, so the
    // first sheet with its 150 passes where both together were refused.
    EXPECT_TRUE(ReadFirstWorkbookSheet(path, nullptr, limits));
    limits = {};
    limits.MaxSheets = 1;
    EXPECT_FALSE(ReadWorkbook(path, nullptr, limits));
    limits = {};
    limits.MaxPartBytes = 1000;
    EXPECT_FALSE(ReadWorkbook(path, nullptr, limits));
    EXPECT_TRUE(ReadWorkbook(path));
}

// Each part within its limit can still add up to minutes of reading: the
// parts unpacked for a workbook have a budget of their own, a part counted
// as often as it is read, and a workbook over it is refused before any
// sheet is read.
TEST(WorkbookReader, TheWholeWorkbookHasABudgetBesidesEachPart)
{
    QTemporaryDir dir;
    // 1 MiB per sheet. Eight sheets make 8 MiB against the small budget of 4 MiB, while one sheet
    // alone fits.
    constexpr qsizetype kSheet = 1 << 20;
    TWorkbookLimits small;
    small.MaxTotalBytes = 4 * kSheet;
    // In the second round all eight sheets refer to one part. It must be refused as well, because
    // that part would be read eight times.
    for (const bool onePart : {false, true}) {
        SCOPED_TRACE(onePart ? "sheets reading one part" : "sheets of their own");
        const QString path = dir.filePath(onePart ? QStringLiteral("one.xlsx") : QStringLiteral("own.xlsx"));
        ASSERT_TRUE(test::WritePaddedWorkbook(path, 8, kSheet, onePart));
        // The packed file is smaller than the budget, so a refusal can only come from the unpacked
        // sizes, not from the size on disk.
        ASSERT_LT(QFileInfo(path).size(), small.MaxTotalBytes);
        QString error;
        EXPECT_FALSE(ReadWorkbook(path, &error, small));
        EXPECT_TRUE(IsWorkbookTooLarge(error)) << error.toStdString();
        const auto first = ReadFirstWorkbookSheet(path, &error, small);
        ASSERT_TRUE(first) << error.toStdString();
        EXPECT_EQ(first->Cell(0, 0), QStringLiteral("x"));
        // Under the default limits all eight sheets read, which shows the padded file itself is
        // well formed.
        const auto book = ReadWorkbook(path, &error);
        ASSERT_TRUE(book) << error.toStdString();
        EXPECT_EQ(book->Sheets.size(), 8u);
    }
    // The real budget: nine sheets of 60 MB, each far within the part limit.
    TWorkbookLimits limits;
    const qsizetype sheet = 60 << 20;
    // These two checks hold the premise of the case: one sheet under the part limit, nine of them
    // (540 MiB) over the total. If the defaults change, the test stops here instead of failing for
    // an unclear reason below.
    ASSERT_LT(sheet, limits.MaxPartBytes);
    ASSERT_GT(9 * qint64(sheet), limits.MaxTotalBytes);
    const QString path = dir.filePath(QStringLiteral("nine.xlsx"));
    ASSERT_TRUE(test::WritePaddedWorkbook(path, 9, sheet, true));
    QString error;
    EXPECT_FALSE(ReadWorkbook(path, &error));
    EXPECT_TRUE(IsWorkbookTooLarge(error)) << error.toStdString();
}

// The reasons of a workbook over a limit, and of one that is damaged.
TEST(WorkbookReader, TooLargeIsToldFromDamaged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(test::WriteTestWorkbook(path, std::vector<QStringList>(50, QStringList{"a", "b", "c"})));
    // Every entry lowers one limit on a fresh default object, so each refusal has a single cause
    // and must be reported as too large whichever limit was hit.
    const std::pair<const char *, std::function<void(TWorkbookLimits &)>> limits[] = {
        {"rows", [](TWorkbookLimits &l) { l.MaxRows = 10; }},
        {"cells", [](TWorkbookLimits &l) { l.MaxCells = 20; }},
        {"a part", [](TWorkbookLimits &l) { l.MaxPartBytes = 200; }},
        {"the file", [](TWorkbookLimits &l) { l.MaxTotalBytes = 2000; }},
    };
    for (const auto &[what, limit] : limits) {
        SCOPED_TRACE(what);
        TWorkbookLimits l;
        limit(l);
        QString error;
        EXPECT_FALSE(ReadFirstWorkbookSheet(path, &error, l));
        EXPECT_TRUE(IsWorkbookTooLarge(error)) << error.toStdString();
    }
    const QString damaged = dir.filePath(QStringLiteral("damaged.xlsx"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Starts with the signature of a zip entry, but no archive follows. This must count as damage,
    // not as a matter of size.
    f.write("PK\x03\x04 and nothing of a zip archive");
    f.close();
    QString error;
    EXPECT_FALSE(ReadFirstWorkbookSheet(damaged, &error));
    EXPECT_FALSE(IsWorkbookTooLarge(error)) << error.toStdString();
}

namespace lx {
namespace {

// Cells come in reading order as a rule; edits and sheets written out of
// order must give the same cells, the last text set under a key winning.
TEST(SheetCells, OrderOfSettingDoesNotChangeTheCells)
{
    // Cells are laid out seven to a row: i = 9 becomes row 1, column 2. Ascending i therefore
    // means ascending reading order.
    for (const int count : {10, 10000}) { // edited in place, and sorted once
        TSheetCells inOrder, reversed;
        for (int i = 0; i < count; ++i)
            inOrder.insert(TWorkbookSheet::Key(i / 7, i % 7), QString::number(i));
        // From the last key to the first, each set twice. The size check below would show 2 *
        // count if the second text were added beside "old" instead of replacing it.
        for (int i = count - 1; i >= 0; --i) {
            reversed.insert(TWorkbookSheet::Key(i / 7, i % 7), QStringLiteral("old"));
            reversed.insert(TWorkbookSheet::Key(i / 7, i % 7), QString::number(i));
        }
        EXPECT_EQ(reversed.size(), count);
        EXPECT_TRUE(reversed == inOrder);
        // Both ends, the step from row 0 to row 1 (6 and 7) and the middle, the places where a
        // search over ordered keys goes wrong first.
        for (const int i : {0, 6, 7, count / 2, count - 1}) {
            ASSERT_TRUE(reversed.find(TWorkbookSheet::Key(i / 7, i % 7)));
            EXPECT_EQ(*reversed.find(TWorkbookSheet::Key(i / 7, i % 7)), QString::number(i));
        }
        EXPECT_FALSE(reversed.find(TWorkbookSheet::Key(count, 0)));
        // Index 8 was stored, but as row 1, column 1. Columns end at 6, so row 0, column 8 has no
        // cell and must not be mistaken for it.
        EXPECT_TRUE(reversed.value(TWorkbookSheet::Key(0, 8)).isNull());
    }
    // A cell set again in place, at the end and in the middle.
    TSheetCells cells;
    cells.insert(TWorkbookSheet::Key(0, 0), QStringLiteral("a"));
    cells.insert(TWorkbookSheet::Key(2, 0), QStringLiteral("c"));
    cells.insert(TWorkbookSheet::Key(2, 0), QStringLiteral("C"));
    cells.insert(TWorkbookSheet::Key(1, 5), QStringLiteral("b"));
    cells.insert(TWorkbookSheet::Key(0, 0), QStringLiteral("A"));
    // Five inserts under three different keys.
    EXPECT_EQ(cells.size(), 3);
    EXPECT_EQ(cells.value(TWorkbookSheet::Key(0, 0)), QStringLiteral("A"));
    EXPECT_EQ(cells.value(TWorkbookSheet::Key(1, 5)), QStringLiteral("b"));
    EXPECT_EQ(cells.value(TWorkbookSheet::Key(2, 0)), QStringLiteral("C"));
}

} // namespace
} // namespace lx
