#pragma once
// Named laser parameter sets in laserpara.ini (program folder): NOOFSETS in
// section LASERPARA and one section LASERPARA<n> per set, numbered from 1
// without gaps. Every change is one replacement of the file.
#include <QString>
#include <QStringList>
#include <optional>

#include "model/laser_parameter_set.h"

namespace lx {

class IniFile;

// The set the options hold and a new job starts with; never deleted.
inline constexpr const char *StandardLaserParameterSetName = "Standard";

// NOOFSETS (0 for a missing file).
int LaserParameterSetCount(const IniFile &ini);
// Number (1-based) of the set with exactly that name, the highest of equal
// names; 0 when there is none.
int FindLaserParameterSet(const IniFile &ini, const QString &name);
// Section LASERPARA<n>; missing keys give the defaults of TLaserParameterSet,
// values outside a field's range are clamped into it.
TLaserParameterSet ReadLaserParameterSet(const IniFile &ini, int n);
// Writes the set into LASERPARA<n>; NOOFSETS is not touched.
void WriteLaserParameterSet(IniFile &ini, int n, const TLaserParameterSet &set);
// The set of that name, nothing when no set has it.
std::optional<TLaserParameterSet> LoadLaserParameterSet(const IniFile &ini, const QString &name);
// The set of that name, else fallback (the current job's set).
TLaserParameterSet LoadLaserParameterSet(const IniFile &ini, const QString &name, const TLaserParameterSet &fallback);
// Writes the set under its own name: over the set of that name, or as a new
// last set. Returns its number.
int SaveLaserParameterSet(IniFile &ini, const TLaserParameterSet &set);
// Removes the set of that name and renumbers the sets behind it. The last
// remaining set and the set "Standard" are never removed; returns whether a
// set was removed.
bool DeleteLaserParameterSet(IniFile &ini, const QString &name);
// NAME of every set in number order.
QStringList ListLaserParameterSets(const IniFile &ini);

} // namespace lx
