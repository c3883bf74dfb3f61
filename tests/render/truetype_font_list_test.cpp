// The TrueType font list every font box offers: each family once under its
// own name, and only families the painter draws.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QMap>
#include <QPainterPath>
#include <QSet>
#include <QTemporaryDir>

#include "render/truetype_face.h"
#include "render/truetype_font_list.h"
#include "render/truetype_text_painter.h"
#include "support/font_list_fonts.h"

using namespace lx;
using namespace lx::test;

namespace {

TEST(TrueTypeFontList, EachFamilyOnceWithAllItsStylesAndOnlyFamiliesThatDraw)
{
    if (!FontListFonts::Available())
        GTEST_SKIP() << "Liberation Sans is not installed";
    QTemporaryDir dir;
    FontListFonts fonts;
    QString why;
    ASSERT_TRUE(fonts.Install(dir.path(), why)) << why.toStdString();

    const QStringList list = TrueTypeFontList();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.count(fonts.Family), 1) << list.join(u'|').toStdString();
    EXPECT_FALSE(list.contains(fonts.MemoryFamily)) << "listed by the database, but no file holds it";

    QStringList sorted = list;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(list.join(u'|').toStdString(), sorted.join(u'|').toStdString());
    QSet<QString> seen;
    for (const QString &family : list) {
        SCOPED_TRACE(family.toStdString());
        EXPECT_FALSE(seen.contains(family.toCaseFolded())) << "offered twice";
        seen.insert(family.toCaseFolded());
        EXPECT_FALSE(family.contains(u'[')) << "a foundry in the name";
        // The matching gives the name back, and the painter draws it.
        EXPECT_TRUE(MatchTrueTypeFont(family, 0).Families.contains(family, Qt::CaseInsensitive));
        const TTrueTypeTextFont font(family, 0, 1000);
        ASSERT_TRUE(font.Valid());
        QPainterPath path;
        font.AddText(path, QStringLiteral("MA"), 0, 1000, 0);
        EXPECT_GT(path.boundingRect().height(), 500);
    }

    // The one entry reaches the styles of both foundries' files.
    const TTrueTypeMatch regular = MatchTrueTypeFont(fonts.Family, 0);
    const TTrueTypeMatch bold = MatchTrueTypeFont(fonts.Family, 1);
    EXPECT_EQ(regular.File, fonts.RegularFile);
    EXPECT_EQ(bold.File, fonts.BoldFile);
    EXPECT_FALSE(bold.Embolden);
}

// Names from the database that are no family of their own, or come twice.
TEST(TrueTypeFontList, NamesNoFontGoesByAreLeftOutAndSpellingsMerged)
{
    if (!FontListFonts::Available())
        GTEST_SKIP() << "Liberation Sans is not installed";
    struct Case {
        const char *name;
        bool draws;
    };
    const Case cases[] = {
        {"Liberation Sans", true},
        {"Liberation Sans [1ASC]", true},
        {"liberation sans", true},
        {"Sans Serif", false},  // a generic name, drawn with some other family
        {"Nirgends Sans 4711", false},
        {"", false},
        {"  ", false},
    };
    QStringList names;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrueTypeFamilyDraws(QString::fromLatin1(c.name)), c.draws);
        names << QString::fromLatin1(c.name);
    }
    names << QStringLiteral("Liberation Serif") << QStringLiteral("Liberation Sans [XXXX]");
    const QStringList expected{QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif")};
    if (!TrueTypeFamilyDraws(QStringLiteral("Liberation Serif")))
        GTEST_SKIP() << "Liberation Serif is not installed";
    EXPECT_EQ(TrueTypeFontList(names).join(u'|').toStdString(), expected.join(u'|').toStdString());
}

// A name kept with its foundry, in the form the screen's font database
// gives it ("D050000L [URW ]", the foundry as fontconfig stores it, space
// and all), finds that foundry's file of the family; a foundry that does not
// make the family still finds the family.
TEST(TrueTypeFontList, AStoredNameWithAFoundryFindsItsFamily)
{
    QMap<QString, QStringList> foundries; // family -> the names the database gives it
    for (const QString &name : QFontDatabase::families()) {
        QString foundry;
        const QString family = TrueTypeFamilyOfName(name, &foundry);
        if (!foundry.isEmpty())
            foundries[family] << name;
    }
    if (foundries.isEmpty())
        GTEST_SKIP() << "no family comes from several foundries here";
    QString otherFoundry;
    for (auto it = foundries.cbegin(); it != foundries.cend(); ++it) {
        QStringList files;
        for (const QString &name : it.value()) {
            SCOPED_TRACE(name.toStdString());
            const TTrueTypeMatch m = MatchTrueTypeFont(name, 0);
            EXPECT_TRUE(m.Families.contains(it.key(), Qt::CaseInsensitive)) << m.Family.toStdString();
            EXPECT_FALSE(files.contains(m.File)) << "two foundries, one file: " << m.File.toStdString();
            files << m.File;
            TrueTypeFamilyOfName(name, &otherFoundry);
        }
    }
    // DejaVu Sans kept with a foundry that makes other families only.
    if (MatchTrueTypeFont(QStringLiteral("DejaVu Sans"), 0).Family != QLatin1String("DejaVu Sans"))
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const QString name = QStringLiteral("DejaVu Sans [%1]").arg(otherFoundry);
    const TTrueTypeMatch m = MatchTrueTypeFont(name, 0);
    EXPECT_EQ(m.Family, QStringLiteral("DejaVu Sans")) << name.toStdString();
    EXPECT_EQ(m.File, MatchTrueTypeFont(QStringLiteral("DejaVu Sans"), 0).File);
}

// The font boxes show a name kept with its foundry as its family.
TEST(TrueTypeFontList, AFontBoxFindsTheFamilyOfANameWithAFoundry)
{
    const QStringList items{QStringLiteral("C059"), QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans")};
    struct Case {
        const char *name;
        int index;
    };
    const Case cases[] = {
        {"DejaVu Sans", 1}, {"dejavu sans", 1},    {"C059 [UKWN]", 0}, {"Nimbus Sans [URW ]", 2},
        {"Nimbus Roman [urw]", -1}, {"", -1}, {"[UKWN]", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FontListIndex(items, QString::fromLatin1(c.name)), c.index) << c.name;
}

} // namespace
