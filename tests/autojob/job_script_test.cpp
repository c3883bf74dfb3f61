// The job editor's script: the lines it makes from the choices, the open
// job and the text list, each run through the interpreter to see that it
// prints what it shows.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "auto_job_fixture.h"
#include "autojob/script_text.h"
#include "files/job_file.h"
#include "platform/atomic_file.h"

using namespace lx;
using namespace lx::test;

namespace {

class JobScript : public AutoJobFixture {
protected:
    void SetUp() override
    {
        AutoJobFixture::SetUp();
        // The comment lines come from the shipped language table.
        UseLanguageFiles(1);
        OpenLabel();
    }
    // Cells are written from index 1, so the grid is made one column and one row larger than the
    // data: two rows of three cells give SetSize(4, 3), with row 0 and column 0 left alone. The
    // width is taken from the first row, so later rows must not be longer. With no rows the grid
    // becomes 2 by 1 and no cell is written.
    static void SetRows(const std::vector<QStringList> &rows)
    {
        TTextListGrid &g = TextList();
        g.SetSize(int(rows.empty() ? 1 : rows[0].size()) + 1, int(rows.size()) + 1);
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < rows[size_t(r)].size(); ++c)
                g.SetCell(c + 1, r + 1, rows[size_t(r)][c]);
    }
    // Only the choices named: layout, copies, print and end.
    static TAutoJobEdit Bare()
    {
        TAutoJobEdit e;
        // These four are on by default and would add lines of their own; a test switches back on
        // just what it is about. UseJobData keeps its default, so a case that wants the
        // placeholder line has to turn it off itself.
        e.UseComments = e.UseTabFormat = e.UseTextList = e.UseSeparator = false;
        return e;
    }
    // Saved as the editor saves it and run as the interpreter runs scripts.
    bool RunScript(const QStringList &lines)
    {
        QString error;
        const QString path = watched + QStringLiteral("/editor.lpj");
        // EXPECT is needed here, as ASSERT only compiles in functions that return void. The bytes
        // go through EncodeScriptLines, so each run covers the encoding as well.
        EXPECT_TRUE(WriteFileAtomically(path, EncodeScriptLines(lines), &error)) << error.toStdString();
        // Left-over prints or messages would be counted for this run: several tests run more than
        // one script and expect exactly one print after each.
        prints.clear();
        process.ClearStatus();
        return process.ProcessJobFile(path, true);
    }
    // The choices stay in process.EditSettings afterwards, together with whatever the build
    // changed in them; the caller's own e is not altered.
    QStringList Build(const TAutoJobEdit &e)
    {
        process.EditSettings = e;
        process.BuildJobScript();
        return process.EditSettings.ScriptLines;
    }
};

} // namespace

// Nothing has been built yet at this point, which is why ScriptLines must still be empty.
TEST_F(JobScript, DefaultsAreTheEditorsStart)
{
    const TAutoJobEdit &e = process.EditSettings;
    EXPECT_TRUE(e.UseLayoutFile && e.UseTextList && e.UseComments && e.UseTabFormat && e.UseCopies);
    EXPECT_TRUE(e.UseJobData && e.UseSeparator);
    EXPECT_FALSE(e.UsePrinter || e.UsePlaceholder || e.UseSymbolFile || e.UseScanColumn);
    EXPECT_FALSE(e.HasTextFields || e.HasGraphicFields || e.HasSymbolFields || e.HasScanFields);
    EXPECT_EQ(e.Separator, QStringLiteral("\t"));
    EXPECT_EQ(e.Placeholder, QStringLiteral("#data_placeholder"));
    EXPECT_EQ(e.ScanColumn, 1);
    EXPECT_EQ(e.Copies, 1);
    EXPECT_TRUE(e.ScriptLines.isEmpty());
}

