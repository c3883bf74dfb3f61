// The placeholder dialog, the image editor and the help document centre as
// the user meets them, with the program's German and English texts.
#include "pdf/help_doc_center_dialog.h"
#include "pdf/image_editor_dialog.h"
#include "pdf/placeholder.h"
#include "pdf/placeholder_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include "files/job_file.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "pdf/pdf_fixtures.h"
#include "pdf/pdf_page_cache.h"
#include "pdf/pdf_renderer.h"
#include "pdf/pdf_tools.h"
#include "pdf/ui/window_shot.h"
#include "settings/number_field_check.h"
#include "settings/program_paths.h"
#include "settings/program_texts.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Windows are tested with real files: generated PDFs from PdfFixtures, pictures drawn on the spot,
// and a temp folder that takes all work files. The job, the default object and the user data
// folder are global, so TearDown has to undo what SetUp placed there.
class PlaceholderWindowsTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    ScriptedNotifier notifier;
    TPDFTools tools;

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        // The tests below open these PDFs, so nothing useful can run if they could not be made;
        // the message passes on the reason.
        ASSERT_TRUE(PdfFixtures::Get().Ok()) << PdfFixtures::Get().Error().toStdString();
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        LanguagePropertyDialog().SetShowTextIds(false);
        // Keeps what the windows store for the user inside the temp folder instead of the real
        // user data folder.
        SetUserDataDirOverride(temp.filePath("data"));
        CurrentJob = std::make_unique<TBMJob>();
        // One millimetre is 100 units, so the plate below is 300 x 200 mm.
        CurrentJob->UnitFactor = 100;
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        plate->Width = plate->XR = 30000;
        plate->Height = plate->YR = 20000;
        // The plate is object 0 of the job. The first placeholder a test creates is therefore
        // Items(1).
        CurrentJob->AddObject(std::move(plate));
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
        // Intermediate files such as ImageConvert.pdf are written here, where a test can find and
        // remove them.
        tools.SetTempFolder(temp.path());
        // The cache is shared by the whole process, so pages from an earlier test are dropped
        // before this one starts.
        PdfPageCache::Instance().Clear();
    }
    void TearDown() override
    {
        SetUserDataDirOverride(QString());
        CurrentJob.reset();
        DefaultObject.reset();
    }
    // Looks the text up in the language current at the call, so the same expectation also serves
    // after a language switch.
    QString Text(int n) { return LanguagePropertyDialog().GetText(n); }
    QString Picture(int w, int h, const char *name = "Logo.png")
    {
        // White with a black block over the middle half of each side. At 2000 x 2000 the block
        // covers pixels 500 to 1499, which leaves a white margin to test against.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (int y = h / 4; y < h * 3 / 4; ++y)
            for (int x = w / 4; x < w * 3 / 4; ++x)
                image.setPixel(x, y, qRgb(0, 0, 0));
        const QString path = temp.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(PlaceholderWindowsTest, PlaceholderDialogOpensAsTheCallerSetItUp)
{
    TPlaceHolderDlg dialog;
    dialog.Tools = &tools;
    // Set with a click: the page's own size, not to be changed.
    dialog.PlaceholderData.Reset();
    // Asks for scaling to the frame, yet a click has no frame: ClickPlaced must win and select the
    // page's own size.
    dialog.PlaceholderData.ScaleToFrameSize = 1;
    dialog.ClickPlaced = true;
    // Fill carries the data into the controls without running the dialog, so its state can be
    // checked directly.
    dialog.Fill();
    EXPECT_EQ(dialog.PDFSizeOptionComboBox->currentIndex(), 1);
    EXPECT_EQ(dialog.PDFSizeOptionComboBox->currentText(), Text(40781));
    EXPECT_FALSE(dialog.PDFSizeOptionComboBox->isEnabled());
    EXPECT_TRUE(dialog.FileNameEdit->isEnabled());

    // Embedded bytes with embedding on: the file controls are fixed.
    dialog.ClickPlaced = false;
    dialog.PlaceholderData.FileName = "Schild.pdf";
    dialog.PlaceholderData.EmbedPDFData = 1;
    dialog.PlaceholderData.PDFData = "%PDF-1.4";
    dialog.PlaceholderData.Rotation = 3;
    dialog.PlaceholderData.FileNameSource = 2;
    dialog.PlaceholderData.FileNameColumn = 4;
    dialog.Fill();
    // ScaleToFrameSize is still 1 from the first part. With ClickPlaced off it now takes effect
    // and selects entry 2.
    EXPECT_EQ(dialog.PDFSizeOptionComboBox->currentIndex(), 2);
    EXPECT_TRUE(dialog.PDFSizeOptionComboBox->isEnabled());
    // These controls name the source file. While the page is embedded, changing one of them would
    // no longer match the stored bytes.
    for (QWidget *w : std::initializer_list<QWidget *>{
             dialog.EmbedPDFDataCheckbox, dialog.FileNameEdit, dialog.GetPDFFileNameButton, dialog.SinglePageNoEdit,
             dialog.SingleFileNameRadioButton, dialog.VariableFileNameRadioButton,
             dialog.ReadPDFFilenamesFromColEdit})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Rotation counts quarter turns from 1, so 1 is upright, 2 is 90° and 3 is 180°.
    EXPECT_EQ(dialog.RotatePDFComboBox->currentText(), "180°");
    // FileNameSource 2 stands for names read from a column, and the column number then goes into
    // its field.
    EXPECT_TRUE(dialog.VariableFileNameRadioButton->isChecked());
    EXPECT_EQ(dialog.ReadPDFFilenamesFromColEdit->text(), "4");
    EXPECT_EQ(dialog.ImageEditorButton->text(), Text(41200));

    // Embedding off: the same bytes leave the controls free.
    dialog.PlaceholderData.EmbedPDFData = 0;
    // Bytes are still there, which shows that the lock depends on the embedding flag as well and
    // not on the bytes alone.
    dialog.Fill();
    EXPECT_TRUE(dialog.FileNameEdit->isEnabled());
    Shot(dialog, "placeholder_de");
    UseProgramLanguage(LanguagePropertyDialog(), 0);
    LanguagePropertyDialog().ApplyLanguage();
    Shot(dialog, "placeholder_en");
}

TEST_F(PlaceholderWindowsTest, OkStoresTheControlsAndRefusesPagesThatAreNoWholeNumbers)
{
    TPlaceHolderDlg dialog;
    dialog.Tools = &tools;
    dialog.PlaceholderData.Reset();
    dialog.PlaceholderData.FileName = "alt.pdf";
    // Stands for the content of alt.pdf. It must not survive once another file is chosen.
    dialog.PlaceholderData.PDFData = "alte Bytes";
    dialog.ClickPlaced = true;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.FileNameEdit->setText(PdfFixtures::Get().Path("two_pages"));
        // Not a whole number, so OK has to refuse it rather than cut it down to page 2.
        dialog.SinglePageNoEdit->setText("2,5");
        dialog.RotatePDFComboBox->setCurrentIndex(1);
        dialog.EmbedPDFDataCheckbox->setChecked(true);
        dialog.OKButton->click();
        // Refused, still open: the message names the field.
        ASSERT_EQ(notifier.count(), 1u);
        // The label on the dialog ends in a colon and the message names the field without it, so
        // the colon is removed before the comparison.
        EXPECT_TRUE(notifier.last().text.contains(Text(40762).remove(':'))) << notifier.last().text.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        // The valid fields typed beside the bad page number must not be stored by the refused OK
        // either.
        EXPECT_EQ(dialog.PlaceholderData.FileName, "alt.pdf");
        dialog.SinglePageNoEdit->setText("2");
        dialog.OKButton->click();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_FALSE(dialog.ClickPlaced) << "cleared after every use";
    const TPDFData &d = dialog.PlaceholderData;
    EXPECT_EQ(d.FileName, PdfFixtures::Get().Path("two_pages"));
    // Only the second OK stores. The rotation entry counts from 0 and the value from 1, so entry 1
    // became 2.
    EXPECT_EQ(d.PageNo, 2);
    EXPECT_EQ(d.Rotation, 2);
    EXPECT_EQ(d.EmbedPDFData, 1);
    // Comes from ClickPlaced, which was set when the dialog opened, and not from a choice made in
    // the dialog.
    EXPECT_EQ(d.UsePDFPageSize, 1);
    EXPECT_EQ(d.FileNameSource, 1);
    EXPECT_TRUE(d.PDFData.isEmpty()) << "the old file's bytes went with it";

    // The new object embeds the chosen page at its own size.
    TBMObject *object = nullptr;
    // The four numbers give no frame of any size. The object's size has to come from the page, as
    // the checks below show.
    ASSERT_TRUE(CreatePlaceholder(tools, d, 1000, 1000, 1000, 1000, &object));
    ASSERT_TRUE(object);
    // The dialog left the bytes empty with embedding on; creating the placeholder is the step that
    // reads the file.
    EXPECT_FALSE(object->PDFData.PDFData.isEmpty());
    // Turned by 90°: the A5 page lies on its long side.
    EXPECT_NEAR(object->Width, 595 * 2540 / 72, 2);
    // Points become hundredths of a millimetre: 420 * 2540 / 72 gives 14816, about 148 mm. Two
    // units are allowed for rounding.
    EXPECT_NEAR(object->Height, 420 * 2540 / 72, 2);

    // Picking a file shows its pages.
    dialog.ChoosePdfFile = [](const QString &, const QString &filter) {
        EXPECT_TRUE(filter.contains("*.pdf"));
        return PdfFixtures::Get().Path("two_pages");
    };
    // Works on the closed dialog too, since the click reaches the button's handler directly.
    dialog.GetPDFFileNameButton->click();
    EXPECT_EQ(dialog.NoOfPagesLabel->text(), "/2");
}

TEST_F(PlaceholderWindowsTest, AConvertedPictureIsEmbeddedCountedAndSurvivesSaveAndReload)
{
    const QString picture = Picture(2000, 2000);
    TPlaceHolderDlg dialog;
    dialog.Tools = &tools;
    // The frame the picture is fitted into, 100 x 50 mm.
    dialog.FrameWidth = 10000;
    dialog.FrameHeight = 5000;
    // The editor as the user leaves it with "Übernehmen" after loading the picture.
    dialog.RunImageEditor = [&](std::uint8_t mode) {
        // The dialog passes on the mode of the editor, which must be the one for pictures and not
        // for PDF pages.
        EXPECT_EQ(mode, TImageEditor::PictureMode);
        TImageEditorDlg &editor = dialog.ImageEditor();
        editor.ChooseOpenFile = [&](const QString &) { return picture; };
        // Replaces what the editor's own Execute would do first, so the picture can be loaded
        // without a second modal window.
        editor.Editor().Start(mode, dialog.FrameWidth, dialog.FrameHeight);
        editor.LoadImageButtonClick();
        // A square picture in a 100 x 50 mm frame is limited by the height, so it becomes 50 x 50
        // mm with its proportions kept.
        EXPECT_EQ(editor.ImageWidthEdit->text(), FormatFloat("0.00", 50));
        EXPECT_EQ(editor.ImageHeightEdit->text(), FormatFloat("0.00", 50));
        // Ends the editor as its accept button would, and hands the outcome back to the
        // placeholder dialog.
        return editor.Finish(TImageEditorDlg::PictureAccepted);
    };
    QStringList names;
    // Done twice because the name carries a running number: two conversions of the same picture
    // must not share one.
    for (int i = 0; i < 2; ++i) {
        dialog.PlaceholderData.Reset();
        QTimer::singleShot(0, &dialog, [&] {
            dialog.ImageEditorButton->click();
            // The caption changes once a converted picture is waiting in the dialog.
            EXPECT_EQ(dialog.ImageEditorButton->text(), Text(40783));
            dialog.OKButton->click();
        });
        ASSERT_TRUE(dialog.Execute());
        names << dialog.PlaceholderData.FileName;
        EXPECT_EQ(dialog.PlaceholderData.EmbedPDFData, 1) << "a conversion is always embedded";
        ASSERT_TRUE(CreatePlaceholder(tools, dialog.PlaceholderData, 0, 0, 10000, 5000));
    }
    // The name is built from a translated word, the number and the picture's base name: Logo.png
    // becomes "-1-Logo.pdf" and "-2-Logo.pdf" after that word.
    EXPECT_EQ(names, QStringList({Text(41205) + "-1-Logo.pdf", Text(41205) + "-2-Logo.pdf"}));

    const QByteArray embedded = CurrentJob->Items(1).PDFData.PDFData;
    ASSERT_FALSE(embedded.isEmpty());
    CurrentJob->FileName = temp.filePath("Tuer.qxf");
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString()));
    // The work file goes; the job keeps the page.
    QFile::remove(temp.filePath("ImageConvert.pdf"));
    // A second job read from the file alone, so the checks below cannot be met by data still held
    // in the first one.
    TBMJob read;
    read.FileName = CurrentJob->FileName;
    ASSERT_TRUE(LoadFromFile(read));
    // The plate and the two placeholders.
    ASSERT_EQ(read.Count(), 3);
    EXPECT_EQ(read.Items(1).PDFData.FileName, names[0]);
    EXPECT_EQ(read.Items(1).PDFData.EmbedPDFData, 1);
    EXPECT_EQ(read.Items(1).PDFData.PDFData, embedded);
    std::unique_ptr<PdfRenderer> doc = PdfRenderer::OpenBytes(read.Items(1).PDFData.PDFData, "x");
    ASSERT_TRUE(doc);
    double w = 0, h = 0;
    ASSERT_TRUE(doc->PageSize(1, &w, &h));
    // From points to millimetres: about 141.7 points * 25.4 / 72 = 50. The tolerance leaves room
    // for rounding the page size.
    EXPECT_NEAR(w * 25.4 / 72, 50, 0.4);
    // At 72 dots per inch one pixel is one point, so the page is about 142 pixels wide and its
    // black part starts near pixel 35. Pixel 3, 3 lies well inside the white margin.
    const QImage page = doc->Render(1, 72);
    EXPECT_LT(qGray(page.pixel(page.width() / 2, page.height() / 2)), 60) << "the black middle of the picture";
    EXPECT_GT(qGray(page.pixel(3, 3)), 200);
}

