// The part-list tab of the started program: the grid in its sort modes,
// deleting rows, the import of a part-list workbook through the file
// dialog, and how the tab looks.
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "model/bm_job.h"
#include "pdf/pdf_fixtures.h"
#include "shell/file_commands.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "shell/part_list_panel_view.h"
#include "settings/program_texts.h"
#include "shell_fixture.h"
#include "support/xlsx_test_workbook.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

class PartListPanelTest : public ShippedStartTest {
protected:
    static QString Cell(TPartListPanel &p, int row, int col)
    {
        return p.ObjectList->model()->index(row, col).data().toString();
    }
    void ImportAndLook();
    static void Add(const QString &no, const QString &material, int quantity, const QString &file)
    {
        CurrentJob->AddPDFEntry("/e/" + file, std::uint16_t(quantity), false, "A", material, no, "Schild " + no);
    }
};

TEST_F(PartListPanelTest, SortModesAndDeletingRows)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    panel->RefreshPartList();
    ASSERT_EQ(panel->ObjectList->model()->rowCount(), 1);
    EXPECT_EQ(Cell(*panel, 0, 5), Text(88740));
    EXPECT_EQ(Cell(*panel, 0, 2), "-");

    Add("1", "7", 2, "a.pdf");
    Add("2", "Alu", 1, "b.pdf");
    panel->TabSortModeComboBox->setCurrentIndex(1);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(45000));
    EXPECT_EQ(panel->TabSortModeComboBox->currentIndex(), 0) << "back to \"Position\"";
    EXPECT_EQ(ProgramOptions->PdfOptions.TABSORTMODE, 1);

    CurrentJob->PDFPartList[1].MaterialName = "7";
    Add("3", "3", 1, "c.pdf");
    notifier.clear();
    panel->TabSortModeComboBox->setCurrentIndex(2);
    EXPECT_EQ(notifier.count(), 0u);
    ASSERT_EQ(panel->ObjectList->model()->rowCount(), 2);
    EXPECT_EQ(Cell(*panel, 0, 2), "3");
    EXPECT_EQ(Cell(*panel, 1, 2), "SET");
    EXPECT_EQ(Cell(*panel, 1, 1), " 0 / 3");

    // The set row deletes nothing and says why; the single row its entry.
    panel->ObjectList->selectRow(1);
    panel->DeleteRowFromPDFListSpeedButton->click();
    EXPECT_EQ(CurrentJob->PDFEntryCount(), 3);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(88741));
    panel->ObjectList->selectRow(0);
    panel->DeleteRowFromPDFListSpeedButton->click();
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 2);
    EXPECT_EQ(CurrentJob->PDFPartList[1].PositionName, "2");

    // Position order: row 0 is entry 0.
    panel->TabSortModeComboBox->setCurrentIndex(0);
    panel->ObjectList->selectRow(0);
    panel->DeleteRowFromPDFListSpeedButton->click();
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 1);
    EXPECT_EQ(CurrentJob->PDFPartList[0].PositionName, "2");
}

TEST_F(PartListPanelTest, ImportThroughTheFileDialogAndHowItLooks)
{
    ImportAndLook();
}

TEST_F(PartListPanelTest, ImportInEnglish)
{
    settings.replace("LANGUAGE=1", "LANGUAGE=0");
    ImportAndLook();
}

