// The file commands through the main window as the user reaches them: the
// dialogs are scripted, the files are real.
#include <QAbstractScrollArea>
#include <QAction>
#include <QMimeData>
#include <QUrl>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "editor/graph_grid.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/job_file_format.h"
#include "model/job_file_versions.h"
#include "model/program_state.h"
#include "files/job_file.h"
#include "files/symbol_file.h"
#include "model/sheet_matrix.h"
#include "output/output_services.h"
#include "settings/program_option.h"
#include "shell/file_commands.h"
#include "shell/layout_template_dialog.h"
#include "shell/open_dialog.h"
#include "shell/shell_state.h"
#include "shell/start_dialog.h"
#include "i18n/language_table.h"
#include "platform/ini_file.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "support/hostile_files.h"
#include "shell_fixture.h"

using namespace lx;

namespace {

// Tests that open a copy of this fixture expect CurrentJob->Count() to be 11 and check its
// customer, printer and message boxes, so another fixture here means going through those
// expectations too.
constexpr const char *kCurrentFixture = "v38_LUDEX_BM3.0_BUILD-408.qxf"; // eleven objects with the plate

// Tests queue their answers in fileDialogs and notifier before they call Trigger, because a
// command asks its questions while it runs. Afterwards they check the recorded requests, globals
// such as CurrentJob and the files below root. Settings, printers and rights files must be in
// place before Start(), and CurrentJob and ProgramOptions are used only after it.
class FileCommandsTest : public test::ShellTest {
protected:
    // ShowMissingFonts is a global that outlives the test, so its value is kept here for TearDown
    // to put back; otherwise the setting would leak into whichever test runs next.
    bool previousShowMissingFonts = true;

    void SetUp() override
    {
        ShellTest::SetUp();
        // The fixtures name fonts this machine may lack; their window is
        // not what these tests are about.
        previousShowMissingFonts = ShowMissingFonts;
        ShowMissingFonts = false;
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: first the flag this class changed, then the base
        // fixture.
        ShowMissingFonts = previousShowMissingFonts;
        ShellTest::TearDown();
    }

    // Only joins the name to the test's folder and creates nothing. Names with a subfolder, such
    // as "jobs/job.qxf", need the folder made first, as Fixture does.
    QString Path(const QString &name) const { return QDir(root.path()).filePath(name); }

    // A fixture job copied under a name of the test's.
    QString Fixture(const char *fixture, const QString &name) const
    {
        const QString target = Path(name);
        // QFile::copy neither creates folders nor overwrites, so the folder is made and an older
        // copy removed first. That lets a test ask for the same name again and get the untouched
        // fixture back.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        const QDir fixtures(QStringLiteral(LUDEX_SOURCE_DIR "/tests/data/jobfiles"));
        EXPECT_TRUE(QFile::copy(fixtures.filePath(QLatin1String(fixture)), target));
        // QFile::copy takes the permissions along. From a read-only source tree the copy would be
        // read-only too, and tests that save over it would fail.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // A file that cannot be opened gives the same empty array as an empty file. Where two readings
    // are compared, one of them should be known to hold something, or the comparison proves
    // nothing.
    static QByteArray Bytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The version tag a file was written with stands at its start.
    static bool WrittenAs(const QString &path, const char *tag)
    {
        // Only the first 64 bytes are searched, so the same characters further down in the file do
        // not count. A missing file gives false.
        return Bytes(path).left(64).contains(tag);
    }

    // The objects of a job file, the plate included.
    static int ObjectsIn(const QString &path)
    {
        // The file is read into a job of its own, with a base that holds just a plate, so counting
        // never touches CurrentJob. A saved plate with one rectangle gives 2.
        TBMJob base;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        base.AddObject(std::move(plate));
        return ReadJobFile(Bytes(path), base, TBMObject(), TJobFileReadSettings())->Job.Count();
    }

    // Sides and size have to agree: 3000 - 1000 gives the width 2000, and 2000 - 1000 the height
    // 1000. On a new job, which holds the plate alone, the rectangle becomes Items(1). Saved is
    // not set here, yet the damaged-file tests count on the added object to bring up the save
    // question.
    static void AddRectangle(TBMJob &job)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Rectangle;
        o->XL = 1000;
        o->YL = 1000;
        o->XR = 3000;
        o->YR = 2000;
        o->Width = 2000;
        o->Height = 1000;
        job.AddObject(std::move(o));
    }

    // QAction::trigger() runs the connected command before it returns, scripted dialogs included,
    // so results can be checked on the next line. The action is used unchecked: the name must be
    // one the form knows.
    void Trigger(TForm1 &form, const char *item) { form.Action(QLatin1String(item))->trigger(); }

    QString FileNameLabel(TForm1 &form) const
    {
        // The cast result is used at once, so the component has to exist and be a QLabel.
        return qobject_cast<QLabel *>(form.Component(QStringLiteral("FileNameLabel")))->text();
    }
};

TEST_F(FileCommandsTest, SaveAsChoosesTheVersionAndTheMenuSaveKeepsIt)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    const QString file = Path(QStringLiteral("plate.qxf"));

    const struct {
        int filter;
        // The pairs run 1, 3, 2 so that the loop ends on the 186 version. The toolbar saves
        // further down then have to change the tag in the file, which shows that they do not
        // follow the dialog's choice.
        const char *tag;
    } cases[] = {{1, ProgramVersionTag}, {3, VersionTag260}, {2, VersionTag186}};
    for (const auto &c : cases) {
        fileDialogs.choose(file, c.filter);
        Trigger(*form, "SaveAsJob");
        EXPECT_TRUE(WrittenAs(file, c.tag)) << c.tag;
        EXPECT_EQ(CurrentJob->FileName, file);
        EXPECT_EQ(CurrentJob->Saved, 1);
        // The menu's save writes the version chosen last.
        CurrentJob->Saved = 0;
        Trigger(*form, "Speichern2");
        EXPECT_TRUE(WrittenAs(file, c.tag)) << c.tag;
        // The flag was set to 0 by hand just before. The tag in the file was already right after
        // the save-as, so the flag going back to 1 is what shows that this second save ran.
        EXPECT_EQ(CurrentJob->Saved, 1);
    }
    const TFileDialogRequest &r = fileDialogs.last();
    EXPECT_EQ(r.Name, QStringLiteral("SaveAsDialog1"));
    EXPECT_EQ(r.Kind, FileDialogKind::Save);
    // A request records what the program proposed, not what the script answered: the filter
    // proposed is 1 although this very dialog was answered with 2.
    EXPECT_EQ(r.FilterIndex, 1);
    EXPECT_EQ(r.DefaultExtension, QStringLiteral("qxf"));
    EXPECT_TRUE(r.BackupCheckBox);
    // By the third round the job already has its name, so the dialog proposes that file.
    EXPECT_EQ(r.FileName, file);

    // The toolbar's save takes the version from SAVEAS186 / SAVEAS260.
    Trigger(*form, "SaveTBXItem");
    EXPECT_TRUE(WrittenAs(file, ProgramVersionTag));
    ProgramOptions->SaveAs260 = true;
    Trigger(*form, "SaveTBXItem");
    EXPECT_TRUE(WrittenAs(file, VersionTag260));
    // Three save-as rounds make three dialogs. The three menu saves and the two toolbar saves
    // added none.
    EXPECT_EQ(fileDialogs.count(), 3u) << "a named job is saved without a dialog";
}

TEST_F(FileCommandsTest, AnUnnamedJobIsSavedThroughSaveAsWithTheUntitledNameProposed)
{
    // Start() reads the settings, so the line has to be appended before it. The effect shows in
    // the proposed filter 2, the entry that writes the 186 version in the save-as test.
    settings += "SAVEAS186=1\r\n";
    auto form = Start();
    ASSERT_TRUE(form);
    Trigger(*form, "Speichern2");
    // No answer was queued, and an unanswered dialog counts as cancelled.
    ASSERT_EQ(fileDialogs.count(), 1u);
    EXPECT_EQ(fileDialogs.last().FileName, QDir(ProgramOptions->DirJobs).filePath(MessageText(90)));
    EXPECT_EQ(fileDialogs.last().FilterIndex, 2);
    // An unnamed job is not one with an empty FileName: it carries the text of message 90, and the
    // tests recognise or produce an unnamed job by that text.
    EXPECT_EQ(CurrentJob->FileName, MessageText(90)) << "cancelled";
}

