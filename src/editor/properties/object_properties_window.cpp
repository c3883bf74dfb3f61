/*
 * Shows and edits the size, position, scale, angle and text values of objects in a frameless tool
 * window with four pages. The values live in m_model; the widgets are a view of it. What the user
 * types or clicks is written into m_model.Fields first and then handed to a model method, and the
 * model answers through its FieldsChanged hook, which runs Pull to copy every field back into the
 * widgets. Build must come before Bind, and both before anything that lays out or fills the
 * window. The layout hangs on m_currentPage, m_actionTop and m_clientHeight, which ShowPage,
 * ToggleRefPointPanel and the roll methods keep in step.
 */
#include "editor/properties/object_properties_window.h"

#include <QApplication>

#include <algorithm>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "editor/object_selection.h"
#include "editor/editor_state.h"
#include "editor/properties/engraving_font_files.h"
#include "editor/properties/text_alignment_dialog.h"
#include "editor/selection_properties.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/base_dialog.h"
#include "render/engraving_font_preview.h"
#include "render/truetype_font_list.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

using F = PropertyField;

// Set at the end of construction and cleared by the destructor, so it is null whenever no window
// exists.
TObjektSettings *g_window = nullptr;

// Every panel in the client area is this wide, whatever the window's width. At the smallest window
// width of 150 that leaves 150 - 145 = 5 free pixels at the right, just the strip in which
// mousePressEvent starts a width drag. Widening the panels would cover that grip.
constexpr int PanelWidth = 145;
constexpr int TitleHeight = 20;
constexpr int ActionPanelHeight = 73;
constexpr int RefPanelHeight = 65;
constexpr int MinWidth = 150;
constexpr int MaxWidth = 220;

// Place of a page inside Client, in pixels. The sum top + height is where the next panel below
// starts, either the action panel or the opened reference point panel.
struct TPagePlace {
    int top;
    int height;
};
// Indexed by page number minus one. Page 1 ends at 45 + 132 = 177, so with the 73 pixels of the
// action panel the client is 250 high and the window 270. Page 3 ends at 48 + 105 = 153 and gives
// a window of 246. A control added to a page must fit into its height here.
constexpr TPagePlace PagePlaces[] = {{45, 132}, {48, 129}, {48, 105}, {45, 220}};

// The makers return plain pointers because the Qt parent owns the widget and deletes it with
// itself; nothing in this window deletes a control by hand.
QLabel *MakeLabel(QWidget *parent, const char *name, int x, int y, int w = 60)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, 18);
    return label;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, int x, int y, int w)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, w, 20);
    return edit;
}

QToolButton *MakeTool(QWidget *parent, const char *name, int x, int y, int w = 20, int h = 20)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, w, h);
    return button;
}

QFrame *MakePanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

// QLineEdit::setText moves the text cursor to the end and drops the undo history. Pull can run
// while the user is typing, so an unchanged text must be left alone or the cursor would jump at
// each keystroke.
void SetTextIfChanged(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// Null before the window is built and after it is destroyed, so callers must test the result.
TObjektSettings *ObjectPropertiesWindow()
{
    return g_window;
}

// A tool window of the main window: it stays above the main window only,
// so message boxes and modal windows come above it instead of under it.
TObjektSettings::TObjektSettings(QWidget *mainWindow, TLanguagePropertyDialog &store)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint)
    , m_store(store)
    , m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("ObjektSettings"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    // Set before Build, because Build derives the bold title font and the style button fonts from
    // font().
    setFont(font);
    Build();
    Bind();
    setMinimumWidth(MinWidth);
    setMaximumWidth(MaxWidth);

    // FormCreate.
    const int width = std::clamp(ProgramOptions ? ProgramOptions->ObjektSettingsMaxX : 160, MinWidth, MaxWidth);
    // The stored width is forced into 150 to 220: a saved 300 opens as 220, and without options
    // 160 is used. The height is left to ShowPage below.
    resize(width, height());
    int left = ProgramOptions ? ProgramOptions->ObjPropWinX : 0;
    int top = ProgramOptions ? ProgramOptions->ObjPropWinY : 0;
    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // A stored place outside the primary screen's size is replaced by one near the main
        // window's right edge. With the main window at x 100, 1200 wide, and this window 160 wide,
        // left becomes 100 + 1200 - 160 - 20 = 1120. Without a main window it becomes 0.
        if (left > area.width() || left < 0)
            left = mainWindow ? mainWindow->x() + mainWindow->width() - width - 20 : 0;
        if (top > area.height() || top < 0)
            top = mainWindow ? mainWindow->y() + 180 : 0;
    }
    move(left, top);
    // The engraving font list is shared, so the folder is read only when nothing has filled the
    // list yet.
    if (EngravingFontFiles().isEmpty() && ProgramOptions)
        ReadEngravingFontFiles(ProgramOptions->DirQuvian);
    m_model.SetEngravingFonts(EngravingFontFiles());
    // The screen's families, each once, sorted once and kept; read when a
    // font list first needs them.
    m_model.SetScreenFontSource([] { return TrueTypeFontList(); });
    // ShowPage hides the page named by m_currentPage before it shows the new one, so the member
    // needs a valid value before the first call.
    m_refPointPanelOpen = false;
    m_currentPage = 1;
    m_model.Fields.Relative = true;
    ShowPage(1);

    // The two globals are published once the controls exist, the signals are bound and a page is
    // laid out, so code reaching the window through them finds it usable.
    g_window = this;
    ObjektSettings = &m_model;
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::ObjektSettings,
                                                                  [this] { Translate(); });
    // The tool caption is worded by the model and not by Translate, so it has a registration of
    // its own under the message texts.
    m_captionTranslation = std::make_unique<TranslationStepRegistration>(
        store, TranslationSlot::MessageTexts, [this] { m_model.RewordToolCaption(); });
    // Translate fills the font type list, and Pull then selects the entry and writes the field
    // values. In the other order Pull would find an empty list and select nothing.
    Translate();
    Pull();
}

// Each global is cleared only if it still points here, so destroying an older window does not take
// away a newer one's registration.
TObjektSettings::~TObjektSettings()
{
    if (g_window == this)
        g_window = nullptr;
    if (ObjektSettings == &m_model)
        ObjektSettings = nullptr;
}

