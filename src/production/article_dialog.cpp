/*
 * Runs three dialogs around work steps that are kept as text lines in a list. The edit dialog
 * combines the chosen material, the chosen resource, a hint and a version into such a line,
 * changes Article.Worksteps with it and redraws its grid from the list after each change. The
 * order form fills its fields, grid and page panel from a job of its own, and a press on a step
 * row opens the step dialog, which splits the line into fields again. Material has to be set
 * before Prepare or Execute if materials and resources are to be listed; without it those parts
 * are skipped.
 */
#include "production/article_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "model/bm_job.h"
#include "platform/notifier.h"
#include "production/material_parameter.h"
#include "production/order_form_page.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

// The silver of the article's own row, which is not a step.
const QColor kArticleRow(192, 192, 192);

// Makes an empty, read-only grid that selects single whole rows; the number of widths gives the
// number of columns. It has no parent until a layout takes it.
QTableWidget *RowGrid(const char *name, std::initializer_list<int> widths)
{
    auto *g = Named(new QTableWidget(0, int(widths.size())), name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    int c = 0;
    for (int w : widths)
        g->setColumnWidth(c++, w);
    return g;
}

// The row must exist already. value(c) yields an empty string past the end of the list, so three
// cells in a four-column grid still give four items, and code that fetches an item of a filled row
// does not get null. The grid owns the items and deletes those they replace.
void SetRow(QTableWidget *grid, int row, const QStringList &cells)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setItem(row, c, new QTableWidgetItem(cells.value(c)));
}

// A text number of 0 leaves that column's header blank, as in the last column of the order form.
void SetHeaders(QTableWidget *grid, const TLanguagePropertyDialog &t, std::initializer_list<int> texts)
{
    QStringList labels;
    for (int n : texts)
        labels << (n ? t.GetText(n) : QString());
    grid->setHorizontalHeaderLabels(labels);
}

} // namespace

// ---- Produktionsartikel bearbeiten ----

