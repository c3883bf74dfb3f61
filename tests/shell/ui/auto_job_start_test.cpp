// The Auto-Job start modes of an automatic start.
#include <QDir>
#include <QFile>

#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>

#include "autojob/auto_job_manual_dialog.h"
#include "autojob/auto_job_process_dialog.h"
#include "autojob/auto_job_thread.h"
#include "files/job_file.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/message_texts.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "settings/configuration_dialog.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "shell_fixture.h"
#include "autojob/script_probe.h"
#include "support/time_bounds.h"

namespace lx::test {
namespace {

// Builds the settings text for an Auto-Job start. StartSettings has to come before Start(), and
// watched is empty until it has run.
class AutoJobStart : public ShellTest {
protected:
    QString watched;

    void StartSettings(int mode, bool minimize)
    {
        watched = QDir(root.path()).filePath(QStringLiteral("watched"));
        QDir().mkpath(watched);
        // The folder line goes in front and the AUTOJOB section to the end. That section stays
        // open, so a test can append further keys to it, as MANUALFILE below. Each call adds to
        // the text already there; a second call needs settings set afresh.
        settings = "AUTOJOB=" + watched.toUtf8() + "\r\n" + settings + "[AUTOJOB]\r\nAUTOSTART=1\r\nJOBMODE="
                   + QByteArray::number(mode) + "\r\nMINIZMIZE=" + (minimize ? "1" : "0")
                   + "\r\nSTARTDELAY=0\r\nINTERVAL=20\r\nRESTART=0\r\n";
    }
};

TEST_F(AutoJobStart, ModeOneMinimizedPollsTheWatchedFolder)
{
    StartSettings(1, true);
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(AutoJobThread);
    EXPECT_TRUE(ProgramOptions->AutoJobRunning);
    EXPECT_FALSE(AutoJobThread->Paused());
    // Both states count as being in the background: without a tray the window is only minimised,
    // behind a tray icon it is hidden.
    EXPECT_TRUE(form->isMinimized() || form->isHidden());

    // A script dropped in is run and filed away as printed.
    Write(QDir(watched).filePath(QStringLiteral("drop.lpj")), ":#eof#;\r\n");
    const QDir printed(QDir(watched).filePath(QStringLiteral("Printed")));
    // Gives up after about ten seconds, 1000 rounds of 10 ms, and ends as soon as a file appears.
    // qWait keeps the event loop running meanwhile; a timeout is reported by the count below, not
    // by the loop.
    for (int i = 0; i < 1000 && printed.entryList(QDir::Files).isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(printed.entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QFile::exists(QDir(watched).filePath(QStringLiteral("drop.lpj"))));
    // Ends the polling before the form and the watched folder go away.
    AutoJobThread->Pause();
}

TEST_F(AutoJobStart, ModesTwoAndThreeOpenTheManualWindowOnTheirPage)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        // Set afresh in each round, as StartSettings would otherwise add a second AUTOJOB section
        // to that of mode 2.
        settings = "[PROGRAM]\r\nNEWDLG=0\r\nLANGUAGE=1\r\n";
        StartSettings(mode, false);
        settings += "MANUALFILE=standard.lpj\r\n";
        Write(QDir(watched).filePath(QStringLiteral("standard.lpj")), ":#eof#;\r\n");
        // -1 stands for a window that has not opened; the wait below ends once the handler has
        // stored a real page index.
        int page = -1;
        QString job;
        bool scanning = false;
        // Registered before Start(), since the start itself brings the window up. The handler
        // notes what the window shows and then closes it, as a modal window left open would hold
        // up the test.
        OnModal<TAutoJobManualDlg>([&](TAutoJobManualDlg *d) {
            // The scan sequence, queued as the window opens, has had its turn.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            page = d->ManualPageControl->currentIndex();
            job = d->ScanJob;
            scanning = d->ScanActive;
            d->CloseButton->click();
        });
        auto form = Start();
        ASSERT_TRUE(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page >= 0; }, kWaitMs));
        if (mode == 2) {
            EXPECT_EQ(page, int(TAutoJobManualDlg::TextPage));
            EXPECT_FALSE(scanning);
        } else {
            EXPECT_EQ(page, int(TAutoJobManualDlg::ScannerPage));
            EXPECT_EQ(job, QStringLiteral("standard.lpj"));
            EXPECT_TRUE(scanning);
        }
        // The form goes before the services are reset, so the next mode begins with a new form and
        // new services.
        form.reset();
        ResetAllServices();
    }
}

