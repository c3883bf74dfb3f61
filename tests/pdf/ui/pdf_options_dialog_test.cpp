/*
 * Drives the PDF output options dialog through its widgets and checks what reaches the program
 * options, the current job and the settings files. Edits stay in the dialog until OK, which reads
 * the fields, refuses bad ones with a message and otherwise writes to the global ProgramOptions
 * and CurrentJob. Named option sets live in a file of their own and fill the fields when chosen.
 * The fixture has to set up folders, language, options and job before it builds the dialog, and
 * takes them down with the dialog first. Message boxes are recorded and counted by text number, so
 * the tests do not depend on the wording.
 */
#include "pdf/pdf_options_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/ini_file.h"
#include "settings/program_option.h"
#include "settings/program_texts.h"
#include "settings/settings_fixture.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

class PdfOptionsDialogTest : public SettingsFolders {
protected:
    // Held by pointer because options and dialog can be built only after SetUp has prepared the
    // folders and the language. ProgramOptions points at this object without owning it.
    std::unique_ptr<TProgramOption> options;
    ScriptedNotifier notifier;
    std::unique_ptr<TPDFPrintPropDlg> dialog;

    void SetUp() override
    {
        // The base comes first: the folders used below are its own, and the factory file has to
        // exist before LoadSettings reads.
        SettingsFolders::SetUp();
        WriteFactoryFile();
        UseProgramLanguage(LanguagePropertyDialog(), GermanLanguage);
        // With ids on, a text starts with its number in brackets, such as "(45122)". Boxes and the
        // caption check rely on that.
        LanguagePropertyDialog().SetShowTextIds(true);
        options = std::make_unique<TProgramOption>();
        options->LoadSettings();
        ProgramOptions = options.get();
        DefaultObject = std::make_unique<TBMObject>();
        DefaultObject->Kind = ObjectKind::Default;
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        // With the unit factor 100 set below, this plate measures 100 x 50 mm.
        plate->Width = plate->XR = 10000;
        plate->Height = plate->YR = 5000;
        CurrentJob->AddObject(std::move(plate));
        CurrentJob->UnitFactor = 100; // mm
        // Built last, when language, options and job are in place. Values that a test changes
        // later are picked up when the dialog is opened.
        dialog = std::make_unique<TPDFPrintPropDlg>();
        // Both choosers answer with no value, as if the user had cancelled, so no system file
        // dialog can hold up a test.
        dialog->ChooseFolder = [](const QString &) { return std::optional<QString>(); };
        dialog->ChooseSaveFile = [](const QString &, const QString &) { return std::optional<QString>(); };
    }

    void TearDown() override
    {
        // The dialog goes before the options it works on, and the global pointer is cleared before
        // its object is destroyed.
        dialog.reset();
        ProgramOptions = nullptr;
        options.reset();
        // The switch is program-wide, so it goes back to off for tests that compare plain texts.
        LanguagePropertyDialog().SetShowTextIds(false);
        SettingsFolders::TearDown();
    }

    QString SetFile() const { return QDir(configDir).filePath(QStringLiteral("PDFOptions.ini")); }

    // Opens the dialog as Execute does, without blocking.
    void Open()
    {
        // open() shows the dialog modally and returns at once. The tests can then work the widgets
        // in plain sequence, without the timer that a blocking Execute needs.
        dialog->open();
        // A fatal check in a helper ends the helper and not the test that called it.
        ASSERT_TRUE(dialog->isVisible());
    }

    // Counts the boxes whose text carries the given number, over the whole test so far. A second
    // occurrence is therefore expected as 2, not as 1.
    int Boxes(int textNumber) const
    {
        int n = 0;
        for (const MessageBoxRequest &r : notifier.boxes())
            if (r.text.startsWith(QStringLiteral("(%1)").arg(textNumber)))
                ++n;
        return n;
    }

    // A copy by value: taken before an action, it stays as it was and can be compared with a
    // second copy afterwards.
    TProgramOptionValues Values() const { return *options; }
};

