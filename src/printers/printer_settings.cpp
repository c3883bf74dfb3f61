/*
 * Converts a queue's settings to a tagged binary blob and back, and carries them between a job's
 * printer block, a QPrinter and a per-user INI file. When capturing, the stored per-user entry or
 * the QPrinter yields a TPrinterSettings, which is encoded into the block. When printing,
 * SelectJobPrinter selects the queue, decodes the block, lets the label size override the page,
 * stores the result back and sets up the QPrinter. The current job, the program options and the
 * last check result are shared state. Where the options are null, the steps that depend on them
 * are left out.
 */
#include "printers/printer_settings.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/program_state.h"
#include "output/output_device.h"
#include "platform/notifier.h"
#include "platform/printer_service.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

namespace lx {

namespace {

constexpr char Magic[4] = {'L', 'X', 'P', 'S'};
constexpr std::uint16_t Version = 1;
// These numbers are stored inside the blobs that jobs keep, so an existing one must not be changed
// or reused. A new field can take a new number under the same Version, because the decoder steps
// over tags it does not know. Raising Version makes the decoder refuse every blob written before.
enum Tag : std::uint16_t { TagQueue = 1, TagPage = 2, TagOrientation = 3, TagResolution = 4, TagOption = 5 };

// Where Qt's CUPS engine keeps the options of the next job (name, value, ...).
const auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Device mode offsets (wide form).
constexpr int DeviceNameChars = 32;
constexpr int SpecVersionOffset = 64, SizeOffset = 68, DriverExtraOffset = 70, FieldsOffset = 72;
constexpr int OrientationOffset = 76, PaperSizeOffset = 78, PaperLengthOffset = 80, PaperWidthOffset = 82;
constexpr int PrintQualityOffset = 90, YResolutionOffset = 96;
// Bits of the word at FieldsOffset, telling which public members of the block hold a value.
// StorePrinterSettings sets a bit only together with its member, so a size or resolution that is
// left out is not read as a real zero.
constexpr std::uint32_t DmOrientation = 0x1, DmPaperSize = 0x2, DmPaperLength = 0x4, DmPaperWidth = 0x8,
                        DmPrintQuality = 0x400, DmYResolution = 0x2000;

// Low byte first whatever the machine's own byte order, so a block can move between machines:
// 0x0401 is stored as 01 04.
void PutU16(QByteArray &b, std::uint16_t v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}

void PutU32(QByteArray &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// Does no bounds check: the caller must know that four bytes exist from at on. The cast through
// uint8_t matters where char is signed, since a byte such as 0xF0 would otherwise be sign-extended
// and fill the higher bits.
std::uint32_t GetU32(const QByteArray &b, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(std::uint8_t(b[at + i])) << (8 * i);
    return v;
}

std::uint16_t GetU16(const QByteArray &b, qsizetype at)
{
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}

// Overwrites in place and never grows the array, unlike PutU16; both bytes must already exist.
void SetU16(QByteArray &b, int at, std::uint16_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void SetU32(QByteArray &b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A field is a 6-byte header (16-bit tag, 32-bit length) followed by the data. The length counts
// the data only, and it is what lets the decoder step over a field without understanding it.
void PutField(QByteArray &b, Tag tag, const QByteArray &data)
{
    PutU16(b, tag);
    PutU32(b, std::uint32_t(data.size()));
    b.append(data);
}

// Description attributes of a queue, not options of a job.
bool IsQueueDescription(const QString &name)
{
    // Tested both when options are gathered and when they are applied, so such an attribute does
    // not reach a print job even if a stored blob contains it.
    return name.startsWith(QLatin1String("printer-")) || name.startsWith(QLatin1String("marker-"))
           || name.startsWith(QLatin1String("member-")) || name == QLatin1String("device-uri")
           || name == QLatin1String("auth-info-required") || name == QLatin1String("job-uuid");
}

// Options the QPrinter sets from its own page layout and copies.
bool IsPrinterOwnOption(const QString &name)
{
    // The comparison is case-sensitive, which is why both spellings of collate are needed.
    static const QStringList own = {QStringLiteral("media"),     QStringLiteral("PageSize"),
                                    QStringLiteral("PageRegion"), QStringLiteral("copies"),
                                    QStringLiteral("Collate"),   QStringLiteral("collate"),
                                    QStringLiteral("sides"),     QStringLiteral("landscape"),
                                    QStringLiteral("orientation-requested"), QStringLiteral("page-ranges")};
    return own.contains(name);
}

// Rounds to the nearest hundredth, so 101.6 mm gives 10160. The negated test also turns NaN into
// 0, the value for "none stored". The upper limit is checked before the cast because converting an
// out-of-range double to an integer is undefined.
std::int32_t Hundredths(double mm)
{
    const double v = std::nearbyint(mm * 100.0);
    if (!(v > 0))
        return 0;
    return v >= double(std::numeric_limits<std::int32_t>::max()) ? std::numeric_limits<std::int32_t>::max()
                                                                  : std::int32_t(v);
}

QString Clean(QString name)
{
    name.remove(QLatin1Char(' '));
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    return name;
}

QString PerUserSettingsKey() { return QStringLiteral("DevModePerUser"); }

// A missing entry and one that fails to decode both give nullopt, so the caller falls back to the
// printer itself in either case.
std::optional<TPrinterSettings> ReadPerUserSettings(const QString &group)
{
    QSettings s(PrinterSettingsFile(), QSettings::IniFormat);
    const QByteArray blob = QByteArray::fromBase64(s.value(group + QLatin1Char('/') + PerUserSettingsKey()).toByteArray());
    return blob.isEmpty() ? std::nullopt : DecodePrinterSettings(blob);
}

// A blob larger than the block's slot is dropped without a message, and an entry stored earlier
// stays. What is read back from here therefore has to fit the slot as well.
void WritePerUserSettings(const QString &group, const TPrinterSettings &settings)
{
    const QByteArray blob = EncodePrinterSettings(settings);
    if (blob.size() > PrinterSettingsSlotSize)
        return;
    QSettings s(PrinterSettingsFile(), QSettings::IniFormat);
    s.setValue(group + QLatin1Char('/') + PerUserSettingsKey(), QString::fromLatin1(blob.toBase64()));
}

// Asks the print service for the make and model, so callers first check that they need the group
// at all.
QString GroupOf(const QString &name)
{
    return CabKeyName(CurrentPrinterService().MakeAndModel(name), name);
}

// The first stock item stands for the whole group: without a key or subgroup there, cab settings
// are neither read into a job nor written from one.
bool CabSettingsExist(const QString &group)
{
    QSettings s(PrinterSettingsFile(), QSettings::IniFormat);
    s.beginGroup(group + QStringLiteral("/Stocks/StockItem000"));
    return !s.childKeys().isEmpty() || !s.childGroups().isEmpty();
}

} // namespace

// ---- blob ----

QByteArray EncodePrinterSettings(const TPrinterSettings &settings)
{
    // Magic and version take 6 bytes, then come the fields. With an empty queue name and no
    // options the blob is 47 bytes: 6, plus 6 for the queue, 14 for the page, 7 for the
    // orientation and 14 for the resolution.
    QByteArray b(Magic, 4);
    PutU16(b, Version);
    PutField(b, TagQueue, settings.Queue.toUtf8());
    QByteArray page;
    PutU32(page, std::uint32_t(settings.PageWidth));
    PutU32(page, std::uint32_t(settings.PageLength));
    PutField(b, TagPage, page);
    PutField(b, TagOrientation, QByteArray(1, char(settings.Orientation)));
    QByteArray dpi;
    PutU32(dpi, std::uint32_t(settings.DpiX));
    PutU32(dpi, std::uint32_t(settings.DpiY));
    PutField(b, TagResolution, dpi);
    for (const auto &[name, value] : settings.Options) {
        const QByteArray n = name.toUtf8();
        QByteArray option;
        // Only the name needs a length of its own; the value runs to the end of the field. The
        // pair "copies" and "2" takes 2 + 6 + 1 = 9 data bytes, 15 with the field header. The name
        // is cut at the same limit as its length, so the two agree.
        PutU16(option, std::uint16_t(std::min<qsizetype>(n.size(), 0xFFFF)));
        option.append(n.left(0xFFFF)).append(value.toUtf8());
        PutField(b, TagOption, option);
    }
    return b;
}

std::optional<TPrinterSettings> DecodePrinterSettings(const QByteArray &blob)
{
    if (blob.size() < 6 || !blob.startsWith(QByteArray(Magic, 4)) || GetU16(blob, 4) != Version)
        return std::nullopt;
    // Fields that do not occur keep the struct's defaults. If a tag occurs twice the later one
    // wins, except that options add up.
    TPrinterSettings s;
    qsizetype at = 6;
    while (at < blob.size()) {
        // A remainder too short for a field header means a cut-off blob. The check also keeps the
        // two header reads inside the array.
        if (blob.size() - at < 6)
            return std::nullopt;
        const std::uint16_t tag = GetU16(blob, at);
        const std::uint32_t length = GetU32(blob, at + 2);
        at += 6;
        // Compared with what is left rather than by adding length to the position, so a huge
        // damaged length cannot overflow.
        if (length > std::uint32_t(blob.size() - at))
            return std::nullopt;
        const QByteArray data = blob.mid(at, qsizetype(length));
        at += qsizetype(length);
        switch (tag) {
        case TagQueue:
            s.Queue = QString::fromUtf8(data);
            break;
        case TagPage:
            if (data.size() != 8)
                return std::nullopt;
            s.PageWidth = std::int32_t(GetU32(data, 0));
            s.PageLength = std::int32_t(GetU32(data, 4));
            // A stored value above 0x7FFFFFFF turns negative in the conversion and is refused
            // here; the resolution is handled the same way.
            if (s.PageWidth < 0 || s.PageLength < 0)
                return std::nullopt;
            break;
        case TagOrientation:
            if (data.size() != 1 || std::uint8_t(data[0]) > 1)
                return std::nullopt;
            s.Orientation = std::uint8_t(data[0]);
            break;
        case TagResolution:
            if (data.size() != 8)
                return std::nullopt;
            s.DpiX = std::int32_t(GetU32(data, 0));
            s.DpiY = std::int32_t(GetU32(data, 4));
            if (s.DpiX < 0 || s.DpiY < 0)
                return std::nullopt;
            break;
        case TagOption: {
            if (data.size() < 2)
                return std::nullopt;
            const std::uint16_t n = GetU16(data, 0);
            // A name is required but the value may be empty: when n equals the data size minus 2,
            // the second part is an empty string.
            if (n == 0 || n > data.size() - 2)
                return std::nullopt;
            s.Options.append({QString::fromUtf8(data.mid(2, n)), QString::fromUtf8(data.mid(2 + n))});
            break;
        }
        default:
            break; // a field of a later version
        }
    }
    return s;
}

// ---- printer block ----

QString PrinterChoiceDeviceName(const QByteArray &choice)
{
    QString name;
    // The bound on 2 * i + 1 lets blocks of any length through: 5 bytes give at most two
    // characters. A name filling all 32 places has no NUL behind it, and the count ends the loop.
    for (int i = 0; i < DeviceNameChars && 2 * i + 1 < choice.size(); ++i) {
        const char16_t c = GetU16(choice, 2 * i);
        if (c == 0)
            break;
        name.append(QChar(c));
    }
    return name;
}

std::optional<TPrinterSettings> PrinterSettingsFromChoice(const QByteArray &choice)
{
    // Comes first because the fixed offsets read below lie inside the public part; the 6 is the
    // smallest blob, magic and version alone.
    if (choice.size() < PrinterSettingsSlotOffset + 6)
        return std::nullopt;
    const int extra = GetU16(choice, DriverExtraOffset);
    if (extra < 6 || GetU16(choice, SizeOffset) != PrinterSettingsSlotOffset
        || PrinterSettingsSlotOffset + extra > choice.size())
        return std::nullopt;
    // Only the recorded number of bytes is passed on, since the zero padding behind the blob would
    // otherwise be parsed as further fields. A device mode whose sizes happen to match is still
    // turned away by the magic check.
    return DecodePrinterSettings(choice.mid(PrinterSettingsSlotOffset, extra));
}

bool StorePrinterSettings(QByteArray &choice, const TPrinterSettings &settings)
{
    const QByteArray blob = EncodePrinterSettings(settings);
    // The slot's size field is 16-bit as well.
    if (blob.size() > PrinterSettingsSlotSize || blob.size() > 0xFFFF)
        return false;
    // Built in a fresh zeroed block and assigned to choice at the very end, so nothing of the
    // former block shows through and a refused blob changes nothing.
    QByteArray c(PrinterChoiceSize, '\0');
    const QString device = settings.Queue.left(DeviceNameChars);
    for (int i = 0; i < device.size(); ++i)
        SetU16(c, 2 * i, device.at(i).unicode());
    SetU16(c, SpecVersionOffset, 0x0401);
    SetU16(c, SizeOffset, PrinterSettingsSlotOffset);
    SetU16(c, DriverExtraOffset, std::uint16_t(blob.size()));
    std::uint32_t fields = DmOrientation;
    // The blob counts orientation from 0, the public field from 1: portrait is 1 and landscape 2.
    SetU16(c, OrientationOffset, settings.Orientation == 1 ? 2 : 1);
    // The public paper fields hold tenths of a millimetre in 16 bits; larger
    // pages are only in the blob.
    const std::int32_t w = settings.PageWidth / 10, l = settings.PageLength / 10;
    // The division drops the last digit: 10155 (101.55 mm) becomes 1015 tenths. The limit of 32767
    // tenths is 3276.7 mm. Unless both sides fit, neither is written and the paper bits stay
    // clear.
    if (w > 0 && l > 0 && w <= 32767 && l <= 32767) {
        fields |= DmPaperSize | DmPaperLength | DmPaperWidth;
        SetU16(c, PaperSizeOffset, 256);
        SetU16(c, PaperLengthOffset, std::uint16_t(l));
        SetU16(c, PaperWidthOffset, std::uint16_t(w));
    }
    if (settings.DpiX > 0 && settings.DpiX <= 32767 && settings.DpiY > 0 && settings.DpiY <= 32767) {
        fields |= DmPrintQuality | DmYResolution;
        SetU16(c, PrintQualityOffset, std::uint16_t(settings.DpiX));
        SetU16(c, YResolutionOffset, std::uint16_t(settings.DpiY));
    }
    SetU32(c, FieldsOffset, fields);
    c.replace(PrinterSettingsSlotOffset, blob.size(), blob);
    choice = c;
    return true;
}

// ---- QPrinter ----

QStringList PrinterJobOptions(const QPrinter &printer)
{
    QPrintEngine *engine = printer.printEngine();
    // A flat list with names at even and values at odd positions. It is empty when there is no
    // engine or the engine does not know the property.
    return engine ? engine->property(CupsOptionsKey).toStringList() : QStringList();
}

TPrinterSettings SettingsOfPrinter(const QString &name, const QPrinter &printer)
{
    TPrinterSettings s;
    s.Queue = name;
    const QPageLayout layout = printer.pageLayout();
    // QPageSize describes the sheet in portrait, so width and length are not swapped for
    // landscape; the orientation is kept separately.
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    s.PageWidth = Hundredths(size.width());
    s.PageLength = Hundredths(size.height());
    s.Orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    s.DpiX = s.DpiY = std::max(0, printer.resolution());
    for (const auto &option : CurrentPrinterService().QueueOptions(name)) {
        if (!IsQueueDescription(option.first))
            s.Options.append(option);
    }
    // Comes after the queue's options so that the printer's own replace them: a queue value of 10
    // and a dialog value of 20 leave one entry with 20. A name without a value at the end of the
    // list is ignored.
    const QStringList own = PrinterJobOptions(printer);
    for (qsizetype i = 0; i + 1 < own.size(); i += 2) {
        auto it = std::find_if(s.Options.begin(), s.Options.end(), [&](const auto &o) { return o.first == own.at(i); });
        if (it != s.Options.end())
            it->second = own.at(i + 1);
        else
            s.Options.append({own.at(i), own.at(i + 1)});
    }
    return s;
}

void ApplySettingsToPrinter(QPrinter &printer, const TPrinterSettings &settings)
{
    // QPrinter takes a single resolution, so the finer one is used: 203 x 300 gives 300. DpiX
    // alone decides whether it is set at all.
    if (settings.DpiX > 0)
        printer.setResolution(std::max(settings.DpiX, settings.DpiY));
    if (settings.PageWidth > 0 && settings.PageLength > 0) {
        // ExactMatch keeps a label size from being taken for a similar standard format.
        const QPageSize size(QSizeF(settings.PageWidth / 100.0, settings.PageLength / 100.0), QPageSize::Millimeter,
                             QString(), QPageSize::ExactMatch);
        printer.setPageLayout(QPageLayout(size, settings.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                                          QMarginsF(0, 0, 0, 0)));
    }
    // The rest hands options to the CUPS engine, which serves native output only; for PDF the page
    // and resolution above are all that applies.
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return;
    QStringList options;
    for (const auto &[name, value] : settings.Options) {
        if (name.isEmpty() || IsQueueDescription(name) || IsPrinterOwnOption(name))
            continue;
        options << name << value;
    }
    // Replaces the engine's whole list, even with an empty one, so options set there earlier do
    // not remain.
    if (QPrintEngine *engine = printer.printEngine())
        engine->setProperty(CupsOptionsKey, options);
}

// ---- capture and apply ----

CaptureResult CapturePrinterSettings(const QString &name, QByteArray &choice, QStringList &driverSettings,
                                     const QPrinter *printer)
{
    if (name.isEmpty() || !CurrentPrinterService().PrinterNames().contains(name)) {
        choice = QByteArray(PrinterChoiceSize, '\0');
        return CaptureResult::NoPrinter;
    }
    const QString group = GroupOf(name);
    std::optional<TPrinterSettings> settings;
    // For these queues the stored per-user settings come before the printer, even if one was
    // passed in; the printer is asked only when nothing usable is stored.
    if (IsLSOfficePrinter(name))
        settings = ReadPerUserSettings(group);
    if (!settings) {
        if (printer) {
            settings = SettingsOfPrinter(name, *printer);
        } else {
            QPrinter queue(QPrinter::HighResolution);
            if (!SelectPrinter(queue, name)) {
                choice = QByteArray(PrinterChoiceSize, '\0');
                return CaptureResult::NoPrinter;
            }
            settings = SettingsOfPrinter(name, queue);
        }
    }
    // SelectJobPrinter uses the stored settings only if this name equals the queue exactly. A
    // per-user entry can carry another name, because group names lose their blanks: "Label 1" and
    // "Label1" of the same model share one group.
    settings->Queue = name;
    QByteArray captured = choice;
    if (!StorePrinterSettings(captured, *settings)) {
        ShowError(LanguagePropertyDialog().GetText(97100));
        return CaptureResult::TooLarge;
    }
    choice = captured;
    // Cleared on every successful capture, so lines from a formerly chosen printer do not stay
    // with the new one.
    driverSettings.clear();
    if (ProgramOptions && ProgramOptions->UseCABDriverGen2 && CabSettingsExist(group))
        driverSettings = ReadCabSettings(group);
    return CaptureResult::Done;
}

void ApplyJobPrinterSettings(const QString &name, TPrinterSettings &settings, std::int32_t width,
                             std::uint8_t layoutKind, const QStringList &driverSettings, std::int32_t length)
{
    if (!ProgramOptions || !ProgramOptions->SetPaperSize)
        return;
    // The swap turns the label itself, hence the orientation is set to portrait below. A 10000 x
    // 5000 label of kind 3 becomes a 5000 x 10000 portrait page; keeping landscape as well would
    // turn it twice.
    if (layoutKind == 3 || layoutKind == 5)
        std::swap(width, length);
    // Negative sizes become 0, "none stored", and ApplySettingsToPrinter then leaves the printer's
    // page alone.
    settings.PageWidth = std::max<std::int32_t>(0, width);
    settings.PageLength = std::max<std::int32_t>(0, length);
    settings.Orientation = 0;
    const bool lsOffice = IsLSOfficePrinter(name);
    const bool cab = ProgramOptions->UseCABDriverGen2 && !driverSettings.isEmpty();
    if (!lsOffice && !cab)
        return; // naming the group asks the print system
    const QString group = GroupOf(name);
    if (lsOffice)
        WritePerUserSettings(group, settings);
    // Updates a group that already exists but does not create one. Width and length are passed on
    // already swapped.
    if (cab && CabSettingsExist(group))
        WriteCabSettings(group, driverSettings, width, length);
}

// Returns a reference to one static value, so callers can read or reset it; each SelectJobPrinter
// call overwrites it.
int &PrinterCheckResult()
{
    static int result = 0;
    return result;
}

bool SelectJobPrinter(QPrinter &printer, bool showMessage, const QString &name, const QString &pdfFile, bool *applied)
{
    if (applied)
        *applied = false;
    TBMJob *job = CurrentJob.get();
    // An empty name without a current job stays empty and ends as "not installed" below.
    const QString queue = name.isEmpty() && job ? job->PrinterName : name;
    PrinterCheckResult() = 0;
    if (queue.isEmpty() || !SelectPrinter(printer, queue, pdfFile)) {
        PrinterCheckResult() = 1;
        if (showMessage)
            ShowError(LanguagePropertyDialog().GetText(97000));
        return false;
    }
    if (!job)
        return true;
    std::optional<TPrinterSettings> settings = PrinterSettingsFromChoice(job->PrinterChoice);
    // Settings of another queue (the control printer) and old Windows device
    // modes stay as they are.
    if (!settings || settings->Queue != queue)
        return true;
    const TPrinterLayout &l = job->PrinterLayout;
    const bool multi = MultiMatrixSwitch(l);
    // With multi-matrix on, the size of the whole matrix counts instead of the single label's.
    // This must run before the store and the apply below, so that the job and the printer get the
    // same page.
    ApplyJobPrinterSettings(queue, *settings, multi ? l.MultiMatrixWidth : l.MaterialWidth, l.Orientation,
                            job->PrinterDriverSettings, multi ? l.MultiMatrixLength : l.MaterialLength);
    StorePrinterSettings(job->PrinterChoice, *settings);
    ApplySettingsToPrinter(printer, *settings);
    if (applied)
        *applied = settings->PageWidth > 0 && settings->PageLength > 0;
    return true;
}

bool IsLSOfficePrinter(const QString &name)
{
    if (!ProgramOptions || name.isEmpty())
        return false;
    return ProgramOptions->LSOfficePrinters.contains(name, Qt::CaseInsensitive);
}

// ---- per-user driver settings ----

QString PrinterSettingsFile()
{
    return QDir(UserConfigDir()).filePath(QStringLiteral("PrinterDriverSettings.ini"));
}

QString CabKeyName(const QString &makeAndModel, const QString &queue)
{
    const QString driver = Clean(makeAndModel);
    const QString printer = Clean(queue);
    // Cleaning removes every slash, so the one added here is the only group separator. "Model
    // X/300" with queue "Label 1" gives "ModelX300/Label1"; an empty part becomes "-", which keeps
    // the two levels apart.
    return (driver.isEmpty() ? QStringLiteral("-") : driver) + QLatin1Char('/') + (printer.isEmpty() ? QStringLiteral("-") : printer);
}

namespace {

// QSettings itself uses "/" to separate groups, so a part containing one would end up on a deeper
// level than its name says.
bool BreaksSettings(const QString &part)
{
    for (const QChar c : part) {
        if (c.unicode() < 0x20 || c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('[')
            || c == QLatin1Char(']') || c == QLatin1Char('=') || c == QLatin1Char('"') || c == QLatin1Char(';')
            || c == QLatin1Char('#'))
            return true;
    }
    return false;
}

} // namespace

bool IsSafeDriverSubkey(const QString &subkey)
{
    if (subkey.isEmpty() || subkey.startsWith(QLatin1Char('\\')))
        return false;
    for (const QString &part : subkey.split(QLatin1Char('\\'))) {
        // An empty part comes from a doubled or trailing backslash, as in "Options\\T" or
        // "Options\". Blanks at either end of a part are refused too.
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.trimmed() != part
            || BreaksSettings(part))
            return false;
    }
    return true;
}

bool IsSafeDriverValueName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('\\')) && name.trimmed() == name && !BreaksSettings(name);
}

QStringList ReadCabSettings(const QString &group)
{
    QSettings s(PrinterSettingsFile(), QSettings::IniFormat);
    QStringList lines;
    const auto addKey = [&](const QString &subkey) {
        lines << QStringLiteral("KEY#") + subkey + QLatin1Char('#');
        s.beginGroup(group + QLatin1Char('/') + QString(subkey).replace(QLatin1Char('\\'), QLatin1Char('/')));
        for (const QString &key : s.childKeys()) {
            const QVariant v = s.value(key);
            bool isInt = false;
            const QString text = v.toString();
            const qlonglong n = text.toLongLong(&isInt);
            // A value counts as INT only if its text survives the round trip and fits 32 bits: "7"
            // does, while "007" would come back as "7" and stays STR, keeping its zeros.
            if (isInt && QString::number(n) == text && n >= std::numeric_limits<std::int32_t>::min()
                && n <= std::numeric_limits<std::int32_t>::max())
                lines << QStringLiteral("INT#") + key + QLatin1Char('#') + text;
            else
                lines << QStringLiteral("STR#") + key + QLatin1Char('#') + text;
        }
        s.endGroup();
    };
    addKey(QStringLiteral("Stocks\\StockItem000"));
    s.beginGroup(group + QStringLiteral("/Options"));
    const QStringList options = s.childGroups();
    // The names are collected first because beginGroup nests: addKey opens its group from the top,
    // so the Options group has to be closed before it is called.
    std::vector<std::pair<QString, QStringList>> nested;
    for (const QString &o : options) {
        s.beginGroup(o);
        nested.emplace_back(o, s.childGroups());
        s.endGroup();
    }
    s.endGroup();
    for (const auto &[o, children] : nested) {
        for (const QString &t : children)
            addKey(QStringLiteral("Options\\") + o + QLatin1Char('\\') + t);
    }
    // A key without values adds nothing: drop KEY# lines with nothing behind them.
    QStringList kept;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1String("KEY#")) && (i + 1 == lines.size() || lines.at(i + 1).startsWith(QLatin1String("KEY#"))))
            continue;
        kept << lines.at(i);
    }
    return kept;
}

