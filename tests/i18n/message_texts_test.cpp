/*
 * Checks the message texts, which start with built-in German values and are overwritten from the
 * language files by LoadMessageTexts. The tests follow a text through the cut to its capacity in
 * MessageTextTable, the joining of two texts into one message, and the return to the built-in
 * values by ResetMessageTexts. The last test compares those values with the program's real German
 * file.
 */
#include "i18n/message_text_table.h"

#include <QSet>

#include "i18n/language_test_folder.h"
#include "platform/message_texts.h"

namespace lx::test {
namespace {

// Gives -1 for a number that is not in the table.
int CapacityOf(int number)
{
    for (const MessageTextEntry &e : MessageTextTable())
        if (e.number == number)
            return e.capacity;
    return -1;
}

class MessageTextsTest : public LanguageTest {};

TEST_F(MessageTextsTest, TextsAreCutToTheirCapacity)
{
    WriteFile("ENGLISH.INI", {"[GEN]", "55=ten chars", "58=eleven char", "90=" + QString(40, u'u'),
                              "2=" + QString(300, u'l'), "1=" + QString(80, u'b'), "15=first part",
                              "42=question", "43=second line", "164=\"Font: \"", "160=Font height: "});
    UseLanguage(0);
    store.LoadMessageTexts();
    EXPECT_EQ(MessageText(55), "ten chars");
    // Text 58 holds 10 characters, so the last of its 11 is dropped. Text 1 keeps 59 of 80, while
    // the 300 of text 2 fit whole.
    EXPECT_EQ(MessageText(58), "eleven cha");
    EXPECT_EQ(MessageText(90), QString(30, u'u'));
    EXPECT_EQ(MessageText(2), QString(300, u'l'));
    EXPECT_EQ(MessageText(1), QString(59, u'b'));
    // The line break stays even though the second half is empty.
    EXPECT_EQ(MessageText(15), "first part\r"); // text 16 missing everywhere
    EXPECT_EQ(MessageText(42), "question\rsecond line");
    EXPECT_EQ(MessageText(223), ""); // missing: empty, the built-in value is gone
    EXPECT_EQ(FontColumnTitle(), "Font: ");
    EXPECT_EQ(HeightColumnTitle(), "Font heigh");

    store.SetShowTextIds(true);
    store.LoadMessageTexts();
    EXPECT_EQ(MessageText(55), "(55) ten chars");
    // The number counts towards the capacity: "(58) " takes 5 of the 10 characters and leaves 5
    // for the text. Likewise text 90 keeps 25 of its 30.
    EXPECT_EQ(MessageText(58), "(58) eleve");
    EXPECT_EQ(MessageText(15), "(15) first part\r(16) ");
    EXPECT_EQ(MessageText(90), "(90) " + QString(25, u'u'));
}

TEST(MessageTextTable, EachTextOnceAndBuiltInsWithinCapacity)
{
    ResetMessageTexts();
    QSet<int> seen;
    for (const MessageTextEntry &e : MessageTextTable()) {
        EXPECT_FALSE(seen.contains(e.number)) << e.number;
        seen.insert(e.number);
        // Entries without a positive capacity have no limit to check.
        if (e.capacity > 0) {
            EXPECT_LE(MessageText(e.number).size(), e.capacity) << e.number;
        }
    }
    EXPECT_EQ(seen.size(), 196);
    EXPECT_EQ(CapacityOf(15), 151);
    EXPECT_EQ(CapacityOf(176), 40);
    EXPECT_EQ(CapacityOf(36511), 100);
    EXPECT_EQ(MessageText(223), QStringLiteral("Es können nur einzelne Objekte bearbeitet werden !"));
    EXPECT_EQ(FontColumnTitle(), "Schrift");
}

// The German language file says what the program says before it is loaded.
TEST_F(MessageTextsTest, GermanFileAgreesWithTheBuiltInTexts)
{
    ResetMessageTexts();
    // Collected before loading, because LoadMessageTexts overwrites the built-in values.
    QHash<int, QString> builtIn;
    for (const MessageTextEntry &e : MessageTextTable())
        builtIn.insert(e.number, MessageText(e.number));
    // Leaves the temporary folder for the program's own one, whose path is set by the build.
    store.PlainOptions().programFolder = QStringLiteral(LUDEX_PROGRAM_DIR);
    store.PlainOptions().languageIndex = 1;
    store.OpenLanguageFiles();
    store.LoadMessageTexts();
    // The built-in file filters are cut off; the files carry whole ones.
    const QSet<int> cutFilters{157, 278};
    int compared = 0;
    for (auto it = builtIn.cbegin(); it != builtIn.cend(); ++it) {
        if (it.value().isEmpty() || cutFilters.contains(it.key()))
            continue;
        EXPECT_EQ(MessageText(it.key()), it.value()) << it.key();
        ++compared;
    }
    // Guards against a test that passes because nearly everything was skipped.
    EXPECT_GT(compared, 100);
}

} // namespace
} // namespace lx::test