TEST_F(PdfOptionsDialogTest, OkStoresTheFileNameWithPdfUnlessItHoldsPdfAndTheFolderWithoutItsSlash)
{
    const struct {
        const char *typed;
        const char *stored;
    } cases[] = {
        {"Schild", "Schild.pdf"},
        {"Schild.PDF", "Schild.PDF.pdf"}, // the test is case-sensitive
        {"Schild.pdf", "Schild.pdf"},
        {"a.pdf.b", "a.pdf.b"},
    };
    for (const auto &c : cases) {
        // OK closes the dialog, so each case opens it again. The same object is reused.
        Open();
        dialog->FileNameComboBox->setEditText(QString::fromLatin1(c.typed));
        dialog->OKButton->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.typed;
        // A name without lower-case ".pdf" anywhere gets it appended, even when it ends in another
        // extension. "a.pdf.b" already holds it and stays.
        EXPECT_EQ(options->PdfOptions.OUTPUTFILENAME, QString::fromLatin1(c.stored)) << c.typed;
    }

    // The trailing slash is put on before opening; the stored output folder below is expected
    // without it.
    options->DirPdfOutput = root.filePath("Ausgabe") + QLatin1Char('/');
    Open();
    dialog->FileNameComboBox->setEditText(QStringLiteral("x"));
    dialog->OKButton->click();
    EXPECT_EQ(options->PdfOptions.OutputDir, root.filePath("Ausgabe"));
    // Covers all the cases above: completing a name or trimming the folder happens without a
    // message.
    EXPECT_EQ(notifier.count(), 0u);
}

TEST_F(PdfOptionsDialogTest, AnEmptyFileNameIsRefusedForAnOutputAndKeepsTheLastNameFromTheSettingsButtons)
{
    // Both names are set before opening, as the dialog was built earlier and fills its list of
    // offers when it is shown.
    options->PdfOptions.OUTPUTFILENAME = QStringLiteral("Letzte.pdf");
    CurrentJob->PDFSetName = QStringLiteral("  Satz ");
    Open();
    // The offered names: the empty one chosen, then the last output and the set.
    ASSERT_EQ(dialog->FileNameComboBox->count(), 3);
    // The empty entry is in front and chosen, so a name must be picked or typed on purpose. The
    // set name is offered without its outer spaces.
    EXPECT_EQ(dialog->FileNameComboBox->currentText(), QString());
    EXPECT_EQ(dialog->FileNameComboBox->itemText(2), QStringLiteral("Satz"));

    // Moves away from the first page, so that page 0 after the refusal proves the dialog brought
    // the name field back into view.
    dialog->OptionPageSheet->setCurrentIndex(4);
    dialog->OKButton->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Boxes(45122), 1);
    EXPECT_TRUE(notifier.last().caption.startsWith(QStringLiteral("(45123)")));
    EXPECT_EQ(dialog->OptionPageSheet->currentIndex(), 0);
    // Closes without storing, so the next opening starts anew with the name no longer required.
    dialog->reject();

    // From the printer-settings buttons no name is needed, and none typed keeps the last.
    dialog->FileNameRequired = false;
    Open();
    dialog->OKButton->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(options->PdfOptions.OUTPUTFILENAME, QStringLiteral("Letzte.pdf"));
}

