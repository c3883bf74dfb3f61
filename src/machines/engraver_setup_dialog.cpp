/*
 * Builds and runs two modal dialogs: the engraving set-up with machine, start point, origin, vice
 * and switches, and the raster settings opened from it. In both, Execute remembers the objects
 * being edited, Load fills the widgets through the Read functions, and OK runs Store, which
 * collects the widgets into a value struct and lets the matching Apply function check and write
 * it. The dialog closes with OK only if that succeeds. The remembered pointers are cleared after
 * exec, so the button handlers test them first. Captions come from the text store through
 * Translate, which also runs when the constructor ends.
 */
#include "machines/engraver_setup_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/bm_job.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/paint_canvas.h"
#include "settings/program_option.h"

namespace lx {
namespace {

// The parent owns the new widget, so the dialogs can keep plain pointers to it. The name becomes a
// QString at once, which lets callers pass a temporary buffer.
template <class W> W *Named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

void BadNumber(TLanguagePropertyDialog &store, const QString &field)
{
    // Field captions double as names in the message, so a closing colon is cut. Trimming comes
    // first, because a trailing space would hide the colon: "Radius: " becomes "Radius".
    QString name = field.trimmed();
    if (name.endsWith(u':'))
        name.chop(1);
    ShowMessage({store.GetText(30523).arg(name), MessageText(51), MessageIcon::Error, MessageButton::Ok});
}

void PaintPanel(QWidget *panel, std::int32_t colour)
{
    panel->setAutoFillBackground(true);
    panel->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;")
                             .arg(ColorFromRGB(colour).name()));
}

} // namespace

// ---- raster settings ----

TEngraveRasterPropDlg::TEngraveRasterPropDlg(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent), m_store(store)
{
    // All widgets have to exist before Translate runs at the end, since it sets the text of each
    // of them without a null check.
    setObjectName(QStringLiteral("EngraveRasterPropDlg"));
    auto *layout = new QVBoxLayout(this);
    BMPEngraveAsRasterCheckbox = Named<QCheckBox>(this, "BMPEngraveAsRasterCheckbox");
    BarcodeEngraveAsVectorCheckBox = Named<QCheckBox>(this, "BarcodeEngraveAsVectorCheckBox");
    layout->addWidget(BMPEngraveAsRasterCheckbox);
    layout->addWidget(BarcodeEngraveAsVectorCheckBox);

    // Radio buttons with the same parent exclude each other. The two group boxes therefore keep
    // barcode mode and line distance mode as separate choices; with one common parent, picking one
    // would clear the other.
    m_options = new QGroupBox(this);
    auto *options = new QVBoxLayout(m_options);
    RasterBlockRadioButton = Named<QRadioButton>(m_options, "RasterBlockRadioButton");
    RasterHorzRadioButton = Named<QRadioButton>(m_options, "RasterHorzRadioButton");
    RasterPolyineRadioButton = Named<QRadioButton>(m_options, "RasterPolyineRadioButton");
    RasterDotRadioButton = Named<QRadioButton>(m_options, "RasterDotRadioButton");
    for (QRadioButton *b : {RasterBlockRadioButton, RasterHorzRadioButton, RasterPolyineRadioButton,
                            RasterDotRadioButton})
        options->addWidget(b);
    // Hidden, but still a member of the group: Load checks it for mode 3 and Values reads it back,
    // so a stored polyline mode survives OK as long as no other button is picked.
    RasterPolyineRadioButton->hide(); // the polyline mode has no button of its own
    layout->addWidget(m_options);

    m_resolution = new QGroupBox(this);
    auto *resolution = new QGridLayout(m_resolution);
    RasterResolutionBMPSizeCheckbox = Named<QRadioButton>(m_resolution, "RasterResolutionBMPSizeCheckbox");
    RasterResolutionToolSizeCheckbox = Named<QRadioButton>(m_resolution, "RasterResolutionToolSizeCheckbox");
    RasterResolutionPresetCheckbox = Named<QRadioButton>(m_resolution, "RasterResolutionPresetCheckbox");
    ResolutionEdit = Named<QLineEdit>(m_resolution, "ResolutionEdit");
    ResolutionEdit->setMaximumWidth(80);
    m_unit = new QLabel(m_resolution);
    resolution->addWidget(RasterResolutionBMPSizeCheckbox, 0, 0, 1, 3);
    resolution->addWidget(RasterResolutionToolSizeCheckbox, 1, 0, 1, 3);
    resolution->addWidget(RasterResolutionPresetCheckbox, 2, 0);
    resolution->addWidget(ResolutionEdit, 2, 1);
    resolution->addWidget(m_unit, 2, 2);
    layout->addWidget(m_resolution);

    auto *row = new QHBoxLayout;
    Button1 = Named<QPushButton>(this, "Button1");
    Button2 = Named<QPushButton>(this, "Button2");
    Button3 = Named<QPushButton>(this, "Button3");
    Button2->setDefault(true);
    row->addWidget(Button1);
    row->addStretch();
    row->addWidget(Button2);
    row->addWidget(Button3);
    layout->addLayout(row);
    // Stores and saves without closing the dialog. What it has written into the options stays
    // there even if the dialog is cancelled afterwards.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_editing)
            SaveAsDefault(*m_editing);
    });
    // A preset that does not parse makes Store return false, and the dialog stays open with the
    // focus in the field.
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (m_editing && Store(*m_editing))
            accept();
    });
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    // The callback captures this, so the registration is held in a member and goes away together
    // with the dialog.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::EngraverSetupDialog,
                                                                  [this] { Translate(); });
    Translate();
}

