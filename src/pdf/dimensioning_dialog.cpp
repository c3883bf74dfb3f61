/*
 * Lets the user edit the dimensioning options and produce dimensioned PDF sketches. The
 * constructor builds three tab pages and connects handlers that write single options as controls
 * change; LoadFromOptions fills the controls, and StoreControls writes them back together on OK or
 * when saving defaults. The legend grid and comment field values come from a workbook picked by
 * sketch kind and paper, and Request gathers them for MakeDimensioningSketch. ProgramOptions and
 * CurrentJob are shared globals that may be null, so they are tested before use.
 * DimensioningActive is switched on by the refresh and sketch buttons and off again by Execute.
 */
#include "pdf/dimensioning_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/image_editor.h"
#include "platform/notifier.h"
#include "render/dimension_lines.h"
#include "render/painter.h"
#include "settings/dialog_controls_widget.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// The constants in this block are numbers of language texts, looked up through m_store.GetText, so
// changing one changes which text a control shows.
constexpr int kCaption = 38800;
constexpr int kLayoutTab = 38801;
constexpr int kFrameTab = 38802;
constexpr int kMemoTab = 38803;
constexpr int kLabelSketch = 38804;
constexpr int kMaterialSketch = 38805;
constexpr int kPaper = 38806;
constexpr int kPaperFirst = 38807; // four papers
constexpr int kMaximize = 38811;
constexpr int kMode = 38812;
// Translate adds the combo index to this number, so the four texts must stay consecutive and in
// the order of the modes.
constexpr int kModeFirst = 38813; // four kinds
constexpr int kGraphic = 38817;
constexpr int kTextFrames = 38818;
constexpr int kRadius = 38819;
constexpr int kLine = 38820;
constexpr int kDistance = 38821;
constexpr int kArrow = 38822;
constexpr int kPosition = 38823;
constexpr int kTextSize = 38824;
constexpr int kSize = 38825;
constexpr int kUseFrame = 38826;
constexpr int kBottom = 38827;
constexpr int kUseMemo = 38828;
constexpr int kMemoX = 38829;
constexpr int kMemoY = 38830;
constexpr int kMemoSize = 38831;
constexpr int kMemoWidth = 38832;
constexpr int kMemoHeight = 38833;
constexpr int kRefresh = 38834;
constexpr int kOk = 38835;
constexpr int kCreatePdf = 38836;
constexpr int kSaveDefault = 38837;
constexpr int kNoFrame = 38851;
// The three column texts are used twice: for the horizontal header labels in Translate and for the
// first grid row in LoadLegend.
constexpr int kKeyColumn = 38880;
constexpr int kTextColumn = 38881;
constexpr int kSizeColumn = 38882;
constexpr int kFrameCancelled = 38889;
constexpr int kSaved = 45120;
constexpr int kSavedCaption = 45121;
constexpr int kNotANumber = 97125;

// Internal length units per display unit. Without a job, or with a factor of zero or less, 100 is
// used, so dividing by the result is always possible.
double UnitFactor()
{
    return CurrentJob && CurrentJob->UnitFactor > 0 ? CurrentJob->UnitFactor : 100.0;
}

// Inverse of ReadLength for display. With a job the job's own formatting decides; without one the
// factor is 100, so a stored 1250 is shown as 12.5 with two decimals.
QString LengthText(std::int32_t v)
{
    if (CurrentJob)
        return DimensionLengthText(*CurrentJob, v);
    return FormatFloat(QStringLiteral("0.00"), v / UnitFactor());
}

QLineEdit *LengthEdit(const char *name)
{
    QLineEdit *e = NamedEdit(name);
    e->setMaximumWidth(90);
    return e;
}

} // namespace

