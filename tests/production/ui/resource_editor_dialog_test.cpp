// The resource editor offscreen on a material workbook written by
// libxlsxwriter: the resources of a material, their parameter sets, a type
// switch, refused values, linking and saving read back through openpyxl.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "fa_fixture.h"
#include "production/fa_database.h"
#include "production/resource_editor_dialog.h"
#include "support/scripted_notifier.h"

namespace lx::test {
namespace {

// Gives one entry per row, with an empty string for a cell that has no item, so comparing the
// result with a list also checks the number of rows.
QStringList Column(const QTableWidget *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << (grid->item(r, col) ? grid->item(r, col)->text() : QString());
    return out;
}

QStringList Items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class ResourceEditorTest : public FaTest {
protected:
    // Held by pointer so that it is built in SetUp, after the base fixture and the language are
    // ready. The dialogs take it by reference and are locals of the tests, so they go before it
    // does.
    std::unique_ptr<TLudexFADataBase> db;
    ScriptedNotifier notifier;

    void SetUp() override
    {
        FaTest::SetUp();
        UseLanguage(1);
        db = std::make_unique<TLudexFADataBase>();
    }
    // Selects the first line that starts with the resource and then calls ResourceListClick
    // itself, since setting the current row is not a click. A linked resource is listed twice, so
    // "LA" hits row 1 above the separator and not row 4 below it; "DS" is at first found only
    // below, at row 5.
    void Click(TLudexResourceEditorDlg &d, const QString &resource)
    {
        const QStringList lines = Items(d.ResourceIDLinkedMaterialCodeListBox);
        int row = -1;
        for (int i = 0; i < lines.size() && row < 0; ++i)
            if (lines[i].startsWith(resource))
                row = i;
        // A failed ASSERT leaves only this helper, not the calling test; it keeps setCurrentRow
        // from being given -1.
        ASSERT_GE(row, 0) << resource.toStdString();
        d.ResourceIDLinkedMaterialCodeListBox->setCurrentRow(row);
        d.ResourceListClick();
    }
};

TEST_F(ResourceEditorTest, AMaterialShowsItsResourcesAndTheirSets)
{
    TLudexResourceEditorDlg d(*db);
    ASSERT_TRUE(d.Prepare());
    EXPECT_EQ(d.windowTitle(), "Ressourcen Editor");
    EXPECT_EQ(d.MaterialCodeComboBox->currentText(), "1234");
    EXPECT_EQ(d.MaterialNameEdit->text(), "Acryl");
    EXPECT_EQ(d.MaterialWidthEdit->text(), "600.00");
    EXPECT_EQ(Items(d.ResourceIDLinkedMaterialCodeListBox),
              (QStringList{"FG\tFräsen", "LA\tLaser", "-------", "FG\tFräsen", "LA\tLaser", "DS\tDruck",
                           "XX\tOhne Spalte"}));
    EXPECT_EQ(Items(d.ExistingResourceParameterListBox), (QStringList{"P01\tGravur", "\tfrei", "P07\tLaser"}));
    Click(d, "LA");
    EXPECT_EQ(d.ResParameterIDEdit->text(), "P07");
    EXPECT_EQ(d.ResTypeComboBox->currentIndex(), 3);
    EXPECT_EQ(d.CostPerUnitEdit->text(), "2.00");
    EXPECT_EQ(Column(&*d.ResParaEditGrid, 0), QStringList{"Zeit/Auftrag (min)"});
    EXPECT_EQ(Column(&*d.ResParaEditGrid, 1), QStringList{"15.00"});

    // The separator line changes nothing.
    d.ResourceIDLinkedMaterialCodeListBox->setCurrentRow(2);
    d.ResourceListClick();
    EXPECT_EQ(d.ResParameterIDEdit->text(), "P07");
    EXPECT_EQ(notifier.count(), 0u);
    EXPECT_FALSE(db->HasUnsavedChanges());
}

// The combo box alone changes neither the grid nor the database; the button rebuilds the rows,
// here from one to three, and stores the set.
TEST_F(ResourceEditorTest, ATypeSwitchTakesEffectOnlyWhenApplied)
{
    TLudexResourceEditorDlg d(*db);
    ASSERT_TRUE(d.Prepare());
    Click(d, "LA");
    d.ResTypeComboBox->setCurrentIndex(0); // "Vektorlänge"
    EXPECT_EQ(Column(&*d.ResParaEditGrid, 0), QStringList{"Zeit/Auftrag (min)"}) << "not yet applied";
    EXPECT_FALSE(db->HasUnsavedChanges());
    EXPECT_FALSE(d.Changed());

    d.SetParaButtonToResTabButton->click();
    EXPECT_EQ(notifier.count(), 0u) << (notifier.count() ? notifier.last().text.toStdString() : "");
    EXPECT_TRUE(d.Changed());
    EXPECT_EQ(Column(&*d.ResParaEditGrid, 0),
              (QStringList{"Vorschub X/Y (mm/sec)", "Vorschub Z (mm/sec)", "Tiefe Arbeitsgang (mm)"}));
    // Row 1 of the old layout becomes the first value of the new type.
    EXPECT_EQ(Column(&*d.ResParaEditGrid, 1), (QStringList{"15.00", "0.00", "0.00"}));
    // Values are carried over by row and not by meaning: the 15 minutes per order are now a speed
    // of 15.
    EXPECT_EQ(db->ResourcePara.TypeCode, "V");
    EXPECT_EQ(db->ResourcePara.Speed, 15);
}

TEST_F(ResourceEditorTest, OkWithoutChangesClosesWithoutAQuestion)
{
    TLudexResourceEditorDlg d(*db);
    ASSERT_TRUE(d.Prepare());
    Click(d, "FG");
    d.OKButton->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(notifier.count(), 0u);
}

// Each round also types a new ID, P99, so a link made before the values are checked would show up
// in LinkedParameterIds.
TEST_F(ResourceEditorTest, ABadValueLeavesTheSetAndItsLinkAsTheyWere)
{
    const QByteArray before = ReadAll(materials);
    TLudexResourceEditorDlg d(*db);
    ASSERT_TRUE(d.Prepare());
    Click(d, "LA");
    // One field is bad in each case. In the second the cost "1,5" is valid with its decimal comma,
    // so the message must name the grid row and not the cost.
    const struct {
        const char *cost;
        const char *value;
        const char *named;
    } cases[] = {{"abc", "15", "Kosten pro Einheit"}, {"1,5", "schnell", "Zeit/Auftrag (min)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        notifier.clear();
        d.ResParameterIDEdit->setText(QStringLiteral("P99"));
        d.CostPerUnitEdit->setText(QString::fromLatin1(c.cost));
        d.ResParaEditGrid->item(0, 1)->setText(QString::fromLatin1(c.value));
        d.SetParaButtonToResTabButton->click();
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains(QString::fromUtf8(c.named))) << notifier.last().text.toStdString();
        EXPECT_FALSE(db->HasUnsavedChanges());
        EXPECT_EQ(db->LinkedParameterIds, (QStringList{"FG", "P07"})) << "no link to a set never stored";
        EXPECT_EQ(db->ResourcePara.ParameterId, "P07");
        EXPECT_FALSE(d.Changed());
    }
    d.OKButton->click();
    EXPECT_EQ(ReadAll(materials), before);
}

TEST_F(ResourceEditorTest, AStoredSetAndItsLinkReadBackThroughOpenpyxl)
{
    TLudexResourceEditorDlg d(*db);
    ASSERT_TRUE(d.Prepare());
    Click(d, "LA");
    d.ResParameterIDEdit->setText(QStringLiteral("P50"));
    d.ResTypeComboBox->setCurrentIndex(4); // "Stück"
    d.CostPerUnitEdit->setText(QStringLiteral("3,5"));
    // The grid still has the layout of the old type here, because the new one takes effect with
    // the button; row 0 is then carried into the first row of the new layout.
    d.ResParaEditGrid->item(0, 1)->setText(QStringLiteral("0.75"));
    d.SetParaButtonToResTabButton->click();
    ASSERT_EQ(notifier.count(), 0u) << notifier.last().text.toStdString();
    EXPECT_EQ(Column(&*d.ResParaEditGrid, 0), QStringList{"Zeit/Stück (min)"});
    EXPECT_TRUE(Items(d.ExistingResourceParameterListBox).contains("P50\tLaser"));

    // Saved on the question of "OK".
    notifier.answer(MessageButton::Yes);
    d.OKButton->click();
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().caption, "Änderungen");
    EXPECT_FALSE(db->HasUnsavedChanges());
    // Row tuples count from 0, so r[1], r[6] and r[9] are columns B, G and J: type code, time and
    // cost, with "3,5" stored as the number 3.5. M1 holds the resource and M2 the set linked to it
    // for the material in row 2.
    EXPECT_EQ(Openpyxl(materials, "p=book['Parameter']\n"
                                  "r=[row for row in p.iter_rows(values_only=True) if row[0]=='P50'][0]\n"
                                  "print(r[1], r[6], r[9])\n"
                                  "m=book['Material']\n"
                                  "print(m['M1'].value, m['M2'].value)"),
              "S 0.75 3.5\nLA P50");
    // A sheet that has nothing to do with the edited set has to survive the save.
    EXPECT_EQ(Openpyxl(materials, "print(book['Notizen']['A1'].value)"), "bleibt");
}

TEST_F(ResourceEditorTest, AnUnlinkedResourceIsLinkedOnlyWhenConfirmed)
{
    TLudexResourceEditorDlg d(*db);
    ASSERT_TRUE(d.Prepare());
    // The answer is given before the click, because the question comes up inside it. After No the
    // list is as it was, so the second click asks about the same row.
    notifier.answer(MessageButton::No);
    Click(d, "DS");
    ASSERT_EQ(notifier.count(), 1u);
    EXPECT_EQ(notifier.last().text, "Die Ressource ist nicht zugewiesen! Ändern?");
    EXPECT_FALSE(db->HasUnsavedChanges());
    EXPECT_EQ(db->LinkedResources, (QStringList{"FG", "LA"}));

    notifier.answer(MessageButton::Yes);
    Click(d, "DS");
    EXPECT_EQ(db->LinkedResources, (QStringList{"FG", "LA", "DS"}));
    // DS has moved above the separator, which slides from row 2 to row 3.
    EXPECT_EQ(Items(d.ResourceIDLinkedMaterialCodeListBox).mid(0, 4),
              (QStringList{"FG\tFräsen", "LA\tLaser", "DS\tDruck", "-------"}));
    EXPECT_EQ(d.ResParameterIDEdit->text(), "STD");
    EXPECT_TRUE(db->HasUnsavedChanges());
}

} // namespace
} // namespace lx::test
