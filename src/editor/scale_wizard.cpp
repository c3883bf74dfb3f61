/*
 * Turns scale settings into drawing objects and carries the same settings to and from an INI file.
 * GenerateScale first lets CheckScaleData reject settings the builders could not divide by or
 * would multiply too far, then picks one of four builders by Orientation and UseStepAbsolute. The
 * builders work through one Builder: labels go straight into the job as text groups, while strokes
 * collect in a single polyline that joins the job last. Reading and writing both walk the Keys
 * table and reach the matching field through FieldOf, so the order of those two must agree.
 */
#include "editor/scale_wizard.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "render/text_group_layout.h"
#include "render/text_measure.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/atomic_file.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr double Pi = M_PI;

// Ties go to the even neighbour in the default rounding mode (2.5 gives 2), while Trunc cuts
// towards zero (-2.7 gives -2). For both, the result has to fit 32 bits, as the cast does not
// check it.
std::int32_t Round(double v) { return std::int32_t(std::nearbyint(v)); }
std::int32_t Trunc(double v) { return std::int32_t(std::trunc(v)); }

// ---- the file ----

enum class KeyType { Length, Value, Int, Bool, Text, Colour };

struct Key {
    const char *name;
    KeyType type;
};

// In the order the file keeps them.
constexpr Key Keys[] = {
    {"WIDTH", KeyType::Length},          {"HEIGHT", KeyType::Length},
    {"STARTVALUE", KeyType::Value},      {"ENDVALUE", KeyType::Value},
    {"ORIENTATION", KeyType::Int},       {"RADIUS", KeyType::Length},
    {"STARTANGLE", KeyType::Int},        {"ENDANGLE", KeyType::Int},
    {"NOOFSEGMENTS", KeyType::Int},      {"LINEPOSITION", KeyType::Int},
    {"STEP", KeyType::Value},            {"TEXTSTEP", KeyType::Int},
    {"USELLINES", KeyType::Bool},        {"USEMLINES", KeyType::Bool},
    {"USESLINES", KeyType::Bool},        {"LLINEPOS", KeyType::Int},
    {"MLINEPOS", KeyType::Int},          {"LLINESIZE", KeyType::Length},
    {"MLINESIZE", KeyType::Length},      {"SLINESIZE", KeyType::Length},
    {"FONT", KeyType::Text},             {"TRUETYPE", KeyType::Bool},
    {"USEFIXEDCHARDISTANCE", KeyType::Bool}, {"USESTEPABSOLUTE", KeyType::Bool},
    {"CHARHEIGHT", KeyType::Length},     {"CHARDISTANCE", KeyType::Length},
    {"STEPANGLE", KeyType::Int},         {"STEPSTARTANGLE", KeyType::Int},
    {"LINEWIDTH", KeyType::Length},      {"LINECOLOR", KeyType::Colour},
    {"TEXTCOLOR", KeyType::Colour},      {"TEXTROTATIONANGLE", KeyType::Int},
    {"TEXTSEGMENTPOS", KeyType::Int},    {"DRAWSCALEBASELINE", KeyType::Bool},
};
// This guards the count alone. The order has to be matched by hand: STEP is entry 10 here and case
// 10 in FieldOf, so a key put in the middle shifts all the case numbers after it.
static_assert(std::size(Keys) == 34);

// The field of key k (Keys order), as one of three kinds of reference.
struct FieldRef {
    // FieldOf sets exactly one of these pointers, and by position: {nullptr, nullptr, &s.Step}
    // lands in d. Reordering the members would send fields to the wrong branch in ScaleFileText
    // and ReadScaleFile.
    std::int32_t *i32 = nullptr;
    int *i = nullptr;
    double *d = nullptr;
    bool *b = nullptr;
    QString *s = nullptr;
};

