/*
 * Runs a modal dialog of two pages that collects drill settings and adds the resulting objects to
 * the current job. Execute fills the fields from the program options, shows the first page and
 * reports whether objects were created. Both Create and the save button go through ReadInput,
 * which checks the fields and leads the user to the first bad one, and then StoreDefaults, which
 * writes the values back to the options. Fields hold lengths in the current display unit, while
 * the options hold model units. Widgets are built without texts; Translate fills them in and can
 * run again at any time after construction.
 */
#include "editor/drill_wizard_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Page indices of AutoLayTypeNoteBook. They must match the order in which the constructor adds the
// three pages to it.
enum DetailPage { NormalPage = 0, CirclesPage = 1, SlotPage = 2 };

// The object name given here is the name of the member that holds the field, so the field can be
// found by that name from outside the class.
QLineEdit *Edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(80);
    return e;
}

// Model units per display unit, asked for at each use rather than kept, so that it goes with the
// unit in force at that moment.
double Unit() { return CurrentLengthUnit().factor; }

// A typed number; larger ones would not fit the stored defaults.
std::optional<double> Number(const QString &text)
{
    // Unreadable text and a number beyond ten million in either direction both come back as no
    // value, so ReadInput has a single failure to handle. The limit applies to the number as
    // typed, before it is scaled.
    const std::optional<double> v = ReadFloatText(text);
    if (!v || std::abs(*v) > 1.0e7)
        return std::nullopt;
    return v;
}

} // namespace

// Creates an empty label and notes its text number in m_labels, from which Translate sets the
// text. A label made without this function needs its own line in Translate. The dialog is the
// first parent; the layout that takes the label moves it to the right page.
QLabel *TDrillWizard::Label(int text)
{
    auto *l = new QLabel(this);
    m_labels.push_back({l, text});
    return l;
}

