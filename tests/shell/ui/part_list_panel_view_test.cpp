// The part-list tab of the started program: the grid in its sort modes,
// deleting rows, the import of a part-list workbook through the file
// dialog, and how the tab looks.
#include <cmath>
#include <map>

#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include "editor/drawing_surface_widget.h"
#include "editor/tool_selection.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "pdf/part_list_dialogs_dialog.h"
#include "render/screen_factors.h"
#include "pdf/pdf_fixtures.h"
#include "shell/file_commands.h"
#include "shell/job_pages_view.h"
#include "shell/later_services.h"
#include "texts/text_list_model.h"
#include "shell/matrix_preview_view.h"
#include "pdf/pdf_tools.h"
#include "render/paint_flags.h"
#include "model/program_state.h"
#include "settings/program_option.h"
#include "shell/part_list_panel_view.h"
#include "settings/program_texts.h"
#include "shell_fixture.h"
#include "support/xlsx_test_workbook.h"
#include "texts/text_list_commands.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

// Drives the panel inside the started main form, mostly through its buttons and edits, and checks
// the outcome in the grid cells, in the global job and text list, and in the notifier. Every test
// calls Start() itself, so settings must be changed before that call. Answers to message boxes,
// file choices and handlers for modal dialogs have to be queued before the click that needs them,
// because the click returns only after they were used.
class PartListPanelTest : public ShippedStartTest {
protected:
    // Takes the row first and then the column, whereas TextList().Cell() takes the column first.
    // It reads the model's display text, so a test compares what the grid shows and not the job's
    // entry behind it.
    static QString Cell(TPartListPanel &p, int row, int col)
    {
        return p.ObjectList->model()->index(row, col).data().toString();
    }
    // Shared by two tests that differ only in the language set before the start. The ASSERT lines
    // inside return from this helper alone.
    void ImportAndLook();
    // The started program's language: its options, not the store's own, choose it.
    static void UseLanguage(int language)
    {
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        // The index has to be set before the language files are opened, and the files before the
        // message texts are loaded from them. The panel keeps its old captions until Translate()
        // is called on it.
        store.Options().SetLanguageIndex(language);
        store.OpenLanguageFiles();
        store.LoadMessageTexts();
    }
    static void Add(const QString &no, const QString &material, int quantity, const QString &file)
    {
        // AddPDFEntry takes the material before the position number, the reverse of this helper's
        // own order. The grid is not refilled here; a test needs RefreshPartList() or a change of
        // sort mode to see the new entry.
        CurrentJob->AddPDFEntry("/e/" + file, std::uint16_t(quantity), false, "A", material, no, "Schild " + no);
    }
};

TEST_F(PartListPanelTest, SortModesAndDeletingRows)
{
    // The returned form owns the panel, so it has to outlive each use of the panel pointer.
    auto form = Start();
    ASSERT_TRUE(form);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    // The tab is among the list area's pages after the start.
    auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("ListPageControl")));
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(panel->parentWidget())));
    panel->RefreshPartList();
    // An empty part list still gives one grid row: a notice in column 5 and a dash where the
    // position number stands. A row count of 1 therefore does not prove that there is an entry.
    ASSERT_EQ(panel->ObjectList->model()->rowCount(), 1);
    EXPECT_EQ(Cell(*panel, 0, 5), Text(88740));
    EXPECT_EQ(Cell(*panel, 0, 2), "-");

    Add("1", "7", 2, "a.pdf");
    Add("2", "Alu", 1, "b.pdf");
    // Mode 1 is refused while a material is not a number, here "Alu". The notice appears and the
    // combo box falls back to index 0, yet the option keeps the chosen 1, so the two differ
    // afterwards.
    panel->TabSortModeComboBox->setCurrentIndex(1);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(45000));
    EXPECT_EQ(panel->TabSortModeComboBox->currentIndex(), 0) << "back to \"Position\"";
    EXPECT_EQ(ProgramOptions->PdfOptions.TABSORTMODE, 1);

    // With materials 7, 7 and 3 no entry stands in the way of sorting by material any more. The
    // field is written directly, and the change of mode below brings it into the grid.
    CurrentJob->PDFPartList[1].MaterialName = "7";
    Add("3", "3", 1, "c.pdf");
    notifier.clear();
    // Mode 2 folds entries of one material into a single row. Positions 1 and 2 share material 7
    // with 2 and 1 copies, which gives the row "SET" with 0 of 3 placed; position 3 stays a row of
    // its own and comes first although it was added last.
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
    // Grid row 0 is the job's third entry in this order, so the deletion has to map the row back
    // to its entry. Taking the row number as the index would remove position 1 and leave "3" at
    // index 1.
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
    // Has to happen before ImportAndLook() starts the program. The changed text also switches off
    // the pictures there, which are taken in the run with LANGUAGE=1 alone.
    settings.replace("LANGUAGE=1", "LANGUAGE=0");
    ImportAndLook();
}

void PartListPanelTest::ImportAndLook()
{
    auto form = Start();
    ASSERT_TRUE(form);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    // The import reads fixed places: designation, date and set name in the third column of rows 1,
    // 4 and 5, counted from 0, and positions from row 9 on. Nine blank rows are laid out first, so
    // the pushed rows land at 9 and 10.
    std::vector<QStringList> rows(9);
    rows[1] = {"", "", "Liste Halle 3"};
    rows[4] = {"", "", "14.12.2026"};
    rows[5] = {"", "", "ABC"};
    // The columns are position number, material, quantity, designation, then "A", an empty cell
    // and the file name.
    rows.push_back({"1", "7", "2", "Fluchtweg links", "A", "", "F-01.pdf"});
    rows.push_back({"2", "7", "1", "Fluchtweg rechts", "A", "", "F-02.pdf"});
    const QString book = QDir(root.path()).filePath("ABC-01 Liste.xlsx");
    ASSERT_TRUE(WriteTestWorkbook(book, rows));

    // The choice is queued first, since the click opens the dialog and runs the whole import
    // before it returns.
    fileDialogs.choose(book);
    panel->ImportPDFExcelSetSpeedButton->click();
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 2);
    // A file name without a folder in the workbook is resolved against the folder of the workbook
    // itself.
    EXPECT_EQ(CurrentJob->PDFPartList[0].FilePath, QDir(root.path()).filePath("F-01.pdf"));
    // The designation goes to column 1 and the date to column 2 of the first data row; row 0 is
    // the header. The set label is built from the same two values.
    EXPECT_EQ(TextList().Cell(1, 1), "Liste Halle 3");
    EXPECT_EQ(TextList().Cell(2, 1), "14.12.2026");
    ASSERT_EQ(panel->ObjectList->model()->rowCount(), 2);
    EXPECT_EQ(panel->SetLabel->text(), Text(88739).arg("Liste Halle 3", "14.12.2026"));

    // A file that is no workbook: a message, the list as it was.
    const QString junk = QDir(root.path()).filePath("kaputt.xlsx");
    // Plain text under a workbook's extension gets past a choice by name and fails when it is
    // read. The two entries of the first import must survive that, and the message must name the
    // file.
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
    // Both values are written by hand with no object on a page. No expectation below depends on
    // them; they just vary the rows in the pictures.
    CurrentJob->PDFPartList[1].ChangeKind = 2;
    CurrentJob->PDFPartList[1].PlacedCount = 1;
    panel->RefreshPartList();
    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    // Pictures are taken only when the environment variable names a folder. One of the two
    // language runs is enough, because the loop below goes through both languages itself.
    if (!shots.isEmpty() && settings.contains("LANGUAGE=1")) {
        auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("ListPageControl")));
        ASSERT_TRUE(tabs);
        // indexOf() gives -1 for a widget that is not a page of the tabs, including a null one
        // from a failed cast, and the next check catches that.
        const int tab = tabs->indexOf(qobject_cast<QWidget *>(form->Component(QStringLiteral("ObjectListTabSheet"))));
        ASSERT_GE(tab, 0);
        tabs->setTabVisible(tab, true);
        tabs->setCurrentIndex(tab);
        form->resize(1400, 900);
        form->show();
        QCoreApplication::processEvents();
        // The list area is not shown in the shipped layout; the tab is taken alone.
        QWidget *page = panel->parentWidget();
        // Without a parent the panel becomes a window of its own, and the form no longer deletes
        // it. It must be handed back below; a return in between would leave it orphaned. Changing
        // the parent also hides a widget, hence the show() that follows.
        panel->setParent(nullptr);
        panel->resize(1000, 420);
        panel->show();
        // English comes last, so the program stays at language index 0 after the loop.
        for (const auto &[language, suffix] : {std::pair{1, "de"}, std::pair{0, "en"}}) {
            UseLanguage(language);
            panel->Translate();
            // Translate() is followed by a refill so that texts inside the grid's cells change
            // with the captions. The events are processed before grab() so that the picture shows
            // the finished layout.
            panel->RefreshPartList();
            QCoreApplication::processEvents();
            const QString name = shots + "/part_list_panel_" + suffix + ".png";
            EXPECT_TRUE(panel->grab().save(name)) << name.toStdString();
        }
        panel->hide();
        panel->setParent(page);
        // setParent() alone does not put the panel back into the page's layout, which dropped it
        // when it was detached.
        page->layout()->addWidget(panel);
    }
}

