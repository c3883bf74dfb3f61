// The converter window: the output folder it shows, the selection it asks
// for, and a folder tree converted with the damaged file reported.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/job_file_format.h"
#include "model/program_state.h"
#include "files/file_converter_dialog.h"
#include "support/scripted_notifier.h"

#include "model/job_file_test_support.h"

namespace lx {
namespace {

using test::ScriptedNotifier;

// Drives the real converter window by clicks against a temporary folder tree and checks its
// labels, its messages and the files written. SetUp builds that tree anew for each test: one job
// file in Jobs, and one good and one damaged file in Jobs/Kunde. Messages end up in the notifier,
// whose count grows through a test, so the order of the clicks matters to the expected numbers.
class FileConverterWindow : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString jobs;
    ScriptedNotifier notifier;
    TFileConverterDlg window;

    void SetUp() override
    {
        jobs = root.filePath(QStringLiteral("Jobs"));
        // Creates Jobs and Kunde in one go; QFile::copy makes no folders, so this has to precede
        // the copies.
        QDir().mkpath(jobs + QStringLiteral("/Kunde"));
        Copy(QStringLiteral("v38_LUDEX_BM3.0_BUILD-408.qxf"), QStringLiteral("Jobs/Schild.qxf"));
        Copy(QStringLiteral("v25_LUDEX_BM2.0_BUILD319.qxf"), QStringLiteral("Jobs/Kunde/Tafel.qxf"));
        Copy(QStringLiteral("odd_truncated_record.qxf"), QStringLiteral("Jobs/Kunde/Defekt.qxf"));
    }

    void Copy(const QString &fixture, const QString &to)
    {
        ASSERT_TRUE(QFile::copy(QDir(test::JobFixtureDir()).filePath(fixture), root.filePath(to)));
    }

    void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(FileConverterWindow, ShowsTheOutputFolderAndAsksForAFile)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Datei - Konverter"));
    EXPECT_EQ(window.FileConvertFormatComboBox->currentText(), QStringLiteral("Version 1.86"));
    // A child of a hidden window is never visible, so this check means something only because the
    // window was shown first.
    EXPECT_FALSE(window.StatusPanel->isVisible());

    window.SelectFolder(jobs);
    // The output folder lies beside the selected one and takes its name plus the format's digits:
    // Jobs becomes Jobs-186, and Jobs-270 once the third format is chosen.
    EXPECT_EQ(window.OutDirLabel->text(), QStringLiteral("Ausgabeverzeichnis: ") + QDir::toNativeSeparators(jobs) +
                                              QStringLiteral("-186"));
    window.FileConvertFormatComboBox->setCurrentIndex(2);
    EXPECT_TRUE(window.OutDirLabel->text().endsWith(QStringLiteral("Jobs-270")));

    // Only a folder is selected and the option for whole folders is off, so the click asks for a
    // file and creates no output folder.
    Click(window.StartFileConvertButton);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, QStringLiteral("Bitte eine Datei auswählen."));
    EXPECT_EQ(notifier.last().caption, QStringLiteral("Auswahl"));
    EXPECT_FALSE(QDir(jobs + QStringLiteral("-270")).exists());

    // One selected file.
    window.SelectFile(jobs + QStringLiteral("/Kunde/Tafel.qxf"));
    EXPECT_EQ(window.SelectedFile(), jobs + QStringLiteral("/Kunde/Tafel.qxf"));
    // For a single file the name comes from the folder holding it, so the output goes to
    // Jobs/Kunde-270, still in the format chosen above.
    EXPECT_TRUE(window.OutDirLabel->text().endsWith(QStringLiteral("Kunde-270")));
    Click(window.StartFileConvertButton);
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, QStringLiteral("Die Datei wurde konvertiert (") +
                                        QDir::toNativeSeparators(jobs + QStringLiteral("/Kunde-270")) +
                                        QStringLiteral(")!"));
    EXPECT_EQ(notifier.last().caption, QStringLiteral("Konvertierung"));
    EXPECT_TRUE(QFile::exists(jobs + QStringLiteral("/Kunde-270/Tafel.qxf")));
    EXPECT_FALSE(window.StatusPanel->isVisible());
}

TEST_F(FileConverterWindow, ConvertsAFolderTreeAndReportsTheDamagedFile)
{
    auto open = std::make_unique<TBMJob>();
    open->FileName = QStringLiteral("/offen.qxf");
    // Kept to compare identity later: converting must neither replace nor rename the job that is
    // open.
    TBMJob *openJob = open.get();
    CurrentJob = std::move(open);

    window.show();
    window.SelectFolder(jobs);
    window.ConvertCompleteDirCheckBox->setChecked(true);
    window.UseSubDirsCheckBox->setChecked(true);
    Click(window.StartFileConvertButton);
    EXPECT_TRUE(window.ConvertAllFiles);
    EXPECT_TRUE(window.IncludeSubfolders);

    const QString out = jobs + QStringLiteral("-186");
    // The damaged file does not stop the run: first comes the summary with the 2 good files of 3,
    // then one warning naming the bad one.
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.boxes()[0].text,
              QStringLiteral("Es wurden 2 Dateien konvertiert (") + QDir::toNativeSeparators(out) + QStringLiteral(")!"));
    EXPECT_EQ(notifier.boxes()[1].icon, MessageIcon::Warning);
    EXPECT_TRUE(notifier.boxes()[1].text.contains(QStringLiteral("Defekt.qxf")));
    EXPECT_FALSE(notifier.boxes()[1].text.contains(QStringLiteral("Tafel.qxf")));

    // Output is flat: Tafel.qxf comes from Kunde but lies directly in the output folder, and the
    // damaged file leaves nothing there.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"Schild.qxf", "Tafel.qxf"}));
    for (const QString &name : {QStringLiteral("Schild.qxf"), QStringLiteral("Tafel.qxf")}) {
        QFile f(QDir(out).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto c = ReadJobFile(f.readAll(), TBMJob(), TBMObject(), {});
        // Both files must carry the tag of the chosen format, whatever version they were copied
        // from.
        EXPECT_EQ(c->Job.VersionTag, QStringLiteral("LUDEX/BM3.0/BUILD-403"));
    }
    EXPECT_EQ(CurrentJob.get(), openJob);
    EXPECT_EQ(CurrentJob->FileName, QStringLiteral("/offen.qxf"));
    // CurrentJob is global and would outlive the test; openJob must not be used after this.
    CurrentJob.reset();
}

} // namespace
} // namespace lx
