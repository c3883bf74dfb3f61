#pragma once
// The text-list panel of the main window: the grid over TextList with its
// keys and mouse gestures, the table name and cell content fields, the
// character map, the panel's width modes, and the handlers of the text-list
// toolbars, the grid's popup menu and the text-list menu. A click into the
// grid fills the variable texts from the rows and repaints the surface.
// The windows of the text-list tools come with it (text_list_tools_view.h).
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace lx {

class TCharMapPanel;
class TConvertTextDialog;
class TForm1;
class TImportConvertDlg;
class TReadTextDataDlg;
class TSelectLayoutOrder;
class TTextListView;

class TTextListPanel : public QObject {
    Q_OBJECT

public:
    explicit TTextListPanel(TForm1 &form);
    ~TTextListPanel() override;

    // The handlers, the hooks of the editor and the file commands, the
    // fields around the grid. Called once the window's parts exist; the
    // grid itself is wired when it is made (first shown or looked up).
    void Install();

    // The grid, made now if it was not yet.
    TTextListView &Grid() const;
    // The list's current cell shown (by the grid once it is made).
    void ShowCurrentCell();
    // The character map below the grid, made on first use.
    TCharMapPanel &CharMap();
    TSelectLayoutOrder &LayoutOrderDialog();

    // 0 share the width, 1 large, 2 small; PanelWidth 0: from the mode.
    int ViewMode = 0;
    int PanelWidth = 0;
    void ShowTextListPanel();
    void HideTextListPanel();
    void TextContentButtonClick();
    void SetViewMode(int mode);

    // After TextList changed: the grid and the cell field follow.
    void Refresh();
    // The click on a cell (row >= 1) or a column header (row 0).
    void RowClicked(int col, int row);
    // The list's current row moved (keys, clicks): the surface shows that
    // row's record.
    void CurrentRowChanged(int row);
    // The record of that row on the surface, in the sign number and the
    // print state, the variable texts filled from the list as it is.
    void ShowRecord(int row);

    // The handlers.
    void TBApplyTextButtonClick();
    void TBLayoutOrderButtonClick();
    void TBSaveTextButtonClick();
    void TBDeleteAllButtonClick();
    // The text list's imports: a file, the clipboard, a folder, measuring points.
    void TBLoadTextButtonClick();
    void TBInsertTextButtonClick();
    void MergeTextListTBXItemClick();
    void TBImportConvertButtonClick();
    // The clipboard's text through the import window into TextList (also
    // the text branch of paste); true after an import.
    bool ImportClipboardText();
    TConvertTextDialog &ConvertTextDialog();
    TReadTextDataDlg &ReadTextDataDialog();
    TImportConvertDlg &ImportConvertDialog();
    void Search(bool forward);
    void CreateCopiesFromColTBXItemClick();
    void ChangeCellCounterValMenuItemClick();
    void ExplorerTBItemClick();
    void FolderEntries(int kind); // 0 replace, 1 remove, 2 add
    void CharmapSpeedButtonClick();
    void TextlistPopUpPopup();
    // The options' text-list font (LAYOUTMODE DISPLAYUNICODE) on the grid
    // and the cell field.
    void ApplyTextFonts();

    // Asks a value (caption, prompt, start); empty when cancelled. Tests
    // answer in place of the input box.
    std::function<std::optional<QString>(const QString &, const QString &, const QString &)> AskValue;
    // Opens a local folder in the desktop's file manager.
    std::function<void(const QString &folder)> OpenFolder;

private:
    void On(const char *command, std::function<void()> handler);
    void LoadVariablePrintJob(int row);
    void AfterTextListImport();
    void ShowCellContent(int col, int row);
    QString DivString() const;
    // Wires the grid once it is made.
    void WireGrid(TTextListView &grid);
    void RefreshGrid();
    void CurrentCellChanged(int col, int row);

    TForm1 &m_form;
    // What the grid would show while it is not made: the list's size and
    // the current cell (0: none).
    struct {
        int rows = 0, cols = 0, col = 0, row = 0;
    } m_unbuilt;
    // The row a press in the grid made current and filled the variable
    // texts for, so that its click need not fill them again (-1: a press
    // that moved to no other row; 0: no press).
    int m_rowFilledByPress = 0;

    TTextListView *m_grid = nullptr;
    TCharMapPanel *m_charMap = nullptr;
    QPointer<QVBoxLayout> m_panelLayout;
    QLineEdit *m_cellEdit = nullptr;
    QLineEdit *m_tableName = nullptr;
    QToolButton *m_charMapButton = nullptr;
    QPointer<TSelectLayoutOrder> m_layoutOrder;
    QPointer<TConvertTextDialog> m_convertText;
    QPointer<TReadTextDataDlg> m_readTextData;
    QPointer<TImportConvertDlg> m_importConvert;
};

// Makes the panel's handlers for the main window's grid (once).
void InstallTextListPanel(TForm1 &form);
TTextListPanel *TextListPanelOf(const TForm1 &form);

} // namespace lx
