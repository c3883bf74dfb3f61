// After an Auto-Job run the main window shows the job the run left, not the
// one the user had open before: the surface draws it, the information bar
// names its file, plate and material, the text list shows its rows and the
// print panel its printed count. For a script of the watched folder, one of
// the serial line and one whose layout is missing.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <unistd.h>

#include "autojob/auto_job_process.h"
#include "autojob/auto_job_process_dialog.h"
#include "autojob/auto_job_thread.h"
#include "autojob/pty_pair.h"
#include "autojob/serial_job_receiver.h"
#include "editor/drawing_surface_widget.h"
#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "settings/program_option.h"
#include "shell/file_info.h"
#include "shell/later_services.h"
#include "shell/print_panel_view.h"
#include "shell/text_list_panel_view.h"
#include "support/serial_far_end.h"
#include "shell_fixture.h"
#include "support/time_bounds.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_grid_view.h"

namespace lx::test {
namespace {

// A label alone on a sheet of its size with one square, a printed count
// and a material, saved as path.
void SaveJob(const QString &path, std::int32_t width, std::int32_t height, std::int32_t at, std::int32_t printed,
             const QString &material, std::uint8_t outputMode = OutputMode::Printers)
{
    TBMJob job;
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job.AddObject(std::move(plate));
    auto square = std::make_unique<TBMObject>();
    square->Kind = ObjectKind::Polyline;
    const std::int32_t side = height / 2;
    square->Points = {{at, at, 0}, {at + side, at, 1}, {at + side, at + side, 1}, {at, at + side, 1}, {at, at, 1}};
    square->BoundsFromPoints();
    square->UXL = square->XL, square->UYL = square->YL, square->UXR = square->XR, square->UYR = square->YR;
    job.AddObject(std::move(square));
    job.PrintedCount = printed;
    job.JobInfo[5] = material;
    job.OutputMode = outputMode;
    UseLabelSheet(job, width, height, width, height);
    job.FileName = path;
    QString error;
    ASSERT_TRUE(SaveToFile(job, QString(), &error)) << error.toStdString();
}

// What the main window shows of the job, read off its widgets.
struct Shown {
    QString fileName, plateSize, material;
    int listRows = -1;
    QString printed;
};

class ShownJob : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;
    QString watched, jobs, userJob;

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
        for (const QString &d : {watched, jobs})
            QDir().mkpath(d);
        TProgramOption &o = *ProgramOptions;
        o.DirAutoJob = watched;
        o.DirJobs = jobs;
        o.AutoJobStartDelay = 0;
        o.AutoJobInterval = 20;
        o.AutoJobRestart = 0;

        // The layout the scripts name prints on the program's PDF printer.
        SaveJob(QDir(jobs).filePath(QStringLiteral("schild.qxf")), 4321, 2000, 200, 40, QStringLiteral("Alu eloxiert"),
                OutputMode::Pdf);
        userJob = QDir(jobs).filePath(QStringLiteral("meine Arbeit.qxf"));
        SaveJob(userJob, 9000, 5000, 2500, 3, QStringLiteral("Messing"));
        ASSERT_FALSE(HasFatalFailure());
        (void)form->AutoJobWindow();
    }
    void TearDown() override
    {
        if (AutoJobThread)
            AutoJobThread->Pause();
        form.reset();
        ShippedStartTest::TearDown();
    }

    // The user's job opened with File > Open, four rows typed into its list.
    void OpenUsersJob()
    {
        fileDialogs.choose(userJob);
        form->RunCommand(QStringLiteral("OpenJob"));
        ASSERT_EQ(CurrentJob->FileName, userJob);
        ASSERT_TRUE(form->Component(QStringLiteral("TextList"))) << "the grid made";
        TTextListGrid &list = TextList();
        list.SetSize(2, 5);
        for (int r = 1; r <= 4; ++r)
            list.SetCell(1, r, QStringLiteral("U%1").arg(r));
        TextListPanelOf(*form)->Refresh();
        const Shown before = Read();
        ASSERT_EQ(before.fileName, QStringLiteral("meine Arbeit.qxf"));
        ASSERT_EQ(before.listRows, 4);
        ASSERT_EQ(before.printed, QStringLiteral("3"));
        ASSERT_TRUE(SurfaceShowsCurrentJob()) << "the user's job is drawn";
    }

    QString Label(const char *name) const
    {
        auto *label = qobject_cast<QLabel *>(form->Component(QLatin1String(name)));
        return label ? label->text() : QStringLiteral("<none>");
    }
    Shown Read() const
    {
        Shown s;
        s.fileName = Label("FileNameLabel");
        s.plateSize = Label("PlateSizeLabel");
        s.material = Label("MaterialLabel");
        // The rows the grid has been told of, not those the list holds.
        if (auto *grid = qobject_cast<TTextListView *>(form->Component(QStringLiteral("TextList"))))
            s.listRows = grid->verticalHeader()->count();
        if (auto *printed = qobject_cast<QLineEdit *>(form->Component(QStringLiteral("PrintedEdit"))))
            s.printed = printed->text();
        return s;
    }
    // The print panel's values and counts as shown.
    std::vector<std::string> PanelTexts() const
    {
        std::vector<std::string> texts;
        for (const char *name : {"PrintedEdit", "StartPrintValueEdit", "LastPrintValueEdit", "NoOfCopiesEdit"})
            if (auto *edit = qobject_cast<QLineEdit *>(form->Component(QLatin1String(name))))
                texts.push_back(name + (": " + edit->text().toStdString()));
        for (const char *name : {"PrinterNameLabel", "MaterialInXInYLabel", "MatMaxLabel"})
            texts.push_back(name + (": " + Label(name).toStdString()));
        return texts;
    }