TEngraveRasterPropDlg::~TEngraveRasterPropDlg() = default;

void TEngraveRasterPropDlg::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(30550));
    BMPEngraveAsRasterCheckbox->setText(t(30551));
    BarcodeEngraveAsVectorCheckBox->setText(t(30552));
    m_options->setTitle(t(30553));
    RasterBlockRadioButton->setText(t(30554));
    RasterHorzRadioButton->setText(t(30555));
    RasterPolyineRadioButton->setText(t(30556));
    RasterDotRadioButton->setText(t(30557));
    m_resolution->setTitle(t(30558));
    RasterResolutionBMPSizeCheckbox->setText(t(30559));
    RasterResolutionToolSizeCheckbox->setText(t(30560));
    RasterResolutionPresetCheckbox->setText(t(30561));
    Button1->setText(t(30562));
    Button2->setText(t(178));
    Button3->setText(t(179));
    // The unit name comes from the current length unit, not from the text store. Load sets it
    // again, because the unit may have changed since the last translation.
    m_unit->setText(CurrentLengthUnit().name);
}

void TEngraveRasterPropDlg::Load(const TProgramOption &options)
{
    const TLengthUnit unit = CurrentLengthUnit();
    const RasterEngraveValues v = ReadRasterEngraveValues(options, unit);
    BMPEngraveAsRasterCheckbox->setChecked(v.PicturesAsRaster);
    BarcodeEngraveAsVectorCheckBox->setChecked(v.BarcodesAsVector);
    QRadioButton *modes[] = {RasterBlockRadioButton, RasterHorzRadioButton, RasterPolyineRadioButton,
                             RasterDotRadioButton};
    // The array follows the mode numbers, so mode 2 checks modes[1], the horizontal raster.
    // ReadRasterEngraveValues limits the mode to 1..4 and the line distance mode below to 1..3,
    // which keeps both indices inside their arrays.
    modes[v.BarcodeMode - 1]->setChecked(true);
    QRadioButton *resolutions[] = {RasterResolutionBMPSizeCheckbox, RasterResolutionToolSizeCheckbox,
                                   RasterResolutionPresetCheckbox};
    resolutions[v.ResolutionMode - 1]->setChecked(true);
    ResolutionEdit->setText(v.Resolution);
    m_unit->setText(unit.name);
}