// One scanned label runs one script of the watched folder: LoadOrderLabel takes over its layout
// and texts without output, PrintOrderLabel prints as well. Scanner and output are replaced by
// lambdas, so neither device is needed.
TEST_F(AutoJobStart, OrderLabelsLoadOrPrintTheScannedScript)
{
    StartSettings(1, false);
    const QString jobs = QDir(root.path()).filePath(QStringLiteral("jobs"));
    QDir().mkpath(jobs);
    // Put in front of the AUTOJOB folder line, so that both folder entries stand in the same
    // section.
    settings = "JOBS=" + jobs.toUtf8() + "\r\n" + settings;
    // No automatic start: the scripts here are to be run by the two commands, not by a polling
    // thread.
    settings.replace("AUTOSTART=1", "AUTOSTART=0");
    auto form = Start();
    ASSERT_TRUE(form);
    CurrentJob->FileName = QDir(jobs).filePath(QStringLiteral("a1.qxf"));
    QString error;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    // The job in memory gets another name after saving, so that finding a1.qxf again further down
    // proves that the layout was loaded.
    CurrentJob->FileName = QDir(jobs).filePath(QStringLiteral("other.qxf"));
    Write(QDir(watched).filePath(QStringLiteral("A1.lpj")),
          ":#layoutfile#a1.qxf;\r\n:#textdata#;\r\nZeile\r\n:#enddata#;\r\n:#print#;\r\n:#eof#;\r\n");
    QStringList scans;
    int scanned = 0;
    // Hands out one entry of scans per call. Past the end, value() gives an empty string instead
    // of reading outside the list.
    AutoJobProcess->Services.Scan = [&](const QString &, bool &stopped) {
        stopped = false;
        return scans.value(scanned++);
    };
    int outputs = 0;
    // Counts the output runs and reports each as done without printing anything.
    AutoJobProcess->Services.Output = [&] {
        ++outputs;
        return OutputResult::Done;
    };

    // One scan for each of the four commands below: A1 is loaded, A1 is printed, ../x is refused,
    // and B2 has no script in the folder.
    scans << QStringLiteral("A1") << QStringLiteral("A1") << QStringLiteral("../x") << QStringLiteral("B2");
    form->RunCommand(QStringLiteral("LoadOrderLabel"));
    EXPECT_EQ(QFileInfo(CurrentJob->FileName).fileName(), QStringLiteral("a1.qxf"));
    EXPECT_EQ(TextList().Cell(1, 1), QStringLiteral("Zeile"));
    // The script contains a print command, yet loading it must not reach the output.
    EXPECT_EQ(outputs, 0);
    form->RunCommand(QStringLiteral("PrintOrderLabel"));
    EXPECT_EQ(outputs, 1) << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    // The script stays where it is; the protocol step is left out.
    EXPECT_TRUE(QFileInfo::exists(QDir(watched).filePath(QStringLiteral("A1.lpj"))));

    notifier.clear();
    form->RunCommand(QStringLiteral("PrintOrderLabel"));
    ASSERT_EQ(notifier.count(), 1u);
    // A scan that holds a path is answered with a message naming it; the output count of 1 at the
    // end shows that nothing was printed for it.
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("../x")));
    form->RunCommand(QStringLiteral("LoadOrderLabel"));
    // Not cleared in between, so this is the message about ../x plus the one about B2.
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("B2.lpj")));
    EXPECT_EQ(outputs, 1);
    // The lambdas refer to local variables of this test, so they are taken out before those
    // variables go.
    AutoJobProcess->Services = TAutoJobServices{};
}

