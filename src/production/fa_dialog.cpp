/*
 * Runs the dialog in which a production article is edited, from its identity through layout, holes
 * and work steps to material consumption. LoadControls copies the article into the controls,
 * StoreControls copies the controls back, and most user actions end in ApplyAndRefresh, which
 * stores, repaints the visible preview and loads again. The flag m_loading is up while controls
 * are being filled, so that handlers do not take program writes for user input. The database
 * object holds one current material and one current parameter set, so a load call has to come
 * directly before its fields are read. Saving enters the article in the article workbook first and
 * then writes the article's own file.
 */
#include "production/fa_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "platform/notifier.h"
#include "production/fa_database.h"
#include "production/fa_layout_preview.h"
#include "production/fa_project.h"
#include "production/material_parameter.h"
#include "settings/number_field_check.h"
#include "settings/program_paths.h"
#include "settings/dialog_controls_widget.h"

namespace lx {

namespace {

// The field gets no parent here; the layout it is added to hands it to the page. The text is read
// as Latin-1, and the width cap keeps short number fields from stretching across a form.
QLineEdit *Edit(const char *name, const char *text = "")
{
    auto *e = Named(new QLineEdit(QString::fromLatin1(text)), name);
    e->setMaximumWidth(120);
    return e;
}

// Starts with one row. The widths are dealt out from column 0 onwards, so {40, 300, 60} gives
// column 1 a width of 300. Columns beyond the end of the list keep Qt's default width.
QTableWidget *Grid(const char *name, int columns, std::initializer_list<int> widths)
{
    auto *g = Named(new QTableWidget(1, columns), name);
    g->verticalHeader()->hide();
    int c = 0;
    for (int w : widths)
        g->setColumnWidth(c++, w);
    return g;
}

// Two fixed decimals for lengths, quantities and percentages alike. The number fields are filled
// with this form and read back through ReadNumber.
QString Num(double v) { return FormatFloat(QStringLiteral("0.00"), v); }

// The text as a number, or the old value when it does not read.
void ReadNumber(const QLineEdit *edit, double &value)
{
    // An entry that does not parse leaves the value alone. As editing a field ends in
    // StoreControls followed by LoadControls, the old number then reappears in the field, which is
    // how a bad entry is turned down without a message.
    if (const std::optional<double> v = DecimalValue(edit->text()))
        value = *v;
}

// Position in the form box for a stored shape: 0, 1 and 3 become entries 0, 1 and 2, and other
// values give -1. The shapes table in StoreControls is the way back, so the two have to be changed
// together.
int ShapeIndex(int shape) { return shape == 0 ? 0 : shape == 1 ? 1 : shape == 3 ? 2 : -1; }

} // namespace

// Builds the pages without visible captions, connects the signals once the controls exist, and
// leaves the texts to Translate at the end. The pages must be added in the order of the page
// constants (ArticlePage, LayoutPage and so on), because those constants are used as tab indexes
// throughout.
TLudexFADlg::TLudexFADlg(TLudexFAProject &article, TLudexFADataBase &db, TLanguagePropertyDialog &store,
                         QWidget *parent)
    : QDialog(parent)
    , m_article(article)
    , m_db(db)
    , m_store(store)
    , m_translation(store, TranslationSlot::LudexFADlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("LudexFADlg"));
    // The file dialog sits behind a replaceable function. Callers test whether it is set and treat
    // an unset one like a cancelled dialog: both give an empty path and end the action.
    ChooseOpenFile = [this](const QString &caption, const QString &filter, const QString &folder) {
        return QFileDialog::getOpenFileName(this, caption, folder, filter);
    };
    // fromLocalFile is needed for paths with a drive letter: parsed as a plain URL, "C:/plan.pdf"
    // would have "C" as its scheme.
    OpenExternally = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    // Makes an empty label and notes it with its text number, so that Translate can fill it now
    // and again after a change of language. A label made without this would stay blank.
    auto caption = [this](int text) {
        auto *l = new QLabel;
        m_captions.append({l, text});
        return l;
    };
    WorkAreaPageControl = Named(new QTabWidget, "WorkAreaPageControl");
    // Adds a page with an empty title; Translate sets the title by position.
    auto page = [&](const char *name) {
        auto *w = Named(new QWidget, name);
        WorkAreaPageControl->addTab(w, QString());
        return w;
    };
    // The two image labels are plain children of the panel, without a layout, because
    // PaintLayoutPreview places them itself with setGeometry. The minimum size matters as the
    // panel's size is what the images are drawn for.
    auto preview = [&](const char *panelName, const char *sheetName, const char *materialName, QLabel *&sheet,
                       QLabel *&material) {
        auto *panel = Named(new QWidget, panelName);
        panel->setMinimumSize(520, 520);
        sheet = Named(new QLabel(panel), sheetName);
        material = Named(new QLabel(panel), materialName);
        return panel;
    };