// The pointer leads into s itself, so it can be read or written through, but only as long as s
// lives.
FieldRef FieldOf(TScaleData &s, int k)
{
    switch (k) {
    case 0: return {&s.Width};
    case 1: return {&s.Height};
    case 2: return {nullptr, nullptr, &s.StartValue};
    case 3: return {nullptr, nullptr, &s.EndValue};
    case 4: return {nullptr, &s.Orientation};
    case 5: return {&s.Radius};
    case 6: return {&s.StartAngle};
    case 7: return {&s.EndAngle};
    case 8: return {nullptr, &s.NoOfSegments};
    case 9: return {nullptr, &s.LinePosition};
    case 10: return {nullptr, nullptr, &s.Step};
    case 11: return {nullptr, &s.TextStep};
    case 12: return {nullptr, nullptr, nullptr, &s.UseLLines};
    case 13: return {nullptr, nullptr, nullptr, &s.UseMLines};
    case 14: return {nullptr, nullptr, nullptr, &s.UseSLines};
    case 15: return {nullptr, &s.LLinePos};
    case 16: return {nullptr, &s.MLinePos};
    case 17: return {&s.LLineSize};
    case 18: return {&s.MLineSize};
    case 19: return {&s.SLineSize};
    case 20: return {nullptr, nullptr, nullptr, nullptr, &s.Font};
    case 21: return {nullptr, nullptr, nullptr, &s.TrueType};
    case 22: return {nullptr, nullptr, nullptr, &s.UseFixedCharDistance};
    case 23: return {nullptr, nullptr, nullptr, &s.UseStepAbsolute};
    case 24: return {&s.CharHeight};
    case 25: return {&s.CharDistance};
    case 26: return {nullptr, &s.StepAngle};
    case 27: return {&s.StepStartAngle};
    case 28: return {&s.LineWidth};
    case 29: return {&s.LineColor};
    case 30: return {&s.TextColor};
    case 31: return {nullptr, &s.TextRotationAngle};
    case 32: return {nullptr, &s.TextSegmentPos};
    // Reached with k = 33, the last entry of Keys.
    default: return {nullptr, nullptr, nullptr, &s.DrawScaleBaseLine};
    }
}

// A value x 100 as the file keeps it; out of the int range it is clamped.
int Hundredths(double v)
{
    // Two decimals survive a round trip: 0.5 is kept as 50, while 0.125 becomes 12.5, rounds to 12
    // and reads back as 0.12. The comparisons below are negated so that a NaN, for which each
    // comparison is false, takes the first return and does not reach the cast.
    const double h = std::nearbyint(v * 100);
    if (!(h > -2147483648.0))
        return std::numeric_limits<int>::min();
    if (!(h < 2147483647.0))
        return std::numeric_limits<int>::max();
    return int(h);
}

// ---- the generator ----

// A marked object of that kind with the default object's settings and
// none of its lines, quantities or points.
std::unique_ptr<TBMObject> MarkedFromDefaultObject(std::uint8_t kind)
{
    // The caller owns the object until it hands it to the job. Without a DefaultObject the new
    // object's initial values stay in place of copied settings.
    auto o = std::make_unique<TBMObject>();
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *o);
    o->ClearLines();
    o->ClearQuantities();
    o->FreePoints();
    o->Kind = kind;
    o->Marked = 1;
    return o;
}

// Holds references only, so it must not outlive the GenerateScale call that sets it up. During the
// build poly is not yet part of the job, which is why labels come before it in the object order.
struct Builder {
    TBMJob &job;
    const TScaleData &s;
    const TScaleParts &parts;
    TBMObject &poly;
    int labels = 0;

    // The longest kind wins where several fall on one index. With the default settings i = 10
    // gives 800, i = 5 gives 500 and i = 3 gives 300. Index 0 is a multiple of every interval. The
    // flag is tested before the modulo because CheckScaleData vouches for an interval of at least
    // 1 only when its flag is set. A result of 0 means no tick, and the step builders then skip
    // the label too.
    std::int32_t TickLength(int i) const
    {
        if (s.UseLLines && i % s.LLinePos == 0)
            return s.LLineSize;
        if (s.UseMLines && i % s.MLinePos == 0)
            return s.MLineSize;
        if (s.UseSLines)
            return s.SLineSize;
        return 0;
    }

    // The direction comes from comparing the two ends: from 100 down to 0 with step 1, j = 10
    // gives 90. Multiplying by j instead of adding up steps keeps rounding errors from piling up.
    double LabelValue(int j) const
    {
        return s.StartValue < s.EndValue ? s.StartValue + j * s.Step : s.StartValue - j * s.Step;
    }

    // Needs TextStep of at least 1, which CheckScaleData demands for step scales; the segment dial
    // does not call this.
    bool LabelAt(int i) const { return parts.Labels && i % s.TextStep == 0; }

    // The flag 0 starts a new stroke and 1 joins the point to the one before, so separate ticks
    // can share one polyline.
    void Stroke(TPoint a, TPoint b)
    {
        poly.AddPoint(a, 0);
        poly.AddPoint(b, 1);
    }

