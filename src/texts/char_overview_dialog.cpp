/*
 * Shows the characters of a font in a table and collects the picked ones in a line of text.
 * Prepare loads the TCharOverview; the grid model takes row count and tooltips from it, and the
 * delegate asks it for each cell's character while painting. Both hold a reference to the dialog's
 * one overview, so the model has to be reset after every Load or Release. Execute runs a whole
 * use: fill, show modally, take over the text on acceptance, then free list and font.
 */
#include "texts/char_overview_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "editor/properties/engraving_font_files.h"
#include "platform/notifier.h"
#include "render/engraving_font_preview.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr int RowHeight = 64;
constexpr int ColumnWidth = 64;

// Draws one cell: the character in the TrueType face at size 20, or the
// engraving glyph's strokes at height 300 (25 pixels to 300 model units);
// a cell past the end of the list stays white.
class CharCellDelegate : public QStyledItemDelegate {
public:
    CharCellDelegate(const TCharOverview &overview, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_overview(overview)
    {
    }

    // Paints the whole cell without calling the base class, since the model hands out no display
    // text. With 20 characters there are 3 rows or 27 cells; for the last 7 CharAt gives -1, and
    // just background and frame are drawn.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(r, selected ? option.palette.highlight() : QBrush(Qt::white));
        const int code = m_overview.CharAt(index.column(), index.row());
        if (code >= 0) {
            const QString ch{QChar(char16_t(code))};
            const QColor ink = selected ? option.palette.highlightedText().color() : QColor(Qt::black);
            if (m_overview.TrueTypeMode) {
                QFont f(m_overview.FontName);
                f.setPointSize(20);
                painter->setFont(f);
                painter->setPen(ink);
                const QFontMetrics fm(f);
                painter->drawText(QPointF(r.left() + 10, r.top() + 10 + fm.ascent()), ch);
            } else if (const TEngravingFontV2 *font = m_overview.Font()) {
                painter->setPen(QPen(ink, 1));
                DrawEngravingText(*painter, *font, ch, 300, 25.0 / 300.0, QPointF(r.left() + 10, r.top() + 15));
            }
        }
        // The view's own grid is switched off, so each cell draws its frame. An outline from
        // drawRect reaches one pixel beyond the rectangle's size to the right and below; without
        // the -1 it would spill into the next cells.
        painter->setPen(QColor(Qt::lightGray));
        painter->drawRect(r.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    const TCharOverview &m_overview;
};

} // namespace

TCharOverviewGridModel::TCharOverviewGridModel(const TCharOverview &overview, QObject *parent)
    : QAbstractTableModel(parent)
    , m_overview(overview)
{
}

int TCharOverviewGridModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows: a valid parent means a question about rows under a cell, and the
    // answer must be 0.
    return parent.isValid() ? 0 : m_overview.RowCount();
}

int TCharOverviewGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CharOverviewColumns;
}

