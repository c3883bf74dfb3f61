/*
 * Runs the print layout dialog and the list of plate problems. The dialog works on the current job
 * directly: leaving a field runs Apply, which reads the fields into the job and then calls Fill to
 * show the job again, so the fields and the preview follow what is stored. LoadFromOptions takes a
 * snapshot before anything can change; reject puts it back, and StoreToOptions compares with it to
 * decide whether the job needs saving. The production page keeps its material and resource choice
 * in members, which StoreProduction copies to the job and FillProduction shows, and it is a tab
 * only while the Production callbacks offer material codes.
 */
#include "output/print_layout_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "platform/notifier.h"
#include "render/paint_canvas.h"
#include "settings/color_choice_dialog.h"
#include "settings/dialog_controls_widget.h"
#include "settings/length_fields.h"
#include "settings/number_field_check.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

TBMJob &Job() { return RequireCurrentJob(); }

// The field has no parent yet; it gets one when a layout of the dialog takes it in.
QLineEdit *Edit(const char *name)
{
    auto *e = Named(new QLineEdit, name);
    e->setMaximumWidth(90);
    return e;
}

QLabel *Label(const char *name) { return Named(new QLabel, name); }

// The shape of one label cell of the preview.
void DrawCell(QPainter &p, const QRectF &cell, std::uint8_t borderKind, double radius)
{
    // A rounded rectangle needs both kind 3 and a radius above 0. Kind 3 with radius 0, like the
    // remaining kinds, is drawn with square corners.
    if (borderKind == 1)
        p.drawEllipse(cell);
    else if (borderKind == 3 && radius > 0)
        p.drawRoundedRect(cell, radius, radius);
    else
        p.drawRect(cell);
}

} // namespace

// Builds the "Id Name" entries of the resource box. Treatments 1 to 3 keep the resources whose
// Processing is B, S or R, ignoring case and outer blanks; 0 or a value out of range keeps them
// all. Resources without an Id are dropped. ResourceComboBoxChange takes these entries apart
// again, so the blank after the Id must stay.
QStringList ResourceEntries(const std::vector<TLayoutResource> &resources, int treatment)
{
    static const char *const kinds[] = {nullptr, "B", "S", "R"};
    const char *kind = treatment > 0 && treatment < 4 ? kinds[treatment] : nullptr;
    QStringList entries;
    for (const TLayoutResource &r : resources)
        if (!r.Id.isEmpty() && (!kind || r.Processing.trimmed().compare(QLatin1String(kind), Qt::CaseInsensitive) == 0))
            entries << r.Id + QLatin1Char(' ') + r.Name;
    return entries;
}

// ---- preview ----

void PaintLayoutPreview(QImage &image)
{
    QPainter p(&image);
    // Fills the whole image before the early returns below, because a QImage made from a size
    // starts with undefined pixels. Without a job or a material size the grey ground is the entire
    // picture.
    p.fillRect(image.rect(), QColor(160, 160, 160));
    if (!CurrentJob)
        return;
    const TBMJob &job = *CurrentJob;
    const TPrinterLayout &l = job.PrinterLayout;
    const TBMObject &plate = job.Plate();
    // Both sides are divisors in the scale below, so an empty sheet has to stop here.
    if (l.MaterialWidth <= 0 || l.MaterialLength <= 0)
        return;
    const bool turned = l.Orientation == 3 || l.Orientation == 5;
    // As the composer lays it out: turned layouts swap the sheet's sides.
    const double sheetW = turned ? l.MaterialLength : l.MaterialWidth;
    const double sheetL = turned ? l.MaterialWidth : l.MaterialLength;
    const std::int32_t across = turned ? CountPlatesDown(job) : CountPlatesAcross(job);
    const std::int32_t down = turned ? CountPlatesAcross(job) : CountPlatesDown(job);
    // Leaves 5 pixels free on each side and takes the smaller of the two scales, so the sheet fits
    // both ways. An image of 260 x 200 and a sheet of 1000 x 500 give min(0.25, 0.38) = 0.25, with
    // ox = 5 and oy = 37.5.
    const double boxW = image.width() - 10.0, boxH = image.height() - 10.0;
    const double scale = std::min(boxW / sheetW, boxH / sheetL);
    const double ox = (image.width() - sheetW * scale) / 2, oy = (image.height() - sheetL * scale) / 2;
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(ox, oy, sheetW * scale, sheetL * scale), QColor(255, 250, 225));
    // Kinds 1 and 2 have pictures of their own; the turned kinds use the plain one, upright. If
    // the file cannot be loaded the image is null and the cells are drawn without a picture.
    const char *pictureName = l.Orientation == 1 ? "kvldXM.bmp" : l.Orientation == 2 ? "kvldYM.bmp" : "kvld.bmp";
    const QImage label(QDir(ProgramDir()).filePath(QLatin1String(pictureName)));
    const bool outline = plate.EngraveBorder != 0;
    for (std::int32_t r = 0; r < down; ++r) {
        for (std::int32_t c = 0; c < across; ++c) {
            // The step from cell to cell is the plate plus the gap: border 50, plate 200 and gap
            // 20 put the columns at 50, 270 and 490 in model units. Scaling comes afterwards, so
            // rounding does not add up across the sheet.
            const double x = l.BorderLeft + double(plate.Width + l.ColDistance) * c;
            const double y = l.BorderTop + double(plate.Height + l.RowDistance) * r;
            const QRectF cell(ox + x * scale, oy + y * scale, plate.Width * scale, plate.Height * scale);
            // The cell is drawn twice: first its white area without a pen, then, after the
            // picture, its outline without a brush. Drawn in one go, the outline could be covered
            // by the picture.
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            DrawCell(p, cell, plate.BorderKind, plate.Radius * scale);
            if (!label.isNull()) {
                // The picture takes at most nine tenths of the cell and keeps its proportions, and
                // the target rectangle centres it.
                QSizeF size = QSizeF(label.size()).scaled(cell.size() * 0.9, Qt::KeepAspectRatio);
                const QRectF target(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
                p.drawImage(target, label);
            }
            p.setBrush(Qt::NoBrush);
            // A plate without an engraved border still gets a thin grey line, so that neighbouring
            // cells can be told apart.
            p.setPen(outline ? QPen(ColorFromRGB(job.EngraveBorderColor), 1.5) : QPen(QColor(190, 190, 190), 0.5));
            DrawCell(p, cell, plate.BorderKind, plate.Radius * scale);
        }
    }
}

TLayoutPreviewWidget::TLayoutPreviewWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrevPaintBox"));
    setMinimumSize(260, 200);
}

void TLayoutPreviewWidget::paintEvent(QPaintEvent *)
{
    // Through an image off screen, as every preview of the program.
    QImage image(size(), QImage::Format_RGB32);
    PaintLayoutPreview(image);
    QPainter(this).drawImage(0, 0, image);
}

// ---- layout dialog ----

