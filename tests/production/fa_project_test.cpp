// Production articles: names and ERP numbers, standard holes, cells and
// consumption, the layout exchanged with the job, ".pa" files and the
// quantity read from a production-order PDF.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "fa_fixture.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "production/fa_database.h"
#include "production/fa_project.h"
#include "production/order_data.h"

namespace lx::test {
namespace {

using FaProjectTest = FaTest;

// A part absent from the text gets a default: "123456" alone yields resource "--", material "1000"
// and version "01". Material "M0000" also ends as "1000", so four zeros count like no material.
TEST(FaProject, ArticleNumbersFromTheErpAndDisplayNames)
{
    struct Case {
        const char *text, *resource, *material, *version, *number;
    };
    // The cases vary the separators and lengths: leading blanks are skipped, "AB-654321" splits at
    // the hyphen, and in "MC2345" both letters are dropped from the material. Numbers shorter than
    // six digits stay as they are, without padding.
    const Case cases[] = {
        {"AB 123456-02 M1234", "AB", "1234", "02", "123456"},
        {"123456", "--", "1000", "01", "123456"},
        {"  AB-654321 MC2345 ", "AB", "2345", "01", "654321"},
        {"XY 777 M0000", "XY", "1000", "01", "777"},
        {"XY 12", "XY", "1000", "01", "12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TLudexFAProject a;
        a.InitFromArticleNumber(QString::fromLatin1(c.text), 250);
        EXPECT_EQ(a.Resource, c.resource);
        EXPECT_EQ(a.Material, c.material);
        EXPECT_EQ(a.Version, c.version);
        EXPECT_EQ(a.Number, c.number);
        EXPECT_EQ(a.OrderedQuantity, 250);
    }
    TLudexFAProject a;
    a.InitFromArticleNumber(QStringLiteral("AB 123456-02 M1234"), 1);
    EXPECT_EQ(a.DisplayName(), "AB 123456-02 M1234");
    // The material field may hold its code with or without the leading M. "1234" and "M1234" both
    // display as "M1234", so the prefix is not doubled.
    a.Material = QStringLiteral("M1234");
    EXPECT_EQ(a.DisplayName(), "AB 123456-02 M1234");
}

// Expected centres on a card of 50 x 30. Type 0 measures from the edges with HoleDistance 5, so
// mode 1 gives x at 5 and 50 - 5 = 45, y at 5 and 30 - 5 = 25. Types 1 and 2 use the separate
// distances 4 and 7: mode 6 puts x at 4 and 46 in mid-height, mode 7 puts y at 30 - 7 = 23. The
// comparison also fixes the order of the holes.
TEST(FaProject, StandardHolesByModeAndType)
{
    using Holes = std::vector<std::pair<double, double>>;
    struct Case {
        int mode, type;
        bool used;
        Holes holes;
    };
    const Case cases[] = {
        {1, 0, true, {{5, 5}, {45, 5}, {45, 25}, {5, 25}}},
        {3, 0, true, {{25, 5}, {25, 25}}},
        {6, 1, true, {{4, 15}, {46, 15}}},
        {7, 2, true, {{4, 23}, {46, 23}}},
        {12, 0, true, {{25, 15}}},
        {1, 3, true, {}},  // other hole types place none
        {13, 0, true, {}},
        {0, 0, true, {}},
        {1, 0, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type);
        TLudexFAProject a;
        a.CardWidth = 50;
        a.CardLength = 30;
        a.HoleDistance = 5;
        a.HoleDistanceX = 4;
        a.HoleDistanceY = 7;
        a.UseHoles = c.used;
        a.HoleMode = std::uint8_t(c.mode);
        a.HoleType = std::uint8_t(c.type);
        // A stale count is set first. BuildStandardHoles has to reset it also when it places no
        // hole; otherwise the loop below would read nine holes in the cases that expect an empty
        // list.
        a.StandardHoleCount = 9;
        a.BuildStandardHoles();
        Holes got;
        // Holes are numbered from 1 up to and including the count.
        for (int i = 1; i <= a.StandardHoleCount; ++i)
            got.emplace_back(a.GetStandardHole(i).X, a.GetStandardHole(i).Y);
        EXPECT_EQ(got, c.holes);
    }
}

// Positions passed to the step methods count from 1, and a refused call answers false. The
// resource ids FG, LA and DS tell the steps apart as they move.
TEST(FaProject, WorkStepsDeleteAndSwapWithinTheList)
{
    TLudexFAProject a;
    ASSERT_TRUE(a.AddWorkStep(1, QStringLiteral("1234"), QStringLiteral("FG")));
    // A single remaining step cannot be deleted. The same call succeeds below, once three steps
    // are in the list.
    EXPECT_FALSE(a.DeleteWorkStep(1));
    ASSERT_TRUE(a.AddWorkStep(2, QString(), QStringLiteral("LA")));
    ASSERT_TRUE(a.AddWorkStep(2, QString(), QStringLiteral("DS")));
    // Both ends are checked: with three steps, position 0 lies before the list and position 4
    // after it. The lookups that follow rely on these two calls leaving the order alone.
    EXPECT_FALSE(a.SwapWorkSteps(1, 0));
    EXPECT_FALSE(a.SwapWorkSteps(3, 4));
    // The order goes from FG, LA, DS to LA, FG, DS. Deleting the first then moves the others up,
    // which leaves FG and DS.
    EXPECT_TRUE(a.SwapWorkSteps(1, 2));
    EXPECT_EQ(a.GetWorkStep(1).ResourceId, "LA");
    EXPECT_TRUE(a.DeleteWorkStep(1));
    EXPECT_EQ(a.WorkStepCount, 2);
    EXPECT_EQ(a.GetWorkStep(1).ResourceId, "FG");
    EXPECT_EQ(a.GetWorkStep(2).ResourceId, "DS");
    // Reading past the count gives an empty step, not the DS that stood in third place before the
    // deletion.
    EXPECT_TRUE(a.GetWorkStep(3).ResourceId.isEmpty());
    // The list is filled to its capacity before the refusal is tried. ASSERT_TRUE also ends the
    // loop if an add fails early, because the count would then stop growing and the loop would not
    // end.
    while (a.WorkStepCount < TLudexFAProject::MaxWorkSteps)
        ASSERT_TRUE(a.AddWorkStep(2, QString(), QStringLiteral("FG")));
    EXPECT_FALSE(a.AddWorkStep(2, QString(), QStringLiteral("FG")));
}

// Cards 60 x 100 on a 300 x 200 sheet page: 5 x 2 = 10 cells; the material
// "3000" (600 x 600, plates) holds 2 x 3 sheet pages.
TEST_F(FaProjectTest, ConsumptionOfPlatesAndCardsThatDoNotFit)
{
    // CalculateConsumption gets the database as an argument, so the resources and material codes
    // are loaded before the steps are calculated.
    TLudexFADataBase db;
    db.LoadResources();
    db.LoadMaterialCodes();
    TLudexFAProject a;
    a.CardWidth = 60;
    a.CardLength = 100;
    a.MatrixWidth = 300;
    a.MatrixLength = 200;
    a.MarginLeft = a.MarginRight = a.MarginTop = a.MarginBottom = 0;
    a.ColumnGap = a.RowGap = 0;
    a.MaterialWidth = 600;
    a.MaterialLength = 600;
    // 1000 cards at 10 per sheet page need 100 pages, and 100 pages at 6 per plate make 16 full
    // plates with 4 pages left over.
    a.OrderedQuantity = 1000;
    a.AddWorkStep(1, QStringLiteral("3000"), QStringLiteral("DS"));
    a.AddWorkStep(2, QString(), QStringLiteral("FG"));
    a.AddWorkStep(1, QStringLiteral("2000"), QStringLiteral("FG")); // a roll: not computed
    EXPECT_EQ(a.CellsAcross(), 5);
    EXPECT_EQ(a.CellsDown(), 2);
    EXPECT_EQ(a.MatricesPerMaterial(), 6);
    a.CalculateConsumption(db);
    // 100 sheet pages: 16 full sheets and 4 pages in 2 rows of a 17th.
    const TSingleWorkStep s = a.GetWorkStep(1);
    // The last plate is charged by rows: 4 pages at 2 across fill 2 rows of 200 mm, hence the
    // piece of 600 x 400. QuantityPerStep still counts it as a whole plate, 16 + 1 = 17.
    EXPECT_EQ(s.Comments, (QStringList{"Needed: ", "16 x 600.00 x 600.00", "1 x 600.00 x 400.00 mm"}));
    EXPECT_EQ(s.QuantityPerStep, 17);
    // Areas are in square metres. The cards need 1000 x 0.06 x 0.1 = 6. The plates consumed are 16
    // x 0.36 = 5.76 plus 0.6 x 0.4 = 0.24, also 6, so the usage ratio is exactly 1.
    EXPECT_DOUBLE_EQ(s.NeededArea, 6);
    EXPECT_DOUBLE_EQ(s.ConsumedArea, 16 * 0.36 + 0.24);
    EXPECT_DOUBLE_EQ(s.UsageRatio, 6 / 6.0);
    // A step without material gets a single blank as its comment, while the roll step keeps an
    // empty list. The two results are distinct and should stay so.
    EXPECT_EQ(a.GetWorkStep(2).Comments, QStringList{" "});
    EXPECT_TRUE(a.GetWorkStep(3).Comments.isEmpty());
    // Ten cards of 60 x 100 cover the 300 x 200 page completely, since margins and gaps are 0.
    EXPECT_DOUBLE_EQ(a.MatrixUsageRatio, 1);

    // A card wider than its sheet page, then a page larger than the plate:
    // a note instead of a division by zero.
    for (auto [card, page] : {std::pair{400.0, 300.0}, std::pair{60.0, 700.0}}) {
        SCOPED_TRACE(card);
        // The first pair makes CellsAcross the zero divisor, with a card of 400 on a page of 300.
        // The second has a card that fits, but a page of 700 does not go onto the 600 plate, so no
        // page fits there.
        a.CardWidth = card;
        a.MatrixWidth = page;
        a.CalculateConsumption(db);
        EXPECT_EQ(a.GetWorkStep(1).Comments,
                  QStringList{"Card or matrix larger than the sheet: no consumption calculated"});
        // The article is reused from the calculation above, which left a ratio of 1. The note has
        // to come with a cleared ratio, or the old result would still be shown.
        EXPECT_EQ(a.GetWorkStep(1).UsageRatio, 0);
    }
}

// The job measures in hundredths of a millimetre and the article in millimetres, so both
// directions convert by 100: 5000 in the job is a card width of 50, and 20050 is a sheet length of
// 200.5.
TEST(FaProject, LayoutAndHolesGoIntoTheJobAndBack)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = 5000;
    plate->Height = plate->YR = 3000;
    plate->Radius = 250;
    plate->BorderKind = 3;
    job.AddObject(std::move(plate));
    job.PrinterLayout.MaterialWidth = 30000;
    job.PrinterLayout.MaterialLength = 20050;
    job.PrinterLayout.BorderLeft = 100;
    job.PrinterLayout.BorderRight = 200;
    job.PrinterLayout.BorderTop = 300;
    job.PrinterLayout.BorderBottom = 400;
    job.PrinterLayout.ColDistance = 550;
    job.PrinterLayout.RowDistance = 650;
    // A drill hole already in the job before the article is applied. ApplyToJob has to remove it,
    // which the count of three objects below proves: the plate, one standard hole and one extra
    // hole.
    auto oldDrill = std::make_unique<TBMObject>();
    oldDrill->Kind = ObjectKind::DrillHole;
    job.AddObject(std::move(oldDrill));

    TLudexFAProject a;
    a.TakeFromJob(job);
    EXPECT_EQ(a.CardWidth, 50);
    EXPECT_EQ(a.CardLength, 30);
    EXPECT_EQ(a.MatrixLength, 200.5);
    EXPECT_EQ(a.MarginBottom, 4);
    EXPECT_EQ(a.ColumnGap, 5.5);
    EXPECT_EQ(a.RowGap, 6.5);
    EXPECT_EQ(a.CornerRadius, 2.5);
    EXPECT_EQ(a.Shape, 3);

    // The template supplies the properties the article does not know, here the font name.
    // Position, size, line colour and fill colour are set by ApplyToJob itself.
    TBMObject templ;
    templ.FontName = QStringLiteral("Vorlage");
    // A width that is no whole number of hundredths: 40.004 mm would be 4000.4 and arrives in the
    // job as 4000.
    a.CardWidth = 40.004;
    a.UseHoles = true;
    a.HoleMode = 12;
    a.HoleType = 0;
    a.HoleHeight = 3;
    a.HoleWidth = 3;
    // The hole positions are computed from the card size and the hole settings, so this call comes
    // after those are assigned. Mode 12 places one hole in the middle of the card.
    a.BuildStandardHoles();
    a.AddExtraHole(0, 10, 10, 3, 3);
    a.ApplyToJob(job, templ, 0x123456);
    EXPECT_EQ(job.Plate().Width, 4000);
    EXPECT_EQ(job.PrinterLayout.MaterialLength, 20050);
    ASSERT_EQ(job.Count(), 3);
    const TBMObject &centre = job.Items(1);
    EXPECT_EQ(centre.Kind, ObjectKind::DrillHole);
    EXPECT_EQ(centre.FontName, "Vorlage");
    EXPECT_EQ(centre.EngraveMode, 3);
    EXPECT_EQ(centre.LineColor, 0x123456);
    EXPECT_EQ(centre.FillColor, 0x123456);
    // The hole's centre is half the card, 2000 and 1500, and its edges lie half of 300 away. The
    // left edge is 2000 - 150 = 1850 and the lower one 1500 + 150 = 1650.
    EXPECT_EQ(centre.XL, 2000 - 150);
    EXPECT_EQ(centre.YR, 1500 + 150);
    EXPECT_EQ(centre.Width, 300);
    EXPECT_EQ(centre.Radius, 150);
    // Standard holes come first in the job, extra holes after them. This one has its centre at 10
    // mm, thus 1000.
    EXPECT_EQ(job.Items(2).XL, 1000 - 150);

    // Hole type 2 has no rounding, while type 0 above got half its width as radius. Applying a
    // second time replaces the earlier holes and does not add to them.
    a.HoleType = 2;
    a.ApplyToJob(job, templ, 1);
    EXPECT_EQ(job.Items(1).Radius, 0);

    // Without UseHoles the extra hole goes too, although it is still in the article. Just the
    // plate remains in the job.
    a.UseHoles = false;
    a.ApplyToJob(job, templ, 1);
    EXPECT_EQ(job.Count(), 1);
}

TEST_F(FaProjectTest, ArticleFilesRoundTripWithDotsAndReadCommas)
{
    TLudexFAProject a;
    a.Resource = QStringLiteral("AB");
    a.Number = QStringLiteral("123456");
    a.Material = QStringLiteral("1234");
    // The blanks at both ends belong to the value and must survive the file, so reading may not
    // trim this text.
    a.InfoText = QStringLiteral(" Info ");
    a.CardWidth = 12.5;
    a.MatrixLength = 200.25;
    a.Shape = 3;
    a.UseHoles = true;
    a.HoleMode = 4;
    a.Notes = QStringList{"Zeile 1", "Zeile 2"};
    a.Files = QStringList{"/tmp/a.pdf"};
    a.LinkedArticles = QStringList{"41234", "77"};
    a.JobFile = QStringLiteral("/tmp/job.bmj");
    // The step list is filled to its limit, with kinds alternating 2, 1, 2 and resource ids
    // running R1 to R9, then R0. A step that is lost or swapped in the file shows up in the
    // comparison below.
    for (int i = 1; i <= TLudexFAProject::MaxWorkSteps; ++i)
        a.AddWorkStep(std::uint8_t(1 + i % 2), QStringLiteral("C%1").arg(i), QStringLiteral("R%1").arg(i % 10));
    // The array counts from 0 while GetWorkStep counts from 1: WorkSteps[0] is step 1 and gets
    // 0.5.
    for (int i = 0; i < TLudexFAProject::MaxWorkSteps; ++i)
        a.WorkSteps[std::size_t(i)].QuantityPerStep = i + 0.5;
    // Quarters and halves have exact binary values, so the comparisons after reading can demand
    // equality instead of a tolerance.
    for (int i = 1; i <= TLudexFAProject::MaxHoles; ++i)
        a.AddExtraHole(std::uint8_t(i % 3), i * 0.25, i + 0.5, 2.5, 3.75);
    QString error;
    ASSERT_TRUE(a.SaveToFile(&error)) << error.toStdString();
    // The file name is the display name plus ".pa". No version was set, so its "01" is the default
    // of a new article.
    const QString file = QDir(ArticleDir()).filePath(QStringLiteral("AB 123456-01 M1234.pa"));
    const QByteArray bytes = ReadAll(file);
    EXPECT_TRUE(bytes.contains("Breite=12.5")) << bytes.left(400).constData();
    // The file counts shapes from 1, so shape 3 is written as 4 and has to be reduced by one on
    // reading.
    EXPECT_TRUE(bytes.contains("Form=4"));

    TLudexFAProject b;
    // A note from before the load. The file's notes must replace it, not be appended to it.
    b.Notes = QStringList{"alt"};
    // The caller passes the bare name; LoadFromFile adds the article folder and the extension.
    ASSERT_TRUE(b.LoadFromFile(QStringLiteral("AB 123456-01 M1234"), &error)) << error.toStdString();
    EXPECT_EQ(b.DisplayName(), a.DisplayName());
    EXPECT_EQ(b.InfoText, " Info ");
    EXPECT_EQ(b.CardWidth, 12.5);
    EXPECT_EQ(b.MatrixLength, 200.25);
    EXPECT_EQ(b.Shape, 3);
    EXPECT_TRUE(b.UseHoles);
    EXPECT_EQ(b.HoleMode, 4);
    EXPECT_EQ(b.Notes, a.Notes);
    EXPECT_EQ(b.Files, a.Files);
    EXPECT_EQ(b.LinkedArticles, a.LinkedArticles);
    EXPECT_EQ(b.JobFile, a.JobFile);
    ASSERT_EQ(b.WorkStepCount, 100);
    ASSERT_EQ(b.ExtraHoleCount, 100);
    for (int i = 1; i <= 100; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.GetWorkStep(i).Kind, a.GetWorkStep(i).Kind);
        EXPECT_EQ(b.GetWorkStep(i).ResourceId, a.GetWorkStep(i).ResourceId);
        EXPECT_EQ(b.GetWorkStep(i).MaterialCode, a.GetWorkStep(i).MaterialCode);
        EXPECT_EQ(b.GetWorkStep(i).QuantityPerStep, a.GetWorkStep(i).QuantityPerStep);
        EXPECT_EQ(b.GetExtraHole(i).X, a.GetExtraHole(i).X);
        EXPECT_EQ(b.GetExtraHole(i).Y, a.GetExtraHole(i).Y);
        EXPECT_EQ(b.GetExtraHole(i).Height, 2.5);
        EXPECT_EQ(b.GetExtraHole(i).Width, 3.75);
        EXPECT_EQ(b.GetExtraHole(i).Type, i % 3);
    }