TEST_F(FileCommandsTest, ExportWritesTheOldestVersionAndTheChosenVersionComesBack)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    const QString job = Path(QStringLiteral("job.qxf"));
    const QString exported = Path(QStringLiteral("old.qxf"));
    fileDialogs.choose(job, 2);
    Trigger(*form, "SaveAsJob");
    ASSERT_TRUE(WrittenAs(job, VersionTag186));

    fileDialogs.choose(exported);
    Trigger(*form, "ExportItem");
    EXPECT_TRUE(WrittenAs(exported, ExportVersionTag));
    EXPECT_EQ(fileDialogs.last().Filter, QStringLiteral("qxf (V 1.6)|*.qxf"));
    // The job takes the exported file's name. The next menu save therefore goes to that file, and
    // its tag changes from the export version to the one chosen before.
    EXPECT_EQ(CurrentJob->FileName, exported);
    // Both tags have to be the program's own again after the export. The version chosen in save-as
    // lives apart from them in TargetVersionTag, which the cancelled export below must leave alone
    // as well.
    EXPECT_EQ(CurrentVersionTag, QLatin1String(ProgramVersionTag));
    EXPECT_EQ(CurrentJob->VersionTag, QLatin1String(ProgramVersionTag));
    EXPECT_EQ(ExportFileVersion, QStringLiteral("17"));

    // The next save writes the version chosen before the export.
    CurrentJob->Saved = 0;
    Trigger(*form, "Speichern2");
    EXPECT_TRUE(WrittenAs(exported, VersionTag186));

    // A cancelled export changes nothing either.
    fileDialogs.cancel();
    Trigger(*form, "ExportItem");
    EXPECT_EQ(TargetVersionTag, QLatin1String(VersionTag186));
    EXPECT_EQ(CurrentVersionTag, QLatin1String(ProgramVersionTag));
    EXPECT_EQ(ExportFileVersion, QStringLiteral("17"));
    CurrentJob->Saved = 0;
    Trigger(*form, "Speichern2");
    EXPECT_TRUE(WrittenAs(exported, VersionTag186));
}

TEST_F(FileCommandsTest, WithoutTheSaveRightEverySaveRouteIsRefused)
{
    // The rights file has to be there before Start(), or the window would come up without the
    // restriction.
    Write(QDir(configDir).filePath(QStringLiteral("UsrMan.ini")), "[AllRights]\r\nSave=0\r\n");
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    const QString named = Path(QStringLiteral("named.qxf"));
    for (const char *route : {"Speichern2", "SaveTBXItem", "SaveAsJob", "SaveAsLayout", "SaveAsText", "ExportItem",
                              "SaveSymbolFileMenuItem"}) {
        // Each route runs once with an unnamed and once with a named job, because the two part
        // ways later: one would ask for a name, the other would write at once. The refusal has to
        // come before that point.
        for (const bool isNamed : {false, true}) {
            CurrentJob->FileName = isNamed ? named : MessageText(90);
            notifier.clear();
            Trigger(*form, route);
            // Exactly one box: a route that passes through another save command must not report
            // the refusal twice.
            ASSERT_EQ(notifier.count(), 1u) << route;
            EXPECT_EQ(notifier.last().text, MessageText(225)) << route;
            EXPECT_EQ(notifier.last().icon, MessageIcon::Error) << route;
        }
    }
    // The file-name label and the save question on closing are routes too.
    CurrentJob->FileName = named;
    notifier.clear();
    // The label is no action, so Trigger cannot reach it; a real mouse click is sent instead.
    QTest::mouseClick(qobject_cast<QWidget *>(form->Component(QStringLiteral("FileNameLabel"))), Qt::LeftButton);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(225));
    notifier.clear();
    // Yes asks for the save, the save is refused, and so the window must stay open: closing anyway
    // would lose the changes the user wanted to keep.
    notifier.answer(MessageButton::Yes);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(notifier.last().text, MessageText(225));

    // The refusal comes before any name is asked for, so the whole test leaves no dialog request
    // and no file.
    EXPECT_EQ(fileDialogs.count(), 0u);
    EXPECT_FALSE(QFileInfo::exists(named));
    // Marks the job as saved, so that no save question is due when the window goes away.
    CurrentJob->Saved = 1;
}

TEST_F(FileCommandsTest, SaveAsTakesTheBackupBoxAndRefusesAnotherExtension)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    fileDialogs.choose(Path(QStringLiteral("a.qxf")), 0, true);
    Trigger(*form, "SaveAsJob");
    // The backup appears with the first save of a.qxf, when this test had written no earlier file
    // of that name.
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("a.bak"))));
    // The state of the box in the dialog is taken over into the option. The second save-as shows
    // the same in the other direction.
    EXPECT_TRUE(ProgramOptions->SaveBackup);

    fileDialogs.choose(Path(QStringLiteral("b.qxf")), 0, false);
    Trigger(*form, "SaveAsJob");
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("b.qxf"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("b.bak"))));
    EXPECT_FALSE(ProgramOptions->SaveBackup);

    // Cancel changes nothing, not even the backup option.
    ProgramOptions->SaveBackup = true;
    // The option was just set to true while the last box answered was off, so a cancel that took
    // over that older answer would show as false.
    fileDialogs.cancel();
    Trigger(*form, "SaveAsJob");
    EXPECT_TRUE(ProgramOptions->SaveBackup);

    notifier.clear();
    fileDialogs.choose(Path(QStringLiteral("c.txt")));
    Trigger(*form, "SaveAsJob");
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(34));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("c.txt"))));
    // The refused name must not stick either: the job still belongs to b.qxf, where the next save
    // will go.
    EXPECT_EQ(CurrentJob->FileName, Path(QStringLiteral("b.qxf")));
}

TEST_F(FileCommandsTest, AJobNamedAfterAFileOfAnotherKindIsSavedThroughSaveAs)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    // Turns the rectangle, Items(1) behind the plate, into an object that carries a line of text.
    CurrentJob->Items(1).Kind = ObjectKind::DataHeader;
    CurrentJob->Items(1).AddLine(QStringLiteral("Hello"));
    const QString text = Path(QStringLiteral("lines.txt"));
    fileDialogs.choose(text);
    Trigger(*form, "SaveAsText");
    ASSERT_TRUE(QFileInfo::exists(text));
    // The job is now named after a text file. That is the state this test needs: a plain save to
    // FileName would put a job file over the text.
    EXPECT_EQ(CurrentJob->FileName, text);
    const QByteArray before = Bytes(text);

    CurrentJob->Saved = 0;
    Trigger(*form, "Speichern2");
    EXPECT_EQ(fileDialogs.last().Name, QStringLiteral("SaveAsDialog1"));
    // The save-as dialog proposes no name, so that the text file's name cannot be confirmed by
    // mistake. With nothing queued the dialog is cancelled, and the text file must keep its bytes.
    EXPECT_TRUE(fileDialogs.last().FileName.isEmpty());
    EXPECT_EQ(Bytes(text), before);
    CurrentJob->Saved = 1;
}

