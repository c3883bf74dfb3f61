// A new user's first objects, with the settings the program ships (the
// user's settings seed and the factory file), not settings a test writes:
// a text in the default engraving font, a TrueType text and a Code 128
// barcode show on the surface, print on the PDF printer and the barcode
// scans from both. A factory reset keeps the colours.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QTableWidget>
#include <QToolButton>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/properties/barcode_properties_dialog.h"
#include "editor/properties/object_properties_window.h"
#include "editor/object_selection.h"
#include "editor/scale_wizard_dialog.h"
#include "editor/surface_tools.h"
#include "editor/symbol_wizard_dialog.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "pdf/pdf_renderer.h"
#include "printers/full_screen_preview_window.h"
#include "render/screen_factors.h"
#include "platform/ini_file.h"
#include "settings/configuration_dialog.h"
#include "settings/program_folders.h"
#include "settings/program_option.h"
#include "settings/user_data.h"
#include "shell/object_properties_view.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"
#include "texts/extended_text_editor_dialog.h"
#include "texts/text_entry_dialog.h"

namespace lx::test {
namespace {

// What zbarimg reads from a picture; empty when it reads nothing.
QString ScanBarcode(const QImage &image, const QString &folder, const QString &name)
{
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!image.save(file))
        return QStringLiteral("(not saved)");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    if (!zbar.waitForFinished(30000))
        return QStringLiteral("(zbarimg did not finish)");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

int Changed(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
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

class FirstObjects : public ShippedStartTest {
protected:
    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
    }

    // The first start: no settings file of the user yet.
    std::unique_ptr<TForm1> FirstStart()
    {
        EXPECT_FALSE(QFile::exists(UserSettingsFile()));
        return Launch();
    }

    static QImage Surface(TForm1 &form)
    {
        ObjectSelection->UnmarkAll();
        return SurfaceImage(form);
    }

    // The text tool over a rectangle of the surface (pixels); step runs in
    // the text entry window before the text is typed and confirmed.
    static void TextTool(TForm1 &form, QRect at, const QString &text, std::function<void(TTexteingabe &)> step)
    {
        TSurfaceTools &tools = form.Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        QTimer::singleShot(0, [text, step] {
            TTexteingabe &dialog = TexteingabeDialog();
            if (step)
                step(dialog);
            dialog.TextEingabeMemo->setPlainText(text);
            dialog.OKButton->click();
        });
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, at.left(), at.top());
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, at.right(), at.bottom());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, at.right(), at.bottom());
        tools.ChooseTool(Tool::Mark, false);
    }

    // A rectangle of the plate (model units) on the surface, in pixels.
    static QRect OnSurface(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
    {
        return QRect(QPoint(ModelToPixels(left) + ScreenFactors.OriginX, ModelToPixels(top) + ScreenFactors.OriginY),
                     QPoint(ModelToPixels(right) + ScreenFactors.OriginX,
                            ModelToPixels(bottom) + ScreenFactors.OriginY));
    }

    // Prints the job on the PDF printer; the PDF files in the data folder.
    QStringList PrintOnPdfPrinter(TForm1 &form)
    {
        CurrentJob->OutputMode = OutputMode::Printers;
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
        form.RunCommand(QStringLiteral("Print"));
        QStringList pdfs;
        QDirIterator it(QDir(root.path()).filePath(QStringLiteral("data")), {QStringLiteral("*.pdf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            pdfs << it.next();
        return pdfs;
    }

    static constexpr double dpi = 200;

    // The job printed on the PDF printer, its only page rendered at dpi.
    QImage PrintedPage(TForm1 &form)
    {
        notifier.clear();
        const QStringList pdfs = PrintOnPdfPrinter(form);
        EXPECT_EQ(pdfs.size(), 1) << pdfs.join(u' ').toStdString();
        return pdfs.size() == 1 ? RenderPdfPage(pdfs.first(), 1, dpi) : QImage();
    }

    // Where an object lies on that page: one plate on material of its size,
    // the page's origin is the plate's.
    static QRect OnPage(const TBMObject &o)
    {
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        const auto px = [](std::int32_t model) { return int(model / 100.0 / 25.4 * dpi); };
        return QRect(QPoint(px(o.XL + l.BorderLeft), px(o.YL + l.BorderTop)),
                     QPoint(px(o.XR + l.BorderLeft), px(o.YR + l.BorderTop)));
    }

    // Character k of the text group.
    static TBMObject &Character(std::int32_t group, int k)
    {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Group == group && CurrentJob->Items(i).GroupIndex == k
                && CurrentJob->Items(i).Kind == ObjectKind::Character)
                return CurrentJob->Items(i);
        throw std::runtime_error("no such character");
    }
    static TBMObject *LastHeader()
    {
        for (int i = CurrentJob->Count() - 1; i >= 1; --i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader)
                return &CurrentJob->Items(i);
        return nullptr;
    }
};

TEST_F(FirstObjects, TextsAndABarcodeShowPrintAndScanWithTheShippedSettings)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    ASSERT_TRUE(ProgramOptions->UseBorderCol) << "the seed draws new objects as outlines";
    form->resize(1200, 900);
    QCoreApplication::processEvents();

    struct Made {
        const char *what;
        QRect at;
        TBMObject *header = nullptr;
    };
    std::vector<Made> made;
    QImage before = Surface(*form);
    const auto check = [&](const char *what, QRect at) {
        TBMObject *header = LastHeader();
        ASSERT_TRUE(header) << what;
        const QImage after = Surface(*form);
        EXPECT_GT(Changed(before, after), 100) << what << " shows on the surface";
        before = after;
        made.push_back({what, at, header});
    };

    // In the default engraving font.
    TextTool(*form, OnSurface(500, 500, 4500, 2000), QStringLiteral("Ludex 44"), {});
    ASSERT_NO_FATAL_FAILURE(check("engraving text", {}));
    EXPECT_EQ(made.back().header->FontType, FontKind::Engraving);

    // In a TrueType font.
    TextTool(*form, OnSurface(500, 2500, 4500, 4000), QStringLiteral("Ludex 44"),
             [](TTexteingabe &d) { d.TTFontButton->click(); });
    ASSERT_NO_FATAL_FAILURE(check("TrueType text", {}));
    EXPECT_EQ(made.back().header->FontType, FontKind::TrueType);

    // A Code 128 barcode. The barcode window is not built yet: the type is
    // set where that window puts it, on the entry's template.
    TextTool(*form, OnSurface(5000, 500, 9500, 4500), QStringLiteral("LUDEX44"), [](TTexteingabe &d) {
        d.BCButton->click();
        d.Entry().TemplateObject().Symbology = 11;
    });
    ASSERT_NO_FATAL_FAILURE(check("barcode", {}));
    TBMObject *barcode = made.back().header;
    EXPECT_EQ(barcode->FontType, FontKind::Barcode);
    EXPECT_EQ(barcode->UseFillColor, 0) << "filled all the same";

    const QString shots = QDir(root.path()).filePath(QStringLiteral("shots"));
    QDir().mkpath(shots);
    EXPECT_EQ(ScanBarcode(Surface(*form), shots, QStringLiteral("surface")), QStringLiteral("LUDEX44"));

    // Printed on the PDF printer and read back.
    notifier.clear();
    const QStringList pdfs = PrintOnPdfPrinter(*form);
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(u' ').toStdString();
    constexpr double dpi = 200;
    const QImage page = RenderPdfPage(pdfs.first(), 1, dpi);
    ASSERT_FALSE(page.isNull());
    for (const Made &m : made)
        EXPECT_GT(Dark(page, OnPage(*m.header)), 100) << m.what << " on the printed page";
    EXPECT_EQ(ScanBarcode(page, shots, QStringLiteral("page")), QStringLiteral("LUDEX44"));

    const QString shotDir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!shotDir.isEmpty()) {
        QDir().mkpath(shotDir);
        page.save(QDir(shotDir).filePath(QStringLiteral("first-objects-pdf-page.png")));
        for (const auto &[language, name] : {std::pair{1, "de"}, std::pair{0, "en"}}) {
            LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
            form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
            form->UpdateFileInfo();
            QCoreApplication::processEvents();
            Surface(*form);
            form->grab().save(QDir(shotDir).filePath(QStringLiteral("first-objects-main-window-%1.png").arg(name)));
        }
    }
}

