/*
 * Builds a ten-tab dialog that edits the default values held in TProgramOptionValues. The
 * constructor makes the pages, installs the leave checks and sets the captions; LoadFromOptions
 * copies the options into the controls. StoreToOptions parses the number fields before it writes
 * the first option, and accept calls AfterStore only if that store went through. Ranges are tested
 * when the user leaves a field, while StoreToOptions tests only that the texts convert. The font
 * of the text list is the exception: its button writes it straight into the options.
 */
#include "settings/object_defaults_dialog.h"

#include <QPushButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "platform/user_picture_read.h"
#include "settings/color_choice_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/number_field_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// The buttons are checkable by default, for use as toggles or in an exclusive group. Callers pass
// false for buttons that only start something, such as ">>" and "...". Auto-raise is off so that
// the frame stays visible and a pressed button can be told from a released one. The button is
// created without a parent and gets one when its layout is installed on a page.
QToolButton *SpeedButton(const char *name, const QString &text, bool checkable = true)
{
    auto *b = Named(new QToolButton, name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    return b;
}

// Tool buttons do not exclude each other by themselves, so they need this group. The owner deletes
// the group; the buttons stay with their own parents. The callers here drop the returned pointer,
// and CheckOnly finds the group again through the button.
QButtonGroup *Exclusive(QObject *owner, std::initializer_list<QAbstractButton *> buttons)
{
    auto *group = new QButtonGroup(owner);
    group->setExclusive(true);
    for (QAbstractButton *b : buttons)
        group->addButton(b);
    return group;
}

// A group whose buttons may all be up (a value without a control) keeps
// them so; Qt's exclusive groups refuse that, so the group is opened for the
// change.
void CheckOnly(QAbstractButton *button, bool on)
{
    // A button without a group, one to be pressed, or one that is already up takes the plain path
    // at the end. Only releasing the pressed button of a group needs the detour.
    if (QButtonGroup *group = button->group()) {
        if (!on && button->isChecked()) {
            // While the group is exclusive, setChecked(false) on its pressed button has no effect.
            // Without opening the group, an alignment whose bit is no longer set in the options
            // would still show as pressed. Exclusivity is restored right after, before the user
            // can press a second button.
            group->setExclusive(false);
            button->setChecked(false);
            group->setExclusive(true);
            return;
        }
    }
    button->setChecked(on);
}

QRadioButton *Radio(const char *name, const QString &text)
{
    return Named(new QRadioButton(text), name);
}

// Plain digits without group separators, because ReadFloatText refuses separators when a text is
// read back. The 64-bit parameter lets one function serve option values of different integer
// widths.
QString Whole(std::int64_t v)
{
    return QString::number(v);
}

// The percent of a fraction held by the options, in F.
QString Percent(double fraction, const TLengthUnit &u)
{
    // The number of decimals follows the current length unit although the value is a percentage.
    // With the format "0.00", 0.65 shows as 65.00 and StoreToOptions divides it by 100 again.
    // Digits beyond the format are gone after OK: 0.33333 shows as 33.33 and comes back as 0.3333.
    return FormatFloat(u.format, fraction * 100);
}

// Fields converted at OK; the first malformed one keeps the dialog open.
struct TReader {
    // The first field whose text did not convert, in the order of the calls and not of the tabs;
    // null as long as all of them converted. The pointer is not owned.
    QLineEdit *bad = nullptr;

    std::optional<double> Number(QLineEdit *e)
    {
        // A failure is noted and reading goes on, so the caller can read all its fields in a row
        // and look at bad once at the end.
        std::optional<double> v = ReadFloatText(e->text());
        if (!v && !bad)
            bad = e;
        return v;
    }
    std::int32_t Scaled(QLineEdit *e, double scale, std::int32_t old)
    {
        // old merely fills the place of a failed number so that the remaining reads can run. The
        // caller must test bad before it uses a result, as a returned old value looks like a typed
        // one.
        const std::optional<std::int32_t> v = ScaledFromText(e->text(), scale);
        if (!v && !bad)
            bad = e;
        return v.value_or(old);
    }
};

} // namespace

// The dialog works on options directly instead of on a copy, so options and store must outlive it.
// The callback given to m_translation runs Translate, which uses controls from all the pages; the
// body therefore creates them all before it calls Translate itself.
TStandardWin::TStandardWin(TProgramOptionValues &options, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::StandardWin, [this] { Translate(); })
{
    setObjectName(QStringLiteral("StandardWin"));
    PageControl1 = Named(new QTabWidget, "PageControl1");
    // Takes the member pointer by reference, so one call creates the page, stores it for the Build
    // method that lays it out later, and adds its tab. The German titles are starting texts.
    // Translate replaces them except for TabSheet1 and TabSheet3, which keep "Extras" and
    // "Barcode".
    const auto page = [this](QWidget *&p, const char *name, const QString &title) {
        p = Named(new QWidget, name);
        PageControl1->addTab(p, title);
    };
    page(Page1, "Page1", QStringLiteral("Schrifteinstellung"));
    page(Page2, "Page2", QStringLiteral("Textanpassung"));
    page(Page3, "Page3", QStringLiteral("Gravureigenschaft"));
    page(Page4, "Page4", QStringLiteral("Layout"));
    page(Page5, "Page5", QStringLiteral("Bohrungen"));
    page(Page6, "Page6", QStringLiteral("Sonstiges"));
    page(TabSheet1, "TabSheet1", QStringLiteral("Extras"));
    page(OutPutTabSheet, "OutPutTabSheet", QStringLiteral("Ausgabe"));
    page(TabSheet3, "TabSheet3", QStringLiteral("Barcode"));
    page(SpecPrinterTabSheet, "SpecPrinterTabSheet", QStringLiteral("Spezielle Druckereinstellungen"));
    // Ten tabs can be wider than the dialog's minimum width; the tab bar then scrolls instead of
    // forcing the dialog wider.
    PageControl1->setUsesScrollButtons(true);
    setMinimumWidth(900);

    // The pages must exist by now, since each Build method installs a layout on its page.
    // SetLeaveChecks comes after them because it attaches checks to line edits of the font page
    // and the layout page.
    BuildFontPage();
    BuildFittingPage();
    BuildEngravingPage();
    BuildLayoutPage();
    BuildDrillPage();
    BuildOtherPage();
    BuildExtrasPage();
    BuildOutputPage();
    BuildBarcodePage();
    BuildPrinterPage();
    SetLeaveChecks();

    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl1);
    // The two buttons are not created here but come with the base dialog; this dialog only gives
    // them object names of its own.
    OKButton->setObjectName(QStringLiteral("OKButton2"));
    CancelButton->setObjectName(QStringLiteral("CancelButton2"));

    // Has to come after the Build methods: it sets captions through member pointers that they
    // fill.
    Translate();
}

// Font page: typeface and style, sizes and distances, superscript and subscript, underline, fill
// lines and kerning. The pair TrueTypeSpeedButton and EngraveFontButton decides which list
// FontComboBox offers, and FillFontList hides the controls that apply to TrueType alone. Bold,
// italic and underline are independent toggles, so they are in no group.
void TStandardWin::BuildFontPage()
{
    TrueTypeSpeedButton = SpeedButton("TrueTypeSpeedButton", QStringLiteral("TT"));
    EngraveFontButton = SpeedButton("EngraveFontButton", QStringLiteral("G"));
    Exclusive(this, {TrueTypeSpeedButton, EngraveFontButton});
    BoldButton = SpeedButton("BoldButton", QStringLiteral("F"));
    ItalicButton = SpeedButton("ItalicButton", QStringLiteral("K"));
    UnderlineButton = SpeedButton("UnderlineButton", QStringLiteral("U"));
    TiefStelleButton = SpeedButton("TiefStelleButton", QStringLiteral("x₂"), false);
    HochStellenButton = SpeedButton("HochStellenButton", QStringLiteral("x²"), false);
    // One QFont is reused for the three buttons. Each attribute is switched off again before the
    // next is switched on, so that the italic button is not bold as well and the underline button
    // is neither bold nor italic.
    QFont f = BoldButton->font();
    f.setBold(true);
    BoldButton->setFont(f);
    f.setBold(false);
    f.setItalic(true);
    ItalicButton->setFont(f);
    f.setItalic(false);
    f.setUnderline(true);
    UnderlineButton->setFont(f);
    FontComboBox = Named(new QComboBox, "FontComboBox");
    FontComboBox->setMinimumWidth(220);
    // A label that serves as a canvas: ShowFontPreview draws a pixmap of the same 157 by 37 pixels
    // and sets it here, so the two sizes have to change together. The white palette with auto-fill
    // gives a white box even before the first preview is drawn.
    FontPreviewPaintBox = NamedLabel("FontPreviewPaintBox", QString());
    FontPreviewPaintBox->setFixedSize(157, 37);
    FontPreviewPaintBox->setFrameStyle(QFrame::Box);
    FontPreviewPaintBox->setAutoFillBackground(true);
    QPalette white = FontPreviewPaintBox->palette();
    white.setColor(QPalette::Window, Qt::white);
    FontPreviewPaintBox->setPalette(white);

    Label5 = NamedLabel("Label5", QStringLiteral("Schrifttyp:"));
    Label10 = NamedLabel("Label10", QStringLiteral("Schrift:"));
    Label9 = NamedLabel("Label9", QStringLiteral("Stil:"));
    GroupLabel1 = NamedGroup("GroupLabel1", QStringLiteral("Schriftart"));
    auto *g1 = new QGridLayout(GroupLabel1);
    auto *kind = new QHBoxLayout;
    kind->addWidget(TrueTypeSpeedButton);
    kind->addWidget(EngraveFontButton);
    kind->addStretch();
    g1->addWidget(Label5, 0, 0);
    g1->addLayout(kind, 0, 1);
    g1->addWidget(Label10, 1, 0);
    g1->addWidget(FontComboBox, 1, 1);
    g1->addWidget(FontPreviewPaintBox, 1, 2, 2, 1);
    auto *style = new QHBoxLayout;
    for (QToolButton *b : {BoldButton, ItalicButton, UnderlineButton, HochStellenButton, TiefStelleButton})
        style->addWidget(b);
    style->addStretch();
    g1->addWidget(Label9, 2, 0);
    g1->addLayout(style, 2, 1);

    Schrifthoehe = LabelledEdit("Schrifthoehe", QStringLiteral("Höh&e"));
    Zeileabstandedit = LabelledEdit("Zeileabstandedit", QStringLiteral("&Zeilenabstand (%)"));
    // Here the label is a control of its own, so it is tied to the edit by hand. The LabelledEdit
    // fields above bring a label along, which EditLabel returns.
    CharDistanceEdit = NamedEdit("CharDistanceEdit");
    Label4 = NamedLabel("Label4", QStringLiteral("Zeichenabstand (%)"));
    Label4->setBuddy(CharDistanceEdit);
    MassLabel1 = NamedLabel("MassLabel1", QStringLiteral("mm"));
    for (QLineEdit *e : {Schrifthoehe, Zeileabstandedit})
        e->setMaximumWidth(90);
    GroupLabel2 = NamedGroup("GroupLabel2", QStringLiteral("Größe und Abstände"));
    auto *g2 = new QGridLayout(GroupLabel2);
    AddEditRow(g2, Schrifthoehe, MassLabel1);
    AddEditRow(g2, Zeileabstandedit);
    AddRow(g2, Label4, CharDistanceEdit);

    // Superscript and subscript get groups of the same shape. The labels are passed as pointers to
    // the members, so the lambda fills the members themselves. Order matters: size label, its
    // percent sign, position label, its percent sign, note. Entry i of labels is created with name
    // i of labelNames, so both lists must be kept in step.
    const auto scriptGroup = [this](QGroupBox *&group, const char *name, const QString &title, QLineEdit *&size,
                                    const char *sizeName, QLineEdit *&pos, const char *posName,
                                    std::array<QLabel **, 5> labels, std::array<const char *, 5> labelNames) {
        group = NamedGroup(name, title);
        size = NamedEdit(sizeName);
        pos = NamedEdit(posName);
        *labels[0] = NamedLabel(labelNames[0], QStringLiteral("Größe:"));
        *labels[1] = NamedLabel(labelNames[1], QStringLiteral("%"));
        *labels[2] = NamedLabel(labelNames[2], QStringLiteral("Position:"));
        *labels[3] = NamedLabel(labelNames[3], QStringLiteral("%"));
        *labels[4] = NamedLabel(labelNames[4], QStringLiteral("bezogen auf die Schrifthöhe"));
        auto *g = new QGridLayout(group);
        AddRow(g, *labels[0], size, *labels[1]);
        AddRow(g, *labels[2], pos, *labels[3]);
        // The note goes below the two rows added before, across the three columns of label, field
        // and percent sign.
        g->addWidget(*labels[4], g->rowCount(), 0, 1, 3);
    };
    scriptGroup(GroupLabel3, "GroupLabel3", QStringLiteral("Hochgestellt"), UpCharSizeEdit, "UpCharSizeEdit",
                UpCharPosEdit, "UpCharPosEdit", {&Label19, &Label20, &Label23, &Label24, &Label25},
                {"Label19", "Label20", "Label23", "Label24", "Label25"});
    scriptGroup(GroupLabel4, "GroupLabel4", QStringLiteral("Tiefgestellt"), DownCharSizeEdit, "DownCharSizeEdit",
                DownCharPosEdit, "DownCharPosEdit", {&Label21, &Label22, &Label26, &Label27, &Label28},
                {"Label21", "Label22", "Label26", "Label27", "Label28"});

    UnderlinePosEdit = NamedEdit("UnderlinePosEdit");
    Label34 = NamedLabel("Label34", QStringLiteral("Position (%):"));
    GroupLabel12 = NamedGroup("GroupLabel12", QStringLiteral("Unterstreichung"));
    auto *g12 = new QGridLayout(GroupLabel12);
    AddRow(g12, Label34, UnderlinePosEdit);

    AnzFuellLinien = LabelledEdit("AnzFuellLinien", QStringLiteral("Fülllinien"));
    AnzFuellLinien->setMaximumWidth(90);
    // Hides the label alone. FillFontList later shows or hides the edit and its group together
    // with the font kind, but does not touch this label.
    EditLabel(AnzFuellLinien)->hide();
    GroupLabel8 = NamedGroup("GroupLabel8", QStringLiteral("Ludex© - Einstellungen"));
    auto *g8 = new QGridLayout(GroupLabel8);
    AddEditRow(g8, AnzFuellLinien);

    ManKerningCheckBox = NamedCheck("ManKerningCheckBox", QStringLiteral("Manuelles Kerning "));
    SelfKerningCheckBox = NamedCheck("SelfKerningCheckBox", QStringLiteral("Eigenes Kerning"));
    // Hidden, yet still part of the round trip: LoadFromOptions sets the box and StoreToOptions
    // reads it, so SelfKern passes through the dialog unchanged. Removing the control would mean
    // changing both methods.
    SelfKerningCheckBox->hide();
    GroupLabel18 = NamedGroup("GroupLabel18", QStringLiteral("Kerning"));
    auto *g18 = new QVBoxLayout(GroupLabel18);
    g18->addWidget(ManKerningCheckBox);
    g18->addWidget(SelfKerningCheckBox);

    auto *grid = new QGridLayout(Page1);
    grid->addWidget(GroupLabel1, 0, 0, 1, 2);
    grid->addWidget(GroupLabel2, 1, 0);
    grid->addWidget(GroupLabel8, 1, 1);
    grid->addWidget(GroupLabel3, 2, 0);
    grid->addWidget(GroupLabel4, 2, 1);
    grid->addWidget(GroupLabel12, 3, 0);
    grid->addWidget(GroupLabel18, 3, 1);
    // The empty row below the groups takes the spare height, so the groups stay together at the
    // top. The other pages with a grid do the same.
    grid->setRowStretch(4, 1);

    // Connected to clicked and not to toggled: FillFontList presses the button itself with
    // setChecked, which emits toggled but not clicked, so filling the list cannot start another
    // filling.
    connect(EngraveFontButton, &QToolButton::clicked, this, [this] {
        FillFontList(false, QString());
        // After a change of the font kind the old font is no guide, so the selection moves to the
        // first font, whichever entry FillFontList had left selected. An empty list gives -1, no
        // selection. Signals are no longer blocked here, so a changed text redraws the preview.
        FontComboBox->setCurrentIndex(FontComboBox->count() > 0 ? 0 : -1);
    });
    connect(TrueTypeSpeedButton, &QToolButton::clicked, this, [this] {
        FillFontList(true, QString());
        FontComboBox->setCurrentIndex(FontComboBox->count() > 0 ? 0 : -1);
    });
    // While the list is open, highlighted previews the entry under the cursor before it is chosen.
    // The second connection covers the entry that becomes current, by the user's choice or by
    // setCurrentIndex.
    connect(FontComboBox, &QComboBox::highlighted, this,
            [this](int index) { ShowFontPreview(FontComboBox->itemText(index)); });
    connect(FontComboBox, &QComboBox::currentTextChanged, this, [this](const QString &t) { ShowFontPreview(t); });
}

