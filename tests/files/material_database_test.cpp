/*
 * Checks how material and colour lists are read from INI files below a program folder and how a
 * chosen colour reaches a job and its options. Each fixture test writes a small database into a
 * temporary folder, reads it through a new TMaterialDatabase, and compares the lists, the selected
 * indexes and the name reported as refused. The cases cover numbers beyond the lists, names that
 * lead out of the Material folder, and missing files. When LUDEX_PROGRAM_DIR is defined, a last
 * test walks the real database laid out there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "files/material_database.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"

using namespace lx;

namespace {

// Creates the folders above the file and replaces old content. The ASSERT only leaves this helper:
// after a failed open the test is marked as failed, but the caller runs on.
void Write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A program folder with two materials; the second one's colour file is
// named in another case than the file on disk.
class MaterialDatabase : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString material() const { return dir.path() + QStringLiteral("/Material/"); }

    void SetUp() override
    {
        Write(material() + "Material.INI", "[General]\nNUM=2\n[Material1]\nName=Kunststoff\nINI=colors1.ini\n"
                                           "[Material2]\nName=Alu\nINI=ALU.INI\n");
        // The three colours cover different cases: a plain colour with a numeric LS, a picture
        // inside the folder with an LS that is no number, and a picture path climbing two folders
        // up.
        Write(material() + "colors1.ini",
              "[General]\nNUM=3\n"
              "[Color1]\nName=Weiss\nComment=c1\nComment2=code1\nComment3=code2\nLS=120\nShowHint=1\n"
              "CoreColor=255\nSurfaceType=Color\nSurfaceColor=65280\n"
              "[Color2]\nName=Hellblau\nLS=abc\nSurfaceType=Bitmap\nSurfaceBmpName=wood.png\nCoreColor=7\n"
              "[Color3]\nName=Blau\nSurfaceType=Bitmap\nSurfaceBmpName=..\\..\\secret.png\n");
        Write(material() + "alu.ini", "[General]\nNUM=1\n[Color1]\nName=Silber\n");
        Write(material() + "wood.png", "x");
    }

    void TearDown() override { ResetProgramState(); }

    // Makes a new object on each call, so a test that rewrites the INI files reads them through a
    // database that has not seen the old ones.
    TMaterialDatabase db() const { return TMaterialDatabase(dir.path()); }
};

} // namespace

// Material and colour numbers count from 1, the returned indexes from 0, so material 1 and colour
// 1 give index 0 in both lists. The costing entry follows the NUM materials and is not part of
// that count.
TEST_F(MaterialDatabase, ListsEndWithTheCostingEntryAndSelectByNumber)
{
    const TMaterialLists l = FillMaterialLists(db(), 1, 1);
    EXPECT_EQ(l.Materials, (QStringList{"Kunststoff", "Alu", "Materialcode Auftragswesen"}));
    EXPECT_EQ(l.MaterialIndex, 0);
    EXPECT_EQ(l.Colors, (QStringList{"Weiss", "Hellblau", "Blau"}));
    EXPECT_EQ(l.ColorIndex, 0);
    EXPECT_EQ(l.Comment, "c1");
    EXPECT_EQ(l.Comment2, "code1");
    EXPECT_EQ(l.Comment3, "code2");
    EXPECT_TRUE(l.ShowHint);
    EXPECT_EQ(l.LightBarrier, 120);

    // The colour file is found without regard to case.
    const TMaterialLists alu = FillMaterialLists(db(), 2, 1);
    EXPECT_EQ(alu.Colors, QStringList{"Silber"});
    // alu.ini has no LS key; the value is then absent rather than 0.
    EXPECT_FALSE(alu.LightBarrier.has_value());
    EXPECT_TRUE(alu.Comment.isEmpty());
}

// An index of -1 means no selection. Material 7 leads to no colour file, so its colour list is
// empty, while colour 9 of material 1 still returns all three names.
TEST_F(MaterialDatabase, NumbersBeyondTheListsSelectNothing)
{
    const TMaterialLists l = FillMaterialLists(db(), 7, 1);
    EXPECT_EQ(l.MaterialIndex, -1);
    EXPECT_TRUE(l.Colors.isEmpty());
    const TMaterialLists c = FillMaterialLists(db(), 1, 9);
    EXPECT_EQ(c.ColorIndex, -1);
    EXPECT_EQ(c.Colors.size(), 3);
}

TEST_F(MaterialDatabase, MaterialTwelveDefaultsItsRemarksToCosting)
{
    // Twelve is beyond this list: no colours, but the remarks say "Kalkulation".
    const TMaterialLists l = FillMaterialLists(db(), 12, 1);
    EXPECT_EQ(l.MaterialIndex, -1);
    EXPECT_EQ(l.Comment, "Kalkulation");
    EXPECT_EQ(l.Comment2, "Kalkulation");
    EXPECT_EQ(l.Comment3, "Kalkulation");
}

TEST_F(MaterialDatabase, NonNumericLightBarrierReadsAsAbsent)
{
    const TMaterialLists l = FillMaterialLists(db(), 1, 2);
    EXPECT_EQ(l.Colors.at(l.ColorIndex), "Hellblau");
    EXPECT_FALSE(l.LightBarrier.has_value());
}

// "Blau" skips "Hellblau", whose b is small, and finds index 2; "blau" is contained in "Hellblau"
// and gives 1. "Gruen" matches nothing and falls back to 0. Only an empty list gives -1.
TEST(MaterialColorSearch, FirstContainingNameCaseSensitiveElseFirst)
{
    const QStringList colors{"Weiss", "Hellblau", "Blau"};
    const struct {
        const char *text;
        int index;
    } cases[] = {{"Blau", 2}, {"blau", 1}, {"Gruen", 0}, {"eis", 0}, {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(FindColorByText(colors, QString::fromUtf8(c.text)), c.index) << c.text;
    EXPECT_EQ(FindColorByText({}, QStringLiteral("x")), -1);
}

TEST_F(MaterialDatabase, LoadMaterialColorsFillsJobAndOptions)
{
    TBMJob job;
    TProgramOptionValues options;
    // Material number 0 is taken as 1: the job receives type 1 and the values of that material's
    // Color1. The empty result means no name was refused.
    EXPECT_TRUE(LoadMaterialColors(job, options, db(), 0, 1).isEmpty());
    EXPECT_EQ(job.MaterialType, 1);
    EXPECT_EQ(job.MaterialColor, 1);
    EXPECT_EQ(job.SubstrateColor, 255);
    // CoreColor reaches three places, the job's substrate and the border and fill colours of the
    // options.
    EXPECT_EQ(options.BorderCol, 255);
    EXPECT_EQ(options.FillCol, 255);
    EXPECT_EQ(job.SurfaceIsBitmap, 0);
    EXPECT_EQ(job.SurfaceColor, 65280);

    EXPECT_TRUE(LoadMaterialColors(job, options, db(), 1, 2).isEmpty());
    EXPECT_EQ(job.SurfaceIsBitmap, 1);
    // Canonical paths are compared because the same file can be spelled differently, for instance
    // through a linked temporary folder.
    EXPECT_EQ(QFileInfo(job.SurfaceBitmapName).canonicalFilePath(),
              QFileInfo(material() + "wood.png").canonicalFilePath());
    EXPECT_EQ(job.SubstrateColor, 7);
    EXPECT_EQ(job.SurfaceColor, 65280) << "a picture surface keeps the colour";
}

TEST_F(MaterialDatabase, NamesLeadingOutOfTheFolderAreRefused)
{
    // The outside file exists and holds a colour, so an empty list below comes from the refusal
    // and not from a missing file.
    Write(dir.path() + "/outside.ini", "[General]\nNUM=1\n[Color1]\nName=Geheim\n");
    const QString absolute = QDir(dir.path()).filePath("outside.ini");
    for (const QString &name : {QStringLiteral("../outside.ini"), QStringLiteral("..\\outside.ini"), absolute,
                                QStringLiteral("sub/../../outside.ini")}) {
        Write(material() + "Material.INI", "[General]\nNUM=1\n[Material1]\nName=X\nINI=" + name.toUtf8() + "\n");
        const TMaterialLists l = FillMaterialLists(db(), 1, 1);
        EXPECT_TRUE(l.Colors.isEmpty()) << name.toStdString();
        // The refused name comes back exactly as the INI file spells it, backslashes included.
        EXPECT_EQ(l.Refused, name);
    }

    // A surface picture beyond the folder leaves the job's surface alone.
    SetUp();
    // The loop left Material.INI pointing outside the folder, which is why SetUp runs again before
    // this part.
    TBMJob job;
    job.SurfaceBitmapName = QStringLiteral("before.png");
    TProgramOptionValues options;
    EXPECT_EQ(LoadMaterialColors(job, options, db(), 1, 3), "..\\..\\secret.png");
    EXPECT_EQ(job.SurfaceIsBitmap, 0);
    EXPECT_EQ(job.SurfaceBitmapName, "before.png");
}

// The costing entry needs no file and stays in the list. Refused remains empty, which tells a
// missing file from a forbidden one.
TEST_F(MaterialDatabase, MissingFilesReadAsEmpty)
{
    QDir(material()).removeRecursively();
    const TMaterialLists l = FillMaterialLists(db(), 1, 1);
    EXPECT_EQ(l.Materials, QStringList{"Materialcode Auftragswesen"});
    EXPECT_TRUE(l.Colors.isEmpty());
    EXPECT_TRUE(l.Refused.isEmpty());
}

#ifdef LUDEX_PROGRAM_DIR
// The database the build lays out beside the program gives a fresh install
// materials with colours, a light-barrier value and a surface picture.
TEST(ShippedMaterialDatabase, HasColoursLightBarrierAndPicture)
{
    const TMaterialDatabase db{QStringLiteral(LUDEX_PROGRAM_DIR)};
    ASSERT_GE(db.MaterialCount(), 2);
    // One light barrier value and one picture anywhere in the database are enough, but each colour
    // of type Bitmap must name a file that exists.
    bool lightBarrier = false, picture = false;
    for (int n = 1; n <= db.MaterialCount(); ++n) {
        const QStringList colors = db.ColorNames(n);
        EXPECT_FALSE(colors.isEmpty()) << n;
        for (int m = 1; m <= colors.size(); ++m) {
            const TMaterialColor c = db.Color(n, m);
            lightBarrier |= c.LightBarrier.has_value();
            if (c.SurfaceType == QLatin1String("Bitmap")) {
                picture = true;
                EXPECT_TRUE(QFileInfo(db.PicturePath(c.SurfaceBmpName)).isFile()) << c.SurfaceBmpName.toStdString();
            }
        }
    }
    EXPECT_TRUE(lightBarrier);
    EXPECT_TRUE(picture);
}
#endif
