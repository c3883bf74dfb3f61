#pragma once
// "Drucken": prints a picture of the drawing surface on the default printer
// (scaled as in the document, fitted to the page or by a percentage), and
// on request a text report of the job's comments, texts and graphic
// objects. The caller puts the picture in before Execute.
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

#include "i18n/language_text_store.h"
#include "platform/base_dialog.h"
#include "printers/printing_report.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lx {

class TPrintingDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit TPrintingDialog(TLanguagePropertyDialog &store = LanguagePropertyDialog(), QWidget *parent = nullptr);

    // Shows the dialog on the default printer; on OK prints the picture and,
    // when a report box is checked, the report.
    void Execute();
    void Translate();

    // The two print steps on the chosen printer; false after a message.
    bool PrintBitmap();
    bool PrintReport();
    void SetupButtonClick();

    // The chosen scale; no value (after a message) when the percentage is no number.
    std::optional<double> ScaleFactor(int printableWidthCm, int printableHeightCm, std::int32_t objectWidth,
                                      std::int32_t objectLength);

    QImage Picture;
    // The printer the dialog prints on (the default printer at Execute).
    QString PrinterName;

    QLabel *PrinterNameLabel, *PrinterLabel;
    QPushButton *SetupButton;
    QGroupBox *ScaleGroup, *ReportGroup;
    QRadioButton *NoScaleRadioButton, *FitToPageRadioButton, *ScaleToRadioButton;
    QLineEdit *PrintSizeEdit;
    QCheckBox *CommentCheckBox, *TextCheckBox, *GraphicCheckBox;

private:
    // The PDF printer's file for one print step.
    QString PdfFile(const QString &suffix) const;

    TLanguagePropertyDialog &m_store;
    TranslationStepRegistration m_translation;
};

} // namespace lx
