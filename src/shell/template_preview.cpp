#include "shell/template_preview.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "files/material_database.h"
#include "model/bm_job.h"
#include "model/windows_color.h"
#include "settings/number_field_check.h"

namespace lx {

namespace {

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
    const auto mm = [&](std::int32_t v) { return FormatFloat(lengthFormat, v / 100.0); };
    info.PageSize = mm(l.MaterialLength) + QStringLiteral(" mm x ") + mm(l.MaterialWidth) + QStringLiteral(" mm");
    info.LabelSize = mm(plate.Width) + QStringLiteral(" mm x ") + mm(plate.Height) + QStringLiteral(" mm");
    info.Material = db.MaterialName(job.MaterialType);
    const TMaterialColor c = db.Color(job.MaterialType, job.MaterialColor);
    info.Color = c.Name;
    info.Across = CopiesAlong(l.MaterialWidth - l.BorderLeft - l.BorderRight, plate.Width, l.ColDistance);
    info.Down = CopiesAlong(l.MaterialLength - l.BorderTop - l.BorderBottom, plate.Height, l.RowDistance);
    return info;
}

QImage DrawTemplatePreview(const TBMJob &job, QSize box, bool failed)
{
    QImage out(box, QImage::Format_RGB32);
    out.fill(kGrey);
    const TPrinterLayout &l = job.PrinterLayout;
    const std::int32_t sheetW = l.MaterialWidth;
    const std::int32_t sheetH = l.MaterialLength;
    if (failed || sheetW <= 0 || sheetH <= 0 || box.width() <= 10 || box.height() <= 10)
        return out;
    const double bw = box.width() - 10;
    const double bh = box.height() - 10;
    double scale = std::min(bw / sheetW, bh / sheetH);
    int x0 = Round((bw - scale * sheetW) / 2) + 5;
    int y0 = Round((bh - scale * sheetH) / 2) + 5;

    QImage sheet(std::max(1, Round(scale * sheetW)), std::max(1, Round(scale * sheetH)), QImage::Format_RGB32);
    sheet.fill(kCream);
    {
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
                const QPoint b(Round(scale * (left + plate.Width)), Round(scale * (top + plate.Height)));
                p.drawRect(QRect(a, b - QPoint(1, 1)));
            }
        }
    }
    switch (l.Orientation) {
    case 3:
    case 5: {
        sheet = sheet.transformed(QTransform().rotate(l.Orientation == 3 ? 90 : 270));
        scale = std::min(bw / sheetH, bh / sheetW);
        sheet = sheet.scaled(std::max(1, Round(scale * sheetH)), std::max(1, Round(scale * sheetW)),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        x0 = Round((bw - scale * sheetH) / 2) + 5;
        y0 = Round((bh - scale * sheetW) / 2) + 5;
        break;
    }
    case 4: sheet = sheet.transformed(QTransform().rotate(180)); break;
    default: break;
    }
    QPainter p(&out);
    p.drawImage(x0, y0, sheet);
    return out;
}

} // namespace lx