// Members initialise in declaration order, so m_store is bound before m_translation, which is
// declared last and therefore also destroyed first. The widgets the callback touches are only
// created in the body, which is why the body ends with its own call to Translate.
TDimensioningDlg::TDimensioningDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent), m_store(store),
      m_translation(store, TranslationSlot::DimensioningDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("DimensioningDlg"));
    CancelButton->hide(); // the window closes without OK through its title bar

    // Layout page.
    CreateLabelSketchRadioButton = Named(new QRadioButton, "CreateLabelSketchRadioButton");
    CreateMaterialSketchRadioButton = Named(new QRadioButton, "CreateMaterialSketchRadioButton");
    PaperSizeComboBox = Named(new QComboBox, "PaperSizeComboBox");
    // Four empty entries reserve the places that Translate fills with setItemText, which has no
    // effect on an index that does not exist. The entry order is the stored DimPaperSize and also
    // the index given to LegendPaperKey.
    PaperSizeComboBox->addItems({QString(), QString(), QString(), QString()});
    MaximizeLabelSizeCheckbox = NamedCheck("MaximizeLabelSizeCheckbox", QString());
    MaximizeScaleComboBox = Named(new QComboBox, "MaximizeScaleComboBox");
    // Gives six entries, 50% to 100%. The option stores the index and not the percentage, so index
    // 3 means 80%; LoadFromOptions checks against the same count of six.
    for (int p = 50; p <= 100; p += 10)
        MaximizeScaleComboBox->addItem(QStringLiteral("%1%").arg(p));
    DimModeComboBox = Named(new QComboBox, "DimModeComboBox");
    // The index here is one less than the stored mode: entries 0 to 3 stand for DimMode 1 to 4.
    DimModeComboBox->addItems({QString(), QString(), QString(), QString()});
    DimGraphicObjCheckBox = NamedCheck("DimGraphicObjCheckBox", QString());
    DimTextFrameObjCheckBox = NamedCheck("DimTextFrameObjCheckBox", QString());
    DimPlateRadiusCheckBox = NamedCheck("DimPlateRadiusCheckBox", QString());
    DIMLinePosEdit = LengthEdit("DIMLinePosEdit");
    DIMObjLinePosEdit = LengthEdit("DIMObjLinePosEdit");
    DIMArrowSizeEdit = LengthEdit("DIMArrowSizeEdit");
    DIMTextHeightPosEdit = LengthEdit("DIMTextHeightPosEdit");
    DIMTextHeightPos2Edit = LengthEdit("DIMTextHeightPos2Edit");
    DIMTextHeightSizeEdit = LengthEdit("DIMTextHeightSizeEdit");
    m_paperLabel = NamedLabel("PaperSizeLabel", QString());
    m_modeLabel = NamedLabel("DimModeLabel", QString());
    m_lineLabel = NamedLabel("DimLineLabel", QString());
    m_lineDistanceLabel = NamedLabel("DimLinePosLabel", QString());
    m_objDistanceLabel = NamedLabel("DimObjLinePosLabel", QString());
    m_arrowLabel = NamedLabel("DimArrowSizeLabel", QString());
    m_textSizeLabel = NamedLabel("DimTextSizeLabel", QString());
    m_positionLabel = NamedLabel("DimTextPosLabel", QString());
    m_sizeLabel = NamedLabel("DimTextSizeSizeLabel", QString());

    auto *layoutPage = new QWidget;
    auto *lg = new QGridLayout(layoutPage);
    lg->addWidget(CreateLabelSketchRadioButton, 0, 0, 1, 2);
    lg->addWidget(CreateMaterialSketchRadioButton, 0, 2, 1, 2);
    AddRow(lg, m_paperLabel, PaperSizeComboBox);
    auto *scaleRow = new QHBoxLayout;
    scaleRow->addWidget(MaximizeLabelSizeCheckbox);
    scaleRow->addWidget(MaximizeScaleComboBox);
    scaleRow->addStretch(1);
    lg->addLayout(scaleRow, lg->rowCount(), 0, 1, 4);
    AddRow(lg, m_modeLabel, DimModeComboBox);
    auto *checks = new QHBoxLayout;
    checks->addWidget(DimGraphicObjCheckBox);
    checks->addWidget(DimTextFrameObjCheckBox);
    checks->addWidget(DimPlateRadiusCheckBox);
    checks->addStretch(1);
    lg->addLayout(checks, lg->rowCount(), 0, 1, 4);
    // The rows from here on are placed by hand because they use separate columns for group
    // caption, field caption and edit; the count taken here continues below the rows added so far.
    int row = lg->rowCount();
    lg->addWidget(m_lineLabel, row, 0);
    lg->addWidget(m_lineDistanceLabel, row, 1);
    lg->addWidget(DIMLinePosEdit, row, 2);
    ++row;
    lg->addWidget(m_objDistanceLabel, row, 1);
    lg->addWidget(DIMObjLinePosEdit, row, 2);
    ++row;
    lg->addWidget(m_arrowLabel, row, 1);
    lg->addWidget(DIMArrowSizeEdit, row, 2);
    ++row;
    lg->addWidget(m_textSizeLabel, row, 0);
    lg->addWidget(m_positionLabel, row, 1);
    auto *positionEdits = new QHBoxLayout;
    positionEdits->setContentsMargins(0, 0, 0, 0);
    // Both position edits share one grid cell and one caption. ShowPositionEdit keeps just one of
    // them visible, depending on the sketch kind.
    positionEdits->addWidget(DIMTextHeightPosEdit);
    positionEdits->addWidget(DIMTextHeightPos2Edit);
    lg->addLayout(positionEdits, row, 2);
    ++row;
    lg->addWidget(m_sizeLabel, row, 1);
    lg->addWidget(DIMTextHeightSizeEdit, row, 2);
    lg->setRowStretch(row + 1, 1);
    lg->setColumnStretch(3, 1);

    // Frame and legend page.
    UseBorderPDFCheck = NamedCheck("UseBorderPDFCheck", QString());
    PDFBorderLabel = NamedLabel("PDFBorderLabel", QString());
    PDFBorderLabel->setMinimumWidth(260);
    PDFBorderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SelectPDFButton = Named(new QPushButton(QStringLiteral("....")), "SelectPDFButton");
    ClearFileNameButton = Named(new QPushButton(QStringLiteral("X")), "ClearFileNameButton");
    SelectPDFButton->setMaximumWidth(40);
    ClearFileNameButton->setMaximumWidth(30);
    DrawingBorderBottomEdit = LengthEdit("DrawingBorderBottomEdit");
    DrawingBorderBottomEdit->setText(QStringLiteral("0"));
    m_bottomLabel = NamedLabel("DrawingBorderBottomLabel", QString());
    // Five columns: key, text, X, Y and size. Both built-in headers are hidden, so row 0 acts as
    // the heading and data starts at row 1; LegendTexts relies on this when it skips the first
    // row.
    PDFLegendGrid = Named(new QTableWidget(1, 5), "PDFLegendGrid");
    PDFLegendGrid->verticalHeader()->hide();
    PDFLegendGrid->horizontalHeader()->hide();
    PDFLegendGrid->setMinimumSize(520, 200);

    auto *framePage = new QWidget;
    auto *fg = new QVBoxLayout(framePage);
    fg->addWidget(UseBorderPDFCheck);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(PDFBorderLabel, 1);
    fileRow->addWidget(SelectPDFButton);
    fileRow->addWidget(ClearFileNameButton);
    fg->addLayout(fileRow);
    auto *bottomRow = new QHBoxLayout;
    bottomRow->addWidget(m_bottomLabel);
    bottomRow->addWidget(DrawingBorderBottomEdit);
    bottomRow->addStretch(1);
    fg->addLayout(bottomRow);
    fg->addWidget(PDFLegendGrid, 1);

    // Comment field page.
    UseDrawingMemoCheckBox = NamedCheck("UseDrawingMemoCheckBox", QString());
    MemoXEdit = LengthEdit("DrawingMemoXEdit");
    MemoYEdit = LengthEdit("DrawingMemoYEdit");
    MemoSizeEdit = LengthEdit("DrawingMemoTextSizeEdit");
    MemoWidthEdit = LengthEdit("DrawingMemoWidthEdit");
    MemoHeightEdit = LengthEdit("DrawingMemoHeightEdit");
    m_memoX = NamedLabel("DrawingMemoXLabel", QString());
    m_memoY = NamedLabel("DrawingMemoYLabel", QString());
    m_memoSize = NamedLabel("DrawingMemoTextSizeLabel", QString());
    m_memoWidth = NamedLabel("DrawingMemoWidthLabel", QString());
    m_memoHeight = NamedLabel("DrawingMemoHeightLabel", QString());
    DimTextMemo = Named(new QPlainTextEdit, "DimTextMemo");
    auto *memoPage = new QWidget;
    auto *mg = new QGridLayout(memoPage);
    mg->addWidget(UseDrawingMemoCheckBox, 0, 0, 1, 4);
    AddRow(mg, m_memoX, MemoXEdit);
    AddRow(mg, m_memoY, MemoYEdit);
    AddRow(mg, m_memoSize, MemoSizeEdit);
    AddRow(mg, m_memoWidth, MemoWidthEdit);
    AddRow(mg, m_memoHeight, MemoHeightEdit);
    mg->addWidget(DimTextMemo, mg->rowCount(), 0, 1, 4);
    mg->setColumnStretch(3, 1);

    PageControl = Named(new QTabWidget, "PageControl");
    PageControl->addTab(layoutPage, QString());
    PageControl->addTab(framePage, QString());
    PageControl->addTab(memoPage, QString());
    auto *content = new QVBoxLayout(contentArea());
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(PageControl);

    RefreshDimensioningButton = Named(new QPushButton, "RefreshDimensioningButton");
    CreatePDFSketchButton = Named(new QPushButton, "CreatePDFSketchButton");
    SaveAsDefaultButton = Named(new QPushButton, "SaveAsDefaultButton");
    buttonRow()->insertWidget(0, RefreshDimensioningButton);
    buttonRow()->addWidget(CreatePDFSketchButton);
    buttonRow()->addWidget(SaveAsDefaultButton);

    // The default hooks use real file dialogs and the real drawing surface. They are plain
    // members, so a caller can replace them after construction; the click handlers also cope with
    // an empty hook.
    ChooseTarget = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("PDF (*.pdf)"));
    };
    ChooseFrameFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("PDF (*.pdf)"));
    };
    RepaintSurface = [] {
        if (PainterHooks.RepaintSurface)
            PainterHooks.RepaintSurface();
    };

    // Live handlers: the options change at once.
    // The options are looked up when a field is left: the window outlives a change of them.
    const std::vector<LengthField> lengths = Lengths();
    // The handler keeps the index and not the LengthField, because the Value pointer in it leads
    // into the options object that existed when the list was built. Calling Lengths() again on
    // leaving the field gives a pointer into the current one.
    for (std::size_t i = 0; i < lengths.size(); ++i)
        SetLeaveCheck(lengths[i].Edit, LeaveCheck([this, i](QString &) {
            const LengthField f = Lengths()[i];
            std::int32_t v = 0;
            // On unreadable input the option keeps its former value, and ReadLength has already
            // shown the message.
            if (!ReadLength(f, v))
                return false;
            *f.Value = v;
            return true;
        }));
    SetLeaveCheck(DrawingBorderBottomEdit, LeaveCheck([this](QString &) {
        std::int32_t v = 0;
        // The Value pointer may be null here because ReadLength uses only Edit and Caption; the
        // result is stored by hand below.
        if (!ProgramOptions || !ReadLength({DrawingBorderBottomEdit, m_bottomLabel, nullptr}, v))
            return false;
        ProgramOptions->DimBottomBorder = v;
        return true;
    }));
    // Connects one check box to one bool option through a member pointer. The options object is
    // looked up at the time of the signal, so a box toggled while none exists changes nothing.
    auto storeCheck = [this](QCheckBox *box, bool TProgramOption::*field) {
        connect(box, &QCheckBox::toggled, this, [field](bool on) {
            if (ProgramOptions)
                ProgramOptions->*field = on;
        });
    };
    storeCheck(DimGraphicObjCheckBox, &TProgramOption::DimGraphObj);
    storeCheck(DimTextFrameObjCheckBox, &TProgramOption::DimTextFrameObj);
    storeCheck(DimPlateRadiusCheckBox, &TProgramOption::DimPlateRadius);
    storeCheck(MaximizeLabelSizeCheckbox, &TProgramOption::DimMaximizePrint);
    storeCheck(UseBorderPDFCheck, &TProgramOption::DimUseDrawingFrame);
    storeCheck(UseDrawingMemoCheckBox, &TProgramOption::DimUseDrawingMemoField);
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // filling the controls does not write the mode back. Choosing the third entry, index 2, stores
    // mode 3.
    connect(DimModeComboBox, &QComboBox::activated, this, [](int index) {
        if (ProgramOptions)
            ProgramOptions->DimMode = std::uint8_t(index + 1);
    });
    connect(MaximizeScaleComboBox, &QComboBox::activated, this, [](int index) {
        if (ProgramOptions)
            ProgramOptions->DimScaleSize = std::uint8_t(index);
    });
    // The combo box already has its new index when activated is sent, so LoadLegend reads the
    // columns of the paper just chosen.
    connect(PaperSizeComboBox, &QComboBox::activated, this, [this](int index) {
        LoadLegend();
        if (ProgramOptions)
            ProgramOptions->DimPaperSize = std::uint8_t(index);
    });
    // The sketch kind is not an option of its own. A change swaps the legend workbook and the
    // visible position edit, and LoadFromOptions goes back to the label sketch. setChecked sends
    // no clicked signal, so code that sets the buttons has to do both steps itself.
    for (QRadioButton *b : {CreateLabelSketchRadioButton, CreateMaterialSketchRadioButton})
        connect(b, &QRadioButton::clicked, this, [this] {
            LoadLegend();
            ShowPositionEdit();
        });
    connect(RefreshDimensioningButton, &QPushButton::clicked, this, [this] { RefreshDimensioningButtonClick(); });
    connect(CreatePDFSketchButton, &QPushButton::clicked, this, [this] { CreatePDFSketchButtonClick(); });
    connect(SaveAsDefaultButton, &QPushButton::clicked, this, [this] { SaveAsDefaultButtonClick(); });
    connect(SelectPDFButton, &QPushButton::clicked, this, [this] { SelectPDFButtonClick(); });
    connect(ClearFileNameButton, &QPushButton::clicked, this, [this] { ClearFileNameButtonClick(); });
    CreateLabelSketchRadioButton->setChecked(true);
    ShowPositionEdit();
    Translate();
}

