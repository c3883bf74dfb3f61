/*
 * Builds and runs the plate dialog: size, border and drawing area on one tab, customer, material,
 * comments and background picture on the other. The widgets are a view of m_values:
 * LoadFromOptions fills it from the job and the options and shows it, GatherValues reads the
 * widgets back, and StoreToOptions checks the fields and applies them to the job. Margin mode,
 * material choice and picture go into m_values from their own handlers, so GatherValues leaves
 * them out. While the boxes are filled by code, m_filling keeps the material handlers from acting.
 */
#include "shell/plate_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "i18n/user_file_message.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "platform/user_picture_read.h"
#include "settings/color_choice_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "shell/file_dialog_service.h"
#include "shell/later_services.h"

namespace lx {

namespace {

// A field for short numbers, at most 90 pixels wide; longer texts use NamedEdit directly.
QLineEdit *Edit(const char *name)
{
    auto *e = NamedEdit(name);
    e->setMaximumWidth(90);
    return e;
}

QRadioButton *Radio(const char *name)
{
    return Named(new QRadioButton, name);
}

// Label slots of the dialog's captions.
enum LabelSlot {
    // Indexes into m_labels. LSlotCount must stay last, because the constructor makes that many
    // labels, and a new slot needs a place in a layout and a text in Translate.
    LWidth, LHeight, LRadius, LStroke, LAllowance, LColor, LLeft, LRight, LTop, LBottom, LEqual, LWidthPct,
    LHeightPct, LCustomer, LDate, LMaterial, LComments, LAlpha, LSlotCount
};

// Groups: dimensions, border, drawing area, background picture.
enum GroupSlot { GSize, GBorder, GArea, GBackground };

// The QPointer turns null when the dialog is deleted, for instance along with its parent, so
// PlateDialog then makes a new one instead of returning a dead object.
QPointer<TPlateDialog> &Instance()
{
    static QPointer<TPlateDialog> dialog;
    return dialog;
}

} // namespace

// The parent counts only on the call that makes the dialog; later calls return the existing one
// whatever they pass. Without a parent the active window takes that part.
TPlateDialog &PlateDialog(QWidget *parent)
{
    if (!Instance())
        Instance() = new TPlateDialog(LanguagePropertyDialog(), parent ? parent : QApplication::activeWindow());
    return *Instance();
}

// Makes the widgets with empty captions, lays them out, connects them and lets Translate write the
// texts. The field values stay empty until LoadFromOptions is called.
TPlateDialog::TPlateDialog(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , PageControl(Named(new QTabWidget, "PageControl1"))
    , BreiteEdit(Edit("BreiteEdit"))
    , HoeheEdit(Edit("HoeheEdit"))
    , RectRadioButton(Radio("RectRadioButton"))
    , ElliRadioButton(Radio("ElliRadioButton"))
    , UmrandungsRadiusEdit(Edit("UmrandungsRadiusEdit"))
    , BorderCutToolSizeEdit(Edit("BorderCutToolSizeEdit"))
    , BorderAllowanceEdit(Edit("BorderAllowanceEdit"))
    , UmrandungCheck(NamedCheck("UmrandungCheck", QString()))
    , UseBorderToolCorrCheckBox(NamedCheck("UseBorderToolCorrCheckBox", QString()))
    , BorderLineColorPreview(new TColorPanel("BorderLineColorPreview"))
    , ChangeBorderLineColorButton(Named(new QPushButton(QStringLiteral(">>")), "ChangeBorderLineColorButton"))
    , EqualRadioButton(Radio("EqualRadioButton"))
    , AbsoluteRadioButton(Radio("AbsoluteRadioButton"))
    , PercentRadioButton(Radio("PercentRadioButton"))
    , MarginNotebook(Named(new QStackedWidget, "MarginNotebook"))
    , LeftEdit(Edit("LeftEdit"))
    , RightEdit(Edit("RightEdit"))
    , Topedit(Edit("Topedit"))
    , Bottomedit(Edit("Bottomedit"))
    , EqualMarginEdit(Edit("EqualMarginEdit"))
    , WidthPercentEdit(Edit("WidthPercentEdit"))
    , HeightPercentEdit(Edit("HeightPercentEdit"))
    , CustomNameEdit(NamedEdit("CustomNameEdit"))
    , DateEdit(NamedEdit("DateEdit"))
    , MaterialTypeComboBox(Named(new QComboBox, "MaterialTypeComboBox"))
    , MaterialColorComboBox(Named(new QComboBox, "MaterialColorComboBox"))
    , MaterialCommentLabel(NamedLabel("MaterialCommentLabel", QString()))
    , CommentMemo(Named(new QPlainTextEdit, "CommentMemo"))
    , UseBackgroundPicCheck(NamedCheck("UseBackgroundPicCheck", QString()))
    , LoadBackgroundPicButton(Named(new QPushButton, "LoadBackgroundPicButton"))
    , AlphaTrackBar(Named(new QSlider(Qt::Horizontal), "AlphaTrackBar"))
    , ShowCommentHintCheckBox(NamedCheck("ShowCommentHintCheckBox", QString()))
    , m_store(store)
    , m_translation(store, TranslationSlot::PlateDialog, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PlateDialog"));
    // Made before any row, since the row helper below uses the label of its slot at once.
    for (int i = 0; i < LSlotCount; ++i)
        m_labels[i] = new QLabel;
    // Units made here are remembered, so ShowValues can rename them to the unit in use. A field
    // whose unit is fixed gets a plain label instead.
    const auto unit = [this] {
        auto *l = new QLabel(QStringLiteral("mm"));
        m_unitLabels << l;
        return l;
    };
    // The buddy makes the shortcut letter in a caption move the focus to its field. Rows without a
    // unit pass null.
    const auto row = [this](QGridLayout *g, int slot, QWidget *field, QWidget *unitLabel) {
        m_labels[slot]->setBuddy(field);
        AddRow(g, m_labels[slot], field, unitLabel);
    };

    // "&Format"
    auto *format = new QWidget;
    auto *formatLayout = new QGridLayout(format);
    m_groups[GSize] = NamedGroup("DimensionLabel", QString());
    auto *size = new QGridLayout(m_groups[GSize]);
    row(size, LWidth, BreiteEdit, unit());
    row(size, LHeight, HoeheEdit, unit());
    size->setRowStretch(2, 1);

    m_groups[GBorder] = NamedGroup("BorderLabel", QString());
    auto *border = new QGridLayout(m_groups[GBorder]);
    auto *shape = new QHBoxLayout;
    shape->addWidget(RectRadioButton);
    shape->addWidget(ElliRadioButton);
    shape->addStretch();
    border->addLayout(shape, 0, 0, 1, 3);
    // Radius and stroke width carry a fixed "mm" that is not in m_unitLabels, so it stays when the
    // other fields change to another unit.
    row(border, LRadius, UmrandungsRadiusEdit, new QLabel(QStringLiteral("mm")));
    row(border, LStroke, BorderCutToolSizeEdit, new QLabel(QStringLiteral("mm")));
    row(border, LAllowance, BorderAllowanceEdit, unit());
    auto *colorRow = new QHBoxLayout;
    BorderLineColorPreview->setFixedSize(40, 20);
    ChangeBorderLineColorButton->setFixedWidth(36);
    colorRow->addWidget(BorderLineColorPreview);
    colorRow->addWidget(ChangeBorderLineColorButton);
    colorRow->addStretch();
    // Adding at rowCount() opens a new row, which raises the count by one; the field then goes to
    // rowCount() - 1 to land beside its label. With four rows present, the label goes to row 4,
    // the count becomes 5, and 5 - 1 is row 4 again.
    border->addWidget(m_labels[LColor], border->rowCount(), 0);
    border->addLayout(colorRow, border->rowCount() - 1, 1, 1, 2);
    border->addWidget(UmrandungCheck, border->rowCount(), 0, 1, 3);
    border->addWidget(UseBorderToolCorrCheckBox, border->rowCount(), 0, 1, 3);

    m_groups[GArea] = NamedGroup("FrameLabel", QString());
    auto *area = new QVBoxLayout(m_groups[GArea]);
    auto *modes = new QHBoxLayout;
    modes->addWidget(EqualRadioButton);
    modes->addWidget(AbsoluteRadioButton);
    modes->addWidget(PercentRadioButton);
    modes->addStretch();
    // The button ids are the margin modes themselves, so the click handler can store the id
    // without a table.
    auto *modeGroup = new QButtonGroup(this);
    modeGroup->addButton(AbsoluteRadioButton, MarginMode::Absolute);
    modeGroup->addButton(EqualRadioButton, MarginMode::Equal);
    modeGroup->addButton(PercentRadioButton, MarginMode::Percent);
    area->addLayout(modes);
    auto *absolutePage = Named(new QWidget, "AbsoluteSettings");
    auto *absolute = new QGridLayout(absolutePage);
    row(absolute, LLeft, LeftEdit, unit());
    row(absolute, LRight, RightEdit, unit());
    row(absolute, LTop, Topedit, unit());
    row(absolute, LBottom, Bottomedit, unit());
    auto *equalPage = Named(new QWidget, "EqualSettings");
    auto *equal = new QGridLayout(equalPage);
    row(equal, LEqual, EqualMarginEdit, unit());
    equal->setRowStretch(1, 1);
    auto *percentPage = Named(new QWidget, "PercentSettings");
    auto *percent = new QGridLayout(percentPage);
    row(percent, LWidthPct, WidthPercentEdit, new QLabel(QStringLiteral("%")));
    row(percent, LHeightPct, HeightPercentEdit, new QLabel(QStringLiteral("%")));
    percent->setRowStretch(2, 1);
    // This order, absolute, equal, percent, is the one ShowMarginPage relies on for its page
    // numbers 0, 1 and 2.
    MarginNotebook->addWidget(absolutePage);
    MarginNotebook->addWidget(equalPage);
    MarginNotebook->addWidget(percentPage);
    area->addWidget(MarginNotebook);

    formatLayout->addWidget(m_groups[GSize], 0, 0);
    formatLayout->addWidget(m_groups[GArea], 1, 0);
    formatLayout->addWidget(m_groups[GBorder], 0, 1, 2, 1);
    formatLayout->setRowStretch(2, 1);

    // "&Kommentare"
    auto *comments = new QWidget;
    auto *c = new QGridLayout(comments);
    row(c, LCustomer, CustomNameEdit, nullptr);
    row(c, LDate, DateEdit, nullptr);
    row(c, LMaterial, MaterialTypeComboBox, nullptr);
    c->addWidget(MaterialColorComboBox, c->rowCount(), 1);
    MaterialCommentLabel->setWordWrap(true);
    c->addWidget(MaterialCommentLabel, c->rowCount(), 1);
    m_labels[LComments]->setBuddy(CommentMemo);
    // Top alignment keeps the caption level with the first line of the memo, which is taller than
    // one line.
    c->addWidget(m_labels[LComments], c->rowCount(), 0, Qt::AlignTop);
    c->addWidget(CommentMemo, c->rowCount() - 1, 1);
    m_groups[GBackground] = NamedGroup("BackgroundPicLabel", QString());
    auto *background = new QGridLayout(m_groups[GBackground]);
    background->addWidget(UseBackgroundPicCheck, 0, 0, 1, 2);
    background->addWidget(LoadBackgroundPicButton, 1, 0);
    background->addWidget(m_labels[LAlpha], 2, 0);
    // The full range of an 8-bit alpha value; the slider's position is stored in Alpha unchanged.
    AlphaTrackBar->setRange(0, 255);
    AlphaTrackBar->setTickInterval(10);
    AlphaTrackBar->setTickPosition(QSlider::TicksBelow);
    background->addWidget(AlphaTrackBar, 2, 1);
    c->addWidget(m_groups[GBackground], c->rowCount(), 0, 1, 2);
    MaterialTypeComboBox->setMinimumWidth(220);
    CustomNameEdit->setMaximumWidth(16777215);
    DateEdit->setMaximumWidth(16777215);

    PageControl->addTab(format, QString());
    PageControl->addTab(comments, QString());
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl);
    content->addWidget(ShowCommentHintCheckBox);

    // idClicked comes only from the user's clicks, not from setChecked, so ShowMarginPage can set
    // the buttons without calling itself again.
    connect(modeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_values.Mode = id;
        ShowMarginPage();
    });
    connect(ChangeBorderLineColorButton, &QPushButton::clicked, this, [this] { ChangeBorderLineColorButtonClick(); });
    connect(LoadBackgroundPicButton, &QPushButton::clicked, this, [this] { LoadBackgroundPicButtonClick(); });
    connect(MaterialTypeComboBox, &QComboBox::activated, this, [this](int i) { MaterialTypeComboBoxChange(i); });
    connect(MaterialColorComboBox, &QComboBox::activated, this, [this](int i) { MaterialColorComboBoxChange(i); });
    // Comes last because it writes to the labels, groups and tabs made above.
    Translate();
}

