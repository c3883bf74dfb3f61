// A new user's variable texts on paper and in PDF files, from the settings
// the program ships (in English, and in German for the list): a text made with the variable-text tool and its value
// editor prints in the engraving font and in TrueType; a list of names
// imported from a file and assigned to it prints one name a page on the PDF
// printer, in PDF output mode and through an Auto-Job script, with no blank
// page for the empty line at the end of the file. The files take the job's
// name.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>

#include "autojob/auto_job_process.h"
#include "autojob/auto_job_process_dialog.h"
#include "autojob/auto_job_thread.h"
#include "autojob/job_editor_dialog.h"
#include "autojob/script_text.h"
#include "editor/editor_state.h"
#include "editor/object_selection.h"
#include "editor/surface_tools.h"
#include "editor/tool_selection.h"
#include "import/convert_text_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_dispatcher.h"
#include "pdf/pdf_renderer.h"
#include "printers/printer_output_dialog.h"
#include "platform/printer_service.h"
#include "render/paint_flags.h"
#include "render/screen_factors.h"
#include "settings/global_counters.h"
#include "settings/program_option.h"
#include "shell/later_services.h"
#include "shell_fixture.h"
#include "texts/column_assignment_dialog.h"
#include "texts/text_entry_dialog.h"
#include "texts/text_list_grid_view.h"
#include "texts/text_list_model.h"
#include "texts/variable_text_dialog.h"
#include "texts/variable_fields.h"
#include "support/private_cupsd.h"
#include "support/queued_events.h"

namespace lx::test {
namespace {

class VariableTextOutput : public ShippedStartTest {
protected:
    void SetUp() override
    {
        ShippedStartTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
    }

    // The first start; with german, the seed with German chosen.
    std::unique_ptr<TForm1> FirstStart(bool german = false)
    {
        EXPECT_FALSE(QFile::exists(UserSettingsFile()));
        if (german) {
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

    static QPoint OnSurface(std::int32_t x, std::int32_t y)
    {
        return {ModelToPixels(x) + ScreenFactors.OriginX, ModelToPixels(y) + ScreenFactors.OriginY};
    }

    static void Drag(TSurfaceTools &tools, QPoint from, QPoint to)
    {
        tools.MouseDown(Qt::LeftButton, {Qt::NoModifier, Qt::LeftButton}, from.x(), from.y());
        tools.MouseMove({Qt::NoModifier, Qt::LeftButton}, to.x(), to.y());
        tools.MouseUp(Qt::LeftButton, {Qt::NoModifier, Qt::NoButton}, to.x(), to.y());
    }

    // The variable-text tool over the plate's rectangle (model units); the
    // value editor gets one row holding value.
    static TBMObject *VariableTextTool(TForm1 &form, QRect at, const QString &value)
    {
        TSurfaceTools &tools = form.Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::VariableText, false);
        bool seen = false;
        OnModal<TVTextEingabe>([&seen, value](TVTextEingabe *d) {
            seen = true;
            d->AddRowButton->click();
            d->VarTextGrid->item(0, 1)->setText(value);
            d->OkButton->click();
        });
        Drag(tools, OnSurface(at.left(), at.top()), OnSurface(at.right(), at.bottom()));
        tools.ChooseTool(Tool::Mark, false);
        EXPECT_TRUE(seen) << "the tool opens the value editor";
        for (int i = CurrentJob->Count() - 1; i >= 1; --i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).TextFlags.Has(0))
                return &CurrentJob->Items(i);
        return nullptr;
    }

    static void FixedTextTool(TForm1 &form, QRect at, const QString &text)
    {
        TSurfaceTools &tools = form.Zeichenflaeche()->Tools();
        tools.ChooseTool(Tool::FixedText, false);
        QTimer::singleShot(0, [text] {
            TTexteingabe &dialog = TexteingabeDialog();
            dialog.TextEingabeMemo->setPlainText(text);
            dialog.OKButton->click();
        });
        Drag(tools, OnSurface(at.left(), at.top()), OnSurface(at.right(), at.bottom()));
        tools.ChooseTool(Tool::Mark, false);
    }

    // The group's header, found again after edits that rebuild the job's list.
    static TBMObject *Header(std::int32_t group)
    {
        for (int i = 1; i < CurrentJob->Count(); ++i)
            if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Group == group)
                return &CurrentJob->Items(i);
        return nullptr;
    }

    static void Mark(std::int32_t group)
    {
        ObjectSelection->UnmarkAll();
        if (TBMObject *h = Header(group))
            ObjectSelection->MarkObject(*h);
    }

    // Switched to a TrueType font with the font toolbar and filled in black,
    // not outlined as the shipped defaults draw it: a text a PDF reader reads.
    // The fill is set on the object: the engraving-properties window refuses
    // its OK on this text (left to that window's owners).
    static void FilledTrueType(TForm1 &form, std::int32_t group)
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

    // A device button of the print panel.
    static void ChooseDevice(TForm1 &form, const char *button, std::uint8_t mode)
    {
        auto *b = qobject_cast<QAbstractButton *>(form.Component(QLatin1String(button)));
        ASSERT_TRUE(b) << button;
        b->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(CurrentJob->OutputMode, mode) << button;
        if (mode == OutputMode::Printers)
            CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    }

    QString DataDir() const { return QDir(root.path()).filePath(QStringLiteral("data")); }

    // Every PDF below the data folder, by name.
    QStringList Pdfs() const
    {
        QStringList pdfs;
        QDirIterator it(DataDir(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            pdfs << QDir(DataDir()).relativeFilePath(it.next());
        std::sort(pdfs.begin(), pdfs.end());
        return pdfs;
    }

    void RemovePdfs() const
    {
        for (const QString &pdf : Pdfs())
            QFile::remove(QDir(DataDir()).filePath(pdf));
    }

    // The text of each page of a PDF of the data folder, as pdftotext reads it.
    QStringList PageTexts(const QString &pdf) const
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QDir(DataDir()).filePath(pdf), QStringLiteral("-")});
        if (!p.waitForFinished(60000))
            return {QStringLiteral("(pdftotext did not finish)")};
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(u'\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast(); // after the last page's form feed
        for (QString &page : pages)
            page = page.simplified();
        return pages;
    }

    // The page texts of all PDFs, one after the other.
    QStringList AllPageTexts() const
    {
        QStringList texts;
        for (const QString &pdf : Pdfs())
            texts += PageTexts(pdf);
        return texts;
    }

    static int Dark(const QImage &image, const QRect &area)
    {
        int n = 0;
        const QRect r = area.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    }

    static constexpr double dpi = 150;

    // Where an object of the plate lies on a printed page of one plate.
    static QRect OnPage(const TBMObject &o)
    {
        const TPrinterLayout &l = CurrentJob->PrinterLayout;
        const auto px = [](std::int32_t model) { return int(model / 100.0 / 25.4 * dpi); };
        return QRect(QPoint(px(o.XL + l.BorderLeft), px(o.YL + l.BorderTop)),
                     QPoint(px(o.XR + l.BorderLeft), px(o.YR + l.BorderTop)));
    }

