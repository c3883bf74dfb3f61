/*
 * Turns the finished layout wizard into text headers in the job, one per part of a row, and
 * records the wizard's settings there. A new layout creates the headers and places them. An update
 * first compares the layout stored in the job with the wizard's values, restores, deletes and adds
 * headers accordingly, and then sizes, places and numbers them. Row and part numbers tie a header
 * to its place between runs. Placement reads the range of split rows from the job and not from the
 * form, so it matters when that range is stored.
 */
#include "shell/layout_generation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/editor_state.h"
#include "editor/group_operations.h"
#include "editor/object_selection.h"
#include "render/text_group_layout.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "settings/program_option.h"
#include "shell/layout_wizard_form.h"

namespace lx {

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
std::int32_t Round(double v)
{
    return std::int32_t(std::nearbyint(v));
}

// Both ends belong to the range; with first above last no row is inside, so no row is split.
bool InRange(std::int32_t r, std::int32_t first, std::int32_t last)
{
    return r >= first && r <= last;
}

// Flag 0 marks a variable text and flag 1 a non-variable one, as SetTextKind sets them; a data
// header with neither does not count as the wizard's.
bool IsWizardText(const TBMObject &o)
{
    return o.Kind == ObjectKind::DataHeader && (o.TextFlags.Has(0) || o.TextFlags.Has(1));
}

// Clears the opposite flag too, so exactly one of the two is set whatever the default object
// carried.
void SetTextKind(TBMObject &o, bool variable)
{
    o.TextFlags.Exclude(variable ? 1 : 0);
    o.TextFlags.Include(variable ? 0 : 1);
}

// A new text from the default object: header of a fresh group, row and part.
TBMObject &NewText(TBMJob &job, const TBMObject &defaultObject, std::int32_t row, std::int32_t part, bool variable)
{
    auto o = std::make_unique<TBMObject>();
    // The copy comes before the assignments below, which replace the default object's kind, row,
    // part and group.
    TBMJob::CopyObject(defaultObject, *o);
    o->Kind = ObjectKind::DataHeader;
    o->LayoutLine = row;
    o->LayoutField = part;
    SetTextKind(*o, variable);
    o->Group = job.NextFreeGroup();
    // Moving the pointer leaves the object at its heap address, so this reference still holds once
    // the job has taken it over.
    TBMObject &ref = *o;
    job.AddObject(std::move(o));
    return ref;
}

// The record, the plate and the options as the wizard leaves them.
void StoreSettings(TBMJob &job, const TLayoutWizardForm &w, TProgramOptionValues &options, bool withRange)
{
    job.LayoutLineCount = w.Rows;
    job.LayoutColumnCount = w.Cols;
    // An update passes false: its first placing pass still needs the range of the previous run.
    if (withRange) {
        job.LayoutFirstLine = w.FirstColRow;
        job.LayoutLastLine = w.LastColRow;
    }
    job.LayoutTextPercent = w.TextShare;
    job.TextBlockOffset = w.TBOffset;
    job.TextBlockMultiplier = w.TBMultiplier;
    // The header byte after the multiplier holds the frame mode.
    job.VariableTextFields = w.PercentFrame ? 0 : 1;
    job.LayoutValue1 = w.LeftMargin;
    job.LayoutValue2 = w.RightMargin;
    job.LayoutValue3 = w.TopMargin;
    job.LayoutValue4 = w.BottomMargin;
    TBMObject &plate = job.Plate();
    plate.Width = w.PlateW;
    plate.Height = w.PlateH;
    plate.XL = 0;
    plate.YL = 0;
    plate.XR = w.PlateW;
    plate.YR = w.PlateH;
    options.PlateWidth = w.PlateW;
    options.PlateHeight = w.PlateH;
}

// The space below a row, shared out by the sizes of the two rows it separates. With weights 2, 1,
// 1 the sum is 3 + 2 = 5, so a gap space of 1000 splits into 600 and 400. A single row also has
// the sum 0 and gets no gap, which avoids a division by zero.
std::int32_t Gap(const TLayoutWizardForm &w, int row, double weightSum, std::int32_t gapSpace)
{
    if (weightSum == 0) {
        // All sizes 0: the gaps are equal.
        return w.Rows > 1 ? Round(double(gapSpace) / (w.Rows - 1)) : 0;
    }
    return Round((w.RowWeight(row) + w.RowWeight(row + 1)) * gapSpace / weightSum);
}

// Places the rows from the top margin down. withGroups: the objects of each
// text's group move with it and the group is laid out again.
void PlaceRows(TBMJob &job, const TLayoutWizardForm &w, bool withGroups)
{
    const double weightSum = LayoutWeightSum(w);
    const std::int32_t gapSpace = LayoutGapSpace(w);
    std::int32_t y = w.TopMargin;
    for (int r = 1; r <= w.Rows; ++r) {
        const int n = CountRowTexts(job, r);
        // A row is split only if it holds several texts and lies in the job's stored range;
        // otherwise its text takes the full width between the margins.
        const bool split = n > 1 && InRange(r, job.LayoutFirstLine, job.LayoutLastLine);
        std::int32_t lastHeight = 0;
        for (int c = 1; c <= n; ++c) {
            TBMObject *t = FindLayoutText(job, r, c);
            if (!t)
                continue;
            const std::int32_t x = split ? w.PartLeft(c) : w.LeftMargin;
            const std::int32_t width = split ? w.PartWidth(c) : w.PlateW - w.LeftMargin - w.RightMargin;
            if (withGroups && t->Group != 0) {
                // The shift is measured against the header's old position, so it must be taken
                // before the header's own coordinates are overwritten below. A second pass then
                // moves the group only by the remaining difference.
                const std::int32_t dx = x - t->XL;
                const std::int32_t dy = y - t->YL;
                for (int i = 1; i < job.Count(); ++i) {
                    TBMObject &m = job.Items(i);
                    if (&m == t || m.Group != t->Group || IsWizardText(m))
                        continue;
                    m.XL += dx;
                    m.XR += dx;
                    m.YL += dy;
                    // Group members take the header's text height, so the lower edge follows from
                    // the new size and not from the shift.
                    m.YR = m.YL + t->Size;
                    m.Size = t->Size;
                    m.ClearPoints();
                }
            }
            t->Height = t->Size;
            t->Width = width;
            t->XL = x;
            t->XR = x + width;
            t->YL = y;
            t->YR = y + t->Size;
            t->UpdateAnchorPoint();
            if (withGroups && t->Group != 0)
                RecalcHeaderGeometry(job, *t);
            // The last text found in the row decides how far the next row moves down; a row
            // without texts adds only its gap.
            lastHeight = t->Height;
        }
        if (r < w.Rows)
            y += lastHeight + Gap(w, r, weightSum, gapSpace);
    }
}

void DeleteText(TBMJob &job, std::int32_t row, std::int32_t part)
{
    TBMObject *t = FindLayoutText(job, row, part);
    if (!t)
        return;
    if (&job != CurrentJob.get()) {
        // Only the selection deletes groups; it works on CurrentJob.
        const std::int32_t group = t->Group;
        // Backwards, because a deletion shifts the objects behind it; index 0 is the plate and
        // stays. The group number was copied beforehand since the header itself goes in this loop.
        for (int i = job.Count() - 1; i >= 1; --i) {
            if (&job.Items(i) == t || (group != 0 && job.Items(i).Group == group))
                job.DeleteObject(i);
        }
        return;
    }
    TMarkObj local;
    TMarkObj &selection = ObjectSelection ? *ObjectSelection : local;
    // Earlier marks have to go first, or DeleteMarked would take those objects along with this
    // text.
    selection.UnmarkAll();
    // Group 0 means no group, so only the header itself is marked.
    if (t->Group != 0) {
        selection.MarkGroup(t->Group);
    } else {
        t->Marked = 1;
    }
    selection.DeleteMarked();
}

} // namespace