// Runs at the end of the constructor and again through m_translation. It sets captions only: the
// unit names come from ShowValues and the translated last material entry from ShowMaterialLists.
void TPlateDialog::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(5501));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
    PageControl->setTabText(0, t(5502));
    PageControl->setTabText(1, t(5504));
    m_groups[GSize]->setTitle(t(5505));
    m_labels[LWidth]->setText(t(5506));
    m_labels[LHeight]->setText(t(5507));
    m_groups[GArea]->setTitle(t(5510));
    m_labels[LLeft]->setText(t(5511));
    m_labels[LRight]->setText(t(5512));
    m_labels[LTop]->setText(t(5515));
    m_labels[LBottom]->setText(t(5525));
    RectRadioButton->setText(t(5516));
    ElliRadioButton->setText(t(5517));
    m_groups[GBorder]->setTitle(t(5518));
    UmrandungCheck->setText(t(5519));
    m_labels[LCustomer]->setText(t(5520));
    m_labels[LDate]->setText(t(5521));
    m_labels[LMaterial]->setText(t(5522));
    m_labels[LComments]->setText(t(5523));
    EqualRadioButton->setText(t(5526));
    PercentRadioButton->setText(t(5527));
    m_labels[LEqual]->setText(t(5528));
    m_labels[LWidthPct]->setText(t(5529));
    m_labels[LHeightPct]->setText(t(5530));
    AbsoluteRadioButton->setText(t(5535));
    ShowCommentHintCheckBox->setText(t(5536));
    ShowCommentHintCheckBox->setToolTip(t(5537));
    m_labels[LColor]->setText(t(5538));
    m_labels[LColor]->setToolTip(t(5539));
    m_labels[LStroke]->setText(t(5540));
    m_labels[LStroke]->setToolTip(t(5541));
    m_labels[LRadius]->setText(t(93501));
    m_labels[LAllowance]->setText(t(93502));
    UseBorderToolCorrCheckBox->setText(t(93503));
    m_groups[GBackground]->setTitle(t(27900));
    m_labels[LAlpha]->setText(t(27903));
    LoadBackgroundPicButton->setText(t(27904));
    // This caption also holds the picture's name, so it is put together separately and can be
    // renewed alone after a picture is loaded.
    ShowBackgroundCaption();
}

