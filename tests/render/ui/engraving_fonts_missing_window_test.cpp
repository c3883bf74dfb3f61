#include "render/engraving_fonts_missing_window.h"

#include <gtest/gtest.h>

#include <QApplication>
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
    Qt::CursorShape whileShown = Qt::BlankCursor;
    QTimer::singleShot(0, &w, [&] {
        whileShown = QApplication::overrideCursor()->shape();
        w.OKButton->click();
    });
    w.ShowIfNeeded();
    EXPECT_EQ(whileShown, Qt::ArrowCursor);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
}
