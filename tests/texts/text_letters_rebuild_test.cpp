// Every command that rewrites a text's letters, on a text alone and on one
// put into a group: the old letters go by the text's own number, the new
// ones stay in the group, and the group's other objects keep what they had.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_model.h"
#include "editor_test_job.h"
#include "i18n/language_table.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "settings/program_texts.h"
#include "text_test_font.h"
#include "texts/text_entry.h"
#include "texts/text_import.h"
#include "texts/text_table.h"
#include "texts/variable_text_values.h"

using namespace lx;
using namespace lx::test;

namespace {

// MakeText builds Engraving and Symbol in the same way; Symbol differs only in the grouped runs,
// where the test wraps it in a second group.
enum class Kind { Engraving, TrueType, Variable, Symbol };
// Each value selects a branch of Run. TextButton, TableCell and Import write "CAB", while the
// other two are expected to leave the text without letters.
enum class Command { TextButton, TableCell, TableMakeVariable, Import, ValueEditor };

const char *Name(Kind k)
{
    switch (k) {
    case Kind::Engraving: return "engraving text";
    case Kind::TrueType: return "TrueType text";
    case Kind::Variable: return "column-bound variable text";
    case Kind::Symbol: return "text of a placed symbol";
    }
    return "";
}

const char *Name(Command c)
{
    switch (c) {
    case Command::TextButton: return "Text... button";
    case Command::TableCell: return "text table cell";
    case Command::TableMakeVariable: return "text table: variable";
    case Command::Import: return "text import";
    case Command::ValueEditor: return "value editor";
    }
    return "";
}

// The job is reached through global state, so SetUp and TearDown do the isolating. The tests also
// call them by hand between cases, which means both must stay repeatable on one fixture object.
class TextLettersRebuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        NewEditor();
        m_font = InstallTestFont();
        DefaultObject->Size = 1000;
        DefaultObject->CharSpacing = 1.0;
        DefaultObject->LineSpacing = 1.0;
        DefaultObject->IdealWidth = 1.0;
        DefaultObject->FontName = QString::fromLatin1(TestFontName);
        DefaultObject->TrueType = 0;
        CurrentJob->UnitFactor = 100;
        ObjektSettings = &model;
        model.SetEngravingFonts({QString::fromLatin1(TestFontName)});
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture and has to be cleared before the
        // fixture is destroyed.
        ObjektSettings = nullptr;
        ResetTextMeasuring();
        ResetEditor();
        // SetUp switched the language to German; folder and index are put back first so that the
        // files opened next follow the restored options.
        LanguagePropertyDialog().PlainOptions().programFolder.clear();
        LanguagePropertyDialog().PlainOptions().languageIndex = EnglishLanguage;
        LanguagePropertyDialog().OpenLanguageFiles();
    }

    // The text "AB" of that kind at the left; its own number.
    std::int32_t MakeText(Kind kind)
    {
        TTextEntryInput in;
        in.Lines = {"AB"};
        // Only TrueType picks the other renderer. A variable text also starts as an engraving text
        // and is converted below.
        in.Choice = kind == Kind::TrueType ? TextRenderChoice::TrueType : TextRenderChoice::EngravingFont;
        in.FontName = QString::fromLatin1(TestFontName);
        in.HeightText = QStringLiteral("10");
        in.FieldName = QStringLiteral("-");
        TBMObject templ;
        TBMObject &h = CreateTextGroup(Job(), {1000, 1000, 9000, 4000}, in, templ, false);
        // The conversion drops the letters, swaps flag 1 for flag 0 and stores "1" as the name. h
        // is used after the deletion, so this relies on the header keeping its address while
        // letters are removed.
        if (kind == Kind::Variable) {
            // A variable text has no letters: its values come from its column.
            DeleteLettersOfText(Job(), h.Group);
            h.TextFlags.Exclude(1);
            h.TextFlags.Include(0);
            h.Name = QStringLiteral("1");
        }
        // Group equals the text's own number only while the text is ungrouped. Grouping can
        // overwrite it, so callers keep this value and search by OwnTextNumber.
        return h.Group;
    }

    // Takes a 1000 by 1000 rectangle and turns it into a circle by changing its kind. The callers
    // pass 12000 and 16000, to the right of the 9000 used for the text's frame.
    static TBMObject &Circle(std::int32_t x)
    {
        TBMObject &c = AddRect(x, 0, x + 1000, 1000);
        c.Kind = ObjectKind::Circle;
        return c;
    }

    // Marks the whole job, so a second call wraps the group made by the first one and nests it one
    // level deeper.
    static void GroupAll()
    {
        ObjectSelection->MarkAll();
        ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
    }

    // Finds the header by the text's own number, because a header without letters carries the
    // enclosing group in Group. Returns null if no header matches; like the other walks here, it
    // starts at index 1.
    static TBMObject *TextHeader(std::int32_t text)
    {
        for (int i = 1; i < Job().Count(); ++i) {
            TBMObject &o = Job().Items(i);
            if (o.Kind == ObjectKind::DataHeader && OwnTextNumber(o) == text && IsTextGroupHeader(o))
                return &o;
        }
        return nullptr;
    }

    // Returns the letters in job order, which the spelling check depends on. The pointers lead
    // into the job, so they must be fetched again after a command that replaces letters.
    static std::vector<const TBMObject *> LettersOf(std::int32_t text)
    {
        std::vector<const TBMObject *> out;
        for (int i = 1; i < Job().Count(); ++i)
            if (Job().Items(i).Kind == ObjectKind::Character && OwnTextNumber(Job().Items(i)) == text)
                out.push_back(&Job().Items(i));
        return out;
    }

    // Everything but the text's letters and header, as it stands (in any
    // order: the table writes every row back).
    static std::vector<std::tuple<int, std::int32_t, std::vector<std::int32_t>>> Others(std::int32_t text)
    {
        std::vector<std::tuple<int, std::int32_t, std::vector<std::int32_t>>> out;
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &o = Job().Items(i);
            // Only this text's own letters and header are left out. The second text, the circles
            // and the group headers remain, so a command that touches them changes the result.
            if ((o.Kind == ObjectKind::Character || IsTextGroupHeader(o)) && OwnTextNumber(o) == text)
                continue;
            std::vector<std::int32_t> links;
            for (const TGroupData &l : o.Links)
                links.push_back(l.LinkGroup);
            out.emplace_back(o.Kind, o.Group, links);
        }
        // Sorting turns the comparison into one of contents alone, with duplicates still counted.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Carries out one command on a text that must have a header, since the lookup is dereferenced
    // unchecked. A failing ASSERT leaves only this function, so the caller has to test
    // HasFatalFailure afterwards.
    void Run(Command command, std::int32_t text)
    {
        TBMObject &h = *TextHeader(text);
        switch (command) {
        case Command::TextButton:
            ObjectSelection->UnmarkAll();
            h.Marked = 1;
            // Takes the place of the text dialog: it replaces the lines with "CAB" and returns
            // true for an accepted edit.
            model.Hooks.EditFixedText = [](TBMObject &t) {
                t.ClearLines();
                t.AddLine(QStringLiteral("CAB"));
                return true;
            };
            model.EditButtonClick();
            break;
        case Command::TableCell:
            table.Load();
            // Row 1 has to be the text under test. It is made first, and a grouped run adds its
            // second text later.
            ASSERT_TRUE(table.EditCell(TextGrid::Text, 1, 1, QStringLiteral("CAB")));
            break;
        case Command::TableMakeVariable:
            ObjectSelection->UnmarkAll();
            h.Marked = 1;
            table.Load();
            table.MakeVariable();
            break;
        case Command::Import:
            // One string is imported, so a second text must keep its letters. Had it been
            // rewritten too, its count would go from 2 for "AB" to 3 for "CAB".
            ReplaceTexts(Job(), {QStringLiteral("CAB")}, {1, 1});
            break;
        case Command::ValueEditor: {
            ObjectSelection->UnmarkAll();
            h.Marked = 1;
            // The values are loaded and confirmed without an edit; confirming alone must take the
            // fixed letters away.
            TVariableTextEditor editor;
            ASSERT_TRUE(editor.LoadFirstMarkedText(Job()));
            ASSERT_EQ(editor.Confirm(Job()), 0);
            break;
        }
        }
    }

    TObjectPropertiesModel model;
    // SetUp does not renew the table, so Run loads it again before each use.
    TTextTable table;
    // Owns the test font's directory. The assignment in SetUp releases the previous one when a
    // test restarts the fixture.
    std::unique_ptr<QTemporaryDir> m_font;
};

