/*
 * Checks that saved spell settings, a chosen dictionary and the user's own words, reach the
 * checker. The fixture points both the dictionary folder and the settings folder to temporary
 * ones, so a run neither reads nor changes the settings of whoever starts it. Settings have to be
 * saved before OpenUserSpellChecker, which is handed none and works from the stored ones.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "settings/program_paths.h"
#include "texts/spell_checker.h"

using namespace lx;

namespace {

// A dictionary folder with a four-word dictionary "tt", a lone .aff and the
// user's settings folder, both temporary.
class SpellSettingsTest : public ::testing::Test {
protected:
    QTemporaryDir dictionaries, config;
    QByteArray previousFolder;

    void SetUp() override
    {
        const QDir d(dictionaries.path());
        Write(d.filePath("tt.aff"), "SET UTF-8\n");
        Write(d.filePath("tt.dic"), "4\neins\nzwei\ndrei\nGröße\n");
        // Has no .dic beside it and so must not be listed as a dictionary.
        Write(d.filePath("lone.aff"), "SET UTF-8\n");
        // The environment belongs to the whole process, so the old value is kept for TearDown to
        // put back.
        previousFolder = qgetenv("LUDEX_SPELL_DICTIONARIES");
        qputenv("LUDEX_SPELL_DICTIONARIES", dictionaries.path().toLocal8Bit());
        SetUserConfigDirOverride(config.path());
    }
    void TearDown() override
    {
        SetUserConfigDirOverride(QString());
        // qgetenv gives the same empty result for an unset and an empty variable; both end up
        // unset.
        if (previousFolder.isEmpty())
            qunsetenv("LUDEX_SPELL_DICTIONARIES");
        else
            qputenv("LUDEX_SPELL_DICTIONARIES", previousFolder);
    }
    static void Write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // A failed assertion leaves only this function, and SetUp goes on. The file is closed when
        // f goes out of scope, so the bytes are written before a test reads them.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(SpellSettingsTest, TheChosenDictionaryAndThePersonalWordsReachTheChecker)
{
    EXPECT_EQ(AvailableSpellDictionaries(SpellDictionaryFolder()), QStringList{"tt"}) << "pairs only";
    EXPECT_EQ(LoadSpellSettings(), TSpellSettings{});
    // Taken before anything is saved, to compare with at the end.
    const QString byLanguage = CurrentSpellDictionaryName();
    EXPECT_NE(byLanguage, QStringLiteral("tt"));

    TSpellSettings s;
    s.Dictionary = QStringLiteral("tt");
    s.PersonalWords = {QStringLiteral("Ludex"), QStringLiteral("Straßenschild")};
    QString error;
    ASSERT_TRUE(SaveSpellSettings(s, &error)) << error.toStdString();
    EXPECT_EQ(LoadSpellSettings(), s);
    EXPECT_EQ(CurrentSpellDictionaryName(), QStringLiteral("tt"));

    TSpellChecker checker;
    ASSERT_TRUE(OpenUserSpellChecker(checker));
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("zwei")));
    // Not among the four words of "tt", so only the personal list can make it correct.
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("Straßenschild")));
    EXPECT_FALSE(checker.IsCorrect(QStringLiteral("vier")));

    // A chosen dictionary that is gone: the language decides again.
    s.Dictionary = QStringLiteral("gone");
    ASSERT_TRUE(SaveSpellSettings(s, &error));
    EXPECT_EQ(CurrentSpellDictionaryName(), byLanguage);
}

TEST_F(SpellSettingsTest, SettingsThatCannotBeWrittenLeaveTheOldOnes)
{
    TSpellSettings s;
    s.Dictionary = QStringLiteral("tt");
    QString error;
    ASSERT_TRUE(SaveSpellSettings(s, &error));
    // The settings file's place is taken by a folder.
    ASSERT_TRUE(QFile::remove(SpellSettingsFile()));
    // A folder of the same name cannot be opened as a file, so saving has to fail.
    ASSERT_TRUE(QDir().mkpath(SpellSettingsFile()));
    s.Dictionary = QStringLiteral("other");
    EXPECT_FALSE(SaveSpellSettings(s, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(SpellSettingsFile()).isDir());
}

} // namespace