TPrinterLayoutDef::TPrinterLayoutDef(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent), m_store(store), m_translation(store, TranslationSlot::PrinterLayoutDef, [this] { Translate(); })
{
    // The constructor goes in a fixed order: fields first, then the groups that take them in, then
    // the connections, and Translate last, since it writes to nearly all of these controls.
    // Captions stay empty until then.
    setObjectName(QStringLiteral("PrinterLayoutDef"));
    PageControl = Named(new QTabWidget, "PageControl");
    LayoutPage = Named(new QWidget, "LayoutPage");
    MultiMatrixPage = Named(new QWidget, "MultiMatrixPage");
    // Owned by the dialog while it is not a page of the tabs.
    ProductionPage = Named(new QWidget(this), "ProductionPage");
    // LoadFromOptions turns this page into a tab, or takes it out again, depending on whether
    // material codes are offered.
    ProductionPage->hide();
    PageControl->addTab(LayoutPage, QString());
    PageControl->addTab(MultiMatrixPage, QString());

    // Layout page.
    MaterialWidthEdit = Edit("MaterialWidthEdit");
    MaterialLengthEdit = Edit("MaterialLengthEdit");
    BorderLeftEdit = Edit("BorderLeftEdit");
    BorderTopEdit = Edit("BorderTopEdit");
    BorderRightEdit = Edit("BorderRightEdit");
    BorderBottomEdit = Edit("BorderBottomEdit");
    RowDistanceEdit = Edit("RowDistanceEdit");
    ColDistanceEdit = Edit("ColDistanceEdit");
    PrinterXOffSetEdit = Edit("PrinterXOffSetEdit");
    PrinterYOffSetEdit = Edit("PrinterYOffSetEdit");
    UmrandungsRadiusEdit = Edit("UmrandungsRadiusEdit");
    PrintMarksHeadLineHeightEdit = Edit("PrintMarksHeadLineHeightEdit");
    MultiMatrixWidthEdit = Edit("MultiMatrixWidthEdit");
    MultiMatrixLengthEdit = Edit("MultiMatrixLengthEdit");
    CountMultiMatrixPosEdit = Edit("CountMultiMatrixPosEdit");
    OuterDistanceEdit = Edit("OuterDistanceEdit");
    InnerDistanceEdit = Edit("InnerDistanceEdit");

    // Puts label and field pairs into a new grid layout of the box and returns that layout, so
    // callers can append rows below the pairs.
    auto grid = [](QGroupBox *box, std::initializer_list<std::pair<QLabel *, QWidget *>> rows) {
        auto *g = new QGridLayout(box);
        for (const auto &[label, field] : rows) {
            // The caption names its field (access key, messages).
            label->setBuddy(field);
            AddRow(g, label, field);
        }
        return g;
    };
    MaterialGroup = NamedGroup("MaterialGroup", QString());
    grid(MaterialGroup, {{Label("MaterialWidthLabel"), MaterialWidthEdit}, {Label("MaterialLengthLabel"), MaterialLengthEdit}});
    BorderGroup = NamedGroup("BorderGroup", QString());
    grid(BorderGroup, {{Label("BorderLeftLabel"), BorderLeftEdit}, {Label("BorderTopLabel"), BorderTopEdit},
                       {Label("BorderRightLabel"), BorderRightEdit}, {Label("BorderBottomLabel"), BorderBottomEdit}});
    DistanceGroup = NamedGroup("DistanceGroup", QString());
    grid(DistanceGroup, {{Label("RowDistanceLabel"), RowDistanceEdit}, {Label("ColDistanceLabel"), ColDistanceEdit}});
    OffsetGroup = NamedGroup("OffsetGroup", QString());
    PrinterNameLabel = Label("PrinterNameLabel");
    PrinterBorderLabel = Label("PrinterBorderLabel");
    PresentPrinterPageSizeLabel = Label("PresentPrinterPageSizeLabel");
    {
        auto *g = grid(OffsetGroup, {{Label("PrinterXOffSetLabel"), PrinterXOffSetEdit}, {Label("PrinterYOffSetLabel"), PrinterYOffSetEdit}});
        // rowCount() is asked anew for each label: every widget added makes the grid one row
        // longer, so the labels end up below one another across both columns.
        g->addWidget(PrinterNameLabel, g->rowCount(), 0, 1, 2);
        g->addWidget(PrinterBorderLabel, g->rowCount(), 0, 1, 2);
        g->addWidget(PresentPrinterPageSizeLabel, g->rowCount(), 0, 1, 2);
    }
    TurnGroup = NamedGroup("TurnGroup", QString());
    {
        auto *row = new QHBoxLayout(TurnGroup);
        // The group is exclusive, so checking one button releases the others. Fill and CheckedKind
        // rely on this.
        auto *group = new QButtonGroup(this);
        // The index into these arrays is the layout kind stored in Orientation: 0 normal, 1 and 2
        // mirrored, 3 to 5 turned by 90, 180 and 270 degrees. Reordering the buttons would change
        // what existing jobs mean.
        const char *names[6] = {"SMNormalButton", "SMXMirrorButton", "SMYMirrorButton", "SM90Button", "SM180Button", "SM270Button"};
        const char *glyphs[6] = {"0°", "↔", "↕", "90°", "180°", "270°"};
        for (int k = 0; k < 6; ++k) {
            TurnButtons[std::size_t(k)] = Named(new QToolButton, names[k]);
            TurnButtons[std::size_t(k)]->setCheckable(true);
            TurnButtons[std::size_t(k)]->setText(QString::fromUtf8(glyphs[k]));
            TurnButtons[std::size_t(k)]->setMinimumWidth(40);
            group->addButton(TurnButtons[std::size_t(k)], k);
            row->addWidget(TurnButtons[std::size_t(k)]);
            connect(TurnButtons[std::size_t(k)], &QToolButton::clicked, this, [this, k] { TurnButtonClick(std::uint8_t(k)); });
        }
    }
    ShapeGroup = NamedGroup("ShapeGroup", QString());
    RectRadioButton = Named(new QRadioButton, "RectRadioButton");
    ElliRadioButton = Named(new QRadioButton, "ElliRadioButton");
    UmrandungCheckBox = NamedCheck("UmrandungCheckBox", QString());
    UmrandungColorPanel = new TColorPanel("UmrandungColorPanel");
    RadiusLabel = Label("RadiusLabel");
    {
        auto *g = new QGridLayout(ShapeGroup);
        g->addWidget(RectRadioButton, 0, 0);
        g->addWidget(ElliRadioButton, 0, 1);
        g->addWidget(RadiusLabel, 1, 0);
        g->addWidget(UmrandungsRadiusEdit, 1, 1);
        g->addWidget(UmrandungCheckBox, 2, 0);
        g->addWidget(UmrandungColorPanel, 2, 1);
    }
    OrderGroup = NamedGroup("OrderGroup", QString());
    LabelOrderLabel = Label("LabelOrderLabel");
    LabelOrderComboBox = Named(new QComboBox, "LabelOrderComboBox");
    // Two empty entries whose texts come from Translate. Their index is the value kept in
    // LabelOrderInMatrix, so the order matters.
    LabelOrderComboBox->addItems({QString(), QString()});
    grid(OrderGroup, {{LabelOrderLabel, LabelOrderComboBox}});
    HeaderGroup = NamedGroup("HeaderGroup", QString());
    PrintMarksHeaderTextCheckBox = NamedCheck("PrintMarksHeaderTextCheckBox", QString());
    {
        auto *row = new QHBoxLayout(HeaderGroup);
        row->addWidget(PrintMarksHeaderTextCheckBox);
        row->addWidget(PrintMarksHeadLineHeightEdit);
        row->addStretch();
    }
    DrillGroup = NamedGroup("DrillGroup", QString());
    OpenDrillWizardButton = Named(new QPushButton, "OpenDrillWizardButton");
    DeleteDrillButton = Named(new QPushButton, "DeleteDrillButton");
    {
        auto *row = new QHBoxLayout(DrillGroup);
        row->addWidget(OpenDrillWizardButton);
        row->addWidget(DeleteDrillButton);
    }
    InfoGroup = NamedGroup("InfoGroup", QString());
    MaterialInXInYLabel = Label("MaterialInXInYLabel");
    MatMaxLabel = Label("MatMaxLabel");
    PageInXInYLabel = Label("PageInXInYLabel");
    PageMaxLabel = Label("PageMaxLabel");
    {
        auto *col = new QVBoxLayout(InfoGroup);
        for (QLabel *l : {MaterialInXInYLabel, MatMaxLabel, PageInXInYLabel, PageMaxLabel})
            col->addWidget(l);
    }
    PrevPaintBox = new TLayoutPreviewWidget;
    RefreshPreviewButton = Named(new QPushButton, "RefreshPreviewButton");
    POCPageStatistikSpeedbutton = Named(new QPushButton, "POCPageStatistikSpeedbutton");
    CreateOrderButton = Named(new QPushButton, "CreateOrderButton");
    CreateOrderButton->hide();
    {
        auto *left = new QVBoxLayout;
        // The casts give the list a single element type; with differing pointer types the loop's
        // list could not be deduced.
        for (QWidget *w : {static_cast<QWidget *>(MaterialGroup), static_cast<QWidget *>(BorderGroup),
                           static_cast<QWidget *>(DistanceGroup), static_cast<QWidget *>(OffsetGroup)})
            left->addWidget(w);
        left->addStretch();
        auto *middle = new QVBoxLayout;
        for (QWidget *w : {static_cast<QWidget *>(TurnGroup), static_cast<QWidget *>(ShapeGroup),
                           static_cast<QWidget *>(OrderGroup), static_cast<QWidget *>(HeaderGroup),
                           static_cast<QWidget *>(DrillGroup)})
            middle->addWidget(w);
        middle->addStretch();
        auto *right = new QVBoxLayout;
        right->addWidget(PrevPaintBox, 1);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(RefreshPreviewButton);
        buttons->addWidget(POCPageStatistikSpeedbutton);
        buttons->addWidget(CreateOrderButton);
        right->addLayout(buttons);
        right->addWidget(InfoGroup);
        auto *page = new QHBoxLayout(LayoutPage);
        page->addLayout(left);
        page->addLayout(middle);
        page->addLayout(right, 1);
    }

    // Multi-matrix page.
    UseMultiMatrixCheck = NamedCheck("UseMultiMatrixCheck", QString());
    MultiMatrixBorderCutCheck = NamedCheck("MultiMatrixBorderCutCheck", QString());
    MutliMatrixBorderColorPanel = new TColorPanel("MutliMatrixBorderColorPanel");
    PageGroup = NamedGroup("PageGroup", QString());
    {
        auto *g = grid(PageGroup, {{Label("MultiMatrixWidthLabel"), MultiMatrixWidthEdit},
                                   {Label("MultiMatrixLengthLabel"), MultiMatrixLengthEdit},
                                   {Label("CountMultiMatrixPosLabel"), CountMultiMatrixPosEdit}});
        // The check box opens a new row. rowCount() has grown by one after it, so rowCount() - 1
        // in the next line is that same row and the colour panel sits beside the box.
        g->addWidget(MultiMatrixBorderCutCheck, g->rowCount(), 0);
        g->addWidget(MutliMatrixBorderColorPanel, g->rowCount() - 1, 1);
    }
    PositionGroup = NamedGroup("PositionGroup", QString());
    MultiMatrixPosGrid = Named(new QTableWidget(0, 3), "MultiMatrixPosGrid");
    MultiMatrixPosGrid->setColumnWidth(0, 50);
    MultiMatrixPosGrid->setColumnWidth(1, 115);
    MultiMatrixPosGrid->setColumnWidth(2, 115);
    MultiMatrixPosGrid->verticalHeader()->hide();
    (new QVBoxLayout(PositionGroup))->addWidget(MultiMatrixPosGrid);
    AutoGroup = NamedGroup("AutoGroup", QString());
    AutoNoGapPosButton = Named(new QPushButton, "AutoNoGapPosButton");
    AutoGapPosButton = Named(new QPushButton, "AutoGapPosButton");
    AutoGapCenterPosButton = Named(new QPushButton, "AutoGapCenterPosButton");
    MaterialInXInYLabel2 = Label("MaterialInXInYLabel2");
    MatMaxLabel2 = Label("MatMaxLabel2");
    PageMaxLabel2 = Label("PageMaxLabel2");
    PageInXInYLabel2 = Label("PageInXInYLabel2");
    {
        auto *g = grid(AutoGroup, {{Label("OuterDistanceLabel"), OuterDistanceEdit}, {Label("InnerDistanceLabel"), InnerDistanceEdit}});
        // Buttons and labels follow below the two distance fields, each on a row of its own over
        // both columns.
        int row = g->rowCount();
        for (QWidget *w : {static_cast<QWidget *>(AutoNoGapPosButton), static_cast<QWidget *>(AutoGapPosButton),
                           static_cast<QWidget *>(AutoGapCenterPosButton), static_cast<QWidget *>(MaterialInXInYLabel2),
                           static_cast<QWidget *>(MatMaxLabel2), static_cast<QWidget *>(PageMaxLabel2),
                           static_cast<QWidget *>(PageInXInYLabel2)})
            g->addWidget(w, row++, 0, 1, 2);
    }
    {
        auto *page = new QGridLayout(MultiMatrixPage);
        page->addWidget(UseMultiMatrixCheck, 0, 0, 1, 2);
        page->addWidget(PageGroup, 1, 0);
        page->addWidget(AutoGroup, 2, 0);
        page->addWidget(PositionGroup, 1, 1, 2, 1);
    }

    // Production page.
    MaterialCodeComboBox = Named(new QComboBox, "MaterialCodeComboBox");
    // A code may be typed as well as picked. NoInsert keeps typed text out of the list, which has
    // to match m_codes index for index.
    MaterialCodeComboBox->setEditable(true);
    MaterialCodeComboBox->setInsertPolicy(QComboBox::NoInsert);
    MaterialCodeComboBox->setMinimumContentsLength(12);
    MaterialTreatmentComboBox = Named(new QComboBox, "MaterialTreatmentComboBox");
    // Four entries for the treatments 0 to 3 that ResourceEntries understands; 0 is the one
    // without a filter. Translate fills in the texts.
    for (int i = 0; i < 4; ++i)
        MaterialTreatmentComboBox->addItem(QString());
    ResourceComboBox = Named(new QComboBox, "ResourceComboBox");
    ResourceComboBox->setMinimumContentsLength(24);
    ResourceComboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ProductionIDArticleNoEdit = Edit("ProductionIDArticleNoEdit");
    ProductionIDArticleNoEdit->setMaximumWidth(160);
    ProductionIDVersionEdit = Edit("ProductionIDVersionEdit");
    MaterialNameLabel = Label("MaterialNameLabel");
    MaterialColourLabel = Label("MaterialColourLabel");
    MaterialSizeLabel = Label("MaterialSizeLabel");
    for (QLabel *l : {MaterialNameLabel, MaterialColourLabel, MaterialSizeLabel})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MaterialNameLabel->setWordWrap(true);
    ProductionArticleNoLabel = Label("ProductionArticleNoLabel");
    ProductionArticleNoLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    ProductionNoNameLabel = Label("ProductionNoNameLabel");
    WSStringGrid = Named(new QTableWidget(0, 4), "WSStringGrid");
    WSStringGrid->verticalHeader()->hide();
    WSStringGrid->horizontalHeader()->hide();
    WSStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WSStringGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    {
        int c = 0;
        for (int w : {20, 125, 150, 100})
            WSStringGrid->setColumnWidth(c++, w);
    }
    ProductionNotesMemo = Named(new QPlainTextEdit, "ProductionNotesMemo");
    // Tab moves on to the next control instead of writing a tab into the notes.
    ProductionNotesMemo->setTabChangesFocus(true);
    SelectMaterialCodeFromListButton = Named(new QPushButton, "SelectMaterialCodeFromListButton");
    POCMaterialEditorSpeedbutton = Named(new QPushButton, "POCMaterialEditorSpeedbutton");
    EditWorkstepsButton = Named(new QPushButton, "EditWorkstepsButton");
    CreateProductionArticleButton = Named(new QPushButton, "CreateProductionArticleButton");
    {
        auto *g = new QGridLayout(ProductionPage);
        // Appends a caption and its field. The row number is taken once, before the caption is
        // added, since adding it raises rowCount() and would push the field a row down.
        auto row = [&](const char *label, QWidget *field) {
            QLabel *l = Label(label);
            l->setBuddy(field);
            const int r = g->rowCount();
            g->addWidget(l, r, 0);
            g->addWidget(field, r, 1, Qt::AlignLeft);
        };
        {
            QLabel *l = Label("MaterialCodeLabel");
            l->setBuddy(MaterialCodeComboBox);
            auto *code = new QHBoxLayout;
            code->addWidget(MaterialCodeComboBox);
            code->addWidget(SelectMaterialCodeFromListButton);
            code->addWidget(POCMaterialEditorSpeedbutton);
            code->addStretch();
            g->addWidget(l, 0, 0);
            g->addLayout(code, 0, 1);
        }
        g->addWidget(MaterialNameLabel, g->rowCount(), 1);
        row("MaterialColourCaption", MaterialColourLabel);
        row("MaterialSizeCaption", MaterialSizeLabel);
        row("MaterialTreatmentLabel", MaterialTreatmentComboBox);
        row("ResourceLabel", ResourceComboBox);
        row("ProductionIDArticleNoLabel", ProductionIDArticleNoEdit);
        row("ProductionIDVersionLabel", ProductionIDVersionEdit);
        g->addWidget(ProductionArticleNoLabel, g->rowCount(), 0, 1, 2);
        g->addWidget(ProductionNoNameLabel, g->rowCount(), 0, 1, 2);
        g->addWidget(WSStringGrid, g->rowCount(), 0, 1, 2);
        g->setRowStretch(g->rowCount() - 1, 2);
        {
            QLabel *l = Label("ProductionNotesLabel");
            l->setBuddy(ProductionNotesMemo);
            const int r = g->rowCount();
            g->addWidget(l, r, 0, Qt::AlignTop);
            g->addWidget(ProductionNotesMemo, r, 1);
            g->setRowStretch(r, 1);
        }
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(EditWorkstepsButton);
        buttons->addWidget(CreateProductionArticleButton);
        buttons->addStretch();
        g->addLayout(buttons, g->rowCount(), 0, 1, 2);
        g->setColumnStretch(1, 1);
    }

    auto *main = new QVBoxLayout(contentArea());
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(PageControl, 1);

    // Every edit applies when it is left.
    for (QLineEdit *e : {MaterialWidthEdit, MaterialLengthEdit, BorderLeftEdit, BorderTopEdit, BorderRightEdit,
                         BorderBottomEdit, RowDistanceEdit, ColDistanceEdit, PrinterXOffSetEdit, PrinterYOffSetEdit,
                         PrintMarksHeadLineHeightEdit, MultiMatrixWidthEdit, MultiMatrixLengthEdit, OuterDistanceEdit,
                         InnerDistanceEdit})
        connect(e, &QLineEdit::editingFinished, this, &TPrinterLayoutDef::Apply);
    // These two need work before Apply. The count has to resize the position grid, from which
    // Apply takes the positions, and the radius goes straight to the plate because Apply does not
    // read it.
    connect(CountMultiMatrixPosEdit, &QLineEdit::editingFinished, this, &TPrinterLayoutDef::CountMultiMatrixPosEditExit);
    connect(UmrandungsRadiusEdit, &QLineEdit::editingFinished, this, &TPrinterLayoutDef::UmrandungsRadiusEditExit);
    for (QCheckBox *c : {UmrandungCheckBox, PrintMarksHeaderTextCheckBox, MultiMatrixBorderCutCheck})
        connect(c, &QCheckBox::clicked, this, &TPrinterLayoutDef::Apply);
    // The boxes and buttons are connected through clicked, and the combo boxes through activated.
    // Both signals come from the user and not from setChecked or setCurrentIndex, so Fill can set
    // the controls without starting these handlers.
    connect(UseMultiMatrixCheck, &QCheckBox::clicked, this, &TPrinterLayoutDef::UseMultiMatrixCheckClick);
    connect(RectRadioButton, &QRadioButton::clicked, this, &TPrinterLayoutDef::RectRadioButtonClick);
    connect(ElliRadioButton, &QRadioButton::clicked, this, &TPrinterLayoutDef::ElliRadioButtonClick);
    connect(LabelOrderComboBox, &QComboBox::activated, this, &TPrinterLayoutDef::Apply);
    // Apply runs only if a colour was really chosen; a dismissed choice leaves the job alone.
    connect(UmrandungColorPanel, &TColorPanel::clicked, this, [this] {
        if (UmrandungColorPanel->ChooseFromPanel())
            Apply();
    });
    connect(MutliMatrixBorderColorPanel, &TColorPanel::clicked, this, [this] {
        if (MutliMatrixBorderColorPanel->ChooseFromPanel())
            Apply();
    });
    connect(RefreshPreviewButton, &QPushButton::clicked, this, &TPrinterLayoutDef::Apply);
    connect(AutoNoGapPosButton, &QPushButton::clicked, this, [this] { AutoPositionClick(AutoPositionMode::LeftWithMargin); });
    connect(AutoGapPosButton, &QPushButton::clicked, this, [this] { AutoPositionClick(AutoPositionMode::Distributed); });
    connect(AutoGapCenterPosButton, &QPushButton::clicked, this, [this] { AutoPositionClick(AutoPositionMode::CentredBlock); });
    connect(OpenDrillWizardButton, &QPushButton::clicked, this, &TPrinterLayoutDef::OpenDrillWizardButtonClick);
    connect(DeleteDrillButton, &QPushButton::clicked, this, &TPrinterLayoutDef::DeleteDrillButtonClick);
    connect(POCPageStatistikSpeedbutton, &QPushButton::clicked, this,
            [this] {
                if (RunCommand)
                    RunCommand(QStringLiteral("PrintStatistics"));
            });
    connect(CreateOrderButton, &QPushButton::clicked, this, [this] {
        if (RunCommand)
            RunCommand(QStringLiteral("PrintOrder"));
    });
    connect(SelectMaterialCodeFromListButton, &QPushButton::clicked, this,
            &TPrinterLayoutDef::SelectMaterialCodeFromListButtonClick);
    connect(POCMaterialEditorSpeedbutton, &QPushButton::clicked, this,
            &TPrinterLayoutDef::POCMaterialEditorSpeedbuttonClick);
    connect(EditWorkstepsButton, &QPushButton::clicked, this, &TPrinterLayoutDef::EditWorkstepsButtonClick);
    connect(CreateProductionArticleButton, &QPushButton::clicked, this,
            &TPrinterLayoutDef::CreateProductionArticleButtonClick);
    // The refill after storing puts the job's version back into the field when the typed one was
    // no whole number and StoreProduction left it out.
    for (QLineEdit *e : {ProductionIDArticleNoEdit, ProductionIDVersionEdit})
        connect(e, &QLineEdit::editingFinished, this, [this] {
            StoreProduction();
            FillProduction();
        });
    connect(MaterialCodeComboBox, &QComboBox::activated, this, &TPrinterLayoutDef::MaterialCodeComboBoxChange);
    // The line edit exists only because the box was made editable above, so this connection has to
    // come after setEditable.
    connect(MaterialCodeComboBox->lineEdit(), &QLineEdit::editingFinished, this,
            &TPrinterLayoutDef::MaterialCodeComboBoxExit);
    connect(MaterialTreatmentComboBox, &QComboBox::activated, this, &TPrinterLayoutDef::MaterialTreatmentComboBoxChange);
    connect(ResourceComboBox, &QComboBox::activated, this, &TPrinterLayoutDef::ResourceComboBoxChange);
    // In a QDialog push buttons are auto-default, and Enter in a field would press one of them.
    // Switching this off lets Enter finish the edit without, say, placing positions.
    for (QPushButton *b : {OpenDrillWizardButton, DeleteDrillButton, RefreshPreviewButton, AutoNoGapPosButton,
                           AutoGapPosButton, AutoGapCenterPosButton, POCPageStatistikSpeedbutton, CreateOrderButton,
                           SelectMaterialCodeFromListButton, POCMaterialEditorSpeedbutton, EditWorkstepsButton,
                           CreateProductionArticleButton})
        b->setAutoDefault(false);
    Translate();
}