// Builds the widgets first, then connects the signals, then sets the texts. The handlers use
// widgets from both pages, so the connections have to stay behind the building. No values are
// loaded here; LoadDefaults does that at each Execute.
TDrillWizard::TDrillWizard(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("DrillWizard"));
    auto *layout = new QVBoxLayout(this);
    auto *heading = Label(89561);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(Label(89562));

    WizardPagesNotebook = new QStackedWidget(this);
    WizardPagesNotebook->setObjectName(QStringLiteral("WizardPagesNotebook"));
    layout->addWidget(WizardPagesNotebook, 1);

    // Page 1: kind and shape.
    auto *page1 = new QWidget(WizardPagesNotebook);
    auto *g1 = new QGridLayout(page1);
    g1->addWidget(Label(89563), 0, 0);
    DrillTypeCheckBox = new QComboBox(page1);
    DrillTypeCheckBox->setObjectName(QStringLiteral("DrillTypeCheckBox"));
    // Three empty entries hold the places for Translate. The index of an entry is the Type that
    // ComputeDrillLayout switches on, so their order matters.
    for (int i = 0; i < 3; ++i)
        DrillTypeCheckBox->addItem(QString());
    g1->addWidget(DrillTypeCheckBox, 0, 1, 1, 2);
    g1->addWidget(Label(89567), 1, 0);
    PointRadioButton = new QRadioButton(page1);
    PointRadioButton->setObjectName(QStringLiteral("PointRadioButton"));
    CircleButton = new QRadioButton(page1);
    CircleButton->setObjectName(QStringLiteral("CircleButton"));
    SlotButton = new QRadioButton(page1);
    SlotButton->setObjectName(QStringLiteral("SlotButton"));
    g1->addWidget(PointRadioButton, 1, 1);
    g1->addWidget(CircleButton, 2, 1);
    g1->addWidget(SlotButton, 3, 1);
    g1->addWidget(Label(89571), 4, 0);
    CircleMarkEdit = Edit(page1, "CircleMarkEdit");
    g1->addWidget(CircleMarkEdit, 4, 1);
    g1->addWidget(Label(89572), 5, 0);
    SlotDrillWidthEdit = Edit(page1, "SlotDrillWidthEdit");
    g1->addWidget(SlotDrillWidthEdit, 5, 1);
    g1->addWidget(Label(89573), 6, 0);
    SlotDrillHeightEdit = Edit(page1, "SlotDrillHeightEdit");
    g1->addWidget(SlotDrillHeightEdit, 6, 1);
    ToolWidthLabelCheckBox = new QCheckBox(page1);
    ToolWidthLabelCheckBox->setObjectName(QStringLiteral("ToolWidthLabelCheckBox"));
    g1->addWidget(ToolWidthLabelCheckBox, 7, 0);
    DrillToolEdit = Edit(page1, "DrillToolEdit");
    g1->addWidget(DrillToolEdit, 7, 1);
    for (int row : {4, 5, 6}) {
        auto *u = new QLabel(page1);
        m_unitLabels.push_back(u);
        g1->addWidget(u, row, 2);
    }
    // Kept in a member besides m_unitLabels because it is shown and hidden together with the tool
    // field.
    m_toolUnit = new QLabel(page1);
    m_unitLabels.push_back(m_toolUnit);
    g1->addWidget(m_toolUnit, 7, 2);
    g1->setRowStretch(8, 1);
    g1->setColumnStretch(3, 1);
    WizardPagesNotebook->addWidget(page1);

    // Page 2: the layout.
    auto *page2 = new QWidget(WizardPagesNotebook);
    auto *v2 = new QVBoxLayout(page2);
    auto *modes = new QHBoxLayout;
    modes->addWidget(Label(89575));
    AutoDrillLayoutRadioButton = new QRadioButton(page2);
    AutoDrillLayoutRadioButton->setObjectName(QStringLiteral("AutoDrillLayoutRadioButton"));
    ManualDrillLayoutRadioButton = new QRadioButton(page2);
    ManualDrillLayoutRadioButton->setObjectName(QStringLiteral("ManualDrillLayoutRadioButton"));
    modes->addWidget(AutoDrillLayoutRadioButton);
    modes->addWidget(ManualDrillLayoutRadioButton);
    modes->addStretch();
    v2->addLayout(modes);
    // Page 0 is the automatic layout and page 1 the manual one; the radio buttons and LoadDefaults
    // select them by these numbers.
    DrillLayoutNotebook = new QStackedWidget(page2);
    DrillLayoutNotebook->setObjectName(QStringLiteral("DrillLayoutNotebook"));
    v2->addWidget(DrillLayoutNotebook, 1);

    auto *autoPage = new QWidget(DrillLayoutNotebook);
    autoPage->setObjectName(QStringLiteral("AutomaticDrillLayout"));
    auto *va = new QVBoxLayout(autoPage);
    auto *buttons = new QGridLayout;
    m_layoutGroup = new QButtonGroup(this);
    static const char *const names[6] = {"DrillLayout1SpeedButton", "DrillLayout2SpeedButton",
                                         "DrillLayout3SpeedButton", "DrillLayout4SpeedButton",
                                         "DrillLayout5SpeedButton", "CircleLaySpeedButton"};
    for (int i = 0; i < 6; ++i) {
        auto *b = new QToolButton(autoPage);
        b->setObjectName(QLatin1String(names[i]));
        b->setCheckable(true);
        b->setMinimumWidth(120);
        // The ids run from 1 to 6, so checkedId is directly the Layout number, and the sixth
        // button matches kDrillCircleLayout. The grid has three columns: i 4 gets id 5 and goes to
        // row 1, column 1.
        m_layoutGroup->addButton(b, i + 1);
        buttons->addWidget(b, i / 3, i % 3);
        LayoutButtons[i] = b;
    }
    va->addLayout(buttons);
    AutoLayTypeNoteBook = new QStackedWidget(autoPage);
    AutoLayTypeNoteBook->setObjectName(QStringLiteral("AutoLayTypeNoteBook"));
    const auto unitLabel = [this](QWidget *parent) {
        auto *u = new QLabel(parent);
        m_unitLabels.push_back(u);
        return u;
    };
    auto *normal = new QWidget(AutoLayTypeNoteBook);
    auto *gn = new QGridLayout(normal);
    gn->addWidget(Label(89578), 0, 0);
    DrillDistanceEdit = Edit(normal, "DrillDistanceEdit");
    gn->addWidget(DrillDistanceEdit, 0, 1);
    gn->addWidget(unitLabel(normal), 0, 2);
    gn->setColumnStretch(3, 1);
    gn->setRowStretch(1, 1);
    auto *circles = new QWidget(AutoLayTypeNoteBook);
    auto *gc = new QGridLayout(circles);
    gc->addWidget(Label(89579), 0, 0);
    gc->addWidget(Label(89580), 1, 0);
    NumDrillsEdit = Edit(circles, "NumDrillsEdit");
    gc->addWidget(NumDrillsEdit, 1, 1);
    gc->addWidget(Label(89581), 2, 0);
    RadiusEdit = Edit(circles, "RadiusEdit");
    gc->addWidget(RadiusEdit, 2, 1);
    gc->addWidget(unitLabel(circles), 2, 2);
    gc->setColumnStretch(3, 1);
    auto *slot = new QWidget(AutoLayTypeNoteBook);
    auto *gs = new QGridLayout(slot);
    gs->addWidget(Label(89582), 0, 0);
    gs->addWidget(Label(89583), 1, 0);
    DrillDistanceXEdit = Edit(slot, "DrillDistanceXEdit");
    gs->addWidget(DrillDistanceXEdit, 1, 1);
    gs->addWidget(unitLabel(slot), 1, 2);
    gs->addWidget(Label(89584), 2, 0);
    DrillDistanceYEdit = Edit(slot, "DrillDistanceYEdit");
    gs->addWidget(DrillDistanceYEdit, 2, 1);
    gs->addWidget(unitLabel(slot), 2, 2);
    gs->setColumnStretch(3, 1);
    // This order gives the pages the indices named in DetailPage.
    AutoLayTypeNoteBook->addWidget(normal);
    AutoLayTypeNoteBook->addWidget(circles);
    AutoLayTypeNoteBook->addWidget(slot);
    va->addWidget(AutoLayTypeNoteBook);
    DrillLayoutNotebook->addWidget(autoPage);

    auto *manualPage = new QWidget(DrillLayoutNotebook);
    manualPage->setObjectName(QStringLiteral("ManualDrillLayout"));
    auto *gm = new QGridLayout(manualPage);
    gm->addWidget(Label(89585), 0, 0);
    DrillsEdit = Edit(manualPage, "DrillsEdit");
    gm->addWidget(DrillsEdit, 0, 1);
    gm->addWidget(Label(89586), 1, 0, Qt::AlignTop);
    // Column 0 shows the row number, columns 1 and 2 take x and y. Rows come from SetRowCount.
    DrillStringGrid = new QTableWidget(0, 3, manualPage);
    DrillStringGrid->setObjectName(QStringLiteral("DrillStringGrid"));
    DrillStringGrid->verticalHeader()->hide();
    DrillStringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gm->addWidget(DrillStringGrid, 1, 1, 1, 2);
    DrillLayoutNotebook->addWidget(manualPage);
    WizardPagesNotebook->addWidget(page2);

    auto *row = new QHBoxLayout;
    SaveAsDefaultButton = new QPushButton(this);
    SaveAsDefaultButton->setObjectName(QStringLiteral("SaveAsDefaultButton"));
    row->addWidget(SaveAsDefaultButton);
    row->addStretch();
    PreviousButton = new QPushButton(this);
    PreviousButton->setObjectName(QStringLiteral("PreviousButton"));
    NextButton = new QPushButton(this);
    NextButton->setObjectName(QStringLiteral("NextButton"));
    CreateButton = new QPushButton(this);
    CreateButton->setObjectName(QStringLiteral("CreateButton"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton *b : {PreviousButton, NextButton, CreateButton, CancelButton}) {
        // Push buttons in a dialog are auto-default from the start, and Enter in a field could
        // then press one of these four.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);

    connect(NextButton, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage() + 1); });
    connect(PreviousButton, &QPushButton::clicked, this, [this] { ShowPage(CurrentPage() - 1); });
    // The shape buttons are on page 0 already. Showing it again is a way to run UpdateShapeFields,
    // which enables the fields that belong to the new shape.
    for (QRadioButton *b : {PointRadioButton, CircleButton, SlotButton})
        connect(b, &QRadioButton::clicked, this, [this] { ShowPage(0); });
    // The first entry became current while the list was being filled, before this connection
    // existed. The handler has therefore not run for it, and LoadDefaults sets the same visibility
    // itself.
    connect(DrillTypeCheckBox, &QComboBox::currentIndexChanged, this, [this](int item) {
        const bool tool = item != 0;
        DrillToolEdit->setVisible(tool);
        m_toolUnit->setVisible(tool);
        ToolWidthLabelCheckBox->setVisible(tool);
    });
    // UpdateShapeFields chooses among the same three pages when the shape changes, so a change to
    // this choice has to be made there too.
    connect(m_layoutGroup, &QButtonGroup::idClicked, this, [this](int id) {
        AutoLayTypeNoteBook->setCurrentIndex(id == kDrillCircleLayout ? CirclesPage
                                             : SlotButton->isChecked() ? SlotPage
                                                                       : NormalPage);
    });
    connect(AutoDrillLayoutRadioButton, &QRadioButton::clicked, this, [this] { DrillLayoutNotebook->setCurrentIndex(0); });
    connect(ManualDrillLayoutRadioButton, &QRadioButton::clicked, this,
            [this] { DrillLayoutNotebook->setCurrentIndex(1); });
    // An empty field is passed over so that clearing it to type a new number does not empty the
    // table. Text that is not a whole number leaves the table alone as well; other values are held
    // to 0 to 999 rows.
    connect(DrillsEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            return;
        bool ok = false;
        const int rows = text.trimmed().toInt(&ok);
        if (ok)
            SetRowCount(std::clamp(rows, 0, 999));
    });
    connect(CreateButton, &QPushButton::clicked, this, [this] { CreateButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        m_created = false;
        reject();
    });
    // Saves the settings without creating anything and leaves the dialog open. When a field is
    // bad, ReadInput has already told the user, so nothing more is said here. Create also calls
    // StoreDefaults, but not SaveDrillWizardSettings.
    connect(SaveAsDefaultButton, &QPushButton::clicked, this, [this] {
        const std::optional<TDrillWizardInput> input = ReadInput();
        if (!input || !ProgramOptions)
            return;
        StoreDefaults(*input);
        ProgramOptions->SaveDrillWizardSettings();
        ShowMessage({MessageText(45121), MessageText(45120), MessageIcon::Information, MessageButton::Ok});
    });

    // The callback captures this, so the registration is held in a member and ends with the
    // dialog.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::MainWindow,
                                                                  [this] { Translate(); });
    Translate();
    resize(560, 420);
}

