#pragma once
// Reader and writer of ".ZVF" engraving fonts. After a 14-byte header the
// file is enciphered with RC6 (Crypto++):
//   key   the first 32 bytes (RC6's longest key) of the SHA-512 digest of
//         the key text BuildKeyText() returns;
//   mode  CBC over the whole 16-byte blocks;
//   IV    the RC6 encryption of a block of sixteen 0xFF bytes under that key;
//   tail  the last (length mod 16) bytes are XORed with the RC6 encryption of
//         the last whole ciphertext block (the IV when there is none), so the
//         ciphertext is as long as the plain text and needs no padding.
// The deciphered body holds floats in font units / 100; TEngravingFontV2
// turns them into integers when it loads a .ZVF file.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

struct TDFKerningPair {
    std::uint16_t First = 0;
    std::uint16_t Second = 0;
    float Value = 0;
};

struct TDFStrokeItem {
    std::uint8_t Kind = 0; // 1 line, 2 arc, 3 ellipse, 4 ellipse back, 5 cubic, 6 three-point curve
    std::uint8_t Flag = 0; // 1: pen down
    float X = 0;
    float Y = 0;
};

struct TDFGlyph {
    std::uint16_t Code = 0;
    float Advance = 0;
    float VerticalOffset = 0;
    float LeftSpacing = 0;
    float RightSpacing = 0;
    std::vector<TDFStrokeItem> Items; // the stroke count is its size
};

class TDorvoFont {
public:
    static constexpr int HeaderSize = 14;

    TDorvoFont();
    ~TDorvoFont();
    TDorvoFont(const TDorvoFont &) = delete;
    TDorvoFont &operator=(const TDorvoFont &) = delete;

    std::vector<TDFKerningPair> KerningPairs;
    float EmSize = 0;
    float AscentValue = 0;
    float DescentValue = 0;
    QString PreviewText;
    QByteArray NameBlock; // kept, not used
    QString FileName;

    void Clear();
    // Throws EngravingFontError; glyphs read before a fault stay.
    void LoadFromFile(const QString &fileName);
    void LoadFromBytes(const QByteArray &data);

    int KerningCount() const { return int(KerningPairs.size()); }
    const TDFKerningPair &GetKerningPair(int index) const { return KerningPairs.at(std::size_t(index)); }
    TDFGlyph GetGlyph(std::uint16_t code) const { return m_glyphs[code]; }
    const TDFGlyph &Glyph(std::uint16_t code) const { return m_glyphs[code]; }
    TDFGlyph &Glyph(std::uint16_t code) { return m_glyphs[code]; }
    void AddStroke(std::uint16_t code, const TDFStrokeItem &item) { m_glyphs[code].Items.push_back(item); }

    static QByteArray BuildKeyText();

private:
    std::unique_ptr<TDFGlyph[]> m_glyphs; // 65,536 slots
};

// The .ZVF file of a reader's content (every glyph with items, in code order).
QByteArray EncodeZvf(const TDorvoFont &font);

// The cipher on its own, for the file body after the header.
QByteArray EncipherZvfBody(const QByteArray &plain);
QByteArray DecipherZvfBody(const QByteArray &cipher);

} // namespace lx
