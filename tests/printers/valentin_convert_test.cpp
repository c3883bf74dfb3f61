// Valentin label printers through a private CUPS scheduler: what arrives
// in the raw queue's file for label jobs, maintenance commands and sent
// files, and what the user is told when something fails.
#include "printers/valentin_convert.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <utility>

#include "model/sheet_matrix.h"
#include "output/output_device.h"
#include "output/output_fixture.h"
#include "output/sheet_composer.h"
#include "printers/print_progress.h"
#include "printers/raw_print.h"
#include "render/pcx_image.h"
#include "settings/number_field_check.h"
#include "settings/program_texts.h"
#include "support/private_cupsd.h"
#include "support/hostile_files.h"
#include "output/variable_objects_painter.h"
#include "render/barcode_objects.h"
#include "render/painter.h"
#include "render/truetype_text_painter.h"

namespace lx::test {
namespace {

const QByteArray kHead("\001AX0000014240050001\027", 20);
const QByteArray kAfterPage("\001FBAA--r0\027\r\n\001FBBA--r00001\027\r\n\001FBC---r\027\r\n");

QByteArray Record(const char *text) { return '\x01' + QByteArray(text) + "\x17\r\n"; }

// The image records of a stream: each page's PCX file, split at the fixed
// records; empty when the stream is not head, file, records, ...
QList<QByteArray> Pages(const QByteArray &stream)
{
    QList<QByteArray> pages;
    qsizetype at = 0;
    while (at < stream.size()) {
        if (stream.mid(at, kHead.size()) != kHead)
            return {};
        const qsizetype end = stream.indexOf(kAfterPage, at + kHead.size());
        if (end < 0)
            return {};
        pages << stream.mid(at + kHead.size(), end - at - kHead.size());
        at = end + kAfterPage.size();
    }
    return pages;
}

// netpbm's reading of a PCX file.
QImage Netpbm(const QByteArray &pcx)
{
    QProcess p;
    p.start(QStringLiteral("pcxtoppm"), {});
    p.write(pcx);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage::fromData(p.readAllStandardOutput(), "PPM");
}

class ValentinTest : public OutputFixture {
protected:
    PrivateCupsd cupsd;
    QString labelsFile;

