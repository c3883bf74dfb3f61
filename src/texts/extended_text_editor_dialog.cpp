/*
 * Shows one text of a job line by line and lets the user give the selected characters another
 * font, style, script position, height or tool width. EditSelectedText has the editor object copy
 * the marked text into its model, fills the widgets from that model and runs the window modally.
 * The handlers change the model alone; the job is written in OKButtonClick. The letter strip draws
 * from the same editor and sets its selection, then signals the window, which reloads its fields
 * through LoadSelection. While m_loading is true the widgets are being filled by code, and the
 * handlers that test it ignore the change.
 */
#include "texts/extended_text_editor_dialog.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "platform/user_picture_read.h"
#include "render/truetype_font_list.h"
#include "render/engraving_font_preview.h"
#include "settings/number_field_check.h"

namespace lx {

namespace {

// With the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return int(std::nearbyint(v)); }

QToolButton *MakeToggle(QWidget *parent, const char *name, const QString &glyph)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setText(glyph);
    b->setMinimumSize(30, 28);
    return b;
}

QPushButton *MakeButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // Enter presses an auto-default button of a dialog; without this, Enter in a length field
    // could also close the window.
    b->setAutoDefault(false);
    return b;
}

// Items written 2 pixels from the left of their row.
class FontItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
        painter->save();
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

// ---- letter strip ----

TLetterDrawGrid::TLetterDrawGrid(TExtendedTextEditor &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("LetterDrawGrid"));
    setFixedHeight(CellSize);
    setMouseTracking(false);
}

// One cell of width stays even without a line or characters, so the strip never shrinks to
// nothing; three characters give 150 x 50.
QSize TLetterDrawGrid::sizeHint() const
{
    const TTextLine *line = m_editor.ChosenLine();
    return {std::max(1, line ? int(line->size()) : 0) * CellSize, CellSize};
}

int TLetterDrawGrid::CellAt(QPoint p) const
{
    const TTextLine *line = m_editor.ChosenLine();
    // Negative x is refused before the division, which rounds toward zero and would turn -10 / 50
    // into cell 0.
    if (!line || p.x() < 0 || p.y() < 0 || p.y() >= CellSize)
        return -1;
    // x = 120 gives cell 2; on a line of two characters that is past the end and gives -1.
    const int cell = p.x() / CellSize;
    return cell < int(line->size()) ? cell : -1;
}

// An engraving character is traced from its stored strokes, a TrueType one is written as text in
// its font. The text height set for the character plays no part, so the cells compare shapes and
// not sizes. Clipping is left to the caller.
void TLetterDrawGrid::DrawCell(QPainter &painter, const QRect &cell, const TCharacter &c, bool selected)
{
    const int h = cell.height();
    const int left = cell.left();
    const int top = cell.top();
    painter.fillRect(cell, selected ? QColor(0, 0, 128) : QColor(Qt::white));
    const QColor pen = selected ? QColor(Qt::white) : QColor(Qt::black);
    painter.setPen(pen);
    if (c.EngravingFont) {
        // Strokes are 1000 units high and 10 pixels of the cell stay free: a 50 pixel cell gives s
        // = 0.04, so a full letter is 40 pixels high.
        double s = (h - 10) / 1000.0;
        int e = 0;
        if (c.SuperScript) {
            e = 5;
            s /= 2;
        } else if (c.SubScript) {
            // For 50 pixels this is (50 - 20) / 2 + 5 = 20 down, and s = 0.02 makes the letter 20
            // pixels high, so it fills pixels 20 to 40. A superscript of the same size starts 5
            // down.
            e = Round((h - 20) / 2.0) + 5;
            s /= 2;
        }
        // The pen starts in the cell's corner; a point without PenDown only moves it, so separate
        // strokes of a letter stay unconnected.
        QPoint at(left, top);
        for (const TStrokePoint &p : c.Strokes) {
            const QPoint next(left + 10 + Round(s * p.X), top + e + Round(s * p.Y));
            if (p.PenDown)
                painter.drawLine(at, next);
            at = next;
        }
        if (c.Underline) {
            // Three pixels below the 1000-unit line: in a 50 pixel cell 43 down for a normal
            // letter and for a subscript, 28 for a superscript. The length follows the scaled
            // advance width.
            const int y = top + e + Round(s * 1000) + 3;
            painter.drawLine(left + 10, y, left + 10 + Round(s * c.AdvanceWidth), y);
        }
        return;
    }
    QFont font(c.FontName);
    font.setBold(c.Bold);
    font.setItalic(c.Italic);
    font.setUnderline(c.Underline);
    int size = h - 10;
    int e = 0;
    if (c.SuperScript) {
        size = Round((h - 10) / 2.0);
    } else if (c.SubScript) {
        size = Round((h - 10) / 2.0);
        e = Round((h - 20) / 2.0);
    }
    // QFont takes no pixel size of zero or less, which a cell of 10 pixels or less would give.
    font.setPixelSize(std::max(1, size));
    painter.setFont(font);
    // The rectangle is twice the cell so that a wide letter isn't cut here; the clip set in
    // paintEvent ends it at the cell's edge.
    painter.drawText(QRect(left + 10, top + e + 5, cell.width() * 2, h * 2), Qt::AlignLeft | Qt::AlignTop,
                     QString(QChar(c.Character)));
}

void TLetterDrawGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const TTextLine *line = m_editor.ChosenLine();
    if (!line)
        return;
    const std::vector<int> &selected = m_editor.Selection();
    for (int i = 0; i < int(line->size()); ++i) {
        const QRect cell(i * CellSize, 0, CellSize, CellSize);
        // Save and restore keep the clip, pen and font of one cell from reaching its grey frame
        // and the next cell.
        painter.save();
        painter.setClipRect(cell);
        DrawCell(painter, cell, (*line)[std::size_t(i)],
                 std::find(selected.begin(), selected.end(), i) != selected.end());
        painter.restore();
        painter.setPen(Qt::gray);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

// The cells go to the editor in rising order whichever way the run was drawn, so the rightmost one
// comes last, and the last one is the one whose values the window shows. The signal follows once
// the editor has the new selection, because LoadSelection reads it from there.
void TLetterDrawGrid::SelectRun(int from, int to)
{
    std::vector<int> cells;
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        cells.push_back(i);
    m_editor.Select(cells);
    update();
    emit SelectionChanged();
}

void TLetterDrawGrid::mousePressEvent(QMouseEvent *event)
{
    const int cell = CellAt(event->position().toPoint());
    if (cell < 0 || event->button() != Qt::LeftButton)
        return;
    // Shift keeps the anchor: a click on cell 2 and a Shift click on 5 select 2 to 5, a further
    // Shift click on 0 selects 0 to 2.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = cell;
    SelectRun(m_anchor, cell);
}

void TLetterDrawGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const TTextLine *line = m_editor.ChosenLine();
    if (!line || line->empty())
        return;
    // A drag may leave the strip on either side, so the cell is held to the line's ends and not
    // dropped as in CellAt: with four characters x = 260 gives 3 and x = -80 gives 0. The empty
    // line has to be gone by now, as clamp needs an upper end of at least 0.
    const int cell = std::clamp(event->position().toPoint().x() / CellSize, 0, int(line->size()) - 1);
    if (m_editor.Selection().empty() || m_editor.Selection().back() != cell)
        SelectRun(m_anchor, cell);
}

// ---- font list and preview ----

void TFontListBox::showPopup()
{
    // Sent before the list opens, so the preview is already switched on when the first item is
    // highlighted.
    emit PopupShown();
    QComboBox::showPopup();
}

void TFontListBox::hidePopup()
{
    QComboBox::hidePopup();
    emit PopupHidden();
}

TFontPreviewBox::TFontPreviewBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FontPreviewPaintBox"));
    setFixedSize(FontPreviewWidth, FontPreviewHeight);
}

// Keeps name and kind and asks for a repaint; the picture of an engraving font is looked up and
// read in paintEvent, again at each painting.
void TFontPreviewBox::Show(const QString &font, bool engraving)
{
    m_font = font;
    m_engraving = engraving;
    update();
}

void TFontPreviewBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box(0, 0, width() - 1, height() - 1);
    if (m_engraving) {
        painter.fillRect(rect(), Qt::white);
        TFontPreviewFolders folders;
        folders.FontFolder = ExtendedTextEditor().Strokes.FontFolder();
        folders.CacheFolder = DefaultFontPreviewCacheFolder();
        const QString file = m_font.isEmpty() ? QString() : FindFontPreview(folders, m_font);
        // The preview sits in the font folder, which may be anyone's.
        constexpr qint64 kMaxPreviewBytes = 16ll * 1024 * 1024;
        if (!file.isEmpty())
            painter.drawImage(QPoint(0, 0), ReadUserPicture(file, kMaxPreviewBytes));
        painter.setPen(Qt::black);
        painter.drawRect(box);
        return;
    }
    painter.fillRect(rect(), Qt::white);
    QFont font(m_font);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(2, 8, width() - 2, height() - 8), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("AaBb12"));
}

// ---- the window ----

TExtendedTextEditWin::TExtendedTextEditWin(TExtendedTextEditor &editor, QWidget *parent,
                                           TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_editor(editor)
    , m_store(store)
{
    setObjectName(QStringLiteral("ExtendedTextEditWin"));
    auto *layout = new QVBoxLayout(this);

    GroupLabel3 = new QGroupBox(this);
    GroupLabel3->setObjectName(QStringLiteral("GroupLabel3"));
    auto *lineBox = new QVBoxLayout(GroupLabel3);
    TextStringGrid = new QTableWidget(0, 2, GroupLabel3);
    TextStringGrid->setObjectName(QStringLiteral("TextStringGrid"));
    TextStringGrid->verticalHeader()->hide();
    TextStringGrid->horizontalHeader()->setStretchLastSection(true);
    TextStringGrid->setColumnWidth(0, 50);
    TextStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    TextStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    TextStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TextStringGrid->setMinimumHeight(110);
    lineBox->addWidget(TextStringGrid);
    LetterDrawGrid = new TLetterDrawGrid(m_editor, GroupLabel3);
    auto *strip = new QScrollArea(GroupLabel3);
    strip->setObjectName(QStringLiteral("LetterStrip"));
    strip->setWidget(LetterDrawGrid);
    // The strip keeps the size LoadSelection gives it, so a long line scrolls sideways instead of
    // being squeezed.
    strip->setWidgetResizable(false);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for a full cell, both frame edges and the horizontal scroll bar, which would otherwise
    // cover the lower part of the cells.
    strip->setFixedHeight(TLetterDrawGrid::CellSize + 2 * strip->frameWidth()
                          + strip->horizontalScrollBar()->sizeHint().height());
    lineBox->addWidget(strip);
    SelectAllButton = MakeButton(GroupLabel3, "SelectAllButton");
    auto *selectRow = new QHBoxLayout;
    selectRow->addWidget(SelectAllButton);
    selectRow->addStretch();
    lineBox->addLayout(selectRow);
    layout->addWidget(GroupLabel3, 1);

    auto *controls = new QHBoxLayout;
    GroupLabel1 = new QGroupBox(this);
    GroupLabel1->setObjectName(QStringLiteral("GroupLabel1"));
    auto *fontBox = new QGridLayout(GroupLabel1);
    TrueTypeSpeedButton = MakeToggle(GroupLabel1, "TrueTypeSpeedButton", QStringLiteral("TT"));
    EFSpeedButton = MakeToggle(GroupLabel1, "EFSpeedButton", QStringLiteral("EF"));
    auto *kinds = new QButtonGroup(this);
    kinds->setExclusive(true);
    kinds->addButton(TrueTypeSpeedButton);
    kinds->addButton(EFSpeedButton);
    TrueTypeSpeedButton->setChecked(true);
    FontComboBox = new TFontListBox(GroupLabel1);
    FontComboBox->setObjectName(QStringLiteral("FontComboBox"));
    FontComboBox->setMinimumWidth(220);
    FontComboBox->setItemDelegate(new FontItemDelegate(FontComboBox));
    FontPreviewPanel = new QWidget(GroupLabel1);
    FontPreviewPanel->setObjectName(QStringLiteral("FontPreviewPanel"));
    auto *previewLayout = new QHBoxLayout(FontPreviewPanel);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    FontPreviewPaintBox = new TFontPreviewBox(FontPreviewPanel);
    previewLayout->addWidget(FontPreviewPaintBox);
    QSizePolicy keep = FontPreviewPanel->sizePolicy();
    // The hidden preview keeps its place, so the controls don't jump when the font list opens and
    // closes.
    keep.setRetainSizeWhenHidden(true);
    FontPreviewPanel->setSizePolicy(keep);
    FontPreviewPanel->hide();
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(TrueTypeSpeedButton);
    kindRow->addWidget(EFSpeedButton);
    kindRow->addStretch();
    fontBox->addLayout(kindRow, 0, 0);
    fontBox->addWidget(FontComboBox, 1, 0);
    fontBox->addWidget(FontPreviewPanel, 0, 1, 2, 1);
    controls->addWidget(GroupLabel1, 1);

    GroupLabel2 = new QGroupBox(this);
    GroupLabel2->setObjectName(QStringLiteral("GroupLabel2"));
    auto *styleBox = new QHBoxLayout(GroupLabel2);
    BoldButton = MakeToggle(GroupLabel2, "BoldButton", QStringLiteral("B"));
    UnderlineButton = MakeToggle(GroupLabel2, "UnderlineButton", QStringLiteral("U"));
    ItalicButton = MakeToggle(GroupLabel2, "ItalicButton", QStringLiteral("I"));
    SuperScriptButton = MakeToggle(GroupLabel2, "SuperScriptButton", QStringLiteral("x²"));
    SubScriptButton = MakeToggle(GroupLabel2, "SubScriptButton", QStringLiteral("x₂"));
    QFont f = BoldButton->font();
    f.setBold(true);
    BoldButton->setFont(f);
    f = UnderlineButton->font();
    f.setUnderline(true);
    UnderlineButton->setFont(f);
    f = ItalicButton->font();
    f.setItalic(true);
    ItalicButton->setFont(f);
    for (QToolButton *b : {BoldButton, UnderlineButton, ItalicButton, SuperScriptButton, SubScriptButton})
        styleBox->addWidget(b);
    controls->addWidget(GroupLabel2);

    GroupLabel4 = new QGroupBox(this);
    GroupLabel4->setObjectName(QStringLiteral("GroupLabel4"));
    auto *other = new QGridLayout(GroupLabel4);
    Label1 = new QLabel(GroupLabel4);
    Label1->setObjectName(QStringLiteral("Label1"));
    TextHeightEdit = new QLineEdit(GroupLabel4);
    TextHeightEdit->setObjectName(QStringLiteral("TextHeightEdit"));
    TextHeightEdit->setMinimumWidth(70);
    TextHeightEdit->setMaximumWidth(90);
    Label1->setBuddy(TextHeightEdit);
    Label2 = new QLabel(GroupLabel4);
    Label2->setObjectName(QStringLiteral("Label2"));
    CutterWidthEdit = new QLineEdit(GroupLabel4);
    CutterWidthEdit->setObjectName(QStringLiteral("CutterWidthEdit"));
    CutterWidthEdit->setMinimumWidth(70);
    CutterWidthEdit->setMaximumWidth(90);
    Label2->setBuddy(CutterWidthEdit);
    other->addWidget(Label1, 0, 0);
    other->addWidget(TextHeightEdit, 0, 1);
    other->addWidget(Label2, 1, 0);
    other->addWidget(CutterWidthEdit, 1, 1);
    controls->addWidget(GroupLabel4);
    layout->addLayout(controls);

    auto *row = new QHBoxLayout;
    row->addStretch();
    OKButton = MakeButton(this, "OKButton");
    CancelButton = MakeButton(this, "CancelButton");
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);
    resize(760, 430);

    // Fill selects a row by code; m_loading keeps that from running the handler, which would
    // choose the line again.
    connect(TextStringGrid, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_loading)
            TextStringGridClick();
    });
    connect(LetterDrawGrid, &TLetterDrawGrid::SelectionChanged, this, [this] { LoadSelection(); });
    // The buttons are joined by clicked and the font list by activated, which setChecked and
    // setCurrentIndex don't send. With toggled, the setChecked calls in LoadSelection would run
    // StyleButtonClick and write half-loaded styles into the characters.
    connect(TrueTypeSpeedButton, &QToolButton::clicked, this, [this] { TrueTypeSpeedButtonClick(); });
    connect(EFSpeedButton, &QToolButton::clicked, this, [this] { EFSpeedButtonClick(); });
    connect(FontComboBox, &QComboBox::activated, this, [this] { FontComboBoxChange(); });
    connect(FontComboBox, &QComboBox::highlighted, this, [this](int i) { PreviewItem(i); });
    // Setting m_previewItem back to -1 lets the first highlighted item show even if it was the
    // last one previewed.
    connect(FontComboBox, &TFontListBox::PopupShown, this, [this] {
        m_previewOn = true;
        m_previewItem = -1;
    });
    connect(FontComboBox, &TFontListBox::PopupHidden, this, [this] { HidePreview(); });
    for (QToolButton *b : {BoldButton, UnderlineButton, ItalicButton})
        connect(b, &QToolButton::clicked, this, [this] { StyleButtonClick(); });
    connect(SuperScriptButton, &QToolButton::clicked, this, [this] { ScriptButtonClick(SuperScriptButton); });
    connect(SubScriptButton, &QToolButton::clicked, this, [this] { ScriptButtonClick(SubScriptButton); });
    connect(TextHeightEdit, &QLineEdit::editingFinished, this, [this] { TextHeightEditExit(); });
    connect(CutterWidthEdit, &QLineEdit::editingFinished, this, [this] { CutterWidthEditExit(); });
    connect(SelectAllButton, &QPushButton::clicked, this, [this] { SelectAllButtonClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    FontComboBox->installEventFilter(this);

    // Held as a member, so the registration goes away with the window whose this the callback
    // captures. Translate touches the widgets, hence the place at the end, after all of them are
    // made.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::ExtendedTextEditWin,
                                                                  [this] { Translate(); });
    Translate();
}