// A new user's barcode changed in the barcode window: from the text entry to
// a QR Code, through the font toolbar to a Code 128 with a check digit; it
// shows, prints and scans. The object-properties window opens the same window.
TEST_F(FirstObjects, ABarcodeChangedInTheBarcodeWindowShowsPrintsAndScans)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    const auto choose = [](int entry, bool checkDigit) {
        QTimer::singleShot(0, [entry, checkDigit] {
            TZintModuleSettings &w = ZintModuleSettings();
            ASSERT_TRUE(w.isVisible());
            w.BarcodeTypeComboBox->setCurrentIndex(entry);
            emit w.BarcodeTypeComboBox->activated(entry);
            if (checkDigit)
                w.CalcCheckSumCheckBox->setChecked(true);
            w.OKButton->click();
        });
    };
    const auto noLaterNotice = [this](const char *path) {
        for (const MessageBoxRequest &box : notifier.boxes())
            EXPECT_FALSE(box.text.startsWith(Text(90000))) << path << ": " << box.text.toStdString();
    };
    // The scanned pictures stay in LUDEX_SHOT_DIR when it is set.
    QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        shots = QDir(root.path()).filePath(QStringLiteral("shots"));
    QDir().mkpath(shots);

    notifier.clear();
    TextTool(*form, OnSurface(1000, 500, 7000, 6500), QStringLiteral("LUDEX44"), [&](TTexteingabe &d) {
        d.BCButton->click();
        choose(BarcodeEntry::QRCode, false);
        d.BarcodePropButton->click();
    });
    noLaterNotice("text entry");
    TBMObject *barcode = LastHeader();
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->FontType, FontKind::Barcode);
    EXPECT_EQ(barcode->Symbology, 34);
    EXPECT_EQ(ScanBarcode(Surface(*form), shots, QStringLiteral("qr-surface")), QStringLiteral("LUDEX44"));

    const QStringList pdfs = PrintOnPdfPrinter(*form);
    ASSERT_EQ(pdfs.size(), 1);
    const QImage page = RenderPdfPage(pdfs.first(), 1, 200);
    EXPECT_EQ(ScanBarcode(page, shots, QStringLiteral("qr-page")), QStringLiteral("LUDEX44"));

    // "Barcode-Optionen" of the font toolbar, on the marked barcode.
    notifier.clear();
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkObject(*barcode);
    choose(BarcodeEntry::Code128, true);
    form->RunCommand(QStringLiteral("BarcodeOptions"));
    noLaterNotice("font toolbar");
    barcode = LastHeader();
    ASSERT_TRUE(barcode);
    EXPECT_EQ(barcode->Symbology, 11);
    EXPECT_EQ(BarcodeCheckDigit(*barcode), -1);
    EXPECT_EQ(ScanBarcode(Surface(*form), shots, QStringLiteral("code128-surface")), QStringLiteral("LUDEX44"));

    // The object-properties window's barcode button opens it on the same object.
    ObjectSelection->MarkObject(*barcode);
    TObjektSettings *window = ObjectPropertiesOf(*form);
    ASSERT_TRUE(window);
    window->Refresh(true);
    int shownEntry = -2;
    QTimer::singleShot(0, [&shownEntry] {
        TZintModuleSettings &w = ZintModuleSettings();
        shownEntry = w.isVisible() ? w.BarcodeTypeComboBox->currentIndex() : -3;
        w.CancelButton->click();
    });
    window->SpeedButton1->click();
    noLaterNotice("object properties");
    EXPECT_EQ(shownEntry, BarcodeEntry::Code128);
    EXPECT_EQ(LastHeader()->Symbology, 11);
}

