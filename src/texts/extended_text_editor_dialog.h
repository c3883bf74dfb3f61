#pragma once
// The extended text editor (TExtendedTextEditWin, "Erweiterter Texteditor"):
// font, style, height and tool width of each character of a fixed text. The
// user picks a line, selects characters in the letter strip and sets their
// values; OK writes them into the job. What it does lives in
// TExtendedTextEditor (extended_text_model.h). Made once and kept; modal.
#include <QComboBox>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>

#include "i18n/language_text_store.h"
#include "texts/extended_text_model.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace lx {

class TBMJob;

// One row of 50 x 50 pixel cells, one per character of the chosen line.
// A click selects one cell; a drag or a click with Shift a run of cells.
class TLetterDrawGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int CellSize = 50;
    TLetterDrawGrid(TExtendedTextEditor &editor, QWidget *parent);
    QSize sizeHint() const override;
    // Cell under a point of the widget, -1 for none.
    int CellAt(QPoint p) const;
    // Draws one character into a cell by the editor's rule.
    static void DrawCell(QPainter &painter, const QRect &cell, const TCharacter &c, bool selected);

signals:
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void SelectRun(int from, int to);
    TExtendedTextEditor &m_editor;
    int m_anchor = 0;
};

// The font list; tells when its list drops down and goes away again.
class TFontListBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override;
    void hidePopup() override;

signals:
    void PopupShown();
    void PopupHidden();
};

// The 157 x 37 preview of a font: "AaBb12" for TrueType, the font's
// preview picture for engraving fonts.
class TFontPreviewBox : public QWidget {
public:
    explicit TFontPreviewBox(QWidget *parent);
    void Show(const QString &font, bool engraving);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_font;
    bool m_engraving = false;
};

class TExtendedTextEditWin : public QDialog {
    Q_OBJECT

public:
    explicit TExtendedTextEditWin(TExtendedTextEditor &editor = ExtendedTextEditor(), QWidget *parent = nullptr,
                                  TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TExtendedTextEditWin() override;

    TExtendedTextEditor &Editor() { return m_editor; }

    // Before OK writes the job: the caller's undo step.
    std::function<void()> BeforeWrite;
    // After OK wrote the job: the caller repaints.
    std::function<void()> AfterWrite;

    // Opens on the first marked text of the job and shows the window
    // modally. False (nothing shown) when no text is marked.
    bool EditSelectedText(TBMJob &job);
    // Fills the window from the editor's model (used by EditSelectedText).
    void Fill();

    QTableWidget *TextStringGrid;
    TLetterDrawGrid *LetterDrawGrid;
    QToolButton *TrueTypeSpeedButton, *EFSpeedButton;
    TFontListBox *FontComboBox;
    QToolButton *BoldButton, *UnderlineButton, *ItalicButton, *SuperScriptButton, *SubScriptButton;
    QLabel *Label1, *Label2;
    QLineEdit *TextHeightEdit, *CutterWidthEdit;
    QPushButton *SelectAllButton;
    QWidget *FontPreviewPanel;
    TFontPreviewBox *FontPreviewPaintBox;
    QGroupBox *GroupLabel1, *GroupLabel2, *GroupLabel3, *GroupLabel4;
    QPushButton *OKButton, *CancelButton;

    void Translate();
    // The handlers, by their names.
    void LoadSelection();
    void TextStringGridClick();
    void TrueTypeSpeedButtonClick();
    void EFSpeedButtonClick();
    void FontComboBoxChange();
    void StyleButtonClick();
    void ScriptButtonClick(QToolButton *clicked);
    // False when the typed text is no length (message shown, last value back).
    bool TextHeightEditExit();
    bool CutterWidthEditExit();
    void SelectAllButtonClick();
    void OKButtonClick();
    void CancelButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillFonts(bool engraving);
    void SelectFont(const QString &name);
    void ShowLength(QLineEdit *edit, std::int32_t value);
    // The typed length; false (message shown, field back at its last value) for no length.
    bool ReadLength(QLineEdit *edit, QLabel *label, std::int32_t &value);
    // Leaving a length field: the selected characters take the typed length.
    bool LeaveLength(QLineEdit *edit, QLabel *label, void (TExtendedTextEditor::*set)(std::int32_t));
    void PreviewItem(int index);
    void HidePreview();
    double UnitFactor() const;

    TExtendedTextEditor &m_editor;
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    TBMJob *m_job = nullptr;
    bool m_loading = false;
    bool m_previewOn = false;
    int m_previewItem = -1;
    QString m_lastHeight, m_lastWidth;
};

// The program's window, made on first use (with that parent).
TExtendedTextEditWin &ExtendedTextEditWin(QWidget *parent = nullptr);

} // namespace lx
