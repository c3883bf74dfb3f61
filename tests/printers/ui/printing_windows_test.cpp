/*
 * Runs the print dialog and the full-screen preview against a temporary folder and a single PDF
 * printer. The fixture fills the globals behind these windows (job, options, printer service,
 * language and folder overrides) before a test builds a window, and puts them back or clears them
 * afterwards. Results are read from outside: PDF files through the command-line tools pdfinfo and
 * pdftotext, the preview by scanning its pixels, and messages through the scripted notifier.
 */
#include "printers/full_screen_preview_window.h"
#include "printers/printing_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/printer_service.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Only the PDF printer, and it is the default.
class PdfOnlyPrinters : public PrinterService {
public:
    QStringList PrinterNames() const override { return {QString::fromLatin1(PdfPrinterName)}; }
    QString DefaultPrinterName() const override { return QString::fromLatin1(PdfPrinterName); }
};

class PrintingWindowsTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Owns the options; the global ProgramOptions only borrows the pointer, so it is cleared
    // before this is reset.
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;
    PdfOnlyPrinters printers;
    // The service installed before this test, put back in TearDown because printers dies with the
    // fixture.
    PrinterService *previous = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        // The overrides come before the options are built, so that paths looked up from here on
        // lie under root.
        SetUserConfigDirOverride(root.filePath("config"));
        SetUserDataDirOverride(root.filePath("data"));
        previous = SetPrinterService(&printers);
        options = std::make_unique<TProgramOption>();
        options->PdfOptions.OutputDir = root.filePath("pdf");
        ProgramOptions = options.get();
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        // Hundredths of a millimetre: 200 x 100 mm. The 2:1 shape is what lets the preview test
        // tell a lying plate from a standing one.
        plate->Width = plate->XR = 20000;
        plate->Height = plate->YR = 10000;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->UnitFactor = 100;
        // The base name, Schild, becomes the output folder and the start of both PDF names.
        CurrentJob->FileName = root.filePath("Schild.qxf");
        // The entries go by position: the report prints the first after "Kunde" and the fourth
        // after "Preis".
        CurrentJob->JobInfo = QStringList{"Kunde A", "heute", "Alu", "5 €"};
    }

    void TearDown() override
    {
        CurrentJob.reset();
        ProgramOptions = nullptr;
        options.reset();
        SetPrinterService(previous);
        ResetMessageTexts();
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }

    static QString PdfText(const QString &file)
    {
        QProcess p;
        // The "-" sends the text to standard output, and -layout keeps a caption and its value on
        // one line, which the searches for "Kunde : Kunde A" rely on.
        p.start("pdftotext", {"-layout", file, "-"});
        // Also false when pdftotext cannot be started; the text is then empty.
        EXPECT_TRUE(p.waitForFinished(30000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(PrintingWindowsTest, TheDialogPrintsThePictureAndTheReportOnTheDefaultPrinter)
{
    TPrintingDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drucken"));
    EXPECT_TRUE(dialog.NoScaleRadioButton->isChecked());
    EXPECT_EQ(dialog.PrintSizeEdit->text(), "100");
    dialog.Picture = QImage(200, 100, QImage::Format_RGB32);
    dialog.Picture.fill(Qt::blue);
    dialog.FitToPageRadioButton->setChecked(true);
    dialog.CommentCheckBox->setChecked(true);
    // OK as soon as the dialog shows.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_EQ(dialog.PrinterNameLabel->text(), QString::fromLatin1(PdfPrinterName));
        dialog.OKButton->click();
    });
    // Blocks until the dialog closes, so the click on OK had to be queued beforehand.
    dialog.Execute();
    EXPECT_EQ(notifier.count(), 0u);

    // The PDF printer's files go into a folder named after the job.
    const QString picture = QDir(root.filePath("pdf/Schild")).filePath("Schild - Bild.pdf");
    const QString report = QDir(root.filePath("pdf/Schild")).filePath("Schild - Bericht.pdf");
    ASSERT_TRUE(QFile::exists(picture));
    ASSERT_TRUE(QFile::exists(report));
    // A4, and the report holds the comment lines.
    QProcess info;
    info.start("pdfinfo", {picture});
    ASSERT_TRUE(info.waitForFinished(30000));
    // A4 is 595.28 x 841.89 points. The pattern takes it with or without decimals and with the
    // height cut to 841 or rounded to 842.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("595(\\.\\d*)? x 84[12]")));
    const QString text = PdfText(report);
    EXPECT_TRUE(text.contains("Kunde : Kunde A")) << text.toStdString();
    EXPECT_TRUE(text.contains("Preis : 5 €"));
}

TEST_F(PrintingWindowsTest, APercentageThatIsNoNumberPrintsNothing)
{
    TPrintingDialog dialog;
    dialog.ScaleToRadioButton->setChecked(true);
    dialog.PrintSizeEdit->setText("viel");
    EXPECT_FALSE(dialog.ScaleFactor(19, 28, 10000, 5000).has_value());
    // Counted before PrintBitmap, which works from the same bad percentage and could add a message
    // of its own.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Skalieren:")));
    // Set by hand because Execute, which shows the dialog, is not run here.
    dialog.PrinterName = QString::fromLatin1(PdfPrinterName);
    EXPECT_FALSE(dialog.PrintBitmap());
    EXPECT_FALSE(QDir(root.filePath("pdf")).exists("Schild - Bild.pdf"));

    dialog.PrintSizeEdit->setText("150");
    // A typed percentage is just divided by 100; the page and picture sizes do not enter.
    EXPECT_DOUBLE_EQ(*dialog.ScaleFactor(19, 28, 10000, 5000), 1.5);
    dialog.FitToPageRadioButton->setChecked(true);
    // Taking 10000 x 5000 as hundredths of a millimetre and the page as 19 x 28 cm, the width
    // allows 1.9 and the height 5.6. The expected 1.71 is nine tenths of the smaller.
    EXPECT_DOUBLE_EQ(*dialog.ScaleFactor(19, 28, 10000, 5000), 1.71);
}

TEST_F(PrintingWindowsTest, TextsFollowTheLanguage)
{
    TPrintingDialog dialog;
    TFullScreenPreview preview;
    EXPECT_EQ(dialog.FitToPageRadioButton->text(), QStringLiteral("Auf Seite anpassen"));
    EXPECT_EQ(preview.CloseButton->text(), QStringLiteral("&Schließen"));
    UseProgramLanguage(LanguagePropertyDialog(), 0);
    // Both windows were built with German texts, so this checks that existing windows are
    // relabelled, not just new ones.
    LanguagePropertyDialog().ApplyLanguage();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print"));
    EXPECT_EQ(dialog.FitToPageRadioButton->text(), QStringLiteral("Fit to page"));
    EXPECT_EQ(dialog.GraphicCheckBox->text(), QStringLiteral("Graphic objects"));
    EXPECT_EQ(preview.CloseButton->text(), QStringLiteral("&Close"));
}

// The plate's extent in the picture: the pixels that are not the workspace.
QRect PlateArea(const QImage &image)
{
    // Takes the top left corner as workspace, so the plate must not reach it. A picture of one
    // colour gives an empty rectangle.
    const QRgb workspace = image.pixel(0, 0);
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != workspace)
                r |= QRect(x, y, 1, 1);
    return r;
}

