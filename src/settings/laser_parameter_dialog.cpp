/*
 * Shows, edits, saves and deletes named sets of laser parameters, and hands the edited set to the
 * current job. The state between steps is m_working: LoadFromOptions, a choice in the material box
 * or a deletion replaces it, DisplayMatSet copies it into the controls, and ReadMatSet builds a
 * new set from it and the controls. Saving writes that new set to the sets file, while
 * StoreToOptions puts it into CurrentJob and, where wanted, into the job's objects. m_working has
 * to be set before UpdateComboBox or DisplayMatSet runs, since both read it.
 */
#include "settings/laser_parameter_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <limits>

#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/engrave_parameter_sets.h"
#include "settings/laser_parameter_sets.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// The three helpers create their widgets without a parent. The layouts filled in the constructor
// adopt them, so a new control must be added to a layout to be shown and deleted with the dialog.
QLabel *Label(const char *name)
{
    return Named(new QLabel, name);
}
QLineEdit *Edit(const char *name)
{
    auto *e = Named(new QLineEdit, name);
    e->setMaximumWidth(100);
    return e;
}
QScrollBar *Bar(const char *name, int max)
{
    auto *b = Named(new QScrollBar(Qt::Horizontal), name);
    // The range starts at 1, so a set that has passed through a bar cannot hold 0 or a negative
    // power or speed.
    b->setRange(1, max);
    b->setMinimumWidth(200);
    return b;
}

} // namespace

