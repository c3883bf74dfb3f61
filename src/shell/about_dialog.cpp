/*
 * Builds the about box in code: three stacked pages, of which one is seen, above a bottom row
 * shared by them all. The constructor makes and arranges the widgets with German start texts. Fill
 * then sets what depends on the running program: device pictures, reseller region and logo,
 * version and driver table. Execute shows the box only when Fill succeeds. The page is chosen
 * separately through SelectEditionPage, and until that is called OEM1 stays in front.
 */
#include "shell/about_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/notifier.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "shell/edition.h"
#include "shell/oem_branding.h"
#include "shell/shell_state.h"

namespace lx {

namespace {

// A small device picture drawn in code: a box with the device's initials.
QPixmap DevicePicture(const QString &initials, const QColor &colour)
{
    QPixmap pixmap(56, 40);
    // A new QPixmap holds undefined pixels, so it is cleared first; transparent, to let the
    // dialog's background show around the rounded corners.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(140), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(2, 6, 52, 30), 5, 5);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(14);
    p.setFont(font);
    // Uses the same rectangle as the box, so the initials stay centred in it; change both
    // together.
    p.drawText(QRectF(2, 6, 52, 30), Qt::AlignCenter, initials);
    return pixmap;
}

// Hands back the label it was given, so that naming fits into the constructor's initializer list,
// where the const pointers must get their value.
QLabel *Named(QLabel *label, const char *name)
{
    label->setObjectName(QLatin1String(name));
    return label;
}

// One row of the driver table, its cells in column order. The strings are UTF-8 and are decoded in
// Fill.
struct DriverRow {
    const char *cells[4];
};

// The three rows are counted by hand in two other places: the grid is made with 3 rows and Fill
// loops to 3. Change all of them together, since a shorter table would be read past its end.
constexpr DriverRow kDrivers[] = {
    {{"CAB", "5.3.03 (Build 7326)", "07/25/2019",
      "Windows Drivers for CAB (Vista/7/8/8.1/10 & Server 2008/2008 R2/2012/2012 R2/2016/2019)"}},
    {{"CAB", "1.2.1.20", "04/23/2023", "Windows 10, 11 & Server 2016, 2019, 2022 - 64Bit"}},
    {{"KVLD", "2.6.6.1 (Build 1244)", "03/01/2023", "Windows 7-11 & Server 2012 R2/2022"}},
};

// Makes a page whose texts never change afterwards: its labels are not kept, so neither Fill nor
// Translate reaches them. The title is 1.6 times the default size, so 10 points become 16.
QWidget *FixedPage(const char *name, const QString &product, const QString &version, const QStringList &lines)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(product);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(version));
    for (const QString &line : lines)
        layout->addWidget(new QLabel(line));
    layout->addStretch();
    return page;
}

} // namespace

// The translation registration comes last in the list because its callback uses the store and the
// widget pointers, which must be set by then. The widgets start without a parent; the layouts and
// the stack below take them over, and the dialog deletes them with itself.
TAboutDlg::TAboutDlg(TLanguagePropertyDialog &store, QWidget *parent)
    : QDialog(parent)
    , OEMPageControl(new QStackedWidget)
    , OEM0(FixedPage("OEM0", QStringLiteral("BRAKMEL LABEL 3.0"), QStringLiteral("Version 3.0"),
                     {QStringLiteral("Brakmel Graviersysteme"), QStringLiteral("Schilder, Etiketten und Gravuren")}))
    , OEM1(new QWidget)
    , OEM2(FixedPage("OEM2", QStringLiteral("Ludex - Velmora"), QStringLiteral("Version ") + ProgramVersionText,
                     {QStringLiteral("Velmora Kennzeichnungssysteme"), QStringLiteral("in Partnerschaft mit Ludex")}))
    , Label1(Named(new QLabel(QStringLiteral("LUDEX")), "Label1"))
    , Label3(Named(new QLabel(QStringLiteral("Version")), "Label3"))
    , PrinterImage(Named(new QLabel, "PrinterImage"))
    , EngraverImage(Named(new QLabel, "EngraverImage"))
    , LaserImage(Named(new QLabel, "LaserImage"))
    , PagePrinterImage(Named(new QLabel, "PagePrinterImage"))
    , Rights(Named(new QLabel(QStringLiteral("Geprüfte Druckertreiber")), "Rights"))
    , ValPrinterDriverLabel(Named(new QLabel(QStringLiteral("Geprüfte Druckertreiber")), "ValPrinterDriverLabel"))
    , PrinterDriverStringGrid(new QTableWidget(3, 4))
    , RegionLabel(Named(new QLabel, "RegionLabel"))
    , OEMImage(Named(new QLabel, "OEMImage"))
    , CloseButton(new QPushButton(QStringLiteral("&Schließen")))
    , m_store(store)
    , m_translation(store, TranslationSlot::AboutDlg, [this] { Translate(); })
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(QStringLiteral("Info"));
    OEMPageControl->setObjectName(QStringLiteral("OEMPageControl"));
    OEM1->setObjectName(QStringLiteral("OEM1"));
    PrinterDriverStringGrid->setObjectName(QStringLiteral("PrinterDriverStringGrid"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));

    PrinterImage->setPixmap(DevicePicture(QStringLiteral("ETI"), QColor(40, 110, 180)));
    EngraverImage->setPixmap(DevicePicture(QStringLiteral("GRV"), QColor(150, 90, 40)));
    LaserImage->setPixmap(DevicePicture(QStringLiteral("LAS"), QColor(190, 40, 40)));
    PagePrinterImage->setPixmap(DevicePicture(QStringLiteral("A4"), QColor(60, 140, 80)));

    QFont titleFont = Label1->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    Label1->setFont(titleFont);

    // The grid is for reading only: no row numbers, no editing and no selection.
    PrinterDriverStringGrid->verticalHeader()->hide();
    PrinterDriverStringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PrinterDriverStringGrid->setSelectionMode(QAbstractItemView::NoSelection);
    PrinterDriverStringGrid->setMinimumHeight(120);

    // A hidden label takes no room in the layout, so when Fill hides a device the pictures below
    // it move up.
    auto *pictures = new QVBoxLayout;
    for (QLabel *picture : {PrinterImage, EngraverImage, LaserImage, PagePrinterImage})
        pictures->addWidget(picture);
    pictures->addStretch();
    auto *text = new QVBoxLayout;
    text->addWidget(Label1);
    text->addWidget(Label3);
    text->addWidget(new QLabel(QStringLiteral("Ludex Schildertechnik")));
    text->addWidget(new QLabel(QStringLiteral("Schilder, Etiketten, Gravuren und Markierungen")));
    text->addSpacing(12);
    text->addWidget(ValPrinterDriverLabel);
    text->addWidget(PrinterDriverStringGrid);
    auto *oem1 = new QHBoxLayout(OEM1);
    oem1->addLayout(pictures);
    oem1->addLayout(text, 1);

    // The stack shows the page added first, so OEM1 has to be made current explicitly.
    OEMPageControl->addWidget(OEM0);
    OEMPageControl->addWidget(OEM1);
    OEMPageControl->addWidget(OEM2);
    OEMPageControl->setCurrentWidget(OEM1);

    // Both stay hidden until Fill has found a region and loaded its logo.
    RegionLabel->hide();
    OEMImage->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(OEMImage);
    bottom->addWidget(RegionLabel, 1);
    bottom->addWidget(Rights);
    bottom->addWidget(CloseButton);
    // The bottom row lies outside the stack and so stays visible whichever page is shown.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(OEMPageControl, 1);
    layout->addLayout(bottom);

    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    resize(880, 420);
}

