/*
 * Checks a job as a list of objects it owns, with the plate at index 0, together with document
 * fields such as the file name, the info lines and the part list. The fixture supplies a job that
 * already has its plate, and the tests put further objects behind it, set their groups, links and
 * points directly, and then run a job operation and look at what changed and what did not. Message
 * texts, the marker colour and the marker output switch are global, so program state and texts are
 * reset around each test.
 */
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using namespace lx;

namespace {

// Starts each test with a job that holds just the plate, so the first object a test adds gets
// index 1.
class BMJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        ResetMessageTexts();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job.AddObject(std::move(plate));
    }
    void TearDown() override
    {
        // Resetting here matters as well as in SetUp: the next test's job member is built before
        // its SetUp runs, and a new job reads the message texts while it is built.
        ResetProgramState();
        ResetMessageTexts();
    }

    // Appends an object and returns a reference to it. The job keeps objects by pointer, so the
    // reference holds while others are added or removed, until the object itself is deleted.
    TBMObject &Add(std::uint8_t kind, std::int32_t group = 0)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = kind;
        o->Group = group;
        TBMObject &ref = *o;
        job.AddObject(std::move(o));
        return ref;
    }

    TBMJob job;
};

} // namespace

TEST_F(BMJob, NewJobHasNineInfoLinesAndClearLeavesSix)
{
    // Set before the job below is made, because its constructor copies the text into the info
    // lines.
    SetMessageText(169, QStringLiteral("none given"));
    TBMJob fresh;
    // German until a language is applied, whatever the system's locale.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yy"));
    // The material line is expected as stored, 20 characters long and ending within a word.
    EXPECT_EQ(fresh.JobInfo, (QStringList{"none given", today, "Normal", "0,- €", "none given",
                                         QStringLiteral("Kein Material gewähl"), "", "",
                                         " ---------- "}));
    EXPECT_EQ(fresh.Count(), 0);
    // Without a plate, Plate() throws and does not hand out some other object.
    EXPECT_THROW(fresh.Plate(), std::out_of_range);
    // A new job counts as saved; adding an object sets this to 0.
    EXPECT_EQ(fresh.Saved, 1);
    EXPECT_EQ(fresh.PrinterChoice, QByteArray(PrinterChoiceSize, '\0'));
    EXPECT_EQ(fresh.MatrixTextList1, QStringList{"0"});
    EXPECT_EQ(fresh.MatrixTextList2, QStringList{"0"});
    EXPECT_TRUE(fresh.MatrixTextList3.isEmpty());
    EXPECT_EQ(fresh.ValentinSettings, (TValentinSettings{0, 1, 50, 10, 150, 220, 0, 0}));
    EXPECT_EQ(fresh.PrinterLayout, TPrinterLayout{});
    EXPECT_EQ(fresh.LaserParameters, TLaserParameterSet::Zeroed());
    EXPECT_EQ(fresh.OutputMode, 2);
    EXPECT_EQ(fresh.BackgroundFileName, "Keines");
    EXPECT_EQ(fresh.PDFSetVersion, "00");
    EXPECT_EQ(fresh.RessourceID, "FG");

    // Clear: only the plate stays, and the document fields start over.
    Add(ObjectKind::Polyline);
    Add(ObjectKind::Rectangle);
    job.FileName = QStringLiteral("x.qxf");
    job.VersionTag = QStringLiteral("V1.0/GD115");
    job.CustomerName = QStringLiteral("c");
    job.RessourceID = QStringLiteral("r");
    job.ArticleNo = QStringLiteral("a");
    job.JobWorksteps << QStringLiteral("w");
    // Two parts, to show that Clear keeps the part list and its quantities and sets back only the
    // placed counts.
    job.PDFPartList.resize(2);
    job.PDFPartList[0].PlacedCount = 3;
    job.PDFPartList[1].Quantity = 4;
    // Uses up an id, so the 1 returned after Clear proves that the counter started over.
    job.NextObjectID();
    job.Clear();
    EXPECT_EQ(job.Count(), 1);
    EXPECT_EQ(job.Plate().Kind, ObjectKind::Plate);
    // Clear builds a shorter list than the constructor does, six lines against nine, though the
    // first line comes from the same message text.
    EXPECT_EQ(job.JobInfo.size(), 6);
    EXPECT_EQ(job.JobInfo[0], "none given");
    EXPECT_TRUE(job.FileName.isEmpty());
    EXPECT_EQ(job.Saved, 1);
    // The version tag survives Clear, unlike the file name and the customer.
    EXPECT_EQ(job.VersionTag, "V1.0/GD115");
    EXPECT_TRUE(job.CustomerName.isEmpty() && job.RessourceID.isEmpty() && job.JobWorksteps.isEmpty());
    // The article number returns to its placeholder and does not become empty.
    EXPECT_EQ(job.ArticleNo, "XXXXXX");
    ASSERT_EQ(job.PDFPartList.size(), 2u);
    EXPECT_EQ(job.PDFPartList[0].PlacedCount, 0);
    EXPECT_EQ(job.PDFPartList[1].Quantity, 4);
    EXPECT_EQ(job.NextObjectID(), 1);
}

