/*
 * Builds a tabbed settings dialog and moves its values between the widgets, the program options
 * and the current job. The constructor creates the widgets, attaches the checks that run when a
 * field is left, and sets the captions; LoadFromOptions then fills the fields, and what the user
 * edits stays in the widgets until StoreToOptions writes it to m_options and CurrentJob. Named
 * parameter sets follow a separate path: saving or deleting one takes effect at once, without OK.
 * Lengths are kept as integers in model units and divided by the factor of the current length unit
 * for display. Set numbers start at 1 while the combo box counts from 0, hence the index + 1 in
 * the handlers.
 */
#include "settings/engrave_parameter_dialog.h"

#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/engrave_parameter_sets.h"
#include "settings/engrave_pass_count.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/user_data.h"

namespace lx {

namespace {

// Takes a pointer to one of the flags in TUserRights, so a single helper serves them all. Without
// user data the right counts as denied, and the fields that depend on it end up disabled.
bool HasRight(UserRight right)
{
    return UserData && (*UserData).*right;
}
// Gives the field's value in display units, with unreadable text counting as 0. The pass count
// code relies on this, because it also runs while a field may be empty or half typed.
double Number(const QLineEdit *e)
{
    return ReadFloatText(e->text()).value_or(0);
}

} // namespace

// The callback given to m_translation reaches nearly all the widget pointers, so it must not run
// before the body has created them. The body therefore ends with its own call of Translate, which
// replaces the German texts set here.
TGravParaWin::TGravParaWin(TProgramOption &options, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::GravParaWin, [this] { Translate(); })
{
    setObjectName(QStringLiteral("GravParaWin"));
    setMinimumWidth(560);
    OKButton->setObjectName(QStringLiteral("OkButton"));

    Label7 = NamedLabel("Label7", QStringLiteral("Aktuelle Einstellungen : "));
    UseDefaultLabel = NamedLabel("UseDefaultLabel", QStringLiteral("Standard"));
    Label1 = NamedLabel("Label1", QStringLiteral("Vorgaben :"));
    MatTypeCombo = Named(new QComboBox, "MatTypeCombo");
    // The combo box doubles as the name field for a new set. With NoInsert a typed name does not
    // become an item by itself, so the current index may still point to an older item while the
    // text differs. That is why the handlers compare the text with itemText before they trust the
    // index.
    MatTypeCombo->setEditable(true);
    MatTypeCombo->setInsertPolicy(QComboBox::NoInsert);
    MatTypeCombo->setMinimumWidth(240);
    SaveSpeedButton = Named(new QToolButton, "SaveSpeedButton");
    SaveSpeedButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    DelSpeedButton = Named(new QToolButton, "DelSpeedButton");
    DelSpeedButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    auto *top = new QGridLayout;
    top->addWidget(Label7, 0, 0);
    top->addWidget(UseDefaultLabel, 0, 1);
    top->addWidget(Label1, 1, 0);
    top->addWidget(MatTypeCombo, 1, 1);
    top->addWidget(SaveSpeedButton, 1, 2);
    top->addWidget(DelSpeedButton, 1, 3);
    top->setColumnStretch(4, 1);
    // The activated signal comes only from a choice made by the user. Calls of setCurrentIndex in
    // LoadFromOptions and in the save and delete handlers do not emit it, so they cannot load a
    // set over the fields by accident.
    connect(MatTypeCombo, &QComboBox::activated, this, [this] { MatTypeComboChange(); });
    connect(SaveSpeedButton, &QToolButton::clicked, this, &TGravParaWin::SaveParaButtonClick);
    connect(DelSpeedButton, &QToolButton::clicked, this, &TGravParaWin::DeleteParaButtonClick);

    PageControl = Named(new QTabWidget, "PageControl");
    // Takes the member pointer by reference, so one call both sets the member and adds the tab;
    // the tab widget then owns the page. The order of the calls below is the order of the tabs.
    const auto page = [this](QWidget *&p, const char *name, const QString &title) {
        p = Named(new QWidget, name);
        PageControl->addTab(p, title);
    };
    page(GravParaTabSheet, "GravParaTabSheet", QStringLiteral("Gravurparameter"));
    page(CutOutParaTabSheet, "CutOutParaTabSheet", QStringLiteral("Durchbruchparameter"));
    page(StartParaTabSheet, "StartParaTabSheet", QStringLiteral("Startposition"));
    page(MachineSheet, "MachineSheet", QStringLiteral("Maschine"));
    page(TabSheet1, "TabSheet1", QStringLiteral("G-Code"));

    // Engraving values.
    EditVorschub = NamedEdit("EditVorschub");
    EditAufsetzGe = NamedEdit("EditAufsetzGe");
    EditVerz = NamedEdit("EditVerz");
    EditHubHoehe = NamedEdit("EditHubHoehe");
    EditSenktiefe = NamedEdit("EditSenktiefe");
    WerkzeugBreiteEdit = NamedEdit("WerkzeugBreiteEdit");
    LabelVorschub = NamedLabel("LabelVorschub", QStringLiteral("&Vorschub:"));
    LabelAufSetzGe = NamedLabel("LabelAufSetzGe", QStringLiteral("Aufsetz&geschwindigkeit:"));
    LabelMMSec1 = NamedLabel("LabelMMSec1", QStringLiteral("mm/sec"));
    Labelmmsec2 = NamedLabel("Labelmmsec2", QStringLiteral("mm/sec"));
    LabelHubHoehe = NamedLabel("LabelHubHoehe", QStringLiteral("H&ubhöhe:"));
    LabelSenktiefe = NamedLabel("LabelSenktiefe", QStringLiteral("&Senktiefe:"));
    Label5 = NamedLabel("Label5", QStringLiteral("&Fräserbreite:"));
    Labelmm1 = NamedLabel("Labelmm1", QStringLiteral("mm"));
    Labelmm2 = NamedLabel("Labelmm2", QStringLiteral("mm"));
    Labelmm3 = NamedLabel("Labelmm3", QStringLiteral("mm"));
    LabelVerz = NamedLabel("LabelVerz", QStringLiteral("Ve&rzögerung:"));
    Labelsec1 = NamedLabel("Labelsec1", QStringLiteral("sec"));
    // The ampersand in a label's text only becomes a keyboard shortcut for the field once the
    // label has a buddy. A translated text needs its own ampersand to keep the shortcut.
    LabelVorschub->setBuddy(EditVorschub);
    LabelAufSetzGe->setBuddy(EditAufsetzGe);
    LabelHubHoehe->setBuddy(EditHubHoehe);
    LabelSenktiefe->setBuddy(EditSenktiefe);
    Label5->setBuddy(WerkzeugBreiteEdit);
    LabelVerz->setBuddy(EditVerz);
    GroupLabel1 = NamedGroup("GroupLabel1", QStringLiteral("Geschwindigkeiten"));
    auto *g1 = new QGridLayout(GroupLabel1);
    AddRow(g1, LabelVorschub, EditVorschub, LabelMMSec1);
    AddRow(g1, LabelAufSetzGe, EditAufsetzGe, Labelmmsec2);
    AddRow(g1, LabelVerz, EditVerz, Labelsec1);
    GroupLabel2 = NamedGroup("GroupLabel2", QStringLiteral("Höhen und Werkzeug"));
    auto *g2 = new QGridLayout(GroupLabel2);
    AddRow(g2, LabelHubHoehe, EditHubHoehe, Labelmm1);
    AddRow(g2, LabelSenktiefe, EditSenktiefe, Labelmm2);
    AddRow(g2, Label5, WerkzeugBreiteEdit, Labelmm3);
    auto *p1 = new QVBoxLayout(GravParaTabSheet);
    p1->addWidget(GroupLabel1);
    p1->addWidget(GroupLabel2);
    p1->addStretch();

    // Cut-out values.
    DBMaterialstaerkeE = NamedEdit("DBMaterialstaerkeE");
    DBHubhoeheE = NamedEdit("DBHubhoeheE");
    DBDurchlauftiefeE = NamedEdit("DBDurchlauftiefeE");
    AnzDBDurchlEdit = NamedEdit("AnzDBDurchlEdit");
    DBVorschubE = NamedEdit("DBVorschubE");
    DBAufsetzgeschwE = NamedEdit("DBAufsetzgeschwE");
    DBVerzoegerungE = NamedEdit("DBVerzoegerungE");
    Label2 = NamedLabel("Label2", QStringLiteral("Materialstärke"));
    Masslabel1 = NamedLabel("Masslabel1", QStringLiteral("mm"));
    Label4 = NamedLabel("Label4", QStringLiteral("Durchlauftiefe"));
    MassLabel2 = NamedLabel("MassLabel2", QStringLiteral("mm"));
    Label3 = NamedLabel("Label3", QStringLiteral("Durchläufe"));
    Label10 = NamedLabel("Label10", QStringLiteral("Hubhöhe"));
    MassLabel3 = NamedLabel("MassLabel3", QStringLiteral("mm"));
    Label12 = NamedLabel("Label12", QStringLiteral("Vorschub"));
    Label13 = NamedLabel("Label13", QStringLiteral("Aufsetzgeschwindigkeit"));
    MassLabel4 = NamedLabel("MassLabel4", QStringLiteral("mm/sec"));
    MassLabel5 = NamedLabel("MassLabel5", QStringLiteral("mm/sec"));
    Label11 = NamedLabel("Label11", QStringLiteral("Verzögerung"));
    Label24 = NamedLabel("Label24", QStringLiteral("sec"));
    GroupLabel4 = NamedGroup("GroupLabel4", QStringLiteral("Material"));
    auto *g4 = new QGridLayout(GroupLabel4);
    AddRow(g4, Label2, DBMaterialstaerkeE, Masslabel1);
    AddRow(g4, Label10, DBHubhoeheE, MassLabel3);
    GroupLabel5 = NamedGroup("GroupLabel5", QStringLiteral("Durchläufe"));
    auto *g5 = new QGridLayout(GroupLabel5);
    AddRow(g5, Label4, DBDurchlauftiefeE, MassLabel2);
    AddRow(g5, Label3, AnzDBDurchlEdit);
    GroupLabel6 = NamedGroup("GroupLabel6", QStringLiteral("Geschwindigkeiten"));
    auto *g6 = new QGridLayout(GroupLabel6);
    AddRow(g6, Label12, DBVorschubE, MassLabel4);
    AddRow(g6, Label13, DBAufsetzgeschwE, MassLabel5);
    AddRow(g6, Label11, DBVerzoegerungE, Label24);
    auto *p2 = new QGridLayout(CutOutParaTabSheet);
    p2->addWidget(GroupLabel4, 0, 0);
    p2->addWidget(GroupLabel5, 1, 0);
    p2->addWidget(GroupLabel6, 0, 1, 2, 1);
    p2->setRowStretch(2, 1);

    // Start position.
    MachineXOrigin = NamedEdit("MachineXOrigin");
    MachineYOrigin = NamedEdit("MachineYOrigin");
    Label6 = NamedLabel("Label6", QStringLiteral("X :"));
    Label8 = NamedLabel("Label8", QStringLiteral("Y :"));
    MassLabel01 = NamedLabel("MassLabel01", QStringLiteral("mm"));
    MassLabel02 = NamedLabel("MassLabel02", QStringLiteral("mm"));
    GroupLabel7 = NamedGroup("GroupLabel7", QStringLiteral("Maschinennullpunkt"));
    auto *g7 = new QGridLayout(GroupLabel7);
    AddRow(g7, Label6, MachineXOrigin, MassLabel01);
    AddRow(g7, Label8, MachineYOrigin, MassLabel02);
    StartPointComboBox = Named(new QComboBox, "StartPointComboBox");
    Label9 = NamedLabel("Label9", QStringLiteral("Startpunkt:"));
    TopLeftRadioButton = Named(new QRadioButton(QStringLiteral("Links oben")), "TopLeftRadioButton");
    CenterRadioButton = Named(new QRadioButton(QStringLiteral("Mitte")), "CenterRadioButton");
    TopCenterRadioButton = Named(new QRadioButton(QStringLiteral("Mitte oben")), "TopCenterRadioButton");
    // No layout takes these three buttons, so the explicit parent is what deletes them along with
    // the page. Translate still sets their captions and needs them to exist.
    for (QRadioButton *r : {TopLeftRadioButton, CenterRadioButton, TopCenterRadioButton}) {
        r->setParent(StartParaTabSheet); // kept for the language files, never shown
        r->hide();
    }
    GroupLabel8 = NamedGroup("GroupLabel8", QStringLiteral("Startpunkt"));
    auto *g8 = new QGridLayout(GroupLabel8);
    AddRow(g8, Label9, StartPointComboBox);
    UseSCheckBox = NamedCheck("UseSCheckBox", QStringLiteral("Schraubstock verwenden"));
    SXPosEdit = NamedEdit("SXPosEdit");
    SYPosEdit = NamedEdit("SYPosEdit");
    Label14 = NamedLabel("Label14", QStringLiteral("Position X:"));
    Label15 = NamedLabel("Label15", QStringLiteral("Position Y:"));
    GroupBox1 = NamedGroup("GroupBox1", QStringLiteral("Schraubstock"));
    auto *gb = new QGridLayout(GroupBox1);
    gb->addWidget(UseSCheckBox, 0, 0, 1, 2);
    AddRow(gb, Label14, SXPosEdit);
    AddRow(gb, Label15, SYPosEdit);
    // Connected to clicked and not to toggled, because clicked is not emitted by setChecked.
    // LoadFromOptions can thus restore the box without UseSCheckBoxClick replacing the origin it
    // has just loaded.
    connect(UseSCheckBox, &QCheckBox::clicked, this, &TGravParaWin::UseSCheckBoxClick);
    auto *p3 = new QGridLayout(StartParaTabSheet);
    p3->addWidget(GroupLabel7, 0, 0);
    p3->addWidget(GroupLabel8, 1, 0);
    p3->addWidget(GroupBox1, 0, 1, 2, 1);
    p3->setRowStretch(2, 1);

    // Machine switches.
    UseAutoZCheck = NamedCheck("UseAutoZCheck", QStringLiteral("Auto - Sensor Z - Achse"));
    UseRotaryUnitCheck = NamedCheck("UseRotaryUnitCheck", QStringLiteral("Abrollvorrichtung einschalten"));
    UseInsideRingModeCheck = NamedCheck("UseInsideRingModeCheck", QStringLiteral("Innengravur"));
    UseViceCorrCheck = NamedCheck("UseViceCorrCheck", QStringLiteral("Schraubstock verwenden"));
    EngraveBorderCheckBox = NamedCheck("EngraveBorderCheckBox", QStringLiteral("Umrandung gravieren"));
    MachineBufferedMultipleCheckBox =
        NamedCheck("MachineBufferedMultipleCheckBox", QStringLiteral("Vollständige Matrix an die Maschine senden"));
    VertCondensingCheckBox = NamedCheck("VertCondensingCheckBox", QStringLiteral("Vertikales Condensing"));
    RadiusEdit = NamedEdit("RadiusEdit");
    RadiusLabel = NamedLabel("RadiusLabel", QStringLiteral("Radius:"));
    FunktionGroupLabel = NamedGroup("FunktionGroupLabel", QStringLiteral("Funktionen"));
    auto *gf = new QGridLayout(FunktionGroupLabel);
    gf->addWidget(UseAutoZCheck, 0, 0, 1, 2);
    gf->addWidget(UseViceCorrCheck, 1, 0, 1, 2);
    gf->addWidget(UseRotaryUnitCheck, 2, 0, 1, 2);
    AddRow(gf, RadiusLabel, RadiusEdit);
    // Using rowCount() as the row index puts the box below whatever AddRow has filled, so a
    // further AddRow above needs no renumbering here. The G-code page uses the same method.
    gf->addWidget(UseInsideRingModeCheck, gf->rowCount(), 0, 1, 2);
    OptionGroupLabel = NamedGroup("OptionGroupLabel", QStringLiteral("Optionen"));
    auto *go = new QVBoxLayout(OptionGroupLabel);
    for (QCheckBox *c : {EngraveBorderCheckBox, MachineBufferedMultipleCheckBox, VertCondensingCheckBox})
        go->addWidget(c);
    auto *p4 = new QVBoxLayout(MachineSheet);
    p4->addWidget(FunktionGroupLabel);
    p4->addWidget(OptionGroupLabel);
    p4->addStretch();

    // G-code.
    SpindleSpeedEdit = NamedEdit("SpindleSpeedEdit");
    Label16 = NamedLabel("Label16", QStringLiteral("Spindelgeschw."));
    Label18 = NamedLabel("Label18", QStringLiteral("U/min"));
    GCodeCoorComboBox = Named(new QComboBox, "GCodeCoorComboBox");
    // The position of an item is the value stored in GCodeCoor, 0 to 3. Reordering the items, or
    // putting one in between, would change the meaning of options already stored.
    GCodeCoorComboBox->addItems({QStringLiteral("oben/links"), QStringLiteral("oben/rechts"),
                                 QStringLiteral("unten/links"), QStringLiteral("unten/rechts")});
    Label19 = NamedLabel("Label19", QStringLiteral("Nullpunkt:"));
    GCodeTableHeightEdit = NamedEdit("GCodeTableHeightEdit");
    GCodeTableWidthEdit = NamedEdit("GCodeTableWidthEdit");
    Label20 = NamedLabel("Label20", QStringLiteral("Höhe:"));
    Label21 = NamedLabel("Label21", QStringLiteral("Breite:"));
    GCodeTableGroupLabel = NamedGroup("GCodeTableGroupLabel", QStringLiteral("Tisch"));
    auto *gt = new QGridLayout(GCodeTableGroupLabel);
    AddRow(gt, Label19, GCodeCoorComboBox);
    AddRow(gt, Label20, GCodeTableHeightEdit);
    AddRow(gt, Label21, GCodeTableWidthEdit);
    GCodeCoolingCheckBox = NamedCheck("GCodeCoolingCheckBox", QStringLiteral("Kühlung"));
    GCodeSprayCoolingCheckBox = NamedCheck("GCodeSprayCoolingCheckBox", QStringLiteral("Sprühkühlung"));
    GCodeSwarfRemovalCheckBox = NamedCheck("GCodeSwarfRemovalCheckBox", QStringLiteral("Absaugung"));
    GCodeMoveXYFirstCheckBox =
        NamedCheck("GCodeMoveXYFirstCheckBox", QStringLiteral("Z-Achse in Nullstellung bei 1. Fahrt"));
    GCodeUseZForPowerCheckBox = NamedCheck("GCodeUseZForPowerCheckBox", QStringLiteral("Z-Achse als Leistungswert"));
    GCodeToolChangerModeComboBox = Named(new QComboBox, "GCodeToolChangerModeComboBox");
    // As with the zero point, the index is the stored value, here GCodeToolChangeMode from 0 to 2.
    // LoadFromOptions checks against that upper limit, and Translate renames exactly these three
    // items, so a new mode has to be added in all three places.
    GCodeToolChangerModeComboBox->addItems(
        {QStringLiteral("Kein Wechsel"), QStringLiteral("Manueller Wechsel"), QStringLiteral("Werkzeugwechsler")});
    Label23 = NamedLabel("Label23", QStringLiteral("Werkzeugwechsel:"));
    auto *p5 = new QGridLayout(TabSheet1);
    AddRow(p5, Label16, SpindleSpeedEdit, Label18);
    AddRow(p5, Label23, GCodeToolChangerModeComboBox);
    p5->addWidget(GCodeTableGroupLabel, p5->rowCount(), 0, 1, 3);
    for (QCheckBox *c : {GCodeCoolingCheckBox, GCodeSprayCoolingCheckBox, GCodeSwarfRemovalCheckBox,
                         GCodeMoveXYFirstCheckBox, GCodeUseZForPowerCheckBox})
        p5->addWidget(c, p5->rowCount(), 0, 1, 3);
    p5->setRowStretch(p5->rowCount(), 1);

    // Must follow the creation of the edits, because the checks capture the edit pointers by value
    // at this moment.
    SetLeaveChecks();
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(top);
    content->addWidget(PageControl);
    Translate();
}

// Gives the numeric fields a check that receives the text by reference, may rewrite it and returns
// whether it is acceptable. The checks run long after this function has returned, so the lambdas
// capture their settings by value and reach the dialog through this. RadiusEdit, SpindleSpeedEdit
// and the two table size fields get no check here; StoreToOptions only tests that they are
// numbers.
void TGravParaWin::SetLeaveChecks()
{
    // Check rows: default from the options' standard record, bounds in the
    // display unit.
    const auto length = [this](QLineEdit *edit, std::int32_t TEngraveParameters::*field, double minModel,
                               std::function<double()> maxModel, std::function<void()> after = {}) {
        // The upper limit is passed as a function and not as a number, so it is read from the
        // options at the moment of the check. A machine speed or travel changed after the dialog
        // was built therefore still applies.
        SetLeaveCheck(edit, LeaveCheck([this, edit, field, minModel, maxModel, after](QString &t) {
                          const TLengthUnit u = CurrentLengthUnit();
                          // Default and limits are held in model units and divided by the factor
                          // to match what the user types. With a factor of 100, for example, the
                          // tool width limit of 4500 becomes 45 in the field. The unit is looked
                          // up on each check, not once at construction.
                          const bool ok = ValidateFloatText(t, u.format, m_options.EngraveParameters.*field / u.factor,
                                                            minModel / u.factor, maxModel() / u.factor);
                          if (after) {
                              // The follow-up step reads the edits and not t, so the possibly
                              // rewritten text has to be in the edit first. Otherwise
                              // ShowPassCount would work with the value from before the check.
                              edit->setText(t);
                              after();
                          }
                          return ok;
                      }));
    };
    // Wraps a constant as a function, so fixed limits and limits read from the options can go
    // through the same parameter.
    const auto fixed = [](double v) { return [v] { return v; }; };
    // The lower limit for speeds is 1 model unit and not 0, so a feed of zero is outside the
    // range. With a factor of 100 that is 0.01 in the field.
    length(EditVorschub, &TEngraveParameters::SPEED, 1, [this] { return double(m_options.MachineXYSpeed); });
    length(EditAufsetzGe, &TEngraveParameters::DOWNSPEED, 1, [this] { return double(m_options.MachineZSpeed); });
    length(EditHubHoehe, &TEngraveParameters::HEIGHT, 0, [this] { return double(m_options.MachineZTravel); });
    // The depth's maximum is 100001 display units, as the field has always had.
    length(EditSenktiefe, &TEngraveParameters::DEPTH, 0, [] { return 100001 * CurrentLengthUnit().factor; });
    length(WerkzeugBreiteEdit, &TEngraveParameters::TOOLWIDTH, 0, fixed(4500));
    // Material thickness and depth per pass together determine the number of passes, so leaving
    // either field refreshes the count. The opposite direction, from count to depth, is handled in
    // the check of AnzDBDurchlEdit below.
    length(DBMaterialstaerkeE, &TEngraveParameters::BTHICKNESS, 1, fixed(6000), [this] { ShowPassCount(); });
    length(DBHubhoeheE, &TEngraveParameters::BHEIGHT, 0, [this] { return double(m_options.MachineZTravel); });
    length(DBDurchlauftiefeE, &TEngraveParameters::BGDEPTH, 0, fixed(1000), [this] { ShowPassCount(); });
    length(DBVorschubE, &TEngraveParameters::BSPEED, 1, [this] { return double(m_options.MachineXYSpeed); });
    length(DBAufsetzgeschwE, &TEngraveParameters::BDOWNSPEED, 1, [this] { return double(m_options.MachineZSpeed); });
    // Delays are stored in hundredths of the displayed value and do not depend on the length unit.
    // A stored 150 is passed on as 1.5, and the limit of 20 corresponds to a stored 2000.
    SetLeaveCheck(EditVerz, LeaveCheck([this](QString &t) {
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.EngraveParameters.DELAY / 100.0, 0, 20);
                  }));
    SetLeaveCheck(DBVerzoegerungE, LeaveCheck([this](QString &t) {
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.EngraveParameters.BDELAY / 100.0, 0,
                                               20);
                  }));
    // The count is not a value of its own: it follows from thickness and depth, and a different
    // count typed here is turned back into a depth. If thickness and depth give 5 and the user
    // enters 4, n differs from c and the depth field gets the text for 4 passes.
    SetLeaveCheck(AnzDBDurchlEdit, LeaveCheck([this](QString &t) {
                      const std::int32_t c =
                          PassCount(Number(DBMaterialstaerkeE), Number(DBDurchlauftiefeE)).value_or(0);
                      const bool ok = ValidateFloatText(t, QStringLiteral("0"), c, 0, 1000);
                      const double n = ReadFloatText(t).value_or(c);
                      // Without this comparison, merely passing through the field would
                      // recalculate the depth and could replace the value the user had typed with
                      // a rounded one. If no depth can be worked out, DepthPerPassText returns
                      // nothing and the field keeps its text.
                      if (n != c)
                          if (std::optional<QString> depth = DepthPerPassText(Number(DBMaterialstaerkeE), n,
                                                                              CurrentLengthUnit().format))
                              DBDurchlauftiefeE->setText(*depth);
                      return ok;
                  }));
    const auto origin = [this](QLineEdit *edit, std::int32_t TProgramOptionValues::*field, bool x) {
        SetLeaveCheck(edit, LeaveCheck([this, field, x](QString &t) {
                          const TLengthUnit u = CurrentLengthUnit();
                          // The origin may lie on either side of zero by the full working size. A
                          // width of 30000 model units with a factor of 100 allows -300 to 300; x
                          // selects the width, otherwise the height is used.
                          const double travel = (x ? m_options.MaxWorkingWidth : m_options.MaxWorkingHeight) / u.factor;
                          return ValidateFloatText(t, u.format, m_options.*field / u.factor, -travel, travel);
                      }));
    };
    origin(MachineXOrigin, &TProgramOptionValues::XOrigin, true);
    origin(MachineYOrigin, &TProgramOptionValues::YOrigin, false);
    // The vice position is tied to the machine origin: while the vice is in use, an accepted
    // position is also the origin. Each vice field therefore knows the origin field it has to
    // update.
    const auto vice = [this](QLineEdit *edit, QLineEdit *originEdit, std::int32_t TProgramOptionValues::*field,
                             bool x) {
        SetLeaveCheck(edit, LeaveCheck([this, originEdit, field, x](QString &t) {
                          // With the box cleared the position has no effect, so it is accepted
                          // unchecked and the origin is left alone. An empty text is let through
                          // here too, but StoreToOptions still refuses it because it is not a
                          // number.
                          if (t.isEmpty() || !UseSCheckBox->isChecked())
                              return true;
                          const TLengthUnit u = CurrentLengthUnit();
                          const double travel = (x ? m_options.MaxWorkingWidth : m_options.MaxWorkingHeight) / u.factor;
                          // Unlike the origin, a vice position cannot be negative, so the range
                          // starts at 0. Validation comes before the copy because it may rewrite
                          // the text, and after a failure the origin keeps its old value.
                          if (!ValidateFloatText(t, QStringLiteral("0"), m_options.*field / u.factor, 0, travel))
                              return false;
                          originEdit->setText(t);
                          return true;
                      }));
    };
    vice(SXPosEdit, MachineXOrigin, &TProgramOptionValues::SXPos, true);
    vice(SYPosEdit, MachineYOrigin, &TProgramOptionValues::SYPos, false);
}

