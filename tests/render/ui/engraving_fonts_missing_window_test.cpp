/*
 * Checks the window that lists which fonts were replaced by which. Replacements are collected
 * first, and ShowIfNeeded then opens the window only if there are entries and holds the caller
 * until it is closed. The tests cover the lists, the override cursor around that call, and the
 * texts taken from the language files.
 */
#include "render/engraving_fonts_missing_window.h"
#include "i18n/language_test_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using namespace lx;

TEST(FontsMissingWin, ListsEachReplacementOnce)
{
    TFontsMissingWin w;
    EXPECT_EQ(w.windowTitle(), "Schriften nicht vorhanden ");
    EXPECT_FALSE(w.HasEntries());
    w.AddEngravingReplacement("Old.QV2", "Norm West 1L (1451-3).QV2");
    w.AddEngravingReplacement("Old.QV2", "Norm West 1L (1451-3).QV2");
    w.AddTrueTypeReplacement("Frutiger", "Arial");
    // The same pair was added twice but is listed once. ASSERT is used because the next line reads
    // the first item.
    ASSERT_EQ(w.EFFontListBox->count(), 1);
    EXPECT_EQ(w.EFFontListBox->item(0)->text(), "Old.QV2 => Norm West 1L (1451-3).QV2");
    EXPECT_EQ(w.TTFontListBox->count(), 1);
    EXPECT_TRUE(w.HasEntries());
    w.Clear();
    EXPECT_FALSE(w.HasEntries());
}

TEST(FontsMissingWin, ShowsWithTheNormalCursorAndGivesTheWaitCursorBack)
{
    TFontsMissingWin w;
    w.ShowIfNeeded(); // nothing to show: returns at once
    EXPECT_FALSE(w.isVisible());

    QApplication::setOverrideCursor(Qt::WaitCursor); // the job reader's
    w.AddEngravingReplacement("Old.QV2", "Helvet1.qv2");
    // Neither of the cursors expected here, so the check below fails if the timer never ran.
    Qt::CursorShape whileShown = Qt::BlankCursor;
    // Queued before the window opens, because ShowIfNeeded doesn't return until it is closed. The
    // timer fires in the window's event loop, notes the cursor and clicks OK.
    QTimer::singleShot(0, &w, [&] {
        whileShown = QApplication::overrideCursor()->shape();
        w.OKButton->click();
    });
    w.ShowIfNeeded();
    EXPECT_EQ(whileShown, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Takes back the cursor this test set, so later tests start without one.
    QApplication::restoreOverrideCursor();
}

namespace lx::test {
namespace {

class FontsMissingWinLanguage : public LanguageTest {};

// The window takes its texts from the language files and follows a switch.
TEST_F(FontsMissingWinLanguage, TranslatesAndFollowsTheLanguage)
{
    WriteFile("ENGLISH.INI", {"[GEN]", "178=&OK", "20000=Fonts not available", "20001=Replaced:",
                              "20002=TrueType fonts", "20003=Engraving fonts"});
    // Leaves out 178, 20001 and 20002 on purpose, to test the fallback to English.
    WriteFile("GERMAN.INI", {"[GEN]", "20000=Schriften nicht vorhanden", "20003=Gravurschriften"});
    UseLanguage(0);
    TFontsMissingWin w(store);
    EXPECT_EQ(w.windowTitle(), "Fonts not available");
    EXPECT_EQ(w.Label1->text(), "Replaced:");
    EXPECT_EQ(w.TTFontLabel->text(), "TrueType fonts");
    EXPECT_EQ(w.EFFontLabel->text(), "Engraving fonts");
    EXPECT_EQ(w.OKButton->text(), "&OK");

    store.PlainOptions().languageIndex = 1;
    // The window is already open to changes at this point: its texts must follow without a new one
    // being built.
    store.ApplyLanguage();
    EXPECT_EQ(w.windowTitle(), "Schriften nicht vorhanden");
    EXPECT_EQ(w.EFFontLabel->text(), "Gravurschriften");
    EXPECT_EQ(w.TTFontLabel->text(), "TrueType fonts"); // English where German has none
}

} // namespace
} // namespace lx::test
