// "Automatische Jobkonvertierung" in both languages over a socat
// pseudo-terminal pair: processing started from the AUTOJOB settings, the
// test label on the far end with its confirmation, "Convert" into a chosen
// file, stop bits "1,5" refused with the window still usable, the settings
// stored and "Beenden" closing the port. With LUDEX_SHOT_DIR set, each tab
// is saved as a picture.
#include "autojob/serial_conversion_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

#include "editor_test_job.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "autojob/pty_pair.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// The pseudo-terminal pair has two ends: the dialog opens a under the name COM1, and the tests act
// as the other device on b. Printing is replaced by a counter, and messages land in the notifier.
// Parameter 1 is German, 0 English.
class SerialDialogTest : public PtyPair, public ::testing::WithParamInterface<int> {
protected:
    TLanguagePropertyDialog store;
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;
    std::unique_ptr<TAutoJobSerialDlg> dialog;
    int outputs = 0;

    void SetUp() override
    {
        PtyPair::SetUp();
        // A skip or a fatal failure in the base set-up only leaves that function. Without this
        // check the rest would go on without a working pair of ports.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *d : {"program", "config", "data"})
            QDir().mkpath(dir.filePath(QLatin1String(d)));
        SetProgramDirOverride(dir.filePath(QStringLiteral("program")));
        SetUserConfigDirOverride(dir.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(dir.filePath(QStringLiteral("data")));
        // The language files come from the real program folder, although the program directory
        // override points to an empty one under the test's own folder.
        store.PlainOptions().programFolder = QStringLiteral(LUDEX_PROGRAM_DIR);
        store.PlainOptions().languageIndex = GetParam();
        store.OpenLanguageFiles();
        NewEditor(10000, 10000);
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        // The port settings are put in before the dialog is constructed on these options.
        options->AutoJobSerialPort = Settings();
        dialog = std::make_unique<TAutoJobSerialDlg>(*options, store);
        // Only COM1 is redirected; any other port name is passed on as it is.
        dialog->DeviceForPort = [this](const QString &port) { return port == QLatin1String("COM1") ? a : port; };
        dialog->Conversion().Output = [this] {
            ++outputs;
            return OutputResult::Done;
        };
    }
    void TearDown() override
    {
        // The order matters. The dialog was built on the options and the store, so it goes first.
        // The global pointer is cleared before the options are freed and never points to a dead
        // object. The overrides hold for the whole process and would otherwise reach later tests.
        // The terminal pair is taken down last, when nothing uses the port any more.
        dialog.reset();
        ProgramOptions = nullptr;
        options.reset();
        ResetEditor();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
        PtyPair::TearDown();
    }
    void Shot(const QString &name)
    {
        const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(
                QStringLiteral("serial-%1-%2.png").arg(name, GetParam() == 1 ? "de" : "en")));
    }
};

TEST_P(SerialDialogTest, ReceivesPrintsAndSendsOverThePort)
{
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), store.GetText(38400));
    EXPECT_EQ(dialog->StopBitsComboBox->currentText(), QStringLiteral("1"));
    dialog->StartButton->click();
    ASSERT_TRUE(dialog->Conversion().IsOpen());
    EXPECT_TRUE(dialog->WaitingLabel->isVisible());
    // The lines are written from a second thread, so that the main thread can run the event loop
    // while they arrive.
    std::thread sender = Sender(b, {"Sl1;0.0,0.0,18.0,21.0,50.0,50.0,1\r\n", "T1,5,0,5,3;Probe\r\n"}, 300);
    ASSERT_TRUE(PumpUntil([&] { return outputs > 0; }, 10000));
    sender.join();
    // Two lines were received but make up one label, so there is one output and not one per line.
    EXPECT_EQ(outputs, 1);
    // The 50.0 of the first line arrives as 5000, a factor of 100. The editor was created with
    // 10000, so the value must come from the received data.
    EXPECT_EQ(CurrentJob->Plate().Width, 5000);
    EXPECT_TRUE(dialog->SerialStatusMemo->toPlainText().contains(QStringLiteral("T1,5,0,5,3;Probe")));
    Shot(QStringLiteral("receive"));

    // The test label: 17 bytes on the far end, then the confirmation.
    QByteArray got;
    // The reader is started before the click, so it is already waiting when the label is sent.
    std::thread reader = Receiver(b, 17, 10000, &got);
    dialog->PageControl->setCurrentIndex(3);
    dialog->TestLabelButton2->click();
    ASSERT_TRUE(PumpUntil([&] { return notifier.count() == 1; }, 10000));
    reader.join();
    // The literal is split after \x01 because F is a hexadecimal digit and would be read as part
    // of the escape. The length is 1 + 15 + 1 = 17 bytes, the number the reader waits for.
    EXPECT_EQ(got, QByteArray("\x01" "FF----r--------\x17"));
    EXPECT_EQ(notifier.last().text, store.GetText(45082));
    Shot(QStringLiteral("printer"));

    // "Simulieren" of a bad line: the message, nothing output.
    dialog->PageControl->setCurrentIndex(0);
    dialog->SerialStatusMemo->setPlainText(QStringLiteral("D 1,x"));
    dialog->SimulatePrintButton->click();
    // The first message was the confirmation of the test label, the second belongs to the bad
    // line.
    EXPECT_EQ(notifier.count(), 2u);
    EXPECT_EQ(outputs, 1);
}

