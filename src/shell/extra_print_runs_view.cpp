/*
 * Joins the print panel's controls for the special runs to the functions that carry them out.
 * InstallSpecialPrintRuns fills the controls from the options before it connects their handlers,
 * so that filling stores nothing. A print command reads its input, passes it on together with the
 * hooks from Hooks and, for two of the three runs, reports a finished run here. The hooks lead
 * back into the window: they lock it and refresh the panel. Controls are looked up by name at each
 * use, and a missing one is passed over.
 */
#include "shell/extra_print_runs_view.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTabWidget>

#include "i18n/language_text_store.h"
#include "model/program_state.h"
#include "output/output_dispatcher.h"
#include "output/output_services.h"
#include "platform/notifier.h"
#include "printers/printer_output_dialog.h"
#include "printers/extra_print_runs.h"
#include "render/paint_flags.h"
#include "settings/browse_folder_dialog.h"
#include "settings/program_option.h"
#include "shell/main_window.h"
#include "shell/print_panel_view.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_grid_view.h"

namespace lx {

namespace {

QString Text(int number) { return LanguagePropertyDialog().GetText(number); }

// Null when the form has no component of that name or when it is of another class than W, so a
// caller has to test the result.
template <class W>
W *Find(const TForm1 &form, const char *name)
{
    return qobject_cast<W *>(form.Component(QLatin1String(name)));
}

// A missing box counts as not checked, so the run takes its plain form.
bool Checked(const TForm1 &form, const char *name)
{
    auto *box = Find<QAbstractButton>(form, name);
    return box && box->isChecked();
}

QString EditText(const TForm1 &form, const char *name)
{
    auto *edit = Find<QLineEdit>(form, name);
    return edit ? edit->text() : QString();
}

// The controls are being filled from the options: their handlers store nothing.
bool g_filling = false;

void ShowPrintVarDir(TForm1 &form)
{
    if (auto *label = Find<QLabel>(form, "PrintVarDirLabel"))
        label->setText(ProgramOptions ? ProgramOptions->PrintVarDir : QString());
}

// The hooks keep a reference to the form and must not outlive it. They are made afresh for each
// run.
TSpecialRunHooks Hooks(TForm1 &form)
{
    TSpecialRunHooks hooks;
    hooks.LabelPrinterSetup = [] { return ProcessLabelPrinterSetup(1, LudexPrinterDlg()); };
    hooks.PrinterSetup = [] { return SetupPrinterAndMarker(true); };
    // The window's parts, not the window: the progress window belongs to it.
    hooks.EnableMainWindow = [&form](bool enabled) {
        if (QWidget *central = form.centralWidget())
            central->setEnabled(enabled);
        if (QMenuBar *menu = form.menuBar())
            menu->setEnabled(enabled);
    };
    hooks.RefreshPanel = [&form] {
        if (TPrintPanel *panel = OutputServices().Panel)
            panel->OutputModeChanged();
        // The column box is refilled with the panel, so it follows text-list headers that changed
        // in the meantime.
        FillColumnNameCombo(form);
        ShowPrintVarDir(form);
        form.RepaintSurface();
    };
    return hooks;
}

void ShowMissingLayouts(TForm1 &form, const QStringList &missing)
{
    auto *box = Find<QComboBox>(form, "ErrorListVariablePrintComboBox");
    if (!box)
        return;
    box->clear();
    // With nothing missing the box gets one fixed entry, so the user can tell a run without errors
    // from a box that was not filled yet.
    box->addItems(missing.isEmpty() ? QStringList{Text(20728)} : missing);
    box->setCurrentIndex(0);
}

void PrintVariableTLButtonClick(TForm1 &form)
{
    if (!CurrentJob || !ProgramOptions || PaintFlags.OutputRunning)
        return;
    // The column the box shows is the one printed: with no saved name (or
    // one the list no longer has) the box shows its first column.
    if (auto *box = Find<QComboBox>(form, "TLColNamesComboBox"); box && !box->currentText().isEmpty())
        ProgramOptions->LayoutFileNameCol = box->currentText();
    TVariablePrintRequest request;
    // Taken from the options after the box has been stored there, so the run and the box agree on
    // the column.
    request.LayoutColumn = ProgramOptions->LayoutFileNameCol;
    request.Folder = ProgramOptions->PrintVarDir;
    request.Sort = ProgramOptions->SortVariableTLPrint;
    request.UsePrinterColumn = Checked(form, "UsePrinterOrderFromTabCheckBox");
    const TVariablePrintResult r = PrintVariableTextList(request, Hooks(form));
    // A run cancelled before it printed or missed anything leaves the error list of the run before
    // in place. One cancelled later still shows what it missed.
    if (r.Result == OutputResult::Cancelled && r.Printed.empty() && r.Missing.isEmpty())
        return;
    ShowMissingLayouts(form, r.Missing);
    // A run that failed has said why; only a print that went through is done.
    if (r.Result != OutputResult::Done)
        return;
    QString text = OutputDoneText(r.Written, r.SentTo) + RefusedBarcodeNote();
    if (!r.Missing.isEmpty()) {
        // The same layout can be missing more than once. The message names it once ("A, B, A"
        // becomes "A, B"), while the error box keeps the full list.
        QStringList once = r.Missing;
        once.removeDuplicates();
        text += QStringLiteral("\n\n") + Text(89705).arg(once.join(QStringLiteral(", ")));
    }
    ShowMessage({text, Text(27702), r.Missing.isEmpty() ? MessageIcon::Information : MessageIcon::Warning,
                 MessageButton::Ok});
}

void PrintWithOrderButtonClick(TForm1 &form)
{
    if (!CurrentJob || PaintFlags.OutputRunning)
        return;
    TCounterOrderInput input;
    // Both numbers go along as typed; this flag tells the run which of the two counts: the end
    // value when set, the number of prints when not.
    input.UpToValue = Checked(form, "PrintOrderToEndCheck");
    input.CountText = EditText(form, "PrintNoCounterEdit");
    input.UpToText = EditText(form, "PrintToCounterEdit");
    input.CopiesText = EditText(form, "PrintCounterCopiesEdit");
    if (auto *memo = Find<QPlainTextEdit>(form, "PrintDocWithOrderMemo"))
        input.OrderLines = memo->toPlainText().split(QLatin1Char('\n'));
    PrintWithOrder(input, Hooks(form));
}

void PrintVarPageSizeMenuClick(TForm1 &form)
{
    if (!CurrentJob || PaintFlags.OutputRunning)
        return;
    const TVariablePageResult r = PrintWithVariablePageSize(Hooks(form));
    // Any other result ends without a message from here.
    if (r.Result == OutputResult::Done)
        ShowMessage({OutputDoneText(r.Written, r.SentTo) + RefusedBarcodeNote(), Text(27702), MessageIcon::Information,
                     MessageButton::Ok});
}

// The order memo below its caption on the counter tab.
void AddOrderMemo(TForm1 &form)
{
    // Does nothing without the tab's vertical layout or the caption, or when the memo is there
    // already, so a second call adds no second memo.
    auto *page = Find<QWidget>(form, "CounterOutPutTabSheet");
    auto *caption = Find<QLabel>(form, "PrintOrderMemoLabel");
    auto *layout = page ? qobject_cast<QVBoxLayout *>(page->layout()) : nullptr;
    if (!layout || !caption || Find<QPlainTextEdit>(form, "PrintDocWithOrderMemo"))
        return;
    auto *memo = new QPlainTextEdit;
    // Registered under its name because PrintWithOrderButtonClick looks it up that way.
    form.AddComponent(QStringLiteral("PrintDocWithOrderMemo"), memo);
    memo->setToolTip(caption->text());
    memo->setMinimumHeight(60);
    // The memo goes right after the row whose layout holds the caption: found in row 2, it is
    // inserted at 3. If no row holds it, the memo lands at the end. The stretch of 1 lets it take
    // spare height.
    int at = layout->count();
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *row = layout->itemAt(i)->layout(); row && row->indexOf(caption) >= 0)
            at = i + 1;
    layout->insertWidget(at, memo, 1);
}

} // namespace

