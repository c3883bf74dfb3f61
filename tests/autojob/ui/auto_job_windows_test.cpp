/*
 * Checks the Auto-Job options dialog, the processing window and the reception of scripts over a
 * serial line. The dialogs work on options that point into a temporary folder tree, and the tests
 * compare what is stored, shown and filed there. Output and clock are replaced where scripts run,
 * so prints are counted and archive names are known in advance. ProgramOptions and CurrentJob are
 * globals: they are set before a dialog needs them and cleared again before the next test.
 * Received scripts run from the event loop, so those tests have to wait for results instead of
 * reading them at once.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "autojob/auto_job_options_dialog.h"
#include "autojob/auto_job_process.h"
#include "autojob/auto_job_process_dialog.h"
#include "autojob/auto_job_thread.h"
#include "autojob/serial_job_receiver.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "support/serial_far_end.h"
#include "support/time_bounds.h"
#include "settings/program_paths.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Gives each test its own folders, options and language store; the parameter is the language
// index.
class AutoJobWindows : public ::testing::TestWithParam<int> {
protected:
    // Deletes the folder tree when the fixture is destroyed. It is declared first and so goes
    // last, after the members that work with its paths.
    QTemporaryDir root;
    TLanguagePropertyDialog store;
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;

    void SetUp() override
    {
        for (const char *d : {"program", "config", "data", "autojob/Printed", "jobs"})
            QDir().mkpath(root.filePath(QLatin1String(d)));
        // The folders are redirected before the options object is created, so that paths looked up
        // from here on lead into the temporary tree and not to the user's own settings.
        SetProgramDirOverride(root.filePath(QStringLiteral("program")));
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        options = std::make_unique<TProgramOption>();
        // The global does not own the object; the fixture's unique_ptr does.
        ProgramOptions = options.get();
        options->DirAutoJob = root.filePath(QStringLiteral("autojob"));
        options->DirJobs = root.filePath(QStringLiteral("jobs"));
        // Language texts come from the real program folder, not from the empty temporary one.
        // Folder and index have to be set before the files are opened.
        store.PlainOptions().programFolder = QStringLiteral(LUDEX_PROGRAM_DIR);
        store.PlainOptions().languageIndex = GetParam();
        store.OpenLanguageFiles();
    }
    void TearDown() override
    {
        // Cleared before the options are destroyed, so the global never points to a deleted
        // object.
        ProgramOptions = nullptr;
        options.reset();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }
    bool German() const { return GetParam() == 1; }
    void Shot(QWidget &w, const QString &name)
    {
        const QByteArray dir = qgetenv("LUDEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        w.show();
        QApplication::processEvents();
        w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + (German() ? "_de.png" : "_en.png"));
    }
};

TEST_P(AutoJobWindows, OptionsShowWholeSecondsAndOkKeepsTheMode)
{
    // Delays are kept in milliseconds but edited in whole seconds, and the remainder is dropped:
    // 2500 shows as "2" and 10999 as "10".
    options->AutoJobStartDelay = 2500;
    options->AutoJobInterval = 1000;
    options->AutoJobRestart = 10999;
    options->AutoJobJobMode = 1;
    options->AutoJobManualFile.clear();
    options->AutoJobHaltOnError = true;
    int saves = 0;
    TAutoJobPropDlg dlg(*options, [&] { ++saves; }, {}, store);
    dlg.show();
    EXPECT_EQ(dlg.StartDelayEdit->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg.RestartEdit->text(), QStringLiteral("10"));
    // The dashes are for display. An empty file name stays empty when the options are saved, as
    // the second dialog checks.
    EXPECT_EQ(dlg.ManualFileLabel->text(), QStringLiteral("---"));
    EXPECT_TRUE(dlg.AutoModeRadio->isChecked());
    EXPECT_EQ(dlg.windowTitle(), German() ? QStringLiteral("Auto-Job Einstellungen") : QStringLiteral("Auto-Job settings"));
    Shot(dlg, QStringLiteral("autojob_options"));
    dlg.PageControl->setCurrentIndex(1);
    Shot(dlg, QStringLiteral("autojob_options_runtime"));

    dlg.ManualModeRadio->setChecked(true);
    dlg.ContinueOnErrorRadio->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // OK writes back what the field showed: "2" becomes 2000, so the 500 ms of the old value are
    // gone even though nobody touched the field.
    EXPECT_EQ(options->AutoJobStartDelay, 2000);
    EXPECT_EQ(options->AutoJobRestart, 10000);
    EXPECT_FALSE(options->AutoJobHaltOnError);
    EXPECT_EQ(options->AutoJobJobMode, 1); // OK keeps the mode
    // OK changes the options in memory; the callback that writes them is left to the save button.
    EXPECT_EQ(saves, 0);

    // "Optionen speichern" sets it, keeps MANUALFILE empty and writes the file.
    TAutoJobPropDlg second(*options, [&] { ++saves; }, {}, store);
    second.show();
    second.ScannerModeRadio->setChecked(true);
    second.SaveOptionsButton->click();
    EXPECT_EQ(options->AutoJobJobMode, 3);
    EXPECT_EQ(options->AutoJobManualFile, QString());
    EXPECT_EQ(saves, 1);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, store.GetText(224));
}

TEST_P(AutoJobWindows, OptionsRunTimePageShowsItsTextsWhole)
{
    TAutoJobPropDlg dlg(*options, [] {}, {}, store);
    dlg.show();
    QApplication::processEvents();
    dlg.PageControl->setCurrentIndex(1);
    // The page gets its layout when it is shown and events have run. Before that the widths would
    // say nothing about the finished dialog.
    QApplication::processEvents();
    for (QWidget *w : std::initializer_list<QWidget *>{dlg.HaltOnErrorRadio, dlg.ContinueOnErrorRadio,
                                                       dlg.UseTabCommentCheckBox}) {
        SCOPED_TRACE(w->objectName().toStdString());
        // A widget narrower than its size hint would cut off its text, and the languages differ in
        // length.
        EXPECT_GE(w->width(), w->sizeHint().width());
    }
}

TEST_P(AutoJobWindows, BadDelaysAndFailedWritesAreReported)
{
    options->AutoJobStartDelay = 2000;
    options->AutoJobInterval = 1000;
    // The save callback throws in order to stand for a file that cannot be written. The dialog has
    // to catch the exception and report it.
    TAutoJobPropDlg dlg(*options, [] { throw std::runtime_error("Unable to write"); }, {}, store);
    dlg.show();
    dlg.IntervalEdit->setText(QStringLiteral("1,5"));
    dlg.StartDelayEdit->setText(QStringLiteral("7"));
    // The start delay "7" is valid and the interval "1,5" is not. The dialog checks the fields
    // before it stores any of them, so one bad value leaves the options as they were.
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, store.GetText(99226));
    // Nothing stored, not even the valid field before it.
    EXPECT_EQ(options->AutoJobStartDelay, 2000);
    EXPECT_EQ(options->AutoJobInterval, 1000);

    dlg.IntervalEdit->setText(QStringLiteral("1"));
    dlg.SaveOptionsButton->click();
    ASSERT_EQ(notifier.count(), 2u);
    // The message begins with the dialog's own text and carries the text of the exception as the
    // reason.
    EXPECT_TRUE(notifier.last().text.startsWith(store.GetText(99227)));
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Unable to write")));
}

TEST_P(AutoJobWindows, ProcessingWindowStartsStopsAndMapsTheSerialChoices)
{
    TAutoJobProcess process;
    TAutoJobThread thread([](const QString &) {});
    // These record the hook calls in order, so the test can check the sequence of tray states and
    // not just the last one.
    std::vector<int> images;
    std::vector<bool> items;
    TAutoJobWindowHooks hooks;
    hooks.TrayImage = [&](int i) { images.push_back(i); };
    hooks.TrayItems = [&](bool running) { items.push_back(running); };
    options->AutoJobAutoSource = 1;
    options->AutoJobRunning = false;
    options->AutoJobStartDelay = 0;
    // The strings are, in order, port, baud rate, data bits, stop bits, parity and handshake.
    // FillControls() has to turn them into the matching combo entries.
    options->AutoJobSerialPort = {QStringLiteral("COM3"), QStringLiteral("19200"), QStringLiteral("7"),
                                  QStringLiteral("2"), QStringLiteral("E"), QStringLiteral("XON/XOFF")};
    QFile f(options->DirAutoJob + QStringLiteral("/Printed/14-03-2026 10-15 label.qxf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TAutoJobProcessDlg dlg(process, thread, *options, hooks, store);
    dlg.FillControls();
    EXPECT_EQ(dlg.Statuslabel->text(), store.GetText(37704));
    EXPECT_EQ(dlg.FileListBox->count(), 1);
    EXPECT_EQ(dlg.PortCombo->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(dlg.BaudCombo->currentIndex(), 1);
    EXPECT_EQ(dlg.DataBitsCombo->currentText(), QStringLiteral("7"));
    EXPECT_EQ(dlg.StopBitsCombo->currentIndex(), 2);
    EXPECT_EQ(dlg.HandshakeCombo->currentIndex(), 1);
    EXPECT_EQ(dlg.ParityCombo->itemText(2), German() ? QStringLiteral("keine") : QStringLiteral("none"));

    // One button does both: the first click starts and the second one, below, stops. The options
    // flag, the thread's pause state and the status text have to change together.
    dlg.ProcessStartStopButton->click();
    EXPECT_TRUE(options->AutoJobRunning);
    EXPECT_FALSE(thread.Paused());
    EXPECT_EQ(dlg.Statuslabel->text(), store.GetText(37703));
    process.AddStatus(QStringLiteral("Zeile"));
    // No event loop runs between the two lines, so a status line reaches the window directly from
    // AddStatus().
    EXPECT_TRUE(dlg.StatusMemo->toPlainText().contains(QStringLiteral("Zeile")));
    Shot(dlg, QStringLiteral("autojob_processing"));
    dlg.PageControl->setCurrentIndex(3);
    Shot(dlg, QStringLiteral("autojob_processing_source"));
    dlg.ProcessStartStopButton->click();
    EXPECT_FALSE(options->AutoJobRunning);
    EXPECT_TRUE(thread.Paused());
    // Start gave image 3 and items true, stop gave image 0 and items false, with no further calls
    // in between.
    EXPECT_EQ(images, (std::vector<int>{3, 0}));
    EXPECT_EQ(items, (std::vector<bool>{true, false}));

    // "keine" stores N; the other parities store nothing.
    dlg.ParityCombo->setCurrentIndex(0);
    EXPECT_EQ(options->AutoJobSerialPort.PARITY, QStringLiteral("E"));
    dlg.ParityCombo->setCurrentIndex(2);
    EXPECT_EQ(options->AutoJobSerialPort.PARITY, QStringLiteral("N"));
    dlg.PortCombo->setCurrentIndex(0);
    EXPECT_EQ(options->AutoJobSerialPort.PORT, QStringLiteral("COM1"));
    dlg.SerialSourceRadio->setChecked(true);
    EXPECT_EQ(options->AutoJobAutoSource, 2);

    // Closing while running pauses; "In den Hintergrund" leaves it running.
    options->AutoJobAutoSource = 1;
    dlg.ResumeProcessing();
    dlg.AfterClose(TAutoJobProcessDlg::Background);
    EXPECT_TRUE(options->AutoJobRunning);
    dlg.AfterClose(TAutoJobProcessDlg::Closed);
    EXPECT_FALSE(options->AutoJobRunning);
    EXPECT_TRUE(thread.Paused());
    EXPECT_EQ(dlg.Statuslabel->text(), store.GetText(37704));
    EXPECT_EQ(images.back(), 0); // the tray shows the pause as well
    EXPECT_FALSE(items.back());
    // The thread is stopped while the dialog and the process still exist; as locals they are
    // destroyed after this line.
    thread.Stop();
}

TEST_P(AutoJobWindows, SerialScriptsAreClaimedRunAndFiledAway)
{
    options->AutoJobCreateProtocolFile = false;
    options->AutoJobCreateJobFile = false;
    options->AutoJobDeleteJobFile = false;
    // A job with a plate object is set up as the current one, since the scripts below print
    // without naming a layout of their own.
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    CurrentJob->AddObject(std::move(plate));
    TAutoJobProcess process;
    int outputs = 0;
    // Stands in for the printer: it counts the outputs and reports success, so the scripts are
    // filed as done.
    process.Services.Output = [&] {
        ++outputs;
        return OutputResult::Done;
    };
    // A fixed clock makes the archive names predictable: 14 March 2026, 10:15 becomes the prefix
    // "14-03-2026 10-15".
    process.Services.Now = [] { return QDateTime(QDate(2026, 3, 14), QTime(10, 15)); };
    TAutoJobThread thread([](const QString &) {});
    TAutoJobProcessDlg dlg(process, thread, *options, {}, store);
    const QString processing = options->DirAutoJob + QStringLiteral("/Processing/");
    const QString printed = options->DirAutoJob + QStringLiteral("/Printed/");

    // Two scripts arrive before the first has run: neither overwrites the other.
    const QByteArray first = ":#copies#1;\r\n:#print#;\r\n:#eof#;\r\n";
    const QByteArray second = ":#copies#2;\r\n:#print#;\r\n:#eof#;\r\n";
    // Scripts are handed to the receiver directly, so no port is needed. The event loop does not
    // run between the two calls, which keeps the first script waiting when the second arrives.
    dlg.Receiver().ScriptReceived(first);
    dlg.Receiver().ScriptReceived(second);
    // "SerialJob.lpj" is still taken by the first script, so the second gets the number 2 in front
    // of its name.
    EXPECT_EQ(dlg.LastSerialScript(), processing + QStringLiteral("2 SerialJob.lpj"));
    QFile claimed(dlg.LastSerialScript());
    ASSERT_TRUE(claimed.open(QIODevice::ReadOnly));
    EXPECT_EQ(claimed.readAll(), second);
    claimed.close();
    // The memo shows the script as text (its line breaks as the editor keeps them).
    EXPECT_EQ(dlg.SerialStatusMemo->toPlainText(),
              QString::fromLatin1(second).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // Both run from the event loop and are filed into Printed/.
    QTest::qWaitFor([&] { return outputs >= 2; }, lx::test::kWaitMs);
    EXPECT_EQ(outputs, 2);
    EXPECT_TRUE(QFileInfo::exists(printed + QStringLiteral("14-03-2026 10-15 SerialJob.lpj")));
    // The number from Processing/ stays part of the archived name. Without it the two scripts,
    // filed in the same minute, would have the same name in Printed/.
    EXPECT_TRUE(QFileInfo::exists(printed + QStringLiteral("14-03-2026 10-15 2 SerialJob.lpj")));
    EXPECT_TRUE(QDir(processing).isEmpty());
    thread.Stop();
    CurrentJob.reset();
}

// User and system time of the whole process, all threads included. Seconds and microseconds are
// added up: 1 s and 250000 µs give 1.25.
double CpuSeconds()
{
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for ms, asleep while nothing happens.
void PumpFor(int ms)
{
    // A nested loop sleeps until something happens. Calling processEvents() again and again would
    // use processor time itself and spoil the measurement.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Adds what a serial run needs to the window fixture: the serial source, a current job with a
// plate, a counted output and a fixed clock. The process is a member, so it outlives the dialog
// and thread that each test creates locally.
class SerialLineWindows : public AutoJobWindows {
protected:
    TAutoJobProcess process;
    int outputs = 0;
    void SetUp() override
    {
        // Has to come first, because the base class creates the options changed below.
        AutoJobWindows::SetUp();
        options->AutoJobCreateProtocolFile = false;
        options->AutoJobCreateJobFile = false;
        options->AutoJobDeleteJobFile = false;
        options->AutoJobHaltOnError = false;
        options->AutoJobAutoSource = 2;
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        CurrentJob->AddObject(std::move(plate));
        process.Services.Output = [this] {
            ++outputs;
            return OutputResult::Done;
        };
        process.Services.Now = [] { return QDateTime(QDate(2026, 3, 14), QTime(10, 15)); };
    }
    void TearDown() override
    {
        CurrentJob.reset();
        AutoJobWindows::TearDown();
    }
    // Counts the files in one subfolder of the Auto-Job folder. A folder that was never created
    // counts as 0.
    int Files(const char *folder) const
    {
        return int(QDir(options->DirAutoJob + QLatin1Char('/') + QLatin1String(folder)).entryList(QDir::Files).size());
    }
};

// The sender dies in the middle of a script: nothing of it prints, the
// part is filed in Fehler/, the port is closed with the reason in the
// user's language, and the reception no longer uses the processor.
TEST_P(SerialLineWindows, ASenderThatDiesMidScriptPrintsNothingAndThePortCloses)
{
    FarEnd far;
    ASSERT_FALSE(far.device.isEmpty());
    options->AutoJobSerialPort = {far.device, QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("1"),
                                  QStringLiteral("N"), QStringLiteral("NONE")};
    TAutoJobThread thread([](const QString &) {});
    TAutoJobProcessDlg dlg(process, thread, *options, {}, store);
    dlg.FillControls();
    dlg.ResumeProcessing();
    ASSERT_TRUE(dlg.Receiver().IsOpen()) << dlg.SerialStatusMemo->toPlainText().toStdString();
    EXPECT_EQ(dlg.Statuslabel->text(), store.GetText(37703));

    // The text holds one complete label and the start of a second, but no ":#eof#;". Even the
    // complete label must not print, because the script as a whole never arrived.
    far.Send(":@Name@1;\r\n:#print#;\r\n:#nextlabel#;\r\n:@Name@2;\r\n");
    // The script has begun to come in when the sender dies.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.Receiver().Receiving(); }, lx::test::kWaitMs));
    far.Close();
    // Waits for both effects, since the closed port and the filed part need not show up at the
    // same moment.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.Receiver().IsOpen() && Files("Fehler") > 0; }, lx::test::kWaitMs));
    EXPECT_FALSE(dlg.Receiver().IsOpen());
    EXPECT_EQ(outputs, 0);
    EXPECT_EQ(Files("Fehler"), 1);
    EXPECT_EQ(Files("Printed"), 0);
    EXPECT_TRUE(dlg.StatusMemo->toPlainText().contains(store.GetText(99140))) << dlg.StatusMemo->toPlainText().toStdString();
    EXPECT_TRUE(dlg.SerialStatusMemo->toPlainText().contains(store.GetText(99140)));
    // The same status text as after a stop by hand: a lost line leaves the window in the stopped
    // state.
    EXPECT_EQ(dlg.Statuslabel->text(), store.GetText(37704));
    const double before = CpuSeconds();
    PumpFor(1000);
    // A reception that kept waking up on the dead line would use close to a full second of
    // processor time here. The limit of 0.3 leaves room for ordinary window work.
    EXPECT_LT(CpuSeconds() - before, 0.3);
    Shot(dlg, QStringLiteral("autojob_serial_line_closed"));
    thread.Stop();
}

// A serial script a crash left in Processing/ is recovered when serial
// reception resumes, and runs.
TEST_P(SerialLineWindows, SerialModeRecoversItsClaimedScript)
{
    FarEnd far;
    ASSERT_FALSE(far.device.isEmpty());
    options->AutoJobSerialPort = {far.device, QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("1"),
                                  QStringLiteral("N"), QStringLiteral("NONE")};
    const QString processing = options->DirAutoJob + QStringLiteral("/Processing");
    // The base fixture creates Printed/ but not Processing/, so the test makes the folder in which
    // the script was left.
    QDir().mkpath(processing);
    QFile left(processing + QStringLiteral("/SerialJob.lpj"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write(":#copies#1;\r\n:#print#;\r\n:#eof#;\r\n");
    left.close();
    TAutoJobThread thread([](const QString &) {});
    TAutoJobProcessDlg dlg(process, thread, *options, {}, store);
    dlg.FillControls();
    // Nothing is sent over the line in this test. The one output below can come just from the
    // script found when processing resumes.
    dlg.ResumeProcessing();
    ASSERT_TRUE(dlg.Receiver().IsOpen());
    QTest::qWaitFor([&] { return outputs >= 1; }, lx::test::kWaitMs);
    EXPECT_EQ(outputs, 1);
    EXPECT_EQ(Files("Printed"), 1);
    EXPECT_EQ(Files("Processing"), 0);
    // The recovered script must not be left in the Auto-Job folder itself; it ends up in Printed/
    // and nowhere else.
    EXPECT_FALSE(QFileInfo::exists(options->DirAutoJob + QStringLiteral("/SerialJob.lpj")));
    thread.Stop();
}

// A derived fixture is a test suite of its own and needs its own instantiation. It runs just the
// tests written for it, not those of AutoJobWindows again.
INSTANTIATE_TEST_SUITE_P(Languages, SerialLineWindows, ::testing::Values(1, 0),
                         [](const auto &info) { return info.param == 1 ? "German" : "English"; });

INSTANTIATE_TEST_SUITE_P(Languages, AutoJobWindows, ::testing::Values(1, 0),
                         [](const auto &info) { return info.param == 1 ? "German" : "English"; });

} // namespace
} // namespace lx::test
