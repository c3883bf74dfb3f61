// The two-colour marker: its lengths, text copies, diameters, command lists
// and the two blocks it keeps in job files.
#include <gtest/gtest.h>

#include "files/job_file_test_fixture.h"
#include "platform/byte_stream.h"
#include "printers/marker.h"
#include "settings/marker_settings.h"
#include "settings/program_option.h"

using namespace lx;
using namespace lx::test;

namespace {

// Checks a marker from its settings to the bytes it keeps in a job file. The base fixture points
// the global ProgramOptions at its own options, and LoadFromOptions copies the marker settings
// from there into the fields. The length, gap and diameter getters work from those fields, while
// the command lists are built from the templates and diameter sets in the settings. The block
// tests write the fields as two byte blocks and read them back, with machine values such as the
// head size taken from the reader's settings. The job file tests send the same blocks through real
// saves and loads, using global hooks that must be removed again.
class MarkerTest : public ::testing::Test {
protected:
    TProgramOption options;
    void SetUp() override
    {
        options.MarkerGen2 = DefaultMarkerGen2();
        ProgramOptions = &options;
    }
    // The options are a member of the fixture and die with it, so the global pointer must not
    // outlive the test.
    void TearDown() override { ProgramOptions = nullptr; }
    TMarkerGen2 &settings() { return options.MarkerGen2; }
};

TEST_F(MarkerTest, NewMarkerHoldsOnlyItsFixedStartValues)
{
    const TMarker m;
    EXPECT_EQ(m.Reserved1, 1);
    EXPECT_EQ(m.TextCopies, 1);
    EXPECT_TRUE(m.ApplyBaseMode);
    EXPECT_FALSE(m.UseTextListDiameter);
    EXPECT_EQ(m.BaseMode, 0);
    EXPECT_EQ(m.HeadSize, 0);
    EXPECT_TRUE(m.Step1Commands.isEmpty());
}

TEST_F(MarkerTest, LoadFromOptionsTakesTheSettingsAndLeavesTheLabel)
{
    settings().HEADSIZE = 6500;
    settings().DISTANCEYHEADS = 1300;
    settings().PRINTERBASEMODE = 2;
    settings().HEAD2COLOR = 0xFF;
    settings().COVERLENGTHFACTOR = 1.5;
    settings().TLCOLASDIAMETER = 4;
    settings().NOOFTEXCOPIES = 2;
    TMarker m;
    // The values up to the load are deliberately unusual, to show which fields it touches. Label
    // size, cut label and commands survive; RotateMarker and LengthPadding go back to false and 0.
    m.LabelWidth = 1234;
    m.LabelLength = 567;
    m.UseCutLabel = true;
    m.RotateMarker = true;
    m.LengthPadding = 9;
    m.Step1Commands = QStringList{QStringLiteral("X")};
    m.LoadFromOptions();
    EXPECT_EQ(m.HeadSize, 6500);
    EXPECT_EQ(m.HeadDistanceY, 1300);
    EXPECT_EQ(m.BaseMode, 2);
    EXPECT_EQ(m.Head2Color, 0xFF);
    EXPECT_EQ(m.CoverFactor, 1.5);
    EXPECT_EQ(m.DiameterColumn, 4);
    EXPECT_EQ(m.TextCopies, 2);
    EXPECT_EQ(m.PassMarkWidth, 300);
    EXPECT_EQ(m.PassMarkXCenter, 1250);
    EXPECT_FALSE(m.RotateMarker);
    EXPECT_EQ(m.LengthPadding, 0);
    EXPECT_EQ(m.LabelWidth, 1234);
    EXPECT_EQ(m.LabelLength, 567);
    EXPECT_TRUE(m.UseCutLabel);
    EXPECT_EQ(m.Step1Commands, QStringList{QStringLiteral("X")});
}

TEST_F(MarkerTest, BaseModeAboveTwoReadsAsOne)
{
    // A stored mode above 2 is not clamped to the nearest valid one: 3 and 255 both read as 1.
    for (const auto &[stored, read] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 1}, {255, 1}}) {
        settings().PRINTERBASEMODE = std::uint8_t(stored);
        TMarker m;
        EXPECT_EQ(m.LoadFromOptions().BaseMode, read) << stored;
    }
}