TEST_F(PdfOptionsDialogTest, TheMarkSizeFollowsTheMarkKind)
{
    Open();
    // Sizes are kept per mark kind in hundredths of a millimetre here: 300 shows as 3.00.
    // Switching the kind shows the other kind's size.
    EXPECT_EQ(dialog->PrintMarkSizeEdit->text(), QStringLiteral("3.00"));
    dialog->PrintMarkShapeComboBox->setCurrentIndex(1); // "Laser"
    EXPECT_EQ(dialog->PrintMarkSizeEdit->text(), QStringLiteral("6.00"));
    dialog->PrintMarkShapeComboBox->setCurrentIndex(0);
    EXPECT_EQ(dialog->PrintMarkSizeEdit->text(), QStringLiteral("3.00"));
    // Nothing changes before OK.
    EXPECT_EQ(options->PrintPageMarksShape, 1);

    dialog->PrintMarkShapeComboBox->setCurrentIndex(1);
    // Typed after the kind is switched, since each switch puts the size of the newly chosen kind
    // into this field.
    dialog->PrintMarkSizeEdit->setText(QStringLiteral("7.5"));
    dialog->FileNameComboBox->setEditText(QStringLiteral("x"));
    dialog->OKButton->click();
    // The stored kind counts from 1 and the list from 0, so entry 1 is kind 2. Its size is at
    // index 1 of the array: 7.5 * 100 = 750.
    EXPECT_EQ(options->PrintPageMarksShape, 2);
    EXPECT_EQ(options->PrintPageMarkSizes[1], 750);
    // The kind that is not chosen keeps its own size.
    EXPECT_EQ(options->PrintPageMarkSizes[0], 300);
}

TEST_F(PdfOptionsDialogTest, TheCutFileSwitchesItsBoxesAndThePrintMarksStay)
{
    Open();
    // Switched off beforehand, so that finding it ticked below can be put down to the cut-file
    // box.
    dialog->UsePrintMarkCheckBox->setChecked(false);
    // click() acts like the user and emits clicked; setChecked would change the state without that
    // signal.
    dialog->CreateCutDataCheckbox->click(); // on
    for (QCheckBox *box : {dialog->PrintUmrandungToCutDataCheckBox, dialog->ExtractCutContourToCutDataCheckBox,
                           dialog->UseDeGridFrameInCutCheckBox, dialog->UsePrintMarkCheckBox})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    dialog->CreateCutDataCheckbox->click(); // off
    // Print marks are left out of this loop: unticking the cut file takes its three boxes back,
    // but not the marks.
    for (QCheckBox *box : {dialog->PrintUmrandungToCutDataCheckBox, dialog->ExtractCutContourToCutDataCheckBox,
                           dialog->UseDeGridFrameInCutCheckBox})
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(dialog->UsePrintMarkCheckBox->isChecked());

    // Card cut and the weeding frames ask for marks too; unticking them leaves the marks.
    for (QCheckBox *box : {dialog->CreateCardCutCheckBox, dialog->UseDeGridFrameInPrintCheckBox}) {
        // Both boxes start unticked, so the click ticks this one and the marks can be on only
        // because of it.
        box->setChecked(false);
        dialog->UsePrintMarkCheckBox->setChecked(false);
        box->click();
        EXPECT_TRUE(dialog->UsePrintMarkCheckBox->isChecked()) << box->objectName().toStdString();
    }
}

TEST_F(PdfOptionsDialogTest, OkStoresTheJobFieldsAndTheArrangement)
{
    // The job's old number is there to show that the field opens empty instead of offering it
    // again.
    CurrentJob->SNumber = QStringLiteral("S-alt");
    // The arrangement is kept as two flags behind three radio buttons. FixedY selects PMFixedDYRB;
    // choosing the standard button must clear both flags on OK.
    options->FixedY = true;
    Open();
    EXPECT_TRUE(dialog->PMFixedDYRB->isChecked());
    EXPECT_EQ(dialog->SNummerEdit->text(), QString());
    dialog->PMStandardRB->setChecked(true);
    dialog->PrintUmrandungToPrintDataCheckBox->setChecked(true);
    dialog->CreateCardCutCheckBox->setChecked(true);
    dialog->PrintMarksHeaderTextCheckBox->setChecked(true);
    // Lengths are multiplied by the unit factor when stored: 1.5 * 100 = 150.
    dialog->BorderAllowanceEdit->setText(QStringLiteral("1.5"));
    dialog->SNummerEdit->setText(QStringLiteral("S-4711"));
    dialog->DrawOptimizingCheckBox->setChecked(true);
    dialog->MergeOpenCheckBox->setChecked(true);
    dialog->FileNameComboBox->setEditText(QStringLiteral("x"));
    dialog->OKButton->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(options->FixedY);
    EXPECT_FALSE(options->UseFixedNoInY);
    // The ticked boxes do not end up in one place. OK has to keep options, plate and printer
    // layout in step, with 1 for true in the plate and layout fields.
    EXPECT_TRUE(options->EngBor);
    EXPECT_EQ(CurrentJob->Plate().EngraveBorder, 1);
    EXPECT_EQ(CurrentJob->PrinterLayout.MultiMatrixBorder, 1);
    EXPECT_TRUE(options->PrintBorderSingleCardToCutData);
    EXPECT_EQ(CurrentJob->PrintMarksHeaderText, 1);
    EXPECT_EQ(CurrentJob->BorderAllowance, 150);
    EXPECT_EQ(CurrentJob->SNumber, QStringLiteral("S-4711"));
    EXPECT_EQ(options->PdfOptions.DRAWOPTIMIZINGLEVEL, 1);
    // A ticked merge box is stored as 2, not as 1 like the drawing level above.
    EXPECT_EQ(options->PdfOptions.CREATEMERGEPDFOPTIONS, 2);
}

