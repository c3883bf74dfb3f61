// Engraving data read back into polylines: the command table on small
// files, the tool choices, files that cannot be read whole (the job stays
// as it was), and the program's own QXF machine output of a job read back.
#include <QCoreApplication>
#include <QDir>

#include <functional>
#include <string>
#include <vector>

#include "import/import_error.h"
#include "import/import_test_fixture.h"
#include "import/import_tools.h"
#include "machines/machine_path_writer.h"
#include "machines/machine_send.h"
#include "model/sheet_matrix.h"
#include "output/output_state.h"
#include "output/sheet_composer.h"
#include "settings/program_paths.h"

namespace lx::test {
namespace {

// Each test here runs bytes of the engraving format through TImportTools and checks the objects
// that come out, at three depths. Small literals go straight to ReadEngravingData with fixed
// settings, giving either a list of polylines or an ImportFileError with a byte offset.
// ImportEngravingDataFile is then tested with files on disk, where a failure has to become a user
// message and leave CurrentJob untouched. The last test lets the program write a job to a file
// first, so writer and reader are held against each other. Settings(), Defaults() and File()
// supply the direct tests; the two fixtures work on the global job and options.
constexpr TColor kSubstrate = 0x00A0A0A0;
constexpr TColor kBreach = 0x00000080;
// Differs from both colours above, so a result shows whether an object took its colour from its
// tool or from the default object.
constexpr TColor kDefaultColour = 0x00123456;

// Sizes grow with the tool number, so the TOOLWIDTH of an object tells which entry was used: 200
// can only come from Tools[1], which is tool 2.
TEngravingDataSettings Settings()
{
    TEngravingDataSettings s;
    for (int i = 0; i < MachineToolCount; ++i)
        s.Tools[std::size_t(i)].Size = 100 * (i + 1); // tool n: n mm
    s.SubstrateColor = kSubstrate;
    s.BreachColor = kBreach;
    return s;
}

// The values are picked to stand out after a read. Mode 2 is what an object keeps when no tool
// mode replaces it, UseFillColor 1 has to come out as 0, HEIGHT 777 has to give way to a P
// command, and START 4 has to survive one.
TBMObject Defaults()
{
    TBMObject d;
    d.Kind = ObjectKind::Default;
    d.EngraveMode = 2;
    d.FillColor = kDefaultColour;
    d.UseFillColor = 1;
    d.EngraveParams.HEIGHT = 777;
    d.EngraveParams.START = 4;
    return d;
}

QByteArray File(const char *text)
{
    QByteArray b(text);
    // One byte replaces one byte, so an offset counted in the literal is also the offset in the
    // file.
    b.replace('|', '\x03'); // "|" stands for ETX in the cases
    return b;
}

// The member defaults describe an object cut with tool 1 in its untouched state, so a case that
// lists only points also checks mode 1, the substrate colour and width 100. Cases fill the members
// by position, so their order matters.
struct Expected {
    std::vector<TPolyPoint> Points;
    std::uint8_t Mode = 1;
    TColor Colour = kSubstrate;
    std::int32_t ToolWidth = 100;
};

struct Case {
    const char *name;
    const char *file;
    std::function<void(TImportTools &)> tools;
    std::vector<Expected> objects;
};

// Comparing text instead of point lists makes a failed check print both whole paths, flags
// included. Flag 0 marks a point reached by a move, flag 1 one reached by a stroke.
std::string Describe(const std::vector<TPolyPoint> &points)
{
    std::string s;
    for (const TPolyPoint &p : points)
        s += "(" + std::to_string(p.X) + "," + std::to_string(p.Y) + "," + std::to_string(p.Flag) + ")";
    return s;
}

TEST(EngravingData, CommandsBecomeObjectsWithTheirToolsModesAndColours)
{
    // The last argument 2 is expected to show up as EngraveMode 3 with the breach colour; tools
    // left alone give mode 1 and the substrate colour.
    const auto cutOut2 = [](TImportTools &t) { t.SetToolMode(2, true, 2); };
    // Offsets are relative and the pen position carries over between objects: in
    // ":c1,100,0,c2,0,100," the first object runs (0,0) to (100,0) and the second starts at
    // (100,0) and ends at (100,100). P, t and c leave the strokes before them in the same object
    // when they are the file's first command, and begin a new object once a command came earlier.
    // A low byte is kept of a tool number, so 258 selects tool 2.
    const std::vector<Case> cases = {
        {"colon and ETX at once", ":|", nullptr, {}},
        {"parameters, move and two strokes", ":P200,50,1500,100,1500,M100,100,200,0,0,200,|", nullptr,
         {{{{100, 100, 0}, {100, 100, 1}, {300, 100, 1}, {300, 100, 1}, {300, 300, 1}}}}},
        {"a tool change after strokes", ":c1,100,0,c2,0,100,|", cutOut2,
         {{{{0, 0, 1}, {100, 0, 1}}},
          {{{100, 0, 1}, {100, 100, 1}}, 3, kBreach, 200}}},
        {"an unticked tool leaves its strokes out but the pen runs on", ":c1,100,0,c2,50,0,c1,0,100,|",
         [](TImportTools &t) { t.SetToolMode(2, false, 1); },
         {{{{0, 0, 1}, {100, 0, 1}}}, {{{150, 0, 1}, {150, 100, 1}}}}},
        {"P as the first command after strokes does not split", ":100,0,P200,50,1500,100,1500,0,100,|", nullptr,
         {{{{0, 0, 1}, {100, 0, 1}, {100, 0, 1}, {100, 100, 1}}}}},
        {"t as the first command after strokes does not split", ":100,0,t4,0,100,|", nullptr,
         {{{{0, 0, 1}, {100, 0, 1}, {100, 0, 1}, {100, 100, 1}}}}},
        {"a tool change before any other command keeps the object", ":100,0,c2,0,100,|", cutOut2,
         {{{{0, 0, 1}, {100, 0, 1}, {100, 0, 1}, {100, 100, 1}}, 3, kBreach, 200}}},
        {"a t break keeps the default object's mode and colour", ":c2,100,0,t4,0,100,|", cutOut2,
         {{{{0, 0, 1}, {100, 0, 1}}, 3, kBreach, 200}, {{{100, 0, 1}, {100, 100, 1}}, 2, kDefaultColour, 200}}},
        {"a P break begins an object with the tool's mode", ":c2,100,0,P1,2,3,4,5,0,100,|", cutOut2,
         {{{{0, 0, 1}, {100, 0, 1}}, 3, kBreach, 200}, {{{100, 0, 1}, {100, 100, 1}}, 3, kBreach, 200}}},
        {"two moves add up to one move point", ":M100,0,M0,50,10,0,|", nullptr,
         {{{{100, 50, 0}, {100, 50, 1}, {110, 50, 1}}}}},
        {"R starts the stroke, the pen ends it", ":M100,100,R5,5,10,0,|", nullptr,
         {{{{5, 5, 0}, {5, 5, 1}, {110, 100, 1}}}}},
        {"negative offsets", ":M-100,-100,-50,-20,|", nullptr,
         {{{{-100, -100, 0}, {-100, -100, 1}, {-150, -120, 1}}}}},
        {"letters, blanks and points inside a number are dropped", ":1.5 mm,2x0;|", nullptr,
         {{{{0, 0, 1}, {15, 20, 1}}}}},
        {"a text is passed over up to its comma", ":DTafel 12 mm,W5,S1,a0,k1,z0,30,40,|", nullptr,
         {{{{0, 0, 1}, {30, 40, 1}}}}},
        {"tools 9 and 10 have their own entries and no size", ":c9,10,0,c10,0,10,|",
         [](TImportTools &t) { t.SetToolMode(9, true, 2); },
         {{{{0, 0, 1}, {10, 0, 1}}, 3, kBreach, 0}, {{{10, 0, 1}, {10, 10, 1}}, 1, kSubstrate, 0}}},
        {"tool 0 and tools above 10 count as tool 1", ":c2,10,0,c0,0,10,c11,10,0,|", cutOut2,
         {{{{0, 0, 1}, {10, 0, 1}}, 3, kBreach, 200},
          {{{10, 0, 1}, {10, 10, 1}}, 1, kSubstrate, 100},
          {{{10, 10, 1}, {20, 10, 1}}, 1, kSubstrate, 100}}},
        {"a tool number keeps its low byte", ":c258,10,0,|", cutOut2, {{{{0, 0, 1}, {10, 0, 1}}, 3, kBreach, 200}}},
        {"the machine's tail after ETX is not read", ":10,0,|D1,1,0,P1,2,3,4,5,", nullptr,
         {{{{0, 0, 1}, {10, 0, 1}}}}},
    };
    const TBMObject defaults = Defaults();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh set of tools per case keeps the modes set by one case out of the next.
        TImportTools tools;
        // A nullptr in the table is an empty std::function, and calling that would throw.
        if (c.tools)
            c.tools(tools);
        const auto objects = tools.ReadEngravingData(File(c.file), defaults, Settings());
        // Has to be fatal, because the loop below indexes the expected list with the same i.
        ASSERT_EQ(objects.size(), c.objects.size());
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const TBMObject &o = *objects[i];
            const Expected &e = c.objects[i];
            EXPECT_EQ(Describe(o.Points), Describe(e.Points)) << "object " << i;
            EXPECT_EQ(o.Kind, ObjectKind::Polyline);
            EXPECT_EQ(o.EngraveMode, e.Mode) << "object " << i;
            EXPECT_EQ(o.FillColor, e.Colour) << "object " << i;
            EXPECT_EQ(o.EngraveParams.TOOLWIDTH, e.ToolWidth) << "object " << i;
            EXPECT_EQ(o.UseFillColor, 0);
            EXPECT_EQ(o.Marked, 0);
            EXPECT_EQ(o.Group, 0);
            // Bounds over every point, moves included.
            std::int32_t l = o.Points.front().X, r = l, t = o.Points.front().Y, b = t;
            // In the R case the points (5,5), (5,5) and (110,100) give l 5, t 5, r 110 and b 100,
            // hence width 105 and height 95.
            for (const TPolyPoint &p : o.Points) {
                l = std::min(l, p.X), r = std::max(r, p.X);
                t = std::min(t, p.Y), b = std::max(b, p.Y);
            }
            EXPECT_EQ(std::tie(o.XL, o.YL, o.XR, o.YR), std::tie(l, t, r, b));
            EXPECT_EQ(std::tie(o.UXL, o.UYL, o.UXR, o.UYR), std::tie(l, t, r, b));
            // The differences are temporaries, which std::tie cannot bind, so make_tuple holds
            // them.
            EXPECT_EQ(std::tie(o.Width, o.Height), std::make_tuple(r - l, b - t));
        }
    }
}

