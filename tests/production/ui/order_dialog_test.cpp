// The order windows offscreen on exports written at test time: the newest
// export, the order list, the lines of an order and their production
// articles, assigning a new or an existing article, the searches and a
// refused export that changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "order_fixture.h"
#include "production/fa_database.h"
#include "production/fa_project.h"
#include "production/order_data.h"
#include "production/order_dialog.h"
#include "settings/program_paths.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Runs step on the modal window of that class once it is open.
template <class W>
void OnModal(std::function<void(W *)> step)
{
    // The timer must be started before the click that opens the window: the modal loop blocks the
    // caller, and the timeout then fires inside that loop. The timer lives on the heap because
    // this function has returned by then.
    auto *timer = new QTimer;
    // Shared, because the lambda is not mutable and captures by value; the counter has to carry
    // over from one timeout to the next.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, step] {
        W *modal = qobject_cast<W *>(QApplication::activeModalWidget());
        // Polls every 10 ms and gives up at the 500th miss, after about five seconds. The cast
        // also yields null for a modal window of another class, so that counts as a miss too.
        if (!modal && ++*tries < 500)
            return;
        // Stopped before step runs, since step may enter an event loop in which the timer would
        // fire again. Deletion is deferred because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        ASSERT_NE(modal, nullptr) << "the window did not open";
        step(modal);
    });
    timer->start();
}

// One column from top to bottom, with empty strings for cells that have no item, so positions
// still match the grid rows.
QStringList Column(const QTableWidget *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
    return out;
}

// The texts of a list in display order.
QStringList Items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Sets up two article files and a dialog whose editor is replaced by a recorder. The dialog works
// directly on the order and article held here, so tests read its results from these members after
// a click.
class OrderDialogTest : public FaTest {
protected:
    TLudexOrderData order;
    TLudexFAProject article;
    // Created in SetUp and not with the fixture, so that the base fixture and the language are in
    // place first.
    std::unique_ptr<TLudexFADataBase> db;
    ScriptedNotifier notifier;
    // Counts how often the editor was opened; 0 is the proof that a refusal stopped before it.
    int edits = 0;
    // A copy of the article at the moment the editor opened, independent of what happens to the
    // shared one later.
    TLudexFAProject edited;

    void SetUp() override
    {
        FaTest::SetUp();
        // Titles, buttons and messages are compared with their German texts.
        UseLanguage(1);
        db = std::make_unique<TLudexFADataBase>();
        // The article the workbook links to 41234, with two work steps.
        TLudexFAProject a1;
        a1.Number = QStringLiteral("111111");
        a1.Version = QStringLiteral("03");
        a1.Resource = QStringLiteral("FG");
        a1.Material = QStringLiteral("1234");
        a1.InfoText = QStringLiteral("Eins");
        // The second step has a material and a resource of its own, so the step list can be told
        // apart from a repetition of the article's values.
        a1.AddWorkStep(1, QStringLiteral("1234"), QStringLiteral("FG"));
        a1.AddWorkStep(2, QStringLiteral("2000"), QStringLiteral("LA"));
        QDir().mkpath(ArticleDir());
        ASSERT_TRUE(a1.SaveToPath(QDir(ArticleDir()).filePath("A1.pa")));
        TLudexFAProject a3;
        a3.Number = QStringLiteral("333333");
        a3.InfoText = QStringLiteral("Drei");
        // A3 starts with one link, which lets a test see whether linking adds to the list or
        // replaces it.
        a3.LinkedArticles = QStringList{QStringLiteral("123")};
        ASSERT_TRUE(a3.SaveToPath(QDir(ArticleDir()).filePath("A3.pa")));
    }

    // Builds the dialog on the fixture's data. The replaced editor records the article it would
    // have received and returns false, the answer of an editor closed without saving.
    std::unique_ptr<TLudexOrderDlg> Dialog()
    {
        auto d = std::make_unique<TLudexOrderDlg>(order, article, *db);
        d->EditArticle = [this] {
            ++edits;
            edited = article;
            return false;
        };
        return d;
    }

