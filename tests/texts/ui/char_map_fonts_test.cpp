// The character map's font choice: the program's TrueType font list, each
// family once, with "Arial" chosen or the family Arial is drawn with; the
// list is asked for when the map is first shown, not when it is made.
#include <QComboBox>
#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "render/truetype_face.h"
#include "render/truetype_font_list.h"
#include "support/font_list_fonts.h"
#include "texts/char_map_widget.h"

namespace lx::test {
namespace {

TEST(CharMapFonts, TheFontChoiceOffersEachFamilyOnceWithArialChosen)
{
    if (!FontListFonts::Available())
        GTEST_SKIP() << "Liberation Sans is not installed";
    QTemporaryDir dir;
    FontListFonts fonts;
    QString why;
    ASSERT_TRUE(fonts.Install(dir.path(), why)) << why.toStdString();
    TCharMapPanel map;
    EXPECT_EQ(map.CharmapFontComboBox->count(), 0);
    map.show();
    QStringList items;
    for (int i = 0; i < map.CharmapFontComboBox->count(); ++i)
        items << map.CharmapFontComboBox->itemText(i);
    EXPECT_EQ(items.count(fonts.Family), 1) << items.join(u'|').toStdString();
    EXPECT_FALSE(items.contains(fonts.MemoryFamily));
    EXPECT_EQ(items, TrueTypeFontList());
    const QString arial = items.contains(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                                                                  : MatchTrueTypeFont(QStringLiteral("Arial"), 0).Family;
    EXPECT_EQ(map.CharmapFontComboBox->currentText(), arial);
    // Shown again, the list stays as it is.
    map.hide();
    map.show();
    EXPECT_EQ(map.CharmapFontComboBox->count(), items.size());
}

TEST(CharMapFonts, BuildingTheMapBeforeItIsShownListsTheFontsFirst)
{
    TCharMapPanel map;
    map.BuildCharMap();
    ASSERT_GT(map.CharmapFontComboBox->count(), 0);
    ASSERT_GT(map.Model->rowCount(), 0);
    const QFont drawn = map.Model->data(map.Model->index(0, 0), Qt::FontRole).value<QFont>();
    EXPECT_EQ(drawn.family(), map.CharmapFontComboBox->currentText());
}

} // namespace
} // namespace lx::test
