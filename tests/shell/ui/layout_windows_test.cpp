// The plate dialog, the layout wizard, the layout-template and the
// matrix-template dialogs on the running program. With LUDEX_SHOT_DIR set,
// each window is also saved there as a picture for looking at.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

#include "editor/group_operations.h"
#include "files/material_file.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/color_choice_dialog.h"
#include "settings/program_option.h"
#include "shell/layout_template_dialog.h"
#include "shell/layout_wizard_dialog.h"
#include "shell/plate_dialog.h"
#include "shell/start_dialog.h"
#include "shell/template_open_dialog.h"
#include "shell/template_preview.h"
#include "output/output_device.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::OnModal;

namespace {

// Drives the plate dialog, the layout wizard and the two template dialogs through the main window
// and compares the current job before and after OK or Cancel. A handler for each dialog is set up
// before the command that opens it, because that command returns only once the dialog is closed.
// The handler works the dialog's widgets, and the test body then checks the job. Lengths in the
// job are in hundredths of a millimetre, while the dialogs take and show millimetres. Settings and
// template files must be written before the program is started.
void Shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    // QPixmap::save does not create folders, so the folder is made first.
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The parameter is the LANGUAGE value written to the settings, 1 for English and 2 for German, so
// each test runs once per language.
class LayoutWindows : public test::ShellTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The shipped material database beside the program.
        const QDir shipped(QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(QStringLiteral("Material")));
        QDir(programDir).mkpath(QStringLiteral("Material"));
        // QFile::copy does not overwrite and returns false if the target exists. A fatal failure
        // in SetUp makes the test framework skip the test body.
        for (const QString &f : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(f), QDir(programDir).filePath(QStringLiteral("Material/") + f)));
        // This replaces the whole settings text. It ends with a line break so that a test can
        // append a further section. The plate starts at 20000 by 10000, which is 200 by 100 mm.
        settings = "[PROGRAM]\r\nNEWDLG=0\r\nSHOWMATERIALLAYOUTSETUP=0\r\nLANGUAGE=" + QByteArray::number(GetParam())
                   + "\r\n[OBJDEF]\r\nPLATEWIDTH=20000\r\nPLATEHEIGHT=10000\r\n";
    }
    // Becomes the end of the picture names, so the run in one language does not overwrite the
    // pictures of the other.
    QString lang() const { return GetParam() == 2 ? QStringLiteral("de") : QStringLiteral("en"); }
};

} // namespace