TEST_F(FileCommandsTest, OpenShowsAJobALayoutAndABackup)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString job = Fixture(kCurrentFixture, QStringLiteral("jobs/job.qxf"));
    const QString layout = Fixture(kCurrentFixture, QStringLiteral("layouts/plate.tlf"));
    const QString backup = Fixture(kCurrentFixture, QStringLiteral("jobs/job.bak"));

    fileDialogs.choose(job);
    Trigger(*form, "OpenJob");
    const TFileDialogRequest &r = fileDialogs.last();
    EXPECT_EQ(r.Name, QStringLiteral("ExtOpenDialog"));
    EXPECT_TRUE(r.JobPreview);
    // One dialog opens jobs, layouts and the two foreign kinds. The order of the entries is part
    // of what is checked, since the script picks a filter by its number.
    EXPECT_EQ(r.Filter, MessageText(157) + QStringLiteral("|") + MessageText(158) +
                            QStringLiteral("|SuperPro4|*.job|Vision|*.job"));
    EXPECT_EQ(CurrentJob->Count(), 11);
    EXPECT_EQ(CurrentJob->FileName, job);
    EXPECT_EQ(CurrentJob->Saved, 1);
    EXPECT_EQ(FileNameLabel(*form), QStringLiteral("job.qxf"));
    EXPECT_EQ(CurrentJob->JobInfo.value(0), QStringLiteral("Kunde Müller"));
    // The text list question came, and the job's printer is not installed
    // here: the printer in use stays.
    bool asked = false;
    // The boxes are searched rather than counted, because opening this fixture can bring up other
    // messages besides this one.
    for (const MessageBoxRequest &box : notifier.boxes())
        asked = asked || box.text == Text(32000);
    EXPECT_TRUE(asked);
    EXPECT_EQ(CurrentJob->PrinterName, QStringLiteral("Label printer"));

    fileDialogs.choose(layout);
    Trigger(*form, "OpenLayout");
    EXPECT_EQ(fileDialogs.last().Filter, MessageText(158));
    EXPECT_EQ(CurrentJob->Count(), 11);
    // A layout is a template, so the job gets the layout's base name with the job extension in the
    // jobs folder. From layouts/plate.tlf it becomes plate.qxf, and the next save leaves the
    // layout as it is.
    EXPECT_EQ(CurrentJob->FileName, QDir(ProgramOptions->DirJobs).filePath(QStringLiteral("plate.qxf")));
    EXPECT_EQ(FileNameLabel(*form), QStringLiteral("plate.qxf"));

    fileDialogs.choose(backup);
    Trigger(*form, "LoadBackupTBXItem");
    EXPECT_EQ(fileDialogs.last().Filter, QStringLiteral("Backup|*.bak"));
    EXPECT_EQ(CurrentJob->Count(), 11);
    // A backup, unlike a layout, keeps its own file name.
    EXPECT_EQ(CurrentJob->FileName, backup);
}

// A range chosen for the job before names rows of its list: every way of
// opening a job sets the print panel to all rows, as an import does.
TEST_F(FileCommandsTest, AnOpenedJobPrintsAllItsRows)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString job = Fixture(kCurrentFixture, QStringLiteral("jobs/job.qxf"));
    const QString layout = Fixture(kCurrentFixture, QStringLiteral("layouts/plate.tlf"));
    const QString backup = Fixture(kCurrentFixture, QStringLiteral("jobs/job.bak"));
    struct Case {
        const char *command;
        QString file;
    } const cases[] = {{"OpenJob", job}, {"OpenLayout", layout}, {"LoadBackupTBXItem", backup}};
    // The panel belongs to the output services and not to the form, so it is fetched after
    // Start().
    TPrintPanel &panel = OutputServices().PanelRef();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        panel.SetRange(PrintRange::Area);
        panel.SetStartValueText(QStringLiteral("17"));
        panel.SetLastValueText(QStringLiteral("19"));
        // If the range had not been taken, the check for All after opening would hold without the
        // open doing anything.
        ASSERT_EQ(panel.Range(), PrintRange::Area);
        fileDialogs.choose(c.file);
        Trigger(*form, c.command);
        EXPECT_EQ(CurrentJob->FileName.isEmpty(), false);
        EXPECT_EQ(panel.Range(), PrintRange::All);
    }
    // A cancelled open keeps the range chosen.
    panel.SetRange(PrintRange::Area);
    fileDialogs.cancel();
    Trigger(*form, "OpenJob");
    EXPECT_EQ(panel.Range(), PrintRange::Area);
    // Puts the panel back to all rows, as the test found no other use for the range.
    panel.SetRange(PrintRange::All);
}

TEST_F(FileCommandsTest, UndoAfterOpeningRestoresObjectsInsteadOfDeletingThem)
{
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(ObjectSelection);
    // A step of the job before: its undo copy must not act on the opened job.
    ObjectSelection->SaveUndo();
    const QString job = Fixture(kCurrentFixture, QStringLiteral("jobs/job.qxf"));
    fileDialogs.choose(job);
    Trigger(*form, "OpenJob");
    ASSERT_EQ(CurrentJob->Count(), 11);
    // One object is the plate alone: the copy saved before the open is gone.
    EXPECT_EQ(UndoJob->Count(), 1) << "opening starts a new undo history";

    // Mark an object (which saves a step), move it (another step), undo both.
    TBMObject &o = CurrentJob->Items(CurrentJob->Count() - 1);
    const std::int32_t xl = o.XL;
    ObjectSelection->MarkObject(o);
    // The position has to be saved before it changes, as the undo copy holds the state before the
    // step. MarkObject has already saved one step, which is why two undos follow.
    ObjectSelection->SaveUndo();
    o.XL += 500;
    ObjectSelection->Undo();
    ObjectSelection->Undo();
    ASSERT_EQ(CurrentJob->Count(), 11) << "the opened object was deleted by undo";
    // The object is fetched from the job again instead of through o, because an undo may have put
    // other objects in place of the old ones.
    EXPECT_EQ(CurrentJob->Items(CurrentJob->Count() - 1).XL, xl);
}

TEST_F(FileCommandsTest, LayoutsAndSymbolsGoThroughTheirFiles)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    // A symbol is made from the marked objects, so without this line the symbol part below would
    // be refused.
    CurrentJob->Items(1).Marked = 1;

    const QString layout = Path(QStringLiteral("plate.tlf"));
    fileDialogs.choose(layout);
    Trigger(*form, "SaveAsLayout");
    EXPECT_EQ(fileDialogs.last().DefaultExtension, QStringLiteral("tlf"));
    ASSERT_TRUE(QFileInfo(layout).isFile());
    EXPECT_EQ(CurrentJob->FileName, layout);
    // The plate and the rectangle: a layout holds the complete job, unlike the symbol further
    // down.
    EXPECT_EQ(ObjectsIn(layout), 2);
    notifier.clear();
    // The save-as for layouts accepts its own extension only. A job extension is refused with
    // message 34, and the job keeps the layout's name.
    fileDialogs.choose(Path(QStringLiteral("plate.qxf")));
    Trigger(*form, "SaveAsLayout");
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(34));
    EXPECT_EQ(CurrentJob->FileName, layout);

    const QString symbol = Path(QStringLiteral("mark.bms"));
    fileDialogs.choose(symbol);
    Trigger(*form, "SaveSymbolFileMenuItem");
    EXPECT_EQ(fileDialogs.last().Name, QStringLiteral("SymbolSaveDialog"));
    ASSERT_TRUE(QFileInfo(symbol).isFile());
    const int before = CurrentJob->Count();
    fileDialogs.choose(symbol);
    Trigger(*form, "OpenSymbolFileMenuItem");
    EXPECT_EQ(fileDialogs.last().Name, QStringLiteral("SymbolOpenDialog"));
    EXPECT_TRUE(fileDialogs.last().SymbolPreview);
    // How many objects come in is left open. What counts is the number of those flagged FromSymbol
    // among the new ones, from index before on, and that must be exactly 1.
    EXPECT_GT(CurrentJob->Count(), before);
    int inserted = 0;
    for (int i = before; i < CurrentJob->Count(); ++i)
        inserted += CurrentJob->Items(i).FromSymbol ? 1 : 0;
    EXPECT_EQ(inserted, 1) << "the rectangle, from the symbol file";
}