TDrillWizard::~TDrillWizard() = default;

// Sets the texts and the unit names again from the store and the current unit. Besides the
// registered callback, the constructor and LoadDefaults call it. It changes no field values, so
// what the user has typed stays.
void TDrillWizard::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(89560));
    for (const auto &[label, text] : m_labels)
        label->setText(t(text));
    // The entries use consecutive text numbers, 89564 to 89566. Setting the text of an entry
    // leaves the selected index as it is.
    for (int i = 0; i < 3; ++i)
        DrillTypeCheckBox->setItemText(i, t(89564 + i));
    PointRadioButton->setText(t(89568));
    CircleButton->setText(t(89569));
    SlotButton->setText(t(89570));
    ToolWidthLabelCheckBox->setText(t(89574));
    AutoDrillLayoutRadioButton->setText(t(89576));
    ManualDrillLayoutRadioButton->setText(t(89577));
    // Consecutive numbers again, 89594 to 89599, in the order of the buttons.
    for (int i = 0; i < 6; ++i)
        LayoutButtons[i]->setText(t(89594 + i));
    DrillStringGrid->setHorizontalHeaderLabels({t(89587), t(89588), t(89589)});
    PreviousButton->setText(t(89590));
    NextButton->setText(t(89591));
    CreateButton->setText(t(89592));
    CancelButton->setText(t(179));
    SaveAsDefaultButton->setText(t(89593));
    const QString unit = CurrentLengthUnit().name;
    for (QLabel *u : m_unitLabels)
        u->setText(unit);
}

