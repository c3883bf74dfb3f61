// An engraving text with one character set to a TrueType font, as the
// extended text editor leaves it: which paints draw that character, and
// that its engraving neighbours keep their strokes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <limits>
#include <memory>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "render/engraving_text_strokes.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "render/truetype_text_painter.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

constexpr std::int32_t Group = 5;
const char *const EngravingFont = "Norm West 1L (1451-3).QV2";

TBMObject &AddCharacter(TBMJob &job, int index, QChar c, bool trueType)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Character;
    o->Group = Group;
    o->GroupIndex = index;
    o->FontName = trueType ? QStringLiteral("DejaVu Sans") : QString::fromLatin1(EngravingFont);
    o->TrueType = trueType ? 1 : 0;
    o->FontType = trueType ? FontKind::TrueType : FontKind::Engraving;
    o->Size = 2000;
    o->XL = 1000 + 1500 * (index - 1);
    o->XR = o->XL + 1500;
    o->YL = 2000;
    o->YR = 4000;
    o->AnchorPos = 7;
    o->UpdateAnchorPoint();
    o->UseLineColor = 1; // the seed draws outlines
    o->EngraveMode = 1;
    o->Lines = {QString(c)};
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

class MixedFontText : public ::testing::Test {
protected:
    TBMObject *first = nullptr, *trueType = nullptr, *last = nullptr;

    void SetUp() override
    {
        test::ResetPaintState();
        ScreenFactors.FitPlateToScreen(30000, 20000, 800, 600);
        PainterSettings.FontFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts"));
        InstallEngravingFontHooks();
        InstallTrueTypeHooks();
        TBMJob &job = test::NewCurrentJob();
        auto header = std::make_unique<TBMObject>();
        header->Kind = ObjectKind::DataHeader;
        header->Group = Group;
        header->GroupIndex = 0;
        header->FontType = FontKind::Engraving;
        header->TrueType = 0;
        header->FontName = QString::fromLatin1(EngravingFont);
        header->TextFlags.Include(1);
        header->Lines = {QStringLiteral("LuL")};
        job.AddObject(std::move(header));
        first = &AddCharacter(job, 1, u'L', false);
        trueType = &AddCharacter(job, 2, u'u', true);
        last = &AddCharacter(job, 3, u'L', false);
    }
    void TearDown() override { test::ResetPaintState(); }

    static QImage PaintOnSurface()
    {
        QImage image = test::WhiteImage(800, 600);
        TPaintCanvas canvas(image, CanvasKind::Surface);
        TEngrave().PaintJobOnCanvas(canvas);
        return image;
    }

    // Inside the character's box, short of the edges it shares with its neighbours.
    static int NonWhite(const QImage &image, const TBMObject &o)
    {
        const QRect r = QRect(QPoint(ModelToPixels(o.XL + 100) + ScreenFactors.OriginX,
                                     ModelToPixels(o.YL) + ScreenFactors.OriginY),
                              QPoint(ModelToPixels(o.XR - 100) + ScreenFactors.OriginX,
                                     ModelToPixels(o.YR) + ScreenFactors.OriginY))
                            .intersected(image.rect());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixel(x, y) != 0xFFFFFFFFu;
        return n;
    }

    // Drawn points inside the character's box, with room for its side bearings.
    static int DrawnPointsInBox(const TBMObject &o)
    {
        int n = 0;
        for (const TPolyPoint &p : o.Points)
            n += p.Flag == 1 && p.X >= o.XL - 200 && p.X <= o.XR + 200 && p.Y >= o.YL && p.Y <= o.YR + 500;
        return n;
    }
};

} // namespace

TEST_F(MixedFontText, TheTrueTypeCharacterIsDrawnFromItsOutlineWhereItIsNotDrawnAsText)
{
    struct Case {
        const char *what;
        std::uint8_t trueTypeFlag; // cleared on the copies output makes when text cannot be drawn as text
        std::int32_t renderType;   // PROGRAM TEXTRENDERTYPE
        bool machine;
        bool outline;
    };
    const Case cases[] = {
        // Only a TrueType header draws its characters as text, and this
        // text has none: the character draws itself.
        {"the job on the surface, TrueType filled (2.60)", 1, 0, false, true},
        {"the job on the surface, TrueType as strokes (2.54)", 1, 1, false, true},
        {"a printed or previewed copy", 0, 0, false, true},
        {"a copy for the machine", 0, 0, true, true},
    };
    for (const Case &c : cases) {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            CurrentJob->Items(i).ClearPoints();
        trueType->TrueType = c.trueTypeFlag;
        PainterSettings.TextRenderType = c.renderType;
        PaintFlags.MachineOutputActive = c.machine;
        QImage image = test::WhiteImage(800, 600);
        {
            TPaintCanvas canvas(image, CanvasKind::Surface);
            TEngrave engrave;
            // The machine's paint does not clear the machine flag.
            if (c.machine)
                engrave.PaintJob(nullptr);
            else
                engrave.PaintJobOnCanvas(canvas);
        }
        PaintFlags.MachineOutputActive = false;
        if (c.outline) {
            EXPECT_GT(DrawnPointsInBox(*trueType), 20) << c.what;
            EXPECT_GE(DrawnPointsInBox(*first), 2) << c.what << ": the engraving strokes stay";
            if (!c.machine) {
                EXPECT_GT(NonWhite(image, *trueType), 20) << c.what;
            }
        } else {
            EXPECT_TRUE(trueType->Points.empty()) << c.what;
            EXPECT_EQ(NonWhite(image, *trueType), 0) << c.what;
        }
        EXPECT_EQ(trueType->FontName, QStringLiteral("DejaVu Sans")) << c.what;
    }
}

