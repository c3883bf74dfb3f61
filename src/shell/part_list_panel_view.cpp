/*
 * Runs the part list panel, where the job's PDF entries appear as table rows and are placed on the
 * drawing surface by dragging or all at once. The job and the text list hold the data; the table
 * is a copy of it, rebuilt by RefreshPartList after changes, and text list rows from 1 on stand
 * for pages. A drag starts in the table's viewport, runs as MIME data over the main window and
 * ends in a drop handler that places a copy. Flags in JobPages hold back refreshes and clicks
 * while a set is loading or the table is being filled. The panel itself is made on demand.
 */
#include "shell/part_list_panel_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/tool_selection.h"
#include "files/job_file.h"
#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/number_text.h"
#include "output/output_state.h"
#include "pdf/part_list_placing.h"
#include "render/screen_factors.h"
#include "model/program_state.h"
#include "pdf/part_list_dialogs_dialog.h"
#include "pdf/page_thumbnails.h"
#include "pdf/part_list_rows.h"
#include "pdf/pdf_renderer.h"
#include "platform/notifier.h"
#include "settings/length_fields.h"
#include "settings/program_option.h"
#include "shell/file_commands.h"
#include "shell/file_dialog_service.h"
#include "shell/job_pages_view.h"
#include "shell/later_services.h"
#include "shell/main_window.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_model.h"

namespace lx {
namespace {

// Set on the cells of column 3, which have no text: the index of the row's entry in PDFPartList,
// from which the delegate fetches the picture.
constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kPreviewHeight = 120; // pixels kept per preview
constexpr int kThumbnailSize = 120;  // the plate fits this square

QString T(int number) { return LanguagePropertyDialog().GetText(number); }

// "Seite %1"; empty until the language's texts are read.
QString PageCaption(int page)
{
    const QString pattern = T(89841);
    return pattern.isEmpty() ? QString() : pattern.arg(page);
}

// The panel's lengths are millimetres, whatever the job's unit.
TLengthUnit MillimetreUnit() { return {}; }

QToolButton *ToolButton(const char *name, const char *icon)
{
    // Made without a parent; the layout that later receives the button gives it one. The text is
    // left empty until Translate sets it.
    auto *b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

// Column 0 red (to place, with a file) or yellow (to place, no file), the
// preview in column 3, column 6 orange when the last comparison changed it.
class PartListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Columns 0, 3 and 6 are painted here completely and return without the base class, so a
        // selected row shows no highlight in them.
        const QAbstractItemModel *m = index.model();
        const int col = index.column();
        if (col == 0) {
            // Finished rows take the plain background whether they have a file or not; the file
            // name in column 4 matters only for rows that are still open.
            const bool done = index.data().toString() == QLatin1String("1");
            const bool file = !m->index(index.row(), 4).data().toString().isEmpty();
            painter->fillRect(option.rect, done ? option.palette.base().color()
                                                : file ? QColor(Qt::red) : QColor(Qt::yellow));
            return;
        }
        if (col == 6) {
            // Whatever differs from "0" counts as changed, an empty text included.
            const bool changed = index.data().toString() != QLatin1String("0");
            painter->fillRect(option.rect, changed ? QColor(255, 140, 0) : option.palette.base().color());
            return;
        }
        if (col == 3) {
            const int entry = index.data(kEntryRole).toInt();
            // The tests run in this order so that the entry is used as an index only with a job, a
            // number from 0 up and a stored preview. A negative entry marks a row without a
            // picture and gets the button colour.
            if (!CurrentJob || entry < 0 || !CurrentJob->HasPDFPreview(entry)) {
                painter->fillRect(option.rect, option.palette.button().color());
                return;
            }
            const QImage &image = CurrentJob->PDFPartList[std::size_t(entry)].Preview;
            // The smaller ratio keeps the whole picture inside the cell. A preview of 60 x 100 in
            // a cell of 100 x 50 gives min(1.67, 0.5) = 0.5, so it is drawn 30 x 50 in the middle.
            // Small pictures are enlarged by the same rule.
            const double scale = std::min(double(option.rect.width()) / image.width(),
                                          double(option.rect.height()) / image.height());
            const QSize size(int(image.width() * scale), int(image.height() * scale));
            QRect target(QPoint(0, 0), size);
            target.moveCenter(option.rect.center());
            painter->drawImage(target, image);
            return;
        }
        // The option arrives as const, so the alignment is changed in a copy.
        QStyleOptionViewItem centred(option);
        centred.displayAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(painter, centred, index);
    }
};

TPDFListTools &Tools()
{
    // Shared by import and set loading: made at first use and kept afterwards, so the versions
    // found and the comparison made by one call are there for the next.
    if (!PDFListTools)
        PDFListTools = std::make_unique<TPDFListTools>();
    return *PDFListTools;
}

} // namespace

