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
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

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
#include "support/serial_far_end.h"
#include "shell_fixture.h"
#include "surface_hand.h"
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
class UserAtWork : public ShippedStartTest, protected SurfaceHand {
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

    // Scripts come over the serial line at device.
    static void UseSerialLine(const QString &device)
    {
        ProgramOptions->AutoJobAutoSource = 2;
        ProgramOptions->AutoJobSerialPort = {device, QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("1"),
                                             QStringLiteral("N"), QStringLiteral("NONE")};
    }

    // The mouse on the drawing surface; positions in model units of the plate.
    TDrawingSurfaceWidget &Surface() const override { return *form->Zeichenflaeche(); }
    void UseTool(const char *button) const { form->Action(QLatin1String(button))->trigger(); }

    // The user's own job, as saved: what the user does next is their change.
    void UsersOwnJob() const
    {
        CurrentJob->Clear();
        CurrentJob->FileName = QDir(jobs).filePath(QStringLiteral("meine Arbeit.qxf"));
        CurrentJob->Saved = 1;
        form->RepaintSurface();
        QCoreApplication::processEvents();
    }
    // The copy kept since copiesBefore were there.
    std::unique_ptr<TBMJob> NewCopy(const QStringList &copiesBefore) const
    {
        for (const QString &name : Copies())
            if (!copiesBefore.contains(name))
                return Load(QDir(recovery).filePath(name));
        return nullptr;
    }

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

// Marks are no change: a click on an object of the script's job, or a
// rubber band around its objects, keeps no copy when the next script comes,
// nor does a zoom that draws a turned picture in another box; a move is the
// user's work, kept with the move.
TEST_F(UserAtWork, MarkingTheScriptsJobKeepsNoCopyAndAMoveIsKept)
{
    // Three squares side by side (a rubber band numbers them as it marks
    // them) and a turned picture, whose box the paint works out in pixels.
    const QString layoutName = QStringLiteral("drei Quadrate.qxf");
    constexpr int Picture = 4;
    {
        TBMJob layout;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = LayoutWidth;
        plate->Height = plate->YR = 2000;
        layout.AddObject(std::move(plate));
        for (const std::int32_t x : {300, 1300, 2300}) {
            auto square = std::make_unique<TBMObject>();
            square->Kind = ObjectKind::Polyline;
            square->Points = {{x, 300, 0}, {x + 500, 300, 1}, {x + 500, 800, 1}, {x, 800, 1}, {x, 300, 1}};
            square->BoundsFromPoints();
            square->UXL = square->XL, square->UYL = square->YL, square->UXR = square->XR, square->UYR = square->YR;
            layout.AddObject(std::move(square));
        }
        auto picture = std::make_unique<TBMObject>();
        picture->Kind = ObjectKind::Picture;
        picture->Bitmap = QImage(40, 30, QImage::Format_RGB32);
        picture->Bitmap.fill(Qt::darkBlue);
        picture->XL = picture->UXL = 3300;
        picture->YL = picture->UYL = 300;
        picture->XR = picture->UXR = 4100;
        picture->YR = picture->UYR = 900;
        picture->Width = 800;
        picture->Height = 600;
        picture->Rotation = 300;
        picture->UpdateAnchorPoint();
        layout.AddObject(std::move(picture));
        layout.FileName = QDir(jobs).filePath(layoutName);
        QString error;
        ASSERT_TRUE(SaveToFile(layout, QString(), &error)) << error.toStdString();
    }
    CurrentJob->Saved = 1;
    ResumeFromTheTray();
    // False when the script did not run, or left another job than the layout.
    const auto run = [&](const QString &name) {
        const int filed = Filed();
        const QString path = QDir(outbox).filePath(name);
        Write(path, (QStringLiteral(":#layoutfile#") + layoutName + QStringLiteral(";\r\n:#print#;\r\n:#eof#;\r\n"))
                        .toUtf8());
        EXPECT_TRUE(QFile::rename(path, QDir(watched).filePath(name)));
        const bool ran = WaitUntil([&] { return Filed() == filed + 1; });
        EXPECT_TRUE(ran) << AutoJobProcess->StatusLines().join(u'\n').toStdString();
        EXPECT_EQ(CurrentJob->Count(), 5) << "the script's job is the layout";
        return ran && CurrentJob->Count() == 5;
    };

    // The user's mouse on the drawing surface.
    TDrawingSurfaceWidget &surface = *form->Zeichenflaeche();
    const auto middle = [](int index) {
        const TBMObject &o = CurrentJob->Items(index);
        return QPoint(ModelToPixels((o.XL + o.XR) / 2) + ScreenFactors.OriginX,
                      ModelToPixels((o.YL + o.YR) / 2) + ScreenFactors.OriginY);
    };
    const auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), surface.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&surface, &event);
    };
    const auto drag = [&](QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QCoreApplication::processEvents();
    };
    const auto click = [&](QPoint p) { drag(p, p); };

    struct Case {
        const char *what;
        std::function<void()> work;
        bool kept;
    };
    const Case cases[] = {
        {"a click on a square",
         [&] {
             click(middle(2));
             EXPECT_EQ(ObjectSelection->CountMarked(), 1);
             EXPECT_TRUE(CurrentJob->Items(2).Marked);
         },
         false},
        {"a rubber band around the squares",
         [&] {
             drag(middle(1) - QPoint(ModelToPixels(400), ModelToPixels(400)),
                  middle(3) + QPoint(ModelToPixels(400), ModelToPixels(400)));
             EXPECT_EQ(ObjectSelection->CountMarked(), 3);
         },
         false},
        {"a zoom to every object",
         [&] {
             const std::int32_t drawnLeft = CurrentJob->Items(Picture).UXL;
             form->RunCommand(QStringLiteral("ZoomAllObjects"));
             EXPECT_TRUE(WaitUntil([&] { return CurrentJob->Items(Picture).UXL != drawnLeft; }))
                 << "the picture was not drawn in a box of its own";
         },
         false},
        {"a square moved",
         [&] {
             click(middle(1));
             ASSERT_TRUE(CurrentJob->Items(1).Marked);
             drag(middle(1), middle(1) + QPoint(ModelToPixels(1000), 0));
             EXPECT_GT(CurrentJob->Items(1).XL, 300) << "the square was not moved";
         },
         true},
    };
    ASSERT_TRUE(run(QStringLiteral("erstes.lpj")));
    int next = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        surface.Tools().ChooseTool(Tool::Mark, false);
        const QStringList before = Copies();
        c.work();
        const std::int32_t movedTo = CurrentJob->Items(1).XL;
        ASSERT_TRUE(run(QStringLiteral("nach %1.lpj").arg(++next)));
        const QStringList copies = Copies();
        if (!c.kept) {
            EXPECT_EQ(copies.size(), before.size())
                << "a copy of a job nobody changed: " << AutoJobProcess->StatusLines().join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(copies.size(), before.size() + 1) << AutoJobProcess->StatusLines().join(u'\n').toStdString();
        QString added;
        for (const QString &name : copies)
            if (!before.contains(name))
                added = name;
        const std::unique_ptr<TBMJob> copy = Load(QDir(recovery).filePath(added));
        ASSERT_EQ(copy->Count(), 5);
        EXPECT_EQ(copy->Items(1).XL, movedTo) << "the copy holds the square where the user moved it";
    }
    EXPECT_EQ(outputs, 1 + int(std::size(cases)));
}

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

