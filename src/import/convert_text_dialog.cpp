/*
 * Runs the dialog that takes table data from a text file, table file, Word document, workbook or
 * the clipboard into the target grid. A source is first reduced to Entries, one string per record;
 * SplitEntries then cuts these at Delimiter into m_preview, which the preview table shows. Changes
 * to the controls repeat either the split or the reading of the source. A caller loads a source
 * first and then calls Execute, because Prepare fills the fields from the loaded entries. OK
 * collects the controls into import options and writes to TargetGrid, and a failure there keeps
 * the dialog open.
 */
#include "import/convert_text_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "import/grid_table_model.h"
#include "texts/table_sources.h"
#include "platform/notifier.h"
#include "settings/delimiter_choice.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Text numbers in the language store. TNotWhole takes a field's name, TTooLargeTable a row count
// or the detail of an error, and TConditionResult two numbers, the imported rows and then the
// total.
constexpr int TNotWhole = 27626;
constexpr int TTooLargeTable = 27627;
constexpr int TConditionCaption = 27631;
constexpr int TConditionResult = 27632;

} // namespace

// The widgets get their state here but no captions; these come from Translate, which is also
// handed to m_translation as its callback. Most signals are connected after the starting values
// are set, so setting those reads no source.
TConvertTextDialog::TConvertTextDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , PositionGroupBox(Named(new QGroupBox, "PositionGroupBox"))
    , InsertTextRadioButton(Named(new QRadioButton, "InsertTextRadioButton"))
    , AddTextRadioButton(Named(new QRadioButton, "AddTextRadioButton"))
    , DeleteTextListRadioButton(Named(new QRadioButton, "DeleteTextListRadioButton"))
    , OverwriteTextCheckBox(Named(new QCheckBox, "OverwriteTextCheckBox"))
    , AddSelectionCheckbox(Named(new QCheckBox, "AddSelectionCheckbox"))
    , FirstPosLabel(Named(new QLabel, "FirstPosLabel"))
    , FirstPosEdit(Named(new QLineEdit, "FirstPosEdit"))
    , LastPosLabel(Named(new QLabel, "LastPosLabel"))
    , LastPosEdit(Named(new QLineEdit, "LastPosEdit"))
    , OptionsGroupBox(Named(new QGroupBox, "OptionsGroupBox"))
    , RowOrderRadioButton(Named(new QRadioButton, "RowOrderRadioButton"))
    , ColOrderRadioButton(Named(new QRadioButton, "ColOrderRadioButton"))
    , CellOrderRadioButton(Named(new QRadioButton, "CellOrderRadioButton"))
    , UseLFCheckbox(Named(new QCheckBox, "UseLFCheckbox"))
    , LFPosEdit(Named(new QLineEdit, "LFPosEdit"))
    , LFPosLabel(Named(new QLabel, "LFPosLabel"))
    , UseColAsNoCheck(Named(new QCheckBox, "UseColAsNoCheck"))
    , ColAsNoEdit(Named(new QLineEdit, "ColAsNoEdit"))
    , ColAsNoLabel(Named(new QLabel, "ColAsNoLabel"))
    , TrimStringsCheckBox(Named(new QCheckBox, "TrimStringsCheckBox"))
    , DelimiterGroupBox(Named(new QGroupBox, "DelimiterGroupBox"))
    , LFDelimiterComboBox(Named(new QComboBox, "LFDelimiterComboBox"))
    , ZeilenTrennEdit(Named(new QLineEdit, "ZeilenTrennEdit"))
    , RefreshImportButton(Named(new QPushButton, "RefreshImportButton"))
    , ExtrasGroupBox(Named(new QGroupBox, "ExtrasGroupBox"))
    , PresentWorkSheetLabel(Named(new QLabel, "PresentWorkSheetLabel"))
    , PresentWorkSheetEdit(Named(new QLineEdit, "PresentWorkSheetEdit"))
    , SelectTabControl(Named(new QTabBar, "SelectTabControl"))
    , PreviewGrid(Named(new QTableView, "PreviewGrid"))
    , ImportGroupBox(Named(new QGroupBox, "ImportGroupBox"))
    , ImportConditionCheckBox(Named(new QComboBox, "ImportConditionCheckBox"))
    , ImportConditionRowCheckbox(Named(new QCheckBox, "ImportConditionRowCheckbox"))
    , ImportConditionRowEdit(Named(new QLineEdit, "ImportConditionRowEdit"))
    , ImportConditionRowLabel(Named(new QLabel, "ImportConditionRowLabel"))
    , ImportConditionColCheckbox(Named(new QCheckBox, "ImportConditionColCheckbox"))
    , ImportConditionColEdit(Named(new QLineEdit, "ImportConditionColEdit"))
    , ImportConditionColNoEdit(Named(new QLineEdit, "ImportConditionColNoEdit"))
    , ContainLabel(Named(new QLabel, "ContainLabel"))
    , DeleteEmptyRowsCheckbox(Named(new QCheckBox, "DeleteEmptyRowsCheckbox"))
    , MultiPageImportPanel(Named(new QGroupBox, "MultiPageImportPanel"))
    , ImportAllSheetsCheckBox(Named(new QCheckBox, "ImportAllSheetsCheckBox"))
    , ImportAllSheetsStartEdit(Named(new QLineEdit, "ImportAllSheetsStartEdit"))
    , UseFirstRowAsColNamesCheckBox(Named(new QCheckBox, "UseFirstRowAsColNamesCheckBox"))
    , UseCombineSheetsAtRowNoCheckBox(Named(new QCheckBox, "UseCombineSheetsAtRowNoCheckBox"))
    , CombineSheetsAtRowNoEdit(Named(new QLineEdit, "CombineSheetsAtRowNoEdit"))
    , OKButton(Named(new QPushButton, "OKButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_model(new TGridTableModel(this))
    , m_translation(store, TranslationSlot::ConvertTextDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ConvertTextDialog"));
    InsertTextRadioButton->setChecked(true);
    OverwriteTextCheckBox->setChecked(true);
    RowOrderRadioButton->setChecked(true);
    ColAsNoEdit->setText(QStringLiteral("1"));
    ImportAllSheetsStartEdit->setText(QStringLiteral("1"));
    CombineSheetsAtRowNoEdit->setText(QStringLiteral("1"));
    ImportConditionColNoEdit->setText(QStringLiteral("1"));
    for (QLineEdit *e : {FirstPosEdit, LastPosEdit, LFPosEdit, ColAsNoEdit, ImportConditionColNoEdit,
                         ImportAllSheetsStartEdit, CombineSheetsAtRowNoEdit, PresentWorkSheetEdit})
        e->setMaximumWidth(60);
    // Empty entries reserve the four positions, because Translate sets texts by index and adds no
    // items. The position is also what DelimiterOf and ShowDelimiter work with, so the order must
    // not change.
    for (int i = 0; i < 4; ++i)
        LFDelimiterComboBox->addItem(QString());
    // Two positions for the same reason; Options reads index 1 as "matching rows are skipped".
    ImportConditionCheckBox->addItems({QString(), QString()});
    PreviewGrid->setModel(m_model);
    // The grid is a preview only; editing is off, so what is imported follows from the source and
    // the options.
    PreviewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PreviewGrid->verticalHeader()->setDefaultSectionSize(20);
    SelectTabControl->setExpanding(false);

    // Left: what is done with the data; right: the source and its preview.
    auto *position = new QGridLayout(PositionGroupBox);
    position->addWidget(InsertTextRadioButton, 0, 0, 1, 4);
    position->addWidget(AddTextRadioButton, 1, 0, 1, 4);
    position->addWidget(DeleteTextListRadioButton, 2, 0, 1, 4);
    position->addWidget(OverwriteTextCheckBox, 3, 0, 1, 4);
    position->addWidget(AddSelectionCheckbox, 4, 0, 1, 4);
    position->addWidget(FirstPosLabel, 5, 0);
    position->addWidget(FirstPosEdit, 5, 1);
    position->addWidget(LastPosLabel, 5, 2);
    position->addWidget(LastPosEdit, 5, 3);

    auto *options = new QGridLayout(OptionsGroupBox);
    options->addWidget(RowOrderRadioButton, 0, 0, 1, 3);
    options->addWidget(ColOrderRadioButton, 1, 0, 1, 3);
    options->addWidget(CellOrderRadioButton, 2, 0, 1, 3);
    options->addWidget(UseLFCheckbox, 3, 0);
    options->addWidget(LFPosEdit, 3, 1);
    options->addWidget(LFPosLabel, 3, 2);
    options->addWidget(UseColAsNoCheck, 4, 0);
    options->addWidget(ColAsNoEdit, 4, 1);
    options->addWidget(ColAsNoLabel, 4, 2);
    options->addWidget(TrimStringsCheckBox, 5, 0, 1, 3);
    options->setColumnStretch(2, 1);

    auto *delimiter = new QHBoxLayout(DelimiterGroupBox);
    delimiter->addWidget(LFDelimiterComboBox);
    delimiter->addWidget(ZeilenTrennEdit, 1);
    delimiter->addWidget(RefreshImportButton);

    auto *extras = new QHBoxLayout(ExtrasGroupBox);
    extras->addWidget(PresentWorkSheetLabel);
    extras->addWidget(PresentWorkSheetEdit);
    extras->addStretch();

    auto *conditions = new QGridLayout(ImportGroupBox);
    conditions->addWidget(ImportConditionCheckBox, 0, 0, 1, 4);
    conditions->addWidget(ImportConditionRowCheckbox, 1, 0);
    conditions->addWidget(ImportConditionRowEdit, 1, 1, 1, 3);
    ImportConditionRowLabel->hide();
    conditions->addWidget(ImportConditionColCheckbox, 2, 0);
    conditions->addWidget(ImportConditionColNoEdit, 2, 1);
    conditions->addWidget(ImportConditionColEdit, 2, 2);
    conditions->addWidget(ContainLabel, 2, 3);
    conditions->addWidget(DeleteEmptyRowsCheckbox, 3, 0, 1, 4);
    conditions->setColumnStretch(2, 1);

    auto *multi = new QGridLayout(MultiPageImportPanel);
    multi->addWidget(ImportAllSheetsCheckBox, 0, 0);
    multi->addWidget(ImportAllSheetsStartEdit, 0, 1);
    multi->addWidget(UseFirstRowAsColNamesCheckBox, 1, 0, 1, 2);
    multi->addWidget(UseCombineSheetsAtRowNoCheckBox, 2, 0);
    multi->addWidget(CombineSheetsAtRowNoEdit, 2, 1);
    // Column 2 holds nothing and takes up the spare width, which keeps the fields next to their
    // check boxes.
    multi->setColumnStretch(2, 1);

    auto *left = new QVBoxLayout;
    left->addWidget(PositionGroupBox);
    left->addWidget(OptionsGroupBox);
    left->addWidget(ImportGroupBox);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(DelimiterGroupBox);
    auto *rightTop = new QHBoxLayout;
    rightTop->addWidget(ExtrasGroupBox);
    rightTop->addWidget(MultiPageImportPanel, 1);
    right->addLayout(rightTop);
    right->addWidget(SelectTabControl);
    right->addWidget(PreviewGrid, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    // The group boxes and nested layouts become part of the dialog through this layout, and the
    // dialog then owns and deletes the widgets placed in them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    OKButton->setDefault(true);
    resize(980, 640);

    // The signal clicked comes from the user and not from setChecked, so Prepare can select an
    // order without starting a read here; it does its own reread when one is needed.
    connect(RowOrderRadioButton, &QRadioButton::clicked, this, [this] { OrderChanged(); });
    connect(ColOrderRadioButton, &QRadioButton::clicked, this, [this] { OrderChanged(); });
    connect(CellOrderRadioButton, &QRadioButton::clicked, this, [this] { ReReadSource(); });
    // The signal activated also comes from the user alone. The flag set here lets RefreshImport
    // replace the delimiter given by the caller, and the edit is open only while the entry for a
    // typed delimiter is chosen.
    connect(LFDelimiterComboBox, &QComboBox::activated, this, [this] {
        m_delimiterTyped = true;
        ZeilenTrennEdit->setEnabled(LFDelimiterComboBox->currentIndex() == DelimiterTyped);
        RefreshImport();
    });
    // Typing only marks the delimiter as chosen; it takes effect with the refresh button or with
    // OK, not at each key. The setText in Prepare does not emit textEdited and so leaves the mark
    // alone.
    connect(ZeilenTrennEdit, &QLineEdit::textEdited, this, [this] { m_delimiterTyped = true; });
    connect(RefreshImportButton, &QPushButton::clicked, this, [this] { RefreshImport(); });
    // A click beside the tabs arrives as -1 and is ignored. The index is made current before
    // reading, since ReadSelectedSheet asks the tab bar which sheet to take.
    connect(SelectTabControl, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0)
            return;
        SelectTabControl->setCurrentIndex(index);
        if (SourceKind == Source::Clipboard)
            SplitEntries();
        else
            ReadSelectedSheet();
    });
    // Whether the first row holds names matters for the split alone, so the entries already held
    // are split again and the source is not read.
    connect(UseFirstRowAsColNamesCheckBox, &QCheckBox::toggled, this, [this] { SplitEntries(); });
    // Text that is no whole number is reported and the last accepted number put back, so
    // WorkbookNumber and the field agree afterwards.
    connect(PresentWorkSheetEdit, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int n = PresentWorkSheetEdit->text().trimmed().toInt(&ok);
        if (!ok) {
            ShowError(Text(TNotWhole).arg(FieldNameOfCaption(PresentWorkSheetLabel->text())), windowTitle());
            PresentWorkSheetEdit->setText(QString::number(WorkbookNumber));
            return;
        }
        WorkbookNumber = n;
        if (SourceKind == Source::Workbook)
            OpenWorkbook();
    });
    // Falls back to column 1 without a message when the text is no number or lies past the
    // preview: with 5 columns, 6 becomes 1 and 5 stays.
    connect(ColAsNoEdit, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int n = ColAsNoEdit->text().trimmed().toInt(&ok);
        if (!ok || n > m_preview.ColCount())
            ColAsNoEdit->setText(QStringLiteral("1"));
    });
    // Accept does the import, and accept of QDialog closes the window. After a false the window
    // stays open with its values, so the user can correct them.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (Accept())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The clipboard is read when an import asks for it, not here. As a replaceable function it
    // lets a caller supply the text from elsewhere.
    ClipboardText = [] { return QGuiApplication::clipboard()->text(); };
    Translate();
    ShowPreview();
}