// Creates all controls at fixed coordinates, with the pages, the reference point panel and the
// font preview hidden. ShowPage later places and shows the page panels. The event filter is
// installed at the end over all children found at that moment, so a control created after that
// loop would miss the Enter key and the hiding of the font preview.
void TObjektSettings::Build()
{
    TitleRow = new QWidget(this);
    TitleRow->setObjectName(QStringLiteral("TitleRow"));
    TitleRow->setAutoFillBackground(true);
    QPalette titlePalette = TitleRow->palette();
    titlePalette.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    titlePalette.setColor(QPalette::WindowText, palette().color(QPalette::HighlightedText));
    TitleRow->setPalette(titlePalette);
    TitleLabel = new QLabel(TitleRow);
    TitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    QFont bold = font();
    bold.setBold(true);
    TitleLabel->setFont(bold);
    RollButton = MakeTool(TitleRow, "RollButton", 0, 2, TitleHeight - 4, TitleHeight - 4);
    RollButton->setArrowType(Qt::UpArrow);
    RollButton->setAutoRaise(false);
    // The loop at the end installs the same filter again on these two. Qt then moves the existing
    // filter instead of adding a second one, so each event still arrives once.
    TitleRow->installEventFilter(this);
    TitleLabel->installEventFilter(this);

    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));

    Panel2 = MakePanel(Client, "Panel2");
    Panel2->setGeometry(0, 0, PanelWidth, 20);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Sunken);
    ObjektLabel = new QLabel(Panel2);
    ObjektLabel->setObjectName(QStringLiteral("ObjektLabel"));
    ObjektLabel->setAlignment(Qt::AlignCenter);
    ObjektLabel->setGeometry(1, 1, PanelWidth - 2, 18);

    // The group is exclusive, so checking one page button releases the others; ShowPage relies on
    // this when it checks the button of the new page.
    auto *pages = new QButtonGroup(this);
    const char *pageNames[] = {"PosSizeButton", "ScaleButton", "WinkelButton", "TextButton"};
    const char *pageGlyphs[] = {"xy", "%", "\u2220", "T"};
    QToolButton **pageButtons[] = {&PosSizeButton, &ScaleButton, &WinkelButton, &TextButton};
    for (int p = 0; p < 4; ++p) {
        QToolButton *b = MakeTool(Client, pageNames[p], 23 * p, 22, 23, 22);
        b->setCheckable(true);
        b->setText(QString::fromUtf8(pageGlyphs[p]));
        pages->addButton(b);
        *pageButtons[p] = b;
    }

    // Page 1: position and size.
    PosSizePanel = MakePanel(Client, "PosSizePanel");
    Label3 = MakeLabel(PosSizePanel, "Label3", 4, 3, 52);
    BreiteEdit = MakeEdit(PosSizePanel, "BreiteEdit", 58, 2, 84);
    Label4 = MakeLabel(PosSizePanel, "Label4", 4, 27, 52);
    HoeheEdit = MakeEdit(PosSizePanel, "HoeheEdit", 58, 26, 84);
    Label1 = MakeLabel(PosSizePanel, "Label1", 4, 51, 52);
    PosXEdit = MakeEdit(PosSizePanel, "PosXEdit", 58, 50, 84);
    Label2 = MakeLabel(PosSizePanel, "Label2", 4, 75, 52);
    PosYEdit = MakeEdit(PosSizePanel, "PosYEdit", 58, 74, 84);
    RelativeCheckBox = new QCheckBox(PosSizePanel);
    RelativeCheckBox->setObjectName(QStringLiteral("RelativeCheckBox"));
    RelativeCheckBox->setGeometry(4, 96, 141, 18);
    ExtendButton1 = MakeTool(PosSizePanel, "ExtendButton1", 4, 113, 18, 18);

    // Page 2: scale.
    ScalePanel = MakePanel(Client, "ScalePanel");
    BreiteLabel = MakeLabel(ScalePanel, "BreiteLabel", 4, 2, 130);
    CBreiteEdit = MakeEdit(ScalePanel, "CBreiteEdit", 4, 19, 56);
    MassLabel1 = MakeLabel(ScalePanel, "MassLabel1", 62, 20, 26);
    BreiteProzentEdit = MakeEdit(ScalePanel, "BreiteProzentEdit", 88, 19, 42);
    ProzentLabel1 = MakeLabel(ScalePanel, "ProzentLabel1", 132, 20, 12);
    HoeheLabel = MakeLabel(ScalePanel, "HoeheLabel", 4, 42, 130);
    CHoeheEdit = MakeEdit(ScalePanel, "CHoeheEdit", 4, 59, 56);
    MassLabel2 = MakeLabel(ScalePanel, "MassLabel2", 62, 60, 26);
    HoeheProzentEdit = MakeEdit(ScalePanel, "HoeheProzentEdit", 88, 59, 42);
    ProzentLabel2 = MakeLabel(ScalePanel, "ProzentLabel2", 132, 60, 12);
    ExtendButton3 = MakeTool(ScalePanel, "ExtendButton3", 4, 100, 18, 18);
    ProportionalCheck = new QCheckBox(ScalePanel);
    ProportionalCheck->setObjectName(QStringLiteral("ProportionalCheck"));
    ProportionalCheck->setGeometry(26, 100, 118, 18);

    // Page 3: angles and corner radius.
    AnglePanel = MakePanel(Client, "AnglePanel");
    Label5 = MakeLabel(AnglePanel, "Label5", 4, 3, 62);
    NeigeWinkelEdit = MakeEdit(AnglePanel, "NeigeWinkelEdit", 68, 2, 60);
    Label13 = MakeLabel(AnglePanel, "Label13", 131, 3, 12);
    Label9 = MakeLabel(AnglePanel, "Label9", 4, 27, 62);
    DrehwinkelEdit = MakeEdit(AnglePanel, "DrehwinkelEdit", 68, 26, 60);
    Label14 = MakeLabel(AnglePanel, "Label14", 131, 27, 12);
    Label10 = MakeLabel(AnglePanel, "Label10", 4, 51, 74);
    CornerRadEdit = MakeEdit(AnglePanel, "CornerRadEdit", 80, 50, 40);
    MAssLabel3 = MakeLabel(AnglePanel, "MAssLabel3", 122, 51, 22);
    ExtendButton2 = MakeTool(AnglePanel, "ExtendButton2", 4, 80, 18, 18);

    // Page 4: text.
    TextPanel = MakePanel(Client, "TextPanel");
    FontTypeComboBox = new QComboBox(TextPanel);
    FontTypeComboBox->setObjectName(QStringLiteral("FontTypeComboBox"));
    FontTypeComboBox->setGeometry(2, 2, 141, 20);
    FontComboBox = new QComboBox(TextPanel);
    FontComboBox->setObjectName(QStringLiteral("FontComboBox"));
    FontComboBox->setGeometry(2, 26, 141, 20);
    // Lies on the same spot as FontComboBox. Pull shows or hides each of the two from its own
    // model flag.
    SpeedButton1 = MakeTool(TextPanel, "SpeedButton1", 2, 26, 30, 20);
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->hide();
    Label6 = MakeLabel(TextPanel, "Label6", 4, 51, 60);
    FontHeightEdit = MakeEdit(TextPanel, "FontHeightEdit", 66, 50, 77);
    BoldButton = MakeTool(TextPanel, "BoldButton", 2, 74);
    ItalicButton = MakeTool(TextPanel, "ItalicButton", 23, 74);
    UnderlineButton = MakeTool(TextPanel, "UnderlineButton", 44, 74);
    StrikeOutButton = MakeTool(TextPanel, "StrikeOutButton", 65, 74);
    UpperButton = MakeTool(TextPanel, "UpperButton", 95, 74);
    LowerButton = MakeTool(TextPanel, "LowerButton", 116, 74);
    for (QToolButton *b : {BoldButton, ItalicButton, UnderlineButton, StrikeOutButton, UpperButton, LowerButton})
        b->setCheckable(true);
    UpperButton->setText(QStringLiteral("x\u00B2"));
    LowerButton->setText(QStringLiteral("x\u2082"));
    // One font object serves all four style buttons. Each attribute is switched off again before
    // the next is switched on, so that every button shows just its own style: the italic button
    // must not be bold as well.
    QFont styleFont = font();
    styleFont.setPixelSize(12);
    for (QToolButton *b : {BoldButton, ItalicButton, UnderlineButton, StrikeOutButton})
        b->setFont(styleFont);
    styleFont.setBold(true);
    BoldButton->setFont(styleFont);
    styleFont.setBold(false);
    styleFont.setItalic(true);
    ItalicButton->setFont(styleFont);
    styleFont.setItalic(false);
    styleFont.setUnderline(true);
    UnderlineButton->setFont(styleFont);
    styleFont.setUnderline(false);
    styleFont.setStrikeOut(true);
    StrikeOutButton->setFont(styleFont);
    EditButton = MakeTool(TextPanel, "EditButton", 2, 98, 69, 22);
    RahmenButton = MakeTool(TextPanel, "RahmenButton", 74, 98, 69, 22);
    Label7 = MakeLabel(TextPanel, "Label7", 4, 127, 92);
    AnzLinienEdit = MakeEdit(TextPanel, "AnzLinienEdit", 100, 126, 43);
    // This pair shares its place with Label8 and ZeilenAbstandEdit and starts hidden. Its field is
    // still bound and pulled like the others.
    Label7->hide();
    AnzLinienEdit->hide();
    // Long captions wrap onto a second line beside their field.
    Label8 = MakeLabel(TextPanel, "Label8", 4, 124, 96);
    ZeilenAbstandEdit = MakeEdit(TextPanel, "ZeilenAbstandEdit", 102, 127, 41);
    Label11 = MakeLabel(TextPanel, "Label11", 4, 153, 96);
    ZeichenAbstandEdit = MakeEdit(TextPanel, "ZeichenAbstandEdit", 102, 156, 41);
    Label12 = MakeLabel(TextPanel, "Label12", 4, 182, 96);
    IdealWidthEdit = MakeEdit(TextPanel, "IdealWidthEdit", 102, 185, 41);
    for (QLabel *label : {Label8, Label11, Label12}) {
        label->setWordWrap(true);
        label->resize(label->width(), 27);
    }
    // The captions' access keys lead to their fields.
    const std::pair<QLabel *, QLineEdit *> buddies[] = {
        {Label3, BreiteEdit},     {Label4, HoeheEdit},         {Label1, PosXEdit},           {Label2, PosYEdit},
        {Label5, NeigeWinkelEdit}, {Label9, DrehwinkelEdit},   {Label10, CornerRadEdit},     {Label6, FontHeightEdit},
        {Label7, AnzLinienEdit},  {Label8, ZeilenAbstandEdit}, {Label11, ZeichenAbstandEdit}, {Label12, IdealWidthEdit}};
    for (const auto &[label, edit] : buddies)
        label->setBuddy(edit);

    // Reference point panel.
    RefPointPanel = MakePanel(Client, "RefPointPanel");
    RefPointPanel->setFrameShape(QFrame::StyledPanel);
    auto *refs = new QButtonGroup(this);
    for (int p = 0; p < 9; ++p) {
        auto *r = new QRadioButton(RefPointPanel);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(p + 1));
        // The points run row by row from the top left, with ids 1 to 9. For p = 5 the column is 5
        // % 3 = 2 and the row 5 / 3 = 1, so RadioButton6 sits at x 45, y 25, at the right of the
        // middle row.
        r->setGeometry(5 + 20 * (p % 3), 5 + 20 * (p / 3), 16, 16);
        refs->addButton(r, p + 1);
        RadioButtons[std::size_t(p)] = r;
    }
    RefPointPanel->hide();
    RefPointPanel->setEnabled(false);

    // Action panel.
    AddSetPanel = MakePanel(Client, "AddSetPanel");
    CopyMoveButton = new QPushButton(AddSetPanel);
    CopyMoveButton->setObjectName(QStringLiteral("CopyMoveButton"));
    CopyMoveButton->setGeometry(2, 12, 141, 20);
    CopyButton = new QPushButton(AddSetPanel);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    CopyButton->setGeometry(2, 32, 141, 20);
    CopyButton->setEnabled(false);
    GenerateButton = new QPushButton(AddSetPanel);
    GenerateButton->setObjectName(QStringLiteral("GenerateButton"));
    GenerateButton->setGeometry(2, 52, 141, 20);

    FontPreviewPanel = MakePanel(Client, "FontPreviewPanel");
    FontPreviewPanel->setFrameShape(QFrame::Box);
    FontPreviewPaintBox = new QLabel(FontPreviewPanel);
    FontPreviewPaintBox->setObjectName(QStringLiteral("FontPreviewPaintBox"));
    FontPreviewPaintBox->setGeometry(2, 2, 141, 37);
    FontPreviewPanel->hide();

    for (QFrame *page : {PosSizePanel, ScalePanel, AnglePanel, TextPanel}) {
        page->hide();
        page->setEnabled(false);
    }

    DynamicTimer = new QTimer(this);
    DynamicTimer->setObjectName(QStringLiteral("DynamicTimer"));
    // The first interval, used when the window opens with the dynamic roll-up switched on.
    // TitleRowEntered later starts the timer with the delay from the options, which replaces this
    // value.
    DynamicTimer->setInterval(700);
    connect(DynamicTimer, &QTimer::timeout, this, [this] { DynamicTimerTimer(); });
    if (ProgramOptions && ProgramOptions->UseDynamicRollup)
        DynamicTimer->start();

    // Enter anywhere applies the fields.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // Without tracking, Qt reports mouse moves only while a button is held, and the resize cursor
    // at the right edge would not appear on hovering.
    setMouseTracking(true);
}

