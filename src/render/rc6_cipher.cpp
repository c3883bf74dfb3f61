/*
 * Enciphers and deciphers single 16-byte blocks with RC6. The constructor spreads the key over a
 * table of 44 round words, which both block methods then read without changing, so one object
 * serves for many blocks. Decryption walks the table backwards and undoes each step of encryption
 * in reverse order.
 */
#include "render/rc6_cipher.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace lx {

namespace {

std::uint32_t Load(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void Store(std::uint32_t v, std::uint8_t *p)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// The mask keeps the low five bits, as the counts are full data words: 35 rotates by 3.
std::uint32_t Rotl(std::uint32_t v, std::uint32_t n) { return std::rotl(v, int(n & 31)); }
std::uint32_t Rotr(std::uint32_t v, std::uint32_t n) { return std::rotr(v, int(n & 31)); }

} // namespace

TRc6Cipher::TRc6Cipher(const std::uint8_t *key, std::size_t length)
{
    // Longer keys are cut to 255 bytes. An empty key still gets one zero word, since the mixing
    // below indexes l and takes remainders by its size.
    length = std::min(length, MaxKeyLength);
    std::vector<std::uint32_t> l(std::max<std::size_t>(1, (length + 3) / 4), 0);
    for (std::size_t i = 0; i < length; ++i)
        l[i / 4] |= std::uint32_t(key[i]) << (8 * (i % 4));
    m_s[0] = 0xB7E15163u;
    for (std::size_t i = 1; i < m_s.size(); ++i)
        m_s[i] = m_s[i - 1] + 0x9E3779B9u;
    std::uint32_t a = 0, b = 0;
    std::size_t i = 0, j = 0;
    // Three passes over the longer table: a 16-byte key has 4 words, so 3 * 44 = 132 steps; 255
    // bytes have 64 words, so 192.
    const std::size_t steps = 3 * std::max(l.size(), m_s.size());
    for (std::size_t k = 0; k < steps; ++k) {
        a = m_s[i] = Rotl(m_s[i] + a + b, 3);
        b = l[j] = Rotl(l[j] + a + b, a + b);
        i = (i + 1) % m_s.size();
        j = (j + 1) % l.size();
    }
}

void TRc6Cipher::EncryptBlock(const std::uint8_t *in, std::uint8_t *out) const
{
    // The whole block is loaded before anything is stored, so in and out may be the same buffer.
    std::uint32_t a = Load(in), b = Load(in + 4), c = Load(in + 8), d = Load(in + 12);
    b += m_s[0];
    d += m_s[1];
    for (int r = 1; r <= Rounds; ++r) {
        const std::uint32_t t = Rotl(b * (2 * b + 1), 5);
        const std::uint32_t u = Rotl(d * (2 * d + 1), 5);
        a = Rotl(a ^ t, u) + m_s[2 * r];
        c = Rotl(c ^ u, t) + m_s[2 * r + 1];
        const std::uint32_t first = a;
        a = b;
        b = c;
        c = d;
        d = first;
    }
    a += m_s[2 * Rounds + 2];
    c += m_s[2 * Rounds + 3];
    Store(a, out);
    Store(b, out + 4);
    Store(c, out + 8);
    Store(d, out + 12);
}

void TRc6Cipher::DecryptBlock(const std::uint8_t *in, std::uint8_t *out) const
{
    std::uint32_t a = Load(in), b = Load(in + 4), c = Load(in + 8), d = Load(in + 12);
    c -= m_s[2 * Rounds + 3];
    a -= m_s[2 * Rounds + 2];
    for (int r = Rounds; r >= 1; --r) {
        const std::uint32_t last = d;
        d = c;
        c = b;
        b = a;
        a = last;
        // A round leaves b and d unchanged, so once the words are back in place t and u come out
        // as they did in encryption.
        const std::uint32_t u = Rotl(d * (2 * d + 1), 5);
        const std::uint32_t t = Rotl(b * (2 * b + 1), 5);
        c = Rotr(c - m_s[2 * r + 1], t) ^ u;
        a = Rotr(a - m_s[2 * r], u) ^ t;
    }
    d -= m_s[1];
    b -= m_s[0];
    Store(a, out);
    Store(b, out + 4);
    Store(c, out + 8);
    Store(d, out + 12);
}

} // namespace lx