TProductionArticleEditDlg::TProductionArticleEditDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store),
      m_translation(store, TranslationSlot::ProductionArticleEditDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ProductionArticleEditDlg"));
    ResourceGrid = RowGrid("ResourceGrid", {100, 250});
    MaterialGrid = RowGrid("MaterialGrid", {100, 250});
    WorkstepsGrid = RowGrid("WorkstepsGrid", {50, 150, 250, 250});
    ShowAllResCheckBox = Named(new QCheckBox, "ShowAllResCheckBox");
    CommentsCheckBox = Named(new QCheckBox, "CommentsCheckBox");
    MaterialTreatmentComboBox = Named(new QComboBox, "MaterialTreatmentComboBox");
    MaterialTreatmentComboBox->hide();
    ResourceComboBox = Named(new QComboBox, "ResourceComboBox");
    ResourceComboBox->hide();
    WSHintForProductionEdit = Named(new QLineEdit, "WSHintForProductionEdit");
    WSVersionEdit = Named(new QLineEdit, "WSVersionEdit");
    ProductionNoLabel = Named(new QLabel, "ProductionNoLabel");
    ProductionNoLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    WSEditMaterialCodeLabel = Named(new QLabel, "WSEditMaterialCodeLabel");
    CreateNewWSButton = Named(new QPushButton, "CreateNewWSButton");
    DeleteSelectedWSButton = Named(new QPushButton, "DeleteSelectedWSButton");
    ChangeWSButton = Named(new QPushButton, "ChangeWSButton");
    MoveWSUpButton = Named(new QPushButton, "MoveWSUpButton");
    MoveWSDownButton = Named(new QPushButton, "MoveWSDownButton");
    OKButton = Named(new QPushButton, "OKButton");
    CancelButton = Named(new QPushButton, "CancelButton");
    OKButton->setDefault(true);

    // Remembers each label with its text number, so that Translate can caption it again after a
    // language change.
    auto caption = [this](int text) {
        auto *l = new QLabel;
        m_captions.append({l, text});
        return l;
    };
    auto *choose = new QHBoxLayout;
    choose->addWidget(MaterialGrid, 1);
    auto *resources = new QVBoxLayout;
    resources->addWidget(ResourceGrid, 1);
    resources->addWidget(ShowAllResCheckBox);
    choose->addLayout(resources, 1);
    auto *entry = new QGridLayout;
    entry->addWidget(WSEditMaterialCodeLabel, 0, 0, 1, 4);
    QLabel *hint = caption(88928);
    hint->setBuddy(WSHintForProductionEdit);
    entry->addWidget(hint, 1, 0);
    entry->addWidget(WSHintForProductionEdit, 1, 1);
    QLabel *version = caption(88929);
    version->setBuddy(WSVersionEdit);
    entry->addWidget(version, 1, 2);
    entry->addWidget(WSVersionEdit, 1, 3);
    entry->setColumnStretch(1, 1);
    auto *stepButtons = new QHBoxLayout;
    for (QPushButton *b : {CreateNewWSButton, ChangeWSButton, DeleteSelectedWSButton, MoveWSUpButton, MoveWSDownButton})
        stepButtons->addWidget(b);
    stepButtons->addStretch();
    stepButtons->addWidget(CommentsCheckBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *main = new QVBoxLayout(this);
    main->addWidget(ProductionNoLabel);
    main->addLayout(choose, 2);
    main->addLayout(entry);
    main->addLayout(stepButtons);
    main->addWidget(WorkstepsGrid, 2);
    main->addLayout(buttons);
    resize(900, 640);

    // This signal follows keys as well as the mouse, but also fires while code fills the grid.
    // m_filling holds the handler back then, or it would run on half-filled rows.
    connect(MaterialGrid, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            MaterialGridClick();
    });
    connect(ResourceGrid, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            ResourceGridClick();
    });
    connect(ShowAllResCheckBox, &QCheckBox::clicked, this, &TProductionArticleEditDlg::ShowAllResCheckBoxClick);
    connect(CreateNewWSButton, &QPushButton::clicked, this, &TProductionArticleEditDlg::CreateNewWSButtonClick);
    connect(DeleteSelectedWSButton, &QPushButton::clicked, this,
            &TProductionArticleEditDlg::DeleteSelectedWSButtonClick);
    connect(ChangeWSButton, &QPushButton::clicked, this, &TProductionArticleEditDlg::ChangeWSButtonClick);
    connect(MoveWSUpButton, &QPushButton::clicked, this, [this] { MoveWSButtonClick(-1); });
    connect(MoveWSDownButton, &QPushButton::clicked, this, [this] { MoveWSButtonClick(1); });
    // textEdited reports typing but not setText(), so Prepare has to refresh the code label
    // itself, which it does through ShowResources.
    connect(WSVersionEdit, &QLineEdit::textEdited, this, [this] { ShowWorkStepCode(); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it writes to the captions, grids and buttons built above.
    Translate();
}

void TProductionArticleEditDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(88853));
    for (const auto &[label, text] : m_captions)
        label->setText(t.GetText(text));
    SetHeaders(ResourceGrid, t, {88916, 88917});
    SetHeaders(MaterialGrid, t, {88918, 88917});
    SetHeaders(WorkstepsGrid, t, {88919, 88920, 88917, 88921});
    ShowAllResCheckBox->setText(t.GetText(88924));
    CommentsCheckBox->setText(t.GetText(88932));
    CreateNewWSButton->setText(t.GetText(88925));
    DeleteSelectedWSButton->setText(t.GetText(88926));
    ChangeWSButton->setText(t.GetText(88927));
    MoveWSUpButton->setText(t.GetText(88930));
    MoveWSDownButton->setText(t.GetText(88931));
    OKButton->setText(t.GetText(178));
    CancelButton->setText(t.GetText(179));
    MaterialTreatmentComboBox->clear();
    MaterialTreatmentComboBox->addItem(t.GetText(88947));
    // Row 0 is the entry for no material, the one row here whose text comes from the language
    // store. Before the first Prepare the grid is empty, hence the check.
    if (MaterialGrid->rowCount() > 0 && MaterialGrid->item(0, 1))
        MaterialGrid->item(0, 1)->setText(t.GetText(88922));
}

