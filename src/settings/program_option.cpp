/*
 * Moves the program options between memory and the settings ini file and supplies the value for a
 * key the file lacks. The constructor picks the file and sets starting values; LoadSettings then
 * replaces options section by section, and the folders have to be known before the counters, the
 * laser set and PrintVarDir are read. SaveSettings writes back under an UpdateScope and turns to
 * the marker and machine files only after the commit. Both use whatever file SettingsIni holds,
 * which ReopenSettingsIni can swap. The Unchanged checks compare memory with that file, not with
 * an earlier snapshot.
 */
#include "settings/program_option.h"

#include "i18n/language_text_store.h"

#include "i18n/language_table.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <exception>
#include <optional>

#include "model/program_state.h"
#include "platform/ini_file.h"
#include "platform/real6.h"
#include "settings/global_counters.h"
#include "settings/laser_parameter_sets.h"
#include "settings/marker_settings.h"
#include "settings/program_option_io.h"
#include "settings/program_paths.h"

namespace lx {

// Null until something assigns it; the constructor does not register the object here.
TProgramOption *ProgramOptions = nullptr;
// Set by the constructor and left alone by ReopenSettingsIni, so it still names the main file
// while SettingsIni reads another one, as during the factory reset.
QString SettingsFileName;
// Ends in a slash, which the constructor appends, so a bare file name can be joined to it
// directly; MarkerSettingsFile relies on that.
QString SettingsDir;

using namespace option_io;

namespace {

// Section names used by the load, the save and the "unchanged" checks alike. They are part of the
// file format: another spelling would make the existing keys unreachable and the defaults would
// take their place.
const QString kProgram = QStringLiteral("PROGRAM");
const QString kColor = QStringLiteral("COLOR");
const QString kObjDef = QStringLiteral("OBJDEF");
const QString kLayout = QStringLiteral("LAYOUT");
const QString kDir = QStringLiteral("DIR");
// The section whose engraving parameters are the standard set; IsDefaultParameterSet compares the
// current values with what is stored in it.
const QString kDefaultSet = QStringLiteral("DEFAULT");
const QString kDrillWizard = QStringLiteral("Drill Wizard");

// The defaults that the load and the "unchanged" checks share.
constexpr std::int32_t kDefColorSurface = 16777215;
constexpr std::int32_t kDefColorSubstrate = 0;
constexpr std::int32_t kDefColorBreach = 8388608;
constexpr std::int32_t kDefColorNoEngrave = 12632256;
constexpr std::int32_t kDefColorProgram = 255;
// Has to stay within the range of a byte, because the load and DisplaySettingsUnchanged both hand
// it to Reader::Byte.
constexpr int kDefResolution = 2;
constexpr int kDefMSystem = 1;
constexpr bool kDefNoFillMode = false;
constexpr bool kDefToolSim = false;
constexpr bool kDefShowTextFrames = true;
// Serves as the default of both GRIDXSIZE and GRIDYSIZE.
constexpr std::int32_t kDefGridSize = 500;
constexpr bool kDefUseGrid = false;

// OBJDEF ETYPE: code 1 no engraving, 2 normal, 3 cut-out.
std::optional<std::uint8_t> EngraveTypeOfCode(int code)
{
    // The stored codes are not the values in memory: code 2 gives type 1 and code 3 gives type 3.
    // Type 2 has no code. An unknown code returns nullopt, and LoadObjectDefaults then keeps the
    // type already set.
    switch (code) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    default: return std::nullopt;
    }
}

int CodeOfEngraveType(std::uint8_t type)
{
    // Reverses EngraveTypeOfCode for types 0, 1 and 3. Another type, 2 for instance, is written as
    // code 2 and so comes back as type 1 at the next load.
    switch (type) {
    case 0: return 1;
    case 3: return 3;
    default: return 2;
    }
}

// OBJDEF CONDENSING: codes 1..3 for the modes 0..2.
std::optional<std::uint8_t> CondensingOfCode(int code)
{
    // The range is checked before the subtraction, so code 0 cannot wrap round to mode 255; a code
    // outside 1..3 leaves the mode in force.
    if (code >= 1 && code <= 3)
        return std::uint8_t(code - 1);
    return std::nullopt;
}

int CodeOfCondensing(std::uint8_t mode)
{
    // A mode above 2 is stored as code 1, so it comes back as mode 0; mode 2 is stored as 3 and
    // survives the round trip.
    return mode <= 2 ? mode + 1 : 1;
}

// Ties one bit of a flag word to one boolean key of the file. The load and the save walk the same
// tables, so a new row is enough to get a flag both read and written.
struct FlagKey {
    const char *key;
    std::uint32_t bit;
    // The state of the bit when the file has no such key.
    bool def;
};

// With none of these keys in the file the flags become TwHorLimit, TwVerStretch, TwVerLimit,
// TwXCenter and TwYCenter together. The keys are independent here: nothing stops a file from
// switching on TWXLEFT and TWXCENTER at once.
constexpr FlagKey kTextFrameKeys[] = {
    {"TWHORSTRETCH", TwHorStretch, false}, {"TWHORLIMIT", TwHorLimit, true},
    {"TWVERSTRETCH", TwVerStretch, true},  {"TWVERLIMIT", TwVerLimit, true},
    {"TWXCENTER", TwXCenter, true},        {"TWXLEFT", TwXLeft, false},
    {"TWXRIGHT", TwXRight, false},         {"TWYCENTER", TwYCenter, true},
    {"TWYTOP", TwYTop, false},             {"TWYBOTTOM", TwYBottom, false},
    {"TWPROPHORLIMIT", TwPropHorLimit, false},
};

// These bits have to fit into a byte, as LoadObjectDefaults casts them to std::uint8_t before it
// adds them to FontStyle.
constexpr FlagKey kFontStyleKeys[] = {
    {"BOLD", FontBold, false},
    {"UNDERLINE", FontUnderline, false},
    {"ITALIC", FontItalic, false},
};

// A folder of the file: placeholders expanded, the spelling on disk found.
QString FolderValue(const QString &value)
{
    // The placeholders go first: the search for the spelling on disk needs a real path, and one
    // that still starts with %DATA% would match nothing.
    return FindFileIgnoringCase(ExpandPathPlaceholders(value));
}

QString MarkerSettingsFile()
{
    // Looked up at each call, so the load and the save both follow the spelling the file has on
    // disk at that time.
    return FindFileIgnoringCase(SettingsDir + QStringLiteral("zavedevi.ini"));
}

void CreateFolderIfMissing(const QString &folder)
{
    // An empty folder option means none; nothing is made in the root then.
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return;
    QDir().mkdir(folder); // one level; a failure is not an error here
}

} // namespace

// ---------------------------------------------------------------------------

TProgramOption::TProgramOption()
{
    // The order matters: the folder is derived from the file name, and it is prepared before the
    // IniFile for that file is made.
    SettingsFileName = ResolveSettingsFileName();
    // absolutePath() returns the folder without a closing slash, so one is added for the callers
    // that append a file name.
    SettingsDir = QFileInfo(SettingsFileName).absolutePath() + u'/';
    PrepareSettingsFolder(SettingsDir);
    SettingsIni = std::make_unique<IniFile>(SettingsFileName);

    // Character 9 is a tab and belongs to the name: comparing MachineName with the bare
    // DefaultMachineModel text would fail.
    MachineName = QChar(9) + QLatin1String(DefaultMachineModel);
    MachineManufactor = QLatin1String(DefaultMachineMaker);
    MachineProtocol = 0;
    MachinePort = 0;

    CopyCount = 1;
    PrintSortMode = 0;
    ChangePrintOrder = false;
    FirstPrintValue = 1;
    LastPrintValue = 1;

    CurrentCounter = 0;

    // Starting values for the time before LoadSettings runs. They hold for an object that is
    // constructed but not loaded.
    DimensioningActive = false;
    DimGraphObj = true;
    DimTextFrameObj = false;
    DimTextObj = false;
    DimPlateRadius = false;
    DimLinePos = 300;
    DimObjLinePos = 300;
    DimTextSize = DimTextSize2 = DimTextSize3 = 100;
    DimArrowSize = 200;
    // 1.1 and 1.2 have no exact binary form, so the rounded values can differ from the plain
    // double literals; an equality test against these defaults has to round its side the same way.
    DimTWFactor = RoundToReal6(1.1);
    DimTHFactor = RoundToReal6(1.2);
    DimBottomBorder = 0;
    DimMode = 1;
    DimPaperSize = DimPaperOrientation = DimScaleSize = 0;

    AutoJobRunning = false;

    TextRenderType = 0;
    PdfOptions.USECUTCONTOUR = false;
    PdfOptions.OUTPUTFORMAT = 0;
    PdfOptions.CREATESUBFOLDER = true;
    PdfOptions.USEPDFGRIDADJUST = false;
    PdfOptions.OLFONTSIZE = 10;
    PdfOptions.TABSORTMODE = 1;
    // One width for each of the seven elements OLCOLWIDTH holds; with a shorter list the rest
    // would silently become 0.
    PdfOptions.OLCOLWIDTH = {5, 40, 40, 50, 100, 160, 5};
    PdfOptions.POSNODISTANCE = 200;
    PdfOptions.POSNOFONTSIZE = 300;
    PdfOptions.POSNOFRAMEMODE = 0;
    PdfOptions.POSNOFRAMEWIDTH = 1500;
    PdfOptions.POSNOFRAMEHEIGHT = 600;
    PdfOptions.POSNOFRAMELINEWIDTH = 100;
    PdfOptions.POSNOFRAMEDISTANCE = 100;

    LabelOrderInMatrix = 0;
    AppPassword.LockKey = 122; // F11; the lock key is Shift+F11
}