void TPlateDialog::ShowBackgroundCaption()
{
    // "Keines" is the name a job without a picture carries.
    const QString &name = m_values.BackgroundName;
    const bool named = !name.isEmpty() && name != QLatin1String("Keines");
    // The name stands between two texts of the language file: with plate.bmp loaded the caption is
    // text 27901, " (plate.bmp) ", then text 27902. Without a name a single space joins the two.
    UseBackgroundPicCheck->setText(m_store.GetText(27901)
                                   + (named ? QStringLiteral(" (") + name + QStringLiteral(") ") : QStringLiteral(" "))
                                   + m_store.GetText(27902));
}

// Opens on the first tab and returns true for OK. It neither loads nor stores: the caller's values
// must be in the widgets already, through LoadFromOptions.
bool TPlateDialog::Execute()
{
    PageControl->setCurrentIndex(0);
    return exec() == QDialog::Accepted;
}

// The one place that ties a field to its edit. ShowValues and GatherValues walk through the fields
// below Count and use the result unchecked, so a new field needs a case here; null is left for
// Count.
QLineEdit *TPlateDialog::FieldEdit(PlateField field) const
{
    switch (field) {
    case PlateField::Width: return BreiteEdit;
    case PlateField::Height: return HoeheEdit;
    case PlateField::Left: return LeftEdit;
    case PlateField::Right: return RightEdit;
    case PlateField::Top: return Topedit;
    case PlateField::Bottom: return Bottomedit;
    case PlateField::Equal: return EqualMarginEdit;
    case PlateField::WidthPercent: return WidthPercentEdit;
    case PlateField::HeightPercent: return HeightPercentEdit;
    case PlateField::Radius: return UmrandungsRadiusEdit;
    case PlateField::StrokeWidth: return BorderCutToolSizeEdit;
    case PlateField::Allowance: return BorderAllowanceEdit;
    default: return nullptr;
    }
}

