/*
 * Checks how a job's part list becomes the rows of a table and how a row leads back to its entry.
 * FillPartListRows sorts or sums the entries by mode: 1 is position order, 2 material order, 3 one
 * row per material. Each row carries in Entry an index into PDFPartList, or -1 when the list is
 * empty, and DeletePartListRow removes the entry a row shows. A deletion shifts the indexes behind
 * it, so the rows are filled again before the next one.
 */
#include "pdf/part_list_rows.h"

#include <gtest/gtest.h>

#include <memory>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "settings/program_texts.h"

namespace lx::test {
namespace {

class PartListRowsTest : public ::testing::Test {
protected:
    TBMJob job;

    void SetUp() override
    {
        // The language is shared by the whole program and the expected texts are German, so it is
        // set before each test.
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        LanguagePropertyDialog().SetShowTextIds(false);
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
    }
    void Add(const QString &no, const QString &material, int quantity, int placed, const QString &file)
    {
        job.AddPDFEntry("/e/" + file, std::uint16_t(quantity), false, "A", material, no, "Text " + no);
        // AddPDFEntry takes no placed count, so it is set on the entry just appended.
        job.PDFPartList.back().PlacedCount = std::uint16_t(placed);
    }
    void Place(const QString &no)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->FontType = FontKind::PdfPage;
        // The position name is what ties the object to its entry; PlacedCount is not raised here.
        o->PDFData.PositionName = no;
        job.AddObject(std::move(o));
    }
    QStringList Names() const
    {
        QStringList names;
        for (const TPDFListEntry &e : job.PDFPartList)
            names << e.PositionName;
        return names;
    }
};

TEST_F(PartListRowsTest, EmptyListShowsOneRowSayingSo)
{
    const TPartListFill fill = FillPartListRows(job, 1);
    ASSERT_EQ(fill.Rows.size(), 1u);
    const TPartListRow &row = fill.Rows[0];
    EXPECT_EQ(row.Done, "-");
    EXPECT_EQ(row.Counts, "-");
    EXPECT_EQ(row.Position, "-");
    EXPECT_EQ(row.FileName, "-");
    EXPECT_EQ(row.Text, "Keine Objekte vorhanden!");
    EXPECT_EQ(row.Entry, -1);
}

TEST_F(PartListRowsTest, SortModes)
{
    Add("1", "7", 2, 2, "a.pdf");
    Add("2", "3", 1, 0, "b.pdf");
    Add("3", "7", 3, 1, "c.pdf");

    // The materials are 7, 3, 7. Mode 2 puts 3 first and keeps position 1 before 3 within material
    // 7. Mode 3 sums the two entries of 7 to 2 + 1 placed of 2 + 3, shown as SET, while the lone
    // entry of material 3 keeps its own position. Done is 1 for 2 / 2 and 0 while copies are still
    // to be placed.
    const struct {
        int mode;
        std::vector<const char *> positions, counts, done;
    } cases[] = {
        {1, {"1", "2", "3"}, {" 2 / 2", " 0 / 1", " 1 / 3"}, {"1", "0", "0"}},
        {2, {"2", "1", "3"}, {" 0 / 1", " 2 / 2", " 1 / 3"}, {"0", "1", "0"}},
        {3, {"2", "SET"}, {" 0 / 1", " 3 / 5"}, {"0", "0"}},
    };
    for (const auto &c : cases) {
        const TPartListFill fill = FillPartListRows(job, c.mode);
        EXPECT_EQ(fill.SortMode, c.mode);
        EXPECT_FALSE(fill.FellBack);
        ASSERT_EQ(fill.Rows.size(), c.positions.size()) << c.mode;
        for (std::size_t r = 0; r < fill.Rows.size(); ++r) {
            EXPECT_EQ(fill.Rows[r].Position, c.positions[r]) << c.mode << " row " << r;
            EXPECT_EQ(fill.Rows[r].Counts, c.counts[r]) << c.mode << " row " << r;
            EXPECT_EQ(fill.Rows[r].Done, c.done[r]) << c.mode << " row " << r;
        }
    }
    // The set shows the last entry's file and the first entry of it with copies to place.
    const TPartListFill summed = FillPartListRows(job, 3);
    EXPECT_EQ(summed.Rows[1].FileName, "c.pdf");
    // Entry 0 has 2 of 2 and is passed over, so entry 2 with 1 of 3 is named.
    EXPECT_EQ(summed.Rows[1].Entry, 2);
    EXPECT_EQ(summed.Rows[0].Entry, 1);

    // A material that is no whole number: back to position order.
    job.PDFPartList[1].MaterialName = "Alu";
    // One such material turns the whole list back, and the fill reports it through FellBack and
    // SortMode.
    for (int mode : {2, 3}) {
        const TPartListFill fill = FillPartListRows(job, mode);
        EXPECT_TRUE(fill.FellBack);
        EXPECT_EQ(fill.SortMode, 1);
        ASSERT_EQ(fill.Rows.size(), 3u);
        EXPECT_EQ(fill.Rows[1].Position, "2");
    }
}

TEST_F(PartListRowsTest, DeletingARowRemovesTheEntryItShows)
{
    Add("1", "7", 1, 0, "a.pdf");
    Add("2", "3", 1, 1, "b.pdf");
    Add("3", "7", 1, 0, "c.pdf");
    Add("4", "9", 1, 0, "d.pdf");
    Place("2");
    Place("1");

    // Material order: row 0 is position 2, not entry 0.
    TPartListFill fill = FillPartListRows(job, 2);
    ASSERT_EQ(fill.Rows[0].Position, "2");
    ASSERT_TRUE(DeletePartListRow(job, fill.Rows[0]));
    EXPECT_EQ(Names(), QStringList({"1", "3", "4"}));
    ASSERT_EQ(job.Count(), 2) << "the object placed from position 2 went with it";
    EXPECT_EQ(job.Items(1).PDFData.PositionName, "1");

    // Summed: the set row deletes nothing and says why; a single row deletes its entry.
    fill = FillPartListRows(job, 3);
    // Positions 1 and 3 share material 7 and become the set; position 4 with material 9 stays a
    // single row.
    ASSERT_EQ(fill.Rows.size(), 2u);
    ASSERT_EQ(fill.Rows[0].Position, "SET");
    QString error;
    EXPECT_FALSE(DeletePartListRow(job, fill.Rows[0], &error));
    EXPECT_TRUE(error.contains("SET")) << error.toStdString();
    EXPECT_EQ(Names(), QStringList({"1", "3", "4"}));
    ASSERT_TRUE(DeletePartListRow(job, fill.Rows[1]));
    EXPECT_EQ(Names(), QStringList({"1", "3"}));

    // Position order: exactly the row's entry.
    fill = FillPartListRows(job, 1);
    ASSERT_TRUE(DeletePartListRow(job, fill.Rows[1]));
    EXPECT_EQ(Names(), QStringList({"1"}));
}

TEST_F(PartListRowsTest, EveryRowResolvesAsASingleLookupDoes)
{
    // Positions equal by number ("1", "01"), pages, names with "-", and
    // names that are no number.
    const std::pair<const char *, const char *> entries[] = {
        {"1", "a.pdf"},   {"01", "b.pdf"},     {"2#1", "c.pdf"}, {"2#1", "d.pdf"},
        {"X-1", "a.pdf"}, {"Schild", "e.pdf"}, {"--", "f.pdf"},  {"1", "b.pdf"},
    };
    for (const auto &[no, file] : entries)
        Add(no, "7", 1, 0, file);
    const TPartListFill fill = FillPartListRows(job, 1);
    ASSERT_EQ(fill.Rows.size(), std::size(entries));
    // The first match wins: 01 leads to entry 0 like 1, and the second 2#1 to entry 2 although its
    // file differs. X-1 also leads to entry 0, while Schild and -- find themselves.
    const int expected[] = {0, 0, 2, 2, 0, 5, 6, 0};
    for (std::size_t r = 0; r < fill.Rows.size(); ++r) {
        SCOPED_TRACE(r);
        const TPartListRow &row = fill.Rows[r];
        EXPECT_EQ(row.Entry, expected[r]);
        EXPECT_EQ(row.Entry, ResolvePartListRow(job, row.Position, row.FileName));
    }
}

} // namespace
} // namespace lx::test
