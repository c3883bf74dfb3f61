// The options of PDF output and print-and-cut output (PDFOUTPUT,
// PRINTMARKS, DEGRIDFRAME, OUTPUTFILEPDF, PDFPOSNO, CARDLINE, BORDERLINE),
// dimensioning (DIMENSIONING) and the named PDF option sets of
// PDFOptions.ini. One key table drives the main file's load and save and
// the option sets, so that the three keep the same keys in the same order.
#include "settings/program_option.h"

#include <type_traits>
#include <variant>
#include <vector>

#include "platform/ini_file.h"
#include "settings/program_option_io.h"
#include "settings/program_paths.h"

namespace lx {

using namespace option_io;

namespace {

using Values = TProgramOptionValues;
using BoolRef = bool &(*)(Values &);
using ByteRef = std::uint8_t &(*)(Values &);
using IntRef = std::int32_t &(*)(Values &);
using StrRef = QString &(*)(Values &);
using FieldRef = std::variant<BoolRef, ByteRef, IntRef, StrRef>;

// Parentheses round the member make decltype(auto) return a reference to the field instead of a
// copy, so one accessor serves both reading and assigning. The leading plus turns the lambda into
// a plain function pointer, and its return type picks the alternative of FieldRef. A member of
// another type, such as int16, does not fit any alternative and stops the build.
#define OPTION_FIELD(expr) +[](Values &o) -> decltype(auto) { return (o.expr); }

// Bits that are combined per row and tested one at a time. Everywhere is 1 + 2 + 4 + 8 = 15, and
// with InRecord it becomes 31; a row with MainWrite | Set is 14, so the main load skips it while
// the main save and both set operations use it. InRecord does not switch anything on by itself, it
// only decides which of the two main load passes takes the row.
enum KeyUse : unsigned {
    MainRead = 1,   // read by LoadSettings
    MainWrite = 2,  // written by SavePrintMarkSettings
    SetRead = 4,    // read by LoadPDFOptionSet
    SetWrite = 8,   // written by SavePDFOptionSet
    InRecord = 16,  // a field of the PDF record
    Main = MainRead | MainWrite,
    Set = SetRead | SetWrite,
    Everywhere = Main | Set,
};

// One row ties a field to its key in the main file and in an option set. Adding an option here is
// enough for load, save, sets and CopyPdfSettings to handle it, provided its use bits are right.
// The row's position also fixes the order in which keys are written.
struct PdfKey {
    const char *section; // in the main settings file
    const char *key;     // in the main settings file
    const char *setKey;  // in a set; null for the same key
    // Takes the Values object to work on, so the same row can serve the live options as well as a
    // separate copy.
    FieldRef field;
    // For a bool field any value but 0 means true. String fields ignore this number and take
    // mainText instead.
    int mainDefault;
    unsigned use;
    // Applies when a set lacks the key, and is separate from mainDefault. A set without
    // POSNOFONTSIZE gives 0, not the 300 of the main file; FIXEDNOINY names 2 here and so keeps it
    // in both.
    int setDefault = 0;
    const char *mainText = ""; // default of a string key
};

// In the order of SavePrintMarkSettings; the set writes two keys more.
const std::vector<PdfKey> &PdfKeys()
{
    // Built on the first call and shared by every later one, so callers may keep references to its
    // rows.
    static const std::vector<PdfKey> keys = {
        // The main file's folder is read with the other folders.
        {"DIR", "PDFOUTPUTDIR", nullptr, OPTION_FIELD(DirPdfOutput), 0, MainWrite | Set},
        {"PRINTMARKS", "CREATECUTDATA", nullptr, OPTION_FIELD(CreateCutData), 0, Everywhere},
        {"PRINTMARKS", "CREATEPRINTDATA", nullptr, OPTION_FIELD(CreatePrintData), 1, Everywhere},
        {"PRINTMARKS", "USEPRINTMARKS", nullptr, OPTION_FIELD(UsePrintMarks), 0, Everywhere},
        {"PRINTMARKS", "PRINTBORDERSINGLECARDTOCUTDATA", nullptr, OPTION_FIELD(PrintBorderSingleCardToCutData), 0,
         Everywhere},
        {"PRINTMARKS", "PRINTUMRANDUNGTOCUTDATA", nullptr, OPTION_FIELD(PrintUmrandungToCutData), 0, Everywhere},
        {"PRINTMARKS", "EXTRACTCUTCONTOURTOCUTTODATA", nullptr, OPTION_FIELD(ExtractCutContourToCutData), 0,
         Everywhere},
        {"PRINTMARKS", "USECUTCONTOURINPRINT", nullptr, OPTION_FIELD(UseCutContourInPrint), 0, Everywhere},
        {"PRINTMARKS", "USEOVERPRINTFILLEDCUTCONTOUR", nullptr, OPTION_FIELD(UseOverprintFilledCutContour), 0,
         Everywhere},
        {"PRINTMARKS", "USEOVERPRINTSIZEFILLEDCUTCONTOUR", nullptr, OPTION_FIELD(UseOverprintSizeFilledCutContour),
         100, Everywhere},
        {"PRINTMARKS", "MODE", nullptr, OPTION_FIELD(PrintMarksMode), 0, Everywhere},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE1", nullptr, OPTION_FIELD(PrintPageMarkSizes[0]), 300, Everywhere},
        // Shape 2 (marks for lasers) has a larger mark of its own.
        {"PRINTMARKS", "PRINTPAGEMARKSIZE2", nullptr, OPTION_FIELD(PrintPageMarkSizes[1]), 600, Everywhere},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE3", nullptr, OPTION_FIELD(PrintPageMarkSizes[2]), 300, Everywhere},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE4", nullptr, OPTION_FIELD(PrintPageMarkSizes[3]), 300, Everywhere},
        {"PRINTMARKS", "PRINTPAGEMARKSIZE5", nullptr, OPTION_FIELD(PrintPageMarkSizes[4]), 300, Everywhere},
        {"PRINTMARKS", "FIXEDY", nullptr, OPTION_FIELD(FixedY), 0, Everywhere},
        {"PRINTMARKS", "FIXEDYDISTANCE", nullptr, OPTION_FIELD(FixedYDistance), 20000, Everywhere},
        {"PRINTMARKS", "USEFIXEDNOINY", nullptr, OPTION_FIELD(UseFixedNoInY), 0, Everywhere},
        {"PRINTMARKS", "FIXEDNOINY", nullptr, OPTION_FIELD(FixedNoInY), 2, Everywhere, 2},
        {"PRINTMARKS", "PRINTPAGEMARKSSHAPE", nullptr, OPTION_FIELD(PrintPageMarksShape), 1, Everywhere},
        {"PRINTMARKS", "PRINTPAGEMARKSDIRECTION", nullptr, OPTION_FIELD(PrintPageMarksDirection), 1, Everywhere},
        {"PRINTMARKS", "HEADLINEHEIGHT", nullptr, OPTION_FIELD(HeadlineHeight), 3000, Everywhere},
        {"PRINTMARKS", "HEADLINETEXTDISTANCEY", nullptr, OPTION_FIELD(HeadlineTextDistanceY), 1000, Everywhere},
        {"PRINTMARKS", "HEADLINETEXTHEIGHT", nullptr, OPTION_FIELD(HeadlineTextHeight), 650, Everywhere},
        {"PRINTMARKS", "HEADLINEBCHEIGHT", nullptr, OPTION_FIELD(HeadlineBCHeight), 2000, Everywhere},
        {"PRINTMARKS", "HEADLINEBCTYPE", nullptr, OPTION_FIELD(HeadlineBCType), 2, Everywhere},
        {"PRINTMARKS", "HEADLINETEXTWIDTH", nullptr, OPTION_FIELD(HeadlineTextWidth), 12000, Everywhere},
        {"PRINTMARKS", "HEADLINEBCWIDTH", nullptr, OPTION_FIELD(HeadlineBCWidth), 2000, Everywhere},
        {"PRINTMARKS", "HEADLINEOBJDISTANCEX", nullptr, OPTION_FIELD(HeadlineObjDistanceX), 500, Everywhere},
        {"DEGRIDFRAME", "USEDEGRID", nullptr, OPTION_FIELD(UseDegrid), 1, Everywhere},
        {"DEGRIDFRAME", "USEDEGRIDINPRINT", nullptr, OPTION_FIELD(UseDegridInPrint), 1, Everywhere},
        {"DEGRIDFRAME", "USEDEGRIDINCUT", nullptr, OPTION_FIELD(UseDegridInCut), 1, Everywhere},
        {"DEGRIDFRAME", "USEDEGRIDINNERFRAME", nullptr, OPTION_FIELD(UseDegridInnerFrame), 0, Everywhere},
        {"DEGRIDFRAME", "USECHECKFILECREATION", nullptr, OPTION_FIELD(UseCheckFileCreation), 0, Everywhere},
        {"DEGRIDFRAME", "CHECKFILECREATIONOPTIONS", nullptr, OPTION_FIELD(CheckFileCreationOptions), 0, Everywhere},
        {"OUTPUTFILEPDF", "CREATEMERGEDPDF", nullptr, OPTION_FIELD(CreateMergedPdf), 0, Everywhere},
        {"", "", "CREATEMERGEDPDFOPTIONS", OPTION_FIELD(PdfOptions.CREATEMERGEPDFOPTIONS), 0, SetWrite},
        {"PDFPOSNO", "USECUTPOSNOFRAMEINCUT", nullptr, OPTION_FIELD(UseCutPosNoFrameInCut), 0, Everywhere},
        {"PDFPOSNO", "USECUTPOSNOFRAMEINPRINT", nullptr, OPTION_FIELD(UseCutPosNoFrameInPrint), 0, Everywhere},
        {"DEGRIDFRAME", "FRAMEDISTANCEX", nullptr, OPTION_FIELD(DegridFrameDistanceX), 2000, Everywhere},
        {"DEGRIDFRAME", "FRAMEDISTANCEY", nullptr, OPTION_FIELD(DegridFrameDistanceY), 2000, Everywhere},
        {"CARDLINE", "LINETYPE", "CARDLINETYPE", OPTION_FIELD(CardLineType), 0, Everywhere},
        {"CARDLINE", "OVERLAY", nullptr, OPTION_FIELD(CardLineOverlay), 50, Everywhere},
        {"CARDLINE", "LINEDIRHORIZ", nullptr, OPTION_FIELD(CardLineDirHoriz), 0, Everywhere},
        {"CARDLINE", "LINEDIRVERT", nullptr, OPTION_FIELD(CardLineDirVert), 0, Everywhere},
        {"CARDLINE", "BRIDGE", nullptr, OPTION_FIELD(CardLineBridge), 50, Everywhere},
        {"CARDLINE", "DISTANCE", nullptr, OPTION_FIELD(CardLineDistance), 1000, Everywhere},
        {"BORDERLINE", "LINETYPE", "BORDERLINETYPE", OPTION_FIELD(BorderLineType), 0, Everywhere},
        {"PDFOUTPUT", "USECUTCONTOUR", nullptr, OPTION_FIELD(PdfOptions.USECUTCONTOUR), 1, Everywhere | InRecord},
        {"PDFOUTPUT", "OUTPUTFORMAT", nullptr, OPTION_FIELD(PdfOptions.OUTPUTFORMAT), 0, Everywhere | InRecord},
        {"PDFOUTPUT", "DISPALYQUALITY", nullptr, OPTION_FIELD(PdfOptions.DISPALYQUALITY), 50, Everywhere | InRecord},
        {"PDFOUTPUT", "OPENREADERAFTERPRINT", nullptr, OPTION_FIELD(PdfOptions.OPENREADERAFTERPRINT), 0,
         Everywhere | InRecord},
        {"PDFOUTPUT", "OPENREADERAFTERPRINTOPTIONS", nullptr, OPTION_FIELD(PdfOptions.OPENREADERAFTERPRINTOPTIONS), 0,
         Everywhere | InRecord},
        {"PDFOUTPUT", "OPENREADERAFTERCHECK", nullptr, OPTION_FIELD(PdfOptions.OPENREADERAFTERCHECK), 0,
         Everywhere | InRecord},
        {"PDFOUTPUT", "OPENREADERAFTERCHECKOPTIONS", nullptr, OPTION_FIELD(PdfOptions.OPENREADERAFTERCHECKOPTIONS), 0,
         Everywhere | InRecord},
        // Read from the main file, never written there.
        {"PDFOUTPUT", "CREATEMERGEPDFOPTIONS", nullptr, OPTION_FIELD(PdfOptions.CREATEMERGEPDFOPTIONS), 0,
         MainRead | Set | InRecord},
        {"PDFOUTPUT", "OLFONTSIZE", nullptr, OPTION_FIELD(PdfOptions.OLFONTSIZE), 10, Everywhere | InRecord},
        {"PDFOUTPUT", "DRAWOPTIMIZINGLEVEL", nullptr, OPTION_FIELD(PdfOptions.DRAWOPTIMIZINGLEVEL), 0,
         Everywhere | InRecord},
        {"PDFOUTPUT", "CUTOPTIMIZINGLEVEL", nullptr, OPTION_FIELD(PdfOptions.CUTOPTIMIZINGLEVEL), 0,
         Everywhere | InRecord},
        {"PDFOUTPUT", "TABSORTMODE", nullptr, OPTION_FIELD(PdfOptions.TABSORTMODE), 1, Everywhere | InRecord},
        {"PDFOUTPUT", "OLCOLWIDTH0", nullptr, OPTION_FIELD(PdfOptions.OLCOLWIDTH[0]), 5, Everywhere | InRecord},
        {"PDFOUTPUT", "OLCOLWIDTH1", nullptr, OPTION_FIELD(PdfOptions.OLCOLWIDTH[1]), 40, Everywhere | InRecord},
        {"PDFOUTPUT", "OLCOLWIDTH2", nullptr, OPTION_FIELD(PdfOptions.OLCOLWIDTH[2]), 40, Everywhere | InRecord},
        {"PDFOUTPUT", "OLCOLWIDTH3", nullptr, OPTION_FIELD(PdfOptions.OLCOLWIDTH[3]), 50, Everywhere | InRecord},
        {"PDFOUTPUT", "OLCOLWIDTH4", nullptr, OPTION_FIELD(PdfOptions.OLCOLWIDTH[4]), 100, Everywhere | InRecord},
        {"PDFOUTPUT", "OLCOLWIDTH5", nullptr, OPTION_FIELD(PdfOptions.OLCOLWIDTH[5]), 160, Everywhere | InRecord},
        {"PDFOUTPUT", "OLCOLWIDTH6", nullptr, OPTION_FIELD(PdfOptions.OLCOLWIDTH[6]), 5, Everywhere | InRecord},
        {"PDFOUTPUT", "POSNODISTANCE", nullptr, OPTION_FIELD(PdfOptions.POSNODISTANCE), 200, Everywhere | InRecord},
        {"PDFOUTPUT", "POSNOFONTSIZE", nullptr, OPTION_FIELD(PdfOptions.POSNOFONTSIZE), 300, Everywhere | InRecord},
        {"PDFOUTPUT", "POSNOFRAMEMODE", nullptr, OPTION_FIELD(PdfOptions.POSNOFRAMEMODE), 0, Everywhere | InRecord},
        {"PDFOUTPUT", "POSNOFRAMEWIDTH", nullptr, OPTION_FIELD(PdfOptions.POSNOFRAMEWIDTH), 1500,
         Everywhere | InRecord},
        {"PDFOUTPUT", "POSNOFRAMEHEIGHT", nullptr, OPTION_FIELD(PdfOptions.POSNOFRAMEHEIGHT), 600,
         Everywhere | InRecord},
        {"PDFOUTPUT", "POSNOFRAMELINEWIDTH", nullptr, OPTION_FIELD(PdfOptions.POSNOFRAMELINEWIDTH), 100,
         Everywhere | InRecord},
        {"PDFOUTPUT", "POSNOFRAMEDISTANCE", nullptr, OPTION_FIELD(PdfOptions.POSNOFRAMEDISTANCE), 100,
         Everywhere | InRecord},
        {"PDFOUTPUT", "EMBEDFONTTOPDF", nullptr, OPTION_FIELD(PdfOptions.EMBEDFONTTOPDF), 0, Everywhere | InRecord},
        {"PDFOUTPUT", "EMBEDCOMPLETEFONT", nullptr, OPTION_FIELD(PdfOptions.EMBEDCOMPLETEFONT), 0,
         Everywhere | InRecord},
        {"PDFOUTPUT", "OUTPUTFILENAME", nullptr, OPTION_FIELD(PdfOptions.OUTPUTFILENAME), 0, Everywhere | InRecord, 0,
         "unbenannt.pdf"},
        // Every load of the main file sets the folder to DIR JOBS instead.
        {"PDFOUTPUT", "OUTPUTDIR", nullptr, OPTION_FIELD(PdfOptions.OutputDir), 0, MainWrite | Set | InRecord},
        {"PDFOUTPUT", "CREATESUBFOLDER", nullptr, OPTION_FIELD(PdfOptions.CREATESUBFOLDER), 1, Everywhere | InRecord},
        {"PDFOUTPUT", "USEPDFGRIDADJUST", nullptr, OPTION_FIELD(PdfOptions.USEPDFGRIDADJUST), 0,
         Everywhere | InRecord},
        {"PDFOUTPUT", "USEPDFOBJFRAMEINCARD", nullptr, OPTION_FIELD(UsePdfObjFrameInCard), 0, Everywhere},
        // The plate-border option, read from the main file as OBJDEF ENGBOR.
        {"PDFOUTPUT", "UMRANDUNG", nullptr, OPTION_FIELD(EngBor), 0, MainWrite | Set},
    };
    return keys;
}

#undef OPTION_FIELD

QString SectionOf(const PdfKey &k) { return QString::fromUtf8(k.section); }

// A set is one flat section, so keys that the main file tells apart by section would collide
// there. LINETYPE exists under CARDLINE and BORDERLINE; in a set they become CARDLINETYPE and
// BORDERLINETYPE. Most rows leave setKey null and reuse the main key.
const char *SetKeyOf(const PdfKey &k) { return k.setKey ? k.setKey : k.key; }

// Reads one key into its field; integers kept in a byte keep their low bits.
void ReadKey(const Reader &r, const QString &section, const char *key, const PdfKey &k, int def,
             const QString &text, Values &o)
{
    // The lambda is compiled once for each accessor type, and T is the field's type without its
    // reference. The choice has to be made with if constexpr, because an ordinary if would also
    // compile the branches for other types, such as assigning a QString to a bool.
    std::visit(
        [&](auto field) {
            using T = std::remove_reference_t<decltype(field(o))>;
            // Only the integer and bool branches use def, and only the final string branch uses
            // text. That last branch takes whatever is left, so a new alternative in FieldRef
            // needs a branch of its own before it.
            if constexpr (std::is_same_v<T, bool>)
                field(o) = r.Bool(section, key, def != 0);
            else if constexpr (std::is_same_v<T, std::uint8_t>)
                field(o) = r.Byte(section, key, def);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                field(o) = r.Int(section, key, def);
            else
                field(o) = r.Str(section, key, text);
        },
        k.field);
}

// Values is not const only because the accessors ask for a modifiable object; the fields are just
// read. The caller passes section and key, since they differ between the main file and a set.
void WriteKey(Writer &w, const QString &section, const char *key, const PdfKey &k, Values &o)
{
    std::visit(
        [&](auto field) {
            using T = std::remove_reference_t<decltype(field(o))>;
            // Byte and int32 fields share one branch, as a byte widens to int32 without loss.
            // ReadKey needs them apart to narrow the value on the way in.
            if constexpr (std::is_same_v<T, bool>)
                w.Bool(section, key, field(o));
            else if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int32_t>)
                w.Int(section, key, field(o));
            else
                w.Str(section, key, field(o));
        },
        k.field);
}

