// TrueType texts: 5,000 characters in three faces turned into strokes,
// beside FreeType alone loading and decomposing the same glyphs; and 1,000
// filled three-line texts drawn on a 1920 x 1080 image, beside Qt drawing
// the same lines with its own text drawing. Prints medians of several runs.
// Not a test: run build/bin/truetype_benchmark [picture.png]; with a
// picture name it also writes a filled, an outlined and a turned text.
#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <vector>

#include "model/bm_object.h"
#include "render/paint_canvas.h"
#include "render/painter.h"
#include "render/screen_factors.h"
#include "render/truetype_face.h"
#include "render/truetype_strokes.h"
#include "render/truetype_text_painter.h"
#include "render_test_jobs.h"

using namespace lx;

namespace {

// The loops pick a face with % 3 and main opens an array of three, so a change in the number of
// names has to be made there too.
const char *const Faces[] = {"Liberation Sans", "DejaVu Sans", "DejaVu Serif"};
constexpr int Characters = 5000;
// An odd number gives Median a true middle value, the eighth of 15.
constexpr int Runs = 15;

// Both sides of the stroke comparison index this text with i % 66 and the faces with i % 3, so
// character i is the same glyph in the same face for both.
QString Sample()
{
    return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789&%?!");
}

// Takes a copy, so the caller's list stays in run order; main still reads the first run with
// front() afterwards. The list must not be empty. With an even count this returns the upper of the
// two middle values.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The character objects, made once: the timing is of the strokes alone.
std::vector<TBMObject> &CharacterObjects()
{
    // Built on the first call, which StrokesMs makes before it starts its clock.
    static std::vector<TBMObject> objects = [] {
        const QString sample = Sample();
        std::vector<TBMObject> v(Characters);
        for (int i = 0; i < Characters; ++i) {
            TBMObject &o = v[std::size_t(i)];
            o.Kind = ObjectKind::Character;
            o.FontName = QString::fromLatin1(Faces[i % 3]);
            o.Size = 1000;
            o.XR = 1000;
            o.YR = 1000;
            o.AddLine(QString(sample[i % sample.size()]));
        }
        return v;
    }();
    return objects;
}

double StrokesMs()
{
    std::vector<TBMObject> &objects = CharacterObjects();
    // Fresh point lists: their memory is part of the work.
    for (TBMObject &o : objects)
        std::vector<TPolyPoint>().swap(o.Points);
    QElapsedTimer t;
    t.start();
    for (TBMObject &o : objects)
        BuildTrueTypeTextOutline(o, {});
    const double ms = t.nsecsElapsed() / 1e6;
    // Counted after the clock was read. A total of zero means the time measured no real work; this
    // is only reported, and the time is still returned.
    std::size_t points = 0;
    for (const TBMObject &o : objects)
        points += o.Points.size();
    if (points == 0)
        std::printf("no points were made\n");
    return ms;
}

// Counts one piece through the user pointer. The comma expression then returns 0, since any other
// value would make FT_Outline_Decompose stop. Moves and lines have the same signature, so this one
// function serves both.
int NoMove(const FT_Vector *, void *user) { return ++*static_cast<int *>(user), 0; }
int NoConic(const FT_Vector *, const FT_Vector *, void *user) { return ++*static_cast<int *>(user), 0; }
int NoCubic(const FT_Vector *, const FT_Vector *, const FT_Vector *, void *user)
{
    return ++*static_cast<int *>(user), 0;
}

double FreeTypeMs(FT_Face faces[3])
{
    const QString sample = Sample();
    // The order is move, line, conic, cubic; the two zeros leave the coordinates without shift or
    // offset.
    static const FT_Outline_Funcs funcs = {NoMove, NoMove, NoConic, NoCubic, 0, 0};
    QElapsedTimer t;
    t.start();
    int pieces = 0;
    for (int i = 0; i < Characters; ++i) {
        FT_Face f = faces[i % 3];
        const FT_UInt index = FT_Get_Char_Index(f, sample[i % sample.size()].unicode());
        // FT_LOAD_NO_SCALE delivers font units, so no character size has to be set on the face. A
        // glyph that fails to load is skipped and adds no pieces.
        if (FT_Load_Glyph(f, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
            FT_Outline_Decompose(&f->glyph->outline, &funcs, &pieces);
    }
    const double ms = t.nsecsElapsed() / 1e6;
    if (pieces == 0)
        std::printf("no outline pieces\n");
    return ms;
}

// Everything follows from k, so each run draws the same texts. For k = 1 this gives the second
// face, size 340, XL 7919 and YL 104729 - 2 * 36000 = 32729.
TBMObject Text(int k)
{
    TBMObject h;
    h.Kind = ObjectKind::DataHeader;
    h.FontType = FontKind::TrueType;
    h.TrueType = 1;
    h.FontName = QString::fromLatin1(Faces[k % 3]);
    h.Size = 300 + (k % 5) * 40;
    h.LineSpacing = 1.3;
    h.CharSpacing = 1.0;
    h.IdealWidth = 1.0;
    h.XL = (k * 7919) % 56000;
    h.YL = (k * 104729) % 36000;
    h.XR = h.XL + 4000;
    h.YR = h.YL + 1500;
    h.UseFillColor = 1;
    // The largest step is 6 * 0x101000, giving 0x808020, so no byte of the colour carries into the
    // next.
    h.FillColor = 0x202020 + (k % 7) * 0x101000;
    h.Lines = {QStringLiteral("Ludex %1").arg(k), QStringLiteral("Text line two"), QStringLiteral("3rd line")};
    return h;
}

double FilledMs(std::vector<TBMObject> &texts, QImage &image)
{
    image.fill(Qt::white);
    QElapsedTimer t;
    t.start();
    {
        // The inner block ends the canvas before the clock is read, so the time includes whatever
        // its destructor does.
        TPaintCanvas canvas(image, CanvasKind::Surface);
        PaintContext().PaintCanvas = &canvas;
        for (TBMObject &h : texts)
            DrawTrueTypeText(h, false);
        // The context holds a plain pointer to a local object; it must be cleared before the
        // canvas goes out of scope.
        PaintContext().PaintCanvas = nullptr;
    }
    return t.nsecsElapsed() / 1e6;
}

double QtTextMs(const std::vector<TBMObject> &texts, QImage &image)
{
    image.fill(Qt::white);
    QElapsedTimer t;
    t.start();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const TBMObject &h : texts) {
        QFont font(h.FontName);
        // setPixelSize needs a value above zero, hence the lower bound. Size 300 at a scale of
        // 0.032 is 9.6, cut to 9 pixels.
        font.setPixelSize(std::max(1, int(h.Size * ScreenFactors.ScaleFactor)));
        p.setFont(font);
        p.setPen(QColor(Qt::black));
        // drawText takes the baseline, so line i sits (i + 1) line heights below YL: for size 300
        // and spacing 1.3 the first is 390 units down, or 12.5 pixels. The origin is not added,
        // which is right only while it is zero.
        for (int i = 0; i < h.LineCount(); ++i)
            p.drawText(QPointF(h.XL * ScreenFactors.ScaleFactor,
                               (h.YL + (i + 1) * h.LineSpacing * h.Size) * ScreenFactors.ScaleFactor),
                       h.Lines[i]);
    }
    // Ends painting inside the measured time, as the canvas block does in FilledMs.
    p.end();
    return t.nsecsElapsed() / 1e6;
}

// Overwrites the global ScreenFactors with a scale of 0.1, so that 12000 x 7000 units fill the
// picture. Any timing done after this call would run at the wrong scale.
void WritePicture(const char *path)
{
    QImage image = test::WhiteImage(1200, 700);
    ScreenFactors.ScaleFactor = 0.1;
    ScreenFactors.OriginX = 0;
    ScreenFactors.OriginY = 0;
    TPaintCanvas canvas(image, CanvasKind::Surface);
    PaintContext().PaintCanvas = &canvas;
    TBMObject filled = Text(0);
    filled.FontName = QStringLiteral("Arial");
    filled.Size = 600;
    filled.XL = 500;
    filled.YL = 300;
    filled.FillColor = 0x000000;
    filled.FontStyle = 4;
    filled.Lines = {QStringLiteral("Filled Arial"), QStringLiteral("underlined")};
    DrawTrueTypeText(filled, false);
    TBMObject outlined = Text(1);
    outlined.Size = 800;
    outlined.XL = 500;
    outlined.YL = 2600;
    outlined.UseFillColor = 1;
    outlined.FillColor = 0x00FFFF;
    outlined.UseLineColor = 1;
    outlined.LineColor = 0x0000C0;
    outlined.EngraveParams.TOOLWIDTH = 25;
    outlined.Lines = {QStringLiteral("Outlined DejaVu")};
    DrawTrueTypeText(outlined, false);
    TBMObject turned = Text(2);
    turned.Size = 400;
    turned.XL = 7000;
    turned.YL = 2500;
    turned.XR = 11000;
    turned.YR = 4500;
    turned.Rotation = 300;
    turned.FillColor = 0x804000;
    turned.Lines = {QStringLiteral("Turned by 30"), QStringLiteral("every line"), QStringLiteral("keeps it")};
    DrawTrueTypeText(turned, false);
    PaintContext().PaintCanvas = nullptr;
    image.save(QString::fromLocal8Bit(path));
    std::printf("picture written to %s\n", path);
}

} // namespace

int main(int argc, char **argv)
{
    // QGuiApplication chooses its platform when constructed, so the variable must be set before
    // it. A value given by the user is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    test::ResetPaintState();

    // Strokes against FreeType alone.
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face faces[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto face = FindTrueTypeFace(QString::fromLatin1(Faces[i]), 0);
        if (!face) {
            std::printf("face %s not found\n", Faces[i]);
            return 1;
        }
        // Opens the very file the font matching found, so FreeType alone works on the same
        // outlines as the stroke code.
        FT_New_Face(library, face->Match().File.toLocal8Bit().constData(), 0, &faces[i]);
    }
    std::vector<double> strokes, freetype;
    // The two sides take turns, so a slow spell of the machine tends to touch both rather than
    // one.
    for (int r = 0; r < Runs; ++r) {
        strokes.push_back(StrokesMs());
        freetype.push_back(FreeTypeMs(faces));
    }
    const double s = Median(strokes), f = Median(freetype);
    std::printf("%d characters in 3 faces to strokes: %.2f ms (median of %d)\n", Characters, s, Runs);
    std::printf("FreeType alone, load and decompose:   %.2f ms\n", f);
    // The target is only printed; a higher ratio does not change the exit code.
    std::printf("ratio: %.2f (target at most 3)\n", s / f);
    // The median reuses strokes converted before; the first run is the cold one, on both sides.
    std::printf("first (cold) run: strokes %.2f ms, FreeType %.2f ms, ratio %.2f\n", strokes.front(),
                freetype.front(), strokes.front() / freetype.front());

    // Filled texts against Qt's own text drawing.
    ScreenFactors.ScaleFactor = 1920.0 / 60000;
    // A zero origin keeps both drawings in the same places, because QtTextMs uses the scale alone.
    ScreenFactors.OriginX = 0;
    ScreenFactors.OriginY = 0;
    std::vector<TBMObject> texts;
    for (int k = 0; k < 1000; ++k)
        texts.push_back(Text(k));
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> filled, qt;
    for (int r = 0; r < Runs; ++r) {
        filled.push_back(FilledMs(texts, image));
        qt.push_back(QtTextMs(texts, image));
    }
    const double fm = Median(filled), qm = Median(qt);
    // The median is in milliseconds for all 1000 texts, so dividing by 1000 gives the time of one.
    std::printf("1000 filled three-line texts on 1920 x 1080: %.3f ms per text (median of %d)\n", fm / 1000, Runs);
    std::printf("Qt drawText of the same lines:            %.3f ms per text\n", qm / 1000);

    // Faces belong to the library and have to be released before it; FT_Done_FreeType would free
    // those still open.
    for (FT_Face face : faces)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (argc > 1)
        WritePicture(argv[1]);
    return 0;
}
