/*
 * Builds the generated objects around the labels of a sheet (cutting frames, card outlines, inner
 * frames, tabs, print marks and header line) and adds them to the job. Frame functions copy the
 * plate, set mode and colour, fill in points or a box and pass the object to Finish; marks start
 * from MarkBase instead. Straight cutting lines go through a TCardLineGenerator, which splits them
 * into cuts and bridges and skips segments it has drawn before. Label and card frames share the
 * CardLines() generator, so its memory spans calls and Clear must run before the same lines can be
 * drawn again.
 */
#include "output/card_lines.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_device.h"
#include "render/painter.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Point flags of a polyline: Move starts a new stroke at its point, Line draws to it from the
// point before. One object can therefore hold many separate cuts.
constexpr std::uint8_t Move = 0;
constexpr std::uint8_t Line = 1;

// Rounds up for positive values: 7 labels in rows of 3 give (7 + 2) / 3 = 3 rows. A divisor of 0
// gives 0.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return b == 0 ? 0 : (a + b - 1) / b; }

TPoint Pt(std::int32_t x, std::int32_t y) { return TPoint{x, y}; }

} // namespace

// ---- generator ----

void TCardLineGenerator::Clear()
{
    // Settings and the print marks stay as they are; AddPdfObjectFrame relies on the former when
    // it clears between the sides.
    m_segments.clear();
    m_horizontalEnds.clear();
    m_verticalEnds.clear();
}

bool TCardLineGenerator::Seen(TPoint a, TPoint b) const
{
    // Puts the ends in a fixed order, by X and then by Y, so a segment is found again whichever
    // end it is given from: (5,0)-(2,0) is looked up as (2,0)-(5,0).
    if (b.X < a.X || (b.X == a.X && b.Y < a.Y))
        std::swap(a, b);
    return m_segments.count(Segment{a, b}) != 0;
}

void TCardLineGenerator::Remember(TPoint a, TPoint b)
{
    // Must order the ends exactly as Seen does, or a stored segment would not be found.
    if (b.X < a.X || (b.X == a.X && b.Y < a.Y))
        std::swap(a, b);
    m_segments.insert(Segment{a, b});
}

// insert reports whether the point was new: true for the first mark at a point, false for a
// repeat.
bool TCardLineGenerator::TakePrintMark(TPoint p) { return m_printMarks.insert(p).second; }

// Appends one line to points. On axis 0 it runs along x with at as its y, on axis 1 along y with
// at as its x. a must be the end at lo and b the end at hi. A bridged line is a short piece across
// each end that is new, with cuts in between that are separated by uncut bridges.
void TCardLineGenerator::Draw(int axis, std::int32_t lo, std::int32_t hi, std::int32_t at, TPoint a, TPoint b,
                              std::uint8_t lineType, std::vector<TPolyPoint> &points, std::uint8_t direction)
{
    auto put = [&](std::int64_t pos, std::uint8_t flag) {
        const std::int32_t p = std::int32_t(pos);
        points.push_back(axis == 0 ? TPolyPoint{p, at, flag} : TPolyPoint{at, p, flag});
    };
    const std::int64_t overlay = Settings.Overlay;
    const std::int64_t bridge = Settings.Bridge;
    // Computed in 64 bits so that the difference of two 32-bit coordinates can't overflow. Half
    // the overlay at each end and one bridge are taken off; the bridge makes f cuts and f bridges
    // fill the length evenly.
    const std::int64_t length = std::int64_t(hi) - lo - overlay - bridge;
    const std::int64_t period = std::int64_t(Settings.Distance) + bridge;
    // No room for one cut, or no period to divide by: a plain line.
    if (lineType == PlainLine || (lineType == BridgedLine && (length <= 0 || period <= 0))) {
        put(lo, Move);
        put(hi, Line);
        return;
    }
    if (lineType != BridgedLine)
        return;
    // Ends are remembered per axis, so a corner gets one crossing piece in each direction however
    // many lines meet there. A neighbour that begins where this line stops finds the shared end
    // known and leaves its own piece out.
    auto &ends = axis == 0 ? m_horizontalEnds : m_verticalEnds;
    const bool startNew = ends.insert(a).second;
    const bool endNew = ends.insert(b).second;
    const std::int64_t o = overlay / 2;
    // length and period are above 0 here, so f is at least 1 and can be divided by. With lo 0, hi
    // 1000, Overlay 100, Bridge 50 and Distance 150, length is 850, period 200, f 5 and c (850 -
    // 250) / 5 = 120. Distance is thus the upper limit of a cut, which c shortens until the cuts
    // fit.
    const std::int64_t f = CeilDiv(length, period);
    const std::int64_t c = (length - f * bridge) / f;
    const std::int64_t x1 = lo, x2 = hi;
    if (direction == 0) {
        if (startNew) {
            // In the example the crossing piece runs from -50 to 50, so it reaches half the
            // overlay beyond the corner.
            put(x1 - o, Move);
            put(x1 + o, Line);
        }
        std::int64_t d = x1 + o + bridge;
        put(d, Move);
        // Writes the cuts that have another one after them, in the example 100-220, 270-390,
        // 440-560 and 610-730. The last, 780-900, is closed below at a fixed position, which also
        // takes up what the division for c rounded off.
        while (d + c + bridge < x2 - o - bridge) {
            d += c;
            put(d, Line);
            d += bridge;
            put(d, Move);
        }
        put(x2 - o - bridge, Line);
        if (endNew) {
            put(x2 - o, Move);
            put(x2 + o, Line);
        }
    } else {
        // The same layout from hi down to lo: the pieces come in reverse order and each is drawn
        // backwards, so lines of alternating direction can be followed to and fro.
        if (endNew) {
            put(x2 + o, Move);
            put(x2 - o, Line);
        }
        std::int64_t d = x2 - o - bridge;
        put(d, Move);
        while (d - c - bridge > x1 + o + bridge) {
            d -= c;
            put(d, Line);
            d -= bridge;
            put(d, Move);
        }
        put(x1 + o + bridge, Line);
        if (startNew) {
            put(x1 + o, Move);
            put(x1 - o, Line);
        }
    }
}

