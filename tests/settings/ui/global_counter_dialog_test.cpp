/*
 * Drives the window for the global counters through its widgets and compares three places: what
 * the widgets show, the entry in options.GlobalCounters and the counter's INI file on disk. A
 * shared fixture prepares a temporary folder, German texts and counter 3, which has a value, a
 * digit count and a password. A ScriptedNotifier stands in for the message boxes: answers are
 * queued before the click that raises the question, and the texts are read afterwards. The later
 * tests concentrate on files that cannot be read, where a write must not destroy content without a
 * warning.
 */
#include "settings/global_counter_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx {
namespace {

// Counter 3 is the one with a file and a password, and it is the current counter; the other
// entries have just a name and a folder until a test writes them.
class CounterWindow : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, after the options that point into the folder.
    // Its destructor removes the files the tests wrote.
    QTemporaryDir dir;
    TProgramOption options;
    TLanguagePropertyDialog store;

    void SetUp() override
    {
        test::UseProgramLanguage(store, test::GermanLanguage);
        store.ApplyLanguage();
        // Puts the settings INI in the temporary folder too, so that a test does not touch the
        // settings of the user running it.
        options.ReopenSettingsIni(dir.filePath(QStringLiteral("Ludex.ini")));
        for (int i = 0; i < GlobalCounterCount; ++i) {
            TGlobalCounterValues &c = options.GlobalCounters[std::size_t(i)];
            // The tests build file names from these names: counter 3 is called "Zähler 3", so its
            // file is "Zähler 3.ini" in the temporary folder.
            c.Name = i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Zähler %1").arg(i);
            c.Folder = dir.path();
        }
        TGlobalCounterValues &third = options.GlobalCounters[3];
        third.StoredValue = 42;
        third.NoOfDigits = 5;
        // The entry holds the hash, not the plain text. Tests type "geheim" into the window and
        // compare stored passwords through CheckCounterPassword.
        third.Password = HashCounterPassword(QStringLiteral("geheim"));
        // Has to come after the fields are filled, because the file is written from this entry.
        WriteGlobalCounterFile(third);
        // Decides which row is selected when the window opens.
        options.CurrentCounter = 3;
    }
    // The message texts outlive a single test, so they are reset for whichever test runs next.
    void TearDown() override { ResetMessageTexts(); }
};

TEST_F(CounterWindow, ShowsTheStoredCounterAndKeepsCounterZerosName)
{
    TGlobalCounterPropDlg w(options, nullptr, store);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Einstellungen Globaler Zähler");
    ASSERT_EQ(w.GlobalCounterListBox->count(), 11);
    // Rows and array entries share their index: row 3 is GlobalCounters[3].
    EXPECT_EQ(w.GlobalCounterListBox->currentRow(), 3);
    EXPECT_EQ(w.CounterLabel->text(), "Aktueller Zähler: 42");
    // The value is padded with zeros to the digit count: 42 with five digits gives 00042.
    EXPECT_EQ(w.FormatedCounterLabel->text(), "Formatierte Ausgabe: 00042");
    EXPECT_TRUE(w.CounterNameEdit->isEnabled());
    // Selecting a row changes options.CurrentCounter at once, without OK. Counter 0 has no file,
    // so the label shows the start value 1, and its name and folder are locked.
    w.GlobalCounterListBox->setCurrentRow(0);
    EXPECT_EQ(options.CurrentCounter, 0);
    EXPECT_EQ(w.CounterLabel->text(), "Aktueller Zähler: 1") << "no file yet";
    EXPECT_FALSE(w.CounterNameEdit->isEnabled());
    EXPECT_FALSE(w.ChangeCounterDirButton->isEnabled());
}

