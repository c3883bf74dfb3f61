// A group made of everything marked takes the objects that are headers of
// themselves (a barcode, a variable text) along with shapes and texts: they
// move with it, come back with Undo, are saved and read back in it, go into
// a symbol saved from it and leave it again on ungrouping.
#include "editor/edit_commands.h"
#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/object_selection.h"
#include "editor/selection_transforms.h"
#include "files/job_file.h"
#include "files/symbol_file.h"
#include "model/group_lookup.h"

#include "files/job_file_test_fixture.h"

using namespace lx;
using namespace lx::test;

namespace {

class GroupedSingleObjects : public JobFileProgram {
protected:
    void SetUp() override
    {
        JobFileProgram::SetUp();
        UndoJob = std::make_unique<TBMJob>();
        UndoJob->AddObject(std::make_unique<TBMObject>());
        ObjectSelection = std::make_unique<TMarkObj>();
    }
    void TearDown() override
    {
        ResetEditorState();
        UndoJob.reset();
        JobFileProgram::TearDown();
    }

    static TBMObject &Add(TBMJob &job, std::uint8_t kind, TRectL r, std::int32_t group)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = kind;
        o->Group = group;
        o->UndoChange = 0; // in the job before any step, not made by one
        o->XL = o->UXL = r.Left;
        o->YL = o->UYL = r.Top;
        o->XR = o->UXR = r.Right;
        o->YR = o->UYR = r.Bottom;
        o->Width = r.Right - r.Left;
        o->Height = r.Bottom - r.Top;
        o->AnchorPos = 1;
        o->UpdateAnchorPoint();
        TBMObject &ref = *o;
        job.AddObject(std::move(o));
        return ref;
    }

    // A rectangle, a fixed text "AB", a Code 128 barcode and a variable
    // text, side by side; the three texts each head a group of their own.
    static void AddTheFour(TBMJob &job)
    {
        Add(job, ObjectKind::Rectangle, {0, 0, 1000, 1000}, 0).Name = QStringLiteral("rect");
        TBMObject &text = Add(job, ObjectKind::DataHeader, {2000, 0, 3000, 1000}, 1);
        text.TextFlags.Include(1);
        text.AddLine(QStringLiteral("AB"));
        text.Name = QStringLiteral("text");
        for (int k = 0; k < 2; ++k) {
            TBMObject &c = Add(job, ObjectKind::Character, {2000 + 500 * k, 0, 2500 + 500 * k, 1000}, 1);
            c.GroupIndex = k + 1;
            c.AddLine(k == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        }
        TBMObject &code = Add(job, ObjectKind::DataHeader, {4000, 0, 6000, 1000}, 2);
        code.TextFlags.Include(1);
        code.FontType = FontKind::Barcode;
        code.AddLine(QStringLiteral("12345"));
        code.Name = QStringLiteral("code");
        TBMObject &variable = Add(job, ObjectKind::DataHeader, {7000, 0, 9000, 1000}, 3);
        variable.TextFlags.Include(0);
        variable.AddLine(QStringLiteral("one"));
        variable.Name = QStringLiteral("variable");
    }

    static TBMObject *Named(TBMJob &job, const char *name)
    {
        for (int i = 1; i < job.Count(); ++i)
            if (job.Items(i).Name == QLatin1String(name))
                return &job.Items(i);
        return nullptr;
    }

    static void Click(std::int32_t x, std::int32_t y)
    {
        ObjectSelection->UnmarkAll();
        ObjectSelection->SetRect(x - 1, y - 1, x + 1, y + 1);
        ASSERT_TRUE(ObjectSelection->SelectAtPoint(false));
    }

    static int CountUnmarked(const TBMJob &job)
    {
        int n = 0;
        for (int i = 1; i < job.Count(); ++i)
            n += job.Items(i).Marked ? 0 : 1;
        return n;
    }

    // Ctrl+A and Groups > Group.
    static std::int32_t GroupEverything(TBMJob &job)
    {
        ObjectSelection->MarkAll();
        const std::int32_t g = job.NextFreeGroup();
        EXPECT_TRUE(GroupSelection());
        EXPECT_EQ(GroupInvariantViolations(job), QStringList());
        return g;
    }

    // A click on each of the four picks the whole group, and a drag moves
    // every one of them.
    void ExpectOneGroup(TBMJob &job, const char *when)
    {
        for (const char *name : {"rect", "text", "code", "variable"}) {
            if (!Named(job, name)) {
                ADD_FAILURE() << when << ": no " << name;
                return;
            }
        }
        // (A grouped text's letters are picked through the group's other
        // objects: its own header stands for nothing on its own.)
        const std::pair<const char *, QPoint> hits[] = {
            {"rect", {500, 500}}, {"code", {5000, 500}}, {"variable", {8000, 500}}};
        for (const auto &[name, at] : hits) {
            Click(at.x(), at.y());
            EXPECT_EQ(CountUnmarked(job), 0) << when << ": a click on " << name << " picks the whole group";
        }
        std::map<QString, std::int32_t> left;
        for (const char *name : {"rect", "text", "code", "variable"})
            left[QLatin1String(name)] = Named(job, name)->XL;
        MoveMarkedWithoutUndo(*ObjectSelection, 100, 0);
        for (const char *name : {"rect", "text", "code", "variable"})
            EXPECT_EQ(Named(job, name)->XL, left[QLatin1String(name)] + 100) << when << ": " << name << " moves";
        MoveMarkedWithoutUndo(*ObjectSelection, -100, 0);
    }
};

} // namespace