RasterEngraveValues TEngraveRasterPropDlg::Values() const
{
    RasterEngraveValues v;
    v.PicturesAsRaster = BMPEngraveAsRasterCheckbox->isChecked();
    v.BarcodesAsVector = BarcodeEngraveAsVectorCheckBox->isChecked();
    // The reverse of the arrays in Load; a new mode has to be added in both places. With no other
    // button checked the result is 1, and the same holds for the line distance mode.
    v.BarcodeMode = RasterHorzRadioButton->isChecked()      ? 2
                    : RasterPolyineRadioButton->isChecked() ? 3
                    : RasterDotRadioButton->isChecked()     ? 4
                                                            : 1;
    v.ResolutionMode = RasterResolutionToolSizeCheckbox->isChecked()   ? 2
                       : RasterResolutionPresetCheckbox->isChecked() ? 3
                                                                       : 1;
    // Passed on as typed; ApplyRasterEngraveValues does the parsing.
    v.Resolution = ResolutionEdit->text();
    return v;
}

bool TEngraveRasterPropDlg::Store(TProgramOption &options)
{
    if (!ApplyRasterEngraveValues(Values(), options, CurrentLengthUnit())) {
        // The field has no label of its own, so the message uses the caption of the preset button
        // beside it.
        BadNumber(m_store, RasterResolutionPresetCheckbox->text());
        ResolutionEdit->setFocus();
        return false;
    }
    return true;
}