TEST_F(PartListPanelTest, ADroppedPdfBecomesOnePositionPerPage)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form);
    ASSERT_TRUE(FileCommands);
    // The place says where the files were let go. With TextList false they are meant for the part
    // list and not for the text list's cells.
    TDropPlace place;
    place.TextList = false;
    place.Col = 0; // on the part-list tab
    place.Row = 0;
    // Two files give three entries. The pages of a file with several become "1#1" and "1#2" with
    // the page as SubNumber, while the single page of the second file gets "--" as its position
    // name.
    FileCommands->HandleDropFiles({PdfFixtures::Get().Path("two_pages"), PdfFixtures::Get().Path("a4")}, place);
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 3);
    EXPECT_EQ(CurrentJob->PDFPartList[0].PositionName, "1#1");
    EXPECT_EQ(CurrentJob->PDFPartList[1].PositionName, "1#2");
    EXPECT_EQ(CurrentJob->PDFPartList[1].SubNumber, 2);
    EXPECT_EQ(CurrentJob->PDFPartList[2].PositionName, "--");
    // The notice may have been followed by others, so each box is looked at and not just the last
    // one.
    for (const MessageBoxRequest &box : notifier.boxes())
        EXPECT_FALSE(box.text.startsWith(Text(90000))) << "no \"not available\" notice";
    EXPECT_EQ(PartListPanel(*form)->ObjectList->model()->rowCount(), 3) << "the grid shows them";
}

// Three pages on a 450 x 320 mm plate: the A4 page of the fixtures on every
// page at the left, another on page 2 only at the right, a placeholder
// frame in the middle. The fixture's filled square lies about 1/7 across
// and 1/10 down its page: at (40, 40) mm and (260, 40) mm here.
TEST_F(PartListPanelTest, ThumbnailsShowEachPagesPdfObjectsAndAClickGoesThere)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form && PDFTools);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    // Each page needs a data row in the text list. Three pages plus the header make four rows, and
    // inserting at RowCount() appends.
    while (TextList().RowCount() < 4)
        InsertTextListRow(TextList().RowCount());
    // Model units are hundredths of a millimetre: 45000 is 450 mm.
    CurrentJob->Plate().Width = 45000;
    CurrentJob->Plate().Height = 32000;
    // Creates one A4 object, 21000 x 29700 units, with its left edge at x. Page 0 puts it on every
    // page. The ASSERT inside leaves just the lambda, so a failure there does not stop the test.
    auto place = [](int x, int page) {
        PDFTools->NewPDFObject(QStringLiteral("pdf"));
        PDFTools->SetPDFObjectRect(x, 1000, x + 21000, 1000 + 29700);
        // The data is changed in a copy and handed back through AssignPDFData(), and the page size
        // is applied after that, when the file and its page are known.
        TPDFData d = PDFTools->CurrentPDFObject->PDFData;
        d.FileName = PdfFixtures::Get().Path("a4");
        d.PageNo = 1;
        d.Rotation = 1;
        d.ScaleToFrameSize = 1;
        d.JobPage = std::int16_t(page);
        ASSERT_TRUE(PDFTools->AssignPDFData(d));
        PDFTools->ApplyPDFPageSize();
    };
    place(1000, 0);
    // The second object spans 23000 to 44000, so it fits on the 45000 wide plate and clears the
    // first one, which ends at 22000.
    place(23000, 2);
    auto frame = std::make_unique<TBMObject>();
    frame->Kind = ObjectKind::DataHeader;
    frame->TextFlags.Include(0);
    frame->XL = 15000, frame->YL = 20000, frame->XR = 30000, frame->YR = 30000;
    // The job takes over the frame; the local pointer is empty from here on.
    CurrentJob->AddObject(std::move(frame));

    ASSERT_TRUE(panel->PDFPagePreviewCheckBox->isChecked());
    // The preview callback can be unset, so it is checked before the call below goes through it.
    ASSERT_TRUE(FileCommands && FileCommands->Window.RefreshPagePreviews);
    FileCommands->Window.RefreshPagePreviews();
    ASSERT_EQ(panel->PDFPagePreview->count(), 3);
    EXPECT_EQ(panel->PDFPagePreview->item(1)->text(), Text(89841).arg(2));
    // The flag is global and steers ordinary painting too, so it has to be down again once the
    // strip is built.
    EXPECT_FALSE(PaintFlags.DrawingPageThumbnail) << "only while a thumbnail is drawn";
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QImage image = panel->PDFPagePreview->item(page - 1)->icon().pixmap(QSize(120, 120)).toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(std::max(image.width(), image.height()), 120);
        // The scale comes from the real thumbnail width, so the probes hold for any size up to
        // 120. At 120 pixels, x = 4000 becomes 4000 * 120 / 45000 = 10.7, rounded to 11, and x =
        // 26000 becomes 69.
        const double scale = double(image.width()) / 45000;
        auto at = [&](int x, int y) { return QPoint(int(std::lround(x * scale)), int(std::lround(y * scale))); };
        // The third probe lies inside the first A4 page, which covers 1000 to 22000, at a spot
        // where that page is blank and above the placeholder frame.
        const QPoint every = at(4000, 4000), second = at(26000, 4000), empty = at(16000, 10000);
        EXPECT_TRUE(InkNear(image, every.x(), every.y(), 1)) << "the object of every page";
        // Compared with the page number, so the same line proves that the object shows on page 2
        // and is missing on pages 1 and 3.
        EXPECT_EQ(InkNear(image, second.x(), second.y(), 1), page == 2) << "the object of page 2";
        EXPECT_TRUE(IsWhite(image, empty.x(), empty.y()));
        int silver = 0; // the placeholder's dotted left edge
        const QPoint top = at(15000, 20000), bottom = at(15000, 30000);
        // Walks down the edge without its two end pixels, where the horizontal edges meet it. At a
        // width of 120 the edge is column 40 from y = 53 to 80, so 26 pixels are looked at; a
        // dotted line inks at least 1 and at most 25 of them.
        for (int y = top.y() + 1; y < bottom.y(); ++y)
            silver += IsInk(image, top.x(), y) ? 1 : 0;
        EXPECT_GT(silver, 0);
        EXPECT_LT(silver, bottom.y() - top.y() - 1) << "dotted, not solid";
    }

    // A click on the third thumbnail goes to page 3.
    QWidget *page = panel->parentWidget();
    // Taken out of the form and shown, so that the strip gets a real layout. Otherwise its item
    // rectangles could be empty and there would be nothing to click on.
    panel->setParent(nullptr);
    panel->resize(1000, 600);
    panel->show();
    QCoreApplication::processEvents();
    const QRect third = panel->PDFPagePreview->visualItemRect(panel->PDFPagePreview->item(2));
    ASSERT_FALSE(third.isEmpty());
    // An item view receives the mouse on its viewport, and visualItemRect() uses the same
    // coordinates.
    QTest::mouseClick(panel->PDFPagePreview->viewport(), Qt::LeftButton, {}, third.center());
    // The current page is held in several places: the job pages, the paint flags and the page
    // number edit. A click has to bring all three to 3.
    EXPECT_EQ(JobPages().CurrentPage, 3);
    EXPECT_EQ(PaintFlags.CurrentTextRow, 3) << "the surface paints page 3";
    EXPECT_EQ(PresentSignNoEdit(*form)->text(), "3");

    // Busy: the click does nothing.
    JobPages().PartListBusy = true;
    const QRect first = panel->PDFPagePreview->visualItemRect(panel->PDFPagePreview->item(0));
    QTest::mouseClick(panel->PDFPagePreview->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(JobPages().CurrentPage, 3);
    JobPages().PartListBusy = false;

    // A page step rebuilds the strip and marks the page; unchecked it is empty.
    form->RunCommand(QStringLiteral("MatrixPrevious"));
    // The step leads from page 3 to page 2. Strip rows count from 0, so page 2 is row 1.
    EXPECT_EQ(JobPages().CurrentPage, 2);
    EXPECT_EQ(panel->PDFPagePreview->count(), 3);
    EXPECT_EQ(panel->PDFPagePreview->currentRow(), 1);
    panel->PDFPagePreviewCheckBox->setChecked(false);
    EXPECT_EQ(panel->PDFPagePreview->count(), 0);
    // A page step rebuilds the strip, so this shows that the rebuild honours the check box too and
    // does not bring the thumbnails back.
    form->RunCommand(QStringLiteral("MatrixPrevious"));
    EXPECT_EQ(panel->PDFPagePreview->count(), 0);
    panel->PDFPagePreviewCheckBox->setChecked(true);
    EXPECT_EQ(panel->PDFPagePreview->count(), 3);

    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!shots.isEmpty())
        for (const auto &[language, suffix] : {std::pair{1, "de"}, std::pair{0, "en"}}) {
            UseLanguage(language);
            panel->Translate();
            panel->RefreshPartList();
            QCoreApplication::processEvents();
            EXPECT_TRUE(panel->grab().save(shots + "/page_thumbnails_" + suffix + ".png"));
        }
    panel->hide();
    panel->setParent(page);
    page->layout()->addWidget(panel);
}