    void SaveAs(TForm1 &form, const QString &file)
    {
        fileDialogs.choose(file);
        form.Action(QStringLiteral("SaveAsJob"))->trigger();
        ASSERT_EQ(CurrentJob->FileName, file);
    }

    // With LUDEX_SHOT_DIR set, the PDFs are kept there to be looked at.
    void KeepPdfs(const QString &prefix) const
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        for (const QString &pdf : Pdfs())
            QFile::copy(QDir(DataDir()).filePath(pdf), QDir(dir).filePath(prefix + QFileInfo(pdf).fileName()));
    }

    void Shot(const QImage &image, const QString &name) const
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
        }
    }
    // A variable text drawn with the tool, filled in TrueType and bound to the
    // list by its layout order (a column's caption or number), unmarked again.
    static void BoundVariableText(TForm1 &form, const QString &order, std::int32_t &group)
    {
        TBMObject *text = VariableTextTool(form, QRect(QPoint(500, 500), QPoint(8000, 2500)), QStringLiteral("Name"));
        ASSERT_TRUE(text);
        group = text->Group;
        ASSERT_NO_FATAL_FAILURE(FilledTrueType(form, group));
        Mark(group);
        OnModal<TSelectLayoutOrder>([&order](TSelectLayoutOrder *d) {
            d->UseColsEdit->setText(order);
            d->OKButton->click();
        });
        form.RunCommand(QStringLiteral("LayoutOrder"));
        ASSERT_EQ(Header(group)->Name, order);
        ObjectSelection->UnmarkAll();
    }
};

TEST_F(VariableTextOutput, AVariableTextPrintsInTheEngravingFontAndInTrueType)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    TBMObject *text = VariableTextTool(*form, QRect(QPoint(500, 500), QPoint(6000, 2000)), QStringLiteral("HELLO"));
    ASSERT_TRUE(text);
    const std::int32_t group = text->Group;
    EXPECT_EQ(text->FontType, FontKind::Engraving) << "the shipped default font";
    EXPECT_EQ(text->Lines, QStringList{QStringLiteral("HELLO")});
    FixedTextTool(*form, QRect(QPoint(500, 3000), QPoint(4000, 4500)), QStringLiteral("FIX"));

    // Edited, never saved: the names of the language stay.
    EXPECT_EQ(CurrentJob->FileName, QStringLiteral("Untitled.qxf"));
    auto *fileName = qobject_cast<QLabel *>(form->Component(QStringLiteral("FileNameLabel")));
    ASSERT_TRUE(fileName);
    EXPECT_EQ(fileName->text(), QStringLiteral("Untitled.qxf"));
    EXPECT_EQ(CurrentJob->JobInfo.value(4), QStringLiteral("new plate"));
    ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "LabelprinterButton", OutputMode::Printers));
    form->RunCommand(QStringLiteral("Print"));
    EXPECT_EQ(Pdfs(), QStringList{QStringLiteral("Jobs/Untitled/Untitled.pdf")});
    SaveAs(*form, QDir(ProgramOptions->DirJobs).filePath(QStringLiteral("sign1.qxf")));

    struct Device {
        const char *what;
        const char *button;
        std::uint8_t mode;
        const char *file; // below the data folder
    };
    const Device devices[] = {
        {"PDF printer", "LabelprinterButton", OutputMode::Printers, "Jobs/sign1/sign1.pdf"},
        {"PDF output", "LudexPDFRadioButton", OutputMode::Pdf, "Jobs/sign1/sign1 - 001.pdf"},
    };
    for (const bool trueType : {false, true}) {
        if (trueType)
            ASSERT_NO_FATAL_FAILURE(FilledTrueType(*form, group));
        for (const Device &d : devices) {
            SCOPED_TRACE(std::string(d.what) + (trueType ? ", TrueType" : ", engraving font"));
            RemovePdfs();
            ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, d.button, d.mode));
            notifier.clear();
            form->RunCommand(QStringLiteral("Print"));
            ASSERT_EQ(Pdfs(), QStringList{QString::fromLatin1(d.file)});
            const QImage page = RenderPdfPage(QDir(DataDir()).filePath(Pdfs().first()), 1, dpi);
            ASSERT_FALSE(page.isNull());
            Shot(page, QStringLiteral("variable-text-%1-%2").arg(int(d.mode)).arg(trueType ? "tt" : "engraving"));
            const TBMObject *h = Header(group);
            ASSERT_TRUE(h);
            EXPECT_GT(Dark(page, OnPage(*h)), 100) << "the variable text on the page";
            if (trueType) {
                EXPECT_EQ(PageTexts(Pdfs().first()).join(u'|').toStdString(), "HELLO");
            }
        }
    }
}

// The digits of a variable text made with the tool in the shipped default
// engraving font print side by side, as the screen shows them and as the
// same digits of a fixed text print: as many runs of inked columns across
// the text's row of the page, on the PDF printer and as a PDF file.
TEST_F(VariableTextOutput, TheDigitsOfAnEngravingVariableTextPrintSideBySide)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    TBMObject *text = VariableTextTool(*form, QRect(QPoint(500, 500), QPoint(6000, 2000)), QStringLiteral("123"));
    ASSERT_TRUE(text);
    const std::int32_t group = text->Group;
    EXPECT_EQ(text->FontType, FontKind::Engraving) << "the shipped default font";
    FixedTextTool(*form, QRect(QPoint(500, 3000), QPoint(6000, 4500)), QStringLiteral("123"));
    std::int32_t fixedGroup = -1;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if (CurrentJob->Items(i).Kind == ObjectKind::DataHeader && CurrentJob->Items(i).Group != group)
            fixedGroup = CurrentJob->Items(i).Group;
    ASSERT_TRUE(Header(fixedGroup));

    // Runs of inked columns in the rows of an object's box, across the page.
    const auto runs = [](const QImage &page, const QRect &box) {
        int n = 0;
        bool inked = false;
        for (int x = 0; x < page.width(); ++x) {
            const bool dark = Dark(page, QRect(x, box.top(), 1, box.height())) > 0;
            n += dark && !inked;
            inked = dark;
        }
        return n;
    };
    const struct {
        const char *what;
        const char *button;
        std::uint8_t mode;
    } devices[] = {
        {"PDF printer", "LabelprinterButton", OutputMode::Printers},
        {"PDF output", "LudexPDFRadioButton", OutputMode::Pdf},
    };
    for (const auto &d : devices) {
        SCOPED_TRACE(d.what);
        RemovePdfs();
        ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, d.button, d.mode));
        notifier.clear();
        form->RunCommand(QStringLiteral("Print"));
        ASSERT_EQ(Pdfs().size(), 1);
        const QImage page = RenderPdfPage(QDir(DataDir()).filePath(Pdfs().first()), 1, dpi);
        ASSERT_FALSE(page.isNull());
        Shot(page, QStringLiteral("variable-digits-%1").arg(int(d.mode)));
        const int fixedRuns = runs(page, OnPage(*Header(fixedGroup)));
        EXPECT_EQ(fixedRuns, 3) << "the fixed text's digits";
        EXPECT_EQ(runs(page, OnPage(*Header(group))), fixedRuns) << "the variable text's digits";
    }
}

