#include "texts_test_support.h"

#include "texts/module_editor.h"

using namespace lx;

namespace {

class ModuleEditorTest : public lx::test::TextsTest {
protected:
    TModuleEditor editor{QStringLiteral("NEU")};

    QStringList Col1() const { return Column(editor.Grid, 1); }
    QStringList Headers() const
    {
        QStringList out;
        for (int r = 1; r < editor.Grid.RowCount(); ++r)
            out.append(editor.Grid.Cell(0, r));
        return out;
    }
    void Load(const std::vector<QStringList> &rows)
    {
        FillList(rows);
        editor.LoadFromGrid(TextList());
    }
};

TEST_F(ModuleEditorTest, PreparingMakesOneModuleOfAllRows)
{
    // An empty list: the new row's text, one module numbered 1.
    editor.LoadFromGrid(TextList());
    EXPECT_FALSE(editor.Prepare().Used);
    EXPECT_EQ(Col1(), (QStringList{":#moduleprinting;", "NEU", ":#labelend;"}));
    EXPECT_EQ(Headers(), (QStringList{"", "1", ""}));

    Load({{"a", "x"}, {"b"}, {"c"}});
    editor.Prepare();
    EXPECT_EQ(Col1(), (QStringList{":#moduleprinting;", "a", "b", "c", ":#labelend;"}));
    EXPECT_EQ(Headers(), (QStringList{"", "1", "1", "1", ""}));
    EXPECT_EQ(editor.Grid.Cell(2, 2), "x");

    // A list that already has its modules keeps them; the width column is read.
    Load({{":#moduleprinting;:#DL4;"}, {"a"}, {":#labelend;"}, {"b"}, {":#labelend;"}});
    const TModuleEditor::TWidthColumn width = editor.Prepare();
    EXPECT_TRUE(width.Used);
    EXPECT_EQ(width.Column, "4");
    EXPECT_EQ(editor.Grid.RowCount(), 6);
    EXPECT_EQ(Headers(), (QStringList{"", "1", "", "2", ""}));
}

TEST_F(ModuleEditorTest, SettingsAreWrittenInTheirOrder)
{
    TModuleSettings s;
    EXPECT_EQ(BuildModuleSettings(s), QString());
    s.Copies = QStringLiteral("3");
    s.ShowComment = true;
    s.CommentText = true;
    s.Size = QStringLiteral("12");
    s.X = QStringLiteral("5");
    s.Y = QStringLiteral("8");
    s.Comment = QStringLiteral("ABC");
    s.LabelCut = true;
    s.Pause = true;
    EXPECT_EQ(BuildModuleSettings(s), ":#copies3;:#marker12,5,8,ABC;:%cutlabel;:#pause;");

    // Copies 1 with the running module number at the default places.
    TModuleSettings running;
    running.ShowComment = true;
    EXPECT_EQ(QStringLiteral(":#labelend;") + *BuildModuleSettings(running), ":#labelend;:#marker10,10,10,;");

    TModuleSettings bad;
    for (const char *copies : {"", "drei", "2,5"}) {
        bad.Copies = QString::fromUtf8(copies);
        EXPECT_FALSE(BuildModuleSettings(bad)) << copies;
    }
}

TEST_F(ModuleEditorTest, EndRowsAreReadBackByPosition)
{
    TModuleSettings s;
    s.Size = QStringLiteral("kept");
    ParseModuleSettings(QStringLiteral(":#labelend;:#copies3;:#marker12,5,8,ABC;:%cutlabel;:#pause;"), s);
    TModuleSettings expected;
    expected.Copies = QStringLiteral("3");
    expected.ShowComment = true;
    expected.CommentText = true;
    expected.Size = QStringLiteral("12");
    expected.X = QStringLiteral("5");
    expected.Y = QStringLiteral("8");
    expected.Comment = QStringLiteral("ABC");
    expected.LabelCut = true;
    expected.Pause = true;
    EXPECT_EQ(s, expected);

    // The running number; fields the row does not name keep their values.
    ParseModuleSettings(QStringLiteral(":#labelend;:#marker7,1,2,;"), s);
    EXPECT_EQ(s.Copies, "1");
    EXPECT_TRUE(s.ShowComment);
    EXPECT_FALSE(s.CommentText);
    EXPECT_EQ(s.Size, "7");
    EXPECT_FALSE(s.LabelCut);
    ParseModuleSettings(QStringLiteral(":#labelend;"), s);
    EXPECT_FALSE(s.ShowComment);
    EXPECT_EQ(s.Size, "7");

    // Typed by hand out of order, cut short or without any ";": whatever
    // stands at the expected places, never a crash.
    for (const char *row : {":#labelend;:#pause;:#copies3;", ":#labelend;:#copies", ":#labelend;:#marker1",
                            ":#labelend", ":#labelend;:#marker,,,", ";;;:#copies;:#marker;"}) {
        TModuleSettings t;
        ParseModuleSettings(QString::fromUtf8(row), t);
    }
    TModuleSettings t;
    ParseModuleSettings(QStringLiteral(":#labelend;:#pause;:#copies3;"), t);
    EXPECT_EQ(t.Copies, ":#copies3");
    EXPECT_TRUE(t.Pause);
}

TEST_F(ModuleEditorTest, ModuleEndsAreInsertedChangedAndDeleted)
{
    Load({{"a"}, {"b"}, {"c"}});
    editor.Prepare(); // moduleprinting, a, b, c, labelend
    // Row 3 ("b"), a text row above: the module ends before it.
    ASSERT_TRUE(editor.InsertModuleEnd(3, QStringLiteral(":#pause;")));
    EXPECT_EQ(Col1(), (QStringList{":#moduleprinting;", "a", ":#labelend;:#pause;", "b", "c", ":#labelend;"}));
    EXPECT_EQ(Headers(), (QStringList{"", "1", "", "2", "2", ""}));
    // On an end row with a text row above: a new module of one new row.
    ASSERT_TRUE(editor.InsertModuleEnd(6, QString()));
    EXPECT_EQ(Col1(), (QStringList{":#moduleprinting;", "a", ":#labelend;:#pause;", "b", "c", ":#labelend;", "NEU",
                                   ":#labelend;"}));
    // Below a command row: a new row and its end.
    ASSERT_TRUE(editor.InsertModuleEnd(4, QStringLiteral(":#copies2;")));
    EXPECT_EQ(Col1().mid(3, 3), (QStringList{"NEU", ":#labelend;:#copies2;", "b"}));
    EXPECT_FALSE(editor.InsertModuleEnd(1, QString()));

    TModuleSettings s;
    ASSERT_TRUE(editor.ReadModuleAt(4, s));
    EXPECT_EQ(s.Copies, "2");
    ASSERT_TRUE(editor.ChangeModule(6, QStringLiteral(":%cutlabel;")));
    EXPECT_EQ(editor.Grid.Cell(1, 8), ":#labelend;:%cutlabel;");

    // Deleting the module of "b" and "c": from the command row above to its end.
    int current = 0;
    ASSERT_TRUE(editor.DeleteModule(7, &current));
    EXPECT_EQ(Col1(), (QStringList{":#moduleprinting;", "a", ":#labelend;:#pause;", "NEU", ":#labelend;:#copies2;",
                                   "NEU", ":#labelend;"}));
    EXPECT_EQ(current, 6);
    EXPECT_EQ(Headers(), (QStringList{"", "1", "", "2", "", "3", ""}));
}

TEST_F(ModuleEditorTest, SearchesDownStopAtTheLastRowWithoutAnEnd)
{
    Load({{":#moduleprinting;"}, {"a"}, {":#labelend;"}, {"b"}, {"c"}});
    const TTextListGrid before = editor.Grid;
    TModuleSettings s;
    s.Copies = QStringLiteral("9");
    EXPECT_FALSE(editor.ReadModuleAt(4, s));
    EXPECT_EQ(s.Copies, "9");
    EXPECT_FALSE(editor.ChangeModule(4, QStringLiteral(":#pause;")));
    EXPECT_EQ(editor.Grid, before);
    // One end row only: a module cannot be deleted.
    EXPECT_FALSE(editor.DeleteModule(2));
    Load({{":#moduleprinting;"}, {"a"}, {":#labelend;"}, {"b"}, {":#labelend;"}, {"c"}});
    const TTextListGrid two = editor.Grid;
    EXPECT_FALSE(editor.DeleteModule(6));
    EXPECT_EQ(editor.Grid, two);
}

TEST_F(ModuleEditorTest, TextRowsAndColumns)
{
    Load({{"a", "1", "2", "3", "4"}, {"b"}});
    editor.Prepare(); // moduleprinting, a, b, labelend
    // Deleting a column with column 3 of 5 current removes column 5.
    editor.DeleteTextColumn(3);
    EXPECT_EQ(editor.Grid.ColCount(), 5);
    EXPECT_EQ(editor.Grid.Cell(3, 2), "2");
    EXPECT_EQ(editor.Grid.Cell(4, 2), "3");
    editor.DeleteTextColumn(1);
    EXPECT_EQ(editor.Grid.ColCount(), 5);

    // A column inserted at 2 moves the others; at 1 the commands stay.
    editor.InsertTextColumn(2);
    EXPECT_EQ(editor.Grid.ColCount(), 6);
    EXPECT_EQ(editor.Grid.Cell(2, 2), "");
    EXPECT_EQ(editor.Grid.Cell(3, 2), "1");
    EXPECT_EQ(editor.Grid.Cell(5, 0), DefaultColumnHeader(5));
    editor.InsertTextColumn(1);
    EXPECT_EQ(editor.Grid.ColCount(), 7);
    EXPECT_EQ(editor.Grid.Cell(1, 2), "a");
    EXPECT_EQ(editor.Grid.Cell(6, 2), "");

    // Command rows are not deleted as text rows, nor the only row of a module.
    EXPECT_FALSE(editor.DeleteTextRow(1));
    EXPECT_FALSE(editor.DeleteTextRow(4));
    ASSERT_TRUE(editor.InsertTextRow(3));
    EXPECT_EQ(Col1(), (QStringList{":#moduleprinting;", "a", "", "b", ":#labelend;"}));
    EXPECT_EQ(Headers(), (QStringList{"", "1", "1", "1", ""}));
    EXPECT_TRUE(editor.DeleteTextRow(3));
    EXPECT_TRUE(editor.DeleteTextRow(2));
    EXPECT_EQ(Col1(), (QStringList{":#moduleprinting;", "b", ":#labelend;"}));
    EXPECT_FALSE(editor.DeleteTextRow(2));
    EXPECT_FALSE(editor.InsertTextRow(1));
}

TEST_F(ModuleEditorTest, WidthColumnIsWrittenOnlyWhenTicked)
{
    Load({{"a"}});
    editor.Prepare();
    editor.Finish(true, QStringLiteral("4"));
    EXPECT_EQ(editor.Grid.Cell(1, 1), ":#moduleprinting;:#DL4;");
    EXPECT_EQ(editor.Prepare().Column, "4");
    editor.Finish(false, QStringLiteral("7"));
    EXPECT_EQ(editor.Grid.Cell(1, 1), ":#moduleprinting;:#DL4;");

    // Save and load copy every cell and width.
    editor.Grid.SetColWidth(1, 140);
    TTextListGrid out;
    out.SetSize(5, 9);
    editor.SaveToGrid(out);
    EXPECT_EQ(out.RowCount(), editor.Grid.RowCount());
    EXPECT_EQ(out.ColCount(), editor.Grid.ColCount());
    EXPECT_EQ(out.ColWidth(1), 140);
    EXPECT_EQ(Column(out, 1), Col1());
}

} // namespace
