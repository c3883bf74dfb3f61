// The two views of the drawing surface in the started program: the sheet
// page of the shown sign with its number edit, back to the single sign,
// and the raster output window of the engraving menu.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

#include "editor/drawing_surface_widget.h"
#include "settings/program_texts.h"
#include "machines/engraver_setup_dialog.h"
#include "machines/raster_output_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "model/job_file_test_support.h"
#include "printers/marker_heads.h"
#include "printers/matrix_preview.h"
#include "render/paint_flags.h"
#include "shell/matrix_preview_view.h"
#include "shell/later_services.h"
#include "shell/print_panel_view.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"

namespace lx::test {
namespace {

// Presses the sheet and single-sign buttons of a started form, and the commands behind two
// engraving windows, and checks what the program holds and shows afterwards. The tests call Start
// first and then change the global job, output state, marker or text list, since the buttons read
// these globals and not arguments. TwelvePerSheet gives four of the tests one known layout, so
// that page and sign numbers can be worked out by hand. Surface supplies the painted picture,
// which serves as evidence of what is shown and also as a step that makes the program paint.
class MatrixPreviewViewTest : public ShellTest {
protected:
    // 50 x 25 mm labels on 150 x 100 mm: 12 on a sheet.
    static void TwelvePerSheet()
    {
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        // Lengths are in hundredths of a millimetre, so 5000 stands for 50 mm. Size and far edge
        // are set together because the plate keeps both.
        plate.Width = plate.XR = 5000;
        plate.Height = plate.YR = 2500;
        // 15000 / 5000 gives 3 labels across and 10000 / 2500 gives 4 down. Borders and gaps are
        // not touched here, so the 12 holds only while they leave room for it.
        job.PrinterLayout.MaterialWidth = 15000;
        job.PrinterLayout.MaterialLength = 10000;
        // The blue part comes first in this colour value: 0xC0FFFF is red FF, green FF, blue C0,
        // the light yellow that the pixel search looks for as qRgb(0xFF, 0xFF, 0xC0).
        job.SurfaceColor = 0xC0FFFF;
    }
    static QImage Surface(TForm1 &form) { return SurfaceImage(form); }
};

TEST_F(MatrixPreviewViewTest, PageAndSignNumbersAcrossBothViews)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    TwelvePerSheet();
    // The page numbers below are worked out from 12 signs to a sheet, so a different layout has to
    // end the test here.
    ASSERT_EQ(MatrixLabelsPerSheet(), 12);
    QLabel *label = PresentSignNoLabel(*form);
    // Both views share this one edit: it holds a sign number in the single view and a page number
    // in the sheet view, and the label's text changes with it.
    QLineEdit *edit = PresentSignNoEdit(*form);
    ASSERT_TRUE(label && edit);
    EXPECT_EQ(label->text(), Text(30571));
    QAction *matrix = form->Action(QStringLiteral("OnScreenMatrixPreviewButton"));
    QAction *single = form->Action(QStringLiteral("OnScreenSingleSignPreviewButton"));
    ASSERT_TRUE(matrix && single);
    EXPECT_TRUE(single->isChecked());

    // Sign 13 is the first one on the second sheet, (13 - 1) / 12 + 1 = 2, which is why the edit
    // must read 2 after the switch.
    OutputState().PresentSignNo = 13;
    matrix->trigger();
    EXPECT_TRUE(PaintFlags.MatrixPreviewShown);
    EXPECT_TRUE(matrix->isChecked());
    EXPECT_FALSE(single->isChecked());
    EXPECT_EQ(label->text(), Text(30572));
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    EXPECT_FALSE(form->Action(QStringLiteral("SelectallTBXItem"))->isEnabled());
    // The surface shows the sheet: the material colour, which the single view does not show.
    const QImage sheet = Surface(*form);
    int material = 0;
    // One pixel in sixteen is looked at, so 100 hits stand for about 1600 pixels of material, far
    // more than a stray line would give.
    for (int y = 0; y < sheet.height(); y += 4)
        for (int x = 0; x < sheet.width(); x += 4)
            material += sheet.pixel(x, y) == qRgb(0xFF, 0xFF, 0xC0) ? 1 : 0;
    EXPECT_GT(material, 100);
    EXPECT_EQ(CurrentJob->Count(), 1); // the copies are gone again
    // A preview borrows the job for its copies but must not leave the program marked as printing.
    EXPECT_FALSE(PaintFlags.OutputRunning.Load());