// The page as pdftoppm draws it, in grey.
QImage RenderWithPdftoppm(const QString &pdf, int dpi)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                         QDir(dir.path()).filePath(QStringLiteral("page"))});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QStringList pngs = QDir(dir.path()).entryList({QStringLiteral("page*.png")});
    return pngs.isEmpty() ? QImage() : QImage(QDir(dir.path()).filePath(pngs.first()));
}

// Accented letters of four languages in the shipped default engraving font,
// printed to the PDF printer and drawn by another program: every letter has
// ink in its own cell, the accents stand above the small letters, and the
// stroke of the ø crosses where the o is empty.
TEST_F(VariableTextOutput, AccentedLettersInTheDefaultEngravingFontHaveInkInThePdf)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    const QString text = QStringLiteral("Zoë Weiß Łódź Ærø");
    FixedTextTool(*form, QRect(QPoint(300, 1000), QPoint(9700, 3000)), text);
    std::vector<const TBMObject *> letters;
    std::int32_t group = -1;
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = CurrentJob->Items(i);
        if (o.Kind == ObjectKind::DataHeader)
            group = o.Group;
        if (o.Kind == ObjectKind::Character && o.Group == group)
            letters.push_back(&o);
    }
    ASSERT_TRUE(Header(group));
    EXPECT_EQ(Header(group)->FontType, FontKind::Engraving) << "the shipped default font";
    QString laidOut;
    for (const TBMObject *o : letters)
        laidOut += o->Lines.value(0);
    ASSERT_EQ(laidOut, text) << "one character object a letter";

    ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "LabelprinterButton", OutputMode::Printers));
    RemovePdfs();
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    // The one box says where the file went.
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_TRUE(box.text.contains(QStringLiteral("Untitled.pdf"))) << box.text.toStdString();
    ASSERT_EQ(Pdfs().size(), 1);
    constexpr int renderDpi = 300;
    const QImage page = RenderWithPdftoppm(QDir(DataDir()).filePath(Pdfs().first()), renderDpi);
    ASSERT_FALSE(page.isNull()) << "pdftoppm draws the page";
    Shot(page, QStringLiteral("accented-letters"));
    KeepPdfs(QStringLiteral("accented-"));

    const TPrinterLayout &l = CurrentJob->PrinterLayout;
    const auto px = [](std::int32_t model) { return int(std::lround(model / 100.0 / 25.4 * renderDpi)); };
    const auto cell = [&](const TBMObject &o) {
        return QRect(QPoint(px(o.XL + l.BorderLeft), px(o.YL + l.BorderTop)),
                     QPoint(px(o.XR + l.BorderLeft), px(o.YR + l.BorderTop)));
    };
    // The topmost row with ink in a cell.
    const auto top = [&](const QRect &r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            if (Dark(page, QRect(r.left(), y, r.width(), 1)) > 0)
                return y;
        return r.bottom() + 1;
    };
    const auto letter = [&](QChar c) -> const TBMObject * {
        for (const TBMObject *o : letters)
            if (o->Lines.value(0) == QString(c))
                return o;
        return nullptr;
    };
    for (const TBMObject *o : letters)
        if (o->Lines.value(0) != QStringLiteral(" "))
            EXPECT_GT(Dark(page, cell(*o)), 20) << "ink for " << o->Lines.value(0).toStdString();

    // The x-height is where the plain o begins.
    const TBMObject *o = letter(u'o');
    ASSERT_TRUE(o);
    const int xTop = top(cell(*o));
    ASSERT_LT(xTop, cell(*o).bottom()) << "the o has ink";
    for (const QChar accented : {u'ë', u'ó', u'ź'}) {
        const TBMObject *a = letter(accented);
        ASSERT_TRUE(a);
        const QRect c = cell(*a);
        const int gap = std::max(2, (c.bottom() - xTop) / 8);
        EXPECT_GT(Dark(page, QRect(QPoint(c.left(), c.top()), QPoint(c.right(), xTop - gap))), 5)
            << "the accent above " << QString(accented).toStdString();
    }
    // The ø's stroke through the middle, where the o has its counter.
    const auto middle = [&](const TBMObject &x) {
        const QRect c = cell(x);
        const int w = std::max(1, c.width() / 8);
        const int h = std::max(2, (c.bottom() - xTop) / 8);
        const QPoint m((c.left() + c.right()) / 2, (xTop + c.bottom()) / 2);
        return QRect(m - QPoint(w, h), m + QPoint(w, h));
    };
    const TBMObject *slashed = letter(u'ø');
    ASSERT_TRUE(slashed);
    EXPECT_EQ(Dark(page, middle(*o)), 0) << "the o is open in the middle";
    EXPECT_GT(Dark(page, middle(*slashed)), 0) << "the stroke of the ø";
}

