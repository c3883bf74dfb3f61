/*
 * Runs a four-page wizard that collects the settings of a scale and generates it into the current
 * job. The constructor builds the pages and leaves their captions empty; Translate fills them, so
 * it can run again at any time. The settings live in m_data: ShowSettings copies them into the
 * widgets, and ReadSettings parses the widgets into a separate copy that replaces m_data only when
 * every field is valid. Saving and generating both go through ReadSettings, while opening a file
 * goes through SetSettings. One button both cancels and finishes, and its caption decides which,
 * so every change of page has to update that caption.
 */
#include "editor/scale_wizard_dialog.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "render/engraving_font_preview.h"
#include "render/truetype_font_list.h"
#include "settings/color_choice_dialog.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// The object name is the same as the member name, and the parent widget owns and deletes the
// field.
QLineEdit *Edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaximumWidth(90);
    return e;
}

template <class W>
W *Named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Uses 15 significant digits, the number a double carries reliably, so 0.1 shows as 0.1 without a
// tail of binary rounding digits.
QString General(double v) { return QLocale().toString(v, 'g', 15); }

QString Degrees(std::int32_t tenths) { return General(tenths / 10.0); }

// The page a field sits on.
int PageOf(const QStackedWidget *pages, const QWidget *field)
{
    // isAncestorOf looks through nested widgets, so NoOfSegmentsEdit, which sits in SegmentPanel,
    // is still found on the second page.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->widget(i)->isAncestorOf(field))
            return i;
    // A field that lies on none of the pages leads to the first one.
    return 0;
}

QString EngravingFontFolder() { return ProgramOptions ? ProgramOptions->DirQuvian : QString(); }

QStringList EngravingFonts()
{
    // Without program options the folder is empty, and the result is then an empty list without
    // any directory being read.
    const QString folder = EngravingFontFolder();
    return folder.isEmpty() ? QStringList() : ListEngravingFontFiles(folder);
}

QString JobsFolder() { return ProgramOptions ? ProgramOptions->DirJobs : QString(); }

} // namespace

// Creates an empty label and notes its text number in m_texts. Translate sets the words later, so
// a caption made here needs no line of its own there.
QLabel *TScaleWizDlg::Text(int number, QWidget *parent)
{
    auto *l = new QLabel(parent);
    m_texts.push_back({l, number});
    return l;
}

// Works like Text, but notes only whether the label stands for degrees. Translate then writes
// either the degree text or the name of the current length unit, which can differ from one call to
// the next.
QLabel *TScaleWizDlg::Unit(QWidget *parent, bool degrees)
{
    auto *l = new QLabel(parent);
    m_units.push_back({l, degrees});
    return l;
}

