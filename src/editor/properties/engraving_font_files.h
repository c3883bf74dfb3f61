#pragma once
// The engraving fonts every window offers: the file names (no folder) of
// the .QV2 and then the .ZVF files of the engraving font folder (DIR
// QUVIAN). Read once when the object-properties window is made; fonts added
// while the program runs appear at the next start.
#include <QString>
#include <QStringList>

namespace lx {

// The list as last read; empty before.
const QStringList &EngravingFontFiles();
// Reads the folder's font files into the list.
void ReadEngravingFontFiles(const QString &folder);
// Empties the list: the next program run reads its own folder.
void ForgetEngravingFontFiles();

} // namespace lx
