#include "shell/part_list_panel_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/part_list_dialogs_dialog.h"
#include "pdf/page_thumbnails.h"
#include "pdf/part_list_rows.h"
#include "pdf/pdf_renderer.h"
#include "platform/notifier.h"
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

constexpr int kEntryRole = Qt::UserRole + 1;
constexpr int kPreviewHeight = 120; // pixels kept per preview
constexpr int kThumbnailSize = 120;  // the plate fits this square

QString T(int number) { return LanguagePropertyDialog().GetText(number); }

QToolButton *Tool(const char *name, const char *icon)
{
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
        const QAbstractItemModel *m = index.model();
        const int col = index.column();
        if (col == 0) {
            const bool done = index.data().toString() == QLatin1String("1");
            const bool file = !m->index(index.row(), 4).data().toString().isEmpty();
            painter->fillRect(option.rect, done ? option.palette.base().color()
                                                : file ? QColor(Qt::red) : QColor(Qt::yellow));
            return;
        }
        if (col == 6) {
            const bool changed = index.data().toString() != QLatin1String("0");
            painter->fillRect(option.rect, changed ? QColor(255, 140, 0) : option.palette.base().color());
            return;
        }
        if (col == 3) {
            const int entry = index.data(kEntryRole).toInt();
            if (!CurrentJob || entry < 0 || !CurrentJob->HasPDFPreview(entry)) {
                painter->fillRect(option.rect, option.palette.button().color());
                return;
            }
            const QImage &image = CurrentJob->PDFPartList[std::size_t(entry)].Preview;
            const double scale = std::min(double(option.rect.width()) / image.width(),
                                          double(option.rect.height()) / image.height());
            const QSize size(int(image.width() * scale), int(image.height() * scale));
            QRect target(QPoint(0, 0), size);
            target.moveCenter(option.rect.center());
            painter->drawImage(target, image);
            return;
        }
        QStyleOptionViewItem centred(option);
        centred.displayAlignment = Qt::AlignCenter;
        QStyledItemDelegate::paint(painter, centred, index);
    }
};

TPDFListTools &Tools()
{
    if (!PDFListTools)
        PDFListTools = std::make_unique<TPDFListTools>();
    return *PDFListTools;
}

} // namespace

