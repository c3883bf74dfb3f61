// cab label data into the job and into Valentin records: the command
// table, lines that change nothing, and lines that do not convert leaving
// the job as it was.
#include "import/cab_import.h"

#include <gtest/gtest.h>

#include "render/text_measure.h"
#include "import_test_fixture.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "render/truetype_strokes.h"

namespace lx::test {
namespace {

// Drives the cab line interpreter along two paths and pins its exact results. Fixture tests feed
// lines through Process into the current job, then read back the plate, printer layout and created
// objects, where lengths arrive as hundredths of a millimetre and angles as tenths of a degree.
// State carries over from one Process call to the next within a test, so later checks build on
// earlier lines. The CabConvert tests need no job: they compare the produced record bytes and the
// splitting of received bytes into lines.
class CabImportTest : public ImportJobTest {
protected:
    // Texts are measured as the program measures them.
    void SetUp() override
    {
        // The base fixture is set up first and torn down last. The measuring hook is global, so
        // TearDown clears it again; otherwise it would stay set for tests that run later in the
        // same process.
        ImportJobTest::SetUp();
        TrueTypeMeasureHooks.CharAdvance = TrueTypeCharAdvance;
    }
    void TearDown() override
    {
        TrueTypeMeasureHooks.CharAdvance = nullptr;
        ImportJobTest::TearDown();
    }
    bool Process(const QStringList &lines, QString *message = nullptr)
    {
        // The message goes into a local first, so callers may pass no pointer; a given pointer is
        // overwritten on success too.
        QString m;
        const bool ok = TImportCAB::ProcessLines(*CurrentJob, lines, *DefaultObject, LanguagePropertyDialog(), &m);
        if (message)
            *message = m;
        return ok;
    }
    // Everything the commands can change, to compare before and after.
    struct Snapshot {
        // Objects enter the comparison only by their number, while the layout is compared as a
        // whole through its own operator==.
        int count;
        TPrinterLayout layout;
        std::int32_t w, h;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot Take() const
    {
        return {CurrentJob->Count(), CurrentJob->PrinterLayout, CurrentJob->Plate().Width, CurrentJob->Plate().Height};
    }
    // The search starts at 1 because item 0 is the entry that remains when the job is cleared. The
    // pointer refers into the job, so read it before processing a line that removes objects. Null
    // means no header was found.
    const TBMObject *FirstHeader() const
    {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
                return &CurrentJob->Items(i);
        return nullptr;
    }
};

TEST_F(CabImportTest, LabelLayoutSetsPlateGapAndMargins)
{
    // A nonzero start value, so that the 0 expected below proves the S line resets this margin.
    CurrentJob->PrinterLayout.BorderRight = 77;
    ASSERT_TRUE(Process({QStringLiteral("Sl1;0.0,0.0,18.0,21.0,50.0,50.0,1")}));
    // A reference, not a copy: the checks after the second S line read the updated layout through
    // it.
    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    EXPECT_EQ(CurrentJob->Plate().Width, 5000);
    EXPECT_EQ(CurrentJob->Plate().Height, 1800);
    EXPECT_EQ(CurrentJob->Plate().XR - CurrentJob->Plate().XL, 5000);
    // The gap is the pitch less the height: 21.0 - 18.0 = 3.0 mm, giving 300.
    EXPECT_EQ(l.RowDistance, 300);
    EXPECT_EQ(l.BorderLeft, 0);
    EXPECT_EQ(l.BorderTop, 0);
    EXPECT_EQ(l.BorderRight, 0);
    EXPECT_EQ(l.BorderBottom, 0);
    EXPECT_EQ(l.MaterialWidth, 5000);
    EXPECT_EQ(l.MaterialLength, 1800);

    // The form without a name and with only five values is accepted as well. The offsets add to
    // the material: 250 + 5000 = 5250 wide and 125 + 1800 = 1925 long.
    ASSERT_TRUE(Process({QStringLiteral("S 2.5,1.25,18.0,21.0,50.0")}));
    EXPECT_EQ(l.BorderLeft, 250);
    EXPECT_EQ(l.BorderTop, 125);
    EXPECT_EQ(l.MaterialWidth, 5250);
    EXPECT_EQ(l.MaterialLength, 1925);
}

TEST_F(CabImportTest, TextLineGivesAFixedTextWithOneCharacterEach)
{
    ASSERT_TRUE(Process({QStringLiteral("T46.3,1.5,270,5,2.17,q100;$12,12$")}));
    const TBMObject *h = FirstHeader();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->AnchorX, 4630);
    EXPECT_EQ(h->AnchorY, 150);
    EXPECT_EQ(h->AnchorPos, 7);
    EXPECT_EQ(h->Rotation, 2700);
    EXPECT_EQ(h->Size, 217);
    EXPECT_TRUE(h->TextFlags.Has(1));
    EXPECT_FALSE(h->TextFlags.Has(0));
    EXPECT_EQ(h->Lines, QStringList{QStringLiteral("$12,12$")});
    // Characters belong to their header through the shared Group; "$12,12$" has seven.
    int chars = 0;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::Character && CurrentJob->Items(i).Group == h->Group)
            ++chars;
    EXPECT_EQ(chars, 7);
    EXPECT_GT(h->Width, 1);

