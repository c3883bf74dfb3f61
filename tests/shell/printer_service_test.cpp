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
