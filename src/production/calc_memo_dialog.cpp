/*
 * Shows the calculation of a job on eight tabs: five pages of figures built from a table, then
 * material, time and cost pages with grids. ShowUsageCalculation prepares the tools and opens the
 * one shared dialog; Execute resets it through Prepare and shows it modally. FillDimensions and
 * FillStatistics write the figures in the unit held in m_unit and run again when the unit changes.
 * The time and cost grids are filled only by their own buttons and emptied by Prepare. The dialog
 * reads CurrentJob and Tools without owning them.
 */
#include "production/calc_memo_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string_view>
#include <vector>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "platform/notifier.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

// The figures are computed, so the field is read-only; its text can still be selected and copied.
QLineEdit *Edit(const char *name)
{
    auto *e = Named(new QLineEdit, name);
    e->setReadOnly(true);
    e->setMinimumWidth(170);
    return e;
}

QPlainTextEdit *Memo(const char *name)
{
    auto *m = Named(new QPlainTextEdit, name);
    m->setReadOnly(true);
    m->setMinimumHeight(70);
    return m;
}

// Starts without rows; FillGrid sets their number with each fill. The headers are hidden because
// headings arrive as ordinary rows of the data.
QTableWidget *Grid(const char *name, int columns)
{
    auto *g = Named(new QTableWidget(0, columns), name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    return g;
}

// Independent of the unit chosen in the dialog: 2500000 mm² is divided to 2.5 and shown with five
// decimals.
QString SquareMetres(double squareMillimetres)
{
    return FormatFloat(QStringLiteral("0.00000"), squareMillimetres / 1000000) + QStringLiteral(" m²");
}

// The characters counted over every "size#count" line.
qint64 CharacterSum(const QStringList &sizes)
{
    // Takes what follows the first "#" as the count: "350#12" and "500#8" add up to 20. A line
    // without "#" yields an empty text, which converts to 0.
    qint64 sum = 0;
    for (const QString &line : sizes)
        sum += line.section(QLatin1Char('#'), 1).toLongLong();
    return sum;
}

// A cell of a page of figures: a caption, an edit or a memo.
struct Cell {
    // A number other than 0 makes the cell a caption, and the constructor tests this before the
    // two fields below.
    int Text = 0;
    // Pointers to members let the constant table say which member of the dialog the constructor
    // has to fill, long before a dialog exists.
    QLineEdit *TCalcMemoDlg::*EditField = nullptr;
    QPlainTextEdit *TCalcMemoDlg::*MemoField = nullptr;
    const char *Name = nullptr;
    bool Hidden = false;
    // Columns the cell takes up; the next cell of the row starts after them.
    int Span = 1;
};
// Empty has neither text nor field: no widget is created for it, but it still uses up its column
// and so keeps the following cells aligned.
constexpr Cell Caption(int text) { return {text}; }
constexpr Cell Empty() { return {}; }
// The macros take the object name from the member name, so the two cannot drift apart when a field
// is renamed.
#define LX_EDIT(field) Cell{0, &TCalcMemoDlg::field, nullptr, #field}
#define LX_HIDDEN_EDIT(field) Cell{0, &TCalcMemoDlg::field, nullptr, #field, true}
#define LX_MEMO(field, span) Cell{0, nullptr, &TCalcMemoDlg::field, #field, false, span}

// The stretch indexes name the first row and column after the used ones, so spare room collects
// there instead of pulling the fields apart. Pages with a memo use -1 for the row, since the memo
// can take the height.
struct EditPage {
    const char *Name;
    std::vector<std::vector<Cell>> Rows;
    int StretchRow; // -1: none
    int StretchColumn;
};

// The order of the pages is the order of the tabs, and Translate numbers the tab texts by
// position. A page added, removed or moved here needs the text numbers and the tab count there to
// follow.
const std::vector<EditPage> kEditPages = {
    // "Abmessungen" (the material type and unit follow in rows 4 and 5)
    {"DimensionsPage",
     {{Caption(98839), LX_EDIT(BMLabelWidthEdit), LX_EDIT(BMLabelLengthEdit)},
      {Caption(98840), LX_EDIT(BMMatrixWidthEdit), LX_EDIT(BMMatrixLengthEdit)},
      {Caption(98841), LX_EDIT(BMMaterialWidthEdit), LX_EDIT(BMMaterialLengthEdit)},
      {Caption(98842), LX_EDIT(MCWidthEdit), LX_EDIT(MCLengthEdit)}},
     6, 3},
    // "Anzahl Objekte"
    {"CountsPage",
     {{Caption(98849), LX_EDIT(VecNormNoOfObjEdit)},
      {Caption(98850), LX_EDIT(PDFNoOfObjEdit)},
      {Caption(98851), LX_EDIT(CONoOfObjEdit)},
      {Caption(98852), LX_EDIT(FrameNoOfObjEdit)}},
     4, 2},
    // "Druck/Gravur"
    {"StandardPage",
     {{Caption(98853), LX_EDIT(VecNormEdit)},
      {Caption(98854), LX_EDIT(VecNormMoveEdit)},
      {Caption(98855), LX_EDIT(VecNormZEdit)},
      {Caption(98856), LX_EDIT(VecNormNoOfZEdit)},
      {Caption(98857), LX_EDIT(VecNormNoOfTextObjEdit)},
      {Empty(), LX_MEMO(VecNormFontSizeMemo, 2)},
      {Caption(98858), LX_EDIT(AreaBMObjNormSqrMMEdit), LX_HIDDEN_EDIT(AreaBMObjNormSqrMEdit)},
      {Caption(98859), LX_EDIT(AreaPDFNormSqrMMEdit), LX_EDIT(AreaPDFNormSqrMEdit)},
      {Caption(98860), LX_EDIT(VecNormCutContourLengthEdit)}},
     -1, 3},
    // "Durchbrüche/Rahmen/CutContour"
    {"CutOutsPage",
     {{Empty(), Caption(98851), Caption(98852)},
      {Caption(98853), LX_EDIT(VecCOEdit), LX_EDIT(VecFrameEdit)},
      {Caption(98854), LX_EDIT(VecCOMoveEdit), LX_EDIT(VecFrameMoveEdit)},
      {Caption(98855), LX_EDIT(VecCOZEdit), LX_EDIT(VecFrameZEdit)},
      {Caption(98856), LX_EDIT(VecCONoOfZEdit), LX_EDIT(VecFrameNoOfZEdit)},
      {Caption(98857), LX_EDIT(VecCONoOfTextObjEdit), LX_EDIT(VecFrameNoOfTextObjEdit)},
      {Empty(), LX_MEMO(VecCOFontSizeMemo, 1), LX_MEMO(VecFrameFontSizeMemo, 1)},
      {Caption(98861), LX_EDIT(VecCOCutContourLengthEdit)}},
     -1, 3},
    // "Gesamt"
    {"TotalPage",
     {{Empty(), Caption(98849), Caption(98851), Caption(98852)},
      {Caption(98853), LX_EDIT(CompleteVecStdEdit), LX_EDIT(CompleteVecDBEdit), LX_EDIT(CompleteVecFrameEdit)},
      {Caption(98855), LX_EDIT(CompleteVecZStdEdit), LX_EDIT(CompleteVecZDBEdit), LX_EDIT(CompleteVecZFrameEdit)},
      {Caption(98857), LX_EDIT(CompleteNormNoOfTextObjEdit), LX_EDIT(CompleteCONoOfTextObjEdit)},
      {Empty(), LX_MEMO(CompleteSTDFontSizeMemo, 1), LX_MEMO(CompleteCOFontSizeMemo, 1)},
      {Caption(98862), LX_EDIT(CompleteNoOfSTDLetterEdit), LX_EDIT(CompleteNoOfCOLetterEdit)},
      {Caption(98832), LX_EDIT(CompleteNoOfObjectEdit)},
      {Caption(98854), LX_EDIT(CompleteVecMoveEdit)},
      {Caption(98860), LX_EDIT(CompleteVecCutContourEdit)},
      {Caption(98858), LX_EDIT(CompleteAreaSqrMMEdit), LX_HIDDEN_EDIT(CompleteAreaSqrMEdit)}},
     -1, 4},
};
#undef LX_EDIT
#undef LX_HIDDEN_EDIT
#undef LX_MEMO

} // namespace

