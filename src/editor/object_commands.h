#pragma once
// Commands of the main window on the marked objects of a job: aligning to
// the plate's margin area, changing the drawing order, turning the
// selection into one polyline and mirroring it, the property toolbar's
// line widths and colour choices, the stamp format and what the object
// popup menu enables. They show nothing; the window layer repaints.
#include <QString>

#include <array>
#include <cstdint>

namespace lx {

class TBMJob;

// The six plate alignments of the alignment toolbar.
enum class PlateAlignment : std::uint8_t { Left, Right, Top, Bottom, Middle, Center };

// Moves every marked ungrouped object and every marked outer group (its
// header with its members, the headers of texts and groups grouped into it
// included, each object once) against an edge or the centre of the plate's
// margin area: bounds, drawn extent and anchor on that axis. Polylines and
// drill marks move their points, other objects drop them for the painter.
void AlignMarkedToPlate(TBMJob &job, PlateAlignment alignment);

// Every marked object moves, in job order, to index 1; they end in
// reverse order at the front. Marks are cleared.
void SendMarkedToBack(TBMJob &job);
// Every marked object moves, in its order, to the end of the job.
void BringMarkedToFront(TBMJob &job);

// The marked objects become one new polyline (their points in drawing
// coordinates, the pen lifted between them; headers give no points) whose
// bounds are the union of their drawn extents. The old objects are deleted
// (with the headers of groups they were grouped from); the new one is the
// only one marked. False, and nothing changes, when nothing is marked or
// a marked object is drawn from its data (MarkedHaveObjectsDrawnFromData).
bool ConvertMarkedToPolyline(TBMJob &job);
// True when a marked object is a barcode, a variable text, a PDF object or
// a picture (grouped or not): drawn from its data, it has no points to turn
// into a line, so conversion and mirroring refuse the selection.
bool MarkedHaveObjectsDrawnFromData(const TBMJob &job);
// Converts, then mirrors the new polyline inside its bounds.
bool MirrorMarked(TBMJob &job, bool horizontal);

// ---- property toolbar ----
// Tool widths of the eight line-width entries, and their texts.
inline constexpr std::array<std::int32_t, 8> kLineWidthChoices{10, 20, 30, 50, 75, 100, 150, 200};
QString LineWidthChoiceText(int item);
// Sets the tool width of item on every marked object when all of them have
// the same one. False when nothing was written.
bool ApplyLineWidthChoice(TBMJob &job, int item);
// The seventeen colour-property entries (4 and 14 are separators).
inline constexpr int kColorChoiceCount = 17;
inline constexpr int kColorChoiceCutOut = 2;
// The colour an entry carries (the first four from the options).
std::int32_t ColorChoiceColour(int item);
// Whether the entry is a separator line.
bool IsColorChoiceSeparator(int item);
// Acts on the marked objects by the entry; nothing with nothing marked.
void ApplyColorChoice(TBMJob &job, int item);
// Border and fill colour (both copies) of the marked objects; barcodes
// take it for bars and background too.
void SetMarkedObjectColors(TBMJob &job, std::int32_t colour);
// Mirrored output, white material, every object white, nothing marked.
// The colour options stay as they are.
void ConvertToStampFormat(TBMJob &job);

// A character height typed in millimetres, in the locale's decimal
// separator (a dot is accepted too), as model units. False for no number.
bool ParseTextHeight(const QString &text, std::int32_t &height);

// ---- object popup menu ----
struct TObjectPopupState {
    bool Paste = false;
    bool CutCopyDelete = false;
    bool TextEdit = false;       // "Text ändern" and the extended editor
    bool VariableTextEdit = false;
    bool PdfEdit = false;        // "PDF ändern" and "Bearbeitung sperren"
};
// clipboardHasPicture: the system clipboard holds an image or a metafile.
TObjectPopupState ObjectPopupState(const TBMJob &job, bool clipboardHasPicture, bool internalClipboardFilled);

// Message number for "Text an Kreis" on the marked objects: 0 and the
// header's group when allowed, else 223 (not one unit) or 6 (no text).
int TextToCircleTarget(const TBMJob &job, std::int32_t &group);

// Sets the character height of every object of group g to its header's and
// lays the group out again.
void ApplyTextToCircle(TBMJob &job, std::int32_t group);

} // namespace lx