// Text fitting page. The buttons of the horizontal and vertical groups and TMProportionalCheckBox
// each stand for one bit of TextFrameFlags, which LoadFromOptions takes apart and StoreToOptions
// puts together again. The condensing buttons stand for a number instead, and the border widths
// are lengths in the current unit.
void TStandardWin::BuildFittingPage()
{
    XStretchButton = SpeedButton("XStretchButton", QStringLiteral("strecken"));
    XLimitButton = SpeedButton("XLimitButton", QStringLiteral("stauchen"));
    YStretchButton = SpeedButton("YStretchButton", QStringLiteral("strecken"));
    YLimitButton = SpeedButton("YLimitButton", QStringLiteral("stauchen"));
    LeftButton = SpeedButton("LeftButton", QStringLiteral("linksbündig"));
    XCenterButton = SpeedButton("XCenterButton", QStringLiteral("zentriert"));
    RightButton = SpeedButton("RightButton", QStringLiteral("rechtsbündig"));
    TopButton = SpeedButton("TopButton", QStringLiteral("oben bündig"));
    YCenterButton = SpeedButton("YCenterButton", QStringLiteral("zentriert"));
    BottomButton = SpeedButton("BottomButton", QStringLiteral("unten bündig"));
    // Each axis has its own group, so one horizontal and one vertical alignment can be pressed
    // together. The stretch and limit buttons are in no group: both may be pressed for the same
    // axis, or neither.
    Exclusive(this, {LeftButton, XCenterButton, RightButton});
    Exclusive(this, {TopButton, YCenterButton, BottomButton});
    TMProportionalCheckBox = NamedCheck("TMProportionalCheckBox", QStringLiteral("Proportional Stauchen"));
    Label8 = NamedLabel("Label8", QStringLiteral("Anpassen:"));
    Label30 = NamedLabel("Label30", QStringLiteral("Anpassen:"));
    Label11 = NamedLabel("Label11", QStringLiteral("Ausrichten:"));
    Label33 = NamedLabel("Label33", QStringLiteral("Ausrichten:"));

    GroupLabel5 = NamedGroup("GroupLabel5", QStringLiteral("Horizontal"));
    auto *g5 = new QGridLayout(GroupLabel5);
    g5->addWidget(Label8, 0, 0);
    g5->addWidget(XStretchButton, 0, 1);
    g5->addWidget(XLimitButton, 0, 2);
    g5->addWidget(Label11, 1, 0);
    g5->addWidget(LeftButton, 1, 1);
    g5->addWidget(XCenterButton, 1, 2);
    g5->addWidget(RightButton, 1, 3);
    g5->addWidget(TMProportionalCheckBox, 2, 0, 1, 4);
    GroupLabel6 = NamedGroup("GroupLabel6", QStringLiteral("Vertikal"));
    auto *g6 = new QGridLayout(GroupLabel6);
    g6->addWidget(Label30, 0, 0);
    g6->addWidget(YStretchButton, 0, 1);
    g6->addWidget(YLimitButton, 0, 2);
    g6->addWidget(Label33, 1, 0);
    g6->addWidget(TopButton, 1, 1);
    g6->addWidget(YCenterButton, 1, 2);
    g6->addWidget(BottomButton, 1, 3);

    IndSpeedButton = SpeedButton("IndSpeedButton", QStringLiteral("Ind."));
    AllEqSpeedButton = SpeedButton("AllEqSpeedButton", QStringLiteral("= Alle"));
    SizeEqSpeedButton = SpeedButton("SizeEqSpeedButton", QStringLiteral("= Größe"));
    // Condensing is stored as the position in this list: 0 for IndSpeedButton, 1 for
    // AllEqSpeedButton and 2 for SizeEqSpeedButton.
    Exclusive(this, {IndSpeedButton, AllEqSpeedButton, SizeEqSpeedButton});
    IdealWidthEdit = NamedEdit("IdealWidthEdit");
    Label29 = NamedLabel("Label29", QStringLiteral("Ideale Breite:"));
    Label14 = NamedLabel("Label14", QStringLiteral("%"));
    UseKerning = NamedCheck("UseKerning", QStringLiteral("Kerning verwenden"));
    GroupLabel10 = NamedGroup("GroupLabel10", QStringLiteral("Condensing"));
    auto *g10 = new QGridLayout(GroupLabel10);
    auto *cond = new QHBoxLayout;
    cond->addWidget(IndSpeedButton);
    cond->addWidget(AllEqSpeedButton);
    cond->addWidget(SizeEqSpeedButton);
    cond->addStretch();
    g10->addLayout(cond, 0, 0, 1, 3);
    AddRow(g10, Label29, IdealWidthEdit, Label14);
    g10->addWidget(UseKerning, 2, 0, 1, 3);

    ThineLineWidthEdit = NamedEdit("ThineLineWidthEdit");
    MiddleLineWidthEdit = NamedEdit("MiddleLineWidthEdit");
    ThickLineWidthEdit = NamedEdit("ThickLineWidthEdit");
    ThinLineLabel = NamedLabel("ThinLineLabel", QStringLiteral("Dünn:"));
    MidLineLabel = NamedLabel("MidLineLabel", QStringLiteral("Mittel:"));
    ThickLineLabel = NamedLabel("ThickLineLabel", QStringLiteral("Dick:"));
    TextborderGroupLabel = NamedGroup("TextborderGroupLabel", QStringLiteral("Textumrandung"));
    auto *gb = new QGridLayout(TextborderGroupLabel);
    AddRow(gb, ThinLineLabel, ThineLineWidthEdit);
    AddRow(gb, MidLineLabel, MiddleLineWidthEdit);
    AddRow(gb, ThickLineLabel, ThickLineWidthEdit);

    auto *grid = new QGridLayout(Page2);
    grid->addWidget(GroupLabel5, 0, 0);
    grid->addWidget(GroupLabel6, 0, 1);
    grid->addWidget(GroupLabel10, 1, 0);
    grid->addWidget(TextborderGroupLabel, 1, 1);
    grid->setRowStretch(2, 1);
}