TEST_F(BMJob, ObjectIdsWrapAtSixteenBits)
{
    EXPECT_EQ(job.NextObjectID(), 1);
    // The highest signed 16-bit value: the next id is 32768, which wraps to -32768, so ids can be
    // negative.
    job.ObjectIdCounter = 32767;
    EXPECT_EQ(job.NextObjectID(), -32768);
}

TEST_F(BMJob, GroupNumbersIgnoreThePlate)
{
    // Given a group and a header's kind, the plate would change the three results below if the
    // search started at item 0.
    job.Plate().Group = 1;
    job.Plate().Kind = ObjectKind::DataHeader; // even so, the plate does not count
    EXPECT_EQ(job.NextFreeGroup(), 1);
    EXPECT_EQ(job.MaxGroupNumber(), 0);
    EXPECT_EQ(job.CountTextObjects(), 0);

    // Groups 1, 2 and 4 are taken, so 3 is the first gap. The repeated 2 and the ungrouped 0 make
    // no difference to it.
    for (std::int32_t g : {4, 1, 2, 0, 2})
        Add(ObjectKind::DataHeader, g);
    // A negative group changes neither the gap nor the maximum, and a character is not counted as
    // a text: only the five headers are.
    Add(ObjectKind::Character, -3);
    EXPECT_EQ(job.NextFreeGroup(), 3);
    EXPECT_EQ(job.MaxGroupNumber(), 4);
    EXPECT_EQ(job.CountTextObjects(), 5);
    EXPECT_EQ(job.Saved, 0);
}

TEST_F(BMJob, AddAndDeleteOwnTheObjects)
{
    // Serves as a probe for ownership. QImage shares its pixels between copies, so it is not
    // detached while the object holds a copy, and detached again once that object is destroyed.
    QImage picture(4, 4, QImage::Format_RGB32);
    TBMObject &o = Add(ObjectKind::Picture);
    o.Bitmap = picture;
    EXPECT_FALSE(picture.isDetached());
    // The overload for a plain pointer takes ownership too, so the test does not delete this
    // object.
    job.AddObject(new TBMObject);
    EXPECT_EQ(job.IndexOf(&o), 1);
    job.DeleteObject(1);
    EXPECT_TRUE(picture.isDetached()); // the object and its picture were released
    EXPECT_EQ(job.Count(), 2);
    // The plate and the second object are left at 0 and 1, so index 2 is just past the end.
    EXPECT_THROW(job.DeleteObject(2), std::out_of_range);
}

