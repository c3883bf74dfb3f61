#pragma once
// The selection of the drawing editor. The marks live in the objects of
// CurrentJob (Marked, GroupIndex as the mark number); TMarkObj marks and
// unmarks them, keeps the rectangle around them with its nine handles,
// tells the mouse handling what lies under the mouse, keeps the undo
// generations in UndoJob, and groups, ungroups and deletes the selection.
//
// Every walk over "the selection" runs over objects 1 .. count - 1 of
// CurrentJob: object 0 is the plate and never takes part. Without a
// CurrentJob every operation does nothing (counts are 0, look-ups null).
#include <array>
#include <cstdint>
#include <vector>

namespace lx {

class TBMJob;
class TBMObject;
class TGroupIndex;
struct TLetterPlace;
class TPaintCanvas;

// How handles are drawn: toggled with XOR on a frame that keeps them
// between paints, or plainly over a frame painted afresh.
enum class HandleDrawMode : std::uint8_t { Toggle, Overlay };

// A rectangle in model units or pixels.
struct TRectL {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TRectL &) const = default;
};

// Left and top the smaller, right and bottom the larger coordinates.
TRectL NormalizeRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// One of the nine handles around the selection, numbered 3 (top left) to 11
// (bottom right) row by row; 7 is the centre.
class TSelection {
public:
    explicit TSelection(std::uint8_t number = 3) : Number(number) {}

    std::uint8_t Number;
    std::int32_t Height = 6;
    std::int32_t Width = 6;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    // Strictly inside: a point on the border is outside.
    bool Contains(std::int32_t x, std::int32_t y) const { return Left < x && x < Right && Top < y && y < Bottom; }
    // A box in the surface colour with an outline in its complement.
    // Toggled, a second draw at the same place takes the handle away again.
    void Draw(TPaintCanvas &canvas, HandleDrawMode mode = HandleDrawMode::Toggle) const;
};

// What lies under the mouse (HitTest): 0 the inside of a single selected
// fixed text, 1 the inside of the selection, 2 nothing; 3 to 11 a handle.
namespace HitKind {
inline constexpr std::uint8_t TextInside = 0;
inline constexpr std::uint8_t Inside = 1;
inline constexpr std::uint8_t Nothing = 2;
} // namespace HitKind

class TMarkObj {
public:
    TMarkObj();

    // The selection rectangle in model units. On entry to SelectAtPoint and
    // MarkObjectsInFrame it holds the probe (a small box around the mouse,
    // or the dragged frame) that the caller set.
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;
    std::array<TSelection, 9> Handles; // numbers 3 .. 11 at 0 .. 8
    // The number given to the last top-level unit marked; 0 when nothing is.
    std::int32_t MarkCounter = 0;

    void SetRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    TRectL Rect() const { return {Left, Top, Right, Bottom}; }

    // The object found by the last selection at a point or the last group
    // marking, while it is still in CurrentJob; null otherwise.
    TBMObject *LastHit() const;

    // ---- marking ----
    // Marks every object; the rectangle becomes their union (characters of
    // barcodes left out). Mark numbers, counter and handles stay.
    void MarkAll();
    // Clears every mark (drawing each object again on the surface, when
    // there is one), sets the counter to 0 and disables the undo command.
    void UnmarkAll();
    // Makes o the only selected object and saves an undo step.
    void MarkObject(TBMObject &o);
    // Marks the first object whose enclosing rectangle holds the probe;
    // a group member marks its whole group. True when the walk found one.
    bool SelectAtPoint(bool keep);
    // Marks everything inside the dragged frame; one member inside is
    // enough for its whole group. The rectangle becomes what was found.
    void MarkObjectsInFrame(bool keep);
    // Marks group g and, through the members' link lists, every group that
    // was grouped into it. Each group is visited once, so damaged link
    // lists cannot loop.
    void MarkGroup(std::int32_t group);
    // The same; a header not yet marked also extends the rectangle and
    // becomes the last hit.
    void MarkGroupAndBounds(std::int32_t group);
    // Unmarks the header and members of g (nested groups stay).
    void UnmarkGroup(std::int32_t group);

