/*
 * Turns PCX bytes into a QImage and back. Loading takes two steps: the header is checked and the
 * bytes are cut into header, encoded rows and palette block, then a decoder relies on those checks
 * for its buffer sizes. Writing picks the pixel layout from the image's format, encodes one plane
 * line at a time and builds a fresh header. Both directions share one row codec, and the reader
 * carries its position from row to row. The file, stream and clipboard functions wrap these paths.
 */
#include "render/pcx_image.h"

#include <QIODevice>
#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

constexpr int kHeaderSize = 128;
constexpr int kPaletteBlockSize = 769;
// The best run turns two bytes into 63, or 31.5 for one. Rounding up to 32 lets data that holds
// its rows in full pass the size check in LoadFromBytes.
constexpr std::int64_t kMaxRunExpansion = 32;
constexpr std::int64_t kShortDataAllowance = std::int64_t(1) << 20;
// Each plane line goes through a buffer of this size.
constexpr int kLineBuffer = 4096;

// Low byte first: 0x80 0x02 gives 640. The unsigned casts keep a byte above 127 from being
// sign-extended where char is signed.
std::uint16_t Word(const QByteArray &b, int at)
{
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

void PutWord(QByteArray &b, int at, int value)
{
    b[at] = char(value & 0xFF);
    b[at + 1] = char((value >> 8) & 0xFF);
}

int RowBytes(int bits, int width) { return bits == 1 ? (width + 7) / 8 : width; }

// What one plane line of the file holds: the row, or the padded length
// the header gives when that is longer and still fits the line buffer.
int Stride(const TPCXFile &f)
{
    // The result is at least the row and at most kLineBuffer, which the decoder's buffers rely on.
    // Width 5 at 8 bits gives 6 when the header says 6, but 5 when it says 4 or 5000.
    const int row = RowBytes(f.BitsPerPixel == 1 ? 1 : 8, f.Width);
    return f.BytesPerLine > row && f.BytesPerLine <= kLineBuffer ? f.BytesPerLine : row;
}

// Whether the rows of a file without palette block need the last 769
// bytes: then those bytes are image data, not a bad palette block.
bool RowsReachEnd(const QByteArray &rest, int stride, int rows, int planes)
{
    std::vector<std::uint8_t> line(std::size_t(std::max(1, stride)));
    qsizetype pos = 0;
    for (int y = 0; y < rows; ++y)
        for (int p = 0; p < planes; ++p)
            if (!PcxDecodeRow(rest, pos, line.data(), stride))
                return true;
    // With 1000 bytes the last 769 start at 231: rows ending at 231 leave them untouched (false),
    // rows ending at 232 use the first of them (true). The caller makes sure there are at least
    // 769 bytes.
    return pos > rest.size() - kPaletteBlockSize;
}

QByteArray NewHeader(int bits, int planes, int width, int height, int bytesPerLine)
{
    // The zero fill leaves the left and top words at 4 and 6 at 0, so a width of 640 is stored as
    // last column 639 and read back as 639 - 0 + 1.
    QByteArray h(kHeaderSize, '\0');
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = char(bits);
    PutWord(h, 8, width - 1);
    PutWord(h, 10, height - 1);
    PutWord(h, 12, 72);
    PutWord(h, 14, 72);
    h[65] = char(planes);
    PutWord(h, 66, bytesPerLine);
    PutWord(h, 68, 1);
    return h;
}

QByteArray PaletteBlockOf(const QList<QRgb> &colours)
{
    QByteArray block(kPaletteBlockSize, '\0');
    block[0] = char(PcxPaletteMarker);
    // Entries past 256 are dropped and missing ones stay black, so a two-colour image still gets a
    // block of full length.
    for (int i = 0; i < std::min<int>(256, int(colours.size())); ++i) {
        block[1 + 3 * i] = char(qRed(colours[i]));
        block[2 + 3 * i] = char(qGreen(colours[i]));
        block[3 + 3 * i] = char(qBlue(colours[i]));
    }
    return block;
}

// Index of the lightest colour, for rows the data did not reach.
int WhitestIndex(const QList<QRgb> &colours)
{
    int best = 0;
    for (int i = 1; i < colours.size(); ++i)
        if (qGray(colours[i]) > qGray(colours[best]))
            best = i;
    return best;
}

PcxError WriteIndexed(const QImage &image, int bits, QByteArray &out)
{
    const int w = image.width(), h = image.height();
    const int row = RowBytes(bits, w);
    QByteArray data;
    data.reserve(qsizetype(2) * row * h);
    // The bits past the width in a row's last byte are whatever the image
    // holds there (a QImage conversion leaves them undefined): written as
    // zero, so that the same picture always gives the same file.
    const int spare = bits == 1 ? row * 8 - w : 0;
    // Ten pixels take 2 bytes and leave 6 spare bits: 0xFF << 6 cut to a byte is 0xC0, which keeps
    // the last two pixels.
    const std::uint8_t keep = std::uint8_t(0xFF << spare);
    std::vector<std::uint8_t> line(std::size_t(row), 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *in = image.constScanLine(y);
        if (spare == 0) {
            PcxEncodeRow(in, row, data);
            continue;
        }
        std::memcpy(line.data(), in, std::size_t(row));
        line.back() &= keep;
        PcxEncodeRow(line.data(), row, data);
    }
    QList<QRgb> colours = image.colorTable();
    out = NewHeader(bits, 1, w, h, row) + data + PaletteBlockOf(colours);
    return PcxError::None;
}

} // namespace