// A symbol of no objects would insert nothing without a word: it is not
// written, and the user is told why.
TEST_F(FileCommandsTest, ASymbolWithNothingMarkedIsRefused)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    CurrentJob->Items(1).Marked = 0;
    const QString symbol = Path(QStringLiteral("empty.bms"));
    // A usable answer is queued although no dialog is expected. If the command asked after all, it
    // would get a name and could write the file, and both checks would catch it.
    fileDialogs.choose(symbol);
    const std::size_t asked = fileDialogs.count();
    notifier.clear();
    Trigger(*form, "SaveSymbolFileMenuItem");
    EXPECT_FALSE(QFileInfo::exists(symbol));
    EXPECT_EQ(fileDialogs.count(), asked) << "no name is asked for";
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, LanguagePropertyDialog().GetText(21010));
    // A text number unknown to the language table might give an empty string, and the comparison
    // above would then pass with an empty message.
    EXPECT_FALSE(notifier.last().text.isEmpty());
}

TEST_F(FileCommandsTest, TheJobsPrinterIsAskedForWhenTheOptionSaysSo)
{
    // The fixture's printer has to be installed before Start(). In the test that opens a job, a
    // layout and a backup it is missing, and the printer in use stays there without this question.
    printers.names << QStringLiteral("Etikettendrucker");
    auto form = Start();
    ASSERT_TRUE(form);
    ProgramOptions->ConfirmFilePrinterMode = true;
    const QString job = Fixture(kCurrentFixture, QStringLiteral("job.qxf"));
    for (const bool yes : {false, true}) {
        // Each round starts from the printer in use. Without this line, a Yes in an earlier round
        // would leave the job's printer behind and hide the difference.
        CurrentJob->PrinterName = QStringLiteral("Label printer");
        fileDialogs.choose(job);
        notifier.clear();
        // The layout-template window opens without waiting; then the text
        // list, the converted barcodes of the fixture and the printer.
        notifier.answer(MessageButton::No);
        notifier.answer(MessageButton::Ok);
        // Answers are used up in the order of the boxes, so this one has to stay third. Another
        // box earlier in the chain would take the wrong answer.
        notifier.answer(yes ? MessageButton::Yes : MessageButton::No);
        Trigger(*form, "OpenJob");
        ASSERT_EQ(notifier.count(), 3u);
        EXPECT_EQ(notifier.boxes().at(1).text, Text(45044));
        EXPECT_EQ(notifier.boxes().at(2).text, Text(45046));
        EXPECT_TRUE(LayoutDatabaseDialog().isVisible());
        // The window is shared by both rounds, so it is closed here; otherwise the second round
        // would find it visible from the first.
        LayoutDatabaseDialog().close();
        EXPECT_EQ(CurrentJob->PrinterName, yes ? QStringLiteral("Etikettendrucker") : QStringLiteral("Label printer"));
    }
}

TEST_F(FileCommandsTest, ADamagedFileShowsTheErrorAndTheOpenJobStays)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString good = Path(QStringLiteral("good.qxf"));
    AddRectangle(*CurrentJob);
    fileDialogs.choose(good);
    Trigger(*form, "SaveAsJob");
    ASSERT_EQ(ObjectsIn(good), 2);
    // The job on screen now holds three objects while its file holds two. The final save can be
    // told from the first by that.
    AddRectangle(*CurrentJob);
    CurrentJob->JobInfo[0] = QStringLiteral("Customer of the open job");

    const QString damaged = Fixture("odd_truncated_record.qxf", QStringLiteral("damaged.qxf"));
    const QString foreign = Path(QStringLiteral("notes.job"));
    Write(foreign, "no foreign job in here\r\n");
    for (const QString &bad : {damaged, foreign}) {
        // Read before the open, to show afterwards that the refused file was not rewritten.
        const QByteArray badBytes = Bytes(bad);
        notifier.clear();
        notifier.answer(MessageButton::No); // do not save the changes first
        fileDialogs.choose(bad);
        Trigger(*form, "OpenJob");
        // The question about the unsaved changes and the error, nothing else.
        ASSERT_EQ(notifier.count(), 2u) << bad.toStdString();
        EXPECT_TRUE(notifier.last().text.startsWith(MessageText(5))) << bad.toStdString();
        EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
        EXPECT_EQ(CurrentJob->Count(), 3);
        EXPECT_EQ(CurrentJob->FileName, good);
        // A failed open must not mark the job as saved. The user has answered No to saving, but
        // the changes are still on screen and still unsaved.
        EXPECT_EQ(CurrentJob->Saved, 0);
        EXPECT_EQ(CurrentJob->JobInfo.value(0), QStringLiteral("Customer of the open job"));
        EXPECT_EQ(Bytes(bad), badBytes);
    }
    // The next save writes the open job over its own file, whole.
    Trigger(*form, "Speichern2");
    EXPECT_EQ(ObjectsIn(good), 3);
}

// A saved job whose object count was damaged, or whose blocks after the
// objects were cut, opened nothing before: an empty plate, and a save wrote
// it over the file. It is refused like any damaged file.
TEST_F(FileCommandsTest, AJobWithADamagedCountOrCutBlocksIsRefusedAndItsFileKept)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString good = Path(QStringLiteral("open.qxf"));
    AddRectangle(*CurrentJob);
    fileDialogs.choose(good);
    Trigger(*form, "SaveAsJob");
    ASSERT_EQ(ObjectsIn(good), 2);
    AddRectangle(*CurrentJob);
    CurrentJob->JobInfo[0] = QStringLiteral("Customer of the open job");

    const char *const damaged[] = {
        "odd_object_count_zero.qxf",        "odd_object_count_minus_one.qxf",
        "odd_object_count_most_negative.qxf", "odd_object_count_one_with_records.qxf",
        "odd_cut_after_auto_job_entry.qxf", "odd_cut_in_job_data_marker.qxf",
    };
    std::vector<std::pair<QString, QByteArray>> files;
    for (const char *fixture : damaged) {
        const QString bad = Fixture(fixture, QStringLiteral("damaged/") + QLatin1String(fixture));
        const QByteArray badBytes = Bytes(bad);
        // Bytes gives an empty array for a file it cannot read, so an empty one here would make
        // the later comparison worthless.
        ASSERT_FALSE(badBytes.isEmpty()) << fixture;
        notifier.clear();
        notifier.answer(MessageButton::No); // do not save the changes first
        fileDialogs.choose(bad);
        Trigger(*form, "OpenJob");
        ASSERT_EQ(notifier.count(), 2u) << fixture;
        EXPECT_TRUE(notifier.last().text.startsWith(MessageText(5))) << fixture;
        EXPECT_TRUE(notifier.last().text.contains(bad)) << fixture;
        EXPECT_EQ(notifier.last().icon, MessageIcon::Error) << fixture;
        EXPECT_EQ(CurrentJob->Count(), 3) << fixture;
        EXPECT_EQ(CurrentJob->FileName, good) << fixture;
        EXPECT_EQ(CurrentJob->Saved, 0) << fixture;
        EXPECT_EQ(CurrentJob->JobInfo.value(0), QStringLiteral("Customer of the open job")) << fixture;
        EXPECT_FALSE(FileNameLabel(*form).contains(QLatin1String(fixture))) << fixture;
        // The bytes are kept and compared after the loop, once the save has run. A comparison
        // inside the loop could not notice a save that went to one of the refused files.
        files.emplace_back(bad, badBytes);
    }
    // The save goes to the open job's own file; the damaged ones stay as they were.
    Trigger(*form, "Speichern2");
    EXPECT_EQ(ObjectsIn(good), 3);
    for (const auto &[bad, bytes] : files) {
        EXPECT_EQ(Bytes(bad), bytes) << bad.toStdString();
        // completeBaseName drops just the last extension, so damaged/x.qxf is looked up as
        // damaged/x.bak: no backup may have been made beside a refused file either.
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(bad).path() + u'/' + QFileInfo(bad).completeBaseName() +
                                       QStringLiteral(".bak")))
            << bad.toStdString();
    }
}

