// The program's start, its main window and its shut-down, through the
// window as the user reaches it.
#include <QAbstractScrollArea>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QLineEdit>
#include <QSet>
#include <QApplication>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <stdexcept>

#include "editor/editor_state.h"
#include "editor/rotate_plate_window.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "render/paint_flags.h"
#include "settings/app_password_dialog.h"
#include "settings/program_option.h"
#include "settings/configuration_dialog.h"
#include "shell/edition.h"
#include "shell/main_window_layout.h"
#include "shell/main_window_texts.h"
#include "shell/shell_state.h"
#include "shell/text_applier_view.h"
#include "shell_fixture.h"
#include "support/time_bounds.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

// Drives the program through its main window: the start with its service order, printer check,
// edition parameter, start dialog and password, then closing, a new job, keys, language, rights,
// toolbars and the Edit menu. Settings, printers and hooks are set before Start(), which works
// from them, and scripted answers are queued before the action that asks. Services outlive a
// window, so a test that starts again after a successful start first destroys the form and then
// calls ResetAllServices(). This helper hands a marked 1000 x 500 rectangle over to the job and
// returns a reference taken before the pointer is moved.
TBMObject &AddMarkedRectangle(TBMJob &job, std::int32_t left, std::int32_t top)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Rectangle;
    o->XL = left;
    o->YL = top;
    o->XR = left + 1000;
    o->YR = top + 500;
    o->Width = 1000;
    o->Height = 500;
    o->Marked = 1;
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

} // namespace

TEST_F(ShellTest, ServicesComeIntoBeingInTheirOrder)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const std::vector<std::string> expected(ServiceCreationOrder.begin(), ServiceCreationOrder.end());
    // Comparing whole lists catches a service that is missing or made twice as well as one out of
    // order.
    EXPECT_EQ(created, expected);
    ASSERT_TRUE(CurrentJob);
    // The plate is itself an object of the job, so an empty job counts 1 and one drawn rectangle
    // makes it 2.
    EXPECT_EQ(CurrentJob->Count(), 1);
    EXPECT_EQ(CurrentJob->Plate().Kind, ObjectKind::Plate);
    EXPECT_EQ(CurrentJob->Saved, 1);
    EXPECT_EQ(OutputDeviceMask, 30);
    EXPECT_EQ(CurrentVersionTag, QStringLiteral("LUDEX/BM3.0/BUILD-408"));
}

TEST_F(ShellTest, WithoutAPrinterTheStartStopsAndClosingAsksNothing)
{
    struct Case {
        QStringList names;
        QString defaultName;
        int text;
        int caption;
    };
    // Two ways to be without a usable printer, each with its own text and caption: no printer at
    // all, and a printer but no default.
    const Case cases[] = {
        {{}, {}, 45002, 45003},
        {{QStringLiteral("Label printer")}, {}, 45004, 45005},
    };
    for (const Case &c : cases) {
        printers.names = c.names;
        printers.defaultName = c.defaultName;
        notifier.clear();
        created.clear();
        // The case before has left this flag set; without the reset the check below could pass on
        // the old value.
        StartupAborted = false;
        EXPECT_FALSE(Start());
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().text, Text(c.text));
        EXPECT_EQ(notifier.last().caption, Text(c.caption));
        EXPECT_FALSE(notifier.last().text.isEmpty());
        EXPECT_TRUE(created.empty()) << "no service is created";
        EXPECT_TRUE(StartupAborted);

        // A window made by hand after the stopped start: FormCreate() refuses, and closing it has
        // to go through without a question. The notifier is cleared in between, so the count
        // covers showing and closing alone.
        TForm1 form;
        EXPECT_FALSE(form.FormCreate());
        notifier.clear();
        form.show();
        EXPECT_TRUE(form.close());
        EXPECT_EQ(notifier.count(), 0u) << "no save question";
    }
}

