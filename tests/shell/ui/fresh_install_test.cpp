// A fresh install through the real main window: a settings file that holds
// only the language, the calculation window on the shipped material list,
// where the file dialogs keep what they remember, and the engraving output
// of the shipped machine to a file and to a serial port that is there or not.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include "i18n/language_table.h"
#include "settings/program_texts.h"
#include "machines/pty_far_end.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "platform/ini_file.h"
#include "production/calc_memo_dialog.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "shell/open_dialog.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

// Drives the real main window from a new user's state and checks where its files, dialogs and
// machine output end up. The tests get their window from Launch(), set up CurrentJob or
// ProgramOptions directly and then start the program's own action with RunCommand. A window that
// the action opens is handled by a callback, which has to be registered with OnModal before the
// command runs. Messages to the user are recorded in notifier, so it is cleared before an action
// whose messages are counted. The send tests share a fixture that prepares one small plate with an
// engraved rectangle.
QByteArray Contents(const QString &path)
{
    QFile f(path);
    // A file that is missing or cannot be opened reads as empty. A check that some text is present
    // then fails, while a check that it is absent passes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With LUDEX_SHOT_DIR set, the window is saved there as a picture.
void Shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The box the user would see for a recorded message, as a picture.
void ShotBox(const MessageBoxRequest &box, const QString &name)
{
    // Returning here spares a normal run the building of the box and the wait below.
    if (qEnvironmentVariable("LUDEX_SHOT_DIR").isEmpty())
        return;
    // Every icon other than Error is pictured as Information.
    QMessageBox shown(box.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information, box.caption,
                      box.text);
    // show() does not block as exec() would; the wait after it lets the event loop lay out the box
    // before it is grabbed.
    shown.show();
    QTest::qWait(50);
    Shot(&shown, name);
}

// Looks through all recorded boxes, not just the last one, and is false when there are none.
bool AnyBoxContains(const ScriptedNotifier &notifier, const QString &part)
{
    for (const MessageBoxRequest &box : notifier.boxes())
        if (box.text.contains(part))
            return true;
    return false;
}

using FreshInstall = ShippedStartTest;

TEST_F(FreshInstall, ASettingsFileWithOnlyTheLanguageStartsWithTheShippedFolders)
{
    // The file has to be in place before Launch(), which starts the program on it. It names no
    // folder, so the folders checked below cannot come from it.
    Write(UserSettingsFile(), "[PROGRAM]\r\nLANGUAGE=2\r\n");
    auto form = Launch();
    ASSERT_TRUE(form);
    // The start is through (its deferred part ran); what it queued besides has run.
    QCoreApplication::processEvents();
    // Just this one message is ruled out; others may appear at the start, and with no box at all
    // the loop passes.
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_NE(box.text, MessageText(251));
    EXPECT_TRUE(form->isVisible()) << "the program stays open";
    EXPECT_EQ(ProgramOptions->DirProgram, QDir::cleanPath(programDir));
    EXPECT_EQ(ProgramOptions->DirJobs, QDir(UserDataDir()).filePath(QStringLiteral("Jobs")));
    EXPECT_EQ(ProgramOptions->DirSend, QDir(UserDataDir()).filePath(QStringLiteral("Output")));
}

TEST_F(FreshInstall, TheCalculationWindowWorksOnTheShippedMaterialList)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    EXPECT_TRUE(QFileInfo(QDir(ResourceDir()).filePath(QStringLiteral("Ludex Materialliste V2.xlsx"))).isFile());
    TBMJob &job = *CurrentJob;
    // Lengths are in hundredths of a millimetre: the plate is 50 x 30 mm on material of 100 x 150
    // mm.
    job.Plate().Width = job.Plate().XR = 5000;
    job.Plate().Height = job.Plate().YR = 3000;
    job.PrinterLayout.MaterialWidth = 10000;
    job.PrinterLayout.MaterialLength = 15000;
    job.Materialcode = QStringLiteral("KS-GS");
    auto box = std::make_unique<TBMObject>();
    box->Kind = ObjectKind::Rectangle;
    box->XL = box->YL = 200;
    box->XR = 2200;
    box->YR = 1700;
    // Width and Height repeat what the corners say: 2200 - 200 = 2000 and 1700 - 200 = 1500.
    // Change them together.
    box->Width = 2000;
    box->Height = 1500;
    box->EngraveMode = 1;
    // The job takes the object over; box is empty from here on.
    job.AddObject(std::move(box));

    for (const int language : {GermanLanguage, EnglishLanguage}) {
        SCOPED_TRACE(language);
        // The chooser ignores the language it is handed and answers with the loop's, so the
        // language changes without a window being operated.
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        ASSERT_TRUE(LanguagePropertyDialog().SelectLanguage());
        // Cleared after the language change, so the count of zero at the end covers the
        // calculation window alone.
        notifier.clear();
        // The callback copies what it sees into these, and the checks run once the window is
        // closed. Their empty and zero starting values make the checks on code, plates and the
        // counts fail if the window never opened; an empty error alone would not show it.
        QString code, plates, error;
        int resources = 0, costRows = 0;
        OnModal<TCalcMemoDlg>([&](TCalcMemoDlg *w) {
            code = w->MEVMaterialCodeLabel->text();
            error = w->MaterialErrorLabel->text();
            // A table cell that was never filled has no item. The text then stays empty and the
            // comparison below fails instead of the test crashing.
            plates = w->MEVGrid->item(1, 1) ? w->MEVGrid->item(1, 1)->text() : QString();
            resources = w->MCResInUseComboBox->count();
            const QString suffix = language == GermanLanguage ? "de" : "en";
            Shot(w, QStringLiteral("calculation_fresh_%1").arg(suffix));
            // Only the picture needs the page in front; the values are read from the widgets
            // whichever page is showing.
            if (auto *pages = w->findChild<QTabWidget *>()) {
                pages->setCurrentWidget(w->MEVGrid->parentWidget());
                Shot(w, QStringLiteral("calculation_fresh_material_%1").arg(suffix));
            }
            // The rows are counted after this click, so costRows describes the grid as the
            // calculation leaves it.
            w->CalcRessourceButton->click();
            costRows = w->ProcessingEVGrid->rowCount();
            if (auto *pages = w->findChild<QTabWidget *>()) {
                pages->setCurrentWidget(w->ProcessingEVGrid->parentWidget());
                Shot(w, QStringLiteral("calculation_fresh_time_%1").arg(suffix));
            }
            // Ends the modal window, so that RunCommand can return and the checks can run.
            w->close();
        });
        form->RunCommand(QStringLiteral("PrintStatistics"));
        // The zero count below covers this too, but a failure here points straight at the material
        // list.
        EXPECT_FALSE(AnyBoxContains(notifier, QStringLiteral("Materialliste V2.xlsx")));
        EXPECT_TRUE(code.contains(QStringLiteral("KS-GS"))) << code.toStdString();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(plates, QStringLiteral("600.00 x 300.00 mm"));
        EXPECT_EQ(resources, 3); // engraving, cut-outs, the job's flat rate
        EXPECT_GE(costRows, 3);
        EXPECT_EQ(notifier.count(), 0u);
    }
}

