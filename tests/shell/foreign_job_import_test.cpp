// Job files of the outside engraving program: plate, rotation and texts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "model/bm_job.h"
#include "shell/foreign_job_import.h"

using namespace lx;

namespace {

struct FurtherLine {
    double height;
    QByteArray font;
    QByteArray text;
};

// One text block with the file's own units: lengths come out multiplied by 100 in the job and the
// slant in tenths of a degree. The members in further add lines to the same text.
struct ForeignText {
    double x = 10;
    double y = 20;
    double height = 5;
    double slant = 0;
    double rotation = 0; // radians
    double width = 30;
    double factor = 1;
    QByteArray font = "SIMPLEX";
    QByteArray text = "A";
    std::vector<FurtherLine> further;
};

// With 17 significant digits a double survives the way through text unchanged, so angles such as
// pi / 2 are read back exactly.
QByteArray Number(double v)
{
    return QByteArray::number(v, 'g', 17);
}

// A foreign file: lines before the markers, the header, the text blocks;
// CR LF after every line.
QByteArray ForeignFile(const std::vector<ForeignText> &texts, double plateRotation = 0, double width = 100,
                       double height = 50)
{
    // After the plate size comes the offset "1 2", which is added to each anchor. The plate
    // rotation and the number of texts end the header; entries such as "h5" only fill their lines.
    QList<QByteArray> l = {"JOBFILE", "V 1.3", "whatever", "1.00",
                           "h1", "h2", Number(width) + ' ' + Number(height), "1 2",
                           "h5", "h6", "h7", "h8", "h9", Number(plateRotation), QByteArray::number(texts.size())};
    // A block is eleven lines long: the anchor is on the second, slant and rotation on the fifth,
    // the count of further lines on the tenth and the text on the last. Each further line adds
    // four more.
    for (const ForeignText &t : texts) {
        l << "7 8" << Number(t.x) + ' ' + Number(t.y) << Number(t.height) + " 9 9" << "t4"
          << Number(t.slant) + ' ' + Number(t.rotation) << Number(t.width) + ' ' + Number(t.factor) << "t7" << t.font
          << "t9" << "3 " + QByteArray::number(t.further.size()) << t.text;
        for (const FurtherLine &f : t.further)
            l << Number(f.height) << f.font << "u3" << f.text;
    }
    // join() puts line ends only between the lines, so the last one gets its own here.
    return l.join("\r\n") + "\r\n";
}

class ForeignImport : public ::testing::Test {
protected:
    TBMJob job;
    TBMObject defaults;

    void SetUp() override
    {
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        // An unusual width, so a test can tell whether an import touched the plate.
        plate->Width = 1234;
        job.AddObject(std::move(plate));
        defaults.Kind = ObjectKind::Default;
        // The defaults ask for TrueType, so a header with an engraving font shows that the import
        // set the font type itself.
        defaults.TrueType = 1;
        defaults.FontType = FontKind::TrueType;
        job.Saved = 1;
    }

    TForeignImportResult Import(const QByteArray &data) { return ImportForeignJobData(job, data, defaults); }

    // Finds the n-th header, counted from 0, and skips the plate at index 0. seen goes up only for
    // headers because && stops earlier for other kinds. A missing header throws, which fails the
    // test.
    const TBMObject &Header(int n = 0) const
    {
        int seen = 0;
        for (int i = 1; i < job.Count(); ++i)
            if (job.Items(i).Kind == ObjectKind::DataHeader && seen++ == n)
                return job.Items(i);
        throw std::out_of_range("no such header");
    }

