/*
 * Turns computed figures into rows of text cells, ready for a grid. The arithmetic for plates,
 * rolls and resources is done by the calculation tools; here the results get units, captions from
 * the language store and a fixed layout. The evaluations share tools.Material, which the material
 * and total cost evaluations reload, and the usage record the tools keep from the last plate or
 * roll calculation. A resource whose time depends on the material length therefore needs such a
 * calculation first.
 */
#include "production/calc_report.h"

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "settings/number_field_check.h"

namespace lx {

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }
QString Fixed(double v) { return FormatFloat(QStringLiteral("0.00"), v); }
// Costs arrive in hundredths, so 1250 becomes 12.50 with the euro sign.
QString Money(double hundredths) { return Fixed(hundredths / 100) + QStringLiteral(" €"); }
QString Percent(double ratio) { return Fixed(ratio * 100) + QStringLiteral(" %"); }

QString SizeText(double a, double b, const TCalcUnit &unit)
{
    return Fixed(a / unit.Factor) + QStringLiteral(" x ") + Fixed(b / unit.Factor) + QLatin1Char(' ') + unit.Name;
}

} // namespace

// An index outside the list, such as the -1 of a combo box without a selection, falls to the
// default and gives millimetres.
TCalcUnit CalcUnitChoice(int index)
{
    switch (index) {
    case 1: return {1000, QStringLiteral("cm"), 100, QStringLiteral("cm²")};
    case 2: return {100000, QStringLiteral("m"), 1000000, QStringLiteral("m²")};
    default: return {};
    }
}

QString CalcLengthText(double v, const TCalcUnit &unit, const QString &format)
{
    return FormatFloat(format, v / unit.Factor) + QLatin1Char(' ') + unit.Name;
}

// The value is in square millimetres already, not in squared model units: 250 shown in cm² is 250
// / 100 = 2.5.
QString CalcAreaText(double v, const TCalcUnit &unit, const QString &format)
{
    return FormatFloat(format, v / unit.AreaFactor) + QLatin1Char(' ') + unit.AreaName;
}

// Every early return leaves Rows empty; which of the other fields is set tells the caller why. A
// material type other than 1 or 2 returns with all of them unset.
TMaterialEvaluation EvaluateMaterial(TCalcTools &tools, const TBMJob &job, const TCalcUnit &unit)
{
    TMaterialEvaluation out;
    TMaterialParameter *m = tools.Material;
    if (!m)
        return out;
    m->MaterialCode = job.Materialcode;
    QString error;
    if (!m->LoadMaterial(&error)) {
        out.Message = error;
        return out;
    }
    // A list that is already filled is kept as it is, so codes added since then are not picked up
    // here.
    if (m->MaterialCodes.isEmpty())
        m->LoadMaterialCodes();
    if (!m->IsMaterialCode(job.Materialcode)) {
        out.UnknownMaterial = true;
        out.ErrorLabel = Text(88898).arg(job.Materialcode);
        return out;
    }
    const double W = m->Width, L = m->Length;
    TMaterialUsage u;
    TCalcGrid &g = out.Rows;
    if (m->MaterialType == 1) {
        // Width is compared with width and length with length; a page that would fit only when
        // turned is refused. Rolls skip this test and get their message from CalcRollUsage.
        if (job.PrinterLayout.MaterialWidth > m->Width || job.PrinterLayout.MaterialLength > m->Length) {
            out.ErrorLabel = Text(98870);
            return out;
        }
        if (!tools.CalcPlateUsage(u, &error)) {
            out.Message = error;
            return out;
        }
        // The rows are set by index, so 3, 7 and 11 stay blank and separate the blocks.
        g.resize(15, QStringList{QString(), QString(), QString()});
        g[0] = {QString(), Text(98831), Text(98875)};
        g[1] = {Text(98876), SizeText(W, L, unit), QString::number(u.FullPlates)};
        g[2] = {Text(98877), SizeText(W, u.RestLength, unit), QStringLiteral("---")};
        g[4] = {QString(), Text(98878), Text(98879)};
        g[5] = {Text(98880), QString::number(u.CopiesPerPage), Percent(u.PageUsage)};
        g[6] = {Text(98881), Text(98894) + QString::number(u.CopiesAcross), Text(98895) + QString::number(u.CopiesDown)};
        g[8] = {Text(98882), QString(), Percent(u.MaterialUsage)};
        g[9] = {Text(98883), QString(), QString::number(job.SheetPageCount)};
        g[10] = {Text(98884), Text(98894) + QString::number(u.PagesAcross), Text(98895) + QString::number(u.PagesAlong)};
        g[12] = {QString(), m->CostUnit == 1 ? Text(98885) : QString(), m->CostUnit == 2 ? Text(98835) : QString()};
        // The total covers the full plates and one more, the next row the full plates alone: with
        // FullPlates 2 and a MaterialCost of 1250 they show 37.50 and 25.00.
        g[13] = {Text(98887), Money(m->MaterialCost), Money(double(u.FullPlates + 1) * m->MaterialCost)};
        g[14] = {Text(98888), QString(), Money(double(u.FullPlates) * m->MaterialCost)};
    } else if (m->MaterialType == 2) {
        if (!tools.CalcRollUsage(u, &error)) {
            out.Message = error;
            return out;
        }
        g.resize(7, QStringList{QString(), QString(), QString()});
        g[0] = {QString(), Text(98889), Text(98875)};
        g[1] = {Text(98890), SizeText(W, L, unit), QString::number(u.FullPlates)};
        g[2] = {Text(98891), SizeText(W, u.RestLength, unit), u.RestLength > 0 ? QStringLiteral("1") : QStringLiteral("0")};
        g[4] = {QString(), Text(98878), Text(98879)};
        g[5] = {Text(98892), QString::number(u.PagesAcross), Percent(u.PageUsage)};
        g[6] = {Text(98893), QString::number(u.PagesAcross), Percent(u.MaterialUsage)};
    }
    return out;
}