    // The surface's picture is the current job as the surface draws it now;
    // waits for it, as a repaint is carried out from the event loop.
    bool SurfaceShowsCurrentJob() const
    {
        TDrawingSurfaceWidget *surface = form->Zeichenflaeche();
        return PumpUntil(
            [&] {
                QImage now(surface->size(), QImage::Format_RGB32);
                return surface->Renderer().Render(now, true, false) && surface->Frame() == now;
            },
            kWaitMs);
    }

    int Filed(const char *folder) const
    {
        return int(QDir(QDir(watched).filePath(QLatin1String(folder))).entryList({QStringLiteral("*.lpj")}, QDir::Files).size());
    }

    // After a run: the bar, the list and the panel show the current job at
    // once, and the surface draws it once the events ran.
    void ExpectTheWindowShowsTheCurrentJob(const QString &fileName) const
    {
        ASSERT_TRUE(CurrentJob);
        const TBMJob &job = *CurrentJob;
        const TFileInfoTexts expected = FileInfoTexts(job, LengthFormat);
        const Shown shown = Read();
        EXPECT_EQ(QFileInfo(job.FileName).fileName().toStdString(), fileName.toStdString());
        EXPECT_EQ(shown.fileName.toStdString(), fileName.toStdString());
        EXPECT_EQ(shown.plateSize.toStdString(), expected.plateSize.toStdString());
        EXPECT_EQ(shown.material.toStdString(), expected.material.toStdString());
        EXPECT_EQ(shown.listRows, TextList().RowCount() - 1);
        EXPECT_EQ(shown.printed.toStdString(), QString::number(job.PrintedCount).toStdString());
        // The panel counts from the job and the list: refreshed, it stays as it was.
        const std::vector<std::string> panel = PanelTexts();
        RefreshPrintPanel();
        EXPECT_EQ(panel, PanelTexts());
        EXPECT_TRUE(SurfaceShowsCurrentJob()) << "the surface still shows the job before the run";
    }
};

const QByteArray PrintTwoRows = ":#layoutfile#schild.qxf;\r\n:#textdata#;\r\nA1\r\nA2\r\n:#enddata#;\r\n"
                                ":#print#;\r\n:#eof#;\r\n";

// A script of the watched folder: its job is renamed into the protocol
// folder by the run, and the bar names it so.
TEST_F(ShownJob, AfterAFolderScriptsRun)
{
    ASSERT_NO_FATAL_FAILURE(OpenUsersJob());
    form->Action(QStringLiteral("AJTrayIconResumeMenuItem"))->trigger();
    ASSERT_TRUE(ProgramOptions->AutoJobRunning);
    const QString outbox = QDir(root.path()).filePath(QStringLiteral("AJ Test.lpj"));
    Write(outbox, PrintTwoRows);
    ASSERT_TRUE(QFile::rename(outbox, QDir(watched).filePath(QStringLiteral("AJ Test.lpj"))));
    ASSERT_TRUE(PumpUntil([&] { return Filed("Printed") == 1; }, kWaitMs))
        << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    ASSERT_EQ(QFileInfo(CurrentJob->FileName).absolutePath(), QDir(watched).filePath(QStringLiteral("Printed")));
    EXPECT_GT(CurrentJob->PrintedCount, 40) << "printed by the run";
    ExpectTheWindowShowsTheCurrentJob(QFileInfo(CurrentJob->FileName).fileName());
    EXPECT_TRUE(QFileInfo(CurrentJob->FileName).fileName().endsWith(QStringLiteral(" schild.qxf")));
}

// A script of the serial line, over a pseudo-terminal whose far end the
// test holds.
TEST_F(ShownJob, AfterASerialScriptsRun)
{
    FarEnd far;
    const QString device = far.device;
    ASSERT_FALSE(device.isEmpty());
    ProgramOptions->AutoJobAutoSource = 2;
    ProgramOptions->AutoJobSerialPort = {device, QStringLiteral("9600"), QStringLiteral("8"), QStringLiteral("1"),
                                         QStringLiteral("N"), QStringLiteral("NONE")};
    ASSERT_NO_FATAL_FAILURE(OpenUsersJob());
    TAutoJobProcessDlg &window = form->AutoJobWindow();
    form->Action(QStringLiteral("AJTrayIconResumeMenuItem"))->trigger();
    EXPECT_TRUE(window.Receiver().IsOpen()) << window.SerialStatusMemo->toPlainText().toStdString();
    far.Send(PrintTwoRows);
    EXPECT_TRUE(PumpUntil([&] { return Filed("Printed") == 1; }, kWaitMs))
        << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    window.SuspendProcessing();
    EXPECT_GT(CurrentJob->PrintedCount, 40) << "printed by the run";
    ExpectTheWindowShowsTheCurrentJob(QFileInfo(CurrentJob->FileName).fileName());
}

// A script whose layout is missing fails after the user's job was
// emptied: the window shows the empty job under the layout's name, not the
// user's job.
TEST_F(ShownJob, AfterAFailedScriptsRun)
{
    ASSERT_NO_FATAL_FAILURE(OpenUsersJob());
    form->Action(QStringLiteral("AJTrayIconResumeMenuItem"))->trigger();
    ASSERT_TRUE(ProgramOptions->AutoJobRunning);
    Write(QDir(watched).filePath(QStringLiteral("fehlt.lpj")),
                ":#layoutfile#fehlt.qxf;\r\n:#print#;\r\n:#eof#;\r\n");
    ASSERT_TRUE(PumpUntil([&] { return Filed("Fehler") == 1; }, kWaitMs))
        << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    ASSERT_EQ(CurrentJob->Count(), 1) << "the plate alone";
    ExpectTheWindowShowsTheCurrentJob(QStringLiteral("fehlt.qxf"));
}

} // namespace
} // namespace lx::test