    // Finds a row by the text in column 0; -1 when it is not there.
    int RowOf(const QTableWidget *grid, const QString &first)
    {
        return int(Column(grid, 0).indexOf(first));
    }
    // Selects an order and then one of its lines. The order must come first, because selecting it
    // fills the grid in which the line is looked up. The line's click handler is called directly
    // with the row.
    void ChooseLine(TLudexOrderDlg &d, const QString &orderNumber, const QString &fa)
    {
        d.OrderStringGrid->setCurrentCell(RowOf(d.OrderStringGrid, orderNumber), 0);
        const int row = RowOf(d.FAStringGrid, fa);
        ASSERT_GE(row, 0) << fa.toStdString();
        d.FAStringGrid->setCurrentCell(row, 0);
        d.FAStringGridClick(row);
    }
};

// The export is picked by file time. The list then shows one row per order, however many lines an
// order has, and opens on the first.
TEST_F(OrderDialogTest, TheLaterExportIsListedOrderByOrder)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Ten minutes older, but last by name: choosing the file by the end of the alphabet would load
    // this one and fail.
    WriteExport("z_alt.csv", EncodeExport({QStringLiteral("777;1;Alt;;;;1;1;x;;")}, ExportEncoding::Utf8),
                now.addSecs(-600));
    // Written in Cp1252, so the umlaut in "Müller GmbH" below also checks that the encoding is
    // recognised.
    WriteExport("a_neu.csv", EncodeExport(SampleExportRows(), ExportEncoding::Cp1252), now);
    auto d = Dialog();
    ASSERT_TRUE(d->Prepare());
    EXPECT_EQ(d->windowTitle(), "Ludex Auftrag");
    EXPECT_EQ(d->CSVFileNameLabel->text(), "a_neu.csv");
    EXPECT_EQ(order.CsvFile, QDir(ErpCsvDir()).filePath("a_neu.csv"));
    // Each "0" row has a line of its own; the repeated 815 one.
    EXPECT_EQ(Column(d->OrderStringGrid, 0), (QStringList{"815", "IN-4711", "IN-4712", "IN-4713", "900"}));
    EXPECT_EQ(Column(d->OrderStringGrid, 1).value(0), "Müller GmbH");
    // The first order is chosen: its header and lines.
    EXPECT_EQ(d->SelectedOrder(), "815");
    EXPECT_EQ(d->CustomerName1Edit->text(), "Müller GmbH");
    EXPECT_EQ(d->CustomerIDEdit->text(), "K-77");
    EXPECT_EQ(Column(d->FAStringGrid, 0), (QStringList{"1001", "1002"}));
    // Column 6 is the production article linked to a line. 1001 has A1, 1002 has none and stays
    // empty.
    EXPECT_EQ(Column(d->FAStringGrid, 6), (QStringList{"A1", ""}));
    EXPECT_EQ(d->FAStringGrid->horizontalHeaderItem(6)->text(), "Produktionsartikel");
}

// The button and the detail fields follow the chosen line: without an article it offers to assign
// one, with an article it offers to edit it.
TEST_F(OrderDialogTest, ALineShowsItsProductionArticleAndItsSteps)
{
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    auto d = Dialog();
    ASSERT_TRUE(d->Prepare());
    ChooseLine(*d, "815", "1002");
    EXPECT_EQ(d->AssignPAButton->text(), "Produktionsartikel zuweisen");
    EXPECT_EQ(d->PAWorkStepListBox->count(), 0);
    EXPECT_TRUE(d->PANoLabel->text().isEmpty());

    // Coming from a line without an article, the fields must now be filled from A1's file.
    ChooseLine(*d, "815", "1001");
    EXPECT_EQ(d->AssignPAButton->text(), "Produktionsartikel bearbeiten");
    // The display name is put together as resource, number-version and M plus material: FG,
    // 111111, 03 and 1234.
    EXPECT_EQ(d->PANoLabel->text(), "FG 111111-03 M1234");
    EXPECT_EQ(d->PAInfoLabel->text(), "Eins");
    // Both steps carry the article's number and version, but the second uses its own resource LA
    // and material 2000.
    EXPECT_EQ(Items(d->PAWorkStepListBox),
              (QStringList{"1\tFG 111111-03 M1234", "2\tLA 111111-03 M2000"}));

    // Edited: the line's own article (column 6), not one named by the ERP number.
    article.Reset();
    // The article was emptied just before, so what the editor receives must have been loaded by
    // this click.
    d->AssignPAButtonClick();
    ASSERT_EQ(edits, 1);
    EXPECT_EQ(edited.Number, "111111");
    EXPECT_EQ(edited.InfoText, "Eins");
    EXPECT_EQ(edited.WorkStepCount, 2);
}

