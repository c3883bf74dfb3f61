/*
 * Metafiles are assembled in memory by WmfTestWriter, some then damaged byte by byte, and sent
 * through the vector reader, the libwmf raster path and the import filter. Most expected numbers
 * rest on one scale: 1440 file units are one inch, 2540 model units and 96 pixels at factor 1.
 * Patched offsets count a 22-byte placeable header and an 18-byte standard header, so the first
 * record starts at byte 40. The dialog tests share the current job, the options, the filter and
 * the notifier, so each checks both the objects added and the messages shown. The screen checks
 * also share ScreenFactors, which painting sets and the ink lookup reads afterwards.
 */
#include <QDir>
#include <QPicture>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "editor/editor_state.h"
#include "editor/editor_test_job.h"
#include "editor/object_selection.h"
#include "i18n/language_text_store.h"
#include "import/import_error.h"
#include "import/import_filter.h"
#include "import/import_test_fixture.h"
#include "import/metafile_picture.h"
#include "import/metafile_vectors.h"
#include "import/variable_picture.h"
#include "model/program_state.h"
#include "files/job_file.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "settings/progress_reporter.h"
#include "support/scripted_notifier.h"
#include "wmf_test_writer.h"

using namespace lx;
using lx::test::WmfTestWriter;

namespace {

// The settings are chosen to show up in the results: 5 as the first group number, 333 as the
// default object's size, and a position whose x and y differ so that swapped axes are noticed.
TMetafileVectors Read(const QByteArray &wmf, std::int32_t px = 1000, std::int32_t py = 2000)
{
    TBMObject defaults;
    defaults.Size = 333;
    TMetafileVectorSettings s;
    s.PositionX = px;
    s.PositionY = py;
    s.FirstGroup = 5;
    return ReadMetafileVectors(wmf, defaults, s);
}

// The returned reference points into r, so r has to outlive its use. A temporary r works only
// within one full expression.
const TBMObject &Only(const TMetafileVectors &r, std::uint8_t kind)
{
    const TBMObject *found = nullptr;
    for (const auto &o : r.Objects)
        if (o->Kind == kind) {
            EXPECT_EQ(found, nullptr) << "more than one object of kind " << int(kind);
            found = o.get();
        }
    // A function that returns a value cannot use ASSERT, so a missing object is recorded as a
    // failure and an empty static object is returned, which keeps the caller's later checks from
    // dereferencing null.
    EXPECT_NE(found, nullptr);
    static const TBMObject none;
    return found ? *found : none;
}

TEST(MetafileVectors, PolylineMapsUnitsPerInchToModelUnitsAtThePosition)
{
    WmfTestWriter w(1440, 720);
    w.Polyline({{0, 0}, {1440, 720}});
    const TMetafileVectors r = Read(w.Finish());
    ASSERT_TRUE(r.Placeable);
    const TBMObject &o = Only(r, ObjectKind::Polyline);
    // 1440 units become 2540 and 720 become 1270; adding the position (1000, 2000) gives (3540,
    // 3270). The third value marks a point as drawn.
    const std::vector<TPolyPoint> want{{1000, 2000, 1}, {3540, 3270, 1}};
    EXPECT_EQ(o.Points, want);
    EXPECT_EQ(o.XL, 1000);
    EXPECT_EQ(o.YR, 3270);
    EXPECT_EQ(o.Width, 2540);
}

TEST(MetafileVectors, WindowOriginAndTheSaveStack)
{
    struct Case {
        const char *name;
        void (*build)(WmfTestWriter &);
        std::vector<TPolyPoint> want;
    };
    // Each case starts from the position (1000, 2000) with the window origin subtracted first. In
    // the first one x = 200 less the origin 100 leaves 100 units, which are 176 model units, hence
    // 1176.
    const Case cases[] = {
        {"origin", [](WmfTestWriter &w) { w.WindowOrg(100, 100).MoveTo(100, 100).LineTo(200, 100); },
         {{1000, 2000, 1}, {1176, 2000, 1}}},
        {"restore", [](WmfTestWriter &w) { w.SaveDC().WindowOrg(500, 500).RestoreDC().MoveTo(0, 0).LineTo(144, 0); },
         {{1000, 2000, 1}, {1254, 2000, 1}}},
        {"restore on an empty stack keeps the origin",
         [](WmfTestWriter &w) { w.WindowOrg(50, 0).RestoreDC().MoveTo(50, 0).LineTo(50, 144); },
         {{1000, 2000, 1}, {1000, 2254, 1}}},
        {"sixty nested saves", [](WmfTestWriter &w) {
             // Every save comes before its change of origin, so save i stores the origin i - 1.
             // Sixty restores must unwind all of them to (0, 0); a stack with a smaller fixed
             // depth would end on another origin.
             for (int i = 1; i <= 60; ++i)
                 w.SaveDC().WindowOrg(i, i);
             for (int i = 1; i <= 60; ++i)
                 w.RestoreDC();
             w.MoveTo(0, 0).LineTo(0, 144);
         },
         {{1000, 2000, 1}, {1000, 2254, 1}}},
        {"line before any move starts at (0, 0)", [](WmfTestWriter &w) { w.LineTo(1440, 0); },
         {{1000, 2000, 1}, {3540, 2000, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WmfTestWriter w(2000, 2000);
        c.build(w);
        const TMetafileVectors r = Read(w.Finish());
        // One polyline is expected in every case, so origin, save and restore records must not
        // leave objects of their own.
        EXPECT_EQ(Only(r, ObjectKind::Polyline).Points, c.want);
    }
}

// Position (0, 0) leaves the bare conversion visible: 144 becomes 254, 288 becomes 508, 1440
// becomes 2540. Width and height are differences of the converted edges, 2540 - 254 = 2286 and
// 1270 - 508 = 762.
TEST(MetafileVectors, EllipseRectangleAndPolygonBounds)
{
    WmfTestWriter w(3000, 3000);
    w.Ellipse(144, 288, 1440, 720).Rectangle(0, 0, 720, 1440).Polygon({{0, 0}, {1440, 0}, {720, 1440}});
    const TMetafileVectors r = Read(w.Finish(), 0, 0);
    const TBMObject &e = Only(r, ObjectKind::Circle);
    EXPECT_EQ(e.XL, 254);
    EXPECT_EQ(e.YL, 508);
    EXPECT_EQ(e.XR, 2540);
    EXPECT_EQ(e.YR, 1270);
    EXPECT_EQ(e.Width, 2286);
    EXPECT_EQ(e.Height, 762);
    const TBMObject &rect = Only(r, ObjectKind::Rectangle);
    EXPECT_EQ(rect.XR, 1270);
    EXPECT_EQ(rect.YR, 2540);
    const TBMObject &p = Only(r, ObjectKind::Polyline);
    // The undrawn first point lies on the first vertex.
    const std::vector<TPolyPoint> want{{0, 0, 0}, {0, 0, 1}, {2540, 0, 1}, {1270, 2540, 1}};
    EXPECT_EQ(p.Points, want);
}

// "ABC" takes three bytes and a fourth pads it to a whole word. The position follows that pad
// byte, so a reader that skipped the padding step would not arrive at 720 and 1440 units, which
// are 1270 and 2540.
TEST(MetafileVectors, TextOutOfAnOddLengthReadsItsPositionAfterThePadding)
{
    WmfTestWriter w(3000, 3000);
    w.Font(-288, 700, true, "Liberation Sans").TextOut(720, 1440, "ABC");
    const TMetafileVectors r = Read(w.Finish(), 0, 0);
    const TBMObject &h = Only(r, ObjectKind::DataHeader);
    EXPECT_EQ(h.XL, 1270);
    EXPECT_EQ(h.YL, 2540);
    EXPECT_EQ(h.GetLine(1), QStringLiteral("ABC"));
    EXPECT_EQ(h.FontName, QStringLiteral("Liberation Sans"));
    // 288 units = 0.2 inch = 508 model units, times 0.78.
    EXPECT_EQ(h.Size, 396);
    // Both style bits come from the font record: weight 700 and the italic flag.
    EXPECT_EQ(h.FontStyle, 1 | 2);
    EXPECT_EQ(h.FontType, 1);
    EXPECT_EQ(h.Group, 5);
    int chars = 0;
    for (const auto &o : r.Objects)
        if (o->Kind == ObjectKind::Character) {
            ++chars;
            // The header carries the whole text and the size from the font record, while one
            // object per letter follows it, numbered from 1 and keeping the default object's size
            // of 333.
            EXPECT_EQ(o->GroupIndex, chars);
            EXPECT_EQ(o->Size, 333);
        }
    EXPECT_EQ(chars, 3);
    EXPECT_EQ(r.TextGroups, std::vector<std::int32_t>{5});

    // A positive (cell) height gives the same size.
    WmfTestWriter w2(3000, 3000);
    w2.Font(288, 400, false, "Liberation Sans").TextOut(0, 0, "AB");
    // The temporary result lives until the end of this statement, which is long enough for the
    // reference that Only returns.
    EXPECT_EQ(Only(Read(w2.Finish()), ObjectKind::DataHeader).Size, 396);
}

// Squares of four pixels, black at the top left. At 40 x 24 there are ten columns and six rows of
// squares, both even, so an image mirrored in either direction comes out with its colours swapped
// and fails the pixel comparison.
QImage Checker(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, (x / 4 + y / 4) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

TEST(MetafileVectors, StretchDibsOfOneAndEightBitsBecomePictures)
{
    // At one bit a pixel, a row of 40 pixels needs 5 bytes but is stored in 8, since bitmap rows
    // are padded to four bytes. Wrong row lengths would shear the pattern.
    const QImage source = Checker(40, 24);
    for (const int bits : {1, 8}) {
        SCOPED_TRACE(bits);
        WmfTestWriter w(3000, 3000);
        w.WindowOrg(500, 500).StretchDib(144, 288, 1440, 720, source, bits);
        const TMetafileVectors r = Read(w.Finish(), 100, 200);
        // The corner is the position plus the converted destination, 100 + 254 = 354 and 200 + 508
        // = 708. With the window origin of 500 applied it would lie to the left of and above the
        // position instead.
        const TBMObject &o = Only(r, ObjectKind::Picture);
        // The window origin does not apply to pictures.
        EXPECT_EQ(o.XL, 354);
        EXPECT_EQ(o.YL, 708);
        EXPECT_EQ(o.XR, 354 + 2540);
        EXPECT_EQ(o.YR, 708 + 1270);
        // 40 pixels at 3780 per metre are 10.58 mm.
        EXPECT_EQ(o.Width, 1058);
        ASSERT_EQ(o.Bitmap.size(), source.size());
        // Only dark against light is compared, at five points. By the pattern (5, 0) is white and
        // the other four are black.
        for (const QPoint p : {QPoint(0, 0), QPoint(5, 0), QPoint(5, 5), QPoint(39, 23), QPoint(12, 20)})
            EXPECT_EQ(qGray(o.Bitmap.pixel(p)) > 128, qGray(source.pixel(p)) > 128) << p.x() << "," << p.y();
    }
}

// 700 vertices are 2800 bytes of coordinates in a single record, far more than the other polylines
// here use.
TEST(MetafileVectors, LongRecordsAreReadWhole)
{
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i < 700; ++i)
        points.push_back({i * 2, (i % 2) * 100});
    WmfTestWriter w(2000, 2000);
    w.Polyline(points);
    const TMetafileVectors r = Read(w.Finish(), 0, 0);
    EXPECT_EQ(Only(r, ObjectKind::Polyline).PointCount(), 700);
}

TEST(MetafileVectors, DamagedFilesAreRefusedWithTheRecordOffset)
{
    WmfTestWriter w(2000, 2000);
    w.MoveTo(0, 0).Polyline({{0, 0}, {10, 10}, {20, 0}});
    const QByteArray whole = w.Finish();
    // MoveTo is 5 words at 40; the polyline record starts at 50.
    struct Case {
        const char *name;
        QByteArray data;
        ImportFileError::Reason reason;
        std::int64_t offset;
    };
    QByteArray huge = whole;
    // The first four bytes of a record are its length in words, low byte first. FF 7F makes it
    // 32767 words, while only a few dozen bytes are left.
    huge[50] = char(0xFF);
    huge[51] = char(0x7F);
    QByteArray shortPoly = whole;
    // Byte 56 is the vertex count: the record starts at 50, with four bytes of length and two of
    // function number before it. The record's own length stays true, so only a check of the count
    // against it can catch this.
    shortPoly[56] = 50; // 50 vertices in a record of three
    QByteArray dib = WmfTestWriter(100, 100).StretchDib(0, 0, 10, 10, Checker(8, 8), 8).Finish();
    // The record starts at 40; 6 bytes of length and function number and 22 bytes of parameters
    // precede the bitmap header. Its width fills bytes 4 to 7, so index 7 is the highest byte of
    // the width.
    dib[40 + 6 + 22 + 7] = char(0x7F); // a width of two billion pixels
    const Case cases[] = {
        {"cut inside a record", whole.left(56), ImportFileError::Reason::Truncated, 50},
        {"record size past the end", huge, ImportFileError::Reason::Truncated, 50},
        {"vertex count past the record", shortPoly, ImportFileError::Reason::Truncated, 50},
        {"header cut", whole.left(30), ImportFileError::Reason::Truncated, 30},
        {"bitmap beyond the cap", dib, ImportFileError::Reason::TooLarge, 40},
    };
    // The offset names the start of the bad record, not the byte where reading stopped: the file
    // cut to 56 bytes reports 50. A cut header has no record yet and reports the 30 bytes that
    // exist.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            Read(c.data);
            ADD_FAILURE() << "accepted";
        } catch (const ImportFileError &e) {
            EXPECT_EQ(e.What, c.reason);
            EXPECT_EQ(e.Offset, c.offset);
        }
    }
}

TEST(MetafileVectors, FilesWithoutThePlaceableKeyImportNothing)
{
    // Dropping the first 22 bytes removes the placeable header and leaves an otherwise whole
    // metafile. That is not an error: nothing is thrown, and the caller has to look at Placeable.
    QByteArray plain = WmfTestWriter(100, 100).Polyline({{0, 0}, {10, 10}}).Finish().mid(22);
    const TMetafileVectors r = Read(plain);
    EXPECT_FALSE(r.Placeable);
    EXPECT_TRUE(r.Objects.empty());
}

// The picture covers 1800 to 2520 across and 400 to 1120 down. Its farthest corner is about 538
// units from the ellipse's centre (2160, 720), inside the radius of 576, so the outline and the
// picture do not touch.
QByteArray Fixture()
{
    WmfTestWriter w(2880, 1440);
    w.Rectangle(144, 144, 1296, 1296).Ellipse(1584, 144, 2736, 1296);
    QImage black(8, 8, QImage::Format_RGB32);
    black.fill(Qt::black);
    w.StretchDib(1800, 400, 720, 720, black, 8);
    return w.Finish();
}

TEST(MetafilePicture, InkLiesWhereTheVectorsSay)
{
    const QByteArray wmf = Fixture();
    EXPECT_EQ(MetafilePictureSize(wmf), QSize(192, 96));
    const QImage image = RenderMetafilePicture(wmf, 2);
    if (!qEnvironmentVariableIsEmpty("LUDEX_SHOT_DIR"))
        image.save(qEnvironmentVariable("LUDEX_SHOT_DIR") + QStringLiteral("/metafile_raster.png"));
    ASSERT_EQ(image.size(), QSize(384, 192));
    // Two pixels of tolerance and a limit of 160 instead of black let a line that is rounded to a
    // neighbouring pixel or drawn in grey still count as ink.
    const auto inkNear = [&image](int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (image.valid(x + dx, y + dy) && qGray(image.pixel(x + dx, y + dy)) < 160)
                    return true;
        return false;
    };
    // 1440 units are 192 pixels at two times 96 dpi: 7.5 units a pixel.
    EXPECT_TRUE(inkNear(19, 100));   // the rectangle's left edge
    // The probes are file units divided by 7.5: 144 gives 19, 1296 gives 172, and the picture's
    // centre (2160, 760) gives about (288, 101).
    EXPECT_TRUE(inkNear(100, 19));   // its top edge
    EXPECT_FALSE(inkNear(100, 100)); // its white inside
    EXPECT_TRUE(inkNear(283, 19));   // the ellipse's top
    EXPECT_TRUE(inkNear(283, 172));  // its bottom
    EXPECT_TRUE(inkNear(288, 100));  // the black picture inside it
    EXPECT_FALSE(inkNear(370, 5));   // outside everything
}

// Vector reader and renderer handle the window origin separately, and here they must agree. The
// horizontal line at 820 lies 720 units below the origin, which is pixel 96; with the origin
// ignored it would be near 109, beyond the tolerance.
TEST(MetafilePicture, AShiftedWindowOriginPutsInkWhereTheVectorsLie)
{
    WmfTestWriter w(1440, 1440);
    w.WindowOrg(100, 100).MoveTo(100, 820).LineTo(1540, 820).MoveTo(820, 100).LineTo(820, 460);
    const QByteArray wmf = w.Finish();
    const TMetafileVectors vectors = Read(wmf, 0, 0);
    ASSERT_EQ(vectors.Objects.size(), 2u);
    const QImage image = RenderMetafilePicture(wmf, 2); // 192 x 192 pixels
    ASSERT_EQ(image.size(), QSize(192, 192));
    const auto pixel = [](std::int32_t model) { return int(std::lround(model / 2540.0 * 192)); };
    // The search runs only up and down, which suits the horizontal line. For the vertical stroke
    // the column itself must match, so the check further down also accepts the next column.
    const auto ink = [&image](int x, int y) {
        for (int d = -2; d <= 2; ++d)
            if (image.valid(x, y + d) && qGray(image.pixel(x, y + d)) < 160)
                return true;
        return false;
    };
    const TBMObject &across = *vectors.Objects[0];
    const TBMObject &down = *vectors.Objects[1];
    for (const int x : {20, 96, 170})
        EXPECT_TRUE(ink(x, pixel(across.YL))) << x;
    EXPECT_FALSE(ink(96, pixel(across.YL) + 30));
    // The short vertical stroke: ink at its middle, none below its end.
    EXPECT_TRUE(ink(pixel(down.XL), pixel((down.YL + down.YR) / 2)) || ink(pixel(down.XL) + 1, pixel((down.YL + down.YR) / 2)));
    // The stroke is 360 units long and ends at pixel 48, so pixel 68 in the same column must be
    // blank.
    EXPECT_FALSE(ink(pixel(down.XL), pixel(down.YR) + 20));
}

// The writer's output is read by an independent program as well, so a mistake shared by the writer
// and the import's reader would not go unnoticed. wmf2svg has to be installed for the test to
// pass.
TEST(MetafilePicture, Wmf2svgReadsEveryFixture)
{
    QTemporaryDir dir;
    WmfTestWriter text(3000, 3000);
    text.Font(-288, 400, false, "Liberation Sans").TextOut(720, 1440, "ABC");
    WmfTestWriter lines(2000, 2000);
    lines.SaveDC().WindowOrg(100, 100).MoveTo(100, 100).LineTo(200, 100).RestoreDC().Polyline({{0, 0}, {1440, 720}});
    WmfTestWriter mono(2000, 2000);
    mono.StretchDib(0, 0, 1440, 720, Checker(40, 24), 1);
    const QByteArray fixtures[] = {Fixture(), text.Finish(), lines.Finish(), mono.Finish()};
    int n = 0;
    for (const QByteArray &wmf : fixtures) {
        const QString in = dir.filePath(QStringLiteral("f%1.wmf").arg(++n));
        const QString out = dir.filePath(QStringLiteral("f%1.svg").arg(n));
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(wmf);
        // The bytes must be on disk before the other process opens the file, so it is closed here
        // and not left to the destructor.
        f.close();
        QProcess p;
        p.start(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), out, in});
        ASSERT_TRUE(p.waitForFinished()) << "wmf2svg is missing (scripts/deps.sh installs libwmf-bin)";
        EXPECT_EQ(p.exitCode(), 0) << n << p.readAllStandardError().toStdString();
        EXPECT_TRUE(QFileInfo(out).size() > 100) << n;
        EXPECT_FALSE(MetafileToSvg(wmf).isEmpty()) << n;
    }
}

