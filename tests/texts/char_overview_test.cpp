#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "render/engraving_font.h"
#include "texts/char_overview.h"

using namespace lx;

namespace {

// A small font of the font writer: three glyphs with strokes (A, Omega,
// and a private-use code), a space with an advance only.
QString WriteSmallFont(const QTemporaryDir &dir, const QString &name)
{
    TEngravingFontV2 f;
    f.UnitsPerEm = 1000;
    f.MajorVersion = 4;
    for (char16_t code : {u'A', u'\u03A9', u'\uE000'}) {
        f.SetGlyphMetrics(code, 600, 0);
        f.AddStroke(code, 2, 0, 0);
        f.AddStroke(code, 6, 600, 1000);
    }
    f.SetGlyphMetrics(u' ', 400, 0);
    const QString path = QDir(dir.path()).filePath(name);
    QString error;
    EXPECT_TRUE(SaveQv2File(f, path, Qv2Version::V42, &error)) << error.toStdString();
    return path;
}

TEST(CharOverview, TrueTypeListsEveryCodeFromSpaceOn)
{
    TCharOverview o;
    o.TrueTypeMode = true;
    o.FontName = QStringLiteral("DejaVu Sans");
    ASSERT_TRUE(o.Load({}, {}));
    EXPECT_EQ(o.CharCount(), 65503);
    EXPECT_EQ(o.RowCount(), 7279);
    EXPECT_EQ(o.CharAt(0, 0), 0x20);
    EXPECT_EQ(o.CharAt(8, 0), 0x28);
    EXPECT_EQ(o.CharAt(0, 1), 0x29);
    EXPECT_EQ(o.CharAt(0, 7278), 0xFFFE);
    // The last row holds one entry; the cells after it are empty.
    EXPECT_EQ(o.CharAt(1, 7278), -1);
    EXPECT_EQ(o.CharAt(0, 7279), -1);
    EXPECT_EQ(o.CharAt(9, 0), -1);
}

TEST(CharOverview, DoubleClickPastTheEndChangesNothing)
{
    TCharOverview o;
    o.TrueTypeMode = true;
    ASSERT_TRUE(o.Load({}, {}));
    EXPECT_TRUE(o.Pick(1, 7)); // 0x20 + 9 * 7 + 1
    EXPECT_TRUE(o.Pick(0, 7278));
    EXPECT_EQ(o.SelectedText, QString(QChar(0x20 + 64)) + QChar(0xFFFE));
    EXPECT_FALSE(o.Pick(5, 7278));
    EXPECT_FALSE(o.Pick(-1, 0));
    EXPECT_EQ(o.SelectedText.size(), 2);
}

TEST(CharOverview, EngravingFontListsExactlyItsGlyphs)
{
    QTemporaryDir dir;
    WriteSmallFont(dir, QStringLiteral("Small.QV2"));
    TCharOverview o;
    o.FontName = QStringLiteral("small.qv2"); // typed in another case
    ASSERT_TRUE(o.Load(dir.path(), {QStringLiteral("Other.QV2"), QStringLiteral("Small.QV2")}));
    EXPECT_EQ(o.CharCount(), 3);
    EXPECT_EQ(o.RowCount(), 1);
    EXPECT_EQ(o.CharAt(0, 0), 'A');
    EXPECT_EQ(o.CharAt(1, 0), 0x03A9);
    EXPECT_EQ(o.CharAt(2, 0), 0xE000);
    EXPECT_EQ(o.CharAt(3, 0), -1);
    ASSERT_NE(o.Font(), nullptr);
    o.Release();
    EXPECT_EQ(o.CharCount(), 0);
    EXPECT_EQ(o.Font(), nullptr);
}

// Only fonts of the list, and only inside the font folder, are opened.
TEST(CharOverview, ATypedNameNeverBecomesAPath)
{
    QTemporaryDir fonts;
    QTemporaryDir outside;
    WriteSmallFont(outside, QStringLiteral("Small.QV2"));
    const QString escaping = QStringLiteral("../") + QDir(outside.path()).dirName() + QStringLiteral("/Small.QV2");
    ASSERT_TRUE(QFile::exists(QDir(fonts.path()).filePath(escaping)));
    const QString absolute = QDir(outside.path()).filePath(QStringLiteral("Small.QV2"));
    struct Case {
        QString typed;
        QStringList known;
    } cases[] = {
        {escaping, {QStringLiteral("Small.QV2")}},
        {absolute, {QStringLiteral("Small.QV2")}},
        {escaping, {escaping}},  // a list entry with a folder in it
        {QStringLiteral("Small.QV2"), {QStringLiteral("Small.QV2")}}, // listed, but not in the folder
    };
    for (const Case &c : cases) {
        TCharOverview o;
        o.FontName = c.typed;
        QString error;
        EXPECT_FALSE(o.Load(fonts.path(), c.known, &error)) << c.typed.toStdString();
        EXPECT_EQ(o.CharCount(), 0);
        EXPECT_EQ(o.Font(), nullptr);
    }
}

} // namespace