// Order matters: the version field and the selected material must be set before ShowResources,
// which ends by building the work step code from them. It can be called again, as the grids are
// refilled from scratch.
void TProductionArticleEditDlg::Prepare()
{
    const TArticleData &a = Article;
    ProductionNoLabel->setText(a.ResourceId + QLatin1Char(' ') + a.ArticleNo + QStringLiteral(" - ") +
                               a.ArticleVersion + QLatin1Char(' ') + a.MaterialCode);
    WSVersionEdit->setText(a.ArticleVersion);
    WSHintForProductionEdit->clear();
    m_filling = true;
    // Keeps one row for the no-material entry and drops the codes of an earlier call.
    MaterialGrid->setRowCount(1);
    SetRow(MaterialGrid, 0, {QString(), m_store.GetText(88922)});
    int current = 0;
    if (Material) {
        Material->MaterialCode = a.MaterialCode;
        QString error;
        // If the codes fail to load, the resources are not tried, so error holds the message of
        // the first failure. Filling goes on with whatever the lists then hold.
        if (!Material->LoadMaterialCodes(&error) || !Material->LoadResources(&error))
            ShowError(error);
        for (int i = 0; i < Material->MaterialCodes.size(); ++i) {
            const int row = MaterialGrid->rowCount();
            MaterialGrid->insertRow(row);
            SetRow(MaterialGrid, row, {Material->MaterialCodes[i], Material->MaterialDescriptions.value(i)});
            // Codes start at row 1, below the no-material entry. With codes 1000 and 2000 and an
            // article on 2000, the match at i = 1 makes row 2 current. An unknown code leaves row
            // 0 current.
            if (Material->MaterialCodes[i] == a.MaterialCode)
                current = row;
        }
    }
    MaterialGrid->setCurrentCell(current, 0);
    m_filling = false;
    // The click handler was held back above, so the selection is copied here by hand. For row 0
    // the code is empty and the name is text 88923, not the text 88922 that the grid shows.
    SelectedMaterialCode = current == 0 ? QString() : GridCellText(MaterialGrid, current, 0);
    SelectedMaterialName = current == 0 ? m_store.GetText(88923) : GridCellText(MaterialGrid, current, 1);
    ShowResources();
    FillWorkSteps();
}

// The buttons change Article directly while the dialog is open. The result just tells whether OK
// closed it, so the caller must look at it before using Article.
bool TProductionArticleEditDlg::Execute()
{
    Prepare();
    return exec() == QDialog::Accepted;
}

void TProductionArticleEditDlg::MaterialGridClick()
{
    const int row = MaterialGrid->currentRow();
    // Covers row 0, the no-material entry, and -1, when no cell is current.
    if (row <= 0) {
        SelectedMaterialCode.clear();
        SelectedMaterialName = m_store.GetText(88923);
    } else {
        SelectedMaterialCode = GridCellText(MaterialGrid, row, 0);
        SelectedMaterialName = GridCellText(MaterialGrid, row, 1);
    }
    ShowResources();
}

void TProductionArticleEditDlg::ShowAllResCheckBoxClick() { ShowResources(); }

// Loads the material of the current row and lists the resources to choose from. The first one
// listed becomes the selection, so a change of material or of the check box drops an earlier
// resource choice.
void TProductionArticleEditDlg::ShowResources()
{
    m_filling = true;
    ResourceGrid->setRowCount(0);
    const bool noMaterial = MaterialGrid->currentRow() <= 0;
    if (Material) {
        // Writes into the caller's object: after the dialog closes, Material still holds the code
        // selected last.
        Material->MaterialCode = noMaterial ? QString() : GridCellText(MaterialGrid, MaterialGrid->currentRow(), 0);
        QString error;
        if (!Material->LoadMaterial(&error))
            ShowError(error);
        for (int i = 0; i < 40; ++i) {
            const TResourceData r = Material->GetResource(i);
            // A resource is left out when three things hold together: the material cannot use it,
            // a material is chosen, and the check box is off. With no material, or with the box
            // checked, the indexes 0 to 39 are all listed.
            if (Material->IndexOfUsableResource(r.ResourceId) == -1 && !noMaterial && !ShowAllResCheckBox->isChecked())
                continue;
            const int row = ResourceGrid->rowCount();
            ResourceGrid->insertRow(row);
            SetRow(ResourceGrid, row, {r.ResourceId, r.Name});
        }
    }
    // Row -1 leaves the grid without a current cell when nothing was listed.
    ResourceGrid->setCurrentCell(ResourceGrid->rowCount() > 0 ? 0 : -1, 0);
    m_filling = false;
    // Set directly because m_filling kept ResourceGridClick from running for the new current cell.
    SelectedResourceId = GridCellText(ResourceGrid, 0, 0);
    SelectedResourceName = GridCellText(ResourceGrid, 0, 1);
    ShowWorkStepCode();
}

