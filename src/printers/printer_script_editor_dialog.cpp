/*
 * Lets the user put together a printer script from catalogue commands, ready-made command sets and
 * demo files, and then save or print it. A click in the tree finds the command by its titles,
 * keeps its template in m_template and shows the panel for it; the copy button composes a line
 * from that panel, and InsertLines puts it into ScriptMemo. The text in ScriptMemo is the only
 * copy of the script, so the line tools read it, change it and set it again. LoadFromOptions has
 * to run before the tree and the sets show anything, as it opens the catalogue. A separate tab
 * shows a file in hex.
 */
#include "printers/printer_script_editor_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "i18n/user_file_message.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "model/sheet_matrix.h"
#include "output/output_device.h"
#include "platform/code_page.h"
#include "platform/notifier.h"
#include "platform/user_file_read.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

// Command files are a few kilobytes. The hex view makes nine cells a row
// of eight bytes: a megabyte is already some 100,000 rows.
constexpr qint64 kScriptFileMaxBytes = qint64(4) << 20;
// One megabyte is 1,048,576 bytes and so at most 131,072 rows, or 1,179,648 table items made one
// by one in LoadHexFile.
constexpr qint64 kHexFileMaxBytes = qint64(1) << 20;

constexpr int kTitleColumn = 0;
constexpr int kValueColumn = 1;
constexpr int kUnitColumn = 2;
// The option code is kept in the title cell under this role, so it belongs to the row without
// being shown. Qt leaves the roles from UserRole on to the application.
constexpr int kCodeRole = Qt::UserRole + 1;

// The command sets of each box, in the order of its entries.
const ScriptCommandSet kLayoutSets[] = {ScriptCommandSet::LabelHeight, ScriptCommandSet::LabelWidth,
                                        ScriptCommandSet::LabelHeightAndWidth, ScriptCommandSet::Offsets,
                                        ScriptCommandSet::MatrixDefinition};
const ScriptCommandSet kIOSets[] = {ScriptCommandSet::PrintStart, ScriptCommandSet::SimulateExternalStart};

// The widgets are made without a parent; the layouts they are added to in the constructor give
// them one.
QLabel *Label() { return new QLabel; }
QLineEdit *Edit() { return new QLineEdit; }

QToolButton *Tool(const char *name, const QString &text)
{
    auto *b = Named(new QToolButton, name);
    b->setText(text);
    return b;
}

// Replaces the texts of a box but keeps the chosen position, so that a change of language does not
// lose the choice. The index is read first because clear resets it. With position 4 chosen and
// only two new items, position 1 is chosen; with no items the index becomes -1.
void SetItems(QComboBox *box, const QStringList &items)
{
    const int current = std::max(0, box->currentIndex());
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(std::min(current, int(items.size()) - 1));
}

} // namespace

