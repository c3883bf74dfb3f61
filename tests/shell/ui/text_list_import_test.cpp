// The text list's imports through the main window: a file, the clipboard
// (also through paste), a folder of files and measuring points.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringEncoder>
#include <QTimer>

#include <functional>

#include "import/convert_text_dialog.h"
#include "import/import_convert_dialog.h"
#include "import/read_text_data_dialog.h"
#include "import/table_fixtures.h"
#include "model/bm_job.h"
#include "model/internal_clipboard.h"
#include "model/program_state.h"
#include "output/output_services.h"
#include "platform/code_page.h"
#include "render/paint_flags.h"
#include "settings/dialog_controls_widget.h"
#include "settings/program_option.h"
#include "support/xlsx_test_workbook.h"
#include "texts/text_import.h"
#include "texts/text_list_commands.h"
#include "texts/text_list_grid.h"
#include "texts/text_list_marks.h"
#include "texts/text_list_model.h"
#include "shell_fixture.h"

using namespace lx;
using namespace lx::test;

TEST_F(ShellTest, LoadTextListThroughTheImportWindow)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString file = QDir(root.path()).filePath(QStringLiteral("liste.txt"));
    Write(file, "a | b\r\nc | d\r\n");
    fileDialogs.choose(file);
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("LoadTextList"));
    // GridRows gives one string per row with the cells joined by a comma, so the line "a | b"
    // split at " | " is expected as "a,b".
    EXPECT_EQ(GridRows(TextList()), (QStringList{"a,b", "c,d"}));
    // TLSaveList is the list's twin. An import has to fill both, so the twin is compared with the
    // list itself.
    EXPECT_EQ(GridRows(TLSaveList()), GridRows(TextList()));
    EXPECT_EQ(TextListTableName(*CurrentJob), QStringLiteral("liste.txt"));

    // A field that holds no whole number: a message naming it, the window
    // stays open, the text list is unchanged.
    const TTextListGrid before = TextList();
    fileDialogs.choose(file);
    // Emptied so that the count below covers the messages of this run alone.
    notifier.clear();
    OnModal<TConvertTextDialog>([this](TConvertTextDialog *d) {
        d->AddSelectionCheckbox->setChecked(true);
        // The word holds no digit, so it cannot be read as a position. The box above is checked
        // first, so that the selection fields matter when OK is pressed.
        d->FirstPosEdit->setText(QStringLiteral("zwei"));
        d->OKButton->click();
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(notifier.count(), 1u);
        // The expected message is put together from the program's own texts, with the field's name
        // derived from its caption, so the check does not depend on the wording in one language.
        EXPECT_EQ(notifier.last().text, Text(27626).arg(FieldNameOfCaption(Text(27506))));
        d->AddSelectionCheckbox->setChecked(false);
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("ImportTextList"));
    EXPECT_EQ(TextList(), before);

    // A file that cannot be read: its message, no window, nothing changed.
    const QString word = QDir(root.path()).filePath(QStringLiteral("brief.docx"));
    // A .docx is a ZIP package. These few plain bytes are none, so reading fails although the file
    // exists and its ending fits.
    Write(word, "kein Word");
    fileDialogs.choose(word);
    notifier.clear();
    {
        // Created before the command, so that it is already watching when a window might open. The
        // queued events are run before the check because a window could also be opened by one of
        // them.
        ShownDialogs dialogs;
        form->RunCommand(QStringLiteral("LoadTextList"));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains(word));
        EXPECT_EQ(dialogs.AfterQueuedEvents(), "");
    }
    EXPECT_EQ(TextList(), before);
    EXPECT_EQ(TextListTableName(*CurrentJob), QStringLiteral("liste.txt"));
}

