// PDF objects and the PDF tools on a small job.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/job_file_versions.h"
#include "model/object_record.h"
#include "model/pdf_list_entry.h"
#include "model/program_state.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page_cache.h"
#include "pdf/pdf_tools.h"
#include "pdf/pdf_renderer.h"
#include "platform/byte_stream.h"
#include "render/screen_factors.h"
#include "pdf_fixtures.h"

namespace lx {
namespace {

using test::PdfFixtures;

// Ghostscript's A4 is 595 x 842 pt.
const double kA4Width = 595 * 25.4 / 72;  // 209.9 mm
// Both sides are unrounded millimetres: 842 * 25.4 / 72 is 297.04 rather than the nominal 297.
// Expectations computed from them agree with a page whose size was rounded to whole points.
const double kA4Height = 842 * 25.4 / 72; // 297.0 mm

// The tools work on the globals CurrentJob and DefaultObject, so the fixture builds both anew
// before a test and drops them afterwards. Model lengths are hundredths of a millimetre, so 1000
// is 10 mm.
class PdfToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its fixture PDFs or its folder. TearDown still runs and may then find null globals,
        // which reset() accepts.
        ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
        ASSERT_TRUE(m_temp.isValid());
        CurrentJob = std::make_unique<TBMJob>();
        // The plate goes in first and takes index 0. Tests rely on that: the first PDF object is
        // number 1, and Count() is 2 after one NewPDFObject. The size stands for 500 x 300 mm.
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 50000;
        plate->Height = 30000;
        CurrentJob->AddObject(std::move(plate));
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
        // New PDF objects take settings such as the rotation from this object. 1 is the upright
        // turn and the first caption position; both values run from 1 to 4.
        DefaultObject->PDFData.Rotation = 1;
        DefaultObject->PDFData.PositionNoSide = 1;
        tools.SetTempFolder(m_temp.path());
        // The page cache is one instance for the whole process and outlives a test, so page data
        // kept by an earlier test is dropped here.
        PdfPageCache::Instance().Clear();
    }
    void TearDown() override
    {
        CurrentJob.reset();
        DefaultObject.reset();
    }
    QString Fixture(const char *name) { return PdfFixtures::Get().Path(name); }
    // Only builds the path. Nothing is created or checked, which is why tests can also use it to
    // name files that do not exist.
    QString Temp(const QString &name) { return m_temp.filePath(name); }

    // A PDF object with frame (x, y, w, h) showing file.
    TBMObject *Place(const QString &file, int x, int y, int w, int h, std::uint8_t rotation = 1)
    {
        // The order matters: NewPDFObject makes the new object the current one, and
        // SetPDFObjectRect and AssignPDFData then work on whatever is current. The job holds the
        // object, so the returned pointer must not be deleted and ends with the job.
        TBMObject *o = tools.NewPDFObject(QStringLiteral("pdf"));
        tools.SetPDFObjectRect(x, y, x + w, y + h);
        // The data is copied after the frame is set and then assigned back as a whole, so fields
        // other than the file name and the rotation keep what the two calls above gave them.
        TPDFData d = o->PDFData;
        d.FileName = file;
        d.Rotation = rotation;
        tools.AssignPDFData(d);
        return o;
    }

    TPDFTools tools;
    QTemporaryDir m_temp;
};

TEST_F(PdfToolsTest, NewObjectAndFrame)
{
    // Values that differ from a new object's defaults, so the checks can tell the two groups
    // apart: ScaleToFrameSize and Rotation are taken over from the default object, while JobPage
    // and Locked start again at 0.
    DefaultObject->PDFData.ScaleToFrameSize = 1;
    DefaultObject->PDFData.Rotation = 3;
    DefaultObject->PDFData.JobPage = 5;
    DefaultObject->PDFData.Locked = 1;
    TBMObject *o = tools.NewPDFObject("Logo");
    ASSERT_EQ(tools.CurrentPDFObject, o);
    EXPECT_EQ(CurrentJob->Count(), 2);
    EXPECT_EQ(o->Name, "Logo");
    EXPECT_EQ(o->Kind, ObjectKind::DataHeader);
    EXPECT_EQ(o->FontType, FontKind::PdfPage);
    EXPECT_EQ(o->PDFData.ScaleToFrameSize, 1) << "kept from the default object";
    EXPECT_EQ(o->PDFData.Rotation, 3);
    EXPECT_EQ(o->PDFData.JobPage, 0);
    EXPECT_EQ(o->PDFData.Locked, 0);
    EXPECT_EQ(o->PDFData.PageNo, 1);
    EXPECT_EQ(o->PDFData.ContentWidth, 1000.0);

    // A frame drawn as a single point is 10 mm square; corners are not reordered.
    tools.SetPDFObjectRect(300, 400, 300, 400);
    // Both sides are 0 here, so each gets 1000: 300 + 1000 = 1300 and 400 + 1000 = 1400. UXR has
    // to follow XR.
    EXPECT_EQ(o->XR, 1300);
    EXPECT_EQ(o->YR, 1400);
    EXPECT_EQ(o->Width, 1000);
    EXPECT_EQ(o->UXR, 1300);
    tools.SetPDFObjectRect(500, 500, 200, 900);
    // 200 - 500 = -300: a frame drawn from right to left keeps a negative width, so code that uses
    // Width must allow for the sign.
    EXPECT_EQ(o->Width, -300);
    EXPECT_EQ(o->Height, 400);

    // ResetPDFData goes back to fixed defaults and not to the default object, whose Rotation is
    // still 3 from the top of this test while the reset data says 1.
    tools.CurrentPDFData.FileName = "x";
    tools.ResetPDFData();
    TPDFData d;
    tools.GetCurrentPDFData(d);
    EXPECT_TRUE(d.FileName.isEmpty());
    EXPECT_EQ(d.ContentHeight, 1000.0);
    EXPECT_EQ(d.Rotation, 1);
}

