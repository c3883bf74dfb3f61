#pragma once
// The engraving depth of the selected objects: total depth, depth per
// pass, cleaning pass and pass prompts, as the depth dialog shows and
// stores them. A field the selected objects disagree on is blank (nullopt);
// a blank field left blank keeps each object's own value.
#include <cstdint>
#include <optional>

namespace lx {

class TBMJob;
class TBMObject;
struct TEngraveParameters;

struct DepthFields {
    std::optional<std::int32_t> Total;         // BTHICKNESS of a cut-out, DEPTH otherwise
    std::optional<std::int32_t> PassDepth;     // BGDEPTH
    std::optional<std::int32_t> CleaningDepth; // extra depth of the cleaning pass
    std::optional<std::uint8_t> PromptMode;    // 0 none, 1 before every pass, 2 before the last
    std::optional<bool> Cleaning;              // the cleaning pass is made
};

// The values of the selected objects that are not characters; all blank
// when there is none.
DepthFields DepthFieldsOfSelection(const TBMJob &job);

// BNUMGRAV and the multi-pass switch of one object from its total (of its
// own mode) and its depth per pass. A depth per pass of 0 is one pass.
void UpdatePassCount(TBMObject &object);

// Writes the fields into every selected object (characters included).
// A depth per pass of 0 or less is refused: false, nothing changed.
bool ApplyDepthFields(TBMJob &job, const DepthFields &fields);

} // namespace lx