TConvertTextDialog::~TConvertTextDialog() = default;

QString TConvertTextDialog::Text(int number) const { return m_store.GetText(number); }

// Changes captions only, never a value or a selection, so it can run again while the dialog is in
// use. The combo box entries must already exist, because their texts are set by index.
void TConvertTextDialog::Translate()
{
    setWindowTitle(Text(27500));
    SetCaption(PositionGroupBox, Text(27501));
    InsertTextRadioButton->setText(Text(27502));
    AddTextRadioButton->setText(Text(27503));
    OverwriteTextCheckBox->setText(Text(27504));
    // The range counts columns in column order, hence the other caption; OrderChanged and Prepare
    // make the same choice when the order changes.
    AddSelectionCheckbox->setText(Text(ColOrderRadioButton->isChecked() ? 27633 : 27505));
    FirstPosLabel->setText(Text(27506));
    LastPosLabel->setText(Text(27507));
    DeleteTextListRadioButton->setText(Text(27508));
    SetCaption(OptionsGroupBox, Text(27515));
    RowOrderRadioButton->setText(Text(27516));
    ColOrderRadioButton->setText(Text(27517));
    CellOrderRadioButton->setText(Text(27601));
    // The caption is put together from two texts; Accept uses the first one alone to name the
    // field in an error message.
    UseLFCheckbox->setText(Text(27519) + u' ' + Text(27520));
    LFPosLabel->setText(Text(27521));
    UseColAsNoCheck->setText(Text(27634));
    ColAsNoLabel->setText(Text(27635));
    TrimStringsCheckBox->setText(Text(27636));
    SetCaption(DelimiterGroupBox, Text(27530));
    // The four texts are numbered in the order of the entries: 27531 for index 0 up to 27534 for
    // index 3.
    for (int i = 0; i < 4; ++i)
        LFDelimiterComboBox->setItemText(i, Text(27531 + i));
    RefreshImportButton->setText(Text(27560));
    RefreshImportButton->setToolTip(Text(27600));
    SetCaption(ExtrasGroupBox, Text(27540));
    PresentWorkSheetLabel->setText(Text(27541));
    SetCaption(ImportGroupBox, Text(27602));
    ImportConditionCheckBox->setItemText(0, Text(27610));
    ImportConditionCheckBox->setItemText(1, Text(27611));
    // The row condition's caption sits on its check box; the edit follows.
    ImportConditionRowCheckbox->setText(Text(27603));
    ImportConditionColCheckbox->setText(Text(27604));
    ContainLabel->setText(Text(27605));
    DeleteEmptyRowsCheckbox->setText(Text(27606));
    SetCaption(MultiPageImportPanel, Text(27615));
    ImportAllSheetsCheckBox->setText(Text(27616));
    UseFirstRowAsColNamesCheckBox->setText(Text(27617));
    UseCombineSheetsAtRowNoCheckBox->setText(Text(27637));
    OKButton->setText(Text(178));
    CancelButton->setText(Text(179));
}

