#include "render/truetype_text_painter.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "render/paint_canvas.h"
#include "render/page_recording.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/paint_canvas_state.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "render/truetype_face.h"
#include "render/truetype_strokes.h"
#include "render/truetype_text_layout.h"

namespace lx {

namespace {

// A glyph outline as a path, font units scaled and y turned down.
class PathSink : public TOutlineSink {
public:
    PathSink(QPainterPath &path, double scale, double x, double y)
        : m_path(path)
        , m_s(scale)
        , m_x(x)
        , m_y(y)
    {
    }
    void MoveTo(double x, double y) override
    {
        if (m_open)
            m_path.closeSubpath();
        m_path.moveTo(P(x, y));
        m_open = true;
    }
    void LineTo(double x, double y) override { m_path.lineTo(P(x, y)); }
    void QuadTo(double cx, double cy, double x, double y) override { m_path.quadTo(P(cx, cy), P(x, y)); }
    void CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y) override
    {
        m_path.cubicTo(P(c1x, c1y), P(c2x, c2y), P(x, y));
    }
    void Finish()
    {
        if (m_open)
            m_path.closeSubpath();
        m_open = false;
    }

private:
    QPointF P(double x, double y) const { return {m_x + x * m_s, m_y - y * m_s}; }
    QPainterPath &m_path;
    double m_s, m_x, m_y;
    bool m_open = false;
};

// Glyphs are drawn from a raw font of this pixel size, scaled.
constexpr double RawFontPixels = 1000.0;
// The copies of a line that make a synthetic bold on a page.
constexpr int BoldCopies = 8;

// Qt's raw font of a face file, loaded once; invalid when the face is
// emboldened or sits inside a collection. A synthetic slant is the file's
// glyphs sheared, which the caller does.
const QRawFont &FileRawFontFor(const TTrueTypeFace &face)
{
    static QHash<QString, QRawFont> fonts;
    const TTrueTypeMatch &m = face.Match();
    static const QRawFont none;
    if (m.Embolden || m.Index != 0)
        return none;
    auto it = fonts.find(m.File);
    if (it == fonts.end())
        it = fonts.insert(m.File, QRawFont(m.File, RawFontPixels, QFont::PreferNoHinting));
    return it.value();
}

// The raw font for the screen: none for any synthetic style (those draw as paths).
const QRawFont &RawFontFor(const TTrueTypeFace &face)
{
    static const QRawFont none;
    return face.Match().Shear != 0 ? none : FileRawFontFor(face);
}

// Whether raw is the face itself: the same tables and the same advances (a
// named instance of a variable font shares its file's tables). A Type 1
// face has no such tables; its advances and family name decide.
bool IsTheFace(const QRawFont &raw, const TTrueTypeFace &face, const QByteArray &head, const QByteArray &name)
{
    if (!raw.isValid() || raw.fontTable("head") != head || raw.fontTable("name") != name)
        return false;
    const double toPixels = RawFontPixels / face.UnitsPerEm();
    int compared = 0;
    for (const char16_t c : u"MWAio0") {
        if (c == 0 || !face.HasGlyph(c))
            continue;
        const QList<QPointF> advance = raw.advancesForGlyphIndexes(raw.glyphIndexesForString(QString(QChar(c))));
        const double own = (face.Advance(c) - face.EmboldenStrength()) * toPixels;
        if (advance.size() != 1 || std::abs(advance.first().x() - own) > 1.0)
            return false;
        ++compared;
    }
    return !head.isEmpty() || compared >= 3;
}

// One of the styles of a family in the font database that is the face.
QRawFont DatabaseFaceOf(const QString &family, const TTrueTypeFace &face, const QByteArray &head,
                        const QByteArray &name, TRawFontRecipe *recipe)
{
    for (const QString &style : QFontDatabase::styles(family)) {
        const QRawFont raw = QRawFont::fromFont(DatabaseFaceFont(family, style, RawFontPixels, QFont::PreferNoHinting));
        if (IsTheFace(raw, face, head, name)) {
            *recipe = TRawFontRecipe{family, style, QString(), RawFontPixels, QFont::PreferNoHinting};
            return raw;
        }
    }
    return {};
}

// The same face through the font database, for PDF pages: a raw font read
// from its file carries no file name, and the PDF writer then draws its
// glyphs as outlines instead of embedding the font. The database's face is
// found by its tables, which also finds a face inside a collection; a file
// the database does not give the face back from is added to it; a Type 1
// face (no sfnt tables) is found among the database's faces of its family
// by its advances, as the PDF writer embeds those too. Failing that the
// outlines stay.
struct TEmbeddableFont {
    QRawFont Raw;
    TRawFontRecipe Recipe; // how a page played on another thread makes it again
};

const TEmbeddableFont &EmbeddableRawFontFor(const TTrueTypeFace &face)
{
    static QHash<QString, TEmbeddableFont> fonts;
    const TTrueTypeMatch &m = face.Match();
    const QString key = m.File + QLatin1Char('\n') + QString::number(m.Index);
    auto it = fonts.find(key);
    if (it != fonts.end())
        return it.value();
    QRawFont raw;
    TRawFontRecipe recipe;
    const QByteArray head = face.SfntTable("head");
    const QByteArray name = face.SfntTable("name");
    if (head.isEmpty() == name.isEmpty()) {
        // The names the face goes by, and the database's entries of them per foundry.
        QStringList names{m.Family, face.FileFamilyName()};
        names.removeAll(QString());
        QStringList families = names;
        for (const QString &family : QFontDatabase::families())
            if (!families.contains(family) && names.contains(TrueTypeFamilyOfName(family)))
                families.append(family);
        for (const QString &family : families)
            if (!raw.isValid())
                raw = DatabaseFaceOf(family, face, head, name, &recipe);
        if (!raw.isValid()) {
            const int id = QFontDatabase::addApplicationFont(m.File);
            if (id >= 0)
                for (const QString &family : QFontDatabase::applicationFontFamilies(id))
                    if (!raw.isValid())
                        raw = DatabaseFaceOf(family, face, head, name, &recipe);
        }
    }
    if (!raw.isValid()) {
        raw = FileRawFontFor(face);
        if (raw.isValid())
            recipe = TRawFontRecipe{QString(), QString(), m.File, RawFontPixels, QFont::PreferNoHinting};
    }
    it = fonts.insert(key, TEmbeddableFont{raw, recipe});
    return it.value();
}

} // namespace

