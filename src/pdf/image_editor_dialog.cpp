/*
 * Shows the picture of m_editor in a graphics view and turns mouse and field input into calls on
 * it. One scene unit is one picture pixel, so the selection and the brush work in picture pixels
 * at any zoom, and the rubber band is drawn from the selection. Execute prepares both tool panels,
 * shows the one for the mode, runs the window and passes the button's result code to Finish, which
 * writes the files. m_busy marks changes made by the code, so that field handlers do not take them
 * for input.
 */
#include "pdf/image_editor_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/pdf_tools.h"
#include "platform/notifier.h"
#include "settings/dialog_controls_widget.h"
#include "settings/number_field_check.h"

namespace lx {

namespace {

constexpr int kCaption = 41200;
constexpr int kLoadImage = 41201;
constexpr int kApplyMask = 41210;
constexpr int kWidth = 41211;
constexpr int kHeight = 41212;
constexpr int kDpi = 41213;
constexpr int kColourFormat = 41214;
constexpr int kColourNo = 41215;
constexpr int kColourBw = 41216;
constexpr int kColourGrey = 41217;
constexpr int kReset = 41218;
constexpr int kBrushSize = 41219;
constexpr int kUndo = 41220;
constexpr int kAccept = 41221;
constexpr int kQuality = 41222;
constexpr int kLow = 41225;
constexpr int kHigh = 41227;
constexpr int kMedium = 41228;
constexpr int kToolRect = 41230;
constexpr int kToolRound = 41231;
constexpr int kToolCrop = 41232;
constexpr int kWhite = 41233;
constexpr int kBlack = 41234;
constexpr int kCannotLoad = 41235;
constexpr int kCannotWrite = 41236;
constexpr int kLoadPdf = 41310;
constexpr int kAcceptAndSave = 41311;
constexpr int kPictureFilter = 41312;
constexpr int kNotANumber = 97125;

// Suggestions for an editable box; DpiChanged takes any other positive whole number too.
const char *const kDpiItems[] = {"72", "96", "144", "150", "300", "600", "720", "1200", "2400", "3600", "4000"};

// Model units per unit shown in the size fields. The fallback of 100 shows millimetres, 5080 as
// 50.80. A factor of 0 or less is refused because ShowSizes divides by it.
double UnitFactorOfJob()
{
    return CurrentJob && CurrentJob->UnitFactor > 0 ? CurrentJob->UnitFactor : 100.0;
}

QString Format()
{
    return LengthFormat.isEmpty() ? QStringLiteral("0.00") : LengthFormat;
}

// Path and reason go in as one argument, "path: reason", so the language text needs a single "%1".
void ShowFileError(const TLanguagePropertyDialog &store, int text, const QString &file, const QString &error)
{
    ShowError(TextWithArgument(store.GetText(text), QDir::toNativeSeparators(file) + QStringLiteral(": ") + error));
}

} // namespace

// An empty optional means that the message has already been shown. Callers add their own message
// just for a number that was read but is out of their range.
std::optional<int> ReadWholeNumberField(const QString &text, const QString &field,
                                        const TLanguagePropertyDialog &store)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        return value;
    ShowError(TextWithArgument(store.GetText(kNotANumber), FieldNameOfCaption(field)));
    return std::nullopt;
}

