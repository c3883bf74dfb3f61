#pragma once
// The two-colour cable marker of the current job: label size, cable
// diameter, the length arithmetic that turns a label into a marker sleeve,
// the two heads and their colours, and the printer command lists of the
// three print steps (knife, feed, return). Lengths in 1/100 mm.
#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "settings/marker_gen2.h"

namespace lx {

struct TProgramOptionValues;

struct TMarkerRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool operator==(const TMarkerRect &) const = default;
};

inline constexpr int MarkerBlock1Bytes = 28;
inline constexpr int MarkerBlock2Bytes = 161;
inline constexpr int MarkerBlock2ValueBytes = 71;

class TMarker {
public:
    std::int32_t LabelWidth = 0;
    std::int32_t LabelLength = 0;
    std::int32_t Reserved1 = 1;
    std::int32_t DiameterColumn = 0;
    std::int32_t TextCopies = 1;
    std::int32_t Diameter = 0;
    std::int32_t LengthPadding = 0;
    bool ApplyBaseMode = true;
    bool UseTextListDiameter = false;
    double CoverFactor = 0;
    std::int32_t HeadSize = 0;
    std::int32_t HeadDistanceY = 0;
    std::int32_t HeadDistanceX = 0;
    std::int32_t OffsetLabelX = 0;
    std::int32_t OffsetLabelY = 0;
    std::int32_t OffsetBaseX = 0;
    std::int32_t OffsetBaseY = 0;
    std::int32_t PrinterOffset = 0;
    std::int32_t ExtraCoverLength = 0;
    std::int32_t PrinterLengthCorrection = 0;
    std::int32_t SpendDelay = 0;
    std::int32_t PassMarkWidth = 0;
    std::int32_t PassMarkXCenter = 0;
    bool RotateMarker = false;
    bool Rotate180 = false;
    bool PrintLabelMode = false;
    bool UsePassMark = false;
    bool UseRolam = false;
    bool UseCutLabel = false;
    bool UseSendFixedLabel = false;
    std::uint8_t SpendMode = 0;
    std::uint8_t PosLabel = 0;
    std::uint8_t BaseMode = 0;
    std::uint8_t DiameterControlMode = 0;
    std::int32_t Head1Color = 0;
    std::int32_t Head2Color = 0;
    std::int32_t Reserved2 = 0;
    std::int32_t Reserved3 = 0;
    std::uint8_t Reserved4 = 0;
    QStringList Step1Commands;
    QStringList Step2Commands;
    QStringList Step3Commands;

    // From the marker settings of ProgramOptions (the defaults when there
    // are none); label sizes, reserved fields, knife, fixed label and the
    // command lists stay.
    TMarker &LoadFromOptions();
    TMarker &LoadFromSettings(const TMarkerGen2 &settings);
    void Cleanup() {}

    void CopyCommandLists();
    void BuildCommandLists();

    std::int32_t GetLabelWidth() const { return LabelWidth; }
    std::int32_t GetLabelLength() const;
    std::int32_t GetWrapLength() const;
    std::int32_t GetCoverLength() const { return GetWrapLength() + ExtraCoverLength; }
    std::int32_t GetTotalLength();
    std::int32_t GetLengthPadding() const { return LengthPadding; }
    // 0 for a label without length.
    std::int32_t GetRepeatCount() const;
    std::int32_t GetRepeatGap();
    TMarkerRect GetRepeatRect(int n);
    std::int32_t GetDiameterFromLength() const;

    // Marker block 1 (28 bytes) and block 2 (161 bytes) of a job file. An
    // unchanged marker writes back the bytes it was read from.
    QByteArray WriteBlock1() const;
    void ReadBlock1(const QByteArray &bytes);
    QByteArray WriteBlock2() const;
    // 71 value bytes or the whole block; the five machine values then come
    // from the current settings.
    void ReadBlock2(const QByteArray &bytes);
    // The blocks as the fields stand now, whatever was read.
    QByteArray EncodeBlock1() const;
    QByteArray EncodeBlock2() const;

private:

    QByteArray m_readBlock1;      // the bytes last read,
    QByteArray m_readAs1;         // and how the marker wrote them right after reading
    QByteArray m_readBlock2;
    QByteArray m_readAs2;
};

// The marker settings of the program options, or the defaults without options.
const TMarkerGen2 &CurrentMarkerSettings();

// The diameter set (1..30) for a diameter; below 1 mm and from 31 mm on the
// nearest set there is.
int MarkerDiameterSetNumber(std::int32_t diameter);

// A base mode a file or settings hold; one above 2 reads as 1.
std::uint8_t ValidMarkerBaseMode(std::uint8_t mode);

// The job file's marker blocks come from and go to this marker.
void InstallMarkerJobFileHooks(TMarker &marker);
void RemoveMarkerJobFileHooks();

} // namespace lx
