/*
 * Checks the job report from its smallest parts to the finished PDF: column padding, scaling and
 * centring of the picture, the report lines as data, and the same lines printed and read back. The
 * report cases work on the global CurrentJob, which the fixture fills before and drops after each
 * of them. BuildJobReport turns that job into lines carrying text, look and page breaks, and
 * PrintReportLines puts them on the chosen printer. The read-back needs the programs pdftotext and
 * pdffonts and fails without them.
 */
#include "printers/printing_report.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/printer_service.h"
#include "render/paint_flags.h"
#include "platform/message_texts.h"
#include "settings/program_texts.h"

namespace lx::test {
namespace {

TEST(PadColumnTest, CutsAndPadsToWidthPlusOne)
{
    struct Case {
        const char *text;
        int width;
        const char *expected;
    };
    // Text longer than the width is cut first and the one space is added after it, so 20 letters
    // at width 15 leave 15 letters and a space. Text that fits exactly still gets its space, and
    // width 0 leaves nothing else.
    const Case cases[] = {
        {"Arial", 10, "Arial      "},
        {"ABCDEFGHIJKLMNOPQRST", 15, "ABCDEFGHIJKLMNO "},
        {"", 3, "    "},
        {"exactly10!", 10, "exactly10! "},
        {"x", 0, " "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString out = PadColumn(QString::fromUtf8(c.text), c.width);
        EXPECT_EQ(out, QString::fromUtf8(c.expected));
        EXPECT_EQ(out.size(), c.width + 1);
    }
}

// Plate sizes are hundredths of a millimetre and the page is given in whole centimetres. A
// centimetre is 1000 such units, so the 900 in the sums below fills nine tenths of the page.
TEST(PrintScaleTest, FactorsAndTheCentredRectangle)
{
    // 19 cm printable for a plate 100 mm wide: 19 * 900 / 10000.
    EXPECT_DOUBLE_EQ(PrintScaleFactor(PrintScale::FitToPage, 100, 19, 28, 10000, 5000), 1.71);
    // The smaller side wins: 28 * 900 / 20000 = 1.26 below 19 * 900 / 10000.
    EXPECT_DOUBLE_EQ(PrintScaleFactor(PrintScale::FitToPage, 100, 19, 28, 10000, 20000), 1.26);
    EXPECT_DOUBLE_EQ(PrintScaleFactor(PrintScale::AsInDocument, 250, 19, 28, 10000, 5000), 1.0);
    // The page does not limit a percentage: 250 / 100 = 2.5, although the plate then becomes 250
    // mm wide on 19 cm of paper.
    EXPECT_DOUBLE_EQ(PrintScaleFactor(PrintScale::Percent, 250, 19, 28, 10000, 5000), 2.5);
    // A plate without size is printed as it is.
    EXPECT_DOUBLE_EQ(PrintScaleFactor(PrintScale::FitToPage, 100, 19, 28, 0, 5000), 1.0);

    // Whole centimetres of the printable area: 4500 dots at 600 dpi are 19.05 cm.
    EXPECT_EQ(DotsToCentimetres(4500, 600), 19);
    EXPECT_EQ(DotsToCentimetres(4961, 600), 21);
    // A resolution of 0 gives 0 centimetres instead of a division by zero.
    EXPECT_EQ(DotsToCentimetres(100, 0), 0);

    // 100 x 50 mm at 600 x 300 dpi, factor 1.71: 4039.37.. and 1009.84.. dots.
    const TPrintedRect r = PrintedPictureRect(1.71, 10000, 5000, 600, 300, 4800, 3300);
    // Sizes are rounded, 1009.84 to 1010, and the rest of the page is halved: (4800 - 4039) / 2 =
    // 380.5 becomes 380, and (3300 - 1010) / 2 = 1145.
    EXPECT_EQ(r, (TPrintedRect{380, 1145, 4039, 1010}));
    // Larger than the page: a negative corner, still centred.
    EXPECT_EQ(PrintedPictureRect(1, 10000, 10000, 100, 100, 300, 300), (TPrintedRect{-47, -47, 394, 394}));
}

class JobReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected strings are German words such as Kunde and Oben/Links, so the language has
        // to be fixed before a report is built.
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        LengthFormat = QStringLiteral("0.00");
        CurrentJob = std::make_unique<TBMJob>();
        TBMJob &job = *CurrentJob;
        // Lengths are divided by this factor and written with the two decimals of LengthFormat, so
        // 1250 is listed as 12.50.
        job.UnitFactor = 100;
        job.UnitName = QStringLiteral("mm");
        // The position gives the meaning: customer, date, material and price, then four comment
        // lines, two of them empty here, and the tab name last.
        job.JobInfo = QStringList{QStringLiteral("Stadtwerke"), QStringLiteral("14.03.2026"), QStringLiteral("Messing"),
                                  QStringLiteral("12,50 €"), QStringLiteral("Rückseite entgraten"),
                                  QStringLiteral("Eilauftrag"), QString(), QString(), QStringLiteral("Tab")};
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 10000;
        plate->Height = 5000;
        job.AddObject(std::move(plate));
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->TextFlags.Include(0);
        text->AnchorX = 1250;
        text->AnchorY = 2000;
        text->Size = 500;
        text->FontName = QStringLiteral("Courier New");
        text->AnchorPos = 5;
        // Joined with a separator these make 50 + 1 + 12 = 63 characters, more than the 45 that
        // fit in one row of the text column, so the text has to wrap.
        text->Lines = {QString(50, QLatin1Char('a')), QStringLiteral("zweite Zeile")};
        job.AddObject(std::move(text));
        auto rect = std::make_unique<TBMObject>();
        rect->Kind = ObjectKind::Rectangle;
        rect->XL = 500;
        rect->YL = 700;
        rect->Width = 3000;
        rect->Height = 1500;
        rect->Rotation = 4500;
        rect->EngraveMode = 3;
        rect->AnchorPos = 1;
        job.AddObject(std::move(rect));
        auto frame = std::make_unique<TBMObject>();
        frame->Kind = ObjectKind::Circle;
        frame->EngraveMode = 2; // frames are not listed
        job.AddObject(std::move(frame));
        auto character = std::make_unique<TBMObject>();
        character->Kind = ObjectKind::Character;
        job.AddObject(std::move(character));
    }
    void TearDown() override
    {
        CurrentJob.reset();
        ResetMessageTexts();
    }