// A new article takes its fields from the ERP number of the line: "AB 123456-02 M1234" splits into
// resource AB, number 123456, version 02 and material 1234.
TEST_F(OrderDialogTest, ANewArticleIsSetUpFromTheErpNumberAndItsQuantity)
{
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    auto d = Dialog();
    ASSERT_TRUE(d->Prepare());
    ChooseLine(*d, "IN-4713", "4713");
    // Set up before the click below, which does not return until the modal window has closed.
    OnModal<TLudexProductionNoDlg>([](TLudexProductionNoDlg *p) {
        EXPECT_EQ(p->windowTitle(), "Produktionsartikel");
        EXPECT_TRUE(p->TakeButton->isEnabled());
        p->NewButton->click();
    });
    d->AssignPAButtonClick();
    ASSERT_EQ(edits, 1);
    EXPECT_EQ(edited.Resource, "AB");
    EXPECT_EQ(edited.Number, "123456");
    EXPECT_EQ(edited.Version, "02");
    EXPECT_EQ(edited.Material, "1234");
    EXPECT_EQ(edited.OrderedQuantity, 12);
    // The full ERP number is linked to the new article, which is how the line finds it again.
    EXPECT_EQ(edited.LinkedArticles, QStringList{"AB 123456-02 M1234"});
    EXPECT_TRUE(edited.Files.isEmpty());
}

// Taking an existing article keeps its own number and text and adds the line's ERP number, here
// 999, to its links.
TEST_F(OrderDialogTest, AnExistingArticleGetsTheErpNumberLinked)
{
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    auto d = Dialog();
    ASSERT_TRUE(d->Prepare());
    ChooseLine(*d, "815", "1002");
    OnModal<TLudexProductionNoDlg>([](TLudexProductionNoDlg *p) {
        EXPECT_EQ(Items(p->ProductionNoListBox), (QStringList{"A1\tErster", "\tOhne Nummer", "A3\tDritter"}));
        // Row 2 is A3. The entry between the two articles has no number, but it still takes up a
        // row.
        p->ProductionNoListBox->setCurrentRow(2);
        p->TakeButton->click();
    });
    d->AssignPAButtonClick();
    ASSERT_EQ(edits, 1);
    EXPECT_EQ(edited.Number, "333333");
    EXPECT_EQ(edited.InfoText, "Drei");
    // The old link 123 stays in front and 999 is appended.
    EXPECT_EQ(edited.LinkedArticles, (QStringList{"123", "999"}));
}

// Two ways to end without an article: the user cancels, or the line's quantity cannot be read.
// Neither may touch the shared article or open the editor.
TEST_F(OrderDialogTest, CancelAndABadQuantityChangeNothing)
{
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    auto d = Dialog();
    ASSERT_TRUE(d->Prepare());
    ChooseLine(*d, "IN-4713", "4713");
    // Marked after the line is chosen, so the click on the assign button is the one step left that
    // could overwrite the text.
    article.InfoText = QStringLiteral("unberührt");
    OnModal<TLudexProductionNoDlg>([](TLudexProductionNoDlg *p) { p->CancelButton->click(); });
    d->AssignPAButtonClick();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(article.InfoText, "unberührt");
    EXPECT_EQ(notifier.count(), 0u);

    // The quantity of this line is the word "zehn". The user does choose a new article, yet the
    // number fails to parse, and the message names both the text and the line.
    ChooseLine(*d, "IN-4712", "4712");
    article.InfoText = QStringLiteral("unberührt");
    OnModal<TLudexProductionNoDlg>([](TLudexProductionNoDlg *p) { p->NewButton->click(); });
    d->AssignPAButtonClick();
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(article.InfoText, "unberührt");
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains("zehn")) << notifier.last().text.toStdString();
    EXPECT_TRUE(notifier.last().text.contains("4712")) << "the line is named";
}