TEST_F(CounterWindow, AWrongPasswordOrABadValueSaysSoAndWritesNothing)
{
    test::ScriptedNotifier notifier;
    TGlobalCounterPropDlg w(options, nullptr, store);
    w.show();
    w.PasswordEdit->setText(QStringLiteral("falsch"));
    w.NewPasswordEdit->setText(QStringLiteral("neu"));
    w.ChangePasswordButton->click();
    ASSERT_EQ(notifier.count(), 1u) << "a wrong password is never silent";
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Passwort")));
    // The wrong password is still in the field, so the second button must refuse with the very
    // same text as the first.
    w.ChangeCounterButton->click();
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, notifier.boxes()[0].text);

    // With the right password the check moves on to the value, and an empty field is refused as a
    // value. The file must still hold 42 afterwards.
    w.PasswordEdit->setText(QStringLiteral("geheim"));
    w.NewCounterEdit->clear();
    w.ChangeCounterButton->click();
    ASSERT_EQ(notifier.count(), 3u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Zählerwert")));
    // A copy, so that reading the file does not alter the entry the window works on.
    TGlobalCounterValues read = options.GlobalCounters[3];
    ReadGlobalCounterFile(read, false);
    EXPECT_EQ(read.StoredValue, 42);

    // Right: the value, then the password, each written.
    w.NewCounterEdit->setText(QStringLiteral("100"));
    // Three digits for a value of 100 leave nothing to pad, so the formatted text equals the
    // value.
    w.NewDigitsEdit->setText(QStringLiteral("3"));
    w.ChangeCounterButton->click();
    EXPECT_EQ(w.FormatedCounterLabel->text(), "Formatierte Ausgabe: 100");
    w.PasswordEdit->setText(QStringLiteral("geheim"));
    // The new password is still the "neu" typed at the start of the test; the refused attempts and
    // the change of value left that field alone.
    w.ChangePasswordButton->click();
    EXPECT_TRUE(w.PasswordEdit->text().isEmpty());
    EXPECT_TRUE(CheckCounterPassword(options.GlobalCounters[3].Password, QStringLiteral("neu")));
}