int PcxErrorText(PcxError error)
{
    switch (error) {
    case PcxError::None: return 0;
    case PcxError::IllegalIdentification: return 96850;
    case PcxError::UnsupportedVersion: return 96851;
    case PcxError::IllegalWidth: return 96852;
    case PcxError::IllegalHeight: return 96853;
    case PcxError::WidthTooLarge: return 96854;
    case PcxError::UnsupportedFormat: return 96855;
    case PcxError::InvalidPalette: return 96856;
    case PcxError::EmptyBitmap: return 96857;
    case PcxError::FileError: return 96858;
    case PcxError::TooManyPixels: return 88352;
    }
    return 0;
}

// Appends to out without clearing it. The run length must fit the six bits below 0xC0, so 100
// bytes of 5 become FF 05 (63 of them) and E5 05 (the other 37).
void PcxEncodeRow(const std::uint8_t *row, int length, QByteArray &out)
{
    int i = 0;
    while (i < length) {
        const std::uint8_t value = row[i];
        int n = 1;
        while (i + n < length && n < 63 && row[i + n] == value)
            ++n;
        // A lone value from 0xC0 up would look like a run count, so it goes out as a run of one:
        // 0xC8 becomes C1 C8.
        if (n == 1 && value < 0xC0) {
            out.append(char(value));
        } else {
            out.append(char(0xC0 + n));
            out.append(char(value));
        }
        i += n;
    }
}

// Leaves pos behind the bytes it used, which is where the next row starts. After false, row may
// hold a partly decoded line.
bool PcxDecodeRow(const QByteArray &data, qsizetype &pos, std::uint8_t *row, int length)
{
    int x = 0;
    const qsizetype size = data.size();
    while (x < length) {
        if (pos >= size)
            return false;
        const std::uint8_t b = std::uint8_t(data[pos++]);
        // 0xC0 counts as a plain byte, since as a run its length would be 0. From 0xC1 up a run
        // has at least one byte, so x grows on each pass.
        if (b <= 0xC0) {
            row[x++] = b;
            continue;
        }
        if (pos >= size)
            return false;
        const std::uint8_t value = std::uint8_t(data[pos++]);
        // With 2 bytes of the row left, 0xC5 writes 2; the other 3 are dropped, not carried into
        // the next row.
        const int n = std::min(int(b & 0x3F), length - x);
        std::memset(row + x, value, std::size_t(n));
        x += n;
    }
    return true;
}

