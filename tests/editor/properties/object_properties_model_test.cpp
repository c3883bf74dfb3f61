/*
 * Drives the object properties model without its window, on a small job built anew in each test.
 * The usual path is to add objects, mark them, load the selection into text fields, type, press a
 * button and compare geometry, flags and undo with what was there before. Objects are found by
 * their index in the job, where 0 is the plate, so the order in which a test adds them matters.
 * The tool in use, the dialogs, the font toolbar and repainting reach the model through hooks that
 * a test fills with lambdas.
 */
#include "settings/program_texts.h"
#include "editor/editor_state.h"
#include "editor/group_invariants.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_model.h"
#include "editor/selection_transforms.h"
#include "editor/symbol_wizard.h"
#include "editor/tool_selection.h"
#include "editor/editor_test_job.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "render/text_group_layout.h"
#include "render/barcode_objects.h"
#include "render/painter.h"
#include "support/scripted_notifier.h"
#include "editor/text_test_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <set>
#include <tuple>

using namespace lx;
using namespace lx::test;

namespace {

using F = PropertyField;

// Shared set-up for the tests: an empty editor, a model and a notifier that records messages
// instead of showing them. Typed lengths are displayed units and objects hold hundredths of them,
// so "50" in a field means 5000 in an object, unless a test sets another UnitFactor.
class ObjectPropertiesModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        NewEditor();
        Job().UnitFactor = 100;
        // The two messages get fixed wording here, so that a test can compare the notifier's text
        // exactly and tell "no number" from "nothing to create".
        SetMessageText(1, QStringLiteral("no number"));
        SetMessageText(14, QStringLiteral("nothing to create"));
        // The hook reads the member at each call, so a test changes the tool by assigning to it,
        // with no need to set the hook again.
        model.Hooks.ToolInUse = [this] { return tool; };
        model.Fields.Relative = false;
    }
    void TearDown() override
    {
        ResetTextMeasuring();
        ResetEditor();
    }

    // Marks every object after the plate and loads the window afresh.
    void MarkAllAndLoad()
    {
        // Index 0 is the plate and stays unmarked. The marks are set on the objects directly, so
        // the selection's bounds have to be recalculated before the fields are loaded from it.
        for (int i = 1; i < Job().Count(); ++i)
            Job().Items(i).Marked = 1;
        ObjectSelection->RecalcBoundsFromFrames();
        Load();
    }
    void Load()
    {
        // The flag is cleared first to get a full reload; the fields then show what the objects
        // hold now instead of text that a test typed earlier.
        model.SelectionLoaded = false;
        model.LoadFromSelection();
    }
    // Every field empty: an apply then changes only what a test types.
    void ClearFields()
    {
        // An empty field means "no common value" and is skipped by an apply; it is not read as
        // zero. The style buttons and the Relative and Proportional switches are not touched here,
        // so a test that depends on them has to set them itself.
        for (QString &t : model.Fields.Text)
            t.clear();
        model.Fields.FontIndex = -1;
        model.Fields.FontTypeIndex = 0;
        model.Fields.RefPoint = 0;
        model.PanelFlags = 0;
    }
    TBMObject &At(int i) { return Job().Items(i); }

    TObjectPropertiesModel model;
    ScriptedNotifier notifier;
    int tool = Tool::Mark;
};

// A user group 9 of two rectangles; its header follows them in the job.
void AddUserGroup()
{
    // The second number in each link counts the members, 1 and 2. Both rectangles were loose
    // before they were grouped, hence the 0 in front; a member coming from a text has that text's
    // group there.
    AddRect(0, 0, 1000, 500, 9).Links = {{0, 1, 0}};
    AddRect(2000, 0, 3000, 500, 9).Links = {{0, 2, 0}};
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    // The header's frame, 0 to 3000 by 0 to 500, encloses both rectangles. Its anchor point is
    // computed from that frame, so UpdateAnchorPoint must come after the edges and the anchor
    // position are set.
    header->Group = 9;
    header->GroupOption = 1;
    header->XL = header->UXL = 0;
    header->XR = header->UXR = 3000;
    header->YR = header->UYR = 500;
    header->Width = 3000;
    header->Height = 500;
    header->AnchorPos = 1;
    header->UpdateAnchorPoint();
    // Added last, the header gets index 3 behind its members. A loop through the job thus reaches
    // the members while the header still has its old width and anchor, and several expectations
    // rest on that order.
    Job().AddObject(std::move(header));
}

} // namespace

TEST_F(ObjectPropertiesModel, DifferentWidthsLeaveTheFieldEmptyAndAnApplyKeepsThem)
{
    AddRect(0, 0, 1000, 500);
    AddRect(0, 1000, 2000, 1500);
    MarkAllAndLoad();
    EXPECT_EQ(model.Fields[F::Breite], QString());
    EXPECT_EQ(model.Fields[F::CBreite], QString());
    EXPECT_EQ(model.Fields[F::Hoehe], QStringLiteral("5.00"));
    EXPECT_EQ(model.Fields[F::BreiteProzent], QStringLiteral("100"));

    // Pressed with the fields as loaded: the empty width is skipped and 100 percent scales
    // nothing, so 1000 and 2000 both survive instead of being made equal.
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(1).Width, 1000);
    EXPECT_EQ(At(2).Width, 2000);
    EXPECT_EQ(At(1).Height, 500);
}

TEST_F(ObjectPropertiesModel, FontHeightOfAFittedTextIsOneLineAndOnAnArcTheTextHeight)
{
    TBMObject &h = AddFixedText(5, 0, 0, 4000, 3000, 0);
    h.TextFlags.Bits = PanelFlag::FixedText | PanelFlag::FittedY;
    h.Lines = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    h.LineSpacing = 1.5;
    h.Size = 900;
    MarkAllAndLoad();
    // Three lines at spacing 1.5 take one line height plus two steps of 1.5, four heights in all.
    // The frame of 3000 divided by 4 gives 750, shown as "7.50"; the stored Size of 900 is not
    // used here.
    EXPECT_EQ(model.Fields[F::FontHeight], QStringLiteral("7.50"));

    h.Radius = 2000; // on an arc
    // On an arc the frame says nothing about the line height, so the stored Size of 900 is shown
    // instead.
    Load();
    EXPECT_EQ(model.Fields[F::FontHeight], QStringLiteral("9.00"));

    // A variable text shows the frame height.
    h.Radius = 0;
    h.TextFlags.Bits = PanelFlag::VariableText | PanelFlag::FittedY;
    Load();
    EXPECT_EQ(model.Fields[F::FontHeight], QStringLiteral("30.00"));
}

TEST_F(ObjectPropertiesModel, SlantShowsTwoDecimalsAndTheDefaultObjectTheLengthFormat)
{
    // The slant is held in tenths of a degree, so 125 is 12.5. With an object marked it is shown
    // with two decimals, whatever the length format is.
    AddRect(0, 0, 1000, 500).Slant = 125;
    MarkAllAndLoad();
    EXPECT_EQ(model.Fields[F::NeigeWinkel], QStringLiteral("12.50"));

    ObjectSelection->UnmarkAll();
    DefaultObject->Slant = 125;
    DefaultObject->Width = 2540;
    // With 2540 units to a displayed one, a width of 2540 reads as 1. The slant takes only the
    // three decimals of the length format and is not divided by the unit factor.
    Job().UnitFactor = 2540;
    LengthFormat = QStringLiteral("0.000");
    Load();
    EXPECT_EQ(model.Fields[F::NeigeWinkel], QStringLiteral("12.500"));
    EXPECT_EQ(model.Fields[F::Breite], QStringLiteral("1.000"));
}

TEST_F(ObjectPropertiesModel, WidthFieldResizesAroundTheAnchorAndZeroKeepsTheSize)
{
    AddRect(1000, 1000, 4000, 2000);
    MarkAllAndLoad();
    ClearFields();
    // The left edge stays at 1000 and the right one goes from 4000 to 6000, so the new width of
    // 5000 is laid out from the anchor and not from the middle of the rectangle.
    model.Fields[F::Breite] = QStringLiteral("50");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(1).Width, 5000);
    EXPECT_EQ(At(1).XL, 1000);
    EXPECT_EQ(At(1).XR, 6000);

    // Zero is a valid number but no usable size. The apply succeeds and leaves 5000 by 1000 as
    // they were, rather than collapsing the rectangle.
    model.Fields[F::Breite] = QStringLiteral("0");
    model.Fields[F::Hoehe] = QStringLiteral("0");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(1).Width, 5000);
    EXPECT_EQ(At(1).Height, 1000);
}

TEST_F(ObjectPropertiesModel, MembersKeepTheirShareOfTheHeaderWidth)
{
    // A group whose header comes first: members visited after it compute
    // 80 * 1000 / 8000 and keep their width.
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    header->Group = 4;
    header->XR = header->UXR = 4000;
    header->YR = header->UYR = 1000;
    header->Width = 4000;
    header->Height = 1000;
    header->AnchorPos = 1;
    // The reference is taken before ownership moves into the job. Moving the pointer does not move
    // the object, so h stays valid as long as the job keeps it.
    TBMObject &h = *header;
    Job().AddObject(std::move(header));
    AddRect(0, 0, 1000, 1000, 4);
    AddRect(3000, 0, 4000, 1000, 4);
    MarkAllAndLoad();
    ClearFields();
    model.Fields[F::Breite] = QStringLiteral("80");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(h.Width, 8000);
    EXPECT_EQ(At(2).Width, 1000);
    EXPECT_EQ(At(3).Width, 1000);

    // A user group (header last): the members see the old header width.
    NewEditor();
    Job().UnitFactor = 100;
    AddUserGroup();
    MarkAllAndLoad();
    ClearFields();
    // The members come first here and divide by the old header width: 6000 * 1000 / 3000 gives
    // 2000. Only afterwards does the header itself become 6000 wide.
    model.Fields[F::Breite] = QStringLiteral("60");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(1).Width, 2000);
    EXPECT_EQ(At(3).Width, 6000);

    // A header without width gives no share: its members keep their size.
    NewEditor();
    Job().UnitFactor = 100;
    AddUserGroup();
    // The share would be a division by this zero. The case is met on purpose before the load, and
    // both members must come out with their 1000.
    At(3).Width = 0;
    MarkAllAndLoad();
    ClearFields();
    model.Fields[F::Breite] = QStringLiteral("20");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(1).Width, 1000);
    EXPECT_EQ(At(2).Width, 1000);
}

