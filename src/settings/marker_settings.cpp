/*
 * Converts a marker record to and from its INI file. Reading starts from DefaultMarkerGen2,
 * replaces each value whose key is present and hands over the finished record only at the end;
 * writing clears the main and diameter sections and fills them again within one update. Both
 * directions share the section names, the kLists table and the percentage conversion, so a field
 * added to one has to be added to the other under the same key.
 */
#include "settings/marker_settings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ini_file.h"
#include "platform/real6.h"

namespace lx {

namespace {

const QString kMain = QStringLiteral("ROLAMGEN2");
const QString kLimits = QStringLiteral("LIMITS");

// Longer command lists come from a damaged count, not from a real set-up.
constexpr int kMaxListLines = 1000;

// The sections count from 1, so DIAMETERSET1 belongs to DiameterSets[0] and DIAMETERSET30 to
// DiameterSets[29].
QString DiameterSection(int i)
{
    return QStringLiteral("DIAMETERSET") + QString::number(i);
}

// Limits the value before narrowing it: 300 becomes 255, where a bare cast would wrap to 44, and
// -5 becomes 0.
std::uint8_t Byte(int value)
{
    return std::uint8_t(std::clamp(value, 0, 255));
}

// Dividing by 100.0 keeps the fraction, so 150 gives 1.5. The quotient is then rounded to 6-byte
// real precision, the form the factor has in the records.
double FactorFromPercent(int percent)
{
    return RoundToReal6(percent / 100.0);
}

// Rounds to the nearest whole percent instead of cutting off: 0.29 * 100.0 comes out slightly
// below 29 in binary, and truncation would save 28.
int PercentFromFactor(double factor)
{
    const double percent = std::nearbyint(factor * 100.0);
    // Infinity and NaN have no percentage; 100 is also what the reader assumes when the key is
    // absent.
    if (!std::isfinite(percent))
        return 100;
    // The limits keep the conversion defined, as a double beyond the int range must not be cast to
    // int.
    return int(std::clamp<double>(percent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Describes one command list: the key with its line count, the prefix of its line keys, and a
// pointer to the member that holds it. With the pointer, one loop can serve all three lists, both
// for reading and for writing.
struct ListKeys {
    const char *count;
    const char *prefix;
    QStringList TMarkerGen2::*list;
};
// A list of two lines is stored as NoOfLS1=2 with the keys LS1_1 and LS1_2.
const ListKeys kLists[] = {
    {"NoOfLS1", "LS1_", &TMarkerGen2::LS1},
    {"NoOfLS2", "LS2_", &TMarkerGen2::LS2},
    {"NoOfLS3", "LS3_", &TMarkerGen2::LS3},
};

} // namespace

// The record used for a new set-up, and the source of the fallback for nearly every key that
// ReadMarkerGen2Settings does not find. Fields not set here keep the zero, false or empty value of
// the struct.
TMarkerGen2 DefaultMarkerGen2()
{
    TMarkerGen2 m;
    m.HEADSIZE = 7000;
    m.DISTANCEYHEADS = 1400;
    m.PRINTERLENGTHCOR = 1250;
    m.PRINTERBASEMODE = 1;
    m.PRINTERBASE = true;
    m.HEAD2COLOR = 12632256;
    m.COMPORT = 1;
    m.PACKAGESTART = QStringLiteral("$01");
    m.PACKAGESTOP = QStringLiteral("$17");
    m.LANPRINTERPORT = 9099;
    m.LANROLAMPORT = 9100;
    m.LANPRINTERIP = QString::fromLatin1(DefaultMarkerPrinterIp);
    m.LANROLAMIP = QString::fromLatin1(DefaultMarkerRolamIp);
    m.DIAMETER = 1000;
    m.PRINTEROFFSET = 100;
    m.EXTRACOVERLENGTH = 100;
    m.NOOFTEXCOPIES = 1;
    m.TLCOLASDIAMETER = 1;
    // Matches the 100 percent that the reader falls back to; change both together.
    m.COVERLENGTHFACTOR = 1.0;
    m.USESTEP1 = m.USESTEP2 = m.USESTEP3 = true;
    m.USEPAUSESTEP1 = m.USEPAUSESTEP2 = m.USEPAUSESTEP3 = true;
    m.USEFOOTSWITCH = true;
    m.USFSENTER = true;
    m.CUTTERHARWARESIZE = 22;
    // All 30 sets start alike, with a SPENDOFFSET of 6450 and the three corrections at 0.
    for (TMarkerDiameterSet &d : m.DiameterSets)
        d = TMarkerDiameterSet{6450, 0, 0, 0};
    m.MAXLABELENGTH = 2500;
    m.MINMARKERLENGTH = 3200;
    m.KORRNOROTATION = 35;
    return m;
}

// Returns false when the file could not be read, and then settings is untouched and refusal, if
// given, holds the reason. On success settings is replaced as a whole: keys absent from the file
// take their default, not the value the caller had before.
bool ReadMarkerGen2Settings(const QString &fileName, TMarkerGen2 &settings, TUserFileRefusal *refusal)
{
    const IniReadSession session; // the file as checked is the file read
    const IniFile ini(fileName);
    // A file that is there but was not read (a pipe, a device, a folder, a
    // huge file) reads as empty: taken, it would reset every setting.
    QString reason;
    if (const UserFileProblem problem = ini.ReadProblem(&reason); problem != UserFileProblem::None) {
        // The caller may pass null when the reason does not matter.
        if (refusal)
            *refusal = {fileName, problem, reason, MaxIniFileBytes};
        return false;
    }
    const TMarkerGen2 d = DefaultMarkerGen2();
    // These three helpers are tied to the main section; the diameter sets and the limits are read
    // through ini directly.
    auto num = [&](const char *key, int def) { return ini.ReadInteger(kMain, QString::fromLatin1(key), def); };
    auto flag = [&](const char *key, bool def) { return ini.ReadBool(kMain, QString::fromLatin1(key), def); };
    auto str = [&](const char *key, const QString &def) { return ini.ReadString(kMain, QString::fromLatin1(key), def); };

    TMarkerGen2 m = d;
    // This value has no key in the file, so it is carried over from the caller; otherwise the
    // final assignment would reset it to 0.
    m.SetupValue = settings.SetupValue;
    m.HEADSIZE = num("HEADSIZE", d.HEADSIZE);
    m.DISTANCEYHEADS = num("DISTANCEYHEADS", d.DISTANCEYHEADS);
    m.DISTANCEXHEADS = num("DISTANCEXHEADS", d.DISTANCEXHEADS);
    m.OFFSETLABELX = num("OFFSETLABELX", d.OFFSETLABELX);
    m.OFFSETLABELY = num("OFFSETLABELY", d.OFFSETLABELY);
    m.OFFSETBASEX = num("OFFSETBASEX", d.OFFSETBASEX);
    m.OFFSETBASEY = num("OFFSETBASEY", d.OFFSETBASEY);
    m.PRINTERLENGTHCOR = num("PRINTERLENGTHCOR", d.PRINTERLENGTHCOR);
    // The byte fields go through Byte, so a number out of range in the file ends at 0 or 255
    // instead of wrapping round.
    m.POSLABEL = Byte(num("POSLABEL", d.POSLABEL));
    m.PRINTERBASEMODE = Byte(num("PRINTERBASEMODE", d.PRINTERBASEMODE));
    m.PRINTERBASE = flag("PRINTERBASE", d.PRINTERBASE);
    m.HEAD1COLOR = num("HEAD1COLOR", d.HEAD1COLOR);
    m.HEAD2COLOR = num("HEAD2COLOR", d.HEAD2COLOR);
    m.ROTATE180 = flag("ROTATE180", d.ROTATE180);
    m.PRINTLABELMODE = flag("PRINTLABELMODE", d.PRINTLABELMODE);
    m.USEROLAM = flag("USEROLAM", d.USEROLAM);
    m.SPENDMODE = Byte(num("SPENDMODE", d.SPENDMODE));
    m.COMPORT = Byte(num("COMPORT", d.COMPORT));
    m.PACKAGESTART = str("PACKAGESTART", d.PACKAGESTART);
    m.PACKAGESTOP = str("PACKAGESTOP", d.PACKAGESTOP);
    m.DIAMETERCONTROLMODE = Byte(num("DIAMETERCONTROLMODE", d.DIAMETERCONTROLMODE));
    m.LANPRINTERPORT = num("LANPRINTERPORT", d.LANPRINTERPORT);
    m.LANROLAMPORT = num("LANROLAMPORT", d.LANROLAMPORT);
    m.LANPRINTERIP = str("LANPRINTERIP", d.LANPRINTERIP);
    m.LANROLAMIP = str("LANROLAMIP", d.LANROLAMIP);
    m.USEROTATEMARKER = flag("USEROTATEMARKER", d.USEROTATEMARKER);
    m.USEVARIABLELENGTH = flag("USEVARIABLELENGTH", d.USEVARIABLELENGTH);
    m.USETLCOLASDIAMETER = flag("USETLCOLASDIAMETER", d.USETLCOLASDIAMETER);
    m.DIAMETER = num("DIAMETER", d.DIAMETER);
    m.PRINTEROFFSET = num("PRINTEROFFSET", d.PRINTEROFFSET);
    m.EXTRACOVERLENGTH = num("EXTRACOVERLENGTH", d.EXTRACOVERLENGTH);
    m.NOOFTEXCOPIES = num("NOOFTEXCOPIES", d.NOOFTEXCOPIES);
    m.TLCOLASDIAMETER = num("TLCOLASDIAMETER", d.TLCOLASDIAMETER);
    // A percentage; 150 % is a factor of 1.5, not rounded to a whole factor.
    m.COVERLENGTHFACTOR = FactorFromPercent(num("COVERLENGTHFACTOR", 100));

    // The lists have no defaults: without a count key the list ends up empty.
    for (const ListKeys &l : kLists) {
        QStringList &lines = m.*(l.list);
        lines.clear();
        // A negative count reads as 0 and one of 5000 as 1000, so the loop below stays short
        // whatever the file says.
        const int n = std::clamp(num(l.count, 0), 0, kMaxListLines);
        // Line keys count from 1. A missing line is added as an empty string, so the lines after
        // it keep their positions.
        for (int i = 1; i <= n; ++i)
            lines.append(str((QByteArray(l.prefix) + QByteArray::number(i)).constData(), QString()));
    }

    m.USESTEP1 = flag("USESTEP1", d.USESTEP1);
    m.USESTEP2 = flag("USESTEP2", d.USESTEP2);
    m.USESTEP3 = flag("USESTEP3", d.USESTEP3);
    m.USEPAUSESTEP1 = flag("USEPAUSESTEP1", d.USEPAUSESTEP1);
    m.USEPAUSESTEP2 = flag("USEPAUSESTEP2", d.USEPAUSESTEP2);
    m.USEPAUSESTEP3 = flag("USEPAUSESTEP3", d.USEPAUSESTEP3);
    m.USEFOOTSWITCH = flag("USEFOOTSWITCH", d.USEFOOTSWITCH);
    m.USECONTINUOUSPRINT = flag("USECONTINUOUSPRINT", d.USECONTINUOUSPRINT);
    m.USFSENTER = flag("USFSENTER", d.USFSENTER);
    m.FSKEYVAL = str("FSKEYVAL", d.FSKEYVAL);
    m.CUTTERHARWARESIZE = num("CUTTERHARWARESIZE", d.CUTTERHARWARESIZE);
    m.SPENDDELAY = num("SPENDDELAY", d.SPENDDELAY);

    // Each key falls back on its own, so a section with only SPENDOFFSET still yields a complete
    // set.
    for (int i = 1; i <= MarkerDiameterSetCount; ++i) {
        const QString s = DiameterSection(i);
        const TMarkerDiameterSet &def = d.DiameterSets[i - 1];
        TMarkerDiameterSet &set = m.DiameterSets[i - 1];
        set.SPENDOFFSET = ini.ReadInteger(s, QStringLiteral("SPENDOFFSET"), def.SPENDOFFSET);
        set.ADDSPENDOFFSET = ini.ReadInteger(s, QStringLiteral("ADDSPENDOFFSET"), def.ADDSPENDOFFSET);
        set.ADDRETURNOFFSET = ini.ReadInteger(s, QStringLiteral("ADDRETURNOFFSET"), def.ADDRETURNOFFSET);
        set.KORRSPENDPOS = ini.ReadInteger(s, QStringLiteral("KORRSPENDPOS"), def.KORRSPENDPOS);
    }

    m.MAXLABELENGTH = ini.ReadInteger(kLimits, QStringLiteral("MAXLABELENGTH"), d.MAXLABELENGTH);
    m.MINMARKERLENGTH = ini.ReadInteger(kLimits, QStringLiteral("MINMARKERLENGTH"), d.MINMARKERLENGTH);
    m.KORRNOROTATION = ini.ReadInteger(kLimits, QStringLiteral("KORRNOROTATION"), d.KORRNOROTATION);
    // The only write to settings, made after everything has been read.
    settings = std::move(m);
    return true;
}

// Replaces the stored settings with m. An exception raised on the way is passed on to the caller.
// SetupValue is left out, as it does not belong in the file.
void WriteMarkerGen2Settings(const QString &fileName, const TMarkerGen2 &m)
{
    IniFile ini(fileName);
    auto num = [&](const char *key, int v) { ini.WriteInteger(kMain, QString::fromLatin1(key), v); };
    auto flag = [&](const char *key, bool v) { ini.WriteBool(kMain, QString::fromLatin1(key), v); };
    auto str = [&](const char *key, const QString &v) { ini.WriteString(kMain, QString::fromLatin1(key), v); };

    // All of it reaches the file as one replacement, or nothing does.
    ini.BeginUpdate();
    try {
        // Old keys have to go first. If a list shrinks from five lines to two, LS1_3 to LS1_5
        // would otherwise stay in the file.
        ini.EraseSection(kMain);
        for (int i = 1; i <= MarkerDiameterSetCount; ++i)
            ini.EraseSection(DiameterSection(i));

        num("HEADSIZE", m.HEADSIZE);
        num("DISTANCEYHEADS", m.DISTANCEYHEADS);
        num("DISTANCEXHEADS", m.DISTANCEXHEADS);
        num("OFFSETLABELX", m.OFFSETLABELX);
        num("OFFSETLABELY", m.OFFSETLABELY);
        num("OFFSETBASEX", m.OFFSETBASEX);
        num("OFFSETBASEY", m.OFFSETBASEY);
        num("PRINTERLENGTHCOR", m.PRINTERLENGTHCOR);
        num("PRINTERBASEMODE", m.PRINTERBASEMODE);
        num("POSLABEL", m.POSLABEL);
        flag("PRINTERBASE", m.PRINTERBASE);
        num("HEAD1COLOR", m.HEAD1COLOR);
        num("HEAD2COLOR", m.HEAD2COLOR);
        flag("ROTATE180", m.ROTATE180);
        flag("PRINTLABELMODE", m.PRINTLABELMODE);
        flag("USEROLAM", m.USEROLAM);
        num("SPENDMODE", m.SPENDMODE);
        num("COMPORT", m.COMPORT);
        str("PACKAGESTART", m.PACKAGESTART);
        str("PACKAGESTOP", m.PACKAGESTOP);
        num("DIAMETERCONTROLMODE", m.DIAMETERCONTROLMODE);
        num("LANPRINTERPORT", m.LANPRINTERPORT);
        num("LANROLAMPORT", m.LANROLAMPORT);
        str("LANPRINTERIP", m.LANPRINTERIP);
        str("LANROLAMIP", m.LANROLAMIP);
        flag("USEROTATEMARKER", m.USEROTATEMARKER);
        flag("USEVARIABLELENGTH", m.USEVARIABLELENGTH);
        flag("USETLCOLASDIAMETER", m.USETLCOLASDIAMETER);
        num("DIAMETER", m.DIAMETER);
        num("PRINTEROFFSET", m.PRINTEROFFSET);
        num("EXTRACOVERLENGTH", m.EXTRACOVERLENGTH);
        num("NOOFTEXCOPIES", m.NOOFTEXCOPIES);
        num("TLCOLASDIAMETER", m.TLCOLASDIAMETER);
        // Stored as a percentage, the reverse of what the reader does: 1.5 is written as 150.
        // Fractions of a percent are lost.
        num("COVERLENGTHFACTOR", PercentFromFactor(m.COVERLENGTHFACTOR));

        // Uses the same table as the reader, so counts and line keys agree. Line i of the list
        // gets the number i + 1.
        for (const ListKeys &l : kLists) {
            const QStringList &lines = m.*(l.list);
            num(l.count, int(lines.size()));
            for (qsizetype i = 0; i < lines.size(); ++i)
                str((QByteArray(l.prefix) + QByteArray::number(i + 1)).constData(), lines[i]);
        }

        flag("USESTEP1", m.USESTEP1);
        flag("USESTEP2", m.USESTEP2);
        flag("USESTEP3", m.USESTEP3);
        flag("USEPAUSESTEP1", m.USEPAUSESTEP1);
        flag("USEPAUSESTEP2", m.USEPAUSESTEP2);
        flag("USEPAUSESTEP3", m.USEPAUSESTEP3);
        flag("USEFOOTSWITCH", m.USEFOOTSWITCH);
        flag("USECONTINUOUSPRINT", m.USECONTINUOUSPRINT);
        flag("USFSENTER", m.USFSENTER);
        str("FSKEYVAL", m.FSKEYVAL);
        num("CUTTERHARWARESIZE", m.CUTTERHARWARESIZE);
        num("SPENDDELAY", m.SPENDDELAY);

        for (int i = 1; i <= MarkerDiameterSetCount; ++i) {
            const QString s = DiameterSection(i);
            const TMarkerDiameterSet &set = m.DiameterSets[i - 1];
            ini.WriteInteger(s, QStringLiteral("SPENDOFFSET"), set.SPENDOFFSET);
            ini.WriteInteger(s, QStringLiteral("ADDSPENDOFFSET"), set.ADDSPENDOFFSET);
            ini.WriteInteger(s, QStringLiteral("ADDRETURNOFFSET"), set.ADDRETURNOFFSET);
            ini.WriteInteger(s, QStringLiteral("KORRSPENDPOS"), set.KORRSPENDPOS);
        }

        // The limits section is not erased above; these three keys are overwritten, and any others
        // in it remain.
        ini.WriteInteger(kLimits, QStringLiteral("MAXLABELENGTH"), m.MAXLABELENGTH);
        ini.WriteInteger(kLimits, QStringLiteral("MINMARKERLENGTH"), m.MINMARKERLENGTH);
        ini.WriteInteger(kLimits, QStringLiteral("KORRNOROTATION"), m.KORRNOROTATION);
    } catch (...) {
        // Ends the update begun above even on failure. A second exception from EndUpdate is
        // swallowed so that the first one, which names the real cause, is what the throw below
        // passes on.
        try {
            ini.EndUpdate();
        } catch (...) {
        }
        throw;
    }
    // Stands outside the try block, so a failure here goes straight to the caller and EndUpdate is
    // not called a second time.
    ini.EndUpdate();
}

} // namespace lx
