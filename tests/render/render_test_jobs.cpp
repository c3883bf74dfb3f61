/*
 * Puts the painter's global state back to defaults and builds jobs and blank images for tests to
 * paint. A job starts with its plate, and shapes are then appended through one common builder that
 * sets box, anchor and line colour; the polyline and picture helpers call it and add points or
 * pixels. The two fill functions use these helpers to populate a whole job, one with hand-placed
 * examples and one with any number of spread shapes. Nothing here is truly random, so repeated
 * runs give equal jobs.
 */
#include "render_test_jobs.h"

#include <QColor>

#include <memory>

#include "model/program_state.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"

namespace lx::test {

// Whole default-built objects are assigned, so a field added to one of these structs is reset
// without a change here. Settings made before this call are lost, so call it first.
void ResetPaintState()
{
    ResetProgramState();
    PaintFlags = TPaintFlags();
    PainterSettings = TPainterSettings();
    PainterHooks = TPainterHooks();
    PaintContext() = TPaintContext();
    ScreenFactors = TScreenFactors();
    ZoomHistoryDepth = 0;
}

// Replaces the global CurrentJob, so a reference returned by an earlier call must not be used
// afterwards. The plate goes in before any shape; FillMixedJob reads its size.
TBMJob &NewCurrentJob(std::int32_t w, std::int32_t h)
{
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->XR = w;
    plate->YR = h;
    plate->Width = w;
    plate->Height = h;
    CurrentJob->AddObject(std::move(plate));
    return *CurrentJob;
}

TBMObject &AddShape(TBMJob &job, std::uint8_t kind, std::int32_t l, std::int32_t t, std::int32_t r,
                    std::int32_t b, TColor line)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = kind;
    o->XL = l;
    o->YL = t;
    o->XR = r;
    o->YR = b;
    o->Width = r - l;
    o->Height = b - t;
    o->AnchorPos = 5;
    o->UpdateAnchorPoint();
    o->LineColor = line;
    o->UseLineColor = 1;
    o->EngraveMode = 1;
    // Taken before the move, since o is null afterwards. The reference holds only while the job
    // keeps the object.
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

TBMObject &AddPolyline(TBMJob &job, const std::vector<TPolyPoint> &points, TColor line)
{
    // The zero box is a placeholder, replaced once the points are in.
    TBMObject &o = AddShape(job, ObjectKind::Polyline, 0, 0, 0, 0, line);
    o.Points = points;
    o.BoundsFromPoints();
    return o;
}

TBMObject &AddPicture(TBMJob &job, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, int pixelWidth,
                      int pixelHeight)
{
    TBMObject &o = AddShape(job, ObjectKind::Picture, l, t, r, b);
    QImage picture(pixelWidth, pixelHeight, QImage::Format_ARGB32);
    // Red grows to the right and blue downwards, so a flipped or turned picture shows. Multiplying
    // before dividing matters, as x / pixelWidth alone would be 0; at width 60 the last column
    // gets 255 * 59 / 60 = 250.
    for (int y = 0; y < pixelHeight; ++y)
        for (int x = 0; x < pixelWidth; ++x)
            picture.setPixelColor(x, y, QColor(255 * x / pixelWidth, 128, 255 * y / pixelHeight));
    o.Bitmap = picture;
    return o;
}

void FillEveryKindJob(TBMJob &job)
{
    AddShape(job, ObjectKind::Rectangle, 1000, 1000, 5000, 4000, 0x0000FF);             // 1 square corners
    TBMObject &rounded = AddShape(job, ObjectKind::Rectangle, 6000, 1000, 10000, 4000, 0xFF0000); // 2
    rounded.Radius = 100;
    rounded.FillColor = 0xFFCC99;
    rounded.UseFillColor = 1;
    TBMObject &inward = AddShape(job, ObjectKind::Rectangle, 11000, 1000, 15000, 4000, 0x008000); // 3
    inward.Radius = -600;
    TBMObject &circle = AddShape(job, ObjectKind::Circle, 1000, 6000, 2000, 7000, 0x008000); // 4 diameter 1000
    circle.FillColor = 0x99FF99;
    circle.UseFillColor = 1;
    AddShape(job, ObjectKind::Circle, 3000, 6000, 3000, 6000);                              // 5 zero circle
    AddPolyline(job, {{4000, 9000, 0}, {6000, 6000, 1}, {8000, 9000, 1}, {10000, 6000, 1}}, 0x800080); // 6
    TBMObject &mark = AddPolyline(job, {{11800, 7000, 0}, {12200, 7000, 1}, {12000, 6800, 0}, {12000, 7200, 1}}); // 7
    // Changed last, so the two crossing strokes still get their box from AddPolyline.
    mark.Kind = ObjectKind::DrillMark;
    AddShape(job, ObjectKind::DrillHole, 14000, 6000, 14500, 6500);                         // 8 round drill hole
    AddShape(job, ObjectKind::DrillHole, 16000, 6000, 17000, 6500);                         // 9 long drill hole
    AddShape(job, ObjectKind::Outline, 1000, 11000, 9000, 15000, 0x0000FF);                 // 10 kind 9
    TBMObject &turned = AddShape(job, ObjectKind::Rectangle, 20000, 2000, 26000, 5000, 0xFF8000); // 11
    turned.Rotation = 300;
    AddPicture(job, 18000, 10000, 24000, 14000, 60, 40);                                    // 12 picture
    TBMObject &frame = AddShape(job, ObjectKind::DataHeader, 11000, 12000, 16000, 16000, 0x000080); // 13
    frame.Group = 1;
    frame.TextFlags.Include(1);  // a fixed text
    for (int side : {18, 19, 20, 21})
        frame.TextFlags.Include(side);
    job.ShowTextFrames = 1;
}

void FillMixedJob(TBMJob &job, int count)
{
    // Both sides must exceed 2000, or the remainders below divide by zero or a negative number.
    // The margin holds the widest shape, the 1520 wide zigzag.
    const std::int32_t w = job.Plate().Width;
    const std::int32_t h = job.Plate().Height;
    for (int i = 0; i < count; ++i) {
        // A fixed pseudo-random spread, the same on every run.
        const std::int32_t x = std::int32_t((std::int64_t(i) * 7919) % (w - 2000));
        // In 32 bits the product would overflow from i = 20506.
        const std::int32_t y = std::int32_t((std::int64_t(i) * 104729) % (h - 2000));
        // The unsigned factor makes the product wrap instead of overflowing; i = 1 gives 0x3779B1.
        const TColor colour = TColor((i * 2654435761u) & 0xFFFFFF);
        switch (i % 6) {
        case 0: AddShape(job, ObjectKind::Rectangle, x, y, x + 1500, y + 900, colour); break;
        case 1: AddShape(job, ObjectKind::Rectangle, x, y, x + 1500, y + 900, colour).Radius = 200; break;
        case 2: AddShape(job, ObjectKind::Circle, x, y, x + 1200, y + 1200, colour); break;
        case 3: {
            std::vector<TPolyPoint> zigzag;
            for (int k = 0; k < 20; ++k)
                zigzag.push_back({x + k * 80, y + (k % 2) * 600, std::uint8_t(k == 0 ? 0 : 1)});
            AddPolyline(job, zigzag, colour);
            break;
        }
        case 4: AddShape(job, ObjectKind::DrillHole, x, y, x + 400, y + 400, colour); break;
        case 5: {
            TBMObject &o = AddShape(job, ObjectKind::Rectangle, x, y, x + 1000, y + 1000, colour);
            o.Rotation = 450;
            o.FillColor = colour;
            o.UseFillColor = 1;
            break;
        }
        }
    }
}

QImage WhiteImage(int w, int h)
{
    // A new QImage holds uninitialised pixels, so the fill is needed.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

} // namespace lx::test
