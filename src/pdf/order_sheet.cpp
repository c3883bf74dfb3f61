/*
 * Builds a one-page A4 order sheet as a PDF from a small text layout, an optional background and a
 * preview picture. The layout is parsed first and decides which background is loaded; then
 * background, metafile and previews are painted in that order, so later ones cover earlier ones.
 * The PDF grows in memory and reaches the target only as the last step, so a failure before that
 * leaves an existing target as it was. Failures come back as text in the result's Error, with
 * Written set only at the end.
 */
#include "pdf/order_sheet.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

#include "i18n/user_file_message.h"
#include "pdf/pdf_renderer.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

// A file that cannot be read keeps its plain "name: reason"; a pipe, a
// device or an over-long file gets the refusal in the user's language.
QString ReadProblem(const QString &path, const TUserFileRead &read, qint64 limit)
{
    if (read.Problem == UserFileProblem::Unreadable)
        return QDir::toNativeSeparators(path) + QStringLiteral(": ") + read.Reason;
    return UserFileRefusalText(path, read, limit);
}

// Numbers after the tag, each after a ","; none when one is no number.
std::optional<std::vector<double>> TagNumbers(const QString &line, int tagLength, int count)
{
    // For "#PV,100,200,500,300" the part before the first comma is empty and four numbers follow.
    // A longer word such as "#PVX,..." leaves "X" there and is refused; values beyond count are
    // ignored.
    const QStringList parts = line.mid(tagLength).split(QLatin1Char(','));
    // parts[0] is what stands between the tag and the first comma.
    if (parts.size() < count + 1 || !parts[0].trimmed().isEmpty())
        return std::nullopt;
    std::vector<double> numbers;
    for (int i = 1; i <= count; ++i) {
        bool ok = false;
        const double v = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        numbers.push_back(v);
    }
    return numbers;
}

// Device units are points: the page renderer draws the background at 72
// dots per inch in device units, whatever the painter's transform says.
constexpr int kRenderDpi = 72;
// A layout is some lines of text; a background metafile a page's drawing.
constexpr qint64 kLayoutMaxBytes = qint64(1) << 20;
constexpr qint64 kMetafileMaxBytes = qint64(256) << 20;

} // namespace

TOrderSheetLayout ParseOrderSheetLayout(const QStringList &lines)
{
    TOrderSheetLayout layout;
    if (lines.isEmpty())
        return layout;
    // The first line is always taken as the background, even when it looks like a tag, since the
    // loop below starts at the second. A name with neither extension leaves the kind at its
    // default.
    layout.Background = lines.first().trimmed();
    if (layout.Background.contains(QLatin1String(".pdf"), Qt::CaseInsensitive))
        layout.BackgroundKind = OrderBackground::Pdf;
    else if (layout.Background.contains(QLatin1String(".wmf"), Qt::CaseInsensitive))
        layout.BackgroundKind = OrderBackground::Metafile;
    for (int i = 1; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1String("#PV"), Qt::CaseInsensitive)) {
            if (const auto n = TagNumbers(line, 3, 4)) {
                // Layout values are tenths of a millimetre, rounded to whole millimetres:
                // "#PV,100,200,500,300" becomes left 10, top 20, width 50, height 30. A width of 4
                // rounds to 0, so that box is dropped.
                const auto tenths = [](double v) { return std::nearbyint(v / 10.0); };
                const QRectF box(tenths((*n)[0]), tenths((*n)[1]), tenths((*n)[2]), tenths((*n)[3]));
                if (box.width() > 0 && box.height() > 0)
                    layout.PreviewBoxes.push_back(box);
            }
        } else if (line.startsWith(QLatin1String("#f"), Qt::CaseInsensitive)) {
            // The last valid size line wins; a malformed one leaves the earlier value standing.
            if (const auto n = TagNumbers(line, 2, 1))
                layout.TextSize = (*n)[0];
        }
    }
    return layout;
}

