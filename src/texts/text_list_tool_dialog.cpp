/*
 * Lays out the tool windows around the text list in code and turns their buttons into calls on the
 * list tools. Each constructor creates the widgets, wires the signals and ends with Translate,
 * which fills in the captions; the same Translate goes to m_translation as its callback. The
 * search and separator windows act on the list while they stay open and report through the
 * optional Changed callback, whereas the caption and command windows hand their entries back once
 * exec returns. The divider-line window copies program options into its fields when shown and back
 * on OK; the text window rebuilds its table from the job.
 */
#include "texts/text_list_tool_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "model/program_state.h"
#include "platform/base_dialog.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"
#include "texts/text_list_tools.h"

namespace lx {

namespace {

// Keeps the buttons in the order given; the stretch in front takes the spare width and so pushes
// them to the right edge. The returned row has no owner yet: the caller must add it to a layout,
// which then takes it over and gives the buttons their parent.
QHBoxLayout *ButtonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// Copes with both forms of the stored message: with a %1 in it the field name goes to that place,
// without one the name is appended. "Wrong value: %1" and "Wrong value: " thus give the same
// result for one name. A null field is allowed and leaves just the message.
void RefuseNumberField(TLanguagePropertyDialog &store, QLineEdit *field, const QString &caption)
{
    const QString message = store.GetText(97125);
    const QString name = FieldNameOfCaption(caption);
    ShowError(message.contains(QLatin1String("%1")) ? message.arg(name) : message + name);
    if (field) {
        // Selecting the whole entry lets the next keystroke replace the refused text.
        field->setFocus();
        field->selectAll();
    }
}

// ---- search and replace ----

TSearchDlg::TSearchDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , SearchForLabel(Named(new QLabel, "SearchForLabel"))
    , SearchForEdit(Named(new QLineEdit, "SearchForEdit"))
    , ReplaceWidthLabel(Named(new QLabel, "ReplaceWidthLabel"))
    , ReplaceWidthEdit(Named(new QLineEdit, "ReplaceWidthEdit"))
    , CompleteStrCheck(Named(new QCheckBox, "CompleteStrCheck"))
    , SearchForwardButton(Named(new QToolButton, "SearchForwardButton"))
    , SearchBackwardButton(Named(new QToolButton, "SearchBackwardButton"))
    , ReplaceAllButton(Named(new QPushButton, "ReplaceAllButton"))
    , OKButton(Named(new QPushButton, "OKButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::SearchDlg, [this] { Translate(); })
{
    // m_translation is declared as the last member, so the widgets and m_store exist by the time
    // it takes the callback that uses them. A new member that Translate needs has to be declared
    // before it.
    setObjectName(QStringLiteral("SearchDlg"));
    setModal(false);
    // The buddy makes a shortcut letter in the translated label move the focus to the field.
    SearchForLabel->setBuddy(SearchForEdit);
    ReplaceWidthLabel->setBuddy(ReplaceWidthEdit);
    SearchBackwardButton->setArrowType(Qt::LeftArrow);
    SearchForwardButton->setArrowType(Qt::RightArrow);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(SearchForLabel, 0, 0);
    grid->addWidget(SearchForEdit, 0, 1);
    grid->addWidget(SearchBackwardButton, 0, 2);
    grid->addWidget(SearchForwardButton, 0, 3);
    grid->addWidget(ReplaceWidthLabel, 1, 0);
    grid->addWidget(ReplaceWidthEdit, 1, 1);
    grid->addWidget(ReplaceAllButton, 1, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addWidget(CompleteStrCheck);
    layout->addLayout(ButtonRow({OKButton}));
    SearchForEdit->setMinimumWidth(220);
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a text field
    // would then press the first one. With this one excluded, Enter falls to OKButton and closes
    // the window instead of changing the whole list.
    ReplaceAllButton->setAutoDefault(false);
    connect(SearchForwardButton, &QToolButton::clicked, this, &TSearchDlg::SearchForwardButtonClick);
    connect(SearchBackwardButton, &QToolButton::clicked, this, &TSearchDlg::SearchBackwardButtonClick);
    connect(ReplaceAllButton, &QPushButton::clicked, this, &TSearchDlg::ReplaceAllButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    Translate();
}

void TSearchDlg::Translate()
{
    setWindowTitle(m_store.GetText(40850));
    SearchForLabel->setText(m_store.GetText(40860));
    ReplaceWidthLabel->setText(m_store.GetText(40861));
    CompleteStrCheck->setText(m_store.GetText(40862));
    ReplaceAllButton->setText(m_store.GetText(40851));
    OKButton->setText(m_store.GetText(178));
    SearchForwardButton->setToolTip(m_store.GetText(40852));
    SearchBackwardButton->setToolTip(m_store.GetText(40853));
}

bool TSearchDlg::Execute()
{
    // The result of exec is dropped, since the buttons have already changed the list or moved its
    // current cell while the window was open; closing it neither confirms nor undoes anything.
    exec();
    return false;
}

// Both arrow buttons end here and differ only in the direction. A hit is reported through Changed
// without a message; a search without a hit shows the message and leaves Changed uncalled. An
// empty search field matches no cell.
void TSearchDlg::Search(bool forward)
{
    if (SearchTextListCells(SearchForEdit->text(), CompleteStrCheck->isChecked(), forward)) {
        // Changed may be unset, and calling an empty std::function throws, so it is tested before
        // each call.
        if (Changed)
            Changed();
        return;
    }
    ShowMessage({m_store.GetText(45090), m_store.GetText(45091), MessageIcon::Information, MessageButton::Ok});
}

void TSearchDlg::SearchForwardButtonClick()
{
    Search(true);
}

void TSearchDlg::SearchBackwardButtonClick()
{
    Search(false);
}

void TSearchDlg::ReplaceAllButtonClick()
{
    const QString search = SearchForEdit->text();
    // ReplaceAllInTextList would return 0 for an empty search text; stopping here tells the user
    // and puts the cursor in the field instead of reporting a count of 0. An empty replacement is
    // let through and deletes the matches.
    if (search.isEmpty()) {
        // An empty text would match every cell.
        ShowMessage({m_store.GetText(45095), m_store.GetText(45093), MessageIcon::Information, MessageButton::Ok});
        SearchForEdit->setFocus();
        return;
    }
    // The count is of cells, not of places: a cell in which the text occurs twice adds 1.
    const int changed = ReplaceAllInTextList(search, ReplaceWidthEdit->text(), CompleteStrCheck->isChecked());
    // Called even when nothing was replaced, and before the message with the count appears.
    if (Changed)
        Changed();
    ShowMessage({m_store.GetText(45092) + u'\n' + m_store.GetText(45094) + u' ' + QString::number(changed),
                 m_store.GetText(45093), MessageIcon::Information, MessageButton::Ok});
}

// ---- separators ----

TClearSepDialog::TClearSepDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , LFDelimiterComboBox(Named(new QComboBox, "LFDelimiterComboBox"))
    , SepLabel(Named(new QLabel, "SepLabel"))
    , SepEdit(Named(new QLineEdit, "SepEdit"))
    , ClearSpaceRadioButton(Named(new QCheckBox, "ClearSpaceRadioButton"))
    , StartClearSepButton(Named(new QPushButton, "StartClearSepButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::ClearSepDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ClearSepDialog"));
    // The items are created empty because Translate only renames items that exist; setItemText on
    // a missing index does nothing.
    for (int i = 0; i < 4; ++i)
        LFDelimiterComboBox->addItem(QString());
    LFDelimiterComboBox->setCurrentIndex(0);
    ClearSpaceRadioButton->setChecked(true);
    SepLabel->setBuddy(SepEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LFDelimiterComboBox);
    layout->addWidget(SepLabel);
    layout->addWidget(SepEdit);
    layout->addWidget(ClearSpaceRadioButton);
    layout->addLayout(ButtonRow({StartClearSepButton, CancelButton}));
    // With auto-default off for both buttons, Enter in SepEdit neither starts the cleaning nor
    // closes the window.
    StartClearSepButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    // The typed separator can be edited for item 0 and for no selection (-1); items 1 to 3 disable
    // the field. The field starts enabled, which fits the initial item 0, so no first call is
    // needed.
    connect(LFDelimiterComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { SepEdit->setEnabled(index <= 0); });
    connect(StartClearSepButton, &QPushButton::clicked, this, &TClearSepDialog::StartClearSepButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TClearSepDialog::Translate()
{
    setWindowTitle(m_store.GetText(40200));
    // Item i takes text 40220 + i, so the last item (3) shows text 40223; the texts have to keep
    // the order of the choices.
    for (int i = 0; i < 4; ++i)
        LFDelimiterComboBox->setItemText(i, m_store.GetText(40220 + i));
    SepLabel->setText(m_store.GetText(40210));
    ClearSpaceRadioButton->setText(m_store.GetText(40211));
    StartClearSepButton->setText(m_store.GetText(40201));
    CancelButton->setText(m_store.GetText(563));
}

bool TClearSepDialog::Execute()
{
    // Only the typed text is reset; the chosen item and the check box keep their state from the
    // previous call.
    SepEdit->clear();
    exec();
    return false;
}

// Does not close the window, so several separators can be removed one after another.
void TClearSepDialog::StartClearSepButtonClick()
{
    // The item's index is cast straight to SeparatorChoice, so the order of the items and the
    // numbering of the enum must stay in step. The clamp turns "no selection" (-1) into 0, keeping
    // the cast within 0 to 3.
    const auto choice = SeparatorChoice(std::clamp(LFDelimiterComboBox->currentIndex(), 0, 3));
    // The field's text is passed along even while the field is disabled; SeparatorOf uses it only
    // for the individual choice. If it is empty there, just the blanks at the cell ends are
    // trimmed, and only with the box checked.
    const int changed = ClearSeparatorsInTextList(SeparatorOf(choice, SepEdit->text()), ClearSpaceRadioButton->isChecked());
    if (Changed)
        Changed();
    ShowMessage({m_store.GetText(40216) + u' ' + QString::number(changed), m_store.GetText(40215),
                 MessageIcon::Information, MessageButton::Ok});
}

// ---- column caption ----

TColPropDlg::TColPropDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , ColNameLabel(Named(new QLabel, "ColNameLabel"))
    , ColNameEdit(Named(new QLineEdit, "ColNameEdit"))
    , OKButton(Named(new QPushButton, "OKButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::ColPropDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ColPropDlg"));
    ColNameLabel->setBuddy(ColNameEdit);
    ColNameEdit->setMinimumWidth(240);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ColNameLabel);
    layout->addWidget(ColNameEdit);
    layout->addLayout(ButtonRow({OKButton, CancelButton}));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TColPropDlg::Translate()
{
    setWindowTitle(m_store.GetText(40300));
    ColNameLabel->setText(m_store.GetText(40310));
    OKButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    // Comes after setWindowTitle because the width depends on the title, which changes with the
    // language.
    FitWidthToTitle(this);
}

// text goes in as the current caption and is written only after OK; on any other way out it keeps
// its value. An empty field is accepted as a caption.
bool TColPropDlg::EditColumnName(QString &text)
{
    ColNameEdit->setText(text);
    ColNameEdit->selectAll();
    // The window is still hidden here; Qt remembers the focus and gives it to the field once exec
    // shows the window, so typing replaces the selected caption.
    ColNameEdit->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    text = ColNameEdit->text();
    return true;
}

// ---- insert command ----

TInsertCMDDLG::TInsertCMDDLG(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , CMDComboBox(Named(new QComboBox, "CMDComboBox"))
    , OptionLabel(Named(new QLabel, "OptionLabel"))
    , OptionEdit(Named(new QLineEdit, "OptionEdit"))
    , InsertButton(Named(new QPushButton, "InsertButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_store(store)
    , m_translation(store, TranslationSlot::ColPropDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("InsertCMDDLG"));
    for (int i = 0; i < 4; ++i)
        CMDComboBox->addItem(QString());
    // Set just once: the dialog keeps the last option between calls, as Execute does not reset it.
    OptionEdit->setText(QStringLiteral("0"));
    OptionLabel->setBuddy(OptionEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CMDComboBox);
    auto *option = new QHBoxLayout;
    option->addWidget(OptionLabel);
    option->addWidget(OptionEdit);
    layout->addLayout(option);
    layout->addLayout(ButtonRow({InsertButton, CancelButton}));
    InsertButton->setDefault(true);
    connect(InsertButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TInsertCMDDLG::Translate()
{
    setWindowTitle(m_store.GetText(39430));
    // Module printing, with label lengths, module end; the empty fourth item
    // chooses nothing.
    CMDComboBox->setItemText(0, m_store.GetText(39402));
    CMDComboBox->setItemText(1, m_store.GetText(39404));
    CMDComboBox->setItemText(2, m_store.GetText(39403));
    CMDComboBox->setItemText(3, QString());
    OptionLabel->setText(m_store.GetText(39431));
    InsertButton->setText(m_store.GetText(39432));
    CancelButton->setText(m_store.GetText(179));
}

// The three result members are filled after a cancel too, so a caller has to look at the return
// value or CommandChosen before using the texts.
bool TInsertCMDDLG::Execute()
{
    CommandChosen = exec() == QDialog::Accepted;
    // The choice is passed on as the caption shown, in the current language, not as an index. With
    // the empty fourth item the text is empty although CommandChosen can be true. Index -1 gives
    // an empty text as well.
    CommandText = CMDComboBox->currentIndex() >= 0 ? CMDComboBox->currentText() : QString();
    OptionText = OptionEdit->text();
    return CommandChosen;
}

// ---- divider lines ----

TSheetPropDlg::TSheetPropDlg(TProgramOptionValues &options, TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , Pages(Named(new QTabWidget, "PageControl"))
    , LineGroup(Named(new QGroupBox, "LineGroup"))
    , LineAtStartCheck(Named(new QCheckBox, "LineAtStartCheck"))
    , MiddleLineCheck(Named(new QCheckBox, "MiddleLineCheck"))
    , LineAtEndCheck(Named(new QCheckBox, "LineAtEndCheck"))
    , LineThicknessLabel(Named(new QLabel, "LineThicknessLabel"))
    , LineThicknessEdit(Named(new QLineEdit, "LineThicknessEdit"))
    , LineHeightLabel(Named(new QLabel, "LineHeightLabel"))
    , LineHeightEdit(Named(new QLineEdit, "LineHeightEdit"))
    , OkButton(Named(new QPushButton, "OkButton"))
    , CancelButton(Named(new QPushButton, "CancelButton"))
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::SheetPropDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("SheetPropDlg"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ModulePrintingPage"));
    auto *pageLayout = new QVBoxLayout(page);
    auto *grid = new QGridLayout(LineGroup);
    grid->addWidget(LineAtStartCheck, 0, 0, 1, 3);
    grid->addWidget(MiddleLineCheck, 1, 0, 1, 3);
    grid->addWidget(LineAtEndCheck, 2, 0, 1, 3);
    LineThicknessLabel->setBuddy(LineThicknessEdit);
    LineHeightLabel->setBuddy(LineHeightEdit);
    grid->addWidget(LineThicknessLabel, 3, 0);
    grid->addWidget(LineThicknessEdit, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("mm")), 3, 2);
    grid->addWidget(LineHeightLabel, 4, 0);
    grid->addWidget(LineHeightEdit, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("%")), 4, 2);
    LineThicknessEdit->setMaximumWidth(80);
    LineHeightEdit->setMaximumWidth(80);
    pageLayout->addWidget(LineGroup);
    pageLayout->addStretch();
    // The tab must exist before Translate runs, which names it by its index 0.
    Pages->addTab(page, QString());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    layout->addLayout(ButtonRow({OkButton, CancelButton}));
    OkButton->setDefault(true);
    // OK is not connected to accept directly: when OkButtonClick refuses a field, the window stays
    // open with the entries still in place.
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (OkButtonClick())
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

void TSheetPropDlg::Translate()
{
    setWindowTitle(m_store.GetText(39100));
    Pages->setTabText(0, m_store.GetText(39101));
    LineGroup->setTitle(m_store.GetText(39102));
    LineAtStartCheck->setText(m_store.GetText(39110));
    MiddleLineCheck->setText(m_store.GetText(39111));
    LineAtEndCheck->setText(m_store.GetText(39112));
    LineThicknessLabel->setText(m_store.GetText(39113));
    LineHeightLabel->setText(m_store.GetText(39114));
    OkButton->setText(m_store.GetText(178));
    CancelButton->setText(m_store.GetText(179));
    FitWidthToTitle(this);
}

// The fields are loaded from the options before the base class handles the event. Since this
// happens at every show, entries left over from a cancelled visit are overwritten.
void TSheetPropDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TSheetPropDlg::FormShow()
{
    LineAtStartCheck->setChecked(m_options.ModuleLineAtStart);
    MiddleLineCheck->setChecked(m_options.ModuleCenterLine);
    LineAtEndCheck->setChecked(m_options.ModuleLineAtEnd);
    // The option holds hundredths of a millimetre while the field shows millimetres: a stored 25
    // is shown as 0.25. OkButtonClick multiplies by 100 again, so both places must use the same
    // factor.
    LineThicknessEdit->setText(FormatFloat(LengthFormat, m_options.ModuleLineThickness / 100.0));
    LineHeightEdit->setText(QString::number(m_options.ModuleLineHeight));
}

// Both numbers are read and checked before the first option is written, so a refused field leaves
// all five options as they were. New checks belong above the assignments.
bool TSheetPropDlg::OkButtonClick()
{
    const std::optional<double> thickness = ReadFloatText(LineThicknessEdit->text());
    // Rounds to a whole number of hundredths, ties going to the even one in the default rounding
    // mode: 0.375 mm gives 37.5 and is stored as 38, 0.125 mm gives 12.5 and is stored as 12.
    const double hundredths = thickness ? std::nearbyint(*thickness * 100.0) : 0.0;
    // The range test protects the cast to int32 below, which is undefined for a value that does
    // not fit. An entry of 30000000 mm would be 3000000000 hundredths and is refused like a text
    // that is no number.
    if (!thickness || std::abs(hundredths) > 2147483647.0) {
        RefuseNumberField(m_store, LineThicknessEdit, LineThicknessLabel->text());
        return false;
    }
    bool ok = false;
    // toInt accepts whole numbers only: an empty field, "50.5" or a value too large for int leaves
    // ok false. Blanks around the number are cut off first.
    const int height = LineHeightEdit->text().trimmed().toInt(&ok);
    if (!ok) {
        RefuseNumberField(m_store, LineHeightEdit, LineHeightLabel->text());
        return false;
    }
    m_options.ModuleLineAtStart = LineAtStartCheck->isChecked();
    m_options.ModuleCenterLine = MiddleLineCheck->isChecked();
    m_options.ModuleLineAtEnd = LineAtEndCheck->isChecked();
    m_options.ModuleLineThickness = std::int32_t(hundredths);
    // More than 100 percent is cut down without a message: 150 is stored as 100, which the field
    // shows at the next opening.
    m_options.ModuleLineHeight = std::min(height, 100);
    return true;
}

// ---- texts of the job ----

TTextContentList::TTextContentList(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , TextListGrid(Named(new QTableWidget, "TextListGrid"))
    , AllButton(Named(new QPushButton, "Button1"))
    , SelectionButton(Named(new QPushButton, "Button2"))
    , m_store(store)
    , m_translation(store, TranslationSlot::ColPropDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("TextContentList"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TextListGrid);
    layout->addLayout(ButtonRow({AllButton, SelectionButton}));
    // The two buttons only switch the filter and fill the table again. The filter stays as it was
    // last set, so a later show uses it too.
    connect(AllButton, &QPushButton::clicked, this, [this] {
        SelectedOnly = false;
        FillTextContentList();
    });
    connect(SelectionButton, &QPushButton::clicked, this, [this] {
        SelectedOnly = true;
        FillTextContentList();
    });
    Translate();
}

void TTextContentList::Translate()
{
    setWindowTitle(m_store.GetText(40320));
    AllButton->setText(m_store.GetText(40321));
    SelectionButton->setText(m_store.GetText(40322));
}

void TTextContentList::showEvent(QShowEvent *event)
{
    // Filled at each show, because the job's texts may have changed since the last one.
    FillTextContentList();
    QDialog::showEvent(event);
}

void TTextContentList::FillTextContentList()
{
    TTextListGrid grid;
    // Job may be unset or return null; the grid then stays as constructed and no job is read.
    if (TBMJob *job = Job ? Job() : nullptr)
        FillTextContentGrid(*job, SelectedOnly, grid);
    // clear removes the items and headers but keeps the table's size, so the size is set
    // separately afterwards.
    TextListGrid->clear();
    // Row 0 and column 0 of the grid are headers, which the table keeps outside its cells. A grid
    // of 4 columns therefore gives 3 table columns, and grid cell (c, r) lands at row r - 1,
    // column c - 1.
    TextListGrid->setColumnCount(grid.ColCount() - 1);
    TextListGrid->setRowCount(grid.RowCount() - 1);
    for (int r = 1; r < grid.RowCount(); ++r) {
        // The table takes ownership of the new items; the next clear deletes them.
        TextListGrid->setVerticalHeaderItem(r - 1, new QTableWidgetItem(grid.Cell(0, r)));
        for (int c = 1; c < grid.ColCount(); ++c)
            TextListGrid->setItem(r - 1, c - 1, new QTableWidgetItem(grid.Cell(c, r)));
    }
}

} // namespace lx
