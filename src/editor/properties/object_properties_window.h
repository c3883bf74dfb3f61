#pragma once
// The object-properties window (TObjektSettings): a narrow tool window on
// top of the main window that shows the selection's size, position, scale,
// angles and text properties in four pages, with a reference-point panel
// and the three command buttons below. Frameless: its own title row holds
// the title and the roll button, which rolls the window up to that row.
// What it shows and does lives in TObjectPropertiesModel (Model()).
#include <QWidget>

#include <array>
#include <memory>

#include "editor/properties/object_properties_model.h"
#include "i18n/language_text_store.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

namespace lx {

class TObjektSettings : public QWidget {
    Q_OBJECT

public:
    explicit TObjektSettings(QWidget *mainWindow = nullptr,
                             TLanguagePropertyDialog &store = LanguagePropertyDialog());
    ~TObjektSettings() override;

    TObjectPropertiesModel &Model() { return m_model; }

    // Page 1 position and size, 2 scale, 3 angles, 4 text.
    void ShowPage(int page);
    int CurrentPage() const { return m_currentPage; }
    void RollUp();
    void RollDown();
    bool RolledUp() const { return m_clientHeight == 0; }
    int ClientHeight() const { return m_clientHeight; }
    // The selection (or the tool) changed: load again when asked, then show
    // the tool in use.
    void Refresh(bool loadSelection);
    void UpdateForTool();
    // What the main window does when it is first shown (FormShow).
    void Prepare();
    void Translate();
    // Opens or closes the reference-point panel.
    void ToggleRefPointPanel();
    bool RefPointPanelOpen() const { return m_refPointPanelOpen; }
    // "Zuweisen", the copy commands; the focus goes to a field that holds no number.
    void Generate();
    void CopyMove();
    void CopyToDuplicate();

    // The controls, by component name.
    QWidget *TitleRow;
    QLabel *TitleLabel;
    QToolButton *RollButton;
    QWidget *Client;
    QFrame *Panel2;
    QLabel *ObjektLabel;
    QToolButton *PosSizeButton, *ScaleButton, *WinkelButton, *TextButton;
    QFrame *PosSizePanel, *ScalePanel, *AnglePanel, *TextPanel, *RefPointPanel, *AddSetPanel, *FontPreviewPanel;
    QLabel *Label3, *Label4, *Label1, *Label2; // width, height, X, Y
    QLineEdit *BreiteEdit, *HoeheEdit, *PosXEdit, *PosYEdit;
    QToolButton *ExtendButton1, *ExtendButton2, *ExtendButton3;
    QCheckBox *RelativeCheckBox;
    QLabel *BreiteLabel, *HoeheLabel, *MassLabel1, *MassLabel2, *ProzentLabel1, *ProzentLabel2;
    QLineEdit *CBreiteEdit, *BreiteProzentEdit, *CHoeheEdit, *HoeheProzentEdit;
    QCheckBox *ProportionalCheck;
    QLabel *Label5, *Label9, *Label10, *Label13, *Label14, *MAssLabel3; // slant, rotation, corner radius
    QLineEdit *NeigeWinkelEdit, *DrehwinkelEdit, *CornerRadEdit;
    QComboBox *FontTypeComboBox, *FontComboBox;
    QToolButton *SpeedButton1; // barcode properties
    QLabel *Label6, *Label7, *Label8, *Label11, *Label12; // height, fill lines, line/char spacing, ideal width
    QLineEdit *FontHeightEdit, *AnzLinienEdit, *ZeilenAbstandEdit, *ZeichenAbstandEdit, *IdealWidthEdit;
    QToolButton *BoldButton, *ItalicButton, *UnderlineButton, *StrikeOutButton, *UpperButton, *LowerButton;
    QToolButton *EditButton, *RahmenButton;
    std::array<QRadioButton *, 9> RadioButtons{};
    QPushButton *CopyMoveButton, *CopyButton, *GenerateButton;
    QLabel *FontPreviewPaintBox;
    QTimer *DynamicTimer;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Build();
    void Bind();
    void Pull();
    void SetClientHeight(int height);
    QFrame *Page(int page) const;
    QLineEdit *Edit(PropertyField f) const;
    void LeaveChecks();
    void ApplyEnabled(bool enabled);
    void PageButtonClicked(int page);
    void RahmenButtonClick();
    void ShowFontPreview(int index);
    void HideFontPreview();
    void DynamicTimerTimer();
    void TitleRowEntered();
    void FocusField(PropertyField f);

    TObjectPropertiesModel m_model;
    TLanguagePropertyDialog &m_store;
    std::unique_ptr<TranslationStepRegistration> m_translation;
    // The tool caption is a message text: worded once those of the new language are loaded.
    std::unique_ptr<TranslationStepRegistration> m_captionTranslation;
    QWidget *m_mainWindow;
    int m_currentPage = 1;
    bool m_refPointPanelOpen = false;
    bool m_proportionalRemembered = false;
    int m_clientHeight = 0;
    int m_actionTop = 0;
    bool m_pulling = false;
    // Dragging the window by its title row, or its width by the right edge.
    enum class Drag { None, Move, Width } m_drag = Drag::None;
    QPoint m_dragStart;
    QRect m_dragGeometry;
};

// The window of the program, while there is one.
TObjektSettings *ObjectPropertiesWindow();

} // namespace lx
