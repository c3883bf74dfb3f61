// The dialogs of the PDF part lists with the program's German and English
// texts: the version comparison, the part-list data and the sign-set save.
#include "pdf/part_list_dialogs_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "pdf/program_prop_dialog.h"
#include "settings/program_option.h"
#include "pdf/ui/window_shot.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"
#include "support/xlsx_test_workbook.h"

namespace lx::test {
namespace {

// The dialogs get their input through public fields or Prepare and Execute, and the tests read the
// same fields back afterwards. Modal runs are driven by a zero-delay timer queued beforehand. The
// notifier lives for a whole test, so a loop that checks message counts has to clear it between
// passes.
class PartListDialogsTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    TPDFListTools tools;
    ScriptedNotifier notifier;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // Text ids would be part of each shown text and break the comparisons with plain words
        // such as "Verwendet", so they are switched off first.
        LanguagePropertyDialog().SetShowTextIds(false);
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
    }

    // A part list of the set ABC with positions (no, quantity, text).
    QString Workbook(const QString &name, const QString &date, const std::vector<QStringList> &positions)
    {
        // Nine rows stand before the positions, indexes 0 to 8. Name, folder, date and set sit in
        // the third column of rows 1, 3, 4 and 5, so a first position pushed back lands at index
        // 9.
        std::vector<QStringList> rows(9);
        rows[1] = {"", "", "Liste Halle 3"};
        rows[3] = {"", "", "C:\\Etiketten"};
        rows[4] = {"", "", date};
        rows[5] = {"", "", "ABC"};
        // Each entry holds number, quantity and text in that order. {"2", "3", "Zwei neu"} becomes
        // position 2, Alu, quantity 3, that text, and the file name "2.pdf".
        for (const QStringList &p : positions)
            rows.push_back({p[0], "Alu", p[1], p[2], "A", "", p[0] + ".pdf"});
        const QString path = temp.filePath(name);
        // EXPECT and not ASSERT: an ASSERT macro needs a function returning void, and this one
        // returns the path.
        EXPECT_TRUE(WriteTestWorkbook(path, rows));
        return path;
    }
};

