// The pages of a job in the started program: "<" and ">" of the sheet
// toolbar and F4, F5, F6 move through the text-list rows as pages; the lock
// commands of the placeholders.
#include <QAction>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "editor/editor_state.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/program_prop_dialog.h"
#include "settings/program_option.h"
#include "output/output_state.h"
#include "render/paint_flags.h"
#include "shell/job_pages_view.h"
#include "shell/matrix_preview_view.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

namespace lx::test {
namespace {

class JobPagesViewTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // JobPages is shared by the whole program, so a page reached in one test would carry over
        // into the next without this fresh value.
        JobPages() = TJobPages{};
    }
    // Three pages; row 1 carries the list's designation and date.
    static void ThreePages()
    {
        // Row 0 holds no page, so four rows make pages 1 to 3. Inserting at RowCount appends, and
        // the loop adds nothing if the rows are there already.
        while (TextList().RowCount() < 4)
            InsertTextListRow(TextList().RowCount());
        SetTextListCell(1, 1, QStringLiteral("Liste Halle 3"));
        SetTextListCell(2, 1, QStringLiteral("14.12.2026"));
    }
    // Hands the key straight to the form's handler, so the result does not depend on which widget
    // has the focus. The return value tells whether the form took the key.
    static bool Key(TForm1 &form, int key)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        return form.FormKeyDown(event);
    }
    static QString Shown(TForm1 &form) { return PresentSignNoEdit(form)->text(); }
};

TEST_F(JobPagesViewTest, StepsThroughThePagesAndAppendsOnlyWhenAsked)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ThreePages();
    ASSERT_EQ(TextList().RowCount(), 4);
    QAction *previous = form->Action(QStringLiteral("MatrixPreviousButton"));
    QAction *next = form->Action(QStringLiteral("MatrixNextButton"));
    ASSERT_TRUE(previous && next);

    // On the first page the step back has nowhere to go and must stay on 1.
    previous->trigger();
    EXPECT_EQ(JobPages().CurrentPage, 1);
    EXPECT_EQ(Shown(*form), "1");

    next->trigger();
    // The page number is kept in several places besides JobPages. They have to move together, or
    // the edit, the output and the painted objects would show different pages.
    EXPECT_EQ(JobPages().CurrentPage, 2);
    EXPECT_EQ(OutputState().PresentSignNo, 2);
    EXPECT_EQ(PaintFlags.CurrentTextRow, 2) << "the surface paints page 2's objects";
    EXPECT_EQ(CurrentSignNumber, 2);
    EXPECT_EQ(Shown(*form), "2");
    EXPECT_TRUE(Key(*form, Qt::Key_F6));
    EXPECT_EQ(Shown(*form), "3");
    EXPECT_EQ(notifier.count(), 0u);

    // Behind the last page: No keeps page 3 and the rows.
    notifier.answer(MessageButton::No);
    next->trigger();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(45034));
    EXPECT_EQ(JobPages().CurrentPage, 3);
    EXPECT_EQ(TextList().RowCount(), 4);
    notifier.answer(MessageButton::Yes);
    next->trigger();
    EXPECT_EQ(JobPages().CurrentPage, 4);
    // Page 4 is row 4, which with row 0 makes five rows.
    EXPECT_EQ(TextList().RowCount(), 5);
    EXPECT_EQ(Shown(*form), "4");
    // The text-list tab is shown: the new row stays empty.
    EXPECT_TRUE(TextList().Cell(1, 4).isEmpty());

    EXPECT_TRUE(Key(*form, Qt::Key_F4));
    EXPECT_EQ(Shown(*form), "3");
    // A page typed into the edit is where the next step starts.
    PresentSignNoEdit(*form)->setText("1");
    PresentSignNoEditExit(*form);
    next->trigger();
    EXPECT_EQ(JobPages().CurrentPage, 2);

    // F5: a new page behind the last, with the list's designation and date.
    EXPECT_TRUE(Key(*form, Qt::Key_F5));
    EXPECT_EQ(TextList().RowCount(), 6);
    EXPECT_EQ(JobPages().CurrentPage, 5);
    EXPECT_EQ(TextList().Cell(1, 5), "Liste Halle 3");
    EXPECT_EQ(TextList().Cell(2, 5), "14.12.2026");
}

TEST_F(JobPagesViewTest, LockAndUnlockThePlaceholders)
{
    auto form = Start();
    ASSERT_TRUE(form);
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    // This flag is what sets the two objects apart for the lock command: the one with it gets
    // locked, the PDF page without it does not.
    header->TextFlags.Include(1);
    header->Marked = 1;
    auto pdf = std::make_unique<TBMObject>();
    pdf->Kind = ObjectKind::DataHeader;
    pdf->FontType = FontKind::PdfPage;
    pdf->Marked = 1;
    // The job takes over both objects below, so plain pointers are kept for the checks; the
    // unique_ptrs are empty after the move.
    TBMObject *h = header.get();
    TBMObject *p = pdf.get();
    CurrentJob->AddObject(std::move(pdf));
    CurrentJob->AddObject(std::move(header));

    QAction *lock = form->Action(QStringLiteral("PDFLockToCanvasMenuItem"));
    QAction *unlock = form->Action(QStringLiteral("UnlockPlaceHolderTBXItem"));
    ASSERT_TRUE(lock && unlock);
    form->RunCommand(QStringLiteral("LockPdfObject"));
    EXPECT_EQ(h->PDFData.Locked, 1);
    EXPECT_EQ(p->PDFData.Locked, 0) << "a plain PDF object is no placeholder";
    EXPECT_EQ(h->Marked, 0);
    EXPECT_EQ(p->Marked, 0);
    // Locked by hand to show that unlocking reaches further than locking: it clears this object
    // too, although neither object is marked any more.
    p->PDFData.Locked = 1;
    form->RunCommand(QStringLiteral("UnlockPlaceholders"));
    EXPECT_EQ(h->PDFData.Locked, 0);
    EXPECT_EQ(p->PDFData.Locked, 0);
}

class PdfOptionsCommand : public ShippedStartTest {};

TEST_F(PdfOptionsCommand, ShowsTheShippedPartListSettingsAndStoresThem)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(ProgramOptions);
    // Copied before the dialog opens, since its OK overwrites the option.
    const std::int32_t fontSize = ProgramOptions->PdfOptions.POSNOFONTSIZE;
    bool seen = false;
    OnModal<TProgramPropDlg>([&](TProgramPropDlg *d) {
        seen = true;
        EXPECT_EQ(d->windowTitle(), Text(88710));
        // The option is held in hundredths and shown with two decimals, so the 4.5 typed below is
        // stored as 450. The other font size is shown as it is, without scaling.
        EXPECT_EQ(d->PosNoFontSizeEdit->text(), QString::number(fontSize / 100.0, 'f', 2));
        EXPECT_EQ(d->OLFontSizeComboBox->currentText(), QString::number(ProgramOptions->PdfOptions.OLFONTSIZE));
        d->PosNoFontSizeEdit->setText("4.5");
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("PdfOptions"));
    // The checks inside the handler count for nothing if the dialog did not open; this one reports
    // that.
    EXPECT_TRUE(seen);
    EXPECT_EQ(ProgramOptions->PdfOptions.POSNOFONTSIZE, 450);
}

} // namespace
} // namespace lx::test