void FillColumnNameCombo(TForm1 &form)
{
    auto *box = Find<QComboBox>(form, "TLColNamesComboBox");
    if (!box)
        return;
    QStringList names;
    const TTextListGrid &g = TextList();
    // Column 0 is left out, and row 0 holds the headers. One leading star is cut, so "*Name" is
    // offered as "Name".
    for (int c = 1; c < g.ColCount(); ++c) {
        QString h = g.Cell(c, 0);
        if (h.startsWith(QLatin1Char('*')))
            h.remove(0, 1);
        names << h;
    }
    const QString saved = ProgramOptions ? ProgramOptions->LayoutFileNameCol : QString();
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    // Without the blocker, clearing and refilling the box would run the currentTextChanged
    // handler, and a column shown only as a fallback would replace the saved one.
    const QSignalBlocker block(box);
    // An unchanged list is not rebuilt; just the choice is set again.
    if (shown != names) {
        box->clear();
        box->addItems(names);
    }
    // With "Name" and "Size" in the list, a saved "Size" selects 1, and a saved "Color" falls back
    // to 0. An empty list selects nothing (-1).
    const int at = names.indexOf(saved);
    box->setCurrentIndex(at >= 0 ? at : (names.isEmpty() ? -1 : 0));
}

void InstallSpecialPrintRuns(TForm1 &form)
{
    // Comes first, since the memo has to exist before the order command can read it.
    AddOrderMemo(form);
    form.SetCommandHandler(QStringLiteral("PrintVariable"), [&form] { PrintVariableTLButtonClick(form); });
    form.SetCommandHandler(QStringLiteral("PrintWithOrder"), [&form] { PrintWithOrderButtonClick(form); });
    form.SetCommandHandler(QStringLiteral("PrintVariablePageSize"), [&form] { PrintVarPageSizeMenuClick(form); });
    form.SetCommandHandler(QStringLiteral("PrintVariableFolder"), [&form] {
        if (!ProgramOptions)
            return;
        // No value means the dialog was cancelled, and the old folder stays. A chosen folder is
        // put into the options at once; SaveSettings is called by the next command.
        if (const std::optional<QString> folder = ChooseFolder(Text(89707), ProgramOptions->PrintVarDir, &form)) {
            ProgramOptions->PrintVarDir = *folder;
            ShowPrintVarDir(form);
        }
    });
    form.SetCommandHandler(QStringLiteral("PrintVariableDefault"), [] {
        if (!ProgramOptions)
            return;
        ProgramOptions->SaveSettings();
        ShowInfo(Text(45120));
    });

    // The tab is part of the panel.
    if (auto *tabs = Find<QTabWidget>(form, "PrintOutputControl"))
        if (auto *page = Find<QWidget>(form, "VariableTLPrintPage"))
            tabs->setTabVisible(tabs->indexOf(page), true);

    g_filling = true;
    if (ProgramOptions) {
        if (auto *box = Find<QAbstractButton>(form, "PrintVariableCheckBox"))
            box->setChecked(ProgramOptions->UseVariableTLPrint);
        if (auto *box = Find<QAbstractButton>(form, "SortVariableTLPrintCheckBox"))
            box->setChecked(ProgramOptions->SortVariableTLPrint);
    }
    ShowPrintVarDir(form);
    FillColumnNameCombo(form);
    g_filling = false;
    // A check box stores itself, not while the panel is being filled.
    auto store = [&form](const char *name, bool TProgramOptionValues::*field) {
        if (auto *box = Find<QAbstractButton>(form, name))
            QObject::connect(box, &QAbstractButton::toggled, box, [field](bool on) {
                if (!g_filling && ProgramOptions)
                    ProgramOptions->*field = on;
            });
    };
    store("PrintVariableCheckBox", &TProgramOptionValues::UseVariableTLPrint);
    store("SortVariableTLPrintCheckBox", &TProgramOptionValues::SortVariableTLPrint);
    // Both boxes show texts of any length (column names, a language's
    // "no errors"): they grow with what they hold.
    for (const char *name : {"TLColNamesComboBox", "ErrorListVariablePrintComboBox"})
        if (auto *box = Find<QComboBox>(form, name))
            box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (auto *box = Find<QComboBox>(form, "TLColNamesComboBox"))
        QObject::connect(box, &QComboBox::currentTextChanged, box, [](const QString &name) {
            // An empty text comes from a box without entries and must not wipe out the saved
            // column.
            if (!g_filling && ProgramOptions && !name.isEmpty())
                ProgramOptions->LayoutFileNameCol = name;
        });

    for (const char *name : {"PrintNoCounterEdit", "PrintToCounterEdit", "PrintCounterCopiesEdit"})
        if (auto *edit = Find<QLineEdit>(form, name); edit && edit->text().isEmpty())
            edit->setText(QStringLiteral("1"));

    // "Anzahl:" or "Druck bis:", one of the two.
    auto *count = Find<QAbstractButton>(form, "PrintOrderToNoCheck");
    auto *upTo = Find<QAbstractButton>(form, "PrintOrderToEndCheck");
    if (count && upTo) {
        // The group makes the two exclude each other even if they do not share a parent. It
        // belongs to the first button and is deleted with it.
        auto *group = new QButtonGroup(count);
        group->addButton(count);
        group->addButton(upTo);
        group->setExclusive(true);
        count->setChecked(true);
    }

    // The text list's headers change: the column box follows. Until the
    // grid is made, the text-list panel refills the box on each refresh.
    form.WhenBuilt(QStringLiteral("TextList"), [&form](QObject *made) {
        auto *view = qobject_cast<TTextListView *>(made);
        QAbstractItemModel *model = view ? view->model() : nullptr;
        if (!model)
            return;
        auto refill = [&form] { FillColumnNameCombo(form); };
        // The form is the context here, so the connections end with it and the captured reference
        // is not used afterwards.
        QObject::connect(model, &QAbstractItemModel::modelReset, &form, refill);
        QObject::connect(model, &QAbstractItemModel::headerDataChanged, &form, [refill](Qt::Orientation o, int, int) {
            // Row headers do not name columns, so a change to them is ignored.
            if (o == Qt::Horizontal)
                refill();
        });
    });
}

} // namespace lx