TPartListPanel::TPartListPanel(TForm1 &form, QWidget *parent)
    : QWidget(parent), SetLabel(new QLabel), ImportPDFExcelSetSpeedButton(ToolButton("ImportPDFExcelSetSpeedButton", "document-import")),
      DeleteRowFromPDFListSpeedButton(ToolButton("DeleteRowFromPDFListSpeedButton", "edit-table-delete-row")),
      DeletePDFListSpeedButton(ToolButton("DeletePDFListSpeedButton", "edit-delete")),
      RefreshListButton(ToolButton("RefreshListButton", "view-refresh")),
      ChangePLGlobalDataButton(ToolButton("ChangePLGlobalDataButton", "document-edit")), TabSortModeComboBox(new QComboBox),
      NoOfOLObjectsLabel(new QLabel), TotalNoOfPDFObjectsLabel(new QLabel), ObjectList(new QTableView),
      PDFPagePreviewCheckBox(new QCheckBox), PDFPagePreview(new QListWidget),
      AddNewPageButton(ToolButton("AddNewPageButton", "document-new")),
      SpeedButton9(ToolButton("SpeedButton9", "edit-delete")),
      LoadPDFSetSpeedButton(ToolButton("LoadPDFSetSpeedButton", "document-open")),
      SavePDFSetSpeedButton(ToolButton("SavePDFSetSpeedButton", "document-save")),
      RotatePDFAntiClockWiseSpeedButton(ToolButton("RotatePDFAntiClockWiseSpeedButton", "object-rotate-left")),
      RotatePDFClockWiseSpeedButton(ToolButton("RotatePDFClockWiseSpeedButton", "object-rotate-right")),
      QuickPrintLudexPDFSpeedButton(ToolButton("QuickPrintLudexPDFSpeedButton", "application-pdf")),
      PasteAllPDFFromOLToPageButton(ToolButton("PasteAllPDFFromOLToPageButton", "edit-paste")),
      RemoveAllPDFFromPageButton(ToolButton("RemoveAllPDFFromPageButton", "edit-clear")), PDFFramePosXEdit(new QLineEdit),
      PDFFramePosYEdit(new QLineEdit), PDFFrameWidthEdit(new QLineEdit), PDFFrameHeightEdit(new QLineEdit),
      UnlockPDFAdjustmentCheckBox(new QCheckBox), PDFAdjustLockDistanceEdit(new QLineEdit),
      PDFSideBindingCheckButton(new QCheckBox), PDFShowPositionNoCheckBox(new QCheckBox),
      PDFScaleToPageCheckBox(new QCheckBox), PDFSelectedFilePreviewCheckBox(new QCheckBox),
      PDFFilePreviewCheckBox(new QCheckBox), FrameLabels{new QLabel, new QLabel, new QLabel, new QLabel},
      GapLabel(new QLabel), m_form(form), m_model(new QStandardItemModel(0, 7, this))
{
    // The order of this constructor matters. Starting values are given to the controls before
    // their signals are connected, so they are not taken for user input and do not overwrite the
    // tools' fields or start a refresh. Loading the placement frame and translating come last,
    // when the controls are complete.
    setObjectName(QStringLiteral("ObjectListTabPanel"));
    SetLabel->setObjectName(QStringLiteral("SetLabel"));
    TabSortModeComboBox->setObjectName(QStringLiteral("TabSortModeComboBox"));
    NoOfOLObjectsLabel->setObjectName(QStringLiteral("NoOfOLObjectsLabel"));
    TotalNoOfPDFObjectsLabel->setObjectName(QStringLiteral("TotalNoOfPDFObjectsLabel"));
    ObjectList->setObjectName(QStringLiteral("ObjectList"));
    ObjectList->setModel(m_model);
    // The delegate depends on the column order that RefreshPartList writes, so a change to the
    // columns has to be made in both places.
    ObjectList->setItemDelegate(new PartListDelegate(ObjectList));
    ObjectList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ObjectList->setSelectionMode(QAbstractItemView::SingleSelection);
    ObjectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ObjectList->verticalHeader()->hide();
    ObjectList->horizontalHeader()->hide();
    ObjectList->verticalHeader()->setDefaultSectionSize(50);
    ObjectList->setFont(QFont(QStringLiteral("Arial Narrow")));
    ObjectList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Dragging is started from this filter and not by the view, because a row must first pass the
    // checks in ObjectListMouseDown.
    ObjectList->viewport()->installEventFilter(this);
    // Three empty entries fix the number of sort modes; Translate names them by index, and the
    // mode stored in the options is the index plus 1.
    for (int i = 0; i < 3; ++i)
        TabSortModeComboBox->addItem(QString());
    PDFPagePreviewCheckBox->setObjectName(QStringLiteral("PDFPagePreviewCheckBox"));
    PDFPagePreviewCheckBox->setChecked(true);
    PDFPagePreview->setObjectName(QStringLiteral("PDFPagePreview"));
    PDFPagePreview->setViewMode(QListView::IconMode);
    PDFPagePreview->setFlow(QListView::TopToBottom);
    PDFPagePreview->setWrapping(false);
    PDFPagePreview->setMovement(QListView::Static);
    PDFPagePreview->setResizeMode(QListView::Adjust);
    PDFPagePreview->setSelectionMode(QAbstractItemView::SingleSelection);
    PDFPagePreview->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    PDFPagePreview->setSpacing(4);
    PDFPagePreview->setFixedWidth(kThumbnailSize + 40);
    PDFPagePreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const std::pair<QLineEdit *, const char *> edits[] = {
        {PDFFramePosXEdit, "PDFFramePosXEdit"}, {PDFFramePosYEdit, "PDFFramePosYEdit"},
        {PDFFrameWidthEdit, "PDFFrameWidthEdit"}, {PDFFrameHeightEdit, "PDFFrameHeightEdit"},
        {PDFAdjustLockDistanceEdit, "PDFAdjustLockDistanceEdit"}};
    for (const auto &[edit, name] : edits) {
        edit->setObjectName(QLatin1String(name));
        edit->setMaximumWidth(70);
    }
    PDFFramePosXEdit->setText(QStringLiteral("0"));
    PDFFramePosYEdit->setText(QStringLiteral("0"));
    PDFFrameWidthEdit->setText(QStringLiteral("200"));
    PDFFrameHeightEdit->setText(QStringLiteral("200"));
    const std::pair<QCheckBox *, const char *> boxes[] = {
        {UnlockPDFAdjustmentCheckBox, "UnlockPDFAdjustmentCheckBox"},
        {PDFSideBindingCheckButton, "PDFSideBindingCheckButton"},
        {PDFShowPositionNoCheckBox, "PDFShowPositionNoCheckBox"},
        {PDFScaleToPageCheckBox, "PDFScaleToPageCheckBox"},
        {PDFSelectedFilePreviewCheckBox, "PDFSelectedFilePreviewCheckBox"},
        {PDFFilePreviewCheckBox, "PDFFilePreviewCheckBox"}};
    for (const auto &[box, name] : boxes)
        box->setObjectName(QLatin1String(name));
    PDFFilePreviewCheckBox->setChecked(true);

    auto *tools = new QHBoxLayout;
    for (QToolButton *b : {LoadPDFSetSpeedButton, SavePDFSetSpeedButton, ImportPDFExcelSetSpeedButton,
                           ChangePLGlobalDataButton, RefreshListButton, DeleteRowFromPDFListSpeedButton,
                           DeletePDFListSpeedButton})
        tools->addWidget(b);
    tools->addStretch(1);
    auto *placing = new QHBoxLayout;
    for (QToolButton *b : {PasteAllPDFFromOLToPageButton, RemoveAllPDFFromPageButton,
                           RotatePDFAntiClockWiseSpeedButton, RotatePDFClockWiseSpeedButton,
                           QuickPrintLudexPDFSpeedButton})
        placing->addWidget(b);
    placing->addStretch(1);
    auto *frame = new QGridLayout;
    QLineEdit *frameEdits[] = {PDFFramePosXEdit, PDFFramePosYEdit, PDFFrameWidthEdit, PDFFrameHeightEdit};
    // Two label and edit pairs per grid row: pairs 0 and 1 stand in row 0 at columns 0 and 2,
    // pairs 2 and 3 in row 1 at the same columns, with each edit one column right of its label.
    for (int i = 0; i < 4; ++i) {
        frame->addWidget(FrameLabels[i], i / 2, (i % 2) * 2);
        frame->addWidget(frameEdits[i], i / 2, (i % 2) * 2 + 1);
    }
    frame->addWidget(UnlockPDFAdjustmentCheckBox, 0, 4);
    frame->addWidget(GapLabel, 0, 5);
    frame->addWidget(PDFAdjustLockDistanceEdit, 0, 6);
    frame->addWidget(PDFSideBindingCheckButton, 1, 4);
    frame->addWidget(PDFScaleToPageCheckBox, 1, 5, 1, 2);
    frame->addWidget(PDFShowPositionNoCheckBox, 0, 7);
    frame->addWidget(PDFSelectedFilePreviewCheckBox, 1, 7);
    frame->setColumnStretch(8, 1);
    auto *sums = new QHBoxLayout;
    sums->addWidget(TabSortModeComboBox);
    sums->addWidget(NoOfOLObjectsLabel);
    sums->addWidget(TotalNoOfPDFObjectsLabel);
    sums->addStretch(1);
    // The page commands sit with the preview boxes, above the thumbnails.
    auto *previewMenu = new QWidget;
    previewMenu->setObjectName(QStringLiteral("PreviewMenuPanel"));
    auto *previewTools = new QHBoxLayout(previewMenu);
    previewTools->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::initializer_list<QWidget *>{PDFFilePreviewCheckBox, PDFPagePreviewCheckBox,
                                                       AddNewPageButton, SpeedButton9})
        previewTools->addWidget(w);
    sums->addWidget(previewMenu);
    auto *lists = new QHBoxLayout;
    lists->addWidget(ObjectList, 1);
    lists->addWidget(PDFPagePreview);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SetLabel);
    layout->addLayout(tools);
    layout->addLayout(placing);
    layout->addLayout(frame);
    layout->addLayout(sums);
    layout->addLayout(lists, 1);

    connect(ImportPDFExcelSetSpeedButton, &QToolButton::clicked, this, [this] { ImportPDFExcelSetSpeedButtonClick(); });
    connect(DeleteRowFromPDFListSpeedButton, &QToolButton::clicked, this,
            [this] { DeleteRowFromPDFListSpeedButtonClick(); });
    connect(DeletePDFListSpeedButton, &QToolButton::clicked, this, [this] { DeletePDFListSpeedButtonClick(); });
    // The thumbnails are redrawn separately, since RefreshPartList redraws just the current page
    // when the number of pages has not changed.
    connect(RefreshListButton, &QToolButton::clicked, this, [this] {
        if (JobPages().PartListBusy)
            return;
        RefreshPartList();
        RefreshPagePreviews();
        m_form.RepaintSurface();
    });
    connect(ChangePLGlobalDataButton, &QToolButton::clicked, this, [this] { ChangePLGlobalDataButtonClick(); });
    connect(LoadPDFSetSpeedButton, &QToolButton::clicked, this, [this] { LoadPDFSetSpeedButtonClick(); });
    connect(SavePDFSetSpeedButton, &QToolButton::clicked, this, [this] { SavePDFSetSpeedButtonClick(); });
    connect(RotatePDFAntiClockWiseSpeedButton, &QToolButton::clicked, this, [this] { RotateMarkedPDFObjects(-1); });
    connect(RotatePDFClockWiseSpeedButton, &QToolButton::clicked, this, [this] { RotateMarkedPDFObjects(1); });
    connect(PasteAllPDFFromOLToPageButton, &QToolButton::clicked, this,
            [this] { PasteAllPDFFromOLToPageButtonClick(); });
    connect(RemoveAllPDFFromPageButton, &QToolButton::clicked, this, [this] { RemoveAllPDFFromPageButtonClick(); });
    connect(QuickPrintLudexPDFSpeedButton, &QToolButton::clicked, this,
            [this] { QuickPrintLudexPDFSpeedButtonClick(); });
    // editingFinished comes on Return and on loss of focus, so a value is checked when the user
    // leaves the field and not while typing. The edit is captured by value because the loop
    // variable ends with the loop.
    for (QLineEdit *edit : frameEdits)
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { PDFFrameEditExit(edit); });
    connect(PDFAdjustLockDistanceEdit, &QLineEdit::editingFinished, this, [this] { PDFAdjustLockDistanceEditExit(); });
    // The boxes mirror fields of the PDF tools.
    auto mirror = [this](QCheckBox *box, bool TPDFTools::*field, bool repaint) {
        // PDFTools is looked up at the time of the click, not now, so the connection stays valid
        // if the tools are made or replaced later. The way back, from the fields to the boxes, is
        // ShowControlsFromTools, which blocks these signals.
        connect(box, &QCheckBox::toggled, this, [this, field, repaint](bool on) {
            if (!PDFTools)
                return;
            (*PDFTools).*field = on;
            if (repaint)
                m_form.RepaintSurface();
        });
    };
    mirror(UnlockPDFAdjustmentCheckBox, &TPDFTools::SnapEnabled, false);
    mirror(PDFSideBindingCheckButton, &TPDFTools::SideBinding, false);
    mirror(PDFShowPositionNoCheckBox, &TPDFTools::ShowPositionNo, false);
    mirror(PDFScaleToPageCheckBox, &TPDFTools::ScaleToPage, false);
    mirror(PDFFilePreviewCheckBox, &TPDFTools::PDFFilePreview, true);
    connect(PDFSelectedFilePreviewCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (!PDFTools)
            return;
        const int row = ObjectList->currentIndex().row();
        // The filter is the position text of the current row. Switching the box off, or on with no
        // row current, empties it.
        PDFTools->PdfPreviewFilterName = on && row >= 0 ? m_model->index(row, 2).data().toString() : QString();
        m_form.RepaintSurface();
    });
    connect(TabSortModeComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { TabSortModeComboBoxChange(index); });
    connect(PDFPagePreviewCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            RefreshPagePreviews();
        else
            ClearPagePreviews();
    });
    connect(AddNewPageButton, &QToolButton::clicked, this, [this] { AddNewPageToJob(m_form); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { DeleteCurrentPage(m_form); });
    connect(PDFPagePreview, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { PDFPagePreviewClick(PDFPagePreview->row(item)); });
    connect(ObjectList, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = ObjectList->indexAt(pos);
        // With Shift held, a right click opens the position's properties at once instead of the
        // menu.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
            if (index.isValid())
                EditPosition(index.row());
            return;
        }
        QMenu menu(this);
        QAction *copy = menu.addAction(T(89437));
        copy->setObjectName(QStringLiteral("CopyCurrentPDFFileNameItem"));
        // Taken as numbers before the menu opens, so the action does not depend on a model index
        // that a rebuilt table would make invalid. Outside the cells both are -1, and
        // CopyCellToClipboard then just empties the clipboard.
        const int row = index.isValid() ? index.row() : -1, col = index.isValid() ? index.column() : -1;
        connect(copy, &QAction::triggered, this, [this, row, col] { CopyCellToClipboard(row, col); });
        menu.exec(ObjectList->viewport()->mapToGlobal(pos));
    });
    // Carries the starting texts 0, 0, 200 and 200 into the tools, so that a placement made before
    // any edit is touched has a frame.
    LoadPlacementFrame();
    Translate();
}