TEST_F(CounterWindow, ANewFolderAndNameTakeEffectWhenApplied)
{
    test::ScriptedNotifier notifier;
    TGlobalCounterPropDlg w(options, nullptr, store);
    // The test does not create this folder. Finding the file in it at the end shows that applying
    // the change creates the folder as well.
    const QString moved = dir.filePath(QStringLiteral("moved"));
    // Replaces the folder picker, which would otherwise wait for a user. The caption is checked on
    // the way.
    w.ChooseFolder = [&](const QString &caption) {
        EXPECT_EQ(caption, "Ordner des Zählers wählen");
        return moved;
    };
    w.show();
    w.ChangeCounterDirButton->click();
    EXPECT_EQ(w.CounterDirLabel->text(), moved);
    EXPECT_EQ(options.GlobalCounters[3].Folder, dir.path()) << "not before it is applied";
    w.CounterNameEdit->setText(QStringLiteral("Serie"));
    w.PasswordEdit->setText(QStringLiteral("geheim"));
    w.NewCounterEdit->setText(QStringLiteral("5"));
    // One click applies folder, name and value together. The file has to turn up under the new
    // name in the new folder and be gone from the old place, or the counter would exist twice.
    w.ChangeCounterButton->click();
    EXPECT_TRUE(QFile::exists(QDir(moved).filePath(QStringLiteral("Serie.ini"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Zähler 3.ini"))));
    EXPECT_EQ(w.GlobalCounterListBox->item(3)->text(), "Serie");
    EXPECT_EQ(notifier.last().text, "Die Änderungen wurden gespeichert.");
}

// OK asks to apply and applies what the change page holds: the page shows
// the stored value and digits, so looking and answering Yes changes nothing.
TEST_F(CounterWindow, OkWithYesKeepsTheStoredValueWhenNothingWasTyped)
{
    // Counter 1 gets a file of its own with numbers unlike those of counter 3, so that a field
    // left over from the other row would be noticed.
    TGlobalCounterValues &first = options.GlobalCounters[1];
    first.StoredValue = 7;
    first.NoOfDigits = 2;
    WriteGlobalCounterFile(first);
    options.CurrentCounter = 1;
    test::ScriptedNotifier notifier;
    TGlobalCounterPropDlg w(options, nullptr, store);
    w.show();
    EXPECT_EQ(w.NewCounterEdit->text(), "7");
    EXPECT_EQ(w.NewDigitsEdit->text(), "2");
    // Going to row 3 and back shows that the change page follows the selection. Row 1 must be
    // selected again before OK, since that is the counter whose file is read below.
    w.GlobalCounterListBox->setCurrentRow(3);
    EXPECT_EQ(w.NewCounterEdit->text(), "42");
    EXPECT_EQ(w.NewDigitsEdit->text(), "5");
    w.GlobalCounterListBox->setCurrentRow(1);

    notifier.answer(MessageButton::Yes);
    w.OkButton->click();
    EXPECT_EQ(notifier.last().text, "Die Änderungen wurden gespeichert.");
    TGlobalCounterValues read = options.GlobalCounters[1];
    // Overwrites the copied values with -1, so that 7 and 2 can only come from the file.
    read.StoredValue = read.NoOfDigits = -1;
    ReadGlobalCounterFile(read, false);
    EXPECT_EQ(read.StoredValue, 7);
    EXPECT_EQ(read.NoOfDigits, 2);
}

// A counter file that does not read shows why in place of a value; OK and
// the password change write nothing, until a value typed replaces the file
// after a warning that names it.
TEST_F(CounterWindow, ACounterFileThatDidNotReadIsWrittenOnlyWithATypedValueAfterAWarning)
{
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Zähler 3.ini"));
    QByteArray utf16; // UTF-16 without a byte-order mark, holding 5000
    // Each character becomes two bytes, the low one first: "[" is stored as 5B 00. A reader that
    // expects single bytes finds a zero after every letter and no section name.
    for (const QChar c : QStringLiteral("[COUNTER]\r\nCOUNTER=5000\r\n"))
        utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The third file does contain a number, 12, but the zero bytes after it make the whole file
    // count as not read; the window must not show 12.
    for (const Case &c : {Case{"UTF-16 without a mark", utf16}, Case{"empty", QByteArray()},
                          Case{"NUL bytes after the value", QByteArray("[COUNTER]\r\nCOUNTER=12") + QByteArray(8, '\0')}}) {
        SCOPED_TRACE(c.name);
        const auto write = [&] {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        };
        // A file that cannot be opened gives "(none)", which keeps a missing file apart from the
        // empty one of the second case.
        const auto bytes = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        };
        // Damages the file anew in each round, because the round before ended with a good file. It
        // must happen before the window is shown, as showing it reads the file and raises the
        // first message.
        write();
        test::ScriptedNotifier notifier;
        TGlobalCounterPropDlg w(options, nullptr, store);
        w.show();
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains(QDir::toNativeSeparators(file))) << notifier.last().text.toStdString();
        EXPECT_TRUE(w.CounterLabel->text().startsWith(QStringLiteral("Aktueller Zähler: nicht gelesen")))
            << w.CounterLabel->text().toStdString();
        // 42 is the value the fixture put into the options entry. The label must not fall back on
        // it when the file gives none.
        EXPECT_FALSE(w.CounterLabel->text().contains(QStringLiteral("42")));
        EXPECT_EQ(w.NoOfDigitsLabel->text(), "Stellen:");
        EXPECT_TRUE(w.NewCounterEdit->text().isEmpty());
        EXPECT_TRUE(w.NewDigitsEdit->text().isEmpty());

        // OK with Yes, nothing typed: told, nothing written.
        w.PasswordEdit->setText(QStringLiteral("geheim"));
        // Answers the question OK asks about applying the changes. The message that follows it is
        // the refusal, and the window stays open.
        notifier.answer(MessageButton::Yes);
        w.OkButton->click();
        EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("nichts geschrieben"))) << notifier.last().text.toStdString();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(bytes(), c.bytes);

        // The password change: refused, nothing written.
        w.NewPasswordEdit->setText(QStringLiteral("neu"));
        w.ChangePasswordButton->click();
        EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Passwort kann nicht")))
            << notifier.last().text.toStdString();
        EXPECT_EQ(bytes(), c.bytes);

        // A value typed: the warning names the file; No keeps it, Yes replaces it.
        w.NewCounterEdit->setText(QStringLiteral("7000"));
        w.NewDigitsEdit->setText(QStringLiteral("4"));
        // Several messages have come by now, so the test counts from here: the click must add
        // exactly one, the warning.
        const std::size_t before = notifier.count();
        notifier.answer(MessageButton::No);
        w.ChangeCounterButton->click();
        ASSERT_EQ(notifier.count(), before + 1);
        EXPECT_EQ(notifier.last().icon, MessageIcon::Warning);
        EXPECT_TRUE(notifier.last().text.contains(QDir::toNativeSeparators(file)));
        EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("ersetzt")));
        EXPECT_EQ(bytes(), c.bytes);
        notifier.answer(MessageButton::Yes);
        w.ChangeCounterButton->click();
        EXPECT_EQ(notifier.last().text, "Die Änderungen wurden gespeichert.");
        TGlobalCounterValues read = options.GlobalCounters[3];
        // A placeholder that matches neither password, so the check below proves that the hash was
        // read from the file.
        read.Password = QStringLiteral("x");
        ReadGlobalCounterFile(read, false);
        EXPECT_EQ(read.StoredValue, 7000);
        EXPECT_EQ(read.NoOfDigits, 4);
        // The replaced file keeps the old password: the change to "neu" that was refused above
        // must not slip in with the new value.
        EXPECT_TRUE(CheckCounterPassword(read.Password, QStringLiteral("geheim")));
        EXPECT_FALSE(CheckCounterPassword(read.Password, QStringLiteral("neu")));
        EXPECT_EQ(w.CounterLabel->text(), "Aktueller Zähler: 7000");
        w.close();
    }

    // Read when shown, damaged since: the change and the password change
    // write nothing, and the window shows it did not read.
    test::ScriptedNotifier notifier;
    TGlobalCounterPropDlg w(options, nullptr, store);
    w.show();
    ASSERT_EQ(w.CounterLabel->text(), "Aktueller Zähler: 7000");
    {
        // Opening with Truncate is enough to leave a file of zero bytes, while the window still
        // shows the 7000 it read earlier.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    w.PasswordEdit->setText(QStringLiteral("geheim"));
    w.NewPasswordEdit->setText(QStringLiteral("neu"));
    w.ChangePasswordButton->click();
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_TRUE(w.CounterLabel->text().startsWith(QStringLiteral("Aktueller Zähler: nicht gelesen")));

    // Restores a good file from the options entry. The window reads it when the row is selected,
    // and selecting the current row again changes nothing, hence the detour through row 1.
    WriteGlobalCounterFile(options.GlobalCounters[3]);
    w.GlobalCounterListBox->setCurrentRow(1);
    w.GlobalCounterListBox->setCurrentRow(3);
    ASSERT_EQ(w.CounterLabel->text(), "Aktueller Zähler: 7000");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    w.PasswordEdit->setText(QStringLiteral("geheim"));
    w.ChangeCounterButton->click();
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_TRUE(w.CounterLabel->text().startsWith(QStringLiteral("Aktueller Zähler: nicht gelesen")));
    EXPECT_NE(notifier.last().text, "Die Änderungen wurden gespeichert.");
}