// Collects the result in a local object that replaces this one at the very end, so an early return
// changes nothing. The length test has to come first: the header bytes after it are read without
// further bounds checks.
PcxError TPCXFile::LoadFromBytes(const QByteArray &bytes)
{
    if (bytes.size() < kHeaderSize || std::uint8_t(bytes[0]) != 10)
        return PcxError::IllegalIdentification;
    if (std::uint8_t(bytes[1]) != 5)
        return PcxError::UnsupportedVersion;
    // The edges are inclusive, so 0 to 639 means 640. Subtracting as int lets reversed edges come
    // out as zero or negative, which is refused below.
    const int width = int(Word(bytes, 8)) - int(Word(bytes, 4)) + 1;
    const int height = int(Word(bytes, 10)) - int(Word(bytes, 6)) + 1;
    // A size of 0 leaves nothing to decode or show.
    if (width <= 0)
        return PcxError::IllegalWidth;
    if (height <= 0)
        return PcxError::IllegalHeight;
    if (width > PcxMaxWidth)
        return PcxError::WidthTooLarge;
    if (std::int64_t(width) * height > PcxMaxPixels)
        return PcxError::TooManyPixels;
    const int planeBits = std::uint8_t(bytes[3]);
    const int planes = std::uint8_t(bytes[65]);
    const int bits = planeBits * planes;
    // Tested as a pair, because the product alone would let 8 planes of 1 bit pass as 8 bits.
    if (!((planeBits == 1 && planes == 1) || (planeBits == 8 && (planes == 1 || planes == 3))))
        return PcxError::UnsupportedFormat;

    TPCXFile f;
    f.Width = width;
    f.Height = height;
    f.BitsPerPixel = std::uint8_t(bits);
    f.ColourCount = bits >= 24 ? 1 << 24 : 1 << bits;
    f.BytesPerLine = Word(bytes, 66);
    f.Header = bytes.left(kHeaderSize);
    const QByteArray rest = bytes.mid(kHeaderSize);
    if (bits == 24) {
        f.Data = rest;
    } else if (rest.size() >= kPaletteBlockSize
               && std::uint8_t(rest[rest.size() - kPaletteBlockSize]) == PcxPaletteMarker) {
        f.Data = rest.left(rest.size() - kPaletteBlockSize);
        f.PaletteBlock = rest.right(kPaletteBlockSize);
        f.PaletteRead = true;
    } else if (bits == 1 && (rest.size() < kPaletteBlockSize || RowsReachEnd(rest, Stride(f), height, 1))) {
        // A 1-bit file too short for a palette block, or whose rows run into its last 769 bytes.
        // PaletteRead stays false, which sends DecodePcxFile to the header colours.
        f.Data = rest;
    } else {
        return PcxError::InvalidPalette;
    }
    // A run of two bytes gives at most 63, so data that cannot fill even a
    // small share of the rows it names is not a picture cut short but a
    // header asking for memory; small pictures ending early still show.
    const std::int64_t needed = std::int64_t(Stride(f)) * (bits == 24 ? 3 : 1) * height;
    // A 4000 x 4000 picture at 8 bits needs 16,000,000 bytes; less 1,048,576 and divided by 32,
    // that asks for at least 467,232 encoded bytes.
    if (needed > kMaxRunExpansion * std::int64_t(f.Data.size()) + kShortDataAllowance)
        return PcxError::FileError;
    *this = std::move(f);
    return PcxError::None;
}

QByteArray TPCXFile::SaveToBytes() const { return Header + Data + (BitsPerPixel == 24 ? QByteArray() : PaletteBlock); }

