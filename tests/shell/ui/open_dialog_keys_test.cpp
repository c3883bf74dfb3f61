// The open dialogs the program keeps for its whole run, used as a user uses
// them: the name typed while the field's completer shows its list, then
// Enter. When the dialog has gone, nothing of it stays on the screen and
// the next key acts in the main window.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QWindow>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "files/job_file.h"
#include "files/symbol_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "shell_fixture.h"
#include "support/time_bounds.h"

namespace lx::test {
namespace {

class OpenDialogKeys : public ShellTest {
protected:
    std::unique_ptr<TForm1> form;
    QString folder;

    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The program's own dialogs, not the test's script.
        SetFileDialogService(nullptr);
        form = Start();
        ASSERT_TRUE(form);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        folder = QDir(root.path()).filePath(QStringLiteral("files"));
        ASSERT_TRUE(QDir().mkpath(folder));
    }
    void TearDown() override
    {
        form.reset();
        ShellTest::TearDown();
    }

    static void AddRectangle(TBMJob &job, std::int32_t at)
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Rectangle;
        o->XL = o->YL = at;
        o->XR = o->YR = at + 1000;
        o->Width = o->Height = 1000;
        job.AddObject(std::move(o));
    }

    // Two jobs of two rectangles and two symbols of one, so that the first
    // letters of their names match more than one file.
    void WriteFiles()
    {
        for (const char *name : {"Schild Eins.qxf", "Schild Zwei.qxf"}) {
            TBMJob job;
            auto plate = std::make_unique<TBMObject>();
            plate->Kind = ObjectKind::Plate;
            plate->Width = plate->XR = 10000;
            plate->Height = plate->YR = 5000;
            job.AddObject(std::move(plate));
            AddRectangle(job, 500);
            AddRectangle(job, 2500);
            job.FileName = QDir(folder).filePath(QLatin1String(name));
            QString error;
            ASSERT_TRUE(SaveToFile(job, QString(), &error)) << error.toStdString();
        }
        AddRectangle(*CurrentJob, 500);
        ObjectSelection->MarkObject(CurrentJob->Items(CurrentJob->Count() - 1));
        for (const char *name : {"Zeichen Eins.bms", "Zeichen Zwei.bms"})
            ASSERT_TRUE(SaveSymbol(QDir(folder).filePath(QLatin1String(name))));
        ObjectSelection->UnmarkAll();
        CurrentJob->DeleteObject(CurrentJob->Count() - 1);
        CurrentJob->Saved = 1;
    }
};

// A key as the user types it: to the window that has the keys, and there
// to the open popup if one is shown.
bool TypeKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWindow *keys = QGuiApplication::focusWindow();
    if (!keys || !keys->isVisible()) {
        ADD_FAILURE() << "nobody has the keys";
        return false;
    }
    QTest::keyClick(keys, key, mods);
    return true;
}

bool TypeText(const QString &text)
{
    for (const QChar c : text) {
        QWindow *keys = QGuiApplication::focusWindow();
        if (!keys || !keys->isVisible()) {
            ADD_FAILURE() << "nobody has the keys";
            return false;
        }
        QTest::keyClick(keys, c.toLatin1());
    }
    return true;
}

// Every completer's list the file dialogs made, shown or not.
std::vector<QAbstractItemView *> CompleterLists()
{
    std::vector<QAbstractItemView *> lists;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(top))
            for (QCompleter *completer : dialog->findChildren<QCompleter *>())
                lists.push_back(completer->popup());
    return lists;
}

bool AnyCompleterListShown()
{
    for (QAbstractItemView *list : CompleterLists())
        if (list->isVisible())
            return true;
    return false;
}

TEST_F(OpenDialogKeys, AfterANameTypedWithTheCompletersListTheKeysActInTheMainWindow)
{
    ASSERT_NO_FATAL_FAILURE(WriteFiles());
    const struct {
        const char *item;  // File > Open > ...
        const char *start; // typed until the list shows
        const char *rest;  // typed with the list shown, then Enter
        bool replaces;     // the job (two rectangles) or the symbol added
    } cases[] = {
        {"OpenJob", "Schi", "ld Eins.qxf", true},
        {"OpenSymbolFileMenuItem", "Zei", "chen Eins.bms", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        bool listShown = false;
        QString typed;
        const auto type = [&](QFileDialog *d) {
            d->setDirectory(folder);
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *files = d->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            ASSERT_TRUE(name && files && name->completer());
            // The folder is read in the background: the list follows the
            // letters once its files are known.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return d->isActiveWindow() && name->hasFocus() && files->model()->rowCount(files->rootIndex()) >= 2; },
                kWaitMs));
            ASSERT_TRUE(TypeText(QLatin1String(c.start)));
            listShown = QTest::qWaitFor([&] { return name->completer()->popup()->isVisible(); }, kWaitMs);
            ASSERT_TRUE(listShown) << "the completer's list did not show";
            ASSERT_TRUE(TypeText(QLatin1String(c.rest)));
            typed = name->text();
            ASSERT_TRUE(name->completer()->popup()->isVisible());
            ASSERT_TRUE(TypeKey(Qt::Key_Return));
        };
        OnModal<QFileDialog>([&](QFileDialog *d) {
            type(d);
            // A step that failed leaves no dialog waiting.
            if (d->isVisible())
                d->reject();
        });
        const int before = CurrentJob->Count();
        form->Action(QLatin1String(c.item))->trigger();
        ASSERT_TRUE(listShown);
        ASSERT_EQ(typed, QLatin1String(c.start) + QLatin1String(c.rest));
        const int objects = CurrentJob->Count();
        if (c.replaces)
            ASSERT_EQ(objects, 3) << "the job was not opened";
        else
            ASSERT_GT(objects, before) << "the symbol was not added";

        // Nothing of the dialog stays up, at once and after the messages ran.
        EXPECT_FALSE(AnyCompleterListShown());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        ASSERT_TRUE(RunQueuedEvents());
        EXPECT_FALSE(AnyCompleterListShown());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

        // Delete on a selected object acts in the main window.
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkObject(CurrentJob->Items(1));
        ObjectSelection->RecalcBounds();
        EXPECT_EQ(QGuiApplication::focusWindow(), form->windowHandle());
        ASSERT_TRUE(TypeKey(Qt::Key_Delete));
        EXPECT_EQ(CurrentJob->Count(), objects - 1) << "Delete did not reach the main window";
        CurrentJob->Saved = 1;
    }
}

} // namespace
} // namespace lx::test
