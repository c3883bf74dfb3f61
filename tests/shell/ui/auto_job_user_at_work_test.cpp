// Auto-Job processing while the user works in the main window: a script that
// arrives while a window of the user's is open waits in its folder until the
// window closes, so that the user's change lands in the user's job (kept as
// the unsaved-job copy when the script's layout replaces it) and never in
// the script's.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "autojob/auto_job_process.h"
#include "autojob/auto_job_process_dialog.h"
#include "autojob/auto_job_thread.h"
#include "autojob/serial_job_receiver.h"
#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "settings/progress_window.h"
#include "shell/later_services.h"
#include "shell/object_properties_view.h"
#include "shell/plate_dialog.h"
#include "shell_fixture.h"
#include "render/paint_flags.h"
#include "texts/text_entry_dialog.h"

namespace lx::test {
namespace {

// Polls every 10 ms while the events run: until pred holds or ms pass.
template <class Pred> bool WaitUntil(Pred pred, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QTest::qWait(10);
    return pred();
}

TSendProgressWin *VisibleProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TSendProgressWin *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// The new user's program with Auto-Job polling a folder of its own (resumed
// from the tray, the main window in use) and a layout that scripts load.
class UserAtWork : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;
    QString watched, jobs, outbox, recovery;
    int outputs = 0;
    int layoutObjects = 0;
    // How often the program asked whether the user is at work: it asks
    // before it runs a script that arrived, and again after each wait.
    int atWorkAsks = 0;
    static constexpr std::int32_t LayoutWidth = 4321;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form = Launch();
        ASSERT_TRUE(form);
        form->resize(1400, 900);
        form->show();
        QCoreApplication::processEvents();
        const QDir dir(root.path());
        watched = dir.filePath(QStringLiteral("watched"));
        jobs = dir.filePath(QStringLiteral("jobs"));
        outbox = dir.filePath(QStringLiteral("outbox"));
        recovery = QDir(DataDir()).filePath(QStringLiteral("Wiederherstellung"));
        for (const QString &d : {watched, jobs, outbox})
            QDir().mkpath(d);
        TProgramOption &o = *ProgramOptions;
        o.DirAutoJob = watched;
        o.DirJobs = jobs;
        o.AutoJobStartDelay = 0;
        o.AutoJobInterval = 20;
        o.AutoJobRestart = 0;
        o.ShowMaterialLayoutSetup = false; // the plate dialog alone

        // The layout: a plate of its own width and one square.
        TBMJob layout;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = LayoutWidth;
        plate->Height = plate->YR = 2000;
        layout.AddObject(std::move(plate));
        auto square = std::make_unique<TBMObject>();
        square->Kind = ObjectKind::Polyline;
        square->Points = {{100, 100, 0}, {600, 100, 1}, {600, 600, 1}, {100, 600, 1}, {100, 100, 1}};
        square->BoundsFromPoints();
        square->UXL = square->XL, square->UYL = square->YL, square->UXR = square->XR, square->UYR = square->YR;
        layout.AddObject(std::move(square));
        layoutObjects = layout.Count();
        layout.FileName = QDir(jobs).filePath(QStringLiteral("schild.qxf"));
        QString error;
        ASSERT_TRUE(SaveToFile(layout, QString(), &error)) << error.toStdString();

        TAutoJobProcessDlg &window = form->AutoJobWindow();
        (void)window;
        ASSERT_TRUE(AutoJobProcess->UserAtWork);
        AutoJobProcess->UserAtWork = [this, atWork = AutoJobProcess->UserAtWork] {
            ++atWorkAsks;
            return atWork();
        };
        AutoJobProcess->Services.Output = [this] {
            ++outputs;
            return OutputResult::Done;
        };
    }
    void TearDown() override
    {
        if (AutoJobThread)
            AutoJobThread->Pause();
        form.reset();
        ShippedStartTest::TearDown();
    }
    QString DataDir() const { return QDir(root.path()).filePath(QStringLiteral("data")); }

    void ResumeFromTheTray() { form->Action(QStringLiteral("AJTrayIconResumeMenuItem"))->trigger(); }

    int Filed() const
    {
        return int(QDir(QDir(watched).filePath(QStringLiteral("Printed"))).entryList({QStringLiteral("*.lpj")}, QDir::Files).size());
    }
    QStringList Copies() const { return QDir(recovery).entryList({QStringLiteral("*.qxf")}, QDir::Files, QDir::Name); }