    // A page entry moves to the first sign of that page: (3 - 1) * 12 + 1 = 25. The exit handler
    // is called directly, so no focus change is needed.
    edit->setText(QStringLiteral("3"));
    PresentSignNoEditExit(*form);
    EXPECT_EQ(OutputState().PresentSignNo, 25);
    // Text that is no number leaves the present sign as it was.
    edit->setText(QStringLiteral("drei"));
    PresentSignNoEditExit(*form);
    EXPECT_EQ(OutputState().PresentSignNo, 25);

    // The same position now reads as sign 25 and no longer as page 3, and the 7 entered below is
    // taken as a sign number without conversion.
    single->trigger();
    EXPECT_FALSE(PaintFlags.MatrixPreviewShown);
    EXPECT_TRUE(single->isChecked());
    EXPECT_EQ(label->text(), Text(30571));
    EXPECT_EQ(edit->text(), QStringLiteral("25"));
    EXPECT_TRUE(form->Action(QStringLiteral("SelectallTBXItem"))->isEnabled());
    edit->setText(QStringLiteral("7"));
    PresentSignNoEditExit(*form);
    EXPECT_EQ(OutputState().PresentSignNo, 7);
}

// In marker mode the sheet button shows the label on the marker material
// with both heads; the single-sign button puts the job back as it was.
TEST_F(MatrixPreviewViewTest, MarkerModeEntersAndLeavesTheMaterialLayout)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    TwelvePerSheet();
    // The reference is used to the end of the test, so entering and leaving the layout must change
    // this job in place.
    TBMJob &job = *CurrentJob;
    job.OutputMode = OutputMode::Marker;
    auto rect = std::make_unique<TBMObject>();
    rect->Kind = ObjectKind::Rectangle;
    rect->XL = 100;
    rect->YL = 200;
    rect->XR = 1100;
    rect->YR = 1200;
    rect->Width = rect->Height = 1000;
    rect->AnchorPos = 1;
    rect->UpdateAnchorPoint();
    rect->FillColor = TColor(Marker->Head2Color);
    rect->UseFillColor = 1;
    rect->UseLineColor = 1; // a black line: split to both heads
    job.AddObject(std::move(rect));
    Marker->LabelWidth = 5000;
    Marker->LabelLength = 2500;
    Marker->BaseMode = 1;
    Surface(*form); // painted once, as the user sees it: generated points are there
    // The snapshot covers the plate at index 0 as well as the rectangle, and has to be taken after
    // the paint above, or the generated points would later count as a difference.
    QJsonArray before;
    for (int i = 0; i < job.Count(); ++i)
        before.append(ObjectJson(job[i]));
    // Held as a copy, because the marker layout writes its own material size into the job's
    // layout.
    const TPrinterLayout layout = job.PrinterLayout;

    form->Action(QStringLiteral("OnScreenMatrixPreviewButton"))->trigger();
    EXPECT_TRUE(MainMaterialLayoutView().Shown);
    EXPECT_EQ(job.PrinterLayout.MaterialWidth, 2 * Marker->HeadSize);
    // The job held two objects before, the plate and the rectangle, so a count above 2 shows that
    // the layout added its own.
    EXPECT_GT(job.Count(), 2); // the fill's copy and the base
    if (const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR"); !shots.isEmpty())
        Surface(*form).save(QDir(shots).filePath(QStringLiteral("marker-material-layout.png")));
    // Pressing the button again while the layout is up must not store the layout as the state to
    // go back to; the comparison after leaving would show it.
    form->Action(QStringLiteral("OnScreenMatrixPreviewButton"))->trigger();
    EXPECT_TRUE(MainMaterialLayoutView().Shown);

    form->Action(QStringLiteral("OnScreenSingleSignPreviewButton"))->trigger();
    EXPECT_FALSE(MainMaterialLayoutView().Shown);
    // Painted again so that both snapshots are taken in the same state, with the generated points
    // present.
    Surface(*form);
    QJsonArray after;
    for (int i = 0; i < job.Count(); ++i)
        after.append(ObjectJson(job[i]));
    EXPECT_TRUE(SameJson(after, before));
    EXPECT_TRUE(job.PrinterLayout == layout);

    // Outside marker mode the sheet button leaves the job alone.
    job.OutputMode = OutputMode::Printers;
    form->Action(QStringLiteral("OnScreenMatrixPreviewButton"))->trigger();
    EXPECT_FALSE(MainMaterialLayoutView().Shown);
    form->Action(QStringLiteral("OnScreenSingleSignPreviewButton"))->trigger();
}

TEST_F(MatrixPreviewViewTest, TheSingleViewBringsTheWholeTextListBackForTheSelectionRange)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TwelvePerSheet();
    TTextListGrid &g = TextList();
    // Row 0 carries the heading and rows 1 to 3 the texts r1 to r3, numbered in column 0.
    g.SetSize(2, 4);
    g.SetCell(1, 0, QStringLiteral("A"));
    for (int r = 1; r <= 3; ++r) {
        g.SetCell(0, r, QString::number(r));
        g.SetCell(1, r, QStringLiteral("r%1").arg(r));
    }
    // The saved whole list starts out equal to the grid, and the selection view starts switched
    // off, so the row count taken below is that of the whole list.
    TLSaveList() = g;
    SelectionViewActive = false;
    MarkTextListRow(2);
    const int rows = TextList().RowCount();
    SetTextListSelectionView(true);
    ASSERT_LT(TextList().RowCount(), rows);
    OutputServices().PanelRef().SetRange(PrintRange::Selection);
    form->Action(QStringLiteral("OnScreenMatrixPreviewButton"))->trigger();
    EXPECT_EQ(PresentSignNoEdit(*form)->text(), QStringLiteral("1")); // marked rows: sign 1
    EXPECT_EQ(OutputState().PresentSignNo, 1);
    form->Action(QStringLiteral("OnScreenSingleSignPreviewButton"))->trigger();
    EXPECT_FALSE(SelectionViewActive);
    EXPECT_EQ(TextList().RowCount(), rows);
    OutputServices().PanelRef().SetRange(PrintRange::All);
}

