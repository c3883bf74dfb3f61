// The qpdf layer on fixtures made by Ghostscript; poppler checks the results.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPainterPath>
#include <QTemporaryDir>

#include "pdf/pdf_document.h"
#include "pdf/pdf_renderer.h"
#include "pdf_fixtures.h"

namespace lx {
namespace {

using test::InkNear;
using test::IsWhite;
using test::PdfFixtures;
using test::QpdfCheck;

// Runs PdfDocument through opening, saving, merging, splitting, turning, boxes, captures, colours
// and raw objects, and judges the outcome mostly from the written files. A typical test opens a
// fixture by name, changes it, saves it below the test's own temporary folder, and hands that path
// to ExpectSound, PageText or a rendered image. These look at the file through qpdf's command line
// and PdfRenderer, so PdfDocument is not its own sole witness. Page numbers count from 1, and
// sizes are in points with y upwards, while image pixels count downwards from the top.
class PdfDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first call to Get() builds the PDFs or finds them ready. A fatal failure in SetUp
        // keeps gtest from running the test body, so the tests may use the fixture paths without
        // checking them.
        ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
        ASSERT_TRUE(m_out.isValid());
    }
    QString Fixture(const char *name) { return PdfFixtures::Get().Path(name); }
    QString Out(const QString &name) { return m_out.filePath(name); }

    // Written files must pass qpdf --check and open in poppler with the
    // expected page count and page-1 size (points).
    void ExpectSound(const QString &path, int pages, double w, double h)
    {
        // QpdfCheck accepts exit code 0 alone, so a file that qpdf reads with mere warnings (code
        // 3) fails here too. The report is shown with the failure.
        QString report;
        EXPECT_TRUE(QpdfCheck(path, &report)) << report.toStdString();
        std::unique_ptr<PdfRenderer> view = PdfRenderer::Open(path);
        // An ASSERT in a helper leaves just the helper: the calling test is marked as failed but
        // goes on with its next line.
        ASSERT_TRUE(view) << path.toStdString();
        EXPECT_EQ(view->PageCount(), pages);
        double vw = 0, vh = 0;
        ASSERT_TRUE(view->PageSize(1, &vw, &vh));
        EXPECT_NEAR(vw, w, 0.05);
        EXPECT_NEAR(vh, h, 0.05);
    }
    static QString PageText(const QString &path, int page)
    {
        std::unique_ptr<PdfRenderer> view = PdfRenderer::Open(path);
        // simplified() turns runs of spaces and line breaks into single spaces, so the expected
        // texts don't depend on layout. A file that won't open gives a null string, which compares
        // equal to ""; tests that expect no text therefore call ExpectSound on the same path
        // first.
        return view ? view->Text(page, QRectF(0, 0, 1000, 1000)).simplified() : QString();
    }

    // gtest makes a new fixture object for each test, so every test has an empty folder of its
    // own, removed with the object. File names may repeat between tests.
    QTemporaryDir m_out;
};

TEST_F(PdfDocumentTest, FixturesOpenWithTheirShownSizes)
{
    struct Case {
        const char *name;
        int pages;
        // Sizes after the page's rotation and crop: 100 mm is 100 / 25.4 * 72 = 283.465 points.
        // The "rotated" page is 283.465 wide and 566.929 high before its turn by 90 swaps the
        // sides.
        double w, h; // points, as shown
        int rotation;
    } cases[] = {
        {"a4", 1, 595, 842, 0},
        {"label_100x50", 1, 283.465, 141.732, 0},
        {"rotated", 1, 566.929, 283.465, 90}, // portrait page turned
        {"cropped", 1, 283.465, 283.465, 0},  // CropBox within the MediaBox
        {"two_pages", 2, 420, 595, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Fixture(c.name), &error);
        ASSERT_TRUE(doc) << error.toStdString();
        EXPECT_EQ(doc->PageCount(), c.pages);
        double w = 0, h = 0;
        ASSERT_TRUE(doc->PageSize(1, &w, &h));
        EXPECT_NEAR(w, c.w, 0.01);
        EXPECT_NEAR(h, c.h, 0.01);
        EXPECT_EQ(doc->PageRotation(1), c.rotation);
        // poppler agrees on the shown size
        std::unique_ptr<PdfRenderer> view = PdfRenderer::Open(Fixture(c.name));
        ASSERT_TRUE(view);
        double vw = 0, vh = 0;
        ASSERT_TRUE(view->PageSize(1, &vw, &vh));
        EXPECT_NEAR(vw, c.w, 0.01);
        EXPECT_NEAR(vh, c.h, 0.01);
    }
    std::unique_ptr<PdfDocument> label = PdfDocument::Open(Fixture("label_100x50"));
    double wmm = 0, hmm = 0;
    ASSERT_TRUE(label->PageSizeMm(1, &wmm, &hmm));
    EXPECT_NEAR(wmm, 100.0, 0.01);
    EXPECT_NEAR(hmm, 50.0, 0.01);
}