TEST_F(GroupedSingleObjects, MoveUndoSaveReopenAndUngroupKeepEveryObjectInTheGroup)
{
    TBMJob &job = *CurrentJob;
    AddTheFour(job);
    const std::int32_t g = GroupEverything(job);
    EXPECT_EQ(Named(job, "code")->Group, g);
    EXPECT_EQ(Named(job, "variable")->Group, g);
    EXPECT_EQ(Named(job, "text")->Group, 1) << "a text with letters keeps its number, its letters name it";
    ASSERT_NE(GroupHeader(job, g), nullptr);
    EXPECT_EQ(GroupHeader(job, g)->UXR, 9000) << "the group's outline holds the barcode and the variable text";
    ExpectOneGroup(job, "grouped");

    // A drag as a step, undone: everything back where it was, still one group.
    Click(500, 500);
    MoveMarked(*ObjectSelection, 400, 300);
    EXPECT_EQ(Named(job, "code")->XL, 4400);
    ObjectSelection->Undo();
    TBMJob &undone = *CurrentJob;
    ASSERT_NE(Named(undone, "code"), nullptr);
    EXPECT_EQ(Named(undone, "code")->XL, 4000);
    EXPECT_EQ(Named(undone, "variable")->XL, 7000);
    EXPECT_EQ(GroupInvariantViolations(undone), QStringList());
    ExpectOneGroup(undone, "after undo");

    // Saved and opened again.
    undone.FileName = QDir(work).filePath(QStringLiteral("vier.bm"));
    ASSERT_TRUE(SaveToFile(undone, {})) << notifier.last().text.toStdString();
    CurrentJob = NewJob();
    CurrentJob->FileName = QDir(work).filePath(QStringLiteral("vier.bm"));
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    TBMJob &read = *CurrentJob;
    EXPECT_EQ(GroupInvariantViolations(read), QStringList());
    ExpectOneGroup(read, "reopened");

    // Ungrouped, each text heads its own group again.
    Click(500, 500);
    UngroupSelection();
    EXPECT_EQ(GroupInvariantViolations(read), QStringList());
    EXPECT_EQ(GroupHeader(read, g), nullptr);
    EXPECT_EQ(Named(read, "rect")->Group, 0);
    EXPECT_EQ(Named(read, "code")->Group, 2);
    EXPECT_EQ(Named(read, "variable")->Group, 3);
    EXPECT_TRUE(Named(read, "code")->Links.empty());
    EXPECT_EQ(Named(read, "code")->Kind, ObjectKind::DataHeader) << "the barcode itself stays";
    Click(8000, 500);
    EXPECT_EQ(ObjectSelection->CountMarkedObjects(), 1) << "the variable text alone";
}