TEST_F(ObjectPropertiesModel, PositionsRelativeAndAbsolute)
{
    AddRect(0, 0, 1000, 500);
    AddRect(500, 500, 1500, 1000);
    MarkAllAndLoad();
    ClearFields();
    model.Fields.Relative = true;
    // Relative adds the typed value to each object's own anchor: 0 becomes 1000 and 500 becomes
    // 1500. The empty Y field moves nothing, so the second rectangle keeps its 500.
    model.Fields[F::PosX] = QStringLiteral("10");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(1).AnchorX, 1000);
    EXPECT_EQ(At(2).AnchorX, 1500);
    EXPECT_EQ(At(2).AnchorY, 500);
    EXPECT_EQ(At(2).XR, 2500);

    // Absolute X 20 on a user group (members before the header): each
    // member moves by the header's distance to 2000.
    NewEditor();
    Job().UnitFactor = 100;
    AddUserGroup();
    MarkAllAndLoad();
    ClearFields();
    model.Fields.Relative = false;
    // The header stands at 0, so the distance to 2000 is 2000, and the members go from 0 to 2000
    // and from 2000 to 4000. Were the header moved first, the distance would have shrunk to 0 by
    // the time it was needed for them.
    model.Fields[F::PosX] = QStringLiteral("20");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(3).AnchorX, 2000);
    EXPECT_EQ(At(1).AnchorX, 2000);
    EXPECT_EQ(At(2).AnchorX, 4000);
    EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());

    // On a text group the header moves; its characters follow in the layout.
    NewEditor();
    Job().UnitFactor = 100;
    auto font = InstallTestFont();
    TBMObject &text = AddFixedText(5, 0, 0, 3000, 1000, 3);
    text.Size = 1000;
    text.FontName = QString::fromLatin1(TestFontName);
    MarkAllAndLoad();
    ClearFields();
    model.Fields.Relative = false;
    model.Fields[F::PosX] = QStringLiteral("20");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(text.AnchorX, 2000);
    // Index 2 is the first letter. It is checked with "at least" because its left edge inside the
    // frame depends on the layout; it need only have followed the header past 2000.
    EXPECT_GE(At(2).XL, 2000);
}

TEST_F(ObjectPropertiesModel, OneApplyIsOneUndoStepAlsoForMovedObjects)
{
    for (int i = 0; i < 12; ++i)
        AddRect(i * 1000, 0, i * 1000 + 500, 500).UndoChange = 0; // objects of a loaded job
    MarkAllAndLoad();
    ClearFields();
    model.Fields.Relative = true;
    // Two kinds of change in one apply: a shift by 1000 for every rectangle and a width of 800.
    // The last one starts at 11000 and so ends at 12000.
    model.Fields[F::PosX] = QStringLiteral("10");
    model.Fields[F::Breite] = QStringLiteral("8");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(12).AnchorX, 12000);
    EXPECT_EQ(At(12).Width, 800);

    ObjectSelection->UnmarkAll();
    // A single undo has to bring back both the places and the widths of all twelve. An apply that
    // split its work into several steps would leave some of them changed here.
    ObjectSelection->Undo();
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(At(i).AnchorX, (i - 1) * 1000) << i;
        EXPECT_EQ(At(i).Width, 500) << i;
    }
}

TEST_F(ObjectPropertiesModel, AFieldWithoutANumberChangesNothing)
{
    AddRect(0, 0, 1000, 500);
    MarkAllAndLoad();
    ClearFields();
    model.Fields[F::Breite] = QStringLiteral("30");
    // The width before it is valid, yet it must not be stored: all fields are read before the
    // first object is changed. The output variable starts as another field, so the test also
    // proves that the refusal names the rotation.
    model.Fields[F::Drehwinkel] = QStringLiteral("4x5");
    PropertyField bad = F::Breite;
    EXPECT_FALSE(model.GenerateButtonClick(&bad));
    EXPECT_EQ(bad, F::Drehwinkel);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, QStringLiteral("no number"));
    EXPECT_EQ(At(1).Width, 1000);
    EXPECT_EQ(At(1).Rotation, 0);
}

TEST_F(ObjectPropertiesModel, ALengthOutsideTheModelsRangeChangesNothingAndIsNamed)
{
    // 99999999999 mm once became a negative 32-bit length.
    AddRect(0, 0, 1000, 500);
    MarkAllAndLoad();
    test::UseProgramLanguage(LanguagePropertyDialog(), EnglishLanguage);
    // Each field gets a name of its own, made from its number, so the message can be checked for
    // naming the field that was refused and no other.
    model.Hooks.FieldName = [](PropertyField f) { return QStringLiteral("field %1").arg(int(f)); };
    // The first refused length, 10737418.24, is 1073741824 stored units, which is 2 to the power
    // of 30. Positions are limited in both directions, whereas a size, a corner radius or a font
    // height may not be negative at all.
    const struct {
        F field;
        QStringList refused;
    } cases[] = {
        {F::Breite, {"-1", "99999999999", "1e300"}},   {F::Hoehe, {"-0.5", "10737418.24"}},
        {F::CBreite, {"-1", "99999999999"}},           {F::CHoehe, {"-1", "99999999999"}},
        {F::PosX, {"-99999999999", "99999999999"}},    {F::PosY, {"-10737418.24", "10737418.24"}},
        {F::CornerRad, {"-1", "99999999999"}},         {F::FontHeight, {"-1", "99999999999"}},
    };
    for (const auto &c : cases)
        for (const QString &value : c.refused) {
            SCOPED_TRACE(value.toStdString());
            // Each value starts with no messages and empty fields, so the single message and the
            // named field can only come from the value under test.
            notifier.clear();
            ClearFields();
            model.Fields[c.field] = value;
            PropertyField bad = F::Count;
            EXPECT_FALSE(model.GenerateButtonClick(&bad));
            EXPECT_EQ(bad, c.field);
            ASSERT_EQ(notifier.count(), 1u);
            EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("field %1").arg(int(c.field))))
                << notifier.last().text.toStdString();
            EXPECT_EQ(At(1).Width, 1000);
            EXPECT_EQ(At(1).Height, 500);
            EXPECT_EQ(At(1).XL, 0);
        }
    // The limits themselves are lengths the model holds.
    ClearFields();
    // One hundredth below the refused value is 1073741823 units and passes, for a position also
    // with a minus sign. Only the check is called, without an apply, so the rectangle is never
    // given such a size.
    model.Fields[F::PosX] = QStringLiteral("-10737418.23");
    EXPECT_FALSE(model.FirstMalformedField());
    model.Fields[F::Breite] = QStringLiteral("10737418.23");
    EXPECT_FALSE(model.FirstMalformedField());
    // The language options and the message texts live outside the fixture. They are set back so
    // that the next test does not run with the wording chosen here.
    LanguagePropertyDialog().PlainOptions().programFolder.clear();
    SetMessageText(1, QStringLiteral("no number"));
}

TEST_F(ObjectPropertiesModel, RotationOfAPdfObjectStaysZero)
{
    AddPdf(0, 0, 1000, 1000, 1);
    MarkAllAndLoad();
    ClearFields();
    // The apply counts as successful even though the angle is not taken. The field is loaded again
    // afterwards and shows "0", so the window does not claim a rotation that the object lacks.
    model.Fields[F::Drehwinkel] = QStringLiteral("45");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(At(1).Rotation, 0);
    EXPECT_EQ(model.Fields[F::Drehwinkel], QStringLiteral("0"));
}

TEST_F(ObjectPropertiesModel, TextPropertiesOfPassOne)
{
    TBMObject &h = AddFixedText(5, 0, 0, 3000, 1000, 0);
    h.FontType = FontKind::TrueType;
    h.TrueType = 1;
    h.FillColor = 0x123456;
    // The default object gets a font unlike that of the text, because a text that turns from
    // TrueType to barcode takes its font name and TrueType flag from there.
    DefaultObject->FontName = QStringLiteral("Default");
    DefaultObject->TrueType = 0;
    MarkAllAndLoad();
    ClearFields();
    // Bold and strike-out are both pressed, but strike-out excludes the others and only its 8 is
    // stored. Line spacing is typed in percent, so 150 becomes the factor 1.5.
    model.Fields.Bold = true;
    model.Fields.StrikeOut = true;
    model.Fields[F::ZeilenAbstand] = QStringLiteral("150");
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(h.FontStyle, 8); // strike-out alone
    EXPECT_DOUBLE_EQ(h.LineSpacing, 1.5);

    // A barcode font type on a TrueType text.
    model.Fields.FontTypeIndex = FontKind::Barcode;
    // The change of type brings more than the type itself: a black fill on white, the default
    // object's font, and both stretch flags, so that the bars fill the frame. The old fill colour
    // is lost on the way.
    ASSERT_TRUE(model.GenerateButtonClick());
    EXPECT_EQ(h.FontType, FontKind::Barcode);
    EXPECT_EQ(h.FillColor, 0);
    EXPECT_EQ(h.LineColor, 0xFFFFFF);
    EXPECT_EQ(h.FontName, QStringLiteral("Default"));
    EXPECT_EQ(h.TrueType, 0);
    EXPECT_EQ(h.TextFlags.Bits & 0x14u, 0x14u); // stretched both ways
}