TEST_F(FileCommandsTest, YesToSavingFirstOpensNothingWhenTheSaveDidNotHappen)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    fileDialogs.cancel(); // the save-as dialog of the unnamed job
    // This second answer is there for the open dialog that must not come. The count of 1 below
    // shows that it was never used.
    fileDialogs.choose(Fixture(kCurrentFixture, QStringLiteral("job.qxf")));
    notifier.answer(MessageButton::Yes);
    Trigger(*form, "OpenJob");
    EXPECT_EQ(fileDialogs.count(), 1u) << "the open dialog never came";
    EXPECT_EQ(CurrentJob->Count(), 2);
    // Neither the Yes nor the cancelled dialog has saved anything, so the job keeps its changes
    // and its unsaved state.
    EXPECT_EQ(CurrentJob->Saved, 0);
    CurrentJob->Saved = 1;
}

TEST_F(FileCommandsTest, FilesDroppedOnTheTextListFillTheCellsFromTheDropOn)
{
    auto form = Start();
    ASSERT_TRUE(form);
    auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("ListPageControl")));
    tabs->setVisible(true);
    auto *grid = qobject_cast<QAbstractScrollArea *>(form->Component(QStringLiteral("TextList")));
    // Lets Qt lay out and show the tab page, since the drop position is worked out from the grid's
    // real place on the screen.
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->isVisible());
    // Both lists are put into the same known state, because the drop has to write into TextList
    // and TLSaveList alike.
    ResetTextList(TextList(), TTextListDefaults{});
    ResetTextList(TLSaveList(), TTextListDefaults{});
    QMimeData data;
    // Neither file exists: the cells take the paths, not the contents.
    data.setUrls({QUrl::fromLocalFile(Path(QStringLiteral("a.pdf"))), QUrl::fromLocalFile(Path(QStringLiteral("b.pdf")))});
    // Sends the enter and the drop straight to the form. sendEvent delivers at once, so the cells
    // can be checked after the call, and data stays alive in the test for both events. The enter
    // is accepted even where the drop then does nothing.
    const auto dropAt = [&](const QPointF &at) {
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &drop);
    };
    notifier.clear();
    // The events go to the form, so the point has to be in the form's coordinates: from the grid's
    // viewport to the screen, and from there back into the form.
    dropAt(form->mapFromGlobal(QPointF(grid->viewport()->mapToGlobal(QPoint(5, 5)))));
    EXPECT_EQ(notifier.count(), 0u);
    // The first file in the cell dropped on, the next in a row added below.
    EXPECT_EQ(TextList().Cell(1, 1), Path(QStringLiteral("a.pdf")));
    // The row count includes the row added for the second file. Column 1 of row 1 takes a.pdf, and
    // b.pdf goes below it in row 2, the last of three.
    ASSERT_EQ(TextList().RowCount(), 3);
    EXPECT_EQ(TextList().Cell(1, 2), Path(QStringLiteral("b.pdf")));
    EXPECT_EQ(TLSaveList().Cell(1, 2), Path(QStringLiteral("b.pdf")));

    // Elsewhere on the window the drop does nothing.
    dropAt(QPointF(2, 2));
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(TextList().RowCount(), 3);
}

TEST_F(FileCommandsTest, AForeignJobOpensWhateverTheCaseOfItsExtension)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // Mixed case on purpose: the file has to be recognised as a foreign job by its extension and
    // not be refused as a damaged one.
    const QString foreign = Path(QStringLiteral("sign.JoB"));
    Write(foreign, "X\r\nV 1.2\r\n1.00\r\nh1\r\nh2\r\n100 50\r\n0 0\r\nh\r\nh\r\nh\r\nh\r\nh\r\n0\r\n1\r\n"
                   "0 0\r\n10 20\r\n5\r\nt4\r\n0 0\r\n30 1\r\nt7\r\nSIMPLEX\r\nt9\r\n0 0\r\nHELLO\r\n");
    const QByteArray before = Bytes(foreign);
    fileDialogs.choose(foreign);
    Trigger(*form, "OpenJob");
    EXPECT_EQ(CurrentJob->FileName, foreign);
    EXPECT_EQ(CurrentJob->Plate().Width, 10000);
    // Seven objects: the plate, the text HELLO as Items(1) and five more.
    ASSERT_EQ(CurrentJob->Count(), 1 + 1 + 5);
    EXPECT_EQ(CurrentJob->Items(1).Lines.value(0), QStringLiteral("HELLO"));

    // Saving it never writes a job file over the foreign one.
    CurrentJob->Saved = 0;
    Trigger(*form, "Speichern2");
    // The job carries the foreign file's name, so a plain save would overwrite it. The dialog
    // comes instead, and as nothing is queued for it, it is cancelled.
    EXPECT_EQ(fileDialogs.last().Name, QStringLiteral("SaveAsDialog1"));
    EXPECT_EQ(Bytes(foreign), before);
    CurrentJob->Saved = 1;
}

TEST_F(FileCommandsTest, ACancelledOpenStillDeletesGeneratedObjects)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    AddRectangle(*CurrentJob);
    CurrentJob->Items(2).Generated = 1;
    // With unsaved changes the save question would come before the open dialog; this keeps it out
    // of the test.
    CurrentJob->Saved = 1;
    Trigger(*form, "OpenTBXItem");
    EXPECT_EQ(fileDialogs.count(), 1u);
    // Of plate, rectangle and generated rectangle the last has gone, although the unanswered
    // dialog counted as cancelled.
    EXPECT_EQ(CurrentJob->Count(), 2);
    EXPECT_EQ(CurrentJob->Items(1).Generated, 0);
}

TEST_F(FileCommandsTest, DialogsStartInTheirFoldersOrTheCurrentOne)
{
    const QString other = Fixture(kCurrentFixture, QStringLiteral("elsewhere/job.qxf"));
    for (const bool useCurrentDir : {false, true}) {
        if (useCurrentDir)
            settings += "USECURRENTDIR=1\r\n";
        auto form = Start();
        ASSERT_TRUE(form);
        // Read right after the start, before any dialog has moved the current folder.
        const QString start = FileCommands->CurrentFolder;
        const QString jobs = ProgramOptions->DirJobs;
        const QString texts = ProgramOptions->DirText;
        fileDialogs.cancel();
        Trigger(*form, "SaveAsText");
        EXPECT_EQ(fileDialogs.last().InitialFolder, useCurrentDir ? start : texts);
        Trigger(*form, "OpenJob");
        // The first open dialog starts in the jobs folder even when the current folder is in
        // force. The text dialog shown before it does not use up this exception.
        EXPECT_EQ(fileDialogs.last().InitialFolder, jobs) << "the first dialog";
        fileDialogs.choose(other);
        Trigger(*form, "OpenJob");
        // The first of these two opens the job elsewhere and so moves the current folder. The
        // second is cancelled and serves only to record where it would have started.
        Trigger(*form, "OpenJob");
        EXPECT_EQ(fileDialogs.last().InitialFolder, useCurrentDir ? QFileInfo(other).absolutePath() : jobs);
        Trigger(*form, "SaveAsText");
        EXPECT_EQ(fileDialogs.last().InitialFolder, useCurrentDir ? QFileInfo(other).absolutePath() : texts);
        form.reset();
        // The window goes first, then the services, so that the next Start() builds everything
        // anew from the longer settings.
        ResetAllServices();
    }
}

TEST_F(FileCommandsTest, TheCommandLineOpensAJobOrReadsAMaterialFile)
{
    const QString job = Fixture(kCurrentFixture, QStringLiteral("cmd.qxf"));
    auto form = Start({job});
    ASSERT_TRUE(form);
    EXPECT_EQ(CurrentJob->FileName, job);
    EXPECT_EQ(CurrentJob->Count(), 11);
    // A job opened from the command line counts as the first file. The material file below does
    // not: there the flag stays true, as the job is still new and unnamed.
    EXPECT_FALSE(FileCommands->FirstFileDialog);
    form.reset();
    ResetAllServices();

    // A material template gives the open job its plate; the job stays unnamed.
    const QString material = Path(QStringLiteral("template.LQT"));
    Write(material, "[PRINTERLAYOUT]\r\nLABELWIDTH=4200\r\nLABELLENGTH=1700\r\n");
    form = Start({material});
    ASSERT_TRUE(form);
    EXPECT_EQ(CurrentJob->Plate().Width, 4200);
    EXPECT_EQ(CurrentJob->Plate().Height, 1700);
    EXPECT_EQ(CurrentJob->FileName, MessageText(90));
    EXPECT_TRUE(FileCommands->FirstFileDialog);
}