// Links each model field to its line edit. Bind and Pull walk from 0 up to F::Count and use the
// result without a null test, so a new field needs a case here. Only Count, which stands for no
// field, gives null.
QLineEdit *TObjektSettings::Edit(PropertyField f) const
{
    switch (f) {
    case F::Breite: return BreiteEdit;
    case F::Hoehe: return HoeheEdit;
    case F::CBreite: return CBreiteEdit;
    case F::CHoehe: return CHoeheEdit;
    case F::PosX: return PosXEdit;
    case F::PosY: return PosYEdit;
    case F::BreiteProzent: return BreiteProzentEdit;
    case F::HoeheProzent: return HoeheProzentEdit;
    case F::NeigeWinkel: return NeigeWinkelEdit;
    case F::Drehwinkel: return DrehwinkelEdit;
    case F::CornerRad: return CornerRadEdit;
    case F::FontHeight: return FontHeightEdit;
    case F::ZeilenAbstand: return ZeilenAbstandEdit;
    case F::ZeichenAbstand: return ZeichenAbstandEdit;
    case F::IdealWidth: return IdealWidthEdit;
    case F::AnzLinien: return AnzLinienEdit;
    case F::Count: break;
    }
    return nullptr;
}

// Connects the controls to the model. Handlers for user input use signals that Qt sends for user
// actions (textEdited, clicked, activated) and not for setText, setChecked or setCurrentIndex.
// That is why Pull can write to the controls without setting off the handlers again.
void TObjektSettings::Bind()
{
    m_model.Hooks.FieldsChanged = [this] { Pull(); };
    m_model.Hooks.FieldName = [this](PropertyField f) {
        // The second page's size fields carry the first page's captions.
        const PropertyField named = f == F::CBreite ? F::Breite : f == F::CHoehe ? F::Hoehe : f;
        return FieldNameOf(Edit(named));
    };
    for (int i = 0; i < int(F::Count); ++i) {
        const F f = F(i);
        QLineEdit *edit = Edit(f);
        connect(edit, &QLineEdit::textEdited, this, [this, f](const QString &text) {
            m_model.Fields[f] = text;
            // Typing a percentage or an absolute size lets the model work out the related values
            // at once, with the flag telling width (true) from height. The other fields are just
            // stored until they are left or applied.
            if (f == F::BreiteProzent || f == F::HoeheProzent)
                m_model.PercentChanged(f == F::BreiteProzent);
            else if (f == F::CBreite || f == F::CHoehe)
                m_model.AbsoluteSizeChanged(f == F::CBreite);
        });
        // The percent fields get no leave check; their text has already gone through
        // PercentChanged at each keystroke.
        if (f == F::BreiteProzent || f == F::HoeheProzent)
            continue;
        // The number check when the field is left; a number goes to its twins.
        SetLeaveCheck(edit, LeaveCheck([this, f](QString &text) {
            // The text is stored first because LeaveField takes the field's name and works on the
            // stored text. It may rewrite that text, so the result is copied back through the
            // reference. An empty field is accepted without asking the model.
            m_model.Fields[f] = text;
            if (text.trimmed().isEmpty())
                return true;
            const bool ok = m_model.LeaveField(f);
            text = m_model.Fields[f];
            return ok;
        }));
    }
    connect(RollButton, &QToolButton::clicked, this, [this] {
        if (RolledUp())
            RollDown();
        else
            RollUp();
    });
    connect(PosSizeButton, &QToolButton::clicked, this, [this] { PageButtonClicked(1); });
    connect(ScaleButton, &QToolButton::clicked, this, [this] { PageButtonClicked(2); });
    connect(WinkelButton, &QToolButton::clicked, this, [this] { PageButtonClicked(3); });
    connect(TextButton, &QToolButton::clicked, this, [this] { PageButtonClicked(4); });
    for (QToolButton *b : {ExtendButton1, ExtendButton2, ExtendButton3})
        connect(b, &QToolButton::clicked, this, [this] { ToggleRefPointPanel(); });
    connect(RelativeCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        m_model.Fields.Relative = checked;
        m_model.RelativeCheckBoxClick();
    });
    // The choice is remembered only while the scale page is open, since PageButtonClicked switches
    // the field off on the other pages and brings the remembered value back later.
    connect(ProportionalCheck, &QCheckBox::clicked, this, [this](bool checked) {
        m_model.Fields.Proportional = checked;
        if (m_currentPage == 2)
            m_proportionalRemembered = checked;
    });
    for (int p = 0; p < 9; ++p)
        connect(RadioButtons[std::size_t(p)], &QRadioButton::clicked, this,
                [this, p] { m_model.LoadPosition(std::uint8_t(p + 1)); });
    connect(FontTypeComboBox, &QComboBox::activated, this, [this](int index) {
        m_model.Fields.FontTypeIndex = index;
        m_model.FontTypeChanged();
    });
    connect(FontComboBox, &QComboBox::activated, this, [this](int index) {
        m_model.Fields.FontIndex = index;
        HideFontPreview();
    });
    // While the list is open, the preview follows the highlighted entry. Choosing an entry hides
    // it, and so does the next mouse press elsewhere in the window.
    connect(FontComboBox, &QComboBox::highlighted, this, [this](int index) { ShowFontPreview(index); });
    using S = TObjectPropertiesModel::StyleButton;
    const std::pair<QToolButton *, S> styles[] = {{BoldButton, S::Bold},           {ItalicButton, S::Italic},
                                                  {UnderlineButton, S::Underline}, {StrikeOutButton, S::StrikeOut},
                                                  {UpperButton, S::Upper},         {LowerButton, S::Lower}};
    for (const auto &[button, style] : styles) {
        // The copy style = style is needed because a structured binding cannot be captured
        // directly by a lambda before C++20.
        connect(button, &QToolButton::clicked, this, [this, style = style](bool checked) {
            TObjectPropertyFields &f = m_model.Fields;
            // Indexed by the number of the StyleButton value, so this order must match the order
            // of that enumeration. The flag is written before StyleButtonClick so that the model
            // sees the new state.
            bool *flags[] = {&f.Bold, &f.Italic, &f.Underline, &f.StrikeOut, &f.Upper, &f.Lower};
            *flags[int(style)] = checked;
            m_model.StyleButtonClick(style);
        });
    }
    connect(RahmenButton, &QToolButton::clicked, this, [this] { RahmenButtonClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { m_model.BarcodeButtonClick(); });
    connect(EditButton, &QToolButton::clicked, this, [this] { m_model.EditButtonClick(); });
    connect(GenerateButton, &QPushButton::clicked, this, [this] { Generate(); });
    connect(CopyMoveButton, &QPushButton::clicked, this, [this] { CopyMove(); });
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyToDuplicate(); });
}