TEST_F(ShellTest, EditionOem0HasItsCaptionAndEngravingMenuAndStartsNothing)
{
    // The start dialog is switched on here, so that a count of 0 below comes from the edition and
    // not from the setting.
    settings.replace("NEWDLG=0", "NEWDLG=1");
    int startDialogs = 0;
    int opened = 0;
    ShellHooks.RunStartDialog = [&] {
        ++startDialogs;
        return 2;
    };
    ShellHooks.OpenJobFile = [&](const QString &) { ++opened; };
    auto form = Start({QStringLiteral("OEM0")});
    ASSERT_TRUE(form);
    EXPECT_EQ(EditionState, 0);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("BRAKMEL LABEL 3.0 - ")));
    EXPECT_TRUE(form->Action(QStringLiteral("EngraveSubMenu"))->isVisible());
    EXPECT_TRUE(qobject_cast<QWidget *>(form->Component(QStringLiteral("MarkerButton")))->isHidden());
    // The deferred part of the start is over by now, which gives the two zero counts their
    // meaning; checked earlier, they would hold for any edition.
    EXPECT_TRUE(form->DeferredStartDone());
    EXPECT_EQ(startDialogs, 0);
    EXPECT_EQ(opened, 0);
}

TEST_F(ShellTest, OtherFirstParametersAreFileNames)
{
    const QString folder = QDir(root.path()).filePath(QStringLiteral("cwd"));
    QDir().mkpath(folder);
    const QString previous = QDir::currentPath();
    // The parameters are bare names, so they resolve against the working directory; the path
    // expected in the hook is the absolute one in this folder.
    QDir::setCurrent(folder);
    // The edition parameter has to match exactly: lower case "oem0" and the unlisted "OEM3" are
    // both taken as files, and the edition stays at 1.
    for (const char *parameter : {"oem0", "OEM3"}) {
        Write(QDir(folder).filePath(QLatin1String(parameter)), "x");
        QStringList opened;
        ShellHooks.OpenJobFile = [&](const QString &path) { opened << path; };
        auto form = Start({QLatin1String(parameter)});
        ASSERT_TRUE(form);
        EXPECT_EQ(EditionState, 1) << parameter;
        EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("LUDEX 2.70"))) << parameter;
        EXPECT_FALSE(form->Action(QStringLiteral("EngraveSubMenu"))->isVisible());
        EXPECT_FALSE(qobject_cast<QWidget *>(form->Component(QStringLiteral("MarkerButton")))->isHidden());
        EXPECT_EQ(opened, QStringList{QDir(folder).filePath(QLatin1String(parameter))}) << parameter;
        // The window goes before the services, and both go before the next round starts the
        // program anew.
        form.reset();
        ResetAllServices();
    }
    // A parameter naming no file opens nothing.
    int opened = 0;
    ShellHooks.OpenJobFile = [&](const QString &) { ++opened; };
    auto form = Start({QStringLiteral("no-such-file.qxf")});
    EXPECT_EQ(opened, 0);
    form.reset();
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    QDir::setCurrent(previous);
}

TEST_F(ShellTest, WithoutParameterTheStartDialogOpensOnceAfterTheWindowIsShown)
{
    settings.replace("NEWDLG=0", "NEWDLG=1");
    int startDialogs = 0;
    bool shownFirst = false;
    ShellHooks.RunStartDialog = [&] {
        ++startDialogs;
        // Noted inside the hook, because only at that moment can the order of window and dialog be
        // seen.
        shownFirst = Form1 && Form1->isVisible();
        return 2;
    };
    auto form = Start();
    ASSERT_TRUE(form);
    // Start() returns before the dialog is due; it comes once events are processed, so the test
    // waits for the hook's count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return startDialogs > 0; }, lx::test::kWaitMs));
    QCoreApplication::processEvents(); // whatever the start queued besides
    EXPECT_EQ(startDialogs, 1);
    EXPECT_TRUE(shownFirst);
    // The answer 2 leaves the start's job as it was: still under the name an unsaved job carries,
    // and with nothing to save.
    EXPECT_EQ(CurrentJob->FileName, MessageText(90));
    EXPECT_EQ(CurrentJob->Saved, 1);
}

TEST_F(ShellTest, ClosingWithUnsavedChanges)
{
    auto form = Start();
    ASSERT_TRUE(form);
    test::ScriptedFileDialogs &dialogs = fileDialogs;
    const QString target = QDir(root.path()).filePath(QStringLiteral("Schild.qxf"));

    // Cancel keeps the window and the changes.
    CurrentJob->Saved = 0;
    notifier.clear();
    notifier.answer(MessageButton::Cancel);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(41));
    EXPECT_EQ(notifier.last().icon, MessageIcon::Question);
    EXPECT_FALSE(MainWindowClosing);

    // Yes with a save that fails (its folder is missing) keeps the window too.
    dialogs.choose(QDir(root.path()).filePath(QStringLiteral("missing/Schild.qxf")));
    notifier.answer(MessageButton::Yes);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(notifier.last().icon, MessageIcon::Error);
    EXPECT_EQ(CurrentJob->FileName, MessageText(90)) << "the name asked for is not kept";

    // Yes saves under the name asked for, then closes.
    dialogs.choose(target);
    notifier.answer(MessageButton::Yes);
    // The third close completes: the second file dialog names a folder that exists, the job takes
    // over that name, and the closing flag that stayed false after the cancel is now set.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(dialogs.count(), 2u);
    EXPECT_TRUE(QFileInfo(target).isFile());
    EXPECT_EQ(CurrentJob->FileName, target);
    EXPECT_TRUE(MainWindowClosing);
}

