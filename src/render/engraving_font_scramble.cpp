#include "render/engraving_font_scramble.h"

#include <algorithm>
#include <cstdint>

namespace lx {

namespace {
constexpr qsizetype BlockSize = 256;
constexpr std::uint8_t KeySeed = 0x5B;
constexpr std::uint8_t KeyFactor = 0xA7; // odd, so every key byte value recurs
constexpr std::uint8_t KeyStep = 0x3D;
} // namespace

void ScrambleQv2Body(QByteArray &data)
{
    char *p = data.data();
    const qsizetype n = data.size();
    for (qsizetype block = 0; block * BlockSize < n; ++block) {
        // The key of a block depends on its number only, so blocks can be
        // handled one by one and a damaged block does not spoil the next.
        std::uint8_t key = std::uint8_t(KeySeed ^ std::uint8_t(block * 0x1F));
        const qsizetype end = std::min(n, (block + 1) * BlockSize);
        for (qsizetype i = block * BlockSize; i < end; ++i) {
            p[i] = char(std::uint8_t(p[i]) ^ key);
            key = std::uint8_t(key * KeyFactor + KeyStep + std::uint8_t(i - block * BlockSize));
        }
    }
}

} // namespace lx
