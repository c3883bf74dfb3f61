#include "texts/counter_values.h"
#include "texts_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include "i18n/language_table.h"
#include "i18n/language_text_store.h"
#include "model/bm_object.h"
#include "settings/global_counters.h"
#include "settings/program_texts.h"
#include "texts/system_variables.h"

using namespace lx;
using lx::test::TextsTest;

namespace {

// The stepping rules as the field language states them: the oracles of the
// closed forms.
std::int64_t LoopCounter(std::int64_t start, std::int64_t end, std::int64_t step, int row)
{
    std::int64_t v = start;
    for (int i = 2; i <= row; ++i) {
        v += step;
        if (v > end)
            v = start;
    }
    return v;
}

QString LoopLetters(QString s, int row)
{
    for (int i = 2; i <= row; ++i) {
        for (qsizetype p = 0; p < s.size(); ++p) {
            if (s.at(p).unicode() > u'Y') {
                s[p] = QLatin1Char('A');
                continue;
            }
            s[p] = QChar(char16_t(s.at(p).unicode() + 1));
            break;
        }
    }
    return s;
}

using FieldsTest = TextsTest;

// The program's language files in one language for a test's length; then
// English again.
struct InLanguage {
    explicit InLanguage(int language) { lx::test::UseProgramLanguage(LanguagePropertyDialog(), language); }
    ~InLanguage()
    {
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        store.PlainOptions().programFolder.clear();
        store.PlainOptions().languageIndex = EnglishLanguage;
        store.OpenLanguageFiles();
    }
};

TEST(CounterClosedForms, EqualTheSteppingLoopsForTenThousandRows)
{
    struct Case {
        std::int64_t start, end, step;
    } const cases[] = {
        {1, 3, 1},    {1, 3, 2},   {5, 100, 7},  {1, 1, 1},     {0, 9999, 1}, {10, 3, 1},    // start above end
        {7, 7, 0},    {3, 9, 0},   {9, 3, 0},    {5, 20, -1},   {9, 3, -2},   {9, 8, -1},    // step 0 / negative
        {-5, 5, 3},   {-20, -3, 4}, {100, 250, 50}, {1, 10000, 3},
    };
    for (const Case &c : cases)
        for (int row = 1; row <= 10000; ++row)
            ASSERT_EQ(CyclicCounterValue(c.start, c.end, c.step, row - 1), LoopCounter(c.start, c.end, c.step, row))
                << c.start << "/" << c.end << "/" << c.step << " row " << row;

    // Letter kinds count every position on its own.
    for (int row = 1; row <= 2000; ++row) {
        QString loop = QStringLiteral("AaZ");
        const QString end = QStringLiteral("Dc");
        for (qsizetype p = 0; p < end.size(); ++p)
            loop[p] = QChar(char16_t(LoopCounter(u"AaZ"[p], end.at(p).unicode(), 1, row)));
        ASSERT_EQ(LetterKindCounterValue(QStringLiteral("AaZ"), end, 1, row - 1), loop) << row;
    }
    for (const char *letters : {"A", "ZZ", "AZ", "YA", "AAA", "QX0", "zA", "M"})
        for (int row = 1; row <= 10000; ++row)
            ASSERT_EQ(LetterCounterValue(QString::fromLatin1(letters), row - 1),
                      LoopLetters(QString::fromLatin1(letters), row))
                << letters << " row " << row;
}

// The names of days and months are those of the language in force, German
// while no language file is read; the date builder's examples show what the
// field prints. 5 February 2024 is a Monday.
TEST_F(FieldsTest, DayAndMonthNamesFollowTheLanguage)
{
    struct Case {
        int language; // -1: no language file
        const char *weekday, *weekdayShort, *month, *monthShort, *sunday, *march;
    } const cases[] = {
        {-1, "Montag", "Mo", "Februar", "Feb", "Sonntag", "Mrz"},
        {lx::test::GermanLanguage, "Montag", "Mo", "Februar", "Feb", "Sonntag", "Mrz"},
        {EnglishLanguage, "Monday", "Mon", "February", "Feb", "Sunday", "Mar"},
        {4, "Lundi", "Lun", "Février", "Févr", "Dimanche", "Mars"},
        {3, "poniedziałek", "pon", "luty", "lut", "niedziela", "mar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        const InLanguage language(c.language < 0 ? EnglishLanguage : c.language);
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        if (c.language < 0) {
            store.PlainOptions().programFolder = QStringLiteral("/nonexistent/ludex-language");
            store.OpenLanguageFiles();
        }
        now = QDateTime(QDate(2024, 2, 5), QTime(10, 0));
        EXPECT_EQ(Expand(QStringLiteral("@#DATE0_2#@")), QString::fromUtf8(c.weekday));
        EXPECT_EQ(Expand(QStringLiteral("@#DATE0_3#@")), QString::fromUtf8(c.weekdayShort));
        EXPECT_EQ(Expand(QStringLiteral("@#DATE0_4#@")), QString::fromUtf8(c.weekday) + ", 05");
        EXPECT_EQ(Expand(QStringLiteral("@#DATE0_5#@")), "05" + QString::fromUtf8(c.weekdayShort) + "., 05");
        EXPECT_EQ(Expand(QStringLiteral("@#DATE1_2#@")), QString::fromUtf8(c.month));
        EXPECT_EQ(Expand(QStringLiteral("@#DATE1_3#@")), QString::fromUtf8(c.monthShort));
        EXPECT_EQ(Expand(QStringLiteral("@#EXTDATE6_0_2#@")), QString::fromUtf8(c.sunday));
        EXPECT_EQ(Expand(QStringLiteral("@#EXTDATE30_1_3#@")), QString::fromUtf8(c.march));
        if (c.language < 0)
            continue;

        // The builder's examples, the names of a Monday in January.
        now = QDateTime(QDate(2024, 1, 1), QTime(10, 0));
        const QStringList days = SysVarFormatItems(SysVarKind::Date, 0, store);
        const QStringList months = SysVarFormatItems(SysVarKind::Date, 1, store);
        ASSERT_EQ(days.size(), 8);
        ASSERT_EQ(months.size(), 4);
        const struct {
            QString item, field;
        } examples[] = {
            {days[2], QStringLiteral("@#DATE0_2#@")}, {days[3], QStringLiteral("@#DATE0_3#@")},
            {days[4], QStringLiteral("@#DATE0_4#@")}, {days[5], QStringLiteral("@#DATE0_5#@")},
            {months[2], QStringLiteral("@#DATE1_2#@")}, {months[3], QStringLiteral("@#DATE1_3#@")},
        };
        for (const auto &e : examples) {
            const QString printed = Expand(e.field);
            EXPECT_TRUE(e.item.endsWith(u'(' + printed + u')')) << e.item.toStdString() << " / " << printed.toStdString();
        }
    }
    const InLanguage english(EnglishLanguage);
    EXPECT_EQ(SysVarFormatItems(SysVarKind::Date, 0, LanguagePropertyDialog()).at(2), "Weekday (Monday)");
    EXPECT_EQ(SysVarFormatItems(SysVarKind::Date, 1, LanguagePropertyDialog()).at(2), "Month name (January)");
}

TEST_F(FieldsTest, CountersOfTheFieldLanguage)
{
    const QString wrap = QStringLiteral("@#CNT0_001_3_1#@");
    EXPECT_EQ(Expand(wrap, 1), "001");
    EXPECT_EQ(Expand(wrap, 2), "002");
    EXPECT_EQ(Expand(wrap, 3), "003");
    EXPECT_EQ(Expand(wrap, 4), "001");
    EXPECT_EQ(Expand(QStringLiteral("@#CNT0_001_0_1#@"), 4), "004");
    EXPECT_EQ(Expand(QStringLiteral("@#AN" "ZZ#@"), 2), "AA");
    EXPECT_EQ(Expand(QStringLiteral("@#AN" "AZ#@"), 2), "BZ");
    EXPECT_EQ(Expand(QStringLiteral("@#CNT2_AA_CZ_1#@"), 4), "AD"); // A->B->C->A, no carry
    EXPECT_EQ(Expand(QStringLiteral("@#CNT9_1_5_1#@"), 2), "");     // unknown kind

    // Printed labels shift kinds 3, 4, 5 and the formatted counter.
    job.PrintedCount = 10;
    EXPECT_EQ(Expand(QStringLiteral("@#CNT3_1_5_1#@"), 1), "11");
    EXPECT_EQ(Expand(QStringLiteral("@#CNT4_01_0_2#@"), 3), "15");
    EXPECT_EQ(Expand(QStringLiteral("@#FCNT6_0_1_0_1#@"), 1), "000011");

    // Kind 5: copies of one label share the value; a copies count below 1 is one copy.
    job.PrintedCount = 0;
    options.CopyCount = 3;
    EXPECT_EQ(Expand(QStringLiteral("@#CNT5_1_0_1#@"), 3), "1");
    EXPECT_EQ(Expand(QStringLiteral("@#CNT5_1_0_1#@"), 4), "2");
    EXPECT_TRUE(PaintFlags.CopiesCounterUsed);
    options.CopyCount = 0;
    EXPECT_EQ(Expand(QStringLiteral("@#CNT5_1_0_1#@"), 4), "4");
    options.CopyCount = -2;
    EXPECT_EQ(Expand(QStringLiteral("@#CNT5_1_0_1#@"), 4), "4");

    // The value list replaces kinds 0, 3 and 4; a missing entry is all zeros.
    PaintFlags.CounterValueListActive = true;
    FieldContext().CounterValueList = {QStringLiteral("7"), QStringLiteral("42")};
    EXPECT_EQ(Expand(QStringLiteral("@#CNT0_001_0_1#@"), 2), "042");
    EXPECT_EQ(Expand(QStringLiteral("@#CNT4_001_0_1#@"), 3), "000");
}

// A kind-3 counter without an end goes on from the print counter; one with
// an end cycles from start to end, both shifted by it.
TEST_F(FieldsTest, ALabelCounterWithoutAnEndGoesOnFromThePrintCounter)
{
    for (const std::int32_t printed : {0, 10, 25}) {
        SCOPED_TRACE(printed);
        job.PrintedCount = printed;
        for (int row = 1; row <= 10; ++row) {
            EXPECT_EQ(Expand(QStringLiteral("@#CNT3_1_0_1#@"), row).toStdString(), std::to_string(printed + row));
            EXPECT_EQ(Expand(QStringLiteral("@#CNT3_1_-4_2#@"), row).toStdString(),
                      std::to_string(printed + 1 + 2 * (row - 1)));
        }
    }
    job.PrintedCount = 10;
    EXPECT_EQ(Expand(QStringLiteral("@#CNT3_001_0_1#@"), 3), "013");
    EXPECT_EQ(Expand(QStringLiteral("@#CNT3_1_5_1#@"), 5), "15");
    EXPECT_EQ(Expand(QStringLiteral("@#CNT3_1_5_1#@"), 6), "11");
}

// A copies counter gives the copies of one label its value and different
// labels different values, in either copy order: grouped the copies of a
// label follow each other, else each pass through the labels is one copy.
TEST_F(FieldsTest, CopiesOfALabelShareItsCopiesCounterInEitherOrder)
{
    const int labels = 10, copies = 3;
    options.CopyCount = copies;
    FieldContext().OutputLabelCount = labels;
    job.PrintedCount = 4;
    for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)}) {
        SCOPED_TRACE(int(order));
        options.PrintSortMode = order;
        for (int k = 1; k <= labels * copies; ++k) {
            const int label = order == 1 ? (k - 1) / copies : (k - 1) % labels;
            EXPECT_EQ(Expand(QStringLiteral("@#CNT5_1_0_1#@"), k).toStdString(), std::to_string(1 + 4 + label))
                << "copy " << k;
        }
    }
    // One label: its copies in a row whatever the order.
    FieldContext().OutputLabelCount = 1;
    options.PrintSortMode = 0;
    job.PrintedCount = 0;
    for (int k = 1; k <= copies; ++k)
        EXPECT_EQ(Expand(QStringLiteral("@#CNT5_1_0_1#@"), k), "1");
}

