/*
 * Shows the characters of one Unicode block in a chosen font and hands a double-clicked one to
 * CharacterChosen. Choosing a font or block, or a change of the grid's width, leads to
 * BuildCharMap, which works out the column count and refills TCharGridModel. The model holds the
 * cells and their font, and the table view draws from it. CharClicked turns a cell back into its
 * code for the preview and the label. The font list is filled late, by ListFonts, on the first
 * show or build.
 */
#include "texts/char_map_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

#include "render/truetype_face.h"
#include "render/truetype_font_list.h"

namespace lx {

// A table has no child rows, so a valid parent gets 0, as the Qt model rules ask; columnCount does
// the same.
int TCharGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.Rows();
}

int TCharGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.Columns();
}

QVariant TCharGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole: return m_grid.Cell(index.column(), index.row());
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::FontRole: return m_font;
    default: return {};
    }
}

// The reset must enclose both changes: rows and columns alter together, and the view has to drop
// its old indexes before it asks for cells again.
void TCharGridModel::Fill(const QString &range, int columns, const QFont &font)
{
    beginResetModel();
    m_grid.Fill(range, columns);
    m_font = font;
    endResetModel();
}

// The widgets are created without a parent; adding them to the layouts below makes them children
// of the panel, which then deletes them.
TCharMapPanel::TCharMapPanel(TLanguagePropertyDialog &store, QWidget *parent)
    : QWidget(parent)
    , CharMapMenuPanel(new QWidget)
    , FontLabel(new QLabel)
    , CharmapFontComboBox(new QComboBox)
    , GroupLabel(new QLabel)
    , CharMapCharGroupComboBox(new QComboBox)
    , CharMapTNTStringGrid(new QTableView)
    , CharMapPreviewStringGrid(new QLabel)
    , CharMapCharCodeLabel(new QLabel)
    , Model(new TCharGridModel(this))
    , m_store(store)
    , m_translation(store, TranslationSlot::MainWindow, [this] { Translate(); })
{
    setObjectName(QStringLiteral("CharMapPanel"));
    CharMapMenuPanel->setObjectName(QStringLiteral("CharMapMenuPanel"));
    CharmapFontComboBox->setObjectName(QStringLiteral("CharmapFontComboBox"));
    CharMapCharGroupComboBox->setObjectName(QStringLiteral("CharMapCharGroupComboBox"));
    CharMapTNTStringGrid->setObjectName(QStringLiteral("CharMapTNTStringGrid"));
    CharMapPreviewStringGrid->setObjectName(QStringLiteral("CharMapPreviewStringGrid"));
    CharMapCharCodeLabel->setObjectName(QStringLiteral("CharMapCharCodeLabel"));

    auto *menu = new QHBoxLayout(CharMapMenuPanel);
    menu->setContentsMargins(0, 0, 0, 0);
    menu->addWidget(FontLabel);
    menu->addWidget(CharmapFontComboBox, 1);
    menu->addWidget(GroupLabel);
    menu->addWidget(CharMapCharGroupComboBox, 1);
    menu->addWidget(CharMapPreviewStringGrid);
    menu->addWidget(CharMapCharCodeLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CharMapMenuPanel);
    layout->addWidget(CharMapTNTStringGrid, 1);

    CharMapTNTStringGrid->setModel(Model);
    CharMapTNTStringGrid->horizontalHeader()->hide();
    CharMapTNTStringGrid->verticalHeader()->hide();
    CharMapTNTStringGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    CharMapTNTStringGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    CharMapTNTStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CharMapTNTStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CharMapTNTStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A steady width: the column count follows it.
    CharMapTNTStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    CharMapPreviewStringGrid->setFixedSize(40, 40);
    CharMapPreviewStringGrid->setAlignment(Qt::AlignCenter);
    CharMapPreviewStringGrid->setFrameShape(QFrame::Box);
    CharMapPreviewStringGrid->setAutoFillBackground(true);
    CharMapCharCodeLabel->setMinimumWidth(110);

    CharMapCharGroupComboBox->setMaxVisibleItems(20);
    // One entry per block plus entry 0 for "Alle", 165 in all, so the combo box index is the item
    // number that UnicodeBlockName and GetUnicodeBlockRange take. The texts come from Translate.
    for (int i = 0; i <= UnicodeBlockCount; ++i)
        CharMapCharGroupComboBox->addItem(QString());

    // Connected only after the entries exist: the first addItem changes the current index from -1
    // to 0 and would otherwise build the map, and list the fonts, during construction.
    connect(CharmapFontComboBox, &QComboBox::currentIndexChanged, this, [this] { BuildCharMap(); });
    connect(CharMapCharGroupComboBox, &QComboBox::currentIndexChanged, this, [this] { BuildCharMap(); });
    // Qt reports the first press of a double-click as a click too, so the preview is set twice but
    // the character is handed on once.
    connect(CharMapTNTStringGrid, &QTableView::clicked, this,
            [this](const QModelIndex &i) { CharClicked(i.column(), i.row(), false); });
    connect(CharMapTNTStringGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { CharClicked(i.column(), i.row(), true); });
    Translate();
}