TEST_F(VariableTextOutput, ImportedNamesPrintOneAPageWithoutABlankPageAfterThem)
{
    auto form = FirstStart(true);
    ASSERT_TRUE(form);
    TBMObject *text = VariableTextTool(*form, QRect(QPoint(500, 500), QPoint(8000, 2500)), QStringLiteral("Name"));
    ASSERT_TRUE(text);
    const std::int32_t group = text->Group;
    ASSERT_NO_FATAL_FAILURE(FilledTrueType(*form, group));

    // The names from a file, the way a user loads a list: the last line of
    // the file ends in an empty line.
    const QString csv = QDir(root.path()).filePath(QStringLiteral("names.csv"));
    Write(csv, "Anna\r\nBernd\r\nClara\r\n\r\n");
    fileDialogs.choose(csv);
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("ImportTextList"));
    ASSERT_EQ(TextList().Cell(1, 1), QStringLiteral("Anna"));
    ASSERT_EQ(TextList().Cell(1, 3), QStringLiteral("Clara"));
    // An empty last record, whichever way it came into the list.
    if (!IsTextListRowEmpty(TextList().RowCount() - 1))
        AppendTextListRow();

    // Column 1 assigned to the marked text through the layout order.
    Mark(group);
    bool assigned = false;
    OnModal<TSelectLayoutOrder>([&assigned](TSelectLayoutOrder *d) {
        d->UseColsEdit->setText(QStringLiteral("1"));
        d->OKButton->click();
        assigned = true;
    });
    form->RunCommand(QStringLiteral("LayoutOrder"));
    ASSERT_TRUE(assigned);
    ASSERT_EQ(Header(group)->Name, QStringLiteral("1"));
    ObjectSelection->UnmarkAll();
    Shot(form->grab().toImage(), QStringLiteral("names-main-window"));

    // Never saved: the untitled name of the language.
    ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "LabelprinterButton", OutputMode::Printers));
    form->RunCommand(QStringLiteral("Print"));
    EXPECT_EQ(Pdfs(), QStringList{QStringLiteral("Jobs/Unbenannt/Unbenannt.pdf")});
    SaveAs(*form, QDir(ProgramOptions->DirJobs).filePath(QStringLiteral("names.qxf")));

    const QStringList names = {"Anna", "Bernd", "Clara"};
    struct Device {
        const char *what;
        const char *button;
        std::uint8_t mode;
        QStringList files;
    };
    const Device devices[] = {
        {"PDF printer", "LabelprinterButton", OutputMode::Printers, {"Jobs/names/names.pdf"}},
        {"PDF output", "LudexPDFRadioButton", OutputMode::Pdf,
         {"Jobs/names/names - 001.pdf", "Jobs/names/names - 002.pdf", "Jobs/names/names - 003.pdf"}},
    };
    for (const Device &d : devices) {
        SCOPED_TRACE(d.what);
        RemovePdfs();
        ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, d.button, d.mode));
        notifier.clear();
        form->RunCommand(QStringLiteral("Print"));
        EXPECT_EQ(Pdfs(), d.files);
        EXPECT_EQ(AllPageTexts().join(u'|').toStdString(), names.join(u'|').toStdString())
            << "one name a page, nothing else, no blank page";
        KeepPdfs(QStringLiteral("mode%1-").arg(int(d.mode)));
        for (const QString &pdf : Pdfs())
            Shot(RenderPdfPage(QDir(DataDir()).filePath(pdf), 1, dpi),
                 QStringLiteral("names-%1-%2").arg(int(d.mode)).arg(QFileInfo(pdf).completeBaseName()));
    }

    // Through an Auto-Job script that loads the job with names of its own,
    // the last of them an empty line, and prints it on the PDF printer.
    ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "LabelprinterButton", OutputMode::Printers));
    form->RunCommand(QStringLiteral("Save"));
    ASSERT_EQ(CurrentJob->Saved, 1);
    const QString watched = QDir(root.path()).filePath(QStringLiteral("watched"));
    QDir().mkpath(watched);
    ProgramOptions->DirAutoJob = watched;
    Write(QDir(watched).filePath(QStringLiteral("A1.lpj")),
          ":#layoutfile#names.qxf;\r\n:#textdata#;\r\nDora\r\nEmil\r\nFritz\r\n\r\n:#enddata#;\r\n:#print#;\r\n"
          ":#eof#;\r\n");
    ASSERT_TRUE(AutoJobProcess);
    AutoJobProcess->Services.Scan = [](const QString &, bool &stopped) {
        stopped = false;
        return QStringLiteral("A1");
    };
    RemovePdfs();
    notifier.clear();
    form->RunCommand(QStringLiteral("PrintOrderLabel"));
    AutoJobProcess->Services.Scan = nullptr;
    EXPECT_EQ(QFileInfo(CurrentJob->FileName).fileName(), QStringLiteral("names.qxf"));
    ASSERT_EQ(Pdfs().size(), 1) << Pdfs().join(u' ').toStdString()
                                << AutoJobProcess->StatusLines().join(u'\n').toStdString();
    EXPECT_TRUE(Pdfs().first().startsWith(QStringLiteral("Jobs/names/names"))) << Pdfs().first().toStdString();
    EXPECT_EQ(AllPageTexts().join(u'|').toStdString(), "Dora|Emil|Fritz");
    KeepPdfs(QStringLiteral("autojob-"));
}

// Both text lists as a user's file with a header line brings them, with
// spare empty rows after the data, and the panel shown anew.
void PutRows(TForm1 &form, const QStringList &captions, const std::vector<QStringList> &rows, int spareRows)
{
    TTextListGrid &g = TextList();
    g.SetSize(int(captions.size()) + 1, int(rows.size()) + 1 + spareRows);
    for (int c = 0; c < captions.size(); ++c)
        g.SetCell(c + 1, 0, captions.at(c));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g.SetCell(c + 1, int(r) + 1, rows[r].at(c));
    TLSaveList() = g;
    auto *view = qobject_cast<TTextListView *>(form.Component(QStringLiteral("TextList")));
    ASSERT_TRUE(view);
    view->RefreshList();
}