// Without a job or options, the values and widgets stay as they were. Otherwise the last values go
// in as an argument and are replaced only when the call has returned. A refused material file is
// reported, and the rest is shown all the same.
void TPlateDialog::LoadFromOptions()
{
    if (!CurrentJob || !ProgramOptions)
        return;
    const TMaterialDatabase db(MaterialProgramDir(*ProgramOptions));
    m_values = OpenPlateSettings(*CurrentJob, *ProgramOptions, db, &m_values);
    if (!m_values.Lists.Refused.isEmpty())
        ShowError(RefusedMaterialFileMessage(m_values.Lists.Refused));
    ShowValues();
}

// Writes m_values to the widgets and changes nothing in m_values itself. m_filling is set for the
// whole run, so that refilling the boxes cannot be taken for a choice by the user.
void TPlateDialog::ShowValues()
{
    m_filling = true;
    const TPlateDialogValues &v = m_values;
    for (QLabel *l : m_unitLabels)
        l->setText(v.Unit.name);
    for (int f = 0; f < int(PlateField::Count); ++f)
        FieldEdit(PlateField(f))->setText(v.Fields[f]);
    // Qt does not let the checked button of an exclusive pair be unchecked. Exclusivity is lifted
    // for a moment so that both can be off when neither Rectangle nor Ellipse is set; otherwise
    // the shape shown last would remain checked.
    RectRadioButton->setAutoExclusive(false);
    ElliRadioButton->setAutoExclusive(false);
    RectRadioButton->setChecked(v.Rectangle);
    ElliRadioButton->setChecked(v.Ellipse);
    RectRadioButton->setAutoExclusive(true);
    ElliRadioButton->setAutoExclusive(true);
    UmrandungCheck->setChecked(v.EngraveBorder);
    UseBorderToolCorrCheckBox->setChecked(v.ToolCorrection);
    BorderLineColorPreview->SetColor(v.BorderColor);
    CustomNameEdit->setText(v.Customer);
    DateEdit->setText(v.Date);
    CommentMemo->setPlainText(v.Memo.join(QLatin1Char('\n')));
    UseBackgroundPicCheck->setChecked(v.UseBackground);
    AlphaTrackBar->setValue(v.Alpha);
    ShowBackgroundCaption();
    ShowMarginPage();
    ShowMaterialLists();
    m_filling = false;
}