// Copies the whole model state into the controls. It is the target of the FieldsChanged hook and
// also ends UpdateForTool and PageButtonClicked, so it has to be cheap and harmless when nothing
// has changed.
void TObjektSettings::Pull()
{
    // Changing controls can lead back here, for example when a disabled field loses the focus and
    // its leave check changes the model. A nested call is dropped and the outer one finishes its
    // pass.
    if (m_pulling)
        return;
    m_pulling = true;
    const TObjectPropertyFields &f = m_model.Fields;
    for (int i = 0; i < int(F::Count); ++i)
        SetTextIfChanged(Edit(F(i)), f.Text[i]);
    if (FontTypeComboBox->currentIndex() != f.FontTypeIndex)
        FontTypeComboBox->setCurrentIndex(f.FontTypeIndex < FontTypeComboBox->count() ? f.FontTypeIndex : -1);
    // The list is compared with the model's and refilled only if it differs, as the screen's
    // families can make it long. Refilling resets the current index, so the index is set
    // afterwards; one beyond the end, such as 5 with 3 entries, selects nothing.
    QStringList items;
    for (int i = 0; i < FontComboBox->count(); ++i)
        items << FontComboBox->itemText(i);
    if (items != f.FontItems) {
        FontComboBox->clear();
        FontComboBox->addItems(f.FontItems);
    }
    FontComboBox->setCurrentIndex(f.FontIndex < FontComboBox->count() ? f.FontIndex : -1);
    FontComboBox->setVisible(f.FontBoxVisible);
    SpeedButton1->setVisible(f.BarcodeButtonVisible);
    BoldButton->setChecked(f.Bold);
    ItalicButton->setChecked(f.Italic);
    UnderlineButton->setChecked(f.Underline);
    StrikeOutButton->setChecked(f.StrikeOut);
    UpperButton->setChecked(f.Upper);
    LowerButton->setChecked(f.Lower);
    for (int p = 0; p < 9; ++p) {
        QRadioButton *r = RadioButtons[std::size_t(p)];
        // RefPoint counts from 1 to 9 while p counts from 0. A RefPoint of 0 matches no button, so
        // all nine end up unchecked.
        if (r->isChecked() != (f.RefPoint == p + 1)) {
            // A group keeps one checked; clearing needs it off for a moment.
            r->group()->setExclusive(false);
            r->setChecked(f.RefPoint == p + 1);
            r->group()->setExclusive(true);
        }
    }
    RelativeCheckBox->setChecked(f.Relative);
    ProportionalCheck->setChecked(f.Proportional);
    ObjektLabel->setText(m_model.ToolCaption);
    // ApplyEnabled treats CopyButton like any other button, so the narrower condition for it has
    // to be set after this call.
    ApplyEnabled(m_model.ControlsEnabled);
    CopyButton->setEnabled(m_model.ControlsEnabled && f.CopyButtonEnabled);
    // A selection without a text has nothing the text page could change.
    TextButton->setEnabled(f.TextPageEnabled);
    if (m_currentPage == 4)
        TextPanel->setEnabled(f.TextPageEnabled);
    m_pulling = false;
}

