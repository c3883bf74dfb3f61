/*
 * Reads and writes the material, border and layout values of a job as an INI file and computes the
 * codes that show whether its size values still belong together. The plate and the printer layout
 * hold the sizes, and one key table serves both directions, so a key added there is read and
 * written alike. Reading applies the values first and then computes the codes from the job, which
 * is why a mismatch undoes nothing. Writing takes the codes from the job's current values and
 * stores the file once.
 */
#include "files/material_file.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include "model/bm_job.h"
#include "platform/ini_file.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

const QString Checksum = QStringLiteral("CHECKSUM");
const QString Material = QStringLiteral("MATERIAL");
const QString Border = QStringLiteral("BORDER");
const QString Layout = QStringLiteral("PRINTERLAYOUT");

// PRINTERLAYOUT keys after LABELWIDTH and LABELLENGTH, in file order, with
// their defaults and printer-layout members.
struct LayoutKey {
    const char *key;
    int defaultValue;
    // The number that Member and SetMember of the printer layout take; 36 is a yes/no value,
    // handled apart in both loops.
    int member;
};
constexpr LayoutKey LayoutKeys[] = {
    {"MATERIALWIDTH", 1000, 1},    {"MATERIALLENGTH", 200, 2}, {"MULTIMATRIXWIDTH", 10000, 3},
    {"MULTIMATRIXLENGTH", 10000, 4}, {"MULTIMATRIXPOS", 1, 5},  {"MATRIXPERPAGEX", 1, 6},
    {"MATRIXPERPAGEY", 1, 7},       {"ROWDISTANCE", 0, 8},      {"COLDISTANCE", 0, 9},
    {"XOFFSET", 0, 34},             {"YOFFSET", 0, 35},         {"USECABBORDER", 0, 36},
    {"CABBORDERXCORR", 0, 37},      {"BORDERLEFT", 0, 16},      {"BORDERRIGHT", 0, 18},
    {"BORDERTOP", 0, 17},           {"BORDERBOTTOM", 0, 19},
};

QString Joined(std::initializer_list<std::int32_t> values)
{
    // The separator keeps different values apart: 1 and 23 give "1;23", 12 and 3 give "12;3".
    QStringList parts;
    for (std::int32_t v : values)
        parts << QString::number(v);
    return parts.join(QLatin1Char(';'));
}

} // namespace

QString MaterialCode(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArrayLiteral("LudexMaterial\n") + text.toUtf8(),
                                                       QCryptographicHash::Sha256);
    // The first 16 of the 32 digest bytes. The codes are compared with regard to case, so the
    // upper case belongs to the format.
    return QString::fromLatin1(digest.toHex().left(32).toUpper());
}

QString MaterialCode1(const TBMJob &job)
{
    const TBMObject &p = job.Plate();
    // The leading word makes the two codes differ even for equal numbers. A 1000 by 500 plate with
    // side borders 20 and 30 gives "LABEL;1000;500;20;30".
    return MaterialCode(QStringLiteral("LABEL;") + Joined({p.Width, p.Height, p.UXL, p.UXR}));
}

QString MaterialCode2(const TBMJob &job)
{
    const TBMObject &p = job.Plate();
    // The order counts: top 10 and bottom 20 give another code than 20 and 10. Radius, colours and
    // matrix keys are in neither code, so a change to them goes unnoticed.
    return MaterialCode(QStringLiteral("MATERIAL;") +
                        Joined({p.UYL, p.UYR, job.PrinterLayout.MaterialWidth, job.PrinterLayout.MaterialLength}));
}

