/*
 * SetUp builds the job and points the globals ProgramOptions and EngraveEngine at members of the
 * fixture. Tests write files with Write, open them with filter and read the outcome from
 * CurrentJob and notifier.
 */
#pragma once
// A clean editor job (mm, 500 x 400 mm plate) with the painter, options of
// the import and the English texts, for the import tests.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include "editor/editor_test_job.h"
#include "i18n/language_text_store.h"
#include "import/import_filter.h"
#include "model/program_state.h"
#include "render/painter.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {

class ImportJobTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;
    TImportFilter filter;
    TEngrave engine;

    void SetUp() override
    {
        NewJob();
        LengthFormat = QStringLiteral("0.00");
        options = std::make_unique<TProgramOption>();
        // Gives 2.54 model units per plotter unit, which the expected plot sizes rely on.
        options->HPGLFactor = 2540;
        options->WMFResolution = 10;
        options->ImportWMFAsBMP = true;
        options->UseGraphicErrorBitmap = false;
        ProgramOptions = options.get();
        UseProgramLanguage(LanguagePropertyDialog(), 0);
    }
    void TearDown() override
    {
        // The global points into options, which is destroyed with the fixture.
        ProgramOptions = nullptr;
        ResetEditor();
    }
    // May be called again within a test for an empty job; options and filter keep their state.
    // 50000 units at 100 per millimetre are the 500 mm.
    void NewJob()
    {
        NewEditor(50000, 40000);
        EngraveEngine = &engine;
        CurrentJob->UnitFactor = 100;
        CurrentJob->UnitName = QStringLiteral("mm");
    }
    QString Write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // The entry at index 0 is not counted.
    int Objects() const { return CurrentJob->Count() - 1; }
};

} // namespace lx::test