// Two positions of the A4 fixture page, quantities 2 and 1, in the grid.
static void AddTwoPositions(TPartListPanel &panel)
{
    // Entry 0 is the A4 file with two copies, entry 1 the file "two_pages" with one. Placing
    // everything open thus gives three objects, which many tests below count on, in this order.
    const QString a4 = PdfFixtures::Get().Path("a4"), two = PdfFixtures::Get().Path("two_pages");
    CurrentJob->AddPDFEntry(a4, 2, false, "A", "7", "1", "Schild 1");
    CurrentJob->AddPDFEntry(two, 1, false, "A", "7", "2", "Schild 2");
    // AddPDFEntry fills just the job; the rows that the tests read and drag need the refill.
    panel.RefreshPartList();
}

// The width of a file's first page in model units, as the PDF tools read it.
static std::int32_t PageWidth(const QString &file)
{
    double w = 0, h = 0;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
    // failure the width stays 0 and the caller's comparison fails as well.
    EXPECT_TRUE(PDFTools->GetPDFPageSize(file, w, h, 1));
    // The tools give millimetres, so 210 mm become 21000 units.
    return std::int32_t(std::nearbyint(w * 100));
}

static std::vector<const TBMObject *> PdfObjects()
{
    // Returns pointers to the job's own objects in the job's order. They must be fetched anew
    // after a step that removes objects, and the tests use their order to tell which copy is
    // which.
    std::vector<const TBMObject *> found;
    // Starts at 1, so the object at index 0 is left out.
    for (int i = 1; i < CurrentJob->Count(); ++i)
        if ((*CurrentJob)[i].FontType == FontKind::PdfPage)
            found.push_back(&(*CurrentJob)[i]);
    return found;
}

TEST_F(PartListPanelTest, PasteAllPlacesEveryOpenCopyAndRemoveAllTakesThemAway)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form && PDFTools);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    AddTwoPositions(*panel);
    const int rowsBefore = TextList().RowCount();

    // Without page binding every copy lies on every page; the text list keeps its rows.
    panel->PDFSideBindingCheckButton->setChecked(false);
    EXPECT_FALSE(PDFTools->SideBinding);
    // Places the open copies of every entry: two of the first and one of the second.
    panel->PasteAllPDFFromOLToPageButton->click();
    std::vector<const TBMObject *> placed = PdfObjects();
    ASSERT_EQ(placed.size(), 3u);
    const std::int32_t a4 = PageWidth(PdfFixtures::Get().Path("a4"));
    EXPECT_NEAR(a4, 21000, 20);
    for (const TBMObject *o : placed) {
        EXPECT_EQ(o->PDFData.JobPage, 0);
        // Unbound copies all start at the plate's left edge, so they lie on top of each other.
        EXPECT_EQ(o->XL, 0);
        EXPECT_EQ(o->Width, PageWidth(o->PDFData.FileName)) << "the page's width";
    }
    EXPECT_EQ(placed[0]->Width, a4);
    EXPECT_EQ(TextList().RowCount(), rowsBefore) << "no data row lost";
    // Column 0 shows "1" once the copies of a row are all placed, and column 1 holds placed and
    // wanted copies. Its text has a leading space.
    EXPECT_EQ(Cell(*panel, 0, 0), "1");
    EXPECT_EQ(Cell(*panel, 0, 1), " 2 / 2");

    // Removing asks first, so the answer is queued before the click.
    notifier.answer(MessageButton::Yes);
    panel->RemoveAllPDFFromPageButton->click();
    EXPECT_TRUE(PdfObjects().empty()) << "copies of every page go too";
    EXPECT_EQ(Cell(*panel, 0, 1), " 0 / 2");

    // With page binding: three pages with one copy each, file names in column 1.
    panel->PDFSideBindingCheckButton->setChecked(true);
    panel->PasteAllPDFFromOLToPageButton->click();
    placed = PdfObjects();
    ASSERT_EQ(placed.size(), 3u);
    ASSERT_EQ(TextList().RowCount(), 4) << "the header and three pages";
    const QStringList names = {"a4.pdf", "a4.pdf", "two_pages.pdf"};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        // Pages are filled in the order of the entries, so the third object is the single copy of
        // position 2 on page 3.
        EXPECT_EQ(placed[std::size_t(page - 1)]->PDFData.JobPage, page);
        EXPECT_EQ(TextList().Cell(1, page), names[page - 1]);
    }
    EXPECT_EQ(placed[2]->PDFData.PositionName, "2");
    EXPECT_EQ(JobPages().CurrentPage, 1);
    // Placing uses a tool of its own along the way; afterwards none may be left active, and the
    // first page is current.
    EXPECT_EQ(form->ToolInUse(), 0);
    EXPECT_EQ(panel->PDFPagePreview->count(), 3);

    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!shots.isEmpty()) {
        // The plate is changed after the copies were placed, just for the pictures. This is why
        // the strip is redrawn by hand inside the loop.
        CurrentJob->Plate().Width = 45000;
        CurrentJob->Plate().Height = 32000;
        QWidget *page = panel->parentWidget();
        panel->setParent(nullptr);
        panel->resize(1100, 560);
        panel->show();
        for (const auto &[language, suffix] : {std::pair{1, "de"}, std::pair{0, "en"}}) {
            UseLanguage(language);
            panel->Translate();
            panel->RefreshPartList();
            panel->RefreshPagePreviews();
            QCoreApplication::processEvents();
            EXPECT_TRUE(panel->grab().save(shots + "/part_list_placed_" + suffix + ".png"));
        }
        panel->hide();
        panel->setParent(page);
        page->layout()->addWidget(panel);
    }

    // Cancelled: nothing goes.
    notifier.answer(MessageButton::No);
    panel->RemoveAllPDFFromPageButton->click();
    EXPECT_EQ(PdfObjects().size(), 3u);
}

