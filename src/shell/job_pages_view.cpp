#include "shell/job_pages_view.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "pdf/pdf_object_lock.h"
#include "pdf/program_prop_dialog.h"
#include "platform/notifier.h"
#include "printers/matrix_preview.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "shell/file_commands.h"
#include "shell/later_services.h"
#include "shell/main_window.h"
#include "shell/matrix_preview_view.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_fill.h"

namespace lx {
namespace {

TPageView View(const TForm1 &form)
{
    TPageView view;
    view.SheetPreview = PaintFlags.MatrixPreviewShown;
    view.CopiesPerSheet = PaintFlags.MatrixPreviewShown ? MatrixLabelsPerSheet() : 1;
    const auto *tabs = qobject_cast<QTabWidget *>(form.Component(QStringLiteral("ListPageControl")));
    const QObject *partList = form.Component(QStringLiteral("ObjectListTabSheet"));
    view.TextListPageActive = !tabs || !partList || tabs->currentWidget() != partList;
    return view;
}

TJobPageRows Rows()
{
    TJobPageRows rows;
    rows.RowCount = [] { return TextList().RowCount(); };
    rows.AppendRow = [] { InsertTextListRow(TextList().RowCount()); };
    rows.DeleteLastRow = [] { DeleteTextListRow(TextList().RowCount() - 1); };
    rows.CopyListCells = [](int row) {
        for (int col : {1, 2})
            SetTextListCell(col, row, TextList().Cell(col, 1));
    };
    rows.AskAppendPage = [] {
        const TLanguagePropertyDialog &t = LanguagePropertyDialog();
        return AskYesNo(t.GetText(45034), t.GetText(45035), MessageButton::No);
    };
    return rows;
}

void UnmarkAll(TForm1 &form)
{
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
    form.UpdateObjectInfo();
}

void RefreshThumbnails()
{
    if (FileCommands && FileCommands->Window.RefreshPagePreviews)
        FileCommands->Window.RefreshPagePreviews();
}

// The page the rest of the program shows: the sign edit, the record the
// surface paints and the variable texts filled for it.
void ShowPage(TForm1 &form, bool rewriteEdit = true)
{
    // The grid first: refilling it selects a row, which would move the shown record.
    if (FileCommands && FileCommands->Window.RefreshTextList)
        FileCommands->Window.RefreshTextList();
    TJobPages &pages = JobPages();
    const int page = std::max(pages.CurrentPage, 1);
    OutputState().PresentSignNo = page;
    CurrentSignNumber = page;
    PaintFlags.CurrentTextRow = page;
    PaintFlags.ShownTextRow = page;
    if (rewriteEdit)
        if (QLineEdit *edit = PresentSignNoEdit(form))
            edit->setText(QString::number(pages.ShownNumber(View(form))));
    ApplyWholeTextListToJob();
    form.RepaintSurface();
}

// After a page step, append or delete the strip is built again (it marks the current page).
void ShowPageAndThumbnails(TForm1 &form, bool rewriteEdit = true)
{
    ShowPage(form, rewriteEdit);
    RefreshThumbnails();
}

// The sign edit and a click in the text list move the shown record too.
void TakeShownPage()
{
    JobPages().CurrentPage = std::max<std::int32_t>(OutputState().PresentSignNo, 1);
}

} // namespace

TJobPages &JobPages()
{
    static TJobPages pages;
    return pages;
}

void SwapToPreviousPage(TForm1 &form)
{
    UnmarkAll(form);
    QCoreApplication::processEvents();
    TakeShownPage();
    JobPages().Previous(View(form));
    ShowPageAndThumbnails(form);
}

void SwapToNextPage(TForm1 &form)
{
    UnmarkAll(form);
    QCoreApplication::processEvents();
    if (JobPages().PartListBusy)
        return;
    TakeShownPage();
    if (JobPages().Next(Rows(), View(form)) == TJobPages::NextResult::Moved)
        ShowPageAndThumbnails(form);
    else
        form.RepaintSurface();
}

void AddNewPageToJob(TForm1 &form)
{
    UnmarkAll(form);
    JobPages().AddNew(Rows());
    ShowPageAndThumbnails(form, false);
}

void DeleteCurrentPage(TForm1 &form)
{
    if (!PDFTools || !CurrentJob || JobPages().PartListBusy)
        return;
    // Marked objects of the page would outlive their deletion in the selection.
    UnmarkAll(form);
    TakeShownPage();
    JobPages().DeleteCurrent(Rows(), *PDFTools);
    // The strip first: the grid's refill then finds it of the right length
    // and redraws only the current page instead of building it again.
    ShowPageAndThumbnails(form);
    if (FileCommands && FileCommands->Window.RefreshPartList)
        FileCommands->Window.RefreshPartList();
}

void GoToPage(TForm1 &form, int page)
{
    if (JobPages().PartListBusy || page < 1)
        return;
    UnmarkAll(form);
    JobPages().CurrentPage = page;
    ShowPage(form);
}

void LockPdfObjectClick(TForm1 &form)
{
    if (!CurrentJob)
        return;
    LockFirstMarkedPlaceholder(*CurrentJob);
    if (ObjectSelection)
        ObjectSelection->RecalcBounds();
    form.UpdateObjectInfo();
    form.RepaintSurface();
}

void UnlockPlaceholdersClick(TForm1 &form)
{
    if (!CurrentJob)
        return;
    UnlockPlaceholders(*CurrentJob);
    form.RepaintSurface();
}

void PdfOptionsClick(TForm1 &form)
{
    if (!ProgramOptions)
        return;
    TProgramPropDlg dialog(*ProgramOptions, &form);
    if (!dialog.Execute())
        return;
    if (FileCommands && FileCommands->Window.RefreshPartList)
        FileCommands->Window.RefreshPartList();
    form.RepaintSurface();
}

void InstallJobPages(TForm1 &form)
{
    form.SetCommandHandler(QStringLiteral("MatrixPrevious"), [&form] { SwapToPreviousPage(form); });
    form.SetCommandHandler(QStringLiteral("MatrixNext"), [&form] { SwapToNextPage(form); });
    form.SetCommandHandler(QStringLiteral("LockPdfObject"), [&form] { LockPdfObjectClick(form); });
    form.SetCommandHandler(QStringLiteral("UnlockPlaceholders"), [&form] { UnlockPlaceholdersClick(form); });
    form.SetCommandHandler(QStringLiteral("PdfOptions"), [&form] { PdfOptionsClick(form); });
    // A PDF dropped on the part list becomes one position per page.
    if (FileCommands)
        FileCommands->Services.PdfPageCount = [](const QString &path) {
            return PDFTools ? PDFTools->GetPDFPageCount(path) : 0;
        };
}

} // namespace lx
