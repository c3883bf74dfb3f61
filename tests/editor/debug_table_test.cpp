/*
 * Checks the text cells that DebugTableRows builds from a job: a heading row, one row per object
 * and a closing row for the selection rectangle passed in. A job with nothing but its plate gives
 * two empty rows instead. The fixture sets a German default locale, because the expected numbers
 * have decimal commas.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "editor/debug_table.h"
#include "editor/editor_test_job.h"
#include "model/bm_job.h"

namespace lx::test {
namespace {

class DebugTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    void TearDown() override
    {
        // The default locale is shared by the whole process, so it is put back for the tests that
        // follow.
        QLocale::setDefault(QLocale::c());
        ResetEditor();
    }
};

TEST_F(DebugTable, ObjectsAndTheSelectionRow)
{
    TBMObject &r = AddRect(100, 200, 300, 400);
    r.Marked = 1;
    // Angles are stored in tenths of a degree: 450 is shown as 45 and the slant of 125 as 12,5.
    r.Rotation = 450;
    r.Slant = 125;
    r.ScaleX = 1.5;
    r.EngraveMode = 3;
    r.AnchorPos = 1;
    r.AnchorX = 100;
    r.AnchorY = 200;
    const std::vector<QStringList> rows = DebugTableRows(Job(), {100, 200, 300, 400});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "Nr.");
    EXPECT_EQ(rows[0][13], "BPY");
    const QStringList &row = rows[1];
    ASSERT_EQ(row.size(), DebugTableColumns);
    EXPECT_EQ(row[0], "1*");
    EXPECT_EQ(row[1], "Rechteck");
    EXPECT_EQ(row[3], "100,200,300,400");
    EXPECT_EQ(row[5], QStringLiteral("12,5\u00b0"));
    EXPECT_EQ(row[6], QStringLiteral("45\u00b0"));
    EXPECT_EQ(row[7], "1,5");
    EXPECT_EQ(row[9], "") << "no size for a rectangle";
    EXPECT_EQ(row[11], "Durchbruch");
    EXPECT_EQ(row[12], "100");
    EXPECT_EQ(rows[2][1], "Selection");
    EXPECT_EQ(rows[2][3], "100,200,300,400");
}

TEST_F(DebugTable, PlateOnlyKindsAndTexts)
{
    std::vector<QStringList> rows = DebugTableRows(Job(), {});
    ASSERT_EQ(rows.size(), 2u);
    for (const QStringList &row : rows)
        EXPECT_EQ(row.join(QString()), "") << "two empty rows, no headers";

    // The returned reference is the header, item 1; its single letter is item 2 and gets its size
    // separately.
    AddFixedText(1, 0, 0, 1000, 500, 1).Size = 500;
    Job().Items(2).Size = 500;
    AddRect(0, 0, 10, 10).Kind = 99;
    rows = DebugTableRows(Job(), {});
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1][1], "Gruppe");
    EXPECT_EQ(rows[1][9], "500") << "a text header has a size";
    EXPECT_EQ(rows[2][1], QStringLiteral("Text  \"A\""));
    EXPECT_EQ(rows[2][9], "500");
    EXPECT_EQ(rows[3][1], "Unb. Objekt");
    EXPECT_EQ(rows[1][0], "1") << "not marked";
}

} // namespace
} // namespace lx::test