TEST_F(ObjectPropertiesModel, WithNothingMarkedTheToolDecides)
{
    model.Fields.Relative = true;
    DefaultObject->TextFlags.Bits = PanelFlag::LimitX | PanelFlag::FittedY; // the frame keeps its size
    DefaultObject->Size = 1000;
    Load();
    model.Fields[F::Breite] = QStringLiteral("30");
    model.Fields[F::Hoehe] = QStringLiteral("10");
    tool = Tool::FixedText;
    // With nothing marked the button makes an object instead of changing one. The tool in use
    // picks its kind, and the typed 30 by 10 becomes a frame of 3000 by 1000.
    ASSERT_TRUE(model.GenerateButtonClick());
    // The plate and one header: a fixed text without lines has no letters yet. It takes the first
    // free group and is left unmarked.
    ASSERT_EQ(Job().Count(), 2);
    const TBMObject &made = At(1);
    EXPECT_EQ(made.Kind, ObjectKind::DataHeader);
    EXPECT_EQ(made.Width, 3000);
    EXPECT_EQ(made.Height, 1000); // an empty fitted text takes the font height as its frame
    EXPECT_EQ(made.Group, 1);
    EXPECT_EQ(made.LineCount(), 0);
    EXPECT_EQ(made.Marked, 0);
    EXPECT_TRUE(model.PanelFlags & PanelFlag::FixedText);

    // A variable text comes from its value editor only: made here it had no
    // values, no columns and no width.
    for (const int other : {Tool::Polyline, Tool::VariableText}) {
        // Both tools are refused with the message for "nothing to create", and the count stays at
        // the plate and the text made above.
        tool = other;
        notifier.clear();
        EXPECT_FALSE(model.GenerateButtonClick()) << other;
        ASSERT_EQ(notifier.count(), 1u) << other;
        EXPECT_EQ(notifier.last().text, QStringLiteral("nothing to create"));
        EXPECT_EQ(Job().Count(), 2) << other;
    }
}

TEST_F(ObjectPropertiesModel, PercentAndProportionalFields)
{
    AddRect(0, 0, 4000, 2000);
    MarkAllAndLoad();
    // 150 percent of 4000 is 6000, shown as "60.00" in the width field and in its twin. Nothing is
    // stored in the rectangle before an apply.
    model.Fields[F::BreiteProzent] = QStringLiteral("150");
    model.PercentChanged(true);
    EXPECT_EQ(model.Fields[F::Breite], QStringLiteral("60.00"));
    EXPECT_EQ(model.Fields[F::CBreite], QStringLiteral("60.00"));

    // The percentage is out of range: one message, and the field returns to 100, now written with
    // two decimals.
    model.Fields[F::BreiteProzent] = QStringLiteral("1500");
    model.PercentChanged(true);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(model.Fields[F::BreiteProzent], QStringLiteral("100.00"));

    // Proportional on 2000 x 1000: 30 wide gives 15 high.
    NewEditor();
    Job().UnitFactor = 100;
    AddRect(0, 0, 2000, 1000);
    MarkAllAndLoad();
    model.Fields.Proportional = true;
    // The rectangle's own ratio of 1000 to 2000 gives the height, 15 for a width of 30. The field
    // being typed in keeps the user's "30" and is not rewritten as "30.00", which would disturb
    // the typing.
    model.Fields[F::CBreite] = QStringLiteral("30");
    model.AbsoluteSizeChanged(true);
    EXPECT_EQ(model.Fields[F::CHoehe], QStringLiteral("15.00"));
    EXPECT_EQ(model.Fields[F::Hoehe], QStringLiteral("15.00"));
    EXPECT_EQ(model.Fields[F::CBreite], QStringLiteral("30"));
}

// 50 % on the scale page of a text whose frame is its letters' box, alone
// or grouped with a rectangle: a new height, alone or with the width, scales
// the letters, and a text alone keeps its letters' box as its frame; a
// width alone gives a text alone a frame of its own and narrows the letters
// of a grouped one.
TEST_F(ObjectPropertiesModel, TheScalePageScalesTheLettersOfTextsAndGroups)
{
    auto font = InstallTestFont();
    struct Case {
        const char *what;
        bool grouped;
        bool proportional;
        F field;
        std::int32_t size;  // the letters' text height after
        double widthFactor; // of the letters' box
        double heightFactor;
    };
    // All cases type 50. The text height either drops from 2000 to 1000, with both factors at 0.5,
    // or stays at 2000. In the latter cases the letters of a text alone keep their box, factors 1
    // and 1, while those of a grouped text lose half their width only.
    const Case cases[] = {
        {"a text, proportional", false, true, F::BreiteProzent, 1000, 0.5, 0.5},
        {"a text, the height alone", false, false, F::HoeheProzent, 1000, 0.5, 0.5},
        {"a text, the width alone", false, false, F::BreiteProzent, 2000, 1.0, 1.0},
        {"a group, proportional", true, true, F::HoeheProzent, 1000, 0.5, 0.5},
        {"a group, the width alone", true, false, F::BreiteProzent, 2000, 0.5, 1.0},
    };
    struct Box {
        std::int32_t l = 0, t = 0, r = 0, b = 0;
        std::int32_t Width() const { return r - l; }
        std::int32_t Height() const { return b - t; }
        std::int32_t CentreX() const { return (l + r) / 2; }
        std::int32_t CentreY() const { return (t + b) / 2; }
    };
    // The common box of all letters in the job. It starts inside out, with the largest value at
    // left and top and the smallest at right and bottom, so the first letter sets all four edges.
    // Headers and the rectangle are passed over by their kind.
    const auto letters = [] {
        Box box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &c = Job().Items(i);
            if (c.Kind != ObjectKind::Character)
                continue;
            box = {std::min(box.l, c.XL), std::min(box.t, c.YL), std::max(box.r, c.XR), std::max(box.b, c.YR)};
        }
        return box;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewEditor();
        Job().UnitFactor = 100;
        DefaultObject->AnchorPos = 5;
        TextSpec spec;
        spec.Group = 5;
        spec.Lines = {QStringLiteral("ABC")};
        spec.Size = 2000;
        spec.Flags = PanelFlag::FixedText | PanelFlag::StretchX; // as a new text has them
        spec.Right = spec.Bottom = 1000;
        spec.AnchorPos = 5;
        TBMObject &text = AddText(spec);
        // The letters get the flags and the anchor of their header, as AddText is given these for
        // the header alone and the frame is fitted to the letters right after.
        for (int k = 1; k <= 3; ++k) {
            Char(spec.Group, k).TextFlags = text.TextFlags;
            Char(spec.Group, k).AnchorPos = 5;
        }
        FitFrameToLetters(Job(), spec.Group);
        // The cases speak of a text whose frame is its letters' box. If the set-up did not produce
        // one, the expectations below would test something else, so the case stops here.
        ASSERT_TRUE(FrameFollowsLetters(Job(), spec.Group));
        TBMObject *rect = nullptr;
        if (c.grouped) {
            rect = &AddRect(0, 5000, 4000, 6000);
            rect->AnchorPos = 5;
            rect->UpdateAnchorPoint();
            // The enclosing rectangles as the painter leaves them.
            for (int i = 1; i < Job().Count(); ++i) {
                TBMObject &o = Job().Items(i);
                o.UXL = o.XL, o.UYL = o.YL, o.UXR = o.XR, o.UYR = o.YR;
                o.Marked = 1;
            }
            ObjectSelection->GroupMarked(9, 1);
        }
        const Box before = letters();
        const std::int32_t frameWidth = text.Width;
        // A copy of the edges, because the rectangle is scaled in place. For a text alone the
        // pointer stays null and the box is left at zero, unused.
        const Box rectBefore = rect ? Box{rect->XL, rect->YL, rect->XR, rect->YR} : Box{};
        MarkAllAndLoad();
        model.Fields.Proportional = c.proportional;
        model.Fields[c.field] = QStringLiteral("50");
        // The argument says which percentage was typed, true for the width. With Proportional set
        // the other percentage follows it.
        model.PercentChanged(c.field == F::BreiteProzent);
        ASSERT_TRUE(model.GenerateButtonClick());

        const Box after = letters();
        for (int i = 1; i < Job().Count(); ++i) {
            if (Job().Items(i).Kind == ObjectKind::Character) {
                EXPECT_NEAR(Job().Items(i).Size, c.size, 1) << i;
            }
        }
        // Rounding happens for each letter and each edge, so a box may miss its exact half by up
        // to two units.
        EXPECT_NEAR(after.Width(), before.Width() * c.widthFactor, 2);
        EXPECT_NEAR(after.Height(), before.Height() * c.heightFactor, 2);
        // A changed text height means that the frame is fitted to the scaled letters again; the
        // header must then agree with them in size and extent, whichever of the two fields was
        // typed.
        if (!c.grouped && c.size != spec.Size) {
            EXPECT_NEAR(text.Size, c.size, 1);
            EXPECT_NEAR(text.Width, after.Width(), 1) << "the frame follows the letters";
            EXPECT_NEAR(text.Height, after.Height(), 2) << "the frame follows the letters";
        } else if (!c.grouped) {
            EXPECT_EQ(text.Width, frameWidth / 2) << "a frame of its own";
        } else {
            // The rectangle and the letters keep their places in the group.
            const Box r{rect->XL, rect->YL, rect->XR, rect->YR};
            EXPECT_NEAR(r.Width(), rectBefore.Width() * c.widthFactor, 2);
            EXPECT_NEAR(r.Height(), rectBefore.Height() * c.heightFactor, 2);
            // The distance between the two centres must shrink by the same factor as the boxes.
            // This catches a rectangle and a text each scaled correctly but about its own anchor
            // instead of the group's.
            EXPECT_NEAR(r.CentreX() - after.CentreX(), (rectBefore.CentreX() - before.CentreX()) * c.widthFactor, 2);
            EXPECT_NEAR(r.CentreY() - after.CentreY(), (rectBefore.CentreY() - before.CentreY()) * c.heightFactor, 2);
            // The text's header, inside the group, goes with its letters.
            EXPECT_NEAR(text.Size, c.size, 1);
            EXPECT_NEAR(text.XL, after.l, 2);
            EXPECT_NEAR(text.XR, after.r, 2);
            EXPECT_NEAR(text.YL, after.t, 2);
        }
    }
}