// Builds the widgets first and gives them their texts at the very end through Translate, which
// needs the captions, tabs and group boxes to exist. The catalogue is still closed then, so the
// tree holds only its root until LoadFromOptions runs.
TPrinterScriptEditorDlg::TPrinterScriptEditorDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , ScriptMemo(Named(new QPlainTextEdit, "ScriptMemo"))
    , LineUpButton(Named(new QToolButton, "LineUpButton"))
    , LineDownButton(Named(new QToolButton, "LineDownButton"))
    , LineDeleteButton(Named(new QToolButton, "LineDeleteButton"))
    , PageControl(Named(new QTabWidget, "PageControl"))
    , CMDTree(Named(new QTreeWidget, "CMDTree"))
    , CommentLabel(Named(new QLabel, "CommentLabel"))
    , Panels(Named(new QStackedWidget, "Panels"))
    , CopyCMDToScriptMemoButton(Named(new QPushButton, "CopyCMDToScriptMemoButton"))
    , CloseButton(Named(new QPushButton, "CloseButton"))
    , FontSetComboBox(Named(new QComboBox, "FontSetComboBox"))
    , FontComboBox(Named(new QComboBox, "FontComboBox"))
    , FieldIndexEdit(Named(Edit(), "FieldIndexEdit"))
    , FieldIndexDimLabel(Label())
    , FontOptionGrid(Named(new QTableWidget(0, 3), "FontOptionGrid"))
    , CounterSetComboBox(Named(new QComboBox, "CounterSetComboBox"))
    , CounterIndexEdit(Named(Edit(), "CounterIndexEdit"))
    , CounterOptionGrid(Named(new QTableWidget(0, 3), "CounterOptionGrid"))
    , OptionChooser(Named(new QListWidget, "OptionChooser"))
    , ReferencePointChooser(Named(new QWidget, "ReferencePointChooser"))
    , ChainIndexEdit(Named(Edit(), "ChainIndexEdit"))
    , ChainFieldEdit(Named(Edit(), "ChainFieldEdit"))
    , ChainTextEdit(Named(Edit(), "ChainTextEdit"))
    , ChainAddFieldButton(Tool("ChainAddFieldButton", QStringLiteral("+")))
    , ChainAddTextButton(Tool("ChainAddTextButton", QStringLiteral("+")))
    , ChainClearButton(Tool("ChainClearButton", QStringLiteral("X")))
    , ChainEdit(Named(Edit(), "ChainEdit"))
    , Value1Label(Label())
    , Value1Edit(Named(Edit(), "Value1Edit"))
    , Value1DimLabel(Label())
    , Value2Label(Label())
    , Value2Edit(Named(Edit(), "Value2Edit"))
    , Value2DimLabel(Label())
    , OptionValueLabel(Label())
    , OptionValueEdit(Named(Edit(), "OptionValueEdit"))
    , OptionValueDimLabel(Label())
    , OptionValueComboBox(Named(new QComboBox, "OptionValueComboBox"))
    , NumberLabel(Label())
    , NumberEdit(Named(Edit(), "NumberEdit"))
    , NumberDimLabel(Label())
    , OptionListLabel(Label())
    , OptionListComboBox(Named(new QComboBox, "OptionListComboBox"))
    , PortLabel(Label())
    , PortComboBox(Named(new QComboBox, "PortComboBox"))
    , PortFunctionComboBox(Named(new QComboBox, "PortFunctionComboBox"))
    , LayoutSetLabel(Label())
    , Ludex_SetLayout_ComboBox(Named(new QComboBox, "Ludex_SetLayout_ComboBox"))
    , LayoutSetButton(Named(new QPushButton, "LayoutSetButton"))
    , IOSetLabel(Label())
    , IO_Set_ComboBox(Named(new QComboBox, "IO_Set_ComboBox"))
    , IOSetButton(Named(new QPushButton, "IOSetButton"))
    , TextfieldSetLabel(Label())
    , Ludex_SetTextfield_ComboBox(Named(new QComboBox, "Ludex_SetTextfield_ComboBox"))
    , TextfieldSetButton(Named(new QPushButton, "TextfieldSetButton"))
    , DemoSetLabel(Label())
    , DemoComboBox(Named(new QComboBox, "DemoComboBox"))
    , DemoSetButton(Named(new QPushButton, "DemoSetButton"))
    , PrintJobSetLabel(Label())
    , Ludex_PrintJob_ComboBox(Named(new QComboBox, "Ludex_PrintJob_ComboBox"))
    , PrintJobSetButton(Named(new QPushButton, "PrintJobSetButton"))
    , ControlCodeLabel(Label())
    , ControlCodeComboBox(Named(new QComboBox, "ControlCodeComboBox"))
    , OutputFileRadio(Named(new QRadioButton, "OutputFileRadio"))
    , OutputPrinterRadio(Named(new QRadioButton, "OutputPrinterRadio"))
    , PrinterSetupButton(Named(new QPushButton, "PrinterSetupButton"))
    , PrinterNameLabel(Named(new QLabel, "PrinterNameLabel"))
    , SourceEditorRadio(Named(new QRadioButton, "SourceEditorRadio"))
    , SourceTextListRadio(Named(new QRadioButton, "SourceTextListRadio"))
    , KeepLayoutCheckBox(Named(new QCheckBox, "KeepLayoutCheckBox"))
    , SingleJobsCheckBox(Named(new QCheckBox, "SingleJobsCheckBox"))
    , OutputScriptButton(Named(new QPushButton, "OutputScriptButton"))
    , LoadFileButton(Named(new QPushButton, "LoadFileButton"))
    , HexGrid(Named(new QTableWidget(0, 9), "HexGrid"))
    , m_store(store)
    , m_translation(store, TranslationSlot::PrinterScriptEditorDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PrinterScriptEditorDlg"));
    // The two standard buttons are only hidden, not removed; the dialog has nothing to accept, and
    // its own close button takes their place in the row.
    OKButton->hide();
    CancelButton->hide();
    buttonRow()->addWidget(CloseButton);
    // The catalogue is closed along with the dialog. LoadFromOptions has to run again before
    // commands can be read.
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        m_catalogue.Close();
        reject();
    });

    auto *main = new QHBoxLayout(contentArea());
    // The script with its line tools.
    auto *left = new QVBoxLayout;
    auto *tools = new QHBoxLayout;
    LineUpButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    LineDownButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    LineDeleteButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    for (QToolButton *b : {LineUpButton, LineDownButton, LineDeleteButton})
        tools->addWidget(b);
    tools->addStretch(1);
    left->addLayout(tools);
    ScriptMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ScriptMemo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ScriptMemo->setMinimumWidth(320);
    left->addWidget(ScriptMemo, 1);
    main->addLayout(left, 1);
    main->addWidget(PageControl, 1);
    connect(LineUpButton, &QToolButton::clicked, this, [this] { MoveLine(-1); });
    connect(LineDownButton, &QToolButton::clicked, this, [this] { MoveLine(1); });
    connect(LineDeleteButton, &QToolButton::clicked, this, [this] { DeleteLine(); });

    // ---- commands ----
    auto *commands = new QWidget;
    auto *cmdLayout = new QVBoxLayout(commands);
    CMDTree->setHeaderHidden(true);
    cmdLayout->addWidget(CMDTree, 2);
    CommentLabel->setWordWrap(true);
    cmdLayout->addWidget(CommentLabel);
    cmdLayout->addWidget(Panels, 3);
    cmdLayout->addWidget(CopyCMDToScriptMemoButton, 0, Qt::AlignLeft);
    connect(CMDTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { CMDTreeClick(item); });
    connect(CopyCMDToScriptMemoButton, &QPushButton::clicked, this, [this] { CopyCMDToScriptMemoButtonClick(); });

    // The pages are numbered in the order of these calls, and ShowPanel relies on those numbers. A
    // page put in between shifts all later ones and has to be followed up there.
    auto page = [this](QLayout *layout) {
        auto *w = new QWidget;
        auto *outer = new QVBoxLayout(w);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addLayout(layout);
        outer->addStretch(1);
        Panels->addWidget(w);
    };
    // Page 0 stays empty, for times when no command is chosen or the template has no panel.
    page(new QVBoxLayout); // ScriptPanel::None
    {
        auto *g = new QGridLayout;
        g->addWidget(Caption(38283), 0, 0);
        g->addWidget(FontSetComboBox, 0, 1, 1, 2);
        g->addWidget(Caption(38284), 1, 0);
        g->addWidget(FontComboBox, 1, 1, 1, 2);
        g->addWidget(Caption(38280), 2, 0);
        g->addWidget(FieldIndexEdit, 2, 1);
        g->addWidget(FieldIndexDimLabel, 2, 2);
        g->addWidget(FontOptionGrid, 3, 0, 1, 3);
        page(g);
        // The activated signal comes only when the user picks an entry, not when the program fills
        // the box, so refilling does not load sets by the way. The box counts from 0 and the sets
        // from 1.
        connect(FontSetComboBox, &QComboBox::activated, this, [this](int i) { LoadFontSet(i + 1); });
    }
    {
        auto *g = new QGridLayout;
        g->addWidget(Caption(38280), 0, 0);
        g->addWidget(ChainIndexEdit, 0, 1);
        g->addWidget(Caption(38280), 1, 0);
        g->addWidget(ChainFieldEdit, 1, 1);
        g->addWidget(ChainAddFieldButton, 1, 2);
        g->addWidget(Caption(38281), 2, 0);
        g->addWidget(ChainTextEdit, 2, 1);
        g->addWidget(ChainAddTextButton, 2, 2);
        g->addWidget(Caption(38298), 3, 0);
        g->addWidget(ChainEdit, 3, 1);
        g->addWidget(ChainClearButton, 3, 2);
        // The chain grows only through the two add buttons, which keeps the ";" after each element
        // and the quotes around texts in order.
        ChainEdit->setReadOnly(true);
        page(g);
        // The new element is appended to the text already shown; the line edit itself holds the
        // chain until the command is composed.
        connect(ChainAddFieldButton, &QToolButton::clicked, this,
                [this] { ChainEdit->setText(ChainWithIndex(ChainEdit->text(), ChainFieldEdit->text())); });
        connect(ChainAddTextButton, &QToolButton::clicked, this,
                [this] { ChainEdit->setText(ChainWithText(ChainEdit->text(), ChainTextEdit->text())); });
        connect(ChainClearButton, &QToolButton::clicked, ChainEdit, &QLineEdit::clear);
    }
    {
        auto *g = new QGridLayout;
        g->addWidget(Caption(38286), 0, 0);
        g->addWidget(CounterSetComboBox, 0, 1, 1, 2);
        g->addWidget(Caption(38280), 1, 0);
        g->addWidget(CounterIndexEdit, 1, 1);
        g->addWidget(CounterOptionGrid, 2, 0, 1, 3);
        page(g);
        connect(CounterSetComboBox, &QComboBox::activated, this, [this](int i) { LoadCounterSet(i + 1); });
    }
    {
        auto *g = new QGridLayout;
        g->addWidget(Value1Label, 0, 0);
        g->addWidget(Value1Edit, 0, 1);
        g->addWidget(Value1DimLabel, 0, 2);
        g->addWidget(Value2Label, 1, 0);
        g->addWidget(Value2Edit, 1, 1);
        g->addWidget(Value2DimLabel, 1, 2);
        page(g);
    }
    {
        auto *g = new QGridLayout;
        g->addWidget(OptionValueLabel, 0, 0);
        g->addWidget(OptionValueEdit, 0, 1);
        g->addWidget(OptionValueDimLabel, 0, 2);
        g->addWidget(OptionValueComboBox, 1, 0, 1, 3);
        page(g);
    }
    {
        // Number and NumberComment share this page, as they differ only in label, default and how
        // the entry is checked later.
        auto *g = new QGridLayout; // "N" and "n"
        g->addWidget(NumberLabel, 0, 0);
        g->addWidget(NumberEdit, 0, 1);
        g->addWidget(NumberDimLabel, 0, 2);
        page(g);
    }
    {
        auto *g = new QGridLayout;
        g->addWidget(OptionListLabel, 0, 0);
        g->addWidget(OptionListComboBox, 0, 1);
        page(g);
    }
    {
        auto *g = new QGridLayout;
        g->addWidget(PortLabel, 0, 0);
        g->addWidget(PortComboBox, 0, 1);
        g->addWidget(PortFunctionComboBox, 0, 2);
        // The items run from 1 to 8, so the index of the box plus 1 is the port.
        for (int p = 1; p <= 8; ++p)
            PortComboBox->addItem(QString::number(p));
        page(g);
    }
    // Both option grids behave alike. The handler captures its grid, which also decides later
    // which list of choices applies.
    for (QTableWidget *grid : {FontOptionGrid, CounterOptionGrid}) {
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setMinimumHeight(180);
        // Only a click on the value column opens a chooser; title and unit are for reading.
        connect(grid, &QTableWidget::cellClicked, this, [this, grid](int row, int col) {
            if (col == kValueColumn)
                OpenOptionChooser(grid, row);
        });
    }
    // The choosers float beside the option grids.
    OptionChooser->setParent(this);
    // The window flags have to follow setParent, which resets them. As popups, both choosers float
    // above the dialog and close on a click elsewhere.
    OptionChooser->setWindowFlags(Qt::Popup);
    // The text of the entry is handed on, not its position, because OptionCellFromChoice works
    // from the text.
    connect(OptionChooser, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ChooseOption(item->text()); });
    ReferencePointChooser->setParent(this);
    ReferencePointChooser->setWindowFlags(Qt::Popup);
    auto *points = new QGridLayout(ReferencePointChooser);
    for (int i = 1; i <= 9; ++i) {
        auto *b = new QPushButton(QString::number(i));
        b->setObjectName(QStringLiteral("ReferencePoint%1").arg(i));
        b->setFixedSize(32, 32);
        // Lays the numbers out in three rows of three: 1 to 3 on top, 5 in the middle at row 1 and
        // column 1, and 9 at the bottom right.
        points->addWidget(b, (i - 1) / 3, (i - 1) % 3);
        connect(b, &QPushButton::clicked, this, [this, i] { ChooseOption(QString::number(i)); });
    }
    PageControl->addTab(commands, QString());

    // ---- command sets ----
    auto *sets = new QWidget;
    auto *setGrid = new QGridLayout(sets);
    // One row of this table makes one line of the page. The box also tells InsertCommandSet which
    // kind of set is meant, so a new line needs a branch there.
    const struct {
        QLabel *label;
        QComboBox *box;
        QPushButton *button;
    } rows[] = {
        {LayoutSetLabel, Ludex_SetLayout_ComboBox, LayoutSetButton},
        {IOSetLabel, IO_Set_ComboBox, IOSetButton},
        {TextfieldSetLabel, Ludex_SetTextfield_ComboBox, TextfieldSetButton},
        {DemoSetLabel, DemoComboBox, DemoSetButton},
        {PrintJobSetLabel, Ludex_PrintJob_ComboBox, PrintJobSetButton},
    };
    int r = 0;
    for (const auto &row : rows) {
        setGrid->addWidget(row.button, r, 0);
        setGrid->addWidget(row.label, r, 1);
        setGrid->addWidget(row.box, r, 2);
        row.button->setText(QStringLiteral("<<<"));
        row.button->setAutoDefault(false);
        // The box pointer is copied into the handler, because the table is a local array that is
        // gone when the button is clicked.
        connect(row.button, &QPushButton::clicked, this, [this, box = row.box] { InsertCommandSet(box); });
        ++r;
    }
    setGrid->setColumnStretch(2, 1);
    // After the loop r is the first unused row; stretching it pushes the lines to the top of the
    // page.
    setGrid->setRowStretch(r, 1);
    PageControl->addTab(sets, QString());

    // ---- producing ----
    auto *produce = new QWidget;
    auto *pl = new QVBoxLayout(produce);
    auto *codes = new QHBoxLayout;
    codes->addWidget(ControlCodeLabel);
    codes->addWidget(ControlCodeComboBox, 1);
    pl->addLayout(codes);
    auto *outputBox = Named(new QGroupBox, "OutputGroupBox");
    auto *ol = new QGridLayout(outputBox);
    ol->addWidget(OutputFileRadio, 0, 0, 1, 2);
    ol->addWidget(OutputPrinterRadio, 1, 0, 1, 2);
    ol->addWidget(PrinterSetupButton, 2, 0);
    ol->addWidget(PrinterNameLabel, 2, 1);
    // Radio buttons exclude each other within one parent. The two group boxes therefore keep the
    // choice of output apart from the choice of source.
    OutputPrinterRadio->setChecked(true);
    pl->addWidget(outputBox);
    auto *sourceBox = Named(new QGroupBox, "SourceGroupBox");
    auto *sl = new QVBoxLayout(sourceBox);
    for (QWidget *w : std::initializer_list<QWidget *>{SourceEditorRadio, SourceTextListRadio, KeepLayoutCheckBox,
                                                        SingleJobsCheckBox})
        sl->addWidget(w);
    SourceEditorRadio->setChecked(true);
    pl->addWidget(sourceBox);
    pl->addWidget(OutputScriptButton, 0, Qt::AlignLeft);
    pl->addStretch(1);
    connect(OutputScriptButton, &QPushButton::clicked, this, [this] { OutputScriptButtonClick(); });
    // An empty answer means that the print dialog was cancelled, and the printer stays as it was.
    connect(PrinterSetupButton, &QPushButton::clicked, this, [this] {
        const QString chosen = AskPrinter(m_printer);
        if (!chosen.isEmpty())
            SetPrinterName(chosen);
    });
    PageControl->addTab(produce, QString());

    // ---- tools ----
    auto *toolsPage = new QWidget;
    auto *tl = new QVBoxLayout(toolsPage);
    tl->addWidget(LoadFileButton, 0, Qt::AlignLeft);
    // The first eight columns take one byte each, and the last one shows the characters and gets
    // the remaining width.
    HexGrid->setHorizontalHeaderLabels({"0", "1", "2", "3", "4", "5", "6", "7", "8"});
    HexGrid->verticalHeader()->hide();
    HexGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HexGrid->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (int c = 0; c < 8; ++c)
        HexGrid->setColumnWidth(c, 34);
    HexGrid->horizontalHeader()->setStretchLastSection(true);
    tl->addWidget(HexGrid, 1);
    connect(LoadFileButton, &QPushButton::clicked, this, [this] { LoadHexFile(); });
    PageControl->addTab(toolsPage, QString());

    // In a dialog a push button is auto-default unless told otherwise, and Enter in one of the
    // edit fields could then set off an output or an insert.
    for (QPushButton *b : {CopyCMDToScriptMemoButton, OutputScriptButton, PrinterSetupButton, LoadFileButton, CloseButton})
        b->setAutoDefault(false);

    // The handlers ask for files and printers through these function members and not directly. The
    // titles are read at the time of the call and so follow the current language.
    AskSaveFileName = [this] { return QFileDialog::getSaveFileName(this, OutputFileRadio->text()); };
    AskOpenFileName = [this] { return QFileDialog::getOpenFileName(this, LoadFileButton->text()); };
    // Gives the name of the chosen printer, or an empty string on cancel. Only the name is carried
    // over; other settings made in the print dialog end with the local QPrinter.
    AskPrinter = [this](const QString &current) {
        QPrinter printer;
        if (!current.isEmpty())
            printer.setPrinterName(current);
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted ? printer.printerName() : QString();
    };
    // The printer of the current job comes first; without a job, or with a job that names none,
    // the system's default printer is taken.
    SetPrinterName(CurrentJob && !CurrentJob->PrinterName.isEmpty() ? CurrentJob->PrinterName
                                                                    : QPrinterInfo::defaultPrinterName());
    resize(980, 640);
    Translate();
}

