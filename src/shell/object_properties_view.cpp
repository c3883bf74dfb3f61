/*
 * Creates the object-properties window once per main window and ties it to that window through
 * commands, editor hooks and saved options. Installation fills the window's hooks and registers
 * two commands. It also chains itself into the step that collects window state for the settings,
 * and undoes the global hooks when the window is destroyed. A window without a saved place gets a
 * helper that keeps it beside the drawing surface. The engraving window has a separate path and is
 * found by object name or made on demand.
 */
#include "shell/object_properties_view.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "editor/drawing_area_widget.h"
#include "editor/drawing_surface_widget.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/barcode_properties_dialog.h"
#include "editor/properties/engraving_properties_window.h"
#include "editor/properties/object_properties_window.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/program_option.h"
#include "shell/main_window.h"
#include "shell/shell_hooks.h"

namespace lx {

namespace {

// The object name is the key: installation relies on this lookup to see that the window already
// exists, so a renamed window would be made a second time.
TObjektSettings *FindWindow(TForm1 &form)
{
    return form.findChild<TObjektSettings *>(QStringLiteral("ObjektSettings"), Qt::FindDirectChildrenOnly);
}

// Override cursors form a stack in Qt, so each call with true needs a matching call with false, or
// the wait cursor stays.
void SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Without a place of its own (0, 0 is none) the window stands at the top
// of the drawing surface, just right of it or over its right edge where the
// screen ends, and follows the main window's own placing and sizing until
// the user moves it.
class BesideSurface final : public QObject {
public:
    // The window owns this helper as its parent, so the helper and its event filters go when the
    // window does.
    BesideSurface(TForm1 &form, QWidget &window) : QObject(&window), m_form(form), m_window(window)
    {
        m_surface = form.DrawingArea() ? form.DrawingArea()->Surface() : nullptr;
        form.installEventFilter(this);
        if (m_surface)
            m_surface->installEventFilter(this);
        Place();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            // Placed again once the layout has settled.
            if (!m_queued) {
                // A burst of moves and resizes queues a single placing; the flag is cleared when
                // the timer fires, so later events can queue the next one.
                m_queued = true;
                QTimer::singleShot(0, this, [this] {
                    m_queued = false;
                    // A position other than the one last set means that the window was moved by
                    // someone else. It is then left alone, because Place is what renews m_placed.
                    if (m_window.pos() == m_placed)
                        Place();
                });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Place()
    {
        if (!m_surface)
            return;
        const QPoint topRight = m_surface->mapToGlobal(QPoint(m_surface->width(), 0));
        int left = topRight.x();
        if (const QScreen *screen = m_form.screen() ? m_form.screen() : QApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // QRect::right() is the last pixel inside, hence the + 1. With an area from 0 to 1919,
            // a window 300 wide and a surface ending at 1800, left becomes min(1800, 1620) = 1620.
            // The outer max keeps the left edge visible when the window is wider than the screen.
            left = std::max(area.left(), std::min(left, area.right() + 1 - m_window.width()));
        }
        m_window.move(left, topRight.y());
        // Read back from the window, so that the later comparison uses the position Qt reports.
        m_placed = m_window.pos();
    }

    TForm1 &m_form;
    QWidget &m_window;
    QPointer<QWidget> m_surface;
    QPoint m_placed;
    bool m_queued = false;
};

} // namespace

TObjektSettings *ObjectPropertiesOf(TForm1 &form)
{
    return FindWindow(form);
}

TGravPropWin &EngravePropertiesOf(TForm1 &form)
{
    // Nothing shows it at start: made when the command first opens it.
    if (auto *made = form.findChild<TGravPropWin *>(QStringLiteral("GravPropWin"), Qt::FindDirectChildrenOnly))
        return *made;
    auto *engrave = new TGravPropWin(&form);
    engrave->setObjectName(QStringLiteral("GravPropWin"));
    return *engrave;
}

void InstallObjectPropertyWindows(TForm1 &form)
{
    if (FindWindow(form))
        return;
    auto *window = new TObjektSettings(&form);

    TObjectPropertiesHooks &hooks = window->Model().Hooks;
    hooks.ToolInUse = [&form] { return form.ToolInUse(); };
    hooks.Repaint = [&form] { form.RepaintSurface(); };
    hooks.FocusMainWindow = [&form] {
        form.activateWindow();
        form.setFocus();
    };
    hooks.SetBusyCursor = SetBusy;
    hooks.EditBarcode = [](TBMObject &object) { return ZintModuleSettings().Execute(object); };
    EditorHooks.RefreshObjectSettings = [window](bool load) { window->Refresh(load); };

    form.SetCommandHandler(QStringLiteral("ShowObjectProperties"), [&form, window] {
        QAction *item = form.Action(QStringLiteral("ShowObjEgu"));
        // Without the menu item the command shows the window; with it, the check mark decides.
        const bool show = !item || item->isChecked();
        window->setVisible(show);
        if (show)
            window->Refresh(true);
    });
    form.SetCommandHandler(QStringLiteral("EngraveProperties"), [&form] {
        if (!ObjectSelection || ObjectSelection->CountMarked() == 0) {
            ShowMessage({MessageText(7), MessageText(51), MessageIcon::Warning, MessageButton::Ok});
            return;
        }
        EngravePropertiesOf(form).exec();
        form.RepaintSurface();
        form.UpdateObjectInfo();
    });

    // Saved with the settings: shown, rolled up, and where it stands.
    std::function<void(TProgramOption &)> previous;
    if (ProgramOptions) {
        // The earlier hook is kept, called first on each save, and put back when the window is
        // destroyed.
        previous = ProgramOptions->WindowHooks.takeWindowState;
        ProgramOptions->WindowHooks.takeWindowState = [previous, window](TProgramOption &options) {
            if (previous)
                previous(options);
            // 0 means "no place of its own" and stays so.
            if (options.ObjPropWinX != 0)
                options.ObjPropWinX = window->x();
            if (options.ObjPropWinY != 0)
                options.ObjPropWinY = window->y();
            options.ObjPropWinUp = window->RolledUp();
        };
    }

    // The hooks go with the window.
    QObject::connect(window, &QObject::destroyed, [previous] {
        EditorHooks.RefreshObjectSettings = nullptr;
        if (ProgramOptions)
            ProgramOptions->WindowHooks.takeWindowState = previous;
    });

    if (ProgramOptions && ProgramOptions->ObjPropWinX == 0 && ProgramOptions->ObjPropWinY == 0)
        new BesideSurface(form, *window);

    // At start: shown, loaded, then closed or rolled up as the options say.
    window->show();
    window->Prepare();
    if (ProgramOptions && !ProgramOptions->ShowObjPropWin)
        window->hide();
    if (ProgramOptions && ProgramOptions->ObjPropWinUp)
        window->RollUp();
}

} // namespace lx
