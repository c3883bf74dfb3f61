#pragma once
// Cutting geometry the sheet composer adds to a sheet: card lines (cuts
// with small bridges so cut cards stay attached, and a short overlap cut
// where lines meet), label frames, the strip and card frames, the frames of
// the cards of a multi-matrix page, inner frames, PDF object frames and
// position-number tabs, and the print marks a cutting plotter finds the
// sheet by. Everything added is an ordinary generated object of the job,
// drawn and cut like any other and removed with the copies.
//
// The generator remembers, for one page, the segments it drew and the end
// points that already got their overlap cut, so that a shared edge of two
// frames is cut once; the output paths clear it before each page.
#include <QString>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/bm_object.h"

namespace lx {

class TBMJob;
class TMatrixObj;

// Line types: 0 a plain line, 1 a card line with bridges.
inline constexpr std::uint8_t PlainLine = 0;
inline constexpr std::uint8_t BridgedLine = 1;

struct TCardLineSettings {
    std::int32_t Overlay = 50;   // overlap cut centred on a line end
    std::int32_t Bridge = 50;    // one uncut piece
    std::int32_t Distance = 1000; // nominal cut between two bridges
};

class TCardLineGenerator {
public:
    // Forgets the drawn segments and both end-point sets.
    void Clear();
    // Forgets the multi-matrix print-mark positions.
    void ClearPrintMarks() { m_printMarks.clear(); }

    // A line from x1 to x2 at y whose ends are the grid points a and b.
    // Appends its points (flag 0 move, 1 line); a segment drawn before
    // (same two end points, either order) adds nothing. direction 0 runs
    // from the smaller x, 1 from the larger; it flips after each line drawn.
    void AddHorizontal(std::int32_t x1, std::int32_t x2, std::int32_t y, TPoint a, TPoint b, std::uint8_t lineType,
                       std::vector<TPolyPoint> &points, std::uint8_t &direction);
    // The same along y at x; the direction is kept.
    void AddVertical(std::int32_t y1, std::int32_t y2, std::int32_t x, TPoint a, TPoint b, std::uint8_t lineType,
                     std::vector<TPolyPoint> &points, std::uint8_t direction);

    // True the first time a print mark is placed at p on this page.
    bool TakePrintMark(TPoint p);

    TCardLineSettings Settings;

private:
    struct PointHash {
        std::size_t operator()(const TPoint &p) const noexcept
        {
            return std::hash<std::uint64_t>()((std::uint64_t(std::uint32_t(p.X)) << 32) | std::uint32_t(p.Y));
        }
    };
    struct Segment {
        TPoint A, B; // A <= B
        bool operator==(const Segment &) const = default;
    };
    struct SegmentHash {
        std::size_t operator()(const Segment &s) const noexcept
        {
            PointHash h;
            return h(s.A) * 1000003u ^ h(s.B);
        }
    };
    bool Seen(TPoint a, TPoint b) const;
    void Remember(TPoint a, TPoint b);
    // One line along an axis: positions from lo to hi at the fixed
    // coordinate; axis 0 horizontal, 1 vertical.
    void Draw(int axis, std::int32_t lo, std::int32_t hi, std::int32_t at, TPoint a, TPoint b, std::uint8_t lineType,
              std::vector<TPolyPoint> &points, std::uint8_t direction);

    std::unordered_set<Segment, SegmentHash> m_segments;
    std::unordered_set<TPoint, PointHash> m_horizontalEnds;
    std::unordered_set<TPoint, PointHash> m_verticalEnds;
    std::unordered_set<TPoint, PointHash> m_printMarks;
};

// The generator of the program's outputs; its settings come from the
// options (CardLines().Settings = CardLineSettingsFromOptions()).
TCardLineGenerator &CardLines();
TCardLineSettings CardLineSettingsFromOptions();

// Where frames go: set by the composer from the paint-target flags.
struct TFrameContext {
    bool PrintingTarget = false; // printer canvas, label or marker bitmap
    // Added to every point of the grid label frame (multi-matrix block).
    std::int32_t BlockX = 0;
    std::int32_t BlockY = 0;
};

// ---- frame builders: each appends its objects to the job ----
// Label frames of n copies of the page ("BORDERFRAME").
void AddLabelFrames(TBMJob &job, const TMatrixObj &m, std::int32_t n, const TFrameContext &ctx);
// The frame over the whole strip of the last module-printing block.
void AddClosingStripFrame(TBMJob &job, const TMatrixObj &m, const TFrameContext &ctx);
// The card frame around the sheet ("Cardframe").
void AddCardFrame(TBMJob &job, const TMatrixObj &m, const TFrameContext &ctx);
// The card frames of multi-matrix positions 1..min(count, MULTIMATRIXPOS).
void AddMultiMatrixCardFrames(TBMJob &job, std::int32_t count, const TFrameContext &ctx);
// Inner frames of n copies: the cells shrunk by the plate's margins.
void AddInnerFrames(TBMJob &job, const TMatrixObj &m, std::int32_t n);
// Frame around a placed PDF copy (its bounds).
void AddPdfObjectFrame(TBMJob &job, const TBMObject &copy, const TFrameContext &ctx);
// Position-number tab of a PDF copy at its corner (PositionNoSide 1..4).
void AddPositionNumberTab(TBMJob &job, const TBMObject &copy, const TFrameContext &ctx);

// Print marks of a page of pageWidth x pageLength: corner marks (or the
// FIXEDY and FIXEDNOINY rows), direction mark, degrid frame and, for the
// print side of a print-and-cut run, the header line. multiMatrix: a mark
// already placed on the page is not placed again.
struct THeaderLineNames {
    QString CutFile;   // file names for the header line's barcodes and texts
    QString CardFile;
    QString Folder;
    bool PrintSide = false;
};
void AddPrintMarks(TBMJob &job, std::int32_t pageWidth, std::int32_t pageLength, bool multiMatrix,
                   const THeaderLineNames &names);
// The header line's file-name texts from a PDF output path: the name up to
// its extension, without " CUT" and " CARD", with the suffix (" CUT.pdf"
// or " CARD.pdf"); and the name of the folder holding the path.
QString HeaderLineFileName(const QString &outputPath, const QString &suffix);
QString HeaderLineFolderName(const QString &outputPath);

// Frame mode of cut geometry: 2 for the protocols that cut frames as
// frames (QXF2, GCODE, HPGL), else 3.
std::uint8_t FrameEngraveMode();

} // namespace lx