bool ReadMaterialFile(TBMJob &job, const QString &path)
{
    const QString name = FindFileIgnoringCase(path);
    // Something in the file's place that is no file to read (a pipe, a
    // device, a huge file) leaves the job alone.
    if (QFileInfo::exists(name) && CheckUserFile(name, MaxIniFileBytes) != UserFileProblem::None)
        return false;
    IniFile ini(name);
    // A missing code reads as empty and matches no computed code, so such a file gives false.
    const QString code1 = ini.ReadString(Checksum, QStringLiteral("CODE1"), QString()).left(255);
    const QString code2 = ini.ReadString(Checksum, QStringLiteral("CODE2"), QString()).left(255);

    job.MaterialType = std::int16_t(ini.ReadInteger(Material, QStringLiteral("TYPE"), 0));
    job.MaterialColor = std::int16_t(ini.ReadInteger(Material, QStringLiteral("COLOR"), 0));
    job.SurfaceColor = ini.ReadInteger(Material, QStringLiteral("SURFACECOLOR"), 0);

    TBMObject &plate = job.Plate();
    plate.Radius = ini.ReadInteger(Border, QStringLiteral("RADIUS"), 0);
    const int borderType = ini.ReadInteger(Border, QStringLiteral("BORDERTYPE"), 1);
    // The file counts from 1 and BorderKind from 0: BORDERTYPE 3 gives 2, and a missing key reads
    // as 1 and gives 0.
    if (borderType >= 1 && borderType <= 4)
        plate.BorderKind = std::uint8_t(borderType - 1);
    plate.UXL = ini.ReadInteger(Border, QStringLiteral("LEFT"), 0);
    plate.UXR = ini.ReadInteger(Border, QStringLiteral("RIGHT"), 0);
    plate.UYL = ini.ReadInteger(Border, QStringLiteral("TOP"), 0);
    plate.UYR = ini.ReadInteger(Border, QStringLiteral("BOTTOM"), 0);

    plate.Width = ini.ReadInteger(Layout, QStringLiteral("LABELWIDTH"), 1000);
    plate.Height = ini.ReadInteger(Layout, QStringLiteral("LABELLENGTH"), 1000);
    for (const LayoutKey &k : LayoutKeys) {
        const QString key = QString::fromLatin1(k.key);
        const std::int32_t value = k.member == 36 ? (ini.ReadBool(Layout, key, false) ? 1 : 0)
                                                  : ini.ReadInteger(Layout, key, k.defaultValue);
        job.PrinterLayout.SetMember(k.member, value);
    }
    // Must come last: the codes are built from the job, which holds the file's sizes only once the
    // lines above have run.
    return code1 == MaterialCode1(job) && code2 == MaterialCode2(job);
}

void WriteMaterialFile(const TBMJob &job, const QString &path)
{
    const TBMObject &plate = job.Plate();
    IniFile ini(FindFileIgnoringCase(path));
    // One write at the end: the file never holds new values with old codes.
    ini.BeginUpdate();
    ini.WriteString(Checksum, QStringLiteral("CODE1"), MaterialCode1(job));
    ini.WriteString(Checksum, QStringLiteral("CODE2"), MaterialCode2(job));
    ini.WriteInteger(Material, QStringLiteral("TYPE"), job.MaterialType);
    ini.WriteInteger(Material, QStringLiteral("COLOR"), job.MaterialColor);
    ini.WriteInteger(Material, QStringLiteral("SURFACECOLOR"), job.SurfaceColor);
    ini.WriteInteger(Border, QStringLiteral("RADIUS"), plate.Radius);
    // A kind above 3 has no BORDERTYPE to write; a key already in the file then stays.
    if (plate.BorderKind <= 3)
        ini.WriteInteger(Border, QStringLiteral("BORDERTYPE"), plate.BorderKind + 1);
    ini.WriteInteger(Border, QStringLiteral("LEFT"), plate.UXL);
    ini.WriteInteger(Border, QStringLiteral("RIGHT"), plate.UXR);
    ini.WriteInteger(Border, QStringLiteral("TOP"), plate.UYL);
    ini.WriteInteger(Border, QStringLiteral("BOTTOM"), plate.UYR);
    ini.WriteInteger(Layout, QStringLiteral("LABELWIDTH"), plate.Width);
    ini.WriteInteger(Layout, QStringLiteral("LABELLENGTH"), plate.Height);
    for (const LayoutKey &k : LayoutKeys) {
        const QString key = QString::fromLatin1(k.key);
        // Written as a yes/no value to match the ReadBool in ReadMaterialFile.
        if (k.member == 36)
            ini.WriteBool(Layout, key, job.PrinterLayout.UseCabBorder != 0);
        else
            ini.WriteInteger(Layout, key, job.PrinterLayout.Member(k.member));
    }
    ini.EndUpdate();
}

} // namespace lx