// Builds the pages in tab order and sets every text at the end through Translate. Each edit and
// memo that the fill methods write to has to be created here, because those methods use the
// pointers without testing them.
TCalcMemoDlg::TCalcMemoDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_translation(store, TranslationSlot::CalcMemoDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("CalcMemoDlg"));
    PageControl = Named(new QTabWidget, "PageControl");
    // Remembers each label with its text number, so that a change of language can refill the
    // captions of all pages in one loop.
    auto caption = [this](int text) {
        auto *l = new QLabel;
        m_captions.append({l, text});
        return l;
    };
    auto row = [&](QGridLayout *g, int r, int text, QWidget *a, QWidget *b = nullptr) {
        g->addWidget(caption(text), r, 0);
        g->addWidget(a, r, 1);
        if (b)
            g->addWidget(b, r, 2);
    };
    // The tab is added with an empty title; Translate names it by its index.
    auto page = [&](const char *name) {
        auto *w = Named(new QWidget, name);
        PageControl->addTab(w, QString());
        return w;
    };
    // Keeps the grid of the dimensions page, since its last two rows hold widgets the table cannot
    // describe.
    QGridLayout *dimensions = nullptr;

    // The five pages of figures, each a grid of captions, edits and memos.
    for (const EditPage &p : kEditPages) {
        auto *g = new QGridLayout(page(p.Name));
        for (int r = 0; r < int(p.Rows.size()); ++r) {
            int column = 0;
            for (const Cell &c : p.Rows[r]) {
                QWidget *w = nullptr;
                if (c.Text)
                    w = caption(c.Text);
                else if (c.EditField) {
                    auto *e = Edit(c.Name);
                    // A hidden edit is created and stored like the others, so FillStatistics can
                    // write to it without a special case.
                    if (c.Hidden)
                        e->hide();
                    // Stores the new widget in the member named by the table; for
                    // AreaPDFNormSqrMEdit this is the same as assigning that member directly.
                    this->*c.EditField = e;
                    w = e;
                } else if (c.MemoField)
                    w = this->*c.MemoField = Memo(c.Name);
                if (w)
                    g->addWidget(w, r, column, 1, c.Span);
                // Advances for empty cells too. In the first row of "CutOutsPage" the empty cell
                // takes column 0, so the two captions land in columns 1 and 2, above their edits.
                column += c.Span;
            }
        }
        if (p.StretchRow >= 0)
            g->setRowStretch(p.StretchRow, 1);
        g->setColumnStretch(p.StretchColumn, 1);
        // The string_view makes this a comparison of characters; two plain char pointers would
        // compare addresses. The match is needed, as the grid is used below without a test.
        if (p.Name == std::string_view("DimensionsPage"))
            dimensions = g;
    }
    // The material type and the unit below the sizes.
    MaterialTypePlateRadioButton = Named(new QRadioButton, "MaterialTypePlateRadioButton");
    MaterialTypeEndlessRadioButton = Named(new QRadioButton, "MaterialTypeEndlessRadioButton");
    MaterialTypePlateRadioButton->setChecked(true);
    // The type comes from the material, not from the user.
    MaterialTypePlateRadioButton->setEnabled(false);
    MaterialTypeEndlessRadioButton->setEnabled(false);
    dimensions->addWidget(MaterialTypePlateRadioButton, 4, 1);
    dimensions->addWidget(MaterialTypeEndlessRadioButton, 4, 2);
    UnitComboBox = Named(new QComboBox, "UnitComboBox");
    // Three items without text reserve the indexes that Translate fills in and that
    // UnitComboBoxChange turns into a CalcUnitChoice.
    UnitComboBox->addItems({QString(), QString(), QString()});
    row(dimensions, 5, 98845, UnitComboBox);
    // "Materialaufwand"
    {
        auto *v = new QVBoxLayout(page("MaterialPage"));
        auto *top = new QHBoxLayout;
        MEVMaterialCodeLabel = Named(new QLabel, "MEVMaterialCodeLabel");
        MaterialErrorLabel = Named(new QLabel, "MaterialErrorLabel");
        MaterialErrorLabel->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
        top->addWidget(caption(98863));
        top->addWidget(MEVMaterialCodeLabel);
        top->addSpacing(20);
        top->addWidget(MaterialErrorLabel, 1);
        v->addLayout(top);
        v->addWidget(caption(98864));
        MEVGrid = Grid("MEVGrid", 3);
        v->addWidget(MEVGrid, 1);
    }
    // "Auswertung Zeit"
    {
        auto *v = new QVBoxLayout(page("TimePage"));
        auto *top = new QHBoxLayout;
        MCResInUseComboBox = Named(new QComboBox, "MCResInUseComboBox");
        MCResInUseComboBox->setMinimumWidth(80);
        CalcRessourceButton = Named(new QPushButton, "CalcRessourceButton");
        top->addWidget(caption(98865));
        top->addWidget(MCResInUseComboBox);
        top->addWidget(CalcRessourceButton);
        top->addStretch(1);
        v->addLayout(top);
        ProcessingEVGrid = Grid("ProcessingEVGrid", 6);
        v->addWidget(ProcessingEVGrid, 1);
        connect(CalcRessourceButton, &QPushButton::clicked, this, [this] { CalcRessourceButtonClick(); });
    }
    // "Gesamtkosten"
    {
        auto *v = new QVBoxLayout(page("CostPage"));
        auto *top = new QHBoxLayout;
        LabelCount = Named(new QLabel, "LabelCount");
        CalcCompleteCostButton = Named(new QPushButton, "CalcCompleteCostButton");
        top->addWidget(LabelCount);
        top->addWidget(CalcCompleteCostButton);
        top->addStretch(1);
        v->addLayout(top);
        JobCompleteCostGrid = Grid("JobCompleteCostGrid", 5);
        v->addWidget(JobCompleteCostGrid, 1);
        connect(CalcCompleteCostButton, &QPushButton::clicked, this, [this] { CalcCompleteCostButtonClick(); });
    }

    OKButton = Named(new QPushButton, "OKButton");
    SaveCalcButton = Named(new QPushButton, "SaveCalcButton");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SaveCalcButton);
    buttons->addWidget(OKButton);
    auto *main = new QVBoxLayout(this);
    main->addWidget(PageControl, 1);
    main->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveCalcButton, &QPushButton::clicked, this, [this] { SaveCalcButtonClick(); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so resetting
    // the box in code does not refill the pages.
    connect(UnitComboBox, &QComboBox::activated, this, [this](int index) { UnitComboBoxChange(index); });
    resize(1060, 600);
    Translate();
}