TEST_F(ObjectPropertiesModel, LeavingFieldsCopiesToTheTwins)
{
    // With this flag the frame height is also the font height, so the value typed for the height
    // goes to a third field besides its twin.
    model.PanelFlags = PanelFlag::FittedY;
    model.Fields[F::Hoehe] = QStringLiteral("12");
    EXPECT_TRUE(model.LeaveField(F::Hoehe));
    EXPECT_EQ(model.Fields[F::CHoehe], QStringLiteral("12"));
    EXPECT_EQ(model.Fields[F::FontHeight], QStringLiteral("12"));

    model.Fields[F::Breite] = QStringLiteral("abc");
    model.Fields[F::CBreite] = QStringLiteral("7");
    // Text that is no number empties the field left and gives one message. The twin keeps its 7,
    // since bad input is not copied.
    EXPECT_FALSE(model.LeaveField(F::Breite));
    EXPECT_EQ(model.Fields[F::Breite], QString());
    EXPECT_EQ(model.Fields[F::CBreite], QStringLiteral("7"));
    EXPECT_EQ(notifier.count(), 1u);
}

TEST_F(ObjectPropertiesModel, StyleButtonsNeverCombineStrikeOut)
{
    model.Fields.Bold = model.Fields.Italic = true;
    model.Fields.StrikeOut = true;
    // The click is handled after the button has changed its state, which is why the test sets the
    // flags first. The button clicked last wins: strike-out releases bold and italic, and bold
    // then releases strike-out.
    model.StyleButtonClick(TObjectPropertiesModel::StyleButton::StrikeOut);
    EXPECT_FALSE(model.Fields.Bold);
    EXPECT_FALSE(model.Fields.Italic);
    model.Fields.Bold = true;
    model.StyleButtonClick(TObjectPropertiesModel::StyleButton::Bold);
    EXPECT_FALSE(model.Fields.StrikeOut);
}

TEST_F(ObjectPropertiesModel, MarkToolWithNothingSelectedDisablesTheControls)
{
    Load();
    EXPECT_TRUE(model.ControlsEnabled);
    // Loading alone leaves the controls enabled; it is the tool update that disables them. The
    // mark tool has nothing to create, so without a selection there is nothing a field could act
    // on.
    EXPECT_FALSE(model.UpdateForTool());
    EXPECT_EQ(model.ToolCaption, QStringLiteral("---"));
    EXPECT_FALSE(model.ControlsEnabled);
    SetMessageText(93, QStringLiteral("Create rectangle"));
    // A tool that makes objects enables the window even with nothing marked, and the caption then
    // comes from the message text set just before.
    tool = Tool::Rectangle;
    EXPECT_TRUE(model.UpdateForTool());
    EXPECT_EQ(model.ToolCaption, QStringLiteral("Create rectangle"));
}

TEST_F(ObjectPropertiesModel, CopyMoveCopiesAtAnOffsetAndNeedsBothPositions)
{
    AddRect(0, 0, 1000, 500);
    MarkAllAndLoad();
    model.Fields.Relative = true;
    model.Fields[F::PosX] = QStringLiteral("10");
    // Relative X is given but Y is empty. A copy needs both offsets, so no object is made and the
    // user gets one message.
    model.Fields[F::PosY] = QString();
    EXPECT_FALSE(model.CopyMoveButtonClick());
    EXPECT_EQ(Job().Count(), 2);
    EXPECT_EQ(notifier.count(), 1u);

    // An explicit 0 is accepted where an empty field was not. The copy lands 1000 to the right and
    // takes over the mark, while the original stays in place unmarked, so a second click would
    // copy the copy.
    model.Fields[F::PosY] = QStringLiteral("0");
    ASSERT_TRUE(model.CopyMoveButtonClick());
    ASSERT_EQ(Job().Count(), 3);
    EXPECT_EQ(At(1).Marked, 0);
    EXPECT_EQ(At(1).XL, 0);
    EXPECT_EQ(At(2).Marked, 1);
    EXPECT_EQ(At(2).XL, 1000);
    EXPECT_EQ(At(2).XR, 2000);

    // One undo takes the copy away.
    ObjectSelection->Undo();
    EXPECT_EQ(Job().Count(), 2);
}

TEST_F(ObjectPropertiesModel, ApplyingToTheDuplicateTurnsTheCopyOnly)
{
    AddRect(0, 0, 1000, 500);
    MarkAllAndLoad();
    EXPECT_TRUE(model.Fields.CopyButtonEnabled);
    ClearFields();
    model.Fields[F::Drehwinkel] = QStringLiteral("90");
    // The button duplicates the rectangle first and then applies the fields to the duplicate,
    // which is marked by that time. 90 degrees are stored as 900 tenths, in the copy alone.
    ASSERT_TRUE(model.CopyButtonClick());
    ASSERT_EQ(Job().Count(), 3);
    EXPECT_EQ(At(1).Rotation, 0);
    EXPECT_EQ(At(2).Rotation, 900);
    EXPECT_EQ(At(2).Marked, 1);

    // Together with the copy, which is still marked, two objects are now marked, and the button is
    // disabled for that.
    AddRect(0, 0, 10, 10).Marked = 1;
    Load();
    EXPECT_FALSE(model.Fields.CopyButtonEnabled);
}

TEST_F(ObjectPropertiesModel, DuplicatingAGroupWithNestedGroupsKeepsTheInvariants)
{
    // Text 5 (header 1, characters 2-3) grouped with rectangle 4 into user group 9 (header 5).
    AddFixedText(5, 0, 0, 400, 100, 2).Name = QStringLiteral("Field");
    // The letters move to group 9, and their link remembers text group 5 and their number in it.
    // The header of the text keeps group 5, so the two levels hang together only through these
    // links.
    for (int k = 2; k <= 3; ++k) {
        At(k).Links = {{5, At(k).GroupIndex, 0}};
        At(k).Group = 9;
    }
    AddRect(0, 200, 100, 300, 9).Links = {{0, 1, 0}};
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    header->Group = 9;
    header->GroupOption = 1;
    Job().AddObject(std::move(header));
    AddPdf(0, 500, 100, 600, 1, "1", "a.pdf");
    Job().AddPDFEntry(QStringLiteral("a.pdf"), 5, false, {}, {}, QStringLiteral("1"), {});
    TPDFListEntry entry;
    Job().GetPDFEntry(0, entry);
    const auto placedBefore = entry.PlacedCount;
    // The structure was put together by hand, so it is checked before use; otherwise a mistake in
    // the set-up would look like a fault of the duplicate.
    ASSERT_EQ(GroupInvariantViolations(Job()), QStringList());

    for (int i = 1; i < Job().Count(); ++i)
        At(i).Marked = 1;
    model.DuplicateMarked();
    // The plate and six originals, then six copies at indices 7 to 12. The loops below rely on the
    // copies being appended behind the originals.
    ASSERT_EQ(Job().Count(), 7 + 6);
    EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());
    // Collects the groups of the copies. None may reuse 5 or 9, or a copy would belong to the
    // original's group, and the set must hold exactly two numbers, one for each nesting level.
    std::set<std::int32_t> copyGroups;
    for (int i = 7; i < Job().Count(); ++i) {
        EXPECT_EQ(At(i).Marked, 1) << i;
        if (At(i).Group != 0) {
            EXPECT_NE(At(i).Group, 5) << i;
            EXPECT_NE(At(i).Group, 9) << i;
            copyGroups.insert(At(i).Group);
        }
    }
    EXPECT_EQ(copyGroups.size(), 2u); // the copied user group and the copied text
    for (int i = 1; i < 7; ++i)
        EXPECT_EQ(At(i).Marked, 0) << i;
    // The copied text header is a new field.
    bool renamed = false;
    // A duplicated fixed text may not share the name "Field" with its original, so it gets "-".
    // The loop looks for one fixed text among the copies with that name.
    for (int i = 7; i < Job().Count(); ++i)
        renamed |= At(i).TextFlags.Bits & PanelFlag::FixedText && At(i).Name == QStringLiteral("-");
    EXPECT_TRUE(renamed);
    Job().GetPDFEntry(0, entry);
    // The copied PDF object is one more placement of the same page, so the list entry's count has
    // to rise by one with it.
    EXPECT_EQ(entry.PlacedCount, placedBefore + 1);
}