// One set of choices with its script and its print. The choose function gets the result of Bare(),
// so it names only what differs from the four basic lines.
struct BuildCase {
    const char *what;
    std::function<void(TAutoJobEdit &)> choose;
    std::vector<QStringList> rows;                  // the text list before
    QStringList expected;                           // the whole script; empty: not compared
    QStringList contains;                           // lines the script holds
    // Compared only as far as given: further rows, or further cells in a row, do not fail the
    // case.
    std::vector<QStringList> printedRows;           // the first rows at the print
    // The print's values for the field, joined with "|"; an empty string means that the print
    // carried no text for it.
    QString name; // field "Name" at the print
    int copies;
};

// Each case is checked twice, first the lines of the script and then the print that the same lines
// lead to, so that the two cannot drift apart unnoticed.
TEST_F(JobScript, BuiltScriptsPrintWhatTheyShow)
{
    const QString layout = jobs + QStringLiteral("/label.qxf");
    const QString t = QStringLiteral("\t");
    const QString tt = QStringLiteral("\t\t");
    const std::vector<BuildCase> cases = {
        {"layout, copies, print and end only", [](TAutoJobEdit &) {}, {},
         {":#layoutfile#" + layout + ";", ":#copies#1;", ":#print#;", ":#eof#;"}, {}, {}, QString(), 1},
        {"copies and text fields with the tab gap",
         [](TAutoJobEdit &e) {
             // The tab format puts three tabs between a command and its value. The print still has
             // the plain "Hallo" and 3 copies, so the gap must not become part of the value.
             e.UseTabFormat = true;
             e.Copies = 3;
             e.HasTextFields = true;
         },
         {},
         {":#layoutfile#\t\t\t" + layout + ";", ":#copies#\t\t\t3;", ":@Name@\t\t\tHallo", ":@Code@\t\t\t4711",
          ":#print#;", ":#eof#;"},
         {},
         {},
         QStringLiteral("Hallo"),
         3},
        {"two tabs separate the cells",
         [](TAutoJobEdit &e) {
             // Both tabs together are one separator. Split at single tabs, "a", "b", "c" would
             // come back as five cells with empty ones in between.
             e.UseSeparator = e.UseTextList = true;
             e.Separator = QStringLiteral("\t\t");
         },
         {{"a", "b", "c"}, {"d", "e", "f"}},
         {},
         {":#separator#" + tt + ";", "a" + tt + "b" + tt + "c", "d" + tt + "e" + tt + "f"},
         {{"a", "b", "c"}, {"d", "e", "f"}},
         QString(),
         1},
        {"the scan column gets @SCAN in every row",
         [](TAutoJobEdit &e) {
             // The column counts from 1: with ScanColumn 2 the cells "b" and "e" give way to @SCAN
             // in the script, and at the print @SCAN becomes the ScanValue "S-1" that the loop
             // below sets.
             e.UseSeparator = e.UseTextList = e.UseScanColumn = true;
             e.ScanColumn = 2;
         },
         {{"a", "b", "c"}, {"d", "e", "f"}},
         {},
         {"a" + t + "@SCAN" + t + "c", "d" + t + "@SCAN" + t + "f"},
         {{"a", "S-1", "c"}, {"d", "S-1", "f"}},
         QString(),
         1},
        {"the last, empty row is a line of separators",
         [](TAutoJobEdit &e) { e.UseSeparator = e.UseTextList = true; },
         {{"a", "b", "c"}, {"", "", ""}},
         {},
         {":#textdata#;", "a" + t + "b" + t + "c", t + t, ":#enddata#;"},
         {{"a", "b", "c"}, {"", "", ""}},
         QString(),
         1},
        {"without a separator line the program's separator splits",
         [](TAutoJobEdit &e) { e.UseTextList = true; },
         {{"x", "y"}},
         {},
         {"x | y"},
         {{"x", "y"}},
         QString(),
         1},
        {"a placeholder line instead of the list",
         [](TAutoJobEdit &e) {
             // With UseJobData off, neither "x" nor "y" gets into the script. The default
             // placeholder stands alone between the data lines and reaches the print as an
             // ordinary cell.
             e.UseTextList = e.UsePlaceholder = true;
             e.UseJobData = false;
         },
         {{"x", "y"}},
         {":#layoutfile#" + layout + ";", ":#copies#1;", ":#textdata#;", "#data_placeholder", ":#enddata#;",
          ":#print#;", ":#eof#;"},
         {},
         {{"#data_placeholder"}},
         QString(),
         1},
    };
    for (const BuildCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The label is opened again and the list emptied for each case, because running a script
        // changes both; the rows go in before the build, which reads them.
        OpenLabel();
        ResetTextList(TextList(), {});
        SetRows(c.rows);
        TAutoJobEdit e = Bare();
        c.choose(e);
        const QStringList script = Build(e);
        // Where the whole script is compared, order and number of lines count too; the contains
        // check below leaves them open.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(script, c.expected);
        }
        for (const QString &line : c.contains)
            EXPECT_TRUE(script.contains(line)) << line.toStdString() << "\n" << script.join(u'\n').toStdString();

        process.ScanValue = QStringLiteral("S-1");
        // A failed ASSERT leaves the whole test, so the cases after it are not tried; the trace
        // names the one that stopped it.
        ASSERT_TRUE(RunScript(script)) << Status().toStdString();
        ASSERT_EQ(prints.size(), 1u);
        EXPECT_EQ(prints[0].name.join(u'|'), c.name);
        EXPECT_EQ(prints[0].copies, c.copies);
        // Guards the index into rows in the loop below.
        ASSERT_GE(prints[0].rows.size(), c.printedRows.size());
        for (size_t r = 0; r < c.printedRows.size(); ++r) {
            // Cuts the printed row to the expected width. A printed row that is too short stays
            // short and fails the comparison.
            QStringList row = prints[0].rows[r].mid(0, c.printedRows[r].size());
            EXPECT_EQ(row, c.printedRows[r]) << "row " << r + 1;
        }
    }
}

