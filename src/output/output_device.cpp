/*
 * Keeps the job's layout record in step with its output device and works out how plates fit on the
 * material. UpdateJobOutputArea writes the area and minimum margins, through ReadPrinterPageLayout
 * for printers, and CheckPlateFitsMaterial later compares the borders with those margins, so its
 * answer is only as current as the last update. Both plate counts share one axis calculation and
 * one test for turned layouts. The LS value is found separately, through two settings files in the
 * program's Material folder.
 */
#include "output/output_device.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "i18n/language_text_store.h"
#include "model/bm_job.h"
#include "model/bm_object.h"
#include "model/program_state.h"
#include "output/output_state.h"
#include "platform/ini_file.h"
#include "platform/printer_service.h"
#include "platform/real6.h"
#include "settings/program_option.h"
#include "settings/program_paths.h"

namespace lx {

// ---- named members of the layout record ----

std::int32_t PrinterMinMargin(const TPrinterLayout &layout, LayoutSide side)
{
    // The enum's value is the index, so the order Left, Top, Right, Bottom is part of the record's
    // layout and must not change.
    return layout.Values12To15[std::size_t(side)];
}

void SetPrinterMinMargin(TPrinterLayout &layout, LayoutSide side, std::int32_t value)
{
    layout.Values12To15[std::size_t(side)] = value;
}

bool MultiMatrixSwitch(const TPrinterLayout &layout) { return layout.CopyMode != 0; }
void SetMultiMatrixSwitch(TPrinterLayout &layout, bool on) { layout.CopyMode = on ? 1 : 0; }
bool AutoGridSwitch(const TPrinterLayout &layout) { return layout.CopyModeByte2 != 0; }
void SetAutoGridSwitch(TPrinterLayout &layout, bool on) { layout.CopyModeByte2 = on ? 1 : 0; }
std::int32_t OutputAreaWidth(const TPrinterLayout &layout) { return layout.Values21To32[0]; }
std::int32_t OutputAreaHeight(const TPrinterLayout &layout) { return layout.Values21To32[1]; }

void SetOutputArea(TPrinterLayout &layout, std::int32_t width, std::int32_t height)
{
    layout.Values21To32[0] = width;
    layout.Values21To32[1] = height;
}

namespace {

// The four reals sit packed, six bytes each, in members 23..28.
constexpr std::size_t RealBase = 2;

// Writes each 32-bit member lowest byte first, whatever the machine's own byte order: 0x44332211
// becomes 11, 22, 33, 44. The six members give exactly the 24 bytes of the four reals.
void RealBytes(const TPrinterLayout &layout, std::uint8_t out[24])
{
    for (std::size_t k = 0; k < 6; ++k) {
        const std::uint32_t v = std::uint32_t(layout.Values21To32[RealBase + k]);
        for (int b = 0; b < 4; ++b)
            out[k * 4 + b] = std::uint8_t(v >> (8 * b));
    }
}

// The exact reverse of RealBytes; it rewrites all six members, so the caller must pass the
// complete 24 bytes.
void StoreRealBytes(TPrinterLayout &layout, const std::uint8_t in[24])
{
    for (std::size_t k = 0; k < 6; ++k) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b)
            v |= std::uint32_t(in[k * 4 + b]) << (8 * b);
        layout.Values21To32[RealBase + k] = std::int32_t(v);
    }
}

} // namespace

double LayoutRealValue(const TPrinterLayout &layout, LayoutReal which)
{
    std::uint8_t bytes[24];
    RealBytes(layout, bytes);
    Real6Bytes r{};
    // A real does not line up with the members: PageLength takes bytes 6 to 11, which is the upper
    // half of member 24 and all of member 25.
    std::memcpy(r.data(), bytes + 6 * int(which), 6);
    return DecodeReal6(r);
}

void SetLayoutRealValue(TPrinterLayout &layout, LayoutReal which, double value)
{
    std::uint8_t bytes[24];
    // The old bytes are read first because neighbouring reals share a member; writing one real
    // alone would destroy half of the one beside it.
    RealBytes(layout, bytes);
    const Real6Bytes r = EncodeReal6(value);
    std::memcpy(bytes + 6 * int(which), r.data(), 6);
    StoreRealBytes(layout, bytes);
}

// ---- device ----

QString GetOutputDeviceName(const TBMJob &job) { return GetOutputDeviceName(job, LanguagePropertyDialog()); }

