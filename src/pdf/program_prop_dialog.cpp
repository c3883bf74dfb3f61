/*
 * Shows the settings of the PDF part lists on two tabs and moves them between the widgets and the
 * option values it was given. Loading fills the widgets from the options, and storing reads every
 * number first and writes only if all are valid. The widgets are built without texts; Translate
 * supplies them by position, so its number lists must keep the order in which the labels and
 * entries are laid out. Nothing reaches the options before OK.
 */
#include "pdf/program_prop_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>

#include "i18n/language_text_store.h"
#include "platform/notifier.h"
#include "settings/length_fields.h"
#include "settings/program_option.h"

namespace lx {
namespace {

QString T(int number) { return LanguagePropertyDialog().GetText(number); }

QLineEdit *Edit(const char *name)
{
    // Created without a parent; the tab page whose layout takes the field becomes its owner.
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

// The options are held by reference, so they must outlive the dialog.
TProgramPropDlg::TProgramPropDlg(TProgramOptionValues &options, QWidget *parent)
    : BaseDialog(parent), PosNoFontSizeEdit(Edit("PosNoFontSizeEdit")), PosNoDistanceEdit(Edit("PosNoDistanceEdit")),
      PosFrameLineWidthEdit(Edit("PosFrameLineWidthEdit")), PosNoFrameModeComboBox(new QComboBox),
      PosFrameWidthEdit(Edit("PosFrameWidthEdit")), PosFrameHeightEdit(Edit("PosFrameHeightEdit")),
      PosFrameDistanceEdit(Edit("PosFrameDistanceEdit")), LabelPartsListDir(new QLabel),
      ChangePartsListDirButton(new QPushButton(QStringLiteral(">>"))),
      PDFDisplayQualityTrackBar(new QSlider(Qt::Horizontal)), OLFontSizeComboBox(new QComboBox),
      OLColWidthNoEdit(Edit("OLColWidthNoEdit")), OLColWidthPosNoEdit(Edit("OLColWidthPosNoEdit")),
      OLColWidthObjectNameEdit(Edit("OLColWidthObjectNameEdit")), m_options(options), m_tabs(new QTabWidget)
{
    setObjectName(QStringLiteral("ProgramPropDlg"));
    PosNoFrameModeComboBox->setObjectName(QStringLiteral("PosNoFrameModeComboBox"));
    // Three empty entries hold the places, because Translate only sets the text of entries that
    // exist. The position of an entry, 0 to 2, is the stored frame mode.
    PosNoFrameModeComboBox->addItems({QString(), QString(), QString()});
    PosNoFrameModeComboBox->setMaximumWidth(200);
    OLFontSizeComboBox->setMaximumWidth(90);
    LabelPartsListDir->setObjectName(QStringLiteral("LabelPartsListDir"));
    LabelPartsListDir->setMinimumWidth(280);
    ChangePartsListDirButton->setObjectName(QStringLiteral("ChangePartsListDirButton"));
    ChangePartsListDirButton->setMaximumWidth(40);
    PDFDisplayQualityTrackBar->setObjectName(QStringLiteral("PDFDisplayQualityTrackBar"));
    PDFDisplayQualityTrackBar->setRange(0, 100);
    OLFontSizeComboBox->setObjectName(QStringLiteral("OLFontSizeComboBox"));
    // Position 0 stands for size 10 and position 5 for size 15. Loading and storing convert with
    // this offset of 10, so changing the range means changing both.
    for (int size = 10; size <= 15; ++size)
        OLFontSizeComboBox->addItem(QString::number(size));
    // The loop variable is a reference to the array element; a plain pointer would leave the array
    // filled with nulls.
    for (QLabel *&label : m_labels)
        label = new QLabel;

    auto *partLists = new QWidget;
    partLists->setObjectName(QStringLiteral("PDFTabSheet"));
    auto *pl = new QFormLayout(partLists);
    // The first label has no field beside it: it spans its row as the bold heading of the tab.
    QFont bold = m_labels[0]->font();
    bold.setBold(true);
    m_labels[0]->setFont(bold);
    pl->addRow(m_labels[0]);
    pl->addRow(m_labels[1], PosNoFontSizeEdit);
    pl->addRow(m_labels[2], PosNoDistanceEdit);
    pl->addRow(m_labels[3], PosFrameLineWidthEdit);
    pl->addRow(m_labels[4], PosNoFrameModeComboBox);
    pl->addRow(m_labels[5], PosFrameWidthEdit);
    pl->addRow(m_labels[6], PosFrameHeightEdit);
    pl->addRow(m_labels[7], PosFrameDistanceEdit);
    auto *folder = new QHBoxLayout;
    folder->addWidget(LabelPartsListDir, 1);
    folder->addWidget(ChangePartsListDirButton);
    pl->addRow(m_labels[8], folder);
    m_tabs->addTab(partLists, QString());

    auto *display = new QWidget;
    display->setObjectName(QStringLiteral("DisplayTabSheet"));
    auto *dl = new QFormLayout(display);
    // Labels 9 and 10 stand at the two ends of the slider and label 11 is the caption of the row,
    // which is why their text numbers do not run in sequence in Translate.
    auto *quality = new QHBoxLayout;
    quality->addWidget(m_labels[9]);
    quality->addWidget(PDFDisplayQualityTrackBar, 1);
    quality->addWidget(m_labels[10]);
    dl->addRow(m_labels[11], quality);
    dl->addRow(m_labels[12], OLFontSizeComboBox);
    dl->addRow(m_labels[13], OLColWidthNoEdit);
    dl->addRow(m_labels[14], OLColWidthPosNoEdit);
    dl->addRow(m_labels[15], OLColWidthObjectNameEdit);
    m_tabs->addTab(display, QString());

    auto *layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    connect(ChangePartsListDirButton, &QPushButton::clicked, this, [this] { ChangePartsListDirButtonClick(); });
    // Fills the texts for the first time. The registration follows only now, when every widget
    // that Translate touches exists.
    Translate();
    m_translation = std::make_unique<TranslationStepRegistration>(LanguagePropertyDialog(),
                                                                  TranslationSlot::ProgramPropDlg,
                                                                  [this] { Translate(); });
}

// Defined here because the header only declares TranslationStepRegistration, and the unique_ptr
// needs the complete type to delete it.
TProgramPropDlg::~TProgramPropDlg() = default;

void TProgramPropDlg::Translate()
{
    setWindowTitle(T(88710));
    OKButton->setText(T(88735));
    CancelButton->setText(T(88732));
    const int modes[] = {88717, 88718, 88719};
    // Replacing the text of an entry keeps the current selection, so a change of language does not
    // alter the chosen mode.
    for (int i = 0; i < 3; ++i)
        PosNoFrameModeComboBox->setItemText(i, T(modes[i]));
    // One number for each of the 16 labels, in the order of m_labels. A label added to the layout
    // needs its number at the same position and a larger array in the header.
    const int labels[] = {88712, 88713, 88714, 88715, 88716, 88720, 88721, 88722,
                          88723, 88726, 88727, 88725, 88728, 88729, 88730, 88731};
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(T(labels[i]));
    m_tabs->setTabText(0, T(88711));
    m_tabs->setTabText(1, T(88724));
}

void TProgramPropDlg::LoadFromOptions()
{
    const TLengthUnit unit = CurrentLengthUnit();
    const TPDFOptions &o = m_options.PdfOptions;
    // The slider limits the value to its range of 0 to 100, so a larger stored value shows as 100
    // and is stored as 100 on OK.
    PDFDisplayQualityTrackBar->setValue(o.DISPALYQUALITY);
    // A stored 12 selects position 2. A value outside the list goes to the nearest end: 8 gives
    // -2, then 0, and so shows size 10.
    OLFontSizeComboBox->setCurrentIndex(std::clamp(int(o.OLFONTSIZE) - 10, 0, 5));
    // Only elements 1, 2 and 4 have a field in this dialog; element 3 is neither shown nor
    // changed.
    OLColWidthNoEdit->setText(QString::number(o.OLCOLWIDTH[1]));
    OLColWidthPosNoEdit->setText(QString::number(o.OLCOLWIDTH[2]));
    OLColWidthObjectNameEdit->setText(QString::number(o.OLCOLWIDTH[4]));
    PosNoDistanceEdit->setText(LengthText(o.POSNODISTANCE, unit));
    PosNoFontSizeEdit->setText(LengthText(o.POSNOFONTSIZE, unit));
    // A mode above 2 shows as the last entry, so the box always has a selection that can be
    // stored.
    PosNoFrameModeComboBox->setCurrentIndex(std::clamp(int(o.POSNOFRAMEMODE), 0, 2));
    PosFrameLineWidthEdit->setText(LengthText(o.POSNOFRAMELINEWIDTH, unit));
    PosFrameWidthEdit->setText(LengthText(o.POSNOFRAMEWIDTH, unit));
    PosFrameHeightEdit->setText(LengthText(o.POSNOFRAMEHEIGHT, unit));
    PosFrameDistanceEdit->setText(LengthText(o.POSNOFRAMEDISTANCE, unit));
    LabelPartsListDir->setText(m_options.DirPartsList);
}

bool TProgramPropDlg::StoreToOptions()
{
    // The texts were written in the unit in use when the dialog was loaded. It must still be the
    // same here, or the numbers would be read in another measure.
    const TLengthUnit unit = CurrentLengthUnit();
    bool ok = true;
    // Every field is read before anything is stored.
    const auto read = [&](QLineEdit *edit, const QString &caption, bool length) -> std::int32_t {
        // After the first bad field the remaining calls return at once, so one message appears and
        // the focus stays on that field.
        if (!ok)
            return 0;
        // Lengths are converted from the unit on display, while the column widths are plain whole
        // numbers.
        const std::optional<std::int32_t> v =
            length ? LengthFromText(edit->text(), unit) : WholeFromText(edit->text());
        if (!v) {
            ok = false;
            QString text = T(88733);
            // The message names both the text as typed and the caption of its field.
            text.replace(QLatin1String("%1"), edit->text()).replace(QLatin1String("%2"), caption);
            ShowError(text, windowTitle());
            edit->setFocus();
            edit->selectAll();
            return 0;
        }
        return *v;
    };
    // The order of these calls decides which of several bad entries is reported: the column widths
    // come before the lengths.
    const std::int32_t colNo = read(OLColWidthNoEdit, T(88729), false);
    const std::int32_t colPos = read(OLColWidthPosNoEdit, T(88730), false);
    const std::int32_t colName = read(OLColWidthObjectNameEdit, T(88731), false);
    const std::int32_t distance = read(PosNoDistanceEdit, T(88714), true);
    const std::int32_t fontSize = read(PosNoFontSizeEdit, T(88713), true);
    const std::int32_t lineWidth = read(PosFrameLineWidthEdit, T(88715), true);
    const std::int32_t frameWidth = read(PosFrameWidthEdit, T(88720), true);
    const std::int32_t frameHeight = read(PosFrameHeightEdit, T(88721), true);
    const std::int32_t frameDistance = read(PosFrameDistanceEdit, T(88722), true);
    // A zero returned for a bad field never reaches the options, since the function leaves here
    // and the dialog stays open.
    if (!ok)
        return false;
    TPDFOptions &o = m_options.PdfOptions;
    o.DISPALYQUALITY = std::uint8_t(PDFDisplayQualityTrackBar->value());
    // Turns the position back into a size: position 2 gives 12.
    o.OLFONTSIZE = std::uint8_t(OLFontSizeComboBox->currentIndex() + 10);
    o.OLCOLWIDTH[1] = colNo;
    o.OLCOLWIDTH[2] = colPos;
    o.OLCOLWIDTH[4] = colName;
    o.POSNODISTANCE = distance;
    o.POSNOFONTSIZE = fontSize;
    o.POSNOFRAMEMODE = std::uint8_t(PosNoFrameModeComboBox->currentIndex());
    o.POSNOFRAMELINEWIDTH = lineWidth;
    o.POSNOFRAMEWIDTH = frameWidth;
    o.POSNOFRAMEHEIGHT = frameHeight;
    o.POSNOFRAMEDISTANCE = frameDistance;
    m_options.DirPartsList = LabelPartsListDir->text();
    return true;
}

void TProgramPropDlg::ChangePartsListDirButtonClick()
{
    // Starts in the folder now shown; an empty answer means the choice was cancelled and keeps it.
    // Only the label changes here, so cancelling the dialog afterwards drops the new folder.
    const QString folder = QFileDialog::getExistingDirectory(this, T(88734), LabelPartsListDir->text());
    if (!folder.isEmpty())
        LabelPartsListDir->setText(folder);
}

bool TProgramPropDlg::Execute() { return exec() == QDialog::Accepted; }

} // namespace lx
