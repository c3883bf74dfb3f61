/*
 * Checks that a toolbar position survives a round trip through an INI file with one section per
 * toolbar, and that a missing section or an unknown dock name gives no position at all.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/ini_file.h"
#include "shell/toolbar_positions.h"

using namespace lx;

TEST(ToolbarPositions, WrittenPositionsReadBackAndBadOnesAreIgnored)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniFile ini(QDir(dir.path()).filePath(QStringLiteral("Ludex.ini")));
    const TToolbarPosition p{false, QStringLiteral("Left"), 2, 1};
    WriteToolbarPosition(ini, QStringLiteral("EditToolbar"), p);
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("TOOLBARSEditToolbar")));
    EXPECT_EQ(ReadToolbarPosition(ini, QStringLiteral("EditToolbar")), p);

    EXPECT_FALSE(ReadToolbarPosition(ini, QStringLiteral("Toolbar974"))) << "no section";
    ini.WriteString(QStringLiteral("TOOLBARSToolbar974"), QStringLiteral("DockedTo"), QStringLiteral("Middle"));
    EXPECT_FALSE(ReadToolbarPosition(ini, QStringLiteral("Toolbar974"))) << "no such dock";
    ini.WriteString(QStringLiteral("TOOLBARSToolbar974"), QStringLiteral("DockedTo"), QStringLiteral("Top"));
    // The section now names a known dock, so the read succeeds; the row of -3 comes back as 0 and
    // does not cost the position.
    ini.WriteString(QStringLiteral("TOOLBARSToolbar974"), QStringLiteral("DockRow"), QStringLiteral("-3"));
    EXPECT_EQ(ReadToolbarPosition(ini, QStringLiteral("Toolbar974"))->row, 0);
}