// Runs at the end of the constructor and again through the callback given to m_translation, so it
// may only set texts and must work without a current job while the dialog is hidden.
void TPrinterLayoutDef::Translate()
{
    const TLanguagePropertyDialog &t = m_store;
    SetCaption(this, t.GetText(96530));
    SetCaption(OKButton, t.GetText(178));
    SetCaption(CancelButton, t.GetText(179));
    PageControl->setTabText(0, t.GetText(96531));
    PageControl->setTabText(1, t.GetText(96532));
    // Labels without a member are looked up by object name. The names here must match the ones
    // given in the constructor, because a mismatch shows up only at run time as a null pointer.
    const std::pair<QObject *, int> captions[] = {
        {MaterialGroup, 96533}, {BorderGroup, 96534}, {DistanceGroup, 96535}, {OffsetGroup, 96536},
        {TurnGroup, 96537}, {ShapeGroup, 96538}, {OrderGroup, 96539}, {HeaderGroup, 96540}, {DrillGroup, 96541},
        {InfoGroup, 96542}, {PageGroup, 96543}, {PositionGroup, 96544}, {AutoGroup, 96545},
        {findChild<QLabel *>(QStringLiteral("MaterialWidthLabel")), 96546},
        {findChild<QLabel *>(QStringLiteral("MaterialLengthLabel")), 96547},
        {findChild<QLabel *>(QStringLiteral("BorderLeftLabel")), 96548},
        {findChild<QLabel *>(QStringLiteral("BorderTopLabel")), 96549},
        {findChild<QLabel *>(QStringLiteral("BorderRightLabel")), 96550},
        {findChild<QLabel *>(QStringLiteral("BorderBottomLabel")), 96551},
        {findChild<QLabel *>(QStringLiteral("RowDistanceLabel")), 96552},
        {findChild<QLabel *>(QStringLiteral("ColDistanceLabel")), 96553},
        {findChild<QLabel *>(QStringLiteral("PrinterXOffSetLabel")), 96554},
        {findChild<QLabel *>(QStringLiteral("PrinterYOffSetLabel")), 96555},
        {RectRadioButton, 96556}, {ElliRadioButton, 96557}, {UmrandungCheckBox, 96558}, {RadiusLabel, 96559},
        {LabelOrderLabel, 96560}, {PrintMarksHeaderTextCheckBox, 96561}, {OpenDrillWizardButton, 96562},
        {DeleteDrillButton, 96563}, {RefreshPreviewButton, 96564}, {POCPageStatistikSpeedbutton, 96565},
        {CreateOrderButton, 96566}, {UseMultiMatrixCheck, 96567}, {MultiMatrixBorderCutCheck, 96568},
        {findChild<QLabel *>(QStringLiteral("MultiMatrixWidthLabel")), 96569},
        {findChild<QLabel *>(QStringLiteral("MultiMatrixLengthLabel")), 96570},
        {findChild<QLabel *>(QStringLiteral("CountMultiMatrixPosLabel")), 96571},
        {findChild<QLabel *>(QStringLiteral("OuterDistanceLabel")), 96572},
        {findChild<QLabel *>(QStringLiteral("InnerDistanceLabel")), 96573},
        {AutoNoGapPosButton, 96574}, {AutoGapPosButton, 96575}, {AutoGapCenterPosButton, 96576},
    };
    for (const auto &[control, number] : captions)
        SetCaption(control, t.GetText(number));
    LabelOrderComboBox->setItemText(0, t.GetText(96577));
    LabelOrderComboBox->setItemText(1, t.GetText(96578));
    const int tips[6] = {96579, 96580, 96581, 96582, 96583, 96584};
    for (int k = 0; k < 6; ++k)
        SetHint(TurnButtons[std::size_t(k)], t.GetText(tips[k]));
    MultiMatrixPosGrid->setHorizontalHeaderLabels({t.GetText(96585), QStringLiteral("x"), QStringLiteral("y")});
    // While the page is not a tab its index is -1 and there is no tab text to set; LoadFromOptions
    // gives the text when it adds the tab.
    const int production = PageControl->indexOf(ProductionPage);
    if (production >= 0)
        PageControl->setTabText(production, t.GetText(88933));
    const std::pair<QObject *, int> productionCaptions[] = {
        {ProductionPage->findChild<QLabel *>(QStringLiteral("MaterialCodeLabel")), 88851},
        {ProductionPage->findChild<QLabel *>(QStringLiteral("MaterialColourCaption")), 88946},
        {ProductionPage->findChild<QLabel *>(QStringLiteral("MaterialSizeCaption")), 89654},
        {ProductionPage->findChild<QLabel *>(QStringLiteral("MaterialTreatmentLabel")), 88899},
        {ProductionPage->findChild<QLabel *>(QStringLiteral("ResourceLabel")), 89655},
        {ProductionPage->findChild<QLabel *>(QStringLiteral("ProductionNotesLabel")), 88945},
        {ProductionPage->findChild<QLabel *>(QStringLiteral("ProductionIDArticleNoLabel")), 88937},
        {ProductionPage->findChild<QLabel *>(QStringLiteral("ProductionIDVersionLabel")), 88929},
        {SelectMaterialCodeFromListButton, 88934}, {POCMaterialEditorSpeedbutton, 88852},
        {EditWorkstepsButton, 88935}, {CreateProductionArticleButton, 88936},
    };
    for (const auto &[control, number] : productionCaptions)
        SetCaption(control, t.GetText(number));
    {
        const int treatments[4] = {88947, 89650, 89651, 89652};
        for (int i = 0; i < 4; ++i)
            MaterialTreatmentComboBox->setItemText(i, t.GetText(treatments[i]));
    }
    // The material line and the information labels contain translated words mixed with values, so
    // they are built again after a language change. In the constructor the dialog is not visible
    // yet and both are skipped.
    if (isVisible())
        ShowMaterial();
    if (isVisible())
        FillInfo();
}

