/*
 * Exercises the store of named laser parameter sets in an INI file: saving, finding, loading and
 * deleting by name. Sets live in sections numbered from 1, with their count in a section of its
 * own, and a lookup turns a name into that number. Each fixture test gets a fresh temporary
 * folder, and within a test the steps build on the file left by the earlier ones. The last test
 * reads the file delivered with the program instead.
 */
#include "settings/laser_parameter_sets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ini_file.h"

using namespace lx;

namespace {

class LaserParameterSetsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("laserpara.ini"));
    }

    // Fields other than the name and the vector speed keep the defaults of TLaserParameterSet.
    static TLaserParameterSet Named(const char *name, int vectorSpeed)
    {
        TLaserParameterSet s;
        s.Name = QString::fromLatin1(name);
        s.VectorSpeed = vectorSpeed;
        return s;
    }
};

TEST_F(LaserParameterSetsTest, SaveAppendsNewNamesAndOverwritesKnownOnes)
{
    IniFile ini(path);
    EXPECT_EQ(LaserParameterSetCount(ini), 0); // a missing file has no sets
    // The result is the set's number in the file: a new name gets the next one, while saving Acryl
    // again returns its old 2 and leaves the count at 3.
    EXPECT_EQ(SaveLaserParameterSet(ini, Named("Standard", 40)), 1);
    EXPECT_EQ(SaveLaserParameterSet(ini, Named("Acryl", 60)), 2);
    EXPECT_EQ(SaveLaserParameterSet(ini, Named("Holz", 70)), 3);
    EXPECT_EQ(SaveLaserParameterSet(ini, Named("Acryl", 65)), 2);
    EXPECT_EQ(LaserParameterSetCount(ini), 3);
    EXPECT_EQ(ListLaserParameterSets(ini), (QStringList{"Standard", "Acryl", "Holz"}));
    EXPECT_EQ(LoadLaserParameterSet(ini, QStringLiteral("Acryl"))->VectorSpeed, 65);

    // Every field survives, in a fresh reader of the file.
    TLaserParameterSet full;
    full.Name = QStringLiteral("Voll");
    // The numbers all differ, so a value stored under another field's key would come back wrong;
    // the negative focus correction also shows that the sign is kept.
    full.ColorMode = 0;
    full.StampSlope = 3;
    full.RasterDpi = 4;
    full.MaxVectorSpeed = 11;
    full.MaxRasterSpeed = 12;
    full.RasterPower = 13;
    full.RasterSpeed = 14;
    full.VectorPower = 15;
    full.VectorSpeed = 16;
    full.VectorFrequency = 17;
    full.RasterFrequency = 18;
    full.Passes = 19;
    full.RasterFocusCorrection = -250;
    full.VectorFocusCorrection = 250;
    full.RasterOn = full.VectorOn = full.AutoFocus = true;
    full.Copies = 7;
    full.PowerCorrection = 9;
    full.SpoolSize = 1234567;
    SaveLaserParameterSet(ini, full);
    // The first IniFile is still open here, so the set must be in the file as soon as the save
    // returns.
    const IniFile again(path);
    EXPECT_EQ(LoadLaserParameterSet(again, QStringLiteral("Voll")), full);
}

TEST_F(LaserParameterSetsTest, LookupsAndTheFallbackOfAnUnknownName)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[LASERPARA]\nNOOFSETS=3\n[LASERPARA1]\nNAME=A\nCOLORMODE=300\nNOOFCOPIES=-40000\n"
            "[LASERPARA2]\nNAME=B\n[LASERPARA3]\nNAME=A\nVEKTORSPEED=77\n");
    f.close();
    const IniFile ini(path);
    EXPECT_EQ(FindLaserParameterSet(ini, QStringLiteral("A")), 3); // the highest of equal names
    // Names compare with case; 0 means not found, since numbering starts at 1.
    EXPECT_EQ(FindLaserParameterSet(ini, QStringLiteral("a")), 0);
    EXPECT_EQ(LoadLaserParameterSet(ini, QStringLiteral("A"))->VectorSpeed, 77);

    const TLaserParameterSet first = ReadLaserParameterSet(ini, 1);
    EXPECT_EQ(first.ColorMode, 255); // clamped into the field
    EXPECT_EQ(first.Copies, -32768);
    const TLaserParameterSet second = ReadLaserParameterSet(ini, 2);
    // [LASERPARA2] holds only a name, so the other fields must take their defaults.
    TLaserParameterSet defaults;
    defaults.Name = QStringLiteral("B");
    EXPECT_EQ(second, defaults);

    const TLaserParameterSet jobSet = Named("job", 5);
    // Without a fallback an unknown name gives an empty result. With one, the fallback comes back
    // unchanged, still named job and not Glas.
    EXPECT_FALSE(LoadLaserParameterSet(ini, QStringLiteral("Glas")));
    EXPECT_EQ(LoadLaserParameterSet(ini, QStringLiteral("Glas"), jobSet), jobSet);
}

TEST_F(LaserParameterSetsTest, DeleteRenumbersAndKeepsTheLastSetAndStandard)
{
    IniFile ini(path);
    for (const auto &[name, speed] : {std::pair{"Standard", 40}, {"Acryl", 60}, {"Holz", 70}, {"Glas", 80}})
        SaveLaserParameterSet(ini, Named(name, speed));

    EXPECT_FALSE(DeleteLaserParameterSet(ini, QStringLiteral("Metall")));
    EXPECT_TRUE(DeleteLaserParameterSet(ini, QStringLiteral("Acryl")));
    EXPECT_EQ(ListLaserParameterSets(ini), (QStringList{"Standard", "Holz", "Glas"}));
    // Holz moves from 3 to 2 and Glas from 4 to 3 with their values; the old fourth section must
    // go, or a stale copy of Glas would stay behind.
    EXPECT_EQ(ReadLaserParameterSet(ini, 2).VectorSpeed, 70);
    EXPECT_EQ(ReadLaserParameterSet(ini, 3).VectorSpeed, 80);
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("LASERPARA4")));

    // Three sets are left at this point, so it is the name that protects Standard, not the count.
    EXPECT_FALSE(DeleteLaserParameterSet(ini, QStringLiteral("Standard")));
    EXPECT_TRUE(DeleteLaserParameterSet(ini, QStringLiteral("Glas")));
    EXPECT_TRUE(DeleteLaserParameterSet(ini, QStringLiteral("Holz")));
    EXPECT_EQ(LaserParameterSetCount(ini), 1);

    // The one remaining set stays, whatever its name.
    IniFile other(dir.filePath(QStringLiteral("other.ini")));
    SaveLaserParameterSet(other, Named("Einzig", 1));
    EXPECT_FALSE(DeleteLaserParameterSet(other, QStringLiteral("Einzig")));
    EXPECT_EQ(ListLaserParameterSets(other), QStringList{"Einzig"});
}

TEST(ShippedLaserSets, ProgramFolderFileHasTheStandardSet)
{
    const QString path = QDir(qEnvironmentVariable("LUDEX_TEST_DATA")).filePath(QStringLiteral("../../data/laserpara.ini"));
    ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
    const IniFile ini(path);
    const auto standard = LoadLaserParameterSet(ini, QString::fromLatin1(StandardLaserParameterSetName));
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->RasterSpeed, 80);
    EXPECT_EQ(standard->SpoolSize, 10000000);
}

} // namespace
