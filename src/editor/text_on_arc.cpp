/*
 * Places the characters of a text's first line along a circular arc. A first pass measures the
 * text on the middle radius of its band and turns the length into an angle; the header's flags
 * then fix where the text begins, and a second pass gives each character its rotation and box.
 * Angles are in tenths of a degree throughout.
 */
#include "editor/text_on_arc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "editor/text_measure.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/real6.h"

namespace lx {

namespace {

constexpr double Pi = std::numbers::pi;

std::int32_t RoundInt(double v)
{
    const double r = std::nearbyint(v);
    // The negated comparison also catches NaN, which would fail both range tests and make the cast
    // undefined.
    if (!(r >= std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (r > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(r);
}

// The arc arithmetic is kept in the 6-byte reals of the job file.
double Real6(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > MaxReal6())
        return v;
    return RoundToReal6(v);
}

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
    // An arc passing through zero gets a full turn added to its end: 2700 to 900 becomes 2700 to
    // 4500, so b - a is the true span of 1800.
    const double b = double(h.ArcEnd) + (h.ArcStart > h.ArcEnd ? 3600 : 0);
    const double rm = Real6(h.Radius + h.Size / 2.0);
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
        length = Real6(length + m.CharAdvance(*c, text[p - 1].unicode()));
        // A spacing of 1 adds nothing, 2 adds the width of one space. The last character gets no
        // gap after it.
        if (p < n)
            length = Real6(length + (c->CharSpacing - 1) * m.CharAdvance(*c, u' '));
    }

    // 5. and 6. Its span in tenths of a degree, start and offset.
    const double circumference = Real6(2 * Pi * rm);
    const double sigma = circumference != 0 ? Real6(length / circumference * 3600) : 0;
    double start = a;
    double offset = 0;
    // The tests run in order, so a later flag overrides an earlier one, and no flag acts like flag
    // 9. For an arc of 0 to 1800 and a sigma of 600, the text begins at 0 with flag 9, at 600 with
    // flag 8 and at 1200 with flag 10.
    if (h.TextFlags.Has(9)) {
        start = a;
        offset = 0;
    }
    if (h.TextFlags.Has(8)) {
        start = Real6(a + (b - a) / 2);
        offset = Real6(-sigma / 2);
    }
    if (h.TextFlags.Has(10)) {
        start = Real6(b - sigma);
        offset = 0;
    }

    // 7. The header covers the circle.
    const std::int64_t cx = h.CenterX;
    const std::int64_t cy = h.CenterY;
    const std::int64_t r = h.Radius;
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
        const int k = reversed ? n - step : step + 1;
        TBMObject *c = chars.At(k);
        if (!c)
            continue;
        c->ClearPoints();
        const std::int32_t cw = m.CharAdvance(*c, text[k - 1].unicode());
        const bool last = step + 1 == n;
        const double advance = last ? cw : Real6(cw + (c->CharSpacing - 1) * m.CharAdvance(*c, u' '));
        const double middle = Real6(along + advance / 2);
        along = Real6(along + advance);
        // The half turn puts angle 0 at x = cx - rm. At 900 theta is -900, which gives y = cy - rm
        // and a rotation of 900 - 900 = 0; reversed text is turned by a further 1800.
        const double theta = Real6(middle / circumference * 3600 + start + offset - 1800);
        c->Rotation = RoundInt(-theta) - 900 + RoundInt(extraTurn);
        const double angle = theta * Pi / 1800;
        const double x = Real6(rm * std::cos(angle) + double(cx));
        const double y = Real6(rm * std::sin(angle) + double(cy));
        c->XL = RoundInt(x - cw / 2.0);
        c->YL = RoundInt(y - h.Size / 2.0);
        c->XR = RoundInt(x + cw / 2.0);
        c->YR = RoundInt(y + h.Size / 2.0);
        c->UpdateAnchorPoint();
        c->Radius = 0;
        c->Slant = 0;
    }
}

} // namespace lx