// Runs 16 pairs of command and text kind, each ungrouped and grouped, which makes 32 runs. Every
// run compares the job before and after the command.
TEST_F(TextLettersRebuild, TheTextsOwnLettersGoAndTheNewOnesStayInItsGroup)
{
    // makesLetters tells whether the text must spell "CAB" afterwards or have no letters at all.
    // Variable is listed only under Import, where a text without letters has to gain some.
    const struct Case {
        Command command;
        std::vector<Kind> kinds;
        bool makesLetters;
    } cases[] = {
        {Command::TextButton, {Kind::Engraving, Kind::TrueType, Kind::Symbol}, true},
        {Command::TableCell, {Kind::Engraving, Kind::TrueType, Kind::Symbol}, true},
        {Command::TableMakeVariable, {Kind::Engraving, Kind::TrueType, Kind::Symbol}, false},
        {Command::Import, {Kind::Engraving, Kind::TrueType, Kind::Variable, Kind::Symbol}, true},
        {Command::ValueEditor, {Kind::Engraving, Kind::TrueType, Kind::Symbol}, false},
    };
    for (const Case &c : cases) {
        for (const Kind kind : c.kinds) {
            for (const bool grouped : {false, true}) {
                SCOPED_TRACE(std::string(Name(c.command)) + " on " + (grouped ? "a grouped " : "an ungrouped ")
                             + Name(kind));
                // The framework has already called SetUp once, so tearing down first keeps the
                // calls paired and gives each case a fresh job.
                TearDown();
                SetUp();
                const std::int32_t text = MakeText(kind);
                // A second text in the same group, whose letters must stay.
                std::int32_t other = 0;
                // Filled from the inside out, so back() is the outermost group. The link checks
                // below rely on this order.
                std::vector<std::int32_t> groups; // innermost first
                if (grouped) {
                    Circle(12000);
                    other = MakeText(Kind::Engraving);
                    // The group's header is the last object.
                    GroupAll();
                    groups.push_back(Job().Items(Job().Count() - 1).Group);
                    if (kind == Kind::Symbol) {
                        // A symbol placed on the plate comes in as a group,
                        // here grouped again with another circle.
                        Circle(16000);
                        GroupAll();
                        groups.push_back(Job().Items(Job().Count() - 1).Group);
                    }
                    ASSERT_EQ(GroupInvariantViolations(Job()), QStringList());
                }
                const std::size_t otherLetters = other ? LettersOf(other).size() : 0;
                const auto othersBefore = Others(text);
                // Clears the undo marks left by building the job, so that those present afterwards
                // stem from the command.
                for (int i = 1; i < Job().Count(); ++i)
                    Job().Items(i).UndoChange = 0;

                Run(c.command, text);
                if (HasFatalFailure())
                    return;

                // The header is looked up again by number, as the command may have changed its
                // group or rebuilt it.
                ASSERT_NE(TextHeader(text), nullptr);
                const TBMObject &h = *TextHeader(text);
                const auto letters = LettersOf(text);
                QString spelt;
                for (const TBMObject *l : letters)
                    spelt += l->Lines.value(0);
                EXPECT_EQ(spelt, c.makesLetters ? QStringLiteral("CAB") : QString()) << "letters of the text";
                // The window lays the new letters out at once.
                if (kind == Kind::Engraving && c.command == Command::TextButton)
                    for (const TBMObject *l : letters)
                        EXPECT_GT(l->XR, l->XL) << "a letter not laid out";
                if (other)
                    EXPECT_EQ(LettersOf(other).size(), otherLetters) << "the other text's letters";
                EXPECT_EQ(Others(text), othersBefore) << "the rest of the job";
                if (!grouped) {
                    EXPECT_EQ(h.Group, text);
                    EXPECT_TRUE(h.Links.empty());
                    for (const TBMObject *l : letters) {
                        EXPECT_EQ(l->Group, text);
                        EXPECT_TRUE(l->Links.empty());
                    }
                    continue;
                }
                // Still a member of the same groups: by its letters or, without
                // any, by its header.
                const std::int32_t outer = groups.back();
                // Without letters the header itself stands in for the text and carries the
                // outermost group. With letters it keeps the text's own number, and the letters
                // carry the membership.
                if (letters.empty()) {
                    EXPECT_TRUE(IsMemberHeader(h)) << "the header stands in the group";
                    EXPECT_EQ(h.Group, outer);
                } else {
                    EXPECT_TRUE(IsGroupHeaderObject(h));
                    EXPECT_EQ(h.Group, text);
                }
                // A letter's Group is the outermost group and its links run from the text
                // outwards. For a symbol with groups {g1, g2}, Group is g2, Links[0] is the text
                // and Links[1] is g1; with one group g1, Group is g1 and the text is the only
                // link.
                for (const TBMObject *l : letters) {
                    EXPECT_EQ(l->Group, outer) << "a new letter outside the group";
                    EXPECT_EQ(l->Links.size(), groups.size()) << "links of a new letter";
                    // A wrong count has already been reported; skipping the letter keeps the
                    // indexing below within its links.
                    if (l->Links.size() != groups.size())
                        continue;
                    EXPECT_EQ(l->Links[0].LinkGroup, text);
                    for (std::size_t k = 1; k < groups.size(); ++k)
                        EXPECT_EQ(l->Links[k].LinkGroup, groups[k - 1]);
                    // Every link of a letter must repeat the letter's own GroupIndex.
                    for (const TGroupData &link : l->Links)
                        EXPECT_EQ(link.LinkIndex, l->GroupIndex);
                }
                EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());
            }
        }
    }
}

