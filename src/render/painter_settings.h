#pragma once
// The options the painter reads, taken from the program options at the
// start of every paint (or set directly where there are no options).
#include <QString>
#include <cstdint>

#include "model/bm_object.h"

namespace lx {

struct TProgramOptionValues;

struct TPainterSettings {
    std::int16_t CurveResolution = 5; // OBJDEF CURVERESOLUTION: model units per circle segment
    std::int32_t TextRenderType = 0;  // PROGRAM TEXTRENDERTYPE: 0 filled TrueType text, 1 strokes
    bool Kerning = false;             // OBJDEF KERNING
    bool UseTrueType = false;         // OBJDEF USETT
    QString DefaultFont;              // OBJDEF FONT
    bool ManualKerning = true;        // PROGRAM MANKERNING: the angle-bracket option
    QString FontFolder;               // DIR QUVIAN
    QString TempFolder;               // DIR TEMP
    QString ProgramFolder;            // DIR PROGRAM
    TColor ProgramColor = 0x0000FF;   // COLOR PROGRAM (red)
    TColor LineTypeInColor = 0;       // COLOR LINETYPEINCOLOR
    TColor LineTypeOutColor = 0;      // COLOR LINETYPEOUTCOLOR
    std::uint8_t LineType = 0;        // COLOR LINETYPE: 0 solid, 1 dash, 2 dot, 3 dash-dot
    std::int32_t BorderThickLineWidth = 0;  // BORDERLINEWIDTH, model units
    std::int32_t BorderMiddleLineWidth = 0;
    std::int32_t BorderThinLineWidth = 0;
    bool BarcodeUseErrorBitmap = true; // BARCODEMODUL USEERRORBITMAP
    bool CreateCutData = false;        // PRINTMARKS CREATECUTDATA
    bool DimensioningActive = false;   // set by the dimensioning dialog
    std::uint8_t DimensioningMode = 1; // DIMENSIONING MODE
    bool DimensionPlateRadius = false; // DIMENSIONING PLATERADIUS
    bool DimensionTextFrames = false;  // DIMENSIONING TEXTFRAMEOBJ

    // CurveResolution as a usable divisor (a damaged value of 0 or less gives the default).
    double CurveStep() const { return CurveResolution > 0 ? CurveResolution : 5; }
};

extern TPainterSettings PainterSettings;

// Fills PainterSettings from the options.
void LoadPainterSettings(const TProgramOptionValues &options);
// From ProgramOptions when the program has made them; otherwise PainterSettings stays.
void RefreshPainterSettings();

} // namespace lx