TDimensioningDlg::~TDimensioningDlg() = default;

// Ties each length edit to its caption and its option. The list is built anew per call so that the
// pointers follow ProgramOptions; do not keep it beyond a change of the options object. The order
// is fixed, since the leave handlers address entries by index.
std::vector<TDimensioningDlg::LengthField> TDimensioningDlg::Lengths()
{
    static std::int32_t none = 0;
    TProgramOption *o = ProgramOptions;
    auto at = [o](std::int32_t TProgramOption::*f) { return o ? &(o->*f) : &none; };
    return {{DIMTextHeightPosEdit, m_positionLabel, at(&TProgramOption::DimTextSize)},
            {DIMTextHeightPos2Edit, m_positionLabel, at(&TProgramOption::DimTextSize3)},
            {DIMTextHeightSizeEdit, m_sizeLabel, at(&TProgramOption::DimTextSize2)},
            {DIMLinePosEdit, m_lineDistanceLabel, at(&TProgramOption::DimLinePos)},
            {DIMArrowSizeEdit, m_arrowLabel, at(&TProgramOption::DimArrowSize)},
            {DIMObjLinePosEdit, m_objDistanceLabel, at(&TProgramOption::DimObjLinePos)}};
}

// Turns the typed text into internal units and writes out only on success. Failure shows an error
// naming the field, taken from its caption, so callers need no message of their own.
bool TDimensioningDlg::ReadLength(const LengthField &f, std::int32_t &out) const
{
    const std::optional<double> v = ReadFloatText(f.Edit->text());
    // The limit of 1e9 internal units keeps the conversion below inside the 32-bit range, which
    // ends near 2.147e9. Text that is no number and a number that is too large give the same
    // message.
    if (!v || std::fabs(*v * UnitFactor()) > 1e9) {
        ShowError(TextWithArgument(m_store.GetText(kNotANumber), FieldNameOfCaption(f.Caption->text())));
        return false;
    }
    // Rounds instead of cutting off, because the product may fall just short of a whole number:
    // 0.29 times 100 is 28.999... in double and must become 29, not 28.
    out = std::int32_t(std::nearbyint(*v * UnitFactor()));
    return true;
}