// What the file dialogs remember goes into the settings folder, never into
// the desktop's configuration folder.
TEST_F(FreshInstall, TheFileDialogsKeepTheirMemoryInTheSettingsFolder)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    QTemporaryDir visited;
    ASSERT_TRUE(visited.isValid());
    // Used directly instead of the fixture's scripted dialogs, so that a real QFileDialog opens.
    TQtFileDialogService dialogs(form.get());
    TFileDialogRequest request;
    request.Kind = FileDialogKind::Save;
    request.Name = QStringLiteral("SendToFileDialog");
    request.Filter = QStringLiteral("PlotFile|*.plt");
    // The temporary folder's path is unique to this run, so finding it in a configuration file
    // shows that this dialog wrote it there.
    request.InitialFolder = visited.path();
    // Cancelled on purpose: the folder has to be remembered even when no file is chosen.
    OnModal<QFileDialog>([](QFileDialog *d) { d->reject(); });
    dialogs.Run(request);
    const QString own = QDir(SettingsDir).filePath(QStringLiteral("QtProject.conf"));
    EXPECT_TRUE(own.startsWith(configDir));
    EXPECT_TRUE(Contents(own).contains(visited.path().toUtf8())) << own.toStdString();
    const QString desktop = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                .filePath(QStringLiteral("QtProject.conf"));
    // Passes as well when the desktop has no such file, since Contents() then returns nothing.
    EXPECT_FALSE(Contents(desktop).contains(visited.path().toUtf8())) << desktop.toStdString();
}

