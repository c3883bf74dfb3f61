/*
 * Stores named sets as numbered sections and finds them by scanning. A lookup turns a name into a
 * number, and the section reader and writer work by that number alone. Saving and deleting hold
 * one update around the scan, the sections and the count. The section writer opens a further
 * update inside theirs, so the code depends on IniFile updates being able to nest.
 */
#include "settings/laser_parameter_sets.h"

#include <algorithm>
#include <limits>

#include "platform/ini_file.h"

namespace lx {

namespace {

const QString kMain = QStringLiteral("LASERPARA");
const QString kCount = QStringLiteral("NOOFSETS");

// A count beyond this comes from a damaged file.
constexpr int kMaxSets = 10000;
constexpr qsizetype kMaxNameLength = 255;

QString SectionOf(int n)
{
    return kMain + QString::number(n);
}

// The value is limited while it is still an int, because a plain cast would wrap: 300 for a
// std::uint8_t becomes 255 here, not 44, and -5 becomes 0.
template <typename T>
T Clamped(int value)
{
    return T(std::clamp<int>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// Keeps a write of several keys one replacement of the file.
class UpdateScope {
public:
    explicit UpdateScope(IniFile &ini) : m_ini(ini) { m_ini.BeginUpdate(); }
    // EndUpdate may throw, and a destructor is noexcept unless declared otherwise, so without
    // noexcept(false) a failed write would end the program. On a normal exit the failure reaches
    // the caller. During unwinding it is swallowed, since a second exception leaving here would
    // terminate.
    ~UpdateScope() noexcept(false)
    {
        if (std::uncaught_exceptions() == m_exceptions)
            m_ini.EndUpdate();
        else
            try {
                m_ini.EndUpdate();
            } catch (...) {
            }
    }

private:
    IniFile &m_ini;
    // Taken at construction and compared as a count, so a scope opened while another exception is
    // already in flight still recognises its own normal exit.
    int m_exceptions = std::uncaught_exceptions();
};

} // namespace

int LaserParameterSetCount(const IniFile &ini)
{
    return std::clamp(ini.ReadInteger(kMain, kCount, 0), 0, kMaxSets);
}

// The scan runs to the end without a break, which is what makes the highest of equal names win.
// The name argument is compared uncut, so one longer than kMaxNameLength matches nothing;
// SaveLaserParameterSet cuts it beforehand.
int FindLaserParameterSet(const IniFile &ini, const QString &name)
{
    int found = 0;
    const int count = LaserParameterSetCount(ini);
    for (int n = 1; n <= count; ++n)
        if (ini.ReadString(SectionOf(n), QStringLiteral("NAME"), QStringLiteral("NONAME")).left(kMaxNameLength)
            == name)
            found = n;
    return found;
}

// Only the fields narrower than int go through Clamped; the int values are taken as the file gives
// them, without a range check.
TLaserParameterSet ReadLaserParameterSet(const IniFile &ini, int n)
{
    const QString s = SectionOf(n);
    const TLaserParameterSet d;
    auto num = [&](const char *key, int def) { return ini.ReadInteger(s, QString::fromLatin1(key), def); };
    auto flag = [&](const char *key, bool def) { return ini.ReadBool(s, QString::fromLatin1(key), def); };
    TLaserParameterSet set;
    set.Name = ini.ReadString(s, QStringLiteral("NAME"), d.Name).left(kMaxNameLength);
    set.ColorMode = Clamped<std::uint8_t>(num("COLORMODE", d.ColorMode));
    set.StampSlope = Clamped<std::uint8_t>(num("STEMPELSTEIGUNG", d.StampSlope));
    set.RasterDpi = Clamped<std::uint8_t>(num("RASTERDPI", d.RasterDpi));
    set.MaxVectorSpeed = num("MAXVEKTORSPEED", d.MaxVectorSpeed);
    set.MaxRasterSpeed = num("MAXRASTERSPEED", d.MaxRasterSpeed);
    set.RasterPower = num("RASTERPOWER", d.RasterPower);
    set.RasterSpeed = num("RASTERSPEED", d.RasterSpeed);
    set.VectorPower = num("VEKTORPOWER", d.VectorPower);
    set.VectorSpeed = num("VEKTORSPEED", d.VectorSpeed);
    set.VectorFrequency = num("VEKTORFREQ", d.VectorFrequency);
    set.RasterFrequency = num("RASTERFREQ", d.RasterFrequency);
    set.Passes = num("NOREPEATS", d.Passes);
    set.RasterFocusCorrection = num("RASTERFOCUSKORR", d.RasterFocusCorrection);
    set.VectorFocusCorrection = num("VEKTORFOCUSKORR", d.VectorFocusCorrection);
    set.RasterOn = flag("DORASTER", d.RasterOn);
    set.VectorOn = flag("DOVEKTOR", d.VectorOn);
    set.AutoFocus = flag("DOFOCUS", d.AutoFocus);
    set.Copies = Clamped<std::int16_t>(num("NOOFCOPIES", d.Copies));
    set.PowerCorrection = Clamped<std::uint8_t>(num("POWERKORR", d.PowerCorrection));
    set.SpoolSize = num("SPOOLSIZE", d.SpoolSize);
    return set;
}

void WriteLaserParameterSet(IniFile &ini, int n, const TLaserParameterSet &set)
{
    const QString s = SectionOf(n);
    UpdateScope update(ini);
    auto num = [&](const char *key, int v) { ini.WriteInteger(s, QString::fromLatin1(key), v); };
    auto flag = [&](const char *key, bool v) { ini.WriteBool(s, QString::fromLatin1(key), v); };
    ini.WriteString(s, QStringLiteral("NAME"), set.Name.left(kMaxNameLength));
    num("RASTERSPEED", set.RasterSpeed);
    num("RASTERPOWER", set.RasterPower);
    num("RASTERFREQ", set.RasterFrequency);
    num("VEKTORSPEED", set.VectorSpeed);
    num("VEKTORPOWER", set.VectorPower);
    num("VEKTORFREQ", set.VectorFrequency);
    num("NOREPEATS", set.Passes);
    num("MAXRASTERSPEED", set.MaxRasterSpeed);
    num("MAXVEKTORSPEED", set.MaxVectorSpeed);
    num("RASTERFOCUSKORR", set.RasterFocusCorrection);
    num("VEKTORFOCUSKORR", set.VectorFocusCorrection);
    num("STEMPELSTEIGUNG", set.StampSlope);
    num("RASTERDPI", set.RasterDpi);
    flag("DORASTER", set.RasterOn);
    flag("DOVEKTOR", set.VectorOn);
    flag("DOFOCUS", set.AutoFocus);
    num("COLORMODE", set.ColorMode);
    num("NOOFCOPIES", set.Copies);
    num("POWERKORR", set.PowerCorrection);
    num("SPOOLSIZE", set.SpoolSize);
}

std::optional<TLaserParameterSet> LoadLaserParameterSet(const IniFile &ini, const QString &name)
{
    const int n = FindLaserParameterSet(ini, name);
    if (n == 0)
        return std::nullopt;
    return ReadLaserParameterSet(ini, n);
}

TLaserParameterSet LoadLaserParameterSet(const IniFile &ini, const QString &name, const TLaserParameterSet &fallback)
{
    return LoadLaserParameterSet(ini, name).value_or(fallback);
}

// The new number comes from the old count: with 3 sets stored, an unknown name gets number 4 and
// the count becomes 4. Count and section belong to the same update, so neither is written without
// the other.
int SaveLaserParameterSet(IniFile &ini, const TLaserParameterSet &set)
{
    UpdateScope update(ini);
    int n = FindLaserParameterSet(ini, set.Name.left(kMaxNameLength));
    if (n == 0) {
        n = LaserParameterSetCount(ini) + 1;
        ini.WriteInteger(kMain, kCount, n);
    }
    WriteLaserParameterSet(ini, n, set);
    return n;
}

bool DeleteLaserParameterSet(IniFile &ini, const QString &name)
{
    if (name == QLatin1String(StandardLaserParameterSetName))
        return false;
    UpdateScope update(ini);
    const int count = LaserParameterSetCount(ini);
    const int k = FindLaserParameterSet(ini, name);
    if (count <= 1 || k == 0)
        return false;
    // Ascending order matters, as each section is read before the next step overwrites it. With 4
    // sets and k = 2, set 3 goes to 2 and 4 to 3, then section 4 is erased and the count becomes
    // 3. Only keys known to both the reader and the writer move along, so a new field must be
    // added to both.
    for (int i = k; i < count; ++i)
        WriteLaserParameterSet(ini, i, ReadLaserParameterSet(ini, i + 1));
    ini.EraseSection(SectionOf(count));
    ini.WriteInteger(kMain, kCount, count - 1);
    return true;
}

// Uses the same fallback name and length cut as FindLaserParameterSet, so a listed name can be
// looked up again. Entry i of the list is set i + 1.
QStringList ListLaserParameterSets(const IniFile &ini)
{
    QStringList names;
    const int count = LaserParameterSetCount(ini);
    for (int n = 1; n <= count; ++n)
        names.append(ini.ReadString(SectionOf(n), QStringLiteral("NAME"), QStringLiteral("NONAME")).left(kMaxNameLength));
    return names;
}

} // namespace lx
