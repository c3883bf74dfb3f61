#pragma once
// How the text-alignment dialog (TAusrichtungDialog) reads and writes a
// text's flag set: alignment on each axis, stretching and limiting to the
// frame, proportional fitting. Other bits of the set (text kind, frame
// lines, raised and lowered characters) are kept.
#include <cstdint>

namespace lx {

struct TAlignmentButtons {
    // 0 left, 1 centred, 2 right, 3 justified (the hidden block button).
    int Horizontal = 0;
    // 0 top, 1 centred, 2 bottom; -1 none down.
    int Vertical = -1;
    bool XStretch = false;
    bool XLimit = false;
    bool YStretch = false;
    bool YLimit = false;
    bool Proportional = false;
};

// The bits the dialog owns.
inline constexpr std::uint32_t AlignmentDialogBits = 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x400 | 0x800
                                                     | 0x1000 | 0x2000 | 0x4000;

// The buttons for a flag set. An axis without an alignment bit keeps the
// buttons' earlier state.
void AlignmentButtonsFromFlags(std::uint32_t flags, TAlignmentButtons &buttons);
// OK: the dialog's bits rebuilt from the buttons, the others kept (of the
// two text-kind bits only the fixed-text one when both are set).
std::uint32_t AlignmentFlagsFromButtons(std::uint32_t flags, const TAlignmentButtons &buttons);
// After a click on a limit button: when both are up, the other goes down,
// so one limit is always on.
void LimitButtonClicked(TAlignmentButtons &buttons, bool xButton);

} // namespace lx
