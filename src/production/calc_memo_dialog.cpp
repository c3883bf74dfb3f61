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

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "platform/notifier.h"
#include "production/calc_tools.h"
#include "production/material_parameter.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

template <typename W> W *Named(W *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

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

QTableWidget *Grid(const char *name, int columns)
{
    auto *g = Named(new QTableWidget(0, columns), name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    return g;
}

QString SquareMetres(double squareMillimetres)
{
    return FormatFloat(QStringLiteral("0.00000"), squareMillimetres / 1000000) + QStringLiteral(" m²");
}

// The characters counted over every "size#count" line.
qint64 CharacterSum(const QStringList &sizes)
{
    qint64 sum = 0;
    for (const QString &line : sizes)
        sum += line.section(QLatin1Char('#'), 1).toLongLong();
    return sum;
}

} // namespace

TCalcMemoDlg::TCalcMemoDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_translation(store, TranslationSlot::CalcMemoDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("CalcMemoDlg"));
    PageControl = Named(new QTabWidget, "PageControl");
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
    auto page = [&](const char *name) {
        auto *w = Named(new QWidget, name);
        PageControl->addTab(w, QString());
        return w;
    };

    // "Abmessungen"
    {
        auto *g = new QGridLayout(page("DimensionsPage"));
        BMLabelWidthEdit = Edit("BMLabelWidthEdit");
        BMLabelLengthEdit = Edit("BMLabelLengthEdit");
        BMMatrixWidthEdit = Edit("BMMatrixWidthEdit");
        BMMatrixLengthEdit = Edit("BMMatrixLengthEdit");
        BMMaterialWidthEdit = Edit("BMMaterialWidthEdit");
        BMMaterialLengthEdit = Edit("BMMaterialLengthEdit");
        MCWidthEdit = Edit("MCWidthEdit");
        MCLengthEdit = Edit("MCLengthEdit");
        row(g, 0, 98839, BMLabelWidthEdit, BMLabelLengthEdit);
        row(g, 1, 98840, BMMatrixWidthEdit, BMMatrixLengthEdit);
        row(g, 2, 98841, BMMaterialWidthEdit, BMMaterialLengthEdit);
        row(g, 3, 98842, MCWidthEdit, MCLengthEdit);
        MaterialTypePlateRadioButton = Named(new QRadioButton, "MaterialTypePlateRadioButton");
        MaterialTypeEndlessRadioButton = Named(new QRadioButton, "MaterialTypeEndlessRadioButton");
        MaterialTypePlateRadioButton->setChecked(true);
        // The type comes from the material, not from the user.
        MaterialTypePlateRadioButton->setEnabled(false);
        MaterialTypeEndlessRadioButton->setEnabled(false);
        g->addWidget(MaterialTypePlateRadioButton, 4, 1);
        g->addWidget(MaterialTypeEndlessRadioButton, 4, 2);
        UnitComboBox = Named(new QComboBox, "UnitComboBox");
        UnitComboBox->addItems({QString(), QString(), QString()});
        row(g, 5, 98845, UnitComboBox);
        g->setRowStretch(6, 1);
        g->setColumnStretch(3, 1);
    }
    // "Anzahl Objekte"
    {
        auto *g = new QGridLayout(page("CountsPage"));
        VecNormNoOfObjEdit = Edit("VecNormNoOfObjEdit");
        PDFNoOfObjEdit = Edit("PDFNoOfObjEdit");
        CONoOfObjEdit = Edit("CONoOfObjEdit");
        FrameNoOfObjEdit = Edit("FrameNoOfObjEdit");
        row(g, 0, 98849, VecNormNoOfObjEdit);
        row(g, 1, 98850, PDFNoOfObjEdit);
        row(g, 2, 98851, CONoOfObjEdit);
        row(g, 3, 98852, FrameNoOfObjEdit);
        g->setRowStretch(4, 1);
        g->setColumnStretch(2, 1);
    }
    // "Druck/Gravur"
    {
        auto *g = new QGridLayout(page("StandardPage"));
        VecNormEdit = Edit("VecNormEdit");
        VecNormMoveEdit = Edit("VecNormMoveEdit");
        VecNormZEdit = Edit("VecNormZEdit");
        VecNormNoOfZEdit = Edit("VecNormNoOfZEdit");
        VecNormNoOfTextObjEdit = Edit("VecNormNoOfTextObjEdit");
        VecNormFontSizeMemo = Memo("VecNormFontSizeMemo");
        AreaBMObjNormSqrMMEdit = Edit("AreaBMObjNormSqrMMEdit");
        AreaBMObjNormSqrMEdit = Edit("AreaBMObjNormSqrMEdit");
        AreaBMObjNormSqrMEdit->hide();
        AreaPDFNormSqrMMEdit = Edit("AreaPDFNormSqrMMEdit");
        AreaPDFNormSqrMEdit = Edit("AreaPDFNormSqrMEdit");
        VecNormCutContourLengthEdit = Edit("VecNormCutContourLengthEdit");
        row(g, 0, 98853, VecNormEdit);
        row(g, 1, 98854, VecNormMoveEdit);
        row(g, 2, 98855, VecNormZEdit);
        row(g, 3, 98856, VecNormNoOfZEdit);
        row(g, 4, 98857, VecNormNoOfTextObjEdit);
        g->addWidget(VecNormFontSizeMemo, 5, 1, 1, 2);
        row(g, 6, 98858, AreaBMObjNormSqrMMEdit, AreaBMObjNormSqrMEdit);
        row(g, 7, 98859, AreaPDFNormSqrMMEdit, AreaPDFNormSqrMEdit);
        row(g, 8, 98860, VecNormCutContourLengthEdit);
        g->setColumnStretch(3, 1);
    }
    // "Durchbrüche/Rahmen/CutContour"
    {
        auto *g = new QGridLayout(page("CutOutsPage"));
        VecCOEdit = Edit("VecCOEdit");
        VecCOMoveEdit = Edit("VecCOMoveEdit");
        VecCOZEdit = Edit("VecCOZEdit");
        VecCONoOfZEdit = Edit("VecCONoOfZEdit");
        VecCONoOfTextObjEdit = Edit("VecCONoOfTextObjEdit");
        VecCOFontSizeMemo = Memo("VecCOFontSizeMemo");
        VecFrameEdit = Edit("VecFrameEdit");
        VecFrameMoveEdit = Edit("VecFrameMoveEdit");
        VecFrameZEdit = Edit("VecFrameZEdit");
        VecFrameNoOfZEdit = Edit("VecFrameNoOfZEdit");
        VecFrameNoOfTextObjEdit = Edit("VecFrameNoOfTextObjEdit");
        VecFrameFontSizeMemo = Memo("VecFrameFontSizeMemo");
        VecCOCutContourLengthEdit = Edit("VecCOCutContourLengthEdit");
        g->addWidget(caption(98851), 0, 1);
        g->addWidget(caption(98852), 0, 2);
        row(g, 1, 98853, VecCOEdit, VecFrameEdit);
        row(g, 2, 98854, VecCOMoveEdit, VecFrameMoveEdit);
        row(g, 3, 98855, VecCOZEdit, VecFrameZEdit);
        row(g, 4, 98856, VecCONoOfZEdit, VecFrameNoOfZEdit);
        row(g, 5, 98857, VecCONoOfTextObjEdit, VecFrameNoOfTextObjEdit);
        g->addWidget(VecCOFontSizeMemo, 6, 1);
        g->addWidget(VecFrameFontSizeMemo, 6, 2);
        row(g, 7, 98861, VecCOCutContourLengthEdit);
        g->setColumnStretch(3, 1);
    }
    // "Gesamt"
    {
        auto *g = new QGridLayout(page("TotalPage"));
        CompleteNoOfObjectEdit = Edit("CompleteNoOfObjectEdit");
        CompleteVecMoveEdit = Edit("CompleteVecMoveEdit");
        CompleteVecStdEdit = Edit("CompleteVecStdEdit");
        CompleteVecDBEdit = Edit("CompleteVecDBEdit");
        CompleteVecFrameEdit = Edit("CompleteVecFrameEdit");
        CompleteVecZStdEdit = Edit("CompleteVecZStdEdit");
        CompleteVecZDBEdit = Edit("CompleteVecZDBEdit");
        CompleteVecZFrameEdit = Edit("CompleteVecZFrameEdit");
        CompleteVecCutContourEdit = Edit("CompleteVecCutContourEdit");
        CompleteAreaSqrMMEdit = Edit("CompleteAreaSqrMMEdit");
        CompleteAreaSqrMEdit = Edit("CompleteAreaSqrMEdit");
        CompleteAreaSqrMEdit->hide();
        CompleteNormNoOfTextObjEdit = Edit("CompleteNormNoOfTextObjEdit");
        CompleteSTDFontSizeMemo = Memo("CompleteSTDFontSizeMemo");
        CompleteCONoOfTextObjEdit = Edit("CompleteCONoOfTextObjEdit");
        CompleteCOFontSizeMemo = Memo("CompleteCOFontSizeMemo");
        CompleteNoOfSTDLetterEdit = Edit("CompleteNoOfSTDLetterEdit");
        CompleteNoOfCOLetterEdit = Edit("CompleteNoOfCOLetterEdit");
        g->addWidget(caption(98849), 0, 1);
        g->addWidget(caption(98851), 0, 2);
        g->addWidget(caption(98852), 0, 3);
        row(g, 1, 98853, CompleteVecStdEdit, CompleteVecDBEdit);
        g->addWidget(CompleteVecFrameEdit, 1, 3);
        row(g, 2, 98855, CompleteVecZStdEdit, CompleteVecZDBEdit);
        g->addWidget(CompleteVecZFrameEdit, 2, 3);
        row(g, 3, 98857, CompleteNormNoOfTextObjEdit, CompleteCONoOfTextObjEdit);
        g->addWidget(CompleteSTDFontSizeMemo, 4, 1);
        g->addWidget(CompleteCOFontSizeMemo, 4, 2);
        row(g, 5, 98862, CompleteNoOfSTDLetterEdit, CompleteNoOfCOLetterEdit);
        row(g, 6, 98832, CompleteNoOfObjectEdit);
        row(g, 7, 98854, CompleteVecMoveEdit);
        row(g, 8, 98860, CompleteVecCutContourEdit);
        row(g, 9, 98858, CompleteAreaSqrMMEdit, CompleteAreaSqrMEdit);
        g->setColumnStretch(4, 1);
    }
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
    connect(UnitComboBox, &QComboBox::activated, this, [this](int index) { UnitComboBoxChange(index); });
    resize(1060, 600);
    Translate();
}