void TProductionArticleEditDlg::ResourceGridClick()
{
    const int row = ResourceGrid->currentRow();
    SelectedResourceId = GridCellText(ResourceGrid, row, 0);
    SelectedResourceName = GridCellText(ResourceGrid, row, 1);
    ShowWorkStepCode();
}

// Shows the code that resource, article number, typed version and material give together. Whatever
// changes one of these has to end here, as the two grid handlers and the version field do.
void TProductionArticleEditDlg::ShowWorkStepCode()
{
    WSEditMaterialCodeLabel->setText(
        WorkStepCode(SelectedResourceId, Article.ArticleNo, WSVersionEdit->text(), SelectedMaterialCode));
}

// Rebuilds the grid from Article. Row 0 is the article itself, so step i of Worksteps stands in
// row i + 1, an offset the button handlers below rely on. They also set the current cell again
// after this call.
void TProductionArticleEditDlg::FillWorkSteps()
{
    const std::vector<QStringList> rows = ArticleWorkStepRows(Article);
    WorkstepsGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        SetRow(WorkstepsGrid, r, rows[std::size_t(r)]);
    for (int c = 0; c < WorkstepsGrid->columnCount(); ++c) {
        // Relies on ArticleWorkStepRows returning at least the article's row; with an empty grid,
        // item() would be null.
        QTableWidgetItem *item = WorkstepsGrid->item(0, c);
        item->setBackground(kArticleRow);
        item->setForeground(Qt::black);
    }
}

// Packs the present selection and entry fields into one step line, used for new and for changed
// steps alike.
QString TProductionArticleEditDlg::CurrentStepLine() const
{
    return WorkStepLine(SelectedMaterialCode, SelectedResourceId, SelectedMaterialName, SelectedResourceName,
                        WSHintForProductionEdit->text(), WSVersionEdit->text());
}

void TProductionArticleEditDlg::CreateNewWSButtonClick()
{
    Article.Worksteps << CurrentStepLine();
    // The hint belongs to the step just added and is not carried into the next one; the version
    // stays.
    WSHintForProductionEdit->clear();
    FillWorkSteps();
    WorkstepsGrid->setCurrentCell(WorkstepsGrid->rowCount() - 1, 0);
}

void TProductionArticleEditDlg::DeleteSelectedWSButtonClick()
{
    const int r = WorkstepsGrid->currentRow();
    // Also catches -1, when no row is current.
    if (r <= 0 || r > Article.Worksteps.size())
        return; // the article's own row stays
    Article.Worksteps.removeAt(r - 1);
    FillWorkSteps();
    // Selects the row above. Deleting row 2 removes Worksteps[1] and selects row 1; deleting row 1
    // selects the article's row, where another click does nothing.
    WorkstepsGrid->setCurrentCell(r - 1, 0);
}

void TProductionArticleEditDlg::ChangeWSButtonClick()
{
    const int r = WorkstepsGrid->currentRow();
    if (r <= 0 || r > Article.Worksteps.size())
        return;
    // Replaces the line as a whole: material, resource, hint and version come from the current
    // selection, and nothing of the old step is kept.
    Article.Worksteps[r - 1] = CurrentStepLine();
    FillWorkSteps();
    WorkstepsGrid->setCurrentCell(r, 0);
}

// Swaps the step with its neighbour. Row 3 moved up gives from = 2 and to = 1, and row 2 is
// selected afterwards, so repeated clicks carry the same step along. The first step has to = -1
// when moved up and the last has to = size when moved down; both stay put.
void TProductionArticleEditDlg::MoveWSButtonClick(int direction)
{
    const int r = WorkstepsGrid->currentRow();
    const int from = r - 1, to = from + direction;
    if (r <= 0 || to < 0 || to >= Article.Worksteps.size() || from >= Article.Worksteps.size())
        return;
    Article.Worksteps.swapItemsAt(from, to);
    FillWorkSteps();
    WorkstepsGrid->setCurrentCell(to + 1, 0);
}

// ---- Arbeitsschritt ----