void TCardLineGenerator::AddHorizontal(std::int32_t x1, std::int32_t x2, std::int32_t y, TPoint a, TPoint b,
                                       std::uint8_t lineType, std::vector<TPolyPoint> &points, std::uint8_t &direction)
{
    // Only the coordinates along the line are exchanged, so a stays the end at x1, as Draw
    // expects.
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(a.X, b.X);
    }
    if (Seen(a, b))
        return;
    // The direction flips only when a line was really drawn. A skipped segment leaves it alone,
    // and so does another line type, although that segment is still remembered below.
    if (lineType == PlainLine || lineType == BridgedLine) {
        Draw(0, x1, x2, y, a, b, lineType, points, direction);
        direction = direction == 0 ? 1 : 0;
    }
    Remember(a, b);
}

void TCardLineGenerator::AddVertical(std::int32_t y1, std::int32_t y2, std::int32_t x, TPoint a, TPoint b,
                                     std::uint8_t lineType, std::vector<TPolyPoint> &points, std::uint8_t direction)
{
    if (y1 > y2) {
        std::swap(y1, y2);
        std::swap(a.Y, b.Y);
    }
    if (Seen(a, b))
        return;
    // direction is passed by value here, unlike in AddHorizontal, so a caller that wants
    // alternating verticals has to flip it itself.
    Draw(1, y1, y2, x, a, b, lineType, points, direction);
    Remember(a, b);
}

TCardLineGenerator &CardLines()
{
    // One generator for the whole run, built at the first call. The frame functions below neither
    // fill its Settings nor clear it, so lines left from an earlier run would still count as
    // drawn.
    static TCardLineGenerator generator;
    return generator;
}

TCardLineSettings CardLineSettingsFromOptions()
{
    TCardLineSettings s;
    // Without program options the defaults of TCardLineSettings remain.
    if (ProgramOptions) {
        s.Overlay = ProgramOptions->CardLineOverlay;
        s.Bridge = ProgramOptions->CardLineBridge;
        s.Distance = ProgramOptions->CardLineDistance;
    }
    return s;
}

// ---- frames ----

std::uint8_t FrameEngraveMode()
{
    // Missing options count as protocol 0 and so give mode 3. Some frame functions overwrite this
    // mode with a fixed one after FrameFromPlate.
    const int protocol = ProgramOptions ? ProgramOptions->MachineProtocol : 0;
    return (protocol == 5 || protocol == 7 || protocol == 1) ? 2 : 3;
}