TEST_F(BMJob, CopyObjectCopiesTheListedFieldsOnly)
{
    // Fields that are copied and fields that are not both get values other than their defaults, so
    // a missing or an unwanted copy shows up in the checks.
    TBMObject source;
    source.Kind = ObjectKind::Polyline;
    source.Group = 7;
    source.XL = 11;
    source.FillColor = 0x0000FF;
    source.LineColor = 0x00FF00;
    source.Lines << "one" << "two";
    source.Quantities << "3";
    source.AddPoint({5, 6}, 2);
    source.Extension.SetEci(26);
    source.Extension.SetInt16(13, 99);
    source.Links.push_back({1, 1, 0});
    source.ObjectID = 9;
    source.ColumnOption2 = 4;
    source.PointMark1 = 3;
    source.PointMark2 = 4;
    source.Font.Name = QStringLiteral("Courier");
    source.BarcodeData = QStringLiteral("data");
    source.PDFData.FileName = QStringLiteral("a.pdf");
    source.PDFData.PDFData = QByteArray("%PDF");
    source.PDFData.PDFText = QStringLiteral("source text");
    source.PDFData.Locked = 1;

    // The target starts with a point and a PDF text of its own, to show that points are added and
    // that the text is kept.
    TBMObject target;
    target.AddPoint({1, 1}, 0);
    target.PDFData.PDFText = QStringLiteral("target text");
    TBMJob::CopyObject(source, target);

    EXPECT_EQ(target.Kind, ObjectKind::Polyline);
    EXPECT_EQ(target.Group, 7);
    EXPECT_EQ(target.XL, 11);
    EXPECT_EQ(target.FillColor, 0x0000FF);
    EXPECT_EQ(target.Lines, (QStringList{"one", "two"}));
    EXPECT_EQ(target.Quantities, QStringList{"3"});
    // Points are appended behind the target's own.
    ASSERT_EQ(target.PointCount(), 2);
    EXPECT_EQ(target.GetPoint(1), (TPolyPoint{1, 1, 0}));
    EXPECT_EQ(target.GetPoint(2), (TPolyPoint{5, 6, 2}));
    EXPECT_EQ(target.Extension.Eci(), 26);
    EXPECT_EQ(target.PointMark1, 3);
    // Not copied.
    EXPECT_EQ(target.Extension.Int16(13), 0);
    EXPECT_TRUE(target.Links.empty());
    EXPECT_EQ(target.ObjectID, 0);
    EXPECT_EQ(target.ColumnOption2, 0);
    // Only the first of the two marks is copied; the second keeps its default of -1, although the
    // source has 4.
    EXPECT_EQ(target.PointMark2, -1);
    EXPECT_EQ(target.Font, TObjectFont{});
    EXPECT_TRUE(target.BarcodeData.isEmpty());
    // The PDF record except the target's text and lock.
    EXPECT_EQ(target.PDFData.FileName, "a.pdf");
    EXPECT_EQ(target.PDFData.PDFData, "%PDF");
    EXPECT_EQ(target.PDFData.PDFText, "target text");
    EXPECT_EQ(target.PDFData.Locked, 0);

    // A source without lines or quantities leaves the target's.
    TBMObject empty;
    // An empty list in the source does not clear the target's, so a target that is used again
    // keeps its old lines unless the caller empties it.
    TBMJob::CopyObject(empty, target);
    EXPECT_EQ(target.Lines, (QStringList{"one", "two"}));
    EXPECT_EQ(target.Quantities, QStringList{"3"});

    // Copying onto itself changes nothing.
    TBMJob::CopyObject(source, source);
    EXPECT_EQ(source.PointCount(), 1);
    EXPECT_EQ(source.Lines.size(), 2);
}

TEST_F(BMJob, CopyObjectDropsTheMarkerColourDuringMarkerOutput)
{
    // Each case gives the marker switch, the source's two colours and the two expected in the
    // target.
    struct Case { bool markerOutput; TColor fill, line, expectFill, expectLine; };
    const Case cases[] = {
        {true, 0x123456, 0x0000FF, 0, 0x0000FF},
        {true, 0x0000FF, 0x123456, 0x0000FF, 0},
        {false, 0x123456, 0x123456, 0x123456, 0x123456},
    };
    // During marker output a colour equal to this one becomes 0. The fill and the line are tested
    // separately: the first case drops only the fill, the second only the line, and the third,
    // with the switch off, keeps both.
    MarkerColor = 0x123456;
    for (const Case &c : cases) {
        MarkerOutputActive = c.markerOutput;
        TBMObject source;
        source.FillColor = c.fill;
        source.LineColor = c.line;
        TBMObject target;
        // A colour that no case expects, so a 0 in the target must have been written by the copy.
        target.FillColor = target.LineColor = 0x777777;
        TBMJob::CopyObject(source, target);
        EXPECT_EQ(target.FillColor, c.expectFill);
        EXPECT_EQ(target.LineColor, c.expectLine);
    }
}