TEST_F(PdfToolsTest, ApplyPageSizeInAllModes)
{
    // Expected results for a frame of 100 x 100 mm at 10, 10 mm. For "fit turned" the height is
    // 10000 * 595 / 842 = 7066.5, which leaves 2933.5 free, so the content starts at 1000 + 1466.7
    // = 2466.7. Fitting and stretching leave the frame alone; the page size modes resize frame and
    // content together, with the sides swapped for rotation 4.
    struct Case {
        const char *name;
        const char *file;
        std::uint8_t rotation, usePageSize, scaleToFrame;
        double contentLeft, contentTop, contentWidth, contentHeight;
        int width, height; // the frame afterwards
    } const cases[] = {
        // A4 turned (Rotation 2) into 100 x 100 mm: s = min(10000/29700, 10000/21000) = 0.3367
        {"fit turned", "a4", 2, 0, 0, 1000, 1000 + (10000 - 10000 * kA4Width / kA4Height) / 2, 10000,
         10000 * kA4Width / kA4Height, 10000, 10000},
        {"fit upright", "a4", 1, 0, 0, 1000 + (10000 - 10000 * kA4Width / kA4Height) / 2, 1000,
         10000 * kA4Width / kA4Height, 10000, 10000, 10000},
        {"stretch", "label_100x50", 1, 0, 1, 1000, 1000, 10000, 10000, 10000, 10000},
        {"page size", "label_100x50", 1, 1, 0, 1000, 1000, 10000, 5000, 10000, 5000},
        {"page size turned", "label_100x50", 4, 1, 0, 1000, 1000, 5000, 10000, 5000, 10000},
        {"page size of a cropped page", "cropped", 1, 1, 0, 1000, 1000, 10000, 10000, 10000, 10000},
    };
    // The objects of earlier cases stay in the job. That does no harm, because Place makes its new
    // object the current one and ApplyPDFPageSize works on that one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBMObject *o = Place(Fixture(c.file), 1000, 1000, 10000, 10000, c.rotation);
        o->PDFData.UsePDFPageSize = c.usePageSize;
        o->PDFData.ScaleToFrameSize = c.scaleToFrame;
        tools.ApplyPDFPageSize();
        // The content rectangle is held in doubles and may be off by half a unit, 0.005 mm, since
        // page sizes come from points. The frame is integer and has to match exactly.
        EXPECT_NEAR(o->PDFData.ContentLeft, c.contentLeft, 0.5);
        EXPECT_NEAR(o->PDFData.ContentTop, c.contentTop, 0.5);
        EXPECT_NEAR(o->PDFData.ContentWidth, c.contentWidth, 0.5);
        EXPECT_NEAR(o->PDFData.ContentHeight, c.contentHeight, 0.5);
        EXPECT_EQ(o->Width, c.width);
        EXPECT_EQ(o->Height, c.height);
    }
}

