/*
 * Drives the painter's engraving font hooks from font loading to stroke building and pair kerning.
 * The test writes a font, installs the hooks, points the painter settings at its folder and then
 * calls the hooks on a small text in the current job. Hooks and settings are shared by the whole
 * program, so the paint state is reset before and after.
 */
#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/engraving_font.h"
#include "render/engraving_text_strokes.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render_test_jobs.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace lx;

namespace {

TBMObject &AddChar(TBMJob &job, QChar c, int index, const QString &font)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Character;
    o->TrueType = 0;
    o->Group = 3;
    o->GroupIndex = index;
    o->FontName = font;
    o->XL = 1000 * index;
    o->XR = o->XL + 1000;
    o->YL = 1000;
    o->YR = 2000;
    o->Size = 1000;
    o->Lines = {QString(c)};
    // The reference is taken before the pointer moves into the job; the object itself stays where
    // it is, so the reference remains good while the job owns it.
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

} // namespace

TEST(EngravingTextPainterHooks, PainterBuildsAndKernsThroughTheHooks)
{
    test::ResetPaintState();
    QTemporaryDir dir;
    TEngravingFontV2 f;
    f.UnitsPerEm = 1000;
    for (char c : {'A', 'V'}) {
        f.SetGlyphMetrics(c, 800, 0);
        f.AddStroke(c, StrokeBit::Line, 0, 0);
        f.AddStroke(c, StrokeBit::Line, 0, 0);
        f.AddStroke(c, StrokeBit::Line | StrokeBit::PenDown, 500, 1000);
    }
    f.AddKerningPair('A', 'V', -50);
    ASSERT_TRUE(SaveQv2File(f, dir.filePath("H.QV2"), Qv2Version::V42));

    InstallEngravingFontHooks();
    PainterSettings.FontFolder = dir.path();
    auto &hooks = PainterHooks.EngravingFont;
    hooks.LoadFont(dir.filePath("H.QV2"));
    EXPECT_EQ(hooks.FontMajorVersion(), 4);
    hooks.LoadFont(dir.filePath("Missing.QV2")); // logged, not thrown

    TBMJob &job = test::NewCurrentJob();
    auto header = std::make_unique<TBMObject>();
    header->Kind = ObjectKind::DataHeader;
    // The header and its characters belong together through the same group number, with the header
    // at index 0.
    header->Group = 3;
    header->GroupIndex = 0;
    header->CharSpacing = 1.0;
    header->Lines = {"AVA"};
    TBMObject &h = *header;
    job.AddObject(std::move(header));
    TBMObject &a = AddChar(job, 'A', 1, "H.QV2");
    TBMObject &v = AddChar(job, 'V', 2, "H.QV2");
    TBMObject &missing = AddChar(job, 'A', 3, "Missing.QV2");

    hooks.BuildCharacterStrokes(a);
    EXPECT_EQ(a.PointCount(), 2);
    // Only the first character was passed in, but the hook builds the whole text, so this one has
    // its points too.
    EXPECT_EQ(v.PointCount(), 2);
    // An unreadable font draws its characters as missing instead of failing.
    EXPECT_EQ(missing.Points, (std::vector<TPolyPoint>{{3000, 2000, 0}, {4000, 2000, 0}}));

    hooks.LayoutKerning(h);
    // Height and em are both 1000, so the pair's -50 font units are -50 model units.
    EXPECT_EQ(v.XL, 2000 - 50);
    EXPECT_TRUE(h.TextFlags.Has(PairKernedTextFlag));
    test::ResetPaintState();
}
