#pragma once
// The version tags of the job file in their list order. A field that a
// version added is present in every file whose tag stands at or after that
// version in the list; gates compare positions, never strings.
#include <QString>

namespace lx {

// Positions 1..38 in the list of known tags.
namespace JobVersion {
inline constexpr int GD115 = 1;
inline constexpr int GD124 = 2;
inline constexpr int GD126 = 3;
inline constexpr int GD128 = 4;
inline constexpr int GD137 = 5;
inline constexpr int GD166 = 6;
inline constexpr int GD171 = 7;
inline constexpr int Build181 = 8;
inline constexpr int Build194 = 9;
inline constexpr int Build195 = 10;
inline constexpr int SE224 = 11;
inline constexpr int SE238 = 12;
inline constexpr int SE242 = 13;
inline constexpr int SE254 = 14;
inline constexpr int Build257 = 15;
inline constexpr int BM260 = 16;
inline constexpr int BM279 = 17;
inline constexpr int BM281 = 18;
inline constexpr int Build290 = 19;
inline constexpr int Build299 = 20;
inline constexpr int Build300 = 21;
inline constexpr int Build303 = 22;
inline constexpr int Build308 = 23;
inline constexpr int Build314 = 24;
inline constexpr int Build319 = 25;
inline constexpr int Build321 = 26;
inline constexpr int Build323 = 27;
inline constexpr int Build326 = 28;
inline constexpr int Build327 = 29;
inline constexpr int Build400 = 30;
inline constexpr int Build401 = 31;
inline constexpr int Build402 = 32;
inline constexpr int Build403 = 33;
inline constexpr int Build404 = 34;
inline constexpr int Build405 = 35;
inline constexpr int Build406 = 36;
inline constexpr int Build407 = 37;
inline constexpr int Build408 = 38;
inline constexpr int Count = 38;
inline constexpr int Current = Build408;
} // namespace JobVersion

// The tag at position 1..38; empty for another position.
QString JobVersionTag(int version);
// Position of a tag in the list (the tag compared whole); the tag that
// CurrentVersionTag holds counts as the newest. 0 for an unknown tag.
int JobVersionIndex(const QString &tag);
// The version a save writes for a target tag: the current version for an
// empty tag, 0 for an unknown one.
int JobTargetVersion(const QString &targetTag);

// The tag that a zero-length stored tag stands for.
inline constexpr const char *ZeroLengthVersionTag = "LUDEX/BM3.0/BUILD-405";

} // namespace lx