TEST_F(MarkerTest, EffectiveLabelLength)
{
    // The label grows to the circumference only with base mode 2, ApplyBaseMode on and
    // PrintLabelMode off, and the longer of the two wins. Diameter 1000 gives 3141.59, rounded to
    // 3142: a label of 2000 is raised to it, one of 4000 stays. Each of the last four rows breaks
    // one condition.
    const struct {
        int baseMode, label, diameter;
        bool apply, labelMode;
        int expected;
    } cases[] = {
        {2, 2000, 1000, true, false, 3142}, // pi x 10 mm
        {2, 4000, 1000, true, false, 4000},
        {2, 2000, 1000, false, false, 2000},
        {2, 2000, 1000, true, true, 2000},
        {1, 2000, 1000, true, false, 2000},
        {0, 2000, 1000, true, false, 2000},
    };
    for (const auto &c : cases) {
        TMarker m;
        m.BaseMode = std::uint8_t(c.baseMode);
        m.LabelLength = c.label;
        m.Diameter = c.diameter;
        m.ApplyBaseMode = c.apply;
        m.PrintLabelMode = c.labelMode;
        EXPECT_EQ(m.GetLabelLength(), c.expected) << c.baseMode << " " << c.apply << " " << c.labelMode;
    }
}

TEST_F(MarkerTest, WrapTotalAndPadding)
{
    settings().MINMARKERLENGTH = 3200;
    TMarker m;
    m.LabelLength = 2000;
    m.Diameter = 500;
    m.CoverFactor = 1.5;
    m.PrinterOffset = 100;
    m.ExtraCoverLength = 100;
    EXPECT_EQ(m.GetWrapLength(), 2356); // 1.5 x 5 mm x pi = 23.56 mm
    EXPECT_EQ(m.GetCoverLength(), 2456);
    // The sum is 4556, already above the minimum of 3200, so no padding is added.
    EXPECT_EQ(m.GetTotalLength(), 2356 + 100 + 2000 + 100);
    EXPECT_EQ(m.GetLengthPadding(), 0);

    // Label mode drops the wrap, which leaves 100 + 2000 + 100 = 2200. The padding is the 1000
    // missing to the minimum.
    m.PrintLabelMode = true;
    EXPECT_EQ(m.GetWrapLength(), 0);
    EXPECT_EQ(m.GetTotalLength(), 3200); // 2200 raised to the minimum
    EXPECT_EQ(m.GetLengthPadding(), 1000);

    m.LabelLength = 3000; // exactly the minimum
    EXPECT_EQ(m.GetTotalLength(), 3200);
    EXPECT_EQ(m.GetLengthPadding(), 0);
}

TEST_F(MarkerTest, TextCopiesStandWithEqualGaps)
{
    TMarker m;
    m.LabelWidth = 900;
    m.LabelLength = 1000;
    m.BaseMode = 2;
    m.Diameter = 1592; // pi x 15.92 mm = 5001
    m.TextCopies = 1;
    EXPECT_EQ(m.GetRepeatGap(), 0);
    m.TextCopies = 3;
    // The count tells how many labels fit round the circumference, 5001 div 1000 = 5, and does not
    // depend on the three copies asked for.
    EXPECT_EQ(m.GetRepeatCount(), 5);
    // Three copies leave 5001 - 3000 = 2001, shared by four gaps: before, between and after the
    // copies. Cut to 500 each, copy n starts at 500 + (n - 1) x 1500.
    EXPECT_EQ(m.GetRepeatGap(), 500);
    EXPECT_EQ(m.GetRepeatRect(1), (TMarkerRect{0, 500, 900, 1500}));
    EXPECT_EQ(m.GetRepeatRect(2), (TMarkerRect{0, 2000, 900, 3000}));
    EXPECT_EQ(m.GetRepeatRect(3), (TMarkerRect{0, 3500, 900, 4500}));
}

TEST_F(MarkerTest, RepeatCountOfALabelWithoutLengthIsZero)
{
    TMarker m;
    m.BaseMode = 2;
    m.Diameter = 1000;
    // The label length is the divisor of the count, so zero needs an answer of its own.
    m.LabelLength = 0;
    EXPECT_EQ(m.GetRepeatCount(), 0);
}

