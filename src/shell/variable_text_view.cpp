/*
 * Connects the variable-text dialogs to the main window through one drawing-tool hook and two
 * named commands. The hook and the "VariableTextEditor" command prepare the shared VTextEingabe
 * state first and then run the value editor on it, so that state has to be set before exec. The
 * text-list command instead hands a cell's text to the system-variable builder and writes the
 * result back to the list. Both dialogs are created on first use and found again among the form's
 * children, and the callbacks hold the form by reference, so it must outlive them.
 */
#include "shell/variable_text_view.h"

#include "editor/drawing_surface_widget.h"
#include "editor/properties/object_properties_model.h"
#include "editor/selection_edit_hooks.h"
#include "editor/surface_tools.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "shell/file_dialog_service.h"
#include "shell/main_window.h"
#include "shell/text_list_panel_view.h"
#include "texts/system_variables_dialog.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_dialog.h"

namespace lx {

namespace {

// Asked for before each exec, so a changed option applies the next time the editor opens; empty
// while there are no program options.
QString TextFolder()
{
    return ProgramOptions ? ProgramOptions->DirText : QString();
}

// One builder for the text list and the value editor.
TSysVarConfigDlg &Builder(TForm1 &form)
{
    // Only direct children of the form are searched, by object name; a second call therefore
    // reuses the builder the first one created.
    auto *builder = form.findChild<TSysVarConfigDlg *>(QStringLiteral("SysVarConfigDlg"), Qt::FindDirectChildrenOnly);
    return builder ? *builder : *new TSysVarConfigDlg(LanguagePropertyDialog(), &form);
}

// The value editor on the current job; its hooks reach the main window.
TVTextEingabe &ValueEditor(TForm1 &form)
{
    auto *dialog = form.findChild<TVTextEingabe *>(QStringLiteral("VTextEingabe"));
    if (dialog)
        return *dialog;
    // The hooks are set only here, at creation; later calls return the dialog above with them
    // already in place.
    dialog = new TVTextEingabe(VTextEingabe(), LanguagePropertyDialog(), &form);
    dialog->SysVarDialog = &Builder(form);
    dialog->Hooks.PickTextFile = [](const QString &filter, const QString &folder) {
        TFileDialogRequest r;
        r.Kind = FileDialogKind::Open;
        r.Name = QStringLiteral("TextFileOpen");
        r.Filter = filter;
        r.InitialFolder = folder;
        const TFileDialogAnswer answer = FileDialogs().Run(r);
        // A cancelled file dialog is reported as an empty name; the filter index is passed on
        // either way.
        return std::pair{answer.Accepted ? answer.FileName : QString(), answer.FilterIndex};
    };
    dialog->Hooks.AfterConfirm = [&form] {
        form.RepaintSurface();
        if (ObjektSettings) {
            ObjektSettings->SelectionLoaded = false;
            ObjektSettings->LoadFromSelection();
        }
        form.UpdateObjectInfo();
    };
    return *dialog;
}

// "Systemvariable einfügen": the builder on the current cell or its run's
// anchor; the run below is filled again.
void TextListSystemVariable(TForm1 &form, TSysVarConfigDlg &builder)
{
    TTextListGrid &list = TextList();
    // Row and column 0 are never edited: a current cell there is moved to 1.
    const int col = std::max(list.CurrentCol(), 1);
    int row = std::max(list.CurrentRow(), 1);
    QString text;
    const QString cell = list.Cell(col, row);
    // Inside a run the edit goes to the anchor, because the cells below are filled from it. The
    // current cell moves there too and stays there even if the builder is cancelled.
    if (cell.contains(QLatin1String("@#")) || cell.contains(QLatin1String("@+"))) {
        row = GetVariableAnchorRow(col, row);
        list.SetCurrentCell(col, row);
        text = list.Cell(col, row);
    } else if (row > 1 && list.Cell(col, row - 1).contains(QLatin1String("@#"))) {
        // Directly below a run with "@#" the anchor's text is only a template: with row 5 current
        // and the anchor of row 4 in row 2, the builder starts with row 2's text, but the result
        // goes into row 5.
        text = list.Cell(col, GetVariableAnchorRow(col, row - 1));
    }
    builder.AppendRowDirectives = true;
    // Cancel leaves the cell as it was.
    if (!builder.Execute(text, 1))
        return;
    SetTextListCell(col, row, text);
    // Must follow the write, since the run is filled from the new text at this row.
    FillVariableCellRun(col, row);
    if (SelectionEditHooks.UpdatePrintPanel)
        SelectionEditHooks.UpdatePrintPanel();
    if (TTextListPanel *panel = TextListPanelOf(form))
        panel->Refresh();
    form.RepaintSurface();
}

} // namespace

void InstallVariableTextWindows(TForm1 &form)
{
    // Without a drawing surface only the hook is left out; the two commands below are still
    // installed.
    if (TDrawingSurfaceWidget *surface = form.Zeichenflaeche()) {
        surface->Tools().Hooks.OpenVariableTextEntry = [&form](const TRectL &frame, bool show) {
            TVariableTextEditor &editor = VTextEingabe();
            TVTextEingabe &dialog = ValueEditor(form);
            if (dialog.isVisible())
                return;
            // No group and no header stand for create mode; they are reset because an earlier edit
            // may have left its own in the shared editor. An already visible dialog returns before
            // this, so the text it is working on is not disturbed.
            editor.EditGroup = 0;
            editor.EditHeader = nullptr;
            editor.TextRect = frame;
            if (show) {
                dialog.TextFolder = TextFolder();
                dialog.exec();
                form.RepaintSurface();
            }
            // The columns the marked variable text takes are marked in the list.
            if (CurrentJob && form.Zeichenflaeche() && form.Zeichenflaeche()->Tools().Hooks.MarkTextListColumns)
                for (int i = 1; i < CurrentJob->Count(); ++i)
                    if (const TBMObject &o = CurrentJob->Items(i); o.Marked && o.TextFlags.Has(0)) {
                        // Only the first marked object with text flag 0 counts; item 0 of the job
                        // is not looked at.
                        form.Zeichenflaeche()->Tools().Hooks.MarkTextListColumns(o.Name);
                        break;
                    }
        };
    }
    form.SetCommandHandler(QStringLiteral("VariableTextEditor"), [&form] {
        if (!CurrentJob)
            return;
        TVariableTextEditor &editor = VTextEingabe();
        // Fills the shared editor from the job; when it finds nothing to load, no dialog is
        // created or shown.
        if (!editor.LoadFirstMarkedText(*CurrentJob))
            return;
        TVTextEingabe &dialog = ValueEditor(form);
        dialog.TextFolder = TextFolder();
        dialog.exec();
        form.RepaintSurface();
    });
    form.SetCommandHandler(QStringLiteral("TextListSystemVariable"), [&form] {
        TextListSystemVariable(form, Builder(form));
    });
}

} // namespace lx