TEST_F(PartListDialogsTest, ComparisonMarksTheImportedFileAndNamesTheDifferences)
{
    // Language 0 is the English pass, as the expected texts below show. Both passes run in one
    // test on the same temp folder and tools.
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        TBMJob job;
        // The two lists are built to give one case of each kind: position 1 stands only in the
        // first, position 3 only in the second, and position 2 is in both with another quantity
        // and text.
        const QString used = Workbook("ABC-01 Liste.xlsx", "01.12.2026", {{"1", "1", "Eins"}, {"2", "1", "Zwei"}});
        Workbook("ABC-02 Liste.xlsx", "14.12.2026", {{"2", "3", "Zwei neu"}, {"3", "1", "Drei"}});
        ASSERT_TRUE(tools.ImportPartListToJob(job, used));
        // The folder is searched here for the versions of the set, and IsPartListCurrent below is
        // asked after that search.
        tools.FindVersions(temp.path(), "ABC");
        ASSERT_EQ(tools.VersionCount(), 2);
        // The job took its date from the first workbook, 01.12.2026, while the folder also holds
        // one of 14.12.2026.
        EXPECT_FALSE(tools.IsPartListCurrent("ABC", job.PartListDate));

        TComparePLVersionDlg dialog(tools);
        // Prepare fills the tables without running the dialog, so the widgets can be read here
        // directly with no event loop.
        dialog.Prepare(job, temp.path());
        const QString inUse = LanguagePropertyDialog().GetText(88693);
        // The literal words guard against a wrong text number: comparing the cell with GetText
        // alone would pass with any text that both sides share.
        EXPECT_EQ(inUse, language == GermanLanguage ? "Verwendet" : "In use");
        QTableWidget *versions = dialog.PLMatchesStringGrid;
        ASSERT_EQ(versions->rowCount(), 2);
        EXPECT_EQ(versions->item(0, 1)->text(), "ABC-01 Liste.xlsx");
        EXPECT_EQ(versions->item(0, 2)->text(), inUse);
        EXPECT_EQ(versions->item(1, 2)->text(), "--");
        EXPECT_EQ(dialog.FilePLFileNameLabel->text(), "ABC-01 Liste.xlsx") << "the first version is shown first";
        // The job is compared here with the very file it was imported from, so the rows are just
        // positions 1 and 2.
        EXPECT_EQ(dialog.CompareListStringGrid->rowCount(), 2);

        // A click while a comparison is built does nothing.
        dialog.Busy = true;
        dialog.PLMatchesStringGridClick(1);
        EXPECT_EQ(dialog.FilePLFileNameLabel->text(), "ABC-01 Liste.xlsx");
        dialog.Busy = false;
        dialog.PLMatchesStringGridClick(1);
        EXPECT_EQ(dialog.FilePLFileNameLabel->text(), "ABC-02 Liste.xlsx");
        // The click also loads the version into the shared tools object. ApplyComparison later
        // works from there, so the version clicked last is the one that counts.
        EXPECT_EQ(tools.CurrentVersion.FileName, "ABC-02 Liste.xlsx");

        QTableWidget *rows = dialog.CompareListStringGrid;
        // The rows are the union of both lists: positions 1, 2 and 3. Column 0 holds the job's
        // number and column 1 the file's.
        ASSERT_EQ(rows->rowCount(), 3);
        EXPECT_EQ(rows->item(0, 0)->text(), "1");
        EXPECT_EQ(rows->item(2, 1)->text(), "3") << "a position only in the file stands in the file's column";
        const QString quantity = LanguagePropertyDialog().GetText(88662);
        const QString text = LanguagePropertyDialog().GetText(88663);
        // Each differing field adds its name and a space, with a bar between two names. The
        // trailing space is part of the expected text.
        EXPECT_EQ(rows->item(1, 6)->text(), quantity + " |" + text + " ");
        EXPECT_EQ(rows->item(1, 6)->text(),
                  language == GermanLanguage ? "Menge |Positionstext " : "Quantity |Position text ");
        // Three rows in total: position 3 is new, position 1 is to be deleted and position 2 is
        // changed.
        EXPECT_EQ(dialog.CompResTotalLabel->text(), "3");
        EXPECT_EQ(dialog.CompResNewPosLabel->text(), "1");
        EXPECT_EQ(dialog.CompResToDelPosLabel->text(), "1");
        EXPECT_EQ(dialog.CompResChangedPoslLabel->text(), "1");
        EXPECT_TRUE(dialog.DeleteUnusedPDFObjectsCheckBox->isChecked());
        Shot(dialog, language == GermanLanguage ? "compare_pl_version_de" : "compare_pl_version_en");

        // The newer version chosen, OK with the box off: the caller applies
        // the comparison last shown and keeps the unused positions.
        QTimer::singleShot(0, &dialog, [&dialog] {
            // Runs inside the event loop that Execute starts below. The second version has to be
            // clicked again, because Execute is given the job and folder afresh.
            dialog.PLMatchesStringGridClick(1);
            dialog.DeleteUnusedPDFObjectsCheckBox->setChecked(false);
            dialog.OKButton->click();
        });
        ASSERT_TRUE(dialog.Execute(job, temp.path()));
        EXPECT_FALSE(dialog.DeleteUnused);
        // The dialog only chooses; the job changes here. DeleteUnused is not handed over, so this
        // call alone leaves position 1 in the list.
        tools.ApplyComparison(job);
        ASSERT_EQ(job.PDFPartList.size(), 3u);
        // Position 1 is missing in the newer file. It stays as an entry with quantity 0, which is
        // why the size is 3 and not 2.
        EXPECT_EQ(job.PDFPartList[0].Quantity, 0);
        EXPECT_EQ(job.PDFPartList[1].Designation, "Zwei neu");
        EXPECT_EQ(job.PDFPartList[2].PositionName, "3");
        // The temp folder outlasts the pass, so both workbooks go and the English pass starts from
        // an empty folder.
        QFile::remove(temp.filePath("ABC-01 Liste.xlsx"));
        QFile::remove(temp.filePath("ABC-02 Liste.xlsx"));
    }
}