bool TEngraveRasterPropDlg::SaveAsDefault(TProgramOption &options)
{
    // Storing first makes the saved settings those on screen, and a bad number stops the save.
    if (!Store(options))
        return false;
    // Caught here because this runs from a button's slot, and Qt does not support exceptions
    // passing through its signal handling. After a failed save the options in memory still hold
    // the new values.
    try {
        options.SaveRasterEngraveSettings();
    } catch (const std::exception &e) {
        ShowMessage({QString::fromLocal8Bit(e.what()), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return false;
    }
    return true;
}

bool TEngraveRasterPropDlg::Execute(TProgramOption &options)
{
    // Set before exec, because the button handlers work on it while the dialog is open, and
    // cleared afterwards so that no handler reaches options that may be gone.
    m_editing = &options;
    Load(options);
    const bool ok = exec() == QDialog::Accepted;
    m_editing = nullptr;
    return ok;
}

// ---- machine settings ----

TEngraverSetupDialog::TEngraverSetupDialog(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent), m_store(store)
{
    setObjectName(QStringLiteral("EngraverSetupDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    m_machineLabel = new QLabel(this);
    MachineComboBox = Named<QComboBox>(this, "MachineComboBox");
    MachineComboBox->setMinimumWidth(260);
    EngraveAreaLabel = Named<QLabel>(this, "EngraveAreaLabel");
    m_startLabel = new QLabel(this);
    StartPointComboBox = Named<QComboBox>(this, "StartPointComboBox");
    top->addWidget(m_machineLabel, 0, 0);
    top->addWidget(MachineComboBox, 0, 1);
    top->addWidget(EngraveAreaLabel, 1, 1);
    top->addWidget(m_startLabel, 2, 0);
    top->addWidget(StartPointComboBox, 2, 1);
    layout->addLayout(top);

    // Builds one row of caption, field and unit. The references write the new labels into the
    // member arrays under the field's index, where Translate, Load and the error message in Store
    // find them; a field without such a row would leave null pointers there.
    const auto lengthRow = [this](QGridLayout *grid, int row, EngraverField f, QLineEdit *edit) {
        QLabel *&label = m_lengthLabels[std::size_t(f)];
        QLabel *&unit = m_units[std::size_t(f)];
        label = new QLabel(this);
        unit = new QLabel(this);
        edit->setMaximumWidth(90);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
    };
    auto *middle = new QHBoxLayout;
    m_origin = new QGroupBox(this);
    auto *origin = new QGridLayout(m_origin);
    MachineXOrigin = Named<QLineEdit>(m_origin, "MachineXOrigin");
    MachineYOrigin = Named<QLineEdit>(m_origin, "MachineYOrigin");
    lengthRow(origin, 0, EngraverField::XOrigin, MachineXOrigin);
    lengthRow(origin, 1, EngraverField::YOrigin, MachineYOrigin);
    middle->addWidget(m_origin);
    m_vice = new QGroupBox(this);
    auto *vice = new QGridLayout(m_vice);
    UseSCheckBox = Named<QCheckBox>(m_vice, "UseSCheckBox");
    SXPosEdit = Named<QLineEdit>(m_vice, "SXPosEdit");
    SYPosEdit = Named<QLineEdit>(m_vice, "SYPosEdit");
    vice->addWidget(UseSCheckBox, 0, 0, 1, 3);
    lengthRow(vice, 1, EngraverField::ViceX, SXPosEdit);
    lengthRow(vice, 2, EngraverField::ViceY, SYPosEdit);
    middle->addWidget(m_vice);
    layout->addLayout(middle);

    m_switches = new QGroupBox(this);
    auto *switches = new QGridLayout(m_switches);
    EngraveBorderCheckBox = Named<QCheckBox>(m_switches, "EngraveBorderCheckBox");
    MachineBufferedMultipleCheckBox = Named<QCheckBox>(m_switches, "MachineBufferedMultipleCheckBox");
    VertCondensingCheckBox = Named<QCheckBox>(m_switches, "VertCondensingCheckBox");
    UseAutoZCheck = Named<QCheckBox>(m_switches, "UseAutoZCheck");
    UseRotaryUnitCheck = Named<QCheckBox>(m_switches, "UseRotaryUnitCheck");
    UseInsideRingModeCheck = Named<QCheckBox>(m_switches, "UseInsideRingModeCheck");
    RadiusEdit = Named<QLineEdit>(m_switches, "RadiusEdit");
    PauseEngravingOnCutCheckBox = Named<QCheckBox>(m_switches, "PauseEngravingOnCutCheckBox");
    MultiMatrixBorderCutCheck = Named<QCheckBox>(m_switches, "MultiMatrixBorderCutCheck");
    MutliMatrixBorderColorPanel = Named<QPushButton>(m_switches, "MutliMatrixBorderColorPanel");
    MutliMatrixBorderColorPanel->setFixedSize(40, 20);
    SplitLabelCheckBox = Named<QCheckBox>(m_switches, "SplitLabelCheckBox");
    // Counts the rows of the box: six check boxes take 0 to 5, the radius 6, the pause 7, the card
    // border and its colour button share 8, and the split switch takes 9.
    int r = 0;
    for (QCheckBox *c : {EngraveBorderCheckBox, MachineBufferedMultipleCheckBox, VertCondensingCheckBox,
                         UseAutoZCheck, UseRotaryUnitCheck, UseInsideRingModeCheck})
        switches->addWidget(c, r++, 0, 1, 3);
    // A grid of its own, so that caption, field and unit get columns that do not depend on the
    // widths of the check box rows. addLayout then makes it part of the box.
    auto *radius = new QGridLayout;
    lengthRow(radius, 0, EngraverField::Radius, RadiusEdit);
    switches->addLayout(radius, r++, 0, 1, 3);
    switches->addWidget(PauseEngravingOnCutCheckBox, r++, 0, 1, 3);
    switches->addWidget(MultiMatrixBorderCutCheck, r, 0, 1, 2);
    switches->addWidget(MutliMatrixBorderColorPanel, r++, 2);
    switches->addWidget(SplitLabelCheckBox, r++, 0, 1, 3);

    m_sort = new QGroupBox(this);
    auto *sort = new QGridLayout(m_sort);
    UseSortColorListCutOutCheckBox = Named<QCheckBox>(m_sort, "UseSortColorListCutOutCheckBox");
    sort->addWidget(UseSortColorListCutOutCheckBox, 0, 0, 1, 2);
    // Row 0 holds the cut-out switch, so colour k sits in row k + 1. Object names and captions
    // count from 1 too, while the arrays count from 0.
    for (int k = 0; k < 5; ++k) {
        // The Latin-1 buffer is a temporary that lives until the end of this statement, long
        // enough for Named to copy it.
        UseSortColorCheckBoxes[std::size_t(k)] =
            Named<QCheckBox>(m_sort, QStringLiteral("UseSortColor%1CheckBox").arg(k + 1).toLatin1().constData());
        SortColorPanels[std::size_t(k)] =
            Named<QLabel>(m_sort, QStringLiteral("SortColor%1Panel").arg(k + 1).toLatin1().constData());
        SortColorPanels[std::size_t(k)]->setFixedSize(40, 18);
        sort->addWidget(UseSortColorCheckBoxes[std::size_t(k)], k + 1, 0);
        sort->addWidget(SortColorPanels[std::size_t(k)], k + 1, 1);
    }
    auto *lower = new QHBoxLayout;
    lower->addWidget(m_switches);
    lower->addWidget(m_sort, 0, Qt::AlignTop);
    layout->addLayout(lower);

    auto *row = new QHBoxLayout;
    Button1 = Named<QPushButton>(this, "Button1");
    OKButton = Named<QPushButton>(this, "OKButton");
    CancelButton = Named<QPushButton>(this, "CancelButton");
    OKButton->setDefault(true);
    row->addWidget(Button1);
    row->addStretch();
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);

    // activated comes only from the user's choice, so filling the list in Load does not trigger
    // it.
    connect(MachineComboBox, &QComboBox::activated, this, [this] { MachineComboBoxChange(); });
    // clicked does not fire for setChecked, so loading a job keeps its start point; only a real
    // click presets a new one.
    connect(UseSCheckBox, &QCheckBox::clicked, this, [this] { UseSCheckBoxClick(); });
    // toggled fires for each change of state, also from code, and keeps the two position fields in
    // step with the check box.
    connect(UseSCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        SXPosEdit->setEnabled(on);
        SYPosEdit->setEnabled(on);
    });
    connect(MutliMatrixBorderColorPanel, &QPushButton::clicked, this, [this] {
        // Cancelling the colour dialog gives an invalid colour, and the old one stays.
        const QColor chosen = QColorDialog::getColor(ColorFromRGB(m_cardColour), this);
        if (chosen.isValid()) {
            // Packed with red in the low byte, then green, then blue: red 255, green 128, blue 0
            // gives 255 + 128 * 256 = 33023. The job gets it only when Store runs.
            m_cardColour = std::int32_t(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
            PaintCardColour();
        }
    });
    // The raster dialog works on the same options directly, so what it stores stays even if this
    // dialog is cancelled later.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_editing)
            RasterSettings().Execute(*m_editing);
    });
    connect(OKButton, &QPushButton::clicked, this, [this] {
        // The pointers are set only while Execute runs. A length that does not parse keeps the
        // dialog open.
        if (m_job && m_editing && Store(*m_job, *m_editing))
            accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::EngraverSetupDialog,
                                                                  [this] { Translate(); });
    Translate();
}

TEngraverSetupDialog::~TEngraverSetupDialog() = default;

// Created on first use and kept for later calls. It has this dialog as parent and is also owned by
// the member; the member is destroyed before the QWidget base deletes its children, so it is
// deleted only once.
TEngraveRasterPropDlg &TEngraverSetupDialog::RasterSettings()
{
    if (!m_raster)
        m_raster = std::make_unique<TEngraveRasterPropDlg>(this, m_store);
    return *m_raster;
}

void TEngraverSetupDialog::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(30500));
    m_machineLabel->setText(t(30501));
    m_startLabel->setText(t(30502));
    m_origin->setTitle(t(30503).replace(u'&', QStringLiteral("&&"))); // a caption, no mnemonic
    m_lengthLabels[std::size_t(EngraverField::XOrigin)]->setText(t(30505));
    m_lengthLabels[std::size_t(EngraverField::YOrigin)]->setText(t(30506));
    m_vice->setTitle(t(30526));
    UseSCheckBox->setText(t(30507));
    m_lengthLabels[std::size_t(EngraverField::ViceX)]->setText(t(30508));
    m_lengthLabels[std::size_t(EngraverField::ViceY)]->setText(t(30509));
    m_switches->setTitle(t(30524));
    EngraveBorderCheckBox->setText(t(30510));
    MachineBufferedMultipleCheckBox->setText(t(30511));
    VertCondensingCheckBox->setText(t(30512));
    UseAutoZCheck->setText(t(30513));
    UseRotaryUnitCheck->setText(t(30514));
    UseInsideRingModeCheck->setText(t(30515));
    m_lengthLabels[std::size_t(EngraverField::Radius)]->setText(t(30516));
    m_sort->setTitle(t(30525));
    UseSortColorListCutOutCheckBox->setText(t(30517));
    for (int k = 0; k < 5; ++k)
        UseSortColorCheckBoxes[std::size_t(k)]->setText(t(30518).arg(k + 1));
    PauseEngravingOnCutCheckBox->setText(t(30519));
    MultiMatrixBorderCutCheck->setText(t(30520));
    SplitLabelCheckBox->setText(t(30521));
    Button1->setText(t(30522));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
    // clear() drops the selection, so the index is kept across a change of language. The first
    // time the list is empty and the index is -1, which becomes 0.
    const int start = StartPointComboBox->currentIndex();
    StartPointComboBox->clear();
    // The item index is itself the start point 0..8, so nine texts in this order are needed; Load
    // and Store use the index without any mapping.
    for (int i = 0; i < 9; ++i)
        StartPointComboBox->addItem(t(30530 + i));
    StartPointComboBox->setCurrentIndex(std::max(start, 0));
    const QString unit = CurrentLengthUnit().name;
    for (QLabel *l : m_units)
        l->setText(unit);
    // The area line contains a translated prefix and has to be built again.
    ShowArea();
}