    // Written elsewhere and renamed in, as a sender does.
    void Drop(const QString &name)
    {
        const QString path = QDir(outbox).filePath(name);
        Write(path, ":#layoutfile#schild.qxf;\r\n:#print#;\r\n:#eof#;\r\n");
        ASSERT_TRUE(QFile::rename(path, QDir(watched).filePath(name)));
    }

    // A text typed at a point of the plate with the text tool; the text
    // entry's window gets step before its OK.
    void ClickText(const QString &text, std::function<void(TTexteingabe &)> step = {})
    {
        TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        QTimer::singleShot(0, [text, step] {
            TTexteingabe &dialog = TexteingabeDialog();
            dialog.EFFontButton->click();
            dialog.FontSizeEdit->setText(QStringLiteral("10"));
            dialog.TextEingabeMemo->setPlainText(text);
            if (step)
                step(dialog);
            dialog.OKButton->click();
        });
        const QPoint p(ModelToPixels(CurrentJob->Plate().Width / 3) + ScreenFactors.OriginX,
                       ModelToPixels(CurrentJob->Plate().Height / 3) + ScreenFactors.OriginY);
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, p.x(), p.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, p.x(), p.y());
        tools.ChooseTool(Tool::Mark, false);
    }

    // Keeps the window open, running the events as the window's own loop
    // does, until the program has had its chances at what arrived, or has
    // run it; false when it ran. Its chances: it asked twice whether the
    // user is at work (it found the script, held it back, waited and looked
    // again); or, while the user's output holds the polling off, the script
    // in the folder has been ready by the program's own measure for ten of
    // its intervals (the held thread looks again after each).
    bool HoldUntilLookedAt(const std::function<bool()> &ran, const QString &script = QString())
    {
        const int asked = atWorkAsks;
        QElapsedTimer ready;
        EXPECT_TRUE(WaitUntil([&] {
            if (ran() || atWorkAsks >= asked + 2)
                return true;
            if (script.isEmpty() || !PaintFlags.OutputRunning.Load() || FindReadyJobFile(watched) != script)
                return false;
            if (!ready.isValid())
                ready.start();
            return ready.elapsed() >= 10 * ProgramOptions->AutoJobInterval;
        })) << "the program never looked at what arrived";
        return !ran();
    }
    // Drops a script and holds the window open; false when the script ran
    // meanwhile.
    bool DropAndHold(const QString &name)
    {
        const int before = Filed();
        Drop(name);
        return HoldUntilLookedAt([&] { return Filed() != before; }, name)
               && QFileInfo::exists(QDir(watched).filePath(name));
    }

    static std::unique_ptr<TBMJob> Load(const QString &path)
    {
        auto job = std::make_unique<TBMJob>();
        job->FileName = path;
        QString error;
        EXPECT_TRUE(LoadFromFile(*job, &error)) << error.toStdString();
        return job;
    }
    static QStringList HeaderTexts(const TBMJob &job)
    {
        QStringList texts;
        for (int i = 1; i < job.Count(); ++i)
            if (job.Items(i).Kind == ObjectKind::DataHeader)
                texts << job.Items(i).Lines.join(u'\n');
        return texts;
    }
};