// Whether the dialog's list shows the file, once the folder is read.
bool ListsFile(QFileDialog &dialog, const QString &name)
{
    // Found by the object name inside Qt's own dialog; a native system dialog has no such child,
    // and the answer is then false.
    auto *list = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    if (!list || !list->model())
        return false;
    // The dialog reads its folder in the background, so the rows are polled for up to 30 seconds.
    // The root index is fetched anew on each try because it belongs to the model's current state.
    return QTest::qWaitFor(
        [&] {
            QAbstractItemModel &m = *list->model();
            const QModelIndex folder = list->rootIndex();
            for (int r = 0; r < m.rowCount(folder); ++r)
                if (m.index(r, 0, folder).data().toString() == name)
                    return true;
            return false;
        },
        30000);
}

// The name typed into the dialog's name field, confirmed with Enter; a
// dialog that cannot take it is cancelled.
void TypeName(QFileDialog &dialog, const QString &name)
{
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // An open dialog would stop with a warning over a name it lacks.
    const bool missing = dialog.fileMode() == QFileDialog::ExistingFile && !dialog.directory().exists(name);
    // A name not yet on disk counts as missing only when an existing file is asked for; in a save
    // dialog it is the normal case. The dialog is rejected after the failure is noted, as leaving
    // it open would keep the command from returning.
    if (!edit || missing) {
        ADD_FAILURE() << (edit ? "no such file there" : "the dialog has no name field");
        dialog.reject();
        return;
    }
    edit->setFocus();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Symbols are the user's files: a new user's go into the data folder, the
// save and the open dialog start there, and the symbol saved is found.
TEST_F(FreshInstall, ASymbolSavedLandsInTheDataFolderAndOpenShowsItThere)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    const QString symbols = QDir(UserDataDir()).filePath(QStringLiteral("Symbols"));
    EXPECT_TRUE(QFileInfo(symbols).isDir()) << "made at the start";
    TBMJob &job = *CurrentJob;
    auto box = std::make_unique<TBMObject>();
    box->Kind = ObjectKind::Rectangle;
    box->XL = box->YL = 500;
    box->XR = 2500;
    box->YR = 1500;
    box->Width = 2000;
    box->Height = 1000;
    box->Marked = 1;
    job.AddObject(std::move(box));

    TQtFileDialogService dialogs(form.get());
    // The previous service is handed back here and must be put back before dialogs goes out of
    // scope, or the program would keep a pointer to a destroyed object. Avoid an ASSERT between
    // the two calls: it would return early and skip the restoring.
    TFileDialogService *scripted = SetFileDialogService(&dialogs);
    QString savedIn, openedIn;
    bool listed = false;
    OnModal<QFileDialog>([&](QFileDialog *d) {
        savedIn = d->directory().absolutePath();
        TypeName(*d, QStringLiteral("mark.bms"));
    });
    form->RunCommand(QStringLiteral("SaveSymbol"));
    EXPECT_EQ(savedIn, symbols);
    EXPECT_TRUE(QFileInfo(QDir(symbols).filePath(QStringLiteral("mark.bms"))).isFile());

    // Objects from this index on were added by opening the symbol; the rectangle drawn above lies
    // before it and is not counted.
    const int before = job.Count();
    OnModal<QFileDialog>([&](QFileDialog *d) {
        openedIn = d->directory().absolutePath();
        listed = ListsFile(*d, QStringLiteral("mark.bms"));
        TypeName(*d, QStringLiteral("mark.bms"));
    });
    form->RunCommand(QStringLiteral("OpenSymbol"));
    SetFileDialogService(scripted);
    EXPECT_EQ(openedIn, symbols);
    EXPECT_TRUE(listed) << "the open dialog lists the symbol";
    int inserted = 0;
    // Each match adds 1. Other kinds of object that come in with the symbol do not disturb the
    // count.
    for (int i = before; i < job.Count(); ++i)
        inserted += job.Items(i).FromSymbol && job.Items(i).Kind == ObjectKind::Rectangle;
    EXPECT_EQ(inserted, 1) << "the rectangle, from the symbol";
}

