#include "pdf/pdf_output.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "model/sheet_matrix.h"
#include "output/output_device.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "output/variable_objects_painter.h"
#include "platform/atomic_file.h"
#include "pdf/pdf_document.h"
#include "pdf/cut_fixtures.h"
#include "pdf/font_collection.h"
#include "pdf/pdf_fixtures.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_renderer.h"
#include "pdf/pdf_tools.h"
#include "pdf/print_and_cut.h"
#include "printers/print_progress.h"
#include "printers/print_run.h"
#include "printers/extra_print_runs.h"
#include "render/text_measure.h"
#include "render/truetype_strokes.h"
#include "texts/variable_text_fill.h"
#include "render/barcode_objects.h"
#include "render/page_recording.h"
#include "render/painter.h"
#include "render/truetype_face.h"
#include "render/truetype_text_painter.h"
#include "settings/global_counters.h"
#include "support/unwritable_folder.h"

namespace lx::test {
namespace {

TEST(PdfOutputNamesTest, FoldersBasesAndNumbers)
{
    struct Case {
        bool subfolder, cut, card;
        const char *file;
    };
    const Case cases[] = {
        {true, false, false, "/out/unbenannt/unbenannt - 007.pdf"},
        {false, false, false, "/out/unbenannt - 007.pdf"},
        {true, true, false, "/out/unbenannt/unbenannt CUT - 007.pdf"},
        {true, true, true, "/out/unbenannt/unbenannt CARD - 007.pdf"},
        {false, false, true, "/out/unbenannt - 007.pdf"}, // card names only the cut data
    };
    for (const Case &c : cases) {
        const TPdfOutputNames n = PdfOutputNames(QStringLiteral("/out/unbenannt.pdf"), c.subfolder, c.cut, c.card);
        EXPECT_EQ(n.Numbered(7), QString::fromLatin1(c.file));
    }
    EXPECT_EQ(PdfOutputNames(QStringLiteral("/o/a.b.pdf"), false, false, false).Numbered(1234), QStringLiteral("/o/a - 1234.pdf"));
    // Points: 1/100 mm at 72 per inch, rounded.
    EXPECT_EQ(ModelUnitsToPoints(21000), 595);
    EXPECT_EQ(ModelUnitsToPoints(29700), 842);
    EXPECT_EQ(ModelUnitsToPoints(10000), 283);
    EXPECT_EQ(ModelUnitsToPoints(15000), 425);
}

// A job of 5 x 3 cm plates on 10 x 15 cm material: ten on a sheet. Each
// plate carries a black box in its top-left corner.
class PdfOutputTest : public OutputFixture {
protected:
    TPDFTools tools;
    QString out;

    void SetUp() override
    {
        OutputFixture::SetUp();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        out = root.filePath(QStringLiteral("pdf"));
        options->PdfOptions.CREATESUBFOLDER = true;
        options->CreatePrintData = true;
        options->DirTemp = root.filePath(QStringLiteral("temp"));
        tools.SetTempFolder(options->DirTemp);
        InstallPdfPainterHooks([this] { return &tools; });
        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 5000;
        job.Plate().Height = job.Plate().YR = 3000;
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 15000;
        auto box = std::make_unique<TBMObject>();
        box->Kind = ObjectKind::Rectangle;
        box->XL = 200;
        box->YL = 200;
        box->XR = 2200;
        box->YR = 1700;
        box->Width = 2000;
        box->Height = 1500;
        box->EngraveMode = 1;
        box->UseFillColor = 1;
        box->FillColor = 0x000000;
        job.AddObject(std::move(box));
        job.OutputMode = OutputMode::Pdf;
        OutputState().PdfNumberingCheck = 0; // the numbering question is the dispatcher's
        OutputPaths().Pdf = [] { return RunPdfOutput(); };
        PrintAndCutFiles() = CopySavedPageUnchanged;
    }
    void TearDown() override
    {
        PrintAndCutFiles() = CopySavedPageUnchanged;
        UsageCalcHooks() = TUsageCalcHooks();
        PdfPaintHooks = TPdfPaintHooks();
        PainterHooks = TPainterHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    void Rows(int count)
    {
        std::vector<QStringList> rows;
        for (int r = 1; r <= count; ++r)
            rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
        FillList(rows);
    }
    QString File(const QString &name) const { return QDir(out).filePath(name); }
    // A filled black TrueType text across the plate, its box top at y.
    static std::unique_ptr<TBMObject> BlackText(const QString &family, std::uint8_t style, std::int32_t size,
                                                std::int32_t y, const QString &line)
    {
        auto t = std::make_unique<TBMObject>();
        t->Kind = ObjectKind::DataHeader;
        t->FontType = FontKind::TrueType;
        t->Group = 7;
        t->Size = size;
        t->FontName = family;
        t->FontStyle = style;
        t->IdealWidth = 1.0;
        t->CharSpacing = 1.0;
        t->UseFillColor = 1;
        t->FillColor = 0x000000;
        t->EngraveMode = 1;
        t->XL = 300;
        t->YL = y;
        t->XR = 4700;
        t->YR = y + size + 100;
        t->Width = 4400;
        t->Height = size + 100;
        t->AddLine(line);
        return t;
    }
    static QStringList Pdfs(const QString &folder)
    {
        return QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    static PdfRect Media(const QString &file)
    {
        PdfRect r;
        std::unique_ptr<PdfDocument> doc = PdfDocument::Open(file);
        if (doc)
            doc->PageBox(1, PdfBox::Media, &r);
        return r;
    }
    static QByteArray Bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A one-page document of 40 x 30 mm, for a placed PDF object.
    QString PlacedSource()
    {
        const QString path = root.filePath(QStringLiteral("placed.pdf"));
        QPdfWriter w(path);
        w.setPageSize(QPageSize(QSizeF(40, 30), QPageSize::Millimeter));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        p.fillRect(QRect(0, 0, 100, 100), Qt::black);
        return path;
    }
    void AddPlacedPdf()
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->FontType = FontKind::PdfPage;
        o->XL = 500;
        o->YL = 500;
        o->XR = 4500;
        o->YR = 2500;
        o->Width = 4000;
        o->Height = 2000;
        o->EngraveMode = 1;
        o->PDFData.Reset();
        o->PDFData.FileName = PlacedSource();
        o->PDFData.PositionName = QStringLiteral("1");
        CurrentJob->AddObject(std::move(o));
    }
};

TEST_F(PdfOutputTest, ThreeSheetsInTheSubfolderAtMaterialSize)
{
    Rows(25);
    // An earlier file of the same name is replaced.
    QDir().mkpath(File(QStringLiteral("Unbenannt")));
    {
        QFile old(File(QStringLiteral("Unbenannt/Unbenannt - 002.pdf")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("not a pdf");
    }
    options->UsePrintPageSize = true;
    options->UseDegrid = true;
    const TPrinterLayout layoutBefore = CurrentJob->PrinterLayout;
    const std::uint8_t plateFrame = CurrentJob->Plate().EngraveBorder;
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    EXPECT_EQ(Pdfs(File(QStringLiteral("Unbenannt"))),
              (QStringList{"Unbenannt - 001.pdf", "Unbenannt - 002.pdf", "Unbenannt - 003.pdf"}));
    for (const QString &name : Pdfs(File(QStringLiteral("Unbenannt")))) {
        SCOPED_TRACE(name.toStdString());
        const QString file = File(QStringLiteral("Unbenannt/") + name);
        EXPECT_EQ(Media(file), (PdfRect{0, 0, 283, 425}));
        QString check;
        EXPECT_TRUE(QpdfCheck(file, &check)) << check.toStdString();
        EXPECT_TRUE(Bytes(file).startsWith("%PDF-1.4"));
    }
    // The black box of plate 1 sits 2 mm in from the corner at true size:
    // at 72 dpi a point is a pixel; the box spans 2..22 mm x 2..17 mm.
    const QImage page = RenderPdfPage(File(QStringLiteral("Unbenannt/Unbenannt - 001.pdf")), 1, 25.4);
    ASSERT_FALSE(page.isNull());
    EXPECT_TRUE(IsInk(page, 12, 9));
    EXPECT_TRUE(IsWhite(page, 24, 9));
    EXPECT_TRUE(IsInk(page, 50 + 12, 9));       // plate 2 beside it
    // Page 3 holds labels 21..25: row 3 is its last.
    const QImage last = RenderPdfPage(File(QStringLiteral("Unbenannt/Unbenannt - 003.pdf")), 1, 25.4);
    EXPECT_TRUE(IsInk(last, 12, 60 + 9));
    EXPECT_TRUE(IsWhite(last, 50 + 12, 60 + 9));
    // Completed: one completion message, the switches back.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("27701")));
    EXPECT_TRUE(options->UsePrintPageSize);
    EXPECT_TRUE(options->UseDegrid);
    EXPECT_TRUE(options->PdfOptions.CREATESUBFOLDER);
    EXPECT_EQ(CurrentJob->PrinterLayout, layoutBefore);
    EXPECT_EQ(CurrentJob->Plate().EngraveBorder, plateFrame);
    EXPECT_EQ(CurrentJob->PrintedCount, 25);
    EXPECT_EQ(tools.ProducedFiles.size(), 3);
}

TEST_F(PdfOutputTest, CutAndCardNamesOfThePrintSides)
{
    Rows(5);
    struct Case {
        bool printSide, cut, card;
        const char *name;
    };
    const Case cases[] = {
        {true, true, false, "Unbenannt - 001.pdf"},
        {false, true, false, "Unbenannt CUT - 001.pdf"},
        {false, true, true, "Unbenannt CARD - 001.pdf"},
        {false, false, true, "Unbenannt - 001.pdf"},
    };
    options->PdfOptions.CREATESUBFOLDER = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out).removeRecursively();
        SheetRunState().PdfPrintSide = c.printSide;
        options->CreateCutData = c.cut;
        options->PrintBorderSingleCardToCutData = c.card;
        EXPECT_EQ(OutputPdf(), OutputResult::Done);
        EXPECT_EQ(Pdfs(out), QStringList{QString::fromLatin1(c.name)});
    }
}

TEST_F(PdfOutputTest, PrintAndCutPassesWriteEachSetAndPutTheSwitchesBack)
{
    Rows(5);
    options->PdfOptions.CREATESUBFOLDER = false;
    options->CreateCutData = true;
    options->PrintBorderSingleCardToCutData = true;
    options->UseDegridInPrint = true;
    options->UseDegridInCut = false;
    options->UseDegrid = false;
    options->PrintUmrandungToCutData = true;
    options->PdfOptions.USECUTCONTOUR = true;
    const TPDFOptions pdfBefore = options->PdfOptions;
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    EXPECT_EQ(Pdfs(out), (QStringList{"Unbenannt - 001.pdf", "Unbenannt CARD - 001.pdf", "Unbenannt CUT - 001.pdf"}));
    // The engraved box is print data: on the print file, not on the cut or card files.
    EXPECT_TRUE(IsInk(RenderPdfPage(File(QStringLiteral("Unbenannt - 001.pdf")), 1, 25.4), 12, 9));
    EXPECT_FALSE(IsInk(RenderPdfPage(File(QStringLiteral("Unbenannt CUT - 001.pdf")), 1, 25.4), 12, 9));
    EXPECT_FALSE(IsInk(RenderPdfPage(File(QStringLiteral("Unbenannt CARD - 001.pdf")), 1, 25.4), 12, 9));
    EXPECT_TRUE(options->CreateCutData);
    EXPECT_TRUE(options->CreatePrintData);
    EXPECT_TRUE(options->PrintBorderSingleCardToCutData);
    EXPECT_TRUE(options->PrintUmrandungToCutData);
    EXPECT_TRUE(options->UseDegridInPrint);
    EXPECT_FALSE(options->UseDegrid);
    EXPECT_EQ(options->PdfOptions, pdfBefore);
    EXPECT_FALSE(SheetRunState().SingleCardPass);
    EXPECT_FALSE(OutputState().CardOutputPending);
    EXPECT_EQ(notifier.count(), 1u); // one completion message for all passes
}

TEST_F(PdfOutputTest, OutputFormatsAndQpdfCheck)
{
    Rows(3);
    options->PdfOptions.CREATESUBFOLDER = false;
    struct Case {
        std::uint8_t format;
        const char *header;
        bool objectStreams, pdfa;
    };
    for (const Case c : {Case{0, "%PDF-1.4", false, false}, Case{1, "%PDF-1.5", true, false}, Case{2, "%PDF-1.4", false, true}}) {
        SCOPED_TRACE(int(c.format));
        options->PdfOptions.OUTPUTFORMAT = c.format;
        OutputState().PdfNumberingCheck = 0;
        ASSERT_EQ(OutputPdf(), OutputResult::Done);
        const QString file = File(QStringLiteral("Unbenannt - 001.pdf"));
        const QByteArray bytes = Bytes(file);
        EXPECT_TRUE(bytes.startsWith(c.header)) << bytes.left(8).toStdString();
        EXPECT_EQ(bytes.contains("/ObjStm"), c.objectStreams);
        EXPECT_EQ(bytes.contains("pdfaid:part"), c.pdfa);
        QString check;
        EXPECT_TRUE(QpdfCheck(file, &check)) << check.toStdString();
        EXPECT_EQ(Media(file), (PdfRect{0, 0, 283, 425}));
    }
}

TEST_F(PdfOutputTest, PlacedPdfWithTransformThreeIsTurned)
{
    Rows(2);
    AddPlacedPdf();
    options->PdfOptions.CREATESUBFOLDER = false;
    int produced = 0;
    PrintAndCutFiles() = [&produced](const TPrintAndCutRequest &r, QString *error) {
        ++produced;
        EXPECT_EQ(r.Tools->GetOutPageCount(), 2); // the two plates of the sheet
        return CopySavedPageUnchanged(r, error);
    };
    struct Case {
        std::uint8_t transform;
        int rotation;
    };
    for (const Case c : {Case{0, 0}, Case{3, 270}, Case{4, 180}, Case{5, 90}}) {
        SCOPED_TRACE(int(c.transform));
        CurrentJob->PrinterLayout.Orientation = c.transform;
        ASSERT_EQ(OutputPdf(), OutputResult::Done);
        std::unique_ptr<PdfDocument> doc = PdfDocument::Open(File(QStringLiteral("Unbenannt - 001.pdf")));
        ASSERT_TRUE(doc);
        EXPECT_EQ(doc->PageRotation(1), c.rotation);
        EXPECT_EQ(CurrentJob->PrinterLayout.Orientation, c.transform);
        QString check;
        EXPECT_TRUE(QpdfCheck(File(QStringLiteral("Unbenannt - 001.pdf")), &check)) << check.toStdString();
    }
    EXPECT_EQ(produced, 4);
    EXPECT_EQ(tools.GetOutPageCount(), 0);
}

TEST_F(PdfOutputTest, PlacedPagesAreDrawnByThePrintAndCutProducer)
{
    Rows(2);
    AddPlacedPdf();
    // The placed page black all over.
    const QString black = root.filePath(QStringLiteral("black.pdf"));
    ASSERT_TRUE(WriteBytes(black, HandPdf(40 * 72 / 25.4, 30 * 72 / 25.4, "0 g 0 0 200 200 re f", "")));
    CurrentJob->Items(CurrentJob->Count() - 1).PDFData.FileName = black;
    options->PdfOptions.CREATESUBFOLDER = false;
    auto darkPixels = [this] {
        const QImage image = RenderPdfPage(File(QStringLiteral("Unbenannt - 001.pdf")), 1, 36);
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 60;
        return dark;
    };
    PrintAndCutFiles() = CopySavedPageUnchanged;
    ASSERT_EQ(OutputPdf(), OutputResult::Done);
    const int without = darkPixels();
    PrintAndCutFiles() = ProducePrintAndCutForOutput;
    ASSERT_EQ(OutputPdf(), OutputResult::Done);
    QString check;
    EXPECT_TRUE(QpdfCheck(File(QStringLiteral("Unbenannt - 001.pdf")), &check)) << check.toStdString();
    // Two black pages of about 27 x 20 mm at 36 dpi, partly over the plates' black boxes.
    EXPECT_GT(darkPixels() - without, 1000) << "without " << without;
}

TEST_F(PdfOutputTest, FailedStepIsReportedWithItsSheetAndKeepsTheOldFile)
{
    Rows(25);
    AddPlacedPdf();
    options->PdfOptions.CREATESUBFOLDER = false;
    QDir().mkpath(out);
    for (const char *name : {"Unbenannt - 001.pdf", "Unbenannt - 002.pdf"}) {
        QFile old(File(QString::fromLatin1(name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    int calls = 0;
    PrintAndCutFiles() = [&calls](const TPrintAndCutRequest &r, QString *error) {
        if (++calls == 2) {
            *error = QStringLiteral("library step failed");
            return false;
        }
        return CopySavedPageUnchanged(r, error);
    };
    options->UsePrintPageSize = true;
    OutputState().PdfNumberingCheck = 0;
    EXPECT_EQ(OutputJob(true), OutputResult::Failed);
    EXPECT_EQ(calls, 2); // the run stopped at the failed sheet
    ASSERT_EQ(notifier.count(), 1u); // the failure, no completion message
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("98000")));
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("library step failed")));
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral(" 2")));
    EXPECT_EQ(Bytes(File(QStringLiteral("Unbenannt - 002.pdf"))), QByteArray("earlier"));
    EXPECT_TRUE(Bytes(File(QStringLiteral("Unbenannt - 001.pdf"))).startsWith("%PDF"));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("Unbenannt - 003.pdf"))));
    EXPECT_EQ(CurrentJob->PrintedCount, 10); // the placed first sheet's labels
    EXPECT_TRUE(options->UsePrintPageSize);
    // No work files are left behind.
    EXPECT_TRUE(QDir(options->DirTemp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A counter file that cannot be read stops the output at the first label.
// The sheet under way is dropped: the user's earlier file of its number
// keeps its bytes, no blank page takes its place, and nothing is listed as
// written.
TEST_F(PdfOutputTest, ACounterFileThatCannotBeReadLeavesNoPageAndKeepsTheEarlierFile)
{
    Rows(3);
    options->PdfOptions.CREATESUBFOLDER = false;
    const QString counters = root.filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(counters));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("unmounted/GLOBAL.ini")),
                            QDir(counters).filePath(QStringLiteral("GLOBAL.ini"))));
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    options->GlobalCounters[0].Folder = counters;
    auto field = std::make_unique<TBMObject>();
    field->Kind = ObjectKind::DataHeader;
    field->FontType = FontKind::Engraving;
    field->TextFlags.Include(0);
    field->Group = CurrentJob->NextFreeGroup();
    field->XL = field->YL = 500;
    field->XR = 4500;
    field->YR = 1500;
    field->Width = 4000;
    field->Height = 1000;
    field->Size = 500;
    field->AddLine(QStringLiteral("@#GLOBAL#@"));
    field->AddQuantity(1);
    CurrentJob->AddObject(std::move(field));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString earlier = File(QStringLiteral("Unbenannt - 001.pdf"));
    {
        QFile old(earlier);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's own");
    }

    EXPECT_EQ(OutputJob(true), OutputResult::Failed);
    ASSERT_EQ(notifier.count(), 1u); // the failure, no completion message
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("GLOBAL.ini"))) << notifier.last().text.toStdString();
    EXPECT_EQ(Bytes(earlier), QByteArray("the user's own"));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Unbenannt - 001.pdf")});
    EXPECT_TRUE(OutputState().WrittenFiles.isEmpty()) << OutputState().WrittenFiles.ToList().join(u',').toStdString();
}