// When the editor reports a save by returning true, the dialog has to look up the line's article
// again and show it.
TEST_F(OrderDialogTest, AfterTheEditorSavedTheLineShowsItsNewArticle)
{
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    auto d = Dialog();
    d->EditArticle = [this] {
        // What the editor's save does: the article file and its workbook row.
        EXPECT_TRUE(article.SaveToFile());
        EXPECT_TRUE(db->StoreArticle(article.DisplayName(), article.InfoText, article.LinkedArticles));
        return true;
    };
    ASSERT_TRUE(d->Prepare());
    ChooseLine(*d, "IN-4713", "4713");
    OnModal<TLudexProductionNoDlg>([](TLudexProductionNoDlg *p) { p->NewButton->click(); });
    d->AssignPAButtonClick();
    // The grid, the button and the label are all renewed without another Prepare.
    EXPECT_EQ(Column(d->FAStringGrid, 6), QStringList{"AB 123456-02 M1234"});
    EXPECT_EQ(d->AssignPAButton->text(), "Produktionsartikel bearbeiten");
    EXPECT_EQ(d->PANoLabel->text(), "AB 123456-02 M1234");
}

TEST_F(OrderDialogTest, WithoutAChosenLineTheEditorDoesNotOpen)
{
    // The dialog is not prepared here, so it has no lines and nothing is chosen.
    auto d = Dialog();
    d->AssignPAButtonClick();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, "Bitte FA auswählen.");
    EXPECT_EQ(notifier.last().caption, "Fehlende Auswahl");
    EXPECT_EQ(edits, 0);

    // Nor when the article taken has no number.
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    ASSERT_TRUE(d->Prepare());
    ChooseLine(*d, "815", "1002");
    OnModal<TLudexProductionNoDlg>([](TLudexProductionNoDlg *p) {
        p->ProductionNoListBox->setCurrentRow(1); // "Ohne Nummer"
        p->TakeButton->click();
    });
    // Drops the first message, so the count of 1 below belongs to the second attempt alone.
    notifier.clear();
    d->AssignPAButtonClick();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().caption, "Fehlende Auswahl");
    EXPECT_EQ(edits, 0);
}

// Searches compare with the numbers as the grids show them, and a miss leaves the selection where
// it was.
TEST_F(OrderDialogTest, SearchesSelectWhatTheGridShows)
{
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    auto d = Dialog();
    ASSERT_TRUE(d->Prepare());
    d->SearchOrder(QStringLiteral("900"));
    EXPECT_EQ(d->SelectedOrder(), "900");
    // Selecting an order also selects its first line.
    EXPECT_EQ(d->SelectedFA(), "2001");
    EXPECT_EQ(notifier.count(), 0u);

    d->SearchOrder(QStringLiteral("815"));
    EXPECT_EQ(d->SelectedOrder(), "815");
    d->SearchFA(QStringLiteral("1002"));
    EXPECT_EQ(d->SelectedFA(), "1002");
    EXPECT_EQ(d->FAStringGrid->currentRow(), 1);

    const struct {
        bool order;
        const char *text;
    } misses[] = {{true, "0"}, {true, "4711"}, {false, "4711"}, {false, ""}};
    for (const auto &m : misses) {
        SCOPED_TRACE(m.text);
        // Cleared for each case, so one message per miss can be counted.
        notifier.clear();
        m.order ? d->SearchOrder(QString::fromLatin1(m.text)) : d->SearchFA(QString::fromLatin1(m.text));
        EXPECT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().caption, "Kein Eintrag");
        EXPECT_EQ(d->SelectedOrder(), "815") << "nothing else is selected";
        EXPECT_EQ(d->SelectedFA(), "1002");
    }
}

