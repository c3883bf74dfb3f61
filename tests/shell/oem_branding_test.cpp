/*
 * Checks that branding is read from oem.inf in a given folder, and that one number for the output
 * kinds decides which device pictures appear.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "shell/oem_branding.h"

using namespace lx;

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(OemBranding, RegionLogoAndHintFromOemInf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(ReadOemBranding(dir.path()).region.isEmpty()) << "no file: no branding";

    Write(dir.filePath(QStringLiteral("oem.inf")), "[OEMINF]\r\nREGION=Nord\r\n");
    TOemBranding b = ReadOemBranding(dir.path());
    EXPECT_EQ(b.region, QStringLiteral("Nord"));
    // The file names no logo and BM5.BMP was never created, yet its path in the folder is
    // returned.
    EXPECT_EQ(b.logoPath, QDir(dir.path()).filePath(QStringLiteral("BM5.BMP")));

    // Writing truncates the file, so the earlier region is gone. An empty region must not keep the
    // hint from being read.
    Write(dir.filePath(QStringLiteral("oem.inf")), "[OEMINF]\r\nREGION=\r\nLOGO=x.png\r\nHINT=h\r\n");
    b = ReadOemBranding(dir.path());
    EXPECT_TRUE(b.region.isEmpty());
    EXPECT_EQ(b.hint, QStringLiteral("h"));
}

TEST(OemBranding, DevicePicturesFollowTheOfferedOutputKinds)
{
    // 30 is 2+4+8+16 and shows all three, 3 is 1+2 and shows none.
    const TAboutDevicePictures all = AboutDevicePictures(30);
    EXPECT_TRUE(all.printer && all.engraver && all.laser);
    const TAboutDevicePictures three = AboutDevicePictures(3);
    EXPECT_FALSE(three.printer);
    EXPECT_FALSE(three.engraver);
    EXPECT_FALSE(three.laser);
    const TAboutDevicePictures laser = AboutDevicePictures(8);
    EXPECT_FALSE(laser.printer);
    EXPECT_TRUE(laser.laser);
}