void TCalcMemoDlg::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    setWindowTitle(t.GetText(98830));
    for (int i = 0; i < 8; ++i)
        PageControl->setTabText(i, t.GetText(98831 + i));
    for (const auto &[label, text] : m_captions)
        label->setText(t.GetText(text));
    MaterialTypePlateRadioButton->setText(t.GetText(98843));
    MaterialTypeEndlessRadioButton->setText(t.GetText(98844));
    for (int i = 0; i < 3; ++i)
        UnitComboBox->setItemText(i, t.GetText(98846 + i));
    CalcRessourceButton->setText(t.GetText(98866));
    CalcCompleteCostButton->setText(t.GetText(98866));
    LabelCount->setText(t.GetText(98867) + (m_countShown ? QLatin1Char(' ') + QString::number(*m_countShown) : QString()));
    OKButton->setText(t.GetText(98868));
    SaveCalcButton->setText(t.GetText(98869));
}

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
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
}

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

void TCalcMemoDlg::UnitComboBoxChange(int index)
{
    m_unit = CalcUnitChoice(index);
    FillDimensions();
    FillStatistics();
}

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

    const TMaterialEvaluation evaluation = EvaluateMaterial(*Tools, job, m_unit);
    // Without the job's row the material fields would show the one loaded before.
    TMaterialParameter *m = evaluation.UnknownMaterial ? nullptr : Tools->Material;
    for (QRadioButton *b : {MaterialTypePlateRadioButton, MaterialTypeEndlessRadioButton}) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    if (m && m->MaterialType == 1)
        MaterialTypePlateRadioButton->setChecked(true);
    else if (m && m->MaterialType == 2)
        MaterialTypeEndlessRadioButton->setChecked(true);
    MCWidthEdit->setText(m ? CalcLengthText(m->Width, m_unit) : QString());
    MCLengthEdit->setText(m ? CalcLengthText(m->Length, m_unit) : QString());
    MaterialErrorLabel->setText(evaluation.ErrorLabel);
    if (!evaluation.Message.isEmpty())
        ShowError(evaluation.Message);
    FillGrid(MEVGrid, evaluation.Rows);
    MEVGrid->setColumnWidth(0, 250);
    MEVMaterialCodeLabel->setText(QStringLiteral("M") + job.Materialcode);
    MCResInUseComboBox->clear();
    if (m)
        for (int i = 0; i < m->UsableResourceCount(); ++i)
            MCResInUseComboBox->addItem(m->UsableResourceId(i));
    MCResInUseComboBox->setCurrentIndex(MCResInUseComboBox->count() > 0 ? 0 : -1);
}