// A file that holds no table is refused before the import window opens:
// an empty file says so, a binary one is named as no text; the list keeps
// its captions, its name and its rows.
TEST_F(ShellTest, EmptyAndBinaryFilesAreRefusedAndChangeNothing)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString list = QDir(root.path()).filePath(QStringLiteral("orte.txt"));
    // The bytes are UTF-8 written as escapes. The literal is broken before "d" because a hex
    // escape takes in every hex digit that follows: "\xB3d" would be read as one escape too large
    // for a char instead of the byte B3 and a letter.
    Write(list, "Name;Ort\r\nZo\xC3\xAB Wei\xC3\x9F;\xC5\x81\xC3\xB3" "d\xC5\xBA\r\n");
    fileDialogs.choose(list);
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) {
        d->UseFirstRowAsColNamesCheckBox->setChecked(true);
        // The preview is read again after the box is checked, so that the first line is already
        // taken as captions when OK is pressed.
        d->RefreshImportButton->click();
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("LoadTextList"));
    // Cell takes the column first and then the row, and row 0 holds the captions. Had the first
    // line been taken as data, "Name" would stand in row 1 and this would stop the test before the
    // refusals are tried.
    ASSERT_EQ(TextList().Cell(1, 0), QStringLiteral("Name"));
    ASSERT_EQ(TextList().Cell(2, 1), QStringLiteral("\u0141\u00F3d\u017A"));
    // List, twin and table name are copied here, after an import that gave each of them something
    // to lose. With an empty starting list, a refusal that wrongly cleared it would go unnoticed.
    const TTextListGrid before = TextList();
    const TTextListGrid saveBefore = TLSaveList();
    const QString nameBefore = TextListTableName(*CurrentJob);

    // The pattern is computed, not random, so each run tests the same 256 KiB. Unsigned arithmetic
    // may wrap without harm, and the mask keeps the low byte: i = 0 gives 0, i = 1 gives 7919 &
    // 0xFF = 0xEF, and i = 8 gives (63352 + 104729) & 0xFF = 0x91.
    QByteArray binary(256 * 1024, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((unsigned(i) * 7919u + unsigned(i >> 3) * 104729u) & 0xFFu);
    // This content has no zero byte: 4000 groups of one control character from 1 to 8 and the
    // letters "ab", 12000 bytes in which every third is a control character. It shows that a file
    // can be refused as no text without a zero in it.
    QByteArray controls;
    for (int i = 0; i < 4000; ++i)
        controls += char(1 + i % 8) + QByteArray("ab");
    // The text member is the number of the message expected. A file of nothing but line breaks,
    // blanks and a tab counts as empty, just like one of no bytes.
    const struct {
        const char *name;
        QByteArray bytes;
        int text;
    } cases[] = {{"empty.csv", {}, 99481},
                 {"blank.txt", "\r\n  \r\n\t\r\n", 99481},
                 {"random.csv", binary, 99482},
                 {"controls.txt", controls, 99482}};
    for (const auto &c : cases) {
        // Adds the file name to a failure's report, as the same checks run for each case.
        SCOPED_TRACE(c.name);
        const QString file = QDir(root.path()).filePath(QLatin1String(c.name));
        Write(file, c.bytes);
        fileDialogs.choose(file);
        notifier.clear();
        ShownDialogs dialogs;
        form->RunCommand(QStringLiteral("LoadTextList"));
        ASSERT_EQ(notifier.count(), 1u);
        EXPECT_EQ(dialogs.AfterQueuedEvents(), "") << "the import window opened";
        // Only the beginning is compared, so the message may go on after the sentence that names
        // the file.
        EXPECT_TRUE(notifier.last().text.startsWith(Text(c.text).arg(file))) << notifier.last().text.toStdString();
        EXPECT_EQ(TextList(), before);
        EXPECT_EQ(TLSaveList(), saveBefore);
        EXPECT_EQ(TextListTableName(*CurrentJob), nameBefore);
    }
}

