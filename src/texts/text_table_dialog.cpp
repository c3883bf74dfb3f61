/*
 * Shows one table of texts as five grids over a single flat model, each view hiding the columns
 * that belong to the other four. An edit goes from a view through the model into the table object,
 * which may change further cells, so the model then announces all its cells as changed. The window
 * keeps the current row and scroll position of the grids in step, and one flag stops its own
 * updates from being taken for user input. Showing the window loads the table. Buttons and pop-up
 * menus then act on the table first and reload the model afterwards, because the model keeps only
 * a row count of its own.
 */
#include "texts/text_table_dialog.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "model/bm_object.h"
#include "model/group_lookup.h"
#include "platform/notifier.h"
#include "settings/user_data.h"
#include "texts/spell_check_dialog.h"
#include "texts/right_to_left.h"
#include "texts/text_import_dialog.h"
#include "texts/variable_text_dialog.h"
#include "texts/variable_text_values.h"

namespace lx {

namespace {

// First model column of each grid, indexed by the TextGrid value. The five grids cover the columns
// 0-4, 5-12, 13-18, 19-22 and 23-28.
constexpr std::array<int, TextGridCount> kOffsets = {0, 5, 13, 19, 23};
// The last grid starts at 23 and has 6 columns, which gives 29. A new column changes this total,
// the offsets behind it and the width list in the constructor.
constexpr int kModelColumns = 29;

// Takes a column counted within its grid, not a model column. The columns named here open a menu
// on a click, while flags() asks IsChoiceColumn() which cells may not be typed into, so the two
// must agree.
ChoicePanel PanelOf(TextGrid grid, int column)
{
    switch (grid) {
    case TextGrid::Text: return column == 2 ? ChoicePanel::Font : column == 4 ? ChoicePanel::Kind : ChoicePanel::None;
    case TextGrid::Layout:
        return column == 5 ? ChoicePanel::Anchor
               : column == 6 ? ChoicePanel::Alignment
               : column == 7 ? ChoicePanel::Fit
                             : ChoicePanel::None;
    case TextGrid::Parameter:
        return column == 3 ? ChoicePanel::Cleaning : column == 5 ? ChoicePanel::Pause : ChoicePanel::None;
    case TextGrid::Effects: return column == 3 ? ChoicePanel::Mirror : ChoicePanel::None;
    case TextGrid::Arc: return column == 5 ? ChoicePanel::ArcSide : ChoicePanel::None;
    }
    return ChoicePanel::None;
}

// The column a row selection shows in the other grids.
int RowColumn(TextGrid grid)
{
    // These columns are counted within the grid. For the layout grid the result 1 becomes model
    // column 5 + 1 = 6 once the caller adds the offset.
    return grid == TextGrid::Text ? 2 : grid == TextGrid::Arc ? 0 : 1;
}

// The text is a short symbol that needs no translation. The wording in the user's language follows
// as a tooltip in Translate().
QToolButton *Tool(QWidget *parent, const char *name, const QString &text, bool checkable = false)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(false);
    return b;
}

} // namespace

// ---- model ----

TTextTableModel::TTextTableModel(TTextTable &table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table), m_rows(table.RowCount() - 1)
{
}

int TTextTableModel::ColumnOffset(TextGrid grid)
{
    return kOffsets[std::size_t(grid)];
}

// Searches from the last grid down, so the first offset that is not above the column decides.
// Column 14 fails against 23 and 19 and passes against 13, which makes it a column of the
// parameter grid.
TextGrid TTextTableModel::GridOf(int modelColumn)
{
    for (int g = TextGridCount - 1; g >= 0; --g)
        if (modelColumn >= kOffsets[std::size_t(g)])
            return TextGrid(g);
    return TextGrid::Text;
}

int TTextTableModel::rowCount(const QModelIndex &parent) const
{
    // Qt asks for the children of a cell in the same way. A flat table has none, so a valid parent
    // must give 0.
    return parent.isValid() ? 0 : m_rows;
}

int TTextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kModelColumns;
}

QVariant TTextTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const TextGrid g = GridOf(index.column());
    // Row 0 of the table holds the headings, so model row 0 is table row 1. The edit role gets the
    // same text as the display role, and an editor therefore opens with what the cell shows.
    return m_table.Cell(g, index.column() - ColumnOffset(g), index.row() + 1);
}

QVariant TTextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const TextGrid g = GridOf(section);
    // The headings come from row 0 of the table, so they are read anew with each reload and need
    // no copy here.
    return m_table.Cell(g, section - ColumnOffset(g), 0);
}

Qt::ItemFlags TTextTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TextGrid g = GridOf(index.column());
    const int c = index.column() - ColumnOffset(g);
    // Column 0 is read-only in every grid but the arc grid, where it holds a value that can be
    // edited.
    const bool numberColumn = g != TextGrid::Arc && c == 0;
    // Choice columns change through the pop-up menu only. Without any text no cell can be edited,
    // though cells can still be selected.
    if (m_table.TextCount > 0 && !numberColumn && !IsChoiceColumn(g, c))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TTextTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const TextGrid g = GridOf(index.column());
    std::optional<TTextTableCellError> error;
    // The row is shifted past the heading row as in data(). A refused value leaves its reason in
    // error, which is shown after the reload, so the grid already displays the table's own content
    // behind the message.
    const bool stored = m_table.EditCell(g, index.column() - ColumnOffset(g), index.row() + 1, value.toString(), &error);
    // Copies into marked rows and the write-back change other cells too.
    Reload();
    if (!stored && error && Refused)
        Refused(error->Message);
    // A refused value also counts as handled, since the user has been told through Refused and the
    // reload has restored the display.
    return true;
}

