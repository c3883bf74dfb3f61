/*
 * Reads a dot-matrix font from text lines and paints an object's barcode text with it, one small
 * circle or square for each set bit of a glyph row. MatrixFontInFolder parses the font file and
 * keeps the result in a static cache by path, so repeated paints only look at the file's size and
 * time. DrawMatrixFontText fetches that font, lets PlaceMatrixText work out edges and steps, and
 * then moves a single copy of the object from dot to dot. When all the characters are through, it
 * writes the height reached back into the object.
 */
#include "render/matrix_font.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QDir>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "platform/code_page.h"
#include "platform/ini_file.h"
#include "platform/user_file_read.h"
#include "render/painter.h"
#include "render/painter_settings.h"

namespace lx {

namespace {

// One glyph line: the character, anything up to the first ",", then seven
// row values each ended by "," or ";".
bool ParseLine(const QByteArray &line, TMatrixGlyph &glyph)
{
    const qsizetype comma = line.indexOf(',');
    if (line.isEmpty() || comma < 0)
        return false;
    glyph.Code = std::uint8_t(line[0]);
    QByteArray rest = line.mid(comma + 1);
    rest.replace(';', ',');
    // "A,1,2,3,4,5,6,7;" leaves seven numbers and one empty part behind the last terminator, which
    // makes eight. Without the final ";" there are only seven parts and the line is refused.
    const QList<QByteArray> parts = rest.split(',');
    // Seven values, each with its terminator: at least eight parts.
    if (parts.size() < MatrixRows + 1)
        return false;
    for (int j = 0; j < MatrixRows; ++j) {
        bool ok = false;
        glyph.Rows[std::size_t(j)] = parts[j].trimmed().toInt(&ok);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

TMatrixFont TMatrixFont::Parse(const QByteArray &contents)
{
    TMatrixFont font;
    for (QByteArray line : contents.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Blank lines are skipped before parsing, so the line end at the close of a file does not
        // count as a bad line.
        if (line.isEmpty())
            continue;
        TMatrixGlyph glyph;
        if (ParseLine(line, glyph))
            font.m_glyphs.push_back(glyph);
        else
            ++font.m_badLines;
    }
    return font;
}

const TMatrixGlyph *TMatrixFont::Find(std::uint8_t code) const
{
    // The search runs in file order, so of two lines for the same character the earlier one wins.
    for (const TMatrixGlyph &g : m_glyphs)
        if (g.Code == code)
            return &g;
    return nullptr;
}

std::shared_ptr<const TMatrixFont> MatrixFontInFolder(const QString &folder)
{
    struct Entry {
        qint64 Size = -1;
        QDateTime Modified;
        std::shared_ptr<const TMatrixFont> Font;
    };
    static QHash<QString, Entry> cache;
    const QString path = FindFileIgnoringCase(QDir(folder).filePath(QLatin1String(MatrixFontFileName)));
    const QFileInfo info(path);
    if (folder.isEmpty() || !info.isFile())
        return nullptr;
    // The first lookup creates an entry without a font. If the read below fails, a new entry stays
    // like that and the next call tries the file again.
    Entry &e = cache[path];
    if (e.Font && e.Size == info.size() && e.Modified == info.lastModified())
        return e.Font;
    const TUserFileRead read = ReadUserFile(path, MatrixFontMaxFileBytes);
    if (!read) {
        qWarning("%s", qPrintable(UserFileProblemDescription(path, read.Problem, read.Reason)));
        return nullptr;
    }
    auto font = std::make_shared<TMatrixFont>(TMatrixFont::Parse(read.Bytes));
    if (font->BadLines() > 0)
        qWarning("%s: %d lines without seven row values were left out", qPrintable(path), font->BadLines());
    e.Size = info.size();
    e.Modified = info.lastModified();
    e.Font = font;
    return font;
}

TMatrixTextPlacement PlaceMatrixText(const TBMObject &o)
{
    TMatrixTextPlacement p;
    QString upper = o.BarcodeData;
    // Character by character, so that the length stays (no "SS" for a sharp s).
    for (QChar &c : upper)
        c = c.toUpper();
    p.Text = EncodeCodePage(CodePage::Cp1252, upper);
    const std::int32_t d = std::uint16_t(o.ModuleSize);
    const std::int32_t g = std::uint16_t(o.ModuleSize2);
    const std::int32_t s = o.BarcodeValue1;
    p.Pitch = d + g;
    // Five dots and the four gaps between them, then the extra space: with d = 10, g = 2 and s = 6
    // the pitch is 12 and the advance 60 - 2 + 6 = 64. Three characters are 3 * 64 - 6 = 186 wide,
    // as the last one has no space after it.
    p.Advance = 5 * p.Pitch - g + s;
    p.Width = std::int32_t(p.Text.size()) * p.Advance - s;
    // Left, centre, right; without any, the left edge.
    p.Left = o.XL;
    if (o.TextFlags.Has(8))
        p.Left = o.XL + (o.XR - o.XL - p.Width) / 2;
    if (o.TextFlags.Has(10))
        p.Left = o.XR - p.Width;
    p.Top = o.YL;
    return p;
}

namespace {

TEngrave &Engine()
{
    if (EngraveEngine)
        return *EngraveEngine;
    static TEngrave own;
    return own;
}

} // namespace

void DrawMatrixFontText(TBMObject &o)
{
    const std::shared_ptr<const TMatrixFont> font = MatrixFontInFolder(PainterSettings.FontFolder);
    if (!font)
        return;
    const TMatrixTextPlacement place = PlaceMatrixText(o);
    const std::int32_t d = std::uint16_t(o.ModuleSize);
    TBMObject dot;
    TBMJob::CopyObject(o, dot);
    dot.Points.clear();
    dot.Kind = ObjectKind::Circle;
    // DrawEllipseGdiPlus takes its size from Width and Height, DrawRectangleGdiPlus from the four
    // edges, so both have to be kept at the dot size.
    dot.Width = d;
    dot.Height = d;
    const std::int32_t shape = o.ModuleChoice;
    TEngrave &engine = Engine();
    std::int32_t x0 = place.Left;
    for (const char byte : place.Text) {
        const TMatrixGlyph *glyph = font->Find(std::uint8_t(byte));
        if (!glyph)
            continue; // takes no room
        for (int j = 0; j < MatrixRows; ++j) {
            const std::int32_t v = glyph->Rows[std::size_t(j)];
            for (int k = 0; k < MatrixColumns; ++k) {
                // The edges are set before the bit is tested, so that after the last row dot.YR is
                // the bottom of the whole grid even where that row is blank. The height below
                // relies on it.
                dot.XL = x0 + k * place.Pitch;
                dot.YL = place.Top + j * place.Pitch;
                dot.XR = dot.XL + d;
                dot.YR = dot.YL + d;
                if (!((v >> k) & 1))
                    continue;
                if (shape == 0)
                    engine.DrawEllipseGdiPlus(dot);
                else if (shape == 1)
                    engine.DrawRectangleGdiPlus(dot);
            }
        }
        x0 += place.Advance;
    }
    o.Height = dot.YR - o.YL;
    o.YR = dot.YR;
    o.UpdateAnchorPoint();
    o.BoundsFromAnchor();
}

} // namespace lx
