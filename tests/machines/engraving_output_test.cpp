// The engraving output of the dispatcher: the panel's range and copies, the
// border tool correction, the counter, and what comes back afterwards.
#include "machines/engraving_output.h"

#include <QDir>
#include <QFile>

#include "machines/machine_send.h"
#include "model/sheet_matrix.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"

namespace lx::test {
namespace {

QByteArray ReadAll(const QString &path)
{
    // An unreadable file yields a marker instead of an empty array, so a missing output cannot be
    // mistaken for an empty one.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Prepares a 10000 x 5000 plate that fills the material exactly, with one line from (1000, 1000)
// to (3000, 1000), and sends the output to a file in the test folder. The tests derive their
// expected coordinates and file counts from these sizes.
class EngravingOutputTest : public OutputFixture {
protected:
    QString target;
    std::unique_ptr<TBMObject> savedDefault;

    void SetUp() override
    {
        OutputFixture::SetUp();
        // Composer, matrix and send hooks live outside the fixture, so they are reset here to keep
        // an earlier test from influencing this one.
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        MachineSendHooksRef() = MachineSendHooks();
        TEngraveParameters p;
        // The border correction works with half of this width, which is where the shift of 100 in
        // the expected output comes from.
        p.TOOLWIDTH = 200;
        p.SPEED = 1000;
        p.DOWNSPEED = 300;
        p.HEIGHT = 500;
        p.DEPTH = 20;
        p.DELAY = 5;
        // The default object is shared beyond this test, so it is parked here and moved back in
        // TearDown.
        savedDefault = std::move(DefaultObject);
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->EngraveParams = p;
        TBMJob &job = *CurrentJob;
        TBMObject &plate = job.Plate();
        plate.Width = plate.XR = 10000;
        plate.Height = plate.YR = 5000;
        plate.EngraveParams = p;
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 5000; // one per page
        TBMObject &line = AddObject(ObjectKind::Polyline, 1000, 3000, 1);
        line.Points = {{1000, 1000, 0}, {3000, 1000, 1}};
        line.EngraveParams = p;
        target = root.filePath(QStringLiteral("x.plt"));
        options->MachineSendToFile = true;
        options->MachineProtocol = ProtocolQxf;
        // While a name is forced the run does not ask for one. Tests that need the save dialog
        // clear it first.
        OutputState().ForcedOutputFileName = target;
        InstallEngravingOutput();
    }
    void TearDown() override
    {
        DefaultObject = std::move(savedDefault);
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    // Fills the text list with count rows, each holding its number and a text such as R1. The
    // number of rows sets how many labels a run makes before copies are counted.
    void Rows(int count)
    {
        std::vector<QStringList> rows;
        for (int r = 1; r <= count; ++r)
            rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
        FillList(rows);
    }
};

TEST_F(EngravingOutputTest, BorderToolCorrectionEnlargesThePlateAndComesBack)
{
    Rows(1);
    CurrentJob->Plate().ToolpathCorrection = 1;
    // Half the tool width is added on each side: 10000 + 2 x 100 = 10200, and 5000 + 200 = 5200
    // for the length.
    CurrentJob->PrinterLayout.MaterialWidth = 10200; // the enlarged plate
    CurrentJob->PrinterLayout.MaterialLength = 5200;
    // A copy and not a reference, since the run shifts the objects and the comparison needs the
    // points from before.
    const std::vector<TPolyPoint> points = CurrentJob->Items(1).Points;
    CurrentJob->OutputMode = OutputMode::Engraving;
    ASSERT_EQ(OutputJob(false), OutputResult::Done); // through the dispatcher
    // The start is 1000 + 100 = 1100 on both axes. The stroke of 2000,0 ends at (3100, 1100), and
    // the closing R-3100,-1100 leads back to the origin.
    const QByteArray f = ReadAll(target);
    // Objects moved by 100, the plate 200 larger.
    EXPECT_TRUE(f.contains(":k1,a0,P500,20,300,50,1000,M1100,1100,2000,0,R-3100,-1100,")) << f.toStdString();
    EXPECT_TRUE(f.endsWith("S10200,5200,;;;;;;;;;;;;;")) << f.toStdString();
    const TBMObject &plate = CurrentJob->Plate();
    EXPECT_EQ(std::tie(plate.Width, plate.Height, plate.XR, plate.YR), std::make_tuple(10000, 5000, 10000, 5000));
    EXPECT_EQ(CurrentJob->Items(1).Points, points);
    EXPECT_EQ(CurrentJob->Items(1).XL, 1000);
    EXPECT_EQ(CurrentJob->Count(), 2);
}

TEST_F(EngravingOutputTest, CounterGrowsByLabelsTimesCopiesOnlyWhenDone)
{
    Rows(5);
    // Five rows in two copies make 10 labels, and starting at label 3 leaves two positions free in
    // front of them.
    options->CopyCount = 2;
    panel.startLabel = QStringLiteral("3");
    CurrentJob->PrintedCount = 7;
    ASSERT_EQ(OutputPaths().EngravingData(), OutputResult::Done);
    // 10 labels after 2 skipped positions: 12 positions, one per plate.
    EXPECT_EQ(CurrentJob->PrintedCount, 7 + 10);
    QStringList files = QDir(root.path()).entryList({QStringLiteral("x*.plt")}, QDir::Files, QDir::Name);
    EXPECT_EQ(files.size(), 12);
    // Skipped positions are empty plates.
    EXPECT_FALSE(ReadAll(target).contains("M1000,1000,"));
    EXPECT_TRUE(ReadAll(root.filePath(QStringLiteral("x2.plt"))).contains("M1000,1000,"));

    // A cancelled save dialog: nothing counted.
    OutputState().ForcedOutputFileName.clear();
    // An empty result stands for the user closing the dialog. It is only asked for because the
    // forced name was cleared above.
    OutputServices().ChooseSaveFile = [](const TSaveFileRequest &) -> std::optional<QString> { return std::nullopt; };
    EXPECT_EQ(OutputPaths().EngravingData(), OutputResult::Cancelled);
    EXPECT_EQ(CurrentJob->PrintedCount, 17);
}

// One plate a row from the text list: the run reads each line's quantity a
// bounded number of times, not once for every plate.
TEST_F(EngravingOutputTest, ASeriesReadsEachLineQuantityOnlyOnce)
{
    TBMObject &text = AddObject(ObjectKind::DataHeader, 1000, 9000, 1, QStringLiteral("1"));
    text.FontType = FontKind::TrueType;
    text.TextFlags.Include(0);
    text.Group = 1;
    const int rows = 100;
    Rows(rows);
    // The counter keeps running across tests, so only the difference over this run counts.
    const std::int64_t before = SheetQuantityReads();
    ASSERT_EQ(OutputPaths().EngravingData(), OutputResult::Done);
    // With 100 rows the limit is 200 reads, whereas going through the whole list for every plate
    // would take about 10000.
    EXPECT_LE(SheetQuantityReads() - before, 2 * rows);
    EXPECT_EQ(QDir(root.path()).entryList({QStringLiteral("x*.plt")}, QDir::Files).size(), rows);
}

// Runs the output through success, cancellation and failure, and checks after each that options,
// plate, objects and running flags are as they were before.
TEST_F(EngravingOutputTest, OptionsAndObjectsComeBackOnEveryExit)
{
    Rows(2);
    options->BorderLineType = 2;
    options->UsePrintMarks = true;
    // With the correction on, the plate has to be enlarged for a run, so its width of 10000
    // afterwards shows that it was put back.
    CurrentJob->Plate().ToolpathCorrection = 1;
    struct Case {
        const char *name;
        std::function<void()> arrange;
        OutputResult expected;
    };
    const std::vector<Case> cases = {
        {"done", [] {}, OutputResult::Done},
        {"dialog cancelled",
         [] {
             OutputState().ForcedOutputFileName.clear();
             OutputServices().ChooseSaveFile = [](const TSaveFileRequest &) -> std::optional<QString> {
                 return std::nullopt;
             };
         },
         OutputResult::Cancelled},
        {"no copies fit", [] { CurrentJob->PrinterLayout.MaterialLength = 100; }, OutputResult::Cancelled},
        {"unwritable target",
         [this] { OutputState().ForcedOutputFileName = root.filePath(QStringLiteral("missing/dir/x.plt")); },
         OutputResult::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same working state, and arrange then spoils one thing in it.
        // It has to run last, or these lines would undo it.
        OutputState().ForcedOutputFileName = target;
        OutputState().OutputCancelled = false; // the dispatcher clears it before each run
        CurrentJob->PrinterLayout.MaterialWidth = 10200; // the enlarged plate
        CurrentJob->PrinterLayout.MaterialLength = 5200;
        c.arrange();
        // Taken before the run, so sheet copies left behind in the job would raise the count.
        const int count = CurrentJob->Count();
        EXPECT_EQ(OutputPaths().EngravingData(), c.expected);
        EXPECT_EQ(options->BorderLineType, 2);
        EXPECT_TRUE(options->UsePrintMarks);
        EXPECT_EQ(CurrentJob->Plate().Width, 10000);
        EXPECT_EQ(CurrentJob->Items(1).XL, 1000);
        EXPECT_EQ(CurrentJob->Count(), count);
        EXPECT_FALSE(PaintFlags.MachineOutputActive);
        EXPECT_FALSE(PaintFlags.OutputRunning.Load());
    }
    // Checked after the loop, so each figure covers all four runs together and a message repeated
    // in another case would fail here.
    EXPECT_EQ(Boxes(27700), 1);
    EXPECT_EQ(Boxes(97500), 1);
}

} // namespace
} // namespace lx::test