TPrinterScriptEditorDlg::~TPrinterScriptEditorDlg() = default;

// Makes a label without text and notes its text number. Translate writes the text of every noted
// label, so captions have to be made before the Translate call that ends the constructor.
QLabel *TPrinterScriptEditorDlg::Caption(int text)
{
    auto *label = new QLabel;
    m_captions.emplace_back(label, text);
    return label;
}

// Keeps the member and the label in step. Translate calls it with the unchanged name just to renew
// the words in front of it.
void TPrinterScriptEditorDlg::SetPrinterName(const QString &name)
{
    m_printer = name;
    PrinterNameLabel->setText(m_store.GetText(38231) + QLatin1Char(' ') + name);
}

// Sets every text anew and is meant to be called repeatedly: by the constructor, by
// LoadFromOptions and through m_translation. The boxes keep their chosen position, but the tree is
// rebuilt and loses its selection and expanded sections, while m_template and the panel stay.
void TPrinterScriptEditorDlg::Translate()
{
    setWindowTitle(m_store.GetText(38200));
    CopyCMDToScriptMemoButton->setText(m_store.GetText(38201));
    OutputScriptButton->setText(m_store.GetText(38202));
    PrinterSetupButton->setText(m_store.GetText(38203));
    LoadFileButton->setText(m_store.GetText(38204));
    CloseButton->setText(m_store.GetText(38210));
    // The four tabs take the numbers 38220 to 38223 in the order in which the constructor added
    // them.
    for (int t = 0; t < 4; ++t)
        PageControl->setTabText(t, m_store.GetText(38220 + t));
    // The group boxes have no members of their own and are found by name. The names have to match
    // those given in the constructor, since the result is used without a check for null.
    findChild<QGroupBox *>(QStringLiteral("OutputGroupBox"))->setTitle(m_store.GetText(38225));
    findChild<QGroupBox *>(QStringLiteral("SourceGroupBox"))->setTitle(m_store.GetText(38226));
    ControlCodeLabel->setText(m_store.GetText(38230));
    // The order of the items carries meaning: OutputScriptButtonClick takes position 1 as the
    // caret framing.
    SetItems(ControlCodeComboBox, {m_store.GetText(38232), m_store.GetText(38233)});
    // These five items have to stay in the order of kLayoutSets, which is indexed by the position
    // in the box.
    SetItems(Ludex_SetLayout_ComboBox, {m_store.GetText(38235), m_store.GetText(38236), m_store.GetText(38237),
                                        m_store.GetText(38238), m_store.GetText(38239)});
    SetItems(Ludex_SetTextfield_ComboBox, {m_store.GetText(38245), m_store.GetText(38246)});
    SetItems(Ludex_PrintJob_ComboBox, {m_store.GetText(38250), m_store.GetText(38251)});
    // Two items in the order of kIOSets.
    SetItems(IO_Set_ComboBox, {m_store.GetText(38255), m_store.GetText(38256)});
    LayoutSetLabel->setText(m_store.GetText(38265));
    IOSetLabel->setText(m_store.GetText(38266));
    TextfieldSetLabel->setText(m_store.GetText(38267));
    DemoSetLabel->setText(m_store.GetText(38268));
    PrintJobSetLabel->setText(m_store.GetText(38269));
    OutputFileRadio->setText(m_store.GetText(38275));
    OutputPrinterRadio->setText(m_store.GetText(38276));
    SourceEditorRadio->setText(m_store.GetText(38277));
    SourceTextListRadio->setText(m_store.GetText(38278));
    KeepLayoutCheckBox->setText(m_store.GetText(38279));
    SingleJobsCheckBox->setText(m_store.GetText(38285));
    if (m_demos.empty())
        SetItems(DemoComboBox, {m_store.GetText(38290)});
    for (const auto &[label, number] : m_captions)
        label->setText(m_store.GetText(number));
    for (QTableWidget *grid : {FontOptionGrid, CounterOptionGrid})
        grid->setHorizontalHeaderLabels({m_store.GetText(38287), m_store.GetText(38288), m_store.GetText(38289)});
    SetPrinterName(m_printer);
    BuildCommandTree();
}