TEST_F(MarkerTest, DiameterFromLength)
{
    // Length divided by pi goes up to the next whole millimetre and is held between 300 and 3000.
    // 3200 gives 1018.6 and so 1100, but 3142 gives 1000.1 and stays 1000: a tiny excess does not
    // cost a step. 500 gives 159, raised to 300.
    const struct {
        int length, diameter;
    } cases[] = {{3142, 1000}, {3200, 1100}, {3000, 1000}, {500, 300}, {12000, 3000}, {100000, 3000}};
    for (const auto &c : cases) {
        TMarker m;
        m.LabelLength = c.length;
        EXPECT_EQ(m.GetDiameterFromLength(), c.diameter) << c.length;
    }
}

class MarkerCommands : public MarkerTest {
protected:
    void SetUp() override
    {
        // The base replaces the whole marker settings with the defaults, so it has to run before
        // the templates are filled in.
        MarkerTest::SetUp();
        settings().LS1 = QStringList{QStringLiteral("FBAA--r1"), QStringLiteral("FBC---r")};
        settings().LS2 = QStringList{QStringLiteral("FCCL--r0004850-"), QStringLiteral("FE----r--------")};
        settings().LS3 = QStringList{QStringLiteral("FCCGAAr000-----"), QStringLiteral("BM[1]")};
        settings().DISTANCEYHEADS = 1400;
        settings().PRINTERLENGTHCOR = 1250;
        settings().CUTTERHARWARESIZE = 22;
    }
    // Sets are numbered from 1, by diameter in whole millimetres, and stored from index 0. There
    // is no range check, so n must be at least 1.
    TMarkerDiameterSet &set(int n) { return settings().DiameterSets[std::size_t(n - 1)]; }
};

TEST_F(MarkerCommands, FeedValueOfTheDiameterSet)
{
    set(10) = {6450, 0, 0, 0};
    TMarker m;
    // 1099 div 100 = 10 selects set 10; rounding would have taken set 11.
    m.Diameter = 1099; // whole millimetres, truncated
    m.BuildCommandLists();
    EXPECT_EQ(m.Step1Commands, settings().LS1);
    // The set's 6450 replaces the template's 4850 and keeps the field's seven digits. The second
    // command has no number to fill and passes unchanged.
    EXPECT_EQ(m.Step2Commands, (QStringList{QStringLiteral("FCCL--r0006450-"), QStringLiteral("FE----r--------")}));
    // Only the return over head distance, knife offset and cutter: (1400 + 1250 + 22) div 10.
    EXPECT_EQ(m.Step3Commands, (QStringList{QStringLiteral("FCCGAAr267-----"), QStringLiteral("BM[1]")}));

    // Only a positive offset is added to the feed. Each build starts from the templates again, so
    // building repeatedly with one marker does not add up: the 50 below gives 6500.
    for (int added : {0, -5}) {
        set(10).ADDSPENDOFFSET = added;
        m.BuildCommandLists();
        EXPECT_EQ(m.Step2Commands.at(0), QStringLiteral("FCCL--r0006450-")) << added;
    }
    set(10).ADDSPENDOFFSET = 50;
    m.BuildCommandLists();
    EXPECT_EQ(m.Step2Commands.at(0), QStringLiteral("FCCL--r0006500-"));
}

TEST_F(MarkerCommands, StepThreeHoldsUpToThreeRuns)
{
    set(12) = {6450, 0, 45, 120};
    TMarker m;
    m.Diameter = 1200;
    m.BuildCommandLists();
    // The set's 45 makes a run of its own before the machine's return of 267, and its 120 a last
    // feed built on the step 2 template. Each run repeats its template's closing command.
    EXPECT_EQ(m.Step3Commands,
              (QStringList{QStringLiteral("FCCGAAr045-----"), QStringLiteral("BM[1]"), QStringLiteral("FCCGAAr267-----"),
                           QStringLiteral("BM[1]"), QStringLiteral("FCCL--r0000120-"),
                           QStringLiteral("FE----r--------")}));
    // Zero and negative values drop their run altogether, leaving the machine's return alone.
    for (const auto &[ret, korr] : {std::pair{0, 0}, {-1, -1}}) {
        set(12).ADDRETURNOFFSET = ret;
        set(12).KORRSPENDPOS = korr;
        m.BuildCommandLists();
        EXPECT_EQ(m.Step3Commands, (QStringList{QStringLiteral("FCCGAAr267-----"), QStringLiteral("BM[1]")})) << ret;
    }
}

