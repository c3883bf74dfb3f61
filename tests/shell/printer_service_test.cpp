#include <gtest/gtest.h>

#include <QPrinter>

#include "platform/printer_service.h"

using namespace lx;

TEST(PrinterService, TheSystemAlwaysOffersThePdfPrinter)
{
    SystemPrinterService system;
    const QStringList names = system.PrinterNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.last(), QLatin1String(PdfPrinterName));
    EXPECT_EQ(names.count(QLatin1String(PdfPrinterName)), 1);
    EXPECT_FALSE(system.DefaultPrinterName().isEmpty());
    EXPECT_TRUE(names.contains(system.DefaultPrinterName()));
}

TEST(PrinterService, ThePdfPrinterWritesPdfFilesAndUnknownNamesAreRefused)
{
    QPrinter printer;
    EXPECT_TRUE(SelectPrinter(printer, QLatin1String(PdfPrinterName), QStringLiteral("/tmp/out.pdf")));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/out.pdf"));
    EXPECT_FALSE(SelectPrinter(printer, QStringLiteral("no such printer")));
}

TEST(PrinterService, ThePdfPrinterHasNoHardwareMargins)
{
    SystemPrinterService system;
    const std::optional<TPrinterPageInfo> info = system.PageInfo(QLatin1String(PdfPrinterName));
    ASSERT_TRUE(info.has_value());
    ASSERT_GT(info->PageWidth, 0);
    EXPECT_EQ(info->OffsetLeft, 0);
    EXPECT_EQ(info->OffsetTop, 0);
    EXPECT_EQ(info->PrintableWidth, info->PageWidth);
    EXPECT_EQ(info->PrintableHeight, info->PageHeight);
}