    // Blanks inside the text are the text's own.
    ASSERT_TRUE(Process({QStringLiteral("T 1, 2, 0, 5, 3; Hallo Welt")}));
    // The new text is appended as a header followed by its characters. " Hallo Welt" has 11 with
    // the leading blank, so the header sits 12 from the end.
    EXPECT_EQ(CurrentJob->Items(CurrentJob->Count() - 12).Lines, QStringList{QStringLiteral(" Hallo Welt")});
}

TEST_F(CabImportTest, BarcodeOffsetsClearAndOptions)
{
    ASSERT_TRUE(Process({QStringLiteral("O R,S,P"), QStringLiteral("D 0.0,1.5"),
                         QStringLiteral("B10,20,0,EAN13,8.5;4006381333931"), QStringLiteral("B30,20,180,CODE128,5;X")}));
    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    EXPECT_EQ(l.Orientation, 4);
    EXPECT_EQ(l.XOffset, 0);
    EXPECT_EQ(l.YOffset, 150);
    const TBMObject *b = FirstHeader();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->FontType, FontKind::Barcode);
    EXPECT_EQ(b->BarcodeData, QStringLiteral("4006381333931"));
    EXPECT_EQ(b->XL, 1000);
    EXPECT_EQ(b->YL, 2000);
    EXPECT_EQ(b->YR - b->YL, 850);
    // The barcode's header is the last item, with no character items after it. Turned by 180
    // degrees, the given point 30,20 becomes the right and lower edge (XR, YR) instead of XL and
    // YL.
    const TBMObject &turned = CurrentJob->Items(CurrentJob->Count() - 1);
    EXPECT_EQ(turned.XR, 3000);
    EXPECT_EQ(turned.YR, 2000);
    EXPECT_EQ(turned.Rotation, 1800);

    ASSERT_TRUE(Process({QStringLiteral("e")}));
    // Clearing removes the objects but keeps the layout: the offset set by D survives.
    EXPECT_EQ(CurrentJob->Count(), 1);
    EXPECT_EQ(l.YOffset, 150);
}

TEST_F(CabImportTest, LinesOfOtherCommandsChangeNothing)
{
    const Snapshot before = Take();
    ASSERT_TRUE(Process({QStringLiteral("mm"), QStringLiteral("zO"), QStringLiteral("J"),
                         QStringLiteral("H100,+10,T"), QStringLiteral("P3.5"), QStringLiteral("A1"), QString(),
                         QStringLiteral("O S")}));
    EXPECT_EQ(Take(), before);
}

TEST_F(CabImportTest, ALineThatDoesNotConvertLeavesTheJobAndNamesTheLine)
{
    // The cases cover a non-number, too few values, and "nan" and "1e12", which a general number
    // parser would accept.
    const struct {
        const char *bad;
    } cases[] = {{"T1,2,0,5,x;Text"}, {"D 1.0"}, {"S0,0,18,21"}, {"B1,2,nan,A,5;1"}, {"T1e12,2,0,5,3;A"}};
    for (const auto &c : cases) {
        const Snapshot before = Take();
        QString message;
        // Three good lines precede the bad one and would clear, resize and fill the job, so an
        // unchanged snapshot shows that nothing is applied before all lines convert. The bad line
        // is the fourth, counted from 1, hence the "4" in the message.
        EXPECT_FALSE(Process({QStringLiteral("e"), QStringLiteral("Sl1;0,0,10,12,40"),
                              QStringLiteral("T1,1,0,5,3;ok"), QString::fromLatin1(c.bad)},
                             &message))
            << c.bad;
        EXPECT_EQ(Take(), before) << c.bad;
        EXPECT_TRUE(message.contains(QStringLiteral("4"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.bad))) << message.toStdString();
    }
}