TEST_F(FieldsTest, DatesAndTimesFromTheInjectedClock)
{
    const InLanguage german(lx::test::GermanLanguage);
    EXPECT_EQ(Expand(QStringLiteral("@#DATE0_1#@@#TEXT0_.#@@#DATE1_1#@@#TEXT0_.#@@#DATE2_1#@")), "05.02.2024");
    struct Case {
        const char *field;
        const char *value;
    } const dateCases[] = {
        {"@#DATE0_0#@", "5"},          {"@#DATE0_2#@", "Montag"},   {"@#DATE0_3#@", "Mo"},
        {"@#DATE0_4#@", "Montag, 05"}, {"@#DATE0_5#@", "05Mo., 05"}, {"@#DATE0_6#@", "36"},
        {"@#DATE0_7#@", "036"},        {"@#DATE1_2#@", "Februar"},  {"@#DATE1_3#@", "Feb"},
        {"@#DATE2_0#@", "24"},         {"@#DATE2_2#@", "4"},        {"@#DATE3_0#@", "06"},
        {"@#DATE3_1#@", "KW 06"},      {"@#DATE3_2#@", "0"},        {"@#DATE3_3#@", "6"},
        {"@#DATE1_9#@", ""},           {"@#EXTDATE-5_0_1#@", "31"}, {"@#EXTDATE30_1_2#@", "März"},
    };
    for (const Case &c : dateCases)
        EXPECT_EQ(Expand(QString::fromUtf8(c.field)), QString::fromUtf8(c.value)) << c.field;

    now = QDateTime(QDate(2024, 1, 1), QTime(13, 0));
    EXPECT_EQ(Expand(QStringLiteral("@#DATE0_6#@")), "1"); // the date's ordinal, also after midday

    now = QDateTime(QDate(2024, 2, 5), QTime(12, 30, 7));
    EXPECT_EQ(Expand(QStringLiteral("@#TIME2_4#@")), " am");
    EXPECT_EQ(Expand(QStringLiteral("@#TIME0_1#@")), "07");
    EXPECT_EQ(Expand(QStringLiteral("@#TIME2_1#@@#TEXT0_:#@@#TIME1_1#@@#TEXT0_ Uhr#@")), "12:30 Uhr");
    now = QDateTime(QDate(2024, 2, 5), QTime(0, 15));
    EXPECT_EQ(Expand(QStringLiteral("@#TIME2_2#@")), "0");
    now = QDateTime(QDate(2024, 2, 5), QTime(13, 5));
    EXPECT_EQ(Expand(QStringLiteral("@#TIME2_3#@@#TIME2_4#@")), "01 pm");
}