// Defined here, where ini_file.h is included, because destroying SettingsIni needs IniFile as a
// complete type.
TProgramOption::~TProgramOption() = default;

void TProgramOption::ReopenSettingsIni(const QString &path)
{
    // The new IniFile is built before the old one is destroyed, so an exception while building it
    // leaves the old one in place. A reference obtained earlier from Settings() dangles
    // afterwards; ResetSettingsToFactory fetches its own only after the last swap. The options in
    // memory stay as they are until LoadSettings is called.
    SettingsIni = std::make_unique<IniFile>(path);
}

// ---------------------------------------------------------------------------

void TProgramOption::LoadSettings()
{
    // Hundreds of keys from a handful of files: each file is compared with
    // the disk once, not at every key.
    const IniReadSession session;
    // Bound to the IniFile that SettingsIni holds now, so the file must not be swapped by
    // ReopenSettingsIni while a load is running.
    const Reader r(*SettingsIni);

    // Toolbar reset marker: both off asks for the factory dock position.
    const bool finiObj = r.Bool(kProgram, "FINI.OBJ", true);
    // Both markers default to true, so a file that lacks them does not trigger the reset; each has
    // to be stored as false.
    const bool whtrabObj = r.Bool(kProgram, "WHTRAB.OBJ", true);

    LoadMachineSection();
    Kerning = r.Bool(kObjDef, "KERNING", false);
    LoadSpoolerKeys();

    // The offsets of the set are read only because ReadParameterSet returns them. XOrigin and
    // YOrigin come from XORIGIN and YORIGIN in LoadProgramSection, although SaveSettings writes
    // the same two values into both places.
    std::int32_t droppedX = 0, droppedY = 0;
    ReadParameterSet(kDefaultSet, EngraveParameters, droppedX, droppedY);

    LoadProgramSection();
    LoadPdfRecordKeys();

    // These five defaults are shared with DisplaySettingsUnchanged. A literal here instead would
    // make a key missing from the file look like a change by the user.
    ColorSurface = r.Int(kColor, "SURFACE", kDefColorSurface);
    ColorSubstrate = r.Int(kColor, "SUBSTRATE", kDefColorSubstrate);
    ColorBreach = r.Int(kColor, "BREACH", kDefColorBreach);
    ColorNoEngrave = r.Int(kColor, "NOENGRAVE", kDefColorNoEngrave);
    ColorProgram = r.Int(kColor, "PROGRAM", kDefColorProgram);
    MaterialType = r.Short(kColor, "MATERIALTYPE", 1);
    MaterialColor = r.Short(kColor, "MATERIALCOLOR", 1);
    MenueColor = r.Int(kColor, "MENUECOLOR", -2147483633);
    WorkspaceColor = r.Int(kColor, "WORKSPACECOLOR", 16777215);
    ToolbarColor = r.Int(kColor, "TOOLBARCOLOR", -2147483633);
    LineTypeInColor = r.Int(kColor, "LINETYPEINCOLOR", 32768);
    LineTypeOutColor = r.Int(kColor, "LINETYPEOUTCOLOR", 0);
    LineType = r.Byte(kColor, "LINETYPE", 0);

    const QString sortColor = QStringLiteral("SORTCOLOR");
    for (int i = 0; i < 5; ++i) {
        // The keys count from 1 and the array from 0: SortColors[0] belongs to SORTCOLOR1 and
        // USESORTCOLOR1, SortColors[4] to SORTCOLOR5 and USESORTCOLOR5.
        const QByteArray n = QByteArray::number(i + 1);
        SortColors[i].Color = r.Int(sortColor, ("SORTCOLOR" + n).constData(), 0);
        SortColors[i].Use = r.Bool(sortColor, ("USESORTCOLOR" + n).constData(), true);
    }
    SortUseCutout = r.Bool(sortColor, "USECUTOUT", false);

    LoadObjectDefaults();
    LoadLayoutSection();
    LoadGgisSection();

    // Section and key texts are the file format, spelling included, and SaveSettings repeats them.
    // Changing one on one side alone would make the load fall back to its default although a value
    // was saved.
    const QString other = QStringLiteral("Other");
    MachinePrice = r.Int(other, "MachinePrice", 6000);
    CutterPrice = r.Int(other, "CutterPrice", 1500);
    MaterialPrice = r.Int(other, "MaterialPrice", 0);
    ShowPrice = r.Bool(other, "ShowPrice", true);
    HPGLFactor = r.Int(other, "HPGLFactor", 2540);
    OptimizeBMP = r.Bool(other, "OptimzeBMP", true);
    HatchOverlap = r.Int(other, "HatchOverlap", 75);
    HatchOptimize = r.Int(other, "HatchOptimize", 200);
    LoadPrinterSection();

    const QString layoutMode = QStringLiteral("LAYOUTMODE");
    UseTextList = r.Bool(layoutMode, "UseTextList", false);
    DisplayUnicode = r.Str(layoutMode, "DISPLAYUNICODE", QStringLiteral("@Arial Unicode MS"));

    const QString colorProp = QStringLiteral("COLORPROP");
    BorderCol = r.Int(colorProp, "BORDERCOL", 0);
    FillCol = r.Int(colorProp, "FILLCOL", 0);
    UseBorderCol = r.Bool(colorProp, "USEBORDERCOL", false);
    UseFillCol = r.Bool(colorProp, "USEFILLCOL", false);

    const QString import = QStringLiteral("IMPORT");
    WMFResolution = r.Int(import, "WMFRESOLUTION", 10);
    ImportWMFAsBMP = r.Bool(import, "IMPORTWMFASBMP", true);
    ScaleVarGrafikImport = r.Bool(import, "SCALEVARGRAFIKIMPORT", true);
    ScaleVarGrafikMax = r.Bool(import, "SCALEVARGRAFIKMAX", false);
    UseGraphicErrorBitmap = r.Bool(import, "USEGRAPGICERRORBITMAP", true);
    LoadLaserControlSection();
    UseAdvancedMachineCommands = r.Bool(QStringLiteral("MACHINE"), "UseAdvancedMachineCommands", false);

    const QString borderLineWidth = QStringLiteral("BORDERLINEWIDTH");
    BorderThinLineWidth = r.Int(borderLineWidth, "BorderThineLineWidth", 100);
    BorderMiddleLineWidth = r.Int(borderLineWidth, "BorderMiddleLineWidth", 250);
    BorderThickLineWidth = r.Int(borderLineWidth, "BorderThickLineWidth", 500);

    // A refused write of the marker must not leave the options half loaded:
    // the load goes on and reports it at the end.
    std::exception_ptr markerWriteError;
    // Once the dock position is written, the markers become true and false, so the next load does
    // not reset it again. ResetSettingsToFactory leaves the same pair behind.
    if (!finiObj && !whtrabObj) {
        try {
            UpdateScope update(*SettingsIni);
            // Comes before the marker keys: if it throws, they are not written here, and the
            // request for a reset can still be met by a later load.
            ResetToolbarDock();
            Writer w(*SettingsIni);
            w.Bool(kProgram, "FINI.OBJ", true);
            w.Bool(kProgram, "WHTRAB.OBJ", false);
            update.Commit();
        } catch (const IniWriteError &) {
            // Kept for the end of the load. ResetSettingsToFactory depends on this: it catches
            // IniWriteError and goes on with options that have to be completely loaded.
            markerWriteError = std::current_exception();
        }
    }

    // Must precede the uses of DirJobs, DirGlobalCounter and DirProgram further down; moved below
    // them, they would work with the folders of the previous load or with empty ones. It also
    // follows LoadPdfRecordKeys, so its assignment of PdfOptions.OutputDir has the last word.
    LoadFolders();

    const QString convertText = QStringLiteral("CONVERTTEXT");
    ConvertTextOption = r.Byte(convertText, "OPTION", 0);
    ConvertTextPosition = r.Byte(convertText, "POSITION", 0);
    RemoveQuote = r.Bool(QStringLiteral("TEXTIMPORT"), "REMOVEQUOTE", false);
    LoadGCodeSection();

    const QString barcode = QStringLiteral("BARCODEMODUL");
    BarcodeVersion = r.Byte(barcode, "VERSION", 1);
    StretchAlways = r.Bool(barcode, "STRETCHALWAYS", true);
    ClearSpacesFromBarcode = r.Bool(barcode, "CLEARSPACESFROMBARCODE", true);
    ViewBarcodeChecksum = r.Bool(barcode, "VIEWBARCODECHECKSUM", false);
    BarcodeUseErrorBitmap = r.Bool(barcode, "USEERRORBITMAP", true);
    CreateBCOnRealData = r.Bool(barcode, "CREATEBCONREALDATA", false);
    KlartextDistance = r.Int(barcode, "KLARTEXTDISTANCE", 30);
    // The key holds the two bytes C3 9D, and SaveSettings has to write exactly the same ones. The
    // second escape ends before the M because M is not a hexadecimal digit; a letter from A to F
    // there would be drawn into it.
    FBCEscSymbols = r.Bool(barcode, "FBCESCS\xC3\x9DMBOLS", false);
    GS1DataMatrixBracket = r.Byte(barcode, "GS1_DATAMATRIXBRACKET", 0);

    const QString modulePrinting = QStringLiteral("MODULEPRINTING");
    ModuleLineAtStart = r.Bool(modulePrinting, "LINEATSTART", false);
    ModuleCenterLine = r.Bool(modulePrinting, "CENTERLINE", true);
    ModuleLineAtEnd = r.Bool(modulePrinting, "LINEATEND", false);
    ModuleLineThickness = r.Int(modulePrinting, "LINETHICKNESS", 100);
    ModuleLineHeight = r.Int(modulePrinting, "LINEHEIGHT", 100);

    LoadAutoJobSection();
    LoadDimensioningSection();

    if (!ReadMarkerGen2Settings(MarkerSettingsFile(), MarkerGen2)) {
        // The program's own file, refused unread, gives the defaults as a missing one does.
        const auto setup = MarkerGen2.SetupValue;
        // Replaces the whole record, SetupValue included, which is why that one value is set aside
        // first and put back on the next line.
        MarkerGen2 = DefaultMarkerGen2();
        MarkerGen2.SetupValue = setup;
    }

    LoadRasterEngraveSection();

    const QString textList = QStringLiteral("TEXTLIST");
    TLDDefaultColWidth = r.Short(textList, "TLDDEFAULTCOLWIDTH", 75);
    TLDDefaultCellWidth = r.Str(textList, "TLDDEFAULTCELLWIDTH", QString());
    TLCharMapCellSize = r.Short(textList, "TLCHARMAPCELLSIZE", 20);
    LayoutFileNameCol = r.Str(textList, "LAYOUTFILENAMECOL", QString());
    SortVariableTLPrint = r.Bool(textList, "SORTVARIABLETLPRINT", false);
    UseVariableTLPrint = r.Bool(textList, "USEVARIABLETLPRINT", false);
    // Falls back to DirJobs when empty. SaveSettings then stores that path as the value, so a
    // later change of the job folder does not carry PrintVarDir along.
    PrintVarDir = FolderValue(r.Str(textList, "PRINTVARDIR", QString()));
    if (PrintVarDir.isEmpty())
        PrintVarDir = DirJobs;

    LoadOutputDeviceKeys(); // CONTROLPRINT, RV2 (and LightBarrierValue := -1), EXPORT
    LoadPrintMarkKeys();
    LoadAppPassword(*SettingsIni, AppPassword);

    // Gets the counter folder that LoadFolders has just determined, for the counters that name no
    // folder of their own.
    ReadGlobalCounterList(*SettingsIni, DirGlobalCounter, GlobalCounters);
    // Needs DirProgram from LoadFolders; with an empty one LaserParameters keeps its values.
    LoadStandardLaserParameterSet(LaserParameters);

    // The hook may be unset. When it runs, the drill wizard fields and DivStringDefault still hold
    // their values from before this load, so a handler must not rely on them.
    if (WindowHooks.settingsLoaded)
        WindowHooks.settingsLoaded(*this);

    LoadDrillWizardSettings();

    // New objects take the separator of variable texts from here.
    DivStringDefault = DivString;

    // Thrown only now, when the options are fully loaded: a caller that catches IniWriteError can
    // use them, while one that lets it pass loses only what would have followed the call.
    if (markerWriteError)
        std::rethrow_exception(markerWriteError);
}