// Builds the controls first, then the group boxes, then the content grid, and sets the captions
// last. The translation callback is registered before any control exists; the Translate call at
// the end gives the finished controls their first texts.
TLaserparameter::TLaserparameter(TProgramOptionValues &options, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::GravParaWin, [this] { Translate(); })
{
    setObjectName(QStringLiteral("Laserparameter"));
    OKButton->setObjectName(QStringLiteral("OkayButton"));
    CancelButton->setObjectName(QStringLiteral("Button2"));
    MaterialLabel = Label("MaterialLabel");
    LaserMat_ComboBox = Named(new QComboBox, "LaserMat_ComboBox");
    LaserMat_ComboBox->setEditable(true);
    // A typed name is not added to the list by pressing Return; it gets there when SaveButtonClick
    // stores the set and the list is read again from the file.
    LaserMat_ComboBox->setInsertPolicy(QComboBox::NoInsert);
    LaserMat_ComboBox->setMinimumWidth(220);
    SaveButton = Named(new QPushButton, "SaveButton");
    DeleteButton = Named(new QPushButton, "DeleteButton");
    // Without this the two buttons could become the dialog's default button, and Return in an edit
    // field could save or delete a set.
    for (QPushButton *b : {SaveButton, DeleteButton})
        b->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(MaterialLabel);
    top->addWidget(LaserMat_ComboBox, 1);
    top->addWidget(SaveButton);
    top->addWidget(DeleteButton);
    // The activated signal comes from a choice by the user only, so clearing and refilling the box
    // in UpdateComboBox does not load a set.
    connect(LaserMat_ComboBox, &QComboBox::activated, this, &TLaserparameter::LaserMat_ComboBoxSelect);
    connect(SaveButton, &QPushButton::clicked, this, &TLaserparameter::SaveButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TLaserparameter::DeleteButtonClick);

    Raster_PowerScrollBar = Bar("Raster_PowerScrollBar", 100);
    Raster_SpeedScrollBar = Bar("Raster_SpeedScrollBar", 200);
    Vektor_PowerScrollBar = Bar("Vektor_PowerScrollBar", 100);
    Vektor_SpeedScrollBar = Bar("Vektor_SpeedScrollBar", 100);
    Raster_PowerLabel = Label("Raster_PowerLabel");
    Raster_SpeedLabel = Label("Raster_SpeedLabel");
    Vektor_PowerLabel = Label("Vektor_PowerLabel");
    Vektor_SpeedLabel = Label("Vektor_SpeedLabel");
    for (const auto &pair : {std::pair{Raster_PowerScrollBar, Raster_PowerLabel},
                             std::pair{Raster_SpeedScrollBar, Raster_SpeedLabel},
                             std::pair{Vektor_PowerScrollBar, Vektor_PowerLabel},
                             std::pair{Vektor_SpeedScrollBar, Vektor_SpeedLabel}}) {
        // Named copies: clang 14 cannot capture a structured binding.
        QScrollBar *bar = pair.first;
        QLabel *label = pair.second;
        label->setMinimumWidth(36);
        // The lambda holds its own copy of the label pointer, and the label is also the context
        // object, so the connection ends when the label is destroyed.
        connect(bar, &QScrollBar::valueChanged, label, [label](int v) { label->setText(QString::number(v)); });
    }
    RasterFreqEdit = Edit("RasterFreqEdit");
    VektorFreqEdit = Edit("VektorFreqEdit");
    EditAnzDurch = Edit("EditAnzDurch");
    EditRasterFocusKorr = Edit("EditRasterFocusKorr");
    EditVectorFocusKorr = Edit("EditVectorFocusKorr");
    NoOfCopiesEdit = Edit("NoOfCopiesEdit");
    KorrEdit = Edit("KorrEdit");
    SpoolSizeEdit = Edit("SpoolSizeEdit");
    DoRaster_CheckBox = Named(new QCheckBox, "DoRaster_CheckBox");
    DoVektor_CheckBox = Named(new QCheckBox, "DoVektor_CheckBox");
    Do_AutoFocus_CheckBox = Named(new QCheckBox, "Do_AutoFocus_CheckBox");
    BlackWhiteCheck = Named(new QCheckBox, "BlackWhiteCheck");
    DPI_Combo = Named(new QComboBox, "DPI_Combo");
    DPI_Combo->addItems({"250", "500", "1000"});
    // The list holds the addresses of the members, because the loop assigns the new labels to the
    // members themselves. Their texts come from Translate.
    for (QLabel **l : {&RasterPowerCaption, &RasterSpeedCaption, &RasterFreqCaption, &RasterFocusCaption,
                       &VektorPowerCaption, &VektorSpeedCaption, &VektorFreqCaption, &PassesCaption,
                       &VektorFocusCaption, &CopiesCaption, &KorrCaption, &SpoolSizeCaption, &DpiCaption})
        *l = new QLabel;

    RasterGroupBox = Named(new QGroupBox, "RasterGroupBox");
    auto *raster = new QGridLayout(RasterGroupBox);
    raster->addWidget(DoRaster_CheckBox, 0, 0, 1, 3);
    AddRow(raster, RasterPowerCaption, Raster_PowerScrollBar, Raster_PowerLabel);
    AddRow(raster, RasterSpeedCaption, Raster_SpeedScrollBar, Raster_SpeedLabel);
    AddRow(raster, RasterFreqCaption, RasterFreqEdit);
    AddRow(raster, RasterFocusCaption, EditRasterFocusKorr);
    AddRow(raster, DpiCaption, DPI_Combo);
    VektorGroupBox = Named(new QGroupBox, "VektorGroupBox");
    auto *vector = new QGridLayout(VektorGroupBox);
    vector->addWidget(DoVektor_CheckBox, 0, 0, 1, 3);
    AddRow(vector, VektorPowerCaption, Vektor_PowerScrollBar, Vektor_PowerLabel);
    AddRow(vector, VektorSpeedCaption, Vektor_SpeedScrollBar, Vektor_SpeedLabel);
    AddRow(vector, VektorFreqCaption, VektorFreqEdit);
    AddRow(vector, VektorFocusCaption, EditVectorFocusKorr);
    AddRow(vector, PassesCaption, EditAnzDurch);
    OptionGroupBox = Named(new QGroupBox, "OptionGroupBox");
    auto *opt = new QGridLayout(OptionGroupBox);
    opt->addWidget(Do_AutoFocus_CheckBox, 0, 0, 1, 2);
    opt->addWidget(BlackWhiteCheck, 1, 0, 1, 2);
    AddRow(opt, KorrCaption, KorrEdit);
    AddRow(opt, SpoolSizeCaption, SpoolSizeEdit);
    CopiesGroupBox = Named(new QGroupBox, "CopiesGroupBox");
    auto *copies = new QGridLayout(CopiesGroupBox);
    AddRow(copies, CopiesCaption, NoOfCopiesEdit);
    // The group stays hidden, yet its edit takes part in DisplayMatSet and ReadMatSet, so the
    // number of copies passes through the dialog unchanged.
    CopiesGroupBox->hide();

    auto *content = new QGridLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(top, 0, 0, 1, 2);
    content->addWidget(RasterGroupBox, 1, 0);
    content->addWidget(VektorGroupBox, 1, 1);
    content->addWidget(OptionGroupBox, 2, 0, 1, 2);
    content->addWidget(CopiesGroupBox, 3, 0, 1, 2);
    Translate();
}

