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
        job.Clear();
        // A new job holds no plate yet: it takes the current job's.
        for (const auto &object : RequireCurrentJob().Objects())
            if (object->Kind != ObjectKind::Plate || job.Objects().empty())
                job.AddObject(std::make_unique<TBMObject>(*object));
        dialog.Execute();
    });
}

void InstallLayoutProduction(TForm1 &form, TPrinterLayoutDef &layout)
{
    TLayoutProductionHooks &h = layout.Production;
    h.ChooseMaterial = [&form](QString &code) {
        if (!MaterialParameter)
            return false;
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
    h.MaterialDescription = [](const QString &code) {
        if (!MaterialParameter)
            return QString();
        const int i = int(MaterialParameter->MaterialCodes.indexOf(code));
        return i < 0 ? QString() : MaterialParameter->MaterialDescriptions.value(i);
    };
    h.EditWorksteps = [&form](TBMJob &job) {
        TProductionArticleEditDlg &d = Kept<TProductionArticleEditDlg>(form, "ProductionArticleEditDlg");
        d.Material = MaterialParameter.get();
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
        if (CreateProductionArticle(*CalcTools, job, &pa, &error))
            ShowInfo(LanguagePropertyDialog().GetText(88938).arg(pa));
        else if (!error.isEmpty())
            ShowError(error);
    };
}

} // namespace lx