// Must follow every change made directly to the table. Until then rowCount() keeps giving the old
// number, because Qt views may not see a row count change outside a reset.
void TTextTableModel::Reload()
{
    // Adding, deleting and loading change the rows: the views start afresh.
    if (m_rows != m_table.RowCount() - 1) {
        // The new count is taken between the two reset calls. A reset also makes the views drop
        // their current cell and any open editor, so callers that change rows go through
        // Refresh(), which sets the current cell again.
        beginResetModel();
        m_rows = m_table.RowCount() - 1;
        endResetModel();
        // A reset makes the views read cells and headings again, so the signals below are not
        // needed.
        return;
    }
    // With no rows the lower corner would be an invalid index, so only the headings are announced.
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, kModelColumns - 1));
    emit headerDataChanged(Qt::Horizontal, 0, kModelColumns - 1);
}

// ---- delegate ----

TTextTableDelegate::TTextTableDelegate(TTextTable &table, QObject *parent)
    : QStyledItemDelegate(parent), m_table(table)
{
}

// Lets the base class draw the cell first and puts the mark on top, otherwise the background would
// cover it.
void TTextTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const TextGrid g = TTextTableModel::GridOf(index.column());
    const int c = index.column() - TTextTableModel::ColumnOffset(g);
    // Marks belong to one column of one grid, so the same row shows no frame in the other columns.
    if (g != m_table.MarkGrid || c != m_table.MarkColumn || !m_table.IsRowMarked(index.row() + 1))
        return;
    // The view uses one painter for many cells. Without save and restore the dotted pen would
    // carry over to the next cell.
    painter->save();
    QPen pen(option.palette.color(QPalette::Highlight));
    pen.setWidth(2);
    pen.setStyle(Qt::DotLine);
    painter->setPen(pen);
    const int inset = g == TextGrid::Text ? 1 : 2;
    // The extra pixel on the right and bottom keeps the wide pen inside the cell. A cell of 64 by
    // 18 in the layout grid gets a frame of 59 by 13, starting 2 pixels in. In the text grid the
    // frame starts at the very top.
    painter->drawRect(option.rect.adjusted(inset, g == TextGrid::Text ? 0 : inset, -inset - 1, -inset - 1));
    painter->restore();
}

// ---- window ----

int TTextEdit::LastAllowedPage = 0;