TEST_P(LayoutWindows, NewJobThroughPlateDialogAndWizard)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->resize(1200, 800);
    form->show();

    // The empty plate: the plate dialog; a text that is no number is refused
    // and nothing is applied; then 150 mm wide with material 1, colour 2.
    bool refused = false;
    OnModal<TNewDialog>([&](TNewDialog *start) {
        Shot(start, "start_dialog_" + lang());
        start->NewTBXButton->click();
    });
    OnModal<TPlateDialog>([&](TPlateDialog *dialog) {
        Shot(dialog, "plate_format_" + lang());
        dialog->PageControl->setCurrentIndex(1);
        Shot(dialog, "plate_comments_" + lang());
        // The costing entry that ends the material list is in the user's language.
        QComboBox *materials = dialog->MaterialTypeComboBox;
        ASSERT_GT(materials->count(), 1);
        EXPECT_EQ(materials->itemText(materials->count() - 1),
                  GetParam() == 2 ? QStringLiteral("Materialcode Auftragswesen") : QStringLiteral("Material code for orders"));
        dialog->PageControl->setCurrentIndex(0);
        dialog->EqualMarginEdit->setText(QStringLiteral("x"));
        dialog->OKButton->click();
        // This has to be read while the dialog is open, because the second OK below changes the
        // same values. Refused means that the dialog stayed, exactly one message came and the
        // plate kept the 20000 from the settings.
        refused = dialog->isVisible() && notifier.count() == 1 && CurrentJob->Plate().Width == 20000;
        dialog->EqualMarginEdit->setText(QStringLiteral("5"));
        dialog->BreiteEdit->setText(QStringLiteral("150"));
        dialog->MaterialColorComboBox->setCurrentIndex(1);
        // Qt does not emit activated when code sets the index, so the handler is called here
        // directly, as for a user's choice.
        dialog->MaterialColorComboBoxChange(1);
        dialog->OKButton->click();
    });
    form->NewJob();
    EXPECT_TRUE(refused);
    EXPECT_EQ(CurrentJob->Plate().Width, 15000);
    // The margin of 5 mm becomes the plate's left inner edge, 5 * 100 = 500.
    EXPECT_EQ(CurrentJob->Plate().UXL, 500);
    // The combo box counts from 0 and the job from 1, so index 1 gives colour 2.
    EXPECT_EQ(CurrentJob->MaterialColor, 2);
    EXPECT_EQ(CurrentJob->JobInfo.value(5), QStringLiteral("Hellblau/Weiss"));
    // OK also carries the new width over into the program options, not only into the job.
    EXPECT_EQ(ProgramOptions->PlateWidth, 15000);

    // The layout wizard: three rows, finished on the rows page.
    OnModal<TNewDialog>([&](TNewDialog *start) { start->LayoutButton->click(); });
    OnModal<TLayoAs>([&](TLayoAs *wizard) {
        Shot(wizard, "wizard_page1_" + lang());
        wizard->NextButton->click();
        QLineEdit *rows = wizard->Edit(WizardField::AnzRow);
        rows->setFocus();
        // With the old text selected, the typed 3 replaces it instead of being added to it.
        rows->selectAll();
        QTest::keyClicks(rows, QStringLiteral("3"));
        Shot(wizard, "wizard_page2_" + lang());
        wizard->NextButton->click();
        Shot(wizard, "wizard_page3_" + lang());
        wizard->NextButton->click();
        Shot(wizard, "wizard_page4_" + lang());
        wizard->PreviousButton->click();
        wizard->PreviousButton->click();
        // The wizard went from page 1 to 4 and two steps back, so this is page 2 with the rows.
        // The layout can be created from here without going through the later pages again.
        ASSERT_TRUE(wizard->CreateButton->isEnabled());
        wizard->CreateButton->click();
    });
    form->NewJob();
    // Each of the three rows gives one text group.
    EXPECT_EQ(CountTextGroups(*CurrentJob), 3);
    EXPECT_EQ(CurrentJob->LayoutWizardUsed, 1);
    EXPECT_EQ(CurrentJob->LayoutLineCount, 3);
    // Lets the pending paint events run, so that the picture shows the finished layout.
    QTest::qWait(50);
    Shot(form.get(), "main_after_wizard_" + lang());
}

TEST_P(LayoutWindows, LayoutTemplateSearchAndOk)
{
    auto form = Start();
    ASSERT_TRUE(form);
    CurrentJob->MaterialType = 1;
    // Starts on colour 1, so that the colour 2 expected at the end can only come from the dialog.
    CurrentJob->MaterialColor = 1;
    CurrentJob->JobInfo = QStringList{"Kunde", "Datum", "Mat", "Preis"};
    OnModal<TLayoutDatabaseDialog>([&](TLayoutDatabaseDialog *dialog) {
        dialog->SearchForMaterialCodeEdit->setFocus();
        QTest::keyClicks(dialog->SearchForMaterialCodeEdit, QStringLiteral("blau"));
        // Return in the search field has to start the search and must not press OK, hence the
        // check that the dialog is still visible.
        QTest::keyClick(dialog->SearchForMaterialCodeEdit, Qt::Key_Return);
        EXPECT_TRUE(dialog->isVisible());
        // The search text is found inside the name: "blau" matches "Hellblau/Weiss".
        EXPECT_EQ(dialog->MaterialColorComboBox->currentText(), QStringLiteral("Hellblau/Weiss"));
        Shot(dialog, "layout_template_" + lang());
        dialog->OKButton->click();
    });
    form->RunCommand(QStringLiteral("MaterialClick"));
    EXPECT_EQ(CurrentJob->MaterialColor, 2);
    // Only the first four entries are compared: OK must leave these texts of the user as they
    // were.
    EXPECT_EQ(CurrentJob->JobInfo.mid(0, 4), (QStringList{"Kunde", "Datum", "Mat", "Preis"}));
}