TWorkStepDlg::TWorkStepDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_translation(store, TranslationSlot::WorkStepDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("WorkStepDlg"));
    auto *g = new QGridLayout;
    // Label and field share an index, which ShowStep and Translate use to address them, so the
    // order of these nine rows is fixed.
    for (int i = 0; i < 9; ++i) {
        auto *label = new QLabel;
        auto *edit = new QLineEdit(QStringLiteral("---"));
        edit->setReadOnly(true);
        label->setBuddy(edit);
        m_labels << label;
        Fields << edit;
        g->addWidget(label, i, 0);
        g->addWidget(edit, i, 1);
    }
    OpenPathButton = Named(new QPushButton, "OpenPathButton");
    OpenFileButton = Named(new QPushButton, "OpenFileButton");
    // They would open the step's files, which a step does not name yet.
    OpenPathButton->hide();
    OpenFileButton->hide();
    OKButton = Named(new QPushButton, "OKButton");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(OpenPathButton);
    buttons->addWidget(OpenFileButton);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(g);
    main->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    Translate();
}

void TWorkStepDlg::Translate()
{
    setWindowTitle(m_store.GetText(88855));
    // One text holds the captions, separated by bars. value(i) gives an empty caption if a
    // translation has too few parts.
    const QStringList captions = m_store.GetText(88942).split(QLatin1Char('|'));
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(captions.value(i));
    OpenPathButton->setText(m_store.GetText(88943));
    OpenFileButton->setText(m_store.GetText(88944));
    OKButton->setText(m_store.GetText(178));
}

void TWorkStepDlg::ShowStep(int position, const QString &line)
{
    // The code below reads up to index 5, so WorkStepFields must return at least six entries, for
    // a short line too.
    const QStringList f = WorkStepFields(line);
    // The dialog is used again for step after step, so the old contents are cleared first. Fields
    // not written below keep the dashes.
    for (QLineEdit *e : Fields)
        e->setText(QStringLiteral("---"));
    Fields[0]->setText(QString::number(position));
    // Joins code and name, as in "1000 - Foil" for f[0] = "1000" and f[2] = "Foil". Without a code
    // the name stands alone, with no leading dash.
    if (!f[0].isEmpty())
        Fields[1]->setText(f[0] + QStringLiteral(" - ") + f[2]);
    else
        Fields[1]->setText(f[2]);
    Fields[3]->setText(f[1] + QStringLiteral(" - ") + f[3]);
    Fields[4]->setText(f[5]);
}

// ---- Auftragsformular ----

namespace {

// The form's job drawn over the whole panel, afresh at every paint.
class TOrderFormPagePanel : public QWidget {
public:
    // Keeps a reference to the owner's unique_ptr, not to the job, so it paints whichever job the
    // pointer holds at that moment. The pointer must therefore exist for as long as the panel can
    // be painted.
    explicit TOrderFormPagePanel(std::unique_ptr<TBMJob> &job) : m_job(job)
    {
        setMinimumSize(200, 200);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The present size goes in at each paint, so the page follows a resized panel; nothing is
        // scaled here.
        const QImage page = DrawOrderFormPage(m_job, size());
        // The temporary painter ends with this statement, still inside the paint event, as Qt
        // requires for painting on a widget.
        QPainter(this).drawImage(0, 0, page);
    }

private:
    std::unique_ptr<TBMJob> &m_job;
};

} // namespace

