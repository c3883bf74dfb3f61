/*
 * Carries the material and colour choice of the layout template between the job, the material
 * database and the options. Opening fills a value record from the job, each choice changes its
 * numbers and refills the lists, and applying writes the record back and recolours the objects.
 * Applying takes the colour name and comments from the record's lists, so these must have been
 * refilled for the current numbers. The options' light-barrier value already changes during
 * refilling, before anything is applied.
 */
#include "shell/layout_template.h"

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/windows_color.h"
#include "platform/user_picture_read.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Jobs may hold fewer info lines than expected; a missing one reads as empty.
QString Line(const QStringList &lines, int i)
{
    return i < lines.size() ? lines.at(i) : QString();
}

void Recolour(TBMObject &o, const TProgramOptionValues &options, const TBMObject &defaultObject)
{
    // Fill and bars share one colour, while the bar background comes from the default object, so
    // that has to be up to date before objects are recoloured.
    o.LineColor = options.BorderCol;
    o.FillColor = options.FillCol;
    o.BarColor = options.FillCol;
    o.BarBackColor = defaultObject.BarBackColor;
}

} // namespace

void RefillLayoutTemplate(TLayoutTemplateValues &v, TProgramOptionValues &options, const TMaterialDatabase &db)
{
    v.Lists = FillMaterialLists(db, v.MaterialNo, v.ColorNo);
    // Overwrites the hint choice with the one of the material; OpenLayoutTemplate therefore sets
    // the job's own afterwards.
    v.ShowHint = v.Lists.ShowHint;
    if (v.Lists.LightBarrier) {
        v.LightBarrierText = LanguagePropertyDialog().GetText(93504) + QString::number(*v.Lists.LightBarrier);
        options.LightBarrierValue = *v.Lists.LightBarrier;
    } else {
        v.LightBarrierText.clear();
        options.LightBarrierValue = -1;
    }
}

QString PlateSizeText(const TBMJob &job)
{
    // The factor is the number of internal units per displayed unit, 100 if the job has none: a
    // width of 8500 shows as 85 with two decimals. With the factor 2540 three decimals are shown,
    // so 5080 becomes 2.000.
    const double factor = job.UnitFactor > 0 ? job.UnitFactor : 100;
    const QString format = factor == 2540 ? QStringLiteral("0.000") : QStringLiteral("0.00");
    const QString unit = QLatin1Char(' ') + (job.UnitName.isEmpty() ? QStringLiteral("mm") : job.UnitName);
    return LanguagePropertyDialog().GetText(33001) + FormatFloat(format, job.Plate().Width / factor) + unit
           + QStringLiteral(" x ") + FormatFloat(format, job.Plate().Height / factor) + unit;
}

TLayoutTemplateValues OpenLayoutTemplate(const TBMJob &job, TProgramOptionValues &options,
                                         const TMaterialDatabase &db)
{
    TLayoutTemplateValues v;
    v.SizeText = PlateSizeText(job);
    // Numbers count from 1, so 0 in the job means nothing chosen yet and opens with the first
    // entry.
    v.MaterialNo = job.MaterialType == 0 ? 1 : job.MaterialType;
    v.ColorNo = job.MaterialColor == 0 ? 1 : job.MaterialColor;
    v.Customer = Line(job.JobInfo, 0);
    v.Date = Line(job.JobInfo, 1);
    for (int i = 7; i < job.JobInfo.size(); ++i)
        v.Memo << job.JobInfo.at(i);
    RefillLayoutTemplate(v, options, db);
    v.ShowHint = job.ShowCommentHint != 0;
    return v;
}

void ChooseTemplateMaterial(TLayoutTemplateValues &v, int index, TProgramOptionValues &options,
                            const TMaterialDatabase &db)
{
    // The list index counts from 0 and the number from 1. The colour goes back to the first, since
    // the old number belonged to the previous material's list.
    v.MaterialNo = index + 1;
    v.ColorNo = 1;
    RefillLayoutTemplate(v, options, db);
}

void ChooseTemplateColor(TLayoutTemplateValues &v, int index, TProgramOptionValues &options,
                         const TMaterialDatabase &db)
{
    v.ColorNo = index + 1;
    RefillLayoutTemplate(v, options, db);
}

void SearchTemplateColor(TLayoutTemplateValues &v, const QString &text, TProgramOptionValues &options,
                         const TMaterialDatabase &db)
{
    // The search replaces the current colour with its result even if the text is unchanged.
    const int index = FindColorByText(v.Lists.Colors, text);
    v.ColorNo = index + 1;
    RefillLayoutTemplate(v, options, db);
}

QString ApplyLayoutTemplate(const TLayoutTemplateValues &v, TBMJob &job, TProgramOptionValues &options,
                            TBMObject &defaultObject, const TMaterialDatabase &db)
{
    // 1.
    job.MaterialType = std::int16_t(v.MaterialNo);
    job.MaterialColor = std::int16_t(v.ColorNo);
    // 2. Lines 2 and 3 are the job's own.
    QString colorName;
    // The costing material uses its own text as colour name; for the others a number outside the
    // list leaves the name empty.
    if (v.MaterialNo == CostingMaterialNumber)
        colorName = CostingText();
    else if (v.ColorNo >= 1 && v.ColorNo <= v.Lists.Colors.size())
        colorName = v.Lists.Colors.at(v.ColorNo - 1);
    const QStringList old = job.JobInfo;
    job.JobInfo = QStringList{v.Customer, v.Date, Line(old, 2), Line(old, 3), v.Lists.Comment, colorName,
                              v.Lists.Comment2};
    job.JobInfo << v.Memo;
    // 3.
    job.ShowCommentHint = v.ShowHint ? 1 : 0;
    // 4. and 5.
    const QString refused = LoadMaterialColors(job, options, db, v.MaterialNo, v.ColorNo);
    // Follows the loading above, so the options get the colours the job now has. A refused file
    // does not stop the remaining steps; its name is only returned at the end.
    options.ColorSurface = job.SurfaceColor;
    options.ColorSubstrate = job.SubstrateColor;
    // 6. The surface picture's corner colour is the background of barcodes.
    if (job.SurfaceIsBitmap) {
        // The material folder's picture, which may be anyone's.
        constexpr qint64 kMaxSurfaceBytes = 256ll * 1024 * 1024;
        const QImage surface = ReadUserPicture(job.SurfaceBitmapName, kMaxSurfaceBytes);
        // Pixel (1, 1) exists only from 2 x 2 pixels on. A picture that could not be read has size
        // 0, and the default object keeps its background.
        if (surface.width() > 1 && surface.height() > 1)
            defaultObject.BarBackColor = ColorFromRgb(surface.pixel(1, 1));
    }
    // 7. One undo step for the whole recolouring.
    if (&job == CurrentJob.get() && ObjectSelection) {
        // Marks everything and saves the undo state before the first colour changes, so that undo
        // brings back the old ones. The user's selection is not restored afterwards.
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkAll();
        ObjectSelection->SaveUndo();
        for (int i = 1; i < job.Count(); ++i)
            if (job.Items(i).Marked)
                Recolour(job.Items(i), options, defaultObject);
        ObjectSelection->UnmarkAll();
    } else {
        // Starts at 1 to leave out the plate; no undo step is saved on this path.
        for (int i = 1; i < job.Count(); ++i)
            Recolour(job.Items(i), options, defaultObject);
    }
    return refused;
}

} // namespace lx
