// Every key of the main settings file: its default, how the file form
// becomes the value in memory, and that a save writes it back in the file
// form.
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ini_file.h"
#include "settings/machine_config.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"
#include "settings_fixture.h"

namespace lx::test {
namespace {

// Checks the main settings file against one table. AllKeys lists section, key, default text,
// conversion kind and a reader for the field in memory. Expected turns a file text into the memory
// text it should become, and Sample produces a file text that differs from the default. The
// fixture's WriteSamples puts those samples into a settings file, and the tests load it into a
// TProgramOption, compare each row's reader with Expected, then save and compare the written text
// with Sample again. Both sides of a comparison are strings, so one loop serves rows of different
// field types. A new conversion kind needs a branch in both Expected and Sample.
enum class Conv {
    Int,        // int32 as it stands
    Byte,       // low 8 bits
    Short,      // low 16 bits, signed
    Bool,       // non-zero is true
    Str,        // text as it stands
    Quoted,     // every acute accent dropped
    Language,   // code -> language index
    PlateType,  // 0..3 as they stand
    EType,      // 1 -> 0, 2 -> 1, 3 -> 3
    Condensing, // 1..3 -> 0..2
    Percent,    // value / 100
    Per10000,   // value / 10000
    Folder,     // a folder, as it stands when it has no placeholder
    TabName,    // a TAB in front of the text
    Protocol,   // protocol name -> type
    Port,       // port name -> index
    Code,       // codes 1.. -> indices 0..
    Per1000,    // value / 1000
};

// The Text overloads put a field into the one string form that the comparisons use. This one gives
// 1 or 0, the same form that Sample uses for switches, so the outcome does not depend on how a
// bool would otherwise be printed.
QString Text(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
// QString::number has no 8-bit overload, so the value is promoted to int and comes out as digits:
// a field holding 5 gives "5" and not the character with code 5.
QString Text(std::uint8_t v) { return QString::number(v); }
QString Text(std::int16_t v) { return QString::number(v); }
QString Text(std::int32_t v) { return QString::number(v); }
// Twelve significant digits in the g format hide binary rounding noise and drop trailing zeros, so
// 1.5 gives "1.5" and 1.0 gives "1". Expected sends its quotients through this same overload, so
// both sides are rounded alike and the tests compare fractions to twelve digits.
QString Text(double v) { return QString::number(v, 'g', 12); }
// Passes text through unchanged, so that FIELD can wrap a string member in the same way as a
// number.
QString Text(const QString &v) { return v; }

// One row of the table. The order of the members matters, because AllKeys fills rows by position.
// Two checks further down also build a shortened row by hand, with an empty reader, just to ask
// Sample for its text; such a row must not have its value member called.
struct KeyCase {
    // Section and key are plain C strings holding UTF-8 bytes. Sec and Key turn them into QString
    // before they reach the ini file.
    const char *section;
    const char *key;
    // The default as it would stand in the file, not as it is held in memory: "100" for a
    // percentage that is held as 1, or a path that still has its %DATA% placeholder. Expected
    // turns it into the memory form. Sample also starts from it for numbers and switches, so
    // changing a default here changes the sample too.
    QString fileDefault;
    Conv conv;
    // False marks a key that is read on load but must be absent from a file that SaveSettings has
    // written from scratch, such as DIR COMMON or MACHINE SPEED1. The save test checks the absence
    // as strictly as it checks the written values of the other rows.
    bool savedBySaveSettings;
    // Reads the field out of a loaded object and gives it as text through the matching Text
    // overload. It takes the object as const, so checking a row cannot alter the options that the
    // next row is checked against.
    std::function<QString(const TProgramOption &)> value;
};

// Builds the reader for a row. The argument is pasted after "o.", so nested members and array
// elements such as SortColors[0].Color or PdfOptions.OLCOLWIDTH[3] work as well as plain fields.
// The type of the member selects the Text overload.
#define FIELD(expr) [](const TProgramOption &o) { return Text(o.expr); }
// Reader for a switch that shares a field with others. The comparison with zero reduces the masked
// value to a bool; without it, a set bit 0x0100 would read as "256" and never match the expected
// "1".
#define FLAG(field, bit) [](const TProgramOption &o) { return Text((o.field & (bit)) != 0); }

// Built from the code point U+00B4, so the character does not depend on the encoding in which the
// source is saved. The table puts it around the default separators, Sample puts it around its own
// text, and Expected strips it.
const QString kAcute(QChar(0x00B4));

// The value in memory that a file text stands for, worked out here from the
// file conventions rather than taken from the program.
QString Expected(Conv conv, const QString &text)
{
    // Parsed once for all the numeric cases. toInt gives 0 for text that is not a number, which
    // does no harm to the text cases because they use the original string instead.
    const int n = text.toInt();
    // There is no default label, so a compiler that checks switches over enums can point out a
    // conversion kind that was added without a branch here.
    switch (conv) {
    case Conv::Int: return QString::number(n);
    // Keeps the low eight bits, so a file value of 300 would be expected as 44. The table's
    // defaults and samples all stay below 256, so for them the mask changes nothing.
    case Conv::Byte: return QString::number(n & 0xFF);
    // The cast after the mask brings back the sign: 65534 and -2 have the same low sixteen bits,
    // and both give -2. A plain 500 stays 500.
    case Conv::Short: return QString::number(std::int16_t(n & 0xFFFF));
    // Any number other than zero counts as on, so "1", "2" and "-1" all give "1". Text that is
    // empty or not a number parses as 0 and gives "0".
    case Conv::Bool: return Text(n != 0);
    case Conv::Folder: return ExpandPathPlaceholders(text); // missing folders: the shipped ones
    case Conv::Str:
    // PlateType shares the branch of plain text because its file numbers are also its memory
    // numbers. It keeps a kind of its own so that Sample can choose a value inside 0..3 for it.
    case Conv::PlateType: return text;
    // Works on a copy, since remove changes the string it is called on. The accents go wherever
    // they stand while blanks inside them survive: the default with a bar becomes a blank, a bar
    // and a blank, three characters in all.
    case Conv::Quoted: return QString(text).remove(kAcute);
    case Conv::Language: {
        // The position is the code in the file and the entry is the index in memory. The two do
        // not run in step: code 1 gives 0, code 3 gives 3 and code 5 gives 2. Index 6 does not
        // occur in this list, so the round-trip test sets it directly in memory.
        const int index[] = {-1, 0, 1, 3, 4, 2, 5, 7};
        // The lookup has no range check, so a row of this kind must carry a code from 0 to 7. The
        // tests pass 1, the default, and 5, the sample.
        return QString::number(index[n]);
    }
    // Not a plain shift by one: 1 gives 0 and 2 gives 1, but 3 stays 3, so the index 2 is never
    // expected. A number other than 1 or 2 also ends at 3.
    case Conv::EType: return QString::number(n == 1 ? 0 : n == 2 ? 1 : 3);
    // The file counts from 1 and memory from 0: the default 1 is expected as 0 and the sample 3 as
    // 2.
    case Conv::Condensing: return QString::number(n - 1);
    // The divisor is a double on purpose. With an integer 100 the sample 150 would be cut to 1
    // instead of giving 1.5.
    case Conv::Percent: return Text(n / 100.0);
    // Examples from the table: 5000 gives 0.5, 1000 gives 0.1 and 10000 gives 1. The sample 2500
    // gives 0.25.
    case Conv::Per10000: return Text(n / 10000.0);
    // The default 1100 gives 1.1 and the sample 2500 gives 2.5.
    case Conv::Per1000: return Text(n / 1000.0);
    // QChar(9) is the TAB. It belongs to the form in memory alone: the file holds the bare name,
    // and the save test expects that bare name back without the TAB.
    case Conv::TabName: return QChar(9) + text;
    // Same shift as for Condensing: the default 1 is expected as 0 and the sample 2 as 1.
    case Conv::Code: return QString::number(n - 1);
    case Conv::Protocol: {
        // The position in the list is the type number, so the order is part of the rule. The dash
        // fills place 5; without it VEVAZORU would move from 6 to 5 and GCODE from 7 to 6.
        const QStringList names = {"QXF", "HPGL", "DML2", "VBI", "GGIS", "-", "VEVAZORU", "GCODE"};
        // indexOf compares whole names, including case, and gives -1 for a name that is not in the
        // list.
        return QString::number(names.indexOf(text));
    }
    case Conv::Port: {
        // Serial and parallel ports share one numbering: COM1 to COM4 are 0 to 3, and LPT1 to LPT3
        // follow as 4 to 6. The sample LPT2 is therefore expected as 5.
        const QStringList names = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"};
        return QString::number(names.indexOf(text));
    }
    }
    // Reached only with a value outside the enum, since each enumerator returns inside the switch.
    // It gives the function a result on that path too.
    return {};
}

// A file text other than the default for each key.
QString Sample(const KeyCase &c, const QString &folderRoot)
{
    // Takes the number from the row's own default, so that the numeric and switch samples are
    // certain to differ from it. A default that is empty or not a number counts as 0 here.
    const int n = c.fileDefault.toInt();
    switch (c.conv) {
    // A fixed step keeps the sample different from the default, negative ones included:
    // -2147483633 becomes -2147483510. A default within 123 of the largest int would overflow, so
    // a row must not carry one.
    case Conv::Int: return QString::number(n + 123);
    case Conv::Byte:
    // The small step keeps the sample inside the narrow field: the largest byte default, 50,
    // becomes 53, and the short default 500 becomes 503. If the sum passed the field's range, the
    // load would cut it and the save could not give the same text back.
    case Conv::Short: return QString::number(n + 3);
    // Flips the switch: a default of "1" gives "0", and "0" gives "1". A load that ignored the key
    // and kept the default would then fail.
    case Conv::Bool: return Text(n == 0);
    // The key's own name is part of the text, so KEY1 and VAL1, or KEY1 and KEY50, get different
    // samples. A load or save that mixed them up would show.
    case Conv::Str: return QStringLiteral("Sample ") + QLatin1String(c.key);
    // Puts a leading blank and a semicolon between the accents, characters that an ini reader
    // could trim or take as the start of a comment. In memory exactly that blank and the semicolon
    // must remain, and after a save the accents must be back around them.
    case Conv::Quoted: return kAcute + QStringLiteral(" ;") + kAcute;
    // Code 5 is expected as index 2. A conversion that merely subtracted one would give 4 and
    // fail.
    case Conv::Language: return QStringLiteral("5");
    case Conv::PlateType:
    case Conv::EType:
    // One file text serves three different rules: PlateType keeps it as 3, EType also ends at 3,
    // and Condensing gives 2. It is the top of the range for all three, and none of their defaults
    // is 3.
    case Conv::Condensing: return QStringLiteral("3");
    // Expected as 1.5. The fractional part makes a load that divides whole numbers visible.
    case Conv::Percent: return QStringLiteral("150");
    // Expected as 0.25. It differs from the defaults in use for this kind, which are 5000, 1000
    // and 10000.
    case Conv::Per10000: return QStringLiteral("2500");
    // Each key gets a path of its own, such as folders/JOBS for the JOBS key, so two folder fields
    // that were swapped would not match. The path holds no placeholder, and the save test expects
    // exactly this text to come back.
    case Conv::Folder: return QDir(folderRoot).filePath(QLatin1String(c.key));
    // Given without the TAB, as the file holds it. The TAB has to appear on load and go away again
    // on save.
    case Conv::TabName: return QStringLiteral("Sample machine");
    // Chosen from behind the dash in the protocol list, so it is expected as 6 and also checks
    // that place 5 is kept.
    case Conv::Protocol: return QStringLiteral("VEVAZORU");
    // Lies in the parallel part of the list and is expected as 5, which checks that the LPT names
    // follow directly on the four COM names.
    case Conv::Port: return QStringLiteral("LPT2");
    case Conv::Code: return QStringLiteral("2");
    // Expected as 2.5. The save must bring it back as the whole number 2500, with no decimal
    // point.
    case Conv::Per1000: return QStringLiteral("2500");
    }
    return {};
}

// The single source for the tests below. The list is built anew on each call and returned by
// value, so a test cannot disturb the rows of another. To cover a new setting, add a row with its
// default in file form, the matching conversion kind, whether SaveSettings writes it, and its
// reader; the loops then pick it up without further changes.
std::vector<KeyCase> AllKeys()
{
    // Stands for an empty default in the rows below. It parses as 0 and gives empty text.
    const QString none;
    // Rows are grouped by section. The section is needed to tell keys apart, as LINETYPE occurs in
    // COLOR, CARDLINE and BORDERLINE with a different field each time. Of the AUTOJOB table of
    // keys and values only the first and last entries are listed, numbers 1 and 50, which are the
    // array elements 0 and 49.
    std::vector<KeyCase> k = {
        {"PROGRAM", "RESOLUTION", "2", Conv::Byte, true, FIELD(Resolution)},
        {"PROGRAM", "MSYSTEM", "1", Conv::Byte, true, FIELD(MSystem)},
        {"PROGRAM", "NOFILLMODE", "0", Conv::Bool, true, FIELD(NoFillMode)},
        {"PROGRAM", "TOOLSIM", "0", Conv::Bool, true, FIELD(ToolSim)},
        {"PROGRAM", "SHOWTEXTFRAMES", "1", Conv::Bool, true, FIELD(ShowTextFrames)},
        {"PROGRAM", "XORIGIN", "0", Conv::Int, true, FIELD(XOrigin)},
        {"PROGRAM", "YORIGIN", "0", Conv::Int, true, FIELD(YOrigin)},
        {"PROGRAM", "SXPOS", "0", Conv::Int, true, FIELD(SXPos)},
        {"PROGRAM", "SYPOS", "0", Conv::Int, true, FIELD(SYPos)},
        {"PROGRAM", "USEST", "0", Conv::Bool, true, FIELD(UseST)},
        {"PROGRAM", "RELATIV", "1", Conv::Bool, true, FIELD(Relativ)},
        {"PROGRAM", "GRIDXSIZE", "500", Conv::Int, true, FIELD(GridXSize)},
        {"PROGRAM", "GRIDYSIZE", "500", Conv::Int, true, FIELD(GridYSize)},
        {"PROGRAM", "USEGRID", "0", Conv::Bool, true, FIELD(UseGrid)},
        {"PROGRAM", "SHOWGRID", "1", Conv::Bool, true, FIELD(ShowGrid)},
        {"PROGRAM", "NEWDLG", "1", Conv::Bool, true, FIELD(NewDlg)},
        {"PROGRAM", "SSTEPX", "100", Conv::Int, true, FIELD(SStepX)},
        {"PROGRAM", "SSTEPY", "100", Conv::Int, true, FIELD(SStepY)},
        {"PROGRAM", "LSTEPX", "500", Conv::Int, true, FIELD(LStepX)},
        {"PROGRAM", "LSTEPY", "500", Conv::Int, true, FIELD(LStepY)},
        {"PROGRAM", "TOOLWINX", "40", Conv::Int, true, FIELD(ToolWinX)},
        {"PROGRAM", "TOOLWINY", "40", Conv::Int, true, FIELD(ToolWinY)},
        {"PROGRAM", "OBJPROPWINX", "0", Conv::Int, true, FIELD(ObjPropWinX)},
        {"PROGRAM", "OBJPROPWINY", "0", Conv::Int, true, FIELD(ObjPropWinY)},
        {"PROGRAM", "SHOWTOOLWIN", "1", Conv::Bool, true, FIELD(ShowToolWin)},
        {"PROGRAM", "SHOWOBJPROPWIN", "1", Conv::Bool, true, FIELD(ShowObjPropWin)},
        {"PROGRAM", "TOOLWINUP", "0", Conv::Bool, true, FIELD(ToolWinUp)},
        {"PROGRAM", "OBJPROPWINUP", "0", Conv::Bool, true, FIELD(ObjPropWinUp)},
        {"PROGRAM", "DIVSTRING", kAcute + QStringLiteral(" | ") + kAcute, Conv::Quoted, true, FIELD(DivString)},
        {"PROGRAM", "VARTEXTDIV", kAcute + QStringLiteral("#") + kAcute, Conv::Quoted, true, FIELD(VarTextDiv)},
        {"PROGRAM", "LANGUAGE", "1", Conv::Language, true, FIELD(LanguageIndex)},
        {"PROGRAM", "USEDYNAMICROLLUP", "0", Conv::Bool, true, FIELD(UseDynamicRollup)},
        {"PROGRAM", "DYNAMICROLLUPDELAY", "700", Conv::Int, true, FIELD(DynamicRollupDelay)},
        {"PROGRAM", "CHARSET", "0", Conv::Int, true, FIELD(Charset)},
        {"PROGRAM", "USEPLATEMARGIN", "1", Conv::Bool, true, FIELD(UsePlateMargin)},
        {"PROGRAM", "SHOWPRINTERSETTINGS", "0", Conv::Bool, true, FIELD(ShowPrinterSettings)},
        {"PROGRAM", "USEBACKGROUNDPRINT", "0", Conv::Bool, true, FIELD(UseBackgroundPrint)},
        {"PROGRAM", "USEPRINTPAGESIZE", "0", Conv::Bool, true, FIELD(UsePrintPageSize)},
        {"PROGRAM", "ADJUSTMATERIALSIZETOPLATESIZE", "0", Conv::Bool, true, FIELD(AdjustMaterialSizeToPlateSize)},
        {"PROGRAM", "SHOWMATERIALLAYOUTSETUP", "1", Conv::Bool, true, FIELD(ShowMaterialLayoutSetup)},
        {"PROGRAM", "RESETPRINTCOUNTERONDELETE", "0", Conv::Bool, true, FIELD(ResetPrintCounterOnDelete)},
        {"PROGRAM", "RESETPRINTCOUNTERONPRINT", "0", Conv::Bool, true, FIELD(ResetPrintCounterOnPrint)},
        {"PROGRAM", "RESETPRINTCOUNTERONDATECHANGE", "0", Conv::Bool, true, FIELD(ResetPrintCounterOnDateChange)},
        {"PROGRAM", "RESETPRINTCOUNTERLASTDATE", none, Conv::Str, true, FIELD(ResetPrintCounterLastDate)},
        {"PROGRAM", "RESETNOOFCOPIES", "1", Conv::Bool, true, FIELD(ResetNoOfCopies)},
        {"PROGRAM", "USECURRENTDIR", "0", Conv::Bool, true, FIELD(UseCurrentDir)},
        {"PROGRAM", "RIGHTTOLEFT", "0", Conv::Bool, true, FIELD(RightToLeft)},
        {"PROGRAM", "MACHINEBUFFEREDMULTIPLE", "0", Conv::Bool, true, FIELD(MachineBufferedMultiple)},
        {"PROGRAM", "VERTCONDENSING", "0", Conv::Bool, true, FIELD(VertCondensing)},
        {"PROGRAM", "MANKERNING", "1", Conv::Bool, true, FIELD(ManKerning)},
        {"PROGRAM", "SELFKERN", "1", Conv::Bool, true, FIELD(SelfKern)},
        {"PROGRAM", "FONTPACK", "0", Conv::Bool, true, FIELD(FontPack)},
        {"PROGRAM", "USEAUTOZ", "1", Conv::Bool, true, FIELD(UseAutoZ)},
        {"PROGRAM", "VARPAGESIZECORR", "500", Conv::Short, true, FIELD(VarPageSizeCorr)},
        {"PROGRAM", "SAVEJOBONPRINTING", "0", Conv::Bool, true, FIELD(SaveJobOnPrinting)},
        {"PROGRAM", "SAVEBACKUP", "1", Conv::Bool, true, FIELD(SaveBackup)},
        {"PROGRAM", "COMPLETEBACKUP", "1", Conv::Bool, true, FIELD(CompleteBackup)},
        {"PROGRAM", "RULERORIGN", "1", Conv::Byte, true, FIELD(RulerOrigin)},
        {"PROGRAM", "GRIDPOINTSIZE", "0", Conv::Byte, true, FIELD(GridPointSize)},
        {"PROGRAM", "SAVEAS186", "0", Conv::Bool, true, FIELD(SaveAs186)},
        {"PROGRAM", "SAVEAS260", "0", Conv::Bool, true, FIELD(SaveAs260)},
        {"PROGRAM", "USERELATIVEMOVE", "1", Conv::Bool, true, FIELD(UseRelativeMove)},
        {"PROGRAM", "PAUSEENGRAVINGONCUT", "0", Conv::Bool, true, FIELD(PauseEngravingOnCut)},
        {"PROGRAM", "SPLITENGRAVINGOUTPUT", "0", Conv::Bool, true, FIELD(SplitEngravingOutput)},
        {"PROGRAM", "OBJEKTSETTINGSMAXX", "160", Conv::Int, true, FIELD(ObjektSettingsMaxX)},
        {"PROGRAM", "TEXTRENDERTYPE", "0", Conv::Int, true, FIELD(TextRenderType)},
        {"PROGRAM", "LABELORDERINMATRIX", "0", Conv::Byte, true, FIELD(LabelOrderInMatrix)},

        {"COLOR", "SURFACE", "16777215", Conv::Int, true, FIELD(ColorSurface)},
        {"COLOR", "SUBSTRATE", "0", Conv::Int, true, FIELD(ColorSubstrate)},
        {"COLOR", "BREACH", "8388608", Conv::Int, true, FIELD(ColorBreach)},
        {"COLOR", "NOENGRAVE", "12632256", Conv::Int, true, FIELD(ColorNoEngrave)},
        {"COLOR", "PROGRAM", "255", Conv::Int, true, FIELD(ColorProgram)},
        {"COLOR", "MATERIALTYPE", "1", Conv::Short, true, FIELD(MaterialType)},
        {"COLOR", "MATERIALCOLOR", "1", Conv::Short, true, FIELD(MaterialColor)},
        {"COLOR", "MENUECOLOR", "-2147483633", Conv::Int, true, FIELD(MenueColor)},
        {"COLOR", "WORKSPACECOLOR", "16777215", Conv::Int, true, FIELD(WorkspaceColor)},
        {"COLOR", "TOOLBARCOLOR", "-2147483633", Conv::Int, true, FIELD(ToolbarColor)},
        {"COLOR", "LINETYPEINCOLOR", "32768", Conv::Int, true, FIELD(LineTypeInColor)},
        {"COLOR", "LINETYPEOUTCOLOR", "0", Conv::Int, true, FIELD(LineTypeOutColor)},
        {"COLOR", "LINETYPE", "0", Conv::Byte, true, FIELD(LineType)},

        {"COLORPROP", "BORDERCOL", "0", Conv::Int, true, FIELD(BorderCol)},
        {"COLORPROP", "FILLCOL", "0", Conv::Int, true, FIELD(FillCol)},
        {"COLORPROP", "USEBORDERCOL", "0", Conv::Bool, true, FIELD(UseBorderCol)},
        {"COLORPROP", "USEFILLCOL", "0", Conv::Bool, true, FIELD(UseFillCol)},

        {"SORTCOLOR", "SORTCOLOR1", "0", Conv::Int, true, FIELD(SortColors[0].Color)},
        {"SORTCOLOR", "SORTCOLOR2", "0", Conv::Int, true, FIELD(SortColors[1].Color)},
        {"SORTCOLOR", "SORTCOLOR3", "0", Conv::Int, true, FIELD(SortColors[2].Color)},
        {"SORTCOLOR", "SORTCOLOR4", "0", Conv::Int, true, FIELD(SortColors[3].Color)},
        {"SORTCOLOR", "SORTCOLOR5", "0", Conv::Int, true, FIELD(SortColors[4].Color)},
        {"SORTCOLOR", "USESORTCOLOR1", "1", Conv::Bool, true, FIELD(SortColors[0].Use)},
        {"SORTCOLOR", "USESORTCOLOR2", "1", Conv::Bool, true, FIELD(SortColors[1].Use)},
        {"SORTCOLOR", "USESORTCOLOR3", "1", Conv::Bool, true, FIELD(SortColors[2].Use)},
        {"SORTCOLOR", "USESORTCOLOR4", "1", Conv::Bool, true, FIELD(SortColors[3].Use)},
        {"SORTCOLOR", "USESORTCOLOR5", "1", Conv::Bool, true, FIELD(SortColors[4].Use)},
        {"SORTCOLOR", "USECUTOUT", "0", Conv::Bool, true, FIELD(SortUseCutout)},

        {"LAYOUTMODE", "UseTextList", "0", Conv::Bool, true, FIELD(UseTextList)},
        {"LAYOUTMODE", "DISPLAYUNICODE", "@Arial Unicode MS", Conv::Str, true, FIELD(DisplayUnicode)},

        {"TEXTLIST", "TLDDEFAULTCOLWIDTH", "75", Conv::Short, true, FIELD(TLDDefaultColWidth)},
        {"TEXTLIST", "TLDDEFAULTCELLWIDTH", none, Conv::Str, true, FIELD(TLDDefaultCellWidth)},
        {"TEXTLIST", "TLCHARMAPCELLSIZE", "20", Conv::Short, true, FIELD(TLCharMapCellSize)},
        {"TEXTLIST", "LAYOUTFILENAMECOL", none, Conv::Str, true, FIELD(LayoutFileNameCol)},
        {"TEXTLIST", "SORTVARIABLETLPRINT", "0", Conv::Bool, true, FIELD(SortVariableTLPrint)},
        {"TEXTLIST", "USEVARIABLETLPRINT", "0", Conv::Bool, true, FIELD(UseVariableTLPrint)},
        {"TEXTLIST", "PRINTVARDIR", "%DATA%/Jobs", Conv::Folder, true, FIELD(PrintVarDir)},

        {"CONVERTTEXT", "OPTION", "0", Conv::Byte, true, FIELD(ConvertTextOption)},
        {"CONVERTTEXT", "POSITION", "0", Conv::Byte, true, FIELD(ConvertTextPosition)},
        {"TEXTIMPORT", "REMOVEQUOTE", "0", Conv::Bool, true, FIELD(RemoveQuote)},

        {"IMPORT", "WMFRESOLUTION", "10", Conv::Int, true, FIELD(WMFResolution)},
        {"IMPORT", "IMPORTWMFASBMP", "1", Conv::Bool, true, FIELD(ImportWMFAsBMP)},
        {"IMPORT", "SCALEVARGRAFIKIMPORT", "1", Conv::Bool, true, FIELD(ScaleVarGrafikImport)},
        {"IMPORT", "SCALEVARGRAFIKMAX", "0", Conv::Bool, true, FIELD(ScaleVarGrafikMax)},
        {"IMPORT", "USEGRAPGICERRORBITMAP", "1", Conv::Bool, true, FIELD(UseGraphicErrorBitmap)},

        {"BARCODEMODUL", "VERSION", "1", Conv::Byte, true, FIELD(BarcodeVersion)},
        {"BARCODEMODUL", "STRETCHALWAYS", "1", Conv::Bool, true, FIELD(StretchAlways)},
        {"BARCODEMODUL", "CLEARSPACESFROMBARCODE", "1", Conv::Bool, true, FIELD(ClearSpacesFromBarcode)},
        {"BARCODEMODUL", "VIEWBARCODECHECKSUM", "0", Conv::Bool, true, FIELD(ViewBarcodeChecksum)},
        {"BARCODEMODUL", "USEERRORBITMAP", "1", Conv::Bool, true, FIELD(BarcodeUseErrorBitmap)},
        {"BARCODEMODUL", "CREATEBCONREALDATA", "0", Conv::Bool, true, FIELD(CreateBCOnRealData)},
        {"BARCODEMODUL", "KLARTEXTDISTANCE", "30", Conv::Int, true, FIELD(KlartextDistance)},
        {"BARCODEMODUL", "FBCESCS\xC3\x9DMBOLS", "0", Conv::Bool, true, FIELD(FBCEscSymbols)},
        {"BARCODEMODUL", "GS1_DATAMATRIXBRACKET", "0", Conv::Byte, true, FIELD(GS1DataMatrixBracket)},

        {"MODULEPRINTING", "LINEATSTART", "0", Conv::Bool, true, FIELD(ModuleLineAtStart)},
        {"MODULEPRINTING", "CENTERLINE", "1", Conv::Bool, true, FIELD(ModuleCenterLine)},
        {"MODULEPRINTING", "LINEATEND", "0", Conv::Bool, true, FIELD(ModuleLineAtEnd)},
        {"MODULEPRINTING", "LINETHICKNESS", "100", Conv::Int, true, FIELD(ModuleLineThickness)},
        {"MODULEPRINTING", "LINEHEIGHT", "100", Conv::Int, true, FIELD(ModuleLineHeight)},

        {"Other", "MachinePrice", "6000", Conv::Int, true, FIELD(MachinePrice)},
        {"Other", "CutterPrice", "1500", Conv::Int, true, FIELD(CutterPrice)},
        {"Other", "MaterialPrice", "0", Conv::Int, true, FIELD(MaterialPrice)},
        {"Other", "ShowPrice", "1", Conv::Bool, true, FIELD(ShowPrice)},
        {"Other", "HPGLFactor", "2540", Conv::Int, true, FIELD(HPGLFactor)},
        {"Other", "OptimzeBMP", "1", Conv::Bool, true, FIELD(OptimizeBMP)},
        {"Other", "HatchOverlap", "75", Conv::Int, true, FIELD(HatchOverlap)},
        {"Other", "HatchOptimize", "200", Conv::Int, true, FIELD(HatchOptimize)},

        {"BORDERLINEWIDTH", "BorderThineLineWidth", "100", Conv::Int, true, FIELD(BorderThinLineWidth)},
        {"BORDERLINEWIDTH", "BorderMiddleLineWidth", "250", Conv::Int, true, FIELD(BorderMiddleLineWidth)},
        {"BORDERLINEWIDTH", "BorderThickLineWidth", "500", Conv::Int, true, FIELD(BorderThickLineWidth)},

        {"OBJDEF", "KERNING", "0", Conv::Bool, true, FIELD(Kerning)},
        {"OBJDEF", "PLATEHEIGHT", "10000", Conv::Int, true, FIELD(PlateHeight)},
        {"OBJDEF", "PLATEWIDTH", "10000", Conv::Int, true, FIELD(PlateWidth)},
        {"OBJDEF", "REFPOINT", "5", Conv::Byte, true, FIELD(RefPoint)},
        {"OBJDEF", "PLATETYPE", "0", Conv::PlateType, true, FIELD(PlateType)},
        {"OBJDEF", "ETYPE", "2", Conv::EType, true, FIELD(EType)},
        {"OBJDEF", "IANG", "0", Conv::Int, true, FIELD(IAng)},
        {"OBJDEF", "RANG", "0", Conv::Int, true, FIELD(RAng)},
        {"OBJDEF", "ENGBOR", "0", Conv::Bool, true, FIELD(EngBor)},
        {"OBJDEF", "ENGBORCOLOR", "0", Conv::Int, true, FIELD(EngBorColor)},
        {"OBJDEF", "ENGBORTOLSIZE", "100", Conv::Int, true, FIELD(EngBorTolSize)},
        {"OBJDEF", "BORDERRADIUS", "0", Conv::Int, true, FIELD(BorderRadius)},
        {"OBJDEF", "MULTIMBORCOLOR", "255", Conv::Int, true, FIELD(MultiMBorColor)},
        {"OBJDEF", "MULTIMBOR", "0", Conv::Bool, true, FIELD(MultiMBor)},
        {"OBJDEF", "CURVERESOLUTION", "5", Conv::Short, true, FIELD(CurveResolution)},
        {"OBJDEF", "USETT", "0", Conv::Bool, true, FIELD(UseTT)},
        {"OBJDEF", "FONT", "Norm West 1L (1451-3).QV2", Conv::Str, true, FIELD(Font)},
        {"OBJDEF", "FILLLINES", "0", Conv::Int, true, FIELD(FillLines)},
        {"OBJDEF", "FONTSIZE", "600", Conv::Int, true, FIELD(FontSize)},
        {"OBJDEF", "LINEDIST", "150", Conv::Int, true, FIELD(LineDist)},
        {"OBJDEF", "CHARDISTANCE", "100", Conv::Int, true, FIELD(CharDistance)},
        {"OBJDEF", "CONDENSING", "1", Conv::Condensing, true, FIELD(Condensing)},
        {"OBJDEF", "IDEALWIDTH", "100", Conv::Percent, true, FIELD(IdealWidth)},
        {"OBJDEF", "BOLD", "0", Conv::Bool, true, FLAG(FontStyle, 1)},
        {"OBJDEF", "UNDERLINE", "0", Conv::Bool, true, FLAG(FontStyle, 4)},
        {"OBJDEF", "ITALIC", "0", Conv::Bool, true, FLAG(FontStyle, 2)},
        {"OBJDEF", "TWHORSTRETCH", "0", Conv::Bool, true, FLAG(TextFrameFlags, 0x0004)},
        {"OBJDEF", "TWHORLIMIT", "1", Conv::Bool, true, FLAG(TextFrameFlags, 0x0008)},
        {"OBJDEF", "TWVERSTRETCH", "1", Conv::Bool, true, FLAG(TextFrameFlags, 0x0010)},
        {"OBJDEF", "TWVERLIMIT", "1", Conv::Bool, true, FLAG(TextFrameFlags, 0x0020)},
        {"OBJDEF", "TWXCENTER", "1", Conv::Bool, true, FLAG(TextFrameFlags, 0x0100)},
        {"OBJDEF", "TWXLEFT", "0", Conv::Bool, true, FLAG(TextFrameFlags, 0x0200)},
        {"OBJDEF", "TWXRIGHT", "0", Conv::Bool, true, FLAG(TextFrameFlags, 0x0400)},
        {"OBJDEF", "TWYCENTER", "1", Conv::Bool, true, FLAG(TextFrameFlags, 0x1000)},
        {"OBJDEF", "TWYTOP", "0", Conv::Bool, true, FLAG(TextFrameFlags, 0x2000)},
        {"OBJDEF", "TWYBOTTOM", "0", Conv::Bool, true, FLAG(TextFrameFlags, 0x4000)},
        {"OBJDEF", "TWPROPHORLIMIT", "0", Conv::Bool, true, FLAG(TextFrameFlags, 0x0040)},
        {"OBJDEF", "DMLEFT", "0", Conv::Int, true, FIELD(DMLeft)},
        {"OBJDEF", "DMRight", "0", Conv::Int, true, FIELD(DMRight)},
        {"OBJDEF", "DMTop", "0", Conv::Int, true, FIELD(DMTop)},
        {"OBJDEF", "DMBottom", "0", Conv::Int, true, FIELD(DMBottom)},
        {"OBJDEF", "MARGINEDITTYPE", "2", Conv::Int, true, FIELD(MarginEditType)},
        {"OBJDEF", "MEQUAL", "30", Conv::Int, true, FIELD(MEqual)},
        {"OBJDEF", "MWIDTHPERCENT", "1000", Conv::Int, true, FIELD(MWidthPercent)},
        {"OBJDEF", "MHEIGHTPERCENT", "1000", Conv::Int, true, FIELD(MHeightPercent)},
        {"OBJDEF", "UPCHARSIZE", "5000", Conv::Per10000, true, FIELD(UpCharSize)},
        {"OBJDEF", "UPCHARPOS", "5000", Conv::Per10000, true, FIELD(UpCharPos)},
        {"OBJDEF", "DOWNCHARSIZE", "5000", Conv::Per10000, true, FIELD(DownCharSize)},
        {"OBJDEF", "DOWNCHARPOS", "5000", Conv::Per10000, true, FIELD(DownCharPos)},
        {"OBJDEF", "UNDERLINEPOS", "1000", Conv::Per10000, true, FIELD(UnderlinePos)},

        {"LAYOUT", "TXTPERA", "45", Conv::Int, true, FIELD(TxtPerA)},
        {"LAYOUT", "NUMLINES", "5", Conv::Int, true, FIELD(NumLines)},
        {"LAYOUT", "NUMCOL", "1", Conv::Int, true, FIELD(NumCol)},
        {"LAYOUT", "FLINE", "0", Conv::Int, true, FIELD(FLine)},
        {"LAYOUT", "TLINE", "0", Conv::Int, true, FIELD(TLine)},
        {"LAYOUT", "TBMULTIPLIER", "180", Conv::Int, true, FIELD(TBMultiplier)},
        {"LAYOUT", "TBOFFSET", "0", Conv::Int, true, FIELD(TBOffset)},
        {"LAYOUT", "LRMARGIN", "5", Conv::Int, true, FIELD(LRMargin)},
        {"LAYOUT", "ELOPTION", "0", Conv::Int, true, FIELD(ELOption)},
        {"LAYOUT", "ELFACTOR", "10000", Conv::Int, true, FIELD(ELFactor)},

        {"DIR", "PROGRAM", "%PROGRAM%", Conv::Folder, true, FIELD(DirProgram)},
        {"DIR", "QUVIAN", "%PROGRAM%/fonts", Conv::Folder, true, FIELD(DirQuvian)},
        {"DIR", "JOBS", "%DATA%/Jobs", Conv::Folder, true, FIELD(DirJobs)},
        {"DIR", "LAYOUTS", "%DATA%/Layouts", Conv::Folder, true, FIELD(DirLayouts)},
        {"DIR", "TEXT", "%DATA%/Text", Conv::Folder, true, FIELD(DirText)},
        {"DIR", "GRAPHICS", "%PROGRAM%/Graphics", Conv::Folder, true, FIELD(DirGraphics)},
        {"DIR", "SEND", "%DATA%/Output", Conv::Folder, true, FIELD(DirSend)},
        {"DIR", "SYMBOL", "%DATA%/Symbols", Conv::Folder, true, FIELD(DirSymbol)},
        {"DIR", "TEMPLATE", "%PROGRAM%/Template", Conv::Folder, true, FIELD(DirTemplate)},
        {"DIR", "AUTOJOB", "%DATA%/AutoJob", Conv::Folder, true, FIELD(DirAutoJob)},
        {"DIR", "COMMON", "%DATA%/Common", Conv::Folder, false, FIELD(DirCommon)},
        {"DIR", "PROJECTS", none, Conv::Folder, false, FIELD(DirProjects)},
        {"DIR", "PROJECTSTEMPLATE", none, Conv::Folder, false, FIELD(DirProjectsTemplate)},
        {"DIR", "GLOBALCOUNTER", "%DATA%/Counters", Conv::Folder, true, FIELD(DirGlobalCounter)},
        {"DIR", "PARTSLIST", "%DATA%/PartsLists", Conv::Folder, true, FIELD(DirPartsList)},
        {"DIR", "PDFOUTPUTDIR", "%DATA%/Jobs", Conv::Folder, true, FIELD(DirPdfOutput)},
        {"DIR", "TEXTLISTIMPORTDIR", "%DATA%/Jobs", Conv::Folder, true, FIELD(DirTextListImport)},
        {"DIR", "TEMP", "%DATA%/Temp", Conv::Folder, true, FIELD(DirTemp)},

        {"Drill Wizard", "DrillType", "1", Conv::Byte, true, FIELD(DrillType)},
        {"Drill Wizard", "DrillLayout", "1", Conv::Byte, true, FIELD(DrillLayout)},
        {"Drill Wizard", "DrillDistance", "500", Conv::Int, true, FIELD(DrillDistance)},
        {"Drill Wizard", "DrillMeas", "100", Conv::Int, true, FIELD(DrillMeas)},
        {"Drill Wizard", "DrillCutter", "32", Conv::Int, true, FIELD(DrillCutter)},
        {"Drill Wizard", "DrillShape", "1", Conv::Int, true, FIELD(DrillShape)},
        {"Drill Wizard", "DrillSlotWidth", "500", Conv::Int, true, FIELD(DrillSlotWidth)},
        {"Drill Wizard", "DrillSlotHeight", "300", Conv::Int, true, FIELD(DrillSlotHeight)},
        {"Drill Wizard", "DrillDistanceX", "300", Conv::Int, true, FIELD(DrillDistanceX)},
        {"Drill Wizard", "DrillDistanceY", "300", Conv::Int, true, FIELD(DrillDistanceY)},
        {"Drill Wizard", "DrillCircleRadius", "300", Conv::Int, true, FIELD(DrillCircleRadius)},
        {"Drill Wizard", "DrillNoOfCircleDrills", "5", Conv::Int, true, FIELD(DrillNoOfCircleDrills)},
        {"Drill Wizard", "DrillNoOfManualDrills", "5", Conv::Int, true, FIELD(DrillNoOfManualDrills)},
        {"Drill Wizard", "DrillUseToolSize", "0", Conv::Bool, true, FIELD(DrillUseToolSize)},
        {"Drill Wizard", "DrillAutoLayout", "1", Conv::Bool, true, FIELD(DrillAutoLayout)},

        {"DEFAULT", "SPEED", "1500", Conv::Int, true, FIELD(EngraveParameters.SPEED)},
        {"DEFAULT", "HEIGHT", "200", Conv::Int, true, FIELD(EngraveParameters.HEIGHT)},
        {"DEFAULT", "DEPTH", "50", Conv::Int, true, FIELD(EngraveParameters.DEPTH)},
        {"DEFAULT", "DOWNSPEED", "1500", Conv::Int, true, FIELD(EngraveParameters.DOWNSPEED)},
        {"DEFAULT", "TOOLWIDTH", "100", Conv::Int, true, FIELD(EngraveParameters.TOOLWIDTH)},
        {"DEFAULT", "DELAY", "0", Conv::Int, true, FIELD(EngraveParameters.DELAY)},
        {"DEFAULT", "START", "0", Conv::Short, true, FIELD(EngraveParameters.START)},
        {"DEFAULT", "BTHICKNESS", "100", Conv::Int, true, FIELD(EngraveParameters.BTHICKNESS)},
        {"DEFAULT", "BHEIGHT", "300", Conv::Int, true, FIELD(EngraveParameters.BHEIGHT)},
        {"DEFAULT", "BGDEPTH", "100", Conv::Int, true, FIELD(EngraveParameters.BGDEPTH)},
        {"DEFAULT", "BDOWNSPEED", "1500", Conv::Int, true, FIELD(EngraveParameters.BDOWNSPEED)},
        {"DEFAULT", "BSPEED", "800", Conv::Int, true, FIELD(EngraveParameters.BSPEED)},
        {"DEFAULT", "BDELAY", "0", Conv::Int, true, FIELD(EngraveParameters.BDELAY)},
        {"DEFAULT", "BNUMGRAV", "2", Conv::Int, true, FIELD(EngraveParameters.BNUMGRAV)},

        {"MACHINE", "MANUFACTOR", DefaultMachineMaker, Conv::Str, true, FIELD(MachineManufactor)},
        {"MACHINE", "MACHINE", DefaultMachineModel, Conv::TabName, true, FIELD(MachineName)},
        {"MACHINE", "PROTOKOLL", "QXF", Conv::Protocol, true, FIELD(MachineProtocol)},
        {"MACHINE", "PORT", "COM1", Conv::Port, true, FIELD(MachinePort)},
        {"MACHINE", "BAUD", "9600", Conv::Int, true, FIELD(MachineBaud)},
        {"MACHINE", "SPEED1", "2000", Conv::Int, false, FIELD(MachineSpeed1)},
        {"MACHINE", "SPEED2", "10000", Conv::Int, false, FIELD(MachineSpeed2)},
        {"MACHINE", "SENDTOFILE", "0", Conv::Bool, true, FIELD(MachineSendToFile)},
        {"MACHINE", "USENETWORK", "0", Conv::Bool, true, FIELD(MachineUseNetwork)},
        {"MACHINE", "SORTCUTTERWIDTH", "0", Conv::Bool, true, FIELD(MachineSortCutterWidth)},
        {"MACHINE", "DEFAULTINDEX", "3", Conv::Int, true, FIELD(MachineDefaultIndex)},
        {"MACHINE", "SpoolerCom", "1", Conv::Int, true, FIELD(SpoolerCom)},
        {"MACHINE", "KEEPCOPY", "1", Conv::Bool, true, FIELD(MachineKeepCopy)},
        {"MACHINE", "NOTIFY", "1", Conv::Bool, true, FIELD(MachineNotify)},
        {"MACHINE", "SpoolerCopies", "1", Conv::Int, true, FIELD(SpoolerCopies)},
        {"MACHINE", "UseAdvancedMachineCommands", "0", Conv::Bool, true, FIELD(UseAdvancedMachineCommands)},

        {"GGIS", "HANDSHAKE", "1", Conv::Code, true, FIELD(GgisHandshake)},
        {"GGIS", "PARITY", "1", Conv::Code, true, FIELD(GgisParity)},

        {"GCODE", "GCODETABLEWIDTH", "10000", Conv::Int, true, FIELD(GCodeTableWidth)},
        {"GCODE", "GCODETABLEHEIGHT", "10000", Conv::Int, true, FIELD(GCodeTableHeight)},
        {"GCODE", "GCODECOOR", "1", Conv::Byte, true, FIELD(GCodeCoor)},
        {"GCODE", "GCODETOOLCHANGEMODE", "0", Conv::Byte, true, FIELD(GCodeToolChangeMode)},
        {"GCODE", "GCODECOOLING", "0", Conv::Bool, true, FIELD(GCodeCooling)},
        {"GCODE", "GCODESPRAYCOOLING", "0", Conv::Bool, true, FIELD(GCodeSprayCooling)},
        {"GCODE", "GCODESWARFREMOVAL", "0", Conv::Bool, true, FIELD(GCodeSwarfRemoval)},
        {"GCODE", "GCODEMOVEXYFIRST", "0", Conv::Bool, true, FIELD(GCodeMoveXYFirst)},
        {"GCODE", "USEZFORPOWER", "0", Conv::Bool, true, FIELD(GCodeUseZForPower)},

        {"LASERCONTROL", "USEPROTOCOLFILE", "0", Conv::Bool, true, FIELD(UseProtocolFile)},
        {"LASERCONTROL", "LASERSTEPRES", "40", Conv::Int, true, FIELD(LaserStepRes)},

        {"RASTERENGRAVE", "BMPENGRAVEASRASTER", "1", Conv::Bool, true, FIELD(BmpEngraveAsRaster)},
        {"RASTERENGRAVE", "BARCODEENGRAVEASVECTOR", "1", Conv::Bool, true, FIELD(BarcodeEngraveAsVector)},
        {"RASTERENGRAVE", "BARCODEENGRAVEMODE", "1", Conv::Byte, true, FIELD(BarcodeEngraveMode)},
        {"RASTERENGRAVE", "ENGRAVERASTERRESMODE", "1", Conv::Byte, true, FIELD(EngraveRasterResMode)},
        {"RASTERENGRAVE", "ENGRAVERASTERRESOLUTION", "100", Conv::Int, true, FIELD(EngraveRasterResolution)},

        {"EXPORT", "TRUMPFSCALE", "10000", Conv::Per10000, true, FIELD(TrumpfScale)},

        {"PRINTER", "SetPaperSize", "0", Conv::Bool, true, FIELD(SetPaperSize)},
        {"PRINTER", "UseCABPrintSpec", "0", Conv::Bool, true, FIELD(UseCABPrintSpec)},
        {"PRINTER", "UseCABDriverGen2", "0", Conv::Bool, true, FIELD(UseCABDriverGen2)},
        {"PRINTER", "ConfirmFilePrintermode", "0", Conv::Bool, true, FIELD(ConfirmFilePrinterMode)},
        {"PRINTER", "UseCABBorderCorr", "0", Conv::Bool, true, FIELD(UseCABBorderCorr)},
        {"PRINTER", "CABBorderXCorr", "200", Conv::Int, true, FIELD(CABBorderXCorr)},
        {"PRINTER", "UsePrinterBorder", "0", Conv::Bool, true, FIELD(UsePrinterBorder)},
        {"PRINTER", "UseRV2PrinterSettings", "1", Conv::Bool, true, FIELD(UseRV2PrinterSettings)},

        {"RV2", "SENDLBVAL", "0", Conv::Bool, true, FIELD(RV2SendLBVal)},
        {"LASER", "MODELNAME", "LX Laser", Conv::Str, true, FIELD(LaserModelName)},

        {"CONTROLPRINT", "USECONTROLPRINT", "0", Conv::Bool, true, FIELD(UseControlPrint)},
        {"CONTROLPRINT", "CONTROLPRINTTOFILE", "1", Conv::Bool, true, FIELD(ControlPrintToFile)},
        {"CONTROLPRINT", "CONTROLPRINTERNAME", none, Conv::Str, true, FIELD(ControlPrinterName)},

        {"AUTOJOB", "CREATEPROTOCOLFILE", "0", Conv::Bool, true, FIELD(AutoJobCreateProtocolFile)},
        {"AUTOJOB", "DELETEJOBFILE", "0", Conv::Bool, true, FIELD(AutoJobDeleteJobFile)},
        {"AUTOJOB", "CREATEJOBFILE", "0", Conv::Bool, true, FIELD(AutoJobCreateJobFile)},
        {"AUTOJOB", "AUTOSTART", "0", Conv::Bool, true, FIELD(AutoJobAutoStart)},
        {"AUTOJOB", "MINIZMIZE", "1", Conv::Bool, true, FIELD(AutoJobMinimize)},
        {"AUTOJOB", "MINIZMIZEASICON", "0", Conv::Bool, true, FIELD(AutoJobMinimizeAsIcon)},
        {"AUTOJOB", "USETABCOMMENT", "1", Conv::Bool, true, FIELD(AutoJobUseTabComment)},
        {"AUTOJOB", "JOBMODE", "1", Conv::Int, true, FIELD(AutoJobJobMode)},
        {"AUTOJOB", "STARTDELAY", "2000", Conv::Int, true, FIELD(AutoJobStartDelay)},
        {"AUTOJOB", "INTERVAL", "1000", Conv::Int, true, FIELD(AutoJobInterval)},
        {"AUTOJOB", "RESTART", "10000", Conv::Int, true, FIELD(AutoJobRestart)},
        {"AUTOJOB", "HALTONERROR", "1", Conv::Bool, true, FIELD(AutoJobHaltOnError)},
        {"AUTOJOB", "MANUALFILE", none, Conv::Str, true, FIELD(AutoJobManualFile)},
        {"AUTOJOB", "PORT", "COM1", Conv::Str, true, FIELD(AutoJobSerialPort.PORT)},
        {"AUTOJOB", "BAUD", "9600", Conv::Str, true, FIELD(AutoJobSerialPort.BAUD)},
        {"AUTOJOB", "DATABITS", "8", Conv::Str, true, FIELD(AutoJobSerialPort.DATABITS)},
        {"AUTOJOB", "STOPBITS", "1", Conv::Str, true, FIELD(AutoJobSerialPort.STOPBITS)},
        {"AUTOJOB", "PARITY", "N", Conv::Str, true, FIELD(AutoJobSerialPort.PARITY)},
        {"AUTOJOB", "HANDSHAKE", "NONE", Conv::Str, true, FIELD(AutoJobSerialPort.HANDSHAKE)},
        {"AUTOJOB", "AUTOSOURCE", "1", Conv::Byte, true, FIELD(AutoJobAutoSource)},
        {"AUTOJOB", "KEY1", none, Conv::Str, true, FIELD(AutoJobPrinterTab[0].Key)},
        {"AUTOJOB", "VAL1", none, Conv::Str, true, FIELD(AutoJobPrinterTab[0].Value)},
        {"AUTOJOB", "KEY50", none, Conv::Str, true, FIELD(AutoJobPrinterTab[49].Key)},
        {"AUTOJOB", "VAL50", none, Conv::Str, true, FIELD(AutoJobPrinterTab[49].Value)},

        {"PDFOUTPUT", "USECUTCONTOUR", "1", Conv::Bool, true, FIELD(PdfOptions.USECUTCONTOUR)},
        {"PDFOUTPUT", "OUTPUTFORMAT", "0", Conv::Byte, true, FIELD(PdfOptions.OUTPUTFORMAT)},
        {"PDFOUTPUT", "DISPALYQUALITY", "50", Conv::Byte, true, FIELD(PdfOptions.DISPALYQUALITY)},
        {"PDFOUTPUT", "OLFONTSIZE", "10", Conv::Byte, true, FIELD(PdfOptions.OLFONTSIZE)},
        {"PDFOUTPUT", "TABSORTMODE", "1", Conv::Byte, true, FIELD(PdfOptions.TABSORTMODE)},
        {"PDFOUTPUT", "DRAWOPTIMIZINGLEVEL", "0", Conv::Byte, true, FIELD(PdfOptions.DRAWOPTIMIZINGLEVEL)},
        {"PDFOUTPUT", "CUTOPTIMIZINGLEVEL", "0", Conv::Byte, true, FIELD(PdfOptions.CUTOPTIMIZINGLEVEL)},
        {"PDFOUTPUT", "OUTPUTFILENAME", "unbenannt.pdf", Conv::Str, true, FIELD(PdfOptions.OUTPUTFILENAME)},
        {"PDFOUTPUT", "CREATESUBFOLDER", "1", Conv::Bool, true, FIELD(PdfOptions.CREATESUBFOLDER)},
        {"PDFOUTPUT", "USEPDFGRIDADJUST", "0", Conv::Bool, true, FIELD(PdfOptions.USEPDFGRIDADJUST)},
        {"PDFOUTPUT", "OPENREADERAFTERPRINT", "0", Conv::Bool, true, FIELD(PdfOptions.OPENREADERAFTERPRINT)},
        {"PDFOUTPUT", "OPENREADERAFTERPRINTOPTIONS", "0", Conv::Int, true,
         FIELD(PdfOptions.OPENREADERAFTERPRINTOPTIONS)},
        {"PDFOUTPUT", "OPENREADERAFTERCHECK", "0", Conv::Bool, true, FIELD(PdfOptions.OPENREADERAFTERCHECK)},
        {"PDFOUTPUT", "OPENREADERAFTERCHECKOPTIONS", "0", Conv::Int, true,
         FIELD(PdfOptions.OPENREADERAFTERCHECKOPTIONS)},
        {"PDFOUTPUT", "CREATEMERGEPDFOPTIONS", "0", Conv::Int, false, FIELD(PdfOptions.CREATEMERGEPDFOPTIONS)},
        {"PDFOUTPUT", "OLCOLWIDTH0", "5", Conv::Int, true, FIELD(PdfOptions.OLCOLWIDTH[0])},
        {"PDFOUTPUT", "OLCOLWIDTH1", "40", Conv::Int, true, FIELD(PdfOptions.OLCOLWIDTH[1])},
        {"PDFOUTPUT", "OLCOLWIDTH3", "50", Conv::Int, true, FIELD(PdfOptions.OLCOLWIDTH[3])},
        {"PDFOUTPUT", "OLCOLWIDTH4", "100", Conv::Int, true, FIELD(PdfOptions.OLCOLWIDTH[4])},
        {"PDFOUTPUT", "OLCOLWIDTH6", "5", Conv::Int, true, FIELD(PdfOptions.OLCOLWIDTH[6])},
        {"PDFOUTPUT", "POSNODISTANCE", "200", Conv::Int, true, FIELD(PdfOptions.POSNODISTANCE)},
        {"PDFOUTPUT", "POSNOFONTSIZE", "300", Conv::Int, true, FIELD(PdfOptions.POSNOFONTSIZE)},
        {"PDFOUTPUT", "POSNOFRAMEMODE", "0", Conv::Byte, true, FIELD(PdfOptions.POSNOFRAMEMODE)},
        {"PDFOUTPUT", "POSNOFRAMEWIDTH", "1500", Conv::Int, true, FIELD(PdfOptions.POSNOFRAMEWIDTH)},
        {"PDFOUTPUT", "POSNOFRAMEHEIGHT", "600", Conv::Int, true, FIELD(PdfOptions.POSNOFRAMEHEIGHT)},
        {"PDFOUTPUT", "POSNOFRAMELINEWIDTH", "100", Conv::Int, true, FIELD(PdfOptions.POSNOFRAMELINEWIDTH)},
        {"PDFOUTPUT", "POSNOFRAMEDISTANCE", "100", Conv::Int, true, FIELD(PdfOptions.POSNOFRAMEDISTANCE)},
        {"PDFOUTPUT", "EMBEDFONTTOPDF", "0", Conv::Bool, true, FIELD(PdfOptions.EMBEDFONTTOPDF)},
        {"PDFOUTPUT", "EMBEDCOMPLETEFONT", "0", Conv::Bool, true, FIELD(PdfOptions.EMBEDCOMPLETEFONT)},
        {"PDFOUTPUT", "USEPDFOBJFRAMEINCARD", "0", Conv::Bool, true, FIELD(UsePdfObjFrameInCard)},

        {"PRINTMARKS", "CREATECUTDATA", "0", Conv::Bool, true, FIELD(CreateCutData)},
        {"PRINTMARKS", "CREATEPRINTDATA", "1", Conv::Bool, true, FIELD(CreatePrintData)},
        {"PRINTMARKS", "USEPRINTMARKS", "0", Conv::Bool, true, FIELD(UsePrintMarks)},
        {"PRINTMARKS", "MODE", "0", Conv::Byte, true, FIELD(PrintMarksMode)},
        {"PRINTMARKS", "PRINTBORDERSINGLECARDTOCUTDATA", "0", Conv::Bool, true, FIELD(PrintBorderSingleCardToCutData)},
        {"PRINTMARKS", "PRINTUMRANDUNGTOCUTDATA", "0", Conv::Bool, true, FIELD(PrintUmrandungToCutData)},
        {"PRINTMARKS", "EXTRACTCUTCONTOURTOCUTTODATA", "0", Conv::Bool, true, FIELD(ExtractCutContourToCutData)},
        {"PRINTMARKS", "USECUTCONTOURINPRINT", "0", Conv::Bool, true, FIELD(UseCutContourInPrint)},
        {"PRINTMARKS", "USEOVERPRINTFILLEDCUTCONTOUR", "0", Conv::Bool, true, FIELD(UseOverprintFilledCutContour)},
        {"PRINTMARKS", "USEOVERPRINTSIZEFILLEDCUTCONTOUR", "100", Conv::Int, true,
         FIELD(UseOverprintSizeFilledCutContour)},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE1", "300", Conv::Int, true, FIELD(PrintPageMarkSizes[0])},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE2", "600", Conv::Int, true, FIELD(PrintPageMarkSizes[1])},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE3", "300", Conv::Int, true, FIELD(PrintPageMarkSizes[2])},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE4", "300", Conv::Int, true, FIELD(PrintPageMarkSizes[3])},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE5", "300", Conv::Int, true, FIELD(PrintPageMarkSizes[4])},
        {"PRINTMARKS", "FIXEDY", "0", Conv::Bool, true, FIELD(FixedY)},
        {"PRINTMARKS", "FIXEDYDISTANCE", "20000", Conv::Int, true, FIELD(FixedYDistance)},
        {"PRINTMARKS", "USEFIXEDNOINY", "0", Conv::Bool, true, FIELD(UseFixedNoInY)},
        {"PRINTMARKS", "FIXEDNOINY", "2", Conv::Int, true, FIELD(FixedNoInY)},
        {"PRINTMARKS", "PRINTPAGEMARKSSHAPE", "1", Conv::Byte, true, FIELD(PrintPageMarksShape)},
        {"PRINTMARKS", "PRINTPAGEMARKSDIRECTION", "1", Conv::Byte, true, FIELD(PrintPageMarksDirection)},
        {"PRINTMARKS", "HEADLINEHEIGHT", "3000", Conv::Int, true, FIELD(HeadlineHeight)},
        {"PRINTMARKS", "HEADLINETEXTDISTANCEY", "1000", Conv::Int, true, FIELD(HeadlineTextDistanceY)},
        {"PRINTMARKS", "HEADLINETEXTHEIGHT", "650", Conv::Int, true, FIELD(HeadlineTextHeight)},
        {"PRINTMARKS", "HEADLINETEXTWIDTH", "12000", Conv::Int, true, FIELD(HeadlineTextWidth)},
        {"PRINTMARKS", "HEADLINEBCHEIGHT", "2000", Conv::Int, true, FIELD(HeadlineBCHeight)},
        {"PRINTMARKS", "HEADLINEBCWIDTH", "2000", Conv::Int, true, FIELD(HeadlineBCWidth)},
        {"PRINTMARKS", "HEADLINEOBJDISTANCEX", "500", Conv::Int, true, FIELD(HeadlineObjDistanceX)},
        {"PRINTMARKS", "HEADLINEBCTYPE", "2", Conv::Byte, true, FIELD(HeadlineBCType)},

        {"DEGRIDFRAME", "USEDEGRID", "1", Conv::Bool, true, FIELD(UseDegrid)},
        {"DEGRIDFRAME", "USEDEGRIDINPRINT", "1", Conv::Bool, true, FIELD(UseDegridInPrint)},
        {"DEGRIDFRAME", "USEDEGRIDINCUT", "1", Conv::Bool, true, FIELD(UseDegridInCut)},
        {"DEGRIDFRAME", "USEDEGRIDINNERFRAME", "0", Conv::Bool, true, FIELD(UseDegridInnerFrame)},
        {"DEGRIDFRAME", "USECHECKFILECREATION", "0", Conv::Bool, true, FIELD(UseCheckFileCreation)},
        {"DEGRIDFRAME", "CHECKFILECREATIONOPTIONS", "0", Conv::Int, true, FIELD(CheckFileCreationOptions)},
        {"DEGRIDFRAME", "FRAMEDISTANCEX", "2000", Conv::Int, true, FIELD(DegridFrameDistanceX)},
        {"DEGRIDFRAME", "FRAMEDISTANCEY", "2000", Conv::Int, true, FIELD(DegridFrameDistanceY)},
        {"OUTPUTFILEPDF", "CREATEMERGEDPDF", "0", Conv::Bool, true, FIELD(CreateMergedPdf)},
        {"PDFPOSNO", "USECUTPOSNOFRAMEINCUT", "0", Conv::Bool, true, FIELD(UseCutPosNoFrameInCut)},
        {"PDFPOSNO", "USECUTPOSNOFRAMEINPRINT", "0", Conv::Bool, true, FIELD(UseCutPosNoFrameInPrint)},
        {"CARDLINE", "LINETYPE", "0", Conv::Byte, true, FIELD(CardLineType)},
        {"CARDLINE", "LINEDIRHORIZ", "0", Conv::Byte, true, FIELD(CardLineDirHoriz)},
        {"CARDLINE", "LINEDIRVERT", "0", Conv::Byte, true, FIELD(CardLineDirVert)},
        {"CARDLINE", "OVERLAY", "50", Conv::Int, true, FIELD(CardLineOverlay)},
        {"CARDLINE", "BRIDGE", "50", Conv::Int, true, FIELD(CardLineBridge)},
        {"CARDLINE", "DISTANCE", "1000", Conv::Int, true, FIELD(CardLineDistance)},
        {"BORDERLINE", "LINETYPE", "0", Conv::Byte, true, FIELD(BorderLineType)},

        {"DIMENSIONING", "GRAPHOBJ", "1", Conv::Bool, true, FIELD(DimGraphObj)},
        {"DIMENSIONING", "TEXTFRAMEOBJ", "0", Conv::Bool, true, FIELD(DimTextFrameObj)},
        {"DIMENSIONING", "PLATERADIUS", "0", Conv::Bool, true, FIELD(DimPlateRadius)},
        {"DIMENSIONING", "MAXIMIZEPRINT", "0", Conv::Bool, true, FIELD(DimMaximizePrint)},
        {"DIMENSIONING", "LINEPOS", "300", Conv::Int, true, FIELD(DimLinePos)},
        {"DIMENSIONING", "OBJLINEPOS", "300", Conv::Int, true, FIELD(DimObjLinePos)},
        {"DIMENSIONING", "ARROWSIZE", "200", Conv::Int, true, FIELD(DimArrowSize)},
        {"DIMENSIONING", "TWFACTOR", "1100", Conv::Per1000, true, FIELD(DimTWFactor)},
        {"DIMENSIONING", "THFACTOR", "1200", Conv::Per1000, true, FIELD(DimTHFactor)},
        {"DIMENSIONING", "BOTTOMBORDER", "0", Conv::Int, true, FIELD(DimBottomBorder)},
        {"DIMENSIONING", "TEXTSIZE", "200", Conv::Int, true, FIELD(DimTextSize)},
        {"DIMENSIONING", "TEXTSIZE2", "100", Conv::Int, true, FIELD(DimTextSize2)},
        {"DIMENSIONING", "TEXTSIZE3", "100", Conv::Int, true, FIELD(DimTextSize3)},
        {"DIMENSIONING", "MODE", "1", Conv::Byte, true, FIELD(DimMode)},
        {"DIMENSIONING", "PAPERSIZE", "0", Conv::Byte, true, FIELD(DimPaperSize)},
        {"DIMENSIONING", "PAPERORIENTATION", "0", Conv::Byte, true, FIELD(DimPaperOrientation)},
        {"DIMENSIONING", "SCALESIZE", "0", Conv::Byte, true, FIELD(DimScaleSize)},
        {"DIMENSIONING", "FRAMEFILENAME", none, Conv::Str, true, FIELD(DimFrameFileName)},
        {"DIMENSIONING", "USEBACKGROUND", "0", Conv::Bool, true, FIELD(DimUseBackground)},
        {"DIMENSIONING", "USELABELVAL", "0", Conv::Bool, true, FIELD(DimUseLabelVal)},
        {"DIMENSIONING", "USEMATERIALVAL", "0", Conv::Bool, true, FIELD(DimUseMaterialVal)},
        {"DIMENSIONING", "USEDRAWINGFRAME", "0", Conv::Bool, true, FIELD(DimUseDrawingFrame)},
        {"DIMENSIONING", "USEDRAWINGMEMOFIELD", "0", Conv::Bool, true, FIELD(DimUseDrawingMemoField)},
    };
    return k;
}

#undef FIELD
#undef FLAG

// Gives the label for a failure message, such as "[DIR] JOBS". The loops run through hundreds of
// rows on one source line, so without it a failed comparison would not say which setting it
// belongs to.
QString Where(const KeyCase &c)
{
    return QStringLiteral("[%1] %2").arg(QLatin1String(c.section), QString::fromUtf8(c.key));
}

QString Sec(const KeyCase &c) { return QString::fromUtf8(c.section); }
// Decodes as UTF-8 because one BARCODEMODUL key contains a character outside ASCII that takes two
// bytes. Read as Latin-1, those bytes would become two characters, and the test would write and
// look up a different key.
QString Key(const KeyCase &c) { return QString::fromUtf8(c.key); }

// Gives each test its own folder for path samples and a way to fill a settings file. gtest builds
// a new fixture object for each test, so nothing held in its members carries over from one test to
// the next.
class ProgramOptionKeys : public SettingsFolders {
protected:
    // Parent of the paths that Sample gives to folder keys. It is set in SetUp and must be the
    // same when samples are written and when they are expected, because Sample builds the path
    // again on each call.
    QString folderRoot;