TEST_F(PdfDocumentTest, BadInputGivesMessagesNamingFileAndPage)
{
    QString error;
    // Open reports failure by a null pointer and fills the message; the test wants the file's name
    // in it.
    EXPECT_FALSE(PdfDocument::Open(Out("missing.pdf"), &error));
    EXPECT_TRUE(error.contains("missing.pdf"));

    // Bytes carry no path, so the name passed beside them is what the message must show.
    EXPECT_FALSE(PdfDocument::OpenBytes("not a pdf at all", "junk.pdf", &error));
    EXPECT_TRUE(error.contains("junk.pdf"));

    error.clear();
    EXPECT_FALSE(PdfDocument::Open(Fixture("encrypted"), &error));
    EXPECT_TRUE(error.contains("encrypted.pdf"));
    QString readError;
    PdfDocument::OpenBytes("x", "y.pdf", &readError);
    // Both messages contain a file name, so they would differ in any case. Putting y.pdf in place
    // of encrypted.pdf leaves just the wording to compare; replace() changes error itself.
    EXPECT_NE(error.replace("encrypted.pdf", "y.pdf"), readError) << "encryption has its own message";
    EXPECT_FALSE(PdfRenderer::Open(Fixture("encrypted")));

    // An empty user password opens, and the copy is written without encryption.
    std::unique_ptr<PdfDocument> owner = PdfDocument::Open(Fixture("owner_only"), &error);
    ASSERT_TRUE(owner) << error.toStdString();
    ASSERT_TRUE(owner->Save(Out("plain.pdf")));
    ExpectSound(Out("plain.pdf"), 1, 595, 842);

    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Fixture("two_pages"));
    double w = 0, h = 0;
    // The document has two pages, so page 3 is the first number out of range.
    EXPECT_FALSE(doc->PageSize(3, &w, &h));
    EXPECT_TRUE(doc->LastError().contains("two_pages.pdf"));
    EXPECT_TRUE(doc->LastError().contains("3"));
    // The arguments are the first page and a count: two pages from page 2 would reach page 3, and
    // page 0 doesn't exist. A refused call must delete nothing, not even the page that does exist,
    // hence the count of 2 below.
    EXPECT_FALSE(doc->DeletePages(2, 2));
    EXPECT_FALSE(doc->DeletePages(0, 1));
    EXPECT_EQ(doc->PageCount(), 2);
    EXPECT_FALSE(doc->Save(Out("no/such/folder/x.pdf")));
    EXPECT_TRUE(doc->LastError().contains("x.pdf"));
}

TEST_F(PdfDocumentTest, TruncatedAndDamagedFilesNeverCrash)
{
    QFile f(Fixture("label_100x50"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A broken xref offset is repaired with a warning.
    QByteArray badXref = bytes;
    const int at = badXref.lastIndexOf("startxref");
    // lastIndexOf gives -1 when the word is absent; the replacement below needs a real position.
    ASSERT_GT(at, 0);
    // Everything from the last startxref to the end is replaced, while the objects before it stay
    // whole. qpdf can then rebuild the table by scanning for them, which is why the page is still
    // counted.
    badXref.replace(at, badXref.size() - at, "startxref\n999999\n%%EOF\n");
    QString error;
    std::unique_ptr<PdfDocument> repaired = PdfDocument::OpenBytes(badXref, "bad.pdf", &error);
    ASSERT_TRUE(repaired) << error.toStdString();
    EXPECT_FALSE(repaired->Warnings().isEmpty());
    EXPECT_EQ(repaired->PageCount(), 1);

    // The cuts run from a piece of the header to a file that lacks just its last 20 bytes. Whether
    // such a piece opens is left open: the calls below need only return, so their results are not
    // checked.
    for (int cut : {10, 100, 500, 1000, int(bytes.size()) - 20}) {
        SCOPED_TRACE(cut);
        std::unique_ptr<PdfDocument> doc = PdfDocument::OpenBytes(bytes.left(cut), "cut.pdf", &error);
        if (doc) {
            double w = 0, h = 0;
            doc->PageSize(1, &w, &h);
            doc->SaveToBytes();
        }
        std::unique_ptr<PdfRenderer> view = PdfRenderer::OpenBytes(bytes.left(cut), "cut.pdf");
        // A damaged file may open with no pages, so the count is looked at before page 1 is drawn.
        if (view && view->PageCount() > 0)
            view->Render(1, 10);
    }
}

TEST_F(PdfDocumentTest, SaveRoundTripAndSavingOverTheSource)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Fixture("two_pages"));
    ASSERT_TRUE(doc->Save(Out("copy.pdf")));
    ExpectSound(Out("copy.pdf"), 2, 420, 595);
    EXPECT_EQ(PageText(Out("copy.pdf"), 2), "Second");

    // Change the copy and save it over itself: qpdf still reads the old file.
    std::unique_ptr<PdfDocument> copy = PdfDocument::Open(Out("copy.pdf"));
    ASSERT_TRUE(copy->DeletePages(1, 1));
    // The source must stay readable until its data has been written, since the page's objects may
    // still be fetched from it during the save. Emptying the target first would lose them.
    ASSERT_TRUE(copy->Save(Out("copy.pdf")));
    ExpectSound(Out("copy.pdf"), 1, 420, 595);
    // The old page 2 has moved up to page 1.
    EXPECT_EQ(PageText(Out("copy.pdf"), 1), "Second");

    bool ok = false;
    // doc still has both pages: deleting from the copy did not touch it.
    const QByteArray bytes = doc->SaveToBytes(&ok);
    ASSERT_TRUE(ok);
    std::unique_ptr<PdfDocument> again = PdfDocument::OpenBytes(bytes, "bytes.pdf");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->PageCount(), 2);
}

