// The Valentin printer's two windows in both languages: each test button
// sends its record to a private CUPS scheduler's raw queue, and the
// properties store on OK only.
#include "printers/rv2_test_dialog.h"
#include "printers/valentin_convert.h"
#include "printers/valentin_property_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "printers/raw_print.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/private_cupsd.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Frames a command as it is expected on the wire: byte 1, the text, byte 0x17, CR LF. A
// 15-character command gives 19 bytes. The leading byte stands apart because in one literal the
// hex escape would swallow a following F.
QByteArray Record(const char *text) { return '\x01' + QByteArray(text) + "\x17\r\n"; }

// Runs each test once per language, the parameter being the language number. The scheduler is not
// started in SetUp, so the properties test also runs where cupsd is not installed.
class ValentinDialogsTest : public ::testing::TestWithParam<int> {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    QTemporaryDir root;
    PrivateCupsd cupsd;
    // Where the raw queue writes what it receives; set by StartCups, then read and emptied by
    // Taken.
    QString queueFile;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        UseProgramLanguage(store, GetParam());
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        CurrentJob->AddObject(std::move(plate));
        // With this factor and the two-decimal LengthFormat, a stored 150 appears as 1.50.
        CurrentJob->UnitFactor = 100;
        CurrentJob->UnitName = QStringLiteral("mm");
        // Must be the name of the queue that StartCups adds, as the records are sent to the job's
        // printer.
        CurrentJob->PrinterName = QStringLiteral("rv");
        LengthFormat = QStringLiteral("0.00");
        Spooler = std::make_unique<TSpooler>();
        ValentinConverter = std::make_unique<TValentinConvert>();
    }
    void TearDown() override
    {
        cupsd.Stop();
        // The converter goes before the spooler, the reverse of how they were made.
        ValentinConverter.reset();
        Spooler.reset();
        ResetProgramState();
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }
    // False means there is no queue to test with. If cupsd is present but fails, the EXPECTs have
    // already recorded a failure. ASSERT cannot be used here, since it returns no value.
    bool StartCups()
    {
        if (PrivateCupsd::CupsdProgram().isEmpty())
            return false;
        QString error;
        EXPECT_TRUE(cupsd.Start(&error)) << error.toStdString();
        queueFile = cupsd.AddRawQueue(QStringLiteral("rv"), &error);
        EXPECT_FALSE(queueFile.isEmpty()) << error.toStdString();
        return !queueFile.isEmpty();
    }
    // What the queue got since the last call.
    QByteArray Taken()
    {
        // A click may return before the scheduler has delivered the job, so reading at once could
        // find too little.
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        const QByteArray bytes = PrivateCupsd::ReadOutput(queueFile);
        // Removed so that the next call sees only the bytes of the next click.
        QFile::remove(queueFile);
        return bytes;
    }
    void Shot(QWidget *w, const QString &name) const
    {
        // Pictures are saved only when this variable names a folder, for example rv2-test-de.png;
        // otherwise the call does nothing.
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name + (GetParam() == GermanLanguage ? QStringLiteral("-de.png")
                                                                                      : QStringLiteral("-en.png"))));
    }
    static void WhenOpen(QWidget *dialog, std::function<void()> act)
    {
        // Call this before exec or Execute: the zero timer fires once the dialog's own event loop
        // runs. The dialog is also the timer's context, so nothing fires after it is destroyed.
        QTimer::singleShot(0, dialog, [dialog, act = std::move(act)] {
            if (dialog->isVisible())
                act();
        });
    }
    bool German() const { return GetParam() == GermanLanguage; }
};

