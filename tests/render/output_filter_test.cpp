// Which objects the sheet output on the printer graphic canvas leaves out.
#include <gtest/gtest.h>

#include "model/bm_object.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

// One case: the output switches, the object's properties and whether it should be left out. What a
// row does not name keeps its value from the reset.
struct Row {
    const char *what;
    bool graphicCanvas;
    bool cutData;
    bool printing;
    bool cardFrame;
    // The raw number of the object's kind. In the rows 2 is a header, 3 a polyline, 4 a circle, 6
    // a character, 7 a rectangle and 8 a picture.
    std::uint8_t kind;
    // Sets text flag 0 on the object.
    bool variable;
    // As the rows call them: 0 none, 1 normal, 2 frame, 3 cut-through.
    std::uint8_t mode;
    const char *name;
    bool hidden;
};

} // namespace

TEST(OutputFilter, TruthTable)
{
    // Without the graphic canvas nothing is hidden. With it but without cut data, mode 0 is
    // hidden, apart from markers that are variable or characters. With cut data the output has two
    // sides: the cut side keeps mode 2 and the print side hides it, while certain names override
    // the mode. So a cut-through object is shown on the print side and hidden on the cut side, but
    // one named DEGRID stays on both.
    const Row rows[] = {
        // what                           canvas cut    print  card   kind  var    mode  name           hidden
        {"screen shows everything",       false, true,  false, true,  7,    false, 0,    "",            false},
        {"mode none hidden on printer",   true,  false, false, false, 7,    false, 0,    "",            true},
        {"normal shown on printer",       true,  false, false, false, 7,    false, 1,    "",            false},
        {"cut-through shown without cut", true,  false, true,  false, 3,    false, 3,    "",            false},
        {"marker needs cut data",         true,  false, false, false, 7,    false, 0,    "PrintMarker", true},
        {"variable marker shown",         true,  false, false, false, 2,    true,  0,    "PrintMarker", false},
        {"character marker shown",        true,  true,  false, true,  6,    false, 0,    "PrintMarker", false},
        {"fixed header marker hidden",    true,  false, false, false, 2,    false, 0,    "PrintMarker", true},
        {"cut side hides normal",         true,  true,  false, false, 7,    false, 1,    "",            true},
        {"cut side hides cut-through",    true,  true,  false, false, 4,    false, 3,    "",            true},
        {"cut side shows frames",         true,  true,  false, false, 7,    false, 2,    "",            false},
        {"cut side keeps border frame",   true,  true,  false, false, 3,    false, 3,    "BORDERFRAME", false},
        {"cut side keeps degrid",         true,  true,  false, false, 7,    false, 3,    "DEGRID",      false},
        {"cut side hides none",           true,  true,  false, false, 7,    false, 0,    "",            true},
        {"print side hides frames",       true,  true,  true,  false, 7,    false, 2,    "",            true},
        {"print side keeps border frame", true,  true,  true,  false, 7,    false, 2,    "BORDERFRAME", false},
        {"print side keeps degrid",       true,  true,  true,  false, 3,    false, 2,    "DEGRID",      false},
        {"print side shows normal",       true,  true,  true,  false, 7,    false, 1,    "",            false},
        {"print side shows cut-through",  true,  true,  true,  false, 7,    false, 3,    "",            false},
        {"card page hides others",        true,  true,  true,  true,  7,    false, 1,    "Other",       true},
        {"card page keeps card frame",    true,  true,  true,  true,  7,    false, 1,    "Cardframe",   false},
        {"card page keeps border frame",  true,  true,  true,  true,  3,    false, 2,    "BORDERFRAME", false},
        {"rectangle marker kept",         true,  true,  false, true,  7,    false, 0,    "PrintMarker", false},
        {"polyline marker kept",          true,  true,  true,  false, 3,    false, 2,    "PrintMarker", false},
        {"circle marker kept",            true,  true,  false, false, 4,    false, 1,    "PrintMarker", false},
        {"picture marker not kept",       true,  true,  false, false, 8,    false, 0,    "PrintMarker", true},
    };
    // One painter serves all rows, since the object and the switches are read from shared state at
    // each call.
    TEngrave painter;
    for (const Row &r : rows) {
        // Comes before the switches are set, so that nothing from the row before is left to decide
        // this one.
        test::ResetPaintState();
        PaintFlags.MatrixToGraphicCanvas = r.graphicCanvas;
        PaintFlags.PrintingFlag = r.printing;
        PaintFlags.CardFrameFlag = r.cardFrame;
        PainterSettings.CreateCutData = r.cutData;
        TBMObject o;
        o.Kind = r.kind;
        if (r.variable)
            o.TextFlags.Include(0);
        o.EngraveMode = r.mode;
        o.Name = QString::fromLatin1(r.name);
        // IsHiddenInOutput takes no argument and judges the object set here, which therefore has
        // to be complete before the call.
        PaintContext().PaintObject = &o;
        EXPECT_EQ(painter.IsHiddenInOutput(), r.hidden) << r.what;
    }
    // The switches are shared by the whole test program, so the last row's must not reach the next
    // test.
    test::ResetPaintState();
}

// Mode 0 alone would hide this header. It is shown only while the tool width is 1 and the fill
// differs from the line colour, so each condition is broken in turn.
TEST(OutputFilter, VariableHeaderWithThinToolAndOwnFillIsShown)
{
    test::ResetPaintState();
    PaintFlags.MatrixToGraphicCanvas = true;
    TBMObject o;
    o.Kind = ObjectKind::DataHeader;
    // Flag 1 here, where the table's variable rows use flag 0.
    o.TextFlags.Include(1);
    o.EngraveMode = 0;
    o.EngraveParams.TOOLWIDTH = 1;
    o.FillColor = 0xFFFFFF;
    o.LineColor = 0;
    PaintContext().PaintObject = &o;
    TEngrave painter;
    EXPECT_FALSE(painter.IsHiddenInOutput());
    o.FillColor = o.LineColor;
    EXPECT_TRUE(painter.IsHiddenInOutput());
    // The fill is put back first, so that only the tool width can be the reason for hiding.
    o.FillColor = 0xFFFFFF;
    o.EngraveParams.TOOLWIDTH = 2;
    EXPECT_TRUE(painter.IsHiddenInOutput());
    test::ResetPaintState();
}