void TProgramOption::SaveSettings()
{
    // Runs before anything is written, so that what the hook stores in the options still reaches
    // the file in this save.
    if (WindowHooks.takeWindowState)
        WindowHooks.takeWindowState(*this);

    // Spans the writes to the main file up to Commit(). WriteParameterSet and
    // SaveDrillWizardSettings open scopes of their own inside it, as they do when called alone.
    UpdateScope update(*SettingsIni);
    Writer w(*SettingsIni);

    SaveMachineSection();

    SaveFolders();
    w.Bool(kObjDef, "KERNING", Kerning);
    // The origin goes out as XOFFSET and YOFFSET of the standard set. This makes
    // IsDefaultParameterSet true after a save, since it compares those two keys with XOrigin and
    // YOrigin.
    WriteParameterSet(kDefaultSet, EngraveParameters, XOrigin, YOrigin);

    SaveProgramSection();

    w.Int(kColor, "SURFACE", ColorSurface);
    w.Int(kColor, "SUBSTRATE", ColorSubstrate);
    w.Int(kColor, "BREACH", ColorBreach);
    w.Int(kColor, "NOENGRAVE", ColorNoEngrave);
    w.Int(kColor, "PROGRAM", ColorProgram);
    // Short and byte options are widened by Writer::Int; the load takes them back through
    // Reader::Short or Reader::Byte.
    w.Int(kColor, "MATERIALTYPE", MaterialType);
    w.Int(kColor, "MATERIALCOLOR", MaterialColor);
    w.Int(kColor, "MENUECOLOR", MenueColor);
    w.Int(kColor, "WORKSPACECOLOR", WorkspaceColor);
    w.Int(kColor, "TOOLBARCOLOR", ToolbarColor);
    w.Int(kColor, "LINETYPEINCOLOR", LineTypeInColor);
    w.Int(kColor, "LINETYPEOUTCOLOR", LineTypeOutColor);
    w.Int(kColor, "LINETYPE", LineType);

    const QString sortColor = QStringLiteral("SORTCOLOR");
    for (int i = 0; i < 5; ++i) {
        // Numbered from 1 as in LoadSettings, so the first element goes to SORTCOLOR1.
        const QByteArray n = QByteArray::number(i + 1);
        w.Int(sortColor, ("SORTCOLOR" + n).constData(), SortColors[i].Color);
        w.Bool(sortColor, ("USESORTCOLOR" + n).constData(), SortColors[i].Use);
    }
    w.Bool(sortColor, "USECUTOUT", SortUseCutout);

    SaveObjectDefaults();
    SaveLayoutSection();
    SaveGgisSection();

    const QString other = QStringLiteral("Other");
    w.Int(other, "MachinePrice", MachinePrice);
    w.Int(other, "CutterPrice", CutterPrice);
    w.Int(other, "MaterialPrice", MaterialPrice);
    w.Bool(other, "ShowPrice", ShowPrice);
    w.Int(other, "HPGLFactor", HPGLFactor);
    w.Bool(other, "OptimzeBMP", OptimizeBMP);
    w.Int(other, "HatchOverlap", HatchOverlap);
    w.Int(other, "HatchOptimize", HatchOptimize);
    SavePrinterSection();

    const QString layoutMode = QStringLiteral("LAYOUTMODE");
    w.Bool(layoutMode, "UseTextList", UseTextList);
    w.Str(layoutMode, "DISPLAYUNICODE", DisplayUnicode);

    const QString colorProp = QStringLiteral("COLORPROP");
    w.Int(colorProp, "BORDERCOL", BorderCol);
    w.Int(colorProp, "FILLCOL", FillCol);
    w.Bool(colorProp, "USEBORDERCOL", UseBorderCol);
    w.Bool(colorProp, "USEFILLCOL", UseFillCol);

    const QString import = QStringLiteral("IMPORT");
    w.Int(import, "WMFRESOLUTION", WMFResolution);
    w.Bool(import, "IMPORTWMFASBMP", ImportWMFAsBMP);
    w.Bool(import, "SCALEVARGRAFIKIMPORT", ScaleVarGrafikImport);
    w.Bool(import, "SCALEVARGRAFIKMAX", ScaleVarGrafikMax);
    w.Bool(import, "USEGRAPGICERRORBITMAP", UseGraphicErrorBitmap);
    SaveLaserControlSection();

    // The hook gets the IniFile itself and writes inside the open scope, so its keys belong to the
    // same save. ResetSettingsToFactory calls ResetToolbarDock after this save, and the dock keys
    // it sets are therefore not overwritten here.
    if (WindowHooks.saveToolbarPositions)
        WindowHooks.saveToolbarPositions(*SettingsIni);

    w.Bool(QStringLiteral("MACHINE"), "UseAdvancedMachineCommands", UseAdvancedMachineCommands);

    const QString borderLineWidth = QStringLiteral("BORDERLINEWIDTH");
    w.Int(borderLineWidth, "BorderThineLineWidth", BorderThinLineWidth);
    w.Int(borderLineWidth, "BorderMiddleLineWidth", BorderMiddleLineWidth);
    w.Int(borderLineWidth, "BorderThickLineWidth", BorderThickLineWidth);

    const QString convertText = QStringLiteral("CONVERTTEXT");
    w.Int(convertText, "OPTION", ConvertTextOption);
    w.Int(convertText, "POSITION", ConvertTextPosition);
    w.Bool(QStringLiteral("TEXTIMPORT"), "REMOVEQUOTE", RemoveQuote);
    SaveGCodeSection();

    const QString barcode = QStringLiteral("BARCODEMODUL");
    w.Int(barcode, "VERSION", BarcodeVersion);
    w.Bool(barcode, "STRETCHALWAYS", StretchAlways);
    w.Bool(barcode, "CLEARSPACESFROMBARCODE", ClearSpacesFromBarcode);
    w.Bool(barcode, "VIEWBARCODECHECKSUM", ViewBarcodeChecksum);
    w.Bool(barcode, "USEERRORBITMAP", BarcodeUseErrorBitmap);
    w.Bool(barcode, "CREATEBCONREALDATA", CreateBCOnRealData);
    w.Int(barcode, "KLARTEXTDISTANCE", KlartextDistance);
    // The same bytes as in LoadSettings; a plain letter in their place would be a different key,
    // and the option would not survive a restart.
    w.Bool(barcode, "FBCESCS\xC3\x9DMBOLS", FBCEscSymbols);
    w.Int(barcode, "GS1_DATAMATRIXBRACKET", GS1DataMatrixBracket);

    const QString modulePrinting = QStringLiteral("MODULEPRINTING");
    w.Bool(modulePrinting, "LINEATSTART", ModuleLineAtStart);
    w.Bool(modulePrinting, "CENTERLINE", ModuleCenterLine);
    w.Bool(modulePrinting, "LINEATEND", ModuleLineAtEnd);
    w.Int(modulePrinting, "LINETHICKNESS", ModuleLineThickness);
    w.Int(modulePrinting, "LINEHEIGHT", ModuleLineHeight);

    SaveAutoJobSection();
    SaveDimensioningSection();
    // The marker settings (zavedevi.ini) follow once this file is written.

    SaveRasterEngraveSection();

    const QString textList = QStringLiteral("TEXTLIST");
    w.Int(textList, "TLDDEFAULTCOLWIDTH", TLDDefaultColWidth);
    w.Str(textList, "TLDDEFAULTCELLWIDTH", TLDDefaultCellWidth);
    w.Int(textList, "TLCHARMAPCELLSIZE", TLCharMapCellSize);
    w.Str(textList, "LAYOUTFILENAMECOL", LayoutFileNameCol);
    w.Bool(textList, "SORTVARIABLETLPRINT", SortVariableTLPrint);
    w.Bool(textList, "USEVARIABLETLPRINT", UseVariableTLPrint);
    // Stored as a full path: placeholders were already expanded when it was loaded.
    w.Str(textList, "PRINTVARDIR", PrintVarDir);

    SaveOutputDeviceKeys(); // CONTROLPRINT, RV2, EXPORT
    SaveAppPassword(*SettingsIni, AppPassword); // AP, AC, VAL; never MASTERVAL

    SavePrintMarkSettings();
    SaveDrillWizardSettings();

    // An exception from any write above leaves the function before this point, and the marker file
    // and the machine list are then not touched either.
    update.Commit();

    // The files beside it only once the main file is written, so that a
    // refused save leaves all of them as they were.
    WriteMarkerGen2Settings(MarkerSettingsFile(), MarkerGen2);
    SaveMachineList();
}

