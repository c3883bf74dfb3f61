#include "shell/text_table_view.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_model.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "shell/main_window.h"
#include "shell/matrix_preview_view.h"
#include "shell/text_table_copy.h"
#include "texts/text_entry.h"
#include "texts/text_entry_dialog.h"
#include "texts/text_table_dialog.h"

namespace lx {

namespace {

// One editor for the program's run: its page and plate number stay.
TTextEdit &Editor(TForm1 &form)
{
    auto *dialog = form.findChild<TTextEdit *>(QStringLiteral("TextEdit"), Qt::FindDirectChildrenOnly);
    return dialog ? *dialog : *new TTextEdit(LanguagePropertyDialog(), &form);
}

// The text entry window no longer offers the text it showed last: the
// texts may have changed under it.
void EmptyTextEntry(TForm1 &form)
{
    Texteingabe().TemplateObject().ClearLines();
    if (auto *entry = form.findChild<TTexteingabe *>(); entry && entry->isVisible())
        entry->reject();
}

void FollowJob(TForm1 &form)
{
    form.RepaintSurface();
    // As after any change of the marks: loaded again, enabled or not by
    // the tool in use.
    if (EditorHooks.RefreshObjectSettings) {
        EditorHooks.RefreshObjectSettings(true);
    } else if (ObjektSettings) {
        ObjektSettings->SelectionLoaded = false;
        ObjektSettings->LoadFromSelection();
        ObjektSettings->UpdateForTool();
    }
    form.UpdateObjectInfo();
}

} // namespace

void InstallTextTableEditor(TForm1 &form)
{
    form.SetCommandHandler(QStringLiteral("TextEditor"), [&form] {
        if (PaintFlags.OutputRunning || !CurrentJob)
            return;
        if (PaintFlags.MatrixPreviewShown)
            OnScreenSingleSignPreviewButtonClick(form);
        TTextTableSafetyCopy copy;
        QString reason;
        if (!copy.Save(*CurrentJob, &reason)) {
            ShowError(reason, LanguagePropertyDialog().GetText(51));
            return;
        }
        TTextEdit &editor = Editor(form);
        // Only Apply keeps what the editor wrote into the job; Cancel, Esc
        // and closing the window give the job back as it was.
        const bool applied = editor.exec() == QDialog::Accepted;
        if (!applied) {
            const int row = editor.Table.CurrentRow;
            if (!copy.Restore(*CurrentJob, &reason))
                ShowError(reason, LanguagePropertyDialog().GetText(51));
            if (editor.Cancelled()) {
                if (ObjectSelection)
                    ObjectSelection->UnmarkAll();
            } else {
                editor.Table.SelectRowOfRestoredJob(row);
            }
        }
        if (!editor.Cancelled())
            EmptyTextEntry(form);
        FollowJob(form);
    });
}

} // namespace lx