// Opens the catalogue and reads the demo list, then fills everything that depends on them. Both
// come before Translate, which builds the tree from the catalogue and looks at m_demos to decide
// about the demo box. ProgramFolder takes the place of the usual program folder when it is set.
void TPrinterScriptEditorDlg::LoadFromOptions()
{
    // The result can be ignored: a closed catalogue counts 0 sections and sets, so the tree and
    // the boxes merely stay empty.
    m_catalogue.Open(ProgramFolder.isEmpty() ? ProgramDir() : ProgramFolder);
    m_demos = TScriptCatalogue::Demos(ProgramFolder.isEmpty() ? ProgramDir() : ProgramFolder);
    if (!m_demos.empty()) {
        QStringList titles;
        for (const TScriptDemo &d : m_demos)
            titles << d.Title;
        SetItems(DemoComboBox, titles);
    }
    Translate();
    FontSetComboBox->clear();
    FontSetComboBox->addItems(m_catalogue.FontSetNames());
    CounterSetComboBox->clear();
    CounterSetComboBox->addItems(m_catalogue.CounterSetNames());
    // The first entry of each box is the current one after filling, so set 1 is loaded to match.
    // With a closed catalogue this gives an empty grid and the default index.
    LoadFontSet(1);
    LoadCounterSet(1);
    ShowPanel(ScriptPanel::None);
}