// A new user's barcode made with one click of the text tool, no drag: it
// takes the size of its bars around the click, shows, prints and scans; a
// dragged frame keeps the size dragged.
TEST_F(FirstObjects, ABarcodeMadeWithOneClickShowsPrintsAndScans)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    // The scanned pictures stay in LUDEX_SHOT_DIR when it is set.
    QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        shots = QDir(root.path()).filePath(QStringLiteral("shots"));
    QDir().mkpath(shots);
    const int empty = CurrentJob->Count();

    struct Case {
        const char *what;
        int type;
        QRect at; // model units; one point for a click
    } cases[] = {
        {"Code 128, click", 11, QRect(QPoint(5000, 5000), QPoint(5000, 5000))},
        {"QR Code, click", 34, QRect(QPoint(5000, 5000), QPoint(5000, 5000))},
        {"Code 128, drag", 11, QRect(QPoint(1000, 2000), QPoint(9000, 6000))},
    };
    for (const Case &c : cases) {
        const QRect at = OnSurface(c.at.left(), c.at.top(), c.at.right(), c.at.bottom());
        const bool click = c.at.width() == 1;
        TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        QTimer::singleShot(0, [type = c.type] {
            TTexteingabe &d = TexteingabeDialog();
            d.BCButton->click();
            d.Entry().TemplateObject().Symbology = std::uint8_t(type);
            d.TextEingabeMemo->setPlainText(QStringLiteral("LUDEX44"));
            d.OKButton->click();
        });
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, at.left(), at.top());
        if (!click)
            tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, at.right(), at.bottom());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, at.right(), at.bottom());
        tools.ChooseTool(Tool::Mark, false);

        TBMObject *barcode = LastHeader();
        ASSERT_TRUE(barcode) << c.what;
        EXPECT_EQ(barcode->FontType, FontKind::Barcode) << c.what;
        const TRectL given = TexteingabeDialog().Entry().TextRect;
        if (click) {
            ASSERT_EQ(given.Right, given.Left) << c.what << ": a click gives no frame";
            ASSERT_EQ(given.Bottom, given.Top) << c.what;
            EXPECT_GT(barcode->Width, 500) << c.what;
            EXPECT_GT(barcode->Height, 500) << c.what;
            // Around the click, by the shipped reference point (the middle).
            EXPECT_LE(std::abs((barcode->XL + barcode->XR) / 2 - given.Left), 1) << c.what;
            EXPECT_LE(std::abs((barcode->YL + barcode->YR) / 2 - given.Top), 1) << c.what;
            if (c.type == 34)
                EXPECT_EQ(barcode->Width, barcode->Height) << c.what << " is square";
        } else {
            EXPECT_EQ((TRectL{barcode->XL, barcode->YL, barcode->XR, barcode->YR}), given) << c.what;
        }
        EXPECT_EQ(barcode->XR - barcode->XL, barcode->Width) << c.what;
        EXPECT_EQ(barcode->YR - barcode->YL, barcode->Height) << c.what;

        const QImage surface = Surface(*form);
        const QRect onSurface = OnSurface(barcode->XL, barcode->YL, barcode->XR, barcode->YR);
        EXPECT_GT(Dark(surface, onSurface), onSurface.width() * onSurface.height() / 5) << c.what << ": bars";
        // A QR Code of the shipped module size has under three pixels a
        // module on this surface: enlarged for the scanner.
        const QImage enlarged = surface.scaled(surface.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_EQ(ScanBarcode(enlarged, shots, QStringLiteral("click-surface-%1").arg(int(&c - cases))), QStringLiteral("LUDEX44")) << c.what;
        const QImage page = PrintedPage(*form);
        ASSERT_FALSE(page.isNull()) << c.what;
        const QRect onPage = OnPage(*barcode);
        EXPECT_GT(Dark(page, onPage), onPage.width() * onPage.height() / 5) << c.what << " on the printed page";
        EXPECT_EQ(ScanBarcode(page, shots, QStringLiteral("click-page-%1").arg(int(&c - cases))), QStringLiteral("LUDEX44")) << c.what;

        // One undo takes it away for the next case.
        QDirIterator printed(QDir(root.path()).filePath(QStringLiteral("data")), {QStringLiteral("*.pdf")},
                             QDir::Files, QDirIterator::Subdirectories);
        while (printed.hasNext())
            QFile::remove(printed.next());
        form->RunCommand(QStringLiteral("Undo"));
        ASSERT_EQ(CurrentJob->Count(), empty) << c.what;
    }

    // Content the symbology refuses has no bars to measure: the reason shows
    // at the click instead.
    const QImage blank = Surface(*form);
    const QRect at = OnSurface(5000, 5000, 5000, 5000);
    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::FixedText, false);
    QTimer::singleShot(0, [] {
        TTexteingabe &d = TexteingabeDialog();
        d.BCButton->click();
        d.Entry().TemplateObject().Symbology = BarcodeType::EAN;
        d.TextEingabeMemo->setPlainText(QStringLiteral("LUDEX44"));
        d.OKButton->click();
    });
    tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, at.left(), at.top());
    tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, at.left(), at.top());
    tools.ChooseTool(Tool::Mark, false);
    ASSERT_EQ(CurrentJob->Count(), empty + 1);
    const QImage refused = Surface(*form);
    EXPECT_GT(Changed(blank, refused), 100);
    EXPECT_GT(Dark(refused, at.adjusted(-100, -20, 100, 20)), 100) << "next to the click";
}

