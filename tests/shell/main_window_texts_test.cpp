// The main window's component table and its translation: the table is
// consistent, and every text it names is in both language files.
#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "shell/command_rights.h"
#include "shell/main_window_layout.h"
#include "shell/main_window_texts.h"

using namespace lx;

// One walk over the table in its own order checks both rules, since a name enters the set only
// once its entry has been reached. A parent listed after its child is therefore not yet in the set
// and fails, even though it exists further down.
TEST(MainWindowTable, NamesAreUniqueAndParentsComeFirst)
{
    QSet<QString> seen;
    for (const TComponentSpec &c : MainWindowComponents()) {
        const QString name = QString::fromLatin1(c.name);
        if (c.parent) {
            EXPECT_TRUE(seen.contains(QString::fromLatin1(c.parent))) << c.name << " before its parent " << c.parent;
        }
        // A shared item repeats the name of an entry that came earlier, so for it a known name is
        // required rather than forbidden. It must leave the loop here, because the duplicate check
        // below would report it as listed twice.
        if (c.kind == ComponentKind::SharedItem) {
            EXPECT_TRUE(seen.contains(name)) << c.name << " is shown on a toolbar before it exists";
            continue;
        }
        EXPECT_FALSE(seen.contains(name)) << c.name << " twice";
        seen.insert(name);
    }
}

TEST(MainWindowTable, ToolbarCommandsAndGatedCommandsNameWhatExists)
{
    // Gathers the commands that table entries carry, so that the gated names below can be looked
    // up in one set after the walk.
    QSet<QString> commands;
    for (const TComponentSpec &c : MainWindowComponents()) {
        if (!c.command)
            continue;
        const QString command = QString::fromLatin1(c.command);
        commands.insert(command);
        // Such a command is the toggle prefix directly followed by the component name of a
        // toolbar. Cutting off the prefix leaves the name to look up, and the entry found must be
        // of the toolbar kind.
        if (command.startsWith(QLatin1String(ToggleToolbarCommand))) {
            const TComponentSpec *toolbar =
                FindMainWindowComponent(command.mid(int(qstrlen(ToggleToolbarCommand))).toLatin1().constData());
            // This has to be an assertion that stops the test, since the next line reads through
            // the pointer.
            ASSERT_NE(toolbar, nullptr) << c.name;
            EXPECT_EQ(toolbar->kind, ComponentKind::Toolbar) << c.name;
        }
    }
    // Each gated command is reached from the window (a typo would leave a
    // route ungated).
    for (const char *gated : {"Import", "Save", "SaveAsJob", "SaveAsLayout", "SaveAsText", "SaveSymbol", "Export",
                              "TextEditor", "Align", "Condensing", "Kerning", "EngraveProperties", "Hatch",
                              "EngraveDepth", "LayoutWizard", "DrillWizard", "PlateSettings", "ObjectDefaults",
                              "EditorOptions"}) {
        EXPECT_TRUE(commands.contains(QLatin1String(gated))) << gated;
        EXPECT_FALSE(RightsOfCommand(QLatin1String(gated)).empty()) << gated;
    }
    // The loop above only asks for some right. Here the number is fixed for one command that needs
    // several, and a command without a gate must give an empty list.
    EXPECT_EQ(RightsOfCommand(QStringLiteral("TextEditor")).size(), 4u);
    EXPECT_TRUE(RightsOfCommand(QStringLiteral("About")).empty());
}