void TEngraverSetupDialog::ShowArea()
{
    EngraveAreaLabel->clear();
    // No options are held before the first Load or after Execute has ended; the label then stays
    // empty.
    if (!m_options)
        return;
    // The item data is the machine's number counted from 1, so number 3 reads MachineList[2]. With
    // nothing selected the data is invalid, toInt gives 0, and the range check below fails.
    const int n = MachineComboBox->currentData().toInt();
    if (n >= 1 && std::size_t(n) <= m_options->MachineList.size())
        EngraveAreaLabel->setText(EngraveAreaText(m_store.GetText(30504), m_options->MachineList[std::size_t(n - 1)]));
}

void TEngraverSetupDialog::PaintCardColour()
{
    PaintPanel(MutliMatrixBorderColorPanel, m_cardColour);
}

void TEngraverSetupDialog::Load(const TBMJob &job, const TProgramOption &options)
{
    // Must come before ShowArea, which reads the machine list through this pointer.
    m_options = &options;
    const TLengthUnit unit = CurrentLengthUnit();
    const EngraverSetupValues v = ReadEngraverSetup(job, options, unit);
    MachineComboBox->clear();
    for (const EngraverMachineItem &item : ActiveMachineItems(options.MachineList)) {
        MachineComboBox->addItem(item.Text, item.Number);
        // A current machine that is not active has no item here. Qt selects the first item added
        // to an empty list, so that one then stays selected.
        if (item.Number == v.Machine)
            MachineComboBox->setCurrentIndex(MachineComboBox->count() - 1);
    }
    ShowArea();
    StartPointComboBox->setCurrentIndex(v.Start);
    // In the order of EngraverField, like the lengths in the struct; Store uses the same order.
    QLineEdit *edits[] = {MachineXOrigin, MachineYOrigin, SXPosEdit, SYPosEdit, RadiusEdit};
    for (std::size_t i = 0; i < v.Lengths.size(); ++i)
        edits[i]->setText(v.Lengths[i]);
    UseSCheckBox->setChecked(v.UseVice);
    // Set directly as well, because toggled does not fire when the check box already had this
    // state.
    SXPosEdit->setEnabled(v.UseVice);
    SYPosEdit->setEnabled(v.UseVice);
    EngraveBorderCheckBox->setChecked(v.EngraveBorder);
    MachineBufferedMultipleCheckBox->setChecked(v.BufferedMultiple);
    VertCondensingCheckBox->setChecked(v.VertCondensing);
    UseAutoZCheck->setChecked(v.AutoZ);
    UseRotaryUnitCheck->setChecked(v.RotaryUnit);
    UseInsideRingModeCheck->setChecked(v.InsideRing);
    UseSortColorListCutOutCheckBox->setChecked(v.SortCutOuts);
    for (std::size_t k = 0; k < 5; ++k) {
        UseSortColorCheckBoxes[k]->setChecked(v.UseSortColour[k]);
        // A colour missing from the options is shown as 0. The panels only display; Store takes
        // over just the check boxes beside them.
        PaintPanel(SortColorPanels[k], k < options.SortColors.size() ? options.SortColors[k].Color : 0);
    }
    PauseEngravingOnCutCheckBox->setChecked(v.PauseOnCutOut);
    MultiMatrixBorderCutCheck->setChecked(v.CardBorder);
    m_cardColour = v.CardBorderColour;
    PaintCardColour();
    SplitLabelCheckBox->setChecked(v.SplitJob);
    for (QLabel *l : m_units)
        l->setText(unit.name);
}