TEST_F(JobScript, CommentsAreTheLanguageTextsAndTheInterpreterDropsThem)
{
    SetRows({{"eins", "zwei"}});
    TAutoJobEdit e; // every default: comments and tab gaps on
    e.HasTextFields = true;
    e.UsePrinter = true;
    e.PrinterKey = QStringLiteral("K1");
    const QStringList script = Build(e);
    // Each section opens with one blank line, then its comments.
    const int layout = int(script.indexOf(QStringLiteral(" ")));
    // A blank line is a line of one space. With it at index 0 and the layout command at index 4,
    // indexes 1 to 3 are left for the comments of the section.
    ASSERT_EQ(layout, 0);
    EXPECT_EQ(script[1], LanguagePropertyDialog().GetText(39900));
    EXPECT_TRUE(script[1].startsWith(QStringLiteral("// ")) && script[1].endsWith(QStringLiteral(" //")));
    EXPECT_EQ(script[4], ":#layoutfile#\t\t\t" + jobs + "/label.qxf;");
    // Of these 24 texts 19 must be there. The other five belong to choices that are off by
    // default, and a comment without its command would mislead whoever reads the script.
    for (int n = 39900; n <= 39923; ++n) {
        const bool off = (n >= 39910 && n <= 39912) || n == 39919 || n == 39920; // symbol file, scan column
        EXPECT_EQ(script.contains(LanguagePropertyDialog().GetText(n)), !off) << n;
    }
    EXPECT_EQ(script.count(QStringLiteral(" ")), 8); // layout, copies, separator, printer, data, fields, print, end
    EXPECT_EQ(script.last(), QStringLiteral(":#eof#;"));
    // Text 39940 lies outside the range of the loop above, so it is checked here, by its place
    // directly before the end line.
    EXPECT_EQ(script[script.size() - 2], LanguagePropertyDialog().GetText(39940));

    ASSERT_TRUE(RunScript(script)) << Status().toStdString();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].name, QStringList{QStringLiteral("Hallo")});
    EXPECT_EQ(prints[0].code, QStringList{QStringLiteral("4711")});
    EXPECT_EQ(prints[0].rows[0].mid(0, 2), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei")}));
    // The script was built with the key "K1", while the print reports the printer by its name.
    EXPECT_EQ(prints[0].printer, QStringLiteral("Etiketten A"));
    // The editor's tab gaps are read as the interpreter reads them.
    const QByteArray bytes = EncodeScriptLines(script);
    // FF FE is the byte order mark of little-endian UTF-16. Decoding and splitting must give back
    // the same list, the lines of one space and the tabs included.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    EXPECT_EQ(SplitScriptLines(DecodeScriptBytes(bytes)), script);
}

