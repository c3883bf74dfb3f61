#pragma once
// Folders of their own, the shipped language files and the material list
// workbook in the resource folder for the costing tests; openpyxl reads
// written workbooks back.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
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

} // namespace lx::test