TEST_F(ShellTest, ClosingAndAnsweringNoDiscards)
{
    auto form = Start();
    ASSERT_TRUE(form);
    test::ScriptedFileDialogs &dialogs = fileDialogs;
    CurrentJob->Saved = 0;
    notifier.answer(MessageButton::No);
    EXPECT_TRUE(form->close());
    // No file dialog may come up: No throws the changes away instead of asking for a name.
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ShellTest, NewJobCancelAfterTheSaveQuestionKeepsTheOpenJob)
{
    // The start dialog's choice: an empty plate.
    ShellHooks.RunStartDialog = [] { return 100; };
    auto form = Start();
    ASSERT_TRUE(form);
    // Adding an object marks the job as changed, as the assertion on Saved shows, so the save
    // question is due. The count is now 2, plate and rectangle.
    AddMarkedRectangle(*CurrentJob, 1000, 1000);
    CurrentJob->FileName = QStringLiteral("/jobs/open.qxf");
    ASSERT_EQ(CurrentJob->Saved, 0);

    notifier.answer(MessageButton::Cancel);
    // Neu2 and NeuButton are two actions for the same command; one is tried with Cancel, the other
    // with No.
    form->Action(QStringLiteral("Neu2"))->trigger();
    EXPECT_EQ(notifier.last().text, MessageText(41));
    EXPECT_EQ(CurrentJob->Count(), 2);
    EXPECT_EQ(CurrentJob->FileName, QStringLiteral("/jobs/open.qxf"));
    EXPECT_EQ(CurrentJob->Saved, 0);

    // No: the job is emptied and the plate dialog opens on the default plate
    // (the material layout that follows it is closed as well).
    notifier.answer(MessageButton::No);
    QString plateDialog;
    // trigger() doesn't return while a modal dialog is open, so the dialogs are closed from a
    // timer that fires inside their event loop. It repeats because a second dialog follows the
    // first.
    auto *poll = new QTimer(form.get());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&plateDialog] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // The first name is kept; the material layout closed afterwards must not overwrite it.
            if (plateDialog.isEmpty())
                plateDialog = modal->objectName();
            modal->close();
        }
    });
    poll->start();
    form->Action(QStringLiteral("NeuButton"))->trigger();
    poll->stop();
    EXPECT_EQ(plateDialog, QStringLiteral("PlateDialog"));
    EXPECT_EQ(CurrentJob->Count(), 1);
    EXPECT_EQ(CurrentJob->FileName, MessageText(90));
    EXPECT_EQ(CurrentJob->Saved, 1);
    EXPECT_EQ(qobject_cast<QLabel *>(form->Component(QStringLiteral("FileNameLabel")))->text(), MessageText(90));
}

