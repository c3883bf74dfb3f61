#include "printers/progress_dialog.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace lx::test {
namespace {

TEST(ProgressDialogTest, StartShowsTheRunAndCancelAsksItToStop)
{
    TLanguagePropertyDialog store;
    TProgressDlg dialog(store);
    EXPECT_FALSE(dialog.isModal());
    dialog.SetAction(QStringLiteral("alt"));
    dialog.Start(0, 3, QStringLiteral("Druck wird erstellt ..."), QStringLiteral("Druckausgabe"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Druckausgabe"));
    EXPECT_EQ(dialog.HeadLineLabel->text(), QStringLiteral("Druck wird erstellt ..."));
    EXPECT_TRUE(dialog.ActionLabel->text().isEmpty());
    EXPECT_EQ(dialog.ProgressBar->maximum(), 3);
    dialog.SetPosition(dialog.GetPosition() + 1);
    EXPECT_EQ(dialog.GetPosition(), 1);
    dialog.SetPosition(9); // clipped by the bar
    EXPECT_EQ(dialog.GetPosition(), 3);
    EXPECT_FALSE(dialog.CancelRequested());

    QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
    EXPECT_TRUE(dialog.CancelRequested());
    // The next run starts afresh; Escape asks to stop as well.
    dialog.Start(0, 0, QStringLiteral("h"), QStringLiteral("c"));
    EXPECT_FALSE(dialog.CancelRequested());
    EXPECT_EQ(dialog.GetPosition(), 0);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.CancelRequested());
    EXPECT_TRUE(dialog.isVisible());
    dialog.CloseProgress();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace lx::test