TEST(EngravingData, ParameterCommandSetsTheEngravingValues)
{
    // The five numbers after P are height, depth, down speed, delay and speed, in that order. No c
    // command is given, so the tool width is that of tool 1.
    const auto objects = TImportTools().ReadEngravingData(File(":P200,50,1500,105,1600,M100,100,200,0,|"),
                                                          Defaults(), Settings());
    ASSERT_EQ(objects.size(), 1u);
    const TEngraveParameters &p = objects[0]->EngraveParams;
    EXPECT_EQ(p.TOOLWIDTH, 100);
    EXPECT_EQ(p.HEIGHT, 200);
    EXPECT_EQ(p.DEPTH, 50);
    EXPECT_EQ(p.DOWNSPEED, 1500);
    EXPECT_EQ(p.DELAY, 10); // 105 div 10
    EXPECT_EQ(p.SPEED, 1600);
    EXPECT_EQ(p.START, 4);  // unchanged
    EXPECT_EQ(p.BNUMGRAV, 1);
    // The second P value, 50, lands in DEPTH, BTHICKNESS and BGDEPTH alike.
    EXPECT_EQ(p.BTHICKNESS, 50);
    EXPECT_EQ(p.BHEIGHT, 200);
    EXPECT_EQ(p.BGDEPTH, 50);
    EXPECT_EQ(p.BDOWNSPEED, 1500);
    EXPECT_EQ(p.BDELAY, 1); // (105 div 10) div 10
    EXPECT_EQ(p.BSPEED, 1600);
    // A negative delay truncates toward zero.
    const auto negative = TImportTools().ReadEngravingData(File(":P0,0,0,-15,0,1,1,|"), Defaults(), Settings());
    ASSERT_EQ(negative.size(), 1u);
    // -15 div 10 gives -1, where rounding down would give -2; dividing that -1 by 10 again gives
    // 0.
    EXPECT_EQ(negative[0]->EngraveParams.DELAY, -1);
    EXPECT_EQ(negative[0]->EngraveParams.BDELAY, 0);
}

