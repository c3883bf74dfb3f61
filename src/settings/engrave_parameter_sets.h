#pragma once
// Named engraving parameter sets in the main settings file: PARAINFO NUMPARA
// counts them, sections PARA1 ... PARA<NUMPARA> hold them without gaps, each
// with its NAME, the record and the machine origin saved with it. Every
// change is one replacement of the file (it throws IniWriteError and leaves
// the file as it was when that is refused).
//
// Also the two operations that carry a record from the plate to the
// objects of a job.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "model/engrave_parameters.h"

namespace lx {

class TBMJob;
class TProgramOption;

// "PARA" + n.
QString ParameterSetSection(int n);
// PARAINFO NUMPARA (0 when missing).
int ParameterSetCount(const TProgramOption &options);
// NAME of set n; the number n when the set has none.
QString ParameterSetName(const TProgramOption &options, int n);

// Writes the set as PARA<NUMPARA + 1> with its name and counts it; names
// are not compared, so a name may be added twice. Returns its number.
int AppendParameterSet(TProgramOption &options, const QString &name, const TEngraveParameters &params,
                       std::int32_t xOffset, std::int32_t yOffset);
// Overwrites the record and origin of set i (1-based); its NAME stays. False
// (and nothing written) for a number outside 1..NUMPARA.
bool OverwriteParameterSet(TProgramOption &options, int i, const TEngraveParameters &params, std::int32_t xOffset,
                           std::int32_t yOffset);
// Deletes set i (1-based): the sets behind it move down one number with
// their names and origins, the last section goes and NUMPARA drops by one.
// False (and nothing written) for a number outside 1..NUMPARA.
bool DeleteParameterSet(TProgramOption &options, int i);

// The set list as the parameter dialog shows it, and the set that holds the
// record and origin in force (SameParameterBlock and both offsets equal).
// Of several matching sets the last one is selected.
struct TParameterSetMatch {
    QStringList Names;  // NAME of PARA1 ... PARA<NUMPARA>
    int Selected = 0;   // 1-based; 0 when no set matches (shown as changed)
};
TParameterSetMatch MatchParameterSets(const TProgramOption &options, const TEngraveParameters &params,
                                      std::int32_t xOffset, std::int32_t yOffset);

// True when every object after the plate has the plate's record
// (SameParameterBlock); also for a job of the plate alone, or none.
bool AllObjectsUsePlateParameters(const TBMJob &job);
// Copies the whole record into every object after the plate when force is
// set, else only into those whose record equals the plate's. The plate is
// left to the caller.
void ApplyParameterBlock(TBMJob &job, const TEngraveParameters &params, bool force);
// The parameter dialog's OK: when some object has parameters of its own,
// overwriteOwn (the question to the user) decides whether they give way too.
// The caller then copies params into the plate.
void ApplyParametersToObjects(TBMJob &job, const TEngraveParameters &params,
                              const std::function<bool()> &overwriteOwn);

} // namespace lx
