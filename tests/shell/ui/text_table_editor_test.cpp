/*
 * Runs the texts window from the main window's TextEditor command and checks what the job holds
 * once it has closed. The fixture points the user's cache folder into the test's own root, so the
 * safety copies can be listed, blocked and damaged. A callback given to OnModal edits through the
 * dialog's Table and leaves by a button; it has to be registered before the command runs, because
 * the command returns only after the dialog has closed. Objects() turns the job into lines of text
 * that are compared before and after. One test uses the safety copy directly, without a main
 * window.
 */
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "editor/object_selection.h"
#include "editor/editor_state.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_flags.h"
#include "settings/configuration_dialog.h"
#include "shell/text_table_copy.h"
#include "shell_fixture.h"
#include "texts/spell_settings_dialog.h"
#include "texts/text_table_dialog.h"

namespace lx::test {
namespace {

class TextTableEditorTest : public ShellTest {
protected:
    QString cacheDir;
    // An unset variable and an empty one both read as an empty array, so TearDown removes the
    // variable in either case.
    QByteArray previousCache;

    void SetUp() override
    {
        ShellTest::SetUp();
        cacheDir = QDir(root.path()).filePath(QStringLiteral("cache"));
        previousCache = qgetenv("XDG_CACHE_HOME");
        // Set before a test body calls Start(), so that the program finds the redirected folder
        // from its first look.
        qputenv("XDG_CACHE_HOME", cacheDir.toLocal8Bit());
        // A static member outlives the dialog, so a page left by an earlier test in the same
        // process would carry over.
        TTextEdit::LastAllowedPage = 0;
    }
    void TearDown() override
    {
        if (previousCache.isEmpty())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", previousCache);
        ShellTest::TearDown();
    }

    // Appends only the header object of a text, without character objects. Group 1 is anchored at
    // Y 1000 and group 2 at 2000, further apart than the height of 700, so the two do not cover
    // each other.
    static void AddText(std::int32_t group, const QString &line)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::DataHeader;
        o->Group = group;
        o->GroupIndex = 0;
        o->TextFlags.Bits = TextTableFlag::Fixed;
        o->Lines = QStringList{line};
        o->Size = o->Height = 700;
        o->Width = 6000;
        o->AnchorPos = 1;
        o->AnchorX = 1000;
        o->AnchorY = 1000 * group;
        // Comes after anchor, width and height are set, since the bounds are worked out from them.
        o->BoundsFromAnchor();
        CurrentJob->AddObject(std::move(o));
    }

    // What the editor can change of every object, one line per object.
    static QStringList Objects()
    {
        QStringList out;
        for (int i = 0; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = CurrentJob->Items(i);
            QStringList f;
            // Widened to one integer type, because a braced list in a range loop needs elements of
            // a single type.
            for (std::int64_t v : {std::int64_t(o.Kind), std::int64_t(o.Group), std::int64_t(o.GroupIndex),
                                   std::int64_t(o.XL), std::int64_t(o.YL), std::int64_t(o.XR), std::int64_t(o.YR),
                                   std::int64_t(o.Width), std::int64_t(o.Height), std::int64_t(o.Size),
                                   std::int64_t(o.AnchorX), std::int64_t(o.AnchorY), std::int64_t(o.AnchorPos),
                                   std::int64_t(o.TextFlags.Bits), std::int64_t(o.FontType),
                                   std::int64_t(o.EngraveParams.DEPTH), std::int64_t(o.EngraveParams.BGDEPTH),
                                   std::int64_t(o.MultiPass), std::int64_t(o.PauseMode), std::int64_t(o.Rotation),
                                   std::int64_t(o.Slant), std::int64_t(o.Radius), std::int64_t(o.ArcStart)})
                f << QString::number(v);
            // The lines keep the order of the job's objects, so an added, removed or moved object
            // shows in the comparison as well as a changed field.
            out << f.join(u',') + u';' + o.FontName + u';' + o.Lines.join(u'/') + u';' + o.Quantities.join(u'/');
        }
        return out;
    }

