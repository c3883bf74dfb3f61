#pragma once
// The painter: draws the current job object by object on a canvas and, as
// it draws, leaves in every object the point list that machine output cuts.
// All painter state lives in one paint context shared by every caller; a
// paint started while another runs (the kerning repaint) saves and restores it.
#include <QColor>
#include <QFont>
#include <QString>
#include <QTransform>

#include <array>
#include <cstdint>
#include <functional>

#include "model/bm_object.h"

class QPaintDevice;

namespace lx {

class TBMJob;
class TPaintCanvas;

struct TPaintContext {
    TBMObject *PaintObject = nullptr;   // the object being painted (the selection sets it too)
    TPaintCanvas *PaintCanvas = nullptr; // the canvas drawn on
    QPaintDevice *PaintDC = nullptr;     // where text is measured: the reference device
    double PaintAngle = 0;               // radians
    double PaintSlant = 0;               // radians
    double PaintScaleX = 1.0;
    double PaintScaleY = 1.0;
    // Minimum x, minimum y, maximum x, maximum y of the characters drawn in one paint.
    std::array<std::int32_t, 4> PaintTextBounds{1000000, 1000000, 0, 0};
    QFont PaintLogFont;                  // Arial, 400 units high: shared by the text measurers
    QString LastEngravingFontName;       // file name of the loaded engraving font
    QString DataFilePath;                // the work file of machine output
    // The turns of the groups a TrueType text was put in, in model units:
    // its header draws the text with them after its own.
    QTransform TextGroupTurn;
};

// The one paint context.
TPaintContext &PaintContext();

// Set and read by the dimensioning pass: how far the dimension chains lie
// outside the plate, below it and left of it (model units).
extern std::int32_t DimensionBottomOffset;
extern std::int32_t DimensionLeftOffset;
// The room the dimensioning needs beyond the plate as last painted (model
// units): DimExtraX across, DimExtraY down; DimExtraLeft and DimExtraTop are
// the parts of them left of and above the plate.
extern std::int32_t DimExtraX;
extern std::int32_t DimExtraY;
extern std::int32_t DimExtraLeft;
extern std::int32_t DimExtraTop;
// While the dimensioning sketch paints its page (PaintFlags.DimensionSketchActive
// is the painter's side of it); SketchPainted stays set after the first sketch.
extern bool SketchPainted;
// The dimensioning labels reach out to the box (model units, plate at
// 0, 0): DimExtra* grow to hold it.
void ExtendDimensionExtra(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

// Where the painter hands work to other parts of the program. Each hook is
// optional: an empty one does nothing (or answers as said).
struct TPainterHooks {
    // Engraving fonts.
    struct {
        std::function<void(const QString &path)> LoadFont;   // loads the painter's font
        std::function<int()> FontMajorVersion;                // 0 when empty
        std::function<void(TBMObject &character)> BuildCharacterStrokes; // strokes of line 1 into Points
        std::function<void(TBMObject &header)> LayoutKerning; // kerned layout of a text's characters
    } EngravingFont;

    // Variable data: expands the job's variable objects from index first on
    // into temporary objects (DrawnFlag set).
    std::function<void(TBMJob &job, int first)> ExpandVariableData;
    // Contour offsets of the paint object (tool compensation, then pockets).
    std::function<void(TBMObject &object)> ApplyToolCompensation;
    std::function<void(TBMObject &object)> AddPocketContours;
    // Dimension lines: the width and height chains (with the object size
    // labels when asked) and the plate's corner radius.
    std::function<void(bool objectLabels)> DrawDimensionChains;
    std::function<void()> DrawPlateRadiusDimension;
    // PDF pages.
    std::function<void(TBMObject &object)> DrawPdfObject;
    // TrueType texts: outline of a character into Points; a whole text drawn
    // filled (pdf: the variant for PDF output).
    std::function<void(TBMObject &character)> BuildTrueTypeOutline;
    std::function<void(TBMObject &header, bool pdf)> DrawTrueTypeText;
    // Barcodes and dot-matrix texts.
    std::function<QString(TBMObject &object)> BuildBarcodeText; // also leaves it in BarcodeData
    std::function<int(TBMObject &object)> EncodeBarcode;        // 0 encoded, 1 rejected
    std::function<void(TBMObject &object)> DrawBarcodeObject;
    std::function<void(TBMObject &object)> DrawMatrixFontText;

    // Texts: the header of a variable text group; a character whose text
    // starts with an angle bracket under the bracket option. Empty: the
    // painter's own test (a kind-2 object with flag element 0; ">" or "<"
    // at the start of line 1 with PROGRAM MANKERNING on).
    std::function<bool(const TBMObject &object)> IsGroupMemberText;
    std::function<bool(const TBMObject &object)> TextStartsWithAngleBracket;

    // Main window and selection.
    std::function<void()> ProcessPendingMessages;
    std::function<void(const QString &text)> SetStatusText; // panel 2 of the status bar
    std::function<void()> RepaintSurface;            // the drawing surface's paint handler
    std::function<TPaintCanvas *()> SurfaceCanvas;   // the drawing surface's canvas
    std::function<int()> CountMarked;
    std::function<void()> RecalcMarkedBounds;
    std::function<void()> RedrawMarked;
    std::function<void()> RefreshDebugWindow;
    std::function<void(bool busy)> SetBusyCursor;
};

extern TPainterHooks PainterHooks;

// Name of the shapes that print as solid black marks.
inline constexpr const char *PrintMarkerName = "PrintMarker";

// The painter. It keeps no state of its own: every operation works on the
// paint context, so any instance (or none) serves every caller.
class TEngrave {
public:
    // Sets up the shared text font and the engraving font, and the work file.
    TEngrave();

    // Paints CurrentJob on PaintContext().PaintCanvas (the caller sets it);
    // dc: where text is measured, the reference device when null.
    void PaintJob(QPaintDevice *dc = nullptr);
    // Clears MachineOutputActive and paints CurrentJob on canvas, measuring
    // text on the reference device.
    void PaintJobOnCanvas(TPaintCanvas &canvas);
    // Recomputes the box of group group's data header from its members.
    void GroupBounds(std::int32_t group);
    // Deletes the objects made for this paint (DrawnFlag), last first.
    void DeleteTemporaryObjects();
    // The output filter for PaintObject: true hides it on the sheet output.
    bool IsHiddenInOutput() const;
    void TextFormatChanged() {}

    static void SlantRotatePoint(std::int32_t &x, std::int32_t &y, double slant, double rotation,
                                 std::int32_t cx, std::int32_t cy);
    static QColor ColorFromRGB(TColor colour);
    // Appends a point to PaintObject, reals truncated.
    static void AppendPoint(double x, double y, std::uint8_t flag);

    // ---- paths ----
    // Draws PaintObject's point list through its own, link and group
    // transforms and sets its outline box.
    void DrawObjectPath(std::int32_t xl, std::int32_t yl, std::int32_t xr, std::int32_t yr);
    // Appends the points of the ellipse in the box to PaintObject.
    void EllipseToPoints(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);
    // Appends an arc (first point moving) to object.
    void ArcToPoints(TBMObject &object, std::int32_t cx, std::int32_t cy, std::int32_t r, std::int32_t a1,
                     std::int32_t a2);
    // Draws a circle object directly with smooth curves (printing and PDF).
    void DrawEllipseGdiPlus(const TBMObject &object);

    // ---- rectangles ----
    void BuildRectangleOutline(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void DrawRectangleGdiPlus(const TBMObject &object);

private:
    void PaintObjectByKind(TBMObject &object);
    void PaintCharacter(TBMObject &object);
    void PaintPicture(TBMObject &object);
    void PaintDataObject(TBMJob &job, TBMObject &object);
    void PaintBarcode(TBMObject &object);
    void DrawOutlineObject(TBMObject &object, bool buildCircle, bool buildRectangle);
    void DrawBlackMark(const TBMObject &object, bool ellipse);
    void KerningPaint(TBMJob &job);
};

// The painter of the program, made by the main window.
extern TEngrave *EngraveEngine;

// The canvas a paint without a canvas draws on: the null canvas.
TPaintCanvas &NullCanvas();

} // namespace lx