TEST_F(FieldsTest, TheExpansionLoop)
{
    // Words in front of a field are dropped, words after the last one stay.
    EXPECT_EQ(Expand(QStringLiteral("Nr. @#CNT0_1_0_1#@ Stück"), 3), "3 Stück");
    // An address in front: the first "@" opens no field, all of it stays.
    EXPECT_EQ(Expand(QStringLiteral("a@b.de @#TEXT0_x#@")), "a@b.de @#TEXT0_x#@");
    // No closing "#@": the rest stays as it is.
    EXPECT_EQ(Expand(QStringLiteral("@#TEXT0_a#@@#CNT0_1")), "a@#CNT0_1");
    EXPECT_EQ(Expand(QStringLiteral("@#SCANVAR#@ @#PAGECNT3#@")), "PV ScanSeite 0");
    EXPECT_EQ(Expand(QStringLiteral("@#UNKNOWN#@rest")), "rest");

    FieldContext().PageNumber = 2;
    FieldContext().PageCount = 7;
    EXPECT_EQ(Expand(QStringLiteral("@#PAGECNT2#@")), "2 / 7");
    EXPECT_EQ(Expand(QStringLiteral("@#SCANVAR#@")), "PV Scan");
    PaintFlags.PrinterOutputActive = true;
    FieldContext().ScanValue = QStringLiteral("4711");
    EXPECT_EQ(Expand(QStringLiteral("@#SCANVAR#@")), "4711");
    // Values stay Unicode (no 8-bit code page on the way).
    FieldContext().ScanValue = QStringLiteral("Łódź №5 שלום");
    EXPECT_EQ(Expand(QStringLiteral("@#SCANVAR#@@#TEXT0_ ✓#@")), QStringLiteral("Łódź №5 שלום ✓"));

    PaintFlags.VariableFieldsEnabled = false;
    EXPECT_EQ(Expand(QStringLiteral("@#CNT0_1_0_1#@x"), 5), "@#CNT0_1_0_1#@x");
}