TEST_F(PdfToolsTest, ApplyPageSizeChangesNothingForBadPagesOrFiles)
{
    // The fixture has one page, so these are a number below the first page, the one just past the
    // last, and one far beyond.
    for (int page : {0, 2, 300}) {
        TBMObject *o = Place(Fixture("a4"), 0, 0, 5000, 5000);
        o->PDFData.PageNo = std::int16_t(page);
        o->PDFData.UsePDFPageSize = 1;
        // The comparison covers the whole PDF data. The frame lies outside it in the object, so
        // its right edge is kept and compared separately.
        const TPDFData before = o->PDFData;
        const std::int32_t right = o->XR;
        tools.ApplyPDFPageSize();
        EXPECT_EQ(o->PDFData, before) << page;
        EXPECT_EQ(o->XR, right);
    }
    TBMObject *missing = Place(Temp("none.pdf"), 0, 0, 5000, 5000);
    const TPDFData before = missing->PDFData;
    tools.ApplyPDFPageSize();
    EXPECT_EQ(missing->PDFData, before);

    // A page with a side of 0.
    std::unique_ptr<PdfDocument> flat = PdfDocument::New();
    ASSERT_TRUE(flat->AddPage(595, 842));
    // The number of the object holding the page is not known in advance, so all objects are
    // searched for the MediaBox. Replacing 842 by 0 there leaves a page 595 wide and 0 high.
    for (int n = 1; n <= flat->ObjectCount(); ++n) {
        QByteArray text = flat->ObjectText(n);
        if (text.contains("/MediaBox")) {
            text.replace("842", "0");
            ASSERT_TRUE(flat->SetObjectText(n, text));
        }
    }
    // fh starts at 1 so that the 0 checked below must have been written by PageSize. This makes
    // sure the edited page really reports a zero height before the tool is tried on it.
    double fw = 0, fh = 1;
    ASSERT_TRUE(flat->PageSize(1, &fw, &fh));
    ASSERT_EQ(fh, 0);
    ASSERT_TRUE(flat->Save(Temp("flat.pdf")));
    // Fitting divides the frame by the page's sides, which has no usable result for a side of 0.
    // The object has to keep its data unchanged, just as for a missing file.
    TBMObject *zero = Place(Temp("flat.pdf"), 0, 0, 5000, 5000);
    const TPDFData zeroBefore = zero->PDFData;
    tools.ApplyPDFPageSize();
    EXPECT_EQ(zero->PDFData, zeroBefore);
}

TEST_F(PdfToolsTest, ApplyPageSizeFollowsAChangedFile)
{
    QFile::copy(Fixture("a4"), Temp("art.pdf"));
    TBMObject *o = Place(Temp("art.pdf"), 0, 0, 1000, 1000);
    o->PDFData.UsePDFPageSize = 1;
    tools.ApplyPDFPageSize();
    // 595 pt * 2540 / 72 = 20990.28 hundredths of a millimetre, stored in the integer frame as
    // 20990.
    EXPECT_EQ(o->Width, 20990);
    // The file is replaced by another of a different size.
    QFile::remove(Temp("art.pdf"));
    // QFile::copy does not overwrite an existing file, so the old one has to be removed first.
    QFile::copy(Fixture("label_100x50"), Temp("art.pdf"));
    tools.ApplyPDFPageSize();
    EXPECT_EQ(o->Width, 10000);
    EXPECT_EQ(o->Height, 5000);

    // Within one repaint the file is looked at once; the next repaint sees
    // the file that replaced it.
    {
        // The scope object lasts to the closing brace. The first call settles what the file looks
        // like for that time, so the A4 copied in between goes unnoticed and the width stays 10000
        // instead of becoming 20990.
        PdfPageCache::RepaintScope repaint;
        tools.ApplyPDFPageSize();
        ASSERT_TRUE(QFile::remove(Temp("art.pdf")));
        ASSERT_TRUE(QFile::copy(Fixture("a4"), Temp("art.pdf")));
        tools.ApplyPDFPageSize();
        EXPECT_EQ(o->Width, 10000) << "looked at the file twice in one repaint";
    }
    {
        PdfPageCache::RepaintScope repaint;
        tools.ApplyPDFPageSize();
        EXPECT_EQ(o->Width, 20990);
    }
    // Outside a repaint every call looks.
    ASSERT_TRUE(QFile::remove(Temp("art.pdf")));
    ASSERT_TRUE(QFile::copy(Fixture("label_100x50"), Temp("art.pdf")));
    tools.ApplyPDFPageSize();
    EXPECT_EQ(o->Width, 10000);
}