TEST_F(MatrixPreviewViewTest, TheRasterOutputWindowOpensWithoutWaiting)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->Action(QStringLiteral("PrintHPGLGridTBXItem"))->trigger();
    // The trigger returning at all shows that the window does not wait; it is then found by its
    // object name among the form's children.
    auto *dialog = form->findChild<TRasterOutputDlg *>(QStringLiteral("RasterOutputDlg"));
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), Text(39000));
    dialog->CloseButton->click();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(MatrixPreviewViewTest, PrinterSetupOfEngravingOpensTheMachineSettings)
{
    auto form = Start();
    ASSERT_TRUE(form);
    CurrentJob->OutputMode = OutputMode::Engraving;
    CurrentJob->Plate().EngraveParams.START = 0;
    // The answer has to be set up before the call, which does not return until the dialog is
    // closed. Cancel must drop the start point 4 already picked in the box: the result is true,
    // the output counts as cancelled and START stays 0.
    OnModal<TEngraverSetupDialog>([](TEngraverSetupDialog *w) {
        w->StartPointComboBox->setCurrentIndex(4);
        w->CancelButton->click();
    });
    EXPECT_TRUE(SetupPrinterAndMarker(false));
    EXPECT_TRUE(OutputState().OutputCancelled);
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.START, 0);
    OnModal<TEngraverSetupDialog>([](TEngraverSetupDialog *w) {
        w->StartPointComboBox->setCurrentIndex(4);
        w->OKButton->click();
    });
    // OK gives false, takes over the 4 and also clears the cancelled mark left by the first call.
    EXPECT_FALSE(SetupPrinterAndMarker(false));
    EXPECT_FALSE(OutputState().OutputCancelled);
    EXPECT_EQ(CurrentJob->Plate().EngraveParams.START, 4);
}

// With LUDEX_SHOT_DIR set, the main window in the matrix view, in German and English.
TEST_F(MatrixPreviewViewTest, MainWindowInThePreviewInBothLanguages)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->resize(1200, 800);
    form->show();
    TwelvePerSheet();
    if (QToolBar *t = form->Toolbar(QStringLiteral("MatrixToolbar")))
        t->show();
    OutputState().PresentSignNo = 1;
    form->Action(QStringLiteral("OnScreenMatrixPreviewButton"))->trigger();
    for (const auto &[language, name] : {std::pair{GermanLanguage, "de"}, std::pair{EnglishLanguage, "en"}}) {
        // A plain copy is made because a C++17 lambda cannot capture a structured binding.
        const int chosen = language;
        LanguagePropertyDialog().SetLanguageChooser([chosen](int) { return chosen; });
        ASSERT_TRUE(LanguagePropertyDialog().SelectLanguage());
        // The sheet view stays on through both changes, so the label has to follow the language
        // without another press of the button.
        EXPECT_EQ(PresentSignNoLabel(*form)->text(), Text(30572));
        // The label was compared with the text table only; the literal words show that the table
        // itself has changed language.
        EXPECT_EQ(Text(30572), language == GermanLanguage ? QStringLiteral(" Seite: ") : QStringLiteral(" Page: "));
        const QImage shot = Surface(*form);
        EXPECT_FALSE(shot.isNull());
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty())
            form->grab().save(QDir(dir).filePath(QStringLiteral("matrix-preview-main-window-%1.png").arg(name)));
    }
    form->Action(QStringLiteral("OnScreenSingleSignPreviewButton"))->trigger();
}

} // namespace
} // namespace lx::test
