/*
 * Edits a barcode or dot-matrix text object in a modal dialog, working on a copy until OK
 * succeeds. Execute fills m_work, m_unit and m_options, derives m_state from them and lets Pull
 * write that state to the controls. A change of type or encoding runs Push, ApplyBarcodeType and
 * Pull, so the state decides what is enabled and visible and the controls only mirror it. OK runs
 * Push and StoreBarcodeDialog, and only an accepted dialog copies the result back to the caller's
 * object and the program options.
 */
#include "editor/properties/barcode_properties_dialog.h"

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

#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/paint_canvas.h"
#include "render/truetype_font_list.h"
#include "settings/dialog_controls_widget.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

namespace L = BarcodeListText;

constexpr int DataMatrixSquares[] = {10, 12, 14, 16, 18, 20, 22, 24, 26, 32, 36, 40,
                                     44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
constexpr int DataMatrixRectangles[][2] = {{8, 18}, {8, 32}, {12, 26}, {12, 36}, {16, 36}, {16, 48}};
// 24 squares and 6 rectangles make 30, which must equal the number of size texts Translate loads
// behind the automatic entry. Adding a size to one side alone stops the build here.
static_assert(std::size(DataMatrixSquares) + std::size(DataMatrixRectangles) == L::DataMatrixSizeCount);

// The box adjusts its width to its contents because its texts arrive later, from Translate or
// Execute, and can change length with the language.
QComboBox *List(const char *name)
{
    auto *box = Named(new QComboBox, name);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Without the automatic background fill the label would show its parent's background, and the
// Window colour set by Paint would stay invisible.
QLabel *Swatch(const char *name)
{
    auto *l = Named(new QLabel, name);
    l->setAutoFillBackground(true);
    l->setFrameShape(QFrame::Box);
    l->setFixedSize(48, 20);
    return l;
}

// Refills a list with texts, keeping its selection.
void Refill(QComboBox *box, const QStringList &texts)
{
    // The selection is kept by position, not by text, so it survives a change of language. The
    // index has to be read before clear(), which resets it to -1. A box that had no selection, as
    // on the first fill, gets -1 again, and so does one whose new list is too short. The blocker
    // keeps listeners from seeing the states in between.
    const int index = box->currentIndex();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(texts);
    box->setCurrentIndex(index < box->count() ? index : -1);
}

// Red goes into the lowest byte and blue into the third: red 255, green 128, blue 0 gives 255 +
// 128 * 256 = 33023, or 0x0080FF. QRgb has red and blue the other way round, so the two must not
// be mixed.
TColor FromQColor(const QColor &c)
{
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Only the Window role changes in a copy of the label's palette; the frame and the other roles
// keep their colours.
void Paint(QLabel *swatch, TColor colour)
{
    QPalette p = swatch->palette();
    p.setColor(QPalette::Window, ColorFromRGB(colour));
    swatch->setPalette(p);
}

} // namespace

// Controls are built here without captions or list entries; Translate supplies those at the end,
// so it may run only once every control exists. Groups that appear for some barcode types only get
// a widget of their own, which lets Pull hide them as a unit.
TZintModuleSettings::TZintModuleSettings(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("ZintModuleSettings"));
    auto *layout = new QVBoxLayout(this);

    auto *typeRow = new QHBoxLayout;
    BarcodeTypeLabel = NamedLabel("BarcodeTypeLabel", {});
    BarcodeTypeComboBox = List("BarcodeTypeComboBox");
    BarcodeTypeComboBox->setMaxVisibleItems(20);
    BarcodeTypeLabel->setBuddy(BarcodeTypeComboBox);
    typeRow->addWidget(BarcodeTypeLabel);
    typeRow->addWidget(BarcodeTypeComboBox, 1);
    layout->addLayout(typeRow);

    // The barcode's panel: options and human-readable text.
    BarcodeOptionsPanel = Named(new QWidget, "BarcodeOptionsPanel");
    auto *panel = new QVBoxLayout(BarcodeOptionsPanel);
    // Without margins the group boxes inside this panel line up with the ones placed directly in
    // the dialog's layout.
    panel->setContentsMargins(0, 0, 0, 0);
    OptionsGroupBox = NamedGroup("OptionsGroupBox", {});
    auto *options = new QGridLayout(OptionsGroupBox);
    auto *sizes = new QGridLayout;
    BarCodePixelSizeEdit = LabelledEdit("BarCodePixelSizeEdit", {});
    ModulWidthEdit = LabelledEdit("ModulWidthEdit", {});
    sizes->addWidget(EditLabel(BarCodePixelSizeEdit), 0, 0);
    sizes->addWidget(BarCodePixelSizeEdit, 0, 1);
    sizes->addWidget(EditLabel(ModulWidthEdit), 1, 0);
    sizes->addWidget(ModulWidthEdit, 1, 1);
    // The empty third row takes up spare height, so the two size fields stay at the top beside the
    // taller encoding group.
    sizes->setRowStretch(2, 1);
    options->addLayout(sizes, 0, 0);

    EncodingGroupBox = NamedGroup("EncodingGroupBox", {});
    auto *encoding = new QVBoxLayout(EncodingGroupBox);
    StandardRadioButton = Named(new QRadioButton, "StandardRadioButton");
    GS1RadioButton = Named(new QRadioButton, "GS1RadioButton");
    HIBCRadioButton = Named(new QRadioButton, "HIBCRadioButton");
    SubsetCRadioButton = Named(new QRadioButton, "SubsetCRadioButton");
    // The four buttons share one parent and so exclude each other. clicked comes from the user and
    // not from setChecked, so Pull can set them without starting another round of
    // BarcodeTypeChanged.
    for (QRadioButton *b : {StandardRadioButton, GS1RadioButton, HIBCRadioButton, SubsetCRadioButton}) {
        encoding->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { BarcodeTypeChanged(); });
    }
    options->addWidget(EncodingGroupBox, 0, 1);

    ExtrasGroupBox = NamedGroup("ExtrasGroupBox", {});
    auto *extras = new QGridLayout(ExtrasGroupBox);
    // The check box sits in a panel of its own so that it can disappear while the rest of the
    // extras group stays.
    CheckSumPanel = Named(new QWidget, "CheckSumPanel");
    auto *checkSum = new QHBoxLayout(CheckSumPanel);
    checkSum->setContentsMargins(0, 0, 0, 0);
    CalcCheckSumCheckBox = NamedCheck("CalcCheckSumCheckBox", {});
    checkSum->addWidget(CalcCheckSumCheckBox);
    extras->addWidget(CheckSumPanel, 0, 0, 1, 2);
    // Label and list share this panel, so one setVisible call in Pull hides both.
    HeightPropPanel = Named(new QWidget, "HeightPropPanel");
    auto *height = new QHBoxLayout(HeightPropPanel);
    height->setContentsMargins(0, 0, 0, 0);
    HeightPropLabel = NamedLabel("HeightPropLabel", {});
    HeightPropComboBox = List("HeightPropComboBox");
    HeightPropLabel->setBuddy(HeightPropComboBox);
    height->addWidget(HeightPropLabel);
    height->addWidget(HeightPropComboBox, 1);
    extras->addWidget(HeightPropPanel, 1, 0, 1, 2);
    ECILabel = NamedLabel("ECILabel", {});
    ECIComboBox = List("ECIComboBox");
    ECILabel->setBuddy(ECIComboBox);
    AddRow(extras, ECILabel, ECIComboBox);
    options->addWidget(ExtrasGroupBox, 1, 0, 1, 2);

    ExtrasQRCodeGroupBox = NamedGroup("ExtrasQRCodeGroupBox", {});
    auto *qr = new QGridLayout(ExtrasQRCodeGroupBox);
    QRSizeRadioButton = Named(new QRadioButton, "QRSizeRadioButton");
    QRLevelRadioButton = Named(new QRadioButton, "QRLevelRadioButton");
    QRSizeComboBox = List("QRSizeComboBox");
    QRLevelComboBox = List("QRLevelComboBox");
    // These two buttons have a different parent from the encoding buttons and form a separate
    // exclusive pair: they say whether the size or the level list counts. Push stores that as
    // QRChoice 0 or 1.
    AddRow(qr, QRSizeRadioButton, QRSizeComboBox);
    AddRow(qr, QRLevelRadioButton, QRLevelComboBox);
    options->addWidget(ExtrasQRCodeGroupBox, 2, 0, 1, 2);

    DataMatrixGroupBox = NamedGroup("DataMatrixGroupBox", {});
    auto *dm = new QGridLayout(DataMatrixGroupBox);
    DataMatrixSizeLabel = NamedLabel("DataMatrixSizeLabel", {});
    DataMatrixSizeComboBox = List("DataMatrixSizeComboBox");
    DataMatrixSizeLabel->setBuddy(DataMatrixSizeComboBox);
    AddRow(dm, DataMatrixSizeLabel, DataMatrixSizeComboBox);
    options->addWidget(DataMatrixGroupBox, 3, 0, 1, 2);
    panel->addWidget(OptionsGroupBox);

    KlartextGroupBox = NamedGroup("KlartextGroupBox", {});
    auto *klartext = new QGridLayout(KlartextGroupBox);
    ShowBarCodeTextCheck = NamedCheck("ShowBarCodeTextCheck", {});
    ViewCheckSumCheckBox = NamedCheck("ViewCheckSumCheckBox", {});
    klartext->addWidget(ShowBarCodeTextCheck, 0, 0, 1, 2);
    klartext->addWidget(ViewCheckSumCheckBox, 1, 0, 1, 2);
    FontLabel = NamedLabel("FontLabel", {});
    FontComboBox = List("FontComboBox");
    FontLabel->setBuddy(FontComboBox);
    AddRow(klartext, FontLabel, FontComboBox);
    FontSizeEdit = LabelledEdit("FontSizeEdit", {});
    AddEditRow(klartext, FontSizeEdit);
    // This field has no row in the dialog. Pull writes the distance into it and Push reads it
    // back, so the value passes through with the others.
    KlartextDistanceEdit = Named(new QLineEdit, "KlartextDistanceEdit");
    KlartextDistanceEdit->hide();
    panel->addWidget(KlartextGroupBox);
    layout->addWidget(BarcodeOptionsPanel);

    // The dot-matrix text's panel.
    KlarTextFontPanel = NamedGroup("KlarTextFontPanel", {});
    auto *dots = new QGridLayout(KlarTextFontPanel);
    DotSizeEdit = LabelledEdit("DotSizeEdit", {});
    LetterDistanceEdit = LabelledEdit("LetterDistanceEdit", {});
    RasterSizeEdit = LabelledEdit("RasterSizeEdit", {});
    AddEditRow(dots, DotSizeEdit);
    AddEditRow(dots, LetterDistanceEdit);
    AddEditRow(dots, RasterSizeEdit);
    DotShapeLabel = NamedLabel("DotShapeLabel", {});
    DotShapeComboBox = List("DotShapeComboBox");
    DotShapeLabel->setBuddy(DotShapeComboBox);
    AddRow(dots, DotShapeLabel, DotShapeComboBox);
    layout->addWidget(KlarTextFontPanel);

    ColorGroupBox = NamedGroup("ColorGroupBox", {});
    auto *colours = new QGridLayout(ColorGroupBox);
    FGColorLabel = NamedLabel("FGColorLabel", {});
    BGColorLabel = NamedLabel("BGColorLabel", {});
    FGColorPreview = Swatch("FGColorPreview");
    BGColorPreview = Swatch("BGColorPreview");
    ChangeFGButton = Named(new QPushButton, "ChangeFGButton");
    ChangeBGColorButton = Named(new QPushButton, "ChangeBGColorButton");
    AddRow(colours, FGColorLabel, FGColorPreview, ChangeFGButton);
    AddRow(colours, BGColorLabel, BGColorPreview, ChangeBGColorButton);
    colours->setColumnStretch(3, 1);
    layout->addWidget(ColorGroupBox);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    OKButton = Named(new QPushButton, "OKButton");
    OKButton->setDefault(true);
    CancelButton = Named(new QPushButton, "CancelButton");
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // The window keeps to the layout's size hint and cannot be resized by hand, so it can follow
    // the groups that Pull shows and hides.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated is sent only when the user picks an entry, even the one already current;
    // setCurrentIndex in Pull and Refill does not send it.
    connect(BarcodeTypeComboBox, &QComboBox::activated, this, [this] { BarcodeTypeChanged(); });
    // A ratio picked by hand replaces the one kept in the state. Loading the list in Pull does not
    // send activated and so leaves the kept ratio alone.
    connect(HeightPropComboBox, &QComboBox::activated, this, [this] { m_state.KeptHeightRatio.reset(); });
    connect(ChangeFGButton, &QPushButton::clicked, this, [this] { ChangeFGButtonClick(); });
    connect(ChangeBGColorButton, &QPushButton::clicked, this, [this] { ChangeBGColorButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The callback captures this, so the dialog owns the registration and the two end together.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::ZintModuleSettings,
                                                                  [this] { Translate(); });
    Translate();
}

TZintModuleSettings::~TZintModuleSettings() = default;

// Can run again on a live dialog: captions are simply overwritten and Refill keeps each list's
// selection by position. The order of entries in each list must therefore be the same in every
// language.
void TZintModuleSettings::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    // Reads consecutive text numbers: with first = n and count 4 it returns the texts n to n + 3,
    // so the store must hold them without gaps and in list order.
    const auto texts = [&t](int first, int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list << t(first + i);
        return list;
    };
    setWindowTitle(t(28700));
    SetCaption(BarcodeTypeLabel, t(28701));
    SetCaption(OptionsGroupBox, t(28702));
    SetCaption(BarCodePixelSizeEdit, t(28703));
    SetCaption(ModulWidthEdit, t(28704));
    SetCaption(EncodingGroupBox, t(28705));
    SetCaption(StandardRadioButton, t(28706));
    SetCaption(GS1RadioButton, t(28707));
    SetCaption(HIBCRadioButton, t(28708));
    SetCaption(SubsetCRadioButton, t(28709));
    SetCaption(DataMatrixGroupBox, t(28710));
    SetCaption(DataMatrixSizeLabel, t(28711));
    SetCaption(QRSizeRadioButton, t(28711));
    SetCaption(QRLevelRadioButton, t(28712));
    SetCaption(ColorGroupBox, t(28713));
    SetCaption(BGColorLabel, t(28714));
    SetCaption(FGColorLabel, t(28715));
    SetCaption(KlartextGroupBox, t(28716));
    SetCaption(ShowBarCodeTextCheck, t(28717));
    SetCaption(FontLabel, t(28718));
    SetCaption(FontSizeEdit, t(28719));
    SetCaption(CalcCheckSumCheckBox, t(28720));
    SetCaption(ViewCheckSumCheckBox, t(28721));
    SetCaption(HeightPropLabel, t(28722));
    SetCaption(ECILabel, t(28723));
    SetCaption(DotSizeEdit, t(28724));
    SetCaption(LetterDistanceEdit, t(28725));
    SetCaption(RasterSizeEdit, t(28726));
    SetCaption(DotShapeLabel, t(28727));
    SetCaption(ExtrasGroupBox, t(28730));
    SetCaption(ExtrasQRCodeGroupBox, t(28731));
    SetCaption(ChangeFGButton, t(28732));
    SetCaption(ChangeBGColorButton, t(28732));
    // The group is headed with the name of its own entry in the type list, so both read the same.
    SetCaption(KlarTextFontPanel, t(BarcodeTypeEntries()[BarcodeEntry::MatrixFont].Text));
    SetCaption(OKButton, t(178));
    SetCaption(CancelButton, t(179));

    QStringList types;
    // The list follows BarcodeTypeEntries without sorting or skipping, since Push stores the list
    // index directly as the state's Entry.
    for (const TBarcodeTypeEntry &e : BarcodeTypeEntries())
        types << t(e.Text);
    Refill(BarcodeTypeComboBox, types);
    Refill(DotShapeComboBox, {t(L::DotCircle), t(L::DotSquare)});
    Refill(QRLevelComboBox, texts(L::QRLevelFirst, 4));
    // The automatic entry takes index 0 and moves the sizes up by one, so index 3 is the third
    // size. Push also turns a missing selection into 0, which then means automatic.
    Refill(QRSizeComboBox, QStringList{t(L::Automatic)} + texts(L::QRSizeFirst, L::QRSizeCount));
    Refill(DataMatrixSizeComboBox,
           QStringList{t(L::Automatic)} + texts(L::DataMatrixSizeFirst, L::DataMatrixSizeCount));
    QStringList ratios{t(L::HeightAuto)};
    // Starting at 1 makes the index equal to the ratio, so index 3 reads "3x" and index 0 remains
    // the automatic height. HeightRatioCount includes that first entry.
    for (int i = 1; i < L::HeightRatioCount; ++i)
        ratios << QStringLiteral("%1x").arg(i);
    Refill(HeightPropComboBox, ratios);
    // One text per element of EciValues, starting with the entry for none, so a list index can
    // serve as an index into that array.
    Refill(ECIComboBox, texts(L::EciNone, int(EciValues.size())));
}

