// A new user's road from the settings the program ships, in German and in
// English, through the windows a user clicks: a plate with an engraving
// text (one character of it in TrueType) and a TrueType text, printed and
// plotted as HPGL for a machine set to that dialect; a variable text filled
// from a list of 25 names on a sheet of labels, printed to the PDF printer
// and to a CUPS queue; print and cut as PDF files. The outputs are read
// back by their content. With LUDEX_SHOT_DIR set, every output is kept
// there as a picture to be looked at.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "import/convert_text_dialog.h"
#include "import/hpgl_import.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/print_layout_dialog.h"
#include "pdf/pdf_options_dialog.h"
#include "pdf/pdf_renderer.h"
#include "printers/printer_output_dialog.h"
#include "render/screen_factors.h"
#include "settings/configuration_dialog.h"
#include "settings/machine_property_dialog.h"
#include "settings/program_option.h"
#include "shell/plate_dialog.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"
#include "support/private_cupsd.h"
#include "texts/column_assignment_dialog.h"
#include "texts/extended_text_editor_dialog.h"
#include "texts/text_entry_dialog.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_dialog.h"

namespace lx::test {
namespace {

QString RunProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("(%1 did not finish)").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, as pdftotext reads it.
QStringList PageTexts(const QString &pdf)
{
    QStringList pages = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                            .split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The first page's size in whole points, as pdfinfo reads it ("595 x 842").
QString PageSize(const QString &pdf)
{
    const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(RunProgram(QStringLiteral("pdfinfo"), {pdf}));
    if (!m.hasMatch())
        return QStringLiteral("(no page size)");
    return QStringLiteral("%1 x %2").arg(std::lround(m.captured(1).toDouble())).arg(std::lround(m.captured(2).toDouble()));
}

int Dark(const QImage &image, const QRect &area)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

struct Language {
    const char *name;
    bool german;
};

class NewUserRoad : public ShippedStartTest, public ::testing::WithParamInterface<Language> {
protected:
    static constexpr double dpi = 150;

    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
    }

    // The first start; in German, the seed with German chosen at the start.
    std::unique_ptr<TForm1> FirstStart()
    {
        EXPECT_FALSE(QFile::exists(UserSettingsFile()));
        if (GetParam().german) {
            QFile seed(QDir(programDir).filePath(QStringLiteral("Default/Settings/Ludex.ini")));
            EXPECT_TRUE(seed.open(QIODevice::ReadOnly));
            Write(UserSettingsFile(), seed.readAll() + "\r\n[PROGRAM]\r\nLANGUAGE=2\r\n");
        }
        auto form = Launch();
        if (form) {
            form->resize(1200, 900);
            QCoreApplication::processEvents();
        }
        return form;
    }

    QString DataDir() const { return QDir(root.path()).filePath(QStringLiteral("data")); }

    QStringList Pdfs() const
    {
        QStringList pdfs;
        QDirIterator it(DataDir(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            pdfs << it.next();
        std::sort(pdfs.begin(), pdfs.end());
        return pdfs;
    }
    void RemovePdfs() const
    {
        for (const QString &pdf : Pdfs())
            QFile::remove(pdf);
    }

    QString ShotName(const QString &what) const
    {
        return QStringLiteral("road-%1-%2").arg(QLatin1String(GetParam().name), what);
    }
    void Shot(const QImage &image, const QString &what) const
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty() && QDir().mkpath(dir))
            image.save(QDir(dir).filePath(ShotName(what) + QStringLiteral(".png")));
    }
    void Keep(const QString &file, const QString &what) const
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty() && QDir().mkpath(dir)) {
            const QString to = QDir(dir).filePath(ShotName(what) + u'.' + QFileInfo(file).suffix());
            QFile::remove(to);
            QFile::copy(file, to);
        }
    }