void TPartListPanel::Translate()
{
    ImportPDFExcelSetSpeedButton->setText(T(88745));
    ChangePLGlobalDataButton->setText(T(88746));
    RefreshListButton->setText(T(88747));
    DeleteRowFromPDFListSpeedButton->setText(T(88748));
    DeletePDFListSpeedButton->setText(T(88749));
    const std::pair<QToolButton *, int> buttons[] = {
        {LoadPDFSetSpeedButton, 89418},         {SavePDFSetSpeedButton, 89419},
        {RotatePDFAntiClockWiseSpeedButton, 89420}, {RotatePDFClockWiseSpeedButton, 89421},
        {QuickPrintLudexPDFSpeedButton, 89422}, {PasteAllPDFFromOLToPageButton, 89423},
        {RemoveAllPDFFromPageButton, 89424}};
    for (const auto &[button, number] : buttons) {
        button->setText(T(number));
        button->setToolTip(T(number));
    }
    // The four captions have consecutive numbers, 89425 to 89428, in the order X, Y, width, height
    // that FrameLabels shares with the edits.
    for (int i = 0; i < 4; ++i)
        FrameLabels[i]->setText(T(89425 + i));
    UnlockPDFAdjustmentCheckBox->setText(T(89429));
    GapLabel->setText(T(89430));
    PDFSideBindingCheckButton->setText(T(89431));
    PDFSideBindingCheckButton->setToolTip(T(89432));
    PDFShowPositionNoCheckBox->setText(T(89433));
    PDFScaleToPageCheckBox->setText(T(89434));
    PDFSelectedFilePreviewCheckBox->setText(T(89435));
    PDFFilePreviewCheckBox->setText(T(89436));
    const QSignalBlocker block(TabSortModeComboBox);
    const QStringList modes = {T(88736), T(88737), T(88738)};
    for (int i = 0; i < 3; ++i)
        TabSortModeComboBox->setItemText(i, modes[i]);
    PDFPagePreviewCheckBox->setText(T(89840));
    AddNewPageButton->setText(T(99300));
    AddNewPageButton->setToolTip(T(99300));
    SpeedButton9->setText(T(99301));
    SpeedButton9->setToolTip(T(99302));
    PDFPagePreview->setToolTip(T(89840));
    // Thumbnails already in the list keep their pictures and get just a new caption; the item at
    // index 0 is page 1.
    for (int i = 0; i < PDFPagePreview->count(); ++i)
        PDFPagePreview->item(i)->setText(PageCaption(i + 1));
}

void TPartListPanel::ClearPagePreviews()
{
    PDFPagePreview->clear();
}

void TPartListPanel::DrawPageThumbnail(int page)
{
    if (!CurrentJob || page < 1)
        return;
    const QImage image = DrawPageThumbnailImage(*CurrentJob, page, QSize(kThumbnailSize, kThumbnailSize));
    QListWidgetItem *item = PDFPagePreview->item(page - 1);
    // The item for a page sits at index page - 1. A missing one is added at the end, so new pages
    // have to be drawn in ascending order: page 3 drawn into an empty list would land at index 0
    // and be taken for page 1.
    if (!item) {
        item = new QListWidgetItem(PageCaption(page));
        PDFPagePreview->addItem(item);
    }
    item->setIcon(QIcon(QPixmap::fromImage(image)));
}

void TPartListPanel::RefreshPagePreviews()
{
    const QSignalBlocker block(PDFPagePreview);
    PDFPagePreview->clear();
    // Tested after the list has been emptied, so that a missing job or a switched-off preview
    // leaves no old thumbnails behind.
    if (!CurrentJob || !PDFPagePreviewCheckBox->isChecked())
        return;
    // Row 0 of the text list is not a page. With a RowCount of 4, pages 1, 2 and 3 are drawn.
    for (int page = 1; page < TextList().RowCount(); ++page)
        DrawPageThumbnail(page);
    PDFPagePreview->setCurrentRow(JobPages().CurrentPage - 1);
}

void TPartListPanel::PDFPagePreviewClick(int index)
{
    if (index < 0 || JobPages().PartListBusy)
        return;
    GoToPage(m_form, index + 1);
}