// A run that was killed leaves its work folder in the temporary folder; the
// next output removes it. The folder of a run still under way (held here
// as a run holds it) stays, and so does everything else there.
TEST_F(PdfOutputTest, WorkFoldersOfKilledRunsGoWithTheNextOutput)
{
    Rows(3);
    const QDir temp(options->DirTemp);
    for (const char *name : {"pdfout-a1B2c3", "pdfout-Zz9Yy8/cut_dir", "pdfout-held00", "pdfout-x", "eigenes"})
        ASSERT_TRUE(temp.mkpath(QLatin1String(name)));
    {
        QFile sheet(temp.filePath(QStringLiteral("pdfout-Zz9Yy8/sheet1.pdf")));
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
        sheet.write("%PDF-1.4 cut off");
    }
    const int held = ::open(QFile::encodeName(temp.filePath(QStringLiteral("pdfout-held00"))).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    ::close(held);
    EXPECT_EQ(temp.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("eigenes"), QStringLiteral("pdfout-held00"), QStringLiteral("pdfout-x")}));
}

// A temporary folder in which no work folder can be made (one that cannot
// be written, a file in the folder's place): the message names that folder
// and the system's reason, not the system's own temporary folder, and
// nothing is written.
TEST_F(PdfOutputTest, ATemporaryFolderWithoutRoomForTheWorkFolderIsNamed)
{
    Rows(2);
    const QString locked = root.filePath(QStringLiteral("locked temp"));
    const QString file = root.filePath(QStringLiteral("file temp"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString &temp : {locked, file}) {
        SCOPED_TRACE(temp.toStdString());
        options->DirTemp = temp;
        notifier.clear();
        OutputResult result = OutputResult::Done;
        {
            std::optional<test::UnwritableFolder> unwritable;
            if (temp == locked) {
                unwritable.emplace(root.path(), locked);
                if (!unwritable->Unwritable()) {
                    std::printf("the folder cannot be made unwritable here; left out\n");
                    continue;
                }
            }
            result = OutputJob(true);
        }
        EXPECT_EQ(result, OutputResult::Failed);
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains(QDir::toNativeSeparators(temp))) << notifier.last().text.toStdString();
        QDirIterator written(out, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        EXPECT_FALSE(written.hasNext()) << "nothing is written";
        EXPECT_EQ(CurrentJob->PrintedCount, 0);
    }
}

// Yes to the numbering question moves the earlier numbered files only when
// the output can go on: a range field of the print panel that holds no
// number, a range whose "To" lies before its "From", a selection of no
// row, a temporary folder without room for the work folder, a plate
// wider than the material and a multi-matrix page without positions
// refuse it before the question, with
// their one message, and the earlier files keep their names and bytes.
TEST_F(PdfOutputTest, ARefusedOutputLeavesTheEarlierNumberedFiles)
{
    Rows(2);
    InstallPdfOutput();
    OutputState().PdfNumberingCheck = 1;
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    const QString folder = QDir(out).filePath(QStringLiteral("Schild"));
    const QString trash = root.filePath(QStringLiteral("xdg/Trash/files"));
    const QString fileTemp = root.filePath(QStringLiteral("file temp"));
    {
        QFile f(fileTemp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    std::map<std::string, std::string> before;
    for (const char *name : {"Schild - 001.pdf", "Schild - 002.pdf", "Schild CUT - 001.pdf", "Schild-Notes.pdf"})
        before[name] = std::string("%PDF-1.4\n% ") + name;
    const auto contents = [&folder] {
        std::map<std::string, std::string> files;
        for (const QString &name : QDir(folder).entryList(QDir::Files))
            files[name.toStdString()] = Bytes(QDir(folder).filePath(name)).toStdString();
        return files;
    };
    // The home trash in the test's folder, on the files' file system.
    struct Environment {
        QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
        ~Environment()
        {
            qputenv("HOME", home);
            if (data.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", data);
        }
    } environment;
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());

    struct Case {
        const char *what;
        PrintRange range;
        const char *startLabel, *startValue, *lastValue;
        bool noWorkFolder;
        bool matrix; // the multi-matrix switch on, no positions
        std::int32_t plateWidth;
        OutputResult result;
        int message;
    };
    const Case cases[] = {
        {"letters for the first label", PrintRange::All, "a", "1", "1", false, false, 5000, OutputResult::Cancelled, 97001},
        {"letters for the first page", PrintRange::Pages, "1", "x1", "2", false, false, 5000, OutputResult::Cancelled, 97001},
        {"no last row", PrintRange::Area, "1", "1", "", false, false, 5000, OutputResult::Cancelled, 97001},
        {"rows from 5 to 2", PrintRange::Area, "1", "5", "2", false, false, 5000, OutputResult::Cancelled, 97005},
        {"pages from 5 to 2", PrintRange::Pages, "1", "5", "2", false, false, 5000, OutputResult::Cancelled, 97005},
        {"a selection of no row", PrintRange::Selection, "1", "1", "1", false, false, 5000, OutputResult::Cancelled, 97006},
        {"no room for the work folder", PrintRange::All, "1", "1", "1", true, false, 5000, OutputResult::Failed, 98003},
        {"a plate wider than the material", PrintRange::All, "1", "1", "1", false, false, 12000, OutputResult::Cancelled, 27700},
        {"a matrix page without positions", PrintRange::All, "1", "1", "1", false, true, 5000, OutputResult::Failed, 98004},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the earlier files and an empty trash.
        for (const QString &dir : {folder, root.filePath(QStringLiteral("xdg/Trash"))})
            QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const auto &[name, bytes] : before) {
            QFile f(QDir(folder).filePath(QString::fromStdString(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()));
        }
        notifier.clear();
        panel.range = c.range;
        panel.startLabel = QLatin1String(c.startLabel);
        panel.startValue = QLatin1String(c.startValue);
        panel.lastValue = QLatin1String(c.lastValue);
        options->DirTemp = c.noWorkFolder ? fileTemp : root.filePath(QStringLiteral("temp"));
        SetMultiMatrixSwitch(CurrentJob->PrinterLayout, c.matrix);
        CurrentJob->PrinterLayout.MultiMatrixPos = 0;
        CurrentJob->Plate().Width = CurrentJob->Plate().XR = c.plateWidth;

        EXPECT_EQ(OutputJob(true), c.result);

        EXPECT_EQ(Boxes(45016), 0) << "no question";
        EXPECT_EQ(Boxes(c.message), 1);
        EXPECT_EQ(notifier.count(), 1u) << "one message";
        if (c.message == 97005 && notifier.count() == 1) {
            // It names both fields and their values.
            const QString told = notifier.last().text;
            for (const char *named : {"(97003)", "(97004)", " 5", " 2"})
                EXPECT_TRUE(told.contains(QLatin1String(named))) << named << ": " << told.toStdString();
        }
        EXPECT_EQ(contents(), before) << "the earlier files, names and bytes";
        EXPECT_EQ(QDir(trash).entryList(QDir::Files), QStringList());
    }
    SetMultiMatrixSwitch(CurrentJob->PrinterLayout, false);
    // The same output with the fields mended asks, and Yes moves them.
    panel.range = PrintRange::All;
    panel.startLabel = panel.startValue = panel.lastValue = QStringLiteral("1");
    options->DirTemp = root.filePath(QStringLiteral("temp"));
    notifier.clear();
    notifier.answer(MessageButton::Yes);
    EXPECT_EQ(OutputJob(false), OutputResult::Done);
    EXPECT_EQ(Boxes(45016), 1);
    EXPECT_EQ(QDir(trash).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(Pdfs(folder), (QStringList{QStringLiteral("Schild - 001.pdf"), QStringLiteral("Schild-Notes.pdf")}));
}

// Yes to the numbering question, then an output that fails on a full
// folder. Having written nothing of its own (full at the first sheet) it
// gives the earlier files back under their names with their bytes and says
// so; once a sheet was written (full at the second) only the earlier file
// whose name the new sheet took stays in the trash, with an info file the
// desktop restores it from, and the others come back. The failure names
// its sheet by its file and the files written before it; a second message
// says where the earlier files are.
TEST_F(PdfOutputTest, AFailedOutputAfterYesGivesTheMovedFilesBack)
{
    Rows(25); // three sheets of ten
    AddPlacedPdf(); // each sheet goes through the print-and-cut step
    InstallPdfOutput();
    OutputState().PdfNumberingCheck = 1;
    CurrentJob->FileName = root.filePath(QStringLiteral("Schild.qxf"));
    const QString folder = QDir(out).filePath(QStringLiteral("Schild"));
    const QString trash = root.filePath(QStringLiteral("xdg/Trash"));
    struct Environment {
        QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
        ~Environment()
        {
            qputenv("HOME", home);
            if (data.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", data);
        }
    } environment;
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());
    const QStringList earlier{QStringLiteral("Schild - 001.pdf"), QStringLiteral("Schild - 002.pdf"),
                              QStringLiteral("Schild - 003.pdf")};
    const auto contents = [&folder] {
        std::map<QString, QByteArray> files;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            files[name] = Bytes(QDir(folder).filePath(name));
        return files;
    };
    struct Case {
        const char *what;
        int fullAt; // the sheet whose file the full folder refuses
        bool back;
    } const cases[] = {
        {"full at the first sheet", 1, true},
        {"full at the second sheet", 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString &dir : {folder, trash})
            QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &name : earlier + QStringList{QStringLiteral("Schild-Notes.pdf")}) {
            QFile f(QDir(folder).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n% earlier " + name.toUtf8());
        }
        const std::map<QString, QByteArray> before = contents();
        int sheet = 0;
        PrintAndCutFiles() = [&sheet, &c](const TPrintAndCutRequest &r, QString *error) {
            if (++sheet == c.fullAt) {
                *error = QString::fromLocal8Bit(std::strerror(ENOSPC));
                return false;
            }
            return CopySavedPageUnchanged(r, error);
        };
        notifier.clear();
        notifier.answer(MessageButton::Yes);

        EXPECT_EQ(OutputJob(true), OutputResult::Failed);

        EXPECT_EQ(Boxes(45016), 1);
        EXPECT_EQ(Boxes(98007), 1) << "the sheet that was not written";
        EXPECT_EQ(Boxes(98000), 0) << "no earlier file of its name is kept";
        EXPECT_EQ(Boxes(27701), 0);
        const QStringList inTrash = QDir(trash + QStringLiteral("/files")).entryList(QDir::Files);
        if (c.back) {
            EXPECT_EQ(contents(), before) << "the earlier files, names and bytes";
            EXPECT_EQ(inTrash, QStringList());
            EXPECT_EQ(QDir(trash + QStringLiteral("/info")).entryList(QDir::Files), QStringList());
            EXPECT_EQ(Boxes(98008), 1);
            EXPECT_EQ(notifier.count(), 3u);
            continue;
        }
        EXPECT_EQ(Pdfs(folder), earlier + QStringList{QStringLiteral("Schild-Notes.pdf")});
        EXPECT_NE(Bytes(QDir(folder).filePath(earlier.first())), before.at(earlier.first())) << "this output's sheet";
        for (const QString &name : earlier.mid(1))
            EXPECT_EQ(Bytes(QDir(folder).filePath(name)), before.at(name)) << "back: " << name.toStdString();
        EXPECT_EQ(Boxes(98008), 0);
        EXPECT_EQ(Boxes(98011), 1);
        ASSERT_EQ(notifier.count(), 3u);
        const QString failure = notifier.boxes().at(1).text;
        EXPECT_TRUE(failure.contains(QDir::toNativeSeparators(QDir(folder).filePath(earlier.at(1))))) << failure.toStdString();
        EXPECT_TRUE(failure.contains(QStringLiteral("(98010)")) && failure.contains(earlier.first())) << failure.toStdString();
        const QString where = notifier.last().text;
        EXPECT_TRUE(where.contains(QDir::toNativeSeparators(folder))) << where.toStdString();
        EXPECT_TRUE(where.contains(QStringLiteral("(98012)")) && where.contains(earlier.first())) << where.toStdString();
        EXPECT_FALSE(where.contains(earlier.at(1))) << where.toStdString();
        EXPECT_EQ(inTrash, earlier.mid(0, 1));
        for (const QString &name : inTrash) {
            const QByteArray info = Bytes(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
            const QList<QByteArray> lines = info.split('\n');
            EXPECT_EQ(lines.value(0), "[Trash Info]") << name.toStdString();
            const auto path = std::find_if(lines.begin(), lines.end(), [](const QByteArray &l) { return l.startsWith("Path="); });
            ASSERT_NE(path, lines.end()) << info.toStdString();
            EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(path->mid(5))), QDir(folder).filePath(name));
            EXPECT_TRUE(info.contains("\nDeletionDate=")) << info.toStdString();
            EXPECT_EQ(Bytes(trash + QStringLiteral("/files/") + name), before.at(name));
        }
    }
}

// A sheet that could not be written: the message names it and says that
// an earlier file of its name is kept only where one is.
TEST_F(PdfOutputTest, TheFailureSaysWhetherAnEarlierFileOfTheNameIsKept)
{
    Rows(25);
    AddPlacedPdf();
    const QString folder = File(QStringLiteral("Unbenannt"));
    const QString target = QDir(folder).filePath(QStringLiteral("Unbenannt - 001.pdf"));
    PrintAndCutFiles() = [](const TPrintAndCutRequest &, QString *error) {
        *error = QString::fromLocal8Bit(std::strerror(ENOSPC));
        return false;
    };
    for (const bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "an earlier file" : "no earlier file");
        QDir(folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(folder));
        if (earlier) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n% earlier");
        }
        notifier.clear();
        EXPECT_EQ(OutputJob(true), OutputResult::Failed);
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.startsWith(earlier ? QStringLiteral("(98000)") : QStringLiteral("(98007)")))
            << notifier.last().text.toStdString();
        EXPECT_TRUE(notifier.last().text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
        EXPECT_EQ(Bytes(target), earlier ? QByteArray("%PDF-1.4\n% earlier") : QByteArray());
    }
}

// Under a file-size limit (ulimit -f) the output ends with the system's
// reason and the job stays as it was: the program ignores SIGXFSZ, which
// would kill it, at its start (main) as it does here.
TEST_F(PdfOutputTest, AFileSizeLimitEndsWithAMessageAndKeepsTheJob)
{
    Rows(25);
    GTEST_FLAG_SET(death_test_style, "fast");
    const auto attempt = [&] {
        IgnoreFileSizeLimitSignal();
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit small{100, saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const int objects = CurrentJob->Count();
        const OutputResult result = OutputJob(true);
        const QString told = notifier.count() > 0 ? notifier.last().text : QString();
        ::setrlimit(RLIMIT_FSIZE, &saved); // the message goes to a file as well
        std::fprintf(stderr, "result %d, objects %d -> %d, printed %d, message: %s\n", int(result), objects,
                     CurrentJob->Count(), int(CurrentJob->PrintedCount), told.simplified().toLocal8Bit().constData());
        std::_Exit(result == OutputResult::Failed && CurrentJob->Count() == objects && CurrentJob->PrintedCount == 0
                           && told.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(attempt(), ::testing::ExitedWithCode(0), "");
}

TEST_F(PdfOutputTest, MissingCutContourIsReported)
{
    Rows(2);
    AddPlacedPdf();
    options->PdfOptions.CREATESUBFOLDER = false;
    options->CreateCutData = true;
    options->ExtractCutContourToCutData = true;
    OutputState().PdfNumberingCheck = 0;
    // The producer of this run extracts no contour for sheet 1.
    EXPECT_EQ(OutputJob(false), OutputResult::Done);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("98001")));
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Unbenannt CUT - 001.pdf")));
    // A producer that writes the contour: it is laid over the cut file.
    notifier.clear();
    QStringList contours;
    PrintAndCutFiles() = [&contours](const TPrintAndCutRequest &r, QString *error) {
        contours << QFileInfo(r.CutContourFile).fileName();
        QFile::remove(r.CutContourFile);
        if (!QFile::copy(r.SavedPage, r.CutContourFile))
            return false;
        return CopySavedPageUnchanged(r, error);
    };
    EXPECT_EQ(OutputJob(false), OutputResult::Done);
    EXPECT_EQ(notifier.count(), 0u);
    // Asked of the print pass (the cut pass holds no print data), under the cut file's name.
    EXPECT_EQ(contours, QStringList{QStringLiteral("Unbenannt CUT - 001.pdf")});
    std::unique_ptr<PdfDocument> cut = PdfDocument::Open(File(QStringLiteral("Unbenannt CUT - 001.pdf")));
    ASSERT_TRUE(cut);
    EXPECT_GE(cut->ContentStreamCount(1), 2); // the overlay adds its drawing
}

TEST_F(PdfOutputTest, MultiMatrixPlacesTheSheetsAtTheListedPositions)
{
    Rows(35); // four sheets: 10, 10, 10, 5 labels
    TBMJob &job = *CurrentJob;
    TPrinterLayout &l = job.PrinterLayout;
    SetMultiMatrixSwitch(l, true);
    l.MultiMatrixWidth = 24000; // 240 x 330 mm
    l.MultiMatrixLength = 33000;
    l.MultiMatrixPos = 4;
    job.MatrixTextList1 = QStringList{"0", "12000", "0", "14000"};
    job.MatrixTextList2 = QStringList{"0", "1000", "16000", "17000"};
    options->CreateCutData = true;
    options->UseDegrid = true;
    options->UseDegridInCut = false;
    const TPrinterLayout before = l;
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    const QString folder = File(QStringLiteral("Unbenannt"));
    EXPECT_EQ(Pdfs(folder), (QStringList{"Unbenannt - 001.pdf", "Unbenannt CUT - 001.pdf"}));
    const QString page = QDir(folder).filePath(QStringLiteral("Unbenannt - 001.pdf"));
    EXPECT_EQ(Media(page), (PdfRect{0, 0, 680, 935}));
    QString check;
    EXPECT_TRUE(QpdfCheck(page, &check)) << check.toStdString();
    const QImage image = RenderPdfPage(page, 1, 25.4); // a pixel per millimetre
    ASSERT_FALSE(image.isNull());
    struct Probe {
        int x, y;
        bool ink;
    };
    // Each sheet's first box spans 2..22 x 2..17 mm from the sheet's corner.
    const Probe probes[] = {
        {12, 9, true},          {120 + 12, 10 + 9, true},   {12, 160 + 9, true}, {140 + 12, 170 + 9, true},
        {120 + 12, 9, false},   {140 + 12, 160 + 9, false}, // beside the sheets
        {120 + 12, 10 + 69, true},                           // label 5 of sheet 2
        {140 + 62, 170 + 69, false},                         // sheet 4 holds five labels: no label 6
        {140 + 12, 170 + 69, true},                          // but label 5
    };
    for (const Probe &p : probes)
        EXPECT_EQ(IsInk(image, p.x, p.y), p.ink) << p.x << "," << p.y;
    // The cut matrix is one page of the matrix size.
    const QString cut = QDir(folder).filePath(QStringLiteral("Unbenannt CUT - 001.pdf"));
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(cut);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->PageCount(), 1);
    EXPECT_EQ(Media(cut), (PdfRect{0, 0, 680, 935}));
    EXPECT_TRUE(QpdfCheck(cut, &check)) << check.toStdString();
    EXPECT_EQ(CurrentJob->PrinterLayout, before);
    EXPECT_TRUE(options->UseDegrid);
    EXPECT_TRUE(options->PdfOptions.CREATESUBFOLDER);
}

TEST_F(PdfOutputTest, MultiMatrixPageCarriesItsPrintMarks)
{
    Rows(20);
    TBMJob &job = *CurrentJob;
    TPrinterLayout &l = job.PrinterLayout;
    SetMultiMatrixSwitch(l, true);
    l.MultiMatrixWidth = 24000;
    l.MultiMatrixLength = 33000;
    l.MultiMatrixPos = 2;
    job.MatrixTextList1 = QStringList{"1000", "13000"};
    job.MatrixTextList2 = QStringList{"2000", "2000"};
    auto inkOf = [this](bool marks) {
        QDir(out).removeRecursively();
        options->UsePrintMarks = marks;
        EXPECT_EQ(OutputJob(false), OutputResult::Done);
        EXPECT_EQ(options->UsePrintMarks, marks);
        const QImage image = RenderPdfPage(File(QStringLiteral("Unbenannt/Unbenannt - 001.pdf")), 1, 50.8);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += IsWhite(image, x, y) ? 0 : 1;
        return ink;
    };
    const int plain = inkOf(false);
    EXPECT_GT(plain, 0);
    EXPECT_GT(inkOf(true), plain); // the marks page lies over the sheets
}

TEST_F(PdfOutputTest, TrueTypeTextsCarryTheirFontEmbedded)
{
    Rows(1);
    InstallTrueTypeHooks();
    CurrentJob->AddObject(BlackText(QStringLiteral("DejaVu Sans"), 0, 500, 2000, QStringLiteral("Muster")));
    options->PdfOptions.CREATESUBFOLDER = false;
    ASSERT_EQ(OutputPdf(), OutputResult::Done);
    const QString file = File(QStringLiteral("Unbenannt - 001.pdf"));
    std::unique_ptr<PdfDocument> doc = PdfDocument::Open(file);
    ASSERT_TRUE(doc);
    bool embedded = false;
    for (int n = 1; n <= doc->ObjectCount(); ++n)
        embedded = embedded || doc->ObjectText(n).contains("/FontFile2");
    EXPECT_TRUE(embedded);
    std::unique_ptr<PdfRenderer> text = PdfRenderer::Open(file);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->Text(1, QRectF(0, 0, 100, 150)).contains(QStringLiteral("Muster")));
}