// On failure rows keeps its previous content, because it is cleared after the calculation has
// succeeded. An empty id succeeds too and gives just the headings, a blank row and the total row.
bool EvaluateResource(const TCalcTools &tools, const QString &id, TCalcGrid &rows, QString *error)
{
    TResourceEVResult e;
    if (!tools.CalcResourceCost(id, e, error))
        return false;
    rows.clear();
    rows.push_back({QString(), Text(98896), Text(98897), Text(98898), Text(98899), Text(98835)});
    if (!e.TimeText.isEmpty())
        rows.push_back({QStringLiteral("XY:"), e.TimeText, e.QuantityText, Fixed(e.Rate), e.CostUnitText, QString()});
    if (!e.TimeZText.isEmpty())
        rows.push_back({QStringLiteral("Z:"), e.TimeZText, e.QuantityText, Fixed(e.Rate), e.CostUnitText, QString()});
    rows.push_back(QStringList(6, QString()));
    rows.push_back({Text(98900), e.TimeTotalText, QString(), QString(), QString(), Fixed(e.Cost)});
    return true;
}

namespace {

// Loads code with the lists; false with the message when the workbook fails.
bool LoadAll(TMaterialParameter &m, const QString &code, QStringList &problems)
{
    // The code must be set before LoadMaterial, which is given none. The loads stop at the first
    // failure, so one call adds at most one message.
    m.MaterialCode = code;
    QString error;
    if (m.LoadMaterialCodes(&error) && m.LoadResources(&error) && m.LoadMaterial(&error))
        return true;
    problems << error;
    return false;
}

} // namespace

TCalcGrid EvaluateTotalCost(TCalcTools &tools, const TBMJob &job, const std::optional<QStringList> &workSteps,
                            QStringList &problems)
{
    TCalcGrid rows;
    rows.push_back({Text(98905), Text(98906), Text(98907), Text(98908), Text(98909)});
    TMaterialParameter *m = tools.Material;
    if (!m)
        return rows;
    // The two sums have different units: resources in whole currency units, material in
    // hundredths, which is why only the material sum is divided by 100 below.
    double totalResource = 0, totalMaterial = 0;
    QString error;
    auto resourceCell = [&](const QString &id, TResourceEVResult &e) {
        if (!tools.CalcResourceCost(id, e, &error)) {
            problems << error;
            return QString();
        }
        totalResource += e.Cost;
        return Fixed(e.Cost);
    };

    // The job's own material and resource.
    TMaterialUsage u;
    bool usage = false;
    QString materialCell;
    if (LoadAll(*m, job.Materialcode, problems)) {
        usage = tools.CalcPlateUsage(u, &error);
        if (usage) {
            const double cost = double(u.FullPlates + 1) * m->MaterialCost;
            totalMaterial += cost;
            materialCell = Fixed(cost / 100);
        } else {
            problems << error;
        }
    }
    TResourceEVResult e;
    const QString resource = resourceCell(job.RessourceID, e);
    rows.push_back({job.RessourceID, job.Materialcode, resource, materialCell, e.TimeTotalText});
    // A missing list ends here, while an empty one goes on and still gets its totals row.
    if (!workSteps)
        return rows;

    for (const QString &line : *workSteps) {
        // A step reads "code#resource"; value() gives an empty string for a missing field, so a
        // line without the separator simply has no resource.
        const QStringList fields = line.split(QLatin1Char('#'));
        const QString code = fields.value(0);
        const QString id = fields.value(1);
        // A step without material shows zero, whereas one whose cost cannot be worked out shows an
        // empty cell.
        QString cell = Fixed(0);
        if (!code.isEmpty() && code != QLatin1String("Kein Material")) {
            cell.clear();
            if (LoadAll(*m, code, problems)) {
                if (!usage) {
                    // The rest needs the job's own plate usage.
                } else if (m->Length <= 0) {
                    problems << Text(98917).arg(code);
                } else {
                    // Unlike the job's own material, a step pays for the used part of the last
                    // plate. With 2 full plates, a RestLength of 30000, a Length of 60000 and a
                    // cost of 1000 this is 2000 + 500 = 2500 hundredths.
                    const double cost = double(u.FullPlates) * m->MaterialCost
                                        + double(u.RestLength) / m->Length * m->MaterialCost;
                    totalMaterial += cost;
                    cell = Fixed(cost / 100);
                }
            }
        }
        if (!m->LoadMaterial(&error))
            problems << error;
        TResourceEVResult step;
        const QString stepResource = resourceCell(id, step);
        rows.push_back({id, code, stepResource, cell, step.TimeTotalText});
    }
    rows.push_back(QStringList(5, QString()));
    rows.push_back({QString(), Text(98910), Fixed(totalResource), Fixed(totalMaterial / 100), QString()});
    return rows;
}

} // namespace lx