// Blocks until the dialog is closed; true means it was accepted.
bool TPrinterLayoutDef::Execute()
{
    PageControl->setCurrentWidget(LayoutPage);
    return exec() == QDialog::Accepted;
}

// Also covers a show that does not come from Execute, so the dialog does not open on the tab last
// used.
void TPrinterLayoutDef::showEvent(QShowEvent *event)
{
    PageControl->setCurrentWidget(LayoutPage);
    BaseDialog::showEvent(event);
}

// Copies the values the dialog writes while it is open. A new field that Apply or StoreProduction
// writes has to be added here and in RestoreSnapshot, or Cancel would keep its change; if it
// belongs to the job, JobDiffersFromSnapshot needs it too. The objects of the job are not part of
// the copy, so deleted drill holes do not come back.
void TPrinterLayoutDef::TakeSnapshot()
{
    TBMJob &job = Job();
    m_snapshot.Layout = job.PrinterLayout;
    m_snapshot.Outline = job.Plate().EngraveBorder;
    m_snapshot.BorderKind = job.Plate().BorderKind;
    m_snapshot.Radius = job.Plate().Radius;
    m_snapshot.OutlineColor = job.EngraveBorderColor;
    m_snapshot.HeaderLine = job.PrintMarksHeaderText;
    m_snapshot.XPositions = job.MatrixTextList1;
    m_snapshot.YPositions = job.MatrixTextList2;
    m_snapshot.LabelOrder = ProgramOptions ? ProgramOptions->LabelOrderInMatrix : 0;
    m_snapshot.HeadlineHeight = ProgramOptions ? ProgramOptions->HeadlineHeight : 0;
    m_snapshot.MaterialCode = job.Materialcode;
    m_snapshot.MaterialCodeName = job.MaterialCodeName;
    m_snapshot.ResourceId = job.RessourceID;
    m_snapshot.ArticleNo = job.ArticleNo;
    m_snapshot.ArticleVersion = job.ArticleVersionNo;
    m_snapshot.CustomerName = job.CustomerName;
    m_snapshot.CustomerID = job.CustomerID;
    m_snapshot.ResourceName = job.ResourceName;
    m_snapshot.Worksteps = job.JobWorksteps;
    m_snapshot.Notes = job.ProductionNotes;
}