TEST_F(FieldsTest, NumbersThatDoNotParseRaiseATypedError)
{
    for (const char *field : {"@#CNT0_1x_3_1#@", "@#DATE0_a#@", "@#TLCx#@", "@#CNT0_1_3_#@", "@#TIME_1#@"})
        EXPECT_THROW(Expand(QString::fromLatin1(field)), FieldNumberError) << field;
    EXPECT_EQ(ParseFieldNumber(QStringLiteral("  -12")), -12);
    EXPECT_THROW(ParseFieldNumber(QStringLiteral("12 ")), FieldNumberError);
    EXPECT_THROW(ParseFieldNumber(QStringLiteral("99999999999")), FieldNumberError);
    EXPECT_EQ(ParseCopyField(QStringLiteral("x@#COPY3;1#@")).Count, 3);
    EXPECT_TRUE(ParseCopyField(QStringLiteral("x@#COPY3;1#@")).SortedForm);
    EXPECT_EQ(ParseCopyField(QStringLiteral("@#COPY12#@")).Count, 12);
}

TEST_F(FieldsTest, AnyTextEndsWithAValueOrATypedError)
{
    const char *pieces[] = {"@", "#", "+", "@#", "#@", "CNT", "DATE", "TEXT", "AN", "TLC", "CCT", "_", "1", "x", ":#",
                            "COPY", ",", "GC_"};
    std::uint32_t seed = 11;
    for (int i = 0; i < 5000; ++i) {
        QString text;
        const int count = int(seed % 12);
        for (int k = 0; k < count; ++k) {
            seed = seed * 1664525u + 1013904223u;
            text += QString::fromLatin1(pieces[(seed >> 16) % 18]);
        }
        seed = seed * 1664525u + 1013904223u;
        try {
            Expand(text, int(seed % 5));
        } catch (const FieldNumberError &) {
        }
        GetTextListCellText(1, 1);
    }
}

