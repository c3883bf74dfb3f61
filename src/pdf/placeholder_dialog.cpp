/*
 * Edits one TPDFData record through a modal dialog. Execute copies PlaceholderData into the
 * controls with Fill, and StoreToOptions parses the controls back into the record; in between, the
 * buttons write to the controls, not to the record. A marker text inside the file name identifies
 * a converted picture: it selects the editor button's caption and forces embedding. Callers set
 * PlaceholderData, Tools, the frame size and ClickPlaced before Execute. The file dialog and the
 * image editor run through replaceable function members.
 */
#include "pdf/placeholder_dialog.h"

#include <QCheckBox>
#include <algorithm>
#include <optional>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "model/program_state.h"
#include "pdf/image_editor.h"
#include "pdf/image_editor_dialog.h"
#include "pdf/pdf_tools.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"

namespace lx {

namespace {

// Text numbers for the language store; Translate fetches the captions again whenever it runs.
constexpr int kCaption = 40750;
constexpr int kPdfFilter = 40751;
constexpr int kSingleFile = 40760;
constexpr int kColumn = 40761;
constexpr int kPage = 40762;
constexpr int kEmbed = 40763;
constexpr int kRotation = 40764;
constexpr int kSizeOption = 40765;
constexpr int kCutPdf = 40772;
constexpr int kPosition = 40780;
constexpr int kOwnSize = 40781;
constexpr int kFitFrame = 40782;
constexpr int kEditConverted = 40783;
constexpr int kImageEditor = 41200;
// Not a caption: this text is searched for in file names to recognise a converted picture.
constexpr int kConversionMarker = 41205;

} // namespace

TPlaceHolderDlg::TPlaceHolderDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : BaseDialog(parent), m_store(store),
      m_translation(store, TranslationSlot::PlaceHolderDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("PlaceHolderDlg"));
    PlaceholderData.Reset();
    PlaceholderData.UsePDFPageSize = 0;
    PlaceholderData.EmbedPDFData = 0;

    SingleFileNameRadioButton = Named(new QRadioButton, "SingleFileNameRadioButton");
    VariableFileNameRadioButton = Named(new QRadioButton, "VariableFileNameRadioButton");
    FileNameEdit = NamedEdit("FileNameEdit");
    FileNameEdit->setMaxLength(255);
    FileNameEdit->setMinimumWidth(320);
    GetPDFFileNameButton = Named(new QPushButton(QStringLiteral(">>")), "GetPDFFileNameButton");
    GetPDFFileNameButton->setMaximumWidth(40);
    NoOfPagesLabel = NamedLabel("NoOfPagesLabel", QStringLiteral("/ 1"));
    ReadPDFFilenamesFromColEdit = NamedEdit("ReadPDFFilenamesFromColEdit");
    ReadPDFFilenamesFromColEdit->setMaximumWidth(60);
    SinglePageNoEdit = NamedEdit("SinglePageNoEdit");
    SinglePageNoEdit->setMaximumWidth(60);
    EmbedPDFDataCheckbox = NamedCheck("EmbedPDFDataCheckbox", QString());
    RotatePDFComboBox = Named(new QComboBox, "RotatePDFComboBox");
    // The order matters: the record stores the index plus one, so 90° at index 1 is kept as 2.
    RotatePDFComboBox->addItems({QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                                 QStringLiteral("270°")});
    PDFSizeOptionComboBox = Named(new QComboBox, "PDFSizeOptionComboBox");
    // Three blank entries must exist before Translate, because setItemText ignores an index that
    // has no item. The index carries the meaning: 0 sets neither size flag, 1 sets UsePDFPageSize,
    // 2 sets ScaleToFrameSize.
    PDFSizeOptionComboBox->addItems({QString(), QString(), QString()});
    ImageEditorButton = Named(new QPushButton, "ImageEditorButton");
    CutPDFButton = Named(new QPushButton, "CutPDFButton");
    m_pageLabel = NamedLabel("PageLabel", QString());
    m_pageLabel->setBuddy(SinglePageNoEdit);
    m_rotateLabel = NamedLabel("RotateLabel", QString());
    m_rotateLabel->setBuddy(RotatePDFComboBox);
    m_sizeLabel = NamedLabel("SizeOptionLabel", QString());
    m_sizeLabel->setBuddy(PDFSizeOptionComboBox);