TEST_F(PrintingWindowsTest, ThePreviewShowsATurnedPlateTurnedAndLeavesTheJobAsItWas)
{
    const TScreenFactors before = ScreenFactors;
    // Known values for settings that painting might change for its own use; they are compared
    // again below.
    CurrentJob->ShowTextFrames = 1;
    CurrentJob->ToolSimulation = 0;
    CurrentJob->SurfaceColor = 0xFFFFFF;
    // Must differ from the plate's surface colour, or PlateArea could not tell the two apart.
    options->WorkspaceColor = 0x808080;
    QImage normal = PaintFullScreenPreview(QSize(600, 600));
    ASSERT_FALSE(normal.isNull());
    const QRect wide = PlateArea(normal);
    // The plate is twice as wide as high; asking for more than one and a half times leaves room
    // for rounding and edge pixels. At a height of 250 the width must exceed 375.
    EXPECT_GT(wide.width(), wide.height() * 3 / 2) << wide.width() << "x" << wide.height();

    CurrentJob->PrinterLayout.Orientation = 3;
    const QRect tall = PlateArea(PaintFullScreenPreview(QSize(600, 600)));
    EXPECT_GT(tall.height(), tall.width() * 3 / 2) << tall.width() << "x" << tall.height();

    // The turn may exist only in the picture: swapped sides left in the job would show up here.
    EXPECT_EQ(CurrentJob->Plate().Width, 20000);
    EXPECT_EQ(CurrentJob->Plate().Height, 10000);
    EXPECT_EQ(CurrentJob->ShowTextFrames, 1);
    EXPECT_EQ(CurrentJob->ToolSimulation, 0);
    EXPECT_EQ(ScreenFactors, before);

    // Nothing while an output runs.
    PaintFlags.OutputRunning = true;
    EXPECT_TRUE(PaintFullScreenPreview(QSize(600, 600)).isNull());
    // The flag is global and TearDown does not touch it; left on, it would leave later previews
    // empty.
    PaintFlags.OutputRunning = false;
}

TEST_F(PrintingWindowsTest, EnterOrEscapeClosesThePreview)
{
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TFullScreenPreview preview;
        int closed = 0;
        preview.OnClosed = [&] { ++closed; };
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        // Only a release is sent, with no press before it, so closing has to hang on the release.
        QTest::keyRelease(&preview, key);
        // Exactly one call: closing and hiding must not each report it.
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(preview.isVisible());
    }
}

} // namespace
} // namespace lx::test
