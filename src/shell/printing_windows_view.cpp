/*
 * Installs the full-screen preview and the commands that print or save a screen shot or open the
 * print order dialog. Both screen shots come from SurfacePicture, which renders the live drawing
 * surface once more with text frames and marks off and crops the result with PlateArea. The print
 * order dialog instead gets its picture from PlatePicture, which trims the painted preview by
 * colour. The handlers and the preview hook keep references to the main window or its child, so
 * they are meant to be used only while that window lives.
 */
#include "shell/printing_windows_view.h"

#include <QAction>
#include <QObject>

#include <algorithm>
#include <memory>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "import/metafile_picture.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/print_order_dialog.h"
#include "printers/full_screen_preview_window.h"
#include "printers/printing_dialog.h"
#include "platform/atomic_file.h"
#include "platform/notifier.h"
#include "render/bmp_image.h"
#include "render/screen_factors.h"
#include "shell/file_dialog_service.h"
#include "shell/main_window.h"
#include "shell/shell_hooks.h"

namespace lx {

QImage PlateArea(const QImage &frame, int originX, int originY)
{
    // A negative origin counts as 0 and the size never falls below one pixel. An 800 x 600 frame
    // with origin 20, 10 gives 760 x 580 pixels starting at (20, 10), because the margin comes off
    // both sides.
    const int ox = std::max(0, originX), oy = std::max(0, originY);
    return frame.copy(ox, oy, std::max(1, frame.width() - 2 * ox), std::max(1, frame.height() - 2 * oy));
}

namespace {

// The drawing surface as it shows the job, without text frames or marks:
// the part inside the pixel origin on every side.
QImage SurfacePicture(TForm1 &form)
{
    TDrawingSurfaceWidget *surface = form.Zeichenflaeche();
    if (!surface || !CurrentJob)
        return QImage();
    TBMJob &job = *CurrentJob;
    // The flag belongs to the job itself, so its value is kept here and put back once the picture
    // is taken. The marks are cleared for good: objects selected before a screen shot are not
    // selected again.
    const std::uint8_t frames = job.ShowTextFrames;
    job.ShowTextFrames = 0;
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
    job.ClearAllPoints();
    // Rendering has to follow the changes above and precede the reading of the frame. The picture
    // is a copy of its own, so later drawing on the surface does not alter it.
    surface->RenderFrameNow();
    const QImage &frame = surface->Frame();
    QImage picture = PlateArea(frame, ScreenFactors.OriginX, ScreenFactors.OriginY);
    job.ShowTextFrames = frames;
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
    surface->Invalidate();
    return picture;
}

// The plate as the preview paints it, cut to the plate and its shadow.
QImage PlatePicture()
{
    const QImage frame = PaintFullScreenPreview(QSize(900, 900));
    if (frame.isNull())
        return frame;
    // The top left pixel gives the background colour, so the cut relies on that corner lying
    // outside the plate and its shadow.
    const QRgb workspace = frame.pixel(0, 0);
    // The limits start inside out, so the first differing pixel sets all four. If no pixel
    // differs, right stays at -1 and the whole frame is returned. Both corners count as inside:
    // columns 100 to 799 give a width of 700.
    int left = frame.width(), top = frame.height(), right = -1, bottom = -1;
    for (int y = 0; y < frame.height(); ++y) {
        // Reading a row as QRgb needs four bytes a pixel, so the preview must be a 32-bit image.
        const QRgb *line = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        for (int x = 0; x < frame.width(); ++x) {
            if (line[x] == workspace)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < left ? frame : frame.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// The surface picture as a 32-bit bitmap file through the save dialog.
void SaveScreenShot(TForm1 &form)
{
    // Taken before the file dialog opens. Without a surface or a job the picture is null and the
    // command ends without asking for a name.
    const QImage picture = SurfacePicture(form);
    if (picture.isNull())
        return;
    TFileDialogRequest request;
    request.Kind = FileDialogKind::Save;
    request.Name = QStringLiteral("SaveAsDialog1");
    request.Filter = QStringLiteral("Bitmap |*.bmp");
    request.DefaultExtension = QStringLiteral("bmp");
    request.OverwritePrompt = true;
    const TFileDialogAnswer answer = FileDialogs().Run(request);
    if (!answer.Accepted || answer.FileName.isEmpty())
        return;
    const QString path = WithDefaultExtension(answer.FileName, request.DefaultExtension);
    QString error;
    if (!WriteFileAtomically(path, EncodeBmp32(picture), &error))
        ShowError(LanguagePropertyDialog().GetText(45061).arg(error));
}

} // namespace

void InstallPrintingWindows(TForm1 &form)
{
    // Made with the main window, freed with it.
    auto *preview = new TFullScreenPreview(LanguagePropertyDialog(), &form);
    preview->OnClosed = [&form] { form.RunCommand(QStringLiteral("ZoomFullPage")); };
    ShellHooks.ShowFullScreenPreview = [preview] { preview->ShowPreview(); };
    // Qt emits destroyed before it deletes the children, so the hook is emptied while the preview
    // it points to still exists.
    QObject::connect(&form, &QObject::destroyed, [] { ShellHooks.ShowFullScreenPreview = nullptr; });

    form.SetCommandHandler(QStringLiteral("PrintScreenShot"), [&form] {
        TPrintingDialog dialog(LanguagePropertyDialog(), &form);
        dialog.Picture = SurfacePicture(form);
        dialog.Execute();
        form.RepaintSurface();
    });

    form.SetCommandHandler(QStringLiteral("SaveScreenShot"), [&form] { SaveScreenShot(form); });

    form.SetCommandHandler(QStringLiteral("PrintOrder"), [&form] {
        TPrintOrderDlg dialog(LanguagePropertyDialog(), &form);
        // An empty optional tells the dialog that no file was chosen, whether the user cancelled
        // or left the name empty.
        dialog.ChooseTemplateFile = [](const QString &folder, const QString &proposed,
                                       const QString &filter) -> std::optional<QString> {
            TFileDialogRequest request;
            request.Kind = FileDialogKind::Save;
            request.Name = QStringLiteral("TemplateSaveDialog");
            request.Filter = filter;
            request.InitialFolder = folder;
            request.FileName = proposed;
            request.DefaultExtension = QStringLiteral("lqt");
            request.OverwritePrompt = true;
            const TFileDialogAnswer answer = FileDialogs().Run(request);
            if (!answer.Accepted || answer.FileName.isEmpty())
                return std::nullopt;
            return WithDefaultExtension(answer.FileName, request.DefaultExtension);
        };
        // Passed as a function, so the plate is painted when the dialog asks for it and not once
        // beforehand.
        dialog.PreviewPicture = [] { return PlatePicture(); };
        dialog.PlayMetafile = RenderMetafileFitting;
        dialog.exec();
        form.UpdateFileInfo();
    });
}

} // namespace lx
