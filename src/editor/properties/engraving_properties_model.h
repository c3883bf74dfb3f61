#pragma once
// What the engraving-properties window (TGravPropWin) shows and writes:
// the engraving type, colours, engraving and cut-out parameters and tool
// path of the marked objects of CurrentJob. Loading fills the fields from
// the selection; an empty field means the objects differ, and OK leaves
// that value of every object as it is.
//
// Lengths and speeds are shown in the job's display unit, delays in
// seconds; colours are kept as Windows colours (0x00BBGGRR).
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

#include "model/engrave_parameters.h"

namespace lx {

class TBMJob;

// The thirteen edit fields, by their mask bit in the parameter record.
enum class EngraveField {
    WerkzeugBreite = 0, // TOOLWIDTH
    Vorschub,           // SPEED
    AufsetzGe,          // DOWNSPEED
    HubHoehe,           // HEIGHT
    Senktiefe,          // DEPTH
    Verz,               // DELAY (s)
    AnzDBDurchl,        // BNUMGRAV: passes of a cut-out
    DBMaterialstaerke,  // BTHICKNESS
    DBHubhoehe,         // BHEIGHT
    DBDurchlauftiefe,   // BGDEPTH: depth of one pass
    DBAufsetzgeschw,    // BDOWNSPEED
    DBVerzoegerung,     // BDELAY (s)
    DBVorschub,         // BSPEED
    Count
};

struct TEngravePropertyFields {
    std::array<QString, std::size_t(EngraveField::Count)> Text;
    QString &operator[](EngraveField f) { return Text[std::size_t(f)]; }
    const QString &operator[](EngraveField f) const { return Text[std::size_t(f)]; }

    // Checked engraving type: 0 none, 1 normal, 2 frame, 3 cut-out; -1 none checked.
    int EngraveType = -1;
    bool CutOutAllowed = true; // the user holds the CutOut right
    // Reference point 1..9 (hidden buttons; shown, never written).
    std::uint8_t RefPoint = 1;
    // Tool-path correction 0 none, 1 inside, 2 outside; milling direction
    // 0 clockwise, 1 counter-clockwise; -1 none checked.
    int ToolPath = -1;
    int Direction = -1;
    // FillComboBox item: 0 "None", 1 "Island-Fill", 2 "Spiral-Fill"
    // (offered disabled: no fill type stores it), 3 "Hatch-Fill"; -1 none.
    int FillItem = -1;
    bool UseFillColor = false;
    bool UseBorderColor = false;
    std::int32_t FillColor = 0;   // 0x00BBGGRR
    std::int32_t BorderColor = 0; // 0x00BBGGRR
};

// The range a field accepts, in display units, and the text it is reset
// to when it fails.
struct TEngraveFieldRange {
    double Min = 0;
    double Max = 0;
    double Default = 0;
    QString Format;
};

class TEngravingPropertiesModel {
public:
    TEngravePropertyFields Fields;

    // Fills the fields from the marked objects of CurrentJob.
    void Load();
    // Checks every field the user changed against its range first; a bad
    // one is told, reset, and nothing changes (false, badField names it).
    // Otherwise writes the fields into every marked object (one undo step).
    bool Apply(EngraveField *badField = nullptr);

    // The range of a field: machine limits of the current machine.
    TEngraveFieldRange Range(EngraveField f) const;
    // The leave check of a field; false when it was reset.
    bool CheckField(EngraveField f);
    // The linked cut-out fields after the user left one of them; false
    // when the field left was reset by its check.
    bool ThicknessOrDepthLeft(EngraveField f);
    bool PassCountLeft();
    // A type button chosen: both colours take the options' colour for it.
    void EngraveTypeClicked(int type);

    // Passes needed for a thickness in steps of depth; nothing when a
    // field is empty or malformed, or depth is 0.
    static std::optional<std::int32_t> PassCount(const QString &thickness, const QString &depth);

    // The record and mask as loaded (the defaults of the checks).
    const TEngraveParameters &Loaded() const { return m_loaded; }

private:
    double Unit() const;
    QString Display(EngraveField f, std::int32_t value) const;

    TEngraveParameters m_loaded;
    // The texts as loaded: only what the user changed is checked at OK.
    std::array<QString, std::size_t(EngraveField::Count)> m_loadedText;
    std::uint16_t m_mask = 0x7FFF;
};

} // namespace lx