// Engraving page: kind of engraving, reference point and the two colours. The colours live in the
// colour panels until OK, when StoreToOptions reads them from there. The check boxes beside them
// are stored as separate switches, so a colour is kept even while its use is switched off.
void TStandardWin::BuildEngravingPage()
{
    NoRadioButton = Radio("NoRadioButton", QStringLiteral("keine Gravur"));
    NormRadioButton = Radio("NormRadioButton", QStringLiteral("normale Gravur"));
    BreachRadioButton = Radio("BreachRadioButton", QStringLiteral("Durchbruch"));
    Exclusive(this, {NoRadioButton, NormRadioButton, BreachRadioButton});
    GroupLabel9 = NamedGroup("GroupLabel9", QStringLiteral("Gravurart"));
    auto *g9 = new QVBoxLayout(GroupLabel9);
    g9->addWidget(NoRadioButton);
    g9->addWidget(NormRadioButton);
    g9->addWidget(BreachRadioButton);
    g9->addStretch();

    // Row by row from the top left, which fixes the stored number: RefPoint is the index plus 1.
    // Index 4, "MiddleCenter", lands in row 4 / 3 = 1 and column 4 % 3 = 1 and is stored as 5.
    // Reordering the names would change the meaning of stored values.
    static const char *const names[9] = {"TopLeft",    "TopCenter",  "TopRight",     "MiddleLeft", "MiddleCenter",
                                         "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight"};
    Label12 = NamedLabel("Label12", QStringLiteral("Bezugspunkt"));
    auto *refBox = new QWidget;
    auto *ref = new QGridLayout(refBox);
    // QButtonGroup is exclusive by default, so one point at most is selected.
    auto *refGroup = new QButtonGroup(this);
    for (int i = 0; i < 9; ++i) {
        RefPointButtons[std::size_t(i)] = Radio(names[i], QString());
        refGroup->addButton(RefPointButtons[std::size_t(i)]);
        ref->addWidget(RefPointButtons[std::size_t(i)], i / 3, i % 3);
    }
    refBox->setObjectName(QStringLiteral("RefPointPanel"));
    // The selector limits the rule to the widget with this object name. Without it the border
    // would also be applied to the nine radio buttons inside. The name in the rule and the one set
    // above must match.
    refBox->setStyleSheet(QStringLiteral("#RefPointPanel { border: 1px solid gray; }"));

    UseFillColorCheck = NamedCheck("UseFillColorCheck", QStringLiteral("Füllfarbe verwenden"));
    UseBorderColorCheck = NamedCheck("UseBorderColorCheck", QStringLiteral("Randfarbe verwenden"));
    FillColorPreview = new TColorPanel("FillColorPreview");
    BorderColorPreview = new TColorPanel("BorderColorPreview");
    ChangeFillColorButton = SpeedButton("ChangeFillColorButton", QStringLiteral(">>"), false);
    ChangeBorderColorButton = SpeedButton("ChangeBorderColorButton", QStringLiteral(">>"), false);
    FillColorLabel = NamedLabel("FillColorLabel", QStringLiteral("Füllfarbe:"));
    BorderColorLabel = NamedLabel("BorderColorLabel", QStringLiteral("Randfarbe:"));
    ColorGroupLabel = NamedGroup("ColorGroupLabel", QStringLiteral("Farben"));
    auto *gc = new QGridLayout(ColorGroupLabel);
    gc->addWidget(FillColorLabel, 0, 0);
    gc->addWidget(FillColorPreview, 0, 1);
    gc->addWidget(ChangeFillColorButton, 0, 2);
    gc->addWidget(UseFillColorCheck, 0, 3);
    gc->addWidget(BorderColorLabel, 1, 0);
    gc->addWidget(BorderColorPreview, 1, 1);
    gc->addWidget(ChangeBorderColorButton, 1, 2);
    gc->addWidget(UseBorderColorCheck, 1, 3);

    auto *grid = new QGridLayout(Page3);
    grid->addWidget(GroupLabel9, 0, 0, 2, 1);
    grid->addWidget(Label12, 0, 1);
    grid->addWidget(refBox, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(ColorGroupLabel, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);

    // The dialog's colour goes to the panel; a cancelled dialog leaves it.
    connect(ChangeFillColorButton, &QToolButton::clicked, this, [this] { FillColorPreview->ChooseFromPanel(); });
    connect(ChangeBorderColorButton, &QToolButton::clicked, this, [this] { BorderColorPreview->ChooseFromPanel(); });
}

// Layout page: margins, text block, division into lines and columns, and the settings of the text
// list. The number fields wait for OK like those of the other pages; the font button at the bottom
// does not.
void TStandardWin::BuildLayoutPage()
{
    LRMarginEdit = NamedEdit("LRMarginEdit");
    TBLayoOffsetEdit = NamedEdit("TBLayoOffsetEdit");
    TBLayoMultiEdit = NamedEdit("TBLayoMultiEdit");
    Label1 = NamedLabel("Label1", QStringLiteral("Links/Rechts"));
    Label2 = NamedLabel("Label2", QStringLiteral("Oben/Unten Offset"));
    Label3 = NamedLabel("Label3", QStringLiteral("Oben/Unten Multiplikator"));
    AnzLines = LabelledEdit("AnzLines", QStringLiteral("&Zeilen"));
    TextAntALL = LabelledEdit("TextAntALL", QStringLiteral("&Texte (%)"));
    AnzColums = LabelledEdit("AnzColums", QStringLiteral("&Spalten"));
    FromLine = LabelledEdit("FromLine", QStringLiteral("... &von Zeile"));
    ToLine = LabelledEdit("ToLine", QStringLiteral("... &bis Zeile"));
    for (QLineEdit *e : {AnzLines, TextAntALL, AnzColums, FromLine, ToLine})
        e->setMaximumWidth(90);
    Label15 = NamedLabel("Label15", QStringLiteral("Ränder"));
    Label16 = NamedLabel("Label16", QStringLiteral("Aufteilung"));
    Label17 = NamedLabel("Label17", QStringLiteral("Zeilenbereich"));
    Label18 = NamedLabel("Label18", QStringLiteral("Textblock"));
    for (QLabel *l : {Label15, Label16, Label17, Label18}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    GroupLabel7 = NamedGroup("GroupLabel7", QStringLiteral("Layout-Assistent"));
    auto *g7 = new QGridLayout(GroupLabel7);
    g7->addWidget(Label15, 0, 0, 1, 2);
    AddRow(g7, Label1, LRMarginEdit);
    g7->addWidget(Label18, g7->rowCount(), 0, 1, 2);
    AddRow(g7, Label2, TBLayoOffsetEdit);
    AddRow(g7, Label3, TBLayoMultiEdit);
    // The right half is placed by hand in rows 0 to 6 of columns 3 and 4, beside the rows that
    // were added on the left. Column 2 stays empty as the gap between the halves and gets its 20
    // pixels below.
    const int top = 0;
    g7->addWidget(Label16, top, 3, 1, 2);
    g7->addWidget(EditLabel(AnzLines), top + 1, 3);
    g7->addWidget(AnzLines, top + 1, 4);
    g7->addWidget(EditLabel(AnzColums), top + 2, 3);
    g7->addWidget(AnzColums, top + 2, 4);
    g7->addWidget(EditLabel(TextAntALL), top + 3, 3);
    g7->addWidget(TextAntALL, top + 3, 4);
    g7->addWidget(Label17, top + 4, 3, 1, 2);
    g7->addWidget(EditLabel(FromLine), top + 5, 3);
    g7->addWidget(FromLine, top + 5, 4);
    g7->addWidget(EditLabel(ToLine), top + 6, 3);
    g7->addWidget(ToLine, top + 6, 4);
    g7->setColumnMinimumWidth(2, 20);

    LayoutModeCheck = NamedCheck("LayoutModeCheck", QStringLiteral("Layout - Modus"));
    LayoutGroupLabel = NamedGroup("LayoutGroupLabel", QStringLiteral("Textliste"));
    auto *gl = new QVBoxLayout(LayoutGroupLabel);
    gl->addWidget(LayoutModeCheck);
    UnicodeFontLabel = NamedLabel("UnicodeFontLabel", QString());
    ChangeUnicodeFontButton = SpeedButton("ChangeUnicodeFontButton", QStringLiteral("..."), false);
    UnicodeFontGroupLabel = NamedGroup("UnicodeFontGroupLabel", QStringLiteral("Schrift der Textliste"));
    auto *gu = new QHBoxLayout(UnicodeFontGroupLabel);
    gu->addWidget(UnicodeFontLabel, 1);
    gu->addWidget(ChangeUnicodeFontButton);

    auto *grid = new QGridLayout(Page4);
    grid->addWidget(GroupLabel7, 0, 0, 1, 2);
    grid->addWidget(LayoutGroupLabel, 1, 0);
    grid->addWidget(UnicodeFontGroupLabel, 1, 1);
    grid->setRowStretch(2, 1);

    // ChooseFont, if set, takes the place of Qt's font dialog. Both ways end in the same optional:
    // empty means that the user cancelled, and then neither the option nor the label changes.
    connect(ChangeUnicodeFontButton, &QToolButton::clicked, this, [this] {
        std::optional<QString> chosen;
        if (ChooseFont) {
            chosen = ChooseFont(m_options.DisplayUnicode);
        } else {
            bool ok = false;
            const QFont font = QFontDialog::getFont(&ok, QFont(m_options.DisplayUnicode), this);
            if (ok)
                chosen = font.family();
        }
        if (!chosen)
            return;
        // Takes effect at once, whatever the dialog's end.
        m_options.DisplayUnicode = *chosen;
        UnicodeFontLabel->setText(*chosen);
        // An optional hook, called after the option has been set so that it finds the new font
        // name there.
        if (ApplyTextFonts)
            ApplyTextFonts();
    });
}

// Drill page. Type and layout are stored as numbers that count from 1 in the order of the buttons,
// so the order of the arrays here and in LoadFromOptions and StoreToOptions must stay the same.
void TStandardWin::BuildDrillPage()
{
    PointRadioButton = Radio("PointRadioButton", QStringLiteral("Punkt"));
    CircleRadioButton = Radio("CircleRadioButton", QStringLiteral("Kreis"));
    CutoutRadioButton = Radio("CutoutRadioButton", QStringLiteral("Durchbruch"));
    Exclusive(this, {PointRadioButton, CircleRadioButton, CutoutRadioButton});
    GroupLabel13 = NamedGroup("GroupLabel13", QStringLiteral("Bohrungstyp"));
    auto *g13 = new QVBoxLayout(GroupLabel13);
    for (QRadioButton *r : {PointRadioButton, CircleRadioButton, CutoutRadioButton})
        g13->addWidget(r);

    GroupLabel14 = NamedGroup("GroupLabel14", QStringLiteral("Anordnung"));
    auto *g14 = new QHBoxLayout(GroupLabel14);
    static const char *const names[5] = {"DrillLayout1SpeedButton", "DrillLayout2SpeedButton",
                                         "DrillLayout3SpeedButton", "DrillLayout4SpeedButton",
                                         "DrillLayout5SpeedButton"};
    // Pictures of the five layouts: corner drills, two left/right, two
    // top/bottom, one centre, four edge centres.
    static const char *const pictures[5] = {"⁘", "⁚", "‥", "·", "⁛"};
    // Exclusive by default, so the five layouts exclude each other although tool buttons do not do
    // so by themselves.
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        // The picture is a character and not an icon; Translate leaves these buttons alone. The
        // literals are decoded as UTF-8, and the font is enlarged by 6 points below because the
        // dots would be hard to tell apart at normal size.
        auto *b = SpeedButton(names[i], QString::fromUtf8(pictures[i]));
        b->setMinimumSize(36, 36);
        QFont f = b->font();
        f.setPointSize(f.pointSize() + 6);
        b->setFont(f);
        DrillLayoutButtons[std::size_t(i)] = b;
        group->addButton(b);
        g14->addWidget(b);
    }
    g14->addStretch();

    CutterEdit = NamedEdit("CutterEdit");
    DrillMeasEdit = NamedEdit("DrillMeasEdit");
    DrillDistanceEdit = NamedEdit("DrillDistanceEdit");
    Label36 = NamedLabel("Label36", QStringLiteral("Fräser"));
    Label37 = NamedLabel("Label37", QStringLiteral("Durchmesser"));
    DrillDistanceLabel = NamedLabel("DrillDistanceLabel", QStringLiteral("Abstand"));
    // "mm" is a starting text here and in the next two labels: LoadFromOptions replaces it with
    // the name of the current length unit, in which the three fields are shown and read.
    Label38 = NamedLabel("Label38", QStringLiteral("mm"));
    Label39 = NamedLabel("Label39", QStringLiteral("mm"));
    Label47 = NamedLabel("Label47", QStringLiteral("mm"));
    GroupLabel15 = NamedGroup("GroupLabel15", QStringLiteral("Maße"));
    auto *g15 = new QGridLayout(GroupLabel15);
    AddRow(g15, Label36, CutterEdit, Label38);
    AddRow(g15, Label37, DrillMeasEdit, Label39);
    AddRow(g15, DrillDistanceLabel, DrillDistanceEdit, Label47);

    auto *grid = new QGridLayout(Page5);
    grid->addWidget(GroupLabel13, 0, 0);
    grid->addWidget(GroupLabel15, 0, 1);
    grid->addWidget(GroupLabel14, 1, 0, 1, 2);
    grid->setRowStretch(2, 1);
}

// Page for running costs, HPGL import, hatching, bitmaps and curves. The price fields show amounts
// that the options keep as whole hundredths, and the HPGL factor is kept in whole thousandths;
// LoadFromOptions divides and StoreToOptions multiplies by the same number.
void TStandardWin::BuildOtherPage()
{
    MachinepriceEdit = NamedEdit("MachinepriceEdit");
    CutterPriceEdit = NamedEdit("CutterPriceEdit");
    MaterialPriceEdit = NamedEdit("MaterialPriceEdit");
    PriceCheckBox = NamedCheck("PriceCheckBox", QStringLiteral("Preise anzeigen"));
    Label40 = NamedLabel("Label40", QStringLiteral("Maschinenpreis"));
    Label41 = NamedLabel("Label41", QStringLiteral("Werkzeugpreis"));
    Label42 = NamedLabel("Label42", QStringLiteral("Materialpreis"));
    Label43 = NamedLabel("Label43", QStringLiteral("pro Stunde"));
    Label44 = NamedLabel("Label44", QStringLiteral("pro Wechsel"));
    Label45 = NamedLabel("Label45", QStringLiteral("pro Schild"));
    GroupLabel16 = NamedGroup("GroupLabel16", QStringLiteral("Laufzeitpreise"));
    auto *g16 = new QGridLayout(GroupLabel16);
    AddRow(g16, Label40, MachinepriceEdit, Label43);
    AddRow(g16, Label41, CutterPriceEdit, Label44);
    AddRow(g16, Label42, MaterialPriceEdit, Label45);
    g16->addWidget(PriceCheckBox, g16->rowCount(), 0, 1, 3);

    HPGLFacEdit = NamedEdit("HPGLFacEdit");
    Label48 = NamedLabel("Label48", QStringLiteral("Umrechnungsfaktor (HPGL):"));
    GroupLabel11 = NamedGroup("GroupLabel11", QStringLiteral("HPGL-Import"));
    auto *g11 = new QGridLayout(GroupLabel11);
    AddRow(g11, Label48, HPGLFacEdit);

    OverlapEdit = NamedEdit("OverlapEdit");
    OptimizationEdit = NamedEdit("OptimizationEdit");
    // Starting texts for the two hatch fields, in place until LoadFromOptions writes the values of
    // the options over them.
    OverlapEdit->setText(QStringLiteral("75"));
    OptimizationEdit->setText(QStringLiteral("200"));
    OverlapLabel = NamedLabel("OverlapLabel", QStringLiteral("Überlappung"));
    OptimizationLabel = NamedLabel("OptimizationLabel", QStringLiteral("Optimierung"));
    PercentageofCutterWidthLabel1 = NamedLabel("PercentageofCutterWidthLabel1", QStringLiteral("% der Fräserbreite"));
    PercentageofCutterWidthLabel2 = NamedLabel("PercentageofCutterWidthLabel2", QStringLiteral("% der Fräserbreite"));
    HatchFillGroupLabel = NamedGroup("HatchFillGroupLabel", QStringLiteral("Schraffur"));
    auto *gh = new QGridLayout(HatchFillGroupLabel);
    AddRow(gh, OverlapLabel, OverlapEdit, PercentageofCutterWidthLabel1);
    AddRow(gh, OptimizationLabel, OptimizationEdit, PercentageofCutterWidthLabel2);

    BMPOptmizeCheckbox = NamedCheck("BMPOptmizeCheckbox", QStringLiteral("Bitmap Optimierung verwenden"));
    GroupLabel19 = NamedGroup("GroupLabel19", QStringLiteral("Bitmaps"));
    auto *g19 = new QVBoxLayout(GroupLabel19);
    g19->addWidget(BMPOptmizeCheckbox);

    CurveResTrackBar = Named(new QSlider(Qt::Horizontal), "CurveResTrackBar");
    // The slider starts at 0, and setting the range lifts it to 1, which is the number the label
    // below starts with. QSlider also clamps later values, so the stored curve resolution stays
    // between 1 and 150.
    CurveResTrackBar->setRange(1, 150);
    CurveResLabel = NamedLabel("CurveResLabel", QStringLiteral("1"));
    CurveResLabel->setMinimumWidth(30);
    ResolutionLabel = NamedLabel("ResolutionLabel", QStringLiteral("Kurvenauflösung:"));
    ResolutionGroupLabel = NamedGroup("ResolutionGroupLabel", QStringLiteral("Kurven"));
    auto *gr = new QGridLayout(ResolutionGroupLabel);
    AddRow(gr, ResolutionLabel, CurveResTrackBar, CurveResLabel);
    // Keeps the number beside the slider current while it is dragged. valueChanged is silent when
    // a value equal to the present one is set, so LoadFromOptions writes the label itself as well.
    connect(CurveResTrackBar, &QSlider::valueChanged, this,
            [this](int v) { CurveResLabel->setText(QString::number(v)); });

    auto *grid = new QGridLayout(Page6);
    grid->addWidget(GroupLabel16, 0, 0);
    grid->addWidget(HatchFillGroupLabel, 0, 1);
    grid->addWidget(GroupLabel11, 1, 0);
    grid->addWidget(GroupLabel19, 1, 1);
    grid->addWidget(ResolutionGroupLabel, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
}

// Page of special settings for graphic import, laser, printer, engraving machine and file format.
// Most controls here map to one option each; the three scaling buttons are the exception and share
// two flags.
void TStandardWin::BuildExtrasPage()
{
    WMFResEdit = NamedEdit("WMFResEdit");
    Label54 = NamedLabel("Label54", QStringLiteral("WMF - Auflösung:"));
    ImportWmfAsBMPCheckBox = NamedCheck("ImportWmfAsBMPCheckBox", QStringLiteral("WMF als Bitmap importieren"));
    UseGraphicErrorBitmapCheckbox =
        NamedCheck("UseGraphicErrorBitmapCheckbox", QStringLiteral("Hinweis bei fehlerhaften Grafiken anzeigen"));
    GroupLabel23 = NamedGroup("GroupLabel23", QStringLiteral("Grafikimport"));
    auto *g23 = new QGridLayout(GroupLabel23);
    AddRow(g23, Label54, WMFResEdit);
    g23->addWidget(ImportWmfAsBMPCheckBox, g23->rowCount(), 0, 1, 2);
    g23->addWidget(UseGraphicErrorBitmapCheckbox, g23->rowCount(), 0, 1, 2);

    NoScaleRadioButton = Radio("NoScaleRadioButton", QStringLiteral("keine Anpassung"));
    ProportionalScaleRadioButton = Radio("ProportionalScaleRadioButton", QStringLiteral("proportional anpassen"));
    NonProportionalScaleRadioButton =
        Radio("NonProportionalScaleRadioButton", QStringLiteral("Breite und Höhe maximal anpassen"));
    // Three choices over two options: none sets neither flag, proportional sets
    // ScaleVarGrafikImport, and the third sets both ScaleVarGrafikImport and ScaleVarGrafikMax.
    Exclusive(this, {NoScaleRadioButton, ProportionalScaleRadioButton, NonProportionalScaleRadioButton});
    VariableGraphicImportGroupLabel =
        NamedGroup("VariableGraphicImportGroupLabel", QStringLiteral("Variable Grafiken"));
    auto *gv = new QVBoxLayout(VariableGraphicImportGroupLabel);
    for (QRadioButton *r : {NoScaleRadioButton, ProportionalScaleRadioButton, NonProportionalScaleRadioButton})
        gv->addWidget(r);

    CreateLaserHPGLCheck = NamedCheck("CreateLaserHPGLCheck", QStringLiteral("Ausgabekontrolle aktivieren"));
    StepResolutionEdit = NamedEdit("StepResolutionEdit");
    Label55 = NamedLabel("Label55", QStringLiteral("Auflösung:"));
    Label56 = NamedLabel("Label56", QStringLiteral("Schritte pro mm"));
    GroupLabel24 = NamedGroup("GroupLabel24", QStringLiteral("Laser"));
    auto *g24 = new QGridLayout(GroupLabel24);
    g24->addWidget(CreateLaserHPGLCheck, 0, 0, 1, 3);
    AddRow(g24, Label55, StepResolutionEdit, Label56);

    USECABBorderCorrCheck = NamedCheck("USECABBorderCorrCheck", QStringLiteral("Randkorrektur verwenden"));
    CABBorderXCorrEdit = NamedEdit("CABBorderXCorrEdit");
    CABExtraGroupLabel = NamedGroup("CABExtraGroupLabel", QStringLiteral("CAB Extras"));
    auto *gcab = new QHBoxLayout(CABExtraGroupLabel);
    gcab->addWidget(USECABBorderCorrCheck);
    gcab->addWidget(CABBorderXCorrEdit);

    UseAdvancedMachineCommandsCheck =
        NamedCheck("UseAdvancedMachineCommandsCheck", QStringLiteral("Befehlssatz Firmware 2.0 verwenden"));
    EngravingMachineGroupLabel = NamedGroup("EngravingMachineGroupLabel", QStringLiteral("Graviermaschine"));
    auto *gm = new QVBoxLayout(EngravingMachineGroupLabel);
    gm->addWidget(UseAdvancedMachineCommandsCheck);

    UsePrinterBorderCheckBox = NamedCheck("UsePrinterBorderCheckBox", QStringLiteral("Seitenränder übernehmen"));
    UsePrintPageSizeCheck = NamedCheck("UsePrintPageSizeCheck", QStringLiteral("Seitengröße drucken"));
    UseRV2PrinterSettingsCheckBox =
        NamedCheck("UseRV2PrinterSettingsCheckBox", QStringLiteral("RV2 - Einstellungen aus Datei"));
    VarPageSizeCorrEdit = NamedEdit("VarPageSizeCorrEdit");
    KorrVarPagesLabel = NamedLabel("KorrVarPagesLabel", QStringLiteral("Korrektur variable Seiten:"));
    // The field and its label are hidden but still loaded and stored. StoreToOptions reads the
    // text like that of a visible field, so it has to hold a number; LoadFromOptions puts one
    // there.
    VarPageSizeCorrEdit->hide();
    KorrVarPagesLabel->hide();
    PrinterExtraGroupLabel = NamedGroup("PrinterExtraGroupLabel", QStringLiteral("Drucker"));
    auto *gp = new QGridLayout(PrinterExtraGroupLabel);
    gp->addWidget(UsePrinterBorderCheckBox, 0, 0, 1, 2);
    gp->addWidget(UsePrintPageSizeCheck, 1, 0, 1, 2);
    gp->addWidget(UseRV2PrinterSettingsCheckBox, 2, 0, 1, 2);
    AddRow(gp, KorrVarPagesLabel, VarPageSizeCorrEdit);

    SaveAs186CheckBox = NamedCheck("SaveAs186CheckBox", QStringLiteral("Als Version 1.86 speichern"));
    FileFormatGroupLabel = NamedGroup("FileFormatGroupLabel", QStringLiteral("Dateiformat"));
    auto *gf = new QVBoxLayout(FileFormatGroupLabel);
    gf->addWidget(SaveAs186CheckBox);

    auto *grid = new QGridLayout(TabSheet1);
    grid->addWidget(GroupLabel23, 0, 0);
    grid->addWidget(VariableGraphicImportGroupLabel, 0, 1);
    grid->addWidget(GroupLabel24, 1, 0);
    grid->addWidget(PrinterExtraGroupLabel, 1, 1, 2, 1);
    grid->addWidget(CABExtraGroupLabel, 2, 0);
    grid->addWidget(EngravingMachineGroupLabel, 3, 0);
    grid->addWidget(FileFormatGroupLabel, 3, 1);
    grid->setRowStretch(4, 1);
}

// Output page: scale of the HPGL laser, sorting by colour and the kind of TrueType rendering. The
// sort settings are five pairs of colour and switch, and their position in the list is the group
// number shown to the user.
void TStandardWin::BuildOutputPage()
{
    HPGLScaleEdit = NamedEdit("HPGLScaleEdit");
    ScaleTLLabel = NamedLabel("ScaleTLLabel", QStringLiteral("Skalierung:"));
    TrumpfLaserGroupLabel = NamedGroup("TrumpfLaserGroupLabel", QStringLiteral("HPGL-Laser"));
    auto *gt = new QGridLayout(TrumpfLaserGroupLabel);
    AddRow(gt, ScaleTLLabel, HPGLScaleEdit);

    UseSortColorListCutOutCheckBox =
        NamedCheck("UseSortColorListCutOutCheckBox", QStringLiteral("Durchbrüche nach Farbe sortieren"));
    SortGroupLabel = NamedGroup("SortGroupLabel", QStringLiteral("Sortierung"));
    auto *gs = new QGridLayout(SortGroupLabel);
    gs->addWidget(UseSortColorListCutOutCheckBox, 0, 0, 1, 3);
    static const char *const panels[5] = {"SortColor1Panel", "SortColor2Panel", "SortColor3Panel", "SortColor4Panel",
                                          "SortColor5Panel"};
    static const char *const checks[5] = {"UseSortColor1CheckBox", "UseSortColor2CheckBox", "UseSortColor3CheckBox",
                                          "UseSortColor4CheckBox", "UseSortColor5CheckBox"};
    static const char *const labels[5] = {"Group1Label", "Group2Label", "Group3Label", "Group4Label", "Group5Label"};
    // The check box above takes row 0, so group i goes to row i + 1 and the five groups fill rows
    // 1 to 5. The controls that follow use the fixed rows 6 and 7; a sixth group would have to
    // move them.
    for (int i = 0; i < 5; ++i) {
        const auto k = std::size_t(i);
        // The label counts from 1 while the arrays count from 0: index 0 is the first group.
        // Translate replaces these texts.
        SortGroupLabels[k] = NamedLabel(labels[i], QStringLiteral("%1. Gruppe").arg(i + 1));
        SortColorPanels[k] = new TColorPanel(panels[i]);
        UseSortColorCheckBoxes[k] = NamedCheck(checks[i], QString());
        gs->addWidget(SortGroupLabels[k], i + 1, 0);
        gs->addWidget(SortColorPanels[k], i + 1, 1);
        gs->addWidget(UseSortColorCheckBoxes[k], i + 1, 2);
        // i is captured by value, so each panel keeps its own index after the loop has moved on.
        connect(SortColorPanels[k], &TColorPanel::clicked, this, [this, i] { SortColorPanelClick(i); });
    }
    PauseEngravingOnCutCheckBox = NamedCheck("PauseEngravingOnCutCheckBox", QStringLiteral("Pause vor Durchbrüchen"));
    gs->addWidget(PauseEngravingOnCutCheckBox, 6, 0, 1, 3);
    MultiMatrixBorderCutCheck = NamedCheck("MultiMatrixBorderCutCheck", QStringLiteral("Kartenumrandung"));
    MutliMatrixBorderColorPanel = new TColorPanel("MutliMatrixBorderColorPanel");
    gs->addWidget(MultiMatrixBorderCutCheck, 7, 0);
    gs->addWidget(MutliMatrixBorderColorPanel, 7, 1);
    // This panel opens the colour choice through its own ChooseFromPanel. The five sort panels go
    // through SortColorPanelClick instead, which starts from the colour in the options.
    connect(MutliMatrixBorderColorPanel, &TColorPanel::clicked, this,
            [this] { MutliMatrixBorderColorPanel->ChooseFromPanel(); });

    TextRenderTypeComboBox = Named(new QComboBox, "TextRenderTypeComboBox");
    // The position is what gets stored: 0 for "2.60" and 1 for "2.54". Inserting an entry in front
    // or swapping the two would change the meaning of stored options.
    TextRenderTypeComboBox->addItems({QStringLiteral("2.60"), QStringLiteral("2.54")});
    TTRenderingLabel = NamedLabel("TTRenderingLabel", QStringLiteral("TrueType Rendering:"));
    TrueTypeGroupLabel = NamedGroup("TrueTypeGroupLabel", QStringLiteral("TrueType"));
    auto *gtt = new QGridLayout(TrueTypeGroupLabel);
    AddRow(gtt, TTRenderingLabel, TextRenderTypeComboBox);

    auto *grid = new QGridLayout(OutPutTabSheet);
    grid->addWidget(TrumpfLaserGroupLabel, 0, 0);
    grid->addWidget(TrueTypeGroupLabel, 1, 0);
    grid->addWidget(SortGroupLabel, 0, 1, 3, 1);
    grid->setRowStretch(2, 1);
}

// Barcode page. The module version is a number in the options but a check box here: checked stands
// for 2, unchecked for 1.
void TStandardWin::BuildBarcodePage()
{
    BarcodeModuleVersionCheckBox =
        NamedCheck("BarcodeModuleVersionCheckBox", QStringLiteral("Barcode Modul 2.0 verwenden"));
    ClearSpacesFromBarcodeCheckBox =
        NamedCheck("ClearSpacesFromBarcodeCheckBox", QStringLiteral("Leerzeichen bei Barcode ignorieren"));
    TMStretchBarcodeAllwaysCheckBox =
        NamedCheck("TMStretchBarcodeAllwaysCheckBox", QStringLiteral("Barcode immer an Rahmen anpassen"));
    CreateBCOnRealDataCheckbox =
        NamedCheck("CreateBCOnRealDataCheckbox", QStringLiteral("Barcode nur bei Werten (0...9,a..z) erstellen"));
    UseBCErrorBitmapCheckbox =
        NamedCheck("UseBCErrorBitmapCheckbox", QStringLiteral("Hinweis bei fehlerhaften Barcodes anzeigen"));
    UseBCESCSymbolsCheckbox = NamedCheck("UseBCESCSymbolsCheckbox", QStringLiteral("ESC-Sequenzen verwenden"));
    KlartextDistanceEdit = NamedEdit("KlartextDistanceEdit");
    DistanceKlarTextLabel = NamedLabel("DistanceKlarTextLabel", QStringLiteral("Abstand Klartext (%)"));
    GS1BracketDatamatrixComboBox = Named(new QComboBox, "GS1BracketDatamatrixComboBox");
    // The position is stored, 0 for square and 1 for round brackets. Translate later replaces the
    // texts by position, so the order here also has to agree with the text numbers used there.
    GS1BracketDatamatrixComboBox->addItems(
        {QStringLiteral("[ ] - Eckige Klammern"), QStringLiteral("( ) - Runde Klammern")});
    GS1BorderLabel = NamedLabel("GS1BorderLabel", QStringLiteral("Klammersymbol Datamatrix:"));
    GS1GroupLabel = NamedGroup("GS1GroupLabel", QStringLiteral("GS1"));
    auto *gg = new QGridLayout(GS1GroupLabel);
    AddRow(gg, GS1BorderLabel, GS1BracketDatamatrixComboBox);

    auto *grid = new QGridLayout(TabSheet3);
    // Counts the rows as they are filled: the six check boxes take rows 0 to 5, the distance field
    // row 6 and the GS1 group row 7. row then is 8, the empty row that gets the stretch, so a
    // check box added to the list moves the rest along.
    int row = 0;
    for (QCheckBox *c : {BarcodeModuleVersionCheckBox, ClearSpacesFromBarcodeCheckBox, TMStretchBarcodeAllwaysCheckBox,
                         CreateBCOnRealDataCheckbox, UseBCErrorBitmapCheckbox, UseBCESCSymbolsCheckbox})
        grid->addWidget(c, row++, 0, 1, 2);
    grid->addWidget(DistanceKlarTextLabel, row, 0);
    grid->addWidget(KlartextDistanceEdit, row++, 1, Qt::AlignLeft);
    grid->addWidget(GS1GroupLabel, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
}

// Page of printer switches. It has no number fields, so nothing on it can hold up the store.
void TStandardWin::BuildPrinterPage()
{
    ConfrimFileDevModeCheckBox =
        NamedCheck("ConfrimFileDevModeCheckBox", QStringLiteral("Vor Übernahme aus Datei bestätigen "));
    SendPaperSizeCheckBox = NamedCheck("SendPaperSizeCheckBox", QStringLiteral("Schildgröße an Drucker übergeben"));
    CABSpecCheckBox = NamedCheck("CABSpecCheckBox", QStringLiteral("CAB - Sonderfunktionen aktivieren"));
    UseCABV2DriverCheckBox = NamedCheck("UseCABV2DriverCheckBox", QStringLiteral("CAB Treiber Generation 2 verwenden"));
    PrinterInfoGroupLabel = NamedGroup("PrinterInfoGroupLabel", QStringLiteral("Druckerinformationen"));
    auto *gi = new QVBoxLayout(PrinterInfoGroupLabel);
    gi->addWidget(ConfrimFileDevModeCheckBox);
    gi->addWidget(SendPaperSizeCheckBox);
    CABGroupLabel = NamedGroup("CABGroupLabel", QStringLiteral("CAB"));
    auto *gc = new QVBoxLayout(CABGroupLabel);
    gc->addWidget(CABSpecCheckBox);
    gc->addWidget(UseCABV2DriverCheckBox);
    auto *layout = new QVBoxLayout(SpecPrinterTabSheet);
    layout->addWidget(PrinterInfoGroupLabel);
    layout->addWidget(CABGroupLabel);
    layout->addStretch();
}

// Gives nine fields a range check that runs when the user leaves them; the other number fields are
// first tested when StoreToOptions reads them. The checks ask for options, length unit and plate
// each time they run, so their limits follow a change made while the dialog is open. A refused
// field falls back to the value in the options, not to the last text typed.
void TStandardWin::SetLeaveChecks()
{
    // Gives 0 when there is no job or the job has no objects; the test keeps Plate() from being
    // called in these cases.
    const auto plate = [](bool width) -> double {
        if (!CurrentJob || CurrentJob->Objects().empty())
            return 0;
        const TBMObject &p = CurrentJob->Plate();
        return width ? p.Width : p.Height;
    };
    // The typed number is in the current length unit while FontSize and the limits are in model
    // units, so default and both bounds are divided by the factor. If the factor were 1000, the
    // lower bound of 100 units would be 0.1 in the field.
    SetLeaveCheck(Schrifthoehe, LeaveCheck([this, plate](QString &t) {
                      const TLengthUnit u = CurrentLengthUnit();
                      return ValidateFloatText(t, u.format, m_options.FontSize / u.factor, 100 / u.factor,
                                               plate(true) / u.factor);
                  }));
    // The unit plays no part in this field or the next two: the options keep whole numbers, and
    // the format "0" shows them without decimals.
    SetLeaveCheck(Zeileabstandedit, LeaveCheck([this](QString &t) {
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.LineDist, 0, 10000);
                  }));
    SetLeaveCheck(CharDistanceEdit, LeaveCheck([this](QString &t) {
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.CharDistance, 0, 10000);
                  }));
    SetLeaveCheck(AnzFuellLinien, LeaveCheck([this](QString &t) {
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.FillLines, 0, 10000);
                  }));
    SetLeaveCheck(AnzLines, LeaveCheck([this, plate](QString &t) {
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.NumLines, 1,
                                               plate(true) / CurrentLengthUnit().factor);
                  }));
    SetLeaveCheck(TextAntALL, LeaveCheck([this](QString &t) {
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.TxtPerA, 0.1, 100);
                  }));
    SetLeaveCheck(AnzColums, LeaveCheck([this, plate](QString &t) {
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.NumCol, 1,
                                               plate(false) / CurrentLengthUnit().factor);
                  }));
    // The line range is checked against the numbers typed now.
    SetLeaveCheck(FromLine, LeaveCheck([this](QString &t) {
                      // A line count that cannot be read counts as 0. The allowed range is then 1
                      // to 0, which no number meets, so a first line is accepted only once
                      // AnzLines holds a number.
                      const double lines = ReadFloatText(AnzLines->text()).value_or(0);
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.FLine, 1, lines);
                  }));
    SetLeaveCheck(ToLine, LeaveCheck([this](QString &t) {
                      const double lines = ReadFloatText(AnzLines->text()).value_or(0);
                      const double from = ReadFloatText(FromLine->text()).value_or(0);
                      return ValidateFloatText(t, QStringLiteral("0"), m_options.TLine, from, lines);
                  }));
}