// Builds three levels: root, sections and commands. The items hold nothing but their titles, and
// CMDTreeClick finds the command again through them, so a command needs a title of its own within
// its section to be reached.
void TPrinterScriptEditorDlg::BuildCommandTree()
{
    CMDTree->clear();
    // Passing the tree or an item as parent adds the new item to it and gives it the ownership;
    // clear then deletes them all.
    auto *root = new QTreeWidgetItem(CMDTree, {m_store.GetText(38291)});
    for (int s = 1; s <= m_catalogue.SectionCount(); ++s) {
        auto *section = new QTreeWidgetItem(root, {m_catalogue.SectionTitle(s)});
        for (int j = 1; j <= m_catalogue.CommandCount(s); ++j)
            new QTreeWidgetItem(section, {m_catalogue.Value(s, j, QStringLiteral("_CMD_Title"))});
    }
    root->setExpanded(true);
}

// Reads a key of the command chosen last. CMDTreeClick has to set m_section and m_command before
// this gives anything but defaults for it.
QString TPrinterScriptEditorDlg::Value(const QString &suffix, const QString &defaultValue) const
{
    return m_catalogue.Value(m_section, m_command, suffix, defaultValue);
}

// Maps the panel to its page in the order of the constructor's page calls. The enum value cannot
// serve as the page number: Number and NumberComment share page 6, so OptionList, with the enum
// value 8, is on page 7 and Port, with 9, on page 8.
void TPrinterScriptEditorDlg::ShowPanel(ScriptPanel panel)
{
    m_panel = panel;
    int page = 0;
    switch (panel) {
    case ScriptPanel::None: page = 0; break;
    case ScriptPanel::FontSet: page = 1; break;
    case ScriptPanel::Chain: page = 2; break;
    case ScriptPanel::Counter: page = 3; break;
    case ScriptPanel::TwoValues: page = 4; break;
    case ScriptPanel::OptionValue: page = 5; break;
    case ScriptPanel::Number:
    case ScriptPanel::NumberComment: page = 6; break;
    case ScriptPanel::OptionList: page = 7; break;
    case ScriptPanel::Port: page = 8; break;
    }
    Panels->setCurrentIndex(page);
}

