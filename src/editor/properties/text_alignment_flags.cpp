/*
 * Converts between a text's flag bits and the button states of the alignment dialog, without
 * touching any widget, and holds the rule that links the two limit buttons.
 */
#include "editor/properties/text_alignment_flags.h"

namespace lx {

void AlignmentButtonsFromFlags(std::uint32_t flags, TAlignmentButtons &b)
{
    // The first bit found wins, so 0x300 gives left (0), not centred.
    if (flags & 0x200)
        b.Horizontal = 0;
    else if (flags & 0x100)
        b.Horizontal = 1;
    else if (flags & 0x400)
        b.Horizontal = 2;
    else if (flags & 0x800)
        b.Horizontal = 3;
    b.XStretch = flags & 0x4;
    b.XLimit = flags & 0x8;
    if (flags & 0x2000)
        b.Vertical = 0;
    else if (flags & 0x1000)
        b.Vertical = 1;
    else if (flags & 0x4000)
        b.Vertical = 2;
    b.YStretch = flags & 0x10;
    b.YLimit = flags & 0x20;
    b.Proportional = flags & 0x40;
}

std::uint32_t AlignmentFlagsFromButtons(std::uint32_t flags, const TAlignmentButtons &b)
{
    // Example: 0x1103 with Horizontal 2, Vertical -1 and the rest off becomes 0x3, then 0x2, then
    // 0x402.
    std::uint32_t out = flags & ~AlignmentDialogBits;
    if ((out & 0x3) == 0x3)
        out &= ~0x1u;
    static constexpr std::uint32_t Horizontal[] = {0x200, 0x100, 0x400, 0x800};
    // A value outside 0 to 2 counts as justified, so one horizontal bit is always set, while
    // Vertical -1 sets none.
    out |= b.Horizontal >= 0 && b.Horizontal <= 2 ? Horizontal[b.Horizontal] : 0x800;
    if (b.XStretch)
        out |= 0x4;
    if (b.XLimit)
        out |= 0x8;
    static constexpr std::uint32_t Vertical[] = {0x2000, 0x1000, 0x4000};
    if (b.Vertical >= 0 && b.Vertical <= 2)
        out |= Vertical[b.Vertical];
    if (b.YStretch)
        out |= 0x10;
    if (b.YLimit)
        out |= 0x20;
    if (b.Proportional)
        out |= 0x40;
    return out;
}

void LimitButtonClicked(TAlignmentButtons &b, bool xButton)
{
    if (b.XLimit || b.YLimit)
        return;
    if (xButton)
        b.YLimit = true;
    else
        b.XLimit = true;
}

} // namespace lx
