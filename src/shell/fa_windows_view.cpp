#include "shell/fa_windows_view.h"

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/notifier.h"
#include "production/fa_database.h"
#include "production/fa_dialog.h"
#include "production/fa_project.h"
#include "production/article_no_list_dialog.h"
#include "production/order_data.h"
#include "production/order_dialog.h"
#include "production/resource_editor_dialog.h"
#include "shell/file_commands.h"
#include "shell/later_services.h"
#include "shell/main_window.h"

namespace lx {

namespace {

// The plate, file and text list of the job as the window shows them after an open.
void ShowChangedJob(TForm1 &form)
{
    if (FileCommands)
        FileCommands->ShowCurrentJob();
    else
        form.RepaintSurface();
}

} // namespace

void InstallFAWindows(TForm1 &form)
{
    // Made on first use and kept, so its settings last while the program runs.
    auto editor = std::make_shared<TLudexFADlg *>(nullptr);
    form.SetCommandHandler(QStringLiteral("FAEditArticle"), [&form, editor] {
        if (!CurrentJob || !FAProject || !FADataBase)
            return;
        if (!*editor) {
            *editor = new TLudexFADlg(*FAProject, *FADataBase, LanguagePropertyDialog(), &form);
            // Loading a job here is an open: its question first, the window
            // showing the job as an open does afterwards.
            (*editor)->MayReplaceJob = [&form] { return form.AskSaveChanges(); };
            (*editor)->JobLoaded = [&form] { ShowChangedJob(form); };
        }
        if (!FADataBase->ReadError.isEmpty())
            ShowError(FADataBase->ReadError);
        FAProject->TakeFromJob(*CurrentJob);
        if (!(*editor)->Execute())
            return;
        const TBMObject fallback;
        FAProject->ApplyToJob(*CurrentJob, DefaultObject ? *DefaultObject : fallback);
        CurrentJob->ClearAllPoints();
        ShowChangedJob(form);
    });
    // Each made on first use and kept as a child of the main window.
    form.SetCommandHandler(QStringLiteral("FAOrders"), [&form] {
        if (!OrderData || !FAProject || !FADataBase)
            return;
        auto *d = form.findChild<TLudexOrderDlg *>(QString(), Qt::FindDirectChildrenOnly);
        if (!d)
            d = new TLudexOrderDlg(*OrderData, *FAProject, *FADataBase, LanguagePropertyDialog(), &form);
        d->Execute();
    });
    form.SetCommandHandler(QStringLiteral("FAOptions"), [&form] {
        auto *d = form.findChild<TLudexOrderOptionsDlg *>(QString(), Qt::FindDirectChildrenOnly);
        if (!d)
            d = new TLudexOrderOptionsDlg(LanguagePropertyDialog(), &form);
        d->Execute();
    });
    form.SetCommandHandler(QStringLiteral("FAResources"), [&form] {
        if (!FADataBase)
            return;
        auto *d = form.findChild<TLudexResourceEditorDlg *>(QString(), Qt::FindDirectChildrenOnly);
        if (!d)
            d = new TLudexResourceEditorDlg(*FADataBase, LanguagePropertyDialog(), &form);
        d->Execute();
    });
    form.SetCommandHandler(QStringLiteral("FAArticleNumbers"), [&form] {
        auto *d = form.findChild<TCreateArticleNoListDlg *>(QString(), Qt::FindDirectChildrenOnly);
        if (!d)
            d = new TCreateArticleNoListDlg(LanguagePropertyDialog(), &form);
        d->Execute();
    });
}

} // namespace lx
