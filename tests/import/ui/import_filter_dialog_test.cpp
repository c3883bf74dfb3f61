// The Import dialog offscreen: fields typed into, Cancel and OK after a plot.
// With LUDEX_SHOT_DIR set it saves pictures of the dialog in German and English.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "editor/editor_state.h"
#include "editor/editor_test_job.h"
#include "editor/object_selection.h"
#include "i18n/language_text_store.h"
#include "import/import_filter_dialog.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// ProgramOptions and EngraveEngine point at members of this fixture while a test runs. The filter
// model is a member too, so it outlives a dialog made in a test and can be examined after the
// dialog is gone.
class ImportDialogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TProgramOption options;
    ScriptedNotifier notifier;
    TImportFilter model;
    TEngrave engine;
    QString plot;

    void SetUp() override
    {
        NewEditor(50000, 40000);
        // Job coordinates are hundredths of a millimetre: 20 typed into a field becomes 2000 in
        // the job.
        CurrentJob->UnitFactor = 100;
        CurrentJob->UnitName = QStringLiteral("mm");
        LengthFormat = QStringLiteral("0.00");
        // Works out at 2.54 job units per plot unit: a width of 2000 gives 5080, shown as 50.8 mm.
        options.HPGLFactor = 2540;
        ProgramOptions = &options;
        EngraveEngine = &engine;
        UseProgramLanguage(LanguagePropertyDialog(), 0);
        plot = dir.filePath(QStringLiteral("zeichnung.plt"));
        QFile f(plot);
        f.open(QIODevice::WriteOnly);
        // A closed rectangle of 2000 by 1000 and a circle of radius 200 around (500, 500). The
        // circle lies inside, so the rectangle alone decides the size of 50.8 by 25.4 mm.
        f.write("IN;PU0,0;PD2000,0,2000,1000,0,1000,0,0;PU500,500;CI200;");
    }
    void TearDown() override
    {
        ProgramOptions = nullptr;
        ResetEditor();
    }
    // Unreadable text becomes -1, which no test expects, so it fails the comparison instead of
    // passing for a number.
    static double Num(const QLineEdit *e) { return ReadFloatText(e->text()).value_or(-1); }
    // Selecting the old text first makes the first key replace it. The keys arrive one by one, so
    // the dialog reacts to the partial numbers too, unlike with setText.
    static void Type(QLineEdit *e, const QString &text)
    {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Sends the signal directly, so the leaving of a field does not depend on a real change of
    // focus.
    static void Leave(QLineEdit *e) { emit e->editingFinished(); }
};

