// Long work through the main window shows the shared progress window: it
// is drawn and answers while the work runs, the main window keeps painting,
// and Cancel or Escape stops what may be stopped.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "import/import_filter_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/progress_window.h"
#include "shell_fixture.h"
#include "support/time_bounds.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

// The progress window as a user sees it: how often it opened, with which
// action, and whether its Cancel button was ever drawn.
class ProgressWatch : public QObject {
public:
    int shown = 0;
    // Counts paint events of the button itself, so 0 means that it was never drawn, even though
    // the button exists.
    int cancelPaints = 0;
    QStringList actions;
    QStringList cancelTexts;

    // A filter on the application sees the events of every widget, so the progress window need not
    // exist yet when the watch is made.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }

    static TSendProgressWin *Visible()
    {
        // The window can still exist while hidden, so being visible is what counts. Null means
        // that none is on screen.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TSendProgressWin *>(w); p && p->isVisible())
                return p;
        return nullptr;
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The filter runs before the window handles the event, so the texts noted are those set
        // before the window was shown.
        if (e->type() == QEvent::Show)
            if (auto *w = qobject_cast<TSendProgressWin *>(o)) {
                ++shown;
                actions << w->Label1->text();
                cancelTexts << w->CancelButton->text();
            }
        if (e->type() == QEvent::Paint)
            if (auto *button = qobject_cast<QPushButton *>(o);
                button && qobject_cast<TSendProgressWin *>(button->window())
                && button == static_cast<TSendProgressWin *>(button->window())->CancelButton)
                ++cancelPaints;
        // Lets every event pass on, so that watching does not change what the windows do.
        return false;
    }
};

// Counts the paint events of one widget. The destructor still uses that widget, so it must outlive
// the counter: declare the counter after the form.
class PaintCounter : public QObject {
public:
    int paints = 0;
    explicit PaintCounter(QWidget *w) : m_w(w) { w->installEventFilter(this); }
    ~PaintCounter() override { m_w->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        return false;
    }

private:
    QWidget *m_w;
};

// Adds a marked, closed square to the current job: five points, the last equal to the first. With
// l and t at 1000 and size 2000 it reaches to 3000 both ways. The job owns the object, and the
// returned reference lets the caller change it afterwards.
TBMObject &AddSquare(std::int32_t l, std::int32_t t, std::int32_t size)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Polyline;
    o->Points = {{l, t, 0}, {l + size, t, 1}, {l + size, t + size, 1}, {l, t + size, 1}, {l, t, 1}};
    o->BoundsFromPoints();
    // Copies the bounds just worked out from the points, so it has to follow BoundsFromPoints.
    o->UXL = o->XL, o->UYL = o->YL, o->UXR = o->XR, o->UYR = o->YR;
    o->EngraveParams.TOOLWIDTH = 100;
    o->Marked = 1;
    // Taken before the move, which leaves the pointer empty.
    TBMObject &ref = *o;
    CurrentJob->AddObject(std::move(o));
    return ref;
}

