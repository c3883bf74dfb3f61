// Printer scripts: the field lines generated from the job's texts, the
// framing, the file and the RAW document a script becomes, and the command
// sets' fixed-width records.
#include "printers/printer_script.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_texts.h"
#include "support/private_cupsd.h"
#include "support/scripted_notifier.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

// The plate is added first and therefore is item 0, so the first text a test adds is Items(1).
// Width and XR, like Height and YR, are set together because a plate at the origin has its right
// and lower edge there.
std::unique_ptr<TBMJob> JobWithPlate(std::int32_t width, std::int32_t height)
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = width;
    plate->Height = plate->YR = height;
    job->AddObject(std::move(plate));
    return job;
}

// Adds the header of a text in a group of its own and returns a reference to it, so that a test
// can still set the name, size or lines. The job owns the object, and the reference is good for as
// long as the job keeps it.
TBMObject &AddText(TBMJob &job, bool variable, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b,
                   std::uint32_t alignBits = 0)
{
    auto h = std::make_unique<TBMObject>();
    h->Kind = ObjectKind::DataHeader;
    h->Group = job.NextFreeGroup();
    h->GroupIndex = 0;
    // A variable text includes 0 in its flags and a fixed one 1. The alignment bits are then added
    // on top, so the default of 0 leaves the text without any alignment.
    h->TextFlags.Include(variable ? 0 : 1);
    h->TextFlags.Bits |= alignBits;
    h->XL = l;
    h->YL = t;
    h->XR = r;
    h->YR = b;
    h->Size = b - t;
    // The reference must be taken before the move, since h is null afterwards. The object itself
    // stays where it is on the heap.
    TBMObject &ref = *h;
    job.AddObject(std::move(h));
    return ref;
}