// Returns true only after OK; on cancel neither the object nor the program options have changed,
// because all edits went to m_work, m_state and m_options.
bool TZintModuleSettings::Execute(TBMObject &object)
{
    m_work = object;
    // The unit is fixed once per call, so the texts shown, the check on OK and the bounds in the
    // error message all use the same one.
    m_unit = CurrentLengthUnit();
    // Reset first because the dialog is reused: without program options the defaults apply, not
    // values left from the previous call.
    m_options = {};
    if (ProgramOptions)
        m_options = {ProgramOptions->ViewBarcodeChecksum, ProgramOptions->KlartextDistance};
    {
        // The list is rebuilt on every call. It has to be complete before Pull, which looks up the
        // object's font in it.
        const QSignalBlocker block(FontComboBox);
        FontComboBox->clear();
        FontComboBox->addItems(TrueTypeFontList());
    }
    if (DotShapeComboBox->currentIndex() < 0)
        DotShapeComboBox->setCurrentIndex(0);
    // The work copy, unit and options must be set before this line, since the state is derived
    // from all three.
    m_state = BarcodeDialogStateOf(m_work, m_options, m_unit);
    Pull();
    if (exec() != QDialog::Accepted)
        return false;
    // accept() is reached only after StoreBarcodeDialog reported no bad field, so m_work holds the
    // complete result here.
    object = m_work;
    if (ProgramOptions) {
        ProgramOptions->ViewBarcodeChecksum = m_options.ViewChecksum;
        ProgramOptions->KlartextDistance = m_options.KlartextDistance;
    }
    return true;
}