// A job in PDF output whose variable text takes the list's column "Name",
// its script made with "Erstellen" and run from the watched folder by the
// Auto-Job window, as often as the script comes.
class ScriptsOfTheJob : public VariableTextOutput {
protected:
    std::unique_ptr<TForm1> form;
    void SetUp() override
    {
        VariableTextOutput::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form = FirstStart();
        ASSERT_TRUE(form);
        std::int32_t group = 0;
        ASSERT_NO_FATAL_FAILURE(BoundVariableText(*form, QStringLiteral("@Name"), group));
        ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "LudexPDFRadioButton", OutputMode::Pdf));
    }
    void TearDown() override
    {
        if (AutoJobThread)
            AutoJobThread->Pause();
        form.reset();
        VariableTextOutput::TearDown();
    }
    // The list as a user's file with a header line brings it, and the job
    // saved with it.
    void ListAndSave(const std::vector<QStringList> &rows)
    {
        ASSERT_NO_FATAL_FAILURE(PutRows(*form, {QStringLiteral("Name"), QStringLiteral("Ort")}, rows, 1));
        ASSERT_NO_FATAL_FAILURE(SaveAs(*form, QDir(ProgramOptions->DirJobs).filePath(QStringLiteral("names.qxf"))));
    }
    // "Automatik > Erstellen", saved with "AutoJob speichern" outside the
    // watched folder.
    QByteArray MadeScript()
    {
        const QString path = QDir(root.path()).filePath(QStringLiteral("outbox/names.lpj"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        fileDialogs.choose(path);
        OnModal<TJobEditorDlg>([](TJobEditorDlg *d) {
            d->SaveButton->click();
            d->OkButton->click();
        });
        form->RunCommand(QStringLiteral("AutoJobEditor"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    // Processing started from the window, without waiting between scripts.
    void StartProcessing()
    {
        ProgramOptions->AutoJobStartDelay = 0;
        ProgramOptions->AutoJobInterval = 20;
        ProgramOptions->AutoJobRestart = 0;
        TAutoJobProcessDlg &window = form->AutoJobWindow();
        window.ProcessStartStopButton->click();
        ASSERT_EQ(window.Statuslabel->text(), Text(37703));
    }
    // The script renamed into the watched folder, as a sender does; the
    // folder it was filed into ("Printed" or "Fehler").
    QString Drop(const QByteArray &script)
    {
        const QString outbox = QDir(root.path()).filePath(QStringLiteral("outbox/drop.lpj"));
        Write(outbox, script);
        const QDir watched(ProgramOptions->DirAutoJob);
        const auto filed = [&](const char *folder) {
            return int(QDir(watched.filePath(QLatin1String(folder))).entryList(QDir::Files).size());
        };
        const int before = filed("Printed") + filed("Fehler");
        EXPECT_TRUE(QFile::rename(outbox, watched.filePath(QStringLiteral("names.lpj"))));
        QTest::qWaitFor([&] { return filed("Printed") + filed("Fehler") != before; }, 3 * kWaitMs / 2);
        // What the run left queued (the window's status) has been done.
        EXPECT_TRUE(RunQueuedEvents());
        const QString printed = watched.filePath(QStringLiteral("Printed"));
        return QDir(printed).entryList(QDir::Files).size() > 0 && filed("Fehler") == 0 ? QStringLiteral("Printed")
               : filed("Fehler") > 0                                                    ? QStringLiteral("Fehler")
                                                                                          : QStringLiteral("none");
    }
    QString Protocol() const { return AutoJobProcess->StatusLines().join(u'\n'); }
};

// The folder already holds the window's numbered PDF: each unattended run
// numbers on and leaves the earlier files as they are.
TEST_F(ScriptsOfTheJob, EveryRunOfTheScriptPrintsTheNextNumberedPdf)
{
    ASSERT_NO_FATAL_FAILURE(ListAndSave({{"Anna", "Berlin"}}));
    form->RunCommand(QStringLiteral("Print"));
    ASSERT_EQ(Pdfs(), QStringList{QStringLiteral("Jobs/names/names - 001.pdf")});
    QFile first(QDir(DataDir()).filePath(Pdfs().first()));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = first.readAll();
    first.close();
    const QByteArray script = MadeScript();
    ASSERT_FALSE(script.isEmpty());
    ASSERT_NO_FATAL_FAILURE(StartProcessing());

    QStringList expected{QStringLiteral("Jobs/names/names - 001.pdf")};
    for (const char *number : {"002", "003"}) {
        SCOPED_TRACE(number);
        notifier.clear();
        ASSERT_EQ(Drop(script).toStdString(), "Printed") << Protocol().toStdString();
        expected << QStringLiteral("Jobs/names/names - %1.pdf").arg(QLatin1String(number));
        EXPECT_EQ(Pdfs(), expected) << Protocol().toStdString();
        EXPECT_TRUE(Protocol().contains(Text(88405) + QLatin1Char(' ') + QLatin1String(number)))
            << Protocol().toStdString();
        EXPECT_EQ(PageTexts(expected.last()).join(u'|').toStdString(), "Anna");
        EXPECT_EQ(notifier.count(), 0u) << "nobody is asked";
        EXPECT_EQ(form->AutoJobWindow().Statuslabel->text(), Text(37703));
    }
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), firstBytes);
    EXPECT_EQ(QDir(QDir(ProgramOptions->DirAutoJob).filePath(QStringLiteral("Printed"))).entryList(QDir::Files).size(),
              2);
}

// The script made from the job fills the list under the job's captions:
// every name prints, and the list keeps its captions. The variable text
// bound to the column "Name" gets no field line (":@@Name@" named no field
// and was logged as an unknown one): the list fills it.
TEST_F(ScriptsOfTheJob, TheMadeScriptPrintsEveryNameAndTheListKeepsItsCaptions)
{
    ASSERT_NO_FATAL_FAILURE(ListAndSave({{"Anna", "Berlin"}, {"Bernd", "Köln"}}));
    const QByteArray script = MadeScript();
    ASSERT_FALSE(DecodeScriptBytes(script).contains(QStringLiteral(":@@Name@"))) << "no line for the variable text";
    ASSERT_NO_FATAL_FAILURE(StartProcessing());
    RemovePdfs();
    ASSERT_EQ(Drop(script).toStdString(), "Printed") << Protocol().toStdString();
    EXPECT_FALSE(Protocol().contains(Text(99007))) << Protocol().toStdString();
    EXPECT_EQ(AllPageTexts().join(u'|').toStdString(), "Anna|Bernd") << Pdfs().join(u' ').toStdString();
    EXPECT_EQ(TextList().Cell(1, 0).toStdString(), "Name");
    EXPECT_EQ(TextList().Cell(2, 0).toStdString(), "Ort");
    // Nothing stray on the plate.
    int strays = 0;
    for (int i = 1; i < CurrentJob->Count(); ++i)
        strays += CurrentJob->Items(i).Group == 0 && CurrentJob->Items(i).Kind == ObjectKind::Character;
    EXPECT_EQ(strays, 0);
    KeepPdfs(QStringLiteral("made-script-"));
}

// A script's field line that gives a variable text without columns the
// scan field prints as the same text holding that field prints from the
// panel, a value scanned: the field's value alone, in the engraving font and
// in TrueType, on the PDF printer and in PDF output.
TEST_F(VariableTextOutput, AScriptsVariableFieldPrintsAsTheSameFieldPrintsFromThePanel)
{
    auto form = FirstStart();
    ASSERT_TRUE(form);
    const QString scanned = QStringLiteral("A-4711");
    const QString scanField = QStringLiteral("@#SCANVAR#@");
    struct ScannedForThePanel {
        explicit ScannedForThePanel(const QString &value) { FieldContext().ScanValue = value; }
        ~ScannedForThePanel() { FieldContext().ScanValue.clear(); }
    } scannedForThePanel(scanned);
    TBMObject *text = VariableTextTool(*form, QRect(QPoint(500, 500), QPoint(8000, 2500)), scanField);
    ASSERT_TRUE(text);
    const std::int32_t group = text->Group;
    const QString field = text->Name;
    ASSERT_EQ(field, Text(990)) << "a variable text without columns";

    const struct {
        const char *what;
        const char *button;
        std::uint8_t mode;
    } devices[] = {
        {"PDF printer", "LabelprinterButton", OutputMode::Printers},
        {"PDF output", "LudexPDFRadioButton", OutputMode::Pdf},
    };
    const QString script = QDir(root.path()).filePath(QStringLiteral("outbox/scan.lpj"));
    int run = 0;
    for (const bool trueType : {false, true}) {
        for (const auto &d : devices) {
            SCOPED_TRACE(std::string(d.what) + (trueType ? ", TrueType" : ", engraving font"));
            const QString job = QStringLiteral("scan%1.qxf").arg(++run);
            if (trueType)
                ASSERT_NO_FATAL_FAILURE(FilledTrueType(*form, group));
            ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, d.button, d.mode));
            ASSERT_NO_FATAL_FAILURE(SaveAs(*form, QDir(ProgramOptions->DirJobs).filePath(job)));
            ASSERT_EQ(Header(group)->Lines, QStringList{scanField});

            RemovePdfs();
            form->RunCommand(QStringLiteral("Print"));
            ASSERT_EQ(Pdfs().size(), 1) << Pdfs().join(u' ').toStdString();
            const QImage panel = RenderPdfPage(QDir(DataDir()).filePath(Pdfs().first()), 1, dpi);
            ASSERT_FALSE(panel.isNull());
            EXPECT_GT(Dark(panel, OnPage(*Header(group))), 100) << "the value on the panel's page";

            RemovePdfs();
            notifier.clear();
            Write(script, ":#layoutfile#" + job.toUtf8() + ";\r\n:@" + field.toUtf8() + "@" + scanField.toUtf8()
                              + ";\r\n:#print#;\r\n:#eof#;\r\n");
            AutoJobProcess->ScanValue = scanned;
            ASSERT_TRUE(AutoJobProcess->ProcessJobFile(script, true))
                << AutoJobProcess->StatusLines().join(u'\n').toStdString();
            ASSERT_EQ(Pdfs().size(), 1) << AutoJobProcess->StatusLines().join(u'\n').toStdString();
            const QImage printed = RenderPdfPage(QDir(DataDir()).filePath(Pdfs().first()), 1, dpi);
            ASSERT_EQ(printed.size(), panel.size());
            int differing = 0;
            for (int y = 0; y < panel.height(); ++y)
                for (int x = 0; x < panel.width(); ++x)
                    differing += printed.pixel(x, y) != panel.pixel(x, y);
            EXPECT_EQ(differing, 0) << "the script's page shows more or other than the panel's";
            Shot(panel, QStringLiteral("scan-field-panel-%1").arg(run));
            Shot(printed, QStringLiteral("scan-field-script-%1").arg(run));
            EXPECT_EQ(notifier.count(), 0u);

            // The run empties its fields: the job as saved is opened again.
            CurrentJob->Saved = 1;
            fileDialogs.choose(QDir(ProgramOptions->DirJobs).filePath(job));
            form->RunCommand(QStringLiteral("OpenJob"));
            ASSERT_TRUE(Header(group));
        }
    }
}

