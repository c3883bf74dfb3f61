#pragma once
// "PDF - Import": edits the PDF data of a placeholder (a PDF object of the
// job): one file or a text-list column of files, page, embedding, rotation
// and how the page meets the frame; a picture becomes a PDF through the
// image editor, and a PDF page can be cut there.
#include <QString>

#include <cstdint>
#include <functional>

#include "i18n/language_text_store.h"
#include "model/pdf_data.h"
#include "platform/base_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;

namespace lx {

class TImageEditorDlg;
class TPDFTools;

class TPlaceHolderDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TPlaceHolderDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);
    ~TPlaceHolderDlg() override;

    TPDFData PlaceholderData;
    bool ClickPlaced = false;
    std::int32_t FrameWidth = 0, FrameHeight = 0;
    // The PDF tools of the job (work folder, file use); not owned.
    TPDFTools *Tools = nullptr;

    // Fills the controls from PlaceholderData, shows the dialog and on OK
    // writes them back; ClickPlaced is cleared in every case.
    bool Execute();
    void Fill();
    void Translate();
    TImageEditorDlg &ImageEditor();

    void GetPDFFileNameButtonClick();
    void ImageEditorButtonClick();
    void CutPDFButtonClick();

    // The open dialog for a PDF (folder, filter); empty: cancelled.
    std::function<QString(const QString &folder, const QString &filter)> ChoosePdfFile;
    // Runs the image editor in mode (1 picture, 2 PDF) on the frame; true
    // when it produced a result. Tests put their own in place.
    std::function<bool(std::uint8_t mode)> RunImageEditor;

    QLineEdit *FileNameEdit, *ReadPDFFilenamesFromColEdit, *SinglePageNoEdit;
    QPushButton *GetPDFFileNameButton, *ImageEditorButton, *CutPDFButton;
    QLabel *NoOfPagesLabel;
    QRadioButton *SingleFileNameRadioButton, *VariableFileNameRadioButton;
    QCheckBox *EmbedPDFDataCheckbox;
    QComboBox *RotatePDFComboBox, *PDFSizeOptionComboBox;

protected:
    bool StoreToOptions() override;

private:
    void ShowEditorButtonText();

    TLanguagePropertyDialog &m_store;
    TImageEditorDlg *m_editor = nullptr;
    QLabel *m_pageLabel, *m_rotateLabel, *m_sizeLabel;
    TranslationStepRegistration m_translation;
};

} // namespace lx