    // A file written with "," reads the same; a "Form" outside 1 to 4
    // keeps the shape.
    QByteArray comma = bytes;
    comma.replace("Breite=12.5", "Breite=12,5").replace("Form=4", "Form=7");
    const QString other = QDir(ArticleDir()).filePath(QStringLiteral("komma.pa"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(comma);
    f.close();
    TLudexFAProject c;
    // Set before the load, so that the result below can be told from the 3 of the first article
    // and from the file's 7.
    c.Shape = 1;
    ASSERT_TRUE(c.LoadFromFile(QStringLiteral("komma"), &error)) << error.toStdString();
    EXPECT_EQ(c.CardWidth, 12.5);
    EXPECT_EQ(c.Shape, 1);

    // A number that does not read is named and changes nothing.
    comma.replace("Breite=12,5", "Breite=zwoelf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(comma);
    f.close();
    TLudexFAProject d;
    EXPECT_FALSE(d.LoadFromFile(QStringLiteral("komma"), &error));
    EXPECT_EQ(error.toStdString(), "In \"" + QDir::toNativeSeparators(other).toStdString()
                                       + "\", the value \"zwoelf\" of \"Breite\" is not a number.");
    // Both are the values of a new article. The file's number 123456 reads without trouble and is
    // still not taken over, so the values may be stored only after the last one has been read.
    EXPECT_EQ(d.CardWidth, 10);
    EXPECT_EQ(d.Number, "000000");
    // A missing file leaves the article as it is.
    EXPECT_TRUE(d.LoadFromFile(QStringLiteral("fehlt"), &error));
    EXPECT_EQ(d.Number, "000000");
}

TEST_F(FaProjectTest, DisplayNamesThatAreNoFileNamesAreRefused)
{
    // Slash and backslash are both refused, also on systems where a backslash may stand in a file
    // name. Two dots are refused even inside a name, as in "a..b".
    for (const char *number : {"12/34", "12\\34", "..", "a..b"}) {
        SCOPED_TRACE(number);
        TLudexFAProject a;
        a.Resource = QStringLiteral("AB");
        a.Number = QString::fromLatin1(number);
        QString error;
        EXPECT_FALSE(a.SaveToFile(&error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("The article name \"") + a.DisplayName()))
            << error.toStdString();
        EXPECT_TRUE(QDir(ArticleDir()).entryList(QDir::Files).isEmpty());
    }
}

// A production order as the ERP prints it: "Sollmenge" with its value to
// the right (a number to the left must not count) and the six texts in
// their areas, made by Ghostscript.
QString MakeOrderPdf(const QString &folder, bool withQuantity, const char *heading = "Sollmenge:")
{
    // Millimetres become PostScript points, 72 to the inch of 25.4 mm: 100 mm gives 283.46.
    auto mm = [](double v) { return QByteArray::number(v * 72 / 25.4, 'f', 2); };
    // The page is A4 in points. PostScript counts y from the bottom edge, so the texts at 249 to
    // 283 mm stand near the top of the 297 mm page.
    QByteArray ps = "%!PS\n<< /PageSize [595.28 841.89] >> setpagedevice\n/Helvetica findfont 9 scalefont setfont\n";
    // The text goes between the parentheses unescaped. A caller's heading must therefore hold no
    // backslash and no unpaired parenthesis, or the PostScript would no longer parse.
    auto show = [&](double x, double y, const char *text) {
        ps += mm(x) + " " + mm(y) + " moveto (" + text + ") show\n";
    };
    if (withQuantity) {
        // Two decoys frame the value: 999 on the same line left of the heading, and 77 straight
        // below the 250.
        show(20, 200, "999");
        show(100, 200, heading);
        show(150, 200, "250");
        show(150, 150, "77");
    }
    show(172, 283, "12.03.2026");
    show(172, 279, "08:15");
    // Two blanks between the names. The reader is expected to return them joined by one.
    show(172, 274, "Max  Muster");
    show(142, 258.5, "KW 12");
    show(172, 254, "16.03.2026");
    show(172, 249, "20.03.2026");
    ps += "showpage\n";
    // The hash of the heading gives each tested heading its own file in the shared folder.
    const QString pdf = QDir(folder).filePath(withQuantity ? QStringLiteral("fa%1.pdf").arg(qHash(QByteArray(heading)))
                                                           : QStringLiteral("ohne.pdf"));
    QFile f(pdf + ".ps");
    // Failures are reported as an empty path, which the callers assert on. The fatal ASSERT macros
    // cannot be used here, because they need a function that returns void.
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(ps);
    f.close();
    QProcess p;
    // Automatic page rotation is switched off, since a turned page would move the texts out of the
    // areas in which they are looked up.
    p.start(QStringLiteral("ps2pdf"), {QStringLiteral("-dAutoRotatePages=/None"), pdf + ".ps", pdf});
    // waitForFinished also answers false if the converter could not be started, so a machine
    // without it ends up with the empty path too.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return pdf;
}

TEST_F(FaProjectTest, QuantityAndTextsFromAProductionOrderPdf)
{
    const QString pdf = MakeOrderPdf(root.path(), true);
    ASSERT_FALSE(pdf.isEmpty());
    TLudexFAProject a;
    a.ImportPdfQuantity(pdf);
    EXPECT_EQ(a.OrderedQuantity, 250);
    EXPECT_EQ(a.PdfData.RegisterDate, "12.03.2026");
    EXPECT_EQ(a.PdfData.RegisterTime, "08:15");
    EXPECT_EQ(a.PdfData.UserName, "Max Muster");
    EXPECT_EQ(a.PdfData.ProductionDate, "KW 12");
    EXPECT_EQ(a.PdfData.ProductionStartDate, "16.03.2026");
    EXPECT_EQ(a.PdfData.ProductionFinishDate, "20.03.2026");

    const QString without = MakeOrderPdf(root.path(), false);
    ASSERT_FALSE(without.isEmpty());
    // Without the heading the quantity falls back to 1 instead of keeping the 250 of the previous
    // import. The six texts are read independently of it.
    a.ImportPdfQuantity(without);
    EXPECT_EQ(a.OrderedQuantity, 1);
    EXPECT_EQ(a.PdfData.RegisterTime, "08:15");

    // Set to a value other than the fallback, so the 1 below must come from this import. A file
    // that is missing also empties the texts of the order read before.
    a.OrderedQuantity = 5;
    a.ImportPdfQuantity(root.filePath(QStringLiteral("fehlt.pdf")));
    EXPECT_EQ(a.OrderedQuantity, 1);
    EXPECT_TRUE(a.PdfData.RegisterDate.isEmpty());
}

// An article file beyond its limit is refused before it is read, with a
// message naming it; the article stays as it was.
TEST_F(FaProjectTest, AnArticleFileBeyondItsLimitIsRefused)
{
    QDir().mkpath(ArticleDir());
    const QString file = QDir(ArticleDir()).filePath(QStringLiteral("riesig.pa"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The beginning is a valid article, so the refusal can come from the size alone. Had it been
    // read, the number would be 4711 and the width 20.
    f.write("[Artikel]\r\nNummer=4711\r\n[Layout]\r\nBreite=20\r\n");
    ASSERT_TRUE(f.resize(MaxArticleFileBytes + 1));
    f.close();
    TLudexFAProject a;
    QString error;
    EXPECT_FALSE(a.LoadFromFile(QStringLiteral("riesig"), &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(file))) << error.toStdString();
    EXPECT_EQ(a.Number, "000000");
    EXPECT_EQ(a.CardWidth, 10);
}

// The heading is matched whole, however many words it has, and the value
// is the block to its right; the heading's own words are no value.
TEST_F(FaProjectTest, TheQuantityStandsRightOfAHeadingOfSeveralWords)
{
    // The headings differ in word count and in the closing colon, and the value stays at the same
    // place on the page. "Stk." or "in" must be taken as part of the heading, not as the block to
    // its right.
    const struct {
        const char *heading;
        double quantity;
    } cases[] = {{"Sollmenge:", 250}, {"Sollmenge Stk.:", 250}, {"Sollmenge in Stk.:", 250}, {"Sollmenge Stk", 250}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.heading);
        const QString pdf = MakeOrderPdf(root.path(), true, c.heading);
        ASSERT_FALSE(pdf.isEmpty());
        TLudexFAProject a;
        a.ImportPdfQuantity(pdf);
        EXPECT_EQ(a.OrderedQuantity, c.quantity);
    }
}

// Numbers of a ".pa" file written with the decimal comma: the comma is the
// decimal separator, never a thousands separator; a number that does not
// read is named and the article stays as it was.
TEST_F(FaProjectTest, ArticleNumbersWithTheDecimalComma)
{
    // A point is a decimal separator as well, so "12.345" is 12.345 and not twelve thousand.
    // Blanks around a number are accepted, but both separators together, a second comma or a unit
    // behind the digits are refused.
    const struct {
        const char *key;
        const char *text;
        double value; // < 0: refused
    } cases[] = {
        {"Breite", "12,345", 12.345},       {"Laenge", "1,500", 1.5},     {"Matrixbreite", "100,250", 100.25},
        {"Matrixlaenge", "0,5", 0.5},       {"Breite", "12.345", 12.345}, {"Breite", "1500", 1500},
        {"Breite", " 7,25 ", 7.25},         {"Breite", "1.500,25", -1},   {"Breite", "1,2,3", -1},
        {"Breite", "12,5mm", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.text);
        const QString file = QDir(ArticleDir()).filePath(QStringLiteral("zahl.pa"));
        QDir().mkpath(ArticleDir());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The number 4711 stands before the tested value and is readable. It must still be missing
        // from the article when the value after it is refused.
        f.write(QByteArray("[Artikel]\r\nNummer=4711\r\n[Layout]\r\n") + c.key + "=" + c.text + "\r\n");
        f.close();
        TLudexFAProject a;
        QString error;
        const bool read = a.LoadFromFile(QStringLiteral("zahl"), &error);
        if (c.value < 0) {
            EXPECT_FALSE(read);
            // The message has to contain the key, so the user can find the line in the file.
            EXPECT_TRUE(error.contains(QString::fromLatin1(c.key))) << error.toStdString();
            EXPECT_EQ(a.Number, "000000");
            continue;
        }
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(a.Number, "4711");
        const QString key = QString::fromLatin1(c.key);
        const double got = key == "Breite" ? a.CardWidth
                           : key == "Laenge" ? a.CardLength
                           : key == "Matrixbreite" ? a.MatrixWidth
                                                   : a.MatrixLength;
        EXPECT_DOUBLE_EQ(got, c.value);
    }
}

} // namespace
} // namespace lx::test
