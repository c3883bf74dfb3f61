// "Autojobs verwalten": scripts and a table combined into one script, the
// tree's details and problems, the list file and the run.
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "../auto_job_fixture.h"
#include "autojob/aj_tool_dialog.h"
#include "autojob/script_text.h"
#include "platform/atomic_file.h"

namespace lx::test {
namespace {

// Each test drives a real TAJToolDlg on scripts in the fixture's watched folder. The two file
// choosers are replaced by hooks, so no modal window can block the run.
class ListTool : public AutoJobFixture, public ::testing::WithParamInterface<int> {
protected:
    // Names handed out front to back, one per question. A test fills them before the click that
    // asks; with an empty list the hook returns an empty name instead of failing in takeFirst().
    QStringList saveNames, openNames;
    std::unique_ptr<TAJToolDlg> d;
    QString s1, s2, s3;

    void SetUp() override
    {
        AutoJobFixture::SetUp();
        // The language is chosen before the dialog is built, so that its captions and the texts
        // from T() come from the same language.
        UseLanguageFiles(GetParam());
        s1 = WriteScript(QStringLiteral("eins.lpj"),
                         QStringLiteral(":#layoutfile#label.qxf;\n// Kommentar //\n:@Name@N1;\n:#print#;\n:#eof#;\n"));
        s2 = WriteScript(QStringLiteral("zwei.lpj"),
                         QStringLiteral(":#layoutfile#label.qxf;\n:#textdata#;\nhttp://a//b\nx\n:#enddata#;\n"
                                        ":@Name@N2;\n //note//:#print#;\n:#eof#;\n"));
        // Saved by the job editor: UTF-16 with byte-order mark.
        s3 = watched + QStringLiteral("/drei.lpj");
        QString error;
        ASSERT_TRUE(WriteFileAtomically(s3,
                                        EncodeScriptLines({":#layoutfile#\t\t\tlabel.qxf;", ":#copies#\t\t\t2;",
                                                           ":@Name@\t\t\tN3", ":#print#;", ":#eof#;"}),
                                        &error));
        TAJToolHooks hooks;
        hooks.AskSaveName = [this](const QString &, const QString &) {
            return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
        };
        hooks.AskOpenName = [this](const QString &, const QString &) {
            return openNames.isEmpty() ? QString() : openNames.takeFirst();
        };
        // The hooks capture the fixture and the dialog is built on process and *options, so all of
        // these have to outlive it.
        d = std::make_unique<TAJToolDlg>(process, *options, hooks);
    }
    void TearDown() override
    {
        // The dialog goes before the base class tears down the process and options it was built
        // on.
        d.reset();
        AutoJobFixture::TearDown();
    }
    QStringList Script() const { return d->AJSourceMemo->toPlainText().split(u'\n'); }
    // Expected texts are looked up by number, so one assertion serves both languages.
    static QString T(int n) { return LanguagePropertyDialog().GetText(n); }
    // Returns the lines below one top-level node in tree order. The node must exist: child() gives
    // null for an index out of range, and the loop would dereference it.
    QStringList Details(int node) const
    {
        QStringList texts;
        QTreeWidgetItem *item = d->Root()->child(node);
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }
    void Drop(const QString &path)
    {
        // As the file view hands a file over: its address in the drag's data.
        d->show();
        // sendEvent delivers synchronously, so the mime data on the stack outlives both events.
        // The enter event comes first, as in a real drag, where it decides whether the drop is
        // accepted.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->JobTree->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d->JobTree->viewport(), &drop);
    }
};

TEST_P(ListTool, ThreeScriptsPrintOneAfterTheOther)
{
    for (const QString &s : {s1, s2, s3})
        Drop(s);
    ASSERT_EQ(d->Root()->childCount(), 3);
    const QStringList script = Script();
    // The ":#eof#;" of the first two scripts gives way to ":#nextlabel#;", and just the last
    // script keeps its own. That makes 4 + 1 + 7 + 1 + 5 = 18 lines.
    const QStringList expected = {":#layoutfile#label.qxf;", "// Kommentar //", ":@Name@N1;", ":#print#;",
                                  ":#nextlabel#;", ":#layoutfile#label.qxf;", ":#textdata#;", "http://a//b", "x",
                                  ":#enddata#;", ":@Name@N2;", " //note//:#print#;", ":#nextlabel#;",
                                  ":#layoutfile#\t\t\tlabel.qxf;", ":#copies#\t\t\t2;", ":@Name@\t\t\tN3",
                                  ":#print#;", ":#eof#;"};
    EXPECT_EQ(script, expected);

    // Without comments only the interpreter's comment lines go.
    d->CommentsCheckBox->setChecked(false);
    QStringList without = expected;
    // removeAll drops entries equal to the whole string, so 17 of the 18 lines are left and the
    // two lookalikes from zwei.lpj stay.
    without.removeAll(QStringLiteral("// Kommentar //"));
    EXPECT_EQ(Script(), without);

    // The test run prints the three labels.
    saveNames << watched + QStringLiteral("/kombi");
    d->TestButton->click();
    // An assertion that ends the test, because the lines after it index prints[0] to prints[2].
    ASSERT_EQ(prints.size(), 3u) << Status().toStdString();
    EXPECT_EQ(prints[0].name, QStringList{QStringLiteral("N1")});
    EXPECT_EQ(prints[1].name, QStringList{QStringLiteral("N2")});
    EXPECT_EQ(prints[2].name, QStringList{QStringLiteral("N3")});
    EXPECT_EQ(prints[2].copies, 2);
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/kombi.lpj")));
    EXPECT_FALSE(d->StatusPanel->isVisible());

    // A script moved onto the first goes in front of it.
    d->JobTree->NodeMoved(d->Root()->child(2), d->Root()->child(0)->child(1));
    EXPECT_EQ(d->Root()->child(0)->text(0), QStringLiteral("drei.lpj"));
    EXPECT_EQ(Script().first(), QStringLiteral(":#layoutfile#\t\t\tlabel.qxf;"));
}

TEST_P(ListTool, DetailsOfScriptsAndMissingFiles)
{
    d->AddAutoJob(s2);
    d->AddAutoJob(s3);
    d->AddAutoJob(watched + QStringLiteral("/fehlt.lpj"));
    // zwei.lpj has no ":#copies#" line, so that text stands without a number, while its data block
    // of two lines gives the final "2". drei.lpj is the reverse: copies 2 and no data block, hence
    // one line fewer.
    EXPECT_EQ(Details(0), (QStringList{T(99742) + s2, T(99743) + "label.qxf", T(99744), T(99745) + "2"}));
    // The editor's UTF-16 script shows what it holds.
    EXPECT_EQ(Details(1), (QStringList{T(99742) + s3, T(99743) + "label.qxf", T(99744) + "2"}));
    EXPECT_EQ(Details(2), QStringList{T(99746) + watched + "/fehlt.lpj)"});
    d->BuildCombinedScript();
    EXPECT_EQ(d->SourceErrorMemo->toPlainText(), T(99748) + watched + "/fehlt.lpj)");
    // The missing script adds no lines of its own, but the separator in front of it is still
    // written, so the text ends with ":#nextlabel#;" and ":#eof#;".
    EXPECT_EQ(Script().last(), QStringLiteral(":#eof#;"));
    EXPECT_EQ(Script()[Script().size() - 2], QStringLiteral(":#nextlabel#;"));
    d->Prepare();
    // Pictures are taken just when the variable names a folder; a normal run skips this block.
    const QByteArray dir = qgetenv("LUDEX_SHOT_DIR");
    if (!dir.isEmpty()) {
        d->show();
        QApplication::processEvents();
        d->grab().save(QString::fromLocal8Bit(dir) + (GetParam() == 1 ? "/aj_tool_de.png" : "/aj_tool_en.png"));
    }
}

TEST_P(ListTool, TableHeaderPassesAndReplacement)
{
    d->AddAutoJob(s1);
    Drop(texts + QStringLiteral("/erste.xlsx"));
    Drop(texts + QStringLiteral("/zweite.xls"));
    // One script and one table make two nodes: the second table took the place of the first. The
    // table sits at the top although the script was added earlier, because its header has to open
    // the combined script.
    ASSERT_EQ(d->Root()->childCount(), 2);
    EXPECT_EQ(d->Root()->child(0)->text(0), QStringLiteral("zweite.xls"));
    QStringList script = Script();
    EXPECT_EQ(script.mid(0, 3), (QStringList{":#beginheader#;", ":#texttable#" + texts + "/zweite.xls;",
                                             ":#endheader#;"}));
    EXPECT_EQ(d->SourceErrorMemo->toPlainText(), T(99747) + texts + "/zweite.xls)");
    // setText() does not emit editingFinished, so the signal is sent by hand to make the dialog
    // take the value over.
    d->TextTableCopiesEdit->setText(QStringLiteral("3"));
    emit d->TextTableCopiesEdit->editingFinished();
    EXPECT_EQ(Script()[2], QStringLiteral(":#tablecopies#3;"));
    // Not a whole number: named, the script stays.
    d->TextTableCopiesEdit->setText(QStringLiteral("drei"));
    emit d->TextTableCopiesEdit->editingFinished();
    // Exactly one message also proves that the valid "3" before it raised none.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(Script()[2], QStringLiteral(":#tablecopies#3;"));
}

TEST_P(ListTool, ListFileSavedAndLoaded)
{
    d->SetTextTable(texts + QStringLiteral("/t.xlsx"));
    d->AddAutoJob(s1);
    d->AddAutoJob(s2);
    saveNames << watched + QStringLiteral("/liste");
    d->SaveListButton->click();
    QFile list(watched + QStringLiteral("/liste.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The list is UTF-8 text with one path per line, the table first and a line feed after the
    // last entry. The name "liste" was completed to "liste.txt".
    EXPECT_EQ(QString::fromUtf8(list.readAll()), texts + "/t.xlsx\n" + s1 + "\n" + s2 + "\n");
    d->BuildCombinedScript();
    // Kept for the comparison after loading: the saved list must lead to the same script, not just
    // to the same number of nodes.
    const QStringList before = Script();
    EXPECT_EQ(before.first(), QStringLiteral(":#beginheader#;"));
    // The answer is set before the click, since the question is asked and answered while click()
    // is still running.
    notifier.answer(MessageButton::Yes);
    d->ClearButton->click();
    EXPECT_EQ(d->Root()->childCount(), 0);
    notifier.answer(MessageButton::Yes);
    openNames << watched + QStringLiteral("/liste.txt");
    d->LoadButton->click();
    EXPECT_EQ(d->Root()->childCount(), 3);
    EXPECT_EQ(Script(), before);
    // "No" keeps the tree.
    notifier.answer(MessageButton::No);
    d->ClearButton->click();
    EXPECT_EQ(d->Root()->childCount(), 3);
}

// Parameter 1 is German and 0 is English, as in the picture names above; every ListTool test runs
// once with each.
INSTANTIATE_TEST_SUITE_P(Languages, ListTool, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int> &i) { return i.param == 1 ? "German" : "English"; });

} // namespace
} // namespace lx::test