// Builds all controls before it connects those that write settings, so the initial checks set here
// do not reach Table. The real values come with FormShow() when the window is shown.
TTextEdit::TTextEdit(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), Table(store), ObjNotebook(new QTabWidget(this)), m_store(store),
      m_translation(store, TranslationSlot::TextEdit, [this] { Translate(); })
{
    setObjectName(QStringLiteral("TextEdit"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    ObjNotebook->setObjectName(QStringLiteral("ObjNotebook"));
    Model = new TTextTableModel(Table, this);
    // The model has no window for messages, so it hands the text of a refused edit back to this
    // one.
    Model->Refused = [this](const QString &text) { ShowError(text); };

    // Each width list needs one entry per column of its grid, because MakeGrid() reads it by
    // column number.
    TextTab2 = MakeGrid(TextGrid::Text, {50, 287, 93, 75, 61});
    // Key presses arrive at the view itself, while MakeGrid() puts the filter on the viewport for
    // the mouse. The text grid needs both.
    TextTab2->installEventFilter(this);
    LayoutTab = MakeGrid(TextGrid::Layout, {64, 64, 64, 64, 64, 90, 97, 85});
    ParameterTab = MakeGrid(TextGrid::Parameter, {64, 101, 105, 70, 110, 118});
    EffekteTab = MakeGrid(TextGrid::Effects, {50, 56, 63, 50});
    KreisTab = MakeGrid(TextGrid::Arc, {50, 50, 50, 50, 50, 54});
    // Other methods index this list by the TextGrid value, so its order must follow the
    // enumeration.
    Grids = {TextTab2, LayoutTab, ParameterTab, EffekteTab, KreisTab};

    // Page "Texte".
    auto *page0 = new QWidget;
    auto *v0 = new QVBoxLayout(page0);
    v0->addWidget(TextTab2, 1);
    auto *row0 = new QHBoxLayout;
    SchildNrLabel = new QLabel(page0);
    SchildNrEdit = new QLineEdit(QStringLiteral("1"), page0);
    SchildNrEdit->setObjectName(QStringLiteral("SchildNrEdit"));
    SchildNrEdit->setMaximumWidth(50);
    PreviousPlateButton = Tool(page0, "PreviousPlateButton", QStringLiteral("<"));
    NextPlateButton = Tool(page0, "NextPlateButton", QStringLiteral(">"));
    VarTextButton = Tool(page0, "VarTextButton", QStringLiteral("V…"));
    EngraveFontButton = new QRadioButton(page0);
    EngraveFontButton->setObjectName(QStringLiteral("EngraveFontButton"));
    TrueTypeFontButton = new QRadioButton(page0);
    TrueTypeFontButton->setObjectName(QStringLiteral("TrueTypeFontButton"));
    TrueTypeFontButton->setChecked(true);
    Label3 = new QLabel(page0);
    IdealWidthEdit = new QLineEdit(page0);
    IdealWidthEdit->setObjectName(QStringLiteral("IdealWidthEdit"));
    IdealWidthEdit->setMinimumWidth(64);
    IdealWidthEdit->setMaximumWidth(70);
    AllEqSpeedButton = Tool(page0, "AllEqSpeedButton", QStringLiteral("=="), true);
    SizeEqSpeedButton = Tool(page0, "SizeEqSpeedButton", QStringLiteral("=h"), true);
    IndSpeedButton = Tool(page0, "IndSpeedButton", QStringLiteral("≠"), true);
    // A button group is exclusive by default: pressing one of the three releases the other two,
    // and one stays pressed.
    auto *fitGroup = new QButtonGroup(this);
    for (QToolButton *b : {AllEqSpeedButton, SizeEqSpeedButton, IndSpeedButton})
        fitGroup->addButton(b);
    AllEqSpeedButton->setChecked(true);
    YPosButton2 = Tool(page0, "YPosButton2", QStringLiteral("↕"));
    for (QWidget *w : std::initializer_list<QWidget *>{SchildNrLabel, SchildNrEdit, PreviousPlateButton, NextPlateButton,
                                                      VarTextButton, EngraveFontButton, TrueTypeFontButton, Label3,
                                                      IdealWidthEdit, AllEqSpeedButton, SizeEqSpeedButton,
                                                      IndSpeedButton, YPosButton2})
        row0->addWidget(w);
    row0->addStretch();
    v0->addLayout(row0);
    ObjNotebook->addTab(page0, QString());

    // Page "Textlayout".
    auto *page1 = new QWidget;
    auto *v1 = new QVBoxLayout(page1);
    v1->addWidget(LayoutTab, 1);
    UseEasyLayCheckBox = new QCheckBox(page1);
    UseEasyLayCheckBox->setObjectName(QStringLiteral("UseEasyLayCheckBox"));
    Notebook1 = new QStackedWidget(page1);
    auto *plain = new QWidget;
    auto *hp = new QHBoxLayout(plain);
    hp->setContentsMargins(0, 0, 0, 0);
    AlleLinks = Tool(plain, "AlleLinks", QStringLiteral("|◧"));
    AlleMitte = Tool(plain, "AlleMitte", QStringLiteral("◫"));
    AlleRechts = Tool(plain, "AlleRechts", QStringLiteral("◨|"));
    YPosButton = Tool(plain, "YPosButton", QStringLiteral("↕"));
    for (QWidget *w : {AlleLinks, AlleMitte, AlleRechts, YPosButton})
        hp->addWidget(w);
    hp->addStretch();
    auto *easy = new QWidget;
    auto *he = new QHBoxLayout(easy);
    he->setContentsMargins(0, 0, 0, 0);
    PropLayOptBtn = Tool(easy, "PropLayOptBtn", QStringLiteral("≈"), true);
    ConstLayOptBtn = Tool(easy, "ConstLayOptBtn", QStringLiteral("="), true);
    TypoLayOptBtn = Tool(easy, "TypoLayOptBtn", QStringLiteral("Ty"), true);
    auto *layGroup = new QButtonGroup(this);
    for (QToolButton *b : {PropLayOptBtn, ConstLayOptBtn, TypoLayOptBtn})
        layGroup->addButton(b);
    PropLayOptBtn->setChecked(true);
    EasyLayFactorLabel = new QLabel(easy);
    EasyLayFactorEdit = new QLineEdit(easy);
    EasyLayFactorEdit->setObjectName(QStringLiteral("EasyLayFactorEdit"));
    EasyLayFactorEdit->setMaximumWidth(60);
    for (QWidget *w : std::initializer_list<QWidget *>{PropLayOptBtn, ConstLayOptBtn, TypoLayOptBtn,
                                                      EasyLayFactorLabel, EasyLayFactorEdit,
                                                      new QLabel(QStringLiteral("%"), easy)})
        he->addWidget(w);
    he->addStretch();
    // The order counts: the check box shows index 0 for the plain tools and index 1 for the easy
    // layout.
    Notebook1->addWidget(plain);
    Notebook1->addWidget(easy);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(UseEasyLayCheckBox);
    row1->addWidget(Notebook1, 1);
    v1->addLayout(row1);
    ObjNotebook->addTab(page1, QString());

    // Page "Gravurparameter".
    auto *page2 = new QWidget;
    auto *v2 = new QVBoxLayout(page2);
    v2->addWidget(ParameterTab, 1);
    ObjNotebook->addTab(page2, QString());

    // Page "Effekte".
    auto *page3 = new QWidget;
    auto *v3 = new QVBoxLayout(page3);
    Label2 = new QLabel(page3);
    Label1 = new QLabel(page3);
    v3->addWidget(Label2);
    v3->addWidget(EffekteTab, 1);
    v3->addWidget(Label1);
    v3->addWidget(KreisTab, 1);
    ObjNotebook->addTab(page3, QString());

    // Tool bar and buttons.
    auto *bar = new QHBoxLayout;
    AddSpeedButton = Tool(this, "AddSpeedButton", QStringLiteral("+"));
    DeleteSpeedButton = Tool(this, "DeleteSpeedButton", QStringLiteral("−"));
    AsciiSpeedButton = Tool(this, "AsciiSpeedButton", QStringLiteral("TXT"));
    SpeedButton1 = Tool(this, "SpeedButton1", QStringLiteral("ABC✓"));
    ClipboardSpeedButton = Tool(this, "ClipboardSpeedButton", QStringLiteral("▤"));
    DelimiterSpeedButton = Tool(this, "DelimiterSpeedButton", QStringLiteral("|←"));
    for (QToolButton *b :
         {AddSpeedButton, DeleteSpeedButton, AsciiSpeedButton, SpeedButton1, ClipboardSpeedButton, DelimiterSpeedButton})
        bar->addWidget(b);
    bar->addStretch();
    ApplyButton = new QPushButton(this);
    ApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Push buttons in a dialog are auto-default unless told otherwise. Enter in a line edit would
    // then press one of them and could close the window in the middle of an entry.
    ApplyButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    bar->addWidget(ApplyButton);
    bar->addWidget(CancelButton);

    auto *main = new QVBoxLayout(this);
    main->addWidget(ObjNotebook, 1);
    main->addLayout(bar);
    resize(640, 480);

    // Wiring.
    connect(ObjNotebook, &QTabWidget::currentChanged, this, &TTextEdit::PageChanged);
    connect(ApplyButton, &QPushButton::clicked, this, &TTextEdit::EndeButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TTextEdit::CancelButtonClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TTextEdit::SpellCheckClick);
    connect(VarTextButton, &QToolButton::clicked, this, &TTextEdit::VarTextButtonClick);
    connect(DelimiterSpeedButton, &QToolButton::clicked, this, &TTextEdit::DelimiterSpeedButtonClick);
    // The settings live in Table: every row stored reads them there.
    connect(UseEasyLayCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        Table.UseEasyLayout = on;
        Notebook1->setCurrentIndex(on ? 1 : 0);
    });
    // Pairs, not structured bindings: clang 14 cannot capture those.
    for (const auto &choice :
         {std::pair{PropLayOptBtn, 1}, std::pair{ConstLayOptBtn, 2}, std::pair{TypoLayOptBtn, 3}})
        connect(choice.first, &QToolButton::toggled, this, [this, option = choice.second](bool on) {
            // A change sends two signals, one from the released button and one from the pressed
            // button. Only the pressed one may store its number.
            if (on)
                Table.EasyLayoutOption = option;
        });
    for (const auto &choice :
         {std::pair{AllEqSpeedButton, 1}, std::pair{SizeEqSpeedButton, 2}, std::pair{IndSpeedButton, 0}})
        connect(choice.first, &QToolButton::toggled, this, [this, mode = choice.second](bool on) {
            // ShowSettings() turns the same numbers back into a pressed button, so a change here
            // needs the same change there.
            if (on)
                Table.TextFitMode = mode;
        });
    // The text is stored as typed at each keystroke, so Table can hold an unfinished number for a
    // while.
    connect(IdealWidthEdit, &QLineEdit::textChanged, this, [this](const QString &text) { Table.IdealWidthText = text; });
    connect(EasyLayFactorEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { Table.EasyLayoutFactorText = text; });
    // Refresh() is needed here rather than a plain model reload, since a changed row count resets
    // the views and the current cell has to be set again.
    connect(AddSpeedButton, &QToolButton::clicked, this, [this] {
        Table.AddRow();
        Refresh();
    });
    connect(DeleteSpeedButton, &QToolButton::clicked, this, [this] {
        Table.DeleteRow();
        Refresh();
    });
    connect(AsciiSpeedButton, &QToolButton::clicked, this, [this] {
        // A hook that is set replaces both dialogs. Either way FormShow() loads the table again
        // afterwards, also when the user gave up the import.
        if (ImportFile) {
            ImportFile();
        } else {
            TComTxtImDlg reader(m_store, this);
            TSelAsciiDlg dialog(reader, m_store, this);
            dialog.Execute();
        }
        FormShow();
    });
    connect(ClipboardSpeedButton, &QToolButton::clicked, this, [this] {
        if (ImportClipboard) {
            ImportClipboard();
        } else {
            TClipboardDlg clipboard(m_store, this);
            // The reader and its dialog are created only after the clipboard dialog was accepted,
            // and they work on the lines it collected.
            if (clipboard.Execute()) {
                TComTxtImDlg reader(m_store, this);
                TSelAsciiDlg dialog(reader, m_store, this);
                dialog.ImportClipboardLines(clipboard.Lines);
            }
        }
        FormShow();
    });
    connect(SchildNrEdit, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field without a change also ends editing, and this test stops that from
        // selecting the same plate again.
        if (SchildNrEdit->text() == QString::number(Table.PlateNumber))
            return;
        // An empty result means the number was accepted. Any other result is the message to show.
        const QString message = Table.SetPlateNumberText(SchildNrEdit->text());
        if (!message.isEmpty()) {
            // The old number goes back before the message opens. Should losing the focus end the
            // editing once more, the test above finds the text unchanged and no second message
            // appears.
            SchildNrEdit->setText(QString::number(Table.PlateNumber));
            ShowError(message);
            return;
        }
        Refresh();
    });
    auto plateStep = [this](bool next) {
        std::optional<TTextTableCellError> error;
        // Only a failure that comes with a reason ends here. A step that simply did not happen
        // still refreshes the grids, which does no harm to the display.
        if (!(next ? Table.NextPlate(&error) : Table.PreviousPlate(&error)) && error) {
            ShowError(error->Message);
            return;
        }
        Refresh();
    };
    // The helper is copied into the slot, because it is a local of the constructor and a reference
    // to it would dangle by the time of the click.
    connect(PreviousPlateButton, &QToolButton::clicked, this, [plateStep] { plateStep(false); });
    connect(NextPlateButton, &QToolButton::clicked, this, [plateStep] { plateStep(true); });
    auto place = [this](HorizontalPlacement p) {
        std::optional<TTextTableCellError> error;
        if (!Table.PlaceHorizontally(p, &error) && error)
            ShowError(error->Message);
        Model->Reload();
    };
    connect(AlleLinks, &QToolButton::clicked, this, [place] { place(HorizontalPlacement::Left); });
    connect(AlleMitte, &QToolButton::clicked, this, [place] { place(HorizontalPlacement::Centre); });
    connect(AlleRechts, &QToolButton::clicked, this, [place] { place(HorizontalPlacement::Right); });
    // The same command sits on two pages, so both buttons share one handler.
    for (QToolButton *b : {YPosButton, YPosButton2})
        connect(b, &QToolButton::clicked, this, [this] {
            Table.SpreadVertically();
            Model->Reload();
        });
    // One of the two radio buttons is enough. They have the same parent and exclude each other, so
    // choosing the other one switches this one off and stores false.
    connect(TrueTypeFontButton, &QRadioButton::toggled, this, [this](bool on) { Table.TrueTypeFonts = on; });

    // Comes last because it writes to controls on all pages, which must exist by then.
    Translate();
}