TEST_F(PartListDialogsTest, DataAndSignSetSaveDialogs)
{
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        const char *suffix = language == GermanLanguage ? "_de" : "_en";

        TPartListDataDlg data;
        // The fields are both input and output: Execute shows them in the edits, and after OK they
        // hold what was typed.
        data.DateText = "14.12.2026";
        data.NameText = "Liste Halle 3";
        // Queued before Execute, since Execute does not return until the dialog closes. With the
        // dialog as context object the call is dropped if the dialog is gone.
        QTimer::singleShot(0, &data, [&data] {
            EXPECT_EQ(data.PLDateStrEdit->text(), "14.12.2026");
            data.PLNameStrEdit->setText("Liste Halle 4");
            data.OKButton->click();
        });
        ASSERT_TRUE(data.Execute());
        EXPECT_EQ(data.NameText, "Liste Halle 4");
        Shot(data, QStringLiteral("part_list_data") + suffix);

        TPDFSetSaveDlg save;
        save.Folder = temp.path();
        save.SetName = "ABC";
        QTimer::singleShot(0, &save, [&save] {
            // Joined to the folder, this name would lead to its parent directory, so OK must not
            // accept it.
            save.PDFSetNameEdit->setText("../ABC");
            save.OKButton->click(); // refused: stays open
            EXPECT_TRUE(save.isVisible());
            save.PDFSetNameEdit->setText("ABC");
            save.PDFSetVersionEdit->setText("04");
            save.OKButton->click();
        });
        ASSERT_TRUE(save.Execute());
        // One message for two clicks on OK: the refused name gave it, and the accepted one added
        // none.
        EXPECT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains("../ABC"));
        // Without this the English pass would count two messages where one is expected.
        notifier.clear();
        EXPECT_EQ(save.Version, "04");
        // Folder, set name and version make up the path: "ABC" and "04" give "ABC-04.qxf".
        EXPECT_EQ(save.FilePath(), QDir(temp.path()).filePath("ABC-04.qxf"));
        Shot(save, QStringLiteral("pdf_set_save") + suffix);
    }
}

TEST_F(PartListDialogsTest, SettingsShowLengthsInTheJobsUnit)
{
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        // The dialog takes the unit of its length fields from this global job, so it has to be set
        // before the dialog is built.
        CurrentJob = std::make_unique<TBMJob>();
        CurrentJob->UnitFactor = 1000; // cm
        CurrentJob->UnitName = "cm";
        TProgramOptionValues options;
        // Stored lengths are divided by the unit factor for display: 3000 / 1000 shows as 3.00,
        // and the 200 below as 0.20.
        options.PdfOptions.POSNOFONTSIZE = 3000;
        options.PdfOptions.POSNODISTANCE = 200;
        options.PdfOptions.OLFONTSIZE = 12;
        // Each width has its own value where the test looks, so a mix-up of fields shows: index 1
        // is the 40 behind OLColWidthNoEdit, index 2 the 41 behind OLColWidthPosNoEdit.
        options.PdfOptions.OLCOLWIDTH = {5, 40, 41, 50, 100, 160, 5};
        options.PdfOptions.DISPALYQUALITY = 50;
        options.DirPartsList = temp.path();

        TProgramPropDlg dialog(options);
        QTimer::singleShot(0, &dialog, [&dialog] {
            EXPECT_EQ(dialog.PosNoFontSizeEdit->text(), "3.00");
            EXPECT_EQ(dialog.PosNoDistanceEdit->text(), "0.20");
            EXPECT_EQ(dialog.OLFontSizeComboBox->currentText(), "12");
            EXPECT_EQ(dialog.OLColWidthPosNoEdit->text(), "41");
            // A field that is no number: nothing stored, the dialog stays.
            dialog.PosNoFontSizeEdit->setText("2.5");
            // The font size typed just before is valid, this one is not. The refused OK keeps 2.5
            // in its field, and the second OK stores it.
            dialog.OLColWidthNoEdit->setText("breit");
            dialog.OKButton->click();
            EXPECT_TRUE(dialog.isVisible());
            dialog.OLColWidthNoEdit->setText("44");
            dialog.OLFontSizeComboBox->setCurrentIndex(5);
            dialog.OKButton->click();
        });
        ASSERT_TRUE(dialog.Execute());
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains("breit"));
        notifier.clear();
        // Back through the unit factor: 2.5 * 1000 = 2500.
        EXPECT_EQ(options.PdfOptions.POSNOFONTSIZE, 2500);
        EXPECT_EQ(options.PdfOptions.OLCOLWIDTH[1], 44);
        EXPECT_EQ(options.PdfOptions.OLFONTSIZE, 15);
        EXPECT_EQ(options.DirPartsList, temp.path());
        Shot(dialog, language == GermanLanguage ? "program_prop_de" : "program_prop_en");
        // The job is global, so it is released here and does not stay behind for later tests.
        CurrentJob.reset();
    }
}