// The first script's layout replaces the open job: a start from the menu
// asks to save unsaved changes first, as a new job does; Cancel starts
// nothing, No opens the window.
TEST_F(AutoJobStart, AMenuStartAsksToSaveAnUnsavedJobFirst)
{
    StartSettings(1, false);
    settings.replace("AUTOSTART=1", "AUTOSTART=0");
    auto form = Start();
    ASSERT_TRUE(form);
    auto circle = std::make_unique<TBMObject>();
    circle->Kind = ObjectKind::Circle;
    CurrentJob->AddObject(std::move(circle));
    // 0 marks unsaved changes, 1 a job without any.
    CurrentJob->Saved = 0;
    const int objects = CurrentJob->Count();
    int opened = 0;
    // RunCommand does not return while the modal window is open. The timer still fires in that
    // window's event loop, counts the window and closes it.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *window = qobject_cast<TAutoJobProcessDlg *>(QApplication::activeModalWidget())) {
            ++opened;
            window->CloseButton->click();
        }
    });
    closer.start();
    // Cancel comes first and opened is not reset between the rounds: it has to stay 0 after Cancel
    // and reach 1 after No.
    for (const MessageButton answer : {MessageButton::Cancel, MessageButton::No}) {
        notifier.clear();
        notifier.answer(answer);
        form->RunCommand(QStringLiteral("AutoJobStart"));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().text, MessageText(41));
        EXPECT_EQ(opened, answer == MessageButton::Cancel ? 0 : 1);
        // The objects survive even the answer No, because no script has run yet whose layout could
        // replace them.
        EXPECT_EQ(CurrentJob->Count(), objects);
    }
    closer.stop();
    if (AutoJobThread)
        AutoJobThread->Pause();
}

// A failed script with HALTONERROR stops processing: the window and the
// tray's items say so, and one click on Start/stop takes it up again.
TEST_F(AutoJobStart, AFailedScriptShowsProcessingStoppedAndStartStopResumes)
{
    StartSettings(1, false);
    settings.replace("AUTOSTART=1", "AUTOSTART=0");
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(ProgramOptions->AutoJobHaltOnError) << "the default";
    TAutoJobProcessDlg &window = form->AutoJobWindow();
    QAction *pause = form->Action(QStringLiteral("AJTrayIconSuspendMenuItem"));
    QAction *resume = form->Action(QStringLiteral("AJTrayIconResumeMenuItem"));
    ASSERT_TRUE(pause && resume);
    // Compares every place that tells the state: the label's text and colour, the two tray items,
    // the option and the thread. Exactly one of the two items is enabled at a time, suspend while
    // running and resume while stopped.
    const auto shows = [&](bool running) {
        EXPECT_EQ(window.Statuslabel->text().toStdString(), Text(running ? 37703 : 37704).toStdString());
        EXPECT_TRUE(window.Statuslabel->styleSheet().contains(running ? QStringLiteral("green") : QStringLiteral("red")));
        EXPECT_EQ(pause->isEnabled(), running);
        EXPECT_EQ(resume->isEnabled(), !running);
        EXPECT_EQ(ProgramOptions->AutoJobRunning, running);
        EXPECT_EQ(AutoJobThread->Paused(), !running);
    };
    const QDir watchedDir(watched);
    // Returns the number of files found, also when about ten seconds pass without enough of them,
    // so the caller has to compare the result.
    const auto waitFor = [&](const char *folder, int files) {
        const QDir dir(watchedDir.filePath(QLatin1String(folder)));
        for (int i = 0; i < 1000 && int(dir.entryList(QDir::Files).size()) < files; ++i)
            QTest::qWait(10);
        return int(dir.entryList(QDir::Files).size());
    };

    window.ProcessStartStopButton->click();
    ASSERT_NO_FATAL_FAILURE(shows(true));
    // The layout does not exist, so the script fails and is filed under Fehler.
    Write(watchedDir.filePath(QStringLiteral("broken.lpj")), ":#layoutfile#missing.qxf;\r\n:#print#;\r\n:#eof#;\r\n");
    ASSERT_EQ(waitFor("Fehler", 1), 1);
    // The file may arrive in Fehler before the thread has paused and the label has changed. Both
    // are waited for here, because shows() looks only once.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return AutoJobThread->Paused() && window.Statuslabel->text() == Text(37704); }, kWaitMs));
    {
        SCOPED_TRACE("halted");
        shows(false);
    }
    // Stopped for good: the next script waits, also once a thread polling
    // beside it has been offered the script.
    Write(watchedDir.filePath(QStringLiteral("next.lpj")), ":#eof#;\r\n");
    {
        // Polls the same folder with the same values as the settings, 0, 20 and 0. Once it has
        // been offered next.lpj, a running Auto-Job thread would have had its chance too, which a
        // fixed delay could not show. The braces end the probe before processing is resumed.
        ScriptProbe probe({watched, 0, 20, 0});
        EXPECT_TRUE(probe.WaitUntilOffered(QStringLiteral("next.lpj")));
    }
    EXPECT_TRUE(watchedDir.exists(QStringLiteral("next.lpj")));
    EXPECT_EQ(int(QDir(watchedDir.filePath(QStringLiteral("Printed"))).entryList(QDir::Files).size()), 0);

    window.ProcessStartStopButton->click();
    {
        SCOPED_TRACE("resumed");
        shows(true);
    }
    // Only next.lpj can arrive here, as broken.lpj was filed under Fehler.
    EXPECT_EQ(waitFor("Printed", 1), 1);
    EXPECT_FALSE(watchedDir.exists(QStringLiteral("next.lpj")));
    AutoJobThread->Pause();
}

