/*
 * Turns each engraving font's own preview text into a small bitmap and keeps it as a file that
 * later lookups find. CreateMissingFontPreviews drives the work: it skips fonts that already have
 * a picture, renders the others on a fresh white image and writes the encoded BMP to the font
 * folder or the cache folder. Writing and lookup take the file name from the same function, so a
 * saved picture is found under the name it was given.
 */
#include "render/engraving_font_preview.h"

#include "model/bm_object.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "render/engraving_font.h"
#include "render/engraving_text_strokes.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <memory>

namespace lx {

namespace {

// At this height and scale, model y 0 lands on pixel row 5 and y 300 on row 300 * 25 / 300 + 5 =
// 30, which fits the 37 rows of the picture.
constexpr std::int32_t PreviewTextHeight = 300;
constexpr double PreviewScale = 25.0 / 300.0;
constexpr double PreviewTop = 5;

bool IsFile(const QString &path) { return QFileInfo(path).isFile(); }

QByteArray EncodeBmp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

} // namespace

QString DefaultFontPreviewCacheFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("FontPreviews"));
}

QString FontPreviewFileName(const QString &fontFile)
{
    // Just the last suffix is cut, so dots inside a font name survive: "A.1.QV2" gives "A.1.PRV".
    // Two fonts that differ in extension alone share one preview name.
    return QFileInfo(fontFile).completeBaseName() + QStringLiteral(".PRV");
}

QString FindFontPreview(const TFontPreviewFolders &folders, const QString &fontFile)
{
    const QString name = FontPreviewFileName(fontFile);
    for (const QString &folder : {folders.FontFolder, folders.CacheFolder}) {
        if (folder.isEmpty())
            continue;
        // The check below accepts regular files, so a folder that happens to bear the preview's
        // name is passed over and the search goes on.
        const QString path = FindFileIgnoringCase(QDir(folder).filePath(name));
        if (IsFile(path))
            return path;
    }
    return {};
}

QStringList ListEngravingFontFiles(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    // One pass per extension keeps the .QV2 group ahead of the .ZVF group; sorting the joined list
    // instead would mix them.
    for (const char *ext : {"QV2", "ZVF"}) {
        QStringList group;
        for (const QString &name : dir.entryList(QDir::Files))
            if (QFileInfo(name).suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
                group.append(name);
        group.sort(Qt::CaseInsensitive);
        out += group;
    }
    return out;
}

// Lays the text out one character at a time through a single work object, and restores the
// painter's state at the end so the caller's pen and render hints survive.
void DrawEngravingText(QPainter &painter, const TEngravingFontV2 &font, const QString &text, std::int32_t height,
                       double scale, QPointF offset)
{
    TEngravingText builder;
    TBMObject work;
    work.Kind = ObjectKind::Character;
    work.TrueType = 0;
    work.YL = 0;
    work.YR = height;
    work.Size = height;
    work.EngraveParams.TOOLWIDTH = 1;
    work.XR = 0;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 makes a cosmetic pen, which stays one pixel wide whatever transform the painter
    // carries.
    painter.setPen(QPen(Qt::black, 0));
    QPoint pen(0, 0);
    // Rounding comes after scaling and before the offset, whose fraction is dropped. With scale
    // 25/300 and offset y 5, model y 100 becomes 8.33, then 8, then row 13.
    auto pixel = [&](const TPolyPoint &p) {
        return QPoint(int(std::nearbyint(p.X * scale)) + int(offset.x()),
                      int(std::nearbyint(p.Y * scale)) + int(offset.y()));
    };
    for (QChar c : text) {
        work.ClearLines();
        work.FreePoints();
        work.AddLine(QString(c));
        // Each box starts where the last one ended: widths 200 and 180 give 0 to 200, then 200 to
        // 380.
        work.XL = work.XR;
        work.XR = work.XL + EngravingCharWidth(font, c.unicode(), height, 1.0, builder.Settings.ManualKerning);
        builder.BuildCharStrokes(work, font);
        for (const TPolyPoint &p : work.Points) {
            const QPoint to = pixel(p);
            if (p.Flag == 1)
                painter.drawLine(pen, to);
            // The pen follows every point, drawn or not; a point whose Flag is not 1 therefore
            // just sets the start of the next line.
            pen = to;
        }
    }
    painter.restore();
}

// Loads before opening the painter, so a font that throws EngravingFontError leaves the canvas
// untouched.
bool RenderFontPreview(const QString &fontPath, QImage &canvas, QString *error)
{
    auto font = std::make_unique<TEngravingFontV2>();
    font->FileName = fontPath;
    try {
        font->LoadFromFile();
    } catch (const EngravingFontError &e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    QPainter painter(&canvas);
    DrawEngravingText(painter, *font, font->PreviewText, PreviewTextHeight, PreviewScale, QPointF(0, PreviewTop));
    return true;
}

int CreateMissingFontPreviews(const TFontPreviewFolders &folders, const QStringList &fontFiles)
{
    int created = 0;
    for (const QString &fontFile : fontFiles) {
        if (!FindFontPreview(folders, fontFile).isEmpty())
            continue;
        QImage image(FontPreviewWidth, FontPreviewHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        // A font that cannot be read gets no preview; the next start tries again.
        if (!RenderFontPreview(QDir(folders.FontFolder).filePath(fontFile), image))
            continue;
        const QByteArray bmp = EncodeBmp(image);
        const QString name = FontPreviewFileName(fontFile);
        // The cache is tried both when the font folder is off limits and when writing there fails;
        // its folder is created first if needed.
        bool saved = folders.WriteToFontFolder && WriteFileAtomically(QDir(folders.FontFolder).filePath(name), bmp);
        if (!saved && !folders.CacheFolder.isEmpty() && QDir().mkpath(folders.CacheFolder))
            saved = WriteFileAtomically(QDir(folders.CacheFolder).filePath(name), bmp);
        if (saved)
            ++created;
    }
    return created;
}

} // namespace lx