// The form starts with an empty job of its own, made before the body runs because the page panel
// takes a reference to it. The caller fills it through Job() before Execute.
TOrderFormDlg::TOrderFormDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_translation(store, TranslationSlot::OrderFormDlg, [this] { Translate(); }),
      m_job(std::make_unique<TBMJob>())
{
    setObjectName(QStringLiteral("OrderFormDlg"));
    DataPanel = Named(new QWidget, "DataPanel");
    PagePanel = Named(new TOrderFormPagePanel(m_job), "PagePanel");
    MaterialCodeComboBox = Named(new QComboBox, "MaterialCodeComboBox");
    ProductionIDArticleNoEdit = Named(new QLineEdit, "ProductionIDArticleNoEdit");
    ProductionIDVersionEdit = Named(new QLineEdit, "ProductionIDVersionEdit");
    ProductionArticleNotes = Named(new QPlainTextEdit, "ProductionArticleNotes");
    WSStringGrid = RowGrid("WSStringGrid", {50, 200, 250, 200});
    OKButton = Named(new QPushButton, "OKButton");
    CancelButton = Named(new QPushButton, "CancelButton");
    // One step dialog, owned by the form as its child and reused for each step shown.
    WorkStepDlg = new TWorkStepDlg(store, this);

    auto *g = new QGridLayout(DataPanel);
    // Puts label and field into the next free row; rowCount() grows with each call, so the order
    // of the calls below is the order on screen.
    auto add = [&](int text, QWidget *field) {
        auto *l = new QLabel;
        l->setBuddy(field);
        m_captions.append({l, text});
        const int r = g->rowCount();
        g->addWidget(l, r, 0);
        g->addWidget(field, r, 1);
    };
    add(88851, MaterialCodeComboBox);
    add(88937, ProductionIDArticleNoEdit);
    add(88929, ProductionIDVersionEdit);
    add(88945, ProductionArticleNotes);
    g->addWidget(WSStringGrid, g->rowCount(), 0, 1, 2);
    auto *body = new QHBoxLayout;
    body->addWidget(DataPanel);
    body->addWidget(PagePanel, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(body, 1);
    main->addLayout(buttons);
    resize(1100, 700);

    // cellPressed also comes when the row is current already, so the same step can be opened twice
    // in a row; a signal for a changed cell would stay silent.
    connect(WSStringGrid, &QTableWidget::cellPressed, this, [this](int row) { WSStringGridMouseDown(row); });
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    Translate();
}

// Defined here and not in the header, where TBMJob is just declared: unique_ptr needs the complete
// type to delete it.
TOrderFormDlg::~TOrderFormDlg() = default;

void TOrderFormDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(88854));
    for (const auto &[label, text] : m_captions)
        label->setText(t.GetText(text));
    SetHeaders(WSStringGrid, t, {88940, 88941, 88917, 0});
    OKButton->setText(t.GetText(88939));
    CancelButton->setText(t.GetText(179));
}

void TOrderFormDlg::Prepare()
{
    MaterialCode = QStringLiteral("1000");
    // Without a material object or list the combo box is left as it is, while the job's data is
    // still shown.
    if (Material && Material->MaterialListExists()) {
        MaterialCodeComboBox->clear();
        QString error;
        if (!Material->LoadMaterialCodes(&error) || !Material->LoadResources(&error))
            ShowError(error);
        MaterialCodeComboBox->addItems(Material->MaterialCodes);
        // findText() returns -1 for a code that is not in the list, which leaves the box without a
        // selection.
        MaterialCodeComboBox->setCurrentIndex(MaterialCodeComboBox->findText(MaterialCode));
    }
    FillOrderForm();
}

bool TOrderFormDlg::Execute()
{
    Prepare();
    // Just the article number is taken back, cut to 255 characters, and it goes into the form's
    // own job, not into the job it was copied from.
    if (exec() == QDialog::Accepted)
        m_job->ArticleNo = ProductionIDArticleNoEdit->text().left(255);
    return false;
}

// Copies the form's job into the widgets, so it has to run again after the job's contents change.
void TOrderFormDlg::FillOrderForm()
{
    // Half the dialog's width at this moment: 1100 gives 550. It is fixed until the next call, so
    // when the window is resized the page panel takes up the difference.
    DataPanel->setFixedWidth(int(std::nearbyint(width() / 2.0)));
    const TBMJob &job = *m_job;
    ProductionIDArticleNoEdit->setText(job.ArticleNo);
    ProductionIDVersionEdit->setText(job.ArticleVersionNo);
    ProductionArticleNotes->setPlainText(job.ProductionNotes.join(QLatin1Char('\n')));
    const std::vector<QStringList> rows = OrderFormWorkStepRows(job.JobWorksteps);
    WSStringGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        SetRow(WSStringGrid, r, rows[std::size_t(r)]);
    // The panel cannot notice that the job behind it has changed, so a repaint is requested here.
    PagePanel->update();
}

// Grid row and list index are the same here, as this grid has no row for the article. The bounds
// check covers rows without a step behind them.
void TOrderFormDlg::WSStringGridMouseDown(int row)
{
    if (row < 0 || row >= m_job->JobWorksteps.size())
        return;
    // The position shown starts at 2: the step in row 0 appears as 2, the one in row 3 as 5.
    WorkStepDlg->ShowStep(row + 2, m_job->JobWorksteps[row]);
    WorkStepDlg->exec();
}

} // namespace lx
