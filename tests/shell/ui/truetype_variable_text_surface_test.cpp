// A variable text bound to a column of five rows shows on the drawing
// surface the value of the row chosen in the list, once, drawn as a fixed
// text holding that value is drawn: in TrueType made so with the font
// toolbar or chosen in the object-properties window, and in the engraving
// font chosen there again.
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "plate_tool_steps.h"
#include "render/paint_flags.h"
#include "render/text_group_layout.h"
#include "shell/object_properties_view.h"
#include "shell_fixture.h"
#include "support/queued_events.h"
#include "texts/column_assignment_dialog.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_grid_view.h"

namespace lx::test {
namespace {

// The list numbers its rows from 1, so row r holds the value at index r - 1: row 3 is "SUED", row
// 1 is "NORD". The values differ from one another, so a picture of the wrong row can't pass for
// the right one.
const QStringList FiveRowValues{QStringLiteral("NORD"), QStringLiteral("OSTEN"), QStringLiteral("SUED"),
                            QStringLiteral("WESTLICH"), QStringLiteral("MITTE")};

// SetUp leaves a shown window, one variable text bound to column 1 and the list filled with the
// five values. The helpers then change the font or the chosen row through the window's own
// controls, and compare pictures of the surface.
class VariableTextOfFiveRows : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;
    TTextListView *grid = nullptr;
    // The text is remembered by its group number, not by pointer or index, because
    // WithoutTheVariableText takes the object out of the job and puts it back. It is -1 until the
    // text tool has made the text.
    std::int32_t group = -1;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked for here before the window is built.
        ASSERT_FALSE(HasFatalFailure());
        form = Launch();
        ASSERT_TRUE(form);
        form->resize(1400, 900);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->RunCommand(QStringLiteral("TextContents"));
        grid = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList")));
        ASSERT_TRUE(grid);

        group = VariableTextToolOnPlate(*form, QRect(QPoint(500, 500), QPoint(12000, 3000)), QStringLiteral("X"));
        ASSERT_GE(group, 0);
        Mark();
        // The answer to the dialog is set up before the command that opens it, as the dialog is
        // modal and the lines after RunCommand come too late to fill it in.
        OnModal<TSelectLayoutOrder>([](TSelectLayoutOrder *d) {
            d->UseColsEdit->setText(QStringLiteral("1"));
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("LayoutOrder"));
        ObjectSelection->UnmarkAll();

        TTextListGrid &list = TextList();
        // Five values give a size of 2 by 7. The loop fills rows 1 to 5 of column 1 and leaves
        // index 0 of both free.
        list.SetSize(2, int(FiveRowValues.size()) + 2);
        for (int r = 0; r < FiveRowValues.size(); ++r)
            list.SetCell(1, r + 1, FiveRowValues.at(r));
        TLSaveList() = list;
        grid->RefreshList();
        form->RunCommand(QStringLiteral("TransferTexts"));
        ASSERT_EQ(Header()->Lines.mid(0, FiveRowValues.size()), FiveRowValues);
        // Frames and name labels belong to the variable text alone: left out
        // of both pictures.
        CurrentJob->ShowTextFrames = 0;
    }
    void TearDown() override
    {
        // The window goes first, while what the base fixture set up still exists.
        form.reset();
        ShippedStartTest::TearDown();
    }

    // Looks the header up afresh on each call, starting behind object 0. The result is null while
    // the text is out of the job, so callers that dereference it need the text in place.
    TBMObject *Header() const
    {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Group == group)
                return &CurrentJob->Items(i);
        return nullptr;
    }
    void Mark() const
    {
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkObject(*Header());
    }

    // The object-properties window's font kind chosen and applied.
    void FontKindInProperties(int kind) const
    {
        Mark();
        TObjektSettings *window = ObjectPropertiesOf(*form);
        ASSERT_TRUE(window);
        window->Refresh(true);
        window->FontTypeComboBox->setCurrentIndex(kind);
        // setCurrentIndex doesn't emit activated, which Qt keeps for a choice by the user, so the
        // signal is sent by hand. The kind serves as the index in the box.
        emit window->FontTypeComboBox->activated(kind);
        window->GenerateButton->click();
        ObjectSelection->UnmarkAll();
        ASSERT_TRUE(RunQueuedEvents());
    }

    void ChooseRow(int row) const
    {
        // The model counts rows from 0 and the list from 1: row 3 is clicked at model index 2.
        const QPoint at = grid->visualRect(grid->model()->index(row - 1, 0)).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(RunQueuedEvents());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(TextList().CurrentRow(), row);
    }

