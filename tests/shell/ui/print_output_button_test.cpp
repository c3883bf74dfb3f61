// The print panel's output button from the shipped settings: the first
// label position reaches the run, print-and-cut counts its labels once,
// the PDF file steps leave their files, and the job-end sections each make
// an output of their own while the panel's range comes back.
#include <QAbstractButton>
#include <QDirIterator>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_dispatcher.h"
#include "output/output_services.h"
#include "output/print_layout_dialog.h"
#include "output/sheet_composer.h"
#include "platform/printer_service.h"
#include "printers/progress_dialog.h"
#include "render/paint_flags.h"
#include "settings/program_option.h"
#include "shell/plate_dialog.h"
#include "shell/print_panel_view.h"
#include "shell_fixture.h"
#include "texts/text_list_grid.h"
#include "support/queued_events.h"

namespace lx::test {
namespace {

class OutputButton : public LaunchedShellTest {
protected:
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // 2 x 5 labels of 30 x 20 mm on 60 x 100 mm.
        TBMJob &job = *CurrentJob;
        UseLabelSheet(job, 3000, 2000, 6000, 10000);
        Rows(20);
        Click("LudexPDFRadioButton");
        ASSERT_EQ(job.OutputMode, OutputMode::Pdf);
    }

    static void Rows(int count, const QList<int> &jobEnds = {})
    {
        TTextListGrid &list = TextList();
        list.SetSize(2, count + 1);
        for (int r = 1; r <= count; ++r) {
            list.SetCell(1, r, QStringLiteral("R%1").arg(r));
            list.SetCell(0, r, jobEnds.contains(r) ? QStringLiteral("#JE") : QString());
        }
    }

    void Click(const char *name) const
    {
        LaunchedShellTest::Click(name);
        QCoreApplication::processEvents();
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
    QStringList PdfsWith(const QString &part) const
    {
        QStringList r;
        for (const QString &p : Pdfs())
            if (QFileInfo(p).fileName().contains(part))
                r << p;
        return r;
    }
    void RemovePdfs() const
    {
        for (const QString &pdf : Pdfs())
            QFile::remove(QDir(DataDir()).filePath(pdf));
    }
    // Pages of one PDF of the data folder, by qpdf; -1 when it is damaged.
    int CheckedPages(const QString &pdf) const
    {
        const QString path = QDir(DataDir()).filePath(pdf);
        QProcess check;
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        if (!check.waitForFinished(60000) || check.exitCode() != 0)
            return -1;
        QProcess pages;
        pages.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), path});
        if (!pages.waitForFinished(60000) || pages.exitCode() != 0)
            return -1;
        return QString::fromLatin1(pages.readAllStandardOutput()).trimmed().toInt();
    }
};

TEST_F(OutputButton, TheFirstLabelPositionReachesTheRunAndFollowsIt)
{
    Type("StartWithLabelEdit", "5");
    Button("RefreshStartWithCheckBox")->setChecked(true);
    CurrentJob->PrintedCount = 0;
    form->RunCommand(QStringLiteral("Print"));
    // Positions 5 to 24 of 10-up sheets: three sheets, one file each.
    EXPECT_EQ(PdfsWith(QStringLiteral(" - 00")).size(), 3) << Pdfs().join(u' ').toStdString();
    EXPECT_EQ(CurrentJob->PrintedCount, 20);
    EXPECT_EQ(Edit("StartWithLabelEdit")->text(), "5") << "the position after the last label";
    EXPECT_FALSE(PaintFlags.OutputRunning);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_FALSE(SheetRunState().PdfPrintSide);
}

TEST_F(OutputButton, PrintAndCutCountsItsLabelsOnceAndAFailedRunNotAtAll)
{
    TProgramOption &o = *ProgramOptions;
    o.CreatePrintData = true;
    o.CreateCutData = true;
    o.PrintBorderSingleCardToCutData = true;
    CurrentJob->PrintedCount = 3;
    form->RunCommand(QStringLiteral("Print"));
    ASSERT_FALSE(PdfsWith(QStringLiteral("CUT")).isEmpty()) << Pdfs().join(u' ').toStdString();
    ASSERT_FALSE(PdfsWith(QStringLiteral("CARD")).isEmpty()) << Pdfs().join(u' ').toStdString();
    EXPECT_EQ(CurrentJob->PrintedCount, 23) << "print, cut and card passes of the same 20 labels";
    EXPECT_EQ(Edit("PrintedEdit")->text(), "23");

    // An output folder that cannot be made: nothing is counted.
    const QString blocker = QDir(root.path()).filePath(QStringLiteral("blocker"));
    Write(blocker, "a file where the folder should be");
    o.PdfOptions.OutputDir = QDir(blocker).filePath(QStringLiteral("pdf"));
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    EXPECT_GE(notifier.count(), 1u);
    EXPECT_EQ(CurrentJob->PrintedCount, 23);
}