    void SetUp() override
    {
        OutputFixture::SetUp();
        if (PrivateCupsd::CupsdProgram().isEmpty())
            GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
        QString error;
        ASSERT_TRUE(cupsd.Start(&error)) << error.toStdString() << cupsd.Log().toStdString();
        labelsFile = cupsd.AddRawQueue(QStringLiteral("labels"), &error);
        ASSERT_FALSE(labelsFile.isEmpty()) << error.toStdString();
        UseShippedSettings();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        Spooler = std::make_unique<TSpooler>();
        ValentinConverter = std::make_unique<TValentinConvert>();
        InstallScriptPrinterOutput();
        TBMJob &job = *CurrentJob;
        // A 100 x 50 mm label, one per page, with a black box in its middle.
        job.Plate().Width = job.Plate().XR = 10000;
        job.Plate().Height = job.Plate().YR = 5000;
        job.PrinterLayout.MaterialWidth = 10000;
        job.PrinterLayout.MaterialLength = 5000;
        job.PrinterName = QStringLiteral("labels");
        job.OutputMode = OutputMode::PrinterScript;
        auto box = std::make_unique<TBMObject>();
        box->Kind = ObjectKind::Rectangle;
        box->XL = 4000;
        box->YL = 2000;
        box->XR = 6000;
        box->YR = 3000;
        box->Width = 2000;
        box->Height = 1000;
        box->AnchorPos = 5;
        box->UpdateAnchorPoint();
        box->LineColor = box->FillColor = 0;
        box->UseLineColor = box->UseFillColor = 1;
        box->EngraveMode = 1;
        job.AddObject(std::move(box));
        panel.range = PrintRange::All;
    }
    // The options as a first start makes them from the shipped factory
    // file and settings folder.
    void UseShippedSettings()
    {
        const QDir source(QStringLiteral(LUDEX_SOURCE_DIR "/data"));
        const QDir program(root.filePath(QStringLiteral("program")));
        ASSERT_TRUE(QFile::copy(source.filePath(QStringLiteral("LudexSettings.ini")),
                                program.filePath(QStringLiteral("LudexSettings.ini"))));
        ASSERT_TRUE(program.mkpath(QStringLiteral("Default/Settings")));
        for (const QString &file : QDir(source.filePath(QStringLiteral("Default/Settings"))).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(QStringLiteral("Default/Settings/") + file),
                                    program.filePath(QStringLiteral("Default/Settings/") + file)));
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        options->LoadSettings();
        ASSERT_TRUE(QFile::exists(root.filePath(QStringLiteral("config/Ludex.ini"))));
    }
    void TearDown() override
    {
        if (HasFailure()) {
            for (const MessageBoxRequest &r : notifier.boxes())
                std::cerr << "box: " << r.text.toStdString() << "\n";
            if (!cupsd.Folder().isEmpty())
                std::cerr << "==== log of the private cupsd\n" << cupsd.Log().toStdString().substr(0, 3000) << std::flush;
        }
        cupsd.Stop();
        ValentinConverter.reset();
        Spooler.reset();
        ResetSheetComposer();
        SheetMatrix = TMatrixObj();
        OutputFixture::TearDown();
    }
    void Rows(int count)
    {
        std::vector<QStringList> rows;
        for (int r = 1; r <= count; ++r)
            rows.push_back({QString::number(r), QStringLiteral("R%1").arg(r)});
        FillList(rows);
    }
    QByteArray Arrived()
    {
        EXPECT_TRUE(cupsd.WaitUntilIdle());
        return PrivateCupsd::ReadOutput(labelsFile);
    }
    static QByteArray FileBytes(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int Jobs() { return cupsd.CompletedJobs(QStringLiteral("labels")); }
};

TEST_F(ValentinTest, LabelPagesArriveAsImageAndCommandRecords)
{
    Rows(2);
    ASSERT_EQ(OutputJob(false), OutputResult::Done);
    const QByteArray arrived = Arrived();
    EXPECT_EQ(Jobs(), 1);
    EXPECT_EQ(arrived, FileBytes(TValentinConvert::SpoolFileName()));
    EXPECT_EQ(arrived, Spooler->Buffer());
    const QList<QByteArray> pages = Pages(arrived);
    ASSERT_EQ(pages.size(), 2) << arrived.left(64).toHex().toStdString();
    const auto [dpiX, dpiY] = ValentinResolution(QStringLiteral("labels"));
    const double scale = std::min(dpiX, dpiY) / 2540.0;
    const int w = int(std::nearbyint(10000 * scale)), h = int(std::nearbyint(5000 * scale));
    for (const QByteArray &pcx : pages) {
        // A complete 1-bit file, read by netpbm: white around, the box black.
        EXPECT_EQ(std::uint8_t(pcx[3]), 1);
        EXPECT_EQ(std::uint8_t(pcx[pcx.size() - 769]), 12);
        const QImage page = Netpbm(pcx);
        ASSERT_EQ(page.size(), QSize(w, h));
        EXPECT_EQ(page.pixel(w / 2, h / 2), qRgb(0, 0, 0));
        EXPECT_EQ(page.pixel(w / 10, h / 10), qRgb(255, 255, 255));
        EXPECT_EQ(page.pixel(w - 1, h - 1), qRgb(255, 255, 255));
    }
    // The last page image is kept beside the stream.
    QImage kept(TValentinConvert::BitmapFileName());
    EXPECT_EQ(kept.size(), QSize(w, h));
    EXPECT_EQ(CurrentJob->PrintedCount, 2);
}

// While the label printer's run counts its labels as a printer's do, its
// 1-bit page keeps the look of its shapes dot for dot (a hairline outline
// drawn smoothly would fall below the threshold and vanish), and the
// TrueType text and the barcode land inside their boxes.
TEST_F(ValentinTest, ThePageDrawnAsAPrinterOutputKeepsItsShapes)
{
    struct Restore {
        ~Restore() { PainterHooks = TPainterHooks(); }
    } restore;
    InstallTrueTypeHooks();
    InstallBarcodeHooks();
    InstallVariableObjectHooks();
    TBMJob &job = *CurrentJob;
    auto add = [&](std::uint8_t kind, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) -> TBMObject & {
        auto o = std::make_unique<TBMObject>();
        o->Kind = kind;
        o->XL = l;
        o->YL = t;
        o->XR = r;
        o->YR = b;
        o->Width = r - l;
        o->Height = b - t;
        o->AnchorPos = 5;
        o->UpdateAnchorPoint();
        o->UseLineColor = 1;
        o->EngraveMode = 1;
        TBMObject &ref = *o;
        job.AddObject(std::move(o));
        return ref;
    };
    add(ObjectKind::Circle, 4300, 300, 6300, 1500); // an outline only
    TBMObject &rounded = add(ObjectKind::Rectangle, 300, 1500, 3500, 3300);
    rounded.Radius = 300;
    rounded.UseFillColor = 1;
    add(ObjectKind::DrillHole, 3700, 800, 4200, 1300);
    TBMObject &turned = add(ObjectKind::Rectangle, 6600, 2100, 8400, 3000);
    turned.Rotation = 300;
    turned.UseFillColor = 1;
    TBMObject &picture = add(ObjectKind::Picture, 6500, 3300, 9500, 4800);
    picture.Bitmap = QImage(60, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            picture.Bitmap.setPixel(x, y, (x / 6 + y / 6) % 2 ? qRgb(0, 80, 40) : qRgb(255, 200, 255));
    Rows(1);
    auto page = [&](bool printer) {
        PaintFlags.OutputJobActive = true;
        PaintFlags.PrinterOutputActive = printer;
        LoadLayout(SheetMatrix);
        SheetMatrix.FirstCopy = SheetMatrix.LastCopy = 1;
        const bool painted = ValentinConverter->RenderPage();
        PaintFlags.OutputJobActive = PaintFlags.PrinterOutputActive = false;
        SheetMatrix = TMatrixObj();
        EXPECT_TRUE(painted);
        return ValentinConverter->Bitmap.convertToFormat(QImage::Format_RGB32);
    };
    const QImage shapes = page(false);
    ASSERT_FALSE(shapes.isNull());
    EXPECT_TRUE(page(true) == shapes);

    // A filled TrueType text and a Code 128 barcode, each in its box (give
    // or take half a millimetre: a glyph's ascent may reach over the box).
    auto text = std::make_unique<TBMObject>();
    text->Kind = ObjectKind::DataHeader;
    text->FontType = FontKind::TrueType;
    text->TrueType = 1;
    text->TextFlags.Include(1);
    text->Group = 7;
    text->Size = 900;
    text->FontName = QStringLiteral("DejaVu Sans");
    text->IdealWidth = text->CharSpacing = 1.0;
    text->UseFillColor = 1;
    text->EngraveMode = 1;
    text->XL = 300;
    text->YL = 3500;
    text->XR = 6300;
    text->YR = 4900;
    text->Width = 6000;
    text->Height = 1400;
    text->AddLine(QStringLiteral("Ludex 42"));
    job.AddObject(std::move(text));
    auto code = std::make_unique<TBMObject>();
    code->Kind = ObjectKind::DataHeader;
    code->FontType = FontKind::Barcode;
    code->TextFlags.Include(1);
    code->Group = 9;
    code->EngraveMode = 1;
    code->XL = 6600;
    code->YL = 200;
    code->XR = 9800;
    code->YR = 1900;
    code->Width = 3200;
    code->Height = 1700;
    code->Symbology = 11;
    code->ModuleSize = 30;
    code->UseFillColor = 1;
    code->BarBackColor = 0xFFFFFF;
    code->AddLine(QStringLiteral("LX4711"));
    job.AddObject(std::move(code));
    const QImage all = page(true);
    ASSERT_EQ(all.size(), shapes.size());
    const double dots = 300 / 2540.0;
    const QRect boxes[] = {QRect(QPoint(300 * dots, 3500 * dots), QPoint(6300 * dots, 4900 * dots)),
                           QRect(QPoint(6600 * dots, 200 * dots), QPoint(9800 * dots, 1900 * dots))};
    int inside[2] = {0, 0}, outside = 0;
    for (int y = 0; y < all.height(); ++y)
        for (int x = 0; x < all.width(); ++x) {
            if (all.pixel(x, y) == shapes.pixel(x, y))
                continue;
            if (boxes[0].adjusted(-6, -6, 6, 6).contains(x, y))
                ++inside[0];
            else if (boxes[1].adjusted(-6, -6, 6, 6).contains(x, y))
                ++inside[1];
            else
                ++outside;
        }
    EXPECT_GT(inside[0], 2000);
    EXPECT_GT(inside[1], 5000);
    EXPECT_EQ(outside, 0);
}

// A queue whose driver names 203 dpi: the pages are rendered at what CUPS
// reports for it, a raw queue (which reports none) gets 300 dpi.
TEST_F(ValentinTest, PagesFollowTheQueuesResolution)
{
    const QString ppd = root.filePath(QStringLiteral("rv203.ppd"));
    {
        QFile f(ppd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
                "*LanguageEncoding: ISOLatin1\n*PCFileName: \"RV203.PPD\"\n*Manufacturer: \"Test\"\n"
                "*Product: \"(RV)\"\n*ModelName: \"RV 203\"\n*ShortNickName: \"RV 203\"\n*NickName: \"RV 203\"\n"
                "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
                "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                "*cupsFilter: \"application/vnd.cups-raw 0 -\"\n"
                "*OpenUI *Resolution/Resolution: PickOne\n*DefaultResolution: 203dpi\n"
                "*Resolution 203dpi/203 DPI: \"<</HWResolution[203 203]>>setpagedevice\"\n*CloseUI: *Resolution\n"
                "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Label\n"
                "*PageSize Label/Label: \"<</PageSize[283 142]>>setpagedevice\"\n*CloseUI: *PageSize\n"
                "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: Label\n"
                "*PageRegion Label/Label: \"<</PageSize[283 142]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
                "*DefaultImageableArea: Label\n*ImageableArea Label/Label: \"0 0 283 142\"\n"
                "*DefaultPaperDimension: Label\n*PaperDimension Label/Label: \"283 142\"\n");
    }
    const QString out = cupsd.Folder() + QStringLiteral("/rv203.prn");
    QString said;
    ASSERT_TRUE(cupsd.Lpadmin({QStringLiteral("-p"), QStringLiteral("rv203"), QStringLiteral("-E"), QStringLiteral("-v"),
                               QStringLiteral("capture:") + out, QStringLiteral("-P"), ppd},
                              &said))
        << said.toStdString();
    EXPECT_EQ(ValentinResolution(QStringLiteral("rv203")), std::pair(203, 203));
    EXPECT_EQ(ValentinResolution(QStringLiteral("labels")), std::pair(300, 300));
    CurrentJob->PrinterName = QStringLiteral("rv203");
    Rows(1);
    ASSERT_EQ(OutputJob(false), OutputResult::Done);
    ASSERT_TRUE(cupsd.WaitUntilIdle());
    const QList<QByteArray> pages = Pages(PrivateCupsd::ReadOutput(out));
    ASSERT_EQ(pages.size(), 1);
    // 100 x 50 mm at 203 dpi.
    EXPECT_EQ(Netpbm(pages[0]).size(), QSize(799, 400));
}

TEST_F(ValentinTest, EmptyAndWhitePages)
{
    // No pages: the spooler is emptied and nothing reaches the queue.
    Spooler->AddString("left over");
    ValentinConverter->PageCount = 0;
    EXPECT_EQ(ValentinConverter->PrintJob(), OutputResult::Done);
    EXPECT_TRUE(Spooler->Buffer().isEmpty());
    EXPECT_TRUE(Arrived().isEmpty());
    EXPECT_EQ(Jobs(), 0);
    EXPECT_TRUE(FileBytes(TValentinConvert::SpoolFileName()).isEmpty());
    EXPECT_TRUE(QFile::exists(TValentinConvert::SpoolFileName()));

    // A later page shorter than the one before (nothing left to place on
    // it): its record carries only its own file.
    Rows(1);
    LoadLayout(SheetMatrix);
    SheetMatrix.FirstCopy = SheetMatrix.LastCopy = 1;
    ValentinConverter->LastCopyLimit = 1;
    ValentinConverter->PageCount = 2;
    ASSERT_TRUE(ValentinConverter->ConvertJob());
    ValentinConverter->LastCopyLimit = INT32_MAX;
    SheetMatrix = TMatrixObj();
    const QList<QByteArray> two = Pages(Spooler->Buffer());
    ASSERT_EQ(two.size(), 2);
    EXPECT_LT(two[1].size(), two[0].size());
    const QImage first = Netpbm(two[0]), second = Netpbm(two[1]);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(first.pixel(first.width() / 2, first.height() / 2), qRgb(0, 0, 0));
    EXPECT_EQ(second.pixel(second.width() / 2, second.height() / 2), qRgb(255, 255, 255));

    // An all-white label is still sent in full.
    CurrentJob->DeleteObject(1);
    Rows(1);
    ASSERT_EQ(OutputJob(false), OutputResult::Done);
    const QList<QByteArray> pages = Pages(Arrived());
    ASSERT_EQ(pages.size(), 1);
    const QImage page = Netpbm(pages[0]);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.convertToFormat(QImage::Format_Mono).convertToFormat(QImage::Format_RGB32),
              [&] {
                  QImage white(page.size(), QImage::Format_RGB32);
                  white.fill(Qt::white);
                  return white;
              }());
}

// Five labels, two copies, start at label 3, one label per page: twelve
// pages, and the counter counts the skipped positions too.
TEST_F(ValentinTest, CopiesAndStartLabelThroughTheDispatcher)
{
    Rows(5);
    options->CopyCount = 2;
    panel.startLabel = QStringLiteral("3");
    CurrentJob->PrintedCount = 7;
    CurrentJob->Saved = 1;
    // The progress window counts the pages.
    struct Progress : TPrintProgress {
        int maximum = -1, position = 0, closes = 0;
        std::vector<int> positions;
        void Start(int p, int max, const QString &, const QString &) override
        {
            maximum = max;
            position = p;
        }
        void SetPosition(int p) override
        {
            positions.push_back(p);
            position = p;
        }
        int GetPosition() const override { return position; }
        void SetAction(const QString &) override {}
        void SetHeadline(const QString &) override {}
        void ShowProgress() override {}
        void CloseProgress() override { ++closes; }
        bool CancelRequested() override { return false; }
    } progress;
    TPrintProgress *previous = SetProgressDlg(&progress);
    const OutputResult result = OutputJob(false);
    SetProgressDlg(previous);
    ASSERT_EQ(result, OutputResult::Done);
    EXPECT_EQ(progress.maximum, 12);
    EXPECT_EQ(progress.positions.size(), 12u);
    EXPECT_EQ(progress.GetPosition(), 12);
    EXPECT_EQ(progress.closes, 1);
    EXPECT_EQ(Pages(Arrived()).size(), 12);
    EXPECT_EQ(CurrentJob->PrintedCount, 7 + 12);
    EXPECT_EQ(CurrentJob->Saved, 0) << "the moved print counter is a change to save";
    EXPECT_EQ(panel.printed, QStringLiteral("19"));
}

// A sheet of 2 x 4 labels of 60 x 30 mm, each numbered by the global
// counter: the printer gets every label as its own plate-size image, the
// very images a roll of one label a page gives for the same numbers, and
// the counter and the print counter count exactly the labels it got.
TEST_F(ValentinTest, EveryLabelOfASheetIsSent)
{
    struct Restore {
        ~Restore() { PainterHooks = TPainterHooks(); }
    } restore;
    InstallTrueTypeHooks();
    InstallVariableObjectHooks();
    TBMJob &job = *CurrentJob;
    job.DeleteObject(1);
    job.Plate().Width = job.Plate().XR = 6000;
    job.Plate().Height = job.Plate().YR = 3000;
    auto text = std::make_unique<TBMObject>();
    text->Kind = ObjectKind::DataHeader;
    text->FontType = FontKind::TrueType;
    text->TrueType = 1;
    text->TextFlags.Include(0);
    text->Group = 1;
    text->Size = 1500;
    text->FontName = QStringLiteral("DejaVu Sans");
    text->IdealWidth = text->CharSpacing = 1.0;
    text->UseFillColor = 1;
    text->EngraveMode = 1;
    text->XL = 500;
    text->YL = 500;
    text->XR = 5500;
    text->YR = 2500;
    text->Width = 5000;
    text->Height = 2000;
    text->AddLine(QStringLiteral("@#GLOBAL#@"));
    job.AddObject(std::move(text));
    const QString folder = root.filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(folder));
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    options->GlobalCounters[0].Folder = folder;
    const QString counterFile = QDir(folder).filePath(QStringLiteral("GLOBAL.ini"));
    const auto storeCounter = [&](int value) {
        QFile f(counterFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[COUNTER]\r\nCOUNTER=%1\r\n").arg(value).toLatin1());
    };
    const auto storedCounter = [&] {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("COUNTER=(\\d+)")).match(QString::fromLatin1(FileBytes(counterFile)));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    // The labels the queue got from a print of the panel's range.
    const auto print = [&](std::int32_t materialWidth, std::int32_t materialLength) {
        job.PrinterLayout.MaterialWidth = materialWidth;
        job.PrinterLayout.MaterialLength = materialLength;
        storeCounter(500);
        job.PrintedCount = 0;
        EXPECT_EQ(OutputJob(false), OutputResult::Done);
        return Pages(Arrived());
    };
    struct Case {
        int rows;
        const char *startLabel;
        int labels; // the rows and the skipped positions before them
    };
    for (const Case c : {Case{8, "1", 8}, Case{11, "3", 13}}) {
        SCOPED_TRACE(c.rows);
        Rows(c.rows);
        panel.startLabel = QString::fromLatin1(c.startLabel);
        const QList<QByteArray> roll = print(6000, 3000);
        ASSERT_EQ(roll.size(), c.labels);
        // Each label shows its own number: no two images alike.
        EXPECT_EQ(QSet<QByteArray>(roll.begin() + (c.labels - c.rows), roll.end()).size(), c.rows);
        const QList<QByteArray> sheet = print(12000, 12000);
        EXPECT_EQ(CountPlatesAcross(job) * CountPlatesDown(job), 8);
        EXPECT_EQ(sheet.size(), c.labels);
        // The same pictures (the bits that pad a PCX row are no picture).
        const auto pictures = [](const QList<QByteArray> &labels) {
            QList<QImage> images;
            for (const QByteArray &pcx : labels)
                images << Netpbm(pcx).convertToFormat(QImage::Format_RGB32);
            return images;
        };
        EXPECT_TRUE(pictures(sheet) == pictures(roll));
        EXPECT_EQ(storedCounter(), 500 + c.rows);
        EXPECT_EQ(job.PrintedCount, c.labels);
        const QImage last(TValentinConvert::BitmapFileName());
        EXPECT_TRUE(last.convertToFormat(QImage::Format_RGB32) == Netpbm(roll.last()).convertToFormat(QImage::Format_RGB32));
    }
    // Three copies of three rows, in either copy order: copies of a label
    // share its number, the three labels have three, and the file keeps
    // the last.
    panel.startLabel = QStringLiteral("1");
    Rows(3);
    for (const std::uint8_t order : {std::uint8_t(0), std::uint8_t(1)}) {
        SCOPED_TRACE(int(order));
        options->PrintSortMode = order;
        options->CopyCount = 3; // a done output may set it back to 1
        const QList<QByteArray> labels = print(12000, 12000);
        ASSERT_EQ(labels.size(), 9);
        // The pictures (the bits that pad a PCX row are no picture).
        QList<QImage> images;
        for (const QByteArray &pcx : labels)
            images << Netpbm(pcx).convertToFormat(QImage::Format_RGB32);
        for (int k = 0; k < 9; ++k)
            for (int j = 0; j < k; ++j) {
                const bool sameLabel = order == 1 ? k / 3 == j / 3 : k % 3 == j % 3;
                EXPECT_EQ(images[k] == images[j], sameLabel) << j << " and " << k;
            }
        EXPECT_EQ(storedCounter(), 503);
    }
    EXPECT_TRUE(notifier.boxes().empty());
}

// A range the script printer refuses ("To" before "From", rows past the
// list) is refused before the global counter is locked or a number
// reserved: while the message is up the file is as it was, no lock beside it.
TEST_F(ValentinTest, ARefusedRangeHoldsNoCounter)
{
    struct Watching : ScriptedNotifier {
        std::function<void()> whileShown;
        MessageButton show(const MessageBoxRequest &request) override
        {
            if (whileShown)
                whileShown();
            return ScriptedNotifier::show(request);
        }
    };
    TBMJob &job = *CurrentJob;
    auto text = std::make_unique<TBMObject>();
    text->Kind = ObjectKind::DataHeader;
    text->FontType = FontKind::TrueType;
    text->TextFlags.Include(0);
    text->Group = job.NextFreeGroup();
    text->AddLine(QStringLiteral("@#GLOBAL#@"));
    job.AddObject(std::move(text));
    const QString folder = root.filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(folder));
    options->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    options->GlobalCounters[0].Folder = folder;
    const QString counterFile = QDir(folder).filePath(QStringLiteral("GLOBAL.ini"));
    {
        QFile f(counterFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[COUNTER]\r\nCOUNTER=500\r\n");
    }
    const QByteArray before = FileBytes(counterFile);
    Rows(10);
    job.PrintedCount = 7;
    for (const auto &[from, to] : {std::pair{"5", "2"}, std::pair{"8", "99"}}) {
        SCOPED_TRACE(from);
        Watching watching;
        int looked = 0;
        watching.whileShown = [&] {
            ++looked;
            EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("global.ini.lock"))));
            EXPECT_EQ(FileBytes(counterFile), before);
        };
        panel.range = PrintRange::Area;
        panel.startValue = QLatin1String(from);
        panel.lastValue = QLatin1String(to);
        EXPECT_EQ(OutputJob(false), OutputResult::Cancelled);
        EXPECT_EQ(looked, 1);
        EXPECT_EQ(FileBytes(counterFile), before);
        EXPECT_EQ(job.PrintedCount, 7);
        EXPECT_TRUE(Arrived().isEmpty());
    }
}