// Writer threads keep their fonts from sheet to sheet of a run: with two
// faces and the face changing from file to file, every file carries the
// faces its own texts use, and its words read back.
TEST_F(PdfOutputTest, FontsKeptOverARunStillEmbedEachFilesOwnFaces)
{
    InstallTrueTypeHooks();
    TBMJob &job = *CurrentJob;
    job.PrinterLayout.MaterialWidth = 5000; // one label a sheet: a file a row
    job.PrinterLayout.MaterialLength = 3000;
    int group = 1;
    for (const char *family : {"DejaVu Sans", "DejaVu Serif"}) {
        auto t = BlackText(QString::fromLatin1(family), 0, 500, group == 1 ? 300 : 1500, QStringLiteral("x"));
        t->TextFlags.Include(0);
        t->Group = group;
        t->Name = QString::number(group);
        job.AddObject(std::move(t));
        ++group;
    }
    // Which face each row uses: Sans, Serif, Sans, Serif, both, Sans.
    const std::vector<QStringList> rows = {{"Sans one", ""},  {"", "Serif two"},          {"Sans three", ""},
                                           {"", "Serif four"}, {"Sans five", "Serif five"}, {"Sans six", ""}};
    std::vector<QStringList> list; // the row header first
    for (std::size_t r = 0; r < rows.size(); ++r)
        list.push_back(QStringList{QString::number(r + 1)} + rows[r]);
    FillList(list);
    options->PdfOptions.CREATESUBFOLDER = false;
    for (const int threads : {2, 1}) {
        SCOPED_TRACE(threads);
        SetPdfWriterThreads(threads);
        QDir(out).removeRecursively();
        OutputState().PdfOutputNumber = 1;
        ASSERT_EQ(OutputPdf(), OutputResult::Done);
        ASSERT_EQ(Pdfs(out).size(), rows.size()) << Pdfs(out).join(QLatin1Char(' ')).toStdString();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const QString file = File(QStringLiteral("Unbenannt - %1.pdf").arg(i + 1, 3, 10, QLatin1Char('0')));
            std::unique_ptr<PdfDocument> doc = PdfDocument::Open(file);
            ASSERT_TRUE(doc) << i;
            QString fonts;
            for (int n = 1; n <= doc->ObjectCount(); ++n)
                if (doc->ObjectText(n).contains("/FontFile2"))
                    fonts += doc->ObjectText(n);
            for (int n = 1; n <= doc->ObjectCount(); ++n)
                if (doc->ObjectText(n).contains("/BaseFont"))
                    fonts += doc->ObjectText(n);
            EXPECT_EQ(fonts.contains(QLatin1String("DejaVuSans")), !rows[i].at(0).isEmpty()) << i << fonts.toStdString();
            EXPECT_EQ(fonts.contains(QLatin1String("DejaVuSerif")), !rows[i].at(1).isEmpty()) << i << fonts.toStdString();
            std::unique_ptr<PdfRenderer> text = PdfRenderer::Open(file);
            ASSERT_TRUE(text) << i;
            const QString words = text->Text(1, QRectF(0, 0, 50, 30)).simplified();
            for (const QString &cell : rows[i])
                if (!cell.isEmpty())
                    EXPECT_TRUE(words.contains(cell)) << i << " " << words.toStdString();
        }
    }
    SetPdfWriterThreads(0);
}