// Maps a field reported by StoreBarcodeDialog to its edit. RasterSize leaves the switch for the
// final return, so every path yields an edit and the caller needs no null check.
QLineEdit *TZintModuleSettings::Edit(BarcodeLengthField field) const
{
    using F = BarcodeLengthField;
    switch (field) {
    case F::ModuleSize: return BarCodePixelSizeEdit;
    case F::ModuleWidth: return ModulWidthEdit;
    case F::FontSize: return FontSizeEdit;
    case F::DotSize: return DotSizeEdit;
    case F::LetterDistance: return LetterDistanceEdit;
    case F::RasterSize: break;
    }
    return RasterSizeEdit;
}

// Reads the controls into the state. Colours, the enabled and visible flags and the kept height
// ratio are not touched: the colour buttons write their values straight to the state, and the
// others have no input to read.
void TZintModuleSettings::Push()
{
    TBarcodeDialogState &s = m_state;
    s.Entry = BarcodeTypeComboBox->currentIndex();
    // None is a real case: Pull leaves all four buttons cleared when the state has no encoding
    // selected.
    s.Radio = StandardRadioButton->isChecked() ? EncodingRadio::Standard
              : GS1RadioButton->isChecked()    ? EncodingRadio::GS1
              : HIBCRadioButton->isChecked()   ? EncodingRadio::HIBC
              : SubsetCRadioButton->isChecked() ? EncodingRadio::SubsetC
                                                : EncodingRadio::None;
    s.CheckDigit = CalcCheckSumCheckBox->isChecked();
    s.QRChoice = QRLevelRadioButton->isChecked() ? 1 : 0;
    // A list without a selection reports -1; max turns that into the first entry, so these members
    // never become negative.
    s.QRSize = std::max(0, QRSizeComboBox->currentIndex());
    s.QRLevel = std::max(0, QRLevelComboBox->currentIndex());
    s.DataMatrixSize = std::max(0, DataMatrixSizeComboBox->currentIndex());
    s.DotShape = std::max(0, DotShapeComboBox->currentIndex());
    s.HeightRatio = std::max(0, HeightPropComboBox->currentIndex());
    s.EciEntry = std::max(0, ECIComboBox->currentIndex());
    s.ShowText = ShowBarCodeTextCheck->isChecked();
    s.ViewChecksum = ViewCheckSumCheckBox->isChecked();
    s.KlartextDistance = KlartextDistanceEdit->text();
    // A font the system lacks shows no entry and stays unless one is picked.
    if (FontComboBox->currentIndex() >= 0)
        s.FontListText = FontComboBox->currentText();
    // Sizes are taken as typed, even when half finished. A value that cannot be stored is reported
    // on OK.
    s.ModuleSizeText = BarCodePixelSizeEdit->text();
    s.ModuleWidthText = ModulWidthEdit->text();
    s.FontSizeText = FontSizeEdit->text();
    s.DotSizeText = DotSizeEdit->text();
    s.LetterDistanceText = LetterDistanceEdit->text();
    s.RasterSizeText = RasterSizeEdit->text();
}

