// The depth window and the split-plate window over small jobs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <memory>

#include "machines/depth_dialog.h"
#include "machines/machine_path_writer.h"
#include "machines/split_plate.h"
#include "machines/split_plate_dialog.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

// The plate is added first because a job expects it at index 0; the objects to engrave follow from
// index 1.
std::unique_ptr<TBMJob> Job()
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    job->AddObject(std::move(plate));
    return job;
}

// Adds a marked rectangle, with depths in hundredths of a millimetre: a BGDEPTH of 20 appears in
// the window as 0.20.
TBMObject &Add(TBMJob &job, std::int32_t top, std::int32_t bottom, std::int32_t depth)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Rectangle;
    o->EngraveMode = EngraveNormal;
    o->YL = top;
    o->YR = bottom;
    o->EngraveParams.DEPTH = depth;
    o->EngraveParams.BGDEPTH = 20;
    o->Marked = 1;
    o->AddPoint({0, top}, 0);
    o->AddPoint({0, bottom}, 1);
    // Taken before the move, because o is null afterwards. The object itself stays where it is
    // when the job takes it over.
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

// Formats with the default locale, so the expected text has the same decimal sign as the field on
// a German or an English system.
QString Mm(double v) { return QLocale().toString(v, 'f', 2); }

TEST(DepthWindow, ShowsCommonValuesBlanksDifferencesAndRefusesZeroPassDepth)
{
    auto job = Job();
    // The two depths differ, so the total field stays blank, while the common pass depth of 20 is
    // shown.
    TBMObject &a = Add(*job, 0, 10, 50);
    TBMObject &b = Add(*job, 0, 10, 80);
    a.PauseMode = b.PauseMode = 1;
    TDepthWindow w;
    w.Load(*job);
    EXPECT_TRUE(w.Totaledit->text().isEmpty());
    EXPECT_EQ(w.PassEdit->text(), Mm(0.2));
    EXPECT_TRUE(w.EveryP->isChecked());
    EXPECT_FALSE(w.DoCleaningCheckBox->isChecked());

    test::ScriptedNotifier notifier;
    w.PassEdit->setText(Mm(0));
    EXPECT_FALSE(w.Store(*job));
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(a.EngraveParams.BGDEPTH, 20);

    int undoSteps = 0;
    // Called once for the whole Store, not once per object, so one undo step covers both.
    w.BeforeChange = [&undoSteps] { ++undoSteps; };
    w.PassEdit->setText(Mm(0.2));
    w.LastP->setChecked(true);
    ASSERT_TRUE(w.Store(*job));
    EXPECT_EQ(undoSteps, 1);
    // The total field was still blank, and a blank field leaves the differing depths alone.
    EXPECT_EQ(a.EngraveParams.DEPTH, 50);
    EXPECT_EQ(b.EngraveParams.DEPTH, 80);
    // The count comes from DEPTH over BGDEPTH: 50 / 20 = 2.5 ends as 2, and 80 / 20 gives 4.
    EXPECT_EQ(a.EngraveParams.BNUMGRAV, 2);
    EXPECT_EQ(b.EngraveParams.BNUMGRAV, 4);
    EXPECT_EQ(a.PauseMode, 2);
}

TEST(SplitPlateWindow, OkSplitsCancelSetsTheFlagTooManyStepsStops)
{
    auto job = Job();
    TBMObject &late = Add(*job, 40000, 45000, 10);
    TSplitPlateWin w;
    SplitPlate split;
    // Execute does not return until the window is closed, so the click is queued beforehand and
    // runs inside its event loop.
    QTimer::singleShot(0, &w, [&w] { w.OKButton->click(); });
    EXPECT_TRUE(w.Execute(*job, 30000, split));
    // With steps of 30000 the object from 40000 to 45000 lies wholly in the second one.
    EXPECT_EQ(split.StepCount(), 2);
    EXPECT_EQ(split.StepOf(late), 2);

    QTimer::singleShot(0, &w, [&w] { w.CancelButton->click(); });
    EXPECT_FALSE(w.Execute(*job, 30000, split));
    EXPECT_TRUE(w.Cancelled);

    // At 10000 a step, an object near 3000000 would need about 301 steps. The run is refused with
    // one message, the split ends empty and the job keeps its three objects.
    Add(*job, 3000000, 3000010, 10);
    test::ScriptedNotifier notifier;
    QTimer::singleShot(0, &w, [&w] { w.OKButton->click(); });
    EXPECT_FALSE(w.Execute(*job, 10000, split));
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_EQ(split.StepCount(), 0);
    EXPECT_EQ(job->Count(), 3);
}

} // namespace
} // namespace lx