// Rows and columns share the same entries, but the user may be coming from the cells order, whose
// entries are built differently. The source is therefore read again and not just split.
void TConvertTextDialog::OrderChanged()
{
    AddSelectionCheckbox->setText(Text(ColOrderRadioButton->isChecked() ? 27633 : 27505));
    ReReadSource();
}

// The model is given the address of m_preview, so that grid must live as long as the model uses
// it. Code that refills m_preview calls this afterwards to bring the table up to date.
void TConvertTextDialog::ShowPreview()
{
    m_model->Reset(&m_preview);
}

// The common last step of all sources: Entries and Delimiter go in, m_preview, m_copy and
// m_refused come out. A table past the limits leaves an empty preview and m_refused set, which
// Accept checks before it touches the target.
void TConvertTextDialog::SplitEntries()
{
    // The lx:: is needed because the method of the same name hides the free function.
    m_refused = !lx::SplitEntries(Entries, Delimiter, UseFirstRowAsColNamesCheckBox->isChecked(), m_preview);
    if (m_refused) {
        TTextListGrid fresh;
        m_preview = fresh;
        // The data rows, as the limit counts them.
        const bool names = UseFirstRowAsColNamesCheckBox->isChecked();
        // The row of names is not a data row: 1001 records with names are reported as 1000,
        // without names as 1001.
        const qsizetype rows = RecordEntryCount(Entries, Delimiter) - (names ? 1 : 0);
        ShowError(Text(TTooLargeTable).arg(QString::number(rows)), windowTitle());
    }
    // Keeps the grid as it came from the split; RunImport is given this copy beside the preview.
    m_copy = m_preview;
    ShowPreview();
}