TEST_F(ShellTest, ArrowKeysMoveTheSelection)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->activateWindow();
    // Without an active window there is no focus widget, and the keys would go to the form instead
    // of to where a user's keys arrive.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TBMObject &o = AddMarkedRectangle(*CurrentJob, 2000, 3000);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, key, mods);
    };
    // The plain steps are 100 across and 150 up or down, with Alt 500 and 700: XL goes 2000, 1900,
    // 2400 and YL 3000, 3150, 2450. The four sizes differ, so a step taken from the wrong axis
    // shows up.
    press(Qt::Key_Left);
    EXPECT_EQ(o.XL, 1900);
    press(Qt::Key_Down);
    EXPECT_EQ(o.YL, 3150);
    press(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(o.XL, 2400);
    press(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(o.YL, 2450);
    // Both edges have to move together; a changed width would mean the object was stretched.
    EXPECT_EQ(o.XR - o.XL, 1000);

    // Nothing moves while an output runs.
    PaintFlags.OutputRunning = true;
    press(Qt::Key_Left);
    EXPECT_EQ(o.XL, 2400);
    PaintFlags.OutputRunning = false;

    // With the text list shown, the keys belong to it until the surface is used.
    ProgramOptions->UseTextList = true;
    DrawingSurfaceActive = false;
    // Both flags count: with the list in use and the surface not active the key leaves XL at 2400,
    // and with the surface active the same key takes it to 2300.
    press(Qt::Key_Left);
    EXPECT_EQ(o.XL, 2400);
    DrawingSurfaceActive = true;
    press(Qt::Key_Left);
    EXPECT_EQ(o.XL, 2300);

    // The number pad moves by the large steps, with Ctrl by the small ones.
    press(Qt::Key_4, Qt::KeypadModifier);
    EXPECT_EQ(o.XL, 1800);
    press(Qt::Key_2, Qt::KeypadModifier | Qt::ControlModifier);
    EXPECT_EQ(o.YL, 2600);

    // A click into the text list gives it the arrow keys again.
    auto *grid = qobject_cast<QAbstractScrollArea *>(form->Component(QStringLiteral("TextList")));
    // A scroll area gets its mouse events through its viewport, so the click is sent there and not
    // to the grid itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton);
    EXPECT_FALSE(DrawingSurfaceActive);
    press(Qt::Key_Left);
    EXPECT_EQ(o.XL, 1800);
}

// Keys that an open menu, the menu bar walked after Alt or a field being
// typed into has do not reach the drawing: the marked object stays put.
TEST_F(ShellTest, KeysOfAnOpenMenuWalkTheMenuNotTheDrawing)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    TBMObject &o = AddMarkedRectangle(*CurrentJob, 2000, 3000);
    // Kept to show that none of the keys adds or removes an object either.
    const int objects = CurrentJob->Count();
    QWindow *const window = form->windowHandle();
    QMenuBar *const bar = form->menuBar();
    auto *const wizards = form->findChild<QMenu *>(QStringLiteral("WizardMenuItem"));
    ASSERT_TRUE(wizards);
    const QString title = wizards->title();
    const int amp = title.indexOf(u'&');
    ASSERT_GE(amp, 0) << title.toStdString();
    // The letter after the ampersand is the one that opens the menu with Alt. Qt::Key values for
    // letters are the codes of the capitals, hence toUpper().
    const auto mnemonic = Qt::Key(title.at(amp + 1).toUpper().unicode());
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Sent to the native window and not to a widget, so that Qt chooses the receiver as it
        // does for real keys: an open menu, the menu bar or the focus widget. A key sent straight
        // to a widget would bypass the routing under test.
        QTest::keyClick(window, key, mods);
    };
    // Two states take the keys away from the drawing: an open popup, and the menu bar holding the
    // focus with no menu open.
    const auto menuHasTheKeys = [&] {
        return QApplication::activePopupWidget() || QApplication::focusWidget() == bar;
    };

    const struct {
        const char *how;
        std::function<void()> open;
    } ways[] = {
        {"a click on the menu bar",
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(wizards->menuAction()).center()); }},
        {"Alt and the menu's letter", [&] { press(mnemonic, Qt::AltModifier); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        way.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == wizards; }));
        for (int i = 0; i < 6; ++i)
            press(Qt::Key_Down);
        // Proves that the keys did arrive in the menu; otherwise the unmoved object could simply
        // mean that they got lost.
        EXPECT_NE(wizards->activeAction(), nullptr) << "the menu has a highlighted item";
        press(Qt::Key_Left);
        press(Qt::Key_Right);
        // The drawing's other keys stay out of the menu too: the number pad's 2 moves down.
        press(Qt::Key_2, Qt::KeypadModifier);
        press(Qt::Key_8, Qt::KeypadModifier | Qt::ControlModifier);
        EXPECT_EQ(o.XL, 2000);
        EXPECT_EQ(o.YL, 3000);
        // Escape closes the menu; a menu bar left walking with the keys
        // takes the arrows as well, until a second Escape.
        press(Qt::Key_Escape);
        EXPECT_FALSE(wizards->isVisible());
        if (QApplication::focusWidget() == bar) {
            press(Qt::Key_Right);
            press(Qt::Key_Left);
            press(Qt::Key_Down);
            EXPECT_NE(QApplication::activePopupWidget(), nullptr) << "Down opens the menu";
        }
        // Bounded to three tries, so a menu that refuses to close fails the check below instead of
        // hanging the test.
        for (int i = 0; i < 3 && menuHasTheKeys(); ++i)
            press(Qt::Key_Escape);
        EXPECT_FALSE(menuHasTheKeys());
        EXPECT_EQ(o.XL, 2000);
        EXPECT_EQ(o.YL, 3000);
        EXPECT_EQ(CurrentJob->Count(), objects);
        // With no menu open the arrow keys nudge the object again.
        press(Qt::Key_Down);
        EXPECT_EQ(o.YL, 3150);
        press(Qt::Key_Up);
        EXPECT_EQ(o.YL, 3000);
    }

    // A field being typed into keeps its arrow keys.
    QLineEdit *field = nullptr;
    // The first field that could really be typed into: findChildren() also returns those on hidden
    // pages, and a hidden or disabled field can't take the focus.
    for (QLineEdit *edit : form->findChildren<QLineEdit *>())
        if (!field && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly())
            field = edit;
    ASSERT_TRUE(field);
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    press(Qt::Key_Left);
    press(Qt::Key_Down);
    EXPECT_EQ(o.XL, 2000);
    EXPECT_EQ(o.YL, 3000);
}