// Sets the line edits, buttons and combo boxes of the client area. Page buttons are left out so
// that pages can be changed with everything else disabled, and the reference points follow their
// panel's state instead. RollButton belongs to the title row and is not reached. A control enabled
// on a hidden page stays unusable until ShowPage enables the page itself.
void TObjektSettings::ApplyEnabled(bool enabled)
{
    for (QWidget *w : Client->findChildren<QWidget *>()) {
        if (qobject_cast<QRadioButton *>(w) || w == PosSizeButton || w == ScaleButton || w == WinkelButton
            || w == TextButton)
            continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w))
            w->setEnabled(enabled);
    }
}

// Pages are numbered from 1; any other number gives null, which ShowPage tests before it touches
// the panel or PagePlaces.
QFrame *TObjektSettings::Page(int page) const
{
    switch (page) {
    case 1: return PosSizePanel;
    case 2: return ScalePanel;
    case 3: return AnglePanel;
    case 4: return TextPanel;
    default: return nullptr;
    }
}

// Sets the height below the title, where 0 means rolled up: the client is hidden and the arrow
// points down. m_clientHeight is stored first, because changing the window's height can bring a
// resizeEvent that lays out Client from that member.
void TObjektSettings::SetClientHeight(int h)
{
    m_clientHeight = h;
    Client->setGeometry(0, TitleHeight, width(), std::max(h, 0));
    Client->setVisible(h > 0);
    setFixedHeight(TitleHeight + h);
    RollButton->setArrowType(h > 0 ? Qt::UpArrow : Qt::DownArrow);
}