    // ---- counting ----
    // Marked top-level units: ungrouped objects and group headers.
    int CountMarked() const;
    // Every marked object, members included.
    int CountMarkedObjects() const;
    void ToggleMarkedInverse();
    // The n-th marked object (n from 1) in list order; index := its list
    // index + 1. Null, and index := the object count, when fewer are marked.
    TBMObject *GetMarkedByNumber(int n, int &index) const;
    // Exactly one unit is marked and the first marked object is a fixed
    // text header.
    bool IsSingleTextGroupSelected() const;

    // ---- rectangle and handles ----
    // The union of the marked objects' enclosing rectangles (characters left
    // out; unchanged when there is none), then PlaceHandles.
    void RecalcBounds();
    // The same with their frames.
    void RecalcBoundsFromFrames();
    // The handles around the rectangle, in pixels of the screen mapping.
    void PlaceHandles();
    void DrawHandles(TPaintCanvas &canvas, HandleDrawMode mode = HandleDrawMode::Toggle) const;
    // Draws the handles and the marked objects through the painter on
    // canvas; without one on the drawing surface (PainterHooks.SurfaceCanvas).
    // Without a canvas nothing is drawn, without a painter (EngraveEngine)
    // only the handles.
    void RedrawMarked(TPaintCanvas *canvas = nullptr, HandleDrawMode mode = HandleDrawMode::Toggle);

    // ---- hit tests, in pixels of the drawing surface ----
    // Inside the rectangle; one narrower than 1 mm counts as 1 mm wider on
    // each side for this test only.
    bool PointInSelection(std::int32_t x, std::int32_t y) const;
    std::uint8_t HitTest(std::int32_t x, std::int32_t y) const;

    // ---- undo generations (UndoJob) ----
    // Ages the stored steps (the eleventh is dropped) and copies every
    // marked object as the new newest step.
    void SaveUndo();
    // Puts the newest step back and drops it.
    void Undo();

    // ---- groups and deletion ----
    // Groups the marked objects under a new header with group number g and
    // user-group flag f; g = 0 ungroups instead.
    void GroupMarked(std::int32_t group, std::uint8_t userGroupFlag);
    // Ungroups the marked user groups by one level.
    void Ungroup();
    // Header of g := the bounds of its members; nothing without a header or members.
    void UpdateGroupBounds(std::int32_t group);
    // Deletes the marked objects and the headers of the groups they were
    // grouped from; with saveUndo, when something is marked, first saves
    // all of them as one undo step.
    void DeleteMarked(bool saveUndo = false);
    // The first header of g, or null.
    TBMObject *FindGroupHeader(std::int32_t group) const;
    // The n-th text header (n from 1); each one passed becomes the group the
    // text dialogs edit. Null when there are fewer.
    TBMObject *SelectTextGroup(int n);
    // Deletes the characters of text group g.
    void DeleteGroupTexts(std::int32_t group);
    // Deletes the letters of text t, also where they were put into a group.
    void DeleteLettersOfText(std::int32_t text);
    // Deletes the letters of the text this header heads for new ones, also
    // where they were put into a group (group_operations.h).
    TLetterPlace TakeLettersOfText(TBMObject &header);

private:
    // index: the job's groups gathered beforehand, for walks over many groups.
    void MarkGroups(std::int32_t group, bool withBounds, const TGroupIndex *index = nullptr);
    void MarkAtHit(TBMJob &job, TBMObject &o);
    bool MarkGroupOf(TBMJob &job, TBMObject &o, const TGroupIndex *index = nullptr);
    void ExtendRect(const TBMObject &o);
    void DrawObject(TPaintCanvas &canvas, TBMObject &o, bool setTransforms);
    void Forget(const TBMObject *o);
    // SaveUndo of the objects at the indexes taken holds, marked or not.
    void SaveUndoOf(const std::vector<bool> &taken);

    TBMObject *m_lastHit = nullptr;
};

// Whether a PDF object may be picked with the mouse: its placeholder is not
// locked and it lies on the sign shown or on every sign.
bool IsSelectablePDFObject(const TBMObject &o);

} // namespace lx