TExtendedTextEditWin::~TExtendedTextEditWin() = default;

void TExtendedTextEditWin::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(22500));
    GroupLabel1->setTitle(t(22501));
    GroupLabel2->setTitle(t(22502));
    Label1->setText(t(22503));
    BoldButton->setToolTip(t(22504));
    UnderlineButton->setToolTip(t(22505));
    ItalicButton->setToolTip(t(22506));
    SuperScriptButton->setToolTip(t(22507));
    SubScriptButton->setToolTip(t(22508));
    GroupLabel3->setTitle(t(22509));
    GroupLabel4->setTitle(t(22510));
    Label2->setText(t(22511));
    SelectAllButton->setText(t(22514));
    TrueTypeSpeedButton->setToolTip(t(275));
    EFSpeedButton->setToolTip(t(274));
    TextStringGrid->setHorizontalHeaderLabels({t(22509), t(22512)});
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
}

// Model units per shown unit: with 100, the value 250 shows as 2.5. Without a job, or with a
// factor of 0 or less, 100 stands in, so ShowLength never divides by zero.
double TExtendedTextEditWin::UnitFactor() const
{
    return m_job && m_job->UnitFactor > 0 ? m_job->UnitFactor : 100.0;
}

// True means a text was found and the window was shown, whether it was left with OK or Cancel.
// m_job must be set before Fill, which needs its unit factor for the lengths, and is cleared once
// exec returns so that no pointer to the caller's job stays behind in this window.
bool TExtendedTextEditWin::EditSelectedText(TBMJob &job)
{
    if (!m_editor.Open(job))
        return false;
    m_job = &job;
    Fill();
    exec();
    m_job = nullptr;
    return true;
}