// Swaps the page panel and puts the action panel right under it, with the reference point panel
// closed. It sets the full client height, so it also unrolls a rolled-up window.
void TObjektSettings::ShowPage(int page)
{
    // A closed reference panel would show through the text page.
    m_refPointPanelOpen = false;
    RefPointPanel->hide();
    RefPointPanel->setEnabled(false);
    for (QToolButton *b : {ExtendButton1, ExtendButton2, ExtendButton3})
        b->setText(QStringLiteral("+"));
    if (QFrame *old = Page(m_currentPage)) {
        old->hide();
        old->setEnabled(false);
        old->move(0, old->y());
    }
    if (QFrame *p = Page(page)) {
        const TPagePlace place = PagePlaces[page - 1];
        p->setGeometry(0, place.top, PanelWidth, place.height);
        m_actionTop = place.top + place.height;
        AddSetPanel->setGeometry(0, m_actionTop, PanelWidth, ActionPanelHeight);
        AddSetPanel->raise();
        SetClientHeight(m_actionTop + ActionPanelHeight);
        p->show();
        p->setEnabled(true);
        QToolButton *buttons[] = {PosSizeButton, ScaleButton, WinkelButton, TextButton};
        // Needed when the page is changed by code and not by a click. setChecked sends no clicked
        // signal, so this does not lead back into PageButtonClicked.
        buttons[page - 1]->setChecked(true);
    }
    m_currentPage = page;
    // The controls of the new page follow the enabled state.
    ApplyEnabled(m_model.ControlsEnabled);
    CopyButton->setEnabled(m_model.ControlsEnabled && m_model.Fields.CopyButtonEnabled);
}

// Changes the page and keeps the proportional choice for the scale page alone. Ticked on page 2,
// then page 1 opened: the field goes to false and the remembered value stays true, so returning to
// page 2 ticks the box again.
void TObjektSettings::PageButtonClicked(int page)
{
    if (page == 2) {
        m_model.Fields.Proportional = m_proportionalRemembered;
        ShowPage(2);
    } else {
        ShowPage(page);
        // Only true is carried over. Going from page 1 to page 3 finds the field already false,
        // and copying that would lose the remembered choice.
        if (m_model.Fields.Proportional)
            m_proportionalRemembered = true;
        m_model.Fields.Proportional = false;
    }
    Pull();
}

// Opens or closes the panel between the page and the action panel. On page 1 the panel opens at
// 177, the action panel moves to 177 + 65 = 242, and the client grows from 250 to 315. Closing
// works m_actionTop out again from PagePlaces instead of subtracting, so no error can build up.
void TObjektSettings::ToggleRefPointPanel()
{
    if (m_refPointPanelOpen) {
        if (m_currentPage >= 1 && m_currentPage <= 3) {
            const TPagePlace place = PagePlaces[m_currentPage - 1];
            m_actionTop = place.top + place.height;
        }
        AddSetPanel->move(0, m_actionTop);
        SetClientHeight(m_actionTop + ActionPanelHeight);
        m_refPointPanelOpen = false;
        RefPointPanel->hide();
        RefPointPanel->setEnabled(false);
        for (QToolButton *b : {ExtendButton1, ExtendButton2, ExtendButton3})
            b->setText(QStringLiteral("+"));
        return;
    }
    // The text page has no extend button; called there, the panel keeps the top it had last.
    int refTop = RefPointPanel->y();
    if (m_currentPage >= 1 && m_currentPage <= 3) {
        const TPagePlace place = PagePlaces[m_currentPage - 1];
        refTop = place.top + place.height;
    }
    RefPointPanel->setGeometry(0, refTop, PanelWidth, RefPanelHeight);
    m_actionTop = refTop + RefPanelHeight;
    AddSetPanel->move(0, m_actionTop);
    SetClientHeight(m_actionTop + ActionPanelHeight);
    m_refPointPanelOpen = true;
    RefPointPanel->show();
    RefPointPanel->setEnabled(true);
    for (QToolButton *b : {ExtendButton1, ExtendButton2, ExtendButton3})
        b->setText(QStringLiteral("-"));
    // The anchor the selected objects share is looked up each time the panel opens, since the
    // selection may have changed meanwhile. Without a job it stays 0.
    std::uint8_t anchor = 0;
    if (CurrentJob)
        GetCommonAnchorPosition(*CurrentJob, anchor);
    m_model.LoadPosition(anchor);
}

// m_actionTop is left as it is, which is what lets RollDown return to the same height, with the
// reference point panel still open if it was.
void TObjektSettings::RollUp()
{
    SetClientHeight(0);
}

void TObjektSettings::RollDown()
{
    SetClientHeight(m_actionTop + ActionPanelHeight);
}

// With loadSelection the fields are read anew from the selection. Otherwise only the enabled state
// follows the tool in use, and kinds other than Drawing and Drill leave it unchanged. Both ways
// end in UpdateForTool and so in a Pull.
void TObjektSettings::Refresh(bool loadSelection)
{
    if (loadSelection) {
        m_model.SelectionLoaded = false;
        m_model.LoadFromSelection();
    } else if (m_model.Hooks.ToolInUse) {
        // Tools that draw enable the window; the drill does not use it.
        const ToolKind kind = KindOfTool(m_model.Hooks.ToolInUse());
        if (kind == ToolKind::Drawing)
            m_model.EnableControls();
        else if (kind == ToolKind::Drill)
            m_model.DisableControls();
    }
    UpdateForTool();
}

// The full height is set again only when the model asks for it and the window is not rolled up, so
// changing the tool does not open a window the user has closed.
void TObjektSettings::UpdateForTool()
{
    if (m_model.UpdateForTool() && !RolledUp())
        SetClientHeight(m_actionTop + ActionPanelHeight);
    Pull();
}

// Brings the window to its starting state for the current job: move mode from the options, unit
// captions, text page, font list, then the selection. Loading the selection comes after the font
// list.
void TObjektSettings::Prepare()
{
    m_model.Fields.Relative = ProgramOptions ? ProgramOptions->UseRelativeMove : true;
    m_model.RelativeCheckBoxClick();
    const QString unit = CurrentJob ? CurrentJob->UnitName : QString();
    MassLabel1->setText(unit);
    MassLabel2->setText(unit);
    MAssLabel3->setText(unit);
    TextButton->setChecked(true);
    PageButtonClicked(4);
    // The first argument is the font type: 1 for TrueType when the options ask for it, otherwise 0
    // for the engraving fonts. The && binds tighter than the ?:, so missing options also give 0.
    m_model.LoadFontList(ProgramOptions && ProgramOptions->UseTT ? 1 : 0,
                         ProgramOptions ? ProgramOptions->Font : QString());
    ShowPage(4);
    m_model.LoadFromSelection();
    UpdateForTool();
}

