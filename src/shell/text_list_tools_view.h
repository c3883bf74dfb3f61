#pragma once
// The text-list tools of the main window: search and replace, separator
// cleaning, column captions, module-printing commands, the divider lines,
// the module-printing editor and the barcode scanner (also for the scan
// line of Auto-Job scripts). Each window is made once, when first needed.
#include <QObject>
#include <QPointer>

namespace lx {

class TForm1;
class TTextListPanel;
class TSearchDlg;
class TClearSepDialog;
class TColPropDlg;
class TInsertCMDDLG;
class TModuleEditorDlg;
class TReadScanDlg;
class TTextContentList;

class TTextListTools : public QObject {
    Q_OBJECT

public:
    TTextListTools(TForm1 &form, TTextListPanel &panel);
    ~TTextListTools() override;

    TSearchDlg &SearchDlg();
    TClearSepDialog &ClearSepDialog();
    TColPropDlg &ColPropDlg();
    TInsertCMDDLG &InsertCMDDLG();
    TModuleEditorDlg &ModuleEditorDlg();
    TReadScanDlg &ReadScanDlg();
    TTextContentList &TextContentList();

    void TextListSearchReplace();
    void ClearSeparators();
    void ColumnNames();
    void InsertCommand();
    void SheetProperties();
    void ModuleEditor();
    // Mode 1 (rows), 3 (mark and print).
    void Scan(int mode);
    // Mode 2 for a caller: the value, stopped when the user ended scanning.
    QString ScanOneValue(bool &stopped);

private:
    void AfterChange();
    void LeaveSelectionView();

    TForm1 &m_form;
    TTextListPanel &m_panel;
    QPointer<TSearchDlg> m_search;
    QPointer<TClearSepDialog> m_clearSep;
    QPointer<TColPropDlg> m_colProp;
    QPointer<TInsertCMDDLG> m_insertCmd;
    QPointer<TModuleEditorDlg> m_moduleEditor;
    QPointer<TReadScanDlg> m_readScan;
    QPointer<TTextContentList> m_textContent;
};

// Makes the tools for the main window's text-list panel and gives their
// commands and the Auto-Job scan their handlers.
TTextListTools *InstallTextListTools(TForm1 &form, TTextListPanel &panel);
TTextListTools *TextListToolsOf(const TForm1 &form);

} // namespace lx