// A job whose variable text takes column 1 of the list, printed on the PDF
// printer: the new user's set-up of the special runs below.
class SpecialRunsFromTheWindow : public VariableTextOutput {
protected:
    std::unique_ptr<TForm1> form;
    std::int32_t group = 0;
    void SetUp() override
    {
        VariableTextOutput::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form = FirstStart();
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(BoundVariableText(*form, QStringLiteral("1"), group));
        ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "LabelprinterButton", OutputMode::Printers));
    }
    void TearDown() override
    {
        form.reset();
        VariableTextOutput::TearDown();
    }
    // The rows into the list as a user's file would bring them.
    void Rows(const std::vector<QStringList> &rows)
    {
        ASSERT_NO_FATAL_FAILURE(PutRows(*form, {QStringLiteral("Name"), QStringLiteral("Layout")}, rows, 0));
    }
};

TEST_F(SpecialRunsFromTheWindow, TheVariableListPrintPrintsEachFoundLayoutListsTheMissingOneAndKeepsTheJob)
{
    // Two layouts in the layout folder, then the user's own job.
    const QString layouts = QDir(root.path()).filePath(QStringLiteral("layouts"));
    ASSERT_TRUE(QDir().mkpath(layouts));
    ASSERT_NO_FATAL_FAILURE(SaveAs(*form, QDir(layouts).filePath(QStringLiteral("LayA.qxf"))));
    ASSERT_NO_FATAL_FAILURE(SaveAs(*form, QDir(layouts).filePath(QStringLiteral("LayB.qxf"))));
    const QString mine = QDir(ProgramOptions->DirJobs).filePath(QStringLiteral("mine.qxf"));
    ASSERT_NO_FATAL_FAILURE(SaveAs(*form, mine));
    const TBMJob *before = CurrentJob.get();
    ProgramOptions->PrintVarDir = layouts;
    ASSERT_NO_FATAL_FAILURE(
        Rows({{"alpha1", "LayA"}, {"beta1", "LayB"}, {"alpha2", "LayA"}, {"gamma", "LayC"}}));

    auto *columns = qobject_cast<QComboBox *>(form->Component(QStringLiteral("TLColNamesComboBox")));
    auto *print = qobject_cast<QAbstractButton *>(form->Component(QStringLiteral("PrintVariableTLButton")));
    ASSERT_TRUE(columns && print);
    const int layoutColumn = columns->findText(QStringLiteral("Layout"));
    ASSERT_GE(layoutColumn, 0);
    columns->setCurrentIndex(layoutColumn);
    bool setUp = false;
    OnModal<TLudexPrinterDlg>([&setUp](TLudexPrinterDlg *d) {
        setUp = true;
        d->accept();
    });
    RemovePdfs();
    notifier.clear();
    print->click();
    EXPECT_TRUE(setUp);

    // Rows 1 and 3 with LayA, row 2 with LayB; LayC listed, nothing for it.
    const QStringList pdfs = Pdfs();
    QStringList pages;
    for (const QString &pdf : pdfs)
        pages << QFileInfo(pdf).completeBaseName() + QLatin1Char(':') + PageTexts(pdf).join(u',');
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages.join(u' ').toStdString(), "LayA 2:alpha2 LayA:alpha1 LayB:beta1")
        << pdfs.join(u' ').toStdString();
    auto *missing = qobject_cast<QComboBox *>(form->Component(QStringLiteral("ErrorListVariablePrintComboBox")));
    ASSERT_TRUE(missing);
    ASSERT_EQ(missing->count(), 1);
    EXPECT_EQ(missing->itemText(0), QStringLiteral("LayC"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("LayC"))) << notifier.last().text.toStdString();
    // The done message names the files the runs wrote, the first run's first.
    std::map<QString, QString> fileOf;
    for (const QString &pdf : pdfs)
        fileOf[QFileInfo(pdf).completeBaseName()] = QDir(DataDir()).filePath(pdf);
    EXPECT_TRUE(notifier.last().text.startsWith(
        OutputDoneText({fileOf["LayA"], fileOf["LayB"], fileOf["LayA 2"]}) + QStringLiteral("\n\n")))
        << notifier.last().text.toStdString();
    // The user's job is back, as it was.
    EXPECT_EQ(CurrentJob.get(), before);
    EXPECT_EQ(CurrentJob->FileName, mine);
    EXPECT_EQ(Header(group)->Name, QStringLiteral("1"));
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_TRUE(form->centralWidget()->isEnabled());
    KeepPdfs(QStringLiteral("variable-list-"));
}

TEST_F(SpecialRunsFromTheWindow, PrintWithVariablePageSizeGivesEveryRowItsOwnPage)
{
    ASSERT_NO_FATAL_FAILURE(Rows({{"Anna"}, {"Bernhard von Bülow"}, {"Cy"}, {"Dorothea"}}));
    RemovePdfs();
    notifier.clear();
    QAction *menu = form->Action(QStringLiteral("PrintVarPageSizeMenu"));
    ASSERT_TRUE(menu);
    menu->trigger();
    // One page a row, none written over, each as wide as its row's text
    // and the sheet's side margins.
    std::map<std::string, int> widths;
    for (const QString &pdf : Pdfs()) {
        const QStringList texts = PageTexts(pdf);
        const QImage page = RenderPdfPage(QDir(DataDir()).filePath(pdf), 1, dpi);
        widths[texts.join(u'|').toStdString()] = page.width();
        Shot(page, QStringLiteral("variable-page-") + QFileInfo(pdf).completeBaseName());
    }
    ASSERT_EQ(widths.size(), 4u) << Pdfs().join(u' ').toStdString();
    ASSERT_TRUE(widths.count("Anna") && widths.count("Bernhard von Bülow") && widths.count("Cy")
                && widths.count("Dorothea"));
    // The text fits its frame: a longer name reaches further, up to the frame.
    EXPECT_LT(widths["Cy"], widths["Anna"]);
    EXPECT_LT(widths["Anna"], widths["Bernhard von Bülow"]);
    // One done message, naming the files written from the first row's on.
    std::map<std::string, QString> fileOf;
    for (const QString &pdf : Pdfs())
        fileOf[PageTexts(pdf).join(u'|').toStdString()] = QDir(DataDir()).filePath(pdf);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, OutputDoneText({fileOf["Anna"], fileOf["Bernhard von Bülow"], fileOf["Cy"],
                                                    fileOf["Dorothea"]}));
    EXPECT_FALSE(PaintFlags.OutputRunning);
    KeepPdfs(QStringLiteral("variable-page-"));
}