// Worked out anew for each operation, so a change of SettingsDir takes effect at the next call. No
// separator is inserted, so SettingsDir has to end with one.
QString PdfOptionSetFile()
{
    return FindFileIgnoringCase(SettingsDir + QStringLiteral("PDFOptions.ini"));
}

const QString kDimensioning = QStringLiteral("DIMENSIONING");
// In PDFOptions.ini this section is the index of the sets: NOOFSETS holds their number and the
// keys 1 to NOOFSETS hold their names. Each set's values stand in a section with the set's own
// name, so a set called GENERAL would share the section with the index.
const QString kGeneral = QStringLiteral("GENERAL");

} // namespace

// ---------------------------------------------------------------------------

void TProgramOption::ReadPdfMainKeys(Values &values, bool record) const
{
    // Reads one half of the main file's keys: the fields of the PDF record when record is true,
    // the remaining ones when it is false. Fields whose rows lack MainRead keep the value they
    // had, so the caller has to fill them.
    const Reader r(*SettingsIni);
    // The cast to bool matters: the masked value is 0 or 16, and 16 compared directly with true,
    // which counts as 1, would never match.
    for (const PdfKey &k : PdfKeys())
        if ((k.use & MainRead) && bool(k.use & InRecord) == record)
            ReadKey(r, SectionOf(k), k.key, k, k.mainDefault, QString::fromUtf8(k.mainText), values);
    // Runs after the loop so that it wins over the file: an OLCOLWIDTH2 of 60 is read and then
    // replaced by 40. Option sets do not pass through here and keep the widths stored in them.
    if (record) {
        // The part list always shows these two columns at their own widths.
        values.PdfOptions.OLCOLWIDTH[2] = 40;
        values.PdfOptions.OLCOLWIDTH[5] = 160;
    }
}