TEST_F(PlaceholderWindowsTest, ImageEditorRefusesNoNumbersAndCutsPdfPages)
{
    TImageEditorDlg editor;
    editor.Tools = &tools;
    const QString target = temp.filePath("Schnitt.pdf");
    editor.ChooseOpenFile = [](const QString &) { return PdfFixtures::Get().Path("a4"); };
    editor.ChooseSaveFile = [&](const QString &, const QString &) { return target; };
    QTimer::singleShot(0, &editor, [&] {
        EXPECT_TRUE(editor.PDFToolPanel->isVisible());
        EXPECT_FALSE(editor.ImageToolPanel->isVisible());
        editor.LoadPDFButtonClick();
        // The A4 page is rendered at 600 dots per inch: 595 / 72 * 600 gives 4958 and 842 / 72 *
        // 600 gives 7017, rounded.
        EXPECT_EQ(editor.Editor().Picture().size(), QSize(4958, 7017));
        // Selections are in pixels of the picture shown at that moment. After this crop the view
        // starts at 400, 400 of the page.
        editor.SetSelection(QRect(400, 400, 800, 700));
        editor.CropPDFButton->click();
        editor.SetSelection(QRect(0, 0, 700, 600));
        editor.CropPDFButton->click();
        editor.UndoPDFSpeedButton->click();
        // The undo takes back the second crop and leaves the first: 400 + 800 = 1200 is its right
        // edge on the page.
        EXPECT_EQ(editor.Editor().CropRight, 1200);
        // Relative to the restored first crop, so on the page this starts at 450, 450 and measures
        // 600 x 500.
        editor.SetSelection(QRect(50, 50, 600, 500));
        editor.CropPDFButton->click();
        Shot(editor, "image_editor_pdf_de");
        editor.PDFOKButton->click();
    });
    ASSERT_TRUE(editor.Execute(TImageEditor::PdfMode, 0, 0));
    EXPECT_EQ(editor.Editor().CroppedPDFFile, target);
    // Rendered at the editor's own resolution, so the pixels of the cut can be compared one to one
    // with the selection.
    const QImage cut = RenderPdfPage(target, 1, 600);
    EXPECT_NEAR(cut.width(), 600, 1);
    EXPECT_NEAR(cut.height(), 500, 1);
    // The square's corner (472, 473 on the page) lies at 22, 23 in the cut.
    EXPECT_GT(qGray(cut.pixel(10, 10)), 200);
    // The square starts at 472 - 450 = 22 and 473 - 450 = 23, so pixel 40, 40 is inside it and 10,
    // 10 outside.
    EXPECT_LT(qGray(cut.pixel(40, 40)), 60);

    // Picture mode: no numbers in the brush size and the DPI are refused by name.
    const QString picture = Picture(400, 200);
    editor.ChooseOpenFile = [&](const QString &) { return picture; };
    QTimer::singleShot(0, &editor, [&] {
        EXPECT_TRUE(editor.ImageToolPanel->isVisible());
        EXPECT_EQ(editor.DPIComboBox->currentText(), "300");
        editor.LoadImageButtonClick();
        // Messages are counted from here on, whatever came before.
        notifier.clear();
        editor.BrushSizeEdit->setText("3x");
        // setText does not emit editingFinished, so the signal is sent by hand as leaving the
        // field would do.
        emit editor.BrushSizeEdit->editingFinished();
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains(Text(41219).remove(':')));
        // The refused text is replaced by the last valid size, so the field does not show a value
        // the editor is not using.
        EXPECT_EQ(editor.BrushSizeEdit->text(), "20");
        editor.DPIComboBox->setEditText("viele");
        emit editor.DPIComboBox->lineEdit()->editingFinished();
        ASSERT_EQ(notifier.count(), 2u);
        EXPECT_TRUE(notifier.last().text.contains("DPI"));
        // The refused text must not change the value in use; the next entry shows that a number is
        // still accepted.
        EXPECT_EQ(editor.Editor().DPI, 300);
        editor.DPIComboBox->setEditText("150");
        emit editor.DPIComboBox->lineEdit()->editingFinished();
        EXPECT_EQ(editor.Editor().DPI, 150);
        // 100 x 50 mm (less a rounding unit) after loading; 80 typed keeps the proportions.
        EXPECT_EQ(editor.Editor().ImageWidth, 10000);
        // 80 mm are 8000 units. The picture is twice as wide as high, so the height follows as
        // 4000, give or take one unit.
        editor.ImageWidthEdit->setText("80");
        emit editor.ImageWidthEdit->editingFinished();
        EXPECT_EQ(editor.Editor().ImageWidth, 8000);
        EXPECT_NEAR(editor.Editor().ImageHeight, 4000, 1);
        // Compared with the height really stored, because rounding may leave it a unit short of
        // 4000.
        EXPECT_EQ(editor.ImageHeightEdit->text(), FormatFloat("0.00", editor.Editor().ImageHeight / 100.0));
        Shot(editor, "image_editor_picture_de");
        UseProgramLanguage(LanguagePropertyDialog(), 0);
        LanguagePropertyDialog().ApplyLanguage();
        Shot(editor, "image_editor_picture_en");
        // Leaves without accepting, which is what makes Execute below return false.
        editor.CancelButton->click();
    });
    EXPECT_FALSE(editor.Execute(TImageEditor::PictureMode, 10000, 5000));
}