// One character of a new user's text styled in the extended text editor
// from the object popup: only that character changes, on the surface and on
// the printed page, and one undo takes the change back.
TEST_F(FirstObjects, ACharacterStyledInTheExtendedTextEditorShowsAndPrints)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    TextTool(*form, OnSurface(500, 500, 6500, 2500), QStringLiteral("Ludex"), {});
    TBMObject *header = LastHeader();
    ASSERT_TRUE(header);
    ASSERT_EQ(header->FontType, FontKind::Engraving);
    const std::int32_t group = header->Group;
    const auto character = [group](int k) -> TBMObject & { return Character(group, k); };
    const QImage before = Surface(*form);
    const QStringList firstPrint = PrintOnPdfPrinter(*form);
    ASSERT_EQ(firstPrint.size(), 1);
    constexpr double dpi = 200;
    const QImage pageBefore = RenderPdfPage(firstPrint.first(), 1, dpi);

    // Character 2 bold and underlined through the window.
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkGroup(group);
    bool opened = false;
    OnModal<TExtendedTextEditWin>([&opened](TExtendedTextEditWin *w) {
        opened = true;
        EXPECT_EQ(w->TextStringGrid->item(0, 1)->text(), QStringLiteral("Ludex"));
        QTest::mouseClick(w->LetterDrawGrid, Qt::LeftButton, {}, QPoint(TLetterDrawGrid::CellSize + 25, 25));
        w->BoldButton->click();
        w->UnderlineButton->click();
        if (const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(QDir(dir).filePath(QStringLiteral("extended-text-editor-shipped-fonts.png")));
        }
        w->OKButton->click();
    });
    notifier.clear();
    form->RunCommand(QStringLiteral("ExtendedTextEditor"));
    EXPECT_TRUE(opened);
    EXPECT_EQ(notifier.count(), 0u);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(character(k).FontStyle, k == 2 ? 0x05 : 0x00) << "character " << k;

    // On the surface: what changed lies in the column of character 2.
    const TBMObject &c2 = character(2);
    const std::int32_t below = c2.Size / 2;
    const QRect column = OnSurface(c2.XL, c2.YL, c2.XR, c2.YR + below).adjusted(-2, -2, 2, 2);
    const QImage after = Surface(*form);
    int inside = 0, outside = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y))
                ++(column.contains(x, y) ? inside : outside);
    EXPECT_GT(inside, 10) << "the underline shows";
    EXPECT_EQ(outside, 0);

    // On the printed page: more ink under character 2, the same elsewhere.
    ASSERT_TRUE(QFile::remove(firstPrint.first()));
    const QStringList secondPrint = PrintOnPdfPrinter(*form);
    ASSERT_EQ(secondPrint.size(), 1);
    const QImage pageAfter = RenderPdfPage(secondPrint.first(), 1, dpi);
    ASSERT_EQ(pageAfter.size(), pageBefore.size());
    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    const auto px = [&](std::int32_t model) { return int(model / 100.0 / 25.4 * dpi); };
    const QRect printed(QPoint(px(c2.XL + l.BorderLeft), px(c2.YL + l.BorderTop)),
                        QPoint(px(c2.XR + l.BorderLeft), px(c2.YR + below + l.BorderTop)));
    EXPECT_GT(Dark(pageAfter, printed), Dark(pageBefore, printed) + 10);
    const TBMObject &c4 = character(4);
    const QRect other(QPoint(px(c4.XL + l.BorderLeft), px(c4.YL + l.BorderTop)),
                      QPoint(px(c4.XR + l.BorderLeft), px(c4.YR + below + l.BorderTop)));
    EXPECT_EQ(Dark(pageAfter, other), Dark(pageBefore, other));

    const QString shotDir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!shotDir.isEmpty()) {
        QDir().mkpath(shotDir);
        after.save(QDir(shotDir).filePath(QStringLiteral("extended-text-surface.png")));
        pageAfter.save(QDir(shotDir).filePath(QStringLiteral("extended-text-pdf-page.png")));
    }

    // One undo step takes it back.
    form->RunCommand(QStringLiteral("Undo"));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(character(k).FontStyle, 0) << "character " << k;
}