// A ".csv" of ";" or "," opens split at the separator it shows, whatever
// the text separator option says; a file of the option's separator keeps it.
TEST_F(ShellTest, TheImportWindowTakesTheSeparatorTheFileShows)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // The delimiter is what the window should show, the rows what the list should hold. In bar.txt
    // the comma belongs to the text: " | " splits the line into "a, x" and "b", which GridRows
    // joins to "a, x,b". In plain.txt no separator occurs, so " | " stays and each line is a
    // single cell.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *delimiter;
        QStringList rows;
    } cases[] = {{"semicolon.csv", "a;b;c\r\nd;e;f\r\n", ";", {"a,b,c", "d,e,f"}},
                 {"comma.csv", "a,b\r\nc,d\r\n", ",", {"a,b", "c,d"}},
                 {"bar.txt", "a, x | b\r\nc | d\r\n", " | ", {"a, x,b", "c,d"}},
                 {"plain.txt", "one\r\ntwo\r\n", " | ", {"one", "two"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(root.path()).filePath(QLatin1String(c.name));
        Write(file, c.bytes);
        fileDialogs.choose(file);
        QString shown;
        OnModal<TConvertTextDialog>([&shown](TConvertTextDialog *d) {
            // Read before OK is pressed, so this is the separator the window opened with. The
            // check follows after the command has returned.
            shown = d->Delimiter;
            // Replacing the list keeps the rows of the case before out of the comparison.
            d->DeleteTextListRadioButton->setChecked(true);
            d->OKButton->click();
        });
        form->RunCommand(QStringLiteral("LoadTextList"));
        EXPECT_EQ(shown, QLatin1String(c.delimiter));
        EXPECT_EQ(GridRows(TextList()), c.rows);
    }
}

// A table of more rows than the list may hold is refused when read; OK
// after that refuses again and leaves the list, its twin and its name as
// they were, whichever way the table was to go in and wherever it came from.
TEST_F(ShellTest, ARefusedTableNeverReachesTheTextList)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString list = QDir(root.path()).filePath(QStringLiteral("liste.txt"));
    Write(list, "a | b\r\nc | d\r\n");
    fileDialogs.choose(list);
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("LoadTextList"));
    ASSERT_EQ(GridRows(TextList()), (QStringList{"a,b", "c,d"}));
    const TTextListGrid before = TextList();
    const TTextListGrid saveBefore = TLSaveList();
    const QString nameBefore = TextListTableName(*CurrentJob);

    // One row over the limit is the smallest table that must be refused, so a limit that is off by
    // one shows up here.
    const int rows = MaxImportLines + 1;
    QByteArray table;
    table.reserve(rows * 6);
    for (int r = 0; r < rows; ++r)
        table += "x;y\r\n";
    const QString big = QDir(root.path()).filePath(QStringLiteral("gross.csv"));
    Write(big, table);
    // The message names the number of rows found, which is MaxImportLines + 1, not the limit.
    const QString refusal = Text(27627).arg(rows);

    enum class Source { File, Clipboard };
    // Two sources times three ways of taking the table in make six runs, each checked against the
    // same copies made above.
    for (const Source source : {Source::File, Source::Clipboard}) {
        if (source == Source::Clipboard)
            QGuiApplication::clipboard()->setText(QString::fromLatin1(table));
        for (const int position : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << (source == Source::File ? "file" : "clipboard") << ", choice "
                                            << position);
            notifier.clear();
            // Both start at the values of a failed run. If no window opens, the handler does not
            // run, and the checks on them fail instead of passing unnoticed.
            bool stayed = false;
            std::size_t told = 0;
            OnModal<TConvertTextDialog>([&](TConvertTextDialog *d) {
                // The table was already refused while it was read, before this handler began.
                // Taking the difference leaves just what OK adds: with 1 message before and 2
                // after, told is 1.
                told = notifier.count();
                (position == 0   ? d->InsertTextRadioButton
                 : position == 1 ? d->AddTextRadioButton
                                 : d->DeleteTextListRadioButton)
                    ->setChecked(true);
                d->OKButton->click();
                // Has to be read before Cancel, which closes the window in any case.
                stayed = d->isVisible();
                told = notifier.count() - told;
                d->CancelButton->click();
            });
            if (source == Source::File) {
                fileDialogs.choose(big);
                form->RunCommand(QStringLiteral("LoadTextList"));
            } else {
                form->RunCommand(QStringLiteral("InsertTextList"));
            }
            EXPECT_TRUE(stayed) << "the window closed as if the table had gone in";
            EXPECT_EQ(told, 1u);
            // Makes sure there is a message before the last one is looked at.
            ASSERT_GE(notifier.count(), 1u);
            EXPECT_EQ(notifier.last().text, refusal);
            EXPECT_EQ(TextList(), before);
            EXPECT_EQ(TLSaveList(), saveBefore);
            EXPECT_EQ(TextListTableName(*CurrentJob), nameBefore);
        }
    }
    // The clipboard belongs to the whole application, so the oversized table would still be there
    // for the next test in this process.
    QGuiApplication::clipboard()->clear();
}

