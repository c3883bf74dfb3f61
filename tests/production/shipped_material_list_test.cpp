// The material list the program folder ships for the calculation: a row per
// coded colour of the shipped material database, each with a sheet, a price
// and resources that the cost evaluation can use.
#include <gtest/gtest.h>

#include <QDir>

#include "costing_fixture.h"
#include "platform/ini_file.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "settings/program_paths.h"

namespace lx::test {
namespace {

// The codes (Comment2) of every colour of data/Material, read on their own.
QStringList ShippedColourCodes()
{
    const QDir folder(QStringLiteral(LUDEX_SOURCE_DIR "/data/Material"));
    const IniFile index(folder.filePath(QStringLiteral("Material.INI")));
    QStringList codes;
    for (int m = 1; m <= index.ReadInteger(QStringLiteral("General"), QStringLiteral("NUM"), 0); ++m) {
        const IniFile colours(
            folder.filePath(index.ReadString(QStringLiteral("Material%1").arg(m), QStringLiteral("INI"), QString())));
        for (int c = 1; c <= colours.ReadInteger(QStringLiteral("General"), QStringLiteral("NUM"), 0); ++c)
            codes << colours.ReadString(QStringLiteral("Color%1").arg(c), QStringLiteral("Comment2"), QString());
    }
    return codes;
}

using ShippedMaterialList = JobCostingTest;

TEST_F(ShippedMaterialList, EveryShippedColourIsAMaterialWithUsableResources)
{
    TMaterialParameter shipped(QStringLiteral(LUDEX_PROGRAM_DIR) + QLatin1Char('/') + QLatin1String(ShippedResourcesFolder));
    ASSERT_TRUE(shipped.MaterialListExists()) << shipped.MaterialListFileName().toStdString();
    QString error;
    ASSERT_TRUE(shipped.LoadMaterialCodes(&error)) << error.toStdString();
    ASSERT_TRUE(shipped.LoadResources(&error)) << error.toStdString();
    const QStringList codes = ShippedColourCodes();
    ASSERT_GE(codes.size(), 8);
    EXPECT_EQ(shipped.MaterialCodes, codes);
    EXPECT_TRUE(shipped.MaterialDescriptions.contains(QStringLiteral("Kunststoff 2-schichtig Gelb/Schwarz")));

    tools.Material = &shipped;
    int rolls = 0;
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        shipped.MaterialCode = code;
        ASSERT_TRUE(shipped.LoadMaterial(&error)) << error.toStdString();
        EXPECT_EQ(shipped.CodeText, code);
        EXPECT_GT(shipped.Width, 0);
        EXPECT_GT(shipped.Length, 0);
        EXPECT_GT(shipped.MaterialCost, 0);
        EXPECT_EQ(shipped.UnitCode, 1);
        EXPECT_TRUE(shipped.MaterialType == 1 || shipped.MaterialType == 2);
        rolls += shipped.MaterialType == 2;
        ASSERT_GE(shipped.UsableResourceCount(), 2);
        for (int i = 0; i < shipped.UsableResourceCount(); ++i) {
            const QString id = shipped.UsableResourceId(i);
            bool listed = false;
            for (const TResourceData &r : shipped.Resources)
                listed = listed || r.ResourceId == id;
            EXPECT_TRUE(listed) << id.toStdString();
            TResourceEVResult cost;
            EXPECT_TRUE(tools.CalcResourceCost(id, cost, &error)) << id.toStdString() << ": " << error.toStdString();
            EXPECT_FALSE(cost.CostUnitText.isEmpty()) << id.toStdString();
        }
        TMaterialUsage usage;
        EXPECT_TRUE(shipped.MaterialType == 1 ? tools.CalcPlateUsage(usage) : tools.CalcRollUsage(usage));
    }
    // The label rolls take their length from the colour's comment.
    EXPECT_EQ(rolls, 2);
    shipped.MaterialCode = QStringLiteral("ET-GG");
    ASSERT_TRUE(shipped.LoadMaterial(&error));
    EXPECT_EQ(shipped.Length, 2500000); // 25 m in hundredths of a mm
}

} // namespace
} // namespace lx::test
