/*
 * Turns the figures the current printer service gives for a printer into display texts. Device
 * units are divided by the resolution of their own axis to become millimetres, and paper limits
 * come separately from Qt's printer list. Lengths go through LengthText as hundredths of a
 * millimetre, so both helpers set the unit's factor to 100 on a local value.
 */
#include "printers/printer_info.h"

#include <QPageSize>
#include <QPrinterInfo>

#include <cmath>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/printer_service.h"
#include "settings/length_fields.h"

namespace lx {

namespace {

// Device units at dpi as millimetres in the job's number format.
QString Millimetres(double units, int dpi)
{
    // 600 units at 300 dpi are 50.8 mm, handed on as 5080; a dpi of zero or less gives 0 instead
    // of a division by zero.
    TLengthUnit mm = CurrentLengthUnit();
    mm.factor = 100;
    const double value = dpi > 0 ? units / dpi * 25.4 : 0;
    return LengthText(std::nearbyint(value * 100), mm) + QStringLiteral(" mm");
}

QString PaperSize(const QSizeF &mm)
{
    TLengthUnit unit = CurrentLengthUnit();
    unit.factor = 100;
    // A size with a width or height of zero or less gives an empty text, not "0 x 0 mm".
    if (mm.isEmpty())
        return {};
    return LengthText(std::nearbyint(mm.width() * 100), unit) + QStringLiteral(" x ")
           + LengthText(std::nearbyint(mm.height() * 100), unit) + QStringLiteral(" mm");
}

} // namespace

QString PrinterInfoPrinterName()
{
    if (CurrentJob && !CurrentJob->PrinterName.isEmpty())
        return CurrentJob->PrinterName;
    return CurrentPrinterService().DefaultPrinterName();
}

TPrinterInfoTexts PrinterInfoFor(const QString &name)
{
    TPrinterInfoTexts t;
    t.Name = name;
    // The queue's make and model tells the user which driver CUPS uses.
    const QString model = CurrentPrinterService().MakeAndModel(name);
    if (!model.isEmpty())
        t.Name += QStringLiteral(" (") + model + u')';
    const std::optional<TPrinterPageInfo> info = CurrentPrinterService().PageInfo(name);
    // Name is already filled here, so the caller can still show which printer was not found.
    if (!info)
        return t;
    t.Known = true;
    t.PrintableWidth = Millimetres(info->PrintableWidth, info->DpiX);
    t.PrintableHeight = Millimetres(info->PrintableHeight, info->DpiY);
    t.PageWidth = Millimetres(info->PageWidth, info->DpiX);
    t.PageHeight = Millimetres(info->PageHeight, info->DpiY);
    t.OffsetX = Millimetres(info->OffsetLeft, info->DpiX);
    t.OffsetY = Millimetres(info->OffsetTop, info->DpiY);
    t.DpiX = QString::number(info->DpiX) + QStringLiteral(" dpi");
    t.DpiY = QString::number(info->DpiY) + QStringLiteral(" dpi");
    t.LeftMargin = t.OffsetX;
    // What the left offset and printable width leave of the page: 2480 - 2400 - 40 is 40 units,
    // about 3.39 mm at 300 dpi.
    t.RightMargin = Millimetres(info->PageWidth - info->PrintableWidth - info->OffsetLeft, info->DpiX);
    if (!IsPdfPrinter(name)) {
        const QPrinterInfo printer = QPrinterInfo::printerInfo(name);
        if (!printer.isNull()) {
            t.SmallestPaper = PaperSize(printer.minimumPhysicalPageSize().size(QPageSize::Millimeter));
            t.LargestPaper = PaperSize(printer.maximumPhysicalPageSize().size(QPageSize::Millimeter));
        }
    }
    return t;
}

} // namespace lx