// Clears the old command first, then looks up the new one, fills the fields of its panel and shows
// the panel last. A click on the root or a section normally finds no command and leaves the empty
// page, with nothing for the copy button to insert.
void TPrinterScriptEditorDlg::CMDTreeClick(QTreeWidgetItem *item)
{
    // m_showing keeps a second call out while the fields are being filled. Each way out below has
    // to set it back, or the tree would no longer react.
    if (m_showing || !item)
        return;
    m_showing = true;
    ShowPanel(ScriptPanel::None);
    m_template.clear();
    CommentLabel->clear();
    // The root item has no parent; an empty title is looked up for it.
    const QString parent = item->parent() ? item->parent()->text(0) : QString();
    // Find leaves its outputs alone when nothing matches, so the numbers of the previous command
    // are reset here by hand.
    if (!m_catalogue.Find(parent, item->text(0), &m_section, &m_command)) {
        m_section = m_command = 0;
        m_showing = false;
        return;
    }
    CommentLabel->setText(Value(QStringLiteral("_CMD_Comment")));
    m_template = Value(QStringLiteral("_CMD"));
    const ScriptPanel panel = PanelForTemplate(m_template);
    // The lists end in "#", and skipping empty parts avoids a blank last entry: "ein#aus#" gives
    // two items. The matching code lists are split the same way when the line is composed, so
    // equal positions belong together.
    auto splitOptions = [](const QString &s) { return s.split(QLatin1Char('#'), Qt::SkipEmptyParts); };
    switch (panel) {
    // Loads the set shown in the box again, which puts the option rows back to the catalogue's
    // values. An empty box has index -1, which would give 0, so the lower limit of 1 applies.
    case ScriptPanel::FontSet: LoadFontSet(std::max(1, FontSetComboBox->currentIndex() + 1)); break;
    case ScriptPanel::Counter: LoadCounterSet(std::max(1, CounterSetComboBox->currentIndex() + 1)); break;
    case ScriptPanel::TwoValues:
        Value1Label->setText(Value(QStringLiteral("_Option_1_Title")));
        Value1DimLabel->setText(Value(QStringLiteral("_Option_1_Dim")));
        Value2Label->setText(Value(QStringLiteral("_Option_2_Title")));
        Value2DimLabel->setText(Value(QStringLiteral("_Option_2_Dim")));
        Value2Edit->setText(Value(QStringLiteral("_Value_Str")));
        // A command without a title for the second value hides that field. Its text from
        // "_Value_Str" stays in it nevertheless and goes into the line as the second value, so a
        // command can bring a fixed ending.
        Value2Label->setVisible(!Value2Label->text().isEmpty());
        Value2Edit->setVisible(!Value2Label->text().isEmpty());
        break;
    case ScriptPanel::OptionValue:
        OptionValueLabel->setText(Value(QStringLiteral("_V_Title")));
        OptionValueEdit->setText(Value(QStringLiteral("_V_Text")));
        OptionValueDimLabel->setText(Value(QStringLiteral("_V_Dim")));
        OptionValueComboBox->clear();
        OptionValueComboBox->addItems(splitOptions(Value(QStringLiteral("_CMD_S_Options"))));
        break;
    case ScriptPanel::Number:
        NumberLabel->setText(Value(QStringLiteral("_CMD_Title")) + QLatin1Char(':'));
        NumberDimLabel->setText(Value(QStringLiteral("_CMD_Dim")));
        // Without a default in the catalogue the field starts with 100.
        NumberEdit->setText(Value(QStringLiteral("_CMD_N_Default"), QStringLiteral("100")));
        break;
    case ScriptPanel::NumberComment:
        NumberLabel->setText(Value(QStringLiteral("_CMD_Comment_n")));
        NumberDimLabel->clear();
        NumberEdit->setText(Value(QStringLiteral("_CMD_n_Default"), QStringLiteral("100")));
        break;
    case ScriptPanel::OptionList:
        OptionListLabel->setText(Value(QStringLiteral("_CMD_Comment_S")));
        OptionListComboBox->clear();
        OptionListComboBox->addItems(splitOptions(Value(QStringLiteral("_CMD_S_Options"))));
        break;
    case ScriptPanel::Port:
        PortLabel->setText(Value(QStringLiteral("_CMD_Comment_P")));
        PortFunctionComboBox->clear();
        PortFunctionComboBox->addItems(splitOptions(Value(QStringLiteral("_CMD_P_Options"))));
        break;
    // Chain and None load nothing, so a chain entered earlier is still there when the panel comes
    // up again.
    default: break;
    }
    ShowPanel(panel);
    m_showing = false;
}

// m_fontSet is kept for its template and set number, which ComposeFontLine needs. Changes made in
// the grid are not written back to it; they are read from the grid when the line is composed.
void TPrinterScriptEditorDlg::LoadFontSet(int k)
{
    m_fontSet = m_catalogue.FontSet(k);
    FontComboBox->clear();
    FontComboBox->addItems(m_fontSet.Fonts);
    FieldIndexEdit->setText(m_fontSet.IndexDefault);
    FieldIndexDimLabel->setText(m_fontSet.IndexDim);
    FillOptionGrid(FontOptionGrid, m_fontSet.Options);
}

// Works like LoadFontSet, but a counter set has no list of fonts to fill.
void TPrinterScriptEditorDlg::LoadCounterSet(int k)
{
    m_counterSet = m_catalogue.CounterSet(k);
    CounterIndexEdit->setText(m_counterSet.IndexDefault);
    FillOptionGrid(CounterOptionGrid, m_counterSet.Options);
}

// Gives every row all three cells, on which GridOptions and the chooser rely when they use the
// items without a check. The table owns the items and deletes those that setItem replaces.
void TPrinterScriptEditorDlg::FillOptionGrid(QTableWidget *grid, const std::vector<TScriptOption> &options)
{
    grid->setRowCount(int(options.size()));
    for (int r = 0; r < int(options.size()); ++r) {
        const TScriptOption &o = options[std::size_t(r)];
        auto *title = new QTableWidgetItem(o.Title);
        title->setFlags(title->flags() & ~Qt::ItemIsEditable);
        // The code goes along unseen with the title and is read back by GridOptions,
        // OpenOptionChooser and ChooseOption.
        title->setData(kCodeRole, o.Code);
        auto *unit = new QTableWidgetItem(o.Unit);
        unit->setFlags(unit->flags() & ~Qt::ItemIsEditable);
        auto *value = new QTableWidgetItem(o.Value);
        // The same code can have choices in one grid and none in the other, so the grid decides
        // which list is asked.
        const bool chooser = grid == FontOptionGrid ? !OptionChoices(o.Code).isEmpty()
                                                    : !CounterOptionChoices(o.Code).isEmpty();
        // Cells with a chooser are set through it only.
        if (chooser)
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, kTitleColumn, title);
        grid->setItem(r, kValueColumn, value);
        grid->setItem(r, kUnitColumn, unit);
    }
    grid->resizeColumnToContents(kTitleColumn);
}

// Reads the rows back as they now stand, with the values the user has changed, in the form that
// the compose functions take.
std::vector<TScriptOption> TPrinterScriptEditorDlg::GridOptions(const QTableWidget *grid) const
{
    std::vector<TScriptOption> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        TScriptOption o;
        o.Title = grid->item(r, kTitleColumn)->text();
        o.Code = grid->item(r, kTitleColumn)->data(kCodeRole).toString();
        o.Value = grid->item(r, kValueColumn)->text();
        o.Unit = grid->item(r, kUnitColumn)->text();
        rows.push_back(o);
    }
    return rows;
}

