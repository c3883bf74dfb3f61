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

} // namespace

void InstallPdfWindows(TForm1 &form)
{
    // Made with the main window, freed with it.
    auto *help = new THelpDocCenter(LanguagePropertyDialog(), &form);
    form.SetCommandHandler(QStringLiteral("DocumentCenter"), [help] { help->Execute(); });

    auto *dimensioning = new TDimensioningDlg(LanguagePropertyDialog(), &form);
    dimensioning->UnmarkAll = [] {
        if (ObjectSelection)
            ObjectSelection->UnmarkAll();
    };
    dimensioning->RepaintSurface = [&form] { form.RepaintSurface(); };
    form.SetCommandHandler(QStringLiteral("Dimensioning"), [&form, dimensioning] {
        dimensioning->Execute();
        form.RepaintSurface();
    });

    auto *placeholder = new TPlaceHolderDlg(LanguagePropertyDialog(), &form);
    if (TDrawingSurfaceWidget *surface = form.Zeichenflaeche()) {
        surface->Tools().Hooks.RunPlaceholderDialog = [&form, placeholder](const TRectL &frame, bool noSize) {
            if (!PDFTools || !CurrentJob)
                return;
            placeholder->Tools = PDFTools.get();
            PDFTools->GetCurrentPDFData(placeholder->PlaceholderData);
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
    form.SetCommandHandler(QStringLiteral("EditPdfObject"), [&form, placeholder] {
        TBMObject *object = CurrentJob && PDFTools ? FirstMarkedPdfObject(*CurrentJob) : nullptr;
        if (!object)
            return;
        placeholder->Tools = PDFTools.get();
        placeholder->PlaceholderData = object->PDFData;
        placeholder->FrameWidth = object->Width;
        placeholder->FrameHeight = object->Height;
        placeholder->ClickPlaced = false;
        if (!placeholder->Execute())
            return;
        if (ObjectSelection)
            ObjectSelection->SaveUndo();
        if (!StorePlaceholderData(*PDFTools, *object, placeholder->PlaceholderData))
            TellNotEmbedded(placeholder->PlaceholderData);
        form.RepaintSurface();
        form.UpdateObjectInfo();
    });
}

} // namespace lx
