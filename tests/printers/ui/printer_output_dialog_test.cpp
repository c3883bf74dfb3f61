// The printer output dialog: OK takes printer, settings and options into the
// job and the options; Cancel changes nothing; "&Eigenschaften" captures what
// the print dialog leaves; layout 2 asks only the cut question.
#include "printers/printer_output_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/printer_service.h"
#include "printers/printer_settings.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Drives the dialog's own widgets through the modal call ProcessLabelPrinterSetup and compares the
// job and the program options before and after. A fake printer service supplies the queue names
// and their options. The fixture puts options, job and service in place before it builds the
// dialog, and takes them away in the opposite order. Run queues the clicks first and then makes
// the blocking call, so a test reads its results once the dialog has closed. The language test
// goes round Run and shows dialogs of its own.
class TwoQueues : public PrinterService {
public:
    QStringList PrinterNames() const override
    {
        return {QStringLiteral("Etiketten"), QStringLiteral("Buero"), QString::fromLatin1(PdfPrinterName)};
    }
    QString DefaultPrinterName() const override { return QStringLiteral("Etiketten"); }
    // The value depends on the queue, 3 for "Buero" and 9 for any other name, so Darkness alone
    // tells a test which queue the settings came from.
    QList<std::pair<QString, QString>> QueueOptions(const QString &name) const override
    {
        return {{QStringLiteral("Darkness"), name == QLatin1String("Buero") ? QStringLiteral("3") : QStringLiteral("9")}};
    }
};

// ProgramOptions only points at the object that options owns, so TearDown clears the pointer
// before the fixture's members are destroyed.
class PrinterOutputDialogTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;
    TwoQueues queues;
    PrinterService *previous = nullptr;
    std::unique_ptr<TLudexPrinterDlg> dialog;

    void SetUp() override
    {
        // Set before TProgramOption is built, so that a configuration path asked for from here on
        // lies in the temporary folder and not in the user's own.
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        options->CopyCount = 2;
        options->UsePrintMarks = true;
        // SetPrintMarkSize stores the size for the shape selected at that moment. Switching
        // between the calls gives shape 1 the size 500 and shape 2 the size 300; line by line the
        // order matters, and the test starts on shape 1 again.
        options->PrintPageMarksShape = 1;
        options->SetPrintMarkSize(500);
        options->PrintPageMarksShape = 2;
        options->SetPrintMarkSize(300);
        options->PrintPageMarksShape = 1;
        options->FixedYDistance = 1000;
        CurrentJob = std::make_unique<TBMJob>();
        // With 100 units to the shown unit, the stored 150 appears in the dialog as 1.50 and the
        // mark size 500 as 5.00.
        CurrentJob->UnitFactor = 100;
        CurrentJob->PrinterName = QStringLiteral("Etiketten");
        CurrentJob->BorderAllowance = 150;
        TPrinterSettings s;
        s.Queue = QStringLiteral("Etiketten");
        s.PageWidth = 10000;
        s.PageLength = 5000;
        // The settings are packed into the byte array PrinterChoice. A failure stops here, because
        // the later comparisons need a valid starting choice.
        ASSERT_TRUE(StorePrinterSettings(CurrentJob->PrinterChoice, s));
        CurrentJob->PrinterDriverSettings = {QStringLiteral("KEY#Stocks\\StockItem000#"), QStringLiteral("INT#Speed#4")};
        // The call hands back the service that was active, which TearDown must put back: queues
        // dies with the fixture and must not stay registered.
        previous = SetPrinterService(&queues);
        dialog = std::make_unique<TLudexPrinterDlg>();
    }
    void TearDown() override
    {
        // The dialog goes first, while the service, the job and the options it was working with
        // still exist.
        dialog.reset();
        SetPrinterService(previous);
        CurrentJob.reset();
        ProgramOptions = nullptr;
        SetUserConfigDirOverride(QString());
    }
    // Runs the set-up; act works on the open dialog and closes it.
    bool Run(int mode, std::function<void()> act)
    {
        // The zero timer fires only when an event loop runs, which here is the one of the modal
        // dialog opened below. With the dialog as context, the call is dropped if the dialog is
        // destroyed before that.
        QTimer::singleShot(0, dialog.get(), [this, act] {
            act();
            // A dialog that stayed open fails the test instead of hanging it.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                dialog->CancelButton->click();
            }
        });
        // Blocks until the dialog is closed and returns true when it was cancelled.
        return ProcessLabelPrinterSetup(mode, *dialog);
    }
};