// Sets the visible texts from the language store. It runs at the end of construction and through
// the registered callback, so it must only touch widgets that exist by then and must not alter
// option values.
void TDimensioningDlg::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(kCaption));
    PageControl->setTabText(0, t(kLayoutTab));
    PageControl->setTabText(1, t(kFrameTab));
    PageControl->setTabText(2, t(kMemoTab));
    CreateLabelSketchRadioButton->setText(t(kLabelSketch));
    CreateMaterialSketchRadioButton->setText(t(kMaterialSketch));
    m_paperLabel->setText(t(kPaper));
    // Paper and mode both have four entries with consecutive text numbers; for i = 2 these are
    // 38809 and 38815.
    for (int i = 0; i < 4; ++i) {
        PaperSizeComboBox->setItemText(i, t(kPaperFirst + i));
        DimModeComboBox->setItemText(i, t(kModeFirst + i));
    }
    MaximizeLabelSizeCheckbox->setText(t(kMaximize));
    m_modeLabel->setText(t(kMode));
    DimGraphicObjCheckBox->setText(t(kGraphic));
    DimTextFrameObjCheckBox->setText(t(kTextFrames));
    DimPlateRadiusCheckBox->setText(t(kRadius));
    m_lineLabel->setText(t(kLine));
    m_lineDistanceLabel->setText(t(kDistance));
    m_objDistanceLabel->setText(t(kDistance));
    m_arrowLabel->setText(t(kArrow));
    m_textSizeLabel->setText(t(kTextSize));
    m_positionLabel->setText(t(kPosition));
    m_sizeLabel->setText(t(kSize));
    UseBorderPDFCheck->setText(t(kUseFrame));
    m_bottomLabel->setText(t(kBottom));
    UseDrawingMemoCheckBox->setText(t(kUseMemo));
    m_memoX->setText(t(kMemoX));
    m_memoY->setText(t(kMemoY));
    m_memoSize->setText(t(kMemoSize));
    m_memoWidth->setText(t(kMemoWidth));
    m_memoHeight->setText(t(kMemoHeight));
    RefreshDimensioningButton->setText(t(kRefresh));
    OKButton->setText(t(kOk));
    CreatePDFSketchButton->setText(t(kCreatePdf));
    SaveAsDefaultButton->setText(t(kSaveDefault));
    PDFLegendGrid->setHorizontalHeaderLabels(
        {t(kKeyColumn), t(kTextColumn), QStringLiteral("X"), QStringLiteral("Y"), t(kSizeColumn)});
    // The frame label shows a language text while no file is chosen, so it has to be renewed along
    // with the others.
    ShowFrameFile();
}