void PartListPanelTest::ImportAndLook()
{
    auto form = Start();
    ASSERT_TRUE(form);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    std::vector<QStringList> rows(9);
    rows[1] = {"", "", "Liste Halle 3"};
    rows[4] = {"", "", "14.12.2026"};
    rows[5] = {"", "", "ABC"};
    rows.push_back({"1", "7", "2", "Fluchtweg links", "A", "", "F-01.pdf"});
    rows.push_back({"2", "7", "1", "Fluchtweg rechts", "A", "", "F-02.pdf"});
    const QString book = QDir(root.path()).filePath("ABC-01 Liste.xlsx");
    ASSERT_TRUE(WriteTestWorkbook(book, rows));

    fileDialogs.choose(book);
    panel->ImportPDFExcelSetSpeedButton->click();
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 2);
    EXPECT_EQ(CurrentJob->PDFPartList[0].FilePath, QDir(root.path()).filePath("F-01.pdf"));
    EXPECT_EQ(TextList().Cell(1, 1), "Liste Halle 3");
    EXPECT_EQ(TextList().Cell(2, 1), "14.12.2026");
    ASSERT_EQ(panel->ObjectList->model()->rowCount(), 2);
    EXPECT_EQ(panel->SetLabel->text(), Text(88739).arg("Liste Halle 3", "14.12.2026"));

    // A file that is no workbook: a message, the list as it was.
    const QString junk = QDir(root.path()).filePath("kaputt.xlsx");
    Write(junk, "kein Excel");
    fileDialogs.choose(junk);
    panel->ImportPDFExcelSetSpeedButton->click();
    EXPECT_EQ(CurrentJob->PDFEntryCount(), 2);
    ASSERT_GE(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains("kaputt.xlsx"));

    // Previews as the grid shows them: a drawn label stands in for a rendered page.
    QImage label(80, 40, QImage::Format_RGB32);
    label.fill(QColor(0, 120, 60));
    CurrentJob->SetPDFPreview(0, label);
    CurrentJob->SetPDFPreview(1, label);
    CurrentJob->PDFPartList[1].ChangeKind = 2;
    CurrentJob->PDFPartList[1].PlacedCount = 1;
    panel->RefreshPartList();
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!shots.isEmpty() && settings.contains("LANGUAGE=1")) {
        auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("ListPageControl")));
        ASSERT_TRUE(tabs);
        const int tab = tabs->indexOf(qobject_cast<QWidget *>(form->Component(QStringLiteral("ObjectListTabSheet"))));
        ASSERT_GE(tab, 0);
        tabs->setTabVisible(tab, true);
        tabs->setCurrentIndex(tab);
        form->resize(1400, 900);
        form->show();
        QCoreApplication::processEvents();
        // The list area is not shown in the shipped layout; the tab is taken alone.
        QWidget *page = panel->parentWidget();
        panel->setParent(nullptr);
        panel->resize(1000, 420);
        panel->show();
        for (const auto &[language, suffix] : {std::pair{1, "de"}, std::pair{0, "en"}}) {
            UseProgramLanguage(LanguagePropertyDialog(), language);
            panel->Translate();
            panel->RefreshPartList();
            QCoreApplication::processEvents();
            const QString name = shots + "/part_list_panel_" + suffix + ".png";
            EXPECT_TRUE(panel->grab().save(name)) << name.toStdString();
        }
        panel->hide();
        panel->setParent(page);
        page->layout()->addWidget(panel);
    }
}

TEST_F(PartListPanelTest, ADroppedPdfBecomesOnePositionPerPage)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(FileCommands);
    TDropPlace place;
    place.TextList = false;
    place.Col = 0; // on the part-list tab
    place.Row = 0;
    FileCommands->HandleDropFiles({PdfFixtures::Get().Path("two_pages"), PdfFixtures::Get().Path("a4")}, place);
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 3);
    EXPECT_EQ(CurrentJob->PDFPartList[0].PositionName, "1#1");
    EXPECT_EQ(CurrentJob->PDFPartList[1].PositionName, "1#2");
    EXPECT_EQ(CurrentJob->PDFPartList[1].SubNumber, 2);
    EXPECT_EQ(CurrentJob->PDFPartList[2].PositionName, "--");
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_FALSE(box.text.startsWith(Text(90000))) << "no \"not available\" notice";
    EXPECT_EQ(PartListPanel(*form)->ObjectList->model()->rowCount(), 3) << "the grid shows them";
}

} // namespace
} // namespace lx::test