TEST_F(FieldsTest, CellCountersCountOncePerRowAndModeTwoOncePerOutput)
{
    FillList({{QStringLiteral("Nr. @+CCT1,007,1,1#@"), QStringLiteral("@+CCT2,10,1,2#@")}});
    // Not in an output: the stored value, words in front kept.
    EXPECT_EQ(GetTextListCellText(1, 1), "Nr. 007");
    EXPECT_EQ(CountCellCounters(), 2);

    PaintFlags.OutputJobActive = true;
    EXPECT_EQ(CollectCellCounters(), 2);
    const QString c1 = TextList().Cell(1, 1);
    const QString c2 = TextList().Cell(2, 1);
    QStringList first, second;
    for (int copy : {1, 1, 2, 3, 3}) {
        first.append(Expand(c1, copy));
        second.append(Expand(c2, copy));
    }
    EXPECT_EQ(first, (QStringList{"Nr. 008", "Nr. 008", "Nr. 009", "Nr. 010", "Nr. 010"}));
    EXPECT_EQ(second, (QStringList{"11", "11", "11", "11", "11"}));

    // Written back into the cells (words around kept) and into the twin.
    RestoreCellCounters();
    EXPECT_EQ(TextList().Cell(1, 1), "Nr. @+CCT1,010,1,1#@");
    EXPECT_EQ(TextList().Cell(2, 1), "@+CCT2,11,1,2#@");
    EXPECT_EQ(TLSaveList().Cell(1, 1), "Nr. @+CCT1,010,1,1#@");

    EXPECT_EQ(ParseCellCounterField(QStringLiteral("@+CCT1,x,1,1#@")).Value, "0");
    EXPECT_EQ(ParseCellCounterField(QStringLiteral("@+CCT1,0042,3,4#@")).Value, "0042");
}