// Launches the program with one engraved rectangle on a plate and the output switched to
// engraving; the tests then choose the destination and call Print() once per language.
class FreshMachineSend : public FreshInstall {
protected:
    std::unique_ptr<TForm1> form;

    void SetUp() override
    {
        FreshInstall::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so it has to be asked for
        // here before going on.
        ASSERT_FALSE(HasFatalFailure());
        // A file name forced by an earlier test would skip the save window.
        ResetOutputState();
        form = Launch();
        ASSERT_TRUE(form);
        // The file test indexes the first machine without checking again.
        ASSERT_FALSE(ProgramOptions->MachineList.empty());
        TBMJob &job = *CurrentJob;
        job.Plate().Width = job.Plate().XR = 5000;
        job.Plate().Height = job.Plate().YR = 3000;
        // The material is exactly as large as the plate, 50 x 30 mm, so there is no room for a
        // second copy beside the first.
        job.PrinterLayout.MaterialWidth = 5000;
        job.PrinterLayout.MaterialLength = 3000;
        auto box = std::make_unique<TBMObject>();
        box->Kind = ObjectKind::Rectangle;
        box->XL = box->YL = 500;
        box->XR = 2500;
        box->YR = 1500;
        box->Width = 2000;
        box->Height = 1000;
        box->EngraveMode = 1;
        job.AddObject(std::move(box));
        auto *engraver = qobject_cast<QAbstractButton *>(form->Component(QStringLiteral("EngraverButton")));
        ASSERT_NE(engraver, nullptr);
        engraver->click();
        // Without this mode Print would not take the engraving path that the tests are about.
        ASSERT_EQ(job.OutputMode, OutputMode::Engraving);
    }
    void TearDown() override
    {
        // The window has to go before the base class takes down its surroundings; as a member it
        // would otherwise live until after TearDown().
        form.reset();
        FreshInstall::TearDown();
    }
    void Print(int language)
    {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        ASSERT_TRUE(LanguagePropertyDialog().SelectLanguage());
        // Comes after the language change and before the command, so the tests count the messages
        // of this one output.
        notifier.clear();
        form->RunCommand(QStringLiteral("Print"));
    }
    static QString Suffix(int language) { return language == GermanLanguage ? "de" : "en"; }
};

