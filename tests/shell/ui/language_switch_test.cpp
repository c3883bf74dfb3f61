// One language on screen: after a switch of the language, no window the
// program has built shows a fixed text of the other language. The check
// walks every top-level widget (and every action) that exists, so windows
// added later are looked at as soon as the test builds them.
#include "editor/alignment_dialog.h"
#include "editor/drill_wizard_dialog.h"
#include "editor/properties/object_properties_window.h"
#include "editor/surface_tools.h"
#include "editor/text_border_dialog.h"
#include "editor/text_to_circle_dialog.h"
#include "editor/tool_selection.h"
#include "machines/depth_dialog.h"
#include "machines/split_plate_dialog.h"
#include "pdf/pdf_options_dialog.h"
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolBar>

#include <memory>
#include <vector>

#include "render/engraving_fonts_missing_window.h"
#include "settings/progress_window.h"
#include "settings/start_picture_dialog.h"
#include "settings/browse_folder_dialog.h"
#include "settings/configuration_dialog.h"
#include "settings/display_options_dialog.h"
#include "settings/editor_options_dialog.h"
#include "settings/engrave_parameter_dialog.h"
#include "settings/folder_property_dialog.h"
#include "settings/laser_parameter_dialog.h"
#include "settings/machine_property_dialog.h"
#include "settings/object_defaults_dialog.h"
#include "settings/program_option.h"
#include "shell/hint_material_window.h"
#include "shell/layout_template_dialog.h"
#include "shell/layout_wizard_dialog.h"
#include "shell/object_properties_view.h"
#include "shell/open_dialog.h"
#include "shell/part_list_panel_view.h"
#include "shell/plate_dialog.h"
#include "shell/template_open_dialog.h"
#include "shell/text_list_panel_view.h"
#include "texts/extended_text_editor_dialog.h"
#include "texts/text_entry_dialog.h"
#include "modal_closer.h"
#include "shell/start_dialog.h"
#include "shell/start_splash_window.h"
#include "i18n/language_dialog.h"
#include "model/program_state.h"
#include "settings/configuration_dialog.h"
#include "plate_tool_steps.h"
#include "shell_fixture.h"

using namespace lx;
using lx::test::ShellTest;

namespace {

// Two fixtures drive language switches in a running program. The first compares texts:
// LanguageTable reduces a translation table to the texts only one language has, ShownTexts gathers
// what windows display together with its place, and OtherLanguage reports the matches. Both sides
// pass through Normal, which strips markup, ampersands and trailing colons or dots, so "&Name :"
// and "Name" compare as equal. The second fixture works through the language window itself and
// checks particular captions, default job lines and box widths.
QString Normal(QString text)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    // Removes every ampersand, which marks a shortcut letter in Qt texts; a doubled one goes too,
    // and simplified() then closes the gap, so "Cut && Paste" becomes "Cut Paste".
    text.remove(u'&');
    text = text.simplified();
    // One loop takes all three characters because they can follow each other: "Open ..." loses its
    // dots, then the space they uncover.
    while (text.endsWith(u':') || text.endsWith(u'.') || text.endsWith(u' '))
        text.chop(1);
    while (text.startsWith(u' '))
        text.remove(0, 1);
    return text;
}

// The fixed texts of each language that the other one does not have.
struct LanguageTable {
    QSet<QString> germanOnly;
    QSet<QString> englishOnly;