TEST_F(PdfToolsTest, EmbeddedDocumentIsFittedAndSurvivesTheJobRecord)
{
    TBMObject *o = tools.NewPDFObject("e");
    tools.SetPDFObjectRect(0, 0, 20000, 20000);
    TPDFData d = o->PDFData;
    d.FileName = Fixture("label_100x50");
    d.EmbedPDFData = 1;
    // With EmbedPDFData set and no bytes supplied, the assignment reads the named file and stores
    // its contents in the object. The checks below want a readable document, not just some bytes.
    ASSERT_TRUE(tools.AssignPDFData(d));
    ASSERT_FALSE(o->PDFData.PDFData.isEmpty());
    ASSERT_TRUE(PdfDocument::OpenBytes(o->PDFData.PDFData, "embedded"));
    o->PDFData.FileName = Temp("gone.pdf"); // the embedded bytes are used, not the file
    o->PDFData.UsePDFPageSize = 1;
    tools.ApplyPDFPageSize();
    EXPECT_EQ(o->Width, 10000);
    EXPECT_EQ(o->Height, 5000);

    ByteWriter w;
    // The object is written to a record and read into a blank object. The reader learns the
    // version from its context, so that has to be the version the record was written with.
    WriteObjectRecord(w, *o, JobVersion::Current, {});
    const QByteArray record = w.take();
    ByteReader r(record);
    TBMObject back;
    ObjectRecordReadContext context;
    context.Version = JobVersion::Current;
    ReadObjectRecord(r, back, context);
    EXPECT_EQ(back.PDFData.PDFData, o->PDFData.PDFData);
    EXPECT_EQ(back.PDFData.EmbedPDFData, 1);

    // An unreadable document is not embedded.
    d.FileName = Temp("none.pdf");
    // The data is emptied so that no bytes from before can stand in for the unreadable file. The
    // assignment then returns false and switches the object's embed flag off, although d asked for
    // it.
    d.PDFData.clear();
    EXPECT_FALSE(tools.AssignPDFData(d));
    EXPECT_EQ(o->PDFData.EmbedPDFData, 0);
    EXPECT_TRUE(o->PDFData.PDFData.isEmpty());

    // The name follows the text-list column.
    d.EmbedPDFData = 0;
    d.FileNameSource = 2;
    d.FileNameColumn = 7;
    EXPECT_TRUE(tools.AssignPDFData(d));
    EXPECT_EQ(o->Name, "7");
}

TEST_F(PdfToolsTest, RotateAndCaptionCycle)
{
    TBMObject *o = tools.NewPDFObject("r");
    // Each pair is a value before and after one step. Rotation counts up and goes from 4 back to
    // 1; 0 also lands on 1.
    struct Case {
        int before, after;
    } const rotations[] = {{1, 2}, {3, 4}, {4, 1}, {0, 1}};
    for (const Case &c : rotations) {
        o->PDFData.Rotation = std::uint8_t(c.before);
        tools.RotatePDFObject(1, *o);
        EXPECT_EQ(o->PDFData.Rotation, c.after) << c.before;
    }
    // Out of range values count too: 9 is beyond the last position and restarts at 1, while -5
    // just moves up by one to -4. Only the upper end wraps.
    const Case sides[] = {{4, 1}, {0, 1}, {2, 3}, {9, 1}, {-5, -4}};
    for (const Case &c : sides) {
        o->PDFData.PositionNoSide = c.before;
        tools.CycleCaptionPosition(*o);
        EXPECT_EQ(o->PDFData.PositionNoSide, c.after) << c.before;
    }
}

TEST_F(PdfToolsTest, OutPagesForBothFitModes)
{
    // The plate height is needed to turn coordinates over: the model measures down from the top,
    // an out page measures in millimetres up from the bottom, so Bottom = (sheet height - top -
    // height) / 100.
    const std::int32_t sheetHeight = 30000;
    TBMObject *o = Place(Fixture("a4"), 1000, 2000, 10000, 8000, 2);
    o->PDFData.PageNo = 1;
    tools.ApplyPDFPageSize();
    // An out page is a snapshot of the current object. The entry added here keeps the fitted
    // rectangle even though the same object is switched to stretching and added again just below.
    ASSERT_TRUE(tools.AddOutPage(50000, sheetHeight));
    o->PDFData.ScaleToFrameSize = 1;
    tools.ApplyPDFPageSize();
    ASSERT_TRUE(tools.AddOutPage(50000, sheetHeight));
    ASSERT_EQ(tools.GetOutPageCount(), 2);
    EXPECT_TRUE(tools.SheetHasPDFPages);

    const TOutPageData &fit = *tools.OutPages[0];
    // Turned A4 (297 x 210) into 100 x 80 mm: s = 0.3367 -> 100 x 70.7 mm, centred.
    const double s = std::min(10000 / (kA4Height * 100), 8000 / (kA4Width * 100));
    // Guards the test's own arithmetic: 10000 / 29703.9 = 0.3367 is smaller than 8000 / 20990.3 =
    // 0.3811, so the width of the frame limits the scale.
    EXPECT_NEAR(s, 0.3367, 5e-5);
    const double ch = s * kA4Width * 100;
    EXPECT_NEAR(fit.Left, 10.0, 1e-9);
    EXPECT_NEAR(fit.Width, 100.0, 1e-9);
    EXPECT_NEAR(fit.Height, ch / 100, 1e-9);
    // With ch = 7066.5 the free 933.5 is split evenly, giving a top of 2466.7. The bottom is then
    // (30000 - 2466.7 - 7066.5) / 100 = 204.67 mm.
    const double top = 2000 + (8000 - ch) / 2;
    EXPECT_NEAR(fit.Bottom, (sheetHeight - top - ch) / 100, 1e-9);
    EXPECT_EQ(fit.Rotation, 2);
    EXPECT_EQ(fit.PageNo, 1);
    EXPECT_EQ(fit.FileName, Fixture("a4"));
    EXPECT_EQ(fit.ScaleX, 1.0);
    EXPECT_EQ(fit.FileListIndex, 0);

    const TOutPageData &stretch = *tools.OutPages[1];
    EXPECT_NEAR(stretch.Left, 10.0, 1e-9);
    EXPECT_NEAR(stretch.Bottom, (sheetHeight - 2000 - 8000) / 100.0, 1e-9);
    EXPECT_NEAR(stretch.Width, 100.0, 1e-9);
    EXPECT_NEAR(stretch.Height, 80.0, 1e-9);

    tools.ClearOutPages();
    EXPECT_EQ(tools.GetOutPageCount(), 0);
    EXPECT_EQ(tools.EmbeddedPageCounter, 1);
}