// Label and material sketches keep separate text positions, DimTextSize and DimTextSize3. Hiding
// an edit does not take it out of Lengths(), so StoreControls still reads and stores the hidden
// one.
void TDimensioningDlg::ShowPositionEdit()
{
    const bool label = CreateLabelSketchRadioButton->isChecked();
    DIMTextHeightPosEdit->setVisible(label);
    DIMTextHeightPos2Edit->setVisible(!label);
}

// Only the display uses native separators; m_frameFile keeps the path as it was given, and that
// form is what goes into the options.
void TDimensioningDlg::ShowFrameFile()
{
    PDFBorderLabel->setText(m_frameFile.isEmpty() ? m_store.GetText(kNoFrame) : QDir::toNativeSeparators(m_frameFile));
}

// Copies the whole grid, heading row included, so row numbers here match those of the workbook
// sheet and of LegendTexts.
std::vector<TLegendRow> TDimensioningDlg::GridRows() const
{
    std::vector<TLegendRow> rows(std::size_t(PDFLegendGrid->rowCount()));
    auto cell = [this](int r, int c) {
        // A cell that was never filled has no item, as in the new grid before the first legend is
        // loaded; it is read as empty text.
        const QTableWidgetItem *item = PDFLegendGrid->item(r, c);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < PDFLegendGrid->rowCount(); ++r)
        rows[std::size_t(r)] = {cell(r, 0), cell(r, 1), cell(r, 2), cell(r, 3), cell(r, 4)};
    return rows;
}

