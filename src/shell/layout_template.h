#pragma once
// "Layout - Vorlage" without its window: material and colour of the job from
// the material database, the job's customer, date and comment, and OK,
// which writes the job-info lines, takes the colour data into the job and
// the options and recolours every object in one undo step.
#include <QString>
#include <QStringList>

#include "files/material_database.h"

namespace lx {

class TBMJob;
class TBMObject;
struct TProgramOptionValues;

struct TLayoutTemplateValues {
    int MaterialNo = 1; // 1-based
    int ColorNo = 1;
    QString Customer, Date;
    QStringList Memo;
    bool ShowHint = false;
    TMaterialLists Lists;
    QString SizeText;         // text 33001 and the plate size in the job's unit
    QString LightBarrierText; // empty without an LS value
};

// Text 33001 and the plate size in the job's unit.
QString PlateSizeText(const TBMJob &job);

// The dialog's showing: the values from the job; the lists refilled (which
// sets the options' light-barrier value); the hint box from the job.
TLayoutTemplateValues OpenLayoutTemplate(const TBMJob &job, TProgramOptionValues &options,
                                         const TMaterialDatabase &db);
// Refills lists and labels for the values' numbers; the options take the
// light-barrier value (-1 without one).
void RefillLayoutTemplate(TLayoutTemplateValues &v, TProgramOptionValues &options, const TMaterialDatabase &db);
void ChooseTemplateMaterial(TLayoutTemplateValues &v, int index, TProgramOptionValues &options,
                            const TMaterialDatabase &db);
void ChooseTemplateColor(TLayoutTemplateValues &v, int index, TProgramOptionValues &options,
                         const TMaterialDatabase &db);
// The colour search (Enter or leaving the search field).
void SearchTemplateColor(TLayoutTemplateValues &v, const QString &text, TProgramOptionValues &options,
                         const TMaterialDatabase &db);

// OK. Info lines 2 and 3 (material and price texts) stay as the job has
// them. The objects are recoloured through the selection, so the job must
// be CurrentJob for the undo step; another job is recoloured directly.
// Returns a refused database file name, else empty.
QString ApplyLayoutTemplate(const TLayoutTemplateValues &v, TBMJob &job, TProgramOptionValues &options,
                            TBMObject &defaultObject, const TMaterialDatabase &db);

} // namespace lx