// A press held on the drawing surface is the user's work: a script sent
// over the serial line meanwhile (the Auto-Job window closed, the port
// listening) waits for the release, so that what the drag made or moved
// lands in the user's job, which the script's layout then replaces after
// keeping it as the unsaved-job copy.
TEST_F(UserAtWork, ASerialScriptWaitsForAPressHeldOnTheSurface)
{
    FarEnd far;
    ASSERT_FALSE(far.device.isEmpty());
    UseSerialLine(far.device);
    TAutoJobProcessDlg &window = form->AutoJobWindow();
    ResumeFromTheTray();
    ASSERT_TRUE(window.Receiver().IsOpen()) << window.SerialStatusMemo->toPlainText().toStdString();
    ASSERT_FALSE(window.isVisible());
    const QByteArray script = ":#layoutfile#schild.qxf;\r\n:#print#;\r\n:#eof#;\r\n";

    // A rectangle's frame on the user's plate, in model units.
    struct Frame {
        std::int32_t l, t, r, b;
    };
    const auto rectangles = [](const TBMJob &job) {
        std::vector<Frame> out;
        for (int i = 1; i < job.Count(); ++i)
            if (const TBMObject &o = job.Items(i); o.Kind == ObjectKind::Rectangle)
                out.push_back({o.XL, o.YL, o.XR, o.YR});
        return out;
    };
    struct Case {
        const char *what;
        // Readies the surface; the press goes from `from` to `to`.
        std::function<void(QPoint &from, QPoint &to)> prepare;
    };
    Frame drawn{};
    const Case cases[] = {
        {"a rectangle drawn",
         [&](QPoint &from, QPoint &to) {
             UseTool("RectangleTBXItem");
             const TBMObject &plate = CurrentJob->Plate();
             from = At(plate.Width / 4, plate.Height / 4);
             to = At(plate.Width / 2, plate.Height / 2);
             drawn = {plate.Width / 4, plate.Height / 4, plate.Width / 2, plate.Height / 2};
         }},
        {"a rectangle moved",
         [&](QPoint &from, QPoint &to) {
             // Drawn before the script comes, then dragged by its middle.
             UseTool("RectangleTBXItem");
             const TBMObject &plate = CurrentJob->Plate();
             Press(At(plate.Width / 8, plate.Height / 8));
             Move(At(plate.Width / 4, plate.Height / 4));
             Release(At(plate.Width / 4, plate.Height / 4));
             ASSERT_EQ(rectangles(*CurrentJob).size(), 1u);
             UseTool("MarkTBXItem");
             ASSERT_EQ(ObjectSelection->CountMarked(), 1);
             const std::int32_t dx = plate.Width / 4, dy = plate.Height / 4;
             from = At(plate.Width * 3 / 16, plate.Height * 3 / 16);
             to = At(plate.Width * 3 / 16 + dx, plate.Height * 3 / 16 + dy);
             drawn = {plate.Width / 8 + dx, plate.Height / 8 + dy, plate.Width / 4 + dx, plate.Height / 4 + dy};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UsersOwnJob();
        QPoint from, to;
        c.prepare(from, to);
        ASSERT_FALSE(HasFatalFailure());
        // The mouse lands on whole pixels of this view.
        const std::int32_t slack = PixelsToModel(2) + 1;
        const int filed = Filed();
        const QStringList copiesBefore = Copies();

        Press(from);
        Move((from + to) / 2);
        far.Send(script);
        // Received and looked at: it waits while the button is held.
        EXPECT_TRUE(WaitUntil([&] { return window.Statuslabel->text() == Text(99142) || Filed() != filed; }));
        EXPECT_EQ(Filed(), filed) << "the script ran under the held press";
        Move(to);
        Release(to);

        EXPECT_TRUE(WaitUntil([&] { return Filed() == filed + 1; }))
            << AutoJobProcess->StatusLines().join(u'\n').toStdString();
        EXPECT_EQ(CurrentJob->Plate().Width, LayoutWidth) << "the script's job is the layout";
        const std::unique_ptr<TBMJob> copy = NewCopy(copiesBefore);
        ASSERT_TRUE(copy) << "the user's job was kept";
        const std::vector<Frame> kept = rectangles(*copy);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_NEAR(kept[0].l, drawn.l, slack);
        EXPECT_NEAR(kept[0].t, drawn.t, slack);
        EXPECT_NEAR(kept[0].r, drawn.r, slack);
        EXPECT_NEAR(kept[0].b, drawn.b, slack);
    }
    window.SuspendProcessing();
}

// However the press on the surface ends (its release, Escape, another
// window, a release that went elsewhere), scripts wait no longer.
TEST_F(UserAtWork, ScriptsWaitOnlyWhileThePressOnTheSurfaceIsHeld)
{
    QWidget elsewhere;
    elsewhere.resize(200, 100);
    const struct {
        const char *how;
        std::function<void(QPoint at)> end;
    } ends[] = {
        {"the release", [&](QPoint at) { Release(at); }},
        {"Escape", [&](QPoint) { QTest::keyClick(&Surface(), Qt::Key_Escape); }},
        {"another window activated",
         [&](QPoint) {
             elsewhere.show();
             elsewhere.activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
         }},
        {"a move without the button",
         [&](QPoint at) { Mouse(QEvent::MouseMove, at + QPoint(3, 3), Qt::NoButton, Qt::NoButton); }},
    };
    for (const auto &e : ends) {
        SCOPED_TRACE(e.how);
        elsewhere.hide();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        UsersOwnJob();
        UseTool("RectangleTBXItem");
        const TBMObject &plate = CurrentJob->Plate();
        const QPoint from = At(plate.Width / 4, plate.Height / 4), to = At(plate.Width / 2, plate.Height / 2);
        EXPECT_FALSE(AutoJobProcess->UserIsAtWork());
        Press(from);
        Move(to);
        EXPECT_TRUE(AutoJobProcess->UserIsAtWork()) << "a press held";
        e.end(to);
        EXPECT_FALSE(AutoJobProcess->UserIsAtWork());
    }
}

// While a script waits for the user, the Auto-Job window's status says so
// in the user's language, one line that goes when the script runs: for a
// script a crash left claimed, the serial line's and the folder's.
TEST_F(UserAtWork, TheAutoJobWindowSaysThatAScriptWaitsForTheUser)
{
    FarEnd far;
    ASSERT_FALSE(far.device.isEmpty());
    UseSerialLine(far.device);
    const QByteArray script = ":#layoutfile#schild.qxf;\r\n:#print#;\r\n:#eof#;\r\n";
    Write(QDir(watched).filePath(QStringLiteral("Processing/left.lpj")), script);
    TAutoJobProcessDlg &window = form->AutoJobWindow();
    const auto useLanguage = [](int index) {
        LanguagePropertyDialog().Options().SetLanguageIndex(index);
        LanguagePropertyDialog().ApplyLanguage();
    };
    constexpr int English = 0, German = 1;
    const QString english = QStringLiteral("A job is waiting until you close your open window or release the mouse button.");
    const QString german =
        QStringLiteral("Ein Job wartet, bis Sie Ihr offenes Fenster schließen oder die Maustaste loslassen.");

    const struct {
        const char *what;
        int language;
        QString waiting;
        std::function<void()> prepare, arrives;
    } cases[] = {
        {"recovered", German, german, [] {}, [&] { ResumeFromTheTray(); }},
        {"serial", English, english, [] {}, [&] { far.Send(script); }},
        {"serial", German, german, [] {}, [&] { far.Send(script); }},
        {"folder", English, english,
         [&] {
             window.SuspendProcessing();
             ProgramOptions->AutoJobAutoSource = 1;
             ResumeFromTheTray();
             ASSERT_TRUE(ProgramOptions->AutoJobRunning);
         },
         [&] { Drop(QStringLiteral("eins.lpj")); }},
        {"folder", German, german, [] {}, [&] { Drop(QStringLiteral("zwei.lpj")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.language == German ? ", German" : ", English"));
        useLanguage(c.language);
        c.prepare();
        ASSERT_FALSE(HasFatalFailure());
        const int filed = Filed();
        // The main window says so too: it is where the user is.
        auto *mainWindowSays = form->findChild<QLabel *>(QStringLiteral("AutoJobWaitLabel"));
        ASSERT_NE(mainWindowSays, nullptr);
        QString shown, shownInTheMainWindow;
        int filedMeanwhile = -1;
        OnModal<TPlateDialog>([&](TPlateDialog *d) {
            c.arrives();
            WaitUntil([&] {
                return (window.Statuslabel->text() == c.waiting && mainWindowSays->isVisible()) || Filed() != filed;
            });
            shown = window.Statuslabel->text();
            shownInTheMainWindow = mainWindowSays->isVisible() ? mainWindowSays->text() : QString();
            filedMeanwhile = Filed();
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("PlateSettings"));
        EXPECT_EQ(shown.toStdString(), c.waiting.toStdString());
        EXPECT_EQ(shownInTheMainWindow.toStdString(), c.waiting.toStdString());
        EXPECT_EQ(filedMeanwhile, filed) << "the script ran inside the user's window";
        EXPECT_TRUE(WaitUntil([&] { return Filed() == filed + 1; }))
            << AutoJobProcess->StatusLines().join(u'\n').toStdString();
        EXPECT_EQ(window.Statuslabel->text().toStdString(), Text(37703).toStdString())
            << "the wait is over once the script ran";
        EXPECT_FALSE(mainWindowSays->isVisible()) << mainWindowSays->text().toStdString();
    }
    window.SuspendProcessing();
    useLanguage(English);
}

} // namespace
} // namespace lx::test