// A counter file that cannot be read: the first row's output says so, the
// series ends there, and no done message follows.
TEST_F(SpecialRunsFromTheWindow, PrintWithVariablePageSizeEndsAFailureWithItsOneMessage)
{
    const QString counters = QDir(root.path()).filePath(QStringLiteral("counters"));
    ASSERT_TRUE(QDir().mkpath(counters));
    const QString counterFile = QDir(counters).filePath(QStringLiteral("GLOBAL.ini"));
    ASSERT_TRUE(QFile::link(QDir(root.path()).filePath(QStringLiteral("gone/GLOBAL.ini")), counterFile));
    ProgramOptions->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
    ProgramOptions->GlobalCounters[0].Folder = counters;
    ASSERT_NO_FATAL_FAILURE(Rows({{"Anna", "@#GLOBAL#@"}, {"Bernd", "@#GLOBAL#@"}, {"Cy", "@#GLOBAL#@"},
                                  {"Dora", "@#GLOBAL#@"}}));
    RemovePdfs();
    notifier.clear();
    QAction *menu = form->Action(QStringLiteral("PrintVarPageSizeMenu"));
    ASSERT_TRUE(menu);
    menu->trigger();
    notifier.expectOneNaming(counterFile);
    EXPECT_TRUE(Pdfs().isEmpty()) << Pdfs().join(u' ').toStdString();
    EXPECT_FALSE(PaintFlags.OutputRunning);
}

// Rows that draw no text give no page: nothing is printed, and the user is
// told so and why.
TEST_F(SpecialRunsFromTheWindow, PrintWithVariablePageSizeSaysWhenNoRowHasText)
{
    ASSERT_NO_FATAL_FAILURE(Rows({{""}, {""}}));
    RemovePdfs();
    notifier.clear();
    QAction *menu = form->Action(QStringLiteral("PrintVarPageSizeMenu"));
    ASSERT_TRUE(menu);
    menu->trigger();
    EXPECT_TRUE(Pdfs().isEmpty()) << Pdfs().join(u' ').toStdString();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(27706));
    EXPECT_EQ(notifier.last().caption, Text(27702));
    EXPECT_FALSE(PaintFlags.OutputRunning);
}


// A saved job whose variable text takes column 1 of a list of two names,
// opened again with Ctrl+O in the output mode it was saved in: showing it,
// previewing and printing it change nothing the user would have to save.
class OpenedVariableText : public VariableTextOutput {
protected:
    std::unique_ptr<TForm1> form;
    QString file;
    void SetUp() override
    {
        VariableTextOutput::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form = FirstStart();
        ASSERT_TRUE(form);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        std::int32_t group = 0;
        ASSERT_NO_FATAL_FAILURE(BoundVariableText(*form, QStringLiteral("1"), group));
        ASSERT_NO_FATAL_FAILURE(
            PutRows(*form, {QStringLiteral("Name")}, {{QStringLiteral("Anna")}, {QStringLiteral("Bernd")}}, 0));
        file = QDir(ProgramOptions->DirJobs).filePath(QStringLiteral("names.qxf"));
    }
    void TearDown() override
    {
        form.reset();
        VariableTextOutput::TearDown();
    }
    // A key pressed in the main window as the user presses it, after a click
    // on an empty corner of the drawing (Ctrl+O is one of the drawing's
    // keys). The closed dialogs of the set-up leave the activation behind
    // on this platform: the window takes it back first.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers) const
    {
        QApplication::setActiveWindow(form.get());
        ASSERT_EQ(QApplication::activeWindow(), form.get());
        QWidget *surface = form->Zeichenflaeche();
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : surface, key, modifiers);
    }
    std::string Boxes() const
    {
        std::string texts;
        for (const MessageBoxRequest &box : notifier.boxes())
            texts += box.text.toStdString() + " | ";
        return texts;
    }
    // Saved in the mode (the surface painted after it), then Ctrl+O.
    void SaveAndOpen(const char *button, std::uint8_t mode)
    {
        ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, button, mode));
        ASSERT_NO_FATAL_FAILURE(SaveAs(*form, file));
        SurfaceImage(*form);
        fileDialogs.choose(file);
        notifier.clear();
        notifier.answer(MessageButton::Yes);
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_O, Qt::ControlModifier));
        // Asked only whether the list saved with it comes along (yes): there
        // was nothing to save before.
        EXPECT_EQ(Boxes(), Text(32000).toStdString() + " | ");
        ASSERT_EQ(fileDialogs.last().Name, QStringLiteral("ExtOpenDialog"));
        ASSERT_EQ(CurrentJob->FileName, file);
        ASSERT_EQ(TextList().Cell(1, 2), QStringLiteral("Bernd"));
        ASSERT_EQ(CurrentJob->Saved, 1);
    }
    // The drawing surface and the sheet preview painted, and back.
    void ShowBothViews() const
    {
        QAction *sheet = form->Action(QStringLiteral("OnScreenMatrixPreviewButton"));
        QAction *single = form->Action(QStringLiteral("OnScreenSingleSignPreviewButton"));
        ASSERT_TRUE(sheet && single);
        SurfaceImage(*form);
        sheet->trigger();
        ASSERT_TRUE(PaintFlags.MatrixPreviewShown);
        SurfaceImage(*form);
        single->trigger();
        SurfaceImage(*form);
    }
    // Quitting asks once whether to save the job, whose print counter the
    // print moved (the next print's label counters go on from it); No
    // closes the window. (File > Exit: the platform of the tests has no key
    // for quitting.)
    void QuitAsksToSaveThePrintCounter()
    {
        notifier.clear();
        notifier.answer(MessageButton::No);
        form->Action(QStringLiteral("Beenden2"))->trigger();
        EXPECT_EQ(Boxes(), MessageText(41).toStdString() + " | ");
        EXPECT_FALSE(form->isVisible());
    }
};

