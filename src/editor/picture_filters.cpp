#include "editor/picture_filters.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/notifier.h"

namespace lx {

namespace {

QString Text(int n) { return LanguagePropertyDialog().GetText(n); }

// 32 bits per pixel with straight alpha, so colours can change without
// touching alpha.
void To32Bit(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

int Brightness(QRgb p) { return (qRed(p) + qGreen(p) + qBlue(p)) / 3; }
bool IsWhite(QRgb p) { return (p & 0x00FFFFFFu) == 0x00FFFFFFu; }

// One undo step before the picture changes. A picture made since the last
// step would be deleted by that undo; its copy is taken as existing, so
// the undo brings the old bitmap back instead.
void SaveUndoStep(const TBMObject &picture)
{
    if (!ObjectSelection || !UndoJob)
        return;
    ObjectSelection->SaveUndo();
    for (int i = 1; i < UndoJob->Count(); ++i) {
        TBMObject &copy = UndoJob->Items(i);
        if (copy.UndoGeneration == 1 && copy.ObjectID == picture.ObjectID)
            copy.UndoChange = 0;
    }
}

// The hourglass while a filter runs; also when it ends early.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

void GreyPicture(QImage &image)
{
    if (image.isNull())
        return;
    To32Bit(image);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Intensity weighted as the eye sees it, in 1/256.
            const int g = (qRed(p) * 61 + qGreen(p) * 174 + qBlue(p) * 21) >> 8;
            line[x] = qRgba(g, g, g, 255);
        }
    }
}

void InvertPicture(QImage &image)
{
    if (image.isNull())
        return;
    To32Bit(image);
    image.invertPixels(QImage::InvertRgb);
}

void MirrorTopBottom(QImage &image)
{
    if (!image.isNull())
        image = image.mirrored(false, true);
}

void MirrorLeftRight(QImage &image)
{
    if (!image.isNull())
        image = image.mirrored(true, false);
}

void StampRelief(QImage &image, int position)
{
    if (image.isNull())
        return;
    const int p = std::clamp(position, 1, 100);
    const int c = p / 2;
    const int s = 255 / p;
    const int w = image.width(), h = image.height();
    if (c == 0 || w < 3 || h < 3)
        return;
    To32Bit(image);

    // Only white pixels count as edges and only darker ones are raised, to
    // a grey below white: the white set never changes, so the edges can be
    // found first and the ramps, which only raise, combine as a maximum.
    // That gives the result of visiting the edges one by one in place.
    constexpr std::int16_t kFar = 30000;
    std::vector<std::uint8_t> white(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            white[std::size_t(y) * w + x] = IsWhite(line[x]);
    }
    // Per row: the distance to the nearest edge in the row within c, else kFar.
    std::vector<std::int16_t> rowDistance(std::size_t(w) * h, kFar);
    std::vector<std::uint8_t> rowHasEdge(h, 0);
    std::vector<std::uint8_t> edge(w);
    for (int y = 1; y < h - 1; ++y) {
        bool any = false;
        const std::uint8_t *up = &white[std::size_t(y - 1) * w];
        const std::uint8_t *mid = up + w;
        const std::uint8_t *down = mid + w;
        std::fill(edge.begin(), edge.end(), 0);
        for (int x = 1; x < w - 1; ++x) {
            if (!mid[x])
                continue;
            const bool allWhite = up[x - 1] && up[x] && up[x + 1] && mid[x - 1] && mid[x + 1] && down[x - 1]
                                  && down[x] && down[x + 1];
            if (!allWhite) {
                edge[x] = 1;
                any = true;
            }
        }
        if (!any)
            continue;
        rowHasEdge[y] = 1;
        std::int16_t *row = &rowDistance[std::size_t(y) * w];
        int last = -kFar;
        for (int x = 0; x < w; ++x) {
            if (edge[x])
                last = x;
            if (x - last <= c)
                row[x] = std::int16_t(x - last);
        }
        last = kFar;
        for (int x = w - 1; x >= 0; --x) {
            if (edge[x])
                last = x;
            if (last - x <= c)
                row[x] = std::min(row[x], std::int16_t(last - x));
        }
    }
    // Down the columns: the smallest |dx| + |dy| over the rows within c.
    std::vector<std::int16_t> distance(w);
    for (int y = 0; y < h; ++y) {
        std::fill(distance.begin(), distance.end(), kFar);
        bool any = false;
        for (int dy = -c; dy <= c; ++dy) {
            const int yy = y + dy;
            if (yy < 1 || yy > h - 2 || !rowHasEdge[yy])
                continue;
            any = true;
            const std::int16_t *row = &rowDistance[std::size_t(yy) * w];
            const std::int16_t add = std::int16_t(std::abs(dy));
            std::int16_t *d = distance.data();
            for (int x = 0; x < w; ++x)
                d[x] = std::min<std::int16_t>(d[x], std::int16_t(row[x] + add));
        }
        if (!any)
            continue;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (distance[x] > 2 * c)
                continue;
            const int ramp = 255 - s * distance[x];
            if (Brightness(line[x]) < ramp)
                line[x] = qRgba(ramp, ramp, ramp, qAlpha(line[x]));
        }
    }
}

TBMObject *FirstMarkedPicture(TBMJob &job)
{
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job.Items(i);
        if (o.Marked && o.Kind == ObjectKind::Picture)
            return &o;
    }
    return nullptr;
}

TBMObject *MarkedPictureOrMessage()
{
    TBMObject *picture = CurrentJob ? FirstMarkedPicture(*CurrentJob) : nullptr;
    if (!picture)
        ShowMessage({Text(45072), Text(45073), MessageIcon::Error, MessageButton::Ok});
    return picture;
}

bool ApplyPictureFilter(PictureFilter filter)
{
    TBMObject *picture = MarkedPictureOrMessage();
    if (!picture)
        return false;
    WaitCursor wait;
    SaveUndoStep(*picture);
    switch (filter) {
    case PictureFilter::Grey:
        GreyPicture(picture->Bitmap);
        break;
    case PictureFilter::Invert:
        InvertPicture(picture->Bitmap);
        break;
    case PictureFilter::MirrorTopBottom:
        MirrorTopBottom(picture->Bitmap);
        break;
    case PictureFilter::MirrorLeftRight:
        MirrorLeftRight(picture->Bitmap);
        break;
    }
    return true;
}

bool IsMonochrome(const QImage &image) { return image.depth() == 1; }

bool CreateStampRelief(int position)
{
    TBMObject *picture = MarkedPictureOrMessage();
    if (!picture)
        return false;
    if (IsMonochrome(picture->Bitmap)) {
        if (AskYesNoCancel(Text(35607), Text(35608)) != MessageButton::Yes)
            return false;
    }
    WaitCursor wait;
    SaveUndoStep(*picture);
    StampRelief(picture->Bitmap, position);
    return true;
}

} // namespace lx