void TCalcMemoDlg::FillStatistics()
{
    if (!Tools)
        return;
    const TCalcTools &t = *Tools;
    const TLanguagePropertyDialog &store = m_store;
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

    struct Block {
        const TCalcVectorType &sums;
        QLineEdit *count, *object, *travel, *z, *zCount, *texts;
        QPlainTextEdit *memo;
    };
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
        b.texts->setText(b.sums.TextSizes.isEmpty() ? store.GetText(98871)
                                                    : QString::number(b.sums.TextSizes.size()));
        QStringList lines;
        for (const QString &entry : b.sums.TextSizes)
            lines << store.GetText(98872) + QLatin1Char(' ') + length(entry.section(QLatin1Char('#'), 0, 0).toLongLong())
                         + store.GetText(98873) + entry.section(QLatin1Char('#'), 1);
        b.memo->setPlainText(lines.join(QLatin1Char('\n')));
    }
    VecCOCutContourLengthEdit->setText(length(t.CutFileContourLength));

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
    CompleteSTDFontSizeMemo->setPlainText(VecNormFontSizeMemo->toPlainText());
    CompleteCOFontSizeMemo->setPlainText(VecCOFontSizeMemo->toPlainText());
    CompleteNormNoOfTextObjEdit->setText(VecNormNoOfTextObjEdit->text());
    CompleteCONoOfTextObjEdit->setText(VecCONoOfTextObjEdit->text());
    CompleteNoOfSTDLetterEdit->setText(QString::number(CharacterSum(t.Standard.TextSizes)));
    CompleteNoOfCOLetterEdit->setText(QString::number(CharacterSum(t.CutOuts.TextSizes)));
}