// One label a row from the text list: the run reads each line's quantity a
// bounded number of times, not once for every label.
TEST_F(ValentinTest, ASeriesReadsEachLineQuantityOnlyOnce)
{
    auto text = std::make_unique<TBMObject>();
    text->Kind = ObjectKind::DataHeader;
    text->FontType = FontKind::TrueType;
    text->TextFlags.Include(0);
    text->Group = 1;
    text->Name = QStringLiteral("1"); // column 1 of the text list
    text->XL = 500;
    text->YL = 500;
    text->XR = 5500;
    text->YR = 2500;
    text->Width = 5000;
    text->Height = 2000;
    CurrentJob->AddObject(std::move(text));
    const int rows = 120;
    Rows(rows);
    const std::int64_t before = SheetQuantityReads();
    ASSERT_EQ(OutputJob(false), OutputResult::Done);
    EXPECT_LE(SheetQuantityReads() - before, 2 * rows);
    EXPECT_EQ(Pages(Arrived()).size(), rows);
}

TEST_F(ValentinTest, MaintenanceCommandsSendTheirRecords)
{
    struct Case {
        bool (TValentinConvert::*send)();
        const char *record;
    } cases[] = {
        {&TValentinConvert::CutLabel, "FCDD--r1-------"},     {&TValentinConvert::PrintTestPage, "FF----r--------"},
        {&TValentinConvert::FormFeed, "FE----r--------"},     {&TValentinConvert::MeasureLabel, "FCB---r--------"},
        {&TValentinConvert::WarmStart, "FCDW--r1-------"},
    };
    int jobs = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        QFile::remove(labelsFile);
        EXPECT_TRUE((ValentinConverter.get()->*c.send)());
        EXPECT_EQ(Arrived(), Record(c.record));
        EXPECT_EQ(Jobs(), ++jobs);
    }
    QFile::remove(labelsFile);
    EXPECT_TRUE(ValentinConverter->FeedAndCut(5));
    QByteArray ten;
    for (int i = 0; i < 5; ++i)
        ten += Record("FE----r--------") + Record("FCDD--r1-------");
    EXPECT_EQ(Arrived(), ten);
    EXPECT_EQ(Jobs(), jobs + 1);
}