TImageEditorDlg::TImageEditorDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_translation(store, TranslationSlot::ImageEditorDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("ImageEditorDlg"));
    m_scene = new QGraphicsScene(this);
    ImageView = Named(new QGraphicsView(m_scene), "ImageView");
    ImageView->setBackgroundBrush(QColor(0x80, 0x80, 0x80));
    ImageView->setMinimumSize(480, 420);
    // Mouse events of a graphics view arrive at its viewport, so the filter sits there and not on
    // the view.
    ImageView->viewport()->installEventFilter(this);
    ImageView->viewport()->setMouseTracking(true);
    // As a child of the viewport the band takes viewport coordinates, which is what mapFromScene
    // returns in ShowSelectionBand.
    m_band = new QRubberBand(QRubberBand::Rectangle, ImageView->viewport());

    auto button = [](const char *name) { return Named(new QPushButton, name); };
    auto tool = [](const char *name, const QString &text) {
        auto *b = Named(new QToolButton, name);
        b->setText(text);
        b->setCheckable(true);
        // Auto-exclusive buttons release each other among the children of one parent, hence the
        // two holder widgets below; with a common parent, picking a colour would release the tool.
        b->setAutoExclusive(true);
        return b;
    };
    auto label = [](const char *name) { return NamedLabel(name, QString()); };

    ImageToolPanel = Named(new QWidget, "ImageToolPanel");
    LoadImageButton = button("LoadImageButton");
    CropImageButton = button("CropImageButton");
    RefreshImageButton = button("RefreshImageButton");
    UndoSpeedButton = button("UndoSpeedButton");
    OkButton = button("OkButton");
    SaveAndOKButton = button("SaveAndOKButton");
    CancelButton = button("CancelButton");
    ImageWidthEdit = NamedEdit("ImageWidthEdit");
    ImageHeightEdit = NamedEdit("ImageHeightEdit");
    BrushSizeEdit = NamedEdit("BrushSizeEdit");
    DPIComboBox = Named(new QComboBox, "DPIComboBox");
    DPIComboBox->setEditable(true);
    for (const char *item : kDpiItems)
        DPIComboBox->addItem(QLatin1String(item));
    DitherMethodComboBox = Named(new QComboBox, "DitherMethodComboBox");
    // Empty entries give Translate fixed places to fill. Their order is binding: Finish casts the
    // index to ColourFormat, so entry 1 must be black and white and entry 2 grey.
    DitherMethodComboBox->addItems({QString(), QString(), QString()});
    DisplayImageQualityComboBox = Named(new QComboBox, "DisplayImageQualityComboBox");
    DisplayImageQualityComboBox->addItems({QString(), QString(), QString()});
    ToolRectangleButton = tool("ToolRectangleButton", QStringLiteral("\u25A0"));
    ToolCircleButton = tool("ToolCircleButton", QStringLiteral("\u25CF"));
    ToolCropButton = tool("ToolCropButton", QStringLiteral("\u2702"));
    CLWhiteSpeedButton = tool("CLWhiteSpeedButton", QString());
    CLBlackSpeedButton = tool("CLBlackSpeedButton", QString());
    CLWhiteSpeedButton->setStyleSheet(QStringLiteral("QToolButton{background:white;min-width:22px}"
                                                     "QToolButton:checked{border:2px solid #3874d8}"));
    CLBlackSpeedButton->setStyleSheet(QStringLiteral("QToolButton{background:black;min-width:22px}"
                                                     "QToolButton:checked{border:2px solid #3874d8}"));
    // The two colour buttons are one group, the three tools another.
    auto *colours = new QWidget;
    auto *colourRow = new QHBoxLayout(colours);
    colourRow->setContentsMargins(0, 0, 0, 0);
    colourRow->addWidget(CLWhiteSpeedButton);
    colourRow->addWidget(CLBlackSpeedButton);
    colourRow->addStretch(1);
    auto *tools = new QWidget;
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {ToolCropButton, ToolRectangleButton, ToolCircleButton})
        toolRow->addWidget(b);
    toolRow->addStretch(1);

    m_widthLabel = label("ImageWidthLabel");
    m_heightLabel = label("ImageHeightLabel");
    m_dpiLabel = label("DPILabel");
    m_ditherLabel = label("DitherMethodLabel");
    m_sizeLabel = label("BrushSizeLabel");
    m_qualityLabel = label("DisplayImageQualityLabel");
    m_pdfQualityLabel = label("DisplayPDFQualityLabel");
    m_widthLabel->setBuddy(ImageWidthEdit);
    m_heightLabel->setBuddy(ImageHeightEdit);
    m_dpiLabel->setBuddy(DPIComboBox);
    m_sizeLabel->setBuddy(BrushSizeEdit);

    auto *grid = new QGridLayout(ImageToolPanel);
    int row = 0;
    grid->addWidget(LoadImageButton, row++, 0, 1, 2);
    grid->addWidget(tools, row++, 0, 1, 2);
    grid->addWidget(CropImageButton, row++, 0, 1, 2);
    AddRow(grid, m_widthLabel, ImageWidthEdit);
    AddRow(grid, m_heightLabel, ImageHeightEdit);
    AddRow(grid, m_dpiLabel, DPIComboBox);
    grid->addWidget(RefreshImageButton, grid->rowCount(), 0, 1, 2);
    AddRow(grid, m_ditherLabel, DitherMethodComboBox);
    grid->addWidget(colours, grid->rowCount(), 0, 1, 2);
    AddRow(grid, m_sizeLabel, BrushSizeEdit);
    grid->addWidget(UndoSpeedButton, grid->rowCount(), 0, 1, 2);
    AddRow(grid, m_qualityLabel, DisplayImageQualityComboBox);
    // Giving a stretch to row rowCount() creates that row, so the buttons added next come below it
    // and are pushed to the bottom of the panel.
    grid->setRowStretch(grid->rowCount(), 1);
    grid->addWidget(OkButton, grid->rowCount(), 0, 1, 2);
    grid->addWidget(SaveAndOKButton, grid->rowCount(), 0, 1, 2);
    grid->addWidget(CancelButton, grid->rowCount(), 0, 1, 2);

    PDFToolPanel = Named(new QWidget, "PDFToolPanel");
    LoadPDFButton = button("LoadPDFButton");
    CropPDFButton = button("CropPDFButton");
    UndoPDFSpeedButton = button("UndoPDFSpeedButton");
    PDFOKButton = button("PDFOKButton");
    PDFCancelButton = button("PDFCancelButton");
    DisplayPDFQualityComboBox = Named(new QComboBox, "DisplayPDFQualityComboBox");
    DisplayPDFQualityComboBox->addItems({QString(), QString(), QString()});
    auto *pdfColumn = new QGridLayout(PDFToolPanel);
    for (QWidget *w : std::initializer_list<QWidget *>{LoadPDFButton, CropPDFButton, UndoPDFSpeedButton})
        pdfColumn->addWidget(w, pdfColumn->rowCount(), 0, 1, 2);
    AddRow(pdfColumn, m_pdfQualityLabel, DisplayPDFQualityComboBox);
    pdfColumn->setRowStretch(pdfColumn->rowCount(), 1);
    pdfColumn->addWidget(PDFOKButton, pdfColumn->rowCount(), 0, 1, 2);
    pdfColumn->addWidget(PDFCancelButton, pdfColumn->rowCount(), 0, 1, 2);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(ImageView, 1);
    layout->addWidget(ImageToolPanel);
    layout->addWidget(PDFToolPanel);
    resize(960, 680);

    // An empty string stands for a cancelled choice, and the callers treat an unset function the
    // same way.
    ChooseOpenFile = [this](const QString &filter) {
        return QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    ChooseSaveFile = [this](const QString &filter, const QString &suffix) {
        QFileDialog dialog(this, QString(), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without a suffix gets this one, "plan" becoming "plan.pdf"; SavePicture
        // picks the format by the name.
        dialog.setDefaultSuffix(suffix);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };

    connect(LoadImageButton, &QPushButton::clicked, this, [this] { LoadImageButtonClick(); });
    connect(LoadPDFButton, &QPushButton::clicked, this, [this] { LoadPDFButtonClick(); });
    connect(CropImageButton, &QPushButton::clicked, this, [this] { CropButtonClick(); });
    connect(CropPDFButton, &QPushButton::clicked, this, [this] { CropButtonClick(); });
    connect(RefreshImageButton, &QPushButton::clicked, this, [this] { RefreshImageButtonClick(); });
    connect(UndoSpeedButton, &QPushButton::clicked, this, [this] { UndoClick(); });
    connect(UndoPDFSpeedButton, &QPushButton::clicked, this, [this] { UndoClick(); });
    // The result code tells Finish which button closed the window, and with it whether a further
    // copy is to be saved.
    connect(OkButton, &QPushButton::clicked, this, [this] { done(PictureAccepted); });
    connect(SaveAndOKButton, &QPushButton::clicked, this, [this] { done(PictureSaved); });
    connect(PDFOKButton, &QPushButton::clicked, this, [this] { done(PdfAccepted); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(PDFCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(ImageWidthEdit, &QLineEdit::editingFinished, this, [this] { SizeEditExit(1); });
    connect(ImageHeightEdit, &QLineEdit::editingFinished, this, [this] { SizeEditExit(2); });
    connect(BrushSizeEdit, &QLineEdit::editingFinished, this, [this] { BrushSizeExit(); });
    // This signal comes with each keystroke as well: typing 300 into an empty field passes through
    // 3 and 30. While the field has the focus, the value therefore waits for editingFinished
    // below.
    connect(DPIComboBox, &QComboBox::currentTextChanged, this, [this] {
        if (!m_busy && !DPIComboBox->lineEdit()->hasFocus())
            DpiChanged();
    });
    connect(DPIComboBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { DpiChanged(); });
    connect(ToolCropButton, &QToolButton::clicked, this, [this] { m_tool = Tool::Crop; });
    connect(ToolRectangleButton, &QToolButton::clicked, this, [this] {
        m_tool = Tool::Brush;
        m_shape = TImageEditor::SquareBrush;
        m_band->hide();
    });
    connect(ToolCircleButton, &QToolButton::clicked, this, [this] {
        m_tool = Tool::Brush;
        m_shape = TImageEditor::RoundBrush;
        m_band->hide();
    });
    connect(CLWhiteSpeedButton, &QToolButton::clicked, this, [this] { m_colour = Qt::white; });
    connect(CLBlackSpeedButton, &QToolButton::clicked, this, [this] { m_colour = Qt::black; });
    // Emitted for the user's choice but not for setCurrentIndex, which is why Execute calls
    // SetQuality itself.
    connect(DisplayImageQualityComboBox, &QComboBox::activated, this, [this](int i) { SetQuality(i); });
    connect(DisplayPDFQualityComboBox, &QComboBox::activated, this, [this](int i) { SetQuality(i); });

    Translate();
}

void TImageEditorDlg::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(kCaption));
    LoadImageButton->setText(t(kLoadImage));
    CropImageButton->setText(t(kApplyMask));
    CropPDFButton->setText(t(kApplyMask));
    m_widthLabel->setText(t(kWidth));
    m_heightLabel->setText(t(kHeight));
    m_dpiLabel->setText(t(kDpi));
    m_ditherLabel->setText(t(kColourFormat));
    // Entries are renamed in place, which keeps the chosen index; refilling the box would lose it.
    DitherMethodComboBox->setItemText(0, t(kColourNo));
    DitherMethodComboBox->setItemText(1, t(kColourBw));
    DitherMethodComboBox->setItemText(2, t(kColourGrey));
    RefreshImageButton->setText(t(kReset));
    m_sizeLabel->setText(t(kBrushSize));
    UndoSpeedButton->setText(t(kUndo));
    UndoPDFSpeedButton->setText(t(kUndo));
    OkButton->setText(t(kAccept));
    PDFOKButton->setText(t(kAccept));
    SaveAndOKButton->setText(t(kAcceptAndSave));
    CancelButton->setText(t(179));
    PDFCancelButton->setText(t(179));
    LoadPDFButton->setText(t(kLoadPdf));
    m_qualityLabel->setText(t(kQuality));
    m_pdfQualityLabel->setText(t(kQuality));
    for (QComboBox *c : {DisplayImageQualityComboBox, DisplayPDFQualityComboBox}) {
        c->setItemText(0, t(kLow));
        c->setItemText(1, t(kMedium));
        c->setItemText(2, t(kHigh));
    }
    ToolRectangleButton->setToolTip(t(kToolRect));
    ToolCircleButton->setToolTip(t(kToolRound));
    ToolCropButton->setToolTip(t(kToolCrop));
    CLWhiteSpeedButton->setToolTip(t(kWhite));
    CLBlackSpeedButton->setToolTip(t(kBlack));
}

// Returns whether Finish produced a file. The brush size is carried over from the last use, while
// tool, colour, resolution and quality go back to their starting values.
bool TImageEditorDlg::Execute(std::uint8_t mode, std::int32_t frameWidth, std::int32_t frameHeight)
{
    // Without this, setting the resolution box below would run DpiChanged as if the user had
    // chosen a value.
    m_busy = true;
    m_editor.Start(mode, frameWidth, frameHeight);
    m_selection = QRect();
    m_band->hide();
    CLWhiteSpeedButton->setChecked(true);
    // setChecked does not emit clicked, so the colour and the tool are set beside their buttons.
    m_colour = Qt::white;
    ToolCropButton->setChecked(true);
    m_tool = Tool::Crop;
    BrushSizeEdit->setText(QString::number(m_brushSize));
    // Has to agree with the 300 set by Start, since m_busy keeps the text from being carried over
    // to the editor.
    DPIComboBox->setCurrentText(QStringLiteral("300"));
    DitherMethodComboBox->setCurrentIndex(0);
    ShowSizes();
    ImageToolPanel->setVisible(mode == TImageEditor::PictureMode);
    PDFToolPanel->setVisible(mode == TImageEditor::PdfMode);
    DisplayImageQualityComboBox->setCurrentIndex(0);
    DisplayPDFQualityComboBox->setCurrentIndex(0);
    SetQuality(0);
    // Start has removed the picture, so this clears the scene of the previous session.
    ShowPicture(true);
    // Must be reset before exec(), or the size and resolution fields would be ignored while the
    // window is open.
    m_busy = false;
    return Finish(exec());
}

// In picture mode the result lies in "ImageConvert.pdf" in the temporary folder, a fixed name that
// the next accepted picture overwrites. In PDF mode CroppedPDFFile changes its meaning: it is the
// source up to the cut, and after success the file just written. A cancelled or failed cut clears
// it.
bool TImageEditorDlg::Finish(int result)
{
    QString error;
    if (result == PictureAccepted || result == PictureSaved) {
        if (!m_editor.HasPicture())
            return false;
        m_editor.ResampleToDPI();
        // Follows the resampling because black and white is made by dithering: scaling the
        // finished dots without a filter would drop or double some of them.
        m_editor.ApplyColourFormat(TImageEditor::ColourFormat(DitherMethodComboBox->currentIndex()));
        if (result == PictureSaved) {
            const QString filter = QStringLiteral("PDF (*.pdf);;") + m_store.GetText(kPictureFilter)
                                   + QStringLiteral(" (*.png *.jpg *.bmp *.tif)");
            const QString file = ChooseSaveFile ? ChooseSaveFile(filter, QStringLiteral("pdf")) : QString();
            // This copy is an extra. If it is cancelled or fails, the conversion below still runs,
            // and that alone decides the return value.
            if (!file.isEmpty() && !m_editor.SavePicture(file, &error))
                ShowFileError(m_store, kCannotWrite, file, error);
        }
        const QString convert = QDir(Tools ? Tools->TempFolder() : QDir::tempPath()).filePath("ImageConvert.pdf");
        if (!m_editor.WritePdf(convert, &error)) {
            ShowFileError(m_store, kCannotWrite, convert, error);
            return false;
        }
        return true;
    }
    if (result == PdfAccepted && Tools && !m_editor.CroppedPDFFile.isEmpty()) {
        const QString file =
            ChooseSaveFile ? ChooseSaveFile(QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf")) : QString();
        if (file.isEmpty()) {
            m_editor.CroppedPDFFile.clear();
            return false;
        }
        if (!m_editor.CutPdf(*Tools, file, &error)) {
            ShowFileError(m_store, kCannotWrite, file, error);
            m_editor.CroppedPDFFile.clear();
            return false;
        }
        m_editor.CroppedPDFFile = file;
        return true;
    }
    return false;
}

// The earlier m_busy is put back instead of false, because Execute calls this while it holds the
// flag for its own steps.
void TImageEditorDlg::ShowSizes()
{
    const bool busy = m_busy;
    m_busy = true;
    const double f = UnitFactorOfJob();
    ImageWidthEdit->setText(FormatFloat(Format(), m_editor.ImageWidth / f));
    ImageHeightEdit->setText(FormatFloat(Format(), m_editor.ImageHeight / f));
    m_busy = busy;
}

// The typed value is turned into model units, 50.8 with a factor of 100 giving 5080, and
// UpdateImageSize adjusts the other side in proportion. ShowSizes then rewrites both fields from
// the editor, which also brings the old values back after unreadable input.
void TImageEditorDlg::SizeEditExit(int which)
{
    if (m_busy)
        return;
    QLineEdit *edit = which == 1 ? ImageWidthEdit : ImageHeightEdit;
    const std::optional<double> value = ReadFloatText(edit->text());
    if (!value) {
        ShowError(TextWithArgument(m_store.GetText(kNotANumber), FieldNameOfCaption((which == 1 ? m_widthLabel : m_heightLabel)->text())));
        ShowSizes();
        return;
    }
    m_editor.UpdateImageSize(which, std::int32_t(std::nearbyint(*value * UnitFactorOfJob())));
    ShowSizes();
}

// Changes the resolution but not the model size: a width of 5080 units becomes 600 pixels at 300
// dpi and 1200 at 600 dpi when the picture is accepted.
bool TImageEditorDlg::DpiChanged()
{
    if (m_busy)
        return true;
    const std::optional<int> dpi = ReadWholeNumberField(DPIComboBox->currentText(), m_dpiLabel->text(), m_store);
    if (!dpi || *dpi <= 0) {
        // A value is present here if the text was a number of 0 or less; ReadWholeNumberField has
        // reported nothing in that case, so the message comes from here.
        if (dpi)
            ShowError(TextWithArgument(m_store.GetText(kNotANumber), FieldNameOfCaption(m_dpiLabel->text())));
        // Writing the last valid resolution back emits currentTextChanged, which would otherwise
        // call this method again.
        m_busy = true;
        DPIComboBox->setCurrentText(QString::number(m_editor.DPI));
        m_busy = false;
        return false;
    }
    m_editor.DPI = *dpi;
    return true;
}

// Works like DpiChanged but needs no m_busy, since setText does not emit editingFinished. A
// refused entry gives way to the last valid size.
bool TImageEditorDlg::BrushSizeExit()
{
    const std::optional<int> size = ReadWholeNumberField(BrushSizeEdit->text(), m_sizeLabel->text(), m_store);
    if (!size || *size <= 0) {
        if (size)
            ShowError(TextWithArgument(m_store.GetText(kNotANumber), FieldNameOfCaption(m_sizeLabel->text())));
        BrushSizeEdit->setText(QString::number(m_brushSize));
        return false;
    }
    m_brushSize = *size;
    return true;
}

// Affects the display alone, not the pixels that are saved. Index 0 draws without smoothing, 1
// smooths the scaled picture, and 2 adds antialiasing. Before a picture is shown there is no item;
// ShowPicture calls this again when it creates one.
void TImageEditorDlg::SetQuality(int index)
{
    const bool smooth = index > 0;
    ImageView->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    ImageView->setRenderHint(QPainter::Antialiasing, index > 1);
    if (m_item)
        m_item->setTransformationMode(smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
}

// Brings the scene up to date after a change to the picture. With fit the view is zoomed to the
// whole picture; brush strokes pass false, so the view does not move under the mouse.
void TImageEditorDlg::ShowPicture(bool fit)
{
    if (!m_editor.HasPicture()) {
        m_scene->clear();
        // clear() deletes the scene's items, so the pointer must be dropped with them.
        m_item = nullptr;
        return;
    }
    const QPixmap pixmap = QPixmap::fromImage(m_editor.Picture());
    if (!m_item) {
        m_item = m_scene->addPixmap(pixmap);
        SetQuality(m_editor.Mode == TImageEditor::PdfMode ? DisplayPDFQualityComboBox->currentIndex()
                                                          : DisplayImageQualityComboBox->currentIndex());
    } else {
        m_item->setPixmap(pixmap);
    }
    // Makes the scene exactly as large as the picture, so a crop leaves no margin from the earlier
    // size.
    m_scene->setSceneRect(pixmap.rect());
    if (fit)
        ImageView->fitInView(m_item, Qt::KeepAspectRatio);
    // Comes after the fitting, which changes where picture pixels lie in the viewport.
    ShowSelectionBand();
}

void TImageEditorDlg::LoadImageButtonClick()
{
    QStringList patterns;
    // Builds the filter from the formats Qt can read here, in the form "*.bmp *.png".
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString file =
        ChooseOpenFile ? ChooseOpenFile(m_store.GetText(kPictureFilter) + QStringLiteral(" (")
                                        + patterns.join(u' ') + QStringLiteral(")"))
                       : QString();
    if (file.isEmpty())
        return;
    QString error;
    if (!m_editor.LoadImage(file, &error)) {
        ShowFileError(m_store, kCannotLoad, file, error);
        return;
    }
    // The old selection counts in pixels of the previous picture and would mark an unrelated area
    // in the new one.
    SetSelection(QRect());
    ToolCropButton->setChecked(true);
    m_tool = Tool::Crop;
    ShowPicture(true);
    // LoadImage has fitted the picture into the frame, so the fields are refreshed from the new
    // size.
    ShowSizes();
}

// After a failed load the earlier page, its cut and the selection stay usable. No sizes are shown,
// since the PDF panel has no size fields.
void TImageEditorDlg::LoadPDFButtonClick()
{
    const QString file = ChooseOpenFile ? ChooseOpenFile(QStringLiteral("PDF (*.pdf)")) : QString();
    if (file.isEmpty())
        return;
    QString error;
    if (!m_editor.LoadPdf(file, &error)) {
        ShowFileError(m_store, kCannotLoad, file, error);
        return;
    }
    SetSelection(QRect());
    m_tool = Tool::Crop;
    ShowPicture(true);
}

// In PDF mode the crop narrows the cut on the page, in picture mode it cuts the pixels.
void TImageEditorDlg::CropButtonClick()
{
    if (m_selection.isEmpty())
        return;
    const bool cut = m_editor.Mode == TImageEditor::PdfMode ? m_editor.CropPdf(m_selection)
                                                            : m_editor.CropImage(m_selection);
    // Cleared after the crop has used it, even if nothing was cut: the remaining picture has a new
    // origin, so the old coordinates no longer fit.
    SetSelection(QRect());
    if (!cut)
        return;
    ShowPicture(true);
    if (m_editor.Mode == TImageEditor::PictureMode) {
        // The crop may have new proportions, so the size is fitted into the frame afresh; a width
        // or height typed before is replaced.
        m_editor.UpdateImageSize(0);
        ShowSizes();
    }
}

// Reads the file again, which discards crops, brush strokes and the undo steps, and typed sizes as
// well. Resolution and colour format stay as chosen.
void TImageEditorDlg::RefreshImageButtonClick()
{
    QString error;
    if (m_editor.ImageFile.isEmpty())
        return;
    if (!m_editor.ReloadImage(&error)) {
        ShowFileError(m_store, kCannotLoad, m_editor.ImageFile, error);
        return;
    }
    SetSelection(QRect());
    ToolCropButton->setChecked(true);
    m_tool = Tool::Crop;
    ShowPicture(true);
    ShowSizes();
}

void TImageEditorDlg::UndoClick()
{
    if (!m_editor.Undo())
        return;
    SetSelection(QRect());
    // The step may bring back a picture of another size, as after a crop, so the view is fitted
    // again.
    ShowPicture(true);
}

// A drag up or to the left gives a rectangle with negative width or height; normalized() swaps its
// corners so that later tests and crops get a proper one.
void TImageEditorDlg::SetSelection(const QRect &rect)
{
    m_selection = rect.normalized();
    ShowSelectionBand();
}

// m_selection in picture pixels is what counts, and the band is recomputed from it at the current
// zoom. It has to be called after anything that changes the view's scale.
void TImageEditorDlg::ShowSelectionBand()
{
    if (m_selection.isEmpty() || !m_item) {
        m_band->hide();
        return;
    }
    const QPolygon shown = ImageView->mapFromScene(QRectF(m_selection));
    m_band->setGeometry(shown.boundingRect());
    m_band->show();
}

// floor and not a plain cast: -0.4 becomes -1 and stays outside the picture, where a cast would
// give 0 and hit the first column. 12.9 gives pixel 12.
QPoint TImageEditorDlg::PicturePoint(const QPoint &viewPoint) const
{
    const QPointF p = ImageView->mapToScene(viewPoint);
    return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
}

// Turns press, move and release into one drag, kept together by m_dragging. With a brush the drag
// paints, otherwise it spans the selection. Events used here return true and do not reach the
// view; the rest go on to the base class.
bool TImageEditorDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ImageView->viewport() || !m_editor.HasPicture())
        return QDialog::eventFilter(watched, event);
    // Null for events that are not mouse events; it is dereferenced in the mouse cases alone.
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    const bool brush = m_tool == Tool::Brush && m_editor.Mode == TImageEditor::PictureMode;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            break;
        m_dragging = true;
        m_dragStart = PicturePoint(mouse->position().toPoint());
        if (brush) {
            // Saves the single undo step of the drag; the moves below paint without saving, so one
            // undo removes the whole stroke.
            m_editor.BeginStroke();
            m_editor.Paint(m_dragStart, m_brushSize, m_shape, m_colour);
            ShowPicture(false);
        } else {
            // A press removes the old selection, so a click without a drag leaves nothing
            // selected.
            SetSelection(QRect());
        }
        return true;
    case QEvent::MouseMove:
        // Mouse tracking also delivers moves with no button held; these are left to the base
        // class.
        if (!m_dragging)
            break;
        if (brush) {
            m_editor.Paint(PicturePoint(mouse->position().toPoint()), m_brushSize, m_shape, m_colour);
            ShowPicture(false);
        } else {
            // A QRect made from two points includes both, so a drag from x 10 to 19 is 10 pixels
            // wide. The part outside the picture is cut off.
            SetSelection(QRect(m_dragStart, PicturePoint(mouse->position().toPoint())).intersected(
                m_editor.Picture().rect()));
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            break;
        m_dragging = false;
        return true;
    case QEvent::Resize:
        // Fitted first and the band placed afterwards, because the band's position depends on the
        // new scale. The event is then passed on, as the view has to handle its own resizing.
        if (m_item)
            ImageView->fitInView(m_item, Qt::KeepAspectRatio);
        ShowSelectionBand();
        break;
    default: break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace lx