    static TBMObject *Header(std::int32_t group)
    {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Group == group)
                return &CurrentJob->Items(i);
        return nullptr;
    }
    static TBMObject *Character(std::int32_t group, int k)
    {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Group == group && CurrentJob->Items(i).GroupIndex == k
                && CurrentJob->Items(i).Kind == ObjectKind::Character)
                return &CurrentJob->Items(i);
        return nullptr;
    }
    static void Mark(std::int32_t group)
    {
        ObjectSelection->UnmarkAll();
        ObjectSelection->MarkGroup(group);
    }

    // The font toolbar's TrueType button, then a black fill instead of the
    // outline the shipped defaults draw.
    static void MakeTrueType(TForm1 &form, std::int32_t group)
    {
        Mark(group);
        form.RunCommand(QStringLiteral("FontTrueType"));
        TBMObject *h = Header(group);
        ASSERT_TRUE(h);
        ASSERT_EQ(h->FontType, FontKind::TrueType);
        h->UseFillColor = 1;
        h->UseLineColor = 0;
        h->FillColor = 0x000000;
        ObjectSelection->UnmarkAll();
    }

    void ChooseDevice(TForm1 &form, const char *button, std::uint8_t mode)
    {
        auto *b = qobject_cast<QAbstractButton *>(form.Component(QLatin1String(button)));
        ASSERT_TRUE(b) << button;
        b->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(CurrentJob->OutputMode, mode) << button;
    }

    // The printer chosen in the printer settings window of the print panel.
    void ChoosePrinter(TForm1 &form, const QString &name)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseDevice(form, "LabelprinterButton", OutputMode::Printers));
        bool chosen = false;
        OnModal<TLudexPrinterDlg>([&chosen, name](TLudexPrinterDlg *d) {
            const int i = d->PrinterComboBox->findText(name);
            chosen = i >= 0;
            d->PrinterComboBox->setCurrentIndex(i);
            d->OKButton->click();
        });
        form.RunCommand(QStringLiteral("PrinterSetup"));
        ASSERT_TRUE(chosen) << name.toStdString();
        ASSERT_EQ(CurrentJob->PrinterName, name);
    }

    // Labels of w x h mm, typed into the plate window, on a sheet of
    // sheetW x sheetL mm with a border and a gap between the labels, typed
    // into the material and layout window the plate window's OK opens.
    void LabelSheet(TForm1 &form, int w, int h, int sheetW, int sheetL, int border, int gap)
    {
        const auto mm = [](int v) { return QString::number(v); };
        bool plate = false, sheet = false;
        const auto layoutStep = [&](TPrinterLayoutDef *d) {
            d->MaterialWidthEdit->setText(mm(sheetW));
            d->MaterialLengthEdit->setText(mm(sheetL));
            for (QLineEdit *e : {d->BorderLeftEdit, d->BorderTopEdit, d->BorderRightEdit, d->BorderBottomEdit})
                e->setText(mm(border));
            d->RowDistanceEdit->setText(mm(gap));
            d->ColDistanceEdit->setText(mm(gap));
            d->OKButton->click();
            sheet = true;
        };
        OnModal<TPlateDialog>([&](TPlateDialog *d) {
            d->BreiteEdit->setText(mm(w));
            d->HoeheEdit->setText(mm(h));
            OnModal<TPrinterLayoutDef>(layoutStep);
            d->OKButton->click();
            plate = true;
        });
        form.RunCommand(QStringLiteral("PlateSettings"));
        ASSERT_TRUE(plate && sheet);
        ASSERT_EQ(CurrentJob->Plate().Width, w * 100);
        ASSERT_EQ(CurrentJob->Plate().Height, h * 100);
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        ASSERT_EQ(l.MaterialWidth, sheetW * 100);
        ASSERT_EQ(l.MaterialLength, sheetL * 100);
        ASSERT_EQ(l.BorderLeft, border * 100);
        ASSERT_EQ(l.RowDistance, gap * 100);
    }

    // Where a rectangle of the plate lies on a page with one plate.
    static QRect OnPage(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        const auto px = [](std::int32_t model) { return int(model / 100.0 / 25.4 * dpi); };
        return QRect(QPoint(px(left + l.BorderLeft), px(top + l.BorderTop)),
                     QPoint(px(right + l.BorderLeft), px(bottom + l.BorderTop)));
    }
    static QRect OnPage(const TBMObject &o) { return OnPage(o.XL, o.YL, o.XR, o.YR); }
};

// The pen-down moves of an HPGL plot as model lines (0.01 mm, y down).
struct Plot {
    std::vector<QLineF> lines;
    QRectF bounds;
    int inside(const QRectF &r) const
    {
        int n = 0;
        for (const QLineF &l : lines)
            n += r.contains(l.p1()) || r.contains(l.p2());
        return n;
    }
};