TPartListPanel::TPartListPanel(TForm1 &form, QWidget *parent)
    : QWidget(parent), SetLabel(new QLabel), ImportPDFExcelSetSpeedButton(Tool("ImportPDFExcelSetSpeedButton", "document-import")),
      DeleteRowFromPDFListSpeedButton(Tool("DeleteRowFromPDFListSpeedButton", "edit-table-delete-row")),
      DeletePDFListSpeedButton(Tool("DeletePDFListSpeedButton", "edit-delete")),
      RefreshListButton(Tool("RefreshListButton", "view-refresh")),
      ChangePLGlobalDataButton(Tool("ChangePLGlobalDataButton", "document-edit")), TabSortModeComboBox(new QComboBox),
      NoOfOLObjectsLabel(new QLabel), TotalNoOfPDFObjectsLabel(new QLabel), ObjectList(new QTableView),
      PDFPagePreviewCheckBox(new QCheckBox), PDFPagePreview(new QListWidget), m_form(form), m_model(new QStandardItemModel(0, 7, this))
{
    setObjectName(QStringLiteral("ObjectListTabPanel"));
    SetLabel->setObjectName(QStringLiteral("SetLabel"));
    TabSortModeComboBox->setObjectName(QStringLiteral("TabSortModeComboBox"));
    NoOfOLObjectsLabel->setObjectName(QStringLiteral("NoOfOLObjectsLabel"));
    TotalNoOfPDFObjectsLabel->setObjectName(QStringLiteral("TotalNoOfPDFObjectsLabel"));
    ObjectList->setObjectName(QStringLiteral("ObjectList"));
    ObjectList->setModel(m_model);
    ObjectList->setItemDelegate(new PartListDelegate(ObjectList));
    ObjectList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ObjectList->setSelectionMode(QAbstractItemView::SingleSelection);
    ObjectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ObjectList->verticalHeader()->hide();
    ObjectList->horizontalHeader()->hide();
    ObjectList->verticalHeader()->setDefaultSectionSize(50);
    ObjectList->setFont(QFont(QStringLiteral("Arial Narrow")));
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

    auto *tools = new QHBoxLayout;
    for (QToolButton *b : {ImportPDFExcelSetSpeedButton, ChangePLGlobalDataButton, RefreshListButton,
                           DeleteRowFromPDFListSpeedButton, DeletePDFListSpeedButton})
        tools->addWidget(b);
    tools->addStretch(1);
    auto *sums = new QHBoxLayout;
    sums->addWidget(TabSortModeComboBox);
    sums->addWidget(NoOfOLObjectsLabel);
    sums->addWidget(TotalNoOfPDFObjectsLabel);
    sums->addStretch(1);
    sums->addWidget(PDFPagePreviewCheckBox);
    auto *lists = new QHBoxLayout;
    lists->addWidget(ObjectList, 1);
    lists->addWidget(PDFPagePreview);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SetLabel);
    layout->addLayout(tools);
    layout->addLayout(sums);
    layout->addLayout(lists, 1);

    connect(ImportPDFExcelSetSpeedButton, &QToolButton::clicked, this, [this] { ImportPDFExcelSetSpeedButtonClick(); });
    connect(DeleteRowFromPDFListSpeedButton, &QToolButton::clicked, this,
            [this] { DeleteRowFromPDFListSpeedButtonClick(); });
    connect(DeletePDFListSpeedButton, &QToolButton::clicked, this, [this] { DeletePDFListSpeedButtonClick(); });
    connect(RefreshListButton, &QToolButton::clicked, this, [this] { RefreshPartList(); });
    connect(ChangePLGlobalDataButton, &QToolButton::clicked, this, [this] { ChangePLGlobalDataButtonClick(); });
    connect(TabSortModeComboBox, &QComboBox::currentIndexChanged, this,
            [this](int index) { TabSortModeComboBoxChange(index); });
    connect(PDFPagePreviewCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            RefreshPagePreviews();
        else
            ClearPagePreviews();
    });
    connect(PDFPagePreview, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { PDFPagePreviewClick(PDFPagePreview->row(item)); });
    Translate();
}

void TPartListPanel::Translate()
{
    ImportPDFExcelSetSpeedButton->setText(T(88745));
    ChangePLGlobalDataButton->setText(T(88746));
    RefreshListButton->setText(T(88747));
    DeleteRowFromPDFListSpeedButton->setText(T(88748));
    DeletePDFListSpeedButton->setText(T(88749));
    const QSignalBlocker block(TabSortModeComboBox);
    const QStringList modes = {T(88736), T(88737), T(88738)};
    for (int i = 0; i < 3; ++i)
        TabSortModeComboBox->setItemText(i, modes[i]);
    PDFPagePreviewCheckBox->setText(T(89840));
    PDFPagePreview->setToolTip(T(89840));
    for (int i = 0; i < PDFPagePreview->count(); ++i)
        PDFPagePreview->item(i)->setText(T(89841).arg(i + 1));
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
    if (!item) {
        item = new QListWidgetItem(T(89841).arg(page));
        PDFPagePreview->addItem(item);
    }
    item->setIcon(QIcon(QPixmap::fromImage(image)));
}

void TPartListPanel::RefreshPagePreviews()
{
    const QSignalBlocker block(PDFPagePreview);
    PDFPagePreview->clear();
    if (!CurrentJob || !PDFPagePreviewCheckBox->isChecked())
        return;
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
    for (int i = 0; i < int(job.PDFPartList.size()); ++i) {
        const TPDFListEntry &e = job.PDFPartList[std::size_t(i)];
        if (!e.PreviewDirty || !QFileInfo::exists(e.FilePath))
            continue;
        const QImage page = RenderPdfPage(e.FilePath, std::max(e.SubNumber, 1), 96);
        if (!page.isNull())
            job.SetPDFPreview(i, page.scaledToHeight(std::min(kPreviewHeight, page.height()), Qt::SmoothTransformation));
    }
}