// Leaves PdfOptions.OutputDir alone, because its row is not marked MainRead.
void TProgramOption::LoadPdfRecordKeys() { ReadPdfMainKeys(*this, true); }

// Leaves DirPdfOutput and EngBor alone; their rows are written to the main file but not read
// through the table.
void TProgramOption::LoadPrintMarkKeys() { ReadPdfMainKeys(*this, false); }

// Fills a separate Values object with what the main file holds and leaves this object's own
// options untouched. The two passes cover all rows with MainRead, and the lines after them supply
// the three fields that the table does not read: DirPdfOutput, EngBor and PdfOptions.OutputDir. A
// new row without MainRead needs a line here too.
void TProgramOption::ReadStandardPdfSettings(Values &values) const
{
    ReadPdfMainKeys(values, true);
    ReadPdfMainKeys(values, false);
    const Reader r(*SettingsIni);
    // DirJobs stands in when the key is missing, and it goes through the same placeholder
    // expansion and file name lookup as a stored value.
    values.DirPdfOutput = FindFileIgnoringCase(ExpandPathPlaceholders(r.Str(QStringLiteral("DIR"), "PDFOUTPUTDIR", DirJobs)));
    values.EngBor = r.Bool(QStringLiteral("OBJDEF"), "ENGBOR", false);
    values.PdfOptions.OutputDir = DirJobs;
}