// Selects by widget, not by index, so the order in which the pages were added does not matter.
void TAboutDlg::SelectEditionPage(int edition)
{
    switch (edition) {
    case 0: OEMPageControl->setCurrentWidget(OEM0); break;
    case 1: OEMPageControl->setCurrentWidget(OEM1); break;
    case 2: OEMPageControl->setCurrentWidget(OEM2); break;
    default: break;
    }
}

// May be called again and overwrites what the last call set. When the logo fails it stops midway:
// the device pictures are already updated, while the region line, title and table keep their
// earlier state.
bool TAboutDlg::Fill()
{
    const TAboutDevicePictures devices = AboutDevicePictures(OutputDeviceMask);
    // One printer flag governs two pictures, the label printer's and the page printer's.
    PrinterImage->setVisible(devices.printer);
    PagePrinterImage->setVisible(devices.printer);
    EngraverImage->setVisible(devices.engraver);
    LaserImage->setVisible(devices.laser);

    // The configured program folder wins; without options, or with an empty entry, the folder from
    // ProgramDir is searched.
    const QString folder = ProgramOptions && !ProgramOptions->DirProgram.isEmpty() ? ProgramOptions->DirProgram
                                                                                    : ProgramDir();
    const TOemBranding branding = ReadOemBranding(folder);
    // The region alone decides whether there is branding. If it is empty the logo path is not even
    // read, so a bad path then causes no error.
    if (!branding.region.isEmpty()) {
        QImageReader reader(branding.logoPath);
        const QImage logo = reader.read();
        if (logo.isNull()) {
            ShowError(reader.errorString() + QStringLiteral(": ") + branding.logoPath);
            return false;
        }
        // Set only after the logo was read, so a region line is not shown without its picture.
        RegionLabel->setText(branding.region);
        RegionLabel->show();
        OEMImage->setPixmap(QPixmap::fromImage(logo));
        OEMImage->setToolTip(branding.hint);
        OEMImage->show();
    } else {
        // Needed for repeated calls: an earlier Fill may have shown both.
        RegionLabel->hide();
        OEMImage->hide();
    }

    // In other edition states the labels keep the texts they already have, at first LUDEX and a
    // bare Version.
    if (EditionState == 1) {
        Label1->setText(QStringLiteral("LUDEX PROFESSIONAL"));
        Label3->setText(QStringLiteral("Version ") + ProgramVersionText);
    }

    const int widths[4] = {100, 100, 100, 500};
    for (int c = 0; c < 4; ++c)
        PrinterDriverStringGrid->setColumnWidth(c, widths[c]);
    // The headings are fetched here and not in Translate, so after a language change they follow
    // with the next Fill.
    PrinterDriverStringGrid->setHorizontalHeaderLabels(
        {m_store.GetText(14013), m_store.GetText(14014), m_store.GetText(14015), m_store.GetText(14016)});
    // setItem takes ownership and deletes the item it replaces, so filling again does not pile up
    // items.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            PrinterDriverStringGrid->setItem(r, c, new QTableWidgetItem(QString::fromUtf8(kDrivers[r].cells[c])));
    return true;
}

// exec blocks until the box is closed. As the result is false either way, a caller who must know
// whether the logo loaded has to call Fill.
bool TAboutDlg::Execute()
{
    if (Fill())
        exec();
    return false;
}

// Text 14012 serves both the bottom line and the heading above the driver table.
void TAboutDlg::Translate()
{
    setWindowTitle(m_store.GetText(14001));
    CloseButton->setText(m_store.GetText(14006));
    Rights->setText(m_store.GetText(14012));
    ValPrinterDriverLabel->setText(m_store.GetText(14012));
}

} // namespace lx
