/*
 * Reads and writes a stroke font file: a plain header followed by an enciphered body of metrics,
 * sized blocks, kerning pairs and glyph strokes. Loading cuts off the header, deciphers the rest
 * and parses it front to back into a table with a slot for each 16-bit code. EncodeZvf writes the
 * same fields in the same order and enciphers them. Both directions share RunCipher, which derives
 * key and IV anew on each call. The fields carry no tags, so the reader and the writer have to
 * change together.
 */
#include "render/zvf_font.h"

#include "platform/byte_stream.h"
#include "platform/user_file_read.h"
#include "render/engraving_font.h"


#include <cryptopp/rc6.h>
#include <cryptopp/sha.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace lx {

namespace {

// One slot for every 16-bit value, so a code read from a file can index the table without a range
// check.
constexpr int GlyphSlots = 65536;
constexpr std::size_t Block = CryptoPP::RC6::BLOCKSIZE;
constexpr char HeaderText[] = "LUDEX-ZVF-1.0";
// sizeof counts the terminating zero, so that byte is part of the header in the file.
static_assert(sizeof(HeaderText) == TDorvoFont::HeaderSize);

// RC6 as Crypto++ offers it takes keys of up to 32 bytes: the first half of the digest.
constexpr std::size_t KeyLength = CryptoPP::RC6::MAX_KEYLENGTH;
static_assert(KeyLength == 32);

using BlockBytes = std::array<CryptoPP::byte, Block>;

std::array<CryptoPP::byte, CryptoPP::SHA512::DIGESTSIZE> CipherKey()
{
    const QByteArray text = TDorvoFont::BuildKeyText();
    std::array<CryptoPP::byte, CryptoPP::SHA512::DIGESTSIZE> key{};
    CryptoPP::SHA512().CalculateDigest(key.data(), reinterpret_cast<const CryptoPP::byte *>(text.constData()),
                                       std::size_t(text.size()));
    return key;
}

// Shared by both directions: the IV and the key stream of the tail come from
// the encrypting direction of the block cipher.
struct ZvfCipher {
    CryptoPP::RC6::Encryption enc;
    CryptoPP::RC6::Decryption dec;
    BlockBytes iv{};

    ZvfCipher()
    {
        const auto key = CipherKey();
        enc.SetKey(key.data(), KeyLength);
        dec.SetKey(key.data(), KeyLength);
        // The IV is an enciphered block of 0xFF bytes, which is why enc must have its key first.
        // It does not vary between files, so equal bodies give equal bytes.
        BlockBytes ones;
        ones.fill(0xFF);
        enc.ProcessBlock(ones.data(), iv.data());
    }
};

// Cipher block chaining over the whole blocks, with the output as long as the input and no
// padding. Enciphering XORs each block with the previous cipher block before the block cipher;
// deciphering undoes this in reverse order. With 16-byte blocks, 40 bytes make 32 chained bytes
// and a tail of 8.
QByteArray RunCipher(const QByteArray &in, bool encipher)
{
    ZvfCipher cipher;
    QByteArray out(in.size(), '\0');
    const auto *src = reinterpret_cast<const CryptoPP::byte *>(in.constData());
    auto *dst = reinterpret_cast<CryptoPP::byte *>(out.data());
    BlockBytes chain = cipher.iv;
    const std::size_t whole = std::size_t(in.size()) / Block * Block;
    BlockBytes tmp;
    for (std::size_t off = 0; off < whole; off += Block) {
        if (encipher) {
            for (std::size_t k = 0; k < Block; ++k)
                tmp[k] = src[off + k] ^ chain[k];
            cipher.enc.ProcessBlock(tmp.data(), dst + off);
            std::memcpy(chain.data(), dst + off, Block);
        } else {
            cipher.dec.ProcessBlock(src + off, tmp.data());
            for (std::size_t k = 0; k < Block; ++k)
                dst[off + k] = tmp[k] ^ chain[k];
            std::memcpy(chain.data(), src + off, Block);
        }
    }
    // The last cipher block, or the IV when the input is shorter than a block, is enciphered once
    // more and XORed over the tail. XOR undoes itself, so both directions use enc here; dec would
    // give a different key stream.
    if (whole < std::size_t(in.size())) {
        cipher.enc.ProcessBlock(chain.data(), tmp.data());
        for (std::size_t k = whole; k < std::size_t(in.size()); ++k)
            dst[k] = src[k] ^ tmp[k - whole];
    }
    return out;
}

float ReadFloat(ByteReader &in) { return std::bit_cast<float>(in.u32()); }
void WriteFloat(ByteWriter &out, float v) { out.u32(std::bit_cast<std::uint32_t>(v)); }

// A count read from the file that announces more records than remain.
void NeedRecords(const ByteReader &in, std::uint32_t count, qsizetype recordSize)
{
    // Dividing what remains avoids a product that could overflow. With 100 bytes left and records
    // of 12, a count of 8 passes and 9 throws, before memory is reserved for it.
    if (qsizetype(count) > in.remaining() / recordSize)
        throw StreamError("records beyond the end");
}

} // namespace