TEST(MetafilePicture, GarbageAndLyingHeadersAreRefusedBeforeLibwmfSeesThem)
{
    // The size query answers garbage with an empty size, whereas rendering throws.
    EXPECT_TRUE(MetafilePictureSize("not a metafile at all, really").isEmpty());
    EXPECT_THROW(RenderMetafilePicture("not a metafile", 10), ImportFileError);
    // libwmf allocates by the header's largest record: four gigabytes here.
    QByteArray huge = Fixture();
    // The largest record is a four-byte count of words at offset 12 of the standard header, and
    // this is its highest byte. About two billion words make the four gigabytes.
    huge[22 + 12 + 3] = char(0x7F);
    EXPECT_THROW(RenderMetafilePicture(huge, 1), ImportFileError);
    // A record longer than that field says, and one running past the end.
    QByteArray small = Fixture();
    // Four words is less than the seven of the fixture's rectangle record, so the header now
    // understates its records.
    small[22 + 12] = 4;
    small[22 + 13] = 0;
    EXPECT_THROW(RenderMetafilePicture(small, 1), ImportFileError);
    // The last 30 bytes are the 6 of the end record and 24 of the picture's pixels, so the picture
    // record runs past the end.
    EXPECT_THROW(RenderMetafilePicture(Fixture().chopped(30), 1), ImportFileError);
    // A picture record whose bitmap claims two billion pixels.
    QByteArray wide = WmfTestWriter(100, 100).StretchDib(0, 0, 10, 10, Checker(8, 8), 8).Finish();
    wide[40 + 6 + 22 + 7] = char(0x7F);
    EXPECT_THROW(RenderMetafilePicture(wide, 1), ImportFileError);
    // The undamaged bytes must still render, which shows that the refusals above come from the
    // damage.
    EXPECT_FALSE(RenderMetafilePicture(Fixture(), 1).isNull());
}