    // Ticks of straight scales are turned by 0, 180 or 90 degrees.
    std::int32_t StraightRotation() const
    {
        switch (s.TextRotationAngle) {
        case 1: return 1800;
        case 2: return 900;
        default: return 0;
        }
    }

    void Label(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t rotation, double value);
};

// Adds a header object holding the whole text and then one object per character, all under one
// group number. The text is centred on (x, y); w is just a first width, replaced once the
// characters are in the job and can be measured.
void Builder::Label(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t rotation, double value)
{
    const QString text = ScaleLabelText(value);
    // Taken once, before anything is added, so that header and characters share it.
    const std::int32_t group = job.NextFreeGroup();
    auto made = MarkedFromDefaultObject(ObjectKind::DataHeader);
    TBMObject &header = *made;
    header.LineColor = s.TextColor;
    header.FillColor = s.TextColor;
    // A TrueType text is drawn as its outline only with a tool wider than one
    // unit; with width 1 and no fill it would be painted white. It keeps the
    // default object's tool, as a typed TrueType text does.
    if (!s.TrueType)
        header.EngraveParams.TOOLWIDTH = 1;
    header.Group = group;
    header.GroupIndex = 0;
    for (int e : {1, 3, 4, 5})
        header.TextFlags.Include(e);
    header.TextFlags.Exclude(2);
    header.TrueType = s.TrueType ? 1 : 0;
    // The painter draws a TrueType text only with the matching font type.
    header.FontType = s.TrueType ? FontKind::TrueType : FontKind::Engraving;
    header.FontName = s.Font;
    header.AddLine(text);
    header.Width = w;
    header.Height = s.CharHeight;
    header.Size = s.CharHeight;
    header.AnchorPos = 5;
    header.XL = header.UXL = x - w / 2;
    header.YL = header.UYL = y - s.CharHeight / 2;
    header.XR = header.UXR = x + w / 2;
    header.YR = header.UYR = y + s.CharHeight / 2;
    header.Rotation = rotation;
    header.UpdateAnchorPoint();
    // The job owns the header from here on; the reference stays in use below for copying and for
    // the final width.
    job.AddObject(std::move(made));

    std::int32_t index = 0;
    for (QChar ch : text) {
        auto c = std::make_unique<TBMObject>();
        // Each character starts as a copy of the header and so inherits colours, font and tool.
        // The text line must then be cleared, or the character would carry the whole label as well
        // as its own sign.
        TBMJob::CopyObject(header, *c);
        c->ClearLines();
        c->ClearQuantities();
        c->Kind = ObjectKind::Character;
        c->Marked = 1;
        c->Rotation = 0;
        c->Slant = 0;
        c->Group = group;
        // Characters count from 1, as index 0 is the header's.
        c->GroupIndex = ++index;
        c->AddLine(QString(ch));
        TBMObject &added = *c;
        job.AddObject(std::move(c));
        added.ClearPoints();
    }
    // Has to follow the loop, since the width is taken from the group as it stands in the job; the
    // group's geometry is then recalculated with that width.
    header.Width = GetGroupTextWidth(job, group);
    RecalcGroupGeometry(job, group);
    ++labels;
}

// Gives the number of intervals, one less than the number of ticks. From 0 to 11 with step 4 the
// quotient is 2.75: a horizontal scale truncates to 2, vertical scales and dials round to 3.
// CheckScaleData makes the same choice, so it tests the count that is really built; the two have
// to change together. Step must not be 0.
int StraightTickCount(const TScaleData &s, bool rounded)
{
    const double q = (s.EndValue - s.StartValue) / s.Step;
    return int(std::abs(rounded ? std::nearbyint(q) : std::trunc(q)));
}