TEST_F(JobScript, FieldsOfEachKindAndNoFieldLinesWithoutFields)
{
    // Graphic, symbol and scan fields: the three other kinds of a field.
    Field("Code").FieldKind = 3;
    // For a scan field the placeholder is the command itself and the field name its value:
    // "#scanloop#" on "Code" gives ":#scanloop#Code;", and "#scan#" further down gives
    // ":#scan#Code;".
    Field("Code").Placeholder = QStringLiteral("#scanloop#");
    TAutoJobEdit e = Bare();
    e.HasTextFields = e.HasGraphicFields = e.HasSymbolFields = e.HasScanFields = true;
    QStringList script = Build(e);
    EXPECT_TRUE(script.contains(QStringLiteral(":@Name@Hallo")));
    EXPECT_TRUE(script.contains(QStringLiteral(":#scanloop#Code;")));
    EXPECT_FALSE(script.contains(QStringLiteral(":@Code@#scanloop#")));
    Field("Code").Placeholder = QStringLiteral("#scan#");
    script = Build(e);
    EXPECT_TRUE(script.contains(QStringLiteral(":#scan#Code;")));

    TBMObject &name = Field("Name");
    // The kind picks the character around the name: "@" for a text field, "$" for kind 1 and "%"
    // for kind 2. The object is changed through a reference into the open job, so the next Build
    // sees it at once.
    name.FieldKind = 1;
    name.Placeholder = QStringLiteral("bild.png");
    EXPECT_TRUE(Build(e).contains(QStringLiteral(":$Name$bild.png")));
    name.FieldKind = 2;
    EXPECT_TRUE(Build(e).contains(QStringLiteral(":%Name%bild.png")));
    name.Name = QStringLiteral("-"); // unnamed: no field
    EXPECT_FALSE(Build(e).join(u'\n').contains(QStringLiteral("bild.png")));

    // A job without fields: the has-flags find nothing to write.
    for (int i = 0; i < CurrentJob->Count(); ++i) {
        (*CurrentJob)[i].Placeholder.clear();
        (*CurrentJob)[i].TextFlags.Exclude(0);
        (*CurrentJob)[i].TextFlags.Exclude(1);
    }
    // All four has-flags are still on in e, yet only layout, copies, print and end remain: the
    // flags allow field lines, the job's objects decide whether there are any.
    EXPECT_EQ(Build(e).size(), 4) << Build(e).join(u'\n').toStdString();
    EXPECT_TRUE(AutoJobFields(*CurrentJob, 0).empty());
}