// ---- the import dialog's model, Paste and the variable graphic fields ----

class MetafileImportTest : public test::ImportJobTest {
protected:
    void SetUp() override
    {
        ImportJobTest::SetUp();
        // The two margins differ from each other and from zero, so the paste test can tell that
        // both are taken over and not swapped.
        CurrentJob->Plate().UXL = 500;
        CurrentJob->Plate().UYL = 700;
    }
};

TEST_F(MetafileImportTest, OneObjectStaysAloneTwoAreGroupedAndMovedToThePosition)
{
    filter.ImportPositionX = 1000;
    filter.ImportPositionY = 2000;
    ASSERT_TRUE(filter.ImportMetafileVectors(WmfTestWriter(2000, 2000).Polyline({{144, 144}, {288, 288}}).Finish(),
                                             QStringLiteral("one.wmf")));
    EXPECT_EQ(Objects(), 1);
    // A single object keeps its offset within the file: 144 units are 254, so it starts at 1254
    // and not at 1000.
    EXPECT_EQ(CurrentJob->Items(1).Group, 0);
    EXPECT_EQ(CurrentJob->Items(1).XL, 1254);

    NewJob();
    ASSERT_TRUE(filter.ImportMetafileVectors(
        WmfTestWriter(2000, 2000).Rectangle(144, 288, 720, 720).Ellipse(1440, 1440, 1584, 1584).Finish(),
        QStringLiteral("two.wmf")));
    EXPECT_EQ(Objects(), 3); // two and their group header
    EXPECT_EQ(ObjectSelection->CountMarked(), 1);
    ObjectSelection->RecalcBounds();
    // The rectangle begins at (144, 288) units, which would be (1254, 2508). For a group that
    // offset is removed, so its corner lands exactly on the position.
    EXPECT_EQ(ObjectSelection->Left, 1000);
    EXPECT_EQ(ObjectSelection->Top, 2000);
}

