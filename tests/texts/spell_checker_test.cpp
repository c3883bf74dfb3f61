/*
 * Runs the spell checker on installed Hunspell dictionaries and checks how CheckText goes through
 * a text. It hands unknown words to a callback one after the other, and the decision that comes
 * back keeps the word, replaces it or ends the check.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/language_table.h"
#include "texts/spell_checker.h"

using namespace lx;

namespace {

TEST(SpellChecker, DictionaryFollowsTheProgramLanguage)
{
    EXPECT_EQ(SpellDictionaryName(SpellUiLanguage::German), QStringLiteral("de_DE"));
    EXPECT_EQ(SpellDictionaryName(SpellUiLanguage::English), QStringLiteral("en_US"));
}

TEST(SpellChecker, TheGermanDictionaryCorrectsAMisspeltWord)
{
    TSpellChecker checker;
    ASSERT_TRUE(checker.Open(SpellDictionaryFolder(), QStringLiteral("de_DE")))
        << "hunspell-de-de is installed by scripts/deps.sh";
    EXPECT_TRUE(checker.IsCorrect(QStringLiteral("Straße")));
    EXPECT_FALSE(checker.IsCorrect(QStringLiteral("Feler")));
    EXPECT_TRUE(checker.Suggestions(QStringLiteral("Feler")).contains(QStringLiteral("Fehler")));

    std::vector<TSpellQuestion> asked;
    const QString text = QStringLiteral("Ein Feler im Schild\nMüller-Straße 5");
    // Answers "Fehler" whatever the word, so a wrongly questioned word would show in the checked
    // text as well as in the number of questions.
    const QString checked = CheckText(text, checker, [&](const TSpellQuestion &q) {
        asked.push_back(q);
        return TSpellDecision{TSpellDecision::Action::Replace, QStringLiteral("Fehler")};
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Word, QStringLiteral("Feler"));
    // Counted from 0 in the whole text: "Ein " takes the places 0 to 3.
    EXPECT_EQ(asked[0].Position, 4);
    EXPECT_EQ(checked, QStringLiteral("Ein Fehler im Schild\nMüller-Straße 5"));
}

TEST(SpellChecker, SkipAndCancelKeepTheWords)
{
    TSpellChecker checker;
    ASSERT_TRUE(checker.Open(SpellDictionaryFolder(), QStringLiteral("en_US")));
    const QString text = QStringLiteral("teh quick brwn fox jumpd");
    int questions = 0;
    // Skip the first, replace the second, cancel at the third.
    const QString checked = CheckText(text, checker, [&](const TSpellQuestion &q) -> TSpellDecision {
        ++questions;
        if (q.Word == QStringLiteral("teh"))
            return {TSpellDecision::Action::Skip, {}};
        if (q.Word == QStringLiteral("brwn"))
            return {TSpellDecision::Action::Replace, QStringLiteral("brown")};
        // Reached at "jumpd". Cancelling ends the questions but does not undo "brown", which was
        // put in before.
        return {TSpellDecision::Action::Cancel, {}};
    });
    EXPECT_EQ(questions, 3);
    EXPECT_EQ(checked, QStringLiteral("teh quick brown fox jumpd"));
}

TEST(SpellChecker, AMissingDictionaryDoesNotOpen)
{
    QTemporaryDir empty;
    TSpellChecker checker;
    EXPECT_FALSE(checker.Open(empty.path(), QStringLiteral("de_DE")));
    EXPECT_FALSE(checker.IsOpen());
    // The folder is the real one here, so it is the unknown name alone that makes opening fail.
    EXPECT_FALSE(checker.Open(SpellDictionaryFolder(), QStringLiteral("xx_XX")));
}

} // namespace