TEST_F(PartListPanelTest, DraggingARowOntoTheSurfacePlacesItsPage)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form && PDFTools);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    CurrentJob->Plate().Width = 100000;
    CurrentJob->Plate().Height = 60000;
    form->resize(1400, 900);
    form->show();
    // The window has to be laid out before the factors are read, since scale and origin belong to
    // the visible surface.
    QCoreApplication::processEvents();
    TDrawingSurfaceWidget *surface = form->Zeichenflaeche();
    ASSERT_TRUE(surface);
    ASSERT_GT(ScreenFactors.ScaleFactor, 0);
    AddTwoPositions(*panel);
    // A copy is taken so that each point below is worked out with the same scale and origin.
    const TScreenFactors f = ScreenFactors;
    // Model coordinates become surface pixels by scaling and then adding the origin of the wanted
    // axis.
    auto px = [&](std::int32_t model, bool x) { return f.ModelToPixels(model) + (x ? f.OriginX : f.OriginY); };

    // A drag start prepares tool 24 and a frame of the page's size.
    ASSERT_TRUE(panel->ObjectListMouseDown(0));
    EXPECT_EQ(form->ToolInUse(), Tool::PartListDrag);
    const std::int32_t a4 = PageWidth(PdfFixtures::Get().Path("a4"));
    EXPECT_EQ(panel->DragFrameWidthPx, f.ModelToPixels(a4));
    // The caller owns the data. Events only point to it, so it has to live until the last call
    // that uses it.
    std::unique_ptr<QMimeData> data(panel->RowMimeData(0));

    // Without snapping, through the main window's drop events: the frame's
    // top-left corner under the point less half the frame.
    const QPoint at(px(30000, true) + panel->DragFrameWidthPx / 2, px(10000, false) + panel->DragFrameHeightPx / 2);
    // The events go to the main window, so the point is turned into its coordinates; the form has
    // to map it back for the surface.
    const QPoint onForm = surface->mapTo(form.get(), at);
    QDragEnterEvent enter(onForm, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(onForm, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(panel->DragFrameRect().topLeft(), at - QPoint(panel->DragFrameWidthPx / 2, panel->DragFrameHeightPx / 2))
        << "the frame follows the point";
    QDropEvent drop(QPointF(onForm), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(form.get(), &drop);
    std::vector<const TBMObject *> placed = PdfObjects();
    ASSERT_EQ(placed.size(), 1u);
    // Pixels are whole numbers, so the place can be off by up to one pixel, which is 1 /
    // ScaleFactor in model units. The width is taken from the page and compared exactly.
    EXPECT_NEAR(placed[0]->XL, 30000, 1 / f.ScaleFactor);
    EXPECT_NEAR(placed[0]->YL, 10000, 1 / f.ScaleFactor);
    EXPECT_EQ(placed[0]->Width, a4);
    EXPECT_EQ(placed[0]->PDFData.JobPage, 1);
    EXPECT_EQ(placed[0]->PDFData.FileName, PdfFixtures::Get().Path("a4"));
    EXPECT_EQ(form->ToolInUse(), 0);
    EXPECT_TRUE(panel->DragFrameRect().isNull()) << "the frame is gone";
    EXPECT_EQ(Cell(*panel, 0, 1), " 1 / 2");

    // With snapping: coming from the right, the frame stops at the gap
    // beside the placed page, whatever the point.
    panel->UnlockPDFAdjustmentCheckBox->setChecked(true);
    // The check box has to switch snapping on in the tools, which both the drag and the drop use.
    ASSERT_TRUE(PDFTools->SnapEnabled);
    ASSERT_TRUE(panel->ObjectListMouseDown(0));
    const std::int32_t halfW = panel->DragFrameWidthPx / 2, halfH = panel->DragFrameHeightPx / 2;
    const int y = px(10000, false) + halfH;
    // The first point lies clear of the placed page, which covers about 30000 to 51000. The
    // handler needs this earlier position to know from which side the frame arrives.
    ASSERT_TRUE(panel->ZeichenflaecheDragOver(QPoint(px(80000, true) + halfW, y), data.get()));
    // A left edge at 50000 would cover the last 1000 units of the placed page, so the frame has to
    // be held back at its right edge plus the gap.
    const QPoint overlapping(px(50000, true) + halfW, y);
    ASSERT_TRUE(panel->ZeichenflaecheDragOver(overlapping, data.get()));
    if (const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR"); !shots.isEmpty()) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(surface->grab().save(shots + "/part_list_drag_frame.png"));
    }
    panel->ZeichenflaecheDragDrop(overlapping, data.get());
    placed = PdfObjects();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[1]->XL, placed[0]->XR + PDFTools->SnapGap) << "the snapped place, not the point's";

    // A drag from the text list is taken but places nothing.
    QMimeData fromText;
    // The format is the same as for a part-list row, but the first line names the text list as the
    // source. The drop has to read that line and must not rely on the format alone.
    fromText.setData("application/x-ludex-part-list-row", "TextList\n1\na4.pdf");
    // Row 1 is used because both copies of row 0 are placed by now, and a complete row starts no
    // drag.
    ASSERT_TRUE(panel->ObjectListMouseDown(1));
    EXPECT_TRUE(panel->ZeichenflaecheDragOver(overlapping, &fromText));
    panel->ZeichenflaecheDragDrop(overlapping, &fromText);
    EXPECT_EQ(PdfObjects().size(), 2u);
    EXPECT_EQ(form->ToolInUse(), 0);

    // Without page binding the copy belongs to every page and snaps to the
    // objects of every page.
    for (const TBMObject *o : PdfObjects())
        const_cast<TBMObject *>(o)->PDFData.JobPage = 0;
    panel->PDFSideBindingCheckButton->setChecked(false);
    ASSERT_TRUE(panel->ObjectListMouseDown(1));
    const std::int32_t halfW2 = panel->DragFrameWidthPx / 2;
    const std::int32_t rightEdge = placed[1]->XR;
    // Again the frame first stands clear to the right, 30000 units beyond the edge, and is then
    // moved to overlap by 1000.
    ASSERT_TRUE(panel->ZeichenflaecheDragOver(QPoint(px(rightEdge + 30000, true) + halfW2, y), data.get()));
    const QPoint unbound(px(rightEdge - 1000, true) + halfW2, y);
    ASSERT_TRUE(panel->ZeichenflaecheDragOver(unbound, data.get()));
    // The drop gets the data of row 1, the row whose frame is being dragged; the moves above still
    // passed that of row 0.
    std::unique_ptr<QMimeData> second(panel->RowMimeData(1));
    panel->ZeichenflaecheDragDrop(unbound, second.get());
    placed = PdfObjects();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[2]->PDFData.JobPage, 0);
    EXPECT_EQ(placed[2]->XL, rightEdge + PDFTools->SnapGap);

    // A complete row starts no drag.
    panel->ObjectList->selectRow(0);
    // The row shows 2 of 2, so there is no open copy to place and the tool must stay as it is.
    EXPECT_FALSE(panel->ObjectListMouseDown(0)) << "both copies placed";
    EXPECT_NE(form->ToolInUse(), Tool::PartListDrag);
}