TEST_F(MarkerCommands, DiameterWithoutASetUsesTheNearestSet)
{
    set(1) = {111, 0, 0, 0};
    set(30) = {3030, 0, 0, 0};
    // Diameters outside the sets are clamped: 0 and -500 take set 1, 3100 and 9000 take set 30.
    for (const auto &[diameter, feed] :
         {std::pair{0, "FCCL--r0000111-"}, {-500, "FCCL--r0000111-"}, {3100, "FCCL--r0003030-"}, {9000, "FCCL--r0003030-"}}) {
        TMarker m;
        m.Diameter = diameter;
        m.BuildCommandLists();
        // value(0) gives an empty string for an empty list, so a missing command fails the
        // comparison instead of stopping the program.
        EXPECT_EQ(m.Step2Commands.value(0), QLatin1String(feed)) << diameter;
    }
}

TEST_F(MarkerCommands, CopyCommandListsTakesTheTemplates)
{
    TMarker m;
    m.Step2Commands = QStringList{QStringLiteral("old")};
    // The templates replace the old list as they stand, with no number from a diameter set put in.
    m.CopyCommandLists();
    EXPECT_EQ(m.Step1Commands, settings().LS1);
    EXPECT_EQ(m.Step2Commands, settings().LS2);
    EXPECT_EQ(m.Step3Commands, settings().LS3);
}

// Every field the blocks carry, set apart from the defaults.
TMarker ChangedMarker()
{
    TMarker m;
    m.LabelWidth = 2500;
    m.LabelLength = 900;
    m.Reserved2 = 7;
    m.Reserved3 = 8;
    m.Reserved1 = 9;
    m.UseTextListDiameter = true;
    m.Reserved4 = 3;
    m.TextCopies = 4;
    // The head values, the length correction and the spend delay are small markers that differ
    // from the settings used by the tests. If one turned up after a read, the file would have won
    // over the machine.
    m.HeadSize = 1;
    m.HeadDistanceX = 2;
    m.HeadDistanceY = 3;
    m.OffsetLabelX = 11;
    m.OffsetLabelY = 12;
    m.OffsetBaseX = 13;
    m.OffsetBaseY = 14;
    m.PrinterLengthCorrection = 5;
    m.PosLabel = 2;
    m.BaseMode = 2;
    m.UseRolam = true;
    m.Head1Color = 0x123456;
    m.Head2Color = 0xC0C0C0;
    m.Rotate180 = true;
    m.PrintLabelMode = true;
    m.DiameterControlMode = 1;
    m.RotateMarker = true;
    m.ApplyBaseMode = false;
    m.Diameter = 1700;
    m.PrinterOffset = 150;
    m.ExtraCoverLength = 250;
    m.CoverFactor = 1.5;
    m.SpendMode = 3;
    m.SpendDelay = 6;
    return m;
}

TEST_F(MarkerTest, ChangedMarkerRoundTripsButForTheMachineValues)
{
    settings().HEADSIZE = 7000;
    settings().DISTANCEXHEADS = 10;
    settings().DISTANCEYHEADS = 1400;
    settings().PRINTERLENGTHCOR = 1250;
    settings().SPENDDELAY = 20;
    const TMarker written = ChangedMarker();
    const QByteArray b1 = written.WriteBlock1();
    const QByteArray b2 = written.WriteBlock2();
    ASSERT_EQ(b1.size(), MarkerBlock1Bytes);
    ASSERT_EQ(b2.size(), MarkerBlock2Bytes);
    EXPECT_EQ(b1.at(0), 0);
    EXPECT_EQ(b1.at(22), 0); // Rolam travels in block 2
    // Block 2 ends in 90 reserved bytes, written as zeros for a marker that was not read from a
    // file.
    EXPECT_EQ(b2.mid(MarkerBlock2ValueBytes), QByteArray(90, '\0'));

    TMarker read;
    read.ReadBlock1(b1);
    read.ReadBlock2(b2);
    TMarker expected = ChangedMarker();
    expected.HeadSize = 7000;
    expected.HeadDistanceX = 10;
    expected.HeadDistanceY = 1400;
    expected.PrinterLengthCorrection = 1250;
    expected.SpendDelay = 20;
    // Both markers' fields give the same bytes.
    EXPECT_EQ(read.EncodeBlock1(), expected.EncodeBlock1());
    // Encoding works from the fields. WriteBlock2 could hand back the bytes kept from the read and
    // hide a field that was read wrongly.
    EXPECT_EQ(read.EncodeBlock2(), expected.EncodeBlock2());
    // These fields are checked by themselves, since a field missing from the encoding would be
    // missing on both sides above.
    EXPECT_TRUE(read.UseRolam);
    EXPECT_EQ(read.CoverFactor, 1.5);
    EXPECT_EQ(read.HeadSize, 7000);
    EXPECT_EQ(read.Reserved4, 3);
}

