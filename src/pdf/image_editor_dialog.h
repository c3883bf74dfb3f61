#pragma once
// "Image Editor": brings a picture to the placeholder's frame (cut, brush,
// resolution, colour format) and writes it as a one-page PDF, or cuts page 1
// of a PDF to a rectangle. The work is TImageEditor's; this is its window.
#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

#include "i18n/language_text_store.h"
#include "pdf/image_editor.h"

class QComboBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QPushButton;
class QRubberBand;
class QToolButton;
class QWidget;

namespace lx {

class TPDFTools;

// A whole number typed into a field; otherwise the invalid-number message
// naming the field, and nothing.
std::optional<int> ReadWholeNumberField(const QString &text, const QString &field,
                                        const TLanguagePropertyDialog &store);

class TImageEditorDlg : public QDialog {
    Q_OBJECT

public:
    enum Result { PictureAccepted = 50, PictureSaved = 100, PdfAccepted = 150 };

    explicit TImageEditorDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    TImageEditor &Editor() { return m_editor; }
    // The work folder's tools (ImageConvert.pdf, the cut); not owned.
    TPDFTools *Tools = nullptr;

    // Opens in the editor's Mode with the frame given; true when a result
    // was produced (ImageConvert.pdf in the work folder, or the cut PDF in
    // CroppedPDFFile).
    bool Execute(std::uint8_t mode, std::int32_t frameWidth, std::int32_t frameHeight);
    // What Execute does after the window closed with result.
    bool Finish(int result);
    void Translate();

    // File choosers; tests put their own in place. Empty answer: cancelled.
    std::function<QString(const QString &filter)> ChooseOpenFile;
    std::function<QString(const QString &filter, const QString &defaultSuffix)> ChooseSaveFile;

    void LoadImageButtonClick();
    void LoadPDFButtonClick();
    void CropButtonClick();
    void RefreshImageButtonClick();
    void UndoClick();
    // The selection of the crop frame, in picture pixels.
    void SetSelection(const QRect &rect);
    QRect Selection() const { return m_selection; }
    void SetQuality(int index);
    void ShowPicture(bool fit);

    QGraphicsView *ImageView;
    QWidget *ImageToolPanel, *PDFToolPanel;
    QPushButton *LoadImageButton, *CropImageButton, *RefreshImageButton, *UndoSpeedButton, *OkButton,
        *SaveAndOKButton, *CancelButton;
    QLineEdit *ImageWidthEdit, *ImageHeightEdit, *BrushSizeEdit;
    QComboBox *DPIComboBox, *DitherMethodComboBox, *DisplayImageQualityComboBox;
    QToolButton *ToolRectangleButton, *ToolCircleButton, *ToolCropButton, *CLWhiteSpeedButton, *CLBlackSpeedButton;
    QPushButton *LoadPDFButton, *CropPDFButton, *UndoPDFSpeedButton, *PDFOKButton, *PDFCancelButton;
    QComboBox *DisplayPDFQualityComboBox;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Tool { Crop, Brush };
    void ShowSizes();
    void SizeEditExit(int which);
    bool DpiChanged();
    bool BrushSizeExit();
    QPoint PicturePoint(const QPoint &viewPoint) const;
    void ShowSelectionBand();

    TLanguagePropertyDialog &m_store;
    TImageEditor m_editor;
    QGraphicsScene *m_scene;
    QGraphicsPixmapItem *m_item = nullptr;
    QRubberBand *m_band;
    QLabel *m_widthLabel, *m_heightLabel, *m_dpiLabel, *m_ditherLabel, *m_sizeLabel, *m_qualityLabel,
        *m_pdfQualityLabel;
    Tool m_tool = Tool::Crop;
    TImageEditor::BrushShape m_shape = TImageEditor::RoundBrush;
    QColor m_colour = Qt::white;
    int m_brushSize = 20;
    bool m_busy = false;
    bool m_dragging = false;
    QPoint m_dragStart;
    QRect m_selection;
    TranslationStepRegistration m_translation;
};

} // namespace lx
