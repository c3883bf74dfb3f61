// A language switch changes texts, never values: the boxes of the main
// window that show a value in words show the same value after switching
// the language through the configuration's language window and back.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>
#include <string>

#include "i18n/language_dialog.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "platform/message_texts.h"
#include "settings/configuration_dialog.h"
#include "settings/program_option.h"
#include "shell_fixture.h"

namespace lx::test {
namespace {

class LanguageValues : public LaunchedShellTest {
protected:
    // Options, Configuration, the language node, its window: the language
    // chosen (-1: the one the program started in) and OK, then the
    // configuration closed with OK.
    void SwitchLanguage(int language)
    {
        bool chosen = false;
        OnModal<TPrgConfigDialog>([&](TPrgConfigDialog *config) {
            OnModal<LanguageDialog>([&](LanguageDialog *d) {
                d->LanguageButtons()[std::size_t(language < 0 ? startLanguage : language)]->click();
                chosen = true;
                d->OKButton->click();
            });
            config->TreeView->setCurrentItem(config->NodeAt(config->MachineCount() + 8));
            config->PropertyButton->click();
            config->OKButton->click();
        });
        form->RunCommand(QStringLiteral("Configuration"));
        ASSERT_TRUE(chosen);
        QCoreApplication::processEvents();
    }

    int startLanguage = 0;
    void SetUp() override
    {
        LaunchedShellTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        startLanguage = LanguagePropertyDialog().Options().LanguageIndex();
    }

};

template <class W> W *Part(TForm1 &form, const char *name)
{
    return qobject_cast<W *>(form.Component(QLatin1String(name)));
}

// A box of the main window that shows a value in words: how a user sets
// it, the value it holds and the words it shows.
struct ValueBox {
    const char *what;
    int values;
    std::function<void(TForm1 &, int)> set;
    std::function<int(TForm1 &)> value;
    std::function<QString(TForm1 &)> shown;
};

TEST_F(LanguageValues, EveryValueShownInWordsKeepsItsMeaningAcrossSwitches)
{
    const auto label = [](const char *name) {
        return [name](TForm1 &t) {
            auto *l = Part<QLabel>(t, name);
            return l ? l->text() : QStringLiteral("(missing)");
        };
    };
    const auto combo = [](const char *name) {
        return [name](TForm1 &t) {
            auto *c = Part<QComboBox>(t, name);
            return c ? c->currentText() : QStringLiteral("(missing)");
        };
    };
    const auto comboIndex = [](const char *name) {
        return [name](TForm1 &t) {
            auto *c = Part<QComboBox>(t, name);
            return c ? c->currentIndex() : -2;
        };
    };
    const ValueBox boxes[] = {
        // The plate bar's "Matrix": yes or no.
        {"plate bar Matrix", 2,
         [](TForm1 &t, int v) {
             CurrentJob->Plate().EngraveParams.MatrixFlag = std::uint8_t(v);
             t.UpdateFileInfo();
         },
         [](TForm1 &t) {
             const QString text = Part<QLabel>(t, "MultipleEngrave")->text();
             const int flag = CurrentJob->Plate().EngraveParams.MatrixFlag;
             return text == MessageText(flag ? 58 : 59) ? flag : -1;
         },
         label("MultipleEngrave")},
        // The print panel's copy order, chosen in its box.
        {"copy order", 2, [](TForm1 &t, int v) { Part<QComboBox>(t, "SortPrintOutputComboBox")->setCurrentIndex(v); },
         [](TForm1 &t) {
             const int shown = Part<QComboBox>(t, "SortPrintOutputComboBox")->currentIndex();
             return shown == ProgramOptions->PrintSortMode ? shown : -1;
         },
         combo("SortPrintOutputComboBox")},
        // The drill tool's kind.
        {"drill kind", 3, [](TForm1 &t, int v) { Part<QComboBox>(t, "DrillTypeComboBox")->setCurrentIndex(v); },
         comboIndex("DrillTypeComboBox"), combo("DrillTypeComboBox")},
    };
    for (const ValueBox &box : boxes) {
        for (int v = box.values - 1; v >= 0; --v) {
            const std::string name = std::string(box.what) + " " + std::to_string(v);
            box.set(*form, v);
            ASSERT_EQ(box.value(*form), v) << name;
            const QString before = box.shown(*form);
            for (const int language : {5, 6, -1}) { // Italian, Swedish, back
                SwitchLanguage(language);
                ASSERT_FALSE(HasFatalFailure());
                EXPECT_EQ(box.value(*form), v) << name << " after switching to " << language;
            }
            EXPECT_EQ(box.shown(*form), before) << name;
        }
    }
}

} // namespace
} // namespace lx::test