TEST_F(ShellTest, EveryComponentExistsUnderItsName)
{
    auto form = Start();
    ASSERT_TRUE(form);
    for (const TComponentSpec &c : MainWindowComponents()) {
        if (c.kind == ComponentKind::Separator)
            continue;
        QObject *component = form->Component(QLatin1String(c.name));
        ASSERT_NE(component, nullptr) << c.name;
        EXPECT_EQ(component->objectName(), QLatin1String(c.name));
        // Component() returns a plain QObject, so the type needs a check of its own: entries of
        // the two item kinds have to be actions, which the tests here trigger by name.
        if (c.kind == ComponentKind::Item || c.kind == ComponentKind::CheckItem) {
            EXPECT_NE(qobject_cast<QAction *>(component), nullptr) << c.name;
        }
    }
}

TEST_F(ShellTest, SwitchingTheLanguageChangesEveryCaption)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const auto lookup = [&](const char *name) { return form->Component(QLatin1String(name)); };
    auto *sortBox = qobject_cast<QComboBox *>(form->Component(QStringLiteral("SortPrintOutputComboBox")));
    auto *errors = qobject_cast<QComboBox *>(form->Component(QStringLiteral("ErrorListVariablePrintComboBox")));
    auto *search = qobject_cast<QLineEdit *>(form->Component(QStringLiteral("SearchForEdit")));

    // The value fields of the information bars show the job again once
    // the window has its new texts.
    const QSet<QString> values = {QStringLiteral("PlateSizeLabel"), QStringLiteral("LinesLabel"),
                                  QStringLiteral("ColLabel"), QStringLiteral("MultipleEngrave"),
                                  QStringLiteral("FileNameLabel"), QStringLiteral("MaterialLabel"),
                                  QStringLiteral("MaterialCommentLabel")};
    // Checks each caption against the text table in the current language and returns what is
    // shown, in table order. Index i therefore means the same component in the English list, the
    // German list and the assignment table. Value fields are collected but not compared.
    const auto shownTexts = [&] {
        QStringList texts;
        for (const TTextAssignment &a : MainWindowTextAssignments()) {
            const QString shown = ComponentText(lookup(a.component), a.property);
            // The counter tab's caption carries the job's print counter.
            const QString text = a.plain ? WithoutMnemonics(Text(a.number)) : Text(a.number);
            // With a print counter of 0 the expected caption is the text, a blank and "0".
            const QString expected = QLatin1String(a.component) == QLatin1String("CurrentCounterLabel")
                                         ? text + u' ' + QString::number(CurrentJob->PrintedCount)
                                         : text;
            if (!values.contains(QLatin1String(a.component))) {
                EXPECT_EQ(shown, expected) << a.component << " " << a.number;
            }
            texts << shown;
        }
        return texts;
    };
    const QStringList english = shownTexts();
    EXPECT_EQ(form->menuBar()->actions().first()->text(), QStringLiteral("&File"));

    // German through the language entry of the configuration.
    sortBox->setCurrentIndex(1);
    errors->addItem(QStringLiteral("Zeile 3: Layout fehlt"));
    search->setText(QStringLiteral("typed"));
    // The chooser takes the place of asking the user; its answer 1 selects German, as the menu
    // caption below confirms.
    LanguagePropertyDialog().SetLanguageChooser([](int) { return 1; });
    // The number of the language entry moves with the number of machines: with 3 of them it is
    // node 11.
    form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
    const QStringList german = shownTexts();
    EXPECT_EQ(form->menuBar()->actions().first()->text(), QStringLiteral("&Datei"));
    int changed = 0;
    for (int i = 0; i < english.size(); ++i) {
        const TTextAssignment &a = MainWindowTextAssignments()[std::size_t(i)];
        const int number = a.number;
        if (values.contains(QLatin1String(a.component)))
            continue;
        // An unchanged caption is allowed where both languages have the same text. Text() already
        // answers in German here, so a component the switch passed over differs from it and fails.
        if (english[i] != german[i]) {
            ++changed;
        } else {
            EXPECT_EQ(a.plain ? WithoutMnemonics(Text(number)) : Text(number), english[i])
                << "same text in both languages: " << number;
        }
    }
    // Guards against a switch that changed next to nothing, which the comparison alone might let
    // through.
    EXPECT_GT(changed, 300);
    EXPECT_EQ(qobject_cast<QLabel *>(form->Component(QStringLiteral("FileNameLabel")))->text(), MessageText(90));
    // The entries have to be replaced in place; appending the new texts would leave more than two.
    EXPECT_EQ(sortBox->count(), 2);
    // The copy order chosen is a value, not a text: it stays.
    EXPECT_EQ(sortBox->currentIndex(), 1);
    EXPECT_EQ(ProgramOptions->PrintSortMode, 1);
    EXPECT_EQ(sortBox->itemText(0), QStringLiteral("1,2,3   1,2,3   1,2,3"));
    // The German line added above is gone: the list is back to a single entry, its text in the new
    // language.
    EXPECT_EQ(errors->count(), 1);
    EXPECT_EQ(errors->currentText(), Text(20728));
    EXPECT_EQ(search->text(), Text(879));
    auto *drill = qobject_cast<QComboBox *>(form->Component(QStringLiteral("DrillTypeComboBox")));
    EXPECT_EQ(drill->count(), 3);
    EXPECT_EQ(drill->itemText(2), Text(692));

    // Right after the translation alone the value fields hold their texts.
    LanguagePropertyDialog().ApplyLanguage();
    for (const QString &value : values)
        EXPECT_EQ(ComponentText(form->Component(value), TextProperty::Caption),
                  Text(FindMainWindowComponent(value.toLatin1().constData())->captionText));

    // The text-number display puts each number in front.
    LanguagePropertyDialog().SetShowTextIds(true);
    LanguagePropertyDialog().ApplyLanguage();
    EXPECT_TRUE(form->Action(QStringLiteral("Neu2"))->text().startsWith(QStringLiteral("(545) ")));
    // The order samples are digits without a text number, so nothing is put in front of them.
    EXPECT_EQ(sortBox->itemText(0), QStringLiteral("1,2,3   1,2,3   1,2,3"));
}

