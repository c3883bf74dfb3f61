#include "render/pcx_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtPlugin>

#include <cstring>

#include <gtest/gtest.h>

Q_IMPORT_PLUGIN(PcxImagePlugin)

namespace lx {
namespace {

// ---- independent readers and writers ----

const QString kPython = QStringLiteral("/usr/bin/python3");

QByteArray RunTool(const QString &program, const QStringList &args, const QByteArray &input = {}, bool *ok = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    const bool done = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = done;
    if (!done)
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

bool HavePillow()
{
    bool ok = false;
    QProcess p;
    p.start(kPython, {QStringLiteral("-c"), QStringLiteral("import PIL.PcxImagePlugin")});
    ok = p.waitForFinished() && p.exitCode() == 0;
    return ok;
}

// What Pillow decodes from the file, as RGB.
QImage PillowRead(const QString &file)
{
    const QByteArray out = RunTool(kPython, {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
sys.stdout.buffer.write(b'%d %d\n' % im.size + im.tobytes())
)"), file});
    const int nl = int(out.indexOf('\n'));
    const QList<QByteArray> size = out.left(nl).split(' ');
    if (size.size() != 2)
        return {};
    const int w = size[0].toInt(), h = size[1].toInt();
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), out.constData() + nl + 1 + qsizetype(y) * w * 3, std::size_t(w) * 3);
    return image;
}

// Pillow writes the RGB image as PCX in its mode ("1", "L", "P", "RGB").
void PillowWrite(const QImage &rgb, const QString &mode, const QString &file)
{
    const QImage image = rgb.convertToFormat(QImage::Format_RGB888);
    QByteArray raw;
    for (int y = 0; y < image.height(); ++y)
        raw.append(reinterpret_cast<const char *>(image.constScanLine(y)), qsizetype(image.width()) * 3);
    RunTool(kPython, {QStringLiteral("-c"), QStringLiteral(R"(
import sys
from PIL import Image
w, h, mode, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
im = Image.frombytes('RGB', (w, h), sys.stdin.buffer.read())
if mode == 'P':
    im = im.quantize(colors=200)
elif mode != 'RGB':
    im = im.convert(mode)
im.save(path, format='PCX')
)"),
                  QString::number(image.width()), QString::number(image.height()), mode, file},
        raw);
}

QImage PcxToPpm(const QString &file)
{
    return QImage::fromData(RunTool(QStringLiteral("pcxtoppm"), {file}), "PPM").convertToFormat(QImage::Format_RGB888);
}

// The top-left w x h of an image as RGB, for comparing pixels.
QImage Rgb(const QImage &image, int w, int h) { return image.copy(0, 0, w, h).convertToFormat(QImage::Format_RGB888); }

// Random pixels of the kind: black and white, 256 colours, or any colour.
QImage Pattern(int bits, int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    if (bits == 1) {
        QImage image(w, h, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                // Runs as well as single pixels.
                image.setPixel(x, y, (x / 5 + y + (random.bounded(4) == 0)) & 1);
        return image;
    }
    if (bits == 8) {
        QImage image(w, h, QImage::Format_Indexed8);
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i)
            colours << qRgb(i, (i * 7) & 0xFF, 255 - i);
        image.setColorTable(colours);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.scanLine(y)[x] = std::uint8_t(x % 3 == 0 ? 200 : random.bounded(256));
        return image;
    }
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, x % 4 == 0 ? qRgb(255, 255, 255) : qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    return image;
}

void WriteBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file by hand: header fields and the encoded bytes.
QByteArray HandMade(int bitsPerPlane, int planes, int width, int height, const QByteArray &data, bool palette = true,
                    int marker = 12, int version = 5)
{
    QByteArray h(128, '\0');
    h[0] = 10;
    h[1] = char(version);
    h[2] = 1;
    h[3] = char(bitsPerPlane);
    h[8] = char((width - 1) & 0xFF);
    h[9] = char(((width - 1) >> 8) & 0xFF);
    h[10] = char((height - 1) & 0xFF);
    h[11] = char(((height - 1) >> 8) & 0xFF);
    h[65] = char(planes);
    const int row = bitsPerPlane == 1 ? (width + 7) / 8 : width;
    h[66] = char(row & 0xFF);
    h[67] = char(row >> 8);
    QByteArray block;
    if (palette) {
        block = QByteArray(769, '\0');
        block[0] = char(marker);
        block[4] = block[5] = block[6] = char(0xFF);
    }
    return h + data + block;
}

class PcxIndependent : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HavePillow())
            GTEST_SKIP() << "python3-pil is not installed";
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Every file the program writes decodes in Pillow and pcxtoppm to the
// pixels it was made from, and back in the program's own reader.
TEST_F(PcxIndependent, ProgramFilesDecodeAlikeInPillowAndNetpbm)
{
    for (int bits : {1, 8, 24}) {
        for (int w : {1, 7, 8, 100, 4095}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, width " << w);
            const int h = w == 4095 ? 3 : 9;
            const QImage source = Pattern(bits, w, h, quint32(bits * 10000 + w));
            QByteArray bytes;
            ASSERT_EQ(EncodePcx(source, bytes), PcxError::None);
            const QString file = Path(QStringLiteral("p%1_%2.pcx").arg(bits).arg(w));
            WriteBytes(file, bytes);
            EXPECT_EQ(std::uint8_t(bytes[3]) * std::uint8_t(bytes[65]), bits);
            const QImage expected = Rgb(source, w, h);
            EXPECT_EQ(PillowRead(file), expected) << "Pillow";
            EXPECT_EQ(Rgb(PcxToPpm(file), w, h), expected) << "pcxtoppm";
            QImage own;
            ASSERT_EQ(DecodePcx(bytes, own), PcxError::None);
            EXPECT_EQ(Rgb(own, w, h), expected) << "own reader";
        }
    }
}

// Files of Pillow and of ppmtopcx decode to the pixels those tools read.
TEST_F(PcxIndependent, PillowAndNetpbmFilesDecodeToTheirPixels)
{
    struct Case {
        const char *mode;
        int bits;
        int width;
    } cases[] = {{"L", 8, 7}, {"P", 8, 100}, {"RGB", 24, 7}, {"RGB", 24, 100}, {"1", 1, 100}, {"1", 1, 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " width " << c.width);
        const QString file = Path(QStringLiteral("pil_%1_%2.pcx").arg(QLatin1String(c.mode)).arg(c.width));
        PillowWrite(Pattern(24, c.width, 6, 7), QLatin1String(c.mode), file);
        QByteArray bytes = ReadBytes(file);
        ASSERT_FALSE(bytes.isEmpty());
        const QImage expected = PillowRead(file);
        QImage own;
        if (c.bits == 1) {
            // Pillow writes 1-bit files as version 2, which the reader
            // refuses; with the version byte set the pixels must agree.
            EXPECT_EQ(DecodePcx(bytes, own), PcxError::UnsupportedVersion);
            EXPECT_TRUE(own.isNull());
            bytes[1] = 5;
        }
        ASSERT_EQ(DecodePcx(bytes, own), PcxError::None);
        EXPECT_EQ(Rgb(own, c.width, 6), expected);
    }

    // ppmtopcx: two colours as 1 bit, up to 256 as 8 bits, -24bit as 24.
    struct Netpbm {
        int bits;
        QStringList args;
        int width;
    } netpbm[] = {{1, {}, 13}, {8, {QStringLiteral("-8bit")}, 100}, {24, {QStringLiteral("-24bit")}, 7}};
    for (const Netpbm &n : netpbm) {
        SCOPED_TRACE(testing::Message() << "ppmtopcx " << n.bits);
        QImage source = Rgb(Pattern(n.bits == 1 ? 1 : 24, n.width, 5, 3), n.width, 5);
        if (n.bits == 8)
            source = Rgb(Pattern(8, n.width, 5, 3), n.width, 5);
        QByteArray ppm;
        QBuffer buffer(&ppm);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(source.save(&buffer, "PPM"));
        const QByteArray bytes = RunTool(QStringLiteral("ppmtopcx"), n.args, ppm);
        ASSERT_GT(bytes.size(), 128);
        EXPECT_EQ(std::uint8_t(bytes[3]) * std::uint8_t(bytes[65]), n.bits);
        QImage own;
        ASSERT_EQ(DecodePcx(bytes, own), PcxError::None);
        EXPECT_EQ(Rgb(own, n.width, 5), source);
    }
}

TEST(PcxImage, EncoderRuns)
{
    struct Case {
        QByteArray row;
        QByteArray encoded;
    } cases[] = {
        // 64 equal bytes and one other: a full run, the rest, the single byte.
        {QByteArray(64, 'A') + 'B', QByteArray("\xFF" "A" "A" "B")},
        {QByteArray(64, char(0xD0)) + char(0xD1), QByteArray("\xFF\xD0\xC1\xD0\xC1\xD1")},
        // A lone byte of 192 or more is escaped; below it stands alone.
        {QByteArray(1, char(0xFF)), QByteArray("\xC1\xFF")},
        {QByteArray(1, char(0xC0)), QByteArray("\xC1\xC0")},
        {QByteArray(1, char(0xBF)), QByteArray("\xBF")},
        {QByteArray(3, 'x'), QByteArray("\xC3x")},
        // All 0xFF: count bytes and 0xFF only.
        {QByteArray(130, char(0xFF)), QByteArray("\xFF\xFF\xFF\xFF\xC4\xFF")},
    };
    for (const Case &c : cases) {
        QByteArray out;
        PcxEncodeRow(reinterpret_cast<const std::uint8_t *>(c.row.constData()), int(c.row.size()), out);
        EXPECT_EQ(out.toHex(' '), c.encoded.toHex(' '));
        // And back.
        QByteArray back(c.row.size(), '\0');
        qsizetype pos = 0;
        EXPECT_TRUE(PcxDecodeRow(out, pos, reinterpret_cast<std::uint8_t *>(back.data()), int(back.size())));
        EXPECT_EQ(back, c.row);
        EXPECT_EQ(pos, out.size());
    }
}

TEST(PcxImage, DecoderEdges)
{
    // A lone 0xC0 is the value 192, not a count.
    QImage image;
    ASSERT_EQ(DecodePcx(HandMade(8, 1, 2, 1, QByteArray("\xC0\x05", 2)), image), PcxError::None);
    EXPECT_EQ(image.pixelIndex(0, 0), 192);
    EXPECT_EQ(image.pixelIndex(1, 0), 5);
    // A run past the row end is cut; the next row starts with the next byte.
    ASSERT_EQ(DecodePcx(HandMade(8, 1, 2, 2, QByteArray("\xC5\x07\x01\x02", 4)), image), PcxError::None);
    EXPECT_EQ(image.pixelIndex(1, 0), 7);
    EXPECT_EQ(image.pixelIndex(0, 1), 1);
    EXPECT_EQ(image.pixelIndex(1, 1), 2);
    // A 100-pixel 1-bit file loads 104 wide.
    QByteArray rows;
    for (int y = 0; y < 2; ++y)
        rows += QByteArray("\xCD\x00", 2);
    ASSERT_EQ(DecodePcx(HandMade(1, 1, 100, 2, rows), image), PcxError::None);
    EXPECT_EQ(image.width(), 104);
    EXPECT_EQ(image.height(), 2);
    EXPECT_EQ(image.format(), QImage::Format_Mono);
    // Data ending early: the missing rows stay white, the read rows hold.
    ASSERT_EQ(DecodePcx(HandMade(1, 1, 8, 3, QByteArray(1, '\x0F')), image), PcxError::None);
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(7, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(0, 2), qRgb(255, 255, 255));
    ASSERT_EQ(DecodePcx(HandMade(8, 3, 2, 2, QByteArray("\x10\x20\x30\x40\x50", 5), false), image), PcxError::None);
    EXPECT_EQ(image.pixel(0, 1), qRgb(255, 255, 255));
}

TEST(PcxImage, RefusedFilesLeaveThePictureAlone)
{
    const QByteArray row("\x00", 1);
    QByteArray wide = HandMade(8, 1, 4096, 1, QByteArray("\xFF\x00", 2));
    QByteArray zeroWidth = HandMade(8, 1, 1, 1, row);
    zeroWidth[8] = 0;
    zeroWidth[4] = 1; // XMin 1, XMax 0
    QByteArray zeroHeight = HandMade(8, 1, 1, 1, row);
    zeroHeight[6] = 1;
    zeroHeight[10] = 0;
    struct Case {
        const char *what;
        QByteArray bytes;
        PcxError error;
        int text;
    } cases[] = {
        {"identification", QByteArray(1, 11) + HandMade(8, 1, 1, 1, row).mid(1), PcxError::IllegalIdentification, 96850},
        {"version", HandMade(8, 1, 1, 1, row, true, 12, 3), PcxError::UnsupportedVersion, 96851},
        {"width 4096", wide, PcxError::WidthTooLarge, 96854},
        {"width 0", zeroWidth, PcxError::IllegalWidth, 96852},
        {"height 0", zeroHeight, PcxError::IllegalHeight, 96853},
        {"4 bits", HandMade(4, 1, 2, 1, row), PcxError::UnsupportedFormat, 96855},
        {"2 planes of 8", HandMade(8, 2, 2, 1, row), PcxError::UnsupportedFormat, 96855},
        {"8-bit marker 11", HandMade(8, 1, 1, 1, row, true, 11), PcxError::InvalidPalette, 96856},
        {"1-bit marker 11", HandMade(1, 1, 8, 1, row, true, 11), PcxError::InvalidPalette, 96856},
        {"8-bit no block", HandMade(8, 1, 1, 1, row, false), PcxError::InvalidPalette, 96856},
        {"short header", QByteArray(60, '\x0A'), PcxError::IllegalIdentification, 96850},
        // 192 bytes naming 805 MB of pixels (missing rows would stay white).
        {"4095 x 65535 at 24 bits", HandMade(8, 3, 4095, 65535, QByteArray(64, '\x00'), false), PcxError::TooManyPixels, 88352},
        // 259 bytes naming 144 MB: far more than its runs could ever fill.
        {"4095 x 11777 at 24 bits", HandMade(8, 3, 4095, 11777, QByteArray(131, '\xAA'), false), PcxError::FileError, 96858},
        {"4095 x 4096 at 8 bits", HandMade(8, 1, 4095, 4096, QByteArray(64, '\x00')), PcxError::FileError, 96858},
    };
    const QImage before = Pattern(24, 3, 3, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = before;
        EXPECT_EQ(DecodePcx(c.bytes, image), c.error);
        EXPECT_EQ(image, before);
        EXPECT_EQ(PcxErrorText(c.error), c.text);
        TPCXImage picture;
        picture.SetBitmap(before);
        EXPECT_EQ(picture.LoadFromBytes(c.bytes), c.error);
        EXPECT_EQ(picture.Bitmap(), before);
    }
    // 4095 is accepted.
    QByteArray runs;
    for (int i = 0; i < 65; ++i)
        runs += QByteArray("\xFF\x00", 2);
    QImage image;
    EXPECT_EQ(DecodePcx(HandMade(8, 1, 4095, 1, runs), image), PcxError::None);
    EXPECT_EQ(image.width(), 4095);
    // The most a file can pack: longest runs only, 4095 x 2000 at 24 bits.
    QByteArray packed;
    for (int i = 0; i < 3 * 2000; ++i)
        packed += runs;
    ASSERT_EQ(DecodePcx(HandMade(8, 3, 4095, 2000, packed, false), image), PcxError::None);
    EXPECT_EQ(image.height(), 2000);
}

TEST(PcxImage, WriterForms)
{
    // 32-bit images are written as 24 bits in three planes, no palette.
    QImage argb(5, 2, QImage::Format_ARGB32);
    argb.fill(qRgb(10, 20, 30));
    QByteArray bytes;
    ASSERT_EQ(EncodePcx(argb, bytes), PcxError::None);
    EXPECT_EQ(std::uint8_t(bytes[3]), 8);
    EXPECT_EQ(std::uint8_t(bytes[65]), 3);
    EXPECT_EQ(bytes.size(), 128 + 2 * 3 * 2); // each plane line one run
    // The monochrome form of any image: 1 bit, bytes per line ceil(w/8),
    // the palette block black and white.
    ASSERT_EQ(EncodeMonochromePcx(argb, bytes), PcxError::None);
    EXPECT_EQ(std::uint8_t(bytes[3]), 1);
    EXPECT_EQ(std::uint8_t(bytes[65]), 1);
    EXPECT_EQ(std::uint8_t(bytes[66]), 1);
    EXPECT_EQ(bytes.mid(bytes.size() - 769, 7).toHex(), QByteArray("0c000000ffffff"));
    // Empty bitmaps are refused by both writers.
    EXPECT_EQ(EncodePcx(QImage(), bytes), PcxError::EmptyBitmap);
    EXPECT_EQ(EncodeMonochromePcx(QImage(0, 5, QImage::Format_RGB32), bytes), PcxError::EmptyBitmap);
    // The stream form writes from position 0.
    TPCXImage picture;
    picture.SetBitmap(argb);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write(QByteArray(2000, 'z'));
    ASSERT_EQ(picture.SaveMonochromeToStream(buffer), PcxError::None);
    EXPECT_EQ(buffer.data().left(bytes.size()), bytes);
}

// The bits of a 1-bit row's last byte past the width are not the picture's:
// whatever the image holds there, the file is the same, and a white row
// ends in the width's bits alone.
TEST(PcxImage, OneBitRowsDoNotCarryTheBitsPastTheWidth)
{
    const QList<QRgb> blackWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (const int width : {5, 8, 13}) {
        SCOPED_TRACE(width);
        QByteArray files[2];
        for (const int pad : {0x00, 0xFF}) {
            QImage mono(width, 3, QImage::Format_Mono);
            mono.setColorTable(blackWhite);
            for (int y = 0; y < mono.height(); ++y)
                std::memset(mono.scanLine(y), pad, std::size_t(mono.bytesPerLine()));
            for (int y = 0; y < mono.height(); ++y)
                for (int x = 0; x < width; ++x)
                    mono.setPixel(x, y, 1);
            ASSERT_EQ(EncodeMonochromePcx(mono, files[pad ? 1 : 0]), PcxError::None);
        }
        EXPECT_EQ(files[0].toHex(' ').toStdString(), files[1].toHex(' ').toStdString());
        // The first row: its full bytes of white, then the last with zeros past the width.
        const int row = (width + 7) / 8;
        const std::uint8_t last = std::uint8_t(0xFF << (row * 8 - width));
        QByteArray expected;
        if (row > 1)
            expected += QByteArray("\xC1\xFF", 2);
        expected += last >= 0xC0 ? QByteArray("\xC1", 1) + char(last) : QByteArray(1, char(last));
        EXPECT_EQ(files[0].mid(128, expected.size()).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    }
}

// Clipboard data: the ordinary image beside the PCX bytes; data that
// holds only PCX bytes (another program's) still gives its picture.
TEST(PcxImage, ClipboardData)
{
    const QImage source = Pattern(24, 9, 4, 11);
    QMimeData both;
    SetPcxMimeData(both, source);
    EXPECT_TRUE(both.hasImage());
    EXPECT_TRUE(both.hasFormat(QLatin1String(PcxMimeType)));
    QMimeData pcxOnly;
    pcxOnly.setData(QLatin1String(PcxMimeType), both.data(QLatin1String(PcxMimeType)));
    EXPECT_TRUE(MimeDataHasImage(pcxOnly));
    EXPECT_EQ(Rgb(ImageFromMimeData(pcxOnly), 9, 4), Rgb(source, 9, 4));
    QMimeData broken;
    broken.setData(QLatin1String(PcxMimeType), QByteArray("\x0A\x02", 2));
    EXPECT_TRUE(ImageFromMimeData(broken).isNull());
    QMimeData text;
    text.setText(QStringLiteral("x"));
    EXPECT_FALSE(MimeDataHasImage(text));
}

// The program's picture loading opens .pcx through the linked plug-in.
TEST_F(PcxIndependent, QImageReaderOpensPcx)
{
    const QImage source = Pattern(24, 31, 4, 5);
    const QString file = Path(QStringLiteral("Picture.PCX"));
    QByteArray bytes;
    ASSERT_EQ(EncodePcx(source, bytes), PcxError::None);
    WriteBytes(file, bytes);
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray("pcx"));
    EXPECT_EQ(reader.size(), QSize(31, 4));
    const QImage read = reader.read();
    EXPECT_EQ(Rgb(read, 31, 4), Rgb(source, 31, 4));
    EXPECT_TRUE(QImageReader::supportedMimeTypes().contains("image/x-pcx"));
    // Written through Qt, read by Pillow.
    const QString written = Path(QStringLiteral("written.pcx"));
    ASSERT_TRUE(source.save(written, "PCX"));
    EXPECT_EQ(PillowRead(written), Rgb(source, 31, 4));
}

} // namespace
} // namespace lx