TTextEdit::~TTextEdit()
{
    // The children outlive this object by a moment (QWidget deletes them):
    // a pop-up's destroyed, a page or current-cell change or a focus loss
    // then must not reach handlers of a window that is gone.
    for (QObject *child : findChildren<QObject *>()) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(this);
    }
    // The table goes before the window's children: they must no longer ask it.
    hide();
    for (QTableView *v : Grids)
        v->setModel(nullptr);
}

// Makes one view on the shared model. It is called before Grids is filled, so the connected
// handlers may rely on the list only once the window is in use.
QTableView *TTextEdit::MakeGrid(TextGrid grid, const std::vector<int> &widths)
{
    auto *view = new QTableView(this);
    static const char *const names[] = {"TextTab2", "LayoutTab", "ParameterTab", "EffekteTab", "KreisTab"};
    view->setObjectName(QLatin1String(names[int(grid)]));
    view->setModel(Model);
    // A view does not own its delegate. Having the view as parent ties the delegate's lifetime to
    // it.
    view->setItemDelegate(new TTextTableDelegate(Table, view));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::AnyKeyPressed);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(18);
    view->setWordWrap(false);
    const int first = TTextTableModel::ColumnOffset(grid);
    const int count = TextGridColumnCount(grid);
    // The layout grid has first 5 and count 8, so the columns 5 to 12 stay visible and the other
    // 21 are hidden.
    for (int c = 0; c < kModelColumns; ++c)
        view->setColumnHidden(c, c < first || c >= first + count);
    for (int c = 0; c < count; ++c)
        view->setColumnWidth(first + c, widths[std::size_t(c)]);
    // Kept as the lower limit for FitColumns(), which may widen the columns later.
    m_widths[std::size_t(grid)] = widths;
    // The selection model exists only after setModel(). Every view has its own, which is why the
    // current row has to be carried over by hand.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, grid](const QModelIndex &current) { CurrentChanged(grid, current); });
    // Mouse presses on cells are delivered to the viewport, so a filter on the view alone would
    // miss them.
    view->viewport()->installEventFilter(this);
    connect(view, &QTableView::clicked, this, [this, grid](const QModelIndex &index) { CellClicked(grid, index); });
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, view](int value) {
        // Setting the other scroll bars raises the same signal from each of them. The flag ends
        // those calls at once, otherwise the grids would keep answering each other.
        if (m_syncing)
            return;
        m_syncing = true;
        for (QTableView *other : Grids)
            if (other && other != view)
                other->verticalScrollBar()->setValue(value);
        m_syncing = false;
    });
    return view;
}

