/*
 * Checks how program options travel between a TProgramOption object and the user's ini file, by
 * writing raw settings text, loading or saving, and then looking at the fields, the file or the
 * folders on disk. The fixture prepares folders and a factory file before each test, so a test
 * starts from its own settings text or from none. Load is more than a read: it can create folders,
 * reset a toolbar section in the file, set a separator kept outside the object and call window
 * hooks. The later tests lower the process's file size limit to make writes fail, then check that
 * the old file and the loaded values survive.
 */
#include "settings/program_option.h"
#include "settings/program_language_options.h"
#include "i18n/language_table.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

#include "model/program_state.h"
#include "platform/ini_file.h"
#include "settings_fixture.h"

namespace lx::test {
namespace {

class ProgramOptionTest : public SettingsFolders {
protected:
    void SetUp() override
    {
        // An override replaces the base method, so the base's preparation has to be called by
        // hand, and it comes before the factory file is written.
        SettingsFolders::SetUp();
        WriteFactoryFile();
    }

    // The user's settings file with the given lines (cp1252 as the program writes it).
    void WriteSettings(const QByteArray &text) const { WriteFile(UserSettingsFile(), text); }
};

// The two rows use codes that have no entry, such as language 0 and 8, and the fields must keep
// what they held before the load. An empty TEMP likewise leaves the folder in force.
TEST_F(ProgramOptionTest, CodedKeysOutsideTheirTablesKeepTheValueInForce)
{
    TProgramOption options;
    options.LanguageIndex = 4;
    options.EType = 3;
    options.Condensing = 2;
    options.PlateType = 1;
    options.DirTemp = QStringLiteral("/kept/temp");
    struct {
        const char *language;
        const char *etype;
        const char *condensing;
        const char *plateType;
    } const unmapped[] = {{"0", "4", "0", "4"}, {"8", "0", "4", "-1"}};
    // The same object goes through both rows without being set again, so the second row also
    // depends on the first having changed nothing.
    for (const auto &u : unmapped) {
        WriteSettings(QByteArray("[PROGRAM]\nLANGUAGE=") + u.language + "\n[OBJDEF]\nETYPE=" + u.etype
                      + "\nCONDENSING=" + u.condensing + "\nPLATETYPE=" + u.plateType + "\n[DIR]\nTEMP=\n");
        options.LoadSettings();
        EXPECT_EQ(options.LanguageIndex, 4) << u.language;
        EXPECT_EQ(options.EType, 3) << u.etype;
        EXPECT_EQ(options.Condensing, 2) << u.condensing;
        EXPECT_EQ(options.PlateType, 1) << u.plateType;
        EXPECT_EQ(options.DirTemp, QStringLiteral("/kept/temp"));
    }
}

// Numbers too large for their field lose their high bits: 258 is 256 + 2 and loads as 2, 70000 -
// 65536 gives 4464, and 65535 read as a signed 16-bit value is -1.
TEST_F(ProgramOptionTest, NumbersKeepTheirLowBitsAndFactorsRoundHalfToEven)
{
    // The literals are split after each \xB4 because a hex escape would otherwise swallow the
    // following a or b as further digits. The marks are removed on load, the inner one included,
    // while the blank before the last mark stays part of the value.
    WriteSettings("[PROGRAM]\nRESOLUTION=258\nVARPAGESIZECORR=70000\nDIVSTRING=\xB4" "a\xB4" "b \xB4\n"
                  "GRIDXSIZE=12abc\nUSEGRID=yes\n[DEFAULT]\nSTART=65535\n[OBJDEF]\nIDEALWIDTH=150\n");
    TProgramOption options;
    options.LoadSettings();
    EXPECT_EQ(options.Resolution, 2);
    EXPECT_EQ(options.VarPageSizeCorr, 4464);
    EXPECT_EQ(options.DivString, QStringLiteral("ab "));
    EXPECT_EQ(options.GridXSize, 500); // not a number: the default
    EXPECT_FALSE(options.UseGrid);
    EXPECT_EQ(options.EngraveParameters.START, -1);
    EXPECT_DOUBLE_EQ(options.IdealWidth, 1.5);

    // 1.125 is stored times 100 and 0.00125 times 10000. Both land on a half, 112.5 and 12.5, and
    // go to the even neighbour, 112 and 12, where rounding half up would give 113 and 13.
    options.IdealWidth = 1.125;   // 112.5 per cent
    options.UpCharSize = 0.00125; // 12.5 per 10000
    options.SaveSettings();
    const IniFile file(UserSettingsFile());
    EXPECT_EQ(file.ReadString("OBJDEF", "IDEALWIDTH", {}), QStringLiteral("112"));
    EXPECT_EQ(file.ReadString("OBJDEF", "UPCHARSIZE", {}), QStringLiteral("12"));
    EXPECT_EQ(file.ReadString("DEFAULT", "START", {}), QStringLiteral("-1"));
    // Saving puts one mark at each end, which protects the trailing blank; the inner mark dropped
    // by the load does not come back.
    EXPECT_EQ(file.ReadString("PROGRAM", "DIVSTRING", {}), QString(QChar(0xB4)) + QStringLiteral("ab ") + QChar(0xB4));
}

TEST_F(ProgramOptionTest, EmptyFoldersTakeTheJobsFolder)
{
    WriteSettings("[DIR]\nJOBS=/srv/jobs\nPDFOUTPUTDIR=\n[TEXTLIST]\nPRINTVARDIR=\n");
    TProgramOption options;
    options.LoadSettings();
    EXPECT_EQ(options.DirTextListImport, QStringLiteral("/srv/jobs")); // missing key
    EXPECT_EQ(options.PrintVarDir, QStringLiteral("/srv/jobs"));       // empty key
    EXPECT_EQ(options.PdfOptions.OutputDir, QStringLiteral("/srv/jobs"));
    EXPECT_EQ(options.DirPdfOutput, QString()); // present but empty: as it stands
}

// Without the two marker keys a load leaves the toolbar section out. With both at 0 it writes the
// section and turns FINI.OBJ to 1, which stops the next load from doing it again; WHTRAB.OBJ stays
// 0.
TEST_F(ProgramOptionTest, ToolbarMarkerResetsTheDockOnce)
{
    {
        WriteSettings("[PROGRAM]\nGRIDXSIZE=700\n");
        TProgramOption options;
        options.LoadSettings();
        EXPECT_FALSE(IniFile(UserSettingsFile()).SectionExists("TOOLBAR973"));
    }
    WriteSettings("[PROGRAM]\nFINI.OBJ=0\nWHTRAB.OBJ=0\n");
    TProgramOption options;
    options.LoadSettings();
    const IniFile file(UserSettingsFile());
    EXPECT_EQ(file.ReadString("PROGRAM", "FINI.OBJ", {}), QStringLiteral("1"));
    EXPECT_EQ(file.ReadString("PROGRAM", "WHTRAB.OBJ", {}), QStringLiteral("0"));
    const QStringList keys = {"DockedTo", "DockPos", "DockRow", "LastDock", "FloatTop", "FloatRight"};
    const QStringList values = {"+", "0", "0", "", "300", "140"};
    EXPECT_EQ(file.ReadSection("TOOLBAR973"), keys);
    // The fallback "?" tells a missing key from an empty one, which matters for LastDock, whose
    // stored value is empty.
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(file.ReadString("TOOLBAR973", keys[i], "?"), values[i]);

    // Once reset, the marker no longer asks for it.
    IniFile(UserSettingsFile()).EraseSection("TOOLBAR973");
    options.LoadSettings();
    // This reader was made before the section was erased, so the check relies on it seeing the
    // file's present state.
    EXPECT_FALSE(file.SectionExists("TOOLBAR973"));
}

TEST_F(ProgramOptionTest, LoadCreatesTheFoldersThatMayBeMissing)
{
    const QDir base(root.filePath(QStringLiteral("folders")));
    // The base folder must exist beforehand, since loading adds a single level and could not
    // create base/JOBS below a missing base.
    ASSERT_TRUE(QDir().mkpath(base.path()));
    const QStringList created = {"JOBS", "LAYOUTS", "TEXT", "GRAPHICS", "SEND", "SYMBOL",
                                 "TEMPLATE", "AUTOJOB", "COMMON", "PARTSLIST", "GLOBALCOUNTER", "TEMP", "PDFOUTPUTDIR"};
    const QStringList notCreated = {"PROGRAM", "QUVIAN", "PROJECTS", "PROJECTSTEMPLATE", "TEXTLISTIMPORTDIR"};
    QByteArray text = "[DIR]\n";
    for (const QString &key : created + notCreated)
        text += key.toLatin1() + '=' + base.filePath(key).toUtf8() + '\n';
    // The loop has already written a GRAPHICS line, so the key now stands twice; the check below
    // therefore leaves that folder out.
    text += "GRAPHICS=" + base.filePath("graphics/two/levels").toUtf8() + '\n';
    WriteSettings(text);

    TProgramOption options;
    options.LoadSettings();
    for (const QString &key : created) {
        if (key != QLatin1String("GRAPHICS")) {
            EXPECT_TRUE(QFileInfo(base.filePath(key)).isDir()) << key.toStdString();
        }
    }
    // This subfolder is not named in the settings; loading adds it below TEMP, which has to exist
    // first.
    EXPECT_TRUE(QFileInfo(base.filePath("TEMP/PDFComp")).isDir());
    EXPECT_FALSE(QFileInfo::exists(base.filePath("graphics"))); // one level only
    for (const QString &key : notCreated)
        EXPECT_FALSE(QFileInfo::exists(base.filePath(key))) << key.toStdString();
}

TEST_F(ProgramOptionTest, WithoutFoldersNothingIsCreated)
{
    // A subfolder name joined to an empty temp path would give /PDFComp in the file system's root.
    // The state is recorded first because the machine may already have such a folder.
    const bool rootHadIt = QFileInfo::exists(QStringLiteral("/PDFComp"));
    const QStringList before = QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    TProgramOption options;
    options.LoadSettings();
    // Folders come from the defaults, below the user's data folder.
    EXPECT_EQ(options.DirTemp, QDir(dataDir).filePath("Temp"));
    EXPECT_EQ(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(QFileInfo::exists(QStringLiteral("/PDFComp")), rootHadIt);
}

// The separator lands in a variable outside the options object, so loading one object affects code
// that never sees it. The blanks between the marks belong to the value.
TEST_F(ProgramOptionTest, LoadingSetsTheSeparatorOfNewObjects)
{
    WriteSettings("[PROGRAM]\nDIVSTRING=\xB4 / \xB4\n");
    TProgramOption options;
    options.LoadSettings();
    EXPECT_EQ(DivStringDefault, QStringLiteral(" / "));
}

// The display check compares with the loader's own defaults, so options
// loaded from a file without those keys count as unchanged.
TEST_F(ProgramOptionTest, DisplaySettingsUnchangedUsesTheLoadersDefaults)
{
    TProgramOption options;
    options.LoadSettings();
    EXPECT_TRUE(options.DisplaySettingsUnchanged());
    options.ColorBreach = 255;
    EXPECT_FALSE(options.DisplaySettingsUnchanged());
    options.ColorBreach = 8388608;
    options.ColorProgram = 0;
    EXPECT_FALSE(options.DisplaySettingsUnchanged());
    options.ColorProgram = 255;
    options.ShowTextFrames = false;
    EXPECT_FALSE(options.DisplaySettingsUnchanged());
    // ShowTextFrames is still false here; the check passes again because saving has changed the
    // file it compares with, not because the field went back.
    options.SaveSettings();
    EXPECT_TRUE(options.DisplaySettingsUnchanged());
}

// Both checks read the stored values afresh, so a changed field makes them fail until it is put
// back or saved. The parameter check covers the origin as well as the engraving values.
TEST_F(ProgramOptionTest, GridAndParameterChecksCompareWithTheFile)
{
    TProgramOption options;
    options.LoadSettings();
    EXPECT_TRUE(options.GridSettingsUnchanged());
    EXPECT_TRUE(options.IsDefaultParameterSet());

    options.GridYSize = 250;
    EXPECT_FALSE(options.GridSettingsUnchanged());
    options.XOrigin = 10; // only the origin differs from the stored offset
    EXPECT_FALSE(options.IsDefaultParameterSet());
    options.XOrigin = 0;
    // START and MatrixFlag may differ without making the set count as changed, whereas BSPEED,
    // altered next, does.
    options.EngraveParameters.START = 5; // not part of the comparison
    options.EngraveParameters.MatrixFlag = 1;
    EXPECT_TRUE(options.IsDefaultParameterSet());
    options.EngraveParameters.BSPEED = 1;
    EXPECT_FALSE(options.IsDefaultParameterSet());

    options.SaveSettings();
    EXPECT_TRUE(options.GridSettingsUnchanged());
    EXPECT_TRUE(options.IsDefaultParameterSet());
}

TEST_F(ProgramOptionTest, TheParameterSetLabelSaysCustomOnlyWhenTheSetDiffers)
{
    TProgramOption options;
    options.LoadSettings();
    QStringList labels;
    // The hook collects each text it is given, so an empty list proves that the label was not
    // touched at all, rather than set to some other text.
    options.WindowHooks.setParameterSetLabel = [&](const QString &text) { labels << text; };
    options.UpdateParameterSetLabel();
    EXPECT_TRUE(labels.isEmpty()) << "the set DEFAULT itself leaves the label";
    options.YOrigin = 7;
    options.UpdateParameterSetLabel();
    // The origin goes back to 0 so that the second label comes from SPEED alone. Both kinds of
    // difference must give the same text.
    options.YOrigin = 0;
    options.EngraveParameters.SPEED += 1;
    options.UpdateParameterSetLabel();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_FALSE(labels[0].isEmpty());
    EXPECT_EQ(labels[0], labels[1]);
}

// The switches and the rotary radius come from the options object, while the engraving values and
// the offsets come from the arguments; all end up in one section, in a fixed key order.
TEST_F(ProgramOptionTest, ParameterSetsCarryTheMachineSwitches)
{
    TProgramOption options;
    options.UseAutoZ = true;
    options.UseRotaryUnit = true;
    options.RotaryRadius = 1234;
    TEngraveParameters p;
    p.SPEED = 1;
    p.HEIGHT = 2;
    p.START = -3;
    p.MatrixFlag = 7;
    options.WriteParameterSet("PARA1", p, 11, 12);

    const IniFile file(UserSettingsFile());
    const QStringList order = {"SPEED", "HEIGHT", "DEPTH", "DOWNSPEED", "TOOLWIDTH", "DELAY", "START",
                               "BTHICKNESS", "BHEIGHT", "BGDEPTH", "BDOWNSPEED", "BSPEED", "BDELAY", "BNUMGRAV",
                               "XOFFSET", "YOFFSET", "USEAUTOZ", "USEVICECORR", "USEROTARYUNIT",
                               "USEINSIDERINGMODE", "ROTARYRADIUS"};
    EXPECT_EQ(file.ReadSection("PARA1"), order);
    EXPECT_EQ(file.ReadString("PARA1", "START", {}), QStringLiteral("-3"));
    EXPECT_EQ(file.ReadString("PARA1", "USEROTARYUNIT", {}), QStringLiteral("1"));
    EXPECT_EQ(file.ReadString("PARA1", "USEVICECORR", {}), QStringLiteral("0"));
    EXPECT_EQ(file.ReadString("PARA1", "ROTARYRADIUS", {}), QStringLiteral("1234"));

    TEngraveParameters back;
    std::int32_t x = 0, y = 0;
    options.ReadParameterSet("PARA1", back, x, y);
    p.MatrixFlag = 0; // never stored
    EXPECT_EQ(back, p);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 12);

    // PARA9 was never written, so the defaults must replace what the previous read left in these
    // variables: x goes from 11 back to 0.
    options.ReadParameterSet("PARA9", back, x, y);
    EXPECT_EQ(back.SPEED, 1500);
    EXPECT_EQ(back.BNUMGRAV, 2);
    EXPECT_EQ(x, 0);
}

// The load hook runs once per load. On saving, takeWindowState must run before the fields are
// written, or 321 would not reach the file, and saveToolbarPositions adds its own keys to the ini
// being saved.
TEST_F(ProgramOptionTest, TheMainWindowTakesPartInLoadAndSave)
{
    TProgramOption options;
    int loadedCalls = 0;
    options.WindowHooks.settingsLoaded = [&](const TProgramOption &) { ++loadedCalls; };
    options.WindowHooks.takeWindowState = [](TProgramOption &o) { o.ObjPropWinX = 321; };
    options.WindowHooks.saveToolbarPositions = [](IniFile &ini) { ini.WriteInteger("TOOLBARSMain", "Left", 5); };
    options.LoadSettings();
    EXPECT_EQ(loadedCalls, 1);
    options.SaveSettings();
    const IniFile file(UserSettingsFile());
    EXPECT_EQ(file.ReadInteger("PROGRAM", "OBJPROPWINX", 0), 321);
    EXPECT_EQ(file.ReadInteger("TOOLBARSMain", "Left", 0), 5);
}

// Writes beyond a few bytes fail, for root too; the limit goes with the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Going over the limit raises SIGXFSZ, which by default ends the process. Ignoring it
        // first turns the event into an ordinary write error that the code under test can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the
        // soft one again without special rights. The limit holds for the whole process, not just
        // for the settings file.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the signal handler, so the default action is never in force while
    // the low limit still applies.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(ProgramOptionTest, ARefusedSaveReportsOnceAndLeavesTheFileAsItWas)
{
    WriteSettings("; kept as it is\n[PROGRAM]\nGRIDXSIZE=700\n[OBJDEF]\nFONTSIZE=900\n");
    const QByteArray before = Contents(UserSettingsFile());
    TProgramOption options;
    options.LoadSettings();
    options.GridXSize = 100;
    options.FontSize = 100;
    {
        // The original text is 62 bytes and fits, but the full set of options does not, so the
        // write breaks off after it has begun. That is the case in which a file written in place
        // would be left cut short.
        FileSizeLimit limit(512);
        try {
            options.SaveSettings();
            ADD_FAILURE() << "the save was not refused";
        } catch (const IniWriteError &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Unable to write to ") + UserSettingsFile());
        }
    }
    EXPECT_EQ(Contents(UserSettingsFile()), before);
    EXPECT_EQ(QDir(configDir).entryList(QDir::Files), QStringList{"Ludex.ini"}); // no temporary left

    TProgramOption reloaded;
    reloaded.LoadSettings();
    EXPECT_EQ(reloaded.GridXSize, 700);
    EXPECT_EQ(reloaded.FontSize, 900);

    // Once writes go through again, the same save succeeds whole.
    options.SaveSettings();
    reloaded.LoadSettings();
    EXPECT_EQ(reloaded.GridXSize, 100);
    EXPECT_EQ(reloaded.FontSize, 100);
}

TEST_F(ProgramOptionTest, ASettingsFileBelowAFileCannotBeWritten)
{
    const QString blocker = root.filePath(QStringLiteral("blocker"));
    WriteFile(blocker, "not a folder");
    // The factory file decides where the user's settings lie. Here the path runs through a regular
    // file, so no folder can be made for it; loading treats that as a missing file, and only
    // saving fails.
    WriteFactoryFile((blocker + QStringLiteral("/Ludex.ini")).toUtf8());
    TProgramOption options;
    options.LoadSettings(); // reads the defaults
    EXPECT_EQ(options.GridXSize, 500);
    try {
        options.SaveSettings();
        ADD_FAILURE() << "the save was not refused";
    } catch (const IniWriteError &e) {
        EXPECT_EQ(e.path(), blocker + QStringLiteral("/Ludex.ini"));
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Unable to write to ") + e.path());
    }
    EXPECT_EQ(Contents(blocker), QByteArray("not a folder"));
}

// Both markers at 0 make this load write to the file, which the limit refuses. The error must
// still reach the caller, but only after the remaining keys have been read, so the object is
// filled despite the exception.
TEST_F(ProgramOptionTest, ARefusedToolbarMarkerStillLoadsEverything)
{
    WriteSettings("[PROGRAM]\nFINI.OBJ=0\nWHTRAB.OBJ=0\nGRIDXSIZE=700\n[Drill Wizard]\nDrillCutter=77\n");
    const QByteArray before = Contents(UserSettingsFile());
    TProgramOption options;
    {
        FileSizeLimit limit(16);
        EXPECT_THROW(options.LoadSettings(), IniWriteError);
    }
    EXPECT_EQ(Contents(UserSettingsFile()), before);
    EXPECT_EQ(options.GridXSize, 700);
    EXPECT_EQ(options.DrillCutter, 77); // read after the marker
    EXPECT_EQ(options.LightBarrierValue, -1);
}

// The language store reads and writes PROGRAM LANGUAGE through the options:
// Swedish survives a save and a load as code 9.
TEST_F(ProgramOptionTest, LanguageChoiceSurvivesThroughTheStoreAdapter)
{
    TProgramOption options;
    options.LoadSettings();
    ProgramLanguageOptions adapter(options);
    // The adapter passes the choice on to the options object it was built with, which is why
    // saving that object is enough to store it.
    adapter.SetLanguageIndex(SwedishLanguage);
    options.SaveSettings();

    TProgramOption reloaded;
    reloaded.LoadSettings();
    EXPECT_EQ(ProgramLanguageOptions(reloaded).LanguageIndex(), SwedishLanguage);
    // The raw code is checked too, since a wrong code used alike for saving and loading would
    // still pass the round trip above.
    EXPECT_EQ(IniFile(SettingsFileName).ReadInteger("PROGRAM", "LANGUAGE", 0), 9);
}

} // namespace
} // namespace lx::test
