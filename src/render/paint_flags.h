#pragma once
// The switches and values that other parts of the program set around a
// paint and that the painter reads. Each group names its owner; only the
// owner writes its group. All of it lives on the main thread, except
// OutputRunning, which the Auto-Job polling thread reads.
#include <atomic>
#include <cstdint>

namespace lx {

// A flag that another thread reads. Reads and writes are atomic; copies
// take the value, so the flags stay one plain copyable record.
class TSharedFlag {
public:
    TSharedFlag(bool value = false) noexcept : m_value(value) {}
    TSharedFlag(const TSharedFlag &other) noexcept : m_value(other.Load()) {}
    TSharedFlag &operator=(const TSharedFlag &other) noexcept
    {
        m_value.store(other.Load());
        return *this;
    }
    TSharedFlag &operator=(bool value) noexcept
    {
        m_value.store(value);
        return *this;
    }
    operator bool() const noexcept { return Load(); }
    bool Load() const noexcept { return m_value.load(); }

private:
    std::atomic<bool> m_value;
};

struct TPaintFlags {
    // Machine output: set while it paints the job to build tool paths.
    bool MachineOutputActive = false;
    bool LaserStandardPass = false; // laser image: only engraving mode 1
    bool LaserFramePass = false;    // laser image: only engraving modes 2 and 3
    std::uint8_t PlateStepCount = 1;

    // Output dispatch: around an output of the current job.
    // Any output mode; cell counters of the text list count while it or
    // MatrixPreviewShown is set.
    bool OutputJobActive = false;
    bool UsageCalcActive = false;     // the usage calculation's PDF pass: no completion message
    // Printing through a printer (queue, PDF printer, label or marker
    // printer): 1 page unit = 1 model unit. Variable fields read it, and
    // PdfOutputActive alike: global counters count and commit, reset
    // counters count on and rewrite the job, the scan field gives the
    // Auto-Job scan value (not in the usage calculation's pass).
    bool PrinterOutputActive = false;
    bool PdfOutputActive = false;     // PDF: screen scale without translation
    bool PrintingFlag = false;        // print side of a print-and-cut run
    bool CardFrameFlag = false;       // a card or frame page is produced
    // Counters of kinds 0, 3 and 4 take their values from the field
    // context's CounterValueList while this is set.
    bool CounterValueListActive = false;
    // A label is being expanded whose global counters count: each counter
    // named on it counts its running value on once (GlobalCountersCounted
    // holds those that did), so two counters on one label both count and
    // one named twice prints the same number twice.
    bool CountGlobalCounterNow = false;
    std::uint32_t GlobalCountersCounted = 0; // bit i: counter i counted on this label
    // Before the fields of the next label.
    void CountGlobalCountersOnNextLabel()
    {
        CountGlobalCounterNow = true;
        GlobalCountersCounted = 0;
    }
    // Set by the global counter field for the output to act on: put the
    // running values back to the stored ones, or count them on, after the
    // current label pass.
    bool GlobalCounterRestorePending = false;
    bool GlobalCounterIncrementPending = false;
    bool CopiesCounterUsed = false;      // a kind-5 counter was expanded
    // A counter was expanded that goes on from the print counter label by
    // label (kinds 3 and 4, a formatted counter of kind 0): the print
    // counter then grows by every label, copies included.
    bool LabelCounterUsed = false;
    bool GlobalCounterFileInUse = false; // a counter file was marked in use

    // Sheet composer: the sheet is painted on the printer graphic canvas,
    // the label printer's bitmap or the laser image; or shown on screen.
    bool MatrixToGraphicCanvas = false;
    bool MatrixToValentinBitmap = false;
    bool MatrixToLaserImage = false;
    bool MatrixToMarkerBitmap = false; // the marker converter's bitmap
    bool MatrixToRasterBitmap = false; // the raster bitmap of the HPGL raster output
    bool MatrixPreviewShown = false;
    bool PreviewPainting = false;
    std::int32_t FirstCopyIndex = 1;  // first generated copy while a sheet is painted
    std::int32_t SheetWidth = 0;      // model units
    std::int32_t SheetHeight = 0;

    // Dimensioning dialog: pictures on the printer canvas keep the screen origin.
    bool DimensionSketchActive = false;

    // Text list: the record variable objects are painted for (1-based), and
    // the record shown on the drawing surface.
    std::int32_t CurrentTextRow = 1;
    std::int32_t ShownTextRow = 1;
    bool VariableFieldsEnabled = true;

    // Main window and drawing surface.
    // The busy byte: one output at a time, no second paint starts
    // meanwhile, and the Auto-Job polling thread waits while it is set.
    TSharedFlag OutputRunning = false;
    bool SurfacePaintActive = false; // the surface is being repainted
    bool DrawingPageThumbnail = false; // a page thumbnail of the part-list tab is drawn

    // True while a sheet is painted onto some output (or the preview).
    bool SheetPainting() const
    {
        return MatrixPreviewShown || MatrixToGraphicCanvas || MatrixToValentinBitmap || MatrixToLaserImage
               || MatrixToMarkerBitmap || MatrixToRasterBitmap || PreviewPainting;
    }
};

extern TPaintFlags PaintFlags;

} // namespace lx
