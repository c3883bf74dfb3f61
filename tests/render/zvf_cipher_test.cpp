// The font files' block cipher and its chaining give, byte for byte, what
// Crypto++'s RC6 and SHA-512 give, so fonts written before read the same.
#include <QByteArray>

#include <array>
#include <cstring>

#include <cryptopp/rc6.h>
#include <cryptopp/sha.h>

#include <gtest/gtest.h>

#include "render/rc6_cipher.h"
#include "render/zvf_font.h"

namespace lx::test {
namespace {

QByteArray Bytes(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 131 + seed * 17 + (i >> 3)) & 0xFF);
    return b;
}

const auto *U8(const QByteArray &b) { return reinterpret_cast<const CryptoPP::byte *>(b.constData()); }

TEST(ZvfCipher, Rc6BlocksMatchCryptoPlusPlus)
{
    for (int keyLength : {16, 24, 32}) {
        for (int seed = 0; seed < 8; ++seed) {
            const QByteArray key = Bytes(keyLength, seed), block = Bytes(16, seed + 100);
            CryptoPP::RC6::Encryption enc(U8(key), std::size_t(keyLength));
            CryptoPP::RC6::Decryption dec(U8(key), std::size_t(keyLength));
            const TRc6Cipher ours(U8(key), std::size_t(keyLength));
            std::array<std::uint8_t, 16> theirs{}, mine{}, back{};
            enc.ProcessBlock(U8(block), theirs.data());
            ours.EncryptBlock(U8(block), mine.data());
            EXPECT_EQ(mine, theirs) << keyLength << " " << seed;
            ours.DecryptBlock(mine.data(), back.data());
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(back.data()), 16), block);
            dec.ProcessBlock(theirs.data(), back.data());
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(back.data()), 16), block);
        }
    }
}

// The font body as it was enciphered with Crypto++: key the first 32 bytes
// of SHA-512 of the key text, chaining from the enciphered block of 0xFF,
// the tail XORed with the enciphered last chain block.
QByteArray EncipherWithCryptoPlusPlus(const QByteArray &plain)
{
    const QByteArray text = TDorvoFont::BuildKeyText();
    std::array<CryptoPP::byte, CryptoPP::SHA512::DIGESTSIZE> key{};
    CryptoPP::SHA512().CalculateDigest(key.data(), U8(text), std::size_t(text.size()));
    CryptoPP::RC6::Encryption enc(key.data(), 32);
    std::array<CryptoPP::byte, 16> chain, block;
    chain.fill(0xFF);
    enc.ProcessBlock(chain.data(), chain.data());
    QByteArray out(plain.size(), '\0');
    const int whole = int(plain.size()) / 16 * 16;
    for (int off = 0; off < whole; off += 16) {
        for (int k = 0; k < 16; ++k)
            block[k] = CryptoPP::byte(plain[off + k]) ^ chain[k];
        enc.ProcessBlock(block.data(), chain.data());
        std::memcpy(out.data() + off, chain.data(), 16);
    }
    enc.ProcessBlock(chain.data(), block.data());
    for (int k = whole; k < plain.size(); ++k)
        out[k] = char(CryptoPP::byte(plain[k]) ^ block[k - whole]);
    return out;
}

TEST(ZvfCipher, FontBodiesEncipherAsWithCryptoPlusPlus)
{
    for (int n : {0, 1, 15, 16, 17, 48, 100, 4099}) {
        const QByteArray plain = Bytes(n, n);
        const QByteArray expected = EncipherWithCryptoPlusPlus(plain);
        EXPECT_EQ(EncipherZvfBody(plain).toHex().toStdString(), expected.toHex().toStdString()) << n;
        EXPECT_EQ(DecipherZvfBody(expected), plain) << n;
    }
}

} // namespace
} // namespace lx::test
