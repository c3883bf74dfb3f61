// The printer-language editor's logic: the shipped catalogue, the panels a
// template asks for, the lines composed from the values entered, and the
// scripts "Erstellen" makes from the editor or the text list.
#include "printers/printer_script_editor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "i18n/language_text_store.h"
#include "printers/printer_script.h"
#include "settings/program_texts.h"
#include "texts/text_list_grid.h"

namespace lx::test {
namespace {

// LUDEX_SOURCE_DIR is a string literal that the compiler joins with "/data", so these tests read
// the catalogue in the source tree, and a change to its entries there can fail them.
QString ShippedFolder() { return QStringLiteral(LUDEX_SOURCE_DIR "/data"); }

// A file that cannot be opened reads as "<missing>" and not as an empty array, so a comparison
// with empty content also proves that the file exists. Without QIODevice::Text the CR LF pairs
// arrive unchanged and can be compared byte for byte.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(ScriptCatalogue, ShippedCatalogueListsSectionsCommandsSetsAndDemos)
{
    TScriptCatalogue c;
    ASSERT_TRUE(c.Open(ShippedFolder()));
    ASSERT_EQ(c.SectionCount(), 5);
    EXPECT_EQ(c.SectionTitle(1), QStringLiteral("Etikett"));
    // Section numbers start at 1. With five sections, 9 is out of range and gives the placeholder
    // "---" instead of an empty title.
    EXPECT_EQ(c.SectionTitle(9), QStringLiteral("---"));
    int s = 0, j = 0;
    // Find hands back the section and command numbers through s and j. This is an ASSERT because
    // the Value calls below look up whatever those two hold.
    ASSERT_TRUE(c.Find(QStringLiteral("Etikett"), QStringLiteral("Etikettenhöhe"), &s, &j));
    EXPECT_EQ(c.Value(s, j, QStringLiteral("_CMD")), QStringLiteral("FCCL--rNNNNNNN-"));
    // The last argument is the fallback for an absent key. The catalogue has 1800 for this
    // command, so the 100 must not come back.
    EXPECT_EQ(c.Value(s, j, QStringLiteral("_CMD_N_Default"), QStringLiteral("100")), QStringLiteral("1800"));
    EXPECT_FALSE(c.Find(QStringLiteral("Etikett"), QStringLiteral("Drucken"), &s, &j));

    // Every command's template asks for a panel it can fill, and every
    // composable one gives a line.
    TLanguagePropertyDialog language;
    for (int sec = 1; sec <= c.SectionCount(); ++sec) {
        EXPECT_GT(c.CommandCount(sec), 0);
        for (int cmd = 1; cmd <= c.CommandCount(sec); ++cmd)
            EXPECT_FALSE(c.Value(sec, cmd, QStringLiteral("_CMD")).isEmpty()) << sec << "/" << cmd;
    }

    ASSERT_EQ(c.FontSetNames(), QStringList{QStringLiteral("Schriftsatz 0 Standard")});
    const TScriptSet font = c.FontSet(1);
    EXPECT_EQ(font.Number, QStringLiteral("0"));
    EXPECT_EQ(font.Fonts.size(), 2);
    // The font's number is taken out of its name, and that same "04" goes into the field line
    // below. For x 500, y 1000 and height 500 both sides of that comparison read
    // AM[1]1000;500;0;04;0;1;500;400;40;7, with y before x.
    EXPECT_EQ(TScriptCatalogue::NumberOfName(font.Fonts.first()), QStringLiteral("04"));
    // The shipped font set gives the field lines the job's texts get.
    EXPECT_EQ(ComposeFontLine(font, QStringLiteral("1"), QStringLiteral("04"), font.Options),
              FieldDefinitionLine(1, 500, 1000, 0, 500, 7));
    const TScriptSet counter = c.CounterSet(1);
    EXPECT_EQ(counter.Number, QStringLiteral("0"));
    EXPECT_EQ(ComposeCounterLine(counter, QStringLiteral("3"), 0, 0, counter.Options),
              QStringLiteral("BM[3]=CN(0;0;1;1;addierend;1)"));

    const std::vector<TScriptDemo> demos = TScriptCatalogue::Demos(ShippedFolder());
    ASSERT_EQ(demos.size(), 1u);
    EXPECT_TRUE(Read(demos[0].File).startsWith("FCCL--r0001800-\r\n"));
}

TEST(ScriptCatalogue, MissingCatalogueReadsAsEmptyAndNamesAreFoundWithoutRegardToCase)
{
    QTemporaryDir dir;
    TScriptCatalogue c;
    EXPECT_FALSE(c.Open(dir.path()));
    EXPECT_EQ(c.SectionCount(), 0);
    EXPECT_TRUE(c.FontSetNames().isEmpty());
    EXPECT_TRUE(TScriptCatalogue::Demos(dir.path()).empty());

    // Folder and file are created in one particular mix of upper and lower case. The second Open
    // on the same catalogue object has to find them on a file system that tells the cases apart,
    // and must replace the empty state left by the failed first Open.
    QDir(dir.path()).mkpath(QStringLiteral("system"));
    QFile f(dir.filePath(QStringLiteral("system/rv2_script.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The smallest catalogue that still opens: a section is named by its number, and a command's
    // key is its number followed by the suffix given to Value, so command 1 with "_CMD" reads
    // "1_CMD". Section 1 gets no title on purpose, which leads to the "---" below.
    f.write("[GENERAL]\r\nNoOfSections=1\r\n[1]\r\nNoOfCMD=1\r\n1_CMD_Title=T\r\n1_CMD=FF----r--------\r\n");
    f.close();
    ASSERT_TRUE(c.Open(dir.path()));
    EXPECT_EQ(c.SectionTitle(1), QStringLiteral("---"));
    EXPECT_EQ(c.Value(1, 1, QStringLiteral("_CMD")), QStringLiteral("FF----r--------"));

    // A demo name that leaves the SYSTEM folder is not listed.
    QFile d(dir.filePath(QStringLiteral("system/RV2_Demo_Files.ini")));
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write("[GENERAL]\r\nNoOfDemos=2\r\n[DEMO1]\r\ntitle=a\r\nname=../../etc/passwd\r\n[DEMO2]\r\ntitle=b\r\nname=b.txt\r\n");
    d.close();
    // Of the two entries just the second remains, and the first does not end the reading. b.txt
    // was not created either, so a demo is listed from its entry alone, without a look at the
    // disk.
    const auto demos = TScriptCatalogue::Demos(dir.path());
    ASSERT_EQ(demos.size(), 1u);
    EXPECT_EQ(demos[0].Title, QStringLiteral("b"));
}

TEST(ScriptComposing, TemplatesChooseTheirPanel)
{
    // Templates that begin alike are told apart by what follows: after BM[n] it is =SC, =CN or
    // plain text, and after the r a small n asks for a number with a comment, while a capital N
    // asks for a plain number. FCMDA and FCMDF both carry a P, but just the first asks for a port,
    // so the command's name counts too.
    const struct {
        const char *t;
        ScriptPanel panel;
    } cases[] = {
        {"AM[n]", ScriptPanel::FontSet},         {"BM[n]=SC()", ScriptPanel::Chain},
        {"BM[n]=CN()", ScriptPanel::Counter},    {"BM[n]text", ScriptPanel::TwoValues},
        {"AC[n]BT", ScriptPanel::OptionValue},   {"FCCL--rNNNNNNN-", ScriptPanel::Number},
        {"FBC---rn-------", ScriptPanel::NumberComment}, {"FBC---rS-------", ScriptPanel::OptionList},
        {"FCMDA-rP-------", ScriptPanel::Port},  {"FCMDF-rP-------", ScriptPanel::None},
        {"FF----r--------", ScriptPanel::None},  {"XYZ", ScriptPanel::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PanelForTemplate(QString::fromLatin1(c.t)), c.panel) << c.t;
}

TEST(ScriptComposing, NumbersFillTheirMaskWithSignAndZeros)
{
    TLanguagePropertyDialog language;
    UseProgramLanguage(language, GermanLanguage);
    // A run of N is filled from the right and padded with zeros, so "7" in NNN gives 007. A V in
    // front reserves a place for the sign, which is written even for a positive number: "12" gives
    // +012, and a typed plus is not doubled.
    const struct {
        const char *t, *entry, *line;
    } cases[] = {
        {"FCSDA-rNNN-----", "7", "FCSDA-r007-----"},
        {"FCCD--rVNNN---", "-12", "FCCD--r-012---"},
        {"FCCD--rVNNN---", "12", "FCCD--r+012---"},
        {"FCCD--rVNNN---", "+5", "FCCD--r+005---"},
        {"FCCL--rNNNNNNN-", "1800", "FCCL--r0001800-"},
        {"FBC---rn-------", "3", "FBC---r3-------"},
    };
    for (const auto &c : cases) {
        TScriptEntry e;
        e.Number = QString::fromLatin1(c.entry);
        QString error;
        const auto line = ComposeCommand(QString::fromLatin1(c.t), e, language, &error);
        ASSERT_TRUE(line) << c.t << " " << error.toStdString();
        EXPECT_EQ(*line, QString::fromLatin1(c.line));
    }
    TScriptEntry e;
    // Four digits do not fit the three places of NNN, so no line comes back instead of a shortened
    // one. The message quotes the run of N from the template.
    e.Number = QStringLiteral("1234");
    QString error;
    EXPECT_FALSE(ComposeCommand(QStringLiteral("FCSDA-rNNN-----"), e, language, &error));
    EXPECT_EQ(error, QStringLiteral("Der eingegebene Wert ist zu groß (max. NNN Stellen erlaubt)!"));
    // "1x" would fit into three places, so here it is the letter that is refused, with a different
    // message from the one for length.
    e.Number = QStringLiteral("1x");
    EXPECT_FALSE(ComposeCommand(QStringLiteral("FCSDA-rNNN-----"), e, language, &error));
    EXPECT_EQ(error, language.GetText(1));
}

TEST(ScriptComposing, OptionsPortsFieldsAndChains)
{
    TLanguagePropertyDialog language;
    TScriptEntry e;
    // SkipEmptyParts drops the empty piece after the last #, which leaves the two codes "1" and
    // "S". OptionIndex counts them from 0.
    e.OptionCodes = QStringLiteral("1#S#").split(QLatin1Char('#'), Qt::SkipEmptyParts);
    e.OptionIndex = 1;
    // Index 1 picks "S", and the line then looks just like its template. The index 0 case below
    // shows that the code really is put in. The null error pointer is allowed for callers that do
    // not want the reason.
    EXPECT_EQ(*ComposeCommand(QStringLiteral("FBC---rS-------"), e, language, nullptr), QStringLiteral("FBC---rS-------"));
    e.OptionIndex = 0;
    EXPECT_EQ(*ComposeCommand(QStringLiteral("FBC---rS-------"), e, language, nullptr), QStringLiteral("FBC---r1-------"));
    e.Port = 3;
    e.PortCode = QStringLiteral("Ein");
    // The port number chooses the place and the first letter of PortCode fills it: port 3 with
    // "Ein" puts E in the third of eight places. The remaining places become dashes although this
    // template ends at the P.
    EXPECT_EQ(*ComposeCommand(QStringLiteral("FCMDA-rP"), e, language, nullptr), QStringLiteral("FCMDA-r--E-----"));
    EXPECT_EQ(*ComposeCommand(QStringLiteral("FCMDF-rP-------"), e, language, nullptr),
              QStringLiteral("FCMDF-rP-------"));
    e.Value1 = QStringLiteral("2");
    e.Value2 = QStringLiteral("Muster");
    EXPECT_EQ(*ComposeCommand(QStringLiteral("BM[n]text"), e, language, nullptr), QStringLiteral("BM[2]Muster"));
    EXPECT_EQ(*ComposeCommand(QStringLiteral("BV[n]text"), e, language, nullptr), QStringLiteral("BV[2]Muster"));
    // The word after AC[n] decides how Value2 is written: name gives an upper-case key and quotes,
    // while FN= below takes the value bare.
    EXPECT_EQ(*ComposeCommand(QStringLiteral("AC[n]name"), e, language, nullptr),
              QStringLiteral("AC[2]NAME=\"Muster\""));
    EXPECT_EQ(*ComposeCommand(QStringLiteral("AC[n]FN=fn"), e, language, nullptr), QStringLiteral("AC[2]FN=Muster"));
    e.OptionValue = QStringLiteral("4");
    e.OptionIndex = 2;
    // BT decides here although the template also contains "name". OptionIndex is written as a
    // number and is not looked up in OptionCodes, which has just two entries and therefore nothing
    // at index 2.
    EXPECT_EQ(*ComposeCommand(QStringLiteral("AC[n]name BT"), e, language, nullptr), QStringLiteral("AC[4]BT=2"));
    EXPECT_EQ(*ComposeCommand(QStringLiteral("FMB---rtext"), e, language, nullptr), QStringLiteral("FMB---r2"));
    e.ChainIndex = QStringLiteral("5");
    // The chain grows from left to right, and each part brings its own closing semicolon: index 1
    // gives 1; and the text then adds "-"; after it.
    e.Chain = ChainWithText(ChainWithIndex(QString(), QStringLiteral("1")), QStringLiteral("-"));
    EXPECT_EQ(*ComposeCommand(QStringLiteral("BM[n]=SC()"), e, language, nullptr), QStringLiteral("BM[5]=SC(1;\"-\";)"));
}

TEST(ScriptComposing, OptionRowsConvertForTheFieldLine)
{
    // A choice goes through two steps: the text offered becomes the cell's content, and the cell
    // becomes the value in the line. For "90°" that is 90 and then 1. The yes/no codes differ in
    // direction: "ja" gives 0 for p but 1 for kz.
    const struct {
        const char *code, *choice, *cell, *line;
    } cases[] = {
        {"d", "90°", "90", "1"},   {"d", "0°", "0", "0"},       {"d", "270°", "270", "3"},
        {"p", "ja", "ja", "0"},    {"p", "nein", "nein", "1"},   {"kz", "nein", "nein", "0"},
        {"kz", "ja", "ja", "1"},   {"pz", "invers - Prüfzifferberechnung", "5", "5"},
        {"awah", "automatisch", "automatisch", "0;0"}, {"awah", "12:12", "12:12", "12;12"},
        {"cs", "B=8-bit Byte", "B=8-bit Byte", "B"},   {"ms", "-1=Auto", "-1=Auto", "-1"},
        {"ec2", "Q=25%", "Q=25%", "Q"},                {"dp", "9", "9", "9"},
    };
    for (const auto &c : cases) {
        const QString choice = QString::fromUtf8(c.choice);
        EXPECT_TRUE(OptionChoices(QString::fromLatin1(c.code)).contains(choice)) << c.code;
        const QString cell = OptionCellFromChoice(QString::fromLatin1(c.code), choice);
        EXPECT_EQ(cell, QString::fromUtf8(c.cell)) << c.code;
        EXPECT_EQ(OptionValueForLine(QString::fromLatin1(c.code), cell), QString::fromLatin1(c.line)) << c.code;
    }
}

TEST(ScriptTools, HexRowsShowEightBytesAndTheirCharacters)
{
    // The literal is split after \x01 because a hex escape takes in as many hex digits as follow,
    // and F, B and C are hex digits. The eleven bytes give one full row of eight and one of three;
    // control bytes show as a dot, and C4 shows as Ä.
    const auto rows = HexRows(QByteArray("\x01" "FBC---r1\x17\xC4", 11));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Hex, (QStringList{"01", "46", "42", "43", "2D", "2D", "2D", "72"}));
    EXPECT_EQ(rows[0].Text, QStringLiteral(".FBC---r"));
    EXPECT_EQ(rows[1].Hex, (QStringList{"31", "17", "C4"}));
    EXPECT_EQ(rows[1].Text, QStringLiteral("1.Ä"));
}

class ScriptProductionTest : public ::testing::Test {
protected:
    TLanguagePropertyDialog language;
    QTemporaryDir dir;
    TPrinterScript script;
    void SetUp() override
    {
        UseProgramLanguage(language, GermanLanguage);
        // ProduceScript reads this shared grid without being handed it, so the test has to fill it
        // first. SetCell takes the column before the row, while the text is row.column: "2.1"
        // stands in row 2, column 1.
        TextList().SetSize(3, 4);
        for (int row = 1; row <= 3; ++row)
            for (int col = 1; col <= 2; ++col)
                TextList().SetCell(col, row, QStringLiteral("%1.%2").arg(row).arg(col));
    }
    // The grid outlives the test object, so it is replaced by an empty one. Otherwise the cells
    // would still be there for the next test in this process.
    void TearDown() override { TextList() = TTextListGrid(); }
};

TEST_F(ScriptProductionTest, AnEmptyEditorGivesAnEmptyFile)
{
    TScriptProduction p;
    p.ToFile = true;
    p.FileName = dir.filePath(QStringLiteral("empty.txt"));
    ASSERT_TRUE(ProduceScript(script, p, language, nullptr));
    EXPECT_EQ(Read(p.FileName), QByteArray());
    EXPECT_TRUE(script.FramedLines.isEmpty());
}

TEST_F(ScriptProductionTest, SingleJobsWriteOneFilePerRowInTheChosenFolder)
{
    TScriptProduction p;
    p.EditorLines = QStringList{QStringLiteral("FCCL--r0001800-")};
    p.ToFile = true;
    p.FileName = dir.filePath(QStringLiteral("x.txt"));
    p.FromTextList = true;
    p.KeepEditorLayout = true;
    p.SingleJobs = true;
    p.Framing = ScriptFraming::Caret;
    ASSERT_TRUE(ProduceScript(script, p, language, nullptr));
    // The full listing also shows that no plain x.txt is written: with single jobs the given name
    // serves as a pattern that gets the row number in front.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              (QStringList{"1_x.txt", "2_x.txt", "3_x.txt"}));
    EXPECT_EQ(Read(dir.filePath(QStringLiteral("2_x.txt"))),
              QByteArray("^FCCL--r0001800-_\r\n^BM[1]2.1_\r\n^BM[2]2.2_\r\n^FBC---r1-------_\r\n"));

    // All rows in one file, without the editor's layout.
    p.SingleJobs = false;
    p.KeepEditorLayout = false;
    p.FileName = dir.filePath(QStringLiteral("all.txt"));
    ASSERT_TRUE(ProduceScript(script, p, language, nullptr));
    // Three rows with two fields and a print command make 9 lines. The script object was already
    // used for the single jobs above, so the count also shows that a new run replaces the old
    // lines.
    EXPECT_EQ(script.FramedLines.size(), 9);
    EXPECT_TRUE(Read(p.FileName).startsWith("^BM[1]1.1_\r\n^BM[2]1.2_\r\n^FBC---r1-------_\r\n^BM[1]2.1_"));
}

TEST_F(ScriptProductionTest, SingleJobNamesWithFoldersAreRefused)
{
    EXPECT_FALSE(SingleJobFileNames(dir.path(), QStringLiteral("../x.txt"), 3));
    EXPECT_FALSE(SingleJobFileNames(dir.path(), QStringLiteral("a/x.txt"), 3));
    EXPECT_FALSE(SingleJobFileNames(dir.path(), QStringLiteral("a\\x.txt"), 3));
    EXPECT_FALSE(SingleJobFileNames(dir.path(), QStringLiteral(".."), 3));
    TScriptProduction p;
    p.ToFile = true;
    // The name holds two dots but no separator, and is refused all the same. The check has to come
    // before the first file is written, because the folder must still be empty afterwards.
    p.FileName = dir.filePath(QStringLiteral("..x"));
    p.FromTextList = true;
    p.SingleJobs = true;
    QString error;
    EXPECT_FALSE(ProduceScript(script, p, language, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("..x")));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace lx::test