int TDrillWizard::CurrentPage() const { return WizardPagesNotebook->currentIndex(); }

// Accepts a page number outside the range and moves it to the nearest page, so Next and Previous
// can simply pass one more or one less. With two pages, page 0 has Next enabled and page 1 has
// Previous and Create; Create is thus available on the last page alone.
void TDrillWizard::ShowPage(int page)
{
    const int last = WizardPagesNotebook->count() - 1;
    PreviousButton->setEnabled(true);
    NextButton->setEnabled(true);
    CreateButton->setEnabled(false);
    if (page <= 0) {
        page = 0;
        PreviousButton->setEnabled(false);
    }
    if (page >= last) {
        page = last;
        NextButton->setEnabled(false);
        CreateButton->setEnabled(true);
    }
    WizardPagesNotebook->setCurrentIndex(page);
    // Called on each page change because a shape chosen on the first page decides what the second
    // one offers.
    UpdateShapeFields();
}

// Enables everything first and then disables what the checked shape does not use, so the result
// does not depend on the shape that was set before.
void TDrillWizard::UpdateShapeFields()
{
    LayoutButtons[5]->setEnabled(true);
    CircleMarkEdit->setEnabled(true);
    SlotDrillWidthEdit->setEnabled(true);
    SlotDrillHeightEdit->setEnabled(true);
    AutoLayTypeNoteBook->setCurrentIndex(LayoutButtons[5]->isChecked() ? CirclesPage : NormalPage);
    if (PointRadioButton->isChecked()) {
        CircleMarkEdit->setEnabled(false);
        SlotDrillWidthEdit->setEnabled(false);
        SlotDrillHeightEdit->setEnabled(false);
    } else if (CircleButton->isChecked()) {
        SlotDrillWidthEdit->setEnabled(false);
        SlotDrillHeightEdit->setEnabled(false);
    } else if (SlotButton->isChecked()) {
        // A slot has no circle layout, and it needs separate x and y distances, so its detail page
        // replaces the one chosen above.
        LayoutButtons[5]->setEnabled(false);
        CircleMarkEdit->setEnabled(false);
        AutoLayTypeNoteBook->setCurrentIndex(SlotPage);
    }
}