    auto *grid = new QGridLayout(contentArea());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(SingleFileNameRadioButton, 0, 0);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FileNameEdit, 1);
    fileRow->addWidget(GetPDFFileNameButton);
    grid->addLayout(fileRow, 0, 1, 1, 3);
    grid->addWidget(m_pageLabel, 1, 0);
    auto *pageRow = new QHBoxLayout;
    pageRow->addWidget(SinglePageNoEdit);
    pageRow->addWidget(NoOfPagesLabel);
    pageRow->addStretch(1);
    grid->addLayout(pageRow, 1, 1);
    grid->addWidget(VariableFileNameRadioButton, 2, 0);
    grid->addWidget(ReadPDFFilenamesFromColEdit, 2, 1, Qt::AlignLeft);
    grid->addWidget(EmbedPDFDataCheckbox, 3, 0, 1, 2);
    AddRow(grid, m_rotateLabel, RotatePDFComboBox);
    AddRow(grid, m_sizeLabel, PDFSizeOptionComboBox);
    auto *tools = new QHBoxLayout;
    tools->addWidget(ImageEditorButton);
    tools->addWidget(CutPDFButton);
    tools->addStretch(1);
    // rowCount puts the buttons below the rows AddRow has appended, so further rows can be added
    // above without renumbering.
    grid->addLayout(tools, grid->rowCount(), 0, 1, 4);
    grid->setColumnStretch(3, 1);

    ChoosePdfFile = [this](const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    // The frame size is read when the editor is started, so values set after construction still
    // count.
    RunImageEditor = [this](std::uint8_t mode) { return ImageEditor().Execute(mode, FrameWidth, FrameHeight); };

    connect(GetPDFFileNameButton, &QPushButton::clicked, this, [this] { GetPDFFileNameButtonClick(); });
    connect(ImageEditorButton, &QPushButton::clicked, this, [this] { ImageEditorButtonClick(); });
    connect(CutPDFButton, &QPushButton::clicked, this, [this] { CutPDFButtonClick(); });
    // Runs last because it writes to the widgets and combo entries made above.
    Translate();
}

TPlaceHolderDlg::~TPlaceHolderDlg() = default;

// Creates the editor on first use with this dialog as parent, then returns the same instance each
// time, so a click handler can read the results of the run it has just started. Tools is handed
// over on every call because it may be set or changed after the editor was made.
TImageEditorDlg &TPlaceHolderDlg::ImageEditor()
{
    if (!m_editor)
        m_editor = new TImageEditorDlg(m_store, this);
    m_editor->Tools = Tools;
    return *m_editor;
}

void TPlaceHolderDlg::Translate()
{
    const auto t = [this](int n) { return m_store.GetText(n); };
    setWindowTitle(t(kCaption));
    SingleFileNameRadioButton->setText(t(kSingleFile));
    VariableFileNameRadioButton->setText(t(kColumn));
    m_pageLabel->setText(t(kPage));
    EmbedPDFDataCheckbox->setText(t(kEmbed));
    m_rotateLabel->setText(t(kRotation));
    m_sizeLabel->setText(t(kSizeOption));
    PDFSizeOptionComboBox->setItemText(0, t(kPosition));
    PDFSizeOptionComboBox->setItemText(1, t(kOwnSize));
    PDFSizeOptionComboBox->setItemText(2, t(kFitFrame));
    CutPDFButton->setText(t(kCutPdf));
    OKButton->setText(t(178));
    CancelButton->setText(t(179));
    ShowEditorButtonText();
}

void TPlaceHolderDlg::ShowEditorButtonText()
{
    const QString marker = m_store.GetText(kConversionMarker);
    // An empty marker has to be excluded, since contains is true for an empty string and every
    // file name would then count as converted.
    const bool converted = !marker.isEmpty() && FileNameEdit->text().contains(marker);
    ImageEditorButton->setText(m_store.GetText(converted ? kEditConverted : kImageEditor));
}

void TPlaceHolderDlg::Fill()
{
    const TPDFData &d = PlaceholderData;
    EmbedPDFDataCheckbox->setChecked(d.EmbedPDFData != 0);
    int size = 0;
    if (!ClickPlaced && d.UsePDFPageSize)
        size = 1;
    // Tested second, so ScaleToFrameSize wins when both flags are set.
    if (d.ScaleToFrameSize)
        size = 2;
    FileNameEdit->setText(d.FileName);
    ShowEditorButtonText();
    SinglePageNoEdit->setText(QString::number(d.PageNo));
    // Any source other than 2 is shown as a single file.
    SingleFileNameRadioButton->setChecked(d.FileNameSource != 2);
    VariableFileNameRadioButton->setChecked(d.FileNameSource == 2);
    ReadPDFFilenamesFromColEdit->setText(QString::number(d.FileNameColumn));
    // Once the record holds embedded bytes, the controls that choose the file, page, column and
    // embedding are locked. Rotation is not among them and stays editable.
    const bool fixed = !d.PDFData.isEmpty() && d.EmbedPDFData;
    for (QWidget *w : std::initializer_list<QWidget *>{EmbedPDFDataCheckbox, FileNameEdit, GetPDFFileNameButton,
                                                       SinglePageNoEdit, SingleFileNameRadioButton,
                                                       VariableFileNameRadioButton, ReadPDFFilenamesFromColEdit})
        w->setEnabled(!fixed);
    // A click-placed object is held at the page's own size: this overrides both flags, and the
    // combo box is disabled below.
    if (ClickPlaced)
        size = 1;
    PDFSizeOptionComboBox->setCurrentIndex(size);
    PDFSizeOptionComboBox->setEnabled(!ClickPlaced);
    // The stored rotation counts from 1, so 3 selects index 2, which is 180°. The clamp turns a
    // stored 0 into index 0 and anything above 4 into index 3.
    RotatePDFComboBox->setCurrentIndex(std::clamp(int(d.Rotation) - 1, 0, 3));
    // The document is not opened here; a real page count appears only after a file is picked with
    // the button.
    NoOfPagesLabel->setText(QStringLiteral("/ 1"));
}