// Searches the program folder again on each call, so a file created meanwhile is found. The result
// can be empty when there is no such file; SaveButtonClick handles that case by building the path
// itself.
QString TLaserparameter::SetsFile() const
{
    return FindFileIgnoringCase(QDir(m_options.DirProgram).filePath(QStringLiteral("laserpara.ini")));
}

// Refills the list from the sets file without touching the parameter controls.
void TLaserparameter::UpdateComboBox()
{
    const IniFile ini(SetsFile());
    LaserMat_ComboBox->clear();
    LaserMat_ComboBox->addItems(ListLaserParameterSets(ini));
    LaserMat_ComboBox->setCurrentIndex(LaserMat_ComboBox->count() > 0 ? 0 : -1);
    // Selecting the first entry has put its name into the edit line. The working set's name
    // replaces it, as that set may come from the job and need not be in the file.
    LaserMat_ComboBox->setEditText(m_working.Name);
}

void TLaserparameter::DisplayMatSet()
{
    const TLaserParameterSet &s = m_working;
    // Values outside a bar's range show at its nearest end.
    Raster_PowerScrollBar->setValue(s.RasterPower);
    Raster_SpeedScrollBar->setValue(s.RasterSpeed);
    Vektor_PowerScrollBar->setValue(s.VectorPower);
    Vektor_SpeedScrollBar->setValue(s.VectorSpeed);
    // The labels are set by hand because a bar emits valueChanged only on a change. A new bar
    // already stands at 1, so a set with power 1 would otherwise leave its label empty.
    for (auto [bar, label] : {std::pair{Raster_PowerScrollBar, Raster_PowerLabel},
                              std::pair{Raster_SpeedScrollBar, Raster_SpeedLabel},
                              std::pair{Vektor_PowerScrollBar, Vektor_PowerLabel},
                              std::pair{Vektor_SpeedScrollBar, Vektor_SpeedLabel}})
        label->setText(QString::number(bar->value()));
    RasterFreqEdit->setText(QString::number(s.RasterFrequency));
    VektorFreqEdit->setText(QString::number(s.VectorFrequency));
    EditAnzDurch->setText(QString::number(s.Passes));
    // The set holds the focus corrections in units a hundred times finer than the edits show: 1200
    // appears as 12, and ReadMatSet multiplies it by 100 again.
    EditRasterFocusKorr->setText(QString::number(s.RasterFocusCorrection / 100));
    EditVectorFocusKorr->setText(QString::number(s.VectorFocusCorrection / 100));
    DoRaster_CheckBox->setChecked(s.RasterOn);
    DoVektor_CheckBox->setChecked(s.VectorOn);
    Do_AutoFocus_CheckBox->setChecked(s.AutoFocus);
    BlackWhiteCheck->setChecked(s.ColorMode == 0);
    NoOfCopiesEdit->setText(QString::number(s.Copies));
    KorrEdit->setText(QString::number(s.PowerCorrection));
    SpoolSizeEdit->setText(QString::number(s.SpoolSize));
}