// The full-page preview draws an engraving text's strokes as the page
// prints them: every stroke pixel of the preview lies on the printed
// strokes, widened by a pixel (no tool-wide pieces with spikes at the
// joints).
TEST_F(FirstObjects, ThePreviewDrawsAnEngravingTextAsThePagePrintsIt)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    TextTool(*form, OnSurface(500, 500, 8500, 2500), QStringLiteral("ABCD 08S"), {});
    TBMObject *header = LastHeader();
    ASSERT_TRUE(header);
    ASSERT_EQ(header->FontType, FontKind::Engraving);
    ObjectSelection->UnmarkAll();
    const TBMObject &plate = CurrentJob->Plate();
    ASSERT_EQ(plate.Width, 10000);
    ASSERT_EQ(plate.Height, 10000);
    // At 254 dpi a page pixel is 0.1 mm; the preview of this size fits the
    // plate at the same scale, 75 pixels from its corner.
    const QImage preview = PaintFullScreenPreview(QSize(1150, 1150));
    ASSERT_FALSE(preview.isNull());
    const QRect text = QRect(QPoint(header->XL / 10, header->YL / 10), QPoint(header->XR / 10, header->YR / 10))
                           .adjusted(-20, -20, 20, 20);

    notifier.clear();
    const QStringList pdfs = PrintOnPdfPrinter(*form);
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(u' ').toStdString();
    const QImage page = RenderPdfPage(pdfs.first(), 1, 254);
    ASSERT_FALSE(page.isNull());
    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    const QPoint pageOrigin(l.BorderLeft / 10, l.BorderTop / 10);
    const auto inkOnPage = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p = QPoint(x + dx, y + dy) + pageOrigin;
                if (page.rect().contains(p) && qGray(page.pixel(p)) < 224)
                    return true;
            }
        return false;
    };
    int drawn = 0, outside = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) {
            if (qGray(preview.pixel(x + 75, y + 75)) >= 128)
                continue;
            ++drawn;
            outside += !inkOnPage(x, y);
        }
    EXPECT_GT(drawn, 500) << "the text shows in the preview";
    EXPECT_EQ(outside, 0) << "of " << drawn << " stroke pixels of the preview";
    EXPECT_EQ(CurrentJob->ToolSimulation, 0) << "the job is as it was";
}