// Without ProgramOptions the snapshot holds only zeros for the two option values, and there is
// nothing to write them to.
void TPrinterLayoutDef::RestoreSnapshot()
{
    TBMJob &job = Job();
    job.PrinterLayout = m_snapshot.Layout;
    job.Plate().EngraveBorder = m_snapshot.Outline;
    job.Plate().BorderKind = m_snapshot.BorderKind;
    job.Plate().Radius = m_snapshot.Radius;
    job.EngraveBorderColor = m_snapshot.OutlineColor;
    job.PrintMarksHeaderText = m_snapshot.HeaderLine;
    job.MatrixTextList1 = m_snapshot.XPositions;
    job.MatrixTextList2 = m_snapshot.YPositions;
    if (ProgramOptions) {
        ProgramOptions->LabelOrderInMatrix = m_snapshot.LabelOrder;
        ProgramOptions->HeadlineHeight = m_snapshot.HeadlineHeight;
    }
    job.Materialcode = m_snapshot.MaterialCode;
    job.MaterialCodeName = m_snapshot.MaterialCodeName;
    job.RessourceID = m_snapshot.ResourceId;
    job.ArticleNo = m_snapshot.ArticleNo;
    job.ArticleVersionNo = m_snapshot.ArticleVersion;
    job.CustomerName = m_snapshot.CustomerName;
    job.CustomerID = m_snapshot.CustomerID;
    job.ResourceName = m_snapshot.ResourceName;
    job.JobWorksteps = m_snapshot.Worksteps;
    job.ProductionNotes = m_snapshot.Notes;
}

// Brings the dialog in line with the current job. The snapshot comes first, then the production
// members, because LoadMaterialCodes already looks up MaterialCode to select it. ShowMaterial has
// to run before FillResources, which reads the resources from m_material.
void TPrinterLayoutDef::LoadFromOptions()
{
    TakeSnapshot();
    {
        const TBMJob &job = Job();
        MaterialCode = job.Materialcode;
        MaterialDescription = job.MaterialCodeName;
        ResourceId = job.RessourceID;
        const bool offered = LoadMaterialCodes();
        const int index = PageControl->indexOf(ProductionPage);
        if (offered && index < 0)
            PageControl->addTab(ProductionPage, m_store.GetText(88933));
        else if (!offered && index >= 0) {
            // removeTab only takes the page out of the tabs and does not delete it. The page goes
            // back to the dialog as a hidden child, so its controls stay valid and it can be added
            // again later.
            PageControl->removeTab(index);
            ProductionPage->setParent(this);
            ProductionPage->hide();
        }
        if (offered) {
            ShowMaterial();
            MaterialTreatmentComboBox->setCurrentIndex(0);
            FillResources();
            ProductionNotesMemo->setPlainText(job.ProductionNotes.join(QLatin1Char('\n')));
            FillProduction();
        }
    }
    // The two card distances are not stored in the job; they live in their fields. They get 0 only
    // while empty, so values typed earlier remain as long as the dialog object exists.
    if (OuterDistanceEdit->text().isEmpty())
        SetLength(OuterDistanceEdit, 0);
    if (InnerDistanceEdit->text().isEmpty())
        SetLength(InnerDistanceEdit, 0);
    Fill();
}

bool TPrinterLayoutDef::StoreToOptions()
{
    // Leaving OK: what the focused field holds counts too.
    Apply();
    StoreProduction();
    // The job file keeps the layout: a job laid out anew needs saving.
    if (JobDiffersFromSnapshot())
        Job().Saved = 0;
    // A field that could not be read is back on its last good value after Apply, so there is no
    // failure left to report.
    return true;
}

// Compares the job with the state at loading. Label order and headline height are missing on
// purpose from the list: they belong to ProgramOptions, and changing them does not alter the job.
bool TPrinterLayoutDef::JobDiffersFromSnapshot()
{
    const TBMJob &job = Job();
    const TBMObject &plate = job.Plate();
    const Snapshot &s = m_snapshot;
    return job.PrinterLayout != s.Layout || plate.EngraveBorder != s.Outline || plate.BorderKind != s.BorderKind
           || plate.Radius != s.Radius || job.EngraveBorderColor != s.OutlineColor
           || job.PrintMarksHeaderText != s.HeaderLine || job.MatrixTextList1 != s.XPositions
           || job.MatrixTextList2 != s.YPositions || job.Materialcode != s.MaterialCode
           || job.MaterialCodeName != s.MaterialCodeName || job.RessourceID != s.ResourceId
           || job.ArticleNo != s.ArticleNo || job.ArticleVersionNo != s.ArticleVersion
           || job.CustomerName != s.CustomerName || job.CustomerID != s.CustomerID || job.ResourceName != s.ResourceName
           || job.JobWorksteps != s.Worksteps || job.ProductionNotes != s.Notes;
}

// Copies the production page to the job, each text cut to 255 characters. Material and resource
// come from the members and not from the combo boxes, so half-typed text in the code field is not
// stored. While the page is not a tab the job keeps what it has.
void TPrinterLayoutDef::StoreProduction()
{
    if (PageControl->indexOf(ProductionPage) < 0)
        return;
    TBMJob &job = Job();
    job.Materialcode = MaterialCode.left(255);
    job.MaterialCodeName = MaterialDescription.left(255);
    job.RessourceID = ResourceId.left(255);
    job.ArticleNo = ProductionIDArticleNoEdit->text().left(255);
    // A version that is no whole number keeps the stored one.
    bool whole = false;
    // Called only for its flag. "2a" or an empty field leaves the stored version, while " 3 " is
    // stored as "3".
    ProductionIDVersionEdit->text().trimmed().toInt(&whole);
    if (whole)
        job.ArticleVersionNo = ProductionIDVersionEdit->text().trimmed().left(255);
    // Splitting an empty text yields one empty line. It is dropped, so that an untouched empty
    // memo stays equal to an empty list and does not mark the job as changed.
    QStringList notes = ProductionNotesMemo->toPlainText().split(QLatin1Char('\n'));
    if (notes.size() == 1 && notes.front().isEmpty())
        notes.clear();
    for (QString &line : notes)
        line = line.left(255);
    job.ProductionNotes = notes;
}