TEST_F(PdfToolsTest, EmbeddedOutPagesAreWrittenByContent)
{
    // Two documents embedded under one file name must not share a file.
    TBMObject *a = tools.NewPDFObject("a");
    TPDFData d = a->PDFData;
    // The path is just a name shared by both objects. The bytes are supplied in PDFData, so
    // nothing is read from it.
    d.FileName = "C:\\Art\\logo.pdf";
    d.EmbedPDFData = 1;
    QFile fa(Fixture("a4")), fb(Fixture("label_100x50"));
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    d.PDFData = fa.readAll();
    tools.AssignPDFData(d);
    ASSERT_TRUE(tools.AddOutPage(10000, 10000));
    TBMObject *b = tools.NewPDFObject("b");
    d.PDFData = fb.readAll();
    tools.AssignPDFData(d);
    ASSERT_TRUE(tools.AddOutPage(10000, 10000));
    ASSERT_TRUE(tools.AddOutPage(10000, 10000)); // the same again: no new file
    (void)b;
    ASSERT_EQ(tools.OutPages.size(), 3u);
    // The file name depends on the content: different bytes under one name give two files, and the
    // same bytes give the same file again.
    EXPECT_NE(tools.OutPages[0]->FileName, tools.OutPages[1]->FileName);
    EXPECT_EQ(tools.OutPages[1]->FileName, tools.OutPages[2]->FileName);
    EXPECT_EQ(QFileInfo(tools.OutPages[0]->FileName).path(), m_temp.path());
    QFile written(tools.OutPages[1]->FileName);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), d.PDFData);
    // The counter stands at 1 without embedded pages and rises once for every embedded page added,
    // including the third one, which reuses a file: 1 + 3 = 4.
    EXPECT_EQ(tools.EmbeddedPageCounter, 4);
    EXPECT_TRUE(tools.SheetHasPDFPages);
}

