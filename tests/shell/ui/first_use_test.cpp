// What a new user meets first, through the real main window: the program
// lock and the standard keys.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QDirIterator>

#include <functional>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/password_hash.h"
#include "settings/app_password.h"
#include "settings/app_password_dialog.h"
#include "settings/app_password_option_dialog.h"
#include "render/screen_factors.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"
#include "shell/command_icons.h"
#include "shell/command_keys.h"
#include "shell/main_window_layout.h"
#include "shell/shell_state.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

// Adds a 1000 by 500 rectangle and returns a reference to the object the job now holds. With left
// 2000 and top 3000, XL, YL, XR and YR become 2000, 3000, 3000 and 3500, and UXL to UYR get the
// same four values. Saved is left alone, so a test that needs a changed job sets it to 0 itself.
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
    o->UXL = o->XL;
    o->UYL = o->YL;
    o->UXR = o->XR;
    o->UYR = o->YR;
    o->Marked = 1;
    // As if it had been there before the undo history began (a new object
    // would be taken away by the first undo).
    o->UndoChange = 0;
    // Taken before the move, because o is empty once the job has the object. The reference is good
    // for as long as the job keeps that object.
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

// Answers the modal windows as they come up, one step per window.
class ModalScript {
public:
    using Step = std::function<void(QWidget *)>;
    // The script must exist before the action that opens the windows is triggered: trigger() comes
    // back after the windows are dealt with, so the steps have to run from the timer inside the
    // window's own event loop.
    explicit ModalScript(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // A window already answered is left alone on later ticks. Once the steps are used up,
            // a further window gets no answer and stays open.
            if (!modal || modal == m_last || m_next >= m_steps.size())
                return;
            m_last = modal;
            // The index moves on before the step runs, so a step that returns early from an ASSERT
            // still counts as done. A step may close its window but must not destroy it, since its
            // visibility is read right afterwards.
            m_steps[m_next++](modal);
            // The same window may come back (the lock after a cancelled close).
            if (!modal->isVisible())
                m_last = nullptr;
        });
        m_timer.start(5);
    }
    // Number of steps started. Tests compare it with the number of windows they expect, which
    // catches a window that did not come up.
    std::size_t done() const { return m_next; }

private:
    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    QWidget *m_last = nullptr;
    // Declared last and therefore destroyed first: the ticks end before the steps and the index
    // they use are gone.
    QTimer m_timer;
};

// Splits the lock into two halves: Lock is called by the test body and Unlock from within a
// ModalScript step, while Lock is still waiting.
class FirstUseTest : public ShellTest {
protected:
    // Returns after the modal windows it brings up have closed, so a ModalScript has to be alive
    // around the call.
    void Lock(TForm1 &form) { form.Action(QStringLiteral("ActivatePasswordToolBar"))->trigger(); }

    // Static, so that steps without a captured fixture can call it. A failed ASSERT leaves this
    // helper alone; the calling step carries on.
    static void Unlock(QWidget *modal, const char *password)
    {
        auto *prompt = qobject_cast<TAppPasswordDlg *>(modal);
        ASSERT_NE(prompt, nullptr) << "expected the lock, got " << modal->objectName().toStdString();
        // setText replaces what an earlier attempt left in the field, so a second try does not
        // append to the first.
        prompt->PasswordEdit->setText(QLatin1String(password));
        prompt->OKButton->click();
    }
};