// A pipe, a link to /dev/zero or a huge sparse file named on the command
// line, as a job or as a material template, is refused with the message
// naming it, as when it is chosen in the open dialog; the job stays new.
TEST_F(FileCommandsTest, TheCommandLineRefusesWhatIsNoFileWithItsName)
{
    for (const test::HostileCase &c : test::kHostileCases) {
        for (const char *suffix : {"qxf", "LQT"}) {
            SCOPED_TRACE(std::string(c.name) + " " + suffix);
            // The path holds a blank and the case's name, so the message can be checked for
            // exactly this file.
            const QString path = Path(QStringLiteral("hostile %1.%2").arg(QLatin1String(c.name), QLatin1String(suffix)));
            test::HostileFile file(path, c.kind);
            ASSERT_TRUE(file.Made());
            // Cleared before Start() and not after it, because the message is raised while the
            // window starts.
            notifier.clear();
            QElapsedTimer clock;
            clock.start();
            auto form = Start({path});
            ASSERT_TRUE(form);
            EXPECT_LT(clock.elapsed(), test::kFaultMs) << "a FIFO holds the start until its watchdog lets go";
            notifier.expectOneNaming(path);
            EXPECT_EQ(CurrentJob->FileName, MessageText(90)) << "the job stays unnamed";
            EXPECT_EQ(CurrentJob->Count(), 1) << "the plate alone";
            // The next round starts the program again, so the window and the services have to be
            // gone by then.
            form.reset();
            ResetAllServices();
            QFile::remove(path);
        }
    }
}

TEST_F(FileCommandsTest, TheOpenDialogShowsAJobsHeaderAndChangesNothing)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // A job written with one set of values ...
    CurrentJob->JobInfo = QStringList{"Kunde A", "02.03.2024", "Acryl", "9,90", "Zeile 1", "Zeile 2"};
    CurrentJob->SurfaceColor = 0x0000FF;
    GraphGrid->StepX = 111;
    DefaultObject->Size = 500;
    SheetMatrix.SheetWidth = 30000;
    const QString file = Path(QStringLiteral("preview.qxf"));
    // SaveToFile is not given this path, so the job must carry it before the call.
    CurrentJob->FileName = file;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString()));
    QFile::copy(file, Path(QStringLiteral("UPPER.QXF")));
    Write(Path(QStringLiteral("other.job")), "x");

    // ... and the program in another state while the files are browsed.
    GraphGrid->StepX = 222;
    DefaultObject->Size = 900;
    SheetMatrix.SheetWidth = 40000;
    ProgramOptions->GridXSize = 333;
    TLSaveList().SetSize(5, 6);
    // Copies, not references: they have to keep the state from before the browsing while the
    // originals could change. saveList is a whole grid for the same reason.
    const QImage preview = JobPreviewImage;
    const TTextListGrid saveList = TLSaveList();
    CurrentJob->JobInfo[0] = QStringLiteral("open job");

    TExtOpenDialog dialog(form.get());
    // The window colour stands for an empty picture. The pixel at 35, 35 is compared with it
    // throughout this test.
    const QColor window = dialog.palette().color(QPalette::Window);
    for (const QString &name : {QStringLiteral("preview.qxf"), QStringLiteral("UPPER.QXF")}) {
        // The handler is called directly, as if the user had selected the file in the list.
        dialog.FormOpenDialogSelectionChange(Path(name));
        EXPECT_EQ(dialog.CustomerLabel->text(), QStringLiteral("Kunde A"));
        EXPECT_EQ(dialog.DateLabel->text(), QStringLiteral("02.03.2024"));
        EXPECT_EQ(dialog.MaterialLabel->text(), QStringLiteral("Acryl"));
        EXPECT_EQ(dialog.PriceLabel->text(), QStringLiteral("9,90"));
        // JobInfo holds customer, date, material and price in entries 0 to 3. The entries from 4
        // on are the comment, one line each.
        EXPECT_EQ(dialog.CommentMemo->toPlainText(), QStringLiteral("Zeile 1\nZeile 2"));
        EXPECT_NE(dialog.Picture().pixelColor(35, 35), window) << "the stored preview is shown";
    }
    // The file holds 111 and the program 222, so reading the header into the live grid would show
    // up here. The other values are set apart in the same way.
    EXPECT_EQ(GraphGrid->StepX, 222);
    EXPECT_EQ(DefaultObject->Size, 900);
    EXPECT_EQ(SheetMatrix.SheetWidth, 40000);
    EXPECT_EQ(ProgramOptions->GridXSize, 333);
    EXPECT_TRUE(TLSaveList() == saveList);
    EXPECT_EQ(JobPreviewImage, preview);
    EXPECT_EQ(CurrentJob->JobInfo.value(0), QStringLiteral("open job"));

    // Anything else shows "---" and no picture.
    for (const QString &name : {QStringLiteral("other.job"), QString()}) {
        // The empty name stands for the test's folder itself, as a selection can be a folder too.
        dialog.FormOpenDialogSelectionChange(name.isEmpty() ? root.path() : Path(name));
        for (QLabel *label : {dialog.CustomerLabel, dialog.DateLabel, dialog.MaterialLabel, dialog.PriceLabel})
            EXPECT_EQ(label->text(), QStringLiteral("---"));
        EXPECT_TRUE(dialog.CommentMemo->toPlainText().isEmpty());
        EXPECT_EQ(dialog.Picture().pixelColor(35, 35), window);
    }

    // Without "Vorschau" the labels fill and the picture stays empty.
    dialog.ShowPreviewCheckBox->click();
    dialog.FormOpenDialogSelectionChange(file);
    EXPECT_EQ(dialog.CustomerLabel->text(), QStringLiteral("Kunde A"));
    EXPECT_EQ(dialog.Picture().pixelColor(35, 35), window);
    // Ticking the box again brings the picture back without a new selection, so the dialog must
    // still know the last file.
    dialog.ShowPreviewCheckBox->click();
    EXPECT_NE(dialog.Picture().pixelColor(35, 35), window);
}