    // Reads the table into one set per language and keeps the differences. A file that cannot be
    // opened only records a failure here and leaves both sets empty, so the tests check the size
    // of germanOnly before they rely on it.
    LanguageTable()
    {
        QFile file(QStringLiteral(LUDEX_SOURCE_DIR "/data/language_texts.tsv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QSet<QString> german;
        QSet<QString> english;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QStringList cells = QString::fromUtf8(raw).split(u'\t');
            // Only rows with at least three cells count, which also passes over the empty piece
            // after a final line break. Cell 0 decides whether the row is a comment; cell 1 is
            // German and cell 2 English.
            if (cells.size() < 3 || cells[0].startsWith(u'#'))
                continue;
            german << Normal(cells[1]);
            english << Normal(cells[2]);
        }
        // Words both languages use, though the table happens to translate them.
        const QSet<QString> both = {QStringLiteral("Info")};
        // Taken from the German side, so "Info" never enters germanOnly and an English window may
        // show it.
        german -= both;
        // A text is left out when the other language has it too, in whatever row, since seeing it
        // says nothing about the language in use. Texts of zero or one character after Normal are
        // dropped as well.
        for (const QString &g : german)
            if (!english.contains(g) && g.size() > 1)
                germanOnly << g;
        for (const QString &e : english)
            if (!german.contains(e) && e.size() > 1)
                englishOnly << e;
    }
};

struct Shown {
    QString where;
    QString text;
};

void Collect(std::vector<Shown> &out, const QString &where, const QString &text)
{
    if (!text.trimmed().isEmpty())
        out.push_back({where, text});
}

// The texts of the given windows and their children.
std::vector<Shown> ShownTexts(const QList<QWidget *> &tops)
{
    std::vector<Shown> out;
    QList<QWidget *> widgets;
    for (QWidget *top : tops) {
        // findChildren goes down all levels and also returns dialogs parented to a top window.
        // Such a dialog is a top-level widget itself, so it may be read twice; OtherLanguage drops
        // the repeated lines.
        widgets << top;
        widgets << top->findChildren<QWidget *>();
    }
    // Visibility is asked relative to the widget's own window, so windows built but never shown
    // are read too. Pages a tab widget keeps in the back count as hidden: their contents are
    // skipped, though their tab captions are read.
    for (QWidget *w : widgets) {
        // What is hidden for good is not on screen.
        if (!w->isWindow() && !w->isVisibleTo(w->window()))
            continue;
        const QString name = w->window()->objectName() + QStringLiteral(" > ")
                             + QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
        if (w->isWindow())
            Collect(out, name + QStringLiteral(" title"), w->windowTitle());
        Collect(out, name + QStringLiteral(" tooltip"), w->toolTip());
        if (auto *label = qobject_cast<QLabel *>(w))
            Collect(out, name, label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            Collect(out, name, button->text());
        if (auto *group = qobject_cast<QGroupBox *>(w))
            Collect(out, name, group->title());
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                Collect(out, name + QStringLiteral(" tab"), tabs->tabText(i));
        if (auto *combo = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < combo->count(); ++i)
                Collect(out, name + QStringLiteral(" item"), combo->itemText(i));
        // Contents of edit fields are read like captions; they are reported only when the whole
        // text equals a fixed one of the other language or, in English, when it has an umlaut.
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            Collect(out, name, edit->text());
            Collect(out, name + QStringLiteral(" placeholder"), edit->placeholderText());
        }
        if (auto *list = qobject_cast<QListWidget *>(w))
            for (int i = 0; i < list->count(); ++i)
                Collect(out, name + QStringLiteral(" item"), list->item(i)->text());
        if (auto *table = qobject_cast<QTableWidget *>(w)) {
            for (int i = 0; i < table->columnCount(); ++i)
                if (QTableWidgetItem *item = table->horizontalHeaderItem(i))
                    Collect(out, name + QStringLiteral(" header"), item->text());
        }
        if (auto *menu = qobject_cast<QMenu *>(w))
            Collect(out, name + QStringLiteral(" menu"), menu->title());
        for (QAction *action : w->actions()) {
            if (!action->isVisible())
                continue;
            const QString actionName = name + QStringLiteral(" / ") + action->objectName();
            Collect(out, actionName, action->text());
            Collect(out, actionName + QStringLiteral(" tooltip"), action->toolTip());
        }
    }
    return out;
}

// Shown texts of the other language, each with where it is shown.
QStringList OtherLanguage(const LanguageTable &table, bool german, const std::vector<Shown> &shown)
{
    static const QRegularExpression umlaut(QStringLiteral("[äöüÄÖÜß]"));
    QStringList wrong;
    for (const Shown &s : shown) {
        const QString text = Normal(s.text);
        // Matching is on the whole normalised text, so a sentence that merely contains a foreign
        // word is not reported. The umlaut test belongs to the English case alone: it also catches
        // German texts the table does not list, for example ones put together at run time.
        const bool other = german ? table.englishOnly.contains(text)
                                  : table.germanOnly.contains(text) || text.contains(umlaut);
        if (other)
            wrong << s.where + QStringLiteral(": \"") + s.text + u'"';
    }
    wrong.removeDuplicates();
    return wrong;
}

// Holds the windows of one test and tells them apart from those left by earlier ones. BuildWindows
// is called once after Start; SwitchTo then changes the language under the existing windows.
class LanguageSwitchTest : public ShellTest {
protected:
    std::vector<std::unique_ptr<QWidget>> windows;
    // Windows made by earlier tests of the same process, which live as long
    // as it (the PDF window words itself only when it opens).
    QList<QPointer<QWidget>> earlier;

