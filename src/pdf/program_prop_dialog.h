#pragma once
// "Einstellungen" of the PDF part lists: the position-number frames, the
// part-list folder and how the part-list grid looks. Lengths are shown in
// the job's unit; OK reads every field first and stores nothing when one
// is not a number.
#include <array>
#include <memory>

#include "platform/base_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace lx {

struct TProgramOptionValues;
class TranslationStepRegistration;

class TProgramPropDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TProgramPropDlg(TProgramOptionValues &options, QWidget *parent = nullptr);
    ~TProgramPropDlg() override;
    bool Execute();
    // The texts of the language in use; also the dialog's translation step.
    void Translate();

    QLineEdit *PosNoFontSizeEdit, *PosNoDistanceEdit, *PosFrameLineWidthEdit;
    QComboBox *PosNoFrameModeComboBox;
    QLineEdit *PosFrameWidthEdit, *PosFrameHeightEdit, *PosFrameDistanceEdit;
    QLabel *LabelPartsListDir;
    QPushButton *ChangePartsListDirButton;
    QSlider *PDFDisplayQualityTrackBar;
    QComboBox *OLFontSizeComboBox;
    QLineEdit *OLColWidthNoEdit, *OLColWidthPosNoEdit, *OLColWidthObjectNameEdit;

    void ChangePartsListDirButtonClick();

protected:
    void LoadFromOptions() override;
    bool StoreToOptions() override;

private:
    TProgramOptionValues &m_options;
    QTabWidget *m_tabs;
    std::array<QLabel *, 16> m_labels{};
    std::unique_ptr<TranslationStepRegistration> m_translation;
};

} // namespace lx