void TExtendedTextEditWin::Fill()
{
    m_loading = true;
    const QStringList lines = m_editor.LineTexts();
    TextStringGrid->clearContents();
    TextStringGrid->setRowCount(int(lines.size()));
    for (int i = 0; i < lines.size(); ++i) {
        TextStringGrid->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        TextStringGrid->setItem(i, 1, new QTableWidgetItem(lines.at(i)));
    }
    if (!lines.isEmpty())
        TextStringGrid->selectRow(m_editor.CurrentLine());
    m_loading = false;
    HidePreview();
    LoadSelection();
}

void TExtendedTextEditWin::TextStringGridClick()
{
    const QList<QTableWidgetItem *> items = TextStringGrid->selectedItems();
    if (items.isEmpty())
        return;
    // Both cells of the chosen row are among the items, so the first is enough. ChooseLine drops
    // the old selection and takes the new line's first character.
    m_editor.ChooseLine(items.first()->row());
    LoadSelection();
}

// Brings the strip and the fields in line with the editor's selection. With several characters
// selected the fields show the last one alone. m_loading covers the whole of it: disabling a group
// takes the focus from a field in it, and LeaveLength must not store anything then.
void TExtendedTextEditWin::LoadSelection()
{
    m_loading = true;
    LetterDrawGrid->resize(LetterDrawGrid->sizeHint());
    LetterDrawGrid->update();
    const TCharacter *c = m_editor.Shown();
    // A line without characters leaves nothing to set.
    for (QWidget *w : {static_cast<QWidget *>(GroupLabel1), static_cast<QWidget *>(GroupLabel2),
                       static_cast<QWidget *>(GroupLabel4), static_cast<QWidget *>(SelectAllButton)})
        w->setEnabled(c != nullptr);
    if (c) {
        BoldButton->setChecked(c->Bold);
        UnderlineButton->setChecked(c->Underline);
        ItalicButton->setChecked(c->Italic);
        SuperScriptButton->setChecked(c->SuperScript);
        SubScriptButton->setChecked(c->SubScript);
        (c->EngravingFont ? EFSpeedButton : TrueTypeSpeedButton)->setChecked(true);
        // The list is filled for the character's kind of font first, as SelectFont searches the
        // items it holds.
        FillFonts(c->EngravingFont);
        SelectFont(c->FontName);
        ShowLength(TextHeightEdit, c->TextHeight);
        ShowLength(CutterWidthEdit, c->ToolWidth);
    }
    m_loading = false;
}