TEST_F(BMJob, MoveGroupCarriesLinkedGroupsOfTextCharacters)
{
    // Text group 5 (header + first character), grouped into group 7 with a polyline.
    TBMObject &header = Add(ObjectKind::DataHeader, 5);
    TBMObject &first = Add(ObjectKind::Character, 7);
    // The first number names the linked group, and the second, an index of 1, makes this character
    // carry it. Moving group 7 therefore also moves the header in group 5.
    first.Links.push_back({5, 1, 0});
    first.AddPoint({0, 0}, 0);
    TBMObject &second = Add(ObjectKind::Character, 7);
    second.Links.push_back({6, 2, 0}); // index 2: does not carry group 6
    TBMObject &other = Add(ObjectKind::DataHeader, 6);
    TBMObject &poly = Add(ObjectKind::Polyline, 7);
    poly.AddPoint({1, 2}, 3);
    TBMObject &outside = Add(ObjectKind::Rectangle, 8);

    // Each box edge gets the offset added: all began at 0, so X values become 10 and Y values -20.
    job.MoveGroup(7, 10, -20);

    for (const TBMObject *o : {&header, &first, &second, &poly}) {
        EXPECT_EQ(o->XL, 10);
        EXPECT_EQ(o->XR, 10);
        EXPECT_EQ(o->UXL, 10);
        EXPECT_EQ(o->YL, -20);
        EXPECT_EQ(o->UYR, -20);
        EXPECT_EQ(o->AnchorX, 0); // callers recompute anchors
    }
    EXPECT_EQ(other.XL, 0);
    EXPECT_EQ(outside.XL, 0);
    // A character's points can be made again, so they are dropped. A polyline's points are its
    // shape and move along: (1, 2) becomes (11, -18), with the third number unchanged.
    EXPECT_EQ(first.PointCount(), 0);                  // generated points dropped
    EXPECT_EQ(poly.GetPoint(1), (TPolyPoint{11, -18, 3})); // own shape moved
}

TEST_F(BMJob, MoveGroupMovesEveryGroupOnceEvenWithCyclicLinks)
{
    // Damaged links: 1 -> 2 -> 1, a character naming its own group, and two
    // characters of group 1 both naming group 3.
    TBMObject &a = Add(ObjectKind::Character, 1);
    a.Links.push_back({2, 1, 0});
    TBMObject &b = Add(ObjectKind::Character, 2);
    b.Links.push_back({1, 1, 0});
    TBMObject &self = Add(ObjectKind::Character, 2);
    self.Links.push_back({2, 1, 0});
    TBMObject &c1 = Add(ObjectKind::Character, 1);
    c1.Links.push_back({3, 1, 0});
    TBMObject &c2 = Add(ObjectKind::Character, 1);
    c2.Links.push_back({3, 1, 0});
    TBMObject &h3 = Add(ObjectKind::DataHeader, 3);
    TBMObject &none = Add(ObjectKind::Character, 4);
    none.Links.push_back({0, 1, 0}); // group 0 names no group
    // Group 0 means ungrouped: the link to 0 above must not draw this object along when group 4
    // moves.
    TBMObject &ungrouped = Add(ObjectKind::Rectangle, 0);

    job.MoveGroup(1, 5, 7);
    // Exactly one offset for each: a group visited twice would stand at 10 and 14.
    for (const TBMObject *o : {&a, &b, &self, &c1, &c2, &h3}) {
        EXPECT_EQ(o->XL, 5);
        EXPECT_EQ(o->YR, 7);
    }
    EXPECT_EQ(none.XL, 0);

    job.MoveGroup(4, 1, 1);
    EXPECT_EQ(none.XL, 1);
    EXPECT_EQ(ungrouped.XL, 0);
}