TEST_F(PdfToolsTest, SnapDragFrameHoldsAndClamps)
{
    TScreenFactors f;
    // A model position becomes a pixel by * 0.01 plus the origin, so 20000 is at 200 + 10 = 210
    // across. The origins differ in x and y so that mixing them up shows.
    f.ScaleFactor = 0.01; // one pixel per mm
    f.OriginX = 10;
    f.OriginY = 20;
    CurrentJob->Plate().UXL = 500;  // margins
    CurrentJob->Plate().UXR = 500;
    CurrentJob->Plate().UYL = 500;
    CurrentJob->Plate().UYR = 500;
    tools.SnapGap = 200;
    // A neighbour 100 x 100 mm at (100 mm, 100 mm).
    TBMObject *n = Place(Fixture("a4"), 10000, 10000, 10000, 10000);
    (void)n;
    // A 50 x 50 mm frame coming from the right, overlapping the neighbour's right side.
    std::int32_t x = 10 + 215, y = 20 + 150;
    EXPECT_TRUE(tools.SnapDragFrame(x, y, 10 + 240, 20 + 150, 50, 50, 5000, 5000, 0, f));
    // Stops at the neighbour's right edge + gap: 200 + 2 mm, centre + 25.
    EXPECT_EQ(x, 10 + 202 + 25);
    EXPECT_EQ(DragFrameLeft, 20000 + 200);
    EXPECT_TRUE(tools.SnapLockedX);
    // Moving further into the neighbour: the held position stays.
    x = 10 + 190;
    y = 20 + 150;
    EXPECT_TRUE(tools.SnapDragFrame(x, y, 10 + 227, 20 + 150, 50, 50, 5000, 5000, 0, f));
    EXPECT_EQ(x, 10 + 227);
    EXPECT_EQ(DragFrameLeft, 20200);
    // Away from it: the hold is released and the frame follows the mouse.
    x = 10 + 300;
    y = 20 + 150;
    EXPECT_FALSE(tools.SnapDragFrame(x, y, 10 + 227, 20 + 150, 50, 50, 5000, 5000, 0, f));
    EXPECT_FALSE(tools.SnapLockedX);
    EXPECT_EQ(x, 10 + 300);
    EXPECT_EQ(DragFrameLeft, 27500);
    // Objects of another job page do not count.
    x = 10 + 215;
    EXPECT_FALSE(tools.SnapDragFrame(x, y, 10 + 240, 20 + 150, 50, 50, 5000, 5000, 2, f));

    // Clamped into the plate's margins (500 x 300 mm plate, 5 mm margins).
    struct Clamp {
        // x and y are the mouse in pixels, left and top the expected corner of the frame in model
        // units. The furthest corner is 44500, 24500; the inside case is 40000 - 2500 = 37500 and
        // 5000 - 2500 = 2500.
        std::int32_t x, y, left, top;
    } const clamps[] = {
        {10 + 0, 20 + 0, 500, 500},                    // top-left corner
        {10 + 600, 20 + 400, 50000 - 500 - 5000, 30000 - 500 - 5000}, // beyond bottom right
        {10 + 400, 20 + 50, 37500, 2500},               // inside: unchanged
    };
    for (const Clamp &c : clamps) {
        // Without this a hold left by the case before could keep the frame in place and hide the
        // clamping.
        tools.ResetSnap();
        std::int32_t cx = c.x, cy = c.y;
        tools.SnapDragFrame(cx, cy, cx, cy, 50, 50, 5000, 5000, 1, f);
        EXPECT_EQ(DragFrameLeft, c.left) << c.x;
        EXPECT_EQ(DragFrameTop, c.top) << c.y;
        // The mouse position is written back as the centre of the clamped frame: for the first
        // case 500 + 2500 = 3000, which is 30 + 10 = 40 px.
        EXPECT_EQ(cx, f.ModelToPixels(DragFrameLeft + 2500) + f.OriginX);
        EXPECT_EQ(cy, f.ModelToPixels(DragFrameTop + 2500) + f.OriginY);
    }
}

