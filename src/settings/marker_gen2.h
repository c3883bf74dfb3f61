/*
 * Holds the marker's settings as plain data, with one record for the machine and an array of 30
 * small records for the diameter sets. The initial zeros and empty strings are not the working
 * defaults; DefaultMarkerGen2 supplies those.
 */
#pragma once
// Settings of the two-colour cable and label marker (zavedevi.ini).
// Fields carry the INI keys that store them; lengths in model units.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace lx {

struct TMarkerDiameterSet {
    std::int32_t SPENDOFFSET = 0;
    std::int32_t ADDSPENDOFFSET = 0;
    std::int32_t ADDRETURNOFFSET = 0;
    std::int32_t KORRSPENDPOS = 0;

    // Compares all fields, so a field added later takes part without a change here.
    bool operator==(const TMarkerDiameterSet &) const = default;
};

inline constexpr int MarkerDiameterSetCount = 30;

struct TMarkerGen2 {
    std::int32_t HEADSIZE = 0;
    std::int32_t DISTANCEYHEADS = 0;
    std::int32_t DISTANCEXHEADS = 0;
    std::int32_t OFFSETLABELX = 0;
    std::int32_t OFFSETLABELY = 0;
    std::int32_t OFFSETBASEX = 0;
    std::int32_t OFFSETBASEY = 0;
    std::int32_t PRINTERLENGTHCOR = 0;
    std::int32_t DIAMETER = 0;
    std::int32_t PRINTEROFFSET = 0;
    std::int32_t EXTRACOVERLENGTH = 0;
    // Though not stored, it counts in operator==: two records that differ only here are unequal.
    std::int32_t SetupValue = 0; // held by the set-up dialog, not stored
    std::int32_t TLCOLASDIAMETER = 0;
    std::int32_t NOOFTEXCOPIES = 0;
    std::int32_t CUTTERHARWARESIZE = 0;
    std::int32_t SPENDDELAY = 0;
    // A factor, where 1.0 means 100 %; the INI file holds it as a whole percentage.
    double COVERLENGTHFACTOR = 0; // a 6-byte real in the records
    bool USETLCOLASDIAMETER = false;
    bool ROTATE180 = false;
    bool PRINTERBASE = false;
    bool PRINTLABELMODE = false;
    bool USEROLAM = false;
    bool USEROTATEMARKER = false;
    bool USEVARIABLELENGTH = false;
    bool USEFOOTSWITCH = false;
    bool USFSENTER = false;
    bool USECONTINUOUSPRINT = false;
    QString FSKEYVAL;
    // The byte fields are read from the file with values limited to 0..255.
    std::uint8_t SPENDMODE = 0;
    std::uint8_t POSLABEL = 0;
    std::uint8_t PRINTERBASEMODE = 0;
    std::int32_t HEAD1COLOR = 0;
    std::int32_t HEAD2COLOR = 0;
    std::uint8_t DIAMETERCONTROLMODE = 0;
    std::uint8_t COMPORT = 0;
    QString PACKAGESTART;
    QString PACKAGESTOP;
    QString LANPRINTERIP;
    QString LANROLAMIP;
    std::int32_t LANROLAMPORT = 0;
    std::int32_t LANPRINTERPORT = 0;
    QStringList LS1; // command lines of steps 1..3
    QStringList LS2;
    QStringList LS3;
    bool USESTEP1 = false;
    bool USESTEP2 = false;
    bool USESTEP3 = false;
    bool USEPAUSESTEP1 = false;
    bool USEPAUSESTEP2 = false;
    bool USEPAUSESTEP3 = false;
    // The set number in the file is one higher than the index here.
    std::array<TMarkerDiameterSet, MarkerDiameterSetCount> DiameterSets{}; // sets 1..30 at 0..29
    std::int32_t KORRNOROTATION = 0;
    std::int32_t MAXLABELENGTH = 0;
    std::int32_t MINMARKERLENGTH = 0;

    bool operator==(const TMarkerGen2 &) const = default;
};

} // namespace lx
