#include "shell/text_table_view.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/properties/object_properties_model.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "shell/main_window.h"
#include "shell/matrix_preview_view.h"
#include "shell/text_table_copy.h"
#include "texts/text_table_dialog.h"

namespace lx {

namespace {

// One editor for the program's run: its page and plate number stay.
TTextEdit &Editor(TForm1 &form)
{
    auto *dialog = form.findChild<TTextEdit *>(QStringLiteral("TextEdit"), Qt::FindDirectChildrenOnly);
    return dialog ? *dialog : *new TTextEdit(LanguagePropertyDialog(), &form);
}

void FollowJob(TForm1 &form)
{
    form.RepaintSurface();
    if (ObjektSettings) {
        ObjektSettings->SelectionLoaded = false;
        ObjektSettings->LoadFromSelection();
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
        editor.exec();
        if (editor.Cancelled()) {
            if (!copy.Restore(*CurrentJob, &reason))
                ShowError(reason, LanguagePropertyDialog().GetText(51));
            if (ObjectSelection)
                ObjectSelection->UnmarkAll();
        }
        FollowJob(form);
    });
}

} // namespace lx
