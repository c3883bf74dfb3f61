#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "model/program_state.h"

#include <gtest/gtest.h>

using namespace lx;
using namespace lx::test;

namespace {

class UndoGenerations : public ::testing::Test {
protected:
    void SetUp() override { NewEditor(); }
    void TearDown() override { ResetEditor(); }

    TMarkObj &sel() { return *ObjectSelection; }

    static void Move(TBMObject &o, std::int32_t dx)
    {
        o.XL += dx;
        o.XR += dx;
        o.UXL += dx;
        o.UXR += dx;
    }
    // Objects after the plate, in list order, by their left edge.
    static std::vector<std::int32_t> Lefts()
    {
        std::vector<std::int32_t> out;
        for (int i = 1; i < Job().Count(); ++i)
            out.push_back(Job().Items(i).XL);
        return out;
    }
};

} // namespace

TEST_F(UndoGenerations, ElevenStepsCreateMoveDeleteAndAnEmptyStep)
{
    AddRect(5000, 0, 5100, 100); // stays, unmarked, throughout
    Job().Items(1).UndoChange = 0;

    // 1: a new rectangle, marked by the editor (which saves); undo removes it.
    TBMObject *o = &AddRect(100, 0, 200, 100);
    sel().MarkObject(*o);
    sel().Undo();
    EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{5000}));
    EXPECT_EQ(UndoJob->Count(), 1);

    // 2-3: draw it again, 4-7: move twice and undo twice.
    o = &AddRect(100, 0, 200, 100);
    sel().MarkObject(*o);
    sel().SaveUndo();
    Move(*o, 1000);
    sel().SaveUndo();
    Move(*o, 1000);
    EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{5000, 2100}));
    sel().Undo();
    EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{5000, 1100}));
    sel().Undo();
    EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{5000, 100}));
    EXPECT_EQ(o->UXR, 200); // the enclosing rectangle came back too

    // 8-9: delete and undo: back at the end, marked, with its id.
    TBMObject &front = AddRect(7000, 0, 7100, 100);
    front.UndoChange = 0;
    Job().MoveObject(3, 1);
    const std::int32_t id = o->ObjectID;
    ASSERT_NE(id, 0);
    sel().SaveUndo();
    sel().DeleteMarked();
    EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{7000, 5000}));
    sel().Undo();
    EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{7000, 5000, 100}));
    TBMObject &back = Job().Items(3);
    EXPECT_EQ(back.Marked, 1);
    EXPECT_EQ(back.ObjectID, id);

    // 10-11: an empty step consumes one generation: the step saved before it
    // (the object where it stood) is not restored by the first undo.
    sel().SaveUndo();
    Move(back, 500);
    sel().UnmarkAll();
    sel().SaveUndo();
    sel().Undo();
    EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{7000, 5000, 600}));
    sel().Undo();
    EXPECT_EQ(Lefts(), (std::vector<std::int32_t>{7000, 5000, 100}));
    EXPECT_EQ(Job().Count(), 4);
}

TEST_F(UndoGenerations, TenGenerationsAreKept)
{
    TBMObject &o = AddRect(0, 0, 100, 100);
    o.UndoChange = 0;
    o.Marked = 1;
    for (int step = 1; step <= 11; ++step) {
        sel().SaveUndo();
        Move(o, 10);
    }
    EXPECT_EQ(o.XL, 110);
    EXPECT_EQ(UndoJob->Count(), 11);
    for (int k = 10; k >= 1; --k) {
        sel().Undo();
        EXPECT_EQ(o.XL, k * 10);
    }
    EXPECT_EQ(UndoJob->Count(), 1);
    sel().Undo();
    EXPECT_EQ(o.XL, 10);
    EXPECT_EQ(Job().Count(), 2);
}

TEST_F(UndoGenerations, AReAddedObjectIsFoundByOlderStepsAndNotDeletedLater)
{
    TBMObject &o = AddRect(0, 0, 100, 100);
    o.UndoChange = 0;
    o.Marked = 1;
    sel().SaveUndo(); // A: at 0
    Move(o, 300);
    sel().SaveUndo(); // B: at 300
    sel().DeleteMarked();
    sel().Undo(); // B: re-added at 300
    ASSERT_EQ(Job().Count(), 2);
    EXPECT_EQ(Job().Items(1).XL, 300);
    sel().Undo(); // A: the same object goes back to 0, no second copy
    ASSERT_EQ(Job().Count(), 2);
    EXPECT_EQ(Job().Items(1).XL, 0);

    // The re-added object counts as existing: undoing a later step restores it.
    TBMObject &again = Job().Items(1);
    sel().MarkObject(again);
    Move(again, 50);
    sel().Undo();
    ASSERT_EQ(Job().Count(), 2);
    EXPECT_EQ(Job().Items(1).XL, 0);
}

