/*
 * Drives the text table window as a user would, with real clicks and keystrokes, and checks the
 * grids, the job's objects and the messages shown. Each test puts text objects into the current
 * job, builds a TTextEdit, sets its PageAllowed hook before show() and waits until the window is
 * exposed, since focus, cell positions and scroll ranges need a window on screen. An edit passes
 * from a grid cell into the Table and from there into the job's objects, so the tests look at both
 * ends. The job, the program language and the last allowed page are shared by the whole process,
 * which is why the fixture sets them up afresh for each test.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPlainTextEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "editor/object_selection.h"
#include "editor_test_job.h"
#include "editor/editor_state.h"
#include "i18n/language_table.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"
#include "texts/spell_settings_dialog.h"
#include "texts/text_table_dialog.h"

using namespace lx;
using namespace lx::test;

namespace {

using G = TextGrid;

// The job owns the text objects; the tests hold plain references to them. Such a reference is good
// only as long as the job that was current when AddText ran.
class TextTableDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // German comes first because several tests compare with German words, such as
        // "MitteRechts" in the choice menu or "Neigung" in a message.
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        NewEditor(30000, 10000);
        // This static value outlives every dialog. Without the reset, the page reached in one test
        // would still be there when the next one opens its window.
        TTextEdit::LastAllowedPage = 0;
    }
    void TearDown() override
    {
        ResetEditor();
        LanguagePropertyDialog().PlainOptions().languageIndex = EnglishLanguage;
        LanguagePropertyDialog().OpenLanguageFiles();
        LanguagePropertyDialog().PlainOptions().programFolder.clear();
    }

    // Adds a one-line text with both heights at 500 and anchor 1, the values later checks compare
    // with. The text starts as Variable; tests that need a fixed text overwrite the flags on the
    // returned reference. Group numbers ascending from 1 make group g appear in table row g.
    TBMObject &AddText(std::int32_t group, const QString &line)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->Group = group;
        o->GroupIndex = 0;
        o->TextFlags.Bits = TextTableFlag::Variable;
        o->Lines = QStringList{line};
        o->Quantities = QStringList{"1"};
        o->Size = o->Height = 500;
        o->Width = 5000;
        o->AnchorPos = 1;
        // The reference must be taken before the move, because the pointer is empty afterwards
        // while the object itself stays where it is in memory.
        TBMObject &ref = *o;
        CurrentJob->AddObject(std::move(o));
        return ref;
    }

    // Clicks the cell (grid column, table row) of the grid.
    static void Click(TTextEdit &d, G grid, int column, int row, Qt::KeyboardModifiers mods = {})
    {
        QTableView *view = d.Grids[std::size_t(grid)];
        // The grids share one model, each with its own range of columns. Table rows count from 1
        // and model rows from 0, so table row 7 is model row 6, and the grid's column is added to
        // its offset.
        const QModelIndex index = d.Model->index(row - 1, TTextTableModel::ColumnOffset(grid) + column);
        // A row scrolled out of view has a rectangle outside the viewport, and a click there would
        // miss it.
        view->scrollTo(index);
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the view around it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(index).center());
        QApplication::processEvents();
    }

    // Finds an entry by its exact text, hence in the current language. Gives nullptr both for no
    // menu and for no such entry, so callers assert before they trigger it.
    static QAction *MenuAction(TTextEdit &d, const QString &text)
    {
        if (!d.ChoiceMenu)
            return nullptr;
        for (QAction *a : d.ChoiceMenu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // Collects the messages the dialog raises. The count runs on through a test until clear(), so
    // an expected count covers everything since the start or the last clear().
    ScriptedNotifier notifier;
};

// Column captions whole in every language, each column as wide as its
// header needs ("Riferimento", "Profondità di passata", "Skärdjup per varv").
TEST_F(TextTableDialogTest, ColumnCaptionsAreWholeAndFitInEveryLanguage)
{
    AddText(1, QStringLiteral("A"));
    for (int language = 0; language < LanguageCount; ++language) {
        SCOPED_TRACE(language);
        // The language is switched before the dialog is built, and each language gets a new
        // dialog, so no caption is left from the one before.
        UseProgramLanguage(LanguagePropertyDialog(), language);
        TTextEdit d;
        d.PageAllowed = [](int) { return true; };
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QStringList captions;
        QAbstractItemModel *model = d.Grids[0]->model();
        // The model of one grid has the columns of them all, so a single pass gathers every
        // caption.
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
        // The expected captions are looked up by number in the language just set, so the same five
        // numbers serve for every language.
        for (int number : {114, 145, 117, 147, 115})
            EXPECT_TRUE(captions.contains(LanguagePropertyDialog().GetText(number)))
                << LanguagePropertyDialog().GetText(number).toStdString();
        for (QTableView *view : d.Grids) {
            QHeaderView *header = view->horizontalHeader();
            // Hidden columns are left out because Qt reports their size as 0, which would fall
            // short of any size hint.
            for (int c = 0; c < header->count(); ++c)
                if (!header->isSectionHidden(c))
                    EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                        << view->objectName().toStdString() << " column " << c;
        }
    }
}

TEST_F(TextTableDialogTest, MarkedRowsTakeEditsAndChoicesAndTheGridsScrollTogether)
{
    std::vector<TBMObject *> texts;
    // Forty rows are more than the window shows, which gives the scroll check at the end its
    // range. Row r belongs to texts[r - 1].
    for (int g = 1; g <= 40; ++g)
        texts.push_back(&AddText(g, QStringLiteral("T%1").arg(g)));
    TTextEdit d;
    d.PageAllowed = [](int) { return true; };
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.ObjNotebook->setCurrentIndex(2);
    QApplication::processEvents();

    // Shift from row 7 to row 3 in "Tiefe" marks 3 to 7.
    Click(d, G::Parameter, 1, 7);
    // The range is drawn upwards on purpose: the marks must cover 3 to 7 in either direction, and
    // the current row is the one clicked last, not the one the range began with.
    Click(d, G::Parameter, 1, 3, Qt::ShiftModifier);
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(d.Table.IsRowMarked(r), r >= 3 && r <= 7) << r;
    EXPECT_EQ(d.Table.CurrentRow, 3);
    // A depth typed into row 3 reaches rows 4 to 7.
    QTableView *params = d.ParameterTab;
    // Opens the editor on the current cell, row 3. The editor is then found through the focus, and
    // the cast gives nullptr if something else has it.
    params->edit(params->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("0.45"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // Two truth values are compared, so this also fails if a row outside 3 to 7 has taken the
    // depth.
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(d.Table.Cell(G::Parameter, 1, r) == QStringLiteral("0.45"), r >= 3 && r <= 7) << r;
    // Another column clears the marks.
    Click(d, G::Parameter, 2, 5);
    EXPECT_FALSE(d.Table.IsRowMarked(5));

    // "MitteRechts" with rows 2 and 5 marked.
    d.ObjNotebook->setCurrentIndex(1);
    QApplication::processEvents();
    Click(d, G::Layout, 5, 2);
    ASSERT_NE(d.ChoiceMenu, nullptr) << "the anchor column opens its choice";
    d.ChoiceMenu->close();
    Click(d, G::Layout, 5, 5, Qt::ControlModifier);
    EXPECT_TRUE(d.Table.IsRowMarked(2));
    EXPECT_TRUE(d.Table.IsRowMarked(5));
    QAction *choice = MenuAction(d, QStringLiteral("MitteRechts"));
    ASSERT_NE(choice, nullptr);
    choice->trigger();
    QApplication::processEvents();
    // Choosing "MitteRechts" stores 6 in both marked rows at once. The other rows must still have
    // the 1 that AddText gave them.
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(texts[std::size_t(r) - 1]->AnchorPos, r == 2 || r == 5 ? 6 : 1) << r;
    // Model row 4 is table row 5, the second marked row: the grid has to show the name that goes
    // with the stored 6.
    EXPECT_EQ(d.Model->data(d.Model->index(4, TTextTableModel::ColumnOffset(G::Layout) + 5), Qt::DisplayRole).toString(),
              QStringLiteral("MitteRechts"));
    if (d.ChoiceMenu)
        d.ChoiceMenu->close();

    // Scrolling one grid scrolls the other four.
    QScrollBar *bar = d.LayoutTab->verticalScrollBar();
    // setValue() cuts a value down to the maximum, so with a shorter range the 5 would never be
    // reached and the comparison below would mean nothing.
    ASSERT_GT(bar->maximum(), 5);
    bar->setValue(5);
    for (QTableView *v : d.Grids)
        EXPECT_EQ(v->verticalScrollBar()->value(), 5) << v->objectName().toStdString();
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(TextTableDialogTest, APageWithoutTheRightIsRefusedWithMessage225)
{
    AddText(1, QStringLiteral("a"));
    TTextEdit d;
    // Only page 2 is open to the user. The start value 0 from SetUp is therefore a refused page,
    // and the window has to find the allowed one by itself.
    d.PageAllowed = [](int page) { return page == 2; };
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.ObjNotebook->currentIndex(), 2) << "opens on the page the user may see";
    // Going to a refused page gives exactly one message and the notebook returns to page 2. The
    // return itself must not raise a second message.
    d.ObjNotebook->setCurrentIndex(0);
    QApplication::processEvents();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, LanguagePropertyDialog().GetText(225));
    EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
    EXPECT_EQ(d.ObjNotebook->currentIndex(), 2);
    EXPECT_EQ(TTextEdit::LastAllowedPage, 2);
}

TEST_F(TextTableDialogTest, ApplyWithACellThatIsNoNumberKeepsTheWindowUsable)
{
    TBMObject &t = AddText(1, QStringLiteral("alt"));
    TTextEdit d;
    d.PageAllowed = [](int) { return true; };
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // One good and one bad cell in the same row. SetCell changes only the table, so Apply has to
    // turn down the row as a whole: "alt" stays in the object although "neu" would have been
    // valid.
    d.Table.SetCell(G::Text, 1, 1, QStringLiteral("neu"));
    d.Table.SetCell(G::Effects, 2, 1, QStringLiteral("schief"));
    d.ApplyButton->click();
    QApplication::processEvents();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Neigung"))) << notifier.last().text.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.ApplyButton->isEnabled());
    EXPECT_EQ(t.Lines, QStringList{"alt"});
    // Enter in the text grid appends the separator; the next write-back makes it a line.
    d.Table.SetCell(G::Effects, 2, 1, QStringLiteral("0"));
    notifier.clear();
    t.TextFlags.Bits = TextTableFlag::Fixed;
    d.Table.SetCell(G::Text, 1, 1, QStringLiteral("neu | "));
    Click(d, G::Text, 1, 1);
    QTest::keyClick(d.TextTab2, Qt::Key_Return);
    EXPECT_EQ(d.Table.Cell(G::Text, 1, 1), QStringLiteral("neu |  | "));
    ASSERT_TRUE(d.Table.StoreRows());
    // The cell "neu |  | " has two separators and gives two lines, "neu" and an empty one. The
    // last separator closes a line and does not begin a third.
    EXPECT_EQ(t.Lines, QStringList({"neu", ""}));
    // The variable-text button on a fixed row says so.
    t.TextFlags.Bits = TextTableFlag::Fixed;
    d.VarTextButtonClick();
    EXPECT_EQ(notifier.last().text, LanguagePropertyDialog().GetText(207));
    d.CancelButton->click();
    EXPECT_TRUE(d.Cancelled());
    EXPECT_FALSE(d.isVisible());
}

// Types text into the cell (grid column, table row) through the grid's editor.
void TypeIntoCell(TTextEdit &d, G grid, int column, int row, const QString &text)
{
    QTableView *view = d.Grids[std::size_t(grid)];
    const QModelIndex index = d.Model->index(row - 1, TTextTableModel::ColumnOffset(grid) + column);
    view->setCurrentIndex(index);
    view->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // ASSERT leaves only this helper, not the test that called it. A caller that must not go on
    // has to ask HasFatalFailure() itself. The grid's page must be showing, or its editor would
    // not get the focus.
    ASSERT_NE(editor, nullptr);
    // Selects the old content so that the typed text replaces it and is not added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
}

// The Easy-Layout box as the window shows it decides whether the two
// heights go together, from the first typed cell on and through Apply.
TEST_F(TextTableDialogTest, TheEasyLayoutBoxAsShownCouplesTheHeights)
{
    // In each case the job's option is the opposite of the box after the click, so a dialog that
    // went by the job would fail. Heights are typed with two decimals and stored as hundredths:
    // "8.00" becomes 800. Both heights start at 500, so with the box off "12.00" for the frame
    // gives 500 and 1200, and with it on 1200 and 1200.
    const struct {
        const char *name;
        std::int32_t jobOption; // the job's Easy-Layout option when the window opens
        bool boxAfter;          // the box after the user's click
        G grid;
        int column;
        const char *typed;
        std::int32_t size, height;
    } cases[] = {
        {"ticked in the window, a text height", 0, true, G::Text, 3, "8.00", 800, 800},
        {"unticked in the window, a frame height", 1, false, G::Layout, 2, "12.00", 500, 1200},
        {"unticked in the window, a text height", 1, false, G::Text, 3, "8.00", 800, 500},
        {"ticked in the window, a frame height", 0, true, G::Layout, 2, "12.00", 1200, 1200},
    };
    for (const auto &c : cases) {
        // Every case needs its own job, and its options must be set before the dialog is built,
        // because the box takes its first state from them.
        NewEditor(30000, 10000);
        CurrentJob->ElOption = c.jobOption;
        CurrentJob->ElFactor = 10000;
        TBMObject &t = AddText(1, QStringLiteral("Strasse"));
        // Fitted across only: the frame keeps the height it is given.
        t.TextFlags.Bits = TextTableFlag::Fixed | TextTableFlag::StretchX | TextTableFlag::LimitX;
        t.AnchorY = 1000;
        TTextEdit d;
        d.PageAllowed = [](int) { return true; };
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        ASSERT_EQ(d.UseEasyLayCheckBox->isChecked(), c.jobOption != 0) << c.name;
        d.ObjNotebook->setCurrentIndex(1);
        d.UseEasyLayCheckBox->click();
        ASSERT_EQ(d.UseEasyLayCheckBox->isChecked(), c.boxAfter) << c.name;
        // The box was clicked on page 1, so the page with the cell to type into has to be brought
        // up again.
        d.ObjNotebook->setCurrentIndex(TextGridPage(c.grid));
        TypeIntoCell(d, c.grid, c.column, 1, QLatin1String(c.typed));
        ASSERT_FALSE(HasFatalFailure()) << c.name;
        EXPECT_EQ(t.Size, c.size) << c.name << ": typed";
        EXPECT_EQ(t.Height, c.height) << c.name << ": typed";
        // A row added and deleted reloads the rows, not the box.
        d.AddSpeedButton->click();
        d.DeleteSpeedButton->click();
        EXPECT_EQ(d.UseEasyLayCheckBox->isChecked(), c.boxAfter) << c.name;
        d.IndSpeedButton->click();
        d.ApplyButton->click();
        QApplication::processEvents();
        EXPECT_FALSE(d.isVisible()) << c.name;
        EXPECT_EQ(t.Size, c.size) << c.name << ": after Apply";
        EXPECT_EQ(t.Height, c.height) << c.name << ": after Apply";
        // The user's box, not the option the job came with, is what the job holds after Apply.
        EXPECT_EQ(CurrentJob->ElOption, c.boxAfter ? 1 : 0) << c.name;
        EXPECT_EQ(notifier.count(), 0u) << c.name;
    }
}

// A height of -5 in the window: refused with page, row and column, the text
// as it was, the window open.
TEST_F(TextTableDialogTest, AnImpossibleHeightIsRefusedInTheWindow)
{
    TBMObject &t = AddText(1, QStringLiteral("Strasse"));
    t.TextFlags.Bits = TextTableFlag::Fixed;
    TTextEdit d;
    d.PageAllowed = [](int) { return true; };
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // No page is selected first: SetUp left the last page at 0 and every page is allowed, so the
    // window opens with the text grid showing.
    TypeIntoCell(d, G::Text, 3, 1, QStringLiteral("-5"));
    ASSERT_EQ(notifier.count(), 1u);
    for (const QString &part : {QStringLiteral("Texte"), QStringLiteral("Zeile 1"), QStringLiteral("Höhe"),
                                QStringLiteral("-5")})
        EXPECT_TRUE(notifier.last().text.contains(part)) << notifier.last().text.toStdString();
    EXPECT_EQ(t.Size, 500);
    // The first message came from leaving the cell. Apply must refuse too and bring the second,
    // without closing the window or touching the stored 500.
    d.ApplyButton->click();
    QApplication::processEvents();
    EXPECT_EQ(notifier.count(), 2u);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(t.Size, 500);
    EXPECT_EQ(t.XL, 0);
}

// The window goes while its choice pop-up is open: nothing of it is asked
// after it is gone (the address sanitizer watches this).
TEST_F(TextTableDialogTest, TheWindowGoesWithItsChoiceOpen)
{
    AddText(1, QStringLiteral("a"));
    // Held by pointer so that the window can be destroyed in the middle of the test, while the
    // event loop still runs.
    auto d = std::make_unique<TTextEdit>();
    d->PageAllowed = [](int) { return true; };
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    d->ObjNotebook->setCurrentIndex(1);
    Click(*d, G::Layout, 5, 1);
    ASSERT_NE(d->ChoiceMenu, nullptr);
    // A QPointer turns null when its object is destroyed. It is copied now because the dialog's
    // own member is gone after reset().
    QPointer<QMenu> menu = d->ChoiceMenu;
    // With the focus in a field of the dialog, its destruction also has to take the focus away
    // from one of its children.
    d->SchildNrEdit->setFocus();
    d.reset();
    // Delivers whatever was still queued when the window went; a late call into the dead dialog
    // would happen here.
    QApplication::processEvents();
    EXPECT_TRUE(menu.isNull());
}

} // namespace

namespace {

TEST_F(TextTableDialogTest, TheSpellCheckCorrectsOnlyTheGridAndKeepsOtherRows)
{
    QTemporaryDir dictionaries, config;
    const QDir d(dictionaries.path());
    // A tiny dictionary in Hunspell's format: the first line of the .dic is the number of words.
    // "zwie" is missing, but "zwei" is one swap of letters away. "Größe" is recognised only if the
    // file is read as UTF-8, as its SET line says.
    for (const auto &[name, bytes] : {std::pair{"tt.aff", QByteArray("SET UTF-8\nTRY ei\n")},
                                      std::pair{"tt.dic", QByteArray("4\neins\nzwei\ndrei\nGröße\n")}}) {
        QFile f(d.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QByteArray previous = qgetenv("LUDEX_SPELL_DICTIONARIES");
    qputenv("LUDEX_SPELL_DICTIONARIES", dictionaries.path().toLocal8Bit());
    // Must come before SaveSpellSettings(), so that the settings land in the temporary folder and
    // not in the user's own.
    SetUserConfigDirOverride(config.path());
    TSpellSettings settings;
    settings.Dictionary = QStringLiteral("tt");
    ASSERT_TRUE(SaveSpellSettings(settings, nullptr));

    AddText(1, QStringLiteral("eins"));
    TBMObject &second = AddText(2, QStringLiteral("zwie"));
    AddText(3, QStringLiteral("Größe"));
    AddText(4, QStringLiteral("drei"));
    TTextEdit d2;
    d2.PageAllowed = [](int) { return true; };
    std::vector<QString> asked;
    // Answers in place of the user: notes the word and takes the first suggestion. Only "zwie" may
    // arrive here, as the other three words are in the dictionary.
    d2.SpellQuestion = [&](const TSpellQuestion &q) {
        asked.push_back(q.Word);
        return TSpellDecision{TSpellDecision::Action::Replace,
                              q.Suggestions.isEmpty() ? QString() : q.Suggestions.first()};
    };
    d2.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d2));
    d2.SpellCheckClick();
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("zwie")});
    const QStringList expected = {"eins", "zwei", QStringLiteral("Größe"), "drei"};
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(d2.Table.Cell(TextGrid::Text, 1, r), expected.at(r - 1)) << r;
    EXPECT_EQ(second.Lines, QStringList{"zwie"}) << "the objects take it at the next write-back";
    EXPECT_EQ(notifier.count(), 0u);

    // Puts the process-wide settings back for the tests that follow. An empty previous value
    // counts as not set, so the variable is removed and not left empty.
    SetUserConfigDirOverride(QString());
    if (previous.isEmpty())
        qunsetenv("LUDEX_SPELL_DICTIONARIES");
    else
        qputenv("LUDEX_SPELL_DICTIONARIES", previous);
}

} // namespace

namespace {

// The dialog with its open choice pop-up drawn where it stands.
QImage WithMenu(TTextEdit &d)
{
    // The pop-up is a window of its own and grab() takes in only the dialog and its children, so
    // the menu has to be painted on afterwards.
    QImage image = d.grab().toImage();
    if (d.ChoiceMenu) {
        QPainter p(&image);
        // The menu's position is in screen coordinates and the picture starts at the dialog's
        // corner, hence the mapping.
        p.drawImage(d.mapFromGlobal(d.ChoiceMenu->pos()), d.ChoiceMenu->grab().toImage());
    }
    return image;
}

// Writes pictures for looking at and compares none of them, so it runs only when a folder for them
// is named.
TEST_F(TextTableDialogTest, WindowPictures)
{
    if (qEnvironmentVariableIsEmpty("LUDEX_SHOT_DIR"))
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    const QDir shots(qEnvironmentVariable("LUDEX_SHOT_DIR"));
    const QStringList lines = {"Ausgang", "Notausgang", QStringLiteral("Brandschutztür"), "Raum 101"};
    for (int g = 1; g <= lines.size(); ++g) {
        TBMObject &t = AddText(g, lines.at(g - 1));
        // The fourth text is variable and the others are fixed and centred, so the pictures show
        // both sorts of row.
        t.TextFlags.Bits = g == 4 ? TextTableFlag::Variable : TextTableFlag::Fixed | TextTableFlag::Centred;
        t.AnchorY = 1500 * g;
        t.EngraveParams.DEPTH = 20;
    }
    for (int language : {GermanLanguage, EnglishLanguage}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        LanguagePropertyDialog().ApplyLanguage();
        const QString suffix = language == GermanLanguage ? QStringLiteral("_de") : QStringLiteral("_en");
        TTextEdit d;
        d.PageAllowed = [](int) { return true; };
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        for (int page = 0; page < 4; ++page) {
            d.ObjNotebook->setCurrentIndex(page);
            QApplication::processEvents();
            // File names count pages from 1 and end in the language: page 0 in German becomes
            // text_table_page1_de.png.
            d.grab().save(shots.filePath(QStringLiteral("text_table_page%1%2.png").arg(page + 1).arg(suffix)));
        }
        d.ObjNotebook->setCurrentIndex(1);
        // Row 2, then Shift to row 4 for the range, then row 2 again; the picture shows the state
        // after the last click.
        Click(d, G::Layout, 5, 2);
        Click(d, G::Layout, 5, 4, Qt::ShiftModifier);
        Click(d, G::Layout, 5, 2);
        WithMenu(d).save(shots.filePath(QStringLiteral("text_table_anchor_choice") + suffix + ".png"));
        if (d.ChoiceMenu)
            d.ChoiceMenu->close();
        d.ObjNotebook->setCurrentIndex(2);
        Click(d, G::Parameter, 5, 3);
        WithMenu(d).save(shots.filePath(QStringLiteral("text_table_pause_choice") + suffix + ".png"));
        if (d.ChoiceMenu)
            d.ChoiceMenu->close();
        TSpellSettingsDialog spell(nullptr);
        spell.WordsMemo->setPlainText(QStringLiteral("Ludex\nBrandschutztür"));
        spell.show();
        QApplication::processEvents();
        spell.grab().save(shots.filePath(QStringLiteral("spell_settings") + suffix + ".png"));
    }
}

} // namespace
