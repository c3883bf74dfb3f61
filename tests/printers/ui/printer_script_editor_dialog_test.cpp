// "Editor - Druckersprache" in both languages on the shipped catalogue:
// the command tree, each parameter panel, lines composed into the script,
// the command sets, producing files, the hex view and the line tools.
// With LUDEX_SHOT_DIR set, each panel is saved there as a picture.
#include "printers/printer_script_editor_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "model/bm_job.h"
#include "model/program_state.h"
#include "settings/program_texts.h"
#include "support/hostile_files.h"
#include "support/scripted_notifier.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

// Works the script editor in two languages by choosing commands, filling their panels and
// comparing the resulting script lines as plain text. The fixture builds a job with one plate and
// one text field, fills three text list rows, and shows the dialog on the catalogue in the source
// tree. Choose selects a command, the tests set the panel's widgets, and Script reads the editor
// back. The file questions are replaced by functions that return a path at once. Job and text list
// are shared program state, so they are set before the dialog and reset after it.
class PrinterScriptEditorTest : public ::testing::TestWithParam<int> {
protected:
    TLanguagePropertyDialog store;
    ScriptedNotifier boxes;
    QTemporaryDir dir;
    std::unique_ptr<TPrinterScriptEditorDlg> dialog;

    void SetUp() override
    {
        UseProgramLanguage(store, GetParam());
        CurrentJob = std::make_unique<TBMJob>();
        auto plate = std::make_unique<TBMObject>();
        plate->Kind = ObjectKind::Plate;
        // Width 5000 and height 1800 come back in the script as FCCO--r0005000- and
        // FCCL--r0001800-, each padded with zeros to seven digits.
        plate->Width = plate->XR = 5000;
        plate->Height = plate->YR = 1800;
        CurrentJob->AddObject(std::move(plate));
        auto text = std::make_unique<TBMObject>();
        text->Kind = ObjectKind::DataHeader;
        text->Group = 1;
        text->GroupIndex = 0;
        text->TextFlags.Include(0);
        text->Name = QStringLiteral("1");
        text->XL = 500;
        text->YL = 1000;
        text->XR = 3000;
        text->YR = 1500;
        text->Size = 500;
        CurrentJob->AddObject(std::move(text));
        // Sized for rows 0 to 3, but only rows 1 to 3 of column 1 are filled; the single-job test
        // expects one file for each of these three.
        TextList().SetSize(2, 4);
        for (int row = 1; row <= 3; ++row)
            TextList().SetCell(1, row, QStringLiteral("Zeile %1").arg(row));
        dialog = std::make_unique<TPrinterScriptEditorDlg>(store);
        // The catalogue is looked up when the dialog is shown, so the folder has to be set before
        // show().
        dialog->ProgramFolder = QStringLiteral(LUDEX_SOURCE_DIR "/data");
        dialog->SetPrinterName(QStringLiteral("labels"));
        dialog->show();
    }
    void TearDown() override
    {
        // The dialog goes before the text list and the job that it was opened on.
        dialog.reset();
        TextList() = TTextListGrid();
        ResetProgramState();
    }
    // Searches the sections under the root and then their commands by exact text. It returns null
    // when either is missing and needs the root item to exist.
    QTreeWidgetItem *Command(const QString &section, const QString &title) const
    {
        QTreeWidgetItem *root = dialog->CMDTree->topLevelItem(0);
        for (int s = 0; s < root->childCount(); ++s)
            if (root->child(s)->text(0) == section)
                for (int c = 0; c < root->child(s)->childCount(); ++c)
                    if (root->child(s)->child(c)->text(0) == title)
                        return root->child(s)->child(c);
        return nullptr;
    }
    // Calls the click handler directly instead of sending mouse events. The ASSERT leaves only
    // this helper, so after a missing command the test itself goes on with the panel that was open
    // before.
    void Choose(const char *section, const char *title)
    {
        QTreeWidgetItem *item = Command(QString::fromUtf8(section), QString::fromUtf8(title));
        ASSERT_NE(item, nullptr) << title;
        dialog->CMDTreeClick(item);
    }
    QStringList Script() const
    {
        // Splitting an empty text would give a list with one empty line, so an empty editor is
        // turned into an empty list here.
        const QString t = dialog->ScriptMemo->toPlainText();
        return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
    }
    void Shot(const QString &name) const
    {
        const QString shots = qEnvironmentVariable("LUDEX_SHOT_DIR");
        if (!shots.isEmpty())
            dialog->grab().save(QDir(shots).filePath(
                QStringLiteral("script-editor-%1-%2.png").arg(name, GetParam() == GermanLanguage ? "de" : "en")));
    }
    // Finds the row by the title in column 0, or returns -1, which callers check before they use
    // it as an index.
    int Row(QTableWidget *grid, const QString &title) const
    {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->text() == title)
                return r;
        return -1;
    }
};