// Puts the current length unit into the labels, replacing the fixed unit texts that Translate
// gives them. ShowParameters calls this, so the labels and the numbers beside them change
// together.
void TGravParaWin::SetUnitLabels()
{
    const QString unit = CurrentLengthUnit().name;
    // Message 65 serves both as the divisor of the speeds and as the unit of the delays. With the
    // unit mm and the text sec, the speed labels read mm/sec.
    const QString speed = unit + u'/' + MessageText(65);
    for (QLabel *l : {LabelMMSec1, Labelmmsec2, MassLabel4, MassLabel5})
        l->setText(speed);
    for (QLabel *l : {Labelmm1, Labelmm2, Labelmm3, Masslabel1, MassLabel2, MassLabel3, MassLabel01, MassLabel02})
        l->setText(unit);
    for (QLabel *l : {Labelsec1, Label24})
        l->setText(MessageText(65));
}

// Works from the texts of the two fields, so these must be filled first. When PassCount gives no
// result, for instance because it cannot work with the values, the field shows 0.
void TGravParaWin::ShowPassCount()
{
    const std::optional<std::int32_t> passes = PassCount(Number(DBMaterialstaerkeE), Number(DBDurchlauftiefeE));
    AnzDBDurchlEdit->setText(QString::number(passes.value_or(0)));
}