// Brings the three buttons and the visible page in line with m_values.Mode. Checking the matching
// button releases the others, since they share an exclusive group. A mode that is neither absolute
// nor equal shows the percent page.
void TPlateDialog::ShowMarginPage()
{
    EqualRadioButton->setChecked(m_values.Mode == MarginMode::Equal);
    AbsoluteRadioButton->setChecked(m_values.Mode == MarginMode::Absolute);
    PercentRadioButton->setChecked(m_values.Mode == MarginMode::Percent);
    MarginNotebook->setCurrentIndex(m_values.Mode == MarginMode::Absolute ? 0
                                    : m_values.Mode == MarginMode::Equal  ? 1
                                                                          : 2);
}

// Refills both boxes, the material comment and the hint check box from m_values. It does not set
// m_filling, so each caller has to do that around the call.
void TPlateDialog::ShowMaterialLists()
{
    const TMaterialLists &l = m_values.Lists;
    MaterialTypeComboBox->clear();
    MaterialTypeComboBox->addItems(l.Materials);
    // The list ends with the order-costing entry, in the user's language.
    if (!l.Materials.isEmpty())
        MaterialTypeComboBox->setItemText(int(l.Materials.size()) - 1, m_store.GetText(93512));
    // Set explicitly, because filling an empty box makes Qt select its first entry; an index of -1
    // leaves nothing selected.
    MaterialTypeComboBox->setCurrentIndex(l.MaterialIndex);
    MaterialColorComboBox->clear();
    MaterialColorComboBox->addItems(l.Colors);
    MaterialColorComboBox->setCurrentIndex(l.ColorIndex);
    MaterialCommentLabel->setText(m_values.Comment);
    ShowCommentHintCheckBox->setChecked(m_values.ShowHint);
}