// ---------------------------------------------------------------------------

void TProgramOption::LoadProgramSection()
{
    const Reader r(*SettingsIni);
    const QString &p = kProgram;
    // Resolution and MSystem, like the view flags after them, use the shared constants because
    // DisplaySettingsUnchanged repeats these reads. Key, Reader method and default have to stay
    // the same in both places.
    Resolution = r.Byte(p, "RESOLUTION", kDefResolution);
    MSystem = r.Byte(p, "MSYSTEM", kDefMSystem);
    NoFillMode = r.Bool(p, "NOFILLMODE", kDefNoFillMode);
    ToolSim = r.Bool(p, "TOOLSIM", kDefToolSim);
    ShowTextFrames = r.Bool(p, "SHOWTEXTFRAMES", kDefShowTextFrames);
    // The origin in force comes from here, not from the offsets stored with the standard parameter
    // set.
    XOrigin = r.Int(p, "XORIGIN", 0);
    YOrigin = r.Int(p, "YORIGIN", 0);
    SXPos = r.Int(p, "SXPOS", 0);
    SYPos = r.Int(p, "SYPOS", 0);
    UseST = r.Bool(p, "USEST", false);
    Relativ = r.Bool(p, "RELATIV", true);
    GridXSize = r.Int(p, "GRIDXSIZE", kDefGridSize);
    GridYSize = r.Int(p, "GRIDYSIZE", kDefGridSize);
    UseGrid = r.Bool(p, "USEGRID", kDefUseGrid);
    ShowGrid = r.Bool(p, "SHOWGRID", true);
    NewDlg = r.Bool(p, "NEWDLG", true);
    SStepX = r.Int(p, "SSTEPX", 100);
    SStepY = r.Int(p, "SSTEPY", 100);
    LStepX = r.Int(p, "LSTEPX", 500);
    LStepY = r.Int(p, "LSTEPY", 500);
    ToolWinX = r.Int(p, "TOOLWINX", 40);
    ToolWinY = r.Int(p, "TOOLWINY", 40);
    ObjPropWinX = r.Int(p, "OBJPROPWINX", 0);
    ObjPropWinY = r.Int(p, "OBJPROPWINY", 0);
    ShowToolWin = r.Bool(p, "SHOWTOOLWIN", true);
    ShowObjPropWin = r.Bool(p, "SHOWOBJPROPWIN", true);
    ToolWinUp = r.Bool(p, "TOOLWINUP", false);
    ObjPropWinUp = r.Bool(p, "OBJPROPWINUP", false);
    // Read and written through Quoted because the default separator has a blank on each side, and
    // outer blanks are commonly lost in a plain ini value.
    DivString = r.Quoted(p, "DIVSTRING", QuotedDefault(" | "));
    VarTextDiv = r.Quoted(p, "VARTEXTDIV", QuotedDefault("#"));
    // The file holds a language code, not the index. The index in force is passed along as the
    // second argument, so the result may depend on the state before the load.
    LanguageIndex = std::uint8_t(LanguageIndexFromCode(r.Int(p, "LANGUAGE", 1), LanguageIndex));
    UseDynamicRollup = r.Bool(p, "USEDYNAMICROLLUP", false);
    DynamicRollupDelay = r.Int(p, "DYNAMICROLLUPDELAY", 700);
    Charset = r.Int(p, "CHARSET", 0);
    UsePlateMargin = r.Bool(p, "USEPLATEMARGIN", true);
    ShowPrinterSettings = r.Bool(p, "SHOWPRINTERSETTINGS", false);
    UseBackgroundPrint = r.Bool(p, "USEBACKGROUNDPRINT", false);
    UsePrintPageSize = r.Bool(p, "USEPRINTPAGESIZE", false);
    AdjustMaterialSizeToPlateSize = r.Bool(p, "ADJUSTMATERIALSIZETOPLATESIZE", false);
    ShowMaterialLayoutSetup = r.Bool(p, "SHOWMATERIALLAYOUTSETUP", true);
    ResetPrintCounterOnDelete = r.Bool(p, "RESETPRINTCOUNTERONDELETE", false);
    ResetPrintCounterOnPrint = r.Bool(p, "RESETPRINTCOUNTERONPRINT", false);
    ResetPrintCounterOnDateChange = r.Bool(p, "RESETPRINTCOUNTERONDATECHANGE", false);
    ResetPrintCounterLastDate = r.Str(p, "RESETPRINTCOUNTERLASTDATE", QString());
    ResetNoOfCopies = r.Bool(p, "RESETNOOFCOPIES", true);
    UseCurrentDir = r.Bool(p, "USECURRENTDIR", false);
    RightToLeft = r.Bool(p, "RIGHTTOLEFT", false);
    MachineBufferedMultiple = r.Bool(p, "MACHINEBUFFEREDMULTIPLE", false);
    VertCondensing = r.Bool(p, "VERTCONDENSING", false);
    ManKerning = r.Bool(p, "MANKERNING", true);
    SelfKern = r.Bool(p, "SELFKERN", true);
    FontPack = r.Bool(p, "FONTPACK", false);
    // The only place the option is loaded from. WriteParameterSet also writes a USEAUTOZ key into
    // the section of a set, but ReadParameterSet does not read it.
    UseAutoZ = r.Bool(p, "USEAUTOZ", true);
    VarPageSizeCorr = r.Short(p, "VARPAGESIZECORR", 500);
    SaveJobOnPrinting = r.Bool(p, "SAVEJOBONPRINTING", false);
    SaveBackup = r.Bool(p, "SAVEBACKUP", true);
    CompleteBackup = r.Bool(p, "COMPLETEBACKUP", true);
    RulerOrigin = r.Byte(p, "RULERORIGN", 1);
    GridPointSize = r.Byte(p, "GRIDPOINTSIZE", 0);
    SaveAs186 = r.Bool(p, "SAVEAS186", false);
    SaveAs260 = r.Bool(p, "SAVEAS260", false);
    UseRelativeMove = r.Bool(p, "USERELATIVEMOVE", true);
    PauseEngravingOnCut = r.Bool(p, "PAUSEENGRAVINGONCUT", false);
    SplitEngravingOutput = r.Bool(p, "SPLITENGRAVINGOUTPUT", false);
    ObjektSettingsMaxX = r.Int(p, "OBJEKTSETTINGSMAXX", 160);
    TextRenderType = r.Int(p, "TEXTRENDERTYPE", 0);
    LabelOrderInMatrix = r.Byte(p, "LABELORDERINMATRIX", 0);
}