void TCalcMemoDlg::SaveCalcButtonClick()
{
    if (!Tools)
        return;
    auto &choose = OutputServices().ChooseSaveFile;
    if (!choose)
        return;
    TSaveFileRequest request;
    request.Folder = ProgramOptions ? ProgramOptions->DirJobs : QString();
    request.Filter = m_store.GetText(98911) + QStringLiteral("|*.txt");
    const std::optional<QString> file = choose(request);
    if (!file || file->isEmpty())
        return;
    QString error;
    if (!Tools->BuildStatisticsCsv(*file, &error))
        ShowError(error);
}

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
        FillGrid(ProcessingEVGrid, {});
        ShowError(error);
        return;
    }
    FillGrid(ProcessingEVGrid, rows);
}

void TCalcMemoDlg::CalcCompleteCostButtonClick()
{
    if (!CurrentJob || !Tools)
        return;
    const TBMJob &job = *CurrentJob;
    if (job.Materialcode.isEmpty()) {
        ShowMessage({m_store.GetText(98903), m_store.GetText(98904), MessageIcon::Warning, MessageButton::Ok});
        return;
    }
    m_countShown = job.MatrixCopyCount;
    LabelCount->setText(m_store.GetText(98867) + QLatin1Char(' ') + QString::number(job.MatrixCopyCount));
    QStringList problems;
    // Every job carries a work-step list (possibly empty).
    const TCalcGrid rows = EvaluateTotalCost(*Tools, job, job.JobWorksteps, problems);
    FillGrid(JobCompleteCostGrid, rows);
    problems.removeDuplicates();
    if (!problems.isEmpty())
        ShowError(problems.join(QLatin1Char('\n')));
}

TCalcMemoDlg &CalcMemoDlg(QWidget *parent)
{
    static QPointer<TCalcMemoDlg> dialog;
    if (!dialog)
        dialog = new TCalcMemoDlg(LanguagePropertyDialog(), parent ? parent : QApplication::activeWindow());
    return *dialog;
}

void ShowUsageCalculation(TCalcTools &tools)
{
    if (!CurrentJob)
        return;
    if (!tools.Job)
        tools.Job = CurrentJob.get();
    if (TMaterialParameter *m = tools.Material) {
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
    dialog.StatisticsList = &statistics;
    dialog.Execute();
    dialog.StatisticsList = nullptr;
}

} // namespace lx
