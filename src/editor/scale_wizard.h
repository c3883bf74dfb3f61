#pragma once
// Measuring scales and dials as drawing objects: the wizard's settings,
// their scale files (".scw", one INI section), and the generator that turns
// them into one polyline of ticks and a text group per label in the middle
// of the plate. The wizard window only reads its fields into TScaleData.
#include <QString>

#include <cstdint>

namespace lx {

class TBMJob;
class TLanguagePropertyDialog;
struct TProgramOptionValues;

namespace ScaleKind {
inline constexpr int Horizontal = 0;
inline constexpr int Vertical = 1;
inline constexpr int Dial = 2;
} // namespace ScaleKind

// Where the ticks stand against the base line; NoBaseLine draws none.
namespace ScaleLinePosition {
inline constexpr int Top = 0;
inline constexpr int Middle = 1;
inline constexpr int Bottom = 2;
inline constexpr int NoBaseLine = 3;
} // namespace ScaleLinePosition

// Lengths in model units, angles in tenths of a degree, values as typed.
struct TScaleData {
    std::int32_t Width = 5000;
    std::int32_t Height = 5000;
    double StartValue = 0;
    double EndValue = 100;
    int Orientation = ScaleKind::Horizontal;
    std::int32_t Radius = 3000;
    std::int32_t StartAngle = 0;
    std::int32_t EndAngle = 3600;
    int NoOfSegments = 10;
    int LinePosition = ScaleLinePosition::Middle;
    double Step = 1;
    int TextStep = 10;
    bool UseLLines = true;
    bool UseMLines = true;
    bool UseSLines = true;
    int LLinePos = 10;
    int MLinePos = 5;
    std::int32_t LLineSize = 800;
    std::int32_t MLineSize = 500;
    std::int32_t SLineSize = 300;
    QString Font = QStringLiteral("Arial");
    bool TrueType = true;
    bool UseFixedCharDistance = false;
    bool UseStepAbsolute = true;
    std::int32_t CharHeight = 200;
    std::int32_t CharDistance = 0;
    int StepAngle = 100; // kept in the files, used by no generator
    std::int32_t StepStartAngle = 0;
    std::int32_t LineWidth = 100;
    std::int32_t LineColor = 0;
    std::int32_t TextColor = 0;
    int TextRotationAngle = 0; // index into the rotation list of the kind
    int TextSegmentPos = 0;    // 0 centred, 1 left, 2 right, other: StepStartAngle
    bool DrawScaleBaseLine = true;

    bool operator==(const TScaleData &) const = default;
};

// The settings a new wizard starts with: font and TrueType flag from the
// object defaults, line width from the engraving set DEFAULT, lengths in
// round inches when the measuring system is inch (3).
TScaleData StartScaleData(const TProgramOptionValues &options);
// What a scale file without any key gives.
TScaleData MissingKeyScaleData();

// The file's section.
inline constexpr char ScaleFileSection[] = "SCALEDATA";

// Reads every key (missing ones take MissingKeyScaleData's values) into
// data. A file that cannot be read or has no SCALEDATA section is no scale
// file: false, data unchanged.
bool ReadScaleFile(const QString &path, TScaleData &data);
// Writes the section with every key, values x 100 as integers, atomically.
bool WriteScaleFile(const QString &path, const TScaleData &data, QString *error = nullptr);
// The file's text as WriteScaleFile writes it.
QByteArray ScaleFileText(const TScaleData &data);
// path with ".scw" appended unless it already ends in it (any case).
QString WithScaleFileExtension(const QString &path);

// The check boxes read at generation time, not part of the settings.
struct TScaleParts {
    bool Lines = true;  // "Skalenlinien erstellen"
    bool Labels = true; // "Skalentext erstellen"
};

// Why a scale was not made.
enum class ScaleFault {
    None,
    EmptyRange,   // a zero step, or a range smaller than one step
    ZeroInterval, // a tick or label interval (or segment count) below 1
    TooManyTicks,
    TooLarge,     // a dial whose arc would need too many points
};

inline constexpr int MaxScaleTicks = 10000;
// A dial's arc has 2r / 15 + 15 points; 7.5 m is far beyond any plate.
inline constexpr std::int32_t MaxScaleRadius = 750000;

struct TScaleResult {
    ScaleFault Fault = ScaleFault::None;
    int FieldText = 0;    // ZeroInterval, TooLarge: the text number of the field's caption
    double TickCount = 0; // TooManyTicks: how many there would be
    int Objects = 0;      // objects appended to the job
};

// Checks the settings and, when they are sound, appends the scale to the
// job, every object marked (existing marks are cleared first): labels as
// text groups, then the polyline of base line and ticks (left out when it
// has no point). Nothing is added when the result has a fault.
TScaleResult GenerateScale(TBMJob &job, const TScaleData &data, const TScaleParts &parts = {});
// Only the check of GenerateScale.
TScaleResult CheckScaleData(const TScaleData &data);
// The message for a fault, in the store's language.
QString ScaleFaultMessage(const TScaleResult &result, const TLanguagePropertyDialog &texts);

// A caption as a field name: blanks and a trailing colon dropped, "&" removed.
QString ScaleFieldName(const QString &caption);

// A label's text: at most 7 significant digits, no trailing zeros, the
// user's decimal separator.
QString ScaleLabelText(double value);

} // namespace lx
