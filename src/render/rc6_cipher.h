#pragma once
// RC6 with 32-bit words and 20 rounds (RC6-32/20/b), one 16-byte block at a
// time, words little-endian. The engraving font files are enciphered with
// it; a few lines here spare the program loading a whole crypto library at
// every start.
#include <array>
#include <cstddef>
#include <cstdint>

namespace lx {

class TRc6Cipher {
public:
    static constexpr std::size_t BlockSize = 16;
    static constexpr std::size_t MaxKeyLength = 255;

    // A key of 0 to 255 bytes.
    TRc6Cipher(const std::uint8_t *key, std::size_t length);

    void EncryptBlock(const std::uint8_t *in, std::uint8_t *out) const;
    void DecryptBlock(const std::uint8_t *in, std::uint8_t *out) const;

private:
    static constexpr int Rounds = 20;
    std::array<std::uint32_t, 2 * Rounds + 4> m_s{};
};

} // namespace lx