    void SetUp() override
    {
        // The base set-up has to come first: folderRoot is then built from root, which the base
        // prepares.
        SettingsFolders::SetUp();
        WriteFactoryFile();
        folderRoot = root.filePath(QStringLiteral("folders"));
        // Creates only the parent; the folders named after single keys are not made here. A failed
        // ASSERT in SetUp makes gtest skip the test body, so the tests do not run on a
        // half-prepared folder.
        ASSERT_TRUE(QDir().mkpath(folderRoot));
    }

    // Writes a sample value of every key into <file>.
    void WriteSamples(const QString &file) const
    {
        // The ini file may be the first thing to go into its folder, so the folder is created
        // beforehand. mkpath also succeeds when the folder is already there.
        QDir().mkpath(QFileInfo(file).absolutePath());
        IniFile ini(file);
        // The writes for all rows stand between this call and EndUpdate. An additional write
        // belongs inside the pair as well.
        ini.BeginUpdate();
        // Goes through the whole table, including rows that SaveSettings does not write. This is
        // how the load-only keys get a value in the file and have their reading tested too.
        for (const KeyCase &c : AllKeys())
            ini.WriteString(Sec(c), Key(c), Sample(c, folderRoot));
        ini.EndUpdate();
    }
};

// Covers the defaults. No samples are written here, so the user's file supplies no values and each
// field must come out as the converted form of its row's default: LANGUAGE "1" as 0, IDEALWIDTH
// "100" as 1, ETYPE "2" as 1.
TEST_F(ProgramOptionKeys, AnEmptySettingsFolderGivesEveryDefault)
{
    TProgramOption options;
    // Makes sure that the program's settings file is the one in the test folder before anything is
    // loaded. ASSERT ends the test here if it is not, because the values would then come from some
    // other file and the comparisons would mean nothing.
    ASSERT_EQ(SettingsFileName, UserSettingsFile());
    options.LoadSettings();
    for (const KeyCase &c : AllKeys())
        EXPECT_EQ(c.value(options).toStdString(), Expected(c.conv, c.fileDefault).toStdString()) << Where(c).toStdString();

    // Values that live only while the program runs.
    EXPECT_EQ(options.LightBarrierValue, -1);
    // These counters and the lock key have no row in AllKeys, so their starting values are checked
    // one by one.
    EXPECT_EQ(options.CopyCount, 1);
    EXPECT_EQ(options.FirstPrintValue, 1);
    EXPECT_EQ(options.LastPrintValue, 1);
    EXPECT_EQ(options.AppPassword.LockKey, 122);
    // Looks at the TAB by itself, apart from the full comparison of the name in the loop above, so
    // a failure shows directly whether the prefix is what is missing.
    EXPECT_TRUE(options.MachineName.startsWith(QChar(9)));
}

// Covers the way from file to memory. Since the samples differ from the defaults in the file, a
// key that is misspelled or not read leaves its default in place and is caught, except where both
// texts convert to the same value. Both sides are turned into std::string, which gtest prints as
// readable text on a failure.
TEST_F(ProgramOptionKeys, EveryKeyReadsThroughItsConversion)
{
    // The file must be complete before LoadSettings runs, as that call is what brings the samples
    // into the object.
    WriteSamples(UserSettingsFile());
    TProgramOption options;
    options.LoadSettings();
    for (const KeyCase &c : AllKeys())
        EXPECT_EQ(c.value(options).toStdString(), Expected(c.conv, Sample(c, folderRoot)).toStdString())
            << Where(c).toStdString();
}

// Covers the way from memory to file. It loads the samples, saves them to a second file and
// expects the very same texts there. That works because the samples are written in the plain form
// a save should produce, such as "150" without a leading zero or a decimal point.
TEST_F(ProgramOptionKeys, SaveWritesEveryKeyInItsFileForm)
{
    WriteSamples(UserSettingsFile());
    TProgramOption options;
    options.LoadSettings();

    const QString fresh = root.filePath(QStringLiteral("fresh/Ludex.ini"));
    // The folder of the second file does not exist yet, and without it the save would have nowhere
    // to put the file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(fresh).absolutePath()));
    // Redirects the save to an empty file. Had it gone to the file that was loaded, the samples
    // already standing there would satisfy the comparisons even for a key that SaveSettings leaves
    // out, and the load-only keys would be found although no save had written them.
    options.ReopenSettingsIni(fresh);
    options.SaveSettings();

    // Opened only after SaveSettings has returned, so that it reads the finished file. It is const
    // because the checks must not change what they look at.
    const IniFile written(fresh);
    for (const KeyCase &c : AllKeys()) {
        if (c.savedBySaveSettings) {
            // The fallback text tells a key that was not written from one that was written empty.
            // No sample equals it, so a missing key always fails and the message shows why.
            EXPECT_EQ(written.ReadString(Sec(c), Key(c), QStringLiteral("<missing>")).toStdString(),
                      Sample(c, folderRoot).toStdString())
                << Where(c).toStdString();
        } else {
            // For load-only rows the test is for presence and not for a value, so even an empty
            // entry counts as written and fails.
            EXPECT_FALSE(written.ValueExists(Sec(c), Key(c))) << Where(c).toStdString();
        }
    }
    // The standard set carries the machine origin and the machine switches.
    EXPECT_EQ(written.ReadInteger("DEFAULT", "XOFFSET", -1), options.XOrigin);
    // The fallback -1 cannot pass for the real value: YORIGIN has the default 0, its sample is
    // 123, and so the loaded origin is 123.
    EXPECT_EQ(written.ReadInteger("DEFAULT", "YOFFSET", -1), options.YOrigin);
    EXPECT_EQ(written.ReadString("DEFAULT", "USEAUTOZ", {}), QStringLiteral("0")); // sample of PROGRAM USEAUTOZ
    // Only the presence of the key is checked here, not its value.
    EXPECT_TRUE(written.ValueExists("DEFAULT", "ROTARYRADIUS"));
    // Written but never read back.
    EXPECT_EQ(written.ReadString("LAYOUT", "TXTPERH", {}), QStringLiteral("0"));
    EXPECT_EQ(written.ReadString("LAYOUT", "TXTPERF", {}), QStringLiteral("0"));
    // The load-only toolbar marker is not part of a save.
    EXPECT_FALSE(written.ValueExists("PROGRAM", "FINI.OBJ"));
    // Written but never read back: the PDF folder (DIR JOBS after a load),
    // the plate border as UMRANDUNG, the dimensioning of texts (off after a load).
    EXPECT_EQ(written.ReadString("PDFOUTPUT", "OUTPUTDIR", {}), Sample(KeyCase{"DIR", "JOBS", {}, Conv::Folder, true, {}}, folderRoot));
    // The hand-made row carries the default "0" because Sample derives a switch from it: 0 flips
    // to "1", which is the text that ENGBOR was loaded with. UMRANDUNG must show the same.
    EXPECT_EQ(written.ReadString("PDFOUTPUT", "UMRANDUNG", {}), Sample(KeyCase{"OBJDEF", "ENGBOR", "0", Conv::Bool, true, {}}, folderRoot));
    EXPECT_EQ(written.ReadString("DIMENSIONING", "TEXTOBJ", {}), QStringLiteral("0"));
    // The part list's fixed columns are written as they are held.
    EXPECT_EQ(written.ReadString("PDFOUTPUT", "OLCOLWIDTH2", {}), QStringLiteral("40"));
    // AllKeys lists the columns 0, 1, 3, 4 and 6. Columns 2 and 5 have no row there, so their
    // fixed widths 40 and 160 are checked directly.
    EXPECT_EQ(written.ReadString("PDFOUTPUT", "OLCOLWIDTH5", {}), QStringLiteral("160"));
}

// Covers the full circle on one file, including values that the samples do not reach. Unlike the
// save test, it keeps the user's own file: the load-only keys still stand there from WriteSamples,
// so the second load is expected to find them and the loop can run over all rows without looking
// at savedBySaveSettings.
TEST_F(ProgramOptionKeys, SaveThenLoadGivesTheSameValuesFieldForField)
{
    WriteSamples(UserSettingsFile());
    TProgramOption saved;
    saved.LoadSettings();
    // Values set in memory, as the dialogs set them.
    saved.LanguageIndex = 6; // Swedish has a code of its own
    // By the percentage rule this stands as 75 in the file and comes back as 75 / 100, which is
    // exactly 0.75 in binary. The exact comparison at the end can therefore hold.
    saved.IdealWidth = 0.75;
    // The assignment replaces the whole field, so flags that the loaded samples had set and that
    // are not named here are now off. The save has to write those as off too, or they would return
    // with the next load.
    saved.TextFrameFlags = TwXRight | TwYBottom;
    // Also replaces the whole field. Each style is a separate key in the file, so the load has to
    // put the field together again from single switches.
    saved.FontStyle = FontBold | FontUnderline;
    // A negative number in a 16-bit field checks that the sign survives. Whether the file holds -2
    // or the same bits as 65534, the rule for shorts leads back to -2.
    saved.EngraveParameters.START = -2;
    saved.SaveSettings();

    TProgramOption loaded;
    // Loads into a second object, so a value that was not saved cannot still be there from the
    // first one.
    loaded.LoadSettings();
    // Compares the two objects with each other and not with Expected, since several fields no
    // longer hold their samples. The row label names the setting at fault, which the single
    // comparison below cannot do.
    for (const KeyCase &c : AllKeys())
        EXPECT_EQ(c.value(loaded).toStdString(), c.value(saved).toStdString()) << Where(c).toStdString();
    // Uses the equality of the values type as a whole, so it is not limited to fields that have a
    // row in AllKeys and is not rounded to twelve digits by Text. The casts choose the comparison
    // on that part of the object. EXPECT_TRUE gives no details on a failure, so the loop above
    // comes first.
    EXPECT_TRUE(static_cast<const TProgramOptionValues &>(loaded) == static_cast<const TProgramOptionValues &>(saved));
}

} // namespace
} // namespace lx::test
