#pragma once
// PC Paintbrush (PCX) images, version 5, run-length encoded: 1 bit (one
// plane), 8 bits (one plane, 256-colour palette block at the end) and 24
// bits (three planes red, green, blue). Label printers take their pages as
// 1-bit PCX files; elsewhere any picture loader of the program opens
// ".pcx" through the image plug-in registered below.
//
// Reading is strict about what the decoder can handle (rows up to 4095
// pixels, 1, 8 or 24 bits); a refused file leaves the previous picture as
// it was. Rows padded past their length (bytes per line larger than the
// row, as most writers do for even lengths) are honoured. A 1-bit file
// without a palette block (other writers leave it out) takes its two
// colours from the header, black and white when those are blank.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

class QIODevice;
class QMimeData;

namespace lx {

enum class PcxError : std::uint8_t {
    None,
    IllegalIdentification, // "Illegal identification byte in PCX file header"
    UnsupportedVersion,    // "Only PC Paintbrush (plus) V3.0 and higher are supported"
    IllegalWidth,          // "Illegal width entry in PCX file header"
    IllegalHeight,         // "Illegal height entry in PCX file header"
    WidthTooLarge,         // "Width of PCX image is too large to handle"
    UnsupportedFormat,     // "Unsupported PCX format"
    InvalidPalette,        // "Invalid palette signature found"
    EmptyBitmap,           // "The bitmap is empty"
    FileError,             // the file could not be read or written
    TooManyPixels,         // width times height beyond PcxMaxPixels
};
// The language text of an error (German and English in the text table).
int PcxErrorText(PcxError error);

inline constexpr int PcxMaxWidth = 4095;
// A header may name a size its few bytes never fill (missing rows stay
// white): reading stops at 64 megapixels, at most 192 MB decoded.
inline constexpr std::int64_t PcxMaxPixels = std::int64_t(64) << 20;
inline constexpr std::uint8_t PcxPaletteMarker = 12;
// The longest file read: the most pixels in three planes, each byte
// escaped (two bytes), with header and palette.
inline constexpr std::int64_t PcxMaxFileBytes = PcxMaxPixels * 3 * 2 + (std::int64_t(1) << 20);

// One run-length encoded row: runs of up to 63 equal bytes as 192 + n and
// the byte; single bytes below 192 as themselves, others escaped as 193
// and the byte. Runs never leave the row.
void PcxEncodeRow(const std::uint8_t *row, int length, QByteArray &out);
// Decodes one row of length bytes from data at pos; a run past the row end
// is cut there. False when the data ended first (the rest of row stays).
bool PcxDecodeRow(const QByteArray &data, qsizetype &pos, std::uint8_t *row, int length);

// The file as read: header fields, encoded data and palette block.
class TPCXFile {
public:
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint8_t BitsPerPixel = 0; // planes x bits per plane pixel: 1, 8 or 24
    std::int32_t ColourCount = 0;  // 2 ^ BitsPerPixel
    std::int32_t BytesPerLine = 0; // of one plane, as the header gives it
    QByteArray Header;             // 128 bytes
    QByteArray Data;               // the encoded rows
    QByteArray PaletteBlock;       // marker and 768 bytes; empty when none
    bool PaletteRead = false;

    // Reads and checks a whole file; on an error nothing changes.
    PcxError LoadFromBytes(const QByteArray &bytes);
    // Header, data and (for 1 and 8 bits) the palette block.
    QByteArray SaveToBytes() const;
};

// Decodes a checked file into an image: Format_Mono (width rounded up to a
// multiple of 8), Format_Indexed8 or Format_RGB888. Rows missing at the
// end of the data stay white.
QImage DecodePcxFile(const TPCXFile &file);
// Reads and decodes; on an error image keeps what it held.
PcxError DecodePcx(const QByteArray &bytes, QImage &image);

// Encodes by the image's format: Mono/MonoLSB as 1 bit with its two
// colours, Indexed8 as 8 bits with its colours, anything else as 24 bits.
PcxError EncodePcx(const QImage &image, QByteArray &out);
// Always 1 bit: pixels lighter than mid-grey are white (bit 1).
PcxError EncodeMonochromePcx(const QImage &image, QByteArray &out);

// The picture class of the label printer output: the decoded bitmap and
// the file it came from.
class TPCXImage {
public:
    const QImage &Bitmap() const { return m_bitmap; }
    void SetBitmap(const QImage &image) { m_bitmap = image; }
    int Width() const { return m_file.Width; }
    int Height() const { return m_file.Height; }
    bool Empty() const { return m_bitmap.isNull() || m_bitmap.width() == 0 || m_bitmap.height() == 0; }

    PcxError LoadFromBytes(const QByteArray &bytes);
    // FileError for a file that cannot be read, is no regular file (never
    // opened) or is longer than PcxMaxFileBytes (never read).
    PcxError LoadFromFile(const QString &fileName);
    // Encodes the bitmap by its format and writes the file.
    PcxError SaveToFile(const QString &fileName) const;
    // The bitmap as a 1-bit file into the stream from position 0.
    PcxError SaveMonochromeToStream(QIODevice &stream) const;

private:
    QImage m_bitmap;
    TPCXFile m_file;
};

// The clipboard's MIME type of PCX data, beside the ordinary image.
inline constexpr const char *PcxMimeType = "image/x-pcx";
// Puts the image on clipboard data as the ordinary image and as PCX
// bytes; an empty image puts nothing.
void SetPcxMimeData(QMimeData &mime, const QImage &image);
// Whether clipboard data holds a picture: the ordinary image or PCX bytes.
bool MimeDataHasImage(const QMimeData &mime);
// Its picture: the ordinary image, else the PCX bytes decoded; null when
// neither reads.
QImage ImageFromMimeData(const QMimeData &mime);

} // namespace lx
