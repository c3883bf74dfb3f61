#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/workbook_reader.h"
#include "support/xlsx_test_workbook.h"

using namespace lx;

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
    EXPECT_EQ(sheet->Cell(99, 99), QString());
}

TEST(WorkbookReader, RefusesDamagedAndOversizedFiles)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("plain.xlsx"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a zip at all");
    f.close();
    QString error;
    EXPECT_FALSE(ReadFirstWorkbookSheet(text, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ReadFirstWorkbookSheet(dir.filePath(QStringLiteral("missing.xlsx"))));

    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    std::vector<QStringList> rows(50, QStringList{"a", "b", "c"});
    ASSERT_TRUE(test::WriteTestWorkbook(path, rows));
    TWorkbookLimits limits;
    limits.MaxRows = 10;
    error.clear();
    EXPECT_FALSE(ReadFirstWorkbookSheet(path, &error, limits));
    EXPECT_FALSE(error.isEmpty());
    limits = {};
    limits.MaxPartBytes = 200; // the sheet part is larger than this
    EXPECT_FALSE(ReadFirstWorkbookSheet(path, nullptr, limits));
    limits = {};
    limits.MaxCells = 20;
    EXPECT_FALSE(ReadFirstWorkbookSheet(path, nullptr, limits));
    EXPECT_TRUE(ReadFirstWorkbookSheet(path));
}
