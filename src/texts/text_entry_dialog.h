#pragma once
// The text entry window (TTexteingabe, "Texteingabe"): the text of a fixed
// text object, line by line, and how it is rendered (engraving font,
// TrueType, barcode, or an Auto-Job graphic, symbol or scanner field). What
// it does lives in TTextEntry (text_entry.h); the window shows it and hands
// its controls over. Made once and kept; shown modally.
#include <QDialog>

#include <memory>

#include "i18n/language_text_store.h"
#include "texts/text_entry.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace lx {

class TCharOverviewDlg;

class TTexteingabe : public QDialog {
    Q_OBJECT

public:
    explicit TTexteingabe(TTextEntry &entry = Texteingabe(), QWidget *parent = nullptr,
                          TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TTexteingabe() override;

    TTextEntry &Entry() { return m_entry; }

    QPlainTextEdit *TextEingabeMemo;
    QLabel *FieldNameLabel;
    QLineEdit *ObjCaptionEdit;
    QLabel *FontLabel;
    QComboBox *FontComboBox;
    QLabel *FontSizeLabel;
    QLineEdit *FontSizeEdit;
    QToolButton *EFFontButton, *TTFontButton, *BCButton, *AJGraphicButton, *AJSymbolButton, *AJScanButton;
    QToolButton *BarcodePropButton;
    QToolButton *FileAJButton;
    QCheckBox *ScanLoopCheckBox;
    QToolButton *SpellCheckingButton, *CharOverviewSpeedButton;
    QPushButton *OKButton, *CancelButton;

    void Translate();
    // The render button that is down.
    TextRenderChoice Choice() const;
    // The memo's lines as the memo counts them (typing order).
    QStringList MemoLines() const;
    // The controls as they stand, lines in typing order.
    TTextEntryInput Input() const;
    TCharOverviewDlg &CharOverview();

    // The handlers, by their names.
    void FormShow();
    void EFFontButtonClick();
    void TTFontButtonClick();
    void BCButtonClick();
    void AJGraphicButtonClick();
    void AJSymbolButtonClick();
    void AJScanButtonClick();
    void ScanLoopCheckBoxClick();
    void FileAJButtonClick();
    void BarcodePropButtonClick();
    void CharOverviewSpeedButtonClick();
    void SpellCheckingButtonClick();
    void OKButtonClick();
    void CancelButtonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ShowControls(TextRenderChoice choice);
    void FillFonts(TextRenderChoice kind, int select);
    void SetFirstLine(const QString &text);
    void CloseWith(int result);

    TTextEntry &m_entry;
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    TCharOverviewDlg *m_overview = nullptr;
    int m_labelText = 16020;
};

// The program's window, made on first use over Texteingabe() (with that parent).
TTexteingabe &TexteingabeDialog(QWidget *parent = nullptr);

} // namespace lx
