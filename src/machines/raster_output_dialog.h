#pragma once
// "Rasterausgabe": the raster factor (pixels per model unit, in the user's
// number format) and the button that writes the HPGL raster plot.
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

#include "i18n/language_text_store.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lx {

class TRasterOutputDlg : public QDialog {
    Q_OBJECT

public:
    explicit TRasterOutputDlg(QWidget *parent = nullptr, TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TRasterOutputDlg() override;

    QLineEdit *ScaleMMPTEdit;
    QLabel *ScaleLabel, *m_points;
    QPushButton *CreateButton, *CloseButton;
    // After each output (the main window goes back to the single view).
    std::function<void()> OutputDone;

    void Translate();
    // The factor as typed, in the user's locale; no value (after a message
    // naming the field) when it is no number above 0.
    std::optional<double> Factor() const;
    void CreateButtonClick();

private:
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
};

} // namespace lx