TEST_F(PdfToolsTest, DeletePageObjectsRenumbersLaterPages)
{
    CurrentJob->AddPDFEntry("/art/a.pdf", 5, false, "", "", "1", "");
    // Deleting page 2 removes two of the six objects and moves both objects of page 3 down to 2,
    // which leaves 0, 1, 2, 2.
    const int pages[] = {0, 1, 2, 2, 3, 3};
    for (int p : pages) {
        TBMObject *o = Place("/art/a.pdf", 0, 0, 100, 100);
        o->PDFData.JobPage = std::int16_t(p);
        o->PDFData.PositionName = "1";
        // The placed count is raised by hand for every object, so that the deletion has something
        // to take back from the list entry.
        CurrentJob->IncPDFPlacedCount("/art/a.pdf", "1");
    }
    auto other = std::make_unique<TBMObject>();
    other->Kind = ObjectKind::Rectangle;
    other->PDFData.JobPage = 2; // not a PDF object: stays
    CurrentJob->AddObject(std::move(other));

    const int placedBefore = CurrentJob->PDFPartList[0].PlacedCount;
    tools.DeletePageObjects(2, true);
    std::vector<int> left;
    // Starts at 1 to pass over the plate at index 0. The rectangle is left out by its font type
    // and shows up in the total count below instead.
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if ((*CurrentJob)[i].FontType == FontKind::PdfPage)
            left.push_back((*CurrentJob)[i].PDFData.JobPage);
    EXPECT_EQ(left, (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(CurrentJob->PDFPartList[0].PlacedCount, placedBefore - 2);
    EXPECT_EQ(CurrentJob->Count(), 1 + 4 + 1);
}

TEST_F(PdfToolsTest, CopyBesideUsesAnOpenEntry)
{
    // Two entries for one file, with 1 copy at position 1 and 2 copies at position 2. Three
    // placements are therefore possible in all.
    CurrentJob->AddPDFEntry("/art/a.pdf", 1, false, "", "", "1", "");
    CurrentJob->AddPDFEntry("/art/a.pdf", 2, false, "", "", "2", "");
    TBMObject *o = Place("/art/a.pdf", 1000, 1000, 4000, 3000);
    o->PDFData.PositionName = "1";
    o->PDFData.ShowPositionNo = 1;
    // The content starts 500 right of the frame's edge. The copy has to keep that distance, so
    // content and frame move by the same 4000 + 200 = 4200.
    o->PDFData.ContentLeft = 1500;
    CurrentJob->IncPDFPlacedCount("/art/a.pdf", "1");
    tools.SnapEnabled = true;
    tools.SnapGap = 200;

    tools.CopyPDFObjectBeside(1, 0, *o); // position 1 is used up: position 2
    ASSERT_EQ(CurrentJob->Count(), 3);
    const TBMObject &copy = (*CurrentJob)[2];
    EXPECT_EQ(copy.XL, 1000 + 4200);
    EXPECT_EQ(copy.YL, 1000);
    EXPECT_EQ(copy.PDFData.ContentLeft, 1500 + 4200);
    EXPECT_EQ(copy.PDFData.PositionName, "2");
    EXPECT_EQ(copy.PDFData.ShowPositionNo, 0);
    EXPECT_EQ(CurrentJob->PDFPartList[1].PlacedCount, 1);

    tools.SnapEnabled = false;
    // With snapping off the gap is left out and the step is the bare height: 1000 - 3000 = -2000.
    // The copy is placed there although that is above the plate. It also takes the last open copy
    // of position 2.
    tools.CopyPDFObjectBeside(0, -1, *o);
    EXPECT_EQ((*CurrentJob)[3].YL, 1000 - 3000);
    tools.CopyPDFObjectBeside(0, 1, *o); // every copy placed: nothing
    EXPECT_EQ(CurrentJob->Count(), 4);
}

TEST_F(PdfToolsTest, LinkedDataAndFileUse)
{
    TBMObject *a = Place("/art/old.pdf", 0, 0, 100, 100);
    a->PDFData.PositionName = "3";
    TBMObject *b = Place("/art/old.pdf", 0, 0, 100, 100);
    b->PDFData.PositionName = "4";
    EXPECT_TRUE(tools.IsFileUsedInJob("/art/old.pdf"));
    // Paths are compared with regard to case, so the same name in capitals counts as another file.
    EXPECT_FALSE(tools.IsFileUsedInJob("/art/OLD.pdf"));
    TPDFListEntry oldEntry, newEntry;
    oldEntry.PositionName = "3";
    oldEntry.FilePath = "/art/old.pdf";
    newEntry = oldEntry;
    newEntry.FilePath = "/art/new.pdf";
    // Both objects show the old file, but only the one whose position name is that of the entry
    // gets the new path.
    UpdateLinkedPDFData(oldEntry, newEntry);
    EXPECT_EQ(a->PDFData.FileName, "/art/new.pdf");
    EXPECT_EQ(b->PDFData.FileName, "/art/old.pdf");
    // The plate can carry a file as well, so the search has to include index 0.
    CurrentJob->Plate().PDFData.FileName = "/art/plate.pdf";
    EXPECT_TRUE(tools.IsFileUsedInJob("/art/plate.pdf"));
}

TEST_F(PdfToolsTest, PageCountAndSize)
{
    EXPECT_EQ(tools.GetPDFPageCount(Fixture("two_pages")), 2);
    EXPECT_EQ(tools.GetPDFPageCount(Temp("none.pdf")), 0);
    // -1 cannot be a page size. It proves that a failed call, for a missing file or for page 3 of
    // 2, leaves the caller's values alone.
    double w = -1, h = -1;
    EXPECT_FALSE(tools.GetPDFPageSize(Temp("none.pdf"), w, h, 1));
    EXPECT_EQ(w, -1);
    EXPECT_FALSE(tools.GetPDFPageSize(Fixture("two_pages"), w, h, 3));
    EXPECT_EQ(w, -1);
    ASSERT_TRUE(tools.GetPDFPageSize(Fixture("rotated"), w, h, 1));
    EXPECT_NEAR(w, 200, 0.01);
    EXPECT_NEAR(h, 100, 0.01);
}

TEST_F(PdfToolsTest, CropMatchesTheSourceRendering)
{
    struct Case {
        const char *file;
        QRect px; // at 600 dpi on the page as shown
    } const cases[] = {
        {"label_100x50", QRect(100, 200, 700, 400)},
        {"rotated", QRect(50, 50, 900, 400)},     // turned page: the square is top left now
        {"cropped", QRect(0, 1500, 800, 800)},     // CropBox offset
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString target = Temp(QString("crop_%1.pdf").arg(c.file));
        QString error;
        // The tool takes two corners. They are built from left plus width because QRect::right()
        // is one pixel less: for the first case 799 instead of 800.
        ASSERT_TRUE(tools.CropPDFPage(c.px.left(), c.px.top(), c.px.left() + c.px.width(),
                                      c.px.top() + c.px.height(), Fixture(c.file), target, &error))
            << error.toStdString();
        EXPECT_TRUE(test::QpdfCheck(target));
        const QImage source = RenderPdfPage(Fixture(c.file), 1, 600).copy(c.px);
        const QImage crop = RenderPdfPage(target, 1, 600);
        // The sizes must be equal before the loop compares pixel by pixel, as both images are read
        // with the same coordinates.
        ASSERT_EQ(crop.size(), c.px.size());
        int differing = 0, ink = 0;
        for (int y = 0; y < crop.height(); ++y)
            for (int x = 0; x < crop.width(); ++x) {
                // Small grey differences come from smoothing at edges, so a pixel counts as
                // different above 64 of 255 levels. Fewer than one in a thousand may do so, which
                // is 280 for the 700 x 400 region.
                if (qAbs(qGray(crop.pixel(x, y)) - qGray(source.pixel(x, y))) > 64)
                    ++differing;
                if (test::IsInk(source, x, y))
                    ++ink;
            }
        // Two blank images would match perfectly, so the region must contain enough ink for the
        // comparison to mean something.
        EXPECT_GT(ink, 100) << "the region shows something";
        EXPECT_LT(differing, crop.width() * crop.height() / 1000);
    }
    // Outside the page, or empty: nothing is written.
    QString error;
    // The label is 100 mm wide, about 2362 px at 600 dpi, so a region starting at 5000 misses it.
    // The next call has equal left and right edges, and leaves out the optional error text.
    EXPECT_FALSE(tools.CropPDFPage(5000, 5000, 6000, 6000, Fixture("label_100x50"), Temp("no1.pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(tools.CropPDFPage(10, 10, 10, 100, Fixture("label_100x50"), Temp("no2.pdf")));
    EXPECT_FALSE(tools.CropPDFPage(0, 0, 100, 100, Temp("none.pdf"), Temp("no3.pdf")));
    EXPECT_FALSE(QFile::exists(Temp("no1.pdf")));
    EXPECT_FALSE(QFile::exists(Temp("no2.pdf")));
    EXPECT_FALSE(QFile::exists(Temp("no3.pdf")));
}

TEST_F(PdfToolsTest, RotateFileAndOverlay)
{
    // Rotation and overlay rewrite the file they are given, so both work on copies and leave the
    // shared fixtures as they are.
    QFile::copy(Fixture("a4"), Temp("sheet.pdf"));
    ASSERT_TRUE(tools.RotatePDFFile(Temp("sheet.pdf"), 90));
    std::unique_ptr<PdfDocument> turned = PdfDocument::Open(Temp("sheet.pdf"));
    EXPECT_EQ(turned->PageRotation(1), 90);
    turned.reset();
    EXPECT_FALSE(tools.RotatePDFFile(Temp("none.pdf"), 90));

    QFile::copy(Fixture("a4"), Temp("base.pdf"));
    EXPECT_FALSE(tools.OverlayPDFPages(Temp("base.pdf"), Temp("none.pdf"), 0, 0));
    // The label 20 pt in and 300 pt down from the top-left corner.
    ASSERT_TRUE(tools.OverlayPDFPages(Temp("base.pdf"), Fixture("label_100x50"), 20, 300));
    EXPECT_TRUE(test::QpdfCheck(Temp("base.pdf")));
    // At 72 dpi one pixel is one point, so the offsets passed to the overlay can be used directly
    // as pixel positions, counted from the top left.
    const QImage img = RenderPdfPage(Temp("base.pdf"), 1, 72);
    EXPECT_TRUE(test::InkNear(img, 20 + 14, 300 + 70)); // the outline's left side
    EXPECT_TRUE(test::InkNear(img, 59, 59));            // the base page is still there
    std::unique_ptr<PdfRenderer> view = PdfRenderer::Open(Temp("base.pdf"));
    const QString text = view->Text(1, QRectF(0, 0, 210, 297)).simplified();
    EXPECT_TRUE(text.contains("Label"));
    EXPECT_TRUE(text.contains("Alpha"));

    // Only files that exist are listed as produced.
    EXPECT_TRUE(tools.AddProducedFile(Temp("base.pdf")));
    // A missing file is refused and not added. The list checked below therefore holds two names,
    // in the order they were added.
    EXPECT_FALSE(tools.AddProducedFile(Temp("none.pdf")));
    EXPECT_TRUE(tools.AddProducedFile(Temp("sheet.pdf")));
    EXPECT_EQ(tools.ProducedFiles, QStringList({Temp("base.pdf"), Temp("sheet.pdf")}));
}

} // namespace
} // namespace lx