// Builds everything in one pass. The order matters at the end: Translate and ShowSettings reach
// into widgets of all four pages, so they run only after the last page and the buttons exist.
TScaleWizDlg::TScaleWizDlg(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("ScaleWizDlg"));
    // Without program options m_data keeps the values it was constructed with.
    if (ProgramOptions)
        m_data = StartScaleData(*ProgramOptions);
    auto *layout = new QVBoxLayout(this);
    Label34 = Text(13501, this);
    Label34->setObjectName(QStringLiteral("Label34"));
    QFont bold = Label34->font();
    bold.setBold(true);
    // Scales the dialog's own font size instead of setting a fixed one: 10 points become 13.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Label34->setFont(bold);
    layout->addWidget(Label34);
    Label1 = Text(13502, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    PageControl1 = Named<QStackedWidget>(this, "PageControl1");
    layout->addWidget(PageControl1, 1);

    // Page 1: kind and size.
    auto *page1 = new QWidget(PageControl1);
    auto *v1 = new QVBoxLayout(page1);
    v1->addWidget(Text(13506, page1));
    auto *kinds = new QButtonGroup(this);
    HorizontalRadioButton = Named<QRadioButton>(page1, "HorizontalRadioButton");
    VerticalRadioButton = Named<QRadioButton>(page1, "VerticalRadioButton");
    DialRadioButton = Named<QRadioButton>(page1, "DialRadioButton");
    for (QRadioButton *b : {HorizontalRadioButton, VerticalRadioButton, DialRadioButton}) {
        kinds->addButton(b);
        v1->addWidget(b);
    }
    v1->addSpacing(8);
    v1->addWidget(Text(13503, page1));
    // Gives each kind of scale its own panel with the columns caption, field and unit. KindChanged
    // can then hide a whole set at once; the spare fourth column takes up the extra width so the
    // fields stay at the left.
    const auto sizePanel = [this, page1, v1](const char *name) {
        auto *panel = Named<QWidget>(page1, name);
        auto *g = new QGridLayout(panel);
        g->setContentsMargins(0, 0, 0, 0);
        g->setColumnStretch(3, 1);
        v1->addWidget(panel);
        return std::pair{panel, g};
    };
    auto [hp, hg] = sizePanel("HorizontalPanel");
    HorizontalPanel = hp;
    WidthEdit = Edit(hp, "WidthEdit");
    hg->addWidget(Text(13504, hp), 0, 0);
    hg->addWidget(WidthEdit, 0, 1);
    hg->addWidget(Unit(hp), 0, 2);
    auto [vp, vg] = sizePanel("VerticalPanel");
    VerticalPanel = vp;
    HeightEdit = Edit(vp, "HeightEdit");
    vg->addWidget(Text(13505, vp), 0, 0);
    vg->addWidget(HeightEdit, 0, 1);
    vg->addWidget(Unit(vp), 0, 2);
    auto [dp, dg] = sizePanel("DialPanel");
    DialPanel = dp;
    RadiusEdit = Edit(dp, "RadiusEdit");
    StartAngleEdit = Edit(dp, "StartAngleEdit");
    EndAngleEdit = Edit(dp, "EndAngleEdit");
    dg->addWidget(Text(13507, dp), 0, 0);
    dg->addWidget(RadiusEdit, 0, 1);
    dg->addWidget(Unit(dp), 0, 2);
    dg->addWidget(Text(13524, dp), 1, 0);
    dg->addWidget(StartAngleEdit, 1, 1);
    dg->addWidget(Unit(dp, true), 1, 2);
    dg->addWidget(Text(13525, dp), 2, 0);
    dg->addWidget(EndAngleEdit, 2, 1);
    dg->addWidget(Unit(dp, true), 2, 2);
    v1->addStretch();
    PageControl1->addWidget(page1);

    // Page 2: division and labels.
    auto *page2 = new QWidget(PageControl1);
    auto *g2 = new QGridLayout(page2);
    g2->addWidget(Text(13570, page2), 0, 0);
    auto *lines = new QHBoxLayout;
    // This page holds two independent sets of radio buttons under one parent. Qt makes sibling
    // radio buttons exclude each other, so without separate groups choosing a line position would
    // clear the choice between text step and segments.
    auto *lineGroup = new QButtonGroup(this);
    TopLineButton = Named<QRadioButton>(page2, "TopLineButton");
    MiddleLineButton = Named<QRadioButton>(page2, "MiddleLineButton");
    BottomLineButton = Named<QRadioButton>(page2, "BottomLineButton");
    NoLineButton = Named<QRadioButton>(page2, "NoLineButton");
    for (QRadioButton *b : {TopLineButton, MiddleLineButton, BottomLineButton, NoLineButton}) {
        lineGroup->addButton(b);
        lines->addWidget(b);
    }
    lines->addStretch();
    g2->addLayout(lines, 0, 1, 1, 3);
    DrawScaleBaseLineCheckBox = Named<QCheckBox>(page2, "DrawScaleBaseLineCheckBox");
    g2->addWidget(DrawScaleBaseLineCheckBox, 1, 1, 1, 3);
    g2->addWidget(Text(13543, page2), 2, 0);
    g2->addWidget(Text(13509, page2), 2, 1);
    StartValueEdit = Edit(page2, "StartValueEdit");
    g2->addWidget(StartValueEdit, 2, 2);
    g2->addWidget(Text(13508, page2), 3, 1);
    EndValueEdit = Edit(page2, "EndValueEdit");
    g2->addWidget(EndValueEdit, 3, 2);
    g2->addWidget(Text(13542, page2), 4, 0);
    g2->addWidget(Text(13517, page2), 4, 1);
    StepEdit = Edit(page2, "StepEdit");
    g2->addWidget(StepEdit, 4, 2);
    g2->addWidget(Text(13544, page2), 5, 0);
    auto *labelGroup = new QButtonGroup(this);
    TextStepRadioButton = Named<QRadioButton>(page2, "TextStepRadioButton");
    SegmentsRadioButton = Named<QRadioButton>(page2, "SegmentsRadioButton");
    labelGroup->addButton(TextStepRadioButton);
    labelGroup->addButton(SegmentsRadioButton);
    g2->addWidget(TextStepRadioButton, 5, 1);
    TextStepEdit = Edit(page2, "TextStepEdit");
    g2->addWidget(TextStepEdit, 5, 2);
    g2->addWidget(Text(13528, page2), 5, 3);
    g2->addWidget(SegmentsRadioButton, 6, 1);
    SegmentPanel = Named<QWidget>(page2, "SegmentPanel");
    auto *gs = new QGridLayout(SegmentPanel);
    gs->setContentsMargins(0, 0, 0, 0);
    gs->addWidget(Text(13547, SegmentPanel), 0, 0);
    NoOfSegmentsEdit = Edit(SegmentPanel, "NoOfSegmentsEdit");
    gs->addWidget(NoOfSegmentsEdit, 0, 1);
    gs->addWidget(Text(13548, SegmentPanel), 1, 0);
    CenterTextComboBox = Named<QComboBox>(SegmentPanel, "CenterTextComboBox");
    // The entries start out empty because Translate uses setItemText, which has no effect on an
    // index that does not exist. A new entry needs both a higher count here and a line there.
    for (int i = 0; i < 3; ++i)
        CenterTextComboBox->addItem(QString());
    gs->addWidget(CenterTextComboBox, 1, 1);
    gs->setColumnStretch(2, 1);
    g2->addWidget(SegmentPanel, 7, 1, 1, 3);
    g2->setColumnStretch(4, 1);
    g2->setRowStretch(8, 1);
    PageControl1->addWidget(page2);

    // Page 3: ticks and lines.
    auto *page3 = new QWidget(PageControl1);
    auto *g3 = new QGridLayout(page3);
    g3->addWidget(Text(13518, page3), 0, 0, 1, 4);
    UseLLinesCheckBox = Named<QCheckBox>(page3, "UseLLinesCheckBox");
    LLinePosEdit = Edit(page3, "LLinePosEdit");
    g3->addWidget(UseLLinesCheckBox, 1, 0);
    g3->addWidget(LLinePosEdit, 1, 1);
    g3->addWidget(Text(13519, page3), 1, 2);
    UseMLinesCheckBox = Named<QCheckBox>(page3, "UseMLinesCheckBox");
    MLinePosEdit = Edit(page3, "MLinePosEdit");
    g3->addWidget(UseMLinesCheckBox, 2, 0);
    g3->addWidget(MLinePosEdit, 2, 1);
    g3->addWidget(Text(13520, page3), 2, 2);
    UseSLinesCheckBox = Named<QCheckBox>(page3, "UseSLinesCheckBox");
    g3->addWidget(UseSLinesCheckBox, 3, 0, 1, 3);
    g3->addWidget(Text(13516, page3), 4, 0, 1, 4);
    LargeLineEdit = Edit(page3, "LargeLineEdit");
    MiddleLineEdit = Edit(page3, "MiddleLineEdit");
    SmallLineEdit = Edit(page3, "SmallLineEdit");
    // The three sizes take rows 5 to 7, which leaves row at 8 for the check box, 9 for the line
    // width and 10 for the colour. Row 11 then stretches, keeping the rest at the top.
    int row = 5;
    for (auto [caption, edit] : {std::pair{13521, LargeLineEdit}, std::pair{13522, MiddleLineEdit},
                                 std::pair{13523, SmallLineEdit}}) {
        g3->addWidget(Text(caption, page3), row, 0);
        g3->addWidget(edit, row, 1);
        g3->addWidget(Unit(page3), row, 2);
        ++row;
    }
    UseScaleLineCheckbox = Named<QCheckBox>(page3, "UseScaleLineCheckbox");
    // This choice is not part of TScaleData: ShowSettings and ReadSettings leave it alone, and it
    // is not written with the settings. It starts ticked and is read only when the scale is
    // generated.
    UseScaleLineCheckbox->setChecked(true);
    g3->addWidget(UseScaleLineCheckbox, row++, 0, 1, 3);
    LineWidthEdit = Edit(page3, "LineWidthEdit");
    g3->addWidget(Text(13556, page3), row, 0);
    g3->addWidget(LineWidthEdit, row, 1);
    g3->addWidget(Unit(page3), row++, 2);
    LineColorPanel = new TColorPanel("LineColorPanel", page3);
    LineColorPanel->setFixedSize(60, 20);
    g3->addWidget(Text(13555, page3), row, 0);
    g3->addWidget(LineColorPanel, row++, 1);
    g3->setColumnStretch(3, 1);
    g3->setRowStretch(row, 1);
    PageControl1->addWidget(page3);

    // Page 4: labels.
    auto *page4 = new QWidget(PageControl1);
    auto *g4 = new QGridLayout(page4);
    UseScaleLabelCheckbox = Named<QCheckBox>(page4, "UseScaleLabelCheckbox");
    // Handled like UseScaleLineCheckbox: ticked at the start, kept outside the settings and read
    // only when generating.
    UseScaleLabelCheckbox->setChecked(true);
    g4->addWidget(UseScaleLabelCheckbox, 0, 0, 1, 3);
    auto *fontKinds = new QHBoxLayout;
    auto *fontGroup = new QButtonGroup(this);
    TrueTypeButton = Named<QRadioButton>(page4, "TrueTypeButton");
    EngravingFontButton = Named<QRadioButton>(page4, "EngravingFontButton");
    fontGroup->addButton(TrueTypeButton);
    fontGroup->addButton(EngravingFontButton);
    fontKinds->addWidget(TrueTypeButton);
    fontKinds->addWidget(EngravingFontButton);
    fontKinds->addStretch();
    g4->addLayout(fontKinds, 1, 1, 1, 3);
    g4->addWidget(Text(13558, page4), 2, 0);
    FontComboBox = Named<QComboBox>(page4, "FontComboBox");
    FontComboBox->setMinimumWidth(220);
    FontComboBox->setMaxVisibleItems(16);
    g4->addWidget(FontComboBox, 2, 1, 1, 3);
    g4->addWidget(Text(13559, page4), 3, 0);
    CharHeightEdit = Edit(page4, "CharHeightEdit");
    g4->addWidget(CharHeightEdit, 3, 1);
    g4->addWidget(Unit(page4), 3, 2);
    g4->addWidget(Text(13560, page4), 4, 0);
    TextColorPanel = new TColorPanel("TextColorPanel", page4);
    TextColorPanel->setFixedSize(60, 20);
    g4->addWidget(TextColorPanel, 4, 1);
    FixedCharDistanceCheckBox = Named<QCheckBox>(page4, "FixedCharDistanceCheckBox");
    g4->addWidget(FixedCharDistanceCheckBox, 5, 0);
    CharDistanceEdit = Edit(page4, "CharDistanceEdit");
    g4->addWidget(CharDistanceEdit, 5, 1);
    g4->addWidget(Unit(page4), 5, 2);
    g4->addWidget(Text(13562, page4), 6, 0);
    VerHorTextRotationAngleComboBox = Named<QComboBox>(page4, "VerHorTextRotationAngleComboBox");
    for (int i = 0; i < 3; ++i)
        VerHorTextRotationAngleComboBox->addItem(QString());
    DialTextRotationAngleComboBox = Named<QComboBox>(page4, "DialTextRotationAngleComboBox");
    for (int i = 0; i < 4; ++i)
        DialTextRotationAngleComboBox->addItem(QString());
    // Both boxes share one grid cell. KindChanged shows exactly one of them, depending on whether
    // a dial is chosen.
    g4->addWidget(VerHorTextRotationAngleComboBox, 6, 1, 1, 2);
    g4->addWidget(DialTextRotationAngleComboBox, 6, 1, 1, 2);
    g4->setColumnStretch(3, 1);
    g4->setRowStretch(7, 1);
    PageControl1->addWidget(page4);

    // The font preview beside the open list.
    FontPreviewPanel = new QLabel(this, Qt::ToolTip | Qt::FramelessWindowHint);
    FontPreviewPanel->setObjectName(QStringLiteral("FontPreviewPanel"));
    FontPreviewPanel->setFixedSize(FontPreviewWidth, FontPreviewHeight);
    FontPreviewPanel->hide();
    // The open list is a separate popup window. Watching it lets eventFilter notice when it closes
    // without a choice, for instance by Escape, where activated is not emitted.
    FontComboBox->view()->window()->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    SaveFileButton = Named<QToolButton>(this, "SaveFileButton");
    SaveFileButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    SpeedButton1 = Named<QToolButton>(this, "SpeedButton1");
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    buttons->addWidget(SaveFileButton);
    buttons->addWidget(SpeedButton1);
    buttons->addStretch();
    PreviousButton = Named<QPushButton>(this, "PreviousButton");
    NextButton = Named<QPushButton>(this, "NextButton");
    CancelButton = Named<QPushButton>(this, "CancelButton");
    for (QPushButton *b : {PreviousButton, NextButton, CancelButton}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, so pressing Enter in a
        // field would click one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(NextButton, &QPushButton::clicked, this, [this] { NextButtonClick(); });
    connect(PreviousButton, &QPushButton::clicked, this, [this] { PreviousButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(SaveFileButton, &QToolButton::clicked, this, [this] { SaveFileButtonClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // The clicked signal comes from the user's action and not from setChecked, so ShowSettings can
    // select a kind without this handler overwriting the loaded choice between text step and
    // segments.
    for (QRadioButton *b : {HorizontalRadioButton, VerticalRadioButton, DialRadioButton})
        connect(b, &QRadioButton::clicked, this, [this] {
            // The segment choice is visible only for a dial. Going back to the text step on a
            // change of kind prevents a hidden button from staying selected.
            TextStepRadioButton->setChecked(true);
            KindChanged();
        });
    for (TColorPanel *p : {LineColorPanel, TextColorPanel})
        connect(p, &TColorPanel::clicked, p, [p] { p->ChooseFromPanel(); });
    // The argument is evaluated before the list is cleared, so the name chosen in the old list is
    // looked up in the new one. If it is not there, the first entry is taken.
    connect(TrueTypeButton, &QRadioButton::clicked, this, [this] { FillFontList(FontListSelection()); });
    connect(EngravingFontButton, &QRadioButton::clicked, this, [this] { FillFontList(FontListSelection()); });
    // The highlighted signal follows the mouse or the arrow keys through the list, so the preview
    // changes before anything is chosen; activated marks the choice and ends the preview.
    connect(FontComboBox, &QComboBox::highlighted, this, [this](int index) { ShowFontPreview(index); });
    connect(FontComboBox, &QComboBox::activated, this, [this] { HideFontPreview(); });

    // Registered only now because the callback touches widgets from every page. The registration
    // is held in a member, so it is destroyed together with the dialog.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::ScaleWizDlg,
                                                                  [this] { Translate(); });
    Translate();
    ShowSettings();
    PageControl1->setCurrentIndex(0);
    resize(560, 440);
}

TScaleWizDlg::~TScaleWizDlg() = default;

// Changes captions only, never values, so it can run while the user is halfway through the pages.
// The combo box entries are renamed in place, which leaves their selection as it was.
void TScaleWizDlg::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(13501));
    for (const auto &[label, number] : m_texts)
        label->setText(m_store.GetText(number));
    HorizontalRadioButton->setText(t(13532));
    VerticalRadioButton->setText(t(13533));
    DialRadioButton->setText(t(13534));
    TopLineButton->setText(t(13512));
    MiddleLineButton->setText(t(13513));
    BottomLineButton->setText(t(13514));
    NoLineButton->setText(t(13541));
    DrawScaleBaseLineCheckBox->setText(t(13510));
    TextStepRadioButton->setText(t(13545));
    SegmentsRadioButton->setText(t(13546));
    UseLLinesCheckBox->setText(t(13529));
    UseMLinesCheckBox->setText(t(13530));
    UseSLinesCheckBox->setText(t(13531));
    UseScaleLineCheckbox->setText(t(13571));
    UseScaleLabelCheckbox->setText(t(13557));
    TrueTypeButton->setText(t(13526));
    EngravingFontButton->setText(t(13527));
    FixedCharDistanceCheckBox->setText(t(13561));
    SaveFileButton->setToolTip(t(13537));
    SpeedButton1->setToolTip(t(13538));
    PreviousButton->setText(t(13535));
    NextButton->setText(t(13536));
    // The caption has to match the page even after a change of language, because CancelButtonClick
    // compares it with text 70 to tell finishing from cancelling.
    CancelButton->setText(PageControl1->currentIndex() == PageControl1->count() - 1 ? MessageText(70)
                                                                                    : MessageText(71));
    CenterTextComboBox->setItemText(0, t(13549));
    CenterTextComboBox->setItemText(1, t(13550));
    CenterTextComboBox->setItemText(2, t(13551));
    VerHorTextRotationAngleComboBox->setItemText(0, t(13563));
    VerHorTextRotationAngleComboBox->setItemText(1, t(13564));
    VerHorTextRotationAngleComboBox->setItemText(2, t(13565));
    DialTextRotationAngleComboBox->setItemText(0, t(13566));
    DialTextRotationAngleComboBox->setItemText(1, t(13567));
    DialTextRotationAngleComboBox->setItemText(2, t(13568));
    DialTextRotationAngleComboBox->setItemText(3, t(13569));
    // The unit name is fetched anew on each call, so FormShow brings the unit labels up to date by
    // calling Translate.
    const QString unit = CurrentLengthUnit().name;
    for (const auto &[label, degrees] : m_units)
        label->setText(degrees ? t(13540) : unit);
}

// Only shows and hides widgets according to the selected radio button. The hidden fields keep
// their contents, so switching between the kinds loses no input.
void TScaleWizDlg::KindChanged()
{
    const bool dial = DialRadioButton->isChecked();
    HorizontalPanel->setVisible(HorizontalRadioButton->isChecked());
    VerticalPanel->setVisible(VerticalRadioButton->isChecked());
    DialPanel->setVisible(dial);
    SegmentsRadioButton->setVisible(dial);
    SegmentPanel->setVisible(dial);
    DialTextRotationAngleComboBox->setVisible(dial);
    VerHorTextRotationAngleComboBox->setVisible(!dial);
}

// Copies m_data into the widgets; ReadSettings is the counterpart, and a new setting has to be
// added to both. Setting the buttons from code emits no clicked signal, which is why KindChanged
// is called explicitly at the end.
void TScaleWizDlg::ShowSettings()
{
    const TScaleData &s = m_data;
    const TLengthUnit unit = CurrentLengthUnit();
    const auto length = [&unit](std::int32_t v) { return LengthText(v, unit); };
    // A kind that is neither vertical nor dial counts as horizontal, the same fallback
    // ReadSettings uses.
    HorizontalRadioButton->setChecked(s.Orientation != ScaleKind::Vertical && s.Orientation != ScaleKind::Dial);
    VerticalRadioButton->setChecked(s.Orientation == ScaleKind::Vertical);
    DialRadioButton->setChecked(s.Orientation == ScaleKind::Dial);
    WidthEdit->setText(length(s.Width));
    HeightEdit->setText(length(s.Height));
    RadiusEdit->setText(length(s.Radius));
    StartAngleEdit->setText(Degrees(s.StartAngle));
    EndAngleEdit->setText(Degrees(s.EndAngle));
    QRadioButton *const lineButtons[] = {TopLineButton, MiddleLineButton, BottomLineButton, NoLineButton};
    // LinePosition is the index into this array, 0 for the top line up to 3 for no line.
    // ReadSettings has an array of its own, which must keep the same order.
    for (int i = 0; i < 4; ++i)
        lineButtons[i]->setChecked(s.LinePosition == i);
    DrawScaleBaseLineCheckBox->setChecked(s.DrawScaleBaseLine);
    StartValueEdit->setText(General(s.StartValue));
    EndValueEdit->setText(General(s.EndValue));
    StepEdit->setText(General(s.Step));
    TextStepEdit->setText(QString::number(s.TextStep));
    NoOfSegmentsEdit->setText(QString::number(s.NoOfSegments));
    TextStepRadioButton->setChecked(s.UseStepAbsolute);
    SegmentsRadioButton->setChecked(!s.UseStepAbsolute);
    // A position outside 0 to 2 leaves the box without a selection. ReadSettings then keeps the
    // stored number instead of replacing it.
    CenterTextComboBox->setCurrentIndex(s.TextSegmentPos >= 0 && s.TextSegmentPos < 3 ? s.TextSegmentPos : -1);
    UseLLinesCheckBox->setChecked(s.UseLLines);
    UseMLinesCheckBox->setChecked(s.UseMLines);
    UseSLinesCheckBox->setChecked(s.UseSLines);
    LLinePosEdit->setText(QString::number(s.LLinePos));
    MLinePosEdit->setText(QString::number(s.MLinePos));
    LargeLineEdit->setText(length(s.LLineSize));
    MiddleLineEdit->setText(length(s.MLineSize));
    SmallLineEdit->setText(length(s.SLineSize));
    LineWidthEdit->setText(length(s.LineWidth));
    LineColorPanel->SetColor(s.LineColor);
    TextColorPanel->SetColor(s.TextColor);
    // Has to be set before FillFontList, which looks at this button to decide which kind of font
    // to list.
    TrueTypeButton->setChecked(s.TrueType);
    EngravingFontButton->setChecked(!s.TrueType);
    FillFontList(s.Font);
    CharHeightEdit->setText(length(s.CharHeight));
    FixedCharDistanceCheckBox->setChecked(s.UseFixedCharDistance);
    CharDistanceEdit->setText(length(s.CharDistance));
    const bool dial = s.Orientation == ScaleKind::Dial;
    // TextRotationAngle is an index into one of two lists, not an angle, and its meaning depends
    // on the kind. With a dial, 3 selects the last entry of the dial box and sets the other box to
    // 0; for a horizontal scale 3 is out of range, so both boxes go to 0.
    VerHorTextRotationAngleComboBox->setCurrentIndex(!dial && s.TextRotationAngle >= 0 && s.TextRotationAngle < 3
                                                         ? s.TextRotationAngle
                                                         : 0);
    DialTextRotationAngleComboBox->setCurrentIndex(dial && s.TextRotationAngle >= 0 && s.TextRotationAngle < 4
                                                       ? s.TextRotationAngle
                                                       : 0);
    KindChanged();
}

// Replaces all settings and refreshes the pages, dropping whatever was typed but not yet read. If
// the font is not in the list, the box falls to its first entry, and the next ReadSettings takes
// that one.
void TScaleWizDlg::SetSettings(const TScaleData &data)
{
    m_data = data;
    ShowSettings();
}

// With nothing selected, as when the list is empty, the stored name is returned, so the font
// choice survives a spell without any listed fonts.
QString TScaleWizDlg::FontListSelection() const
{
    return FontComboBox->currentIndex() >= 0 ? FontComboBox->currentText() : m_data.Font;
}

// Refills the box for the selected font kind, then tries select, fallback and the first entry in
// that order. An empty list ends with index -1, which FontListSelection and ReadSettings both
// allow for.
void TScaleWizDlg::FillFontList(const QString &select, const QString &fallback)
{
    FontComboBox->clear();
    FontComboBox->addItems(TrueTypeButton->isChecked() ? TrueTypeFontList() : EngravingFonts());
    const auto find = [this](const QString &name) {
        // The comparison ignores case, so "arial" finds "Arial". An empty name matches nothing and
        // leads on to the next candidate.
        for (int i = 0; i < FontComboBox->count(); ++i)
            if (!name.isEmpty() && FontComboBox->itemText(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    int index = find(select);
    if (index < 0)
        index = find(fallback);
    FontComboBox->setCurrentIndex(index >= 0 ? index : (FontComboBox->count() > 0 ? 0 : -1));
}

// Brings a field into view for correction. The page is switched first, since a widget on a hidden
// page cannot take the focus.
void TScaleWizDlg::FocusField(QWidget *field)
{
    PageControl1->setCurrentIndex(PageOf(PageControl1, field));
    const int page = PageControl1->currentIndex();
    const bool last = page == PageControl1->count() - 1;
    // The jump bypasses the Next and Previous handlers, so the state of the buttons has to be set
    // here as well.
    PreviousButton->setEnabled(page > 0);
    NextButton->setEnabled(!last);
    CancelButton->setText(last ? MessageText(70) : MessageText(71));
    field->setFocus();
    // Selecting the text lets the first key typed replace the rejected value.
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
}

// Parses every field and reports the first bad one, in which case the result is nullopt and m_data
// stays unchanged. After a failure the helpers return a number anyway and reading goes on; the
// flag ok makes sure such a result is thrown away.
std::optional<TScaleData> TScaleWizDlg::ReadSettings()
{
    // Starting from the current settings preserves each value that the widgets do not supply, such
    // as the font while the list is empty.
    TScaleData s = m_data;
    const TLengthUnit unit = CurrentLengthUnit();
    bool ok = true;
    // The caption of a field is the text of the label left of it, or of the
    // check box or radio button that switches it.
    const auto fail = [this, &ok](QLineEdit *edit, int caption) {
        // Only the first failure moves the focus and shows a message. Otherwise several empty
        // fields would bring up one message box after another.
        if (!ok)
            return;
        ok = false;
        FocusField(edit);
        const QString name = ScaleFieldName(m_store.GetText(caption));
        // Out of range, or no (whole) number at all.
        QString message = FieldValueError(name, edit->text(), QStringLiteral("0"), -MaxModelUnits, MaxModelUnits,
                                          m_store);
        // FieldValueError may find nothing to object to although the caller refused the text; the
        // general message then ensures the user is still told which field is meant.
        if (message.isEmpty())
            message = m_store.GetText(97125).arg(name);
        ShowMessage({message, MessageText(51), MessageIcon::Error, MessageButton::Ok});
    };
    // The limit applies to the magnitude, so negative numbers pass within the same distance from
    // zero.
    const auto number = [&](QLineEdit *edit, int caption, double limit) -> double {
        const std::optional<double> v = ReadFloatText(edit->text());
        if (!v || std::abs(*v) > limit) {
            fail(edit, caption);
            return 0;
        }
        return *v;
    };
    // Lengths are cut to whole units, the line width and label distance rounded.
    const double lengthLimit = MaxModelUnits / unit.factor;
    const auto length = [&](QLineEdit *edit, int caption, bool rounded) {
        const double v = number(edit, caption, lengthLimit) * unit.factor;
        return std::int32_t(rounded ? std::nearbyint(v) : std::trunc(v));
    };
    // Turns degrees into whole tenths, cutting towards zero: 22.57 becomes 225 and -22.57 becomes
    // -225. The limit of 1.0e8 gives at most 1.0e9 tenths, which still fits 32 bits.
    const auto angle = [&](QLineEdit *edit, int caption) {
        return std::int32_t(std::trunc(number(edit, caption, 1.0e8) * 10));
    };
    // Accepts whole numbers only. An empty field, "2.5" or a number too large for an int fails,
    // while spaces around the digits are ignored.
    const auto count = [&](QLineEdit *edit, int caption) {
        bool isInt = false;
        const int v = edit->text().trimmed().toInt(&isInt);
        if (!isInt)
            fail(edit, caption);
        return v;
    };
    // The order of these reads follows the pages, so the first error reported is the earliest one
    // in the wizard. Fields in hidden panels are read too, which keeps the values of the other
    // kinds in the settings.
    s.Width = length(WidthEdit, 13504, false);
    s.Height = length(HeightEdit, 13505, false);
    s.Radius = length(RadiusEdit, 13507, false);
    s.StartAngle = angle(StartAngleEdit, 13524);
    s.EndAngle = angle(EndAngleEdit, 13525);
    s.StartValue = number(StartValueEdit, 13509, 1.0e15);
    s.EndValue = number(EndValueEdit, 13508, 1.0e15);
    s.Step = number(StepEdit, 13517, 1.0e15);
    s.TextStep = count(TextStepEdit, 13545);
    s.NoOfSegments = count(NoOfSegmentsEdit, 13547);
    s.LLinePos = count(LLinePosEdit, 13529);
    s.MLinePos = count(MLinePosEdit, 13530);
    s.LLineSize = length(LargeLineEdit, 13521, false);
    s.MLineSize = length(MiddleLineEdit, 13522, false);
    s.SLineSize = length(SmallLineEdit, 13523, false);
    s.LineWidth = length(LineWidthEdit, 13556, true);
    s.CharHeight = length(CharHeightEdit, 13559, false);
    s.CharDistance = length(CharDistanceEdit, 13561, true);
    // From here on nothing can fail; the remaining values come from buttons, boxes and colour
    // panels.
    if (!ok)
        return std::nullopt;
    s.Orientation = DialRadioButton->isChecked()       ? ScaleKind::Dial
                    : VerticalRadioButton->isChecked() ? ScaleKind::Vertical
                                                       : ScaleKind::Horizontal;
    QRadioButton *const lineButtons[] = {TopLineButton, MiddleLineButton, BottomLineButton, NoLineButton};
    for (int i = 0; i < 4; ++i)
        if (lineButtons[i]->isChecked())
            s.LinePosition = i;
    s.DrawScaleBaseLine = DrawScaleBaseLineCheckBox->isChecked();
    s.UseStepAbsolute = !SegmentsRadioButton->isChecked();
    if (CenterTextComboBox->currentIndex() >= 0)
        s.TextSegmentPos = CenterTextComboBox->currentIndex();
    s.UseLLines = UseLLinesCheckBox->isChecked();
    s.UseMLines = UseMLinesCheckBox->isChecked();
    s.UseSLines = UseSLinesCheckBox->isChecked();
    s.LineColor = LineColorPanel->Color();
    s.TextColor = TextColorPanel->Color();
    s.TrueType = TrueTypeButton->isChecked();
    if (FontComboBox->currentIndex() >= 0)
        s.Font = FontComboBox->currentText();
    s.UseFixedCharDistance = FixedCharDistanceCheckBox->isChecked();
    // Must come after Orientation is set, because that decides which of the two boxes supplies the
    // index.
    s.TextRotationAngle = s.Orientation == ScaleKind::Dial ? DialTextRotationAngleComboBox->currentIndex()
                                                           : VerHorTextRotationAngleComboBox->currentIndex();
    return s;
}

// The reset runs before the base class handles the event, so the dialog always opens on its first
// page.
void TScaleWizDlg::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

// Puts the wizard back to its starting state but keeps the settings of the previous run, apart
// from the font, which is chosen anew.
void TScaleWizDlg::FormShow()
{
    PageControl1->setCurrentIndex(0);
    PreviousButton->setEnabled(false);
    NextButton->setEnabled(true);
    CancelButton->setText(MessageText(71));
    // The object defaults' font, where the list has it; else the last choice.
    const QString last = m_data.Font;
    ShowSettings();
    // ShowSettings has already filled the list; this second filling puts the font from the program
    // options ahead of the stored one. If that font is not listed, the stored name is looked up,
    // and failing that the first entry is selected.
    FillFontList(ProgramOptions ? ProgramOptions->Font : last, last);
    // Makes m_data agree with the font now shown. With an empty list the stored name is simply
    // assigned to itself.
    m_data.Font = FontListSelection();
    Translate();
}

// Returns true only if the run added objects to the job. The result of exec is ignored, because
// the dialog can also be accepted with a scale that produced none.
bool TScaleWizDlg::Execute()
{
    // Cleared on each run so that a cancelled run does not return the success of an earlier one.
    m_created = false;
    PageControl1->setCurrentIndex(0);
    exec();
    // The preview is a window of its own and would not necessarily go away with the list, so it is
    // hidden explicitly.
    HideFontPreview();
    return m_created;
}

// Moves on without checking the fields of the page being left; they are parsed only on saving or
// finishing. From index 2 it reaches 3, the last page, where Next is disabled and the other button
// becomes the finish button.
void TScaleWizDlg::NextButtonClick()
{
    const int last = PageControl1->count() - 1;
    const int page = std::min(PageControl1->currentIndex() + 1, last);
    PageControl1->setCurrentIndex(page);
    PreviousButton->setEnabled(true);
    NextButton->setEnabled(page < last);
    CancelButton->setText(page == last ? MessageText(70) : MessageText(71));
}

void TScaleWizDlg::PreviousButtonClick()
{
    const int page = std::max(PageControl1->currentIndex() - 1, 0);
    PageControl1->setCurrentIndex(page);
    PreviousButton->setEnabled(page > 0);
    NextButton->setEnabled(true);
    // Going back never ends on the last page, so the button always returns to cancelling.
    CancelButton->setText(MessageText(71));
}

// Cancels on the earlier pages and generates the scale on the last. Bad input, a missing job or a
// fault in generating leaves the dialog open with the input intact.
void TScaleWizDlg::CancelButtonClick()
{
    if (CancelButton->text() != MessageText(70)) {
        reject();
        return;
    }
    const std::optional<TScaleData> s = ReadSettings();
    if (!s || !CurrentJob)
        return;
    // Stored before generating, so the values are kept even if the scale cannot be made.
    m_data = *s;
    // These two switches belong to this run alone and are passed beside the settings, since
    // TScaleData does not contain them.
    TScaleParts parts;
    parts.Lines = UseScaleLineCheckbox->isChecked();
    parts.Labels = UseScaleLabelCheckbox->isChecked();
    const TScaleResult result = GenerateScale(*CurrentJob, m_data, parts);
    if (result.Fault != ScaleFault::None) {
        ShowMessage({ScaleFaultMessage(result, m_store), MessageText(51), MessageIcon::Error, MessageButton::Ok});
        return;
    }
    // A run without a fault may still create nothing, for example with both parts switched off.
    // The dialog closes in that case too, but Execute reports false if the count is 0.
    m_created = result.Objects > 0;
    accept();
}

QString TScaleWizDlg::FileFilter() const { return m_store.GetText(13539) + QStringLiteral(" | *.scw"); }

// Checks the input before asking for a file name, so a bad field is reported first. The values
// read become the current settings even if the file choice is then cancelled.
void TScaleWizDlg::SaveFileButtonClick()
{
    const std::optional<TScaleData> s = ReadSettings();
    if (!s)
        return;
    m_data = *s;
    // An unset ChooseSaveFile has the same effect as a cancelled choice: the path is empty and
    // nothing is written.
    const QString path = ChooseSaveFile ? ChooseSaveFile(FileFilter(), JobsFolder()) : QString();
    if (path.isEmpty())
        return;
    QString error;
    if (!WriteScaleFile(WithScaleFileExtension(path), m_data, &error))
        ShowMessage({m_store.GetText(13515).arg(error), MessageText(51), MessageIcon::Error, MessageButton::Ok});
}

// Loads into a copy, so a file that cannot be read leaves the settings and the pages as they were.
void TScaleWizDlg::SpeedButton1Click()
{
    const QString path = ChooseOpenFile ? ChooseOpenFile(FileFilter(), JobsFolder()) : QString();
    if (path.isEmpty())
        return;
    // Starting from the current settings means that whatever the reader does not set keeps its
    // present value.
    TScaleData loaded = m_data;
    if (!ReadScaleFile(path, loaded)) {
        ShowMessage({m_store.GetText(13511).arg(QFileInfo(path).fileName()), MessageText(51), MessageIcon::Error,
                     MessageButton::Ok});
        return;
    }
    // The file's font only where it exists here; otherwise the choice stays.
    const QStringList fonts = loaded.TrueType ? TrueTypeFontList() : EngravingFonts();
    bool exists = false;
    for (const QString &f : fonts)
        exists = exists || f.compare(loaded.Font, Qt::CaseInsensitive) == 0;
    if (!exists) {
        // Kind and name are replaced together. Keeping the file's kind with the dialog's font
        // would look the name up in the wrong list.
        loaded.TrueType = TrueTypeButton->isChecked();
        loaded.Font = FontListSelection();
    }
    SetSettings(loaded);
}

// Paints a sample of the entry under the cursor into an image of fixed size and places it beside
// the list. TrueType fonts are drawn directly, while engraving fonts use a picture file.
void TScaleWizDlg::ShowFontPreview(int index)
{
    if (index < 0 || index >= FontComboBox->count())
        return;
    const QString name = FontComboBox->itemText(index);
    QImage box(FontPreviewWidth, FontPreviewHeight, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it needs filling even where nothing is drawn on it
    // afterwards.
    box.fill(Qt::white);
    if (TrueTypeButton->isChecked()) {
        QPainter painter(&box);
        QFont font(name);
        // A size in pixels keeps the sample in proportion to the box, which is measured in pixels
        // too; a size in points would vary with the screen resolution.
        font.setPixelSize(21);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(2, 8, FontPreviewWidth - 2, FontPreviewHeight - 8), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("AaBb12"));
    } else {
        // A font without a preview file shows an empty panel.
        TFontPreviewFolders folders;
        folders.FontFolder = EngravingFontFolder();
        folders.CacheFolder = DefaultFontPreviewCacheFolder();
        const QString file = FindFontPreview(folders, name);
        QImage picture;
        if (!file.isEmpty() && picture.load(file)) {
            QPainter painter(&box);
            // The picture is copied at its original size from the top left corner. Whatever
            // exceeds the panel is cut off, and a smaller picture leaves white around it.
            painter.drawImage(QPoint(0, 0), picture, QRect(0, 0, FontPreviewWidth, FontPreviewHeight));
        }
    }
    FontPreviewPanel->setPixmap(QPixmap::fromImage(box));
    const QWidget *popup = FontComboBox->view()->window();
    // If the list is not open, the position is taken from the closed combo box, converted to
    // screen coordinates because the preview is a top-level window.
    const QRect list = popup->isVisible() ? popup->frameGeometry()
                                          : QRect(FontComboBox->mapToGlobal(QPoint(0, 0)), FontComboBox->size());
    // Finds the top of the highlighted row on the screen, so the preview moves up and down with
    // the selection.
    const QPoint view = FontComboBox->view()->mapToGlobal(
        FontComboBox->view()->visualRect(FontComboBox->model()->index(index, 0)).topLeft());
    // Leaves a gap of 10 pixels: a list whose right edge is at 499 puts the preview at 509.
    FontPreviewPanel->move(list.right() + 10, popup->isVisible() ? view.y() : list.top());
    FontPreviewPanel->show();
    FontPreviewPanel->raise();
}

void TScaleWizDlg::HideFontPreview() { FontPreviewPanel->hide(); }

// Only observes the list's popup. The event is still handed to the base class, so the popup closes
// as usual.
bool TScaleWizDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == FontComboBox->view()->window())
        HideFontPreview();
    return QDialog::eventFilter(watched, event);
}

} // namespace lx
