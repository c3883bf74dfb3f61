// The windows nothing shows at start are made when the user first opens
// them: not there after the start, then opened through the user's commands,
// each with its texts in the language in force, also when the language was
// switched before they were made.
#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <vector>

#include "editor/drawing_surface_widget.h"
#include "editor/surface_tools.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "settings/configuration_dialog.h"
#include "shell/part_list_panel_view.h"
#include "shell/text_list_panel_view.h"
#include "shell_fixture.h"
#include "texts/char_map_widget.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

struct LazyLanguageCase {
    const char *name;
    QByteArray settingsCode; // PROGRAM LANGUAGE at start: 1 English, 2 German
    int switchTo;            // the language index chosen before any window opens; -1 none
    bool german;             // the language the windows must show
};

// The dialogs a command opens, by class, with their caption in both languages.
struct LazyDialog {
    const char *className;
    const char *german;
    const char *english;
};

const LazyDialog kLazyDialogs[] = {
    {"lx::TPlateDialog", "Schild einstellen", "Plate settings"},
    {"lx::TLayoAs", "Layout-Assistent", "Layout wizard"},
    {"lx::TLayoutDatabaseDialog", "Layout - Vorlage", "Layout template"},
    {"lx::TOpenTemplateDlg", "Matrix laden", "Load matrix"},
    {"lx::TAboutDlg", "Info", "About"},
    {"lx::THelpDocCenter", "Hilfe - Dokumentencenter", "Help - document centre"},
    {"lx::TDimensioningDlg", "Bemaßung erstellen", "Create dimensioning"},
    {"lx::TGravPropWin", "Gravureigenschaften", "Engraving properties"},
    {"lx::TTexteingabe", "Texteingabe", "Text entry"},
    {"lx::TPlaceHolderDlg", "PDF - Import", "PDF - import"},
};

// The windows of those classes that exist anywhere.
int Existing(const char *className)
{
    int count = 0;
    for (QWidget *w : QApplication::allWidgets())
        if (w->inherits(className))
            ++count;
    return count;
}

// Notes each modal window's class and caption as it comes up, then closes it.
class ModalRecorder {
public:
    ModalRecorder()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            captions[QString::fromLatin1(modal->metaObject()->className())] = modal->windowTitle();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start(5);
    }
    QHash<QString, QString> captions;

private:
    QTimer m_timer;
};

class LazyWindows : public ShellTest, public ::testing::WithParamInterface<LazyLanguageCase> {
protected:
    void MarkRectangle()
    {
        auto o = std::make_unique<TBMObject>();
        o->Kind = ObjectKind::Rectangle;
        o->XL = o->UXL = 1000;
        o->YL = o->UYL = 1000;
        o->XR = o->UXR = 3000;
        o->YR = o->UYR = 2000;
        o->Width = 2000;
        o->Height = 1000;
        o->Marked = 1;
        CurrentJob->AddObject(std::move(o));
    }
};