// Writes one parameter record into the engraving and cut-out fields, whether it comes from the
// plate or from a saved set. The origin is not part of the record, so callers set those two fields
// themselves.
void TGravParaWin::ShowParameters(const TEngraveParameters &r)
{
    const TLengthUnit u = CurrentLengthUnit();
    const auto len = [&u](std::int32_t v) { return LengthText(v, u); };
    EditVorschub->setText(len(r.SPEED));
    EditHubHoehe->setText(len(r.HEIGHT));
    EditSenktiefe->setText(len(r.DEPTH));
    EditAufsetzGe->setText(len(r.DOWNSPEED));
    WerkzeugBreiteEdit->setText(len(r.TOOLWIDTH));
    DBMaterialstaerkeE->setText(len(r.BTHICKNESS));
    DBHubhoeheE->setText(len(r.BHEIGHT));
    DBDurchlauftiefeE->setText(len(r.BGDEPTH));
    DBAufsetzgeschwE->setText(len(r.BDOWNSPEED));
    DBVorschubE->setText(len(r.BSPEED));
    EditVerz->setText(FormatFloat(QStringLiteral("0.00"), r.DELAY / 100.0));
    DBVerzoegerungE->setText(FormatFloat(u.format, r.BDELAY / 100.0));
    // START is used directly as the index of an entry, so the list must already have been filled
    // by Translate. A value outside the list selects nothing, and ReadParameters turns that empty
    // selection into 0.
    StartPointComboBox->setCurrentIndex(r.START >= 0 && r.START < StartPointComboBox->count() ? r.START : -1);
    SetUnitLabels();
    // Comes last because it reads the thickness and depth fields written above.
    ShowPassCount();
}

