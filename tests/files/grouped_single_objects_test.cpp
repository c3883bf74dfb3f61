// A group made of everything marked takes the objects that are headers of
// themselves (a barcode, a variable text) along with shapes and texts: they
// move with it, come back with Undo, are saved and read back in it, go into
// a symbol saved from it and leave it again on ungrouping.
#include <ostream>
#include <set>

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
    for (TBMObject *h : {&shapes, &text, &texts})
        h->TextFlags.Include(1);
    // A named group header is an Auto-Job field: it keeps its flag and entry.
    Add(job, ObjectKind::Rectangle, {0, 6000, 1000, 7000}, 9).Links = {{0, 1, 0}};
    TBMObject &field = Add(job, ObjectKind::DataHeader, {0, 6000, 1000, 7000}, 9);
    field.Name = QStringLiteral("field");
    field.TextFlags.Include(1);
    field.FieldKind = 1;
    job.FileName = QDir(work).filePath(QStringLiteral("alt.bm"));
    ASSERT_TRUE(SaveToFile(job, {})) << notifier.last().text.toStdString();

    CurrentJob = NewJob();
    CurrentJob->FileName = QDir(work).filePath(QStringLiteral("alt.bm"));
    ASSERT_TRUE(LoadFromFile(*CurrentJob));
    TBMJob &read = *CurrentJob;
    ASSERT_NE(GroupHeader(read, 4), nullptr);
    EXPECT_FALSE(GroupHeader(read, 4)->TextFlags.Has(1));
    ASSERT_NE(GroupHeader(read, 8), nullptr);
    EXPECT_FALSE(GroupHeader(read, 8)->TextFlags.Has(1));
    EXPECT_TRUE(Named(read, "text")->TextFlags.Has(1));
    EXPECT_TRUE(Named(read, "field")->TextFlags.Has(1));
    EXPECT_EQ(Named(read, "field")->FieldKind, 1);
    int texts6and7 = 0;
    for (int i = 1; i < read.Count(); ++i) {
        const TBMObject &o = read.Items(i);
        if (o.Kind == ObjectKind::DataHeader && (o.Group == 6 || o.Group == 7) && o.TextFlags.Has(1))
            ++texts6and7;
    }
    EXPECT_EQ(texts6and7, 2);
}

namespace {

// What a load or an insert must leave as it is on the job's own objects.
struct KeptState {
    std::uint8_t Kind;
    std::int32_t Group;
    std::uint32_t Flags;
    std::vector<TGroupData> Links;
    std::uint8_t FieldKind;
    QString Placeholder;
    bool operator==(const KeptState &) const = default;
};

void PrintTo(const KeptState &s, std::ostream *os)
{
    *os << "{kind " << int(s.Kind) << ", group " << s.Group << ", flags " << s.Flags << ", links";
    for (const TGroupData &l : s.Links)
        *os << ' ' << l.LinkGroup;
    *os << ", field kind " << int(s.FieldKind) << ", placeholder " << s.Placeholder.toStdString() << '}';
}

KeptState StateOf(const TBMObject &o)
{
    return {o.Kind, o.Group, o.TextFlags.Bits, o.Links, o.FieldKind, o.Placeholder};
}

std::vector<KeptState> StatesOf(const TBMJob &job, int count)
{
    std::vector<KeptState> states;
    for (int i = 1; i < count && i < job.Count(); ++i)
        states.push_back(StateOf(job.Items(i)));
    return states;
}

} // namespace

