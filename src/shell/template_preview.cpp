/*
 * Turns a job into the texts and the picture of the template preview. ReadTemplateInfo formats the
 * sizes and looks up the material names. DrawTemplatePreview paints one sheet with its plate
 * copies into an image of its own, turns it by the layout kind, then places it on the box once, on
 * a grid or at free positions. Both count the copies with CopiesAlong. Sizes are in hundredths of
 * a millimetre, and a single scale factor turns them into pixels.
 */
#include "shell/template_preview.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "files/material_database.h"
#include "model/bm_job.h"
#include "model/windows_color.h"
#include "output/output_device.h"
#include "output/sheet_composer.h"
#include "settings/number_field_check.h"

namespace lx {

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double v)
{
    return int(std::nearbyint(v));
}

const QColor kGrey(0x80, 0x80, 0x80);
const QColor kCream(0xFF, 0xFB, 0xF0); // Windows 0xF0FBFF

} // namespace

int CopiesAlong(std::int32_t available, std::int32_t plate, std::int32_t gap)
{
    if (plate <= 0 || available < plate)
        return 0;
    // Starts from the count without gaps and steps down until the gaps fit too. For available
    // 1000, plate 300 and gap 100 it starts at 3, which needs 900 + 200 = 1100, and ends at 2 with
    // 600 + 100 = 700. The sums are 64-bit so that large values from a file do not overflow.
    long long n = available / plate;
    while (n > 0 && n * plate + (n - 1) * (long long)gap > available)
        --n;
    return int(n);
}

TTemplateInfo ReadTemplateInfo(const TBMJob &job, const TMaterialDatabase &db, const QString &lengthFormat)
{
    TTemplateInfo info;
    const TPrinterLayout &l = job.PrinterLayout;
    const TBMObject &plate = job.Plate();
    // A stored 21000 is formatted as 210.
    const auto mm = [&](std::int32_t v) { return FormatFloat(lengthFormat, v / 100.0); };
    info.PageSize = mm(l.MaterialLength) + QStringLiteral(" mm x ") + mm(l.MaterialWidth) + QStringLiteral(" mm");
    info.LabelSize = mm(plate.Width) + QStringLiteral(" mm x ") + mm(plate.Height) + QStringLiteral(" mm");
    info.Material = db.MaterialName(job.MaterialType);
    const TMaterialColor c = db.Color(job.MaterialType, job.MaterialColor);
    info.Color = c.Name;
    // These sums must stay the same as those in DrawTemplatePreview, or the counts would differ
    // from the copies drawn. The borders take room away; the offsets do not count.
    info.Across = CopiesAlong(l.MaterialWidth - l.BorderLeft - l.BorderRight, plate.Width, l.ColDistance);
    info.Down = CopiesAlong(l.MaterialLength - l.BorderTop - l.BorderBottom, plate.Height, l.RowDistance);
    return info;
}

namespace {

// Where the grid's copies go along one axis: offsets of round(scale x i x
// step) pixels from the origin, i from 0 to count - 1. Copies that would
// only land beyond the box (or on the first one, for a step of 0) are left
// out, so a huge count from a file costs nothing.
std::vector<int> GridOffsets(std::int32_t count, std::optional<std::int32_t> step, double scale, int origin,
                             int picture, int box)
{
    std::vector<int> out;
    for (std::int64_t i = 0; i < count; ++i) {
        // The first copy is placed even when the step does not read, as its offset is 0 anyway.
        if (i > 0 && (!step || *step == 0))
            break; // without a step that reads (or with 0) the copies lie on the first
        const int at = Round(scale * double(i) * double(step.value_or(0)));
        // Offsets run in one direction only, so the first copy outside ends the loop. With scale
        // 0.01, step 10000, origin 5 and box 300 the offsets are 0, 100 and 200; the next would
        // start at 305.
        if ((step.value_or(0) > 0 && origin + at >= box) || (step.value_or(0) < 0 && origin + at + picture <= 0))
            break;
        out.push_back(at);
    }
    return out;
}

} // namespace