TEST_F(FreshMachineSend, ToAFileWithTheExtensionOfItsWindow)
{
    ProgramOptions->MachineList[0].SendToFile = true;
    for (const int language : {GermanLanguage, EnglishLanguage}) {
        SCOPED_TRACE(language);
        // Typed without an extension.
        const QString chosen = QDir(root.path()).filePath(QStringLiteral("plate-") + Suffix(language));
        // The answer is laid down before Print(), because the save window asks for it while the
        // command runs.
        fileDialogs.choose(chosen);
        Print(language);
        ASSERT_FALSE(fileDialogs.requests().empty());
        EXPECT_EQ(fileDialogs.requests().back().Filter, QStringLiteral("PlotFile|*.plt"));
        // For German the typed name plate-de has to become plate-de.plt. A file that was not
        // written reads as empty and fails here.
        EXPECT_TRUE(Contents(chosen + QStringLiteral(".plt")).startsWith(":")) << "written as .plt";
        EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral(".dat")));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.startsWith(Text(27701)));
        EXPECT_TRUE(notifier.last().text.contains(QDir::toNativeSeparators(chosen + QStringLiteral(".plt"))));
        ShotBox(notifier.last(), QStringLiteral("send_file_done_") + Suffix(language));
    }
}

TEST_F(FreshMachineSend, ToAnAbsentPortFailsAndNamesIt)
{
    // Nothing creates this path in the test's own folder, so opening it as a port has to fail.
    const QString absent = QDir(root.path()).filePath(QStringLiteral("ttyNothing"));
    ProgramOptions->Settings().WriteString(QStringLiteral("MACHINE"), QStringLiteral("COM1DEVICE"), absent);
    // The form in which messages name a port: the COM name, then the device behind it in brackets.
    const QString port = QStringLiteral("COM1 (%1)").arg(absent);
    for (const int language : {GermanLanguage, EnglishLanguage}) {
        SCOPED_TRACE(language);
        Print(language);
        ASSERT_EQ(notifier.count(), 1u) << "one failure, no next plate, no completion";
        EXPECT_TRUE(notifier.last().text.startsWith(Text(31))) << notifier.last().text.toStdString();
        EXPECT_TRUE(notifier.last().text.contains(port)) << notifier.last().text.toStdString();
        EXPECT_EQ(CurrentJob->PrintedCount, 0) << "nothing counted as produced";
        ShotBox(notifier.last(), QStringLiteral("send_absent_port_") + Suffix(language));
    }
}

TEST_F(FreshMachineSend, ToAPortThatIsThereNamesItBetweenPlatesAndWhenDone)
{
    // A pseudo-terminal plays the machine. It has to stay alive through both languages, as its
    // name is the device the program opens.
    PtyFarEnd far;
    ASSERT_FALSE(far.name.isEmpty());
    ProgramOptions->Settings().WriteString(QStringLiteral("MACHINE"), QStringLiteral("COM1DEVICE"), far.name);
    const QString port = QStringLiteral("COM1 (%1)").arg(far.name);
    ProgramOptions->CopyCount = 2; // two plates, one after the other
    for (const int language : {GermanLanguage, EnglishLanguage}) {
        SCOPED_TRACE(language);
        Print(language);
        QByteArray received;
        // Emptied in each round, so that the second language is judged by its own output.
        far.Drain(received);
        EXPECT_TRUE(received.startsWith(":")) << received.constData();
        // Two plates give one message between them and one at the end, so the first box is the
        // prompt for the next plate and the last the completion.
        ASSERT_EQ(notifier.count(), 2u);
        EXPECT_TRUE(notifier.boxes()[0].text.startsWith(Text(217))) << notifier.boxes()[0].text.toStdString();
        EXPECT_TRUE(notifier.boxes()[0].text.contains(port)) << notifier.boxes()[0].text.toStdString();
        EXPECT_TRUE(notifier.last().text.startsWith(Text(27701)));
        EXPECT_TRUE(notifier.last().text.contains(port)) << notifier.last().text.toStdString();
        ShotBox(notifier.boxes()[0], QStringLiteral("send_port_next_plate_") + Suffix(language));
        ShotBox(notifier.last(), QStringLiteral("send_port_done_") + Suffix(language));
        // Set again so that the second language also starts with two plates, whatever the first
        // run left in it.
        ProgramOptions->CopyCount = 2;
    }
}

} // namespace
} // namespace lx::test