TEST(PrinterScriptFieldLines, AmLineCarriesRotationCodeHeightsAndAnchor)
{
    // x is 100 and y is 200, but the line starts with y. Rotation counts in tenths of a degree and
    // becomes the number of quarter turns, 2700 giving 3. The height is followed by 80 and 8
    // percent of itself, rounded: 217 gives 173.6 and 17.36, written as 174 and 17.
    const struct {
        std::int32_t rotation, height;
        const char *line;
    } cases[] = {
        {0, 500, "AM[1]200;100;0;04;0;1;500;400;40;7"},
        {900, 500, "AM[1]200;100;0;04;1;1;500;400;40;7"},
        {1800, 217, "AM[1]200;100;0;04;2;1;217;174;17;7"},
        {2700, 250, "AM[1]200;100;0;04;3;1;250;200;20;7"},
        // 312.5 and 31.25 go to the even neighbour / nearest.
        {0, 390, "AM[1]200;100;0;04;0;1;390;312;31;7"},
        // An angle that is no quarter turn has no rotation position.
        {450, 500, "AM[1]200;100;0;04;1;500;400;40;7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldDefinitionLine(1, 100, 200, c.rotation, c.height, 7), QString::fromLatin1(c.line))
            << c.rotation << " " << c.height;
}

TEST(PrinterScriptFieldLines, AnchorsOneToNineFollowTheAlignment)
{
    // Frame 100..301 x 200..401: centre X 200, middle Y 300 (div truncates).
    constexpr std::uint32_t centre = 1u << 8, left = 1u << 9, right = 1u << 10;
    // The bits within each direction run centre, left, right and middle, top, bottom, which is not
    // the order of the anchors. Anchors count by rows from the top left: middle with right is the
    // second row, third place, so 6. No bits at all means 1.
    constexpr std::uint32_t middle = 1u << 12, top = 1u << 13, bottom = 1u << 14;
    const struct {
        std::uint32_t bits;
        int anchor;
        std::int32_t x, y;
    } cases[] = {
        {top | left, 1, 100, 200},   {top | centre, 2, 200, 200},   {top | right, 3, 301, 200},
        {middle | left, 4, 100, 300}, {middle | centre, 5, 200, 300}, {middle | right, 6, 301, 300},
        {bottom | left, 7, 100, 401}, {bottom | centre, 8, 200, 401}, {bottom | right, 9, 301, 401},
        {0, 1, 100, 200},
    };
    for (const auto &c : cases) {
        // A new job for each case keeps the text at item 1 and its field at number 1, which the
        // comparisons below rely on.
        auto job = JobWithPlate(5000, 3000);
        AddText(*job, true, 100, 200, 301, 401, c.bits);
        const TFieldAnchor a = TextFieldAnchor(job->Items(1));
        EXPECT_EQ(a.Anchor, c.anchor);
        EXPECT_EQ(a.X, c.x) << c.anchor;
        EXPECT_EQ(a.Y, c.y) << c.anchor;
        // The height in the expected line is 201, the frame's 401 less 200, which AddText stored
        // as the size. A variable text gives its definition line but no BM line here.
        EXPECT_EQ(TPrinterScript::VariableFieldLines(*job),
                  QStringList{FieldDefinitionLine(1, c.x, c.y, 0, 201, c.anchor)});
    }
}

TEST(PrinterScriptFieldLines, FixedTextsGiveOneFieldPerLineAtItsFirstCharacter)
{
    auto job = JobWithPlate(5000, 3000);
    TBMObject &h = AddText(*job, false, 100, 100, 900, 700);
    h.Size = 300;
    h.Rotation = 900;
    h.Lines = QStringList{QStringLiteral("AB"), QStringLiteral("Ä")};
    // Characters: line 1 "A" (1), "B" (2); line 2 "Ä" (3) lower.
    const std::int32_t boxes[3][4] = {{110, 120, 300, 400}, {300, 120, 500, 400}, {130, 420, 330, 690}};
    // GroupIndex 0 is the header, so characters start at 1 and run on across the lines. "AB" uses
    // up 1 and 2, which makes 3 the first character of the second line.
    for (int i = 0; i < 3; ++i) {
        auto c = std::make_unique<TBMObject>();
        c->Kind = ObjectKind::Character;
        c->Group = h.Group;
        c->GroupIndex = i + 1;
        c->XL = boxes[i][0];
        c->YL = boxes[i][1];
        c->XR = boxes[i][2];
        c->YR = boxes[i][3];
        job->AddObject(std::move(c));
    }
    AddText(*job, true, 0, 0, 100, 100); // variable: not a fixed field
    // The position comes from the lower left corner of a line's first character and not from the
    // header's frame: YR 400 and XL 110 for "A", 690 and 130 for "Ä", both with anchor 7. Height
    // 300 and the quarter turn come from the header.
    EXPECT_EQ(TPrinterScript::FixedTextFieldLines(*job),
              (QStringList{QStringLiteral("AM[1]400;110;0;04;1;1;300;240;24;7"), QStringLiteral("BM[1]AB"),
                           QStringLiteral("AM[2]690;130;0;04;1;1;300;240;24;7"), QStringLiteral("BM[2]Ä")}));
}

class PrinterScriptSheetTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog language;
    void SetUp() override
    {
        UseProgramLanguage(language, GermanLanguage);
        // Row and column are part of the cell's text, so a mixed-up index shows in the failure
        // message: r3c2 is row 3, column 2.
        TextList().SetSize(3, 4);
        for (int row = 1; row <= 3; ++row)
            for (int col = 1; col <= 2; ++col)
                TextList().SetCell(col, row, QStringLiteral("r%1c%2").arg(row).arg(col));
    }
    void TearDown() override { TextList() = TTextListGrid(); }
};

TEST_F(PrinterScriptSheetTest, CopiesAcrossShiftByPlateAndGapAndRowsEndInAPrintCommand)
{
    auto job = JobWithPlate(5000, 3000);
    // The name of a variable text is the number of its column in the text list. "2" therefore
    // leads to the cells r1c2, r2c2 and r3c2 below.
    AddText(*job, true, 100, 200, 300, 400).Name = QStringLiteral("2");
    QString error;
    // The second copy moves right by one plate and one gap, 100 + 5000 + 250 = 5350, and gets the
    // next field number. Without data the definitions come once, with no contents and no print
    // command.
    const auto plain = TPrinterScript::SheetFieldLines(*job, false, 2, 250, language, &error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (QStringList{FieldDefinitionLine(1, 100, 200, 0, 200, 1),
                                   FieldDefinitionLine(2, 5350, 200, 0, 200, 1)}));
    const auto data = TPrinterScript::SheetFieldLines(*job, true, 2, 250, language, &error);
    ASSERT_TRUE(data);
    // Per row there are two copies with a definition and a content line, plus the print command,
    // so 5 lines for each of 3 rows. Index 13 below is thus the fourth line of the third row, the
    // content of the second copy.
    ASSERT_EQ(data->size(), 3 * 5);
    EXPECT_EQ(data->mid(0, 5),
              (QStringList{FieldDefinitionLine(1, 100, 200, 0, 200, 1), QStringLiteral("BM[1]r1c2"),
                           FieldDefinitionLine(2, 5350, 200, 0, 200, 1), QStringLiteral("BM[2]r1c2"),
                           QStringLiteral("FBC---r1-------")}));
    EXPECT_EQ(data->at(13), QStringLiteral("BM[2]r3c2"));
}

TEST_F(PrinterScriptSheetTest, AColumnReferenceThatIsNoNumberProducesNothingAndNamesTheText)
{
    auto job = JobWithPlate(5000, 3000);
    // This text has a usable column, so the refusal below shows that one bad reference holds back
    // the whole sheet and does not leave a partial one.
    AddText(*job, true, 100, 200, 300, 400).Name = QStringLiteral("2");
    TBMObject &bad = AddText(*job, true, 100, 500, 300, 700);
    bad.Name = QStringLiteral("@Name");
    bad.Lines = QStringList{QStringLiteral("Kundenname")};
    QString error;
    EXPECT_FALSE(TPrinterScript::SheetFieldLines(*job, true, 1, 0, language, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("@Name"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Kundenname"))) << error.toStdString();
}

TEST_F(PrinterScriptSheetTest, TextListRowsBecomeFieldContentsAndAPrintCommand)
{
    // The column number is the field number in the brackets, and the print command closes the row.
    EXPECT_EQ(TextListRowLines(2), (QStringList{QStringLiteral("BM[1]r2c1"), QStringLiteral("BM[2]r2c2"),
                                                QStringLiteral("FBC---r1-------")}));
}

TEST(PrinterScriptFraming, ModesFrameEachLineAndCutAfterTheFirstCarriageReturn)
{
    TPrinterScript s;
    // The second line has two carriage returns: the first is kept and whatever follows it is
    // dropped. The last line is empty and still gets its frame. Ä is written as the single byte
    // C4.
    s.Lines = QStringList{QStringLiteral("FBC---r1-------"), QStringLiteral("BM[1]Ä\rrest\r"), QString()};
    s.FrameLines(ScriptFraming::SohEtb);
    EXPECT_EQ(s.FramedLines,
              (QList<QByteArray>{"\x01" "FBC---r1-------\x17", QByteArray("\x01" "BM[1]\xC4\r\x17"),
                                 QByteArray("\x01\x17")}));
    // Framing starts again from Lines, which stay unframed, so the second mode replaces the first
    // result and does not wrap it once more.
    s.FrameLines(ScriptFraming::Caret);
    EXPECT_EQ(s.FramedLines, (QList<QByteArray>{"^FBC---r1-------_", QByteArray("^BM[1]\xC4\r_"), "^_"}));
}

TEST(PrinterScriptFraming, FilesHoldTheFramedLinesAndAnEmptyScriptAnEmptyFile)
{
    QTemporaryDir dir;
    TPrinterScript s;
    // With no lines there is nothing to frame, yet SaveToFile still has to create the file;
    // opening it below proves that.
    s.FrameLines(ScriptFraming::SohEtb);
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    ASSERT_TRUE(s.SaveToFile(empty));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_EQ(e.readAll(), QByteArray());

    s.Lines = QStringList{QStringLiteral("FCCL--r0001800-"), QStringLiteral("FBC---rS-------")};
    s.FrameLines(ScriptFraming::SohEtb);
    const QString full = dir.filePath(QStringLiteral("full.txt"));
    ASSERT_TRUE(s.SaveToFile(full));
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file gets CR LF after each framed line. These bytes are added on saving and are not part
    // of FramedLines.
    EXPECT_EQ(f.readAll(), QByteArray("\x01" "FCCL--r0001800-\x17\r\n\x01" "FBC---rS-------\x17\r\n"));

    // A folder that is not there: false with the reason, nothing made.
    QString error;
    EXPECT_FALSE(s.SaveToFile(dir.filePath(QStringLiteral("no/such/file.txt")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PrinterScriptCommandSets, FixedWidthRecordsFromPlateAndLayout)
{
    TLanguagePropertyDialog language;
    UseProgramLanguage(language, GermanLanguage);
    auto job = JobWithPlate(5000, 1800);
    // Offsets lose their last digit and get a sign and three digits: -1234 gives -123 and 560
    // gives +056. In the matrix set, FCCHB carries plate width plus column distance, also without
    // the last digit, 5000 + 300 giving 530, while the row distance of 250 is written in full with
    // five digits.
    job->PrinterLayout.XOffset = -1234;
    job->PrinterLayout.YOffset = 560;
    job->PrinterLayout.ColDistance = 300;
    job->PrinterLayout.RowDistance = 250;
    const struct {
        ScriptCommandSet set;
        QStringList lines;
    } cases[] = {
        {ScriptCommandSet::LabelHeight, {"FCCL--r0001800-"}},
        {ScriptCommandSet::LabelWidth, {"FCCO--r0005000-"}},
        {ScriptCommandSet::LabelHeightAndWidth, {"FCCO--r0005000-", "FCCL--r0001800-"}},
        {ScriptCommandSet::Offsets, {"FCCD--r-123---", "FCCE--r+056---"}},
        {ScriptCommandSet::MatrixDefinition,
         {"FCCL--r0001800-", "FCCO--r0005000-", "FCCD--r-123---", "FCCE--r+056---", "FCCHA-r3-------",
          "FCCHB-r530-----", "FCCM--r00250---"}},
        {ScriptCommandSet::PrintStart, {"FBC---rS-------"}},
        {ScriptCommandSet::SimulateExternalStart, {"FCMDC-rs-------", "FCMDF-rP-------"}},
    };
    for (const auto &c : cases) {
        QString error;
        const auto lines = CommandSetLines(c.set, *job, 3, language, &error);
        ASSERT_TRUE(lines) << error.toStdString();
        EXPECT_EQ(*lines, c.lines) << int(c.set);
        // The records are 15 characters long except the two offset records, which have 14: seven
        // up to the r, a sign with three digits, and three dashes.
        for (const QString &l : *lines)
            EXPECT_TRUE(l.size() == 15 || l.startsWith(QStringLiteral("FCCD")) || l.startsWith(QStringLiteral("FCCE")));
    }
    // Ten plates across do not fit one digit: nothing, and the message.
    QString error;
    EXPECT_FALSE(CommandSetLines(ScriptCommandSet::MatrixDefinition, *job, 10, language, &error));
    EXPECT_FALSE(error.isEmpty());
    // Eight digits are one more than the seven places of FCCL, so no record is made and the height
    // is not cut.
    job->Plate().Height = 12345678;
    EXPECT_FALSE(CommandSetLines(ScriptCommandSet::LabelHeight, *job, 1, language, &error));
}

// Adds nothing to its base and just gives these tests a suite name of their own.
class PrinterScriptCupsTest : public PrivateCupsdTest {};

TEST_F(PrinterScriptCupsTest, TheFramedScriptArrivesByteForByte)
{
    // Stands ready before the first PrintRaw to collect the message boxes. The count has to be 0
    // after the good print and 1 after the unknown queue.
    ScriptedNotifier boxes;
    TPrinterScript s;
    s.Lines = QStringList{QStringLiteral("AM[1]400;110;0;04;0;1;300;240;24;7"), QStringLiteral("BM[1]Grüße\r\n"),
                          QStringLiteral("FBC---r1-------")};
    s.FrameLines(ScriptFraming::SohEtb);
    ASSERT_TRUE(s.PrintRaw(QStringLiteral("labels")));
    // The print system handles the job after PrintRaw has returned. Without this wait the output
    // could be read before it is complete.
    ASSERT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_EQ(PrivateCupsd::ReadOutput(labelsFile), s.FramedBytes());
    // The document joins the framed lines with no line ends between them, unlike the file. From
    // "Grüße\r\n" the line feed is gone, because the line is cut after its carriage return. The
    // literal is split before the e, which would otherwise be read as part of the hex escape.
    EXPECT_EQ(s.FramedBytes(), QByteArray("\x01" "AM[1]400;110;0;04;0;1;300;240;24;7\x17\x01" "BM[1]Gr\xFC\xDF" "e\r\x17"
                                          "\x01" "FBC---r1-------\x17"));
    EXPECT_EQ(boxes.count(), 0u);

    // A queue that is not there: the message, false.
    EXPECT_FALSE(s.PrintRaw(QStringLiteral("nosuchqueue")));
    EXPECT_EQ(boxes.count(), 1u);
}

} // namespace
} // namespace lx::test
