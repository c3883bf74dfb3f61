/*
 * Turns pictures and barcode symbols into horizontal sweeps of the tool. MachineRasterOfObject
 * builds a raster entry from a job object; OutputBitmapObject takes such an entry, works out pixel
 * steps and the start point, and hands the black and white picture to EngraveBitmapAsRaster. That
 * function takes its rows from PlanRasterLines and sends runs of equal pixels through RasterSweep,
 * which hides whether the protocol wants relative or absolute positions. The sweep's running
 * position goes back into the send state at the end, because the next output continues from there.
 */
#include "machines/bitmap_engraving.h"

#include <QPainter>

#include <charconv>
#include <cmath>

#include "machines/machine_job_paths.h"
#include "machines/machine_output_writer.h"
#include "machines/machine_path_writer.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "render/painter.h"

namespace lx {
namespace {

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
std::int64_t Nearest(double v)
{
    return std::int64_t(std::nearbyint(v));
}

// Writes the raster's segments: runs of pixels as moves or strokes.
class RasterSweep {
public:
    // Whatever is not HPGL is written as QXF steps, so the caller has to turn other protocols away
    // first. A unit factor of 0 or less is replaced by 1, as WriteHpgl divides by it.
    RasterSweep(MachineOutputWriter &out, MachineSendState &state, double xStep, double yStep)
        : m_out(out), m_hpgl(state.ProtocolType == ProtocolHpgl),
          m_f(state.HpglUnitFactor > 0 ? state.HpglUnitFactor : 1.0), m_xStep(xStep), m_yStep(yStep)
    {
    }

    // Travels to the raster's first pixel with the tool up and must come before the first Segment.
    // QXF needs the distance from the machine's present position, HPGL the target itself.
    void Start(std::int64_t x, std::int64_t y, const MachineSendState &state)
    {
        if (m_hpgl)
            WriteHpgl(false, double(x), double(y));
        else
            m_out.writeQxfStep(true, x - state.MachineX, y - state.MachineY);
        m_x = double(x);
        m_y = double(y);
        m_nextIsMove = true;
    }

    // dx and dy count pixels, negative for a sweep to the left: 5 pixels at a step of 3 advance 15
    // units. HPGL rounds the absolute position, so its rounding errors do not add up; QXF rounds
    // each distance by itself and relies on whole steps for that.
    void Segment(std::int64_t dx, std::int64_t dy, bool move)
    {
        move = move || m_nextIsMove;
        const double ddx = m_xStep * double(dx), ddy = m_yStep * double(dy);
        if (m_hpgl)
            WriteHpgl(!move, m_x + ddx, m_y + ddy);
        else
            m_out.writeQxfStep(move, Nearest(ddx), Nearest(ddy));
        m_x += ddx;
        m_y += ddy;
        m_nextIsMove = false;
    }

    double X() const { return m_x; }
    double Y() const { return m_y; }

private:
    void WriteHpgl(bool down, double x, double y)
    {
        // Two letters, two numbers of up to 20 characters and two commas fit into the 48 bytes.
        // With a unit factor of 2 the point (100, 50) is written as 50 and -25, since y changes
        // sign.
        m_out.writeInPlace(48, [&](char *p) {
            *p++ = 'P';
            *p++ = down ? 'D' : 'U';
            p = std::to_chars(p, p + 21, Nearest(x / m_f)).ptr;
            *p++ = ',';
            p = std::to_chars(p, p + 21, -Nearest(y / m_f)).ptr;
            *p++ = ',';
            return p;
        });
    }