TEST(CabConvert, RecordsOfASampleAsWrittenByHand)
{
    const QStringList lines{
        QStringLiteral("\r\nm m"),
        QStringLiteral("J"),
        QStringLiteral("H100,+10,T"),
        QStringLiteral("O R,P"),
        QStringLiteral("Sl1;0.0,0.0,18.0,21.0,50.0,50.0,1"),
        QStringLiteral("D 0.0,1.5"),
        QStringLiteral("P3.5"),
        QStringLiteral("T46.3,1.5,270,5,2.17,q100;$12,12$"),
        QStringLiteral("T1,2,45,5,3;schräg"),
        QStringLiteral("B10,20,0,EAN13,8.5;4006381333931"),
        QStringLiteral("A1"),
    };
    // The literals are split after \x01 because a hex escape takes in all following hex digits,
    // and the F, C, A or B of the record name would join it. Text records put y before x (150;4630
    // for 46.3,1.5) and carry the height and its half, rounded down: 217 and 108. Decimals in V
    // values use a comma, and the ä is one Latin-1 byte.
    const QByteArray expected = QByteArray("\x01" "FCAA--r100-----\x17\r\n")
                                + "\x01" "FCAB--r100-----\x17\r\n"
                                + "\x01" "FCDB--r10------\x17\r\n"
                                + "\x01" "FCDN--r1-------\x17\r\n"
                                + "\x01" "FCMRA-r3-------\x17\r\n"
                                + "\x01" "FCDE--r0-------\x17\r\n"
                                + "\x01" "FCCL--r0001800-\x17\r\n"
                                + "\x01" "FCCM--r00300---\x17\r\n"
                                + "\x01" "FCCO--r0005000-\x17\r\n"
                                + "\x01" "FCCE--rV0,0----\x17\r\n"
                                + "\x01" "FCCD--rV1,5----\x17\r\n"
                                + "\x01" "FCSDA-rV3,5----\x17\r\n"
                                + "\x01" "AM[1]150;4630;1;5;3;5;217;108;24;7;\x17\r\n"
                                + "\x01" "BM[1]$12,12$\x17\r\n"
                                + "\x01" "AM[2]200;100;1;5;5;300;150;24;7;\x17\r\n"
                                + "\x01" "BM[2]schr\xE4g\x17\r\n"
                                + "\x01" "AM[3]2000;1000;1;31;2;850;12;4;0;1;7;\x17\r\n"
                                + "\x01" "BM[3]4006381333931\x17\r\n"
                                + "\x01" "FBBA--r00001---\x17\r\n"
                                + "\x01" "FBC---r1-------\x17\r\n";
    TCabLineError error;
    const std::optional<QByteArray> records = TImportCAB::Convert(lines, &error);
    ASSERT_TRUE(records) << error.Line;
    EXPECT_EQ(*records, expected);

    EXPECT_FALSE(TImportCAB::Convert({QStringLiteral("J"), QStringLiteral("P fast")}, &error));
    // Line numbers count from 1, so the failing second line reports 2.
    EXPECT_EQ(error.Line, 2);
    // A pitch below the height has no place in the five digits.
    EXPECT_FALSE(TImportCAB::Convert({QStringLiteral("S0,0,21,18,50")}, &error));
}

TEST(CabConvert, ReceivedTextSplitsAtCarriageReturnsAndDropsLineFeeds)
{
    // Only a carriage return ends a line, so two in a row leave an empty line between them. The
    // next checks show that a final one adds no empty entry and that bytes are read as Latin-1.
    EXPECT_EQ(SplitCabLines("e\r\nT1,1,0,5,3;A\rmm\n\r\rlast"),
              (QStringList{QStringLiteral("e"), QStringLiteral("T1,1,0,5,3;A"), QStringLiteral("mm"), QString(),
                           QStringLiteral("last")}));
    EXPECT_EQ(SplitCabLines("A\r"), QStringList{QStringLiteral("A")});
    EXPECT_EQ(SplitCabLines("\xC4"), QStringList{QStringLiteral("Ä")});
}

} // namespace
} // namespace lx::test
