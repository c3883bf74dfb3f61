// libFuzzer target: the PCX reader. A file it reads decodes to an image
// that the writer encodes and the reader reads back to the same pixels.
#include <QBuffer>
#include <QImage>
#include <QProcess>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render/pcx_image.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

QImage Sample(QImage::Format format, int w, int h)
{
    QImage image(w, h, format);
    if (format == QImage::Format_Mono) {
        // Pixels of this format are indices into the table, so it is set before the first
        // setPixel: 0 is black, 1 is white. The pattern is runs of three that flip with each row:
        // row 0 starts 0 0 0 1 1 1, row 1 starts 1 1 1 0 0 0.
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, (x / 3 + y) & 1);
    } else if (format == QImage::Format_Indexed8) {
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i)
            colours << qRgb(i, 255 - i, (i * 5) & 0xFF);
        image.setColorTable(colours);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.scanLine(y)[x] = std::uint8_t(x < w / 2 ? 0xC7 : x * 11 + y);
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(x, y, qRgb(x * 9, y * 40, x < 4 ? 255 : 192));
    }
    return image;
}

// What another program makes of the same picture (ppmtopcx); empty
// when it is not installed.
QByteArray Netpbm(const QImage &image, const QStringList &args)
{
    QByteArray ppm;
    QBuffer buffer(&ppm);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "PPM");
    QProcess p;
    p.start(QStringLiteral("ppmtopcx"), args);
    p.write(ppm);
    // Closing the channel gives ppmtopcx its end of input; without it the program could wait for
    // more until the timeout.
    p.closeWriteChannel();
    return p.waitForFinished(30000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::vector<std::pair<QString, QByteArray>> seeds;
    const struct {
        QImage::Format format;
        const char *name;
    } formats[] = {{QImage::Format_Mono, "1"}, {QImage::Format_Indexed8, "8"}, {QImage::Format_RGB32, "24"}};
    for (const auto &f : formats)
        for (int w : {1, 7, 8, 100}) {
            QByteArray bytes;
            if (EncodePcx(Sample(f.format, w, 5), bytes) == PcxError::None)
                seeds.push_back({QStringLiteral("own_%1_%2.pcx").arg(QLatin1String(f.name)).arg(w), bytes});
        }
    const QByteArray one = Netpbm(Sample(QImage::Format_Mono, 13, 4), {});
    const QByteArray eight = Netpbm(Sample(QImage::Format_Indexed8, 9, 4), {QStringLiteral("-8bit")});
    const QByteArray rgb = Netpbm(Sample(QImage::Format_RGB32, 7, 3), {QStringLiteral("-24bit")});
    for (const auto &[name, bytes] : {std::pair{"netpbm_1.pcx", one}, {"netpbm_8.pcx", eight}, {"netpbm_24.pcx", rgb}})
        if (!bytes.isEmpty())
            seeds.push_back({QLatin1String(name), bytes});
    // A 192-byte header naming 4095 x 65535 pixels at 24 bits.
    QByteArray huge(128, '\0');
    huge[0] = 10;
    huge[1] = 5;
    huge[2] = 1;
    huge[3] = 8;
    // The PCX corners are inclusive and stored low byte first: 0x0FFE is 4094, which from 0 makes
    // 4095 columns, and 0xFFFE is 65534, which makes 65535 rows.
    huge[8] = char(0xFE);
    huge[9] = 0x0F;
    huge[10] = char(0xFE);
    huge[11] = char(0xFF);
    huge[65] = 3;
    huge[66] = char(0xFF);
    huge[67] = 0x0F;
    seeds.push_back({QStringLiteral("huge_24.pcx"), huge + QByteArray(64, '\0')});
    fuzz::WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QImage image;
    if (DecodePcx(bytes, image) != PcxError::None)
        return 0;
    // Rounding a row up to whole bytes adds at most 7 pixels, so 4103 is the widest image accepted
    // here.
    if (image.isNull() || image.width() > 4096 + 7)
        std::abort();
    QByteArray again;
    if (EncodePcx(image, again) != PcxError::None)
        return 0; // a 1-bit width rounded up past 4095
    QImage back;
    if (DecodePcx(again, back) != PcxError::None)
        std::abort();
    // Both sides are compared as RGB32, so a changed depth or palette order does not count, but a
    // changed size or colour does.
    if (back.convertToFormat(QImage::Format_RGB32) != image.convertToFormat(QImage::Format_RGB32))
        std::abort();
    return 0;
}