void TPartListPanel::CreatePartListPreviews()
{
    if (!CurrentJob)
        return;
    TBMJob &job = *CurrentJob;
    // Brings the stored previews up to date, for entries that are marked dirty and whose file
    // exists. If the file is missing or the page cannot be rendered, nothing is stored, so the
    // entry keeps its mark and is tried again at the next refresh.
    for (int i = 0; i < int(job.PDFPartList.size()); ++i) {
        const TPDFListEntry &e = job.PDFPartList[std::size_t(i)];
        if (!e.PreviewDirty || !QFileInfo::exists(e.FilePath))
            continue;
        // A sub-number below 1 stands for the first page of the file.
        const QImage page = RenderPdfPage(e.FilePath, std::max(e.SubNumber, 1), 96);
        // Pages are reduced to a height of 120 pixels but not enlarged: a height of 1000 becomes
        // 120, while one of 80 stays 80.
        if (!page.isNull())
            job.SetPDFPreview(i, page.scaledToHeight(std::min(kPreviewHeight, page.height()), Qt::SmoothTransformation));
    }
}

void TPartListPanel::RefreshPartList()
{
    // Rebuilds the table from the job in a fixed order: previews, rows, controls, new model, sums,
    // selection and thumbnails. While PartListBusy is set it does nothing, so whoever sets that
    // flag has to clear it and then call this again.
    TJobPages &pages = JobPages();
    if (pages.PartListBusy || !CurrentJob || !ProgramOptions)
        return;
    // While this is set, TabSortModeComboBoxChange returns at once, so filling the controls cannot
    // start another refresh. The guards stand before it and no return follows it, so it is cleared
    // at the end.
    pages.PartListRefreshing = true;
    // The row number is remembered, not the entry, because the old model is deleted below. After a
    // deletion the selection therefore stays at the same height in the table.
    const int selected = ObjectList->currentIndex().row();
    CreatePartListPreviews();
    TBMJob &job = *CurrentJob;
    TPDFOptions &o = ProgramOptions->PdfOptions;
    const TPartListFill fill = FillPartListRows(job, o.TABSORTMODE);
    // The chosen order could not be used for this list. The option is changed as well, so that the
    // message does not come again at the next refresh and DeleteRowFromPDFListSpeedButtonClick
    // builds the same rows as shown here.
    if (fill.FellBack) {
        ShowInfo(T(45000), T(45001));
        o.TABSORTMODE = 1;
    }
    {
        const QSignalBlocker block(TabSortModeComboBox);
        TabSortModeComboBox->setCurrentIndex(fill.SortMode - 1);
    }
    ShowControlsFromTools();
    // A new model filled before the view sees it: cell by cell the view
    // would follow every change.
    auto *model = new QStandardItemModel(int(fill.Rows.size()), 7, this);
    for (int r = 0; r < int(fill.Rows.size()); ++r) {
        const TPartListRow &row = fill.Rows[std::size_t(r)];
        int c = 0;
        // This list is the column order: done, counts, position, picture, file name, text, change.
        // Other methods read the position from column 2 and the file name from column 4 by number.
        for (const QString &text : {row.Done, row.Counts, row.Position, QString(), row.FileName, row.Text, row.ChangeKind})
            model->setItem(r, c++, new QStandardItem(text));
        model->item(r, 3)->setData(row.Entry, kEntryRole);
    }
    // setModel gives the view a new selection model and does not delete the old one, so it is
    // fetched before the change and deleted after it. The old model can go only once the view no
    // longer uses it.
    QItemSelectionModel *oldSelection = ObjectList->selectionModel();
    ObjectList->setModel(model);
    delete oldSelection;
    delete m_model;
    m_model = model;
    ArrangePartListPanel();
    // Before the language is read the patterns are empty; its step fills them.
    if (!T(88739).isEmpty()) {
        SetLabel->setText(T(88739).arg(job.PartListName, job.PartListDate));
        NoOfOLObjectsLabel->setText(T(88743).arg(job.PDFEntryCount()));
        TotalNoOfPDFObjectsLabel->setText(T(88744).arg(job.TotalPDFQuantity()));
    }
    // The list may have become shorter; a remembered row beyond its end is dropped and nothing is
    // selected.
    if (selected >= 0 && selected < m_model->rowCount())
        ObjectList->selectRow(selected);
    // Placing and removing positions changes the current page only.
    if (PDFPagePreviewCheckBox->isChecked()) {
        // Row 0 is no page, so a RowCount of 4 means 3 pages. If 3 thumbnails are there, redrawing
        // the current one is enough; any other number means that pages were added or removed, and
        // the whole strip is rebuilt.
        const int count = std::max(TextList().RowCount() - 1, 0);
        if (PDFPagePreview->count() == count && pages.CurrentPage >= 1 && pages.CurrentPage <= count)
            DrawPageThumbnail(pages.CurrentPage);
        else
            RefreshPagePreviews();
    }
    pages.PartListRefreshing = false;
}

void TPartListPanel::ImportPDFExcelSetSpeedButtonClick()
{
    if (!CurrentJob || !ProgramOptions)
        return;
    // The list's designation and date go into the text list's first row,
    // over whatever the user keeps there: asked before anything changes.
    if (ShowMessage({T(99303), T(99304), MessageIcon::Question, MessageButton::Ok | MessageButton::Cancel})
        != MessageButton::Ok)
        return;
    TFileDialogRequest request;
    request.Name = QStringLiteral("PartListOpenDialog");
    request.Title = ImportPDFExcelSetSpeedButton->text();
    request.Filter = T(1603);
    request.InitialFolder = ProgramOptions->DirPartsList;
    const TFileDialogAnswer answer = FileDialogs().Run(request);
    if (!answer.Accepted)
        return;
    // The list is replaced only once the whole workbook has been read.
    QString error;
    // Errors arrive as text through the pointer and are shown under the button's caption; the text
    // list and the table are then left as they were.
    if (!Tools().ImportPartListToJob(*CurrentJob, answer.FileName, &error)) {
        ShowError(error, ImportPDFExcelSetSpeedButton->text());
        return;
    }
    // Columns 1 and 2 are written next, so at least three columns have to exist.
    while (TextList().ColCount() < 3)
        AppendTextListColumn();
    SetTextListCell(1, 1, CurrentJob->PartListName);
    SetTextListCell(2, 1, CurrentJob->PartListDate);
    // The hook may be unset when no text list window is connected, so both the commands and the
    // function are tested.
    if (FileCommands && FileCommands->Window.RefreshTextList)
        FileCommands->Window.RefreshTextList();
    RefreshPartList();
    m_form.RepaintSurface();
}

void TPartListPanel::DeleteRowFromPDFListSpeedButtonClick()
{
    if (JobPages().PartListBusy || !CurrentJob || CurrentJob->PDFPartList.empty() || !ProgramOptions)
        return;
    const int r = ObjectList->currentIndex().row();
    // The table holds just texts, so the rows are built again from the job with the same sort
    // mode. The current row number then finds the matching row record, as long as the table was
    // refreshed after the last change to the job.
    const TPartListFill fill = FillPartListRows(*CurrentJob, ProgramOptions->PdfOptions.TABSORTMODE);
    if (r < 0 || r >= int(fill.Rows.size()))
        return;
    QString error;
    // A refusal is shown as information, and the table is left without a refresh.
    if (!DeletePartListRow(*CurrentJob, fill.Rows[std::size_t(r)], &error)) {
        ShowInfo(error, DeleteRowFromPDFListSpeedButton->text());
        return;
    }
    RefreshPartList();
    m_form.RepaintSurface();
}

void TPartListPanel::DeletePDFListSpeedButtonClick()
{
    if (JobPages().PartListBusy || !CurrentJob)
        return;
    // No is the preselected answer, so pressing Return by mistake does not clear the list.
    if (!AskYesNo(T(88701), DeletePDFListSpeedButton->text(), MessageButton::No))
        return;
    CurrentJob->ClearPDFList();
    // Set before the refresh, which uses the current page to choose the thumbnail to redraw.
    JobPages().CurrentPage = 1;
    RefreshPartList();
    m_form.RepaintSurface();
}