TEST_F(FileCommandsTest, TheSymbolOpenDialogShowsTheStoredPictureAndChangesNothing)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    CurrentJob->Items(1).Marked = 1;
    const QString upper = Path(QStringLiteral("a.BMS"));
    ASSERT_TRUE(SaveSymbol(upper));
    const QString lower = Path(QStringLiteral("b.bms"));
    ASSERT_TRUE(QFile::copy(upper, lower));
    QFile in(upper);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    // The picture is read straight from the file's bytes, as the reference for what the dialog
    // shows.
    const QImage stored = ReadSymbolData(bytes, true).Preview;
    ASSERT_FALSE(stored.isNull());
    Write(Path(QStringLiteral("c.txt")), "x");
    // Starts like a real symbol but breaks off after 300 bytes. It must count as no symbol instead
    // of showing half a picture.
    Write(Path(QStringLiteral("cut.bms")), bytes.left(300));

    // The state browsing must not touch.
    CurrentJob->Items(1).Marked = 1;
    TJobFileSources sources;
    sources.Header.MarkerBlock1 = QByteArray(28, '\0');
    // The complete job written to memory serves as a snapshot. Both writings use the same sources,
    // so a difference can come only from the job itself, in whichever field it lies.
    const QByteArray jobBefore = WriteJobFile(*CurrentJob, sources, JobVersion::Current, false);
    const QString versionBefore = CurrentJob->VersionTag;
    const QImage previewBefore = JobPreviewImage;

    TSymbolOpenDialogForm dialog(form.get());
    const QColor window = dialog.palette().color(QPalette::Window);
    EXPECT_TRUE(dialog.ShowPreviewCheckBox->isChecked());
    for (const QString &file : {upper, lower}) {
        dialog.SymbolOpenDialogSelectionChange(file);
        const QImage shown = dialog.Picture();
        ASSERT_EQ(shown.size(), QSize(76, 76));
        int differing = 0;
        for (int y = 0; y < 69; ++y)
            for (int x = 0; x < 69; ++x)
                differing += shown.pixelColor(x + 3, y + 3) != stored.pixelColor(x, y);
        // The picture sits 3 pixels in from the top left: stored pixel 0, 0 appears at 3, 3 and
        // the last one compared, 68, 68, at 71, 71. All 69 by 69 must match, while the rim at 1, 1
        // stays white.
        EXPECT_EQ(differing, 0) << file.toStdString();
        EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::white));
    }
    for (const char *other : {"c.txt", "missing.bms", "cut.bms"}) {
        dialog.SymbolOpenDialogSelectionChange(Path(QLatin1String(other)));
        for (const QPoint p : {QPoint(1, 1), QPoint(35, 35), QPoint(74, 74)})
            EXPECT_EQ(dialog.Picture().pixelColor(p), QColor(Qt::white)) << other;
    }
    // Without "Vorschau": the window colour for a symbol, white for anything else.
    dialog.ShowPreviewCheckBox->click();
    // The last selection was cut.bms, which is no symbol, so the picture stays white when the box
    // is cleared.
    EXPECT_EQ(dialog.Picture().pixelColor(35, 35), QColor(Qt::white));
    dialog.SymbolOpenDialogSelectionChange(lower);
    EXPECT_EQ(dialog.Picture().pixelColor(35, 35), window);
    dialog.SymbolOpenDialogSelectionChange(Path(QStringLiteral("c.txt")));
    EXPECT_EQ(dialog.Picture().pixelColor(35, 35), QColor(Qt::white));
    dialog.ShowPreviewCheckBox->click();
    dialog.SymbolOpenDialogSelectionChange(upper);
    // Pixel 34, 34 is the middle of the 69 pixels and lies at 37, 37 with the offset of 3. The box
    // is ticked again, so the stored picture covers the window colour.
    EXPECT_NE(dialog.Picture().pixelColor(3 + 34, 3 + 34), window);

    EXPECT_EQ(WriteJobFile(*CurrentJob, sources, JobVersion::Current, false), jobBefore);
    EXPECT_EQ(CurrentJob->VersionTag, versionBefore);
    EXPECT_EQ(CurrentJob->Items(1).Marked, 1);
    EXPECT_EQ(JobPreviewImage, previewBefore);
}

TEST_F(FileCommandsTest, TheStartDialogReturnsTheChoiceAndKeepsItsCheckBox)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TNewDialog dialog(LanguagePropertyDialog(), form.get());
    // Each button pairs with the number Execute() returns. The close button gives 2, the same as
    // reject() below.
    const std::pair<QAbstractButton *, int> buttons[] = {
        {dialog.NewTBXButton, 100}, {dialog.LayoutButton, 101},     {dialog.TextListButton, 102},
        {dialog.OpenButton, 103},   {dialog.OpenTemplateButton, 104}, {dialog.OpenLayoutButton, 105},
        {dialog.CloseButton, 2},
    };
    bool checkedWhenShown = true;
    for (const auto &[button, choice] : buttons) {
        // Execute() blocks until the dialog closes, so the click is queued first and runs inside
        // the dialog's own event loop. The binding is copied as button = button because a
        // structured binding cannot be captured by name before C++20.
        QTimer::singleShot(0, &dialog, [&, button = button] {
            checkedWhenShown = dialog.ShowStart->isChecked();
            // The box is ticked in every round because closing the dialog takes its state over
            // into the options.
            dialog.ShowStart->setChecked(true);
            button->click();
        });
        EXPECT_EQ(dialog.Execute(), choice);
    }
    // NEWDLG was off: unchecked when shown; checked, it is on and saved.
    ProgramOptions->NewDlg = false;
    QTimer::singleShot(0, &dialog, [&] {
        checkedWhenShown = dialog.ShowStart->isChecked();
        dialog.ShowStart->setChecked(true);
        dialog.reject();
    });
    EXPECT_EQ(dialog.Execute(), 2);
    // Read in the timer while the dialog was open. After the loop the box was still ticked, so
    // only Execute() setting it anew from NewDlg can give false.
    EXPECT_FALSE(checkedWhenShown);
    EXPECT_TRUE(ProgramOptions->NewDlg);
    // Even a rejected dialog keeps the box, and in the settings file too, not just in memory.
    EXPECT_TRUE(Bytes(UserSettingsFile()).contains("NEWDLG=1"));

    // The pictures carry the captions of the language in force.
    const auto image = [](const QPixmap &p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
    EXPECT_EQ(dialog.ChoiceCaption(0), LanguagePropertyDialog().GetText(710));
    // Both pictures are brought to the same pixel format first, so that only their content
    // decides. The expected one is drawn anew with the caption for choice 0.
    EXPECT_EQ(image(dialog.NewTBXButton->icon().pixmap(142, 142)),
              image(TNewDialog::ChoicePicture(0, LanguagePropertyDialog().GetText(710))));
}