Plot ReadPlot(const QByteArray &bytes)
{
    Plot plot;
    TBMObject defaults;
    THpglImportSettings settings; // 1/1016 inch a plotter unit
    const THpglImport read = ReadHpglPlot(bytes, defaults, settings);
    for (const auto &o : read.Objects) {
        if (o->Kind != ObjectKind::Polyline)
            continue;
        for (std::size_t i = 1; i < o->Points.size(); ++i) {
            const QLineF l(o->Points[i - 1].X, o->Points[i - 1].Y, o->Points[i].X, o->Points[i].Y);
            plot.lines.push_back(l);
            plot.bounds |= QRectF(l.p1(), l.p2()).normalized().adjusted(-1, -1, 1, 1);
        }
    }
    return plot;
}

// The plot drawn on a white picture of the plate at dpi.
QImage DrawPlot(const Plot &plot, std::int32_t width, std::int32_t height, double dpi)
{
    const double f = dpi / 2540.0;
    QImage image(int(width * f) + 1, int(height * f) + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(f, f);
    p.setPen(QPen(Qt::black, 1.5 / f));
    for (const QLineF &l : plot.lines)
        p.drawLine(l);
    p.setPen(QPen(Qt::blue, 1 / f));
    p.drawRect(QRectF(0, 0, width, height));
    return image;
}

// (a) and (d): a plate with an engraving text, one character of it set to
// TrueType in the extended text editor, and a TrueType text; printed on the
// PDF printer and plotted as HPGL into a file for the shipped machine set to
// that dialect in the configuration.
TEST_P(NewUserRoad, APlateWithEngravingAndTrueTypeTextsPrintsAndPlotsAsHpgl)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    const TBMObject &plate = CurrentJob->Plate();
    const std::int32_t plateW = plate.Width, plateH = plate.Height;
    ASSERT_GT(plateW, 8000);
    ASSERT_GT(plateH, 5000);

    const std::int32_t engraving = TextToolOnPlate(*form, QRect(QPoint(500, 500), QPoint(6500, 2300)), QStringLiteral("Ludex"));
    ASSERT_GT(engraving, 0);
    ASSERT_EQ(Header(engraving)->FontType, FontKind::Engraving) << "the shipped default font";
    Mark(engraving);
    QString face;
    OnModal<TExtendedTextEditWin>([&face](TExtendedTextEditWin *w) {
        QTest::mouseClick(w->LetterDrawGrid, Qt::LeftButton, {}, QPoint(TLetterDrawGrid::CellSize + 25, 25));
        w->TrueTypeSpeedButton->click();
        const int i = w->FontComboBox->findText(QStringLiteral("DejaVu Serif"));
        w->FontComboBox->setCurrentIndex(std::max(i, 0));
        emit w->FontComboBox->activated(w->FontComboBox->currentIndex());
        face = w->FontComboBox->currentText();
        w->OKButton->click();
    });
    form->RunCommand(QStringLiteral("ExtendedTextEditor"));
    ASSERT_TRUE(Character(engraving, 2));
    ASSERT_EQ(Character(engraving, 2)->TrueType, 1) << "the second character is TrueType";

    const QString ttText = GetParam().german ? QStringLiteral("Büro 12") : QStringLiteral("Office 12");
    const std::int32_t trueType = TextToolOnPlate(*form, QRect(QPoint(500, 3000), QPoint(8000, 5000)), ttText);
    ASSERT_GT(trueType, 0);
    ASSERT_NO_FATAL_FAILURE(MakeTrueType(*form, trueType));
    const QString ttFamily = Header(trueType)->FontName;
    ObjectSelection->UnmarkAll();
    Shot(SurfaceImage(*form), QStringLiteral("plate-surface"));

    // The PDF printer: the TrueType text is text in its embedded font, every
    // character of the engraving text is on the page.
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(*form, QString::fromLatin1(PdfPrinterName)));
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    const QStringList pdfs = Pdfs();
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(u' ').toStdString();
    Keep(pdfs.first(), QStringLiteral("plate"));
    const QImage page = RenderPdfPage(pdfs.first(), 1, dpi);
    ASSERT_FALSE(page.isNull());
    Shot(page, QStringLiteral("plate-pdf"));
    EXPECT_TRUE(PageTexts(pdfs.first()).join(u' ').contains(ttText)) << PageTexts(pdfs.first()).join(u'|').toStdString();
    const QString fonts = RunProgram(QStringLiteral("pdffonts"), {pdfs.first()});
    EXPECT_TRUE(fonts.contains(QString(ttFamily).remove(u' '))) << ttFamily.toStdString() << "\n" << fonts.toStdString();
    for (int k = 1; k <= 5; ++k) {
        const TBMObject *c = Character(engraving, k);
        ASSERT_TRUE(c) << k;
        EXPECT_GT(Dark(page, OnPage(*c)), 40) << "character " << k << " of the engraving text";
    }
    EXPECT_GT(Dark(page, OnPage(*Header(trueType))), 200) << "the TrueType text";

    // The shipped machine set to HPGL and to writing into a file, in the
    // configuration's machine window.
    bool set = false;
    OnModal<TPrgConfigDialog>([&set](TPrgConfigDialog *config) {
        OnModal<TMachinePropertyDialog>([&set](TMachinePropertyDialog *machine) {
            machine->ProtocolComboBox->setCurrentIndex(ProtocolItemOfType(1));
            machine->SendToFileCheckBox->setChecked(true);
            machine->OKButton->click();
            set = true;
        });
        config->OpenNode(2);
        config->OKButton->click();
    });
    form->RunCommand(QStringLiteral("Configuration"));
    ASSERT_TRUE(set);
    ASSERT_EQ(ProgramOptions->MachineList.at(0).ProtocolType, 1);

    ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "EngraverButton", OutputMode::Engraving));
    const QString plotFile = QDir(root.path()).filePath(QStringLiteral("plate.plt"));
    fileDialogs.choose(plotFile);
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    QFile file(plotFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the plot file is written";
    const QByteArray bytes = file.readAll();
    Keep(plotFile, QStringLiteral("plate"));
    EXPECT_TRUE(bytes.startsWith("IN;")) << bytes.left(40).toStdString();
    const Plot plot = ReadPlot(bytes);
    ASSERT_FALSE(plot.lines.empty());
    const QImage drawn = DrawPlot(plot, plateW, plateH, dpi);
    Shot(drawn, QStringLiteral("plate-hpgl"));
    EXPECT_TRUE(QRectF(-1, -1, plateW + 2, plateH + 2).contains(plot.bounds))
        << "the plot stays on the plate: " << plot.bounds.left() << "," << plot.bounds.top() << " "
        << plot.bounds.right() << "," << plot.bounds.bottom();
    for (int k = 1; k <= 5; ++k) {
        const TBMObject *c = Character(engraving, k);
        EXPECT_GE(plot.inside(QRectF(QPointF(c->XL, c->YL), QPointF(c->XR, c->YR))), 2)
            << "character " << k << " of the engraving text is plotted";
    }
    const TBMObject *tt = Header(trueType);
    EXPECT_GT(plot.inside(QRectF(QPointF(tt->XL, tt->YL), QPointF(tt->XR, tt->YR))), 50)
        << "the TrueType text is plotted along its outlines";
}