TEST_F(PrinterOutputDialogTest, OkTakesPrinterSettingsAndOptions)
{
    const bool cancelled = Run(1, [this] {
        EXPECT_EQ(dialog->PrinterComboBox->currentText(), QStringLiteral("Etiketten"));
        EXPECT_EQ(dialog->NoOfCopiesEdit->text(), QStringLiteral("2"));
        EXPECT_EQ(dialog->PrintMarkSizeEdit->text(), QStringLiteral("5.00"));
        EXPECT_EQ(dialog->BorderAllowanceEdit->text(), QStringLiteral("1.50"));
        EXPECT_TRUE(dialog->PrintPageMarksPanel->isVisible());
        dialog->PrinterComboBox->setCurrentText(QStringLiteral("Buero"));
        dialog->NoOfCopiesEdit->setText(QStringLiteral("3"));
        dialog->PrintMarkShapeComboBox->setCurrentIndex(1); // laser: its own size shows at once
        EXPECT_EQ(dialog->PrintMarkSizeEdit->text(), QStringLiteral("3.00"));
        // Typed after the change of shape, so the 4 belongs to shape 2 and not to the shape the
        // dialog opened with.
        dialog->PrintMarkSizeEdit->setText(QStringLiteral("4"));
        dialog->BorderAllowanceEdit->setText(QStringLiteral("2.5"));
        dialog->UsePrintMarkCheckBox->setChecked(false);
        EXPECT_FALSE(dialog->PrintPageMarksPanel->isVisible());
        dialog->OKButton->click();
    });
    EXPECT_FALSE(cancelled);
    const TBMJob &job = *CurrentJob;
    EXPECT_EQ(job.PrinterName, QStringLiteral("Buero"));
    const std::optional<TPrinterSettings> s = PrinterSettingsFromChoice(job.PrinterChoice);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->Queue, QStringLiteral("Buero"));
    // The 3 is the value that TwoQueues gives for "Buero"; a 9 here would mean that the options of
    // the old queue were kept.
    EXPECT_TRUE(s->Options.contains(std::pair{QStringLiteral("Darkness"), QStringLiteral("3")}));
    EXPECT_TRUE(job.PrinterDriverSettings.isEmpty()) << "the new printer has no driver settings stored";
    EXPECT_EQ(options->CopyCount, 3);
    // List index 1 stands for shape 2, so the stored shape is the index plus one.
    EXPECT_EQ(options->PrintPageMarksShape, 2);
    // The typed 4 times the unit factor 100 gives 400; in the same way the border 2.5 becomes 250.
    EXPECT_EQ(options->GetPrintMarkSize(), 400);
    EXPECT_FALSE(options->UsePrintMarks);
    EXPECT_EQ(job.BorderAllowance, 250);
}

TEST_F(PrinterOutputDialogTest, CancelChangesNothing)
{
    // Copies taken before the run, since the job itself is what the dialog could alter.
    const QByteArray choice = CurrentJob->PrinterChoice;
    const QStringList driver = CurrentJob->PrinterDriverSettings;
    // Takes the place of the system's print dialog and reports it as accepted, so the test covers
    // captured properties that Cancel must still throw away.
    dialog->RunPrintDialog = [](QPrinter &printer, QWidget *) {
        printer.setPageSize(QPageSize(QPageSize::A5));
        return true;
    };
    const bool cancelled = Run(1, [this] {
        dialog->PrinterComboBox->setCurrentText(QStringLiteral("Buero"));
        dialog->PropertiesButton->click();
        dialog->NoOfCopiesEdit->setText(QStringLiteral("7"));
        dialog->PrintMarkShapeComboBox->setCurrentIndex(1);
        dialog->UsePrintPageSizeCheck->setChecked(true);
        dialog->CancelButton->click();
    });
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(CurrentJob->PrinterName, QStringLiteral("Etiketten"));
    EXPECT_EQ(CurrentJob->PrinterChoice, choice);
    EXPECT_EQ(CurrentJob->PrinterDriverSettings, driver);
    EXPECT_EQ(CurrentJob->BorderAllowance, 150);
    EXPECT_EQ(options->CopyCount, 2);
    EXPECT_EQ(options->PrintPageMarksShape, 1);
    EXPECT_FALSE(options->UsePrintPageSize);
}