// Expects a file that LoadFromBytes accepted: its limits keep the lines within the buffer, and
// PaletteRead implies a palette block of full length.
QImage DecodePcxFile(const TPCXFile &f)
{
    const int w = f.Width, h = f.Height;
    const int stride = Stride(f);
    std::vector<std::uint8_t> line(std::size_t(kLineBuffer) * 3, 0);
    qsizetype pos = 0;
    if (f.BitsPerPixel == 24) {
        QImage image(w, h, QImage::Format_RGB888);
        image.fill(Qt::white);
        for (int y = 0; y < h; ++y) {
            std::uint8_t *planes[3] = {line.data(), line.data() + kLineBuffer, line.data() + 2 * kLineBuffer};
            bool complete = true;
            for (auto *plane : planes)
                complete = complete && PcxDecodeRow(f.Data, pos, plane, stride);
            // A row that lacks part of a plane is dropped whole, as the buffers still hold bytes
            // of the row before and would mix the colours of two rows.
            if (!complete)
                break;
            std::uint8_t *out = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                out[3 * x] = planes[0][x];
                out[3 * x + 1] = planes[1][x];
                out[3 * x + 2] = planes[2][x];
            }
        }
        return image;
    }
    QList<QRgb> colours;
    const int count = f.BitsPerPixel == 1 ? 2 : 256;
    if (f.PaletteRead) {
        for (int i = 0; i < count; ++i)
            colours << qRgb(std::uint8_t(f.PaletteBlock[1 + 3 * i]), std::uint8_t(f.PaletteBlock[2 + 3 * i]),
                            std::uint8_t(f.PaletteBlock[3 + 3 * i]));
    } else {
        for (int i = 0; i < 2; ++i)
            colours << qRgb(std::uint8_t(f.Header[16 + 3 * i]), std::uint8_t(f.Header[17 + 3 * i]),
                            std::uint8_t(f.Header[18 + 3 * i]));
        if (colours[0] == colours[1])
            colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    }
    const bool mono = f.BitsPerPixel == 1;
    const int row = RowBytes(mono ? 1 : 8, w);
    // A mono picture 10 pixels wide gives an image of 16, while f.Width stays 10.
    QImage image(mono ? (w + 7) / 8 * 8 : w, h, mono ? QImage::Format_Mono : QImage::Format_Indexed8);
    image.setColorTable(colours);
    const int white = WhitestIndex(colours);
    // Filled by index, not by colour, since the lightest entry can sit anywhere in the palette.
    image.fill(mono ? uint(white) : uint(white));
    for (int y = 0; y < h; ++y) {
        // Decoded into the buffer first: a padded stride can be longer than the image's scan line,
        // so just the row's own bytes are copied over.
        if (!PcxDecodeRow(f.Data, pos, line.data(), stride))
            break;
        std::memcpy(image.scanLine(y), line.data(), std::size_t(row));
    }
    return image;
}

PcxError DecodePcx(const QByteArray &bytes, QImage &image)
{
    TPCXFile f;
    const PcxError e = f.LoadFromBytes(bytes);
    if (e != PcxError::None)
        return e;
    image = DecodePcxFile(f);
    return PcxError::None;
}

PcxError EncodePcx(const QImage &image, QByteArray &out)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return PcxError::EmptyBitmap;
    if (image.width() > PcxMaxWidth)
        return PcxError::WidthTooLarge;
    switch (image.format()) {
    case QImage::Format_Mono: return WriteIndexed(image, 1, out);
    case QImage::Format_MonoLSB: return WriteIndexed(image.convertToFormat(QImage::Format_Mono), 1, out);
    case QImage::Format_Indexed8: return WriteIndexed(image, 8, out);
    default: break;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    QByteArray data;
    data.reserve(qsizetype(6) * w * h);
    std::vector<std::uint8_t> planes(std::size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *in = rgb.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Splits the row into three lines of w bytes: with w = 100, pixel 5 goes to 5, 105 and
            // 205. They are encoded one by one, so no run crosses from one colour into the next.
            planes[std::size_t(x)] = in[3 * x];
            planes[std::size_t(w + x)] = in[3 * x + 1];
            planes[std::size_t(2 * w + x)] = in[3 * x + 2];
        }
        for (int p = 0; p < 3; ++p)
            PcxEncodeRow(planes.data() + std::size_t(p) * w, w, data);
    }
    out = NewHeader(8, 3, w, h, w) + data;
    return PcxError::None;
}