// Works on the entries already held. Accept calls it too, so a delimiter typed without pressing
// the refresh button still counts.
void TConvertTextDialog::RefreshImport()
{
    // A delimiter the caller gave (a line feed and carriage return for Word
    // documents) stays until the user chooses another.
    if (m_delimiterTyped)
        Delimiter = DelimiterOf(LFDelimiterComboBox->currentIndex(), ZeilenTrennEdit->text());
    SplitEntries();
}

// Entries from the clipboard and from workbooks depend on the cells order and must be built again;
// those of text files and Word documents do not, so a new split is enough. The clipboard is asked
// anew, so text copied in the meantime replaces the earlier one.
void TConvertTextDialog::ReReadSource()
{
    if (SourceKind == Source::Clipboard) {
        ImportFromClipboard();
    } else if (SourceKind == Source::Workbook) {
        ReadSelectedSheet();
    } else {
        SplitEntries();
    }
}

// Turns one sheet, counted from 0, into Entries and splits them. Without a workbook, or with an
// index outside its sheets such as the -1 of an empty tab bar, the present entries are split again
// instead.
void TConvertTextDialog::ReadSheet(int index)
{
    if (SourceKind != Source::Workbook || !m_workbook || index < 0 || size_t(index) >= m_workbook->Sheets.size()) {
        SplitEntries();
        return;
    }
    Entries = SheetEntries(m_workbook->Sheets[size_t(index)], Delimiter, CellOrderRadioButton->isChecked());
    SplitEntries();
}