TEST_F(BMJob, DeleteSymbolAndDrillObjects)
{
    job.Plate().Name = QStringLiteral("Drill"); // the plate stays whatever its name
    // Deleted for its kind, without a name. The next object goes for its name, which has to match
    // exactly: other case or a trailing blank is enough to stay.
    TBMObject &hole = Add(ObjectKind::DrillHole);
    TBMObject &named = Add(ObjectKind::Polyline);
    named.Name = QStringLiteral("Drill");
    TBMObject &lower = Add(ObjectKind::Polyline);
    lower.Name = QStringLiteral("drill");
    TBMObject &longer = Add(ObjectKind::Polyline);
    longer.Name = QStringLiteral("Drill ");
    TBMObject &symbol = Add(ObjectKind::Rectangle);
    symbol.FromSymbol = 1;
    (void)hole;

    job.DeleteDrillObjects();
    // Six objects less the drill hole and the polyline named Drill; the remaining ones move up and
    // keep their order.
    ASSERT_EQ(job.Count(), 4);
    EXPECT_EQ(job.IndexOf(&lower), 1);
    EXPECT_EQ(job.IndexOf(&longer), 2);
    EXPECT_EQ(job.IndexOf(&symbol), 3);

    job.DeleteSymbolObjects();
    EXPECT_EQ(job.Count(), 3);
    // Only the address is compared here, as the object has been deleted.
    EXPECT_EQ(job.IndexOf(&symbol), -1);
    EXPECT_EQ(job.Plate().Kind, ObjectKind::Plate);
}

// The header that grouped an inserted symbol heads nothing once the
// symbol's objects are gone: it goes too. A header of the job's own that
// shares the number (a file from before symbols were renumbered) stays when
// it is a text, as does a group that still holds one of the job's objects.
TEST_F(BMJob, DeleteSymbolObjectsTakesTheirGroupHeaderAlong)
{
    // Shares group 1 with a symbol rectangle. Its flag makes it a text, so it stays after the
    // rectangle has gone.
    TBMObject &variable = Add(ObjectKind::DataHeader);
    variable.Group = 1;
    variable.TextFlags.Include(0);
    for (std::int32_t group : {1, 2}) {
        TBMObject &rect = Add(ObjectKind::Rectangle);
        rect.Group = group;
        rect.Links = {{0, 1, 1}};
        rect.FromSymbol = 1;
    }
    // One of the job's own objects in group 2, which keeps that group's header in place after the
    // symbol rectangle is deleted.
    TBMObject &own = Add(ObjectKind::Circle);
    own.Group = 2;
    own.Links = {{0, 2, 1}};
    Add(ObjectKind::DataHeader).Group = 2;
    // Symbol objects nested in group 3: their inner header 4 and the outer 3.
    TBMObject &inner = Add(ObjectKind::Polyline);
    inner.Group = 3;
    inner.Links = {{0, 1, 1}, {4, 1, 1}};
    inner.FromSymbol = 1;
    // Marked as part of the symbol itself, so it goes with the symbol's objects, whatever its
    // group holds.
    TBMObject &innerHeader = Add(ObjectKind::DataHeader);
    innerHeader.Group = 4;
    innerHeader.FromSymbol = 1;
    // Not marked as from a symbol, but group 3 held nothing except symbol objects, so this header
    // goes as well.
    Add(ObjectKind::DataHeader).Group = 3;
    // Also heads nothing, yet it stays: no symbol object was ever in group 5, so the deletion does
    // not concern it.
    Add(ObjectKind::DataHeader).Group = 5; // a plain group of its own, left as it is

    job.DeleteSymbolObjects();
    std::vector<std::pair<std::uint8_t, std::int32_t>> left;
    // Starts behind the plate and records kind and group in list order, so the comparison covers
    // the order too.
    for (int i = 1; i < job.Count(); ++i)
        left.emplace_back(job.Items(i).Kind, job.Items(i).Group);
    const std::vector<std::pair<std::uint8_t, std::int32_t>> expected{
        {ObjectKind::DataHeader, 1}, {ObjectKind::Circle, 2}, {ObjectKind::DataHeader, 2}, {ObjectKind::DataHeader, 5}};
    EXPECT_EQ(left, expected);
}

