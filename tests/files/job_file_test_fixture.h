/*
 * Prepares the process-wide state that opening and saving a job depends on and hands it to the
 * test classes derived from JobFileProgram. SetUp builds on SettingsFolders, publishes its own
 * option object through a global pointer, replaces hooks and message texts, and resets text lists,
 * markers, preview and font lists so an earlier test leaves nothing behind. TearDown withdraws the
 * hooks, options and texts before the base class cleans up. The static and const helpers supply
 * jobs with a plate, writable fixture copies and raw file bytes.
 */
#pragma once
// A program with options, an empty current job, a default object and a
// folder of its own, for the tests of opening and saving jobs.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "files/job_file.h"
#include "model/sheet_matrix.h"
#include "platform/message_texts.h"
#include "settings/program_option.h"
#include "settings/settings_fixture.h"
#include "support/scripted_notifier.h"
#include "texts/text_list_grid.h"

#include "model/job_file_test_support.h"

namespace lx::test {

class JobFileProgram : public SettingsFolders {
protected:
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;
    QString work;

    void SetUp() override
    {
        SettingsFolders::SetUp();
        WriteFactoryFile();
        options = std::make_unique<TProgramOption>();
        options->MachineList.clear();
        options->MachineDefaultIndex = 1;
        options->DirProgram = programDir;
        options->TLDDefaultColWidth = 75;
        // The global only borrows the object. The unique_ptr owns it, so TearDown sets the global
        // to null before it resets the owner.
        ProgramOptions = options.get();
        work = root.filePath(QStringLiteral("work"));
        QDir().mkpath(work);

        SetMessageText(5, QStringLiteral("Keine Schilddatei."));
        SetMessageText(51, QStringLiteral("Ludex"));
        JobFileHooks = {};
        JobFileHooks.InstalledEngravingFonts = [] {
            return QStringList{QStringLiteral("Helvet1.qv2"), QStringLiteral("Norm West 1L (1451-3).QV2")};
        };
        // drawnAs is filled for each family asked for, so a family that does not resolve still
        // reports Liberation Sans as its substitute. The caller may pass null for it.
        JobFileHooks.TrueTypeResolves = [](const QString &family, QString *drawnAs) {
            if (drawnAs)
                *drawnAs = QStringLiteral("Liberation Sans");
            return family == QLatin1String("Arial") || family == QLatin1String("Times New Roman");
        };
        SheetMatrix = TMatrixObj();
        ResetTextList(TextList(), {});
        ResetTextList(TLSaveList(), {});
        KeptMarkerBlock1.clear();
        KeptMarkerBlock2.clear();
        KeptCounterField = {};
        JobPreviewImage = QImage();
        JobHasBarcodes = false;
        ShowMissingFonts = true;
        MissingEngravingFonts.clear();
        MissingTrueTypeFonts.clear();
        CurrentJob = NewJob();
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
    }

    void TearDown() override
    {
        JobFileHooks = {};
        ProgramOptions = nullptr;
        options.reset();
        ResetMessageTexts();
        SettingsFolders::TearDown();
    }

    // The plate is added first so that it becomes item 0; SaveAsLayout refuses a job whose item 0
    // is another kind.
    static std::unique_ptr<TBMJob> NewJob()
    {
        auto job = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        job->AddObject(std::move(plate));
        return job;
    }

    // A copy of a fixture in the work folder, so saving never touches the originals.
    QString CopyFixture(const JobFixture &f, const QString &name = {}) const
    {
        const QString path = QDir(work).filePath(name.isEmpty() ? f.name : name);
        // QFile::copy does not overwrite, so a copy left from an earlier call has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(f.path, path));
        // The copy takes over the permissions of its source; a read-only fixture would otherwise
        // give a file that cannot be saved to.
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    // A file that cannot be opened gives the same empty array as an empty file.
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static JobFixture Fixture(const QString &name)
    {
        for (JobFixture &f : LoadJobFixtures())
            if (f.name == name)
                return f;
        // ADD_FAILURE marks the test as failed but does not leave it, so the caller goes on with
        // an empty fixture.
        ADD_FAILURE() << "no fixture " << name.toStdString();
        return {};
    }
};

} // namespace lx::test