// Fills the combo box for one kind of font, selects fontName in it, adapts the controls that
// depend on the kind and draws the preview. LoadFromOptions calls it with the stored font, the two
// font kind buttons when they are clicked.
void TStandardWin::FillFontList(bool trueType, const QString &fontName)
{
    // Remembered for ShowFontPreview, which has to know whether an entry is a font family or an
    // engraving font. It must be set before the preview at the end is drawn.
    m_fontListTrueType = trueType;
    QStringList fonts;
    if (trueType) {
        // The hook, if set, replaces the families known to Qt. The result is sorted in both cases,
        // whereas engraving fonts keep the order in which their hook delivers them. Without that
        // hook the engraving list is empty.
        fonts = TrueTypeFonts ? TrueTypeFonts() : QFontDatabase::families();
        fonts.sort(Qt::CaseInsensitive);
    } else if (EngravingFonts) {
        fonts = EngravingFonts();
    }
    // Clearing, filling and selecting would each report a changed text and redraw the preview for
    // entries that are not the final one. The signals stay blocked to the end of the method, which
    // is why the preview is drawn by hand in its last line.
    const QSignalBlocker block(FontComboBox);
    FontComboBox->clear();
    FontComboBox->addItems(fonts);
    (trueType ? TrueTypeSpeedButton : EngraveFontButton)->setChecked(true);
    // Fill lines and bold are offered for TrueType alone. The hidden controls keep their state,
    // and StoreToOptions reads them all the same, so switching to engraving fonts does not erase
    // either value.
    AnzFuellLinien->setEnabled(trueType);
    AnzFuellLinien->setVisible(trueType);
    GroupLabel8->setVisible(trueType);
    BoldButton->setEnabled(trueType);
    BoldButton->setVisible(trueType);
    // The first entry of that name; else the last entry stays selected.
    int index = fonts.isEmpty() ? -1 : int(fonts.size()) - 1;
    // The comparison ignores case, so a stored "arial" selects "Arial". The loop stops at the
    // first match.
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts[i].compare(fontName, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    // With an empty list the index is -1, which leaves nothing selected.
    FontComboBox->setCurrentIndex(index);
    ShowFontPreview(FontComboBox->currentText());
}

// Shows a sample of the given entry. For TrueType it draws text in that family, for an engraving
// font it loads a ready-made picture. Each call starts with a fresh white pixmap, so nothing of
// the previous font remains if there is no entry or no picture.
void TStandardWin::ShowFontPreview(const QString &entry)
{
    QPixmap box(157, 37);
    box.fill(Qt::white);
    if (!entry.isEmpty()) {
        if (m_fontListTrueType) {
            QPainter p(&box);
            QFont f(entry);
            f.setPixelSize(20);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QPoint(2, 8 + QFontMetrics(f).ascent()), QStringLiteral("AaBb12"));
        } else {
            // The font's preview picture; none leaves the box white.
            // The font folder may be anyone's: its previews go through the reader.
            constexpr qint64 kMaxPreviewBytes = 16ll * 1024 * 1024;
            // One reader for the three possible paths below, so that the same limit of 16 * 1024 *
            // 1024 = 16777216 bytes goes along with each of them.
            const auto read = [](const QString &path) { return ReadUserPicture(path, kMaxPreviewBytes); };
            QImage picture;
            if (FontPreviewFile) {
                // The hook supplies the complete path of the picture. If it is set, the font
                // folder is not searched, even when this picture cannot be read.
                picture = read(FontPreviewFile(entry));
            } else {
                // The picture has the name of the font file with another extension.
                // completeBaseName cuts off only the last extension: "a.b.fnt" leads to "a.b.PRV".
                // The folder is the one in DirQuvian.
                picture = read(QDir(m_options.DirQuvian).filePath(QFileInfo(entry).completeBaseName() + ".PRV"));
                // The second spelling matters on file systems that distinguish upper and lower
                // case; elsewhere the first attempt already finds the file.
                if (picture.isNull())
                    picture = read(QDir(m_options.DirQuvian).filePath(QFileInfo(entry).completeBaseName() + ".prv"));
            }
            if (!picture.isNull()) {
                QPainter p(&box);
                // Copies the upper left 157 by 37 pixels without scaling. A larger picture is cut
                // off, and a smaller one leaves the rest of the box white.
                p.drawImage(QPoint(0, 0), picture, QRect(0, 0, 157, 37));
            }
        }
    }
    FontPreviewPaintBox->setPixmap(box);
}