void TPartListPanel::ChangePLGlobalDataButtonClick()
{
    if (!CurrentJob)
        return;
    TPartListDataDlg dialog(this);
    dialog.DateText = CurrentJob->PartListDate;
    dialog.NameText = CurrentJob->PartListName;
    if (!dialog.Execute())
        return;
    CurrentJob->PartListDate = dialog.DateText;
    CurrentJob->PartListName = dialog.NameText;
    // Here the name and date go into every row from 1 on, whereas the import writes them into row
    // 1 alone. With fewer than three columns the loop does not run, as the cells would not exist.
    for (int row = 1; row < TextList().RowCount() && TextList().ColCount() > 2; ++row) {
        SetTextListCell(1, row, dialog.NameText);
        SetTextListCell(2, row, dialog.DateText);
    }
    if (FileCommands && FileCommands->Window.RefreshTextList)
        FileCommands->Window.RefreshTextList();
    RefreshPartList();
}

void TPartListPanel::TabSortModeComboBoxChange(int index)
{
    // Changes made by RefreshPartList itself are ignored, and so is index -1, which a combo box
    // reports when nothing is chosen.
    if (JobPages().PartListRefreshing || !ProgramOptions || index < 0)
        return;
    ProgramOptions->PdfOptions.TABSORTMODE = std::uint8_t(index + 1);
    RefreshPartList();
}

void TPartListPanel::ArrangePartListPanel()
{
    if (!ProgramOptions)
        return;
    const TPDFOptions &o = ProgramOptions->PdfOptions;
    QFont font = ObjectList->font();
    // Lower limits guard against small or zero values in the options: the font has at least 6
    // points and a column at least 5 pixels.
    font.setPointSize(std::max<int>(o.OLFONTSIZE, 6));
    ObjectList->setFont(font);
    for (int c = 0; c < 7; ++c)
        ObjectList->setColumnWidth(c, std::max<int>(o.OLCOLWIDTH[std::size_t(c)], 5));
}

void TPartListPanel::ShowControlsFromTools()
{
    if (!PDFTools)
        return;
    const std::pair<QCheckBox *, bool> boxes[] = {{UnlockPDFAdjustmentCheckBox, PDFTools->SnapEnabled},
                                                  {PDFSideBindingCheckButton, PDFTools->SideBinding},
                                                  {PDFScaleToPageCheckBox, PDFTools->ScaleToPage},
                                                  {PDFShowPositionNoCheckBox, PDFTools->ShowPositionNo},
                                                  {PDFFilePreviewCheckBox, PDFTools->PDFFilePreview}};
    // Signals are blocked so that showing a field is not mistaken for a click, which would write
    // the value back and, for the file preview, repaint the surface.
    for (const auto &[box, on] : boxes) {
        const QSignalBlocker block(box);
        box->setChecked(on);
    }
    PDFAdjustLockDistanceEdit->setText(LengthText(PDFTools->SnapGap, MillimetreUnit()));
}

// The frame edits as the tools' next placement; a text that is no number
// was replaced when its edit was left, so this never fails.
void TPartListPanel::LoadPlacementFrame()
{
    if (!PDFTools)
        return;
    QLineEdit *edits[] = {PDFFramePosXEdit, PDFFramePosYEdit, PDFFrameWidthEdit, PDFFrameHeightEdit};
    // The index links edit and tool: 0 and 1 are the position, 2 and 3 the size. An edit whose
    // text cannot be read leaves its old number in NextPlacement.
    for (int i = 0; i < 4; ++i) {
        std::int32_t v = 0;
        if (ParseFrameMillimetres(edits[i]->text(), v))
            PDFTools->NextPlacement[std::size_t(i)] = v;
    }
}

void TPartListPanel::PDFFrameEditExit(QLineEdit *edit)
{
    // Readable text goes straight to the tools. Otherwise a position falls back to 0 and a size to
    // that of the job's plate, or to 0 without a job.
    std::int32_t v = 0;
    if (!ParseFrameMillimetres(edit->text(), v)) {
        QString replacement = QStringLiteral("0");
        if (CurrentJob && (edit == PDFFrameWidthEdit || edit == PDFFrameHeightEdit)) {
            const TBMObject &plate = CurrentJob->Plate();
            replacement = LengthText(edit == PDFFrameWidthEdit ? plate.Width : plate.Height, MillimetreUnit());
        }
        const QString bad = edit->text();
        // The replacement is in place before the message is shown. If the message takes the focus
        // and the edit reports leaving once more, it already holds a readable number. The old text
        // is saved first because the message quotes it.
        edit->setText(replacement);
        const QLineEdit *edits[] = {PDFFramePosXEdit, PDFFramePosYEdit, PDFFrameWidthEdit, PDFFrameHeightEdit};
        // An edit that is not among the four would give 4, and the remainder turns that into 0, so
        // the index stays inside FrameLabels.
        const int label = int(std::find(std::begin(edits), std::end(edits), edit) - std::begin(edits)) % 4;
        ShowInfo(T(89441).arg(bad, replacement), FrameLabels[label]->text());
    }
    LoadPlacementFrame();
}

void TPartListPanel::PDFAdjustLockDistanceEditExit()
{
    if (!PDFTools)
        return;
    std::int32_t v = 0;
    // A distance must not be negative. Rejected input leaves SnapGap alone, and the message names
    // the value that stays in force.
    if (ParseFrameMillimetres(PDFAdjustLockDistanceEdit->text(), v) && v >= 0)
        PDFTools->SnapGap = v;
    else
        ShowInfo(T(89441).arg(PDFAdjustLockDistanceEdit->text(), LengthText(PDFTools->SnapGap, MillimetreUnit())),
                 GapLabel->text());
    // Runs in both cases, so the edit ends up with the stored value in the usual notation.
    PDFAdjustLockDistanceEdit->setText(LengthText(PDFTools->SnapGap, MillimetreUnit()));
}

void TPartListPanel::CopyCellToClipboard(int row, int col)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Emptied first, so after a call without a valid cell the clipboard is empty instead of
    // keeping its old content.
    clipboard->clear();
    if (row >= 0 && col >= 0 && row < m_model->rowCount() && col < m_model->columnCount())
        clipboard->setText(m_model->index(row, col).data().toString());
}

void TPartListPanel::EditPosition(int row)
{
    if (!CurrentJob || row < 0 || row >= m_model->rowCount())
        return;
    // Both texts are copied out of the model, because the refresh below replaces the model while
    // they are still needed.
    const QString p = m_model->index(row, 2).data().toString(), f = m_model->index(row, 4).data().toString();
    if (f.isEmpty())
        return;
    // A row with the position "SET" is found through an open entry with its file; other rows are
    // found through position and file together.
    const int entry = p == QLatin1String("SET") ? CurrentJob->IndexOfOpenPDFFile(f)
                                                : ResolvePartListRow(*CurrentJob, p, f);
    if (entry < 0)
        return;
    TPDFPosPropertyDlg dialog(this);
    // The dialog edits a copy, so cancelling it leaves the job untouched.
    dialog.Entry = CurrentJob->PDFPartList[std::size_t(entry)];
    if (dialog.Execute()) {
        // The old state is copied before SetPDFEntry overwrites it, since placed objects are
        // matched up from the old entry to the new one.
        const TPDFListEntry old = CurrentJob->PDFPartList[std::size_t(entry)];
        if (dialog.AdjustPlacedObjects)
            UpdateLinkedPDFData(old, dialog.Entry);
        CurrentJob->SetPDFEntry(entry, dialog.Entry);
        RefreshPartList();
        m_form.RepaintSurface();
    }
    // Done after a cancelled dialog too, so the preview filter follows the row that was opened.
    if (PDFTools)
        PDFTools->PdfPreviewFilterName = PDFSelectedFilePreviewCheckBox->isChecked() ? p : QString();
}

void TPartListPanel::RotateMarkedPDFObjects(int step)
{
    if (!CurrentJob || !PDFTools)
        return;
    TBMJob &job = *CurrentJob;
    // Starts at 1, so the object at index 0 is not touched even when it is marked.
    for (int i = 1; i < job.Count(); ++i) {
        TBMObject &o = job[i];
        if (!o.Marked || o.FontType != FontKind::PdfPage)
            continue;
        // Rotations run from 1 to 4 and wrap at both ends: 4 + 1 = 5 becomes 1, and 1 - 1 = 0
        // becomes 4.
        int r = o.PDFData.Rotation + step;
        if (r < 1)
            r = 4;
        if (r > 4)
            r = 1;
        o.PDFData.Rotation = std::uint8_t(r);
        // ApplyPDFPageSize takes no argument, so the object has to be named in the tools first,
        // and the new rotation has to be stored before that call.
        PDFTools->CurrentPDFObject = &o;
        PDFTools->ApplyPDFPageSize();
    }
    m_form.RepaintSurface();
}