// Centres the scale on the plate: width 5000 on a plate 10000 wide runs from x0 = 2500 to x1 =
// 7500. Labels stand on the side of smaller y.
void BuildHorizontal(Builder &b, std::int32_t pw, std::int32_t ph)
{
    const TScaleData &s = b.s;
    const std::int32_t cy = ph / 2;
    const std::int32_t x0 = (pw - s.Width) / 2;
    const std::int32_t x1 = (pw + s.Width) / 2;
    // With the base line switched off a stroke of no length remains at the right end, so the
    // polyline still has points even when no ticks are drawn.
    if (s.LinePosition != ScaleLinePosition::NoBaseLine)
        b.Stroke({s.DrawScaleBaseLine ? x0 : x1, cy}, {x1, cy});
    const int n = StraightTickCount(s, false);
    // CheckScaleData has ruled out n = 0. Each position is computed from i and not from the
    // previous tick, so rounding does not add up: width 5000 with 30 intervals gives offsets 167,
    // 333 and finally exactly 5000.
    const double dx = std::abs(double(x1 - x0) / n);
    for (int i = 0; i <= n; ++i) {
        const std::int32_t u = b.TickLength(i);
        if (u <= 0)
            continue;
        const std::int32_t x = Round(dx * i) + x0;
        // y1 is the tick's end at smaller y. With cy = 5000 and u = 800 a tick runs from 4600 to
        // 5400 in the middle position, 5000 to 5800 for Top and 4200 to 5000 for Bottom.
        std::int32_t y1 = cy - u / 2;
        if (s.LinePosition == ScaleLinePosition::Top)
            y1 = cy;
        else if (s.LinePosition == ScaleLinePosition::Bottom)
            y1 = cy - u;
        // A fixed distance lines up all labels at CharDistance between base line and text box,
        // whatever the tick length. Otherwise the centre lies half a tick beyond the tick's end,
        // so labels of longer ticks stand further out.
        const std::int32_t ly = s.UseFixedCharDistance ? cy - s.CharDistance - s.CharHeight / 2 : y1 - u / 2;
        if (b.LabelAt(i))
            b.Label(x, ly, Trunc(4 * dx), b.StraightRotation(), b.LabelValue(i));
        if (b.parts.Lines)
            b.Stroke({x, y1}, {x, y1 + u});
    }
}

// The horizontal layout turned: the start value sits at y0, the smaller y, and labels stand on the
// side of larger x. The interval count is rounded here, not truncated.
void BuildVertical(Builder &b, std::int32_t pw, std::int32_t ph)
{
    const TScaleData &s = b.s;
    const std::int32_t cx = pw / 2;
    const std::int32_t y0 = (ph - s.Height) / 2;
    const std::int32_t y1 = (ph + s.Height) / 2;
    if (s.LinePosition != ScaleLinePosition::NoBaseLine)
        b.Stroke({cx, s.DrawScaleBaseLine ? y0 : y1}, {cx, y1});
    const int n = StraightTickCount(s, true);
    const double dy = std::abs(double(y1 - y0) / n);
    for (int i = 0; i <= n; ++i) {
        const std::int32_t u = b.TickLength(i);
        if (u <= 0)
            continue;
        const std::int32_t y = Round(dy * i) + y0;
        // x1 is the end at larger x, next to the label. With cx = 5000 and u = 800 it is 5400 in
        // the middle position, 5800 for Top and 5000 for Bottom.
        std::int32_t x1 = cx + u / 2;
        if (s.LinePosition == ScaleLinePosition::Top)
            x1 = cx + u;
        else if (s.LinePosition == ScaleLinePosition::Bottom)
            x1 = cx;
        // Here CharDistance reaches from the base line to the centre of the text, not to its edge.
        const std::int32_t lx = s.UseFixedCharDistance ? cx + s.CharDistance : x1 + u / 2;
        if (b.LabelAt(i))
            b.Label(lx, y, Trunc(4 * dy), b.StraightRotation(), b.LabelValue(i));
        if (b.parts.Lines)
            b.Stroke({x1, y}, {x1 - u, y});
    }
}

// Centre and radius are in model units; the start direction a0 and the angle covered, span, are in
// radians.
struct Dial {
    std::int32_t cx, cy, r;
    double a0, span;

    TPoint At(double a, double radius) const
    {
        return {Round(std::cos(a) * radius) + cx, Round(std::sin(a) * radius) + cy};
    }
};

// Shifts the zero by half a turn: 0 points towards smaller x, 900 towards smaller y and 1800
// towards larger x.
double Direction(std::int32_t tenths) { return tenths / 1800.0 * Pi - Pi; }

Dial DialOf(const TScaleData &s, std::int32_t pw, std::int32_t ph)
{
    Dial d{pw / 2, ph / 2, s.Radius, Direction(s.StartAngle), (s.EndAngle - s.StartAngle) / 1800.0 * Pi};
    // An end angle below the start angle means the dial runs through zero: from 2700 to 900 the
    // difference is -1800, or -Pi, which becomes a half turn of +Pi.
    if (d.span < 0)
        d.span += 2 * Pi;
    return d;
}