TEST_F(BMJob, PlateOutputMarkAndClearAllPoints)
{
    job.Plate().EngraveParams.SPEED = 33;
    // Changes this one member of the plate's parameters; the speed set above must come through
    // untouched.
    job.SetPlateOutputMark(1);
    EXPECT_EQ(job.Plate().EngraveParams.MatrixFlag, 1);
    EXPECT_EQ(job.Plate().EngraveParams.SPEED, 33);

    job.Plate().AddPoint({0, 0}, 0);
    TBMObject &rect = Add(ObjectKind::Rectangle);
    rect.AddPoint({0, 0}, 0);
    TBMObject &poly = Add(ObjectKind::Polyline);
    poly.AddPoint({0, 0}, 0);
    // A rectangle's points are dropped, while a polyline keeps its own, because they are its
    // shape. The plate is passed over altogether.
    job.ClearAllPoints();
    EXPECT_EQ(job.Plate().PointCount(), 1); // from item 1 on
    EXPECT_EQ(rect.PointCount(), 0);
    EXPECT_EQ(poly.PointCount(), 1);
}

TEST_F(BMJob, PrinterLayoutMembersByNumber)
{
    TPrinterLayout layout;
    // Every number gets a value of its own, so two members that were swapped would be noticed.
    // Numbering starts at 1.
    for (int n = 1; n <= TPrinterLayout::MemberCount; ++n)
        layout.SetMember(n, 1000 + n);
    EXPECT_EQ(layout.MaterialWidth, 1001);
    EXPECT_EQ(layout.MultiMatrixBorderColor, 1011);
    EXPECT_EQ(layout.Values12To15[0], 1012);
    EXPECT_EQ(layout.BorderBottom, 1019);
    EXPECT_EQ(layout.Values21To32[11], 1032);
    EXPECT_EQ(layout.Value38, 1038);
    // Byte members keep their low bytes; member 20 two of them.
    EXPECT_EQ(layout.MultiMatrixBorder, std::uint8_t(1010 & 0xFF));
    // 1020 is 0x3FC: the low byte 252 goes here and the 3 into the second byte. Reading member 20
    // joins them again, 3 x 256 + 252 = 1020.
    EXPECT_EQ(layout.CopyMode, std::uint8_t(1020 & 0xFF));
    EXPECT_EQ(layout.CopyModeByte2, std::uint8_t(1020 >> 8));
    EXPECT_EQ(layout.Member(20), 1020);
    EXPECT_EQ(layout.Member(33), 1033 & 0xFF);
    EXPECT_THROW(layout.Member(39), std::out_of_range);
    EXPECT_THROW(layout.SetMember(0, 1), std::out_of_range);
}

TEST_F(BMJob, SaveTextsAsFileWritesFixedTextsAsAnsiLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBMObject &fixed = Add(ObjectKind::DataHeader, 1);
    // Flag 1 marks a fixed text, which is written; flag 0 marks a variable one, which is left out.
    fixed.TextFlags.Include(1);
    // The euro sign has to become the single ANSI byte 0x80, and the 300 letters are cut to 255.
    fixed.Lines << QStringLiteral("Preis 5 €") << QString(300, QChar('x'));
    TBMObject &variable = Add(ObjectKind::DataHeader, 2);
    variable.TextFlags.Include(0);
    variable.Lines << QStringLiteral("from the list");
    // Has the fixed flag but is a character and not a header, so its line does not appear in the
    // file.
    TBMObject &character = Add(ObjectKind::Character, 1);
    character.TextFlags.Include(1);
    character.Lines << QStringLiteral("P");
    TBMObject &second = Add(ObjectKind::DataHeader, 3);
    second.TextFlags.Include(1);
    // An empty line is still written, as a bare line end; that is the second \r\n at the end of
    // the expected bytes.
    second.Lines << QString();

    job.FileName = dir.filePath(QStringLiteral("texts.txt"));
    job.SaveTextsAsFile();
    QFile file(job.FileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray expected = QByteArray("Preis 5 \x80\r\n") + QByteArray(255, 'x') + "\r\n\r\n";
    EXPECT_EQ(file.readAll(), expected);

    // The folder does not exist and is not created for the caller; the failure comes as an
    // exception.
    job.FileName = dir.filePath(QStringLiteral("missing/texts.txt"));
    EXPECT_THROW(job.SaveTextsAsFile(), TextFileWriteError);
    job.FileName.clear();
    EXPECT_THROW(job.SaveTextsAsFile(), TextFileWriteError);
}
