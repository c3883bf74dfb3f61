// The material windows on the costing workbook: choosing a code, editing a
// material's row and its usable resources, MaterialCalc.ini, and the
// production article's work steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <string>

#include "costing_fixture.h"
#include "platform/ini_file.h"
#include "production/article_dialog.h"
#include "production/material_dialog.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Reads one table row as text so a test can compare the whole row at once. A cell without an item
// becomes an empty string instead of a null dereference, and the length of the list also pins the
// number of columns.
QStringList Row(const QTableWidget *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

// The same for one column from top to bottom, so a comparison checks row count and order along
// with the texts.
QStringList Column(const QTableWidget *grid, int col)
{
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        cells << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
    return cells;
}

// Common ground for the dialog tests: a notifier that records message boxes and supplies the
// answers, and one material object that the dialogs share by pointer. Dialogs are locals of the
// tests or members of a derived fixture, so they are destroyed before the material they point to.
class MaterialWindows : public CostingTest {
protected:
    // A test that expects a question sets the reply with answer() before the click that raises it,
    // then reads the recorded boxes through count(), boxes() and last().
    ScriptedNotifier notifier;
    TMaterialParameter material;

    void SetUp() override
    {
        // The base fixture has to run first, because the lines below write into ResourceDir().
        CostingTest::SetUp();
        // Expected texts such as "200.00" use a decimal point; fixing the default locale keeps
        // them independent of the regional settings of the machine. The default is process wide.
        QLocale::setDefault(QLocale::c());
        IniFile mc(QDir(ResourceDir()).filePath(QStringLiteral("PL10.mc")));
        // PL10 gets two usable resources, FG and DS. The count must agree with the numbered
        // UseableRes entries, and an entry is the resource id, a #, then key:value pairs closed by
        // semicolons. FG's VXY is 77 while the resource sheet's default is 50, so a test can tell
        // a stored value from a default.
        mc.WriteInteger(QStringLiteral("Resource"), QStringLiteral("NoOfUseableRes"), 2);
        mc.WriteString(QStringLiteral("Resource"), QStringLiteral("UseableRes0"),
                       QStringLiteral("FG#ResTyp:XYZ;ResBearb:B;VXY:77;ResZeitEinheit:2;KEinheit:3;"));
        mc.WriteString(QStringLiteral("Resource"), QStringLiteral("UseableRes1"),
                       QStringLiteral("DS#ResTyp:XYZ;ResBearb:S;VXY:20;"));
    }
    // Finds the slot of a resource among the 40 of the material. The same index is the row in
    // ResourceCheckList, which the tests rely on. It returns -1 for an unknown id, which must not
    // be passed on to item(), since that would give a null pointer. The tests call it after
    // Prepare.
    int ResourceRow(const QString &id) const
    {
        for (int i = 0; i < 40; ++i)
            if (material.GetResource(i).ResourceId == id)
                return i;
        return -1;
    }
};

// A missing workbook used to give a box with OK and Cancel that both did
// the same.
TEST_F(MaterialWindows, MissingWorkbookIsOneMessageWithOkAndNothingShows)
{
    // The workbook goes before either dialog runs, so both meet the missing file on their own
    // Execute.
    QFile::remove(list);
    TCalcSettingsDlg settings;
    settings.Material = &material;
    TCalcMaterialDataDlg data;
    data.Material = &material;
    EXPECT_FALSE(settings.Execute());
    EXPECT_FALSE(data.Execute());
    // One box per Execute, two in total; a second message from either dialog would raise the
    // count. It is an ASSERT because the loop below would prove nothing on an empty list.
    ASSERT_EQ(notifier.count(), 2u);
    for (const MessageBoxRequest &box : notifier.boxes()) {
        EXPECT_EQ(box.buttons, MessageButtons(MessageButton::Ok));
        EXPECT_EQ(box.caption, "Fehler");
        EXPECT_TRUE(box.text.contains(QStringLiteral("Ludex Materialliste V2.xlsx")));
    }
}

// An unknown code must fall back to 1000 in the dialog and in the shared material alike, without
// leaving values of the material that was loaded before.
TEST_F(MaterialWindows, SettingsChooseACodeAndUnknownCodesBecome1000)
{
    TCalcSettingsDlg dlg;
    dlg.Material = &material;
    material.MaterialCode = QStringLiteral("PL10"); // the last use's material
    // Loads PL10 with its width of 200 into the shared object. The empty width field further down
    // then shows that Prepare cleared these old values rather than displaying them under the new
    // code.
    ASSERT_TRUE(material.LoadMaterial());
    dlg.MaterialCode = QStringLiteral("gibtsnicht");
    ASSERT_TRUE(dlg.Prepare());
    EXPECT_EQ(dlg.MaterialCode, "1000");
    EXPECT_EQ(material.MaterialCode, "1000");
    EXPECT_TRUE(dlg.MCMaterialWidthEdit->text().isEmpty());
    EXPECT_EQ(dlg.MaterialListBox->count(), 6);
    EXPECT_EQ(dlg.MaterialListBox->item(1)->text(), "PL10 - Platte weiß");
    EXPECT_TRUE(dlg.EditMaterialCodeButton->isHidden()); // mode 2
    // Changing the current row is enough: the dialog reacts to the selection itself, taking over
    // the code and filling the fields, so no handler is called here.
    dlg.MaterialListBox->setCurrentRow(1);
    EXPECT_EQ(dlg.MaterialCode, "PL10");
    EXPECT_EQ(dlg.MCMaterialWidthEdit->text(), "200.00");
    EXPECT_EQ(dlg.MCMaterialLengthEdit->text(), "300.00");
    EXPECT_EQ(dlg.MCMaterialDepthsEdit->text(), "3.00");
    EXPECT_EQ(dlg.MCColorEdit->text(), "weiß");
    // The same dialog is prepared a second time in mode 1, which brings the edit button back. The
    // test asks isHidden() and not isVisible(), because children of a window that was not shown
    // are not visible in either mode.
    dlg.Mode = 1;
    dlg.MaterialCode = QStringLiteral("RL01");
    ASSERT_TRUE(dlg.Prepare());
    EXPECT_FALSE(dlg.EditMaterialCodeButton->isHidden());
    // A known code is kept and its row selected: RL01 sits at index 3 of the list, two below PL10.
    EXPECT_EQ(dlg.MaterialListBox->currentRow(), 3);
}

// Dashes typed as the length are a value of their own, meaning that there is no length. They have
// to survive the way through the save and a fresh Prepare in the other dialog.
TEST_F(MaterialWindows, MaterialWithoutLengthShowsDashesAfterItWasSavedSo)
{
    TCalcMaterialDataDlg data;
    data.Material = &material;
    data.MaterialCode = QStringLiteral("AL01");
    ASSERT_TRUE(data.Prepare());
    data.MCMaterialLengthEdit->setText(QStringLiteral("---"));
    notifier.answer(MessageButton::Ok); // saved
    data.SaveMaterialButtonClick();
    // A second dialog prepares AL01 again, so the dashes are checked outside the window in which
    // they were typed. The width of 87.65 shows that the neighbouring field was not disturbed.
    TCalcSettingsDlg settings;
    settings.Material = &material;
    settings.MaterialCode = QStringLiteral("AL01");
    ASSERT_TRUE(settings.Prepare());
    EXPECT_EQ(settings.MCMaterialLengthEdit->text(), "---");
    EXPECT_EQ(settings.MCMaterialWidthEdit->text(), "87.65");
}

// Ticks and grid edits act on the material in memory straight away; there is no save in this test.
// The path followed is untick, tick again, edit a value, reset to the defaults.
TEST_F(MaterialWindows, ResourceTicksChangeTheUsableLinesAtOnce)
{
    TCalcMaterialDataDlg dlg;
    dlg.Material = &material;
    dlg.MaterialCode = QStringLiteral("PL10");
    ASSERT_TRUE(dlg.Prepare());
    // The list has a fixed 40 rows, one per resource slot. Slots without a resource keep their row
    // and read " - ", which is what keeps list rows and slot indexes equal.
    ASSERT_EQ(dlg.ResourceCheckList->count(), 40);
    EXPECT_EQ(dlg.ResourceCheckList->item(39)->text(), " - ");
    const int fg = ResourceRow(QStringLiteral("FG"));
    EXPECT_EQ(dlg.ResourceCheckList->item(fg)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg.ResourceCheckList->item(ResourceRow(QStringLiteral("LX")))->checkState(), Qt::Unchecked);

    // Selecting a row fills the two parameter grids from the usable line written in SetUp:
    // ResZeitEinheit:2 becomes "2" with "pro Auftrag", and ResBearb:B becomes "B" with its long
    // description.
    dlg.ResourceCheckList->setCurrentRow(fg);
    ASSERT_FALSE(dlg.ResVARParaGrid->isHidden());
    EXPECT_EQ(Row(dlg.ResVARParaGrid, 1), (QStringList{"Einheit Zeit:", "2", "pro Auftrag"}));
    EXPECT_EQ(Row(dlg.ResFIXParaGrid, 1), (QStringList{"Art:", "B", "Beschriftung/Druck/Gravur etc."}));

    // Unticking removes the resource from the usable ones through the item's change alone, hence
    // -1 from the lookup, and marks the dialog as changed.
    dlg.ResourceCheckList->item(fg)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(material.IndexOfUsableResource(QStringLiteral("FG")), -1);
    EXPECT_TRUE(dlg.Changed);
    dlg.ResourceCheckList->item(fg)->setCheckState(Qt::Checked);
    // The defaults of the resource sheet, not the values unticked.
    EXPECT_EQ(material.GetUsableResourceEntry(QStringLiteral("FG")),
              QStringLiteral("FG#") + material.ResourceParams(QStringLiteral("FG")));
    // Row 0 shows 50, the default from the sheet. The 77 from PL10.mc went away with the untick
    // and does not return.
    EXPECT_EQ(Row(dlg.ResVARParaGrid, 0), (QStringList{"Vorschub (XY):", "50", ""}));

    // An edited value goes into the line.
    dlg.ResVARParaGrid->item(0, 1)->setText(QStringLiteral("66"));
    EXPECT_EQ(material.GetResourceParameter(QStringLiteral("FG"), QStringLiteral("VXY")), "66");
    // The reset replaces the edited 66 by the sheet's 50 in the material itself, not just in the
    // grid.
    dlg.SetSelectedResToDefaultButtonClick();
    EXPECT_EQ(material.GetResourceParameter(QStringLiteral("FG"), QStringLiteral("VXY")), "50");
}

// Saves the same edit twice, once refused and once confirmed, so the first half proves that "No"
// writes nothing and the second that "Yes" writes the edited cells.
TEST_F(MaterialWindows, SavingAsksBeforeOverwritingAndTheRowReadsBack)
{
    TCalcMaterialDataDlg dlg;
    dlg.Material = &material;
    dlg.MaterialCode = QStringLiteral("PL10");
    ASSERT_TRUE(dlg.Prepare());
    dlg.MCMaterialWidthEdit->setText(QStringLiteral("210.5"));
    dlg.MCColorEdit->setText(QStringLiteral("rot"));
    // The workbook is compared byte for byte, so even a rewrite with the same cell values would be
    // noticed.
    const QByteArray before = ReadAll(list);
    notifier.answer(MessageButton::No);
    dlg.SaveMaterialButtonClick();
    EXPECT_EQ(ReadAll(list), before);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, "Sollen die aktuellen Materialparameter PL10 überschrieben werden?");

    notifier.answer(MessageButton::Yes);
    // The edits are still in the fields after the refusal, so a second click saves them. The last
    // box is now the confirmation, which comes after the question.
    dlg.SaveMaterialButtonClick();
    EXPECT_EQ(notifier.last().text, "Die Parameter wurden gespeichert.");
    // The result is read back with openpyxl instead of the program's own reader, so a mistake
    // shared by writer and reader cannot hide. PL10 is in row 3, with the width in D and the
    // colour in C.
    EXPECT_EQ(Openpyxl(list, QStringLiteral("s=book.worksheets[0]\nprint(s['D3'].value, s['C3'].value)")),
              "210.5 rot");
    // The list entry carries the colour and has to be renewed by the save: "Platte weiß" becomes
    // "Platte rot" without another Prepare.
    EXPECT_EQ(dlg.MaterialListBox->item(1)->text(), "PL10 - Platte rot");
}

