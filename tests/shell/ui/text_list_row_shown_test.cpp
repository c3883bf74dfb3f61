// The row chosen in the text list is the row the drawing surface shows,
// also right after an import that replaced the table: the variable texts
// take the new list's values before the surface draws the row.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "import/convert_text_dialog.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "render/paint_flags.h"
#include "shell_fixture.h"
#include "plate_tool_steps.h"
#include "support/queued_events.h"
#include "texts/column_assignment_dialog.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_grid_view.h"
#include "texts/variable_text_fill.h"

namespace lx::test {
namespace {

// Drives the real main window through a gesture, an import or a job opening and compares the drawn
// surface with a fresh drawing of the expected row. SetUp binds one variable text to column 1 and
// transfers a first list into it, so each test begins with old values that could wrongly stay on
// show. Import and Paste replace the table. The checks grab the surface with Shown before they
// call RowDrawn or ApplyWholeTextListToJob, because these refill the job's texts and would cover
// up a stale value.
class TextListRowShown : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;
    TTextListView *grid = nullptr;
    std::int32_t group = -1;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form = Launch();
        ASSERT_TRUE(form);
        form->resize(1400, 900);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->RunCommand(QStringLiteral("TextContents"));
        grid = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList")));
        ASSERT_TRUE(grid);
        ASSERT_TRUE(QTest::qWaitFor([this] { return grid->isVisible(); }, kWaitMs));

        // A variable text bound to column 1, filled from a first list.
        group = VariableTextToolOnPlate(*form, QRect(QPoint(500, 500), QPoint(8000, 2500)), QStringLiteral("Name"));
        ASSERT_GE(group, 0);
        ObjectSelection->UnmarkAll();
        // Only the new object may be marked when the column window runs, so the marks are cleared
        // first and the object is marked alone.
        ObjectSelection->MarkObject(*Header());
        // The handler is registered before the command runs, because the window is modal and the
        // command returns only after something has closed it.
        OnModal<TSelectLayoutOrder>([](TSelectLayoutOrder *d) {
            d->UseColsEdit->setText(QStringLiteral("1"));
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("LayoutOrder"));
        // The binding lives in the object's Name: "Name" has become "1", the column number typed
        // into the window.
        ASSERT_EQ(Header()->Name, QStringLiteral("1"));
        ObjectSelection->UnmarkAll();
        ASSERT_NO_FATAL_FAILURE(Import(QStringLiteral("Name")));
        form->RunCommand(QStringLiteral("TransferTexts"));
        // Lines counts from 0 while list rows count from 1, so Lines.value(1) is row 2,
        // "Name0002". Row r is found at Lines.value(r - 1) throughout these tests.
        ASSERT_EQ(Header()->Lines.value(1), QStringLiteral("Name0002"));
    }
    void TearDown() override
    {
        // The window goes first, while the state the base fixture set up for it still exists.
        form.reset();
        ShippedStartTest::TearDown();
    }

    TBMObject *Header() const
    {
        // The search runs again on each call, so no pointer is kept across an import or a job
        // opening that may replace objects. It begins at item 1, and a job without a matching
        // object gives nullptr, which callers assert where a test depends on it.
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Group == group)
                return &CurrentJob->Items(i);
        return nullptr;
    }

