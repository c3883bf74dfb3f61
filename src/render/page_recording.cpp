/*
 * Records what a QPainter draws on a page as a list of commands that can be played later on
 * another painter. The recorder passes for a PDF writer but hands the painter an engine that turns
 * each state change and drawing call into a command, copying what it needs. Play then visits the
 * commands in order and repeats them through the public QPainter calls. Glyph runs take a second
 * path: NoteGlyphRun leaves the indexes and a font recipe with the engine, and the text item that
 * follows collects them. Pixmaps kept in a recording mark it as one for the main thread.
 */
#include "render/page_recording.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>

#include <atomic>
#include <optional>
#include <variant>
#include <vector>

namespace lx {

namespace {

// A path of its own: the drawing thread may keep and measure its copy,
// and a path caches what it measures.
QPainterPath OwnPath(const QPainterPath &path)
{
    // The copy shares its data until it is written to. Writing the first element back at its own
    // position changes nothing visible but forces the split; an empty path has no element to
    // write.
    QPainterPath copy = path;
    if (copy.elementCount() > 0) {
        const QPainterPath::Element e = copy.elementAt(0);
        copy.setElementPositionAt(0, e.x, e.y);
    }
    return copy;
}

// A font of its own: a font shared between threads would have its engine
// looked up by both.
QFont OwnFont(const QFont &font)
{
    QFont copy = font;
    // Setting the underline also marks it as explicitly set, so the mask is put back for the copy
    // to resolve against other fonts as the original does.
    const uint mask = copy.resolveMask();
    const bool underline = copy.underline();
    copy.setUnderline(!underline); // detaches
    copy.setUnderline(underline);
    copy.setResolveMask(mask);
    return copy;
}

// The texture of a brush is a pixmap, which only the GUI thread may use.
bool HasPixmap(const QBrush &brush) { return brush.style() == Qt::TexturePattern; }

// One updateState call. Only the fields whose bit is in Flags were filled; the others hold
// defaults and must not be read as the painter's state.
struct State {
    QPaintEngine::DirtyFlags Flags;
    QPen Pen;
    QBrush Brush;
    QPointF BrushOrigin;
    QFont Font;
    QBrush Background;
    Qt::BGMode BackgroundMode = Qt::TransparentMode;
    QTransform Transform;
    Qt::ClipOperation ClipOperation = Qt::NoClip;
    QRegion ClipRegion;
    QPainterPath ClipPath;
    bool ClipEnabled = false;
    QPainter::RenderHints Hints;
    QPainter::CompositionMode Composition = QPainter::CompositionMode_SourceOver;
    qreal Opacity = 1;
};
struct Path {
    QPainterPath P;
};
// The engine gets a pointer and a count that are good only during the call, so the points are
// copied; the same goes for Rects, Lines and Points.
struct Polygon {
    std::vector<QPointF> Points;
    QPaintEngine::PolygonDrawMode Mode;
};
struct Rects {
    std::vector<QRectF> R;
};
struct Lines {
    std::vector<QLineF> L;
};
struct Points {
    std::vector<QPointF> P;
};
// Takes drawn pixmaps as well, converted to a QImage when recorded, so that playing them needs no
// GUI thread.
struct Image {
    QRectF Target;
    QImage Picture;
    QRectF Source;
    Qt::ImageConversionFlags Flags;
};
struct Tiled {
    QRectF Target;
    QPixmap Picture;
    QPointF Offset;
};
struct Text {
    QPointF At;
    QString Chars;
    QFont Font;
};
// Holds a recipe in place of a QRawFont, so the playing side builds its own font from it. The
// indexes mean something only in that very face.
struct Glyphs {
    QPointF Origin;
    QList<quint32> Indexes;
    QList<QPointF> Positions;
    TRawFontRecipe Recipe;
};
using Command = std::variant<State, Path, Polygon, Rects, Lines, Points, Image, Tiled, Text, Glyphs>;

// A run announced by NoteGlyphRun, waiting in the engine for the text item that draws it.
struct PendingRun {
    QPointF Origin;
    QList<quint32> Indexes;
    QList<QPointF> Positions;
    TRawFontRecipe Recipe;
};

// Sets what the recording painter set, so that the playing painter passes
// its engine the same changes: a value equal to the painter's own is first
// set to another, or the painter would not pass it on.
void PlayState(QPainter &p, const State &s)
{
    const auto f = s.Flags;
    if (f & QPaintEngine::DirtyPen) {
        if (p.pen() == s.Pen)
            p.setPen(s.Pen.style() == Qt::NoPen ? QPen(Qt::SolidLine) : QPen(Qt::NoPen));
        p.setPen(s.Pen);
    }
    if (f & QPaintEngine::DirtyBrush) {
        if (p.brush() == s.Brush)
            p.setBrush(s.Brush.style() == Qt::NoBrush ? QBrush(Qt::SolidPattern) : QBrush(Qt::NoBrush));
        p.setBrush(s.Brush);
    }
    if (f & QPaintEngine::DirtyBrushOrigin)
        p.setBrushOrigin(s.BrushOrigin);
    if (f & QPaintEngine::DirtyFont)
        p.setFont(s.Font);
    if (f & QPaintEngine::DirtyBackground)
        p.setBackground(s.Background);
    if (f & QPaintEngine::DirtyBackgroundMode) {
        if (p.backgroundMode() == s.BackgroundMode)
            p.setBackgroundMode(s.BackgroundMode == Qt::OpaqueMode ? Qt::TransparentMode : Qt::OpaqueMode);
        p.setBackgroundMode(s.BackgroundMode);
    }
    if (f & QPaintEngine::DirtyHints) {
        // Turning hints on adds to those already set, so all current ones are cleared first;
        // otherwise a hint of the playing painter would stay on beside the recorded ones.
        p.setRenderHints(p.renderHints(), false);
        p.setRenderHints(s.Hints, true);
    }
    if (f & QPaintEngine::DirtyCompositionMode)
        p.setCompositionMode(s.Composition);
    if (f & QPaintEngine::DirtyOpacity) {
        // With both at 1 the opacity goes to 0 and back to 1; with both at 0.5 it goes to 1 and
        // back to 0.5.
        if (p.opacity() == s.Opacity)
            p.setOpacity(s.Opacity == 1 ? 0 : 1);
        p.setOpacity(s.Opacity);
    }
    // Replaces the world transform instead of multiplying into it. It has to come before the clip,
    // whose shape is read in the coordinates in force when it is set.
    if (f & QPaintEngine::DirtyTransform)
        p.setTransform(s.Transform);
    // Clip changes reach the engine at once, with everything set before them.
    if (f & QPaintEngine::DirtyClipPath)
        p.setClipPath(s.ClipPath, s.ClipOperation);
    else if (f & QPaintEngine::DirtyClipRegion)
        p.setClipRegion(s.ClipRegion, s.ClipOperation);
    else if (f & QPaintEngine::DirtyClipEnabled)
        p.setClipping(s.ClipEnabled);
    else {
        // The recording engine got these changes on their own (a save or a
        // restore passes them on at once): so does the playing engine.
        p.save();
        p.restore();
    }
}

// The visitor for Command, with one overload for each alternative; a new kind of command needs one
// here too. It only refers to the painter and the font cache, so both must outlive it.
struct Player {
    QPainter &P;
    TReplayFonts &Fonts;

