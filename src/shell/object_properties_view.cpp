#include "shell/object_properties_view.h"

#include <QAction>
#include <QApplication>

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

TObjektSettings *FindWindow(TForm1 &form)
{
    return form.findChild<TObjektSettings *>(QStringLiteral("ObjektSettings"), Qt::FindDirectChildrenOnly);
}

void SetBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace

TObjektSettings *ObjectPropertiesOf(TForm1 &form)
{
    return FindWindow(form);
}

void InstallObjectPropertyWindows(TForm1 &form)
{
    if (FindWindow(form))
        return;
    auto *window = new TObjektSettings(&form);
    auto *engrave = new TGravPropWin(&form);
    engrave->setObjectName(QStringLiteral("GravPropWin"));

    TObjectPropertiesHooks &hooks = window->Model().Hooks;
    hooks.ToolInUse = [&form] { return form.ToolInUse(); };
    hooks.Repaint = [&form] { form.RepaintSurface(); };
    hooks.FocusMainWindow = [&form] {
        form.activateWindow();
        form.setFocus();
    };
    hooks.SetBusyCursor = SetBusy;
    hooks.ShowLaterWindowNotice = [](const QString &caption) { ShowLaterWindowNotice(caption); };
    hooks.EditBarcode = [](TBMObject &object) { return ZintModuleSettings().Execute(object); };
    EditorHooks.RefreshObjectSettings = [window](bool load) { window->Refresh(load); };

    form.SetCommandHandler(QStringLiteral("ShowObjectProperties"), [&form, window] {
        QAction *item = form.Action(QStringLiteral("ShowObjEgu"));
        const bool show = !item || item->isChecked();
        window->setVisible(show);
        if (show)
            window->Refresh(true);
    });
    form.SetCommandHandler(QStringLiteral("EngraveProperties"), [&form, engrave] {
        if (!ObjectSelection || ObjectSelection->CountMarked() == 0) {
            ShowMessage({MessageText(7), MessageText(51), MessageIcon::Warning, MessageButton::Ok});
            return;
        }
        engrave->exec();
        form.RepaintSurface();
        form.UpdateObjectInfo();
    });

    // Saved with the settings: shown, rolled up, and where it stands.
    std::function<void(TProgramOption &)> previous;
    if (ProgramOptions) {
        previous = ProgramOptions->WindowHooks.takeWindowState;
        ProgramOptions->WindowHooks.takeWindowState = [previous, window](TProgramOption &options) {
            if (previous)
                previous(options);
            options.ObjPropWinX = window->x();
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

    // At start: shown, loaded, then closed or rolled up as the options say.
    window->show();
    window->Prepare();
    if (ProgramOptions && !ProgramOptions->ShowObjPropWin)
        window->hide();
    if (ProgramOptions && ProgramOptions->ObjPropWinUp)
        window->RollUp();
}

} // namespace lx