// Copies the fields named in the key table plus the whole PDF record; other members of the target
// keep their values. Use bits play no part, so fields that are only written or only kept in sets
// are copied too.
void TProgramOption::CopyPdfSettings(const Values &from, Values &to)
{
    Values &source = const_cast<Values &>(from); // the field accessors take non-const values; only read here
    for (const PdfKey &k : PdfKeys())
        std::visit([&](auto field) { field(to) = field(source); }, k.field);
    // The loop has already copied the record's fields that have a key. Assigning the record as a
    // whole also brings over members that have no row.
    to.PdfOptions = from.PdfOptions;
}

// Writes both record and other rows in one pass, from the live options. Since all writes lie
// within one UpdateScope, they reach the file together instead of key by key.
void TProgramOption::SavePrintMarkSettings()
{
    UpdateScope update(*SettingsIni);
    Writer w(*SettingsIni);
    for (const PdfKey &k : PdfKeys())
        if (k.use & MainWrite)
            WriteKey(w, SectionOf(k), k.key, k, *this);
    // Has to be called explicitly: the destructor of UpdateScope swallows errors from EndUpdate,
    // so a failed write reaches the caller only from here.
    update.Commit();
}

// Stores the live options in the section called name and overwrites keys already there. The name
// is not entered in the GENERAL index; AddPdfOptionSetName does that, and without it
// PdfOptionSetNames does not list the set.
void TProgramOption::SavePDFOptionSet(const QString &name)
{
    IniFile ini(PdfOptionSetFile());
    UpdateScope update(ini);
    Writer w(ini);
    // PdfOptions.CREATEMERGEPDFOPTIONS is written twice, once as CREATEMERGEDPDFOPTIONS and once
    // under its own name. Only the second is read back, since the first row has SetWrite alone.
    for (const PdfKey &k : PdfKeys())
        if (k.use & SetWrite)
            WriteKey(w, name, SetKeyOf(k), k, *this);
    update.Commit();
}