// Writes the whole state to the controls, then fits the window to the groups left visible. Push is
// its counterpart: an input added to one usually has to be added to the other, or edits get lost
// on the next change of type.
void TZintModuleSettings::Pull()
{
    const TBarcodeDialogState &s = m_state;
    // While this is set BarcodeTypeChanged returns at once. Otherwise a signal in the middle of
    // loading could push half-filled controls back into the state that s refers to.
    m_pulling = true;
    BarcodeTypeComboBox->setCurrentIndex(s.Entry);
    // Exclusive buttons cannot all be cleared while they are exclusive.
    const std::pair<QRadioButton *, EncodingRadio> radios[] = {{StandardRadioButton, EncodingRadio::Standard},
                                                               {GS1RadioButton, EncodingRadio::GS1},
                                                               {HIBCRadioButton, EncodingRadio::HIBC},
                                                               {SubsetCRadioButton, EncodingRadio::SubsetC}};
    for (const auto &[button, radio] : radios)
        button->setAutoExclusive(false);
    // With Radio at None every comparison is false and all four buttons end up cleared.
    for (const auto &[button, radio] : radios)
        button->setChecked(s.Radio == radio);
    // Exclusivity has to return after the buttons are set, or a later click would leave two of
    // them checked.
    for (const auto &[button, radio] : radios)
        button->setAutoExclusive(true);
    StandardRadioButton->setEnabled(s.StandardEnabled);
    GS1RadioButton->setEnabled(s.GS1Enabled);
    HIBCRadioButton->setEnabled(s.HIBCEnabled);
    SubsetCRadioButton->setEnabled(s.SubsetCEnabled);
    CalcCheckSumCheckBox->setChecked(s.CheckDigit);
    (s.QRChoice == 1 ? QRLevelRadioButton : QRSizeRadioButton)->setChecked(true);
    QRSizeComboBox->setCurrentIndex(s.QRSize);
    QRLevelComboBox->setCurrentIndex(s.QRLevel);
    DataMatrixSizeComboBox->setCurrentIndex(s.DataMatrixSize);
    DotShapeComboBox->setCurrentIndex(s.DotShape);
    HeightPropComboBox->setCurrentIndex(s.HeightRatio);
    ECIComboBox->setCurrentIndex(s.EciEntry);
    ShowBarCodeTextCheck->setChecked(s.ShowText);
    ViewCheckSumCheckBox->setChecked(s.ViewChecksum);
    KlartextDistanceEdit->setText(s.KlartextDistance);
    // The lookup compares the whole name without regard to case. An unknown font gives -1 and
    // clears the selection, whereupon Push leaves FontListText as it is and the object keeps its
    // font name.
    if (!s.FontListText.isEmpty())
        FontComboBox->setCurrentIndex(FontComboBox->findText(s.FontListText, Qt::MatchFixedString));
    BarCodePixelSizeEdit->setText(s.ModuleSizeText);
    ModulWidthEdit->setText(s.ModuleWidthText);
    ModulWidthEdit->setEnabled(s.ModuleWidthEnabled);
    FontSizeEdit->setText(s.FontSizeText);
    DotSizeEdit->setText(s.DotSizeText);
    LetterDistanceEdit->setText(s.LetterDistanceText);
    RasterSizeEdit->setText(s.RasterSizeText);
    Paint(FGColorPreview, s.BarColor);
    Paint(BGColorPreview, s.BackColor);

    // The extras, QR and Data Matrix groups lie inside this panel, so their own flags below show
    // an effect only while the panel is visible.
    BarcodeOptionsPanel->setVisible(s.BarcodePanelVisible);
    KlarTextFontPanel->setVisible(s.DotPanelVisible);
    ExtrasGroupBox->setVisible(s.ExtrasVisible);
    CheckSumPanel->setVisible(s.ChecksumVisible);
    HeightPropPanel->setVisible(s.HeightRatioVisible);
    ExtrasQRCodeGroupBox->setVisible(s.QRVisible);
    DataMatrixGroupBox->setVisible(s.DataMatrixVisible);
    // The window takes the size of the groups now shown (nested layouts
    // keep their old sizes until told).
    for (QLayout *l : findChildren<QLayout *>())
        l->invalidate();
    // The layout has to be recalculated before adjustSize, which would otherwise go by the size
    // hint from before the groups changed.
    layout()->activate();
    adjustSize();
    m_pulling = false;
}

