#pragma once
// One character of a symbol font placed as an ordinary one-character
// TrueType text: a text header and its character in a new group.
#include <QString>

#include <cstdint>

namespace lx {

class TBMJob;
class TBMObject;

// The list shows the codes 33 to 255; with nothing chosen the code is 32.
inline constexpr int FirstSymbolCode = 33;
inline constexpr int LastSymbolCode = 255;

// What code stands for: the character of the ANSI code page (128 is the
// euro sign in the Western one), so the text holds what the list shows.
QString SymbolCharacter(int code);

struct TSymbolRequest {
    int Code = 32;
    QString FontName;
    std::int32_t Height = 0; // model units
};

// Appends the header and the character, copies of defaults, to job as one
// new group, both marked; the selection is the caller's to clear first.
void CreateSymbolObjects(TBMJob &job, const TBMObject &defaults, const TSymbolRequest &request);

} // namespace lx