// Replaces the grid contents, growing or shrinking it to the given rows. The table owns the new
// items and deletes those they replace.
void TDimensioningDlg::SetGridRows(const std::vector<TLegendRow> &rows)
{
    PDFLegendGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TLegendRow &row = rows[std::size_t(r)];
        const QString cells[5] = {row.Key, row.Text, row.X, row.Y, row.Size};
        for (int c = 0; c < 5; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Row 0 is the heading, so the user must not be able to type into it.
            if (r == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            PDFLegendGrid->setItem(r, c, item);
        }
    }
}

// Reloads legend and comment field values for the current sketch kind and paper. Both are read
// from the controls, so these must be set before the call.
void TDimensioningDlg::LoadLegend()
{
    if (!ProgramOptions)
        return;
    const QString workbook = LegendWorkbook(ProgramOptions->DirTemplate, CreateLabelSketchRadioButton->isChecked());
    // The present rows and memo values go in as a starting point: the reader overwrites only what
    // the workbook supplies, so text typed in a row whose sheet text is empty survives, except for
    // the keys whose text is meant to be typed.
    std::vector<TLegendRow> rows = GridRows();
    TLegendMemo memo{MemoXEdit->text(), MemoYEdit->text(), MemoSizeEdit->text(), MemoWidthEdit->text(),
                     MemoHeightEdit->text()};
    // The lx:: prefix picks the free function, as the member of the same name would hide it. On
    // failure only local copies are dropped, so the grid and the edits stay as they were, and no
    // message appears.
    if (!lx::LoadLegend(workbook, PaperSizeComboBox->currentIndex(), rows, memo))
        return;
    const auto t = [this](int n) { return m_store.GetText(n); };
    // The reader leaves row 0 alone, so the heading is written here in the current language.
    if (!rows.empty())
        rows[0] = {t(kKeyColumn), t(kTextColumn), QStringLiteral("X"), QStringLiteral("Y"), t(kSizeColumn)};
    SetGridRows(rows);
    PDFLegendGrid->setColumnWidth(0, 140);
    PDFLegendGrid->setColumnWidth(1, 140);
    MemoXEdit->setText(memo.X);
    MemoYEdit->setText(memo.Y);
    MemoSizeEdit->setText(memo.Size);
    MemoWidthEdit->setText(memo.Width);
    MemoHeightEdit->setText(memo.Height);
}