TEST_F(PdfOptionsDialogTest, AFieldThatIsNoNumberIsNamedAndNothingIsStored)
{
    Open();
    // Taken after opening, so the comparison covers what the click on OK does and not what opening
    // may have changed.
    const TProgramOptionValues before = Values();
    dialog->CreateCutDataCheckbox->click();
    // This value is valid and would be stored as 200. It must not reach the job while another
    // field is bad, so the fields have to be checked before the first one is written.
    dialog->BorderAllowanceEdit->setText(QStringLiteral("2"));
    dialog->BridgeSizeEdit->setText(QStringLiteral("zwei"));
    dialog->FileNameComboBox->setEditText(QStringLiteral("x"));
    dialog->OKButton->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(Boxes(97125), 1);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Stegbreite"))) << notifier.last().text.toStdString();
    // The refusal turns to the page that holds the named field.
    EXPECT_EQ(dialog->OptionPageSheet->currentIndex(), 3);
    EXPECT_TRUE(Values() == before);
    EXPECT_EQ(CurrentJob->BorderAllowance, 0);

    // The same for saving as default: nothing in the file either.
    dialog->SaveAsDefaultButton->click();
    // The second box of this number in the test, so the save was refused for the same field.
    EXPECT_EQ(Boxes(97125), 2);
    EXPECT_EQ(Boxes(45120), 0);
    // The settings file on disk must not have got even a part of the values.
    EXPECT_FALSE(IniFile(UserSettingsFile()).SectionExists(QStringLiteral("PRINTMARKS")));
}