TEST_F(ImportDialogTest, ProportionalPercentageSetsBothScalesAndSizes)
{
    TImportFilterDialog dialog(model);
    ASSERT_TRUE(dialog.Prepare(plot));
    dialog.show();
    EXPECT_DOUBLE_EQ(Num(dialog.EditBreiteGr), 50.8);
    EXPECT_DOUBLE_EQ(Num(dialog.EditHoeheGr), 25.4);
    dialog.ProportionalCheckBox->click();
    // The height percentage is never typed; it follows the width. Half of 50.8 by 25.4 is 25.4 by
    // 12.7, and the 5 passed on the way to 50 raises no message.
    Type(dialog.EditBreiteSkal, QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(Num(dialog.EditHoeheSkal), 50);
    EXPECT_DOUBLE_EQ(Num(dialog.EditBreiteGr), 25.4);
    EXPECT_DOUBLE_EQ(Num(dialog.EditHoeheGr), 12.7);
    EXPECT_EQ(notifier.count(), 0u);
    dialog.reject();
}

TEST_F(ImportDialogTest, RefusedPercentagesComeBackToTheScale)
{
    TImportFilterDialog dialog(model);
    ASSERT_TRUE(dialog.Prepare(plot));
    dialog.show();
    for (const char *typed : {"0", "2000"}) {
        notifier.clear();
        // setText brings the whole value at once, with no valid number before it, so the scale
        // returns to 100.
        dialog.EditHoeheSkal->setText(QLatin1String(typed));
        Leave(dialog.EditHoeheSkal);
        EXPECT_EQ(notifier.count(), 1u) << typed;
        EXPECT_DOUBLE_EQ(Num(dialog.EditHoeheSkal), 100) << typed;
        EXPECT_DOUBLE_EQ(Num(dialog.EditHoeheGr), 25.4) << typed;
    }
    // Typed key by key, each whole valid percentage takes effect on the way:
    // 2000 goes back to the 200 before it.
    notifier.clear();
    // The steps 2, 20 and 200 are accepted and 2000 is not, but the message waits until the field
    // is left. At 200 percent the height is 25.4 * 2 = 50.8.
    Type(dialog.EditHoeheSkal, QStringLiteral("2000"));
    EXPECT_EQ(notifier.count(), 0u);
    Leave(dialog.EditHoeheSkal);
    EXPECT_EQ(notifier.count(), 1u);
    EXPECT_DOUBLE_EQ(Num(dialog.EditHoeheSkal), 200);
    EXPECT_DOUBLE_EQ(Num(dialog.EditHoeheGr), 50.8);
    dialog.reject();
}

// The dialog goes while a field has the focus (its window closes under it):
// the field is left only in the base class's destructor, when the dialog's
// own part is gone, and must then reach neither the dialog nor the filter.
TEST_F(ImportDialogTest, GoingWithAFieldFocusedLeavesTheFilterAlone)
{
    auto dialog = std::make_unique<TImportFilterDialog>(model);
    ASSERT_TRUE(dialog->Prepare(plot));
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    dialog->EditHoeheSkal->setFocus();
    // Without the focus in this field its destruction would not leave it, and the test would prove
    // nothing.
    ASSERT_EQ(QApplication::focusWidget(), dialog->EditHoeheSkal);
    // A percentage that would raise a message if the field were left in the normal way, so a count
    // of 0 shows that the handler did not run.
    dialog->EditHoeheSkal->setText(QStringLiteral("0"));
    // Read after the text was set, so that the comparison covers the destruction alone.
    const QString scale = model.Fields.ScaleY;
    dialog.reset();
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(model.Fields.ScaleY, scale);
}

TEST_F(ImportDialogTest, CancelAfterAPlotRemovesEveryImportedObject)
{
    AddRect(100, 100, 200, 200);
    TImportFilterDialog dialog(model);
    ASSERT_TRUE(dialog.Prepare(plot));
    // Prepare has already put the plot's objects into the job, before any OK; that is why Cancel
    // has something to remove.
    EXPECT_GT(CurrentJob->Count(), 3);
    dialog.CancelButton->click();
    EXPECT_EQ(CurrentJob->Count(), 2);
    // The rectangle drawn before the import has to survive, which a bare count would not show.
    EXPECT_EQ(CurrentJob->Items(1).Kind, ObjectKind::Rectangle);
}

TEST_F(ImportDialogTest, OkScalesAndMovesTheGroup)
{
    TImportFilterDialog dialog(model);
    ASSERT_TRUE(dialog.Prepare(plot));
    dialog.show();
    Type(dialog.EditBreiteGr, QStringLiteral("100"));
    Leave(dialog.EditBreiteGr);
    // 100 / 50.8 is 196.8503... percent, and the field shows two decimals.
    EXPECT_DOUBLE_EQ(Num(dialog.EditBreiteSkal), 196.85);
    Type(dialog.EditPositionX, QStringLiteral("20"));
    Leave(dialog.EditPositionX);
    // Not left before OK: click() does not move the focus, so the 3000 below shows that a value
    // still being edited is taken.
    Type(dialog.EditPositionY, QStringLiteral("30"));
    dialog.OKButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ObjectSelection->RecalcBounds();
    EXPECT_EQ(ObjectSelection->Left, 2000);
    EXPECT_EQ(ObjectSelection->Top, 3000);
    // The rounded 196.85 percent of 5080 is 9999.98, hence the tolerance. The height keeps its
    // 2540 because the proportional box is off.
    EXPECT_NEAR(ObjectSelection->Right - ObjectSelection->Left, 10000, 2);
    EXPECT_EQ(ObjectSelection->Bottom - ObjectSelection->Top, 2540);

    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        return;
    for (int lang : {GermanLanguage, 0}) {
        // A new job for each picture, so that the objects imported before do not appear in it; the
        // units and the engine are set again for it.
        NewEditor(50000, 40000);
        EngraveEngine = &engine;
        CurrentJob->UnitFactor = 100;
        CurrentJob->UnitName = QStringLiteral("mm");
        UseProgramLanguage(LanguagePropertyDialog(), lang);
        LanguagePropertyDialog().ApplyLanguage();
        TImportFilterDialog shown(model);
        ASSERT_TRUE(shown.Prepare(plot));
        shown.show();
        shown.grab().save(shots + (lang ? "/import_de.png" : "/import_en.png"));
        shown.reject();
    }
}

} // namespace
} // namespace lx::test
