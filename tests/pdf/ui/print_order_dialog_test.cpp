/*
 * Drives the order dialog without a user: each test presses OK through OKButtonClick, or changes
 * the language, and then checks the files on disk, the message boxes and the current job's name.
 * The fixture builds a private program folder, template folder, options and job in a temporary
 * directory and hooks them into the program's globals. The dialog's callbacks replace the file
 * chooser and the preview picture, so a test steers a run by setting the chosen path, the check
 * boxes and the notifier's answers before it presses OK. What a run wrote is judged by the
 * template folder's listing, what it told the user by the text numbers in the recorded boxes.
 */
#include "pdf/print_order_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "files/job_file.h"
#include "files/material_file.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

class PrintOrderDialogTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString folder;
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;
    std::unique_ptr<TPrintOrderDlg> dialog;
    // Runs on through a test: a second OK that opens no template dialog leaves it at 1.
    int templateDialogs = 0;
    // The answer of the template dialog; nullopt stands for a cancelled one.
    std::optional<QString> chosen;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        // With the ids shown, a box text begins with its number in brackets, which is what Boxes()
        // looks for.
        LanguagePropertyDialog().SetShowTextIds(true);
        const QString program = root.filePath("program");
        folder = root.filePath("Layouts");
        QDir().mkpath(program);
        QDir().mkpath(folder);
        const QDir shipped(QCoreApplication::applicationDirPath());
        // Works on copies, so a test can delete one without harming the files beside the test
        // executable.
        for (const char *file : {"Print_Layout.ini", "Print_Layout.pdf"})
            ASSERT_TRUE(QFile::copy(shipped.filePath(QLatin1String(file)), QDir(program).filePath(QLatin1String(file))));
        SetProgramDirOverride(program);
        SetUserConfigDirOverride(root.filePath("config"));
        SetUserDataDirOverride(root.filePath("data"));
        options = std::make_unique<TProgramOption>();
        options->DirProgram = program;
        options->DirTemplate = folder;
        // The global is a plain pointer; the fixture keeps ownership and must clear it before the
        // options go.
        ProgramOptions = options.get();
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = 10000;
        plate->Height = plate->YR = 5000;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->FileName = root.filePath("Schild.qxf");
        CurrentJob->PrinterLayout.MaterialWidth = 21000;
        CurrentJob->PrinterLayout.MaterialLength = 29700;

        dialog = std::make_unique<TPrintOrderDlg>();
        // Reads the chosen path through this when called, so a test may set it after SetUp.
        dialog->ChooseTemplateFile = [this](const QString &initial, const QString &proposed, const QString &filter) {
            ++templateDialogs;
            EXPECT_EQ(initial, folder);
            EXPECT_EQ(proposed, "Matrix.lqt");
            EXPECT_TRUE(filter.endsWith("|*.lqt")) << filter.toStdString();
            return chosen;
        };
        dialog->PreviewPicture = [] {
            QImage red(40, 40, QImage::Format_RGB32);
            red.fill(Qt::red);
            return red;
        };
    }

    void TearDown() override
    {
        // Undoes SetUp from the dialog backwards: the dialog goes while the job, default object
        // and options still exist, and the global pointer is cleared before its options are freed.
        dialog.reset();
        CurrentJob.reset();
        DefaultObject.reset();
        ProgramOptions = nullptr;
        options.reset();
        LanguagePropertyDialog().SetShowTextIds(false);
        ResetMessageTexts();
        SetProgramDirOverride(QString());
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }

    // Sorted by name, so tests can compare whole lists; the job's first name, Schild.qxf, lies
    // outside this folder and never shows up here.
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    int Boxes(int textNumber) const
    {
        int n = 0;
        for (const MessageBoxRequest &r : notifier.boxes())
            if (r.text.startsWith(QStringLiteral("(%1)").arg(textNumber)))
                ++n;
        return n;
    }
};

TEST_F(PrintOrderDialogTest, DoorWritesTemplateJobAndOrderSheetAndTheJobTakesTheSavedPath)
{
    chosen = QDir(folder).filePath("Door.lqt");
    // The last box is read only if there is one, to explain a failed OK.
    ASSERT_TRUE(dialog->OKButtonClick()) << (notifier.count() ? notifier.last().text.toStdString() : "");
    EXPECT_EQ(Files(), QStringList({"Door.lqt", "Door.pdf", "Door.qxf"}));
    EXPECT_EQ(CurrentJob->FileName, QDir(folder).filePath("Door.qxf"));
    EXPECT_EQ(dialog->OrderSheetFile(), QDir(folder).filePath("Door.pdf"));
    EXPECT_EQ(notifier.count(), 0u);

    // The template and the job read back.
    TBMJob layout;
    layout.AddObject(std::make_unique<TBMObject>());
    EXPECT_TRUE(ReadMaterialFile(layout, QDir(folder).filePath("Door.lqt")));
    EXPECT_EQ(layout.PrinterLayout.MaterialWidth, 21000);
    TBMJob job;
    job.FileName = QDir(folder).filePath("Door.qxf");
    EXPECT_TRUE(LoadFromFile(job));
    EXPECT_EQ(job.Plate().Width, 10000);
}