TEST_F(PdfOptionsDialogTest, ChoosingASetOrStandardChangesTheOptionsOnlyOnOk)
{
    // GENERAL holds the number of sets and their names under running numbers; each name is the
    // section with that set's values. Here entry 1 is Folie, and its values differ from the
    // standard ones.
    WriteFile(SetFile(), "[GENERAL]\nNOOFSETS=1\n1=Folie\n[Folie]\nFIXEDNOINY=7\nUSEFIXEDNOINY=1\nCREATECUTDATA=1\n"
                         "PRINTPAGEMARKSSHAPE=2\nPRINTPAGEMARKSIZE2=800\nOLFONTSIZE=14\nOUTPUTFILENAME=folie.pdf\n");
    // The file was written after SetUp had built the dialog, so the lists are read once more here.
    dialog->LoadSetLists(QStringLiteral("Standard"));
    Open();
    const TProgramOptionValues before = Values();
    // "Standard" is entry 0 and the sets follow, so one set makes two entries.
    ASSERT_EQ(dialog->PDFParameterSetsComboBox->count(), 2);
    dialog->PDFParameterSetsComboBox->setCurrentIndex(1);
    EXPECT_EQ(dialog->PrintMarkNoInYEdit->text(), QStringLiteral("7"));
    EXPECT_TRUE(dialog->PMFixedNoInYRB->isChecked());
    EXPECT_TRUE(dialog->CreateCutDataCheckbox->isChecked());
    // The set brings mark kind 2 with it, so the field shows the second size: 800 / 100 = 8.00.
    EXPECT_EQ(dialog->PrintMarkSizeEdit->text(), QStringLiteral("8.00"));
    dialog->reject();
    EXPECT_TRUE(Values() == before);

    // OK takes the set, also what the dialog does not show.
    Open();
    dialog->PDFParameterSetsComboBox->setCurrentIndex(1);
    // The set has an output name of its own. The name is typed after the choice so that the choice
    // cannot replace it.
    dialog->FileNameComboBox->setEditText(QStringLiteral("x"));
    dialog->OKButton->click();
    EXPECT_EQ(options->FixedNoInY, 7);
    EXPECT_TRUE(options->UseFixedNoInY);
    EXPECT_EQ(options->PrintPageMarkSizes[1], 800);
    // The font size has no field in this dialog, so it can come only from the whole set being
    // taken over on OK.
    EXPECT_EQ(options->PdfOptions.OLFONTSIZE, 14);

    // "Standard" reads the main file again, and Cancel leaves that too.
    const TProgramOptionValues withSet = Values();
    Open();
    dialog->PDFParameterSetsComboBox->setCurrentIndex(1);
    dialog->PDFParameterSetsComboBox->setCurrentIndex(0);
    // The options in memory hold 7 from the set by now. The 2 shows that choosing the standard
    // entry reads the settings file and not these options.
    EXPECT_EQ(dialog->PrintMarkNoInYEdit->text(), QStringLiteral("2"));
    dialog->reject();
    EXPECT_TRUE(Values() == withSet);
}

TEST_F(PdfOptionsDialogTest, SavingSetsAsksBeforeOverwritingAndDeletingKeepsTheLastSet)
{
    Open();
    dialog->OptionsSetNameEdit->setText(QStringLiteral("Folie"));
    dialog->PrintMarkNoInYEdit->setText(QStringLiteral("5"));
    dialog->SavePDFOptionSetButton->click();
    // A new name is saved without a question. File and list agree afterwards: one set counted, its
    // section written, the entry selected.
    EXPECT_EQ(Boxes(98605), 1);
    EXPECT_EQ(IniFile(SetFile()).ReadInteger("GENERAL", "NOOFSETS", 0), 1);
    EXPECT_EQ(IniFile(SetFile()).ReadInteger("Folie", "FIXEDNOINY", 0), 5);
    EXPECT_EQ(dialog->PDFParameterSetsComboBox->currentText(), QStringLiteral("Folie"));

    // The same name again: asked; No changes nothing, Yes overwrites and keeps the count.
    dialog->PrintMarkNoInYEdit->setText(QStringLiteral("6"));
    // The answer has to be set before the click, because the question is asked and answered while
    // the click is handled.
    notifier.answer(MessageButton::No);
    dialog->SavePDFOptionSetButton->click();
    EXPECT_EQ(Boxes(98604), 1);
    EXPECT_EQ(IniFile(SetFile()).ReadInteger("Folie", "FIXEDNOINY", 0), 5);
    notifier.answer(MessageButton::Yes);
    dialog->SavePDFOptionSetButton->click();
    EXPECT_EQ(IniFile(SetFile()).ReadInteger("Folie", "FIXEDNOINY", 0), 6);
    // Overwriting replaces the section's values without adding a second entry for the name.
    EXPECT_EQ(IniFile(SetFile()).ReadInteger("GENERAL", "NOOFSETS", 0), 1);

    // The only set is not deleted.
    ASSERT_EQ(dialog->PDFParameterListBox->count(), 1);
    // A row has to be selected first, so that the refusal below comes from it being the last set
    // and not from nothing being chosen.
    dialog->PDFParameterListBox->setCurrentRow(0);
    dialog->ErasePDFSetButton->click();
    EXPECT_EQ(TProgramOption::PdfOptionSetNames(), QStringList({"Folie"}));
    EXPECT_EQ(Boxes(98606), 0);

    // A new name raises the count; then one of two can go.
    dialog->OptionsSetNameEdit->setText(QStringLiteral("Karton"));
    dialog->SavePDFOptionSetButton->click();
    // Leaves two sets, which is what allows the deletion that follows.
    EXPECT_EQ(IniFile(SetFile()).ReadInteger("GENERAL", "NOOFSETS", 0), 2);
    // Row 0 is Folie, the set saved first, so Karton is the one that must remain.
    dialog->PDFParameterListBox->setCurrentRow(0);
    dialog->ErasePDFSetButton->click();
    EXPECT_EQ(Boxes(98606), 1);
    EXPECT_EQ(TProgramOption::PdfOptionSetNames(), QStringList({"Karton"}));
    // The selection returns to the standard entry, so the list does not point at a set that is
    // gone.
    EXPECT_EQ(dialog->PDFParameterSetsComboBox->currentIndex(), 0);

    // The list section's own name would break the file.
    dialog->OptionsSetNameEdit->setText(QStringLiteral("general"));
    dialog->SavePDFOptionSetButton->click();
    // Refused although the section is written in capitals: the name is compared without regard to
    // case.
    EXPECT_EQ(Boxes(98616), 1);
    EXPECT_EQ(TProgramOption::PdfOptionSetNames(), QStringList({"Karton"}));
}

