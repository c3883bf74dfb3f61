/*
 * Tests how passwords are hashed for storage and verified. A stored value is either a PBKDF2 text
 * holding iteration count, salt and hash, or anything else, which is compared as plain text. The
 * known vectors pin down the stored format, and the malformed values mark the border between the
 * two kinds.
 */
#include "platform/password_hash.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace lx {
namespace {

// Puts a known result into the stored form. The salt comes as raw bytes and the hash as hex
// digits; both end up as base64 between dollar signs.
QString StoredForm(int iterations, const QByteArray &salt, const QByteArray &hexHash)
{
    return QStringLiteral("$pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(QByteArray::fromHex(hexHash).toBase64()));
}

TEST(PasswordHash, MatchesPublishedPbkdf2Sha256Vectors)
{
    // PBKDF2-HMAC-SHA256 of "password" with salt "salt".
    const std::pair<int, QByteArray> vectors[] = {
        {1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const auto &[iterations, hex] : vectors) {
        // The iteration count is read from the stored text, so hashes made with different counts
        // verify side by side.
        const QString stored = StoredForm(iterations, "salt", hex);
        ASSERT_TRUE(IsPasswordHash(stored)) << iterations;
        EXPECT_TRUE(VerifyPassword(QStringLiteral("password"), stored)) << iterations;
        EXPECT_FALSE(VerifyPassword(QStringLiteral("Password"), stored)) << iterations;
    }
}

TEST(PasswordHash, NewHashesAreSaltedAndVerify)
{
    const QString a = HashPassword(QStringLiteral("Gehé1m"));
    const QString b = HashPassword(QStringLiteral("Gehé1m"));
    EXPECT_TRUE(IsPasswordHash(a));
    EXPECT_NE(a, b) << "each hash has its own salt";
    EXPECT_FALSE(a.contains(QStringLiteral("Gehé1m")));
    for (const QString &stored : {a, b})
        EXPECT_TRUE(VerifyPassword(QStringLiteral("Gehé1m"), stored));
    // Each wrong entry differs in one respect: case, a trailing blank, nothing typed, or a missing
    // accent.
    for (const char *wrong : {"gehé1m", "Gehé1m ", "", "Gehe1m"})
        EXPECT_FALSE(VerifyPassword(QString::fromUtf8(wrong), a)) << wrong;
}

TEST(PasswordHash, PlainAndMalformedValuesCompareAsText)
{
    // A plain value must match as a whole; neither a beginning of it nor a longer text that starts
    // with it is enough.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("947"), QStringLiteral("947")));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("94"), QStringLiteral("947")));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("9470"), QStringLiteral("947")));
    EXPECT_TRUE(VerifyPassword(QString(), QString()));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("x"), QString()));

    // A valid text with one iteration, from which three of the malformed values below are derived.
    const QString good = StoredForm(1, "salt", "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QString tooMany = good;
    tooMany.replace(QStringLiteral("$1$"), QStringLiteral("$99999999$"));
    // Cutting four base64 characters leaves 40 of 44, which still decode but give 30 bytes instead
    // of 32. In the last value, section 4 is the hash, since the text before the first dollar sign
    // counts as section 0.
    const QString malformed[] = {
        QStringLiteral("$pbkdf2-sha256$x$c2FsdA==$AAAA"),
        good.left(good.size() - 4), // hash cut short
        tooMany,                    // would run for minutes
        QStringLiteral("$pbkdf2-sha256$0$c2FsdA==$") + good.section(u'$', 4),
    };
    for (const QString &value : malformed) {
        EXPECT_FALSE(IsPasswordHash(value)) << value.toStdString();
        // A value that fails the format check can be matched by typing that very text, while the
        // password behind its hash no longer works.
        EXPECT_TRUE(VerifyPassword(value, value)) << "taken as a plain value";
        EXPECT_FALSE(VerifyPassword(QStringLiteral("password"), value));
    }
}

} // namespace
} // namespace lx