TEST_F(PdfDocumentTest, MergesKeepTheOrderGiven)
{
    QString error;
    ASSERT_TRUE(PdfDocument::MergeFiles({Fixture("two_pages"), Fixture("a4")}, Out("m1.pdf"), &error))
        << error.toStdString();
    // Two pages and one make three, and the 420 by 595 first page shows that the first file leads.
    ExpectSound(Out("m1.pdf"), 3, 420, 595);
    EXPECT_EQ(PageText(Out("m1.pdf"), 1), "First");
    EXPECT_EQ(PageText(Out("m1.pdf"), 2), "Second");
    EXPECT_EQ(PageText(Out("m1.pdf"), 3), "Alpha Beta Gamma");

    ASSERT_TRUE(PdfDocument::MergeFiles({Fixture("a4"), Fixture("two_pages"), Fixture("a4")},
                                        Out("m2.pdf"), &error));
    // The same file is given twice, and both uses must yield a page: 1 + 2 + 1 = 4.
    ExpectSound(Out("m2.pdf"), 4, 595, 842);
    EXPECT_EQ(PageText(Out("m2.pdf"), 2), "First");
    EXPECT_EQ(PageText(Out("m2.pdf"), 4), "Alpha Beta Gamma");

    EXPECT_FALSE(PdfDocument::MergeFiles({Fixture("a4"), Out("none.pdf")}, Out("m3.pdf"), &error));
    EXPECT_TRUE(error.contains("none.pdf"));
    // The first source is good and the second missing; even so no partly merged target may be left
    // behind.
    EXPECT_FALSE(QFile::exists(Out("m3.pdf")));
}

TEST_F(PdfDocumentTest, ExtractAndDeletePages)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Fixture("two_pages"));
    std::unique_ptr<PdfDocument> second = doc->ExtractPage(2);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->PageCount(), 1);
    doc.reset(); // the extract keeps what it needs of the source
    ASSERT_TRUE(second->Save(Out("second.pdf")));
    ExpectSound(Out("second.pdf"), 1, 420, 595);
    EXPECT_EQ(PageText(Out("second.pdf"), 1), "Second");

    std::unique_ptr<PdfDocument> d2 = PdfDocument::Open(Fixture("two_pages"));
    ASSERT_TRUE(d2->DeletePages(2, 1));
    // The new page goes to the end: deleting page 2 leaves one, and the blank 100 by 200 page
    // becomes the new page 2.
    ASSERT_TRUE(d2->AddPage(100, 200));
    ASSERT_TRUE(d2->Save(Out("first.pdf")));
    ExpectSound(Out("first.pdf"), 2, 420, 595);
    EXPECT_EQ(PageText(Out("first.pdf"), 1), "First");
    std::unique_ptr<PdfDocument> reread = PdfDocument::Open(Out("first.pdf"));
    double w = 0, h = 0;
    ASSERT_TRUE(reread->PageSize(2, &w, &h));
    // Whole numbers must come back from the file exactly, so no tolerance is given.
    EXPECT_DOUBLE_EQ(w, 100);
    EXPECT_DOUBLE_EQ(h, 200);
}