void TStandardWin::SortColorPanelClick(int group)
{
    // Starts from the colour the options hold for the group, not the panel's.
    const std::optional<std::int32_t> chosen = ChooseColor(m_options.SortColors[std::size_t(group)].Color, this);
    // Only the panel takes the new colour; the options get it in StoreToOptions. An empty result
    // means that nothing was chosen, and the panel stays as it is.
    if (chosen)
        SortColorPanels[std::size_t(group)]->SetColor(*chosen);
}

// Copies the options into the controls and is the counterpart of StoreToOptions: a scale used to
// show a value here has to be used the other way round there. A new option needs a line in both
// methods, or OK would not carry the user's change.
void TStandardWin::LoadFromOptions()
{
    const TProgramOptionValues &o = m_options;
    // Read once and used for the whole method, so that numbers, formats and unit names on all
    // pages belong to the same unit.
    const TLengthUnit u = CurrentLengthUnit();
    const auto len = [&u](double v) { return LengthText(v, u); };

    // Page1
    Schrifthoehe->setText(len(o.FontSize));
    Zeileabstandedit->setText(Whole(o.LineDist));
    CharDistanceEdit->setText(Whole(o.CharDistance));
    // The options hold fractions, the fields show percent: 0.65 appears as 65 with the decimals of
    // the unit's format.
    UpCharSizeEdit->setText(Percent(o.UpCharSize, u));
    UpCharPosEdit->setText(Percent(o.UpCharPos, u));
    DownCharSizeEdit->setText(Percent(o.DownCharSize, u));
    DownCharPosEdit->setText(Percent(o.DownCharPos, u));
    UnderlinePosEdit->setText(Percent(o.UnderlinePos, u));
    AnzFuellLinien->setText(Whole(o.FillLines));
    // FontStyle holds the three styles as separate bits; the test yields the bit or 0, which
    // becomes pressed or released.
    BoldButton->setChecked(o.FontStyle & FontBold);
    ItalicButton->setChecked(o.FontStyle & FontItalic);
    UnderlineButton->setChecked(o.FontStyle & FontUnderline);
    ManKerningCheckBox->setChecked(o.ManKerning);
    SelfKerningCheckBox->setChecked(o.SelfKern);

    // Page2
    const std::uint32_t tw = o.TextFrameFlags;
    // The first five flags are independent of each other, so a plain setChecked is enough for
    // them.
    XStretchButton->setChecked(tw & TwHorStretch);
    XLimitButton->setChecked(tw & TwHorLimit);
    YStretchButton->setChecked(tw & TwVerStretch);
    YLimitButton->setChecked(tw & TwVerLimit);
    TMProportionalCheckBox->setChecked(tw & TwPropHorLimit);
    // The alignment buttons are in exclusive groups, where a plain setChecked(false) would not
    // release the pressed one. If none of the three bits of an axis is set, CheckOnly leaves all
    // three buttons up, so the dialog does not show an alignment the options do not have.
    CheckOnly(XCenterButton, tw & TwXCenter);
    CheckOnly(LeftButton, tw & TwXLeft);
    CheckOnly(RightButton, tw & TwXRight);
    CheckOnly(YCenterButton, tw & TwYCenter);
    CheckOnly(TopButton, tw & TwYTop);
    CheckOnly(BottomButton, tw & TwYBottom);
    const std::array<QToolButton *, 3> condensing{IndSpeedButton, AllEqSpeedButton, SizeEqSpeedButton};
    // A value above 2 has no button and must not be used as an index. No button is pressed for it,
    // and as long as none is down StoreToOptions leaves the number as it was.
    if (o.Condensing < 3)
        condensing[o.Condensing]->setChecked(true);
    IdealWidthEdit->setText(Percent(o.IdealWidth, u));
    UseKerning->setChecked(o.Kerning);
    ThineLineWidthEdit->setText(len(o.BorderThinLineWidth));
    MiddleLineWidthEdit->setText(len(o.BorderMiddleLineWidth));
    ThickLineWidthEdit->setText(len(o.BorderThickLineWidth));

    // Page3
    if (o.EType == 0)
        NoRadioButton->setChecked(true);
    else if (o.EType == 1)
        NormRadioButton->setChecked(true);
    else if (o.EType == 3)
        BreachRadioButton->setChecked(true);
    // The points count from 1, the buttons from 0. A number outside 1 to 9 selects nothing here.
    if (o.RefPoint >= 1 && o.RefPoint <= 9)
        RefPointButtons[std::size_t(o.RefPoint - 1)]->setChecked(true);
    UseFillColorCheck->setChecked(o.UseFillCol);
    UseBorderColorCheck->setChecked(o.UseBorderCol);
    FillColorPreview->SetColor(o.FillCol);
    BorderColorPreview->SetColor(o.BorderCol);

    // Page4
    LRMarginEdit->setText(FormatFloat(u.format, o.LRMargin));
    // Held in whole hundredths: 250 appears as 2.5 in the unit's format. Dividing by 100.0 and not
    // by 100 keeps the decimals, as an integer division would give 2. LRMargin above is shown
    // undivided and is stored with a scale of 1 to match.
    TBLayoOffsetEdit->setText(FormatFloat(u.format, o.TBOffset / 100.0));
    TBLayoMultiEdit->setText(FormatFloat(u.format, o.TBMultiplier / 100.0));
    AnzLines->setText(Whole(o.NumLines));
    TextAntALL->setText(Whole(o.TxtPerA));
    AnzColums->setText(Whole(o.NumCol));
    FromLine->setText(Whole(o.FLine));
    ToLine->setText(Whole(o.TLine));
    LayoutModeCheck->setChecked(o.UseTextList);
    UnicodeFontLabel->setText(o.DisplayUnicode);

    // Page5
    const std::array<QRadioButton *, 3> drill{PointRadioButton, CircleRadioButton, CutoutRadioButton};
    // The test comes before the subtraction for a reason: for a type of 0, 0 - 1u would wrap
    // around to a huge index.
    if (o.DrillType >= 1 && o.DrillType <= 3)
        drill[o.DrillType - 1u]->setChecked(true);
    if (o.DrillLayout >= 1 && o.DrillLayout <= 5)
        DrillLayoutButtons[o.DrillLayout - 1u]->setChecked(true);
    CutterEdit->setText(len(o.DrillCutter));
    DrillMeasEdit->setText(len(o.DrillMeas));
    DrillDistanceEdit->setText(len(o.DrillDistance));

    // Page6
    MachinepriceEdit->setText(FormatFloat(u.format, o.MachinePrice / 100.0));
    // Prices are kept in whole hundredths: 1250 appears as 12.5 in the unit's format.
    CutterPriceEdit->setText(FormatFloat(u.format, o.CutterPrice / 100.0));
    MaterialPriceEdit->setText(FormatFloat(u.format, o.MaterialPrice / 100.0));
    PriceCheckBox->setChecked(o.ShowPrice);
    // Kept in thousandths, so 1500 appears as 1.5. StoreToOptions multiplies by 1000 again.
    HPGLFacEdit->setText(FormatFloat(u.format, o.HPGLFactor / 1000.0));
    OverlapEdit->setText(Whole(o.HatchOverlap));
    OptimizationEdit->setText(Whole(o.HatchOptimize));
    BMPOptmizeCheckbox->setChecked(o.OptimizeBMP);
    CurveResTrackBar->setValue(o.CurveResolution);
    // Takes the number from the slider and not from the option, since the slider may have clamped
    // it to 1 to 150. The line is needed because setValue reports nothing when the slider already
    // stood at that value.
    CurveResLabel->setText(QString::number(CurveResTrackBar->value()));

    // Extras
    WMFResEdit->setText(Whole(o.WMFResolution));
    ImportWmfAsBMPCheckBox->setChecked(o.ImportWMFAsBMP);
    UseGraphicErrorBitmapCheckbox->setChecked(o.UseGraphicErrorBitmap);
    // The order of the tests matters: for the third choice StoreToOptions sets both flags, so
    // testing ScaleVarGrafikImport first would show it as proportional scaling.
    if (o.ScaleVarGrafikMax)
        NonProportionalScaleRadioButton->setChecked(true);
    else if (o.ScaleVarGrafikImport)
        ProportionalScaleRadioButton->setChecked(true);
    else
        NoScaleRadioButton->setChecked(true);
    CreateLaserHPGLCheck->setChecked(o.UseProtocolFile);
    StepResolutionEdit->setText(Whole(o.LaserStepRes));
    USECABBorderCorrCheck->setChecked(o.UseCABBorderCorr);
    CABBorderXCorrEdit->setText(len(o.CABBorderXCorr));
    UseAdvancedMachineCommandsCheck->setChecked(o.UseAdvancedMachineCommands);
    UsePrinterBorderCheckBox->setChecked(o.UsePrinterBorder);
    UsePrintPageSizeCheck->setChecked(o.UsePrintPageSize);
    VarPageSizeCorrEdit->setText(len(o.VarPageSizeCorr));
    SaveAs186CheckBox->setChecked(o.SaveAs186);
    UseRV2PrinterSettingsCheckBox->setChecked(o.UseRV2PrinterSettings);

    // Output
    HPGLScaleEdit->setText(QString::number(o.TrumpfScale, 'g', 15));
    UseSortColorListCutOutCheckBox->setChecked(o.SortUseCutout);
    // Colour and switch of a group are loaded together; index 0 belongs to the first group of the
    // page.
    for (std::size_t i = 0; i < 5; ++i) {
        SortColorPanels[i]->SetColor(o.SortColors[i].Color);
        UseSortColorCheckBoxes[i]->setChecked(o.SortColors[i].Use);
    }
    PauseEngravingOnCutCheckBox->setChecked(o.PauseEngravingOnCut);
    MultiMatrixBorderCutCheck->setChecked(o.MultiMBor);
    MutliMatrixBorderColorPanel->SetColor(o.MultiMBorColor);
    // Anything but 1 shows as the first entry, so the combo box has a valid selection even for a
    // number it does not offer.
    TextRenderTypeComboBox->setCurrentIndex(o.TextRenderType == 1 ? 1 : 0);

    // Barcode
    BarcodeModuleVersionCheckBox->setChecked(o.BarcodeVersion == 2);
    ClearSpacesFromBarcodeCheckBox->setChecked(o.ClearSpacesFromBarcode);
    TMStretchBarcodeAllwaysCheckBox->setChecked(o.StretchAlways);
    CreateBCOnRealDataCheckbox->setChecked(o.CreateBCOnRealData);
    UseBCErrorBitmapCheckbox->setChecked(o.BarcodeUseErrorBitmap);
    KlartextDistanceEdit->setText(Whole(o.KlartextDistance));
    UseBCESCSymbolsCheckbox->setChecked(o.FBCEscSymbols);
    GS1BracketDatamatrixComboBox->setCurrentIndex(o.GS1DataMatrixBracket == 1 ? 1 : 0);

    // Printer
    ConfrimFileDevModeCheckBox->setChecked(o.ConfirmFilePrinterMode);
    SendPaperSizeCheckBox->setChecked(o.SetPaperSize);
    CABSpecCheckBox->setChecked(o.UseCABPrintSpec);
    UseCABV2DriverCheckBox->setChecked(o.UseCABDriverGen2);

    // Presses the font kind button, fills the list, selects the stored font and draws its preview.
    // Nothing else in this method touches these controls.
    FillFontList(o.UseTT, o.Font);
    // The fields beside these labels were filled in the current unit above, so the labels have to
    // name that same unit.
    for (QLabel *l : {MassLabel1, Label38, Label39, Label47})
        l->setText(u.name);
}

