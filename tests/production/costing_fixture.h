#pragma once
// Folders of their own, the shipped language files and the material list
// workbook in the resource folder for the costing tests; openpyxl reads
// written workbooks back.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "material_list_fixture.h"
#include "support/xls_test_workbook.h"

namespace lx::test {

// 0 English, 1 German: the shipped language files.
inline void UseLanguage(int index)
{
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    store.PlainOptions().programFolder = QStringLiteral(LUDEX_PROGRAM_DIR);
    store.PlainOptions().languageIndex = index;
    store.OpenLanguageFiles();
}
// Back to no language file, as the other tests of the program expect.
inline void ForgetLanguage()
{
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    store.PlainOptions().programFolder = QStringLiteral("/nonexistent/ludex-language");
    store.PlainOptions().languageIndex = 0;
    store.OpenLanguageFiles();
    store.PlainOptions().programFolder.clear();
}
inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// What openpyxl prints for the script, which finds the workbook as "book".
inline QString Openpyxl(const QString &path, const QString &script)
{
    QProcess p;
    p.start(SystemPython(),
            {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\nbook=openpyxl.load_workbook(sys.argv[1])\n") + script,
             path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("openpyxl failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class CostingTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    QString list;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        ASSERT_TRUE(QDir().mkpath(ResourceDir()));
        list = QDir(ResourceDir()).filePath(QStringLiteral("Ludex Materialliste V2.xlsx"));
        ASSERT_TRUE(WriteMaterialList(list));
        UseLanguage(1);
    }
    void TearDown() override
    {
        ForgetLanguage();
        SetUserDataDirOverride(QString());
    }
};

// A job of 50 x 30 mm plates, ten on a 100 x 150 mm sheet page (two across,
// five down), ten sheet pages, 30 copies; the tools measure it against
// material.
class JobCostingTest : public CostingTest {
protected:
    TMaterialParameter material;
    TCalcTools tools;
    TProgramOption options;

    void SetUp() override
    {
        CostingTest::SetUp();
        QLocale::setDefault(QLocale::c());
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = 5000;
        plate->Height = 3000;
        CurrentJob->AddObject(std::move(plate));
        TBMJob &job = *CurrentJob;
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 15000;
        job.SheetPageCount = 10;
        job.MatrixCopyCount = 30;
        job.MatrixColumns = 2;
        job.MatrixRows = 5;
        options.CopyCount = 1;
        ProgramOptions = &options;
        tools.Job = CurrentJob.get();
        tools.Material = &material;
    }
    void TearDown() override
    {
        ProgramOptions = nullptr;
        CurrentJob.reset();
        CostingTest::TearDown();
    }
};

} // namespace lx::test