// The names of the text list: 25 rows, with the language's umlauts.
QStringList ListNames(bool german)
{
    QStringList names;
    for (int r = 1; r <= 25; ++r)
        names << (german ? QStringLiteral("Büro %1") : QStringLiteral("Room %1")).arg(r, 2, 10, QChar(u'0'));
    return names;
}

// The names found on each page, in page order.
QList<QStringList> NamesOnPages(const QStringList &pages, const QStringList &names)
{
    QList<QStringList> found;
    for (const QString &page : pages) {
        QStringList onPage;
        for (const QString &n : names)
            if (page.contains(n))
                onPage << n;
        found << onPage;
    }
    return found;
}

// (b): a variable text filled from a list of 25 names imported from a
// file, on a sheet of 3 x 8 labels: printed to the PDF printer and to a
// queue of a CUPS scheduler, every name once, 24 on the first sheet.
TEST_P(NewUserRoad, TwentyFiveNamesOfATextListPrintOnLabelSheetsToPdfAndCups)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    ASSERT_NO_FATAL_FAILURE(LabelSheet(*form, 70, 37, 210, 297, 0, 0));
    const std::int32_t group = VariableTextToolOnPlate(*form, QRect(QPoint(300, 500), QPoint(6500, 2500)),
                                                QStringLiteral("Name"));
    ASSERT_GT(group, 0);
    ASSERT_NO_FATAL_FAILURE(MakeTrueType(*form, group));

    const QStringList names = ListNames(GetParam().german);
    const QString csv = QDir(root.path()).filePath(QStringLiteral("names.csv"));
    Write(csv, names.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    fileDialogs.choose(csv);
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("ImportTextList"));
    ASSERT_EQ(TextList().Cell(1, 1), names.first());
    ASSERT_EQ(TextList().Cell(1, 25), names.last());

    Mark(group);
    bool assigned = false;
    OnModal<TSelectLayoutOrder>([&assigned](TSelectLayoutOrder *d) {
        d->UseColsEdit->setText(QStringLiteral("1"));
        d->OKButton->click();
        assigned = true;
    });
    form->RunCommand(QStringLiteral("LayoutOrder"));
    ASSERT_TRUE(assigned);
    ObjectSelection->UnmarkAll();
    Shot(form->grab().toImage(), QStringLiteral("labels-window"));

    // The PDF printer: two sheets, 24 names and one.
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(*form, QString::fromLatin1(PdfPrinterName)));
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    ASSERT_EQ(Pdfs().size(), 1) << Pdfs().join(u' ').toStdString();
    const QString pdf = Pdfs().first();
    Keep(pdf, QStringLiteral("labels-pdf-printer"));
    for (int p = 1; p <= 2; ++p)
        Shot(RenderPdfPage(pdf, p, 100), QStringLiteral("labels-pdf-printer-page%1").arg(p));
    EXPECT_EQ(PageSize(pdf), QStringLiteral("595 x 842")) << "the A4 sheet";
    const QList<QStringList> onPages = NamesOnPages(PageTexts(pdf), names);
    ASSERT_EQ(onPages.size(), 2);
    EXPECT_EQ(onPages[0], names.mid(0, 24));
    EXPECT_EQ(onPages[1], names.mid(24));

    // A queue of the user's CUPS.
    if (PrivateCupsd::CupsdProgram().isEmpty())
        GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    PrivateCupsd cupsd;
    QString error;
    ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
    const QString queueFile = cupsd.AddRawQueue(QStringLiteral("labels"), &error);
    ASSERT_FALSE(queueFile.isEmpty()) << error.toStdString();
    printers.names << QStringLiteral("labels");
    ASSERT_NO_FATAL_FAILURE(ChoosePrinter(*form, QStringLiteral("labels")));
    RemovePdfs();
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    ASSERT_TRUE(cupsd.WaitUntilIdle()) << cupsd.Log().toStdString();
    EXPECT_TRUE(Pdfs().isEmpty()) << "no file for a printer";
    const QByteArray arrived = PrivateCupsd::ReadAllOutput(queueFile);
    ASSERT_TRUE(arrived.startsWith("%PDF")) << arrived.left(40).toStdString() << cupsd.Log().toStdString();
    const QString arrivedFile = QDir(root.path()).filePath(QStringLiteral("queue.pdf"));
    Write(arrivedFile, arrived);
    Keep(arrivedFile, QStringLiteral("labels-cups"));
    Shot(RenderPdfPage(arrivedFile, 1, 100), QStringLiteral("labels-cups-page1"));
    EXPECT_EQ(PageSize(arrivedFile), QStringLiteral("595 x 842")) << "the A4 sheet";
    const QList<QStringList> inQueue = NamesOnPages(PageTexts(arrivedFile), names);
    ASSERT_EQ(inQueue.size(), 2);
    EXPECT_EQ(inQueue[0], names.mid(0, 24));
    EXPECT_EQ(inQueue[1], names.mid(24));
    cupsd.Stop();
}