void TConvertTextDialog::ReadSelectedSheet() { ReadSheet(SelectTabControl->currentIndex()); }

// The shared end of the three file loaders. Without entries it shows the reason and returns false,
// leaving the previous entries, source kind and tabs as they were. True means that the file was
// read; a table too large to split is still told by m_refused.
bool TConvertTextDialog::LoadEntries(const std::optional<QStringList> &entries, const TSourceRefusal &refusal,
                                     Source kind)
{
    if (!entries) {
        ShowError(SourceProblemMessage(FileName, refusal), windowTitle());
        return false;
    }
    Entries = *entries;
    SourceKind = kind;
    SelectTabControl->hide();
    SplitEntries();
    return true;
}

// The delimiter has to be settled before LoadEntries, which splits with it at once. A file that
// cannot be read leaves Delimiter unchanged.
bool TConvertTextDialog::LoadTextFile()
{
    TSourceRefusal refusal;
    const auto entries = ReadTextFileEntries(FileName, &refusal);
    // The separator the file shows when it does not hold the one asked for
    // (a ".csv" of ";" or "," opened with the text separator " | ").
    if (entries)
        Delimiter = DelimiterOfEntries(*entries, Delimiter);
    return LoadEntries(entries, refusal, Source::TextFile);
}

// Counts as a text file from here on, so a change of order splits its entries again without going
// back to the file. Unlike LoadTextFile it takes Delimiter as it stands.
bool TConvertTextDialog::LoadTableFile()
{
    TSourceRefusal refusal;
    const auto entries = ReadTableFileEntries(FileName, &refusal);
    return LoadEntries(entries, refusal, Source::TextFile);
}