// Copies the widgets to m_values as they stand. Number fields are taken as text without a check,
// which is left to FirstInvalidPlateField, so half-typed numbers can be gathered too.
void TPlateDialog::GatherValues()
{
    TPlateDialogValues &v = m_values;
    for (int f = 0; f < int(PlateField::Count); ++f)
        v.Fields[f] = FieldEdit(PlateField(f))->text();
    v.Rectangle = RectRadioButton->isChecked();
    v.Ellipse = ElliRadioButton->isChecked();
    v.EngraveBorder = UmrandungCheck->isChecked();
    v.ToolCorrection = UseBorderToolCorrCheckBox->isChecked();
    v.BorderColor = BorderLineColorPreview->Color();
    v.Customer = CustomNameEdit->text();
    v.Date = DateEdit->text();
    const QString memo = CommentMemo->toPlainText();
    // Splitting an empty text would give a list with one empty line, so an empty memo is stored as
    // no lines at all. "a\nb" becomes two lines, which ShowValues joins again in the same way.
    v.Memo = memo.isEmpty() ? QStringList() : memo.split(QLatin1Char('\n'));
    v.ShowHint = ShowCommentHintCheckBox->isChecked();
    v.UseBackground = UseBackgroundPicCheck->isChecked();
    v.Alpha = AlphaTrackBar->value();
}

// Returns false at the first invalid field, before anything is applied, so the job and the options
// keep their old values. A refused material file is only reported and still counts as stored. A
// job and options must exist when this is called.
bool TPlateDialog::StoreToOptions()
{
    GatherValues();
    const PlateField bad = FirstInvalidPlateField(m_values);
    // Count stands for "no invalid field" here.
    if (bad != PlateField::Count) {
        QLineEdit *edit = FieldEdit(bad);
        // The limits depend on the unit in use, so the message names the range for the numbers the
        // user sees.
        const TPlateFieldRange range = PlateFieldRange(bad, m_values.Unit);
        ShowError(FieldValueError(FieldNameOf(edit), edit->text(), range.Format, range.Min, range.Max));
        PageControl->setCurrentIndex(0);
        // A margin field may lie on a page that is not showing, so its mode is selected before the
        // focus goes there: Bottom leads to the absolute page, Equal to the equal one,
        // WidthPercent to the percent one. This relies on the enum keeping the margin fields
        // together, from Left to Bottom, then Equal, then the percentages.
        if (bad >= PlateField::Left && bad <= PlateField::HeightPercent) {
            m_values.Mode = bad <= PlateField::Bottom ? MarginMode::Absolute
                            : bad == PlateField::Equal ? MarginMode::Equal
                                                       : MarginMode::Percent;
            ShowMarginPage();
        }
        edit->setFocus();
        // With the text selected, the next key typed replaces the wrong entry.
        edit->selectAll();
        return false;
    }
    const TMaterialDatabase db(MaterialProgramDir(*ProgramOptions));
    QString refused;
    ApplyPlateSettings(m_values, *CurrentJob, *ProgramOptions, db, {&SheetMatrix, Marker.get()}, &refused);
    if (!refused.isEmpty())
        ShowError(RefusedMaterialFileMessage(refused));
    return true;
}

