/*
 * Checks the objects that the symbol wizard adds to a job. CreateSymbolObjects takes a character
 * code, a font name and a height, and appends a header and a character object that share a new
 * group; SymbolCharacter turns the code into text. The tests use the global job and DefaultObject,
 * which the fixture prepares first because the expected frames are computed from its anchor.
 */
#include <gtest/gtest.h>

#include "editor/editor_test_job.h"
#include "editor/symbol_wizard.h"
#include "model/bm_job.h"
#include "model/program_state.h"

namespace lx::test {
namespace {

class SymbolWizard : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor();
        // Position 1 is the top left corner, so with a height of 1000 the frame runs from y 3000
        // to 4000.
        DefaultObject->AnchorPos = 1;
        DefaultObject->AnchorX = 2000;
        DefaultObject->AnchorY = 3000;
        DefaultObject->CharSpacing = 1;
    }
    void TearDown() override { ResetEditor(); }
};

TEST_F(SymbolWizard, HeaderAndCharacterInOneNewGroupBothMarked)
{
    AddFixedText(1, 0, 0, 1000, 500, 2); // group 1 is taken
    // The count before the call is also the index of the first object it appends, the header.
    const int before = Job().Count();
    CreateSymbolObjects(Job(), *DefaultObject, {u'A', QStringLiteral("DejaVu Sans"), 1000});
    ASSERT_EQ(Job().Count(), before + 2);
    const TBMObject &h = Job().Items(before);
    const TBMObject &c = Job().Items(before + 1);
    EXPECT_EQ(h.Kind, ObjectKind::DataHeader);
    EXPECT_TRUE(h.TextFlags.Has(1)) << "a fixed text";
    EXPECT_EQ(c.Kind, ObjectKind::Character);
    for (const TBMObject *o : {&h, &c}) {
        EXPECT_EQ(o->Group, 2);
        EXPECT_EQ(o->Marked, 1);
        EXPECT_EQ(o->Height, 1000);
        EXPECT_EQ(o->Size, 1000);
        EXPECT_EQ(o->FontName, "DejaVu Sans");
        EXPECT_EQ(o->FontType, FontKind::TrueType);
        EXPECT_GT(o->Width, 100) << "measured in the font";
        EXPECT_EQ(o->Lines, QStringList{QStringLiteral("A")});
        // Placed from the default object's reference point.
        EXPECT_EQ(o->XL, 2000);
        EXPECT_EQ(o->YL, 3000);
        EXPECT_EQ(o->XR, 2000 + o->Width);
        EXPECT_EQ(o->YR, 4000);
    }
}

// Codes 128 to 159 are where the code page differs from Latin-1: using 128 directly as a character
// would give U+0080, not the euro sign.
TEST_F(SymbolWizard, CodesTakeTheCharacterOfTheAnsiCodePage)
{
    const struct {
        int code;
        QString text;
    } cases[] = {
        {33, QStringLiteral("!")},
        {255, QStringLiteral("\u00ff")},
        {32, QStringLiteral(" ")},       // nothing chosen
        {128, QStringLiteral("\u20ac")}, // the euro sign in header and character alike
        {159, QStringLiteral("\u0178")},
        {160, QStringLiteral("\u00a0")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SymbolCharacter(c.code), c.text) << c.code;
        const int at = Job().Count();
        CreateSymbolObjects(Job(), *DefaultObject, {c.code, QStringLiteral("DejaVu Sans"), 600});
        EXPECT_EQ(Job().Items(at).GetLine(1), c.text) << c.code;
        EXPECT_EQ(Job().Items(at + 1).GetLine(1), c.text) << c.code;
    }
}

} // namespace
} // namespace lx::test