void TPartListPanel::RefreshPartList()
{
    TJobPages &pages = JobPages();
    if (pages.PartListBusy || !CurrentJob || !ProgramOptions)
        return;
    pages.PartListRefreshing = true;
    const int selected = ObjectList->currentIndex().row();
    CreatePartListPreviews();
    TBMJob &job = *CurrentJob;
    TPDFOptions &o = ProgramOptions->PdfOptions;
    const TPartListFill fill = FillPartListRows(job, o.TABSORTMODE);
    if (fill.FellBack) {
        ShowInfo(T(45000), T(45001));
        o.TABSORTMODE = 1;
    }
    {
        const QSignalBlocker block(TabSortModeComboBox);
        TabSortModeComboBox->setCurrentIndex(fill.SortMode - 1);
    }
    QFont font = ObjectList->font();
    font.setPointSize(std::max<int>(o.OLFONTSIZE, 6));
    ObjectList->setFont(font);
    m_model->removeRows(0, m_model->rowCount());
    for (const TPartListRow &row : fill.Rows) {
        QList<QStandardItem *> items;
        for (const QString &text : {row.Done, row.Counts, row.Position, QString(), row.FileName, row.Text, row.ChangeKind})
            items << new QStandardItem(text);
        items[3]->setData(row.Entry, kEntryRole);
        m_model->appendRow(items);
    }
    const int widths[] = {o.OLCOLWIDTH[0], o.OLCOLWIDTH[1], o.OLCOLWIDTH[2], o.OLCOLWIDTH[3],
                          o.OLCOLWIDTH[4], o.OLCOLWIDTH[5], o.OLCOLWIDTH[6]};
    for (int c = 0; c < 7; ++c)
        ObjectList->setColumnWidth(c, std::max(widths[c], 5));
    // Before the language is read the patterns are empty; its step fills them.
    if (!T(88739).isEmpty()) {
        SetLabel->setText(T(88739).arg(job.PartListName, job.PartListDate));
        NoOfOLObjectsLabel->setText(T(88743).arg(job.PDFEntryCount()));
        TotalNoOfPDFObjectsLabel->setText(T(88744).arg(job.TotalPDFQuantity()));
    }
    if (selected >= 0 && selected < m_model->rowCount())
        ObjectList->selectRow(selected);
    // Placing and removing positions changes the current page only.
    if (PDFPagePreviewCheckBox->isChecked()) {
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
    if (!Tools().ImportPartListToJob(*CurrentJob, answer.FileName, &error)) {
        ShowError(error, ImportPDFExcelSetSpeedButton->text());
        return;
    }
    while (TextList().ColCount() < 3)
        AppendTextListColumn();
    SetTextListCell(1, 1, CurrentJob->PartListName);
    SetTextListCell(2, 1, CurrentJob->PartListDate);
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
    const TPartListFill fill = FillPartListRows(*CurrentJob, ProgramOptions->PdfOptions.TABSORTMODE);
    if (r < 0 || r >= int(fill.Rows.size()))
        return;
    QString error;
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
    if (!AskYesNo(T(88701), DeletePDFListSpeedButton->text(), MessageButton::No))
        return;
    CurrentJob->ClearPDFList();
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
    if (JobPages().PartListRefreshing || !ProgramOptions || index < 0)
        return;
    ProgramOptions->PdfOptions.TABSORTMODE = std::uint8_t(index + 1);
    RefreshPartList();
}

TPartListPanel *PartListPanel(const TForm1 &form)
{
    return qobject_cast<TPartListPanel *>(form.Component(QStringLiteral("ObjectListTabPanel")));
}

void InstallPartListPanel(TForm1 &form)
{
    auto *page = qobject_cast<QWidget *>(form.Component(QStringLiteral("ObjectListTabSheet")));
    if (!page)
        return;
    auto *panel = new TPartListPanel(form, page);
    auto *layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    form.AddComponent(QStringLiteral("ObjectListTabPanel"), panel);
    // The texts follow the language.
    auto translation = std::make_shared<TranslationStepRegistration>(
        LanguagePropertyDialog(), TranslationSlot::MainWindow, [panel] {
            panel->Translate();
            panel->RefreshPartList();
        });
    QObject::connect(panel, &QObject::destroyed, panel, [translation]() mutable { translation.reset(); });
    if (FileCommands) {
        FileCommands->Window.RefreshPartList = [panel] { panel->RefreshPartList(); };
        FileCommands->Window.RefreshPagePreviews = [panel] { panel->RefreshPagePreviews(); };
    }
    panel->RefreshPartList();
}

} // namespace lx