TEST_F(ObjectPropertiesModel, EditButtonRewritesOnlyAfterOkAndOnlyFixedTexts)
{
    auto font = InstallTestFont();
    TBMObject &h = AddFixedText(5, 0, 0, 3000, 1000, 3);
    h.Lines = {QStringLiteral("ABC")};
    // The bold letter serves as a marker: letters built anew would take the style of the header,
    // so its survival shows that nothing was rebuilt.
    At(3).FontStyle = 1; // one bold character
    MarkAllAndLoad();

    // Without the window nothing changes.
    model.EditButtonClick();
    // The plate, the header and three letters, as before the click; with no hook set the button
    // does nothing.
    EXPECT_EQ(Job().Count(), 5);

    bool ok = false;
    int calls = 0;
    // The hook changes the text it is given even when it then reports Cancel. The model therefore
    // has to pass a copy; the check for "ABC" at the second call would fail if the first had
    // reached the header.
    model.Hooks.EditFixedText = [&](TBMObject &t) {
        ++calls;
        EXPECT_EQ(t.Lines, QStringList{QStringLiteral("ABC")});
        t.Lines = {QStringLiteral("AB"), QString()};
        t.Name = QStringLiteral("Renamed");
        return ok;
    };
    model.EditButtonClick();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(At(3).FontStyle, 1); // Cancel rebuilt nothing
    EXPECT_EQ(h.Lines, QStringList{QStringLiteral("ABC")});

    ok = true;
    model.EditButtonClick();
    EXPECT_EQ(h.Name, QStringLiteral("Renamed"));
    // The empty second line is stored as a single blank. That blank gets a letter object too,
    // which makes three with A and B.
    EXPECT_EQ(h.Lines, (QStringList{QStringLiteral("AB"), QStringLiteral(" ")}));
    int characters = 0;
    for (int i = 1; i < Job().Count(); ++i)
        if (At(i).Kind == ObjectKind::Character && At(i).Group == 5)
            ++characters;
    EXPECT_EQ(characters, 3);

    // A variable text is never rewritten.
    h.TextFlags.Bits = PanelFlag::VariableText;
    calls = 0;
    model.EditButtonClick();
    EXPECT_EQ(calls, 0);
}

// Objects the window makes are a step of their own: a rectangle applied
// with nothing marked, the letters of a text edited with its button. A
// move after it, undone, keeps them; the undo after that takes them back.
TEST_F(ObjectPropertiesModel, WhatTheWindowMakesIsAnUndoStepOfItsOwn)
{
    auto font = InstallTestFont();
    // Kinds, groups and wording of the objects, in no particular order.
    const auto objects = [] {
        // A multiset, because an undo may put objects back at other indices, and two letters of
        // the same text give equal entries that must both be counted.
        std::multiset<std::tuple<int, std::int32_t, QString>> out;
        for (int i = 1; i < Job().Count(); ++i)
            out.emplace(Job().Items(i).Kind, Job().Items(i).Group, Job().Items(i).Lines.join(u'|'));
        return out;
    };
    const struct {
        const char *name;
        std::function<void()> make;
    } cases[] = {
        {"a rectangle applied with nothing marked",
         [this] {
             ObjectSelection->UnmarkAll();
             Load();
             model.Fields[F::Breite] = QStringLiteral("30");
             model.Fields[F::Hoehe] = QStringLiteral("10");
             tool = Tool::Rectangle;
             // A failed ASSERT inside this lambda leaves only the lambda. The later check that
             // something was made then ends the test instead of letting it go on with an unchanged
             // job.
             ASSERT_TRUE(model.GenerateButtonClick());
         }},
        {"a text edited",
         [this] {
             MarkAllAndLoad();
             model.Hooks.EditFixedText = [](TBMObject &t) {
                 t.Lines = {QStringLiteral("BCA")};
                 return true;
             };
             model.EditButtonClick();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the plate alone, in the job and in the undo job. A step left over
        // from the case before would otherwise be the one taken back. Deleting from the end keeps
        // the remaining indices valid.
        ObjectSelection->UnmarkAll();
        while (Job().Count() > 1)
            Job().DeleteObject(Job().Count() - 1);
        while (UndoJob->Count() > 1)
            UndoJob->DeleteObject(UndoJob->Count() - 1);
        tool = Tool::Mark;
        TBMObject &h = AddFixedText(5, 0, 0, 3000, 1000, 3);
        h.Lines = {QStringLiteral("ABC")};
        for (int i = 1; i < Job().Count(); ++i)
            Job().Items(i).UndoChange = 0; // objects of an opened job
        const auto before = objects();
        c.make();
        const auto made = objects();
        ASSERT_NE(made, before);

        MarkAllAndLoad();
        // The move is a later step of its own. If the objects made before it had not been closed
        // off as a step, the first undo would take them away together with the move.
        MoveMarked(*ObjectSelection, 100, 100);
        ObjectSelection->UnmarkAll();
        ObjectSelection->Undo();
        EXPECT_EQ(objects(), made) << "the undo of the move";
        ObjectSelection->UnmarkAll();
        ObjectSelection->Undo();
        EXPECT_EQ(objects(), before) << "the undo of what the window made";
    }
}

TEST_F(ObjectPropertiesModel, BarcodeButtonWithNothingMarkedDoesNothing)
{
    int calls = 0;
    // The count is raised before the comparison, so the dialog reports OK every time it is called.
    model.Hooks.EditBarcode = [&](TBMObject &) { return ++calls > 0; };
    model.BarcodeButtonClick();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(model.BarcodeDialogConfirmed);

    TBMObject &h = AddFixedText(5, 0, 0, 3000, 1000, 2);
    h.FontType = FontKind::Barcode;
    MarkAllAndLoad();
    model.BarcodeButtonClick();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(model.BarcodeDialogConfirmed);
    // Only the plate and the header remain. A barcode is drawn from its header, and its two
    // letters would otherwise stay on top of it.
    EXPECT_EQ(Job().Count(), 2); // its characters went
}

TEST_F(ObjectPropertiesModel, BarcodeDialogChangesTheObjectOnlyOnOkAsOneUndoStep)
{
    TBMObject &h = AddFixedText(5, 0, 0, 3000, 1000, 0);
    h.FontType = FontKind::Barcode;
    h.Symbology = 11;
    h.UndoChange = 0; // made in an earlier step
    MarkAllAndLoad();
    bool confirm = false;
    // The values are written before the answer is known, as a dialog does while the user edits.
    // Cancel can leave the object alone only if it was handed a copy.
    model.Hooks.EditBarcode = [&](TBMObject &o) {
        o.Symbology = 34;
        o.ModuleSize = 80;
        return confirm;
    };
    model.BarcodeButtonClick();
    EXPECT_EQ(Job().Items(1).Symbology, 11) << "cancelled: the dialog's changes stay in its copy";
    EXPECT_EQ(Job().Items(1).ModuleSize, 50);

    confirm = true;
    model.BarcodeButtonClick();
    EXPECT_EQ(Job().Items(1).Symbology, 34);
    EXPECT_EQ(Job().Items(1).ModuleSize, 80);
    // One undo brings back the type and the module size together. The object is read through the
    // job again, so the test does not depend on it still being the one that h refers to.
    ObjectSelection->Undo();
    EXPECT_EQ(Job().Items(1).Symbology, 11);
    EXPECT_EQ(Job().Items(1).ModuleSize, 50);
}

// Font type "Datamatrix/Barcode", "...", OK and Apply on texts grouped with
// a circle: the dialog is given a text, whichever object was made first,
// and every marked text becomes that barcode with none of its letters left.
TEST_F(ObjectPropertiesModel, TheBarcodeButtonTurnsTheGroupedTextsAndLeavesNoLetter)
{
    enum Object { FixedText, VariableText, Circle };
    const struct Case {
        const char *what;
        std::vector<Object> made;
    } cases[] = {
        {"text, then circle", {FixedText, Circle}},
        {"circle, then text", {Circle, FixedText}},
        {"circle, then a variable text", {Circle, VariableText}},
        {"two texts and a circle between them", {FixedText, Circle, FixedText}},
        {"text alone", {FixedText}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewEditor();
        Job().UnitFactor = 100;
        // The objects stand side by side, each starting 4000 after the last. The clicks at the end
        // of the test use the same step to hit every one of them.
        std::int32_t x = 0;
        for (Object kind : c.made) {
            if (kind == Circle) {
                AddRect(x, 0, x + 1000, 1000).Kind = ObjectKind::Circle;
            } else if (kind == FixedText) {
                // Its frame, as drawn with the text tool, wider than its letters.
                TBMObject &h = AddFixedText(Job().NextFreeGroup(), x, 0, x + 3000, 1000, 3);
                h.XR = h.UXR = x + 3600;
                h.Width = 3600;
                h.UpdateAnchorPoint();
            } else {
                TBMObject &v = AddRect(x, 0, x + 3000, 1000, Job().NextFreeGroup());
                v.Kind = ObjectKind::DataHeader;
                // Flag 0 marks a variable text. It has a line and a name but no letters, so this
                // case shows that the button does not need letters to recognise a text.
                v.TextFlags.Include(0);
                v.AddLine(QStringLiteral("A-1"));
                v.Name = QStringLiteral("1");
            }
            x += 4000;
        }
        // The surface, drawn after each step, rebuilds the boxes of the groups
        // from their members.
        const auto repaint = [] {
            for (int i = 1; i < Job().Count(); ++i) {
                const TBMObject &o = Job().Items(i);
                if (IsGroupHeaderObject(o) && (o.TextFlags.Bits & 0x3) == 0)
                    TEngrave().GroupBounds(o.Group);
            }
        };
        model.Hooks.Repaint = repaint;
        if (c.made.size() > 1) {
            ObjectSelection->MarkAll();
            ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
            ASSERT_EQ(GroupInvariantViolations(Job()), QStringList());
            repaint();
        }
        for (int i = 1; i < Job().Count(); ++i)
            Job().Items(i).UndoChange = 0; // made in earlier steps
        ObjectSelection->UnmarkAll();
        MarkAllAndLoad();
        // Taken after grouping and before the dialog, as the circle has to come through both the
        // button and the apply with exactly these edges.
        TRectL circleFrame{};
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &o = Job().Items(i);
            if (o.Kind == ObjectKind::Circle)
                circleFrame = {o.XL, o.YL, o.XR, o.YR};
        }

        // Only tells whether the dialog was called. It may point to a copy that is gone after the
        // click, so it is compared with null and never followed.
        const TBMObject *given = nullptr;
        model.Hooks.EditBarcode = [&](TBMObject &o) {
            given = &o;
            EXPECT_EQ(o.Kind, ObjectKind::DataHeader) << "the dialog shows a text";
            EXPECT_NE(o.TextFlags.Bits & 0x3, 0u) << "the dialog shows a text";
            o.Symbology = 11; // Code 128
            o.ModuleSize = 40;
            return true;
        };
        model.Fields.FontTypeIndex = FontKind::Barcode;
        model.FontTypeChanged();
        // What an undo has to restore: kind, group, number of links and the horizontal extent of
        // each object. The barcode settings are left out, since they are checked on their own
        // further down.
        const auto layout = [] {
            std::vector<std::tuple<int, std::int32_t, std::size_t, std::int32_t, std::int32_t>> out;
            for (int i = 1; i < Job().Count(); ++i) {
                const TBMObject &o = Job().Items(i);
                out.emplace_back(o.Kind, o.Group, o.Links.size(), o.XL, o.XR);
            }
            return out;
        };
        const auto before = layout();
        model.BarcodeButtonClick();
        ASSERT_NE(given, nullptr);
        EXPECT_TRUE(model.BarcodeDialogConfirmed);
        // The apply follows the button as in the window, where the user confirms the dialog first.
        // It must not lay out the letters again or overwrite what the dialog has just stored.
        ASSERT_TRUE(model.GenerateButtonClick());

        int texts = 0;
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &o = Job().Items(i);
            EXPECT_NE(o.Kind, ObjectKind::Character) << "a letter is left at " << i;
            if (o.Kind == ObjectKind::Circle)
                EXPECT_EQ(o.Symbology, 0) << "the circle takes no barcode";
            if (o.Kind != ObjectKind::DataHeader || (o.TextFlags.Bits & 0x3) == 0)
                continue;
            ++texts;
            EXPECT_EQ(o.FontType, FontKind::Barcode) << "text at " << i;
            EXPECT_EQ(o.Symbology, 11) << "text at " << i;
            EXPECT_EQ(o.ModuleSize, 40) << "text at " << i;
        }
        // Every object made that is not a circle must now be a barcode, so a grouping with two
        // texts needs both changed, not only the one shown in the dialog.
        EXPECT_EQ(texts, int(std::count_if(c.made.begin(), c.made.end(), [](Object k) { return k != Circle; })));
        EXPECT_EQ(GroupInvariantViolations(Job()), QStringList());

        // Still one group: a click on any object marks every one, and the
        // circle kept its place and size.
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &o = Job().Items(i);
            if (o.Kind == ObjectKind::Circle)
                EXPECT_EQ((TRectL{o.XL, o.YL, o.XR, o.YR}), circleFrame);
        }
        // Clicks at 500, 4500 and so on, half way up, fall inside each object in turn. The click
        // is a small rectangle around the point, and one hit must mark the whole group.
        for (std::int32_t at = 500; at < x; at += 4000) {
            ObjectSelection->UnmarkAll();
            ObjectSelection->SetRect(at - 1, 499, at + 1, 501);
            ASSERT_TRUE(ObjectSelection->SelectAtPoint(false)) << "a click at x " << at;
            for (int i = 1; i < Job().Count(); ++i)
                EXPECT_TRUE(Job().Items(i).Marked) << "a click at x " << at << " leaves " << i << " unmarked";
        }

        // Undoing the apply and the button brings the texts back as they were
        // (the letters come back after the other objects).
        ObjectSelection->Undo();
        ObjectSelection->Undo();
        auto undone = layout();
        auto made = before;
        std::sort(undone.begin(), undone.end());
        std::sort(made.begin(), made.end());
        EXPECT_EQ(undone, made);
        EXPECT_EQ(GroupInvariantViolations(Job()), QStringList()) << "after the undo";
    }
}

