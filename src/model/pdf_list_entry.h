#pragma once
// One position of a job's PDF part list.
#include <QImage>
#include <QString>
#include <cstdint>

namespace lx {

struct TPDFListEntry {
    QString Reserved;             // short strings of at most 255 characters
    QString PositionName;         // "12" or "12#3"; "--" or empty: no position
    QString FilePath;
    QString Designation;
    QString MaterialName;
    QString Version;
    std::uint16_t PlacedCount = 0;
    std::uint16_t Quantity = 0;
    std::uint8_t PreviewDirty = 0;
    QImage Preview;
    // Result of the last comparison: 0 unchanged, 1 file changed, 2 quantity
    // changed, 3 material changed, 4 version changed, 5 file replaced, 9 new.
    std::uint8_t ChangeKind = 0;
    std::int32_t SubNumber = 0;
};

} // namespace lx