// Three passes over one form, each building on the password state the one before left behind.
// Every script sits in its own block, so its timer is gone before the next one starts.
TEST_F(FirstUseTest, TheLockAsksForANewPasswordFirst)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TAppPassword &password = ProgramOptions->AppPassword;
    // The whole test rests on this: with the default password still set, Lock first brings up the
    // password settings instead of the lock.
    ASSERT_TRUE(IsDefaultAppPassword(password));

    // Cancelled: nothing is locked, protection stays off.
    {
        ModalScript script({[](QWidget *modal) {
            auto *settings = qobject_cast<TAppPasswordOptionDlg *>(modal);
            ASSERT_NE(settings, nullptr);
            EXPECT_TRUE(settings->FirstPasswordLabel->isVisible());
            settings->CancelButton->click();
        }});
        Lock(*form);
        EXPECT_EQ(script.done(), 1u);
    }
    EXPECT_FALSE(password.ProtectionOn);
    EXPECT_TRUE(form->isVisible());

    // Chosen: the lock comes on with it; a wrong one keeps it, the new one opens it.
    {
        ModalScript script({[](QWidget *modal) {
                                auto *settings = qobject_cast<TAppPasswordOptionDlg *>(modal);
                                ASSERT_NE(settings, nullptr);
                                settings->NewPasswordEdit->setText(QStringLiteral("sesame"));
                                settings->OKButton->click();
                            },
                            [](QWidget *modal) {
                                // Both tries belong to one step. A wrong password leaves the same
                                // window open, and the script does not call a second step for a
                                // window it has just answered.
                                Unlock(modal, "947");
                                EXPECT_TRUE(modal->isVisible()) << "the shipped password no longer opens";
                                Unlock(modal, "sesame");
                            }});
        Lock(*form);
        EXPECT_EQ(script.done(), 2u);
    }
    EXPECT_TRUE(password.ProtectionOn);
    EXPECT_TRUE(form->isVisible());

    // From now on the lock comes at once (Shift+F11 as well).
    {
        ModalScript script({[](QWidget *modal) { Unlock(modal, "sesame"); }});
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The offscreen platform leaves the closed lock as the active window.
        QApplication::setActiveWindow(form.get());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_F11,
                        Qt::ShiftModifier);
        EXPECT_EQ(script.done(), 1u);
    }
}

