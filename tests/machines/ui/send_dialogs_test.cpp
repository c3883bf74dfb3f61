// The send dialog of the spooler machines and the run-time window, over
// the shipped settings: what OK stores, that Escape stores nothing, the
// price fields, and pictures of both windows in German and English.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "machines/run_time_window.h"
#include "machines/send_form_dialog.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Works on a copy of the shipped settings in a temporary folder, so what the dialogs store reaches
// neither the shipped files nor the user's own. The program options are a global pointer, which is
// switched to this test's object and back.
class SendDialogsTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::unique_ptr<TProgramOption> options;
    TProgramOption *previous = nullptr;

    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running without its folder.
        ASSERT_TRUE(root.isValid());
        const QDir shipped(QCoreApplication::applicationDirPath());
        const QDir program(root.filePath(QStringLiteral("program")));
        // QFile::copy does not create folders, so the target has to exist first.
        QDir().mkpath(program.filePath(QStringLiteral("Default/Settings")));
        ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("LudexSettings.ini")),
                                program.filePath(QStringLiteral("LudexSettings.ini"))));
        for (const QString &f : QDir(shipped.filePath(QStringLiteral("Default/Settings"))).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("Default/Settings/") + f),
                                    program.filePath(QStringLiteral("Default/Settings/") + f)));
        // The three overrides come before the options are made and loaded, so that loading already
        // finds the copied files and writes go to the temporary folders.
        SetProgramDirOverride(program.path());
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        options = std::make_unique<TProgramOption>();
        previous = ProgramOptions;
        ProgramOptions = options.get();
        options->LoadSettings();
        // Language 0 is English; the price test looks for the English words of a message.
        UseProgramLanguage(LanguagePropertyDialog(), 0);
    }
    void TearDown() override
    {
        // The global pointer is set back before the options are freed, so it does not point to a
        // deleted object.
        ProgramOptions = previous;
        options.reset();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }
    // Opens the settings file anew, so it sees what has reached the disk and not what the options
    // hold in memory. The fallback of -1 tells a missing key from a stored 0, as the KEEPCOPY
    // check needs.
    int Stored(const char *key, int fallback = -1) const
    {
        IniFile ini(options->Settings().fileName());
        return ini.ReadInteger(QStringLiteral("MACHINE"), QLatin1String(key), fallback);
    }
    // The whole file as bytes, so a comparison notices a change to any key and not just to those
    // the form shows. Empty when the file cannot be opened.
    QByteArray SettingsBytes() const
    {
        QFile f(options->Settings().fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(SendDialogsTest, SendFormOkStoresEscapeDoesNot)
{
    // Start values the form must show or carry along. The test does not touch the last two in the
    // form, yet OK has to write them as well.
    options->SpoolerCom = 2;
    options->MachineSortCutterWidth = true;
    options->MachineKeepCopy = false;
    TSendForm form;
    // Execute blocks until the form closes, so the input is queued first and runs inside its event
    // loop.
    QTimer::singleShot(0, &form, [&form] {
        EXPECT_EQ(form.SpinEdit2->value(), 2);
        EXPECT_EQ(form.NoOfPlates->text(), QStringLiteral("12"));
        form.SpinEdit1->setValue(4);
        form.SpinEdit2->setValue(3);
        form.PlotToFile->setChecked(true);
        form.OKButton->click();
    });
    // On return both the option fields and the file must hold the new values, which is why the
    // copies and the port are checked in both places.
    ASSERT_TRUE(form.Execute(*options, 12));
    EXPECT_EQ(options->SpoolerCopies, 4);
    EXPECT_EQ(options->SpoolerCom, 3);
    EXPECT_EQ(Stored("SpoolerCopies"), 4);
    EXPECT_EQ(Stored("SpoolerCom"), 3);
    EXPECT_EQ(Stored("SENDTOFILE"), 1);
    EXPECT_EQ(Stored("KEEPCOPY"), 0);
    EXPECT_EQ(Stored("SORTCUTTERWIDTH"), 1);

    // Escape: neither the options nor the file change.
    const QByteArray before = SettingsBytes();
    // The same form is run again with values that differ from the stored ones, 9 against 4 and
    // unchecked against checked, so an unwanted store would show.
    QTimer::singleShot(0, &form, [&form] {
        form.SpinEdit1->setValue(9);
        form.PlotToFile->setChecked(false);
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_FALSE(form.Execute(*options, 12));
    EXPECT_EQ(options->SpoolerCopies, 4);
    EXPECT_TRUE(options->MachineSendToFile);
    EXPECT_EQ(SettingsBytes(), before);

    // Options: the configuration runs and the form shows the options again.
    int configured = 0;
    // Takes the place of the configuration window and changes an option directly, while the form
    // is still open.
    form.OpenConfiguration = [&] {
        ++configured;
        options->SpoolerCopies = 7;
    };
    QTimer::singleShot(0, &form, [&form] {
        // The click runs the configuration and refills the form before it returns, so the new 7
        // can be read at once.
        form.Options->click();
        EXPECT_EQ(form.SpinEdit1->value(), 7);
        form.Cancel->click();
    });
    // Cancel still makes Execute return false, although the configuration has changed an option in
    // between.
    EXPECT_FALSE(form.Execute(*options, 12));
    EXPECT_EQ(configured, 1);
}

// A plate and two straight lines of 90000 each, with tool widths 50 and 30. The wider tool comes
// first, so sorting by width would swap the two lines; the price test checks that their order
// stays.
std::unique_ptr<TBMJob> JobWithSquare()
{
    auto job = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    plate->Width = plate->XR = 10000;
    plate->Height = plate->YR = 5000;
    job->AddObject(std::move(plate));
    for (std::int32_t tool : {50, 30}) {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Polyline;
        o->EngraveMode = 1;
        o->EngraveParams.TOOLWIDTH = tool;
        o->EngraveParams.SPEED = 1000;
        o->Points = {{0, 0, 0}, {90000, 0, 1}};
        job->AddObject(std::move(o));
    }
    return job;
}

TEST_F(SendDialogsTest, RunTimeWindowPricesAndFields)
{
    ASSERT_TRUE(options->ShowPrice);
    // The global job is set aside and put back at the end. CurrentJob owns the new one, and job is
    // only a plain pointer to it.
    std::unique_ptr<TBMJob> saved = std::move(CurrentJob);
    CurrentJob = JobWithSquare();
    TBMJob *job = CurrentJob.get();
    // Remembers the object itself, so a changed order shows as a different address at index 1.
    const TBMObject *first = &job->Items(1);
    TRunTimeWin w;
    w.Load(*options);
    EXPECT_FALSE(w.Edit1->isHidden());
    // Load shows this placeholder; a time appears only after Calculate.
    EXPECT_EQ(w.Label4->text(), QStringLiteral("xx:xx:xx"));
    ScriptedNotifier notifier;
    // Each object: 90000 x 100 / 1000 = 9000 hundredths on the tool.
    w.Edit1->setText(QStringLiteral("60.00"));
    w.Edit2->setText(QStringLiteral("10.00"));
    w.Edit3->setText(QStringLiteral("1.50"));
    ASSERT_TRUE(w.Calculate(*job));
    // Two lines of 9000 hundredths of a second make 180 seconds, so three minutes.
    EXPECT_EQ(w.Label4->text(), QStringLiteral("00:03:00"));
    // Two tool widths need one change between them.
    EXPECT_EQ(w.Label7->text(), QStringLiteral("1"));
    // 60 x 0.05 h + 1 x 10 + 1.50
    EXPECT_EQ(w.Label12->text(), QStringLiteral("14.50"));
    EXPECT_EQ(&job->Items(1), first) << "counting tools leaves the drawing order";

    // A word in a price field makes Calculate refuse and name the field in its message. The price
    // worked out before stays on show.
    w.Edit2->setText(QStringLiteral("zehn"));
    EXPECT_FALSE(w.Calculate(*job));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("tool price"))) << notifier.last().text.toStdString();
    EXPECT_EQ(w.Label12->text(), QStringLiteral("14.50"));
    w.Edit4->setText(QStringLiteral("0"));
    EXPECT_FALSE(w.Calculate(*job));
    EXPECT_EQ(notifier.count(), 2u);

    options->ShowPrice = false;
    // The window takes ShowPrice over in Load, so changing the option alone would not hide the
    // fields.
    w.Load(*options);
    for (QWidget *field : std::initializer_list<QWidget *>{w.Edit1, w.Edit2, w.Edit3, w.Label12})
        EXPECT_TRUE(field->isHidden());
    // Edit4 is not among the hidden fields and is still read, so its 0 has to go before Calculate
    // can succeed.
    w.Edit4->setText(QStringLiteral("25"));
    w.Edit2->setText(QStringLiteral("zehn")); // hidden fields are not read
    EXPECT_TRUE(w.Calculate(*job));
    CurrentJob = std::move(saved);
}

// Pictures of both windows in both languages, to look at.
TEST_F(SendDialogsTest, WindowPictures)
{
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    auto job = JobWithSquare();
    // The nonzero index is German, which also picks the file name suffix below.
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        const QString suffix = language ? QStringLiteral("de") : QStringLiteral("en");
        const auto save = [&](QWidget &w, const char *name) {
            // Texts differ in length between languages, so the window is fitted first. Showing it
            // and handling the pending events lets it lay itself out before it is grabbed.
            w.adjustSize();
            w.show();
            QCoreApplication::processEvents();
            w.grab().save(QDir(shots).filePath(QStringLiteral("%1_%2.png").arg(QLatin1String(name), suffix)));
            w.hide();
        };
        TSendForm form;
        // Translate and LoadOptions fill the form without Execute, so no event loop waits for an
        // answer.
        form.Translate();
        form.LoadOptions(*options, 12);
        save(form, "send_form");
        TRunTimeWin run;
        options->ShowPrice = true;
        run.Load(*options);
        run.Calculate(*job);
        save(run, "run_time");
        // The same window is loaded a second time without prices, so this picture shows it with
        // the price fields hidden.
        options->ShowPrice = false;
        run.Load(*options);
        save(run, "run_time_no_price");
    }
}

} // namespace
} // namespace lx::test
