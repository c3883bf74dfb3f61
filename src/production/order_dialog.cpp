/*
 * Shows the orders of the newest ERP export and lets the user assign production articles to their
 * lines. Prepare loads the export into m_csv and fills the order list; choosing an order there
 * makes m_order extract its lines, fills the second grid and loads the production article of the
 * first line into m_article. The m_fa, m_articleNumber, m_description and m_productionArticle
 * members mirror the line taken last and must be refreshed with TakeFARow whenever the grid is
 * refilled. Two smaller dialogs choose an article and show the folders in use.
 */
#include "production/order_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>
#include <optional>
#include <vector>

#include "platform/notifier.h"
#include "production/fa_database.h"
#include "production/fa_dialog.h"
#include "production/fa_project.h"
#include "production/order_data.h"
#include "production/material_parameter.h"
#include "settings/program_paths.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

// Makes an empty grid with one column per width given. It selects one whole row at a time and
// cannot be edited, so its cells can serve as the source of the values read back later.
QTableWidget *Grid(const char *name, std::initializer_list<int> widths)
{
    auto *g = Named(new QTableWidget(0, int(widths.size())), name);
    g->verticalHeader()->hide();
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int c = 0;
    for (int w : widths)
        g->setColumnWidth(c++, w);
    return g;
}

QLineEdit *ShowEdit(const char *name)
{
    auto *e = Named(new QLineEdit, name);
    e->setReadOnly(true);
    return e;
}