TEST_F(FieldsTest, SelectionViewCountsCollectsAndRestoresInTheWholeList)
{
    FillList({{QStringLiteral("a")}, {QStringLiteral("@+CCT1,5,2,1#@")}, {QStringLiteral("c")}});
    MarkTextListRow(1);
    SetTextListSelectionView(true);
    ASSERT_EQ(TextList().RowCount(), 2); // row 1 only, the counter row is not shown
    PaintFlags.OutputJobActive = true;
    EXPECT_EQ(CollectCellCounters(), 1);
    EXPECT_EQ(Expand(TLSaveList().Cell(1, 2), 1), "6");
    RestoreCellCounters();
    EXPECT_EQ(TLSaveList().Cell(1, 2), "@+CCT1,6,2,1#@");
    EXPECT_EQ(TextList().Cell(1, 1), "a"); // the shown row untouched
}

// A table of many rows and columns, some cells without a counter and one
// field naming a cell that holds none: each label counts the entry of its
// own row and column, labels taken in any order, over two outputs.
TEST_F(FieldsTest, CellCountersAreLookedUpByRowAndColumnOverTwoOutputs)
{
    constexpr int Rows = 60;
    std::vector<QStringList> rows;
    for (int r = 1; r <= Rows; ++r) {
        QStringList cells;
        cells << QStringLiteral("@+CCT1,%1,%2,1#@").arg(r * 100, 4, 10, QLatin1Char('0')).arg(r);
        cells << (r % 3 == 0 ? QStringLiteral("plain %1").arg(r) : QStringLiteral("N @+CCT1,%1,%2,2#@").arg(r).arg(r));
        cells << QStringLiteral("@+CCT2,%1,%2,3#@").arg(r * 7).arg(r);
        rows.push_back(cells);
    }
    FillList(rows);
    const auto cellValue = [](int col, int r) { return ParseCellCounterField(TextList().Cell(col, r)).StartValue; };
    PaintFlags.OutputJobActive = true;
    for (int output = 1; output <= 2; ++output) {
        SCOPED_TRACE(output);
        CellCounterData().clear();
        ASSERT_EQ(CollectCellCounters(), Rows * 3 - Rows / 3);
        // From the last row up, then every row a second time with another
        // label number: two counts for modes 1, one for mode 2.
        for (int pass = 0; pass < 2; ++pass)
            for (int r = Rows; r >= 1; --r) {
                const int label = r + pass * Rows;
                EXPECT_EQ(Expand(TextList().Cell(1, r), label),
                          QStringLiteral("%1").arg(r * 100 + (output - 1) * 2 + pass + 1, 4, 10, QLatin1Char('0')))
                    << r;
                if (r % 3 != 0)
                    EXPECT_EQ(Expand(TextList().Cell(2, r), label),
                              QStringLiteral("N %1").arg(r + (output - 1) * 2 + pass + 1))
                        << r;
                EXPECT_EQ(Expand(TextList().Cell(3, r), label), QString::number(r * 7 + output)) << r;
            }
        // A field naming a cell without a counter, and one past the table.
        EXPECT_EQ(Expand(QStringLiteral("@+CCT1,5,3,2#@"), 1), "");
        EXPECT_EQ(Expand(QStringLiteral("@+CCT1,5,%1,1#@").arg(Rows + 1), 1), "");
        RestoreCellCounters();
        for (int r = 1; r <= Rows; ++r) {
            EXPECT_EQ(cellValue(1, r), r * 100 + output * 2) << r;
            EXPECT_EQ(cellValue(3, r), r * 7 + output) << r;
        }
        EXPECT_EQ(TextList().Cell(2, 3), "plain 3");
        EXPECT_EQ(TextList().Cell(2, 4), QStringLiteral("N @+CCT1,%1,4,2#@").arg(4 + output * 2));
    }
}

