#pragma once
// The picture and PDF work behind the image editor: a picture brought to the
// placeholder's frame and resolution and written as a one-page PDF, or page 1
// of a PDF rendered at 600 dpi and narrowed to a cut rectangle. Sizes are in
// model units (1/100 mm); the view's pixels are the picture's.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <deque>

namespace lx {

class TPDFTools;

class TImageEditor {
public:
    enum Mode : std::uint8_t { PictureMode = 1, PdfMode = 2 };
    enum ColourFormat { KeepColours = 0, BlackAndWhite = 1, GreyLevels = 2 };
    enum BrushShape { RoundBrush = 1, SquareBrush = 2 };
    static constexpr int UndoLimit = 20;
    static constexpr double PdfDpi = 600.0;

    std::int32_t FrameWidth = 0, FrameHeight = 0;
    std::int32_t ImageWidth = 0, ImageHeight = 0;
    std::int32_t DPI = 300;
    std::uint8_t Mode = PictureMode;
    QString ImageFile;
    QString CroppedPDFFile;
    // PDF mode: the cut in pixels of page 1 rendered at 600 dpi.
    std::int32_t CropLeft = 0, CropTop = 0, CropRight = 0, CropBottom = 0;

    // Opening: sizes from the frame, 300 dpi, no picture, no undo steps. The
    // cut rectangle stays until a PDF is loaded.
    void Start(std::uint8_t mode, std::int32_t frameWidth, std::int32_t frameHeight);

    const QImage &Picture() const { return m_picture; }
    bool HasPicture() const { return !m_picture.isNull(); }

    // Picture mode.
    bool LoadImage(const QString &file, QString *error = nullptr);
    bool ReloadImage(QString *error = nullptr);
    // 0: from the picture, fitted into the frame with its proportions;
    // 1: from a new width, 2: from a new height (model units).
    void UpdateImageSize(int which, std::int32_t typed = 0);
    // The picture cut to rect (clipped to it); false for an empty cut.
    bool CropImage(const QRect &rect);
    // One undo step for a whole stroke: BeginStroke, then Paint per point.
    void BeginStroke();
    void Paint(const QPoint &centre, int size, BrushShape shape, const QColor &colour);
    void ResampleToDPI();
    void ApplyColourFormat(ColourFormat format);
    // The picture as a one-page PDF, the page the picture's size at DPI.
    bool WritePdf(const QString &file, QString *error = nullptr) const;
    bool SavePicture(const QString &file, QString *error = nullptr) const;

    // PDF mode.
    bool LoadPdf(const QString &file, QString *error = nullptr);
    // Narrows the cut by a selection in the view's pixels; false when the
    // selection misses the view.
    bool CropPdf(const QRect &selection);
    // The cut of CroppedPDFFile's page 1 as target.
    bool CutPdf(TPDFTools &tools, const QString &target, QString *error = nullptr);

    bool CanUndo() const { return !m_undo.empty(); }
    // Back one step: the picture and, in PDF mode, the cut that went with it.
    bool Undo();
    int UndoCount() const { return int(m_undo.size()); }

private:
    struct Step {
        QImage picture;
        QRect cut;
    };
    void SaveUndo();
    QRect Cut() const { return QRect(QPoint(CropLeft, CropTop), QPoint(CropRight - 1, CropBottom - 1)); }
    void SetCut(const QRect &r);

    QImage m_picture;
    std::deque<Step> m_undo;
};

// The name of a picture converted for a placeholder: marker (text 41205),
// "-", n, "-" and the picture's name with ".pdf", n the smallest number from
// 1 up that no object of the job uses yet.
// A language text with its "%1" filled; a text without one gets the
// argument after a blank.
QString TextWithArgument(const QString &text, const QString &argument);

QString ImageConversionName(const TPDFTools &tools, const QString &marker, const QString &pictureFile);

} // namespace lx
