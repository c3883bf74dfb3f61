// The font lists of the program's windows: the engraving fonts in the order
// the object-properties window keeps them (".QV2" files, then ".ZVF"), and
// each TrueType family once.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include "render/truetype_font_list.h"
#include "settings/object_defaults_dialog.h"
#include "shell_fixture.h"
#include "support/font_list_fonts.h"

namespace lx::test {
namespace {

QStringList Items(const QComboBox &box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

TEST_F(ShellTest, ObjectDefaultsOfferTheEngravingFontsInTheirOrderAndEachFamilyOnce)
{
    if (!FontListFonts::Available())
        GTEST_SKIP() << "Liberation Sans is not installed";
    QTemporaryDir fontDir;
    FontListFonts fonts;
    QString why;
    ASSERT_TRUE(fonts.Install(fontDir.path(), why)) << why.toStdString();
    // A ".ZVF" file sorts first by name but comes after the ".QV2" files.
    const QDir engraving(root.filePath(QStringLiteral("engraving")));
    ASSERT_TRUE(engraving.mkpath(QStringLiteral(".")));
    const QString shipped = QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(QStringLiteral("fonts/Helvet1.qv2"));
    for (const char *name : {"c.QV2", "b.QV2"})
        ASSERT_TRUE(QFile::copy(shipped, engraving.filePath(QLatin1String(name))));
    Write(engraving.filePath(QStringLiteral("a.ZVF")), QByteArray());
    settings.prepend("QUVIAN=" + engraving.path().toUtf8() + "\r\n");
    auto form = Start();
    ASSERT_TRUE(form);

    QStringList engravingItems, trueTypeItems;
    bool opened = false;
    OnModal<TStandardWin>([&](TStandardWin *w) {
        opened = true;
        w->EngraveFontButton->click();
        engravingItems = Items(*w->FontComboBox);
        w->TrueTypeSpeedButton->click();
        trueTypeItems = Items(*w->FontComboBox);
        w->reject();
    });
    form->RunCommand(QStringLiteral("ObjectDefaults"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(engravingItems, (QStringList{"b.QV2", "c.QV2", "a.ZVF"}));
    EXPECT_EQ(trueTypeItems.count(fonts.Family), 1) << trueTypeItems.join(u'|').toStdString();
    EXPECT_FALSE(trueTypeItems.contains(fonts.MemoryFamily));
    EXPECT_EQ(trueTypeItems, TrueTypeFontList());
}

// Each program run reads the engraving fonts of its own font folder: a run
// after another one (the window tests run in one process) does not offer the
// fonts of a folder the earlier run had, long gone.
TEST_F(ShellTest, EachRunOffersTheEngravingFontsOfItsOwnFolder)
{
    const QString shipped = QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(QStringLiteral("fonts/Helvet1.qv2"));
    const QByteArray base = settings;
    QStringList offered;
    for (const char *folder : {"erste", "zweite"}) {
        const QDir engraving(root.filePath(QLatin1String(folder)));
        ASSERT_TRUE(engraving.mkpath(QStringLiteral(".")));
        ASSERT_TRUE(QFile::copy(shipped, engraving.filePath(QLatin1String(folder) + QStringLiteral(".QV2"))));
        settings = "QUVIAN=" + engraving.path().toUtf8() + "\r\n" + base;
        auto form = Start();
        ASSERT_TRUE(form);
        offered.clear();
        OnModal<TStandardWin>([&](TStandardWin *w) {
            w->EngraveFontButton->click();
            offered = Items(*w->FontComboBox);
            w->reject();
        });
        form->RunCommand(QStringLiteral("ObjectDefaults"));
        EXPECT_EQ(offered, QStringList{QLatin1String(folder) + QStringLiteral(".QV2")}) << folder;
        form.reset();
        ResetAllServices();
    }
}

} // namespace
} // namespace lx::test