// The icon the window goes to in the background: a click on it brings the
// window back as its menu's first item does, other clicks leave it; its
// menu speaks the language in use.
TEST_F(AutoJobStart, TheTrayIconRestoresOnAClickAndSpeaksTheLanguage)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QSystemTrayIcon *const icon = form->AJCoolTrayIcon;
    ASSERT_TRUE(icon && icon->contextMenu());
    // With Auto-Job running, a restore would also open its modal window, as a later test shows;
    // here only the main window is to come back.
    ASSERT_FALSE(ProgramOptions->AutoJobRunning);
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        bool restores;
    } clicks[] = {{QSystemTrayIcon::Trigger, true},
                  {QSystemTrayIcon::DoubleClick, true},
                  {QSystemTrayIcon::Context, false},
                  {QSystemTrayIcon::MiddleClick, false}};
    for (const auto &c : clicks) {
        SCOPED_TRACE(int(c.reason));
        form->show();
        form->MinimizeToTray();
        icon->show(); // offscreen has no tray to show it in
        ASSERT_TRUE(form->isMinimized());
        // The signal is emitted directly, since there is no real tray icon to click on.
        emit icon->activated(c.reason);
        EXPECT_EQ(form->isMinimized(), !c.restores);
        EXPECT_EQ(icon->isVisible(), !c.restores);
    }
    icon->hide();

    // Text numbers of the menu items in menu order. The captions are compared as whole lists, so
    // an added, missing or moved item fails as well.
    const int items[] = {91551, 91552, 91553};
    const auto switchTo = [&](int language) {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        // The node that asks for the language comes after those of the machines, so its index
        // depends on their number: with 2 machines it is 10. The chooser set above answers in
        // place of the user.
        form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
    };
    const auto captions = [&] {
        QStringList shown;
        for (const QAction *action : icon->contextMenu()->actions())
            shown << action->text();
        return shown;
    };
    // Looks the texts up at the time of the call, so the result follows the language in use, while
    // german below keeps the texts it was given.
    const auto inUse = [&] {
        QStringList texts;
        for (int number : items)
            texts << Text(number);
        return texts;
    };
    EXPECT_EQ(captions(), inUse()) << "as started";
    switchTo(1);
    const QStringList german = inUse();
    EXPECT_EQ(captions(), german);
    for (const int language : {0, 5}) {
        SCOPED_TRACE(language);
        switchTo(language);
        EXPECT_EQ(captions(), inUse());
        // Equal lists alone would also pass if the switch had done nothing and both were still
        // German, so each caption must differ from the German ones too.
        for (const QString &caption : captions())
            EXPECT_FALSE(german.contains(caption)) << caption.toStdString();
    }
}