TEST_F(PartListPanelTest, FrameAndGapEditsAreCheckedWhenLeft)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form && PDFTools);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    // The plate's size is the fallback for a bad width or height: 30000 units are shown as
    // "300.00" and 40000 as "400.00".
    CurrentJob->Plate().Width = 30000;
    CurrentJob->Plate().Height = 40000;
    // One edit field left with a text: what it must show afterwards and the model units it must
    // store. NextPlacement holds x, y, width and height in this order.
    struct Case {
        QLineEdit *edit;
        QString typed;
        QString shown; // afterwards
        int index;     // in NextPlacement
        std::int32_t value;
    };
    // A bad position falls back to 0, a bad size to the plate's size. The cases run in order and
    // leave their values behind: the last one sets the height to 5000, which the placing at the
    // end relies on.
    const Case cases[] = {
        {panel->PDFFramePosXEdit, "12,5", "12,5", 0, 1250},
        {panel->PDFFramePosYEdit, "abc", "0", 1, 0},
        {panel->PDFFrameWidthEdit, "x", "300.00", 2, 30000},
        {panel->PDFFrameHeightEdit, "", "400.00", 3, 40000},
        {panel->PDFFrameHeightEdit, "50", "50", 3, 5000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        notifier.clear();
        c.edit->setText(c.typed);
        panel->PDFFrameEditExit(c.edit);
        // Both sides are brought to a point as decimal sign, since the shown one may be a comma. A
        // copy of c.shown is made because replace() changes its string and the case is const.
        EXPECT_EQ(c.edit->text().replace(',', '.'), QString(c.shown).replace(',', '.'));
        EXPECT_EQ(PDFTools->NextPlacement[std::size_t(c.index)], c.value);
        // A notice is due exactly when the typed text had to be replaced; "12,5" and "50" stay and
        // raise none.
        EXPECT_EQ(notifier.count(), c.shown == c.typed ? 0u : 1u) << "a replaced text is named";
    }

    // The gap: a number in mm becomes model units; anything else is undone.
    panel->PDFAdjustLockDistanceEdit->setText("3");
    panel->PDFAdjustLockDistanceEditExit();
    EXPECT_EQ(PDFTools->SnapGap, 300);
    // Unlike the frame edits, a bad gap returns to the last good value and not to a default, so
    // 300 units come back as "3.00".
    panel->PDFAdjustLockDistanceEdit->setText("weit");
    panel->PDFAdjustLockDistanceEditExit();
    EXPECT_EQ(PDFTools->SnapGap, 300);
    EXPECT_EQ(panel->PDFAdjustLockDistanceEdit->text().replace(',', '.'), "3.00");

    // A copy fitted to the page takes the frame; a bad edit never stops it.
    panel->PDFScaleToPageCheckBox->setChecked(true);
    // Put in without leaving the field, so placing itself has to cope with it. It uses y = 0 and
    // the other three values from the cases above: 1250, 30000 and 5000.
    panel->PDFFramePosYEdit->setText("??");
    AddTwoPositions(*panel);
    panel->PasteAllPDFFromOLToPageButton->click();
    const std::vector<const TBMObject *> placed = PdfObjects();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0]->XL, 1250);
    EXPECT_EQ(placed[0]->YL, 0);
    EXPECT_EQ(placed[0]->Width, 30000);
    EXPECT_EQ(placed[0]->Height, 5000);
    EXPECT_EQ(placed[0]->PDFData.ScaleToFrameSize, 1);
}

TEST_F(PartListPanelTest, PositionEditorCopyCellAndRotation)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form && PDFTools);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    AddTwoPositions(*panel);
    // Off, so that the three copies lie on every page and no pages are added.
    panel->PDFSideBindingCheckButton->setChecked(false);
    panel->PasteAllPDFFromOLToPageButton->click();

    // A quantity that is no whole number keeps the old one; the placed
    // objects follow a new file when asked.
    const QString label = PdfFixtures::Get().Path("label_100x50");
    // The handler runs while EditPosition() is still waiting in the dialog, so it is registered
    // first, and its references to local variables stay valid.
    OnModal<TPDFPosPropertyDlg>([&](TPDFPosPropertyDlg *d) {
        EXPECT_EQ(d->PDFPosNoEdit->text(), "1");
        EXPECT_EQ(d->PDFCopiesEdit->text(), "2");
        d->PDFNameEdit->setText("Neu");
        d->PDFFileNameEdit->setText(label);
        // "2,5" is no whole number. The other edits are still taken over, the quantity stays 2,
        // and the notice names both the typed text and the kept number.
        d->PDFCopiesEdit->setText("2,5");
        d->RefreshPlacedPDFObjCheckBox->setChecked(true);
        d->OKButton->click();
    });
    panel->EditPosition(0);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(89450).arg("2,5").arg(2));
    const TPDFListEntry &e = CurrentJob->PDFPartList[0];
    EXPECT_EQ(e.Designation, "Neu");
    EXPECT_EQ(e.Quantity, 2);
    EXPECT_EQ(e.FilePath, label);
    EXPECT_EQ(PdfObjects()[0]->PDFData.FileName, label) << "the placed copies follow";
    EXPECT_EQ(Cell(*panel, 0, 5), "Neu");

    // Through the grid's popup: the cell under the point.
    QWidget *page = panel->parentWidget();
    panel->setParent(nullptr);
    panel->resize(1000, 500);
    panel->show();
    QCoreApplication::processEvents();
    // Emptied first, so that the text found below can only come from the menu item.
    QGuiApplication::clipboard()->clear();
    OnPopupMenu([](QMenu *menu) {
        QAction *copy = menu->findChild<QAction *>(QStringLiteral("CopyCurrentPDFFileNameItem"));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->text(), Text(89437));
        copy->trigger();
        // Closing the menu lets the call that opened it return; without that the emit below would
        // not come back.
        menu->close();
    });
    const QRect cell = panel->ObjectList->visualRect(panel->ObjectList->model()->index(0, 5));
    // Sent as the view would send it after a right click. The position is in viewport coordinates,
    // the same that visualRect() gives.
    emit panel->ObjectList->customContextMenuRequested(cell.center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Neu");
    panel->hide();
    panel->setParent(page);
    page->layout()->addWidget(panel);

    // Column 4 shows the file name without its folder, and that shown text is what gets copied.
    panel->CopyCellToClipboard(1, 4);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "two_pages.pdf");
    panel->CopyCellToClipboard(-1, -1);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty()) << "off the cells: emptied";

    // Rotation of the marked PDF objects, 4 after 1 to the left.
    TBMObject &o = const_cast<TBMObject &>(*PdfObjects()[2]);
    o.PDFData.Rotation = 1;
    const int other = PdfObjects()[1]->PDFData.Rotation;
    o.Marked = true;
    // Rotation runs from 1 to 4 and wraps round: one step left leads from 1 to 4, and two steps
    // right then lead from 4 over 1 to 2.
    panel->RotatePDFAntiClockWiseSpeedButton->click();
    EXPECT_EQ(o.PDFData.Rotation, 4);
    panel->RotatePDFClockWiseSpeedButton->click();
    panel->RotatePDFClockWiseSpeedButton->click();
    EXPECT_EQ(o.PDFData.Rotation, 2);
    EXPECT_EQ(PdfObjects()[1]->PDFData.Rotation, other) << "unmarked ones stay";
}