// The same clipboard text is used three times: ignored by Paste, taken in by Paste once the option
// is on, and then added by InsertTextList. The steps build on each other, as the last one expects
// the row of the second to be there.
TEST_F(ShellTest, ClipboardTextIntoTheTextList)
{
    auto form = Start();
    ASSERT_TRUE(form);
    // With the program's own clipboard empty, the text on the system clipboard is all there is to
    // paste.
    InternalClipboard->Clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("x | y\n"));

    // Paste with "UseTextList" off ignores the text.
    ProgramOptions->UseTextList = false;
    {
        ShownDialogs dialogs;
        form->RunCommand(QStringLiteral("Paste"));
        EXPECT_EQ(dialogs.AfterQueuedEvents(), "");
    }
    // A list without texts still has one row, so the expected value is one empty string and not an
    // empty list.
    EXPECT_EQ(GridRows(TextList()), QStringList{""});

    // With it on, the import window opens on the clipboard's text.
    ProgramOptions->UseTextList = true;
    bool shown = false;
    OnModal<TConvertTextDialog>([&shown](TConvertTextDialog *d) {
        shown = d->isVisible() && d->SourceKind == TConvertTextDialog::Source::Clipboard;
        d->OKButton->click();
    });
    form->RunCommand(QStringLiteral("Paste"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(GridRows(TextList()), QStringList{"x,y"});

    // The toolbar's insert appends and names the table.
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("InsertTextList"));
    // The window is confirmed without touching its choices, so the second "x,y" also shows that
    // its preset adds rows and does not replace them.
    EXPECT_EQ(GridRows(TextList()), (QStringList{"x,y", "x,y"}));
    EXPECT_EQ(TextListTableName(*CurrentJob).toStdString(), "Clipboard");
    QGuiApplication::clipboard()->clear();
}

namespace {

// The table name of a clipboard import is the word of the language in force.
struct ClipboardWord {
    int languageCode; // PROGRAM LANGUAGE
    const char *name;
};

// GoogleTest finds this by argument-dependent lookup when it prints the parameter. Without it, a
// report would show the raw bytes of the struct, including a pointer that changes between runs.
void PrintTo(const ClipboardWord &word, std::ostream *out) { *out << word.name; }

class ClipboardTableName : public ShellTest, public ::testing::WithParamInterface<ClipboardWord> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Assigned after the base class's SetUp, so that cannot overwrite it, and before the test
        // body calls Start, which is when the program needs its language.
        settings = "[PROGRAM]\r\nNEWDLG=0\r\nLANGUAGE=" + QByteArray::number(GetParam().languageCode) + "\r\n";
    }
};

} // namespace

// Imports the same one-line table for each language. The row is checked too, so that a wrong name
// can be told apart from an import that did not happen.
TEST_P(ClipboardTableName, IsTheWordOfTheLanguage)
{
    auto form = Start();
    ASSERT_TRUE(form);
    QGuiApplication::clipboard()->setText(QStringLiteral("x | y\n"));
    OnModal<TConvertTextDialog>([](TConvertTextDialog *d) { d->OKButton->click(); });
    form->RunCommand(QStringLiteral("InsertTextList"));
    EXPECT_EQ(GridRows(TextList()), QStringList{"x,y"});
    EXPECT_EQ(TextListTableName(*CurrentJob).toStdString(), GetParam().name);
    QGuiApplication::clipboard()->clear();
}

