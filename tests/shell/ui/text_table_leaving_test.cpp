// The texts window opened from the main window and left every way: only
// Apply keeps what it wrote; Cancel, Esc and closing the window give the job
// back as it was, to the byte of the saved job. What it stores is laid out at once.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include <vector>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "plate_tool_steps.h"
#include "shell/object_properties_view.h"
#include "shell_fixture.h"
#include "texts/spell_checker.h"
#include "texts/text_entry.h"
#include "texts/text_table_dialog.h"

namespace lx::test {
namespace {

// Strasse, Fehlr and Wort have 7, 5 and 4 letters; with the two blanks that makes the 18
// characters the layout checks count. Fehlr is the one word the test dictionary does not know.
const QString kTableTyped = QStringLiteral("Strasse Fehlr Wort");

// Each test starts with the text "Strasse" put on the plate by the text tool, its group marked and
// a small dictionary chosen for the spell check. The helpers look the text up by its group number.
class TextTableLeaving : public LaunchedShellTest {
protected:
    std::int32_t group = -1;
    QTemporaryDir dictionaries;
    QByteArray previousDictionaries;

    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        // A fatal failure in the base SetUp returns only from there; without this check the next
        // steps would use a form that may not be there.
        ASSERT_FALSE(HasFatalFailure());
        // Static, so it would otherwise keep the page an earlier test left.
        TTextEdit::LastAllowedPage = 0;
        group = TextToolOnPlate(*form, QRect(QPoint(500, 500), QPoint(9000, 2000)), QStringLiteral("Strasse"));
        ASSERT_GT(group, 0);
        // The user's text selected, as after a click on it.
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
        // A dictionary that knows all words typed but one.
        const QDir d(dictionaries.path());
        // A pair in Hunspell's format: the .aff file names the encoding, and the .dic file opens
        // with the number of its words.
        for (const auto &[name, bytes] : {std::pair{"tt.aff", QByteArray("SET UTF-8\nTRY er\n")},
                                          std::pair{"tt.dic", QByteArray("3\nStrasse\nFehler\nWort\n")}}) {
            // The file object ends with each round of the loop, which flushes and closes the file
            // before the spell check can read it.
            QFile f(d.filePath(QLatin1String(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        previousDictionaries = qgetenv("LUDEX_SPELL_DICTIONARIES");
        qputenv("LUDEX_SPELL_DICTIONARIES", dictionaries.path().toLocal8Bit());
        TSpellSettings spelling;
        // The base name of the two files. Naming a dictionary keeps the check independent of the
        // program language.
        spelling.Dictionary = QStringLiteral("tt");
        ASSERT_TRUE(SaveSpellSettings(spelling, nullptr));
    }
    void TearDown() override
    {
        // An unset variable was read as an empty array, so it is removed again rather than set to
        // nothing.
        if (previousDictionaries.isEmpty())
            qunsetenv("LUDEX_SPELL_DICTIONARIES");
        else
            qputenv("LUDEX_SPELL_DICTIONARIES", previousDictionaries);
        LaunchedShellTest::TearDown();
    }

    // Skips object 0 and returns null when the group has no header, so callers assert the result
    // before using it. The object stays owned by the job; callers look it up again after the
    // dialog has run instead of keeping a pointer across it.
    TBMObject *Header() const
    {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Group == group)
                return &CurrentJob->Items(i);
        return nullptr;
    }
    // Borrowed pointers in the order of the job's objects. ExpectLaidOut takes that order for the
    // reading order from left to right.
    std::vector<const TBMObject *> Characters() const
    {
        std::vector<const TBMObject *> out;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::Character && CurrentJob->Items(i).Group == group)
                out.push_back(&CurrentJob->Items(i));
        return out;
    }

    // What the texts window can change of every object, one line each.
    static QStringList Fields()
    {
        QStringList out;
        for (int i = 0; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = CurrentJob->Items(i);
            QStringList f;
            // The marking counts as a field here. A comparison therefore holds only if the same
            // group is marked both times.
            for (std::int64_t v : {std::int64_t(o.Kind), std::int64_t(o.Group), std::int64_t(o.GroupIndex),
                                   std::int64_t(o.Marked), std::int64_t(o.XL), std::int64_t(o.YL),
                                   std::int64_t(o.XR), std::int64_t(o.YR), std::int64_t(o.Width),
                                   std::int64_t(o.Height), std::int64_t(o.Size), std::int64_t(o.AnchorX),
                                   std::int64_t(o.AnchorY), std::int64_t(o.TextFlags.Bits), std::int64_t(o.FontType)})
                f << QString::number(v);
            out << f.join(u',') + u';' + o.FontName + u';' + o.Lines.join(u'/');
        }
        return out;
    }

    // Every character of the text at a place of its own, right of the one
    // before, none with its header's bounds.
    void ExpectLaidOut(std::size_t count, const char *when) const
    {
        const TBMObject *h = Header();
        ASSERT_TRUE(h) << when;
        const std::vector<const TBMObject *> chars = Characters();
        // Ends this helper before the loop when the count is wrong; blanks count as characters
        // too.
        ASSERT_EQ(chars.size(), count) << when;
        for (std::size_t k = 0; k < chars.size(); ++k) {
            const TBMObject &c = *chars[k];
            // Fails only when all four edges match the header's, which is how a character looks
            // that was never given a place. Sharing some edges is fine.
            EXPECT_FALSE(c.XL == h->XL && c.XR == h->XR && c.YL == h->YL && c.YR == h->YR)
                << when << ": character " << k + 1 << " has its header's bounds";
            if (k > 0) {
                // Compares left edges only, and strictly: two characters at the same place fail,
                // whatever their widths.
                EXPECT_GT(c.XL, chars[k - 1]->XL) << when << ": character " << k + 1;
            }
        }
    }

    // The file dialog's answer is laid ready first, because the action asks for it while it is
    // being triggered. The assertion leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void SaveAs(const QString &path)
    {
        fileDialogs.choose(path);
        form->Action(QStringLiteral("SaveAsJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, path);
    }
    // A file that cannot be opened gives an empty array, so callers must check for that before two
    // results are compared.
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts the equal bytes at the start: "abcd" and "abxd" give 2. If one array is the beginning
    // of the other, or both are equal, the result is the shorter length.
    static qsizetype FirstDifference(const QByteArray &a, const QByteArray &b)
    {
        qsizetype i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return i;
    }

    // The text cell of row 1 typed over as a user does: a click, F2, the
    // letters, Tab.
    static void TypeText(TTextEdit &d, const QString &text)
    {
        QTableView *grid = d.TextTab2;
        // The model counts rows from 0, so this is row 1 of the table; the column is the first one
        // after the text grid's offset.
        const QModelIndex cell = d.Model->index(0, TTextTableModel::ColumnOffset(TextGrid::Text) + 1);
        // Sent to the viewport, since visualRect gives viewport coordinates and an item view takes
        // its mouse events there.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
        ASSERT_NE(editor, nullptr) << "the cell opens for typing";
        // Makes the typed letters replace the old text instead of joining it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
        QApplication::processEvents();
    }
};

TEST_F(TextTableLeaving, EscOrClosingTheWindowAfterAnEditGivesTheJobBack)
{
    const struct {
        const char *name;
        bool spellCheck;
        bool esc; // else the window's close
    } cases[] = {
        {"Esc", false, true},
        {"Esc after the spell check", true, true},
        {"closing the window", false, false},
        {"closing the window after the spell check", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same marking, whatever the case before left behind.
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
        // Filled on purpose, so that the empty template found at the end must come from leaving
        // the window.
        Texteingabe().TemplateObject().Lines = QStringList{QStringLiteral("zuletzt getippt")};
        const QStringList fieldsBefore = Fields();
        // The job as saved before the edit, and saved again after it.
        const QString jobPath = QDir(root.path()).filePath(QStringLiteral("leaving.qxf"));
        // Both saves use the same path, so a difference between the files cannot come from their
        // names.
        ASSERT_NO_FATAL_FAILURE(SaveAs(jobPath));
        const QByteArray bytesBefore = FileBytes(jobPath);
        ASSERT_FALSE(bytesBefore.isEmpty());
        bool ran = false;
        QStringList asked;
        OnModal<TTextEdit>([&](TTextEdit *d) {
            ran = true;
            TypeText(*d, kTableTyped);
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_NE(Header(), nullptr);
            EXPECT_EQ(Header()->Lines, QStringList{kTableTyped}) << "written at once";
            ExpectLaidOut(18, "while the window is open");
            if (c.spellCheck) {
                // Answers in place of the user and notes each word asked about, so the list also
                // shows that no correct word was questioned.
                d->SpellQuestion = [&asked](const TSpellQuestion &q) {
                    asked << q.Word;
                    return TSpellDecision{TSpellDecision::Action::Replace, QStringLiteral("Fehler")};
                };
                d->SpeedButton1->click();
                EXPECT_EQ(asked, QStringList{QStringLiteral("Fehlr")});
                EXPECT_TRUE(d->Table.Cell(TextGrid::Text, 1, 1).startsWith(QStringLiteral("Strasse Fehler Wort")));
            }
            // Sent to the grid, where a user's key press would land after typing in the table.
            if (c.esc)
                QTest::keyClick(d->TextTab2, Qt::Key_Escape);
            else
                d->close();
        });
        form->RunCommand(QStringLiteral("TextEditor"));
        ASSERT_TRUE(ran);
        // The closed dialog is expected to remain as a hidden child of the form.
        auto *editor = form->findChild<TTextEdit *>();
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->isVisible());
        EXPECT_EQ(Fields(), fieldsBefore) << "the job as it was";
        // Saved again under the same name: the file the job gave before the edit.
        ASSERT_NO_FATAL_FAILURE(SaveAs(jobPath));
        const QByteArray bytesAfter = FileBytes(jobPath);
        EXPECT_EQ(bytesAfter.size(), bytesBefore.size());
        // Compared as a plain bool, so that a failure prints the first differing byte and not two
        // whole files.
        EXPECT_TRUE(bytesAfter == bytesBefore) << "the saved job differs from byte "
                                               << FirstDifference(bytesBefore, bytesAfter);
        ASSERT_NE(Header(), nullptr);
        EXPECT_EQ(Header()->Lines, QStringList{QStringLiteral("Strasse")});
        // The row's text stays selected; the windows around follow.
        EXPECT_EQ(Header()->Marked, 1);
        EXPECT_TRUE(Texteingabe().TemplateObject().Lines.isEmpty()) << "the text entry no longer offers its last text";
        TObjektSettings *properties = ObjectPropertiesOf(*form);
        ASSERT_TRUE(properties);
        // With the text still marked, the properties window has an object to show. The cancel test
        // below expects the opposite.
        EXPECT_TRUE(properties->Model().ControlsEnabled);
        EXPECT_FALSE(properties->BreiteEdit->text().isEmpty());
        EXPECT_EQ(notifier.count(), 0u);
    }
}

TEST_F(TextTableLeaving, ApplyKeepsTheTextWithEveryCharacterLaidOut)
{
    OnModal<TTextEdit>([&](TTextEdit *d) {
        TypeText(*d, kTableTyped);
        d->ApplyButton->click();
    });
    form->RunCommand(QStringLiteral("TextEditor"));
    ASSERT_NE(Header(), nullptr);
    EXPECT_EQ(Header()->Lines, QStringList{kTableTyped});
    ExpectLaidOut(18, "after Apply");
    EXPECT_EQ(Header()->Marked, 1);
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(TextTableLeaving, CancelLeavesThePropertiesWindowToTheToolInUse)
{
    const QStringList fieldsBefore = Fields();
    OnModal<TTextEdit>([&](TTextEdit *d) {
        TypeText(*d, kTableTyped);
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("TextEditor"));
    ASSERT_NE(Header(), nullptr);
    EXPECT_EQ(Header()->Lines, QStringList{QStringLiteral("Strasse")});
    // Unlike Esc and closing the window, Cancel leaves nothing marked.
    EXPECT_EQ(ObjectSelection->CountMarked(), 0);
    // Nothing marked and the marking tool in use: the window has nothing to show.
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->Model().ControlsEnabled);
    EXPECT_EQ(properties->Model().ToolCaption, QStringLiteral("---"));
    // Marks the group again because Fields() includes the marking; any difference left after that
    // would be a change to the job itself.
    ObjectSelection->MarkGroup(group);
    EXPECT_EQ(Fields(), fieldsBefore);
}

} // namespace
} // namespace lx::test
