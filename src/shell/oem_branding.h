#pragma once
// What the about box shows besides its fixed texts: the device pictures of
// the output kinds offered and a reseller's branding from "OEM.INF" in the
// program folder.
#include <QString>
#include <cstdint>

namespace lx {

struct TAboutDevicePictures {
    bool printer = false;     // also the page printer
    bool engraver = false;
    bool laser = false;
};

// From OutputDeviceMask: printers with the bit of value 2 set and that of
// value 1 clear, the engraver with 4, the laser with 8.
TAboutDevicePictures AboutDevicePictures(std::uint8_t mask);

struct TOemBranding {
    QString region;   // empty: no region line and no logo
    QString logoPath; // the picture file in the program folder
    QString hint;
};

// Section OEMINF of OEM.INF (found without regard to case): REGION, LOGO
// (default "BM5.BMP"), HINT. A missing file reads as empty.
TOemBranding ReadOemBranding(const QString &programFolder);

} // namespace lx