TEST_F(OpenedVariableText, ShowingAndPreviewingLeaveItUnchangedAndPrintingMovesOnlyItsPrintCounter)
{
    struct Mode {
        const char *what;
        const char *button;
        std::uint8_t mode;
    };
    const Mode modes[] = {{"PDF printer", "LabelprinterButton", OutputMode::Printers},
                          {"PDF output", "LudexPDFRadioButton", OutputMode::Pdf}};
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"the drawing surface and the sheet preview painted", [&] { ShowBothViews(); }},
        {"printed",
         [&] {
             RemovePdfs();
             notifier.clear();
             const std::int32_t printed = CurrentJob->PrintedCount;
             const QStringList lines = CurrentJob->Items(1).Lines;
             form->RunCommand(QStringLiteral("Print"));
             EXPECT_EQ(AllPageTexts().join(u'|').toStdString(), "Anna|Bernd") << Boxes();
             SurfaceImage(*form);
             EXPECT_EQ(CurrentJob->PrintedCount, printed + 2);
             EXPECT_EQ(CurrentJob->Items(1).Lines, lines);
         }},
    };
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.what);
        ASSERT_NO_FATAL_FAILURE(SaveAndOpen(m.button, m.mode));
        for (const auto &[what, step] : steps) {
            step();
            // The print counter the print moved is the job's: a change to save.
            EXPECT_EQ(CurrentJob->Saved, std::string(what) == "printed" ? 0 : 1) << what;
        }
    }
    QuitAsksToSaveThePrintCounter();
}

// The user's job is open and shown when an Auto-Job script loads and prints
// it: nothing of the user's needs keeping, and the job stays as the script
// left it, its print counter moved by the print.
TEST_F(OpenedVariableText, AnAutoJobRunKeepsNoCopyOfItAndLeavesItUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(SaveAndOpen("LabelprinterButton", OutputMode::Printers));
    ASSERT_NO_FATAL_FAILURE(ShowBothViews());
    const QString watched = QDir(root.path()).filePath(QStringLiteral("watched"));
    QDir().mkpath(watched);
    ProgramOptions->DirAutoJob = watched;
    Write(QDir(watched).filePath(QStringLiteral("A1.lpj")), ":#layoutfile#names.qxf;\r\n:#textdata#;\r\nAnna\r\nBernd\r\n:#enddata#;\r\n"
          ":#print#;\r\n:#eof#;\r\n");
    ASSERT_TRUE(AutoJobProcess);
    AutoJobProcess->Services.Scan = [](const QString &, bool &stopped) {
        stopped = false;
        return QStringLiteral("A1");
    };
    RemovePdfs();
    notifier.clear();
    form->RunCommand(QStringLiteral("PrintOrderLabel"));
    AutoJobProcess->Services.Scan = nullptr;
    const QString protocol = AutoJobProcess->StatusLines().join(u'\n');
    EXPECT_EQ(AllPageTexts().join(u'|').toStdString(), "Anna|Bernd") << protocol.toStdString();
    EXPECT_FALSE(protocol.contains(Text(88402))) << protocol.toStdString();
    EXPECT_TRUE(QDir(QDir(DataDir()).filePath(QStringLiteral("Wiederherstellung"))).isEmpty());
    EXPECT_EQ(CurrentJob->FileName, file);
    EXPECT_EQ(CurrentJob->Saved, 0);
    SurfaceImage(*form);
    EXPECT_EQ(CurrentJob->Saved, 0);
    QuitAsksToSaveThePrintCounter();
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// The print panel as a user has it: the text list shown, a variable text of
// the engraving font holding the global counter, three rows. Copies typed
// and the output started without Enter, in each way a user leaves the
// field: every page of the run has the labels drawn.
class CopiesBeingTyped : public VariableTextOutput {
protected:
    std::unique_ptr<TForm1> form;
    void SetUp() override
    {
        VariableTextOutput::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        form = FirstStart();
        ASSERT_TRUE(form);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        const QString counters = QDir(root.path()).filePath(QStringLiteral("counters"));
        ASSERT_TRUE(QDir().mkpath(counters));
        ProgramOptions->GlobalCounters[0].Name = QStringLiteral("GLOBAL");
        ProgramOptions->GlobalCounters[0].Folder = counters;
        TGlobalCounterValues counter = ProgramOptions->GlobalCounters[0];
        counter.StoredValue = 100;
        WriteGlobalCounterFile(counter);
        ASSERT_TRUE(VariableTextTool(*form, QRect(QPoint(500, 500), QPoint(8000, 2500)), QStringLiteral("@#GLOBAL#@")));
        ASSERT_NO_FATAL_FAILURE(PutRows(*form, {QStringLiteral("Name")},
                                        {{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}}, 0));
        ASSERT_NO_FATAL_FAILURE(ChooseDevice(*form, "LabelprinterButton", OutputMode::Printers));
        // The text list and the print panel's page in front.
        form->RunCommand(QStringLiteral("TextContents"));
        for (QWidget *w = Widget("NoOfCopiesEdit"); w && w->parentWidget(); w = w->parentWidget())
            if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
                stack->setCurrentWidget(w);
        QCoreApplication::processEvents();
        ASSERT_TRUE(Widget("PrintOutputButton")->isVisible());
    }
    void TearDown() override
    {
        form.reset();
        VariableTextOutput::TearDown();
    }
    QWidget *Widget(const char *name) const { return qobject_cast<QWidget *>(form->Component(QLatin1String(name))); }
    // Pixels of ink on each page of the PDF.
    static std::vector<int> InkPerPage(const QString &pdf)
    {
        std::vector<int> ink;
        for (int p = 1;; ++p) {
            const QImage page = RenderPdfPage(pdf, p, 100);
            if (page.isNull())
                return ink;
            ink.push_back(Dark(page, page.rect()));
        }
    }
};

TEST_F(CopiesBeingTyped, EveryPageHasItsLabelWhateverLeavesTheField)
{
    const std::pair<const char *, std::function<void(QLineEdit *)>> ways[] = {
        {"Print clicked at once", [](QLineEdit *) {}},
        {"Tab into Printed", [](QLineEdit *copies) { QTest::keyClick(copies, Qt::Key_Tab); }},
        {"a click into Printed", [this](QLineEdit *) { QTest::mouseClick(Widget("PrintedEdit"), Qt::LeftButton); }},
    };
    for (const bool byCommand : {false, true}) {
        for (const auto &[what, leave] : ways) {
            SCOPED_TRACE(std::string(what) + (byCommand ? ", then the Print command" : ", then the Print button"));
            QApplication::setActiveWindow(form.get());
            auto *copies = qobject_cast<QLineEdit *>(Widget("NoOfCopiesEdit"));
            ASSERT_TRUE(copies);
            QTest::mouseClick(copies, Qt::LeftButton);
            copies->selectAll();
            QTest::keyClicks(copies, QStringLiteral("3"));
            leave(copies);
            RemovePdfs();
            notifier.clear();
            if (byCommand)
                form->RunCommand(QStringLiteral("Print"));
            else
                QTest::mouseClick(Widget("PrintOutputButton"), Qt::LeftButton);
            ASSERT_EQ(Pdfs().size(), 1) << Pdfs().join(u' ').toStdString();
            const std::vector<int> ink = InkPerPage(QDir(DataDir()).filePath(Pdfs().first()));
            EXPECT_EQ(ink.size(), 9u) << "three rows, three copies";
            for (std::size_t p = 0; p < ink.size(); ++p)
                EXPECT_GT(ink[p], 20) << "page " << p + 1;
        }
    }
}

} // namespace
} // namespace lx::test