// A character of a new user's engraving text set to a TrueType font in the
// extended text editor: the surface, the printed page and the machine get
// the character's TrueType outline.
TEST_F(FirstObjects, ATrueTypeCharacterInAnEngravingTextPrintsAndEngraves)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    TextTool(*form, OnSurface(500, 500, 6500, 2500), QStringLiteral("Ludex"), {});
    TBMObject *header = LastHeader();
    ASSERT_TRUE(header);
    ASSERT_EQ(header->FontType, FontKind::Engraving);
    const std::int32_t group = header->Group;
    const auto character = [group](int k) -> TBMObject & { return Character(group, k); };

    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkGroup(group);
    QString face;
    OnModal<TExtendedTextEditWin>([&face](TExtendedTextEditWin *w) {
        QTest::mouseClick(w->LetterDrawGrid, Qt::LeftButton, {}, QPoint(TLetterDrawGrid::CellSize + 25, 25));
        w->TrueTypeSpeedButton->click();
        const int i = w->FontComboBox->findText(QStringLiteral("DejaVu Sans"));
        w->FontComboBox->setCurrentIndex(std::max(i, 0));
        emit w->FontComboBox->activated(w->FontComboBox->currentIndex());
        face = w->FontComboBox->currentText();
        w->OKButton->click();
    });
    form->RunCommand(QStringLiteral("ExtendedTextEditor"));
    const TBMObject &c1 = character(1);
    const TBMObject &c2 = character(2);
    ASSERT_EQ(c2.TrueType, 1);
    ASSERT_EQ(c2.FontName, face);
    ASSERT_GT(c2.XR - c2.XL, 500) << "laid out with its TrueType advance";

    EXPECT_GT(Dark(Surface(*form), OnSurface(c2.XL, c2.YL, c2.XR, c2.YR).adjusted(3, 0, -3, 0)), 10)
        << "a text without a TrueType header draws its TrueType character itself";

    const QImage page = PrintedPage(*form);
    EXPECT_GT(Dark(page, OnPage(c1)), 100) << "the engraving character prints";
    EXPECT_GT(Dark(page, OnPage(c2)), 100) << "the TrueType character prints";

    // To the machine, as HPGL into a file (the machine's "send to file").
    ASSERT_FALSE(ProgramOptions->MachineList.empty());
    ProgramOptions->MachineList[0].SendToFile = true;
    ProgramOptions->MachineList[0].ProtocolType = 1;
    const QString plot = QDir(root.path()).filePath(QStringLiteral("text.plt"));
    OutputState().ForcedOutputFileName = plot;
    CurrentJob->OutputMode = OutputMode::Engraving;
    form->RunCommand(QStringLiteral("Print"));
    QFile file(plot);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Plotter units of 1/1016 inch from the plate's corner, y upwards.
    int drawnInC1 = 0, drawnInC2 = 0;
    const QRegularExpression pd(QStringLiteral("PD(-?\\d+) (-?\\d+);"));
    for (auto m = pd.globalMatch(QString::fromLatin1(file.readAll())); m.hasNext();) {
        const auto hit = m.next();
        const double x = hit.captured(1).toInt() * 2.54, y = -hit.captured(2).toInt() * 2.54;
        if (y < c2.YL || y > c2.YR + 100)
            continue;
        drawnInC1 += x > c1.XL && x < c1.XR;
        drawnInC2 += x > c2.XL && x < c2.XR;
    }
    EXPECT_GE(drawnInC1, 2) << "the engraving character is engraved";
    EXPECT_GT(drawnInC2, 20) << "the TrueType character is engraved along its outline";
}