TEST_F(PrintOrderDialogTest, WithoutAChosenTemplateNoSheetIsWrittenAndTheUserIsTold)
{
    // Cancelled template dialog.
    chosen = std::nullopt;
    EXPECT_TRUE(dialog->OKButtonClick());
    EXPECT_EQ(templateDialogs, 1);
    EXPECT_TRUE(Files().isEmpty());
    EXPECT_EQ(Boxes(98253), 1);
    EXPECT_EQ(CurrentJob->FileName, root.filePath("Schild.qxf"));
    // No sheet may appear beside the job's own name either.
    EXPECT_TRUE(QDir(root.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());

    // The save box off: no dialog, the job keeps its name.
    dialog->SaveFilesCheck->setChecked(false);
    EXPECT_TRUE(dialog->OKButtonClick());
    EXPECT_EQ(templateDialogs, 1);
    // The boxes add up over both runs, so 2 means one more message.
    EXPECT_EQ(Boxes(98253), 2);
    EXPECT_EQ(CurrentJob->FileName, root.filePath("Schild.qxf"));
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(PrintOrderDialogTest, OnlyTheSaveBoxWritesTemplateAndJob)
{
    // Chosen without an extension: the template must still end in .lqt and the job in .qxf.
    chosen = QDir(folder).filePath("Door");
    dialog->PrintOrderCheck->setChecked(false);
    dialog->PrintPreviewCheck->setChecked(false);
    EXPECT_TRUE(dialog->OKButtonClick());
    EXPECT_EQ(Files(), QStringList({"Door.lqt", "Door.qxf"}));
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(PrintOrderDialogTest, AnExistingJobIsOverwrittenOnlyAfterYes)
{
    chosen = QDir(folder).filePath("Door.lqt");
    const QString job = QDir(folder).filePath("Door.qxf");
    {
        // The inner block closes the file, so its bytes are on disk before the dialog meets it.
        QFile f(job);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old job");
    }
    notifier.answer(MessageButton::No);
    EXPECT_FALSE(dialog->OKButtonClick());
    EXPECT_EQ(Boxes(98254), 1);
    // After No, the template must be missing too, not just the job unchanged.
    EXPECT_EQ(Files(), QStringList({"Door.qxf"}));
    QFile old(job);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old job"));
    old.close();
    EXPECT_EQ(CurrentJob->FileName, root.filePath("Schild.qxf"));

    notifier.answer(MessageButton::Yes);
    EXPECT_TRUE(dialog->OKButtonClick());
    EXPECT_EQ(Boxes(98254), 2);
    EXPECT_EQ(Files(), QStringList({"Door.lqt", "Door.pdf", "Door.qxf"}));
    // The old job had 7 bytes, so a size above 1000 shows that it was really replaced.
    EXPECT_GT(QFileInfo(job).size(), 1000);
    EXPECT_EQ(CurrentJob->FileName, job);
}

TEST_F(PrintOrderDialogTest, ABrokenDescriptionKeepsTheDialogOpenWithAMessage)
{
    // Removes the copy made by SetUp; the .ini beside it stays, so only half of the layout is
    // left.
    QFile::remove(QDir(ProgramDir()).filePath("Print_Layout.pdf"));
    chosen = QDir(folder).filePath("Door.lqt");
    EXPECT_FALSE(dialog->OKButtonClick());
    EXPECT_EQ(Boxes(98255), 1);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("Door.pdf")));
}

TEST_F(PrintOrderDialogTest, TextsFollowTheLanguage)
{
    // The ids would stand in the texts compared below.
    LanguagePropertyDialog().SetShowTextIds(false);
    dialog->Translate();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Auftrag erstellen"));
    EXPECT_EQ(dialog->SaveFilesCheck->text(), QStringLiteral("Matrix-/Layoutdatei speichern"));
    UseProgramLanguage(LanguagePropertyDialog(), 0);
    // Translate() is not called on the dialog this time: applying the language must reach an open
    // dialog by itself.
    LanguagePropertyDialog().ApplyLanguage();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Create order"));
    EXPECT_EQ(dialog->PrintPreviewCheck->text(), QStringLiteral("Include preview picture"));
}

} // namespace
} // namespace lx::test
