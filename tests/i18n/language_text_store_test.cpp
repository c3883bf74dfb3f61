/*
 * Checks that numbered texts are read from hand-written language files, with English standing in
 * where the language in use has no text, and that a change of language reaches the registered
 * steps, the message texts and the current job. TextStoreTest lays down an English and a German
 * file; JobLanguageTest puts another English file in place and adds a job. Lookups are answered
 * from memory, so a test that edits a file sees the new text only after OpenLanguageFiles or
 * ApplyLanguage, which opens the files itself.
 */
#include "i18n/language_text_store.h"

#include <QDate>
#include <QLocale>
#include <QThread>

#include <atomic>

#include "i18n/language_test_folder.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"

namespace lx::test {
namespace {

class TextStoreTest : public LanguageTest {
protected:
    TextStoreTest()
    {
        // The quotes keep the leading blank of text 20. "012" stands beside 12 to show that keys
        // are compared as written, not as numbers.
        WriteFile("ENGLISH.INI", {"[GEN]", "10=Ten", "11=Eleven", "12=Twelve", "20=\" blank first\"",
                                  "30=English only", "012=leading zero"});
        // The comment line, the section name in small letters, the empty 11 and the repeated 12
        // are all forms the reader has to cope with. Text 40 has no English counterpart, and 30 no
        // German one.
        WriteFile("GERMAN.INI", {"; hand-made", "[gen]", "10=Zehn", "11=", "12=Zwölf", "12=second Zwölf",
                                 "40=nur deutsch"});
    }
};

TEST_F(TextStoreTest, GetTextFallsBackToEnglishAndShowsNumbers)
{
    UseLanguage(1);
    struct Case { int number; QString plain; };
    const Case cases[] = {
        {10, "Zehn"},
        {11, "Eleven"},     // empty in German ...
        {30, "English only"}, // ... or missing: English
        {12, "Zwölf"},      // the first of equal keys
        {40, "nur deutsch"},
        {20, " blank first"},
        {99, ""},           // nowhere
        {-1, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(store.GetText(c.number), c.plain) << c.number;

    // The number goes in front even when no text is found, so 99 gives "(99) ". GetTextPair leaves
    // numbers out, and it keeps the joining blank when its first text is empty.
    store.SetShowTextIds(true);
    EXPECT_EQ(store.GetText(10), "(10) Zehn");
    EXPECT_EQ(store.GetText(99), "(99) ");
    EXPECT_EQ(store.GetTextPair(10, 11), "Zehn Eleven");
    EXPECT_EQ(store.GetTextPair(99, 30), " English only");
}

TEST_F(TextStoreTest, MissingFilesGiveEnglishOrNothing)
{
    // With no file for the language in use, each lookup falls through to English.
    UseLanguage(2); // no DUTCH.INI
    EXPECT_EQ(store.GetText(10), "Ten");
    EXPECT_EQ(store.GetText(12), "Twelve"); // "012" is no key for 12

    // Language 2 has no file either, so once the English one is gone nothing is left to fall back
    // on, and the lookup gives an empty text instead of failing.
    QFile::remove(folder.filePath("ENGLISH.INI"));
    store.OpenLanguageFiles();
    EXPECT_EQ(store.GetText(10), "");
}

TEST_F(TextStoreTest, OpeningAgainReadsEditedFiles)
{
    UseLanguage(1);
    EXPECT_EQ(store.GetText(10), "Zehn");
    WriteFile("GERMAN.INI", {"[GEN]", "10=Zehn, geändert"});
    EXPECT_EQ(store.GetText(10), "Zehn"); // looked up from memory until reopened
    store.OpenLanguageFiles();
    EXPECT_EQ(store.GetText(10), "Zehn, geändert");
}

// A text is known in every language whose file holds it, whichever is in
// force; edited files count from their next opening.
TEST_F(TextStoreTest, ATextIsKnownInEveryLanguage)
{
    WriteFile("FRENCH.INI", {"[GEN]", "10=Dix", "12=Douze"});
    UseLanguage(1);
    struct Case {
        int number;
        const char *text;
        bool known;
    } const cases[] = {
        {10, "Ten", true},  {10, "Zehn", true}, {10, "Dix", true},   {12, "Douze", true},
        {10, "Douze", false}, {10, "zehn", false}, {10, "", false}, {40, "nur deutsch", true},
        {41, "", false},
    };
    // The number and the exact text must both match: "Douze" belongs to 12, not 10, and "zehn"
    // differs in case. An empty text is not known, whether the number exists (10) or not (41).
    for (const Case &c : cases)
        EXPECT_EQ(store.IsTextInAnyLanguage(c.number, QString::fromUtf8(c.text)), c.known) << c.number << c.text;

    WriteFile("FRENCH.INI", {"[GEN]", "10=Dix, changé"});
    // The edited French file has not been opened again, so the old "Dix" still counts although the
    // file no longer holds it.
    EXPECT_TRUE(store.IsTextInAnyLanguage(10, QStringLiteral("Dix")));
    store.OpenLanguageFiles();
    EXPECT_FALSE(store.IsTextInAnyLanguage(10, QStringLiteral("Dix")));
    EXPECT_TRUE(store.IsTextInAnyLanguage(10, QStringLiteral("Dix, changé")));
}

// Codes and indexes run in different orders: code 5 is index 2, and code 9 is index 6 because no
// language has code 8. Each pair is checked both ways, so the two conversions have to stay inverse
// to each other.
TEST(LanguageTable, ProgramLanguageCodes)
{
    struct Case { int code; int index; };
    const Case cases[] = {{1, 0}, {2, 1}, {3, 3}, {4, 4}, {5, 2}, {6, 5}, {7, 7}, {9, 6}};
    for (const Case &c : cases) {
        EXPECT_EQ(LanguageIndexFromCode(c.code, 0), c.index) << c.code;
        EXPECT_EQ(LanguageCodeFromIndex(c.index), c.code) << c.index;
    }
    // The options start in English; codes no language has leave the index.
    for (int code : {0, 8, -1, 10})
        EXPECT_EQ(LanguageIndexFromCode(code, EnglishLanguage), EnglishLanguage) << code;
}

TEST_F(TextStoreTest, ApplyLanguageRunsStepsInTheFixedOrder)
{
    std::vector<QString> ran;
    // The returned step holds its own copy of the name, since the parameter is gone by the time
    // the step runs; the list is shared by reference.
    auto step = [&](QString name) { return [&ran, name] { ran.push_back(name); }; };
    // Registered out of order on purpose.
    store.RegisterTranslationStep(TranslationSlot::ImageEditorDlg, step("last"));
    store.RegisterTranslationStep(TranslationSlot::PrintingDialog, step("printing"));
    store.RegisterTranslationStep(TranslationSlot::ObjektSettings, step("objekt"));
    store.RegisterTranslationStep(TranslationSlot::MainWindow, step("main"));
    store.RegisterTranslationStep(TranslationSlot::MainWindow, step("main 2"));
    // An unregistered step must leave no trace: "gone" is missing from the expected order.
    const int gone = store.RegisterTranslationStep(TranslationSlot::TextEdit, step("gone"));
    store.UnregisterTranslationStep(gone);
    // Message texts are loaded between the folder dialog and the symbol wizard.
    store.RegisterTranslationStep(TranslationSlot::FolderPropertyDialog,
                                  [&] { ran.push_back("before: " + MessageText(55)); });
    store.RegisterTranslationStep(TranslationSlot::SymbolWizWin,
                                  [&] { ran.push_back("after: " + MessageText(55)); });
    WriteFile("ENGLISH.INI", {"[GEN]", "55=millimetre"});

    store.ApplyLanguage();
    // Steps follow their slots, and two in one slot keep the order they were registered in. The
    // printing and objekt steps were registered once each but run twice, because ApplyLanguage
    // visits their slots twice. "before" still sees the built-in "mm", "after" the text from the
    // file.
    EXPECT_EQ(ran, (std::vector<QString>{"main", "main 2", "printing", "objekt", "objekt", "before: mm",
                                         "after: millimetre", "printing", "last"}));
}

TEST_F(TextStoreTest, StepsMayCloseOtherWindows)
{
    int runs = 0;
    auto later = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::AboutDlg, [&] { ++runs; });
    // The main window's slot comes before AboutDlg, so this step removes a registration that
    // ApplyLanguage has not reached yet. The removed step must not run in the same pass, and only
    // the main window's own step stays registered.
    store.RegisterTranslationStep(TranslationSlot::MainWindow, [&] { later.reset(); });
    store.ApplyLanguage();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(store.RegisteredStepCount(), 1);
}

TEST_F(TextStoreTest, CaptionAndSpellCheckerFollowTheLanguage)
{
    struct Case { int index; QString caption; SpellUiLanguage spell; };
    // The folder has no files for languages 3, 5, 6 and 7, and the two it has carry no caption, so
    // the captions cannot come from the files. Languages 5 and 7 get the English spell checker.
    const Case cases[] = {
        {0, "Language", SpellUiLanguage::English}, {1, "Sprache", SpellUiLanguage::German},
        {3, QStringLiteral("język/mowa"), SpellUiLanguage::Polish},
        {5, "Lingua", SpellUiLanguage::English},   {6, QStringLiteral("Spr\u00E5k"), SpellUiLanguage::Swedish},
        {7, "Sprog", SpellUiLanguage::English},
    };
    for (const Case &c : cases) {
        store.PlainOptions().languageIndex = c.index;
        store.ApplyLanguage();
        EXPECT_EQ(store.Caption(), c.caption) << c.index;
        EXPECT_EQ(store.SpellCheckUiLanguage(), c.spell) << c.index;
    }
}

class JobLanguageTest : public TextStoreTest {
protected:
    JobLanguageTest()
    {
        // Replaces the English file of the base fixture; the German one stays.
        WriteFile("ENGLISH.INI", {"[GEN]", "90=Untitled.qxf", "169=not specified", "170=Standard",
                                  "171=0.00", "103=new plate", "55=mm", "56=cm", "57=inch"});
        CurrentJob = std::make_unique<TBMJob>();
    }

    // The first five info lines in their order: texts 169, today's date, 170, 171 and 103.
    const QStringList englishInfo{"not specified",
                                  QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                                  "Standard", "0.00", "new plate"};
};

TEST_F(JobLanguageTest, UntitledUnchangedJobTakesTheNewDefaults)
{
    // No language file is loaded yet, so this is the built-in German name. The job counts as
    // untitled because its name equals text 90 as it stands before the change.
    CurrentJob->FileName = MessageText(90); // "Unbenannt.qxf"
    CurrentJob->Saved = 1;
    const QStringList before = CurrentJob->JobInfo;
    // Makes sure there are lines behind the first five; otherwise the last comparison would set
    // one empty list against another.
    ASSERT_GT(before.size(), englishInfo.size());
    store.ApplyLanguage();
    EXPECT_EQ(CurrentJob->FileName, "Untitled.qxf");
    EXPECT_EQ(CurrentJob->JobInfo.mid(0, englishInfo.size()), englishInfo);
    // The material and its notes after them stay (the information bar shows them).
    EXPECT_EQ(CurrentJob->JobInfo.mid(englishInfo.size()), before.mid(englishInfo.size()));
}

TEST_F(JobLanguageTest, InfoLinesTheUserMayHaveTypedStay)
{
    const QStringList typed{"ACME", "1.2.2024", "Brass", "12,50", "door sign"};
    struct Case { QString fileName; std::uint8_t saved; QString expectedName; };
    const Case cases[] = {
        {"Unbenannt.qxf", 0, "Untitled.qxf"},     // untitled but changed
        {"/jobs/door.qxf", 1, "/jobs/door.qxf"}, // a real file
    };
    for (const Case &c : cases) {
        // The round before has loaded the English texts. Going back to the built-in ones lets each
        // case start with "Unbenannt.qxf" as the untitled name.
        ResetMessageTexts();
        CurrentJob->FileName = c.fileName;
        CurrentJob->Saved = c.saved;
        CurrentJob->JobInfo = typed;
        store.ApplyLanguage();
        // An untitled job gets the new name even when it was changed, but its info lines are
        // replaced only if it is unchanged as well.
        EXPECT_EQ(CurrentJob->FileName, c.expectedName);
        EXPECT_EQ(CurrentJob->JobInfo, typed) << c.fileName.toStdString();
    }
}

TEST_F(JobLanguageTest, SelectLanguageAppliesTheChoiceAndResetsTheUnit)
{
    int offered = -1;
    std::optional<int> answer;
    // Stands in for the dialog: it notes which language was offered and gives back whatever the
    // test has put in answer, where no value means cancelled.
    store.SetLanguageChooser([&](int current) {
        offered = current;
        return answer;
    });
    CurrentJob->UnitFactor = 100;
    CurrentJob->UnitName = "mm";
    store.PlainOptions().languageIndex = 1;
    store.PlainOptions().measuringSystem = 3;

    answer = std::nullopt; // cancelled
    EXPECT_FALSE(store.SelectLanguage());
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(store.PlainOptions().languageIndex, 1);
    EXPECT_EQ(CurrentJob->UnitName, "mm");

    answer = 0;
    EXPECT_TRUE(store.SelectLanguage());
    EXPECT_EQ(store.PlainOptions().languageIndex, 0);
    // Measuring system 3 sets factor 2540 and "inch". The cancelled round before had to leave "mm"
    // alone.
    EXPECT_EQ(CurrentJob->UnitFactor, 2540);
    EXPECT_EQ(CurrentJob->UnitName, "inch");

    // Systems 0 and 4 leave the job's unit as it is. Language 0 is already in use here, and
    // choosing it again still returns true.
    for (int system : {0, 4}) {
        store.PlainOptions().measuringSystem = system;
        CurrentJob->UnitFactor = 1000;
        CurrentJob->UnitName = "cm";
        EXPECT_TRUE(store.SelectLanguage());
        EXPECT_EQ(CurrentJob->UnitFactor, 1000);
        EXPECT_EQ(CurrentJob->UnitName, "cm");
    }
}

TEST_F(TextStoreTest, LookupsOnAnotherThreadDuringApplyLanguage)
{
    UseLanguage(1);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    // Text 10 is in both files, so a lookup may give "Zehn" or "Ten" at any moment. An empty text
    // would mean that it saw the files half exchanged. Misses are counted here and checked after
    // the thread has ended.
    QThread *poller = QThread::create([&] {
        while (!done) {
            const QString text = store.GetText(10);
            if (text != "Zehn" && text != "Ten")
                ++bad;
        }
    });
    poller->start();
    for (int i = 0; i < 200; ++i) {
        store.PlainOptions().languageIndex = i % 2;
        store.ApplyLanguage();
    }
    done = true;
    // The thread uses local variables by reference and a running QThread must not be deleted, so
    // its end is awaited first.
    poller->wait();
    delete poller;
    EXPECT_EQ(bad, 0);
}

} // namespace
} // namespace lx::test
