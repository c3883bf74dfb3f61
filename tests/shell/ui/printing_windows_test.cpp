// The windows that show or print the drawing, opened by their commands in
// the running program: the full-screen preview, the printing dialog of the
// screen shot print and the print order dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QPushButton>
#include <QTimer>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "pdf/pdf_options_dialog.h"
#include "pdf/print_order_dialog.h"
#include "printers/full_screen_preview_window.h"
#include "printers/printing_dialog.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::OnModal;

namespace {

// Makes the PDF printer both the one installed printer and the default, so that print commands end
// in PDF files which the tests can look for under the data folder.
class PrintingCommands : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        printers.names = {QString::fromLatin1(PdfPrinterName)};
        printers.defaultName = QString::fromLatin1(PdfPrinterName);
        // QFile::copy does not overwrite and returns false if the source is missing, so a stale or
        // absent layout file stops the set-up here.
        for (const char *file : {"Print_Layout.ini", "Print_Layout.pdf"})
            ASSERT_TRUE(QFile::copy(QDir(QStringLiteral(LUDEX_PROGRAM_DIR)).filePath(QLatin1String(file)),
                                    QDir(programDir).filePath(QLatin1String(file))));
        // Has to be assigned before a test calls Start(), which launches the program.
        settings = "[PROGRAM]\r\nNEWDLG=0\r\nSHOWMATERIALLAYOUTSETUP=0\r\nLANGUAGE=2\r\n";
    }

    // Searches all subfolders and returns bare file names. Sorting makes exact list comparisons
    // independent of the order in which the file system delivers the entries.
    QStringList DataFiles(const QString &pattern) const
    {
        QStringList out;
        QDirIterator it(root.filePath(QStringLiteral("data")), {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QFileInfo(it.next()).fileName();
        out.sort();
        return out;
    }
};

TEST_F(PrintingCommands, PreviewPrintScreenShotAndPrintOrderOpenTheirWindows)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // Taken after the start, so the comparison at the end counts just the boxes raised by the
    // commands.
    const std::size_t boxesAtStart = notifier.count();

    form->RunCommand(QStringLiteral("Preview"));
    TFullScreenPreview *preview = form->findChild<TFullScreenPreview *>(QStringLiteral("FullScreenPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(preview->Picture().isNull());
    preview->CloseButton->click();
    EXPECT_FALSE(preview->isVisible());

    // The handler must be registered before the command, because RunCommand comes back after the
    // dialog has been closed.
    OnModal<TPrintingDialog>([](TPrintingDialog *d) {
        d->CommentCheckBox->setChecked(true);
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("PrintScreenShot"));
    // Compares every PDF in the data tree, so it has to stay ahead of the print order, whose
    // Door.pdf would be a third entry.
    EXPECT_EQ(DataFiles(QStringLiteral("*.pdf")), QStringList({"Unbenannt - Bericht.pdf", "Unbenannt - Bild.pdf"}));

    const QString door = root.filePath(QStringLiteral("data/Door.lqt"));
    // The chosen name ends in .lqt, yet the order is stored under the same base name as Door.qxf
    // and Door.pdf, and the job takes over the .qxf name.
    fileDialogs.choose(door);
    OnModal<TPrintOrderDlg>([](TPrintOrderDlg *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("PrintOrder"));
    EXPECT_EQ(fileDialogs.last().Name, QStringLiteral("TemplateSaveDialog"));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("data/Door.qxf"))));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("data/Door.pdf"))));
    EXPECT_EQ(CurrentJob->FileName, root.filePath(QStringLiteral("data/Door.qxf")));
    // No window said it was not there yet.
    EXPECT_EQ(notifier.count(), boxesAtStart) << notifier.last().text.toStdString();
}

TEST_F(PrintingCommands, ThePdfModeSetUpIsThePdfOptionsDialog)
{
    auto form = Start();
    ASSERT_TRUE(form);
    CurrentJob->OutputMode = 5;
    ProgramOptions->DirPdfOutput = root.filePath(QStringLiteral("data/PDF"));

    // The printer-settings command: no file name needed, Cancel changes nothing.
    bool shown = false, required = true;
    // The two flags start at the opposite of what is expected, so a dialog that does not open
    // fails both checks.
    OnModal<TPDFPrintPropDlg>([&](TPDFPrintPropDlg *d) {
        shown = true;
        required = d->FileNameRequired;
        // Saves a picture of the dialog when the environment variable names a folder; the checks
        // do not depend on it.
        const QByteArray shots = qgetenv("LUDEX_SHOT_DIR");
        if (!shots.isEmpty())
            d->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/pdf_options_in_program.png"));
        // Changes a control before Cancel; otherwise the unchanged option below would prove
        // nothing.
        d->CreateCutDataCheckbox->click();
        d->CancelButton->click();
    });
    const bool cutData = ProgramOptions->CreateCutData;
    form->RunCommand(QStringLiteral("PrinterSetup"));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(required);
    // The file name is waived for the set-up command alone: afterwards the dialog asks for it
    // again.
    EXPECT_TRUE(PDFPrintPropDlg().FileNameRequired);
    EXPECT_EQ(ProgramOptions->CreateCutData, cutData);

    // With "show printer settings" the output asks first, with a file name
    // required; Cancel there outputs nothing.
    ProgramOptions->ShowPrinterSettings = true;
    // Resetting one flag is enough, as required is still false from the first dialog and true is
    // expected now.
    shown = false;
    OnModal<TPDFPrintPropDlg>([&](TPDFPrintPropDlg *d) {
        shown = true;
        required = d->FileNameRequired;
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("Print"));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(required);
    EXPECT_TRUE(DataFiles(QStringLiteral("*.pdf")).isEmpty());

    // The name is typed without an extension: "Tafel" becomes the option "Tafel.pdf", and the file
    // written is numbered, "Tafel - 001.pdf".
    OnModal<TPDFPrintPropDlg>([&](TPDFPrintPropDlg *d) {
        d->FileNameComboBox->setEditText(QStringLiteral("Tafel"));
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("Print"));
    EXPECT_EQ(ProgramOptions->PdfOptions.OUTPUTFILENAME, QStringLiteral("Tafel.pdf"));
    EXPECT_EQ(DataFiles(QStringLiteral("Tafel*.pdf")), QStringList({"Tafel - 001.pdf"}));
}

} // namespace