// Builds the set in a copy, so m_working stays as it was whatever the outcome. The first field
// that fails its check is reported, focused and selected, and the result is empty; callers then
// just stop without a message of their own.
std::optional<TLaserParameterSet> TLaserparameter::ReadMatSet()
{
    // The fields without a control keep the working set's values.
    TLaserParameterSet s = m_working;
    // The text in the edit line counts, not the selected entry, so a set can be saved under a new
    // name by typing it.
    s.Name = LaserMat_ComboBox->currentText();
    s.RasterPower = Raster_PowerScrollBar->value();
    s.RasterSpeed = Raster_SpeedScrollBar->value();
    s.VectorPower = Vektor_PowerScrollBar->value();
    s.VectorSpeed = Vektor_SpeedScrollBar->value();
    // Accepts a whole number within min and max, with blanks around it allowed. An empty field or
    // "12.5" fails the conversion, and 3000000000 converts but fails the 32-bit limit.
    const auto integer = [](QLineEdit *e, std::int64_t min, std::int64_t max) -> std::optional<std::int64_t> {
        bool ok = false;
        const qlonglong v = e->text().trimmed().toLongLong(&ok);
        if (!ok || v < min || v > max)
            return std::nullopt;
        return v;
    };
    constexpr std::int64_t i32min = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t i32max = std::numeric_limits<std::int32_t>::max();
    struct Field {
        QLineEdit *edit;
        std::int64_t min, max;
    };
    // Each range is that of the member the value goes into. The focus limits are divided by 100 to
    // leave room for the later multiplication: the largest entry, 21474836, becomes 2147483600,
    // which still fits 32 bits.
    const Field fields[] = {{RasterFreqEdit, i32min, i32max},          {VektorFreqEdit, i32min, i32max},
                            {EditAnzDurch, i32min, i32max},            {EditRasterFocusKorr, i32min / 100, i32max / 100},
                            {EditVectorFocusKorr, i32min / 100, i32max / 100}, {NoOfCopiesEdit, -32768, 32767},
                            {KorrEdit, 0, 255},                         {SpoolSizeEdit, i32min, i32max}};
    // v runs parallel to fields: v[3] is the raster focus correction because EditRasterFocusKorr
    // is the fourth row. A row inserted or moved there means changing the indexes below as well.
    std::array<std::int64_t, std::size(fields)> v{};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        const std::optional<std::int64_t> value = integer(fields[i].edit, fields[i].min, fields[i].max);
        if (!value) {
            ShowError(MessageText(1));
            fields[i].edit->setFocus();
            fields[i].edit->selectAll();
            return std::nullopt;
        }
        v[i] = *value;
    }
    // The range checks above ensure that these narrowing casts lose nothing.
    s.RasterFrequency = std::int32_t(v[0]);
    s.VectorFrequency = std::int32_t(v[1]);
    s.Passes = std::int32_t(v[2]);
    s.RasterFocusCorrection = std::int32_t(v[3] * 100);
    s.VectorFocusCorrection = std::int32_t(v[4] * 100);
    s.Copies = std::int16_t(v[5]);
    s.PowerCorrection = std::uint8_t(v[6]);
    s.SpoolSize = std::int32_t(v[7]);
    s.RasterOn = DoRaster_CheckBox->isChecked();
    s.VectorOn = DoVektor_CheckBox->isChecked();
    s.AutoFocus = Do_AutoFocus_CheckBox->isChecked();
    // Any mode other than 0 shows as unchecked and is stored as 1.
    s.ColorMode = BlackWhiteCheck->isChecked() ? 0 : 1;
    return s;
}

// Takes the parameters of the current job as the working set; without a job the previous working
// set is shown again.
void TLaserparameter::LoadFromOptions()
{
    if (CurrentJob)
        m_working = CurrentJob->LaserParameters;
    UpdateComboBox();
    LaserMat_ComboBox->setEditText(m_working.Name);
    DisplayMatSet();
}

// Loads the chosen set afresh from the file and shows it, dropping edits not yet saved. The job
// itself changes only in StoreToOptions.
void TLaserparameter::LaserMat_ComboBoxSelect()
{
    const int index = LaserMat_ComboBox->currentIndex();
    if (index < 0)
        return;
    const IniFile ini(SetsFile());
    // The job's own parameters serve as the fallback for loading, or the working set when no job
    // is open.
    const TLaserParameterSet fallback = CurrentJob ? CurrentJob->LaserParameters : m_working;
    m_working = LoadLaserParameterSet(ini, LaserMat_ComboBox->itemText(index), fallback);
    DisplayMatSet();
}

