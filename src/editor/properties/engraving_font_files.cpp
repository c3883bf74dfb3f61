/*
 * Keeps one program-wide list of engraving font file names, empty until a folder is read and
 * replaced whole by each read.
 */
#include "editor/properties/engraving_font_files.h"

#include "render/engraving_font_preview.h"

namespace lx {

namespace {
QStringList &Files()
{
    static QStringList files;
    return files;
}
} // namespace

const QStringList &EngravingFontFiles()
{
    return Files();
}

void ReadEngravingFontFiles(const QString &folder)
{
    Files() = ListEngravingFontFiles(folder);
}

void ForgetEngravingFontFiles()
{
    Files().clear();
}

} // namespace lx
