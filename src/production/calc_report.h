#pragma once
// The figures of the calculation window as rows of text: the unit the
// window shows lengths and areas in (its own, never the job's), the
// material evaluation on plates or a roll, the time and cost of one
// resource, and the total cost of a job with its work steps. A row whose
// first cell is empty is a heading row.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lx {

class TBMJob;
class TCalcTools;

struct TCalcUnit {
    double Factor = 100;   // model units per unit
    QString Name = QStringLiteral("mm");
    double AreaFactor = 1; // mm² per area unit
    QString AreaName = QStringLiteral("mm²");
};
// 0 "mm - mm²", 1 "cm - cm²", 2 "m - m²".
TCalcUnit CalcUnitChoice(int index);
// value ÷ factor in format, a blank and the unit's name.
QString CalcLengthText(double modelUnits, const TCalcUnit &unit, const QString &format = QStringLiteral("0.00"));
QString CalcAreaText(double squareMillimetres, const TCalcUnit &unit,
                     const QString &format = QStringLiteral("0.00"));

using TCalcGrid = std::vector<QStringList>;

struct TMaterialEvaluation {
    TCalcGrid Rows;      // empty when nothing is evaluated
    QString ErrorLabel;  // the material is smaller than the sheet page
    QString Message;     // a figure that cannot be computed (a zero size)
    bool UnknownMaterial = false; // the job's code has no row: no material figures
};
// Loads the job's material into tools.Material, then evaluates it as
// plates (type 1) or a roll (type 2). A code without a row evaluates
// nothing (the material loaded before is not the job's).
TMaterialEvaluation EvaluateMaterial(TCalcTools &tools, const TBMJob &job, const TCalcUnit &unit);

// The six-column rows of one resource's time and cost; false with the
// message when the resource's parameters do not allow a figure.
bool EvaluateResource(const TCalcTools &tools, const QString &resourceId, TCalcGrid &rows, QString *error);

// The five-column rows of the job's own material and resource and of each
// work step (none: no list, so no totals). Figures that cannot be computed
// stay empty and their messages go to problems.
TCalcGrid EvaluateTotalCost(TCalcTools &tools, const TBMJob &job, const std::optional<QStringList> &workSteps,
                            QStringList &problems);

} // namespace lx