TEST_F(FirstUseTest, EndingTheProgramFromTheLockAsksTheSaveQuestion)
{
    // Must be in the settings before Start. With a password of its own the program goes straight
    // to the lock, so the first step finds the lock and not the password settings.
    settings += "[APW]\r\nVAL=4711\r\n";
    auto form = Start();
    ASSERT_TRUE(form);
    AddMarkedRectangle(*CurrentJob, 1000, 1000);
    // Marks the job as changed; without it there would be nothing to ask about on closing.
    CurrentJob->Saved = 0;

    // Cancel at the save question: the program stays, locked, until the password.
    notifier.clear();
    // Given before Lock, because the question comes up while Lock is running. It goes through the
    // notifier and not through a modal window, so it takes no step of the script.
    notifier.answer(MessageButton::Cancel);
    {
        ModalScript script({[](QWidget *modal) {
                                ASSERT_TRUE(qobject_cast<TAppPasswordDlg *>(modal));
                                qobject_cast<TAppPasswordDlg *>(modal)->CloseLudexButton->click();
                            },
                            [](QWidget *modal) { Unlock(modal, "4711"); }});
        Lock(*form);
        EXPECT_EQ(script.done(), 2u);
    }
    // Has to hold before last() is read.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, MessageText(41));
    EXPECT_TRUE(form->isVisible());
    // One rectangle was added, yet the count is 2: the job starts with an object of its own. That
    // is also why the first added rectangle is Items(1) in the key test.
    EXPECT_EQ(CurrentJob->Count(), 2);

    // No at the save question: the program ends.
    notifier.answer(MessageButton::No);
    {
        ModalScript script({[](QWidget *modal) {
            qobject_cast<TAppPasswordDlg *>(modal)->CloseLudexButton->click();
        }});
        Lock(*form);
        EXPECT_EQ(script.done(), 1u);
    }
    // The notifier was not cleared in between: one question from the cancelled close plus one from
    // this close.
    EXPECT_EQ(notifier.count(), 2u);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(FirstUseTest, StandardKeysUndoSaveAndSelectAll)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Looks up the focus widget at each press, so the same helper reaches the window at first and
    // the search field once that has the focus.
    const auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, Qt::Key(key), mods);
    };
    AddMarkedRectangle(*CurrentJob, 2000, 3000);
    // Left unmarked so that the arrow key moves the first rectangle alone, while Ctrl+A later has
    // two to find.
    AddMarkedRectangle(*CurrentJob, 5000, 3000).Marked = 0;

    press(Qt::Key_Left);
    // One press of the arrow moves by 100: 2000 - 100 = 1900.
    EXPECT_EQ(CurrentJob->Items(1).XL, 1900);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(CurrentJob->Items(1).XL, 2000) << "Ctrl+Z undoes the move";

    // Starts from no marks, so the 2 below can come from Ctrl+A alone. The object the job started
    // with is not among them.
    ObjectSelection->UnmarkAll();
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ObjectSelection->CountMarked(), 2) << "Ctrl+A selects all";

    const QString file = QDir(root.path()).filePath(QStringLiteral("keys.qxf"));
    fileDialogs.choose(file);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(file)) << "Ctrl+S saves";
    // The job had no file name yet, so this first save went through the dialog. The count must
    // still be 1 after the second save.
    EXPECT_EQ(fileDialogs.count(), 1u);

    // Typing into a field keeps its own keys; saving still works from there.
    auto *search = qobject_cast<QLineEdit *>(form->Component(QStringLiteral("SearchForEdit")));
    ASSERT_TRUE(search);
    ProgramOptions->UseTextList = true;
    DrawingSurfaceActive = false;
    search->setFocus();
    ObjectSelection->UnmarkAll();
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ObjectSelection->CountMarked(), 0);
    // Without the removal the file of the first save would satisfy the check below even if the key
    // did nothing.
    QFile::remove(file);
    CurrentJob->Saved = 0;
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFileInfo::exists(file)) << "a named job is saved without a dialog";
    EXPECT_EQ(fileDialogs.count(), 1u);

    // The menus show the keys.
    EXPECT_EQ(form->Action(QStringLiteral("UndoMenuItem"))->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(form->Action(QStringLiteral("Speichern2"))->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(form->Action(QStringLiteral("SelectAllMenuItem"))->shortcut(), QKeySequence(QKeySequence::SelectAll));
    EXPECT_EQ(form->Action(QStringLiteral("OpenJob"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

// Every key of every action the window has (whoever added it), and every
// fixed key, belongs to one command only.
TEST_F(FirstUseTest, NoKeyIsBoundToTwoCommands)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QMap<QString, QString> commandOf; // key -> command
    QStringList clashes;
    // The same command may claim a key repeatedly, for instance from the key table and from its
    // menu item; a different command is a clash. The latest claimant is stored, so claims by A, B
    // and A again report two clashes.
    const auto claim = [&](const QKeySequence &key, const QString &command) {
        const QString k = key.toString(QKeySequence::PortableText);
        const auto it = commandOf.constFind(k);
        if (it != commandOf.constEnd() && it.value() != command)
            clashes << k + QStringLiteral(": ") + it.value() + QStringLiteral(" and ") + command;
        commandOf.insert(k, command);
    };
    // Maps component names to commands, so a menu item and a toolbar button for one command count
    // as one claimant.
    QMap<QString, QString> commandOfComponent;
    for (const TComponentSpec &c : MainWindowComponents())
        if (c.command)
            commandOfComponent.insert(QLatin1String(c.name), QLatin1String(c.command));
    for (const TFixedCommandKey &k : FixedCommandKeys())
        claim(QKeySequence(k.key), k.command ? QLatin1String(k.command) : QStringLiteral("(fixed key)"));
    // A standard key can have several bindings on a platform, and each of them is claimed.
    for (const TStandardCommandKey &k : StandardCommandKeys())
        for (const QKeySequence &key : QKeySequence::keyBindings(k.key))
            claim(key, QLatin1String(k.command));
    int shown = 0;
    for (QAction *action : form->findChildren<QAction *>()) {
        const QString command = commandOfComponent.value(action->objectName(), action->objectName());
        for (const QKeySequence &key : action->shortcuts()) {
            claim(key, command);
            ++shown;
        }
    }
    EXPECT_TRUE(clashes.isEmpty()) << clashes.join(QStringLiteral("\n")).toStdString();
    // Keeps the test from passing merely because no action with a shortcut was found.
    EXPECT_GE(shown, 8);
}

TEST_F(FirstUseTest, ZoomShowsScrollBarsAndSavingKeepsTheView)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddMarkedRectangle(*CurrentJob, 1000, 1000);
    AddMarkedRectangle(*CurrentJob, 1500, 1200);
    QCoreApplication::processEvents();
    auto *hScroll = qobject_cast<QScrollBar *>(form->Component(QStringLiteral("HorizontalScrollBar")));
    ASSERT_TRUE(hScroll);
    EXPECT_FALSE(hScroll->isVisible());
    const double fitted = ScreenFactors.ScaleFactor;

    form->Action(QStringLiteral("AllObjZoomTBXItem"))->trigger();
    EXPECT_GT(ScreenFactors.ScaleFactor, fitted);
    EXPECT_TRUE(hScroll->isVisible()) << "a plate larger than the window can be panned";
    EXPECT_EQ(ZoomHistoryDepth, 1);

    // Compared for exact equality after the saves: the view must be left untouched, not recomputed
    // to something close.
    const double zoomed = ScreenFactors.ScaleFactor;
    const int originX = ScreenFactors.OriginX;
    const QString file = QDir(root.path()).filePath(QStringLiteral("view.qxf"));
    fileDialogs.choose(file);
    form->Action(QStringLiteral("Speichern2"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));
    // Set back to 0 so that the 1 below proves the second save, which uses another control and the
    // name already known.
    CurrentJob->Saved = 0;
    form->Action(QStringLiteral("SaveTBXItem"))->trigger();
    EXPECT_EQ(CurrentJob->Saved, 1);
    EXPECT_EQ(ScreenFactors.ScaleFactor, zoomed) << "saving keeps the view";
    EXPECT_EQ(ScreenFactors.OriginX, originX);
    EXPECT_EQ(ZoomHistoryDepth, 1);
    EXPECT_TRUE(hScroll->isVisible());

    // Ctrl+G: the full-page preview empties the zoom history and fits the plate.
    notifier.clear();
    ObjectSelection->MarkAll();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_G,
                    Qt::ControlModifier);
    EXPECT_EQ(ZoomHistoryDepth, 0);
    EXPECT_LT(ScreenFactors.ScaleFactor, zoomed);
    EXPECT_FALSE(hScroll->isVisible());
    EXPECT_EQ(ObjectSelection->CountMarked(), 2) << "the preview keeps the selection";
}

TEST_F(FirstUseTest, TheTextListQuestionComesOnlyWithATextList)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // The text lists live for the program's run: a fresh one here.
    ResetTextList(TextList(), TTextListDefaults{});
    ResetTextList(TLSaveList(), TTextListDefaults{});
    AddMarkedRectangle(*CurrentJob, 1000, 1000);
    const QString plain = QDir(root.path()).filePath(QStringLiteral("plain.qxf"));
    fileDialogs.choose(plain);
    form->Action(QStringLiteral("Speichern2"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(plain));

    // Searches all boxes since the last clear, because the question need not be the last one
    // shown.
    const auto asked = [&] {
        for (const MessageBoxRequest &box : notifier.boxes())
            if (box.text == Text(32000))
                return true;
        return false;
    };
    notifier.clear();
    fileDialogs.choose(plain);
    form->Action(QStringLiteral("OpenJob"))->trigger();
    EXPECT_EQ(CurrentJob->FileName, plain);
    EXPECT_FALSE(asked()) << "a job without a text list";

    TextList().SetSize(3, 3);
    TextList().SetCell(1, 1, QStringLiteral("Room 101"));
    TLSaveList() = TextList();
    CurrentJob->Saved = 0;
    const QString withList = QDir(root.path()).filePath(QStringLiteral("list.qxf"));
    fileDialogs.choose(withList);
    // The job is already named plain.qxf, so a plain save would go there; saving under a new name
    // keeps the two files apart.
    form->Action(QStringLiteral("SaveAsJob"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(withList));
    // Both lists are emptied, so the cell text found at the end must have come from the file.
    ResetTextList(TextList(), TTextListDefaults{});
    ResetTextList(TLSaveList(), TTextListDefaults{});

    notifier.clear();
    notifier.answer(MessageButton::Yes);
    fileDialogs.choose(withList);
    form->Action(QStringLiteral("OpenJob"))->trigger();
    EXPECT_EQ(CurrentJob->FileName, withList);
    EXPECT_TRUE(asked()) << "a job with a text list";
    EXPECT_EQ(TextList().Cell(1, 1), QStringLiteral("Room 101"));
}

TEST_F(FirstUseTest, ARefusedFileIsToldInWordsWithTheReasonBelow)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString empty = QDir(root.path()).filePath(QStringLiteral("empty.qxf"));
    const QString garbage = QDir(root.path()).filePath(QStringLiteral("garbage.qxf"));
    Write(empty, "");
    Write(garbage, "This is a shopping list, not a job.\r\n");
    for (const QString &bad : {empty, garbage}) {
        // Cleared for each file, so the count and the last message belong to this round.
        notifier.clear();
        fileDialogs.choose(bad);
        form->Action(QStringLiteral("OpenJob"))->trigger();
        ASSERT_GE(notifier.count(), 1u) << bad.toStdString();
        const QString text = notifier.last().text;
        EXPECT_TRUE(text.startsWith(MessageText(5))) << text.toStdString();
        // Also guards the check above: startsWith is true for an empty text, so a missing message
        // would otherwise go unnoticed.
        EXPECT_TRUE(MessageText(5).contains(QStringLiteral("damaged"))) << MessageText(5).toStdString();
        // Blank lines are dropped, which leaves the message at index 0, the path at 1 and the
        // reason at 2.
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 3) << text.toStdString();
        EXPECT_EQ(lines[1], bad);
        EXPECT_TRUE(lines[2].startsWith(u'(')) << "the technical reason on a line of its own";
    }
}

// Every toolbar button has a picture and a tooltip; the table's commands
// show the theme's icon from the program folder, and no two commands of
// one toolbar look alike.
TEST_F(FirstUseTest, ToolbarButtonsShowTheThemeIconsAndNameThemselves)
{
    const QDir built(QStringLiteral(LUDEX_PROGRAM_DIR "/icons"));
    ASSERT_TRUE(built.exists(QStringLiteral("command_icons.tsv"))) << "the build copies the icon table";
    const QString icons = QDir(programDir).filePath(QStringLiteral("icons"));
    QDir().mkpath(icons);
    // QFile::copy does not create folders or overwrite files, hence the mkpath before it. The
    // icons must be in place before Start.
    for (const QString &file : built.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(built.filePath(file), QDir(icons).filePath(file)));
    TCommandIcons table;
    table.Load(icons);
    ASSERT_GT(table.Count(), 60);
    // Only the icons the table names are shipped.
    EXPECT_LE(built.entryList({QStringLiteral("*.svg")}, QDir::Files).size(), table.Count());

    auto form = Start();
    ASSERT_TRUE(form);
    int themed = 0;
    for (QToolBar *toolbar : form->findChildren<QToolBar *>()) {
        QMap<QString, QString> commandOfIcon;
        for (QAction *action : toolbar->actions()) {
            // Skips separators and embedded widgets of other classes. Comparing with a QByteArray
            // compares the characters of the class name, not two pointers.
            if (action->isSeparator() || !toolbar->widgetForAction(action)
                || toolbar->widgetForAction(action)->metaObject()->className() != QByteArray("QToolButton"))
                continue;
            const QString name = action->objectName();
            EXPECT_FALSE(action->icon().isNull()) << name.toStdString();
            EXPECT_FALSE(action->toolTip().trimmed().isEmpty()) << name.toStdString();
            const TComponentSpec *spec = FindMainWindowComponent(name.toLatin1().constData());
            const QString command = spec && spec->command ? QLatin1String(spec->command) : QString();
            const QString expected = table.IconName(name, command);
            // Also covers buttons the table does not name: an unset property reads as an empty
            // string, which equals the empty icon name.
            EXPECT_EQ(action->property("iconName").toString(), expected) << name.toStdString();
            if (expected.isEmpty())
                continue;
            ++themed;
            // Two buttons for the same command may share an icon; a button without a command
            // stands for itself under its own name.
            const QString key = command.isEmpty() ? name : command;
            const auto it = commandOfIcon.constFind(expected);
            // The message is put together on failure only, and then the iterator points to a real
            // entry, so reading its value is valid.
            EXPECT_TRUE(it == commandOfIcon.constEnd() || it.value() == key)
                << toolbar->objectName().toStdString() << ": " << expected.toStdString() << " for "
                << it.value().toStdString() << " and " << key.toStdString();
            commandOfIcon.insert(expected, key);
        }
    }
    EXPECT_GT(themed, 60);
}

} // namespace