namespace {

const TProgramOption *Opt() { return ProgramOptions; }

// Reads a byte option through a member pointer, so that each caller gets the fallback, normally 0,
// when no options are loaded.
std::uint8_t OptByte(std::uint8_t TProgramOptionValues::*field, std::uint8_t fallback = 0)
{
    return Opt() ? Opt()->*field : fallback;
}

TColor ScreenFrameColor() { return Opt() ? Opt()->ColorBreach : 0x800000; }

// A generated object copied from the plate, with the settings every frame has.
std::unique_ptr<TBMObject> FrameFromPlate(const TBMJob &job, std::uint8_t kind, const QString &name)
{
    auto o = std::make_unique<TBMObject>();
    // The copy brings over everything of the plate, then its content, group and angles are
    // dropped. What isn't reset here, such as Radius, PDFData and the bounds, is still the plate's
    // until the caller sets it.
    TBMJob::CopyObject(job.Plate(), *o);
    o->Kind = kind;
    o->Name = name;
    o->Points.clear();
    o->Lines.clear();
    o->Quantities.clear();
    o->Group = 0;
    o->Rotation = 0;
    o->Slant = 0;
    o->Generated = 1;
    o->AnchorPos = 5;
    o->UseFillColor = 1;
    o->UseLineColor = 0;
    o->EngraveMode = FrameEngraveMode();
    return o;
}

void SetBounds(TBMObject &o, std::int32_t xl, std::int32_t yl, std::int32_t xr, std::int32_t yr)
{
    // Width and Height are derived from the corners, so the six values agree as long as bounds are
    // changed through here.
    o.XL = xl;
    o.YL = yl;
    o.XR = xr;
    o.YR = yr;
    o.Width = xr - xl;
    o.Height = yr - yl;
}

// Bounds of a polyline from its points.
void BoundsOfPoints(TBMObject &o)
{
    // Without points the bounds stay as they were, for a fresh frame those copied from the plate.
    if (o.Points.empty())
        return;
    std::int32_t xl = o.Points[0].X, xr = xl, yl = o.Points[0].Y, yr = yl;
    for (const TPolyPoint &p : o.Points) {
        xl = std::min(xl, p.X);
        xr = std::max(xr, p.X);
        yl = std::min(yl, p.Y);
        yr = std::max(yr, p.Y);
    }
    SetBounds(o, xl, yl, xr, yr);
}

void Colour(TBMObject &o, const TBMJob &job, const TFrameContext &ctx, bool cardFrame)
{
    // A printing target takes its colour and tool width from the job, with a separate colour for
    // card frames. On screen the tool width stays the one copied from the plate.
    if (ctx.PrintingTarget) {
        o.FillColor = cardFrame ? job.PrinterLayout.MultiMatrixBorderColor : job.EngraveBorderColor;
        o.EngraveParams.TOOLWIDTH = job.EngraveBorderTolerance;
    } else {
        o.FillColor = ScreenFrameColor();
    }
}

void Finish(TBMJob &job, std::unique_ptr<TBMObject> o)
{
    // The anchor is derived while o still owns the object, so kind, bounds and points must be
    // final before this call; afterwards the job owns it and o is empty.
    o->UpdateAnchorPoint();
    job.AddObject(std::move(o));
}

// The cell of copy k (0-based) of the page in label order.
void CellOf(const TMatrixObj &m, const TBMJob &job, std::int32_t k, std::int32_t &x, std::int32_t &y)
{
    // Order 1 fills column by column, other values row by row. Copy k = 4 with 3 across lands in
    // row 1, column 1; in order 1 with 2 down it lands in column 2, row 0. The max with 1 keeps a
    // count of 0 from dividing by zero.
    const std::uint8_t order = OptByte(&TProgramOptionValues::LabelOrderInMatrix);
    std::int32_t col = 0, row = 0;
    if (order == 1) {
        const std::int32_t down = std::max(1, m.CopiesDown);
        col = k / down;
        row = k % down;
    } else {
        const std::int32_t across = std::max(1, m.CopiesAcross);
        row = k / across;
        col = k % across;
    }
    const TBMObject &plate = job.Plate();
    // With a left border of 100, a plate 5000 wide and a gap of 200, column 1 starts at 100 + 5200
    // = 5300.
    x = m.LeftBorder + (plate.Width + m.ColumnGap) * col;
    y = m.TopBorder + (plate.Height + m.RowGap) * row;
}

// A frame of the plate's border type over the box.
std::unique_ptr<TBMObject> ShapedFrame(const TBMJob &job, std::int32_t xl, std::int32_t yl, std::int32_t xr,
                                       std::int32_t yr, std::int32_t inset)
{
    const TBMObject &plate = job.Plate();
    std::unique_ptr<TBMObject> o;
    // The plate's border kind picks the shape. Kinds without a case of their own get a
    // square-cornered rectangle.
    switch (plate.BorderKind) {
    case 1:
        o = FrameFromPlate(job, ObjectKind::Circle, QStringLiteral("BORDERFRAME"));
        o->Radius = 0;
        break;
    case 2:
        // The plate's own outline, moved into the box.
        o = FrameFromPlate(job, ObjectKind::Polyline, QStringLiteral("BORDERFRAME"));
        // The callers pass xl and yl as the cell's corner plus inset, so taking inset off again
        // shifts the points by the cell's corner. The outline keeps its size; only the bounds
        // below are those of the inset box.
        for (const TPolyPoint &p : plate.Points)
            o->Points.push_back(TPolyPoint{p.X + xl - inset, p.Y + yl - inset, p.Flag});
        break;
    case 3:
        o = FrameFromPlate(job, ObjectKind::Rectangle, QStringLiteral("BORDERFRAME"));
        // A frame moved inwards needs a smaller radius to stay parallel to the plate's corner: 300
        // with an inset of 100 gives 200. From an inset of 300 on, the corner is square.
        o->Radius = std::max(0, plate.Radius - inset);
        break;
    default:
        o = FrameFromPlate(job, ObjectKind::Rectangle, QStringLiteral("BORDERFRAME"));
        o->Radius = 0;
        break;
    }
    SetBounds(*o, xl, yl, xr, yr);
    return o;
}

std::int32_t ParsePosition(const QStringList &list, int index)
{
    // An index outside the list counts as position 0, and so does text that isn't a whole number.
    if (index < 0 || index >= list.size())
        return 0;
    bool ok = false;
    const int v = list.at(index).trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

void AddLabelFrames(TBMJob &job, const TMatrixObj &m, std::int32_t n, const TFrameContext &ctx)
{
    if (n <= 0)
        return;
    const TBMObject &plate = job.Plate();
    const std::int32_t inset = job.BorderAllowance;
    const std::uint8_t order = OptByte(&TProgramOptionValues::LabelOrderInMatrix);
    // Labels that touch share their edges, so a single polyline carries the whole grid and each
    // shared edge is cut once. A gap, an allowance or a shaped border separates the outlines, and
    // each label then gets its own frame further down.
    if (m.ColumnGap == 0 && m.RowGap == 0 && plate.BorderKind == 0 && inset == 0) {
        std::int64_t cols = 0, rows = 0;
        if (order == 1) {
            const std::int32_t down = std::max(1, m.CopiesDown);
            cols = CeilDiv(n, down);
            rows = std::min(n, down);
        } else {
            // The grid is a full rectangle even if the last row isn't: 7 labels with 3 across give
            // 3 columns and 3 rows, so the two empty cells are outlined too.
            const std::int32_t across = std::max(1, m.CopiesAcross);
            cols = std::min(n, across);
            rows = CeilDiv(n, across);
        }
        auto o = FrameFromPlate(job, ObjectKind::Polyline, QStringLiteral("BORDERFRAME"));
        Colour(*o, job, ctx, false);
        const std::uint8_t type = OptByte(&TProgramOptionValues::BorderLineType);
        std::uint8_t dirH = OptByte(&TProgramOptionValues::CardLineDirHoriz);
        std::uint8_t dirV = OptByte(&TProgramOptionValues::CardLineDirVert);
        const std::int32_t left = m.LeftBorder, top = m.TopBorder;
        const std::int32_t right = std::int32_t(left + cols * plate.Width);
        const std::int32_t bottom = std::int32_t(top + rows * plate.Height);
        TCardLineGenerator &g = CardLines();
        // Inclusive bound: 3 rows have 4 horizontal lines. AddHorizontal flips dirH after each
        // line it draws, which makes them alternate.
        for (std::int64_t k = 0; k <= rows; ++k) {
            const std::int32_t y = std::int32_t(top + k * plate.Height);
            g.AddHorizontal(left, right, y, Pt(left, y), Pt(right, y), type, o->Points, dirH);
        }
        // Verticals run from the right edge to the left, and dirV is flipped here because
        // AddVertical can't change it.
        for (std::int64_t k = cols; k >= 0; --k) {
            const std::int32_t x = std::int32_t(left + k * plate.Width);
            g.AddVertical(top, bottom, x, Pt(x, top), Pt(x, bottom), type, o->Points, dirV);
            dirV = dirV == 0 ? 1 : 0;
        }
        // The block offset is added only after the lines are made, so the generator remembers the
        // grid without it. The same grid in another block needs a Clear first, or its lines are
        // skipped as drawn.
        for (TPolyPoint &p : o->Points) {
            p.X += ctx.BlockX;
            p.Y += ctx.BlockY;
        }
        // Taken from the points and not from the grid, so the crossing pieces that reach past the
        // corners lie within the bounds.
        BoundsOfPoints(*o);
        Finish(job, std::move(o));
        return;
    }
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t x = 0, y = 0;
        CellOf(m, job, k, x, y);
        // The box shrinks by the allowance on all four sides: a plate 5000 wide at x = 0 with an
        // allowance of 100 gives 100 to 4900.
        auto o = ShapedFrame(job, x + inset, y + inset, x + plate.Width - inset, y + plate.Height - inset, inset);
        Colour(*o, job, ctx, false);
        Finish(job, std::move(o));
    }
}

void AddClosingStripFrame(TBMJob &job, const TMatrixObj &m, const TFrameContext &ctx)
{
    const std::int32_t d = job.BorderAllowance;
    // The same shape as a label frame, but over the whole sheet less the allowance. Colour isn't
    // used, so the job's border colour applies on screen as well.
    auto o = ShapedFrame(job, d, d, m.SheetWidth - d, m.SheetLength - d, d);
    o->EngraveMode = 3;
    o->FillColor = job.EngraveBorderColor;
    o->EngraveParams.TOOLWIDTH = job.EngraveBorderTolerance;
    (void)ctx;
    Finish(job, std::move(o));
}

void AddCardFrame(TBMJob &job, const TMatrixObj &m, const TFrameContext &ctx)
{
    auto o = FrameFromPlate(job, ObjectKind::Polyline, QStringLiteral("Cardframe"));
    // Replaces the protocol-dependent mode that FrameFromPlate set.
    o->EngraveMode = 2;
    Colour(*o, job, ctx, true);
    const std::uint8_t type = OptByte(&TProgramOptionValues::CardLineType);
    std::uint8_t dirH = OptByte(&TProgramOptionValues::CardLineDirHoriz);
    const std::uint8_t dirV = OptByte(&TProgramOptionValues::CardLineDirVert);
    const std::int32_t w = m.SheetWidth, l = m.SheetLength;
    TCardLineGenerator &g = CardLines();
    // dirH is flipped by the first call, so the top and bottom edges run in opposite directions;
    // dirV is constant and both verticals run the same way.
    g.AddHorizontal(0, w, 0, Pt(0, 0), Pt(w, 0), type, o->Points, dirH);
    g.AddHorizontal(0, w, l, Pt(0, l), Pt(w, l), type, o->Points, dirH);
    g.AddVertical(0, l, w, Pt(w, 0), Pt(w, l), type, o->Points, dirV);
    g.AddVertical(0, l, 0, Pt(0, 0), Pt(0, l), type, o->Points, dirV);
    // The bounds are the sheet itself, whatever the crossing pieces add outside it and whichever
    // sides were skipped as already drawn.
    SetBounds(*o, 0, 0, w, l);
    Finish(job, std::move(o));
}

void AddMultiMatrixCardFrames(TBMJob &job, std::int32_t count, const TFrameContext &ctx)
{
    const TPrinterLayout &l = job.PrinterLayout;
    const std::int32_t m = std::min(count, l.MultiMatrixPos);
    if (m <= 0)
        return;
    const std::int32_t w = l.MaterialWidth, h = l.MaterialLength;
    const std::uint8_t type = OptByte(&TProgramOptionValues::CardLineType);
    // Bottom edge of the last card used; the loop compares with it to find the cards of the last
    // row.
    const std::int32_t lastBottom = ParsePosition(job.MatrixTextList2, m - 1) + h;
    TCardLineGenerator &g = CardLines();
    std::uint8_t dirH = OptByte(&TProgramOptionValues::CardLineDirHoriz);
    std::int32_t lowest = 0;
    auto frame = [&] {
        auto o = FrameFromPlate(job, ObjectKind::Polyline, QStringLiteral("BORDERFRAME"));
        o->EngraveMode = 2;
        Colour(*o, job, ctx, true);
        return o;
    };
    // First pass: the horizontal edges of all cards, so they come before every vertical edge in
    // the job. Each card gets one object per pass, even if its lines were already drawn.
    for (std::int32_t k = 0; k < m; ++k) {
        const std::int32_t x = ParsePosition(job.MatrixTextList1, k);
        const std::int32_t y = ParsePosition(job.MatrixTextList2, k);
        // lowest is the largest y so far, so a larger one means that a new row has begun. With y
        // values 0, 0, 1000, 1000 the direction turns at the third card.
        if (k > 0 && y > lowest)
            dirH = dirH == 0 ? 1 : 0; // a new row runs the other way
        lowest = k == 0 ? y : std::max(lowest, y);
        auto o = frame();
        // AddHorizontal flips what it is given; the copy keeps dirH unchanged, so all cards of a
        // row run the same way.
        std::uint8_t dir = dirH;
        g.AddHorizontal(x, x + w, y, Pt(x, y), Pt(x + w, y), type, o->Points, dir);
        // Where rows touch, a card's bottom edge is the top edge of the row below and is drawn
        // there. Cards that end level with the last one have no such row and draw their own.
        if (y + h == lastBottom) {
            dir = dirH;
            g.AddHorizontal(x, x + w, y + h, Pt(x, y + h), Pt(x + w, y + h), type, o->Points, dir);
        }
        SetBounds(*o, x, y, x + w, y + h);
        Finish(job, std::move(o));
    }
    const std::uint8_t dirV = OptByte(&TProgramOptionValues::CardLineDirVert);
    for (std::int32_t k = 0; k < m; ++k) {
        const std::int32_t x = ParsePosition(job.MatrixTextList1, k);
        const std::int32_t y = ParsePosition(job.MatrixTextList2, k);
        auto o = frame();
        // Right edge first, then left. For touching cards placed left to right, the left edge is
        // the right edge of the card before, and the generator skips it.
        g.AddVertical(y, y + h, x + w, Pt(x + w, y), Pt(x + w, y + h), type, o->Points, dirV);
        g.AddVertical(y, y + h, x, Pt(x, y), Pt(x, y + h), type, o->Points, dirV);
        SetBounds(*o, x, y, x + w, y + h);
        Finish(job, std::move(o));
    }
}

void AddInnerFrames(TBMJob &job, const TMatrixObj &m, std::int32_t n)
{
    const TBMObject &plate = job.Plate();
    for (std::int32_t k = 0; k < n; ++k) {
        std::int32_t x = 0, y = 0;
        CellOf(m, job, k, x, y);
        // Named so the painter draws it as the line it is.
        auto o = FrameFromPlate(job, ObjectKind::Rectangle, QStringLiteral("INNERFRAME"));
        o->Radius = 0;
        o->EngraveMode = 2;
        o->FillColor = Opt() ? Opt()->EngBorColor : 0;
        // Each side has its own inset: with UXL 100 and UXR 200 a plate 5000 wide at x = 0 gives
        // 100 to 4800.
        SetBounds(*o, x + plate.UXL, y + plate.UYL, x + plate.Width - plate.UXR, y + plate.Height - plate.UYR);
        Finish(job, std::move(o));
    }
}

void AddPdfObjectFrame(TBMJob &job, const TBMObject &copy, const TFrameContext &ctx)
{
    auto o = FrameFromPlate(job, ObjectKind::Polyline, QString());
    o->EngraveMode = 3;
    o->FillColor = job.EngraveBorderColor;
    o->EngraveParams.TOOLWIDTH = job.EngraveBorderTolerance;
    (void)ctx;
    // Both ends of every side are new: a generator of its own.
    TCardLineGenerator g;
    // The local generator starts with its own settings, so overlay, bridge and distance are taken
    // over from the shared one; its memory of drawn lines is not.
    g.Settings = CardLines().Settings;
    const std::int32_t l = copy.XL, t = copy.YL, r = copy.XL + copy.Width, b = copy.YL + copy.Height;
    std::uint8_t dir = 0;
    g.AddHorizontal(l, r, t, Pt(l, t), Pt(r, t), BridgedLine, o->Points, dir);
    g.Clear();
    // The call before turned dir to 1. Setting it back makes both horizontals run from left to
    // right.
    dir = 0;
    g.AddHorizontal(l, r, b, Pt(l, b), Pt(r, b), BridgedLine, o->Points, dir);
    g.Clear();
    g.AddVertical(t, b, l, Pt(l, t), Pt(l, b), BridgedLine, o->Points, 0);
    g.Clear();
    g.AddVertical(t, b, r, Pt(r, t), Pt(r, b), BridgedLine, o->Points, 0);
    SetBounds(*o, l, t, r, b);
    // Replaces the plate's PDFData, which FrameFromPlate copied, with that of the framed object.
    o->PDFData = copy.PDFData;
    Finish(job, std::move(o));
}

void AddPositionNumberTab(TBMJob &job, const TBMObject &copy, const TFrameContext &ctx)
{
    auto o = FrameFromPlate(job, ObjectKind::Polyline, QString());
    o->EngraveMode = 3;
    o->FillColor = job.EngraveBorderColor;
    o->EngraveParams.TOOLWIDTH = job.EngraveBorderTolerance;
    (void)ctx;
    const std::int32_t w = Opt() ? Opt()->PdfOptions.POSNOFRAMEWIDTH : 1500;
    const std::int32_t h = Opt() ? Opt()->PdfOptions.POSNOFRAMEHEIGHT : 600;
    const std::int32_t left = copy.XL, top = copy.YL, right = copy.XR, bottom = copy.YR;
    std::vector<TPoint> pts;
    // The tab sits outside the copy: it extends h from the edge and w along it, starting at a
    // corner. Side 2 with the corner at (1000,1000), w 1500 and h 600 reaches up to (1000,400) and
    // across to (2500,400). The fifth point repeats the first to close the outline; another side
    // value gives no points.
    switch (copy.PDFData.PositionNoSide) {
    case 1: pts = {Pt(left, bottom), Pt(left - h, bottom), Pt(left - h, bottom - w), Pt(left, bottom - w), Pt(left, bottom)}; break;
    case 2: pts = {Pt(left, top), Pt(left, top - h), Pt(left + w, top - h), Pt(left + w, top), Pt(left, top)}; break;
    case 3: pts = {Pt(right, top), Pt(right, top - h), Pt(right - w, top - h), Pt(right - w, top), Pt(right, top)}; break;
    case 4: pts = {Pt(right, bottom), Pt(right + h, bottom), Pt(right + h, bottom - w), Pt(right, bottom - w), Pt(right, bottom)}; break;
    default: break;
    }
    for (std::size_t k = 0; k < pts.size(); ++k)
        o->Points.push_back(TPolyPoint{pts[k].X, pts[k].Y, k == 0 ? Move : Line});
    BoundsOfPoints(*o);
    o->PDFData = copy.PDFData;
    Finish(job, std::move(o));
}

// ---- print marks ----

QString HeaderLineFileName(const QString &outputPath, const QString &suffix)
{
    // Makes one base name for the cut and the card output of a job: "A17 CUT.prn" and "A17
    // CARD.prn" both become "A17", and suffix is added to that. The dot and the three characters
    // after it go first; the words are matched in capitals only.
    QString name = QFileInfo(outputPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.remove(dot, 4);
    name.remove(QLatin1String(" CUT"));
    name.remove(QLatin1String(" CARD"));
    return name + suffix;
}

QString HeaderLineFolderName(const QString &outputPath)
{
    // Takes the last part of the directory path: "/jobs/A17/x.prn" gives "A17". A relative path is
    // resolved against the working directory first.
    return QFileInfo(QFileInfo(outputPath).absolutePath()).fileName();
}

namespace {

std::unique_ptr<TBMObject> MarkBase()
{
    auto o = std::make_unique<TBMObject>();
    // Marks start from the default object and not from the plate, so they don't take on the
    // plate's look. Without a default object they start from a new TBMObject.
    if (DefaultObject)
        TBMJob::CopyObject(*DefaultObject, *o);
    o->Generated = 1;
    o->AnchorPos = 5;
    return o;
}

void AddMark(TBMJob &job, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t s,
             bool multiMatrix)
{
    // Adjoining matrices can ask for a mark at the same point, and only the first request is
    // carried out. For a single matrix the test stops at multiMatrix, so nothing is remembered.
    if (multiMatrix && !CardLines().TakePrintMark(Pt(x1, y1)))
        return;
    auto o = MarkBase();
    const std::uint8_t shape = Opt() ? Opt()->PrintPageMarksShape : 1;
    o->Kind = shape == 2 ? ObjectKind::Circle : ObjectKind::Rectangle;
    o->Name = QString::fromLatin1(PrintMarkerName);
    o->XL = x1;
    o->YL = y1;
    o->XR = x2;
    o->YR = y2;
    // The size is s itself and not the difference of the corners, because marks on the right pass
    // their outer edge as x1 and the difference would be negative.
    o->Width = s;
    o->Height = s;
    o->EngraveMode = 2;
    o->FillColor = 0;
    o->LineColor = 0;
    o->UseFillColor = 1;
    o->UseLineColor = 1;
    o->EngraveParams.TOOLWIDTH = 1;
    Finish(job, std::move(o));
}

void AddHeaderObject(TBMJob &job, std::int32_t fontType, const QString &text, std::int32_t x1, std::int32_t x2,
                     std::int32_t y, std::int32_t height)
{
    auto o = MarkBase();
    o->Kind = ObjectKind::DataHeader;
    o->FontType = fontType;
    o->TextFlags.Include(1);
    o->Rotation = 1800;
    o->Lines = QStringList{text};
    o->Quantities = QStringList{QStringLiteral("1")};
    o->Size = height;
    // Taken before the object is added; the characters made below join this same group.
    o->Group = job.NextFreeGroup();
    if (fontType == FontKind::Barcode) {
        static constexpr std::uint8_t types[4] = {6, 34, 42, 24};
        const int t = Opt() ? Opt()->HeadlineBCType : 2;
        // The option counts from 1 and the table from 0. Values outside 1 to 4 are clamped, so 0
        // gives the first entry and 9 the last.
        o->Symbology = types[std::clamp(t, 1, 4) - 1];
        o->BarcodeData = text;
    }
    o->XL = x1;
    o->XR = x2;
    o->YL = y;
    o->YR = y + height;
    o->Width = x2 - x1;
    o->Height = height;
    // Saved now because Finish moves the object away and leaves o empty.
    const std::int32_t group = o->Group;
    Finish(job, std::move(o));
    if (fontType != FontKind::TrueType)
        return;
    // Every character also as an object of its own.
    for (qsizetype k = 0; k < text.size(); ++k) {
        auto c = MarkBase();
        c->Kind = ObjectKind::Character;
        c->FontType = FontKind::TrueType;
        c->Lines = QStringList{QString(text.at(k))};
        c->Group = group;
        c->GroupIndex = int(k) + 1;
        c->Size = height;
        c->Rotation = 1800;
        job.AddObject(std::move(c));
    }
}

} // namespace

void AddPrintMarks(TBMJob &job, std::int32_t pageWidth, std::int32_t pageLength, bool multiMatrix,
                   const THeaderLineNames &names)
{
    const TProgramOption *opt = Opt();
    const std::int32_t s = opt ? opt->GetPrintMarkSize() : 300;
    const std::int32_t a = job.BorderAllowance;
    const bool header = job.PrintMarksHeaderText != 0;
    const std::int32_t headline = opt ? opt->HeadlineHeight : 3000;
    // Top of the marks: the header line pushes them down by its height, so an allowance of 100 and
    // a headline of 3000 give 3100.
    const std::int32_t b = header ? a + headline : a;
    const std::int32_t c = pageWidth - a;
    const std::int32_t d = pageLength - a;
    if (opt && opt->FixedY) {
        // Rows at a fixed distance; a distance of 0 or less gives one row.
        const std::int32_t step = opt->FixedYDistance;
        // y is 64 bits wide, so adding the step near the end of the int32 range can't wrap round
        // and keep the loop going.
        for (std::int64_t y = b; y <= pageLength - a; y += step) {
            const std::int32_t yy = std::int32_t(y);
            AddMark(job, a, yy, a + s, yy + s, s, multiMatrix);
            AddMark(job, pageWidth - a, yy, pageWidth - a - s, yy + s, s, multiMatrix);
            if (step <= 0)
                break;
        }
    } else {
        AddMark(job, a, d - s, a + s, d, s, multiMatrix);
        AddMark(job, c, d - s, c - s, d, s, multiMatrix);
        AddMark(job, a, b, a + s, b + s, s, multiMatrix);
        AddMark(job, c, b, c - s, b + s, s, multiMatrix);
        if (opt && opt->UseFixedNoInY && opt->FixedNoInY >= 2) {
            // Spreads the rows evenly between the top and bottom marks. With b 100, d 10000, s 300
            // and 5 rows the spacing is 9600 / 4 = 2400, which puts the inner rows at 2500, 4900
            // and 7300; the bottom one stands at 9700. The test for at least 2 rows keeps the
            // divisor above 0.
            const std::int32_t spacing = (d - b - s) / (opt->FixedNoInY - 1);
            for (std::int32_t k = 1; k <= opt->FixedNoInY - 2; ++k) {
                const std::int32_t y = b + k * spacing;
                AddMark(job, a, y, a + s, y + s, s, multiMatrix);
                AddMark(job, c, y, c - s, y + s, s, multiMatrix);
            }
        }
    }
    const std::uint8_t direction = opt ? opt->PrintPageMarksDirection : 1;
    if (direction == 1) {
        auto o = MarkBase();
        o->Kind = ObjectKind::Polyline;
        o->Name = QString::fromLatin1(PrintMarkerName);
        o->EngraveMode = 2;
        o->UseFillColor = o->UseLineColor = 1;
        o->FillColor = o->LineColor = 0;
        // Centres a triangle between the side marks: a 100, c 10100 and s 300 give 4950 to 5250.
        // Its tip is at b, its base s below, and the last point returns to the first.
        const std::int32_t left = (c - a - s) / 2 + a;
        o->Points = {{left, b + s, Move}, {left + s, b + s, Line}, {left + s / 2, b, Line}, {left, b + s, Line}};
        SetBounds(*o, left, b, left + s, b + s);
        Finish(job, std::move(o));
    } else if (direction == 2) {
        auto o = MarkBase();
        o->Kind = ObjectKind::Polyline;
        o->Name = QString::fromLatin1(PrintMarkerName);
        o->EngraveMode = 2;
        o->UseFillColor = o->UseLineColor = 1;
        o->FillColor = o->LineColor = 0;
        const std::int32_t y = a + (d - a - s) / 2;
        o->Points = {{a + s, y + s, Move}, {a + s, y + s, Line}, {a, y + s / 2, Line}, {a + s, y, Line}};
        SetBounds(*o, a, y, a + s, y + s);
        Finish(job, std::move(o));
    }
    if (opt && opt->UseDegrid) {
        auto o = MarkBase();
        o->Kind = ObjectKind::Rectangle;
        o->Name = QStringLiteral("DEGRID");
        o->EngraveMode = 2;
        // A weeding line around the labels: a filled box would cover them.
        o->UseFillColor = 0;
        o->UseLineColor = 1;
        o->FillColor = o->LineColor = opt->EngBorColor;
        // Only the top edge moves down for the header line; the other three keep their distance
        // from the page edge.
        const std::int32_t h = header ? headline : 0;
        SetBounds(*o, s + opt->DegridFrameDistanceX, s + opt->DegridFrameDistanceY + h,
                  pageWidth - s - opt->DegridFrameDistanceX, pageLength - s - opt->DegridFrameDistanceY);
        Finish(job, std::move(o));
    }
    // The header line belongs to the centred triangle, on whose two sides it is laid out, so
    // another direction has none.
    if (direction == 1 && header && names.PrintSide) {
        const std::int32_t q = pageWidth - a;
        const std::int32_t bcW = opt ? opt->HeadlineBCWidth : 2000;
        const std::int32_t bcH = opt ? opt->HeadlineBCHeight : 2000;
        const std::int32_t gap = opt ? opt->HeadlineObjDistanceX : 500;
        const std::int32_t textH = opt ? opt->HeadlineTextHeight : 650;
        const std::int32_t textW = opt ? opt->HeadlineTextWidth : 12000;
        const std::int32_t y = opt ? opt->HeadlineTextDistanceY : 1000;
        // Right-hand limit for barcodes, one and a half marks in from the page's inner edge. min
        // cuts off a barcode's right side there but leaves its start where it is.
        const std::int32_t limit = q - std::int32_t(std::nearbyint(1.5 * s));
        auto barcode = [&](const QString &text, std::int32_t x) {
            AddHeaderObject(job, FontKind::Barcode, text, x, std::min(x + bcW, limit), y, bcH);
        };
        // Places the cut names left of the middle and the card names right of it, each three mark
        // sizes away. With a page 40000 wide, a 0, s 300, bcW 2000 and gap 500, the cut barcodes
        // start at 17100 and 14600 and their text fills 300 to 14100.
        const std::int32_t middle = (q - a) / 2;
        const std::int32_t cutX = middle - 3 * s - bcW;
        const std::int32_t cutFolderX = cutX - gap - bcW;
        barcode(names.CutFile, cutX);
        barcode(names.Folder, cutFolderX);
        AddHeaderObject(job, FontKind::TrueType, names.CutFile, s, cutFolderX - gap, y, textH);
        // In the same example the card barcodes start at 20900 and 23400 and the text at 25900. It
        // has a fixed width, whereas the cut text takes the room left over.
        const std::int32_t cardX = middle + 3 * s;
        const std::int32_t cardFolderX = cardX + bcW + gap;
        barcode(names.CardFile, cardX);
        barcode(names.Folder, cardFolderX);
        const std::int32_t textX = cardFolderX + bcW + gap;
        AddHeaderObject(job, FontKind::TrueType, names.CardFile, textX, textX + textW, y, textH);
    }
}

} // namespace lx