bool TEngraverSetupDialog::Store(TBMJob &job, TProgramOption &options)
{
    EngraverSetupValues v;
    // The machine comes from the list's data, never from its caption.
    v.Machine = MachineComboBox->currentIndex() >= 0 ? MachineComboBox->currentData().toInt() : 0;
    v.Start = std::max(StartPointComboBox->currentIndex(), 0);
    QLineEdit *edits[] = {MachineXOrigin, MachineYOrigin, SXPosEdit, SYPosEdit, RadiusEdit};
    for (std::size_t i = 0; i < v.Lengths.size(); ++i)
        v.Lengths[i] = edits[i]->text();
    v.UseVice = UseSCheckBox->isChecked();
    v.EngraveBorder = EngraveBorderCheckBox->isChecked();
    v.BufferedMultiple = MachineBufferedMultipleCheckBox->isChecked();
    v.VertCondensing = VertCondensingCheckBox->isChecked();
    v.AutoZ = UseAutoZCheck->isChecked();
    v.RotaryUnit = UseRotaryUnitCheck->isChecked();
    v.InsideRing = UseInsideRingModeCheck->isChecked();
    v.SortCutOuts = UseSortColorListCutOutCheckBox->isChecked();
    for (std::size_t k = 0; k < 5; ++k)
        v.UseSortColour[k] = UseSortColorCheckBoxes[k]->isChecked();
    v.PauseOnCutOut = PauseEngravingOnCutCheckBox->isChecked();
    v.CardBorder = MultiMatrixBorderCutCheck->isChecked();
    v.CardBorderColour = m_cardColour;
    v.SplitJob = SplitLabelCheckBox->isChecked();
    // Count is no valid index into the labels or fields. ApplyEngraverSetup replaces it whenever
    // it returns false, and only then is it used below.
    EngraverField bad = EngraverField::Count;
    if (!ApplyEngraverSetup(v, job, options, CurrentLengthUnit(), &bad)) {
        // The caption of the rejected field names it in the message. Nothing has been written by
        // then, so the user can correct the text and press OK again.
        BadNumber(m_store, m_lengthLabels[std::size_t(bad)]->text());
        edits[std::size_t(bad)]->setFocus();
        return false;
    }
    return true;
}

