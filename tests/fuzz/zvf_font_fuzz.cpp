// libFuzzer target: the .ZVF reader on a deciphered body (the target
// enciphers it, so the fuzzer reaches the body's structure). A font it reads
// writes back to a file that reads to the same bytes; the engraving font made
// from it writes and reads as .QV2.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render/engraving_font.h"
#include "render/zvf_font.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

QByteArray Header()
{
    static const QByteArray header = EncodeZvf(TDorvoFont()).left(TDorvoFont::HeaderSize);
    return header;
}

QByteArray Body(const QByteArray &file) { return DecipherZvfBody(file.mid(TDorvoFont::HeaderSize)); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TDorvoFont font;
    font.EmSize = 10;
    font.AscentValue = 8;
    font.DescentValue = 2.5f;
    font.PreviewText = QStringLiteral("AaBb");
    font.NameBlock = "Name";
    font.KerningPairs.push_back({'A', 'b', -0.5f});
    font.Glyph('A').Advance = 6;
    font.AddStroke('A', {2, 0, 0, 0});
    font.AddStroke('A', {1, 0, 3, 7.5f});
    font.AddStroke('A', {1, 1, 6, 0});
    font.Glyph('b').Advance = 5;
    font.Glyph('b').LeftSpacing = 0.25f;
    font.AddStroke('b', {2, 0, 0, 7});
    font.AddStroke('b', {1, 0, 0, 0});
    TDorvoFont empty;
    empty.EmSize = 1;
    fuzz::WriteSeeds({{"font.body", Body(EncodeZvf(font))}, {"empty.body", Body(EncodeZvf(empty))}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray file = Header() + EncipherZvfBody(body);
    if (Body(file) != body)
        std::abort(); // the cipher does not give back what it took

    TDorvoFont font;
    try {
        font.LoadFromBytes(file);
    } catch (const EngravingFontError &) {
        return 0;
    }
    const QByteArray once = EncodeZvf(font);
    TDorvoFont again;
    try {
        again.LoadFromBytes(once);
    } catch (const EngravingFontError &) {
        std::abort();
    }
    if (EncodeZvf(again) != once)
        std::abort();

    TEngravingFontV2 engraving;
    try {
        engraving.LoadFromBytes(file, true);
    } catch (const EngravingFontError &) {
        return 0; // e.g. values beyond the engraving font's integers
    }
    const QByteArray qv2 = EncodeQv2(engraving, Qv2Version::V42);
    TEngravingFontV2 reread;
    try {
        if (!reread.LoadFromBytes(qv2, false))
            std::abort();
    } catch (const EngravingFontError &) {
        std::abort();
    }
    return 0;
}
