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
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setMaximumWidth(90);
    return edit;
}

} // namespace

TProgramPropDlg::TProgramPropDlg(TProgramOptionValues &options, QWidget *parent)
    : BaseDialog(parent), PosNoFontSizeEdit(Edit("PosNoFontSizeEdit")), PosNoDistanceEdit(Edit("PosNoDistanceEdit")),
      PosFrameLineWidthEdit(Edit("PosFrameLineWidthEdit")), PosNoFrameModeComboBox(new QComboBox),
      PosFrameWidthEdit(Edit("PosFrameWidthEdit")), PosFrameHeightEdit(Edit("PosFrameHeightEdit")),
      PosFrameDistanceEdit(Edit("PosFrameDistanceEdit")), LabelPartsListDir(new QLabel),
      ChangePartsListDirButton(new QPushButton(QStringLiteral(">>"))),
      PDFDisplayQualityTrackBar(new QSlider(Qt::Horizontal)), OLFontSizeComboBox(new QComboBox),
      OLColWidthNoEdit(Edit("OLColWidthNoEdit")), OLColWidthPosNoEdit(Edit("OLColWidthPosNoEdit")),
      OLColWidthObjectNameEdit(Edit("OLColWidthObjectNameEdit")), m_options(options)
{
    setObjectName(QStringLiteral("ProgramPropDlg"));
    setWindowTitle(T(88710));
    OKButton->setText(T(88735));
    CancelButton->setText(T(88732));
    PosNoFrameModeComboBox->setObjectName(QStringLiteral("PosNoFrameModeComboBox"));
    PosNoFrameModeComboBox->addItems({T(88717), T(88718), T(88719)});
    PosNoFrameModeComboBox->setMaximumWidth(200);
    OLFontSizeComboBox->setMaximumWidth(90);
    LabelPartsListDir->setObjectName(QStringLiteral("LabelPartsListDir"));
    LabelPartsListDir->setMinimumWidth(280);
    ChangePartsListDirButton->setObjectName(QStringLiteral("ChangePartsListDirButton"));
    ChangePartsListDirButton->setMaximumWidth(40);
    PDFDisplayQualityTrackBar->setObjectName(QStringLiteral("PDFDisplayQualityTrackBar"));
    PDFDisplayQualityTrackBar->setRange(0, 100);
    OLFontSizeComboBox->setObjectName(QStringLiteral("OLFontSizeComboBox"));
    for (int size = 10; size <= 15; ++size)
        OLFontSizeComboBox->addItem(QString::number(size));

    auto *tabs = new QTabWidget;
    auto *partLists = new QWidget;
    partLists->setObjectName(QStringLiteral("PDFTabSheet"));
    auto *pl = new QFormLayout(partLists);
    auto *heading = new QLabel(T(88712));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    pl->addRow(heading);
    pl->addRow(T(88713), PosNoFontSizeEdit);
    pl->addRow(T(88714), PosNoDistanceEdit);
    pl->addRow(T(88715), PosFrameLineWidthEdit);
    pl->addRow(T(88716), PosNoFrameModeComboBox);
    pl->addRow(T(88720), PosFrameWidthEdit);
    pl->addRow(T(88721), PosFrameHeightEdit);
    pl->addRow(T(88722), PosFrameDistanceEdit);
    auto *folder = new QHBoxLayout;
    folder->addWidget(LabelPartsListDir, 1);
    folder->addWidget(ChangePartsListDirButton);
    pl->addRow(T(88723), folder);
    tabs->addTab(partLists, T(88711));

    auto *display = new QWidget;
    display->setObjectName(QStringLiteral("DisplayTabSheet"));
    auto *dl = new QFormLayout(display);
    auto *quality = new QHBoxLayout;
    quality->addWidget(new QLabel(T(88726)));
    quality->addWidget(PDFDisplayQualityTrackBar, 1);
    quality->addWidget(new QLabel(T(88727)));
    dl->addRow(T(88725), quality);
    dl->addRow(T(88728), OLFontSizeComboBox);
    dl->addRow(T(88729), OLColWidthNoEdit);
    dl->addRow(T(88730), OLColWidthPosNoEdit);
    dl->addRow(T(88731), OLColWidthObjectNameEdit);
    tabs->addTab(display, T(88724));

    auto *layout = new QVBoxLayout(contentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    connect(ChangePartsListDirButton, &QPushButton::clicked, this, [this] { ChangePartsListDirButtonClick(); });
}

void TProgramPropDlg::LoadFromOptions()
{
    const TLengthUnit unit = CurrentLengthUnit();
    const TPDFOptions &o = m_options.PdfOptions;
    PDFDisplayQualityTrackBar->setValue(o.DISPALYQUALITY);
    OLFontSizeComboBox->setCurrentIndex(std::clamp(int(o.OLFONTSIZE) - 10, 0, 5));
    OLColWidthNoEdit->setText(QString::number(o.OLCOLWIDTH[1]));
    OLColWidthPosNoEdit->setText(QString::number(o.OLCOLWIDTH[2]));
    OLColWidthObjectNameEdit->setText(QString::number(o.OLCOLWIDTH[4]));
    PosNoDistanceEdit->setText(LengthText(o.POSNODISTANCE, unit));
    PosNoFontSizeEdit->setText(LengthText(o.POSNOFONTSIZE, unit));
    PosNoFrameModeComboBox->setCurrentIndex(std::clamp(int(o.POSNOFRAMEMODE), 0, 2));
    PosFrameLineWidthEdit->setText(LengthText(o.POSNOFRAMELINEWIDTH, unit));
    PosFrameWidthEdit->setText(LengthText(o.POSNOFRAMEWIDTH, unit));
    PosFrameHeightEdit->setText(LengthText(o.POSNOFRAMEHEIGHT, unit));
    PosFrameDistanceEdit->setText(LengthText(o.POSNOFRAMEDISTANCE, unit));
    LabelPartsListDir->setText(m_options.DirPartsList);
}

bool TProgramPropDlg::StoreToOptions()
{
    const TLengthUnit unit = CurrentLengthUnit();
    bool ok = true;
    // Every field is read before anything is stored.
    const auto read = [&](QLineEdit *edit, const QString &caption, bool length) -> std::int32_t {
        if (!ok)
            return 0;
        const std::optional<std::int32_t> v =
            length ? LengthFromText(edit->text(), unit) : WholeFromText(edit->text());
        if (!v) {
            ok = false;
            QString text = T(88733);
            text.replace(QLatin1String("%1"), edit->text()).replace(QLatin1String("%2"), caption);
            ShowError(text, windowTitle());
            edit->setFocus();
            edit->selectAll();
            return 0;
        }
        return *v;
    };
    const std::int32_t colNo = read(OLColWidthNoEdit, T(88729), false);
    const std::int32_t colPos = read(OLColWidthPosNoEdit, T(88730), false);
    const std::int32_t colName = read(OLColWidthObjectNameEdit, T(88731), false);
    const std::int32_t distance = read(PosNoDistanceEdit, T(88714), true);
    const std::int32_t fontSize = read(PosNoFontSizeEdit, T(88713), true);
    const std::int32_t lineWidth = read(PosFrameLineWidthEdit, T(88715), true);
    const std::int32_t frameWidth = read(PosFrameWidthEdit, T(88720), true);
    const std::int32_t frameHeight = read(PosFrameHeightEdit, T(88721), true);
    const std::int32_t frameDistance = read(PosFrameDistanceEdit, T(88722), true);
    if (!ok)
        return false;
    TPDFOptions &o = m_options.PdfOptions;
    o.DISPALYQUALITY = std::uint8_t(PDFDisplayQualityTrackBar->value());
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
    const QString folder = QFileDialog::getExistingDirectory(this, T(88734), LabelPartsListDir->text());
    if (!folder.isEmpty())
        LabelPartsListDir->setText(folder);
}

bool TProgramPropDlg::Execute() { return exec() == QDialog::Accepted; }

} // namespace lx
