/*
 * Builds and drives a four-tab dialog that edits the engraving values of the marked objects
 * through a TEngravingPropertiesModel. Build creates and wires the controls once, Translate fills
 * their captions, and each showing runs LoadControls, which loads the model and shows it. Pull
 * copies the model's Fields into the controls and Push copies the controls back, so a check or an
 * apply pushes first and pulls afterwards to show what the model reset or recalculated. The two
 * colours are the exception: they live in the model alone and are only painted as swatches.
 * OkButtonClick closes the window only when the model could apply the fields.
 */
#include "editor/properties/engraving_properties_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/base_dialog.h"
#include "platform/message_texts.h"

namespace lx {

namespace {

using E = EngraveField;

// The lowest byte is red and the third one blue, the reverse of the usual 0xRRGGBB: 0x000000FF is
// pure red, 0x00FF0000 pure blue. The masks drop the fourth byte, so QColor gets three values from
// 0 to 255 whatever the number holds.
QColor ToQColor(std::int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Inverse of ToQColor. Alpha is dropped and the top byte stays 0: red 255, green 128, blue 0 gives
// 0x000080FF.
std::int32_t FromQColor(const QColor &c)
{
    return std::int32_t(c.red()) | (std::int32_t(c.green()) << 8) | (std::int32_t(c.blue()) << 16);
}

// With a null parent the label has no owner until a layout takes it into its group box; Build does
// this for each label it makes that way.
QLabel *NamedLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

// Leaves the button without a caption. Translate sets one on the buttons that are shown; the
// hidden reference-point buttons keep none.
QRadioButton *Radio(QWidget *parent, const char *name)
{
    auto *r = new QRadioButton(parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

// Three radio buttons of which none may be checked.
void NoneCheckedAllowed(QButtonGroup *group)
{
    // An exclusive group does not let its checked button be unchecked, but the model needs the
    // state "none checked" (-1) for objects that differ. So exclusiveness is switched off and the
    // handlers below restore its useful half: checking one button unchecks the rest.
    group->setExclusive(false);
    for (QAbstractButton *b : group->buttons()) {
        QObject::connect(b, &QAbstractButton::toggled, b, [group, b](bool on) {
            // Unchecking the others makes each of them emit toggled(false); returning on that ends
            // the chain after one round.
            if (!on)
                return;
            for (QAbstractButton *other : group->buttons())
                if (other != b)
                    other->setChecked(false);
        });
    }
}

} // namespace

// Build has to run before Translate, which writes to the controls through plain member pointers
// that have no value until then. The store is kept by reference and must outlive the window.
TGravPropWin::TGravPropWin(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("GravPropWin"));
    Build();
    // The callback uses this, so the registration is a member of the window: it is destroyed
    // before the QDialog base deletes the controls Translate writes to.
    m_translation =
        std::make_unique<TranslationStepRegistration>(store, TranslationSlot::GravPropWin, [this] { Translate(); });
    Translate();
}

TGravPropWin::~TGravPropWin() = default;

// Called once, from the constructor. Widgets get their owner from the parent given here or from
// the layout they are put into, so none is deleted by hand. Texts are left to Translate and values
// to Pull.
void TGravPropWin::Build()
{
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1);

    // Page 1: type, reference point, colours.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *page1 = new QHBoxLayout(TabSheet1);
    GroupLabel1 = new QGroupBox(TabSheet1);
    GroupLabel1->setObjectName(QStringLiteral("GroupLabel1"));
    auto *types = new QVBoxLayout(GroupLabel1);
    NoneRadioButton = Radio(GroupLabel1, "NoneRadioButton");
    NormalRadioButton = Radio(GroupLabel1, "NormalRadioButton");
    BreachRadioButton = Radio(GroupLabel1, "BreachRadioButton");
    FrameRadioButton = Radio(GroupLabel1, "FrameRadioButton");
    auto *typeGroup = new QButtonGroup(this);
    // The number is the model's engraving type, not the place on the page: the cut-out (3) stands
    // above the frame (2).
    const std::pair<QRadioButton *, int> typeButtons[] = {
        {NoneRadioButton, 0}, {NormalRadioButton, 1}, {BreachRadioButton, 3}, {FrameRadioButton, 2}};
    for (const auto &[button, type] : typeButtons) {
        types->addWidget(button);
        typeGroup->addButton(button);
        // clicked is not emitted by setChecked, so Pull can check the loaded type without
        // replacing the loaded colours; a click replaces both. The type itself is read from the
        // buttons later, by Push.
        connect(button, &QRadioButton::clicked, this, [this, type = type] {
            m_model.EngraveTypeClicked(type);
            PaintSwatches();
        });
    }
    NoneCheckedAllowed(typeGroup);
    types->addStretch();
    page1->addWidget(GroupLabel1);

    GroupLabel2 = new QGroupBox(TabSheet1);
    GroupLabel2->setObjectName(QStringLiteral("GroupLabel2"));
    auto *refs = new QGridLayout(GroupLabel2);
    const char *refNames[] = {"TopLeft",    "TopCenter",    "TopRight",    "MiddleLeft", "MiddleCenter",
                              "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight"};
    auto *refGroup = new QButtonGroup(this);
    // The names run from left to right and top to bottom, and row and column follow from the
    // index: p = 5, MiddleRight, goes to row 1, column 2 and gets the id 6. Pull relies on this
    // order when it uses RefPoint - 1 as the index.
    for (int p = 0; p < 9; ++p) {
        QRadioButton *r = Radio(GroupLabel2, refNames[p]);
        refs->addWidget(r, p / 3, p % 3);
        refGroup->addButton(r, p + 1);
        r->hide();
        RefPointButtons[std::size_t(p)] = r;
    }
    RefPointButtons[0]->setChecked(true);
    GroupLabel2->hide();

    ColorGroupLabel = new QGroupBox(TabSheet1);
    ColorGroupLabel->setObjectName(QStringLiteral("ColorGroupLabel"));
    auto *colours = new QGridLayout(ColorGroupLabel);
    FillColorLabel = NamedLabel(ColorGroupLabel, QStringLiteral("FillColorLabel"));
    FillColorPreview = NamedLabel(ColorGroupLabel, QStringLiteral("FillColorPreview"));
    ChangeFillColorButton = new QPushButton(QStringLiteral(">>"), ColorGroupLabel);
    ChangeFillColorButton->setObjectName(QStringLiteral("ChangeFillColorButton"));
    BorderColorLabel = NamedLabel(ColorGroupLabel, QStringLiteral("BorderColorLabel"));
    BorderColorPreview = NamedLabel(ColorGroupLabel, QStringLiteral("BorderColorPreview"));
    ChangeBorderColorButton = new QPushButton(QStringLiteral(">>"), ColorGroupLabel);
    ChangeBorderColorButton->setObjectName(QStringLiteral("ChangeBorderColorButton"));
    // Without autoFillBackground a label does not fill its area with the Window colour, and the
    // colour PaintSwatches puts into the palette would not show.
    for (QLabel *swatch : {FillColorPreview, BorderColorPreview}) {
        swatch->setFixedSize(40, 18);
        swatch->setFrameShape(QFrame::Box);
        swatch->setAutoFillBackground(true);
    }
    for (QPushButton *b : {ChangeFillColorButton, ChangeBorderColorButton})
        b->setFixedWidth(32);
    UseBorderColorCheck = new QCheckBox(ColorGroupLabel);
    UseBorderColorCheck->setObjectName(QStringLiteral("UseBorderColorCheck"));
    UseFillColorCheck = new QCheckBox(ColorGroupLabel);
    UseFillColorCheck->setObjectName(QStringLiteral("UseFillColorCheck"));
    colours->addWidget(FillColorLabel, 0, 0);
    colours->addWidget(FillColorPreview, 0, 1);
    colours->addWidget(ChangeFillColorButton, 0, 2);
    colours->addWidget(BorderColorLabel, 1, 0);
    colours->addWidget(BorderColorPreview, 1, 1);
    colours->addWidget(ChangeBorderColorButton, 1, 2);
    colours->addWidget(UseBorderColorCheck, 2, 0, 1, 3);
    colours->addWidget(UseFillColorCheck, 3, 0, 1, 3);
    page1->addWidget(ColorGroupLabel);
    connect(ChangeFillColorButton, &QPushButton::clicked, this, [this] { ChooseColour(true); });
    connect(ChangeBorderColorButton, &QPushButton::clicked, this, [this] { ChooseColour(false); });
    // The order of the addTab calls fixes the indexes 0 to 3 by which Translate sets the tab
    // texts.
    PageControl1->addTab(TabSheet1, QString());

    // The edit fields of pages 2 and 3.
    const char *editNames[] = {"WerkzeugBreiteEdit", "EditVorschub",      "EditAufsetzGe",    "EditHubHoehe",
                               "EditSenktiefe",      "EditVerz",          "AnzDBDurchlEdit",  "DBMaterialstaerkeE",
                               "DBHubhoeheE",        "DBDurchlauftiefeE", "DBAufsetzgeschwE", "DBVerzoegerungE",
                               "DBVorschubE"};
    // Both name lists follow the order of EngraveField, not the order on the pages: WerkzeugBreite
    // is entry 0 but the last row of its group. A new field needs an entry in both lists at its
    // enum position, or the later names shift to the wrong fields.
    const char *labelNames[] = {"Label13", "Label3",  "Label4",  "Label8",  "Label9",  "Label14", "Label1",
                                "Label16", "Label18", "Label19", "Label20", "Label22", "Label21"};
    for (int f = 0; f < int(E::Count); ++f) {
        // Made without a parent because the page is not known here; the group helper below places
        // each edit and its label, and thereby gives them an owner. A field left out of every
        // group would stay without one.
        auto *edit = new QLineEdit;
        edit->setObjectName(QLatin1String(editNames[f]));
        edit->setFixedWidth(70);
        Edits[std::size_t(f)] = edit;
        Labels[std::size_t(f)] = NamedLabel(nullptr, QLatin1String(labelNames[f]));
        Labels[std::size_t(f)]->setBuddy(edit);
    }
    // Makes a box with one row per field: label, edit, unit. The unit comes as the address of the
    // member pointer, which is followed here, so the unit labels must be created before the first
    // call. Null stands for a field without a unit, as the pass count is.
    const auto group = [this](QWidget *page, const char *name, std::initializer_list<std::pair<E, QLabel **>> rows) {
        auto *box = new QGroupBox(page);
        box->setObjectName(QLatin1String(name));
        auto *grid = new QGridLayout(box);
        int r = 0;
        for (const auto &[field, unit] : rows) {
            grid->addWidget(Labels[std::size_t(field)], r, 0);
            grid->addWidget(Edits[std::size_t(field)], r, 1);
            if (unit)
                grid->addWidget(*unit, r, 2);
            ++r;
        }
        grid->setColumnStretch(0, 1);
        return box;
    };
    LabelMMSec1 = NamedLabel(nullptr, QStringLiteral("LabelMMSec1"));
    LabelMMSec2 = NamedLabel(nullptr, QStringLiteral("LabelMMSec2"));
    Label15 = NamedLabel(nullptr, QStringLiteral("Label15"));
    Label23 = NamedLabel(nullptr, QStringLiteral("Label23"));
    MassLabel1 = NamedLabel(nullptr, QStringLiteral("MassLabel1"));
    MAssLabel7 = NamedLabel(nullptr, QStringLiteral("MAssLabel7"));
    MAssLabel8 = NamedLabel(nullptr, QStringLiteral("MAssLabel8"));
    MAssLabel6 = NamedLabel(nullptr, QStringLiteral("MAssLabel6"));
    MassLabel2 = NamedLabel(nullptr, QStringLiteral("MassLabel2"));
    MassLabel3 = NamedLabel(nullptr, QStringLiteral("MassLabel3"));
    MassLabel4 = NamedLabel(nullptr, QStringLiteral("MassLabel4"));
    MassLabel5 = NamedLabel(nullptr, QStringLiteral("MassLabel5"));

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *page2 = new QVBoxLayout(TabSheet2);
    GroupLabel3 = group(TabSheet2, "GroupLabel3",
                        {{E::Vorschub, &LabelMMSec1}, {E::AufsetzGe, &LabelMMSec2}, {E::Verz, &Label15}});
    GroupLabel4 = group(TabSheet2, "GroupLabel4",
                        {{E::HubHoehe, &MassLabel1}, {E::Senktiefe, &MAssLabel7}, {E::WerkzeugBreite, &MAssLabel8}});
    page2->addWidget(GroupLabel3);
    page2->addWidget(GroupLabel4);
    page2->addStretch();
    PageControl1->addTab(TabSheet2, QString());

    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *page3 = new QVBoxLayout(TabSheet3);
    GroupLabel6 = group(TabSheet3, "GroupLabel6", {{E::DBMaterialstaerke, &MAssLabel6}});
    GroupLabel7 = group(TabSheet3, "GroupLabel7",
                        {{E::DBHubhoehe, &MassLabel2}, {E::DBDurchlauftiefe, &MassLabel3}, {E::AnzDBDurchl, nullptr}});
    GroupLabel8 = group(TabSheet3, "GroupLabel8",
                        {{E::DBAufsetzgeschw, &MassLabel4}, {E::DBVorschub, &MassLabel5}, {E::DBVerzoegerung, &Label23}});
    page3->addWidget(GroupLabel6);
    page3->addWidget(GroupLabel7);
    page3->addWidget(GroupLabel8);
    page3->addStretch();
    PageControl1->addTab(TabSheet3, QString());

    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto *page4 = new QVBoxLayout(TabSheet4);
    ToolPathGroup = new QGroupBox(TabSheet4);
    auto *tp = new QVBoxLayout(ToolPathGroup);
    CONoneBtn = Radio(ToolPathGroup, "CONoneBtn");
    COInBtn = Radio(ToolPathGroup, "COInBtn");
    COOutBtn = Radio(ToolPathGroup, "COOutBtn");
    auto *tpGroup = new QButtonGroup(this);
    for (QRadioButton *r : {CONoneBtn, COInBtn, COOutBtn}) {
        tp->addWidget(r);
        tpGroup->addButton(r);
    }
    NoneCheckedAllowed(tpGroup);
    DirectionGroup = new QGroupBox(TabSheet4);
    auto *dir = new QVBoxLayout(DirectionGroup);
    COClockBtn = Radio(DirectionGroup, "COClockBtn");
    COCntClockBtn = Radio(DirectionGroup, "COCntClockBtn");
    auto *dirGroup = new QButtonGroup(this);
    for (QRadioButton *r : {COClockBtn, COCntClockBtn}) {
        dir->addWidget(r);
        dirGroup->addButton(r);
    }
    NoneCheckedAllowed(dirGroup);
    FillGroup = new QGroupBox(TabSheet4);
    auto *fill = new QVBoxLayout(FillGroup);
    // The list stays empty here; Translate adds the items, since their texts depend on the
    // language.
    FillComboBox = new QComboBox(FillGroup);
    FillComboBox->setObjectName(QStringLiteral("FillComboBox"));
    fill->addWidget(FillComboBox);
    page4->addWidget(ToolPathGroup);
    page4->addWidget(DirectionGroup);
    page4->addWidget(FillGroup);
    page4->addStretch();
    PageControl1->addTab(TabSheet4, QString());
    PageControl1->setCurrentIndex(0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    Button12 = new QPushButton(this);
    Button12->setObjectName(QStringLiteral("Button12"));
    Button12->setDefault(true);
    Button11 = new QPushButton(this);
    Button11->setObjectName(QStringLiteral("Button11"));
    SkipLeaveChecks(Button11);
    buttons->addWidget(Button12);
    buttons->addWidget(Button11);
    layout->addLayout(buttons);
    connect(Button12, &QPushButton::clicked, this, [this] { OkButtonClick(); });
    connect(Button11, &QPushButton::clicked, this, &QDialog::reject);

    // Range checks on leaving a field; the cut-out fields are linked.
    for (int f = 0; f < int(E::Count); ++f) {
        const E field = E(f);
        // Push comes first because the checks of linked fields read the other fields too, and
        // because the Pull at the end would otherwise put old model values over everything typed
        // or chosen since the last Pull.
        SetLeaveCheck(Edits[std::size_t(f)], LeaveCheck([this, field](QString &text) {
            Push();
            m_model.Fields[field] = text;
            bool ok = true;
            if (field == E::DBMaterialstaerke || field == E::DBDurchlauftiefe)
                ok = m_model.ThicknessOrDepthLeft(field);
            else if (field == E::AnzDBDurchl)
                ok = m_model.PassCountLeft();
            else
                ok = m_model.CheckField(field);
            // The check may have reset the text or calculated a linked one. The caller gets this
            // field's text back through the reference, and Pull shows the others, such as the pass
            // count after a new thickness.
            text = m_model.Fields[field];
            Pull();
            return ok;
        }));
    }
    setSizeGripEnabled(false);
    // Wide enough for the four tabs side by side.
    setMinimumWidth(560);
}

// Sets every caption from the numbered texts of the store. The unit labels get a text here as
// well, but LoadControls replaces it with the job's unit at each showing, except for Label15 and
// Label23 beside the two delays.
void TGravPropWin::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    Button12->setText(t(178));
    Button11->setText(t(179));
    ColorGroupLabel->setTitle(t(2130));
    FillColorLabel->setText(t(2131));
    BorderColorLabel->setText(t(2132));
    UseBorderColorCheck->setText(t(2133));
    UseFillColorCheck->setText(t(2134));
    ChangeFillColorButton->setToolTip(t(2135));
    ChangeBorderColorButton->setToolTip(t(2136));
    setWindowTitle(t(8501));
    PageControl1->setTabText(0, t(8502));
    PageControl1->setTabText(1, t(8503));
    PageControl1->setTabText(2, t(8504));
    PageControl1->setTabText(3, t(94520));
    NoneRadioButton->setText(t(8505));
    NormalRadioButton->setText(t(8506));
    BreachRadioButton->setText(t(8507));
    GroupLabel1->setTitle(t(8508));
    GroupLabel2->setTitle(t(8509));
    GroupLabel3->setTitle(t(8510));
    Labels[std::size_t(E::Vorschub)]->setText(t(8511));
    Labels[std::size_t(E::AufsetzGe)]->setText(t(8512));
    LabelMMSec1->setText(t(8513));
    LabelMMSec2->setText(t(8514));
    GroupLabel4->setTitle(t(8515));
    Labels[std::size_t(E::HubHoehe)]->setText(t(8516));
    Labels[std::size_t(E::Senktiefe)]->setText(t(8517));
    MassLabel1->setText(t(8518));
    MAssLabel7->setText(t(8519));
    MAssLabel8->setText(t(8520));
    Labels[std::size_t(E::WerkzeugBreite)]->setText(t(8521));
    Labels[std::size_t(E::Verz)]->setText(t(8523));
    Label15->setText(t(8524));
    GroupLabel6->setTitle(t(8525));
    Labels[std::size_t(E::DBMaterialstaerke)]->setText(t(8526));
    MAssLabel6->setText(t(8527));
    GroupLabel7->setTitle(t(8528));
    Labels[std::size_t(E::DBHubhoehe)]->setText(t(8529));
    MassLabel2->setText(t(8530));
    Labels[std::size_t(E::DBDurchlauftiefe)]->setText(t(8531));
    MassLabel3->setText(t(8532));
    GroupLabel8->setTitle(t(8533));
    Labels[std::size_t(E::DBAufsetzgeschw)]->setText(t(8534));
    Labels[std::size_t(E::DBVorschub)]->setText(t(8535));
    MassLabel4->setText(t(8536));
    MassLabel5->setText(t(8537));
    Labels[std::size_t(E::DBVerzoegerung)]->setText(t(8538));
    Label23->setText(t(8539));
    Labels[std::size_t(E::AnzDBDurchl)]->setText(t(8540));
    FrameRadioButton->setText(t(8541));
    ToolPathGroup->setTitle(t(94521));
    CONoneBtn->setText(t(94522));
    COInBtn->setText(t(94523));
    COOutBtn->setText(t(94524));
    DirectionGroup->setTitle(t(94525));
    COClockBtn->setText(t(94526));
    COCntClockBtn->setText(t(94527));
    FillGroup->setTitle(t(94528));
    // Clearing the list loses the choice, and Qt selects the first item when items come into an
    // empty box. The index is therefore remembered and set again. On the first run it is -1, so no
    // item is chosen until Pull sets one.
    const int fillItem = FillComboBox->currentIndex();
    FillComboBox->clear();
    FillComboBox->addItems({t(94529), t(94530), t(94531), t(94532)});
    // No fill type stores the spiral fill: offered, not choosable.
    if (auto *items = qobject_cast<QStandardItemModel *>(FillComboBox->model()))
        items->item(2)->setEnabled(false);
    FillComboBox->setCurrentIndex(fillItem);
}

// Loading comes before the base handler, so the controls already hold the current selection's
// values when the window appears.
void TGravPropWin::showEvent(QShowEvent *event)
{
    LoadControls();
    QDialog::showEvent(event);
}

// The model is loaded first and pulled last; the unit labels in between depend on the job alone.
// Without a job the unit is empty and the speed labels keep only the slash and the message text.
void TGravPropWin::LoadControls()
{
    m_model.Load();
    // Units: the job's unit, per second for speeds.
    const QString unit = CurrentJob ? CurrentJob->UnitName : QString();
    const QString perSecond = unit + u'/' + MessageText(65);
    LabelMMSec1->setText(perSecond);
    LabelMMSec2->setText(perSecond);
    MassLabel4->setText(perSecond);
    MassLabel5->setText(perSecond);
    for (QLabel *l : {MassLabel1, MAssLabel7, MAssLabel8, MAssLabel6, MassLabel2, MassLabel3})
        l->setText(unit);
    Pull();
}

// Shows the model's fields in the controls. It changes nothing in the model, and setting the type
// buttons here runs no click handler.
void TGravPropWin::Pull()
{
    const TEngravePropertyFields &f = m_model.Fields;
    // A text is set only where it differs, because setText moves the cursor to the end and drops
    // the selection and the undo history of the edit.
    for (int i = 0; i < int(E::Count); ++i)
        if (Edits[std::size_t(i)]->text() != f.Text[std::size_t(i)])
            Edits[std::size_t(i)]->setText(f.Text[std::size_t(i)]);
    // Without the right the button cannot be chosen, yet it can still be shown checked when the
    // marked objects are cut-outs.
    BreachRadioButton->setEnabled(f.CutOutAllowed);
    NoneRadioButton->setChecked(f.EngraveType == 0);
    NormalRadioButton->setChecked(f.EngraveType == 1);
    FrameRadioButton->setChecked(f.EngraveType == 2);
    BreachRadioButton->setChecked(f.EngraveType == 3);
    if (f.EngraveType < 0)
        for (QRadioButton *r : {NoneRadioButton, NormalRadioButton, FrameRadioButton, BreachRadioButton})
            r->setChecked(false);
    // This button group is still exclusive, so a value outside 1 to 9 leaves the button checked
    // before as it is.
    if (f.RefPoint >= 1 && f.RefPoint <= 9)
        RefPointButtons[f.RefPoint - 1]->setChecked(true);
    CONoneBtn->setChecked(f.ToolPath == 0);
    COInBtn->setChecked(f.ToolPath == 1);
    COOutBtn->setChecked(f.ToolPath == 2);
    COClockBtn->setChecked(f.Direction == 0);
    COCntClockBtn->setChecked(f.Direction == 1);
    FillComboBox->setCurrentIndex(f.FillItem);
    UseFillColorCheck->setChecked(f.UseFillColor);
    UseBorderColorCheck->setChecked(f.UseBorderColor);
    PaintSwatches();
}

// Reads back what the user can change in the controls. Two things are left out: RefPoint, which is
// shown but not written, and the two colours, which ChooseColour writes straight into the model.
void TGravPropWin::Push()
{
    TEngravePropertyFields &f = m_model.Fields;
    for (int i = 0; i < int(E::Count); ++i)
        f.Text[std::size_t(i)] = Edits[std::size_t(i)]->text();
    // At most one button of the group is checked, so the order of the tests does not matter. None
    // checked gives -1, which keeps the type of each object; the tool path and the direction below
    // work the same way.
    f.EngraveType = NoneRadioButton->isChecked()     ? 0
                    : NormalRadioButton->isChecked() ? 1
                    : FrameRadioButton->isChecked()  ? 2
                    : BreachRadioButton->isChecked() ? 3
                                                     : -1;
    f.ToolPath = CONoneBtn->isChecked() ? 0 : COInBtn->isChecked() ? 1 : COOutBtn->isChecked() ? 2 : -1;
    f.Direction = COClockBtn->isChecked() ? 0 : COCntClockBtn->isChecked() ? 1 : -1;
    f.FillItem = FillComboBox->currentIndex();
    f.UseFillColor = UseFillColorCheck->isChecked();
    f.UseBorderColor = UseBorderColorCheck->isChecked();
}

// Only the Window role is changed, on a copy of the label's own palette, so its other colours
// stay.
void TGravPropWin::PaintSwatches()
{
    const auto paint = [](QLabel *swatch, std::int32_t colour) {
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, ToQColor(colour));
        swatch->setPalette(p);
    };
    paint(FillColorPreview, m_model.Fields.FillColor);
    paint(BorderColorPreview, m_model.Fields.BorderColor);
}

// Works on the model's colour through a reference, so no Push is needed and typed texts stay
// untouched. A cancelled colour dialog returns an invalid colour and the old one is kept. The
// check box that puts the colour to use is not ticked here.
void TGravPropWin::ChooseColour(bool fill)
{
    std::int32_t &colour = fill ? m_model.Fields.FillColor : m_model.Fields.BorderColor;
    const QColor chosen = QColorDialog::getColor(ToQColor(colour), this);
    if (chosen.isValid())
        colour = FromQColor(chosen);
    PaintSwatches();
}

void TGravPropWin::OkButtonClick()
{
    Push();
    // Count stands for "no field named", so a failed Apply that names none moves the focus
    // nowhere.
    EngraveField bad = E::Count;
    if (!m_model.Apply(&bad)) {
        // Shows the text the model reset the bad field to. That field is then focused and
        // selected, so the next key replaces it.
        Pull();
        if (bad != E::Count) {
            Edits[std::size_t(bad)]->setFocus();
            Edits[std::size_t(bad)]->selectAll();
        }
        return;
    }
    accept();
}

} // namespace lx