TEST_F(PdfDocumentTest, SplitWritesEveryPageOrNothing)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Fixture("two_pages"));
    ASSERT_TRUE(doc->SplitPages({Out("split-1.pdf"), Out("split-2.pdf")})) << doc->LastError().toStdString();
    ExpectSound(Out("split-1.pdf"), 1, 420, 595);
    ExpectSound(Out("split-2.pdf"), 1, 420, 595);
    EXPECT_EQ(PageText(Out("split-1.pdf"), 1), "First");
    EXPECT_EQ(PageText(Out("split-2.pdf"), 1), "Second");

    // One page's folder is missing: neither target changes.
    ASSERT_TRUE(QFile::remove(Out("split-1.pdf")));
    EXPECT_FALSE(doc->SplitPages({Out("split-1.pdf"), Out("none/split-2.pdf")}));
    EXPECT_TRUE(doc->LastError().contains("split-2.pdf")) << doc->LastError().toStdString();
    EXPECT_FALSE(QFile::exists(Out("split-1.pdf")));
    // A path for each page, no more and no less.
    EXPECT_FALSE(doc->SplitPages({Out("split-1.pdf")}));
    EXPECT_FALSE(QFile::exists(Out("split-1.pdf")));
}

// A small PDF written by hand, its offsets counted: two pages that take
// their size from the page tree node.
QByteArray InheritedSizePdf()
{
    // /Length counts the data alone; the line break before endstream is not part of it.
    const auto Stream = [](const QByteArray &data) {
        return "<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    // An object's number is its place in this list plus one, so "3 0 R" means the third entry.
    // Moving or inserting an entry breaks the references. Neither page has a /MediaBox, so both
    // inherit 200 by 100 from object 2.
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 100] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /Resources << >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Resources << >> >>",
        Stream("0 0 0 rg 10 10 50 50 re f"),
        Stream("0 0 0 rg 100 10 50 50 re f"),
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is added, so it points at the object's number. The
        // header line is 9 bytes long, which puts object 1 at offset 9.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, as entry 0 heads the free list: six
    // objects give "0 7" here and /Size 7 in the trailer. Each entry must be exactly 20 bytes;
    // offset 9 becomes "0000000009 00000 n " and a line break.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The pages of a whole PDF in memory as standalone files: one per page, in
// order, each drawn and read as its page was, its fonts embedded; a size the
// page took from the page tree stays with it. Plain and with object streams.
TEST_F(PdfDocumentTest, SplitIntoPageFilesGivesEveryPageAStandaloneFile)
{
    QByteArray written; // three pages by Qt's writer, one word each in an embedded font
    {
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QSizeF(280, 140), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        const QStringList words = {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};
        for (qsizetype i = 0; i < words.size(); ++i) {
            // The writer starts with a page of its own, so a new one is asked for only before the
            // second and third words.
            if (i > 0)
                writer.newPage();
            // The position is in the writer's units, 1200 to the inch by default: 200 and 400 are
            // 12 and 24 points from the top-left.
            painter.drawText(QPointF(200, 400), words[i]);
        }
    }
    QFile gs(Fixture("two_pages"));
    ASSERT_TRUE(gs.open(QIODevice::ReadOnly));
    struct Case {
        const char *Name;
        QByteArray Pdf;
        QStringList Texts; // of each page; empty: not looked at
        double W, H;       // points
        bool Fonts;        // pdffonts lists embedded fonts
    };
    const std::vector<Case> cases = {
        {"Qt's writer", written, {"Alpha", "Bravo", "Charlie"}, 280, 140, true},
        {"Ghostscript", gs.readAll(), {"First", "Second"}, 420, 595, false},
        {"a size inherited from the page tree", InheritedSizePdf(), {"", ""}, 200, 100, false},
    };
    for (const Case &c : cases)
        for (const bool objectStreams : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (objectStreams ? ", object streams" : ""));
            std::vector<QByteArray> files;
            QString error;
            ASSERT_TRUE(PdfDocument::SplitIntoPageFiles(c.Pdf, objectStreams, &files, &error)) << error.toStdString();
            // The list of texts also sets how many files are expected, so a case needs one entry
            // per page even where the text is empty.
            ASSERT_EQ(files.size(), std::size_t(c.Texts.size()));
            for (std::size_t i = 0; i < files.size(); ++i) {
                const QString path = Out(QStringLiteral("page-%1.pdf").arg(i + 1));
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(files[i]);
                // Closing writes out what is still buffered, so that qpdf and pdffonts, which run
                // as other processes, find the whole file.
                f.close();
                ExpectSound(path, 1, c.W, c.H);
                // The pages of the inherited-size case hold a filled square and no text, so "" is
                // what they must give.
                EXPECT_EQ(PageText(path, 1), c.Texts.at(qsizetype(i)));
                // An object stream's dictionary stands uncompressed in the file with this type
                // name, so a search of the raw bytes tells whether the flag was followed, both on
                // and off.
                EXPECT_EQ(files[i].contains("/ObjStm"), objectStreams);
                if (c.Fonts) {
                    QProcess fonts;
                    fonts.start(QStringLiteral("pdffonts"), {path});
                    fonts.waitForFinished(60000);
                    const QList<QByteArray> lines = fonts.readAllStandardOutput().split('\n');
                    ASSERT_GE(lines.size(), 3);
                    // pdffonts prints a line of column names and a line of dashes, then one line
                    // per font. The place of "emb" in the first line gives the column to read in
                    // the third, which is the first font. With no fonts that line is empty and the
                    // comparison fails.
                    const qsizetype emb = lines.at(0).indexOf("emb");
                    EXPECT_EQ(lines.at(2).mid(emb, 3), "yes") << lines.at(2).toStdString();
                }
            }
        }
    // What is not a PDF gives no file and says why.
    std::vector<QByteArray> files;
    QString error;
    EXPECT_FALSE(PdfDocument::SplitIntoPageFiles("%PDF-1.4\nnothing", false, &files, &error));
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(PdfDocumentTest, RotateAndNormaliseKeepTheLook)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Fixture("a4"));
    ASSERT_TRUE(doc->RotatePage(1, 90));
    EXPECT_EQ(doc->PageRotation(1), 90);
    ASSERT_TRUE(doc->Save(Out("turned.pdf")));
    ExpectSound(Out("turned.pdf"), 1, 842, 595);
    // The turn is moved into the page itself: /Rotate goes back to 0 while the shown size stays
    // 842 by 595.
    ASSERT_TRUE(doc->NormalizePage(1));
    EXPECT_EQ(doc->PageRotation(1), 0);
    ASSERT_TRUE(doc->Save(Out("flat.pdf")));
    ExpectSound(Out("flat.pdf"), 1, 842, 595);

    // At 36 dpi a pixel covers two points, which is enough to compare the two looks.
    const QImage turned = RenderPdfPage(Out("turned.pdf"), 1, 36);
    const QImage flat = RenderPdfPage(Out("flat.pdf"), 1, 36);
    ASSERT_EQ(turned.size(), flat.size());
    // The square at the top-left of the portrait page is now top right.
    const double s = 36.0 / 72.0;
    // A quarter turn clockwise takes a point 85 from the left and 85 from the top to x = 842 - 85
    // = 757, with y still 85: pixel (378, 42). Radius 0 tests that pixel alone.
    EXPECT_TRUE(InkNear(flat, int(757 * s), int(85 * s), 0));
    EXPECT_TRUE(IsWhite(flat, int(85 * s), int(85 * s)));
    int differing = 0;
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            if (qAbs(qGray(turned.pixel(x, y)) - qGray(flat.pixel(x, y))) > 64)
                ++differing;
    EXPECT_LT(differing, flat.width() * flat.height() / 500);
    std::unique_ptr<PdfDocument> reread = PdfDocument::Open(Out("flat.pdf"));
    EXPECT_EQ(reread->PageRotation(1), 0);

    // A page with /Rotate from the producer, normalised.
    std::unique_ptr<PdfDocument> rot = PdfDocument::Open(Fixture("rotated"));
    ASSERT_TRUE(rot->NormalizePage(1));
    ASSERT_TRUE(rot->Save(Out("rotflat.pdf")));
    ExpectSound(Out("rotflat.pdf"), 1, 566.929, 283.465);
    // PDF allows page rotations in multiples of 90 only.
    EXPECT_FALSE(rot->RotatePage(1, 45));
}