// A sign set saved from an imported list, then loaded again while a newer
// list of the set waits in the part-list folder.
TEST_F(PartListPanelTest, SignSetSaveAndLoadWithANewerPartList)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath("jobs") && dir.mkpath("lists"));
    // The options point into the test's own folder: sets are saved in "jobs", and lists are looked
    // for in "lists".
    ProgramOptions->DirJobs = dir.filePath("jobs");
    ProgramOptions->DirPartsList = dir.filePath("lists");
    // Writes a list of the set ABC into the folder that is searched for newer lists. Each position
    // is given as number and quantity.
    auto book = [&](const QString &name, const QString &date, const std::vector<QStringList> &positions) {
        std::vector<QStringList> rows(9);
        rows[1] = {"", "", "Liste Halle 3"};
        rows[4] = {"", "", date};
        rows[5] = {"", "", "ABC"};
        for (const QStringList &p : positions)
            rows.push_back({p[0], "7", p[1], "Schild " + p[0], "A", "", "F-" + p[0] + ".pdf"});
        const QString path = dir.filePath("lists/" + name);
        EXPECT_TRUE(WriteTestWorkbook(path, rows));
        return path;
    };
    // Version 01 holds positions 1, 2 and 3 with 2, 1 and 1 copies.
    fileDialogs.choose(book("ABC-01 Liste.xlsx", "01.12.2026", {{"1", "2"}, {"2", "1"}, {"3", "1"}}));
    panel->ImportPDFExcelSetSpeedButton->click();
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 3);

    OnModal<TPDFSetSaveDlg>([](TPDFSetSaveDlg *d) {
        d->PDFSetNameEdit->setText("ABC");
        d->PDFSetVersionEdit->setText("01");
        d->OKButton->click();
    });
    panel->SavePDFSetSpeedButton->click();
    // The file name is built from set name and version, joined by a hyphen.
    const QString saved = dir.filePath("jobs/ABC-01.qxf");
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(CurrentJob->FileName, saved);
    EXPECT_EQ(CurrentJob->PDFSetName, "ABC");

    // Onto another set's file: a message, the job keeps its name.
    ASSERT_TRUE(QFile::copy(saved, dir.filePath("jobs/XYZ-01.qxf")));
    notifier.clear();
    OnModal<TPDFSetSaveDlg>([](TPDFSetSaveDlg *d) {
        // The version field is left alone; that the message names XYZ-01 shows that the dialog
        // opened with 01 filled in.
        d->PDFSetNameEdit->setText("XYZ");
        d->OKButton->click();
    });
    panel->SavePDFSetSpeedButton->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains("XYZ-01.qxf"));
    EXPECT_EQ(CurrentJob->FileName, saved);

    // Version 02: position 1 three times, 2 gone, 4 new.
    book("ABC-02 Liste.xlsx", "10.12.2026", {{"1", "3"}, {"3", "1"}, {"4", "1"}});
    notifier.clear();
    fileDialogs.choose(saved);
    // Expectations inside the handler count for nothing if the dialog never opens, so the flag
    // records that it did.
    bool shown = false;
    OnModal<TComparePLVersionDlg>([&shown](TComparePLVersionDlg *d) {
        shown = true;
        EXPECT_EQ(d->PLMatchesStringGrid->rowCount(), 2);
        // Deleting unused positions is switched on when the dialog opens; it is the reason why
        // position 2 disappears below.
        EXPECT_TRUE(d->DeleteUnusedPDFObjectsCheckBox->isChecked());
        d->PLMatchesStringGridClick(1); // the newer version
        d->OKButton->click();
    });
    panel->LoadPDFSetSpeedButton->click();
    EXPECT_TRUE(shown) << "the comparison is offered";
    // Loading must end with the flag down, otherwise clicks on the thumbnails would be ignored
    // from then on.
    EXPECT_FALSE(JobPages().PartListBusy);
    QStringList names;
    for (const TPDFListEntry &e : CurrentJob->PDFPartList)
        names << e.PositionName;
    EXPECT_EQ(names, QStringList({"1", "3", "4"})) << "the unused position deleted";
    ASSERT_GE(CurrentJob->PDFEntryCount(), 1);
    EXPECT_EQ(CurrentJob->PDFPartList[0].Quantity, 3);
    EXPECT_EQ(panel->ObjectList->model()->rowCount(), 3);

    // Without the folder the comparison cannot run, and says so.
    ProgramOptions->DirPartsList = dir.filePath("missing");
    notifier.clear();
    fileDialogs.choose(saved);
    panel->LoadPDFSetSpeedButton->click();
    ASSERT_GE(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(89438));
}

// The PDF objects of each page, by file name without folder; page 0 holds
// those of every page.
static std::map<int, QStringList> FilesByPage()
{
    // A page without PDF objects has no key in the map, so comparing whole maps also proves that
    // no other page holds one. Files of one page keep the job's order.
    std::map<int, QStringList> pages;
    for (const TBMObject *o : PdfObjects())
        pages[o->PDFData.JobPage] << QFileInfo(o->PDFData.FileName).fileName();
    return pages;
}

// The tab opened as a user opens it; the panel's buttons are the main window's.
static TPartListPanel *OpenPartListTab(TForm1 &form)
{
    auto *tabs = qobject_cast<QTabWidget *>(form.Component(QStringLiteral("ListPageControl")));
    auto *sheet = qobject_cast<QWidget *>(form.Component(QStringLiteral("ObjectListTabSheet")));
    // Null tells the caller that the tabs are not there; the tests check the result before using
    // it.
    if (!tabs || !sheet)
        return nullptr;
    // The tab may be hidden in the shipped layout and has to be made visible before it can be
    // selected.
    tabs->setTabVisible(tabs->indexOf(sheet), true);
    tabs->setCurrentWidget(sheet);
    return qobject_cast<TPartListPanel *>(form.Component(QStringLiteral("ObjectListTabPanel")));
}