// Saves what the controls show under the name in the box. Invalid input, a refused overwrite or a
// write error ends it early, with m_working and the list unchanged.
void TLaserparameter::SaveButtonClick()
{
    const std::optional<TLaserParameterSet> set = ReadMatSet();
    if (!set)
        return;
    try {
        // When no file is found under any spelling, the plain lower-case name in the program
        // folder is used, so the first save has a path to write to.
        IniFile ini(SetsFile().isEmpty() ? QDir(m_options.DirProgram).filePath(QStringLiteral("laserpara.ini"))
                                         : SetsFile());
        if (FindLaserParameterSet(ini, set->Name) > 0
            && ShowMessage({m_store.GetText(93150), m_store.GetText(93151), MessageIcon::Question,
                            MessageButton::Yes | MessageButton::No})
                   != MessageButton::Yes)
            return;
        SaveLaserParameterSet(ini, *set);
    } catch (const IniWriteError &e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    ShowMessage({m_store.GetText(93152), m_store.GetText(93151), MessageIcon::Information, MessageButton::Ok});
    // This must come before UpdateComboBox, which writes m_working.Name into the edit line;
    // otherwise the old name would replace the one just saved.
    m_working = *set;
    UpdateComboBox();
}

// Deletes without asking first, then makes the standard set the working set and shows it. On a
// write error the working set and the controls stay as they were.
void TLaserparameter::DeleteButtonClick()
{
    // The set named in the box goes; "Standard" never does.
    const QString name = LaserMat_ComboBox->currentText();
    // The comparison is exact, including case.
    if (name == QLatin1String(StandardLaserParameterSetName)) {
        ShowMessage({m_store.GetText(93153), m_store.GetText(93154), MessageIcon::Warning, MessageButton::Ok});
        return;
    }
    try {
        IniFile ini(SetsFile());
        DeleteLaserParameterSet(ini, name);
        const TLaserParameterSet fallback = CurrentJob ? CurrentJob->LaserParameters : m_working;
        m_working = LoadLaserParameterSet(ini, QLatin1String(StandardLaserParameterSetName), fallback);
    } catch (const IniWriteError &e) {
        ShowError(QString::fromStdString(e.what()));
        return;
    }
    UpdateComboBox();
    DisplayMatSet();
    ShowMessage({m_store.GetText(93155), m_store.GetText(93154), MessageIcon::Information, MessageButton::Ok});
}

// Puts the edited set into the current job, not into m_options. False means that a field was
// invalid and nothing was stored; without a job, valid input gives true and is not kept.
bool TLaserparameter::StoreToOptions()
{
    const std::optional<TLaserParameterSet> set = ReadMatSet();
    if (!set)
        return false;
    if (!CurrentJob)
        return true;
    TBMJob &job = *CurrentJob;
    job.LaserParameters = *set;
    // When this holds, the objects follow the new values without a question. Otherwise the user
    // decides, and No leaves only the objects alone: the job already has the new set and the
    // result is still true.
    bool apply = AllObjectsUsePlateParameters(job);
    if (!apply)
        apply = ShowMessage({m_store.GetText(93156), m_store.GetText(93157), MessageIcon::Error,
                             MessageButton::Yes | MessageButton::No})
                == MessageButton::Yes;
    if (apply) {
        const auto &objects = job.Objects();
        // Starts at 1, so object 0 keeps its values. The objects take only the vector speed and
        // power; the other parameters are held by the job alone.
        for (std::size_t i = 1; i < objects.size(); ++i) {
            objects[i]->EngraveParams.SPEED = set->VectorSpeed;
            objects[i]->EngraveParams.BGDEPTH = set->VectorPower;
        }
    }
    return true;
}

// Sets every caption from the language store, in the constructor and again through the callback
// given to m_translation. The raster and vector groups share the texts for power, frequency and
// focus but have separate ones for speed.
void TLaserparameter::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(this, m_store.GetText(93160));
    SetCaption(MaterialLabel, m_store.GetText(93161));
    SetCaption(SaveButton, m_store.GetText(93162));
    SetCaption(DeleteButton, m_store.GetText(93163));
    SetCaption(RasterGroupBox, m_store.GetText(93164));
    SetCaption(VektorGroupBox, m_store.GetText(93165));
    SetCaption(OptionGroupBox, m_store.GetText(93166));
    SetCaption(DoRaster_CheckBox, m_store.GetText(93167));
    SetCaption(DoVektor_CheckBox, m_store.GetText(93168));
    SetCaption(Do_AutoFocus_CheckBox, m_store.GetText(93169));
    SetCaption(BlackWhiteCheck, m_store.GetText(93170));
    SetCaption(RasterPowerCaption, m_store.GetText(93171));
    SetCaption(VektorPowerCaption, m_store.GetText(93171));
    SetCaption(RasterSpeedCaption, m_store.GetText(93172));
    SetCaption(VektorSpeedCaption, m_store.GetText(93173));
    SetCaption(RasterFreqCaption, m_store.GetText(93174));
    SetCaption(VektorFreqCaption, m_store.GetText(93174));
    SetCaption(RasterFocusCaption, m_store.GetText(93175));
    SetCaption(VektorFocusCaption, m_store.GetText(93175));
    SetCaption(PassesCaption, m_store.GetText(93176));
    SetCaption(KorrCaption, m_store.GetText(93177));
    SetCaption(SpoolSizeCaption, m_store.GetText(93178));
    SetCaption(CopiesCaption, m_store.GetText(93179));
    SetCaption(DpiCaption, m_store.GetText(93180));
    SetCaption(CopiesGroupBox, m_store.GetText(93181));
}

} // namespace lx