TEST_F(MetafileImportTest, DamagedMetafileLeavesTheJobAndSaysWhere)
{
    test::AddRect(0, 0, 100, 100);
    const QByteArray whole = WmfTestWriter(2000, 2000).Polyline({{0, 0}, {10, 10}}).Finish();
    // 46 bytes hold the headers and just the length and function number of the polyline, so the
    // record at offset 40 is cut. The message must name both the file and that offset.
    EXPECT_FALSE(filter.ImportMetafileVectors(whole.left(46), QStringLiteral("cut.wmf")));
    EXPECT_EQ(Objects(), 1);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("cut.wmf")));
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("40")));
}

TEST_F(MetafileImportTest, DialogRastersAMetafileAtTenTimesItsSize)
{
    const QString path = Write(QStringLiteral("logo.WMF"), Fixture());
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
    EXPECT_EQ(filter.ImportOriginalWidth, 5080);
    EXPECT_EQ(filter.ImportOriginalHeight, 2540);
    ASSERT_TRUE(filter.Accept());
    ASSERT_EQ(Objects(), 1);
    const TBMObject &o = CurrentJob->Items(1);
    EXPECT_EQ(o.Kind, ObjectKind::Picture);
    // The fixture is 192 x 96 pixels at 96 dpi, and ten times that is the bitmap. The object's
    // width stays at 5080, two inches, whatever the raster's resolution.
    EXPECT_EQ(o.Bitmap.size(), QSize(1920, 960));
    EXPECT_EQ(o.Width, 5080);
    // Nothing is written beside the send folder.
    EXPECT_FALSE(QFileInfo::exists(options->DirSend + QStringLiteral("tmp.bmp")));
}