    // "Artikel"
    {
        auto *g = new QGridLayout(page("ArticleSheet"));
        PAType = Named(new QComboBox, "PAType");
        ResourceComboBox = Named(new QComboBox, "ResourceComboBox");
        MaterialCodeComboBox = Named(new QComboBox, "MaterialCodeComboBox");
        // Codes and ids outside the lists are kept as typed.
        ResourceComboBox->setEditable(true);
        MaterialCodeComboBox->setEditable(true);
        IDNumberEdit = Edit("IDNumberEdit", "000000");
        VersionEdit = Edit("VersionEdit", "01");
        ProductionArticleInfoTextEdit = Named(new QLineEdit, "ProductionArticleInfoTextEdit");
        OrderQuantityEdit = Edit("OrderQuantityEdit", "1");
        FABezeichnungMemo = Named(new QPlainTextEdit, "FABezeichnungMemo");
        RelatedArticleMemo = Named(new QPlainTextEdit, "RelatedArticleMemo");
        LudexFAInfoMemo = Named(new QPlainTextEdit, "LudexFAInfoMemo");
        LudexFAInfoMemo->setReadOnly(true);
        LudexFAInfoMemo->setTabStopDistance(60);
        FAFileListStringGrid = Grid("FAFileListStringGrid", 1, {645});
        FAFileListStringGrid->horizontalHeader()->hide();
        FAFileListStringGrid->horizontalHeader()->setStretchLastSection(true);
        // The list cannot be edited in place. Entries come from the article's file list, and the
        // cell text is the path that OpenFAFileButtonClick opens.
        FAFileListStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        AddFileNameToFAButton = Named(new QPushButton, "AddFileNameToFAButton");
        OpenFAFileButton = Named(new QPushButton, "OpenFAFileButton");
        LudexJobLabel = Named(new QLabel(QStringLiteral("---")), "LudexJobLabel");
        LoadLudexJobButton = Named(new QPushButton, "LoadLudexJobButton");
        // The row number advances with the last widget of each row, so a caption and its field
        // share one row. A field added in between needs the increment moved to it.
        int r = 0;
        g->addWidget(caption(89328), r, 0);
        g->addWidget(PAType, r++, 1);
        g->addWidget(caption(89329), r, 0);
        g->addWidget(ResourceComboBox, r++, 1);
        g->addWidget(caption(89330), r, 0);
        g->addWidget(IDNumberEdit, r++, 1);
        g->addWidget(caption(89331), r, 0);
        g->addWidget(VersionEdit, r++, 1);
        g->addWidget(caption(89332), r, 0);
        g->addWidget(MaterialCodeComboBox, r++, 1);
        g->addWidget(caption(89341), r, 0);
        g->addWidget(OrderQuantityEdit, r++, 1);
        g->addWidget(caption(89333), r, 0);
        g->addWidget(ProductionArticleInfoTextEdit, r++, 1, 1, 3);
        g->addWidget(caption(89334), r, 0, Qt::AlignTop);
        g->addWidget(FABezeichnungMemo, r, 1);
        g->addWidget(caption(89335), r, 2, Qt::AlignTop);
        g->addWidget(RelatedArticleMemo, r++, 3);
        g->addWidget(caption(89336), r, 0, Qt::AlignTop);
        g->addWidget(FAFileListStringGrid, r, 1, 1, 3);
        auto *fileButtons = new QVBoxLayout;
        fileButtons->addWidget(AddFileNameToFAButton);
        fileButtons->addWidget(OpenFAFileButton);
        fileButtons->addStretch();
        g->addLayout(fileButtons, r++, 4);
        g->addWidget(caption(89339), r, 0);
        g->addWidget(LudexJobLabel, r, 1, 1, 2);
        g->addWidget(LoadLudexJobButton, r++, 3);
        g->addWidget(LudexFAInfoMemo, 0, 2, 7, 3);
        g->setColumnStretch(3, 1);
    }
    // "Layout"
    {
        auto *h = new QHBoxLayout(page("LayoutSheet"));
        auto *f = new QFormLayout;
        LabelWidthEdit = Edit("LabelWidthEdit");
        LabelLengthEdit = Edit("LabelLengthEdit");
        MatrixWidthEdit = Edit("MatrixWidthEdit");
        MatrixLengthEdit = Edit("MatrixLengthEdit");
        BorderLeftEdit = Edit("BorderLeftEdit");
        BorderRightEdit = Edit("BorderRightEdit");
        BorderTopEdit = Edit("BorderTopEdit");
        BorderBottomEdit = Edit("BorderBottomEdit");
        ColDistanceEdit = Edit("ColDistanceEdit");
        RowDistanceEdit = Edit("RowDistanceEdit");
        EdgeRadiusEdit = Edit("EdgeRadiusEdit");
        FormComboBox = Named(new QComboBox, "FormComboBox");
        // Caption and radius field share one widget, so LoadControls can show or hide the whole
        // row with a single call, depending on whether the shape has a corner radius.
        EdgeRadiusPanel = Named(new QWidget, "EdgeRadiusPanel");
        auto *er = new QHBoxLayout(EdgeRadiusPanel);
        er->setContentsMargins(0, 0, 0, 0);
        er->addWidget(caption(89354));
        er->addWidget(EdgeRadiusEdit);
        MaterialWidthLabel = Named(new QLabel, "MaterialWidthLabel");
        MaterialLengthLabel = Named(new QLabel, "MaterialLengthLabel");
        MatrixUsageRatioLabel = Named(new QLabel, "MatrixUsageRatioLabel");
        f->addRow(caption(89342), LabelWidthEdit);
        f->addRow(caption(89343), LabelLengthEdit);
        f->addRow(caption(89344), MatrixWidthEdit);
        f->addRow(caption(89345), MatrixLengthEdit);
        f->addRow(caption(89346), BorderLeftEdit);
        f->addRow(caption(89347), BorderRightEdit);
        f->addRow(caption(89348), BorderTopEdit);
        f->addRow(caption(89349), BorderBottomEdit);
        f->addRow(caption(89350), ColDistanceEdit);
        f->addRow(caption(89351), RowDistanceEdit);
        f->addRow(caption(89352), FormComboBox);
        f->addRow(EdgeRadiusPanel);
        f->addRow(caption(89355), MaterialWidthLabel);
        f->addRow(caption(89356), MaterialLengthLabel);
        f->addRow(caption(89357), MatrixUsageRatioLabel);
        h->addLayout(f);
        PreviewPanel = preview("PreviewPanel", "MatrixPreviewImageBox", "MaterialPreviewImageBox",
                               MatrixPreviewImageBox, MaterialPreviewImageBox);
        h->addWidget(PreviewPanel, 1);
    }
    // "Bohrungen/Loecher"
    {
        auto *h = new QHBoxLayout(page("DrillSheet"));
        auto *v = new QVBoxLayout;
        UseDrillsCheckBox = Named(new QCheckBox, "UseDrillsCheckBox");
        UseStandardDrillsCheck = Named(new QCheckBox, "UseStandardDrillsCheck");
        DrillModeComboBox = Named(new QComboBox, "DrillModeComboBox");
        DrillTypeComboBox = Named(new QComboBox, "DrillTypeComboBox");
        DrillDistanceEdit = Edit("DrillDistanceEdit", "5");
        DrillDistanceXEdit = Edit("DrillDistanceXEdit", "5");
        DrillDistanceYEdit = Edit("DrillDistanceYEdit", "5");
        DrillDiameterEdit = Edit("DrillDiameterEdit", "5");
        DrillWidthEdit = Edit("DrillWidthEdit", "5");
        DrillWidthLabel = Named(new QLabel, "DrillWidthLabel");
        // This caption is entered in the list by hand because it needs a member of its own:
        // LoadControls hides it together with the width field and its unit when the holes are
        // round.
        m_captions.append({DrillWidthLabel, 89367});
        DrillWidthUnitLabel = Named(new QLabel(QStringLiteral("mm")), "DrillWidthUnitLabel");
        auto *f = new QFormLayout;
        f->addRow(UseDrillsCheckBox);
        f->addRow(UseStandardDrillsCheck, DrillModeComboBox);
        f->addRow(caption(89360), DrillTypeComboBox);
        f->addRow(caption(89366), DrillDiameterEdit);
        auto *wRow = new QHBoxLayout;
        wRow->addWidget(DrillWidthEdit);
        wRow->addWidget(DrillWidthUnitLabel);
        f->addRow(DrillWidthLabel, wRow);
        v->addLayout(f);
        // The two distance panels take turns: a round hole has one distance, a slot has separate
        // ones for X and Y. LoadControls shows the panel that fits the hole type.
        StandardDrillRoundShapePanel = Named(new QWidget, "StandardDrillRoundShapePanel");
        auto *rf = new QFormLayout(StandardDrillRoundShapePanel);
        rf->setContentsMargins(0, 0, 0, 0);
        rf->addRow(caption(89363), DrillDistanceEdit);
        StandardDrillSlotShapePanel = Named(new QWidget, "StandardDrillSlotShapePanel");
        auto *sf = new QFormLayout(StandardDrillSlotShapePanel);
        sf->setContentsMargins(0, 0, 0, 0);
        sf->addRow(caption(89364), DrillDistanceXEdit);
        sf->addRow(caption(89365), DrillDistanceYEdit);
        v->addWidget(StandardDrillRoundShapePanel);
        v->addWidget(StandardDrillSlotShapePanel);
        // The columns are filled by LoadControls as X, Y, width, height and type. StoreControls
        // reads the first four by position, so their order must not change on one side only.
        DrillsPositionGrid = Grid("DrillsPositionGrid", 5, {85, 85, 85, 85, 85});
        DrillsPositionGrid->setMinimumWidth(440);
        v->addWidget(DrillsPositionGrid, 1);
        h->addLayout(v);
        DrillPreviewPanel = preview("DrillPreviewPanel", "MatrixPreviewImageBox2", "MaterialPreviewImageBox2",
                                    MatrixPreviewImageBox2, MaterialPreviewImageBox2);
        h->addWidget(DrillPreviewPanel, 1);
    }
    // "Arbeitsgänge"
    {
        auto *g = new QGridLayout(page("WorkStepSheet"));
        WorkstepsGrid = Grid("WorkstepsGrid", 3, {40, 300, 60});
        WorkstepsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        WorkstepsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
        WorkstepsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
        SinglePosInfoMemo = Named(new QPlainTextEdit, "SinglePosInfoMemo");
        SinglePosInfoMemo->setReadOnly(true);
        SinglePosInfoMemo->setTabStopDistance(40);
        WorkstepEditTypeComboBox = Named(new QComboBox, "WorkstepEditTypeComboBox");
        UseMaterialCommentsCheckbox = Named(new QCheckBox, "UseMaterialCommentsCheckbox");
        WorkStepPageSheet = Named(new QStackedWidget, "WorkStepPageSheet");
        MaterialCodesListBox = Named(new QListWidget, "MaterialCodesListBox");
        ResourceIDLinkedMaterialCodeListBox = Named(new QListWidget, "ResourceIDLinkedMaterialCodeListBox");
        ResourceIDListbox = Named(new QListWidget, "ResourceIDListbox");
        // The order of these stacked pages is fixed by use: 0 pairs a material with a resource, 1
        // offers resources alone and 2 is empty. WorkstepEditTypeComboBox passes its index
        // straight to the stack, and CreateNewWSButtonClick decides by the same numbers.
        auto *materialPage = new QWidget;
        auto *mh = new QHBoxLayout(materialPage);
        mh->setContentsMargins(0, 0, 0, 0);
        mh->addWidget(MaterialCodesListBox, 3);
        mh->addWidget(ResourceIDLinkedMaterialCodeListBox, 2);
        WorkStepPageSheet->addWidget(materialPage);
        WorkStepPageSheet->addWidget(ResourceIDListbox);
        WorkStepPageSheet->addWidget(new QWidget);
        CreateNewWSButton = Named(new QPushButton, "CreateNewWSButton");
        DeleteSelectedWSButton = Named(new QPushButton, "DeleteSelectedWSButton");
        // The names do not tell the direction: SpeedButton2 carries the up arrow and moves a step
        // towards the top, SpeedButton1 moves it down.
        SpeedButton2 = Named(new QToolButton, "SpeedButton2");
        SpeedButton2->setArrowType(Qt::UpArrow);
        SpeedButton1 = Named(new QToolButton, "SpeedButton1");
        SpeedButton1->setArrowType(Qt::DownArrow);
        auto *moves = new QVBoxLayout;
        moves->addWidget(SpeedButton2);
        moves->addWidget(SpeedButton1);
        moves->addStretch();
        g->addWidget(WorkstepsGrid, 0, 0);
        g->addLayout(moves, 0, 1);
        g->addWidget(SinglePosInfoMemo, 0, 2);
        auto *choose = new QHBoxLayout;
        choose->addWidget(WorkstepEditTypeComboBox);
        choose->addWidget(UseMaterialCommentsCheckbox);
        choose->addStretch();
        choose->addWidget(CreateNewWSButton);
        choose->addWidget(DeleteSelectedWSButton);
        g->addLayout(choose, 1, 0, 1, 3);
        g->addWidget(WorkStepPageSheet, 2, 0, 1, 3);
        g->setColumnStretch(2, 1);
    }
    // "Verbrauch"
    {
        auto *v = new QVBoxLayout(page("ConsumptionSheet"));
        CalculateMaterialConsumptionButton = Named(new QPushButton, "CalculateMaterialConsumptionButton");
        ConsumptionStringGrid = Grid("ConsumptionStringGrid", 8, {40, 300, 100, 100, 100, 100, 100, 100});
        ConsumptionStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto *top = new QHBoxLayout;
        top->addWidget(CalculateMaterialConsumptionButton);
        top->addStretch();
        v->addLayout(top);
        v->addWidget(ConsumptionStringGrid, 1);
    }
    // An empty page that holds its place, so the order page behind it keeps the index OrderPage.
    page("ResourceConsumptionSheet");
    // The order page keeps its fields hidden.
    {
        auto *v = new QVBoxLayout(page("OrderSheet"));
        RegisterDateEdit = Edit("RegisterDateEdit");
        RegisterTimeEdit = Edit("RegisterTimeEdit");
        UsernameEdit = Edit("UsernameEdit");
        ProductionDateEdit = Edit("ProductionDateEdit");
        ProductionStartDateEdit = Edit("ProductionStartDateEdit");
        ProductionFinishDateEdit = Edit("ProductionFinishDateEdit");
        ImportPDFButton = Named(new QPushButton, "ImportPDFButton");
        // LoadControls still fills these date and name fields, but StoreControls does not read
        // them back, so they have no way into the article from here.
        for (QWidget *w : std::initializer_list<QWidget *>{RegisterDateEdit, RegisterTimeEdit, UsernameEdit,
                                                           ProductionDateEdit, ProductionStartDateEdit,
                                                           ProductionFinishDateEdit, ImportPDFButton}) {
            v->addWidget(w);
            w->hide();
        }
        v->addStretch();
    }
    // The tabs are hidden and not left out, which keeps the page constants equal to the tab
    // indexes.
    WorkAreaPageControl->setTabVisible(ResourcePage, false);
    WorkAreaPageControl->setTabVisible(OrderPage, false);