TEST_F(FieldsTest, ResetCounterShowsItsNextValueOffPrintAndRewritesTheJobWhilePrinting)
{
    const QString field = QStringLiteral("@#CNT4_005_:#1#d100:00#05.02.24#001_1#@");
    auto text = std::make_unique<TBMObject>();
    text->Kind = ObjectKind::DataHeader;
    text->Lines = {field, QStringLiteral("second line")};
    job.AddObject(std::move(text));
    auto mixed = std::make_unique<TBMObject>();
    mixed->Lines = {QStringLiteral("@#TEXT0_A-#@") + field + QStringLiteral("@#TEXT0_-Z#@")};
    job.AddObject(std::move(mixed));

    // Same day, no reset due: the next value with "!", nothing changes.
    QString source = field;
    QString dest;
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "6!");
    EXPECT_EQ(source, field);
    EXPECT_EQ(job.Items(1).Lines.size(), 2);

    PaintFlags.PrinterOutputActive = true;
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "006");
    const QString next = QStringLiteral("@#CNT4_006_:#1#d100:00#05.02.24#001_1#@");
    EXPECT_EQ(source, next);
    EXPECT_EQ(job.Items(1).Lines, QStringList{next});
    EXPECT_EQ(job.Items(2).Lines.first(), QStringLiteral("@#TEXT0_A-#@") + next + QStringLiteral("@#TEXT0_-Z#@"));

    // A line with other fields: only the counter's own text is rewritten.
    QString line = job.Items(2).Lines.first();
    ExpandVariableFields(line, dest, 1);
    EXPECT_EQ(dest, "A-007-Z");
    EXPECT_EQ(line, QStringLiteral("@#TEXT0_A-#@@#CNT4_007_:#1#d100:00#05.02.24#001_1#@@#TEXT0_-Z#@"));

    // The next day: back to the reset value, the rule remembers the day.
    now = now.addDays(1);
    source = next;
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "001");
    EXPECT_EQ(source, QStringLiteral("@#CNT4_001_:#1#d100:00#06.02.24#001_1#@"));
    // And counts on the same day.
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "002");
    // A reset every day, not every other day.
    now = now.addDays(1);
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "001");
}

// Every output that produces labels prints the reset counter and the scan
// value as a printer does; the screen and the usage calculation's pass,
// which produce none, show the preview forms and change nothing.
TEST_F(FieldsTest, TheResetCounterAndTheScanValueCountWhereverLabelsAreProduced)
{
    const QString field = QStringLiteral("@#CNT4_005_:#1#d100:00#05.02.24#001_1#@");
    struct Case {
        const char *name;
        bool printer, pdf, usage;
        const char *counter, *scan;
    } const cases[] = {
        {"screen", false, false, false, "6!", "PV Scan"},
        {"printer", true, false, false, "006", "A-4711"},
        {"PDF output", false, true, false, "006", "A-4711"},
        {"usage calculation", false, true, true, "6!", "PV Scan"},
    };
    FieldContext().ScanValue = QStringLiteral("A-4711");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PaintFlags.PrinterOutputActive = c.printer;
        PaintFlags.PdfOutputActive = c.pdf;
        PaintFlags.UsageCalcActive = c.usage;
        QString source = field;
        QString dest;
        ExpandVariableFields(source, dest, 1);
        EXPECT_EQ(dest.toStdString(), c.counter);
        EXPECT_EQ(source != field, QString::fromLatin1(c.counter) == QLatin1String("006"));
        EXPECT_EQ(Expand(QStringLiteral("@#SCANVAR#@")).toStdString(), c.scan);
    }
}

TEST_F(FieldsTest, ResetRulesByTimeAndWeekday)
{
    PaintFlags.PrinterOutputActive = true;
    // Daily at 12:00; reference today, flag set: before noon no reset, after it one.
    QString source = QStringLiteral("@#CNT4_41_:#2#t112:00#05.02.24#01_1#@");
    QString dest;
    now = QDateTime(QDate(2024, 2, 5), QTime(11, 59));
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "42");
    now = QDateTime(QDate(2024, 2, 5), QTime(12, 1));
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "01");
    EXPECT_TRUE(source.contains(QLatin1String("#06.02.24#"))) << source.toStdString();

    // Weekly on Monday (2): a fresh rule resets at once, then not within the week.
    source = QStringLiteral("@#CNT5_9_:#3#w00:02#01.01.2024#0_1#@");
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "0");
    EXPECT_TRUE(source.startsWith(QLatin1String("@#CNT4_0_:#3#w10:02#05.02.24#0_1#@"))) << source.toStdString();
    now = now.addDays(3);
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "1");
    now = QDateTime(QDate(2024, 2, 12), QTime(8, 0)); // the next Monday
    ExpandVariableFields(source, dest, 1);
    EXPECT_EQ(dest, "0");
}