// The counterpart of ShowParameters: builds a record from the fields and changes nothing.
// Unreadable text becomes 0 here without a message, so a caller that must not accept that has to
// test the fields first, as StoreToOptions does.
TEngraveParameters TGravParaWin::ReadParameters() const
{
    const TLengthUnit u = CurrentLengthUnit();
    const auto len = [&u](const QLineEdit *e) { return LengthFromText(e->text(), u).value_or(0); };
    TEngraveParameters r;
    r.SPEED = len(EditVorschub);
    r.HEIGHT = len(EditHubHoehe);
    r.DEPTH = len(EditSenktiefe);
    r.DOWNSPEED = len(EditAufsetzGe);
    r.TOOLWIDTH = len(WerkzeugBreiteEdit);
    r.BTHICKNESS = len(DBMaterialstaerkeE);
    r.BHEIGHT = len(DBHubhoeheE);
    r.BGDEPTH = len(DBDurchlauftiefeE);
    r.BDOWNSPEED = len(DBAufsetzgeschwE);
    r.BSPEED = len(DBVorschubE);
    // Reverses the division by 100 in ShowParameters, so 1.5 in the field is stored as 150.
    r.DELAY = ScaledFromText(EditVerz->text(), 100).value_or(0);
    r.BDELAY = ScaledFromText(DBVerzoegerungE->text(), 100).value_or(0);
    r.START = std::int16_t(std::max(0, StartPointComboBox->currentIndex()));
    // The number of passes is calculated from the thickness and depth just read, not taken from
    // AnzDBDurchlEdit. The typed count has an effect only through the depth that its check writes.
    r.BNUMGRAV = StoredPassCount(r.BTHICKNESS, r.BGDEPTH);
    // The dialog has no field for this flag, so the record starts with 0. StoreToOptions puts the
    // plate's own flag back before it uses the record.
    r.MatrixFlag = 0;
    return r;
}

