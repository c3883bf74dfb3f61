#pragma once
// Settings of the two-colour cable and label marker: section ROLAMGEN2, one
// section DIAMETERSET<i> per cable-diameter set and section LIMITS of an INI
// file (zavedevi.ini in the settings folder, or a configuration file the
// user picks).
#include <QString>

#include "platform/user_file_read.h"
#include "settings/marker_gen2.h"

namespace lx {

// Addresses of the marker and of the cable transport on a new installation.
inline constexpr const char *DefaultMarkerPrinterIp = "192.168.0.100";
inline constexpr const char *DefaultMarkerRolamIp = "192.168.0.101";

// The record with every default of the file (what a missing file reads as).
TMarkerGen2 DefaultMarkerGen2();

// Reads the file into settings; the field the set-up dialog holds is kept.
// COVERLENGTHFACTOR is a percentage: 150 reads as 1.5. False, settings
// unchanged, when the file is there but is refused by the reader (a pipe, a
// device, a folder, too large, unreadable): refusal says which and why.
bool ReadMarkerGen2Settings(const QString &fileName, TMarkerGen2 &settings, TUserFileRefusal *refusal = nullptr);
// Writes settings as one replacement of the file: sections ROLAMGEN2 and
// DIAMETERSET1..30 are written afresh (keys of other programs in them are
// dropped), LIMITS is updated. Throws IniWriteError; the file is then as it
// was.
void WriteMarkerGen2Settings(const QString &fileName, const TMarkerGen2 &settings);

} // namespace lx
