/*
 * Opens the tool windows that edit, search and scan the text list and binds them to commands of
 * the main window. A handler fetches its window from an accessor, which on first use makes it and
 * sets its callbacks; most then change the shared TextList() and let the panel, and often the
 * surface, follow. Outside the selection view TextList() and TLSaveList() hold the same rows, so
 * the module editor and row scanning leave that view before they write. Scanning has three modes:
 * two come from commands, the third serves Auto-Job through ScanOneValue.
 */
#include "shell/text_list_tools_view.h"

#include <QAction>
#include <QLabel>

#include "autojob/auto_job_process.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/control_lines.h"
#include "output/output_services.h"
#include "platform/notifier.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "shell/main_window.h"
#include "shell/text_list_panel_view.h"
#include "texts/module_editor_dialog.h"
#include "texts/read_scan_dialog.h"
#include "texts/text_list_cell_tools.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_grid_view.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "texts/text_list_tool_dialog.h"
#include "texts/variable_text_fill.h"

namespace lx {

namespace {

QString Text(int number)
{
    return LanguagePropertyDialog().GetText(number);
}

// Made once as a child of the main window.
template <class D>
D &Once(QPointer<D> &dialog, TForm1 &form)
{
    // The QPointer turns null when its window is destroyed, so a later call makes a new one
    // instead of using a dangling pointer.
    if (!dialog)
        dialog = new D(LanguagePropertyDialog(), &form);
    return *dialog;
}

} // namespace

// The form owns the tools as their QObject parent, which is also how TextListToolsOf finds them
// again.
TTextListTools::TTextListTools(TForm1 &form, TTextListPanel &panel) : QObject(&form), m_form(form), m_panel(panel)
{
    setObjectName(QStringLiteral("TextListTools"));
    // The handlers stored in the form capture this, so they may run only while the tools live.
    const auto on = [&form](const char *command, std::function<void()> handler) {
        form.SetCommandHandler(QLatin1String(command), std::move(handler));
    };
    on("TextListSearchReplace", [this] { TextListSearchReplace(); });
    on("ClearSeparators", [this] { ClearSeparators(); });
    on("ColumnNames", [this] { ColumnNames(); });
    on("TextListInsertCommand", [this] { InsertCommand(); });
    on("SheetProperties", [this] { SheetProperties(); });
    on("ModuleEditor", [this] { ModuleEditor(); });
    on("ReadBarcode", [this] { Scan(1); });
    on("SearchAndPrint", [this] { Scan(3); });
    // Auto-Job's scan line asks the scanner window for one value.
    if (AutoJobProcess)
        AutoJobProcess->Services.Scan = [this](const QString &, bool &stopped) { return ScanOneValue(stopped); };
}

TTextListTools::~TTextListTools()
{
    // The scan service captures this; clearing it keeps a script from calling into destroyed
    // tools.
    if (AutoJobProcess)
        AutoJobProcess->Services.Scan = nullptr;
}

void TTextListTools::AfterChange()
{
    m_panel.Refresh();
    m_form.RepaintSurface();
}

void TTextListTools::LeaveSelectionView()
{
    if (!SelectionViewActive)
        return;
    SetTextListSelectionView(false);
    // The view is left here without a click on its button, so the button's checked state has to be
    // brought in line by hand.
    if (QAction *button = m_form.Action(QStringLiteral("TBShowSelectedTextButton")))
        button->setChecked(false);
    m_panel.Refresh();
}

TSearchDlg &TTextListTools::SearchDlg()
{
    // Tested before Once, so that the callback is set just when the window is new; a window made
    // again gets it again.
    if (!m_search) {
        Once(m_search, m_form).Changed = [this] {
            m_panel.Refresh();
            m_panel.ShowCurrentCell();
        };
    }
    return *m_search;
}

TClearSepDialog &TTextListTools::ClearSepDialog()
{
    if (!m_clearSep)
        Once(m_clearSep, m_form).Changed = [this] { AfterChange(); };
    return *m_clearSep;
}

TColPropDlg &TTextListTools::ColPropDlg()
{
    return Once(m_colProp, m_form);
}

TInsertCMDDLG &TTextListTools::InsertCMDDLG()
{
    return Once(m_insertCmd, m_form);
}

TModuleEditorDlg &TTextListTools::ModuleEditorDlg()
{
    return Once(m_moduleEditor, m_form);
}

TTextContentList &TTextListTools::TextContentList()
{
    // Job is a function, not a stored pointer, so the window gets whichever job is current when it
    // asks.
    if (!m_textContent)
        Once(m_textContent, m_form).Job = [] { return CurrentJob.get(); };
    return *m_textContent;
}

TReadScanDlg &TTextListTools::ReadScanDlg()
{
    if (m_readScan)
        return *m_readScan;
    TReadScanDlg &d = Once(m_readScan, m_form);
    d.AddScanRow = [](const QString &line, const QString &separator) {
        if (!AutoJobProcess)
            return;
        AutoJobProcess->AddScanRow(line, separator);
        // Scanning starts outside the selection view: the full list is the same list.
        if (!SelectionViewActive)
            TLSaveList() = TextList();
    };
    d.VarTextDiv = [] { return ProgramOptions ? ProgramOptions->VarTextDiv : QString(); };
    // The range is set before the command runs, so that Print finds the selection already chosen.
    d.PrintSelection = [this] {
        OutputServices().PanelRef().SetRange(PrintRange::Selection);
        m_form.RunCommand(QStringLiteral("Print"));
    };
    d.Changed = [this] { AfterChange(); };
    return d;
}

void TTextListTools::TextListSearchReplace()
{
    TSearchDlg &d = SearchDlg();
    // Non-blocking: the user may click into the list between searches.
    d.show();
    // A window that is already open is not changed by show(); these two calls bring it to the
    // front and give it the focus.
    d.raise();
    d.activateWindow();
}

void TTextListTools::ClearSeparators()
{
    if (PaintFlags.OutputRunning)
        return;
    ClearSepDialog().Execute();
    AfterChange();
}

void TTextListTools::ColumnNames()
{
    ClearTextListColumnMarks();
    // A current column of 0 means no cell, and the first column is taken then.
    const int col = std::max(TextList().CurrentCol(), 1);
    QString header = TextList().Cell(col, 0);
    // One leading star is taken off before editing: "*Name" is offered as "Name" and stored
    // without the star.
    if (header.startsWith(QLatin1Char('*')))
        header.remove(0, 1);
    if (ColPropDlg().EditColumnName(header))
        SetTextListCell(col, 0, header);
    // Also needed after a cancel, because the column marks were cleared above.
    m_panel.Refresh();
}

void TTextListTools::InsertCommand()
{
    TInsertCMDDLG &d = InsertCMDDLG();
    // The window comes back only after a refused column number; every other way through the body
    // returns.
    while (d.Execute()) {
        // The choice is recognised by its text in the current language, so the window has to offer
        // the same text numbers as compared here.
        if (d.CommandText == Text(39402)) {
            InsertModulePrintingCommand(InsertedCommand::ModulePrinting, 0);
        } else if (d.CommandText == Text(39403)) {
            InsertModulePrintingCommand(InsertedCommand::LabelEnd, 0);
        } else if (d.CommandText == Text(39404)) {
            bool ok = false;
            // " 12 " gives 12; an empty field or "3a" leaves ok false and is refused.
            const int column = d.OptionText.trimmed().toInt(&ok);
            if (!ok) {
                RefuseNumberField(LanguagePropertyDialog(), d.OptionEdit, d.OptionLabel->text());
                continue;
            }
            InsertModulePrintingCommand(InsertedCommand::ModulePrintingWithLengths, column);
        } else {
            return;
        }
        NumberModuleLabels();
        AfterChange();
        return;
    }
}

void TTextListTools::SheetProperties()
{
    if (!ProgramOptions)
        return;
    TSheetPropDlg dialog(*ProgramOptions, LanguagePropertyDialog(), &m_form);
    dialog.exec();
}

void TTextListTools::ModuleEditor()
{
    // The editor works on the whole list, never on a reduced view.
    LeaveSelectionView();
    TModuleEditorDlg &d = ModuleEditorDlg();
    d.LoadFromGrid(TextList());
    // A cancel leaves the rows untouched, but the selection view stays left.
    if (!d.EditModules())
        return;
    TTextListGrid edited;
    d.SaveToGrid(edited);
    // The new grid knows nothing of the current cell, so it is carried over before TextList() is
    // overwritten.
    edited.SetCurrentCell(TextList().CurrentCol(), TextList().CurrentRow());
    TextList() = edited;
    // Both lists get the edited rows and the row map is emptied, since none of its entries fits
    // the new rows.
    TLSaveList() = edited;
    SelectionRowMap().clear();
    NumberModuleLabels();
    AfterChange();
}

void TTextListTools::Scan(int mode)
{
    TReadScanDlg &d = ReadScanDlg();
    if (d.isVisible())
        d.close();
    // Only mode 1 adds rows, and AddScanRow copies them to TLSaveList() only outside the selection
    // view.
    if (mode == 1)
        LeaveSelectionView();
    d.ScanMode = mode;
    d.StartScan();
    if (mode == 1)
        AfterChange();
}

QString TTextListTools::ScanOneValue(bool &stopped)
{
    TReadScanDlg &d = ReadScanDlg();
    if (d.isVisible())
        d.close();
    d.ScanMode = 2;
    d.StartScan();
    // Both results are read straight after StartScan, so in this mode it must not return before
    // the scan has ended.
    stopped = d.ScanStopped;
    return d.ScanValue;
}

TTextListTools *InstallTextListTools(TForm1 &form, TTextListPanel &panel)
{
    // A second call returns the existing tools, so the commands are not bound twice.
    if (TTextListTools *tools = TextListToolsOf(form))
        return tools;
    return new TTextListTools(form, panel);
}

TTextListTools *TextListToolsOf(const TForm1 &form)
{
    // The empty name matches any object name; the type alone decides, among the form's direct
    // children.
    return form.findChild<TTextListTools *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace lx