TEST(EngravingData, FilesThatCannotBeReadWholeThrowWithTheByte)
{
    using R = ImportFileError::Reason;
    // Offsets count from 0. A bad number is reported at its first byte even if the fault is
    // further in: in ":10,1-2," that is byte 4. A file that ends too early is reported at its
    // length, and a pen position out of range at the command letter that caused it, the second M
    // at byte 15.
    struct Bad {
        const char *name;
        QByteArray file;
        R reason;
        std::int64_t offset;
    };
    const std::vector<Bad> cases = {
        {"empty", "", R::Truncated, 0},
        {"not engraving data", "IN;PU0,0;", R::Damaged, 0},
        {"a number without digits", File(":M,100,|"), R::BadNumber, 2},
        {"a lone minus", File(":10,-,|"), R::BadNumber, 4},
        {"a minus inside", File(":10,1-2,|"), R::BadNumber, 4},
        {"beyond 32 bits", File(":10,4294967296,|"), R::BadNumber, 4},
        {"the pen beyond 32 bits", File(":M2147483647,0,M1,0,|"), R::Damaged, 15},
        {"no ETX after strokes", ":P1,2,3,4,5,100,0,", R::Truncated, 18},
        {"a command letter at the end", ":100,0,M", R::Truncated, 8},
        {"a text at the end", ":100,0,DAbc", R::Truncated, 11},
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            TImportTools().ReadEngravingData(c.file, Defaults(), Settings());
            // Reached only when the read returns without throwing.
            ADD_FAILURE() << "read whole";
        } catch (const ImportFileError &e) {
            EXPECT_EQ(e.What, c.reason);
            EXPECT_EQ(e.Offset, c.offset);
            EXPECT_FALSE(e.OffsetIsLine);
        }
    }
}