// A mouse press is only noted here and then passed on, so the view still selects the cell and
// CurrentChanged() can pick up the modifiers.
bool TTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The modifiers of the click that selects a cell decide the row marks.
    if (event->type() == QEvent::MouseButtonPress)
        m_pressModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    // Enter in the text grid starts a new line of the text: the separator
    // goes on the cell, the next write-back makes it a line. Not while a
    // cell is edited: the editor's Enter reaches the grid too, before the
    // typed value is taken, and the reload would put the old value back.
    if (watched == TextTab2 && event->type() == QEvent::KeyPress && Table.TextCount > 0
        && !TextTab2->indexWidget(TextTab2->currentIndex())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Table.SetCell(TextGrid::Text, 1, Table.CurrentRow,
                          Table.Cell(TextGrid::Text, 1, Table.CurrentRow) + TextSeparator());
            Model->Reload();
            // The key ends here, otherwise the view would also take Enter as activating the cell.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTextEdit::Translate()
{
    setWindowTitle(m_store.GetText(1001));
    // The tab titles use consecutive numbers, 1002 for page 0 up to 1005 for page 3.
    for (int p = 0; p < 4; ++p)
        ObjNotebook->setTabText(p, m_store.GetText(1002 + p));
    PreviousPlateButton->setToolTip(m_store.GetText(1006));
    NextPlateButton->setToolTip(m_store.GetText(1007));
    VarTextButton->setToolTip(m_store.GetText(1008));
    YPosButton->setToolTip(m_store.GetText(1009));
    YPosButton2->setToolTip(m_store.GetText(1009));
    AlleLinks->setToolTip(m_store.GetText(1010));
    AlleMitte->setToolTip(m_store.GetText(1011));
    AlleRechts->setToolTip(m_store.GetText(1012));
    Label1->setText(m_store.GetText(1013));
    Label2->setText(m_store.GetText(1014));
    DelimiterSpeedButton->setToolTip(m_store.GetText(1017));
    AddSpeedButton->setToolTip(m_store.GetText(1018));
    DeleteSpeedButton->setToolTip(m_store.GetText(1019));
    AsciiSpeedButton->setToolTip(m_store.GetText(1020));
    SchildNrLabel->setText(m_store.GetText(1026));
    Label3->setText(m_store.GetText(1027));
    AllEqSpeedButton->setToolTip(m_store.GetText(1028));
    SizeEqSpeedButton->setToolTip(m_store.GetText(1029));
    IndSpeedButton->setToolTip(m_store.GetText(1030));
    ApplyButton->setText(m_store.GetText(1036));
    CancelButton->setText(m_store.GetText(1037));
    UseEasyLayCheckBox->setText(m_store.GetText(1038));
    ConstLayOptBtn->setToolTip(m_store.GetText(1039));
    PropLayOptBtn->setToolTip(m_store.GetText(1040));
    TypoLayOptBtn->setToolTip(m_store.GetText(1041));
    EasyLayFactorLabel->setText(m_store.GetText(1042));
    SpeedButton1->setToolTip(m_store.GetText(276));
    ClipboardSpeedButton->setToolTip(m_store.GetText(88761));
    EngraveFontButton->setText(m_store.GetText(88762));
    TrueTypeFontButton->setText(m_store.GetText(88763));
}

// The hook has the first word, then the user's rights. Without user data every page is open, and
// with it a page outside 0 to 3 is refused.
bool TTextEdit::Allowed(int page) const
{
    if (PageAllowed)
        return PageAllowed(page);
    if (!UserData)
        return true;
    switch (page) {
    case 0: return UserData->TextTabPage1;
    case 1: return UserData->TextTabPage2;
    case 2: return UserData->TextTabPage3;
    case 3: return UserData->TextTabPage4;
    }
    return false;
}

void TTextEdit::ShowError(const QString &text)
{
    ShowMessage({text, m_store.GetText(51), MessageIcon::Error, MessageButton::Ok});
}

void TTextEdit::PageChanged(int page)
{
    // The flag is also set while the grids are being aligned, and a page change in that time is
    // not the user's.
    if (m_syncing)
        return;
    if (Allowed(page)) {
        // This value is static, so a window created later opens on the same page.
        LastAllowedPage = page;
    } else {
        ShowMessage({m_store.GetText(225), m_store.GetText(51), MessageIcon::Error, MessageButton::Ok});
        // Going back would otherwise call this handler again. The blocker silences only the
        // notebook's own signal, so its tabs and pages still switch together.
        const QSignalBlocker block(ObjNotebook);
        ObjNotebook->setCurrentIndex(LastAllowedPage);
    }
    if (ChoiceMenu)
        ChoiceMenu->close();
    // Marks belong to a column of one grid and end with the page, even when the change was
    // refused. The delegate draws them without any model signal, hence the repaint below.
    Table.ClearRowMarks();
    for (QTableView *v : Grids)
        v->viewport()->update();
}

void TTextEdit::showEvent(QShowEvent *event)
{
    // The same window can be shown again after a cancel, so the flag must start fresh each time.
    m_cancelled = false;
    // Open on the page shown last; a user without its right gets his first page.
    int page = LastAllowedPage;
    // Takes the lowest permitted page. If none is permitted, the last page stays selected.
    if (!Allowed(page))
        for (int p = 0; p < 4; ++p)
            if (Allowed(p)) {
                page = p;
                break;
            }
    LastAllowedPage = page;
    {
        // Without the blocker PageChanged() would run here and could show its refusal message
        // while the window opens.
        const QSignalBlocker block(ObjNotebook);
        ObjNotebook->setCurrentIndex(page);
    }
    // Loads before the base class handles the event, so the window appears with current content.
    FormShow();
    QDialog::showEvent(event);
}

void TTextEdit::ShowSettings()
{
    // Read first: each control writes its value back into Table as it is set.
    const QString ideal = Table.IdealWidthText, factor = Table.EasyLayoutFactorText;
    // The fit values 0 and 2 have their own buttons and any other value presses AllEqSpeedButton.
    // In the same way an option other than 2 or 3 presses PropLayOptBtn.
    const int fit = Table.TextFitMode, option = Table.EasyLayoutOption;
    const bool easy = Table.UseEasyLayout, trueType = Table.TrueTypeFonts;
    IdealWidthEdit->setText(ideal);
    (fit == 2 ? SizeEqSpeedButton : fit == 0 ? IndSpeedButton : AllEqSpeedButton)->setChecked(true);
    UseEasyLayCheckBox->setChecked(easy);
    // Set directly as well, because the check box sends no signal when it already has the wanted
    // state.
    Notebook1->setCurrentIndex(easy ? 1 : 0);
    (option == 2 ? ConstLayOptBtn : option == 3 ? TypoLayOptBtn : PropLayOptBtn)->setChecked(true);
    EasyLayFactorEdit->setText(factor);
    (trueType ? TrueTypeFontButton : EngraveFontButton)->setChecked(true);
}

// The order is fixed: the table is loaded, then the controls take its settings, then the grids
// take its rows and current cell. Scrolling comes last because it needs the new rows.
void TTextEdit::FormShow()
{
    Table.Load();
    for (QWidget *w : std::initializer_list<QWidget *>{ApplyButton, AddSpeedButton, AsciiSpeedButton, DeleteSpeedButton})
        w->setEnabled(true);
    ShowSettings();
    Refresh();
    // Table rows below 15 need no scrolling. A ScrollRow of 20 puts model row 6, which is table
    // row 7, at the top.
    if (Table.ScrollRow >= 15)
        for (QTableView *v : Grids)
            v->scrollTo(Model->index(Table.ScrollRow - 14, TTextTableModel::ColumnOffset(TextGrid::Layout)),
                        QAbstractItemView::PositionAtTop);
}

void TTextEdit::FitColumns()
{
    // At least the form's widths; wider where a header in the user's language
    // needs it, as the header itself measures it (bold text, margins).
    for (int g = 0; g < TextGridCount; ++g) {
        QTableView *view = Grids[std::size_t(g)];
        const int first = TTextTableModel::ColumnOffset(TextGrid(g));
        const std::vector<int> &widths = m_widths[std::size_t(g)];
        // A column with a set width of 64 becomes 80 if its heading needs 80, and stays at 64 if
        // the heading needs 40. This runs at each refresh, so a width dragged by the user does not
        // last.
        for (int c = 0; c < int(widths.size()); ++c)
            view->setColumnWidth(first + c, std::max(widths[std::size_t(c)],
                                                     view->horizontalHeader()->sectionSizeHint(first + c)));
    }
}

// Brings the window in line with the table after rows, plate or current row may have changed. The
// reload has to come first, as an index for a new row is valid only once the model knows that row.
void TTextEdit::Refresh()
{
    Model->Reload();
    FitColumns();
    SchildNrEdit->setText(QString::number(Table.PlateNumber));
    TextTab2->setEnabled(Table.TextGridEnabled);
    // Setting the current cells would otherwise call CurrentChanged() for each grid, which would
    // select them in the table again as if the user had clicked.
    m_syncing = true;
    // An empty table has no current cell to show. Otherwise CurrentRow counts from 1, so the model
    // row is one less.
    if (Table.TextCount > 0)
        for (int g = 0; g < TextGridCount; ++g)
            Grids[std::size_t(g)]->setCurrentIndex(
                Model->index(Table.CurrentRow - 1, TTextTableModel::ColumnOffset(TextGrid(g)) + RowColumn(TextGrid(g))));
    m_syncing = false;
}

// Passes a move by mouse or keyboard on to the table and then puts the other four grids on the
// same row.
void TTextEdit::CurrentChanged(TextGrid grid, const QModelIndex &index)
{
    if (m_syncing || !index.isValid())
        return;
    // Either source is enough: the modifiers held now, or those noted by eventFilter() at the
    // mouse press.
    const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers() | m_pressModifiers;
    // Used up at once, so that a later move with the arrow keys does not count as a click with
    // Shift or Ctrl.
    m_pressModifiers = {};
    Table.ShiftDown = mods.testFlag(Qt::ShiftModifier);
    // Shift wins when both keys are held, so the table never sees the two set together.
    Table.CtrlDown = !Table.ShiftDown && mods.testFlag(Qt::ControlModifier);
    Table.CopyBlocked = false;
    // The table wants the column within the grid and a row counted from 1. Model column 7 in model
    // row 3 of the layout grid becomes column 2, row 4.
    Table.SelectCell(grid, index.column() - TTextTableModel::ColumnOffset(grid), index.row() + 1);
    // Typing after the click copies into the marked rows.
    Table.ShiftDown = Table.CtrlDown = false;
    // Each of the other grids would report its new current cell too, and the last one would then
    // decide the selected cell in the table.
    m_syncing = true;
    for (int g = 0; g < TextGridCount; ++g)
        if (TextGrid(g) != grid)
            Grids[std::size_t(g)]->setCurrentIndex(
                Model->index(index.row(), TTextTableModel::ColumnOffset(TextGrid(g)) + RowColumn(TextGrid(g))));
    m_syncing = false;
    // The selection can set or clear marks in rows that did not change their content, so the grids
    // are repainted as a whole.
    for (QTableView *v : Grids)
        v->viewport()->update();
}

// The press has already made this cell the current one, so Table.CurrentRow is the clicked row
// when the menu is built.
void TTextEdit::CellClicked(TextGrid grid, const QModelIndex &index)
{
    const int column = index.column() - TTextTableModel::ColumnOffset(grid);
    const ChoicePanel panel = PanelOf(grid, column);
    if (panel != ChoicePanel::None && Table.TextCount > 0)
        OpenChoice(grid, panel, index);
}

// Builds the menu for one choice column, ticks what the current text has and opens it beside the
// cell. The entries act on the table later, when the user picks one.
void TTextEdit::OpenChoice(TextGrid grid, ChoicePanel panel, const QModelIndex &index)
{
    // The old menu may still be handling an event, so it is deleted from the event loop and not at
    // once.
    if (ChoiceMenu)
        ChoiceMenu->deleteLater();
    ChoiceMenu = new QMenu(this);
    ChoiceMenu->setObjectName(QStringLiteral("ChoiceMenu"));
    // The menu deletes itself on closing, so used menus do not pile up as children of the window.
    ChoiceMenu->setAttribute(Qt::WA_DeleteOnClose);
    // Can be null. The tests below then leave the entries unticked.
    TBMObject *o = Table.CurrentTextObject();
    const auto refused = [this](bool stored, const std::optional<TTextTableCellError> &error) {
        if (!stored && error)
            ShowError(error->Message);
        Model->Reload();
    };
    // The action keeps its own copy of run, because popup() returns at once and the entry is
    // picked after this method has ended. For the same reason the callers capture values and not
    // references.
    auto add = [this](const QString &text, bool checked, std::function<void()> run) {
        QAction *a = ChoiceMenu->addAction(text);
        a->setCheckable(true);
        a->setChecked(checked);
        connect(a, &QAction::triggered, this, [this, run] {
            run();
            Model->Reload();
            for (QTableView *v : Grids)
                v->viewport()->update();
        });
    };
    switch (panel) {
    case ChoicePanel::Font: {
        const QString current = Table.Cell(TextGrid::Text, 2, Table.CurrentRow);
        for (const QString &font : Table.FontChoices())
            add(font, font == current, [this, font] { Table.ChooseFont(font); });
        break;
    }
    case ChoicePanel::Kind:
        // Fixed and variable are two states of one bit, so exactly one of the two entries is
        // ticked when there is a text.
        add(m_store.GetText(205), o && !(o->TextFlags.Bits & TextTableFlag::Variable), [this] { Table.MakeFixed(); });
        add(m_store.GetText(206), o && (o->TextFlags.Bits & TextTableFlag::Variable), [this] { Table.MakeVariable(); });
        break;
    case ChoicePanel::Anchor:
        // Anchor positions count from 1 to 9, unlike the other lists here, which start at 0.
        for (int p = 1; p <= 9; ++p)
            add(Table.AnchorName(p), o && o->AnchorPos == p, [this, p, refused] {
                std::optional<TTextTableCellError> error;
                refused(Table.ChooseAnchor(p, &error), error);
            });
        break;
    case ChoicePanel::Alignment: {
        const std::uint32_t flags = o ? o->TextFlags.Bits : 0;
        const std::uint32_t bits[] = {TextTableFlag::Left, TextTableFlag::Centred, TextTableFlag::Right,
                                      TextTableFlag::Block};
        int first = -1;
        // The first bit found wins. With Centred and Block both set only Centred is ticked, and
        // with none set first stays -1 and no entry is ticked.
        for (int i = 0; i < 4 && first < 0; ++i)
            if (flags & bits[i])
                first = i;
        for (int i = 0; i < 4; ++i)
            add(Table.AlignmentName(i), i == first, [this, i, refused] {
                std::optional<TTextTableCellError> error;
                refused(Table.ChooseAlignment(i, &error), error);
            });
        break;
    }
    case ChoicePanel::Fit: {
        const std::uint32_t bits[] = {TextTableFlag::StretchX, TextTableFlag::LimitX, TextTableFlag::StretchY,
                                      TextTableFlag::LimitY};
        // The four bits are independent, so several entries can be ticked. Each entry remembers
        // the state it was shown with and asks for the opposite.
        for (int i = 0; i < 4; ++i) {
            const bool on = o && (o->TextFlags.Bits & bits[i]);
            add(m_store.GetText(88757 + i), on, [this, bit = bits[i], on] { Table.ToggleFit(bit, !on); });
        }
        break;
    }
    case ChoicePanel::Cleaning:
        add(m_store.GetText(1031), o && !o->CleaningPass, [this] { Table.ChooseCleaning(false); });
        add(m_store.GetText(1032), o && o->CleaningPass, [this] { Table.ChooseCleaning(true); });
        break;
    case ChoicePanel::Pause:
        // A pause mode above 2 is shown as 2, so one entry is ticked for those values as well.
        for (int m = 0; m < 3; ++m)
            add(m_store.GetText(1033 + m), o && std::min<int>(o->PauseMode, 2) == m,
                [this, m] { Table.ChoosePause(m); });
        break;
    case ChoicePanel::Mirror:
        // Values above 3 have no entry of their own and tick entry 0. A value of 5 looks the same
        // as 0 here.
        for (int m = 0; m < 4; ++m)
            add(Table.MirrorName(m), o && (o->MirrorFlags <= 3 ? o->MirrorFlags : 0) == m,
                [this, m] { Table.ChooseMirror(m); });
        break;
    case ChoicePanel::ArcSide:
        // The limit lies between 3 and 4: mode 4 ticks the first entry, mode 3 the second.
        add(Table.ArcSideName(true), o && o->ArcMode > 3, [this] { Table.ChooseArcSide(true); });
        add(Table.ArcSideName(false), o && o->ArcMode <= 3, [this] { Table.ChooseArcSide(false); });
        break;
    case ChoicePanel::None: return;
    }
    // Left of the column, its top at the row below; upwards when it would
    // leave the grid.
    QTableView *view = Grids[std::size_t(grid)];
    // The menu is not on screen yet, so its size has to come from the size hint.
    const QSize size = ChoiceMenu->sizeHint();
    // Below the last row there is no cell and the rectangle is invalid. The clicked cell then
    // serves as the starting point, as it does when the row below is out of sight.
    QRect cell = view->visualRect(Model->index(index.row() + 1, index.column()));
    if (!cell.isValid() || cell.top() >= view->viewport()->height())
        cell = view->visualRect(index);
    QPoint at = view->viewport()->mapTo(view, cell.topLeft());
    // A cell at 350 with a menu 120 wide puts the menu at 230. A cell at 64 would give -56 and is
    // moved to 0.
    at.rx() -= size.width();
    if (at.x() < 0)
        at.setX(0);
    // With the row below at 300, a menu 100 high and a view 350 high, the menu would end at 400.
    // Its top moves to 300 - 118 = 182, so it ends at 282, the top of the clicked row.
    if (at.y() + size.height() > view->height())
        at.ry() -= size.height() + view->verticalHeader()->defaultSectionSize();
    ChoiceMenu->popup(view->mapToGlobal(at));
}

// Closes the window only when the table reports Done. A locked table returns without a word and a
// refused one shows its reason, and in both cases the user's entries stay open for editing.
void TTextEdit::EndeButtonClick()
{
    if (ChoiceMenu)
        ChoiceMenu->close();
    std::optional<TTextTableCellError> error;
    switch (Table.Apply(&error)) {
    case TTextTable::ApplyResult::Locked: return;
    case TTextTable::ApplyResult::Refused:
        if (error)
            ShowError(error->Message);
        Model->Reload();
        return;
    case TTextTable::ApplyResult::Done: break;
    }
    // Applying may have changed the factor text, so the field takes it from the table again.
    EasyLayFactorEdit->setText(Table.EasyLayoutFactorText);
    Table.SelectRow(Table.CurrentRow);
    // Called while the window is still open, before accept() reports the result to whoever waits
    // for it.
    if (AfterApply)
        AfterApply();
    accept();
}

void TTextEdit::CancelButtonClick()
{
    // Set before reject(), so that code run by its signals can already read it.
    m_cancelled = true;
    reject();
}

void TTextEdit::DelimiterSpeedButtonClick()
{
    Table.CleanSeparators();
    // Cleaning may change the texts in many rows, so the whole window is brought up to date.
    Refresh();
}

void TTextEdit::SpellCheckClick()
{
    SpellAsk ask = SpellQuestion;
    // Declared outside the branch because ask refers to it. It has to live until CheckText() has
    // finished asking.
    std::unique_ptr<TSpellCheckDialog> question;
    if (!ask) {
        question = std::make_unique<TSpellCheckDialog>(this, m_store);
        ask = [&question](const TSpellQuestion &q) { return question->Ask(q); };
    }
    TSpellChecker checker;
    const QString name = CurrentSpellDictionaryName();
    // Without a dictionary the method ends before the table is touched, and the message names the
    // one that was wanted.
    if (!OpenUserSpellChecker(checker)) {
        ShowMessage({m_store.GetText(95000) + u' ' + name, m_store.GetText(276), MessageIcon::Warning,
                     MessageButton::Ok});
        return;
    }
    // One line per row; the corrections stay in the grid until the next write-back.
    const QString checked = CheckText(Table.TextColumn().join(u'\n'), checker, ask);
    // Three rows are joined by two line breaks and split into three parts again. Empty rows
    // survive, since split() keeps empty parts, so each part returns to its own row.
    Table.TakeTextColumn(checked.split(u'\n'));
    Model->Reload();
}

void TTextEdit::VarTextButtonClick()
{
    if (ChoiceMenu)
        ChoiceMenu->close();
    // With no text in the table there is no object to ask for, and the user gets the same message
    // as for a fixed text.
    TBMObject *o = Table.TextCount > 0 ? Table.CurrentTextObject() : nullptr;
    if (!o || !(o->TextFlags.Bits & TextTableFlag::Variable)) {
        ShowMessage({m_store.GetText(207), m_store.GetText(51), MessageIcon::Information, MessageButton::Ok});
        return;
    }
    // The editor is a shared object held elsewhere, so group, header and values must all be set
    // before it is shown, or it would still have those of the text edited before.
    TVariableTextEditor &editor = VTextEingabe();
    editor.EditGroup = o->Group;
    editor.EditHeader = IsMemberHeader(*o) ? o : nullptr;
    editor.Values.LoadValues(o->Lines, o->Quantities);
    // Remembered because FormShow() loads the table anew, which can move the current row.
    const int row = Table.CurrentRow;
    if (ShowValueEditor) {
        ShowValueEditor();
    } else {
        TVTextEingabe dialog(editor, m_store, this);
        dialog.exec();
    }
    FormShow();
    // Selects the row in the table first. Refresh() then takes it from there and moves all the
    // grids to it.
    Table.SelectRow(row);
    Refresh();
}

} // namespace lx