    // The surface with the variable text taken out; with value, a fixed text
    // in its place as the text tool makes one: the variable text's font and
    // box, a header holding value and a character for each letter, laid out.
    // The job is given back as it was.
    QImage WithoutTheVariableText(const QString &value) const
    {
        TBMJob &job = *CurrentJob;
        int at = 1;
        // The position is kept so that the text goes back to the same place in the object order.
        // Header() must find the text here, or the loop runs to the end of the job.
        while (at < job.Count() && &job.Items(at) != Header())
            ++at;
        std::unique_ptr<TBMObject> source = job.TakeObject(at);
        // Counted after the text is out, so whatever lies at this index or beyond was added below.
        // For "SUED" that is five objects, a header and four characters.
        const int before = job.Count();
        if (!value.isEmpty()) {
            auto header = std::make_unique<TBMObject>();
            TBMJob::CopyObject(*source, *header);
            header->TextFlags.Exclude(0);
            header->TextFlags.Include(1);
            header->Group = job.NextFreeGroup();
            header->Name.clear();
            header->ClearLines();
            header->ClearQuantities();
            header->AddLine(value);
            header->AddQuantity(1);
            const std::int32_t fixed = header->Group;
            // Moving the unique_ptr hands over ownership but leaves the object where it is, so the
            // characters can still be copied from it once the job owns it.
            const TBMObject &proto = *header;
            job.AddObject(std::move(header));
            int index = 0;
            for (const QChar ch : value) {
                auto c = std::make_unique<TBMObject>();
                TBMJob::CopyObject(proto, *c);
                // The copy brings along the header's whole value, quantity and points; they are
                // cleared so that the character holds its one letter alone.
                c->ClearLines();
                c->ClearQuantities();
                c->Kind = ObjectKind::Character;
                c->Group = fixed;
                c->GroupIndex = ++index;
                c->AddLine(QString(ch));
                c->ClearPoints();
                job.AddObject(std::move(c));
            }
            // Laid out only when the group is complete, since the characters start without points.
            RecalcGroupGeometry(job, fixed);
        }
        const QImage image = SurfaceImage(*form);
        // Deleting from the end leaves the indexes of the older objects alone, so the position
        // kept above still fits for the insertion.
        while (job.Count() > before)
            job.DeleteObject(job.Count() - 1);
        job.InsertObject(at, std::move(source));
        return image;
    }
};

// Pixels that differ between two pictures of one size.
int PixelsApart(const QImage &a, const QImage &b)
{
    // Pictures of different sizes can't be compared pixel by pixel, so all pixels of the first
    // count as different.
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// The three cases run on one window, each starting from the font the one before left. For both
// rows the surface is compared with a fixed text of the same value, and with a surface without
// either text.
TEST_F(VariableTextOfFiveRows, TheSurfaceShowsTheChosenRowsValueOnceAsAFixedTextOfItIsShown)
{
    enum class Way { FontToolbar, Properties, PropertiesBack };
    const struct {
        const char *what;
        Way way;
        std::uint8_t fontType;
    } cases[] = {
        {"made TrueType with the font toolbar", Way::FontToolbar, FontKind::TrueType},
        {"TrueType chosen in the object-properties window", Way::Properties, FontKind::TrueType},
        {"the engraving font chosen there again", Way::PropertiesBack, FontKind::Engraving},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        switch (c.way) {
        case Way::FontToolbar:
            Mark();
            form->RunCommand(QStringLiteral("FontTrueType"));
            ObjectSelection->UnmarkAll();
            break;
        case Way::Properties:
            // The other kind is applied first, so that the choice under test is a real change
            // whatever font the text had before.
            ASSERT_NO_FATAL_FAILURE(FontKindInProperties(FontKind::Engraving));
            ASSERT_NO_FATAL_FAILURE(FontKindInProperties(FontKind::TrueType));
            break;
        case Way::PropertiesBack:
            ASSERT_NO_FATAL_FAILURE(FontKindInProperties(FontKind::TrueType));
            ASSERT_NO_FATAL_FAILURE(FontKindInProperties(FontKind::Engraving));
            break;
        }
        ASSERT_TRUE(Header());
        ASSERT_EQ(Header()->FontType, c.fontType);
        // Changing the font must leave the column's values in the header, or the pictures below
        // would compare something else.
        ASSERT_EQ(Header()->Lines.mid(0, FiveRowValues.size()), FiveRowValues);
        // "SUED" and "NORD" are equally long, so only the letters tell them apart, and going from
        // 3 to 1 shows that the surface follows the choice back up the list.
        for (const int row : {3, 1}) {
            SCOPED_TRACE(row);
            ASSERT_NO_FATAL_FAILURE(ChooseRow(row));
            const QImage shown = SurfaceImage(*form);
            EXPECT_EQ(PaintFlags.CurrentTextRow, row);
            const QImage fixed = WithoutTheVariableText(FiveRowValues.at(row - 1));
            const QImage empty = WithoutTheVariableText(QString());
            // Without this check, two pictures that both lack the text would be equal and the next
            // comparison would pass for nothing.
            EXPECT_GT(PixelsApart(fixed, empty), 50) << "the fixed text shows";
            // Not one pixel may differ, which also catches a value drawn twice or another row's
            // value drawn beside it.
            EXPECT_EQ(PixelsApart(shown, fixed), 0)
                << "the surface shows " << FiveRowValues.at(row - 1).toStdString() << " otherwise, or more";
            // The next row and the next case use the same job, so taking the text out and putting
            // it back must leave no trace.
            EXPECT_EQ(PixelsApart(SurfaceImage(*form), shown), 0) << "the job is given back";
        }
    }
}

} // namespace
} // namespace lx::test