    // A list of rows "<prefix>0001" .. "<prefix>0004" (or count rows)
    // imported from a file; it replaces the table.
    void Import(const QString &prefix, int count = 4)
    {
        const QByteArray rows = Rows(prefix, count);
        const QString file = QDir(root.path()).filePath(prefix + QStringLiteral(".txt"));
        Write(file, rows);
        // The file choice is queued before the command that asks for it.
        fileDialogs.choose(file);
        OnModal<TConvertTextDialog>([](TConvertTextDialog *d) {
            d->DeleteTextListRadioButton->setChecked(true);
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("LoadTextList"));
        ASSERT_EQ(TextList().Cell(1, 1), prefix + QStringLiteral("0001"));
        // Row 0 holds the captions, so four imported rows give a RowCount of 5. A larger count
        // would mean that the old rows had stayed.
        ASSERT_EQ(TextList().RowCount(), count + 1);
        // Work the import has posted runs here, so it cannot mix with the gesture a test makes
        // next.
        ASSERT_TRUE(RunQueuedEvents());
    }

    // The same rows from the clipboard, replacing the table.
    void Paste(const QString &prefix)
    {
        QApplication::clipboard()->setText(QString::fromUtf8(Rows(prefix, 4)));
        OnModal<TConvertTextDialog>([](TConvertTextDialog *d) {
            d->DeleteTextListRadioButton->setChecked(true);
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("InsertTextList"));
        ASSERT_EQ(TextList().Cell(1, 1), prefix + QStringLiteral("0001"));
        ASSERT_EQ(TextList().RowCount(), 5);
        ASSERT_TRUE(RunQueuedEvents());
    }

    static QByteArray Rows(const QString &prefix, int count)
    {
        QByteArray rows;
        // With prefix "Neu" and r = 3 this adds "Neu0003" and a line end. The prefix differs from
        // list to list, so a value tells which import it came from.
        for (int r = 1; r <= count; ++r)
            rows += prefix.toUtf8() + QByteArray::number(r).rightJustified(4, '0') + "\r\n";
        return rows;
    }

    QString SignEdit() const
    {
        auto *edit = qobject_cast<QLineEdit *>(form->Component(QStringLiteral("PresentSignNoEdit")));
        // A missing edit gives a text that no row number equals, so the comparison fails with a
        // readable value instead of a null access.
        return edit ? edit->text() : QStringLiteral("<none>");
    }

    // The surface with row drawn as the record, whatever the window shows.
    QImage RowDrawn(int row) const
    {
        // Although const, this changes global state: the row stays set in the paint flags and the
        // output state, and the job's texts are refilled. Take any picture of the window's own
        // result beforehand.
        PaintFlags.CurrentTextRow = PaintFlags.ShownTextRow = row;
        OutputState().PresentSignNo = row;
        ApplyWholeTextListToJob();
        return SurfaceImage(*form);
    }

    // The surface as it stands, the events the gesture queued having run.
    QImage Shown() const
    {
        // EXPECT is used because an ASSERT macro returns without a value and does not compile in a
        // function that returns an image.
        EXPECT_TRUE(RunQueuedEvents());
        return form->Zeichenflaeche()->grab().toImage();
    }
};

// A press and its release as two events of their own: the surface draws
// what the press asked for before the release comes, as on the screen.
void Click(QWidget *viewport, QPoint at)
{
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(RunQueuedEvents());
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
}

TEST_F(TextListRowShown, ADownArrowOrAClickAfterAnImportShowsTheChosenRowsValues)
{
    enum class Gesture { Down, CellClick, RowHeaderClick, RightClick };
    const struct {
        const char *what;
        Gesture gesture;
        const char *prefix;
    } cases[] = {
        {"Down arrow", Gesture::Down, "Neu"},
        {"click on a cell", Gesture::CellClick, "Schmidt"},
        {"click on a row header", Gesture::RowHeaderClick, "Kopf"},
        {"right click on a cell, for its menu", Gesture::RightClick, "Rechts"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString prefix = QLatin1String(c.prefix);
        ASSERT_NO_FATAL_FAILURE(Import(prefix));
        const int from = TextList().CurrentRow();
        // The target must differ from the current row, or the gesture would change nothing. From
        // row 1 the arrow goes to 2 and a click to 3; from row 3 a click goes to 2. The assertion
        // below stops the arrow from leaving the four rows.
        const int row = c.gesture == Gesture::Down ? from + 1 : from == 3 ? 2 : 3;
        ASSERT_GE(from, 1);
        ASSERT_LE(row, 4);
        switch (c.gesture) {
        case Gesture::Down:
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Down);
            break;
        case Gesture::CellClick:
            // The view's model has no caption row: list row 3 is model row 2.
            Click(grid->viewport(), grid->visualRect(grid->model()->index(row - 1, 0)).center());
            break;
        case Gesture::RowHeaderClick:
            Click(grid->verticalHeader()->viewport(),
                  QPoint(5, grid->verticalHeader()->sectionViewportPosition(row - 1) + 5));
            break;
        case Gesture::RightClick:
            QTest::mouseClick(grid->viewport(), Qt::RightButton, Qt::NoModifier,
                              grid->visualRect(grid->model()->index(row - 1, 0)).center());
            break;
        }
        // A menu left open would take the mouse and key events meant for the window in the next
        // case.
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        ASSERT_EQ(TextList().CurrentRow(), row);
        // The picture is taken before the texts are applied again below; in the other order both
        // images would come from refilled texts and match regardless.
        const QImage shown = Shown();
        EXPECT_EQ(PaintFlags.CurrentTextRow, row);
        const QString value = prefix + QString::number(row).rightJustified(4, u'0');
        ASSERT_TRUE(Header());
        EXPECT_EQ(Header()->Lines.value(row - 1), value) << "the variable text keeps the list before the import";
        // The same row drawn afresh from the list as it is.
        ApplyWholeTextListToJob();
        EXPECT_TRUE(shown == SurfaceImage(*form)) << "the surface shows another value than " << value.toStdString();
    }
}

TEST_F(TextListRowShown, AnImportOnRowOneShowsTheNewListsFirstRow)
{
    const struct {
        const char *what;
        bool clipboard;
        const char *prefix;
    } cases[] = {
        {"a file replacing the table", false, "Datei"},
        {"the clipboard replacing the table", true, "Ablage"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Row 1 is current both before and after the import, so the row number gives no hint of a
        // change. Only the new texts can make the surface differ.
        TextList().SetCurrentCell(1, 1);
        grid->ShowCurrentCell();
        ASSERT_TRUE(RunQueuedEvents());
        ASSERT_EQ(PaintFlags.CurrentTextRow, 1);
        const QString prefix = QLatin1String(c.prefix);
        if (c.clipboard)
            ASSERT_NO_FATAL_FAILURE(Paste(prefix));
        else
            ASSERT_NO_FATAL_FAILURE(Import(prefix));
        const QImage shown = Shown();
        EXPECT_EQ(TextList().CurrentRow(), 1);
        EXPECT_EQ(SignEdit(), QStringLiteral("1"));
        EXPECT_EQ(OutputState().PresentSignNo, 1);
        EXPECT_EQ(PaintFlags.CurrentTextRow, 1);
        ASSERT_TRUE(Header());
        EXPECT_EQ(Header()->Lines.value(0), prefix + QStringLiteral("0001")) << "the variable text keeps the old list";
        EXPECT_TRUE(shown == RowDrawn(1)) << "the surface does not show the new list's first row";
    }
}

TEST_F(TextListRowShown, OpeningAJobAfterRowFiveShowsItsFirstRow)
{
    ASSERT_NO_FATAL_FAILURE(Import(QStringLiteral("Fuenf"), 5));
    // The texts are transferred before saving, so the job file carries the values of this five-row
    // list.
    form->RunCommand(QStringLiteral("TransferTexts"));
    const QString file = QDir(root.path()).filePath(QStringLiteral("fuenf.qxf"));
    fileDialogs.choose(file);
    form->Action(QStringLiteral("SaveAsJob"))->trigger();
    ASSERT_EQ(CurrentJob->FileName, file);
    const QImage first = RowDrawn(1);
    ASSERT_FALSE(first == RowDrawn(5)) << "rows 1 and 5 look alike: the test would prove nothing";

    // Opened keeping the list shown, and taking the list saved with the job.
    for (const MessageButton takeSavedList : {MessageButton::No, MessageButton::Yes}) {
        SCOPED_TRACE(takeSavedList == MessageButton::Yes ? "the job's list" : "the list kept");
        // Model row 4 is list row 5, the last one, so the opening has to bring the selection back
        // to row 1.
        Click(grid->viewport(), grid->visualRect(grid->model()->index(4, 0)).center());
        ASSERT_TRUE(RunQueuedEvents());
        ASSERT_EQ(TextList().CurrentRow(), 5);
        ASSERT_EQ(SignEdit(), QStringLiteral("5"));
        ASSERT_EQ(PaintFlags.CurrentTextRow, 5);
        // A changed job could raise a save question, which would use up the one answer queued for
        // the saved list.
        ASSERT_TRUE(CurrentJob->Saved) << "no save question expected";

        // Old boxes and answers are dropped, then exactly one answer is queued. If none is left
        // over after the opening, the question was asked.
        notifier.clear();
        notifier.answer(takeSavedList);
        fileDialogs.choose(file);
        form->Action(QStringLiteral("OpenJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, file);
        EXPECT_EQ(notifier.unusedAnswers(), 0u) << "the question about the saved list was not asked";
        const QImage shown = Shown();
        EXPECT_EQ(TextList().CurrentRow(), 1);
        EXPECT_EQ(SignEdit(), QStringLiteral("1"));
        EXPECT_EQ(OutputState().PresentSignNo, 1);
        // The row number is held in several places, and each must return to 1; one left at 5 would
        // let the list, the sign number and the surface disagree.
        EXPECT_EQ(CurrentSignNumber, 1);
        EXPECT_EQ(PaintFlags.CurrentTextRow, 1);
        EXPECT_EQ(PaintFlags.ShownTextRow, 1);
        EXPECT_TRUE(shown == RowDrawn(1)) << "the surface does not show row 1";
    }
}

} // namespace
} // namespace lx::test