// Two refusals, one for an empty folder and one for a file with the wrong header. In both the
// order must keep the values it had before.
TEST_F(OrderDialogTest, WithoutAUsableExportNothingOpensAndNothingChanges)
{
    // Values from an earlier use, set so that an early reset by the failed load would show.
    order.OrderNumber = QStringLiteral("815");
    order.CsvFile = QStringLiteral("/old/export.csv");
    {
        auto d = Dialog();
        EXPECT_FALSE(d->Execute());
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(notifier.last().caption, "Fehlende Daten");
        // No export at all: the folder searched is named.
        EXPECT_EQ(notifier.last().text,
                  "Im Ordner " + QDir::toNativeSeparators(ErpCsvDir()) + " liegt kein Ziduru-Export (*.csv).");
    }
    // The header lacks the expected column "Vorgang Nr.", so the message has to name the file and
    // that column.
    WriteExport("falsch.csv", EncodeExport({QStringLiteral("1;2")}, ExportEncoding::Utf8, "Nummer;Name"));
    notifier.clear();
    auto d = Dialog();
    EXPECT_FALSE(d->Execute());
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.startsWith("Es konnte keine Ziduru-CSV geladen werden ("));
    EXPECT_TRUE(notifier.last().text.contains("falsch.csv"));
    EXPECT_TRUE(notifier.last().text.contains("Vorgang Nr."));
    EXPECT_EQ(order.CsvFile, "/old/export.csv");
    EXPECT_EQ(order.OrderNumber, "815");
}

// Saves order 815 and reads it back after another order was shown, calling the two button handlers
// directly.
TEST_F(OrderDialogTest, TheOrderFileIsSavedAndLoadedThroughTheHiddenButtons)
{
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    auto d = Dialog();
    ASSERT_TRUE(d->Prepare());
    d->SaveLudexOrderButtonClick();
    // An order gets a folder of its own, so 815 is stored as 815/815.ord.
    const QString file = QDir(OrderFileDir()).filePath("815/815.ord");
    ASSERT_TRUE(QFile::exists(file));
    // Moves on to order 900 first; without this the fields would already hold 815 and loading
    // would prove nothing.
    d->OrderStringGrid->setCurrentCell(RowOf(d->OrderStringGrid, "900"), 0);
    EXPECT_EQ(d->CustomerName1Edit->text(), "Schmidt");
    // Takes the place of the file picker, which would otherwise wait for a user.
    d->ChooseOpenFile = [&](const QString &, const QString &, const QString &) { return file; };
    d->ReadLudexOrderButtonClick();
    EXPECT_EQ(d->OrderNoEdit->text(), "815");
    EXPECT_EQ(d->CustomerName1Edit->text(), "Müller GmbH");
}

TEST_F(OrderDialogTest, AnArticleNameThatLeavesTheArticleFolderIsRefused)
{
    // A workbook row whose name climbs out of the article folder.
    ASSERT_TRUE(db->StoreArticle(QStringLiteral("../../evil"), QStringLiteral("Böse"), {QStringLiteral("999")}));
    // The file really exists at the place the name points to. A refusal can therefore not be
    // mistaken for a file that was not found.
    QFile outside(QDir(ArticleDir()).filePath("../../evil.pa"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("[Artikel]\r\nInfotext=draussen\r\n");
    outside.close();
    WriteExport("e.csv", EncodeExport(SampleExportRows(), ExportEncoding::Utf8));
    auto d = Dialog();
    ASSERT_TRUE(d->Prepare());
    notifier.clear();
    ChooseLine(*d, "815", "1002");
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains("../../evil")) << notifier.last().text.toStdString();
    EXPECT_TRUE(d->PAInfoLabel->text().isEmpty());
    // Assigning is refused as well, with a second message, and neither the editor opens nor is the
    // outside text loaded.
    d->AssignPAButtonClick();
    EXPECT_EQ(notifier.count(), 2u);
    EXPECT_EQ(edits, 0);
    EXPECT_NE(article.InfoText, "draussen");
}

// The window only displays the folders, so the fields must be read-only, and their order is part
// of the check.
TEST_F(OrderDialogTest, TheFolderWindowShowsTheFiveProductionFolders)
{
    TLudexOrderOptionsDlg d;
    d.Prepare();
    EXPECT_EQ(d.windowTitle(), "Verzeichnisse Auftrag");
    QStringList shown;
    for (QLineEdit *e : d.FolderEdits) {
        // The window shows native separators; they are turned back so that the comparison also
        // holds on Windows.
        shown << QDir::fromNativeSeparators(e->text());
        EXPECT_TRUE(e->isReadOnly());
    }
    EXPECT_EQ(shown, (QStringList{OrderDir(), ArticleDir(), ResourceDir(), ErpCsvDir(), OrderFileDir()}));
}

} // namespace
} // namespace lx::test
