/*
 * Runs small scripts through the interpreter and checks what they print, what they report and
 * which files they leave behind. Most tests build a script text, pass it to Run and compare prints
 * and StatusHas; those for the watched folder set JobFile and call ProcessNextJob, which also
 * files the script away. Where a value exists only during a print, the test puts its own lambda
 * into Services.Output and reads it there. Since prints and the status lines pile up over runs,
 * tests with several runs clear them in between. The last test swaps the recorder for the real
 * printer and PDF output.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "auto_job_fixture.h"
#include "output/output_services.h"
#include "output/output_state.h"
#include "pdf/pdf_output.h"
#include "printers/print_run.h"
#include "render/painter.h"
#include "platform/code_page.h"
#include "support/xls_test_workbook.h"
#include "support/xlsx_test_workbook.h"

using namespace lx;
using namespace lx::test;

namespace {

const char *const Head = ":#layoutfile#label.qxf;\n";

// An empty names list means that nothing was printed; result then tells a run that failed from one
// that had nothing to print.
struct ScriptCase {
    const char *what;
    QString script;
    bool result;
    QStringList names; // the field "Name" at each print, lines joined by "|"
};

} // namespace

// The command forms, one print per expected entry.
TEST_F(AutoJobFixture, CommandTable)
{
    const QString abs = jobs + QStringLiteral("/label.qxf");
    // The field name ends at the first "@" after it and the rest up to the semicolon is the value,
    // so ":@Name@a@b@c;" gives "a@b@c". The value is then cut at DivString: "eins | zwei" becomes
    // two lines, which the comparison joins to "eins|zwei".
    const std::vector<ScriptCase> cases = {
        {"bare layout name, text field", QString(Head) + ":@Name@Hallo;\n:#print#;\n:#eof#;\n", true, {"Hallo"}},
        {"full path after a blank", ":#layoutfile " + abs + ";\n:@Name@X;\n:#print#;\n:#eof#;\n", true, {"X"}},
        {"a line starting with / is a comment", QString(Head) + ":@Name@B;\n/:#print#;\n:#print#;\n:#eof#;\n", true,
         {"B"}},
        {"a comment pair before a print prints",
         QString(Head) + ":@Name@C;\n //note//:#print#;\n:#eof#;\n", true, {"C"}},
        {"printer line does not print", QString(Head) + ":#printer#K1;\n:@Name@D;\n:#print#;\n:#eof#;\n", true,
         {"D"}},
        {"@ inside the value stays", QString(Head) + ":@Name@a@b@c;\n:#print#;\n:#eof#;\n", true, {"a@b@c"}},
        {"separator splits into lines", QString(Head) + ":@Name@eins | zwei;\n:#print#;\n:#eof#;\n", true,
         {"eins|zwei"}},
        {"field line without prefix", QString(Head) + "Name@frei text;\n:#print#;\n:#eof#;\n", true,
         {"frei text"}},
        {"tabs between keyword and value", QString(Head) + ":@Name@\t\t\tT;\n:#print#;\n:#eof#;\n", true, {"T"}},
        {"two labels", QString(Head) + ":@Name@1;\n:#print#;\n:#nextlabel#;\n:@Name@2;\n:#print#;\n:#eof#;\n", true,
         {"1", "2"}},
        // Cut short (a sender that died): nothing of it prints.
        {"no :#eof: nothing printed", QString(Head) + ":@Name@E;\n:#print#;\n", false, {}},
        {":#eof only inside a comment", QString(Head) + ":@Name@E;\n:#print#;\n// :#eof#; //\n", false, {}},
        {":#eof only as a data line", QString(Head) + ":#textdata#;\n:#eof#;\n:@Name@E;\n:#print#;\n", false, {}},
        {"missing :#enddata", QString(Head) + ":#textdata#;\nx\ny\n", false, {}},
        {"bad copies number", QString(Head) + ":#copies#drei;\n:#print#;\n:#eof#;\n", false, {}},
        {"missing layout", ":#layoutfile#fehlt.qxf;\n:#print#;\n:#eof#;\n", false, {}},
        {"a pass without print ends the run", QString(Head) + ":@Name@F;\n:#eof#;\n", true, {}},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Both collect over runs; without clearing, a case would also see the prints and messages
        // of the cases before it.
        prints.clear();
        process.ClearStatus();
        EXPECT_EQ(Run(c.script), c.result) << Status().toStdString();
        QStringList names;
        for (const RecordedPrint &p : prints)
            names.append(p.name.join(QLatin1Char('|')));
        // Compares the number of prints as well as their texts, so a print too many fails too.
        EXPECT_EQ(names, c.names);
        // Holds after failed runs too, among them the one with the bad copies number.
        EXPECT_EQ(options->CopyCount, 1);
    }
}

TEST_F(AutoJobFixture, FailedLinesAreNamed)
{
    EXPECT_FALSE(Run(QString(Head) + ":@Name@A;\n:#copies#x;\n:#print#;\n:#eof#;\n"));
    EXPECT_TRUE(StatusHas(QStringLiteral("(99000) 3: (99003) x"))) << Status().toStdString();
    // The next check would otherwise be able to match a message of the run before.
    process.ClearStatus();
    EXPECT_FALSE(Run(QString(Head) + ":@Name@A;\n"));
    EXPECT_TRUE(StatusHas(QStringLiteral("(99000) 3: (99001)"))) << Status().toStdString();
    process.ClearStatus();
    EXPECT_FALSE(Run(QString(Head) + ":#textdata#;\na\n"));
    EXPECT_TRUE(StatusHas(QStringLiteral("(99000) 4: (99001)"))) << Status().toStdString();
}

TEST_F(AutoJobFixture, CopiesPrinterAndRestoredOptions)
{
    // Given known values first, so that the comparison after the run can show that the script left
    // them alone.
    options->CreatePrintData = false;
    options->SaveJobOnPrinting = false;
    // The script's own separator "/" replaces " | " for this run only, so "a/b" becomes the two
    // lines a and b.
    EXPECT_TRUE(Run(QString(Head) + ":#printer#K1;\n:#separator#/;\n:#copies#3;\n:@Name@a/b;\n:#print#;\n:#eof#;\n"));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].copies, 3);
    EXPECT_EQ(prints[0].printer, QStringLiteral("Etiketten A"));
    EXPECT_EQ(prints[0].name, (QStringList{"a", "b"}));
    // K1 was looked up in the printer table and handed to UseForJob once, with capture set.
    EXPECT_EQ(printer.captured, QStringList{QStringLiteral("Etiketten A")});
    EXPECT_GE(printer.jobPrinterSelections, 1);
    EXPECT_TRUE(StatusHas(QStringLiteral("(37708) >Etiketten A<")));
    EXPECT_TRUE(StatusHas(QStringLiteral("(37709) 3")));
    // Everything a script changes comes back.
    EXPECT_EQ(options->DivString, QStringLiteral(" | "));
    EXPECT_FALSE(options->CreatePrintData);
    EXPECT_EQ(options->CopyCount, 1);

    // An unknown printer leaves the job's printer.
    prints.clear();
    // K2 leads to a name that IsInstalled denies. The run still succeeds and prints, only without
    // switching to that printer.
    EXPECT_TRUE(Run(QString(Head) + ":#printer#K2;\n:@Name@x;\n:#print#;\n:#eof#;\n"));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_NE(prints[0].printer, QStringLiteral("Nicht da"));
}

TEST_F(AutoJobFixture, TabSeparators)
{
    // Tabs survive only on ":#separator" lines.
    QString seen;
    // The separator is read during the print because the run puts DivString back at its end;
    // afterwards it would show " | " again.
    process.Services.Output = [&] {
        seen = options->DivString;
        return OutputResult::Done;
    };
    EXPECT_TRUE(Run(QString(Head) + ":#separator#\t;\n:#print#;\n:#eof#;\n"));
    EXPECT_EQ(seen, QStringLiteral("\t"));
    EXPECT_TRUE(Run(QString(Head) + ":#lfseparator#\t;\n:#print#;\n:#eof#;\n"));
    EXPECT_EQ(seen, QString());
}

TEST_F(AutoJobFixture, FailedOrCancelledPrintFailsTheScript)
{
    // Both answers lead to the same reason, 99006. The recorder notes the print before it answers,
    // so prints is not empty here and is not what gets checked.
    for (OutputResult r : {OutputResult::Failed, OutputResult::Cancelled}) {
        answer = r;
        process.ClearStatus();
        EXPECT_FALSE(Run(QString(Head) + ":@Name@A;\n:#print#;\n:#eof#;\n"));
        EXPECT_TRUE(StatusHas(QStringLiteral("(99006)")));
    }
}

// A field missing in the layout does not fail the run; the label prints and only the status tells
// of it.
TEST_F(AutoJobFixture, UnknownFieldGetsAStatusLine)
{
    EXPECT_TRUE(Run(QString(Head) + ":@Nirgends@A;\n:#print#;\n:#eof#;\n"));
    EXPECT_TRUE(StatusHas(QStringLiteral("(99007) Nirgends")));
}

// A field line whose name is empty names no field: the plate (whose name
// is empty) keeps its lines and gets no characters; the line is reported
// as an unknown field.
TEST_F(AutoJobFixture, AnEmptyFieldNameChangesNothing)
{
    // Kind, group and lines of each object as one text, from index 0 on, so the plate is part of
    // it. A difference then shows up readably in the test's output.
    const auto objects = [] {
        QStringList shown;
        for (int i = 0; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = (*CurrentJob)[i];
            shown << QStringLiteral("%1/%2/%3").arg(int(o.Kind)).arg(o.Group).arg(o.Lines.join(u'|'));
        }
        return shown.join(u'\n').toStdString();
    };
    // Brings the job into the state a finished run leaves, with the fields already emptied, so the
    // later runs can be compared with it directly.
    ASSERT_TRUE(Run(QString(Head) + ":#print#;\n:#eof#;\n")) << Status().toStdString();
    (*CurrentJob)[0].Lines = {QStringLiteral("Platte")};
    // The runs below load the layout from disk, so the plate's line has to be saved or they would
    // not find it.
    QString error;
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    const std::string before = objects();
    // Makes sure that the snapshot really shows the plate's line; otherwise the comparison below
    // could not notice its loss.
    ASSERT_NE(before.find("Platte"), std::string::npos);
    // An empty name with a value, the form without the colon, and an empty name with nothing after
    // it.
    for (const char *line : {":@@x@;", "@x y;", ":@@;"}) {
        SCOPED_TRACE(line);
        process.ClearStatus();
        ASSERT_TRUE(Run(QString(Head) + line + "\n:#print#;\n:#eof#;\n")) << Status().toStdString();
        EXPECT_EQ(objects(), before);
        EXPECT_TRUE(StatusHas(QStringLiteral("(99007)"))) << Status().toStdString();
    }
}

// A fixed text without a name (an imported drawing's text) is no field:
// loading the layout keeps its lines and characters; named fields are
// still emptied and filled.
TEST_F(AutoJobFixture, UnnamedFixedTextsKeepTheirLinesAndCharacters)
{
    OpenLabel();
    TextSpec fixed;
    fixed.Group = 3;
    fixed.Lines = {QStringLiteral("Fest")};
    fixed.Left = 100;
    fixed.Top = 4000;
    fixed.Right = 3000;
    fixed.Bottom = 5000;
    // The case depends on the name being empty; a named text would count as a field and be emptied
    // on loading.
    ASSERT_TRUE(AddText(fixed).Name.isEmpty());
    QString error;
    // Replaces the label.qxf of this test's own folder, so the run below loads the layout with the
    // third text in it.
    ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    CurrentJob->Clear();

    ASSERT_TRUE(Run(QString(Head) + ":@Name@B;\n:#print#;\n:#eof#;\n")) << Status().toStdString();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].name, QStringList{QStringLiteral("B")});
    QString lines;
    int characters = 0;
    // The job still holds the printed label after the run, so the fixed text can be looked up in
    // it by its group, 3.
    for (int i = 1; i < CurrentJob->Count(); ++i) {
        const TBMObject &o = (*CurrentJob)[i];
        if (o.Group != 3)
            continue;
        if (o.Kind == ObjectKind::DataHeader)
            lines = o.Lines.join(u'|');
        // Adds 1 for a character and 0 for the header; "Fest" must give 4.
        characters += o.Kind == ObjectKind::Character;
    }
    EXPECT_EQ(lines, QStringLiteral("Fest"));
    EXPECT_EQ(characters, 4);
}

TEST_F(AutoJobFixture, HeaderWorkbookRowsAndTableCopies)
{
    // The first row names the fields and the other three are one label each, hence three prints
    // from one print command.
    ASSERT_TRUE(WriteTestWorkbook(texts + QStringLiteral("/daten.xlsx"),
                                  {{"Name", "Code"}, {"Anna", "1"}, {"Bert", ""}, {"Cora", "3"}}));
    // The %1 takes an additional header line or nothing, so the same script runs with and without
    // table copies.
    const QString script = QStringLiteral(":#beginheader#;\n:#texttable#daten.xlsx;\n%1:#endheader#;\n") + Head
                           + ":@Name@leer;\n:@Code@C;\n:#print#;\n:#eof#;\n";
    EXPECT_TRUE(Run(script.arg(QString())));
    ASSERT_EQ(prints.size(), 3u);
    // The table's value wins over "leer", which the script itself gives to the field.
    EXPECT_EQ(prints[0].name, QStringList{"Anna"});
    EXPECT_EQ(prints[1].name, QStringList{"Bert"});
    EXPECT_EQ(prints[2].name, QStringList{"Cora"});
    EXPECT_EQ(prints[0].code, QStringList{"1"});
    EXPECT_EQ(prints[1].code, QStringList{"C"}); // an empty cell keeps the script's value
    prints.clear();
    // Three rows with two copies each make six prints; the copies are separate prints here, not a
    // copy count.
    EXPECT_TRUE(Run(script.arg(QStringLiteral(":#tablecopies#2;\n"))));
    EXPECT_EQ(prints.size(), 6u);
    // A missing workbook: no table values, one print.
    prints.clear();
    // A workbook that cannot be found is no error, unlike one outside the allowed folders, which
    // fails the run with 99004.
    EXPECT_TRUE(Run(QStringLiteral(":#beginheader#;\n:#texttable#fehlt.xlsx;\n:#endheader#;\n") + Head
                    + ":@Name@s;\n:#print#;\n:#eof#;\n"));
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].name, QStringList{"s"});
}

// An .xls header table runs like its .xlsx twin.
TEST_F(AutoJobFixture, HeaderWorkbookXlsRunsLikeItsXlsxTwin)
{
    // Both files are written from the same rows, so a difference between the runs can only come
    // from reading the format.
    const std::vector<QStringList> rows = {{"Name", "Code"}, {"Anna", "1"}, {"Bert", ""}, {"Cora", "3"}};
    ASSERT_TRUE(WriteTestWorkbook(texts + QStringLiteral("/daten.xlsx"), rows));
    QString error;
    ASSERT_TRUE(WriteTestXls(texts + QStringLiteral("/daten.xls"), {{"Tabelle1", rows}}, &error)) << error.toStdString();
    std::vector<std::pair<QStringList, QStringList>> runs[2];
    for (int i = 0; i < 2; ++i) {
        prints.clear();
        process.ClearStatus();
        const QString name = i == 0 ? QStringLiteral("daten.xlsx") : QStringLiteral("daten.xls");
        EXPECT_TRUE(Run(":#beginheader#;\n:#texttable#" + name + ";\n:#endheader#;\n" + Head
                        + ":@Name@leer;\n:@Code@C;\n:#print#;\n:#eof#;\n"))
            << Status().toStdString();
        for (const RecordedPrint &p : prints)
            runs[i].emplace_back(p.name, p.code);
    }
    // Checked before the comparison, since two runs that printed nothing would also be equal.
    ASSERT_EQ(runs[0].size(), 3u);
    EXPECT_EQ(runs[1], runs[0]);
}

TEST_F(AutoJobFixture, TextDataRowsSkipMarkedLines)
{
    // The line starting with ":#?" is left out, so three lines give two rows and "c" moves up to
    // the second.
    EXPECT_TRUE(Run(QString(Head) + ":#textdata#;\na | 1\n:#? b | 2\nc | 3\n:#enddata#;\n:#print#;\n:#eof#;\n"));
    ASSERT_EQ(prints.size(), 1u);
    ASSERT_EQ(prints[0].rows.size(), 2u);
    // Only the first two columns are compared, as the grid may be wider than the data.
    EXPECT_EQ(prints[0].rows[0].mid(0, 2), (QStringList{"a", "1"}));
    EXPECT_EQ(prints[0].rows[1].mid(0, 2), (QStringList{"c", "3"}));
}

TEST_F(AutoJobFixture, ExtTextColumnsFillCyclically)
{
    // The numbers after the command are target columns: the first part of a line goes to column 3,
    // the second to column 4. Two lines for five rows start over after the second, which gives x,
    // y, x, y, x.
    EXPECT_TRUE(Run(QString(Head)
                    + ":#textdata#;\nr1\nr2\nr3\nr4\nr5\n:#enddata#;\n:#exttextCol#3,4;\nx | 1\ny | 2\n:#enddata#;\n"
                      ":#print#;\n:#eof#;\n"));
    ASSERT_EQ(prints.size(), 1u);
    const auto &rows = prints[0].rows;
    ASSERT_EQ(rows.size(), 5u);
    const QStringList col3{"x", "y", "x", "y", "x"};
    const QStringList col4{"1", "2", "1", "2", "1"};
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[size_t(r)].value(0), QStringLiteral("r%1").arg(r + 1));
        // Index 2 is column 3, because the recorder leaves out column 0. value() gives an empty
        // text for a short row instead of stopping the test.
        EXPECT_EQ(rows[size_t(r)].value(2), col3[r]);
        EXPECT_EQ(rows[size_t(r)].value(3), col4[r]);
    }
}

TEST_F(AutoJobFixture, ProtocolsAtEveryNextLabelNeverOverwritten)
{
    options->AutoJobCreateProtocolFile = true;
    const QString script = QString(Head) + ":@Name@1;\n:#print#;\n:#nextlabel#;\n:@Name@2;\n:#print#;\n"
                           ":#nextlabel#;\n:#eof#;\n";
    EXPECT_TRUE(Run(script, false));
    QDir printed(watched + QStringLiteral("/Printed"));
    QStringList protocols = printed.entryList({QStringLiteral("*Protokol")}, QDir::Files);
    // Two next-label lines make two protocols. The end of the run adds no third one, because
    // nothing was printed after the last next-label.
    EXPECT_EQ(protocols.size(), 2) << protocols.join(QLatin1Char(',')).toStdString();
    // A second run in the same minute adds, never overwrites.
    EXPECT_TRUE(Run(script, false));
    protocols = printed.entryList({QStringLiteral("*Protokol")}, QDir::Files);
    EXPECT_EQ(protocols.size(), 4);
    // The job's name is built from the layout each time, not grown.
    EXPECT_EQ(QFileInfo(CurrentJob->FileName).fileName(), QStringLiteral("14-03-2026 10-15 label.qxf"));
    // Suppressed: none.
    QDir(watched + QStringLiteral("/Printed")).removeRecursively();
    EXPECT_TRUE(Run(script, true));
    EXPECT_FALSE(QFileInfo::exists(watched + QStringLiteral("/Printed")));
    // Without a next-label line the end of the run writes one.
    EXPECT_TRUE(Run(QString(Head) + ":@Name@1;\n:#print#;\n:#eof#;\n", false));
    EXPECT_EQ(QDir(watched + QStringLiteral("/Printed")).entryList({QStringLiteral("*Protokol")}, QDir::Files).size(),
              1);
}

TEST_F(AutoJobFixture, ThreeEncodings)
{
    // The umlaut and the euro sign are written differently in each encoding: "ü" is the single
    // byte FC in code page 1252 and the two bytes C3 BC in UTF-8.
    const QString script = QString(Head) + QStringLiteral(":@Name@Müller €;\n:#print#;\n:#eof#;\n");
    QByteArray utf8Bom = QByteArray("\xEF\xBB\xBF") + script.toUtf8();
    QByteArray utf16;
    // The byte order mark for little endian, so the low byte of each unit must come first below:
    // the euro sign, 20AC, is written as AC 20.
    utf16.append("\xFF\xFE");
    for (QChar ch : script) {
        utf16.append(char(ch.unicode() & 0xFF));
        utf16.append(char(ch.unicode() >> 8));
    }
    const QByteArray plainUtf8 = script.toUtf8();
    const QByteArray cp1252 = EncodeCodePage(CodePage::Cp1252, script);
    // If the two were equal, the last case would not test the code page at all. Neither has a mark
    // in front, so the interpreter has to tell them apart by their bytes.
    ASSERT_NE(cp1252, plainUtf8);
    for (const QByteArray &bytes : {utf8Bom, utf16, plainUtf8, cp1252}) {
        prints.clear();
        // The script is written as raw bytes; the QString form of WriteScript would turn it into
        // UTF-8.
        EXPECT_TRUE(process.ProcessJobFile(WriteScript(QStringLiteral("e.lpj"), bytes), true));
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0].name, QStringList{QStringLiteral("Müller €")});
    }
}

TEST_F(AutoJobFixture, PathsStayInsideTheirFolders)
{
    // A layout outside the jobs and layouts folders, reachable by "..", by a
    // full path and by a link.
    const QString layouts = options->DirLayouts = Dir("layouts");
    QDir().mkpath(layouts);
    QDir().mkpath(Dir("outside"));
    // The target really exists, so the run is refused for its place and not for a missing file.
    ASSERT_TRUE(QFile::copy(jobs + QStringLiteral("/label.qxf"), Dir("outside") + QStringLiteral("/label.qxf")));
    ASSERT_TRUE(QFile::link(Dir("outside") + QStringLiteral("/label.qxf"), jobs + QStringLiteral("/link.qxf")));
    ASSERT_TRUE(QFile::link(Dir("outside") + QStringLiteral("/label.qxf"), layouts + QStringLiteral("/link.qxf")));
    ASSERT_TRUE(WriteTestWorkbook(Dir("outside") + QStringLiteral("/t.xlsx"), {{"Name"}, {"x"}}));
    struct Case {
        const char *what;
        QString head;
        int text; // the reason named after the line
    };
    // Layouts are refused with 99015, pictures, symbols and tables with 99004. The last case uses
    // backslashes, which must count as folder separators as well.
    const std::vector<Case> cases = {
        {"dot dot", ":#layoutfile#../outside/label.qxf;\n", 99015},
        {"outside path", ":#layoutfile " + Dir("outside") + "/label.qxf;\n", 99015},
        {"out of the layouts folder by dot dot", ":#layoutfile " + layouts + "/../outside/label.qxf;\n", 99015},
        {"link out", ":#layoutfile#link.qxf;\n", 99015},
        {"link out of the layouts folder", ":#layoutfile " + layouts + "/link.qxf;\n", 99015},
        {"graphic dot dot", QString(Head) + ":$Name$../outside/p.bmp;\n", 99004},
        {"symbol outside", QString(Head) + ":#symbolfile " + Dir("outside") + "/s.bms;\n", 99004},
        {"table outside", ":#beginheader#;\n:#texttable#" + Dir("outside") + "/t.xlsx;\n:#endheader#;\n", 99004},
        {"table dot dot", ":#beginheader#;\n:#texttable#..\\outside\\t.xlsx;\n:#endheader#;\n", 99004},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prints.clear();
        process.ClearStatus();
        const QString script = c.head + ":#print#;\n:#eof#;\n";
        EXPECT_FALSE(Run(script));
        EXPECT_TRUE(prints.empty());
        // The number of line ends in head is the number of its last line, which is the offending
        // one in most cases: 1 for a layout line, 2 for a graphic after the layout. In the table
        // cases head has three lines but the fault is in the second, hence the second form below.
        const int line = int(c.head.count(QLatin1Char('\n')));
        const bool named = StatusHas(QStringLiteral("(99000) %1: (%2)").arg(line).arg(c.text))
                           || StatusHas(QStringLiteral("(99000) 2: (%1)").arg(c.text));
        EXPECT_TRUE(named) << Status().toStdString();
    }
    // A link that stays inside is fine, and so is a full path into the
    // layouts folder.
    ASSERT_TRUE(QFile::link(jobs + QStringLiteral("/label.qxf"), jobs + QStringLiteral("/inside.qxf")));
    EXPECT_TRUE(Run(":#layoutfile#inside.qxf;\n:@Name@i;\n:#print#;\n:#eof#;\n"));
    ASSERT_TRUE(QFile::copy(jobs + QStringLiteral("/label.qxf"), layouts + QStringLiteral("/Schild.qxf")));
    prints.clear();
    // The name differs from the file's in upper and lower case and is still found.
    EXPECT_TRUE(Run(":#layoutfile " + layouts + "/schild.QXF;\n:@Name@L;\n:#print#;\n:#eof#;\n")) << Status().toStdString();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].name, QStringList{QStringLiteral("L")});
    // LayoutFile holds the path as it is on disk, with the file's own spelling, and not as the
    // script wrote it.
    EXPECT_EQ(process.LayoutFile, QFileInfo(layouts + QStringLiteral("/Schild.qxf")).canonicalFilePath());
}

TEST_F(AutoJobFixture, SaveOnPrintingWritesOnlyTheLayout)
{
    options->SaveJobOnPrinting = true;
    // A backup could land beside the layout and upset the count of files at the end.
    options->SaveBackup = false;
    options->AutoJobCreateJobFile = true;
    const QString layout = jobs + QStringLiteral("/label.qxf");
    {
        // An hour old, so that a rewrite shows in its time.
        QFile f(layout);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // Read after the file was set back, so it is about an hour before a possible rewrite.
    const QDateTime before = QFileInfo(layout).lastModified();
    EXPECT_TRUE(Run(QString(Head) + ":@Name@z;\n:#print#;\n:#nextlabel#;\n:#eof#;\n", false));
    EXPECT_TRUE(options->SaveJobOnPrinting);
    // The job file of the label went into Printed/, the layout was rewritten.
    const QStringList saved = QDir(watched + QStringLiteral("/Printed")).entryList({QStringLiteral("*label.qxf")});
    EXPECT_EQ(saved.size(), 1);
    EXPECT_GE(QFileInfo(layout).lastModified(), before);
    EXPECT_GT(QFileInfo(layout).lastModified(), before);
    // Just the layout itself: the label's job file with the date in its name must not end up among
    // the layouts.
    EXPECT_EQ(QDir(jobs).entryList(QDir::Files).size(), 1);
}

// ---- the watched folder ----

TEST_F(AutoJobFixture, ClaimedScriptsAreFiledAway)
{
    const QString ok = QString(Head) + ":@Name@a;\n:#print#;\n:#eof#;\n";
    WriteScript(QStringLiteral("job.lpj"), ok);
    // A bare name, taken to be in the watched folder.
    process.JobFile = QStringLiteral("job.lpj");
    // The outcome tells a printed script from a failed one, and the folder it is moved to follows
    // from it: Printed or Fehler.
    EXPECT_EQ(process.ProcessNextJob(), ScriptOutcome::Printed);
    EXPECT_FALSE(QFileInfo::exists(watched + QStringLiteral("/job.lpj")));
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/Printed/14-03-2026 10-15 job.lpj")));
    // The same name within the same minute gets " 2 ".
    WriteScript(QStringLiteral("job.lpj"), ok);
    // JobFile is not set again: it keeps its name after a run, so the new file of the same name is
    // picked up.
    EXPECT_EQ(process.ProcessNextJob(), ScriptOutcome::Printed);
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/Printed/14-03-2026 10-15 2 job.lpj")));
    // Nothing may stay behind in the folder for scripts in work once they are filed.
    EXPECT_TRUE(QDir(watched + QStringLiteral("/Processing")).isEmpty());

    // A failing script goes to Fehler/ and asks to halt.
    int halts = 0;
    process.HaltRequested = [&] { ++halts; };
    WriteScript(QStringLiteral("bad.lpj"), QStringLiteral(":#layoutfile#fehlt.qxf;\n:#print#;\n:#eof#;\n"));
    process.JobFile = QStringLiteral("bad.lpj");
    EXPECT_EQ(process.ProcessNextJob(), ScriptOutcome::Failed);
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/Fehler/14-03-2026 10-15 bad.lpj")));
    // Counted once for the failure; the printed scripts before it ran without the callback, so
    // they could not add to it.
    EXPECT_EQ(halts, 1);
    // Without this option a failed script is still filed in Fehler, but the halt is not asked for
    // again, so the count stays at 1.
    options->AutoJobHaltOnError = false;
    WriteScript(QStringLiteral("bad.lpj"), QStringLiteral(":#layoutfile#fehlt.qxf;\n:#print#;\n:#eof#;\n"));
    EXPECT_EQ(process.ProcessNextJob(), ScriptOutcome::Failed);
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/Fehler/14-03-2026 10-15 2 bad.lpj")));
    EXPECT_EQ(halts, 1);

    // DELETEJOBFILE removes a printed script.
    options->AutoJobDeleteJobFile = true;
    WriteScript(QStringLiteral("weg.lpj"), ok);
    process.JobFile = QStringLiteral("weg.lpj");
    // Deleting replaces the filing: the script is neither in the watched folder nor in Printed.
    EXPECT_EQ(process.ProcessNextJob(), ScriptOutcome::Printed);
    EXPECT_FALSE(QFileInfo::exists(watched + QStringLiteral("/weg.lpj")));
    EXPECT_TRUE(QDir(watched + QStringLiteral("/Printed")).entryList({QStringLiteral("*weg.lpj")}).isEmpty());

    // A link is never read: it goes to Fehler/.
    QDir().mkpath(Dir("outside-src"));
    // The target is a good script that would print, so the failure can only come from its being a
    // link.
    WriteScript(QStringLiteral("ziel.txt"), ok.toUtf8(), Dir("outside-src"));
    ASSERT_TRUE(QFile::link(Dir("outside-src") + QStringLiteral("/ziel.txt"), watched + QStringLiteral("/link.lpj")));
    process.JobFile = QStringLiteral("link.lpj");
    prints.clear();
    EXPECT_EQ(process.ProcessNextJob(), ScriptOutcome::Failed);
    EXPECT_TRUE(prints.empty());
    // The link itself was moved, not a copy of what it points to.
    EXPECT_TRUE(QFileInfo(watched + QStringLiteral("/Fehler/14-03-2026 10-15 link.lpj")).isSymLink());
}

TEST_F(AutoJobFixture, GraphicFieldTakesThePictureFitted)
{
    // Four times as wide as high. In the field's box of 2900 by 1000 a picture using the full
    // width would be 725 high.
    QImage picture(200, 50, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(graphics + QStringLiteral("/logo.bmp"), "bmp"));
    // Starts at -1 so that an output that was never called differs from a label without a picture.
    int pictures = -1;
    QSize size;
    std::uint8_t generated = 0;
    process.Services.Output = [&] {
        pictures = 0;
        for (int i = 0; i < CurrentJob->Count(); ++i) {
            const TBMObject &o = (*CurrentJob)[i];
            if (o.Kind == ObjectKind::Picture) {
                ++pictures;
                size = o.Bitmap.size();
                generated = o.Generated;
                // Fitted into the field's box, proportions kept.
                EXPECT_LE(o.XR - o.XL, 3000);
                EXPECT_LE(o.YR - o.YL, 1000);
                const double aspect = double(o.Bitmap.width()) / o.Bitmap.height();
                // The lower bound of 1 keeps a picture without height from causing a division by
                // zero; the tolerance takes up rounding to whole units.
                EXPECT_NEAR(double(o.XR - o.XL) / std::max(1, o.YR - o.YL), aspect, 0.05);
            }
        }
        return OutputResult::Done;
    };
    options->ScaleVarGrafikImport = true;
    options->ScaleVarGrafikMax = false;
    // The script gives the name without an ending and logo.bmp is found for it.
    EXPECT_TRUE(Run(QString(Head) + ":$Code$logo;\n:#print#;\n:#eof#;\n")) << Status().toStdString();
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(size, QSize(200, 50));
    EXPECT_EQ(generated, 1);
    // A missing picture gives the blank, not a failed run.
    EXPECT_TRUE(Run(QString(Head) + ":$Code$fehlt.jpg;\n:#print#;\n:#eof#;\n"));
    // The values come from the second run, which overwrote those of the first; the blank is 10 by
    // 10.
    EXPECT_EQ(size, QSize(10, 10));
}

// The job file a run writes holds the field's picture in the field's group:
// opened and saved again, the field stays a named text with its entry.
TEST_F(AutoJobFixture, AGraphicFieldKeepsItsEntryInTheJobFileOfTheRun)
{
    QImage picture(200, 50, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(graphics + QStringLiteral("/logo.bmp"), "bmp"));
    {
        CurrentJob->Clear();
        CurrentJob->FileName = jobs + QStringLiteral("/label.qxf");
        QString error;
        ASSERT_TRUE(LoadFromFile(*CurrentJob, &error)) << error.toStdString();
        // The layout is changed and saved before the run, so the run loads "Code" as a graphic
        // field with its entry already in place.
        Field("Code").FieldKind = 1;
        Field("Code").Placeholder = QStringLiteral("#graphicfield_placeholder");
        ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    }
    options->AutoJobCreateJobFile = true;
    // The next-label line is where the label's job file is written; with the protocol suppressed
    // argument off, the run files its results in Printed.
    EXPECT_TRUE(Run(QString(Head) + ":$Code$logo;\n:#print#;\n:#nextlabel#;\n:#eof#;\n", false))
        << Status().toStdString();
    const QDir printed(watched + QStringLiteral("/Printed"));
    const QStringList saved = printed.entryList({QStringLiteral("*label.qxf")});
    ASSERT_EQ(saved.size(), 1);
    const QString path = printed.filePath(saved.front());
    // Each round loads the file the round before has saved, so an entry that survives the first
    // load but is lost on saving shows in the second.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CurrentJob->Clear();
        // Must be set again after Clear, since both loading and saving go to the job's file name.
        CurrentJob->FileName = path;
        QString error;
        ASSERT_TRUE(LoadFromFile(*CurrentJob, &error)) << error.toStdString();
        bool picturePresent = false;
        for (int i = 1; i < CurrentJob->Count(); ++i)
            picturePresent |= (*CurrentJob)[i].Kind == ObjectKind::Picture && (*CurrentJob)[i].Group == Field("Code").Group;
        EXPECT_TRUE(picturePresent);
        EXPECT_TRUE(Field("Code").TextFlags.Has(1));
        EXPECT_EQ(Field("Code").FieldKind, 1);
        EXPECT_EQ(Field("Code").Placeholder, QStringLiteral("#graphicfield_placeholder"));
        ASSERT_TRUE(SaveToFile(*CurrentJob, QString(), &error)) << error.toStdString();
    }
}

TEST_F(AutoJobFixture, ScanLoopRepeatsUntilStopped)
{
    // Two values for three questions: the third call finds the list empty and reports the stop.
    QStringList values{"s1", "s2"};
    QStringList asked;
    process.Services.Scan = [&](const QString &field, bool &stopped) {
        asked.append(field);
        // Tested before a value is taken, because takeFirst must not be called on an empty list.
        stopped = values.isEmpty();
        return stopped ? QString() : values.takeFirst();
    };
    EXPECT_TRUE(Run(QString(Head) + ":#scanloop#Name;\n:#print#;\n:#eof#;\n"));
    // The field is asked for once more than there are labels; the last question is the one that
    // ends the loop.
    EXPECT_EQ(asked, (QStringList{"Name", "Name", "Name"}));
    QStringList names;
    for (const auto &p : prints)
        names.append(p.name.join(QLatin1Char('|')));
    // The stopped scan prints nothing.
    EXPECT_EQ(names, (QStringList{"s1", "s2"}));
}

TEST_F(AutoJobFixture, ProgramPrintersByDefault)
{
    // Without a printer of its own the interpreter uses the program's: the
    // built-in PDF printer is always there.
    process.Services.Printer = nullptr;
    // The third entry of the table, since SetUp uses the first two for K1 and K2.
    options->AutoJobPrinterTab[2] = {QStringLiteral("PDF"), QStringLiteral("Ludex PDF")};
    EXPECT_TRUE(Run(QString(Head) + ":#printer#PDF;\n:@Name@p;\n:#print#;\n:#eof#;\n")) << Status().toStdString();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].printer, QStringLiteral("Ludex PDF"));
    EXPECT_TRUE(StatusHas(QStringLiteral("(37708) >Ludex PDF<")));
}

TEST_F(AutoJobFixture, ScanRowsGoIntoTheCurrentColumnOrAcrossColumns)
{
    TTextListGrid &grid = TextList();
    // The heading row and one empty data row, which the first scan fills instead of adding a row
    // before it.
    ASSERT_EQ(grid.RowCount(), 2);
    grid.SetColCount(4);
    // Column 3 of row 1; the column matters only for a text without the separator.
    grid.SetCurrentCell(3, 1);
    process.ScanValue = QStringLiteral("4711");
    // Without the separator: the current column of the empty last row.
    process.AddScanRow(QStringLiteral("Nr @SCAN"), QStringLiteral("#"));
    // "@SCAN" is replaced inside the text, so what stands around it is kept. Afterwards a new
    // empty row is added with its number, 2, in column 0, ready for the next scan.
    EXPECT_EQ(grid.Cell(3, 1), QStringLiteral("Nr 4711"));
    EXPECT_EQ(grid.Cell(1, 1), QString());
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, 2), QStringLiteral("2"));
    // With it: columns 1, 2, ... whatever the current column.
    process.AddScanRow(QStringLiteral("a#b#c"), QStringLiteral("#"));
    EXPECT_EQ((QStringList{grid.Cell(1, 2), grid.Cell(2, 2), grid.Cell(3, 2)}), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(grid.RowCount(), 4);
    // The scan value is put in first, so a separator inside it cuts as well.
    process.ScanValue = QStringLiteral("x#y");
    // The template has no separator, but the value "x#y" brings one, so it is spread over columns
    // 1 and 2 and column 3 stays empty.
    process.AddScanRow(QStringLiteral("@SCAN"), QStringLiteral("#"));
    EXPECT_EQ((QStringList{grid.Cell(1, 3), grid.Cell(2, 3), grid.Cell(3, 3)}), (QStringList{"x", "y", ""}));
}

// The value the scanner window hands to a script's run is what the label's
// scan field, written into it by the script, prints on the job's printer or
// in its PDF output: not the preview's "PV Scan".
TEST_F(AutoJobFixture, TheScannedValueIsPrintedOnTheLabel)
{
    OpenLabel();
    // Moves the jobs folder to the one from the settings, so the job's file name is set again
    // further down; otherwise the script would not find the layout by its bare name.
    LoadShippedSettings();
    TBMJob &job = *CurrentJob;
    TPrinterLayout &layout = job.PrinterLayout;
    // One label per page on material of the plate's size, so the label is drawn once per output.
    layout = TPrinterLayout();
    layout.MaterialWidth = layout.MultiMatrixWidth = job.Plate().Width;
    layout.MaterialLength = layout.MultiMatrixLength = job.Plate().Height;
    layout.MultiMatrixPos = layout.MatrixPerPageX = layout.MatrixPerPageY = 1;
    auto scan = std::make_unique<TBMObject>();
    scan->Kind = ObjectKind::DataHeader;
    scan->FontType = FontKind::TrueType;
    scan->TextFlags.Include(0);
    scan->Group = 3;
    scan->Name = QStringLiteral("Scan");
    scan->EngraveMode = 1;
    scan->XL = 100;
    scan->YL = 4000;
    scan->XR = 3000;
    scan->YR = 5000;
    scan->Width = 2900;
    scan->Height = 1000;
    scan->AddLine(QStringLiteral("x"));
    // The job takes over the object; the pointer is empty from here on.
    job.AddObject(std::move(scan));
    job.FileName = jobs + QStringLiteral("/label.qxf");
    // Cleans up in its destructor, which also runs when an ASSERT leaves the test early. These
    // hooks are global and TearDown does not reset them.
    struct Restore {
        ~Restore()
        {
            PainterHooks.DrawTrueTypeText = nullptr;
            ResetOutputServices();
            OutputPaths().PrintJobToPrinter = {};
            OutputPaths().Pdf = {};
            OutputPaths().PdfReady = {};
        }
    } restore;
    ResetOutputServices();
    // Puts the program's own outputs in place after the reset, which would otherwise remove them
    // again.
    InstallPrinterOutput();
    InstallPdfOutput();
    // Without the recorder the run goes through the installed outputs, so prints stays empty and
    // the result is taken from the drawing hook instead.
    process.Services.Output = {};
    process.Services.Printer = nullptr;
    options->AutoJobPrinterTab[2] = {QStringLiteral("PDF"), QStringLiteral("Ludex PDF")};
    QStringList printed;
    // Notes the first line of a text at the moment it is drawn, which is what would reach the
    // paper or the PDF, and not what the field holds before.
    PainterHooks.DrawTrueTypeText = [&printed](TBMObject &header, bool) { printed << header.Lines.value(0); };
    for (const bool pdf : {false, true}) {
        SCOPED_TRACE(pdf ? "PDF output" : "printer");
        TBMJob &saved = *CurrentJob; // the run loads the job file anew
        if (pdf) {
            saved.OutputMode = OutputMode::Pdf;
            options->PdfOptions.OutputDir = jobs + QStringLiteral("/pdf");
        }
        QString error;
        // The run loads the layout from disk, so the scan field and the output mode count only
        // once they are saved.
        ASSERT_TRUE(SaveToFile(saved, QString(), &error)) << error.toStdString();
        printed.clear();
        notifier.clear();
        // As the scanner window hands the scanned value to the script's run.
        process.ScanValue = QStringLiteral("A-4711");
        // The field's value is the mark "@#SCANVAR#@", for which the run puts in ScanValue; the
        // "@" signs inside it do not end the value.
        EXPECT_TRUE(Run(QString(Head) + ":#printer#PDF;\n:@Scan@@#SCANVAR#@;\n:#print#;\n:#eof#;\n"))
            << Status().toStdString();
        // One entry only: a field drawn twice would give "A-4711|A-4711", and a preview text would
        // show here instead of the scan.
        EXPECT_EQ(printed.join(u'|').toStdString(), "A-4711");
        // An unattended run must not stop at a message, so none may have been raised.
        EXPECT_EQ(notifier.count(), 0u);
        if (pdf) // written by the PDF output, not the PDF printer
            EXPECT_TRUE(QFileInfo::exists(jobs + QStringLiteral("/pdf/label/label - 001.pdf")));
    }
}