// A number that did not parse kept its old value while the rest was saved.
TEST_F(MaterialWindows, BadNumberIsNamedAndNothingIsSaved)
{
    TCalcMaterialDataDlg dlg;
    dlg.Material = &material;
    dlg.MaterialCode = QStringLiteral("PL10");
    ASSERT_TRUE(dlg.Prepare());
    // A valid change is paired with a price that is no number. If the save took fields over one at
    // a time, the new colour would give it away.
    dlg.MCColorEdit->setText(QStringLiteral("rot"));
    dlg.MCCostPerUnitEdit->setText(QStringLiteral("teuer"));
    const QByteArray before = ReadAll(list);
    // A material is stored in two places, its workbook row and its .mc file, so both are captured
    // before the attempt.
    const QByteArray mc = ReadAll(material.McFileName());
    // "Yes" is ready in case a question comes, so a refusal on the user's part cannot be the
    // reason that the files stay as they were.
    notifier.answer(MessageButton::Yes);
    dlg.SaveMaterialButtonClick();
    EXPECT_EQ(ReadAll(list), before);
    EXPECT_EQ(ReadAll(material.McFileName()), mc);
    EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("Preis"))) << notifier.last().text.toStdString();
    // The object in memory must keep its old colour as well, or a later save would write half of
    // the rejected input.
    EXPECT_EQ(material.Colour, "weiß");
}