class EngravingDataImportTest : public ImportJobTest {};

TEST_F(EngravingDataImportTest, BadFilesLeaveTheJobAndNameTheFileInTheUsersLanguage)
{
    options->ColorSubstrate = kSubstrate;
    TImportTools tools;
    const int before = CurrentJob->Count();
    // Byte 11 is the comma right after M, where digits should begin. The stroke to (100,0) has
    // been read by then, so the unchanged count shows that no partial result gets in.
    const QString noDigits = Write(QStringLiteral("ohne_ziffern.plt"), File(":100,0,c2,M,5,|"));
    EXPECT_FALSE(tools.ImportEngravingDataFile(noDigits));
    EXPECT_EQ(CurrentJob->Count(), before);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text,
              QStringLiteral("The file ohne_ziffern.plt holds no valid number at byte 11; nothing was imported."));

    UseProgramLanguage(LanguagePropertyDialog(), 1);
    // The text is 16 bytes long without an ETX, which is the byte the message names.
    const QString noEtx = Write(QStringLiteral("ohne_etx.plt"), ":100,0,c2,0,100,");
    EXPECT_FALSE(tools.ImportEngravingDataFile(noEtx));
    EXPECT_EQ(CurrentJob->Count(), before); // also the object finished at the tool change
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, QStringLiteral("Die Datei ohne_etx.plt endet mitten in einem Datensatz (Byte 16); "
                                                   "es wurde nichts importiert."));
    UseProgramLanguage(LanguagePropertyDialog(), 0);

    // A file read whole goes in unmarked and ungrouped.
    CurrentJob->Saved = 1;
    // The leading c1 matters: it makes c2 a later command, which begins a second object. Without
    // it both strokes would share one object and the count would rise by 1.
    const QString good = Write(QStringLiteral("gut.plt"), File(":c1,100,0,c2,0,100,|"));
    EXPECT_TRUE(tools.ImportEngravingDataFile(good));
    ASSERT_EQ(CurrentJob->Count(), before + 2);
    EXPECT_EQ(CurrentJob->Items(before).FillColor, kSubstrate);
    EXPECT_EQ(CurrentJob->Items(before + 1).Marked, 0);
    EXPECT_EQ(CurrentJob->Items(before + 1).Group, 0);
    EXPECT_EQ(CurrentJob->Saved, 0);
    // Still the two messages of the failed files; a successful import adds none.
    EXPECT_EQ(notifier.count(), 2u);
}

