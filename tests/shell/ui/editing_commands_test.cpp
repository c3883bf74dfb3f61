// The editing commands through the main window: clipboard, toolbars, the
// object popup menu and the windows they open.
#include <QAbstractItemView>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include "editor/alignment_dialog.h"
#include "editor/drill_wizard_dialog.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/text_border_dialog.h"
#include "editor/text_to_circle_dialog.h"
#include "machines/depth_dialog.h"
#include "machines/split_plate_dialog.h"
#include "model/bm_job.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "settings/configuration_dialog.h"
#include "shell/command_rights.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

// Coordinates are in hundredths of a millimetre, so the rectangle is 10 x 5 mm. Setting Marked
// here puts it in the selection without a mouse click. The returned reference points at the object
// the job now owns, so it must not be used once that object has left the job, for example after a
// Cut.
TBMObject &AddRectangle(TBMJob &job, std::int32_t left, std::int32_t top, bool marked = true)
{
    auto o = std::make_unique<TBMObject>();
    o->Kind = ObjectKind::Rectangle;
    o->XL = o->UXL = left;
    o->YL = o->UYL = top;
    o->XR = o->UXR = left + 1000;
    o->YR = o->UYR = top + 500;
    o->Width = 1000;
    o->Height = 500;
    o->Marked = marked;
    // Taken before the move, because o is null afterwards; the object itself stays where it is on
    // the heap.
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

} // namespace