TEST_F(GroupedSingleObjects, ASymbolSavedFromTheGroupHoldsAllFour)
{
    TBMJob &job = *CurrentJob;
    AddTheFour(job);
    GroupEverything(job);
    Click(500, 500);
    ObjectSelection->RecalcBounds();
    const QString path = QDir(work).filePath(QStringLiteral("vier.bms"));
    ASSERT_TRUE(SaveSymbol(path));

    CurrentJob = NewJob();
    ASSERT_EQ(LoadSymbol(path, false), SymbolLoadResult::Inserted);
    TBMJob &target = *CurrentJob;
    for (const char *name : {"rect", "text", "code", "variable"})
        ASSERT_NE(Named(target, name), nullptr) << name << " is in the symbol";
    EXPECT_EQ(GroupInvariantViolations(target), QStringList());
    ExpectOneGroup(target, "inserted symbol");
}

// A job saved while groups were made from a default object with the
// fixed-text flag opens with those headers as plain groups; texts keep
// their flag, a group of two texts only (its letters name their texts)
// included.
TEST_F(GroupedSingleObjects, GroupHeadersSavedWithATextFlagOpenAsGroups)
{
    TBMJob &job = *CurrentJob;
    Add(job, ObjectKind::Rectangle, {0, 0, 1000, 1000}, 4).Links = {{0, 1, 0}};
    Add(job, ObjectKind::Circle, {2000, 0, 3000, 1000}, 4).Links = {{0, 2, 0}};
    TBMObject &shapes = Add(job, ObjectKind::DataHeader, {0, 0, 3000, 1000}, 4);
    shapes.Name = QStringLiteral("shapes");
    TBMObject &text = Add(job, ObjectKind::DataHeader, {0, 2000, 1000, 3000}, 5);
    text.Name = QStringLiteral("text");
    text.AddLine(QStringLiteral("A"));
    Add(job, ObjectKind::Character, {0, 2000, 1000, 3000}, 5).GroupIndex = 1;
    // Two one-letter texts 6 and 7 grouped under 8.
    for (std::int32_t t : {6, 7}) {
        TBMObject &h = Add(job, ObjectKind::DataHeader, {0, 4000, 1000, 5000}, t);
        h.TextFlags.Include(1);
        h.AddLine(QStringLiteral("B"));
        Add(job, ObjectKind::Character, {0, 4000, 1000, 5000}, 8).Links = {{t, 1, 0}};
    }
    TBMObject &texts = Add(job, ObjectKind::DataHeader, {0, 4000, 1000, 5000}, 8);
    texts.Name = QStringLiteral("texts");
    for (TBMObject *h : {&shapes, &text, &texts})
        h->TextFlags.Include(1);
    job.FileName = QDir(work).filePath(QStringLiteral("alt.bm"));
    ASSERT_TRUE(SaveToFile(job, {})) << notifier.last().text.toStdString();

    CurrentJob = NewJob();
    CurrentJob->FileName = QDir(work).filePath(QStringLiteral("alt.bm"));
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    TBMJob &read = *CurrentJob;
    ASSERT_NE(Named(read, "shapes"), nullptr);
    EXPECT_FALSE(Named(read, "shapes")->TextFlags.Has(1));
    EXPECT_FALSE(Named(read, "texts")->TextFlags.Has(1));
    EXPECT_TRUE(Named(read, "text")->TextFlags.Has(1));
    int texts6and7 = 0;
    for (int i = 1; i < read.Count(); ++i) {
        const TBMObject &o = read.Items(i);
        if (o.Kind == ObjectKind::DataHeader && (o.Group == 6 || o.Group == 7) && o.TextFlags.Has(1))
            ++texts6and7;
    }
    EXPECT_EQ(texts6and7, 2);
}