TEST_P(ValentinDialogsTest, EachTestButtonSendsItsRecord)
{
    if (!StartCups())
        GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    TRV2TestDlg dialog(store);
    // Feed and cut alternate, five pairs in all, rather than five feeds followed by five cuts.
    QByteArray fiveTimes;
    for (int i = 0; i < 5; ++i)
        fiveTimes += Record("FE----r--------") + Record("FCDD--r1-------");
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), German() ? QStringLiteral("Testfunktionen RV Drucker")
                                                 : QStringLiteral("RV printer test functions"));
        EXPECT_EQ(dialog.CutLabelButton->text(), German() ? QStringLiteral("Messer auslösen")
                                                          : QStringLiteral("Trigger cutter"));
        EXPECT_FALSE(dialog.CancelButton->isVisible());
        Shot(&dialog, QStringLiteral("rv2-test"));
        const struct {
            QPushButton *button;
            QByteArray sent;
        } cases[] = {
            {dialog.PrintTestDefaultPageButton, Record("FF----r--------")},
            {dialog.CutLabelButton, Record("FCDD--r1-------")},
            {dialog.FormFeedButton, Record("FE----r--------")},
            {dialog.SingleFeedCutButton, Record("FE----r--------") + Record("FCDD--r1-------")},
            {dialog.MultipleFeedCutButton, fiveTimes},
            {dialog.MeasureLabelButton, Record("FCB---r--------")},
            {dialog.WarmStartButton, Record("FCDW--r1-------")},
        };
        for (const auto &c : cases) {
            // Names the button in a failure message, as the checks in the loop are the same for
            // all of them.
            SCOPED_TRACE(c.button->objectName().toStdString());
            c.button->click();
            EXPECT_EQ(Taken(), c.sent);
        }
        // Ends exec; without it the test would hang in the dialog.
        dialog.OKButton->click();
    });
    dialog.exec();
    // One job for each click: the ten records of the multiple feed and cut travel together in a
    // single job.
    EXPECT_EQ(cupsd.CompletedJobs(QStringLiteral("rv")), 7);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_P(ValentinDialogsTest, PropertiesStoreOnOkAndKeepOnCancel)
{
    TBMJob &job = *CurrentJob;
    job.ValentinSettings.Contrast = 60;
    job.ValentinSettings.Speed = 25;
    job.ValentinSettings.XOffset = 150;
    job.ValentinSettings.LabelAlignment = 0;
    // A copy to compare the whole settings with, after Cancel and after a refused OK.
    const TValentinSettings before = job.ValentinSettings;
    TValentinPropertyDlg dialog(store);
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), German() ? QStringLiteral("Druckereinstellungen") : QStringLiteral("Printer settings"));
        EXPECT_EQ(dialog.ContrastEdit->text(), QStringLiteral("60"));
        EXPECT_EQ(dialog.SpeedEdit->text(), QStringLiteral("25"));
        EXPECT_EQ(dialog.XOffSetEdit->text(), QStringLiteral("1.50"));
        EXPECT_EQ(dialog.LabelAlignComboBox->currentIndex(), 0);
        EXPECT_EQ(dialog.LabelAlignComboBox->count(), 3);
        EXPECT_EQ(dialog.LabelTypeComboBox->itemText(1), German() ? QStringLiteral("Endlos") : QStringLiteral("Continuous"));
        Shot(&dialog, QStringLiteral("valentin-properties"));
        dialog.PageControl->setCurrentIndex(1);
        Shot(&dialog, QStringLiteral("valentin-properties-functions"));
        dialog.PageControl->setCurrentIndex(0);
        // A valid value, so that only Cancel can be the reason it is not stored.
        dialog.ContrastEdit->setText(QStringLiteral("99"));
        dialog.CancelButton->click();
    });
    EXPECT_FALSE(dialog.Execute(job));
    EXPECT_EQ(job.ValentinSettings, before);

    // OK with contrast 300: refused with a message naming the field, the
    // dialog stays open; then a good value is stored.
    WhenOpen(&dialog, [&] {
        // The same dialog opened again shows the job's 60 and not the discarded 99, so Execute
        // must refill the fields each time.
        EXPECT_EQ(dialog.ContrastEdit->text(), QStringLiteral("60"));
        // Contrast is stored as a byte, so 255 is the highest value; 300 must not wrap round to
        // 44.
        dialog.ContrastEdit->setText(QStringLiteral("300"));
        dialog.OKButton->click();
        EXPECT_TRUE(dialog.isVisible());
        // A refused OK stores nothing at all, not even the fields that were fine.
        EXPECT_EQ(job.ValentinSettings, before);
        dialog.ContrastEdit->setText(QStringLiteral("80"));
        // Typed in millimetres and stored times 100, sign included: -250.
        dialog.YOffsetEdit->setText(QStringLiteral("-2.5"));
        dialog.LabelAlignComboBox->setCurrentIndex(2);
        dialog.LabelTypeComboBox->setCurrentIndex(1);
        dialog.OKButton->click();
    });
    EXPECT_TRUE(dialog.Execute(job));
    // The one message comes from the refused 300; the Cancel before and the good OK after show
    // none.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_TRUE(boxes.boxes().front().text.contains(German() ? QStringLiteral("Kontrast") : QStringLiteral("Contrast")));
    EXPECT_EQ(job.ValentinSettings.Contrast, 80);
    EXPECT_EQ(job.ValentinSettings.Speed, 25);
    // Left untouched in the dialog, so it has gone from 150 to the text 1.50 and back without
    // loss.
    EXPECT_EQ(job.ValentinSettings.XOffset, 150);
    EXPECT_EQ(job.ValentinSettings.YOffset, -250);
    EXPECT_EQ(job.ValentinSettings.LabelAlignment, 2);
    EXPECT_EQ(job.ValentinSettings.LabelType, 1);
}

// The values reach the tests through GetParam, so each TEST_P above runs in German and in English.
INSTANTIATE_TEST_SUITE_P(Languages, ValentinDialogsTest, ::testing::Values(GermanLanguage, EnglishLanguage));

} // namespace
} // namespace lx::test
