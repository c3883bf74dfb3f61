#pragma once
// Small helpers around the job's output device and the material the plates
// are laid out on: the device's display name, the area and margins the
// device allows, how many plates fit across and down, the fit check, the
// reset of the layout to one plate, and the material colour's LS value.
//
// The layout record keeps some values without names of their own; the
// accessors below name them: members 12..15 the printer's minimum margins,
// member 20's bytes the multi-matrix and automatic-grid switches, members
// 21 and 22 the output area, and members 23..28 four 6-byte reals (printer
// page width and length in tenths of a millimetre, resolution across and
// down in dots per inch).
#include <QString>
#include <QStringList>

#include <cstdint>

namespace lx {

class TBMJob;
class TBMObject;
class TLanguagePropertyDialog;
struct TPrinterLayout;

// ---- named members of the layout record ----
enum class LayoutSide { Left = 0, Top = 1, Right = 2, Bottom = 3 };
std::int32_t PrinterMinMargin(const TPrinterLayout &layout, LayoutSide side);
void SetPrinterMinMargin(TPrinterLayout &layout, LayoutSide side, std::int32_t value);
bool MultiMatrixSwitch(const TPrinterLayout &layout);
void SetMultiMatrixSwitch(TPrinterLayout &layout, bool on);
bool AutoGridSwitch(const TPrinterLayout &layout);
void SetAutoGridSwitch(TPrinterLayout &layout, bool on);
std::int32_t OutputAreaWidth(const TPrinterLayout &layout);
std::int32_t OutputAreaHeight(const TPrinterLayout &layout);
void SetOutputArea(TPrinterLayout &layout, std::int32_t width, std::int32_t height);
enum class LayoutReal { PageWidth = 0, PageLength = 1, ResolutionX = 2, ResolutionY = 3 };
double LayoutRealValue(const TPrinterLayout &layout, LayoutReal which);
void SetLayoutRealValue(TPrinterLayout &layout, LayoutReal which, double value);

// ---- device ----
// The display name of the job's output device by its output mode.
QString GetOutputDeviceName(const TBMJob &job);
QString GetOutputDeviceName(const TBMJob &job, const TLanguagePropertyDialog &texts);
// Output area and minimum margins of the job's layout from its device.
void UpdateJobOutputArea(TBMJob &job);
// The job's printer's page, printable area and resolution into its layout
// record (tenths of a millimetre); false when the printer is unknown, and
// the record then stays as it was.
bool ReadPrinterPageLayout(TBMJob &job);

// ---- fit ----
// Plates along the material's first axis (the length for turned layouts
// 3 and 5): the largest n with n x plate + (n - 1) x gap within the length
// left by the borders. 0 when none fits, and 0 for a plate side or an
// available length of 0 or less.
std::int32_t CountPlatesAcross(const TBMJob &job);
std::int32_t CountPlatesDown(const TBMJob &job);
// The layout's problems in order (texts 27711, 27712, 27713, 27714, the
// size message); true when there is one.
bool CheckPlateFitsMaterial(const TBMJob &job, QStringList &messages);
bool CheckPlateFitsMaterial(const TBMJob &job, QStringList &messages, const TLanguagePropertyDialog &texts);
// One plate on material of the plate's size; the size is added to the
// job's lists of material widths and heights.
void ResetLayoutToSinglePlate(TBMJob &job);
// The LS value of the job's material colour from the material files of
// the program folder; -1 when there is none. Throws std::invalid_argument
// for a value that is no number.
std::int32_t ReadMaterialColorLS(const TBMJob &job);
// Stores ReadMaterialColorLS in the program options.
void LoadMaterialColorLS(const TBMJob &job);

// ---- small tests ----
bool TextStartsWithAngleBracket(const TBMObject &object);
bool IsFixedOrVariableText(const TBMObject &object);
// The marker panel takes no commands here.
inline void SendMarkerPanelCommand(int) {}

} // namespace lx
