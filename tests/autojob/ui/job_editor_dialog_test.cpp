// "Job - Editor" on the open layout: its controls, the script it shows and
// the test run through the interpreter.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "../auto_job_fixture.h"
#include "autojob/job_editor_dialog.h"
#include "autojob/script_text.h"
#include "settings/program_paths.h"
#include "platform/message_texts.h"

namespace lx::test {
namespace {

// Each test runs once per language, with parameter 1 for German and 0 for English, on the job that
// OpenLabel opens. The dialogs are built with Hooks(), so their question for a file name is
// answered from saveNames and no save dialog waits for a user. A test changes the job first, then
// builds the dialog and calls FillControls, and afterwards compares the widgets, the script in the
// memo, process.EditSettings and the recorded prints and messages.
class JobEditor : public AutoJobFixture, public ::testing::WithParamInterface<int> {
protected:
    QStringList saveNames; // answers of the save dialog, in turn
    QStringList asked;     // the folders the dialogs started in

    void SetUp() override
    {
        AutoJobFixture::SetUp();
        UseLanguageFiles(GetParam());
        OpenLabel();
        // The first index of SetCell is the column and the second the row: "a" in (1, 1) and "b"
        // in (2, 1) come out as one script row "a", tab, "b". The tests below look for that row in
        // the memo and in the print.
        TextList().SetSize(3, 3);
        TextList().SetCell(1, 1, QStringLiteral("a"));
        TextList().SetCell(2, 1, QStringLiteral("b"));
    }
    TJobEditorHooks Hooks()
    {
        TJobEditorHooks h;
        // The folder is recorded even when no name is left, so an empty asked proves that the
        // question was not put at all. With saveNames used up the answer is an empty string. The
        // lambda holds this, so a dialog using it must not outlive the fixture; the tests keep
        // theirs as locals.
        h.AskSaveName = [this](const QString &folder, const QString &) {
            asked << folder;
            return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
        };
        return h;
    }
    // Splitting at the line feed lets a test look for a whole script line with contains(), where a
    // partial match would not count. An empty memo gives a list with one empty string, not an
    // empty list.
    static QStringList Memo(const TJobEditorDlg &d) { return d.AutoJobEditMemo->toPlainText().split(u'\n'); }
    // Expected texts are looked up by number in the language in force, so one expectation serves
    // both runs.
    static QString T(int n) { return LanguagePropertyDialog().GetText(n); }
    void Shot(QWidget &w, const QString &name)
    {
        // Without the variable the function returns before show(), so in a plain run it leaves the
        // dialog hidden. Checks that follow must not rely on the window being on screen.
        const QByteArray dir = qgetenv("LUDEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        w.show();
        QApplication::processEvents();
        // The suffix keeps the pictures of the two runs apart: "job_editor" becomes
        // job_editor_de.png or job_editor_en.png.
        w.grab().save(QString::fromLocal8Bit(dir) + u'/' + name + (GetParam() == 1 ? "_de.png" : "_en.png"));
    }
};

TEST_P(JobEditor, ShowsTheFieldsAndTheScriptOfTheOpenJob)
{
    // Kind 1 moves "Code" from the text list to the graphic list, so the job has one field of each
    // of these kinds and none for symbols or scans. It has to be set before FillControls sorts the
    // fields into the lists.
    Field("Code").FieldKind = 1;
    Field("Code").Placeholder = QStringLiteral("logo.png");
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    EXPECT_EQ(d.windowTitle(), GetParam() == 1 ? QStringLiteral("Job - Editor") : QStringLiteral("Job - Editor"));
    EXPECT_EQ(d.TextFieldList->count(), 1);
    EXPECT_EQ(d.TextFieldList->item(0)->text(), QStringLiteral("Name"));
    EXPECT_EQ(d.TextContentEdit->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(d.GraphicFileEdit->text(), QStringLiteral("logo.png"));
    EXPECT_TRUE(d.GraphicFieldList->isEnabled());
    EXPECT_FALSE(d.SymbolFieldList->isEnabled());
    // A list without fields is not left blank: it is disabled and holds a single line of text in
    // place of the entries.
    EXPECT_EQ(d.SymbolFieldList->item(0)->text(), T(41052));
    EXPECT_TRUE(process.EditSettings.HasTextFields && process.EditSettings.HasGraphicFields);
    EXPECT_FALSE(process.EditSettings.HasSymbolFields || process.EditSettings.HasScanFields);
    // The printer list holds the keys with a printer; the first is taken.
    EXPECT_EQ(d.PrinterCombo->count(), 2);
    EXPECT_EQ(process.EditSettings.PrinterKey, QStringLiteral("K1"));
    const QStringList script = Memo(d);
    // The memo and the stored script lines have to agree line for line, otherwise the user would
    // see another script than the one kept in the settings.
    EXPECT_EQ(script, process.EditSettings.ScriptLines);
    EXPECT_TRUE(script.contains(QStringLiteral(":@Name@\t\t\tHallo")));
    EXPECT_TRUE(script.contains(QStringLiteral(":$Code$\t\t\tlogo.png")));
    EXPECT_TRUE(script.contains(QStringLiteral("a\tb")));
    EXPECT_TRUE(script.contains(T(39900)));
    Shot(d, QStringLiteral("job_editor"));

    // Each change regenerates the script.
    d.CommentsCheckBox->setChecked(false);
    // Text 39900 was in the script above, so its absence now shows that the check box removed it.
    EXPECT_FALSE(Memo(d).contains(T(39900)));
    d.SeparatorCombo->setCurrentIndex(2);
    EXPECT_TRUE(Memo(d).contains(QStringLiteral(":#separator#\t\t;")));
    EXPECT_TRUE(Memo(d).contains(QStringLiteral("a\t\tb")));
    d.TextContentEdit->setText(QStringLiteral("Welt"));
    // setText does not emit editingFinished, so the signal is sent by hand, as it would come when
    // the user presses Enter or leaves the field.
    emit d.TextContentEdit->editingFinished();
    EXPECT_EQ(Field("Name").Placeholder, QStringLiteral("Welt"));
    EXPECT_EQ(FieldText("Name"), QStringLiteral("Welt")); // applied to the job at once
    EXPECT_TRUE(Memo(d).contains(QStringLiteral(":@Name@\t\t\tWelt")));
    EXPECT_EQ(notifier.count(), 0u);
}

// A variable text without columns keeps the name it was made with, in the
// language of its maker ("<keine Spalten>"): the list shows the name in the
// language in force, the script writes the stored one, and choosing the
// entry shows the field's own content.
TEST_P(JobEditor, AProgramMadeNameShowsInTheLanguageInForce)
{
    const QString stored = QStringLiteral("<keine Spalten>");
    // This is a reference to the object in the open job, so the new name and placeholder are what
    // the dialog reads. "Code" keeps its kind and is therefore listed as a second text field, in
    // row 1 after "Name".
    TBMObject &none = Field("Code");
    none.Name = stored;
    none.Placeholder = QStringLiteral("Platz");
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    ASSERT_EQ(d.TextFieldList->count(), 2);
    EXPECT_EQ(d.TextFieldList->item(1)->text(), T(990));
    // The German list text equals the stored name and the English one does not. Only the English
    // run can therefore tell the displayed name from the stored one, and this line makes sure that
    // the two really differ there.
    EXPECT_EQ(T(990) == stored, GetParam() == 1) << T(990).toStdString();
    d.TextFieldList->setCurrentRow(1);
    EXPECT_EQ(d.TextContentEdit->text(), QStringLiteral("Platz"));
    d.TextContentEdit->setText(QStringLiteral("Neu"));
    emit d.TextContentEdit->editingFinished();
    // The new text must go to the field chosen in the list. "Name" in row 0 still has "Hallo", so
    // the edit did not fall back to the first field.
    EXPECT_EQ(Field("Name").Placeholder, QStringLiteral("Hallo"));
    EXPECT_EQ(d.TextFieldList->item(1)->text(), T(990));
    EXPECT_TRUE(Memo(d).contains(QStringLiteral(":@") + stored + QStringLiteral("@\t\t\tNeu")))
        << Memo(d).join(u'\n').toStdString();
    EXPECT_EQ(notifier.count(), 0u);
}

// Both fields are turned into graphics, which also leaves the text list empty. The first graphic
// is shown after filling, and changing the row alone has to bring up the content of the second,
// without a click.
TEST_P(JobEditor, AnotherGraphicFieldShowsItsOwnContent)
{
    Field("Name").FieldKind = 1;
    Field("Name").Placeholder = QStringLiteral("eins.png");
    Field("Code").FieldKind = 1;
    Field("Code").Placeholder = QStringLiteral("zwei.png");
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    EXPECT_FALSE(d.TextFieldList->isEnabled());
    EXPECT_EQ(d.TextFieldList->item(0)->text(), T(41050));
    EXPECT_EQ(d.GraphicFileEdit->text(), QStringLiteral("eins.png"));
    d.GraphicFieldList->setCurrentRow(1);
    EXPECT_EQ(d.GraphicFileEdit->text(), QStringLiteral("zwei.png"));
    // With no text field in the job the edit shows this fixed text and not the content of a
    // graphic field.
    EXPECT_EQ(d.TextContentEdit->text(), QStringLiteral("#data_placeholder"));
}

TEST_P(JobEditor, FieldKindPairFollowsTheChosenListAndChangesNoField)
{
    Field("Code").FieldKind = 1;
    Field("Code").Placeholder = QStringLiteral("logo.png");
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    EXPECT_EQ(d.TextFieldRadio->text(), GetParam() == 1 ? QStringLiteral("Textfeld") : QStringLiteral("Text field"));
    EXPECT_TRUE(d.TextFieldRadio->isChecked());
    EXPECT_TRUE(d.GraphicFieldRadio->isEnabled());
    // Kept to compare at the end: choosing fields and radio buttons may change what is displayed,
    // but not one line of the script.
    const QStringList script = Memo(d);
    // Choosing a graphic field checks "Grafikfeld".
    QListWidget *graphics = d.GraphicFieldList;
    // The list needs its real layout for the next line, because the click goes to the middle of
    // the item's rectangle. That rectangle is in viewport coordinates, so the event is sent to the
    // viewport and not to the list itself.
    d.show();
    QTest::mouseClick(graphics->viewport(), Qt::LeftButton, {}, graphics->visualItemRect(graphics->item(0)).center());
    EXPECT_TRUE(d.GraphicFieldRadio->isChecked());
    EXPECT_FALSE(d.TextFieldRadio->isChecked());
    // "Textfeld" selects the first text field and shows its content.
    d.TextFieldList->setCurrentRow(-1);
    // The selection and the text are wiped so that the checks after the click can only pass if the
    // click itself brings them back. clear() emits no editingFinished, so the field in the job
    // keeps "Hallo".
    d.TextContentEdit->clear();
    d.TextFieldRadio->click();
    EXPECT_TRUE(d.TextFieldRadio->isChecked());
    EXPECT_EQ(d.TextFieldList->currentRow(), 0);
    EXPECT_EQ(d.TextContentEdit->text(), QStringLiteral("Hallo"));
    EXPECT_EQ(Field("Code").FieldKind, 1);
    EXPECT_EQ(Field("Name").FieldKind, 0);
    EXPECT_EQ(Memo(d), script);
}

// The job as opened has text fields only. The button for graphics is then disabled, while the one
// for text stays usable and is checked from the start.
TEST_P(JobEditor, FieldKindMissingFromTheJobIsDisabled)
{
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    EXPECT_TRUE(d.TextFieldRadio->isEnabled());
    EXPECT_FALSE(d.GraphicFieldRadio->isEnabled());
    EXPECT_TRUE(d.TextFieldRadio->isChecked());
}

TEST_P(JobEditor, JobWithoutFieldsShowsFourDisabledListsAndNoFieldLines)
{
    // An object without placeholder and without flags 0 and 1 is not offered as a field. The
    // objects themselves stay in the job, so this is a job with content but no fields, not an
    // empty one.
    for (int i = 0; i < CurrentJob->Count(); ++i) {
        (*CurrentJob)[i].Placeholder.clear();
        (*CurrentJob)[i].TextFlags.Exclude(0);
        (*CurrentJob)[i].TextFlags.Exclude(1);
    }
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    const std::pair<QListWidget *, int> lists[] = {
        {d.TextFieldList, 41050}, {d.GraphicFieldList, 41051}, {d.SymbolFieldList, 41052}, {d.ScanFieldList, 41053}};
    for (const auto &[list, text] : lists) {
        EXPECT_FALSE(list->isEnabled());
        // Asserted and not just expected: item(0) of an empty list is null, and the next line
        // would follow that pointer.
        ASSERT_EQ(list->count(), 1);
        EXPECT_EQ(list->item(0)->text(), T(text));
    }
    EXPECT_FALSE(d.TextContentEdit->isEnabled());
    EXPECT_FALSE(d.LoopModeCheckBox->isEnabled());
    // These are the prefixes of field lines, such as ":@Name@" for a text and ":$Code$" for a
    // graphic. Other lines starting with ":#" may remain, so only ":#scan" is ruled out among
    // them.
    for (const QString &line : Memo(d))
        EXPECT_FALSE(line.startsWith(QStringLiteral(":@")) || line.startsWith(QStringLiteral(":$"))
                     || line.startsWith(QStringLiteral(":%")) || line.startsWith(QStringLiteral(":#scan")))
            << line.toStdString();
    Shot(d, QStringLiteral("job_editor_no_fields"));
}

TEST_P(JobEditor, CopiesOrColumnThatAreNoWholeNumbersChangeNothing)
{
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    const QStringList before = Memo(d);
    for (QLineEdit *edit : {d.CopiesEdit, d.ScanColumnEdit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // Clearing the messages in each round ties the count of 1 to the edit under test.
        notifier.clear();
        edit->setText(QStringLiteral("2,5"));
        emit edit->editingFinished();
        ASSERT_EQ(notifier.count(), 1u);
        QString caption = (edit == d.CopiesEdit ? d.CopiesCheckBox : d.ScanColumnCheckBox)->text();
        // The message has to name the field it is about, by the caption of the check box that
        // belongs to the edit.
        EXPECT_TRUE(notifier.last().text.contains(caption)) << notifier.last().text.toStdString();
        EXPECT_EQ(Memo(d), before);
        EXPECT_EQ(process.EditSettings.Copies, 1);
        EXPECT_EQ(process.EditSettings.ScanColumn, 1);
        // The first edit gets a valid number again before the second is tried, so the message in
        // the second round can only come from the column.
        edit->setText(QStringLiteral("1"));
    }
    // After the refusals a whole number is still accepted: 4 appears in the script as ":#copies#",
    // three tabs and "4;".
    d.CopiesEdit->setText(QStringLiteral("4"));
    emit d.CopiesEdit->editingFinished();
    EXPECT_TRUE(Memo(d).contains(QStringLiteral(":#copies#\t\t\t4;")));
}

TEST_P(JobEditor, TestRunSavesTheScriptWhereChosenAndPrintsIt)
{
    TJobEditorDlg d(process, *options, Hooks());
    // A job never saved cannot be run.
    CurrentJob->FileName = MessageText(90);
    d.FillControls();
    d.RunButton->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, T(45078));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(prints.empty());

    // Saved outside the watched folder, it still runs.
    OpenLabel();
    // Switched on beforehand so that the check after the run means something: had it been off from
    // the start, a run that left it off would go unnoticed.
    options->SaveJobOnPrinting = true;
    QDir().mkpath(root.filePath(QStringLiteral("elsewhere")));
    // The name has no extension; the file is expected below as probe.lpj.
    saveNames << root.filePath(QStringLiteral("elsewhere/probe"));
    // The dialog is the one used for the refused run, so it has to be filled again from the job
    // that was just reopened.
    d.FillControls();
    d.CopiesEdit->setText(QStringLiteral("2"));
    emit d.CopiesEdit->editingFinished();
    // Taken before the run, to be compared with the file that the run writes.
    const QStringList shown = Memo(d);
    d.RunButton->click();
    // The question was put once and started in the watched folder, although the answer leads to
    // another one.
    EXPECT_EQ(asked, QStringList{watched});
    ASSERT_EQ(prints.size(), 1u) << Status().toStdString();
    EXPECT_EQ(prints[0].name, QStringList{QStringLiteral("Hallo")});
    EXPECT_EQ(prints[0].copies, 2);
    // Only the first two cells are compared, since the list is three columns wide and the third
    // was never filled.
    EXPECT_EQ(prints[0].rows[0].mid(0, 2), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(options->SaveJobOnPrinting); // restored after the run
    QFile saved(root.filePath(QStringLiteral("elsewhere/probe.lpj")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // FF FE is the byte order mark of UTF-16 in little-endian order.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(SplitScriptLines(DecodeScriptBytes(bytes)), shown);
    // The run's copy went the way of every interpreted script.
    EXPECT_EQ(QDir(watched + QStringLiteral("/Printed")).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(QDir(watched + QStringLiteral("/Processing")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(d.StatusPanel->isVisible());

    // "AutoJob speichern" keeps a typed ".lpj" and writes nothing else.
    saveNames << watched + QStringLiteral("/eigen.lpj");
    d.SaveButton->click();
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/eigen.lpj")));
    EXPECT_EQ(prints.size(), 1u);
}

// Objects in a job file as it lies on disk.
int ObjectsInFile(const QString &path)
{
    QString reason;
    const std::unique_ptr<TJobFileContent> c =
        ReadJobFileAt(path, TBMJob(), TBMObject(), TJobFileReadSettings(), reason);
    // ASSERT macros return without a value and cannot be used in a function with a result. A
    // failed read is therefore reported here and returned as -1, which equals no object count, so
    // the comparison at the caller fails too.
    EXPECT_TRUE(c) << reason.toStdString();
    return c ? c->Job.Count() : -1;
}

// The test run reads its layout back and saves it: the job and the file
// keep the layout's objects once however often it runs, and the job read
// back starts a new undo history.
TEST_P(JobEditor, TestRunReadsItsLayoutBackOnceWithANewUndoHistory)
{
    const QString layout = jobs + QStringLiteral("/label.qxf");
    const int objects = CurrentJob->Count();
    // With more than one object, index 1 exists for the undo copy in the loop.
    ASSERT_GT(objects, 1);
    ASSERT_EQ(ObjectsInFile(layout), objects);
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    // One dialog runs twice. If reading back added to the job and did not replace its content, the
    // count would exceed objects after the first run and go on growing.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // An undo copy made in the job shown before the run.
        UndoJob->AddObject(std::make_unique<TBMObject>((*CurrentJob)[1]));
        // Each run gets its own script name, probe1 and probe2, so the second does not meet the
        // file of the first.
        saveNames = QStringList{watched + QStringLiteral("/probe") + QString::number(run)};
        prints.clear();
        d.RunButton->click();
        ASSERT_EQ(prints.size(), 1u) << Status().toStdString();
        EXPECT_EQ(notifier.count(), 0u);
        // Comparing QFileInfo objects asks whether both name the same file, so a different
        // spelling of the path does not matter.
        EXPECT_EQ(QFileInfo(CurrentJob->FileName), QFileInfo(layout));
        EXPECT_EQ(CurrentJob->Count(), objects);
        EXPECT_EQ(ObjectsInFile(layout), objects);
        // The copy added before the run is gone. Without a new history the count would be higher
        // and would rise again in the second run.
        EXPECT_EQ(UndoJob->Count(), 1);
        EXPECT_TRUE(CurrentJob->Saved);
    }
}

// From the shipped settings: the script the editor writes for a job in
// the jobs or the layouts folder runs and prints it; for a job elsewhere
// the editor says why no Auto-Job loads it and runs nothing.
TEST_P(JobEditor, FromTheShippedSettingsTheEditorsScriptRunsItsLayout)
{
    const QString label = jobs + QStringLiteral("/label.qxf");
    LoadShippedSettings();
    // Checked before anything is written, because the loop creates this folder and copies a layout
    // into it.
    ASSERT_TRUE(options->DirJobs.startsWith(UserDataDir())) << options->DirJobs.toStdString();
    ASSERT_TRUE(QFileInfo(options->DirLayouts).isDir());
    // The text in where has two uses: it marks the failing case in the trace, and it is put into
    // the field "Name", so a print shows which folder its layout came from.
    struct Case {
        const char *where;
        QString folder;
        bool runs;
    };
    const Case cases[] = {
        {"jobs", options->DirJobs, true},
        {"layouts", options->DirLayouts, true},
        {"elsewhere", Dir("elsewhere"), false},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        ASSERT_TRUE(QDir().mkpath(c.folder));
        const QString layout = c.folder + QStringLiteral("/Schild.qxf");
        // QFile::copy does not overwrite, so this also asserts that no Schild.qxf was there
        // before.
        ASSERT_TRUE(QFile::copy(label, layout));
        CurrentJob->Clear();
        // LoadFromFile gets no path of its own, so the name has to be in the job before the call.
        CurrentJob->FileName = layout;
        QString error;
        ASSERT_TRUE(LoadFromFile(*CurrentJob, &error)) << error.toStdString();
        SetField("Name", QString::fromLatin1(c.where));
        prints.clear();
        notifier.clear();
        asked.clear();
        // Taken after the copy; a refused run must leave this time unchanged, which shows that the
        // layout was not saved.
        const QDateTime written = QFileInfo(layout).lastModified();

        TJobEditorDlg d(process, *options, Hooks());
        d.FillControls();
        EXPECT_TRUE(Memo(d).contains(QStringLiteral(":#layoutfile#\t\t\t") + layout + u';'));
        // The dialog is normally not shown here, and isVisible() would then be false for each
        // child. isVisibleTo asks whether the notice would appear if the dialog were.
        EXPECT_EQ(d.LayoutNotice->isVisibleTo(&d), !c.runs);
        EXPECT_EQ(d.LayoutNotice->text(), T(99016));
        if (!c.runs)
            Shot(d, QStringLiteral("job_editor_layout_elsewhere"));
        // The counter goes up before use, giving probe1 to probe3, so a script found on disk
        // belongs to the case at hand.
        const QString script = watched + QStringLiteral("/probe") + QString::number(++n);
        saveNames = QStringList{script};
        d.RunButton->click();
        if (c.runs) {
            ASSERT_EQ(prints.size(), 1u) << Status().toStdString();
            EXPECT_EQ(prints[0].name, QStringList{QString::fromLatin1(c.where)});
            EXPECT_EQ(notifier.count(), 0u);
            EXPECT_EQ(process.LayoutFile, QFileInfo(layout).canonicalFilePath());
            EXPECT_TRUE(QFileInfo::exists(script + QStringLiteral(".lpj")));
        } else {
            EXPECT_TRUE(prints.empty());
            ASSERT_EQ(notifier.count(), 1u);
            // The message consists of the notice text, an empty line and the path written with the
            // separators of the platform.
            EXPECT_EQ(notifier.last().text, T(99016) + QStringLiteral("\n\n") + QDir::toNativeSeparators(layout));
            EXPECT_EQ(notifier.last().caption, T(37223));
            // Nothing asked, saved or run.
            EXPECT_TRUE(asked.isEmpty());
            EXPECT_EQ(QFileInfo(layout).lastModified(), written);
            EXPECT_FALSE(QFileInfo::exists(script + QStringLiteral(".lpj")));
            EXPECT_FALSE(QFileInfo::exists(watched + QStringLiteral("/Fehler")));
        }
        // The interpreter reads the saved script alone the same way.
        const QString alone = watched + QStringLiteral("/alone.lpj");
        // The file of the previous case is removed first, so what is interpreted below is the
        // script of this dialog.
        QFile::remove(alone);
        ASSERT_FALSE(SaveScriptFile(alone, Memo(d), true).isEmpty());
        prints.clear();
        process.ClearStatus();
        EXPECT_EQ(process.ProcessJobFile(alone, true), c.runs) << Status().toStdString();
        EXPECT_EQ(prints.size(), c.runs ? 1u : 0u);
        if (!c.runs)
            EXPECT_TRUE(StatusHas(T(99015) + QLatin1Char(' ') + layout)) << Status().toStdString();
    }
    // A run that does not complete its print says so.
    CurrentJob->Clear();
    CurrentJob->FileName = options->DirJobs + QStringLiteral("/Schild.qxf");
    QString error;
    ASSERT_TRUE(LoadFromFile(*CurrentJob, &error)) << error.toStdString();
    // The output now reports a failure. The script is still saved and interpreted, but the user
    // gets text 37222 and one file ends up in the folder "Fehler".
    answer = OutputResult::Failed;
    notifier.clear();
    saveNames = QStringList{watched + QStringLiteral("/failing")};
    TJobEditorDlg d(process, *options, Hooks());
    d.FillControls();
    d.RunButton->click();
    ASSERT_EQ(notifier.count(), 1u) << Status().toStdString();
    EXPECT_EQ(notifier.last().text, T(37222));
    EXPECT_EQ(QDir(watched + QStringLiteral("/Fehler")).entryList(QDir::Files).size(), 1);

    // The sentence must appear in the English run and must not in the German one, so a German text
    // that is still English would fail here.
    const QString english = QStringLiteral("This job file lies outside the jobs folder and the layouts folder");
    EXPECT_EQ(T(99016).startsWith(english), GetParam() == 0) << T(99016).toStdString();
}

// The lambda puts "German" or "English" in the test names in place of an index. The values also
// apply to the JobEditor test defined further down, since the tests are put together only when the
// framework starts.
INSTANTIATE_TEST_SUITE_P(Languages, JobEditor, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int> &i) { return i.param == 1 ? "German" : "English"; });


// A job whose path takes a way round ("sub/..", "./") is where the path
// leads: in the jobs folder no notice and the script runs; a way out of it
// still gets the notice.
TEST_P(JobEditor, AJobReachedByAWayRoundIsJudgedWhereItLies)
{
    const QString label = jobs + QStringLiteral("/label.qxf");
    LoadShippedSettings();
    // The folder has to exist, because the file system follows "sub/.." only through a real
    // directory.
    ASSERT_TRUE(QDir().mkpath(jobs + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(Dir("elsewhere")));
    ASSERT_TRUE(QFile::copy(label, jobs + QStringLiteral("/Schild.qxf")));
    ASSERT_TRUE(QFile::copy(label, Dir("elsewhere") + QStringLiteral("/Schild.qxf")));
    // The relative path is appended to the jobs folder further down. If the two folders are
    // neighbours it is "../elsewhere", and jobs/../elsewhere/Schild.qxf begins with the jobs
    // folder as text but lies outside it. Comparing only the beginning of the path would judge
    // that case wrongly.
    const QString outside = QDir(jobs).relativeFilePath(Dir("elsewhere"));
    struct Case {
        QString file;
        bool inside;
    };
    const Case cases[] = {
        {jobs + QStringLiteral("/sub/../Schild.qxf"), true},
        {jobs + QStringLiteral("/./Schild.qxf"), true},
        {jobs + QStringLiteral("//Schild.qxf"), true},
        {jobs + u'/' + outside + QStringLiteral("/Schild.qxf"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Only the file name changes; the content of the open job stays. The notice and the script
        // therefore depend on nothing but the spelling of the path.
        CurrentJob->FileName = c.file;
        TJobEditorDlg d(process, *options, Hooks());
        d.FillControls();
        EXPECT_EQ(d.LayoutNotice->isVisibleTo(&d), !c.inside);
        const QString alone = watched + QStringLiteral("/alone.lpj");
        QFile::remove(alone);
        ASSERT_FALSE(SaveScriptFile(alone, Memo(d), true).isEmpty());
        prints.clear();
        process.ClearStatus();
        // The interpreter has to reach the same verdict as the notice in the editor: where the
        // notice shows, the script is refused and nothing is printed.
        EXPECT_EQ(process.ProcessJobFile(alone, true), c.inside) << Status().toStdString();
        EXPECT_EQ(prints.size(), c.inside ? 1u : 0u);
    }
}

} // namespace
} // namespace lx::test