void WriteCabSettings(const QString &group, const QStringList &lines, std::int32_t width, std::int32_t length)
{
    QSettings s(PrinterSettingsFile(), QSettings::IniFormat);
    QString open; // the group of the open subkey; empty: none
    bool any = false;
    for (const QString &line : lines) {
        const qsizetype first = line.indexOf(QLatin1Char('#'));
        if (first < 0)
            continue;
        const QString kind = line.left(first);
        const QString rest = line.mid(first + 1);
        if (kind == QLatin1String("KEY")) {
            QString subkey = rest;
            // The closing "#" is optional, so "KEY#Stocks\StockItem000" opens the same group as
            // the form ReadCabSettings writes.
            if (subkey.endsWith(QLatin1Char('#')))
                subkey.chop(1);
            open = IsSafeDriverSubkey(subkey) ? group + QLatin1Char('/') + subkey.replace(QLatin1Char('\\'), QLatin1Char('/'))
                                              : QString();
            continue;
        }
        if (open.isEmpty())
            continue;
        // Only the first "#" after the name separates, so a value may contain more: "STR#Text#a#b"
        // stores "a#b" under Text.
        const qsizetype second = rest.indexOf(QLatin1Char('#'));
        if (second < 0)
            continue;
        const QString name = rest.left(second);
        QString value = rest.mid(second + 1);
        if (!IsSafeDriverValueName(name))
            continue;
        // Tested before the kind, so the job's size wins over the line's value. The product is
        // formed in 64 bits because ten times a large 32-bit size would overflow: a width of 10000
        // (100 mm) is stored as 100000.
        if (name == QLatin1String("PaperWidth"))
            value = QString::number(qint64(width) * 10);
        else if (name == QLatin1String("PaperLength"))
            value = QString::number(qint64(length) * 10);
        else if (kind == QLatin1String("INT")) {
            bool ok = false;
            value.toInt(&ok);
            if (!ok)
                continue;
        } else if (kind != QLatin1String("STR"))
            continue;
        s.setValue(open + QLatin1Char('/') + name, value);
        any = true;
    }
    if (any)
        s.sync();
}

} // namespace lx
