#include "platform/printer_service.h"

#include <QPrinter>
#include <QPageLayout>
#include <QPrinterInfo>

namespace lx {

namespace {

PrinterService *gInstalled = nullptr;

} // namespace

QStringList SystemPrinterService::PrinterNames() const
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    names.removeAll(QLatin1String(PdfPrinterName));
    names.append(QLatin1String(PdfPrinterName));
    return names;
}

QString SystemPrinterService::DefaultPrinterName() const
{
    const QString name = QPrinterInfo::defaultPrinterName();
    return name.isEmpty() ? QString::fromLatin1(PdfPrinterName) : name;
}

std::optional<TPrinterPageInfo> PrinterService::PageInfo(const QString &name) const
{
    QPrinter printer(QPrinter::HighResolution);
    if (!SelectPrinter(printer, name))
        return std::nullopt;
    const QPageLayout layout = printer.pageLayout();
    const int dpi = printer.resolution();
    const QRect full = layout.fullRectPixels(dpi);
    const QRect paint = layout.paintRectPixels(dpi);
    TPrinterPageInfo info;
    info.DpiX = info.DpiY = dpi;
    info.PageWidth = full.width();
    info.PageHeight = full.height();
    info.PrintableWidth = paint.width();
    info.PrintableHeight = paint.height();
    info.OffsetLeft = paint.left() - full.left();
    info.OffsetTop = paint.top() - full.top();
    return info;
}

PrinterService &CurrentPrinterService()
{
    static SystemPrinterService system;
    return gInstalled ? *gInstalled : system;
}

PrinterService *SetPrinterService(PrinterService *service)
{
    PrinterService *previous = gInstalled;
    gInstalled = service;
    return previous;
}

bool IsPdfPrinter(const QString &name)
{
    return name == QLatin1String(PdfPrinterName);
}

bool SelectPrinter(QPrinter &printer, const QString &name, const QString &pdfFile)
{
    if (!CurrentPrinterService().PrinterNames().contains(name))
        return false;
    if (IsPdfPrinter(name)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfFile);
        return true;
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    return true;
}

} // namespace lx