// Takes the controls over into the options and returns whether that worked. It has two phases: the
// number fields are read into constants, then, if all converted, the options are written without a
// further way out. New number fields belong in the first phase; a return between the assignments
// would leave the options half changed.
bool TStandardWin::StoreToOptions()
{
    TProgramOptionValues &o = m_options;
    const TLengthUnit u = CurrentLengthUnit();
    TReader r;
    // Everything is read before anything is stored: a field that is no
    // number keeps the dialog open with the options untouched.
    const std::int32_t fontSize = r.Scaled(Schrifthoehe, u.factor, o.FontSize);
    const std::int32_t lineDist = r.Scaled(Zeileabstandedit, 1, o.LineDist);
    const std::int32_t charDist = r.Scaled(CharDistanceEdit, 1, o.CharDistance);
    const std::int32_t fillLines = r.Scaled(AnzFuellLinien, 1, o.FillLines);
    // Turns percent back into a fraction, 65 into 0.65. For a field that is no number the old
    // value is returned, but it is not stored, since r.bad is then set.
    const auto fraction = [&r](QLineEdit *e, double old) {
        const std::optional<double> v = r.Number(e);
        return v ? *v / 100 : old;
    };
    const double upSize = fraction(UpCharSizeEdit, o.UpCharSize);
    const double upPos = fraction(UpCharPosEdit, o.UpCharPos);
    const double downSize = fraction(DownCharSizeEdit, o.DownCharSize);
    const double downPos = fraction(DownCharPosEdit, o.DownCharPos);
    const double underlinePos = fraction(UnderlinePosEdit, o.UnderlinePos);
    const double idealWidth = fraction(IdealWidthEdit, o.IdealWidth);
    // Lengths are typed in the current unit and kept in model units; u.factor is the same factor
    // by which the leave checks divide.
    const std::int32_t thin = r.Scaled(ThineLineWidthEdit, u.factor, o.BorderThinLineWidth);
    const std::int32_t middle = r.Scaled(MiddleLineWidthEdit, u.factor, o.BorderMiddleLineWidth);
    const std::int32_t thick = r.Scaled(ThickLineWidthEdit, u.factor, o.BorderThickLineWidth);
    const std::int32_t lrMargin = r.Scaled(LRMarginEdit, 1, o.LRMargin);
    // The scale repeats the divisor of LoadFromOptions: 2.5 typed here belongs to a stored 250.
    // The same pairing holds for the prices with 100 and the HPGL factor with 1000.
    const std::int32_t tbOffset = r.Scaled(TBLayoOffsetEdit, 100, o.TBOffset);
    const std::int32_t tbMulti = r.Scaled(TBLayoMultiEdit, 100, o.TBMultiplier);
    const std::int32_t numLines = r.Scaled(AnzLines, 1, o.NumLines);
    const std::int32_t txtPerA = r.Scaled(TextAntALL, 1, o.TxtPerA);
    const std::int32_t numCol = r.Scaled(AnzColums, 1, o.NumCol);
    const std::int32_t fLine = r.Scaled(FromLine, 1, o.FLine);
    const std::int32_t tLine = r.Scaled(ToLine, 1, o.TLine);
    const std::int32_t drillCutter = r.Scaled(CutterEdit, u.factor, o.DrillCutter);
    const std::int32_t drillMeas = r.Scaled(DrillMeasEdit, u.factor, o.DrillMeas);
    const std::int32_t drillDistance = r.Scaled(DrillDistanceEdit, u.factor, o.DrillDistance);
    const std::int32_t machinePrice = r.Scaled(MachinepriceEdit, 100, o.MachinePrice);
    const std::int32_t cutterPrice = r.Scaled(CutterPriceEdit, 100, o.CutterPrice);
    const std::int32_t materialPrice = r.Scaled(MaterialPriceEdit, 100, o.MaterialPrice);
    const std::int32_t hpglFactor = r.Scaled(HPGLFacEdit, 1000, o.HPGLFactor);
    const std::int32_t overlap = r.Scaled(OverlapEdit, 1, o.HatchOverlap);
    const std::int32_t optimize = r.Scaled(OptimizationEdit, 1, o.HatchOptimize);
    const std::int32_t wmfRes = r.Scaled(WMFResEdit, 1, o.WMFResolution);
    const std::int32_t stepRes = r.Scaled(StepResolutionEdit, 1, o.LaserStepRes);
    const std::int32_t cabCorr = r.Scaled(CABBorderXCorrEdit, u.factor, o.CABBorderXCorr);
    const std::int32_t varPage = r.Scaled(VarPageSizeCorrEdit, u.factor, o.VarPageSizeCorr);
    // Stays an optional, as this is the one number kept as it is typed, neither scaled nor turned
    // into a fraction. LoadFromOptions writes it with "." in every locale, which ReadFloatText
    // accepts in its second pass if the user's own notation does not.
    const std::optional<double> trumpf = r.Number(HPGLScaleEdit);
    const std::int32_t klartext = r.Scaled(KlartextDistanceEdit, 1, o.KlartextDistance);
    // One box for the first field that failed, however many there are; the user meets the next one
    // at the next OK.
    if (r.bad) {
        ShowError(MessageText(1));
        // Climbs from the field through its group box to the widget that is a page of
        // PageControl1; indexOf gives -1 for the widgets in between. Without the change of tab the
        // focus would go to a field on a page the user does not see.
        for (QWidget *w = r.bad; w; w = w->parentWidget())
            if (PageControl1->indexOf(w) >= 0) {
                PageControl1->setCurrentWidget(w);
                break;
            }
        r.bad->setFocus();
        r.bad->selectAll();
        return false;
    }

    // 1. Font and text values, engraving type, layout, drills, prices, colours.
    o.UseTT = TrueTypeSpeedButton->isChecked();
    o.Font = FontComboBox->currentText();
    o.FillLines = fillLines;
    o.FontSize = fontSize;
    o.LineDist = lineDist;
    o.CharDistance = charDist;
    // Built anew from the three buttons: a released button clears its bit.
    o.FontStyle = std::uint8_t((BoldButton->isChecked() ? FontBold : 0) | (ItalicButton->isChecked() ? FontItalic : 0)
                               | (UnderlineButton->isChecked() ? FontUnderline : 0));
    o.Kerning = UseKerning->isChecked();
    // The flags start from 0, so a button that is up clears its bit, and an axis without a pressed
    // alignment button stores no alignment. Bits that are missing from the table below are not
    // carried over.
    std::uint32_t tw = 0;
    const std::pair<QAbstractButton *, std::uint32_t> flags[] = {
        {XStretchButton, TwHorStretch}, {XLimitButton, TwHorLimit},   {YStretchButton, TwVerStretch},
        {YLimitButton, TwVerLimit},     {TMProportionalCheckBox, TwPropHorLimit}, {XCenterButton, TwXCenter},
        {LeftButton, TwXLeft},          {RightButton, TwXRight},      {YCenterButton, TwYCenter},
        {TopButton, TwYTop},            {BottomButton, TwYBottom}};
    for (const auto &[button, bit] : flags)
        if (button->isChecked())
            tw |= bit;
    o.TextFrameFlags = tw;
    o.StretchAlways = TMStretchBarcodeAllwaysCheckBox->isChecked();
    // Without a pressed button none of the branches runs and the stored number stays. That is how
    // a value for which LoadFromOptions found no button survives an OK.
    if (IndSpeedButton->isChecked())
        o.Condensing = 0;
    else if (AllEqSpeedButton->isChecked())
        o.Condensing = 1;
    else if (SizeEqSpeedButton->isChecked())
        o.Condensing = 2;
    o.IdealWidth = idealWidth;
    // The numbers are 0, 1 and 3. There is no button for 2, and if no button is selected EType
    // keeps its value.
    if (NoRadioButton->isChecked())
        o.EType = 0;
    else if (NormRadioButton->isChecked())
        o.EType = 1;
    else if (BreachRadioButton->isChecked())
        o.EType = 3;
    // At most one of the nine is selected because of their group. If none is, the stored point
    // stays; otherwise index 4 is stored as 5.
    for (std::size_t i = 0; i < 9; ++i)
        if (RefPointButtons[i]->isChecked())
            o.RefPoint = std::uint8_t(i + 1);
    o.NumLines = numLines;
    o.TxtPerA = txtPerA;
    o.NumCol = numCol;
    o.FLine = fLine;
    o.TLine = tLine;
    o.TBMultiplier = tbMulti;
    o.TBOffset = tbOffset;
    o.LRMargin = lrMargin;
    o.UpCharSize = upSize;
    o.UpCharPos = upPos;
    o.DownCharSize = downSize;
    o.DownCharPos = downPos;
    o.UnderlinePos = underlinePos;
    const std::array<QRadioButton *, 3> drill{PointRadioButton, CircleRadioButton, CutoutRadioButton};
    // Type and, below, layout count from 1, the reverse of the subtraction in LoadFromOptions.
    // Nothing is written when no button of the group is pressed.
    for (std::size_t i = 0; i < 3; ++i)
        if (drill[i]->isChecked())
            o.DrillType = std::uint8_t(i + 1);
    for (std::size_t i = 0; i < 5; ++i)
        if (DrillLayoutButtons[i]->isChecked())
            o.DrillLayout = std::uint8_t(i + 1);
    o.DrillDistance = drillDistance;
    o.DrillMeas = drillMeas;
    o.DrillCutter = drillCutter;
    o.MachinePrice = machinePrice;
    o.CutterPrice = cutterPrice;
    o.MaterialPrice = materialPrice;
    o.ShowPrice = PriceCheckBox->isChecked();
    o.ManKerning = ManKerningCheckBox->isChecked();
    o.SelfKern = SelfKerningCheckBox->isChecked();
    o.OptimizeBMP = BMPOptmizeCheckbox->isChecked();
    o.HatchOverlap = overlap;
    o.HatchOptimize = optimize;
    // DisplayUnicode, the font of the text list, is not written here: its button has already put
    // it into the options.
    o.UseTextList = LayoutModeCheck->isChecked();
    o.FillCol = FillColorPreview->Color();
    o.BorderCol = BorderColorPreview->Color();
    o.UseFillCol = UseFillColorCheck->isChecked();
    o.UseBorderCol = UseBorderColorCheck->isChecked();

    // 3. Imports, laser control, printer extras.
    o.HPGLFactor = hpglFactor;
    o.WMFResolution = wmfRes;
    o.ImportWMFAsBMP = ImportWmfAsBMPCheckBox->isChecked();
    // The third choice sets this flag as well as ScaleVarGrafikMax below. LoadFromOptions relies
    // on that pair and tests the second flag first.
    o.ScaleVarGrafikImport = ProportionalScaleRadioButton->isChecked() || NonProportionalScaleRadioButton->isChecked();
    o.ScaleVarGrafikMax = NonProportionalScaleRadioButton->isChecked();
    o.UseGraphicErrorBitmap = UseGraphicErrorBitmapCheckbox->isChecked();
    o.UseProtocolFile = CreateLaserHPGLCheck->isChecked();
    o.LaserStepRes = stepRes;
    o.UseCABBorderCorr = USECABBorderCorrCheck->isChecked();
    o.CABBorderXCorr = cabCorr;
    o.UseAdvancedMachineCommands = UseAdvancedMachineCommandsCheck->isChecked();
    o.UsePrinterBorder = UsePrinterBorderCheckBox->isChecked();
    o.UsePrintPageSize = UsePrintPageSizeCheck->isChecked();
    o.UseRV2PrinterSettings = UseRV2PrinterSettingsCheckBox->isChecked();

    // 7. Border lines, curves, barcode, output sorting, printer switches.
    o.BorderThinLineWidth = thin;
    o.BorderMiddleLineWidth = middle;
    o.BorderThickLineWidth = thick;
    // The slider's range of 1 to 150 fits into 16 bits, so the cast loses nothing.
    o.CurveResolution = std::int16_t(CurveResTrackBar->value());
    o.VarPageSizeCorr = std::int16_t(std::uint16_t(std::uint32_t(varPage) & 0xFFFF));
    // Written as 1 or 2 in each case: a version with another number is shown unchecked and becomes
    // 1 at OK.
    o.BarcodeVersion = BarcodeModuleVersionCheckBox->isChecked() ? 2 : 1;
    o.ClearSpacesFromBarcode = ClearSpacesFromBarcodeCheckBox->isChecked();
    o.CreateBCOnRealData = CreateBCOnRealDataCheckbox->isChecked();
    o.BarcodeUseErrorBitmap = UseBCErrorBitmapCheckbox->isChecked();
    o.FBCEscSymbols = UseBCESCSymbolsCheckbox->isChecked();
    o.SaveAs186 = SaveAs186CheckBox->isChecked();
    // Reading the optional without a test is allowed here: if the field had not held a number,
    // r.bad would be set and the method would have returned above.
    o.TrumpfScale = *trumpf;
    o.KlartextDistance = klartext;
    o.PauseEngravingOnCut = PauseEngravingOnCutCheckBox->isChecked();
    o.SortUseCutout = UseSortColorListCutOutCheckBox->isChecked();
    for (std::size_t i = 0; i < 5; ++i)
        o.SortColors[i] = {SortColorPanels[i]->Color(), UseSortColorCheckBoxes[i]->isChecked()};
    o.MultiMBor = MultiMatrixBorderCutCheck->isChecked();
    o.MultiMBorColor = MutliMatrixBorderColorPanel->Color();
    // The position is the value, 0 or 1. The list is filled when the page is built and
    // LoadFromOptions selects an entry, so the index is not -1 here.
    o.TextRenderType = TextRenderTypeComboBox->currentIndex();
    o.ConfirmFilePrinterMode = ConfrimFileDevModeCheckBox->isChecked();
    o.SetPaperSize = SendPaperSizeCheckBox->isChecked();
    o.UseCABPrintSpec = CABSpecCheckBox->isChecked();
    o.UseCABDriverGen2 = UseCABV2DriverCheckBox->isChecked();
    o.GS1DataMatrixBracket = std::uint8_t(GS1BracketDatamatrixComboBox->currentIndex() == 1 ? 1 : 0);

    // Set after the last assignment, so accept takes the store as done only when the options are
    // complete. The early return for a malformed field leaves it false.
    m_stored = true;
    return true;
}