// Enter in an edit runs the search instead of closing the window.
class EnterFilter : public QObject {
public:
    // The parent owns the filter, so it lives as long as the dialog whose members the callback
    // uses.
    EnterFilter(QObject *parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_run();
                // The key counts as handled, so neither the edit nor the dialog behind it gets to
                // see it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};

} // namespace

// "Produktionsartikel" ----------------------------------------------------

TLudexProductionNoDlg::TLudexProductionNoDlg(TLudexFADataBase &db, TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_store(store)
    , m_translation(store, TranslationSlot::LudexProductionNoDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("LudexProductionNoDlg"));
    ProductionNoListBox = Named(new QListWidget, "ProductionNoListBox");
    NewButton = Named(new QPushButton, "NewButton");
    TakeButton = Named(new QPushButton, "TakeButton");
    CancelButton = Named(new QPushButton, "CancelButton");
    // Enter thus starts a new article unless another button has the focus.
    NewButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(NewButton);
    buttons->addWidget(TakeButton);
    buttons->addStretch();
    buttons->addWidget(CancelButton);
    auto *v = new QVBoxLayout(this);
    v->addWidget(ProductionNoListBox);
    v->addLayout(buttons);
    // The code given to done is what exec returns, and Execute tells the two choices from a cancel
    // by it.
    connect(NewButton, &QPushButton::clicked, this, [this] { done(NewArticle); });
    connect(TakeButton, &QPushButton::clicked, this, [this] { done(TakeArticle); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
    Translate();
}

// All texts are set here rather than in the constructor, so the callback given to m_translation
// can set them again. The widgets must exist before the first call.
void TLudexProductionNoDlg::Translate()
{
    setWindowTitle(m_store.GetText(89934));
    NewButton->setText(m_store.GetText(89935));
    TakeButton->setText(m_store.GetText(89936));
    CancelButton->setText(m_store.GetText(89937));
}

void TLudexProductionNoDlg::Prepare()
{
    QStringList lines;
    QString error;
    // A failure is only reported: the dialog still opens, and a new article can be made without
    // the list. A failure without a message passes silently.
    if (!m_db.ListArticles(lines, true, &error) && !error.isEmpty())
        ShowError(error);
    ProductionNoListBox->clear();
    ProductionNoListBox->addItems(lines);
    // With no article listed there is nothing to take.
    TakeButton->setEnabled(!lines.isEmpty());
    m_result = 0;
}

// True for either choice; Result then tells which one it was. Cancelling gives false.
bool TLudexProductionNoDlg::Execute()
{
    Prepare();
    m_result = exec();
    return m_result == NewArticle || m_result == TakeArticle;
}

QString TLudexProductionNoDlg::ChosenNumber() const
{
    const QListWidgetItem *item = ProductionNoListBox->currentItem();
    // An item can be current without being selected, for instance when it only has the focus, and
    // that is not a choice.
    if (!item || !item->isSelected())
        return QString();
    // The number is the part before the first tab: "4711", tab, "Cover" gives "4711".
    return item->text().section(QLatin1Char('\t'), 0, 0);
}

// "Ludex Auftrag" ---------------------------------------------------------

TLudexOrderDlg::TLudexOrderDlg(TLudexOrderData &order, TLudexFAProject &article, TLudexFADataBase &db,
                               TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , m_order(order)
    , m_article(article)
    , m_db(db)
    , m_store(store)
    , m_translation(store, TranslationSlot::LudexOrderDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("LudexOrderDlg"));
    ProductionNoDlg = new TLudexProductionNoDlg(db, store, this);
    // Kept as a replaceable function so the dialog does not depend on one editor. The editor is
    // made on first use as a direct child of the dialog and found again there afterwards.
    EditArticle = [this] {
        auto *editor = findChild<TLudexFADlg *>(QString(), Qt::FindDirectChildrenOnly);
        if (!editor)
            editor = new TLudexFADlg(m_article, m_db, m_store, this);
        return editor->Execute();
    };
    ChooseOpenFile = [this](const QString &caption, const QString &filter, const QString &folder) {
        // Mind the order: the function takes the filter before the folder, while getOpenFileName
        // wants the folder first.
        return QFileDialog::getOpenFileName(this, caption, folder, filter);
    };

    // Remembers each label with its text number, so Translate can fill all captions in one loop.
    // Labels made here start without text.
    auto caption = [this](int text) {
        auto *l = new QLabel;
        m_captions.append({l, text});
        return l;
    };
    OrderStringGrid = Grid("OrderStringGrid", {80, 160, 250, 100});
    // Seven columns, matching the seven fields of an order line that remain once its order number
    // is dropped. TakeFARow and AssignPAButtonClick use these positions as plain numbers.
    FAStringGrid = Grid("FAStringGrid", {60, 150, 60, 400, 60, 60, 200});
    PAWorkStepListBox = Named(new QListWidget, "PAWorkStepListBox");
    CSVFileNameLabel = Named(new QLabel, "CSVFileNameLabel");
    PANoLabel = Named(new QLabel, "PANoLabel");
    PAInfoLabel = Named(new QLabel, "PAInfoLabel");
    OrderNoEdit = ShowEdit("OrderNoEdit");
    CustomerName1Edit = ShowEdit("CustomerName1Edit");
    AdrStreetEdit = ShowEdit("AdrStreetEdit");
    AdrPlaceEdit = ShowEdit("AdrPlaceEdit");
    CustomerIDEdit = ShowEdit("CustomerIDEdit");
    ProjectIDEdit = ShowEdit("ProjectIDEdit");
    DeliveryDateEdit = ShowEdit("DeliveryDateEdit");
    OrderSearchStrEdit = Named(new QLineEdit, "OrderSearchStrEdit");
    FASearchStrEdit = Named(new QLineEdit, "FASearchStrEdit");
    AssignPAButton = Named(new QPushButton, "AssignPAButton");
    StartOrderSearchButton = Named(new QPushButton, "StartOrderSearchButton");
    StartFASearchButton = Named(new QPushButton, "StartFASearchButton");
    SaveLudexOrderButton = Named(new QPushButton, "SaveLudexOrderButton");
    ReadLudexOrderButton = Named(new QPushButton, "ReadLudexOrderButton");
    CloseButton = Named(new QPushButton, "CloseButton");
    // Both stay connected below and get their texts in Translate; they just do not appear.
    SaveLudexOrderButton->hide();
    ReadLudexOrderButton->hide();
    // In a dialog push buttons are automatic defaults, and Enter would press one of them. That
    // must not happen while the user works in the grids or search fields.
    for (QPushButton *b : {AssignPAButton, StartOrderSearchButton, StartFASearchButton, SaveLudexOrderButton,
                           ReadLudexOrderButton, CloseButton})
        b->setAutoDefault(false);

    // Left: the orders with their search; right: the order's header and lines.
    auto *left = new QVBoxLayout;
    auto *orderSearch = new QHBoxLayout;
    orderSearch->addWidget(caption(89926));
    orderSearch->addWidget(OrderSearchStrEdit);
    orderSearch->addWidget(StartOrderSearchButton);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(caption(89933));
    fileRow->addWidget(CSVFileNameLabel, 1);
    left->addLayout(fileRow);
    left->addLayout(orderSearch);
    left->addWidget(OrderStringGrid, 1);

    auto *header = new QGridLayout;
    const std::pair<int, QLineEdit *> fields[] = {{89919, OrderNoEdit},   {89920, CustomerName1Edit},
                                                  {89921, AdrStreetEdit}, {89922, AdrPlaceEdit},
                                                  {89923, CustomerIDEdit}, {89924, ProjectIDEdit},
                                                  {89925, DeliveryDateEdit}};
    int i = 0;
    for (const auto &[text, edit] : fields) {
        // Two pairs of caption and edit per row: field 3 lands in row 1, its caption in column 2
        // and its edit in column 3.
        header->addWidget(caption(text), i / 2, (i % 2) * 2);
        header->addWidget(edit, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    auto *faSearch = new QHBoxLayout;
    faSearch->addWidget(caption(89927));
    faSearch->addWidget(FASearchStrEdit);
    faSearch->addWidget(StartFASearchButton);
    faSearch->addStretch();
    auto *articleBox = new QGridLayout;
    articleBox->addWidget(PANoLabel, 0, 0);
    articleBox->addWidget(AssignPAButton, 0, 1);
    articleBox->addWidget(PAInfoLabel, 1, 0, 1, 2);
    articleBox->addWidget(caption(89929), 2, 0, 1, 2);
    articleBox->addWidget(PAWorkStepListBox, 3, 0, 1, 2);
    QFont bold = PANoLabel->font();
    bold.setBold(true);
    PANoLabel->setFont(bold);

    auto *right = new QVBoxLayout;
    right->addLayout(header);
    right->addLayout(faSearch);
    right->addWidget(FAStringGrid, 2);
    right->addLayout(articleBox, 1);

    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(right, 5);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SaveLudexOrderButton);
    buttons->addWidget(ReadLudexOrderButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *v = new QVBoxLayout(this);
    v->addLayout(body, 1);
    v->addLayout(buttons);

    // Only a change of row loads an order, not a move to another cell of the same row. While
    // m_filling is set the list is being rebuilt and its changes are no choice of the user.
    connect(OrderStringGrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (!m_filling && row != previous)
            OrderStringGridClick(row);
    });
    // Reacts to a mouse press, also on the row that is already current. Setting the current cell
    // from code does not raise this signal, so such places call TakeFARow themselves.
    connect(FAStringGrid, &QTableWidget::cellPressed, this, [this](int row, int) { FAStringGridClick(row); });
    connect(AssignPAButton, &QPushButton::clicked, this, &TLudexOrderDlg::AssignPAButtonClick);
    connect(StartOrderSearchButton, &QPushButton::clicked, this, [this] { SearchOrder(OrderSearchStrEdit->text()); });
    connect(StartFASearchButton, &QPushButton::clicked, this, [this] { SearchFA(FASearchStrEdit->text()); });
    // The callback reads the edit when the key is pressed, so it searches for the text as it is
    // then, just as the button does.
    OrderSearchStrEdit->installEventFilter(new EnterFilter(this, [this] { SearchOrder(OrderSearchStrEdit->text()); }));
    FASearchStrEdit->installEventFilter(new EnterFilter(this, [this] { SearchFA(FASearchStrEdit->text()); }));
    connect(SaveLudexOrderButton, &QPushButton::clicked, this, &TLudexOrderDlg::SaveLudexOrderButtonClick);
    connect(ReadLudexOrderButton, &QPushButton::clicked, this, &TLudexOrderDlg::ReadLudexOrderButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(1200, 760);
    Translate();
}

void TLudexOrderDlg::Translate()
{
    setWindowTitle(Text(89910));
    // One text holds all headings of a grid, separated by "|", so its parts have to follow the
    // order of the columns.
    OrderStringGrid->setHorizontalHeaderLabels(Text(89911).split(QLatin1Char('|')));
    FAStringGrid->setHorizontalHeaderLabels(Text(89912).split(QLatin1Char('|')));
    for (const auto &[label, number] : std::as_const(m_captions))
        label->setText(Text(number));
    // The button's text depends on whether the current line already has a production article;
    // ShowProductionArticle makes the same choice for each new line.
    AssignPAButton->setText(Text(m_productionArticle.isEmpty() ? 89914 : 89913));
    StartOrderSearchButton->setText(Text(89928));
    StartFASearchButton->setText(Text(89928));
    SaveLudexOrderButton->setText(Text(89916));
    ReadLudexOrderButton->setText(Text(89917));
    CloseButton->setText(Text(89915));
}

bool TLudexOrderDlg::Prepare()
{
    // Whatever line was taken in an earlier run no longer counts, even if the export is refused
    // below.
    m_selectedOrder.clear();
    m_fa.clear();
    m_articleNumber.clear();
    m_description.clear();
    m_productionArticle.clear();
    // Read into a copy: a refused export leaves the order as it was.
    TLudexOrderData probe = m_order;
    const QString folder = ErpCsvDir();
    probe.CsvFile = FindNewestCsvFile(folder);
    if (probe.CsvFile.isEmpty()) {
        // No file to name: the folder searched is named instead.
        ShowError(Text(89994).arg(QDir::toNativeSeparators(folder)), Text(89905));
        return false;
    }
    QStringList csv;
    QString error;
    if (!probe.LoadCsvFile(csv, &error)) {
        ShowError(Text(89904).arg(QDir::toNativeSeparators(probe.CsvFile)) + QStringLiteral("\n\n") + error,
                  Text(89905));
        return false;
    }
    // From here on the export is accepted. Its path goes into m_order and its lines into m_csv,
    // which the list, the searches and ExtractLines all read.
    m_order.CsvFile = probe.CsvFile;
    m_csv = std::move(csv);
    // Also selects the first order, which through the grid's signal already extracts its lines and
    // shows its article.
    BuildOrderList();
    m_db.LoadMaterialCodes();
    m_db.LoadResources();
    // Needed when the export lists no order: no row is selected then, and this call alone brings
    // the header fields up to date.
    FillFAGrid();
    return true;
}

bool TLudexOrderDlg::Execute()
{
    if (!Prepare())
        return false;
    // Adds the maximised state and keeps the other window flags.
    setWindowState(windowState() | Qt::WindowMaximized);
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        m_order.OrderNumber = m_selectedOrder;
    // Exports can be large, and Prepare reads the file afresh on each run, so the lines are not
    // held while the window is closed.
    m_csv.clear();
    return ok;
}

void TLudexOrderDlg::BuildOrderList()
{
    CSVFileNameLabel->setText(QFileInfo(m_order.CsvFile).fileName());
    // The numbers seen so far hashed, the columns found once: the export
    // is read in time proportional to its size.
    QSet<QString> listed;
    std::vector<std::array<QString, 4>> lines;
    const TCsvColumns columns(m_csv);
    // A column the export lacks has index -1, for which CsvFieldAt gives an empty text; its cells
    // just stay blank.
    const int order = columns.Index(QStringLiteral("Vorgang Nr.")), fa = columns.Index(QStringLiteral("FA Nr.")),
              name = columns.Index(QStringLiteral("Name 1")), article = columns.Index(QStringLiteral("Artikelnr")),
              delivery = columns.Index(QStringLiteral("Lieferdatum"));
    for (int r = 1; r < m_csv.size(); ++r) {
        const QString &row = m_csv[r];
        auto field = [&](int column) { return CsvFieldAt(column, row); };
        QString number = field(order).trimmed();
        // Checked before "0" becomes "IN-…": each internal order has its own line.
        if (listed.contains(number))
            continue;
        if (number == QLatin1String("0"))
            number = QStringLiteral("IN-") + field(fa);
        // Only the final number is remembered, never "0" itself. Two lines with "0" and the
        // numbers 4711 and 4712 therefore give "IN-4711" and "IN-4712", while further lines of an
        // ordinary order are skipped.
        listed.insert(number);
        lines.push_back({number, field(name).trimmed(), field(article).trimmed(), field(delivery).trimmed()});
    }
    m_filling = true;
    OrderStringGrid->clearContents();
    OrderStringGrid->setRowCount(int(lines.size()));
    {
        // A change signal per cell costs more than the cell: the view reads
        // the cells when it paints, and learnt of the rows above.
        const QSignalBlocker quiet(OrderStringGrid->model());
        for (std::size_t r = 0; r < lines.size(); ++r)
            for (int c = 0; c < 4; ++c)
                OrderStringGrid->setItem(int(r), c, new QTableWidgetItem(lines[r][std::size_t(c)]));
    }
    // The blocked signals would have caused the repaint, so it is asked for here.
    OrderStringGrid->viewport()->update();
    // Leaves no current row, still under m_filling so that nothing is loaded. Without it row 0
    // might already be current, and selecting it below would count as no change and load nothing.
    OrderStringGrid->setCurrentCell(-1, -1);
    m_filling = false;
    // Has to follow the reset of m_filling, as this selection is meant to load the first order.
    if (!lines.empty())
        OrderStringGrid->setCurrentCell(0, 0);
}

// Starts from the export again and asks m_db anew for every article, so an assignment made since
// the last call shows up in the lines.
void TLudexOrderDlg::ExtractLines() { m_order.ExtractOrderLines(m_csv, &m_db); }

void TLudexOrderDlg::OrderStringGridClick(int row)
{
    // Row -1 arrives when the grid loses its current cell.
    if (row < 0 || row >= OrderStringGrid->rowCount())
        return;
    m_selectedOrder = GridCellText(OrderStringGrid, row, 0);
    // The number goes in as listed, "IN-4711" included, because ExtractOrderLines forms the same
    // text for its comparison. It must be set before ExtractLines.
    m_order.OrderNumber = m_selectedOrder;
    ExtractLines();
    FillFAGrid();
    FAStringGrid->setCurrentCell(0, 0);
    // The grid has to be filled by now, as the line is read back from its cells.
    TakeFARow(0);
    ShowProductionArticle();
}

// Copies m_order into the edits and the line grid. It changes neither the order nor the members
// describing the taken line, so callers that refill the grid take a row afterwards.
void TLudexOrderDlg::FillFAGrid()
{
    OrderNoEdit->setText(m_order.OrderNumber);
    CustomerName1Edit->setText(m_order.CustomerName);
    AdrStreetEdit->setText(m_order.Street);
    AdrPlaceEdit->setText(m_order.Place);
    CustomerIDEdit->setText(m_order.CustomerNumber);
    ProjectIDEdit->setText(m_order.ProjectNumber);
    DeliveryDateEdit->setText(m_order.DeliveryDate);
    // Without lines only the header fields are renewed, and the grid keeps its rows.
    if (m_order.OrderLines.isEmpty())
        return;
    FAStringGrid->clearContents();
    FAStringGrid->setRowCount(int(m_order.OrderLines.size()));
    for (int r = 0; r < m_order.OrderLines.size(); ++r) {
        // Drops the order number, so grid column 0 is the "FA Nr." and column 6 the production
        // article. A line with fewer fields gives blank cells, since value() returns an empty text
        // past the end.
        const QStringList values = m_order.OrderLines[r].split(QLatin1Char('\t')).mid(1);
        for (int c = 0; c < FAStringGrid->columnCount(); ++c)
            SetGridCellText(FAStringGrid, r, c, values.value(c));
    }
}

// Columns 0, 1, 3 and 6 are the "FA Nr.", the article number, the description and the production
// article.
void TLudexOrderDlg::TakeFARow(int row)
{
    m_fa = GridCellText(FAStringGrid, row, 0);
    m_articleNumber = GridCellText(FAStringGrid, row, 1);
    m_description = GridCellText(FAStringGrid, row, 3);
    m_productionArticle = GridCellText(FAStringGrid, row, 6);
}

void TLudexOrderDlg::FAStringGridClick(int row)
{
    // A row without a number is no order line, and the one taken before stays in place.
    if (row < 0 || GridCellText(FAStringGrid, row, 0).isEmpty())
        return;
    TakeFARow(row);
    ShowProductionArticle();
}

// Loads the article named by m_productionArticle into m_article and displays it. TakeFARow must
// have run first, otherwise the article of another line appears.
void TLudexOrderDlg::ShowProductionArticle()
{
    PAWorkStepListBox->clear();
    AssignPAButton->setText(Text(m_productionArticle.isEmpty() ? 89914 : 89913));
    // Comes before every early return, so a line without an article, or with one that cannot be
    // loaded, does not leave the previous article in m_article.
    m_article.Reset();
    PANoLabel->clear();
    PAInfoLabel->clear();
    if (m_productionArticle.isEmpty())
        return;
    // The number comes from a workbook cell and is about to name a file.
    if (!UsableAsFileName(m_productionArticle)) {
        ShowError(Text(89931).arg(m_productionArticle));
        return;
    }
    QString error;
    if (!m_article.LoadFromFile(m_productionArticle, &error)) {
        ShowError(error);
        return;
    }
    PANoLabel->setText(m_article.DisplayName());
    PAInfoLabel->setText(m_article.InfoText);
    // Work steps count from 1, and the last one is included.
    for (int n = 1; n <= m_article.WorkStepCount; ++n) {
        const TSingleWorkStep step = m_article.GetWorkStep(n);
        // With step 1 on resource L1, article 4711, version A and material code 20 the line reads
        // "1", tab, "L1 4711-A M20".
        PAWorkStepListBox->addItem(QString::number(n) + QLatin1Char('\t') + step.ResourceId + QLatin1Char(' ') +
                                   m_article.Number + QLatin1Char('-') + m_article.Version + QStringLiteral(" M") +
                                   step.MaterialCode);
    }
}

// Opens the editor for the current line's article. A line that has one gets it loaded; otherwise
// the user starts a new one or takes an existing one, which is then linked to the line's article
// number. The lines are extracted again once the editor has confirmed.
void TLudexOrderDlg::AssignPAButtonClick()
{
    // Empty as long as no order line has been taken.
    if (m_fa.isEmpty()) {
        ShowError(Text(89906), Text(89907));
        return;
    }
    // Remembered here, because refilling the grid after the edit must end on the same line.
    const int row = FAStringGrid->currentRow();
    const QString articleNumber = GridCellText(FAStringGrid, row, 1);
    const QString assigned = GridCellText(FAStringGrid, row, 6);
    QString error;
    if (!assigned.isEmpty()) {
        // The line's own production article, as the line shows it.
        if (!UsableAsFileName(assigned)) {
            ShowError(Text(89931).arg(assigned));
            return;
        }
        // Loaded into an object of its own, so a file that cannot be read leaves m_article as it
        // was.
        TLudexFAProject loaded;
        if (!loaded.LoadFromFile(assigned, &error)) {
            ShowError(error);
            return;
        }
        m_article = loaded;
    } else {
        if (!ProductionNoDlg->Execute())
            return;
        if (ProductionNoDlg->Result() == TLudexProductionNoDlg::NewArticle) {
            const QString text = GridCellText(FAStringGrid, row, 2);
            // Accepts "12,5" as well as "12.5". A quantity that is no number stops the assignment
            // before m_article is touched.
            const std::optional<double> quantity = DecimalValue(text);
            if (!quantity) {
                ShowError(Text(89930).arg(text, GridCellText(FAStringGrid, row, 0)));
                return;
            }
            m_article.InitFromArticleNumber(articleNumber, *quantity);
            m_article.Files.clear();
            // A new article belongs to this article number alone, so the list is replaced.
            m_article.LinkedArticles = QStringList{articleNumber};
        } else {
            const QString chosen = ProductionNoDlg->ChosenNumber();
            if (chosen.isEmpty()) {
                ShowError(Text(89977), Text(89907));
                return;
            }
            if (!UsableAsFileName(chosen)) {
                ShowError(Text(89931).arg(chosen));
                return;
            }
            TLudexFAProject loaded;
            if (!loaded.LoadFromFile(chosen, &error)) {
                ShowError(error);
                return;
            }
            m_article = loaded;
            // An existing article may serve others already; their links stay and this one is
            // added.
            m_article.LinkedArticles << articleNumber;
        }
    }
    // Nothing is refreshed unless the editor reports success; the function may also be unset.
    if (!EditArticle || !EditArticle())
        return;
    // The order matters: the lines are extracted anew, then shown, then the row is read back from
    // the grid, and last its article is loaded for display.
    ExtractLines();
    FillFAGrid();
    FAStringGrid->setCurrentCell(row, 0);
    TakeFARow(row);
    ShowProductionArticle();
}

void TLudexOrderDlg::SearchOrder(const QString &text)
{
    const QString wanted = text.trimmed();
    QString row;
    const int order = CsvColumnIndex(QStringLiteral("Vorgang Nr."), m_csv);
    // Searches the export rather than the list, and takes the first line of the order. A blank
    // search text finds nothing and ends in the message below.
    for (int r = 1; r < m_csv.size() && row.isEmpty() && !wanted.isEmpty(); ++r)
        if (CsvFieldAt(order, m_csv[r]).trimmed() == wanted)
            row = m_csv[r];
    if (row.isEmpty()) {
        ShowInfo(Text(89908).arg(text), Text(89909));
        return;
    }
    const QString fa = CsvField(QStringLiteral("FA Nr."), row, m_csv).trimmed();
    for (int r = 0; r < OrderStringGrid->rowCount(); ++r) {
        if (GridCellText(OrderStringGrid, r, 0) != wanted)
            continue;
        // If this changes the row, its signal extracts the order's lines at once, so the grid
        // SearchFA looks through already belongs to the order found.
        OrderStringGrid->setCurrentCell(r, 0);
        SearchFA(fa);
        return;
    }
    // An internal order ("0") is listed under "IN-" and its number.
    ShowInfo(Text(89932).arg(wanted), Text(89909));
}

void TLudexOrderDlg::SearchFA(const QString &text)
{
    const QString wanted = text.trimmed();
    // Looks only through the lines of the order on display, not through the whole export.
    for (int r = 0; r < FAStringGrid->rowCount() && !wanted.isEmpty(); ++r) {
        if (GridCellText(FAStringGrid, r, 0) != wanted)
            continue;
        FAStringGrid->setCurrentCell(r, 0);
        // Selecting the cell from code does not count as a press, so the line is taken explicitly.
        TakeFARow(r);
        ShowProductionArticle();
        return;
    }
    ShowInfo(Text(89908).arg(text), Text(89909));
}

void TLudexOrderDlg::SaveLudexOrderButtonClick()
{
    QString error;
    if (!m_order.SaveToFile(&error))
        ShowError(error);
}

void TLudexOrderDlg::ReadLudexOrderButtonClick()
{
    const QString file = ChooseOpenFile(Text(89917), Text(89918), OrderFileDir());
    // An empty name means the user cancelled.
    if (file.isEmpty())
        return;
    QString error;
    if (!m_order.LoadFromFile(file, &error)) {
        ShowError(error);
        return;
    }
    // The file holds header fields only, so the lines in m_order are still those extracted before.
    FillFAGrid();
}

// "Verzeichnisse Auftrag" -------------------------------------------------

TLudexOrderOptionsDlg::TLudexOrderOptionsDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_translation(store, TranslationSlot::LudexOrderOptionsDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("LudexOrderOptionsDlg"));
    auto *form = new QFormLayout;
    // The order ties three places together: these edits, the folders in Prepare and the text
    // numbers in Translate. A new folder needs an entry at the same position in each.
    const char *names[] = {"OrderDirEdit", "ArticleDirEdit", "ResourceDirEdit", "ErpCsvDirEdit", "OrderFileDirEdit"};
    for (const char *name : names) {
        auto *label = new QLabel;
        m_labels << label;
        QLineEdit *edit = ShowEdit(name);
        edit->setMinimumWidth(420);
        FolderEdits << edit;
        form->addRow(label, edit);
    }
    OKButton = Named(new QPushButton, "OKButton");
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    Translate();
}

void TLudexOrderOptionsDlg::Translate()
{
    setWindowTitle(m_store.GetText(89938));
    // The five labels use the consecutive numbers 89939 to 89943, directly before that of the
    // button.
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(m_store.GetText(89939 + i));
    OKButton->setText(m_store.GetText(89944));
}

void TLudexOrderOptionsDlg::Prepare()
{
    // Asked for on every run, so the dialog shows the folders in force now. The array must have at
    // least as many entries as there are edits.
    const QString folders[] = {OrderDir(), ArticleDir(), ResourceDir(), ErpCsvDir(), OrderFileDir()};
    for (int i = 0; i < FolderEdits.size(); ++i)
        FolderEdits[i]->setText(QDir::toNativeSeparators(folders[i]));
}

// The folders are only shown, as the edits are read-only; the result just tells whether OK was
// pressed.
bool TLudexOrderOptionsDlg::Execute()
{
    Prepare();
    return exec() == QDialog::Accepted;
}

} // namespace lx