// Runs at construction and again through its registration in the store, so it must leave the
// user's state intact. It sets captions and tool tips and restores the selected font type from the
// model after rebuilding that list.
void TObjektSettings::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    TitleLabel->setText(t(7001));
    setWindowTitle(t(7001));
    Label3->setText(t(7002));
    Label4->setText(t(7003));
    Label1->setText(t(7004));
    Label2->setText(t(7005));
    Label5->setText(t(7006));
    Label9->setText(t(7007));
    Label10->setText(t(7008));
    RahmenButton->setToolTip(t(7010));
    Label6->setText(t(7011));
    Label7->setText(t(7012));
    Label8->setText(t(7013));
    Label11->setText(t(7014));
    GenerateButton->setText(t(7016));
    CopyButton->setText(t(7017));
    RelativeCheckBox->setText(t(7018));
    BreiteLabel->setText(t(7019));
    HoeheLabel->setText(t(7020));
    MassLabel1->setText(t(7021));
    ProzentLabel1->setText(t(7022));
    MassLabel2->setText(t(7023));
    ProzentLabel2->setText(t(7024));
    ProportionalCheck->setText(t(7025));
    Label12->setText(t(7026));
    Label13->setText(t(7027));
    Label14->setText(t(7028));
    CopyMoveButton->setText(t(7035));
    // The font type list is rebuilt; the shown type stays.
    FontTypeComboBox->clear();
    FontTypeComboBox->addItems({t(7029), t(7030), t(7031)});
    FontTypeComboBox->setCurrentIndex(m_model.Fields.FontTypeIndex < 3 ? m_model.Fields.FontTypeIndex : -1);
    // The style buttons show the language's letters.
    BoldButton->setText(t(94550));
    ItalicButton->setText(t(94551));
    UnderlineButton->setText(t(94552));
    StrikeOutButton->setText(t(94553));
    BoldButton->setToolTip(t(94509));
    ItalicButton->setToolTip(t(94510));
    UnderlineButton->setToolTip(t(94511));
    StrikeOutButton->setToolTip(t(94512));
    UpperButton->setToolTip(t(94513));
    LowerButton->setToolTip(t(94514));
    RahmenButton->setText(t(94515));
    EditButton->setText(t(94516));
    EditButton->setToolTip(t(94501));
    SpeedButton1->setToolTip(t(94502));
    PosSizeButton->setToolTip(t(94503));
    ScaleButton->setToolTip(t(94504));
    WinkelButton->setToolTip(t(94505));
    TextButton->setToolTip(t(94506));
    RollButton->setToolTip(t(94507));
    for (QToolButton *b : {ExtendButton1, ExtendButton2, ExtendButton3})
        b->setToolTip(t(94508));
    // The job's unit replaces the translated one just set above; without a job or a unit name the
    // translated text stays. MAssLabel3 is copied from MassLabel1 afterwards so that it shows the
    // same unit in either case.
    if (CurrentJob && !CurrentJob->UnitName.isEmpty()) {
        MassLabel1->setText(CurrentJob->UnitName);
        MassLabel2->setText(CurrentJob->UnitName);
    }
    MAssLabel3->setText(MassLabel1->text());
    RollButton->setDown(false);
}

// The dialog works on its own AlignFlags, so they are loaded from the model first and stored back
// after it closes. The result of exec is not consulted; the flags the dialog holds at that moment
// count.
void TObjektSettings::RahmenButtonClick()
{
    TAusrichtungDialog &dialog = AusrichtungDialog();
    dialog.AlignFlags = m_model.PanelFlags;
    dialog.exec();
    m_model.PanelFlags = dialog.AlignFlags;
}

// Brings the user to a field, opening its page if needed. Fields not named in the first three
// branches belong to the text page. In a rolled-up window no field is visible, so the page change
// also unrolls it through ShowPage.
void TObjektSettings::FocusField(PropertyField f)
{
    QLineEdit *edit = Edit(f);
    if (!edit)
        return;
    if (!edit->isVisible()) {
        if (f == F::Breite || f == F::Hoehe || f == F::PosX || f == F::PosY)
            PageButtonClicked(1);
        else if (f == F::NeigeWinkel || f == F::Drehwinkel || f == F::CornerRad)
            PageButtonClicked(3);
        else if (f == F::CBreite || f == F::CHoehe || f == F::BreiteProzent || f == F::HoeheProzent)
            PageButtonClicked(2);
        else
            PageButtonClicked(4);
    }
    edit->setFocus();
    edit->selectAll();
}

// F::Count serves as "no field". When the model refuses and names a field, that field gets the
// focus with its text selected; a refusal without a field leaves the focus where it is. CopyMove
// and CopyToDuplicate follow the same pattern.
void TObjektSettings::Generate()
{
    PropertyField bad = F::Count;
    if (!m_model.GenerateButtonClick(&bad) && bad != F::Count)
        FocusField(bad);
}

void TObjektSettings::CopyMove()
{
    PropertyField bad = F::Count;
    if (!m_model.CopyMoveButtonClick(&bad) && bad != F::Count)
        FocusField(bad);
}

void TObjektSettings::CopyToDuplicate()
{
    PropertyField bad = F::Count;
    if (!m_model.CopyButtonClick(&bad) && bad != F::Count)
        FocusField(bad);
}