// A counter file that did not read: a field that would be refused is named
// before the warning that the file's content will be replaced, with its own
// message and nothing else; the warning comes only once every field is right.
TEST_F(CounterWindow, EveryFieldIsCheckedBeforeTheWarningThatTheUnreadFileIsReplaced)
{
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Zähler 3.ini"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); // empty: does not read
    }
    struct Case {
        const char *name;
        QString value, digits, counterName;
        int text; // the message that comes; 0: the warning
        const char *field;
    };
    // Each refused row has a single wrong field and the rest right, so the message can be traced
    // to that field. "Zähler 1" is a legal name, but the fixture gave it to counter 1.
    const Case cases[] = {
        {"no digits", QStringLiteral("7000"), QString(), QStringLiteral("Zähler 3"), 39231, "NewDigitsEdit"},
        {"digits no number", QStringLiteral("7000"), QStringLiteral("vier"), QStringLiteral("Zähler 3"), 39231,
         "NewDigitsEdit"},
        {"too many digits", QStringLiteral("7000"), QStringLiteral("11"), QStringLiteral("Zähler 3"), 39231,
         "NewDigitsEdit"},
        {"value no number", QStringLiteral("7x"), QStringLiteral("4"), QStringLiteral("Zähler 3"), 39230,
         "NewCounterEdit"},
        {"name not allowed", QStringLiteral("7000"), QStringLiteral("4"), QStringLiteral("a/b"), 39232,
         "CounterNameEdit"},
        {"name of another counter", QStringLiteral("7000"), QStringLiteral("4"), QStringLiteral("Zähler 1"), 39233,
         "CounterNameEdit"},
        {"every field right", QStringLiteral("7000"), QStringLiteral("4"), QStringLiteral("Zähler 3"), 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedNotifier notifier;
        TGlobalCounterPropDlg w(options, nullptr, store);
        w.show();
        ASSERT_TRUE(w.CounterLabel->text().startsWith(QStringLiteral("Aktueller Zähler: nicht gelesen")));
        w.NewCounterEdit->setText(c.value);
        w.NewDigitsEdit->setText(c.digits);
        w.CounterNameEdit->setText(c.counterName);
        const std::size_t before = notifier.count();
        // The last row is the one that reaches the warning, so an answer is queued just for it. No
        // leaves the file empty.
        if (c.text == 0)
            notifier.answer(MessageButton::No);
        w.ChangeCounterButton->click();
        ASSERT_EQ(notifier.count(), before + 1) << "one message, not the warning and then the refusal";
        if (c.text == 0) {
            EXPECT_EQ(notifier.last().icon, MessageIcon::Warning);
            EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("ersetzt"))) << notifier.last().text.toStdString();
        } else {
            EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
            // The message quotes the refused text: "a/b" for a name, "7x" for a value, "vier" or
            // nothing for the digits.
            const QString field = c.text == 39232 || c.text == 39233 ? c.counterName.trimmed()
                                  : c.text == 39230                ? c.value
                                                                   : c.digits;
            EXPECT_EQ(notifier.last().text, store.GetText(c.text).arg(field)) << notifier.last().text.toStdString();
            // After a refusal the focus is on the field to correct, identified by its object name.
            EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName().toStdString() : "",
                      std::string(c.field));
        }
        // Holds for the refusals and for the No alike. The next round also relies on it, since it
        // needs a file that does not read.
        EXPECT_EQ(QFileInfo(file).size(), 0) << "written";
        w.close();
    }
}

// Pictures of the window in German and English.
TEST_F(CounterWindow, WindowPictures)
{
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    for (int language : {test::GermanLanguage, 0}) {
        test::UseProgramLanguage(store, language);
        store.ApplyLanguage();
        TGlobalCounterPropDlg w(options, nullptr, store);
        w.show();
        // Lets pending layout and paint events run before the window is grabbed.
        QCoreApplication::processEvents();
        w.grab().save(QDir(shots).filePath(QStringLiteral("global_counter_%1.png").arg(language ? "de" : "en")));
    }
}

} // namespace
} // namespace lx