    MachineOutputWriter &m_out;
    const bool m_hpgl;
    const double m_f;
    const double m_xStep, m_yStep;
    double m_x = 0, m_y = 0;
    bool m_nextIsMove = true;
};

} // namespace

QImage ConvertBitmapForEngraving(const QImage &picture)
{
    // Transparent parts over white, as they look on the plate.
    QImage rgb(picture.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    // A null picture has no pixels to paint on, and the result is then null as well.
    if (!picture.isNull()) {
        QPainter p(&rgb);
        p.drawImage(0, 0, picture);
    }
    QImage bw(picture.size(), QImage::Format_Grayscale8);
    for (int r = 0; r < rgb.height(); ++r) {
        const QRgb *in = reinterpret_cast<const QRgb *>(rgb.constScanLine(r));
        uchar *o = bw.scanLine(r);
        for (int c = 0; c < rgb.width(); ++c) {
            // A plain mean, not the weighted grey of qGray: pure green gives 255 / 3 = 85 and so
            // turns black. In the middle tones the pixels at (0, 0) and (1, 1) become black and
            // the one at (1, 0) white.
            const int grey = (qRed(in[c]) + qGreen(in[c]) + qBlue(in[c])) / 3;
            bool black;
            if (grey <= 85)
                black = true;
            else if (grey > 170)
                black = false;
            else
                black = (c % 2) == (r % 2); // middle tones as a checkerboard
            o[c] = black ? 0 : 255;
        }
    }
    return bw;
}

RasterLinePlan PlanRasterLines(int bitmapHeight, std::int32_t objectHeight, std::int32_t toolWidth,
                               const RasterLineSettings &settings)
{
    RasterLinePlan plan;
    plan.Lines = std::max(bitmapHeight, 0);
    // Modes other than 2 and 3 leave the distance at 0 and take the early return below.
    std::int32_t distance = 0;
    if (settings.ResMode == 2)
        distance = toolWidth;
    else if (settings.ResMode == 3)
        distance = settings.Resolution;
    if (distance <= 0 || bitmapHeight <= 0)
        return plan; // one line per pixel row
    std::int64_t n = Nearest(double(objectHeight) / double(distance));
    // At least one line, even for a very flat object, and no more lines than there are pixel rows
    // to take them from.
    n = std::clamp<std::int64_t>(n, 1, bitmapHeight);
    plan.RowStep = std::max<int>(1, int(Nearest(double(bitmapHeight) / double(n))));
    // Lines that the rounded step would put below the picture are dropped.
    plan.Lines = int(std::min<std::int64_t>(n, (bitmapHeight - 1) / plan.RowStep + 1));
    return plan;
}

void EngraveBitmapAsRaster(MachineOutputWriter &out, MachineSendState &state, const QImage &blackWhite,
                           std::int64_t x, std::int64_t y, double xStep, double yStep, bool invert,
                           std::int32_t objectHeight, std::int32_t toolWidth, const RasterLineSettings &settings)
{
    const std::uint8_t protocol = state.ProtocolType;
    if (protocol != ProtocolQxf && protocol != ProtocolQxf2 && protocol != ProtocolHpgl)
        return;
    // Pixels are read as single bytes and compared with exactly 0 or 255, so other greys would
    // count as not set in either mode. ConvertBitmapForEngraving delivers the form needed here.
    if (blackWhite.isNull() || blackWhite.format() != QImage::Format_Grayscale8)
        return;
    const int width = blackWhite.width();
    const RasterLinePlan plan = PlanRasterLines(blackWhite.height(), objectHeight, toolWidth, settings);

    RasterSweep sweep(out, state, xStep, yStep);
    sweep.Start(x, y, state);
    // A pixel is set when it is not white (with invert: when it is).
    const uchar setWhen = invert ? 255 : 0;
    bool forward = true;
    for (int line = 0; line < plan.Lines; ++line) {
        // The plan keeps line * RowStep below the bitmap's height, so the row exists.
        const uchar *row = blackWhite.constScanLine(line * plan.RowStep);
        const int first = forward ? 0 : width - 1;
        const int step = forward ? 1 : -1;
        bool runSet = row[first] == setWhen;
        std::int64_t count = 0;
        // A run is sent when the pixel value changes. Going right over 255 255 0 0 0 255 without
        // invert gives a move of 2, a stroke of 3 and a move of 1; going left the counts are
        // negated.
        for (int c = first; c >= 0 && c < width; c += step) {
            const bool set = row[c] == setWhen;
            if (set == runSet) {
                ++count;
                continue;
            }
            sweep.Segment(count * step, 0, !runSet);
            runSet = set;
            count = 1;
        }
        // The last run is sent even when it is not engraved: the next row starts at this edge and
        // counts on the tool having crossed the full width.
        sweep.Segment(count * step, 0, !runSet);
        // Goes down with the tool up. This also happens after the last line, so the raster ends
        // one row step below it.
        sweep.Segment(0, plan.RowStep, true);
        forward = !forward;
    }
    // The next relative step is measured from here, so the state must hold the place where the
    // sweep really ended. The tool is up because the last segment was a move.
    state.MachineX = state.LastMachineX = Nearest(sweep.X());
    state.MachineY = state.LastMachineY = Nearest(sweep.Y());
    state.PenDown = false;
}

void OutputBitmapObject(MachineOutputWriter &out, MachineSendState &state, const MachineRasterPicture &picture,
                        int page)
{
    if (picture.Bitmap.isNull() || picture.Bitmap.width() <= 0 || picture.Bitmap.height() <= 0)
        return;
    // Whole steps let the relative QXF distances add up without drift: 1000 units over 300 pixels
    // give a step of 3.
    const double xStep = double(Nearest(double(picture.Width) / picture.Bitmap.width()));
    const double yStep = double(Nearest(double(picture.Height) / picture.Bitmap.height()));
    std::int64_t x = std::int64_t(picture.Left) + state.OriginX;
    std::int64_t y = std::int64_t(picture.Top) + state.OriginY;
    // On paged output y is counted from the page's own offset. A page number outside the table
    // leaves y unchanged, and the test for negatives has to come before the cast to an unsigned
    // type.
    if (state.PagedOutput && page >= 0 && std::size_t(page) < state.PageYOffsets.size())
        y -= state.PageYOffsets[std::size_t(page)];
    EngraveBitmapAsRaster(out, state, ConvertBitmapForEngraving(picture.Bitmap), x, y, xStep, yStep,
                          picture.Invert, picture.Height, picture.ToolWidth, picture.Lines);
}

// Leaves out untouched when it returns false; the entry is filled in at the end, once a picture is
// certain.
bool MachineRasterOfObject(const TBMJob &job, const TBMObject &object, const MachinePathContext &context,
                           MachinePathObject &out)
{
    (void)job;
    auto picture = std::make_shared<MachineRasterPicture>();
    picture->ToolWidth = object.EngraveParams.TOOLWIDTH;
    picture->Invert = object.ImageMode != 0;
    picture->Lines = context.RasterLines;
    // The bounds under the output orientation; the raster itself stays horizontal.
    const TPolyPoint a = OrientPoint({object.XL, object.YL, 0}, context.Orientation, context.SheetWidth,
                                     context.SheetHeight);
    const TPolyPoint b = OrientPoint({object.XR, object.YR, 0}, context.Orientation, context.SheetWidth,
                                     context.SheetHeight);
    // Turning or mirroring can swap the corners, so left, top, right and bottom are sorted out
    // again.
    const std::int32_t left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const std::int32_t right = std::max(a.X, b.X), bottom = std::max(a.Y, b.Y);
    if (object.Kind == ObjectKind::Picture) {
        if (!context.PicturesAsRaster || object.Bitmap.isNull())
            return false;
        picture->Bitmap = object.Bitmap;
        picture->Left = left;
        picture->Top = top;
        picture->Width = right - left;
        picture->Height = bottom - top;
    } else if (object.Kind == ObjectKind::DataHeader && object.FontType == FontKind::Barcode) {
        if (!context.BarcodesAsPaths || context.BarcodeEngraveMode != 2
            || !(object.TextFlags.Has(0) || object.TextFlags.Has(1)) || !PainterHooks.EncodeBarcode)
            return false;
        // Encoding works on a copy, since the object is const and the symbol is delivered in the
        // Bitmap member. That member is emptied first, so a null bitmap afterwards means no symbol
        // was made.
        TBMObject barcode;
        TBMJob::CopyObject(object, barcode);
        barcode.Points.clear();
        barcode.Bitmap = QImage();
        barcode.BarcodeData = object.LineCount() > 0 ? object.GetLine(1) : QString();
        if (barcode.BarcodeData.isEmpty() || PainterHooks.EncodeBarcode(barcode) != 0 || barcode.Bitmap.isNull())
            return false;
        // One pixel of the stretched symbol per model unit.
        const int factor = std::max<int>(1, object.ModuleSize);
        const int w = barcode.Bitmap.width() * factor, h = barcode.Bitmap.height() * factor;
        // Fast scaling repeats pixels without blending, which keeps the bars' edges sharp. A
        // symbol 95 pixels wide at module size 10 becomes 950 pixels and 950 units wide, so
        // OutputBitmapObject arrives at a step of 1.
        picture->Bitmap = barcode.Bitmap.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        picture->Width = w;
        picture->Height = h;
        // Centred: in an object from 100 to 1200 a symbol 950 wide starts at 100 + (1100 - 950) /
        // 2 = 175.
        picture->Left = left + (right - left - w) / 2;
        picture->Top = top + (bottom - top - h) / 2;
    } else {
        return false;
    }
    out = MachinePathObject();
    out.Mode = object.EngraveMode;
    out.Colour = object.LineColor;
    out.Params = object.EngraveParams;
    out.Raster = std::move(picture);
    return true;
}

} // namespace lx