void TProgramOption::SaveProgramSection()
{
    Writer w(*SettingsIni);
    const QString &p = kProgram;
    w.Int(p, "RESOLUTION", Resolution);
    w.Int(p, "MSYSTEM", MSystem);
    w.Bool(p, "NOFILLMODE", NoFillMode);
    w.Bool(p, "TOOLSIM", ToolSim);
    w.Bool(p, "SHOWTEXTFRAMES", ShowTextFrames);
    w.Int(p, "XORIGIN", XOrigin);
    w.Int(p, "YORIGIN", YOrigin);
    w.Int(p, "SXPOS", SXPos);
    w.Int(p, "SYPOS", SYPos);
    w.Bool(p, "USEST", UseST);
    w.Bool(p, "RELATIV", Relativ);
    w.Int(p, "GRIDXSIZE", GridXSize);
    w.Int(p, "GRIDYSIZE", GridYSize);
    w.Bool(p, "USEGRID", UseGrid);
    w.Bool(p, "SHOWGRID", ShowGrid);
    w.Bool(p, "NEWDLG", NewDlg);
    w.Int(p, "SSTEPX", SStepX);
    w.Int(p, "SSTEPY", SStepY);
    w.Int(p, "LSTEPX", LStepX);
    w.Int(p, "LSTEPY", LStepY);
    w.Int(p, "TOOLWINX", ToolWinX);
    w.Int(p, "TOOLWINY", ToolWinY);
    w.Int(p, "OBJPROPWINX", ObjPropWinX);
    w.Int(p, "OBJPROPWINY", ObjPropWinY);
    w.Bool(p, "SHOWTOOLWIN", ShowToolWin);
    w.Bool(p, "SHOWOBJPROPWIN", ShowObjPropWin);
    w.Bool(p, "TOOLWINUP", ToolWinUp);
    w.Bool(p, "OBJPROPWINUP", ObjPropWinUp);
    // Has to use the quoted form too, as the load expects it for both separators.
    w.Quoted(p, "DIVSTRING", DivString);
    w.Quoted(p, "VARTEXTDIV", VarTextDiv);
    // Translates the index back into the code that LoadProgramSection converts; writing the index
    // itself would select another language wherever the two differ.
    w.Int(p, "LANGUAGE", LanguageCodeFromIndex(LanguageIndex));
    w.Bool(p, "USEDYNAMICROLLUP", UseDynamicRollup);
    w.Int(p, "DYNAMICROLLUPDELAY", DynamicRollupDelay);
    w.Int(p, "CHARSET", Charset);
    w.Bool(p, "USEPLATEMARGIN", UsePlateMargin);
    w.Bool(p, "SHOWPRINTERSETTINGS", ShowPrinterSettings);
    w.Bool(p, "USEBACKGROUNDPRINT", UseBackgroundPrint);
    w.Bool(p, "USEPRINTPAGESIZE", UsePrintPageSize);
    w.Bool(p, "ADJUSTMATERIALSIZETOPLATESIZE", AdjustMaterialSizeToPlateSize);
    w.Bool(p, "SHOWMATERIALLAYOUTSETUP", ShowMaterialLayoutSetup);
    w.Bool(p, "RESETPRINTCOUNTERONDELETE", ResetPrintCounterOnDelete);
    w.Bool(p, "RESETPRINTCOUNTERONPRINT", ResetPrintCounterOnPrint);
    w.Bool(p, "RESETPRINTCOUNTERONDATECHANGE", ResetPrintCounterOnDateChange);
    w.Str(p, "RESETPRINTCOUNTERLASTDATE", ResetPrintCounterLastDate);
    w.Bool(p, "RESETNOOFCOPIES", ResetNoOfCopies);
    w.Bool(p, "USECURRENTDIR", UseCurrentDir);
    w.Bool(p, "RIGHTTOLEFT", RightToLeft);
    w.Bool(p, "MACHINEBUFFEREDMULTIPLE", MachineBufferedMultiple);
    w.Bool(p, "VERTCONDENSING", VertCondensing);
    w.Bool(p, "MANKERNING", ManKerning);
    w.Bool(p, "SELFKERN", SelfKern);
    w.Bool(p, "FONTPACK", FontPack);
    w.Bool(p, "USEAUTOZ", UseAutoZ);
    w.Int(p, "VARPAGESIZECORR", VarPageSizeCorr);
    w.Bool(p, "SAVEJOBONPRINTING", SaveJobOnPrinting);
    w.Bool(p, "SAVEBACKUP", SaveBackup);
    w.Bool(p, "COMPLETEBACKUP", CompleteBackup);
    w.Int(p, "RULERORIGN", RulerOrigin);
    w.Int(p, "GRIDPOINTSIZE", GridPointSize);
    w.Bool(p, "SAVEAS186", SaveAs186);
    w.Bool(p, "SAVEAS260", SaveAs260);
    w.Bool(p, "USERELATIVEMOVE", UseRelativeMove);
    w.Bool(p, "PAUSEENGRAVINGONCUT", PauseEngravingOnCut);
    w.Bool(p, "SPLITENGRAVINGOUTPUT", SplitEngravingOutput);
    w.Int(p, "OBJEKTSETTINGSMAXX", ObjektSettingsMaxX);
    w.Int(p, "TEXTRENDERTYPE", TextRenderType);
    w.Int(p, "LABELORDERINMATRIX", LabelOrderInMatrix);
}