TEST_F(PartListDialogsTest, SettingsFollowTheLanguageWhileOpen)
{
    TProgramOptionValues options;
    TProgramPropDlg dialog(options);
    const QString germanTitle = dialog.windowTitle();
    ASSERT_FALSE(germanTitle.isEmpty());
    // Choosing the language and carrying it to windows that already exist are two steps;
    // ApplyLanguage does the second.
    UseProgramLanguage(LanguagePropertyDialog(), 0);
    LanguagePropertyDialog().ApplyLanguage();
    // Checked apart from the lookup below, which alone would also pass if the title had the same
    // text in both languages.
    EXPECT_NE(dialog.windowTitle(), germanTitle);
    EXPECT_EQ(dialog.windowTitle(), LanguagePropertyDialog().GetText(88710));
    QStringList labels;
    // findChildren searches the whole widget tree, so the label is found by its text, wherever it
    // sits in the dialog.
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(LanguagePropertyDialog().GetText(88713))) << labels.join('|').toStdString();
    EXPECT_EQ(dialog.PosNoFrameModeComboBox->itemText(2), LanguagePropertyDialog().GetText(88719));
}

TEST_F(PartListDialogsTest, PositionEditorKeepsAQuantityThatIsNoWholeNumber)
{
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        TPDFPosPropertyDlg dialog;
        dialog.Entry.PositionName = "12#2";
        dialog.Entry.FilePath = "/etiketten/F-12.pdf";
        dialog.Entry.MaterialName = "Alu";
        dialog.Entry.Designation = "Fluchtweg";
        dialog.Entry.Version = "B";
        dialog.Entry.Quantity = 4;
        dialog.Entry.PlacedCount = 3;
        struct Case {
            QString copies;
            // The range of this type decides the third case: 70000 is above 65535 and must be
            // refused rather than wrapped to 4464.
            std::uint16_t quantity;
            std::size_t messages;
        };
        // A refused text costs one message and leaves the quantity at 4; a good one gives no
        // message and is stored.
        for (const Case &c : {Case{"7", 7, 0}, Case{"x", 4, 1}, Case{"70000", 4, 1}}) {
            SCOPED_TRACE(c.copies.toStdString());
            notifier.clear();
            // The same dialog serves all three cases. The first one stores 7, while the timer call
            // expects the field to open with 4.
            dialog.Entry.Quantity = 4;
            QTimer::singleShot(0, &dialog, [&dialog, &c] {
                EXPECT_EQ(dialog.PDFPosNoEdit->text(), "12#2");
                EXPECT_EQ(dialog.PDFCopiesEdit->text(), "4");
                EXPECT_FALSE(dialog.RefreshPlacedPDFObjCheckBox->isChecked());
                dialog.PDFMAterialNameEdit->setText("Stahl");
                dialog.PDFCopiesEdit->setText(c.copies);
                dialog.OKButton->click();
            });
            // Unlike the settings dialog, this one closes with OK even when the quantity is no
            // number. The other fields are stored all the same.
            ASSERT_TRUE(dialog.Execute());
            EXPECT_EQ(dialog.Entry.Quantity, c.quantity);
            EXPECT_EQ(dialog.Entry.MaterialName, "Stahl");
            EXPECT_EQ(dialog.Entry.PlacedCount, 3) << "what the dialog does not show stays";
            EXPECT_FALSE(dialog.AdjustPlacedObjects);
            EXPECT_EQ(notifier.count(), c.messages);
        }
        EXPECT_EQ(dialog.windowTitle(), LanguagePropertyDialog().GetText(89442));
        Shot(dialog, language == GermanLanguage ? "pdf_position_de" : "pdf_position_en");
    }
}

} // namespace
} // namespace lx::test