// Fills the whole dialog from the options, the job and the user's rights. It has to run after
// Translate, which rebuilds the start point list and selects its first entry; a Translate after
// loading would lose the loaded start point.
void TGravParaWin::LoadFromOptions()
{
    const TProgramOptionValues &o = m_options;
    const TLengthUnit u = CurrentLengthUnit();
    MatTypeCombo->setEnabled(HasRight(&TUserRights::MaterialSelection));
    // This right covers only the engraving and cut-out values. The origin, vice, machine and
    // G-code fields are not switched by it, and a disabled edit can still be filled by choosing a
    // set, if the user may do that.
    const bool individual = HasRight(&TUserRights::IndividualParameters);
    for (QLineEdit *e : {EditVorschub, EditAufsetzGe, EditVerz, EditHubHoehe, EditSenktiefe, WerkzeugBreiteEdit,
                         DBMaterialstaerkeE, DBHubhoeheE, DBDurchlauftiefeE, AnzDBDurchlEdit, DBVorschubE,
                         DBAufsetzgeschwE, DBVerzoegerungE})
        e->setEnabled(individual);

    // The parameters shown are those of the current plate, not the standard record in the options.
    // Without a job or without objects the record keeps its initial values.
    TEngraveParameters r;
    if (CurrentJob && !CurrentJob->Objects().empty())
        r = CurrentJob->Plate().EngraveParams;
    // Compares the plate's parameters and the stored origin with the saved sets. Selected counts
    // from 1 and is 0 when no set matches, so subtracting 1 gives the combo index, or -1 for no
    // selection.
    const TParameterSetMatch match = MatchParameterSets(m_options, r, o.XOrigin, o.YOrigin);
    MatTypeCombo->clear();
    MatTypeCombo->addItems(match.Names);
    MatTypeCombo->setCurrentIndex(match.Selected - 1);
    // The placeholder must be written after setCurrentIndex, because changing the index replaces
    // the edit text. SaveParaButtonClick recognises the same message and refuses it as a set name.
    if (match.Selected == 0)
        MatTypeCombo->setEditText(MessageText(60));
    MachineXOrigin->setText(LengthText(o.XOrigin, u));
    MachineYOrigin->setText(LengthText(o.YOrigin, u));
    ShowParameters(r);

    SXPosEdit->setText(LengthText(o.SXPos, u));
    SYPosEdit->setText(LengthText(o.SYPos, u));
    UseSCheckBox->setChecked(o.UseST);
    SXPosEdit->setEnabled(o.UseST);
    SYPosEdit->setEnabled(o.UseST);
    UseAutoZCheck->setChecked(o.UseAutoZ);
    UseRotaryUnitCheck->setChecked(o.UseRotaryUnit);
    UseInsideRingModeCheck->setChecked(o.UseInsideRingMode);
    UseViceCorrCheck->setChecked(o.UseViceCorr);
    // The border flag is taken from the plate and not from the options. With no plate the box is
    // simply cleared, and StoreToOptions then leaves the flag alone.
    EngraveBorderCheckBox->setChecked(CurrentJob && !CurrentJob->Objects().empty()
                                      && CurrentJob->Plate().EngraveBorder);
    MachineBufferedMultipleCheckBox->setChecked(o.MachineBufferedMultiple);
    VertCondensingCheckBox->setChecked(o.VertCondensing);
    RadiusEdit->setText(LengthText(o.RotaryRadius, u));
    SpindleSpeedEdit->setText(QString::number(CurrentJob ? CurrentJob->SpindleSpeed : 0));
    // A stored value above 3 has no matching item and selects nothing. StoreToOptions writes this
    // option only if an item is selected, so such a value survives opening the dialog and pressing
    // OK.
    GCodeCoorComboBox->setCurrentIndex(o.GCodeCoor <= 3 ? o.GCodeCoor : -1);
    GCodeTableHeightEdit->setText(LengthText(o.GCodeTableHeight, u));
    GCodeTableWidthEdit->setText(LengthText(o.GCodeTableWidth, u));
    GCodeCoolingCheckBox->setChecked(o.GCodeCooling);
    GCodeSprayCoolingCheckBox->setChecked(o.GCodeSprayCooling);
    GCodeSwarfRemovalCheckBox->setChecked(o.GCodeSwarfRemoval);
    GCodeMoveXYFirstCheckBox->setChecked(o.GCodeMoveXYFirst);
    GCodeToolChangerModeComboBox->setCurrentIndex(o.GCodeToolChangeMode <= 2 ? o.GCodeToolChangeMode : -1);
    GCodeUseZForPowerCheckBox->setChecked(o.GCodeUseZForPower);
    // Worked out once while loading; editing fields or choosing a set afterwards does not update
    // this label.
    UseDefaultLabel->setText(MessageText(m_options.IsDefaultParameterSet() ? 52 : 53));
}

