/*
 * Paints the PDF pages placed in a job, with their position captions. DrawPDFObject chooses the
 * way by the paint flags: PDF output hands the page to the TPDFTools, the surface, previews and
 * thumbnails show an image, and other canvases play the page back as vectors. Images come from the
 * job's stored preview or from RenderedPdfPage, which keeps its results in one store for the whole
 * process.
 */
#include "pdf/pdf_object_painter.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <atomic>
#include <cmath>
#include <list>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/pdf_data.h"
#include "model/program_state.h"
#include "pdf/pdf_renderer.h"
#include "pdf/pdf_tools.h"
#include "render/paint_canvas.h"
#include "render/paint_flags.h"
#include "render/painter.h"
#include "render/painter_settings.h"
#include "render/screen_factors.h"
#include "render/truetype_text_painter.h"
#include "settings/pdf_options.h"
#include "settings/program_option.h"

namespace lx {

TPdfPaintHooks PdfPaintHooks;

// Codes 1 to 4 mean 0 to 3 quarter turns. Views 3, 4 and 5 add three, two and one; views 1 and 2
// leave the code alone, as they mirror in PdfPictureRect instead. Code 2 in view 3 gives 5, which
// wraps to 1. One subtraction is enough for codes up to 4, since the largest sum is 7.
int TurnPdfRotation(int rotationCode, int viewTurn)
{
    int r = rotationCode;
    if (viewTurn == 3)
        r += 3;
    else if (viewTurn == 4)
        r += 2;
    else if (viewTurn == 5)
        r += 1;
    if (r > 4)
        r -= 4;
    return r;
}

// Moves a rectangle on a sheet of pw x ph into the view. On a sheet of 100 x 200, a rectangle of
// 30 x 40 at (10, 20) becomes 40 x 30 at (20, 60) in view 3 and 40 x 30 at (140, 10) in view 5.
// Only the placement turns here; the content follows through TurnPdfRotation, so both must agree
// on each view.
TPdfPlacement PdfPictureRect(int view, double x, double y, double w, double h, double pw, double ph)
{
    TPdfPlacement p;
    switch (view) {
    case 1: // mirrored like every other object: the page too
        p.Rect = QRectF(pw - x - w, y, w, h);
        p.MirrorX = true;
        break;
    case 2:
        p.Rect = QRectF(x, ph - y - h, w, h);
        p.MirrorY = true;
        break;
    case 3: p.Rect = QRectF(y, pw - x - w, h, w); break;
    case 4: p.Rect = QRectF(pw - x - w, ph - y - h, w, h); break;
    case 5: p.Rect = QRectF(ph - y - h, x, h, w); break;
    default: p.Rect = QRectF(x, y, w, h); break;
    }
    return p;
}

TPDFOptions DefaultCaptionOptions()
{
    TPDFOptions o;
    o.POSNODISTANCE = 200;
    o.POSNOFONTSIZE = 300;
    o.POSNOFRAMEMODE = 0;
    o.POSNOFRAMEWIDTH = 1500;
    o.POSNOFRAMEHEIGHT = 600;
    o.POSNOFRAMELINEWIDTH = 100;
    o.POSNOFRAMEDISTANCE = 100;
    return o;
}

// Sides 2 and 3 lie above the box at its left and right end, 4 lies to its right and the rest to
// its left. With the default options, side 2 and a box at left 1000, top 5000, the frame spans
// 1000 to 2500 across and 4300 to 4900 down, and the text point is (1750, 4500).
TPdfCaptionPlace PdfCaptionPlacement(int side, const QRectF &box, const TPDFOptions &o)
{
    const double fw = o.POSNOFRAMEWIDTH, fh = o.POSNOFRAMEHEIGHT, fd = o.POSNOFRAMEDISTANCE;
    const double d = o.POSNODISTANCE, s = o.POSNOFONTSIZE;
    const double left = box.left(), top = box.top(), right = box.right(), bottom = box.bottom();
    TPdfCaptionPlace c;
    switch (side) {
    case 2:
        c.Frame = QRectF(left, top - fd - fh, fw, fh);
        c.Text = QPointF(left + fw / 2, top - d - s);
        break;
    case 3:
        c.Frame = QRectF(right - fw, top - fd - fh, fw, fh);
        c.Text = QPointF(right - fw / 2, top - d - s);
        break;
    // The text runs sideways on this side and the next, so the frame's width and height change
    // places.
    case 4:
        c.Frame = QRectF(right + fd, bottom - fw, fh, fw);
        c.Text = QPointF(right + d + s, bottom - fw / 2);
        c.Angle = 90;
        break;
    default:
        c.Frame = QRectF(left - fh - fd, bottom - fw, fh, fw);
        c.Text = QPointF(left - d - s, bottom - fw / 2);
        c.Angle = 270;
        break;
    }
    return c;
}

// ---- rendered pages ----

namespace {

// Images and Order hold the same keys and must change together. Order follows insertion: a hit
// does not make an entry younger.
struct RenderStore {
    static constexpr int Capacity = 48;
    QHash<QString, QImage> Images;
    std::list<QString> Order; // oldest first
};

RenderStore &Store()
{
    static RenderStore store;
    return store;
}

std::atomic<long> gRenders{0};

// Embedded data is known by its content, so objects with equal bytes share an image; a file
// rewritten on disk gets a new key through its size or time. The test for embedded data must stay
// the same in DocumentAvailable and OpenDocument, or an image would be filed under the wrong
// source.
QString DocumentKey(const TPDFData &d)
{
    if (d.EmbedPDFData && !d.PDFData.isEmpty())
        return QStringLiteral("b:%1:%2").arg(qHash(d.PDFData)).arg(d.PDFData.size());
    const QFileInfo info(d.FileName);
    return QStringLiteral("f:%1:%2:%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

bool DocumentAvailable(const TPDFData &d)
{
    if (d.EmbedPDFData && !d.PDFData.isEmpty())
        return true;
    return !d.FileName.isEmpty() && QFileInfo(d.FileName).isFile();
}

std::unique_ptr<PdfRenderer> OpenDocument(const TPDFData &d)
{
    if (d.EmbedPDFData && !d.PDFData.isEmpty())
        return PdfRenderer::OpenBytes(d.PDFData, QStringLiteral("embedded"));
    return PdfRenderer::Open(d.FileName);
}

// Code 1 and codes out of range mean no turn; 2, 3 and 4 give 1, 2 and 3.
int QuarterTurns(int rotationCode)
{
    return rotationCode >= 2 && rotationCode <= 4 ? rotationCode - 1 : 0;
}

} // namespace

// Returns the page at exactly the size asked for, from the store or newly rendered. A null image
// means an unusable size or a failed rendering, and DrawImageInto skips it.
QImage RenderedPdfPage(const TPDFData &data, int quarterTurns, QSize pixels)
{
    if (pixels.width() <= 0 || pixels.height() <= 0 || pixels.width() > 20000 || pixels.height() > 20000)
        return {};
    const QString key = QStringLiteral("%1|%2|%3|%4x%5")
                            .arg(DocumentKey(data))
                            .arg(data.PageNo)
                            .arg(quarterTurns)
                            .arg(pixels.width())
                            .arg(pixels.height());
    RenderStore &s = Store();
    const auto it = s.Images.constFind(key);
    if (it != s.Images.cend())
        return it.value();

    std::unique_ptr<PdfRenderer> doc = OpenDocument(data);
    QImage image;
    double w = 0, h = 0;
    const int page = std::max<int>(1, data.PageNo);
    if (doc && doc->PageSize(page, &w, &h) && w > 0) {
        // An odd number of turns lays the page on its side. A page of 595 x 842 points turned once
        // and wanted 1684 pixels wide is rendered at 1684 * 72 / 842 = 144 dpi.
        if (quarterTurns % 2 != 0)
            std::swap(w, h);
        // The resolution that gives the page the wanted width.
        const double dpi = pixels.width() * 72.0 / w;
        ++gRenders;
        image = doc->Render(page, dpi, quarterTurns);
    }
    if (!image.isNull()) {
        // The resolution came from the width alone, so the height can be off. Scaling must precede
        // the colour key, or smoothing would mix transparent pixels into the edges.
        if (image.size() != pixels)
            image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // White is the colour key: it becomes transparent.
        image = image.convertToFormat(QImage::Format_ARGB32);
        // The mask leaves alpha out of the comparison. Only exact white goes; near-white pixels
        // from smoothing stay.
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                    line[x] = 0;
        }
    }
    // One out for one in keeps the store at 48 entries. A failed rendering is stored too, as a
    // null image, so repaints do not try it again while its entry lasts.
    if (int(s.Order.size()) >= RenderStore::Capacity) {
        s.Images.remove(s.Order.front());
        s.Order.pop_front();
    }
    s.Images.insert(key, image);
    s.Order.push_back(key);
    return image;
}

void ClearRenderedPdfPages()
{
    Store().Images.clear();
    Store().Order.clear();
}

int RenderedPdfPageCount()
{
    return int(Store().Images.size());
}

// Counts the renderings attempted, not the hits in the store; clearing the store does not reset
// it.
long PdfPageRenderCount()
{
    return gRenders.load();
}

// ---- drawing ----

namespace {

TPDFOptions CaptionOptions()
{
    return ProgramOptions ? ProgramOptions->PdfOptions : DefaultCaptionOptions();
}

// Width and height are converted on their own, not from the edges, so the pixel size does not
// depend on the position and a moved picture still finds its stored image.
QRect PixelRect(const QRectF &model, bool origin)
{
    const int ox = origin ? ScreenFactors.OriginX : 0;
    const int oy = origin ? ScreenFactors.OriginY : 0;
    auto px = [](double v) { return ModelToPixels(std::int32_t(std::nearbyint(v))); };
    return QRect(px(model.left()) + ox, px(model.top()) + oy, px(model.width()), px(model.height()));
}

void DrawCross(TPaintCanvas &canvas, const TBMObject &o)
{
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    const QPoint a(ModelToPixels(o.XL) + ScreenFactors.OriginX, ModelToPixels(o.YL) + ScreenFactors.OriginY);
    const QPoint b(ModelToPixels(o.XR) + ScreenFactors.OriginX, ModelToPixels(o.YR) + ScreenFactors.OriginY);
    p->save();
    // The points are already device pixels; a transform left on the painter would move them again.
    p->setWorldTransform(QTransform());
    p->setPen(QPen(Qt::black, std::max(1, ModelToPixels(10))));
    p->drawLine(a, b);
    p->drawLine(QPoint(b.x(), a.y()), QPoint(a.x(), b.y()));
    p->restore();
}

void DrawImageInto(QPainter *p, const QRect &target, const QImage &image, bool mirrorX, bool mirrorY)
{
    if (image.isNull() || target.isEmpty())
        return;
    p->save();
    p->setWorldTransform(QTransform());
    p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(target, mirrorX || mirrorY ? image.mirrored(mirrorX, mirrorY) : image);
    p->restore();
}

// The job's stored preview of the position: turned by the rotation code.
bool DrawStoredPreview(QPainter *p, const TBMJob &job, const TBMObject &o, int rotationCode)
{
    // False means nothing was painted, and the caller then renders the page from its document.
    const QString &name = o.PDFData.PositionName;
    if (name.isEmpty() || !job.HasPDFPreviewByName(name))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!job.SavePDFPreviewToStream(name, buffer))
        return false;
    QImage image;
    if (!image.loadFromData(bytes))
        return false;
    const int turns = QuarterTurns(rotationCode);
    if (turns != 0)
        image = image.transformed(QTransform().rotate(90.0 * turns));
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                line[x] = 0;
    }
    const TPDFData &d = o.PDFData;
    DrawImageInto(p, PixelRect(QRectF(d.ContentLeft, d.ContentTop, d.ContentWidth, d.ContentHeight), true), image,
                  false, false);
    return true;
}

void DrawCaption(TPaintCanvas &canvas, TBMJob &job, TBMObject &o)
{
    QPainter *p = canvas.Painter();
    if (!p)
        return;
    TPDFData &d = o.PDFData;
    // The entry is found by position name where there is one, otherwise by the file name without
    // its folder. No entry means no caption.
    int index = -1;
    if (!d.PositionName.isEmpty())
        index = job.IndexOfPDFName(d.PositionName);
    else
        index = job.IndexOfPDFFileName(QFileInfo(d.FileName).fileName());
    if (index < 0)
        return;
    const QString text = job.GetPDFEntryName(index);
    if (text.isEmpty())
        return;
    // d refers to the object's own data, so the corrected side stays in the object after the
    // drawing.
    if (d.PositionNoSide < 1 || d.PositionNoSide > 4)
        d.PositionNoSide = 1;

    // Model units to the device.
    QTransform map;
    // The printer canvas brings its own map. PDF output and output jobs only scale; on screen the
    // origin is added after the scaling, because it is in pixels.
    if (PaintFlags.PrinterOutputActive) {
        map = canvas.ModelUnitTransform();
    } else if (PaintFlags.PdfOutputActive || PaintFlags.OutputJobActive) {
        map = QTransform::fromScale(ScreenFactors.ScaleFactor, ScreenFactors.ScaleFactor);
    } else {
        map = QTransform::fromScale(ScreenFactors.ScaleFactor, ScreenFactors.ScaleFactor)
              * QTransform::fromTranslate(ScreenFactors.OriginX, ScreenFactors.OriginY);
    }
    const TPDFOptions options = CaptionOptions();
    const QRectF box(QPointF(o.XL, o.YL), QPointF(o.XR, o.YR));
    const TPdfCaptionPlace place = PdfCaptionPlacement(d.PositionNoSide, box, options);

    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setWorldTransform(map);
    // Mode 1 draws an outline, mode 2 a black box on which the text turns white; other modes have
    // no frame.
    if (options.POSNOFRAMEMODE == 1 || options.POSNOFRAMEMODE == 2) {
        if (options.POSNOFRAMEMODE == 2)
            p->fillRect(place.Frame, Qt::black);
        QPen pen(Qt::black, options.POSNOFRAMELINEWIDTH);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawRect(place.Frame);
    }
    const TTrueTypeTextFont font(QStringLiteral("Arial"), 1, options.POSNOFONTSIZE);
    if (font.Valid()) {
        QPainterPath path;
        // Starting half the width left of zero centres the text on its point: a text 400 wide
        // starts at -200.
        double x = -font.MeasureTextWidth(text) / 2;
        for (const QChar ch : text) {
            font.AddCharacter(path, ch.unicode(), x, options.POSNOFONTSIZE / 2.0);
            x += font.MeasureTextWidth(QString(ch));
        }
        QTransform at;
        at.translate(place.Text.x(), place.Text.y());
        at.rotate(place.Angle);
        // The left factor applies first: the text is turned about its own point in model units,
        // then mapped to the device.
        p->setWorldTransform(at * map);
        p->fillPath(path, options.POSNOFRAMEMODE == 2 ? Qt::white : Qt::black);
    }
    p->restore();
}

} // namespace