void TPartListPanel::QuickPrintLudexPDFSpeedButtonClick()
{
    if (!CurrentJob)
        return;
    // The mode is set before the click, because the click starts the output. If the button is not
    // found, the mode stays changed and nothing is printed.
    CurrentJob->OutputMode = OutputMode::Pdf;
    if (auto *print = qobject_cast<QAbstractButton *>(m_form.Component(QStringLiteral("PrintOutputButton"))))
        print->click();
}

namespace {

// Marks drags of list rows; the handlers for the main window and the surface ignore data without
// this format.
const QString kRowMime = QStringLiteral("application/x-ludex-part-list-row");

TPartListPlacing Placing()
{
    // Reads PDFTools without a test, so callers check it beforehand. It is called anew for each
    // copy because the current page moves on while many are being placed.
    TPartListPlacing how;
    how.SideBinding = PDFTools->SideBinding;
    how.ShowPositionNo = PDFTools->ShowPositionNo;
    how.ScaleToPage = PDFTools->ScaleToPage;
    how.CurrentPage = JobPages().CurrentPage;
    how.Frame = PDFTools->NextPlacement;
    return how;
}

void AfterPlacing(TForm1 &form)
{
    // Leaving the drag tool here is also the sign for StartRowDrag that the drop was handled, so
    // that it does not end the drag a second time.
    form.SetToolInUse(0);
    form.setFocus();
    if (form.Zeichenflaeche())
        form.Zeichenflaeche()->setCursor(Qt::CrossCursor);
    if (FileCommands && FileCommands->Window.ReloadObjectProperties)
        FileCommands->Window.ReloadObjectProperties();
    form.RepaintSurface();
}

// The outline of the dragged frame over the drawing surface.
class DragFrameOverlay : public QWidget {
public:
    explicit DragFrameOverlay(QWidget *surface) : QWidget(surface)
    {
        setObjectName(QStringLiteral("PartListDragFrame"));
        // The overlay covers the whole surface, so mouse events have to pass through it to the
        // surface below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }
    QRect Frame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(QPen(Qt::blue, 1));
        p.setBrush(Qt::NoBrush);
        // Without fill, a one-pixel pen draws one pixel beyond the rectangle's width and height.
        // The adjustment makes a frame of 100 x 50 cover exactly 100 x 50 pixels.
        p.drawRect(Frame.adjusted(0, 0, -1, -1));
    }
};

} // namespace

QMimeData *TPartListPanel::RowMimeData(int row) const
{
    auto *data = new QMimeData;
    const QString p = m_model->index(row, 2).data().toString(), f = m_model->index(row, 4).data().toString();
    // Three lines of text: the source name, the position and the file name. The drop handler takes
    // the data apart at the line breaks and insists on three parts.
    data->setData(kRowMime, QStringList{QStringLiteral("ObjectList"), p, f}.join(u'\n').toUtf8());
    return data;
}

bool TPartListPanel::ObjectListMouseDown(int row)
{
    // Decides whether a row can be dragged and prepares the drag: it switches the tool, finds the
    // page size and resets the frame and snap state. False means that no drag starts, yet the
    // preview filter has by then been set to the row all the same.
    if (!CurrentJob || !PDFTools || row < 0 || row >= m_model->rowCount())
        return false;
    const QString p = m_model->index(row, 2).data().toString(), f = m_model->index(row, 4).data().toString();
    PDFTools->PdfPreviewFilterName = PDFSelectedFilePreviewCheckBox->isChecked() ? p : QString();
    if (PDFSelectedFilePreviewCheckBox->isChecked())
        m_form.RepaintSurface();
    if (f.isEmpty() || f == QLatin1String("-"))
        return false;
    const int entry = DroppedPartListEntry(*CurrentJob, p, f);
    // Entries that are already placed as often as required cannot be dragged again.
    if (entry < 0 || CurrentJob->PDFEntryComplete(entry))
        return false;
    const TPDFListEntry &e = CurrentJob->PDFPartList[std::size_t(entry)];
    m_form.SetToolInUse(Tool::PartListDrag);
    std::int32_t page = 1;
    // The page number is the part of the position after "#". For "A#3" the text "3" is parsed;
    // without "#", or with a number that is unreadable or below 1, page 1 is taken.
    const int hash = p.indexOf(u'#');
    if (hash < 0 || !ParseHashNumber(p.mid(hash + 1), page) || page < 1)
        page = 1;
    // Zeroed first, so the size of an earlier drag cannot remain if none is found for this file.
    DragPageWidth = DragPageHeight = 0;
    PDFTools->GetPDFPageSize(e.FilePath, DragPageWidth, DragPageHeight, page);
    // The value -1 means that there is no earlier point yet; the first move over the surface then
    // takes its own point as the last one.
    DragLastX = DragLastY = -1;
    // Page sizes are multiplied by 100 and rounded to get model units, so a width of 210 becomes
    // 21000, which is then turned into screen pixels.
    DragFrameWidthPx = ModelToPixels(std::int32_t(std::nearbyint(DragPageWidth * 100)));
    DragFrameHeightPx = ModelToPixels(std::int32_t(std::nearbyint(DragPageHeight * 100)));
    PDFTools->ResetSnap();
    return true;
}

void TPartListPanel::StartRowDrag(int row)
{
    if (!ObjectListMouseDown(row))
        return;
    auto *drag = new QDrag(ObjectList);
    drag->setMimeData(RowMimeData(row));
    // Returns only when the drag is over, and the drop handler has run inside this call by then.
    // The row is passed on as text made beforehand, since the drop rebuilds the table.
    drag->exec(Qt::CopyAction);
    // A drag let go elsewhere places nothing.
    if (m_form.ToolInUse() == Tool::PartListDrag)
        EndDrag();
}

void TPartListPanel::EndDrag()
{
    if (m_overlay)
        m_overlay->hide();
    // Tested so that a tool chosen by other means is not switched off.
    if (m_form.ToolInUse() == Tool::PartListDrag)
        m_form.SetToolInUse(0);
}

QRect TPartListPanel::DragFrameRect() const
{
    auto *overlay = static_cast<DragFrameOverlay *>(m_overlay);
    // An empty rectangle means that no frame is visible at the moment.
    return overlay && overlay->isVisible() ? overlay->Frame : QRect();
}

void TPartListPanel::ShowDragFrame(QPoint centre)
{
    TDrawingSurfaceWidget *surface = m_form.Zeichenflaeche();
    if (!surface)
        return;
    // Made at the first move and then reused; as a child of the surface it is also deleted with
    // it.
    if (!m_overlay)
        m_overlay = new DragFrameOverlay(surface);
    auto *overlay = static_cast<DragFrameOverlay *>(m_overlay);
    overlay->setGeometry(surface->rect());
    // The given point is the middle: for 300, 200 and a frame of 100 x 50 the top left corner is
    // 250, 175.
    overlay->Frame = QRect(centre.x() - DragFrameWidthPx / 2, centre.y() - DragFrameHeightPx / 2, DragFrameWidthPx,
                           DragFrameHeightPx);
    overlay->show();
    overlay->raise();
    overlay->update();
}

bool TPartListPanel::ZeichenflaecheDragOver(QPoint point, const QMimeData *data)
{
    if (!data || !data->hasFormat(kRowMime) || !CurrentJob || !PDFTools)
        return false;
    // True tells the caller to accept the move, false to refuse it.
    if (!data->data(kRowMime).startsWith("ObjectList"))
        return true; // from the text list: accepted, places nothing
    if (DragLastX == -1 || DragLastY == -1) {
        DragLastX = point.x();
        DragLastY = point.y();
    }
    std::int32_t x = point.x(), y = point.y();
    if (PDFTools->SnapEnabled) {
        // Objects snap to those of the page the copy will belong to.
        const int page = PDFTools->SideBinding ? JobPages().CurrentPage : 0;
        PDFTools->SnapDragFrame(x, y, DragLastX, DragLastY, DragFrameWidthPx, DragFrameHeightPx,
                                std::int32_t(std::nearbyint(DragPageWidth * 100)),
                                std::int32_t(std::nearbyint(DragPageHeight * 100)), page, ScreenFactors);
    }
    ShowDragFrame(QPoint(x, y));
    // The point after snapping is stored, not the mouse's own, so the next move is compared with
    // the place where the frame really stood.
    DragLastX = x;
    DragLastY = y;
    return true;
}