bool TConvertTextDialog::LoadWordDocument()
{
    TSourceRefusal refusal;
    const auto entries = ReadWordEntries(FileName, &refusal);
    return LoadEntries(entries, refusal, Source::Word);
}

// A workbook that cannot be read is reported and leaves the earlier workbook, its tabs and its
// entries in place. The error text decides whether the message speaks of a table too large or of a
// file that is no workbook.
bool TConvertTextDialog::OpenWorkbook()
{
    QString error;
    auto book = ReadWorkbook(FileName, &error);
    if (!book) {
        ShowError(SourceProblemMessage(FileName, {IsWorkbookTooLarge(error) ? SourceProblem::TooLarge
                                                                             : SourceProblem::NotAWorkbook,
                                                  error}),
                  windowTitle());
        return false;
    }
    m_workbook = std::move(book);
    SourceKind = Source::Workbook;
    // Old tabs go first, then one is added per sheet in the workbook's order. The tab index
    // therefore equals the sheet index, which ReadSelectedSheet relies on.
    while (SelectTabControl->count() > 0)
        SelectTabControl->removeTab(0);
    for (const TWorkbookSheet &s : m_workbook->Sheets)
        SelectTabControl->addTab(s.Name);
    SelectTabControl->show();
    SelectTabControl->setCurrentIndex(0);
    ReadSheet(0);
    return true;
}

// With no ClipboardText function the text is empty, and without program options quotes are left
// in. The cells order is passed on because it shapes the entries themselves.
void TConvertTextDialog::ImportFromClipboard()
{
    SourceKind = Source::Clipboard;
    SelectTabControl->hide();
    Entries = ClipboardEntries(ClipboardText ? ClipboardText() : QString(), Delimiter,
                               ProgramOptions && ProgramOptions->RemoveQuote, CellOrderRadioButton->isChecked());
    SplitEntries();
}