bool TPlaceHolderDlg::Execute()
{
    Fill();
    const bool ok = exec() == QDialog::Accepted;
    // Cleared on cancel as well, so the mode applies to one run and must be set again before the
    // next.
    ClickPlaced = false;
    return ok;
}

// Both number fields are read before anything is stored, whichever radio button is selected, so a
// failure in either returns false with PlaceholderData unchanged.
bool TPlaceHolderDlg::StoreToOptions()
{
    const std::optional<int> page = ReadWholeNumberField(SinglePageNoEdit->text(), m_pageLabel->text(), m_store);
    if (!page)
        return false;
    const std::optional<int> column =
        ReadWholeNumberField(ReadPDFFilenamesFromColEdit->text(), VariableFileNameRadioButton->text(), m_store);
    if (!column)
        return false;
    // Works on a copy, which keeps the fields that have no control here.
    TPDFData d = PlaceholderData;
    const QString marker = m_store.GetText(kConversionMarker);
    const QString name = FileNameEdit->text().left(255);
    // Embedded bytes belong to the file they came from; another file brings its own.
    if (name != d.FileName)
        d.PDFData.clear();
    d.FileName = name;
    // A name containing the marker is embedded even when the box is not ticked.
    d.EmbedPDFData = EmbedPDFDataCheckbox->isChecked() || (!marker.isEmpty() && name.contains(marker));
    // One index drives both flags, so at most one of them is set after storing; index 0 clears
    // both.
    d.UsePDFPageSize = PDFSizeOptionComboBox->currentIndex() == 1;
    d.ScaleToFrameSize = PDFSizeOptionComboBox->currentIndex() == 2;
    d.PageNo = std::int16_t(*page);
    d.Rotation = std::uint8_t(RotatePDFComboBox->currentIndex() + 1);
    // If neither button is checked, the previous source is kept.
    if (SingleFileNameRadioButton->isChecked())
        d.FileNameSource = 1;
    else if (VariableFileNameRadioButton->isChecked())
        d.FileNameSource = 2;
    d.FileNameColumn = std::int16_t(*column);
    PlaceholderData = d;
    return true;
}

void TPlaceHolderDlg::GetPDFFileNameButtonClick()
{
    const QString folder = ProgramOptions ? ProgramOptions->DirGraphics : QString();
    const QString file =
        ChoosePdfFile ? ChoosePdfFile(folder, m_store.GetText(kPdfFilter) + QStringLiteral(" (*.pdf)")) : QString();
    // An empty name means the choice was cancelled; the field and the page count stay as they
    // were.
    if (file.isEmpty())
        return;
    FileNameEdit->setText(file);
    // Without Tools the label shows "/0".
    const int pages = Tools ? Tools->GetPDFPageCount(file) : 0;
    NoOfPagesLabel->setText(QStringLiteral("/") + QString::number(pages));
    ShowEditorButtonText();
}

void TPlaceHolderDlg::ImageEditorButtonClick()
{
    // The editor runs before Tools is tested, but Tools is needed to build the name, so without it
    // the field is left alone.
    if (!RunImageEditor || !RunImageEditor(TImageEditor::PictureMode) || !Tools)
        return;
    // Only the field changes here; if the new name differs from the stored one, StoreToOptions
    // drops the old embedded bytes.
    FileNameEdit->setText(
        ImageConversionName(*Tools, m_store.GetText(kConversionMarker), ImageEditor().Editor().ImageFile));
    ImageEditorButton->setText(m_store.GetText(kEditConverted));
}

void TPlaceHolderDlg::CutPDFButtonClick()
{
    // The cropped file simply replaces the name in the field; a cancelled run leaves it untouched.
    if (RunImageEditor && RunImageEditor(TImageEditor::PdfMode))
        FileNameEdit->setText(ImageEditor().Editor().CroppedPDFFile);
}

} // namespace lx
