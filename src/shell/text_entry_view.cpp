/*
 * Joins the shared text entry object to the main window by filling its hooks and giving two places
 * a way to open it. The drawing surface's tools open it for a new text in a given frame, the
 * object properties window for an existing text. Both pass a callback that runs the dialog and
 * answers whether it was accepted, so the window is run from inside the entry object's call. The
 * hooks are emptied when the main window is destroyed.
 */
#include "shell/text_entry_view.h"

#include <QApplication>
#include <QIcon>
#include <QToolButton>

#include "editor/drawing_surface_widget.h"
#include "editor/properties/barcode_properties_dialog.h"
#include "editor/properties/object_properties_window.h"
#include "i18n/language_text_store.h"
#include "model/bm_object.h"
#include "shell/command_icons.h"
#include "shell/extended_text_view.h"
#include "shell/file_dialog_service.h"
#include "shell/main_window.h"
#include "shell/object_properties_view.h"
#include "texts/text_entry.h"
#include "texts/text_entry_dialog.h"

namespace lx {

namespace {

void SetIcons(TTexteingabe &dialog)
{
    TCommandIcons icons;
    icons.Load(ProgramIconFolder());
    for (QToolButton *b : dialog.findChildren<QToolButton *>()) {
        // An empty file name means no picture is known for the button, which then keeps its text
        // and style.
        const QString file = icons.IconFile(b->objectName(), QString());
        if (!file.isEmpty()) {
            b->setIcon(QIcon(file));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    }
}

// The dialog is made when first opened; its buttons get their pictures then.
TTexteingabe &Dialog(TForm1 &form)
{
    TTexteingabe &dialog = TexteingabeDialog(&form);
    // The mark is a property of the dialog itself, so a dialog made anew would get its icons
    // again.
    if (!dialog.property("lxIconsSet").toBool()) {
        SetIcons(dialog);
        dialog.setProperty("lxIconsSet", true);
    }
    return dialog;
}

} // namespace

void InstallTextEntryWindow(TForm1 &form)
{
    TTextEntry &entry = Texteingabe();

    entry.Hooks.PickFieldFile = [](const TFieldFileRequest &request) {
        TFileDialogRequest r;
        r.Kind = FileDialogKind::Open;
        r.Name = QStringLiteral("OpenDialog1");
        r.Filter = LanguagePropertyDialog().GetText(request.FilterText);
        r.InitialFolder = request.Folder;
        const TFileDialogAnswer answer = FileDialogs().Run(r);
        // An empty name tells the caller that no file was chosen.
        return answer.Accepted ? answer.FileName : QString();
    };
    entry.Hooks.EditBarcode = [](TBMObject &object) { return ZintModuleSettings().Execute(object); };
    entry.Hooks.SetBusyCursor = [](bool busy) {
        // Qt stacks override cursors: each call with true needs its own call with false, or the
        // wait cursor stays.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    entry.Hooks.InvalidateSurface = [&form] { form.RepaintSurface(); };
    // The window goes with the main window; the hooks with it.
    QObject::connect(&form, &QObject::destroyed, [] { Texteingabe().Hooks = TTextEntryHooks{}; });

    if (TDrawingSurfaceWidget *surface = form.Zeichenflaeche()) {
        surface->Tools().Hooks.OpenTextEntry = [&form, &entry](const TRectL &frame, TBMObject &prepared) {
            entry.OpenForNewText(frame, prepared, [&form] { return Dialog(form).exec() == QDialog::Accepted; });
            // Runs after a cancelled dialog too, since the result of the opening is not looked at.
            form.RepaintSurface();
            form.UpdateObjectInfo();
        };
    }
    if (TObjektSettings *window = ObjectPropertiesOf(form)) {
        window->Model().Hooks.EditFixedText = [&form, &entry](TBMObject &source) {
            return entry.OpenForEdit(source, [&form] { return Dialog(form).exec() == QDialog::Accepted; });
        };
    }
    // The other text editor of a fixed text, character by character.
    InstallExtendedTextEditor(form);
}

} // namespace lx