double LayoutWeightSum(const TLayoutWizardForm &w)
{
    // Inner rows count twice, the first and last once: weights 2, 1, 1 give (2 + 1) + (1 + 1) = 5.
    // Fewer than two rows give 0, which Gap handles separately.
    double sum = 0;
    for (int r = 2; r <= w.Rows; ++r)
        sum += w.RowWeight(r - 1) + w.RowWeight(r);
    return sum;
}

std::int32_t LayoutGapSpace(const TLayoutWizardForm &w)
{
    // What the text share leaves of the plate height, less both margins: height 5000, share 0.6
    // and margins of 200 give 2000 - 400 = 1600.
    return Round((1 - w.TextShare) * w.PlateH - w.TopMargin - w.BottomMargin);
}

int CountRowTexts(const TBMJob &job, std::int32_t row)
{
    // PlaceRows and the renumbering walk parts 1 up to this count, so they expect the part numbers
    // of a row to run without holes.
    int n = 0;
    for (int i = 1; i < job.Count(); ++i) {
        const TBMObject &o = job.Items(i);
        if (IsWizardText(o) && o.LayoutLine == row)
            ++n;
    }
    return n;
}

void CreateNewLayout(TBMJob &job, const TLayoutWizardForm &w, TBMObject &defaultObject, TProgramOptionValues &options)
{
    // Stored with the range, because PlaceRows takes it from the job at the end.
    StoreSettings(job, w, options, true);
    job.LayoutMargin = w.SideShare;
    job.LayoutWizardSum = 0;

    const std::int32_t savedHeight = defaultObject.Size;
    // Changed only while the texts are copied from it; the caller's size is put back after the
    // loop.
    defaultObject.Size = w.AvgTextHeight;
    int running = 0;
    for (int r = 1; r <= w.Rows; ++r) {
        const int parts = w.Cols > 1 && InRange(r, w.FirstColRow, w.LastColRow) ? w.Cols : 1;
        for (int c = 1; c <= parts; ++c) {
            TBMObject &t = NewText(job, defaultObject, r, c, w.VariableTexts);
            t.ClearLines();
            t.LayoutFactor = w.TextShare;
            job.LayoutWizardLast = w.TextShare;
            t.Size = w.RowHeight(r);
            // Variable texts are numbered through all rows: a single text above a row of two parts
            // gives 1, then 2 and 3.
            t.Name = w.VariableTexts ? QString::number(++running) : QStringLiteral("-");
            t.GroupIndex = 0;
        }
        // Added once per row and not per part, so three rows with a share of 0.6 sum to 1.8.
        job.LayoutWizardSum += w.TextShare;
    }
    defaultObject.Size = savedHeight;

    // The new headers have fresh groups without other members, so there is nothing to move along.
    PlaceRows(job, w, false);
    TBMObject &plate = job.Plate();
    // These four plate fields carry the margins as distances, not as coordinates: UXR is the right
    // margin itself.
    plate.UXL = w.LeftMargin;
    plate.UXR = w.RightMargin;
    plate.UYL = w.TopMargin;
    plate.UYR = w.BottomMargin;
}