TDorvoFont::TDorvoFont() : m_glyphs(new TDFGlyph[GlyphSlots])
{
    for (int code = 0; code < GlyphSlots; ++code)
        m_glyphs[code].Code = std::uint16_t(code);
}

TDorvoFont::~TDorvoFont() = default;

// Empties the kerning pairs and the strokes only; the metrics, the name block and the preview text
// keep their values.
void TDorvoFont::Clear()
{
    KerningPairs.clear();
    for (int code = 0; code < GlyphSlots; ++code)
        m_glyphs[code].Items.clear();
}

QByteArray TDorvoFont::BuildKeyText()
{
    // Put together piece by piece so that the text does not stand in the
    // program as one string.
    static const char pieces[][2] = {
        "q", "7", "L", "m", "X", "2", "e", "R", "9", "w", "K", "d", "4", "T", "z",
        "h", "B", "6", "s", "N", "0", "y", "F", "j", "3", "P", "u", "c", "V", "8",
        "g", "A", "5", "n", "Y", "t", "1", "H", "b", "Z", "o", "E", "k", "S", "i",
        "W", "p", "C", "r", "G", "x", "M", "a", "U", "f", "J", "v", "D", "l", "Q"};
    static_assert(sizeof(pieces) / sizeof(pieces[0]) == 60);
    QByteArray text;
    text.reserve(60);
    // Takes the character and leaves the terminating zero of each piece. Changing a piece or the
    // order changes the key, and files enciphered before can then no longer be read.
    for (const auto &piece : pieces)
        text.append(piece[0]);
    return text;
}

void TDorvoFont::LoadFromFile(const QString &fileName)
{
    // Set before the read, so the name stays even when the read throws.
    FileName = fileName;
    const TUserFileRead read = ReadUserFile(fileName, EngravingFontMaxFileBytes);
    if (!read)
        throw EngravingFontError("cannot read font file "
                                 + UserFileProblemDescription(fileName, read.Problem, read.Reason).toStdString());
    LoadFromBytes(read.Bytes);
}

