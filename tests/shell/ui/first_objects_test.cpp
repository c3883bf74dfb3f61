// A new user's first objects, with the settings the program ships (the
// user's settings seed and the factory file), not settings a test writes:
// a text in the default engraving font, a TrueType text and a Code 128
// barcode show on the surface, print on the PDF printer and the barcode
// scans from both. A factory reset keeps the colours.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include "editor/drawing_surface_widget.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "editor/symbol_wizard_dialog.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "pdf/pdf_renderer.h"
#include "render/screen_factors.h"
#include "platform/ini_file.h"
#include "settings/configuration_dialog.h"
#include "settings/program_folders.h"
#include "settings/program_option.h"
#include "shell_fixture.h"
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

class FirstObjects : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The program folder as shipped: factory file, settings seed, fonts.
        const QDir shipped(QStringLiteral(LUDEX_PROGRAM_DIR));
        const QDir program(programDir);
        QFile::remove(program.filePath(QStringLiteral("LudexSettings.ini")));
        ASSERT_TRUE(QFile::copy(shipped.filePath(QStringLiteral("LudexSettings.ini")),
                                program.filePath(QStringLiteral("LudexSettings.ini"))));
        ASSERT_TRUE(program.mkpath(QStringLiteral("Default/Settings")));
        const QDir seed(shipped.filePath(QStringLiteral("Default/Settings")));
        for (const QString &file : seed.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(seed.filePath(file), program.filePath(QStringLiteral("Default/Settings/") + file)));
        ASSERT_TRUE(QFile::link(shipped.filePath(QStringLiteral("fonts")), program.filePath(QStringLiteral("fonts"))));
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
        // The start dialog is cancelled: the empty job of a first start.
        ShellHooks.RunStartDialog = [] { return 2; };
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
        form.RepaintSurface();
        // Kerned texts are drawn by a second paint that the first one asks for.
        for (int i = 0; i < 5; ++i)
            QTest::qWait(20);
        return form.Zeichenflaeche()->grab().toImage();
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

    static constexpr double dpi = 200;

    // The job printed on the PDF printer, its only page rendered at dpi.
    QImage PrintedPage(TForm1 &form)
    {
        CurrentJob->OutputMode = OutputMode::Printers;
        CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
        notifier.clear();
        form.RunCommand(QStringLiteral("Print"));
        QStringList pdfs;
        QDirIterator it(QDir(root.path()).filePath(QStringLiteral("data")), {QStringLiteral("*.pdf")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            pdfs << it.next();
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
    const QImage page = PrintedPage(*form);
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

} // namespace
} // namespace lx::test