void TPartListPanel::ZeichenflaecheDragLeave()
{
    if (m_overlay)
        m_overlay->hide();
}

void TPartListPanel::ZeichenflaecheDragDrop(QPoint point, const QMimeData *data)
{
    if (!data || !data->hasFormat(kRowMime) || !CurrentJob || !PDFTools)
        return;
    // Old marks go first, so that marks left from before do not mix with the new copy.
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
    const QStringList parts = QString::fromUtf8(data->data(kRowMime)).split(u'\n');
    if (parts.size() == 3 && parts[0] == QLatin1String("ObjectList")) {
        // Looked up again from the dragged texts instead of an index kept since the start of the
        // drag, so a changed list yields the right entry or none.
        const int entry = DroppedPartListEntry(*CurrentJob, parts[1], parts[2]);
        if (entry >= 0) {
            std::int32_t left = 0, top = 0;
            if (PDFTools->SnapEnabled) {
                // The frame where the last move left it.
                ZeichenflaecheDragOver(point, data);
                left = DragFrameLeft;
                top = DragFrameTop;
            } else {
                // From the mouse to the top left corner, without the origin of the view: a point
                // at 300, a frame 100 wide and an origin of 20 give 300 - 50 - 20 = 230 pixels,
                // converted to model units.
                left = PixelsToModel(point.x() - DragFrameWidthPx / 2 - ScreenFactors.OriginX);
                top = PixelsToModel(point.y() - DragFrameHeightPx / 2 - ScreenFactors.OriginY);
            }
            // Has to come before Placing, which copies NextPlacement into the placing settings.
            LoadPlacementFrame();
            PlacePartListCopy(*PDFTools, *CurrentJob, entry, left, top, Placing());
            // The undo state is saved after the copy has been placed, and not at all if no entry
            // was found.
            if (ObjectSelection)
                ObjectSelection->SaveUndo();
        }
    }
    if (m_overlay)
        m_overlay->hide();
    // Reached whether or not something was placed, so the tool and cursor are reset in both cases.
    AfterPlacing(m_form);
    RefreshPartList();
    if (PDFPagePreviewCheckBox->isChecked())
        DrawPageThumbnail(JobPages().CurrentPage);
}

void TPartListPanel::PasteAllPDFFromOLToPageButtonClick()
{
    if (!CurrentJob || !PDFTools || CurrentJob->PDFPartList.empty() || JobPages().PartListBusy)
        return;
    TBMJob &job = *CurrentJob;
    TJobPages &pages = JobPages();
    if (ObjectSelection)
        ObjectSelection->UnmarkAll();
    LoadPlacementFrame();
    const bool sideBinding = PDFTools->SideBinding;
    bool appended = false;
    // More than two rows means that the job already has several pages, so a fresh row is added for
    // the first copy. With row 0 and a single page, that page is used as it is.
    if (TextList().RowCount() > 2) {
        InsertTextListRow(TextList().RowCount());
        appended = true;
    }
    // Each copy goes on the page of the last row, which then takes its file
    // name: on a job with pages the first one goes on the row just appended,
    // not on page 1, so the copies follow the pages without a gap.
    pages.CurrentPage = std::max(TextList().RowCount() - 1, 1);
    // The table is not refreshed until the loop has ended, so its row numbers stay valid although
    // the job changes underneath.
    const int rows = m_model->rowCount();
    for (int r = 0; r < rows; ++r) {
        const QString p = m_model->index(r, 2).data().toString(), f = m_model->index(r, 4).data().toString();
        for (;;) {
            // Looked up in each round, because every copy placed changes the counts by which the
            // open entry is found. The loop ends when no entry is left or the entry has its full
            // number.
            const int entry = DroppedPartListEntry(job, p, f);
            if (entry < 0 || job.PDFEntryComplete(entry))
                break;
            const std::uint16_t placedBefore = job.PDFPartList[std::size_t(entry)].PlacedCount;
            PlacePartListCopy(*PDFTools, job, entry, 0, 0, Placing());
            // Each bound copy fills the last page, and a new row is added for the next one.
            // Starting with one page, two copies go on pages 1 and 2 and leave an empty page 3,
            // which is deleted after the loop.
            if (sideBinding) {
                SetTextListCell(1, TextList().RowCount() - 1, f);
                InsertTextListRow(TextList().RowCount());
                appended = true;
                pages.CurrentPage = TextList().RowCount() - 1;
            }
            // A count that another entry took would never complete this one.
            if (job.PDFPartList[std::size_t(entry)].PlacedCount == placedBefore)
                break;
        }
    }
    if (appended)
        DeleteTextListRow(TextList().RowCount() - 1);
    pages.CurrentPage = 1;
    GoToPage(m_form, 1);
    if (FileCommands && FileCommands->Window.RefreshTextList)
        FileCommands->Window.RefreshTextList();
    AfterPlacing(m_form);
    // Rebuilt before the table: the refresh that follows then finds the right number of thumbnails
    // and redraws just the current one.
    RefreshPagePreviews();
    RefreshPartList();
}

void TPartListPanel::RemoveAllPDFFromPageButtonClick()
{
    if (!CurrentJob || !PDFTools || JobPages().PartListBusy)
        return;
    if (!AskYesNo(T(89440), RemoveAllPDFFromPageButton->text(), MessageButton::No))
        return;
    // Objects of every page (0) go too: a paste without page binding made them.
    for (int page = 0; page < TextList().RowCount(); ++page)
        PDFTools->DeletePageObjects(page, false);
    ResetTextList(true, TextList());
    ResetTextList(true, TLSaveList());
    if (FileCommands && FileCommands->Window.RefreshTextList)
        FileCommands->Window.RefreshTextList();
    RefreshPartList();
    GoToPage(m_form, 1);
    RefreshPagePreviews();
    m_form.RepaintSurface();
}

void TPartListPanel::LoadPDFSetSpeedButtonClick()
{
    if (!CurrentJob || !ProgramOptions || !FileCommands)
        return;
    TJobPages &pages = JobPages();
    // From here on, refreshes, page clicks and other commands of the panel that test this flag do
    // nothing, so they cannot touch a job that is being opened or compared.
    pages.PartListBusy = true;
    // Cleared first, so that a true value after the call can only come from this opening and not
    // from an earlier one.
    FileCommands->JobOpenConfirmed = false;
    FileCommands->OpenTBXItemClick();
    const QString folder = ProgramOptions->DirPartsList;
    if (!QDir(folder).exists()) {
        ShowError(T(89438), T(89439));
    } else if (FileCommands->JobOpenConfirmed && CurrentJob && !CurrentJob->PDFSetName.isEmpty()) {
        TPDFListTools &tools = Tools();
        tools.FindVersions(folder, CurrentJob->PDFSetName);
        if (tools.VersionCount() == 0) {
            // Without a stored list version for this set there is nothing to compare with. If
            // versions exist, the dialog appears only when the job's list date is not the current
            // one.
            ShowInfo(T(45020), T(45021));
        } else if (!tools.IsPartListCurrent(CurrentJob->PDFSetName, CurrentJob->PartListDate)) {
            TComparePLVersionDlg dialog(tools, this);
            if (dialog.Execute(*CurrentJob, folder)) {
                tools.ApplyComparison(*CurrentJob);
                int zero = 0;
                // Entries whose quantity is zero after the comparison are removed only if the user
                // asked for it and there is at least one.
                if (dialog.DeleteUnused && CurrentJob->FindZeroQuantityPDFEntry(zero))
                    CurrentJob->DeleteZeroQuantityPDFEntries();
            }
        }
    }
    // Must be cleared before RefreshPartList, which otherwise returns without doing anything.
    pages.PartListBusy = false;
    m_form.RepaintSurface();
    RefreshPartList();
}