void TProgramOption::LoadObjectDefaults()
{
    const Reader r(*SettingsIni);
    const QString &o = kObjDef;
    // KERNING is read with the machine keys.
    PlateHeight = r.Int(o, "PLATEHEIGHT", 10000);
    PlateWidth = r.Int(o, "PLATEWIDTH", 10000);
    RefPoint = r.Byte(o, "REFPOINT", 5);
    // Read as a full int so that the range check sees the real value: cast first, 256 would turn
    // into 0 and pass. A value outside 0..3 leaves PlateType unchanged.
    const int plateType = r.Int(o, "PLATETYPE", 0);
    if (plateType >= 0 && plateType <= 3)
        PlateType = std::uint8_t(plateType);
    // A missing key counts as code 2, which gives type 1. An unknown code, such as 7, keeps the
    // type from before the load.
    if (const auto type = EngraveTypeOfCode(r.Int(o, "ETYPE", 2)))
        EType = *type;
    IAng = r.Int(o, "IANG", 0);
    RAng = r.Int(o, "RANG", 0);
    EngBor = r.Bool(o, "ENGBOR", false);
    EngBorColor = r.Int(o, "ENGBORCOLOR", 0);
    EngBorTolSize = r.Int(o, "ENGBORTOLSIZE", 100);
    BorderRadius = r.Int(o, "BORDERRADIUS", 0);
    MultiMBorColor = r.Int(o, "MULTIMBORCOLOR", 255);
    MultiMBor = r.Bool(o, "MULTIMBOR", false);
    CurveResolution = r.Short(o, "CURVERESOLUTION", 5);
    UseTT = r.Bool(o, "USETT", false);
    Font = r.Str(o, "FONT", QStringLiteral("Norm West 1L (1451-3).QV2"));
    FillLines = r.Int(o, "FILLLINES", 0);
    FontSize = r.Int(o, "FONTSIZE", 600);
    LineDist = r.Int(o, "LINEDIST", 150);
    CharDistance = r.Int(o, "CHARDISTANCE", 100);
    // A missing key counts as code 1 and so sets mode 0, whereas a stored code outside 1..3
    // changes nothing.
    if (const auto mode = CondensingOfCode(r.Int(o, "CONDENSING", 1)))
        Condensing = *mode;
    // The scale in the last argument has to equal the one SaveObjectDefaults passes for the key,
    // 100.0 here and 10000.0 for the character and underline keys below; otherwise the value would
    // shift with each save and load.
    IdealWidth = r.Scaled(o, "IDEALWIDTH", 100, 100.0);
    // Cleared first because the loop only adds bits. Without this a second load, as in the factory
    // reset, would keep a style the file has switched off: bold before and BOLD false in the file
    // would stay bold.
    FontStyle = 0;
    for (const FlagKey &f : kFontStyleKeys)
        if (r.Bool(o, f.key, f.def))
            FontStyle |= std::uint8_t(f.bit);
    // Cleared for the same reason as FontStyle. A bit that has no row in kTextFrameKeys is
    // therefore lost at each load.
    TextFrameFlags = 0;
    for (const FlagKey &f : kTextFrameKeys)
        if (r.Bool(o, f.key, f.def))
            TextFrameFlags |= f.bit;
    DMLeft = r.Int(o, "DMLEFT", 0);
    DMRight = r.Int(o, "DMRight", 0);
    DMTop = r.Int(o, "DMTop", 0);
    DMBottom = r.Int(o, "DMBottom", 0);
    MarginEditType = r.Int(o, "MARGINEDITTYPE", 2);
    MEqual = r.Int(o, "MEQUAL", 30);
    MWidthPercent = r.Int(o, "MWIDTHPERCENT", 1000);
    MHeightPercent = r.Int(o, "MHEIGHTPERCENT", 1000);
    UpCharSize = r.Scaled(o, "UPCHARSIZE", 5000, 10000.0);
    UpCharPos = r.Scaled(o, "UPCHARPOS", 5000, 10000.0);
    DownCharSize = r.Scaled(o, "DOWNCHARSIZE", 5000, 10000.0);
    DownCharPos = r.Scaled(o, "DOWNCHARPOS", 5000, 10000.0);
    UnderlinePos = r.Scaled(o, "UNDERLINEPOS", 1000, 10000.0);
}

void TProgramOption::SaveObjectDefaults()
{
    Writer w(*SettingsIni);
    const QString &o = kObjDef;
    w.Int(o, "PLATEHEIGHT", PlateHeight);
    w.Int(o, "PLATEWIDTH", PlateWidth);
    w.Int(o, "REFPOINT", RefPoint);
    w.Int(o, "PLATETYPE", PlateType);
    // Stored as a code: type 0 becomes 1 and type 1 becomes 2, which the load turns back.
    w.Int(o, "ETYPE", CodeOfEngraveType(EType));
    w.Int(o, "IANG", IAng);
    w.Int(o, "RANG", RAng);
    w.Bool(o, "ENGBOR", EngBor);
    w.Int(o, "ENGBORCOLOR", EngBorColor);
    w.Int(o, "ENGBORTOLSIZE", EngBorTolSize);
    w.Int(o, "BORDERRADIUS", BorderRadius);
    w.Int(o, "MULTIMBORCOLOR", MultiMBorColor);
    w.Bool(o, "MULTIMBOR", MultiMBor);
    w.Int(o, "CURVERESOLUTION", CurveResolution);
    w.Bool(o, "USETT", UseTT);
    w.Str(o, "FONT", Font);
    w.Int(o, "FILLLINES", FillLines);
    w.Int(o, "FONTSIZE", FontSize);
    w.Int(o, "LINEDIST", LineDist);
    w.Int(o, "CHARDISTANCE", CharDistance);
    w.Int(o, "CONDENSING", CodeOfCondensing(Condensing));
    w.Scaled(o, "IDEALWIDTH", IdealWidth, 100.0);
    // Flags that are off are written as false, not left out. TWHORLIMIT in the next table shows
    // why: it defaults to true, so a missing key would switch it on again at the next load.
    for (const FlagKey &f : kFontStyleKeys)
        w.Bool(o, f.key, (FontStyle & f.bit) != 0);
    for (const FlagKey &f : kTextFrameKeys)
        w.Bool(o, f.key, (TextFrameFlags & f.bit) != 0);
    w.Int(o, "DMLEFT", DMLeft);
    w.Int(o, "DMRight", DMRight);
    w.Int(o, "DMTop", DMTop);
    w.Int(o, "DMBottom", DMBottom);
    w.Int(o, "MARGINEDITTYPE", MarginEditType);
    w.Int(o, "MEQUAL", MEqual);
    w.Int(o, "MWIDTHPERCENT", MWidthPercent);
    w.Int(o, "MHEIGHTPERCENT", MHeightPercent);
    // The scale 10000.0 is the counterpart of the one in LoadObjectDefaults; change both together.
    w.Scaled(o, "UPCHARSIZE", UpCharSize, 10000.0);
    w.Scaled(o, "UPCHARPOS", UpCharPos, 10000.0);
    w.Scaled(o, "DOWNCHARSIZE", DownCharSize, 10000.0);
    w.Scaled(o, "DOWNCHARPOS", DownCharPos, 10000.0);
    w.Scaled(o, "UNDERLINEPOS", UnderlinePos, 10000.0);
}

void TProgramOption::LoadLayoutSection()
{
    const Reader r(*SettingsIni);
    const QString &l = kLayout;
    // TXTPERH and TXTPERF are written but never read back.
    TxtPerA = r.Int(l, "TXTPERA", 45);
    NumLines = r.Int(l, "NUMLINES", 5);
    NumCol = r.Int(l, "NUMCOL", 1);
    FLine = r.Int(l, "FLINE", 0);
    TLine = r.Int(l, "TLINE", 0);
    TBMultiplier = r.Int(l, "TBMULTIPLIER", 180);
    TBOffset = r.Int(l, "TBOFFSET", 0);
    LRMargin = r.Int(l, "LRMARGIN", 5);
    ELOption = r.Int(l, "ELOPTION", 0);
    ELFactor = r.Int(l, "ELFACTOR", 10000);
}

void TProgramOption::SaveLayoutSection()
{
    Writer w(*SettingsIni);
    const QString &l = kLayout;
    // Goes back into TxtPerA at the next load, unlike the two values after it.
    w.Int(l, "TXTPERA", TxtPerA);
    w.Int(l, "TXTPERH", TxtPerH);
    w.Int(l, "TXTPERF", TxtPerF);
    w.Int(l, "NUMLINES", NumLines);
    w.Int(l, "NUMCOL", NumCol);
    w.Int(l, "FLINE", FLine);
    w.Int(l, "TLINE", TLine);
    w.Int(l, "TBMULTIPLIER", TBMultiplier);
    w.Int(l, "TBOFFSET", TBOffset);
    w.Int(l, "LRMARGIN", LRMargin);
    w.Int(l, "ELOPTION", ELOption);
    w.Int(l, "ELFACTOR", ELFactor);
}