// Test names may hold only letters, digits and underscores. The first five letters cut
// "Presse-papiers" to "Press", before its hyphen, and still differ among the four words, as they
// must.
INSTANTIATE_TEST_SUITE_P(Languages, ClipboardTableName,
                         ::testing::Values(ClipboardWord{1, "Clipboard"}, ClipboardWord{4, "Presse-papiers"},
                                           ClipboardWord{6, "Appunti"}, ClipboardWord{2, "Zwischenablage"}),
                         [](const auto &info) { return std::string(info.param.name).substr(0, 5); });

// Every import that takes a list in sets the print range to All, as the
// file import does: a Selection kept from the list before would mark no
// row of the new one, and print nothing or a blank label.
TEST_F(ShellTest, EveryImportSetsThePrintRangeToAll)
{
    auto form = Start();
    ASSERT_TRUE(form);
    InternalClipboard->Clear();
    // Without this option Paste ignores the text, and its case below would wait for a window that
    // does not open.
    ProgramOptions->UseTextList = true;
    QGuiApplication::clipboard()->setText(QStringLiteral("x | y\n"));
    const QString folder = QDir(root.path()).filePath(QStringLiteral("texte"));
    QDir().mkpath(folder);
    QString error;
    ASSERT_TRUE(WriteTestDocx(folder + QStringLiteral("/a.docx"), {"A", "B"}, {}, &error)) << error.toStdString();
    const QString list = QDir(root.path()).filePath(QStringLiteral("liste.txt"));
    Write(list, "a | b\r\nc | d\r\n");
    TPrintPanel &panel = OutputServices().PanelRef();
    // Each case pairs a command with the function that prepares its answers. That function only
    // registers them, so it has to be called before the command runs.
    struct Case {
        const char *command;
        std::function<void()> answer; // the import window's
        QStringList rows;
    };
    const auto convertOk = [] {
        OnModal<TConvertTextDialog>([](TConvertTextDialog *d) {
            // Replacing makes the expected rows those of the import alone, without the "vorher"
            // written before each run.
            d->DeleteTextListRadioButton->setChecked(true);
            d->OKButton->click();
        });
    };
    const Case cases[] = {
        {"InsertTextList", convertOk, {"x,y"}},
        {"Paste", convertOk, {"x,y"}},
        {"MergeTextLists",
         [&folder] {
             OnModal<TReadTextDataDlg>([&folder](TReadTextDataDlg *d) {
                 d->FileTypeComboBox->setCurrentIndex(1);
                 // Called by hand after the index is set, so that the window works with the new
                 // choice. Index 1 is the type under which the folder's .docx files are read.
                 d->FileTypeComboBoxChange();
                 // The folder is written straight into the label that the load button reads, so no
                 // folder dialog has to be answered. It must be there before the click.
                 d->SearchDirLabel->setText(folder);
                 d->LoadTextDataButton->click();
                 d->ApplyButton->click();
             });
         },
         {"A", "B"}},
        {"LoadTextList",
         [&] {
             fileDialogs.choose(list);
             convertOk();
         },
         {"a,b", "c,d"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        SetTextListCell(1, 1, QStringLiteral("vorher"));
        // A marked row gives the Selection range something to refer to, so each case starts from a
        // range that really selects.
        MarkTextListRow(1);
        panel.SetRange(PrintRange::Selection);
        // Without this check the one at the end would prove nothing: if the range had stayed at
        // All, it would pass even when the import did not set it.
        ASSERT_EQ(panel.Range(), PrintRange::Selection);
        c.answer();
        form->RunCommand(QString::fromLatin1(c.command));
        EXPECT_EQ(GridRows(TextList()), c.rows);
        EXPECT_EQ(panel.Range(), PrintRange::All);
    }
    QGuiApplication::clipboard()->clear();
}

// Reading a folder leaves the job and the text list alone; only taking the
// texts over replaces the list.
TEST_F(ShellTest, MergeTextListsKeepsTheJobUntilTakenOver)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString folder = QDir(root.path()).filePath(QStringLiteral("texte"));
    QDir().mkpath(folder);
    QString error;
    ASSERT_TRUE(WriteTestDocx(folder + QStringLiteral("/a.docx"), {"A", "B", "C"}, {}, &error)) << error.toStdString();
    // Gives the list a text that could be lost, so that the comparison after Cancel means
    // something.
    SetTextListCell(1, 1, QStringLiteral("ungespeichert"));
    const TTextListGrid before = TextList();
    const int objects = CurrentJob->Count();

    // Shared by the three windows below, and ends before the texts are taken over. Each handler
    // then decides between Cancel and Apply.
    const auto read = [&](TReadTextDataDlg *d) {
        d->FileTypeComboBox->setCurrentIndex(1);
        d->FileTypeComboBoxChange();
        d->SearchDirLabel->setText(folder);
        d->LoadTextDataButton->click();
    };
    OnModal<TReadTextDataDlg>([&](TReadTextDataDlg *d) {
        read(d);
        // The texts collected are held by the window itself. The list changes only with Apply,
        // which is why Cancel can follow here without a trace.
        EXPECT_EQ(GridRows(d->Collected()), (QStringList{"A", "B", "C"}));
        EXPECT_FALSE(PaintFlags.OutputRunning);
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("MergeTextLists"));
    EXPECT_EQ(TextList(), before);
    EXPECT_EQ(CurrentJob->Count(), objects);

    // A file that cannot be read: its message; the flag is cleared.
    Write(folder + QStringLiteral("/b.docx"), "kaputt");
    notifier.clear();
    OnModal<TReadTextDataDlg>([&](TReadTextDataDlg *d) {
        read(d);
        EXPECT_FALSE(PaintFlags.OutputRunning);
        // At least one message is asked for, not exactly one, and the last must name the broken
        // file. The intact a.docx is still in the folder and is read in the same run.
        ASSERT_GE(notifier.count(), 1u);
        EXPECT_TRUE(notifier.last().text.contains(QStringLiteral("b.docx")));
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("MergeTextLists"));
    EXPECT_EQ(TextList(), before);
    // Taken away so that the last run reads a.docx alone and its three texts are the whole result.
    QFile::remove(folder + QStringLiteral("/b.docx"));

    OnModal<TReadTextDataDlg>([&](TReadTextDataDlg *d) {
        read(d);
        d->ApplyButton->click();
    });
    form->RunCommand(QStringLiteral("MergeTextLists"));
    EXPECT_EQ(GridRows(TextList()), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(GridRows(TLSaveList()), GridRows(TextList()));
}

// Takes points from a workbook into the list. The row with the single cell "x" is no point and
// leaves no gap: P1 goes to row 1 and P2 to row 2.
TEST_F(ShellTest, MeasuringPointsIntoTheTextList)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString book = QDir(root.path()).filePath(QStringLiteral("punkte.xls"));
    QString error;
    ASSERT_TRUE(WriteTestXls(book, {{"Punkte", {{"N", "P1", "+2", "N", "7"}, {"x"}, {"Z", "P2"}}}}, &error))
        << error.toStdString();
    OnModal<TImportConvertDlg>([&](TImportConvertDlg *d) {
        // Stands in for the file dialog and must be set before the load button is clicked. The
        // reference to book holds because the window closes within RunCommand below.
        d->ChooseFile = [&]() -> std::optional<QString> { return book; };
        d->LoadFileButton->click();
        EXPECT_TRUE(d->FileNameLabel->text().endsWith(QStringLiteral("punkte.xls")));
        d->Button1->click();
    });
    form->RunCommand(QStringLiteral("TextListMeasuringPoints"));
    // Rows are counted with the caption row 0: captions, P1, P2 and the empty row make 4.
    ASSERT_EQ(TextList().RowCount(), 4); // two points and the empty row
    EXPECT_EQ(TextList().ColCount(), 12);
    EXPECT_EQ(TextList().Cell(3, 1), QStringLiteral("7"));
    // The source cell "+2" arrives without its sign. The values also change order: "7", the last
    // cell of the source row, lands in column 3, and "2" in column 4.
    EXPECT_EQ(TextList().Cell(4, 1), QStringLiteral("2"));
    EXPECT_EQ(TextList().Cell(2, 2), QStringLiteral("P2"));
}

namespace {

class ImportWindows : public ShellTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        settings = "[PROGRAM]\r\nNEWDLG=0\r\nLANGUAGE=" + QByteArray::number(GetParam()) + "\r\n";
    }
    // Used in the picture's file name, so that the two languages do not overwrite each other's
    // pictures.
    QString lang() const { return GetParam() == 2 ? QStringLiteral("de") : QStringLiteral("en"); }
    // Every button, box, label and window of w shows a text; with
    // LUDEX_SHOT_DIR set the window is saved as a picture.
    void Look(QWidget *w, const QString &name)
    {
        EXPECT_FALSE(w->windowTitle().isEmpty()) << name.toStdString();
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            // isVisibleTo asks whether the button would show when w does, so buttons hidden on
            // purpose are passed over. Buttons without an object name are skipped too, as a
            // failure could not say which one it means.
            if (b->isVisibleTo(w) && !b->objectName().isEmpty()) {
                EXPECT_FALSE(b->text().trimmed().isEmpty()) << name.toStdString() << " " << b->objectName().toStdString();
            }
        }
        for (QGroupBox *g : w->findChildren<QGroupBox *>()) {
            if (g->isVisibleTo(w)) {
                EXPECT_FALSE(g->title().isEmpty()) << name.toStdString() << " " << g->objectName().toStdString();
            }
        }
        const QString dir = qEnvironmentVariable("LUDEX_SHOT_DIR");
        // An unset variable reads as empty, so an ordinary run writes no files. Otherwise the name
        // is built from window and language, for example convert_text_de.png.
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            w->grab().save(QDir(dir).filePath(name + QLatin1Char('_') + lang() + QStringLiteral(".png")));
        }
    }
};

} // namespace

