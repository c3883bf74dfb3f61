#include <QApplication>
#include <QLineEdit>
#include <QMenu>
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
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"
#include "texts/text_table_dialog.h"

using namespace lx;
using namespace lx::test;

namespace {

using G = TextGrid;

class TextTableDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        NewEditor(30000, 10000);
        TTextEdit::LastAllowedPage = 0;
    }
    void TearDown() override
    {
        ResetEditor();
        LanguagePropertyDialog().PlainOptions().languageIndex = EnglishLanguage;
        LanguagePropertyDialog().OpenLanguageFiles();
        LanguagePropertyDialog().PlainOptions().programFolder.clear();
    }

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
        TBMObject &ref = *o;
        CurrentJob->AddObject(std::move(o));
        return ref;
    }

    // Clicks the cell (grid column, table row) of the grid.
    static void Click(TTextEdit &d, G grid, int column, int row, Qt::KeyboardModifiers mods = {})
    {
        QTableView *view = d.Grids[std::size_t(grid)];
        const QModelIndex index = d.Model->index(row - 1, TTextTableModel::ColumnOffset(grid) + column);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(index).center());
        QApplication::processEvents();
    }

    static QAction *MenuAction(TTextEdit &d, const QString &text)
    {
        if (!d.ChoiceMenu)
            return nullptr;
        for (QAction *a : d.ChoiceMenu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    ScriptedNotifier notifier;
};

TEST_F(TextTableDialogTest, MarkedRowsTakeEditsAndChoicesAndTheGridsScrollTogether)
{
    std::vector<TBMObject *> texts;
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
    Click(d, G::Parameter, 1, 3, Qt::ShiftModifier);
    for (int r = 1; r <= 9; ++r)
        EXPECT_EQ(d.Table.IsRowMarked(r), r >= 3 && r <= 7) << r;
    EXPECT_EQ(d.Table.CurrentRow, 3);
    // A depth typed into row 3 reaches rows 4 to 7.
    QTableView *params = d.ParameterTab;
    params->edit(params->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("0.45"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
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
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(texts[std::size_t(r) - 1]->AnchorPos, r == 2 || r == 5 ? 6 : 1) << r;
    EXPECT_EQ(d.Model->data(d.Model->index(4, TTextTableModel::ColumnOffset(G::Layout) + 5), Qt::DisplayRole).toString(),
              QStringLiteral("MitteRechts"));
    if (d.ChoiceMenu)
        d.ChoiceMenu->close();

    // Scrolling one grid scrolls the other four.
    QScrollBar *bar = d.LayoutTab->verticalScrollBar();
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
    d.PageAllowed = [](int page) { return page == 2; };
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.ObjNotebook->currentIndex(), 2) << "opens on the page the user may see";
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
    d.Table.SetCell(G::Text, 1, 1, QStringLiteral("neu"));
    d.Table.SetCell(G::Effects, 2, 1, QStringLiteral("schief"));
    d.ApplyButton->click();
    QApplication::processEvents();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Neigung"))) << notifier.last().text.toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(d.ApplyButton->isEnabled());
    EXPECT_EQ(t.Lines, QStringList{"alt"});
    // The variable-text button on a fixed row says so.
    t.TextFlags.Bits = TextTableFlag::Fixed;
    d.VarTextButtonClick();
    EXPECT_EQ(notifier.last().text, LanguagePropertyDialog().GetText(207));
    d.CancelButton->click();
    EXPECT_TRUE(d.Cancelled());
    EXPECT_FALSE(d.isVisible());
}

} // namespace
