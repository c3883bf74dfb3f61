/*
 * Stores a toolbar's place under a section named by SectionOf and reads it back, giving nothing
 * unless the stored dock is one IsDock knows.
 */
#include "shell/toolbar_positions.h"

#include "platform/ini_file.h"

namespace lx {

namespace {

// The name follows the prefix with no separator: a toolbar "Main" gets the section "TOOLBARSMain".
QString SectionOf(const QString &toolbar)
{
    return QLatin1String(ToolbarSectionPrefix) + toolbar;
}

// The comparison is case-sensitive, so "top" is refused.
bool IsDock(const QString &dock)
{
    return dock == QLatin1String("Top") || dock == QLatin1String("Left") || dock == QLatin1String("Right")
           || dock == QLatin1String("Bottom");
}

} // namespace

std::optional<TToolbarPosition> ReadToolbarPosition(const IniFile &ini, const QString &toolbar)
{
    const QString section = SectionOf(toolbar);
    if (!ini.SectionExists(section))
        return std::nullopt;
    TToolbarPosition p;
    p.visible = ini.ReadBool(section, QStringLiteral("Visible"), true);
    // A missing key yields an empty string, which IsDock refuses, so a section without a dock
    // counts as no position.
    p.dock = ini.ReadString(section, QStringLiteral("DockedTo"), QString());
    if (!IsDock(p.dock))
        return std::nullopt;
    // Negative numbers are raised to 0: a stored -3 is read as 0.
    p.row = qMax(0, ini.ReadInteger(section, QStringLiteral("DockRow"), 0));
    p.index = qMax(0, ini.ReadInteger(section, QStringLiteral("DockPos"), 0));
    return p;
}

void WriteToolbarPosition(IniFile &ini, const QString &toolbar, const TToolbarPosition &position)
{
    const QString section = SectionOf(toolbar);
    // Kept in memory until EndUpdate writes the four keys at once.
    ini.BeginUpdate();
    ini.WriteBool(section, QStringLiteral("Visible"), position.visible);
    ini.WriteString(section, QStringLiteral("DockedTo"), position.dock);
    ini.WriteInteger(section, QStringLiteral("DockRow"), position.row);
    ini.WriteInteger(section, QStringLiteral("DockPos"), position.index);
    ini.EndUpdate();
}

} // namespace lx