TEST_P(PrinterScriptEditorTest, CommandsOfEachPanelGoIntoTheScriptAtTheCaretLine)
{
    EXPECT_EQ(dialog->windowTitle(), store.GetText(38200));
    QTreeWidgetItem *root = dialog->CMDTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // Expected texts from the program are taken from the store and follow the language of the run,
    // while the catalogue's titles are German in both runs.
    EXPECT_EQ(root->text(0), store.GetText(38291));
    EXPECT_EQ(root->childCount(), 5);

    Choose("Etikett", "Etikettenhöhe");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::Number);
    // The panel opens with a value from the job: 1800 is the height of the plate.
    EXPECT_EQ(dialog->NumberEdit->text(), QStringLiteral("1800"));
    EXPECT_EQ(dialog->NumberLabel->text(), QStringLiteral("Etikettenhöhe:"));
    Shot(QStringLiteral("number"));
    dialog->CopyCMDToScriptMemoButtonClick();
    Choose("Etikett", "Offset X");
    // The sign takes one place and the number is padded to three digits, so -12 is written as
    // -012.
    dialog->NumberEdit->setText(QStringLiteral("-12"));
    dialog->CopyCMDToScriptMemoButtonClick();
    EXPECT_EQ(Script(), (QStringList{"FCCL--r0001800-", "FCCD--r-012---"}));
    // Too many digits: the warning, nothing inserted.
    dialog->NumberEdit->setText(QStringLiteral("12345"));
    dialog->CopyCMDToScriptMemoButtonClick();
    ASSERT_EQ(boxes.count(), 1u);
    // The message repeats the pattern NNN: the field holds three digits, and 12345 has five.
    EXPECT_EQ(boxes.last().text, store.GetText(38294).arg(QStringLiteral("NNN")));
    EXPECT_EQ(Script().size(), 2);

    Choose("Drucken", "Drucken");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::NumberComment);
    dialog->NumberEdit->setText(QStringLiteral("3"));
    dialog->CopyCMDToScriptMemoButtonClick();
    Choose("Drucken", "Druckstart");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::OptionList);
    // The second entry puts the letter S after the r, where the print command before it has the
    // number of copies.
    dialog->OptionListComboBox->setCurrentIndex(1);
    Shot(QStringLiteral("options"));
    dialog->CopyCMDToScriptMemoButtonClick();
    EXPECT_EQ(Script().mid(2), (QStringList{"FBC---r3-------", "FBC---rS-------"}));

    Choose("Felder", "Feldinhalt");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::TwoValues);
    dialog->Value1Edit->setText(QStringLiteral("2"));
    dialog->Value2Edit->setText(QStringLiteral("Muster"));
    Shot(QStringLiteral("values"));
    dialog->CopyCMDToScriptMemoButtonClick();
    EXPECT_EQ(Script().last(), QStringLiteral("BM[2]Muster"));

    Choose("Felder", "Verkettung");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::Chain);
    // The index 4 names the target field. The two buttons then append one part each, first 1; for
    // the field and then "/"; for the quoted text, which gives BM[4]=SC(1;"/";).
    dialog->ChainIndexEdit->setText(QStringLiteral("4"));
    dialog->ChainFieldEdit->setText(QStringLiteral("1"));
    dialog->ChainAddFieldButton->click();
    dialog->ChainTextEdit->setText(QStringLiteral("/"));
    dialog->ChainAddTextButton->click();
    Shot(QStringLiteral("chain"));
    dialog->CopyCMDToScriptMemoButtonClick();
    EXPECT_EQ(Script().last(), QStringLiteral("BM[4]=SC(1;\"/\";)"));
    dialog->ChainClearButton->click();
    EXPECT_TRUE(dialog->ChainEdit->text().isEmpty());

    Choose("Felder", "Zähler");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::Counter);
    const int direction = Row(dialog->CounterOptionGrid, QStringLiteral("Zählrichtung"));
    ASSERT_GE(direction, 0);
    // Opens the list of choices for one grid row. The test emits itemClicked itself, which must
    // both write the choice into that row and close the list.
    dialog->OpenOptionChooser(dialog->CounterOptionGrid, direction);
    ASSERT_TRUE(dialog->OptionChooser->isVisible());
    Shot(QStringLiteral("counter"));
    dialog->OptionChooser->itemClicked(dialog->OptionChooser->item(1));
    EXPECT_FALSE(dialog->OptionChooser->isVisible());
    dialog->CopyCMDToScriptMemoButtonClick();
    // Only the fifth value was changed; the others are those the panel opened with.
    EXPECT_EQ(Script().last(), QStringLiteral("BM[1]=CN(0;0;1;1;subtrahierend;1)"));

    Choose("Felder", "Textfeld definieren");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::FontSet);
    EXPECT_EQ(dialog->FontComboBox->count(), 2);
    const int turn = Row(dialog->FontOptionGrid, QStringLiteral("Drehung"));
    ASSERT_GE(turn, 0);
    dialog->OpenOptionChooser(dialog->FontOptionGrid, turn);
    ASSERT_TRUE(dialog->OptionChooser->isVisible());
    dialog->OptionChooser->itemClicked(dialog->OptionChooser->item(1)); // 90°
    // The grid shows the angle in degrees, but the script line below carries a 1 as its fifth
    // value, where an unturned field has 0.
    EXPECT_EQ(dialog->FontOptionGrid->item(turn, 1)->text(), QStringLiteral("90"));
    const int point = Row(dialog->FontOptionGrid, QStringLiteral("Bezugspunkt"));
    dialog->OpenOptionChooser(dialog->FontOptionGrid, point);
    ASSERT_TRUE(dialog->ReferencePointChooser->isVisible());
    Shot(QStringLiteral("fontset"));
    // The button is found by its object name, so a new name in the dialog would make this a null
    // pointer. Point 5 becomes the last value of the line.
    dialog->ReferencePointChooser->findChild<QPushButton *>(QStringLiteral("ReferencePoint5"))->click();
    EXPECT_FALSE(dialog->ReferencePointChooser->isVisible());
    dialog->FieldIndexEdit->setText(QStringLiteral("2"));
    dialog->CopyCMDToScriptMemoButtonClick();
    EXPECT_EQ(Script().last(), QStringLiteral("AM[2]1000;500;0;04;1;1;500;400;40;5"));
    // Still the one box from the number with too many digits, so none of the later panels raised a
    // warning.
    EXPECT_EQ(boxes.count(), 1u);
}