// Shows a saved set without making it current: the values reach the options and the job only
// through StoreToOptions. The number counts from 1. The vice, machine and G-code fields keep their
// contents because a set does not contain them.
void TGravParaWin::ShowSet(int number)
{
    TEngraveParameters s;
    std::int32_t x = 0, y = 0;
    m_options.ReadParameterSet(ParameterSetSection(number), s, x, y);
    const TLengthUnit u = CurrentLengthUnit();
    MachineXOrigin->setText(LengthText(x, u));
    MachineYOrigin->setText(LengthText(y, u));
    ShowParameters(s);
}

void TGravParaWin::MatTypeComboChange()
{
    const int index = MatTypeCombo->currentIndex();
    // Text that differs from the item means that a new name is being typed, so there is no set to
    // load.
    if (index < 0 || MatTypeCombo->currentText() != MatTypeCombo->itemText(index))
        return;
    ShowSet(index + 1);
    // Runs after ShowSet on purpose of order: the origin and start point then follow the state of
    // the vice box and replace those just read from the set. Swapping the two calls would let the
    // set's values win.
    UseSCheckBoxClick();
}

// Brings the dependent fields in line with the vice box. With the vice in use, its position
// becomes the origin and start point entry 2 is selected; without it, the origin goes to zero and
// entry 0 is selected. Previous entries in those fields are not remembered, so switching the box
// on and off does not bring them back.
void TGravParaWin::UseSCheckBoxClick()
{
    const bool vice = UseSCheckBox->isChecked();
    SXPosEdit->setEnabled(vice);
    SYPosEdit->setEnabled(vice);
    if (vice) {
        MachineXOrigin->setText(SXPosEdit->text());
        MachineYOrigin->setText(SYPosEdit->text());
        StartPointComboBox->setCurrentIndex(2);
    } else {
        const QString zero = FormatFloat(CurrentLengthUnit().format, 0);
        MachineXOrigin->setText(zero);
        MachineYOrigin->setText(zero);
        StartPointComboBox->setCurrentIndex(0);
    }
}

