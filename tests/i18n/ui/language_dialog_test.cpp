/*
 * Drives the language dialog the way a user does, through the store: SelectLanguage opens it,
 * waits for OK or Cancel and applies the choice. As that call blocks, each test first hands its
 * clicks to WhenOpen, which runs them from the dialog's event loop. The dialog also follows
 * ApplyLanguage, which renews its caption and tab titles.
 */
#include "i18n/language_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "i18n/language_test_folder.h"
#include "model/bm_job.h"

namespace lx::test {
namespace {

class LanguageDialogTest : public LanguageTest {
protected:
    // Built on the store of the base class, which therefore outlives it.
    LanguageDialog dialog{store};

    LanguageDialogTest()
    {
        WriteFile("ENGLISH.INI", {"[GEN]", "24500=Settings", "55=mm", "90=Untitled.qxf"});
        WriteFile("GERMAN.INI", {"[GEN]", "24500=Einstellungen", "55=mm", "90=Unbenannt.qxf"});
    }

    // Runs once the dialog is open.
    void WhenOpen(std::function<void()> action)
    {
        // A timer of zero fires once events are processed again, which is when SelectLanguage has
        // opened the dialog. It must be set before that call; the action has to close the dialog,
        // or SelectLanguage never returns.
        QTimer::singleShot(0, &dialog, [this, action] {
            ASSERT_TRUE(dialog.isVisible());
            action();
        });
    }
};

TEST_F(LanguageDialogTest, ChoosingGermanAppliesIt)
{
    // Opens the files and gives the dialog its English texts, so that the change to German can be
    // seen afterwards.
    store.ApplyLanguage();
    EXPECT_EQ(dialog.windowTitle(), "Language");
    EXPECT_EQ(dialog.PageControl1->tabText(0), "Settings");

    WhenOpen([this] {
        EXPECT_TRUE(dialog.BritainButton->isChecked());
        dialog.GermanyButton->click();
        dialog.OKButton->click();
    });
    EXPECT_TRUE(store.SelectLanguage());
    EXPECT_EQ(store.PlainOptions().languageIndex, 1);
    EXPECT_EQ(dialog.windowTitle(), "Sprache");
    EXPECT_EQ(dialog.PageControl1->tabText(0), "Einstellungen");
}

TEST_F(LanguageDialogTest, EscapeAndCancelChangeNothing)
{
    CurrentJob = std::make_unique<TBMJob>();
    CurrentJob->FileName = "/jobs/door.qxf";
    CurrentJob->UnitName = "cm";
    store.PlainOptions().languageIndex = 7;
    // Both rounds use the same dialog. The second finds Danish checked again, so the German choice
    // dropped in the first has left nothing behind.
    for (bool escape : {true, false}) {
        WhenOpen([this, escape] {
            EXPECT_TRUE(dialog.DanishButton->isChecked());
            // Picks another language first, so that there is a choice to throw away.
            dialog.GermanyButton->click();
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.CancelButton->click();
        });
        EXPECT_FALSE(store.SelectLanguage());
        EXPECT_EQ(store.PlainOptions().languageIndex, 7);
        EXPECT_EQ(CurrentJob->UnitName, "cm");
    }
}

TEST_F(LanguageDialogTest, ButtonsAsDesigned)
{
    const auto buttons = dialog.LanguageButtons();
    // In the order of the language indexes: 3 (Polish) and 4 (French) cannot be clicked.
    const bool enabled[] = {true, true, true, false, false, true, true, true};
    for (int i = 0; i < LanguageCount; ++i)
        EXPECT_EQ(buttons[i]->isEnabled(), enabled[i]) << i;
    EXPECT_FALSE(dialog.SpainButton->isEnabled());
    EXPECT_FALSE(dialog.RadioButton2->isEnabled());
    // No language has been applied yet, so the button still has its built-in German text.
    EXPECT_EQ(dialog.CancelButton->text(), "&Abbrechen");

    // Polish can only come from the settings file; the dialog shows it and keeps it.
    store.PlainOptions().languageIndex = 3;
    WhenOpen([this] {
        // A disabled button can still be the checked one, and OK then returns its index unchanged.
        EXPECT_TRUE(dialog.PolishButton->isChecked());
        dialog.OKButton->click();
    });
    EXPECT_TRUE(store.SelectLanguage());
    EXPECT_EQ(store.PlainOptions().languageIndex, 3);
}

// A language is offered under its own name, never a country's, and the
// window's caption is the word for "language" in the language in use.
TEST_F(LanguageDialogTest, LanguagesByTheirOwnNames)
{
    const char *const names[] = {"English", "Deutsch", "Nederlands", "Polski",
                                 "Fran\u00E7ais", "Italiano", "Svenska", "Dansk"};
    const auto buttons = dialog.LanguageButtons();
    // The ampersands only mark shortcut letters, so they are taken out before comparing.
    for (int i = 0; i < LanguageCount; ++i)
        EXPECT_EQ(buttons[i]->text().remove(u'&'), QString::fromUtf8(names[i])) << i;
    EXPECT_EQ(dialog.SpainButton->text().remove(u'&'), QStringLiteral("Espa\u00F1ol"));

    const struct {
        int index;
        const char *caption;
    } captions[] = {{0, "Language"}, {1, "Sprache"}, {2, "Taal"}, {5, "Lingua"}, {6, "Spr\u00E5k"}, {7, "Sprog"}};
    // The test's files hold no word for the caption, and languages such as 2 have no file at all,
    // yet each caption must be right.
    for (const auto &c : captions) {
        store.PlainOptions().languageIndex = c.index;
        store.ApplyLanguage();
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.caption)) << c.index;
    }
}

} // namespace
} // namespace lx::test
