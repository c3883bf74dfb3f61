/*
 * Turns a picture into an HPGL plot: the file is decoded from bytes in memory, dark pixels are
 * packed into a potrace bitmap and traced into closed polygons, and the polygons are written as
 * pen moves. TraceFileToPlot chains these stages. Polygons stay in pixel coordinates until
 * OutlinesToHpgl scales them and flips y, so it needs the height and resolution of the same
 * picture that was traced.
 */
#include "outline_trace.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <cstring>
#include <memory>

#include <potracelib.h>

#include "platform/atomic_file.h"
#include "platform/user_file_read.h"

namespace lx::vectorizer {

namespace {

constexpr int kWordBits = int(sizeof(potrace_word) * 8);
// Straight pieces per Bézier segment: finer than a pixel for the sizes traced.
constexpr int kCurveSteps = 8;

// bitmap.map points into words, so words must keep its size once map is set and must outlive the
// trace.
struct BitmapWords {
    std::vector<potrace_word> words;
    potrace_bitmap_t bitmap{};
};

// Appends the curve without p0, which the caller has already added. At i = 4 the weights are
// 0.125, 0.375, 0.375 and 0.125; at i = 8 u is 0 and the point is exactly p3.
void AddBezier(QPolygonF &out, QPointF p0, QPointF p1, QPointF p2, QPointF p3)
{
    for (int i = 1; i <= kCurveSteps; ++i) {
        const double t = double(i) / kCurveSteps, u = 1 - t;
        out << p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
    }
}

QPointF Point(const potrace_dpoint_t &p) { return {p.x, p.y}; }

} // namespace

std::optional<std::vector<QPolygonF>> TraceOutlines(const QImage &picture, int threshold)
{
    if (picture.isNull())
        return std::nullopt;
    // One 32-bit pixel layout lets the loop read lines as QRgb; the colours are not premultiplied,
    // so alpha does not darken the grey.
    const QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = grey.width(), h = grey.height();
    BitmapWords bm;
    // Words per row, rounded up: with 64-bit words a row of 65 pixels takes (65 + 63) / 64 = 2.
    const int dy = (w + kWordBits - 1) / kWordBits;
    bm.words.assign(std::size_t(dy) * h, 0);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(grey.constScanLine(y));
        // The top line goes into potrace's row 0, which potrace regards as the bottom, so traced y
        // values count downwards from the picture's top.
        potrace_word *row = &bm.words[std::size_t(y) * dy];
        for (int x = 0; x < w; ++x) {
            // Transparent counts as paper.
            const QRgb p = line[x];
            // potrace takes the leftmost pixel from the highest bit: with 64-bit words x = 66 sets
            // bit 61 of word 1.
            if (qAlpha(p) >= 128 && qGray(p) < threshold)
                row[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
        }
    }
    bm.bitmap.w = w;
    bm.bitmap.h = h;
    bm.bitmap.dy = dy;
    bm.bitmap.map = bm.words.data();

    std::unique_ptr<potrace_param_t, void (*)(potrace_param_t *)> param(potrace_param_default(),
                                                                        potrace_param_free);
    if (!param)
        return std::nullopt;
    // Specks of up to two pixels in area are dropped.
    param->turdsize = 2;
    std::unique_ptr<potrace_state_t, void (*)(potrace_state_t *)> state(potrace_trace(param.get(), &bm.bitmap),
                                                                        potrace_state_free);
    if (!state || state->status != POTRACE_STATUS_OK)
        return std::nullopt;

    // A picture without ink gets here with an empty path list and returns an empty vector, which
    // differs from the nullopt of a failed trace.
    std::vector<QPolygonF> outlines;
    for (const potrace_path_t *path = state->plist; path; path = path->next) {
        const potrace_curve_t &curve = path->curve;
        if (curve.n <= 0)
            continue;
        QPolygonF out;
        // The curve is cyclic: the end of its last segment is where the first one starts.
        QPointF at = Point(curve.c[curve.n - 1][2]);
        out << at;
        for (int i = 0; i < curve.n; ++i) {
            const potrace_dpoint_t *c = curve.c[i];
            // A corner is two straight lines by way of c[1], and its c[0] is unused; otherwise
            // c[0] and c[1] are Bézier control points. Both end at c[2].
            if (curve.tag[i] == POTRACE_CORNER) {
                out << Point(c[1]) << Point(c[2]);
            } else {
                AddBezier(out, at, Point(c[0]), Point(c[1]), Point(c[2]));
            }
            at = Point(c[2]);
        }
        if (out.first() != out.last())
            out << out.first();
        outlines.push_back(std::move(out));
    }
    return outlines;
}

double PlotUnitsPerPixel(const QImage &picture)
{
    // 40 plotter units per millimetre.
    const int dpm = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() : 3780;
    // 40 units times 1000 mm per metre: 3780 dots per metre give about 10.58 units per pixel.
    return 40000.0 / dpm;
}

QByteArray OutlinesToHpgl(const std::vector<QPolygonF> &outlines, int pictureHeight, double unitsPerPixel)
{
    // One line: the plot readers take commands two letters at a time.
    QByteArray out = "IN;SP1;";
    // With height 100 and 10 units per pixel, the point (5, 20) becomes 50,800.
    auto coordinate = [&](QPointF p) {
        return QByteArray::number(std::lround(p.x() * unitsPerPixel)) + ','
               + QByteArray::number(std::lround((pictureHeight - p.y()) * unitsPerPixel));
    };
    for (const QPolygonF &outline : outlines) {
        if (outline.size() < 2)
            continue;
        out += "PU" + coordinate(outline.first()) + ";PD";
        for (int i = 1; i < outline.size(); ++i)
            out += (i > 1 ? "," : "") + coordinate(outline[i]);
        out += ';';
    }
    out += "PU;SP0;";
    return out;
}

QImage ReadPictureFile(const QString &picture, QString *error)
{
    TUserFileRead read = ReadUserFile(picture, kMaxPictureBytes);
    if (!read) {
        if (error)
            *error = UserFileProblemDescription(picture, read.Problem, read.Reason);
        return {};
    }
    // The buffer reads straight from read.Bytes, so read has to stay alive until decoding is done.
    QBuffer buffer(&read.Bytes);
    buffer.open(QIODevice::ReadOnly);
    // The name's suffix is tried first, then the content, as for a file.
    QImageReader reader(&buffer, QFileInfo(picture).suffix().toLower().toLatin1());
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = picture + QStringLiteral(": ") + reader.errorString();
    return image;
}

// A picture without outlines still succeeds and gives a plot with just the opening and closing
// commands.
bool TraceFileToPlot(const QString &picture, int threshold, const QString &out, QString *error)
{
    const QImage image = ReadPictureFile(picture, error);
    if (image.isNull())
        return false;
    const std::optional<std::vector<QPolygonF>> outlines = TraceOutlines(image, threshold);
    if (!outlines) {
        if (error)
            *error = picture + QStringLiteral(": tracing failed");
        return false;
    }
    return WriteFileAtomically(out, OutlinesToHpgl(*outlines, image.height(), PlotUnitsPerPixel(image)), error);
}

} // namespace lx::vectorizer