// The output's end and its errors are told with the progress window gone:
// its Cancel does not stand above a message that the run is over.
TEST_F(OutputButton, TheProgressWindowGoesBeforeTheEndAndTheErrorMessages)
{
    TProgressDlg *progress = OutputProgressWindow();
    ASSERT_TRUE(progress);
    struct Looking : Notifier {
        Notifier *answers = nullptr;
        TProgressDlg *progress = nullptr;
        std::vector<std::pair<QString, bool>> boxes; // caption, window up
        MessageButton show(const MessageBoxRequest &request) override
        {
            boxes.emplace_back(request.caption, progress->isVisible());
            return answers->show(request);
        }
    } looking;
    looking.answers = &notifier;
    looking.progress = progress;
    ScopedNotifier scope(&looking);
    bool shownWhileRunning = false;
    const QMetaObject::Connection watch = QObject::connect(progress->ProgressBar, &QProgressBar::valueChanged,
                                                           progress, [&] { shownWhileRunning |= progress->isVisible(); });
    form->RunCommand(QStringLiteral("Print"));
    QObject::disconnect(watch);
    EXPECT_TRUE(shownWhileRunning);
    ASSERT_FALSE(looking.boxes.empty());
    EXPECT_EQ(looking.boxes.back().first, Text(27702)) << looking.boxes.back().first.toStdString();

    const QString blocker = QDir(root.path()).filePath(QStringLiteral("blocker"));
    Write(blocker, "a file where the folder should be");
    ProgramOptions->PdfOptions.OutputDir = QDir(blocker).filePath(QStringLiteral("pdf"));
    const std::size_t done = looking.boxes.size();
    form->RunCommand(QStringLiteral("Print"));
    EXPECT_GT(looking.boxes.size(), done);
    for (const auto &[caption, up] : looking.boxes)
        EXPECT_FALSE(up) << caption.toStdString();
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(OutputButton, CheckCopiesAndTheMergedFileStayAndOnlyTheRunsWorkGoes)
{
    TProgramOption &o = *ProgramOptions;
    o.CreatePrintData = true;
    o.CreateCutData = true;
    o.UseCheckFileCreation = true;
    o.CreateMergedPdf = true;
    o.PdfOptions.OPENREADERAFTERPRINT = false;
    o.PdfOptions.OPENREADERAFTERCHECK = false;
    o.PdfOptions.CREATEMERGEPDFOPTIONS = 0;
    form->RunCommand(QStringLiteral("Print"));
    const QStringList first = Pdfs();
    ASSERT_FALSE(first.isEmpty());
    const QString folder = QFileInfo(QDir(DataDir()).filePath(first.first())).absolutePath();
    RemovePdfs();
    // A file of the user's beside the output stays.
    Write(QDir(folder).filePath(QStringLiteral("mine.pdf")), "%PDF-1.4 not ours\n");
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    const QStringList checks = PdfsWith(QStringLiteral("CHECK "));
    const QStringList merged = PdfsWith(QStringLiteral("(merged)"));
    ASSERT_EQ(checks.size(), 2) << Pdfs().join(u' ').toStdString();
    ASSERT_EQ(merged.size(), 1) << Pdfs().join(u' ').toStdString();
    for (const QString &c : checks)
        EXPECT_EQ(CheckedPages(c), 1) << c.toStdString();
    EXPECT_EQ(CheckedPages(merged.first()), 2) << "the two print sheets, no cut data";
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("mine.pdf"))));
}

