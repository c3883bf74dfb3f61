/*
 * Turns passwords into salted hash strings and checks typed passwords against stored values.
 * Hashing draws a salt, derives the key and joins count, salt and hash into one text; checking
 * parses that text, derives again with the stored salt and count, and compares the bytes. A value
 * that does not parse is compared as plain text. Parse alone decides what counts as a hash, so
 * IsPasswordHash and VerifyPassword agree.
 */
#include "platform/password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace lx {

namespace {

constexpr QLatin1StringView kPrefix("$pbkdf2-sha256$");
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Bounds for hashes read from files: a damaged or hostile value must not
// make a login run for minutes.
constexpr int kMaxIterations = 10'000'000;

// PBKDF2 (RFC 8018) with HMAC-SHA256; 32 bytes are one block.
QByteArray Pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // The password is the HMAC key; the salt is only the first message.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    // The block number 1, big-endian. The length must be given, since the literal begins with a
    // zero byte.
    mac.addData("\x00\x00\x00\x01", 4);
    QByteArray u = mac.result();
    QByteArray t = u;
    // Starts at 1 because the first result already counts as a round: 3 iterations mean that one
    // and two passes here.
    for (int i = 1; i < iterations; ++i) {
        // Clears the message but keeps the key.
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype j = 0; j < t.size(); ++j)
            t[j] = char(t[j] ^ u[j]);
    }
    return t;
}

bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    // The length is no secret (hashes have a fixed one); the content is.
    unsigned diff = unsigned(a.size() ^ b.size());
    const qsizetype n = std::min(a.size(), b.size());
    // Runs on after a difference, so the time does not tell where the first one lies.
    for (qsizetype i = 0; i < n; ++i)
        diff |= unsigned(std::uint8_t(a[i]) ^ std::uint8_t(b[i]));
    return diff == 0;
}

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<ParsedHash> Parse(const QString &stored)
{
    if (!stored.startsWith(kPrefix))
        return std::nullopt;
    // Base64 has no '$', so a well-formed value splits into exactly three parts.
    const QStringList parts = stored.mid(kPrefix.size()).split(u'$');
    if (parts.size() != 3)
        return std::nullopt;
    ParsedHash h;
    bool ok = false;
    h.iterations = parts[0].toInt(&ok);
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1());
    const auto hash = QByteArray::fromBase64Encoding(parts[2].toLatin1());
    if (!ok || h.iterations < 1 || h.iterations > kMaxIterations || !salt || salt.decoded.isEmpty() || !hash
        || hash.decoded.size() != kHashBytes)
        return std::nullopt;
    h.salt = salt.decoded;
    h.hash = hash.decoded;
    return h;
}

} // namespace

QString HashPassword(const QString &password)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = Pbkdf2Sha256(password.toUtf8(), salt, kIterations);
    // The count travels with the hash, so a changed kIterations still leaves earlier hashes
    // verifiable.
    return kPrefix + QString::number(kIterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
           + QString::fromLatin1(hash.toBase64());
}

bool IsPasswordHash(const QString &stored)
{
    return Parse(stored).has_value();
}

bool VerifyPassword(const QString &typed, const QString &stored)
{
    if (const auto h = Parse(stored))
        return SameBytes(Pbkdf2Sha256(typed.toUtf8(), h->salt, h->iterations), h->hash);
    return SameSecret(typed, stored);
}

bool SameSecret(const QString &a, const QString &b)
{
    return SameBytes(a.toUtf8(), b.toUtf8());
}

} // namespace lx