void TExtendedTextEditWin::FillFonts(bool engraving)
{
    FontComboBox->clear();
    FontComboBox->addItems(m_editor.FontItems(engraving));
}

void TExtendedTextEditWin::SelectFont(const QString &name)
{
    QStringList items;
    for (int i = 0; i < FontComboBox->count(); ++i)
        items << FontComboBox->itemText(i);
    // A name kept with its foundry ("C059 [UKWN]") shows as its family.
    FontComboBox->setCurrentIndex(FontListIndex(items, name));
}

// The text is also kept as the last good one, to which ReadLength returns after bad input. The
// modified mark is off, so leaving the field untouched stores nothing.
void TExtendedTextEditWin::ShowLength(QLineEdit *edit, std::int32_t value)
{
    edit->setText(FormatFloat(LengthFormat, value / UnitFactor()));
    edit->setModified(false);
    (edit == TextHeightEdit ? m_lastHeight : m_lastWidth) = edit->text();
}

bool TExtendedTextEditWin::ReadLength(QLineEdit *edit, QLabel *label, std::int32_t &value)
{
    const QString error
        = TExtendedTextEditor::ReadLength(edit->text(), label->text().remove(u'&'), UnitFactor(),
                                          edit == TextHeightEdit, value, &m_store);
    if (error.isEmpty())
        return true;
    // The old text and the cleared mark come before the message: its window takes the focus, the
    // field sends editingFinished again, and LeaveLength would otherwise check the bad text once
    // more and show a second message.
    edit->setText(edit == TextHeightEdit ? m_lastHeight : m_lastWidth);
    edit->setModified(false);
    ShowMessage({error, MessageText(51), MessageIcon::Error, MessageButton::Ok});
    edit->setFocus();
    edit->selectAll();
    return false;
}

// Only the list changes here. The selected characters keep their font until an item is picked,
// when FontComboBoxChange passes kind and name together.
void TExtendedTextEditWin::TrueTypeSpeedButtonClick()
{
    FillFonts(false);
    FontComboBox->setCurrentIndex(FontComboBox->count() > 0 ? 0 : -1);
}

void TExtendedTextEditWin::EFSpeedButtonClick()
{
    FillFonts(true);
    FontComboBox->setCurrentIndex(FontComboBox->count() > 0 ? 0 : -1);
}

void TExtendedTextEditWin::FontComboBoxChange()
{
    HidePreview();
    if (m_loading || FontComboBox->currentText().isEmpty())
        return;
    m_editor.SetFont(EFSpeedButton->isChecked(), FontComboBox->currentText());
    LetterDrawGrid->update();
}

// All three styles go to the selected characters, not just the one clicked. The buttons show the
// last selected character, so with cells 1 to 3 selected, 1 italic and 3 upright, a click on Bold
// also makes cell 1 upright.
void TExtendedTextEditWin::StyleButtonClick()
{
    m_editor.SetBold(BoldButton->isChecked());
    m_editor.SetUnderline(UnderlineButton->isChecked());
    m_editor.SetItalic(ItalicButton->isChecked());
    LetterDrawGrid->update();
}

