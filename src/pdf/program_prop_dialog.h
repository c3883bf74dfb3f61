#pragma once
// "Einstellungen" of the PDF part lists: the position-number frames, the
// part-list folder and how the part-list grid looks. Lengths are shown in
// the job's unit; OK reads every field first and stores nothing when one
// is not a number.
#include "platform/base_dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace lx {

struct TProgramOptionValues;

class TProgramPropDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TProgramPropDlg(TProgramOptionValues &options, QWidget *parent = nullptr);
    bool Execute();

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
};

} // namespace lx
