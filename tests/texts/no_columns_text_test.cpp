// A variable text without columns is named with the no-columns text of the
// language it was made in. In any other language it still has no columns:
// it is a valid list, a header click replaces it, the column window shows
// it in the language in force and writing it clears the lines.
#include "texts_test_support.h"

#include "i18n/language_table.h"
#include "i18n/language_text_store.h"
#include "settings/program_texts.h"
#include "texts/column_assignment.h"
#include "texts/column_list.h"
#include "texts/variable_text_fill.h"

using namespace lx;

namespace {

class NoColumnsTextTest : public lx::test::TextsTest {
protected:
    void TearDown() override
    {
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        store.PlainOptions().programFolder.clear();
        store.PlainOptions().languageIndex = EnglishLanguage;
        store.OpenLanguageFiles();
        lx::test::TextsTest::TearDown();
    }
    static QString NoColumnsIn(int language)
    {
        lx::test::UseProgramLanguage(LanguagePropertyDialog(), language);
        return NoColumnsText();
    }
};

TEST_F(NoColumnsTextTest, AVariableTextMadeInAnotherLanguageHasNoColumns)
{
    lx::test::FillTextLists({{"a", "b", "c"}});
    for (int made = 0; made < LanguageCount; ++made) {
        const QString name = NoColumnsIn(made);
        ASSERT_FALSE(name.isEmpty());
        for (int now = 0; now < LanguageCount; ++now) {
            SCOPED_TRACE(std::string(Languages[std::size_t(made)].fileName) + " read in "
                         + Languages[std::size_t(now)].fileName);
            const QString shown = NoColumnsIn(now);
            EXPECT_TRUE(IsValidColumnList(name, true));
            EXPECT_FALSE(IsValidColumnList(name, false));

            TBMObject o;
            o.Kind = ObjectKind::DataHeader;
            o.TextFlags.Include(0);
            o.Name = name;
            AddColumnToVariableText(&o, 2);
            EXPECT_EQ(o.Name, "2");

            TLayoutOrderLogic logic;
            logic.Settings.Columns = name;
            TLayoutOrderForm form = logic.Prepare(QStringLiteral("\t"));
            EXPECT_EQ(form.UseCols, shown);
            logic.AddColumnName(form);
            EXPECT_EQ(form.UseCols, "@" + TextList().Cell(1, 0));

            auto header = std::make_unique<TBMObject>();
            header->Kind = ObjectKind::DataHeader;
            header->Marked = true;
            header->TextFlags.Include(0);
            header->Lines = {QStringLiteral("old")};
            TBMObject &written = *header;
            job.AddObject(std::move(header));
            TColumnSettings s;
            s.Columns = name;
            EXPECT_EQ(WriteColumnSettingsToSelection(job, s), 1);
            EXPECT_TRUE(written.Lines.isEmpty());
            job.DeleteObject(job.Count() - 1);
        }
    }
    // A list of columns is no no-columns text in any language.
    for (const char *list : {"1,2", "@Name", "", "<>"})
        EXPECT_FALSE(IsNoColumnsText(QString::fromLatin1(list))) << list;
}

} // namespace