TEST_F(ValentinTest, SendFileGoesUnchanged)
{
    QByteArray data(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char((i * 131 + i / 7) & 0xFF);
    const QString file = root.filePath(QStringLiteral("Etiketten.PRN"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    EXPECT_EQ(SendFileToPrinter(file), OutputResult::Done);
    EXPECT_EQ(Arrived(), data);
    EXPECT_EQ(Jobs(), 1);

    // Over 64 MiB: refused with a message, nothing sent.
    const QString big = root.filePath(QStringLiteral("big.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(MaxRawFileSize + 1));
    }
    EXPECT_EQ(SendFileToPrinter(big), OutputResult::Failed);
    EXPECT_EQ(Boxes(96892), 1);
    EXPECT_EQ(SendFileToPrinter(root.filePath(QStringLiteral("missing.prn"))), OutputResult::Failed);
    EXPECT_EQ(Boxes(96893), 1);
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_EQ(Jobs(), 1);
}

// A file to send that is a pipe, a device or 64 GB long is refused at once
// with a message naming it, before any printer is asked.
TEST_F(OutputFixture, SendFileRefusesPipesDevicesAndHugeFilesAtOnce)
{
    UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    LanguagePropertyDialog().SetShowTextIds(false);
    const auto files = MakeRefusedFiles(root.path(), QStringLiteral("Etiketten"), QStringLiteral("prn"));
    FifoWatchdog unblocker({files[0].Path});
    for (const auto &f : files) {
        SCOPED_TRACE(f.Kind);
        notifier.clear();
        EXPECT_EQ(lx::test::RefusedAtOnce(f.Path, OutputResult::Done, [&] { return SendFileToPrinter(f.Path); }),
                  OutputResult::Failed);
        notifier.expectOneNaming(f.Path);
    }
}

TEST_F(ValentinTest, FailuresAreReportedAndNothingIsPrinted)
{
    Rows(2);
    // A plate of no width (the sheet laid out before): "The bitmap is
    // empty", nothing sent, and no converted page stays in the spooler.
    LoadLayout(SheetMatrix);
    SheetMatrix.FirstCopy = SheetMatrix.LastCopy = 1;
    CurrentJob->Plate().Width = CurrentJob->Plate().XR = 0;
    Spooler->AddString("left over");
    ValentinConverter->PageCount = 2;
    EXPECT_EQ(ValentinConverter->PrintJob(), OutputResult::Failed);
    EXPECT_EQ(Boxes(96857), 1);
    EXPECT_TRUE(Spooler->Buffer().isEmpty());
    CurrentJob->Plate().Width = CurrentJob->Plate().XR = 10000;
    SheetMatrix = TMatrixObj();

    // valentin.txt cannot be written: a message, nothing printed.
    const QString spool = TValentinConvert::SpoolFileName();
    QFile::remove(spool);
    ASSERT_TRUE(QDir().mkpath(spool + QStringLiteral("/blocked")));
    EXPECT_EQ(OutputJob(false), OutputResult::Failed);
    EXPECT_EQ(Boxes(96894), 1);
    EXPECT_EQ(CurrentJob->PrintedCount, 0);
    ASSERT_TRUE(QDir(spool).removeRecursively());
    // Nor valentin.bmp: the same, and the spooler is emptied.
    const QString bitmap = TValentinConvert::BitmapFileName();
    QFile::remove(bitmap);
    ASSERT_TRUE(QDir().mkpath(bitmap + QStringLiteral("/blocked")));
    EXPECT_EQ(OutputJob(false), OutputResult::Failed);
    EXPECT_EQ(Boxes(96894), 2);
    EXPECT_TRUE(Spooler->Buffer().isEmpty());
    EXPECT_EQ(CurrentJob->PrintedCount, 0);
    ASSERT_TRUE(QDir(bitmap).removeRecursively());
    EXPECT_TRUE(cupsd.WaitUntilIdle());
    EXPECT_EQ(Jobs(), 0);

    // The queue is gone: the raw output's message, Failed, no count.
    ASSERT_TRUE(cupsd.RemoveQueue(QStringLiteral("labels")));
    EXPECT_EQ(OutputJob(false), OutputResult::Failed);
    EXPECT_EQ(Boxes(98250), 1);
    EXPECT_FALSE(ValentinConverter->CutLabel());
    EXPECT_EQ(Boxes(98250), 2);
    EXPECT_EQ(CurrentJob->PrintedCount, 0);
    EXPECT_TRUE(PrivateCupsd::ReadOutput(labelsFile).isEmpty());
}

TEST(ValentinPropertiesTest, TypedValuesAreCheckedBeforeStoring)
{
    TLanguagePropertyDialog english;
    UseProgramLanguage(english, EnglishLanguage);
    TValentinSettings old;
    old.Contrast = 40;
    old.Speed = 20;
    old.XOffset = 150;
    old.YOffset = -250;
    old.FeedValue1 = 11;
    old.FeedValue2 = 22;
    const TValentinPropertyTexts shown = ValentinPropertyTexts(old, 100, QStringLiteral("0.00"));
    EXPECT_EQ(shown.Contrast, QStringLiteral("40"));
    EXPECT_EQ(shown.Speed, QStringLiteral("20"));
    EXPECT_EQ(ReadFloatText(shown.XOffset), 1.5);

    struct Case {
        QString contrast, speed, x, y;
        int messageText; // 0: stored
        int field;
    } cases[] = {
        {"255", "0", "2.5", "-1", 0, 0},
        {"300", "10", "0", "0", 97126, 96895},   // not stored modulo 256
        {"50", "256", "0", "0", 97126, 96896},
        {"abc", "10", "0", "0", 97125, 96895},
        {"12.5", "10", "0", "0", 97125, 96895},  // a byte is a whole number
        {"50", "10", "x", "0", 97125, 96897},
        {"50", "10", "0", "", 97125, 96898},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contrast.toStdString() + " " + c.speed.toStdString() + " " + c.x.toStdString());
        TValentinPropertyTexts t = shown;
        t.Contrast = c.contrast;
        t.Speed = c.speed;
        t.XOffset = c.x;
        t.YOffset = c.y;
        t.LabelAlignment = 2;
        t.LabelType = 1;
        QString error;
        const std::optional<TValentinSettings> s = ReadValentinPropertyTexts(old, t, 100, english, &error);
        if (c.messageText == 0) {
            ASSERT_TRUE(s.has_value()) << error.toStdString();
            EXPECT_EQ(s->Contrast, 255);
            EXPECT_EQ(s->Speed, 0);
            EXPECT_EQ(s->XOffset, 250);
            EXPECT_EQ(s->YOffset, -100);
            EXPECT_EQ(s->LabelAlignment, 2);
            EXPECT_EQ(s->LabelType, 1);
            EXPECT_EQ(s->FeedValue1, 11); // the further settings stay
            EXPECT_EQ(s->FeedValue2, 22);
        } else {
            EXPECT_FALSE(s.has_value());
            // The message names the field: "The value in the field "Contrast" ...".
            EXPECT_TRUE(error.contains(QLatin1Char('"') + english.GetText(c.field) + QLatin1Char('"')))
                << error.toStdString();
            EXPECT_EQ(error.contains(QStringLiteral("between")), c.messageText == 97126) << error.toStdString();
        }
    }
}

} // namespace
} // namespace lx::test
