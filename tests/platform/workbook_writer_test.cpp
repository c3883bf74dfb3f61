// Changing cells of an existing workbook: the changed sheet's cells, read
// back by the reader, and every other part of the archive byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include "platform/workbook_reader.h"
#include "platform/workbook_writer.h"
#include "platform/zip_archive.h"

namespace lx {
namespace {

// Gives every test a fresh two-sheet workbook in its own temporary folder, so a write in one test
// cannot reach another. Bytes() and Parts() read it again from disk at each call; a test that
// compares before and after has to take its first copy before writing.
class WorkbookWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("liste.xlsx"));
        lxw_workbook *book = workbook_new(path.toLocal8Bit().constData());
        lxw_format *bold = workbook_add_format(book);
        format_set_bold(bold);
        lxw_worksheet *a = workbook_add_worksheet(book, "Erstes");
        // The first sheet is laid out for the edits: a styled string in A1, a styled number in B2,
        // nothing in row index 2, and a gap between A4 and F4.
        worksheet_write_string(a, 0, 0, "Kopf", bold);
        worksheet_write_number(a, 1, 1, 2.5, bold);
        worksheet_write_string(a, 3, 0, "vier", nullptr);
        worksheet_write_string(a, 3, 5, "F4", nullptr);
        lxw_worksheet *b = workbook_add_worksheet(book, "Zweites");
        worksheet_write_string(b, 0, 0, "bleibt", nullptr);
        ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    }
    QByteArray Bytes() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Maps each part's name to its unpacked content, with 16 MiB (1 << 24) as the most read for
    // one part. A part that cannot be read is kept with empty content, so its name still shows in
    // the key comparison.
    QMap<QString, QByteArray> Parts() const
    {
        QMap<QString, QByteArray> parts;
        const TZipArchive zip(path);
        for (const QString &name : zip.PartNames())
            parts.insert(name, zip.Part(name, 1 << 24, nullptr).value_or(QByteArray()));
        return parts;
    }
};

TEST_F(WorkbookWriterTest, CellsChangeInPlaceAndTheRestStays)
{
    const auto before = Parts();
    TWorkbookChanges changes;
    changes.SetNumber(0, 1, 1, 87.65);             // over a styled number
    // The spaces at both ends and the characters & and < would be lost or break the sheet's XML if
    // they were written unescaped.
    changes.SetText(0, 0, 0, QStringLiteral(" Ä & <b> ")); // over a shared string
    changes.SetText(0, 2, 3, QStringLiteral("neu"));   // a new row between rows
    changes.SetNumber(0, 3, 2, 7);                  // a new cell between cells
    changes.SetText(0, 9, 27, QStringLiteral("AB10")); // past the used range
    QString error;
    ASSERT_TRUE(WriteWorkbookCells(path, changes, &error)) << error.toStdString();

    const auto book = ReadWorkbook(path, &error);
    ASSERT_TRUE(book) << error.toStdString();
    ASSERT_EQ(book->Sheets.size(), 2u);
    const TWorkbookSheet &s = book->Sheets[0];
    EXPECT_EQ(s.Cell(0, 0), " Ä & <b> ");
    EXPECT_EQ(s.Cell(1, 1), "87.65");
    EXPECT_EQ(s.Cell(2, 3), "neu");
    EXPECT_EQ(s.Cell(3, 0), "vier");
    EXPECT_EQ(s.Cell(3, 2), "7");
    EXPECT_EQ(s.Cell(3, 5), "F4");
    EXPECT_EQ(s.Cell(9, 27), "AB10");
    EXPECT_EQ(book->Sheets[1].Cell(0, 0), "bleibt");

    // Only the changed sheet's part differs; the changed cells keep their style.
    const auto after = Parts();
    // Equal keys mean no part was added or dropped. As the shared strings are compared byte for
    // byte too, new texts have to be stored in the sheet part itself.
    EXPECT_EQ(after.keys(), before.keys());
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (it.key() != QLatin1String("xl/worksheets/sheet1.xml")) {
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        }
    }
    const QByteArray sheet = after.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    // Looks at the raw XML: s="1" is the bold format from SetUp, which must survive the new value.
    EXPECT_TRUE(sheet.contains(R"(<c r="B2" s="1"><v>87.65</v></c>)")) << sheet.constData();
    // The stated range has to grow from A1:F4 to take in the new cell. Column index 27 is AB,
    // since Z is 25 and AA is 26.
    EXPECT_TRUE(sheet.contains(R"(<dimension ref="A1:AB10")")) << sheet.constData();
    EXPECT_EQ(WorkbookCellRef(9, 27), "AB10");
}

TEST_F(WorkbookWriterTest, RefusedWritesLeaveTheFile)
{
    const QByteArray before = Bytes();
    TWorkbookChanges outside;
    // The workbook has sheets 0 and 1, so index 2 is the first one outside.
    outside.SetText(2, 0, 0, QStringLiteral("x"));
    QString error;
    EXPECT_FALSE(WriteWorkbookCells(path, outside, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Bytes(), before);

    const QString text = dir.filePath(QStringLiteral("text.xlsx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keine Arbeitsmappe");
    f.close();
    TWorkbookChanges one;
    one.SetText(0, 0, 0, QStringLiteral("x"));
    // A file that is no workbook is refused and keeps its content, just as the valid workbook did
    // above.
    EXPECT_FALSE(WriteWorkbookCells(text, one, &error));
    QFile g(text);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), "keine Arbeitsmappe");
}

} // namespace
} // namespace lx