// The Text... button is one undo step: undo brings the old letters back
// into the group and takes the new ones away; the new letters are laid out
// where the text's frame is, also in a group.
TEST_F(TextLettersRebuild, UndoingTheTextButtonOnAGroupedTextBringsItsLettersBack)
{
    // Depth 0 is the bare text, 1 a group with a circle, and 2 that group inside another one.
    for (const int depth : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "groups around the text: " << depth);
        TearDown();
        SetUp();
        const std::int32_t text = MakeText(Kind::Engraving);
        if (depth > 0) {
            Circle(12000);
            GroupAll();
        }
        if (depth > 1) {
            Circle(16000);
            GroupAll();
        }
        // Takes a sorted snapshot by kind, group, link count and first line. Undo may therefore
        // return objects in another order and still compare equal.
        const auto state = [] {
            std::vector<std::tuple<int, std::int32_t, std::size_t, QString>> out;
            for (int i = 1; i < Job().Count(); ++i) {
                const TBMObject &o = Job().Items(i);
                out.emplace_back(o.Kind, o.Group, o.Links.size(), o.Lines.value(0));
            }
            std::sort(out.begin(), out.end());
            return out;
        };
        const auto before = state();
        const TBMObject &h = *TextHeader(text);
        // A click on the text marks all of its group.
        ObjectSelection->MarkAll();
        model.Hooks.EditFixedText = [](TBMObject &t) {
            t.ClearLines();
            t.AddLine(QStringLiteral("CAB"));
            return true;
        };
        model.EditButtonClick();
        const auto letters = LettersOf(text);
        // Must stop the test on failure, since the first two letters are indexed below.
        ASSERT_EQ(letters.size(), 3u);
        for (const TBMObject *l : letters) {
            EXPECT_GT(l->XR, l->XL) << "laid out";
            // The letters may pass the frame by one unit on either side, which leaves room for
            // rounding.
            EXPECT_GE(l->XL, h.XL - 1);
            EXPECT_LE(l->XR, h.XR + 1);
        }
        EXPECT_LT(letters[0]->XL, letters[1]->XL);
        // A single undo has to reverse both the removal of "AB" and the insertion of "CAB". The
        // letter pointers are not used from here on.
        ObjectSelection->Undo();
        EXPECT_EQ(state(), before);
        EXPECT_EQ(GroupInvariantViolations(Job()), QStringList()) << "after the undo";
    }
}

} // namespace