void TDorvoFont::LoadFromBytes(const QByteArray &data)
{
    if (data.size() < HeaderSize)
        throw EngravingFontError("font file ends inside its header");
    ByteReader in(DecipherZvfBody(data.mid(HeaderSize)));
    int pending = -1;
    try {
        EmSize = ReadFloat(in);
        AscentValue = ReadFloat(in);
        DescentValue = ReadFloat(in);
        const std::uint32_t nameBytes = in.u32();
        NeedRecords(in, nameBytes, 1);
        NameBlock = in.bytes(qsizetype(nameBytes));
        const std::uint32_t previewBytes = in.u32();
        NeedRecords(in, previewBytes, 1);
        const QByteArray preview = in.bytes(qsizetype(previewBytes));
        // The length is in bytes and a UTF-16 unit takes two, so an odd last byte is dropped.
        PreviewText = QString::fromUtf16(reinterpret_cast<const char16_t *>(preview.constData()),
                                         preview.size() / 2);
        const std::uint32_t pairs = in.u32();
        NeedRecords(in, pairs, 8);
        for (std::uint32_t k = 0; k < pairs; ++k) {
            TDFKerningPair p;
            p.First = in.u16();
            p.Second = in.u16();
            p.Value = ReadFloat(in);
            KerningPairs.push_back(p);
        }
        // Glyph records have no count of their own and run to the end of the body. A single byte
        // left over is ignored.
        for (int n = 0; n < GlyphSlots && in.remaining() >= 2; ++n) {
            const std::uint16_t code = in.u16();
            TDFGlyph &g = m_glyphs[code];
            pending = code;
            // A code that occurs twice replaces the earlier glyph.
            g.Items.clear();
            const std::uint32_t count = in.u32();
            // A glyph without strokes has no metrics in the file: its record ends after the count,
            // and the slot keeps the metrics it had.
            if (count != 0) {
                g.Advance = ReadFloat(in);
                g.VerticalOffset = ReadFloat(in);
                g.LeftSpacing = ReadFloat(in);
                g.RightSpacing = ReadFloat(in);
                // A stroke takes 12 bytes: two single bytes, two of padding and two floats. A
                // count of 3 thus needs 36 more bytes.
                NeedRecords(in, count, 12);
                g.Items.reserve(count);
                for (std::uint32_t s = 0; s < count; ++s) {
                    TDFStrokeItem item;
                    item.Kind = in.u8();
                    item.Flag = in.u8();
                    in.skip(2);
                    item.X = ReadFloat(in);
                    item.Y = ReadFloat(in);
                    g.Items.push_back(item);
                }
            }
            pending = -1;
        }
    } catch (const StreamError &) {
        // The glyph being read when the data ran out may hold only some of its strokes, so it is
        // emptied before the error goes on as an EngravingFontError. Glyphs completed earlier
        // stay.
        if (pending >= 0)
            m_glyphs[pending].Items.clear();
        throw EngravingFontError("font file is truncated or damaged");
    }
}

QByteArray EncodeZvf(const TDorvoFont &font)
{
    ByteWriter out;
    WriteFloat(out, font.EmSize);
    WriteFloat(out, font.AscentValue);
    WriteFloat(out, font.DescentValue);
    out.u32(std::uint32_t(font.NameBlock.size()));
    out.bytes(font.NameBlock);
    out.u32(std::uint32_t(font.PreviewText.size() * 2));
    for (QChar c : font.PreviewText)
        out.u16(c.unicode());
    out.u32(std::uint32_t(font.KerningPairs.size()));
    for (const TDFKerningPair &p : font.KerningPairs) {
        out.u16(p.First);
        out.u16(p.Second);
        WriteFloat(out, p.Value);
    }
    for (int code = 0; code < GlyphSlots; ++code) {
        const TDFGlyph &g = font.Glyph(std::uint16_t(code));
        // Glyphs without strokes are left out, so their metrics do not survive a save and reload.
        if (g.Items.empty())
            continue;
        out.u16(std::uint16_t(code));
        out.u32(std::uint32_t(g.Items.size()));
        WriteFloat(out, g.Advance);
        WriteFloat(out, g.VerticalOffset);
        WriteFloat(out, g.LeftSpacing);
        WriteFloat(out, g.RightSpacing);
        for (const TDFStrokeItem &item : g.Items) {
            out.u8(item.Kind);
            out.u8(item.Flag);
            // Matches the two bytes the reader skips and keeps the record at 12 bytes.
            out.zeros(2);
            WriteFloat(out, item.X);
            WriteFloat(out, item.Y);
        }
    }
    QByteArray file(HeaderText, TDorvoFont::HeaderSize);
    file.append(EncipherZvfBody(out.data()));
    return file;
}

QByteArray EncipherZvfBody(const QByteArray &plain) { return RunCipher(plain, true); }
QByteArray DecipherZvfBody(const QByteArray &cipher) { return RunCipher(cipher, false); }

} // namespace lx