// Draws a sample of the font at this list index into a picture the size of the preview label, 141
// by 37. TrueType fonts (type 1) are drawn live, while engraving fonts (type 0) use a preview
// picture from disk. The third type, an index out of range and an empty name leave the preview as
// it was.
void TObjektSettings::ShowFontPreview(int index)
{
    const int type = FontTypeComboBox->currentIndex();
    if ((type != 0 && type != 1) || index < 0 || index >= FontComboBox->count())
        return;
    const QString name = FontComboBox->itemText(index);
    if (name.isEmpty())
        return;
    QImage box(141, 37, QImage::Format_RGB32);
    box.fill(Qt::white);
    QPainter painter(&box);
    if (type == 1) {
        QFont preview(name);
        preview.setPixelSize(21);
        painter.setFont(preview);
        painter.setPen(Qt::black);
        painter.drawText(2, 8 + 21, QStringLiteral("AaBb12"));
    } else {
        painter.setPen(Qt::black);
        // The frame is drawn first, so an engraving font without a loadable picture still shows an
        // empty framed box.
        painter.drawRect(0, 0, 140, 36);
        TFontPreviewFolders folders;
        folders.FontFolder = ProgramOptions ? ProgramOptions->DirQuvian : QString();
        folders.CacheFolder = DefaultFontPreviewCacheFolder();
        const QString file = FindFontPreview(folders, name);
        QImage picture;
        if (!file.isEmpty() && picture.load(file))
            painter.drawImage(QPoint(0, 0), picture, QRect(0, 0, 157, 37));
    }
    // Painting has to be finished before the image is turned into a pixmap.
    painter.end();
    FontPreviewPaintBox->setPixmap(QPixmap::fromImage(box));
    // The panel covers the lowest 41 pixels of the text page. With the page at 45 and 220 high it
    // starts at 45 + 220 - 41 = 224 and ends where the action panel begins.
    FontPreviewPanel->setGeometry(0, TextPanel->y() + TextPanel->height() - 41, PanelWidth, 41);
    FontPreviewPanel->show();
    FontPreviewPanel->raise();
}

void TObjektSettings::HideFontPreview()
{
    FontPreviewPanel->hide();
}

// Rolls the window up once the pointer has left it. The timer repeats, so each early return means
// another look at the next tick. After rolling up it is stopped, and TitleRowEntered starts it
// again.
void TObjektSettings::DynamicTimerTimer()
{
    if (!ProgramOptions || !ProgramOptions->UseDynamicRollup)
        return;
    const QPoint cursor = QCursor::pos();
    const QRect area = frameGeometry();
    if (cursor.x() >= area.left() && cursor.x() <= area.left() + area.width() && cursor.y() >= area.top()
        && cursor.y() <= area.top() + area.height())
        return;
    // While a line edit or combo box of this window has the focus, the window stays open even with
    // the pointer elsewhere, so that typing is not cut off.
    QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)
        && (qobject_cast<QLineEdit *>(focus) || qobject_cast<QComboBox *>(focus)))
        return;
    RollUp();
    DynamicTimer->stop();
}

// Counterpart of DynamicTimerTimer: the pointer on the title opens a rolled-up window and starts
// the watch for its leaving.
void TObjektSettings::TitleRowEntered()
{
    if (!ProgramOptions || !ProgramOptions->UseDynamicRollup)
        return;
    if (RolledUp())
        RollDown();
    // The delay from the options is at least 50 ms; a stored 0 would otherwise make the timer fire
    // without pause.
    DynamicTimer->start(std::max(ProgramOptions->DynamicRollupDelay, 50));
}

// Sees the events of all child controls before they do. It turns Enter into Generate, moves the
// window by its title row, since a frameless window has no system title bar, and hides the font
// preview on a mouse press. Returning true keeps the event from the control.
bool TObjektSettings::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isAncestorOf(qobject_cast<QWidget *>(watched))) {
            // The field's own check first, so its twins are current.
            if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                // Generate passes no text along, so the edit's current text is stored in the model
                // first. The loop finds the field that belongs to this widget.
                for (int i = 0; i < int(F::Count); ++i) {
                    if (Edit(F(i)) == edit)
                        m_model.Fields[F(i)] = edit->text();
                }
            }
            Generate();
            return true;
        }
    }
    if (watched == TitleRow || watched == TitleLabel) {
        switch (event->type()) {
        case QEvent::Enter: TitleRowEntered(); break;
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Start point and geometry are kept in global coordinates. The title row moves
                // along with the window, so positions relative to it would shift during the drag.
                m_drag = Drag::Move;
                m_dragStart = mouse->globalPosition().toPoint();
                m_dragGeometry = geometry();
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (m_drag == Drag::Move) {
                // Start corner plus the distance moved: corner (300, 200), pressed at (350, 205),
                // pointer now at (380, 225) puts the window at (330, 220).
                move(m_dragGeometry.topLeft() + mouse->globalPosition().toPoint() - m_dragStart);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease: m_drag = Drag::None; break;
        case QEvent::MouseButtonDblClick: return true;
        default: break;
        }
    }
    // A press on FontComboBox is left out because it opens the list that the preview belongs to.
    if (event->type() == QEvent::MouseButtonPress && watched != FontComboBox)
        HideFontPreview();
    return QWidget::eventFilter(watched, event);
}

// Fits the title row and Client to the new width; the panels inside keep their fixed size. At a
// width of 160 the caption is 134 wide and the roll button starts at 141. The width is written to
// the options, from which the constructor reads it.
void TObjektSettings::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    TitleRow->setGeometry(0, 0, width(), TitleHeight);
    TitleLabel->setGeometry(4, 0, width() - TitleHeight - 6, TitleHeight);
    RollButton->move(width() - TitleHeight + 1, 2);
    Client->setGeometry(0, TitleHeight, width(), m_clientHeight);
    if (ProgramOptions)
        ProgramOptions->ObjektSettingsMaxX = width();
}

// The width is dragged at the right edge, between 150 and 220 pixels.
void TObjektSettings::mousePressEvent(QMouseEvent *event)
{
    HideFontPreview();
    // The grip is the last 5 pixels on the right. On the title row a left press is taken by
    // eventFilter for moving the window, so the width can be dragged only below it.
    if (event->button() == Qt::LeftButton && event->position().x() >= width() - 5) {
        m_drag = Drag::Width;
        m_dragStart = event->globalPosition().toPoint();
        m_dragGeometry = geometry();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TObjektSettings::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag == Drag::Width) {
        // Counted from the width at the start of the drag and not from the current one. Starting
        // at 160 and moving 80 to the right gives 240, held at 220; the window shrinks again only
        // once the pointer is back within the limit.
        const int w = m_dragGeometry.width() + event->globalPosition().toPoint().x() - m_dragStart.x();
        resize(std::clamp(w, MinWidth, MaxWidth), height());
        return;
    }
    setCursor(event->position().x() >= width() - 5 ? Qt::SizeHorCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

// Ends a width drag. The release after a title drag goes to the title row and is handled in
// eventFilter.
void TObjektSettings::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag = Drag::None;
    QWidget::mouseReleaseEvent(event);
}

} // namespace lx