// Opens the three import windows in turn with real data in them, looks at each and cancels it. The
// windows are filled first because controls may show up only once something is loaded.
TEST_P(ImportWindows, EveryControlShowsItsText)
{
    auto form = Start();
    ASSERT_TRUE(form);
    const QString folder = QDir(root.path()).filePath(QStringLiteral("texte"));
    QDir().mkpath(folder);
    const QString book = QDir(folder).filePath(QStringLiteral("adressen.xls"));
    ASSERT_TRUE(WriteTestXls(book, {{"Kunden", {{"Name", "Ort", "PLZ"}, {"Müller", "Köln", "50667"}, {"Schmidt", "Ulm", "89073"}}},
                                    {"Lieferanten", {{"Name", "Ort"}, {"Weber", "Bonn"}}}}));
    fileDialogs.choose(book);
    OnModal<TConvertTextDialog>([&](TConvertTextDialog *d) {
        // Lets the event loop run for a moment, so that layout and painting are done before the
        // window is examined and grabbed.
        QTest::qWait(50);
        Look(d, QStringLiteral("convert_text"));
        // The line of names counts as row 1 here, since it was not taken as captions. "Köln" is
        // therefore in column 2 of row 2. The preview shows the first sheet.
        EXPECT_EQ(d->Preview().Cell(2, 2), QStringLiteral("Köln"));
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("LoadTextList"));

    ASSERT_TRUE(WriteTestDocx(folder + QStringLiteral("/a.docx"), {"Eingang", "Raum 12", "Büro"}));
    OnModal<TReadTextDataDlg>([&](TReadTextDataDlg *d) {
        d->FileTypeComboBox->setCurrentIndex(1);
        d->FileTypeComboBoxChange();
        d->SearchDirLabel->setText(folder);
        d->LoadTextDataButton->click();
        QTest::qWait(50);
        Look(d, QStringLiteral("merge_text_lists"));
        d->CancelButton->click();
    });
    form->RunCommand(QStringLiteral("MergeTextLists"));

    OnModal<TImportConvertDlg>([&](TImportConvertDlg *d) {
        d->ChooseFile = [&]() -> std::optional<QString> { return book; };
        d->LoadFileButton->click();
        QTest::qWait(50);
        Look(d, QStringLiteral("measuring_points"));
        d->Button2->click();
    });
    form->RunCommand(QStringLiteral("TextListMeasuringPoints"));
}

INSTANTIATE_TEST_SUITE_P(Languages, ImportWindows, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 2 ? "German" : "English"; });

