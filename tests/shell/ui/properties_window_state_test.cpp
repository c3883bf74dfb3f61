// What the object-properties window shows follows what is marked, however
// it came to be marked or unmarked: Ctrl+A shows what a frame drawn around
// everything shows, and a new job shows nothing of the job before.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_window.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/print_layout_dialog.h"
#include "shell/object_properties_view.h"
#include "settings/program_option.h"
#include "shell/plate_dialog.h"
#include "shell/shell_state.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"
#include "support/queued_events.h"

using namespace lx;
using namespace lx::test;

namespace {

// Every control of the window as the user sees it: text, choice, tick,
// shown and enabled.
QStringList Shown(const QWidget &window)
{
    QStringList out;
    // Visibility and enabling are asked relative to the window, so a hidden or disabled ancestor
    // of the window does not alter the result. A control that is shown but greyed out ends in "
    // v-".
    const auto state = [&window](const QWidget *w) {
        return QStringLiteral(" %1%2")
            .arg(QChar(w->isVisibleTo(&window) ? u'v' : u'-'))
            .arg(QChar(w->isEnabledTo(&window) ? u'e' : u'-'));
    };
    // Walks nested children too, in the order of the object tree. Two results can be compared line
    // by line as long as the window keeps its controls; widgets of other classes give no line.
    for (const QWidget *w : window.findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            out << name + QStringLiteral(" edit ") + edit->text() + state(w);
        else if (const auto *combo = qobject_cast<const QComboBox *>(w))
            out << name + QStringLiteral(" combo %1/%2 ").arg(combo->currentIndex()).arg(combo->count())
                       + combo->currentText() + state(w);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            out << name + QStringLiteral(" button ") + button->text() + (button->isChecked() ? u'*' : u' ')
                       + state(w);
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            out << name + QStringLiteral(" label ") + label->text() + state(w);
    }
    return out;
}

// What of the two lists differs, line by line.
std::string Differences(const QStringList &expected, const QStringList &actual)
{
    std::string out;
    // Runs to the end of the longer list and takes a missing line as empty, so surplus controls
    // are reported as well. Equal lists give an empty string.
    for (qsizetype i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const QString e = i < expected.size() ? expected[i] : QString();
        const QString a = i < actual.size() ? actual[i] : QString();
        if (e != a)
            out += "\n  expected: " + e.toStdString() + "\n  shown:    " + a.toStdString();
    }
    return out;
}

// All stands for one of each kind before it, not for a kind of its own. A new kind also needs a
// row in kMade, a case in Make and a place in the list Make runs through for All.
enum class Made { Rectangle, EngravingText, TrueTypeText, Code128, QRCode, VariableText, All };

struct MadeCase {
    const char *name;
    Made made;
};

const MadeCase kMade[] = {
    {"rectangle", Made::Rectangle}, {"engraving text", Made::EngravingText}, {"TrueType text", Made::TrueTypeText},
    {"Code 128", Made::Code128},    {"QR code", Made::QRCode},               {"variable text", Made::VariableText},
    {"one of each", Made::All},
};

// Keeps the running program's form and its properties window. The form is owned here; window is a
// plain pointer obtained from the form and must not be used once the form is reset.
class PropertiesWindowState : public ShippedStartTest {
protected:
    std::unique_ptr<TForm1> form;
    TObjektSettings *window = nullptr;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so its outcome has to be
        // asked for before launching.
        ASSERT_FALSE(HasFatalFailure());
        form = Launch();
        ASSERT_TRUE(form);
        form->resize(1200, 900);
        form->show();
        form->activateWindow();
        // The tests send keys and set the focus, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(RunQueuedEvents());
        window = ObjectPropertiesOf(*form);
        ASSERT_TRUE(window);
    }

    void TearDown() override
    {
        // The form is destroyed while the base fixture still stands; left to the member's
        // destructor, it would outlive the base TearDown.
        form.reset();
        ShippedStartTest::TearDown();
    }