void TPartListPanel::SavePDFSetSpeedButtonClick()
{
    if (!CurrentJob || !ProgramOptions)
        return;
    TPDFSetSaveDlg dialog(this);
    dialog.Folder = ProgramOptions->DirJobs;
    dialog.Designation = CurrentJob->PartListName;
    // A job that already belongs to a set proposes its own name and version; for other jobs the
    // dialog's own values stay.
    if (!CurrentJob->PDFSetName.isEmpty())
        dialog.SetName = CurrentJob->PDFSetName;
    if (!CurrentJob->PDFSetVersion.isEmpty())
        dialog.Version = CurrentJob->PDFSetVersion;
    if (!dialog.Execute())
        return;
    QString error;
    const bool backup = ProgramOptions->SaveBackup;
    // SaveSignSet does the saving through the function passed in, whose result tells it whether
    // the file was written.
    const SignSetSaveResult result = SaveSignSet(
        *CurrentJob, dialog.Folder, dialog.Designation, dialog.SetName, dialog.Version,
        [backup](TBMJob &job) {
            QString why;
            // The connected service is preferred. It gives no reason through "why", so in that
            // case no message is shown here; only the direct call can fill it.
            const bool saved = FileCommands && FileCommands->Services.SaveToFile
                                   ? FileCommands->Services.SaveToFile(job, QString())
                                   : SaveToFile(job, QString(), &why);
            if (!saved) {
                if (!why.isEmpty())
                    ShowError(why);
                return false;
            }
            // The backup is made after a successful save, so a failed one leads to no backup.
            if (backup)
                SaveBackup(job);
            return true;
        },
        &error);
    // These two results come with a text for the user: an existing set is reported as information,
    // a bad name as an error.
    if (result == SignSetSaveResult::Exists)
        ShowInfo(error, T(45023));
    else if (result == SignSetSaveResult::BadName)
        ShowError(error, T(45023));
    if (result == SignSetSaveResult::Saved && FileCommands && FileCommands->Window.ShowFileName)
        FileCommands->Window.ShowFileName(CurrentJob->FileName);
}

bool TPartListPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The filter serves two objects. In the table's viewport it detects the start of a drag, and
    // on the main window it follows the drag and the drop.
    if (watched == ObjectList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_pressPoint = mouse->position().toPoint();
                // A press beside the rows gives -1, and the move handler then starts nothing. The
                // event is passed on, so the view still selects the row.
                m_pressRow = ObjectList->indexAt(m_pressPoint).row();
            }
        } else if (event->type() == QEvent::MouseMove) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // The drag starts only after the mouse has moved by the system's drag distance, so a
            // slightly shaky click stays a click.
            if ((mouse->buttons() & Qt::LeftButton) && m_pressRow >= 0
                && (mouse->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
                const int row = m_pressRow;
                // Reset before the call, because the drag runs an event loop of its own and
                // further moves must not start a second drag.
                m_pressRow = -1;
                StartRowDrag(row);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressRow = -1;
        }
        return false;
    }
    // Drags over the main window: those of the grid end on the drawing surface.
    auto *form = static_cast<QWidget *>(&m_form);
    if (watched != form)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (!drag->mimeData()->hasFormat(kRowMime))
            return false;
        TDrawingSurfaceWidget *surface = m_form.Zeichenflaeche();
        // The events come in the main window's coordinates, while the frame and the snapping work
        // in those of the surface.
        const QPoint at = surface ? surface->mapFrom(form, drag->position().toPoint()) : QPoint();
        if (event->type() == QEvent::DragEnter) {
            // Qt sends no further moves to a target that refuses the enter event, so it is
            // accepted even while the mouse is not yet over the surface.
            drag->acceptProposedAction(); // moves follow; they decide
        } else if (surface && surface->rect().contains(at) && ZeichenflaecheDragOver(at, drag->mimeData())) {
            drag->acceptProposedAction();
        } else {
            // Outside the surface the frame is hidden and the move refused, but the drag goes on
            // and can return.
            ZeichenflaecheDragLeave();
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave: ZeichenflaecheDragLeave(); return false;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasFormat(kRowMime))
            return false;
        TDrawingSurfaceWidget *surface = m_form.Zeichenflaeche();
        const QPoint at = surface ? surface->mapFrom(form, drop->position().toPoint()) : QPoint();
        drop->acceptProposedAction();
        // A drop beside the surface is consumed but places nothing; StartRowDrag then finds the
        // drag tool still set and ends the drag itself.
        if (surface && surface->rect().contains(at))
            ZeichenflaecheDragDrop(at, drop->mimeData());
        return true;
    }
    default: return false;
    }
}

namespace {

// Page thumbnails asked for while the panel was not made yet: drawn when it is.
constexpr char kPreviewsPending[] = "lxPartListPreviewsPending";

TPartListPanel *MadePanel(const TForm1 &form)
{
    // Finds the panel under the name it is registered with in PartListPanel; the two names have to
    // agree, or a second panel would be made.
    return qobject_cast<TPartListPanel *>(form.Component(QStringLiteral("ObjectListTabPanel")));
}

} // namespace

TPartListPanel *PartListPanel(TForm1 &form)
{
    if (TPartListPanel *made = MadePanel(form))
        return made;
    auto *page = qobject_cast<QWidget *>(form.Component(QStringLiteral("ObjectListTabSheet")));
    // Without the tab page there is no place for a panel, so callers have to be ready for null.
    if (!page)
        return nullptr;
    auto *panel = new TPartListPanel(form, page);
    auto *layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    // From here on MadePanel finds this panel, and later calls return it instead of making
    // another.
    form.AddComponent(QStringLiteral("ObjectListTabPanel"), panel);
    // The texts follow the language.
    auto translation = std::make_shared<TranslationStepRegistration>(
        LanguagePropertyDialog(), TranslationSlot::MainWindow, [panel] {
            panel->Translate();
            panel->RefreshPartList();
        });
    // The connection holds the registration and keeps it alive as long as the panel lives. When
    // the panel is destroyed the registration goes with it, so a change of language does not call
    // a deleted panel.
    QObject::connect(panel, &QObject::destroyed, panel, [translation]() mutable { translation.reset(); });
    // Lets the panel's eventFilter see drags over the main window; accepting drops there is
    // switched on in InstallPartListPanel.
    form.installEventFilter(panel);
    panel->Translate();
    panel->RefreshPartList();
    if (form.property(kPreviewsPending).toBool()) {
        // Cleared before drawing, so the request is carried out once.
        form.setProperty(kPreviewsPending, false);
        panel->RefreshPagePreviews();
    }
    return panel;
}

// The panel is made when its tab is first opened or something needs it;
// until then a job without a part list has nothing to show there.
void InstallPartListPanel(TForm1 &form)
{
    auto *page = qobject_cast<QWidget *>(form.Component(QStringLiteral("ObjectListTabSheet")));
    if (!page)
        return;
    // A widget receives drag events only with this set, and the panel's event filter depends on
    // them.
    form.setAcceptDrops(true);
    if (auto *tabs = qobject_cast<QTabWidget *>(form.Component(QStringLiteral("ListPageControl")))) {
        QObject::connect(tabs, &QTabWidget::currentChanged, page, [&form, page, tabs] {
            if (tabs->currentWidget() != page)
                return;
            TPartListPanel *panel = PartListPanel(form);
            // Follows the making of the panel, so on the first opening of the tab the list is
            // filled twice: once when made and once here.
            panel->ArrangePartListPanel();
            panel->RefreshPartList();
        });
    }
    // A part list refreshed while the panel is not made: made then, as
    // drawing its rows fills the job's missing previews.
    const auto needed = [&form]() -> TPartListPanel * {
        if (TPartListPanel *made = MadePanel(form))
            return made;
        // Makes the panel only for a job with part list entries; without a panel or entries the
        // hooks below get null.
        return CurrentJob && !CurrentJob->PDFPartList.empty() ? PartListPanel(form) : nullptr;
    };
    if (FileCommands) {
        FileCommands->Window.RefreshPartList = [needed] {
            if (TPartListPanel *panel = needed())
                panel->RefreshPartList();
        };
        FileCommands->Window.RefreshPagePreviews = [&form, needed] {
            if (TPartListPanel *panel = needed())
                panel->RefreshPagePreviews();
            else
                form.setProperty(kPreviewsPending, true);
        };
    }
}

} // namespace lx
