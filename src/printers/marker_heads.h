#pragma once
// The two print heads of the two-colour marker on the job: objects sorted
// to the heads by colour, moved to where each head prints on the material,
// repeated for the text copies along the marker, and put back. Copies made
// here carry the temporary flag and go with DeleteFlaggedObjects. Item 0,
// the plate, is never touched.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/bm_object.h"

namespace lx {

class TBMJob;
class TMarker;
class TMarkObj;
struct TPrinterLayout;

void AssignObjectsToPrintHeads(TBMJob &job, TColor color);
void RestorePrintHeadColors(TBMJob &job);
void ShiftFirstHeadObjectsForLayout(TBMJob &job, std::int32_t dx, std::int32_t dy);
void ShiftSecondHeadObjectsForLayout(TBMJob &job, std::int32_t dx, std::int32_t dy);
void ShiftFirstHeadObjectsForLabel(TBMJob &job, std::int32_t dx, std::int32_t dy);
void ShiftSecondHeadObjectsForLabel(TBMJob &job, std::int32_t dx, std::int32_t dy);
void RepeatFirstHeadObjects(TBMJob &job, int n, std::int32_t step);
void RepeatSecondHeadObjects(TBMJob &job, int n, std::int32_t step);

// The material layout view of the marker: the label on the marker material
// with both heads. While it is shown the plate and the print layout hold the
// material; the values they had are kept here.
struct TMaterialLayoutView {
    bool Shown = false;
    std::int32_t PlateWidth = 0;
    std::int32_t PlateHeight = 0;
    std::int32_t MaterialWidth = 0;
    std::int32_t MaterialLength = 0;
    std::int32_t RowDistance = 0;
    std::int32_t ColDistance = 0;
    std::int32_t XOffset = 0;
    std::int32_t YOffset = 0;
    // Repaints the drawing surface after each step (may be empty).
    std::function<void()> Repaint;
    // The objects as they were, put back when a step fails half-way.
    std::vector<std::unique_ptr<TBMObject>> Before;
};

// The place of the plate across the material for the label alignment.
std::int32_t MarkerPlatePlace(const TMarker &marker, std::int32_t plateWidth);

// Enter and leave the view; entering while it is shown changes nothing,
// leaving while it is not shown too. selection turns the job for a marker
// whose text reads from the other end (null: no turn). When a step throws,
// the job is put back as it was before entering and the view is left.
void ShowMaterialLayoutView(TBMJob &job, TMarker &marker, TMaterialLayoutView &view, TMarkObj *selection);
void ShowSingleLabelView(TBMJob &job, TMarker &marker, TMaterialLayoutView &view, TMarkObj *selection);

// One label a page while the view is shown: each head's objects go from
// where that head prints on the material back onto the label (the base and
// the text copies come along), and the plate and the print layout become
// the label, without borders, gaps, offsets, printer margins or several
// matrices. Leaving puts the material layout back as it was. A view that
// is not shown is left alone.
class TMarkerLabelPage {
public:
    TMarkerLabelPage(TBMJob &job, TMarker &marker, const TMaterialLayoutView &view);
    ~TMarkerLabelPage();
    TMarkerLabelPage(const TMarkerLabelPage &) = delete;
    TMarkerLabelPage &operator=(const TMarkerLabelPage &) = delete;
    bool Placed() const { return m_placed; }

private:
    TBMJob &m_job;
    bool m_placed = false;
    std::int32_t m_firstX = 0, m_firstY = 0;   // where head 1 prints the label on the material
    std::int32_t m_secondX = 0, m_secondY = 0; // and head 2
    std::int32_t m_plateWidth = 0, m_plateHeight = 0;
    std::unique_ptr<TPrinterLayout> m_layout;
};

// The label as its page holds it: the plate's width by the base's length
// (the plate's height without a base along the cable).
std::int32_t MarkerLabelPageLength(TMarker &marker, std::int32_t plateHeight);

// The view of the program's main window.
TMaterialLayoutView &MainMaterialLayoutView();

} // namespace lx