TTrueTypeTextFont::TTrueTypeTextFont(const QString &family, std::uint8_t style, std::int32_t charHeight)
{
    m_face = FindTrueTypeFace(family, style & 3);
    if (!m_face || charHeight <= 0)
        return;
    TGlyphBox box;
    if (!m_face->Outline(u'M', nullptr, &box) || box.Height() <= 0) {
        if (!m_face->Outline(u'A', nullptr, &box) || box.Height() <= 0)
            return;
    }
    m_em = double(charHeight) * m_face->UnitsPerEm() / box.Height();
}

double TTrueTypeTextFont::MeasureTextWidth(const QString &text) const
{
    if (!Valid())
        return 0;
    double units = 0;
    for (const QChar c : text)
        units += m_face->Advance(c.unicode());
    return units * m_em / m_face->UnitsPerEm();
}

void TTrueTypeTextFont::AddCharacter(QPainterPath &path, char16_t ch, double x, double baseline) const
{
    if (!Valid())
        return;
    PathSink sink(path, m_em / m_face->UnitsPerEm(), x, baseline);
    m_face->Outline(ch, &sink, nullptr);
    sink.Finish();
}

void TTrueTypeTextFont::AddText(QPainterPath &path, const QString &text, double x, double baseline,
                                double extra) const
{
    for (const QChar c : text) {
        AddCharacter(path, c.unicode(), x, baseline);
        x += MeasureTextWidth(QString(c)) + extra;
    }
}

