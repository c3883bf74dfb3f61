#include "printers/progress_dialog.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/sheet_matrix.h"
#include "platform/notifier.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "printers/print_run.h"
#include "render/paint_canvas.h"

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
    // Started again while up (the print run inside the Print button's
    // output), the Cancel stands.
    dialog.Start(0, 5, QStringLiteral("h"), QStringLiteral("c"));
    EXPECT_TRUE(dialog.CancelRequested());
    // Closed, the next run starts afresh; Escape asks to stop as well.
    dialog.CloseProgress();
    dialog.Start(0, 0, QStringLiteral("h"), QStringLiteral("c"));
    EXPECT_FALSE(dialog.CancelRequested());
    EXPECT_EQ(dialog.GetPosition(), 0);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.CancelRequested());
    EXPECT_TRUE(dialog.isVisible());
    dialog.CloseProgress();
    EXPECT_FALSE(dialog.isVisible());
}

// Answers every box, noting whether the window was up when it came.
class LookingNotifier : public Notifier {
public:
    explicit LookingNotifier(const QWidget &window) : m_window(window), m_previous(SetNotifier(this)) {}
    ~LookingNotifier() override { SetNotifier(m_previous); }
    std::vector<bool> upAtBox;
    MessageButton show(const MessageBoxRequest &request) override
    {
        upAtBox.push_back(m_window.isVisible());
        return DefaultButton(request);
    }

private:
    const QWidget &m_window;
    Notifier *m_previous;
};

// A completion or error message is not shown above the window and its
// Cancel: the window goes first. A question in the middle of a run brings
// it back as soon as the run reports on, with a Cancel pressed before.
TEST(ProgressDialogTest, AMessageBoxHidesItAndTheRunReportingOnShowsItAgain)
{
    TLanguagePropertyDialog store;
    TProgressDlg dialog(store);
    LookingNotifier notifier(dialog);
    dialog.Start(0, 3, QStringLiteral("h"), QStringLiteral("c"));
    ASSERT_TRUE(dialog.isVisible());
    ShowError(QStringLiteral("Der Drucker fehlt."));
    EXPECT_FALSE(dialog.isVisible());
    dialog.CloseProgress();
    ShowInfo(QStringLiteral("Ausgabe beendet."));
    EXPECT_EQ(notifier.upAtBox, (std::vector<bool>{false, false}));
    dialog.SetPosition(1);
    EXPECT_FALSE(dialog.isVisible()) << "closed by its run, it stays closed";

    const std::pair<const char *, std::function<void()>> reports[] = {
        {"position", [&] { dialog.SetPosition(2); }},
        {"cancel poll", [&] { dialog.CancelRequested(); }},
        {"start", [&] { dialog.Start(0, 3, QStringLiteral("h2"), QStringLiteral("c")); }},
    };
    for (const auto &[name, report] : reports) {
        dialog.Start(0, 3, QStringLiteral("h"), QStringLiteral("c"));
        QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
        AskYesNo(QStringLiteral("Weiter?"));
        EXPECT_FALSE(dialog.isVisible()) << name;
        report();
        EXPECT_TRUE(dialog.isVisible()) << name;
        EXPECT_TRUE(dialog.CancelRequested()) << name;
        dialog.CloseProgress();
    }
    EXPECT_EQ(notifier.upAtBox, (std::vector<bool>{false, false, false, false, false}));
}

// A device whose pages are images; clickWhileEnding stands for a click on
// Cancel that arrives while the last page is being finished.
class EndingDevice : public TPrintDevice {
public:
    QImage image{200, 200, QImage::Format_RGB32};
    std::unique_ptr<TPaintCanvas> canvas;
    int begins = 0, ends = 0, aborts = 0;
    QAbstractButton *clickWhileEnding = nullptr;

    bool Begin(const QString &) override
    {
        ++begins;
        canvas = std::make_unique<TPaintCanvas>(image, CanvasKind::PrinterGraphic);
        return true;
    }
    TPaintCanvas &Canvas() override { return *canvas; }
    int DpiX() const override { return 254; }
    int DpiY() const override { return 254; }
    bool NewPage() override { return true; }
    bool End() override
    {
        ++ends;
        if (clickWhileEnding)
            QMetaObject::invokeMethod(clickWhileEnding, &QAbstractButton::click, Qt::QueuedConnection);
        canvas.reset();
        return true;
    }
    void Abort() override
    {
        ++aborts;
        canvas.reset();
    }
};

// The progress window of a print started from the Print button: the button
// starts it, the print run starts it again. Every Cancel pressed while the
// print runs stops it, and a print that ends after one is never called done.
class PrintCancelTest : public OutputFixture {
protected:
    TLanguagePropertyDialog store;
    TProgressDlg window{store};
    TPrintProgress *shown = nullptr;
    EndingDevice device;

    void SetUp() override
    {
        OutputFixture::SetUp();
        ResetSheetComposer();
        SheetRunState().PdfPrintSide = true;
        SheetMatrix = TMatrixObj();
        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 5000;
        job.Plate().Height = job.Plate().YR = 3000;
        job.PrinterLayout.MaterialWidth = 10000; // 2 x 5: ten up
        job.PrinterLayout.MaterialLength = 15000;
        job.OutputMode = OutputMode::Printers;
        std::vector<QStringList> rows;
        for (int r = 1; r <= 25; ++r)
            rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
        FillList(rows);
        OutputPaths().PrintJobToPrinter = [this] {
            TPrintRunOptions o;
            o.PrinterRun = true;
            TPrintRunInput in;
            in.Rows = 25;
            return PrintSheets(device, in, QString(), o).Result;
        };
        shown = SetProgressDlg(&window);
    }
    void TearDown() override
    {
        SetProgressDlg(shown);
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    // As the Print button does: the window first, then the output.
    OutputResult Print(const std::function<void()> &afterStart = {})
    {
        window.Start(0, 1, QStringLiteral("Druck"), QStringLiteral("Ausgabe"));
        if (afterStart)
            afterStart();
        const OutputResult r = OutputJob(true);
        window.CloseProgress();
        return r;
    }
};

TEST_F(PrintCancelTest, ACancelClickedAtOnceAfterPrintStopsThePrint)
{
    EXPECT_EQ(Print([this] { QTest::mouseClick(window.CancelButton, Qt::LeftButton); }), OutputResult::Cancelled);
    EXPECT_EQ(device.begins, 0);
    EXPECT_EQ(Boxes(27701), 0);
    EXPECT_EQ(CurrentJob->PrintedCount, 0);
    // The next print starts afresh and is done.
    EXPECT_EQ(Print(), OutputResult::Done);
    EXPECT_EQ(Boxes(27701), 1);
    EXPECT_EQ(CurrentJob->PrintedCount, 25);
}

TEST_F(PrintCancelTest, ACancelWhileTheLastPageIsFinishedIsNotCalledDone)
{
    device.clickWhileEnding = window.CancelButton;
    EXPECT_EQ(Print(), OutputResult::Cancelled);
    EXPECT_EQ(device.ends, 1);
    EXPECT_EQ(Boxes(27701), 0);
    EXPECT_FALSE(window.isVisible());
    // The document went out whole: its labels count.
    EXPECT_EQ(CurrentJob->PrintedCount, 25);
}

} // namespace
} // namespace lx::test