void TProgramOption::LoadFolders()
{
    // The local helper below passes each folder through FolderValue, defaults included, so
    // %PROGRAM% and %DATA% work in the file as well as in the default texts.
    const Reader r(*SettingsIni);
    const QString &d = kDir;
    const auto folder = [&](const char *key, const QString &def = QString()) {
        return FolderValue(r.Str(d, key, def));
    };
    // A key the file lacks takes the folder a new settings folder starts
    // with; a key written empty stays empty.
    DirProgram = folder("PROGRAM", QStringLiteral("%PROGRAM%"));
    // Without a default: when the key is missing, the folder is empty, and neither this one nor
    // the template folder after it is created below.
    DirProjects = folder("PROJECTS");
    DirProjectsTemplate = folder("PROJECTSTEMPLATE");
    DirQuvian = folder("QUVIAN", QStringLiteral("%PROGRAM%/fonts"));
    DirJobs = folder("JOBS", QStringLiteral("%DATA%/Jobs"));
    DirLayouts = folder("LAYOUTS", QStringLiteral("%DATA%/Layouts"));
    DirText = folder("TEXT", QStringLiteral("%DATA%/Text"));
    DirGraphics = folder("GRAPHICS", QStringLiteral("%PROGRAM%/Graphics"));
    DirSend = folder("SEND", QStringLiteral("%DATA%/Output"));
    DirSymbol = folder("SYMBOL", QStringLiteral("%DATA%/Symbols"));
    DirTemplate = folder("TEMPLATE", QStringLiteral("%PROGRAM%/Template"));
    DirAutoJob = folder("AUTOJOB", QStringLiteral("%DATA%/AutoJob"));
    DirCommon = folder("COMMON", QStringLiteral("%DATA%/Common"));
    DirPartsList = folder("PARTSLIST", QStringLiteral("%DATA%/PartsLists"));
    DirGlobalCounter = folder("GLOBALCOUNTER", QStringLiteral("%DATA%/Counters"));
    // Has to follow DirJobs, which is its default: a file without the key sends PDF output to the
    // job folder. The same holds for the text list import folder on the next line.
    DirPdfOutput = folder("PDFOUTPUTDIR", DirJobs);
    DirTextListImport = folder("TEXTLISTIMPORTDIR", DirJobs);
    // An empty TEMP keeps the folder in force.
    const QString temp = folder("TEMP", QStringLiteral("%DATA%/Temp"));
    // Other folders may be emptied by an empty key; this one keeps the value from before the load.
    if (!temp.isEmpty())
        DirTemp = temp;

    // Set to the job folder at each load, whatever the record held before; the PDFOUTPUTDIR key
    // goes to DirPdfOutput instead.
    PdfOptions.OutputDir = DirJobs;

    // Only these folders are made when missing; the program, font, project and text list import
    // folders are not. CreateFolderIfMissing makes one level, so %DATA%/Jobs can appear only if
    // the data folder itself exists.
    for (const QString *dir : {&DirJobs, &DirLayouts, &DirText, &DirGraphics, &DirSend, &DirTemplate, &DirAutoJob,
                               &DirCommon, &DirPartsList, &DirGlobalCounter, &DirTemp, &DirPdfOutput})
        CreateFolderIfMissing(*dir);
    // Symbols are the user's files: none go into the program folder (the
    // symbol dialogs open the data folder's then).
    if (!IsInProgramFolder(DirSymbol))
        CreateFolderIfMissing(DirSymbol);
    // Comes after DirTemp has been created, since one level is made at a time. With an empty
    // DirTemp the path would be relative, and PDFComp would land in the current folder.
    if (!DirTemp.isEmpty())
        CreateFolderIfMissing(QDir(DirTemp).filePath(QStringLiteral("PDFComp")));
}

void TProgramOption::SaveFolders()
{
    Writer w(*SettingsIni);
    const QString &d = kDir;
    // Writes the paths as held in memory, already expanded: a file that said %DATA%/Jobs has the
    // full path after a save. PROJECTS, PROJECTSTEMPLATE, COMMON and PDFOUTPUTDIR are read by
    // LoadFolders but not written here, so this function does not store changes to them.
    w.Str(d, "PROGRAM", DirProgram);
    w.Str(d, "QUVIAN", DirQuvian);
    w.Str(d, "JOBS", DirJobs);
    w.Str(d, "LAYOUTS", DirLayouts);
    w.Str(d, "TEXT", DirText);
    w.Str(d, "GRAPHICS", DirGraphics);
    w.Str(d, "SEND", DirSend);
    w.Str(d, "SYMBOL", DirSymbol);
    w.Str(d, "TEMPLATE", DirTemplate);
    w.Str(d, "AUTOJOB", DirAutoJob);
    w.Str(d, "GLOBALCOUNTER", DirGlobalCounter);
    w.Str(d, "TEMP", DirTemp);
    w.Str(d, "PARTSLIST", DirPartsList);
    w.Str(d, "TEXTLISTIMPORTDIR", DirTextListImport);
}

void TProgramOption::LoadDrillWizardSettings()
{
    // Called near the end of LoadSettings, after the settingsLoaded hook. Names and order of the
    // keys match SaveDrillWizardSettings.
    const Reader r(*SettingsIni);
    const QString &s = kDrillWizard;
    DrillType = r.Byte(s, "DrillType", 1);
    DrillLayout = r.Byte(s, "DrillLayout", 1);
    DrillDistance = r.Int(s, "DrillDistance", 500);
    DrillMeas = r.Int(s, "DrillMeas", 100);
    DrillCutter = r.Int(s, "DrillCutter", 32);
    DrillShape = r.Int(s, "DrillShape", 1);
    DrillSlotWidth = r.Int(s, "DrillSlotWidth", 500);
    DrillSlotHeight = r.Int(s, "DrillSlotHeight", 300);
    DrillDistanceX = r.Int(s, "DrillDistanceX", 300);
    DrillDistanceY = r.Int(s, "DrillDistanceY", 300);
    DrillCircleRadius = r.Int(s, "DrillCircleRadius", 300);
    DrillNoOfCircleDrills = r.Int(s, "DrillNoOfCircleDrills", 5);
    DrillNoOfManualDrills = r.Int(s, "DrillNoOfManualDrills", 5);
    DrillUseToolSize = r.Bool(s, "DrillUseToolSize", false);
    DrillAutoLayout = r.Bool(s, "DrillAutoLayout", true);
}

void TProgramOption::SaveDrillWizardSettings()
{
    // An own scope, so that the wizard's values can be written as one group without a full save;
    // within SaveSettings it nests in the outer one.
    UpdateScope update(*SettingsIni);
    Writer w(*SettingsIni);
    const QString &s = kDrillWizard;
    w.Int(s, "DrillType", DrillType);
    w.Int(s, "DrillLayout", DrillLayout);
    w.Int(s, "DrillDistance", DrillDistance);
    w.Int(s, "DrillMeas", DrillMeas);
    w.Int(s, "DrillCutter", DrillCutter);
    w.Int(s, "DrillShape", DrillShape);
    w.Int(s, "DrillSlotWidth", DrillSlotWidth);
    w.Int(s, "DrillSlotHeight", DrillSlotHeight);
    w.Int(s, "DrillDistanceX", DrillDistanceX);
    w.Int(s, "DrillDistanceY", DrillDistanceY);
    w.Int(s, "DrillCircleRadius", DrillCircleRadius);
    w.Int(s, "DrillNoOfCircleDrills", DrillNoOfCircleDrills);
    w.Int(s, "DrillNoOfManualDrills", DrillNoOfManualDrills);
    w.Bool(s, "DrillUseToolSize", DrillUseToolSize);
    w.Bool(s, "DrillAutoLayout", DrillAutoLayout);
    update.Commit();
}

void TProgramOption::SaveShowNewDialog()
{
    // Writes this single key and leaves the rest of the file alone, so other options changed in
    // memory are not saved along with it.
    Writer(*SettingsIni).Bool(kProgram, "NEWDLG", NewDlg);
}

void TProgramOption::SaveRasterEngraveSettings()
{
    UpdateScope update(*SettingsIni);
    SaveRasterEngraveSection();
}