    void SetUp() override
    {
        ShellTest::SetUp();
        // Taken after the base set-up, so windows made there count as earlier too. The QPointer
        // entries turn null when their widget is deleted, so a new window at a reused address is
        // not mistaken for an old one.
        for (QWidget *top : QApplication::topLevelWidgets())
            earlier << top;
    }

    // Every window there is, less those of earlier tests still hidden: the
    // same windows as in a process of its own.
    QList<QWidget *> WindowsOfThisRun() const
    {
        QList<QWidget *> tops;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() || !earlier.contains(top))
                tops << top;
        return tops;
    }

    // Every window the program has, built once.
    void BuildWindows(TForm1 &form)
    {
        form.LanguageDialogWindow();
        form.SelectUserWin();
        form.UsrManWin();
        form.AboutDlg();
        form.AppPasswordDlg();
        form.AppPasswordOptionDlg();
        form.ConfigurationDlg();
        // The windows made when first opened.
        PlateDialog(&form);
        LayoAs(&form);
        LayoutDatabaseDialog(&form);
        OpenTemplateDlg(&form);
        EngravePropertiesOf(form);
        TexteingabeDialog(&form);
        ExtendedTextEditWin(&form);
        PartListPanel(form);
        if (TTextListPanel *panel = TextListPanelOf(form))
            panel->CharMap();
        {
            lx::test::ModalCloser closer;
            form.RunCommand(QStringLiteral("DocumentCenter"));
            form.RunCommand(QStringLiteral("Dimensioning"));
            if (const auto &placeholder = form.Zeichenflaeche()->Tools().Hooks.RunPlaceholderDialog)
                placeholder(TRectL{0, 0, 1000, 1000}, true);
        }
        // Constructed directly and never shown here. Holding them in windows keeps them among the
        // application's top-level widgets, where WindowsOfThisRun finds them; another dialog of
        // this kind has to be added here to be checked.
        windows.push_back(std::make_unique<THintMaterialWin>());
        windows.push_back(std::make_unique<TExtOpenDialog>());
        windows.push_back(std::make_unique<TNewDialog>());
        windows.push_back(std::make_unique<TSendProgressWin>());
        windows.push_back(std::make_unique<TFontsMissingWin>(LanguagePropertyDialog()));
        windows.push_back(std::make_unique<TStartBMPDlg>());
        TLanguagePropertyDialog &store = LanguagePropertyDialog();
        windows.push_back(std::make_unique<TStandardWin>(*ProgramOptions, store));
        windows.push_back(std::make_unique<TDisplaySetupWin>(*ProgramOptions, store));
        windows.push_back(std::make_unique<TEditOptWin>(*ProgramOptions, store));
        windows.push_back(std::make_unique<TGravParaWin>(*ProgramOptions, store));
        windows.push_back(std::make_unique<TLaserparameter>(*ProgramOptions, store));
        windows.push_back(std::make_unique<TMachinePropertyDialog>(*ProgramOptions, store));
        windows.push_back(std::make_unique<TGGISPropertyDialog>(*ProgramOptions, store));
        windows.push_back(std::make_unique<TFolderPropertyDialog>(*ProgramOptions, store));
        windows.push_back(std::make_unique<TBrowseFolderDialog>(store));
        windows.push_back(std::make_unique<TAlignmentDlg>());
        windows.push_back(std::make_unique<TTextBorderDialog>());
        windows.push_back(std::make_unique<TTextToCircleDlg>());
        windows.push_back(std::make_unique<TDrillWizard>());
        windows.push_back(std::make_unique<TDepthWindow>());
        windows.push_back(std::make_unique<TSplitPlateWin>());
    }

    // Switches the language without a window to click in: the chooser answers with the wanted
    // index, 1 for German and 0 for English, when the configuration's language entry is opened.
    void SwitchTo(TForm1 &form, int language)
    {
        LanguagePropertyDialog().SetLanguageChooser([language](int) { return language; });
        // The index of the language entry moves with the number of machines: with 2 machines it is
        // node 10.
        form.ConfigurationDlg().OpenNode(form.ConfigurationDlg().MachineCount() + 8);
        form.UpdateFileInfo();
        // Qt's own windows follow its translator through posted events.
        QCoreApplication::processEvents();
    }
};