TEST_F(ObjectPropertiesModel, RelativeCheckBoxShowsOffsetsOrTheCommonAnchor)
{
    AddRect(1000, 0, 2000, 500);
    AddRect(3000, 0, 4000, 500);
    MarkAllAndLoad();
    model.Fields.Relative = true;
    model.RelativeCheckBoxClick();
    // Relative shows an offset of "0", because nothing is to move yet. Absolute shows the common
    // anchor: X is 1000 for one and 3000 for the other and stays empty, Y is 0 for both.
    EXPECT_EQ(model.Fields[F::PosX], QStringLiteral("0"));
    model.Fields.Relative = false;
    model.RelativeCheckBoxClick();
    EXPECT_EQ(model.Fields[F::PosX], QString());
    EXPECT_EQ(model.Fields[F::PosY], QStringLiteral("0.00"));
}

TEST_F(ObjectPropertiesModel, LoadingSetsTheFontToolbar)
{
    TFontToolbarUpdate bar;
    // The model may send the toolbar several updates that each fill only some values. Merging them
    // gives the state the toolbar ends up in, which is what the checks need.
    model.Hooks.FontToolbar = [&](const TFontToolbarUpdate &u) { bar.Merge(u); };
    // Given out of order and in mixed case: the list is sorted without regard to case, "A.QV2"
    // before "b.QV2". The text's "B.qv2" then finds index 1, and the box shows the spelling of the
    // list.
    model.SetEngravingFonts({QStringLiteral("b.QV2"), QStringLiteral("A.QV2")});
    TBMObject &h = AddFixedText(5, 0, 0, 3000, 1000, 1);
    h.TextFlags.Bits = PanelFlag::FixedText | PanelFlag::Right;
    h.FontName = QStringLiteral("B.qv2");
    h.TrueType = 0;
    At(2).FontName = h.FontName;
    At(2).TrueType = 0;
    MarkAllAndLoad();
    ASSERT_TRUE(bar.CheckedKind);
    EXPECT_EQ(*bar.CheckedKind, 0);
    EXPECT_EQ(bar.FontItems.value_or(QStringList()), (QStringList{QStringLiteral("A.QV2"), QStringLiteral("b.QV2")}));
    EXPECT_EQ(bar.FontIndex.value_or(-1), 1);
    EXPECT_EQ(bar.AlignmentFlags.value_or(0), PanelFlag::FixedText | PanelFlag::Right);
    EXPECT_EQ(model.Fields.FontText(), QStringLiteral("b.QV2"));

    ObjectSelection->UnmarkAll();
    Load();
    // The fallback values here are the wrong ones on purpose, so an update that was never sent
    // fails the check just as a wrong one does.
    EXPECT_FALSE(bar.KindItemsEnabled.value_or(true));
    EXPECT_EQ(bar.AlignmentFlags.value_or(1), 0u);
}

// A symbol made in a font the list does not hold (here the list names it
// with its foundries, as the screen's font database does). The box must
// show nothing then, never the font it showed before: an apply writes the
// box's font.
TEST_F(ObjectPropertiesModel, AFontNotInTheListLeavesTheBoxEmptyAndAnApplyKeepsIt)
{
    model.SetScreenFonts({QStringLiteral("DejaVu Sans"), QStringLiteral("D050000L [URW ]"),
                          QStringLiteral("D050000L [urw]"), QStringLiteral("Alpha")});
    TBMObject &text = AddFixedText(5, 0, 0, 3000, 1000, 1);
    text.TrueType = 1;
    text.FontType = FontKind::TrueType;
    text.FontName = QStringLiteral("DejaVu Sans");
    At(2).TrueType = 1;
    At(2).FontType = FontKind::TrueType;
    At(2).FontName = text.FontName;
    MarkAllAndLoad();
    // The box must hold a font first. Only then can the checks below tell an emptied box from one
    // that was empty all along.
    ASSERT_EQ(model.Fields.FontText(), QStringLiteral("DejaVu Sans"));

    for (const char *font : {"D050000L", "No Such Font"}) {
        SCOPED_TRACE(font);
        ObjectSelection->UnmarkAll();
        TBMObject defaults;
        defaults.Size = 600;
        CreateSymbolObjects(Job(), defaults, {0x51, QString::fromLatin1(font), 2000});
        // The symbol consists of the last two objects, a header and its character. The loop after
        // the apply starts here and checks the font name of both.
        const int header = Job().Count() - 2;
        ObjectSelection->RecalcBoundsFromFrames();
        Load();
        EXPECT_EQ(model.Fields.FontText(), QString());

        // A new character height applied keeps the symbol in its font.
        model.Fields[F::FontHeight] = QStringLiteral("25");
        ASSERT_TRUE(model.GenerateButtonClick());
        for (int i = header; i < Job().Count(); ++i)
            EXPECT_EQ(At(i).FontName, QString::fromLatin1(font));
    }
}