void TStandardWin::accept()
{
    // Cleared before each attempt; otherwise a success from an earlier opening of the dialog would
    // still count. BaseDialog::accept does the work in between, and m_stored tells afterwards
    // whether StoreToOptions got to its end.
    m_stored = false;
    BaseDialog::accept();
    // The optional hook runs after the base class has finished, when the new options are in place.
    // After a malformed field it is not called.
    if (m_stored && AfterStore)
        AfterStore();
}

// Puts the texts of the current language on the controls. It runs at the end of the constructor
// and again whenever m_translation calls back, so it must not build anything or touch values the
// user has typed. TabSheet1 and TabSheet3 have no line here and keep the titles given in the
// constructor.
void TStandardWin::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(this, m_store.GetText(2001));
    SetCaption(Page1, m_store.GetText(2002));
    SetCaption(Page2, m_store.GetText(2003));
    SetCaption(Page3, m_store.GetText(2004));
    SetCaption(Page4, m_store.GetText(2005));
    SetCaption(GroupLabel1, m_store.GetText(2007));
    SetCaption(GroupLabel2, m_store.GetText(2008));
    SetCaption(Label10, m_store.GetText(2009));
    SetCaption(Label9, m_store.GetText(2010));
    SetCaption(Label5, m_store.GetText(2011));
    SetCaption(MassLabel1, m_store.GetText(2012));
    // For the fields made with LabelledEdit the edit itself is passed, not a label: these labels
    // have no member of their own. The same goes for the height, line distance and layout fields
    // below.
    SetCaption(AnzFuellLinien, m_store.GetText(2013));
    SetCaption(Schrifthoehe, m_store.GetText(2014));
    SetCaption(Zeileabstandedit, m_store.GetText(2015));
    SetCaption(GroupLabel3, m_store.GetText(2016));
    SetCaption(Label19, m_store.GetText(2017));
    SetCaption(Label20, m_store.GetText(2018));
    SetCaption(Label23, m_store.GetText(2019));
    SetCaption(Label24, m_store.GetText(2020));
    SetCaption(Label25, m_store.GetText(2021));
    SetCaption(GroupLabel4, m_store.GetText(2022));
    SetCaption(Label21, m_store.GetText(2023));
    SetCaption(Label22, m_store.GetText(2024));
    SetCaption(Label26, m_store.GetText(2025));
    SetCaption(Label27, m_store.GetText(2026));
    SetCaption(Label28, m_store.GetText(2027));
    SetCaption(GroupLabel9, m_store.GetText(2028));
    SetCaption(NoRadioButton, m_store.GetText(2029));
    SetCaption(NormRadioButton, m_store.GetText(2030));
    SetCaption(BreachRadioButton, m_store.GetText(2031));
    SetCaption(GroupLabel5, m_store.GetText(2032));
    SetCaption(GroupLabel6, m_store.GetText(2033));
    SetCaption(Label12, m_store.GetText(2034));
    SetCaption(Label1, m_store.GetText(2036));
    SetCaption(TextAntALL, m_store.GetText(2037));
    SetCaption(Label2, m_store.GetText(2038));
    SetCaption(Label3, m_store.GetText(2039));
    SetCaption(GroupLabel7, m_store.GetText(2040));
    SetCaption(Label15, m_store.GetText(2041));
    SetCaption(Label16, m_store.GetText(2042));
    SetCaption(Label17, m_store.GetText(2043));
    SetCaption(Label18, m_store.GetText(2044));
    SetCaption(AnzLines, m_store.GetText(2045));
    SetCaption(AnzColums, m_store.GetText(2046));
    SetCaption(FromLine, m_store.GetText(2047));
    SetCaption(ToLine, m_store.GetText(2048));
    SetCaption(UseKerning, m_store.GetText(2054));
    SetCaption(Label4, m_store.GetText(2055));
    SetCaption(Label14, m_store.GetText(2056));
    SetCaption(GroupLabel10, m_store.GetText(2057));
    SetCaption(Label29, m_store.GetText(2058));
    // These three buttons get two texts each: the hint here explains them, the caption further
    // down is the short text on the button.
    SetHint(SizeEqSpeedButton, m_store.GetText(2059));
    SetHint(AllEqSpeedButton, m_store.GetText(2060));
    SetHint(IndSpeedButton, m_store.GetText(2061));
    // Both axes use the same words, so the horizontal and the vertical label share one text
    // number; the next pair does so too.
    SetCaption(Label8, m_store.GetText(2064));
    SetCaption(Label30, m_store.GetText(2064));
    SetCaption(Label11, m_store.GetText(2065));
    SetCaption(Label33, m_store.GetText(2065));
    SetCaption(GroupLabel12, m_store.GetText(2067));
    SetCaption(Label34, m_store.GetText(2068));
    SetCaption(Page5, m_store.GetText(2069));
    SetCaption(GroupLabel13, m_store.GetText(2070));
    SetCaption(PointRadioButton, m_store.GetText(2071));
    SetCaption(CircleRadioButton, m_store.GetText(2072));
    SetCaption(CutoutRadioButton, m_store.GetText(2073));
    SetCaption(GroupLabel14, m_store.GetText(2074));
    SetCaption(GroupLabel15, m_store.GetText(2075));
    SetCaption(Label36, m_store.GetText(2076));
    SetCaption(Label37, m_store.GetText(2077));
    SetCaption(Page6, m_store.GetText(2078));
    SetCaption(GroupLabel16, m_store.GetText(2079));
    SetCaption(Label40, m_store.GetText(2080));
    SetCaption(Label41, m_store.GetText(2081));
    SetCaption(Label42, m_store.GetText(2082));
    SetCaption(PriceCheckBox, m_store.GetText(2083));
    SetCaption(Label43, m_store.GetText(2084));
    SetCaption(Label44, m_store.GetText(2085));
    SetCaption(Label45, m_store.GetText(2086));
    SetCaption(GroupLabel8, m_store.GetText(2087));
    SetCaption(GroupLabel11, m_store.GetText(2088));
    SetCaption(DrillDistanceLabel, m_store.GetText(2095));
    SetCaption(GroupLabel18, m_store.GetText(2096));
    SetCaption(ManKerningCheckBox, m_store.GetText(2097));
    SetCaption(SelfKerningCheckBox, m_store.GetText(2098));
    SetCaption(GroupLabel19, m_store.GetText(2099));
    SetCaption(Label48, m_store.GetText(2100));
    SetCaption(BMPOptmizeCheckbox, m_store.GetText(2101));
    SetCaption(GroupLabel24, m_store.GetText(2120));
    SetCaption(CreateLaserHPGLCheck, m_store.GetText(2121));
    SetCaption(Label55, m_store.GetText(2122));
    SetCaption(Label56, m_store.GetText(2123));
    SetCaption(GroupLabel23, m_store.GetText(2124));
    SetCaption(Label54, m_store.GetText(2125));
    SetCaption(TextborderGroupLabel, m_store.GetText(2126));
    SetCaption(ThinLineLabel, m_store.GetText(2127));
    SetCaption(MidLineLabel, m_store.GetText(2128));
    SetCaption(ThickLineLabel, m_store.GetText(2129));
    SetCaption(ColorGroupLabel, m_store.GetText(2130));
    SetCaption(FillColorLabel, m_store.GetText(2131));
    SetCaption(BorderColorLabel, m_store.GetText(2132));
    SetCaption(UseBorderColorCheck, m_store.GetText(2133));
    SetCaption(UseFillColorCheck, m_store.GetText(2134));
    SetHint(ChangeFillColorButton, m_store.GetText(2135));
    SetHint(ChangeBorderColorButton, m_store.GetText(2136));
    SetCaption(LayoutGroupLabel, m_store.GetText(2137));
    SetCaption(LayoutModeCheck, m_store.GetText(2138));
    SetCaption(UnicodeFontGroupLabel, m_store.GetText(2139));
    SetHint(ChangeUnicodeFontButton, m_store.GetText(2140));
    SetCaption(ResolutionGroupLabel, m_store.GetText(2141));
    SetCaption(ResolutionLabel, m_store.GetText(2142));
    SetHint(CurveResTrackBar, m_store.GetText(2143));
    SetCaption(HatchFillGroupLabel, m_store.GetText(2144));
    SetCaption(OverlapLabel, m_store.GetText(2145));
    SetCaption(OptimizationLabel, m_store.GetText(2146));
    SetCaption(PercentageofCutterWidthLabel1, m_store.GetText(2147));
    SetCaption(PercentageofCutterWidthLabel2, m_store.GetText(2148));
    SetCaption(ImportWmfAsBMPCheckBox, m_store.GetText(2149));
    SetCaption(VariableGraphicImportGroupLabel, m_store.GetText(2150));
    SetCaption(NoScaleRadioButton, m_store.GetText(2151));
    SetCaption(ProportionalScaleRadioButton, m_store.GetText(2152));
    SetCaption(NonProportionalScaleRadioButton, m_store.GetText(2153));
    SetCaption(EngravingMachineGroupLabel, m_store.GetText(2154));
    SetCaption(UseAdvancedMachineCommandsCheck, m_store.GetText(2155));
    SetCaption(CABExtraGroupLabel, m_store.GetText(2156));
    SetCaption(USECABBorderCorrCheck, m_store.GetText(2157));
    SetHint(CABBorderXCorrEdit, m_store.GetText(2158));
    SetCaption(PrinterExtraGroupLabel, m_store.GetText(2159));
    SetCaption(UsePrinterBorderCheckBox, m_store.GetText(2160));
    SetCaption(KorrVarPagesLabel, m_store.GetText(2161));
    SetHint(VarPageSizeCorrEdit, m_store.GetText(2162));
    SetCaption(UsePrintPageSizeCheck, m_store.GetText(2163));
    SetCaption(BarcodeModuleVersionCheckBox, m_store.GetText(2165));
    SetCaption(TMProportionalCheckBox, m_store.GetText(2168));
    SetCaption(UseGraphicErrorBitmapCheckbox, m_store.GetText(2169));
    SetCaption(UseRV2PrinterSettingsCheckBox, m_store.GetText(2170));
    SetCaption(FileFormatGroupLabel, m_store.GetText(2171));
    SetCaption(SaveAs186CheckBox, m_store.GetText(2172));
    SetCaption(OutPutTabSheet, m_store.GetText(2180));
    SetCaption(TrumpfLaserGroupLabel, m_store.GetText(2181));
    SetCaption(TrueTypeGroupLabel, m_store.GetText(2182));
    SetCaption(SortGroupLabel, m_store.GetText(2183));
    SetCaption(ScaleTLLabel, m_store.GetText(2184));
    SetCaption(TTRenderingLabel, m_store.GetText(2185));
    SetCaption(UseSortColorListCutOutCheckBox, m_store.GetText(2186));
    // The five group texts have consecutive numbers, 2187 to 2191, in the order of the array. They
    // replace the counted German texts set when the page was built.
    SetCaption(SortGroupLabels[0], m_store.GetText(2187));
    SetCaption(SortGroupLabels[1], m_store.GetText(2188));
    SetCaption(SortGroupLabels[2], m_store.GetText(2189));
    SetCaption(SortGroupLabels[3], m_store.GetText(2190));
    SetCaption(SortGroupLabels[4], m_store.GetText(2191));
    SetCaption(PauseEngravingOnCutCheckBox, m_store.GetText(2192));
    SetCaption(MultiMatrixBorderCutCheck, m_store.GetText(2193));
    SetCaption(ClearSpacesFromBarcodeCheckBox, m_store.GetText(2200));
    SetCaption(CreateBCOnRealDataCheckbox, m_store.GetText(2201));
    SetCaption(UseBCErrorBitmapCheckbox, m_store.GetText(2202));
    SetCaption(TMStretchBarcodeAllwaysCheckBox, m_store.GetText(2203));
    SetCaption(UseBCESCSymbolsCheckbox, m_store.GetText(2204));
    SetCaption(GS1GroupLabel, m_store.GetText(2205));
    SetCaption(GS1BorderLabel, m_store.GetText(2206));
    SetCaption(DistanceKlarTextLabel, m_store.GetText(2207));
    SetCaption(SpecPrinterTabSheet, m_store.GetText(2250));
    SetCaption(SendPaperSizeCheckBox, m_store.GetText(2251));
    SetCaption(ConfrimFileDevModeCheckBox, m_store.GetText(2253));
    SetCaption(PrinterInfoGroupLabel, m_store.GetText(2254));
    SetCaption(CABGroupLabel, m_store.GetText(2255));
    SetCaption(CABSpecCheckBox, m_store.GetText(2256));
    SetCaption(UseCABV2DriverCheckBox, m_store.GetText(2257));
    // setItemText changes the wording in place, so the selected entry survives a change of
    // language. Clearing and refilling the list would lose the selection and with it the bracket
    // StoreToOptions reads from the index.
    GS1BracketDatamatrixComboBox->setItemText(0, m_store.GetText(93000));
    GS1BracketDatamatrixComboBox->setItemText(1, m_store.GetText(93001));
    // The captions of the stretch, limit and centre buttons are shared by both axes. The remaining
    // alignments have numbers of their own, as left and right or top and bottom differ.
    SetCaption(XStretchButton, m_store.GetText(93002));
    SetCaption(YStretchButton, m_store.GetText(93002));
    SetCaption(XLimitButton, m_store.GetText(93003));
    SetCaption(YLimitButton, m_store.GetText(93003));
    SetCaption(LeftButton, m_store.GetText(93004));
    SetCaption(XCenterButton, m_store.GetText(93005));
    SetCaption(YCenterButton, m_store.GetText(93005));
    SetCaption(RightButton, m_store.GetText(93006));
    SetCaption(TopButton, m_store.GetText(93007));
    SetCaption(BottomButton, m_store.GetText(93008));
    SetCaption(IndSpeedButton, m_store.GetText(93009));
    SetCaption(AllEqSpeedButton, m_store.GetText(93010));
    SetCaption(SizeEqSpeedButton, m_store.GetText(93011));
    // The letters on the style buttons depend on the language: F, K and U from BuildFontPage are
    // the German ones.
    SetCaption(BoldButton, m_store.GetText(93012));
    SetCaption(ItalicButton, m_store.GetText(93013));
    SetCaption(UnderlineButton, m_store.GetText(93014));
    // The two font kind buttons and the two script buttons keep the signs they were built with in
    // every language; just their hints are translated.
    SetHint(TrueTypeSpeedButton, m_store.GetText(93015));
    SetHint(EngraveFontButton, m_store.GetText(93016));
    SetHint(HochStellenButton, m_store.GetText(93017));
    SetHint(TiefStelleButton, m_store.GetText(93018));
}

} // namespace lx