TEST_F(UndoGenerations, RestoredPointsAreNotDoubled)
{
    for (std::uint8_t kind : {ObjectKind::Polyline, ObjectKind::DrillMark}) {
        NewEditor();
        TBMObject &o = AddRect(0, 0, 100, 100);
        o.Kind = kind;
        o.UndoChange = 0;
        o.Marked = 1;
        o.AddPoint({0, 0}, 0);
        o.AddPoint({100, 100}, 1);
        sel().SaveUndo();
        o.MovePoint(1, 5, true, 5);
        sel().Undo();
        ASSERT_EQ(o.PointCount(), 2) << "kind " << int(kind);
        EXPECT_EQ(o.GetPoint(1), (TPolyPoint{0, 0, 0}));
    }
}

TEST_F(UndoGenerations, RestoreBringsBackEmptyLinesAndLinks)
{
    TBMObject &o = AddRect(0, 0, 100, 100, 4);
    o.UndoChange = 0;
    o.Marked = 1;
    o.Links.push_back({2, 3, 1});
    sel().SaveUndo();
    o.AddLine(QStringLiteral("added"));
    o.Links.clear();
    sel().Undo();
    EXPECT_EQ(o.LineCount(), 0);
    EXPECT_EQ(o.Links, (std::vector<TGroupData>{{2, 3, 1}}));
}

TEST_F(UndoGenerations, PdfPlacedCountsFollowCreationAndDeletion)
{
    TPDFListEntry entry;
    entry.PositionName = QStringLiteral("4");
    entry.FilePath = QStringLiteral("/p/a.pdf");
    entry.PlacedCount = 2;
    Job().PDFPartList.push_back(entry);
    // An entry without a file: nothing but a PDF object may touch it.
    TPDFListEntry loose;
    loose.PlacedCount = 5;
    Job().PDFPartList.push_back(loose);

    TBMObject &pdf = AddPdf(0, 0, 100, 100, 0, "4", "/p/a.pdf");
    sel().MarkObject(pdf);
    sel().Undo(); // its creation undone
    EXPECT_EQ(Job().PDFPartList[0].PlacedCount, 1);
    EXPECT_EQ(Job().Count(), 1);

    TBMObject &placed = AddPdf(0, 0, 100, 100, 0, "4", "/p/a.pdf");
    placed.UndoChange = 0;
    placed.Marked = 1;
    TBMObject &rect = AddRect(200, 0, 300, 100);
    rect.UndoChange = 0;
    rect.Marked = 1;
    sel().SaveUndo();
    sel().DeleteMarked();
    EXPECT_EQ(Job().PDFPartList[0].PlacedCount, 0);
    sel().Undo(); // both come back
    EXPECT_EQ(Job().Count(), 3);
    EXPECT_EQ(Job().PDFPartList[0].PlacedCount, 1);
    EXPECT_EQ(Job().PDFPartList[1].PlacedCount, 5);
}

TEST_F(UndoGenerations, NothingStoredChangesNothing)
{
    TBMObject &o = AddRect(0, 0, 100, 100);
    int enabled = 0;
    EditorHooks.SetUndoEnabled = [&](bool) { ++enabled; };
    sel().Undo();
    EXPECT_EQ(Job().Count(), 2);
    EXPECT_EQ(o.XL, 0);
    EXPECT_EQ(enabled, 0);
}

TEST_F(UndoGenerations, IdsDoNotRepeatWhenTheUndoJobIsCleared)
{
    TBMObject &a = AddRect(0, 0, 100, 100);
    a.Marked = 1;
    sel().SaveUndo();
    UndoJob->Clear(); // as when a job is opened
    a.Marked = 0;
    TBMObject &b = AddRect(0, 0, 100, 100);
    b.Marked = 1;
    sel().SaveUndo();
    EXPECT_NE(a.ObjectID, 0);
    EXPECT_NE(b.ObjectID, 0);
    EXPECT_NE(a.ObjectID, b.ObjectID);

    // Past the 16-bit range ids go on and never come back to 0.
    for (int k = 0; k < 70000; ++k)
        NextUndoObjectId();
    TBMObject &c = AddRect(0, 0, 100, 100);
    c.Marked = 1;
    sel().SaveUndo();
    EXPECT_GT(c.ObjectID, 65536);
}

// An undo that puts anything back changes the job, so that the question
// before Open, New and closing comes: moved back, made in the step (it
// goes), deleted since (it comes back). A step that held nothing changes
// nothing and leaves the job as saved.
TEST_F(UndoGenerations, AnUndoThatChangesTheJobMarksItUnsaved)
{
    enum class Step { Moved, Made, Deleted, Empty };
    for (const Step step : {Step::Moved, Step::Made, Step::Deleted, Step::Empty}) {
        NewEditor();
        TBMObject &o = AddRect(0, 0, 100, 100);
        o.UndoChange = step == Step::Made ? 1 : 0;
        o.Marked = step == Step::Empty ? 0 : 1;
        sel().SaveUndo();
        if (step == Step::Moved)
            Move(o, 300);
        if (step == Step::Deleted)
            sel().DeleteMarked();
        Job().Saved = 1; // saved after the step
        sel().Undo();
        EXPECT_EQ(Job().Saved, step == Step::Empty ? 1 : 0) << "step " << int(step);
    }
}