// Takes a snapshot by value of what is in the controls now. Legend and memo values remain raw
// text; the grid's heading row is passed along too.
TSketchRequest TDimensioningDlg::Request() const
{
    TSketchRequest r;
    r.LabelSketch = CreateLabelSketchRadioButton->isChecked();
    r.PaperIndex = PaperSizeComboBox->currentIndex();
    r.Legend = GridRows();
    r.Memo = {MemoXEdit->text(), MemoYEdit->text(), MemoSizeEdit->text(), MemoWidthEdit->text(),
              MemoHeightEdit->text()};
    r.MemoText = DimTextMemo->toPlainText();
    return r;
}

void TDimensioningDlg::LoadFromOptions()
{
    // Runs before the test for options, so the marks are cleared even if there is nothing to load.
    if (UnmarkAll)
        UnmarkAll();
    const TProgramOption *o = ProgramOptions;
    if (!o)
        return;
    // Sketch kind and paper come first because LoadLegend reads both. An out-of-range paper value
    // falls back to the first entry instead of leaving the combo box without a selection.
    CreateLabelSketchRadioButton->setChecked(true);
    PaperSizeComboBox->setCurrentIndex(o->DimPaperSize < 4 ? o->DimPaperSize : 0);
    LoadLegend();
    // Without the blockers, setChecked would send toggled and the live handlers would write to the
    // options while they are being read. The blockers last until the end of the function.
    const QSignalBlocker b1(DimGraphicObjCheckBox), b2(DimTextFrameObjCheckBox), b3(DimPlateRadiusCheckBox),
        b4(MaximizeLabelSizeCheckbox), b5(UseBorderPDFCheck), b6(UseDrawingMemoCheckBox);
    DimGraphicObjCheckBox->setChecked(o->DimGraphObj);
    DimTextFrameObjCheckBox->setChecked(o->DimTextFrameObj);
    DimPlateRadiusCheckBox->setChecked(o->DimPlateRadius);
    MaximizeLabelSizeCheckbox->setChecked(o->DimMaximizePrint);
    UseBorderPDFCheck->setChecked(o->DimUseDrawingFrame);
    UseDrawingMemoCheckBox->setChecked(o->DimUseDrawingMemoField);
    MaximizeScaleComboBox->setCurrentIndex(o->DimScaleSize < 6 ? o->DimScaleSize : 0);
    for (const LengthField &f : Lengths())
        f.Edit->setText(LengthText(*f.Value));
    ShowPositionEdit();
    // Stored modes count from 1 and entries from 0, so mode 4 selects index 3; a value outside 1
    // to 4, such as 0, selects the first entry.
    DimModeComboBox->setCurrentIndex(o->DimMode >= 1 && o->DimMode <= 4 ? o->DimMode - 1 : 0);
    m_frameFile = o->DimFrameFileName;
    ShowFrameFile();
}

