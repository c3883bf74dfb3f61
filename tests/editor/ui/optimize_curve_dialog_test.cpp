/*
 * Runs the contour optimizer's dialog over a job with one marked polyline and checks its texts,
 * its refusal of a bad tolerance and the points it leaves. The fixture writes two small language
 * files and selects German; the dialog takes its texts from the inherited store and follows when
 * that applies another language. An unreadable tolerance is reported through the installed
 * notifier and leaves the points alone, while a valid start changes the polyline and accepts the
 * dialog.
 */
#include "editor/optimize_curve_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/editor_test_job.h"
#include "i18n/language_test_folder.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/notifier.h"

namespace lx::test {
namespace {

// Keeps each request for the tests to look at and answers Ok at once, so no message box waits for
// a user.
class RecordingNotifier : public Notifier {
public:
    std::vector<MessageBoxRequest> shown;
    MessageButton show(const MessageBoxRequest &request) override
    {
        shown.push_back(request);
        return MessageButton::Ok;
    }
};

class OptimizeCurveDialog : public LanguageTest {
protected:
    void SetUp() override
    {
        NewEditor();
        Job().UnitFactor = 100;
        LengthFormat = QStringLiteral("0.00");
        TBMObject &o = AddRect(0, 0, 2000, 100);
        o.Kind = ObjectKind::Polyline;
        // Two straight pieces with a gap of 10 units between 1000 and 1010. That is 0.10 at a unit
        // factor of 100, within the tolerance of 0.20, which is 20 units.
        o.Points = {{0, 0, 0}, {1000, 0, 1}, {1010, 0, 0}, {2000, 0, 1}};
        o.Marked = 1;
        WriteFile("ENGLISH.INI", {"[GEN]", "179=&Cancel", "35000=Optimize contour", "35001=Tolerance:",
                                  "35002=Largest gap", "35003=Close object automatically",
                                  "35004=Start optimization"});
        WriteFile("GERMAN.INI", {"[GEN]", "179=&Abbrechen", "35000=Kontur optimieren", "35001=Toleranz:",
                                 "35003=Objekt automatisch schliessen", "35004=Optimierung starten"});
        // Comes last because the files must be there before a language is chosen.
        UseLanguage(1);
    }
    void TearDown() override { ResetEditor(); }
};

TEST_F(OptimizeCurveDialog, StartsAtTwoTenthsAndFollowsTheLanguage)
{
    TOptimizeCurveDlg dlg(store);
    EXPECT_EQ(dlg.ToleranceEdit->text(), "0.20");
    EXPECT_TRUE(dlg.AutoCloseCheckBox->isChecked());
    EXPECT_EQ(dlg.windowTitle(), "Kontur optimieren");
    EXPECT_EQ(dlg.StartOptButton->text(), "Optimierung starten");
    store.PlainOptions().languageIndex = 0;
    store.ApplyLanguage();
    EXPECT_EQ(dlg.windowTitle(), "Optimize contour");
    EXPECT_EQ(dlg.ToleranceLabel->text(), "Tolerance:");
    EXPECT_EQ(dlg.AutoCloseCheckBox->text(), "Close object automatically");
    EXPECT_EQ(dlg.CancelButton->text(), "&Cancel");
}

TEST_F(OptimizeCurveDialog, ANumberlessToleranceIsRefusedAndChangesNothing)
{
    RecordingNotifier notifier;
    ScopedNotifier scoped(&notifier);
    TOptimizeCurveDlg dlg(store);
    // A copy, since a reference would change along with the object and compare equal whatever
    // happened.
    const auto before = Job().Items(1).Points;
    dlg.ToleranceEdit->setText(QStringLiteral("x"));
    dlg.StartOptButton->click();
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].icon, MessageIcon::Error);
    EXPECT_EQ(Job().Items(1).Points, before);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    dlg.ToleranceEdit->setText(QStringLiteral("0.2"));
    // Off, so that only the gap is closed: the point at 1010 goes, its neighbours are joined, and
    // no line back to 0 is added.
    dlg.AutoCloseCheckBox->setChecked(false);
    dlg.StartOptButton->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Job().Items(1).Points, (std::vector<TPolyPoint>{{0, 0, 0}, {1000, 0, 1}, {2000, 0, 1}}));
    const QByteArray shots = qgetenv("LUDEX_SHOT_DIR");
    if (!shots.isEmpty()) {
        for (int lang : {1, 0}) {
            store.PlainOptions().languageIndex = lang;
            store.ApplyLanguage();
            TOptimizeCurveDlg fresh(store);
            fresh.show();
            fresh.grab().save(QString::fromLocal8Bit(shots) + (lang ? "/optimize_de.png" : "/optimize_en.png"));
        }
    }
}

} // namespace
} // namespace lx::test