TEST_P(SerialDialogTest, ConvertWritesTheChosenFile)
{
    dialog->show();
    dialog->PageControl->setCurrentIndex(2);
    dialog->TextMemo->setPlainText(QStringLiteral("O R\nT1,2,0,5,3;A"));
    const QString file = dir.filePath(QStringLiteral("label.txt"));
    // Takes the place of the save dialog and returns the path under the test's folder.
    dialog->AskSaveFileName = [&] { return file; };
    Shot(QStringLiteral("send"));
    dialog->ConvertButton->click();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each record stands between the bytes 01 and 17 and ends with a line break. In the text
    // record the leading 1 and 2 of "T1,2" appear as 200;100, swapped and multiplied by 100, and
    // the "A" after the semicolon becomes the content in BM[1].
    EXPECT_EQ(f.readAll(), QByteArray("\x01" "FCDN--r1-------\x17\r\n\x01" "FCMRA-r0-------\x17\r\n"
                                      "\x01" "AM[1]200;100;1;5;0;5;300;150;24;7;\x17\r\n\x01" "BM[1]A\x17\r\n"
                                      "\x01" "FBBA--r00001---\x17\r\n\x01" "FBC---r1-------\x17\r\n"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, store.GetText(45086));
}

TEST_P(SerialDialogTest, StopBitsOneAndAHalfAreRefusedAndTheSettingsStored)
{
    dialog->show();
    dialog->PageControl->setCurrentIndex(1);
    dialog->StopBitsComboBox->setCurrentIndex(1); // "1,5"
    dialog->BaudComboBox->setCurrentIndex(1);
    dialog->HandShakeComboBox->setCurrentIndex(1);
    Shot(QStringLiteral("settings"));
    // Saving stores "1,5" as chosen and only shows a message; the refusal comes when the port is
    // to be started. Parity was not touched and keeps its "N".
    dialog->SaveSettingsButton->click();
    EXPECT_EQ(options->AutoJobSerialPort.STOPBITS, QStringLiteral("1,5"));
    EXPECT_EQ(options->AutoJobSerialPort.BAUD, QStringLiteral("19200"));
    EXPECT_EQ(options->AutoJobSerialPort.HANDSHAKE, QStringLiteral("XON/XOFF"));
    EXPECT_EQ(options->AutoJobSerialPort.PARITY, QStringLiteral("N"));
    EXPECT_EQ(options->AutoJobJobMode, 3);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, store.GetText(38463));
    dialog->StartButton->click();
    EXPECT_FALSE(dialog->Conversion().IsOpen());
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, store.GetText(38464));
    EXPECT_FALSE(dialog->WaitingLabel->isVisible());
    // Still usable: with two stop bits the port opens.
    dialog->StopBitsComboBox->setCurrentIndex(2);
    dialog->SaveSettingsButton->click();
    dialog->StartButton->click();
    EXPECT_TRUE(dialog->Conversion().IsOpen());
    // "Beenden": the main window's turn, the port closed, the window gone.
    int finished = 0;
    dialog->Finished = [&] { ++finished; };
    dialog->ExitButton->click();
    // The callback has to come exactly once, so a counter is used and not a flag.
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(dialog->Conversion().IsOpen());
    EXPECT_FALSE(dialog->isVisible());
}

// No name function is given, so the test names end in the index, /0 or /1, which here equals the
// language number.
INSTANTIATE_TEST_SUITE_P(Languages, SerialDialogTest, ::testing::Values(0, 1));

} // namespace
} // namespace lx::test
