/*
 * Builds a four-tab settings window, fills it from the program options and writes it back when the
 * user confirms. The constructor makes each control and ends with Translate, which puts the
 * store's texts over the built-in German ones. LoadFromOptions copies options to controls and
 * StoreToOptions copies them back, both converting lengths between model units and the current
 * length unit. The grid steps and the snap switch take a detour through m_grid, which the live
 * grid can overwrite at a load. accept ties the end together: AfterStore runs only when
 * StoreToOptions got through.
 */
#include "settings/editor_options_dialog.h"

#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/delimiter_choice.h"
#include "settings/dialog_controls_widget.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

} // namespace

// m_grid starts from the options, so the grid fields have values even if no live grid is ever
// supplied. The translation step is registered before the body has made a single widget; the body
// therefore calls Translate itself as its last act, when each pointer Translate touches is set.
TEditOptWin::TEditOptWin(TProgramOptionValues &options, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , m_options(options)
    , m_store(store)
    , m_grid{options.GridXSize, options.GridYSize, options.UseGrid}
    , m_translation(store, TranslationSlot::EditOptWin, [this] { Translate(); })
{
    setObjectName(QStringLiteral("EditOptWin"));
    // Both buttons belong to BaseDialog and exist already; here they only get this window's object
    // names.
    OKButton->setObjectName(QStringLiteral("OKButton1"));
    CancelButton->setObjectName(QStringLiteral("CancelButton1"));
    TabbedNotebook1 = Named(new QTabWidget, "TabbedNotebook1");
    // Takes the member pointer by reference, so one call both sets the member and adds the tab.
    const auto page = [this](QWidget *&p, const char *name, const QString &title) {
        p = Named(new QWidget, name);
        TabbedNotebook1->addTab(p, title);
    };
    // The order of these calls fixes the tab numbers 0 to 3. StoreToOptions jumps to tabs 0 and 1
    // by number, so moving the grid or step page means changing that code too.
    page(GridPage, "GridPage", QStringLiteral("Gitter"));
    page(StepPage, "StepPage", QStringLiteral("Verschiebung"));
    page(DelimiterPage, "DelimiterPage", QStringLiteral("Trennzeichen"));
    page(OtherPage, "OtherPage", QStringLiteral("Sonstiges"));

    // Gitter
    HorEdit = NamedEdit("HorEdit");
    VerEdit = NamedEdit("VerEdit");
    HorLabel = NamedLabel("HorLabel", QStringLiteral("Horizontal:"));
    VerLabel = NamedLabel("VerLabel", QStringLiteral("Vertikal:"));
    MassLabel1 = NamedLabel("MassLabel1", QStringLiteral("mm"));
    MassLabel2 = NamedLabel("MassLabel2", QStringLiteral("mm"));
    RasterCheck = NamedCheck("RasterCheck", QStringLiteral("An &Gitter ausrichten"));
    ShowGrid = NamedCheck("ShowGrid", QStringLiteral("Gitter anzeigen"));
    GridPointSizeComboBox = Named(new QComboBox, "GridPointSizeComboBox");
    // The option holds the item's index, not the number shown: choosing "3" stores 2.
    // LoadFromOptions accepts 0 to 4 to match these five items, so a longer list needs a new limit
    // there.
    GridPointSizeComboBox->addItems({"1", "2", "3", "4", "5"});
    GridPointSizeLabel = NamedLabel("GridPointSizeLabel", QStringLiteral("Punktgröße:"));
    GroupLabel1 = NamedGroup("GroupLabel1", QStringLiteral("Gitterabstand"));
    auto *g1 = new QGridLayout(GroupLabel1);
    AddRow(g1, HorLabel, HorEdit, MassLabel1);
    AddRow(g1, VerLabel, VerEdit, MassLabel2);
    // rowCount() as the row number appends below what is already there, so the check box lands
    // under the two distance rows. It spans three columns: label, field and unit.
    g1->addWidget(RasterCheck, g1->rowCount(), 0, 1, 3);
    g1->addWidget(ShowGrid, g1->rowCount(), 0, 1, 3);
    AddRow(g1, GridPointSizeLabel, GridPointSizeComboBox);
    RulerOrignLeftTop = Named(new QRadioButton(QStringLiteral("links oben")), "RulerOrignLeftTop");
    RulerOrignLeftBottom = Named(new QRadioButton(QStringLiteral("links unten")), "RulerOrignLeftBottom");
    // Gives the pair a defined state from the start, since LoadFromOptions touches the buttons
    // only for the option values 1 and 7.
    RulerOrignLeftTop->setChecked(true);
    RulerOrignGroupLabel = NamedGroup("RulerOrignGroupLabel", QStringLiteral("Nullpunkt der Lineale"));
    auto *gr = new QVBoxLayout(RulerOrignGroupLabel);
    gr->addWidget(RulerOrignLeftTop);
    gr->addWidget(RulerOrignLeftBottom);
    auto *pg = new QVBoxLayout(GridPage);
    pg->addWidget(GroupLabel1);
    pg->addWidget(RulerOrignGroupLabel);
    pg->addStretch();
    // Both distance fields share one check; the flag says whether width and stepX or height and
    // stepY count.
    SetLeaveCheck(HorEdit, LeaveCheck([this](QString &t) { return GridSizeCheck(t, true); }));
    SetLeaveCheck(VerEdit, LeaveCheck([this](QString &t) { return GridSizeCheck(t, false); }));

    // Verschiebung
    SStepXEdit = NamedEdit("SStepXEdit");
    SStepYEdit = NamedEdit("SStepYEdit");
    LStepXEdit = NamedEdit("LStepXEdit");
    LStepYEdit = NamedEdit("LStepYEdit");
    Label2 = NamedLabel("Label2", QStringLiteral("X:"));
    Label3 = NamedLabel("Label3", QStringLiteral("Y:"));
    Label4 = NamedLabel("Label4", QStringLiteral("X:"));
    Label5 = NamedLabel("Label5", QStringLiteral("Y:"));
    GroupLabel2 = NamedGroup("GroupLabel2", QStringLiteral("Kleine Schritte"));
    auto *g2 = new QGridLayout(GroupLabel2);
    AddRow(g2, Label2, SStepXEdit);
    AddRow(g2, Label3, SStepYEdit);
    GroupLabel3 = NamedGroup("GroupLabel3", QStringLiteral("Große Schritte"));
    auto *g3 = new QGridLayout(GroupLabel3);
    AddRow(g3, Label4, LStepXEdit);
    AddRow(g3, Label5, LStepYEdit);
    UsePlateMarginCheckBox = NamedCheck("UsePlateMarginCheckBox", QStringLiteral("Schildrand verwenden"));
    GroupLabel6 = NamedGroup("GroupLabel6", QStringLiteral("Schild"));
    auto *g6 = new QVBoxLayout(GroupLabel6);
    g6->addWidget(UsePlateMarginCheckBox);
    auto *ps = new QGridLayout(StepPage);
    ps->addWidget(GroupLabel2, 0, 0);
    ps->addWidget(GroupLabel3, 0, 1);
    ps->addWidget(GroupLabel6, 1, 0, 1, 2);
    ps->setRowStretch(2, 1);

    // Trennzeichen
    ZeilenTrennEdit = NamedEdit("ZeilenTrennEdit");
    ObjektTrennEdit = NamedEdit("ObjektTrennEdit");
    LFDelimiterComboBox = Named(new QComboBox, "LFDelimiterComboBox");
    OCDelimiterComboBox = Named(new QComboBox, "OCDelimiterComboBox");
    Label6 = NamedLabel("Label6", QStringLiteral("Trennzeichen:"));
    Label7 = NamedLabel("Label7", QStringLiteral("Trennzeichen:"));
    GroupLabel5 = NamedGroup("GroupLabel5", QStringLiteral("Zeilenumbruch"));
    auto *g5 = new QGridLayout(GroupLabel5);
    AddRow(g5, Label6, LFDelimiterComboBox, ZeilenTrennEdit);
    GroupLabel4 = NamedGroup("GroupLabel4", QStringLiteral("Objektwechsel"));
    auto *g4 = new QGridLayout(GroupLabel4);
    AddRow(g4, Label7, OCDelimiterComboBox, ObjektTrennEdit);
    auto *pd = new QVBoxLayout(DelimiterPage);
    pd->addWidget(GroupLabel5);
    pd->addWidget(GroupLabel4);
    pd->addStretch();
    FillDelimiterList(LFDelimiterComboBox);
    FillDelimiterList(OCDelimiterComboBox);
    // activated fires only when the user picks an item, not on setCurrentIndex. LoadFromOptions
    // therefore has to set the enabled state of the text fields itself.
    connect(LFDelimiterComboBox, &QComboBox::activated, this, &TEditOptWin::LFDelimiterComboBoxChange);
    connect(OCDelimiterComboBox, &QComboBox::activated, this, &TEditOptWin::OCDelimiterComboBoxChange);

    // Sonstiges
    ShowPrinterSettingsCheckBox = NamedCheck("ShowPrinterSettingsCheckBox", QStringLiteral("Druckereinstellungen anzeigen"));
    UseBackgroundPrintCheckbox = NamedCheck("UseBackgroundPrintCheckbox", QStringLiteral("Im Hintergrund drucken"));
    ShowMaterialLayoutSetupCheckBox =
        NamedCheck("ShowMaterialLayoutSetupCheckBox", QStringLiteral("Materiallayout vor dem Druck anzeigen"));
    AdjustMaterialSizeToPlateSizeCheckBox =
        NamedCheck("AdjustMaterialSizeToPlateSizeCheckBox", QStringLiteral("Materialgröße an Schildgröße anpassen"));
    ResetPrinterCounterOnTLDeleteCheckBox =
        NamedCheck("ResetPrinterCounterOnTLDeleteCheckBox", QStringLiteral("Druckzähler beim Löschen der Textliste zurücksetzen"));
    ResetPrinterCounterOnPrintCheckBox =
        NamedCheck("ResetPrinterCounterOnPrintCheckBox", QStringLiteral("Druckzähler nach dem Druck zurücksetzen"));
    ResetPrinterCounterOnDateChangeCheckBox =
        NamedCheck("ResetPrinterCounterOnDateChangeCheckBox", QStringLiteral("Druckzähler bei Datumswechsel zurücksetzen"));
    ResetNoOfCopiesCheckBox = NamedCheck("ResetNoOfCopiesCheckBox", QStringLiteral("Anzahl der Kopien zurücksetzen"));
    UseCurrentDirCheckBox = NamedCheck("UseCurrentDirCheckBox", QStringLiteral("Aktuelles Verzeichnis verwenden"));
    RemoveQuoteCheckBox = NamedCheck("RemoveQuoteCheckBox", QStringLiteral("Anführungszeichen beim Import entfernen"));
    SaveJobOnPrintingCheckBox = NamedCheck("SaveJobOnPrintingCheckBox", QStringLiteral("Auftrag beim Drucken speichern"));
    SaveBackupCheckBox = NamedCheck("SaveBackupCheckBox", QStringLiteral("Sicherungskopie speichern"));
    CompleteBackUpCheckBox = NamedCheck("CompleteBackUpCheckBox", QStringLiteral("Vollständige Sicherung"));
    EditorGroupLabel = NamedGroup("EditorGroupLabel", QStringLiteral("Drucken und Speichern"));
    auto *ge = new QGridLayout(EditorGroupLabel);
    int i = 0;
    for (QCheckBox *c : {ShowPrinterSettingsCheckBox, UseBackgroundPrintCheckbox, ShowMaterialLayoutSetupCheckBox,
                         AdjustMaterialSizeToPlateSizeCheckBox, ResetPrinterCounterOnTLDeleteCheckBox,
                         ResetPrinterCounterOnPrintCheckBox, ResetPrinterCounterOnDateChangeCheckBox,
                         ResetNoOfCopiesCheckBox, UseCurrentDirCheckBox, RemoveQuoteCheckBox,
                         SaveJobOnPrintingCheckBox, SaveBackupCheckBox, CompleteBackUpCheckBox}) {
        // Fills column by column, seven boxes high: boxes 0 to 6 go into column 0, box 7
        // (ResetNoOfCopiesCheckBox) to row 0 of column 1, and box 12 to row 5 of column 1. The
        // order in the list above is thus the order on screen.
        ge->addWidget(c, i % 7, i / 7);
        ++i;
    }
    auto *po = new QVBoxLayout(OtherPage);
    po->addWidget(EditorGroupLabel);
    po->addStretch();

    Label1 = NamedLabel("Label1", QStringLiteral("Aktuelle Einstellungen:"));
    UseDefaultLabel = NamedLabel("UseDefaultLabel", QStringLiteral("Standard"));
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(UseDefaultLabel);
    top->addStretch();
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(top);
    content->addWidget(TabbedNotebook1);
    Translate();
}

// Rebuilds the list in the current language and selects the first item, so any earlier choice is
// gone until LoadFromOptions sets it again. The positions carry meaning: ShowDelimiter returns
// them and DelimiterOf takes them, so items must not be reordered here alone.
void TEditOptWin::FillDelimiterList(QComboBox *combo)
{
    // Keeps the combo box silent until the function returns, so that clearing and refilling does
    // not look like a series of index changes.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems({m_store.GetText(9550), m_store.GetText(9551), m_store.GetText(9552), QStringLiteral("Alt-Enter")});
    combo->setCurrentIndex(0);
}

// Works in the unit the user sees: plate size, present step and the fixed 100 model units are each
// divided by u.factor before they go to ValidateFloatText. With a factor of 100, for example, a
// step of 500 would be passed as 5 and the fixed value as 1. The text goes by reference, so the
// check may rewrite it.
bool TEditOptWin::GridSizeCheck(QString &text, bool horizontal)
{
    const TLengthUnit u = CurrentLengthUnit();
    double max = 0;
    // The plate size counts only when a job exists and holds at least one object; otherwise max
    // stays 0.
    if (CurrentJob && !CurrentJob->Objects().empty())
        max = (horizontal ? CurrentJob->Plate().Width : CurrentJob->Plate().Height) / u.factor;
    // The step last loaded or stored, not what is being typed; that is why LoadFromOptions and
    // StoreToOptions both keep m_grid up to date.
    const double current = (horizontal ? m_grid.stepX : m_grid.stepY) / u.factor;
    return ValidateFloatText(text, QStringLiteral("0.0"), current, 100 / u.factor, max);
}

// Fills the grid distances and the snap box from m_grid, all other controls straight from the
// options. Lengths are shown in the unit valid at this moment, so the unit is fetched anew each
// time.
void TEditOptWin::LoadFromOptions()
{
    const TProgramOptionValues &o = m_options;
    const TLengthUnit u = CurrentLengthUnit();
    // Two cases leave m_grid as it was: no callback set, or a callback that returns nothing. The
    // fields then show the values from construction, from an earlier live grid or from the last
    // store.
    if (LiveGrid)
        if (std::optional<TGridState> live = LiveGrid())
            m_grid = *live;
    HorEdit->setText(LengthText(m_grid.stepX, u));
    VerEdit->setText(LengthText(m_grid.stepY, u));
    RasterCheck->setChecked(m_grid.snap);
    ShowGrid->setChecked(o.ShowGrid);
    // A value above 4 has no item, so nothing is selected. StoreToOptions skips an empty
    // selection: an option of 7 shows as blank and is still 7 after OK.
    GridPointSizeComboBox->setCurrentIndex(o.GridPointSize <= 4 ? o.GridPointSize : -1);
    // The option knows two values here, 1 for top left and 7 for bottom left. Any other value
    // leaves the buttons as they stand.
    if (o.RulerOrigin == 1)
        RulerOrignLeftTop->setChecked(true);
    else if (o.RulerOrigin == 7)
        RulerOrignLeftBottom->setChecked(true);
    UsePlateMarginCheckBox->setChecked(o.UsePlateMargin);
    SStepXEdit->setText(LengthText(o.SStepX, u));
    SStepYEdit->setText(LengthText(o.SStepY, u));
    LStepXEdit->setText(LengthText(o.LStepX, u));
    LStepYEdit->setText(LengthText(o.LStepY, u));
    // Runs the same steps for line break and object change; each tuple keeps a combo box, its text
    // field and its option together. The field is open for typing only while the item is
    // DelimiterTyped, the same rule the two change handlers apply.
    for (auto [combo, edit, value] : {std::tuple{LFDelimiterComboBox, ZeilenTrennEdit, o.DivString},
                                      std::tuple{OCDelimiterComboBox, ObjektTrennEdit, o.VarTextDiv}}) {
        const TDelimiterShown shown = ShowDelimiter(value);
        combo->setCurrentIndex(shown.item);
        edit->setText(shown.editText);
        edit->setEnabled(shown.item == DelimiterTyped);
    }
    ShowPrinterSettingsCheckBox->setChecked(o.ShowPrinterSettings);
    UseBackgroundPrintCheckbox->setChecked(o.UseBackgroundPrint);
    ShowMaterialLayoutSetupCheckBox->setChecked(o.ShowMaterialLayoutSetup);
    AdjustMaterialSizeToPlateSizeCheckBox->setChecked(o.AdjustMaterialSizeToPlateSize);
    ResetPrinterCounterOnTLDeleteCheckBox->setChecked(o.ResetPrintCounterOnDelete);
    ResetPrinterCounterOnPrintCheckBox->setChecked(o.ResetPrintCounterOnPrint);
    ResetPrinterCounterOnDateChangeCheckBox->setChecked(o.ResetPrintCounterOnDateChange);
    ResetNoOfCopiesCheckBox->setChecked(o.ResetNoOfCopies);
    UseCurrentDirCheckBox->setChecked(o.UseCurrentDir);
    RemoveQuoteCheckBox->setChecked(o.RemoveQuote);
    SaveJobOnPrintingCheckBox->setChecked(o.SaveJobOnPrinting);
    SaveBackupCheckBox->setChecked(o.SaveBackup);
    CompleteBackUpCheckBox->setChecked(o.CompleteBackup);
    // Replaces the captions Translate gave these labels, because the unit name has to match the
    // numbers just written into the fields.
    MassLabel1->setText(u.name);
    MassLabel2->setText(u.name);
    // Text 53 appears only if the callback is set and answers false; without a callback the
    // options count as default and text 52 is shown.
    UseDefaultLabel->setText(MessageText(OptionsAreDefault && !OptionsAreDefault() ? 53 : 52));
}

// Only switches the field on or off; its text stays, so going back to the typed item brings the
// earlier entry back.
void TEditOptWin::LFDelimiterComboBoxChange()
{
    ZeilenTrennEdit->setEnabled(LFDelimiterComboBox->currentIndex() == DelimiterTyped);
}

void TEditOptWin::OCDelimiterComboBoxChange()
{
    ObjektTrennEdit->setEnabled(OCDelimiterComboBox->currentIndex() == DelimiterTyped);
}

// Works in two passes: read all six lengths, then write the options. A bad number returns false
// before the first write, so the options are never left half changed and m_stored stays false.
bool TEditOptWin::StoreToOptions()
{
    const TLengthUnit u = CurrentLengthUnit();
    // Every number is read first: one that is no number stores nothing.
    std::array<std::int32_t, 6> lengths{};
    // The order matters twice: lengths[] is read by the same positions below, and positions 0 and
    // 1 lie on the grid tab, the rest on the step tab.
    const std::array<QLineEdit *, 6> edits{HorEdit, VerEdit, SStepXEdit, SStepYEdit, LStepXEdit, LStepYEdit};
    for (std::size_t i = 0; i < edits.size(); ++i) {
        const std::optional<std::int32_t> v = LengthFromText(edits[i]->text(), u);
        if (!v) {
            ShowError(MessageText(1));
            // Brings up the tab first, so that the field getting the focus is in sight. A bad
            // LStepXEdit, for example, is position 4 and leads to tab 1.
            TabbedNotebook1->setCurrentIndex(i < 2 ? 0 : 1);
            edits[i]->setFocus();
            return false;
        }
        lengths[i] = *v;
    }
    TProgramOptionValues &o = m_options;
    o.GridXSize = lengths[0];
    o.GridYSize = lengths[1];
    o.UseGrid = RasterCheck->isChecked();
    o.ShowGrid = ShowGrid->isChecked();
    if (GridPointSizeComboBox->currentIndex() >= 0)
        o.GridPointSize = std::uint8_t(GridPointSizeComboBox->currentIndex());
    if (RulerOrignLeftTop->isChecked())
        o.RulerOrigin = 1;
    else if (RulerOrignLeftBottom->isChecked())
        o.RulerOrigin = 7;
    o.UsePlateMargin = UsePlateMarginCheckBox->isChecked();
    o.SStepX = lengths[2];
    o.SStepY = lengths[3];
    o.LStepX = lengths[4];
    o.LStepY = lengths[5];
    // The field's text is passed along even when the field is disabled; DelimiterOf gets both it
    // and the chosen item.
    o.DivString = DelimiterOf(LFDelimiterComboBox->currentIndex(), ZeilenTrennEdit->text());
    o.VarTextDiv = DelimiterOf(OCDelimiterComboBox->currentIndex(), ObjektTrennEdit->text());
    o.ShowPrinterSettings = ShowPrinterSettingsCheckBox->isChecked();
    o.UseBackgroundPrint = UseBackgroundPrintCheckbox->isChecked();
    o.ShowMaterialLayoutSetup = ShowMaterialLayoutSetupCheckBox->isChecked();
    o.AdjustMaterialSizeToPlateSize = AdjustMaterialSizeToPlateSizeCheckBox->isChecked();
    o.ResetPrintCounterOnDelete = ResetPrinterCounterOnTLDeleteCheckBox->isChecked();
    o.ResetPrintCounterOnPrint = ResetPrinterCounterOnPrintCheckBox->isChecked();
    o.ResetPrintCounterOnDateChange = ResetPrinterCounterOnDateChangeCheckBox->isChecked();
    o.ResetNoOfCopies = ResetNoOfCopiesCheckBox->isChecked();
    o.UseCurrentDir = UseCurrentDirCheckBox->isChecked();
    o.RemoveQuote = RemoveQuoteCheckBox->isChecked();
    o.SaveJobOnPrinting = SaveJobOnPrintingCheckBox->isChecked();
    o.SaveBackup = SaveBackupCheckBox->isChecked();
    o.CompleteBackup = CompleteBackUpCheckBox->isChecked();
    // Without this, GridSizeCheck and a later load with no live grid would go on using the old
    // steps.
    m_grid = {o.GridXSize, o.GridYSize, o.UseGrid};
    // The signal to accept that the options were really written; it must stay behind the last step
    // that can fail.
    m_stored = true;
    return true;
}

// StoreToOptions sets m_stored at its very end and nowhere else is it set to true, so AfterStore
// runs only if the store succeeded within the base call. It runs after that call has returned,
// when the options already hold the new values.
void TEditOptWin::accept()
{
    // Clears the mark of an earlier OK; otherwise a later attempt that fails on a bad number would
    // still call AfterStore.
    m_stored = false;
    BaseDialog::accept();
    if (m_stored && AfterStore)
        AfterStore();
}

// Run by the constructor and by the registered translation step, so it may touch only widgets the
// constructor has made. A new control with visible text needs a line here as well, or it keeps its
// German text.
void TEditOptWin::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(this, m_store.GetText(9501));
    SetCaption(Label1, m_store.GetText(9502));
    SetCaption(UseDefaultLabel, m_store.GetText(9503));
    SetCaption(GroupLabel1, m_store.GetText(9504));
    SetCaption(HorLabel, m_store.GetText(9505));
    SetCaption(VerLabel, m_store.GetText(9506));
    // Both unit labels hold these texts only until the next LoadFromOptions, which writes the
    // current unit's name; the same goes for UseDefaultLabel.
    SetCaption(MassLabel1, m_store.GetText(9507));
    SetCaption(MassLabel2, m_store.GetText(9508));
    SetCaption(RasterCheck, m_store.GetText(9509));
    SetCaption(GridPage, m_store.GetText(9510));
    SetCaption(StepPage, m_store.GetText(9511));
    SetCaption(GroupLabel2, m_store.GetText(9512));
    SetCaption(GroupLabel3, m_store.GetText(9513));
    // The small and large step groups share their texts: 9514 for both X labels, 9515 for both Y
    // labels.
    SetCaption(Label2, m_store.GetText(9514));
    SetCaption(Label4, m_store.GetText(9514));
    SetCaption(Label3, m_store.GetText(9515));
    SetCaption(Label5, m_store.GetText(9515));
    SetCaption(ShowGrid, m_store.GetText(9516));
    SetCaption(DelimiterPage, m_store.GetText(9517));
    SetCaption(GroupLabel5, m_store.GetText(9518));
    SetCaption(Label6, m_store.GetText(9519));
    SetCaption(GroupLabel4, m_store.GetText(9520));
    SetCaption(Label7, m_store.GetText(9521));
    SetCaption(OtherPage, m_store.GetText(9522));
    SetCaption(GroupLabel6, m_store.GetText(9523));
    SetCaption(UsePlateMarginCheckBox, m_store.GetText(9524));
    SetCaption(EditorGroupLabel, m_store.GetText(9525));
    SetCaption(ShowPrinterSettingsCheckBox, m_store.GetText(9526));
    SetCaption(UseBackgroundPrintCheckbox, m_store.GetText(9527));
    SetCaption(ShowMaterialLayoutSetupCheckBox, m_store.GetText(9528));
    SetCaption(AdjustMaterialSizeToPlateSizeCheckBox, m_store.GetText(9529));
    SetCaption(RemoveQuoteCheckBox, m_store.GetText(9532));
    SetCaption(RulerOrignGroupLabel, m_store.GetText(9553));
    SetCaption(RulerOrignLeftTop, m_store.GetText(9554));
    SetCaption(RulerOrignLeftBottom, m_store.GetText(9555));
    SetCaption(ResetNoOfCopiesCheckBox, m_store.GetText(9556));
    SetCaption(UseCurrentDirCheckBox, m_store.GetText(9557));
    SetCaption(ResetPrinterCounterOnTLDeleteCheckBox, m_store.GetText(9558));
    SetCaption(ResetPrinterCounterOnPrintCheckBox, m_store.GetText(9559));
    SetCaption(ResetPrinterCounterOnDateChangeCheckBox, m_store.GetText(9560));
    SetCaption(SaveJobOnPrintingCheckBox, m_store.GetText(9561));
    SetCaption(SaveBackupCheckBox, m_store.GetText(9562));
    SetCaption(CompleteBackUpCheckBox, m_store.GetText(9563));
    SetCaption(GridPointSizeLabel, m_store.GetText(93040));
    // The items come from the store too and cannot be renamed by a caption, so both lists are
    // rebuilt. That puts each back to its first item, and the next LoadFromOptions restores the
    // choice from the options.
    FillDelimiterList(LFDelimiterComboBox);
    FillDelimiterList(OCDelimiterComboBox);
}

} // namespace lx