void DialArc(Builder &b, const Dial &d)
{
    const TScaleData &s = b.s;
    if (s.LinePosition == ScaleLinePosition::NoBaseLine)
        return;
    // The number of chords grows with the radius: r = 3000 gives 400 + 15 = 415 chords and 416
    // points. This is what MaxScaleRadius keeps within bounds.
    const int m = Trunc(2.0 * d.r / 15 + 15);
    TPoint last{};
    for (int k = 0; k <= m; ++k) {
        const double a = d.a0 + k * d.span / m;
        last = {Trunc(std::cos(a) * d.r + d.cx), Trunc(std::sin(a) * d.r + d.cy)};
        if (s.DrawScaleBaseLine)
            b.poly.AddPoint(last, k == 0 ? 0 : 1);
    }
    // As on straight scales, a stroke of no length at the arc's end stands in for the hidden base
    // line. A strongly negative radius makes m negative; the loop then sets no point and nothing
    // is added.
    if (!s.DrawScaleBaseLine && m >= 0)
        b.Stroke(last, last);
}

// The outer end of the tick of length u at direction a; the tick is drawn.
TPoint DialTick(Builder &b, const Dial &d, double a, std::int32_t u)
{
    // With r = 3000 and u = 800 the tick spans 2600 to 3400, also when there is no base line; Top
    // moves it inside the circle (2200 to 3000) and Bottom outside (3000 to 3800).
    double inner = d.r - u / 2.0;
    double outer = d.r + u / 2.0;
    if (b.s.LinePosition == ScaleLinePosition::Top) {
        inner = d.r - u;
        outer = d.r;
    } else if (b.s.LinePosition == ScaleLinePosition::Bottom) {
        inner = d.r;
        outer = d.r + u;
    }
    // Worked out even when lines are switched off, because the label is placed from it.
    const TPoint o = d.At(a, outer);
    if (b.parts.Lines)
        b.Stroke(d.At(a, inner), o);
    return o;
}

// With a fixed distance all labels share one circle: r = 3000, CharDistance 100 and CharHeight 200
// give radius 3200. Otherwise the centre lies half a tick beyond the outer end: an end at 3400
// with u = 800 gives about 3800.
TPoint DialLabelCentre(const Builder &b, const Dial &d, double a, TPoint outer, std::int32_t u)
{
    if (b.s.UseFixedCharDistance)
        return d.At(a, double(d.r) + b.s.CharDistance + b.s.CharHeight / 2);
    return {outer.X + Trunc(std::cos(a) * (u / 2)), Trunc(outer.Y + std::sin(a) * (u / 2))};
}

// Turns a direction in radians into a text rotation in tenths of a degree. At a = -Pi / 2 index 0
// gives 0, index 1 gives 1800 and index 2 gives 900; other indices leave the text unturned. The
// result is not brought into 0 to 3600: index 0 at a = Pi gives -2700.
double DialRotation(int index, double a)
{
    switch (index) {
    case 0: return (-a - Pi / 2) / Pi * 1800;
    case 1: return (Pi / 2 - a) / Pi * 1800;
    case 2: return -a / Pi * 1800;
    default: return 0;
    }
}

void BuildDialSteps(Builder &b, std::int32_t pw, std::int32_t ph)
{
    const TScaleData &s = b.s;
    const Dial d = DialOf(s, pw, ph);
    DialArc(b, d);
    const int n = StraightTickCount(s, true);
    const double da = std::abs(d.span / n);
    // On a full circle the first and last tick coincide, so the label of index 0 is left out and
    // the end value stands there alone: 100, not 0, on a dial from 0 to 100.
    const bool fullCircle = std::abs(s.EndAngle - s.StartAngle) == 3600;
    for (int i = 0; i <= n; ++i) {
        const std::int32_t u = b.TickLength(i);
        if (u <= 0)
            continue;
        const double a = d.a0 + i * da;
        const TPoint outer = DialTick(b, d, a, u);
        if (b.LabelAt(i) && !(fullCircle && i == 0)) {
            const TPoint c = DialLabelCentre(b, d, a, outer, u);
            b.Label(c.X, c.Y, u, Trunc(DialRotation(s.TextRotationAngle, a)), b.LabelValue(i));
        }
    }
}

