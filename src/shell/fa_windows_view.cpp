#include "shell/fa_windows_view.h"

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/notifier.h"
#include "production/fa_database.h"
#include "production/fa_dialog.h"
#include "production/fa_project.h"
#include "shell/later_services.h"
#include "shell/main_window.h"

namespace lx {

void InstallFAWindows(TForm1 &form)
{
    // Made on first use and kept, so its settings last while the program runs.
    auto editor = std::make_shared<TLudexFADlg *>(nullptr);
    form.SetCommandHandler(QStringLiteral("FAEditArticle"), [&form, editor] {
        if (!CurrentJob || !FAProject || !FADataBase)
            return;
        if (!*editor) {
            *editor = new TLudexFADlg(*FAProject, *FADataBase, LanguagePropertyDialog(), &form);
            (*editor)->JobLoaded = [&form] { form.RepaintSurface(); };
        }
        if (!FADataBase->ReadError.isEmpty())
            ShowError(FADataBase->ReadError);
        FAProject->TakeFromJob(*CurrentJob);
        if (!(*editor)->Execute())
            return;
        const TBMObject fallback;
        FAProject->ApplyToJob(*CurrentJob, DefaultObject ? *DefaultObject : fallback);
        CurrentJob->ClearAllPoints();
        form.RepaintSurface();
    });
}

} // namespace lx