TEST_F(MarkerTest, UnchangedMarkerWritesTheBytesItReadAndAChangeWritesAnew)
{
    QByteArray b1(MarkerBlock1Bytes, '\0');
    for (int i = 1; i < MarkerBlock1Bytes; ++i)
        b1[i] = char(i); // byte 21 = 21: a true that is not 1
    QByteArray b2(MarkerBlock2Bytes, '\0');
    for (int i = 0; i < MarkerBlock2Bytes; ++i)
        b2[i] = char(i * 7 + 38); // base mode 0xF5, reserved bytes not zero
    TMarker m;
    m.ReadBlock1(b1);
    m.ReadBlock2(b2);
    // The field holds the corrected mode while the block must still come back with its original
    // byte, so an unchanged marker returns the bytes it kept.
    EXPECT_EQ(m.BaseMode, 1);
    EXPECT_EQ(m.WriteBlock1(), b1);
    EXPECT_EQ(m.WriteBlock2(), b2);

    // After a change the blocks are encoded from the fields, and oddities of the bytes read are
    // lost: byte 21 turns from 21 into 1 and the reserved tail into zeros.
    m.OffsetLabelY += 1;
    m.TextCopies += 1;
    const QByteArray new1 = m.WriteBlock1();
    const QByteArray new2 = m.WriteBlock2();
    EXPECT_NE(new1, b1);
    EXPECT_EQ(new1.at(21), 1);
    EXPECT_EQ(ByteReader(new2.mid(16)).i32(), ByteReader(b2.mid(16)).i32() + 1);
    // This byte was read as 33 x 7 + 38 = 269, which is 13 in eight bits.
    EXPECT_EQ(new2.at(33), 1);
    EXPECT_EQ(new2.mid(MarkerBlock2ValueBytes), QByteArray(90, '\0'));
}

TEST_F(MarkerTest, ShortBlockTwoReadsItsValuesOnly)
{
    const TMarker written = ChangedMarker();
    TMarker read;
    read.ReadBlock2(written.WriteBlock2().left(MarkerBlock2ValueBytes));
    EXPECT_EQ(read.OffsetBaseY, 14);
    EXPECT_EQ(read.CoverFactor, 1.5);
    // A block read without its reserved tail is still written at full size.
    EXPECT_EQ(read.WriteBlock2().size(), MarkerBlock2Bytes);
}

// Jobs on disk: the blocks go through the marker the program installs.
class MarkerJobFile : public JobFileProgram {
protected:
    // The hooks work on this object itself, not on a copy: tests assign to it after installing
    // them and find the loaded values in it.
    TMarker marker;
    void SetUp() override
    {
        JobFileProgram::SetUp();
        options->MarkerGen2 = DefaultMarkerGen2();
    }

    QByteArray LoadAndSave(const JobFixture &f, const QString &path)
    {
        CurrentJob = NewJob();
        TBMJob &job = *CurrentJob;
        // QFile::copy does not overwrite, and the byte-for-byte test calls this twice with the
        // same path.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(f.path, path));
        // The copy takes over the fixture's permissions, which may be read-only, and the save has
        // to write to it.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        job.FileName = path;
        EXPECT_TRUE(LoadFromFile(job));
        const QJsonArray names = f.expect["printer"]["names"].toArray();
        // Preview and printer names would otherwise depend on this machine. Taking the held image
        // and the fixture's names keeps the saved bytes comparable.
        JobFileHooks.DrawPreview = [](const TBMJob &) { return JobPreviewImage; };
        JobFileHooks.CurrentPrinterNames = [names] {
            return TPrinterNames{names.at(0).toString(), names.at(1).toString(), names.at(2).toString()};
        };
        TextList() = TLSaveList();
        EXPECT_TRUE(SaveToFile(job, {}));
        // These hooks are global and would carry over into later tests.
        JobFileHooks.DrawPreview = nullptr;
        JobFileHooks.CurrentPrinterNames = nullptr;
        return FileBytes(path);
    }
};