// A face with no italic of its own is slanted by the program: on the page it
// stays text, leaning as its outlines do (ink right of the upright's top).
TEST_F(PdfOutputTest, SlantedTextOfAnUprightFaceStaysText)
{
    if (MatchTrueTypeFont(QStringLiteral("DejaVu Math TeX Gyre"), 2).Shear == 0)
        GTEST_SKIP() << "no face here is slanted synthetically";
    Rows(1);
    InstallTrueTypeHooks();
    QImage pages[2];
    for (int slant = 0; slant < 2; ++slant) {
        CurrentJob->TakeObject(CurrentJob->Count() - 1);
        CurrentJob->AddObject(BlackText(QStringLiteral("DejaVu Math TeX Gyre"), std::uint8_t(slant ? 2 : 0), 1000, 200,
                                        QStringLiteral("IIII")));
        options->PdfOptions.CREATESUBFOLDER = false;
        ASSERT_EQ(OutputPdf(), OutputResult::Done);
        const QString file = File(QStringLiteral("Unbenannt - 001.pdf"));
        std::unique_ptr<PdfRenderer> text = PdfRenderer::Open(file);
        ASSERT_TRUE(text);
        EXPECT_TRUE(text->Text(1, QRectF(0, 0, 283, 425)).contains(QStringLiteral("IIII"))) << slant;
        pages[slant] = RenderPdfPage(file, 1, 300).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(pages[slant].isNull());
    }
    // The leftmost ink of the top and of the bottom row of the first I: the
    // slanted one's top stands right of its bottom, the upright one's does not.
    auto leftInk = [](const QImage &page, int y) {
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                return x;
        return -1;
    };
    auto rows = [](const QImage &page) {
        int top = -1, bottom = -1;
        for (int y = 0; y < page.height() / 3; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
        return std::pair{top + 3, bottom - 3};
    };
    const auto [uprightTop, uprightBottom] = rows(pages[0]);
    const auto [slantTop, slantBottom] = rows(pages[1]);
    ASSERT_GT(uprightBottom, uprightTop);
    ASSERT_GT(slantBottom, slantTop);
    EXPECT_NEAR(leftInk(pages[0], uprightTop), leftInk(pages[0], uprightBottom), 2);
    // A fifth of the height: about 0.2 x 10 mm = 2 mm, some 24 pixels at 300 dpi.
    EXPECT_GT(leftInk(pages[1], slantTop) - leftInk(pages[1], slantBottom), 12);
}

// With the shipped settings, a face made bold by the program and a face
// inside a font collection reach the page as text, each found once, their
// fonts embedded, the file sound; the screen's outlines stay in their place.
TEST_F(PdfOutputTest, BoldAndCollectionFacesStayTextWithTheShippedSettings)
{
    if (!MatchTrueTypeFont(QStringLiteral("DejaVu Math TeX Gyre"), 1).Embolden)
        GTEST_SKIP() << "no face here is emboldened synthetically";
    const QString sans = MatchTrueTypeFont(QStringLiteral("DejaVu Sans"), 0).File;
    const QString serif = MatchTrueTypeFont(QStringLiteral("Liberation Serif"), 0).File;
    if (!sans.endsWith(QLatin1String(".ttf")) || !serif.endsWith(QLatin1String(".ttf")))
        GTEST_SKIP() << "DejaVu Sans and Liberation Serif are not installed";
    const QString collection = root.filePath(QStringLiteral("pair.ttc"));
    ASSERT_TRUE(WriteFontCollection(collection, {{sans, QStringLiteral("Ludex Pair Sans")},
                                                 {serif, QStringLiteral("Ludex Pair Serif")}}));
    ASSERT_GE(QFontDatabase::addApplicationFont(collection), 0);
    ASSERT_EQ(MatchTrueTypeFont(QStringLiteral("Ludex Pair Serif"), 0).Index, 1);

    LoadShippedSettings(QStringLiteral(LUDEX_SOURCE_DIR));
    ASSERT_FALSE(HasFatalFailure());
    options->PdfOptions.OUTPUTFILENAME = QStringLiteral("unbenannt.pdf");
    options->PdfOptions.OutputDir = out;
    options->PdfOptions.CREATESUBFOLDER = false;
    options->CreatePrintData = true;
    options->DirTemp = root.filePath(QStringLiteral("temp"));
    Rows(1);
    InstallTrueTypeHooks();
    CurrentJob->AddObject(BlackText(QStringLiteral("DejaVu Math TeX Gyre"), 1, 500, 200, QStringLiteral("Fett")));
    CurrentJob->AddObject(BlackText(QStringLiteral("Ludex Pair Serif"), 0, 500, 1000, QStringLiteral("Sammlung")));
    ASSERT_EQ(OutputPdf(), OutputResult::Done);
    const QString file = File(QStringLiteral("Unbenannt - 001.pdf"));
    QString check;
    EXPECT_TRUE(QpdfCheck(file, &check)) << check.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_EQ(words.count(QStringLiteral("Fett")), 1) << words.toStdString();
    EXPECT_EQ(words.count(QStringLiteral("Sammlung")), 1) << words.toStdString();
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {file});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QStringList rows = QString::fromUtf8(fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QStringList embedded;
    for (const QString &row : rows) {
        const QStringList cells = row.split(u' ', Qt::SkipEmptyParts);
        if (cells.value(cells.size() - 5) == QStringLiteral("yes"))
            embedded << cells.first();
    }
    EXPECT_EQ(embedded.size(), 2) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(embedded.join(u' ').contains(QStringLiteral("DejaVuMathTeXGyre"))) << embedded.join(u' ').toStdString();
    EXPECT_TRUE(embedded.join(u' ').contains(QStringLiteral("LudexPairSerif"))) << embedded.join(u' ').toStdString();
}

// Labels with a variable Code 128: the readable texts reach the page as
// text, every barcode of the sheet decodes, and the run leaves nothing but
// its numbered files in the output folder.
TEST_F(PdfOutputTest, BarcodeLabelsKeepTheirTextsAsTextAndDecode)
{
    Rows(12);
    struct Restore {
        ~Restore() { VariableObjectServices = TVariableObjectServices(); }
    } restore;
    InstallTrueTypeHooks();
    InstallBarcodeHooks();
    InstallVariableObjectHooks();
    VariableObjectServices.CopyCountOfText = [](const TBMObject &object) { return CopyCountOfText(object); };
    VariableObjectServices.TextForCopy = [](TBMObject &object, std::int32_t n) { return TextForCopy(object, n); };
    auto b = std::make_unique<TBMObject>();
    b->Kind = ObjectKind::DataHeader;
    b->FontType = FontKind::Barcode;
    b->Group = 7;
    b->EngraveMode = 1;
    b->XL = 2400;
    b->YL = 300;
    b->XR = 4800;
    b->YR = 2700;
    b->Width = 2400;
    b->Height = 2400;
    b->TextFlags.Include(0);
    b->TextFlags.Bits |= 0x02 | 0x04 | 0x08 | 0x20; // fill the width, leave a band for the text
    b->Symbology = 11;                               // Code 128
    b->ModuleSize = 30;
    b->ShowBarcodeText = 1;
    BarcodeTextHeight(*b) = 250;
    b->UseFillColor = 1;
    b->FillColor = b->FillColorCopy = b->BarColor = 0x000000;
    b->BarBackColor = 0xFFFFFF;
    b->BarcodeFontName = QStringLiteral("DejaVu Sans");
    b->AddLine(QStringLiteral("@#TLC1#@"));
    CurrentJob->AddObject(std::move(b));
    options->PdfOptions.CREATESUBFOLDER = false;
    ASSERT_EQ(OutputPdf(), OutputResult::Done);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Unbenannt - 001.pdf", "Unbenannt - 002.pdf"}));
    EXPECT_EQ(tools.ProducedFiles, (QStringList{File(QStringLiteral("Unbenannt - 001.pdf")),
                                                File(QStringLiteral("Unbenannt - 002.pdf"))}));
    const QString first = File(QStringLiteral("Unbenannt - 001.pdf"));
    QString check;
    EXPECT_TRUE(QpdfCheck(first, &check)) << check.toStdString();
    std::unique_ptr<PdfRenderer> text = PdfRenderer::Open(first);
    ASSERT_TRUE(text);
    const QString words = text->Text(1, QRectF(0, 0, 283, 425));
    for (int r = 1; r <= 10; ++r)
        EXPECT_TRUE(words.contains(QStringLiteral("R%1").arg(r))) << r << ": " << words.toStdString();

    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const QString png = root.filePath(QStringLiteral("sheet.png"));
    ASSERT_TRUE(RenderPdfPage(first, 1, 300).save(png));
    QProcess decode;
    decode.start(zbar, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    ASSERT_TRUE(decode.waitForFinished(60000));
    QStringList codes = QString::fromLatin1(decode.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    QStringList expected;
    for (int r = 1; r <= 10; ++r)
        expected << QStringLiteral("R%1").arg(r);
    expected.sort();
    EXPECT_EQ(codes, expected);
}

// A QR Code filled from a column of 300 rows with letters beyond ASCII, in a
// 30 x 8 mm frame whose fit flags would stretch it: every label's code is
// square and scans with its own letters.
TEST_F(PdfOutputTest, QrCodesFromAColumnWithUmlautsAreSquareAndScanWithTheirLetters)
{
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const QStringList words = {QStringLiteral("Gr\u00f6\u00dfe"), QStringLiteral("\u00c4rmel \u00fcber"),
                               QStringLiteral("Zo\u00eb Wei\u00df"), QStringLiteral("\u0141\u00f3d\u017a \u00c6r\u00f8")};
    std::vector<QStringList> rows;
    QStringList expected;
    for (int r = 1; r <= 300; ++r) {
        expected << QStringLiteral("Teil%1 %2").arg(r, 3, 10, QLatin1Char('0')).arg(words[r % words.size()]);
        rows.push_back({QString::number(r), expected.back()});
    }
    FillList(rows);
    InstallBarcodeHooks();
    InstallVariableObjectHooks();
    auto b = std::make_unique<TBMObject>();
    b->Kind = ObjectKind::DataHeader;
    b->FontType = FontKind::Barcode;
    b->Group = 7;
    b->EngraveMode = 1;
    b->XL = 1000;
    b->YL = 2000;
    b->XR = 4000;
    b->YR = 2800;
    b->Width = 3000;
    b->Height = 800;
    b->TextFlags.Include(0);
    b->TextFlags.Bits |= 0x04 | 0x10; // stretch the width and the height
    b->Symbology = 34;                // QR Code
    b->ModuleSize = 30;
    b->UseFillColor = 1;
    b->FillColor = b->FillColorCopy = b->BarColor = 0x000000;
    b->BarBackColor = 0xFFFFFF;
    b->AddLine(QStringLiteral("@#TLC1#@"));
    CurrentJob->AddObject(std::move(b));
    options->PdfOptions.CREATESUBFOLDER = false;
    ASSERT_EQ(OutputPdf(), OutputResult::Done);
    const QStringList files = Pdfs(out);
    ASSERT_EQ(files.size(), 30);

    QStringList pngs;
    for (int i = 0; i < files.size(); ++i) {
        const QImage page = RenderPdfPage(File(files[i]), 1, 600).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        if (i == 0) {
            // The first label's code: as wide as high, not the frame's 30 x 8 mm.
            const double px = 600 / 25.4 / 100; // pixels per model unit
            const QRect frame(QPoint(int(1000 * px), int(2000 * px)), QPoint(int(4000 * px), int(2800 * px)));
            int left = page.width(), right = -1, top = page.height(), bottom = -1;
            for (int y = frame.top(); y <= frame.bottom(); ++y)
                for (int x = frame.left(); x <= frame.right(); ++x)
                    if (qGray(page.pixel(x, y)) < 128) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            ASSERT_GT(right, left);
            EXPECT_NEAR(right - left, bottom - top, 4) << "a code of " << right - left << " x " << bottom - top << " pixels";
        }
        pngs << root.filePath(QStringLiteral("sheet%1.png").arg(i));
        ASSERT_TRUE(page.save(pngs.back()));
    }
    QProcess decode;
    decode.start(zbar, QStringList{QStringLiteral("--raw"), QStringLiteral("-q")} + pngs);
    ASSERT_TRUE(decode.waitForFinished(180000));
    QStringList codes = QString::fromUtf8(decode.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    expected.sort();
    QStringList missing;
    for (const QString &e : expected)
        if (!codes.contains(e) && missing.size() < 5)
            missing << e;
    EXPECT_EQ(codes.size(), 300) << "not read, among others: " << missing.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(codes == expected) << "not read, among others: " << missing.join(QStringLiteral("; ")).toStdString();
}

TEST_F(PdfOutputTest, UsageCalculationPutsModeRecordAndCopiesBack)
{
    Rows(3);
    options->DirJobs = root.filePath(QStringLiteral("jobs"));
    const QString calc = CalcUsageFolder();
    ASSERT_TRUE(QDir().mkpath(calc));
    const QString outside = root.filePath(QStringLiteral("jobs/keep.pdf"));
    for (const QString &f : {QDir(calc).filePath(QStringLiteral("old.pdf")), QDir(calc).filePath(QStringLiteral("note.txt")), outside}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QStringList trashed;
    OutputServices().MoveToTrash = [&trashed](const QString &path) {
        trashed << QFileInfo(path).fileName();
        return QFile::remove(path);
    };
    CurrentJob->OutputMode = OutputMode::Printers;
    options->CopyCount = 2;
    const TPDFOptions before = options->PdfOptions;
    int resets = 0;
    UsageCalcHooks().ResetStatistics = [&resets] {
        ++resets;
        EXPECT_FALSE(QFileInfo::exists(QDir(CalcUsageFolder()).filePath(QStringLiteral("CalcUsage - 001.pdf"))));
    };
    EXPECT_EQ(CalcUsagePdf(), OutputResult::Done);
    EXPECT_EQ(resets, 1); // before the pass
    EXPECT_EQ(trashed, QStringList{QStringLiteral("old.pdf")});
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(QDir(calc).filePath(QStringLiteral("note.txt"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(calc).filePath(QStringLiteral("CalcUsage - 001.pdf"))));
    EXPECT_EQ(CurrentJob->OutputMode, OutputMode::Printers);
    EXPECT_EQ(options->PdfOptions, before);
    EXPECT_EQ(options->CopyCount, 1);
    EXPECT_FALSE(PaintFlags.UsageCalcActive);
    // No completion message, and without the report window nothing else.
    EXPECT_EQ(notifier.count(), 0u);

    // While another output runs nothing is calculated, and all comes back.
    notifier.clear();
    trashed.clear();
    options->CopyCount = 3;
    PaintFlags.OutputRunning = true;
    EXPECT_EQ(CalcUsagePdf(), OutputResult::Cancelled);
    PaintFlags.OutputRunning = false;
    EXPECT_TRUE(trashed.isEmpty());
    EXPECT_EQ(CurrentJob->OutputMode, OutputMode::Printers);
    EXPECT_EQ(options->PdfOptions, before);
    EXPECT_EQ(options->CopyCount, 1);
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(resets, 1);
}

TEST_F(PdfOutputTest, CounterPrintingEndsAtTheLastValuePrinted)
{
    Rows(1);
    options->PdfOptions.CREATESUBFOLDER = false;
    CurrentJob->PrintedCount = 10;
    options->CopyCount = 1;
    TCounterOrderInput in;
    in.CountText = QStringLiteral("3");
    in.CopiesText = QStringLiteral("1");
    in.OrderLines = {QStringLiteral("12;3")};
    EXPECT_EQ(PrintWithOrder(in), OutputResult::Done);
    // Five labels, 11 to 13 with 12 three times: the counter ends at 13, not at 10 + 5.
    EXPECT_EQ(CurrentJob->PrintedCount, 13);
    EXPECT_EQ(Pdfs(out), (QStringList{"Unbenannt - 001.pdf"}));
    EXPECT_EQ(options->CopyCount, 1);
    EXPECT_FALSE(CounterPrintState().Active);
}

// The PDF output produces labels as a printer does: a reset counter prints
// its numbers and counts on from output to output, a scan field the scanned
// value; never the drawing surface's "!" form or "PV Scan".
TEST_F(PdfOutputTest, TheResetCounterAndTheScanValuePrintAsOnAPrinter)
{
    options->PdfOptions.OutputDir = out;
    QStringList printed;
    PainterHooks.DrawTrueTypeText = [&printed](TBMObject &header, bool) { printed << header.Lines.value(0); };
    auto field = BlackText(QStringLiteral("DejaVu Sans"), 0, 500, 1800, QString());
    field->TextFlags.Include(0); // a variable text: its one line on every label
    CurrentJob->AddObject(std::move(field));
    TBMObject &text = CurrentJob->Items(CurrentJob->Count() - 1);
    FieldContext().ScanValue = QStringLiteral("A-4711");
    struct Case {
        const char *name;
        QString field;
        const char *first, *second;
    };
    const Case cases[] = {
        {"reset counter", QStringLiteral("@#CNT4_005_:#1#d100:00#31.12.99#001_1#@"), "006 007 008 009 010",
         "011 012 013 014 015"},
        {"scan value", QStringLiteral("@#SCANVAR#@"), "A-4711 A-4711 A-4711 A-4711 A-4711",
         "A-4711 A-4711 A-4711 A-4711 A-4711"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        text.Lines = QStringList{c.field};
        text.Quantities = QStringList{QStringLiteral("1")};
        Rows(5);
        for (const char *expected : {c.first, c.second}) {
            printed.clear();
            EXPECT_EQ(OutputJob(false), OutputResult::Done);
            EXPECT_EQ(printed.join(QLatin1Char(' ')).toStdString(), expected);
        }
        EXPECT_EQ(notifier.boxes().size(), 0u);
    }
}

// The PDF output gives a global counter's copies their label's number as a
// printer does: shared unless the counter counts copies, in either copy
// order, whatever the start label and the sheet; different labels never
// share one, and the file holds the last number issued.
TEST_F(PdfOutputTest, CopiesShareTheirLabelsGlobalNumberAndNoLabelSharesAnothers)
{
    options->PdfOptions.OutputDir = out;
    options->PdfOptions.CREATESUBFOLDER = false;
    const QString counters = root.filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(counters));
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    options->GlobalCounters[0].Folder = counters;
    const QString counterFile = QDir(counters).filePath(QStringLiteral("GLOBAL.ini"));
    QStringList printed;
    PainterHooks.DrawTrueTypeText = [&printed](TBMObject &header, bool) { printed << header.Lines.value(0); };
    auto field = BlackText(QStringLiteral("DejaVu Sans"), 0, 500, 1800, QStringLiteral("@#GLOBAL#@"));
    field->TextFlags.Include(0);
    field->AddQuantity(1);
    CurrentJob->AddObject(std::move(field));
    TBMObject &text = CurrentJob->Items(CurrentJob->Count() - 1);
    Rows(3);
    struct Sheet {
        const char *name;
        std::int32_t width, length;
    };
    for (const Sheet sheet : {Sheet{"one label a sheet", 5000, 3000}, Sheet{"2 x 4", 10000, 12000}})
        for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)})
            for (const bool countCopies : {false, true})
                for (const char *startLabel : {"1", "5"}) {
                    SCOPED_TRACE(testing::Message() << sheet.name << ", order " << int(order) << ", COUNTCOPIES "
                                                    << countCopies << ", start label " << startLabel);
                    CurrentJob->PrinterLayout.MaterialWidth = sheet.width;
                    CurrentJob->PrinterLayout.MaterialLength = sheet.length;
                    options->PrintSortMode = order;
                    options->CopyCount = 3;
                    panel.startLabel = QString::fromLatin1(startLabel);
                    {
                        QFile f(counterFile);
                        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                        f.write(QByteArray("[COUNTER]\r\nCOUNTER=100\r\n[OPTIONS]\r\nCOUNTCOPIES=")
                                + (countCopies ? "1" : "0") + "\r\n");
                    }
                    int last = 100;
                    for (int output = 1; output <= 2; ++output) {
                        text.Lines = QStringList{QStringLiteral("@#GLOBAL#@")};
                        text.Quantities = QStringList{QStringLiteral("1")};
                        QStringList expected;
                        for (int k = 0; k < 9; ++k)
                            expected << QString::number(last + 1 + (countCopies ? k : order == 1 ? k / 3 : k % 3));
                        last += countCopies ? 9 : 3;
                        printed.clear();
                        EXPECT_EQ(OutputJob(false), OutputResult::Done);
                        EXPECT_EQ(printed.join(u' ').toStdString(), expected.join(u' ').toStdString())
                            << "output " << output;
                        TGlobalCounterValues c = options->GlobalCounters[0];
                        ReadGlobalCounterFile(c, false);
                        EXPECT_EQ(c.StoredValue, last);
                    }
                    for (const QString &f : Pdfs(out))
                        QFile::remove(File(f));
                    notifier.clear();
                }
    panel.startLabel = QStringLiteral("1");
}

// What the page loop shows in the progress window; asks to stop once the
// bar has reached cancelAt (0: never).
class RecordingProgress : public TPrintProgress {
public:
    QStringList headlines, captions, actions;
    int cancelAt = 0;
    int position = 0;
    void Start(int p, int, const QString &headline, const QString &caption) override
    {
        position = p;
        headlines << headline;
        captions << caption;
    }
    void SetPosition(int p) override { position = p; }
    int GetPosition() const override { return position; }
    void SetAction(const QString &text) override { actions << text; }
    void SetHeadline(const QString &text) override { headlines << text; }
    void ShowProgress() override {}
    void CloseProgress() override {}
    bool CancelRequested() override { return cancelAt > 0 && position >= cancelAt; }
};

class PdfProgressTest : public PdfOutputTest {
protected:
    RecordingProgress progress;
    TPrintProgress *previous = nullptr;
    void SetUp() override
    {
        PdfOutputTest::SetUp();
        previous = SetProgressDlg(&progress);
        options->PdfOptions.CREATESUBFOLDER = false;
    }
    void TearDown() override
    {
        SetProgressDlg(previous);
        PdfOutputTest::TearDown();
    }
};

TEST_F(PdfProgressTest, ThePagesAreCountedInTheirOwnWindowWithTheHeadlineOfThePass)
{
    Rows(25); // three sheets of ten
    options->CreateCutData = true;
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    const QString caption = LanguagePropertyDialog().GetText(89710);
    EXPECT_TRUE(caption.contains(QStringLiteral("89710")));
    EXPECT_EQ(progress.captions, (QStringList{caption, caption}));
    // The print pass, then the cut pass.
    EXPECT_EQ(progress.headlines,
              (QStringList{LanguagePropertyDialog().GetText(89711), LanguagePropertyDialog().GetText(89713)}));
    EXPECT_EQ(progress.actions, (QStringList{"1/3", "2/3", "3/3", "1/3", "2/3", "3/3"}));
    EXPECT_EQ(Pdfs(out).size(), 6);
}

TEST_F(PdfProgressTest, CancelAfterThePageKeepsThatPageAloneAndCountsItsLabels)
{
    Rows(25);
    CurrentJob->PrintedCount = 7;
    progress.cancelAt = 1;
    EXPECT_EQ(OutputJob(true), OutputResult::Cancelled);
    EXPECT_EQ(progress.actions, (QStringList{"1/3"}));
    // The finished first page, nothing of the second: no staged or partial file.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), (QStringList{"Unbenannt - 001.pdf"}));
    QString check;
    EXPECT_TRUE(QpdfCheck(File(QStringLiteral("Unbenannt - 001.pdf")), &check)) << check.toStdString();
    EXPECT_EQ(CurrentJob->PrintedCount, 7 + 10);
    EXPECT_FALSE(PaintFlags.OutputRunning);
    // No completion message for a stopped output.
    EXPECT_EQ(Boxes(27701), 0);
}

// Sheets an output keeps when it stops, cancelled or on a full disk, keep
// their numbers: the counter file holds at least the last number on a kept
// sheet, and the next output goes on after it.
TEST_F(PdfProgressTest, TheNumbersOfKeptSheetsAreNotIssuedAgain)
{
    const QString counters = root.filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(counters));
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    options->GlobalCounters[0].Folder = counters;
    const QString counterFile = QDir(counters).filePath(QStringLiteral("GLOBAL.ini"));
    const auto stored = [&counterFile] {
        TGlobalCounterValues c;
        c.Name = QStringLiteral("GLOBAL");
        c.Folder = QFileInfo(counterFile).path();
        ReadGlobalCounterFile(c, false);
        return c.StoredValue;
    };
    auto field = BlackText(QStringLiteral("DejaVu Sans"), 0, 500, 1800, QStringLiteral("@#GLOBAL#@"));
    field->TextFlags.Include(0);
    field->AddQuantity(1);
    CurrentJob->AddObject(std::move(field));
    AddPlacedPdf(); // each sheet goes through the print-and-cut step
    struct Case {
        const char *name;
        int cancelAt, failAt; // progress position, sheet whose writing fails
        OutputResult result;
    } const cases[] = {
        {"cancelled after two sheets", 2, 0, OutputResult::Cancelled},
        {"the disk full at the third sheet", 0, 3, OutputResult::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out).removeRecursively();
        {
            QFile f(counterFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[COUNTER]\r\nCOUNTER=500\r\n");
        }
        int sheet = 0;
        PrintAndCutFiles() = [&sheet, &c](const TPrintAndCutRequest &r, QString *error) {
            if (++sheet == c.failAt) {
                *error = QString::fromLocal8Bit(std::strerror(ENOSPC));
                return false;
            }
            return CopySavedPageUnchanged(r, error);
        };
        Rows(45); // five sheets of ten
        progress.cancelAt = c.cancelAt;
        EXPECT_EQ(OutputJob(false), c.result);
        const QStringList kept = Pdfs(out);
        EXPECT_EQ(kept, (QStringList{QStringLiteral("Unbenannt - 001.pdf"), QStringLiteral("Unbenannt - 002.pdf")}));
        const int lastKept = 500 + 10 * int(kept.size());
        EXPECT_GE(stored(), lastKept);

        // The next output takes one number a label after the stored one.
        const int before = stored();
        progress.cancelAt = 0;
        PrintAndCutFiles() = CopySavedPageUnchanged;
        Rows(5);
        EXPECT_EQ(OutputJob(false), OutputResult::Done);
        EXPECT_EQ(stored(), before + 5);
        notifier.clear();
    }
}

// What killed runs left of the sheets, their hidden temporary files, goes
// with the next output of those sheets; other files stay.
TEST_F(PdfProgressTest, WhatKilledRunsLeftOfTheSheetsGoesWithTheNextOutput)
{
    Rows(25);
    ASSERT_TRUE(QDir().mkpath(out));
    struct Leftover {
        const char *name;
        bool removed;
    };
    const Leftover leftovers[] = {
        {".Unbenannt - 001.pdf.ludex-a1B2c3", true},
        {".Unbenannt - 1042.pdf.ludex-Zz9Yy8", true},     // a sheet of a longer run
        {".Unbenannt CUT - 001.pdf.ludex-a1B2c3", false}, // the cut data, not written now
        {".Unbenannt - 001.pdf.ludex-a1B2c", false},      // no temporary's name
        {".Unbenannt - x01.pdf.ludex-a1B2c3", false},
        {".Notiz.txt.ludex-a1B2c3", false},
        {".Unbenannt - 002.pdf.a1B2c3", false}, // another program's: without the mark
    };
    QStringList expected{QStringLiteral("Unbenannt - 001.pdf"), QStringLiteral("Unbenannt - 002.pdf"),
                         QStringLiteral("Unbenannt - 003.pdf")};
    for (const Leftover &l : leftovers) {
        QFile f(QDir(out).filePath(QLatin1String(l.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 cut off");
        if (!l.removed)
            expected << QLatin1String(l.name);
    }
    EXPECT_EQ(OutputJob(true), OutputResult::Done);
    expected.sort();
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

TEST_F(PdfProgressTest, ALongRunGivesItsSheetsTheirNamesAThousandAtATime)
{
    // One plate a sheet: 1,001 sheets.
    CurrentJob->PrinterLayout.MaterialWidth = 5000;
    CurrentJob->PrinterLayout.MaterialLength = 3000;
    Rows(1001);
    struct Watch final : public RecordingProgress {
        QString first, thousandth;
        bool firstThere = false, thousandthThere = false;
        int mostRecordings = 0; // sheets drawn and not yet written, at any page
        void SetAction(const QString &text) override
        {
            RecordingProgress::SetAction(text);
            mostRecordings = std::max(mostRecordings, TPageRecording::Alive());
            if (text == QLatin1String("1001/1001")) {
                firstThere = QFileInfo::exists(first);
                thousandthThere = QFileInfo::exists(thousandth);
            }
        }
    } watch;
    watch.first = File(QStringLiteral("Unbenannt - 001.pdf"));
    watch.thousandth = File(QStringLiteral("Unbenannt - 1000.pdf"));
    SetProgressDlg(&watch);
    for (const int threads : {1, 4}) {
        SetPdfWriterThreads(threads);
        watch.firstThere = watch.thousandthThere = false;
        watch.mostRecordings = 0;
        QDir(out).removeRecursively();
        OutputState().PdfOutputNumber = 1;
        EXPECT_EQ(OutputJob(true), OutputResult::Done) << threads;
        // When the last sheet is drawn, the thousand before it carry their
        // names already: the run keeps no list of them.
        EXPECT_TRUE(watch.firstThere) << threads;
        EXPECT_TRUE(watch.thousandthThere) << threads;
        // The drawing waits for the writers: two sheets a thread at most,
        // and the one being drawn, however long the run.
        if (threads == 1)
            EXPECT_EQ(watch.mostRecordings, 0);
        else
            EXPECT_TRUE(watch.mostRecordings >= 1 && watch.mostRecordings <= 2 * threads + 1) << watch.mostRecordings;
        EXPECT_EQ(TPageRecording::Alive(), 0) << threads;
        EXPECT_EQ(Pdfs(out).size(), 1001) << threads;
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 1001) << threads;
        // The lists the done message, numbering and merging read hold every
        // sheet in order, yet as one entry: they do not grow with the run.
        for (const TFileNameList *files : {&OutputState().WrittenFiles, &tools.ProducedFiles}) {
            ASSERT_EQ(files->size(), 1001) << threads;
            EXPECT_EQ(files->Runs(), 1u) << threads;
            EXPECT_EQ(files->first(), watch.first) << threads;
            EXPECT_EQ(files->at(999), watch.thousandth) << threads;
            EXPECT_EQ(files->last(), File(QStringLiteral("Unbenannt - 1001.pdf"))) << threads;
        }
    }
    SetPdfWriterThreads(0);
    SetProgressDlg(&progress);
}

// Labels of the shipped settings with a TrueType text, a bold one and a
// Code 128 with its text, written by one writer thread or by several.
class PdfWriterThreadsTest : public PdfProgressTest {
protected:
    void SetUp() override
    {
        PdfProgressTest::SetUp();
        LoadShippedSettings(QStringLiteral(LUDEX_SOURCE_DIR));
        ASSERT_FALSE(HasFatalFailure());
        options->PdfOptions.OUTPUTFILENAME = QStringLiteral("labels.pdf");
        options->PdfOptions.CREATESUBFOLDER = false;
        options->CreatePrintData = true;
        options->CreateCutData = false;
        options->DirTemp = root.filePath(QStringLiteral("temp"));
        InstallTrueTypeHooks();
        InstallBarcodeHooks();
        InstallVariableObjectHooks();
        VariableObjectServices.CopyCountOfText = [](const TBMObject &o) { return CopyCountOfText(o); };
        VariableObjectServices.TextForCopy = [](TBMObject &o, std::int32_t n) { return TextForCopy(o, n); };
        std::unique_ptr<TBMObject> name = BlackText(QStringLiteral("DejaVu Sans"), 0, 400, 1800, QStringLiteral("@#TLC1#@"));
        name->TextFlags.Include(0);
        CurrentJob->AddObject(std::move(name));
        std::unique_ptr<TBMObject> bold = BlackText(QStringLiteral("DejaVu Serif"), 1, 300, 2400, QStringLiteral("Serie @#TLC1#@"));
        bold->Group = 8;
        bold->TextFlags.Include(0);
        CurrentJob->AddObject(std::move(bold));
        auto b = std::make_unique<TBMObject>();
        b->Kind = ObjectKind::DataHeader;
        b->FontType = FontKind::Barcode;
        b->Group = 9;
        b->EngraveMode = 1;
        b->XL = 2400;
        b->YL = 200;
        b->XR = 4800;
        b->YR = 1700;
        b->Width = 2400;
        b->Height = 1500;
        b->TextFlags.Include(0);
        b->TextFlags.Bits |= 0x02 | 0x04 | 0x08 | 0x20;
        b->Symbology = 11; // Code 128
        b->ModuleSize = 30;
        b->ShowBarcodeText = 1;
        BarcodeTextHeight(*b) = 250;
        b->UseFillColor = 1;
        b->FillColor = b->FillColorCopy = b->BarColor = 0x000000;
        b->BarBackColor = 0xFFFFFF;
        b->BarcodeFontName = QStringLiteral("DejaVu Sans");
        b->AddLine(QStringLiteral("@#TLC1#@"));
        CurrentJob->AddObject(std::move(b));
    }
    void TearDown() override
    {
        SetPdfWriterThreads(0);
        PainterHooks = TPainterHooks();
        VariableObjectServices = TVariableObjectServices();
        PdfProgressTest::TearDown();
    }
    struct Run {
        OutputResult Result = OutputResult::Failed;
        QStringList Files;   // every file left in the folder, hidden ones too
        QStringList Actions; // the progress window's page counts
        QString Folder;
    };
    Run Output(int threads, int cancelAt = 0)
    {
        SetPdfWriterThreads(threads);
        Run r;
        r.Folder = root.filePath(QStringLiteral("threads-%1").arg(threads));
        options->PdfOptions.OutputDir = r.Folder;
        OutputState().PdfOutputNumber = 1;
        progress.actions.clear();
        progress.position = 0;
        progress.cancelAt = cancelAt;
        r.Result = OutputJob(true);
        r.Files = QDir(r.Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        r.Actions = progress.actions;
        return r;
    }
    // The file as qpdf writes it plainly, without its creation date and document ID.
    static QByteArray Plain(const QString &file)
    {
        QTemporaryDir dir;
        const QString qdf = dir.filePath(QStringLiteral("qdf.pdf"));
        QProcess p;
        p.start(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), file, qdf});
        p.waitForFinished(60000);
        QByteArray out;
        for (const QByteArray &line : Bytes(qdf).split('\n'))
            if (!line.contains("/CreationDate") && !line.contains("/ID ["))
                out += line + '\n';
        return out;
    }
    static QByteArray Tool(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(120000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    }
    // The page as pdftoppm draws it (grey PGM), and its words as pdftotext reads them.
    static QByteArray Render(const QString &file)
    {
        return Tool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-gray"), file});
    }
    static QString Words(const QString &file)
    {
        return QString::fromUtf8(Tool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")})).simplified();
    }
    // The fonts pdffonts lists, and how many of them are not embedded.
    static std::pair<int, int> FontsAndNotEmbedded(const QString &file)
    {
        const QList<QByteArray> lines = Tool(QStringLiteral("pdffonts"), {file}).split('\n');
        if (lines.size() < 2)
            return {0, 0};
        const qsizetype emb = lines.at(0).indexOf("emb");
        int fonts = 0, bare = 0;
        for (const QByteArray &line : lines.mid(2))
            if (!line.trimmed().isEmpty()) {
                ++fonts;
                bare += line.mid(emb, 3) != "yes";
            }
        return {fonts, bare};
    }
    // Every font program of the file (decoded), in the order of its objects.
    static QByteArray FontPrograms(const QString &file)
    {
        std::unique_ptr<PdfDocument> doc = PdfDocument::Open(file);
        QByteArray programs;
        if (!doc)
            return programs;
        static const QRegularExpression program(QStringLiteral("/FontFile2 (\\d+) 0 R"));
        for (int n = 1; n <= doc->ObjectCount(); ++n) {
            const QRegularExpressionMatch m = program.match(QString::fromLatin1(doc->ObjectText(n)));
            if (m.hasMatch())
                programs += doc->ObjectText(m.captured(1).toInt()) + "\n--\n";
        }
        return programs;
    }
};

TEST_F(PdfWriterThreadsTest, OneTwoAndEightThreadsWriteTheSamePagesInTheSameOrder)
{
    Rows(25); // three sheets of ten
    const Run one = Output(1);
    ASSERT_EQ(one.Result, OutputResult::Done);
    ASSERT_EQ(one.Files, (QStringList{"labels - 001.pdf", "labels - 002.pdf", "labels - 003.pdf"}));
    EXPECT_EQ(one.Actions, (QStringList{"1/3", "2/3", "3/3"}));
    // The texts are text in an embedded font, as on one thread.
    const QByteArray first = Plain(QDir(one.Folder).filePath(one.Files.first()));
    EXPECT_TRUE(first.contains("/FontFile2"));
    EXPECT_TRUE(first.contains("DejaVuSerif-Bold"));
    for (const int threads : {2, 8}) {
        const Run many = Output(threads);
        EXPECT_EQ(many.Result, OutputResult::Done) << threads;
        EXPECT_EQ(many.Files, one.Files) << threads;
        EXPECT_EQ(many.Actions, one.Actions) << threads;
        // The same pages: drawn alike, the same words. (Their bytes differ:
        // a file of a batch has the font subset of its whole batch.)
        for (const QString &name : one.Files) {
            const QByteArray a = Render(QDir(one.Folder).filePath(name));
            ASSERT_FALSE(a.isEmpty());
            EXPECT_TRUE(a == Render(QDir(many.Folder).filePath(name))) << threads << " threads: " << name.toStdString();
            EXPECT_EQ(Words(QDir(many.Folder).filePath(name)), Words(QDir(one.Folder).filePath(name)))
                << threads << " threads: " << name.toStdString();
        }
    }
    EXPECT_EQ(tools.ProducedFiles.size(), 3);
}

// Twelve sheets whose labels use letters of their own, on four writer
// threads, in each PDF format: the sheets share the fonts their thread
// embedded once for its batch, yet every file is a standalone PDF (qpdf
// finds nothing, every font embedded, its words readable) that draws as the
// same sheet written straight into a file of its own.
TEST_F(PdfWriterThreadsTest, SheetsOfABatchShareTheirFontsAndEachFileStandsAlone)
{
    std::vector<QStringList> rows;
    for (int r = 1; r <= 120; ++r) // sheet k: "A1".."A10", "B11".."B20", ...
        rows.push_back({QString::number(r), QStringLiteral("%1%2").arg(QChar(u'A' + (r - 1) / 10)).arg(r)});
    FillList(rows);
    struct Case {
        std::uint8_t Format;
        const char *Name;
    };
    for (const Case &c : {Case{0, "PDF 1.4"}, Case{1, "PDF 1.5, object streams"}, Case{2, "PDF/A-1b"}}) {
        SCOPED_TRACE(c.Name);
        options->PdfOptions.OUTPUTFORMAT = c.Format;
        QDir(root.filePath(QStringLiteral("threads-1"))).removeRecursively();
        QDir(root.filePath(QStringLiteral("threads-4"))).removeRecursively();
        const Run straight = Output(1);
        const Run batched = Output(4);
        ASSERT_EQ(straight.Result, OutputResult::Done);
        ASSERT_EQ(batched.Result, OutputResult::Done);
        ASSERT_EQ(straight.Files.size(), 12);
        ASSERT_EQ(batched.Files, straight.Files);
        QSet<QByteArray> straightFonts, batchedFonts;
        for (int k = 0; k < 12; ++k) {
            const QString name = straight.Files.at(k);
            SCOPED_TRACE(name.toStdString());
            const QString file = QDir(batched.Folder).filePath(name);
            const QString alone = QDir(straight.Folder).filePath(name);
            QString check;
            EXPECT_TRUE(QpdfCheck(file, &check)) << check.toStdString();
            const auto [fonts, bare] = FontsAndNotEmbedded(file);
            EXPECT_EQ(fonts, FontsAndNotEmbedded(alone).first);
            EXPECT_GE(fonts, 2);
            EXPECT_EQ(bare, 0);
            const QString words = Words(file);
            EXPECT_TRUE(words.contains(QStringLiteral("%1%2").arg(QChar(u'A' + k)).arg(10 * k + 1))) << words.toStdString();
            EXPECT_EQ(words, Words(alone));
            const QByteArray drawn = Render(file);
            ASSERT_FALSE(drawn.isEmpty());
            EXPECT_TRUE(drawn == Render(alone)) << "drawn as the sheet written alone";
            // What the format asks of every file.
            const QByteArray plain = Plain(file), plainAlone = Plain(alone);
            EXPECT_TRUE(plain.startsWith(plainAlone.left(8))) << plain.left(8).toStdString();
            for (const char *key : {"/Metadata", "/OutputIntents", "/Title", "/Creator"})
                EXPECT_EQ(plain.contains(key), plainAlone.contains(key)) << key;
            EXPECT_EQ(Bytes(file).contains("/ObjStm"), c.Format == 1);
            straightFonts.insert(FontPrograms(alone));
            batchedFonts.insert(FontPrograms(file));
        }
        // Written alone each sheet has its own subsets; in batches, one set
        // a writer thread at most.
        EXPECT_EQ(straightFonts.size(), 12);
        EXPECT_LE(batchedFonts.size(), 4);
    }
}

TEST_F(PdfWriterThreadsTest, CancelKeepsTheFinishedSheetsWholeAndNothingElse)
{
    Rows(55); // six sheets
    for (const int threads : {1, 8}) {
        const Run r = Output(threads, 3);
        EXPECT_EQ(r.Result, OutputResult::Cancelled) << threads;
        EXPECT_EQ(r.Actions, (QStringList{"1/6", "2/6", "3/6"})) << threads;
        // The sheets finished before the Cancel, no staged or partial file.
        EXPECT_EQ(r.Files, (QStringList{"labels - 001.pdf", "labels - 002.pdf", "labels - 003.pdf"})) << threads;
        for (const QString &name : r.Files) {
            QString check;
            EXPECT_TRUE(QpdfCheck(QDir(r.Folder).filePath(name), &check)) << threads << ": " << check.toStdString();
        }
    }
}

// A sheet a writer thread cannot write (its staged file gone to a folder
// that is not there, as a full folder fails it) ends the run with a
// failure while the sheets drawn after it are still in the writers' hands:
// no staged file of the run stays in the PDF folder.
TEST_F(PdfWriterThreadsTest, AFailedSheetLeavesNoStagedFileBehind)
{
    Rows(55); // six sheets
    struct Restore {
        ~Restore()
        {
            SetSheetWriterHook(nullptr);
            SetTemporaryMadeHook(nullptr);
        }
    } restore;
    std::mutex mutex;
    QStringList staged; // the sheets' staged files, as the run makes them
    const auto stagedSheet = [&](int k) {
        std::lock_guard lock(mutex);
        return k < staged.size() ? staged.at(k) : QString();
    };
    const auto exists = [](const QString &name) {
        struct stat st {};
        return ::lstat(QFile::encodeName(name).constData(), &st) == 0;
    };
    const auto isLink = [](const QString &name) {
        struct stat st {};
        return ::lstat(QFile::encodeName(name).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    };
    const auto waitFor = [](const std::function<bool()> &state) {
        while (!state())
            QThread::usleep(200);
    };
    SetTemporaryMadeHook([&](const QString &temporary) {
        if (!QFileInfo(temporary).fileName().startsWith(QLatin1String(".labels - ")))
            return;
        int count = 0;
        {
            std::lock_guard lock(mutex);
            staged << temporary;
            count = int(staged.size());
        }
        // The third sheet is drawn once the first has failed.
        if (count == 3)
            waitFor([&] { return isLink(stagedSheet(0)); });
    });
    SetSheetWriterHook([&](std::int32_t number, const QString &file) {
        if (number == 1) {
            waitFor([&] { return !stagedSheet(2).isEmpty(); });
            QFile::remove(file);
            QFile::link(root.filePath(QStringLiteral("nowhere/sheet.pdf")), file);
        } else {
            // Until the run has seen the failure (its file dropped).
            waitFor([&] { return !exists(stagedSheet(0)); });
        }
    });
    const Run r = Output(2);
    EXPECT_EQ(r.Result, OutputResult::Failed);
    EXPECT_EQ(Boxes(98007), 1) << "no earlier file of its name";
    EXPECT_TRUE(r.Files.filter(QStringLiteral(".ludex-")).isEmpty()) << r.Files.join(u' ').toStdString();
    EXPECT_FALSE(r.Files.contains(QStringLiteral("labels - 001.pdf")));
}

// Two sheets fail on the writer threads, the later one noticed first: the
// message names the first sheet that failed, the one the written files end
// before.
TEST_F(PdfWriterThreadsTest, TheMessageNamesTheFirstSheetThatFailed)
{
    Rows(55); // six sheets
    struct Restore {
        ~Restore()
        {
            SetSheetWriterHook(nullptr);
            SetTemporaryMadeHook(nullptr);
        }
    } restore;
    std::mutex mutex;
    QStringList staged; // the sheets' staged files, as the run makes them
    const auto stagedSheet = [&](int k) {
        std::lock_guard lock(mutex);
        return k < staged.size() ? staged.at(k) : QString();
    };
    const auto exists = [](const QString &name) {
        struct stat st {};
        return ::lstat(QFile::encodeName(name).constData(), &st) == 0;
    };
    // Only a guard against a hang: each state comes once the run gets there.
    const auto waitFor = [](const std::function<bool()> &state) {
        for (int i = 0; i < 600000 && !state(); ++i)
            QThread::usleep(100);
        EXPECT_TRUE(state()) << "the run never got there";
    };
    std::atomic<bool> fourthTaken{false}, thirdFailed{false};
    SetTemporaryMadeHook([&](const QString &temporary) {
        if (!QFileInfo(temporary).fileName().startsWith(QLatin1String(".labels - ")))
            return;
        int count = 0;
        {
            std::lock_guard lock(mutex);
            staged << temporary;
            count = int(staged.size());
        }
        // The fifth sheet is drawn once the third has failed: its writer has
        // taken the fourth.
        if (count == 5)
            waitFor([&] { return fourthTaken.load(); });
    });
    const auto failSheet = [this](const QString &file) {
        QFile::remove(file);
        QFile::link(root.filePath(QStringLiteral("nowhere/sheet.pdf")), file);
    };
    SetSheetWriterHook([&](std::int32_t number, const QString &file) {
        if (number == 2) {
            // Until the run has seen the third sheet's failure (its file dropped).
            waitFor([&] { return thirdFailed.load() && !exists(stagedSheet(2)); });
            failSheet(file);
        } else if (number == 3) {
            failSheet(file);
            thirdFailed = true;
        } else if (number == 4) {
            fourthTaken = true;
        }
    });
    const Run r = Output(2);
    EXPECT_EQ(r.Result, OutputResult::Failed);
    ASSERT_EQ(notifier.count(), 1u);
    const QString told = notifier.last().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("(98007)"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("labels - 002.pdf"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("labels - 003.pdf"))) << told.toStdString();
    // The sheet before it was written; neither failed sheet stands there.
    EXPECT_TRUE(r.Files.contains(QStringLiteral("labels - 001.pdf")));
    EXPECT_FALSE(r.Files.contains(QStringLiteral("labels - 002.pdf")));
    EXPECT_FALSE(r.Files.contains(QStringLiteral("labels - 003.pdf")));
}

// Yes to the numbering question over five earlier files, then the second
// of three sheets fails on a writer thread while the third is in the
// writers' hands: no sheet after the failed one is placed, the earlier
// files whose names no new file took come back, and the messages name the
// failed sheet by its file (not its hidden staged file), the file written
// and where the earlier files are.
TEST_F(PdfWriterThreadsTest, NoSheetAfterAFailedOneIsPlacedAndTheEarlierFilesOfFreeNamesComeBack)
{
    Rows(25); // three sheets
    InstallPdfOutput();
    OutputState().PdfNumberingCheck = 1;
    struct Restore {
        QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
        ~Restore()
        {
            SetSheetWriterHook(nullptr);
            SetTemporaryMadeHook(nullptr);
            qputenv("HOME", home);
            if (data.isNull())
                qunsetenv("XDG_DATA_HOME");
            else
                qputenv("XDG_DATA_HOME", data);
        }
    } restore;
    qputenv("HOME", root.path().toUtf8());
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());
    const QString trash = root.filePath(QStringLiteral("xdg/Trash/files"));
    const QString folder = root.filePath(QStringLiteral("threads-2"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QStringList earlier;
    for (int n = 1; n <= 5; ++n) {
        earlier << QStringLiteral("labels - %1.pdf").arg(n, 3, 10, QLatin1Char('0'));
        QFile f(QDir(folder).filePath(earlier.last()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n% earlier " + earlier.last().toUtf8());
    }
    const auto earlierBytes = [](const QString &name) { return "%PDF-1.4\n% earlier " + name.toUtf8(); };
    std::mutex mutex;
    int staged = 0; // the sheets' staged files, as the run makes them
    const QRegularExpression sheet(QStringLiteral("^\\.labels - \\d{3}\\.pdf\\.ludex-"));
    SetTemporaryMadeHook([&](const QString &temporary) {
        if (sheet.match(QFileInfo(temporary).fileName()).hasMatch()) {
            std::lock_guard lock(mutex);
            ++staged;
        }
    });
    SetSheetWriterHook([&](std::int32_t number, const QString &file) {
        if (number != 2)
            return;
        // Fails once the third sheet is staged, so that it is drawn and
        // handed to the writers before the run sees the failure.
        for (int i = 0; i < 600000; ++i) {
            {
                std::lock_guard lock(mutex);
                if (staged >= 3)
                    break;
            }
            QThread::usleep(100);
        }
        QFile::remove(file);
        QFile::link(root.filePath(QStringLiteral("nowhere/sheet.pdf")), file);
    });
    notifier.clear();
    notifier.answer(MessageButton::Yes);
    const Run r = Output(2);
    EXPECT_EQ(r.Result, OutputResult::Failed);
    EXPECT_EQ(r.Files, earlier) << r.Files.join(u'|').toStdString();
    EXPECT_NE(Bytes(QDir(folder).filePath(earlier.at(0))), earlierBytes(earlier.at(0))) << "this output's first sheet";
    for (const QString &name : earlier.mid(1))
        EXPECT_EQ(Bytes(QDir(folder).filePath(name)), earlierBytes(name)) << "the earlier file is back: " << name.toStdString();
    EXPECT_EQ(QDir(trash).entryList(QDir::Files), earlier.mid(0, 1)) << "only the file whose name the new sheet took";
    ASSERT_EQ(notifier.count(), 3u);
    EXPECT_EQ(Boxes(45016), 1);
    const QString failure = notifier.boxes().at(1).text;
    EXPECT_TRUE(failure.startsWith(QStringLiteral("(98007)"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QDir::toNativeSeparators(QDir(folder).filePath(earlier.at(1))) + u':')) << failure.toStdString();
    EXPECT_FALSE(failure.contains(QStringLiteral(".ludex-"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("(98010)")) && failure.contains(earlier.at(0))) << failure.toStdString();
    EXPECT_FALSE(failure.contains(earlier.at(2))) << failure.toStdString();
    const QString where = notifier.last().text;
    EXPECT_TRUE(where.startsWith(QStringLiteral("(98011)"))) << where.toStdString();
    EXPECT_TRUE(where.contains(QDir::toNativeSeparators(folder))) << where.toStdString();
    EXPECT_TRUE(where.contains(QStringLiteral("(98012)")) && where.contains(earlier.at(0))) << where.toStdString();
}

// A text as long as its text-list row, for the page that follows it.
class VariablePageSizeTest : public PdfOutputTest {
protected:
    TBMObject *text = nullptr;
    void SetUp() override
    {
        PdfOutputTest::SetUp();
        LoadShippedSettings(QStringLiteral(LUDEX_SOURCE_DIR));
        ASSERT_FALSE(HasFatalFailure());
        options->PdfOptions.OUTPUTFILENAME = QStringLiteral("unbenannt.pdf");
        options->PdfOptions.OutputDir = out;
        options->PdfOptions.CREATESUBFOLDER = false;
        options->CreatePrintData = false;
        options->CreateCutData = false;
        options->DirTemp = root.filePath(QStringLiteral("temp"));
        InstallTrueTypeHooks();
        // The letters measured as the program measures them: a row's extent
        // is where its laid-out letters end.
        TrueTypeMeasureHooks.CharAdvance = TrueTypeCharAdvance;
        InstallVariableObjectHooks();
        VariableObjectServices.CopyCountOfText = [](const TBMObject &o) { return CopyCountOfText(o); };
        VariableObjectServices.TextForCopy = [](TBMObject &o, std::int32_t n) { return TextForCopy(o, n); };
        // Only the text: the box of the fixture would reach into every page.
        while (CurrentJob->Count() > 1)
            CurrentJob->DeleteObject(CurrentJob->Count() - 1);
        std::unique_ptr<TBMObject> t = BlackText(QStringLiteral("DejaVu Sans"), 0, 500, 500, QString());
        t->TextFlags.Include(0);
        TColumnSettings columns;
        columns.Columns = QStringLiteral("1");
        WriteColumnSettings(*t, columns);
        text = t.get();
        CurrentJob->AddObject(std::move(t));
        FillList({{"1", "MMMMMMMMMM"}, {"2", ""}, {"3", "II"}});
        panel.range = PrintRange::All;
    }
    void TearDown() override
    {
        PainterHooks = TPainterHooks();
        TrueTypeMeasureHooks = TTrueTypeMeasureHooks();
        VariableObjectServices = TVariableObjectServices();
        PdfOutputTest::TearDown();
    }
    static double PdfinfoWidthMm(const QString &file)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        p.waitForFinished(30000);
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
        const QRegularExpressionMatch m = size.match(info);
        return m.hasMatch() ? m.captured(1).toDouble() * 25.4 / 72.0 : -1;
    }
};

TEST_F(VariablePageSizeTest, ARowReachingEightyMillimetresGetsAPageThatWideAndAnEmptyRowNone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    // Moved so that row 1's texts end at 80 mm.
    ApplyTextListToJob(*CurrentJob, 1, 3, 0);
    const std::int32_t reach = RowTextExtent(1);
    ASSERT_GT(reach, 0);
    text->XL += 8000 - reach;
    text->XR += 8000 - reach;
    ASSERT_EQ(RowTextExtent(1), 8000);
    EXPECT_EQ(RowTextExtent(2), 0);
    const std::int32_t shortRow = RowTextExtent(3);
    ASSERT_GT(shortRow, 0);
    ASSERT_LT(shortRow, 8000);
    LoadLayout(SheetMatrix);
    const std::int32_t margins = SheetMatrix.LeftBorder + SheetMatrix.RightBorder;
    const TPrinterLayout layoutBefore = CurrentJob->PrinterLayout;
    const std::int32_t plateBefore = CurrentJob->Plate().Width;
    panel.startValue = QStringLiteral("4");
    panel.lastValue = QStringLiteral("9");

    const TVariablePageResult r = PrintWithVariablePageSize();
    EXPECT_EQ(r.Result, OutputResult::Done);
    EXPECT_EQ(r.Printed, 2);
    // Rows 1 and 3, each a file of its own at its own width.
    const QStringList files = Pdfs(out);
    ASSERT_EQ(files, (QStringList{"Unbenannt - 001.pdf", "Unbenannt - 002.pdf"}))
        << "written: " << files.join(u' ').toStdString();
    EXPECT_EQ(r.Written.ToList(), (QStringList{File(files.at(0)), File(files.at(1))}));
    EXPECT_NEAR(PdfinfoWidthMm(File(files.at(0))), (8000 + margins) / 100.0, 0.5);
    EXPECT_NEAR(PdfinfoWidthMm(File(files.at(1))), (shortRow + margins) / 100.0, 0.5);
    // Everything as it was.
    EXPECT_EQ(CurrentJob->PrinterLayout.MaterialWidth, layoutBefore.MaterialWidth);
    EXPECT_EQ(CurrentJob->Plate().Width, plateBefore);
    EXPECT_EQ(panel.range, PrintRange::All);
    EXPECT_EQ(panel.startValue, QStringLiteral("4"));
    EXPECT_EQ(panel.lastValue, QStringLiteral("9"));
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_FALSE(options->CreatePrintData);
}

// Every row is measured and printed on its own: the run reads each text's
// line quantities a bounded number of times a row, not the whole list's.
TEST_F(VariablePageSizeTest, EveryRowReadsItsTextsQuantitiesNotTheWholeLists)
{
    const int rows = 60;
    std::vector<QStringList> list;
    for (int r = 1; r <= rows; ++r)
        list.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
    FillList(list);
    const std::int64_t before = SheetQuantityReads();
    const TVariablePageResult r = PrintWithVariablePageSize();
    EXPECT_EQ(r.Result, OutputResult::Done);
    EXPECT_EQ(r.Printed, rows);
    EXPECT_LE(SheetQuantityReads() - before, 3 * rows);
}

} // namespace
} // namespace lx::test