    TopBackButton = Named(new QPushButton, "TopBackButton");
    TopNextButton = Named(new QPushButton, "TopNextButton");
    SavePAButton = Named(new QPushButton, "SavePAButton");
    ALTSaveLudexArticleButton = Named(new QPushButton, "ALTSaveLudexArticleButton");
    ALTSaveLudexArticleButton->hide();
    CancelButton = Named(new QPushButton, "CancelButton");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(TopBackButton);
    buttons->addWidget(TopNextButton);
    buttons->addStretch();
    buttons->addWidget(ALTSaveLudexArticleButton);
    buttons->addWidget(SavePAButton);
    buttons->addWidget(CancelButton);
    auto *main = new QVBoxLayout(this);
    main->addWidget(WorkAreaPageControl, 1);
    main->addLayout(buttons);
    resize(1080, 720);

    // Every layout and hole field applies itself when the user leaves it.
    const auto refresh = [this] {
        // Some of the signals connected to this, such as the tab widget's currentChanged, also
        // come from program calls. Without the test, a change made while LoadControls runs would
        // store half-filled controls into the article.
        if (!m_loading)
            ApplyAndRefresh();
    };
    for (QLineEdit *e : {LabelWidthEdit, LabelLengthEdit, MatrixWidthEdit, MatrixLengthEdit, BorderLeftEdit,
                         BorderTopEdit, BorderBottomEdit, BorderRightEdit, RowDistanceEdit, ColDistanceEdit,
                         EdgeRadiusEdit, DrillDistanceEdit, DrillDistanceXEdit, DrillDistanceYEdit,
                         DrillDiameterEdit, DrillWidthEdit, OrderQuantityEdit})
        connect(e, &QLineEdit::editingFinished, this, refresh);
    // activated and clicked report user actions only, unlike currentIndexChanged and toggled.
    // LoadControls can therefore set boxes and check marks without starting another round of
    // storing and loading.
    for (QComboBox *c : {FormComboBox, DrillTypeComboBox, DrillModeComboBox})
        connect(c, &QComboBox::activated, this, refresh);
    for (QCheckBox *c : {UseDrillsCheckBox, UseStandardDrillsCheck})
        connect(c, &QCheckBox::clicked, this, refresh);
    // itemChanged also fires for cells written by the program, hence the m_loading test; otherwise
    // LoadControls would add a further row when it fills the last one. This handler only extends
    // the table: the typed cells reach the article with the next StoreControls.
    connect(DrillsPositionGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_loading)
            return;
        // A filled last row gets an empty one below it for the next hole.
        if (item->row() == DrillsPositionGrid->rowCount() - 1 && !item->text().isEmpty())
            DrillsPositionGrid->setRowCount(DrillsPositionGrid->rowCount() + 1);
    });
    // The identity names the article: the summary and the work steps show
    // each key at once, without rewriting the field being typed in.
    const auto identityChanged = [this] {
        if (!m_loading)
            RefreshIdentity();
    };
    // Only what the user types or picks: filling the lists must not store them.
    for (QLineEdit *e : {IDNumberEdit, VersionEdit, ResourceComboBox->lineEdit(), MaterialCodeComboBox->lineEdit()})
        connect(e, &QLineEdit::textEdited, this, identityChanged);
    for (QComboBox *c : {ResourceComboBox, MaterialCodeComboBox})
        connect(c, &QComboBox::activated, this, identityChanged);
    // Picking a type only stores the controls; unlike the identity fields, it does not rebuild the
    // summary or the work steps.
    connect(PAType, &QComboBox::activated, this, [this] {
        if (!m_loading)
            StoreControls();
    });
    // A page change stores the controls, which is also how the notes, linked articles and info
    // text get into the article, since those fields have no handler of their own. It paints the
    // preview of the page just opened as well, because previews are drawn for the visible page
    // only.
    connect(WorkAreaPageControl, &QTabWidget::currentChanged, this, refresh);
    connect(TopNextButton, &QPushButton::clicked, this, [this] { TopNextButtonClick(); });
    connect(TopBackButton, &QPushButton::clicked, this, [this] { TopBackButtonClick(); });
    connect(WorkstepEditTypeComboBox, &QComboBox::activated, this,
            [this](int index) { WorkstepEditTypeComboBoxChange(index); });
    connect(UseMaterialCommentsCheckbox, &QCheckBox::clicked, this, [this] { UseMaterialCommentsCheckboxClick(); });
    // Only the list of resources is refilled. LoadControls would clear the material list too and
    // put the selection back on its first row, undoing the click.
    connect(MaterialCodesListBox, &QListWidget::itemClicked, this, [this] { FillLinkedResources(); });
    // The reload keeps the clicked row, since ShowWorkSteps restores the current row, and then
    // shows that step's details in the memo beside the grid.
    connect(WorkstepsGrid, &QTableWidget::cellClicked, this, [this] {
        if (!m_loading)
            LoadControls();
    });
    connect(CreateNewWSButton, &QPushButton::clicked, this, [this] { CreateNewWSButtonClick(); });
    connect(DeleteSelectedWSButton, &QPushButton::clicked, this, [this] { DeleteSelectedWSButtonClick(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { MoveWorkStep(-1); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { MoveWorkStep(1); });
    connect(CalculateMaterialConsumptionButton, &QPushButton::clicked, this,
            [this] { CalculateMaterialConsumptionButtonClick(); });
    connect(ImportPDFButton, &QPushButton::clicked, this, [this] { ImportPDFButtonClick(); });
    connect(AddFileNameToFAButton, &QPushButton::clicked, this, [this] { AddFileNameToFAButtonClick(); });
    connect(OpenFAFileButton, &QPushButton::clicked, this, [this] { OpenFAFileButtonClick(); });
    connect(FAFileListStringGrid, &QTableWidget::cellDoubleClicked, this, [this] { OpenFAFileButtonClick(); });
    connect(ALTSaveLudexArticleButton, &QPushButton::clicked, this, [this] { ALTSaveLudexArticleButtonClick(); });
    connect(SavePAButton, &QPushButton::clicked, this, [this] { SavePAButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(LoadLudexJobButton, &QPushButton::clicked, this, [this] { LoadLudexJobButtonClick(); });
    // Until this runs, captions are blank and the combo boxes have no entries, because both take
    // their texts from the language store.
    Translate();
}

QString TLudexFADlg::Text(int number) const { return m_store.GetText(number); }

// Several texts share one entry, separated by "|". Callers pick them by position, so a translation
// has to keep their number and order.
QStringList TLudexFADlg::Items(int number) const { return Text(number).split(QLatin1Char('|')); }

// Called at the end of the constructor, by Prepare, and through the callback given to
// m_translation. It may therefore run while values are showing and must leave the selections as
// they are.
void TLudexFADlg::Translate()
{
    setWindowTitle(Text(89320));
    const QStringList pages = Items(89321);
    // Bounded by both counts, so a shorter list of titles leaves the remaining tabs as they were.
    for (int i = 0; i < WorkAreaPageControl->count() && i < pages.size(); ++i)
        WorkAreaPageControl->setTabText(i, pages[i]);
    for (const auto &[label, number] : std::as_const(m_captions))
        label->setText(Text(number));
    TopNextButton->setText(Text(89322));
    TopBackButton->setText(Text(89323));
    SavePAButton->setText(Text(89324));
    ALTSaveLudexArticleButton->setText(Text(89325));
    CancelButton->setText(Text(89326));
    AddFileNameToFAButton->setText(Text(89337));
    OpenFAFileButton->setText(Text(89338));
    LoadLudexJobButton->setText(Text(89340));
    UseDrillsCheckBox->setText(Text(89358));
    UseStandardDrillsCheck->setText(Text(89359));
    UseMaterialCommentsCheckbox->setText(Text(89372));
    CreateNewWSButton->setText(Text(89373));
    DeleteSelectedWSButton->setText(Text(89374));
    CalculateMaterialConsumptionButton->setText(Text(89375));
    ImportPDFButton->setText(Text(89376));
    // Refills a box without losing its choice. The index is taken before clear() drops it, and
    // signals are blocked while the list is swapped. An index beyond the new list falls back to
    // the first entry, for example 2 with only two texts; -1 passes the test and stays "nothing
    // chosen".
    auto items = [](QComboBox *box, const QStringList &texts) {
        const int index = box->currentIndex();
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(texts);
        box->setCurrentIndex(index < box->count() ? index : 0);
    };
    items(PAType, Items(89327));
    items(FormComboBox, Items(89353));
    items(DrillTypeComboBox, Items(89361));
    items(DrillModeComboBox, Items(89362));
    items(WorkstepEditTypeComboBox, Items(89371));
    DrillsPositionGrid->setHorizontalHeaderLabels(Items(89368));
    WorkstepsGrid->setHorizontalHeaderLabels(Items(89369));
    ConsumptionStringGrid->setHorizontalHeaderLabels(Items(89370));
}

// Readies the dialog for a new run. The database lists are loaded first, as the boxes and
// LoadControls draw on them, and LoadControls comes last so that the article's values replace the
// defaults set on the way.
void TLudexFADlg::Prepare()
{
    m_loading = false;
    m_db.LoadMaterialCodes();
    m_db.LoadResources();
    m_db.LoadParameterSets();
    Translate();
    // Only when it changes: hiding a hidden tab drops the tab bar's pending
    // relayout, and captions translated while the window was closed keep the
    // old language's widths.
    if (WorkAreaPageControl->isTabVisible(ResourcePage))
        WorkAreaPageControl->setTabVisible(ResourcePage, false);
    {
        // m_loading is down here, so an unblocked page change would reach ApplyAndRefresh and
        // store what the controls still hold from before into the article, ahead of LoadControls
        // showing it.
        const QSignalBlocker block(WorkAreaPageControl);
        WorkAreaPageControl->setCurrentIndex(ArticlePage);
    }
    ResourceComboBox->clear();
    ResourceComboBox->addItems(m_db.ResourceIds);
    // Selects the first entry, or none when the list is empty. LoadControls then replaces the
    // choice with the article's own resource.
    ResourceComboBox->setCurrentIndex(ResourceComboBox->count() > 0 ? 0 : -1);
    MaterialCodeComboBox->clear();
    MaterialCodeComboBox->addItems(m_db.MaterialCodeList);
    MaterialCodeComboBox->setCurrentIndex(MaterialCodeComboBox->count() > 0 ? 0 : -1);
    ProductionArticleInfoTextEdit->clear();
    // Stack and type box are set as a pair, because setting an index from code does not emit
    // activated and so would not bring the other along.
    WorkStepPageSheet->setCurrentIndex(0);
    WorkstepEditTypeComboBox->setCurrentIndex(0);
    LoadControls();
}

// Each run starts with Prepare, so the controls show the article as it is now. The result is true
// after SavePAButtonClick has accepted the dialog, and false when the user cancelled.
bool TLudexFADlg::Execute()
{
    Prepare();
    return exec() == QDialog::Accepted;
}

// Overwrites the fields with the article's values, so typed input that has not been stored is
// replaced. Callers on a page with open input have to run StoreControls first. It also
// recalculates the consumption and rebuilds the work step lists; m_loading is down again at the
// end.
void TLudexFADlg::LoadControls()
{
    m_loading = true;
    TLudexFAProject &a = m_article;
    // 1, 2: identity
    PAType->setCurrentIndex(a.ArticleType < PAType->count() ? a.ArticleType : -1);
    LudexJobLabel->setText(a.JobFile.isEmpty() ? QStringLiteral("---") : a.JobFile);
    // The index comes before the text: findText gives -1 for an id outside the list, and setting
    // -1 empties the edit line. Writing the text afterwards keeps such an id visible. The material
    // box below is filled the same way.
    ResourceComboBox->setCurrentIndex(ResourceComboBox->findText(a.Resource));
    ResourceComboBox->setEditText(a.Resource);
    IDNumberEdit->setText(a.Number);
    VersionEdit->setText(a.Version);
    MaterialCodeComboBox->setCurrentIndex(MaterialCodeComboBox->findText(a.Material));
    MaterialCodeComboBox->setEditText(a.Material);
    ProductionArticleInfoTextEdit->setText(a.InfoText);
    RegisterDateEdit->setText(a.PdfData.RegisterDate);
    RegisterTimeEdit->setText(a.PdfData.RegisterTime);
    UsernameEdit->setText(a.PdfData.UserName);
    ProductionDateEdit->setText(a.PdfData.ProductionDate);
    ProductionStartDateEdit->setText(a.PdfData.ProductionStartDate);
    ProductionFinishDateEdit->setText(a.PdfData.ProductionFinishDate);
    // 3: layout
    LabelWidthEdit->setText(Num(a.CardWidth));
    LabelLengthEdit->setText(Num(a.CardLength));
    MatrixWidthEdit->setText(Num(a.MatrixWidth));
    MatrixLengthEdit->setText(Num(a.MatrixLength));
    BorderLeftEdit->setText(Num(a.MarginLeft));
    BorderTopEdit->setText(Num(a.MarginTop));
    BorderBottomEdit->setText(Num(a.MarginBottom));
    BorderRightEdit->setText(Num(a.MarginRight));
    RowDistanceEdit->setText(Num(a.RowGap));
    ColDistanceEdit->setText(Num(a.ColumnGap));
    EdgeRadiusEdit->setText(Num(a.CornerRadius));
    MaterialWidthLabel->setText(Num(a.MaterialWidth) + QLatin1Char(' ') + a.UnitText);
    MaterialLengthLabel->setText(Num(a.MaterialLength) + QLatin1Char(' ') + a.UnitText);
    // 4: shape
    EdgeRadiusPanel->setVisible(a.Shape == 1 || a.Shape == 3);
    // A shape with no entry in the box leaves the selection where it is.
    if (ShapeIndex(a.Shape) >= 0)
        FormComboBox->setCurrentIndex(ShapeIndex(a.Shape));
    // 5: notes, linked articles, files
    FABezeichnungMemo->setPlainText(a.Notes.join(QLatin1Char('\n')));
    // Joined with semicolons, one of the two separators StoreControls splits on.
    RelatedArticleMemo->setPlainText(a.LinkedArticles.join(QLatin1Char(';')));
    FAFileListStringGrid->setRowCount(int(a.Files.size()));
    for (int i = 0; i < a.Files.size(); ++i)
        SetGridCellText(FAFileListStringGrid, i, 0, a.Files[i]);
    // 6
    OrderQuantityEdit->setText(Num(a.OrderedQuantity));
    UseDrillsCheckBox->setChecked(a.UseHoles);
    // 7: the stored additional holes, then an empty row for the next one
    DrillsPositionGrid->clearContents();
    // Holes count from 1 and grid rows from 0, so hole 1 goes into row 0. With three stored holes
    // the grid gets four rows, the last one free for input.
    DrillsPositionGrid->setRowCount(a.ExtraHoleCount + 1);
    for (int i = 1; i <= a.ExtraHoleCount; ++i) {
        const TFAHole h = a.GetExtraHole(i);
        SetGridCellText(DrillsPositionGrid, i - 1, 0, Num(h.X));
        SetGridCellText(DrillsPositionGrid, i - 1, 1, Num(h.Y));
        SetGridCellText(DrillsPositionGrid, i - 1, 2, Num(h.Width));
        SetGridCellText(DrillsPositionGrid, i - 1, 3, Num(h.Height));
        SetGridCellText(DrillsPositionGrid, i - 1, 4, QString::number(h.Type));
    }
    // 8, 9: holes
    UseStandardDrillsCheck->setChecked(a.HoleMode > 0);
    // Modes 1 to 12 stand at positions 0 to 11, so mode 5 selects entry 4. Mode 0 means no
    // standard holes; that is shown by the check mark, and the box then rests on its first entry.
    DrillModeComboBox->setCurrentIndex(a.HoleMode > 0 && a.HoleMode <= 12 ? a.HoleMode - 1 : 0);
    // A type above 2 shows as no selection. StoreControls leaves the type alone in that case, so
    // it survives a round through the dialog.
    DrillTypeComboBox->setCurrentIndex(a.HoleType <= 2 ? a.HoleType : -1);
    // Types 1 and 2 share the slot fields: a width besides the height, and distances in X and Y.
    // Type 0 uses the single distance.
    const bool slot = a.HoleType == 1 || a.HoleType == 2;
    StandardDrillRoundShapePanel->setVisible(a.HoleType == 0);
    StandardDrillSlotShapePanel->setVisible(slot);
    DrillWidthLabel->setVisible(slot);
    DrillWidthEdit->setVisible(slot);
    DrillWidthUnitLabel->setVisible(slot);
    DrillDistanceEdit->setText(Num(a.HoleDistance));
    DrillDistanceXEdit->setText(Num(a.HoleDistanceX));
    DrillDistanceYEdit->setText(Num(a.HoleDistanceY));
    // One field serves both forms: HoleHeight is the diameter of a round hole and the height of a
    // slot.
    DrillDiameterEdit->setText(Num(a.HoleHeight));
    DrillWidthEdit->setText(Num(a.HoleWidth));
    // 10
    ShowSummary();
    // 11
    a.CalculateConsumption(m_db);
    // The ratio is a fraction, so 0.85 is shown as 85 percent.
    MatrixUsageRatioLabel->setText(Num(a.MatrixUsageRatio * 100) + QStringLiteral(" %"));
    // 12
    ShowWorkSteps();
    // 13: the lists to choose from
    if (WorkStepPageSheet->currentIndex() == 0) {
        // With or without comments, the rows must match MaterialCodeList, because the code is
        // later looked up there by row number and not taken from the text shown. Refilling puts
        // the selection back on the first row, and FillLinkedResources then follows that row.
        MaterialCodesListBox->clear();
        MaterialCodesListBox->addItems(m_comments ? m_db.MaterialLines : m_db.MaterialCodeList);
        if (MaterialCodesListBox->count() > 0)
            MaterialCodesListBox->setCurrentRow(0);
        FillLinkedResources();
    } else if (WorkStepPageSheet->currentIndex() == 1) {
        // Both forms begin with the resource id, which is what CreateNewWSButtonClick cuts out of
        // the chosen line.
        ResourceIDListbox->clear();
        ResourceIDListbox->addItems(m_comments ? m_db.ResourceLines : m_db.ResourceIds);
        if (ResourceIDListbox->count() > 0)
            ResourceIDListbox->setCurrentRow(0);
    }
    // 14
    ShowSelectedWorkStep();
    // 15
    UseMaterialCommentsCheckbox->setChecked(m_comments);
    m_loading = false;
}

// Builds the read-only overview as tab-separated lines from the article, not from the controls, so
// input has to be stored before it shows here.
void TLudexFADlg::ShowSummary()
{
    const TLudexFAProject &a = m_article;
    const bool slot = a.HoleType == 1 || a.HoleType == 2;
    const QStringList t = Items(89387);
    // A translation with too few entries gives an empty word instead of an index outside the list.
    auto at = [&](int i) { return i < t.size() ? t[i] : QString(); };
    const QString u = a.UnitText;
    QStringList memo;
    memo << a.DisplayName();
    memo << QStringLiteral("\t") + at(0) + QStringLiteral("\t\t") + a.MaterialDescription;
    memo << QStringLiteral("\t") + at(1) + QStringLiteral("\t\t") + a.Colour;
    memo << QStringLiteral("\t") + at(2) + QStringLiteral("\t") + a.Resource + QLatin1Char(' ');
    memo << QStringLiteral("\t") + at(3) + QStringLiteral("\t") + Num(a.CardWidth) + QStringLiteral(" x ")
                + Num(a.CardLength) + QLatin1Char(' ') + u + at(4) + Num(a.Thickness) + QLatin1Char(' ') + u;
    // The same texts as in the form box, so shape 3 takes entry 2 here as well. A shape other than
    // 0, 1 or 3 gets no line.
    const QStringList shapes = Items(89353);
    if (a.Shape == 0 || a.Shape == 1)
        memo << QStringLiteral("\t") + at(5) + QStringLiteral("\t\t") + shapes.value(a.Shape);
    else if (a.Shape == 3)
        memo << QStringLiteral("\t") + at(5) + QStringLiteral("\t\t") + shapes.value(2) + at(14)
                    + Num(a.CornerRadius) + QLatin1Char(' ') + u;
    // The hole section covers the standard holes and needs both the main switch and a mode. Modes
    // count from 1 and texts from 0, so mode 1 takes the first text.
    if (a.UseHoles && a.HoleMode > 0) {
        const QString mode = Items(89388).value(a.HoleMode - 1);
        memo << QString();
        if (a.HoleType == 0) {
            memo << at(6) + QStringLiteral("\t") + QString::number(a.HoleCount());
            memo << QStringLiteral("\t") + mode;
            memo << QStringLiteral("\t") + at(9) + Num(a.HoleHeight) + QLatin1Char(' ') + u;
            memo << QStringLiteral("\t") + at(10) + Num(a.HoleDistance) + QLatin1Char(' ') + u;
        } else if (slot) {
            memo << (a.HoleType == 1 ? at(7) : at(8)) + QStringLiteral("\t") + QString::number(a.HoleCount());
            memo << QStringLiteral("\t") + mode;
            memo << QStringLiteral("\t") + at(11) + Num(a.HoleWidth) + QStringLiteral(" x ") + Num(a.HoleHeight)
                        + QLatin1Char(' ') + u;
            memo << QStringLiteral("\t") + at(12) + Num(a.HoleDistanceX) + at(13) + Num(a.HoleDistanceY)
                        + QLatin1Char(' ') + u;
        }
    }
    LudexFAInfoMemo->setPlainText(memo.join(QLatin1Char('\n')));
}

// Lists the steps and keeps at least one row, so an article without steps shows an empty line.
void TLudexFADlg::ShowWorkSteps()
{
    const TLudexFAProject &a = m_article;
    // Noted before the rows are rebuilt, because a smaller row count can move the current row. It
    // is set again only if it still exists: row 2 is kept with three steps left, but not with two.
    const int keepRow = WorkstepsGrid->currentRow();
    WorkstepsGrid->clearContents();
    WorkstepsGrid->setRowCount(std::max(a.WorkStepCount, 1));
    for (int i = 1; i <= a.WorkStepCount; ++i) {
        const TSingleWorkStep s = a.GetWorkStep(i);
        SetGridCellText(WorkstepsGrid, i - 1, 0, QString::number(i));
        // Resource id, then number and version, then the material after an "M": id "AB", number
        // 000123, version 01 and material 1234 read "AB 000123-01 M1234". The memo and the
        // consumption grid build the same text.
        SetGridCellText(WorkstepsGrid, i - 1, 1,
                s.ResourceId + QLatin1Char(' ') + a.Number + QLatin1Char('-') + a.Version + QStringLiteral(" M")
                    + s.MaterialCode);
        SetGridCellText(WorkstepsGrid, i - 1, 2, Num(s.QuantityPerStep));
    }
    if (keepRow >= 0 && keepRow < WorkstepsGrid->rowCount())
        WorkstepsGrid->setCurrentCell(keepRow, 0);
}

// Describes the grid's current step in the memo. Without a current row the number becomes 0, fails
// the range test and leaves the memo empty.
void TLudexFADlg::ShowSelectedWorkStep()
{
    const TLudexFAProject &a = m_article;
    SinglePosInfoMemo->clear();
    const int r = WorkstepsGrid->currentRow() + 1;
    if (r >= 1 && r <= a.WorkStepCount) {
        const TSingleWorkStep s = a.GetWorkStep(r);
        QStringList memo;
        memo << QString::number(r) + QLatin1Char('\t') + s.ResourceId + QLatin1Char(' ') + a.Number + QLatin1Char('-')
                    + a.Version + QStringLiteral(" M") + s.MaterialCode + QLatin1Char('\t') + Num(s.QuantityPerStep);
        if (s.Kind == 1) {
            // Makes the step's material the current one in the database, replacing the article's
            // own. Code that needs the article's material afterwards has to load it again, as
            // StoreControls does.
            m_db.LoadMaterial(s.MaterialCode);
            memo << QStringLiteral("\t") + m_db.MaterialDescription << QStringLiteral("\t") + m_db.MaterialColour;
            for (const QString &c : s.Comments)
                memo << QStringLiteral("\t") + c;
        } else {
            // ResourceLines runs parallel to ResourceIds, so the position of the id finds the line
            // with its name. An id not in the list gives an empty line.
            const int i = int(m_db.ResourceIds.indexOf(s.ResourceId));
            memo << QStringLiteral("\t") + (i >= 0 ? m_db.ResourceLines.value(i) : QString());
            for (const QString &c : s.Comments)
                memo << QStringLiteral("\t\t") + c;
        }
        SinglePosInfoMemo->setPlainText(memo.join(QLatin1Char('\n')));
    }
}

// The way back from the controls to the article, for all pages at once and not just the visible
// one. Numbers that do not parse and boxes without a selection leave the stored value untouched.
void TLudexFADlg::StoreControls()
{
    TLudexFAProject &a = m_article;
    if (PAType->currentIndex() >= 0)
        a.ArticleType = std::uint8_t(PAType->currentIndex());
    // The dashes are what LoadControls shows for an article without a job, so they are turned back
    // into an empty name here.
    if (LudexJobLabel->text() != QLatin1String("---"))
        a.JobFile = LudexJobLabel->text();
    else
        a.JobFile.clear();
    a.Number = IDNumberEdit->text();
    a.Version = VersionEdit->text();
    a.Resource = ResourceComboBox->currentText();
    a.Material = MaterialCodeComboBox->currentText();
    a.InfoText = ProductionArticleInfoTextEdit->text();
    // The current material may be that of a work step or of a row clicked in the material list.
    // Loading the article's material again makes the width, length, description and colour copied
    // below belong to it.
    if (!a.Material.isEmpty())
        m_db.LoadMaterial(a.Material);
    a.MaterialWidth = m_db.MaterialWidth;
    a.MaterialLength = m_db.MaterialLength;
    a.MaterialDescription = m_db.MaterialDescription;
    a.Colour = m_db.MaterialColour;
    ReadNumber(LabelWidthEdit, a.CardWidth);
    ReadNumber(LabelLengthEdit, a.CardLength);
    ReadNumber(MatrixWidthEdit, a.MatrixWidth);
    ReadNumber(MatrixLengthEdit, a.MatrixLength);
    ReadNumber(BorderLeftEdit, a.MarginLeft);
    ReadNumber(BorderTopEdit, a.MarginTop);
    ReadNumber(BorderBottomEdit, a.MarginBottom);
    ReadNumber(BorderRightEdit, a.MarginRight);
    ReadNumber(RowDistanceEdit, a.RowGap);
    ReadNumber(ColDistanceEdit, a.ColumnGap);
    ReadNumber(EdgeRadiusEdit, a.CornerRadius);
    // The shape for each entry of the form box, the reverse of ShapeIndex: the third entry stores
    // 3, not 2.
    static const std::uint8_t shapes[] = {0, 1, 3};
    if (FormComboBox->currentIndex() >= 0 && FormComboBox->currentIndex() < 3)
        a.Shape = shapes[FormComboBox->currentIndex()];
    ReadNumber(OrderQuantityEdit, a.OrderedQuantity);
    a.UseHoles = UseDrillsCheckBox->isChecked();
    // Entry 0 is mode 1, so 0 stays free for "no standard holes". An unselected box, index -1,
    // gives 0 too.
    a.HoleMode = UseStandardDrillsCheck->isChecked() ? std::uint8_t(DrillModeComboBox->currentIndex() + 1) : 0;
    if (DrillTypeComboBox->currentIndex() >= 0)
        a.HoleType = std::uint8_t(DrillTypeComboBox->currentIndex());
    ReadNumber(DrillDistanceEdit, a.HoleDistance);
    ReadNumber(DrillDistanceXEdit, a.HoleDistanceX);
    ReadNumber(DrillDistanceYEdit, a.HoleDistanceY);
    ReadNumber(DrillDiameterEdit, a.HoleHeight);
    ReadNumber(DrillWidthEdit, a.HoleWidth);
    // The additional holes are built anew from the grid. Setting the count to 0 first keeps them
    // from being appended to the old ones with each refresh.
    a.ExtraHoleCount = 0;
    for (int r = 0; r < DrillsPositionGrid->rowCount(); ++r) {
        std::optional<double> v[4];
        bool all = true;
        // A row counts only when its first four cells all read as numbers. The free last row drops
        // out this way, and so does a row with X 10, Y 20 and width 5 but no height yet.
        for (int c = 0; c < 4; ++c)
            all = (v[c] = DecimalValue(GridCellText(DrillsPositionGrid, r, c))).has_value() && all;
        // The cells are not handed over in grid order: column 3, the height, goes before column 2,
        // the width.
        if (all)
            a.AddExtraHole(a.HoleType, *v[0], *v[1], *v[3], *v[2]);
    }
    // Takes no arguments and works from the article itself, so it has to follow the assignments of
    // hole type, mode, distances and sizes above.
    a.BuildStandardHoles();
    const QString notes = FABezeichnungMemo->toPlainText();
    // Splitting an empty text would give a list with one empty line, so no notes are kept as an
    // empty list.
    a.Notes = notes.isEmpty() ? QStringList() : notes.split(QLatin1Char('\n'));
    const QString linked = RelatedArticleMemo->toPlainText().trimmed();
    a.LinkedArticles.clear();
    // Semicolons and line breaks both separate, and blanks around a number are cut off: "A1; A2;;"
    // gives A1 and A2. The trim test is needed besides SkipEmptyParts because a part of blanks
    // alone is not empty to split.
    for (const QString &part : linked.split(QRegularExpression(QStringLiteral("[;\\n]")), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            a.LinkedArticles << part.trimmed();
}

// Store, paint, load, in that order. The preview is drawn from the article and must see the new
// values, and the final load brings the fields, labels and lists into line with what was stored.
void TLudexFADlg::ApplyAndRefresh()
{
    StoreControls();
    if (WorkAreaPageControl->currentIndex() == LayoutPage)
        PaintLayoutPreview(MatrixPreviewImageBox, MaterialPreviewImageBox, PreviewPanel);
    else if (WorkAreaPageControl->currentIndex() == HolesPage)
        PaintLayoutPreview(MatrixPreviewImageBox2, MaterialPreviewImageBox2, DrillPreviewPanel);
    if (!m_loading)
        LoadControls();
}

// A lighter refresh for use at each keystroke: it stores the controls and rewrites the three
// read-only displays, but neither paints a preview nor recalculates the consumption. LoadControls
// is avoided because setting the text of the field being typed in would move its cursor.
void TLudexFADlg::RefreshIdentity()
{
    StoreControls();
    m_loading = true;
    ShowSummary();
    ShowWorkSteps();
    ShowSelectedWorkStep();
    m_loading = false;
}

void TLudexFADlg::PaintLayoutPreview(QLabel *sheetImage, QLabel *materialImage, QWidget *panel)
{
    // The lx:: is needed: inside the class the plain name finds this method, which hides the free
    // function that draws the images.
    const TLayoutPreviewImages images = lx::PaintLayoutPreview(m_article, panel->size());
    m_sheetPreview = images.Sheet;
    m_materialPreview = images.Material;
    // Both images start 25 pixels from the left, and the material image begins 25 pixels below the
    // sheet. A sheet image 300 high ends at 325, so the material image starts at 350.
    sheetImage->setGeometry(25, 25, images.Sheet.width(), images.Sheet.height());
    sheetImage->setPixmap(QPixmap::fromImage(images.Sheet));
    materialImage->setGeometry(25, images.Sheet.height() + 50, images.Material.width(), images.Material.height());
    materialImage->setPixmap(QPixmap::fromImage(images.Material));
}

// Offers the resources linked to the chosen material first, then a dividing line, then the
// complete list. The first row is selected, so a linked resource is the default whenever the
// material has one.
void TLudexFADlg::FillLinkedResources()
{
    const int i = MaterialCodesListBox->currentRow();
    // The code comes from MaterialCodeList by row, since the visible text may be the long form
    // with description and colour. Loading the material is what fills the linked lists read below.
    if (i >= 0 && i < m_db.MaterialCodeList.size())
        m_db.LoadMaterial(m_db.MaterialCodeList[i]);
    ResourceIDLinkedMaterialCodeListBox->clear();
    ResourceIDLinkedMaterialCodeListBox->addItems(m_comments ? m_db.LinkedResourceLines : m_db.LinkedResources);
    ResourceIDLinkedMaterialCodeListBox->addItem(QStringLiteral("-------"));
    ResourceIDLinkedMaterialCodeListBox->addItems(m_comments ? m_db.ResourceLines : m_db.ResourceIds);
    ResourceIDLinkedMaterialCodeListBox->setCurrentRow(0);
}

void TLudexFADlg::TopNextButtonClick()
{
    const int i = WorkAreaPageControl->currentIndex();
    if (i < ResourcePage) {
        // The page changes before the values are applied, so that ApplyAndRefresh paints the
        // preview of the new page. Input on the page being left is not lost, as StoreControls
        // reads the controls of all pages.
        WorkAreaPageControl->setCurrentIndex(i + 1);
        ApplyAndRefresh();
    }
}

void TLudexFADlg::TopBackButtonClick()
{
    const int i = WorkAreaPageControl->currentIndex();
    // The first page has nothing before it, so the button does nothing there.
    if (i >= 1) {
        WorkAreaPageControl->setCurrentIndex(i - 1);
        ApplyAndRefresh();
    }
}

void TLudexFADlg::WorkstepEditTypeComboBoxChange(int index)
{
    // The stack has to switch first: LoadControls fills only the list that belongs to the current
    // stack page.
    WorkStepPageSheet->setCurrentIndex(index);
    if (!m_loading)
        LoadControls();
}

void TLudexFADlg::UseMaterialCommentsCheckboxClick()
{
    // m_comments is the value that counts. It must be set before LoadControls, which picks the
    // short or long lines by it and sets the check box from it.
    m_comments = UseMaterialCommentsCheckbox->isChecked();
    if (!m_loading)
        LoadControls();
}

// Adds a step according to the visible stack page: kind 1 joins a material and a resource, kind 2
// has a resource and no material. On the empty third page the button does nothing. A missing
// resource choice is answered with a message.
void TLudexFADlg::CreateNewWSButtonClick()
{
    auto refuse = [this] {
        ShowMessage({Text(89382), Text(89383), MessageIcon::Warning, MessageButton::Ok});
    };
    switch (WorkStepPageSheet->currentIndex()) {
    case 0: {
        const QListWidgetItem *resource = ResourceIDLinkedMaterialCodeListBox->currentItem();
        const int code = MaterialCodesListBox->currentRow();
        if (!resource || ResourceIDLinkedMaterialCodeListBox->currentRow() < 0) {
            refuse();
            return;
        }
        if (code < 0 || code >= m_db.MaterialCodeList.size())
            return;
        // The first two characters are the id in either display, as the long form is the id, a tab
        // and the name: "AB" and "AB", tab, "Cutter" both give "AB". This rests on resource ids
        // being two characters long.
        m_article.AddWorkStep(1, m_db.MaterialCodeList[code], resource->text().left(2));
        break;
    }
    case 1: {
        const QListWidgetItem *resource = ResourceIDListbox->currentItem();
        if (!resource || ResourceIDListbox->currentRow() < 0 || resource->text() == QLatin1String("-------")) {
            refuse();
            return;
        }
        m_article.AddWorkStep(2, QString(), resource->text().left(2));
        break;
    }
    default: return;
    }
    if (!m_loading)
        LoadControls();
}

void TLudexFADlg::DeleteSelectedWSButtonClick()
{
    // Steps count from 1 and rows from 0, hence the added 1. Without a current row the number
    // handed over is 0.
    m_article.DeleteWorkStep(WorkstepsGrid->currentRow() + 1);
    if (!m_loading)
        LoadControls();
}

// by is -1 for up and 1 for down. The selection follows the step only when the swap succeeded:
// step 2 moved up swaps with step 1, and row 0 becomes current. This happens before LoadControls
// because ShowWorkSteps keeps whatever row is current then.
void TLudexFADlg::MoveWorkStep(int by)
{
    const int r = WorkstepsGrid->currentRow() + 1;
    if (r >= 1 && m_article.SwapWorkSteps(r, r + by))
        WorkstepsGrid->setCurrentCell(r - 1 + by, 0);
    if (!m_loading)
        LoadControls();
}

// The grid prints the areas and ratios stored in the steps, so they are calculated first.
// LoadControls does not refill this grid; it changes when the button is pressed.
void TLudexFADlg::CalculateMaterialConsumptionButtonClick()
{
    m_article.CalculateConsumption(m_db);
    FillConsumptionGrid();
}

// Returns the index of the row just added, ready for writing.
int TLudexFADlg::AppendConsumptionRow()
{
    ConsumptionStringGrid->setRowCount(ConsumptionStringGrid->rowCount() + 1);
    return ConsumptionStringGrid->rowCount() - 1;
}

// The last row is always the one to write next. A step puts its title there, appends its detail
// rows and then one fresh row for its successor. A kind 1 step takes three rows and any other two,
// so one of each fills rows 0 to 4 and leaves row 5 empty at the end.
void TLudexFADlg::FillConsumptionGrid()
{
    ConsumptionStringGrid->clearContents();
    ConsumptionStringGrid->setRowCount(1);
    const TLudexFAProject &a = m_article;
    for (int i = 1; i <= a.WorkStepCount; ++i) {
        const TSingleWorkStep s = a.GetWorkStep(i);
        // Has to come before the lookup below, since LinkedResources and LinkedParameterIds belong
        // to the material loaded last.
        m_db.LoadMaterial(s.MaterialCode);
        const int r = ConsumptionStringGrid->rowCount() - 1;
        SetGridCellText(ConsumptionStringGrid, r, 0, QString::number(i));
        SetGridCellText(ConsumptionStringGrid, r, 1,
                s.ResourceId + QLatin1Char(' ') + a.Number + QLatin1Char('-') + a.Version + QStringLiteral(" M")
                    + s.MaterialCode);
        if (s.Kind == 1) {
            // The two linked lists run parallel, so the position of the resource gives the
            // parameter set for this pairing with the material. A resource that is not linked asks
            // for an empty parameter id.
            const int k = int(m_db.LinkedResources.indexOf(s.ResourceId));
            m_db.LoadParameterSet(k >= 0 ? m_db.LinkedParameterIds.value(k) : QString(), s.ResourceId);
            AddMaterialConsumptionRow(i);
            AddResourceConsumptionRow(i);
        } else {
            // With no material link to follow, the resource id itself serves as the parameter
            // set's id.
            m_db.LoadParameterSet(s.ResourceId, s.ResourceId);
            AddResourceConsumptionRow(i);
        }
        AppendConsumptionRow();
    }
    // Quantities stand out in light green.
    for (int r = 0; r < ConsumptionStringGrid->rowCount(); ++r) {
        // A cell that was never written has no item, and there would be nothing to colour. Title
        // rows and the empty last row therefore get an empty item first.
        if (!ConsumptionStringGrid->item(r, 2))
            SetGridCellText(ConsumptionStringGrid, r, 2, QString());
        ConsumptionStringGrid->item(r, 2)->setBackground(QColor(0xC0, 0xDC, 0xC0));
    }
}

// Expects the step's material to be loaded in the database, because the unit is read from there;
// FillConsumptionGrid sees to that.
void TLudexFADlg::AddMaterialConsumptionRow(int step)
{
    const TSingleWorkStep s = m_article.GetWorkStep(step);
    const int r = AppendConsumptionRow();
    SetGridCellText(ConsumptionStringGrid, r, 1, QStringLiteral("M ") + s.MaterialCode);
    SetGridCellText(ConsumptionStringGrid, r, 2, Num(s.QuantityPerStep));
    SetGridCellText(ConsumptionStringGrid, r, 3, m_db.MaterialUnitType);
    SetGridCellText(ConsumptionStringGrid, r, 4, Num(s.ConsumedArea) + QStringLiteral(" m²"));
    // Consumed less needed is the waste: 2.5 m² consumed for 2 m² needed shows 0.5 m². The next
    // column turns the usage fraction into percent.
    SetGridCellText(ConsumptionStringGrid, r, 5, Num(s.ConsumedArea - s.NeededArea) + QStringLiteral(" m²"));
    SetGridCellText(ConsumptionStringGrid, r, 6, Num(s.UsageRatio * 100) + QStringLiteral(" %"));
}

// Expects the step's parameter set to be loaded, as the times come from ResourcePara. Sets of a
// type other than "T" get a row with just the resource id.
void TLudexFADlg::AddResourceConsumptionRow(int step)
{
    const TSingleWorkStep s = m_article.GetWorkStep(step);
    const int r = AppendConsumptionRow();
    SetGridCellText(ConsumptionStringGrid, r, 1, s.ResourceId);
    const TResourcePara &p = m_db.ResourcePara;
    if (p.TypeCode != QLatin1String("T"))
        return;
    if (p.TimePerPiece > 0) {
        SetGridCellText(ConsumptionStringGrid, r, 2, Num(s.QuantityPerStep));
        SetGridCellText(ConsumptionStringGrid, r, 3, Text(89385));
        // Time per piece grows with the quantity, so 0.5 minutes at 200 pieces gives 100 minutes.
        // The time per order further down counts once, with a fixed quantity of 1.
        SetGridCellText(ConsumptionStringGrid, r, 4, Num(p.TimePerPiece * s.QuantityPerStep) + QStringLiteral(" min"));
    }
    if (p.TimePerOrder > 0) {
        SetGridCellText(ConsumptionStringGrid, r, 2, QStringLiteral("1"));
        SetGridCellText(ConsumptionStringGrid, r, 3, Text(89386));
        SetGridCellText(ConsumptionStringGrid, r, 4, Num(p.TimePerOrder) + QStringLiteral(" min"));
    }
}

void TLudexFADlg::ImportPDFButtonClick()
{
    const QString file = ChooseOpenFile ? ChooseOpenFile(Text(89376), Text(89377) + QStringLiteral(" (*.pdf)"),
                                                         QString())
                                        : QString();
    if (file.isEmpty())
        return;
    m_article.ImportPdfQuantity(file);
    // Shows what the import left in the article; the field texts from before are overwritten, not
    // stored.
    LoadControls();
}

void TLudexFADlg::AddFileNameToFAButtonClick()
{
    const QString file = ChooseOpenFile ? ChooseOpenFile(Text(89337), QStringLiteral("*.*"), ArticleDir()) : QString();
    if (file.isEmpty())
        return;
    // Stores first because the notes and linked articles on this same page may hold typed text
    // that has not reached the article, and the LoadControls below would overwrite it.
    StoreControls();
    m_article.Files << file;
    LoadControls();
}

void TLudexFADlg::OpenFAFileButtonClick()
{
    // No current row gives an empty path, which ends the action just like an empty cell.
    const int r = FAFileListStringGrid->currentRow();
    const QString path = r >= 0 ? GridCellText(FAFileListStringGrid, r, 0) : QString();
    if (!path.isEmpty() && OpenExternally)
        OpenExternally(path);
}

// Writes the article's file and reports either outcome in a message. The return value lets
// SavePAButtonClick keep the dialog open after a failure.
bool TLudexFADlg::Save()
{
    QString error;
    if (!m_article.SaveToFile(&error)) {
        ShowMessage({error, Text(89379), MessageIcon::Error, MessageButton::Ok});
        return false;
    }
    ShowMessage({Text(89378).arg(m_article.DisplayName()), Text(89379), MessageIcon::Information,
                 MessageButton::Ok});
    return true;
}

// Writes the article's file alone, without an entry in the article workbook, and leaves the dialog
// open. The constructor hides the button for it.
void TLudexFADlg::ALTSaveLudexArticleButtonClick()
{
    StoreControls();
    Save();
}

void TLudexFADlg::SavePAButtonClick()
{
    StoreControls();
    // The file name is checked before anything is written.
    QString error;
    // A name with a slash, a backslash or ".." takes a path of its own: Save is called and the
    // method ends there. The article workbook is not touched and the dialog stays open, whatever
    // Save returns.
    if (m_article.DisplayName().contains(QLatin1Char('/')) || m_article.DisplayName().contains(QLatin1Char('\\'))
        || m_article.DisplayName().contains(QLatin1String(".."))) {
        Save();
        return;
    }
    // The workbook entry comes before the article's file. If it is refused, the file is not
    // written and the dialog stays open with the input in place.
    if (!m_db.StoreArticle(m_article.DisplayName(), m_article.InfoText, m_article.LinkedArticles, &error)) {
        ShowMessage({error, Text(89379), MessageIcon::Error, MessageButton::Ok});
        return;
    }
    // Closes only after both writes have succeeded, so a true result from Execute means the
    // article is in the workbook and in its file.
    if (Save())
        accept();
}

void TLudexFADlg::CancelButtonClick()
{
    // The base class has to be named: a plain reject() would call the override below, which leads
    // back here and asks again without end.
    if (AskYesNo(Text(89380), Text(89381)))
        QDialog::reject();
}

// Qt calls reject for the Escape key and for closing the window, so both get the same question as
// the button.
void TLudexFADlg::reject() { CancelButtonClick(); }

void TLudexFADlg::LoadLudexJobButtonClick()
{
    if (!AskYesNo(Text(89384), Text(89340)))
        return;
    // An optional hook that can stop the replacement before a file is even chosen. When it is not
    // set, the job may be replaced.
    if (MayReplaceJob && !MayReplaceJob())
        return;
    QString filter = MessageText(157);
    // Rewrites a filter of the form "Name|*.ext" into Qt's "Name (*.ext)". Only the first two
    // parts are used, and a text without a bar is passed on unchanged.
    if (filter.contains(QLatin1Char('|')))
        filter = filter.section(QLatin1Char('|'), 0, 0) + QStringLiteral(" (") + filter.section(QLatin1Char('|'), 1, 1)
                 + QLatin1Char(')');
    const QString file = ChooseOpenFile ? ChooseOpenFile(Text(89340), filter, QString()) : QString();
    if (file.isEmpty() || !CurrentJob)
        return;
    // The chosen job takes the shown one's place; a refused file leaves it as it was.
    if (!ReplaceFromFile(*CurrentJob, file))
        return;
    // The layout is read from the job just loaded, so this must follow the successful replacement
    // above.
    m_article.TakeLayoutFromJob(*CurrentJob);
    m_article.JobFile = file;
    // StoreControls reads the job's name from this label, so label and article are set together.
    // Otherwise a store that runs before the next LoadControls would bring back the old name.
    LudexJobLabel->setText(file);
    if (JobLoaded)
        JobLoaded();
    // The fields must take over the new layout before ApplyAndRefresh, which begins by storing the
    // fields and would write the old sizes back over it. The second call then repaints the preview
    // if such a page is open.
    LoadControls();
    ApplyAndRefresh();
}

} // namespace lx
