#pragma once
// A page drawn once and played later, on another thread if need be. The
// recorder is a PDF page to the painter (the same metrics, the same engine
// features, a PDF engine by its type), so the composer draws on it exactly
// as on a PDF writer; what reaches its engine (state changes and drawing
// calls) is kept and played through a painter on the real writer, which
// then gets the same calls in the same order.
//
// Nothing of the recording is shared with the thread that drew it: paths are
// copied, fonts detached, pictures kept as images, and glyph runs keep the
// recipe of their raw font, which the playing thread makes for itself (Qt's
// font engines belong to the thread that made them).
#include <QFont>
#include <QHash>
#include <QPdfWriter>
#include <QRawFont>
#include <QString>

#include <memory>

class QGlyphRun;
class QPainter;

namespace lx {

// How to make a raw font again: from the font database (Family and Style
// set) or from its file alone.
struct TRawFontRecipe {
    QString Family;
    QString Style;
    QString File;
    double PixelSize = 0;
    QFont::HintingPreference Hinting = QFont::PreferNoHinting;

    bool Valid() const { return !File.isEmpty() || !Family.isEmpty(); }
    QString Key() const;
    QRawFont Make() const;
};

// The font of a database face as the text painter asks for it.
QFont DatabaseFaceFont(const QString &family, const QString &style, double pixelSize,
                       QFont::HintingPreference hinting);

// The raw fonts one playing thread has made; it lives and dies on that thread.
class TReplayFonts {
public:
    const QRawFont &Of(const TRawFontRecipe &recipe);

private:
    QHash<QString, QRawFont> m_fonts;
};

class TPageRecording {
public:
    TPageRecording();
    ~TPageRecording();
    TPageRecording(const TPageRecording &) = delete;
    TPageRecording &operator=(const TPageRecording &) = delete;

    // Plays the page on an active painter of a fresh page.
    void Play(QPainter &painter, TReplayFonts &fonts) const;
    // Something only the drawing thread may play (a tiled pixmap).
    bool NeedsMainThread() const;
    // How many recordings exist now, on every thread: a run keeps only the
    // few its writers have not played yet.
    static int Alive();

private:
    friend class TPageRecordEngine;
    struct Data;
    std::unique_ptr<Data> d;
};

class TPageRecordEngine;

// A PDF page of the given layout and resolution that records.
class TPageRecorder final : public QPdfWriter {
public:
    TPageRecorder(const QPageLayout &layout, int resolution);
    ~TPageRecorder() override;
    // The page drawn so far (the painter must have ended); the recorder starts afresh.
    std::unique_ptr<TPageRecording> Take();

private:
    QPaintEngine *paintEngine() const override;
    std::unique_ptr<TPageRecordEngine> m_engine;
};

// Before painter.drawGlyphRun(origin, run): tells a recording painter how to
// make the run's font again. Does nothing on other painters.
void NoteGlyphRun(QPainter &painter, const QPointF &origin, const QGlyphRun &run, const TRawFontRecipe &recipe);

} // namespace lx