// Sets every fixed text again and can run at any time after construction. It does not touch the
// figures, the grids or the material messages, which keep the language they were filled in until
// the next fill.
void TCalcMemoDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(98830));
    // Five pages from the table plus the three built by hand: tab 0 gets text 98831 and tab 7 gets
    // 98838.
    for (int i = 0; i < 8; ++i)
        PageControl->setTabText(i, t.GetText(98831 + i));
    for (const auto &[label, text] : m_captions)
        label->setText(t.GetText(text));
    MaterialTypePlateRadioButton->setText(t.GetText(98843));
    MaterialTypeEndlessRadioButton->setText(t.GetText(98844));
    // Changes the texts in place, so the selected unit survives a change of language.
    for (int i = 0; i < 3; ++i)
        UnitComboBox->setItemText(i, t.GetText(98846 + i));
    CalcRessourceButton->setText(t.GetText(98866));
    CalcCompleteCostButton->setText(t.GetText(98866));
    // The count is part of the label text, so it is put back from m_countShown here; without a
    // shown count the caption stands alone.
    LabelCount->setText(t.GetText(98867) + (m_countShown ? QLatin1Char(' ') + QString::number(*m_countShown) : QString()));
    OKButton->setText(t.GetText(98868));
    SaveCalcButton->setText(t.GetText(98869));
}