TEST_P(PrinterScriptEditorTest, OptionAndPortPanelsFromACatalogueOfOnesOwn)
{
    QDir(dir.path()).mkpath(QStringLiteral("SYSTEM"));
    QFile f(dir.filePath(QStringLiteral("SYSTEM/RV2_Script.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A small catalogue with one section and two commands. The # ends each entry of a list, and
    // the entries of 2_CMD_P_Options and 2_CMD_P_Parameter belong together by position, so Aus
    // stands for A.
    f.write("[GENERAL]\r\nNoOfSections=1\r\n[1]\r\nSection=Eigene\r\nNoOfCMD=2\r\n"
            "1_CMD_Title=Option\r\n1_CMD=AC[n]BT\r\n1_V_Title=Feld\r\n1_V_Text=3\r\n1_CMD_S_Options=a#b#c#\r\n"
            "2_CMD_Title=Ausgang\r\n2_CMD=FCMDA-rP-------\r\n2_CMD_Comment_P=Ausgang\r\n"
            "2_CMD_P_Options=Ein#Aus#\r\n2_CMD_P_Parameter=E#A#\r\n");
    // Closed before the dialog reads it, so that the buffered text is really on disk.
    f.close();
    // Hiding and showing again makes the dialog load the catalogue from the new folder.
    dialog->hide();
    dialog->ProgramFolder = dir.path();
    dialog->show();
    Choose("Eigene", "Option");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::OptionValue);
    dialog->OptionValueComboBox->setCurrentIndex(2);
    Shot(QStringLiteral("optionvalue"));
    dialog->CopyCMDToScriptMemoButtonClick();
    Choose("Eigene", "Ausgang");
    EXPECT_EQ(dialog->CurrentPanel(), ScriptPanel::Port);
    dialog->PortComboBox->setCurrentIndex(1);
    dialog->PortFunctionComboBox->setCurrentIndex(1);
    Shot(QStringLiteral("port"));
    dialog->CopyCMDToScriptMemoButtonClick();
    // In the first line the n is replaced by the preset 3 and the choice is written as its index
    // 2, not as its text c. In the second line the port at index 1 puts the A into the second
    // place after the r, and the first place stays a dash.
    EXPECT_EQ(Script(), (QStringList{"AC[3]BT=2", "FCMDA-r-A-------------"}));

    // Without a catalogue only the root is there.
    dialog->hide();
    dialog->ProgramFolder = dir.filePath(QStringLiteral("none"));
    dialog->show();
    ASSERT_EQ(dialog->CMDTree->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->CMDTree->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(dialog->DemoComboBox->currentText(), store.GetText(38290));
}

TEST_P(PrinterScriptEditorTest, CommandSetsDemosAndLineTools)
{
    dialog->PageControl->setCurrentIndex(1);
    // The entry at index 2 writes both label sizes with one click, width first.
    dialog->Ludex_SetLayout_ComboBox->setCurrentIndex(2);
    dialog->LayoutSetButton->click();
    EXPECT_EQ(Script(), (QStringList{"FCCO--r0005000-", "FCCL--r0001800-"}));
    dialog->IO_Set_ComboBox->setCurrentIndex(1);
    dialog->IOSetButton->click();
    dialog->Ludex_SetTextfield_ComboBox->setCurrentIndex(1);
    dialog->TextfieldSetButton->click();
    dialog->DemoSetButton->click();
    Shot(QStringLiteral("sets"));
    const QStringList s = Script();
    // The sets were added one after the other, each behind the lines already there, so the label
    // sizes appear a second time.
    EXPECT_EQ(s, (QStringList{"FCCO--r0005000-", "FCCL--r0001800-", "FCMDC-rs-------", "FCMDF-rP-------",
                              "AM[1]1000;500;0;04;0;1;500;400;40;1", "FCCL--r0001800-", "FCCO--r0005000-",
                              "AM[1]1500;500;0;04;0;1;500;400;40;7", "BM[1]Muster", "FBC---r1-------"}));

    // A caret on line 1: up does nothing, down swaps, delete removes; the
    // caret inside the script inserts before its line.
    dialog->ScriptMemo->setTextCursor(QTextCursor(dialog->ScriptMemo->document()->findBlockByNumber(0)));
    // Compared with the whole earlier script, because the first line has nothing above it to
    // change places with.
    dialog->MoveLine(-1);
    EXPECT_EQ(Script(), s);
    dialog->MoveLine(1);
    EXPECT_EQ(Script().mid(0, 2), (QStringList{"FCCL--r0001800-", "FCCO--r0005000-"}));
    // The caret moved along with the line, so this removes FCCO--r0005000-, now in second place,
    // and leaves nine of the ten lines.
    dialog->DeleteLine();
    EXPECT_EQ(Script().size(), 9);
    EXPECT_EQ(Script().mid(0, 2), (QStringList{"FCCL--r0001800-", "FCMDC-rs-------"}));
    dialog->IO_Set_ComboBox->setCurrentIndex(0);
    dialog->IOSetButton->click();
    // After the removal the caret is on the second line, and the new command goes in front of
    // FCMDC-rs-------.
    EXPECT_EQ(Script().mid(0, 3), (QStringList{"FCCL--r0001800-", "FBC---rS-------", "FCMDC-rs-------"}));
    dialog->ScriptMemo->setTextCursor(QTextCursor(dialog->ScriptMemo->document()->lastBlock()));
    dialog->MoveLine(1);
    EXPECT_EQ(Script().last(), QStringLiteral("FBC---r1-------"));
}

TEST_P(PrinterScriptEditorTest, ProducingFilesAndTheHexView)
{
    dialog->PageControl->setCurrentIndex(2);
    // An empty editor: an empty file.
    dialog->OutputFileRadio->setChecked(true);
    const QString empty = dir.filePath(QStringLiteral("leer.txt"));
    // Replaces the file question, which would otherwise wait for a user.
    dialog->AskSaveFileName = [&] { return empty; };
    dialog->OutputScriptButton->click();
    QFile e(empty);
    // Opening succeeds only if the file was created, so size 0 means an empty file and not a
    // missing one.
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_EQ(e.size(), 0);

    dialog->ScriptMemo->setPlainText(QStringLiteral("FCCL--r0001800-"));
    dialog->SourceTextListRadio->setChecked(true);
    dialog->KeepLayoutCheckBox->setChecked(true);
    dialog->SingleJobsCheckBox->setChecked(true);
    dialog->ControlCodeComboBox->setCurrentIndex(1);
    // A folder of its own, so that the listing below does not pick up leer.txt.
    QDir(dir.path()).mkpath(QStringLiteral("jobs"));
    dialog->AskSaveFileName = [&] { return dir.filePath(QStringLiteral("jobs/x.txt")); };
    Shot(QStringLiteral("produce"));
    dialog->OutputScriptButton->click();
    // In single-job mode the row number and an underscore are put in front of the chosen name, so
    // x.txt becomes 1_x.txt to 3_x.txt.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("jobs"))).entryList(QDir::Files, QDir::Name),
              (QStringList{"1_x.txt", "2_x.txt", "3_x.txt"}));
    QFile one(dir.filePath(QStringLiteral("jobs/3_x.txt")));
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    // Row 3 of the text list supplies the content of field 1, and a print line follows it. The
    // chosen control codes put ^ before and _ after each line, which ends in CR LF.
    EXPECT_EQ(one.readAll(), QByteArray("^FCCL--r0001800-_\r\n^BM[1]Zeile 3_\r\n^FBC---r1-------_\r\n"));
    EXPECT_EQ(boxes.count(), 0u);

    // Cancelling the file dialog ends the command.
    dialog->AskSaveFileName = [] { return QString(); };
    dialog->OutputScriptButton->click();
    EXPECT_EQ(boxes.count(), 0u);

    dialog->PageControl->setCurrentIndex(3);
    dialog->AskOpenFileName = [&] { return one.fileName(); };
    dialog->LoadFileButton->click();
    // The file has 19 + 16 + 19 = 54 bytes. At eight bytes a row that is six full rows and a
    // seventh with six bytes.
    ASSERT_EQ(dialog->HexGrid->rowCount(), 7);
    EXPECT_EQ(dialog->HexGrid->item(0, 0)->text(), QStringLiteral("5E"));
    // Columns 0 to 7 hold the bytes as hex, 5E being ^, and column 8 shows the same eight bytes as
    // text.
    EXPECT_EQ(dialog->HexGrid->item(0, 8)->text(), QStringLiteral("^FCCL--r"));
    Shot(QStringLiteral("hex"));
}

// A hex file or a demo file that is a pipe, a device or 64 GB long is
// refused at once with a message naming it; the view and the script stay.
TEST_P(PrinterScriptEditorTest, HexViewAndDemosRefusePipesDevicesAndHugeFiles)
{
    // The refusals speak the program's language.
    UseProgramLanguage(LanguagePropertyDialog(), GetParam());
    const QString system = dir.filePath(QStringLiteral("program/SYSTEM"));
    ASSERT_TRUE(QDir().mkpath(system));
    // The dialog gets a program folder of its own, so the command catalogue has to be copied there
    // next to the demo list.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUDEX_SOURCE_DIR "/data/SYSTEM/RV2_Script.ini"),
                            QDir(system).filePath(QStringLiteral("RV2_Script.ini"))));
    const auto files = MakeRefusedFiles(system, QStringLiteral("demo"), QStringLiteral("txt"));
    // Opening a pipe for reading can block until something opens it for writing, so the path is
    // given to the watchdog before the dialog can touch it.
    FifoWatchdog unblocker({files[0].Path});
    // Sections DEMO1 to DEMO3 are written in the order of files, so entry i of the demo list
    // belongs to files[i]. The first arg fills %1, and the second call fills %2 and %3 together.
    QByteArray list = "[GENERAL]\r\nNoOfDemos=3\r\n";
    for (int i = 0; i < 3; ++i)
        list += QStringLiteral("[DEMO%1]\r\ntitle=%2\r\nname=%3\r\n")
                    .arg(i + 1)
                    .arg(QLatin1String(files[std::size_t(i)].Kind), QFileInfo(files[std::size_t(i)].Path).fileName())
                    .toUtf8();
    QFile demos(QDir(system).filePath(QStringLiteral("RV2_Demo_Files.ini")));
    ASSERT_TRUE(demos.open(QIODevice::WriteOnly));
    demos.write(list);
    demos.close();
    // A new dialog in place of the one from SetUp, opened on the new folder and its three demos.
    dialog = std::make_unique<TPrinterScriptEditorDlg>(store);
    dialog->ProgramFolder = dir.filePath(QStringLiteral("program"));
    dialog->show();
    ASSERT_EQ(dialog->DemoComboBox->count(), 3);
    dialog->ScriptMemo->setPlainText(QStringLiteral("FCCL--r0001800-"));
    for (int i = 0; i < 3; ++i) {
        const auto &f = files[std::size_t(i)];
        SCOPED_TRACE(f.Kind);
        // Runs one action under a hang guard and a clock, and expects exactly one message, in
        // time, that contains the path in the platform's notation. The boxes are cleared first, so
        // that the count belongs to this action alone.
        const auto refused = [&](const std::function<void()> &act) {
            boxes.clear();
            const lx::test::HangGuard hang(f.Path.toStdString());
            QElapsedTimer clock;
            clock.start();
            act();
            EXPECT_LT(clock.elapsed(), kAtOnceMs);
            EXPECT_EQ(boxes.count(), 1u);
            // Without a message there is no last box to read.
            if (boxes.count() == 0)
                return;
            const QString message = boxes.last().text;
            EXPECT_TRUE(message.contains(QDir::toNativeSeparators(f.Path))) << message.toStdString();
        };
        refused([&] {
            dialog->DemoComboBox->setCurrentIndex(i);
            dialog->DemoSetButton->click();
        });
        // The line entered before the loop must be all there is: a refused demo neither adds to
        // the script nor empties it.
        EXPECT_EQ(Script(), QStringList{QStringLiteral("FCCL--r0001800-")});
        refused([&] {
            dialog->AskOpenFileName = [&] { return f.Path; };
            dialog->LoadFileButton->click();
        });
        EXPECT_EQ(dialog->HexGrid->rowCount(), 0);
    }
}

// Runs each test above twice. Shot names the pictures of the GermanLanguage run "de" and those of
// the run with 0 "en".
INSTANTIATE_TEST_SUITE_P(Languages, PrinterScriptEditorTest, ::testing::Values(0, GermanLanguage));

} // namespace
} // namespace lx::test