void TCharMapPanel::ListFonts()
{
    if (m_fontsListed)
        return;
    // Set before the list is filled, so that a build started meanwhile would not fill it a second
    // time.
    m_fontsListed = true;
    // The screen's fonts with "Arial" chosen, or the family Arial is drawn with.
    const QSignalBlocker quiet(CharmapFontComboBox);
    // With signals on, the first font added would become current and start BuildCharMap before the
    // right font is chosen.
    CharmapFontComboBox->addItems(TrueTypeFontList());
    const QString arial = QStringLiteral("Arial");
    // MatchFixedString ignores case. If neither Arial nor its substitute is listed, the first font
    // is taken.
    int chosen = CharmapFontComboBox->findText(arial, Qt::MatchFixedString);
    if (chosen < 0)
        chosen = CharmapFontComboBox->findText(MatchTrueTypeFont(arial, 0).Family, Qt::MatchFixedString);
    CharmapFontComboBox->setCurrentIndex(chosen >= 0 ? chosen : 0);
}

void TCharMapPanel::showEvent(QShowEvent *event)
{
    ListFonts();
    QWidget::showEvent(event);
}

void TCharMapPanel::Translate()
{
    FontLabel->setText(m_store.GetText(89017));
    GroupLabel->setText(m_store.GetText(89018));
    for (int i = 0; i <= UnicodeBlockCount; ++i)
        CharMapCharGroupComboBox->setItemText(i, UnicodeBlockName(i));
    // An empty preview means no character is chosen, and the label holds a language text;
    // otherwise it shows a code, which must survive a change of language.
    if (CharMapPreviewStringGrid->text().isEmpty())
        CharMapCharCodeLabel->setText(m_store.GetText(89019));
}

void TCharMapPanel::BuildCharMap()
{
    // The font name is read from the combo box below, so the list has to be there even if the
    // panel was never shown.
    ListFonts();
    // Sizes below 8 are raised to 8. The glyphs are drawn 4 pixels smaller than the cell: 16 in
    // the default cell of 20.
    const int s = CellSize ? std::max(CellSize(), 8) : 20;
    const int width = CharMapTNTStringGrid->viewport()->width();
    // With cells of 20, a width of 403 gives 20 - 3 = 17 columns, while 400, an exact multiple,
    // gives 16.
    const int columns = CharMapColumnCount(width, s);
    QFont font(CharmapFontComboBox->currentText());
    font.setPixelSize(std::max(s - 4, 4));
    CharMapTNTStringGrid->horizontalHeader()->setDefaultSectionSize(s);
    CharMapTNTStringGrid->verticalHeader()->setDefaultSectionSize(s);
    Model->Fill(GetUnicodeBlockRange(CharMapCharGroupComboBox->currentIndex()), columns, font);
    // Remembered for resizeEvent, which rebuilds only when the width differs from this one.
    m_builtWidth = width;
    CharMapTNTStringGrid->clearSelection();
    QFont preview = font;
    preview.setPixelSize(28);
    CharMapPreviewStringGrid->setFont(preview);
    // The old character may not be in the new block or font, so the preview and its code go back
    // to the empty state.
    CharMapPreviewStringGrid->clear();
    CharMapCharCodeLabel->setText(m_store.GetText(89019));
}

void TCharMapPanel::CharClicked(int col, int row, bool twice)
{
    // Surrogates, padding and cells outside the grid give -1 and leave the last preview as it is.
    const int code = Model->Grid().Code(col, row);
    if (code < 0)
        return;
    // One QChar is enough, as the map covers codes up to FFFF only.
    const QString ch = QString(QChar(char16_t(code)));
    CharMapPreviewStringGrid->setText(ch);
    CharMapCharCodeLabel->setText(CharCodeText(code));
    if (twice && CharacterChosen)
        CharacterChosen(ch);
}

void TCharMapPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Before the first build the width is -1 and nothing happens here. A change of height alone is
    // ignored too, because a rebuild would clear the selection and the preview.
    if (isVisible() && m_builtWidth >= 0 && CharMapTNTStringGrid->viewport()->width() != m_builtWidth)
        BuildCharMap();
}

} // namespace lx