TEST_F(ShellTest, ClipboardCommandsThroughTheWindow)
{
    auto form = Start();
    ASSERT_TRUE(form);
    AddRectangle(*CurrentJob, 100, 200);
    // Foreign text goes in first, so that an empty system clipboard after Copy is the work of
    // Copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("from elsewhere"));
    form->RunCommand(QStringLiteral("Copy"));
    EXPECT_EQ(InternalClipboard->Count(), 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "copy empties the system clipboard";
    form->RunCommand(QStringLiteral("Paste"));
    // Three objects: the one the job starts with at index 0, the rectangle at 1 and the pasted
    // copy at 2. The mark moves from the original to the copy.
    ASSERT_EQ(CurrentJob->Count(), 3);
    EXPECT_EQ(CurrentJob->Items(2).XL, 100);
    EXPECT_TRUE(CurrentJob->Items(2).Marked);
    EXPECT_FALSE(CurrentJob->Items(1).Marked);

    // Cut takes the marked objects, which after the paste means the copy alone, so the count goes
    // from 3 back to 2.
    form->RunCommand(QStringLiteral("Cut"));
    EXPECT_EQ(CurrentJob->Count(), 2);

    // A picture from another program wins over the program's own objects.
    QImage image(500, 250, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(image);
    form->RunCommand(QStringLiteral("Paste"));
    ASSERT_EQ(CurrentJob->Count(), 3);
    EXPECT_EQ(CurrentJob->Items(2).Kind, ObjectKind::Picture);
    // 500 x 250 pixels become 10000 x 5000 units, 20 units for each pixel, so the proportions of
    // the picture are kept.
    EXPECT_EQ(CurrentJob->Items(2).Width, 10000);
    EXPECT_EQ(CurrentJob->Items(2).Height, 5000);
    EXPECT_TRUE(InternalClipboard->Empty());
    // The system clipboard is shared by the whole process, so the picture would still be there for
    // the next test.
    QGuiApplication::clipboard()->clear();
}

TEST_F(ShellTest, ObjectPopupMenuEnablesByTheSelection)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // Both clipboards start empty; contents left by another test could enable the insert item.
    QGuiApplication::clipboard()->clear();
    InternalClipboard->Clear();
    QMenu *popup = form->PopupMenu(QStringLiteral("ObjectPopupMenu"));
    ASSERT_TRUE(popup);
    const auto enabled = [&](const char *name) { return form->Action(QLatin1String(name))->isEnabled(); };
    // The items are enabled or disabled when the menu is about to show. The signal is emitted by
    // hand instead of opening the menu, and again after each change of the selection or the
    // clipboard.
    emit popup->aboutToShow();
    for (const char *name : {"InsertObjPMenuItem", "CopyObjPMenuItem", "CutObjPMenuItem", "DeleteObjPMenuItem",
                             "TextEditObjPMenuItem", "VTextEditObjPMenuItem", "EditPDFObjPMenuItem"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("PropertyObjPMenuItem"));
    EXPECT_TRUE(enabled("SendObjToBackgroundItem"));

    AddRectangle(*CurrentJob, 0, 0);
    emit popup->aboutToShow();
    EXPECT_TRUE(enabled("CopyObjPMenuItem"));
    EXPECT_TRUE(enabled("DeleteObjPMenuItem"));
    // A rectangle is marked but holds no text, so copying is possible and text editing is not.
    EXPECT_FALSE(enabled("TextEditObjPMenuItem"));
    EXPECT_FALSE(enabled("InsertObjPMenuItem"));
    form->RunCommand(QStringLiteral("Copy"));
    emit popup->aboutToShow();
    EXPECT_TRUE(enabled("InsertObjPMenuItem"));
}

TEST_F(ShellTest, EditingToolbarsAndTheirCommands)
{
    auto form = Start();
    ASSERT_TRUE(form);
    for (const char *name : {"SM_FontCombobox", "SMFontHeight", "FontHeightLabel", "SM_InverseButton",
                             "ColorPropToolbar", "LineWidthPropComboBox", "ColorPropComboBox", "StampWizMenuItem"})
        EXPECT_TRUE(form->Component(QLatin1String(name))) << name;
    EXPECT_EQ(form->Action(QStringLiteral("TBItem20"))->text(), Text(713));
    EXPECT_FALSE(RightsOfCommand(QStringLiteral("AlignLeft")).empty());
    EXPECT_FALSE(RightsOfCommand(QStringLiteral("AlignCenter")).empty());

    // The colour list acts once and falls back to its neutral text.
    TBMObject &a = AddRectangle(*CurrentJob, 0, 0);
    auto *colours = qobject_cast<QComboBox *>(form->Component(QStringLiteral("ColorPropComboBox")));
    ASSERT_TRUE(colours);
    ASSERT_EQ(colours->count(), 17);
    // Setting the index from code does not emit activated in Qt; that signal stands for a choice
    // by the user, so it is emitted directly.
    emit colours->activated(7);
    EXPECT_EQ(a.LineColor, 0x0000FF);
    EXPECT_EQ(colours->currentIndex(), -1);
    auto *widths = qobject_cast<QComboBox *>(form->Component(QStringLiteral("LineWidthPropComboBox")));
    ASSERT_TRUE(widths);
    emit widths->activated(6);
    EXPECT_EQ(a.EngraveParams.TOOLWIDTH, 150);
    EXPECT_EQ(widths->currentText(), QStringLiteral("0.10"));

    // Plate alignment and the drawing order.
    CurrentJob->Plate().UXL = 500;
    // The marked rectangle starts at 0 and has to move to the plate's left edge, set to 500 just
    // above.
    form->RunCommand(QStringLiteral("AlignLeft"));
    EXPECT_EQ(a.XL, 500);
    // b is added unmarked behind a, so the order is a at 1 and b at 2. Bringing the marked a to
    // the front swaps them, since the last object lies on top. Comparing addresses shows that the
    // objects were moved and not replaced.
    TBMObject &b = AddRectangle(*CurrentJob, 0, 0, false);
    form->RunCommand(QStringLiteral("BringToFront"));
    EXPECT_EQ(&CurrentJob->Items(2), &a);
    EXPECT_EQ(&CurrentJob->Items(1), &b);

    // The drill wizard starts from an empty selection; Cancel makes nothing.
    a.Marked = 1;
    const int before = CurrentJob->Count();
    // Queued before the command, because RunCommand does not return until the wizard closes; the
    // timer fires inside the wizard's own event loop.
    QTimer::singleShot(0, form.get(), [&form] {
        if (auto *wizard = form->findChild<TDrillWizard *>())
            wizard->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("DrillWizard"));
    EXPECT_FALSE(a.Marked);
    EXPECT_EQ(CurrentJob->Count(), before);

    // "EngraveDepth" opens the depth window over the selection; OK writes the depths.
    a.Marked = 1;
    a.EngraveMode = 1;
    a.EngraveParams.DEPTH = 10;
    bool depthShown = false;
    // If the window is not found, the lambda returns early and depthShown stays false, which the
    // check after the command reports.
    QTimer::singleShot(0, form.get(), [&form, &depthShown] {
        auto *depth = form->findChild<TDepthWindow *>();
        if (!depth)
            return;
        depthShown = depth->isVisible();
        // Written with the decimal sign of the current locale, such as 0,50 in German, as a user
        // would type it.
        depth->Totaledit->setText(QLocale().toString(0.5, 'f', 2));
        depth->PassEdit->setText(QLocale().toString(0.2, 'f', 2));
        depth->OKButton->click();
    });
    form->RunCommand(QStringLiteral("EngraveDepth"));
    EXPECT_TRUE(depthShown);
    // 0.50 mm and 0.20 mm arrive as 50 and 20 hundredths. BNUMGRAV is 2, the number of whole 20s
    // in 50.
    EXPECT_EQ(a.EngraveParams.DEPTH, 50);
    EXPECT_EQ(a.EngraveParams.BGDEPTH, 20);
    EXPECT_EQ(a.EngraveParams.BNUMGRAV, 2);
    EXPECT_EQ(a.MultiPass, 1);

    // The checks end here; the rest only saves pictures, and only when the variable names a
    // folder.
    const QByteArray shots = qgetenv("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        return;
    // Pictures of the toolbars, the popup menu and the windows, in German and English.
    const QString dir = QString::fromLocal8Bit(shots);
    form->resize(1500, 900);
    form->show();
    for (const char *bar : {"FontToolbar", "ColorPropToolbar", "ToolBar976", "Toolbar972", "MirrorToolbar", "EditToolbar"})
        if (QToolBar *t = form->Toolbar(QLatin1String(bar)))
            t->show();
    for (int lang : {1, 0}) {
        // The chooser answers with lang in place of a question to the user. It captures lang by
        // value because the dialog keeps it beyond this pass of the loop. The node index is
        // counted from the end of the machine nodes, whose number can vary.
        LanguagePropertyDialog().SetLanguageChooser([lang](int) { return lang; });
        form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
        QCoreApplication::processEvents();
        const QString suffix = lang ? QStringLiteral("_de.png") : QStringLiteral("_en.png");
        QApplication::processEvents();
        form->grab().save(dir + QStringLiteral("/main") + suffix);
        for (const char *bar : {"FontToolbar", "ColorPropToolbar", "MirrorToolbar"})
            form->Toolbar(QLatin1String(bar))->grab().save(dir + QLatin1Char('/') + QLatin1String(bar) + suffix);
        // The open list is a window of its own, so the window of its view is grabbed, not the
        // combo box.
        colours->showPopup();
        QApplication::processEvents();
        if (QWidget *view = colours->view()->window())
            view->grab().save(dir + QStringLiteral("/colours") + suffix);
        colours->hidePopup();
        widths->showPopup();
        QApplication::processEvents();
        widths->view()->window()->grab().save(dir + QStringLiteral("/widths") + suffix);
        widths->hidePopup();
        QMenu *popup = form->PopupMenu(QStringLiteral("ObjectPopupMenu"));
        // popup() returns at once, unlike exec(), so the picture can be taken from here.
        popup->popup(form->mapToGlobal(QPoint(300, 300)));
        QApplication::processEvents();
        popup->grab().save(dir + QStringLiteral("/popup") + suffix);
        popup->hide();
        // The windows are built anew in each pass, after the language has been switched.
        TAlignmentDlg align(form.get());
        align.show();
        align.grab().save(dir + QStringLiteral("/alignment") + suffix);
        TTextBorderDialog border(form.get());
        border.show();
        border.grab().save(dir + QStringLiteral("/textborder") + suffix);
        TTextToCircleDlg circle(form.get());
        circle.show();
        circle.grab().save(dir + QStringLiteral("/textcircle") + suffix);
        TDepthWindow depth(form.get());
        // The depth window is given the job before it is shown, so that it has depths to display.
        depth.Load(*CurrentJob);
        depth.show();
        depth.grab().save(dir + QStringLiteral("/depth") + suffix);
        TSplitPlateWin split(form.get());
        split.show();
        split.grab().save(dir + QStringLiteral("/splitplate") + suffix);
        TDrillWizard drill(form.get());
        // Execute blocks until the wizard closes, so the pictures are taken from a timer inside
        // it, and the reject at the end lets Execute return.
        QTimer::singleShot(0, &drill, [&drill, dir, suffix] {
            drill.grab().save(dir + QStringLiteral("/drill1") + suffix);
            drill.ShowPage(1);
            drill.grab().save(dir + QStringLiteral("/drill2") + suffix);
            drill.ManualDrillLayoutRadioButton->click();
            drill.grab().save(dir + QStringLiteral("/drill3") + suffix);
            drill.reject();
        });
        drill.Execute();
    }
}
