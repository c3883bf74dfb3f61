#pragma once
// Material definition files (".lqt"): the material type and colours, the
// plate's border and size and the print layout of a sign blank, as an INI
// file with two integrity codes that tell a file whose size values were
// edited by hand.
#include <QString>

namespace lx {

class TBMJob;

// The integrity code of a text: 32 hexadecimal digits, never empty, the
// same on every machine. Files written by another routine read as altered,
// so the routine must never change.
QString MaterialCode(const QString &text);

// The two codes of a job's values: CODE1 over the label width and length
// and the left and right border distances, CODE2 over the top and bottom
// border distances and the material width and length.
QString MaterialCode1(const TBMJob &job);
QString MaterialCode2(const TBMJob &job);

// Applies every value of the file to the job and its plate (item 0); a
// missing key gives its default, a BORDERTYPE outside 1..4 leaves the
// plate's BorderKind. True when both stored codes equal the codes of the
// values read; the values stay applied either way. A missing file reads
// as all defaults and gives false; one that is no regular file or larger
// than MaxIniFileBytes gives false and changes nothing.
bool ReadMaterialFile(TBMJob &job, const QString &path);

// Writes every value from the job and its plate with fresh codes; keys of
// an existing file are replaced in place. Throws IniWriteError when the
// file cannot be written; it is then unchanged.
void WriteMaterialFile(const TBMJob &job, const QString &path);

} // namespace lx