// A variable text bound to a column by its header ("@Name") takes its value
// from the text list: its name cannot stand in a field line, which ends the
// name at its first "@", so the editor writes no line for it and the
// script runs without an unknown field.
TEST_F(JobScript, AVariableTextBoundToAColumnHeaderIsNoFieldLine)
{
    auto bound = std::make_unique<TBMObject>();
    TBMJob::CopyObject(Field("Name"), *bound);
    bound->Name = QStringLiteral("@Name");
    bound->Placeholder.clear();
    bound->TextFlags.Include(0);
    // A group of its own keeps the copy from being tied to the object it was copied from.
    bound->Group = CurrentJob->NextFreeGroup();
    // The job owns the object from here on; bound must not be used again.
    CurrentJob->AddObject(std::move(bound));
    TAutoJobEdit e = Bare();
    e.HasTextFields = true;
    QStringList script = Build(e);
    EXPECT_TRUE(script.contains(QStringLiteral(":@Name@Hallo"))) << script.join(u'\n').toStdString();
    // Written out, the name "@Name" would give a line starting with ":@@", whose name would be
    // empty.
    for (const QString &line : script)
        EXPECT_FALSE(line.startsWith(QStringLiteral(":@@"))) << line.toStdString();
    // The two are "Name" and "Code"; the bound copy is the third text and is left out.
    EXPECT_EQ(AutoJobFields(*CurrentJob, 0).size(), 2u);

    // The text told for an unknown field name. It must be missing after the first run and present
    // after the second, which shows that the first check is able to fail.
    const QString unknown = LanguagePropertyDialog().GetText(99007);
    ASSERT_TRUE(RunScript(script)) << Status().toStdString();
    EXPECT_FALSE(StatusHas(unknown)) << Status().toStdString();
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].name, QStringList{QStringLiteral("Hallo")});

    // A name the job does not hold is still told.
    script.insert(script.size() - 2, QStringLiteral(":@Nirgends@x"));
    // The extra line went in two places before the end, ahead of print and end. The unknown name
    // is only reported; the run still succeeds.
    ASSERT_TRUE(RunScript(script)) << Status().toStdString();
    EXPECT_TRUE(StatusHas(unknown + QStringLiteral(" Nirgends"))) << Status().toStdString();
}

TEST_F(JobScript, SeparatorOffTakesTheProgramSeparator)
{
    TAutoJobEdit e = Bare();
    e.Separator = QStringLiteral(";");
    const QStringList script = Build(e);
    // The ";" chosen above is replaced in the stored settings by the program's separator, since
    // without a separator line the interpreter splits at that one.
    EXPECT_EQ(process.EditSettings.Separator, QStringLiteral(" | "));
    EXPECT_FALSE(script.join(u'\n').contains(QStringLiteral(":#separator")));
}

TEST_F(JobScript, UserScriptsRunFromProcessingAndAreFiledAway)
{
    int halts = 0;
    process.HaltRequested = [&] { ++halts; };
    const QStringList script = Build(Bare());
    // A script of that name already waits in "Processing/": the run takes a free name.
    QDir().mkpath(watched + QStringLiteral("/Processing"));
    WriteScript(QStringLiteral("Processing/editor.lpj"), QByteArray("waiting"));
    EXPECT_EQ(process.RunUserScript(EncodeScriptLines(script), QStringLiteral("editor.lpj")), ScriptOutcome::Printed)
        << Status().toStdString();
    EXPECT_EQ(prints.size(), 1u);
    // After the time stamp comes "2 editor.lpj", the free name, as the waiting script holds the
    // plain one.
    EXPECT_EQ(process.ArchivedFile, watched + QStringLiteral("/Printed/14-03-2026 10-15 2 editor.lpj"));
    QFile archived(process.ArchivedFile);
    ASSERT_TRUE(archived.open(QIODevice::ReadOnly));
    EXPECT_EQ(SplitScriptLines(DecodeScriptBytes(archived.readAll())), script);
    // The run's own file has left the folder, and the waiting script is still there under its
    // name.
    EXPECT_EQ(QDir(watched + QStringLiteral("/Processing")).entryList(QDir::Files), QStringList{"editor.lpj"});

    // A failing one goes to "Fehler/" without halting the polling thread.
    EXPECT_EQ(process.RunUserScript(QByteArray(":#copies#x;\r\n:#eof#;\r\n"), QStringLiteral("bad.lpj")),
              ScriptOutcome::Failed);
    EXPECT_TRUE(QFileInfo::exists(watched + QStringLiteral("/Fehler/14-03-2026 10-15 bad.lpj")));
    EXPECT_EQ(halts, 0);

    options->AutoJobDeleteJobFile = true;
    EXPECT_EQ(process.RunUserScript(EncodeScriptLines(script), QStringLiteral("gone.lpj")), ScriptOutcome::Printed);
    // The path of the first run's archived file must not linger here once a printed script is
    // deleted instead of filed.
    EXPECT_TRUE(process.ArchivedFile.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(watched + QStringLiteral("/Printed/14-03-2026 10-15 gone.lpj")));
}