// Leaving a material with changed resources asks first, and on "Yes" the save must go to the
// material being left, not to the one being entered.
TEST_F(MaterialWindows, SwitchingMaterialWithChangesAsks)
{
    TCalcMaterialDataDlg dlg;
    dlg.Material = &material;
    dlg.MaterialCode = QStringLiteral("PL10");
    ASSERT_TRUE(dlg.Prepare());
    dlg.ResourceCheckList->item(ResourceRow(QStringLiteral("LX")))->setCheckState(Qt::Checked);
    notifier.answer(MessageButton::Yes);
    // Row 0 is AL01. The selection change itself raises the question, while the text still names
    // PL10.
    dlg.MaterialListBox->setCurrentRow(0);
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.boxes()[0].text, "Die Ressourcen des Materials PL10 wurden geändert - speichern?");
    EXPECT_EQ(dlg.MaterialCode, "AL01");
    EXPECT_FALSE(dlg.Changed);
    IniFile mc(QDir(ResourceDir()).filePath(QStringLiteral("PL10.mc")));
    // Two resources from SetUp plus the newly ticked LX make three, read from the file on disk.
    EXPECT_EQ(mc.ReadInteger(QStringLiteral("Resource"), QStringLiteral("NoOfUseableRes"), 0), 3);
    dlg.MaterialListBox->setCurrentRow(1); // nothing changed: no question
    EXPECT_EQ(notifier.count(), 1u);
}

