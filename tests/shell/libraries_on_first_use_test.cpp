// Libraries that only some features use are opened on first use, not at
// every start: nothing the program links may bring them in before.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_renderer.h"
#include "platform/early_printer_check.h"
#include "platform/net_socket.h"
#include "platform/printer_service.h"
#include "render/barcode.h"
#include "support/time_bounds.h"

namespace lx {
namespace {

// Linux lists every file mapped into the process here, shared libraries with their paths, so
// searching the text for a name tells whether a library is loaded. If the list cannot be opened
// the result is empty.
QByteArray MappedFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Taken while the test program is loaded, before any test has run.
const QByteArray gMappedAtLoad = MappedFiles();

// The snapshot was taken at start-up, so the result does not depend on which tests ran before. A
// library linked to the program, directly or through another one, would already have been mapped
// by then.
TEST(LibrariesOnFirstUse, NoneIsLoadedWithTheProgram)
{
    // An empty snapshot would let all the checks below pass without proving anything, so the test
    // stops here in that case.
    ASSERT_TRUE(gMappedAtLoad.contains("libQt6Core")); // the snapshot saw the libraries
    // The metafile tests of tests/import show that libwmf comes when needed.
    for (const char *library :
         {"libpoppler", "libzint", "libwmf", "libcups", "libqpdf", "libgnutls", "libQt6Network", "libkrb5"})
        EXPECT_FALSE(gMappedAtLoad.contains(library)) << library;
}

TEST(LibrariesOnFirstUse, PopplerComesWithTheFirstPdfPage)
{

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("square.pdf"));
    {
        QPdfWriter writer(path);
        // At 72 dots per inch one drawing unit is one point, and the page is rendered at 72 as
        // well, so drawing units and pixels have the same size.
        writer.setResolution(72);
        // The painter is declared after the writer and so destroyed before it. Both are gone at
        // the closing brace, which completes the file before it is read.
        QPainter painter(&writer);
        painter.fillRect(QRect(100, 100, 200, 200), Qt::black);
    }
    QString error;
    const QImage page = RenderPdfPage(path, 1, 72, 0, &error);
    ASSERT_FALSE(page.isNull()) << error.toStdString();
    // Both probes lie well away from the edges of the square, so a small shift by the page margins
    // does not change their colours.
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
    // Equal sides are how the test recognises the square symbol without decoding it.
    EXPECT_EQ(image.width(), image.height()); // a QR code
    EXPECT_TRUE(code.About().contains(QLatin1String("libzint"))) << code.About().toStdString();
    EXPECT_TRUE(MappedFiles().contains("libzint"));
}

TEST(LibrariesOnFirstUse, CupsComesWithTheFirstQuestionToThePrintSystem)
{
    const TPrinterList printers = AskSystemPrinters();
    ASSERT_FALSE(printers.Names.isEmpty());
    // The program's own PDF printer closes the list, so the test needs no printer to be set up on
    // the machine.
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
    // The document is dropped before the file is opened again, so the page size below comes from
    // the saved file and not from the object that wrote it.
    doc.reset();
    QString error;
    doc = PdfDocument::Open(path, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    double width = 0, height = 0;
    EXPECT_TRUE(doc->PageSize(1, &width, &height));
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    EXPECT_TRUE(MappedFiles().contains("libqpdf"));
    // The engine's error text stays empty when the library was loaded and could be used.
    EXPECT_TRUE(PdfEngineError().isEmpty()) << PdfEngineError().toStdString();
    // A file it cannot read is said so, through the program's texts.
    EXPECT_FALSE(PdfDocument::Open(dir.filePath(QStringLiteral("missing.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// A local socket made without Qt's network library in this program: the
// socket comes from the module and reaches a plain listening socket.
TEST(LibrariesOnFirstUse, NetworkComesWithTheFirstSocket)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("peer")));
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly smaller, because the path needs a closing zero byte. The address was cleared at its
    // declaration, so that byte is already there after the copy.
    ASSERT_LT(size_t(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    // Listening must begin before the client connects. The system then completes the connection in
    // its queue, and accept can follow in the same thread without blocking.
    ASSERT_EQ(::listen(server, 1), 0);

    NetSocket socket(NetSocket::Kind::Local);
    EXPECT_EQ(socket.GetState(), NetSocket::State::Unconnected);
    socket.ConnectToServer(QFile::decodeName(path));
    ASSERT_TRUE(socket.WaitForConnected(test::kWaitMs)) << socket.ErrorString().toStdString();
    EXPECT_EQ(socket.GetState(), NetSocket::State::Connected);
    EXPECT_TRUE(MappedFiles().contains("libQt6Network"));
    const int peer = ::accept(server, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    socket.Write("hello");
    // Written data may wait in the socket's buffer until the event loop runs. Without the flush
    // the blocking read below could wait for ever, as no events are handled during it.
    EXPECT_TRUE(socket.Flush());
    char got[5] = {};
    EXPECT_EQ(::read(peer, got, sizeof(got)), 5);
    EXPECT_EQ(QByteArray(got, 5), "hello");
    ASSERT_EQ(::write(peer, "ok\n", 3), 3);
    bool readyRead = false;
    // The answer is already on its way, but the socket notices it when events are handled, so
    // connecting the signal here is early enough.
    QObject::connect(&socket, &NetSocket::ReadyRead, [&] { readyRead = true; });
    QElapsedTimer waited;
    waited.start();
    // The loop waits for a whole line and not just for the first bytes. The time limit turns a
    // lost answer into a failed check instead of a test that hangs.
    while (!socket.CanReadLine() && waited.elapsed() < test::kWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(readyRead);
    EXPECT_EQ(socket.ReadLine(), "ok\n");
    // Connected before the peer is closed, so the signal cannot be missed.
    bool disconnected = false;
    QObject::connect(&socket, &NetSocket::Disconnected, [&] { disconnected = true; });
    ::close(peer);
    waited.restart();
    while (!disconnected && waited.elapsed() < test::kWaitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(disconnected);
    ::close(server);

    // Nobody listening: the error comes as a signal, with the system's reason.
    NetSocket refused(NetSocket::Kind::Local);
    bool failed = false;
    QObject::connect(&refused, &NetSocket::ErrorOccurred, [&] { failed = true; });
    // No file of this name was made in the directory, so the connection must fail whatever else
    // runs on the machine.
    refused.ConnectToServer(dir.filePath(QStringLiteral("nobody")));
    EXPECT_FALSE(refused.WaitForConnected(1000));
    // Gives an error signal that is still queued the chance to arrive before the flag is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(refused.ErrorString().isEmpty());
}

} // namespace
} // namespace lx