// Adds two document roots to the windows fixture. The program's has a document of its own, one
// category with a PDF and one without; the user's is named but not created, so the window also has
// to cope with a missing root.
class HelpCentreTest : public PlaceholderWindowsTest {
protected:
    QString program, user;
    void SetUp() override
    {
        PlaceholderWindowsTest::SetUp();
        program = temp.filePath("program/DOCS");
        user = temp.filePath("data/DOCS");
        ASSERT_TRUE(QDir().mkpath(program + "/Maschinen"));
        ASSERT_TRUE(QDir().mkpath(program + "/Leer"));
        // The dot inside the name is deliberate: the list must drop just the ".pdf" and still show
        // "Handbuch v2.1".
        ASSERT_TRUE(QFile::copy(PdfFixtures::Get().Path("a4"), program + "/Handbuch v2.1.pdf"));
        ASSERT_TRUE(QFile::copy(PdfFixtures::Get().Path("two_pages"), program + "/Maschinen/Laser.pdf"));
    }
};

TEST_F(HelpCentreTest, ListsShowsAndOpensDocuments)
{
    THelpDocCenter window(LanguagePropertyDialog(), nullptr, {user, program});
    QStringList opened;
    // Records the path instead of starting an external reader. The comma expression appends first
    // and then returns true for success.
    window.OpenExternally = [&](const QString &path) { return opened << path, true; };
    QTimer::singleShot(0, &window, [&] {
        // The first entry stands for the documents lying directly in the roots, outside the
        // category folders.
        EXPECT_EQ(window.DirComboBox->itemText(0), Text(40517));
        EXPECT_EQ(window.DocComboBox->currentText(), "Handbuch v2.1");
        EXPECT_EQ(window.NoOfPageLabel->text(), Text(40512) + " - / -");
        window.ShowDocButton->click();
        // 595 x 842 points come out at 120 dots per inch: 595 * 120 / 72 = 991.7 and 842 * 120 /
        // 72 = 1403.3, rounded.
        EXPECT_EQ(window.Preview().size(), QSize(992, 1403));
        EXPECT_EQ(window.NoOfPageLabel->text(), Text(40512) + " 1 / 1");
        window.OpenWinPDFReaderButton->click();
        Shot(window, "help_centre_de");

        // A category without PDFs: the notice, nothing chosen, the buttons do nothing.
        window.DirComboBox->setCurrentIndex(window.DirComboBox->findText("Leer"));
        // Setting the index in code does not emit activated, which Qt keeps for choices made by
        // the user, so the signal is sent by hand.
        emit window.DirComboBox->activated(window.DirComboBox->currentIndex());
        EXPECT_EQ(window.DocComboBox->itemText(0), Text(40516));
        // The notice is an entry in the list but is not selected, so the buttons cannot take it
        // for a document.
        EXPECT_EQ(window.DocComboBox->currentIndex(), -1);
        // Must not open anything; the list of opened paths checked at the end holds just the
        // manual.
        window.OpenWinPDFReaderButton->click();

        window.DirComboBox->setCurrentIndex(window.DirComboBox->findText("Maschinen"));
        emit window.DirComboBox->activated(window.DirComboBox->currentIndex());
        window.ShowDocButton->click();
        window.SetPageNoEdit->setText("2");
        window.SpeedButton3->click();
        EXPECT_EQ(window.NoOfPageLabel->text(), Text(40512) + " 2 / 2");
        // A page that is no number leaves the view where it is, and going forward from the last
        // page does too.
        window.SetPageNoEdit->setText("zwei");
        window.SpeedButton3->click();
        window.IncPageNoButton->click();
        EXPECT_EQ(window.NoOfPageLabel->text(), Text(40512) + " 2 / 2");
        window.SpeedButton2->click();
        // Half a pixel is decided here: 420 points at 105 dots per inch give 612.5, which becomes
        // 612, and 595 points give 867.7, so 868.
        EXPECT_EQ(window.Preview().size(), QSize(612, 868)) << "A5 at 0.7, halves to even";
        UseProgramLanguage(LanguagePropertyDialog(), 0);
        LanguagePropertyDialog().ApplyLanguage();
        // Switching the language changes the word in the label but keeps the document and the
        // page.
        EXPECT_EQ(window.NoOfPageLabel->text(), Text(40512) + " 2 / 2");
        Shot(window, "help_centre_en");
        window.CancelButton->click();
    });
    window.Execute();
    // Neither the empty category nor the bad page number is worth a message box.
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_EQ(opened, QStringList({program + "/Handbuch v2.1.pdf"}));

    // A broken file is named in a message.
    QFile bad(program + "/Kaputt.pdf");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("kein PDF");
    bad.close();
    QTimer::singleShot(0, &window, [&] {
        // The file was written between the two runs, so it can be found here only if Execute reads
        // the folders again.
        window.DocComboBox->setCurrentIndex(window.DocComboBox->findText("Kaputt"));
        window.ShowDocButton->click();
        window.CancelButton->click();
    });
    window.Execute();
    // The first run left the count at 0, so this one message belongs to the broken file.
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_TRUE(notifier.last().text.contains("Kaputt.pdf"));
}