TEST_F(PrinterOutputDialogTest, PropertiesCaptureWhatThePrintDialogLeaves)
{
    int shown = 0;
    QSizeF startSize;
    dialog->RunPrintDialog = [&](QPrinter &printer, QWidget *) {
        ++shown;
        // The size is read before the page is changed, so it shows what the printer was prepared
        // with: 10000 by 5000 in the job is 100 by 50 mm.
        startSize = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        printer.setPageSize(QPageSize(QPageSize::A5));
        return true;
    };
    Run(1, [this] {
        dialog->PropertiesButton->click();
        dialog->OKButton->click();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_NEAR(startSize.width(), 100, 0.01) << "the dialog starts from the job's settings";
    EXPECT_NEAR(startSize.height(), 50, 0.01);
    const std::optional<TPrinterSettings> s = PrinterSettingsFromChoice(CurrentJob->PrinterChoice);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->Queue, QStringLiteral("Etiketten"));
    // A5 measures 148 by 210 mm, stored in hundredths of a millimetre as 14800 by 21000.
    EXPECT_EQ(s->PageWidth, 14800);
    EXPECT_EQ(s->PageLength, 21000);

    // A print dialog closed with Cancel takes nothing.
    const QByteArray choice = CurrentJob->PrinterChoice;
    // The page is changed to A3 although the result is false, which proves that the return value
    // decides and not the state of the printer object.
    dialog->RunPrintDialog = [](QPrinter &printer, QWidget *) {
        printer.setPageSize(QPageSize(QPageSize::A3));
        return false;
    };
    Run(1, [this] {
        dialog->PropertiesButton->click();
        dialog->OKButton->click();
    });
    EXPECT_EQ(CurrentJob->PrinterChoice, choice);
}

TEST_F(PrinterOutputDialogTest, Layout2AsksOnlyTheCutQuestionAndBadNumbersAreNamed)
{
    Run(2, [this] {
        EXPECT_TRUE(dialog->CutterPrintSettingsPanel->isVisible());
        EXPECT_FALSE(dialog->StandardDlgPanel->isVisible());
        EXPECT_TRUE(dialog->PrinterComboBox->isVisible());
        dialog->CancelButton->click();
    });
    // With ids shown, a message carries its text number, so the check below does not depend on the
    // wording or the language.
    LanguagePropertyDialog().SetShowTextIds(true);
    bool stayedOpen = false;
    Run(1, [&] {
        EXPECT_TRUE(dialog->StandardDlgPanel->isVisible());
        EXPECT_FALSE(dialog->CutterPrintSettingsPanel->isVisible());
        dialog->NoOfCopiesEdit->setText(QStringLiteral("zwei"));
        dialog->OKButton->click();
        // Still visible after OK means that the input was refused. The Cancel click then closes
        // the dialog, otherwise Run would report a failure.
        stayedOpen = dialog->isVisible();
        dialog->CancelButton->click();
    });
    // Switched back before the checks, because a failed ASSERT leaves the test at once and the
    // setting would stay on for later tests.
    LanguagePropertyDialog().SetShowTextIds(false);
    EXPECT_TRUE(stayedOpen);
    // An ASSERT, since the next lines read the first box and need it to exist.
    ASSERT_EQ(notifier.boxes().size(), 1u);
    EXPECT_TRUE(notifier.boxes()[0].text.startsWith(QStringLiteral("(97125)"))) << notifier.boxes()[0].text.toStdString();
    EXPECT_TRUE(notifier.boxes()[0].text.contains(QStringLiteral("(97113)")));
    EXPECT_EQ(options->CopyCount, 2);
}


// With LUDEX_SHOT_DIR set, the window is saved there as a picture.
void Shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

TEST_F(PrinterOutputDialogTest, ShowsTheTextsOfBothLanguages)
{
    // One row of expected texts for each language; the strings are UTF-8 and suffix goes into the
    // picture's file name.
    struct Case {
        int language;
        const char *suffix, *title, *properties, *background, *question;
    };
    const Case cases[] = {
        {GermanLanguage, "de", "Drucker", "&Eigenschaften", "Materialhintergrund  ausgeben",
         "Druckdaten wurden ausgegeben - weiter mit Schnittausgabe?"},
        {EnglishLanguage, "en", "Printer", "&Properties", "Print the material background",
         "The print data has been output - continue with the cut output?"},
    };
    for (const Case &c : cases) {
        // A fresh text store for each pass, declared before the dialog that is given it, so it is
        // destroyed after that dialog.
        TLanguagePropertyDialog store;
        UseProgramLanguage(store, c.language);
        TLudexPrinterDlg d(store);
        d.PrinterName = CurrentJob->PrinterName;
        d.DeviceMode = CurrentJob->PrinterChoice;
        d.Layout = 1;
        d.show();
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(d.PropertiesButton->text(), QString::fromUtf8(c.properties));
        EXPECT_EQ(d.UsePrintPageSizeCheck->text(), QString::fromUtf8(c.background));
        Shot(&d, QStringLiteral("printer-output-%1").arg(QLatin1String(c.suffix)));
        // Hidden before the layout changes, because show() on a window that is already visible
        // causes no new show event.
        d.hide();
        d.Layout = 2;
        d.show();
        EXPECT_EQ(d.CutterQuestionLabel->text(), QString::fromUtf8(c.question));
        Shot(&d, QStringLiteral("printer-output-cut-%1").arg(QLatin1String(c.suffix)));
        d.hide();
    }
}

} // namespace
} // namespace lx::test