// Cells that remain after the resize keep their x and y; the number column is filled anew. New
// rows get no items in columns 1 and 2, so code that reads the table must expect null there.
void TDrillWizard::SetRowCount(int rows)
{
    DrillStringGrid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        // The table takes ownership of the item and deletes the one it replaces.
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        // Enabled but neither editable nor selectable: the row number is for display.
        number->setFlags(Qt::ItemIsEnabled);
        DrillStringGrid->setItem(r, 0, number);
    }
    const auto t = [this](int n) { return m_store.GetText(n); };
    DrillStringGrid->setHorizontalHeaderLabels({t(89587), t(89588), t(89589)});
}

// Fills the fields from the options, or from the initial values of TProgramOptionValues when there
// are no options. Setting a button by code does not emit clicked, so the pages and the visibility
// that depend on the buttons are set here by hand.
void TDrillWizard::LoadDefaults()
{
    TProgramOptionValues d;
    if (ProgramOptions)
        d = *ProgramOptions;
    const TLengthUnit unit = CurrentLengthUnit();
    CircleMarkEdit->setText(LengthText(d.DrillMeas, unit));
    DrillToolEdit->setText(LengthText(d.DrillCutter, unit));
    SlotDrillWidthEdit->setText(LengthText(d.DrillSlotWidth, unit));
    SlotDrillHeightEdit->setText(LengthText(d.DrillSlotHeight, unit));
    DrillDistanceEdit->setText(LengthText(d.DrillDistance, unit));
    DrillDistanceXEdit->setText(LengthText(d.DrillDistanceX, unit));
    DrillDistanceYEdit->setText(LengthText(d.DrillDistanceY, unit));
    RadiusEdit->setText(LengthText(d.DrillCircleRadius, unit));
    NumDrillsEdit->setText(QString::number(d.DrillNoOfCircleDrills));
    DrillsEdit->setText(QString::number(d.DrillNoOfManualDrills));
    // textChanged is not emitted when the stored count equals the text already in the field, so
    // the rows are set here as well.
    SetRowCount(std::clamp(int(d.DrillNoOfManualDrills), 0, 999));
    // The stored shape is one higher than the DrillShape constant: 1 is a point, 2 a circle, 3 a
    // slot. Values outside this range fall to the nearer end.
    PointRadioButton->setChecked(d.DrillShape <= 1);
    CircleButton->setChecked(d.DrillShape == 2);
    SlotButton->setChecked(d.DrillShape >= 3);
    // Stored values outside 1 to 5 select the first layout; 0 and 6 both give 1.
    const int layout = d.DrillLayout >= 1 && d.DrillLayout <= 5 ? d.DrillLayout : 1;
    LayoutButtons[layout - 1]->setChecked(true);
    // Stored one higher than the list index: 3 selects index 2. A stored 0 becomes -1 and is
    // raised to 0.
    DrillTypeCheckBox->setCurrentIndex(std::clamp(int(d.DrillType) - 1, 0, 2));
    const bool tool = DrillTypeCheckBox->currentIndex() != 0;
    DrillToolEdit->setVisible(tool);
    m_toolUnit->setVisible(tool);
    ToolWidthLabelCheckBox->setVisible(tool);
    ToolWidthLabelCheckBox->setChecked(d.DrillUseToolSize);
    AutoDrillLayoutRadioButton->setChecked(d.DrillAutoLayout);
    ManualDrillLayoutRadioButton->setChecked(!d.DrillAutoLayout);
    DrillLayoutNotebook->setCurrentIndex(d.DrillAutoLayout ? 0 : 1);
    // The unit may differ from the one at the last run, and the unit labels must agree with the
    // lengths just written.
    Translate();
}

