/*
 * Checks how help PDFs from a user folder and a program folder merge into one list of categories,
 * how a document is paged and zoomed, and how new files are copied in. SetUp() builds both folders
 * under a temporary root, and Docs() hands them to THelpDocuments. The category picked with
 * SetCategory() decides what Documents() lists, and DocumentPath() and Show() take positions in
 * that list. Paging, zoom and RenderPage() work on the document of the last successful Show().
 */
#include "pdf/help_doc_center.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "pdf_fixtures.h"

namespace lx::test {
namespace {

// A program DOCS (read-only in use) and a user DOCS with PDFs made by ps2pdf.
class HelpDocumentsTest : public ::testing::Test {
protected:
    // Removed with the fixture object. Google Test builds a new one for each test, so files that
    // one test adds never reach the next.
    QTemporaryDir root;
    QString user, program;

    // A fatal failure in here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
        user = root.filePath("data/DOCS");
        program = root.filePath("program/docs"); // brought over from Windows in lower case
        for (const QString &dir : {user, program + "/Maschinen", program + "/Software", user + "/software"})
            ASSERT_TRUE(QDir().mkpath(dir));
        // The dot in the name matters: only the last suffix may go, so the listed name is
        // "Handbuch v2.1".
        Copy("a4", program + "/Handbuch v2.1.pdf");
        // The upper-case suffix must count as a PDF too.
        Copy("two_pages", program + "/Kurzanleitung.PDF");
        Copy("a4", program + "/Maschinen/Laser.pdf");
        Copy("two_pages", program + "/Software/Alt.pdf");
        Copy("a4", user + "/software/Neu.pdf");
        // Must not turn up in the lists expected below, which hold PDFs only.
        QFile(program + "/Liesmich.txt").open(QIODevice::WriteOnly);
    }
    void Copy(const char *fixture, const QString &to)
    {
        ASSERT_TRUE(QFile::copy(PdfFixtures::Get().Path(fixture), to)) << to.toStdString();
    }
    // Asks for "DOCS" where SetUp() made "docs", so a case-sensitive file system puts the lookup
    // to the test.
    THelpDocuments Docs() { return THelpDocuments({user, root.filePath("program/DOCS")}); }
};

TEST_F(HelpDocumentsTest, CategoriesAndDocumentsComeFromBothFoldersWithFullNames)
{
    THelpDocuments docs = Docs();
    // "Software" and "software" are one category; the folder is found in any case.
    EXPECT_EQ(docs.Categories(), QStringList({"Allgemein", "Maschinen", "software"}));
    EXPECT_EQ(docs.Documents(), QStringList({"Handbuch v2.1", "Kurzanleitung"}));
    EXPECT_TRUE(docs.DocumentPath(0).endsWith("/Handbuch v2.1.pdf"));

    // The merged category: Alt comes from the program's "Software", Neu from the user's
    // "software", in one sorted list.
    docs.SetCategory(2);
    EXPECT_EQ(docs.Documents(), QStringList({"Alt", "Neu"}));
    EXPECT_TRUE(docs.DocumentPath(1).startsWith(user));
    EXPECT_TRUE(docs.DocumentPath(0).startsWith(root.filePath("program")));

    // An empty category lists nothing; a wrong index falls back to "Allgemein".
    ASSERT_TRUE(QDir().mkpath(user + "/Leer"));
    // The folder made after docs was built is seen, and the names behind it move: index 2 was
    // "software" and is now "Maschinen".
    EXPECT_EQ(docs.Categories(), QStringList({"Allgemein", "Leer", "Maschinen", "software"}));
    docs.SetCategory(2);
    EXPECT_EQ(docs.Documents(), QStringList({"Laser"}));
    docs.SetCategory(docs.Categories().indexOf("Leer"));
    EXPECT_TRUE(docs.Documents().isEmpty());
    EXPECT_TRUE(docs.DocumentPath(0).isEmpty());
    docs.SetCategory(42);
    EXPECT_EQ(docs.Category(), 0);
}

TEST_F(HelpDocumentsTest, PagesAndZoomStayInsideTheirLimitsAndEachPageHasItsOwnSize)
{
    // Page 1 A4, pages 2 and 3 A5.
    ASSERT_EQ(QProcess::execute("qpdf", {"--empty", "--pages", PdfFixtures::Get().Path("a4"),
                                         PdfFixtures::Get().Path("two_pages"), "--", program + "/Gemischt.pdf"}),
              0);
    THelpDocuments docs = Docs();
    ASSERT_EQ(docs.Documents().indexOf("Gemischt"), 0);
    EXPECT_FALSE(docs.Loaded());
    EXPECT_TRUE(docs.RenderPage().isNull());
    ASSERT_TRUE(docs.Show(0));
    EXPECT_EQ(docs.PageCount(), 3);
    EXPECT_EQ(docs.CurrentPage(), 1);
    EXPECT_DOUBLE_EQ(docs.Zoom(), 0.8);
    // A4 has 1240 x 1754 pixels at zoom 1.0 (150 dpi), so 0.8 gives 992 x 1403.
    EXPECT_EQ(docs.RenderPage().size(), QSize(992, 1403));

    docs.PreviousPage();
    EXPECT_EQ(docs.CurrentPage(), 1);
    docs.NextPage();
    EXPECT_EQ(docs.RenderPage().size(), QSize(700, 992));
    // From page 2 the first step reaches page 3 and the second has nowhere to go.
    docs.NextPage();
    docs.NextPage();
    EXPECT_EQ(docs.CurrentPage(), 3);
    // Page numbers start at 1, so 0 is refused like 4, and a refusal leaves page 3 shown.
    for (int page : {0, 4, -1})
        EXPECT_FALSE(docs.GoToPage(page)) << page;
    EXPECT_EQ(docs.CurrentPage(), 3);
    EXPECT_TRUE(docs.GoToPage(1));

    // Steps of 0.1 down from 0.8; the fifth meets the lower limit of 0.4 and changes nothing.
    const double out[] = {0.7, 0.6, 0.5, 0.4, 0.4};
    for (double z : out) {
        docs.ZoomOut();
        EXPECT_DOUBLE_EQ(docs.Zoom(), z);
    }
    EXPECT_EQ(docs.RenderPage().size(), QSize(496, 702));
    for (int i = 0; i < 4; ++i)
        docs.ZoomIn();
    EXPECT_DOUBLE_EQ(docs.Zoom(), 0.8);
    docs.ZoomIn();
    EXPECT_DOUBLE_EQ(docs.Zoom(), 0.9);
    docs.ZoomIn();
    EXPECT_DOUBLE_EQ(docs.Zoom(), 1.0);
    docs.ZoomIn();
    EXPECT_DOUBLE_EQ(docs.Zoom(), 1.0);
    EXPECT_EQ(docs.RenderPage().size(), QSize(1240, 1754));
}

TEST_F(HelpDocumentsTest, AFileThatDoesNotLoadKeepsTheShownDocument)
{
    QFile bad(program + "/Kaputt.pdf");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("%PDF-1.4 this is not a PDF");
    // Closing flushes the buffered bytes, so that Show() finds them on disk.
    bad.close();
    THelpDocuments docs = Docs();
    ASSERT_TRUE(docs.Show(docs.Documents().indexOf("Handbuch v2.1")));
    QString error;
    EXPECT_FALSE(docs.Show(docs.Documents().indexOf("Kaputt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(docs.CurrentPath().endsWith("Handbuch v2.1.pdf"));
}

TEST_F(HelpDocumentsTest, UpdatesGoIntoTheUserDocsAskingOnceBeforeReplacing)
{
    QTemporaryDir update;
    const QString source = update.filePath("DOCS");
    ASSERT_TRUE(QDir().mkpath(source + "/Maschinen"));
    Copy("two_pages", source + "/Handbuch v2.1.pdf");
    Copy("two_pages", source + "/Maschinen/Fräse.pdf");
    ASSERT_TRUE(QDir().mkpath(update.filePath("Zubehör")));
    Copy("a4", update.filePath("Zubehör/Kabel.pdf"));

    THelpDocuments docs = Docs();
    int asked = 0;
    // Nothing to replace: no question.
    ASSERT_TRUE(docs.CopyIntoDocs(source, [&](int) { return ++asked, true; }));
    // The program folder holds a "Handbuch v2.1.pdf" as well, but only files in the user folder
    // count as replaced.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(QFile::exists(user + "/Handbuch v2.1.pdf"));
    EXPECT_TRUE(QFile::exists(user + "/Maschinen/Fräse.pdf"));
    // The user's copy wins over the program's.
    EXPECT_TRUE(docs.DocumentPath(docs.Documents().indexOf("Handbuch v2.1")).startsWith(user));

    // Again: two files would be replaced, one question; No leaves them.
    QFile::remove(user + "/Handbuch v2.1.pdf");
    // One page here against two in the source, so the byte comparison below would show an
    // overwrite. The old file had to go first because QFile::copy does not replace an existing
    // one.
    Copy("a4", user + "/Handbuch v2.1.pdf");
    int replaced = 0;
    // The lambda counts the question, notes the number of files and answers No, which makes
    // CopyIntoDocs() return false.
    EXPECT_FALSE(docs.CopyIntoDocs(source, [&](int n) { return ++asked, replaced = n, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(replaced, 2);
    QFile a4(PdfFixtures::Get().Path("a4")), kept(user + "/Handbuch v2.1.pdf");
    ASSERT_TRUE(a4.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), a4.readAll());

    // A folder of another name becomes a category.
    ASSERT_TRUE(docs.CopyIntoDocs(update.filePath("Zubehör"), nullptr));
    EXPECT_TRUE(docs.Categories().contains("Zubehör"));
    EXPECT_TRUE(QFile::exists(user + "/Zubehör/Kabel.pdf"));
}

} // namespace
} // namespace lx::test