TEST_F(PdfDocumentTest, PageBoxes)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Fixture("cropped"));
    EXPECT_TRUE(doc->HasPageBox(1, PdfBox::Media));
    EXPECT_TRUE(doc->HasPageBox(1, PdfBox::Crop));
    PdfRect crop;
    ASSERT_TRUE(doc->PageBox(1, PdfBox::Crop, &crop));
    // The crop box starts 50 mm (141.732 points) from the left and is 100 mm high, so its top lies
    // at 141.732 + 283.465 = 425.197, measured upwards.
    EXPECT_NEAR(crop.left, 141.732, 0.01);
    EXPECT_NEAR(crop.top, 425.197, 0.01);
    PdfRect media;
    ASSERT_TRUE(doc->PageBox(1, PdfBox::Media, &media));
    EXPECT_NEAR(media.Width(), 566.929, 0.01);

    PdfBox box;
    ASSERT_TRUE(BoxFromNumber(3, &box));
    EXPECT_EQ(box, PdfBox::Trim);
    EXPECT_FALSE(BoxFromNumber(5, &box));
    const PdfRect trim{150, 150, 400, 400};
    ASSERT_TRUE(doc->SetPageBox(1, PdfBox::Trim, trim));
    ASSERT_TRUE(doc->RemovePageBox(1, PdfBox::Crop));
    EXPECT_FALSE(doc->HasPageBox(1, PdfBox::Crop));
    // The third value, 5, is less than the first, 10; such a rectangle is refused.
    EXPECT_FALSE(doc->SetPageBox(1, PdfBox::Art, PdfRect{10, 10, 5, 20}));
    ASSERT_TRUE(doc->Save(Out("boxes.pdf")));
    // Without the CropBox the whole MediaBox shows, so the page grows from 283.465 to 566.929 on
    // each side. The new TrimBox has no say in the shown size.
    ExpectSound(Out("boxes.pdf"), 1, 566.929, 566.929);
    std::unique_ptr<PdfDocument> reread = PdfDocument::Open(Out("boxes.pdf"));
    PdfRect back;
    ASSERT_TRUE(reread->PageBox(1, PdfBox::Trim, &back));
    EXPECT_EQ(back, trim);
}

