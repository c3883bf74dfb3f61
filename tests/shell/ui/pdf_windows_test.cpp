// The placeholder tool and the object menu's "PDF ändern" on the running
// main window, and the document centre behind F1.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/dimensioning_dialog.h"
#include "pdf/help_doc_center_dialog.h"
#include "pdf/pdf_fixtures.h"
#include "pdf/placeholder_dialog.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

// Drives the running main window through commands that open a modal window and checks the job,
// options or notices afterwards. Each test calls Start first, then hands OnModal a step before
// issuing the command, because the step has to work on the dialog while the command is still
// waiting for it. The step ends by closing the dialog, which lets the command return, and values
// captured inside it are checked after that.
class PdfWindowsTest : public ShellTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. If the PDF fixtures could not be made, the fatal failure
        // here keeps the test body from running and shows their error text.
        ShellTest::SetUp();
        ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    }
};

TEST_F(PdfWindowsTest, ThePlaceholderToolMakesAnObjectThatThePopupEdits)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(PDFTools);
    const int before = CurrentJob->Count();
    const QString label = PdfFixtures::Get().Path("label_100x50");

    // A click: the page's own size, fixed.
    OnModal<TPlaceHolderDlg>([&](TPlaceHolderDlg *d) {
        EXPECT_EQ(d->PDFSizeOptionComboBox->currentIndex(), 1);
        EXPECT_FALSE(d->PDFSizeOptionComboBox->isEnabled());
        d->FileNameEdit->setText(label);
        d->OKButton->click();
    });
    // The rectangle is only 40 by 30 units of 0.01 mm, so the 10000 by 5000 checked below can only
    // come from the page.
    form->Zeichenflaeche()->Tools().Hooks.RunPlaceholderDialog(TRectL{2000, 3000, 2040, 3030}, true);
    ASSERT_EQ(CurrentJob->Count(), before + 1);
    // This reference is used to the end of the test, so the edits below must change this object in
    // place.
    TBMObject &object = CurrentJob->Items(CurrentJob->Count() - 1);
    EXPECT_EQ(object.FontType, FontKind::PdfPage);
    EXPECT_EQ(object.PDFData.FileName, label);
    EXPECT_NEAR(object.Width, 10000, 2) << "the label page is 100 x 50 mm";
    EXPECT_NEAR(object.Height, 5000, 2);

    // Marked, the popup's "PDF ändern" opens the dialog on it.
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkObject(object);
    QMenu *popup = form->PopupMenu(QStringLiteral("ObjectPopupMenu"));
    ASSERT_TRUE(popup);
    // Sent by hand since the menu is never really shown; the action's enabled state is read only
    // after it.
    emit popup->aboutToShow();
    QAction *edit = form->Action(QStringLiteral("EditPDFObjPMenuItem"));
    ASSERT_TRUE(edit && edit->isEnabled());
    int frameWidth = 0;
    OnModal<TPlaceHolderDlg>([&](TPlaceHolderDlg *d) {
        EXPECT_EQ(d->FileNameEdit->text(), label);
        EXPECT_TRUE(d->PDFSizeOptionComboBox->isEnabled()) << "no click this time";
        frameWidth = d->FrameWidth;
        d->RotatePDFComboBox->setCurrentIndex(1);
        d->OKButton->click();
    });
    edit->trigger();
    // The frame width was read before the turn, 10000, and turning swaps the sides, so it now
    // equals the object's height.
    EXPECT_EQ(frameWidth, object.Height) << "the frame before the turn";
    // Rotation is not the list index: index 1 was chosen and 2 is stored.
    EXPECT_EQ(object.PDFData.Rotation, 2);
    EXPECT_NEAR(object.Width, 5000, 2) << "turned by 90°";
    EXPECT_NEAR(object.Height, 10000, 2);

    // Cancel changes nothing.
    OnModal<TPlaceHolderDlg>([](TPlaceHolderDlg *d) {
        d->RotatePDFComboBox->setCurrentIndex(0);
        d->CancelButton->click();
    });
    edit->trigger();
    EXPECT_EQ(object.PDFData.Rotation, 2);
}

TEST_F(PdfWindowsTest, F1OpensTheDocumentCentre)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // Without this flag the test would pass even if the window never appeared, as the checks
    // inside the step would simply not run.
    bool opened = false;
    OnModal<THelpDocCenter>([&](THelpDocCenter *w) {
        opened = true;
        EXPECT_EQ(w->DocComboBox->itemText(0), Text(40516)) << "no DOCS folder here";
        // The folders it reads are named: the user's and the program's.
        EXPECT_FALSE(w->DocsFolderLabel->isHidden());
        for (const QString &dir : {UserDataDir(), programDir})
            EXPECT_TRUE(w->DocsFolderLabel->text().contains(QDir::toNativeSeparators(QDir(dir).filePath("DOCS"))))
                << w->DocsFolderLabel->text().toStdString();
        w->reject();
    });
    notifier.clear();
    form->RunCommand(QStringLiteral("DocumentCenter"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(PdfWindowsTest, DimensioningOpensTheWindowAndTheViewEndsWithIt)
{
    auto form = Start();
    ASSERT_TRUE(form);
    bool opened = false;
    OnModal<TDimensioningDlg>([&](TDimensioningDlg *w) {
        opened = true;
        // The button must switch dimensioning on first; otherwise the check after closing would
        // prove nothing about closing switching it off.
        w->RefreshDimensioningButton->click();
        EXPECT_TRUE(ProgramOptions->DimensioningActive);
        w->reject();
    });
    notifier.clear();
    form->RunCommand(QStringLiteral("Dimensioning"));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(ProgramOptions->DimensioningActive);
    EXPECT_EQ(notifier.count(), 0u) << "no later-window notice";
}

} // namespace
} // namespace lx::test