// (c): print and cut as PDF files, switched on in the PDF output's settings
// window: the print file holds the names, the cut file the labels' contours
// and no text.
TEST_P(NewUserRoad, PrintAndCutWritesThePrintAndTheContourFiles)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    // 2 x 3 labels of 60 x 30 mm, 10 mm apart, inside the weeding frame of
    // a sheet of 180 x 160 mm.
    ASSERT_NO_FATAL_FAILURE(LabelSheet(*form, 60, 30, 180, 160, 25, 10));
    const std::int32_t group = VariableTextToolOnPlate(*form, QRect(QPoint(500, 800), QPoint(5500, 2200)),
                                                QStringLiteral("Name"));
    ASSERT_GT(group, 0);
    ASSERT_NO_FATAL_FAILURE(MakeTrueType(*form, group));
    const QStringList names = ListNames(GetParam().german).mid(0, 6);
    TextList().SetSize(2, 7);
    for (int r = 1; r <= 6; ++r)
        TextList().SetCell(1, r, names[r - 1]);
    Header(group)->Name = QStringLiteral("1");

    ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "LudexPDFRadioButton", OutputMode::Pdf));
    bool set = false;
    OnModal<TPDFPrintPropDlg>([&set](TPDFPrintPropDlg *d) {
        d->CreatePrintDataCheckBox->setChecked(true);
        d->CreateCutDataCheckbox->click();
        if (!d->CreateCutDataCheckbox->isChecked())
            d->CreateCutDataCheckbox->click();
        d->PrintUmrandungToCutDataCheckBox->setChecked(true);
        d->PrintUmrandungToPrintDataCheckBox->setChecked(false);
        d->UseDegridInnerFrameCheckBox->setChecked(true);
        d->OKButton->click();
        set = true;
    });
    form->RunCommand(QStringLiteral("PrinterSetup"));
    ASSERT_TRUE(set);
    ASSERT_TRUE(ProgramOptions->CreatePrintData);
    ASSERT_TRUE(ProgramOptions->CreateCutData);
    ASSERT_TRUE(ProgramOptions->UseDegridInnerFrame);

    RemovePdfs();
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    QString printPdf, cutPdf;
    for (const QString &pdf : Pdfs()) {
        const QString name = QFileInfo(pdf).fileName();
        if (name.contains(QStringLiteral("CUT")))
            cutPdf = pdf;
        else if (!name.contains(QStringLiteral("CARD")))
            printPdf = pdf;
    }
    ASSERT_FALSE(cutPdf.isEmpty()) << Pdfs().join(u' ').toStdString();
    ASSERT_FALSE(printPdf.isEmpty()) << Pdfs().join(u' ').toStdString();
    Keep(printPdf, QStringLiteral("print-and-cut-print"));
    Keep(cutPdf, QStringLiteral("print-and-cut-cut"));
    const QImage print = RenderPdfPage(printPdf, 1, dpi);
    const QImage cut = RenderPdfPage(cutPdf, 1, dpi);
    Shot(print, QStringLiteral("print-and-cut-print"));
    Shot(cut, QStringLiteral("print-and-cut-cut"));
    ASSERT_FALSE(print.isNull());
    ASSERT_FALSE(cut.isNull());

    EXPECT_EQ(NamesOnPages(PageTexts(printPdf), names).value(0), names);
    EXPECT_TRUE(PageTexts(cutPdf).join(QString()).trimmed().isEmpty()) << "the cut file holds no text";
    // Each label's left edge is a line of the cut file, its inside is empty;
    // the print file has the name inside and nothing between the labels.
    const auto px = [](double model) { return int(model / 2540.0 * dpi); };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            SCOPED_TRACE(QStringLiteral("label %1,%2").arg(col).arg(row).toStdString());
            const int x = 2500 + col * 7000, y = 2500 + row * 4000;
            const QRect leftEdge(QPoint(px(x) - 3, px(y + 500)), QPoint(px(x) + 3, px(y + 2500)));
            const QRect inside(QPoint(px(x + 500), px(y + 500)), QPoint(px(x + 5500), px(y + 2500)));
            const QRect gapRight(QPoint(px(x + 6200), px(y + 500)), QPoint(px(x + 6800), px(y + 2500)));
            EXPECT_GT(Dark(cut, leftEdge), px(2000) / 2) << "the contour";
            EXPECT_EQ(Dark(cut, inside), 0) << "no text, no area in the cut file";
            EXPECT_GT(Dark(print, inside), 50) << "the name in the print file";
            if (col == 0) {
                EXPECT_EQ(Dark(print, gapRight), 0) << "nothing between the printed labels";
            }
        }
    // The weeding frame, 20 mm inside the marks of 3 mm, is a line in both files.
    for (const QImage *page : {&print, &cut}) {
        EXPECT_GT(Dark(*page, QRect(QPoint(px(2300) - 3, px(6000)), QPoint(px(2300) + 3, px(8000)))), px(2000) / 2);
        EXPECT_EQ(Dark(*page, QRect(QPoint(px(1000), px(6000)), QPoint(px(2150), px(8000)))), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, NewUserRoad,
                         ::testing::Values(Language{"de", true}, Language{"en", false}),
                         [](const ::testing::TestParamInfo<Language> &info) { return info.param.name; });

} // namespace
} // namespace lx::test