TEST_F(MetafileImportTest, DialogRefusesADamagedMetafileBeforeItShows)
{
    const QByteArray cut = Fixture().chopped(30);
    // The check must come at opening in both modes. The notifier is cleared in each round so that
    // exactly one message per attempt can be asserted.
    for (const bool raster : {true, false}) {
        options->ImportWMFAsBMP = raster;
        notifier.clear();
        EXPECT_EQ(filter.Open(Write(QStringLiteral("cut.wmf"), cut)), TImportFilter::OpenResult::Failed);
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("cut.wmf")));
        EXPECT_EQ(Objects(), 0);
    }
}

// The header of a small file and n copies of its line record after it.
QByteArray ManyLines(int n)
{
    // The copied slice is one LineTo record of five words, found right after the 40 header bytes.
    // The header keeps the small file's largest record, which stays true because every copy has
    // the same length.
    const QByteArray small = WmfTestWriter(2000, 2000).LineTo(100, 100).Finish();
    const QByteArray line = small.mid(40, 10);
    EXPECT_EQ(line.mid(4, 2), QByteArray("\x13\x02", 2)); // LineTo
    QByteArray wmf = small.left(40);
    wmf.reserve(40 + qsizetype(n) * 10 + 6);
    for (int i = 0; i < n; ++i)
        wmf += line;
    // The end record is three words long with function 0. Its length is passed explicitly because
    // the bytes contain zeros, at which a plain C string would stop.
    return wmf + QByteArray("\x03\x00\x00\x00\x00\x00", 6);
}