TEST_P(LazyWindows, AreMadeOnFirstUseInTheLanguageInForce)
{
    settings = "[PROGRAM]\r\nNEWDLG=0\r\nLANGUAGE=" + GetParam().settingsCode + "\r\n";
    auto form = Start();
    ASSERT_TRUE(form);
    form->show();
    QCoreApplication::processEvents();

    for (const LazyDialog &d : kLazyDialogs)
        EXPECT_EQ(Existing(d.className), 0) << d.className << " is made at start";
    EXPECT_EQ(Existing("lx::TExtendedTextEditWin"), 0);
    EXPECT_EQ(Existing("lx::THintMaterialWin"), 0);
    EXPECT_EQ(form->Component(QStringLiteral("ObjectListTabPanel")), nullptr) << "the part list is made at start";
    EXPECT_EQ(form->Component(QStringLiteral("CharMapPanel")), nullptr) << "the character map is made at start";
    EXPECT_TRUE(form->acceptDrops()) << "files are dropped on the main window before the part list is made";

    // The user's language switch through the configuration, before any of them is made.
    if (GetParam().switchTo >= 0) {
        const int language = GetParam().switchTo;
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
        QCoreApplication::processEvents();
        EXPECT_EQ(Existing("lx::TGravPropWin"), 0) << "the switch made a window";
    }
    const bool german = GetParam().german;

    {
        ModalRecorder recorder;
        for (const char *command : {"PlateSettings", "LayoutWizard", "MaterialClick", "OpenTemplate", "About",
                                    "DocumentCenter", "Dimensioning"})
            form->RunCommand(QLatin1String(command));
        MarkRectangle();
        form->RunCommand(QStringLiteral("EngraveProperties"));
        // The text tool's and the placeholder tool's frames, as drawn on the surface.
        TSurfaceToolHooks &tools = form->Zeichenflaeche()->Tools().Hooks;
        ASSERT_TRUE(tools.OpenTextEntry && tools.RunPlaceholderDialog);
        TBMObject prepared;
        tools.OpenTextEntry(TRectL{1000, 1000, 5000, 3000}, prepared);
        tools.RunPlaceholderDialog(TRectL{1000, 1000, 5000, 3000}, false);
        QCoreApplication::processEvents();

        for (const LazyDialog &d : kLazyDialogs) {
            const QString className = QLatin1String(d.className);
            ASSERT_TRUE(recorder.captions.contains(className)) << d.className << " did not open";
            EXPECT_EQ(recorder.captions.value(className).toStdString(), german ? d.german : d.english) << d.className;
            EXPECT_EQ(Existing(d.className), 1) << d.className << " is made once";
        }
    }

    // The part-list tab: its panel is made when the tab opens.
    auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("ListPageControl")));
    auto *page = qobject_cast<QWidget *>(form->Component(QStringLiteral("ObjectListTabSheet")));
    ASSERT_TRUE(tabs && page);
    tabs->setCurrentWidget(page);
    QCoreApplication::processEvents();
    TPartListPanel *partList = PartListPanel(*form);
    ASSERT_TRUE(partList);
    EXPECT_EQ(partList->parentWidget(), page);
    EXPECT_FALSE(partList->isHidden());
    EXPECT_EQ(partList->ImportPDFExcelSetSpeedButton->text().toStdString(),
              german ? "Excel-Stückliste importieren" : "Import Excel part list");
    EXPECT_EQ(partList->ObjectList->model()->rowCount(), 1) << "the empty list's row";

    // The character map below the text list: made by its command.
    TTextListPanel *textList = TextListPanelOf(*form);
    ASSERT_TRUE(textList);
    form->RunCommand(QStringLiteral("CharMap"));
    QCoreApplication::processEvents();
    auto *map = qobject_cast<TCharMapPanel *>(form->Component(QStringLiteral("CharMapPanel")));
    ASSERT_TRUE(map);
    EXPECT_EQ(map, &textList->CharMap());
    EXPECT_FALSE(map->isHidden()) << "the command opens the map";
    EXPECT_EQ(map->FontLabel->text().toStdString(), german ? "Schriftsatz:" : "Font:");

    // A switch after they were made reaches them too.
    const int other = german ? 0 : 1;
    LanguagePropertyDialog().SetLanguageChooser([other](int) { return other; });
    form->ConfigurationDlg().OpenNode(form->ConfigurationDlg().MachineCount() + 8);
    QCoreApplication::processEvents();
    EXPECT_EQ(partList->ImportPDFExcelSetSpeedButton->text().toStdString(),
              german ? "Import Excel part list" : "Excel-Stückliste importieren");
    EXPECT_EQ(map->FontLabel->text().toStdString(), german ? "Font:" : "Schriftsatz:");
}

INSTANTIATE_TEST_SUITE_P(Languages, LazyWindows,
                         ::testing::Values(LazyLanguageCase{"German", "2", -1, true},
                                           LazyLanguageCase{"English", "1", -1, false},
                                           LazyLanguageCase{"GermanSwitchedToEnglish", "2", 0, false},
                                           LazyLanguageCase{"EnglishSwitchedToGerman", "1", 1, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