// Number fields are passed on as typed; a bad one comes back from the import as an error naming
// its field, which Accept turns into a message. In both radio groups the last choice of the chain
// also stands for "none of the others".
TImportOptions TConvertTextDialog::Options() const
{
    TImportOptions o;
    o.Position = InsertTextRadioButton->isChecked()   ? ImportPosition::End
                 : AddTextRadioButton->isChecked()    ? ImportPosition::Current
                                                      : ImportPosition::Replace;
    o.Overwrite = OverwriteTextCheckBox->isChecked();
    o.Range = AddSelectionCheckbox->isChecked();
    o.RangeFrom = FirstPosEdit->text();
    o.RangeTo = LastPosEdit->text();
    o.Order = ColOrderRadioButton->isChecked()    ? ImportOrder::Columns
              : CellOrderRadioButton->isChecked() ? ImportOrder::Cells
                                                  : ImportOrder::Rows;
    o.LineBreak = UseLFCheckbox->isChecked();
    o.LineBreakEvery = LFPosEdit->text();
    o.QuantityColumn = UseColAsNoCheck->isChecked();
    o.Quantity = ColAsNoEdit->text();
    o.Trim = TrimStringsCheckBox->isChecked();
    o.ConditionSkips = ImportConditionCheckBox->currentIndex() == 1;
    o.RowCondition = ImportConditionRowCheckbox->isChecked();
    o.RowConditionText = ImportConditionRowEdit->text();
    o.ColumnCondition = ImportConditionColCheckbox->isChecked();
    o.ColumnConditionText = ImportConditionColEdit->text();
    o.ConditionColumn = ImportConditionColNoEdit->text();
    o.DeleteEmptyRows = DeleteEmptyRowsCheckbox->isChecked();
    o.AllSheets = ImportAllSheetsCheckBox->isChecked();
    o.StartSheet = ImportAllSheetsStartEdit->text();
    o.FirstRowNames = UseFirstRowAsColNamesCheckBox->isChecked();
    o.CombineFromRow = UseCombineSheetsAtRowNoCheckBox->isChecked();
    o.CombineRow = CombineSheetsAtRowNoEdit->text();
    return o;
}

// Needs the source to be loaded already, since the range is preset to all its records: 12 records
// give 1 to 12. The position and order remembered in the program options are then restored;
// without options both are 0, insert and rows.
void TConvertTextDialog::Prepare()
{
    MultiPageImportPanel->setVisible(true);
    LFPosEdit->setText(QStringLiteral("1"));
    FirstPosEdit->setText(QStringLiteral("1"));
    LastPosEdit->setText(QString::number(RecordEntryCount(Entries, Delimiter)));
    PresentWorkSheetEdit->setText(QString::number(WorkbookNumber));
    if (!Delimiter.isEmpty()) {
        const TDelimiterShown shown = ShowDelimiter(Delimiter);
        LFDelimiterComboBox->setCurrentIndex(shown.item);
        ZeilenTrennEdit->setText(shown.editText);
    }
    ZeilenTrennEdit->setEnabled(LFDelimiterComboBox->currentIndex() == DelimiterTyped);
    // Cleared for each showing, because a mark left from an earlier one would let RefreshImport
    // overwrite the delimiter the caller has set.
    m_delimiterTyped = false;
    const int position = ProgramOptions ? ProgramOptions->ConvertTextPosition : 0;
    (position == 1 ? AddTextRadioButton : position == 2 ? DeleteTextListRadioButton : InsertTextRadioButton)
        ->setChecked(true);
    const int order = ProgramOptions ? ProgramOptions->ConvertTextOption : 0;
    QRadioButton *chosen = order == 1 ? ColOrderRadioButton : order == 2 ? CellOrderRadioButton : RowOrderRadioButton;
    // Must be taken before setChecked, which unchecks the other buttons of the group.
    const bool cellsBefore = CellOrderRadioButton->isChecked();
    chosen->setChecked(true);
    AddSelectionCheckbox->setText(Text(ColOrderRadioButton->isChecked() ? 27633 : 27505));
    // The cells order shapes the entries of workbooks and the clipboard.
    if (cellsBefore != CellOrderRadioButton->isChecked()) {
        // The source was loaded before the remembered order was known, so its entries may have the
        // wrong shape. Reading it again can change the number of records, hence the second setting
        // of the last position.
        ReReadSource();
        LastPosEdit->setText(QString::number(RecordEntryCount(Entries, Delimiter)));
    }
}