QImage DrawTemplatePreview(const TBMJob &job, QSize box, bool failed)
{
    QImage out(box, QImage::Format_RGB32);
    out.fill(kGrey);
    const TPrinterLayout &l = job.PrinterLayout;
    const std::int32_t sheetW = l.MaterialWidth;
    const std::int32_t sheetH = l.MaterialLength;
    if (failed || sheetW <= 0 || sheetH <= 0 || box.width() <= 10 || box.height() <= 10)
        return out;
    // Five pixels stay free on each side, which is why 5 is added to the origin below.
    const double bw = box.width() - 10;
    const double bh = box.height() - 10;
    // With the multi-matrix switch the box shows the multi-matrix sheet
    // (without a size of its own the plain sheet, drawn once).
    const bool multi = MultiMatrixSwitch(l) && l.MultiMatrixWidth > 0 && l.MultiMatrixLength > 0;
    const double fitW = multi ? l.MultiMatrixWidth : sheetW;
    const double fitH = multi ? l.MultiMatrixLength : sheetH;
    // The smaller ratio fits both directions. In a box of 300 x 360 a sheet of 21000 x 29700 gets
    // min(290 / 21000, 350 / 29700), about 0.0118, so it is 247 x 350 pixels with its origin at
    // 26, 5.
    double scale = std::min(bw / fitW, bh / fitH);
    int x0 = Round((bw - scale * fitW) / 2) + 5;
    int y0 = Round((bh - scale * fitH) / 2) + 5;

    // At least one pixel each way, as an image without size cannot be painted on.
    QImage sheet(std::max(1, Round(scale * sheetW)), std::max(1, Round(scale * sheetH)), QImage::Format_RGB32);
    sheet.fill(kCream);
    {
        // The inner block ends this painter before the sheet image is turned or drawn.
        QPainter p(&sheet);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(QColor::fromRgb(RgbFromColor(job.SurfaceColor)));
        const TBMObject &plate = job.Plate();
        const int across = CopiesAlong(sheetW - l.BorderLeft - l.BorderRight, plate.Width, l.ColDistance);
        const int down = CopiesAlong(sheetH - l.BorderTop - l.BorderBottom, plate.Height, l.RowDistance);
        for (int c = 0; c < across; ++c) {
            for (int r = 0; r < down; ++r) {
                const double left = double(c) * plate.Width + l.XOffset + l.BorderLeft + double(c) * l.ColDistance;
                const double top = double(r) * plate.Height + l.YOffset + l.BorderTop + double(r) * l.RowDistance;
                const QPoint a(Round(scale * left), Round(scale * top));
                // Both corners are rounded from the exact position, so rounding errors do not add
                // up from copy to copy. QRect counts its bottom right point as inside, hence the
                // one pixel less.
                const QPoint b(Round(scale * (left + plate.Width)), Round(scale * (top + plate.Height)));
                p.drawRect(QRect(a, b - QPoint(1, 1)));
            }
        }
    }
    switch (l.Orientation) {
    case 3:
    case 5: {
        // A quarter turn swaps width and height, so scale and origin are worked out anew: the
        // sheet of 21000 x 29700 now gets 290 / 29700 in place of 350 / 29700.
        sheet = sheet.transformed(QTransform().rotate(l.Orientation == 3 ? 90 : 270));
        scale = std::min(bw / sheetH, bh / sheetW);
        sheet = sheet.scaled(std::max(1, Round(scale * sheetH)), std::max(1, Round(scale * sheetW)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        x0 = Round((bw - scale * sheetH) / 2) + 5;
        y0 = Round((bh - scale * sheetW) / 2) + 5;
        break;
    }
    // A half turn keeps the size, so scale and origin still hold.
    case 4: sheet = sheet.transformed(QTransform().rotate(180)); break;
    default: break;
    }
    QPainter p(&out);
    if (!multi) {
        p.drawImage(x0, y0, sheet);
        return out;
    }
    p.fillRect(QRect(QPoint(x0, y0), QPoint(x0 + Round(scale * l.MultiMatrixWidth),
                                            y0 + Round(scale * l.MultiMatrixLength)) - QPoint(1, 1)),
               kCream);
    // On the grid, entry 0 of each list is the step between copies, not a position.
    if (AutoGridSwitch(l)) {
        const std::vector<int> xs = GridOffsets(l.MatrixPerPageX, ReadPos(job.MatrixTextList1, 0), scale, x0,
                                                sheet.width(), box.width());
        const std::vector<int> ys = GridOffsets(l.MatrixPerPageY, ReadPos(job.MatrixTextList2, 0), scale, y0,
                                                sheet.height(), box.height());
        for (const int dx : xs)
            for (const int dy : ys)
                p.drawImage(x0 + dx, y0 + dy, sheet);
        return out;
    }
    // Free positions: the entries that read; a short list or an entry that
    // is no number leaves those copies out.
    const qsizetype listed = std::min(job.MatrixTextList1.size(), job.MatrixTextList2.size());
    // A negative count becomes 0, and the shorter list sets the limit: 10 positions with lists of
    // 4 and 6 entries give 4.
    const qsizetype positions = std::min<qsizetype>(std::max<std::int32_t>(l.MultiMatrixPos, 0), listed);
    for (int i = 0; i < positions; ++i) {
        const std::optional<std::int32_t> x = ReadPos(job.MatrixTextList1, i);
        const std::optional<std::int32_t> y = ReadPos(job.MatrixTextList2, i);
        if (x && y)
            p.drawImage(x0 + Round(scale * *x), y0 + Round(scale * *y), sheet);
    }
    return out;
}

} // namespace lx