// Offers the choices for one cell and remembers which cell it was; ChooseOption then writes the
// answer to it. The popup does not block, so the cell has to be kept in members.
void TPrinterScriptEditorDlg::OpenOptionChooser(QTableWidget *grid, int row)
{
    const QString code = grid->item(row, kTitleColumn)->data(kCodeRole).toString();
    const QStringList choices = grid == FontOptionGrid ? OptionChoices(code) : CounterOptionChoices(code);
    // Without choices the value is free text, and the click starts editing in the cell.
    if (choices.isEmpty()) {
        grid->editItem(grid->item(row, kValueColumn));
        return;
    }
    m_chooserGrid = grid;
    m_chooserRow = row;
    // visualItemRect counts from the viewport of the table, not from the table with its header, so
    // the viewport has to do the conversion. The chooser opens at the upper right corner of the
    // cell.
    const QRect cell = grid->visualItemRect(grid->item(row, kValueColumn));
    const QPoint at = grid->viewport()->mapToGlobal(QPoint(cell.right(), cell.top()));
    // This code is picked from the block of nine buttons, whose order mirrors a position, instead
    // of from the list.
    if (code == QLatin1String("dp") && grid == FontOptionGrid) {
        ReferencePointChooser->move(at);
        ReferencePointChooser->show();
        return;
    }
    OptionChooser->clear();
    OptionChooser->addItems(choices);
    // Preset from the cell.
    const QString cellText = grid->item(row, kValueColumn)->text();
    // The choices are turned into their cell form before comparing, because the cell does not hold
    // the words of the list: the cell "90" belongs to the choice "90°".
    for (int i = 0; i < choices.size(); ++i)
        if (OptionCellFromChoice(code, choices[i]) == cellText)
            OptionChooser->setCurrentRow(i);
    // At least 160 wide and at most 240 high; longer lists scroll. Four entries of 18 pixels need
    // 4 * 19 + 6 = 82, while the 20 entries of "awah" would need 386 and are held at 240.
    OptionChooser->resize(std::max(160, OptionChooser->sizeHintForColumn(0) + 24),
                          std::min(240, int(choices.size()) * (OptionChooser->sizeHintForRow(0) + 1) + 6));
    OptionChooser->move(at);
    OptionChooser->show();
}

// Takes the answer of either chooser, so both are hidden without asking which one was open.
void TPrinterScriptEditorDlg::ChooseOption(const QString &choice)
{
    OptionChooser->hide();
    ReferencePointChooser->hide();
    // The grid may have been refilled with fewer rows since the chooser was opened, so the row is
    // checked once more.
    if (!m_chooserGrid || m_chooserRow < 0 || m_chooserRow >= m_chooserGrid->rowCount())
        return;
    const QString code = m_chooserGrid->item(m_chooserRow, kTitleColumn)->data(kCodeRole).toString();
    m_chooserGrid->item(m_chooserRow, kValueColumn)->setText(OptionCellFromChoice(code, choice));
    // Forgets the cell, so that a further answer changes nothing until a chooser is opened again.
    m_chooserGrid = nullptr;
    m_chooserRow = -1;
}

// Puts the lines into the script and sets the caret behind them, so that the next insert follows
// on. With the lines A and B and the caret in A, inserting X gives X, A, B with the caret on A;
// inserting Y next gives X, Y, A, B.
void TPrinterScriptEditorDlg::InsertLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const QString text = ScriptMemo->toPlainText();
    // Splitting an empty text would give one empty line, which would remain as a blank line after
    // the inserted ones.
    QStringList all = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    // The caret is read before setPlainText, which moves it to the start and also clears the undo
    // history.
    const QTextCursor caret = ScriptMemo->textCursor();
    // Before the caret line; a caret at the end of a last line that has
    // text appends, so that repeated inserts follow each other.
    int at = std::clamp(caret.blockNumber(), 0, int(all.size()));
    if (caret.atEnd() && !all.isEmpty() && !all.last().isEmpty())
        at = int(all.size());
    // Counting the position up along with i keeps the lines in their order.
    for (int i = 0; i < lines.size(); ++i)
        all.insert(at + i, lines[i]);
    ScriptMemo->setPlainText(all.join(QLatin1Char('\n')));
    const int next = at + int(lines.size());
    QTextCursor c(ScriptMemo->document());
    // If lines follow, the caret goes to the start of the first of them. Otherwise it goes to the
    // end of the text, where the next insert appends.
    if (next < all.size())
        c = QTextCursor(ScriptMemo->document()->findBlockByNumber(next));
    else
        c.movePosition(QTextCursor::End);
    ScriptMemo->setTextCursor(c);
}

// Builds one line from the current template and the fields of its panel. Font templates and
// counter panels are composed from their grids; everything else goes through ComposeCommand with a
// TScriptEntry.
void TPrinterScriptEditorDlg::CopyCMDToScriptMemoButtonClick()
{
    if (m_template.isEmpty())
        return;
    QString line;
    if (m_template.contains(QStringLiteral("AM"))) {
        // The box shows the full name of the font, but the line needs only the number in it, its
        // second word.
        line = ComposeFontLine(m_fontSet, FieldIndexEdit->text(), TScriptCatalogue::NumberOfName(FontComboBox->currentText()),
                               GridOptions(FontOptionGrid));
    } else if (m_panel == ScriptPanel::Counter) {
        const std::vector<TScriptOption> rows = GridOptions(CounterOptionGrid);
        // Gives the position of the cell's text among the choices. A text that is not among them,
        // such as a plain value from the catalogue, counts as 0, and so does a missing row.
        auto indexOf = [&rows](const char *code) {
            for (const TScriptOption &o : rows)
                if (o.Code == QLatin1String(code))
                    return std::max<int>(0, CounterOptionChoices(o.Code).indexOf(o.Value));
            return 0;
        };
        line = ComposeCounterLine(m_counterSet, CounterIndexEdit->text(), indexOf("t"), indexOf("m"), rows);
    } else {
        // The fields of all panels are collected, even of those not shown; the template decides
        // which of them are used.
        TScriptEntry e;
        e.Value1 = Value1Edit->text();
        e.Value2 = Value2Edit->text();
        e.OptionValue = OptionValueEdit->text();
        // Two panels have a list of options but the entry has one index, so it is taken from the
        // box of the panel on show.
        e.OptionIndex = m_panel == ScriptPanel::OptionValue ? OptionValueComboBox->currentIndex()
                                                            : OptionListComboBox->currentIndex();
        e.Number = NumberEdit->text();
        // The codes stand in the same order as the options shown, so the index of the box picks
        // the code as well.
        e.OptionCodes = Value(QStringLiteral("_CMD_S_Parameter")).split(QLatin1Char('#'), Qt::SkipEmptyParts);
        e.Port = PortComboBox->currentIndex() + 1;
        // With nothing chosen the index is -1 and value gives an empty code; ComposeFCommand then
        // leaves all eight ports at "-".
        e.PortCode = Value(QStringLiteral("_CMD_P_Parameter"))
                         .split(QLatin1Char('#'), Qt::SkipEmptyParts)
                         .value(PortFunctionComboBox->currentIndex());
        e.ChainIndex = ChainIndexEdit->text();
        e.Chain = ChainEdit->text();
        QString error;
        const std::optional<QString> composed = ComposeCommand(m_template, e, m_store, &error);
        // No value means that the entry was refused, and the message tells why. The script and the
        // fields stay as they are for another try.
        if (!composed) {
            ShowWarning(error, m_store.GetText(38295));
            return;
        }
        line = *composed;
    }
    if (!line.isEmpty())
        InsertLines({line});
}

