// Commands that make objects (or take headers) outside the surface's
// tools: each is one undo step. The next step (a move) undone leaves what
// the command made in place, and the undo after it takes the command back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "editor/edit_commands.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/selection_transforms.h"
#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/text_group_layout.h"
#include "text_test_font.h"

namespace lx::test {
namespace {

// What a job's objects are, in no particular order: an undo brings deleted
// objects back at the end of the list.
using MadeObjectsState = std::vector<std::tuple<int, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                                std::int32_t, std::size_t, QStringList>>;

MadeObjectsState StateOfMadeObjects()
{
    MadeObjectsState out;
    for (int i = 1; i < Job().Count(); ++i) {
        const TBMObject &o = Job().Items(i);
        out.emplace_back(o.Kind, o.Group, o.XL, o.YL, o.XR, o.YR, o.Links.size(), o.Lines);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void MarkEverything()
{
    for (int i = 1; i < Job().Count(); ++i)
        Job().Items(i).Marked = 1;
    ObjectSelection->MarkCounter = ObjectSelection->CountMarked();
    ObjectSelection->RecalcBounds();
}

void AddTwoTexts()
{
    TextSpec a;
    a.Group = 1;
    a.Lines = {QStringLiteral("AB")};
    a.Left = 1000;
    a.Top = 1000;
    a.Right = 2000;
    a.Bottom = 2000;
    AddText(a);
    RecalcGroupGeometry(Job(), 1);
    TextSpec b = a;
    b.Group = 2;
    b.Lines = {QStringLiteral("CA")};
    b.Top = 4000;
    b.Bottom = 5000;
    AddText(b);
    RecalcGroupGeometry(Job(), 2);
}

TEST(MadeObjectsUndo, TheNextStepUndoneKeepsWhatACommandMadeAndTheUndoAfterTakesItBack)
{
    const struct {
        const char *name;
        std::function<void()> build; // the objects of a job as opened, marked for the command
        std::function<bool()> command;
    } cases[] = {
        {"Group",
         [] {
             AddRect(1000, 1000, 3000, 2000);
             AddRect(1000, 3000, 3000, 4000);
         },
         [] { return GroupSelection(); }},
        {"Group of a text and a rectangle",
         [] {
             AddTwoTexts();
             AddRect(1000, 6000, 3000, 7000);
         },
         [] { return GroupSelection(); }},
        {"Ungroup",
         [] {
             AddRect(1000, 1000, 3000, 2000);
             AddRect(1000, 3000, 3000, 4000);
             MarkEverything();
             GroupSelection();
         },
         [] {
             UngroupSelection();
             return true;
         }},
        {"Split texts", AddTwoTexts, [] { return SplitMarkedTexts(); }},
        {"Merge texts", AddTwoTexts, [] { return MergeMarkedTexts(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NewEditor();
        auto font = InstallTestFont();
        c.build();
        // Made before: not by any step to come.
        for (int i = 1; i < Job().Count(); ++i)
            Job().Items(i).UndoChange = 0;
        MarkEverything();
        const MadeObjectsState before = StateOfMadeObjects();
        ASSERT_TRUE(c.command());
        const MadeObjectsState made = StateOfMadeObjects();
        ASSERT_NE(made, before);

        // The next step: everything moved, and undone.
        MarkEverything();
        MoveMarked(*ObjectSelection, 100, 50);
        ASSERT_NE(StateOfMadeObjects(), made);
        UndoLastStep();
        EXPECT_EQ(StateOfMadeObjects(), made) << "the undo of the move";

        UndoLastStep();
        EXPECT_EQ(StateOfMadeObjects(), before) << "the undo of the command";
        ResetTextMeasuring();
        ResetEditor();
    }
}

} // namespace
} // namespace lx::test
