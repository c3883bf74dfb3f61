/*
 * Runs four printer windows, for print area offset, cab extras, control printer and printer
 * information, against a fixed set of printers instead of the machine's own. The fixture installs
 * that service and temporary configuration folders, and puts the former state back afterwards. For
 * the three modal dialogs a test first queues its clicks with WhenOpen and then makes the blocking
 * call, since the clicks run inside that call. The checks compare the job or the options after OK
 * and after Cancel: Cancel must leave them as they were.
 */
#include "printers/cab_extras_dialog.h"
#include "printers/control_printer_dialog.h"
#include "printers/print_area_offset_dialog.h"
#include "printers/printer_info_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/printer_service.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Two made-up printers and the PDF printer. The values are chosen so that the tests can tell width
// from height and one resolution from the other.
class FakePrinters : public PrinterService {
public:
    QStringList PrinterNames() const override
    {
        // Deliberately unsorted and with mixed case: a plain comparison of characters would put
        // Zeta before alpha, so the control printer test can see that the order ignores case.
        return {QStringLiteral("Zeta"), QStringLiteral("alpha"), QString::fromLatin1(PdfPrinterName)};
    }
    QString DefaultPrinterName() const override { return QStringLiteral("alpha"); }
    QString MakeAndModel(const QString &name) const override
    {
        return name == QLatin1String("Zeta") ? QStringLiteral("cab SQUIX 4/300") : QString();
    }
    std::optional<TPrinterPageInfo> PageInfo(const QString &name) const override
    {
        // A name that is not in the list has no page data. The information window has to cope with
        // that for a printer that is gone.
        if (!PrinterNames().contains(name))
            return std::nullopt;
        // Sizes are in dots at the resolution of their own direction: 1181.1 / 300 x 25.4 gives
        // 100 mm across, 3543.3 / 600 x 25.4 gives 150 mm down. Mixing up the two resolutions
        // would double or halve a result.
        TPrinterPageInfo i;
        i.DpiX = 300;
        i.DpiY = 600;
        i.PageWidth = 1181.1;      // 100 mm
        i.PageHeight = 1181.1 * 3; // 150 mm at 600 dpi
        i.PrintableWidth = 1122.05; // 95 mm
        i.PrintableHeight = 3425.2; // 145 mm
        i.OffsetLeft = 35.43;       // 3 mm
        i.OffsetTop = 59.06;        // 2.5 mm
        return i;
    }
};

// Fixture run once per language. It owns what the globals point at during a test, so TearDown has
// to detach those globals before the members go.
class PrinterDialogsTest : public ::testing::TestWithParam<int> {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    std::unique_ptr<TProgramOption> options;
    FakePrinters printers;
    // The service that was active before, handed out by SetPrinterService and put back in
    // TearDown.
    PrinterService *previousPrinters = nullptr;
    QTemporaryDir root;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Points the program's folders into the temporary directory before anything else is set
        // up, so a test does not touch the user's own configuration.
        SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
        SetUserDataDirOverride(root.filePath(QStringLiteral("data")));
        UseProgramLanguage(store, GetParam());
        options = std::make_unique<TProgramOption>();
        ProgramOptions = options.get();
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        CurrentJob->AddObject(std::move(plate));
        // Hundredths of the displayed unit: a stored 100 shows as 1.00 with the two decimals set
        // below.
        CurrentJob->UnitFactor = 100;
        LengthFormat = QStringLiteral("0.00");
        previousPrinters = SetPrinterService(&printers);
    }
    void TearDown() override
    {
        // The fake is a member and dies with the fixture, so the program must stop using it here.
        SetPrinterService(previousPrinters);
        ProgramOptions = nullptr;
        options.reset();
        ResetProgramState();
        SetUserConfigDirOverride(QString());
        SetUserDataDirOverride(QString());
    }
    // With LUDEX_SHOT_DIR set, the window is saved there as a picture.
    void Shot(QWidget *w, const QString &name) const
    {
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!dir.isEmpty())
            w->grab().save(QDir(dir).filePath(name + (GetParam() == GermanLanguage ? QStringLiteral("-de.png")
                                                                                      : QStringLiteral("-en.png"))));
    }
    // Runs act once the modal dialog is open.
    static void WhenOpen(QWidget *dialog, std::function<void()> act)
    {
        // Queued before the modal call and run by that call's event loop. If the dialog is not
        // visible by then, act is skipped without a failure of its own, and the checks after the
        // call have to notice.
        QTimer::singleShot(0, dialog, [dialog, act = std::move(act)] {
            if (!dialog->isVisible())
                return;
            act();
        });
    }
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        edit->setText(text);
        // setText does not emit this signal. It is sent by hand so that the dialog takes the text
        // as it does when a user leaves the field.
        emit edit->editingFinished();
    }
};