// The windows are built before any switch, so each has to reword itself while it exists. One made
// afterwards, already in the right language, would prove nothing.
TEST_F(LanguageSwitchTest, NoWindowShowsTextOfTheOtherLanguage)
{
    auto form = Start();
    ASSERT_TRUE(form);
    BuildWindows(*form);
    const LanguageTable table;
    // With an empty or badly read table nothing could match and every window would pass; this
    // stops the test instead.
    ASSERT_GT(table.germanOnly.size(), 500);

    // German, English, German: whichever language the program starts in, the rounds include a
    // change in each direction.
    for (const int language : {1, 0, 1}) {
        SwitchTo(*form, language);
        const bool german = language == 1;
        const QStringList wrong = OtherLanguage(table, german, ShownTexts(WindowsOfThisRun()));
        EXPECT_TRUE(wrong.isEmpty()) << (german ? "German" : "English") << " shows " << wrong.size()
                                     << " texts of the other language:\n"
                                     << wrong.join(u'\n').toStdString();
    }
}

// The PDF window lives as long as the program and words itself when it
// opens: made in one language, it opens in the one chosen since.
TEST_F(LanguageSwitchTest, ThePdfWindowOpensInTheLanguageChosenSinceItWasMade)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const LanguageTable table;
    ASSERT_GT(table.germanOnly.size(), 500);
    CurrentJob->OutputMode = OutputMode::Pdf;
    for (const int language : {0, 1, 0}) {
        SwitchTo(*form, language);
        const bool german = language == 1;
        QStringList wrong;
        // Without this flag a command that opens nothing would leave wrong empty and the test
        // would pass.
        bool opened = false;
        // The handler is in place before RunCommand opens the window. It reads the texts while the
        // window is open, then cancels so that the command can return.
        lx::test::OnModal<TPDFPrintPropDlg>([&](TPDFPrintPropDlg *d) {
            opened = true;
            wrong = OtherLanguage(table, german, ShownTexts({d}));
            d->CancelButton->click();
        });
        form->RunCommand(QStringLiteral("PrinterSetup"));
        ASSERT_TRUE(opened);
        EXPECT_TRUE(wrong.isEmpty()) << (german ? "German" : "English") << " shows " << wrong.size()
                                     << " texts of the other language:\n"
                                     << wrong.join(u'\n').toStdString();
    }
}

class NewPlateLanguage : public lx::test::LaunchedShellTest {
protected:
    // The member pointer names a radio button of a window that need not exist yet; the handler
    // applies it to the dialog once that appears. A fatal failure leaves only this function, so
    // callers check HasFatalFailure afterwards.
    void ChooseInLanguageWindow(QRadioButton *const LanguageDialog::*button)
    {
        bool shown = false;
        lx::test::OnModal<LanguageDialog>([&shown, button](LanguageDialog *d) {
            shown = true;
            (d->*button)->click();
            d->OKButton->click();
        });
        // As the configuration window's language entry does.
        form->ConfigurationDlg().SelectLanguage();
        ASSERT_TRUE(shown);
    }
};

// Started in English, the language changed in the language window: a new
// job's default info lines follow, whether or not the job was edited
// before; a line the user wrote stays.
TEST_F(NewPlateLanguage, TheDefaultInfoLinesOfANewJobFollowTheLanguageWindow)
{
    // The unedited round comes first, because the edit is expected to leave Saved at 0 and nothing
    // in the loop itself sets it back.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited before" : "not edited");
        ChooseInLanguageWindow(&LanguageDialog::BritainButton);
        ASSERT_FALSE(HasFatalFailure());
        CurrentJob->JobInfo[0] = QStringLiteral("Bakker BV");
        if (edited)
            lx::test::TextToolOnPlate(*form, QRect(QPoint(500, 500), QPoint(6000, 2000)), QStringLiteral("Plaat"));
        ASSERT_EQ(CurrentJob->Saved, edited ? 0 : 1);
        EXPECT_EQ(CurrentJob->JobInfo.value(4), QStringLiteral("new plate"));
        EXPECT_EQ(Label("MaterialCommentLabel"), QStringLiteral("new plate"));

        ChooseInLanguageWindow(&LanguageDialog::NetherlandButton);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(CurrentJob->JobInfo.value(4), QStringLiteral("nieuwe plaat"));
        EXPECT_EQ(Label("MaterialCommentLabel"), QStringLiteral("nieuwe plaat"));
        EXPECT_EQ(CurrentJob->JobInfo.value(2), QStringLiteral("Standaard"));
        // Only the edited job keeps the user's line. With Saved at 1 entry 0 is back at its
        // default after the switch, so "Bakker BV" gives way to "niet opgegeven".
        if (edited) {
            EXPECT_EQ(CurrentJob->JobInfo.value(0), QStringLiteral("Bakker BV")) << "the user's line";
        } else {
            EXPECT_EQ(CurrentJob->JobInfo.value(0), QStringLiteral("niet opgegeven"));
        }
    }
}