TEST_F(ShellTest, AWindowMadeAfterALanguageSwitchShowsTheNewLanguage)
{
    // The plate-rotation notice is made when first asked for, not at the
    // start; made after a switch it must not show the start's language.
    auto form = Start();
    ASSERT_TRUE(form);
    // Taken before the switch, since Text() follows the current language from then on.
    const QString english = Text(15002);
    LanguagePropertyDialog().SetLanguageChooser([](int) { return 1; });
    form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
    // If both languages had the same text here, the checks below couldn't tell a stale window from
    // a translated one.
    ASSERT_NE(Text(15002), english);
    // The first call makes the window, so this has to come after the switch.
    TRotatePlateWin &rotate = RotatePlateWin(form.get());
    EXPECT_EQ(rotate.windowTitle(), Text(15001));
    EXPECT_EQ(rotate.findChild<QLabel *>(QStringLiteral("Label1"))->text(), Text(15002));
    EXPECT_EQ(rotate.findChild<QPushButton *>(QStringLiteral("OKButton"))->text(), Text(178));
    // Made, it follows the next switch like the windows made at the start.
    LanguagePropertyDialog().SetLanguageChooser([](int) { return 0; });
    form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
    EXPECT_EQ(rotate.findChild<QLabel *>(QStringLiteral("Label1"))->text(), english);
}

