/*
 * Opens plots, pictures and faulty files through TImportFilter and checks what reaches the job,
 * the input fields and the notifier. A test writes or converts a file into the fixture's temporary
 * directory, passes it to Open, then sets texts in Fields and calls the matching Left or Changed
 * method, as leaving or typing in a field would. Accept applies the values and Cancel takes an
 * opened plot out again. Failures are told by the OpenResult, the number of messages and an
 * unchanged object count. The job and the filter are shared state, so a test that loops over
 * several files has to reset both.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "editor/editor_state.h"
#include "editor/editor_test_job.h"
#include "editor/object_selection.h"
#include "i18n/language_text_store.h"
#include "import/import_error.h"
#include "import/import_filter.h"
#include "import/import_test_fixture.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "platform/message_texts.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/progress_reporter.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

using namespace lx;

namespace {

class ImportFilterTest : public test::ImportJobTest {
protected:
    // Makes a plain red picture by running ImageMagick; spec is its size in pixels, such as
    // 400x300, and the suffix of name picks the format. A failed run is recorded but the path is
    // still returned, so the caller's Open then fails as well.
    QString Convert(const QString &name, const QString &spec)
    {
        const QString path = dir.filePath(name);
        const int rc = QProcess::execute(QStringLiteral("convert"),
                                         {QStringLiteral("-size"), spec, QStringLiteral("xc:red"), path});
        EXPECT_EQ(rc, 0) << "ImageMagick's convert is missing (scripts/deps.sh installs it)";
        return path;
    }
    // Text that is no number becomes -1, which differs from the values expected here, so a bad
    // field shows as a failed comparison.
    static double Num(const QString &text) { return ReadFloatText(text).value_or(-1); }
};

TEST_F(ImportFilterTest, KindIsTheLastThreeCharactersWithoutRegardToCase)
{
    EXPECT_EQ(ImportKindOf(QStringLiteral("file.plt")), ImportFileKind::Plot);
    EXPECT_EQ(ImportKindOf(QStringLiteral("FILE.PLT")), ImportFileKind::Plot);
    EXPECT_EQ(ImportKindOf(QStringLiteral("a.Jpg")), ImportFileKind::Jpeg);
    EXPECT_EQ(ImportKindOf(QStringLiteral("a.bmp")), ImportFileKind::Bitmap);
    EXPECT_EQ(ImportKindOf(QStringLiteral("a.wmf")), ImportFileKind::Metafile);
    EXPECT_EQ(ImportKindOf(QStringLiteral("a.dxf")), ImportFileKind::Dxf);
    EXPECT_EQ(ImportKindOf(QStringLiteral("a.eps")), ImportFileKind::Eps);
    EXPECT_EQ(ImportKindOf(QStringLiteral("a.ft9")), ImportFileKind::LogoFont);
    // The last three characters are "peg", which name no kind, so the four-letter suffix is not
    // taken for a JPEG.
    EXPECT_EQ(ImportKindOf(QStringLiteral("a.jpeg")), ImportFileKind::Unknown);
}

TEST_F(ImportFilterTest, PlotIsImportedGroupedOnOpeningAndCancelRemovesItAll)
{
    const QString plot = Write(QStringLiteral("file.plt"),
                               "IN;PU0,0;PD1000,0,1000,500;PU2000,0;PD2000,1000;PU0,0;SI0.2,0.3;LBAB;CI10;");
    ASSERT_EQ(filter.Open(plot), TImportFilter::OpenResult::Ready);
    EXPECT_GT(Objects(), 4);
    // Everything in one new group; the label keeps its own group inside it.
    std::int32_t group = -1;
    // Objects start at index 1, which is why Objects() is Count() less one.
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        EXPECT_TRUE(o.Marked);
        // Only polylines and circles are compared, because the label's objects carry a group
        // number of their own.
        if (o.Kind == ObjectKind::Polyline || o.Kind == ObjectKind::Circle) {
            EXPECT_NE(o.Group, 0);
            // -1 means no group seen yet: the first line or circle sets the number and the later
            // ones must match it.
            EXPECT_TRUE(group == -1 || group == o.Group);
            group = o.Group;
        }
    }
    ASSERT_NE(ObjectSelection->FindGroupHeader(group), nullptr);
    // Lines from x 0 to 2540 model units (2000 plotter units x 2.54).
    EXPECT_GE(filter.ImportOriginalWidth, 5080);
    // The field shows millimetres at 100 model units each, so a width of 5080 reads 50.80.
    EXPECT_NEAR(Num(filter.Fields.Width), filter.ImportOriginalWidth / 100.0, 0.01);
    EXPECT_EQ(filter.Fields.ScaleX, QStringLiteral("100"));
    // Open has already put the plot into the job, so cancelling has to delete it and leave nothing
    // marked.
    filter.Cancel();
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(ObjectSelection->CountMarked(), 0);
}

TEST_F(ImportFilterTest, OkScalesAndMovesThePlotGroup)
{
    const QString plot = Write(QStringLiteral("LINES.PLT"), "IN;PU0,0;PD1000,0,1000,1000;PU;");
    ASSERT_EQ(filter.Open(plot), TImportFilter::OpenResult::Ready);
    // 1000 plotter units times 2.54 are 2540 model units.
    EXPECT_EQ(filter.ImportOriginalWidth, 2540);
    EXPECT_EQ(filter.ImportOriginalHeight, 2540);
    filter.Fields.ScaleX = QStringLiteral("200");
    // Setting the text alone is not enough; leaving the field is what takes over the new scale.
    filter.ScaleXLeft();
    filter.Fields.PositionX = QStringLiteral("30");
    filter.Fields.PositionY = QStringLiteral("40");
    ASSERT_TRUE(filter.Accept());
    ObjectSelection->RecalcBounds();
    // 30 mm at 100 units each are 3000. Only the X scale was changed, so the width doubles from
    // 2540 to 5080 while the height stays 2540.
    EXPECT_EQ(ObjectSelection->Left, 3000);
    EXPECT_EQ(ObjectSelection->Top, 4000);
    EXPECT_EQ(ObjectSelection->Right - ObjectSelection->Left, 5080);
    EXPECT_EQ(ObjectSelection->Bottom - ObjectSelection->Top, 2540);
}

// Asks to cancel at the first poll.
class CancellingProgress final : public ProgressReporter {
public:
    // Counted so that a test can see that a cancelled run still closes the progress display it
    // opened.
    int begun = 0, ended = 0;
    void Begin(const QString &, const QString &, int) override { ++begun; }
    void SetAction(const QString &) override {}
    void SetProgressText(const QString &) override {}
    void SetPosition(int) override {}
    void SetCancelAllowed(bool) override {}
    bool PollCancel() override { return true; }
    void End() override { ++ended; }
};

TEST_F(ImportFilterTest, PlotCancelledWhileReadingAddsNothing)
{
    QByteArray plot = "IN;PU0,0;";
    // The plot is made long enough for the reader to reach a poll for cancelling before it is
    // done.
    while (plot.size() < 100000)
        plot += "PD100,100,200,0;PU0,0;";
    CancellingProgress progress;
    // The reporter is a local object, so the previous one is put back before any check is made and
    // no pointer to it outlives the test.
    ProgressReporter *previous = SetProgressReporter(&progress);
    const TImportFilter::OpenResult r = filter.Open(Write(QStringLiteral("long.plt"), plot));
    SetProgressReporter(previous);
    EXPECT_EQ(r, TImportFilter::OpenResult::Cancelled);
    EXPECT_EQ(progress.begun, 1);
    EXPECT_EQ(progress.ended, 1);
    EXPECT_EQ(Objects(), 0);
    // Cancelling is the user's own choice and no error, so no message appears.
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(ImportFilterTest, PlotBytesImportLikeAPlotFile)
{
    // The second argument takes the place of the file name, and messages about the data quote it.
    ASSERT_EQ(filter.ImportPlotData("IN;PU0,0;PD1000,0,1000,1000;", QStringLiteral("outline")),
              TImportFilter::OpenResult::Ready);
    EXPECT_EQ(filter.ImportOriginalWidth, 2540);
    EXPECT_EQ(filter.ImportOriginalHeight, 2540);
    filter.Cancel();
    EXPECT_EQ(Objects(), 0);
    // The minus sign inside "1-2" makes the number unreadable.
    EXPECT_EQ(filter.ImportPlotData("IN;PD1-2,3;", QStringLiteral("outline")), TImportFilter::OpenResult::Failed);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("outline")));
    EXPECT_EQ(Objects(), 0);
}

TEST_F(ImportFilterTest, BadPlotNumberNamesFileAndOffsetAndLeavesTheJob)
{
    // This object was there before the import and must be the one left after the failure, although
    // the plot's first line could be read.
    test::AddRect(0, 0, 100, 100);
    const QString plot = Write(QStringLiteral("bad.plt"), "IN;PU0,0;PD100,100;PD10-20,5;");
    EXPECT_EQ(filter.Open(plot), TImportFilter::OpenResult::Failed);
    EXPECT_EQ(Objects(), 1);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("bad.plt"))) << notifier.last().text.toStdString();
    // The offset counts bytes from 0: "IN;PU0,0;PD100,100;" takes 0 to 18 and PD takes 19 and 20,
    // so the bad number "10-20" begins at 21.
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("21"))) << notifier.last().text.toStdString();
}

TEST_F(ImportFilterTest, RasterPicturesCountFivePixelsAMillimetre)
{
    for (const char *name : {"pic.bmp", "pic.jpg"}) {
        SCOPED_TRACE(name);
        // The second picture needs an empty job again, or the count of one object below would not
        // hold.
        NewJob();
        const QString path = Convert(QLatin1String(name), QStringLiteral("400x300"));
        ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
        // For a raster picture the original width is in pixels, not in model units as for a plot.
        // At five pixels a millimetre 400 x 300 pixels give 80 x 60 mm.
        EXPECT_EQ(filter.ImportOriginalWidth, 400);
        EXPECT_DOUBLE_EQ(Num(filter.Fields.Width), 80);
        EXPECT_DOUBLE_EQ(Num(filter.Fields.Height), 60);
        EXPECT_TRUE(filter.Fields.WidthCaption.contains(QStringLiteral("400"))) << filter.Fields.WidthCaption.toStdString();
        filter.Fields.PositionX = QStringLiteral("10");
        filter.Fields.Inverted = true;
        ASSERT_TRUE(filter.Accept());
        ASSERT_EQ(Objects(), 1);
        const TBMObject &o = CurrentJob->Items(1);
        EXPECT_EQ(o.Kind, ObjectKind::Picture);
        // 80 mm are 8000 model units; with the left edge at 10 mm the picture runs from 1000 to
        // 9000.
        EXPECT_EQ(o.Width, 8000);
        EXPECT_EQ(o.Height, 6000);
        EXPECT_EQ(o.XL, 1000);
        EXPECT_EQ(o.XR, 9000);
        EXPECT_EQ(o.ImageMode, 1);
        EXPECT_EQ(o.Bitmap.size(), QSize(400, 300));
        EXPECT_TRUE(o.Marked);
        // The filter lives on into the next round, so the inversion is taken back.
        filter.Fields.Inverted = false;
    }
}

// A 54-byte bitmap header naming 30000 x 30000 pixels (2.7 GB) is refused
// by its size before any pixel is decoded.
TEST_F(ImportFilterTest, BitmapNamingTooManyPixelsIsRefusedBeforeDecoding)
{
    QByteArray bmp(54, '\0');
    // Writes the value with its low byte first, as bitmap headers hold it: 30000 is 0x7530 and
    // becomes 30 75 00 00.
    const auto put32 = [&bmp](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The file ends with its header and holds no pixels, so a decoder would fail on it in another
    // way; the TooLarge reason shows that the size was checked first.
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 30000);
    put32(22, 30000);
    bmp[26] = 1;
    bmp[28] = 24;
    const QString path = Write(QStringLiteral("huge.bmp"), bmp);
    EXPECT_EQ(filter.Open(path), TImportFilter::OpenResult::Failed);
    EXPECT_EQ(Objects(), 0);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, ImportErrorMessage(ImportFileError(ImportFileError::Reason::TooLarge), path));
}

TEST_F(ImportFilterTest, UndecodablePictureIsReportedAndAddsNothing)
{
    // The suffix makes this a JPEG, so the failure comes from the contents and not from an unknown
    // kind.
    const QString path = Write(QStringLiteral("broken.jpg"), "no picture here");
    EXPECT_EQ(filter.Open(path), TImportFilter::OpenResult::Failed);
    EXPECT_EQ(Objects(), 0);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("broken.jpg")));
}

TEST_F(ImportFilterTest, ProportionalPercentageSetsBothScalesAndSizes)
{
    const QString path = Convert(QStringLiteral("p.bmp"), QStringLiteral("400x300"));
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
    filter.Fields.Proportional = true;
    // The text changes as if 50 were typed digit by digit. The 5 in between must not bring up a
    // message or spoil the final value.
    filter.Fields.ScaleX = QStringLiteral("5");
    filter.ScaleXChanged();
    filter.Fields.ScaleX = QStringLiteral("50");
    filter.ScaleXChanged();
    EXPECT_DOUBLE_EQ(filter.ImportScaleX, 0.5);
    EXPECT_DOUBLE_EQ(filter.ImportScaleY, 0.5);
    EXPECT_DOUBLE_EQ(Num(filter.Fields.ScaleY), 50);
    // Half of the 80 x 60 mm that 400 x 300 pixels make.
    EXPECT_DOUBLE_EQ(Num(filter.Fields.Width), 40);
    EXPECT_DOUBLE_EQ(Num(filter.Fields.Height), 30);
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(ImportFilterTest, OutOfRangePercentagesAndSizesAreRefusedAndReset)
{
    const QString path = Convert(QStringLiteral("r.bmp"), QStringLiteral("400x300"));
    ASSERT_EQ(filter.Open(path), TImportFilter::OpenResult::Ready);
    // One wrong entry: the field it is typed into, the method called on leaving that field, the
    // text, and the value the field must fall back to. The sizes 80 and 60 are the picture's
    // unscaled millimetres.
    struct Case {
        QString TImportFields::*field;
        void (TImportFilter::*leave)();
        const char *typed;
        double back;
    };
    const Case cases[] = {
        {&TImportFields::ScaleX, &TImportFilter::ScaleXLeft, "0", 100},
        {&TImportFields::ScaleY, &TImportFilter::ScaleYLeft, "2000", 100},
        {&TImportFields::ScaleX, &TImportFilter::ScaleXLeft, "abc", 100},
        {&TImportFields::Width, &TImportFilter::WidthLeft, "0", 80},
        {&TImportFields::Height, &TImportFilter::HeightLeft, "-5", 60},
        {&TImportFields::Width, &TImportFilter::WidthLeft, "viel", 80},
        {&TImportFields::Angle, &TImportFilter::AngleLeft, "400", 0},
        {&TImportFields::PositionX, &TImportFilter::PositionXLeft, "600", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each case, so that the count below belongs to this entry alone.
        notifier.clear();
        filter.Fields.*c.field = QLatin1String(c.typed);
        (filter.*c.leave)();
        EXPECT_EQ(notifier.count(), 1u);
        EXPECT_DOUBLE_EQ(Num(filter.Fields.*c.field), c.back);
        // A refused size must not reach the scales either, since width and height are tied to
        // them.
        EXPECT_DOUBLE_EQ(filter.ImportScaleX, 1.0);
        EXPECT_DOUBLE_EQ(filter.ImportScaleY, 1.0);
    }
    // The invalid-number message for letters.
    filter.Fields.Width = QStringLiteral("viel");
    notifier.clear();
    filter.WidthLeft();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(1));
}

TEST_F(ImportFilterTest, UnknownKindsAreRefusedWithAMessage)
{
    // The file can be read without trouble; its suffix "txt" alone makes Open refuse it.
    const QString path = Write(QStringLiteral("x.txt"), "hello");
    EXPECT_EQ(filter.Open(path), TImportFilter::OpenResult::Failed);
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(Objects(), 0);
}

} // namespace
