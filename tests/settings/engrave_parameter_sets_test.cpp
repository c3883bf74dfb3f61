// Named engraving parameter sets and carrying a record to the objects.
#include <memory>

#include "model/bm_job.h"
#include "platform/ini_file.h"
#include "settings/engrave_parameter_sets.h"
#include "settings/program_option.h"
#include "settings_fixture.h"

namespace lx::test {
namespace {

TEngraveParameters Record(std::int32_t speed)
{
    // The fixed fields all differ from one another, so two fields swapped on the way to the file
    // and back show up in a comparison. SPEED is left to the caller to tell records apart.
    TEngraveParameters p;
    p.TOOLWIDTH = 10;
    p.SPEED = speed;
    p.DOWNSPEED = 30;
    p.HEIGHT = 40;
    p.DEPTH = 50;
    p.DELAY = 60;
    p.START = 3;
    p.BNUMGRAV = 4;
    p.BTHICKNESS = 80;
    p.BHEIGHT = 90;
    p.BGDEPTH = 20;
    p.BDOWNSPEED = 110;
    p.BDELAY = 120;
    p.BSPEED = 130;
    return p;
}

// All that a stored set holds for these tests, copied out of the file so that it can be compared
// after the sets are renumbered.
struct StoredSet {
    TEngraveParameters params;
    std::int32_t x = 0, y = 0;
    QString name;
};

class EngraveParameterSets : public SettingsFolders {
protected:
    std::unique_ptr<TProgramOption> options;

    void SetUp() override
    {
        // The base class comes first, and the options are created only once the factory file has
        // been written.
        SettingsFolders::SetUp();
        WriteFactoryFile();
        options = std::make_unique<TProgramOption>();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the options go before the base class cleans up.
        options.reset();
        SettingsFolders::TearDown();
    }

    // Sets "A" ... with speeds 1001, 1002, ... and origins (k, -k).
    void AppendSets(int count)
    {
        // The return value is the new set's number, counted from 1. For k = 2 that is set "B" with
        // speed 1002 and origin (2, -2).
        for (int k = 1; k <= count; ++k)
            ASSERT_EQ(AppendParameterSet(*options, QString(QChar('A' + k - 1)), Record(1000 + k), k, -k), k);
    }

    StoredSet Stored(int n) const
    {
        // The name needs a call of its own, as ReadParameterSet fills only the record and the
        // origin.
        StoredSet s;
        options->ReadParameterSet(ParameterSetSection(n), s.params, s.x, s.y);
        s.name = ParameterSetName(*options, n);
        return s;
    }
};

TEST_F(EngraveParameterSets, AppendCountsTheSetsAndMayRepeatAName)
{
    AppendSets(2);
    // Sets are told apart by number, not by name: a second "A" is added as set 3 and does not
    // replace set 1.
    EXPECT_EQ(AppendParameterSet(*options, QStringLiteral("A"), Record(7), 0, 0), 3);
    EXPECT_EQ(ParameterSetCount(*options), 3);
    const StoredSet third = Stored(3);
    EXPECT_EQ(third.name, QStringLiteral("A"));
    EXPECT_EQ(third.params.SPEED, 7);
    EXPECT_EQ(third.params.START, 3);
}

TEST_F(EngraveParameterSets, DeletingTwoOfFourRenumbersTheRest)
{
    AppendSets(4);
    // Read before the deletion, because afterwards the same numbers stand for other sets.
    const StoredSet first = Stored(1), third = Stored(3), fourth = Stored(4);
    // The copies take the machine switches in force at the deletion.
    options->UseRotaryUnit = true;
    // Set only after all four sets were written with radius 0, so a 555 in the file marks a
    // section rewritten by the deletion.
    options->RotaryRadius = 555;

    ASSERT_TRUE(DeleteParameterSet(*options, 2));
    EXPECT_EQ(ParameterSetCount(*options), 3);
    // The gap closes from above: old set 1 stays, old 3 becomes 2 and old 4 becomes 3.
    const StoredSet now[] = {Stored(1), Stored(2), Stored(3)};
    const StoredSet *was[] = {&first, &third, &fourth};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(now[i].params, was[i]->params) << i;
        EXPECT_EQ(now[i].x, was[i]->x) << i;
        EXPECT_EQ(now[i].y, was[i]->y) << i;
        EXPECT_EQ(now[i].name, was[i]->name) << i;
    }
    const IniFile &file = options->Settings();
    // The section of the highest number must go too, or the old set 4 would stay in the file
    // beside its copy in PARA3.
    EXPECT_FALSE(file.SectionExists("PARA4"));
    EXPECT_EQ(file.ReadInteger("PARA2", "ROTARYRADIUS", 0), 555);
    EXPECT_EQ(file.ReadInteger("PARA1", "ROTARYRADIUS", -1), 0); // not copied: as it was written
}

TEST_F(EngraveParameterSets, DeletingTheLastSetErasesOnlyItsSection)
{
    AppendSets(3);
    const QByteArray before = Contents(UserSettingsFile());
    ASSERT_TRUE(DeleteParameterSet(*options, 3));
    EXPECT_EQ(ParameterSetCount(*options), 2);
    EXPECT_FALSE(options->Settings().SectionExists("PARA3"));
    EXPECT_EQ(Stored(2).name, QStringLiteral("B"));

    // Numbers outside the list change nothing.
    const QByteArray after = Contents(UserSettingsFile());
    // Shows that the deletion did reach the file, so the comparison at the end is made against the
    // new contents.
    EXPECT_NE(after, before);
    EXPECT_FALSE(DeleteParameterSet(*options, 0));
    // Two sets are left, so 3 is the first number past the end, as 0 is the one before the start.
    EXPECT_FALSE(DeleteParameterSet(*options, 3));
    EXPECT_FALSE(OverwriteParameterSet(*options, 3, Record(1), 0, 0));
    EXPECT_EQ(Contents(UserSettingsFile()), after);
}

TEST_F(EngraveParameterSets, OverwriteKeepsTheNameAndTheCount)
{
    AppendSets(2);
    // Overwriting takes no name, so the stored one has to survive the new record and origin.
    ASSERT_TRUE(OverwriteParameterSet(*options, 1, Record(99), 5, 6));
    const StoredSet s = Stored(1);
    EXPECT_EQ(s.name, QStringLiteral("A"));
    EXPECT_EQ(s.params.SPEED, 99);
    EXPECT_EQ(s.x, 5);
    EXPECT_EQ(ParameterSetCount(*options), 2);
}

TEST_F(EngraveParameterSets, MatchingSelectsTheLastSetWithTheRecordAndOrigin)
{
    WriteFile(UserSettingsFile(), "[PARAINFO]\nNUMPARA=4\n[PARA1]\nNAME=Alu\nSPEED=5\n[PARA2]\nSPEED=5\nXOFFSET=1\n"
                                  "[PARA3]\nNAME=Messing\nSPEED=5\nSTART=7\n[PARA4]\nNAME=Holz\n");
    // The options were created in SetUp, before this file was written, and have to be pointed at
    // it again.
    options->ReopenSettingsIni(UserSettingsFile());
    TEngraveParameters wanted;
    std::int32_t x = 0, y = 0;
    options->ReadParameterSet("PARA1", wanted, x, y);

    // At origin (0, 0) sets 1 and 3 fit. Set 2 fails on its XOFFSET of 1 and set 4 on its missing
    // SPEED, which leaves 3 as the last match.
    TParameterSetMatch m = MatchParameterSets(*options, wanted, 0, 0);
    EXPECT_EQ(m.Names, QStringList({"Alu", "2", "Messing", "Holz"})); // a set without NAME shows its number
    EXPECT_EQ(m.Selected, 3); // the start point takes no part; the last match wins

    // Only set 2 has the x origin 1, although its engraving values are the same as those of set 1.
    EXPECT_EQ(MatchParameterSets(*options, wanted, 1, 0).Selected, 2);
    EXPECT_EQ(MatchParameterSets(*options, wanted, 0, 1).Selected, 0); // no set: shown as changed
    wanted.SPEED = 6;
    EXPECT_EQ(MatchParameterSets(*options, wanted, 0, 0).Selected, 0);
}

// A plate and objects with the given speeds; speed 0 stands for the plate's record.
std::unique_ptr<TBMJob> JobWith(std::initializer_list<std::int32_t> speeds)
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    // The plate goes in first and so becomes item 0; the objects for the given speeds follow from
    // item 1 on.
    plate->EngraveParams = Record(1);
    job->AddObject(std::move(plate));
    for (const std::int32_t speed : speeds) {
        auto o = std::make_unique<TBMObject>();
        o->EngraveParams = Record(speed == 0 ? 1 : speed);
        job->AddObject(std::move(o));
    }
    return job;
}