// A script dropped while the user's window is open waits until it closes;
// what the user did there lands in the user's job, which the script's
// layout then replaces after keeping it as the unsaved-job copy.
TEST_F(UserAtWork, AScriptWaitsForTheUsersOpenWindowAndTheUsersWorkStaysTheirs)
{
    ResumeFromTheTray();
    ASSERT_TRUE(ProgramOptions->AutoJobRunning);
    const QString eps = QDir(root.path()).filePath(QStringLiteral("slow.eps"));
    // Three seconds of Ghostscript, then a triangle.
    Write(eps, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n/t0 realtime def\n"
               "{ realtime t0 sub 3000 gt { exit } if } loop\n"
               "newpath 10 10 moveto 90 90 lineto 90 10 lineto closepath stroke\nshowpage\n");

    struct Case {
        const char *what;
        // Opens the window the way the user does; returns once it closed.
        std::function<void(bool &held)> work;
        // What the kept copy holds of the user's work.
        std::function<void(const TBMJob &copy, int userObjects)> kept;
    };
    const std::vector<Case> cases = {
        {"Options > Plate",
         [&](bool &held) {
             OnModal<TPlateDialog>([&](TPlateDialog *d) {
                 held = DropAndHold(QStringLiteral("plate.lpj"));
                 d->BreiteEdit->setText(QStringLiteral("77"));
                 d->OKButton->click();
             });
             form->RunCommand(QStringLiteral("PlateSettings"));
         },
         [](const TBMJob &copy, int) { EXPECT_EQ(copy.Plate().Width, 7700); }},
        {"Object properties > Text...",
         [&](bool &held) {
             TObjektSettings *properties = ObjectPropertiesOf(*form);
             ASSERT_TRUE(properties);
             properties->show();
             ObjectSelection->UnmarkAll();
             for (int i = 1; i < CurrentJob->Count(); ++i)
                 if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
                     ObjectSelection->MarkGroup(CurrentJob->Items(i).Group);
             properties->Refresh(true);
             QTimer::singleShot(0, [&] {
                 TTexteingabe &dialog = TexteingabeDialog();
                 held = DropAndHold(QStringLiteral("text.lpj"));
                 dialog.TextEingabeMemo->setPlainText(QStringLiteral("R12"));
                 dialog.OKButton->click();
             });
             properties->EditButton->click();
         },
         [&](const TBMJob &copy, int) { EXPECT_EQ(HeaderTexts(copy), QStringList{QStringLiteral("R12")}); }},
        {"a new text with the text tool",
         [&](bool &held) {
             ClickText(QStringLiteral("Neu"), [&](TTexteingabe &) { held = DropAndHold(QStringLiteral("new.lpj")); });
         },
         [&](const TBMJob &copy, int) {
             EXPECT_EQ(HeaderTexts(copy), (QStringList{QStringLiteral("R1"), QStringLiteral("Neu")}));
         }},
        {"File > Import of a slow EPS",
         [&](bool &held) {
             // The progress window shows while Ghostscript runs.
             held = false;
             bool dropped = false, ranWhileShown = false;
             int before = 0, askedAtDrop = 0, askedWhileShown = 0;
             QTimer watch;
             watch.setInterval(10);
             QObject::connect(&watch, &QTimer::timeout, [&] {
                 if (!VisibleProgress())
                     return;
                 if (!dropped) {
                     dropped = true;
                     before = Filed();
                     askedAtDrop = atWorkAsks;
                     Drop(QStringLiteral("eps.lpj"));
                 }
                 ranWhileShown = ranWhileShown || Filed() != before;
                 askedWhileShown = atWorkAsks - askedAtDrop;
             });
             watch.start();
             fileDialogs.choose(eps);
             form->RunCommand(QStringLiteral("Import"));
             watch.stop();
             ASSERT_TRUE(dropped) << "no progress window while Ghostscript ran";
             EXPECT_GT(askedWhileShown, 0) << "the program never looked at the script while the window showed";
             held = !ranWhileShown && QFileInfo::exists(QDir(watched).filePath(QStringLiteral("eps.lpj")));
         },
         [](const TBMJob &copy, int userObjects) { EXPECT_GT(copy.Count(), userObjects) << "the import"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The user's own job: a text typed, not saved.
        CurrentJob->Clear();
        CurrentJob->FileName = QDir(jobs).filePath(QStringLiteral("meine Arbeit.qxf"));
        ClickText(QStringLiteral("R1"));
        ASSERT_EQ(HeaderTexts(*CurrentJob), QStringList{QStringLiteral("R1")});
        ASSERT_EQ(CurrentJob->Saved, 0);
        const int userObjects = CurrentJob->Count();
        const int filed = Filed();
        const QStringList copiesBefore = Copies();
        bool held = false;
        c.work(held);
        EXPECT_TRUE(held) << "the script ran inside the user's window";
        // Closed: the script runs now.
        EXPECT_TRUE(WaitUntil([&] { return Filed() == filed + 1; }))
            << AutoJobProcess->StatusLines().join(u'\n').toStdString();
        EXPECT_EQ(CurrentJob->Plate().Width, LayoutWidth) << "the script's job is the layout as it came";
        EXPECT_EQ(CurrentJob->Count(), layoutObjects);
        const QStringList copies = Copies();
        ASSERT_EQ(copies.size(), copiesBefore.size() + 1) << "the user's job was kept";
        QString added;
        for (const QString &name : copies)
            if (!copiesBefore.contains(name))
                added = name;
        const std::unique_ptr<TBMJob> copy = Load(QDir(recovery).filePath(added));
        c.kept(*copy, userObjects);
    }
    EXPECT_EQ(outputs, int(cases.size()));
}

// A script's job the user changed after its run is the user's work: the
// next script keeps it as the unsaved-job copy; left as the run left it,
// it is dropped without one.
TEST_F(UserAtWork, AScriptsJobTheUserChangedIsKeptBeforeTheNextScript)
{
    CurrentJob->Saved = 1;
    ResumeFromTheTray();
    const auto run = [&](const QString &name) {
        const int filed = Filed();
        Drop(name);
        EXPECT_TRUE(WaitUntil([&] { return Filed() == filed + 1; }))
            << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    };
    run(QStringLiteral("eins.lpj"));
    ASSERT_EQ(CurrentJob->Plate().Width, LayoutWidth);
    run(QStringLiteral("zwei.lpj"));
    EXPECT_TRUE(Copies().isEmpty()) << "the job as the run left it: " << Copies().join(u',').toStdString();

    OnModal<TPlateDialog>([](TPlateDialog *d) {
        d->BreiteEdit->setText(QStringLiteral("77"));
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("PlateSettings"));
    ASSERT_EQ(CurrentJob->Plate().Width, 7700);
    run(QStringLiteral("drei.lpj"));
    EXPECT_EQ(CurrentJob->Plate().Width, LayoutWidth);
    const QStringList copies = Copies();
    ASSERT_EQ(copies.size(), 1) << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    EXPECT_EQ(Load(QDir(recovery).filePath(copies.first()))->Plate().Width, 7700);
    EXPECT_EQ(outputs, 3);
}

// A pseudo-terminal whose far end the test holds, as the sender's line.
struct FarEnd {
    int master = -1;
    QString device;
    FarEnd()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
            device = QString::fromLocal8Bit(::ptsname(master));
        termios raw {};
        if (master >= 0 && ::tcgetattr(master, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(master, TCSANOW, &raw);
        }
    }
    ~FarEnd()
    {
        if (master >= 0)
            ::close(master);
    }
    void Send(const QByteArray &bytes) const
    {
        EXPECT_EQ(::write(master, bytes.constData(), size_t(bytes.size())), bytes.size());
    }
};

// Scripts of the serial line, and one a crash left claimed, wait for the
// user's window as the folder's do.
TEST_F(UserAtWork, SerialAndRecoveredScriptsWaitForTheUsersOpenWindow)
{
    FarEnd far;
    ASSERT_FALSE(far.device.isEmpty());
    ProgramOptions->AutoJobAutoSource = 2;
    ProgramOptions->AutoJobSerialPort = {far.device, QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("1"),
                                         QStringLiteral("N"), QStringLiteral("NONE")};
    const QByteArray script = ":#layoutfile#schild.qxf;\r\n:#print#;\r\n:#eof#;\r\n";
    // Left in Processing/ by a killed run: it runs when reception resumes.
    Write(QDir(watched).filePath(QStringLiteral("Processing/left.lpj")), script);
    TAutoJobProcessDlg &window = form->AutoJobWindow();

    const struct {
        const char *what;
        std::function<void()> arrives;
    } cases[] = {
        {"recovered", [&] { ResumeFromTheTray(); }},
        {"serial", [&] { far.Send(script); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int filed = Filed();
        const int printed = outputs;
        bool ranInside = true;
        OnModal<TPlateDialog>([&](TPlateDialog *d) {
            c.arrives();
            ranInside = !HoldUntilLookedAt([&] { return outputs != printed; });
            d->BreiteEdit->setText(QStringLiteral("66"));
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("PlateSettings"));
        ASSERT_TRUE(window.Receiver().IsOpen()) << window.SerialStatusMemo->toPlainText().toStdString();
        EXPECT_FALSE(ranInside) << "the script ran inside the user's window";
        EXPECT_TRUE(WaitUntil([&] { return Filed() == filed + 1; }))
            << AutoJobProcess->StatusLines().join(u'\n').toStdString();
        EXPECT_EQ(outputs, printed + 1);
        EXPECT_EQ(CurrentJob->Plate().Width, LayoutWidth) << "the plate went into the user's job";
    }
    window.SuspendProcessing();
}

} // namespace
} // namespace lx::test