bool TProgramOption::LoadPDFOptionSet(const QString &name) { return ReadPDFOptionSet(name, *this); }

// Returns false for an unknown set before anything in values is changed, so the caller's options
// survive a failed load. On success the PDF record is replaced entirely, while fields outside it
// change only if they have a row with SetRead.
bool TProgramOption::ReadPDFOptionSet(const QString &name, Values &values)
{
    const IniFile ini(PdfOptionSetFile());
    if (!ini.SectionExists(name))
        return false;
    const Reader r(ini);
    // A fresh record: what the set lacks reads as 0, the unused text stays empty.
    values.PdfOptions = TPDFOptions{};
    // Missing keys take setDefault, not mainDefault, so a set lacking PRINTPAGEMARKSIZE2 gives 0
    // where the main file would give 600. Strings fall back to an empty text.
    for (const PdfKey &k : PdfKeys())
        if (k.use & SetRead)
            ReadKey(r, name, SetKeyOf(k), k, k.setDefault, QString(), values);
    return true;
}

// Entry i of the index becomes list position i - 1, which matters when a list position is turned
// into the index that ErasePdfOptionSet expects.
QStringList TProgramOption::PdfOptionSetNames()
{
    const IniFile ini(PdfOptionSetFile());
    const int count = ini.ReadInteger(kGeneral, QStringLiteral("NOOFSETS"), 0);
    QStringList names;
    // A numbered key that is missing gives an empty name instead of being skipped, so later names
    // keep their positions. A count of 0 or less gives an empty list.
    for (int i = 1; i <= count; ++i)
        names << ini.ReadString(kGeneral, QString::number(i), QString());
    return names;
}