// Divides the dial into NoOfSegments equal parts, with n + 1 ticks at the borders but n labels,
// one per segment. The values still advance by Step from StartValue; EndValue merely decides
// whether they rise or fall.
void BuildDialSegments(Builder &b, std::int32_t pw, std::int32_t ph)
{
    const TScaleData &s = b.s;
    const Dial d = DialOf(s, pw, ph);
    DialArc(b, d);
    const int n = s.NoOfSegments;
    const double da = d.span / n;
    // Declared outside the loop on purpose: the length of the last tick, i = n, is used below to
    // place every label, so all of them keep the same distance. With the default intervals 10
    // segments end on a long tick, 7 on a short one.
    std::int32_t u = 0;
    for (int i = 0; i <= n; ++i) {
        u = b.TickLength(i);
        if (u > 0)
            DialTick(b, d, d.a0 + i * da, u);
    }
    if (!b.parts.Labels)
        return;
    // The angle from a segment's first border to its label. In a full circle of 10 segments da is
    // 36 degrees: centred labels stand 18 degrees in, left ones on the first border and right ones
    // on the next. Any other TextSegmentPos keeps the StepStartAngle value.
    double offset = s.StepStartAngle / 1800.0 * Pi;
    switch (s.TextSegmentPos) {
    case 0: offset = da / 2; break;
    case 1: offset = 0; break;
    case 2: offset = da; break;
    default: break;
    }
    // The same outer end that DialTick computes for this LinePosition; a change to one needs the
    // other.
    double outerRadius = d.r + u / 2.0;
    if (s.LinePosition == ScaleLinePosition::Top)
        outerRadius = d.r;
    else if (s.LinePosition == ScaleLinePosition::Bottom)
        outerRadius = d.r + u;
    for (int j = 0; j < n; ++j) {
        const double a = d.a0 + offset + j * da;
        const TPoint c = DialLabelCentre(b, d, a, d.At(a, outerRadius), u);
        b.Label(c.X, c.Y, u, Round(DialRotation(s.TextRotationAngle, a)), b.LabelValue(j));
    }
}

} // namespace

TScaleData StartScaleData(const TProgramOptionValues &options)
{
    TScaleData s;
    // One model unit is a hundredth of a millimetre, so 5080 is 2 inches, 2540 is 1 inch and 254 a
    // tenth. Fields not set here keep the defaults of TScaleData.
    if (options.MSystem == 3) {
        s.Width = 5080;
        s.Height = 5080;
        s.Radius = 2540;
        s.LLineSize = 762;
        s.MLineSize = 508;
        s.SLineSize = 254;
        s.CharHeight = 203;
    }
    s.Font = options.Font;
    s.TrueType = options.UseTT;
    s.LineWidth = options.EngraveParameters.TOOLWIDTH;
    return s;
}

TScaleData MissingKeyScaleData()
{
    // Differs from a new wizard's settings on purpose of no caller here: equal start and end
    // values of 100 make CheckScaleData report EmptyRange for a step scale, an SLineSize of 0
    // draws no short ticks, and TextSegmentPos 10 selects StepStartAngle.
    TScaleData s;
    s.Width = 1000;
    s.Height = 1000;
    s.StartValue = 100;
    s.EndValue = 100;
    s.Orientation = ScaleKind::Horizontal;
    s.Radius = 3000;
    s.StartAngle = 0;
    s.EndAngle = 3600;
    s.NoOfSegments = 10;
    s.LinePosition = ScaleLinePosition::Top;
    s.Step = 1;
    s.TextStep = 1;
    s.UseLLines = s.UseMLines = s.UseSLines = true;
    s.LLinePos = 10;
    s.MLinePos = 5;
    s.LLineSize = 10;
    s.MLineSize = 8;
    s.SLineSize = 0;
    s.Font = QStringLiteral("Arial");
    s.TrueType = true;
    s.UseFixedCharDistance = false;
    s.UseStepAbsolute = true;
    s.CharHeight = 200;
    s.CharDistance = 100;
    s.StepAngle = 1;
    s.StepStartAngle = 0;
    s.LineWidth = 100;
    s.LineColor = 0;
    s.TextColor = 0;
    s.TextRotationAngle = 0;
    s.TextSegmentPos = 10;
    s.DrawScaleBaseLine = true;
    return s;
}

