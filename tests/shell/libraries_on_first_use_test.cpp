// Libraries that only some features use are opened on first use, not at
// every start: nothing the program links may bring them in before.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "pdf/pdf_renderer.h"

namespace lx {
namespace {

bool LibraryInThisProcess(const char *fileName)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(fileName);
}

TEST(LibrariesOnFirstUse, PopplerIsLoadedWithTheFirstPdfPage)
{
    // ctest runs every test in a process of its own, where no page has been
    // shown yet; run together with others, an earlier test may have.
    if (!PdfPagesModuleLoaded())
        EXPECT_FALSE(LibraryInThisProcess("libpoppler"));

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
    EXPECT_TRUE(PdfPagesModuleLoaded());
    EXPECT_TRUE(LibraryInThisProcess("libpoppler-qt6"));
}

} // namespace
} // namespace lx