// Serves the type list and the encoding buttons alike. Push comes first so that entries already
// typed reach the state before ApplyBarcodeType adapts it; without that, Pull would overwrite them
// with old values.
void TZintModuleSettings::BarcodeTypeChanged()
{
    if (m_pulling)
        return;
    Push();
    ApplyBarcodeType(m_state, m_work);
    Pull();
}

void TZintModuleSettings::ChangeFGButtonClick()
{
    // Cancelling the colour dialog returns an invalid colour, and the state then keeps the old
    // one. The choice goes directly into m_state because Push does not read the swatches.
    const QColor chosen = QColorDialog::getColor(ColorFromRGB(m_state.BarColor), this);
    if (chosen.isValid())
        m_state.BarColor = FromQColor(chosen);
    Paint(FGColorPreview, m_state.BarColor);
}

void TZintModuleSettings::ChangeBGColorButtonClick()
{
    // The same path as for the foreground: the state holds the colour and the swatch only displays
    // it.
    const QColor chosen = QColorDialog::getColor(ColorFromRGB(m_state.BackColor), this);
    if (chosen.isValid())
        m_state.BackColor = FromQColor(chosen);
    Paint(BGColorPreview, m_state.BackColor);
}

// Stores into the dialog's own copies and closes only if every field was accepted. After a bad
// field the caller's object is still untouched, whatever has been written to m_work by then.
void TZintModuleSettings::OKButtonClick()
{
    Push();
    if (const auto bad = StoreBarcodeDialog(m_state, m_work, m_options, m_unit)) {
        QLineEdit *edit = Edit(*bad);
        // The bounds are asked for in the current unit, so the limits in the message match the
        // numbers the user types.
        const TLengthBounds b = BarcodeLengthBounds(*bad, m_unit);
        ShowMessage({FieldValueError(FieldNameOf(edit), edit->text(), m_unit.format, b.Min, b.Max, m_store),
                     MessageText(51), MessageIcon::Error, MessageButton::Ok});
        edit->setFocus();
        // With the whole text selected, the next key typed replaces the rejected value.
        edit->selectAll();
        // Leaving without accept() keeps exec() in Execute running, so the user can correct the
        // field or cancel.
        return;
    }
    accept();
}

// The dialog is created on first use and shared by later callers, which is why Execute resets its
// working members each time. As a widget it needs a running QApplication and belongs to the GUI
// thread.
TZintModuleSettings &ZintModuleSettings()
{
    static TZintModuleSettings *dialog = nullptr;
    if (!dialog) {
        dialog = new TZintModuleSettings(nullptr);
        // If the dialog is deleted, the pointer is cleared and the next call builds a new one. A
        // reference obtained earlier is invalid from then on. The lambda captures nothing because
        // the pointer is static.
        QObject::connect(dialog, &QObject::destroyed, [] { dialog = nullptr; });
    }
    return *dialog;
}

} // namespace lx