// Shows the job's production values and the members. It runs after StoreProduction in the
// handlers, so the fields then show what was really stored, cut texts included.
void TPrinterLayoutDef::FillProduction()
{
    const TBMJob &job = Job();
    if (MaterialCodeComboBox->currentText() != MaterialCode) {
        // A code missing from the list gives index -1, which empties the field; the text is
        // therefore set after the index.
        const int index = int(m_codes.indexOf(MaterialCode));
        MaterialCodeComboBox->setCurrentIndex(index);
        if (index < 0)
            MaterialCodeComboBox->setEditText(MaterialCode);
    }
    ProductionIDArticleNoEdit->setText(job.ArticleNo);
    ProductionIDVersionEdit->setText(job.ArticleVersionNo);
    ProductionArticleNoLabel->setText(ResourceId + QLatin1Char(' ') + job.ArticleNo + QStringLiteral(" - ") +
                                      job.ArticleVersionNo + QLatin1Char(' ') + MaterialCode);
    ProductionNoNameLabel->setText(MaterialDescription + QStringLiteral(" / ") + job.ResourceName);
    WSStringGrid->setRowCount(int(job.JobWorksteps.size()));
    for (int i = 0; i < job.JobWorksteps.size(); ++i) {
        // A workstep is one string with parts separated by #. It is padded to six parts, so that
        // the indexes up to 5 below exist for short records as well.
        QStringList f = job.JobWorksteps[i].split(QLatin1Char('#'));
        while (f.size() < 6)
            f << QString();
        // With article number 4711 the record ST#B1#x#y#z#3 gives the cells "B1 4711 - 3 ST", "y /
        // x" and "z". An empty first part is left out together with its blank. The number in front
        // starts at 2 for the first workstep.
        QString code = f[1] + QLatin1Char(' ') + job.ArticleNo + QStringLiteral(" - ") + f[5];
        if (!f[0].isEmpty())
            code += QLatin1Char(' ') + f[0];
        const QString cells[4] = {QString::number(i + 2), code, f[3] + QStringLiteral(" / ") + f[2], f[4]};
        // The table takes ownership of each item and deletes the one it replaces.
        for (int c = 0; c < 4; ++c)
            WSStringGrid->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

// Reads the code list and rebuilds the combo box. False means that the callbacks are not set or
// gave no list, and LoadFromOptions then takes the production page away. m_codes and
// m_descriptions belong together by index, so missing descriptions are filled up with empty ones.
bool TPrinterLayoutDef::LoadMaterialCodes()
{
    m_codes.clear();
    m_descriptions.clear();
    if (!Production.MaterialCodes || !Production.Material || !Production.MaterialCodes(m_codes, m_descriptions))
        return false;
    while (m_descriptions.size() < m_codes.size())
        m_descriptions << QString();
    // Clearing and refilling changes the current entry several times; the blocker keeps those
    // signals from reaching any handler.
    const QSignalBlocker quiet(MaterialCodeComboBox);
    MaterialCodeComboBox->clear();
    MaterialCodeComboBox->addItems(m_codes);
    // The job's code stays visible even if the list does not contain it, as text without a
    // selected entry.
    const int index = int(m_codes.indexOf(MaterialCode));
    MaterialCodeComboBox->setCurrentIndex(index);
    if (index < 0)
        MaterialCodeComboBox->setEditText(MaterialCode);
    return true;
}

void TPrinterLayoutDef::ShowMaterial()
{
    // m_material is replaced on each call, by an empty one when there is no code or no callback.
    // FillResources reads it, so this function goes first whenever the code changes.
    m_material = Production.Material && !MaterialCode.isEmpty() ? Production.Material(MaterialCode) : TLayoutMaterial();
    if (MaterialCode.isEmpty()) {
        MaterialNameLabel->clear();
    } else if (!m_material.Known) {
        // No figures of a material shown before stay beside an unknown code.
        MaterialNameLabel->setText(m_store.GetText(88898).arg(MaterialCode));
    } else {
        MaterialNameLabel->setText(m_material.Description);
    }
    MaterialColourLabel->setText(m_material.Colour);
    MaterialSizeLabel->setText(m_material.Size);
}

// Lists the resources of m_material under the chosen treatment and selects the first entry that
// shares its first two characters with ResourceId. If the filter hides that resource nothing is
// selected, but ResourceId keeps its value, so trying out treatments does not change the job.
void TPrinterLayoutDef::FillResources()
{
    const QStringList entries = ResourceEntries(m_material.Resources, MaterialTreatmentComboBox->currentIndex());
    const QSignalBlocker quiet(ResourceComboBox);
    ResourceComboBox->clear();
    ResourceComboBox->addItems(entries);
    int selected = -1;
    for (int i = 0; i < entries.size() && selected < 0; ++i)
        if (!ResourceId.isEmpty() && entries[i].left(2) == ResourceId.left(2))
            selected = i;
    ResourceComboBox->setCurrentIndex(selected);
}

// The one way in which a new material code enters the dialog. Members are set first, because
// StoreProduction copies them to the job and FillProduction then shows them. A code outside the
// list gets an empty description. ResourceId is kept, even if the new material does not offer that
// resource.
void TPrinterLayoutDef::TakeMaterialCode(const QString &code)
{
    MaterialCode = code;
    const int index = int(m_codes.indexOf(code));
    MaterialDescription = index < 0 ? QString() : m_descriptions.value(index);
    ShowMaterial();
    FillResources();
    StoreProduction();
    FillProduction();
}

void TPrinterLayoutDef::MaterialCodeComboBoxChange(int index)
{
    // m_codes gives the entry's text, so an index beyond that list is ignored.
    if (index < 0 || index >= m_codes.size())
        return;
    TakeMaterialCode(m_codes[index]);
}

// Handles typed text when the field is left. Text equal to the current code returns at once, which
// covers a code just picked from the list and lets a job keep an unlisted code. Listed text is
// taken over. Other text brings an error message and then the first code: with the codes A1 and
// B2, typing X9 ends at A1.
void TPrinterLayoutDef::MaterialCodeComboBoxExit()
{
    const QString text = MaterialCodeComboBox->currentText().trimmed();
    if (text == MaterialCode)
        return;
    const int index = int(m_codes.indexOf(text));
    if (index >= 0) {
        TakeMaterialCode(text);
        return;
    }
    ShowMessage({m_store.GetText(89653), m_store.GetText(88851), MessageIcon::Error, MessageButton::Ok});
    // With no codes to fall back on, the field returns to the code it had.
    if (m_codes.isEmpty()) {
        MaterialCodeComboBox->setEditText(MaterialCode);
        return;
    }
    MaterialCodeComboBox->setCurrentIndex(0);
    TakeMaterialCode(m_codes.front());
}

void TPrinterLayoutDef::MaterialTreatmentComboBoxChange()
{
    // Only the offered entries change; the job is written once a resource is picked.
    FillResources();
}

void TPrinterLayoutDef::ResourceComboBoxChange(int index)
{
    if (index < 0)
        return;
    const QString entry = ResourceComboBox->itemText(index);
    // Takes the entry apart the way ResourceEntries built it: "B1 Saw" gives ResourceId "B1" and
    // the name "Saw". The Id is read as exactly two characters, the name as the text after the
    // first blank.
    ResourceId = entry.left(2);
    const int blank = int(entry.indexOf(QLatin1Char(' ')));
    // The name goes to the job directly, because StoreProduction does not carry it.
    Job().ResourceName = (blank < 0 ? QString() : entry.mid(blank + 1)).left(255);
    StoreProduction();
    FillProduction();
}

void TPrinterLayoutDef::SelectMaterialCodeFromListButtonClick()
{
    QString code = MaterialCode;
    if (!Production.ChooseMaterial || !Production.ChooseMaterial(code))
        return;
    // The list is read again before the code is taken, since TakeMaterialCode finds the
    // description through m_codes. If the choice is dismissed nothing changes.
    LoadMaterialCodes();
    TakeMaterialCode(code);
}

void TPrinterLayoutDef::POCMaterialEditorSpeedbuttonClick()
{
    // The editor works on a local copy of the code. When it reports success the code is taken over
    // even if it is the same as before, which fetches the description and the resources anew.
    QString code = MaterialCode;
    if (!Production.EditMaterial || !Production.EditMaterial(code))
        return;
    // The editor may have changed the list and the material's resources.
    LoadMaterialCodes();
    TakeMaterialCode(code);
}

void TPrinterLayoutDef::EditWorkstepsButtonClick()
{
    if (!Production.EditWorksteps)
        return;
    // The fields are stored first, so that the workstep editor gets the job as the page shows it.
    StoreProduction();
    TBMJob &job = Job();
    if (!Production.EditWorksteps(job))
        return;
    // The editor had the job itself in hand, so the members are read back from it. With old values
    // left in them the next StoreProduction would undo what the editor changed.
    MaterialCode = job.Materialcode;
    MaterialDescription = job.MaterialCodeName;
    ResourceId = job.RessourceID;
    ShowMaterial();
    FillResources();
    FillProduction();
}

void TPrinterLayoutDef::CreateProductionArticleButtonClick()
{
    if (!Production.CreateProductionArticle)
        return;
    // The callback receives only the job, so the page's values have to be in it before the call.
    StoreProduction();
    Production.CreateProductionArticle(Job());
}

// Fields apply while the dialog is open, so cancelling has to undo them; this happens before the
// base class closes the window.
void TPrinterLayoutDef::reject()
{
    RestoreSnapshot();
    BaseDialog::reject();
}

// Each text set here also becomes the last good one, to which Length returns after a wrong entry.
void TPrinterLayoutDef::SetLength(QLineEdit *edit, std::int32_t value)
{
    const QString text = LengthText(value, CurrentLengthUnit());
    edit->setText(text);
    m_lastGood[edit] = text;
}

// Reads a field as model units and checks it. Text that is no number gets the general message, a
// number outside the range one that names the field. In both cases the last good text goes back
// into the field and its value is returned, so callers always get a usable length.
std::int32_t TPrinterLayoutDef::Length(QLineEdit *edit)
{
    const TLengthUnit unit = CurrentLengthUnit();
    // The limit is fixed in model units and converted to the unit in use, because the comparison
    // is made with the typed number.
    const double longest = MaxModelUnits / unit.factor;
    QString error = m_store.GetText(1);
    if (ReadFloatText(edit->text())) {
        error = FieldValueError(FieldNameOf(edit), edit->text(), unit.format, -longest, longest, m_store);
        if (error.isEmpty()) {
            m_lastGood[edit] = edit->text();
            return LengthFromText(edit->text(), unit).value_or(0);
        }
    }
    const QString previous = m_lastGood.value(edit, QStringLiteral("0"));
    // The field is put right before the message appears, so that an Apply running in the meantime
    // would find a valid value.
    edit->setText(previous);
    ShowError(error);
    return LengthFromText(previous, unit).value_or(0);
}

// Works like Length for whole numbers. The fallback is clamped as well, because the last good text
// may come from Fill, which does not check the range.
std::int32_t TPrinterLayoutDef::Whole(QLineEdit *edit, std::int32_t min, std::int32_t max)
{
    QString error = m_store.GetText(1);
    if (ReadFloatText(edit->text())) {
        error = FieldValueError(FieldNameOf(edit), edit->text(), QStringLiteral("0"), min, max, m_store);
        if (error.isEmpty()) {
            m_lastGood[edit] = edit->text();
            return WholeFromText(edit->text()).value_or(0);
        }
    }
    const QString previous = m_lastGood.value(edit, QStringLiteral("0"));
    edit->setText(previous);
    ShowError(error);
    return std::clamp(WholeFromText(previous).value_or(0), min, max);
}

std::uint8_t TPrinterLayoutDef::CheckedKind() const
{
    for (int k = 0; k < 6; ++k)
        if (TurnButtons[std::size_t(k)]->isChecked())
            return std::uint8_t(k);
    // No button is down if the record holds a kind above 5, since Fill then checks none; the
    // layout counts as unturned.
    return 0;
}

// Shows the job in all fields of the first two pages. m_filling makes Apply return at once for the
// duration, so a half-filled dialog is not read back into the job.
void TPrinterLayoutDef::Fill()
{
    m_filling = true;
    TBMJob &job = Job();
    const TPrinterLayout &l = job.PrinterLayout;
    // The record is shown under its own kind. This has to be the kind Apply uses for reading the
    // fields back, or the values would shift at each round.
    const TLayoutEdits e = EditsFromLayout(l, l.Orientation);
    SetLength(MaterialWidthEdit, e.MaterialWidth);
    SetLength(MaterialLengthEdit, e.MaterialLength);
    SetLength(BorderLeftEdit, e.BorderLeft);
    SetLength(BorderTopEdit, e.BorderTop);
    SetLength(BorderRightEdit, e.BorderRight);
    SetLength(BorderBottomEdit, e.BorderBottom);
    SetLength(RowDistanceEdit, e.RowDistance);
    SetLength(ColDistanceEdit, e.ColDistance);
    SetLength(PrinterXOffSetEdit, e.XOffset);
    SetLength(PrinterYOffSetEdit, e.YOffset);
    SetLength(MultiMatrixWidthEdit, l.MultiMatrixWidth);
    SetLength(MultiMatrixLengthEdit, l.MultiMatrixLength);
    SetLength(PrintMarksHeadLineHeightEdit, ProgramOptions ? ProgramOptions->HeadlineHeight : 0);
    CountMultiMatrixPosEdit->setText(QString::number(l.MultiMatrixPos));
    m_lastGood[CountMultiMatrixPosEdit] = CountMultiMatrixPosEdit->text();
    // The radius always in millimetres.
    UmrandungsRadiusEdit->setText(QString::number(job.Plate().Radius / 100.0, 'f', 2));
    m_lastGood[UmrandungsRadiusEdit] = UmrandungsRadiusEdit->text();
    // There are six buttons, so a larger kind from the record must not be used as an index.
    if (l.Orientation < 6)
        TurnButtons[l.Orientation]->setChecked(true);
    // The box shows the opposite of the switch: checked means multi-matrix is off. Apply and
    // UseMultiMatrixCheckClick read it the same way round.
    UseMultiMatrixCheck->setChecked(!MultiMatrixSwitch(l));
    MultiMatrixBorderCutCheck->setChecked(l.MultiMatrixBorder != 0);
    MutliMatrixBorderColorPanel->SetColor(l.MultiMatrixBorderColor);
    UmrandungCheckBox->setChecked(job.Plate().EngraveBorder != 0);
    UmrandungColorPanel->SetColor(job.EngraveBorderColor);
    (job.Plate().BorderKind == 1 ? ElliRadioButton : RectRadioButton)->setChecked(true);
    PrintMarksHeaderTextCheckBox->setChecked(job.PrintMarksHeaderText != 0);
    LabelOrderComboBox->setCurrentIndex(ProgramOptions && ProgramOptions->LabelOrderInMatrix == 1 ? 1 : 0);
    FillPositionGrid(PositionRows(job, l.MultiMatrixPos));
    // Here the material is the card and the multi-matrix sheet the page. The result is kept for
    // FillInfo below and for AutoPositionClick. The distances are read without Length, so filling
    // the dialog cannot bring up an error message.
    m_cards = CardsOnPage(l.MultiMatrixWidth, l.MultiMatrixLength, l.MaterialWidth, l.MaterialLength,
                          LengthFromText(OuterDistanceEdit->text(), CurrentLengthUnit()).value_or(0),
                          LengthFromText(InnerDistanceEdit->text(), CurrentLengthUnit()).value_or(0));
    FillInfo();
    m_filling = false;
    PrevPaintBox->update();
}

void TPrinterLayoutDef::FillInfo()
{
    // Translate can get here through a language change, possibly with no job loaded.
    if (!CurrentJob)
        return;
    const TBMJob &job = *CurrentJob;
    const TLayoutInfoTexts info = LayoutInfoTexts(job, m_cards, m_store);
    MaterialInXInYLabel->setText(info.MaterialInXInY);
    MatMaxLabel->setText(info.MaterialMax);
    PageInXInYLabel->setText(info.PageInXInY);
    PageMaxLabel->setText(info.PageMax);
    // Without the multi-matrix page a sheet holds what the material holds:
    // its lines would only repeat the two above.
    const bool pageOfItsOwn = MultiMatrixSwitch(job.PrinterLayout);
    PageInXInYLabel->setVisible(pageOfItsOwn);
    PageMaxLabel->setVisible(pageOfItsOwn);
    MaterialInXInYLabel2->setText(info.CardsInXInY);
    MatMaxLabel2->setText(info.CardsMax);
    PageMaxLabel2->setText(info.PagePlates);
    PageInXInYLabel2->setText(info.PageInXInY);
    const TPrinterLayout &l = job.PrinterLayout;
    PrinterNameLabel->setText(GetOutputDeviceName(job, m_store));
    // Printer lengths come in tenths of a millimetre: 127 is shown as 12.7.
    auto mm = [](std::int32_t tenths) { return QString::number(tenths / 10.0, 'f', 1); };
    PrinterBorderLabel->setText(m_store.GetText(27004) + m_store.GetText(27005) + mm(PrinterMinMargin(l, LayoutSide::Left))
                                + m_store.GetText(27007) + mm(PrinterMinMargin(l, LayoutSide::Top))
                                + m_store.GetText(27006) + mm(PrinterMinMargin(l, LayoutSide::Right))
                                + m_store.GetText(27008) + mm(PrinterMinMargin(l, LayoutSide::Bottom)));
    PresentPrinterPageSizeLabel->setText(m_store.GetText(27042)
                                         + QString::number(LayoutRealValue(l, LayoutReal::PageWidth) / 10.0, 'f', 1)
                                         + QStringLiteral(" mm x ")
                                         + QString::number(LayoutRealValue(l, LayoutReal::PageLength) / 10.0, 'f', 1)
                                         + QStringLiteral(" mm"));
}

// Rows are numbered from 1 and the number column cannot be edited; the two coordinates are shown
// in the current length unit.
void TPrinterLayoutDef::FillPositionGrid(const std::vector<TPoint> &rows)
{
    const TLengthUnit unit = CurrentLengthUnit();
    MultiMatrixPosGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QString cells[3] = {QString::number(r + 1), LengthText(rows[std::size_t(r)].X, unit),
                                  LengthText(rows[std::size_t(r)].Y, unit)};
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            MultiMatrixPosGrid->setItem(r, c, item);
        }
    }
}