QVariant TCharOverviewGridModel::data(const QModelIndex &index, int role) const
{
    // The delegate reads the overview directly, so the tooltip is the only role that needs an
    // answer here.
    if (role != Qt::ToolTipRole)
        return {};
    const int code = m_overview.CharAt(index.column(), index.row());
    if (code < 0)
        return {};
    // Four hex digits with leading zeros: code 228 gives "U+00e4", and toUpper makes it "U+00E4".
    return QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

void TCharOverviewGridModel::Reload()
{
    // Nothing stands between the two calls because the overview has already changed. The reset
    // makes the view ask for the row count again and drop its selection.
    beginResetModel();
    endResetModel();
}

TCharOverviewDlg::TCharOverviewDlg(QWidget *parent, TLanguagePropertyDialog &store)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("CharOverviewDlg"));
    auto *layout = new QVBoxLayout(this);
    m_model = new TCharOverviewGridModel(m_overview, this);
    CharDrawGrid = new QTableView(this);
    CharDrawGrid->setObjectName(QStringLiteral("CharDrawGrid"));
    CharDrawGrid->setModel(m_model);
    // setItemDelegate does not take ownership; the grid deletes the delegate because it is passed
    // as its parent.
    CharDrawGrid->setItemDelegate(new CharCellDelegate(m_overview, CharDrawGrid));
    CharDrawGrid->horizontalHeader()->hide();
    CharDrawGrid->verticalHeader()->hide();
    CharDrawGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    CharDrawGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    CharDrawGrid->horizontalHeader()->setDefaultSectionSize(ColumnWidth);
    CharDrawGrid->verticalHeader()->setDefaultSectionSize(RowHeight);
    CharDrawGrid->setShowGrid(false);
    CharDrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CharDrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // 9 * 64 + 24 = 600 pixels wide, 24 more than the nine columns need, and 6 * 64 = 384 high.
    CharDrawGrid->setMinimumSize(ColumnWidth * CharOverviewColumns + 24, RowHeight * 6);
    layout->addWidget(CharDrawGrid, 1);

    auto *row = new QHBoxLayout;
    SelectedTextLabel = new QLabel(this);
    SelectedTextLabel->setObjectName(QStringLiteral("SelectedTextLabel"));
    SelectedTextEdit = new QLineEdit(this);
    SelectedTextEdit->setObjectName(QStringLiteral("SelectedTextEdit"));
    SelectedTextEdit->setFont(QFont(QStringLiteral("Arial")));
    SelectedTextLabel->setBuddy(SelectedTextEdit);
    OkButton = new QPushButton(this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    row->addWidget(SelectedTextLabel);
    row->addWidget(SelectedTextEdit, 1);
    row->addWidget(OkButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);

    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(CharDrawGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { CharDrawGridDblClick(index.column(), index.row()); });

    // Registered after the widgets are made, because the callback writes to the label and the
    // buttons.
    m_translation = std::make_unique<TranslationStepRegistration>(store, TranslationSlot::Texteingabe,
                                                                  [this] { Translate(); });
    Translate();
}

TCharOverviewDlg::~TCharOverviewDlg() = default;

void TCharOverviewDlg::Translate()
{
    setWindowTitle(m_store.GetText(277));
    SelectedTextLabel->setText(m_store.GetText(95010));
    OkButton->setText(m_store.GetText(95011));
    CancelButton->setText(m_store.GetText(179));
}

bool TCharOverviewDlg::Prepare()
{
    SelectedTextEdit->clear();
    m_overview.SelectedText.clear();
    // A folder set by the caller wins over the one in the options; without options the folder is
    // empty.
    const QString folder = !FontFolder.isEmpty() ? FontFolder : ProgramOptions ? ProgramOptions->DirQuvian : QString();
    const QStringList known = !KnownFonts.isEmpty() ? KnownFonts : EngravingFontFiles();
    QString error;
    const bool loaded = m_overview.Load(folder, known, &error);
    // Needed after a failed load too: the list may have changed length, and the view would go on
    // using the old row count.
    m_model->Reload();
    return loaded;
}

bool TCharOverviewDlg::Execute()
{
    // A failed load does not keep the dialog from opening. The grid is then empty for an engraving
    // font, and text can still be typed.
    Prepare();
    CharDrawGrid->scrollToTop();
    const bool applied = exec() == QDialog::Accepted;
    // After Cancel ResultText keeps its earlier value, so the caller has to go by the return
    // value.
    if (applied)
        m_overview.ResultText = SelectedTextEdit->text();
    // The reset follows the release at once, so that the view does not keep rows of a list that is
    // gone.
    m_overview.Release();
    m_model->Reload();
    return applied;
}

void TCharOverviewDlg::CharDrawGridDblClick(int column, int row)
{
    // The edit may have been typed into: the pick goes after what it shows.
    m_overview.SelectedText = SelectedTextEdit->text();
    // Past the end of the list Pick returns false and the edit is left alone, cursor included. A
    // picked character goes to the end of the text, not to the cursor.
    if (m_overview.Pick(column, row))
        SelectedTextEdit->setText(m_overview.SelectedText);
}

} // namespace lx
