/*
 * Sets the characters of a text around a circle in two passes over its character objects. The
 * first adds up their advances to get the angle the whole text spans, which centre and end
 * alignment need before a character can be placed. The header's frame is then set to the circle,
 * and the second pass walks the same advances again, turning the middle of each character into an
 * angle, a rotation and a frame. Both passes skip numbers without a character object, so these
 * take up no room.
 */
#include "render/text_on_arc.h"
#include "platform/int32_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "render/text_measure.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/real6.h"

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;

} // namespace

void LayoutTextOnArc(TBMJob &job, TBMObject &header)
{
    const int n = header.Lines.isEmpty() ? 0 : int(std::min<qsizetype>(header.Lines.first().size(), std::numeric_limits<int>::max()));
    LayoutTextOnArc(header, TTextGroupChars(job, header.Group, n));
}

void LayoutTextOnArc(TBMObject &h, const TTextGroupChars &chars)
{
    TTextMeasurer m;

    // 1. to 3.
    const double a = h.ArcStart;
    // An end below the start gets a full turn so that b - a stays positive: 2700 to 900 becomes
    // 2700 to 4500, with its centre at 3600.
    const double b = double(h.ArcEnd) + (h.ArcStart > h.ArcEnd ? 3600 : 0);
    // Advances are measured along the middle of the letters, half a text height outside the
    // circle: radius 1000 and size 200 give 1100.
    const double rm = Real6Precision(h.Radius + h.Size / 2.0);
    const QString text = h.Lines.isEmpty() ? QString() : h.Lines.first();
    const int n = int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()));
    const bool reversed = h.ArcMode >= 4;
    const double extraTurn = reversed ? 1800 : 0;

    // 4. Length of the text along the middle of its band.
    double length = 0;
    for (int p = 1; p <= n; ++p) {
        const TBMObject *c = chars.At(p);
        if (!c)
            continue;
        length = Real6Precision(length + m.CharAdvance(*c, text[p - 1].unicode()));
        // Letter spacing is a factor on the character's own space: 1 adds nothing, 1.5 adds half a
        // space.
        if (p < n)
            length = Real6Precision(length + (c->CharSpacing - 1) * m.CharAdvance(*c, u' '));
    }

    // 5. and 6. Its span in tenths of a degree, start and offset.
    const double circumference = Real6Precision(2 * Pi * rm);
    // A text as long as a quarter of the circumference spans 900.
    const double sigma = circumference != 0 ? Real6Precision(length / circumference * 3600) : 0;
    double start = a;
    double offset = 0;
    if (h.TextFlags.Has(9)) {
        start = a;
        offset = 0;
    }
    if (h.TextFlags.Has(8)) {
        start = Real6Precision(a + (b - a) / 2);
        offset = Real6Precision(-sigma / 2);
    }
    if (h.TextFlags.Has(10)) {
        start = Real6Precision(b - sigma);
        offset = 0;
    }

    // 7. The header covers the circle.
    const std::int64_t cx = h.CenterX;
    const std::int64_t cy = h.CenterY;
    const std::int64_t r = h.Radius;
    // The sums are made in 64 bits and clamped, so a large circle near the coordinate limits
    // cannot wrap around.
    auto clamp = [](std::int64_t v) {
        return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    h.Slant = 0;
    h.ClearPoints();
    h.AnchorX = h.CenterX;
    h.AnchorY = h.CenterY;
    h.XL = h.UXL = clamp(cx - r);
    h.YL = h.UYL = clamp(cy - r);
    h.XR = h.UXR = clamp(cx + r);
    h.YR = h.UYR = clamp(cy + r);
    // A circle of no size has no angles to place characters at.
    if (circumference == 0)
        return;

    // 8. Walk the characters.
    double along = 0;
    for (int step = 0; step < n; ++step) {
        // Reversed text is laid from its last character to its first, as the angle still grows
        // with each step.
        const int k = reversed ? n - step : step + 1;
        TBMObject *c = chars.At(k);
        if (!c)
            continue;
        c->ClearPoints();
        const std::int32_t cw = m.CharAdvance(*c, text[k - 1].unicode());
        const bool last = step + 1 == n;
        const double advance = last ? cw : Real6Precision(cw + (c->CharSpacing - 1) * m.CharAdvance(*c, u' '));
        const double middle = Real6Precision(along + advance / 2);
        along = Real6Precision(along + advance);
        // With range 0 to 1800, centred, and a span of 600, start is 900 and offset -300; the
        // text's middle at 300 gives theta -900, the top of the circle, where Rotation is 0.
        const double theta = Real6Precision(middle / circumference * 3600 + start + offset - 1800);
        c->Rotation = RoundToInt32(-theta) - 900 + RoundToInt32(extraTurn);
        const double angle = theta * Pi / 1800;
        const double x = Real6Precision(rm * std::cos(angle) + double(cx));
        const double y = Real6Precision(rm * std::sin(angle) + double(cy));
        c->XL = RoundToInt32(x - cw / 2.0);
        c->YL = RoundToInt32(y - h.Size / 2.0);
        c->XR = RoundToInt32(x + cw / 2.0);
        c->YR = RoundToInt32(y + h.Size / 2.0);
        c->UpdateAnchorPoint();
        c->Radius = 0;
        c->Slant = 0;
    }
}

} // namespace lx