// A cell that is empty or cannot be read counts as 0, without a message. Values typed into the
// grid reach the job when Apply calls this.
std::vector<TPoint> TPrinterLayoutDef::GridPositions() const
{
    const TLengthUnit unit = CurrentLengthUnit();
    std::vector<TPoint> r;
    for (int row = 0; row < MultiMatrixPosGrid->rowCount(); ++row) {
        auto cell = [&](int c) {
            const QTableWidgetItem *item = MultiMatrixPosGrid->item(row, c);
            return item ? LengthFromText(item->text(), unit).value_or(0) : 0;
        };
        r.push_back(TPoint{cell(1), cell(2)});
    }
    return r;
}

void TPrinterLayoutDef::Apply()
{
    // Leaves while Fill is running, since the fields would then be partly old, and when there is
    // no job to write to.
    if (m_filling || !CurrentJob)
        return;
    TBMJob &job = Job();
    // Works on a copy, so the job keeps a consistent layout until each field has been read, even
    // if an error message appears in between.
    TPrinterLayout l = job.PrinterLayout;
    TLayoutEdits e;
    e.MaterialWidth = Length(MaterialWidthEdit);
    e.MaterialLength = Length(MaterialLengthEdit);
    e.BorderLeft = Length(BorderLeftEdit);
    e.BorderTop = Length(BorderTopEdit);
    e.BorderRight = Length(BorderRightEdit);
    e.BorderBottom = Length(BorderBottomEdit);
    e.RowDistance = Length(RowDistanceEdit);
    e.ColDistance = Length(ColDistanceEdit);
    e.XOffset = Length(PrinterXOffSetEdit);
    e.YOffset = Length(PrinterYOffSetEdit);
    // The edits show the layout of the kind the record had; the button down
    // sets the new one, and the refill shows the record under it.
    LayoutFromEdits(l, e, l.Orientation);
    // Changed only after the fields were read under the old kind. A record of 100 x 50 under kind
    // 0 stays 100 x 50 when the 90 degree button goes down, and the refill then shows it as 50 x
    // 100.
    l.Orientation = CheckedKind();
    SetMultiMatrixSwitch(l, !UseMultiMatrixCheck->isChecked());
    l.MultiMatrixWidth = Length(MultiMatrixWidthEdit);
    l.MultiMatrixLength = Length(MultiMatrixLengthEdit);
    l.MultiMatrixBorder = MultiMatrixBorderCutCheck->isChecked() ? 1 : 0;
    l.MultiMatrixBorderColor = MutliMatrixBorderColorPanel->Color();
    // Each position is kept in the job: a count the sheet cannot hold is refused.
    const std::int32_t count = Whole(CountMultiMatrixPosEdit, 0, MaxMultiMatrixPositions);
    // The grid is brought to the wanted count: surplus rows are dropped and new ones get the
    // plate's width and height. With 3 rows and a count of 5 the last two are new. This keeps both
    // position lists as long as MultiMatrixPos says.
    std::vector<TPoint> positions = GridPositions();
    positions.resize(std::size_t(count), TPoint{job.Plate().Width, job.Plate().Height});
    l.MultiMatrixPos = count;
    StorePositions(job, positions);
    job.PrinterLayout = l;
    job.PrintMarksHeaderText = PrintMarksHeaderTextCheckBox->isChecked() ? 1 : 0;
    job.Plate().EngraveBorder = UmrandungCheckBox->isChecked() ? 1 : 0;
    job.EngraveBorderColor = UmrandungColorPanel->Color();
    if (ProgramOptions) {
        ProgramOptions->HeadlineHeight = Length(PrintMarksHeadLineHeightEdit);
        ProgramOptions->LabelOrderInMatrix = std::uint8_t(LabelOrderComboBox->currentIndex() == 1 ? 1 : 0);
    }
    // The results are not needed here. The calls check the two fields and restore a wrong one
    // before Fill reads them for the card count.
    Length(OuterDistanceEdit);
    Length(InnerDistanceEdit);
    // Shows the stored values in their normal form, updates the card count and the information
    // texts and repaints the preview.
    Fill();
}

