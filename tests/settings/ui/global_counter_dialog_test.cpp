#include "settings/global_counter_dialog.h"

#include <QCheckBox>
#include <QDir>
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

class CounterWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TProgramOption options;
    TLanguagePropertyDialog store;

    void SetUp() override
    {
        test::UseProgramLanguage(store, test::GermanLanguage);
        store.ApplyLanguage();
        options.ReopenSettingsIni(dir.filePath(QStringLiteral("Ludex.ini")));
        for (int i = 0; i < GlobalCounterCount; ++i) {
            TGlobalCounterValues &c = options.GlobalCounters[std::size_t(i)];
            c.Name = i == 0 ? QStringLiteral("GLOBAL") : QStringLiteral("Zähler %1").arg(i);
            c.Folder = dir.path();
        }
        TGlobalCounterValues &third = options.GlobalCounters[3];
        third.StoredValue = 42;
        third.NoOfDigits = 5;
        third.Password = HashCounterPassword(QStringLiteral("geheim"));
        WriteGlobalCounterFile(third);
        options.CurrentCounter = 3;
    }
    void TearDown() override { ResetMessageTexts(); }
};

TEST_F(CounterWindow, ShowsTheStoredCounterAndKeepsCounterZerosName)
{
    TGlobalCounterPropDlg w(options, nullptr, store);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Einstellungen Globaler Zähler");
    ASSERT_EQ(w.GlobalCounterListBox->count(), 11);
    EXPECT_EQ(w.GlobalCounterListBox->currentRow(), 3);
    EXPECT_EQ(w.CounterLabel->text(), "Aktueller Zähler: 42");
    EXPECT_EQ(w.FormatedCounterLabel->text(), "Formatierte Ausgabe: 00042");
    EXPECT_TRUE(w.CounterNameEdit->isEnabled());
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
    w.ChangeCounterButton->click();
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, notifier.boxes()[0].text);

    w.PasswordEdit->setText(QStringLiteral("geheim"));
    w.NewCounterEdit->clear();
    w.ChangeCounterButton->click();
    ASSERT_EQ(notifier.count(), 3u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Zählerwert")));
    TGlobalCounterValues read = options.GlobalCounters[3];
    ReadGlobalCounterFile(read, false);
    EXPECT_EQ(read.StoredValue, 42);

    // Right: the value, then the password, each written.
    w.NewCounterEdit->setText(QStringLiteral("100"));
    w.NewDigitsEdit->setText(QStringLiteral("3"));
    w.ChangeCounterButton->click();
    EXPECT_EQ(w.FormatedCounterLabel->text(), "Formatierte Ausgabe: 100");
    w.PasswordEdit->setText(QStringLiteral("geheim"));
    w.ChangePasswordButton->click();
    EXPECT_TRUE(w.PasswordEdit->text().isEmpty());
    EXPECT_TRUE(CheckCounterPassword(options.GlobalCounters[3].Password, QStringLiteral("neu")));
}

TEST_F(CounterWindow, ANewFolderAndNameTakeEffectWhenApplied)
{
    test::ScriptedNotifier notifier;
    TGlobalCounterPropDlg w(options, nullptr, store);
    const QString moved = dir.filePath(QStringLiteral("moved"));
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
    w.GlobalCounterListBox->setCurrentRow(3);
    EXPECT_EQ(w.NewCounterEdit->text(), "42");
    EXPECT_EQ(w.NewDigitsEdit->text(), "5");
    w.GlobalCounterListBox->setCurrentRow(1);

    notifier.answer(MessageButton::Yes);
    w.OkButton->click();
    EXPECT_EQ(notifier.last().text, "Die Änderungen wurden gespeichert.");
    TGlobalCounterValues read = options.GlobalCounters[1];
    read.StoredValue = read.NoOfDigits = -1;
    ReadGlobalCounterFile(read, false);
    EXPECT_EQ(read.StoredValue, 7);
    EXPECT_EQ(read.NoOfDigits, 2);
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
        QCoreApplication::processEvents();
        w.grab().save(QDir(shots).filePath(QStringLiteral("global_counter_%1.png").arg(language ? "de" : "en")));
    }
}

} // namespace
} // namespace lx