// Appends without looking for the same name, so adding a name twice lists it twice. With NOOFSETS
// at 3, the count becomes 4 and the name goes under key 4; both writes belong to one update, so
// count and entry stay in step.
void TProgramOption::AddPdfOptionSetName(const QString &name)
{
    IniFile ini(PdfOptionSetFile());
    UpdateScope update(ini);
    const int count = ini.ReadInteger(kGeneral, QStringLiteral("NOOFSETS"), 0) + 1;
    ini.WriteInteger(kGeneral, QStringLiteral("NOOFSETS"), count);
    ini.WriteString(kGeneral, QString::number(count), name);
    update.Commit();
}

// Takes the 1-based number from the GENERAL index, not a list position. An index outside 1 to
// NOOFSETS returns before the update starts and leaves the file as it is.
void TProgramOption::ErasePdfOptionSet(int index)
{
    IniFile ini(PdfOptionSetFile());
    const int count = ini.ReadInteger(kGeneral, QStringLiteral("NOOFSETS"), 0);
    if (index < 1 || index > count)
        return;
    UpdateScope update(ini);
    const QString name = ini.ReadString(kGeneral, QString::number(index), QString());
    // An empty name has no section to erase. A set named GENERAL, in any case, must not have its
    // section erased, as that would take the index with it while it is being renumbered; such an
    // entry only leaves the list.
    if (!name.isEmpty() && name.compare(kGeneral, Qt::CaseInsensitive) != 0)
        ini.EraseSection(name);
    // Closes the gap by moving later names down one place, in ascending order so that each is read
    // before it is overwritten. With 4 sets and index 2, names 3 and 4 move to 2 and 3. Key 4
    // stays in the file but lies beyond the new count of 3, and the next AddPdfOptionSetName
    // writes over it.
    for (int i = index; i < count; ++i)
        ini.WriteString(kGeneral, QString::number(i), ini.ReadString(kGeneral, QString::number(i + 1), QString()));
    ini.WriteInteger(kGeneral, QStringLiteral("NOOFSETS"), count - 1);
    update.Commit();
}