TEST_F(ShellTest, EpsImportShowsProgressAndStopsOnCancelAndEscape)
{
    settings.replace("LANGUAGE=1", "LANGUAGE=0"); // English: not the window's built-in texts
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QString endless = QDir(root.path()).filePath(QStringLiteral("endless.eps"));
    // The PostScript program loops for ever, so the import can end only by being stopped and can
    // never finish before the test acts.
    Write(endless, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n{ 1 pop } loop\n");
    QWidget *surface = form->Zeichenflaeche();
    PaintCounter paints(surface);
    ProgressWatch watch;

    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        notifier.clear();
        const int count = CurrentJob->Count();
        fileDialogs.choose(endless);
        // Once the window shows: the main window asked to repaint, then the stop.
        bool cancelled = false, wasActive = false;
        int paintsAtShow = -1, paintsWhileRunning = 0, waits = 0;
        QElapsedTimer sinceCancel;
        QTimer timer;
        timer.setInterval(20);
        // Runs inside the import, while RunCommand below has not returned yet: it fires only if
        // the import lets events through.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            TSendProgressWin *w = ProgressWatch::Visible();
            if (!w || cancelled)
                return;
            // The first tick with the window visible notes the paint count and asks for a repaint.
            // Later ticks look whether it came.
            if (paintsAtShow < 0) {
                paintsAtShow = paints.paints;
                surface->update();
                return;
            }
            // Waits for the repaint, but only for about kWaitMs at 20 ms a tick. After that the
            // stop is sent all the same, so a missing repaint fails a check below instead of
            // leaving the import running for ever.
            if (paints.paints == paintsAtShow && ++waits < lx::test::kWaitMs / 20)
                return;
            paintsWhileRunning = paints.paints - paintsAtShow;
            cancelled = true;
            // Started before the click or key, so the measured time covers the whole way from the
            // stop to the return of the command.
            sinceCancel.start();
            if (!escape) {
                QTest::mouseClick(w->CancelButton, Qt::LeftButton);
                return;
            }
            // The key goes where the user's typing goes.
            wasActive = QApplication::activeWindow() == w;
            // If the progress window is not active, the key is sent to it directly so that the
            // import still ends. The check on wasActive then reports the failure.
            QTest::keyClick(wasActive ? QApplication::focusWidget() : w, Qt::Key_Escape);
        });
        timer.start();
        form->RunCommand(QStringLiteral("Import"));
        const qint64 stopped = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
        timer.stop();
        ASSERT_TRUE(cancelled) << "no progress window while Ghostscript ran";
        EXPECT_LT(stopped, lx::test::kAtOnceMs);
        EXPECT_GT(paintsWhileRunning, 0) << "the main window did not repaint";
        if (escape)
            EXPECT_TRUE(wasActive) << "Escape would not reach the progress window";
        // A stop by the user is no error: no message appears and the job keeps its number of
        // objects.
        EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
        EXPECT_EQ(CurrentJob->Count(), count);
        EXPECT_EQ(ProgressWatch::Visible(), nullptr);
    }
    // The watch spans both passes, so two entries mean that the window opened once in each.
    EXPECT_EQ(watch.actions, QStringList(2, Text(256)));
    // In the program's language, though made after it was chosen.
    EXPECT_EQ(watch.cancelTexts, QStringList(2, Text(179)));
}

TEST_F(ShellTest, PlotImportShowsItsProgress)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString plot = QDir(root.path()).filePath(QStringLiteral("gross.plt"));
    QByteArray bytes = "IN;";
    // Fills the file to 1 MiB. Each round adds 36 bytes that draw one square, so about 29,000
    // squares make the import long enough to show progress.
    while (bytes.size() < (1 << 20))
        bytes += "PU0,0;PD1000,0,1000,1000,0,1000,0,0;";
    Write(plot, bytes);
    ProgressWatch watch;
    const int before = CurrentJob->Count();
    fileDialogs.choose(plot);
    lx::test::OnModal<TImportFilterDialog>([](TImportFilterDialog *dialog) { dialog->OKButton->click(); });
    form->RunCommand(QStringLiteral("Import"));
    EXPECT_GT(CurrentJob->Count(), before);
    // Comparing with a list of one text also proves that the window opened only once.
    EXPECT_EQ(watch.actions, QStringList{Text(154)});
    EXPECT_EQ(ProgressWatch::Visible(), nullptr);
}

// Hatching and welding cannot be interrupted: their window never shows Cancel.
TEST_F(ShellTest, HatchAndWeldShowProgressWithoutCancel)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const struct {
        const char *command;
        int action;
    } steps[] = {{"Hatch", 637}, {"Weld", 713}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.command);
        // Unmarks what the previous step left, so that the command works on the two new squares
        // alone. Object 0 is left as it is.
        for (int i = 1; i < CurrentJob->Count(); ++i)
            CurrentJob->Items(i).Marked = 0;
        AddSquare(1000, 1000, 2000);
        // Covers 2000 to 4000 and the first square 1000 to 3000, so they overlap by 1000 both ways
        // and the weld has something to join.
        AddSquare(2000, 2000, 2000);
        // The squares were marked directly on the objects, so the selection has to work out its
        // bounds anew before the command uses them.
        ObjectSelection->RecalcBounds();
        const int before = CurrentJob->Count();
        // Made anew for each step, so that its counts and texts belong to this command alone.
        ProgressWatch watch;
        form->RunCommand(QLatin1String(step.command));
        EXPECT_NE(CurrentJob->Count(), before) << "nothing was made";
        EXPECT_EQ(watch.actions, QStringList{Text(step.action)});
        EXPECT_EQ(watch.cancelPaints, 0);
        EXPECT_EQ(ProgressWatch::Visible(), nullptr);
    }
}

