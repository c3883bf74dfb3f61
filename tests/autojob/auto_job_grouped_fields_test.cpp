// An Auto-Job text field put into a group with a circle: filling or
// emptying it takes its own letters, also those carrying the group's
// number, and the new ones stay in the group.
#include <string>

#include "auto_job_fixture.h"
#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "model/group_lookup.h"

using namespace lx;
using namespace lx::test;

namespace {

// Goes by OwnTextNumber and not by Group, because a letter of a nested text carries the outer
// group's number in Group. The pointers hold only until the job's objects change.
std::vector<const TBMObject *> LettersOfText(std::int32_t text)
{
    std::vector<const TBMObject *> out;
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = (*CurrentJob)[i];
        if (o.Kind == ObjectKind::Character && OwnTextNumber(o) == text)
            out.push_back(&o);
    }
    return out;
}

} // namespace

// Runs four cases, filled and emptied, each with the field alone and grouped, on a freshly loaded
// label, so no case sees the groups of the one before.
TEST_F(AutoJobFixture, AGroupedTextFieldKeepsOnlyItsNewLettersInItsGroup)
{
    const struct Case {
        const char *what;
        bool fill; // else the fields are emptied
        QString spelt;
    } cases[] = {
        {"filled", true, QStringLiteral("CAB")},
        {"emptied", false, QString()},
    };
    for (const Case &c : cases) {
        for (const bool grouped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (grouped ? ", grouped" : ", alone"));
            OpenLabel();
            const std::int32_t text = Field("Name").Group;
            const std::int32_t code = Field("Code").Group;
            const std::size_t codeLetters = LettersOfText(code).size();
            ASSERT_FALSE(LettersOfText(text).empty());
            std::int32_t group = 0;
            if (grouped) {
                TBMObject &circle = AddRect(5000, 100, 6000, 1100);
                circle.Kind = ObjectKind::Circle;
                ObjectSelection->UnmarkAll();
                for (int i = 1; i < CurrentJob->Count(); ++i) {
                    TBMObject &o = (*CurrentJob)[i];
                    // Marks the whole text of "Name" and the circle, the latter by address. "Code"
                    // stays unmarked and must remain outside the group.
                    o.Marked = o.Group == text || &o == &circle;
                }
                group = CurrentJob->NextFreeGroup();
                ObjectSelection->GroupMarked(group, 1);
                // Without real nesting the grouped cases would only repeat the ones with the field
                // alone.
                ASSERT_TRUE(IsNestedGroup(*CurrentJob, text));
            }
            if (c.fill)
                process.SetTextField(QStringLiteral("Name"), QStringLiteral("CAB"));
            else
                process.ClearTextFields();

            QString spelt;
            for (const TBMObject *l : LettersOfText(text)) {
                spelt += l->Lines.value(0);
                EXPECT_EQ(l->Group, grouped ? group : text) << "a letter outside the group";
                // A letter inside the outer group has one link, a letter of a text standing alone
                // has none.
                EXPECT_EQ(l->Links.size(), grouped ? 1u : 0u);
            }
            EXPECT_EQ(spelt, c.spelt);
            // Checked for filling only, since ClearTextFields empties "Code" as well.
            if (c.fill) {
                EXPECT_EQ(LettersOfText(code).size(), codeLetters) << "the other field's letters";
            }
            const TBMObject &h = Field("Name");
            EXPECT_EQ(OwnTextNumber(h), text);
            // With no letters left, the header is what still shows that the text belongs to the
            // group.
            if (grouped && spelt.isEmpty()) {
                EXPECT_EQ(h.Group, group) << "the header stands in the group";
            }
            EXPECT_EQ(GroupInvariantViolations(*CurrentJob), QStringList());
        }
    }
}
