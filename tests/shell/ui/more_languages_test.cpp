// Dutch, Polish, French, Italian, Swedish and Danish on screen: the main
// window's menus show the texts of the chosen language file (English where a
// text is not translated), whether chosen in the language dialog or set in
// the settings file, and windows that are open follow a change.
#include <QMenuBar>

#include "autojob/serial_conversion_dialog.h"
#include "output/print_layout_dialog.h"
#include "settings/configuration_dialog.h"
#include "i18n/language_table.h"
#include "platform/ini_file.h"
#include "printers/printer_script_editor_dialog.h"
#include "settings/program_option.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

// Menu titles of the menu bar by text number: File, Edit, Help.
constexpr int kMenuNumbers[] = {544, 565, 611};

// The text the program must show for number in language index: the
// language file's own, else English.
QString Expected(int language, int number)
{
    const auto read = [number](int index) {
        const LanguageInfo &info = Languages[size_t(index)];
        const IniFile file(QStringLiteral(LUDEX_PROGRAM_DIR "/") + QLatin1String(info.fileName), info.codePage);
        return file.ReadString(QStringLiteral("GEN"), QString::number(number), {});
    };
    const QString own = read(language);
    return own.isEmpty() ? read(EnglishLanguage) : own;
}

QString MenuTitle(TForm1 &form, int number)
{
    const int position = int(std::find(std::begin(kMenuNumbers), std::end(kMenuNumbers), number) -
                             std::begin(kMenuNumbers));
    const QList<QAction *> menus = form.menuBar()->actions();
    // File and Edit lead; Help is the last menu.
    return position == 2 ? menus.last()->text() : menus.at(position)->text();
}

class MoreLanguagesTest : public ShellTest {
protected:
    // With LUDEX_SHOT_DIR set, the main window, the configuration and the
    // print layout are saved there as pictures for a look by eye.
    static void Shots(TForm1 &form, const char *language)
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        const QString stem = QDir(dir).filePath(QLatin1String(language));
        form.resize(1280, 860);
        form.show();
        QWidget *windows[] = {&form, &form.ConfigurationDlg(), &form.PrinterLayoutDef()};
        const char *names[] = {"_main.png", "_configuration.png", "_print_layout.png"};
        for (int i = 0; i < 3; ++i) {
            windows[i]->show();
            // Some windows size themselves once shown.
            QTest::qWait(100);
            windows[i]->grab().save(stem + QLatin1String(names[i]));
            if (i > 0)
                windows[i]->hide();
        }
    }

    void SwitchTo(TForm1 &form, int language)
    {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        form.ConfigurationDlg().OpenNode(form.ConfigurationDlg().MachineCount() + 8);
        QCoreApplication::processEvents();
    }
};

TEST_F(MoreLanguagesTest, EachLanguageShowsItsMenuTexts)
{
    auto form = Start();
    ASSERT_TRUE(form);
    for (int language = 2; language < LanguageCount; ++language) {
        SCOPED_TRACE(Languages[size_t(language)].fileName);
        SwitchTo(*form, language);
        EXPECT_EQ(LanguagePropertyDialog().Options().LanguageIndex(), language);
        for (int number : kMenuNumbers) {
            EXPECT_EQ(MenuTitle(*form, number).toStdString(), Expected(language, number).toStdString()) << number;
            EXPECT_EQ(LanguagePropertyDialog().GetText(number).toStdString(), Expected(language, number).toStdString())
                << number;
        }
        Shots(*form, Languages[size_t(language)].fileName);
    }
    SwitchTo(*form, EnglishLanguage);
    EXPECT_EQ(MenuTitle(*form, 544), QStringLiteral("&File"));
}

// Dutch and Polish are translated whole: their menus are not English.
TEST_F(MoreLanguagesTest, DutchAndPolishMenusAreTranslated)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const struct {
        int language;
        const char16_t *file;
    } cases[] = {{2, u"&Bestand"}, {3, u"&Plik"}};
    for (const auto &c : cases) {
        SwitchTo(*form, c.language);
        EXPECT_EQ(MenuTitle(*form, 544).toStdString(), QString::fromUtf16(c.file).toStdString());
        EXPECT_NE(MenuTitle(*form, 565), QStringLiteral("&Edit"));
    }
}

// PROGRAM LANGUAGE holds the code (Polish 3, French 4), not the index.
TEST_F(MoreLanguagesTest, LanguageFromTheSettingsFile)
{
    const struct {
        const char *code;
        int language;
    } cases[] = {{"3", 3}, {"4", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        settings.replace(QByteArray("LANGUAGE=1"), QByteArray("LANGUAGE=") + c.code);
        auto form = Start();
        ASSERT_TRUE(form);
        EXPECT_EQ(LanguagePropertyDialog().Options().LanguageIndex(), c.language);
        for (int number : kMenuNumbers)
            EXPECT_EQ(MenuTitle(*form, number).toStdString(), Expected(c.language, number).toStdString()) << number;
        settings.replace(QByteArray("LANGUAGE=") + c.code, QByteArray("LANGUAGE=1"));
        form.reset();
        ResetAllServices();
    }
}

// The printer-script editor and the serial conversion window are built once
// and stay; a change of language while they are open retitles both.
TEST_F(MoreLanguagesTest, OpenScriptEditorAndSerialWindowFollowTheLanguage)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TPrinterScriptEditorDlg editor(LanguagePropertyDialog(), form.get());
    TAutoJobSerialDlg serial(*ProgramOptions, LanguagePropertyDialog(), form.get());
    editor.show();
    serial.show();
    for (int language : {1, 2, 3, 0}) {
        SwitchTo(*form, language);
        EXPECT_EQ(editor.windowTitle().toStdString(), Expected(language, 38200).toStdString()) << language;
        EXPECT_EQ(serial.windowTitle().toStdString(), Expected(language, 38400).toStdString()) << language;
    }
    ASSERT_NE(Expected(1, 38200), Expected(0, 38200));
}

} // namespace