void UpdateLayout(TBMJob &job, const TLayoutWizardForm &w, TBMObject &defaultObject, TProgramOptionValues &options)
{
    // The previous run's layout, read before StoreSettings overwrites most of it; the steps below
    // compare it with the wizard's values.
    const std::int32_t sRows = job.LayoutLineCount;
    const std::int32_t sCols = job.LayoutColumnCount;
    const std::int32_t sFirst = job.LayoutFirstLine;
    const std::int32_t sLast = job.LayoutLastLine;
    const double sShare = job.LayoutTextPercent;
    const auto storedParts = [&](std::int32_t r) { return sCols > 1 && InRange(r, sFirst, sLast) ? sCols : 1; };

    const std::int32_t savedHeight = defaultObject.Size;
    defaultObject.Size = w.AvgTextHeight;

    // 1. Missing texts.
    for (int r = 1; r <= sRows; ++r) {
        for (int c = 1; c <= storedParts(r); ++c) {
            // Restored by the stored layout, even where the wizard now has fewer rows or parts;
            // step 2 removes those again.
            if (FindLayoutText(job, r, c))
                continue;
            TBMObject &t = NewText(job, defaultObject, r, c, w.VariableTexts);
            if (w.VariableTexts)
                t.Name = QString::number(r * c);
        }
    }
    // 2. Surplus texts.
    if (w.Cols < sCols) {
        // Going from 4 columns to 2 deletes parts 3 and 4 of each row in the stored range.
        for (int r = 1; r <= sRows; ++r) {
            if (InRange(r, sFirst, sLast))
                for (int c = w.Cols + 1; c <= sCols; ++c)
                    DeleteText(job, r, c);
        }
    }
    if (w.FirstColRow != sFirst || w.LastColRow != sLast) {
        // Rows that leave the range keep only part 1: if 2 to 4 becomes 3 to 4, row 2 loses its
        // other parts. Parts above the new column count are already gone.
        for (int r = 1; r <= sRows; ++r) {
            if (InRange(r, sFirst, sLast) && !InRange(r, w.FirstColRow, w.LastColRow))
                for (int c = 2; c <= std::min(w.Cols, sCols); ++c)
                    DeleteText(job, r, c);
        }
    }
    if (w.Rows < sRows) {
        for (int r = w.Rows + 1; r <= sRows; ++r) {
            const int parts = InRange(r, sFirst, sLast) ? std::min(w.Cols, sCols) : 1;
            for (int c = 1; c <= std::max(1, parts); ++c)
                DeleteText(job, r, c);
        }
    }
    // 3. to 5. New parts and rows.
    const auto newText = [&](std::int32_t r, std::int32_t c) {
        // The caller passes the row and part; the text factor is the share stored by the previous
        // run, not the wizard's new one.
        TBMObject &t = NewText(job, defaultObject, r, c, w.VariableTexts);
        t.ClearLines();
        t.Size = w.RowHeight(r);
        t.GroupIndex = 0;
        t.LayoutFactor = sShare;
        job.LayoutWizardLast = sShare;
    };
    if (w.Cols > sCols) {
        for (int r = 1; r <= std::min(w.Rows, sRows); ++r)
            if (InRange(r, sFirst, sLast))
                for (int c = sCols + 1; c <= w.Cols; ++c)
                    newText(r, c);
    }
    if (w.Rows > sRows) {
        for (int r = sRows + 1; r <= w.Rows; ++r) {
            const int parts = w.Cols > 1 && InRange(r, sFirst, sLast) ? w.Cols : 1;
            for (int c = 1; c <= parts; ++c)
                newText(r, c);
        }
    }
    defaultObject.Size = savedHeight;

    // 6.
    StoreSettings(job, w, options, false);

    // 7. Twice: with the stored range, then with the new one.
    for (int pass = 0; pass < 2; ++pass) {
        // PlaceRows reads the range from the job, so it is switched before the second pass, whose
        // positions are the final ones.
        if (pass == 1) {
            job.LayoutFirstLine = w.FirstColRow;
            job.LayoutLastLine = w.LastColRow;
        }
        for (int r = 1; r <= w.Rows; ++r) {
            const int parts = w.Cols >= 2 && InRange(r, job.LayoutFirstLine, job.LayoutLastLine) ? w.Cols : 1;
            for (int c = 1; c <= parts; ++c)
                if (TBMObject *t = FindLayoutText(job, r, c))
                    t->Size = w.RowHeight(r);
        }
        // The sizes must be set by now, since heights and row positions are taken from them.
        PlaceRows(job, w, true);
        // Numbers start again in each pass and run row by row, replacing the provisional names
        // given in step 1.
        int running = 0;
        for (int r = 1; r <= w.Rows; ++r) {
            const int n = CountRowTexts(job, r);
            for (int c = 1; c <= n; ++c)
                if (TBMObject *t = FindLayoutText(job, r, c))
                    t->Name = QString::number(++running);
        }
    }
    job.LayoutMargin = w.SideShare;
}

void FinishLayout(TBMJob &job, const TLayoutWizardForm &w, TBMObject &defaultObject, TProgramOptionValues &options)
{
    // A new layout only adds headers and removes none that the job already holds.
    if (w.NewLayoutMode)
        CreateNewLayout(job, w, defaultObject, options);
    else
        UpdateLayout(job, w, defaultObject, options);
    job.LayoutWizardUsed = 1;
    if (options.AdjustMaterialSizeToPlateSize)
        ResetLayoutToSinglePlate(job);
}

} // namespace lx