namespace {

// A template: 300 x 200 mm sheet, 90 x 40 mm plate; the template folder in
// the settings.
void WriteSchild90Template(const QString &folder, QByteArray &settings,
                           const std::function<void(TBMJob &)> &adjust = {})
{
    QDir().mkpath(folder);
    settings += "[DIR]\r\nTEMPLATE=" + folder.toUtf8() + "\r\n";
    {
        TBMJob t;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 9000;
        plate->Height = 4000;
        t.AddObject(std::move(plate));
        t.MaterialType = 2;
        t.MaterialColor = 1;
        // The lowest byte is red: 0x3060C0 is red C0, green 60, blue 30. The pixel count in the
        // multi-matrix test looks for qRgb(0xC0, 0x60, 0x30), so both must be changed together.
        t.SurfaceColor = 0x3060C0;
        t.PrinterLayout.MaterialWidth = 30000;
        t.PrinterLayout.MaterialLength = 20000;
        t.PrinterLayout.BorderLeft = t.PrinterLayout.BorderRight = 1000;
        t.PrinterLayout.ColDistance = 500;
        t.PrinterLayout.RowDistance = 500;
        // Runs last, so a test can override any value set above. An empty function is skipped.
        if (adjust)
            adjust(t);
        WriteMaterialFile(t, QDir(folder).filePath(QStringLiteral("Schild90.lqt")));
    }
}

} // namespace

TEST_P(LayoutWindows, MatrixTemplatePreviewsAndLoadsOnlyOnOk)
{
    WriteSchild90Template(QDir(root.path()).filePath(QStringLiteral("templates")), settings);
    auto form = Start();
    ASSERT_TRUE(form);
    const std::int32_t before = CurrentJob->Plate().Width;
    // Opens the dialog once and closes it with OK or Cancel. It expects the job still at its
    // starting width, so it cannot be used again after an OK.
    const auto pick = [&](bool ok) {
        OnModal<TOpenTemplateDlg>([&, ok](TOpenTemplateDlg *dialog) {
            ASSERT_EQ(dialog->TemplateListBox->count(), 1);
            // No template is selected yet, so the labels hold only the dashes.
            EXPECT_EQ(dialog->PageSizeLabel->text(), QStringLiteral("---"));
            dialog->TemplateListBox->setCurrentRow(0);
            EXPECT_EQ(dialog->LabelSizeLabel->text(), QStringLiteral("90.00 mm x 40.00 mm"));
            EXPECT_EQ(dialog->MaterialTypeLabel->text(), QStringLiteral("Aluminium eloxiert"));
            EXPECT_EQ(CurrentJob->Plate().Width, before) << "a click changes nothing yet";
            Shot(dialog, "matrix_template_" + lang());
            (ok ? dialog->OKButton : dialog->CancelButton)->click();
        });
        form->RunCommand(QStringLiteral("OpenTemplate"));
    };
    // Cancel goes first, because after OK the width is 9000 and an unchanged job could no longer
    // be told apart.
    pick(false);
    EXPECT_EQ(CurrentJob->Plate().Width, before);
    pick(true);
    EXPECT_EQ(CurrentJob->Plate().Width, 9000);
    EXPECT_EQ(CurrentJob->MaterialType, 2);
}