    void operator()(const State &s) const { PlayState(P, s); }
    void operator()(const Path &c) const { P.drawPath(c.P); }
    void operator()(const Polygon &c) const
    {
        const int n = int(c.Points.size());
        switch (c.Mode) {
        case QPaintEngine::PolylineMode: P.drawPolyline(c.Points.data(), n); break;
        case QPaintEngine::ConvexMode: P.drawConvexPolygon(c.Points.data(), n); break;
        case QPaintEngine::WindingMode: P.drawPolygon(c.Points.data(), n, Qt::WindingFill); break;
        case QPaintEngine::OddEvenMode: P.drawPolygon(c.Points.data(), n, Qt::OddEvenFill); break;
        }
    }
    void operator()(const Rects &c) const { P.drawRects(c.R.data(), int(c.R.size())); }
    void operator()(const Lines &c) const { P.drawLines(c.L.data(), int(c.L.size())); }
    void operator()(const Points &c) const { P.drawPoints(c.P.data(), int(c.P.size())); }
    void operator()(const Image &c) const { P.drawImage(c.Target, c.Picture, c.Source, c.Flags); }
    void operator()(const Tiled &c) const { P.drawTiledPixmap(c.Target, c.Picture, c.Offset); }
    void operator()(const Text &c) const
    {
        // The recording painter drew any underline or strike-out line itself;
        // those are recorded as lines already.
        const QFont kept = P.font();
        // The item brings its own font. The painter's is put back afterwards because a later State
        // without DirtyFont does not set it again.
        P.setFont(c.Font);
        P.drawText(c.At, c.Chars);
        P.setFont(kept);
    }
    void operator()(const Glyphs &c) const
    {
        // A recipe that yields no valid font skips just this run; the commands after it still
        // play.
        const QRawFont &raw = Fonts.Of(c.Recipe);
        if (!raw.isValid())
            return;
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(c.Indexes);
        run.setPositions(c.Positions);
        P.drawGlyphRun(c.Origin, run);
    }
};

} // namespace

QString TRawFontRecipe::Key() const
{
    // The line breaks keep neighbouring fields apart: family "Ab" with style "c" must not give the
    // same key as "A" with "bc".
    return Family + QLatin1Char('\n') + Style + QLatin1Char('\n') + File + QLatin1Char('\n')
           + QString::number(PixelSize) + QLatin1Char('\n') + QString::number(int(Hinting));
}

QFont DatabaseFaceFont(const QString &family, const QString &style, double pixelSize, QFont::HintingPreference hinting)
{
    // The 12 only fills the point size argument, since the pixel size set below overrides it. That
    // size is cut to a whole number, 10.9 to 10. Without merging, no glyphs come from another
    // family, whose indexes would differ.
    QFont f = QFontDatabase::font(family, style, 12);
    f.setStyleName(style);
    f.setPixelSize(int(pixelSize));
    f.setHintingPreference(hinting);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

QRawFont TRawFontRecipe::Make() const
{
    // A file wins over a family name. With neither, the result is an invalid font, which the
    // player checks for.
    if (!File.isEmpty())
        return QRawFont(File, PixelSize, Hinting);
    if (Family.isEmpty())
        return {};
    return QRawFont::fromFont(DatabaseFaceFont(Family, Style, PixelSize, Hinting));
}

const QRawFont &TReplayFonts::Of(const TRawFontRecipe &recipe)
{
    // An invalid result is stored as well, so a recipe that fails is not tried again. The
    // reference points into the cache; the player copies the font into its run before asking for
    // another.
    const QString key = recipe.Key();
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.insert(key, recipe.Make());
    return it.value();
}

// The commands stand in drawing order, which playing relies on, as each one draws under the states
// before it. MainThread is only ever raised, so one pixmap marks the whole page.
struct TPageRecording::Data {
    std::vector<Command> Commands;
    bool MainThread = false;
};

namespace {
// Atomic, so that recordings can be created and destroyed on different threads.
std::atomic<int> g_recordings{0};
}

TPageRecording::TPageRecording() : d(std::make_unique<Data>()) { ++g_recordings; }
TPageRecording::~TPageRecording() { --g_recordings; }

// Counts the empty page each engine holds ready too, so a living recorder adds one even right
// after its Take.
int TPageRecording::Alive() { return g_recordings.load(); }

bool TPageRecording::NeedsMainThread() const { return d->MainThread; }

// Leaves the recording unchanged, so it can be played again. The painter keeps the last recorded
// state; a caller that needs its own back saves and restores around the call.
void TPageRecording::Play(QPainter &painter, TReplayFonts &fonts) const
{
    const Player player{painter, fonts};
    for (const Command &c : d->Commands)
        std::visit(player, c);
}

class TPageRecordEngine final : public QPaintEngine {
public:
    explicit TPageRecordEngine(PaintEngineFeatures features)
        : QPaintEngine(features), m_page(std::make_unique<TPageRecording>())
    {
    }

    // Beginning and ending do nothing to the page: it stays in the engine until Take fetches it.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::Pdf; }

    void updateState(const QPaintEngineState &state) override
    {
        State s;
        s.Flags = state.state();
        const auto f = s.Flags;
        if (f & DirtyPen) {
            s.Pen = state.pen();
            // A pen strokes with a brush, which can hold a texture just as a fill brush can.
            MainThreadIf(HasPixmap(s.Pen.brush()));
        }
        if (f & DirtyBrush) {
            s.Brush = state.brush();
            MainThreadIf(HasPixmap(s.Brush));
        }
        if (f & DirtyBrushOrigin)
            s.BrushOrigin = state.brushOrigin();
        if (f & DirtyFont)
            s.Font = OwnFont(state.font());
        if (f & DirtyBackground) {
            s.Background = state.backgroundBrush();
            MainThreadIf(HasPixmap(s.Background));
        }
        if (f & DirtyBackgroundMode)
            s.BackgroundMode = state.backgroundMode();
        if (f & DirtyTransform)
            s.Transform = state.transform();
        if (f & DirtyClipPath) {
            s.ClipPath = OwnPath(state.clipPath());
            s.ClipOperation = state.clipOperation();
        } else if (f & DirtyClipRegion) {
            s.ClipRegion = state.clipRegion();
            s.ClipOperation = state.clipOperation();
        }
        if (f & DirtyClipEnabled)
            s.ClipEnabled = state.isClipEnabled();
        if (f & DirtyHints)
            s.Hints = state.renderHints();
        if (f & DirtyCompositionMode)
            s.Composition = state.compositionMode();
        if (f & DirtyOpacity)
            s.Opacity = state.opacity();
        // Stored even when no field above was filled, because PlayState answers a bare change with
        // a save and restore.
        Add(std::move(s));
    }

    void drawPath(const QPainterPath &path) override { Add(Path{OwnPath(path)}); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        Add(Polygon{std::vector<QPointF>(points, points + count), mode});
    }
    void drawRects(const QRectF *rects, int count) override { Add(Rects{std::vector<QRectF>(rects, rects + count)}); }
    void drawLines(const QLineF *lines, int count) override { Add(Lines{std::vector<QLineF>(lines, lines + count)}); }
    void drawPoints(const QPointF *points, int count) override
    {
        Add(Points{std::vector<QPointF>(points, points + count)});
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        Add(Image{r, pm.toImage(), sr, Qt::AutoColor});
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags flags) override
    {
        Add(Image{r, image, sr, flags});
    }
    void drawTiledPixmap(const QRectF &r, const QPixmap &pixmap, const QPointF &s) override
    {
        // The pixmap is kept as it is here, not converted as in drawPixmap, so the page must be
        // played on the main thread.
        MainThreadIf(true);
        Add(Tiled{r, pixmap, s});
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QString chars = item.text();
        if (!chars.isEmpty()) {
            Add(Text{p, chars, OwnFont(item.font())});
            return;
        }
        // An item without characters is taken for the glyph run noted just before, drawn at the
        // noted origin, not at p. The note serves one item only; left in place, it would draw the
        // same glyphs again for a later one.
        if (m_run) {
            Add(Glyphs{m_run->Origin, m_run->Indexes, m_run->Positions, m_run->Recipe});
            m_run.reset();
            return;
        }
        // Glyphs of unknown origin: drawn as their outlines, which come back here.
        QPaintEngine::drawTextItem(p, item);
    }

    // A newer note replaces one that no text item has collected.
    void Note(PendingRun run) { m_run = std::move(run); }

    std::unique_ptr<TPageRecording> Take()
    {
        // A new page goes in at once, as Add uses m_page without a check. Call this when the
        // painter has ended: painters report only changes, so a page begun midway would lack the
        // pen or font set earlier. Dropping the note keeps it off the next page.
        auto page = std::move(m_page);
        m_page = std::make_unique<TPageRecording>();
        m_run.reset();
        return page;
    }

private:
    void Add(Command c) { m_page->d->Commands.push_back(std::move(c)); }
    void MainThreadIf(bool yes)
    {
        if (yes)
            m_page->d->MainThread = true;
    }

    std::unique_ptr<TPageRecording> m_page;
    std::optional<PendingRun> m_run;
};

namespace {

// The features of Qt's PDF engine, so that the painter treats a recording
// page as it treats a PDF page.
QPaintEngine::PaintEngineFeatures PdfEngineFeatures()
{
    // The probe runs once, on first use, and the answer is kept. Its writer has no device and is
    // only asked for its engine.
    static const QPaintEngine::PaintEngineFeatures features = [] {
        QPdfWriter probe(static_cast<QIODevice *>(nullptr));
        // Asked through the base class, because QPdfWriter declares its own paintEngine protected.
        QPaintEngine *engine = static_cast<QPaintDevice &>(probe).paintEngine();
        QPaintEngine::PaintEngineFeatures f;
        // Tries 1, 2, 4 and so on up to the top bit; the next shift gives 0 and ends the loop.
        for (unsigned bit = 1; bit != 0; bit <<= 1)
            if (engine->hasFeature(QPaintEngine::PaintEngineFeatures(QPaintEngine::PaintEngineFeature(bit))))
                f |= QPaintEngine::PaintEngineFeature(bit);
        return f;
    }();
    return features;
}

} // namespace

// The QPdfWriter base supplies the page size and resolution a painter asks for. It needs no
// device, since paintEngine sends all drawing to the recording engine.
TPageRecorder::TPageRecorder(const QPageLayout &layout, int resolution)
    : QPdfWriter(static_cast<QIODevice *>(nullptr)), m_engine(std::make_unique<TPageRecordEngine>(PdfEngineFeatures()))
{
    setResolution(resolution);
    setPageLayout(layout);
}

// Defined here, where the engine is a complete type, as its unique_ptr needs to delete it.
TPageRecorder::~TPageRecorder() = default;

QPaintEngine *TPageRecorder::paintEngine() const { return m_engine.get(); }

std::unique_ptr<TPageRecording> TPageRecorder::Take() { return m_engine->Take(); }

void NoteGlyphRun(QPainter &painter, const QPointF &origin, const QGlyphRun &run, const TRawFontRecipe &recipe)
{
    // On a painter that is not recording, or not active, the cast gives null and the call does
    // nothing, so callers can note every run. The note must come before the run is drawn on the
    // same painter.
    auto *engine = dynamic_cast<TPageRecordEngine *>(painter.paintEngine());
    if (!engine)
        return;
    engine->Note(PendingRun{origin, run.glyphIndexes(), run.positions(), recipe});
}

} // namespace lx