void TProgramOption::ResetToolbarDock()
{
    // Changes only the file, not a toolbar on screen. Called from LoadSettings it runs inside the
    // scope that also covers the markers.
    UpdateScope update(*SettingsIni);
    Writer w(*SettingsIni);
    const QString section = QStringLiteral("TOOLBAR973");
    w.Str(section, "DockedTo", QStringLiteral("+"));
    w.Str(section, "DockPos", QStringLiteral("0"));
    w.Str(section, "DockRow", QStringLiteral("0"));
    // Written as an empty value, which replaces a dock name stored earlier; leaving the key out
    // would keep the old one.
    w.Str(section, "LastDock", QString());
    w.Str(section, "FloatTop", QStringLiteral("300"));
    w.Str(section, "FloatRight", QStringLiteral("140"));
    update.Commit();
}

// ---------------------------------------------------------------------------

void TProgramOption::ReadParameterSet(const QString &section, TEngraveParameters &params, std::int32_t &xOffset,
                                      std::int32_t &yOffset) const
{
    // Fills the set from the section, with a default for each missing key, so a section that does
    // not exist yields a complete set. The offsets are returned apart because they are not fields
    // of the set; LoadSettings drops them and IsDefaultParameterSet compares them.
    const Reader r(*SettingsIni);
    params.SPEED = r.Int(section, "SPEED", 1500);
    params.HEIGHT = r.Int(section, "HEIGHT", 200);
    params.DEPTH = r.Int(section, "DEPTH", 50);
    params.DOWNSPEED = r.Int(section, "DOWNSPEED", 1500);
    params.TOOLWIDTH = r.Int(section, "TOOLWIDTH", 100);
    params.DELAY = r.Int(section, "DELAY", 0);
    params.START = r.Short(section, "START", 0);
    params.BTHICKNESS = r.Int(section, "BTHICKNESS", 100);
    params.BHEIGHT = r.Int(section, "BHEIGHT", 300);
    params.BGDEPTH = r.Int(section, "BGDEPTH", 100);
    params.BDOWNSPEED = r.Int(section, "BDOWNSPEED", 1500);
    params.BSPEED = r.Int(section, "BSPEED", 800);
    params.BDELAY = r.Int(section, "BDELAY", 0);
    params.BNUMGRAV = r.Int(section, "BNUMGRAV", 2);
    xOffset = r.Int(section, "XOFFSET", 0);
    yOffset = r.Int(section, "YOFFSET", 0);
    // Not stored in the section, so it is set here; otherwise the flag of the set passed in would
    // remain.
    params.MatrixFlag = 0;
}

void TProgramOption::WriteParameterSet(const QString &section, const TEngraveParameters &params,
                                       std::int32_t xOffset, std::int32_t yOffset)
{
    // The counterpart of ReadParameterSet: the keys from SPEED to YOFFSET have to match it one for
    // one, or a set would come back partly with defaults.
    UpdateScope update(*SettingsIni);
    Writer w(*SettingsIni);
    w.Int(section, "SPEED", params.SPEED);
    w.Int(section, "HEIGHT", params.HEIGHT);
    w.Int(section, "DEPTH", params.DEPTH);
    w.Int(section, "DOWNSPEED", params.DOWNSPEED);
    w.Int(section, "TOOLWIDTH", params.TOOLWIDTH);
    w.Int(section, "DELAY", params.DELAY);
    w.Int(section, "START", params.START);
    w.Int(section, "BTHICKNESS", params.BTHICKNESS);
    w.Int(section, "BHEIGHT", params.BHEIGHT);
    w.Int(section, "BGDEPTH", params.BGDEPTH);
    w.Int(section, "BDOWNSPEED", params.BDOWNSPEED);
    w.Int(section, "BSPEED", params.BSPEED);
    w.Int(section, "BDELAY", params.BDELAY);
    w.Int(section, "BNUMGRAV", params.BNUMGRAV);
    w.Int(section, "XOFFSET", xOffset);
    w.Int(section, "YOFFSET", yOffset);
    // This and the four values after it come from the program options, not from params: whichever
    // set is written gets the current state of the program. ReadParameterSet does not read them
    // back.
    w.Bool(section, "USEAUTOZ", UseAutoZ);
    w.Bool(section, "USEVICECORR", UseViceCorr);
    w.Bool(section, "USEROTARYUNIT", UseRotaryUnit);
    w.Bool(section, "USEINSIDERINGMODE", UseInsideRingMode);
    w.Int(section, "ROTARYRADIUS", RotaryRadius);
    update.Commit();
}

void TProgramOption::LoadStandardLaserParameterSet(TLaserParameterSet &set) const
{
    // Without a program folder there is no file to look in (and none to
    // look for in the current folder).
    if (DirProgram.isEmpty())
        return;
    // Opened for this one call and closed with it. The search ignores case, so the file may be
    // spelled differently on disk.
    const IniFile ini(FindFileIgnoringCase(QDir(DirProgram).filePath(QStringLiteral("laserpara.ini"))));
    // The present contents go in as the last argument, next to the set's name, and the result
    // replaces them.
    set = LoadLaserParameterSet(ini, QLatin1String(StandardLaserParameterSetName), set);
}

// ---------------------------------------------------------------------------

bool TProgramOption::IsDefaultParameterSet() const
{
    // Reads the stored set again at each call, so a change made in memory but not saved counts.
    // With SPEED 1500 in the file and 1600 in EngraveParameters the answer is false, and a
    // different origin alone is enough for that too.
    TEngraveParameters stored;
    std::int32_t x = 0, y = 0;
    ReadParameterSet(kDefaultSet, stored, x, y);
    return SameParameterBlock(stored, EngraveParameters) && x == XOrigin && y == YOrigin;
}

void TProgramOption::UpdateParameterSetLabel()
{
    // For the standard set the label is left as it is, not cleared; a caller that switches back to
    // that set has to put its name there itself.
    if (IsDefaultParameterSet() || !WindowHooks.setParameterSetLabel)
        return;
    // Text 53 of the property dialog in the current language; if that is empty, the built-in word
    // below is shown, so the label is not blank.
    const QString custom = LanguagePropertyDialog().GetText(53);
    WindowHooks.setParameterSetLabel(custom.isEmpty() ? QStringLiteral("frei") : custom);
}

bool TProgramOption::DisplaySettingsUnchanged() const
{
    // Compares with the file as it is now and uses the defaults of the load, so a missing key is
    // no change: without RESOLUTION in the file, a Resolution of 2 counts as unchanged.
    const Reader r(*SettingsIni);
    // The comparison stops at the first difference. A new display option needs its line here as
    // well, or a change to it would go unnoticed.
    return ColorSurface == r.Int(kColor, "SURFACE", kDefColorSurface)
           && ColorSubstrate == r.Int(kColor, "SUBSTRATE", kDefColorSubstrate)
           && ColorBreach == r.Int(kColor, "BREACH", kDefColorBreach)
           && ColorNoEngrave == r.Int(kColor, "NOENGRAVE", kDefColorNoEngrave)
           && ColorProgram == r.Int(kColor, "PROGRAM", kDefColorProgram)
           && Resolution == r.Byte(kProgram, "RESOLUTION", kDefResolution)
           && MSystem == r.Byte(kProgram, "MSYSTEM", kDefMSystem)
           && NoFillMode == r.Bool(kProgram, "NOFILLMODE", kDefNoFillMode)
           && ToolSim == r.Bool(kProgram, "TOOLSIM", kDefToolSim)
           && ShowTextFrames == r.Bool(kProgram, "SHOWTEXTFRAMES", kDefShowTextFrames);
}

bool TProgramOption::GridSettingsUnchanged() const
{
    // Covers the two sizes and UseGrid only; a change to ShowGrid does not make the result false.
    const Reader r(*SettingsIni);
    return GridXSize == r.Int(kProgram, "GRIDXSIZE", kDefGridSize)
           && GridYSize == r.Int(kProgram, "GRIDYSIZE", kDefGridSize)
           && UseGrid == r.Bool(kProgram, "USEGRID", kDefUseGrid);
}

std::int32_t TProgramOption::GetPrintMarkSize() const
{
    // Shapes count from 1 and the sizes from 0: shape 3 uses PrintPageMarkSizes[2]. A shape
    // outside 1..5 has no size and gives 0 instead of reading past the array.
    const int shape = PrintPageMarksShape;
    return shape >= 1 && shape <= 5 ? PrintPageMarkSizes[shape - 1] : 0;
}

void TProgramOption::SetPrintMarkSize(std::int32_t value)
{
    // The size is stored for the shape selected at this moment, so the shape has to be set first.
    // Outside 1..5 the value is dropped without notice, and GetPrintMarkSize goes on returning 0.
    const int shape = PrintPageMarksShape;
    if (shape >= 1 && shape <= 5)
        PrintPageMarkSizes[shape - 1] = value;
}

} // namespace lx