TEST_F(PdfOptionsDialogTest, AFailedWriteSaysSoAndLeavesTheOptions)
{
    // A folder where the set file should be: every write of it fails.
    ASSERT_TRUE(QDir().mkpath(SetFile()));
    Open();
    // The copy shows that a set which could not be written does not find its way into the options
    // either.
    const TProgramOptionValues before = Values();
    dialog->OptionsSetNameEdit->setText(QStringLiteral("Folie"));
    dialog->PrintMarkNoInYEdit->setText(QStringLiteral("5"));
    dialog->SavePDFOptionSetButton->click();
    // The box that confirmed a save in the test above must be absent; a different one reports the
    // failure.
    EXPECT_EQ(Boxes(98605), 0);
    EXPECT_EQ(Boxes(98617), 1);
    EXPECT_TRUE(Values() == before);
    EXPECT_TRUE(dialog->isVisible());
}

// Pictures of the eight pages in German and English, when asked for.
TEST_F(PdfOptionsDialogTest, PagePictures)
{
    // An unset variable and an empty one both give an empty value here, and the test is skipped in
    // either case.
    const QByteArray shots = qgetenv("LUDEX_SHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    // SetUp switched the ids on for counting boxes; the pictures are to show the texts as the user
    // sees them.
    LanguagePropertyDialog().SetShowTextIds(false);
    WriteFile(SetFile(), "[GENERAL]\nNOOFSETS=2\n1=Folie\n2=Karton\n[Folie]\n[Karton]\n");
    options->DirPdfOutput = QStringLiteral("/home/schilder/PDF");
    for (int language : {GermanLanguage, 0}) {
        UseProgramLanguage(LanguagePropertyDialog(), language);
        // A new dialog for each language is built after the set file exists, so it has both the
        // right texts and the two sets.
        dialog = std::make_unique<TPDFPrintPropDlg>();
        Open();
        for (int page = 0; page < dialog->OptionPageSheet->count(); ++page) {
            dialog->OptionPageSheet->setCurrentIndex(page);
            // Lets Qt handle the pending layout and paint events of the page just turned to before
            // it is grabbed.
            QCoreApplication::processEvents();
            // Page and language make up the name, for example pdf_options_0_de.png, so the passes
            // do not overwrite each other.
            dialog->grab().save(QStringLiteral("%1/pdf_options_%2_%3.png")
                                    .arg(QString::fromLocal8Bit(shots))
                                    .arg(page)
                                    .arg(language ? QStringLiteral("de") : QStringLiteral("en")));
        }
        dialog->reject();
    }
}

} // namespace
} // namespace lx::test