TEST_F(FieldsTest, GlobalCountersFromARealCounterFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int i = 0; i < GlobalCounterCount; ++i) {
        options.GlobalCounters[i].Name = i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Counter %1").arg(i);
        options.GlobalCounters[i].Folder = dir.path();
    }
    options.GlobalCounters[3].Name = QStringLiteral("Serial");
    {
        QFile f(dir.filePath(QStringLiteral("serial.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[COUNTER]\r\nCOUNTER=41\r\n[OPTIONS]\r\nNOOFDIGITS=5\r\n");
    }
    EXPECT_EQ(Expand(QStringLiteral("@#GC_Serial#@")), "00041");
    EXPECT_EQ(options.CurrentCounter, 3);
    EXPECT_EQ(Expand(QStringLiteral("@#GC_Nobody#@")), "XXXXX");
    EXPECT_EQ(Expand(QStringLiteral("@#GLOBAL#@")), "1"); // no file: 1

    // In an output the counter counts when asked to, through the output's locks.
    options.GlobalCounters[3].Loaded = false;
    GlobalCounterOutput output(options.GlobalCounters);
    output.Begin();
    FieldContext().CounterOutput = &output;
    PaintFlags.PrinterOutputActive = true;
    PaintFlags.CountGlobalCountersOnNextLabel();
    EXPECT_EQ(Expand(QStringLiteral("@#GC_Serial#@")), "00042");
    EXPECT_TRUE(PaintFlags.GlobalCounterFileInUse);
    // Named again on the same label: the same number, counted once.
    EXPECT_EQ(Expand(QStringLiteral("@#GC_Serial#@")), "00042");
    output.Commit();
    FieldContext().CounterOutput = nullptr;
    TGlobalCounterValues check = options.GlobalCounters[3];
    ReadGlobalCounterFile(check, false);
    EXPECT_EQ(check.StoredValue, 42);

    // Grouped copies share a value: the output counts on after each label.
    options.CopyCount = 2;
    options.PrintSortMode = 1;
    FieldContext().OutputLabelCount = 3;
    PaintFlags.CountGlobalCountersOnNextLabel();
    Expand(QStringLiteral("@#GC_Serial#@"), 2);
    EXPECT_TRUE(PaintFlags.GlobalCounterIncrementPending);
}

} // namespace

namespace {

// The counter's 32 bits wrap: after 2147483647 comes -2147483648, for a
// label of its own and for copies counted one by one.
TEST_F(FieldsTest, TheGlobalCounterWrapsAtThirtyTwoBits)
{
    struct Case {
        std::int32_t copies;
        std::int32_t value;
        const char *shown;
    } const cases[] = {
        {1, 2147483646, "2147483647"},
        {1, 2147483647, "-2147483648"},
        {1, -1, "0"},
        {3, 2147483647, "-2147483648"}, // copies in the order 1,2,3 1,2,3
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        options.CopyCount = c.copies;
        options.PrintSortMode = 0;
        TGlobalCounterValues &counter = options.GlobalCounters[0];
        counter.Name = QStringLiteral("GLOBAL");
        counter.Loaded = true;
        counter.NoOfDigits = 1;
        counter.StoredValue = counter.RunningValue = c.value;
        PaintFlags.PrinterOutputActive = true;
        PaintFlags.CountGlobalCountersOnNextLabel();
        EXPECT_EQ(Expand(QStringLiteral("@#GLOBAL#@")).toStdString(), c.shown);
    }
    // The page change of grouped copies counts on the same way.
    options.GlobalCounters[0].RunningValue = 2147483647;
    IncrementGlobalCounters(options.GlobalCounters);
    EXPECT_EQ(options.GlobalCounters[0].RunningValue, -2147483647 - 1);
}

} // namespace