void TPrinterLayoutDef::TurnButtonClick(std::uint8_t kind)
{
    // With multi-matrix on the layout stays as it is.
    if (MultiMatrixSwitch(Job().PrinterLayout)) {
        // The click has already pressed the new button, so the old one must be pressed again. The
        // remainder keeps an unexpected kind inside the six buttons.
        TurnButtons[Job().PrinterLayout.Orientation % 6]->setChecked(true);
        return;
    }
    TurnButtons[kind]->setChecked(true);
    Apply();
}

// An unchecked box means multi-matrix goes on, and that mode uses an unturned layout. A checked
// box needs only Apply, which turns the switch off.
void TPrinterLayoutDef::UseMultiMatrixCheckClick()
{
    if (!UseMultiMatrixCheck->isChecked()) {
        // The reference stays good across Apply, which assigns to the same record inside the job.
        TPrinterLayout &l = Job().PrinterLayout;
        // Read the edits under the old kind first, then reset it.
        Apply();
        SetMultiMatrixSwitch(l, true);
        if (l.Orientation != 0) {
            // Unlike a turn button, this keeps what the user sees and rewrites the record. A
            // record of 100 x 50 under kind 3 shows as 50 x 100, and becomes 50 x 100 under kind
            // 0.
            const TLayoutEdits e = EditsFromLayout(l, l.Orientation);
            LayoutFromEdits(l, e, 0);
            l.Orientation = 0;
        }
        Fill();
        return;
    }
    Apply();
}

void TPrinterLayoutDef::CountMultiMatrixPosEditExit()
{
    // Each position is kept in the job: a count the sheet cannot hold is refused.
    const std::int32_t count = Whole(CountMultiMatrixPosEdit, 0, MaxMultiMatrixPositions);
    // Goes before Apply, which takes the positions from the grid. The job still holds the old
    // count here, so PositionRows can tell stored rows from new ones.
    FillPositionGrid(PositionRows(Job(), count));
    Apply();
}

void TPrinterLayoutDef::AutoPositionClick(AutoPositionMode mode)
{
    // Stores pending edits first; the refill at its end also brings m_cards up to date for the
    // grid used below.
    Apply();
    const TBMJob &job = Job();
    const TPrinterLayout &l = job.PrinterLayout;
    TAutoPositionInput in;
    in.Count = l.MultiMatrixPos;
    in.Across = m_cards.Across;
    in.Down = m_cards.Down;
    in.CardWidth = l.MaterialWidth;
    in.CardLength = l.MaterialLength;
    in.PageWidth = l.MultiMatrixWidth;
    in.PageLength = l.MultiMatrixLength;
    in.Outer = Length(OuterDistanceEdit);
    in.Inner = Length(InnerDistanceEdit);
    // The positions start below the header line only if the job prints one.
    in.HeaderHeight = job.PrintMarksHeaderText && ProgramOptions ? ProgramOptions->HeadlineHeight : 0;
    // Replaces all stored positions, typed ones included. The refill shows them in the grid, so
    // the next Apply reads the new ones and not the old.
    StorePositions(Job(), AutoPositions(mode, in));
    Fill();
}

void TPrinterLayoutDef::RectRadioButtonClick()
{
    TBMObject &plate = Job().Plate();
    // The kind is written to the plate directly, because Apply does not look at the radio buttons
    // and its refill sets them from BorderKind. A radius of at least 1 makes the rectangle a
    // rounded one, kind 3; otherwise it is kind 0.
    plate.BorderKind = plate.Radius >= 1 ? 3 : 0;
    Apply();
}

void TPrinterLayoutDef::ElliRadioButtonClick()
{
    // Set before Apply, whose refill would otherwise press the rectangle button again. The radius
    // is kept for a later return to the rectangle.
    Job().Plate().BorderKind = 1;
    Apply();
}

void TPrinterLayoutDef::UmrandungsRadiusEditExit()
{
    // 1.5 becomes 150 hundredths. Text that cannot be read is replaced by the last good radius,
    // and the plate is left as it was.
    const std::optional<std::int32_t> v = ScaledFromText(UmrandungsRadiusEdit->text(), 100.0);
    TBMObject &plate = Job().Plate();
    if (!v) {
        UmrandungsRadiusEdit->setText(m_lastGood.value(UmrandungsRadiusEdit, QStringLiteral("0")));
        ShowError(m_store.GetText(1));
        return;
    }
    plate.Radius = *v;
    // Only a rectangle changes between square and rounded corners with the radius; an ellipse
    // stays kind 1.
    if (RectRadioButton->isChecked())
        plate.BorderKind = plate.Radius >= 1 ? 3 : 0;
    Apply();
}

void TPrinterLayoutDef::OpenDrillWizardButtonClick()
{
    // Marks are cleared first, so the command starts with no object marked.
    for (const auto &o : Job().Objects())
        o->Marked = 0;
    // The command checks the user's right and shows its own message.
    if (RunCommand)
        RunCommand(QStringLiteral("DrillWizard"));
    PrevPaintBox->update();
}

void TPrinterLayoutDef::DeleteDrillButtonClick()
{
    TBMJob &job = Job();
    // Comparing the count before and after shows whether a hole was really removed. The mark has
    // to be set here, since JobDiffersFromSnapshot does not look at objects.
    const int before = job.Count();
    job.DeleteDrillObjects();
    // Cancel does not bring the holes back: the job is changed now.
    if (job.Count() != before)
        job.Saved = 0;
    PrevPaintBox->update();
}

// ---- error list ----

TPlateDefErrorList::TPlateDefErrorList(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_translation(store, TranslationSlot::PlateDefErrorList, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PlateDefErrorList"));
    ErrorListMemo = Named(new QPlainTextEdit, "ErrorListMemo");
    ErrorListMemo->setReadOnly(true);
    OKButton = Named(new QPushButton, "OKButton");
    BackButton = Named(new QPushButton, "BackButton");
    BackButton->hide();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BackButton);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    auto *main = new QVBoxLayout(this);
    main->addWidget(ErrorListMemo, 1);
    main->addLayout(buttons);
    resize(460, 300);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(BackButton, &QPushButton::clicked, this, &TPlateDefErrorList::BackButtonClick);
    Translate();
}

void TPlateDefErrorList::Translate()
{
    SetCaption(this, m_store.GetText(96586));
    SetCaption(OKButton, m_store.GetText(96587));
    SetCaption(BackButton, m_store.GetText(96588));
    // The problem texts are translated as well, so an open list is built again. In the constructor
    // the window is hidden and no job is needed.
    if (isVisible())
        FillMemo();
}

// Checks the current job anew on each call and sets a blank line after each problem. With none
// left, a text of its own appears in place of an empty box.
void TPlateDefErrorList::FillMemo()
{
    ErrorListMemo->clear();
    QStringList problems;
    CheckPlateFitsMaterial(RequireCurrentJob(), problems, m_store);
    QStringList lines;
    for (const QString &p : problems)
        lines << p << QString();
    ErrorListMemo->setPlainText(problems.isEmpty() ? m_store.GetText(27710) : lines.join(QLatin1Char('\n')));
}

// Opens the window only if the check returns true. The result false therefore stands for two
// cases, nothing to show and a list closed without OK.
bool TPlateDefErrorList::Execute()
{
    QStringList problems;
    if (!CheckPlateFitsMaterial(RequireCurrentJob(), problems, m_store))
        return false;
    FillMemo();
    return exec() == QDialog::Accepted;
}

void TPlateDefErrorList::BackButtonClick()
{
    if (LayoutDialog)
        LayoutDialog->Execute();
    // The layout dialog may have changed the job, so the list is checked again whatever way that
    // dialog was closed.
    FillMemo();
}

} // namespace lx