    void Make(Made made)
    {
        const auto one = [&](Made kind, int slot) {
            // Slots run diagonally over the plate. Slot 0 covers 500,500 to 1700,1500 and slot 5
            // covers 7000,7000 to 8200,8000. The step of 1300 exceeds both sides, so neighbours do
            // not overlap.
            const std::int32_t x = 500 + slot * 1300, y = 500 + slot * 1300;
            // Built from two corner points, so right() and bottom() give back exactly x + 1200 and
            // y + 1000 for the drag below.
            const QRect at(QPoint(x, y), QPoint(x + 1200, y + 1000));
            TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
            switch (kind) {
            case Made::Rectangle:
                tools.ChooseTool(Tool::Rectangle, false);
                DragOnSurface(tools, OnSurface(at.left(), at.top()), OnSurface(at.right(), at.bottom()));
                // Puts the marking tool back, so that a later drag marks instead of drawing
                // another rectangle.
                tools.ChooseTool(Tool::Mark, false);
                break;
            case Made::EngravingText:
                TextToolOnPlate(*form, at, QStringLiteral("Ab 12"));
                break;
            case Made::TrueTypeText:
                TextToolOnPlate(*form, at, QStringLiteral("Ab 12"), [](TTexteingabe &d) { d.TTFontButton->click(); });
                break;
            case Made::Code128:
            case Made::QRCode:
                // Both codes take the same path through the text dialog and differ in the
                // Symbology set after the bar code button was clicked: 11 for Code 128, 34 for the
                // QR code.
                TextToolOnPlate(*form, at, QStringLiteral("LUDEX44"), [kind](TTexteingabe &d) {
                    d.BCButton->click();
                    d.Entry().TemplateObject().Symbology = kind == Made::Code128 ? 11 : 34;
                });
                break;
            case Made::VariableText:
                VariableTextToolOnPlate(*form, at, QStringLiteral("V1"));
                break;
            // Nothing to draw: All is split into its kinds before this helper is called.
            case Made::All:
                break;
            }
        };
        // The plate is counted too, so growth, not a count above zero, shows that something was
        // made.
        const int before = CurrentJob->Count();
        if (made == Made::All) {
            int slot = 0;
            for (Made kind : {Made::Rectangle, Made::EngravingText, Made::TrueTypeText, Made::Code128, Made::QRCode,
                              Made::VariableText})
                one(kind, slot++);
        } else {
            one(made, 0);
        }
        ASSERT_GT(CurrentJob->Count(), before) << "nothing was made";
        ASSERT_TRUE(RunQueuedEvents());
    }

    // File > New, the start dialog's empty plate, the plate dialog confirmed.
    void NewJob()
    {
        // No answer to a question about unsaved changes is prepared here, so the job is marked as
        // saved first.
        CurrentJob->Saved = 1;
        ShellHooks.RunStartDialog = [] { return 100; };
        OnModal<TPlateDialog>([](TPlateDialog *d) { d->OKButton->click(); });
        // Confirms the layout dialog if it comes up. A modal dialog runs its own event loop, which
        // still delivers the timer; on a tick where another dialog or none is active, the cast
        // gives null and nothing happens.
        QTimer layout;
        layout.setInterval(10);
        QObject::connect(&layout, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<TPrinterLayoutDef *>(QApplication::activeModalWidget()))
                d->OKButton->click();
        });
        layout.start();
        form->RunCommand(QStringLiteral("NewJob"));
        layout.stop();
        // The hook stays in force until it is replaced, so the answer for the empty plate is
        // withdrawn after the command.
        ShellHooks.RunStartDialog = [] { return 2; };
        ASSERT_EQ(CurrentJob->Count(), 1) << "the new job holds its plate only";
        ASSERT_TRUE(RunQueuedEvents());
    }
};

