/*
 * Fits a text into its header's frame and gives the characters of a fixed text their boxes and
 * scale. LayOutHeader does the work: it measures the text at scale 1, settles the frame's size,
 * takes the bounds from the anchor point, derives the two factors and hands them to
 * PlaceCharacters. The order matters, as later steps use the sizes settled by earlier ones. The
 * public entry points differ mainly in how they find the header and its characters.
 * ApplyJobTextFit runs the same layout over many texts and passes the common factor in through the
 * job's CondensingFactor.
 */
#include "render/text_group_layout.h"
#include "platform/int32_math.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

#include "render/text_measure.h"
#include "render/text_on_arc.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/character_font.h"
#include "model/group_lookup.h"
#include "model/program_state.h"
#include "platform/real6.h"

namespace lx {

namespace {

namespace Flag {
// Element numbers in TextFlags. Loops below walk GrowWidth to ShrinkHeight and IdealWidth to
// Proportional as ranges, so those values must stay consecutive.
constexpr int Variable = 0;
constexpr int Fixed = 1;
constexpr int GrowWidth = 2;
constexpr int IdealWidth = 3;
constexpr int GrowHeight = 4;
constexpr int ShrinkHeight = 5;
constexpr int Proportional = 6;
constexpr int Centre = 8;
constexpr int Left = 9;
constexpr int Right = 10;
constexpr int Middle = 12;
constexpr int Top = 13;
constexpr int Bottom = 14;
constexpr int LaidOut = 17;
} // namespace Flag

// Proportional does not count here: with that flag alone, step 6 of the layout gives the frame the
// text's size and both factors come out as 1, unless the text is one empty line.
bool HasFitBit(const TBMObject &h)
{
    return h.TextFlags.Has(Flag::GrowWidth) || h.TextFlags.Has(Flag::IdealWidth) || h.TextFlags.Has(Flag::GrowHeight)
           || h.TextFlags.Has(Flag::ShrinkHeight);
}

// Such a text measures 1 by 1, so the layout keeps its frame instead of shrinking it to that. The
// count is tested first because first() needs a line to exist.
bool IsSingleEmptyLine(const TBMObject &h) { return h.LineCount() == 1 && h.Lines.first().isEmpty(); }

// The first of top, middle and bottom that is set; `keep` when none is.
std::int32_t VerticalOffset(const TBMObject &h, double height, double textHeight, std::int32_t keep)
{
    if (h.TextFlags.Has(Flag::Top))
        return 0;
    // Negative when the text is taller than the frame, so it sticks out equally at both ends:
    // height 1000 with a text of 1400 gives -200.
    if (h.TextFlags.Has(Flag::Middle))
        return RoundToInt32((height - textHeight) / 2);
    if (h.TextFlags.Has(Flag::Bottom))
        return ClampToInt32(std::int64_t(height) - RoundToInt32(textHeight));
    return keep;
}

void PlaceCharacters(TBMObject &h, const TTextGroupChars &chars, TTextMeasurer &m, const TTextLayoutResult &r,
                     std::int32_t frameWidth)
{
    const double fx = r.FactorX;
    const double fy = r.FactorY;
    const bool trueTypeHeader = h.TrueType != 0;
    // The letter-spacing extra of TrueType characters: a space of the header's font.
    const std::int32_t sw = m.TrueTypeChar(h, u' ');
    // With a spacing of 1.2 and a space 500 wide, each TrueType character gets 100 more; a spacing
    // below 1 makes this negative and draws the letters together.
    const std::int32_t ttExtra = RoundToInt32((h.CharSpacing - 1) * sw);
    const int lines = h.LineCount();

    // The lower edge of the current line: each line's height is added before its characters are
    // placed. The sums run in 64 bits and are clamped when stored.
    std::int64_t y = std::int64_t(h.YL) + r.OffsetY;
    // Numbers the characters from 1 through all lines. It counts on where an object is missing, so
    // the letters after a gap still match their place in the text.
    int k = 1;
    for (int i = 1; i <= lines; ++i) {
        const QString &text = h.Lines[i - 1];
        // TrueTypeLine leaves the letter spacing out, so it is added here for the gaps, one fewer
        // than the characters. EngravingLine already includes its spacing.
        const std::int32_t lw =
            trueTypeHeader
                ? ClampToInt32(std::int64_t(m.TrueTypeLine(h, chars, i))
                          + RoundToInt32((h.CharSpacing - 1) * sw * (double(text.size()) - 1)))
                : m.EngravingLine(h, chars, i);

        // Lines start at the left unless an alignment says otherwise; a
        // later alignment element overrides an earlier one.
        std::int64_t x = h.XL;
        // Uses the width after scaling: a line of 600 at factor 1 in a frame of 1000 starts 200
        // from the left edge. A line wider than the frame starts left of it.
        if (h.TextFlags.Has(Flag::Centre))
            x = std::int64_t(h.XL) + RoundToInt32((frameWidth - fx * lw) / 2);
        if (h.TextFlags.Has(Flag::Right))
            x = std::int64_t(h.XL) + RoundToInt32(frameWidth - fx * lw);

        const std::int32_t lh = m.LineHeight(h, chars, i);
        std::int32_t a = lines > 1 ? RoundToInt32(h.LineSpacing * lh * fy) : RoundToInt32(fy * lh);
        if (!trueTypeHeader && i == 1)
            a = RoundToInt32(fy * lh);
        y += a;

        for (qsizetype p = 0; p < text.size(); ++p, ++k) {
            TBMObject *c = chars.At(k);
            if (!c)
                continue;
            const char16_t ch = text[p].unicode();
            std::int32_t cw;
            if (IsTrueTypeCharacter(*c)) {
                cw = ClampToInt32(std::int64_t(m.TrueTypeChar(*c, ch)) + ttExtra);
            } else {
                // As in the line width: the last character adds no spacing.
                const bool last = p + 1 == text.size();
                cw = last ? m.EngravingChar(*c, ch, 1.0) : m.EngravingChar(*c, ch);
            }
            c->XL = ClampToInt32(x);
            c->XR = ClampToInt32(x + RoundToInt32(fx * cw));
            c->YR = ClampToInt32(y);
            c->YL = ClampToInt32(y - a);
            // Going on from the rounded edge rather than an exact sum makes neighbouring boxes
            // share that edge.
            x = c->XR;
            c->ScaleX = fx;
            c->ScaleY = fy;
            c->UpdateAnchorPoint();
            c->ClearPoints();
            // A turn or slant that a single character had is dropped by the layout.
            c->Rotation = 0;
            c->Slant = 0;
        }
    }
}

} // namespace

// A header with both elements counts as variable, in line with LayOutHeader, which places no
// characters once Variable is set.
bool IsFixedTextHeader(const TBMObject &o)
{
    return o.Kind == ObjectKind::DataHeader && o.TextFlags.Has(Flag::Fixed) && !o.TextFlags.Has(Flag::Variable);
}

namespace {

// Steps 1 to 3 return with Laid still false, which tells a caller that no factors were worked out.
TTextLayoutResult LayOutHeader(TBMJob &job, TBMObject &h, const TTextGroupChars &chars)
{
    TTextLayoutResult r;

    // 1. Barcodes and PDF pages only follow their anchor point.
    if (h.FontType == FontKind::Barcode || h.FontType == FontKind::PdfPage) {
        h.UpdateAnchorPoint();
        h.BoundsFromAnchor();
        return r;
    }
    // 2. Texts on an arc.
    if (h.Radius != 0) {
        LayoutTextOnArc(h, chars);
        return r;
    }
    // 3.
    if (!h.TextFlags.Has(Flag::Variable) && !h.TextFlags.Has(Flag::Fixed))
        return r;

    // 4.
    h.TextFlags.Exclude(Flag::LaidOut);
    std::int32_t w = h.Width;
    std::int32_t ht = h.Height;
    // The header itself goes back to scale 1; the factors found below go to the characters and the
    // result. MinTextFactor reads this pair, so a header just laid out contributes 1 there.
    h.ScaleX = 1.0;
    h.ScaleY = 1.0;
    TTextMeasurer m;
    r.TextWidth = m.TextWidth(h, chars);
    r.TextHeight = m.TextHeight(h, chars);
    // Both measures are at least 1, so the divisions in step 8 need no check for zero.
    const double tw = r.TextWidth;
    const double th = r.TextHeight;

    // 5. Whether the frame keeps its size.
    if (w == 0 || ht == 0) {
        // A frame with a zero side has nothing to fit into: the fit flags are removed from the
        // header for good, and step 6 then takes the text's size.
        h.TextOption = 0;
        for (int e = Flag::GrowWidth; e <= Flag::ShrinkHeight; ++e)
            h.TextFlags.Exclude(e);
    } else {
        h.TextOption = HasFitBit(h) || IsSingleEmptyLine(h) ? 1 : 0;
    }
    // 6. Otherwise the frame takes the text's size.
    if (h.TextOption == 0 && !IsSingleEmptyLine(h) && !HasFitBit(h)) {
        // One empty line is the exception: a frame with a zero side stays as it is around it, and
        // step 8 is skipped with both factors 1.
        w = r.TextWidth;
        ht = r.TextHeight;
        h.Width = w;
        h.Height = ht;
    }
    // 7. Around the anchor point.
    h.UpdateAnchorPoint();
    h.BoundsFromAnchor();
    // Copies of the bounds just taken from the anchor point, so these lines must follow
    // BoundsFromAnchor.
    h.UXL = h.XL;
    h.UYL = h.YL;
    h.UXR = h.XR;
    h.UYR = h.YR;

    // 8. Factors; each rule overrides the ones before.
    double fx = 1.0;
    double fy = 1.0;
    std::int32_t s = 0;
    if (w != 0 && ht != 0) {
        s = VerticalOffset(h, ht, th, 0);
        // The two height rules exclude each other by their comparisons; with both flags set the
        // text takes the frame's height either way. A frame of 1200 around a text of 800 gives
        // 1.5. The offset drops to 0 because the scaled text fills the height.
        if (h.TextFlags.Has(Flag::GrowHeight) && ht > th) {
            fy = Real6Precision(ht / th);
            s = 0;
        }
        if (h.TextFlags.Has(Flag::ShrinkHeight) && ht < th) {
            fy = Real6Precision(ht / th);
            s = 0;
        }
        if (h.TextFlags.Has(Flag::IdealWidth)) {
            // Under a job text-fit mode the common factor replaces the header's own ideal width;
            // this is where the value set by ApplyJobTextFit takes effect.
            const double f = Real6Precision(job.CondensingMode != 0 ? job.CondensingFactor : h.IdealWidth);
            // The ideal width holds while the text fits with it, otherwise the text is squeezed to
            // the frame. For a text of 1000, fy 1 and f 0.8, a frame of 900 gives 0.8 and a frame
            // of 700 gives 0.7.
            fx = w >= fy * tw * f ? Real6Precision(fy * f) : Real6Precision(w / tw);
        }
        if (h.TextFlags.Has(Flag::GrowWidth) && w > tw)
            fx = Real6Precision(w / tw);
        if (h.TextFlags.Has(Flag::Proportional)) {
            // Only ever shrinks, and by the same factor both ways: a text of 1000 x 500 in a frame
            // of 800 x 450 has 0.8 and 0.9, so both become 0.8. The offset is then worked out
            // again for the scaled height of 400, which for a middle alignment gives 25.
            const double ax = w < tw ? Real6Precision(w / tw) : 1.0;
            const double ay = ht < th ? Real6Precision(ht / th) : 1.0;
            fx = ax != 1.0 || ay != 1.0 ? std::min(ax, ay) : 1.0;
            fy = fx;
            s = VerticalOffset(h, ht, fy * th, s);
        }
    }
    r.FactorX = fx;
    r.FactorY = fy;
    r.OffsetY = s;
    r.Laid = true;

    // 9. Variable texts place no characters here.
    if (h.TextFlags.Has(Flag::Variable))
        return r;
    // 10.
    PlaceCharacters(h, chars, m, r, w);
    return r;
}

} // namespace

TTextLayoutResult RecalcGroupGeometry(TBMJob &job, std::int32_t group, const TTextGroupIndex *index)
{
    if (group == 0)
        return {};
    TTextGroupFound found;
    if (index) {
        // The index stores pointers to the job's objects, so it must have been built from this job
        // with its present objects.
        found.Header = index->Header(group);
        if (found.Header)
            found.Chars = index->Chars(group, TextCharCount(*found.Header));
    } else {
        found = FindTextGroup(job, group);
    }
    if (!found.Header)
        return {};
    return LayOutHeader(job, *found.Header, found.Chars);
}

TTextLayoutResult RecalcHeaderGeometry(TBMJob &job, TBMObject &header, const TTextGroupIndex *index)
{
    if (header.Kind != ObjectKind::DataHeader)
        return {};
    // A grouped barcode or variable text is laid out on its own: its
    // group's number leads to the group's header.
    if (IsMemberHeader(header))
        return LayOutHeader(job, header, MemberHeaderChars(job, header, TextCharCount(header)));
    // The header is looked up again by its group number, so one with group 0 gets an empty result
    // here.
    return RecalcGroupGeometry(job, header.Group, index);
}

// Uses the characters as given, with no lookup, so the header's group number plays no part.
TTextLayoutResult RecalcHeaderGeometry(TBMJob &job, TBMObject &header, const TTextGroupChars &chars)
{
    if (header.Kind != ObjectKind::DataHeader)
        return {};
    return LayOutHeader(job, header, chars);
}

bool FrameFollowsLetters(TBMJob &job, std::int32_t group)
{
    const TTextGroupFound found = FindTextGroup(job, group);
    if (!found.Header)
        return false;
    const TBMObject &h = *found.Header;
    if (!IsFixedTextHeader(h) || h.Radius != 0 || h.FontType == FontKind::Barcode || h.FontType == FontKind::PdfPage)
        return false;
    for (int e = Flag::IdealWidth; e <= Flag::Proportional; ++e)
        if (h.TextFlags.Has(e))
            return false;
    // With a zero side the next layout takes the letters' size, so the frame counts as following
    // them.
    if (h.Width == 0 || h.Height == 0)
        return true;
    TTextMeasurer m;
    // One model unit of rounding either way.
    return h.Width <= m.TextWidth(h, found.Chars) + 1 && h.Height <= m.TextHeight(h, found.Chars) + 1;
}

TTextLayoutResult FitFrameToLetters(TBMJob &job, std::int32_t group)
{
    const TTextGroupFound found = FindTextGroup(job, group);
    if (!found.Header)
        return {};
    TBMObject &h = *found.Header;
    TTextMeasurer m;
    const std::int32_t w = m.TextWidth(h, found.Chars);
    const std::int32_t ht = m.TextHeight(h, found.Chars);
    // A zero side is left to the layout, which then clears the fit flags and takes the text's size
    // itself. Otherwise the flags stay, but grow and shrink find nothing to do in a frame of
    // exactly this size.
    if (h.Width != 0 && h.Height != 0) {
        h.Width = w;
        h.Height = ht;
    }
    return RecalcGroupGeometry(job, group);
}

TTextLayoutResult RecalcGroupGeometry(std::int32_t group)
{
    if (!CurrentJob)
        return {};
    return RecalcGroupGeometry(*CurrentJob, group);
}

std::int32_t TextFitLineHeight(const TBMObject &header)
{
    // With both flags the letters' height follows the frame and not the text size: a height of
    // 3000 over 3 lines compares as 1000.
    if (header.TextFlags.Has(Flag::GrowHeight) && header.TextFlags.Has(Flag::ShrinkHeight) && header.LineCount() > 0)
        return RoundToInt32(double(header.Height) / header.LineCount());
    return header.Size;
}

namespace {

// Over the fixed text headers given; only those of the line height of
// `sameHeightAs` when it is set.
double MinTextFactor(double start, const std::vector<const TBMObject *> &headers, const TBMObject *sameHeightAs)
{
    double f = start;
    const std::int32_t height = sameHeightAs ? TextFitLineHeight(*sameHeightAs) : 0;
    for (const TBMObject *o : headers) {
        if (sameHeightAs && TextFitLineHeight(*o) != height)
            continue;
        f = std::min(f, o->IdealWidth);
        // The result can only go down from the start value: start 1, ideal width 0.9 and scales
        // 0.8 and 1 give 0.8. A zero ScaleY is passed over to avoid dividing by it.
        if (o->LineCount() > 0 && o->ScaleY != 0)
            f = std::min(f, o->ScaleX / o->ScaleY);
    }
    return Real6Precision(f);
}

std::vector<const TBMObject *> FixedTextHeaders(const TBMJob &job)
{
    std::vector<const TBMObject *> headers;
    // Starts at item 1, as the other walks over the job do. The pointers returned hold only while
    // the job keeps its objects.
    for (int i = 1; i < job.Count(); ++i) {
        if (IsFixedTextHeader(job.Items(i)))
            headers.push_back(&job.Items(i));
    }
    return headers;
}

} // namespace

double GetMinTextFactor(const TBMJob &job)
{
    return MinTextFactor(job.CondensingFactor, FixedTextHeaders(job), nullptr);
}

double GetMinTextFactorForHeight(const TBMJob &job, const TBMObject &header)
{
    return MinTextFactor(job.CondensingFactor, FixedTextHeaders(job), &header);
}

void ApplyJobTextFit(TBMJob &job)
{
    if (job.CondensingMode != 1 && job.CondensingMode != 2)
        return;
    const double remembered = job.CondensingFactor;
    // Layouts add, remove and reorder no objects: the headers and the
    // groups are gathered once.
    const std::vector<const TBMObject *> allFixed = FixedTextHeaders(job);
    std::vector<const TBMObject *> texts;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(Flag::Variable) || o.TextFlags.Has(Flag::Fixed)))
            texts.push_back(&o);
    }
    std::vector<const TBMObject *> withLines;
    for (const TBMObject *h : allFixed) {
        if (h->LineCount() > 0)
            withLines.push_back(h);
    }
    const TTextGroupIndex index(job);

    if (job.CondensingMode == 1) {
        // Worked out once before the first layout, because each layout resets the header scales
        // that MinTextFactor reads.
        job.CondensingFactor = MinTextFactor(job.CondensingFactor, allFixed, nullptr);
        for (const TBMObject *h : withLines)
            RecalcGroupGeometry(job, h->Group, &index);
    } else {
        // Which texts are done is kept here, not in the marks, so the
        // user's selection survives the fit.
        std::unordered_set<const TBMObject *> done;
        for (const TBMObject *t : texts) {
            if (done.contains(t))
                continue;
            // Starts from the remembered factor each time, so a low factor found for one line
            // height does not carry over to the next.
            job.CondensingFactor = MinTextFactor(remembered, allFixed, t);
            const std::int32_t height = TextFitLineHeight(*t);
            for (const TBMObject *h : withLines) {
                if (TextFitLineHeight(*h) != height)
                    continue;
                RecalcGroupGeometry(job, h->Group, &index);
                done.insert(h);
            }
        }
    }
    // The lowered factor only served to instruct the layouts; without this the next fit would
    // start from it.
    job.CondensingFactor = remembered;
}

} // namespace lx
