// A job that replaces the shown one starts a new undo history, whichever
// way it comes: an Auto-Job script's layout, File > Open, File > New, an
// order label, a script whose layout is missing. Undo after moving one of
// its objects puts the object back, and no undo brings back objects of the
// job shown before.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>

#include <optional>
#include <ostream>

#include "autojob/auto_job_process.h"
#include "autojob/auto_job_process_dialog.h"
#include "autojob/auto_job_thread.h"
#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "shell_fixture.h"
#include "surface_hand.h"

namespace lx::test {
namespace {

struct Box {
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    bool operator==(const Box &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Box &b)
{
    return os << '(' << b.l << ',' << b.t << ")-(" << b.r << ',' << b.b << ')';
}

class UndoAfterReplace : public ShippedStartTest, protected SurfaceHand {
protected:
    std::unique_ptr<TForm1> form;
    QString watched, jobs, outbox, recovery, layoutPath;
    int layoutObjects = 0;
    static constexpr Box Square{1000, 1000, 2500, 2500};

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
        recovery = QDir(dir.filePath(QStringLiteral("data"))).filePath(QStringLiteral("Wiederherstellung"));
        for (const QString &d : {watched, jobs, outbox})
            QDir().mkpath(d);
        UseTestFolders();

        // The layout the scripts load: a plate and one square.
        TBMJob layout;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = 8000;
        plate->Height = plate->YR = 5000;
        layout.AddObject(std::move(plate));
        auto square = std::make_unique<TBMObject>();
        square->Kind = ObjectKind::Polyline;
        const Box s = Square;
        square->Points = {{s.l, s.t, 0}, {s.r, s.t, 1}, {s.r, s.b, 1}, {s.l, s.b, 1}, {s.l, s.t, 1}};
        square->BoundsFromPoints();
        square->UXL = square->XL, square->UYL = square->YL, square->UXR = square->XR, square->UYR = square->YR;
        layout.AddObject(std::move(square));
        layoutObjects = layout.Count();
        layoutPath = QDir(jobs).filePath(QStringLiteral("AJ Test.qxf"));
        layout.FileName = layoutPath;
        QString error;
        ASSERT_TRUE(SaveToFile(layout, QString(), &error)) << error.toStdString();
        Write(QDir(watched).filePath(QStringLiteral("Etikett.lpj")), Script("AJ Test.qxf"));
        Write(QDir(root.path()).filePath(QStringLiteral("keep/Etikett.lpj")), Script("AJ Test.qxf"));

        (void)form->AutoJobWindow();
        AutoJobProcess->Services.Output = [] { return OutputResult::Done; };
    }
    void TearDown() override
    {
        if (AutoJobThread)
            AutoJobThread->Pause();
        form.reset();
        ShippedStartTest::TearDown();
    }

    // Set again after a new job, which reads the options from the settings.
    void UseTestFolders() const
    {
        TProgramOption &o = *ProgramOptions;
        o.DirAutoJob = watched;
        o.DirJobs = jobs;
        o.AutoJobStartDelay = 0;
        o.AutoJobInterval = 20;
        o.AutoJobRestart = 0;
    }

    static QByteArray Script(const char *layout)
    {
        return QByteArray(":#layoutfile#") + layout + ";\r\n:#print#;\r\n:#eof#;\r\n";
    }

    TDrawingSurfaceWidget &Surface() const override { return *form->Zeichenflaeche(); }
    void UseTool(const char *button) const { form->Action(QLatin1String(button))->trigger(); }

    static Box BoxOf(const TBMObject &o) { return {o.XL, o.YL, o.XR, o.YR}; }
    // The layout's square in job, or nothing.
    static std::optional<Box> SquareIn(const TBMJob &job)
    {
        for (int i = 1; i < job.Count(); ++i)
            if (job.Items(i).Kind == ObjectKind::Polyline)
                return BoxOf(job.Items(i));
        return std::nullopt;
    }

    // The user's own job before the replacement: a rectangle drawn on an
    // empty plate, one step in the undo history.
    void UsersJobWithAStep()
    {
        CurrentJob->Clear();
        CurrentJob->FileName = QDir(jobs).filePath(QStringLiteral("meine Arbeit.qxf"));
        CurrentJob->Saved = 1;
        form->RepaintSurface();
        QCoreApplication::processEvents();
        UseTool("RectangleTBXItem");
        const TBMObject &plate = CurrentJob->Plate();
        Press(At(plate.Width / 2, plate.Height / 2));
        Move(At(plate.Width * 3 / 4, plate.Height * 3 / 4));
        Release(At(plate.Width * 3 / 4, plate.Height * 3 / 4));
        UseTool("MarkTBXItem");
        ASSERT_EQ(CurrentJob->Count(), 2) << "the rectangle drawn";
        ASSERT_GT(UndoJob->Count(), 1) << "its step kept";
    }

    void Undo() const
    {
        form->RunCommand(QStringLiteral("Undo"));
        QCoreApplication::processEvents();
    }

    // The square clicked and dragged, then Undo: back where it was; more
    // undos bring nothing back of the job before.
    void MoveTheSquareAndUndo()
    {
        ASSERT_EQ(SquareIn(*CurrentJob), std::optional<Box>(Square)) << "the layout as it came";
        ASSERT_EQ(CurrentJob->Count(), layoutObjects);
        form->RepaintSurface();
        QCoreApplication::processEvents();
        const QPoint middle = At((Square.l + Square.r) / 2, (Square.t + Square.b) / 2);
        Press(middle);
        Release(middle);
        ASSERT_EQ(ObjectSelection->CountMarked(), 1) << "the square marked";
        const QPoint to = middle + QPoint(60, 40);
        Press(middle);
        Move((middle + to) / 2);
        Move(to);
        Release(to);
        ASSERT_TRUE(SquareIn(*CurrentJob));
        ASSERT_NE(*SquareIn(*CurrentJob), Square) << "the square moved";
        Undo();
        EXPECT_EQ(SquareIn(*CurrentJob), std::optional<Box>(Square)) << "the square back where it was";
        EXPECT_EQ(CurrentJob->Count(), layoutObjects);
        ExpectNoUndoBringsBackTheJobBefore();
    }