// A key as the user types it: to the window that has the keys, if any.
bool TypeKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The window is looked up and not passed in: if the keys went to the wrong window, the
    // shortcut has no effect there and the caller's check fails.
    QWindow *keys = QGuiApplication::focusWindow();
    if (!keys || !keys->isVisible()) {
        ADD_FAILURE() << "keys at " << (keys ? keys->objectName().toStdString() : "nobody");
        return false;
    }
    QTest::keyClick(keys, key, mods);
    return true;
}

// Counts the objects in the whole job that have five points and bounds of 2000 by 2000, so squares
// from an earlier step would be counted too.
int Squares()
{
    int n = 0;
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        n += o.PointCount() == 5 && o.XR - o.XL == 2000 && o.YR - o.YL == 2000;
    }
    return n;
}

// Finds the first visible button for the action among all toolbars, or null if no toolbar shows
// it.
QToolButton *ToolbarButton(TForm1 &form, const char *item)
{
    QAction *a = form.Action(QLatin1String(item));
    for (QToolBar *bar : form.findChildren<QToolBar *>())
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(a)); button && button->isVisible())
            return button;
    return nullptr;
}

// Hatch and weld let no pending messages run between showing and hiding
// the progress window; the keys still go back to the main window as the
// work ends: the next Ctrl+Z undoes the step and Alt+F opens the File menu,
// without a click.
TEST_F(ShellTest, KeysComeBackAfterHatchAndWeldFromTheToolbar)
{
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const struct {
        const char *item;
        int offset; // squares apart (hatch) or overlapping (weld)
    } steps[] = {{"HatchTBXItem", 3000}, {"TBItem20", 1000}};
    // With squares of 2000, the offset of 3000 leaves gaps of 1000 for the hatch, and 1000 makes
    // neighbours overlap by 1000 for the weld.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.item);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->Zeichenflaeche()->setFocus();
        const int before = CurrentJob->Count();
        for (int i = 0; i < 40; ++i)
            AddSquare(1000 + (i % 8) * step.offset, 1000 + (i / 8) * step.offset, 2000).Marked = 0;
        const int squares = CurrentJob->Count();
        ASSERT_TRUE(TypeKey(Qt::Key_A, Qt::ControlModifier));
        ASSERT_EQ(ObjectSelection->CountMarked(), 40);
        QToolButton *button = ToolbarButton(*form, step.item);
        ASSERT_TRUE(button);
        ProgressWatch watch;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_NE(CurrentJob->Count(), squares) << "nothing was made";
        ASSERT_EQ(watch.shown, 1);
        EXPECT_EQ(ProgressWatch::Visible(), nullptr);
        // As the work ends, before any message ran, and after they ran.
        EXPECT_EQ(QApplication::activeWindow(), form.get());
        // Read at once, with no event loop in between. The line after it asks again while events
        // run, in case a late message takes the keys away.
        EXPECT_EQ(QGuiApplication::focusWindow(), form->windowHandle());
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), form->windowHandle(), 5000);

        const int made = CurrentJob->Count();
        ASSERT_TRUE(TypeKey(Qt::Key_Z, Qt::ControlModifier));
        EXPECT_NE(CurrentJob->Count(), made) << "Ctrl+Z did not undo the step";
        // The undo must return to the count taken after the squares were added: the step is
        // undone, not the squares.
        EXPECT_EQ(CurrentJob->Count(), squares) << "the undo left objects of the step behind";
        EXPECT_EQ(Squares(), 40) << "the squares are not back";
        ASSERT_TRUE(TypeKey(Qt::Key_F, Qt::AltModifier));
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget(), 5000);
        EXPECT_EQ(QApplication::activePopupWidget(), form->findChild<QMenu *>(QStringLiteral("FileMenuItem")));
        // An open menu would keep taking the keys in the next pass.
        QApplication::activePopupWidget()->close();
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 5000);
        ObjectSelection->UnmarkAll();
        // Takes objects from the end until the starting count is reached, so the next pass finds
        // only its own 40 squares.
        while (CurrentJob->Count() > before)
            CurrentJob->TakeObject(CurrentJob->Count() - 1);
    }
}

} // namespace
