/*
 * Checks line heights computed from layout metrics, TrueType faces and engraving fonts. The
 * fixture writes two small engraving fonts into a temporary folder and points PainterSettings at
 * it, so the tests can name them by file. One font carries its own metrics and the other does not,
 * which separates the stored heights from the fallback.
 */
#include "render/text_line_heights.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "render/engraving_font.h"
#include "render/painter_settings.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

class LineHeights : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset must come before FontFolder is set, because it also puts the painter settings
        // back.
        test::ResetPaintState();
        ASSERT_TRUE(m_dir.isValid());
        PainterSettings.FontFolder = m_dir.path();
        // UnitsPerEm, Ascent and Descent are left alone here, so heights for this font come from
        // the fallback of 1.4 times the size.
        TEngravingFontV2 plain;
        plain.AddStroke('A', 2, 0, 0);
        plain.AddStroke('A', 6, 100, 100);
        ASSERT_TRUE(SaveQv2File(plain, m_dir.filePath("Plain.QV2"), Qv2Version::V20));
        TEngravingFontV2 own;
        own.UnitsPerEm = 1000;
        own.Ascent = 1100;
        own.Descent = 400;
        own.AddStroke('A', 2, 0, 0);
        own.AddStroke('A', 6, 100, 100);
        ASSERT_TRUE(SaveQv2File(own, m_dir.filePath("Own.QV2"), Qv2Version::V42));
    }
    void TearDown() override { test::ResetPaintState(); }

    // Removes the folder when the fixture is destroyed, which is after TearDown.
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LineHeights, MetricTable)
{
    struct Case {
        const char *name;
        TEasyLayoutMetric m;
        std::int32_t expected;
    };
    auto metric = [](std::uint8_t mode, std::int32_t fixed, std::int32_t s1, std::int32_t s2, const char *f1,
                     const char *f2, std::uint8_t e1, std::uint8_t e2, double factor) {
        TEasyLayoutMetric m;
        m.Mode = mode;
        m.FixedValue = fixed;
        m.Size1 = s1;
        m.Size2 = s2;
        m.FontName1 = QString::fromLatin1(f1);
        m.FontName2 = QString::fromLatin1(f2);
        m.IsEngravingFont1 = e1;
        m.IsEngravingFont2 = e2;
        m.Factor = factor;
        return m;
    };
    // The factor is applied last: the missing font falls back to 1400 and, times 2.0, gives 2800.
    // The mixed row is the mean of 1400 and 1200, and 350.5 goes to the even 350.
    const Case cases[] = {
        {"fixed", metric(0, 500, 0, 0, "", "", 0, 0, 1.5), 750},
        {"mean of sizes, halves to even", metric(1, 0, 300, 401, "", "", 0, 0, 1.0), 350},
        {"TrueType 10 mm", metric(2, 0, 1000, 1000, "Arial", "Arial", 0, 0, 1.0), 1200},
        {"TrueType 5 mm", metric(2, 0, 500, 500, "Arial", "Arial", 0, 0, 1.0), 600},
        {"below 1 mm as 1 mm", metric(2, 0, 80, 100, "Arial", "Arial", 0, 0, 1.0), 100},
        {"engraving without metrics", metric(2, 0, 1000, 1000, "Plain.QV2", "Plain.QV2", 1, 1, 1.0), 1400},
        {"engraving with metrics", metric(2, 0, 1000, 1000, "Own.QV2", "Own.QV2", 1, 1, 1.0), 1500},
        {"mixed", metric(2, 0, 1000, 1000, "Plain.QV2", "Arial", 1, 0, 1.0), 1300},
        {"missing engraving font", metric(2, 0, 1000, 1000, "Nowhere.QV2", "Nowhere.QV2", 1, 1, 2.0), 2800},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EvaluateLayoutMetric(c.m), c.expected) << c.name;
}

TEST_F(LineHeights, PrinterLineHeightIsCellPlusDescent)
{
    // 100 units are 1 mm. A 10 mm cell has a descent of 10 * 434 / 2288 = 1.9, rounded to 2, so 12
    // mm in all; at 1 mm the 0.19 rounds away and 100 remains.
    EXPECT_EQ(TrueTypeLineHeight(QStringLiteral("Arial"), 1000), 1200);
    EXPECT_EQ(TrueTypeLineHeight(QStringLiteral("Arial"), 1099), 1200); // whole millimetres
    EXPECT_EQ(TrueTypeLineHeight(QStringLiteral("Arial"), 0), 100);
    TLogFont f;
    f.FaceName = QStringLiteral("Arial");
    f.Height = 100;
    EXPECT_EQ(GetTextLineHeight(f), 100 + 19); // 434 / 2288 of the cell
    EXPECT_EQ(GetEngravingLineHeight(QStringLiteral("Own.QV2"), 2000), 3000);
    EXPECT_EQ(GetEngravingLineHeight(QStringLiteral("Plain.QV2"), 2000), 2800);
}