void TEngraverSetupDialog::MachineComboBoxChange()
{
    // Shown here; the machine becomes current only on OK.
    ShowArea();
}

void TEngraverSetupDialog::UseSCheckBoxClick()
{
    // Overrides the start point chosen so far: index 2 when the vice is switched on, 0 when it is
    // switched off.
    StartPointComboBox->setCurrentIndex(UseSCheckBox->isChecked() ? 2 : 0);
}

bool TEngraverSetupDialog::Execute(TBMJob &job, TProgramOption &options)
{
    // Both are set before exec, since the OK handler needs them; Load sets m_options itself.
    m_job = &job;
    m_editing = &options;
    Load(job, options);
    const bool ok = exec() == QDialog::Accepted;
    // The dialog outlives the options (it serves every program run): closed,
    // it keeps no hold of them.
    m_job = nullptr;
    m_editing = nullptr;
    m_options = nullptr;
    return ok;
}

TEngraverSetupDialog &EngraverSetupDialog()
{
    // Built on the first call, which has to come after the QApplication exists, as for any widget.
    // The pointer is not deleted, so no widget destructor runs during static clean-up, after the
    // application object has gone.
    static TEngraverSetupDialog *dialog = new TEngraverSetupDialog;
    return *dialog;
}

} // namespace lx
