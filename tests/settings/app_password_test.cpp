/*
 * Writes small settings files as raw text, loads them into a fresh TAppPassword and checks which
 * typed passwords are accepted. The path runs from Write through Load to CheckAppPassword, and
 * where saving is tested, on through SaveAppPassword and back to the file. Each test has a
 * temporary folder of its own, so the file is the only state its steps share.
 */
#include "settings/app_password.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/password_hash.h"

namespace lx {
namespace {

class AppPasswordTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Built from dir, which must stay declared above it: members are initialised in the order of
    // their declaration.
    QString path = dir.filePath(QStringLiteral("Ludex.ini"));

    // Returns nothing because ASSERT_TRUE needs a void function; a failed open ends only this
    // helper, not the calling test.
    void Write(const QByteArray &text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray Contents() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Starts from a new object at each call, so nothing from an earlier load or save can hide what
    // the file lacks.
    TAppPassword Load() const
    {
        TAppPassword pw;
        LoadAppPassword(IniFile(path), pw);
        return pw;
    }
};

TEST_F(AppPasswordTest, DefaultsOpenWithTheirPasswordsOnly)
{
    // A file without the section and one whose VAL is empty must give the same defaults.
    for (const QByteArray &file : {QByteArray(), QByteArray("[APW]\r\nVAL=\r\nAC=0\r\n")}) {
        Write(file);
        const TAppPassword pw = Load();
        EXPECT_FALSE(pw.ProtectionOn);
        EXPECT_FALSE(pw.LockAfterPrint);
        EXPECT_TRUE(CheckAppPassword(pw, QStringLiteral("947"))) << file.constData();
        EXPECT_TRUE(CheckAppPassword(pw, QStringLiteral("TopHillQX")));
        // Near misses: one character short, one too many, another case, a trailing blank. The
        // comparison is exact.
        for (const char *wrong : {"", "94", "9470", "tophillqx", "TopHillQX "})
            EXPECT_FALSE(CheckAppPassword(pw, QLatin1String(wrong))) << wrong;
    }
}

TEST_F(AppPasswordTest, SaveReplacesThePlainPasswordByItsHashAndLeavesTheMasterAlone)
{
    Write("[APW]\r\nMASTERVAL=Boss\r\nVAL=1234\r\nAC=1\r\n");
    TAppPassword pw = Load();
    EXPECT_TRUE(pw.ProtectionOn);
    EXPECT_TRUE(CheckAppPassword(pw, QStringLiteral("1234")));
    // Once the file gives both VAL and MASTERVAL, neither of the two defaults opens any more.
    EXPECT_FALSE(CheckAppPassword(pw, QStringLiteral("947")));
    EXPECT_FALSE(CheckAppPassword(pw, QStringLiteral("TopHillQX")));
    EXPECT_TRUE(CheckAppPassword(pw, QStringLiteral("Boss")));

    pw.LockAfterPrint = true;
    {
        IniFile ini(path);
        SaveAppPassword(ini, pw);
    }
    // Saving also changes the object passed in: its plain password has become the hash.
    EXPECT_TRUE(IsPasswordHash(pw.Password));
    const QByteArray file = Contents();
    EXPECT_FALSE(file.contains("VAL=1234")) << file.constData();
    EXPECT_TRUE(file.contains("MASTERVAL=Boss")) << "the program never writes the master password";
    EXPECT_TRUE(file.contains("AP=1"));

    const TAppPassword again = Load();
    EXPECT_EQ(again.Password, pw.Password);
    EXPECT_TRUE(again.LockAfterPrint);
    EXPECT_TRUE(CheckAppPassword(again, QStringLiteral("1234")));
    EXPECT_TRUE(CheckAppPassword(again, QStringLiteral("Boss")));

    // A hash is written as it is, not hashed again.
    TAppPassword copy = again;
    {
        IniFile ini(path);
        SaveAppPassword(ini, copy);
    }
    // Hashing the hash would store something the typed password no longer matches.
    EXPECT_EQ(copy.Password, again.Password);
}

TEST_F(AppPasswordTest, MasterPasswordMayBeAHashAndNeverMatchesWhenEmpty)
{
    Write("[APW]\r\nMASTERVAL=" + HashPassword(QStringLiteral("Chef")).toLatin1() + "\r\n");
    EXPECT_TRUE(CheckAppPassword(Load(), QStringLiteral("Chef")));
    EXPECT_FALSE(CheckAppPassword(Load(), QStringLiteral("TopHillQX")));

    Write("[APW]\r\nMASTERVAL=\r\n");
    const TAppPassword pw = Load();
    // An empty MASTERVAL must not turn an empty entry into a valid master password.
    EXPECT_FALSE(CheckAppPassword(pw, QString()));
    EXPECT_TRUE(CheckAppPassword(pw, QStringLiteral("947")));
}

} // namespace
} // namespace lx
