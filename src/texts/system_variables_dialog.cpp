/*
 * Runs the window in which a line of variable fields is put together: lists for kind, sub-type and
 * format, a page of parameters, and a grid with the cells' fields in row 1 and their expansions in
 * row 0. Between user actions one TBuilderState holds the truth. A builder step first copies the
 * controls into it with ReadControls, then changes it, then writes it back with ShowState;
 * SetupPanels runs in between where the kind or sub-type may have changed. The flag m_showing
 * keeps signals raised by that writing from starting handlers. Execute opens through Begin, shows
 * the window and hands out the line that accept left in m_result.
 */
#include "texts/system_variables_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"
#include "texts/text_list_model.h"
#include "texts/variable_fields.h"

namespace lx {

namespace {

// Pages of the kind panels.
enum Page { EmptyPage, CounterPage, TextPage, ColumnPage, AlphaPage, GlobalPage, ConditionPage, VarPage, CellPage };

// The result is used as an index into KindPanels, so the enum must keep the order in which the
// constructor adds the pages: the empty one first, then counter, text, column and so on to the
// cell counter.
int PageOfKind(int kind)
{
    switch (kind) {
    // These three kinds share the start, end and step edits, so they share a page; SetupPanels
    // shows the prefix and suffix or the digits panel on it as the kind needs.
    case SysVarKind::Counter:
    case SysVarKind::CombinedCounter:
    case SysVarKind::FormattedCounter: return CounterPage;
    case SysVarKind::Text: return TextPage;
    case SysVarKind::TableColumn: return ColumnPage;
    case SysVarKind::AlphaNumeric: return AlphaPage;
    case SysVarKind::GlobalCounter: return GlobalPage;
    case SysVarKind::ConditionCounter: return ConditionPage;
    case SysVarKind::ProgramVariable: return VarPage;
    case SysVarKind::CellCounter: return CellPage;
    // Date, time, standard and page counter have no parameters of their own beside the lists, and
    // so get the empty page.
    default: return EmptyPage;
    }
}

// The items run without gaps, so an item's index is its number minus from. Hours and minutes start
// at 0 and index equals value; days and months start at 1, which is why ShowState subtracts 1 and
// ReadControls adds it again.
QComboBox *NumberCombo(const char *name, int from, int to)
{
    auto *box = Named(new QComboBox, name);
    for (int i = from; i <= to; ++i)
        box->addItem(PadNumber(i, 2));
    return box;
}

// Refills a list without raising currentRowChanged, so a refill is not taken for a choice by the
// user. An empty item list hides the widget, and a current outside the items leaves no row
// selected.
void SetList(QListWidget *list, const QStringList &items, int current)
{
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
    list->setVisible(!items.isEmpty());
    if (current >= 0 && current < list->count())
        list->setCurrentRow(current);
}

// setText moves the cursor to the end and drops the undo history even for equal text. Since
// ShowState runs after each step, the comparison keeps both in edits whose text did not change.
void SetEdit(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// The widgets are made without a parent, in the order of their declaration; the layouts built
// below take them in and give them one, which then owns them. The handlers are connected before
// the first filling, so that filling already relies on m_showing and the signal blockers.
TSysVarConfigDlg::TSysVarConfigDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , SystemVarGrid(Named(new QTableWidget(2, SysVarCellCount), "SystemVarGrid"))
    , SystemVarListBox(Named(new QListWidget, "SystemVarListBox"))
    , TypesListBox(Named(new QListWidget, "TypesListBox"))
    , FormatListBox(Named(new QListWidget, "FormatListBox"))
    , KindPanels(Named(new QStackedWidget, "KindPanels"))
    , OutputLabel(Named(new QLabel, "OutputLabel"))
    , PreviewStrLabel(Named(new QLabel, "PreviewStrLabel"))
    , AddToSystemVarButton(Named(new QPushButton(QStringLiteral("\u2193")), "AddToSystemVarButton"))
    , InsertColButton(Named(new QPushButton(QStringLiteral("+|")), "InsertColButton"))
    , DeleteColButton(Named(new QPushButton(QStringLiteral("-|")), "DeleteColButton"))
    , AddSepButton(Named(new QPushButton(QStringLiteral("+.")), "AddSepButton"))
    , DeleteSepButton(Named(new QPushButton(QStringLiteral("-.")), "DeleteSepButton"))
    , SeparatorEdit(Named(new QLineEdit, "SeparatorEdit"))
    , DeleteAllButton(Named(new QPushButton(QStringLiteral("\u2715")), "DeleteAllButton"))
    , DayIncCheck(Named(new QCheckBox, "DayIncCheck"))
    , DayIncEdit(Named(new QLineEdit(QStringLiteral("0")), "DayIncEdit"))
    , DayLabel(Named(new QLabel, "DayLabel"))
    , UseTotalPrintedCheckBox(Named(new QCheckBox, "UseTotalPrintedCheckBox"))
    , UseNoCounterLimitCheckBox(Named(new QCheckBox, "UseNoCounterLimitCheckBox"))
    , CountCopiesCheckBox(Named(new QCheckBox, "CountCopiesCheckBox"))
    , CopyLabel(Named(new QLabel, "CopyLabel"))
    , NoOfCopiesEdit(Named(new QLineEdit(QStringLiteral("1")), "NoOfCopiesEdit"))
    , SortPrintOutputCheck(Named(new QCheckBox, "SortPrintOutputCheck"))
    , CounterPanel(Named(new QWidget, "CounterPanel"))
    , StartValueEdit(Named(new QLineEdit, "StartValueEdit"))
    , EndValueEdit(Named(new QLineEdit, "EndValueEdit"))
    , StepSizeEdit(Named(new QLineEdit, "StepSizeEdit"))
    , CombinedCounterPanel(Named(new QWidget, "CombinedCounterPanel"))
    , PraefixEdit(Named(new QLineEdit, "PraefixEdit"))
    , SuffixEdit(Named(new QLineEdit, "SuffixEdit"))
    , FormatedCounterPanel(Named(new QWidget, "FormatedCounterPanel"))
    , DigitsEdit(Named(new QLineEdit, "DigitsEdit"))
    , TextEdit(Named(new QLineEdit, "TextEdit"))
    , TlColNoEdit(Named(new QLineEdit, "TlColNoEdit"))
    , FixedRowEdit(Named(new QLineEdit, "FixedRowEdit"))
    , UseFixedRowNoCheckBox(Named(new QCheckBox, "UseFixedRowNoCheckBox"))
    , ANStartValEdit(Named(new QLineEdit, "ANStartValEdit"))
    , GlobalCounterListBox(Named(new QListWidget, "GlobalCounterListBox"))
    , CounterNoEdit(Named(new QLineEdit, "CounterNoEdit"))
    , HourComboBox(NumberCombo("HourComboBox", 0, 23))
    , MinComboBox(NumberCombo("MinComboBox", 0, 59))
    , DayOfWeekComboBox(Named(new QComboBox, "DayOfWeekComboBox"))
    , DayComboBox(NumberCombo("DayComboBox", 1, 31))
    , MonthComboBox(NumberCombo("MonthComboBox", 1, 12))
    , YearComboBox(Named(new QComboBox, "YearComboBox"))
    , ResetValEdit(Named(new QLineEdit, "ResetValEdit"))
    , ConStartValueEdit(Named(new QLineEdit, "ConStartValueEdit"))
    , ConStepSizeEdit(Named(new QLineEdit, "ConStepSizeEdit"))
    , VarNameListBox(Named(new QListWidget, "VarNameListBox"))
    , CellCounterValEdit(Named(new QLineEdit, "CellCounterValEdit"))
    , OkButton(Named(new QPushButton, "OkButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::SysVarConfigDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("SysVarConfigDlg"));
    // The year is taken once, when the window is built: one built in 2030 offers 2016 to 2040,
    // which is 25 items.
    m_state.YearItems = CounterYearItems(QDate::currentDate().year());

    SystemVarGrid->horizontalHeader()->hide();
    SystemVarGrid->verticalHeader()->hide();
    SystemVarGrid->horizontalHeader()->setDefaultSectionSize(65);
    SystemVarGrid->verticalHeader()->setDefaultSectionSize(22);
    // Cells are changed through the buttons alone. ReadControls does not read the grid's texts
    // back, so anything typed into a cell would be lost at the next ShowState.
    SystemVarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SystemVarGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Two rows of 22 and 4 more make 48 pixels, to which the scroll bar's height is added: 15
    // columns of 65 take 975 pixels while the minimum width shows six of them, 390.
    SystemVarGrid->setFixedHeight(2 * 22 + 4 + SystemVarGrid->horizontalScrollBar()->sizeHint().height());
    SystemVarGrid->setMinimumWidth(6 * 65);

    // Makes a label without text and notes its text number. Translate fills all noted labels, at
    // the end of the constructor and again on a language change, and SetupPanels finds the labels
    // it must hide by the same number.
    auto caption = [this](int number) {
        auto *label = new QLabel;
        m_captions.emplace_back(label, number);
        return label;
    };
    // Appends a captioned field below the rows the grid already has. The buddy link lets a
    // shortcut letter in the caption's text move the focus to the field.
    auto row = [&caption](QGridLayout *grid, int number, QWidget *field) {
        const int r = grid->rowCount();
        QLabel *label = caption(number);
        label->setBuddy(field);
        grid->addWidget(label, r, 0);
        grid->addWidget(field, r, 1);
    };

    // Counter pages: the counter's edits, the combined counter's prefix and
    // suffix and the formatted counter's digits, shown by kind.
    auto *counterPage = new QWidget;
    auto *counterBox = new QVBoxLayout(counterPage);
    counterBox->setContentsMargins(0, 0, 0, 0);
    // All three panels stand one below the other on the same page. Each entry pairs a panel with
    // its text numbers and edits; a further counter parameter needs an entry here and a line in
    // both ShowState and ReadControls.
    for (auto [panel, fields] : {std::pair{CounterPanel, std::vector<std::pair<int, QLineEdit *>>{
                                                              {30090, StartValueEdit}, {30091, EndValueEdit},
                                                              {30092, StepSizeEdit}}},
                                 std::pair{CombinedCounterPanel, std::vector<std::pair<int, QLineEdit *>>{
                                                                     {30093, PraefixEdit}, {30094, SuffixEdit}}},
                                 std::pair{FormatedCounterPanel,
                                           std::vector<std::pair<int, QLineEdit *>>{{30095, DigitsEdit}}}}) {
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(0, 0, 0, 0);
        for (auto [n, e] : fields)
            row(grid, n, e);
        counterBox->addWidget(panel);
    }
    counterBox->addStretch();

    // Until setLayout runs, the fields placed in a parentless layout have no parent; wrapping the
    // layout in a widget gives them one and makes the page that the stack needs.
    auto page = [](QLayout *layout) {
        auto *w = new QWidget;
        w->setLayout(layout);
        return w;
    };
    auto *textGrid = new QGridLayout;
    row(textGrid, 30066, TextEdit);
    textGrid->setRowStretch(1, 1);
    auto *columnGrid = new QGridLayout;
    row(columnGrid, 30065, TlColNoEdit);
    row(columnGrid, 30068, FixedRowEdit);
    columnGrid->addWidget(UseFixedRowNoCheckBox, 2, 0, 1, 2);
    columnGrid->setRowStretch(3, 1);
    auto *alphaGrid = new QGridLayout;
    row(alphaGrid, 30290, ANStartValEdit);
    alphaGrid->setRowStretch(1, 1);
    auto *globalGrid = new QGridLayout;
    row(globalGrid, 30220, GlobalCounterListBox);
    auto *conditionGrid = new QGridLayout;
    row(conditionGrid, 30230, CounterNoEdit);
    {
        // Hour and minute sit in a widget of their own so that they can be hidden together:
        // SetupPanels reaches it as the parent of HourComboBox, so the combo must stay a direct
        // child of it.
        auto *time = new QWidget;
        auto *h = new QHBoxLayout(time);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(HourComboBox);
        h->addWidget(new QLabel(QStringLiteral(":")));
        h->addWidget(MinComboBox);
        h->addStretch();
        time->setObjectName(QStringLiteral("DCTimePanel"));
        row(conditionGrid, 30243, time);
        row(conditionGrid, 30231, DayOfWeekComboBox);
        auto *date = new QWidget;
        auto *d = new QHBoxLayout(date);
        d->setContentsMargins(0, 0, 0, 0);
        d->addWidget(DayComboBox);
        d->addWidget(MonthComboBox);
        d->addWidget(YearComboBox);
        d->addStretch();
        row(conditionGrid, 30232, date);
    }
    row(conditionGrid, 30233, ResetValEdit);
    row(conditionGrid, 30234, ConStartValueEdit);
    row(conditionGrid, 30235, ConStepSizeEdit);
    // The row after the last one takes the spare height, which keeps the fields together at the
    // top.
    conditionGrid->setRowStretch(conditionGrid->rowCount(), 1);
    auto *varGrid = new QGridLayout;
    varGrid->addWidget(VarNameListBox, 0, 0);
    auto *cellGrid = new QGridLayout;
    row(cellGrid, 30270, CellCounterValEdit);
    cellGrid->setRowStretch(1, 1);

    // The stack's indexes come from the order of these calls and must match the Page enum; a page
    // added or moved here has to be added or moved there as well.
    KindPanels->addWidget(new QWidget);
    KindPanels->addWidget(counterPage);
    for (QLayout *l : {static_cast<QLayout *>(textGrid), static_cast<QLayout *>(columnGrid),
                       static_cast<QLayout *>(alphaGrid), static_cast<QLayout *>(globalGrid),
                       static_cast<QLayout *>(conditionGrid), static_cast<QLayout *>(varGrid),
                       static_cast<QLayout *>(cellGrid)})
        KindPanels->addWidget(page(l));

    // Layout: the cell row with its buttons, the lists and panels, the options.
    auto *layout = new QVBoxLayout(this);
    auto *cellButtons = new QHBoxLayout;
    for (QPushButton *b : {AddToSystemVarButton, InsertColButton, DeleteColButton, AddSepButton, DeleteSepButton}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of these instead of OK.
        b->setAutoDefault(false);
        b->setFixedWidth(36);
        cellButtons->addWidget(b);
    }
    SeparatorEdit->setFixedWidth(48);
    cellButtons->addWidget(SeparatorEdit);
    DeleteAllButton->setAutoDefault(false);
    DeleteAllButton->setFixedWidth(36);
    cellButtons->addWidget(DeleteAllButton);
    cellButtons->addStretch();
    layout->addLayout(cellButtons);
    layout->addWidget(SystemVarGrid);
    auto *output = new QHBoxLayout;
    output->addWidget(OutputLabel);
    output->addWidget(PreviewStrLabel, 1);
    layout->addLayout(output);

    auto *middle = new QHBoxLayout;
    SystemVarListBox->setMinimumWidth(170);
    for (QListWidget *l : {SystemVarListBox, TypesListBox, FormatListBox}) {
        l->setMinimumHeight(220);
        middle->addWidget(l);
    }
    TypesListBox->setMinimumWidth(130);
    FormatListBox->setMinimumWidth(160);
    KindPanels->setMinimumWidth(260);
    middle->addWidget(KindPanels, 1);
    layout->addLayout(middle);

    auto *options = new QGridLayout;
    auto *day = new QHBoxLayout;
    day->addWidget(DayIncCheck);
    DayIncEdit->setFixedWidth(48);
    day->addWidget(DayIncEdit);
    day->addWidget(DayLabel);
    day->addStretch();
    options->addLayout(day, 0, 0);
    options->addWidget(UseTotalPrintedCheckBox, 1, 0);
    options->addWidget(UseNoCounterLimitCheckBox, 2, 0);
    options->addWidget(CountCopiesCheckBox, 3, 0);
    auto *copies = new QHBoxLayout;
    copies->addWidget(CopyLabel);
    NoOfCopiesEdit->setFixedWidth(60);
    copies->addWidget(NoOfCopiesEdit);
    copies->addStretch();
    options->addLayout(copies, 4, 0);
    options->addWidget(SortPrintOutputCheck, 5, 0);
    layout->addLayout(options);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    OkButton->setDefault(true);

    // Handlers.
    connect(SystemVarGrid, &QTableWidget::cellClicked, this, [this](int, int column) {
        ReadControls();
        m_state.SelectedColumn = column;
        if (LoadCurrentCell(m_state))
            SetupPanels();
        ShowState();
    });
    connect(SystemVarListBox, &QListWidget::currentRowChanged, this, [this](int kind) { KindChosen(kind); });
    connect(TypesListBox, &QListWidget::currentRowChanged, this, [this](int type) { TypeChosen(type); });
    // ReadControls does not read the format list, so the choice has to be stored here. Nothing is
    // redrawn: the preview shows the cells, and the format matters only once a field is built from
    // it.
    connect(FormatListBox, &QListWidget::currentRowChanged, this, [this](int format) {
        if (m_showing || format < 0)
            return;
        m_state.Changed = true;
        m_state.FormatIndex = format;
    });
    connect(AddToSystemVarButton, &QPushButton::clicked, this, [this] { Step(AddToFields); });
    connect(InsertColButton, &QPushButton::clicked, this, [this] { Step(InsertCell); });
    connect(DeleteColButton, &QPushButton::clicked, this, [this] { Step(DeleteCell); });
    connect(AddSepButton, &QPushButton::clicked, this, [this] { Step(AddSeparators); });
    connect(DeleteSepButton, &QPushButton::clicked, this, [this] { Step(DeleteSeparators); });
    connect(DeleteAllButton, &QPushButton::clicked, this, [this] { Step(DeleteAllCells); });
    // clicked is raised by the user and not by setChecked, so ShowState can set these boxes
    // without starting a step.
    for (QCheckBox *box : {DayIncCheck, UseTotalPrintedCheckBox})
        connect(box, &QCheckBox::clicked, this, [this] { Step(ApplyDayIncrement); });
    // Raised on Enter or when the edit loses the focus, so the offset is applied to the finished
    // number and not at each key.
    connect(DayIncEdit, &QLineEdit::editingFinished, this, [this] { Step(DayIncrementEdited); });
    // Counting copies and having no limit exclude each other: ticking one clears the other, while
    // both may be off. As setChecked raises no clicked signal, the two handlers do not call each
    // other.
    connect(CountCopiesCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            UseNoCounterLimitCheckBox->setChecked(false);
    });
    connect(UseNoCounterLimitCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            CountCopiesCheckBox->setChecked(false);
    });
    // textEdited comes from typing only, so the texts that ShowState sets do not mark the settings
    // as changed. Changed is what makes accept ask about a field that was not added yet.
    for (QLineEdit *e : {TextEdit, StartValueEdit, ConStartValueEdit, TlColNoEdit, FixedRowEdit, EndValueEdit,
                         StepSizeEdit, ConStepSizeEdit, CellCounterValEdit, DigitsEdit, DayIncEdit, PraefixEdit,
                         SuffixEdit})
        connect(e, &QLineEdit::textEdited, this, [this] { m_state.Changed = true; });
    connect(OkButton, &QPushButton::clicked, this, &TSysVarConfigDlg::accept);
    connect(CancelButton, &QPushButton::clicked, this, &TSysVarConfigDlg::reject);

    // Translate must come before ShowState: it fills the weekday and variable-name lists, and an
    // index set in a list that is still empty selects nothing.
    Translate();
    SetupPanels();
    ShowState();
}

TSysVarConfigDlg::~TSysVarConfigDlg() = default;

// Sets all texts in the current language and refills the lists made of texts. It leaves m_state
// and the edits alone, so a language change while the window is open loses no input.
void TSysVarConfigDlg::Translate()
{
    setWindowTitle(m_store.GetText(30000));
    OutputLabel->setText(m_store.GetText(30001));
    DeleteAllButton->setToolTip(m_store.GetText(30002));
    DeleteColButton->setToolTip(m_store.GetText(30003));
    InsertColButton->setToolTip(m_store.GetText(30004));
    AddSepButton->setToolTip(m_store.GetText(30005));
    DeleteSepButton->setToolTip(m_store.GetText(30006));
    DayIncCheck->setText(m_store.GetText(30007));
    DayLabel->setText(m_store.GetText(30008));
    DayIncEdit->setToolTip(m_store.GetText(30009));
    UseTotalPrintedCheckBox->setText(m_store.GetText(30010));
    UseNoCounterLimitCheckBox->setText(m_store.GetText(30011));
    AddToSystemVarButton->setToolTip(m_store.GetText(30012));
    CopyLabel->setText(m_store.GetText(30013));
    NoOfCopiesEdit->setToolTip(m_store.GetText(30014));
    CountCopiesCheckBox->setText(m_store.GetText(30015));
    SortPrintOutputCheck->setText(m_store.GetText(30016));
    UseFixedRowNoCheckBox->setText(m_store.GetText(30067));
    OkButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    for (auto &[label, number] : m_captions)
        label->setText(m_store.GetText(number));
    m_showing = true;
    SetList(SystemVarListBox, SysVarKindItems(m_store), m_state.VarType);
    QStringList weekdays;
    // The item index is what TBuilderState::Weekday stores, counted from Sunday, so the order of
    // these numbers is part of the data and not just of the display.
    for (int n : {30236, 30237, 30238, 30239, 30240, 30241, 30242})
        weekdays << m_store.GetText(n);
    // Read before clear, which resets the index to -1. The control is asked rather than the state
    // because a choice made since the last ReadControls is not in the state yet. At the first call
    // the box is empty and gives -1, which becomes 0.
    const int weekday = DayOfWeekComboBox->currentIndex();
    DayOfWeekComboBox->clear();
    DayOfWeekComboBox->addItems(weekdays);
    DayOfWeekComboBox->setCurrentIndex(std::max(weekday, 0));
    const int var = VarNameListBox->currentRow();
    SetList(VarNameListBox, {m_store.GetText(30260)}, std::max(var, 0));
    m_showing = false;
    // Refills the sub-type and format lists in the new language. It has to follow the reset of
    // m_showing, as SetupPanels sets and clears the same flag itself.
    SetupPanels();
}

// Brings the page, the panels on it and the two dependent lists in line with the kind and sub-type
// in m_state. It writes no parameter values; ShowState does that. m_showing is a plain flag and
// not a count, so after this call it is false whatever it was before.
void TSysVarConfigDlg::SetupPanels()
{
    const TBuilderState &s = m_state;
    m_showing = true;
    KindPanels->setCurrentIndex(PageOfKind(s.VarType));
    CombinedCounterPanel->setVisible(s.VarType == SysVarKind::CombinedCounter);
    FormatedCounterPanel->setVisible(s.VarType == SysVarKind::FormattedCounter);
    SetList(TypesListBox, SysVarTypeItems(s.VarType, m_store), s.SubType);
    SetList(FormatListBox, SysVarFormatItems(s.VarType, s.SubType, m_store), s.FormatIndex);
    const bool condition = s.VarType == SysVarKind::ConditionCounter;
    // A condition counter shows the time for sub-type 0 and the weekday for sub-type 2; with
    // sub-type 1 both are hidden and the date row remains. For other kinds both are true, which
    // has no effect on screen because the condition page is not the current one.
    const bool time = !condition || s.SubType == 0;
    const bool weekday = !condition || s.SubType == 2;
    HourComboBox->parentWidget()->setVisible(time);
    DayOfWeekComboBox->setVisible(weekday);
    // The captions are separate widgets in the grid and would stay behind when their fields are
    // hidden, so they are looked up by text number and follow the same conditions.
    for (auto &[label, number] : m_captions) {
        if (number == 30243)
            label->setVisible(time);
        if (number == 30231)
            label->setVisible(weekday);
    }
    m_showing = false;
}

// Writes the whole state into the controls, including those on pages that are not shown, because
// ReadControls later reads those back as well. The kind list is selected here, but the sub-type
// and format lists only in SetupPanels.
void TSysVarConfigDlg::ShowState()
{
    const TBuilderState &s = m_state;
    m_showing = true;
    for (int c = 0; c < SysVarCellCount; ++c) {
        // setItem hands the item to the table, which deletes the one it replaces. The tooltip
        // gives the full field where the 65-pixel column cuts it off.
        auto *item = new QTableWidgetItem(s.Cells[std::size_t(c)]);
        item->setToolTip(item->text());
        SystemVarGrid->setItem(1, c, item);
    }
    SystemVarGrid->setCurrentCell(1, s.SelectedColumn);
    {
        const QSignalBlocker block(SystemVarListBox);
        SystemVarListBox->setCurrentRow(s.VarType);
    }
    SetEdit(StartValueEdit, s.StartValue);
    SetEdit(EndValueEdit, s.EndValue);
    SetEdit(StepSizeEdit, s.StepSize);
    SetEdit(PraefixEdit, s.Praefix);
    SetEdit(SuffixEdit, s.Suffix);
    SetEdit(DigitsEdit, s.Digits);
    SetEdit(TextEdit, s.Text);
    SetEdit(TlColNoEdit, s.TlColNo);
    SetEdit(FixedRowEdit, s.FixedRow);
    UseFixedRowNoCheckBox->setChecked(s.UseFixedRowNo);
    SetEdit(ANStartValEdit, s.ANStartVal);
    {
        const QSignalBlocker block(GlobalCounterListBox);
        if (GlobalCounterListBox->count() != s.GlobalCounterNames.size()) {
            GlobalCounterListBox->clear();
            GlobalCounterListBox->addItems(s.GlobalCounterNames);
        }
        GlobalCounterListBox->setCurrentRow(s.GlobalCounterIndex);
    }
    SetEdit(CounterNoEdit, s.CounterNo);
    HourComboBox->setCurrentIndex(s.Hour);
    MinComboBox->setCurrentIndex(s.Minute);
    DayOfWeekComboBox->setCurrentIndex(s.Weekday);
    DayComboBox->setCurrentIndex(s.Day - 1);
    MonthComboBox->setCurrentIndex(s.Month - 1);
    // Reading a field back can add its year to YearItems; the differing count then causes the
    // refill.
    if (YearComboBox->count() != s.YearItems.size()) {
        YearComboBox->clear();
        YearComboBox->addItems(s.YearItems);
    }
    // The year is searched by its text, since its index is not always the year minus
    // FirstCounterYear: once 2010 has been added in order, 2016 stands at index 1.
    YearComboBox->setCurrentIndex(int(s.YearItems.indexOf(QString::number(s.Year))));
    SetEdit(ResetValEdit, s.ResetVal);
    SetEdit(ConStartValueEdit, s.ConStartValue);
    SetEdit(ConStepSizeEdit, s.ConStepSize);
    VarNameListBox->setCurrentRow(s.VarNameIndex);
    SetEdit(CellCounterValEdit, s.CellCounterVal);
    DayIncCheck->setChecked(s.DayInc);
    SetEdit(DayIncEdit, s.DayIncEdit);
    UseTotalPrintedCheckBox->setChecked(s.UseTotalPrinted);
    UseNoCounterLimitCheckBox->setChecked(s.UseNoCounterLimit);
    CountCopiesCheckBox->setChecked(s.CountCopies);
    SetEdit(NoOfCopiesEdit, s.NoOfCopies);
    SortPrintOutputCheck->setChecked(s.SortPrintOutput);
    SetEdit(SeparatorEdit, s.Separator);
    // Value mode: the counter options; text-list mode: copies per value.
    const bool list = s.ListMode != 0;
    for (QWidget *w : {static_cast<QWidget *>(UseTotalPrintedCheckBox), static_cast<QWidget *>(UseNoCounterLimitCheckBox)})
        w->setVisible(!list);
    // Value mode offers this box for each kind, text-list mode only for a cell counter or a plain
    // counter of sub-type 0; a formatted counter there hides it. Hiding does not untick it, and
    // ReadControls still reads its value.
    CountCopiesCheckBox->setVisible(!list || s.VarType == SysVarKind::CellCounter ||
                                    (s.VarType == SysVarKind::Counter && s.SubType == 0));
    for (QWidget *w : {static_cast<QWidget *>(CopyLabel), static_cast<QWidget *>(NoOfCopiesEdit),
                       static_cast<QWidget *>(SortPrintOutputCheck)})
        w->setVisible(list);
    m_showing = false;
    UpdatePreview();
}

// Copies the controls over the state, hidden pages included. This keeps the values only because
// ShowState wrote them there before: a change made to m_state without a following ShowState is
// overwritten by the next call. VarType, SubType and FormatIndex are not read here; the list
// handlers keep them.
void TSysVarConfigDlg::ReadControls()
{
    TBuilderState &s = m_state;
    s.StartValue = StartValueEdit->text();
    s.EndValue = EndValueEdit->text();
    s.StepSize = StepSizeEdit->text();
    s.Praefix = PraefixEdit->text();
    s.Suffix = SuffixEdit->text();
    s.Digits = DigitsEdit->text();
    s.Text = TextEdit->text();
    s.TlColNo = TlColNoEdit->text();
    s.FixedRow = FixedRowEdit->text();
    s.UseFixedRowNo = UseFixedRowNoCheckBox->isChecked();
    s.ANStartVal = ANStartValEdit->text();
    s.GlobalCounterIndex = std::max(GlobalCounterListBox->currentRow(), 0);
    s.CounterNo = CounterNoEdit->text();
    s.Hour = std::max(HourComboBox->currentIndex(), 0);
    s.Minute = std::max(MinComboBox->currentIndex(), 0);
    s.Weekday = std::max(DayOfWeekComboBox->currentIndex(), 0);
    // The index plus 1 undoes the subtraction in ShowState: index 30 is day 31. Without a
    // selection the index is -1, which is raised to 0 and gives day 1.
    s.Day = std::max(DayComboBox->currentIndex(), 0) + 1;
    s.Month = std::max(MonthComboBox->currentIndex(), 0) + 1;
    s.Year = YearComboBox->currentText().toInt();
    s.ResetVal = ResetValEdit->text();
    s.ConStartValue = ConStartValueEdit->text();
    s.ConStepSize = ConStepSizeEdit->text();
    s.VarNameIndex = VarNameListBox->currentRow();
    s.CellCounterVal = CellCounterValEdit->text();
    s.DayInc = DayIncCheck->isChecked();
    s.DayIncEdit = DayIncEdit->text();
    s.UseTotalPrinted = UseTotalPrintedCheckBox->isChecked();
    s.UseNoCounterLimit = UseNoCounterLimitCheckBox->isChecked();
    s.CountCopies = CountCopiesCheckBox->isChecked();
    s.NoOfCopies = NoOfCopiesEdit->text();
    s.SortPrintOutput = SortPrintOutputCheck->isChecked();
    s.Separator = SeparatorEdit->text();
    // Arrow keys move the current cell without a cellClicked signal, so the column is taken from
    // the grid here; the next step then works on the cell the user sees marked.
    s.SelectedColumn = std::max(SystemVarGrid->currentColumn(), 0);
}

// Expands the cells as they stand in m_state, so parameters that were typed but not added do not
// show. It runs at the end of ShowState only, and a field for the current time therefore keeps the
// time of that moment.
void TSysVarConfigDlg::UpdatePreview()
{
    const TSysVarPreview p = PreviewFields(m_state);
    for (int c = 0; c < SysVarCellCount; ++c)
        SystemVarGrid->setItem(0, c, new QTableWidgetItem(p.Values[std::size_t(c)]));
    PreviewStrLabel->setText(p.Line);
}

// Runs one builder function between reading and showing the controls, so it works on what the user
// has just typed and its outcome is seen at once. The page and the dependent lists are not
// rebuilt, so a function that changes the kind or sub-type needs SetupPanels as well.
void TSysVarConfigDlg::Step(const std::function<void(TBuilderState &)> &step)
{
    // A signal raised while ShowState is still writing must stop here, or ReadControls would take
    // half-written controls into the state.
    if (m_showing)
        return;
    ReadControls();
    step(m_state);
    ShowState();
}

// The kind and a sub-type of 0 are set before SetKindDefaults, which chooses the defaults by both.
// Sub-type and format go back to 0 because their lists differ from kind to kind, and an old index
// could lie outside the new list.
void TSysVarConfigDlg::KindChosen(int kind)
{
    if (m_showing || kind < 0)
        return;
    ReadControls();
    m_state.Changed = true;
    m_state.VarType = kind;
    m_state.SubType = 0;
    m_state.FormatIndex = 0;
    SetKindDefaults(m_state);
    SetupPanels();
    ShowState();
}

void TSysVarConfigDlg::TypeChosen(int type)
{
    if (m_showing || type < 0)
        return;
    ReadControls();
    m_state.Changed = true;
    // The sub-type already in the state keeps its parameters; without this return, SetKindDefaults
    // would replace what was typed.
    if (type == m_state.SubType)
        return;
    m_state.SubType = type;
    m_state.FormatIndex = 0;
    SetKindDefaults(m_state);
    SetupPanels();
    ShowState();
}

// The state lives as long as the window, so what depends on the caller is set anew at each
// opening, before BeginEdit works on the state.
void TSysVarConfigDlg::Begin(const QString &text, int listMode)
{
    TBuilderState &s = m_state;
    s.GlobalCounterNames = GlobalCounterNames;
    // The names from the options go into the state and not into the public member, which stays
    // empty; the next opening therefore reads the options again. Without options the list stays
    // empty.
    if (s.GlobalCounterNames.isEmpty() && ProgramOptions)
        for (const TGlobalCounterValues &c : ProgramOptions->GlobalCounters)
            s.GlobalCounterNames << c.Name;
    s.GlobalCounterIndex = 0;
    s.AppendRowDirectives = AppendRowDirectives;
    s.TextListRow = TextList().CurrentRow();
    s.TextListColumn = TextList().CurrentCol();
    BeginEdit(s, text, listMode);
    SetupPanels();
    ShowState();
}

// BuildResult fills bad with the text that is no whole number, and the message quotes it. The
// state is not altered beyond reading the controls, so the user can correct the number and try
// again.
std::optional<QString> TSysVarConfigDlg::Result()
{
    ReadControls();
    QString bad;
    std::optional<QString> result = BuildResult(m_state, &bad);
    if (!result)
        ShowMessage({m_store.GetText(30192).arg(bad), QString(), MessageIcon::Warning, MessageButton::Ok});
    return result;
}

bool TSysVarConfigDlg::Execute(QString &text, int listMode)
{
    Begin(text, listMode);
    // m_result is set in accept only, so a ShowModal function that returns true must have closed
    // the window through accept; otherwise text would receive an older or empty result.
    const bool ok = ShowModal ? ShowModal(*this) : exec() == QDialog::Accepted;
    // Building a cell counter's field switches the directives off in the state; copying the flag
    // back tells the caller. A later Execute starts from this value unless the caller sets it
    // again.
    AppendRowDirectives = m_state.AppendRowDirectives;
    if (ok)
        text = m_result;
    else
        text = m_state.IncomingText;
    return ok;
}

void TSysVarConfigDlg::accept()
{
    ReadControls();
    // Settings were changed since they last became a field. No is the answer that adds them to the
    // cells first; with anything else the cells go out as they are and Changed stays set, so the
    // question returns if a bad number keeps the window open.
    if (m_state.Changed) {
        const MessageButton answer = ShowMessage({m_store.GetText(30190), m_store.GetText(30191),
                                                  MessageIcon::Question, MessageButton::Yes | MessageButton::No});
        if (answer == MessageButton::No)
            Step(AddToFields);
    }
    // A number that is no whole number: told, and the window stays open.
    const std::optional<QString> result = Result();
    if (!result)
        return;
    // Stored before the base class closes the window, because Execute picks it up as soon as exec
    // returns.
    m_result = *result;
    QDialog::accept();
}

} // namespace lx
