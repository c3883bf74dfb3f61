#pragma once
// The object-info toolbar of the main window: five captions and five
// values. It shows the measure tool's line while the button is held, or
// the font and size of a single selected text, or the engraving mode of a
// single selected object.
#include <QString>
#include <array>
#include <cstdint>

namespace lx {

class TBMJob;
class TMarkObj;

// What the bar shows; code that reacts to a click on the bar asks this,
// not the caption, which is in the user's language.
enum class ObjectInfoKind : std::uint8_t { None, Measure, Text, Engraving };

// Captions[i] and Values[i] belong to FieldLabel(i + 1) and DataLabel(i + 1).
struct TObjectInfoTexts {
    ObjectInfoKind Kind = ObjectInfoKind::None;
    std::array<QString, 5> Captions;
    std::array<QString, 5> Values;
    bool operator==(const TObjectInfoTexts &) const = default;
};

// The measuring line's extents, model units (signs do not matter).
TObjectInfoTexts MeasureInfo(std::int32_t dx, std::int32_t dy, double unitFactor);
// The single selected unit's info; all empty unless exactly one is marked.
TObjectInfoTexts SelectionInfo(const TMarkObj &selection, const TBMJob &job);

} // namespace lx