TEST_P(PrinterDialogsTest, PrintAreaOffsetClampsStoresOnOkAndKeepsTheJobOnCancel)
{
    TBMJob &job = *CurrentJob;
    job.PrinterLayout.XOffset = 100;
    job.PrinterLayout.YOffset = -250;
    TPrinterXYOffsetDlg dialog(store);
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(dialog.XTrackBar->value(), 100);
        EXPECT_EQ(dialog.YTrackBar->value(), -250);
        EXPECT_EQ(dialog.XEdit->text(), QStringLiteral("1.00"));
        Shot(&dialog, QStringLiteral("print-area-offset"));
        // 7 would be position 700, beyond the bar's end at 500, so the bar stops there and the
        // field is rewritten to 5.
        Type(dialog.XEdit, QStringLiteral("7"));
        EXPECT_EQ(dialog.XTrackBar->value(), 500);
        EXPECT_EQ(dialog.XEdit->text(), QStringLiteral("5"));
        Type(dialog.YEdit, QStringLiteral("-1,5x")); // no number: the bar keeps its place
        EXPECT_EQ(dialog.YTrackBar->value(), -250);
        // The same at the lower end: -9 would be -900 and is held at -500.
        Type(dialog.YEdit, QStringLiteral("-9"));
        EXPECT_EQ(dialog.YEdit->text(), QStringLiteral("-5"));
        dialog.OKButton->click();
    });
    // Blocks until the queued clicks close the dialog. The return value tells OK from Cancel.
    EXPECT_TRUE(EditPrintAreaOffset(job, dialog));
    EXPECT_EQ(job.PrinterLayout.XOffset, 500);
    EXPECT_EQ(job.PrinterLayout.YOffset, -500);

    // Cancel: the job keeps its values, the dialog its positions; the next
    // opening starts from the job again.
    WhenOpen(&dialog, [&] {
        // Reset puts the controls to 0 but not the job, as the values after the cancel show.
        dialog.ResetButton->click();
        EXPECT_EQ(dialog.XEdit->text(), QStringLiteral("0.00"));
        dialog.YTrackBar->setValue(120);
        dialog.CancelButton->click();
    });
    EXPECT_FALSE(EditPrintAreaOffset(job, dialog));
    EXPECT_EQ(job.PrinterLayout.XOffset, 500);
    EXPECT_EQ(job.PrinterLayout.YOffset, -500);
    EXPECT_EQ(dialog.XPosition(), 0);
    EXPECT_EQ(dialog.YPosition(), 120);
    WhenOpen(&dialog, [&] {
        EXPECT_EQ(dialog.XTrackBar->value(), 500);
        EXPECT_EQ(dialog.YTrackBar->value(), -500);
        dialog.CancelButton->click();
    });
    EXPECT_FALSE(EditPrintAreaOffset(job, dialog));
}

TEST_P(PrinterDialogsTest, CabExtrasStoreOnOkOnly)
{
    TBMJob &job = *CurrentJob;
    job.PrinterLayout.UseCabBorder = 0;
    job.PrinterLayout.CabBorderXCorr = 150;
    TCABExtras dialog(store);
    WhenOpen(&dialog, [&] {
        EXPECT_FALSE(dialog.USECABBorderCorrCheck->isChecked());
        // The stored 150 is shown as 1.50, and the 2.25 typed later is stored as 225.
        EXPECT_EQ(dialog.CABBorderXCorrEdit->text(), QStringLiteral("1.50"));
        Shot(&dialog, QStringLiteral("cab-extras"));
        dialog.USECABBorderCorrCheck->setChecked(true);
        dialog.CABBorderXCorrEdit->setText(QStringLiteral("2.25"));
        dialog.CancelButton->click();
    });
    EXPECT_FALSE(dialog.Execute(job));
    EXPECT_EQ(job.PrinterLayout.UseCabBorder, 0);
    EXPECT_EQ(job.PrinterLayout.CabBorderXCorr, 150);

    WhenOpen(&dialog, [&] {
        dialog.USECABBorderCorrCheck->setChecked(true);
        dialog.CABBorderXCorrEdit->setText(QStringLiteral("zwei"));
        // The text is no number, so OK raises one message and leaves the dialog open. The
        // corrected value and a second OK then end the same Execute call.
        dialog.OKButton->click(); // refused: stays open
        EXPECT_TRUE(dialog.isVisible());
        dialog.CABBorderXCorrEdit->setText(QStringLiteral("2.25"));
        dialog.OKButton->click();
    });
    EXPECT_TRUE(dialog.Execute(job));
    // One box in total, so neither the cancelled run nor the corrected OK raised another.
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(job.PrinterLayout.UseCabBorder, 1);
    EXPECT_EQ(job.PrinterLayout.CabBorderXCorr, 225);
}