// The screen's families are read from their source only when a TrueType
// text first needs the list, once, and sorted like a list set directly.
TEST_F(ObjectPropertiesModel, TheScreenFontSourceIsReadOnFirstNeedOnly)
{
    int reads = 0;
    // The counter shows when the source is asked, as setting it must not read the list yet. The
    // names come unsorted, so sorting has to happen after the read.
    model.SetScreenFontSource([&reads] {
        ++reads;
        return QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("DejaVu Sans")};
    });
    TBMObject &text = AddFixedText(5, 0, 0, 3000, 1000, 1);
    text.TrueType = 0;
    text.FontType = FontKind::Engraving;
    MarkAllAndLoad();
    EXPECT_EQ(reads, 0) << "an engraving-font text needs no screen fonts";

    ObjectSelection->UnmarkAll();
    // The same text becomes a TrueType one, letter included. Loading it is the first time the
    // window needs the families, and the font is found in the list just read.
    text.TrueType = 1;
    text.FontType = FontKind::TrueType;
    text.FontName = QStringLiteral("DejaVu Sans");
    At(2).TrueType = 1;
    At(2).FontType = FontKind::TrueType;
    At(2).FontName = text.FontName;
    MarkAllAndLoad();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(model.Fields.FontText(), QStringLiteral("DejaVu Sans"));
    const QStringList sorted = model.ScreenFonts();
    // The same names set directly must give the same order. Comparing the two lists avoids writing
    // down an order that depends on how names are compared.
    model.SetScreenFonts({QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("DejaVu Sans")});
    EXPECT_EQ(sorted, model.ScreenFonts());
    model.ScreenFonts();
    EXPECT_EQ(reads, 1) << "read once";
}

// A group's header is no text, even when the default object it is made
// from carries the fixed-text flag (as one read from an older job may): a
// group of shapes has no text page, and a text height typed for a group
// that holds a text changes the text's letters alone.
TEST_F(ObjectPropertiesModel, AGroupHeaderIsNoTextAndATextHeightReachesOnlyTheTexts)
{
    struct Case {
        const char *name;
        bool withText;
    };
    for (const Case c : {Case{"rectangle and circle", false}, Case{"text and rectangle", true}}) {
        SCOPED_TRACE(c.name);
        NewEditor();
        Job().UnitFactor = 100;
        // The default object carries the fixed-text flag on purpose: a header that simply copied
        // its flags would pass for a text.
        DefaultObject->TextFlags.Bits = PanelFlag::FixedText | PanelFlag::FittedY;
        AddRect(0, 0, 2000, 5977);
        if (c.withText) {
            AddFixedText(5, 3000, 0, 6151, 1000, 3);
            for (int i = 1; i < Job().Count(); ++i)
                Job().Items(i).Size = 500;
        } else {
            AddRect(3000, 0, 6151, 4000).Kind = ObjectKind::Circle;
        }
        for (int i = 1; i < Job().Count(); ++i)
            Job().Items(i).Marked = 1;
        ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
        const TBMObject &header = Job().Items(Job().Count() - 1);
        ASSERT_EQ(header.Kind, ObjectKind::DataHeader);
        // Flag 0 is a variable text and flag 1 a fixed one; the header of a group may have
        // neither, with a text among its members or without.
        EXPECT_FALSE(header.TextFlags.Has(0) || header.TextFlags.Has(1));

        MarkAllAndLoad();
        EXPECT_EQ(model.Fields.TextPageEnabled, c.withText);
        // The frames in job order, so object i is entry i - 1. The apply may not move or resize
        // the shapes, and without a text not the header of the group either.
        std::vector<TRectL> frames;
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &o = Job().Items(i);
            frames.push_back({o.XL, o.YL, o.XR, o.YR});
        }
        ClearFields();
        model.Fields[F::FontHeight] = QStringLiteral("10");
        ASSERT_TRUE(model.GenerateButtonClick());
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &o = Job().Items(i);
            // The letters belong to the user group now, but the text's header keeps group 5, which
            // tells it apart from the group's own header. Both have to reach the typed 10, which
            // is 1000.
            if (o.Kind == ObjectKind::Character || (o.Kind == ObjectKind::DataHeader && o.Group == 5))
                EXPECT_EQ(o.Size, 1000) << "object " << i << ", a letter or its text";
            else if (c.withText && o.Kind == ObjectKind::DataHeader)
                continue; // the group's box follows its text's letters, laid out again
            else
                EXPECT_EQ((TRectL{o.XL, o.YL, o.XR, o.YR}), frames[std::size_t(i - 1)]) << "object " << i;
        }
        // A group holding the text holds its letters at their new height.
        if (c.withText) {
            const TBMObject &group = Job().Items(Job().Count() - 1);
            for (int i = 1; i < Job().Count(); ++i) {
                const TBMObject &o = Job().Items(i);
                if (o.Kind != ObjectKind::Character)
                    continue;
                // The letter's edges are compared in either order, so a letter whose left edge
                // lies right of its right edge is checked correctly as well.
                EXPECT_LE(group.XL, std::min(o.XL, o.XR)) << "object " << i;
                EXPECT_GE(group.XR, std::max(o.XL, o.XR)) << "object " << i;
                EXPECT_LE(group.YL, std::min(o.YL, o.YR)) << "object " << i;
                EXPECT_GE(group.YR, std::max(o.YL, o.YR)) << "object " << i;
            }
        }
    }
}

namespace {

// A Code 128 as the text entry makes one with the barcode stretched to its
// frame: a header of its own group, without letters.
TBMObject &AddCode128(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    TBMObject &code = AddRect(l, t, r, b, Job().NextFreeGroup());
    code.Kind = ObjectKind::DataHeader;
    code.FontType = FontKind::Barcode;
    // These are the flags that the mixed selection test compares bit by bit after an apply, so
    // they include both stretch flags and an alignment besides the text kind.
    code.TextFlags.Bits = PanelFlag::FixedText | PanelFlag::StretchX | PanelFlag::StretchY | PanelFlag::CentreX;
    code.Symbology = 11; // Code 128
    code.AddLine(QStringLiteral("LX-4711"));
    code.BarcodeData = QStringLiteral("LX-4711");
    code.ModuleSize = 20;
    code.BarColor = 0;
    code.BarBackColor = 0xFFFFFF;
    return code;
}

// A variable text bound to the column "Name", without letters.
TBMObject &AddNameField(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    TBMObject &name = AddRect(l, t, r, b, Job().NextFreeGroup());
    name.Kind = ObjectKind::DataHeader;
    name.TextFlags.Bits = PanelFlag::VariableText | PanelFlag::CentreX;
    // The column the text is bound to. An apply that wrote one common name to the whole selection
    // would cut this link, which is why the name is compared later.
    name.Name = QStringLiteral("Name");
    name.FontName = QString::fromLatin1(TestFontName);
    name.TrueType = 1;
    name.FontType = FontKind::TrueType;
    name.Size = 500;
    name.AddLine(QStringLiteral("Name"));
    return name;
}

// A straight text of the test font; TrueType when asked.
TBMObject &AddWord(std::int32_t group, std::int32_t x, std::int32_t y, const QString &word, bool trueType = false)
{
    TextSpec spec;
    spec.Group = group;
    spec.Lines = {word};
    spec.Left = x;
    spec.Top = y;
    spec.TrueType = trueType ? 1 : 0;
    TBMObject &text = AddText(spec);
    RecalcGroupGeometry(Job(), group);
    return text;
}

// Tells whether the barcode can still be encoded and yields more than 20 points. It encodes a
// copy, because encoding fills the object's points and the test must not alter what it checks. The
// form is shared, so its pointer is cleared before the copy goes out of scope.
bool HasBars(const TBMObject &code)
{
    TBMObject copy = code;
    BarcodeForm().BarcodeObject = &copy;
    const bool encoded = BarcodeForm().EncodeObject() == 0 && copy.Points.size() > 20;
    BarcodeForm().BarcodeObject = nullptr;
    return encoded;
}

} // namespace

