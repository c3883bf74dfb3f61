/*
 * Copies the program options into one global settings object by value, so an option changed later
 * reaches the painter only at the next load.
 */
#include "render/painter_settings.h"

#include "settings/program_option.h"

namespace lx {

TPainterSettings PainterSettings;

void LoadPainterSettings(const TProgramOptionValues &o)
{
    TPainterSettings &s = PainterSettings;
    // Copied unchecked: a stored 0 stays 0 here, and CurveStep() turns it into 5 before it is used
    // as a divisor.
    s.CurveResolution = o.CurveResolution;
    s.TextRenderType = o.TextRenderType;
    s.Kerning = o.Kerning;
    s.UseTrueType = o.UseTT;
    s.DefaultFont = o.Font;
    s.ManualKerning = o.ManKerning;
    s.FontFolder = o.DirQuvian;
    s.TempFolder = o.DirTemp;
    s.ProgramFolder = o.DirProgram;
    s.ProgramColor = o.ColorProgram;
    s.LineTypeInColor = o.LineTypeInColor;
    s.LineTypeOutColor = o.LineTypeOutColor;
    s.LineType = o.LineType;
    s.BorderThickLineWidth = o.BorderThickLineWidth;
    s.BorderMiddleLineWidth = o.BorderMiddleLineWidth;
    s.BorderThinLineWidth = o.BorderThinLineWidth;
    s.BarcodeUseErrorBitmap = o.BarcodeUseErrorBitmap;
    s.CreateCutData = o.CreateCutData;
    s.DimensioningActive = o.DimensioningActive;
    s.DimensioningMode = o.DimMode;
    s.DimensionPlateRadius = o.DimPlateRadius;
    s.DimensionTextFrames = o.DimTextFrameObj;
}

void RefreshPainterSettings()
{
    // Once options exist, a refresh overwrites every field, including values set directly in
    // PainterSettings; without them those values survive.
    if (ProgramOptions)
        LoadPainterSettings(*ProgramOptions);
}

} // namespace lx