TEST_F(MarkerJobFile, JobOfTheEarlierProgramWritesBackByteForByte)
{
    const JobFixture f = Fixture(QStringLiteral("v38_LUDEX_BM3.0_BUILD-408.qxf"));
    const QString path = QDir(work).filePath(QStringLiteral("Schild.qxf"));
    // The blocks kept as bytes are the proven byte-for-byte path.
    const QByteArray kept = LoadAndSave(f, path);

    InstallMarkerJobFileHooks(marker);
    const QByteArray viaMarker = LoadAndSave(f, path);
    RemoveMarkerJobFileHooks();
    EXPECT_EQ(viaMarker.size(), kept.size());
    EXPECT_TRUE(viaMarker == kept);
    const QByteArray block1 = QByteArray::fromHex(f.expect["markerBlock1"].toString().toLatin1());
    const QByteArray block2 = QByteArray::fromHex(f.expect["trailing"]["markerBlock2"].toString().toLatin1());
    // The sizes are asserted first because contains() is true for an empty array, so a missing
    // block would pass unnoticed.
    ASSERT_EQ(block1.size(), MarkerBlock1Bytes);
    ASSERT_EQ(block2.size(), MarkerBlock2Bytes);
    EXPECT_TRUE(viaMarker.contains(block1));
    EXPECT_TRUE(viaMarker.contains(block2));
    // The label width is a 32-bit value that starts after the block's leading byte.
    EXPECT_EQ(marker.LabelWidth, ByteReader(block1.mid(1)).i32());
    EXPECT_EQ(marker.HeadSize, options->MarkerGen2.HEADSIZE);
}

TEST_F(MarkerJobFile, ChangedMarkerRoundTripsThroughAFile)
{
    options->MarkerGen2.HEADSIZE = 6000;
    InstallMarkerJobFileHooks(marker);
    marker = ChangedMarker();
    CurrentJob->FileName = QDir(work).filePath(QStringLiteral("m.qxf"));
    ASSERT_TRUE(SaveToFile(*CurrentJob, {}));
    // Clearing the marker makes sure that the values compared below come from the file and not
    // from the assignment before the save.
    marker = TMarker();
    auto read = NewJob();
    read->FileName = CurrentJob->FileName;
    ASSERT_TRUE(LoadFromFile(*read));
    RemoveMarkerJobFileHooks();
    TMarker expected = ChangedMarker();
    expected.HeadSize = 6000;
    expected.HeadDistanceX = options->MarkerGen2.DISTANCEXHEADS;
    expected.HeadDistanceY = options->MarkerGen2.DISTANCEYHEADS;
    expected.PrinterLengthCorrection = options->MarkerGen2.PRINTERLENGTHCOR;
    expected.SpendDelay = options->MarkerGen2.SPENDDELAY;
    EXPECT_EQ(marker.EncodeBlock1(), expected.EncodeBlock1());
    EXPECT_EQ(marker.EncodeBlock2(), expected.EncodeBlock2());
}

TEST_F(MarkerJobFile, FileWithoutBlockTwoLeavesTheFields)
{
    InstallMarkerJobFileHooks(marker);
    marker = ChangedMarker();
    const QByteArray before = marker.WriteBlock2();
    const JobFixture f = Fixture(QStringLiteral("v20_LUDEX_BM2.0_BUILD299.qxf"));
    // The test only means something if the fixture really has no second block.
    ASSERT_TRUE(f.expect["trailing"]["markerBlock2"].toString().isEmpty());
    auto job = NewJob();
    job->FileName = CopyFixture(f);
    ASSERT_TRUE(LoadFromFile(*job));
    RemoveMarkerJobFileHooks();
    EXPECT_EQ(marker.WriteBlock2(), before);
    // The width belongs to block 1, so loading this file leaves that value alone as well.
    EXPECT_EQ(marker.LabelWidth, 2500);
}

} // namespace
