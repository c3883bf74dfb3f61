#pragma once
// Offset outlines for tool paths: a closed outline moved inward or outward
// by a distance (model units), so that a cutter of twice that width cuts the
// shape to size or clears its inside. The geometry is Clipper's; the lists
// keep the program's conventions: every sub-outline starts with a pen-up
// point and repeats its first point at the end.
#include <cstdint>
#include <memory>
#include <vector>

namespace lx {

struct OffsetPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint8_t Draw = 0;       // 0: starts a sub-outline (pen up to it); 1: drawn to
    std::uint8_t SegmentEnd = 1; // output lists: 1 for a corner of the offset outline
    bool operator==(const OffsetPoint &) const = default;
};
using OffsetList = std::vector<OffsetPoint>;

// Removes points 5 units or less from their predecessor, repeated points,
// middle points of straight horizontal or vertical runs, and middle points
// where the slope changes by less than 0.05.
void CleanOutline(OffsetList &list);
// True when the first sub-outline runs counterclockwise with the y axis up;
// false for a degenerate one.
bool IsCounterClockwise(const OffsetList &list);
// Reverses every sub-outline in place; each keeps a pen-up first point.
void ReverseSubpaths(OffsetList &list);

// True for the result that says nothing of the offset survived: two points,
// the second a pen-up point.
bool IsEmptyOffset(const OffsetList &list);

// One outline prepared for offsetting at several distances (pocket passes
// offset the same outline again and again). The sub-outlines form one
// region by the even-odd rule, so their direction does not matter.
class ContourOffsetter {
public:
    explicit ContourOffsetter(const OffsetList &outline);
    ~ContourOffsetter();
    ContourOffsetter(const ContourOffsetter &) = delete;
    ContourOffsetter &operator=(const ContourOffsetter &) = delete;

    // Moved inward (Inner) or outward (Outer) by distance, mitred corners.
    // Nothing left: the two-point empty result.
    OffsetList Inner(std::int32_t distance) const;
    OffsetList Outer(std::int32_t distance) const;

private:
    OffsetList Offset(double delta) const;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    OffsetPoint m_first;
};

// One-shot forms: CleanOutline on a copy, then the offset.
OffsetList OffsetInner(const OffsetList &outline, std::int32_t distance);
OffsetList OffsetOuter(const OffsetList &outline, std::int32_t distance);

} // namespace lx