QByteArray ScaleFileText(const TScaleData &data)
{
    // A copy, because FieldOf hands out writable pointers and needs a non-const object.
    TScaleData s = data;
    QString text = QStringLiteral("[%1]\r\n").arg(QLatin1String(ScaleFileSection));
    for (int k = 0; k < int(std::size(Keys)); ++k) {
        const FieldRef f = FieldOf(s, k);
        QString value;
        if (f.i32)
            value = QString::number(*f.i32);
        else if (f.i)
            value = QString::number(*f.i);
        else if (f.d)
            value = QString::number(Hundredths(*f.d));
        else if (f.b)
            value = *f.b ? QStringLiteral("1") : QStringLiteral("0");
        else
            value = QString(*f.s).replace(u'\r', u' ').replace(u'\n', u' ');
        // A Step of 0.5 comes out as STEP=50. Line breaks were turned into blanks above, since
        // they would split a text value over two lines of the file.
        text += QLatin1String(Keys[k].name) + u'=' + value + QStringLiteral("\r\n");
    }
    return EncodeCodePage(CodePage::Cp1252, text);
}

bool WriteScaleFile(const QString &path, const TScaleData &data, QString *error)
{
    return WriteFileAtomically(path, ScaleFileText(data), error);
}

bool ReadScaleFile(const QString &path, TScaleData &data)
{
    const QString section = QLatin1String(ScaleFileSection);
    const QFileInfo info(path);
    std::optional<IniFile> ini;
    if (info.isFile() && info.isReadable())
        ini.emplace(path);
    if (!ini || !ini->SectionExists(section))
        return false;
    // Read into a copy: data changes only once the whole file is read.
    TScaleData s = MissingKeyScaleData();
    // A second set that stays untouched, so the fallback for a key does not depend on what has
    // been read into s.
    TScaleData defaults = MissingKeyScaleData();
    for (int k = 0; k < int(std::size(Keys)); ++k) {
        const FieldRef f = FieldOf(s, k);
        const FieldRef d = FieldOf(defaults, k);
        const QString key = QLatin1String(Keys[k].name);
        if (f.i32)
            *f.i32 = ini->ReadInteger(section, key, *d.i32);
        else if (f.i)
            *f.i = ini->ReadInteger(section, key, *d.i);
        else if (f.d)
            *f.d = ini->ReadInteger(section, key, Hundredths(*d.d)) / 100.0;
        else if (f.b)
            *f.b = ini->ReadBool(section, key, *d.b);
        else
            *f.s = ini->ReadString(section, key, *d.s);
    }
    data = s;
    return true;
}

QString WithScaleFileExtension(const QString &path)
{
    // "a.SCW" stays as it is, while "a.txt" becomes "a.txt.scw": another extension is kept, not
    // replaced.
    if (path.endsWith(QLatin1String(".scw"), Qt::CaseInsensitive))
        return path;
    return path + QStringLiteral(".scw");
}

QString ScaleFieldName(const QString &caption)
{
    QString name = caption;
    name.remove(u'&');
    name = name.trimmed();
    // Trailing question marks go as well as colons. The second trim removes a blank that stood
    // before them, so "&Width :" gives "Width".
    while (name.endsWith(u':') || name.endsWith(u'?'))
        name.chop(1);
    return name.trimmed();
}

QString ScaleLabelText(double value)
{
    // Negative zero compares equal to 0 and is replaced by the positive one.
    if (value == 0)
        value = 0; // no "-0"
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Seven digits hide binary remainders: 3 * 0.1 is written as 0.3. Values from 10 million up
    // switch to exponent form.
    return locale.toString(value, 'g', 7);
}

TScaleResult CheckScaleData(const TScaleData &s)
{
    TScaleResult r;
    // Keeps the first fault found, so a later interval cannot replace the field that is reported.
    const auto interval = [&r](int value, int field) {
        if (r.Fault == ScaleFault::None && value < 1) {
            r.Fault = ScaleFault::ZeroInterval;
            r.FieldText = field;
        }
    };
    const bool segments = s.Orientation == ScaleKind::Dial && !s.UseStepAbsolute;
    // Widened to 64 bits before taking the absolute value, since the smallest 32-bit number has no
    // positive counterpart.
    if (s.Orientation == ScaleKind::Dial && std::abs(std::int64_t(s.Radius)) > MaxScaleRadius) {
        r.Fault = ScaleFault::TooLarge;
        r.FieldText = 13507;
        return r;
    }
    if (segments) {
        if (s.NoOfSegments < 1) {
            r.Fault = ScaleFault::ZeroInterval;
            r.FieldText = 13547;
        } else if (s.NoOfSegments >= MaxScaleTicks) {
            r.Fault = ScaleFault::TooManyTicks;
            r.TickCount = double(s.NoOfSegments) + 1;
        }
    } else {
        // Dividing before testing Step is fine for doubles: a zero step yields infinity or NaN,
        // which the next test catches along with overflow. A range from 0 to 0.4 with step 1 gives
        // n = 0 and counts as empty.
        const double q = (s.EndValue - s.StartValue) / s.Step;
        const double n = s.Orientation == ScaleKind::Horizontal ? std::trunc(q) : std::nearbyint(q);
        if (s.Step == 0 || !std::isfinite(q) || n == 0) {
            r.Fault = ScaleFault::EmptyRange;
            return r;
        }
        // There is one more tick than intervals, so 9999 intervals are the most allowed. The count
        // stays a double because it may exceed the int range.
        if (std::abs(n) + 1 > MaxScaleTicks) {
            r.Fault = ScaleFault::TooManyTicks;
            r.TickCount = std::abs(n) + 1;
            return r;
        }
        interval(s.TextStep, 13528);
    }
    // Checked for every kind of scale, as TickLength takes the index modulo these intervals.
    if (s.UseLLines)
        interval(s.LLinePos, 13529);
    if (s.UseMLines)
        interval(s.MLinePos, 13530);
    return r;
}