// 40 MB of line records (4 million objects) are refused before any is
// made, as vectors and as a picture, in seconds; the job stays.
TEST_F(MetafileImportTest, FilesOfMoreRecordsThanAnImportTakesAreRefusedUpFront)
{
    // Four million records of ten bytes and 46 bytes around them make 40,000,046 bytes.
    const QByteArray big = ManyLines(4'000'000);
    EXPECT_GE(big.size(), 40'000'000);
    QElapsedTimer clock;
    clock.start();
    try {
        ReadMetafileVectors(big, *DefaultObject, {});
        ADD_FAILURE() << "no error";
    } catch (const ImportFileError &e) {
        EXPECT_EQ(e.What, ImportFileError::Reason::OverBudget);
        // Record number k, counted from 0, starts at 40 + 10k, so this is the first record beyond
        // the permitted number.
        EXPECT_EQ(e.Offset, 40 + 10 * kMetafileMaxRecords);
    }
    EXPECT_THROW(RenderMetafilePicture(big, 10), ImportFileError);
    // The clock covers both refusals, by the vector reader and by the renderer.
    EXPECT_LT(clock.elapsed(), 10000);
    // Fewer are read.
    EXPECT_EQ(ReadMetafileVectors(ManyLines(1000), *DefaultObject, {}).Objects.size(), 1000u);

    const QString path = Write(QStringLiteral("big.wmf"), big);
    for (const bool raster : {true, false}) {
        SCOPED_TRACE(raster ? "picture" : "vectors");
        options->ImportWMFAsBMP = raster;
        notifier.clear();
        EXPECT_EQ(filter.Open(path), TImportFilter::OpenResult::Failed);
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().text,
                  ImportErrorMessage(ImportFileError(ImportFileError::Reason::OverBudget), path));
        EXPECT_EQ(Objects(), 0);
    }
    notifier.clear();
    // Importing by path goes past the dialog and must refuse the file with one message as well.
    EXPECT_FALSE(filter.ImportMetafileVectors(path));
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(Objects(), 0);
}

class CancellingProgress : public ProgressReporter {
public:
    int polls = 0;
    void Begin(const QString &, const QString &, int) override {}
    void SetAction(const QString &) override {}
    void SetProgressText(const QString &) override {}
    void SetPosition(int) override {}
    void SetCancelAllowed(bool) override {}
    // The first poll lets the import go on and the second cancels it, so the cancel arrives in the
    // middle of the work. A count of exactly 2 also shows that nothing polls again once it has
    // been told to stop.
    bool PollCancel() override { return ++polls > 1; }
    void End() override {}
};