TEST_F(OutputButton, EachJobEndSectionIsAnOutputAndTheRangeComesBack)
{
    printers.names << QString::fromLatin1(PdfPrinterName);
    Click("LabelprinterButton");
    CurrentJob->PrinterName = QString::fromLatin1(PdfPrinterName);
    // Rows 1-3, 4-8 and 9-12: three outputs.
    Rows(12, {3, 8});
    Click("PrintPagesButton");
    Type("StartPrintValueEdit", "2");
    Type("LastPrintValueEdit", "4");
    CurrentJob->PrintedCount = 0;
    notifier.clear();
    form->RunCommand(QStringLiteral("Print"));
    EXPECT_EQ(CurrentJob->PrintedCount, 12);
    // Each section is a document of its own on one sheet (all rows in one
    // run would fill two), none overwriting the one before.
    const QStringList pdfs = Pdfs();
    ASSERT_EQ(pdfs.size(), 3) << pdfs.join(u' ').toStdString();
    for (const QString &pdf : pdfs)
        EXPECT_EQ(CheckedPages(pdf), 1) << pdf.toStdString();
    // Only the last section reports its end, naming the files of all three.
    ASSERT_EQ(notifier.count(), 1u);
    const QFileInfo first(QDir(DataDir()).filePath(pdfs.last()));
    const auto file = [&](const char *name) { return first.dir().filePath(QLatin1String(name)); };
    EXPECT_EQ(notifier.last().text,
              OutputDoneText({file("Untitled.pdf"), file("Untitled 2.pdf"), file("Untitled 3.pdf")}));
    EXPECT_TRUE(Button("PrintPagesButton")->isChecked());
    EXPECT_EQ(Edit("StartPrintValueEdit")->text(), "2");
    EXPECT_EQ(Edit("LastPrintValueEdit")->text(), "4");
}

// File > New, an empty plate of 100 x 50 mm: the print layout window that
// follows shows that plate's material with one label to a sheet, and the
// sheet confirmed there is the one the panel counts and the output prints.
TEST_F(OutputButton, ANewPlatesLayoutWindowStartsFromThePlateAndWhatItConfirmsPrints)
{
    ASSERT_TRUE(ProgramOptions->ShowMaterialLayoutSetup) << "the shipped default";
    CurrentJob->Saved = 1;
    OnModal<TPlateDialog>([](TPlateDialog *d) {
        d->BreiteEdit->setText(QStringLiteral("100"));
        d->HoeheEdit->setText(QStringLiteral("50"));
        d->OKButton->click();
    });
    bool shown = false;
    double shownWidth = 0, shownLength = 0;
    QString shownPerSheet;
    OnModal<TPrinterLayoutDef>([&](TPrinterLayoutDef *d) {
        shown = true;
        shownWidth = d->MaterialWidthEdit->text().toDouble();
        shownLength = d->MaterialLengthEdit->text().toDouble();
        shownPerSheet = d->MatMaxLabel->text();
        // Two across a sheet of 200 x 50 mm.
        d->MaterialWidthEdit->setText(QStringLiteral("200"));
        d->MaterialLengthEdit->setText(QStringLiteral("50"));
        for (QLineEdit *e : {d->BorderLeftEdit, d->BorderTopEdit, d->BorderRightEdit, d->BorderBottomEdit,
                             d->RowDistanceEdit, d->ColDistanceEdit})
            e->setText(QStringLiteral("0"));
        d->OKButton->click();
    });
    form->NewJobChoice(100);
    ASSERT_TRUE(shown);
    const TBMJob &job = *CurrentJob;
    ASSERT_EQ(job.Plate().Width, 10000);
    ASSERT_EQ(job.Plate().Height, 5000);
    EXPECT_DOUBLE_EQ(shownWidth, 100);
    EXPECT_DOUBLE_EQ(shownLength, 50);
    EXPECT_EQ(shownPerSheet.toStdString(), (Text(789) + "1").toStdString());

    // The panel as it stands once the queued refreshes are done.
    EXPECT_TRUE(RunQueuedEvents());
    EXPECT_EQ(job.PrinterLayout.MaterialWidth, 20000);
    EXPECT_EQ(job.PrinterLayout.MaterialLength, 5000);
    EXPECT_EQ(Label("MatMaxLabel").toStdString(), (Text(789) + "2").toStdString());
    EXPECT_EQ(Label("POCMaterialMaxLabel").toStdString(), Text(89403).arg(2).toStdString());

    // Four rows on that sheet: two sheets, one file each, of one page.
    Rows(4);
    Click("LudexPDFRadioButton");
    RemovePdfs();
    form->RunCommand(QStringLiteral("Print"));
    const QStringList sheets = PdfsWith(QStringLiteral(" - 00"));
    EXPECT_EQ(sheets.size(), 2) << Pdfs().join(u' ').toStdString();
    for (const QString &sheet : sheets)
        EXPECT_EQ(CheckedPages(sheet), 1) << sheet.toStdString();
}

} // namespace
} // namespace lx::test