QString ScaleFaultMessage(const TScaleResult &result, const TLanguagePropertyDialog &texts)
{
    switch (result.Fault) {
    case ScaleFault::EmptyRange:
        return texts.GetText(13553).arg(ScaleFieldName(texts.GetText(13509)), ScaleFieldName(texts.GetText(13508)),
                                        ScaleFieldName(texts.GetText(13517)));
    case ScaleFault::ZeroInterval:
        return texts.GetText(13552).arg(ScaleFieldName(texts.GetText(result.FieldText)));
    case ScaleFault::TooLarge:
        return texts.GetText(13572).arg(ScaleFieldName(texts.GetText(result.FieldText)));
    case ScaleFault::TooManyTicks:
        // Written with no decimals and no exponent, however large the count is.
        return texts.GetText(13554).arg(QString::number(result.TickCount, 'f', 0)).arg(MaxScaleTicks);
    case ScaleFault::None: break;
    }
    return {};
}

TScaleResult GenerateScale(TBMJob &job, const TScaleData &s, const TScaleParts &parts)
{
    TScaleResult r = CheckScaleData(s);
    // An empty job has no plate to centre on: the result then has no fault and Objects stays 0.
    if (r.Fault != ScaleFault::None || job.Count() == 0)
        return r;
    // Starts at 1, so the mark of item 0 is left alone.
    for (int i = 1; i < job.Count(); ++i)
        job.Items(i).Marked = 0;

    const TBMObject &plate = job.Plate();
    const std::int32_t pw = plate.Width;
    const std::int32_t ph = plate.Height;
    auto made = MarkedFromDefaultObject(ObjectKind::Polyline);
    TBMObject &poly = *made;
    poly.Group = 0;
    poly.Links.clear();
    poly.Width = s.Width;
    poly.Height = s.Height;
    poly.AnchorPos = 5;
    poly.XL = (pw - s.Width) / 2;
    poly.XR = (pw + s.Width) / 2;
    poly.YL = (ph - s.Height) / 2;
    poly.YR = (ph + s.Height) / 2;
    poly.LineColor = s.LineColor;
    poly.EngraveParams.TOOLWIDTH = s.LineWidth;
    poly.UpdateAnchorPoint();

    // Taken before the builders run, because they add the labels to the job themselves.
    const int before = job.Count();
    Builder b{job, s, parts, poly};
    switch (s.Orientation) {
    case ScaleKind::Vertical: BuildVertical(b, pw, ph); break;
    case ScaleKind::Dial:
        if (s.UseStepAbsolute)
            BuildDialSteps(b, pw, ph);
        else
            BuildDialSegments(b, pw, ph);
        break;
    default: BuildHorizontal(b, pw, ph); break;
    }
    if (poly.PointCount() > 0) {
        // The bounds of what was drawn, so the selection fits the scale.
        poly.BoundsFromPoints();
        poly.UXL = poly.XL;
        poly.UXR = poly.XR;
        poly.UYL = poly.YL;
        poly.UYR = poly.YR;
        job.AddObject(std::move(made));
    }
    // Counts single objects, not labels: the label 100 makes four, a header and three characters.
    // The default settings give 11 labels with 22 characters, so 11 + 22 + 1 polyline = 34.
    r.Objects = job.Count() - before;
    if (r.Objects > 0)
        job.Saved = 0;
    return r;
}

} // namespace lx
