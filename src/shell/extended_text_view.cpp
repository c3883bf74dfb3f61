#include "shell/extended_text_view.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "shell/main_window.h"
#include "texts/extended_text_editor_dialog.h"
#include "texts/extended_text_model.h"

namespace lx {

namespace {

// Made when first opened, as the main window's child: its hooks go with it.
TExtendedTextEditWin &Window(TForm1 &form)
{
    TExtendedTextEditWin &window = ExtendedTextEditWin(&form);
    // The marked objects before the change become the newest undo step.
    window.BeforeWrite = [] {
        if (ObjectSelection)
            ObjectSelection->SaveUndo();
    };
    window.AfterWrite = [&form] {
        // The handles go by the new letters' frame now, not once the
        // surface is drawn again.
        if (ObjectSelection && ObjectSelection->CountMarked() > 0)
            ObjectSelection->RecalcBounds();
        if (EditorHooks.RefreshObjectSettings)
            EditorHooks.RefreshObjectSettings(true);
        form.RepaintSurface();
    };
    return window;
}

} // namespace

void InstallExtendedTextEditor(TForm1 &form)
{
    form.SetCommandHandler(QStringLiteral("ExtendedTextEditor"), [&form] {
        if (!CurrentJob || !ObjectSelection || PaintFlags.OutputRunning)
            return;
        if (FirstMarkedTextHeader(*CurrentJob) < 0) {
            ShowMessage({MessageText(7), MessageText(51), MessageIcon::Error, MessageButton::Ok});
            return;
        }
        Window(form).EditSelectedText(*CurrentJob);
    });
}

} // namespace lx