// Returns the settings in display units, or nothing at the first field that cannot be read, after
// reporting it. The lengths are read whatever the shape or layout, because StoreDefaults writes
// them all back.
std::optional<TDrillWizardInput> TDrillWizard::ReadInput()
{
    TDrillWizardInput in;
    in.Type = DrillTypeCheckBox->currentIndex();
    in.Shape = SlotButton->isChecked() ? DrillShape::Slot : CircleButton->isChecked() ? DrillShape::Circle
                                                                                       : DrillShape::Point;
    in.UseToolWidth = ToolWidthLabelCheckBox->isChecked();
    in.AutoLayout = AutoDrillLayoutRadioButton->isChecked();
    // checkedId is -1 when no button is checked, which becomes layout 1.
    in.Layout = std::max(1, m_layoutGroup->checkedId());
    // Brings up the page that holds the field, then focuses the field and shows the message. A
    // field of the first page sits directly on a child of WizardPagesNotebook; the others are
    // nested deeper, in a notebook of the second page, and so lead to widget(1).
    const auto bad = [this](QWidget *field, const QString &text) {
        WizardPagesNotebook->setCurrentWidget(field->parentWidget()->parentWidget() == WizardPagesNotebook
                                                  ? field->parentWidget()
                                                  : WizardPagesNotebook->widget(1));
        // The page was switched directly, so ShowPage has to bring the buttons in line with it.
        ShowPage(WizardPagesNotebook->currentIndex());
        field->setFocus();
        ShowMessage({m_store.GetText(89556).arg(text), MessageText(51), MessageIcon::Error, MessageButton::Ok});
    };
    struct Field {
        QLineEdit *edit;
        double *value;
    };
    const Field fields[] = {{DrillToolEdit, &in.Tool},           {CircleMarkEdit, &in.Diameter},
                            {SlotDrillWidthEdit, &in.SlotWidth}, {SlotDrillHeightEdit, &in.SlotHeight},
                            {DrillDistanceEdit, &in.Distance},   {DrillDistanceXEdit, &in.DistanceX},
                            {DrillDistanceYEdit, &in.DistanceY}, {RadiusEdit, &in.CircleRadius}};
    for (const Field &f : fields) {
        const std::optional<double> v = Number(f.edit->text());
        if (!v) {
            bad(f.edit, f.edit->text());
            return std::nullopt;
        }
        *f.value = *v;
    }
    // The number of manual drills has no place in the input, so it is paired with a null pointer
    // and just checked. The later reads of DrillsEdit rely on this check.
    for (auto [edit, count] : {std::pair{NumDrillsEdit, &in.CircleCount}, std::pair{DrillsEdit, (int *)nullptr}}) {
        bool ok = false;
        const int n = edit->text().trimmed().toInt(&ok);
        if (!ok) {
            bad(edit, edit->text());
            return std::nullopt;
        }
        if (count)
            *count = n;
    }
    const int rows = DrillsEdit->text().trimmed().toInt();
    if (!in.AutoLayout) {
        // The table stops at 999 rows while the typed count may be higher: 1500 reads 999 rows. A
        // negative count reads none.
        for (int r = 0; r < std::min(rows, DrillStringGrid->rowCount()); ++r) {
            double xy[2] = {0, 0};
            for (int c = 1; c <= 2; ++c) {
                // A cell that was not filled in may have no item; it is then read as empty text.
                QTableWidgetItem *item = DrillStringGrid->item(r, c);
                const QString text = item ? item->text() : QString();
                const std::optional<double> v = Number(text);
                if (!v) {
                    bad(DrillStringGrid, text);
                    DrillStringGrid->setCurrentCell(r, c);
                    return std::nullopt;
                }
                // Columns 1 and 2 go to xy[0] and xy[1].
                xy[c - 1] = *v;
            }
            in.Positions.emplace_back(xy[0], xy[1]);
        }
    }
    return in;
}

