/*
 * Checks the readers that turn a text file, a table file, a Word document, a workbook sheet or the
 * clipboard into entries, the list of strings that SplitEntries cuts into a grid. A file reader
 * that refuses returns nothing and gives its reason: those for text, table and Word files fill a
 * TSourceRefusal, which SourceProblemMessage makes into the user's text, and the workbook reader
 * sets an error string. Test files are written into temporary folders, and small shell scripts
 * take the place of antiword through the limits. Two tests change state of the whole process, the
 * language store and the current directory, and put it back.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "import/table_import.h"
#include "texts/table_sources.h"
#include "platform/workbook_reader.h"
#include "platform/zip_archive.h"
#include "support/xlsx_test_workbook.h"
#include "table_fixtures.h"

using namespace lx;
using namespace lx::test;

namespace {

// Writes each code unit as two bytes in the order asked for, whatever the machine's own order:
// U+00C4 becomes C4 00 with le and 00 C4 without. No mark is put in front; the callers add it.
QByteArray Utf16(const QString &s, bool le)
{
    QByteArray out;
    for (QChar c : s) {
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        out.append(le ? lo : hi);
        out.append(le ? hi : lo);
    }
    return out;
}

// Writes a script that the reader can start in place of antiword. Returns an empty path when the
// file can't be written in full.
QString Executable(const QString &path, const QByteArray &script)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
        return {};
    // Closed before use: the script must be on disk completely, and Linux does not run a file that
    // is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A workbook of one sheet whose rows (the inside of <sheetData>) and shared
// strings (the inside of <sst>, none when empty) are written as given.
bool WriteRawWorkbook(const QString &path, const QByteArray &rows, const QByteArray &strings = {})
{
    // The workbook, sheet and string parts share this namespace, while the relationships have
    // their own.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    QList<QPair<QString, QByteArray>> parts = {
        {QStringLiteral("xl/workbook.xml"),
         "<workbook " + ns
             + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
               "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet " + ns + "><sheetData>" + rows
             + "</sheetData></worksheet>"},
    };
    // Left out when empty, so that a workbook without a shared string part is covered too.
    if (!strings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"), "<sst " + ns + ">" + strings + "</sst>"});
    const auto zip = BuildZipArchive(parts, nullptr);
    QFile f(path);
    // False when the archive could not be built, the file not opened, or fewer bytes written than
    // it has.
    return zip && f.open(QIODevice::WriteOnly) && f.write(*zip) == zip->size();
}

} // namespace

// The same two lines in several encodings must give the same entries. A mark decides first;
// without one, bytes that are valid UTF-8 throughout are read as such, and others in the code
// page.
TEST(TableSources, TextFilesByTheirMarkOrTheirBytes)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("a | b\r\n\u00C4 | c\r\n");
    struct Case {
        const char *what;
        QByteArray bytes;
        QStringList entries;
    };
    const std::vector<Case> cases = {
        {"UTF-16 LE after its mark", QByteArray("\xFF\xFE") + Utf16(text, true), {"a | b", "\u00C4 | c"}},
        {"UTF-16 BE after its mark", QByteArray("\xFE\xFF") + Utf16(text, false), {"a | b", "\u00C4 | c"}},
        {"8-bit text in the system code page", QByteArray("a | b\r\n\xC4 | c\r\n"), {"a | b", "\u00C4 | c"}},
        {"a repeated mark is dropped too", QByteArray("\xFF\xFE\xFF\xFE") + Utf16(QStringLiteral("x"), true), {"x"}},
        {"UTF-8 after its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), {"a | b", "\u00C4 | c"}},
        {"valid UTF-8 without a mark", text.toUtf8(), {"a | b", "\u00C4 | c"}},
        {"bytes that are no UTF-8 stay in the code page", QByteArray("\xC3\x84\xC4"), {"\u00C3\u201E\u00C4"}},
        {"LF, CR and no final break", QByteArray("x\ny\rz"), {"x", "y", "z"}},
        {"empty lines stay", QByteArray("x\r\n\r\ny\n"), {"x", "", "y"}},
        {"a file shorter than four bytes", QByteArray("ab"), {"ab"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        // Each case overwrites the same file, since opening it for writing alone empties it first.
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        TSourceRefusal refusal;
        const auto entries = ReadTextFileEntries(path, &refusal);
        ASSERT_TRUE(entries) << refusal.Detail.toStdString();
        EXPECT_EQ(*entries, c.entries);
    }
}

// What holds no table is refused: nothing but blanks as Empty, bytes that
// are no text in any encoding the reader knows as NotText; UTF-16 with its
// mark keeps its NUL bytes.
TEST(TableSources, EmptyAndBinaryFilesAreRefused)
{
    QTemporaryDir dir;
    QByteArray random(64 * 1024, '\0');
    // A fixed start value, so that every run tests the same bytes. The top byte of x is used,
    // because the low bits of such a generator repeat after a few steps.
    std::uint32_t x = 12345;
    for (char &c : random) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    // One byte in three is a control character from 1 to 7. NUL, tab and the line breaks are not
    // among them, so neither a NUL nor blank text can be the cause of the refusal.
    QByteArray controls;
    for (int i = 0; i < 300; ++i)
        controls += QByteArray("ab") + char(1 + i % 7);
    // One control character in 400 bytes must not make a text file binary.
    QByteArray fewControls = QByteArray(400, 'a');
    fewControls[10] = '\x07';
    // None marks the cases that are to be read; the others expect exactly this refusal.
    const struct {
        const char *what;
        QByteArray bytes;
        SourceProblem problem;
    } cases[] = {
        {"no bytes", {}, SourceProblem::Empty},
        {"blank lines", "\r\n \r\n\t\n", SourceProblem::Empty},
        {"a mark alone", "\xEF\xBB\xBF", SourceProblem::Empty},
        {"random bytes", random, SourceProblem::NotText},
        {"one NUL in text", QByteArray("a;b\r\nc", 7) + '\0' + "d", SourceProblem::NotText},
        {"mostly control characters", controls, SourceProblem::NotText},
        {"text with one bell", fewControls, SourceProblem::None},
        {"UTF-16 with its mark", QByteArray("\xFF\xFE") + Utf16(QStringLiteral("a;b"), true), SourceProblem::None},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("t.csv"));
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        TSourceRefusal refusal;
        const auto entries = ReadTextFileEntries(path, &refusal);
        EXPECT_EQ(bool(entries), c.problem == SourceProblem::None);
        // The reason and the message, which must name the file, are looked at only after a
        // refusal.
        if (!entries) {
            EXPECT_EQ(refusal.Problem, c.problem);
            EXPECT_TRUE(SourceProblemMessage(path, refusal).contains(path));
        }
    }
    // A table file of blanks only is empty too; its own NULs and separators are no fault.
    const QString tbl = dir.filePath(QStringLiteral("leer.TBL"));
    // The length is given because the text has a NUL in it, at which a conversion from a plain C
    // string would stop.
    ASSERT_TRUE(WriteBytes(tbl, QByteArray("kopf\0\r\n \r\n", 9)));
    TSourceRefusal refusal;
    // Nothing stands after the NUL of the first line and the second has just a blank, so no text
    // is left.
    EXPECT_FALSE(ReadTableFileEntries(tbl, &refusal));
    EXPECT_EQ(refusal.Problem, SourceProblem::Empty);
}

// Finds the separator from the entries themselves. The preferred one wins if it occurs; otherwise
// another one is taken if the lines show it, and failing that the preferred one is returned. An
// empty preference stays empty even where a ";" occurs.
TEST(TableSources, SeparatorAsTheFileShowsIt)
{
    const QString bar = QStringLiteral(" | ");
    const struct {
        QStringList entries;
        QString preferred;
        QString expected;
    } cases[] = {
        {{"Name;Ort", "Zo\u00EB;Delft"}, bar, ";"},
        {{"a,b", "c,d", "e,f"}, bar, ","},
        {{"a\tb", "c\td"}, bar, "\t"},
        {{"a;b,c", "d;e,f"}, bar, ";"},            // ";" before ","
        {{"a | b", "c;d"}, bar, bar},              // the option's separator is in the file
        {{"Zo\u00EB Wei\u00DF", "Anna, Berta"}, bar, bar}, // one comma in two lines: no table
        {{"a;b"}, QString(), QString()},           // no separator asked for: none
        {{}, bar, bar},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DelimiterOfEntries(c.entries, c.preferred), c.expected) << c.entries.join(u'/').toStdString();
}

// The first line keeps just what follows its last NUL: "kopf", two NULs, "x" and another NUL go,
// and "A", the separator and "B" remain. Later lines keep their NULs, as the third entry shows.
TEST(TableSources, TableFileLosesTheNulsOfItsFirstLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("daten.TBL"));
    // The literal is broken up after \x10 because a hex escape takes every hex digit that follows:
    // \x10B or \x102 would be read as one character.
    static const char bytes[] = "kopf\0\0x\0A\x10" "B\r\n1\x10" "2\r\n\xE4\0z";
    // Minus one for the terminator of the literal; the NULs inside count.
    ASSERT_TRUE(WriteBytes(path, QByteArray(bytes, sizeof bytes - 1)));
    const auto entries = ReadTableFileEntries(path, nullptr);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (QStringList{"A\x10" "B", "1\x10" "2", QStringLiteral("\u00E4") + QChar(0) + "z"}));
    TTextListGrid preview;
    ASSERT_TRUE(SplitEntries(*entries, QString(QChar(16)), false, preview));
    // Character 16 separates the cells. Two of them and the number column make three, and the last
    // entry, which has no separator, adds none.
    EXPECT_EQ(preview.ColCount(), 3);
    EXPECT_EQ(preview.Cell(2, 2), QStringLiteral("2"));
}

// Goes through the refusals one by one: a missing file, one too large in bytes or in entries, and
// files that are no Word document.
TEST(TableSources, EachReaderRefusesWithItsMessage)
{
    QTemporaryDir dir;
    // This file is not created, so it can't be opened.
    const QString missing = dir.filePath(QStringLiteral("fehlt.txt"));
    TSourceRefusal refusal;
    EXPECT_FALSE(ReadTextFileEntries(missing, &refusal));
    EXPECT_EQ(refusal.Problem, SourceProblem::Unreadable);
    EXPECT_TRUE(SourceProblemMessage(missing, refusal).contains(missing));

    const QString big = dir.filePath(QStringLiteral("gross.txt"));
    ASSERT_TRUE(WriteBytes(big, QByteArray(5000, 'x')));
    TTableSourceLimits limits;
    // 5000 bytes against 4000: the text and the table reader both keep to the limit.
    limits.MaxFileBytes = 4000;
    EXPECT_FALSE(ReadTextFileEntries(big, &refusal, limits));
    EXPECT_EQ(refusal.Problem, SourceProblem::TooLarge);
    EXPECT_FALSE(ReadTableFileEntries(big, &refusal, limits));
    EXPECT_EQ(refusal.Problem, SourceProblem::TooLarge);
    // Back to the defaults first, so that the number of entries alone can refuse the next file:
    // four lines against three.
    limits = {};
    limits.MaxEntries = 3;
    ASSERT_TRUE(WriteBytes(big, "1\n2\n3\n4\n"));
    EXPECT_FALSE(ReadTextFileEntries(big, &refusal, limits));
    EXPECT_EQ(refusal.Problem, SourceProblem::TooLarge);

    // A Word document that is none.
    const QString plain = dir.filePath(QStringLiteral("brief.docx"));
    ASSERT_TRUE(WriteBytes(plain, "just text"));
    EXPECT_FALSE(ReadWordEntries(plain, &refusal));
    EXPECT_EQ(refusal.Problem, SourceProblem::NotADocument);
    // A zip archive without document part.
    const QString book = dir.filePath(QStringLiteral("mappe.docx"));
    // A workbook is a sound zip archive, so the refusal comes from the part that a Word document
    // must have, and the detail names it.
    ASSERT_TRUE(WriteTestWorkbook(book, {{"a"}}));
    EXPECT_FALSE(ReadWordEntries(book, &refusal));
    EXPECT_EQ(refusal.Problem, SourceProblem::NotADocument);
    EXPECT_TRUE(refusal.Detail.contains(QStringLiteral("word/document.xml")));
    // What abiword saves as .doc is Rich Text; the refusal names it.
    const QString rtf = QStringLiteral(LUDEX_TEST_DATA_DIR "/texts/abiword_saved.doc");
    EXPECT_FALSE(ReadWordEntries(rtf, &refusal));
    EXPECT_EQ(refusal.Problem, SourceProblem::NotADocument);
    EXPECT_TRUE(refusal.Detail.contains(QStringLiteral("Rich Text")));

    // Made from refusals filled in by hand, so no tool and no file is needed to get them.
    const QString messages[] = {
        SourceProblemMessage(QStringLiteral("/x/a.doc"), {SourceProblem::ToolMissing, {}}),
        SourceProblemMessage(QStringLiteral("/x/a.doc"), {SourceProblem::NotAWorkbook, QStringLiteral("why")}),
    };
    for (const QString &m : messages)
        EXPECT_TRUE(m.contains(QStringLiteral("/x/a.doc"))) << m.toStdString();
    // The detail stands below the message, after an empty line.
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("\n\nwhy")));
}

// The refusal reads in the chosen language; no English copy in the code
// stands in for a text the language file lacks.
TEST(TableSources, RefusalInTheChosenLanguage)
{
    QTemporaryDir dir;
    // The file is closed when the lambda ends, so its lines are on disk before the store opens it.
    const auto write = [&dir](const char *name, const QByteArray &lines) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
    };
    // The two files hold nothing but this one text, with %1 in the place of the file name.
    write("ENGLISH.INI", "[GEN]\r\n27624=Install antiword; %1 was not read.\r\n");
    write("DUTCH.INI", "[GEN]\r\n27624=Installeer antiword; %1 is niet gelezen.\r\n");
    // The store is one object for the whole program, so its options are copied here and put back
    // at the end.
    TLanguagePropertyDialog &store = LanguagePropertyDialog();
    const PlainLanguageOptions before = store.PlainOptions();
    // From here on the store looks for its language files in the temporary folder.
    store.PlainOptions().programFolder = dir.path();
    const struct {
        int language;
        const char *expected;
    } cases[] = {
        {2, "Installeer antiword; /x/a.doc is niet gelezen."},
        {0, "Install antiword; /x/a.doc was not read."},
        {3, "Install antiword; /x/a.doc was not read."}, // no POLISH.INI: English
    };
    for (const auto &c : cases) {
        store.PlainOptions().languageIndex = c.language;
        // The files are opened anew after each change of the index and before the message is asked
        // for.
        store.OpenLanguageFiles();
        EXPECT_EQ(SourceProblemMessage(QStringLiteral("/x/a.doc"), {SourceProblem::ToolMissing, {}}), c.expected);
    }
    // Without any language file: the file name, no words of one language.
    QFile::remove(dir.filePath(QStringLiteral("ENGLISH.INI")));
    // The index is still 3 from the last case. With neither a Polish nor an English file, the
    // Dutch one left in the folder must not be used instead.
    store.OpenLanguageFiles();
    EXPECT_EQ(SourceProblemMessage(QStringLiteral("/x/b.xlsx"), {SourceProblem::NotAWorkbook, {}}),
              QStringLiteral("/x/b.xlsx"));
    // The temporary folder goes away with this test, so later tests need the former options and
    // the files opened by them.
    store.PlainOptions() = before;
    store.OpenLanguageFiles();
}

// Reads a document of three paragraphs and a table of two rows into five entries.
TEST(TableSources, DocxParagraphsAndTableRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.docx"));
    QString error;
    ASSERT_TRUE(WriteTestDocx(path, {"Erste Zeile", "Zweite \u00E4\u00F6\u00FC", ""},
                              {{"a", "b", "c"}, {"1", "", "3"}}, &error))
        << error.toStdString();
    TSourceRefusal refusal;
    const auto entries = ReadWordEntries(path, &refusal);
    ASSERT_TRUE(entries) << refusal.Detail.toStdString();
    const QString sep = WordCellSeparator;
    // The empty paragraph stays as an entry, and the empty cell in the middle of the last row
    // leaves two separators side by side, so that "3" keeps its column.
    EXPECT_EQ(*entries, (QStringList{"Erste Zeile", "Zweite \u00E4\u00F6\u00FC", "", "a" + sep + "b" + sep + "c",
                                     "1" + sep + sep + "3"}));
    // Split at exactly line feed and carriage return, a row's cells land in its columns.
    TTextListGrid preview;
    ASSERT_TRUE(SplitEntries(*entries, WordCellSeparator, false, preview));
    // Three cells and the number column. The paragraphs fill rows 1 to 3, so the table's rows are
    // 4 and 5.
    EXPECT_EQ(preview.ColCount(), 4);
    EXPECT_EQ(preview.Cell(1, 4), QStringLiteral("a"));
    EXPECT_EQ(preview.Cell(3, 4), QStringLiteral("c"));
    EXPECT_EQ(preview.Cell(2, 5), QString());
    EXPECT_EQ(preview.Cell(3, 5), QStringLiteral("3"));
}

// A .doc goes to antiword with the file name as one argument, never
// through a shell, with a time limit and a cap on its output.
TEST(TableSources, DocThroughAntiword)
{
    QTemporaryDir dir;
    // A shell would cut this name at the blank and the semicolon and run the command inside it,
    // leaving a file "pwned" in the current directory; its absence is checked below.
    const QString doc = dir.filePath(QStringLiteral("a b; $(touch pwned) 'x'.doc"));
    // A short head and zeros are enough, as the script prints the name it was given and does not
    // open the file.
    ASSERT_TRUE(WriteBytes(doc, QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0')));
    TTableSourceLimits limits;
    // The loop ends with the last argument, so the script needs to know nothing of the switches
    // before it. It prints three lines, the second one empty.
    limits.Antiword = Executable(dir.filePath(QStringLiteral("echoing")),
                                 "#!/bin/sh\nfor a; do last=$a; done\nprintf 'Zeile 1\\n\\nDatei: %s\\n' \"$last\"\n");
    TSourceRefusal refusal;
    auto entries = ReadWordEntries(doc, &refusal, limits);
    ASSERT_TRUE(entries) << refusal.Detail.toStdString();
    // The name comes back unchanged, blank and quotes included, so it arrived as a single
    // argument.
    EXPECT_EQ(*entries, (QStringList{"Zeile 1", "", "Datei: " + doc}));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));

    // A relative name that looks like a switch reaches it as a path.
    ASSERT_TRUE(WriteBytes(dir.filePath(QStringLiteral("-m.doc")), QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0')));
    // The directory belongs to the whole process; it is kept here to be put back right after the
    // call.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Taken from the current directory and not from dir, as the two spellings differ when the
    // temporary path contains a link.
    const QString absolute = QDir::current().filePath(QStringLiteral("-m.doc"));
    auto relative = ReadWordEntries(QStringLiteral("-m.doc"), &refusal, limits);
    // Before the assertion, which would otherwise leave the test with the directory still changed.
    QDir::setCurrent(previous);
    ASSERT_TRUE(relative) << refusal.Detail.toStdString();
    // An absolute path starts with a slash, so the "-m" can't be taken for a switch.
    EXPECT_EQ(relative->last(), "Datei: " + absolute);

    // exec puts sleep in the place of the shell, so that stopping the process stops the sleep and
    // leaves no child behind. It would take 20 seconds and gets 300 ms.
    limits.Antiword = Executable(dir.filePath(QStringLiteral("slow")), "#!/bin/sh\nexec sleep 20\n");
    limits.ToolTimeoutMs = 300;
    EXPECT_FALSE(ReadWordEntries(doc, &refusal, limits));
    EXPECT_EQ(refusal.Problem, SourceProblem::ToolFailed);

    // The default time limit is restored, so the short one can't stop the next script first. "yes"
    // writes without end and has to be stopped by the cap of 100000 bytes.
    limits = {};
    limits.Antiword = Executable(dir.filePath(QStringLiteral("flood")), "#!/bin/sh\nexec yes Zeile\n");
    limits.MaxToolOutputBytes = 100000;
    EXPECT_FALSE(ReadWordEntries(doc, &refusal, limits));
    EXPECT_EQ(refusal.Problem, SourceProblem::TooLarge);

    limits = {};
    // Nothing exists at this path, which must be told apart from a tool that started and failed.
    limits.Antiword = dir.filePath(QStringLiteral("not-installed"));
    EXPECT_FALSE(ReadWordEntries(doc, &refusal, limits));
    EXPECT_EQ(refusal.Problem, SourceProblem::ToolMissing);

    // The real antiword on a compound file that holds no Word document.
    if (!QStandardPaths::findExecutable(QStringLiteral("antiword")).isEmpty()) {
        // Without limits the default command is used. ToolFailed shows that it was started and
        // could make nothing of the head and zeros.
        EXPECT_FALSE(ReadWordEntries(doc, &refusal));
        EXPECT_EQ(refusal.Problem, SourceProblem::ToolFailed);
    }
}

// From a sheet or the clipboard to entries, either one for each row or one for each cell.
TEST(TableSources, SheetRowsAndCellsAndTheClipboard)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(WriteTestWorkbook(path, {{"", "", ""}, {"", "a", "b", "c"}}));
    const auto sheet = ReadFirstWorkbookSheet(path);
    ASSERT_TRUE(sheet);
    // Leading empty rows and columns are read as empty cells.
    EXPECT_EQ(SheetEntries(*sheet, QStringLiteral(" | "), false), (QStringList{" |  |  |  | ", " | a | b | c | "}));
    // Cell by cell there are no separators, and the eight cells come row after row.
    EXPECT_EQ(SheetEntries(*sheet, QStringLiteral(" | "), true),
              (QStringList{"", "", "", "", "", "a", "b", "c"}));
    // A workbook row of three cells: three cells, the trailing delimiter adds no column.
    TTextListGrid preview;
    ASSERT_TRUE(SplitEntries({"a | b | c | "}, QStringLiteral(" | "), false, preview));
    // Three cells and the number column; a fourth cell after the last delimiter would make it
    // five.
    EXPECT_EQ(preview.ColCount(), 4);
    EXPECT_EQ(preview.Cell(3, 1), QStringLiteral("c"));

    struct Case {
        const char *what;
        bool removeQuote;
        bool cells;
        QStringList entries;
    };
    // Line breaks inside the quotes still end a line, so "c and d" become two entries. The break
    // at the very end adds none.
    const QString clip = QStringLiteral("\"a | b\"\r\n\"c\nd\" | e\n");
    // A quote goes where it starts or ends a line, and the one after d stays because more text
    // follows it. It stays in the cell form too, though there it ends its cell: the quotes are
    // taken from whole lines before the cut.
    const std::vector<Case> cases = {
        {"lines as they are", false, false, {"\"a | b\"", "\"c", "d\" | e"}},
        {"quotes removed", true, false, {"a | b", "c", "d\" | e"}},
        {"quotes removed before cutting into cells", true, true, {"a", "b", "c", "d\"", "e"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClipboardEntries(clip, QStringLiteral(" | "), c.removeQuote, c.cells), c.entries);
    }
}

// Every form a sheet's cell comes in, read into the entries of its rows.
TEST(TableSources, SheetCellFormsAsEntries)
{
    struct Case {
        const char *what;
        QByteArray rows;
        QByteArray strings;
        // Each cell is followed by "|", and each row is as wide as the widest one.
        QStringList entries; // SheetEntries with "|"
    };
    // Four strings, found by their index from 0: a plain one, one in two runs, one with entities
    // and a phonetic run, and an empty one. The empty one stands last in its row and adds no
    // fourth cell to the expected entry.
    const QByteArray shared = "<si><t>eins</t></si>"
                              "<si><r><rPr><b/></rPr><t>zw</t></r><r><t xml:space=\"preserve\">ei </t></r></si>"
                              "<si><t>M&amp;M &lt;x&gt; &#228;&#x20AC;</t><rPh sb=\"0\" eb=\"1\"><t>ph</t></rPh></si>"
                              "<si><t/></si>";
    // In the last case C2 puts "c" in the third column and the cell without a reference follows it
    // in the fourth. Rows 1 and 3 are not in the file and come as empty entries. The lower-case b4
    // is column 2 of row 4, and the row without a number is row 5, with its cell in column 1. In
    // the numbers case the empty E1 has filled cells after it, so it leaves two bars side by side.
    const std::vector<Case> cases = {
        {"shared strings, rich runs joined, entities, phonetic runs left out",
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
         "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>",
         shared,
         {"eins|zwei |M&M <x> \u00e4\u20ac|"}},
        {"inline strings with runs and entities",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&quot;b&apos;</t></is></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><r><t>x</t></r><r><rPr/><t>y</t></r></is></c></row>",
         {},
         {"a\"b'|xy|"}},
        {"UTF-8 text, CDATA and a comment",
         "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Gr\xc3\xbc\xc3\x9f""e \xe2\x82\xac</t></is></c>"
         "<c r=\"B1\" t=\"inlineStr\"><is><t><![CDATA[<b>]]><!-- nothing --></t></is></c></row>",
         {},
         {QStringLiteral("Gr\u00fc\u00dfe \u20ac|<b>|")}},
        {"numbers, booleans, formula text, errors, empty cells",
         "<row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"n\"><v>42</v></c>"
         "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"b\"><v>0</v></c><c r=\"E1\"/>"
         "<c r=\"F1\" t=\"str\"><f>A1&amp;B1</f><v>1.542</v></c><c r=\"G1\" t=\"e\"><v>#DIV/0!</v></c></row>",
         {},
         {"1.5|42|TRUE|FALSE||1.542|#DIV/0!|"}},
        {"missing cells and rows by their reference, cells without one follow",
         "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>c</t></is></c>"
         "<c t=\"inlineStr\"><is><t>d</t></is></c></row>"
         "<row r=\"4\"><c r=\"b4\"><v>7</v></c></row><row><c><v>8</v></c></row>",
         {},
         {"||||", "||c|d|", "||||", "|7|||", "8||||"}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("c.xlsx"));
        ASSERT_TRUE(WriteRawWorkbook(path, c.rows, c.strings));
        QString error;
        const auto sheet = ReadFirstWorkbookSheet(path, &error);
        ASSERT_TRUE(sheet) << error.toStdString();
        // Cell by cell is off, so one entry stands for one row.
        EXPECT_EQ(SheetEntries(*sheet, QStringLiteral("|"), false), c.entries);
    }
}

// The sheet's last row and column are read; one beyond is refused.
TEST(TableSources, SheetLimitsAtTheLastRowAndColumn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.xlsx"));
    // Column letters count in base 26 with A as 1: XFD is 24 * 676 + 6 * 26 + 4 = 16384.
    ASSERT_TRUE(WriteRawWorkbook(path, "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"));
    const auto sheet = ReadFirstWorkbookSheet(path);
    ASSERT_TRUE(sheet);
    // LastRow and LastCol count from 0, one less than the numbers in the file, and Cell takes them
    // the same way.
    EXPECT_EQ(sheet->LastRow, 1048575);
    EXPECT_EQ(sheet->LastCol, 16383);
    EXPECT_EQ(sheet->Cell(1048575, 16383), QStringLiteral("1"));
    // One row past 1048576 and one column past XFD. The row elements have no number, so the cell's
    // reference alone carries the position.
    for (const QByteArray &rows : {QByteArray("<row><c r=\"A1048577\"><v>1</v></c></row>"),
                                   QByteArray("<row><c r=\"XFE1\"><v>1</v></c></row>")}) {
        SCOPED_TRACE(rows.toStdString());
        ASSERT_TRUE(WriteRawWorkbook(path, rows));
        QString error;
        // No sheet comes back, not even one cut off at the limit.
        EXPECT_FALSE(ReadFirstWorkbookSheet(path, &error));
        EXPECT_EQ(error, QStringLiteral("sheet too large"));
    }
}

// A damaged sheet is refused with what is wrong; no cell of it is kept.
TEST(TableSources, MalformedSheetIsRefusedWithItsReason)
{
    // The shared strings are filled in just for the two cases about their index.
    struct Case {
        QByteArray rows;
        QByteArray strings;
        QString reason; // the start of the message
    };
    // A cell that is not closed, an entity that XML does not define, and a sheet that breaks off
    // are damage to the XML itself. The others are sound XML with wrong values: "1A" has its
    // number before its letter, index 1 is past the single string, which has index 0, and "x" is
    // no index.
    const std::vector<Case> cases = {
        {"<row><c r=\"A1\"><v>1</v></row>", {}, QStringLiteral("damaged sheet: ")},
        {"<row><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>", {}, QStringLiteral("damaged sheet: ")},
        {"<row><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>x</t></is>", {},
         QStringLiteral("damaged sheet: ")},
        {"<row><c r=\"1A\"><v>1</v></c></row>", {}, QStringLiteral("bad cell reference")},
        {"<row><c r=\"A1\" t=\"s\"><v>1</v></c></row>", "<si><t>a</t></si>",
         QStringLiteral("bad shared string index")},
        {"<row><c r=\"A1\" t=\"s\"><v>x</v></c></row>", "<si><t>a</t></si>",
         QStringLiteral("bad shared string index")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.xlsx"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows.toStdString());
        ASSERT_TRUE(WriteRawWorkbook(path, c.rows, c.strings));
        QString error;
        // In the case that breaks off inside B1, A1 was read completely, and still no sheet is
        // returned.
        EXPECT_FALSE(ReadFirstWorkbookSheet(path, &error));
        // Just the start is compared; what follows it is not fixed by this test.
        EXPECT_TRUE(error.startsWith(c.reason)) << error.toStdString();
    }
}