TEST_F(PdfDocumentTest, CaptureAndDrawPlainAndTurned)
{
    std::unique_ptr<PdfDocument> sheet = PdfDocument::New("sheet.pdf");
    ASSERT_TRUE(sheet->AddPage(595, 842));
    std::unique_ptr<PdfDocument> label = PdfDocument::Open(Fixture("label_100x50"));
    // The capture belongs to sheet, and its positive number is used in the calls below; one
    // capture can be drawn many times.
    const int plain = sheet->CapturePageOf(*label, 1);
    ASSERT_GT(plain, 0);
    double cw = 0, ch = 0;
    ASSERT_TRUE(sheet->CaptureSize(plain, &cw, &ch));
    EXPECT_NEAR(cw, 283.465, 0.01);
    EXPECT_EQ(label->PageCount(), 1) << "the source keeps its page";
    // Plain at (100, 500); turned by 90 at (400, 100); Rotation 2 of the cut
    // sheet: 270 degrees anchored at the top-left of the target box.
    ASSERT_TRUE(sheet->DrawCapturedPage(plain, 1, 100, 500, 283.465, 141.732))
        << sheet->LastError().toStdString() << " " << sheet->LastErrorDetail().toStdString();
    // The label turns anticlockwise about the given point, so a label point (u, v) lands at (400 -
    // v, 100 + u). The drawing lies to the left of x = 400 and reaches up to y = 383.465.
    ASSERT_TRUE(sheet->DrawCapturedPage(plain, 1, 400, 100, 283.465, 141.732, 90));
    // At 270 a label point (u, v) lands at (100 + v, 433.465 - u). The given point is thus the
    // top-left corner, and the drawing hangs down from it to y = 150.
    ASSERT_TRUE(sheet->DrawCapturedPage(plain, 1, 100, 150 + 283.465, 283.465, 141.732, 270));
    // In millimetres from the top-left: 10 mm in, 10 mm down, half size.
    ASSERT_TRUE(sheet->DrawCapturedPageMm(plain, 1, 10, 10, 50, 25));
    // Capture 99 was not made, and the sheet has no page 2; both must be refused without harm to
    // the drawings already placed.
    EXPECT_FALSE(sheet->DrawCapturedPage(99, 1, 0, 0, 10, 10));
    EXPECT_FALSE(sheet->DrawCapturedPage(plain, 2, 0, 0, 10, 10));
    ASSERT_TRUE(sheet->Save(Out("sheet.pdf")));
    ExpectSound(Out("sheet.pdf"), 1, 595, 842);

    const QImage img = RenderPdfPage(Out("sheet.pdf"), 1, 72);
    ASSERT_EQ(img.size(), QSize(595, 842));
    // At 72 dpi a pixel is a point, so only y needs turning over: 500 up from the bottom is row
    // 342.
    auto ink = [&](double x, double yUp) { return InkNear(img, int(x), int(842 - yUp)); };
    // The CutContour outline lies 14.17 pt inside the label's edges.
    EXPECT_TRUE(ink(100 + 14.17, 500 + 70));       // plain: left side of the outline
    EXPECT_TRUE(ink(100 + 140, 500 + 14.17));      // plain: bottom side
    EXPECT_FALSE(ink(100 + 5, 500 + 70));          // outside the outline, no text there
    EXPECT_TRUE(ink(400 - 70, 100 + 14.17));       // turned 90: label's left side is now at the bottom
    EXPECT_TRUE(ink(400 - 14.17, 100 + 140));      // label's bottom side is now the right side
    // 270: occupies x 100..241.7, y 150..433.5; label's left side at the top
    EXPECT_TRUE(ink(100 + 70, 150 + 283.465 - 14.17));
    EXPECT_TRUE(ink(100 + 14.17, 150 + 140));
    EXPECT_FALSE(ink(100 + 70, 150 + 283.465 + 8));
    // Millimetre placement: 10 mm = 28.35 pt from the top-left, half size.
    EXPECT_TRUE(ink(28.35 + 7.09, 842 - 28.35 - 35));

    // Capturing a page of the document itself takes it out of the sequence.
    std::unique_ptr<PdfDocument> two = PdfDocument::Open(Fixture("two_pages"));
    const int own = two->CapturePage(2);
    ASSERT_GT(own, 0);
    EXPECT_EQ(two->PageCount(), 1);
    EXPECT_NE(two->CaptureName(own), sheet->CaptureName(plain) + "x");
    // 210 by 297.5 is half of 420 by 595, so the captured page is drawn over the lower left
    // quarter of the page that remains.
    ASSERT_TRUE(two->DrawCapturedPage(own, 1, 0, 0, 210, 297.5));
    ASSERT_TRUE(two->Save(Out("own.pdf")));
    ExpectSound(Out("own.pdf"), 1, 420, 595);
    const QString text = PageText(Out("own.pdf"), 1);
    EXPECT_TRUE(text.contains("First"));
    EXPECT_TRUE(text.contains("Second"));
}