// Returns false and leaves the dialog open when there is no job, the job is empty or a field is
// bad. On success the objects are in the job, the options are updated and the dialog closes.
bool TDrillWizard::CreateButtonClick()
{
    if (!CurrentJob || CurrentJob->Count() == 0)
        return false;
    const std::optional<TDrillWizardInput> input = ReadInput();
    if (!input)
        return false;
    const TBMObject &plate = CurrentJob->Plate();
    // The plate's size is already in model units; the typed lengths are brought to the same units
    // by the factor.
    const TDrillLayout layout = ComputeDrillLayout(*input, Unit(), plate.Width, plate.Height);
    CreateDrillObjects(*CurrentJob, layout);
    m_created = true;
    StoreDefaults(*input);
    accept();
    return true;
}

// The reverse of LoadDefaults: lengths are scaled to model units and rounded, so they keep their
// real size when the display unit changes later. With a factor of 1000, a typed 2.5 is stored as
// 2500. Call it after ReadInput has succeeded, since it also reads DrillsEdit without checking it.
void TDrillWizard::StoreDefaults(const TDrillWizardInput &in)
{
    if (!ProgramOptions)
        return;
    TProgramOption &d = *ProgramOptions;
    const double u = Unit();
    const auto round = [u](double v) { return std::int32_t(std::nearbyint(v * u)); };
    d.DrillMeas = round(in.Diameter);
    d.DrillCutter = round(in.Tool);
    d.DrillSlotWidth = round(in.SlotWidth);
    d.DrillSlotHeight = round(in.SlotHeight);
    d.DrillDistance = round(in.Distance);
    d.DrillDistanceX = round(in.DistanceX);
    d.DrillDistanceY = round(in.DistanceY);
    d.DrillCircleRadius = round(in.CircleRadius);
    d.DrillNoOfCircleDrills = in.CircleCount;
    d.DrillNoOfManualDrills = DrillsEdit->text().trimmed().toInt();
    // The circle is not remembered as a layout.
    if (in.Layout >= 1 && in.Layout <= 5)
        d.DrillLayout = std::uint8_t(in.Layout);
    // Shape and type are stored one higher than in the input, as LoadDefaults expects: a slot, 2,
    // is stored as 3.
    d.DrillShape = in.Shape + 1;
    d.DrillType = std::uint8_t(in.Type + 1);
    d.DrillAutoLayout = in.AutoLayout;
    d.DrillUseToolSize = in.UseToolWidth;
}

bool TDrillWizard::Execute()
{
    // Cleared first because closing the window or pressing Escape does not pass through the Cancel
    // button's handler, and a true from an earlier run would be returned.
    m_created = false;
    LoadDefaults();
    DrillLayoutNotebook->setCurrentIndex(AutoDrillLayoutRadioButton->isChecked() ? 0 : 1);
    // Has to follow LoadDefaults, as the fields to enable depend on the shape button set there.
    ShowPage(0);
    exec();
    return m_created;
}

} // namespace lx