// Writes the controls back in one go and returns false if there are no options or a length is
// unreadable. A true result therefore also tells the caller that ProgramOptions is set.
bool TDimensioningDlg::StoreControls()
{
    if (!ProgramOptions)
        return false;
    TProgramOption &o = *ProgramOptions;
    // Every length is read before anything is stored.
    std::vector<std::int32_t> values;
    for (const LengthField &f : Lengths()) {
        std::int32_t v = 0;
        if (!ReadLength(f, v)) {
            f.Edit->setFocus();
            return false;
        }
        values.push_back(v);
    }
    const std::vector<LengthField> fields = Lengths();
    for (std::size_t i = 0; i < fields.size(); ++i)
        *fields[i].Value = values[i];
    o.DimMode = std::uint8_t(DimModeComboBox->currentIndex() + 1);
    o.DimGraphObj = DimGraphicObjCheckBox->isChecked();
    o.DimTextFrameObj = DimTextFrameObjCheckBox->isChecked();
    o.DimPlateRadius = DimPlateRadiusCheckBox->isChecked();
    o.DimMaximizePrint = MaximizeLabelSizeCheckbox->isChecked();
    o.DimPaperSize = std::uint8_t(PaperSizeComboBox->currentIndex());
    o.DimScaleSize = std::uint8_t(MaximizeScaleComboBox->currentIndex());
    // This is where a chosen or cleared frame file reaches the options; the two file buttons
    // change only m_frameFile.
    o.DimFrameFileName = m_frameFile;
    o.DimUseDrawingFrame = UseBorderPDFCheck->isChecked();
    o.DimUseDrawingMemoField = UseDrawingMemoCheckBox->isChecked();
    return true;
}

bool TDimensioningDlg::StoreToOptions() { return StoreControls(); }

bool TDimensioningDlg::Execute()
{
    // exec blocks until the window closes, so the flag below is reset whether the user accepted or
    // not.
    const bool ok = exec() == QDialog::Accepted;
    if (ProgramOptions)
        ProgramOptions->DimensioningActive = false;
    return ok;
}

void TDimensioningDlg::RefreshDimensioningButtonClick()
{
    // The flag is set ahead of the repaint so that this repaint already runs with dimensioning on.
    if (ProgramOptions)
        ProgramOptions->DimensioningActive = true;
    if (RepaintSurface)
        RepaintSurface();
}

void TDimensioningDlg::CreatePDFSketchButtonClick()
{
    if (!ProgramOptions || !CurrentJob)
        return;
    const QString target = ChooseTarget ? ChooseTarget() : QString();
    if (target.isEmpty())
        return;
    const TSketchRequest r = Request();
    // Only the label sketch switches the dimensioning view on, and it does so before the sketch is
    // made; a material sketch leaves the flag as it is.
    if (r.LabelSketch)
        ProgramOptions->DimensioningActive = true;
    QString error;
    const bool made = MakeDimensioningSketch(r, target, &error);
    // Repaints before the result is checked, so the surface is brought up to date after a failed
    // sketch as well.
    if (RepaintSurface)
        RepaintSurface();
    if (!made) {
        ShowError(error);
        return;
    }
    // Opening the finished file is optional and happens only after success; without an opener the
    // sketch simply stays on disk.
    if (SketchOpener())
        SketchOpener()(target);
}

void TDimensioningDlg::SaveAsDefaultButtonClick()
{
    if (!StoreControls())
        return;
    // ProgramOptions needs no test of its own here, because StoreControls has returned false if it
    // was null.
    ProgramOptions->SaveSettings();
    ShowInfo(m_store.GetText(kSaved), m_store.GetText(kSavedCaption));
}

void TDimensioningDlg::SelectPDFButtonClick()
{
    const QString file = ChooseFrameFile ? ChooseFrameFile() : QString();
    // Cancelling gives an empty name, which also drops the frame chosen before. The label then
    // shows a separate text for the cancelled choice instead of the usual one for no frame.
    m_frameFile = file;
    if (file.isEmpty())
        PDFBorderLabel->setText(m_store.GetText(kFrameCancelled));
    else
        ShowFrameFile();
}

void TDimensioningDlg::ClearFileNameButtonClick()
{
    m_frameFile.clear();
    ShowFrameFile();
}

} // namespace lx