    // Keeps the order, so t[i] in the test below is the text of lines[i].
    static QStringList Texts(const std::vector<TReportLine> &lines)
    {
        QStringList out;
        for (const TReportLine &l : lines)
            out << l.Text;
        return out;
    }
};

TEST_F(JobReport, LinesOfEachPartWithTheirLookAndPageBreaks)
{
    const std::vector<TReportLine> lines = BuildJobReport(*CurrentJob, {true, true, true});
    const QStringList t = Texts(lines);
    // The fixed indexes below reach 13, the head of the graphic objects; the exact size is
    // asserted before the rows after it are read.
    ASSERT_GE(t.size(), 14);
    EXPECT_EQ(t[0], PadColumn(QStringLiteral("Ludex Job Informationen"), 60));
    EXPECT_TRUE(lines[0].Bold && lines[0].Underline);
    EXPECT_EQ(lines[0].PointSize, 12);
    EXPECT_EQ(t[1], "Kunde : Stadtwerke");
    EXPECT_EQ(t[2], "Datum : 14.03.2026");
    EXPECT_EQ(t[3], "Material : Messing");
    EXPECT_EQ(t[4], PadColumn(QStringLiteral("Preis : 12,50 €"), 60));
    EXPECT_TRUE(lines[4].Underline);
    // The comment lines in italic 8 pt; the tab name is no comment.
    EXPECT_EQ(t[5], QStringLiteral("Rückseite entgraten"));
    EXPECT_TRUE(lines[5].Italic);
    EXPECT_EQ(lines[5].PointSize, 8);
    EXPECT_FALSE(t.contains(QStringLiteral("Tab")));

    const int textHead = int(t.indexOf(QRegularExpression(QStringLiteral("X-Pos.*"))));
    // The title, four job lines and four comment lines come first, the two empty comments
    // included: 1 + 4 + 4 = 9.
    ASSERT_EQ(textHead, 9) << t.join('\n').toStdString();
    EXPECT_TRUE(lines[textHead].NewPageBefore);
    EXPECT_EQ(t[textHead], PadColumn("X-Pos", 10) + PadColumn("Y-Pos", 10) + PadColumn("Schrift", 15)
                               + PadColumn(QStringLiteral("Größe"), 10) + PadColumn("Bezugsp.", 15) + "Text");
    EXPECT_EQ(t[textHead + 1], "");
    const QString joined = QString(50, QLatin1Char('a')) + "|zweite Zeile";
    EXPECT_EQ(t[textHead + 2], PadColumn("12.50", 10) + PadColumn("20.00", 10) + PadColumn("Courier New", 15)
                                   + PadColumn("5.00", 10) + PadColumn("Mitte/Mitte", 15) + joined.left(45));
    // The rest starts under the text column: the five widths before it add up to 60 and each
    // column has one extra space, which makes 65.
    EXPECT_EQ(t[textHead + 3], QString(65, QLatin1Char(' ')) + joined.mid(45));

    const int graphicHead = textHead + 4;
    EXPECT_TRUE(lines[graphicHead].NewPageBefore);
    EXPECT_TRUE(t[graphicHead].startsWith(PadColumn("Objekttyp", 20) + PadColumn("X-Pos", 10)));
    // The plate and the rectangle; neither the frame nor the character.
    ASSERT_EQ(t.size(), graphicHead + 4);
    EXPECT_TRUE(t[graphicHead + 2].startsWith(PadColumn("Platte", 20)));
    // Position, size and rotation are divided by 100 like the text positions, so a rotation of
    // 4500 is listed as 45.00.
    EXPECT_EQ(t[graphicHead + 3], PadColumn("Rechteck", 20) + PadColumn("5.00", 10) + PadColumn("7.00", 10)
                                      + PadColumn("30.00", 10) + PadColumn("15.00", 10) + PadColumn("45.00", 8)
                                      + PadColumn("0.00", 8) + PadColumn("Durchbruch", 15) + "Oben/Links");

    // Only the graphic objects: no page break before the first line.
    const std::vector<TReportLine> graphics = BuildJobReport(*CurrentJob, {false, false, true});
    ASSERT_FALSE(graphics.empty());
    EXPECT_FALSE(graphics[0].NewPageBefore);
    EXPECT_TRUE(BuildJobReport(*CurrentJob, {}).empty());
}

TEST_F(JobReport, CourierNewIsDrawnWithLiberationMono)
{
    QFont font(QString::fromLatin1(ReportFontFamily));
    // QFont keeps the name that was asked for; QFontInfo tells which installed font was really
    // matched to it.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Mono"));
}

// The report and the picture printed by the PDF printer, read back.
TEST_F(JobReport, PrintedToThePdfPrinterTheReportHoldsItsLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    ASSERT_TRUE(SelectPrinter(printer, QString::fromLatin1(PdfPrinterName), file));
    ASSERT_TRUE(PrintReportLines(printer, BuildJobReport(*CurrentJob, {true, true, true})));

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // Also false when the program cannot be started, so a missing pdftotext stops the test here.
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends a page with a form feed, so the split leaves an empty part after the last
    // page, which is skipped.
    const QStringList pages = out.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Comments, texts and graphic objects each on a page of their own.
    ASSERT_EQ(pages.size(), 3) << out.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Kunde : Stadtwerke")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Rückseite entgraten")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Courier New")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Mitte/Mitte")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("zweite Zeile")));
    EXPECT_TRUE(pages[2].contains(QRegularExpression(QStringLiteral("Rechteck\\s+5\\.00\\s+7\\.00\\s+30\\.00\\s+15\\.00"))));

    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {file});
    ASSERT_TRUE(fonts.waitForFinished(30000));
    const QString fontList = QString::fromUtf8(fonts.readAllStandardOutput());
    EXPECT_TRUE(fontList.contains(QStringLiteral("LiberationMono"))) << fontList.toStdString();
}

TEST_F(JobReport, ThePrintedSizeIsThePlateOrTheMaterialInThePreview)
{
    // The material size is set before the first call, which shows that the plate wins while the
    // preview is off.
    CurrentJob->PrinterLayout.MaterialWidth = 21000;
    CurrentJob->PrinterLayout.MaterialLength = 29700;
    std::int32_t w = 0, l = 0;
    PrintedObjectSize(*CurrentJob, w, l);
    EXPECT_EQ(w, 10000);
    EXPECT_EQ(l, 5000);
    PaintFlags.MatrixPreviewShown = true;
    PrintedObjectSize(*CurrentJob, w, l);
    // The flag is global, so it goes back before the checks and does not reach other tests.
    PaintFlags.MatrixPreviewShown = false;
    EXPECT_EQ(w, 21000);
    EXPECT_EQ(l, 29700);
}

} // namespace
} // namespace lx::test