// ---------------------------------------------------------------------------

void TProgramOption::LoadDimensioningSection()
{
    const Reader r(*SettingsIni);
    const QString &d = kDimensioning;
    DimGraphObj = r.Bool(d, "GRAPHOBJ", true);
    DimTextFrameObj = r.Bool(d, "TEXTFRAMEOBJ", false);
    DimTextObj = false; // written, never read back
    DimPlateRadius = r.Bool(d, "PLATERADIUS", false);
    DimMaximizePrint = r.Bool(d, "MAXIMIZEPRINT", false);
    DimLinePos = r.Int(d, "LINEPOS", 300);
    DimObjLinePos = r.Int(d, "OBJLINEPOS", 300);
    DimArrowSize = r.Int(d, "ARROWSIZE", 200);
    // Stored as whole thousandths: the default of 1100 becomes 1100 / 1000 = 1.1, rounded to what
    // a 6-byte real can hold. The divisor has to match the one in SaveDimensioningSection.
    DimTWFactor = r.Scaled(d, "TWFACTOR", 1100, 1000.0);
    DimTHFactor = r.Scaled(d, "THFACTOR", 1200, 1000.0);
    DimBottomBorder = r.Int(d, "BOTTOMBORDER", 0);
    DimTextSize = r.Int(d, "TEXTSIZE", 200);
    DimTextSize2 = r.Int(d, "TEXTSIZE2", 100);
    DimTextSize3 = r.Int(d, "TEXTSIZE3", 100);
    // The byte fields keep only the low 8 bits, so a 257 in the file arrives as 1. No range check
    // follows.
    DimMode = r.Byte(d, "MODE", 1);
    DimPaperSize = r.Byte(d, "PAPERSIZE", 0);
    DimPaperOrientation = r.Byte(d, "PAPERORIENTATION", 0);
    DimScaleSize = r.Byte(d, "SCALESIZE", 0);
    DimFrameFileName = r.Str(d, "FRAMEFILENAME", QString());
    DimUseBackground = r.Bool(d, "USEBACKGROUND", false);
    DimUseLabelVal = r.Bool(d, "USELABELVAL", false);
    DimUseMaterialVal = r.Bool(d, "USEMATERIALVAL", false);
    DimUseDrawingFrame = r.Bool(d, "USEDRAWINGFRAME", false);
    DimUseDrawingMemoField = r.Bool(d, "USEDRAWINGMEMOFIELD", false);
}

