// libFuzzer target: the .QV2 engraving-font reader. A font it reads writes
// back in its own version, and that file reads to the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "render/engraving_font.h"

#include "fuzz_seeds.h"

using namespace lx;

namespace {

// One font serves as the seed for all five versions. It has negative metrics, spacing and kerning,
// and a space with a width but no strokes. A value that one version refuses would leave
// LLVMFuzzerInitialize as an uncaught std::invalid_argument.
void Fill(TEngravingFontV2 &f)
{
    f.IdText = QStringLiteral("Fuzz");
    f.InfoText = QStringLiteral("Saatgut");
    f.SetGlyphMetrics(' ', 800, 0);
    f.SetGlyphMetrics('A', 1800, -30);
    f.SetGlyphSpacing('A', 12, -7);
    f.AddStroke('A', 2, 0, 0);
    f.AddStroke('A', 1, 900, 1500);
    f.AddStroke('A', 1, 1800, 0);
    f.SetGlyphMetrics('b', 1000, 10);
    f.AddStroke('b', 2, 0, 1500);
    f.AddStroke('b', 1, 0, 0);
    f.AddStroke('b', 5, 500, 400);
    f.AddKerningPair('A', 'b', -120);
}

// The first flag set decides, and V42 is the answer when none of the four is. A further version
// needs its own test here, or its fonts would be written as V42.
Qv2Version VersionOf(const TEngravingFontV2 &f)
{
    if (f.IsV20)
        return Qv2Version::V20;
    if (f.IsV30)
        return Qv2Version::V30;
    if (f.IsV40)
        return Qv2Version::V40;
    if (f.IsV41)
        return Qv2Version::V41;
    return Qv2Version::V42;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    TEngravingFontV2 font;
    Fill(font);
    // The five encodings are made at every start, even when WriteSeeds then finds no folder to
    // write to.
    fuzz::WriteSeeds({
        {"v20.qv2", EncodeQv2(font, Qv2Version::V20)},
        {"v30.qv2", EncodeQv2(font, Qv2Version::V30)},
        {"v40.qv2", EncodeQv2(font, Qv2Version::V40)},
        {"v41.qv2", EncodeQv2(font, Qv2Version::V41)},
        {"v42.qv2", EncodeQv2(font, Qv2Version::V42)},
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TEngravingFontV2 font;
    try {
        if (!font.LoadFromBytes(bytes, false))
            return 0; // a version tag we do not know
    } catch (const EngravingFontError &) {
        return 0;
    }
    QByteArray once;
    try {
        once = EncodeQv2(font, VersionOf(font));
    } catch (const std::invalid_argument &) {
        std::abort(); // what a version's file held, that version must hold
    }
    // A new object, so nothing from the first load can hide a value missing from the written file.
    TEngravingFontV2 again;
    try {
        if (!again.LoadFromBytes(once, false))
            std::abort();
    } catch (const EngravingFontError &) {
        std::abort();
    }
    // The two written files are compared, not the input, since a readable file need not be laid
    // out as the writer does it.
    if (EncodeQv2(again, VersionOf(again)) != once)
        std::abort();
    return 0;
}