void TExtendedTextEditWin::ScriptButtonClick(QToolButton *clicked)
{
    // One of the two at most.
    if (clicked->isChecked())
        (clicked == SuperScriptButton ? SubScriptButton : SuperScriptButton)->setChecked(false);
    // With subscript on, a click on superscript has released subscript by now and sets
    // Superscript; a second click finds neither checked and sets Normal.
    m_editor.SetScript(SuperScriptButton->isChecked() ? ScriptPosition::Superscript
                       : SubScriptButton->isChecked() ? ScriptPosition::Subscript
                                                      : ScriptPosition::Normal);
    LetterDrawGrid->update();
}

bool TExtendedTextEditWin::TextHeightEditExit()
{
    return LeaveLength(TextHeightEdit, Label1, &TExtendedTextEditor::SetTextHeight);
}

bool TExtendedTextEditWin::CutterWidthEditExit()
{
    return LeaveLength(CutterWidthEdit, Label2, &TExtendedTextEditor::SetToolWidth);
}

bool TExtendedTextEditWin::LeaveLength(QLineEdit *edit, QLabel *label, void (TExtendedTextEditor::*set)(std::int32_t))
{
    // An untouched field shows the last selected character's value; storing it on mere leaving
    // would give that value to the whole selection.
    if (m_loading || !edit->isModified())
        return true;
    std::int32_t value = 0;
    if (!ReadLength(edit, label, value))
        return false;
    // The accepted text stays as typed and becomes the one a later bad entry falls back to.
    edit->setModified(false);
    (edit == TextHeightEdit ? m_lastHeight : m_lastWidth) = edit->text();
    (m_editor.*set)(value);
    LetterDrawGrid->update();
    return true;
}

void TExtendedTextEditWin::SelectAllButtonClick()
{
    m_editor.SelectAll();
    LoadSelection();
}

void TExtendedTextEditWin::PreviewItem(int index)
{
    // Highlights count only while the list is open, and the item already shown isn't set again.
    if (!m_previewOn || index < 0 || index == m_previewItem)
        return;
    m_previewItem = index;
    FontPreviewPaintBox->Show(FontComboBox->itemText(index), EFSpeedButton->isChecked());
    FontPreviewPanel->show();
}

// Puts the preview away and hands the box the font now chosen in the list, in place of the last
// highlighted one.
void TExtendedTextEditWin::HidePreview()
{
    m_previewOn = false;
    m_previewItem = -1;
    FontPreviewPanel->hide();
    FontPreviewPaintBox->Show(FontComboBox->currentText(), EFSpeedButton->isChecked());
}

bool TExtendedTextEditWin::eventFilter(QObject *watched, QEvent *event)
{
    // With the list open the pointer leaves the box just by moving into the list, and the preview
    // has to stay then.
    if (watched == FontComboBox && event->type() == QEvent::Leave && !FontComboBox->view()->isVisible())
        HidePreview();
    return QDialog::eventFilter(watched, event);
}

// A bad length shows its message and leaves the window open with the job unchanged.
void TExtendedTextEditWin::OKButtonClick()
{
    // A value still being typed counts, as when the field is left.
    if (!TextHeightEditExit() || !CutterWidthEditExit())
        return;
    // Without a job, as when Fill was called directly, OK only closes the window.
    if (m_job) {
        // The undo step must see the job before it is changed, the repaint after.
        if (BeforeWrite)
            BeforeWrite();
        WriteTextObject(m_editor.Model, *m_job);
        if (AfterWrite)
            AfterWrite();
    }
    accept();
}

// Nothing has to be taken back: the edits are in the model alone, and the next Open builds a new
// one.
void TExtendedTextEditWin::CancelButtonClick()
{
    reject();
}

// The parent counts only in a call that makes the window; later calls return the kept one whatever
// they pass.
TExtendedTextEditWin &ExtendedTextEditWin(QWidget *parent)
{
    static TExtendedTextEditWin *window = nullptr;
    if (!window) {
        window = new TExtendedTextEditWin(ExtendedTextEditor(), parent);
        // If the parent deletes the window, the pointer goes back to null and the next call makes
        // a new one instead of returning a dead one.
        QObject::connect(window, &QObject::destroyed, [] { window = nullptr; });
    }
    return *window;
}

} // namespace lx
