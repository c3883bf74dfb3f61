#pragma once
// Writes logo fonts (FNT plain, FT9 in blocks) from patterns and glyphs,
// laid out as the reader expects: two spare bytes, the glyph-table end
// (high byte first), the pattern-table end (low byte first), the header
// values, eight spare bytes, the pattern table closed by 255, the glyph
// table closed by 255. Table ends count data bytes from 1.
#include <QByteArray>

#include <map>

namespace lx::test {

struct LogoFontTables {
    std::map<int, QByteArray> Patterns; // number -> bit-pair bytes (the closing 0 is added)
    std::map<int, QByteArray> Glyphs;   // character code -> glyph program
};

// The font's data bytes; base is the number of data bytes before them (the
// FT9 name block).
inline QByteArray LogoFontData(const LogoFontTables &t, int base = 0)
{
    QByteArray d;
    const auto pos = [&] { return base + int(d.size()); }; // position of the last byte written
    const auto byte = [&](int v) { d.append(char(v & 0xFF)); };
    byte(0), byte(0);
    const int glyphEndAt = int(d.size());
    byte(0), byte(0); // glyph-table end, filled in below
    const int patternEndAt = int(d.size());
    byte(0), byte(0);
    byte(0x34), byte(0x12), byte(7), byte(8), byte(9); // header values
    for (int i = 0; i < 8; ++i)
        byte(0);
    for (const auto &[number, bits] : t.Patterns) {
        byte(number);
        const int length = int(bits.size()) + 1 + 2;
        byte(length), byte(length >> 8);
        d.append(bits);
        byte(0);
    }
    byte(255);
    // The pattern table ends at the 255 (E2 = value + position after it - 2).
    const int patternsEnd = pos();
    const int patternValue = patternsEnd - (base + patternEndAt + 2) + 2;
    d[patternEndAt] = char(patternValue & 0xFF);
    d[patternEndAt + 1] = char(patternValue >> 8 & 0xFF);
    for (const auto &[code, program] : t.Glyphs) {
        byte(code);
        const int length = int(program.size()) + 4;
        byte(length), byte(length >> 8);
        byte(0), byte(0);
        d.append(program);
    }
    byte(255);
    const int glyphsEnd = pos();
    const int glyphValue = glyphsEnd - (base + glyphEndAt + 2);
    d[glyphEndAt] = char(glyphValue >> 8 & 0xFF);
    d[glyphEndAt + 1] = char(glyphValue & 0xFF);
    return d;
}

inline QByteArray FntFile(const LogoFontTables &t) { return LogoFontData(t); }

// FT9: a name block (the name and one spare byte), then the data in blocks
// of up to 64 bytes, each behind a spare byte and its header: 0x80 + count,
// or 0x71 and the count for every second block.
inline QByteArray Ft9File(const QByteArray &name, const LogoFontTables &t)
{
    QByteArray f;
    const auto block = [&f](const QByteArray &data, bool longHeader) {
        f.append(char(0x5A));
        if (longHeader) {
            f.append(char(0x71));
            f.append(char(data.size()));
        } else {
            f.append(char(0x80 + data.size()));
        }
        f.append(data);
    };
    block(name + QByteArray(1, char(0x20)), false);
    const QByteArray data = LogoFontData(t, int(name.size()) + 1);
    for (qsizetype i = 0, n = 0; i < data.size(); i += 64, ++n)
        block(data.mid(i, 64), n % 2 == 1);
    return f;
}

// A logo that reads "^ALO^" from the Import dialog's character set, letters
// 500 units (12.7 mm) high on a common baseline: "^" a chevron, "A" two
// packed diagonals and a bar, "L" two lines, "O" a full circle.
inline LogoFontTables SampleLogo()
{
    const auto bytes = [](std::initializer_list<int> v) {
        QByteArray b;
        for (const int x : v)
            b.append(char(x));
        return b;
    };
    LogoFontTables t;
    t.Glyphs['^'] = bytes({0x71, 0x20, 100, 0, 0xC0, 0x21, 100, 0, 0xC0, 0x70, 0x68, 100, 0});
    t.Glyphs['A'] = bytes({0x71, 0x20, 125, 0, 0xF5, 0x00, 0x21, 125, 0, 0xF5, 0x00,       // the diagonals
                           0x70, 0x6C, 0x77, 0x01, 0x62, 0xFA, 0x00, 0x71, 0x68, 0xFA, 0x00, // the bar
                           0x70, 0x68, 0xE1, 0x00, 0x63, 0xFA, 0x00});
    t.Glyphs['L'] = bytes({0x70, 0x62, 0xF4, 0x01, 0x71, 0x63, 0xF4, 0x01, 0x68, 0x2C, 0x01, 0x70, 0x68, 100, 0});
    t.Glyphs['O'] = bytes({0x70, 0x68, 0xFA, 0x00, 0x62, 0xF4, 0x01, 0x71, 0x35, 250, 128, 0, 0x05, 0x88,
                           0x70, 0x68, 0x5E, 0x01, 0x63, 0xF4, 0x01});
    return t;
}

} // namespace lx::test