TEST_F(PropertiesWindowState, CtrlAShowsWhatAFrameAroundEverythingShows)
{
    for (const MadeCase &c : kMade) {
        SCOPED_TRACE(c.name);
        // An ASSERT inside a helper ends the helper alone; the wrapper ends the test as well.
        ASSERT_NO_FATAL_FAILURE(NewJob());
        ASSERT_NO_FATAL_FAILURE(Make(c.made));
        // One less than the count, which includes the plate.
        const int objects = CurrentJob->Count() - 1;
        // A frame drawn with the marking tool from beyond one corner of the plate to beyond the other.
        ObjectSelection->UnmarkAll();
        TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::Mark, false);
        const TBMObject &plate = CurrentJob->Plate();
        // Starts and ends 300 units outside the plate, so the frame encloses all that lies on it.
        DragOnSurface(tools, OnSurface(-300, -300), OnSurface(plate.Width + 300, plate.Height + 300));
        ASSERT_TRUE(RunQueuedEvents());
        // The number marked by the frame is the measure for Ctrl+A below, rather than the number
        // of objects.
        const int framed = ObjectSelection->CountMarked();
        ASSERT_GT(framed, 0);
        ASSERT_TRUE(window->Model().ControlsEnabled) << "a frame enables the window";
        const QStringList byFrame = Shown(*window);

        // A click beside the plate unmarks and gives the drawing the keys.
        QTest::mouseClick(form->Zeichenflaeche(), Qt::LeftButton, Qt::NoModifier, OnSurface(-200, -200));
        ASSERT_TRUE(RunQueuedEvents());
        ASSERT_EQ(ObjectSelection->CountMarked(), 0);
        form->activateWindow();
        // Setting the focus and sending the key make sense once the form is the active window
        // again; the wait is limited to kWaitMs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.get(); }, kWaitMs));
        form->Zeichenflaeche()->setFocus();
        QTest::keyClick(form->Zeichenflaeche(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(RunQueuedEvents());

        EXPECT_EQ(ObjectSelection->CountMarked(), framed);
        // The keys must mark objects without adding or removing one.
        EXPECT_EQ(CurrentJob->Count() - 1, objects);
        EXPECT_TRUE(window->Model().ControlsEnabled) << "Ctrl+A enables the window";
        const QStringList byKeys = Shown(*window);
        // Compared as a bool, so that a failure prints the differing lines instead of both whole
        // lists.
        EXPECT_TRUE(byKeys == byFrame) << Differences(byFrame, byKeys);
    }
}

TEST_F(PropertiesWindowState, ANewOrOpenedJobShowsNothingOfTheJobBefore)
{
    ASSERT_NO_FATAL_FAILURE(NewJob());
    // The window with an empty job is the measure for all 28 runs below: New or Open, marked or
    // unmarked, seven cases each.
    const QStringList fresh = Shown(*window);
    // The empty job, to be opened again.
    const QString empty = QDir(root.path()).filePath(QStringLiteral("empty.qxf"));
    fileDialogs.choose(empty);
    form->Action(QStringLiteral("SaveAsJob"))->trigger();
    ASSERT_TRUE(QFileInfo(empty).isFile());
    // Saving must leave the window as it was, or the measure would no longer fit the file that
    // gets reopened.
    ASSERT_TRUE(Shown(*window) == fresh);
    for (const bool open : {false, true})
        for (const bool markedAtNew : {true, false})
            for (const MadeCase &c : kMade) {
                SCOPED_TRACE(testing::Message() << c.name << (markedAtNew ? ", marked" : ", unmarked") << " at "
                                                << (open ? "Open" : "New"));
                // Adds to the empty job which the round before left behind through New or Open.
                ASSERT_NO_FATAL_FAILURE(Make(c.made));
                // The window shows the objects made, all of them marked.
                ObjectSelection->MarkAll();
                // Marking goes straight to the selection, so the test brings the counter and the
                // window into line itself.
                ObjectSelection->MarkCounter = ObjectSelection->CountMarked();
                window->Refresh(true);
                // Without this check, a window that had shown nothing at all would pass the
                // comparison at the end.
                ASSERT_FALSE(Shown(*window) == fresh) << "the window shows the objects";
                if (!markedAtNew)
                    ObjectSelection->UnmarkAll();
                // No refresh is called after unmarking; clearing the window has to work without
                // the test's help.
                if (open) {
                    CurrentJob->Saved = 1;
                    fileDialogs.choose(empty);
                    form->Action(QStringLiteral("OpenJob"))->trigger();
                    ASSERT_EQ(CurrentJob->Count(), 1) << "the empty job was opened";
                    ASSERT_TRUE(RunQueuedEvents());
                } else {
                    ASSERT_NO_FATAL_FAILURE(NewJob());
                }
                const QStringList shown = Shown(*window);
                EXPECT_TRUE(shown == fresh) << Differences(fresh, shown);
            }
}

} // namespace