TEST_F(PdfDocumentTest, CaptureOfATurnedPageKeepsItsLook)
{
    std::unique_ptr<PdfDocument> sheet = PdfDocument::New();
    ASSERT_TRUE(sheet->AddPage(600, 300));
    std::unique_ptr<PdfDocument> rotated = PdfDocument::Open(Fixture("rotated"));
    const int cap = sheet->CapturePageOf(*rotated, 1);
    double w = 0, h = 0;
    ASSERT_TRUE(sheet->CaptureSize(cap, &w, &h));
    // The width is that of the page as shown, after its turn, not the unturned 283.465.
    EXPECT_NEAR(w, 566.929, 0.01);
    ASSERT_TRUE(sheet->DrawCapturedPage(cap, 1, 0, 0, w, h));
    ASSERT_TRUE(sheet->Save(Out("rot_sheet.pdf")));
    const QImage drawn = RenderPdfPage(Out("rot_sheet.pdf"), 1, 36);
    const QImage source = RenderPdfPage(Fixture("rotated"), 1, 36);
    // The square at the source's bottom-left (unturned) shows at the top-left.
    EXPECT_TRUE(test::IsInk(source, 10, 10));
    // The drawing is 283.465 high and starts at the bottom of a 300 point sheet, so its top edge
    // lies 16.5 points, about 8 pixels, down. Row 10 of the sheet is thus about row 2 of the
    // drawing.
    EXPECT_TRUE(test::IsInk(drawn, 10, 10));
    EXPECT_TRUE(IsWhite(drawn, 10, drawn.height() - 10));
}

TEST_F(PdfDocumentTest, SeparationListedAndStroked)
{
    std::unique_ptr<PdfDocument> label = PdfDocument::Open(Fixture("label_100x50"));
    const QList<PdfColorSpace> spaces = label->PageColorSpaces(1);
    auto cut = std::find_if(spaces.begin(), spaces.end(),
                            [](const PdfColorSpace &cs) { return cs.colorant == "CutContour"; });
    // The iterator is used below, so a missing colorant has to stop the test here.
    ASSERT_NE(cut, spaces.end());
    EXPECT_EQ(cut->family, "Separation");
    EXPECT_FALSE(cut->resourceName.isEmpty());
    EXPECT_TRUE(cut->text.contains("/CutContour"));

    std::unique_ptr<PdfDocument> doc = PdfDocument::New();
    ASSERT_TRUE(doc->AddPage(200, 200));
    // At this point the path is empty and the colour has not been added to the document.
    EXPECT_FALSE(doc->StrokeSeparationPath(1, {"CutContour"}, QPainterPath()));
    ASSERT_TRUE(doc->AddSeparationColor("CutContour", 0.03, 0.93, 0, 0));
    QPainterPath path;
    path.moveTo(20, 20);
    path.lineTo(180, 20);
    path.cubicTo(190, 60, 190, 140, 180, 180);
    // Closing draws a straight line from (180, 180) back to (20, 20), the diagonal looked at
    // below.
    path.closeSubpath();
    PdfSeparationStroke stroke{"CutContour", 1.0, 2.0, 1, 1};
    ASSERT_TRUE(doc->StrokeSeparationPath(1, stroke, path));
    ASSERT_TRUE(doc->Save(Out("sep.pdf")));
    ExpectSound(Out("sep.pdf"), 1, 200, 200);
    std::unique_ptr<PdfDocument> back = PdfDocument::Open(Out("sep.pdf"));
    const QList<PdfColorSpace> written = back->PageColorSpaces(1);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].colorant, "CutContour");
    const QImage img = RenderPdfPage(Out("sep.pdf"), 1, 72);
    EXPECT_TRUE(InkNear(img, 100, 180)); // the line at y = 20 from the bottom
    const QColor c = img.pixelColor(100, 180);
    // On white paper red and green are equal, so this also fails if nothing was drawn at the
    // pixel.
    EXPECT_GT(c.red(), c.green()) << "magenta, the CMYK alternate";
    // At x = 150 the diagonal is at y = 150, 50 points away. The pixel lies inside the closed
    // shape, so white also shows that the path was stroked and not filled.
    EXPECT_TRUE(IsWhite(img, 150, 100)); // beside the closing diagonal
}