void TPlateDialog::ChangeBorderLineColorButtonClick()
{
    // The colour dialog keeps the colour last chosen in it.
    static std::int32_t lastChosen = 0;
    if (const auto chosen = ChooseColor(lastChosen, this))
        lastChosen = *chosen;
    BorderLineColorPreview->SetColor(lastChosen);
}

// Reads a picture chosen by the user into m_values; the job does not get it before StoreToOptions.
// Cancelling, or a file that cannot be read, leaves the earlier picture and its name in place. The
// check box for using the picture is not changed.
void TPlateDialog::LoadBackgroundPicButtonClick()
{
    TFileDialogRequest request;
    request.Name = QStringLiteral("ImportOpenDialog");
    request.Filter = QStringLiteral("Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg");
    request.InitialFolder = ProgramOptions ? ProgramOptions->DirGraphics : QString();
    const TFileDialogAnswer answer = FileDialogs().Run(request);
    if (!answer.Accepted || answer.FileName.isEmpty())
        return;
    // 256 MiB, or 268,435,456 bytes. The same limit goes to the reader and to the refusal text, so
    // the message agrees with the check.
    constexpr qint64 kMaxPictureBytes = 256ll * 1024 * 1024;
    TUserFileRead refusal;
    QImage picture = ReadUserPicture(answer.FileName, kMaxPictureBytes, true, &refusal);
    if (picture.isNull()) {
        ShowError(refusal ? MessageText(5) + QStringLiteral("\n\n") + answer.FileName
                          : UserFileRefusalText(answer.FileName, refusal, kMaxPictureBytes));
        return;
    }
    // Brought to one format with an alpha channel, whatever the file's own pixel layout was.
    m_values.Background = picture.convertToFormat(QImage::Format_ARGB32);
    // Only the file name is kept, without its folder, cut to 255 characters; it is the name the
    // caption shows.
    m_values.BackgroundName = QFileInfo(answer.FileName).fileName().left(255);
    m_values.BackgroundLoaded = true;
    ShowBackgroundCaption();
}

void TPlateDialog::MaterialTypeComboBoxChange(int index)
{
    if (m_filling || !ProgramOptions)
        return;
    // Takes over what the user has entered before the choice is applied. ShowMaterialLists writes
    // the hint check box back from m_values, so a click on it could otherwise be lost.
    GatherValues();
    ChoosePlateMaterial(m_values, index, TMaterialDatabase(MaterialProgramDir(*ProgramOptions)));
    if (!m_values.Lists.Refused.isEmpty())
        ShowError(RefusedMaterialFileMessage(m_values.Lists.Refused));
    // Set while the boxes are cleared and refilled, so the two material handlers return at their
    // first test.
    m_filling = true;
    ShowMaterialLists();
    m_filling = false;
}

// Works like the choice of a material: gather, apply the colour to m_values, then show the lists
// again, since the choice may change the comment and the selection along with it.
void TPlateDialog::MaterialColorComboBoxChange(int index)
{
    if (m_filling || !ProgramOptions)
        return;
    GatherValues();
    ChoosePlateColor(m_values, index, TMaterialDatabase(MaterialProgramDir(*ProgramOptions)));
    m_filling = true;
    ShowMaterialLists();
    m_filling = false;
}

} // namespace lx