// A TrueType text draws as text in its header's font while every character
// has that font, style and height; once one has its own, each character is
// drawn in its own font instead, at its place on the line's baseline.
TEST_F(MixedFontText, ATrueTypeTextWithACharacterOfItsOwnDrawsEachCharacter)
{
    TBMObject &header = CurrentJob->Items(1);
    header.TrueType = 1;
    header.FontType = FontKind::TrueType;
    header.FontName = QStringLiteral("DejaVu Sans");
    header.Size = 2000;
    header.UseFillColor = 1;
    header.FillColor = 0;
    for (TBMObject *c : {first, trueType, last}) {
        c->TrueType = 1;
        c->FontType = FontKind::TrueType;
        c->FontName = QStringLiteral("DejaVu Sans");
        c->UseFillColor = 1;
        c->FillColor = 0;
    }
    header.XL = first->XL;
    header.XR = last->XR;
    header.YL = first->YL;
    header.YR = first->YR;
    header.Width = header.XR - header.XL;
    header.Height = header.YR - header.YL;
    PainterSettings.TextRenderType = 0;

    const QImage whole = PaintOnSurface();
    EXPECT_TRUE(trueType->Points.empty()) << "drawn as text by the header";
    EXPECT_GT(NonWhite(whole, *first), 20);

    // The middle character half as high in another face.
    trueType->FontName = QStringLiteral("DejaVu Serif");
    trueType->Size = 1000;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        CurrentJob->Items(i).ClearPoints();
    const QImage mixed = PaintOnSurface();
    EXPECT_GT(DrawnPointsInBox(*trueType), 20) << "drawn from its own outline";
    EXPECT_GE(DrawnPointsInBox(*first), 5) << "its neighbours too";
    EXPECT_GT(NonWhite(mixed, *trueType), 20);
    EXPECT_GT(NonWhite(mixed, *first), 20);
    // On the line's baseline: the lowest point of the small "u" is as low as
    // that of the "L" beside it.
    const auto lowest = [](const TBMObject &o) {
        std::int32_t y = std::numeric_limits<std::int32_t>::min();
        for (const TPolyPoint &p : o.Points)
            y = std::max(y, p.Y);
        return y;
    };
    EXPECT_NEAR(lowest(*trueType), lowest(*first), 40);
}

// The engraving characters of the text look as they do without a TrueType
// neighbour, on the surface and in their points.
TEST_F(MixedFontText, EngravingNeighboursAreDrawnAsInAPureEngravingText)
{
    trueType->TrueType = 0; // as output copies have it
    const QImage mixed = PaintOnSurface();
    const std::vector<TPolyPoint> firstPoints = first->Points, lastPoints = last->Points;

    for (int i = 1; i < CurrentJob->Count(); ++i)
        CurrentJob->Items(i).ClearPoints();
    trueType->FontName = QString::fromLatin1(EngravingFont);
    trueType->FontType = FontKind::Engraving;
    const QImage pure = PaintOnSurface();
    EXPECT_EQ(first->Points, firstPoints);
    EXPECT_EQ(last->Points, lastPoints);
    ASSERT_GT(NonWhite(pure, *first), 20);
    for (const TBMObject *o : {first, last}) {
        const QRect r(QPoint(ModelToPixels(o->XL + 100) + ScreenFactors.OriginX,
                             ModelToPixels(o->YL) + ScreenFactors.OriginY),
                      QPoint(ModelToPixels(o->XR - 300) + ScreenFactors.OriginX,
                             ModelToPixels(o->YR) + ScreenFactors.OriginY));
        EXPECT_EQ(mixed.copy(r), pure.copy(r));
    }
}
