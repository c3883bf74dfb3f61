#pragma once
// Font previews: a small picture of each engraving font's preview text,
// kept as a 157 x 37 BMP file (".PRV") beside the font, for the font lists.
// When the font folder cannot be written (a font folder installed with the
// program), the previews go to a cache folder of the user instead; readers
// look in both places.
#include <QPointF>
#include <QString>
#include <QStringList>

class QImage;
class QPainter;

namespace lx {

class TEngravingFontV2;

inline constexpr int FontPreviewWidth = 157;
inline constexpr int FontPreviewHeight = 37;

struct TFontPreviewFolders {
    QString FontFolder;  // DIR QUVIAN
    QString CacheFolder; // where previews go when the font folder is read-only
    // False for a font folder of the program folder: its previews go to the cache.
    bool WriteToFontFolder = true;
};

// The user's cache folder for previews.
QString DefaultFontPreviewCacheFolder();

// "Norm West 1L (1451-3).QV2" gives "Norm West 1L (1451-3).PRV".
QString FontPreviewFileName(const QString &fontFile);
// The existing preview of a font (font folder first, then the cache), or
// an empty string.
QString FindFontPreview(const TFontPreviewFolders &folders, const QString &fontFile);

// The engraving font files of a folder (names only): every .QV2 and then
// every .ZVF, extensions in any case, each group sorted by name.
QStringList ListEngravingFontFiles(const QString &folder);

// Draws text in the font with one-pixel black lines: a model point (x, y)
// of a text of the given height laid out from (0, 0) goes to pixel
// (round(x * scale) + offset.x, round(y * scale) + offset.y).
void DrawEngravingText(QPainter &painter, const TEngravingFontV2 &font, const QString &text,
                       std::int32_t height, double scale, QPointF offset);

// Draws the font's preview text at height 300, 25 pixels to 300 model units,
// 5 pixels below the top. False (with error) when the font cannot be read.
bool RenderFontPreview(const QString &fontPath, QImage &canvas, QString *error = nullptr);

// Creates the preview of every font in the list that has none yet; an
// existing preview is never redrawn. Returns the number created.
int CreateMissingFontPreviews(const TFontPreviewFolders &folders, const QStringList &fontFiles);

} // namespace lx