// Apply in the object properties on a selection of texts, barcodes, a
// variable text and shapes, grouped or not, with nothing changed or one
// field typed: every object keeps what it is, its font type and its kind
// flags; the barcode keeps its flags and its bars, the variable text its
// column. The font type the box showed for a single text before is no
// value of the mixed selection.
TEST_F(ObjectPropertiesModel, ApplyOnAMixedSelectionKeepsWhatEachObjectIs)
{
    auto font = InstallTestFont();
    enum Content { TextAndCode, CodeAndRect, FourObjects, TwoTextsCodeAndName };
    struct Selection {
        const char *what;
        Content content;
        bool grouped;
    };
    const Selection selections[] = {
        {"a fixed text and a Code 128, grouped", TextAndCode, true},
        {"a Code 128 and a rectangle, grouped", CodeAndRect, true},
        {"rectangle, fixed text, Code 128 and variable text, grouped", FourObjects, true},
        {"engraving text, TrueType text, barcode and variable text", TwoTextsCodeAndName, false},
        {"engraving text, TrueType text, barcode and variable text, grouped", TwoTextsCodeAndName, true},
    };
    struct Edit {
        const char *what;
        std::function<void(TObjectPropertiesModel &)> type;
    };
    const Edit edits[] = {
        {"nothing changed", [](TObjectPropertiesModel &) {}},
        {"50 %",
         [](TObjectPropertiesModel &m) {
             m.Fields.Proportional = true;
             m.Fields[F::BreiteProzent] = QStringLiteral("50");
             m.PercentChanged(true);
         }},
        {"rotation 30", [](TObjectPropertiesModel &m) { m.Fields[F::Drehwinkel] = QStringLiteral("30"); }},
        {"text height 10", [](TObjectPropertiesModel &m) { m.Fields[F::FontHeight] = QStringLiteral("10"); }},
        {"X -3 relative",
         [](TObjectPropertiesModel &m) {
             m.Fields.Relative = true;
             m.Fields[F::PosX] = QStringLiteral("-3");
         }},
    };
    for (const Selection &s : selections) {
        for (const Edit &e : edits) {
            SCOPED_TRACE(std::string(s.what) + ", " + e.what);
            NewEditor();
            Job().UnitFactor = 100;
            // The model outlives each round, and two of the edits switch these on. Without the
            // reset, a later round would move or scale in a way its name does not say.
            model.Fields.Relative = false;
            model.Fields.Proportional = false;
            TBMObject *lastSingleText = nullptr;
            if (s.content == CodeAndRect || s.content == FourObjects)
                AddRect(1000, 6000, 5000, 8000);
            if (s.content == TextAndCode || s.content == FourObjects)
                lastSingleText = &AddWord(Job().NextFreeGroup(), 1000, 1000, QStringLiteral("ABC"));
            if (s.content == TwoTextsCodeAndName) {
                AddWord(Job().NextFreeGroup(), 1000, 1000, QStringLiteral("ABC"));
                lastSingleText = &AddWord(Job().NextFreeGroup(), 1000, 3000, QStringLiteral("CAB"), true);
            }
            AddCode128(8000, 1000, 16000, 3000);
            if (s.content == FourObjects || s.content == TwoTextsCodeAndName)
                AddNameField(8000, 5000, 16000, 6000);
            for (int i = 1; i < Job().Count(); ++i) {
                TBMObject &o = Job().Items(i);
                o.UXL = o.XL, o.UYL = o.YL, o.UXR = o.XR, o.UYR = o.YR;
            }
            // The window showed a single text last.
            if (lastSingleText) {
                // Loading the single text leaves its font type in the box. The mixed selection
                // loaded next has no common type, and the old one must not be applied to the
                // barcode or the other text.
                ObjectSelection->MarkGroup(lastSingleText->Group);
                Load();
                ObjectSelection->UnmarkAll();
            }
            struct Was {
                std::uint8_t kind;
                std::int32_t fontType;
                std::uint32_t flags;
                QString name;
            };
            // Recorded before grouping. The new header is appended at the end, so entry k still
            // belongs to the object at index k + 1 after the apply.
            std::vector<Was> was;
            for (int i = 1; i < Job().Count(); ++i) {
                const TBMObject &o = Job().Items(i);
                was.push_back({o.Kind, o.FontType, o.TextFlags.Bits, o.Name});
            }
            for (int i = 1; i < Job().Count(); ++i)
                Job().Items(i).Marked = 1;
            if (s.grouped) {
                ObjectSelection->GroupMarked(Job().NextFreeGroup(), 1);
                ObjectSelection->UnmarkAll();
                // The last object is the header just made. Marking by its group selects the whole
                // group as a click would, instead of relying on the marks set one by one.
                ObjectSelection->MarkGroup(Job().Items(Job().Count() - 1).Group);
            }
            ObjectSelection->RecalcBoundsFromFrames();
            Load();
            e.type(model);
            ASSERT_TRUE(model.GenerateButtonClick());

            for (std::size_t k = 0; k < was.size(); ++k) {
                const TBMObject &o = Job().Items(int(k) + 1);
                SCOPED_TRACE("object " + std::to_string(k + 1));
                EXPECT_EQ(o.Kind, was[k].kind);
                EXPECT_EQ(o.FontType, was[k].fontType);
                EXPECT_EQ(o.Name, was[k].name);
                if (o.Kind != ObjectKind::DataHeader)
                    continue;
                // Only the two kind bits are compared for every text, as the other flags may
                // change with an edit; for the barcode the next check demands all bits unchanged.
                EXPECT_EQ(o.TextFlags.Bits & (PanelFlag::VariableText | PanelFlag::FixedText),
                          was[k].flags & (PanelFlag::VariableText | PanelFlag::FixedText));
                if (o.FontType == FontKind::Barcode) {
                    EXPECT_EQ(o.TextFlags.Bits, was[k].flags) << "the barcode's own flags";
                    EXPECT_TRUE(HasBars(o)) << "the barcode has its bars";
                }
            }
        }
    }
}

// A text in a group of a rectangle given a new text height: its letters
// are laid out again at that height, side by side as those of the same
// text alone, and the group's box holds them.
TEST_F(ObjectPropertiesModel, AGroupedTextIsLaidOutAgainAtItsNewHeight)
{
    auto font = InstallTestFont();
    // Builds the word alone or grouped with a rectangle, applies the height and returns the letter
    // boxes in reading order. Both runs start from the same place, so the lists can be compared
    // letter by letter.
    const auto layOut = [this](bool grouped) {
        NewEditor();
        Job().UnitFactor = 100;
        TBMObject &text = AddWord(5, 2000, 2000, QStringLiteral("ABCAB"));
        // 5 mm high, to become 10.
        for (int i = 1; i < Job().Count(); ++i)
            Job().Items(i).Size = 500;
        FitFrameToLetters(Job(), 5);
        if (grouped) {
            AddRect(2000, 6000, 9000, 7000);
            for (int i = 1; i < Job().Count(); ++i) {
                TBMObject &o = Job().Items(i);
                o.UXL = o.XL, o.UYL = o.YL, o.UXR = o.XR, o.UYR = o.YR;
                o.Marked = 1;
            }
            ObjectSelection->GroupMarked(9, 1);
            ObjectSelection->UnmarkAll();
            ObjectSelection->MarkGroup(9);
        } else {
            ObjectSelection->MarkGroup(5);
        }
        ObjectSelection->RecalcBoundsFromFrames();
        Load();
        model.Fields[F::FontHeight] = QStringLiteral("10");
        EXPECT_TRUE(model.GenerateButtonClick());
        std::vector<TRectL> letters;
        // Letters are looked up by their number in the text, not by job index, because laying a
        // text out again may leave them in another order.
        for (int k = 1; k <= 5; ++k) {
            const TBMObject *c = nullptr;
            for (int i = 1; i < Job().Count() && !c; ++i) {
                const TBMObject &o = Job().Items(i);
                if (o.Kind == ObjectKind::Character && o.GroupIndex == k)
                    c = &o;
            }
            EXPECT_TRUE(c) << k;
            // ASSERT cannot be used in a lambda that returns a value. A missing letter therefore
            // returns a short list, and the size checks below end the test.
            if (!c)
                return letters;
            EXPECT_EQ(c->Size, 1000) << k;
            letters.push_back({c->XL, c->YL, c->XR, c->YR});
        }
        if (grouped) {
            const TBMObject &header = Job().Items(Job().Count() - 1);
            EXPECT_LE(header.XL, letters.front().Left);
            EXPECT_GE(header.XR, letters.back().Right) << "the group's box holds the letters";
        }
        return letters;
    };
    const std::vector<TRectL> alone = layOut(false);
    const std::vector<TRectL> grouped = layOut(true);
    ASSERT_EQ(alone.size(), 5u);
    ASSERT_EQ(grouped.size(), 5u);
    for (std::size_t k = 0; k < alone.size(); ++k) {
        SCOPED_TRACE("letter " + std::to_string(k + 1));
        // Widths, heights and distances from the first letter are compared, not places on the
        // plate, since the anchor of the group may put the grouped word elsewhere.
        EXPECT_EQ(grouped[k].Right - grouped[k].Left, alone[k].Right - alone[k].Left);
        EXPECT_EQ(grouped[k].Left - grouped[0].Left, alone[k].Left - alone[0].Left) << "side by side";
        EXPECT_EQ(grouped[k].Bottom - grouped[k].Top, alone[k].Bottom - alone[k].Top);
        if (k > 0)
            EXPECT_GE(grouped[k].Left, grouped[k - 1].Right - 1) << "no letter over another";
    }
}

// A text in a group turned on the plate: its letters are laid out again in
// its turned frame as those of the same text turned alone, not left where
// the text stood.
TEST_F(ObjectPropertiesModel, AGroupedTextTurnedOnThePlateTakesItsLettersAlong)
{
    auto font = InstallTestFont();
    // Turns the word by 1800 tenths, half a turn, alone or inside a group, and returns its letters
    // in job order.
    const auto turned = [](bool grouped) {
        NewEditor();
        Job().UnitFactor = 100;
        TBMObject &text = AddWord(5, 2000, 2000, QStringLiteral("ABCAB"));
        if (grouped)
            AddRect(2000, 6000, 9000, 7000);
        for (int i = 1; i < Job().Count(); ++i) {
            TBMObject &o = Job().Items(i);
            o.UXL = o.XL, o.UYL = o.YL, o.UXR = o.XR, o.UYR = o.YR;
            o.Marked = 1;
        }
        if (grouped) {
            ObjectSelection->GroupMarked(9, 1);
            ObjectSelection->UnmarkAll();
            ObjectSelection->MarkGroup(9);
        }
        ObjectSelection->RecalcBoundsFromFrames();
        TurnMarkedOnPlate(*ObjectSelection, 1800);
        // Each letter's box from the text's frame corner.
        std::vector<TRectL> letters;
        for (int i = 1; i < Job().Count(); ++i) {
            const TBMObject &c = Job().Items(i);
            if (c.Kind == ObjectKind::Character)
                letters.push_back({c.XL - text.XL, c.YL - text.YL, c.XR - text.XL, c.YR - text.YL});
        }
        return letters;
    };
    const std::vector<TRectL> alone = turned(false);
    const std::vector<TRectL> grouped = turned(true);
    // Two empty lists would also be equal, so the number of letters is checked before the
    // comparison, which allows no tolerance.
    ASSERT_EQ(alone.size(), 5u);
    EXPECT_EQ(grouped, alone);
}