TEST_F(EngraveParameterSets, ObjectsWithTheirOwnParametersGiveWayOnlyWhenForced)
{
    auto plain = JobWith({});
    EXPECT_TRUE(AllObjectsUsePlateParameters(*plain));
    // With no objects to differ, a job holding just a plate and an empty job both count as using
    // the plate's parameters.
    EXPECT_TRUE(AllObjectsUsePlateParameters(TBMJob()));

    auto job = JobWith({0, 0, 77});
    // START and MatrixFlag are left out when an object is compared with the plate, yet both are
    // overwritten when the record is applied.
    job->Items(1).EngraveParams.START = 8; // differs only in the start point: still the plate's
    job->Items(1).EngraveParams.MatrixFlag = 1;
    EXPECT_FALSE(AllObjectsUsePlateParameters(*job));

    const TEngraveParameters next = Record(500);
    // Without force only objects that still match the plate take the new record: items 1 and 2
    // change, item 3 keeps its 77.
    ApplyParameterBlock(*job, next, false);
    EXPECT_EQ(job->Items(1).EngraveParams, next); // whole record, START and MatrixFlag included
    EXPECT_EQ(job->Items(2).EngraveParams, next);
    EXPECT_EQ(job->Items(3).EngraveParams.SPEED, 77);
    // Objects are judged against the plate's old record, so a caller has to give the plate its new
    // one after this call, not before.
    EXPECT_EQ(job->Plate().EngraveParams.SPEED, 1); // left to the caller

    ApplyParameterBlock(*job, next, true);
    EXPECT_EQ(job->Items(3).EngraveParams, next);
}

TEST_F(EngraveParameterSets, TheUserDecidesOnlyWhenSomeObjectHasItsOwnParameters)
{
    int asked = 0;
    auto same = JobWith({0, 0});
    // The callback would say no, but it is not asked because no object differs, and both objects
    // take the new speed.
    ApplyParametersToObjects(*same, Record(500), [&] { ++asked; return false; });
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(same->Items(2).EngraveParams.SPEED, 500);

    for (const bool yes : {false, true}) {
        auto job = JobWith({0, 77});
        // A "no" protects only the object with its own record: item 1 follows the plate and gets
        // 500 either way, item 2 gets it only after a "yes".
        ApplyParametersToObjects(*job, Record(500), [&] { ++asked; return yes; });
        EXPECT_EQ(job->Items(1).EngraveParams.SPEED, 500);
        EXPECT_EQ(job->Items(2).EngraveParams.SPEED, yes ? 500 : 77);
    }
    // One question for each of the two jobs, however many objects they hold.
    EXPECT_EQ(asked, 2);
}

} // namespace
} // namespace lx::test