// Three pages from placing all (a4, a4, two_pages), then the middle one
// deleted with the page panel's button: the last page moves up, the copy's
// count goes down, one text-list row goes; on the last page the current
// page follows the rows; a single page is only emptied.
TEST_F(PartListPanelTest, DeletingAPageWithItsButton)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form && PDFTools);
    TPartListPanel *panel = OpenPartListTab(*form);
    ASSERT_TRUE(panel);
    auto *add = form->findChild<QToolButton *>(QStringLiteral("AddNewPageButton"));
    auto *remove = form->findChild<QToolButton *>(QStringLiteral("SpeedButton9"));
    ASSERT_TRUE(add && remove) << "the page commands beside the page preview";
    ASSERT_TRUE(form->findChild<QWidget *>(QStringLiteral("PreviewMenuPanel"))->isAncestorOf(remove));
    EXPECT_EQ(add->toolTip(), Text(99300));
    EXPECT_EQ(remove->toolTip(), Text(99302));
    AddTwoPositions(*panel);
    // Page binding is on here, so each of the three copies gets a page and a text-list row of its
    // own.
    panel->PasteAllPDFFromOLToPageButton->click();
    using Pages = std::map<int, QStringList>;
    ASSERT_EQ(FilesByPage(), (Pages{{1, {"a4.pdf"}}, {2, {"a4.pdf"}}, {3, {"two_pages.pdf"}}}));
    ASSERT_EQ(TextList().RowCount(), 4);
    ASSERT_EQ(Cell(*panel, 0, 1), " 2 / 2");
    // A copy marked on the page that goes leaves no mark behind.
    const_cast<TBMObject *>(PdfObjects()[1])->Marked = 1;

    form->Action(QStringLiteral("MatrixNextButton"))->trigger();
    ASSERT_EQ(JobPages().CurrentPage, 2);
    remove->click();
    // The file of page 3 has moved to page 2, so the later object's page number was lowered along
    // with the deletion.
    EXPECT_EQ(FilesByPage(), (Pages{{1, {"a4.pdf"}}, {2, {"two_pages.pdf"}}}));
    EXPECT_EQ(CurrentJob->PDFPartList[0].PlacedCount, 1);
    EXPECT_EQ(CurrentJob->PDFPartList[1].PlacedCount, 1);
    EXPECT_EQ(Cell(*panel, 0, 1), " 1 / 2") << "the grid refilled";
    EXPECT_EQ(Cell(*panel, 0, 0), "0");
    EXPECT_EQ(TextList().RowCount(), 3) << "the last row went";
    // The saved copy of the text list has to lose its row as well, or the two lists would no
    // longer match.
    EXPECT_EQ(TLSaveList().RowCount(), 3);
    // The number stays 2, but the page shown is the former third one.
    EXPECT_EQ(JobPages().CurrentPage, 2);
    EXPECT_EQ(PresentSignNoEdit(*form)->text(), "2");
    EXPECT_EQ(PaintFlags.CurrentTextRow, 2);
    EXPECT_EQ(panel->PDFPagePreview->count(), 2);
    EXPECT_EQ(panel->PDFPagePreview->currentRow(), 1);
    for (const TBMObject *o : PdfObjects())
        EXPECT_EQ(o->Marked, 0);

    // The last page: the current page follows the rows.
    remove->click();
    EXPECT_EQ(FilesByPage(), (Pages{{1, {"a4.pdf"}}}));
    EXPECT_EQ(CurrentJob->PDFPartList[1].PlacedCount, 0);
    EXPECT_EQ(TextList().RowCount(), 2);
    EXPECT_EQ(JobPages().CurrentPage, 1);
    EXPECT_EQ(PresentSignNoEdit(*form)->text(), "1");
    EXPECT_EQ(panel->PDFPagePreview->count(), 1);
    EXPECT_EQ(panel->PDFPagePreview->currentRow(), 0);

    // One page left: emptied, kept.
    remove->click();
    EXPECT_TRUE(PdfObjects().empty());
    // Header and one data row are the least that remains.
    EXPECT_EQ(TextList().RowCount(), 2);
    EXPECT_EQ(Cell(*panel, 0, 1), " 0 / 2");
    EXPECT_EQ(JobPages().CurrentPage, 1);

    // A new page behind the last, with the list's cells of row 1.
    SetTextListCell(1, 1, "Liste Halle 3");
    // Appends a row behind the last, fills it from row 1 and makes the new page the current one.
    add->click();
    EXPECT_EQ(TextList().RowCount(), 3);
    EXPECT_EQ(TextList().Cell(1, 2), "Liste Halle 3");
    EXPECT_EQ(JobPages().CurrentPage, 2);
    EXPECT_EQ(panel->PDFPagePreview->count(), 2);
    // The notifier was not cleared in this test, so this covers each click on both buttons above.
    EXPECT_EQ(notifier.count(), 0u) << "neither button asks";

    const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (!shots.isEmpty()) {
        panel->PasteAllPDFFromOLToPageButton->click();
        form->resize(1400, 900);
        form->show();
        QWidget *page = panel->parentWidget();
        panel->setParent(nullptr);
        panel->resize(1200, 560);
        panel->show();
        for (const auto &[language, suffix] : {std::pair{1, "de"}, std::pair{0, "en"}}) {
            UseLanguage(language);
            panel->Translate();
            panel->RefreshPartList();
            QCoreApplication::processEvents();
            EXPECT_TRUE(panel->grab().save(shots + "/page_commands_" + suffix + ".png"));
        }
        panel->hide();
        panel->setParent(page);
        page->layout()->addWidget(panel);
    }
}

// A workbook of positions (number, quantity, file) in root, with its
// designation "Liste Halle 3" of "14.12.2026".
static QString PartListBook(const QString &folder, const std::vector<std::pair<int, QString>> &positions)
{
    // Same layout as the import expects elsewhere: designation, date and set name in rows 1, 4 and
    // 5, positions from row 9 on. Position numbers are counted from 1 in the order given.
    std::vector<QStringList> rows(9);
    rows[1] = {"", "", "Liste Halle 3"};
    rows[4] = {"", "", "14.12.2026"};
    rows[5] = {"", "", "ABC"};
    int no = 0;
    for (const auto &[quantity, file] : positions) {
        ++no;
        rows.push_back({QString::number(no), "7", QString::number(quantity), "Schild " + QString::number(no), "A", "",
                        file});
    }
    const QString book = QDir(folder).filePath("ABC-01 Liste.xlsx");
    EXPECT_TRUE(WriteTestWorkbook(book, rows));
    return book;
}