TEST_F(FirstObjects, AFactoryResetKeepsTheColours)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    ProgramOptions->UseBorderCol = false;
    ProgramOptions->UseFillCol = true;
    ProgramOptions->BorderCol = 255;
    ProgramOptions->SaveSettings();
    ASSERT_TRUE(ResetSettingsToFactory(*ProgramOptions, programDir));
    EXPECT_TRUE(ProgramOptions->UseBorderCol);
    EXPECT_FALSE(ProgramOptions->UseFillCol);
    EXPECT_EQ(ProgramOptions->BorderCol, 0);
    EXPECT_EQ(ProgramOptions->FillCol, 0);
    // And they are in the user's file for the next start.
    const IniFile saved(UserSettingsFile());
    EXPECT_TRUE(saved.ReadBool(QStringLiteral("COLORPROP"), QStringLiteral("USEBORDERCOL"), false));
    EXPECT_FALSE(saved.ReadBool(QStringLiteral("COLORPROP"), QStringLiteral("USEFILLCOL"), true));
}

TEST_F(FirstObjects, ASymbolFromTheWizardShowsAndPrints)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    const QImage before = Surface(*form);
    const int objects = CurrentJob->Count();
    // The wizard as it opens, in its first symbol font; the mark is a
    // pictogram there, a plain letter elsewhere.
    OnModal<TSymbolWizWin>([](TSymbolWizWin *w) {
        w->SymbolListBox->setCurrentRow('n' - 33);
        w->HeightEdit->setText(QStringLiteral("20"));
        w->CreateButton->click();
    });
    form->RunCommand(QStringLiteral("SymbolWizard"));
    ASSERT_EQ(CurrentJob->Count(), objects + 2);
    TBMObject *header = LastHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Height, 2000);
    EXPECT_EQ(header->FontName, DefaultSymbolFont());
    EXPECT_GT(Changed(before, Surface(*form)), 100) << "the symbol shows on the surface";
    EXPECT_GT(Dark(PrintedPage(*form), OnPage(*header)), 100) << "and on the printed page";
}