// Without program options, the engraving and laser modes give an empty name. The remaining modes
// do not need the options.
QString GetOutputDeviceName(const TBMJob &job, const TLanguagePropertyDialog &texts)
{
    const TProgramOption *o = ProgramOptions;
    switch (job.OutputMode) {
    case OutputMode::Engraving:
        if (!o)
            return {};
        // The machine name is read with a leading tab.
        return o->MachineManufactor.trimmed() + QLatin1Char(' ') + o->MachineName.trimmed();
    case OutputMode::Laser:
        return o ? o->LaserModelName : QString();
    case OutputMode::Printers:
        return job.PrinterName;
    case OutputMode::PrinterScript:
        return texts.GetText(31505);
    case OutputMode::Marker:
        return texts.GetText(96501);
    case OutputMode::Pdf:
        return texts.GetText(20701);
    default:
        return texts.GetText(96502);
    }
}

bool ReadPrinterPageLayout(TBMJob &job)
{
    const std::optional<TPrinterPageInfo> info = CurrentPrinterService().PageInfo(job.PrinterName);
    // Leaves before the first write, so the layout is either filled completely or not touched.
    if (!info)
        return false;
    // A resolution reported as 0 counts as 1, which keeps the divisions below defined; the 1 is
    // also what gets stored as the resolution.
    const double dpiX = info->DpiX == 0 ? 1.0 : info->DpiX;
    const double dpiY = info->DpiY == 0 ? 1.0 : info->DpiY;
    // Device units to tenths of a millimetre.
    const double pageW = info->PageWidth / dpiX * 254.0;
    // For example, 3507 units at 300 dpi are 3507 / 300 x 254 = 2969.26, stored as 2969 in the
    // output area.
    const double pageH = info->PageHeight / dpiY * 254.0;
    const double printW = info->PrintableWidth / dpiX * 254.0;
    const double printH = info->PrintableHeight / dpiY * 254.0;
    const double offX = info->OffsetLeft / dpiX * 254.0;
    const double offY = info->OffsetTop / dpiY * 254.0;
    TPrinterLayout &l = job.PrinterLayout;
    SetOutputArea(l, std::int32_t(std::nearbyint(pageW)), std::int32_t(std::nearbyint(pageH)));
    SetPrinterMinMargin(l, LayoutSide::Left, std::int32_t(std::nearbyint(offX)));
    SetPrinterMinMargin(l, LayoutSide::Top, std::int32_t(std::nearbyint(offY)));
    // Right and bottom are what remains of the page after the printable part and the offset: 2100
    // - 2016 - 42 leaves 42. The unrounded sizes are used, so the rounding happens once, at the
    // end.
    SetPrinterMinMargin(l, LayoutSide::Right, std::int32_t(std::nearbyint(pageW - printW - offX)));
    SetPrinterMinMargin(l, LayoutSide::Bottom, std::int32_t(std::nearbyint(pageH - printH - offY)));
    // The sizes are kept here with their fractions, beside the whole numbers in the output area.
    SetLayoutRealValue(l, LayoutReal::PageWidth, pageW);
    SetLayoutRealValue(l, LayoutReal::PageLength, pageH);
    SetLayoutRealValue(l, LayoutReal::ResolutionX, dpiX);
    SetLayoutRealValue(l, LayoutReal::ResolutionY, dpiY);
    return true;
}

void UpdateJobOutputArea(TBMJob &job)
{
    TPrinterLayout &l = job.PrinterLayout;
    auto zeroMargins = [&l] {
        for (int s = 0; s < 4; ++s)
            SetPrinterMinMargin(l, LayoutSide(s), 0);
    };
    switch (job.OutputMode) {
    case OutputMode::Engraving: {
        const TProgramOption *o = ProgramOptions;
        const std::int32_t w = o ? o->MaxWorkingWidth : 0;
        const std::int32_t h = o ? o->MaxWorkingHeight : 0;
        // Without program options the area becomes 0 by 0. Otherwise the working size is divided
        // by 10 and rounded.
        SetOutputArea(l, std::int32_t(std::nearbyint(w / 10.0)), std::int32_t(std::nearbyint(h / 10.0)));
        zeroMargins();
        break;
    }
    case OutputMode::Laser:
        SetOutputArea(l, 400, 350);
        zeroMargins();
        break;
    case OutputMode::Printers:
        // The result is not looked at: for an unknown printer, the area and margins set earlier
        // stay in force.
        ReadPrinterPageLayout(job);
        break;
    case OutputMode::Marker:
    case OutputMode::Pdf:
        // Only the margins are cleared; the output area keeps what an earlier mode wrote there.
        zeroMargins();
        break;
    default:
        break;
    }
}