// A long vector import shows its progress; Cancel stops it, adds nothing
// and says nothing.
TEST_F(MetafileImportTest, CancelStopsALongVectorImport)
{
    options->ImportWMFAsBMP = false;
    // 100,000 records are few enough to be accepted and enough for the reader to poll a second
    // time.
    const QString path = Write(QStringLiteral("long.wmf"), ManyLines(100'000));
    CancellingProgress cancelling;
    ProgressReporter *previous = SetProgressReporter(&cancelling);
    EXPECT_EQ(filter.Open(path), TImportFilter::OpenResult::Cancelled);
    EXPECT_EQ(cancelling.polls, 2);
    cancelling.polls = 0;
    EXPECT_FALSE(filter.ImportMetafileVectors(path));
    // The reporter is a local object, so the previous one must be back before the test ends. The
    // checks up to here are EXPECTs, since an ASSERT would return early and leave a dangling
    // pointer installed.
    SetProgressReporter(previous);
    EXPECT_EQ(cancelling.polls, 2);
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(Objects(), 0);
}

// The job painted on white with the screen at zoom times 96 dpi, origin at
// the model's zero.
QImage PaintJobAt(TEngrave &engine, double zoom)
{
    // Pixels per model unit: at zoom 1 this is 96 / 2540, about 0.0378, so the area of 8000 x 5000
    // becomes 303 x 189 pixels. The value stays set after the call, and InkAt depends on it.
    ScreenFactors.ScaleFactor = zoom * 96 / 2540.0;
    ScreenFactors.OriginX = 0;
    ScreenFactors.OriginY = 0;
    QImage image(int(std::ceil(8000 * ScreenFactors.ScaleFactor)), int(std::ceil(5000 * ScreenFactors.ScaleFactor)),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the canvas before the image it paints on is returned.
        TPaintCanvas canvas(image, CanvasKind::Surface);
        engine.PaintJobOnCanvas(canvas);
    }
    return image;
}

// Ink within two pixels of the model point.
bool InkAt(const QImage &image, std::int32_t x, std::int32_t y)
{
    // This uses the scale left by the last PaintJobAt, so an image must be probed before another
    // zoom is painted.
    const int px = int(std::lround(x * ScreenFactors.ScaleFactor));
    const int py = int(std::lround(y * ScreenFactors.ScaleFactor));
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.valid(px + dx, py + dy) && qGray(image.pixel(px + dx, py + dy)) < 160)
                return true;
    return false;
}

// The fixture placed at (1000, 1000): ink on the rectangle's left edge and
// the black picture in the ellipse, none inside the rectangle.
void ExpectFixtureInk(TEngrave &engine, const char *what)
{
    for (const double zoom : {1.0, 4.0}) {
        SCOPED_TRACE(testing::Message() << what << " at " << zoom * 100 << " %");
        const QImage image = PaintJobAt(engine, zoom);
        if (!qEnvironmentVariableIsEmpty("LUDEX_SHOT_DIR"))
            image.save(qEnvironmentVariable("LUDEX_SHOT_DIR")
                       + QStringLiteral("/metafile_picture_%1_%2.png").arg(QLatin1String(what)).arg(int(zoom * 100)));
        // Model offsets within the fixture: the left edge at 144 units is 254, the ellipse's
        // centre at 2160 units is 3810, and 1323 is 750 units, about half way down. The fixture
        // ends at (6080, 3540), so (7500, 4500) lies clear of it.
        EXPECT_TRUE(InkAt(image, 1000 + 251, 1000 + 1323));  // the rectangle's left edge
        EXPECT_TRUE(InkAt(image, 1000 + 3810, 1000 + 1323)); // the picture in the ellipse
        EXPECT_FALSE(InkAt(image, 1000 + 1323, 1000 + 1323)); // white inside the rectangle
        EXPECT_FALSE(InkAt(image, 7500, 4500));               // beside the picture
    }
}

TEST_F(MetafileImportTest, NotRasteredTheDialogMakesOnePictureHoldingTheMetafile)
{
    options->ImportWMFAsBMP = false;
    const QString path = Write(QStringLiteral("v.wmf"), Fixture());
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
    filter.Fields.PositionX = QStringLiteral("10");
    filter.Fields.PositionY = QStringLiteral("10");
    ASSERT_TRUE(filter.Accept());
    EXPECT_EQ(notifier.count(), 0u);
    ASSERT_EQ(Objects(), 1);
    TBMObject &o = CurrentJob->Items(1);
    EXPECT_EQ(o.Kind, ObjectKind::Picture);
    EXPECT_EQ(o.IsMetafile, 1);
    ASSERT_TRUE(o.Metafile);
    EXPECT_EQ(o.Metafile->boundingRect(), QRect(0, 0, 192, 96));
    // The bitmap at WMFRESOLUTION stays for what has no recording.
    EXPECT_EQ(o.Bitmap.size(), QSize(1920, 960));
    EXPECT_EQ(o.XL, 1000);
    EXPECT_EQ(o.YL, 1000);
    EXPECT_EQ(o.Width, 5080);
    ExpectFixtureInk(engine, "imported");

    // The recording alone draws it: a blank bitmap beside it changes nothing.
    const QImage kept = o.Bitmap;
    o.Bitmap.fill(Qt::white);
    ExpectFixtureInk(engine, "played");
    // The real bitmap has to be back before the object is copied, or the copy would hold the blank
    // one.
    o.Bitmap = kept;

    // A copy has only the bitmap, and shows it as well.
    TBMObject copy;
    TBMJob::CopyObject(o, copy);
    EXPECT_FALSE(copy.Metafile);
    TBMJob::CopyObject(copy, o);
    // Copied back without a recording, the object must now be drawn from its bitmap; the reset
    // makes certain that no recording is left to draw it.
    o.Metafile.reset();
    ExpectFixtureInk(engine, "copy");

    // Saved and reopened it shows from the stored bitmap.
    CurrentJob->FileName = dir.filePath(QStringLiteral("bild.qxf"));
    // Saving and loading take the path from the job's FileName, which is why it is set again on
    // the new job before loading.
    ASSERT_TRUE(SaveToFile(*CurrentJob, {}));
    NewJob();
    CurrentJob->FileName = dir.filePath(QStringLiteral("bild.qxf"));
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    ASSERT_EQ(Objects(), 1);
    EXPECT_EQ(CurrentJob->Items(1).Kind, ObjectKind::Picture);
    ExpectFixtureInk(engine, "reopened");
}

// Not rastered, a metafile that the import's own reader takes but libwmf
// cannot play (its header names a largest record below any record): OK
// shows that it cannot be read, adds nothing and reports false, so that no
// caller counts it as imported.
TEST_F(MetafileImportTest, OkOnAMetafileThatCannotBePlayedReportsNothingImported)
{
    options->ImportWMFAsBMP = false;
    QByteArray wmf = Fixture();
    // The four bytes together read 2, low byte first. Even the shortest record has three words, so
    // no record fits the stated largest.
    for (int i = 0; i < 4; ++i) // the standard header's largest record, after the placeable one
        wmf[22 + 12 + i] = i == 0 ? '\x02' : '\0';
    const QString path = Write(QStringLiteral("unspielbar.wmf"), wmf);
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready) << "the reader takes it";
    ASSERT_EQ(notifier.count(), 0u);
    EXPECT_FALSE(filter.Accept());
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, ImportErrorMessage(ImportFileError(ImportFileError::Reason::BadPicture), path));
    EXPECT_EQ(Objects(), 0);
    // The same file played: OK reports it imported.
    const QString good = Write(QStringLiteral("spielbar.wmf"), Fixture());
    ASSERT_EQ(filter.Open(good), TImportFilter::OpenResult::Ready);
    EXPECT_TRUE(filter.Accept());
    EXPECT_EQ(Objects(), 1);
}