TEST_F(ShellTest, RightsGateEveryRouteToACommand)
{
    // Written before the start so that the rights are in place when the window comes up. Both
    // rights are withdrawn: one covers the plate settings, the other the three import actions.
    Write(QDir(configDir).filePath(QStringLiteral("UsrMan.ini")), "[AllRights]\r\nPlateOptions=0\r\nImport=0\r\n");
    auto form = Start();
    ASSERT_TRUE(form);
    for (const char *route : {"PlateSettingsMenuItem", "ImportItem", "ImportTBXItem", "SM_ImportItem"}) {
        notifier.clear();
        // No timer is waiting to close a dialog here: the refusal has to come before a modal
        // window opens, or trigger() would not return.
        form->Action(QLatin1String(route))->trigger();
        ASSERT_EQ(notifier.count(), 1u) << route;
        EXPECT_EQ(notifier.last().text, MessageText(225)) << route;
        EXPECT_EQ(notifier.last().icon, MessageIcon::Error) << route;
    }
    // The double-click on the plate size opens the plate dialog too.
    notifier.clear();
    // This route starts at a label and not at an action, so it shows that the right is checked for
    // the mouse as well.
    QTest::mouseDClick(qobject_cast<QWidget *>(form->Component(QStringLiteral("PlateSizeLabel"))), Qt::LeftButton);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(225));

    // A command without a right reaches its window, or says it is not there yet.
    notifier.clear();
    QString opened;
    // Queued before the trigger because the dialog blocks it: the timer fires in the dialog's own
    // event loop, notes its name and closes it. Queued afterwards, it would never get its turn.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            modal->close();
        }
    });
    form->Action(QStringLiteral("Anzeige1"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("DisplaySetupWin"));
    EXPECT_EQ(notifier.count(), 0u);
    // The settings windows behind the Options menu and the toolbars.
    const std::pair<const char *, const char *> windows[] = {
        {"ObjectSettings", "StandardWin"},        {"GitterMenuItem", "EditOptWin"},
        {"Parameter", "GravParaWin"},              {"EngraveParamterTXBItem", "GravParaWin"},
        {"LaserParameterItem", "Laserparameter"}, {"Konfirguration1", "PrgConfigDialog"},
        {"ControlPrinterTBXItem", "ControlPrinterDlg"}};
    for (const auto &[route, window] : windows) {
        // Two neighbouring rows expect GravParaWin; without clearing, the second would pass on the
        // name left by the first even if nothing opened.
        opened.clear();
        QTimer::singleShot(0, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                opened = modal->objectName();
                modal->close();
            }
        });
        form->Action(QLatin1String(route))->trigger();
        EXPECT_EQ(opened, QLatin1String(window)) << route;
    }
    EXPECT_EQ(notifier.count(), 0u);
    opened.clear();
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            modal->close();
        }
    });
    // The command is run by its name here, without an action in between.
    form->RunCommand(QStringLiteral("PrintAreaOffset"));
    EXPECT_EQ(opened, QStringLiteral("PrinterXYOffsetDlg"));
    // The printer information opens without blocking.
    form->Action(QStringLiteral("GetPrinterInfoTBXItem"))->trigger();
    EXPECT_EQ(notifier.count(), 0u);
    // trigger() returns with the window still open, so it is looked up and closed here and not
    // from a timer.
    QWidget *info = form->findChild<QWidget *>(QStringLiteral("PrinterInfoWin"));
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isVisible());
    info->close();
    // A command whose window is not built yet says so.
    form->RunCommand(QStringLiteral("NotBuiltYet"), QStringLiteral("Später"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.startsWith(Text(90000)));
}

TEST_F(ShellTest, ToolbarPopupShowsAndTogglesTheToolbars)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QToolBar *mirror = form->Toolbar(QStringLiteral("MirrorToolbar"));
    QAction *item = form->Action(QStringLiteral("TBItem19"));
    mirror->hide();
    // The check marks are brought up to date when the popup is about to show. Emitting the signal
    // does that without opening the menu, and the toolbar was hidden directly, so the mark has to
    // come from its real state.
    emit form->PopupMenu(QStringLiteral("TBPopupMenu1"))->aboutToShow();
    EXPECT_FALSE(item->isChecked());
    // Triggering the entry turns both around: the toolbar comes back and the mark follows.
    item->trigger();
    EXPECT_FALSE(mirror->isHidden());
    EXPECT_TRUE(item->isChecked());
}