// ---- fit ----

namespace {

// Takes 64-bit values so that the products below do not overflow for large 32-bit sizes. With 1000
// available, plates of 300 and a gap of 50, three fit, as 900 + 100 is exactly 1000; with a gap of
// 60 the sum is 1020 and two remain.
std::int32_t CountOnAxis(std::int64_t available, std::int64_t plate, std::int64_t gap)
{
    // An empty plate or no room: nothing fits (and nothing is divided).
    if (plate <= 0 || available <= 0)
        return 0;
    // The count without gaps is the starting point, and plates are taken off until the gaps
    // between them fit too.
    std::int64_t n = available / plate;
    while (n > 0 && n * plate + (n - 1) * gap > available)
        --n;
    return std::int32_t(n);
}

// Both counts ask this, so across and down always change axes together.
bool Turned(const TPrinterLayout &l) { return l.Orientation == 3 || l.Orientation == 5; }

} // namespace

std::int32_t CountPlatesAcross(const TBMJob &job)
{
    // One side is widened to 64 bits before the borders are subtracted, so the subtraction cannot
    // overflow.
    const TPrinterLayout &l = job.PrinterLayout;
    const TBMObject &plate = job.Plate();
    if (Turned(l))
        return CountOnAxis(std::int64_t(l.MaterialLength) - l.BorderTop - l.BorderBottom, plate.Height, l.RowDistance);
    return CountOnAxis(std::int64_t(l.MaterialWidth) - l.BorderLeft - l.BorderRight, plate.Width, l.ColDistance);
}

std::int32_t CountPlatesDown(const TBMJob &job)
{
    const TPrinterLayout &l = job.PrinterLayout;
    const TBMObject &plate = job.Plate();
    // The mirror image of CountPlatesAcross: each branch here is the other one's opposite branch.
    // A change to one function has to be made in both.
    if (Turned(l))
        return CountOnAxis(std::int64_t(l.MaterialWidth) - l.BorderLeft - l.BorderRight, plate.Width, l.ColDistance);
    return CountOnAxis(std::int64_t(l.MaterialLength) - l.BorderTop - l.BorderBottom, plate.Height, l.RowDistance);
}

bool CheckPlateFitsMaterial(const TBMJob &job, QStringList &messages)
{
    return CheckPlateFitsMaterial(job, messages, LanguagePropertyDialog());
}

bool CheckPlateFitsMaterial(const TBMJob &job, QStringList &messages, const TLanguagePropertyDialog &t)
{
    // Messages of an earlier check are dropped. The tests do not exclude one another, so one
    // layout can give several messages.
    messages.clear();
    const TPrinterLayout &l = job.PrinterLayout;
    if (CountPlatesAcross(job) == 0)
        messages << t.GetText(27711);
    if (CountPlatesDown(job) == 0)
        messages << t.GetText(27712);
    if (l.BorderLeft < PrinterMinMargin(l, LayoutSide::Left))
        messages << t.GetText(27713);
    if (l.BorderTop < PrinterMinMargin(l, LayoutSide::Top))
        messages << t.GetText(27714);
    const TBMObject &plate = job.Plate();
    // Compares the bare sizes, without borders: a plate of 1000 on a width of 1000 with borders of
    // 10 does not fit by count, yet passes this test.
    if (l.MaterialWidth < plate.Width || l.MaterialLength < plate.Height)
        messages << t.GetText(96500);
    return !messages.isEmpty();
}