// The send of a job into a QXF file, as the engraving output writes it,
// over the shipped settings; read back by the import.
class EngravingDataRoundTrip : public ImportJobTest {
protected:
    QTemporaryDir settingsDir;

    void SetUp() override
    {
        // The base fixture comes first because its options are replaced here. The folder overrides
        // stand before the settings are loaded, so that lookups through the program paths find the
        // application's folder and the temporary ones, not the user's own.
        ImportJobTest::SetUp();
        SetProgramDirOverride(QCoreApplication::applicationDirPath());
        SetUserConfigDirOverride(settingsDir.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(settingsDir.filePath(QStringLiteral("data")));
        options = std::make_unique<TProgramOption>();
        // The global has to follow at once, since the options object it pointed to was replaced on
        // the line above.
        ProgramOptions = options.get();
        options->LoadSettings();
        options->LoadMachineList();
        options->SelectMachine(options->MachineDefaultIndex);
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
    }
    void TearDown() override
    {
        // Composer, matrix, forced file name and folder overrides are global and would otherwise
        // carry over into later tests.
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputState().ForcedOutputFileName.clear();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
        ImportJobTest::TearDown();
    }
};

// The distinct points of a path in order: the import repeats every inner
// point of a chain and begins a stroke after a move with its point twice.
std::vector<TPolyPoint> Path(const std::vector<TPolyPoint> &points, std::int32_t dx = 0, std::int32_t dy = 0)
{
    std::vector<TPolyPoint> out;
    for (TPolyPoint p : points) {
        p.X += dx;
        p.Y += dy;
        // Only neighbours are compared, so a closed outline keeps its return to the start. The
        // first of two equal points stays, so (100,100,0), (100,100,1) becomes the move point,
        // matching how the shapes below are written.
        if (out.empty() || out.back().X != p.X || out.back().Y != p.Y)
            out.push_back(p);
    }
    return out;
}

TEST_F(EngravingDataRoundTrip, TheProgramsQxfOutputReadsBackToTheSamePathsModesAndColours)
{
    ASSERT_EQ(options->MachineProtocol, ProtocolQxf);
    TBMJob &job = *CurrentJob;
    TBMObject &plate = job.Plate();
    plate.Width = plate.XR = 20000;
    plate.Height = plate.YR = 10000;
    job.PrinterLayout.MaterialWidth = plate.Width;
    job.PrinterLayout.MaterialLength = plate.Height;
    TEngraveParameters fine;
    // DELAY has to be scaled up in the file, for example 50 for 5, because reading divides it by
    // 10.
    fine.HEIGHT = 300, fine.DEPTH = 20, fine.DOWNSPEED = 500, fine.DELAY = 5, fine.SPEED = 1200;
    TEngraveParameters deep = fine;
    // Depth 60 against 20 is the sole difference, enough to make the parameters change between
    // neighbouring shapes; equal ones would give the reader no reason to begin a new object.
    deep.DEPTH = 60;
    plate.EngraveParams = fine;
    DefaultObject->EngraveParams = fine;
    struct Shape {
        std::vector<TPolyPoint> points;
        TEngraveParameters params;
    };
    // The second shape holds two strokes with a move to (9050,2000) between them, which has to
    // come back as a single object.
    const std::vector<Shape> shapes = {
        {{{1000, 1000, 0}, {5000, 1000, 1}, {5000, 3000, 1}, {1000, 3000, 1}, {1000, 1000, 1}}, fine},
        {{{7000, 2000, 0}, {9000, 6000, 1}, {11000, 2000, 1}, {9050, 2000, 0}, {9050, 4000, 1}}, deep},
        {{{15000, 8000, 0}, {12000, 9000, 1}, {18500, 500, 1}}, fine},
    };
    const int before = job.Count();
    for (const Shape &s : shapes) {
        auto o = std::make_unique<TBMObject>();
        // Copied first, as the lines below override kind, mode, colour, parameters and points of
        // the copy.
        TBMJob::CopyObject(*DefaultObject, *o);
        o->Kind = ObjectKind::Polyline;
        o->EngraveMode = 1;
        o->FillColor = options->ColorSubstrate;
        o->EngraveParams = s.params;
        o->Points = s.points;
        o->BoundsFromPoints();
        job.AddObject(std::move(o));
    }

    const QString qxf = dir.filePath(QStringLiteral("job.plt"));
    MachineSendSettings send = MachineSendSettingsFromOptions(*options);
    send.SendToFile = true;
    OutputState().ForcedOutputFileName = qxf;
    LoadLayout(SheetMatrix);
    ASSERT_EQ(SendJobToMachine(send, 1), OutputResult::Done);

    // Read back into the same job, beside the originals.
    TImportTools tools;
    ASSERT_TRUE(tools.ImportEngravingDataFile(qxf)) << (notifier.count() ? notifier.last().text.toStdString() : "");
    EXPECT_EQ(notifier.count(), 0u);
    // One object per parameter change: the first shape, the second, the third.
    ASSERT_EQ(job.Count(), before + 2 * int(shapes.size()));
    // The output contains the machine's origin, so the expected points are shifted by it before
    // comparing.
    const std::int32_t originX = options->XOrigin, originY = options->YOrigin;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        // The originals sit at before to before + 2, so the imported shapes start at before + 3.
        const TBMObject &back = job.Items(before + int(shapes.size() + i));
        EXPECT_EQ(Describe(Path(back.Points)), Describe(Path(shapes[i].points, originX, originY)));
        EXPECT_EQ(back.EngraveMode, 1);
        EXPECT_EQ(back.FillColor, options->ColorSubstrate);
        EXPECT_EQ(back.EngraveParams.DEPTH, shapes[i].params.DEPTH);
        EXPECT_EQ(back.EngraveParams.HEIGHT, shapes[i].params.HEIGHT);
        EXPECT_EQ(back.EngraveParams.SPEED, shapes[i].params.SPEED);
        EXPECT_EQ(back.EngraveParams.DELAY, shapes[i].params.DELAY);
        EXPECT_EQ(back.EngraveParams.TOOLWIDTH, options->MachineTools[0].Size);
    }
}

} // namespace
} // namespace lx::test