// A section without keys is still a material: it is listed and shows defaults, and saving under a
// new name creates a section of that name.
TEST_F(MaterialWindows, MaterialEditorShowsDefaultsOfAKeylessSectionAndSaves)
{
    // Sends MaterialCalc.ini into the test's temporary folder. The override is global, so the test
    // clears it again at its end.
    SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
    QDir().mkpath(UserConfigDir());
    {
        IniFile ini(MaterialCalcPath());
        ini.WriteString(QStringLiteral("Kleber"), QStringLiteral("Tesa"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Alu"), QStringLiteral("Kleber"), QStringLiteral("Tesa"));
        // Writing a key and deleting it again leaves the section header "Leer" behind with nothing
        // under it.
        ini.WriteString(QStringLiteral("Leer"), QStringLiteral("x"), QString());
        ini.DeleteKey(QStringLiteral("Leer"), QStringLiteral("x"));
    }
    TMaterialCodeEditorDlg dlg;
    dlg.FillMaterialSections();
    // The file has three sections, but Kleber holds the list of glues and is not offered as a
    // material; Alu and Leer remain.
    EXPECT_EQ(dlg.MaterialResComboBox->count(), 2);
    EXPECT_EQ(dlg.KleberComboBox->currentText(), "Tesa");
    dlg.MaterialResComboBox->setCurrentIndex(1);
    // Qt emits activated just for a choice made by the user, so after setCurrentIndex the test
    // calls the select handler itself.
    dlg.MaterialResComboBoxSelect();
    QStringList shown;
    for (QLineEdit *e : dlg.ValueEdits)
        shown << e->text();
    // These values cannot come from the file, as Leer has no keys. They are written with a decimal
    // comma, unlike the numbers in the material dialogs.
    EXPECT_EQ(shown, (QStringList{"10", "5", "3", "1", "3", "0,4", "2,0", "29,00", "120,00", "10,00", "0,50"}));
    EXPECT_EQ(dlg.KleberComboBox->currentText(), "Kein");
    // Typing into the combo box gives a name that has no section yet, and the save then stores the
    // fields under it.
    dlg.MaterialResComboBox->setEditText(QStringLiteral("Neu"));
    dlg.ValueEdits[0]->setText(QStringLiteral("11,5"));
    dlg.SaveMaterialButtonClick();
    // Opens the file anew, so the check sees what was stored on disk and not the state of the
    // editor.
    const IniFile ini(MaterialCalcPath());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Neu"), QStringLiteral("GeschwXY"), QString()), "11,5");
    EXPECT_EQ(ini.ReadString(QStringLiteral("Neu"), QStringLiteral("Name"), QString()), "Neu");
    EXPECT_EQ(dlg.MaterialResComboBox->currentText(), "Neu");
    SetUserConfigDirOverride(QString());
}

// The glue and the kind of work go into MaterialCalc.ini in the file's own
// words, whatever language the editor shows; a language switch keeps the
// glue chosen and only changes how it reads.
TEST_F(MaterialWindows, MaterialEditorKeepsTheGlueThroughALanguageSwitchAndStoresTheFilesWords)
{
    SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
    QDir().mkpath(UserConfigDir());
    {
        IniFile ini(MaterialCalcPath());
        ini.WriteString(QStringLiteral("Kleber"), QStringLiteral("Tesa"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Alu"), QStringLiteral("GeschwXY"), QStringLiteral("12,5"));
    }
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    // Starts in German, where the displayed "Kein" happens to equal the stored word. The cases
    // below move to languages in which display and file may differ.
    UseLanguage(1);
    store.ApplyLanguage();
    TMaterialCodeEditorDlg dlg;
    dlg.FillMaterialSections();
    ASSERT_EQ(dlg.MaterialResComboBox->currentText(), "Alu");
    ASSERT_EQ(dlg.KleberComboBox->currentIndex(), 0) << "no glue";
    EXPECT_EQ(dlg.KleberComboBox->currentText(), "Kein");
    // Glue index 0 is no glue and index 1 is Tesa. Both are taken through language changes: in the
    // third case, for example, Tesa is picked while language 5 is still shown, then the editor
    // switches to 0, and "Tesa" must be stored.
    const struct {
        int language;
        int glue;
        const char *stored;
    } cases[] = {{0, 0, "Kein"}, {5, 0, "Kein"}, {0, 1, "Tesa"}, {6, 1, "Tesa"}, {1, 0, "Kein"}};
    for (const auto &c : cases) {
        const std::string name = "language " + std::to_string(c.language) + " glue " + std::to_string(c.glue);
        // The glue is chosen before the switch on purpose, so that the language change has a
        // selection to preserve.
        dlg.KleberComboBox->setCurrentIndex(c.glue);
        UseLanguage(c.language);
        store.ApplyLanguage();
        EXPECT_EQ(dlg.KleberComboBox->currentIndex(), c.glue) << name;
        // The entry for no glue is a translated text and has to follow the language, while its
        // index stays the same.
        EXPECT_EQ(dlg.KleberComboBox->itemText(0), store.GetText(88913)) << name;
        dlg.SaveMaterialButtonClick();
        {
            const IniFile ini(MaterialCalcPath());
            EXPECT_EQ(ini.ReadString(QStringLiteral("Alu"), QStringLiteral("Kleber"), QString()), c.stored) << name;
            EXPECT_EQ(ini.ReadString(QStringLiteral("Alu"), QStringLiteral("Bearbeitung"), QString()),
                      "Gravur (konventionell)")
                << name;
        }
        // Read back in this language: the same glue.
        dlg.KleberComboBox->setCurrentIndex(-1);
        // The selection was set to -1 just before, so the right index can come back only by
        // reading the file's word and matching it to the entry in the current language.
        dlg.MaterialResComboBoxSelect();
        EXPECT_EQ(dlg.KleberComboBox->currentIndex(), c.glue) << name;
    }
    // Language and config folder are global state; both are put back for the tests that follow.
    ForgetLanguage();
    SetUserConfigDirOverride(QString());
}

// Adds the article window, prepared with article A7 version 01 on PL10 and FG. As a member of the
// derived class it is destroyed before the material in the base class.
class ArticleWindow : public MaterialWindows {
protected:
    TProductionArticleEditDlg dlg;
    void SetUp() override
    {
        MaterialWindows::SetUp();
        dlg.Material = &material;
        dlg.Article.ResourceId = QStringLiteral("FG");
        dlg.Article.ArticleNo = QStringLiteral("A7");
        dlg.Article.ArticleVersion = QStringLiteral("01");
        dlg.Article.MaterialCode = QStringLiteral("PL10");
        dlg.Article.MaterialDescription = QStringLiteral("Platte weiß");
        dlg.Article.ResourceName = QStringLiteral("Gravur");
        // Prepare has to come after the article fields are set, since it selects the material row
        // from MaterialCode and fills the grids.
        dlg.Prepare();
    }
};

// The resource grid depends on the material: a material limits it to its usable resources unless
// the check box is ticked, and no material means that there is nothing to limit by.
TEST_F(ArticleWindow, NoMaterialListsAllResourcesAMaterialItsUsableOnes)
{
    EXPECT_EQ(dlg.MaterialGrid->currentRow(), 2); // PL10 after "Kein Material" and AL01
    EXPECT_EQ(Column(dlg.ResourceGrid, 0), (QStringList{"FG", "DS"}));
    dlg.ShowAllResCheckBox->setChecked(true);
    // setChecked does not emit clicked, so the handler is called directly.
    dlg.ShowAllResCheckBoxClick();
    EXPECT_EQ(dlg.ResourceGrid->rowCount(), 40);
    dlg.ShowAllResCheckBox->setChecked(false);
    // The box is off again, yet choosing "Kein Material" lists all 40 resources. The code becomes
    // empty while the name reads "ohne Material".
    dlg.MaterialGrid->setCurrentCell(0, 0);
    EXPECT_EQ(Row(dlg.MaterialGrid, 0), (QStringList{"", "Kein Material"}));
    EXPECT_EQ(dlg.ResourceGrid->rowCount(), 40);
    EXPECT_EQ(dlg.SelectedMaterialCode, "");
    EXPECT_EQ(dlg.SelectedMaterialName, "ohne Material");
}

// The article itself occupies row 0 of the step grid, so Worksteps[i] is shown in row i + 1. It
// cannot be moved past or deleted.
TEST_F(ArticleWindow, StepsAreCreatedChangedMovedAndDeletedButNotTheArticleRow)
{
    dlg.MaterialGrid->setCurrentCell(0, 0); // no material
    dlg.ResourceGrid->setCurrentCell(2, 0); // LX
    dlg.WSHintForProductionEdit->setText(QStringLiteral("zuerst"));
    EXPECT_EQ(dlg.WSEditMaterialCodeLabel->text(), "LX A7 - 01");
    dlg.CreateNewWSButtonClick();
    // A step is one line of six fields: material code, resource, material name, resource name,
    // hint and version. Without a material the first field is empty and the line begins with #.
    EXPECT_EQ(dlg.Article.Worksteps, (QStringList{"#LX#ohne Material#Laser#zuerst#01"}));
    EXPECT_TRUE(dlg.WSHintForProductionEdit->text().isEmpty());
    dlg.MaterialGrid->setCurrentCell(1, 0); // AL01: no usable resources listed
    // AL01 has no usable resources of its own, so the box must be ticked before DS can be picked.
    dlg.ShowAllResCheckBox->setChecked(true);
    dlg.ShowAllResCheckBoxClick();
    dlg.ResourceGrid->setCurrentCell(1, 0); // DS
    dlg.CreateNewWSButtonClick();
    ASSERT_EQ(dlg.WorkstepsGrid->rowCount(), 3);
    EXPECT_EQ(Column(dlg.WorkstepsGrid, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Row(dlg.WorkstepsGrid, 2)[1], "DS A7 - 01 AL01");
    EXPECT_EQ(dlg.WorkstepsGrid->item(0, 1)->background().color(), QColor(192, 192, 192));

    // Row 2 is the DS step, Worksteps[1]. Moving it up swaps it with the LX step, and the
    // selection follows it to row 1.
    dlg.WorkstepsGrid->setCurrentCell(2, 0);
    dlg.MoveWSButtonClick(-1);
    EXPECT_TRUE(dlg.Article.Worksteps[0].startsWith(QStringLiteral("AL01#DS#")));
    EXPECT_EQ(dlg.WorkstepsGrid->currentRow(), 1);
    dlg.MoveWSButtonClick(-1); // not above the article
    EXPECT_TRUE(dlg.Article.Worksteps[0].startsWith(QStringLiteral("AL01#DS#")));

    dlg.WSHintForProductionEdit->setText(QStringLiteral("neu"));
    // Rewrites the selected step in place: the hint becomes "neu" while its position, material and
    // resource stay.
    dlg.ChangeWSButtonClick();
    EXPECT_EQ(dlg.Article.Worksteps[0], "AL01#DS#Alu silber#Durchbruch#neu#01");

    // Deleting with the article's row selected must leave both steps alone.
    dlg.WorkstepsGrid->setCurrentCell(0, 0);
    dlg.DeleteSelectedWSButtonClick();
    EXPECT_EQ(dlg.Article.Worksteps.size(), 2);
    // Row 1 is the DS step after the move, so LX remains as the one step and the selection falls
    // back to the article's row.
    dlg.WorkstepsGrid->setCurrentCell(1, 0);
    dlg.DeleteSelectedWSButtonClick();
    EXPECT_EQ(dlg.Article.Worksteps, (QStringList{"#LX#ohne Material#Laser#zuerst#01"}));
    EXPECT_EQ(dlg.WorkstepsGrid->currentRow(), 0);
}

// The order form reads the same six-field step lines from the job and lays them out for display.
TEST_F(MaterialWindows, OrderFormListsStepsAndShowsAClickedOne)
{
    TOrderFormDlg form;
    form.Material = &material;
    form.Job().JobWorksteps = {QStringLiteral("PL10#DS#Platte weiß#Durchbruch#x#02")};
    form.Job().ArticleNo = QStringLiteral("A9");
    form.Prepare();
    EXPECT_EQ(form.MaterialCode, "1000");
    EXPECT_EQ(form.MaterialCodeComboBox->count(), 6);
    // The form's code falls back to 1000, yet the combo box offers its six materials with none
    // selected.
    EXPECT_EQ(form.MaterialCodeComboBox->currentIndex(), -1);
    EXPECT_EQ(form.ProductionIDArticleNoEdit->text(), "A9");
    // Numbering starts at 2 for the first step, as in the article window. The version 02 comes
    // from the end of the step line, and the material code is appended with an M in front.
    EXPECT_EQ(Row(form.WSStringGrid, 0), (QStringList{"2", "DS Platte weiß - 02 MPL10", "Durchbruch / Platte weiß", "x"}));
    form.WorkStepDlg->ShowStep(2, form.Job().JobWorksteps[0]);
    EXPECT_EQ(form.WorkStepDlg->Fields[0]->text(), "2");
    EXPECT_EQ(form.WorkStepDlg->Fields[1]->text(), "PL10 - Platte weiß");
    EXPECT_EQ(form.WorkStepDlg->Fields[2]->text(), "---");
    EXPECT_TRUE(form.WorkStepDlg->OpenFileButton->isHidden());
}

} // namespace
} // namespace lx::test

namespace lx::test {
namespace {

// Pictures of the windows as a user sees them, German and English, into
// LUDEX_SHOT_DIR when it is set.
TEST_F(MaterialWindows, Screenshots)
{
    // Without the variable the test is skipped, so an ordinary run writes no pictures.
    const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "LUDEX_SHOT_DIR not set";
    SetUserConfigDirOverride(root.filePath(QStringLiteral("config")));
    QDir().mkpath(UserConfigDir());
    {
        IniFile ini(MaterialCalcPath());
        ini.WriteString(QStringLiteral("Alu"), QStringLiteral("GeschwXY"), QStringLiteral("12,5"));
        ini.WriteString(QStringLiteral("Kleber"), QStringLiteral("Tesa"), QStringLiteral("1"));
    }
    // German first, then English. The windows are built inside the loop, after the language has
    // been applied, so they start with its texts.
    for (int language : {1, 0}) {
        UseLanguage(language);
        LanguagePropertyDialog().ApplyLanguage();
        const QString suffix = language == 1 ? QStringLiteral("de") : QStringLiteral("en");
        // Shows a window just long enough to picture it and saves it by name and language, for
        // example calc_settings_de.png. The target folder must already exist, because saving a
        // picture does not create it.
        auto shot = [&](QWidget &w, const char *name) {
            w.show();
            // Lets pending layout and paint events run before the grab.
            QApplication::processEvents();
            w.grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, QLatin1String(name), suffix));
            w.hide();
        };
        TCalcSettingsDlg settings;
        settings.Material = &material;
        settings.Mode = 1;
        settings.MaterialCode = QStringLiteral("PL10");
        ASSERT_TRUE(settings.Prepare());
        shot(settings, "calc_settings");
        TCalcMaterialDataDlg data;
        data.Material = &material;
        data.MaterialCode = QStringLiteral("PL10");
        ASSERT_TRUE(data.Prepare());
        data.ResourceCheckList->setCurrentRow(0);
        shot(data, "material_data");
        TMaterialCodeEditorDlg editor;
        shot(editor, "material_editor");
        TProductionArticleEditDlg article;
        article.Material = &material;
        article.Article.ResourceId = QStringLiteral("FG");
        article.Article.ArticleNo = QStringLiteral("A7");
        article.Article.ArticleVersion = QStringLiteral("01");
        article.Article.MaterialCode = QStringLiteral("PL10");
        article.Article.MaterialDescription = QStringLiteral("Platte weiß");
        article.Article.ResourceName = QStringLiteral("Gravur");
        article.Article.Worksteps = {QStringLiteral("#LX#ohne Material#Laser#vorsichtig#01")};
        article.Prepare();
        shot(article, "article_edit");
        TOrderFormDlg order;
        order.Material = &material;
        // The order form gets the steps of the article window, so both pictures show the same
        // work.
        order.Job().JobWorksteps = article.Article.Worksteps;
        order.Prepare();
        shot(order, "order_form");
        order.WorkStepDlg->ShowStep(2, article.Article.Worksteps[0]);
        shot(*order.WorkStepDlg, "work_step");
    }
    SetUserConfigDirOverride(QString());
}

} // namespace
} // namespace lx::test