TEST(MainWindowTable, AssignmentsAreTheTranslationsOfTheWindow)
{
    const auto assignments = MainWindowTextAssignments();
    // The exact count catches an assignment that is lost or added by accident. Whoever changes the
    // assignments on purpose has to change this number with them.
    EXPECT_EQ(assignments.size(), 575u);
    // Every caption and hint the window shows follows the language, apart
    // from numbers and words that are the same in both.
    const QSet<QString> same = {QStringLiteral("LudexFAMenuItem"), QStringLiteral("TBXItem4"),
                                QStringLiteral("DebugToolbar"), QStringLiteral("StartPrintValueEdit"),
                                QStringLiteral("LastPrintValueEdit"), QStringLiteral("NoOfCopiesEdit"),
                                QStringLiteral("PrintedEdit"), QStringLiteral("TabSheet1"),
                                QStringLiteral("SMFontHeight"), QStringLiteral("Label2"), QStringLiteral("StartWithLabelEdit")};
    for (const TComponentSpec &c : MainWindowComponents()) {
        // Shared items repeat an entry that is checked under its own kind, and separators are not
        // checked for texts. The names in the set above are exempt from both the caption and the
        // hint check.
        if (c.kind == ComponentKind::SharedItem || c.kind == ComponentKind::Separator
            || same.contains(QLatin1String(c.name)))
            continue;
        // The two flags are gathered over all assignments of this component, as it may have one
        // for its caption and another for its hint.
        bool caption = false;
        bool hint = false;
        for (const TTextAssignment &a : assignments) {
            if (qstrcmp(a.component, c.name) != 0)
                continue;
            // Any property other than the hint counts as the caption, so an edit field translated
            // through Text or a dialog through Title passes too.
            caption = caption || a.property != TextProperty::Hint;
            hint = hint || a.property == TextProperty::Hint;
        }
        // Reads as "a caption in the table implies an assignment": an entry with a null caption
        // passes without one. The hint is judged the same way on its own.
        EXPECT_TRUE(!c.caption || caption) << c.name << " shows \"" << c.caption << "\" in every language";
        EXPECT_TRUE(!c.hint || hint) << c.name << " hints \"" << c.hint << "\" in every language";
    }
    // True only if one single assignment matches component, property and number together.
    const auto has = [&](const char *component, TextProperty property, int number) {
        for (const TTextAssignment &a : assignments)
            if (qstrcmp(a.component, component) == 0 && a.property == property && a.number == number)
                return true;
        return false;
    };
    EXPECT_TRUE(has("Neu2", TextProperty::Caption, 545));
    EXPECT_TRUE(has("Neu2", TextProperty::Hint, 546));
    EXPECT_TRUE(has("SearchForEdit", TextProperty::Text, 879));
    EXPECT_TRUE(has("ImportOpenDialog", TextProperty::Title, 655));
    EXPECT_TRUE(has("UndoKerningMenueItem", TextProperty::Hint, 798));
    EXPECT_TRUE(has("ShowTextListItem", TextProperty::Caption, 88150));
    // One text number may serve several components: 712 is the caption of this toolbar and of the
    // item checked next.
    EXPECT_TRUE(has("MirrorToolbar", TextProperty::Caption, 712));
    EXPECT_TRUE(has("TBItem19", TextProperty::Caption, 712));
    for (const char *shared : {"EngraveSubMenu", "Senden1", "EngraverButton"})
        EXPECT_TRUE(has(shared, TextProperty::Caption, 596)) << shared;
    // Hints only where the window names a hint.
    EXPECT_FALSE(has("ImportItem", TextProperty::Hint, 558));
}

TEST(MainWindowTable, EveryNumberIsInBothLanguageFiles)
{
    const QDir program(QStringLiteral(LUDEX_PROGRAM_DIR));
    const IniFile english(program.filePath(QStringLiteral("ENGLISH.INI")));
    const IniFile german(program.filePath(QStringLiteral("GERMAN.INI")));
    // The default for a missing key is an empty string, so a number that is absent and one with an
    // empty text fail alike, each naming its language file.
    const auto check = [&](int number) {
        const QString key = QString::number(number);
        EXPECT_FALSE(english.ReadString(QStringLiteral("GEN"), key, QString()).isEmpty()) << "ENGLISH.INI " << number;
        EXPECT_FALSE(german.ReadString(QStringLiteral("GEN"), key, QString()).isEmpty()) << "GERMAN.INI " << number;
    };
    for (const TTextAssignment &a : MainWindowTextAssignments())
        check(a.number);
    for (const TListAssignment &list : MainWindowListAssignments())
        for (int number : list.numbers)
            check(number);
    // These numbers are checked directly, so they stay covered even if no table names them.
    for (int number : {41, 51, 224, 225, 251, 252, 45002, 45003, 45004, 45005, 14001, 14006, 14012, 14013, 14014,
                       14015, 14016, 90000, 90001, 90002, 90003, 90004})
        check(number);
}

TEST(MainWindowTable, CaptionsAsPlainText)
{
    // A single ampersand before a letter goes, wherever it stands in the text. A doubled one
    // becomes one, and one before a space or at the very end stays, since it marks no letter.
    const struct {
        const char *caption;
        const char *plain;
    } cases[] = {{"&Kerning", "Kerning"},
                 {"Gravur&tiefe...", "Gravurtiefe..."},
                 {"&Über", "Über"},
                 {"Drag && Drop", "Drag & Drop"},
                 {"Schwarz & Weiß", "Schwarz & Weiß"},
                 {"Ende&", "Ende&"},
                 {"(635) &Kerning", "(635) Kerning"}};
    for (const auto &c : cases)
        EXPECT_EQ(WithoutMnemonics(QString::fromUtf8(c.caption)), QString::fromUtf8(c.plain)) << c.caption;
}
