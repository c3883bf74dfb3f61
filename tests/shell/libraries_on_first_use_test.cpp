// Libraries that only some features use are opened on first use, not at
// every start: nothing the program links may bring them in before.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "pdf/pdf_document.h"
#include "pdf/pdf_renderer.h"
#include "platform/early_printer_check.h"
#include "platform/printer_service.h"
#include "render/barcode.h"

namespace lx {
namespace {

QByteArray MappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Taken while the test program is loaded, before any test has run.
const QByteArray gMappedAtLoad = MappedFiles();

TEST(LibrariesOnFirstUse, NoneIsLoadedWithTheProgram)
{
    ASSERT_TRUE(gMappedAtLoad.contains("libQt6Core")); // the snapshot saw the libraries
    // The metafile tests of tests/import show that libwmf comes when needed.
    for (const char *library : {"libpoppler", "libzint", "libwmf", "libcups", "libqpdf", "libgnutls"})
        EXPECT_FALSE(gMappedAtLoad.contains(library)) << library;
}

TEST(LibrariesOnFirstUse, PopplerComesWithTheFirstPdfPage)
{

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("square.pdf"));
    {
        QPdfWriter writer(path);
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.fillRect(QRect(100, 100, 200, 200), Qt::black);
    }
    QString error;
    const QImage page = RenderPdfPage(path, 1, 72, 0, &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    EXPECT_EQ(page.pixelColor(200, 200), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(50, 50), QColor(Qt::white));
    EXPECT_TRUE(MappedFiles().contains("libpoppler-qt6"));
}

TEST(LibrariesOnFirstUse, ZintComesWithTheFirstBarcode)
{
    TBarcode code;
    code.SetInputText("HELLO");
    const QImage &image = code.GetBitmap();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height()); // a QR code
    EXPECT_TRUE(code.About().contains(QLatin1String("libzint"))) << code.About().toStdString();
    EXPECT_TRUE(MappedFiles().contains("libzint"));
}

TEST(LibrariesOnFirstUse, CupsComesWithTheFirstQuestionToThePrintSystem)
{
    const TPrinterList printers = AskSystemPrinters();
    ASSERT_FALSE(printers.Names.isEmpty());
    EXPECT_EQ(printers.Names.last(), QLatin1String(PdfPrinterName));
    EXPECT_TRUE(MappedFiles().contains("libcups.so"));
}

TEST(LibrariesOnFirstUse, QpdfComesWithTheFirstPdfDocument)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    std::unique_ptr<PdfDocument> doc = PdfDocument::New(QStringLiteral("empty"));
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->AddPage(200, 100));
    ASSERT_TRUE(doc->Save(path)) << doc->LastError().toStdString();
    doc.reset();
    QString error;
    doc = PdfDocument::Open(path, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    double width = 0, height = 0;
    EXPECT_TRUE(doc->PageSize(1, &width, &height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    EXPECT_TRUE(MappedFiles().contains("libqpdf"));
    EXPECT_TRUE(PdfEngineError().isEmpty()) << PdfEngineError().toStdString();
    // A file it cannot read is said so, through the program's texts.
    EXPECT_FALSE(PdfDocument::Open(dir.filePath(QStringLiteral("missing.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace lx