// Replaces the whole content of a grid; an empty list of rows just clears it. A row shorter than
// the grid is padded with empty cells, as value() returns an empty text past the end, and cells
// beyond the last column are not shown. A row such as {"", "Total"} becomes a bold heading, while
// one with only empty cells stays a plain spacer.
void TCalcMemoDlg::FillGrid(QTableWidget *grid, const TCalcGrid &rows)
{
    grid->clearContents();
    grid->setRowCount(int(rows.size()));
    const QColor face = grid->palette().color(QPalette::Button);
    for (int r = 0; r < int(rows.size()); ++r) {
        // A row without a first cell is a heading.
        const bool heading = rows[r].value(0).isEmpty() && !rows[r].join(QString()).isEmpty();
        for (int c = 0; c < grid->columnCount(); ++c) {
            auto *item = new QTableWidgetItem(rows[r].value(c));
            if (heading) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                item->setBackground(face);
            }
            // The table takes ownership of the item and deletes it when it is cleared or replaced.
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
}

// Brings the reused dialog back to its starting state before each showing. The unit has to be set
// before the two fill methods, which format with it.
void TCalcMemoDlg::Prepare()
{
    MEVGrid->setColumnWidth(0, 250);
    m_unit = CalcUnitChoice(0);
    // The box shows the unit the figures are in.
    const QSignalBlocker block(UnitComboBox);
    UnitComboBox->setCurrentIndex(0);
    // The evaluations of an earlier run would not match this one.
    FillGrid(ProcessingEVGrid, {});
    FillGrid(JobCompleteCostGrid, {});
    // Dropped before Translate runs, so the label loses the count of the earlier job.
    m_countShown.reset();
    Translate();
    FillDimensions();
    FillStatistics();
}

void TCalcMemoDlg::Execute()
{
    Prepare();
    exec();
}

// Formats the figures anew from the same data. FillDimensions also evaluates the material again,
// so its message can appear once more and the resource box returns to its first entry. The time
// and cost grids keep their rows.
void TCalcMemoDlg::UnitComboBoxChange(int index)
{
    m_unit = CalcUnitChoice(index);
    FillDimensions();
    FillStatistics();
}

// Fills the dimension and material pages and the resource box from the current job. Without a job
// or tools it returns early and the fields keep their content.
void TCalcMemoDlg::FillDimensions()
{
    MEVGrid->clearSelection();
    MEVGrid->setCurrentCell(-1, -1);
    if (!CurrentJob || !Tools)
        return;
    const TBMJob &job = *CurrentJob;
    const TPrinterLayout &l = job.PrinterLayout;
    const TBMObject &plate = job.Plate();
    BMLabelWidthEdit->setText(CalcLengthText(plate.Width, m_unit));
    BMLabelLengthEdit->setText(CalcLengthText(plate.Height, m_unit));
    BMMatrixWidthEdit->setText(CalcLengthText(l.MaterialWidth, m_unit));
    BMMatrixLengthEdit->setText(CalcLengthText(l.MaterialLength, m_unit));
    BMMaterialWidthEdit->setText(CalcLengthText(l.MultiMatrixWidth, m_unit));
    BMMaterialLengthEdit->setText(CalcLengthText(l.MultiMatrixLength, m_unit));

    // Evaluated before the material fields are read, because its result decides whether the loaded
    // material belongs to this job.
    const TMaterialEvaluation evaluation = EvaluateMaterial(*Tools, job, m_unit);
    // Without the job's row the material fields would show the one loaded before.
    TMaterialParameter *m = evaluation.UnknownMaterial ? nullptr : Tools->Material;
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusiveness is
    // lifted for the moment. Both buttons then stay off when the material is unknown or its type
    // is neither 1 nor 2.
    for (QRadioButton *b : {MaterialTypePlateRadioButton, MaterialTypeEndlessRadioButton}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    if (m && m->MaterialType == 1)
        MaterialTypePlateRadioButton->setChecked(true);
    else if (m && m->MaterialType == 2)
        MaterialTypeEndlessRadioButton->setChecked(true);
    // An empty field stands for an unknown material; a 0 would read like a real size.
    MCWidthEdit->setText(m ? CalcLengthText(m->Width, m_unit) : QString());
    MCLengthEdit->setText(m ? CalcLengthText(m->Length, m_unit) : QString());
    MaterialErrorLabel->setText(evaluation.ErrorLabel);
    if (!evaluation.Message.isEmpty())
        ShowError(evaluation.Message);
    FillGrid(MEVGrid, evaluation.Rows);
    // FillGrid has just fitted the columns to their contents, so the fixed width of the first one
    // has to be set again afterwards.
    MEVGrid->setColumnWidth(0, 250);
    MEVMaterialCodeLabel->setText(QStringLiteral("M") + job.Materialcode);
    // Emptied even when the material is unknown, so no resource of an earlier material can be
    // picked for this job.
    MCResInUseComboBox->clear();
    if (m)
        for (int i = 0; i < m->UsableResourceCount(); ++i)
            MCResInUseComboBox->addItem(m->UsableResourceId(i));
    // Index -1 means no selection; the current text is then empty, which CalcRessourceButtonClick
    // answers with a warning.
    MCResInUseComboBox->setCurrentIndex(MCResInUseComboBox->count() > 0 ? 0 : -1);
}

// Writes the sums held by the tools to the figure pages. It needs no current job, only the tools,
// and calculates nothing beyond adding sums together.
void TCalcMemoDlg::FillStatistics()
{
    if (!Tools)
        return;
    const TCalcTools &t = *Tools;
    const TLanguagePropertyDialog &store = m_store;
    // Both read m_unit when called, so all lengths and areas of one fill share the same unit.
    auto length = [this](double v) { return CalcLengthText(v, m_unit); };
    auto area = [this](double v) { return CalcAreaText(v, m_unit); };
    VecNormFontSizeMemo->clear();
    VecCOFontSizeMemo->clear();
    VecFrameFontSizeMemo->clear();
    PDFNoOfObjEdit->setText(QString::number(t.PdfCount));
    AreaPDFNormSqrMMEdit->setText(area(t.PdfArea));
    AreaPDFNormSqrMEdit->setText(SquareMetres(t.PdfArea));
    VecNormCutContourLengthEdit->setText(length(t.PrintFileContourLength));
    AreaBMObjNormSqrMMEdit->setText(area(t.SurfaceArea));
    AreaBMObjNormSqrMEdit->setText(SquareMetres(t.SurfaceArea));

    // Ties one set of sums to the widgets that show it, so standard objects, cut-outs and frames
    // go through the same loop.
    struct Block {
        const TCalcVectorType &sums;
        QLineEdit *count, *object, *travel, *z, *zCount, *texts;
        QPlainTextEdit *memo;
    };
    // The entries are matched to the members by position alone. Six of them are line edits, so two
    // swapped by mistake would still compile and show figures in the wrong fields.
    const Block blocks[] = {
        {t.Standard, VecNormNoOfObjEdit, VecNormEdit, VecNormMoveEdit, VecNormZEdit, VecNormNoOfZEdit,
         VecNormNoOfTextObjEdit, VecNormFontSizeMemo},
        {t.CutOuts, CONoOfObjEdit, VecCOEdit, VecCOMoveEdit, VecCOZEdit, VecCONoOfZEdit, VecCONoOfTextObjEdit,
         VecCOFontSizeMemo},
        {t.Frames, FrameNoOfObjEdit, VecFrameEdit, VecFrameMoveEdit, VecFrameZEdit, VecFrameNoOfZEdit,
         VecFrameNoOfTextObjEdit, VecFrameFontSizeMemo},
    };
    for (const Block &b : blocks) {
        b.count->setText(QString::number(b.sums.ObjectCount));
        b.object->setText(length(b.sums.ObjectLength));
        b.travel->setText(length(b.sums.TravelLength));
        b.z->setText(length(b.sums.ZLength));
        b.zCount->setText(QString::number(b.sums.ZCount));
        // Counts the entries of the size list, not the characters; an empty list shows a text
        // instead of 0.
        b.texts->setText(b.sums.TextSizes.isEmpty() ? store.GetText(98871)
                                                    : QString::number(b.sums.TextSizes.size()));
        // Each entry holds a size and a count: "350#12" gives a line with 350 formatted as a
        // length in the chosen unit, followed by 12.
        QStringList lines;
        for (const QString &entry : b.sums.TextSizes)
            lines << store.GetText(98872) + QLatin1Char(' ') + length(entry.section(QLatin1Char('#'), 0, 0).toLongLong())
                         + store.GetText(98873) + entry.section(QLatin1Char('#'), 1);
        b.memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    VecCOCutContourLengthEdit->setText(length(t.CutFileContourLength));

    // The cast on the first count makes the whole addition run in 64 bits, so large counts do not
    // overflow on the way.
    CompleteNoOfObjectEdit->setText(
        QString::number(qint64(t.Standard.ObjectCount) + t.CutOuts.ObjectCount + t.Frames.ObjectCount + t.PdfCount));
    CompleteVecMoveEdit->setText(length(t.Standard.TravelLength + t.CutOuts.TravelLength + t.Frames.TravelLength));
    CompleteVecStdEdit->setText(length(t.Standard.ObjectLength));
    CompleteVecDBEdit->setText(length(t.CutOuts.ObjectLength));
    CompleteVecFrameEdit->setText(length(t.Frames.ObjectLength));
    CompleteVecCutContourEdit->setText(length(t.PrintFileContourLength + t.CutFileContourLength));
    CompleteAreaSqrMMEdit->setText(area(t.PdfArea + t.SurfaceArea));
    CompleteAreaSqrMEdit->setText(SquareMetres(t.PdfArea + t.SurfaceArea));
    CompleteVecZStdEdit->setText(length(t.Standard.ZLength));
    CompleteVecZDBEdit->setText(length(t.CutOuts.ZLength));
    CompleteVecZFrameEdit->setText(length(t.Frames.ZLength));
    // Copied from the fields of the other pages, which the loop above has just filled; moved
    // before it, these lines would take over emptied memos and old counts.
    CompleteSTDFontSizeMemo->setPlainText(VecNormFontSizeMemo->toPlainText());
    CompleteCOFontSizeMemo->setPlainText(VecCOFontSizeMemo->toPlainText());
    CompleteNormNoOfTextObjEdit->setText(VecNormNoOfTextObjEdit->text());
    CompleteCONoOfTextObjEdit->setText(VecCONoOfTextObjEdit->text());
    // Adds up the counts behind the "#", so sizes "350#12" and "500#8" show 20 here, while the
    // number of entries shown elsewhere is 2.
    CompleteNoOfSTDLetterEdit->setText(QString::number(CharacterSum(t.Standard.TextSizes)));
    CompleteNoOfCOLetterEdit->setText(QString::number(CharacterSum(t.CutOuts.TextSizes)));
}

// Writes the statistics to a file the user picks. Without tools or a registered file chooser the
// click has no effect.
void TCalcMemoDlg::SaveCalcButtonClick()
{
    if (!Tools)
        return;
    auto &choose = OutputServices().ChooseSaveFile;
    if (!choose)
        return;
    TSaveFileRequest request;
    // Without loaded options the request carries no folder.
    request.Folder = ProgramOptions ? ProgramOptions->DirJobs : QString();
    request.Filter = m_store.GetText(98911) + QStringLiteral("|*.txt");
    const std::optional<QString> file = choose(request);
    // No file or an empty name ends the save without a message.
    if (!file || file->isEmpty())
        return;
    QString error;
    if (!Tools->BuildStatisticsCsv(*file, &error))
        ShowError(error);
}

// Evaluates the times for the resource selected in the box. An empty selection is answered first,
// with a warning, and leaves the grid as it is.
void TCalcMemoDlg::CalcRessourceButtonClick()
{
    if (MCResInUseComboBox->currentText().isEmpty()) {
        ShowMessage({m_store.GetText(98901), m_store.GetText(98902), MessageIcon::Warning, MessageButton::Ok});
        return;
    }
    if (!Tools)
        return;
    TCalcGrid rows;
    QString error;
    if (!EvaluateResource(*Tools, MCResInUseComboBox->currentText(), rows, &error)) {
        // After a failure the grid is emptied, so the rows of a resource evaluated earlier do not
        // stand beside the new selection. Anything already gathered in rows is dropped.
        FillGrid(ProcessingEVGrid, {});
        ShowError(error);
        return;
    }
    FillGrid(ProcessingEVGrid, rows);
}

// Evaluates the total cost of the current job. A job without a material code gets a warning and
// the grid stays unchanged.
void TCalcMemoDlg::CalcCompleteCostButtonClick()
{
    if (!CurrentJob || !Tools)
        return;
    const TBMJob &job = *CurrentJob;
    if (job.Materialcode.isEmpty()) {
        ShowMessage({m_store.GetText(98903), m_store.GetText(98904), MessageIcon::Warning, MessageButton::Ok});
        return;
    }
    // Remembered as well as shown, because Translate builds this label anew and would otherwise
    // lose the count.
    m_countShown = job.MatrixCopyCount;
    LabelCount->setText(m_store.GetText(98867) + QLatin1Char(' ') + QString::number(job.MatrixCopyCount));
    QStringList problems;
    // Every job carries a work-step list (possibly empty).
    const TCalcGrid rows = EvaluateTotalCost(*Tools, job, job.JobWorksteps, problems);
    // The rows are shown even when problems were reported, and before the message opens, so the
    // user can see the result behind it.
    FillGrid(JobCompleteCostGrid, rows);
    // The same problem reported more than once is shown as one line.
    problems.removeDuplicates();
    if (!problems.isEmpty())
        ShowError(problems.join(QLatin1Char('\n')));
}

// Creates the dialog on first use and returns the same one afterwards. The QPointer turns null
// when Qt deletes the dialog along with its parent window, so the next call makes a new one
// instead of using a dead pointer. The parent matters only for a call that creates the dialog.
TCalcMemoDlg &CalcMemoDlg(QWidget *parent)
{
    static QPointer<TCalcMemoDlg> dialog;
    if (!dialog)
        dialog = new TCalcMemoDlg(LanguagePropertyDialog(), parent ? parent : QApplication::activeWindow());
    return *dialog;
}

// Entry point for the calculation of the current job; without a job nothing opens. The tools are
// made ready and the report is built before the dialog is shown, since Prepare reads from the
// tools straight away. The call returns once the dialog is closed.
void ShowUsageCalculation(TCalcTools &tools)
{
    if (!CurrentJob)
        return;
    // A job already set by the caller is kept.
    if (!tools.Job)
        tools.Job = CurrentJob.get();
    if (TMaterialParameter *m = tools.Material) {
        // Set before the two loads, so the material parameters name the material of this job when
        // the lists are read.
        m->MaterialCode = CurrentJob->Materialcode;
        QString error;
        // Without a readable material list the statistics still show.
        if (!m->LoadMaterialCodes(&error) || !m->LoadResources(&error))
            ShowError(error);
    }
    QStringList statistics;
    tools.BuildStatisticsReport(statistics);
    TCalcMemoDlg &dialog = CalcMemoDlg();
    dialog.Tools = &tools;
    // The list lives on this function's stack. That is enough while the modal Execute runs, but
    // the shared dialog outlives the call, so the pointer is cleared right after it.
    dialog.StatisticsList = &statistics;
    dialog.Execute();
    dialog.StatisticsList = nullptr;
}

} // namespace lx
