/*
 * Keeps one picture, m_picture, with its undo steps, and serves two modes with it. In picture mode
 * the picture itself is the product: it is loaded, cropped and painted, then brought to its model
 * size by ResampleToDPI, reduced in colour and written out. In PDF mode it is a rendered view of
 * page 1, and what counts is the cut rectangle, which CutPdf hands to the PDF tools together with
 * the file. Start comes before a session, and a load replaces the picture and empties the undo
 * steps.
 */
#include "pdf/image_editor.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

#include "i18n/user_file_message.h"
#include "pdf/pdf_renderer.h"
#include "pdf/pdf_tools.h"
#include "platform/user_file_read.h"

namespace lx {

namespace {

// 64 megapixels at four bytes, with room for headers.
constexpr qint64 kPictureMaxBytes = (qint64(64) << 22) + (32 << 20);

// nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4. The value must fit into 32 bits.
std::int32_t RoundUnits(double v)
{
    return std::int32_t(std::nearbyint(v));
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// The image size starts as the frame's size, so there are values to show before a picture is
// loaded.
void TImageEditor::Start(std::uint8_t mode, std::int32_t frameWidth, std::int32_t frameHeight)
{
    Mode = mode;
    FrameWidth = frameWidth;
    FrameHeight = frameHeight;
    ImageWidth = frameWidth;
    ImageHeight = frameHeight;
    DPI = 300;
    ImageFile.clear();
    m_picture = QImage();
    m_undo.clear();
}

// The members change after the decoding has succeeded, so a failed load leaves the previous
// picture, file name and undo steps in place.
bool TImageEditor::LoadImage(const QString &file, QString *error)
{
    // Read through the gate and decoded from memory: Qt's reader would
    // wait on a pipe for good or read a device without end.
    TUserFileRead read = ReadUserFile(file, kPictureMaxBytes);
    if (!read) {
        SetError(error, read.Problem == UserFileProblem::Unreadable
                            ? read.Reason
                            : UserFileRefusalText(file, read, kPictureMaxBytes));
        return false;
    }
    // The buffer refers to read.Bytes without owning them, so read has to outlive the reader.
    QBuffer buffer(&read.Bytes);
    buffer.open(QIODevice::ReadOnly);
    // The name's suffix is tried first, then the content, as for a file.
    QImageReader reader(&buffer, QFileInfo(file).suffix().toLower().toLatin1());
    // Applies the orientation stored in the file, so width and height below are those of the
    // upright picture.
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull()) {
        SetError(error, reader.errorString());
        return false;
    }
    ImageFile = file;
    m_picture = std::move(picture);
    m_undo.clear();
    UpdateImageSize(0);
    return true;
}

// ImageFile itself is passed by reference, so LoadImage must not change it before the name has
// been used. With no file yet the result is false and error is left untouched.
bool TImageEditor::ReloadImage(QString *error)
{
    return !ImageFile.isEmpty() && LoadImage(ImageFile, error);
}

void TImageEditor::UpdateImageSize(int which, std::int32_t typed)
{
    if (which == 0) {
        if (m_picture.isNull() || DPI <= 0)
            return;
        // An inch is 2540 model units: 600 pixels at 300 dpi give 600 * 2540 / 300 = 5080, or 50.8
        // mm.
        ImageWidth = RoundUnits(m_picture.width() * 2540.0 / DPI);
        ImageHeight = RoundUnits(m_picture.height() * 2540.0 / DPI);
        // A placeholder set with a click (under 1 mm both ways) has no frame
        // to fit: the picture keeps its own size.
        const bool clicked = FrameWidth < 100 && FrameHeight < 100;
        if (!clicked && FrameWidth > 0 && FrameHeight > 0 && ImageWidth > 0 && ImageHeight > 0) {
            // The smaller ratio makes both sides fit: 5080 x 2540 in a frame of 2540 x 2540 gives
            // s = 0.5 and 2540 x 1270. A larger frame enlarges the picture in the same way.
            const double s = std::min(double(FrameWidth) / ImageWidth, double(FrameHeight) / ImageHeight);
            ImageWidth = RoundUnits(ImageWidth * s);
            ImageHeight = RoundUnits(ImageHeight * s);
        }
    } else if (which == 1) {
        // The height is worked out while ImageWidth still holds the old value: 4000 x 3000 with
        // 2000 typed gives 3000 * 2000 / 4000 = 1500. An old width of 0 has no proportion to keep,
        // so the height stays.
        if (ImageWidth != 0)
            ImageHeight = RoundUnits(double(ImageHeight) * typed / ImageWidth);
        ImageWidth = typed;
    } else if (which == 2) {
        if (ImageHeight != 0)
            ImageWidth = RoundUnits(double(ImageWidth) * typed / ImageHeight);
        ImageHeight = typed;
    }
}

// Has to run before the change it makes undoable. The stored QImage shares its pixels with
// m_picture until one of them is modified. Beyond UndoLimit the oldest step is dropped.
void TImageEditor::SaveUndo()
{
    if (m_picture.isNull())
        return;
    m_undo.push_back({m_picture, Cut()});
    while (int(m_undo.size()) > UndoLimit)
        m_undo.pop_front();
}

// CropRight and CropBottom lie one past the last pixel, while QRect::right() is the last pixel
// itself: left 10 and width 100 give CropRight 110, not 109. Cut() takes the 1 off again.
void TImageEditor::SetCut(const QRect &r)
{
    CropLeft = r.left();
    CropTop = r.top();
    CropRight = r.left() + r.width();
    CropBottom = r.top() + r.height();
}

bool TImageEditor::Undo()
{
    if (m_undo.empty())
        return false;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_picture = std::move(step.picture);
    if (Mode == PdfMode)
        SetCut(step.cut);
    return true;
}

// A selection that misses the picture returns before SaveUndo, so it leaves no empty undo step.
// The model size is not recomputed here; the dialog calls UpdateImageSize(0) afterwards.
bool TImageEditor::CropImage(const QRect &rect)
{
    const QRect r = rect.normalized().intersected(m_picture.rect());
    if (r.isEmpty())
        return false;
    SaveUndo();
    m_picture = m_picture.copy(r);
    return true;
}

void TImageEditor::BeginStroke()
{
    SaveUndo();
}

void TImageEditor::Paint(const QPoint &centre, int size, BrushShape shape, const QColor &colour)
{
    if (m_picture.isNull() || size <= 0)
        return;
    // QPainter cannot draw on an 8-bit indexed picture, so formats other than these three are
    // converted first. Later points of the stroke find ARGB32 and skip the conversion.
    if (m_picture.format() != QImage::Format_ARGB32_Premultiplied && m_picture.format() != QImage::Format_RGB32
        && m_picture.format() != QImage::Format_ARGB32)
        m_picture = m_picture.convertToFormat(QImage::Format_ARGB32);
    QPainter p(&m_picture);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const QRectF area(centre.x() - size / 2.0, centre.y() - size / 2.0, size, size);
    if (shape == RoundBrush) {
        // Without antialiasing the pixels at the disc's edge take the full brush colour and no
        // blended tones.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawEllipse(area);
    } else {
        p.drawRect(area);
    }
}

// Scales by the smaller of the two ratios and keeps the picture's proportions: 1000 x 500 pixels
// for a target of 600 x 400 has ratios 0.6 and 0.8, so it becomes 600 x 300. The targets are at
// least 1, since scaling to 0 would give a null image.
void TImageEditor::ResampleToDPI()
{
    if (m_picture.isNull() || m_picture.width() <= 0 || m_picture.height() <= 0)
        return;
    const int w = std::max(1, int(std::nearbyint(double(DPI) * ImageWidth / 2540.0)));
    const int h = std::max(1, int(std::nearbyint(double(DPI) * ImageHeight / 2540.0)));
    // No resampling filter.
    if (double(w) / m_picture.width() >= double(h) / m_picture.height())
        m_picture = m_picture.scaledToHeight(h, Qt::FastTransformation);
    else
        m_picture = m_picture.scaledToWidth(w, Qt::FastTransformation);
}

void TImageEditor::ApplyColourFormat(ColourFormat format)
{
    if (m_picture.isNull())
        return;
    if (format == BlackAndWhite)
        m_picture = m_picture.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::DiffuseDither);
    else if (format == GreyLevels)
        m_picture = m_picture.convertToFormat(QImage::Format_Grayscale8);
}

// The page size comes from the pixels and DPI, not from ImageWidth and ImageHeight, so
// ResampleToDPI has to run first if the model size is to count.
bool TImageEditor::WritePdf(const QString &file, QString *error) const
{
    if (m_picture.isNull() || DPI <= 0) {
        SetError(error, QStringLiteral("no picture"));
        return false;
    }
    // Written beside the target and put in place when complete.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        SetError(error, out.errorString());
        return false;
    }
    {
        // The inner block ends the writer's life before commit() puts the file in place.
        QPdfWriter writer(&out);
        writer.setResolution(DPI);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const QSizeF inches(double(m_picture.width()) / DPI, double(m_picture.height()) / DPI);
        // 600 x 300 pixels at 300 dpi are 2 x 1 inches, or 144 x 72 points. ExactMatch keeps Qt
        // from taking a standard paper size that is merely close.
        writer.setPageSize(QPageSize(QSizeF(inches.width() * 72.0, inches.height() * 72.0), QPageSize::Point,
                                     QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p;
        if (!p.begin(&writer)) {
            SetError(error, QStringLiteral("PDF writer"));
            out.cancelWriting();
            return false;
        }
        // The writer's resolution is DPI, so one picture pixel is one unit of the page and the
        // picture fills it.
        p.drawImage(QRectF(0, 0, m_picture.width(), m_picture.height()), m_picture);
        p.end();
    }
    if (!out.commit()) {
        SetError(error, out.errorString());
        return false;
    }
    return true;
}

bool TImageEditor::SavePicture(const QString &file, QString *error) const
{
    if (file.contains(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return WritePdf(file, error);
    QSaveFile out(file);
    // The conditions run in this order: commit() is reached after a complete save, and otherwise
    // the file already at the target stays as it was.
    if (m_picture.isNull() || !out.open(QIODevice::WriteOnly)
        || !m_picture.save(&out, QFileInfo(file).suffix().toLatin1().constData()) || !out.commit()) {
        SetError(error, out.errorString());
        return false;
    }
    return true;
}

bool TImageEditor::LoadPdf(const QString &file, QString *error)
{
    QImage page = RenderPdfPage(file, 1, PdfDpi, 0, error);
    if (page.isNull())
        return false;
    CroppedPDFFile = file;
    m_picture = std::move(page);
    m_undo.clear();
    // The cut starts as the whole page; CropPdf narrows it from there.
    SetCut(m_picture.rect());
    return true;
}

bool TImageEditor::CropPdf(const QRect &selection)
{
    const QRect r = selection.normalized().intersected(m_picture.rect());
    if (r.isEmpty())
        return false;
    // Saved before the cut changes, because the step stores the old rectangle along with the old
    // picture.
    SaveUndo();
    // The selection counts from the corner of the current view, which may itself be a cut, so it
    // is added to the page position: CropLeft 1000 with a selection at x 200, 300 wide, gives 1200
    // and CropRight 1500.
    CropLeft += r.x();
    CropTop += r.y();
    CropRight = CropLeft + r.width();
    CropBottom = CropTop + r.height();
    m_picture = m_picture.copy(r);
    return true;
}

// Passes the file and the rectangle in page pixels, not the rendered picture.
bool TImageEditor::CutPdf(TPDFTools &tools, const QString &target, QString *error)
{
    return tools.CropPDFPage(CropLeft, CropTop, CropRight, CropBottom, CroppedPDFFile, target, error);
}

QString TextWithArgument(const QString &text, const QString &argument)
{
    return text.contains(QLatin1String("%1")) ? QString(text).arg(argument) : text + QLatin1Char(' ') + argument;
}

// completeBaseName drops the last suffix alone: "plan.v2.png" with marker M gives
// "M-1-plan.v2.pdf". If 1 and 3 are in use, the result carries 2.
QString ImageConversionName(const TPDFTools &tools, const QString &marker, const QString &pictureFile)
{
    const QString base = QFileInfo(pictureFile).completeBaseName() + QStringLiteral(".pdf");
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1-%2-%3").arg(marker).arg(n).arg(base);
        if (!tools.IsFileUsedInJob(name))
            return name;
    }
}

} // namespace lx