    // Joins the first lines of a group's character objects in job order, which gives the text as
    // it would be read.
    QString Characters(std::int32_t group) const
    {
        QString s;
        for (int i = 1; i < job.Count(); ++i)
            if (job.Items(i).Kind == ObjectKind::Character && job.Items(i).Group == group)
                s += job.Items(i).GetLine(1);
        return s;
    }
};

TEST_F(ForeignImport, PlateRotationTurnsTheTextsAndAQuarterTurnSwapsThePlate)
{
    // The file's angle is in radians and is taken from 3600 tenths of a degree: pi / 2 gives 3600
    // - 900 = 2700, and 3 * pi / 2 gives 3600 - 2700 = 900.
    struct Case {
        double plateRotation;
        std::int32_t textRotation;
        std::int32_t width, height;
    } cases[] = {
        {0, 0, 10000, 5000},                             // 3600 is taken as 0
        {std::numbers::pi / 2, 3600 + 2700, 10000, 5000}, // kept above 3600
        {3 * std::numbers::pi / 2, 0, 5000, 10000},      // 900: width and height swap
    };
    for (const Case &c : cases) {
        // Removes the objects of the previous case from the end and keeps the plate; otherwise
        // Header() would find the earlier text.
        while (job.Count() > 1)
            job.DeleteObject(job.Count() - 1);
        const TForeignImportResult r = Import(ForeignFile({ForeignText{}}, c.plateRotation));
        ASSERT_TRUE(r.MarkersFound);
        EXPECT_EQ(r.TextsImported, 1);
        EXPECT_EQ(job.Plate().Width, c.width) << c.plateRotation;
        EXPECT_EQ(job.Plate().Height, c.height) << c.plateRotation;
        EXPECT_EQ(Header().Rotation, c.textRotation) << c.plateRotation;
    }
}

TEST_F(ForeignImport, ATwoLineTextBecomesOneHeaderWithOneObjectPerCharacter)
{
    ForeignText t;
    t.x = 10.5;
    t.y = 20;
    t.height = 5;
    t.slant = 12.5;
    t.width = 30;
    t.factor = 0.8;
    t.font = "GOTHIC BOLD";
    t.text = "AB";
    t.further = {{7.25, "SIMPLEX", "CD"}};
    const TForeignImportResult r = Import(ForeignFile({t}));
    ASSERT_EQ(r.TextsImported, 1);
    ASSERT_TRUE(r.ConversionError.isEmpty());
    // The plate, one header and four characters; the second line does not get a header of its own.
    ASSERT_EQ(job.Count(), 1 + 1 + 4);

    const TBMObject &h = Header();
    EXPECT_EQ(h.Lines, QStringList{QStringLiteral("ABCD")});
    EXPECT_EQ(h.Group, 1);
    EXPECT_EQ(h.GroupIndex, 0);
    EXPECT_EQ(h.Marked, 0);
    EXPECT_EQ(h.FontName, QStringLiteral("Helvet1.qv2"));
    EXPECT_EQ(h.FontType, FontKind::Engraving);
    EXPECT_EQ(h.AnchorX, 1050 + 100); // plus the header's offset
    EXPECT_EQ(h.AnchorY, 2000 + 200);
    // 7.25 * 100 from the second line. The characters of the first line get this size too,
    // although their line was 5 high.
    EXPECT_EQ(h.Size, 725) << "the last line's height stays";
    EXPECT_EQ(h.Slant, 125);
    EXPECT_EQ(h.Width, 3000);
    EXPECT_DOUBLE_EQ(h.IdealWidth, 0.8);
    // The mask asks for bits 1, 3, 5, 8 and 12 and leaves the others open. The characters below
    // are checked for 1, 3 and 5 only.
    EXPECT_EQ(h.TextFlags.Bits & 0x112Au, 0x112Au);

    // Unlike the size, the font follows each character's own line, while the header has the font
    // of the first.
    const char *fonts[] = {"Helvet1.qv2", "Helvet1.qv2", "Norm West 1L (1451-3).QV2", "Norm West 1L (1451-3).QV2"};
    for (int i = 0; i < 4; ++i) {
        // Index 0 is the plate and 1 the header, so the characters start at 2.
        const TBMObject &c = job.Items(2 + i);
        EXPECT_EQ(c.Kind, ObjectKind::Character);
        EXPECT_EQ(c.Group, h.Group);
        EXPECT_EQ(c.GroupIndex, i + 1);
        EXPECT_EQ(c.Marked, 1);
        EXPECT_EQ(c.AnchorPos, 7);
        EXPECT_EQ(c.Rotation, 0);
        EXPECT_EQ(c.Size, 725);
        EXPECT_EQ(c.FontName, QLatin1String(fonts[i])) << i;
        EXPECT_EQ(c.TextFlags.Bits & 0x2Au, 0x2Au);
        EXPECT_EQ(c.Lines, QStringList{QString(QChar(u"ABCD"[i]))});
    }
}

TEST_F(ForeignImport, UtilityFontLettersBecomeItsSymbols)
{
    // "N" takes the rotation away from a rotated text; unrotated it is 127.
    ForeignText rotated;
    // B becomes "~" and p becomes ")" in both texts. Only N depends on the rotation: it gives "v"
    // and resets the rotation to 0 here, but character 127 in the straight text.
    rotated.font = "ARIAL UTILITY";
    rotated.rotation = std::numbers::pi / 2;
    rotated.text = "NBp";
    ForeignText straight = rotated;
    straight.rotation = 0;
    straight.font = "PFEILE";
    ASSERT_EQ(Import(ForeignFile({rotated, straight})).TextsImported, 2);
    EXPECT_EQ(Header(0).Lines.first(), QStringLiteral("v~)"));
    EXPECT_EQ(Header(0).Rotation, 0);
    EXPECT_EQ(Header(1).Lines.first(), QString(QChar(127)) + QStringLiteral("~)"));
    EXPECT_EQ(Header(1).FontName, QStringLiteral("VUtility.qv2"));
}

TEST_F(ForeignImport, CharactersOfALineAreCappedUmlautsConvertedAndAnEmptyLineIsABlank)
{
    ForeignText longText;
    // Longer than the limit; the header's line and the number of character objects must both stop
    // at ForeignTextMaxCharacters.
    longText.text = QByteArray(301, 'x');
    ForeignText umlauts;
    // One byte for each umlaut, outside ASCII: 0x84 must come out as ä and 0x9A as Ü.
    umlauts.text = QByteArray("\x84\x8E\x94\x99\x81\x9A");
    ForeignText empty;
    empty.text = "";
    ASSERT_EQ(Import(ForeignFile({longText, umlauts, empty})).TextsImported, 3);
    EXPECT_EQ(Header(0).Lines.first().size(), ForeignTextMaxCharacters);
    EXPECT_EQ(Characters(Header(0).Group).size(), ForeignTextMaxCharacters);
    EXPECT_EQ(Header(1).Lines.first(), QStringLiteral("äÄöÖüÜ"));
    // The empty text still gets one character object, holding a blank.
    EXPECT_EQ(Characters(Header(2).Group), QStringLiteral(" "));
}

TEST_F(ForeignImport, WithoutTheMarkersNothingIsImported)
{
    const TForeignImportResult r = Import("no markers here\r\n100 50\r\n");
    EXPECT_FALSE(r.MarkersFound);
    EXPECT_EQ(job.Count(), 1);
    // The plate keeps its width although a line that looks like a size follows.
    EXPECT_EQ(job.Plate().Width, 1234);
}

TEST_F(ForeignImport, AFieldThatIsNoNumberEndsTheImportAndKeepsWhatWasDone)
{
    ForeignText good;
    ForeignText bad;
    bad.text = "Z";
    QByteArray data = ForeignFile({good, bad});
    // The second text's anchor line.
    const qsizetype at = data.lastIndexOf("10 20");
    ASSERT_GT(at, 0);
    // Only the second text is damaged, so the first must be imported whole, and the error must
    // name the field "1x".
    data.replace(at, 5, "1x 20");
    const TForeignImportResult r = Import(data);
    EXPECT_EQ(r.TextsImported, 1);
    EXPECT_TRUE(r.ConversionError.contains(QStringLiteral("1x")));
    EXPECT_EQ(Header(0).Lines.first(), QStringLiteral("A"));

    // A file that ends early keeps the texts read completely.
    while (job.Count() > 1)
        job.DeleteObject(job.Count() - 1);
    QByteArray cut = ForeignFile({good, bad});
    // Cuts inside the second block, before its font and text. Unlike a bad number, a missing rest
    // drops the unfinished text without reporting a conversion error.
    cut.truncate(cut.lastIndexOf("t7"));
    const TForeignImportResult early = Import(cut);
    EXPECT_EQ(early.TextsImported, 1);
    EXPECT_TRUE(early.ConversionError.isEmpty());
}

TEST(ForeignFonts, MapByNameInOrder)
{
    // The order shows in "UTILITY GOTHIC", where UTILITY wins over GOTHIC. Case counts too:
    // "gothic" matches nothing and gets the same fallback font as an empty name.
    const struct {
        const char *foreign;
        const char *ours;
    } cases[] = {
        {"ARIAL UTILITY", "VUtility.qv2"},  {"PFEILE 2", "VUtility.qv2"},
        {"UTILITY GOTHIC", "VUtility.qv2"}, {"GOTHIC", "Helvet1.qv2"},
        {"gothic", "Norm West 1L (1451-3).QV2"}, {"", "Norm West 1L (1451-3).QV2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ForeignFontFile(c.foreign), QLatin1String(c.ours)) << c.foreign;
}

} // namespace