// The user's first data row of the text list stays as it is until the
// import is confirmed; cancelled, nothing changes and no file is asked for.
TEST_F(PartListPanelTest, ImportAsksBeforeTheTextListIsWritten)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TPartListPanel *panel = OpenPartListTab(*form);
    ASSERT_TRUE(panel);
    // Cells up to column 3 are filled below, and column 0 counts too, so four columns are needed.
    while (TextList().ColCount() < 4)
        AppendTextListColumn();
    InsertTextListRow(TextList().RowCount());
    SetTextListCell(1, 1, "Anna Müller");
    SetTextListCell(2, 1, "Köln");
    SetTextListCell(3, 1, "Raum 12");
    SetTextListCell(1, 2, "Ben Weber");
    Add("9", "7", 1, "alt.pdf");
    // Copies taken before the import. The exported bytes serve as a second check that the contents
    // are untouched.
    const TTextListGrid list = TextList(), saved = TLSaveList();
    const QByteArray bytes = TextListExportBytes(true, ";");
    const QString book = PartListBook(root.path(), {{2, "F-01.pdf"}, {1, "F-02.pdf"}});

    notifier.answer(MessageButton::Cancel);
    panel->ImportPDFExcelSetSpeedButton->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, Text(99303));
    EXPECT_EQ(notifier.last().caption, Text(99304));
    EXPECT_TRUE(notifier.last().buttons.contains(MessageButton::Ok));
    EXPECT_TRUE(notifier.last().buttons.contains(MessageButton::Cancel));
    // The question has to come first; a user who cancels must not have been sent through the file
    // dialog.
    EXPECT_EQ(fileDialogs.count(), 0u) << "asked before the file";
    EXPECT_EQ(TextListExportBytes(true, ";"), bytes);
    EXPECT_TRUE(TextList() == list);
    EXPECT_TRUE(TLSaveList() == saved);
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 1);
    EXPECT_EQ(CurrentJob->PDFPartList[0].PositionName, "9");

    // OK, then no file chosen: still nothing changed.
    notifier.answer(MessageButton::Ok);
    fileDialogs.cancel();
    panel->ImportPDFExcelSetSpeedButton->click();
    EXPECT_EQ(fileDialogs.count(), 1u);
    EXPECT_EQ(TextListExportBytes(true, ";"), bytes);
    EXPECT_EQ(CurrentJob->PDFEntryCount(), 1);

    // OK and a workbook: its designation and date in row 1, the rest kept.
    notifier.answer(MessageButton::Ok);
    fileDialogs.choose(book);
    panel->ImportPDFExcelSetSpeedButton->click();
    // The notifier keeps counting across the three clicks: one question for each and no further
    // notice.
    EXPECT_EQ(notifier.count(), 3u);
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 2);
    EXPECT_EQ(TextList().Cell(1, 1), "Liste Halle 3");
    EXPECT_EQ(TextList().Cell(2, 1), "14.12.2026");
    // The import writes columns 1 and 2 of the first data row and nothing else in the list.
    EXPECT_EQ(TextList().Cell(3, 1), "Raum 12");
    EXPECT_EQ(TextList().Cell(1, 2), "Ben Weber");
    EXPECT_EQ(TextList().RowCount(), list.RowCount());
    // The new positions replace the old part list; position 9 from before is gone.
    EXPECT_EQ(Cell(*panel, 0, 2), "1");
}

// On a job that has four pages already, placing all of three positions
// (4, 2 and 12 copies) puts one copy on each page from page 5 on, and each
// of those rows names its copy's file; the pages before stay as they were.
TEST_F(PartListPanelTest, PasteAllOnAJobWithPagesPutsEachCopyOnItsOwnPage)
{
    ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
    auto form = Start();
    ASSERT_TRUE(form && PDFTools);
    TPartListPanel *panel = OpenPartListTab(*form);
    ASSERT_TRUE(panel);
    CurrentJob->Plate().Width = 45000;
    CurrentJob->Plate().Height = 32000;
    const QStringList files = {"a4.pdf", "label_100x50.pdf", "two_pages.pdf"};
    // The workbook names its files without a folder, so they have to lie beside it to be found
    // when the copies are placed.
    for (const QString &file : files)
        ASSERT_TRUE(QFile::copy(QDir(PdfFixtures::Get().Dir()).filePath(file), QDir(root.path()).filePath(file)));
    const int quantities[] = {4, 2, 12};
    notifier.answer(MessageButton::Ok);
    fileDialogs.choose(PartListBook(root.path(), {{quantities[0], files[0]}, {quantities[1], files[1]},
                                                  {quantities[2], files[2]}}));
    panel->ImportPDFExcelSetSpeedButton->click();
    ASSERT_EQ(CurrentJob->PDFEntryCount(), 3);
    ASSERT_EQ(TextList().RowCount(), 2);
    for (int i = 0; i < 3; ++i) {
        // Stepping on from the last page asks whether to add one. Three confirmed steps lead from
        // page 1 to page 4, which makes five rows with the header.
        notifier.answer(MessageButton::Yes);
        form->Action(QStringLiteral("MatrixNextButton"))->trigger();
    }
    ASSERT_EQ(TextList().RowCount(), 5) << "four pages";
    ASSERT_EQ(JobPages().CurrentPage, 4);

    panel->PasteAllPDFFromOLToPageButton->click();
    // One arg() call fills both places of %1, giving " 4 / 4" for the first row.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Cell(*panel, i, 1), QString(" %1 / %1").arg(quantities[i]));
    const int copies = 4 + 2 + 12;
    // 1 + 4 + 18 = 23 rows. The copies start behind the existing pages even though those are
    // empty.
    ASSERT_EQ(TextList().RowCount(), 1 + 4 + copies) << "the header, four pages and one per copy";
    const std::map<int, QStringList> pages = FilesByPage();
    for (int page = 1; page <= 4; ++page)
        EXPECT_EQ(pages.count(page), 0u) << "page " << page << " stays empty";
    for (int page = 5; page < 5 + copies; ++page) {
        SCOPED_TRACE(page);
        // Pages 5 to 8 hold the four A4 copies, 9 and 10 the two labels, and 11 to 22 the twelve
        // copies of the last file.
        const QString expected = files[page < 9 ? 0 : page < 11 ? 1 : 2];
        // Stops the test for a page without a copy, since at() would throw in the next line.
        ASSERT_EQ(pages.count(page), 1u);
        EXPECT_EQ(pages.at(page), QStringList{expected});
        EXPECT_EQ(TextList().Cell(1, page), expected) << "the row names its page's copy";
    }
    EXPECT_EQ(JobPages().CurrentPage, 1);
    EXPECT_EQ(panel->PDFPagePreview->count(), 4 + copies);
    // The strip shows it too: the A4 page's filled square, about 30 mm into
    // the page from its top-left corner, on page 5 and not on page 4.
    const auto square = [&](int page) {
        const QImage image = panel->PDFPagePreview->item(page - 1)->icon().pixmap(QSize(120, 120)).toImage();
        const double scale = double(image.width()) / CurrentJob->Plate().Width;
        // The copies lie at the plate's top-left corner, so 30 mm is 3000 units in both
        // directions. On a thumbnail 120 pixels wide that is 3000 * 120 / 45000 = 8.
        const int at = int(std::lround(3000 * scale));
        return InkNear(image, at, at, 1);
    };
    EXPECT_FALSE(square(4));
    EXPECT_TRUE(square(5));
    // Page 8 is the last one with an A4 copy, so both ends of that group are checked.
    EXPECT_TRUE(square(8));
}

// Column widths and font size follow the options when the tab is shown
// and after "PDF - Optionen".
TEST_F(PartListPanelTest, ShowingTheTabArrangesTheGrid)
{
    auto form = Start();
    ASSERT_TRUE(form);
    TPartListPanel *panel = PartListPanel(*form);
    ASSERT_TRUE(panel);
    auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("ListPageControl")));
    ASSERT_TRUE(tabs);
    // Another tab has to be current first, because a tab widget reports a change only when the
    // current page really changes.
    tabs->setCurrentWidget(qobject_cast<QWidget *>(form->Component(QStringLiteral("TextListTabSheet"))));
    // Changed while the other tab is in front, so the new values can reach the grid only through
    // showing the tab again.
    ProgramOptions->PdfOptions.OLCOLWIDTH[4] = 123;
    ProgramOptions->PdfOptions.OLFONTSIZE = 14;
    tabs->setCurrentWidget(panel->parentWidget());
    EXPECT_EQ(panel->ObjectList->columnWidth(4), 123);
    EXPECT_EQ(panel->ObjectList->font().pointSize(), 14);
}

} // namespace
} // namespace lx::test
