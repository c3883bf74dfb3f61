/*
 * Connects the production windows to the order form command and to the hooks of the print layout.
 * The windows are fetched through Kept, so they and their fields outlast a call, and each handler
 * fills in its inputs again before Execute. The material hooks share the one MaterialParameter
 * object and give up when there is none. Codes and job data passed by reference are changed only
 * after the user accepts.
 */
#include "shell/production_windows_view.h"

#include <QPointer>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/print_layout_dialog.h"
#include "platform/notifier.h"
#include "production/article_dialog.h"
#include "production/calc_tools.h"
#include "production/material_dialog.h"
#include "production/material_forms.h"
#include "production/material_parameter.h"
#include "shell/later_services.h"
#include "shell/main_window.h"

namespace lx {

namespace {

// Looks for the window among the form's direct children and makes it if none is found; the form
// owns and deletes it. The name must be the object name the window gives itself, otherwise each
// call would make another one.
template <typename D>
D &Kept(TForm1 &form, const char *name)
{
    auto *d = form.findChild<D *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
    if (!d)
        d = new D(LanguagePropertyDialog(), &form);
    return *d;
}

} // namespace

void InstallProductionWindows(TForm1 &form)
{
    form.SetCommandHandler(QStringLiteral("FAOrderForm"), [&form] {
        TOrderFormDlg &dialog = Kept<TOrderFormDlg>(form, "OrderFormDlg");
        dialog.Material = MaterialParameter.get();
        TBMJob &job = dialog.Job();
        const TBMJob &current = RequireCurrentJob();
        // Clear keeps the plate of the last opening: it takes the current one's.
        job.Clear();
        // The page shows the plate in the job's colours.
        job.SurfaceColor = current.SurfaceColor;
        job.EngraveBorderColor = current.EngraveBorderColor;
        for (int i = 0; i < current.Count(); ++i) {
            // Item 0 is written into the plate that Clear left, since adding it would give the
            // form two plates. With a plate and two objects, the plate is overwritten and two
            // copies are added, making three items. If the form's job is empty, item 0 is added
            // like the others.
            if (i == 0 && job.Count() > 0) {
                TBMJob::CopyObject(current.Items(0), job.Plate());
                continue;
            }
            // The form's job owns these copies, so work in it does not touch the current job's
            // objects. They start unmarked.
            auto copy = std::make_unique<TBMObject>(current.Items(i));
            copy->Marked = 0;
            job.AddObject(std::move(copy));
        }
        dialog.Execute();
    });
}

void InstallLayoutProduction(TForm1 &form, TPrinterLayoutDef &layout)
{
    TLayoutProductionHooks &h = layout.Production;
    h.ChooseMaterial = [&form](QString &code) {
        if (!MaterialParameter)
            return false;
        // The settings window opens the data window through a pointer, so both are given the same
        // material object here. The data window is the one EditMaterial uses too.
        TCalcSettingsDlg &d = Kept<TCalcSettingsDlg>(form, "CalcSettingsDlg");
        d.Material = MaterialParameter.get();
        d.MaterialDataDlg = &Kept<TCalcMaterialDataDlg>(form, "CalcMaterialDataDlg");
        d.MaterialDataDlg->Material = MaterialParameter.get();
        d.Mode = 2;
        d.MaterialCode = code;
        if (!d.Execute())
            return false;
        code = d.MaterialCode;
        return true;
    };
    h.EditMaterial = [&form](QString &code) {
        if (!MaterialParameter)
            return false;
        TCalcMaterialDataDlg &d = Kept<TCalcMaterialDataDlg>(form, "CalcMaterialDataDlg");
        d.Material = MaterialParameter.get();
        d.MaterialCode = code;
        if (!d.Execute())
            return false;
        code = d.MaterialCode;
        return true;
    };
    // The tests run from left to right, so the codes are loaded only if the list exists. On false
    // both output lists are left as they were.
    h.MaterialCodes = [](QStringList &codes, QStringList &descriptions) {
        if (!MaterialParameter || !MaterialParameter->MaterialListExists() || !MaterialParameter->LoadMaterialCodes())
            return false;
        codes = MaterialParameter->MaterialCodes;
        descriptions = MaterialParameter->MaterialDescriptions;
        return true;
    };
    h.Material = [](const QString &code) {
        TLayoutMaterial out;
        if (!MaterialParameter)
            return out;
        TMaterialParameter &m = *MaterialParameter;
        // A code without a row would keep the figures of the material loaded before.
        if (!m.LoadMaterialCodes() || !m.IsMaterialCode(code) || !m.LoadResources())
            return out;
        // This changes the shared material object, which then stays on this code for later users.
        // The code is set before LoadMaterial because that call takes no argument.
        m.MaterialCode = code;
        if (!m.LoadMaterial())
            return out;
        out.Known = true;
        out.Description = m.Description;
        out.Colour = m.Colour;
        out.Size = MaterialSizeText(m);
        // Empty slots and resources that are not usable are skipped, so a position in the result
        // is not a slot number: with only slots 0 and 3 usable, they become entries 0 and 1.
        for (int i = 0; i < 40; ++i) {
            const TResourceData r = m.GetResource(i);
            if (!r.ResourceId.isEmpty() && m.IndexOfUsableResource(r.ResourceId) >= 0)
                out.Resources.push_back({r.ResourceId, r.Name, r.Processing});
        }
        return out;
    };
    h.EditWorksteps = [&form](TBMJob &job) {
        TProductionArticleEditDlg &d = Kept<TProductionArticleEditDlg>(form, "ProductionArticleEditDlg");
        d.Material = MaterialParameter.get();
        // The window edits its own article data. It goes back into the job only on acceptance, and
        // the job then counts as unsaved.
        d.Article = ArticleDataOf(job);
        if (!d.Execute())
            return false;
        StoreArticleData(job, d.Article);
        job.Saved = 0;
        return true;
    };
    h.CreateProductionArticle = [](TBMJob &job) {
        if (!CalcTools)
            return;
        QString pa, error;
        // A failure that leaves the error text empty ends without a message.
        if (CreateProductionArticle(*CalcTools, job, &pa, &error))
            ShowInfo(LanguagePropertyDialog().GetText(88938).arg(pa));
        else if (!error.isEmpty())
            ShowError(error);
    };
}

} // namespace lx
