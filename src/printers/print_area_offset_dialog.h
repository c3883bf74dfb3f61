#pragma once
// "Druckbereich verschieben": the print area's shift in X and Y (model
// units, -500 to 500) with track bars, millimetre edits and a small
// picture of the shifted page; "CAB Extra" opens the cab printer's border
// correction. The dialog keeps its two positions; only its caller writes
// them into the job, on OK.
#include <QWidget>

#include <cstdint>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace lx {

class TBMJob;

// The picture of the page moved by the two positions.
class TPrintAreaPreviewWidget : public QWidget {
    Q_OBJECT

public:
    explicit TPrintAreaPreviewWidget(QWidget *parent = nullptr);
    void SetPositions(int x, int y);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_x = 0;
    int m_y = 0;
};

class TPrinterXYOffsetDlg : public BaseDialog {
    Q_OBJECT

public:
    explicit TPrinterXYOffsetDlg(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    QSlider *const XTrackBar;
    QSlider *const YTrackBar;
    QLineEdit *const XEdit;
    QLineEdit *const YEdit;
    QLabel *const XLabel;
    QLabel *const YLabel;
    QLabel *const XUnitLabel;
    QLabel *const YUnitLabel;
    QPushButton *const ResetButton;
    QPushButton *const CABExtraButton;
    TPrintAreaPreviewWidget *const PrevPaintBox;

    // The two positions the next opening shows.
    void SetPositions(std::int32_t x, std::int32_t y);
    std::int32_t XPosition() const;
    std::int32_t YPosition() const;
    // Modal; true when closed with OK. The positions stay as they are left.
    bool Execute();

    // An edit's text (millimetres) as a position, clamped to -500..500;
    // the edit then shows "5" or "-5". A text that is no number keeps the
    // track bar's position.
    void XEditExit();
    void YEditExit();

    void Translate();

protected:
    void LoadFromOptions() override;

private:
    void EditExit(QLineEdit *edit, QSlider *bar);
    void ShowPosition(QLineEdit *edit, int position);

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
};

// The print-area command: the job's offsets into the dialog, and back on OK.
bool EditPrintAreaOffset(TBMJob &job, TPrinterXYOffsetDlg &dialog);

} // namespace lx