// The box tells which kind of set to insert. A demo is read from its file and needs no job; the
// other sets are made from the current job and do nothing without one.
void TPrinterScriptEditorDlg::InsertCommandSet(QComboBox *box)
{
    const int i = box->currentIndex();
    if (box == DemoComboBox) {
        if (i < 0 || i >= int(m_demos.size()))
            return;
        const QString &file = m_demos[std::size_t(i)].File;
        const TUserFileRead read = ReadUserFile(file, kScriptFileMaxBytes);
        if (!read) {
            ShowError(UserFileRefusalText(file, read, kScriptFileMaxBytes));
            return;
        }
        // Splits at the line feed and then takes off the carriage return, so both kinds of line
        // ends work. "A\r\nB\r\n" gives A, B and an empty part after the last line end, which is
        // removed below.
        QStringList lines = FromAnsi(read.Bytes).split(QLatin1Char('\n'));
        for (QString &l : lines)
            if (l.endsWith(QLatin1Char('\r')))
                l.chop(1);
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        InsertLines(lines);
        return;
    }
    if (!CurrentJob)
        return;
    const TBMJob &job = *CurrentJob;
    QString error;
    std::optional<QStringList> lines;
    // The limits match the lengths of kLayoutSets and kIOSets and also keep out -1, the index of a
    // box without a choice.
    if (box == Ludex_SetLayout_ComboBox && i >= 0 && i < 5)
        lines = CommandSetLines(kLayoutSets[i], job, CountPlatesAcross(job), m_store, &error);
    else if (box == IO_Set_ComboBox && i >= 0 && i < 2)
        lines = CommandSetLines(kIOSets[i], job, 1, m_store, &error);
    else if (box == Ludex_SetTextfield_ComboBox)
        lines = i == 0 ? TPrinterScript::FixedTextFieldLines(job) : TPrinterScript::VariableFieldLines(job);
    else if (box == Ludex_PrintJob_ComboBox)
        lines = TPrinterScript::SheetFieldLines(job, i == 1, SheetMatrix.CopiesAcross, SheetMatrix.ColumnGap, m_store,
                                                &error);
    // No lines means that the set could not be made or that no branch applied. A message is shown
    // only if one was given.
    if (!lines) {
        if (!error.isEmpty())
            ShowError(error, m_store.GetText(38295));
        return;
    }
    InsertLines(*lines);
}

// Collects the settings of the page into a TScriptProduction and leaves the work to ProduceScript.
void TPrinterScriptEditorDlg::OutputScriptButtonClick()
{
    TScriptProduction p;
    const QString text = ScriptMemo->toPlainText();
    // An empty editor gives no lines at all, not a single empty one.
    p.EditorLines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    p.Framing = ControlCodeComboBox->currentIndex() == 1 ? ScriptFraming::Caret : ScriptFraming::SohEtb;
    p.ToFile = OutputFileRadio->isChecked();
    // The file is asked for before anything is produced, so a cancelled dialog ends the action
    // without a trace.
    if (p.ToFile) {
        p.FileName = AskSaveFileName();
        if (p.FileName.isEmpty())
            return;
    }
    p.PrinterName = m_printer;
    p.FromTextList = SourceTextListRadio->isChecked();
    // Both boxes are passed on as ticked, whatever the source; ProduceScript looks at them only
    // when the lines come from the text list.
    p.KeepEditorLayout = KeepLayoutCheckBox->isChecked();
    p.SingleJobs = SingleJobsCheckBox->isChecked();
    QString error;
    // A failure with an empty message comes from the raw output, and a second box for it is
    // avoided.
    if (!ProduceScript(m_script, p, m_store, &error) && !error.isEmpty())
        ShowError(error, m_store.GetText(38295));
}

// Replaces the contents of the hex grid with the chosen file. If the dialog is cancelled or the
// file refused, the grid keeps what it showed.
void TPrinterScriptEditorDlg::LoadHexFile()
{
    const QString name = AskOpenFileName();
    if (name.isEmpty())
        return;
    const TUserFileRead read = ReadUserFile(name, kHexFileMaxBytes);
    if (!read) {
        ShowError(UserFileRefusalText(name, read, kHexFileMaxBytes));
        return;
    }
    const std::vector<THexRow> rows = HexRows(read.Bytes);
    HexGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        // The last row can have fewer than eight bytes. value then gives empty strings, so the
        // remaining cells are set too and do not keep the bytes of a file loaded earlier.
        for (int c = 0; c < 8; ++c)
            HexGrid->setItem(r, c, new QTableWidgetItem(rows[std::size_t(r)].Hex.value(c)));
        HexGrid->setItem(r, 8, new QTableWidgetItem(rows[std::size_t(r)].Text));
    }
}

// Swaps the caret line with its neighbour, above for -1 and below for 1. At the first or last line
// nothing happens. The caret moves with the line, so repeated clicks carry it further.
void TPrinterScriptEditorDlg::MoveLine(int delta)
{
    QStringList all = ScriptMemo->toPlainText().split(QLatin1Char('\n'));
    const int at = ScriptMemo->textCursor().blockNumber();
    const int to = at + delta;
    if (to < 0 || to >= all.size() || at >= all.size())
        return;
    all.swapItemsAt(at, to);
    // setPlainText puts the caret at the start, which is why it is set to the moved line
    // afterwards.
    ScriptMemo->setPlainText(all.join(QLatin1Char('\n')));
    ScriptMemo->setTextCursor(QTextCursor(ScriptMemo->document()->findBlockByNumber(to)));
}

void TPrinterScriptEditorDlg::DeleteLine()
{
    if (ScriptMemo->toPlainText().isEmpty())
        return;
    QStringList all = ScriptMemo->toPlainText().split(QLatin1Char('\n'));
    const int at = ScriptMemo->textCursor().blockNumber();
    if (at >= all.size())
        return;
    all.removeAt(at);
    ScriptMemo->setPlainText(all.join(QLatin1Char('\n')));
    ScriptMemo->setTextCursor(
        QTextCursor(ScriptMemo->document()->findBlockByNumber(std::min(at, int(all.size()) - 1))));
}

} // namespace lx