// Saves the current field values as a set, either under a new name or over the selected one. This
// goes straight to the stored sets, so Cancel does not undo it, and the job's parameters stay as
// they were.
void TGravParaWin::SaveParaButtonClick()
{
    const QString name = MatTypeCombo->currentText();
    if (name == MessageText(60)) {
        ShowMessage({MessageText(177), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return;
    }
    const TLengthUnit u = CurrentLengthUnit();
    const std::int32_t x = LengthFromText(MachineXOrigin->text(), u).value_or(0);
    const std::int32_t y = LengthFromText(MachineYOrigin->text(), u).value_or(0);
    const TEngraveParameters r = ReadParameters();
    const int index = MatTypeCombo->currentIndex();
    try {
        // A name that differs from the selected item creates a new set; otherwise the selected one
        // is overwritten. With item 2 selected and its text unchanged, set 3 is replaced.
        if (index < 0 || MatTypeCombo->itemText(index) != name) {
            AppendParameterSet(m_options, name, r, x, y);
            // The list is extended only after the set has been written, so a failed write leaves
            // the combo box matching the stored sets. Selecting the new item makes the next save
            // with this name overwrite it and not append a second one.
            MatTypeCombo->addItem(name);
            MatTypeCombo->setCurrentIndex(MatTypeCombo->count() - 1);
        } else {
            OverwriteParameterSet(m_options, index + 1, r, x, y);
        }
    } catch (const IniWriteError &e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    ShowMessage({MessageText(226), MessageText(51), MessageIcon::Information, MessageButton::Ok});
}

// Removes the selected set and shows a neighbouring one. The stored set goes first and the list
// entry second, so after a write error the list still matches what is stored.
void TGravParaWin::DeleteParaButtonClick()
{
    const int i = MatTypeCombo->currentIndex();
    if (i < 0 || MatTypeCombo->currentText() != MatTypeCombo->itemText(i))
        return;
    // Taken before the removal, because the test below asks whether the deleted item was the last
    // in the old list.
    const int count = MatTypeCombo->count();
    try {
        DeleteParameterSet(m_options, i + 1);
    } catch (const IniWriteError &e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    MatTypeCombo->removeItem(i);
    // Normally the item before the deleted one is selected. Deleting index 2 of three selects 1;
    // deleting index 0 of three would give -1 and is corrected to 0, the former second item. Only
    // when the single remaining item goes does the selection stay at -1.
    int selection = i - 1;
    if (i != count - 1 && selection == -1)
        selection = 0;
    // Set explicitly because removeItem may already have chosen a current item of its own.
    MatTypeCombo->setCurrentIndex(selection);
    if (selection < 0)
        MatTypeCombo->setEditText(QString());
    ShowSet(selection + 1);
}

// Writes the dialog to the job and the options, and returns false if a field is not a number. The
// work is done in a fixed order: test the fields, build the record, apply it to the job's objects,
// then update options and plate.
bool TGravParaWin::StoreToOptions()
{
    const TLengthUnit u = CurrentLengthUnit();
    // The values are read first: a field that is no number stores nothing.
    const std::array<QLineEdit *, 21> numbers{
        EditVorschub,     EditAufsetzGe,    EditVerz,        EditHubHoehe,     EditSenktiefe,   WerkzeugBreiteEdit,
        DBMaterialstaerkeE, DBHubhoeheE,    DBDurchlauftiefeE, DBVorschubE,    DBAufsetzgeschwE, DBVerzoegerungE,
        MachineXOrigin,   MachineYOrigin,   SXPosEdit,       SYPosEdit,        RadiusEdit,      SpindleSpeedEdit,
        GCodeTableHeightEdit, GCodeTableWidthEdit, AnzDBDurchlEdit};
    // Tests only that each text is a number; ranges are the business of the leave checks. Fields
    // without current effect count as well, such as the vice position with its box cleared.
    for (QLineEdit *e : numbers)
        if (!ReadFloatText(e->text())) {
            ShowError(MessageText(1));
            // Climbs from the field through its parents until it meets a tab page, since group
            // boxes lie in between. The page has to be brought to the front, or the focus would go
            // to a field the user cannot see.
            for (QWidget *w = e; w; w = w->parentWidget())
                if (PageControl->indexOf(w) >= 0)
                    PageControl->setCurrentWidget(w);
            e->setFocus();
            e->selectAll();
            return false;
        }

    TEngraveParameters r = ReadParameters();
    TBMJob *job = CurrentJob.get();
    const bool hasPlate = job && !job->Objects().empty();
    if (hasPlate) {
        // Restores the flag that ReadParameters set to 0, so that neither the objects nor the
        // options receive the cleared value.
        r.MatrixFlag = job->Plate().EngraveParams.MatrixFlag;
        // A caller can supply its own answer through ApplyToAllObjects; the message box is used
        // only when that callback is not set. The question is passed on as a function, so
        // ApplyParametersToObjects controls if and when it is asked.
        const auto ask = ApplyToAllObjects ? ApplyToAllObjects : [] {
            return ShowMessage({MessageText(42) + u'\n' + MessageText(43), MessageText(51), MessageIcon::Error,
                                MessageButton::Yes | MessageButton::No})
                   == MessageButton::Yes;
        };
        ApplyParametersToObjects(*job, r, ask);
    }
    TProgramOptionValues &o = m_options;
    // This record also provides the defaults that the leave checks use from now on.
    o.EngraveParameters = r;
    const auto len = [&u](const QLineEdit *e) { return LengthFromText(e->text(), u).value_or(0); };
    o.XOrigin = len(MachineXOrigin);
    o.YOrigin = len(MachineYOrigin);
    o.SXPos = len(SXPosEdit);
    o.SYPos = len(SYPosEdit);
    o.UseST = UseSCheckBox->isChecked();
    // Without a plate the border box was cleared only for lack of a value, so writing it back
    // would wrongly switch off the stored option. With a plate, the option is kept equal to the
    // plate's flag.
    if (hasPlate) {
        job->Plate().EngraveBorder = EngraveBorderCheckBox->isChecked();
        o.EngBor = job->Plate().EngraveBorder;
    }
    o.MachineBufferedMultiple = MachineBufferedMultipleCheckBox->isChecked();
    o.VertCondensing = VertCondensingCheckBox->isChecked();
    o.UseAutoZ = UseAutoZCheck->isChecked();
    o.UseViceCorr = UseViceCorrCheck->isChecked();
    o.UseRotaryUnit = UseRotaryUnitCheck->isChecked();
    o.UseInsideRingMode = UseInsideRingModeCheck->isChecked();
    o.RotaryRadius = len(RadiusEdit);
    o.GCodeTableHeight = len(GCodeTableHeightEdit);
    o.GCodeTableWidth = len(GCodeTableWidthEdit);
    // No selection means that the stored value had no matching item. Casting -1 to an unsigned
    // byte would store 255, so the old value is kept instead.
    if (GCodeCoorComboBox->currentIndex() >= 0)
        o.GCodeCoor = std::uint8_t(GCodeCoorComboBox->currentIndex());
    o.GCodeCooling = GCodeCoolingCheckBox->isChecked();
    o.GCodeSprayCooling = GCodeSprayCoolingCheckBox->isChecked();
    o.GCodeSwarfRemoval = GCodeSwarfRemovalCheckBox->isChecked();
    o.GCodeMoveXYFirst = GCodeMoveXYFirstCheckBox->isChecked();
    if (GCodeToolChangerModeComboBox->currentIndex() >= 0)
        o.GCodeToolChangeMode = std::uint8_t(GCodeToolChangerModeComboBox->currentIndex());
    o.GCodeUseZForPower = GCodeUseZForPowerCheckBox->isChecked();
    if (job) {
        // The spindle speed belongs to the job and not to the options, so without a job the entry
        // is dropped. Text that cannot be read as a whole number keeps the job's present speed.
        job->SpindleSpeed = WholeFromText(SpindleSpeedEdit->text()).value_or(job->SpindleSpeed);
        if (hasPlate) {
            r.START = std::int16_t(std::max(0, StartPointComboBox->currentIndex()));
            // The plate gets the complete record in any case, whatever was answered to the
            // question about the other objects.
            job->Plate().EngraveParams = r;
        }
        // Done for any job, with or without a plate, and only after the new parameters are in
        // place.
        job->ClearAllPoints();
    }
    // Reached only on full success; accept uses it to tell a stored dialog from a refused one.
    m_stored = true;
    return true;
}

// Clears the flag before the base class runs, so a success from an earlier attempt cannot trigger
// AfterStore when this one is refused. The callback runs after BaseDialog::accept has returned and
// may be left unset.
void TGravParaWin::accept()
{
    m_stored = false;
    BaseDialog::accept();
    if (m_stored && AfterStore)
        AfterStore();
}

// Sets the captions from the language store by text number. It can run again on a finished dialog,
// so it must work on existing widgets, but it is not free of side effects: the start point
// selection and the unit labels are reset.
void TGravParaWin::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(this, m_store.GetText(9001));
    SetCaption(Label1, m_store.GetText(9002));
    SetCaption(Label7, m_store.GetText(9003));
    SetCaption(UseDefaultLabel, m_store.GetText(9004));
    SetCaption(GravParaTabSheet, m_store.GetText(9005));
    SetCaption(CutOutParaTabSheet, m_store.GetText(9006));
    SetCaption(StartParaTabSheet, m_store.GetText(9007));
    SetCaption(GroupLabel1, m_store.GetText(9008));
    SetCaption(LabelVorschub, m_store.GetText(9009));
    SetCaption(LabelAufSetzGe, m_store.GetText(9010));
    // These unit captions last only until SetUnitLabels replaces them with the current length
    // unit, which happens whenever parameters are shown.
    SetCaption(LabelMMSec1, m_store.GetText(9011));
    SetCaption(Labelmmsec2, m_store.GetText(9012));
    SetCaption(GroupLabel2, m_store.GetText(9013));
    SetCaption(LabelHubHoehe, m_store.GetText(9014));
    SetCaption(LabelSenktiefe, m_store.GetText(9015));
    SetCaption(Labelmm1, m_store.GetText(9016));
    SetCaption(Labelmm2, m_store.GetText(9017));
    SetCaption(Labelmm3, m_store.GetText(9018));
    SetCaption(Label5, m_store.GetText(9019));
    SetCaption(LabelVerz, m_store.GetText(9021));
    SetCaption(Labelsec1, m_store.GetText(9022));
    SetCaption(GroupLabel4, m_store.GetText(9023));
    SetCaption(Label2, m_store.GetText(9024));
    SetCaption(Masslabel1, m_store.GetText(9025));
    SetCaption(GroupLabel5, m_store.GetText(9026));
    SetCaption(Label4, m_store.GetText(9027));
    SetCaption(MassLabel2, m_store.GetText(9028));
    SetCaption(Label3, m_store.GetText(9029));
    SetCaption(MassLabel3, m_store.GetText(9030));
    SetCaption(GroupLabel6, m_store.GetText(9031));
    SetCaption(Label12, m_store.GetText(9032));
    SetCaption(Label13, m_store.GetText(9033));
    SetCaption(MassLabel4, m_store.GetText(9034));
    SetCaption(MassLabel5, m_store.GetText(9035));
    SetCaption(Label10, m_store.GetText(9036));
    SetCaption(Label11, m_store.GetText(9037));
    SetCaption(GroupLabel7, m_store.GetText(9038));
    SetCaption(Label6, m_store.GetText(9039));
    SetCaption(Label8, m_store.GetText(9040));
    SetCaption(MassLabel01, m_store.GetText(9041));
    SetCaption(MassLabel02, m_store.GetText(9042));
    SetCaption(TopLeftRadioButton, m_store.GetText(9043));
    SetCaption(CenterRadioButton, m_store.GetText(9044));
    SetCaption(GroupLabel8, m_store.GetText(9045));
    SetHint(SaveSpeedButton, m_store.GetText(9046));
    SetHint(DelSpeedButton, m_store.GetText(9047));
    SetCaption(TopCenterRadioButton, m_store.GetText(9048));
    SetCaption(Label9, m_store.GetText(9049));
    SetCaption(GroupBox1, m_store.GetText(9050));
    SetCaption(UseSCheckBox, m_store.GetText(9051));
    SetCaption(Label14, m_store.GetText(9052));
    SetCaption(Label15, m_store.GetText(9053));
    SetCaption(MachineSheet, m_store.GetText(9054));
    SetCaption(FunktionGroupLabel, m_store.GetText(9055));
    SetCaption(OptionGroupLabel, m_store.GetText(9056));
    SetCaption(UseAutoZCheck, m_store.GetText(9057));
    SetCaption(UseViceCorrCheck, m_store.GetText(9058));
    SetCaption(UseRotaryUnitCheck, m_store.GetText(9059));
    SetCaption(RadiusLabel, m_store.GetText(9060));
    SetCaption(UseInsideRingModeCheck, m_store.GetText(9061));
    SetCaption(Label16, m_store.GetText(9071));
    SetCaption(Label18, m_store.GetText(9072));
    SetCaption(GCodeCoolingCheckBox, m_store.GetText(9073));
    SetCaption(GCodeSprayCoolingCheckBox, m_store.GetText(9074));
    SetCaption(GCodeSwarfRemovalCheckBox, m_store.GetText(9075));
    SetCaption(Label19, m_store.GetText(9076));
    // Renaming the items in place keeps the current selection, in contrast to the start point list
    // below. It depends on the constructor having added the four items already.
    GCodeCoorComboBox->setItemText(0, m_store.GetText(9077));
    GCodeCoorComboBox->setItemText(1, m_store.GetText(9078));
    GCodeCoorComboBox->setItemText(2, m_store.GetText(9079));
    GCodeCoorComboBox->setItemText(3, m_store.GetText(9080));
    SetCaption(Label20, m_store.GetText(9081));
    SetCaption(Label21, m_store.GetText(9082));
    SetCaption(Label23, m_store.GetText(9083));
    SetCaption(EngraveBorderCheckBox, m_store.GetText(11032));
    SetCaption(MachineBufferedMultipleCheckBox, m_store.GetText(11035));
    SetCaption(VertCondensingCheckBox, m_store.GetText(11036));
    // The list is emptied first so that a second run does not double the entries. The nine texts
    // take the indexes 0 to 8, which are the values of START, so their order must not change.
    // Clearing also drops the selection, and entry 0 is chosen at the end.
    StartPointComboBox->clear(); StartPointComboBox->addItem(m_store.GetText(11200));
    StartPointComboBox->addItem(m_store.GetText(11201));
    StartPointComboBox->addItem(m_store.GetText(11202));
    StartPointComboBox->addItem(m_store.GetText(11203));
    StartPointComboBox->addItem(m_store.GetText(11204));
    StartPointComboBox->addItem(m_store.GetText(11205));
    StartPointComboBox->addItem(m_store.GetText(11206));
    StartPointComboBox->addItem(m_store.GetText(11207));
    StartPointComboBox->addItem(m_store.GetText(11208)); StartPointComboBox->setCurrentIndex(0);
    SetCaption(TabSheet1, m_store.GetText(93100));
    SetCaption(GCodeMoveXYFirstCheckBox, m_store.GetText(93101));
    SetCaption(GCodeUseZForPowerCheckBox, m_store.GetText(93102));
    GCodeToolChangerModeComboBox->setItemText(0, m_store.GetText(93103));
    GCodeToolChangerModeComboBox->setItemText(1, m_store.GetText(93104));
    GCodeToolChangerModeComboBox->setItemText(2, m_store.GetText(93105));
    SetCaption(GCodeTableGroupLabel, m_store.GetText(93106));
    SetCaption(Label24, m_store.GetText(93107));
}

} // namespace lx