// The choices' captions come from the language files in every language,
// not from a German and an English set.
TEST_F(FileCommandsTest, TheStartDialogsCaptionsAreInTheLanguageInForce)
{
    // The text numbers stand in the order of the six buttons below: numbers[i] is the caption of
    // buttons[i].
    const int numbers[] = {710, 678, 91526, 10060, 10061, 10062};
    // Reads the expected caption from the language file itself, with that language's code page,
    // and not through the table under test. A missing entry gives an empty string, which the loop
    // rejects.
    const auto fromFile = [](int language, int number) {
        const LanguageInfo &info = Languages[size_t(language)];
        const IniFile file(QStringLiteral(LUDEX_PROGRAM_DIR "/") + QLatin1String(info.fileName), info.codePage);
        return file.ReadString(QStringLiteral("GEN"), QString::number(number), {});
    };
    for (const int language : {4, 1, 3, 0}) {
        SCOPED_TRACE(language);
        // A table of its own for each language, so no main window is needed and the global one
        // stays as it is. Folder and language have to be set before the files are opened.
        TLanguagePropertyDialog store;
        store.PlainOptions().programFolder = QStringLiteral(LUDEX_PROGRAM_DIR);
        store.PlainOptions().languageIndex = language;
        store.OpenLanguageFiles();
        TNewDialog dialog(store);
        QToolButton *const buttons[] = {dialog.NewTBXButton, dialog.LayoutButton, dialog.TextListButton,
                                        dialog.OpenButton, dialog.OpenTemplateButton, dialog.OpenLayoutButton};
        for (int i = 0; i < 6; ++i) {
            const QString expected = fromFile(language, numbers[i]);
            ASSERT_FALSE(expected.isEmpty()) << numbers[i];
            EXPECT_EQ(buttons[i]->toolTip(), expected) << i;
        }
        if (language == 4) {
            // Captions written out here do not depend on the file reader that supplies the other
            // expectations, so a wrong file or language index would show.
            EXPECT_EQ(dialog.NewTBXButton->toolTip(), QStringLiteral("Plaque vierge"));
            EXPECT_EQ(dialog.TextListButton->toolTip(), QStringLiteral("Liste de textes"));
            EXPECT_EQ(dialog.OpenButton->toolTip(), QStringLiteral("Ouvrir un travail"));
        }
        if (language == 3)
            EXPECT_EQ(dialog.NewTBXButton->toolTip(), QStringLiteral("Pusta tabliczka"));
        const auto image = [](const QPixmap &p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
        EXPECT_EQ(image(dialog.OpenButton->icon().pixmap(142, 142)),
                  image(TNewDialog::ChoicePicture(3, fromFile(language, 10060))));
    }
}

TEST_F(FileCommandsTest, TheStartDialogsOpenChoicesOpenTheirFiles)
{
    int choice = 0;
    // The hook takes the place of the start dialog and returns the number its button would. choice
    // is captured by reference and declared before the form, so it outlives the window that may
    // still call the hook.
    ShellHooks.RunStartDialog = [&] { return choice; };
    auto form = Start();
    ASSERT_TRUE(form);
    choice = 103;
    Trigger(*form, "Neu2");
    // The count is 1 only after the first Neu2: while the program started, choice was 0 and no
    // file dialog came.
    ASSERT_EQ(fileDialogs.count(), 1u);
    EXPECT_TRUE(fileDialogs.last().Filter.endsWith(QStringLiteral("|Vision|*.job")));
    choice = 105;
    Trigger(*form, "Neu2");
    ASSERT_EQ(fileDialogs.count(), 2u);
    EXPECT_EQ(fileDialogs.last().Filter, MessageText(158));
}

// The symbol dialogs name their file type after the edition running: the
// earlier maker's edition its own product, every other this program; in
// each language.
struct SymbolTypeCase {
    const char *parameter; // the first parameter of the program
    int language;          // 1 English, 2 German
    const char *product;
    // The name that must not appear in the filter, in any mixture of upper and lower case.
    const char *other;
};

// GoogleTest finds this function through the parameter's namespace, so it has to stay beside the
// struct. Without it a failure would list the struct's raw bytes.
void PrintTo(const SymbolTypeCase &c, std::ostream *os)
{
    *os << (c.parameter[0] ? c.parameter : "no parameter") << (c.language == 2 ? " German" : " English");
}

class SymbolFileType : public FileCommandsTest, public ::testing::WithParamInterface<SymbolTypeCase> {};

TEST_P(SymbolFileType, TheSymbolDialogsNameTheEditionsOwnFiles)
{
    const SymbolTypeCase &c = GetParam();
    // Done before Start(), which reads the settings. For language 1 the text stays as it was.
    settings.replace("LANGUAGE=1", "LANGUAGE=" + QByteArray::number(c.language));
    // No parameter means an empty list, not a list with one empty string, which would count as an
    // argument.
    auto form = Start(c.parameter[0] ? QStringList{QLatin1String(c.parameter)} : QStringList{});
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob);
    CurrentJob->Items(1).Marked = 1;
    fileDialogs.choose(Path(QStringLiteral("mark.bms")));
    Trigger(*form, "SaveSymbolFileMenuItem");
    fileDialogs.choose(Path(QStringLiteral("mark.bms")));
    Trigger(*form, "OpenSymbolFileMenuItem");
    // The loop below starts at count() - 2, an unsigned number that would wrap round with fewer
    // than two requests.
    ASSERT_GE(fileDialogs.count(), 2u);
    const QString language = c.language == 2 ? QStringLiteral("Symbole") : QStringLiteral("symbols");
    for (std::size_t i = fileDialogs.count() - 2; i < fileDialogs.count(); ++i) {
        const TFileDialogRequest &asked = fileDialogs.requests().at(i);
        SCOPED_TRACE(asked.Name.toStdString());
        EXPECT_TRUE(asked.Filter.contains(QLatin1String(c.product))) << asked.Filter.toStdString();
        EXPECT_FALSE(asked.Filter.contains(QLatin1String(c.other), Qt::CaseInsensitive)) << asked.Filter.toStdString();
        EXPECT_TRUE(asked.Filter.contains(language)) << asked.Filter.toStdString();
        // A product name must not split the filter: it has to stay one entry that ends in its
        // pattern.
        EXPECT_EQ(FileDialogNameFilters(asked.Filter).size(), 1) << asked.Filter.toStdString();
        EXPECT_TRUE(asked.Filter.endsWith(QStringLiteral("|*.bms"))) << asked.Filter.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, SymbolFileType,
                         ::testing::Values(SymbolTypeCase{"", 1, "Ludex", "Brakmel"},
                                           SymbolTypeCase{"", 2, "Ludex", "Brakmel"},
                                           SymbolTypeCase{"OEM1", 1, "Ludex", "Brakmel"},
                                           SymbolTypeCase{"OEM2", 1, "Ludex", "Brakmel"},
                                           SymbolTypeCase{"OEM2", 2, "Ludex", "Brakmel"},
                                           SymbolTypeCase{"OEM0", 1, "Brakmel98", "Ludex"},
                                           SymbolTypeCase{"OEM0", 2, "Brakmel98", "Ludex"}),
                         [](const ::testing::TestParamInfo<SymbolTypeCase> &info) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ, so the empty parameter needs a word of its own. OEM0 with
                             // language 2 gives OEM0German.
                             return std::string(info.param.parameter[0] ? info.param.parameter : "NoParameter")
                                    + (info.param.language == 2 ? "German" : "English");
                         });

} // namespace

// The question before Open comes whenever the job on screen is not the one
// in its file: after an undo of a saved job's last step, and after a save
// that refused to write (a variable text holding more values than a job
// record keeps, from a long text list).
TEST_F(FileCommandsTest, AnUndoOrARefusedSaveAfterSavingAsksBeforeOpen)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString other = Fixture(kCurrentFixture, QStringLiteral("other.qxf"));
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a refused save" : "an undo");
        // The first round saves over its copy. Fixture replaces it, so the second round again
        // starts from the original eleven objects.
        fileDialogs.choose(Fixture(kCurrentFixture, QStringLiteral("job.qxf")));
        Trigger(*form, "OpenJob");
        ASSERT_EQ(CurrentJob->Count(), 11);
        // A step on the last object, then the menu's save.
        TBMObject &o = CurrentJob->Items(CurrentJob->Count() - 1);
        ObjectSelection->MarkObject(o);
        ObjectSelection->SaveUndo();
        const std::int32_t width = o.Width;
        o.Width /= 2;
        // Writing to Width directly does not go through a command that would mark the job as
        // changed, so the flag is cleared by hand.
        CurrentJob->Saved = 0;
        Trigger(*form, "Speichern2");
        // Both rounds depend on this state: the job is saved, and only the undo or the refused
        // save that follows may make it count as changed again.
        ASSERT_EQ(CurrentJob->Saved, 1);
        const QByteArray written = Bytes(CurrentJob->FileName);
        notifier.clear();
        if (refused) {
            // What a column-bound text takes from the list when drawn.
            o.Lines.clear();
            // 40000 lines exceed the 32767 the message names, so the save has to stop. Nothing
            // here clears Saved: the refused save itself must see to it that the question comes.
            for (int row = 1; row <= 40000; ++row)
                o.Lines << QString::number(row);
            Trigger(*form, "Speichern2");
            ASSERT_EQ(notifier.count(), 1u) << "the refusal is shown";
            EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("32767"))) << notifier.last().text.toStdString();
            EXPECT_EQ(Bytes(CurrentJob->FileName), written) << "the file stays as it was";
        } else {
            Trigger(*form, "UndoMenuItem");
            // The width is back to the value from before the save, while the file holds half of
            // it. Screen and file differ although the last save went through.
            EXPECT_EQ(CurrentJob->Items(CurrentJob->Count() - 1).Width, width) << "the step was undone";
        }
        // Open: the question comes; No opens the other job.
        notifier.clear();
        notifier.answer(MessageButton::No);
        fileDialogs.choose(other);
        Trigger(*form, "OpenJob");
        QStringList shown;
        for (const MessageBoxRequest &box : notifier.boxes())
            shown << box.text;
        // Counted among all boxes shown, because opening the other job brings messages of its own
        // after the question.
        EXPECT_EQ(shown.count(MessageText(41)), 1) << "the question before Open; shown: " << shown.join(u'|').toStdString();
        EXPECT_EQ(CurrentJob->FileName, other);
        EXPECT_EQ(CurrentJob->Saved, 1);
    }
}