TEST_F(MetafileImportTest, PastedMetafileGoesToThePlateMarginAtItsOwnSize)
{
    const QByteArray wmf = WmfTestWriter(2880, 1440).Polyline({{0, 0}, {1440, 720}}).Finish();
    filter.ImportScaleX = 3;
    ASSERT_TRUE(filter.ReadPastedMetafileSize(wmf));
    // The size comes from the header's 2880 x 1440 units; the drawing itself fills only half of
    // that each way. A scale of 3 left from an earlier import must go back to 1.
    EXPECT_EQ(filter.ImportOriginalWidth, 5080);
    EXPECT_EQ(filter.ImportOriginalHeight, 2540);
    EXPECT_EQ(filter.ImportPositionX, 500);
    EXPECT_EQ(filter.ImportPositionY, 700);
    EXPECT_EQ(filter.ImportScaleX, 1.0);
    EXPECT_FALSE(filter.ReadPastedMetafileSize("plain bytes"));
}

TEST_F(MetafileImportTest, VariableGraphicFieldShowsTheMetafile)
{
    Write(QStringLiteral("zeichen.wmf"), Fixture());
    QImage bitmap;
    // The name is given without its extension, and the .wmf file is still found. In raster mode
    // the picture goes into the bitmap and the job stays empty.
    EXPECT_EQ(LoadVariableFieldPictureKind(dir.filePath(QStringLiteral("zeichen")), bitmap), VariablePictureKind::Wmf);
    EXPECT_EQ(bitmap.size(), QSize(1920, 960));
    EXPECT_EQ(Objects(), 0);

    // A metafile that libwmf cannot play shows the blank picture.
    Write(QStringLiteral("kaputt.wmf"), "\xD7\xCD\xC6\x9A");
    EXPECT_EQ(LoadVariableFieldPictureKind(dir.filePath(QStringLiteral("kaputt.wmf")), bitmap),
              VariablePictureKind::Blank);

    // Not rastered: the vectors come into the job and the bitmap stays.
    options->ImportWMFAsBMP = false;
    QImage kept(3, 3, QImage::Format_RGB32);
    EXPECT_EQ(LoadVariableFieldPictureKind(dir.filePath(QStringLiteral("zeichen.wmf")), kept), VariablePictureKind::Wmf);
    EXPECT_EQ(kept.size(), QSize(3, 3));
    // At least the rectangle, the ellipse and the picture have to arrive in the job.
    EXPECT_GE(Objects(), 3);
}

} // namespace