void DrawFilledText(QPainter &painter, const TTrueTypeTextFont &font, const QString &text, double x,
                    double baseline, double extra, const QColor &colour, bool glyphsOnScreen)
{
    if (!font.Valid() || text.isEmpty())
        return;
    // A PDF page (or a printer, which prints through one) takes text with its font embedded.
    const bool pdfEngine = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    static const TEmbeddableFont none;
    const TEmbeddableFont &embeddable = pdfEngine ? EmbeddableRawFontFor(*font.Face()) : none;
    const QRawFont &raw = pdfEngine ? embeddable.Raw : glyphsOnScreen ? RawFontFor(*font.Face()) : none.Raw;
    if (!raw.isValid()) {
        QPainterPath path;
        font.AddText(path, text, x, baseline, extra);
        painter.fillPath(path, colour);
        return;
    }
    const double toRaw = RawFontPixels / font.EmSize();
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(text.size());
    positions.reserve(text.size());
    for (const QChar c : text) {
        const QList<quint32> index = raw.glyphIndexesForString(QString(c));
        if (!index.isEmpty() && index.first() != 0) {
            glyphs.append(index.first());
            positions.append(QPointF(x * toRaw, baseline * toRaw));
        }
        x += font.MeasureTextWidth(QString(c)) + extra;
    }
    if (glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.save();
    if (const double shear = font.Face()->Match().Shear; shear != 0) {
        // A synthetic slant leans every glyph about the baseline, as its outlines do.
        painter.translate(0, baseline);
        painter.shear(-shear, 0);
        painter.translate(0, -baseline);
    }
    painter.scale(1 / toRaw, 1 / toRaw);
    painter.setPen(colour);
    if (const double strength = font.Face()->EmboldenStrength(); strength != 0) {
        // A synthetic bold grows every contour by half the strength and moves
        // it right and up by as much: the glyphs drawn around a circle of that
        // radius cover the same ink. Text extraction keeps one of the copies.
        const double r = strength / 2 * RawFontPixels / font.Face()->UnitsPerEm();
        for (int k = 0; k < BoldCopies; ++k) {
            const double a = 2 * M_PI * k / BoldCopies;
            const QPointF origin(r + r * std::cos(a), -r + r * std::sin(a));
            NoteGlyphRun(painter, origin, run, embeddable.Recipe);
            painter.drawGlyphRun(origin, run);
        }
    } else {
        NoteGlyphRun(painter, QPointF(0, 0), run, embeddable.Recipe);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    painter.restore();
}


namespace {

double WidthRatio(const TBMObject &h)
{
    if (CurrentJob && CurrentJob->CondensingMode != 0)
        return CurrentJob->CondensingFactor;
    return h.IdealWidth;
}

} // namespace

void DrawTrueTypeText(TBMObject &h, bool pdf)
{
    TPaintCanvas &canvas = CurrentCanvas();
    QPainter *painter = canvas.Painter();
    if (!painter)
        return;
    const TTrueTypeTextFont font(h.FontName, h.FontStyle, h.Size);
    // Neither "M" nor "A": nothing to calibrate by, nothing is drawn.
    if (!font.Valid())
        return;

    const PageMapping map = MapPage(canvas, pdf);
    const double extra = font.MeasureTextWidth(QStringLiteral(" ")) * (h.CharSpacing - 1);
    TTrueTypeTextLayout layout(h, [&font](const QString &s) { return font.MeasureTextWidth(s); }, extra,
                               WidthRatio(h));
    layout.FitTextBlock();

    const bool outline = h.UseLineColor != 0;
    const bool fill = h.UseFillColor != 0;
    const std::int32_t toolWidth = h.EngraveParams.TOOLWIDTH;
    const QColor fillColour = fill ? ColorFromRGB(h.FillColor) : QColor(Qt::white);
    const QColor lineColour = ColorFromRGB(h.LineColor);
    const TTrueTypeOutlineOptions options = CurrentTrueTypeOutlineOptions();

    // Model units to the page: zoom, screen origin, then the device mapping;
    // the text turns about its box's centre on every line.
    QTransform base = QTransform::fromScale(map.Zoom, map.Zoom) * QTransform::fromTranslate(map.Origin.x(), map.Origin.y())
                      * map.Page;
    // Its own turn first, then those of the groups it was put in.
    base = PaintContext().TextGroupTurn * base;
    if (h.Rotation != 0) {
        const double cx = h.XL + (h.XR - h.XL) / 2;
        const double cy = h.YL + (h.YR - h.YL) / 2;
        QTransform turn;
        turn.translate(cx, cy);
        turn.rotate(-h.Rotation / 10.0);
        turn.translate(-cx, -cy);
        base = turn * base;
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);

    const int lines = h.LineCount();
    for (int i = 1; i <= lines; ++i) {
        const QString &text = h.Lines[i - 1];
        if (text.isEmpty() && !pdf)
            continue;
        const TTrueTypeLineBox box = layout.LayoutLine(i);
        if (text.isEmpty())
            continue;
        const bool asPath = outline
                            && (toolWidth > 1 || PainterSettings.TextRenderType == 1 || (pdf && layout.Hf != 1.0));
        const double lw = layout.LineWidth(text);
        // Line space: x from the line's start, y from the capital's middle.
        QTransform line = QTransform::fromScale(layout.Hf, layout.Vf)
                          * QTransform::fromTranslate(box.CentreX - layout.Hf * lw / 2, box.CentreY) * base;
        painter->setWorldTransform(line);
        const double baseline = h.Size / 2.0;

        QPainterPath path;
        if (asPath)
            font.AddText(path, text, 0, baseline, layout.ExtraSpacing());
        else
            DrawFilledText(*painter, font, text, 0, baseline, layout.ExtraSpacing(), fillColour, true);

        // Pens are given in page units: back to line space.
        const double pageToLine = 1.0 / (map.Zoom * std::max(layout.Hf, 1e-9));
        QPen pen(Qt::NoPen);
        if (asPath) {
            pen = QPen(lineColour, toolWidth * map.Zoom * pageToLine);
            pen.setJoinStyle(Qt::RoundJoin);
            painter->strokePath(path, pen);
            if (fill)
                painter->fillPath(path, fillColour);
        } else if (outline) {
            pen = QPen(lineColour, toolWidth * pageToLine);
        } else {
            // No outline: the rules take the text's colour, a hairline.
            pen = QPen(fillColour, 0);
        }
        pen.setCapStyle(Qt::FlatCap);
        pen.setCosmetic(pen.widthF() == 0);
        if (h.FontStyle & 4) {
            const double yu = h.Size / 2.0 + options.UnderlinePos * h.Size;
            painter->setPen(pen);
            painter->drawLine(QPointF(0, yu), QPointF(lw, yu));
        }
        if (h.FontStyle & 8) {
            // Through the middle of the capitals, as thick as a twentieth of the em.
            const double t = font.EmSize() / 20;
            painter->fillRect(QRectF(0, -t / 2, lw, t), asPath || outline ? lineColour : fillColour);
        }
    }
    painter->restore();
}

} // namespace lx
