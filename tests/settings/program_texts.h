#pragma once
// The program's own language files, which the build writes into the program
// folder beside the test programs: tests of messages and window texts read
// the real German and English wording from them.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "platform/message_texts.h"

namespace lx::test {

inline constexpr int GermanLanguage = 1;

// Opens the files of the language in store and fills the message texts.
inline void UseProgramLanguage(TLanguagePropertyDialog &store, int languageIndex)
{
    const QString folder = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("ENGLISH.INI"))))
        << "the language files are missing in " << folder.toStdString();
    store.PlainOptions().programFolder = folder;
    store.PlainOptions().languageIndex = languageIndex;
    store.OpenLanguageFiles();
    store.LoadMessageTexts();
}

// Back to no language file and the built-in message texts, as a test that
// never chose a language sees them, whatever a test before it in the program
// chose.
inline void ForgetProgramLanguage(TLanguagePropertyDialog &store)
{
    store.PlainOptions().programFolder = QStringLiteral("/nonexistent/ludex-language");
    store.PlainOptions().languageIndex = 0;
    store.OpenLanguageFiles();
    ResetMessageTexts();
    store.PlainOptions().programFolder.clear();
}

} // namespace lx::test