// The object-properties window names the drawing tool in use; a change of
// language words that caption anew, with no other tool chosen.
TEST_F(NewPlateLanguage, TheObjectPropertiesCaptionFollowsTheLanguage)
{
    TObjektSettings *window = ObjectPropertiesOf(*form);
    ASSERT_TRUE(window);
    struct Case {
        int tool;
        const char *english;
        const char *italian;
    };
    // The last tool shows the same dashes in both languages: a switch must not put words where the
    // tool has no caption.
    const Case cases[] = {
        {Tool::FixedText, "Create text", "Crea testo"},
        {Tool::Rectangle, "Create rectangle", "Crea rettangolo"},
        {Tool::Mark, "---", "---"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.english);
        ChooseInLanguageWindow(&LanguageDialog::BritainButton);
        ASSERT_FALSE(HasFatalFailure());
        // Chosen once, while in English. The Italian caption checked below can therefore only come
        // from the switch.
        form->ChooseTool(c.tool);
        ASSERT_EQ(window->ObjektLabel->text().toStdString(), c.english);
        ChooseInLanguageWindow(&LanguageDialog::ItalianButton);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(window->ObjektLabel->text().toStdString(), c.italian);
    }
}

// The variable text-list tab's boxes hold texts of the language in use:
// after a switch each is wide enough for what it shows.
TEST_F(NewPlateLanguage, TheVariableListBoxesFitTheirTextsAfterASwitch)
{
    // The window is shown and the page brought to the front because layouts give widgets their
    // real sizes only once they are visible; widths measured earlier would mean nothing.
    form->show();
    form->RunCommand(QStringLiteral("TextListViewShared"));
    auto *missing = qobject_cast<QComboBox *>(form->Component(QStringLiteral("ErrorListVariablePrintComboBox")));
    ASSERT_TRUE(missing);
    if (auto *tabs = qobject_cast<QTabWidget *>(form->Component(QStringLiteral("PrintOutputControl"))))
        tabs->setCurrentWidget(qobject_cast<QWidget *>(form->Component(QStringLiteral("VariableTLPrintPage"))));
    for (auto button : {&LanguageDialog::BritainButton, &LanguageDialog::ItalianButton, &LanguageDialog::SwedishButton}) {
        ChooseInLanguageWindow(button);
        ASSERT_FALSE(HasFatalFailure());
        // Changed texts post layout requests; the boxes have their new widths only after these
        // have been handled.
        QCoreApplication::processEvents();
        // An empty text is 0 pixels wide and would fit any box.
        ASSERT_FALSE(missing->currentText().isEmpty());
        SCOPED_TRACE(missing->currentText().toStdString());
        // The field the style leaves for the text beside the arrow and frame.
        QStyleOptionComboBox option;
        option.initFrom(missing);
        option.currentText = missing->currentText();
        const QRect field = missing->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, missing);
        EXPECT_GE(field.width(), missing->fontMetrics().horizontalAdvance(option.currentText));
    }
}

// A job saved in one language shows its default comment line in the
// language in use when it is opened.
TEST_F(NewPlateLanguage, TheFileInformationShowsAStoredDefaultCommentInTheLanguageInUse)
{
    ChooseInLanguageWindow(&LanguageDialog::NetherlandButton);
    ASSERT_FALSE(HasFatalFailure());
    // Both an English and a German default are recognised while Dutch is in use, so the stored
    // language does not have to be the previous one.
    for (const char *stored : {"new plate", "neues Schild"}) {
        CurrentJob->JobInfo[4] = QLatin1String(stored);
        form->UpdateFileInfo();
        EXPECT_EQ(Label("MaterialCommentLabel"), QStringLiteral("nieuwe plaat")) << stored;
    }
    CurrentJob->JobInfo[4] = QStringLiteral("Messing, geborsteld");
    form->UpdateFileInfo();
    EXPECT_EQ(Label("MaterialCommentLabel"), QStringLiteral("Messing, geborsteld"));
}

} // namespace
