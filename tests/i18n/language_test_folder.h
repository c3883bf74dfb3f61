#pragma once
// A program folder of its own for a test, with language files written by
// hand, and a store that reads from it.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "model/program_state.h"
#include "platform/code_page.h"
#include "platform/message_texts.h"

namespace lx::test {

class LanguageTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    TLanguagePropertyDialog store;

    LanguageTest() { store.PlainOptions().programFolder = folder.path(); }
    ~LanguageTest() override
    {
        ResetMessageTexts();
        ResetProgramState();
    }

    // Writes the file in code page 1252 (lines given without line ends).
    void WriteFile(const QString &name, const QStringList &lines) const
    {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(EncodeCodePage(CodePage::Cp1252, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    void UseLanguage(int index)
    {
        store.PlainOptions().languageIndex = index;
        store.OpenLanguageFiles();
    }
};

} // namespace lx::test