    void ExpectNoUndoBringsBackTheJobBefore()
    {
        const int objects = CurrentJob->Count();
        const std::optional<Box> square = SquareIn(*CurrentJob);
        for (int i = 0; i < 3; ++i)
            Undo();
        EXPECT_EQ(CurrentJob->Count(), objects) << "objects of the job shown before came back";
        EXPECT_EQ(SquareIn(*CurrentJob), square);
    }

    int Filed() const
    {
        return int(QDir(QDir(watched).filePath(QStringLiteral("Printed"))).entryList({QStringLiteral("*.lpj")}, QDir::Files).size());
    }
    QStringList Copies() const { return QDir(recovery).entryList({QStringLiteral("*.qxf")}, QDir::Files, QDir::Name); }

    // A script renamed into the watched folder, run by the polling.
    void RunScript(const QByteArray &script, const char *filedIn = "Printed")
    {
        const QDir filed(QDir(watched).filePath(QLatin1String(filedIn)));
        const auto count = [&] { return int(filed.entryList({QStringLiteral("*.lpj")}, QDir::Files).size()); };
        const int before = count();
        const QString path = QDir(outbox).filePath(QStringLiteral("AJ Test.lpj"));
        Write(path, script);
        ASSERT_TRUE(QFile::rename(path, QDir(watched).filePath(QStringLiteral("AJ Test.lpj"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return count() == before + 1; }, 20000))
            << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    }
};

// A script's layout, a move, Undo: the object is back and the job is the
// one the run left.
TEST_F(UndoAfterReplace, UndoAfterAScriptsRunPutsTheObjectBack)
{
    QFile::remove(QDir(watched).filePath(QStringLiteral("Etikett.lpj")));
    ASSERT_NO_FATAL_FAILURE(UsersJobWithAStep());
    CurrentJob->Saved = 1; // nothing asked, nothing kept
    form->Action(QStringLiteral("AJTrayIconResumeMenuItem"))->trigger();
    ASSERT_TRUE(ProgramOptions->AutoJobRunning);
    ASSERT_NO_FATAL_FAILURE(RunScript(Script("AJ Test.qxf")));
    ASSERT_NO_FATAL_FAILURE(MoveTheSquareAndUndo());

    // Undone, the job is the one the run left: the next script replaces it
    // without keeping a recovery copy (one is kept of a job that differs).
    const QStringList copiesBefore = Copies();
    ASSERT_NO_FATAL_FAILURE(RunScript(Script("AJ Test.qxf")));
    form->AutoJobWindow().SuspendProcessing();
    EXPECT_EQ(Copies(), copiesBefore) << "a copy of a job the undo changed";
}

// Every other way a job replaces the shown one starts a new history too.
TEST_F(UndoAfterReplace, EveryReplacementStartsANewHistory)
{
    struct Case {
        const char *how;
        std::function<void()> replace;
        bool square; // the new job holds the layout's square
    };
    const std::vector<Case> cases = {
        {"File > Open",
         [&] {
             fileDialogs.choose(layoutPath);
             form->RunCommand(QStringLiteral("OpenJob"));
         },
         true},
        {"File > New",
         [&] {
             ShellHooks.RunStartDialog = [] { return 100; };
             ShownDialogs plate; // the plate windows of a new job, cancelled
             form->RunCommand(QStringLiteral("NewJob"));
             EXPECT_NE(plate.AfterQueuedEvents().find("lx::TPlateDialog"), std::string::npos);
             ShellHooks.RunStartDialog = [] { return 2; };
             UseTestFolders();
         },
         false},
        {"Auto-Job > Load order label",
         [&] {
             AutoJobProcess->Services.Scan = [](const QString &, bool &) { return QStringLiteral("Etikett"); };
             form->RunCommand(QStringLiteral("LoadOrderLabel"));
             // The run took the script; the next case finds it again.
             QFile::copy(QDir(root.path()).filePath(QStringLiteral("keep/Etikett.lpj")),
                         QDir(watched).filePath(QStringLiteral("Etikett.lpj")));
         },
         true},
        {"a script whose layout is missing",
         [&] {
             QFile::remove(QDir(watched).filePath(QStringLiteral("Etikett.lpj")));
             form->Action(QStringLiteral("AJTrayIconResumeMenuItem"))->trigger();
             RunScript(Script("fehlt.qxf"), "Fehler");
             form->AutoJobWindow().SuspendProcessing();
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_NO_FATAL_FAILURE(UsersJobWithAStep());
        CurrentJob->Saved = 1;
        c.replace();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(CurrentJob->FileName, QDir(jobs).filePath(QStringLiteral("meine Arbeit.qxf")))
            << "not replaced: " << AutoJobProcess->StatusLines().join(u'\n').toStdString()
            << (notifier.count() ? notifier.last().text.toStdString() : std::string());
        EXPECT_EQ(UndoJob->Count(), 1) << "undo copies of the job before kept";
        if (c.square) {
            ASSERT_NO_FATAL_FAILURE(MoveTheSquareAndUndo());
        } else {
            EXPECT_EQ(CurrentJob->Count(), 1) << "the plate alone";
            ExpectNoUndoBringsBackTheJobBefore();
        }
    }
}

} // namespace
} // namespace lx::test
