/*
 * Exercises reading and writing the marker record in an INI file. Reading fills a record passed in
 * by the caller, with defaults for absent keys and bounds on damaged values; writing rebuilds some
 * sections, updates others and keeps the rest of the file. The fixture's helpers store and fetch
 * raw bytes, so tests can check the text itself as well as the record. One test limits the file
 * size for the process to make a save fail.
 */
#include "settings/marker_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include "platform/ini_file.h"

using namespace lx;

namespace {

class MarkerSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("zavedevi.ini"));
    }

    void Write(const QByteArray &text) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // The ASSERT macros need a void function, so a file that cannot be opened reads as empty here.
    QByteArray Read() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(MarkerSettingsTest, MissingFileGivesTheDefaults)
{
    TMarkerGen2 m;
    // The record starts with old content on purpose: SetupValue must outlive the read, while the
    // LS1 entry must be cleared.
    m.SetupValue = 17;
    m.LS1 = QStringList{"old"};
    ReadMarkerGen2Settings(path, m);
    TMarkerGen2 expected = DefaultMarkerGen2();
    expected.SetupValue = 17; // the dialog's own value is kept
    EXPECT_EQ(m, expected);
    EXPECT_EQ(m.HEADSIZE, 7000);
    EXPECT_EQ(m.HEAD2COLOR, 12632256);
    EXPECT_EQ(m.DiameterSets[29].SPENDOFFSET, 6450);
    EXPECT_EQ(m.KORRNOROTATION, 35);
    EXPECT_DOUBLE_EQ(m.COVERLENGTHFACTOR, 1.0);
    EXPECT_TRUE(m.LS1.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(MarkerSettingsTest, ListsFactorAndLimitsAsRead)
{
    Write("[ROLAMGEN2]\r\nNoOfLS1=2\r\nLS1_1=G0 X0\r\nNoOfLS3=-4\r\nNoOfLS2=2000000000\r\n"
          "COVERLENGTHFACTOR=150\r\nCOMPORT=700\r\n"
          "[DIAMETERSET7]\r\nSPENDOFFSET=1\r\nKORRSPENDPOS=-3\r\n[LIMITS]\r\nMINMARKERLENGTH=2900\r\n");
    TMarkerGen2 m;
    ReadMarkerGen2Settings(path, m);
    // The count decides, not the keys present: two entries are announced and LS1_2 is absent, so
    // the second is empty.
    EXPECT_EQ(m.LS1, (QStringList{"G0 X0", ""}));
    EXPECT_TRUE(m.LS3.isEmpty());
    EXPECT_LE(m.LS2.size(), 1000); // a damaged count does not run away
    EXPECT_DOUBLE_EQ(m.COVERLENGTHFACTOR, 1.5); // 150 % stays 150 %
    EXPECT_EQ(m.COMPORT, 255);
    // [DIAMETERSET7] is index 6, and its two absent keys read as 0.
    EXPECT_EQ(m.DiameterSets[6], (TMarkerDiameterSet{1, 0, 0, -3}));
    EXPECT_EQ(m.MINMARKERLENGTH, 2900);
    EXPECT_EQ(m.MAXLABELENGTH, 2500);
}

TEST_F(MarkerSettingsTest, SaveAndReadBackGiveTheSameRecord)
{
    // The FOREIGN keys show how a save treats each section: ROLAMGEN2 and the diameter sets are
    // rewritten from nothing, LIMITS is changed in place.
    Write("; settings of the marker\r\n[ROLAMGEN2]\r\nFOREIGN=1\r\n[DIAMETERSET3]\r\nFOREIGN=2\r\n"
          "[LIMITS]\r\nFOREIGN=3\r\n[OTHER]\r\nKEEP=4\r\n");
    TMarkerGen2 m = DefaultMarkerGen2();
    m.HEADSIZE = 6500;
    m.OFFSETBASEY = -20;
    m.COVERLENGTHFACTOR = 2.5;
    m.USEROLAM = true;
    m.USFSENTER = false;
    // The blanks at both ends, and the empty middle line of LS2 below, must come back unchanged.
    m.FSKEYVAL = QStringLiteral("  F12 ");
    m.PACKAGESTART = QStringLiteral("$02");
    m.LANROLAMIP = QStringLiteral("10.0.0.9");
    m.SPENDMODE = 2;
    m.LS2 = QStringList{"step one", "", "step three"};
    m.DiameterSets[0] = TMarkerDiameterSet{1, 2, 3, 4};
    m.MAXLABELENGTH = 3000;
    WriteMarkerGen2Settings(path, m);

    const QByteArray text = Read();
    EXPECT_TRUE(text.contains("COVERLENGTHFACTOR=250"));
    EXPECT_TRUE(text.contains("; settings of the marker"));
    EXPECT_TRUE(text.contains("KEEP=4"));
    EXPECT_TRUE(text.contains("FOREIGN=3")); // LIMITS is updated, not erased
    EXPECT_FALSE(text.contains("FOREIGN=1"));
    EXPECT_FALSE(text.contains("FOREIGN=2"));
    EXPECT_LT(text.indexOf("HEADSIZE="), text.indexOf("PRINTERBASEMODE="));
    EXPECT_LT(text.indexOf("PRINTERBASEMODE="), text.indexOf("POSLABEL="));

    TMarkerGen2 back;
    ReadMarkerGen2Settings(path, back);
    EXPECT_EQ(back, m);
}

// The save is one replacement: a failure part-way leaves nothing behind.
TEST_F(MarkerSettingsTest, FailedSaveLeavesTheFileAsItWas)
{
    Write("[ROLAMGEN2]\r\nHEADSIZE=1\r\n");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which ends the process by default; when it is
    // ignored, the write fails with an error instead.
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64; // room for a key or two, not for the whole record
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool thrown = false;
    try {
        WriteMarkerGen2Settings(path, DefaultMarkerGen2());
    } catch (const IniWriteError &) {
        thrown = true;
    }
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // itself go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(thrown);
    EXPECT_EQ(Read(), QByteArray("[ROLAMGEN2]\r\nHEADSIZE=1\r\n"));
}

} // namespace
