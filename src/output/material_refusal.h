#pragma once
// The message of an output refused because no plate fits on the material.
#include <QString>

namespace lx {

class TBMJob;
class TLanguagePropertyDialog;

// What is refused, the plate's and the material's sizes in the job's unit,
// and the window where the material is set.
QString MaterialRefusalMessage(const TBMJob &job, const TLanguagePropertyDialog &texts);

} // namespace lx