TEST_F(ShellTest, ToolbarPositionsSurviveARestart)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->addToolBar(Qt::BottomToolBarArea, form->Toolbar(QStringLiteral("EditToolbar")));
    form->Toolbar(QStringLiteral("Toolbar974"))->hide();
    QCoreApplication::processEvents();
    // Saved while the first window still stands with its changed toolbars; window and services
    // then go, so what the second start shows can come only from the stored settings.
    ProgramOptions->SaveSettings();
    form.reset();
    ResetAllServices();

    // The list begins with the program's name, as argv does, so this start has no parameter.
    std::unique_ptr<TForm1> again = StartProgram({QStringLiteral("ludex")});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->toolBarArea(again->Toolbar(QStringLiteral("EditToolbar"))), Qt::BottomToolBarArea);
    EXPECT_TRUE(again->Toolbar(QStringLiteral("Toolbar974"))->isHidden());
    // Toolbars that nobody touched have to keep their places too: restoring the two changed ones
    // must not disturb the rest.
    EXPECT_FALSE(again->Toolbar(QStringLiteral("DefaultToolbar"))->isHidden());
    EXPECT_EQ(again->toolBarArea(again->Toolbar(QStringLiteral("Toolbar972"))), Qt::RightToolBarArea);
}

TEST_F(ShellTest, TheApplicationPasswordComesBeforeACommandLineFile)
{
    settings += "[APW]\r\nAC=1\r\n";
    const QString file = QDir(root.path()).filePath(QStringLiteral("plate.qxf"));
    Write(file, "x");
    // Refusing comes first, then the right password, each with a fresh program on the same
    // settings.
    for (const bool rightPassword : {false, true}) {
        bool asked = false;
        bool openedAfterAsking = false;
        int opened = 0;
        ShellHooks.OpenJobFile = [&](const QString &) {
            ++opened;
            // Recorded at the moment of opening; looking at both flags afterwards would not show
            // which came first.
            openedAfterAsking = asked;
        };
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<TAppPasswordDlg *>(QApplication::activeModalWidget());
            // The timer keeps firing until the dialog is there, and the cast yields null for no
            // modal window or a different one. Once answered, later ticks do nothing.
            if (!dialog || asked)
                return;
            asked = true;
            if (rightPassword) {
                dialog->PasswordEdit->setText(QStringLiteral("947"));
                dialog->OKButton->click();
            } else {
                dialog->CloseLudexButton->click();
            }
        });
        answer.start(5);
        auto form = Start({file});
        ASSERT_TRUE(form);
        // What ends the wait depends on the answer: with the right password the file is opened,
        // otherwise the window disappears.
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked && (rightPassword ? opened > 0 : !form->isVisible()); }, lx::test::kWaitMs));
        // Lets anything still queued run, so that a late or second opening shows up in the counts
        // below.
        QCoreApplication::processEvents();
        EXPECT_TRUE(asked);
        if (rightPassword) {
            EXPECT_EQ(opened, 1);
            EXPECT_TRUE(openedAfterAsking);
            EXPECT_TRUE(form->isVisible());
        } else {
            EXPECT_EQ(opened, 0);
            EXPECT_FALSE(form->isVisible());
        }
        form.reset();
        ResetAllServices();
    }
}

TEST_F(ShellTest, EditMenuEnablesUndoAndPasteByWhatThereIs)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // Plain text on the system clipboard is nothing the drawing can paste, so the entry has to
    // stay disabled even though the clipboard isn't empty.
    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    QMenu *edit = form->findChild<QMenu *>(QStringLiteral("EditMenuItem"));
    ASSERT_TRUE(edit);
    // The entries are enabled or disabled when the menu is about to show, so the signal is emitted
    // by hand, and again after the state has changed.
    emit edit->aboutToShow();
    EXPECT_FALSE(form->Action(QStringLiteral("UndoMenuItem"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("InsertMenuItem"))->isEnabled());

    AddMarkedRectangle(*CurrentJob, 0, 0);
    ObjectSelection->SaveUndo();
    // The system clipboard still holds the text, so it is the object in the internal clipboard
    // that enables pasting.
    InternalClipboard->Add(std::make_unique<TBMObject>());
    emit edit->aboutToShow();
    EXPECT_TRUE(form->Action(QStringLiteral("UndoMenuItem"))->isEnabled());
    EXPECT_TRUE(form->Action(QStringLiteral("InsertMenuItem"))->isEnabled());
}
