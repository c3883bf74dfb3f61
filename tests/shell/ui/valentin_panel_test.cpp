// The Valentin label printer in the running program: the device button of
// the print panel, the RV2 tab's three buttons and the set-up of the
// printer-script mode, in English and German.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "printers/rv2_test_dialog.h"
#include "printers/valentin_property_dialog.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::OnModal;

namespace {

class ValentinPanel : public test::ShellTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = "[PROGRAM]\r\nNEWDLG=0\r\nSHOWMATERIALLAYOUTSETUP=0\r\nLANGUAGE=" + QByteArray::number(GetParam()) + "\r\n";
    }
    bool German() const { return GetParam() == 2; }
    void Shot(QWidget *w, const QString &name) const
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty())
            w->window()->grab().save(QDir(dir).filePath(name + (German() ? QStringLiteral("-de.png") : QStringLiteral("-en.png"))));
    }
};

TEST_P(ValentinPanel, DeviceButtonTabAndSetUp)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->resize(1400, 900);
    form->show();
    const std::size_t boxesAtStart = notifier.count();

    auto *device = qobject_cast<QAbstractButton *>(form->Component(QStringLiteral("PrintValentinButton")));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->text(), German() ? QStringLiteral("&Drucken Omega") : QStringLiteral("&Print Omega"));
    EXPECT_TRUE(device->isEnabled());
    device->click();
    EXPECT_EQ(CurrentJob->OutputMode, OutputMode::PrinterScript);
    EXPECT_TRUE(device->isChecked());

    // The RV2 tab with its three buttons.
    auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("PrintOutputControl")));
    QWidget *page = qobject_cast<QWidget *>(form->Component(QStringLiteral("RVPrintingPage")));
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(page, nullptr);
    form->RunCommand(QStringLiteral("TextListViewShared"));
    tabs->setCurrentWidget(page);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(page)), QStringLiteral("RV2"));
    auto *send = qobject_cast<QPushButton *>(form->Component(QStringLiteral("SendFileToPrinterButton")));
    auto *print = qobject_cast<QPushButton *>(form->Component(QStringLiteral("RV_Print_Button")));
    auto *test = qobject_cast<QPushButton *>(form->Component(QStringLiteral("RV_Test_Button")));
    ASSERT_TRUE(send && print && test);
    EXPECT_EQ(send->text(), German() ? QStringLiteral("Datei übertragen") : QStringLiteral("Send file"));
    EXPECT_EQ(test->text(), German() ? QStringLiteral("Testfunktionen") : QStringLiteral("Test functions"));
    QTest::qWait(50);
    Shot(page, QStringLiteral("rv2-tab"));
    tabs->setCurrentWidget(device->parentWidget());
    QTest::qWait(50);
    Shot(page, QStringLiteral("rv2-device"));
    tabs->setCurrentWidget(page);

    // "Testfunktionen" opens the test window.
    bool tested = false;
    OnModal<TRV2TestDlg>([&](TRV2TestDlg *d) {
        tested = true;
        d->OKButton->click();
    });
    test->click();
    EXPECT_TRUE(tested);

    // The printer-settings command in mode 3 is the Valentin properties.
    bool setUp = false;
    OnModal<TValentinPropertyDlg>([&](TValentinPropertyDlg *d) {
        setUp = true;
        d->ContrastEdit->setText(QStringLiteral("77"));
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("PrinterSetup"));
    EXPECT_TRUE(setUp);
    EXPECT_NE(CurrentJob->ValentinSettings.Contrast, 77);
    EXPECT_EQ(notifier.count(), boxesAtStart) << notifier.last().text.toStdString();

    // "Datei übertragen" asks for the file and sends it; the job's printer
    // is no queue here (or no print server runs), so the raw output says so.
    const QString file = root.filePath(QStringLiteral("data/send.prn"));
    Write(file, "raw bytes");
    fileDialogs.choose(file);
    send->click();
    ASSERT_EQ(notifier.count(), boxesAtStart + 1);
    const QString said = notifier.last().text;
    EXPECT_TRUE(said == Text(98250) || said.startsWith(Text(98259))) << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, ValentinPanel, ::testing::Values(1, 2));

} // namespace