PcxError EncodeMonochromePcx(const QImage &image, QByteArray &out)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return PcxError::EmptyBitmap;
    if (image.width() > PcxMaxWidth)
        return PcxError::WidthTooLarge;
    const QList<QRgb> blackWhite = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // Taken as it is when bit 0 is already black and bit 1 white. A Mono image with other colours,
    // or these two swapped, goes through the grey conversion.
    if (image.format() == QImage::Format_Mono && image.colorTable() == blackWhite)
        return WriteIndexed(image, 1, out);
    // Threshold at mid-grey: the printer has no grey.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QImage mono(grey.width(), grey.height(), QImage::Format_Mono);
    mono.setColorTable(blackWhite);
    for (int y = 0; y < grey.height(); ++y) {
        const std::uint8_t *in = grey.constScanLine(y);
        std::uint8_t *o = mono.scanLine(y);
        // A new QImage has undefined contents, and the loop below sets bits but clears none.
        std::memset(o, 0, std::size_t(mono.bytesPerLine()));
        // The leftmost pixel is the top bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1. Grey 128
        // turns white, 127 black.
        for (int x = 0; x < grey.width(); ++x)
            if (in[x] >= 128)
                o[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
    return WriteIndexed(mono, 1, out);
}

PcxError TPCXImage::LoadFromBytes(const QByteArray &bytes)
{
    TPCXFile f;
    const PcxError e = f.LoadFromBytes(bytes);
    if (e != PcxError::None)
        return e;
    // Must come before the move, which takes the encoded data out of f.
    m_bitmap = DecodePcxFile(f);
    m_file = std::move(f);
    return PcxError::None;
}

PcxError TPCXImage::LoadFromFile(const QString &fileName)
{
    const TUserFileRead read = ReadUserFile(fileName, PcxMaxFileBytes);
    if (!read)
        return PcxError::FileError;
    return LoadFromBytes(read.Bytes);
}

PcxError TPCXImage::SaveToFile(const QString &fileName) const
{
    QByteArray bytes;
    // Encoding comes first, so a bitmap that cannot be encoded leaves an existing file alone.
    const PcxError e = EncodePcx(m_bitmap, bytes);
    if (e != PcxError::None)
        return e;
    return WriteFileAtomically(fileName, bytes) ? PcxError::None : PcxError::FileError;
}

PcxError TPCXImage::SaveMonochromeToStream(QIODevice &stream) const
{
    QByteArray bytes;
    const PcxError e = EncodeMonochromePcx(m_bitmap, bytes);
    if (e != PcxError::None)
        return e;
    if (!stream.seek(0) || stream.write(bytes) != bytes.size())
        return PcxError::FileError;
    return PcxError::None;
}

void SetPcxMimeData(QMimeData &mime, const QImage &image)
{
    QByteArray bytes;
    // When encoding fails neither form is set, so an image too wide for PCX is not offered as an
    // ordinary image either.
    if (EncodePcx(image, bytes) != PcxError::None)
        return;
    mime.setImageData(image);
    mime.setData(QLatin1String(PcxMimeType), bytes);
}

bool MimeDataHasImage(const QMimeData &mime)
{
    return mime.hasImage() || mime.hasFormat(QLatin1String(PcxMimeType));
}

QImage ImageFromMimeData(const QMimeData &mime)
{
    // The image entry may still convert to a null QImage; then the PCX bytes get their turn.
    if (mime.hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime.imageData());
        if (!image.isNull())
            return image;
    }
    QImage image;
    if (mime.hasFormat(QLatin1String(PcxMimeType)))
        DecodePcx(mime.data(QLatin1String(PcxMimeType)), image);
    return image;
}

} // namespace lx
