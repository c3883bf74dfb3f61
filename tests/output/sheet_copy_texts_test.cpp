// Which line of a text each composed copy shows, over the pages of a run:
// texts of different line counts, quantities written in every way a job
// holds them (a leading line standing for skipped labels, padded, blank,
// not a number, missing, more quantities than lines) and a text whose lines
// give no copies at all.
#include <QStringList>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "output/sheet_fixture.h"

namespace lx::test {
namespace {

struct CopyTextSource {
    std::int32_t group;
    QStringList lines;
    QStringList quantities;
    // The copies, from 1, that show a line of the text, and which line.
    std::vector<QString> served;
};

// Copies 1..8 of the first text, 1..3 of the second, 1..2 of the fourth;
// the third's lines give none.
const std::vector<CopyTextSource> &CopyTextSources()
{
    static const std::vector<CopyTextSource> sources = {
        {2,
         {QString(), QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4"),
          QStringLiteral("A5")},
         {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral(" 3 "), QStringLiteral("0"), QStringLiteral("x")},
         {QString(), QString(), QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A2"), QStringLiteral("A2"),
          QStringLiteral("A4"), QStringLiteral("A5")}},
        {3, {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")}, {},
         {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")}},
        {4, {QStringLiteral("C1"), QStringLiteral("C2")}, {QStringLiteral("0"), QStringLiteral("0")}, {}},
        {5, {QStringLiteral("D1"), QStringLiteral("D2")}, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5")},
         {QStringLiteral("D1"), QStringLiteral("D2")}},
    };
    return sources;
}

class SheetCopyTextsTest : public SheetFixture {
protected:
    // Per page, each caught text copy as "group: lines / quantities".
    std::vector<std::vector<std::string>> pages;

    void SetUp() override
    {
        SheetFixture::SetUp();
        CurrentJob->Items(2).Group = 0; // the fixture's own text stays out of the way
        for (const CopyTextSource &s : CopyTextSources()) {
            auto t = std::make_unique<TBMObject>();
            t->Kind = ObjectKind::DataHeader;
            t->FontType = FontKind::TrueType;
            t->TextFlags.Include(0);
            t->Group = s.group;
            t->XL = 200;
            t->XR = 4800;
            t->YL = t->YR = 100 * s.group;
            t->Width = 4600;
            t->Height = 100;
            t->Lines = s.lines;
            t->Quantities = s.quantities;
            CurrentJob->AddObject(std::move(t));
        }
    }

    static std::string Shown(const TBMObject &o)
    {
        return std::to_string(o.Group) + ": " + o.Lines.join(QLatin1Char('|')).toStdString() + " / "
               + o.Quantities.join(QLatin1Char('|')).toStdString() + (o.TextFlags.Has(0) ? " variable" : "");
    }

    // Composes copies 1..labels page by page, as a print run does.
    void Run(std::int32_t labels)
    {
        pages.clear();
        const std::int32_t perPage = 6;
        for (std::int32_t first = 1; first <= labels; first += perPage) {
            Page(first, std::min(labels, first + perPage - 1));
            ASSERT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
            std::vector<std::string> page;
            for (const TBMObject &o : captured)
                if (o.Kind == ObjectKind::DataHeader && o.Group != 0)
                    page.push_back(Shown(o));
            pages.push_back(page);
        }
    }

    // What copy i of each text shows: its line, or the source unchanged
    // (lines, quantities, still variable) once its lines are used up.
    static std::vector<std::string> Expected(std::int32_t first, std::int32_t last)
    {
        const std::int32_t g = 5; // the job's highest group
        std::vector<std::string> page;
        for (std::int32_t i = first; i <= last; ++i) {
            for (const CopyTextSource &s : CopyTextSources()) {
                const std::string group = std::to_string(s.group + g * i);
                if (std::size_t(i) <= s.served.size())
                    page.push_back(group + ": " + s.served[std::size_t(i) - 1].toStdString() + " / 1");
                else
                    page.push_back(group + ": " + s.lines.join(QLatin1Char('|')).toStdString() + " / "
                                   + s.quantities.join(QLatin1Char('|')).toStdString() + " variable");
            }
        }
        return page;
    }
};

TEST_F(SheetCopyTextsTest, EveryCopyOfARunShowsTheLineItsQuantitiesGiveIt)
{
    // Page by page alone, and inside a run that keeps what it read of the texts.
    for (const bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "in a run" : "pages alone");
        {
            std::optional<TSheetTextRun> run;
            if (inRun)
                run.emplace();
            Run(15);
        }
        ASSERT_EQ(pages.size(), 3u);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            const std::int32_t first = std::int32_t(p) * 6 + 1;
            EXPECT_EQ(pages[p], Expected(first, std::min(15, first + 5)));
        }
        // The sources are as they were.
        for (std::size_t k = 0; k < CopyTextSources().size(); ++k) {
            const TBMObject &o = CurrentJob->Items(3 + int(k));
            EXPECT_EQ(o.Lines, CopyTextSources()[k].lines);
            EXPECT_EQ(o.Quantities, CopyTextSources()[k].quantities);
        }
        EXPECT_EQ(CurrentJob->Count(), 3 + int(CopyTextSources().size()));
    }
}

// What a run keeps of a text is read again when the text's lines are given
// new quantities or more lines, and a new run reads everything afresh.
TEST_F(SheetCopyTextsTest, ARunReadsATextAgainOnceItsLinesOrQuantitiesAreOthers)
{
    TBMObject &b = CurrentJob->Items(4);
    {
        TSheetTextRun run;
        EXPECT_EQ(CopyCountOfText(b), 3);
        EXPECT_EQ(TextForCopy(b, 3), QStringLiteral("B3"));
        b.Quantities = {QStringLiteral("1"), QStringLiteral("4")}; // a new list
        EXPECT_EQ(CopyCountOfText(b), 6);
        EXPECT_EQ(TextForCopy(b, 3), QStringLiteral("B2"));
        b.AddLine(QStringLiteral("B4"));
        EXPECT_EQ(CopyCountOfText(b), 7);
        EXPECT_EQ(TextForCopy(b, 7), QStringLiteral("B4"));
    }
    // In place, between runs.
    b.SetQuantity(1, 3);
    TSheetTextRun next;
    EXPECT_EQ(CopyCountOfText(b), 9);
    EXPECT_EQ(TextForCopy(b, 3), QStringLiteral("B1"));
    EXPECT_EQ(TextForCopy(b, 4), QStringLiteral("B2"));
}

// With vertical condensing every copy's character size is the text's height
// shared out over the most parts a line of the whole text has.
TEST_F(SheetCopyTextsTest, CondensedCopiesShareTheHeightOutOverTheMostPartsOfAnyLine)
{
    options->VertCondensing = true;
    options->DivString = QStringLiteral(" | ");
    TBMObject &a = CurrentJob->Items(3);
    a.Height = 900;
    a.LineSpacing = 1.5;
    a.Lines[4] = QStringLiteral("x | y | z"); // line 5: three parts, the most
    a.Lines[2] = QStringLiteral("p | q");
    const std::int32_t size = std::int32_t(std::nearbyint(900 / (1.5 * 2 + 1)));
    for (const bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "in a run" : "pages alone");
        std::vector<std::int32_t> sizes;
        {
            std::optional<TSheetTextRun> run;
            if (inRun)
                run.emplace();
            for (std::int32_t first = 1; first <= 12; first += 6) {
                Page(first, first + 5);
                ASSERT_EQ(BuildPageCopies(SheetMatrix), OutputResult::Done);
                for (const TBMObject &o : captured)
                    if (o.Kind == ObjectKind::DataHeader && (o.Group - 2) % 5 == 0 && o.Group > 2)
                        sizes.push_back(o.Size);
            }
        }
        EXPECT_EQ(sizes, std::vector<std::int32_t>(12, size));
    }
}

TEST_F(SheetCopyTextsTest, CopyCountsAndTheLineOfEveryCopyNumber)
{
    // Past its copies a text serves line n, and line 1 past its lines.
    const char *const texts[] = {
        "||A1|A2|A2|A2|A4|A5||||",
        "B1|B2|B3|B1|B1|B1|B1|B1|B1|B1|B1|B1",
        "C1|C2|C1|C1|C1|C1|C1|C1|C1|C1|C1|C1",
        "D1|D2|D1|D1|D1|D1|D1|D1|D1|D1|D1|D1",
    };
    const std::int64_t counts[] = {8, 3, 0, 2};
    for (std::size_t k = 0; k < CopyTextSources().size(); ++k) {
        TBMObject &o = CurrentJob->Items(3 + int(k));
        SCOPED_TRACE(o.Group);
        EXPECT_EQ(CopyCountOfText(o), counts[k]);
        QStringList got;
        for (int n = 1; n <= 12; ++n)
            got << TextForCopy(o, n);
        EXPECT_EQ(got.join(QLatin1Char('|')), QLatin1String(texts[k]));
    }
}

} // namespace
} // namespace lx::test