TEST_F(PdfDocumentTest, ContentStreamsAndObjectsRoundTrip)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(Fixture("a4"));
    ASSERT_GE(doc->ContentStreamCount(1), 1);
    bool ok = false;
    // Pages count from 1 but a page's content streams from 0. The operators looked for below can
    // be found only if the stream comes back decoded.
    const QByteArray content = doc->ContentStream(1, 0, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(content.contains(" re") || content.contains("Tj") || content.contains("TJ"));
    // Remove the text: the page keeps only the square.
    QByteArray changed = content;
    const int bt = changed.indexOf("BT");
    const int et = changed.indexOf("ET");
    ASSERT_GT(et, bt);
    // Adding 2 takes the ET operator out as well; an ET left without its BT would make the content
    // invalid.
    changed.remove(bt, et + 2 - bt);
    ASSERT_TRUE(doc->SetContentStream(1, 0, changed));
    EXPECT_FALSE(doc->SetContentStream(1, 7, changed));
    ASSERT_TRUE(doc->Save(Out("content.pdf")));
    ExpectSound(Out("content.pdf"), 1, 595, 842);
    std::unique_ptr<PdfDocument> back = PdfDocument::Open(Out("content.pdf"));
    // The bytes must survive saving and reading unchanged.
    EXPECT_EQ(back->ContentStream(1, 0), changed);
    EXPECT_EQ(PageText(Out("content.pdf"), 1), "");

    // Objects: find the page, change its text form and read it back.
    int pageObject = 0;
    for (int n = 1; n <= back->ObjectCount(); ++n)
        if (back->ObjectText(n).contains("/Type /Page") && !back->ObjectText(n).contains("/Type /Pages"))
            pageObject = n;
    ASSERT_GT(pageObject, 0);
    QByteArray text = back->ObjectText(pageObject);
    text.replace("/Type /Page", "/Type /Page /Rotate 180");
    ASSERT_TRUE(back->SetObjectText(pageObject, text));
    // The new text takes effect on the open document at once, without saving.
    EXPECT_EQ(back->PageRotation(1), 180);
    EXPECT_FALSE(back->SetObjectText(pageObject, "<< /Broken"));
    // The dictionary above is not closed, so it is refused, and the object must keep its earlier
    // value.
    EXPECT_EQ(back->PageRotation(1), 180);

    // A stream object round trip through its text.
    int streamObject = 0;
    for (int n = 1; n <= back->ObjectCount() && !streamObject; ++n)
        if (back->ObjectText(n).contains("\nstream\n") && back->ObjectText(n).contains(" re"))
            streamObject = n;
    ASSERT_GT(streamObject, 0);
    QByteArray streamText = back->ObjectText(streamObject);
    // A line starting with % is a comment in a content stream, so the mark changes the data but
    // not the look of the page.
    streamText.replace("\nendstream", "\n% marked\nendstream");
    ASSERT_TRUE(back->SetObjectText(streamObject, streamText));
    back->CompressContent();
    ASSERT_TRUE(back->Save(Out("objects.pdf")));
    // A half turn does not swap the sides, so the size is still 595 by 842.
    ExpectSound(Out("objects.pdf"), 1, 595, 842);
    std::unique_ptr<PdfDocument> third = PdfDocument::Open(Out("objects.pdf"));
    EXPECT_EQ(third->PageRotation(1), 180);
    // CompressContent ran before the save, so finding the mark shows that the stream is decoded
    // again on reading.
    EXPECT_TRUE(third->ContentStream(1, 0).contains("% marked"));
}

} // namespace
} // namespace lx