TEST_F(FirstObjects, TheScaleWizardDrawsScalesInBothFontKindsAndOneUndoTakesEachAway)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    const int before = CurrentJob->Count();
    const QImage empty = Surface(*form);

    // As offered: the object defaults' engraving font, a horizontal scale.
    for (bool trueType : {false, true}) {
        OnModal<TScaleWizDlg>([trueType](TScaleWizDlg *d) {
            if (!trueType) {
                EXPECT_EQ(d->TrueTypeButton->isChecked(), ProgramOptions->UseTT);
                EXPECT_EQ(d->FontComboBox->currentText(), ProgramOptions->Font);
            }
            for (int i = 0; i < 3; ++i)
                d->NextButton->click();
            if (trueType)
                d->TrueTypeButton->click();
            // On a real screen (xcb): the open font list with the preview of the entry under the mouse.
            const QString shotDir = qEnvironmentVariable("LUDEX_SHOT_DIR");
            if (!shotDir.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
                d->FontComboBox->showPopup();
                QTest::qWait(300);
                QAbstractItemView *view = d->FontComboBox->view();
                QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
                QTest::qWait(300);
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QDir(shotDir).filePath(QStringLiteral("scale-font-list-%1.png").arg(trueType ? "tt" : "engr")));
                d->FontComboBox->hidePopup();
            }
            d->CancelButton->click();
        });
        notifier.clear();
        form->RunCommand(QStringLiteral("ScaleWizard"));
        EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
        int headers = 0, lines = 0;
        for (int i = before; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = CurrentJob->Items(i);
            EXPECT_EQ(o.Marked, 1);
            if (o.Kind == ObjectKind::DataHeader) {
                ++headers;
                EXPECT_EQ(o.FontType, trueType ? FontKind::TrueType : FontKind::Engraving);
            }
            lines += o.Kind == ObjectKind::Polyline;
        }
        EXPECT_EQ(headers, 11) << "0, 10, ..., 100";
        EXPECT_EQ(lines, 1);
        const QImage drawn = Surface(*form);
        // The labels above the middle of the plate show (not only the ticks).
        const TBMObject *label = LastHeader();
        ASSERT_TRUE(label);
        const QRect area = OnSurface(label->XL, label->YL, label->XR, label->YR).adjusted(-2, -2, 2, 2);
        EXPECT_GT(Dark(drawn, area), 10) << (trueType ? "TrueType" : "engraving") << " label drawn";
        EXPECT_GT(Changed(empty, drawn), 500);
        const QString shotDir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!shotDir.isEmpty()) {
            QDir().mkpath(shotDir);
            drawn.save(QDir(shotDir).filePath(QStringLiteral("scale-on-plate-%1.png").arg(trueType ? "tt" : "engr")));
        }

        form->RunCommand(QStringLiteral("Undo"));
        EXPECT_EQ(CurrentJob->Count(), before) << "one undo step takes the whole scale";
        EXPECT_EQ(Changed(empty, Surface(*form)), 0);
    }

    // A user without the right gets the message and no wizard.
    ASSERT_TRUE(UserData);
    UserData->ScaleWizard = false;
    notifier.clear();
    {
        ShownDialogs dialogs;
        form->RunCommand(QStringLiteral("ScaleWizard"));
        EXPECT_EQ(notifier.count(), 1u);
        EXPECT_EQ(dialogs.AfterQueuedEvents(), "");
    }
    EXPECT_EQ(CurrentJob->Count(), before);
    UserData->ScaleWizard = true;
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// A new user's rectangle, fixed text, Code 128 and variable text, all
// marked, grouped, and Apply in the object properties with nothing
// changed: every object stays what it is, and the printed page holds the
// text, the barcode, which scans, and the variable text's value.
TEST_F(FirstObjects, ApplyOnAGroupOfEveryKindKeepsEachAndPrintsThemAll)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    form->resize(1200, 900);
    QCoreApplication::processEvents();
    TObjektSettings *properties = ObjectPropertiesOf(*form);
    ASSERT_TRUE(properties);
    properties->show();

    TSurfaceTools &tools = form->Zeichenflaeche()->Tools();
    tools.ChooseTool(Tool::Rectangle, false);
    DragOnSurface(tools, lx::test::OnSurface(500, 500), lx::test::OnSurface(4500, 2000));
    tools.ChooseTool(Tool::Mark, false);
    TextTool(*form, OnSurface(500, 2500, 4500, 4000), QStringLiteral("Ludex 44"), {});
    const std::int32_t text = LastHeader()->Group;
    TextTool(*form, OnSurface(5000, 500, 9500, 4500), QStringLiteral("LUDEX44"), [](TTexteingabe &d) {
        d.BCButton->click();
        d.Entry().TemplateObject().Symbology = 11;
    });
    ASSERT_EQ(LastHeader()->FontType, FontKind::Barcode);
    const std::int32_t variable =
        VariableTextToolOnPlate(*form, QRect(QPoint(5000, 5000), QPoint(9500, 6500)), QStringLiteral("Name"));
    ASSERT_GT(variable, 0);

    struct Was {
        TBMObject *object;
        std::uint8_t kind;
        std::int32_t fontType;
        std::uint32_t kindFlags;
    };
    std::vector<Was> was;
    TBMObject *code = nullptr;
    TBMObject *name = nullptr;
    TBMObject *words = nullptr;
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        TBMObject &o = CurrentJob->Items(i);
        was.push_back({&o, o.Kind, o.FontType, o.TextFlags.Bits & 0x3u});
        if (o.Kind != ObjectKind::DataHeader)
            continue;
        if (o.FontType == FontKind::Barcode)
            code = &o;
        else if (o.Group == variable)
            name = &o;
        else if (o.Group == text)
            words = &o;
    }
    ASSERT_TRUE(code && name && words);
    form->RunCommand(QStringLiteral("SelectAll"));
    form->RunCommand(QStringLiteral("Group"));
    ObjectSelection->UnmarkAll();
    ObjectSelection->MarkGroup(LastHeader()->Group);
    properties->Refresh(true);
    properties->GenerateButton->click();
    for (const Was &w : was) {
        EXPECT_EQ(w.object->Kind, w.kind);
        EXPECT_EQ(w.object->FontType, w.fontType);
        EXPECT_EQ(w.object->TextFlags.Bits & 0x3u, w.kindFlags);
    }

    const QString shots = QDir(root.path()).filePath(QStringLiteral("shots"));
    QDir().mkpath(shots);
    const QImage page = PrintedPage(*form);
    ASSERT_FALSE(page.isNull());
    page.save(QDir(shots).filePath(QStringLiteral("group-page.png")));
    EXPECT_EQ(ScanBarcode(page, shots, QStringLiteral("group-page-barcode")), QStringLiteral("LUDEX44"));
    EXPECT_GT(Dark(page, OnPage(*words)), 100) << "the text is printed";
    // The variable text is the group's member now: its value prints in the
    // place it was made at.
    const auto px = [](std::int32_t model) { return int(model / 100.0 / 25.4 * dpi); };
    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    EXPECT_GT(Dark(page, QRect(QPoint(px(5000 + l.BorderLeft), px(5000 + l.BorderTop)),
                               QPoint(px(9500 + l.BorderLeft), px(6500 + l.BorderTop)))),
              100)
        << "the variable text's value is printed";
    EXPECT_TRUE(name->TextFlags.Has(0)) << "the variable text stays one";
    EXPECT_EQ(code->FontType, FontKind::Barcode);
}

} // namespace
} // namespace lx::test