// Splits afresh, merges the sheets if asked, then writes to TargetGrid. False keeps the dialog
// open, and apart from a missing target the user has then seen a message.
bool TConvertTextDialog::Accept()
{
    if (!TargetGrid)
        return false;
    Counts = {};
    RefreshImport();
    // A table past the limits was never split: its empty preview would
    // replace or extend the list with nothing. The message has been shown.
    if (m_refused)
        return false;
    const TImportOptions o = Options();
    TImportError error;
    bool ok = true;
    if (o.AllSheets && SourceKind == Source::Workbook && m_workbook) {
        bool sheetRefused = false;
        // Each call goes through ReadSheet and so overwrites m_preview, which is also the result
        // grid of the merge below. Anything a merge put there before its last read would be lost.
        const ReadSheetFn read = [this, &sheetRefused](int s, TTextListGrid &preview) {
            ReadSheet(s);
            // Every split sets m_refused anew, so the refusals are gathered here: if sheet 2 is
            // too large and sheet 3 fits, the flag still ends up true.
            sheetRefused = sheetRefused || m_refused;
            preview = m_preview;
        };
        const int sheets = int(m_workbook->Sheets.size());
        // With names in the first row the sheets are joined by column name, otherwise one is
        // appended to the other.
        ok = o.FirstRowNames ? MergeSheetsByColumnNames(sheets, read, o, m_preview, &error)
                             : AppendAllSheets(sheets, read, o, m_preview, &error);
        ShowPreview();
        // A refused sheet came in empty, and importing the rest would drop its rows. SplitEntries
        // has already shown the message.
        if (sheetRefused)
            return false;
    }
    // After a failed merge RunImport is skipped, and error still describes the merge.
    ok = ok && RunImport(m_preview, m_copy, o, *TargetGrid, Counts, &error, {}, TextListDefaultsFromOptions());
    ShowPreview();
    if (!ok) {
        QLineEdit *field = nullptr;
        QString caption;
        // Finds the edit to correct and the caption that names it. The condition column has no
        // label of its own and borrows that of its check box. With no field the error is about the
        // size of the table.
        switch (error.Field) {
        case ImportField::RangeFrom: field = FirstPosEdit; caption = FirstPosLabel->text(); break;
        case ImportField::RangeTo: field = LastPosEdit; caption = LastPosLabel->text(); break;
        case ImportField::LineBreak: field = LFPosEdit; caption = Text(27519); break;
        case ImportField::ConditionColumn: field = ImportConditionColNoEdit; caption = ImportConditionColCheckbox->text(); break;
        case ImportField::StartSheet: field = ImportAllSheetsStartEdit; caption = Text(27616); break;
        case ImportField::None: break;
        }
        if (field) {
            ShowError(Text(TNotWhole).arg(FieldNameOfCaption(caption)), windowTitle());
            // With the text selected, the next key typed replaces the wrong value.
            field->setFocus();
            field->selectAll();
        } else {
            ShowError(Text(TTooLargeTable).arg(error.Detail), windowTitle());
        }
        return false;
    }
    if (ProgramOptions) {
        // Remembered only after a successful import. Prepare reads the numbers back as 0, 1 and 2,
        // so the values of ImportPosition must stay in the order insert, add, replace and those of
        // ImportOrder in the order rows, columns, cells.
        ProgramOptions->ConvertTextPosition = std::uint8_t(o.Position);
        ProgramOptions->ConvertTextOption = std::uint8_t(o.Order);
    }
    // The counts are shown only when a condition or the removal of empty rows could have left rows
    // out.
    if (o.RowCondition || o.ColumnCondition || o.DeleteEmptyRows)
        ShowMessage({Text(TConditionResult).arg(Counts.ImportedRows).arg(Counts.TotalRows), Text(TConditionCaption),
                     MessageIcon::Information, MessageButton::Ok});
    return true;
}

// Call it after a source has been loaded and TargetGrid set; without a target OK does nothing.
// True means the import is done and Counts holds its result.
bool TConvertTextDialog::Execute()
{
    Prepare();
    return exec() == QDialog::Accepted;
}

} // namespace lx
