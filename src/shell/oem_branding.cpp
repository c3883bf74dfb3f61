/*
 * Reads the about box's variable parts: device pictures from a bit mask, and reseller texts with a
 * logo path from an INI file.
 */
#include "shell/oem_branding.h"

#include <QDir>

#include "platform/ini_file.h"

namespace lx {

TAboutDevicePictures AboutDevicePictures(std::uint8_t mask)
{
    TAboutDevicePictures p;
    // Bit 1 suppresses the printer: mask 2 shows it and mask 3 does not, while mask 14 shows all
    // three pictures.
    p.printer = (mask & 2) != 0 && (mask & 1) == 0;
    p.engraver = (mask & 4) != 0;
    p.laser = (mask & 8) != 0;
    return p;
}

TOemBranding ReadOemBranding(const QString &programFolder)
{
    const QDir folder(programFolder);
    const IniFile ini(FindFileIgnoringCase(folder.filePath(QStringLiteral("OEM.INF"))));
    const QString section = QStringLiteral("OEMINF");
    TOemBranding b;
    b.region = ini.ReadString(section, QStringLiteral("REGION"), QString());
    const QString logo = ini.ReadString(section, QStringLiteral("LOGO"), QStringLiteral("BM5.BMP"));
    b.logoPath = FindFileIgnoringCase(folder.filePath(logo));
    b.hint = ini.ReadString(section, QStringLiteral("HINT"), QString());
    return b;
}

} // namespace lx