// A list of three rows read by a new user: three records, whether its last
// line ends with a break or not and whatever its encoding; umlauts come
// through alike. Each file goes into the list the import found.
TEST_F(ShippedStartTest, ThreeRowsGiveThreeRecordsInEveryFormat)
{
    auto form = Launch();
    ASSERT_TRUE(form);
    const QStringList rows{QStringLiteral("Äpfel"), QStringLiteral("Birnen"), QStringLiteral("Köln")};
    const QString text = rows.join(QStringLiteral("\r\n"));
    // The encoder writes the byte-order mark in front of its first output, so it serves for one
    // case only. Its result is turned into a QByteArray at once, because encode returns an object
    // that does the work on conversion.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const std::function<void(TConvertTextDialog *)> asIs = [](TConvertTextDialog *) {};
    struct Case {
        const char *what;
        const char *name;
        QByteArray bytes; // empty: a workbook of the rows
        std::function<void(TConvertTextDialog *)> choose;
    };
    // In Windows-1252 "Ä" is the single byte C4, followed here by "p", which is not valid UTF-8,
    // so the encoding has to be told from the bytes. In the case with "Obst" the file has four
    // lines, and the first must become a caption to leave three records.
    const std::vector<Case> cases = {
        {"UTF-8 with a final line break", "liste.csv", (text + QStringLiteral("\r\n")).toUtf8(), asIs},
        {"UTF-8 without a final line break", "liste.csv", text.toUtf8(), asIs},
        {"UTF-8 with a byte-order mark", "liste.txt", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), asIs},
        {"Windows-1252", "liste.csv", EncodeCodePage(CodePage::Cp1252, text + QStringLiteral("\n")), asIs},
        {"UTF-16 with a byte-order mark", "liste.txt", QByteArray(utf16.encode(text + QStringLiteral("\r\n"))), asIs},
        {"an .xlsx workbook", "liste.xlsx", {}, asIs},
        {"a line of names first", "liste.csv", ("Obst\n" + text + "\n").toUtf8(),
         [](TConvertTextDialog *d) { d->UseFirstRowAsColNamesCheckBox->setChecked(true); }},
        {"without overwriting", "liste.csv", text.toUtf8(),
         [](TConvertTextDialog *d) { d->OverwriteTextCheckBox->setChecked(false); }},
        {"replacing the list without overwriting", "liste.csv", text.toUtf8(),
         [](TConvertTextDialog *d) {
             d->DeleteTextListRadioButton->setChecked(true);
             d->OverwriteTextCheckBox->setChecked(false);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = QDir(root.path()).filePath(QLatin1String(c.name));
        // Several cases use the same file name, so the file of an earlier one is removed before
        // the next is written.
        QFile::remove(file);
        if (c.bytes.isEmpty()) {
            ASSERT_TRUE(WriteTestWorkbook(file, {{rows[0]}, {rows[1]}, {rows[2]}}));
        } else {
            Write(file, c.bytes);
        }
        // Each file goes into a fresh list, as after "Textliste löschen".
        ResetTextList(TextList(), TTextListDefaults{});
        fileDialogs.choose(file);
        OnModal<TConvertTextDialog>([&c](TConvertTextDialog *d) {
            // The case's own choices have to be made before OK, which imports with whatever the
            // window shows at that moment.
            c.choose(d);
            d->OKButton->click();
            // The three controls are put back to their usual state after the import, so that a
            // choice made for one case does not carry over into the next window.
            d->UseFirstRowAsColNamesCheckBox->setChecked(false);
            d->OverwriteTextCheckBox->setChecked(true);
            d->InsertTextRadioButton->setChecked(true);
        });
        form->RunCommand(QStringLiteral("ImportTextList"));
        // Compares the whole list, so an empty fourth record from a final line break would fail
        // just as a missing row or a damaged umlaut would.
        EXPECT_EQ(GridRows(TextList()), rows);
    }
}
