#pragma once
// Laying out a text group: measuring it, deciding whether its frame keeps
// its size or follows the text, how far to stretch or compress it to fit
// the frame, and giving every character object its frame and scale. Every
// path that changes a text calls RecalcGroupGeometry afterwards. Texts on
// an arc are handed to LayoutTextOnArc (text_on_arc.h).
//
// Header flags used (TextFlags elements): 0 variable text (no characters
// are placed), 1 fixed text; fitting 2 grow width, 3 ideal width, 4 grow
// height, 5 shrink height, 6 fit proportionally; alignment 8 centre,
// 9 left, 10 right, 12 middle, 13 top, 14 bottom; 17 cleared by each
// layout. TextOption is the fixed-frame flag.
#include <cstdint>

namespace lx {

class TBMJob;
class TBMObject;
class TTextGroupChars;
class TTextGroupIndex;

// What a layout decided, for the callers that show it (and the tests).
struct TTextLayoutResult {
    bool Laid = false;       // the group was a straight text and was laid out
    std::int32_t TextWidth = 1;
    std::int32_t TextHeight = 1;
    double FactorX = 1.0;    // horizontal compression or stretch
    double FactorY = 1.0;
    std::int32_t OffsetY = 0; // vertical offset of the first line in the frame
};

// Lays group g of the job out (nothing for a group without header, or
// group 0). Laying out many texts, pass an index of the job's groups to
// save a walk over the job per text. The second form works on CurrentJob.
TTextLayoutResult RecalcGroupGeometry(TBMJob &job, std::int32_t group, const TTextGroupIndex *index = nullptr);
TTextLayoutResult RecalcGroupGeometry(std::int32_t group);

// Lays out the text, barcode or PDF object this header heads. A grouped
// one (IsMemberHeader) is laid out alone, with only its own characters,
// not through its group's header; any other header as its group.
TTextLayoutResult RecalcHeaderGeometry(TBMJob &job, TBMObject &header, const TTextGroupIndex *index = nullptr);
// The same with the characters given (numbered from 1), for a caller that
// has just made them.
TTextLayoutResult RecalcHeaderGeometry(TBMJob &job, TBMObject &header, const TTextGroupChars &chars);

// Fixed text headers: kind 2 with element 1 and without element 0.
bool IsFixedTextHeader(const TBMObject &o);

// Whether a straight fixed text's frame is its letters' box: no fit rule
// of its own (elements 3 to 6 clear) and a frame no wider or higher than
// its letters measure (more than that is a frame the user gave it). The
// stretch element 2 a new text gets does not count.
bool FrameFollowsLetters(TBMJob &job, std::int32_t group);

// Lays the text out with its frame made its letters' size, about its
// anchor point.
TTextLayoutResult FitFrameToLetters(TBMJob &job, std::int32_t group);

// The line height text fit compares: height / line count (rounded) for a
// text fitted vertically both ways (elements 4 and 5) that has lines, else
// its text size.
std::int32_t TextFitLineHeight(const TBMObject &header);

// The common compression of the job's texts: the job text factor, lowered
// to the ideal width of every fixed text header and to the x / y scale of
// those with lines; the second form only over headers with the same line
// height as `header`.
double GetMinTextFactor(const TBMJob &job);
double GetMinTextFactorForHeight(const TBMJob &job, const TBMObject &header);

// Lays the fixed texts out with a common factor by the job's text-fit mode
// (CondensingMode): 0 nothing, 1 one factor for all, 2 one factor per line
// height. The job text factor (CondensingFactor) is restored afterwards and
// the selection is left as it was.
void ApplyJobTextFit(TBMJob &job);

} // namespace lx
