/*
 * Joins the PDF dialogs to the main window: command handlers open the help document centre, the
 * dimensioning dialog and the editing of a marked PDF object, and a hook of the drawing surface's
 * tools opens the placeholder dialog for the frame it passes in. The windows are kept between
 * openings, so the placeholder dialog, shared by the hook and the edit command, is refilled with
 * tools, data and size before each run. When it is cancelled, the handlers store nothing; when
 * accepted, they store the data, then repaint the surface and refresh the object info.
 */
#include "shell/pdf_windows_view.h"

#include <QDir>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "pdf/dimensioning_dialog.h"
#include "pdf/help_doc_center_dialog.h"
#include "pdf/image_editor.h"
#include "pdf/placeholder.h"
#include "pdf/placeholder_dialog.h"
#include "platform/notifier.h"
#include "shell/later_services.h"
#include "shell/main_window.h"

namespace lx {

namespace {

constexpr int kNotEmbedded = 40784;

void TellNotEmbedded(const TPDFData &data)
{
    ShowWarning(TextWithArgument(LanguagePropertyDialog().GetText(kNotEmbedded),
                                 QDir::toNativeSeparators(data.FileName)));
}

// Each window is made when first opened, as a child of the main window,
// and freed with it.
template <typename Window>
Window &Made(TForm1 &form, const QString &name)
{
    if (auto *made = form.findChild<Window *>(name, Qt::FindDirectChildrenOnly))
        return *made;
    auto *window = new Window(LanguagePropertyDialog(), &form);
    // The name is the key the lookup above searches for; without it the next call would make a
    // second window.
    window->setObjectName(name);
    return *window;
}

TDimensioningDlg &Dimensioning(TForm1 &form)
{
    const QString name = QStringLiteral("DimensioningDlg");
    // Asked before Made runs, because afterwards the dialog exists in either case and the
    // callbacks would not be set.
    const bool made = form.findChild<TDimensioningDlg *>(name, Qt::FindDirectChildrenOnly);
    TDimensioningDlg &dialog = Made<TDimensioningDlg>(form, name);
    if (!made) {
        dialog.UnmarkAll = [] {
            if (ObjectSelection)
                ObjectSelection->UnmarkAll();
        };
        dialog.RepaintSurface = [&form] { form.RepaintSurface(); };
    }
    return dialog;
}

TPlaceHolderDlg &Placeholder(TForm1 &form)
{
    return Made<TPlaceHolderDlg>(form, QStringLiteral("PlaceHolderDlg"));
}

} // namespace

void InstallPdfWindows(TForm1 &form)
{
    form.SetCommandHandler(QStringLiteral("DocumentCenter"), [&form] {
        Made<THelpDocCenter>(form, QStringLiteral("HelpDocCenter")).Execute();
    });
    form.SetCommandHandler(QStringLiteral("Dimensioning"), [&form] {
        Dimensioning(form).Execute();
        form.RepaintSurface();
    });

    if (TDrawingSurfaceWidget *surface = form.Zeichenflaeche()) {
        surface->Tools().Hooks.RunPlaceholderDialog = [&form](const TRectL &frame, bool noSize) {
            if (!PDFTools || !CurrentJob)
                return;
            TPlaceHolderDlg *placeholder = &Placeholder(form);
            // Set on each opening, since the dialog outlives a single run and would otherwise keep
            // an earlier pointer.
            placeholder->Tools = PDFTools.get();
            PDFTools->GetCurrentPDFData(placeholder->PlaceholderData);
            // The size comes from the frame's edges: Left 100 and Right 350 give a width of 250.
            placeholder->FrameWidth = frame.Right - frame.Left;
            placeholder->FrameHeight = frame.Bottom - frame.Top;
            placeholder->ClickPlaced = noSize;
            if (!placeholder->Execute())
                return;
            const TPDFData &data = placeholder->PlaceholderData;
            if (!CreatePlaceholder(*PDFTools, data, frame.Left, frame.Top, frame.Right, frame.Bottom))
                TellNotEmbedded(data);
            // The next placeholder starts from these settings, without this one's bytes.
            PDFTools->CurrentPDFData = data;
            PDFTools->CurrentPDFData.PDFData.clear();
            form.RepaintSurface();
            form.UpdateObjectInfo();
        };
    }
    form.SetCommandHandler(QStringLiteral("EditPdfObject"), [&form] {
        TBMObject *object = CurrentJob && PDFTools ? FirstMarkedPdfObject(*CurrentJob) : nullptr;
        if (!object)
            return;
        TPlaceHolderDlg *placeholder = &Placeholder(form);
        placeholder->Tools = PDFTools.get();
        // The dialog works on a copy, so the object keeps its data until StorePlaceholderData runs
        // after the OK.
        placeholder->PlaceholderData = object->PDFData;
        placeholder->FrameWidth = object->Width;
        placeholder->FrameHeight = object->Height;
        placeholder->ClickPlaced = false;
        if (!placeholder->Execute())
            return;
        // Saved after the OK and before the change: a cancelled dialog leaves no undo step, and
        // undo gets the object's old state.
        if (ObjectSelection)
            ObjectSelection->SaveUndo();
        if (!StorePlaceholderData(*PDFTools, *object, placeholder->PlaceholderData))
            TellNotEmbedded(placeholder->PlaceholderData);
        form.RepaintSurface();
        form.UpdateObjectInfo();
    });
}

} // namespace lx