QRectF PreviewPlacement(const QRectF &box, const QSizeF &picture)
{
    if (picture.isEmpty() || box.isEmpty())
        return QRectF();
    // The smaller ratio keeps the whole picture inside the box with its proportions, enlarging
    // small pictures too. A 200 x 100 picture in a 50 x 30 box at (10, 20) gets f = min(0.25, 0.3)
    // = 0.25, so it is 50 x 25 and starts at (10, 22.5).
    const double f = std::min(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF size(picture.width() * f, picture.height() * f);
    return QRectF(box.left() + (box.width() - size.width()) / 2, box.top() + (box.height() - size.height()) / 2,
                  size.width(), size.height());
}

TOrderSheetResult WriteOrderSheet(const QString &target, const QString &layoutFile, const QString &programFolder,
                                  const QImage &preview, const OrderSheetMetafilePlayer &playMetafile)
{
    TOrderSheetResult result;
    const QString layoutPath = FindFileIgnoringCase(layoutFile);
    const TUserFileRead layoutRead = ReadUserFile(layoutPath, kLayoutMaxBytes);
    if (!layoutRead) {
        // Names the path the caller passed, not the one found by the case-insensitive search.
        result.Error = ReadProblem(layoutFile, layoutRead, kLayoutMaxBytes);
        return result;
    }
    const TOrderSheetLayout layout =
        ParseOrderSheetLayout(QString::fromUtf8(layoutRead.Bytes).remove(u'\r').split(QLatin1Char('\n')));

    std::unique_ptr<PdfRenderer> background;
    if (layout.BackgroundKind == OrderBackground::Pdf) {
        const QString path = FindFileIgnoringCase(QDir(programFolder).filePath(layout.Background));
        QString error;
        background = PdfRenderer::Open(path, &error);
        if (!background) {
            result.Error = error.isEmpty() ? QDir::toNativeSeparators(path) : error;
            return result;
        }
    }
    QImage metafile;
    if (layout.BackgroundKind == OrderBackground::Metafile) {
        if (!playMetafile) {
            // Without a player the sheet is still written, lacking its background; the flag lets
            // the caller tell.
            result.MetafileSkipped = true;
        } else {
            const QString path = FindFileIgnoringCase(QDir(programFolder).filePath(layout.Background));
            const TUserFileRead wmf = ReadUserFile(path, kMetafileMaxBytes);
            if (!wmf) {
                result.Error = ReadProblem(path, wmf, kMetafileMaxBytes);
                return result;
            }
            // 300 dots per inch on the page.
            const QSize box(int(std::ceil(OrderSheetWidthMm / 25.4 * 300)), int(std::ceil(OrderSheetHeightMm / 25.4 * 300)));
            // The box is in pixels, rounded up, at 300 to every 25.4 mm. A null image from the
            // player counts as failure and ends the run.
            metafile = playMetafile(wmf.Bytes, box);
            if (metafile.isNull()) {
                result.Error = QDir::toNativeSeparators(path);
                return result;
            }
        }
    }

    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&bytes);
        writer.setResolution(kRenderDpi);
        // Zero margins put the painter's origin at the corner of the paper, which the millimetre
        // coordinates below rely on.
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setTitle(QFileInfo(target).completeBaseName());
        QPainter p;
        if (!p.begin(&writer)) {
            result.Error = QDir::toNativeSeparators(target);
            return result;
        }
        // Painter units are millimetres from the page's top-left corner.
        p.scale(kRenderDpi / 25.4, kRenderDpi / 25.4);
        if (background) {
            double w = 0, h = 0;
            // The page size comes in points and is turned into millimetres to match the painter's
            // scale: 595 points become about 209.9 mm. The background keeps its own size and is
            // not fitted to A4.
            if (!background->PageSize(1, &w, &h) || !background->Draw(&p, 1, QRectF(0, 0, w * 25.4 / 72, h * 25.4 / 72))) {
                p.end();
                result.Error = background->LastError();
                return result;
            }
        }
        if (!metafile.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(PreviewPlacement(QRectF(0, 0, OrderSheetWidthMm, OrderSheetHeightMm), metafile.size()), metafile);
        }
        if (!preview.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const QRectF &box : layout.PreviewBoxes)
                p.drawImage(PreviewPlacement(box, preview.size()), preview);
        }
        // Ending the painter completes the PDF in the buffer, so this has to come before the bytes
        // are written out.
        p.end();
    }
    QString error;
    if (!WriteFileAtomically(target, bytes.data(), &error)) {
        result.Error = error;
        return result;
    }
    result.Written = true;
    return result;
}

} // namespace lx