// Writes the same keys as LoadDimensioningSection reads, plus TEXTOBJ. A key renamed on one side
// only would make the load fall back to its default.
void TProgramOption::SaveDimensioningSection()
{
    Writer w(*SettingsIni);
    const QString &d = kDimensioning;
    w.Bool(d, "GRAPHOBJ", DimGraphObj);
    w.Bool(d, "TEXTFRAMEOBJ", DimTextFrameObj);
    w.Bool(d, "TEXTOBJ", DimTextObj);
    w.Bool(d, "PLATERADIUS", DimPlateRadius);
    w.Bool(d, "MAXIMIZEPRINT", DimMaximizePrint);
    w.Int(d, "LINEPOS", DimLinePos);
    w.Int(d, "OBJLINEPOS", DimObjLinePos);
    w.Int(d, "ARROWSIZE", DimArrowSize);
    // Multiplies by 1000 and rounds to the nearest integer, so the small error of the 6-byte real
    // does not drift: about 1.1 goes back as 1100, where cutting off the fraction could give 1099.
    w.Scaled(d, "TWFACTOR", DimTWFactor, 1000.0);
    w.Scaled(d, "THFACTOR", DimTHFactor, 1000.0);
    w.Int(d, "BOTTOMBORDER", DimBottomBorder);
    w.Int(d, "TEXTSIZE", DimTextSize);
    w.Int(d, "TEXTSIZE2", DimTextSize2);
    w.Int(d, "TEXTSIZE3", DimTextSize3);
    w.Int(d, "MODE", DimMode);
    w.Int(d, "PAPERSIZE", DimPaperSize);
    w.Int(d, "PAPERORIENTATION", DimPaperOrientation);
    w.Int(d, "SCALESIZE", DimScaleSize);
    w.Str(d, "FRAMEFILENAME", DimFrameFileName);
    w.Bool(d, "USEBACKGROUND", DimUseBackground);
    w.Bool(d, "USELABELVAL", DimUseLabelVal);
    w.Bool(d, "USEMATERIALVAL", DimUseMaterialVal);
    w.Bool(d, "USEDRAWINGFRAME", DimUseDrawingFrame);
    w.Bool(d, "USEDRAWINGMEMOFIELD", DimUseDrawingMemoField);
}

} // namespace lx
