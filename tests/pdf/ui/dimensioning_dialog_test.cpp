// The dimensioning window as the user meets it, on the shipped settings,
// with the program's German and English texts.
#include "pdf/dimensioning_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "pdf/pdf_object_painter.h"
#include "pdf/pdf_renderer.h"
#include "pdf/pdf_tools.h"
#include "pdf/ui/window_shot.h"
#include "render/dimension_lines.h"
#include "render/painter.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/xlsx_test_workbook.h"

namespace lx::test {
namespace {

// Each test starts from the shipped settings, the German texts and one fixed plate. The hooks, the
// sheet matrix and the sketch opener are reached outside the fixture object, so TearDown has to
// reset what SetUp puts there, or the next test would inherit it.
class DimensioningDialogTest : public OutputFixture {
protected:
    // The painter hook returns this member's address, so it must live until TearDown has cleared
    // the hooks.
    TPDFTools tools;
    // Paths handed to the sketch opener, in order; recording them replaces opening a viewer.
    QStringList opened;

    void SetUp() override
    {
        OutputFixture::SetUp();
        LoadShippedSettings(QStringLiteral(LUDEX_SOURCE_DIR));
        // A fatal gtest failure leaves only the function it occurs in, so without this check the
        // set-up would run on with settings that did not load.
        if (HasFatalFailure())
            return;
        // Both folders lie under the test's own root; the template folder is created here because
        // a test writes its legend workbook into it.
        options->DirTemp = root.filePath(QStringLiteral("temp"));
        options->DirTemplate = root.filePath(QStringLiteral("templates"));
        QDir().mkpath(options->DirTemplate);
        LanguagePropertyDialog().SetShowTextIds(false);
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        InstallPdfPainterHooks([this] { return &tools; });
        InstallDimensionLineHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        // With 100 units per millimetre the plate is 10000 / 100 = 100 mm wide and 50 mm high, on
        // material of 300 by 200 mm. The sketch test later looks for that width as "100.00".
        CurrentJob->UnitFactor = 100;
        CurrentJob->Plate().Width = CurrentJob->Plate().XR = 10000;
        CurrentJob->Plate().Height = CurrentJob->Plate().YR = 5000;
        CurrentJob->PrinterLayout.MaterialWidth = 30000;
        CurrentJob->PrinterLayout.MaterialLength = 20000;
        SketchOpener() = [this](const QString &file) { opened << file; };
    }
    void TearDown() override
    {
        // The opener and the tools hook both capture this fixture, so they are dropped before it
        // is destroyed.
        SketchOpener() = nullptr;
        PdfPaintHooks = TPdfPaintHooks();
        PainterHooks = TPainterHooks();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
};

TEST_F(DimensioningDialogTest, OpensOnTheOptionsAndLiveChangesStayWithoutOk)
{
    TDimensioningDlg dialog;
    dialog.show();
    EXPECT_TRUE(dialog.CreateLabelSketchRadioButton->isChecked());
    EXPECT_EQ(dialog.DIMLinePosEdit->text(), QStringLiteral("3.00"));
    EXPECT_EQ(dialog.DIMTextHeightPosEdit->text(), QStringLiteral("2.00"));
    EXPECT_EQ(dialog.DIMTextHeightPos2Edit->text(), QStringLiteral("1.00"));
    EXPECT_TRUE(dialog.DIMTextHeightPosEdit->isVisible());
    EXPECT_FALSE(dialog.DIMTextHeightPos2Edit->isVisible());
    EXPECT_EQ(dialog.DrawingBorderBottomEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.PDFBorderLabel->text(), QStringLiteral("Kein Rahmen gewählt."));
    EXPECT_EQ(dialog.DimModeComboBox->currentIndex(), 0);
    EXPECT_TRUE(dialog.DimGraphicObjCheckBox->isChecked());

    // Each control stores at once.
    dialog.DIMLinePosEdit->setText(QStringLiteral("5.5"));
    // Setting the text alone does not stand for leaving the field; the leave check does, and it
    // stores 5.5 mm as 5.5 * 100 = 550.
    EXPECT_TRUE(RunLeaveCheck(dialog.DIMLinePosEdit));
    EXPECT_EQ(options->DimLinePos, 550);
    dialog.DimPlateRadiusCheckBox->click();
    EXPECT_TRUE(options->DimPlateRadius);
    // Qt emits activated only for a user's choice, so the test emits it itself. Entry 2 is stored
    // as mode 3: the option is not the bare list index.
    emit dialog.DimModeComboBox->activated(2);
    EXPECT_EQ(options->DimMode, 3);
    dialog.DrawingBorderBottomEdit->setText(QStringLiteral("12"));
    EXPECT_TRUE(RunLeaveCheck(dialog.DrawingBorderBottomEdit));
    EXPECT_EQ(options->DimBottomBorder, 1200);
    // A length that is no number names its field and stores nothing.
    dialog.DIMArrowSizeEdit->setText(QStringLiteral("zwei"));
    EXPECT_FALSE(RunLeaveCheck(dialog.DIMArrowSizeEdit));
    // Fatal, because the next line reads the last notification and needs one to exist.
    ASSERT_GE(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Pfeilgröße"))) << notifier.last().text.toStdString();
    EXPECT_EQ(options->DimArrowSize, 200);
    dialog.RefreshDimensioningButton->click();
    EXPECT_TRUE(options->DimensioningActive);
    dialog.hide();

    // The material sketch shows its own text size.
    dialog.CreateMaterialSketchRadioButton->click();
    dialog.show();
    // Clicked again now that the window is shown: isVisible is false for every child of a hidden
    // window, so the two checks below mean something only after show().
    dialog.CreateMaterialSketchRadioButton->click();
    EXPECT_FALSE(dialog.DIMTextHeightPosEdit->isVisible());
    EXPECT_TRUE(dialog.DIMTextHeightPos2Edit->isVisible());

    // Closed without OK: what was stored stays; the view is off.
    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(options->DimLinePos, 550);
    EXPECT_EQ(options->DimMode, 3);
    EXPECT_TRUE(options->DimPlateRadius);
    EXPECT_FALSE(options->DimensioningActive);
}

TEST_F(DimensioningDialogTest, OkReadsEveryLengthFirstAndRefusesNoNumbers)
{
    TDimensioningDlg dialog;
    dialog.show();
    dialog.DIMLinePosEdit->setText(QStringLiteral("7"));
    // A number followed by a unit is refused too. The field before it holds a valid 7, yet its
    // option must stay at 300: one bad length keeps all of them from being stored.
    dialog.DIMObjLinePosEdit->setText(QStringLiteral("7 mm"));
    // This changes the index without emitting activated, so the paper size can reach the options
    // only through accept().
    dialog.PaperSizeComboBox->setCurrentIndex(3);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Abstand"))) << notifier.last().text.toStdString();
    EXPECT_EQ(options->DimLinePos, 300);
    EXPECT_EQ(options->DimPaperSize, 0);
    dialog.DIMObjLinePosEdit->setText(QStringLiteral("4"));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(options->DimLinePos, 700);
    EXPECT_EQ(options->DimObjLinePos, 400);
    EXPECT_EQ(options->DimPaperSize, 3);
}

TEST_F(DimensioningDialogTest, LegendFromTheTemplatesAndASketchThatOpens)
{
    // Columns carry the paper and orientation in their headings. Grid rows follow these rows,
    // heading included: four entries give a row count of 5, and the "#date" entry is row 3.
    ASSERT_TRUE(WriteTestWorkbook(LegendWorkbook(options->DirTemplate, true), {
        {"Schlüssel", "I-A4-H", "X-A4-H", "Y-A4-H", "T-A4-H", "b-A4-H", "h-A4-H"},
        {"firma", "Muster GmbH", "20", "250", "4", "", ""},
        {"#memo", "", "110", "240", "3", "80", "30"},
        {"#date", "", "20", "260", "4", "", ""},
        {"zeichner", "", "20", "270", "4", "", ""},
    }));
    options->DimUseDrawingFrame = true;
    TDimensioningDlg dialog;
    const QString target = root.filePath(QStringLiteral("Skizze.pdf"));
    // Replaces the file dialog; an empty string counts as cancelled.
    dialog.ChooseTarget = [&] { return target; };
    dialog.show();
    ASSERT_EQ(dialog.PDFLegendGrid->rowCount(), 5);
    EXPECT_EQ(dialog.PDFLegendGrid->item(1, 1)->text(), QStringLiteral("Muster GmbH"));
    EXPECT_EQ(dialog.PDFLegendGrid->item(3, 0)->text(), QStringLiteral("Datum"));
    EXPECT_EQ(dialog.MemoXEdit->text(), QStringLiteral("110"));
    EXPECT_EQ(dialog.MemoHeightEdit->text(), QStringLiteral("30"));
    dialog.PDFLegendGrid->item(3, 1)->setText(QStringLiteral("13.12.2026"));
    dialog.PDFLegendGrid->item(4, 1)->setText(QStringLiteral("Meier"));
    // Another paper reloads: a typed text stays, the "#" keys start empty again.
    dialog.PaperSizeComboBox->setCurrentIndex(1);
    emit dialog.PaperSizeComboBox->activated(1);
    EXPECT_EQ(options->DimPaperSize, 1);
    dialog.PaperSizeComboBox->setCurrentIndex(0);
    emit dialog.PaperSizeComboBox->activated(0);
    EXPECT_EQ(dialog.PDFLegendGrid->item(4, 1)->text(), QStringLiteral("Meier"));
    EXPECT_EQ(dialog.PDFLegendGrid->item(3, 1)->text(), QString());
    // The reload emptied the date, so it is typed anew, with another day, which shows that the
    // sketch takes the current cell.
    dialog.PDFLegendGrid->item(3, 1)->setText(QStringLiteral("14.12.2026"));
    dialog.UseDrawingMemoCheckBox->click();
    dialog.DimTextMemo->setPlainText(QStringLiteral("Bohrungen entgraten"));

    dialog.CreatePDFSketchButton->click();
    // The message reads the last notification only if there is one, as a failure may come without
    // any.
    ASSERT_EQ(opened, QStringList{target}) << (notifier.count() ? notifier.last().text.toStdString() : "");
    EXPECT_TRUE(options->DimensioningActive); // the label sketch shows the view until the window closes
    std::unique_ptr<PdfRenderer> pdf = PdfRenderer::Open(target);
    ASSERT_TRUE(pdf);
    QStringList texts;
    for (const PdfTextBox &t : pdf->TextBoxes(1))
        texts << t.text;
    // The list lookup matches whole text boxes, hence single words such as "Muster" instead of
    // "Muster GmbH".
    for (const char *word : {"Muster", "14.12.2026", "Meier", "Bohrungen", "100.00"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(word))) << word << " in " << texts.join(' ').toStdString();
    // Cancelled: nothing is made or opened.
    dialog.ChooseTarget = [] { return QString(); };
    dialog.CreatePDFSketchButton->click();
    EXPECT_EQ(opened.size(), 1);
    dialog.reject();

    Shot(dialog, QStringLiteral("dimensioning-de"));
    UseProgramLanguage(LanguagePropertyDialog(), EnglishLanguage);
    // The dialog already exists when the language changes, so its texts must be set again; the
    // button text at the end confirms it.
    dialog.Translate();
    dialog.PageControl->setCurrentIndex(1);
    Shot(dialog, QStringLiteral("dimensioning-en-frame"));
    dialog.PageControl->setCurrentIndex(0);
    Shot(dialog, QStringLiteral("dimensioning-en"));
    dialog.PageControl->setCurrentIndex(2);
    Shot(dialog, QStringLiteral("dimensioning-en-memo"));
    EXPECT_EQ(dialog.CreatePDFSketchButton->text(), QStringLiteral("PDF - create sketch"));
}

} // namespace
} // namespace lx::test