void DrawPDFObject(TBMObject &o)
{
    TPaintCanvas &canvas = PaintContext().PaintCanvas ? *PaintContext().PaintCanvas : NullCanvas();
    TBMJob *job = CurrentJob.get();
    if (!job)
        return;
    TPDFData &d = o.PDFData;
    // 1. Usage statistics.
    if (PaintFlags.UsageCalcActive && PdfPaintHooks.AddUsage)
        PdfPaintHooks.AddUsage(d.ContentWidth / 100, d.ContentHeight / 100);

    // 2. Page size and the view turn; the surface shows pages unturned.
    const double pw = PaintFlags.SheetWidth > 0 ? PaintFlags.SheetWidth : job->SheetWidth;
    const double ph = PaintFlags.SheetHeight > 0 ? PaintFlags.SheetHeight : job->SheetHeight;
    // Step 4 overwrites the object's own rotation and step 8 puts this value back. A return added
    // between them would leave the object turned, and the next drawing could turn it further.
    const std::uint8_t savedRotation = d.Rotation;
    const bool thumbnail = PaintFlags.DrawingPageThumbnail;
    const int view = PaintFlags.SurfacePaintActive || thumbnail ? 0 : job->SendOrientation;

    // 3. The page size of the frame.
    TPDFTools *tools = PdfPaintHooks.Tools ? PdfPaintHooks.Tools() : nullptr;
    if (tools) {
        tools->CurrentPDFObject = &o;
        tools->ApplyPDFPageSize();
    }

    // 4. The rotation turned with the view, for this drawing.
    d.Rotation = std::uint8_t(TurnPdfRotation(d.Rotation, view));

    // 5, 6.
    QPainter *painter = canvas.Painter();
    if (PaintFlags.PdfOutputActive) {
        if (tools) {
            tools->CurrentPDFObject = &o;
            tools->AddOutPage(std::int32_t(pw), std::int32_t(ph));
        }
    } else if (o.FontType == FontKind::PdfPage && painter) {
        // Dimensioning and thumbnails use the image even while printer output is active; the
        // surface and the matrix preview do so only without it.
        const bool picturePath = (!PaintFlags.PrinterOutputActive
                                  && (PaintFlags.SurfacePaintActive || PaintFlags.MatrixPreviewShown))
                                 || PainterSettings.DimensioningActive || thumbnail;
        const bool available = DocumentAvailable(d);
        const TPdfPlacement place =
            PdfPictureRect(view, d.ContentLeft, d.ContentTop, d.ContentWidth, d.ContentHeight, pw, ph);
        if (picturePath) {
            // A thumbnail always shows the page: it has nothing else to show.
            const bool previews = !tools || tools->PDFFilePreview || thumbnail;
            // An empty filter lets each position show; otherwise only the one it names does,
            // thumbnails excepted.
            const QString filter = tools ? tools->PdfPreviewFilterName : QString();
            const bool shown = filter.isEmpty() || filter == d.PositionName || thumbnail;
            if (!available) {
                if (!PaintFlags.MatrixPreviewShown)
                    DrawCross(canvas, o);
            } else if (previews && shown && !DrawStoredPreview(painter, *job, o, d.Rotation)) {
                // The condition above has already tried the stored preview, and painted it if
                // there was one. The target's size is part of the store's key, so another zoom
                // renders a new image.
                const QRect target = PixelRect(place.Rect, true);
                DrawImageInto(painter, target, RenderedPdfPage(d, QuarterTurns(d.Rotation), target.size()),
                              place.MirrorX, place.MirrorY);
            }
        } else if (available) {
            // Printers and other canvases: the page as vectors. The page's
            // drawing sets absolute transforms, so it is recorded first and
            // played back under ours.
            std::unique_ptr<PdfRenderer> doc = OpenDocument(d);
            double w = 0, h = 0;
            const int page = std::max<int>(1, d.PageNo);
            const int turns = QuarterTurns(d.Rotation);
            if (doc && doc->PageSize(page, &w, &h) && w > 0 && h > 0) {
                if (turns % 2 != 0)
                    std::swap(w, h);
                QPicture recorded;
                {
                    // The inner block ends the recorder, as the picture is complete only once its
                    // painter has finished.
                    QPainter recorder(&recorded);
                    doc->Draw(&recorder, page, QRectF(0, 0, w, h), turns);
                }
                const QRectF target = canvas.Kind() == CanvasKind::PrinterGraphic
                                          ? canvas.ModelUnitTransform().mapRect(place.Rect)
                                          : QRectF(PixelRect(place.Rect, false));
                // Playing a picture scales it by the device's resolution over its own.
                const double fx = double(recorded.logicalDpiX()) / painter->device()->logicalDpiX();
                const double fy = double(recorded.logicalDpiY()) / painter->device()->logicalDpiY();
                // fx and fy cancel that scaling. For a picture of 96 dpi on a device of 600,
                // playback enlarges 6.25 times and fx is 0.16, so a page 595 points wide on a
                // target of 2380 comes out at 4 pixels a point.
                QTransform placeIt = QTransform::fromScale(fx * target.width() / w, fy * target.height() / h)
                                     * QTransform::fromTranslate(target.left(), target.top());
                // Flipping about the target's centre keeps the rectangle in place: for a target
                // from 100 to 300, x = 100 goes to -100, then 100, then 300.
                if (place.MirrorX || place.MirrorY) {
                    const QPointF c = target.center();
                    placeIt = placeIt * QTransform::fromTranslate(-c.x(), -c.y())
                              * QTransform::fromScale(place.MirrorX ? -1 : 1, place.MirrorY ? -1 : 1)
                              * QTransform::fromTranslate(c.x(), c.y());
                }
                painter->save();
                painter->setWorldTransform(placeIt);
                painter->drawPicture(0, 0, recorded);
                painter->restore();
            }
        }
    }

    // 7. The position caption.
    // Too small to read on a thumbnail.
    if (d.ShowPositionNo && painter && !thumbnail)
        DrawCaption(canvas, *job, o);

    // 8.
    d.Rotation = savedRotation;
}

// tools is called anew for each drawing and may return null; PDF output then adds no page, while
// the other ways of drawing still work.
void InstallPdfPainterHooks(std::function<TPDFTools *()> tools)
{
    PdfPaintHooks.Tools = std::move(tools);
    PainterHooks.DrawPdfObject = [](TBMObject &o) { DrawPDFObject(o); };
}

} // namespace lx