// The window comes back from the tray as it went: maximised or not, from
// the task bar or hidden behind the icon.
TEST_F(AutoJobStart, TheTrayGivesTheWindowBackAsItWas)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QSystemTrayIcon *const icon = form->AJCoolTrayIcon;
    ASSERT_TRUE(icon);
    const struct {
        bool maximised, hidden;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    // Each case sets the window's state itself, so none depends on how the case before left it.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "maximised " << c.maximised << ", hidden " << c.hidden);
        if (c.maximised)
            form->showMaximized();
        else
            form->showNormal();
        ASSERT_EQ(form->isMaximized(), c.maximised);
        form->MinimizeToTray();
        // Offscreen has no tray: as the window goes behind its icon there.
        if (c.hidden)
            form->hide();
        icon->show();
        form->Action(QStringLiteral("AJTrayIconOpenLudexMenuItem"))->trigger();
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->isMinimized());
        // Being visible again is not enough: a maximised window must not come back in normal size,
        // nor a normal one maximised.
        EXPECT_EQ(form->isMaximized(), c.maximised);
        EXPECT_FALSE(icon->isVisible());
    }
}

// One open from the tray is one restore: with Auto-Job running, its window
// opens once and an unsaved job is asked about once, whether the main window
// was minimised, hidden behind the icon or shown; closed, the window does
// not come again.
TEST_F(AutoJobStart, OneOpenFromTheTrayRestoresOnce)
{
    // Auto-Job runs from the start here, so each restore brings up its window as well.
    StartSettings(1, true);
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(ProgramOptions->AutoJobRunning);
    QSystemTrayIcon *const icon = form->AJCoolTrayIcon;
    ASSERT_TRUE(icon);
    enum class Window { Minimised, Hidden, Shown };
    const struct {
        Window window;
        bool unsaved;
    } cases[] = {{Window::Minimised, true},  {Window::Minimised, false}, {Window::Hidden, true},
                 {Window::Hidden, false},    {Window::Shown, true},      {Window::Shown, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << int(c.window) << ", unsaved " << c.unsaved);
        {
            // Shown again from the last case's tray: that restore's window is
            // no part of this click.
            CurrentJob->Saved = 1;
            // A collector of its own for the preparation: it takes in what showing the form again
            // still has queued, so that shown below begins with nothing pending.
            ShownDialogs before;
            form->showNormal();
            if (c.window != Window::Shown)
                form->MinimizeToTray();
            if (c.window == Window::Hidden)
                form->hide();
            before.AfterQueuedEvents();
        }
        icon->show();
        ASSERT_EQ(form->isMinimized(), c.window != Window::Shown);
        // Starts each case from an empty job without changes; adding the circle is what makes it
        // unsaved, as the check on Saved confirms.
        CurrentJob->Clear();
        CurrentJob->FileName = QDir(root.path()).filePath(QStringLiteral("Arbeit.qxf"));
        if (c.unsaved) {
            auto circle = std::make_unique<TBMObject>();
            circle->Kind = ObjectKind::Circle;
            CurrentJob->AddObject(std::move(circle));
        }
        ASSERT_EQ(CurrentJob->Saved, c.unsaved ? 0 : 1);
        notifier.clear();
        // Given up, not saved, each time it is asked.
        notifier.answer(MessageButton::No);
        // A second answer although one question is expected: if the job were asked about twice,
        // the second question would be answered too and show up as a count of 2.
        notifier.answer(MessageButton::No);
        ShownDialogs shown;
        form->Action(QStringLiteral("AJTrayIconOpenLudexMenuItem"))->trigger();
        const std::string windows = shown.AfterQueuedEvents();
        // The result names the windows that came up, so a second opening would make the text
        // differ from this single name.
        EXPECT_EQ(windows, "lx::TAutoJobProcessDlg");
        EXPECT_EQ(notifier.count(), c.unsaved ? 1u : 0u);
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->isMinimized());
        EXPECT_TRUE(ProgramOptions->AutoJobRunning) << "closed, not stopped";
    }
    // Closing the window left the thread polling, so it is paused here before the form goes.
    AutoJobThread->Pause();
}

} // namespace
} // namespace lx::test