TEST_P(PrinterDialogsTest, ControlPrinterListsThePrintersSortedAndStoresOnOk)
{
    options->UseControlPrint = false;
    options->ControlPrintToFile = true;
    options->ControlPrinterName = QStringLiteral("weg"); // no longer installed
    TControlPrinterDlg dialog(store);
    WhenOpen(&dialog, [&] {
        QStringList items;
        for (int i = 0; i < dialog.PrinterComboBox->count(); ++i)
            items << dialog.PrinterComboBox->itemText(i);
        EXPECT_EQ(items, (QStringList{QStringLiteral("alpha"), QString::fromLatin1(PdfPrinterName), QStringLiteral("Zeta")}));
        // The stored name matches no entry, so nothing is selected rather than the first printer
        // being taken silently.
        EXPECT_EQ(dialog.PrinterComboBox->currentIndex(), -1);
        EXPECT_TRUE(dialog.ControlPrintToFileCheckBox->isChecked());
        dialog.UseControlPrinterCheckBox->setChecked(true);
        Shot(&dialog, QStringLiteral("control-printer"));
        dialog.OKButton->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(options->UseControlPrint);
    EXPECT_EQ(options->ControlPrinterName, QStringLiteral("weg")); // nothing chosen: kept

    WhenOpen(&dialog, [&] {
        // Changes all three controls before the cancel, so a dialog that stored any of them early
        // would be caught below.
        dialog.PrinterComboBox->setCurrentIndex(2);
        dialog.ControlPrintToFileCheckBox->setChecked(false);
        dialog.UseControlPrinterCheckBox->setChecked(false);
        dialog.CancelButton->click();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(options->UseControlPrint);
    EXPECT_TRUE(options->ControlPrintToFile);
    EXPECT_EQ(options->ControlPrinterName, QStringLiteral("weg"));

    WhenOpen(&dialog, [&] {
        // Index 2 in the sorted list is Zeta, although the service names it first.
        dialog.PrinterComboBox->setCurrentIndex(2);
        dialog.ControlPrintToFileCheckBox->setChecked(false);
        dialog.OKButton->click();
    });
    EXPECT_TRUE(dialog.Execute());
    EXPECT_FALSE(options->ControlPrintToFile);
    EXPECT_EQ(options->ControlPrinterName, QStringLiteral("Zeta"));
}

TEST_P(PrinterDialogsTest, PrinterInformationShowsTheJobsPrinter)
{
    CurrentJob->PrinterName = QStringLiteral("Zeta");
    TPrinterInfoWin window(store);
    window.show();
    EXPECT_FALSE(window.isModal());
    // Text of one row of the window. The rows are checked by position, so a change to their order
    // has to be followed here.
    const auto value = [&](int row) { return window.Values[std::size_t(row)]->text(); };
    EXPECT_EQ(value(0), QStringLiteral("Zeta (cab SQUIX 4/300)"));
    EXPECT_EQ(value(1), QStringLiteral("95.00 mm"));
    EXPECT_EQ(value(2), QStringLiteral("145.00 mm"));
    EXPECT_EQ(value(3), QStringLiteral("100.00 mm"));
    EXPECT_EQ(value(4), QStringLiteral("150.00 mm"));
    EXPECT_EQ(value(5), QStringLiteral("3.00 mm"));
    EXPECT_EQ(value(6), QStringLiteral("2.50 mm"));
    EXPECT_EQ(value(7), QStringLiteral("300 dpi"));
    EXPECT_EQ(value(8), QStringLiteral("600 dpi"));
    EXPECT_EQ(value(9), QStringLiteral("3.00 mm"));
    // The rest of the width: 100 mm page less 95 mm printable less 3 mm on the left leaves 2 mm.
    EXPECT_EQ(value(10), QStringLiteral("2.00 mm"));
    Shot(&window, QStringLiteral("printer-info"));

    // Another printer, then "Aktualisieren"; one that is gone says so.
    CurrentJob->PrinterName = QStringLiteral("weg");
    // The window stays open while the job's printer changes, so the new name is looked up on this
    // click.
    window.RefreshButton->click();
    EXPECT_TRUE(value(0).startsWith(QStringLiteral("weg (")));
    // The service has no page data for this name, so the row shows a dash instead of the previous
    // printer's size.
    EXPECT_EQ(value(1), QStringLiteral("-"));
    window.CloseButton->click();
    EXPECT_FALSE(window.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Languages, PrinterDialogsTest, ::testing::Values(GermanLanguage, EnglishLanguage));

} // namespace
} // namespace lx::test
