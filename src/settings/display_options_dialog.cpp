/*
 * Builds the tabbed dialog for units, screen display, colours, line type, rollups and the text
 * list, and moves values between its controls and m_options. The constructor creates the controls
 * with fixed captions and ends with Translate, which puts texts from m_store in their place.
 * LoadFromOptions fills the controls; StoreToOptions checks two number fields and then writes
 * everything back. The buttons of the text list page do not wait for that: they work with
 * m_options at once and reach the list and the stored keys through optional callbacks, each tested
 * before it is called.
 */
#include "settings/display_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "model/windows_color.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "settings/color_choice_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

QPushButton *Button(const char *name, const QString &text)
{
    auto *b = Named(new QPushButton(text), name);
    // Qt makes push buttons inside a dialog auto-default, so Enter in an edit could press one of
    // these; switched off, they react only when used directly.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TDisplaySetupWin::TDisplaySetupWin(TProgramOptionValues &options, TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent)
    , m_options(options)
    , m_store(store)
    , m_translation(store, TranslationSlot::DisplaySetupWin, [this] { Translate(); })
{
    setObjectName(QStringLiteral("DisplaySetupWin"));
    setMinimumWidth(560);
    PageControl = Named(new QTabWidget, "PageControl");
    // The page pointer comes in by reference, so the member is set while the page is created.
    // addTab moves the page into the inner stack of the tab widget, which is where SetCaption
    // looks for it when Translate sets the tab's text.
    const auto page = [this](QWidget *&p, const char *name, const QString &title) {
        p = Named(new QWidget, name);
        PageControl->addTab(p, title);
    };
    // The order of these calls is the order of the tabs. Code that switches pages uses the page
    // pointers, not indexes, so tabs can be moved without touching it.
    page(Page1, "Page1", QStringLiteral("Maßsystem"));
    page(Page2, "Page2", QStringLiteral("Darstellung"));
    page(Page3, "Page3", QStringLiteral("Farben"));
    page(Page4, "Page4", QStringLiteral("Linientyp"));
    page(TabSheet1, "TabSheet1", QStringLiteral("Umgebung"));
    page(Page5, "Page5", QStringLiteral("Rollups"));
    page(TextListTabSheet, "TextListTabSheet", QStringLiteral("Textliste"));

    // Maßsystem
    MMRadioButton = Named(new QRadioButton(QStringLiteral("Millimeter")), "MMRadioButton");
    CMRadioButton = Named(new QRadioButton(QStringLiteral("Zentimeter")), "CMRadioButton");
    InchRadioButton = Named(new QRadioButton(QStringLiteral("Zoll")), "InchRadioButton");
    GroupLabel5 = NamedGroup("GroupLabel5", QStringLiteral("Maßeinheit"));
    auto *g5 = new QVBoxLayout(GroupLabel5);
    // Adding the buttons to the layout of one group box gives them the same parent, and Qt then
    // keeps at most one of them checked. LoadFromOptions relies on this: it checks one button and
    // does not uncheck the others.
    for (QRadioButton *r : {MMRadioButton, CMRadioButton, InchRadioButton})
        g5->addWidget(r);
    auto *p1 = new QVBoxLayout(Page1);
    p1->addWidget(GroupLabel5);
    p1->addStretch();

    // Darstellung
    ResolutionComboBox = Named(new QComboBox, "ResolutionComboBox");
    // The index of an entry is the value stored in Resolution (0 to 2), so entries must keep their
    // order; a further one also needs the limit in LoadFromOptions and a text in Translate.
    ResolutionComboBox->addItems({QStringLiteral("grob"), QStringLiteral("mittel"), QStringLiteral("fein")});
    GroupLabel3 = NamedGroup("GroupLabel3", QStringLiteral("Bildschirmauflösung"));
    auto *g3 = new QVBoxLayout(GroupLabel3);
    g3->addWidget(ResolutionComboBox);
    ModeCheckBox = Named(new QCheckBox(QStringLiteral("Umr&ißmodus")), "ModeCheckBox");
    ToolSim = Named(new QCheckBox(QStringLiteral("Werkzeugsimulation")), "ToolSim");
    ShowTextFrames = Named(new QCheckBox(QStringLiteral("Textrahmen anzeigen")), "ShowTextFrames");
    GroupLabel2 = NamedGroup("GroupLabel2", QStringLiteral("Darstellung"));
    auto *g2 = new QVBoxLayout(GroupLabel2);
    for (QCheckBox *c : {ModeCheckBox, ToolSim, ShowTextFrames})
        g2->addWidget(c);
    auto *p2 = new QVBoxLayout(Page2);
    p2->addWidget(GroupLabel3);
    p2->addWidget(GroupLabel2);
    p2->addStretch();

    // Colours: a panel and a button per colour.
    const auto colorRow = [this](QGridLayout *grid, QLabel *label, TColorPanel *&panel, const char *panelName,
                                 QPushButton *&button, const char *buttonName) {
        // Panel and button are references to members, so both are set here. The click handler
        // copies the panel pointer and therefore has to be connected after the panel exists.
        panel = new TColorPanel(panelName);
        panel->setMinimumWidth(60);
        button = Button(buttonName, QStringLiteral("Ändern..."));
        AddRow(grid, label, panel, button);
        connect(button, &QPushButton::clicked, this, [panel] { panel->ChooseFromPanel(); });
    };
    Label4 = NamedLabel("Label4", QStringLiteral("Oberfläche:"));
    Label5 = NamedLabel("Label5", QStringLiteral("Untergrund:"));
    Label2 = NamedLabel("Label2", QStringLiteral("Durchbruch:"));
    Label6 = NamedLabel("Label6", QStringLiteral("Keine Gravur:"));
    Label7 = NamedLabel("Label7", QStringLiteral("Programm:"));
    GroupLabel4 = NamedGroup("GroupLabel4", QStringLiteral("Objektfarben"));
    auto *g4 = new QGridLayout(GroupLabel4);
    colorRow(g4, Label4, SurfacecolorPanel, "SurfacecolorPanel", SurfaceButton, "SurfaceButton");
    colorRow(g4, Label5, SubStrateColorPanel, "SubStrateColorPanel", SubstrateButton, "SubstrateButton");
    colorRow(g4, Label2, BreachColorPanel, "BreachColorPanel", BreachColorButton, "BreachColorButton");
    colorRow(g4, Label6, NoEngraveColorPanel, "NoEngraveColorPanel", NoEngraveColorButton, "NoEngraveColorButton");
    GroupLabel1 = NamedGroup("GroupLabel1", QStringLiteral("Programmfarbe"));
    auto *g1 = new QGridLayout(GroupLabel1);
    colorRow(g1, Label7, ProgramColorPanel, "ProgramColorPanel", ProgramColorButton, "ProgramColorButton");
    auto *p3 = new QVBoxLayout(Page3);
    p3->addWidget(GroupLabel4);
    p3->addWidget(GroupLabel1);
    p3->addStretch();

    // Linientyp
    LineTypeComboBox = Named(new QComboBox, "LineTypeComboBox");
    // As with the resolution, the index is the stored LineType, here 0 to 3.
    LineTypeComboBox->addItems({QStringLiteral("durchgehend"), QStringLiteral("gestrichelte Linie"),
                                QStringLiteral("gepunktete Linie"), QStringLiteral("kombiniert")});
    Label9 = NamedLabel("Label9", QStringLiteral("Art:"));
    Label10 = NamedLabel("Label10", QStringLiteral("Farbe innen:"));
    Label11 = NamedLabel("Label11", QStringLiteral("Farbe außen:"));
    GroupLabel8 = NamedGroup("GroupLabel8", QStringLiteral("Linientyp"));
    auto *g8 = new QGridLayout(GroupLabel8);
    AddRow(g8, Label9, LineTypeComboBox);
    colorRow(g8, Label10, LineTypeColorInPanel, "LineTypeColorInPanel", LineTypeInColorButton, "LineTypeInColorButton");
    colorRow(g8, Label11, LineTypeColorOutPanel, "LineTypeColorOutPanel", LineTypeOutColorButton,
             "LineTypeOutColorButton");
    auto *p4 = new QVBoxLayout(Page4);
    p4->addWidget(GroupLabel8);
    p4->addStretch();

    // Umgebung
    WorkspaceLabel = NamedLabel("WorkspaceLabel", QStringLiteral("Arbeitsfläche:"));
    MenueLabel = NamedLabel("MenueLabel", QStringLiteral("Menü:"));
    ToolBarLabel = NamedLabel("ToolBarLabel", QStringLiteral("Symbolleisten:"));
    GroupLabel9 = NamedGroup("GroupLabel9", QStringLiteral("Umgebung"));
    auto *g9 = new QGridLayout(GroupLabel9);
    colorRow(g9, WorkspaceLabel, WorkspaceColorPanel, "WorkspaceColorPanel", Button1, "Button1");
    colorRow(g9, MenueLabel, MenueColorPanel, "MenueColorPanel", Button2, "Button2");
    colorRow(g9, ToolBarLabel, ToolBarColorPanel, "ToolBarColorPanel", Button3, "Button3");
    Button4 = Button("Button4", QStringLiteral("Systemfarben"));
    // rowCount is the first free row: the three colour rows above take rows 1 to 3, so the button
    // lands in row 4, in the column of the other buttons.
    g9->addWidget(Button4, g9->rowCount(), 2);
    // Changes the panels only; m_options gets the colours in StoreToOptions. The palette is read
    // at the time of the click, so toolbar and menu take the button colour then in force, while
    // the workspace gets a fixed white.
    connect(Button4, &QPushButton::clicked, this, [this] {
        const std::int32_t face = ColorFromRgb(QApplication::palette().color(QPalette::Button).rgb());
        ToolBarColorPanel->SetColor(face);
        MenueColorPanel->SetColor(face);
        WorkspaceColorPanel->SetColor(ColorFromRgb(qRgb(255, 255, 255)));
    });
    auto *t1 = new QVBoxLayout(TabSheet1);
    t1->addWidget(GroupLabel9);
    t1->addStretch();

    // Rollups
    DynamicCheckBox = Named(new QCheckBox(QStringLiteral("Dynamische Rollups")), "DynamicCheckBox");
    GroupLabel6 = NamedGroup("GroupLabel6", QStringLiteral("Rollups"));
    auto *g6 = new QVBoxLayout(GroupLabel6);
    g6->addWidget(DynamicCheckBox);
    RollUpDelayEdit = Named(new QLineEdit, "RollUpDelayEdit");
    RollUpDelayEdit->setMaximumWidth(90);
    Label3 = NamedLabel("Label3", QStringLiteral("Verzögerung:"));
    Label8 = NamedLabel("Label8", QStringLiteral("Sekunden"));
    GroupLabel7 = NamedGroup("GroupLabel7", QStringLiteral("Verzögerung"));
    auto *g7 = new QGridLayout(GroupLabel7);
    AddRow(g7, Label3, RollUpDelayEdit, Label8);
    auto *p5 = new QVBoxLayout(Page5);
    p5->addWidget(GroupLabel6);
    p5->addWidget(GroupLabel7);
    p5->addStretch();

    // Textliste
    TLDefaultColWidthEdit = Named(new QLineEdit, "TLDefaultColWidthEdit");
    TLDefaultColWidthEdit->setMaximumWidth(90);
    DefaultWidthLabel = NamedLabel("DefaultWidthLabel", QStringLiteral("Standardbreite:"));
    SetDefaultToAllButton = Button("SetDefaultToAllButton", QStringLiteral("Für alle Spalten übernehmen"));
    SaveColWidthAsDefaultButton = Button("SaveColWidthAsDefaultButton", QStringLiteral("Breite als Standard speichern"));
    SaveTextListLayoutAsDefaultButton =
        Button("SaveTextListLayoutAsDefaultButton", QStringLiteral("Spaltenbreiten als Standard speichern"));
    ResetTextListLayoutToDefaultButton =
        Button("ResetTextListLayoutToDefaultButton", QStringLiteral("Spaltenbreiten zurücksetzen"));
    TLFontNameComboBox = Named(new QComboBox, "TLFontNameComboBox");
    TLFontNameLabel = NamedLabel("TLFontNameLabel", QStringLiteral("Schrift:"));
    CharMapCellSizeEdit = Named(new QLineEdit, "CharMapCellSizeEdit");
    CharMapCellSizeEdit->setMaximumWidth(90);
    CharMapCellSizeLabel = NamedLabel("CharMapCellSizeLabel", QStringLiteral("Zellengröße der Zeichentabelle:"));
    TextListGroupLabel = NamedGroup("TextListGroupLabel", QStringLiteral("Spalten"));
    auto *gt = new QGridLayout(TextListGroupLabel);
    AddRow(gt, DefaultWidthLabel, TLDefaultColWidthEdit);
    // Each addWidget makes the grid one row longer, so asking rowCount again every time stacks the
    // buttons below each other, across the label and edit columns.
    gt->addWidget(SetDefaultToAllButton, gt->rowCount(), 0, 1, 2);
    gt->addWidget(SaveColWidthAsDefaultButton, gt->rowCount(), 0, 1, 2);
    gt->addWidget(SaveTextListLayoutAsDefaultButton, gt->rowCount(), 0, 1, 2);
    gt->addWidget(ResetTextListLayoutToDefaultButton, gt->rowCount(), 0, 1, 2);
    auto *pt = new QGridLayout(TextListTabSheet);
    // The group box takes row 0, which an empty grid already counts as a row, so the two AddRow
    // calls that follow fill rows 1 and 2.
    pt->addWidget(TextListGroupLabel, 0, 0, 1, 2);
    AddRow(pt, TLFontNameLabel, TLFontNameComboBox);
    AddRow(pt, CharMapCellSizeLabel, CharMapCellSizeEdit);
    // Row 3, the first one without widgets, takes the spare height and keeps the rows above
    // together, as addStretch does on the other pages.
    pt->setRowStretch(pt->rowCount(), 1);
    connect(SetDefaultToAllButton, &QPushButton::clicked, this, &TDisplaySetupWin::SetDefaultToAllButtonClick);
    connect(SaveColWidthAsDefaultButton, &QPushButton::clicked, this,
            &TDisplaySetupWin::SaveColWidthAsDefaultButtonClick);
    connect(SaveTextListLayoutAsDefaultButton, &QPushButton::clicked, this,
            &TDisplaySetupWin::SaveTextListLayoutAsDefaultButtonClick);
    connect(ResetTextListLayoutToDefaultButton, &QPushButton::clicked, this,
            &TDisplaySetupWin::ResetTextListLayoutToDefaultButtonClick);

    Label1 = NamedLabel("Label1", QStringLiteral("Aktuelle Einstellungen:"));
    UseDefaultLabel = NamedLabel("UseDefaultLabel", QStringLiteral("Standard"));
    // This line sits above the tabs, outside the pages, and so stays visible whichever page is
    // open.
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(UseDefaultLabel);
    top->addStretch();
    // A layout constructed with a widget installs itself there, and Qt accepts only one per
    // widget, so contentArea() must not have a layout yet.
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addLayout(top);
    content->addWidget(PageControl);
    // Has to come last: Translate uses ResolutionComboBox and LineTypeComboBox without a null test
    // and changes entries that must already be there.
    Translate();
}

// Fills the controls from m_options and changes no option. Values outside the known ranges are not
// corrected; they leave the control without a selection or as it was, and StoreToOptions then
// keeps the stored value.
void TDisplaySetupWin::LoadFromOptions()
{
    const TProgramOptionValues &o = m_options;
    if (o.MSystem == 1)
        MMRadioButton->setChecked(true);
    else if (o.MSystem == 2)
        CMRadioButton->setChecked(true);
    else if (o.MSystem == 3)
        InchRadioButton->setChecked(true);
    // A value above 2 selects nothing (-1), which StoreToOptions takes as a sign to leave
    // Resolution alone.
    ResolutionComboBox->setCurrentIndex(o.Resolution <= 2 ? o.Resolution : -1);
    // The check box shows the opposite of NoFillMode; StoreToOptions inverts it again, so both
    // places have to change together.
    ModeCheckBox->setChecked(!o.NoFillMode);
    ToolSim->setChecked(o.ToolSim);
    ShowTextFrames->setChecked(o.ShowTextFrames);
    SurfacecolorPanel->SetColor(o.ColorSurface);
    SubStrateColorPanel->SetColor(o.ColorSubstrate);
    BreachColorPanel->SetColor(o.ColorBreach);
    NoEngraveColorPanel->SetColor(o.ColorNoEngrave);
    ProgramColorPanel->SetColor(o.ColorProgram);
    LineTypeColorInPanel->SetColor(o.LineTypeInColor);
    LineTypeColorOutPanel->SetColor(o.LineTypeOutColor);
    LineTypeComboBox->setCurrentIndex(o.LineType <= 3 ? o.LineType : -1);
    WorkspaceColorPanel->SetColor(o.WorkspaceColor);
    MenueColorPanel->SetColor(o.MenueColor);
    ToolBarColorPanel->SetColor(o.ToolbarColor);
    DynamicCheckBox->setChecked(o.UseDynamicRollup);
    // The option holds milliseconds, the edit seconds: 1500 is divided to 1.5 and shown with two
    // decimals. Digits below a hundredth of a second do not appear in the edit and so are not kept
    // when it is stored.
    RollUpDelayEdit->setText(FormatFloat(QStringLiteral("0.00"), o.DynamicRollupDelay / 1000.0));
    TLDefaultColWidthEdit->setText(QString::number(o.TLDDefaultColWidth));
    // The ScreenFonts callback, when set, replaces the list of the font database.
    QStringList fonts = ScreenFonts ? ScreenFonts() : QFontDatabase::families();
    TLFontNameComboBox->clear();
    TLFontNameComboBox->addItems(fonts);
    const int font = TLFontNameComboBox->findText(o.DisplayUnicode);
    // A stored font that is not in the list gives way to Arial, and StoreToOptions then saves
    // Arial as the choice. When Arial is missing too, findText gives -1 and nothing is selected.
    TLFontNameComboBox->setCurrentIndex(font >= 0 ? font : TLFontNameComboBox->findText(QStringLiteral("Arial")));
    CharMapCellSizeEdit->setText(QString::number(o.TLCharMapCellSize));
    // Message 53 is used only when the callback is set and answers false; without a callback it is
    // 52. This replaces the text that Translate put on the label.
    UseDefaultLabel->setText(MessageText(OptionsAreDefault && !OptionsAreDefault() ? 53 : 52));
}

// Returns false, with no option changed, when the delay or the column width is not a number;
// otherwise writes the controls to m_options and returns true.
bool TDisplaySetupWin::StoreToOptions()
{
    // Both texts are read before the first option is written, so a bad entry in the second field
    // cannot leave m_options half updated.
    const std::optional<double> delay = ReadFloatText(RollUpDelayEdit->text());
    const std::optional<double> colWidth = ReadFloatText(TLDefaultColWidthEdit->text());
    for (auto [value, edit] : {std::pair{delay, RollUpDelayEdit}, std::pair{colWidth, TLDefaultColWidthEdit}})
        if (!value) {
            ShowError(MessageText(1));
            // The page has to be brought to the front first, since an edit on a hidden tab cannot
            // take the focus. Only the first bad field is reported, the delay before the width.
            PageControl->setCurrentWidget(edit == RollUpDelayEdit ? Page5 : TextListTabSheet);
            edit->setFocus();
            return false;
        }
    TProgramOptionValues &o = m_options;
    // With no button checked, MSystem keeps its value, which preserves a value that
    // LoadFromOptions could not show.
    if (MMRadioButton->isChecked())
        o.MSystem = 1;
    else if (CMRadioButton->isChecked())
        o.MSystem = 2;
    else if (InchRadioButton->isChecked())
        o.MSystem = 3;
    if (ResolutionComboBox->currentIndex() >= 0)
        o.Resolution = std::uint8_t(ResolutionComboBox->currentIndex());
    o.NoFillMode = !ModeCheckBox->isChecked();
    o.ToolSim = ToolSim->isChecked();
    o.ShowTextFrames = ShowTextFrames->isChecked();
    o.ColorSurface = SurfacecolorPanel->Color();
    o.ColorSubstrate = SubStrateColorPanel->Color();
    o.ColorBreach = BreachColorPanel->Color();
    o.ColorNoEngrave = NoEngraveColorPanel->Color();
    o.ColorProgram = ProgramColorPanel->Color();
    o.LineTypeInColor = LineTypeColorInPanel->Color();
    o.LineTypeOutColor = LineTypeColorOutPanel->Color();
    if (LineTypeComboBox->currentIndex() >= 0)
        o.LineType = std::uint8_t(LineTypeComboBox->currentIndex());
    o.WorkspaceColor = WorkspaceColorPanel->Color();
    o.MenueColor = MenueColorPanel->Color();
    o.ToolbarColor = ToolBarColorPanel->Color();
    o.UseDynamicRollup = DynamicCheckBox->isChecked();
    // Seconds back to milliseconds. The small addition makes up for binary fractions: 1.005 * 1000
    // comes out just below 1005, and trunc alone would give 1004. For negative values it is
    // subtracted, because trunc cuts toward zero from that side as well.
    o.DynamicRollupDelay = std::int32_t(std::trunc(*delay * 1000 + (*delay >= 0 ? 1e-9 : -1e-9)));
    // Decimals are accepted and cut off: 75.9 is stored as 75.
    o.TLDDefaultColWidth = std::int16_t(std::trunc(*colWidth));
    o.DisplayUnicode = TLFontNameComboBox->currentText();
    bool ok = false;
    // Unlike the two fields checked above, text that is not a whole number brings no message here;
    // the option simply keeps its value.
    const int cell = CharMapCellSizeEdit->text().trimmed().toInt(&ok);
    if (ok)
        o.TLCharMapCellSize = std::int16_t(cell);
    return true;
}

// True when the dialog was accepted. False does not mean that nothing changed: the buttons of the
// text list page may already have altered m_options, the column widths and the stored keys.
bool TDisplaySetupWin::EditDisplayOptions()
{
    return exec() == QDialog::Accepted;
}

// The closing message shared by the four text list buttons. It also appears when a callback is not
// set and the step that needs it was skipped.
void TDisplaySetupWin::Info224()
{
    ShowMessage({MessageText(224), MessageText(51), MessageIcon::Information, MessageButton::Ok});
}

// Drops the saved widths of the single columns and gives each column the default width from
// m_options, not the one typed in the edit.
void TDisplaySetupWin::ResetTextListLayoutToDefaultButtonClick()
{
    m_options.TLDDefaultCellWidth.clear();
    // Both callbacks are needed: the first tells how many columns there are, the second applies
    // the result. fill keeps the length of the list, so the number of columns stays the same.
    if (TextListColumnWidths && SetTextListColumnWidths) {
        QList<int> widths = TextListColumnWidths();
        widths.fill(m_options.TLDDefaultColWidth);
        SetTextListColumnWidths(widths);
    }
    // Text typed but not yet taken over is discarded, so that the edit agrees with the width just
    // applied.
    TLDefaultColWidthEdit->setText(QString::number(m_options.TLDDefaultColWidth));
    if (WriteTextListKey)
        WriteTextListKey(QStringLiteral("TLDDEFAULTCELLWIDTH"), QString());
    Info224();
}

// Joins the current column widths into one string, each as "#", the number and ";": widths of 80
// and 120 give "#80;#120;". The same string goes to m_options and to the stored key, so the two
// stay equal. Without the callback for the widths the string stays empty and is stored like that.
void TDisplaySetupWin::SaveTextListLayoutAsDefaultButtonClick()
{
    QString cells;
    if (TextListColumnWidths)
        for (int width : TextListColumnWidths())
            cells += u'#' + QString::number(width) + u';';
    m_options.TLDDefaultCellWidth = cells;
    if (WriteTextListKey)
        WriteTextListKey(QStringLiteral("TLDDEFAULTCELLWIDTH"), cells);
    Info224();
}

void TDisplaySetupWin::SetDefaultToAllButtonClick()
{
    bool ok = false;
    // Takes whole numbers only, while StoreToOptions also accepts decimals and cuts them. On bad
    // input the method returns before the option or a column is changed.
    const int width = TLDefaultColWidthEdit->text().trimmed().toInt(&ok);
    if (!ok) {
        ShowError(MessageText(1));
        return;
    }
    // Sets the option for this dialog at once but writes no key; storing it as the default is left
    // to SaveColWidthAsDefaultButtonClick.
    m_options.TLDDefaultColWidth = std::int16_t(width);
    if (TextListColumnWidths && SetTextListColumnWidths) {
        QList<int> widths = TextListColumnWidths();
        widths.fill(width);
        SetTextListColumnWidths(widths);
    }
    Info224();
}

// A newly typed width has to reach m_options first, through SetDefaultToAllButtonClick or
// StoreToOptions, before this button stores it.
void TDisplaySetupWin::SaveColWidthAsDefaultButtonClick()
{
    // The option's value, not the edit's text.
    if (WriteTextListKey)
        WriteTextListKey(QStringLiteral("TLDDEFAULTCOLWIDTH"), QString::number(m_options.TLDDefaultColWidth));
    Info224();
}

// Can run repeatedly, since it only replaces texts and adds no entries or controls. SetCaption
// finds the right place for each: the title for the dialog itself, the tab for a page.
void TDisplaySetupWin::Translate()
{
    SetCaption(OKButton, m_store.GetText(178));
    SetCaption(CancelButton, m_store.GetText(179));
    SetCaption(this, m_store.GetText(7501));
    SetCaption(Page1, m_store.GetText(7502));
    SetCaption(Page2, m_store.GetText(7503));
    SetCaption(Page3, m_store.GetText(7504));
    SetCaption(Label1, m_store.GetText(7505));
    SetCaption(UseDefaultLabel, m_store.GetText(7506));
    SetCaption(MMRadioButton, m_store.GetText(7507));
    SetCaption(CMRadioButton, m_store.GetText(7508));
    SetCaption(InchRadioButton, m_store.GetText(7509));
    SetCaption(GroupLabel5, m_store.GetText(7510));
    SetCaption(GroupLabel3, m_store.GetText(7512));
    // Renaming the entries in place keeps their number and order, and with them the link between
    // index and stored Resolution.
    ResolutionComboBox->setItemText(0, m_store.GetText(7513));
    ResolutionComboBox->setItemText(1, m_store.GetText(7514));
    ResolutionComboBox->setItemText(2, m_store.GetText(7515));
    // Selects the entry whose text equals text 7516, or none when no entry matches. This replaces
    // the current selection, so LoadFromOptions has to run afterwards for the box to show the
    // stored resolution.
    ResolutionComboBox->setCurrentIndex(ResolutionComboBox->findText(m_store.GetText(7516)));
    SetCaption(ModeCheckBox, m_store.GetText(7517));
    SetCaption(ToolSim, m_store.GetText(7518));
    SetCaption(ShowTextFrames, m_store.GetText(7519));
    SetCaption(Label4, m_store.GetText(7521));
    SetCaption(Label5, m_store.GetText(7522));
    SetCaption(Label2, m_store.GetText(7523));
    SetCaption(Label6, m_store.GetText(7524));
    SetCaption(Label7, m_store.GetText(7525));
    SetCaption(SurfaceButton, m_store.GetText(7526));
    SetCaption(SubstrateButton, m_store.GetText(7527));
    SetCaption(BreachColorButton, m_store.GetText(7528));
    SetCaption(NoEngraveColorButton, m_store.GetText(7529));
    SetCaption(ProgramColorButton, m_store.GetText(7530));
    SetCaption(GroupLabel4, m_store.GetText(7531));
    SetCaption(GroupLabel2, m_store.GetText(7532));
    SetCaption(GroupLabel1, m_store.GetText(7533));
    SetCaption(Page4, m_store.GetText(7534));
    SetCaption(GroupLabel6, m_store.GetText(7535));
    SetCaption(DynamicCheckBox, m_store.GetText(7536));
    SetCaption(GroupLabel7, m_store.GetText(7537));
    SetCaption(Label3, m_store.GetText(7538));
    SetCaption(Label8, m_store.GetText(7539));
    SetCaption(Page5, m_store.GetText(7540));
    SetCaption(GroupLabel8, m_store.GetText(7548));
    SetCaption(Label9, m_store.GetText(7549));
    SetCaption(GroupLabel9, m_store.GetText(7550));
    SetCaption(Label10, m_store.GetText(7551));
    SetCaption(Label11, m_store.GetText(7552));
    SetCaption(Button4, m_store.GetText(7553));
    SetCaption(TextListTabSheet, m_store.GetText(7554));
    SetCaption(DefaultWidthLabel, m_store.GetText(7555));
    SetCaption(SetDefaultToAllButton, m_store.GetText(7556));
    SetCaption(SaveColWidthAsDefaultButton, m_store.GetText(7557));
    SetCaption(SaveTextListLayoutAsDefaultButton, m_store.GetText(7558));
    SetCaption(ResetTextListLayoutToDefaultButton, m_store.GetText(7559));
    SetCaption(TabSheet1, m_store.GetText(93020));
    SetCaption(WorkspaceLabel, m_store.GetText(93021));
    SetCaption(MenueLabel, m_store.GetText(93022));
    SetCaption(ToolBarLabel, m_store.GetText(93023));
    // The three buttons of this page and the two of the line type page share one text, while the
    // object and program colour buttons above have a text number each.
    SetCaption(Button1, m_store.GetText(93024));
    SetCaption(Button2, m_store.GetText(93024));
    SetCaption(Button3, m_store.GetText(93024));
    SetCaption(LineTypeInColorButton, m_store.GetText(93024));
    SetCaption(LineTypeOutColorButton, m_store.GetText(93024));
    SetCaption(TLFontNameLabel, m_store.GetText(93025));
    SetCaption(CharMapCellSizeLabel, m_store.GetText(93026));
    SetCaption(TextListGroupLabel, m_store.GetText(93027));
    // Four entries for the values 0 to 3; here the current selection stays, because setItemText
    // does not touch it.
    LineTypeComboBox->setItemText(0, m_store.GetText(93028));
    LineTypeComboBox->setItemText(1, m_store.GetText(93029));
    LineTypeComboBox->setItemText(2, m_store.GetText(93030));
    LineTypeComboBox->setItemText(3, m_store.GetText(93031));
}

} // namespace lx