// A symbol grouped from a rectangle and a circle under group 1 inserted into
// a job whose own object heads group 1: nothing of the job changes, and the
// symbol's objects take numbers the job does not use.
TEST_F(GroupedSingleObjects, ASymbolInsertedChangesNoObjectOfTheJob)
{
    const QString path = QDir(work).filePath(QStringLiteral("rahmen.bms"));
    {
        TBMJob &symbol = *CurrentJob;
        Add(symbol, ObjectKind::Rectangle, {0, 0, 1000, 1000}, 1).Links = {{0, 1, 0}};
        Add(symbol, ObjectKind::Circle, {2000, 0, 3000, 1000}, 1).Links = {{0, 2, 0}};
        Add(symbol, ObjectKind::DataHeader, {0, 0, 3000, 1000}, 1);
        ObjectSelection->MarkAll();
        ASSERT_TRUE(SaveSymbol(path));
    }
    struct Case {
        const char *what;
        void (*make)(TBMJob &);
    };
    const Case cases[] = {
        {"variable text",
         [](TBMJob &job) {
             TBMObject &v = Add(job, ObjectKind::DataHeader, {5000, 0, 9000, 1000}, 1);
             v.TextFlags.Include(0);
             v.AddLine(QStringLiteral("one"));
             v.Name = QStringLiteral("1");
         }},
        {"named scan field",
         [](TBMJob &job) {
             TBMObject &s = Add(job, ObjectKind::DataHeader, {5000, 0, 6000, 1000}, 1);
             s.TextFlags.Include(1);
             s.AddLine(QStringLiteral("S"));
             s.Name = QStringLiteral("Scan");
             s.FieldKind = 3;
             s.Placeholder = QStringLiteral("#scan#");
             Add(job, ObjectKind::Character, {5000, 0, 6000, 1000}, 1).AddLine(QStringLiteral("S"));
         }},
        {"barcode",
         [](TBMJob &job) {
             TBMObject &b = Add(job, ObjectKind::DataHeader, {5000, 0, 9000, 1000}, 1);
             b.TextFlags.Include(1);
             b.FontType = FontKind::Barcode;
             b.AddLine(QStringLiteral("12345"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CurrentJob = NewJob();
        TBMJob &job = *CurrentJob;
        c.make(job);
        const int own = job.Count();
        const std::vector<KeptState> before = StatesOf(job, own);
        std::set<std::int32_t> taken;
        for (int i = 1; i < own; ++i)
            taken.insert(job.Items(i).Group);

        ASSERT_EQ(LoadSymbol(path, false), SymbolLoadResult::Inserted);
        EXPECT_EQ(StatesOf(job, own), before);
        for (int i = own; i < job.Count(); ++i) {
            const TBMObject &o = job.Items(i);
            EXPECT_FALSE(taken.contains(o.Group)) << "symbol object " << i << " joins group " << o.Group;
            for (const TGroupData &link : o.Links)
                EXPECT_FALSE(taken.contains(link.LinkGroup)) << "symbol object " << i << " names group " << link.LinkGroup;
        }
        EXPECT_EQ(GroupInvariantViolations(job), QStringList());

        // Saved and opened again twice: still the same, the scan field's
        // Auto-Job entry included.
        job.FileName = QDir(work).filePath(QStringLiteral("mit-symbol.bm"));
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(SaveToFile(*CurrentJob, {})) << notifier.last().text.toStdString();
            CurrentJob = NewJob();
            CurrentJob->FileName = QDir(work).filePath(QStringLiteral("mit-symbol.bm"));
            ASSERT_TRUE(LoadFromFile(*CurrentJob));
            EXPECT_EQ(StatesOf(*CurrentJob, own), before) << "round " << round;
        }
    }
}

// The other way round: a text inside a symbol keeps its flag whatever the
// job's groups are.
TEST_F(GroupedSingleObjects, ATextInASymbolStaysAText)
{
    const QString path = QDir(work).filePath(QStringLiteral("text.bms"));
    {
        TBMJob &symbol = *CurrentJob;
        TBMObject &t = Add(symbol, ObjectKind::DataHeader, {0, 0, 1000, 1000}, 1);
        t.TextFlags.Include(1);
        t.AddLine(QStringLiteral("A"));
        t.Name = QStringLiteral("text");
        Add(symbol, ObjectKind::Character, {0, 0, 1000, 1000}, 1).AddLine(QStringLiteral("A"));
        ObjectSelection->MarkAll();
        ASSERT_TRUE(SaveSymbol(path));
    }
    CurrentJob = NewJob();
    TBMJob &job = *CurrentJob;
    Add(job, ObjectKind::Rectangle, {5000, 0, 6000, 1000}, 1).Links = {{0, 1, 0}};
    Add(job, ObjectKind::DataHeader, {5000, 0, 6000, 1000}, 1);
    ASSERT_EQ(LoadSymbol(path, false), SymbolLoadResult::Inserted);
    TBMObject *text = Named(job, "text");
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->TextFlags.Has(1));
    EXPECT_NE(text->Group, 1);
    EXPECT_EQ(GroupInvariantViolations(job), QStringList());

    // An Auto-Job run takes its symbols out again after the print: the
    // group made for the insert goes with them.
    job.DeleteSymbolObjects();
    ASSERT_EQ(job.Count(), 3);
    EXPECT_EQ(job.Items(1).Kind, ObjectKind::Rectangle);
    EXPECT_EQ(job.Items(2).Kind, ObjectKind::DataHeader);
    EXPECT_EQ(job.Items(2).Group, 1);
    EXPECT_EQ(GroupInvariantViolations(job), QStringList());
}

// A click on the letters of a text that was put into a group picks that
// group, whether the text was grouped here, before or after the other
// object, or came in through a symbol (alone or with a rectangle).
TEST_F(GroupedSingleObjects, AClickOnTheLettersOfAGroupedTextPicksItsGroup)
{
    enum class Made { TextFirst, RectangleFirst, SymbolOfBoth, SymbolOfTheText };
    const struct Case {
        const char *what;
        Made made;
    } cases[] = {
        {"text grouped with a rectangle made after it", Made::TextFirst},
        {"text grouped with a rectangle made before it", Made::RectangleFirst},
        {"text and rectangle inserted as a symbol", Made::SymbolOfBoth},
        {"text alone inserted as a symbol", Made::SymbolOfTheText},
    };
    const auto addText = [](TBMJob &job) {
        TBMObject &t = Add(job, ObjectKind::DataHeader, {2000, 0, 3000, 1000}, job.NextFreeGroup());
        t.TextFlags.Include(1);
        t.AddLine(QStringLiteral("AB"));
        t.Name = QStringLiteral("text");
        for (int k = 0; k < 2; ++k) {
            TBMObject &c = Add(job, ObjectKind::Character, {2000 + 500 * k, 0, 2500 + 500 * k, 1000}, t.Group);
            c.GroupIndex = k + 1;
            c.AddLine(k == 0 ? QStringLiteral("A") : QStringLiteral("B"));
        }
    };
    const auto addRectangle = [](TBMJob &job) {
        Add(job, ObjectKind::Rectangle, {0, 0, 1000, 1000}, 0).Name = QStringLiteral("rect");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CurrentJob = NewJob();
        TBMJob &made = *CurrentJob;
        if (c.made == Made::RectangleFirst)
            addRectangle(made);
        addText(made);
        if (c.made == Made::TextFirst || c.made == Made::SymbolOfBoth)
            addRectangle(made);
        if (c.made == Made::TextFirst || c.made == Made::RectangleFirst) {
            GroupEverything(made);
        } else {
            ObjectSelection->MarkAll();
            const QString path = QDir(work).filePath(QStringLiteral("text.bms"));
            ASSERT_TRUE(SaveSymbol(path));
            CurrentJob = NewJob();
            ASSERT_EQ(LoadSymbol(path, false), SymbolLoadResult::Inserted);
        }
        TBMJob &job = *CurrentJob;
        ASSERT_EQ(GroupInvariantViolations(job), QStringList());
        const TBMObject *text = Named(job, "text");
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(IsNestedGroup(job, text->Group)) << "the text is inside a group";

        // On the letter "A", then on "B".
        for (const std::int32_t x : {2250, 2750}) {
            Click(x, 500);
            EXPECT_EQ(CountUnmarked(job), 0) << "a click at x " << x << " picks the whole group";
            EXPECT_EQ(ObjectSelection->LastHit()->Kind, ObjectKind::Character);
        }
    }
}
