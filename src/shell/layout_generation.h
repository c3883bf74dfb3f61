#pragma once
// The layout wizard's result in the job: one text header per part of every
// row, sized by the row heights and placed in the frame, with the gaps
// between rows shared out by the sizes of their neighbours. A new layout
// adds the rows to the job; an update brings the texts an earlier run made
// up to date (missing ones restored, surplus ones deleted with their
// groups, new rows and parts added, every text resized and placed again
// with its group). Both store the wizard's settings in the job's layout
// record and the plate size in the plate and the options.
//
// The update deletes through the selection, so it works on CurrentJob.
#include <cstdint>

namespace lx {

class TBMJob;
class TBMObject;
class TLayoutWizardForm;
struct TProgramOptionValues;

// The sum over neighbouring row pairs of their sizes as multiples of the
// average text height.
double LayoutWeightSum(const TLayoutWizardForm &w);
// The height the gaps between rows share.
std::int32_t LayoutGapSpace(const TLayoutWizardForm &w);
// Wizard texts of row r after the plate.
int CountRowTexts(const TBMJob &job, std::int32_t row);

void CreateNewLayout(TBMJob &job, const TLayoutWizardForm &w, TBMObject &defaultObject,
                     TProgramOptionValues &options);
void UpdateLayout(TBMJob &job, const TLayoutWizardForm &w, TBMObject &defaultObject, TProgramOptionValues &options);

// "Fertigstellen": a new layout or an update by the wizard's mode, the job
// marked as a wizard layout, and with ADJUSTMATERIALSIZETOPLATESIZE the
// print layout reset to a single plate.
void FinishLayout(TBMJob &job, const TLayoutWizardForm &w, TBMObject &defaultObject, TProgramOptionValues &options);

} // namespace lx