void ResetLayoutToSinglePlate(TBMJob &job)
{
    TPrinterLayout &l = job.PrinterLayout;
    const TBMObject &plate = job.Plate();
    // With the material as large as the plate and no borders or gaps, both plate counts come to 1
    // for a plate with positive sides.
    l.MaterialWidth = l.MultiMatrixWidth = plate.Width;
    l.MaterialLength = l.MultiMatrixLength = plate.Height;
    l.MultiMatrixPos = l.MatrixPerPageX = l.MatrixPerPageY = 1;
    l.RowDistance = l.ColDistance = 0;
    l.BorderLeft = l.BorderTop = l.BorderRight = l.BorderBottom = 0;
    SetMultiMatrixSwitch(l, false);
    SetAutoGridSwitch(l, false);
    l.Orientation = 0;
    // Without program options the job keeps its present border correction.
    if (ProgramOptions) {
        l.UseCabBorder = ProgramOptions->UseCABBorderCorr ? 1 : 0;
        l.CabBorderXCorr = ProgramOptions->CABBorderXCorr;
    }
    const double unit = job.UnitFactor > 0 ? job.UnitFactor : 100.0;
    // The job's number format: "0.00", or "0.000" for inch.
    const qsizetype dot = LengthFormat.indexOf(QLatin1Char('.'));
    // Counts the characters after the point: "0.00" has four characters with the point at index 1,
    // which gives 2. A format without a point gives 0.
    const int decimals = dot < 0 ? 0 : int(LengthFormat.size() - dot - 1);
    // With a factor of 100 and two decimals, a width of 8560 is added as "85.60". Each call adds
    // another entry, even when the size is already listed.
    job.MatrixTextList3.append(QString::number(plate.Width / unit, 'f', decimals));
    job.MatrixTextList4.append(QString::number(plate.Height / unit, 'f', decimals));
}

namespace {

// A file of the program's Material folder, found without regard to case.
QString MaterialFile(const QString &name)
{
    // QDir compares name filters without regard to case unless told otherwise, so this also works
    // where file names are case-sensitive. An empty result stands for an absent folder as well as
    // an absent file.
    QDir dir(ProgramDir());
    const QStringList folders = dir.entryList({QStringLiteral("Material")}, QDir::Dirs | QDir::NoDotAndDotDot);
    if (folders.isEmpty())
        return {};
    QDir material(dir.filePath(folders.first()));
    const QStringList files = material.entryList({name}, QDir::Files);
    return files.isEmpty() ? QString() : material.filePath(files.first());
}

} // namespace

std::int32_t ReadMaterialColorLS(const TBMJob &job)
{
    // Two steps: section Material<type> of Material.INI names the material's own file, and section
    // Color<colour> of that file holds the LS entry.
    const QString index = MaterialFile(QStringLiteral("Material.INI"));
    if (index.isEmpty())
        return -1;
    // The default of one blank is trimmed away, so an absent entry ends as an empty name and gives
    // -1 below.
    const QString own = IniFile(index)
                            .ReadString(QStringLiteral("Material%1").arg(job.MaterialType), QStringLiteral("INI"),
                                        QStringLiteral(" "))
                            .trimmed();
    // The name comes from a settings file: a bare file name only.
    if (own.isEmpty() || own.contains(QLatin1Char('/')) || own.contains(QLatin1Char('\\')) || own.contains(QLatin1String("..")))
        return -1;
    const QString ownFile = MaterialFile(own);
    if (ownFile.isEmpty())
        return -1;
    const QString value =
        IniFile(ownFile).ReadString(QStringLiteral("Color%1").arg(job.MaterialColor), QStringLiteral("LS"), QString()).trimmed();
    if (value.isEmpty())
        return -1;
    bool ok = false;
    const int v = value.toInt(&ok);
    // A value that is present but unreadable throws instead of giving -1, so the caller can tell
    // it from a colour without a value.
    if (!ok)
        throw std::invalid_argument("LS value is no number: " + value.toStdString());
    return v;
}

void LoadMaterialColorLS(const TBMJob &job)
{
    // Without program options the files are not read at all. If the reading throws, the stored
    // value stays as it was.
    if (ProgramOptions)
        ProgramOptions->LightBarrierValue = ReadMaterialColorLS(job);
}

// ---- small tests ----

bool TextStartsWithAngleBracket(const TBMObject &object)
{
    if (object.Kind != ObjectKind::Character || !ProgramOptions || !ProgramOptions->ManKerning || object.Lines.isEmpty())
        return false;
    // Only the very first character of the first line counts; a blank before the bracket makes the
    // answer false.
    const QString &line = object.Lines.first();
    return line.startsWith(QLatin1Char('>')) || line.startsWith(QLatin1Char('<'));
}

bool IsFixedOrVariableText(const TBMObject &object)
{
    return object.Kind == ObjectKind::DataHeader && (object.TextFlags.Has(0) || object.TextFlags.Has(1));
}

} // namespace lx
