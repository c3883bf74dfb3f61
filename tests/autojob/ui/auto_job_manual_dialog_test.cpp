// The manual Auto-Job window: typed text and scanned jobs and values run
// through the interpreter, the keys, the printer table.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include "../auto_job_fixture.h"
#include "autojob/auto_job_folder_pages_widget.h"
#include "autojob/auto_job_manual_dialog.h"
#include "autojob/script_text.h"

namespace lx::test {
namespace {

// A script printing the scanned value as the first data row and the field.
const char *const ScanScript = ":#layoutfile#label.qxf;\n:#textdata#;\n@SCAN\n:#enddata#;\n:#print#;\n:#eof#;\n";

// Each test works on a real TAutoJobManualDlg. Its print runs end up in the fixture's prints, and
// the hooks stand in for the file chooser, the printer choice and the saving of options.
class ManualWindow : public AutoJobFixture, public ::testing::WithParamInterface<int> {
protected:
    // Both count hook calls, so a test can tell that a key or button reached the hook, and how
    // often.
    int opens = 0;
    int saves = 0;
    std::unique_ptr<TAutoJobManualDlg> d;

    void SetUp() override
    {
        AutoJobFixture::SetUp();
        UseLanguageFiles(GetParam());
        // Just the name is set here; manual.lpj itself is written by the tests that print with it.
        // The name has to be in the options before FillControls() puts it into the window.
        options->AutoJobManualFile = QStringLiteral("manual.lpj");
        WriteScript(QStringLiteral("job1.lpj"), QString::fromLatin1(ScanScript));
        WriteScript(QStringLiteral("job2.lpj"), QString::fromLatin1(ScanScript));
        TAutoJobManualHooks hooks;
        hooks.AskOpenName = [this](const QString &, const QString &) {
            ++opens;
            // The hook returns a full path, while the window shows the bare "job2.lpj", as the
            // test of the keys checks.
            return watched + QStringLiteral("/job2.lpj");
        };
        hooks.SaveOptions = [this] { ++saves; };
        hooks.ChoosePrinter = [] { return QStringLiteral("Etiketten B"); };
        d = std::make_unique<TAutoJobManualDlg>(process, *options, hooks);
        d->FillControls();
    }
    void TearDown() override
    {
        // The window is destroyed before the base class takes down the process and options it was
        // built on.
        d.reset();
        AutoJobFixture::TearDown();
    }
    static QString T(int n) { return LanguagePropertyDialog().GetText(n); }
    // Acts like a hand scanner: the text arrives in the field and Return ends it. The key is sent
    // straight to the field, so the window need not be active.
    void Scan(const QString &text)
    {
        d->ScanEdit->setText(text);
        QTest::keyClick(d->ScanEdit, Qt::Key_Return);
    }
    // Gives one entry per print, and an empty string for a print without rows, so the length of
    // the list is also the number of prints.
    QStringList FirstCells() const
    {
        QStringList cells;
        for (const RecordedPrint &p : prints)
            cells << (p.rows.empty() ? QString() : p.rows[0].value(0));
        return cells;
    }
    // A folder that does not exist yet gives an empty list, so this also works before the first
    // job has been archived.
    QStringList Printed() const
    {
        return QDir(watched + QStringLiteral("/Printed")).entryList(QDir::Files, QDir::Name);
    }
    QStringList ArchivedLines(const QString &name) const
    {
        QFile f(watched + QStringLiteral("/Printed/") + name);
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return SplitScriptLines(DecodeScriptBytes(f.readAll()));
    }
    void Shot(const QString &name)
    {
        const QByteArray dir = qgetenv("LUDEX_SHOT_DIR");
        if (dir.isEmpty())
            return;
        d->show();
        QApplication::processEvents();
        d->grab().save(QString::fromLocal8Bit(dir) + u'/' + name + (GetParam() == 1 ? "_de.png" : "_en.png"));
    }
};

TEST_P(ManualWindow, JobInTheFirstScanThenTheValue)
{
    d->ManualPageControl->setCurrentIndex(TAutoJobManualDlg::ScannerPage);
    EXPECT_EQ(d->JobDataCombo->currentIndex(), int(TAutoJobManualDlg::JobInFirstScan));
    d->StartScanButton->click();
    EXPECT_TRUE(d->ScanActive);
    Scan(QStringLiteral("job1"));
    EXPECT_EQ(d->ScanJob, QStringLiteral("job1"));
    EXPECT_EQ(d->ScanJobLabel->text(), QStringLiteral("job1"));
    // The first scan just names the job. Printing waits for the second, whose value takes the
    // place of @SCAN in the script's data block.
    EXPECT_TRUE(prints.empty());
    Scan(QStringLiteral("V-17"));
    EXPECT_EQ(FirstCells(), QStringList{QStringLiteral("V-17")}) << Status().toStdString();
    // The next scan is a job again; the scanned script stays for the next time.
    EXPECT_TRUE(d->ScanJob.isEmpty());
    Scan(QStringLiteral("job2"));
    EXPECT_EQ(d->ScanJob, QStringLiteral("job2"));
    EXPECT_EQ(prints.size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/job1.lpj")));
    // The run left one entry in Printed/ while job1.lpj stayed in the watched folder, so the same
    // script can be scanned again.
    EXPECT_EQ(Printed().size(), 1);
    Shot(QStringLiteral("autojob_manual_scanner"));

    // A job name holding a folder is refused and the sequence starts over.
    d->ResetScanInput();
    Scan(QStringLiteral("../job1"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("../job1")));
    EXPECT_TRUE(d->ScanJob.isEmpty());
    // A scan while the sequence is stopped does nothing.
    d->StopScanButton->click();
    Scan(QStringLiteral("job1"));
    EXPECT_TRUE(d->ScanJob.isEmpty());
    // A job whose run fails says so and starts over.
    WriteScript(QStringLiteral("bad.lpj"), QStringLiteral(":#copies#x;\n:#eof#;\n"));
    // The sequence was stopped above. ResetScanInput() sets it going again without the start
    // button, which is why the next two scans are taken.
    d->ResetScanInput();
    Scan(QStringLiteral("bad"));
    Scan(QStringLiteral("1"));
    // One message came from the refused name and one from the failed run, so the scan made while
    // stopped raised none. The failure comes from ":#copies#x;", whose count is not a number.
    ASSERT_EQ(notifier.count(), 2u);
    EXPECT_EQ(notifier.last().text, T(37222));
    EXPECT_TRUE(d->ScanJob.isEmpty());
    EXPECT_TRUE(d->ScanActive);
}

TEST_P(ManualWindow, ManualModeTakesEveryScanAsAValue)
{
    d->JobFileNameLabel->setText(QStringLiteral("job1.lpj"));
    d->JobDataCombo->setCurrentIndex(TAutoJobManualDlg::Manual);
    d->TransferCheckBox->setChecked(true);
    // In this mode the job comes from the file name label, and ResetScanInput() copies it into
    // ScanJob. Label and mode therefore have to be set before the call.
    d->ResetScanInput();
    EXPECT_EQ(d->ScanJob, QStringLiteral("job1.lpj"));
    Scan(QStringLiteral("A"));
    Scan(QStringLiteral("B"));
    EXPECT_EQ(FirstCells(), (QStringList{QStringLiteral("A"), QStringLiteral("B")})) << Status().toStdString();
    // "Daten in Tabelle übertragen": the value is also the first data row.
    ASSERT_GE(prints[1].rows.size(), 2u);
    // The transferred value is put in front of the script's own data. Row 0 is the transferred "B"
    // and row 1 is the "B" that replaced @SCAN.
    EXPECT_EQ(prints[1].rows[1].value(0), QStringLiteral("B"));
}

TEST_P(ManualWindow, AutomaticMatchSwitchesOnScriptsAndPrintsOtherScans)
{
    d->JobDataCombo->setCurrentIndex(TAutoJobManualDlg::AutoMatch);
    d->ResetScanInput();
    // No job is chosen yet and "nix" matches no script, so there is nothing to print with and the
    // window says so.
    Scan(QStringLiteral("nix"));
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, T(37224));
    Scan(QStringLiteral("job1"));
    EXPECT_EQ(d->ScanJob, QStringLiteral("job1"));
    EXPECT_TRUE(prints.empty());
    Scan(QStringLiteral("X1"));
    Scan(QStringLiteral("X2"));
    Scan(QStringLiteral("job2"));
    EXPECT_EQ(d->ScanJob, QStringLiteral("job2"));
    // Two prints from five scans: "nix" was refused, and "job1" and "job2" merely switched the
    // script.
    EXPECT_EQ(FirstCells(), (QStringList{QStringLiteral("X1"), QStringLiteral("X2")}));
}

TEST_P(ManualWindow, CsvModeTakesFilesOfItsFoldersOnly)
{
    QFile csv(texts + QStringLiteral("/daten.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // The second line has an empty cell in the middle and a separator at its end. The empty cell
    // must keep its place, so that "d" lands in the third column and not in the second.
    csv.write("a;b\r\nc;;d;\r\n");
    csv.close();
    QFile outside(root.filePath(QStringLiteral("x.csv")));
    // Opening for writing creates the empty file; its content does not matter, just that it lies
    // outside the text folder.
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    d->JobDataCombo->setCurrentIndex(TAutoJobManualDlg::JobWithCsv);
    d->ResetScanInput();
    Scan(QStringLiteral("fehlt"));
    EXPECT_TRUE(d->ScanJob.isEmpty());
    Scan(QStringLiteral("label"));
    // The scan had no extension and ScanJob holds more than the bare name, so the comparison is
    // made on the file name alone.
    EXPECT_EQ(QFileInfo(d->ScanJob).fileName(), QStringLiteral("label.qxf"));
    Scan(QStringLiteral("../x"));
    Scan(QStringLiteral("nicht-da"));
    // Neither the name leading out of the folder nor the missing file was taken as data. The
    // chosen label stays, so the next good scan prints without naming it again.
    EXPECT_TRUE(d->ScanData.isEmpty());
    EXPECT_TRUE(prints.empty());
    Scan(QStringLiteral("daten"));
    ASSERT_EQ(prints.size(), 1u);
    ASSERT_GE(prints[0].rows.size(), 2u);
    // Just the leading cells are compared, since a row may hold more columns than its line in the
    // file.
    EXPECT_EQ(prints[0].rows[0].mid(0, 2), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(prints[0].rows[1].mid(0, 3), (QStringList{QStringLiteral("c"), QString(), QStringLiteral("d")}));
    EXPECT_FALSE(options->CreatePrintData); // forced on for the output only
    // The three refused scans raised no message box in this mode.
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_P(ManualWindow, TypedTextReplacesTheDataBlock)
{
    WriteScript(QStringLiteral("manual.lpj"),
                QStringLiteral(":#layoutfile#label.qxf;\n:#textdata#;\nalt\n:#enddata#;\n:#print#;\n:#eof#;\n"));
    d->show();
    d->activateWindow();
    // hasFocus() is true just in the active window, so the focus checks below need the window to
    // be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    EXPECT_EQ(d->JobFileNameLabel->text(), QStringLiteral("manual.lpj"));
    QTest::keyClick(d.get(), Qt::Key_F2);
    EXPECT_TRUE(d->TextMemo->hasFocus());
    QTest::keyClicks(d->TextMemo, QStringLiteral("x"));
    QTest::keyClick(d->TextMemo, Qt::Key_Return);
    QTest::keyClicks(d->TextMemo, QStringLiteral("y"));
    QTest::keyClick(d->TextMemo, Qt::Key_Return);
    QTest::keyClicks(d->TextMemo, QStringLiteral("z"));
    // Column 2 turns the opening of the block into ":#exttextCol2;", and the typed lines arrive at
    // cell index 1 of their rows.
    d->ColumnEdit->setText(QStringLiteral("2"));
    QTest::keyClick(d->TextMemo, Qt::Key_F3);
    EXPECT_TRUE(d->CopiesEdit->hasFocus());
    QTest::keyClicks(d->CopiesEdit, QStringLiteral("3"));
    Shot(QStringLiteral("autojob_manual_text"));
    QTest::keyClick(d->CopiesEdit, Qt::Key_F1);
    ASSERT_EQ(prints.size(), 1u) << Status().toStdString();
    EXPECT_EQ(prints[0].copies, 3);
    ASSERT_GE(prints[0].rows.size(), 3u);
    // Row 0 holds "x", row 1 "y" and row 2 "z": one typed line per data row, in the order typed.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(prints[0].rows[size_t(r)].value(1), QString(QChar(u'x' + r)));
    EXPECT_TRUE(d->TextMemo->toPlainText().isEmpty());
    // The run's script went to "Printed/": the copies as line 2, one block.
    ASSERT_EQ(Printed().size(), 1);
    const QStringList lines = ArchivedLines(Printed().first());
    // The script's old data line "alt" is gone and the three typed lines stand in its place. The
    // lines outside the block are kept, and the copies come right after the layout line.
    EXPECT_EQ(lines, (QStringList{":#layoutfile#label.qxf;", ":#copies#3;", ":#exttextCol2;", "x", "y", "z",
                                  ":#enddata;", ":#print#;", ":#eof#;"}));
    // The standard script itself stays as it was.
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/manual.lpj")));

    // With DELETEJOBFILE the run's script is gone.
    options->AutoJobDeleteJobFile = true;
    d->TextMemo->setPlainText(QStringLiteral("w"));
    d->PrintButton->click();
    EXPECT_EQ(prints.size(), 2u);
    // The count is still 1 from the run before, so the second script was not archived; the empty
    // Processing/ folder shows that it was not left there either.
    EXPECT_EQ(Printed().size(), 1);
    EXPECT_TRUE(QDir(watched + QStringLiteral("/Processing")).entryList(QDir::Files).isEmpty());
}

TEST_P(ManualWindow, PrintRefusesWhatWouldGoWrong)
{
    struct Case {
        const char *what;
        QString job;
        QString copies;
        int text;
        QString named;
    };
    WriteScript(QStringLiteral("nodata.lpj"), QStringLiteral(":#layoutfile#label.qxf;\n:#print#;\n:#eof#;\n"));
    WriteScript(QStringLiteral("manual.lpj"), QString::fromLatin1(ScanScript));
    // Each row holds one bad input, the number of the expected message and the name that replaces
    // %1 in it. Apart from that input the row is valid, so the message can be put down to it.
    const std::vector<Case> cases = {
        {"no job", QString(), QStringLiteral("1"), 37220, QString()},
        {"a folder in the name", QStringLiteral("../manual.lpj"), QStringLiteral("1"), 99718, QStringLiteral("../manual.lpj")},
        {"a missing script", QStringLiteral("fehlt.lpj"), QStringLiteral("1"), 99719, QStringLiteral("fehlt.lpj")},
        {"no data block", QStringLiteral("nodata.lpj"), QStringLiteral("1"), 99720, QStringLiteral("nodata.lpj")},
        {"copies no whole number", QStringLiteral("manual.lpj"), QStringLiteral("2,5"), 30523, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the count of 1 below belongs to this case alone.
        notifier.clear();
        d->JobFileNameLabel->setText(c.job);
        d->CopiesEdit->setText(c.copies);
        d->TextMemo->setPlainText(QStringLiteral("getippt"));
        d->PrintButton->click();
        ASSERT_EQ(notifier.count(), 1u);
        const QString expected = T(c.text).replace(QStringLiteral("%1"), c.named);
        // For this text just the first ten characters are compared; the other messages must match
        // as a whole.
        if (c.text == 30523)
            EXPECT_TRUE(notifier.last().text.startsWith(T(c.text).left(10)));
        else
            EXPECT_EQ(notifier.last().text, expected);
        EXPECT_TRUE(prints.empty());
        // A refusal comes before anything is printed or archived.
        EXPECT_TRUE(Printed().isEmpty());
    }
}

TEST_P(ManualWindow, KeysOfTheWindow)
{
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    d->ManualPageControl->setCurrentIndex(TAutoJobManualDlg::PrintedPage);
    // The key goes to the window while the page of printed jobs is in front, so F4 does not depend
    // on the text page being visible.
    QTest::keyClick(d.get(), Qt::Key_F4);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(d->JobFileNameLabel->text(), QStringLiteral("job2.lpj"));
    d->CopiesEdit->setText(QStringLiteral("7"));
    d->TextMemo->setPlainText(QStringLiteral("weg"));
    // F12 puts the window back to its start: the text page in front with the focus in the empty
    // memo, one copy, and the script named in the options instead of the chosen job2.lpj.
    QTest::keyClick(d.get(), Qt::Key_F12);
    EXPECT_EQ(d->ManualPageControl->currentIndex(), int(TAutoJobManualDlg::TextPage));
    EXPECT_EQ(d->CopiesEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(d->JobFileNameLabel->text(), QStringLiteral("manual.lpj"));
    EXPECT_TRUE(d->TextMemo->toPlainText().isEmpty());
    EXPECT_TRUE(d->TextMemo->hasFocus());
    // Enter in the scan field never closes the window.
    d->ManualPageControl->setCurrentIndex(TAutoJobManualDlg::ScannerPage);
    d->ResetScanInput();
    Scan(QStringLiteral("job1"));
    EXPECT_TRUE(d->isVisible());
}

TEST_P(ManualWindow, PrinterTableIsEditedAndSaved)
{
    EXPECT_EQ(d->PrinterGrid->horizontalHeaderItem(0)->text(), T(37212));
    EXPECT_EQ(d->PrinterGrid->horizontalHeaderItem(1)->text(), T(37213));
    EXPECT_EQ(d->PrinterGrid->rowCount(), 50);
    EXPECT_EQ(d->PrinterGrid->item(0, 0)->text(), QStringLiteral("K1"));
    EXPECT_EQ(d->PrinterGrid->item(0, 1)->text(), QStringLiteral("Etiketten A"));
    d->PrinterGrid->item(49, 0)->setText(QStringLiteral("K50"));
    // A printer cell takes the printer chosen in the set-up dialog.
    emit d->PrinterGrid->cellClicked(49, 1);
    emit d->PrinterGrid->cellClicked(48, 0);
    EXPECT_TRUE(d->PrinterGrid->item(48, 1)->text().isEmpty());
    d->PrinterGrid->item(1, 1)->setText(QString());
    d->ManualPageControl->setCurrentIndex(TAutoJobManualDlg::PrinterPage);
    Shot(QStringLiteral("autojob_manual_printers"));
    // Saving copies the cells into the options, calls the save hook once and confirms with a
    // message. The last row (index 49) and the emptied cell of row 1 show that the whole table is
    // taken over, blanks included.
    d->SavePrinterButton->click();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(options->AutoJobPrinterTab[49].Key, QStringLiteral("K50"));
    EXPECT_EQ(options->AutoJobPrinterTab[49].Value, QStringLiteral("Etiketten B"));
    EXPECT_TRUE(options->AutoJobPrinterTab[1].Value.isEmpty());
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, T(37226));
}

TEST_P(ManualWindow, ArchivedJobsAndSettingsPages)
{
    options->AutoJobCreateJobFile = true;
    QDir().mkpath(watched + QStringLiteral("/Printed"));
    QFile job(watched + QStringLiteral("/Printed/14-03-2026 10-15 label.qxf"));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.close();
    // SetUp() already filled the window, but at that time the file did not exist, so the list has
    // to be filled again.
    d->FillControls();
    // Looked up by object name; findChild() returns null if the name or type does not match, hence
    // the assertion before the pointer is used.
    auto *list = d->findChild<QListWidget *>(QStringLiteral("FileListBox"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 1);
    auto *dir = d->findChild<QLabel *>(QStringLiteral("AutoJobDirLabel"));
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->text(), watched);
    d->ManualPageControl->setCurrentIndex(TAutoJobManualDlg::PrintedPage);
    Shot(QStringLiteral("autojob_manual_printed"));
    d->ManualPageControl->setCurrentIndex(TAutoJobManualDlg::SettingsPage);
    Shot(QStringLiteral("autojob_manual_settings"));
}

TEST(CsvGrid, CellsSeparatorsAndRows)
{
    TTextListGrid grid;
    LoadCsvIntoGrid({QStringLiteral("a;b;c"), QStringLiteral(";x;"), QString()}, u';', grid);
    // Three input lines, the empty one included, plus row 0 make 4 rows, and three cells plus
    // column 0 make 4 columns. Data starts at index 1 both ways, and Cell() takes the column
    // first: "c" is at column 3, row 1.
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.Cell(3, 1), QStringLiteral("c"));
    EXPECT_EQ(grid.Cell(1, 2), QString());
    EXPECT_EQ(grid.Cell(2, 2), QStringLiteral("x"));
    EXPECT_TRUE(IsPlainScriptName(QStringLiteral("A1")));
    // Both kinds of slash are refused whatever the platform, and so is ".." on its own.
    for (const char *bad : {"../x", "a/b", "a\\b", ".."})
        EXPECT_FALSE(IsPlainScriptName(QLatin1String(bad))) << bad;
}

// Runs the ManualWindow tests in German and English. CsvGrid is a plain test and runs once.
INSTANTIATE_TEST_SUITE_P(Languages, ManualWindow, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int> &i) { return i.param == 1 ? "German" : "English"; });

} // namespace
} // namespace lx::test