// A template of a 700 x 700 mm multi-matrix sheet with a grid of 2 x 3
// sheets, on a job with the multi-matrix switches on (the template does not
// hold them, nor the steps): the sheet is drawn six times.
TEST_P(LayoutWindows, MatrixTemplatePreviewShowsTheMultiMatrixSheet)
{
    WriteSchild90Template(QDir(root.path()).filePath(QStringLiteral("templates")), settings, [](TBMJob &t) {
        TPrinterLayout &l = t.PrinterLayout;
        l.MultiMatrixWidth = 70000;
        l.MultiMatrixLength = 70000;
        l.MatrixPerPageX = 2;
        l.MatrixPerPageY = 3;
    });
    auto form = Start();
    ASSERT_TRUE(form);
    TPrinterLayout &l = CurrentJob->PrinterLayout;
    SetMultiMatrixSwitch(l, true);
    SetAutoGridSwitch(l, true);
    // Steps of 350 and 220 mm leave room for the 300 x 200 mm sheet. Two across end at 350 + 300 =
    // 650 mm and three down at 2 * 220 + 200 = 640 mm, both within the 700 mm, so no copy covers
    // another.
    CurrentJob->MatrixTextList1 = QStringList{"35000"};
    CurrentJob->MatrixTextList2 = QStringList{"22000"};
    QImage shown;
    OnModal<TOpenTemplateDlg>([&](TOpenTemplateDlg *dialog) {
        dialog->TemplateListBox->setCurrentRow(0);
        shown = dialog->PrevTemplatePaintBox->Picture();
        Shot(dialog, "matrix_template_multi_" + lang());
        dialog->OKButton->click();
    });
    form->RunCommand(QStringLiteral("OpenTemplate"));
    ASSERT_FALSE(shown.isNull());
    ASSERT_EQ(CurrentJob->Plate().Width, 9000);
    // Counts the pixels in the template's plate colour, as a measure of how many plates are drawn.
    const auto copies = [](const QImage &image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0xC0, 0x60, 0x30);
        return n;
    };
    // After OK the job holds the template, so drawing the job at the same size must give the very
    // picture the dialog showed before.
    EXPECT_EQ(shown, DrawTemplatePreview(*CurrentJob, shown.size()));
    SetAutoGridSwitch(l, false);
    // With the grid off and one position set, the sheet is drawn a single time, which gives the
    // pixel count for one copy.
    l.MultiMatrixPos = 1;
    const int once = copies(DrawTemplatePreview(*CurrentJob, shown.size()));
    // Without this check a picture with no plate at all would pass below, as 0 equals 6 * 0.
    ASSERT_GT(once, 0);
    EXPECT_EQ(copies(shown), 6 * once);
}

TEST_P(LayoutWindows, PlateBorderColourAndBackgroundPictureComeInOnOk)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString picture = QDir(root.path()).filePath(QStringLiteral("hintergrund.bmp"));
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(picture, "BMP"));
    // Answers the colour question with green without opening a window. The chooser is shared by
    // the whole program, so the previous one is put back at the end.
    const ColorChooser previous = SetColorChooser([](std::int32_t, QWidget *) { return std::int32_t(0x00FF00); });
    // Cancel comes first: once OK has set the picture, the job's bitmap would no longer be empty
    // while the dialog is open.
    for (const bool ok : {false, true}) {
        fileDialogs.choose(picture);
        OnModal<TPlateDialog>([&, ok](TPlateDialog *dialog) {
            dialog->ChangeBorderLineColorButton->click();
            dialog->LoadBackgroundPicButton->click();
            EXPECT_TRUE(dialog->UseBackgroundPicCheck->text().contains(QStringLiteral("hintergrund.bmp")));
            dialog->UseBackgroundPicCheck->setChecked(true);
            EXPECT_TRUE(CurrentJob->BackgroundBitmap.isNull()) << "the picture waits for OK";
            (ok ? dialog->OKButton : dialog->CancelButton)->click();
        });
        form->RunCommand(QStringLiteral("PlateSettings"));
        EXPECT_EQ(CurrentJob->BackgroundBitmap.isNull(), !ok);
        EXPECT_EQ(CurrentJob->EngraveBorderColor, ok ? 0x00FF00 : 0);
        EXPECT_EQ(CurrentJob->BackgroundVisible, ok ? 1 : 0);
    }
    EXPECT_EQ(CurrentJob->BackgroundBitmap.size(), QSize(8, 6));
    // The job keeps the bare file name, without the folder it was loaded from.
    EXPECT_EQ(CurrentJob->BackgroundFileName, QStringLiteral("hintergrund.bmp"));
    EXPECT_EQ(fileDialogs.last().Name, QStringLiteral("ImportOpenDialog"));
    SetColorChooser(previous);
}

INSTANTIATE_TEST_SUITE_P(Languages, LayoutWindows, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 2 ? "German" : "English"; });
