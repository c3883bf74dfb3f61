/*
 * Both tests work on an about box that is never opened: Fill puts program-wide state, such as the
 * edition and the device mask, and the branding files of the program folder into the widgets,
 * which are then read directly. Fill returns false when it fails, and it can be called again on
 * the same dialog after the state or the files have changed.
 */
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QHeaderView>

#include "shell/about_dialog.h"
#include "shell/edition.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::ShellTest;

TEST_F(ShellTest, AboutBoxShowsTheOfferedDevicesAndTheDriverList)
{
    LanguagePropertyDialog().OpenLanguageFiles();
    TAboutDlg about;
    about.Translate();
    EditionState = 1;
    // 30 is binary 11110 and shows all four pictures; 3, binary 00011, shows none, so bits 0 and 1
    // alone bring up no picture.
    OutputDeviceMask = 30;
    ASSERT_TRUE(about.Fill());
    // isVisibleTo tells whether the widget would be seen if the dialog were, so it works although
    // the dialog stays closed.
    for (QWidget *picture : {about.PrinterImage, about.EngraverImage, about.LaserImage, about.PagePrinterImage})
        EXPECT_TRUE(picture->isVisibleTo(&about)) << picture->objectName().toStdString();
    EXPECT_EQ(about.Label1->text(), QStringLiteral("LUDEX PROFESSIONAL"));
    EXPECT_EQ(about.Label3->text(), QStringLiteral("Version 2.70"));
    EXPECT_EQ(about.PrinterDriverStringGrid->rowCount(), 3);
    EXPECT_EQ(about.PrinterDriverStringGrid->horizontalHeaderItem(3)->text(), Text(14016));
    EXPECT_EQ(about.PrinterDriverStringGrid->item(2, 0)->text(), QStringLiteral("KVLD"));
    EXPECT_EQ(about.PrinterDriverStringGrid->columnWidth(3), 500);
    EXPECT_FALSE(about.RegionLabel->isVisibleTo(&about));
    EXPECT_EQ(about.CloseButton->text(), Text(14006));

    OutputDeviceMask = 3;
    ASSERT_TRUE(about.Fill());
    for (QWidget *picture : {about.PrinterImage, about.EngraverImage, about.LaserImage, about.PagePrinterImage})
        EXPECT_FALSE(picture->isVisibleTo(&about)) << picture->objectName().toStdString();
    OutputDeviceMask = 30;
}

TEST_F(ShellTest, AboutBoxEditionPagesAndBranding)
{
    TAboutDlg about;
    about.SelectEditionPage(2);
    EXPECT_EQ(about.OEMPageControl->currentWidget(), about.OEM2);
    about.SelectEditionPage(5);
    EXPECT_EQ(about.OEMPageControl->currentWidget(), about.OEM2) << "other values change nothing";
    about.SelectEditionPage(0);
    EXPECT_EQ(about.OEMPageControl->currentWidget(), about.OEM0);

    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QDir(programDir).filePath(QStringLiteral("BM5.BMP")), "BMP"));
    // No LOGO entry here: the picture appears with just BM5.BMP in the program folder.
    Write(QDir(programDir).filePath(QStringLiteral("OEM.INF")), "[OEMINF]\r\nREGION=Region Nord\r\nHINT=Fachhandel\r\n");
    ASSERT_TRUE(about.Fill());
    EXPECT_TRUE(about.RegionLabel->isVisibleTo(&about));
    EXPECT_EQ(about.RegionLabel->text(), QStringLiteral("Region Nord"));
    EXPECT_TRUE(about.OEMImage->isVisibleTo(&about));
    EXPECT_EQ(about.OEMImage->toolTip(), QStringLiteral("Fachhandel"));

    // A logo that cannot be loaded ends the command with an error.
    Write(QDir(programDir).filePath(QStringLiteral("OEM.INF")), "[OEMINF]\r\nREGION=Region Nord\r\nLOGO=missing.bmp\r\n");
    // Cleared so that the count covers the messages of the next Fill alone.
    notifier.clear();
    EXPECT_FALSE(about.Fill());
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
}