    // A folder that does not exist also gives an empty list. An empty result alone therefore does
    // not prove that a copy was ever made, which is why the cancel test notes the copy's name
    // while the dialog is open.
    QStringList CopiesLeft() const
    {
        return QDir(cacheDir + QStringLiteral("/ludex")).entryList({QStringLiteral("textedit-*")}, QDir::Files);
    }
};

TEST_F(TextTableEditorTest, CancelGivesBackTheJobAsItWasAndRemovesTheCopy)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddText(1, QStringLiteral("eins"));
    AddText(2, QStringLiteral("zwei"));
    CurrentJob->FileName = QStringLiteral("/somewhere/job.qxf");
    CurrentJob->Saved = 1;
    const QStringList before = Objects();
    QString copyName;
    OnModal<TTextEdit>([&](TTextEdit *d) {
        copyName = QDir(cacheDir + QStringLiteral("/ludex")).entryList({QStringLiteral("textedit-*")}).join(u',');
        ASSERT_TRUE(d->Table.EditCell(TextGrid::Text, 1, 1, QStringLiteral("geändert")));
        // Adding and deleting rows changes the number of objects, so giving the job back takes
        // more than resetting fields.
        d->Table.AddRow();
        d->Table.CurrentRow = 2;
        d->Table.DeleteRow();
        ASSERT_TRUE(d->Table.EditCell(TextGrid::Layout, 3, 1, QStringLiteral("12")));
        // Without a visible change at this point, the equality after Cancel would prove nothing.
        EXPECT_NE(Objects(), before);
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("TextEditor"));
    EXPECT_FALSE(copyName.isEmpty()) << "the copy lies in the user's cache folder";
    EXPECT_EQ(Objects(), before);
    // File name and saved state belong to the job and are not covered by Objects(). A restore that
    // took over the copy's own file name would show here.
    EXPECT_EQ(CurrentJob->FileName, QStringLiteral("/somewhere/job.qxf"));
    EXPECT_EQ(CurrentJob->Saved, 1);
    EXPECT_TRUE(CopiesLeft().isEmpty()) << CopiesLeft().join(u' ').toStdString();
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(TextTableEditorTest, ApplyKeepsTheEditsAndACopyThatCannotBeWrittenKeepsTheEditorShut)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddText(1, QStringLiteral("eins"));
    OnModal<TTextEdit>([&](TTextEdit *d) {
        ASSERT_TRUE(d->Table.EditCell(TextGrid::Text, 1, 1, QStringLiteral("neu")));
        d->ApplyButton->click();
    });
    form->RunCommand(QStringLiteral("TextEditor"));
    EXPECT_EQ(ObjectSelection->SelectTextGroup(1)->Lines, QStringList{"neu"});

    // The cache folder is a file: no copy, no editor, a message that says why.
    ASSERT_TRUE(QDir(cacheDir + QStringLiteral("/ludex")).removeRecursively());
    // A plain file of that name stops the folder from being created whatever rights the test runs
    // with; permission bits would not stop root.
    Write(cacheDir + QStringLiteral("/ludex"), "in the way");
    // A fatal failure inside a helper returns only from the helper, so the test has to ask for it.
    ASSERT_FALSE(HasFatalFailure());
    // Leaves only the messages of the second command to be counted.
    notifier.clear();
    form->RunCommand(QStringLiteral("TextEditor"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QDir::toNativeSeparators(cacheDir + QStringLiteral("/ludex"))))
        << notifier.last().text.toStdString();
    // The dialog object may survive its first use as a hidden child of the form, so both no dialog
    // and a hidden one are right.
    auto *editor = form->findChild<TTextEdit *>();
    EXPECT_TRUE(!editor || !editor->isVisible());
}

TEST_F(TextTableEditorTest, TwoEditorsKeepCopiesOfTheirOwnAndAnUnreadableCopyChangesNothing)
{
    CurrentJob = std::make_unique<TBMJob>();
    auto plate = std::make_unique<TBMObject>();
    plate->Kind = ObjectKind::Plate;
    CurrentJob->AddObject(std::move(plate));
    DefaultObject = std::make_unique<TBMObject>();
    AddText(1, QStringLiteral("eins"));
    QString firstName;
    {
        // Both copies live in this block. Leaving it destroys them, and the check after the block
        // expects the file to be gone by then.
        TTextTableSafetyCopy first, second;
        QString reason;
        ASSERT_TRUE(first.Save(*CurrentJob, &reason, cacheDir)) << reason.toStdString();
        ASSERT_TRUE(second.Save(*CurrentJob, &reason, cacheDir)) << reason.toStdString();
        firstName = first.FileName();
        EXPECT_NE(firstName, second.FileName());
        EXPECT_TRUE(QFile::exists(firstName));
        EXPECT_TRUE(QFile::exists(second.FileName()));
        // A copy damaged meanwhile is refused whole.
        AddText(2, QStringLiteral("zwei"));
        // The second text came after both copies were saved, so a successful restore brings the
        // count from two texts back to one.
        const QStringList edited = Objects();
        QFile damaged(second.FileName());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a job");
        damaged.close();
        // A refused restore must leave the job untouched, so the copy has to prove readable before
        // anything in the job is replaced.
        EXPECT_FALSE(second.Restore(*CurrentJob, &reason));
        EXPECT_EQ(Objects(), edited);
        EXPECT_TRUE(first.Restore(*CurrentJob, &reason)) << reason.toStdString();
        EXPECT_EQ(CurrentJob->CountTextObjects(), 1);
    }
    EXPECT_FALSE(QFile::exists(firstName)) << "removed with its editor";
    ResetProgramState();
}

TEST_F(TextTableEditorTest, TheEditorLeavesTheSheetPreviewFirst)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddText(1, QStringLiteral("eins"));
    PaintFlags.MatrixPreviewShown = true;
    // Starts with the wrong answer, so the test also fails if the dialog never opens.
    bool previewWhileOpen = true;
    OnModal<TTextEdit>([&](TTextEdit *d) {
        previewWhileOpen = PaintFlags.MatrixPreviewShown;
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("TextEditor"));
    EXPECT_FALSE(previewWhileOpen);
    EXPECT_FALSE(PaintFlags.MatrixPreviewShown);
}

TEST_F(TextTableEditorTest, TheSpellCheckingNodeOpensItsSettingsForTheUser)
{
    auto form = Start();
    ASSERT_TRUE(form);
    bool opened = false;
    OnModal<TSpellSettingsDialog>([&](TSpellSettingsDialog *d) {
        opened = true;
        EXPECT_EQ(d->DictionaryComboBox->currentIndex(), 0) << "by the program language";
        // Four lines with a blank one, spaces around a word and a repeated word; two words are
        // expected to be stored, in the order typed.
        d->WordsMemo->setPlainText(QStringLiteral("Ludex\n\n  Straßenschild \nLudex"));
        d->OKButton->click();
    });
    // The node's index is counted from the number of machines, so it moves with them and cannot be
    // a fixed number.
    form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 10);
    EXPECT_TRUE(opened);
    EXPECT_EQ(LoadSpellSettings().PersonalWords, QStringList({"Ludex", QStringLiteral("Straßenschild")}));
    EXPECT_TRUE(SpellSettingsFile().startsWith(configDir));
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_FALSE(box.text.startsWith(Text(90000))) << "no longer a later window";
}

} // namespace
} // namespace lx::test