// "No files found" says where the window looked: both DOCS folders, or
// the category's folder in each; a list with documents says nothing more.
TEST_F(HelpCentreTest, AnEmptyListNamesTheFoldersItReads)
{
    THelpDocCenter window(LanguagePropertyDialog(), nullptr, {user, program});
    QString general, empty, english;
    bool hiddenWithDocuments = false;
    QTimer::singleShot(0, &window, [&] {
        // isHidden tells whether the label itself was hidden, independent of the window around it.
        // The result is kept and checked after the run.
        hiddenWithDocuments = window.DocsFolderLabel->isHidden() && window.DocsFolderLabel->text().isEmpty();
        window.DirComboBox->setCurrentIndex(window.DirComboBox->findText("Leer"));
        emit window.DirComboBox->activated(window.DirComboBox->currentIndex());
        EXPECT_EQ(window.DocComboBox->itemText(0), Text(40516));
        // A hidden label counts as empty text, so the folder checks below fail if the window fills
        // the label but does not show it.
        empty = window.DocsFolderLabel->isHidden() ? QString() : window.DocsFolderLabel->text();
        Shot(window, "help_centre_empty_de");
        UseProgramLanguage(LanguagePropertyDialog(), 0);
        LanguagePropertyDialog().ApplyLanguage();
        english = window.DocsFolderLabel->text();
        // After the switch the notice is looked for in the placeholder text, which a combo box
        // shows while nothing is selected.
        EXPECT_EQ(window.DocComboBox->placeholderText(), Text(40516)) << "the empty list in the new language";
        Shot(window, "help_centre_empty_en");
        window.CancelButton->click();
    });
    window.Execute();
    EXPECT_TRUE(hiddenWithDocuments);
    // The user's folder does not exist and still has to be named, since documents could be put
    // there. The label uses the platform's separators, hence the conversion.
    for (const QString &folder : {user + "/Leer", program + "/Leer"}) {
        EXPECT_TRUE(empty.contains(QDir::toNativeSeparators(folder))) << empty.toStdString();
        EXPECT_TRUE(english.contains(QDir::toNativeSeparators(folder))) << english.toStdString();
    }
    EXPECT_NE(empty, english) << "the words follow the language";

    // No DOCS folder at all: both are named where the documents belong.
    ASSERT_TRUE(QDir(program).removeRecursively());
    QTimer::singleShot(0, &window, [&] {
        // The same window is run again after the program root was deleted, so this is the general
        // list with neither root on disk.
        general = window.DocsFolderLabel->isHidden() ? QString() : window.DocsFolderLabel->text();
        window.CancelButton->click();
    });
    window.Execute();
    EXPECT_TRUE(general.contains(QDir::toNativeSeparators(user))) << general.toStdString();
    EXPECT_TRUE(general.contains(QDir::toNativeSeparators(program))) << general.toStdString();
    // Missing folders and empty lists are told in the window itself, never in a message box.
    EXPECT_EQ(notifier.count(), 0u);
}

} // namespace
} // namespace lx::test
