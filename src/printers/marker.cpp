/*
 * Fills a TMarker from the current settings or from two fixed-layout byte blocks, and derives
 * lengths, text-copy positions and printer command lists from its fields. CurrentMarkerSettings is
 * asked at each use, so command lists and minimum length follow the options in force at the call,
 * not those at loading. The length methods build on GetLabelLength, which depends on
 * ApplyBaseMode, BaseMode and PrintLabelMode, so these must be set before a length is asked for.
 * Each block's encoder and reader must walk the same byte positions in step.
 */
#include "printers/marker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "files/job_file.h"
#include "platform/byte_stream.h"
#include "settings/marker_settings.h"
#include "settings/program_option.h"

namespace lx {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

// Rounds under the current floating-point mode, by default with ties to even, so 2.5 gives 2.
// Values beyond 32 bits saturate, because casting them directly would be undefined.
std::int32_t RoundLong(long double v)
{
    const long double r = std::nearbyintl(v);
    // Written as a negated comparison so that NaN also lands here and never reaches the cast.
    if (!(r >= std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (r > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(r);
}

// Every line of a template, each line holding key replaced by line.
void AppendReplacing(QStringList &to, const QStringList &from, const char *key, const QString &line)
{
    for (const QString &l : from)
        to << (l.contains(QLatin1String(key)) ? line : l);
}

} // namespace

// The result refers to the live options when there are any, so later edits show through it and it
// must not be kept longer than the options object lives.
const TMarkerGen2 &CurrentMarkerSettings()
{
    static const TMarkerGen2 defaults = DefaultMarkerGen2();
    return ProgramOptions ? ProgramOptions->MarkerGen2 : defaults;
}

int MarkerDiameterSetNumber(std::int32_t diameter)
{
    // One set per whole millimetre: 250 gives set 2, while 99 divides to 0 and is raised to 1.
    return std::clamp(diameter / 100, 1, MarkerDiameterSetCount);
}

std::uint8_t ValidMarkerBaseMode(std::uint8_t mode)
{
    return mode > 2 ? 1 : mode;
}

TMarker &TMarker::LoadFromOptions()
{
    return LoadFromSettings(CurrentMarkerSettings());
}

// Rotation, pass mark and length padding are not taken from the settings but go back to fixed
// starting values, so whatever was set on the marker before is lost.
TMarker &TMarker::LoadFromSettings(const TMarkerGen2 &m)
{
    OffsetLabelX = m.OFFSETLABELX;
    OffsetLabelY = m.OFFSETLABELY;
    OffsetBaseX = m.OFFSETBASEX;
    OffsetBaseY = m.OFFSETBASEY;
    HeadSize = m.HEADSIZE;
    HeadDistanceY = m.DISTANCEYHEADS;
    HeadDistanceX = m.DISTANCEXHEADS;
    PrinterLengthCorrection = m.PRINTERLENGTHCOR;
    Rotate180 = m.ROTATE180;
    PrintLabelMode = m.PRINTLABELMODE;
    UseRolam = m.USEROLAM;
    SpendMode = m.SPENDMODE;
    SpendDelay = m.SPENDDELAY;
    PosLabel = m.POSLABEL;
    BaseMode = ValidMarkerBaseMode(m.PRINTERBASEMODE);
    DiameterControlMode = m.DIAMETERCONTROLMODE;
    Head1Color = m.HEAD1COLOR;
    Head2Color = m.HEAD2COLOR;
    Diameter = m.DIAMETER;
    CoverFactor = m.COVERLENGTHFACTOR;
    PrinterOffset = m.PRINTEROFFSET;
    ExtraCoverLength = m.EXTRACOVERLENGTH;
    UseTextListDiameter = m.USETLCOLASDIAMETER;
    DiameterColumn = m.TLCOLASDIAMETER;
    TextCopies = m.NOOFTEXCOPIES;
    RotateMarker = false;
    PassMarkWidth = 300;
    PassMarkXCenter = 1250;
    UsePassMark = false;
    LengthPadding = 0;
    return *this;
}

void TMarker::CopyCommandLists()
{
    const TMarkerGen2 &m = CurrentMarkerSettings();
    Step1Commands = m.LS1;
    Step2Commands = m.LS2;
    Step3Commands = m.LS3;
}

// Fills the templates with the feeds of the set belonging to Diameter, which must therefore be set
// first; CopyCommandLists takes the same templates unchanged.
void TMarker::BuildCommandLists()
{
    const TMarkerGen2 &m = CurrentMarkerSettings();
    const TMarkerDiameterSet &set = m.DiameterSets[std::size_t(MarkerDiameterSetNumber(Diameter) - 1)];
    Step1Commands = m.LS1;
    Step2Commands.clear();
    Step3Commands.clear();

    // A negative ADDSPENDOFFSET is ignored, not subtracted. An offset of 500 with an addition of
    // 20 gives 520, written with leading zeros as FCCL--r0000520-.
    const std::int32_t feed = set.SPENDOFFSET + (set.ADDSPENDOFFSET > 0 ? set.ADDSPENDOFFSET : 0);
    AppendReplacing(Step2Commands, m.LS2, "FCCL", QString::asprintf("FCCL--r%.7d-", feed));
    // Step 3 strings together up to three passes through a template: an extra return if the set
    // has one, the return that is always there, and a feed from LS2 if KORRSPENDPOS is positive.
    if (set.ADDRETURNOFFSET > 0)
        AppendReplacing(Step3Commands, m.LS3, "FCCGAA", QString::asprintf("FCCGAAr%.3d-----", set.ADDRETURNOFFSET));
    // Added in 64 bits against overflow, then cut to tenths: 1000 + 50 + 25 gives 107.
    const std::int64_t back = (std::int64_t(m.DISTANCEYHEADS) + m.PRINTERLENGTHCOR + m.CUTTERHARWARESIZE) / 10;
    AppendReplacing(Step3Commands, m.LS3, "FCCGAA", QString::asprintf("FCCGAAr%.3lld-----", (long long)back));
    if (set.KORRSPENDPOS > 0)
        AppendReplacing(Step3Commands, m.LS2, "FCCL", QString::asprintf("FCCL--r%.7d-", set.KORRSPENDPOS));
}

std::int32_t TMarker::GetLabelLength() const
{
    // Base mode 2 makes the base at least one turn around the cable. With Diameter 1000 the turn
    // is 3142, so a label of 2000 becomes 3142 and one of 5000 stays. In the other cases the bare
    // label length counts.
    if (ApplyBaseMode && !PrintLabelMode) {
        if (BaseMode == 1)
            return LabelLength;
        if (BaseMode == 2)
            return RoundLong(std::max<long double>(LabelLength, Pi * Diameter));
    }
    return LabelLength;
}

std::int32_t TMarker::GetWrapLength() const
{
    if (PrintLabelMode)
        return 0;
    // CoverFactor counts turns around the cable: 1.5 at Diameter 1000 gives 4712.
    return RoundLong((long double)CoverFactor * Diameter * Pi);
}

// More than a query: it also sets LengthPadding, so GetLengthPadding is only current after this
// call. A sum of 4000 under a minimum of 5000 returns 5000 and leaves a padding of 1000.
std::int32_t TMarker::GetTotalLength()
{
    const std::int64_t sum = PrintLabelMode
                                 ? std::int64_t(GetLabelLength()) + PrinterOffset + ExtraCoverLength
                                 : std::int64_t(GetWrapLength()) + ExtraCoverLength + GetLabelLength() + PrinterOffset;
    LengthPadding = 0;
    const std::int32_t minimum = CurrentMarkerSettings().MINMARKERLENGTH;
    if (minimum > sum) {
        LengthPadding = std::int32_t(minimum - sum);
        return minimum;
    }
    return std::int32_t(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                  std::numeric_limits<std::int32_t>::max()));
}

std::int32_t TMarker::GetRepeatCount() const
{
    return LabelLength != 0 ? GetLabelLength() / LabelLength : 0;
}

std::int32_t TMarker::GetRepeatGap()
{
    if (TextCopies < 2)
        return 0;
    const std::int64_t b = LabelLength;
    // The free space is shared out before, between and after the copies, hence one gap more than
    // copies. Two copies of 1000 on a base of 3142 leave 1142, so each gap is 380. Copies too long
    // for the base give a negative gap.
    const std::int64_t gap = (std::int64_t(GetLabelLength()) - std::int64_t(TextCopies) * b) / (TextCopies + 1);
    return std::int32_t(gap);
}

TMarkerRect TMarker::GetRepeatRect(int n)
{
    const std::int32_t b = LabelLength;
    const std::int32_t g = GetRepeatGap();
    TMarkerRect r;
    r.Left = 0;
    // n counts from 1 and each copy has a gap ahead of it: with a gap of 380 and a length of 1000,
    // copy 2 runs from 1760 to 2760.
    r.Top = n * g + (n - 1) * b;
    r.Right = LabelWidth;
    r.Bottom = r.Top + b;
    return r;
}

std::int32_t TMarker::GetDiameterFromLength() const
{
    std::int32_t a = RoundLong(GetLabelLength() / Pi);
    // Rounds up to the next full millimetre: a length of 3500 gives 1114, then 1200.
    if (a % 100 != 0)
        a = (a / 100) * 100 + 100;
    return std::clamp(a, 300, 3000);
}

QByteArray TMarker::EncodeBlock1() const
{
    ByteWriter w;
    w.u8(0);
    w.i32(LabelWidth);
    w.i32(LabelLength);
    w.i32(Reserved2);
    w.i32(Reserved3);
    w.i32(Reserved1);
    w.boolean(UseTextListDiameter);
    w.u8(0);
    w.u8(Reserved4);
    w.i32(TextCopies);
    return w.take();
}

QByteArray TMarker::WriteBlock1() const
{
    QByteArray now = EncodeBlock1();
    // Compares with the encoding made right after reading, not with the bytes read, so bytes the
    // encoder would write differently survive while the encoded fields are unchanged. Before any
    // read m_readAs1 is empty and the fresh encoding is used.
    return now == m_readAs1 ? m_readBlock1 : now;
}

void TMarker::ReadBlock1(const QByteArray &bytes)
{
    // A block that is too short is ignored whole, leaving the fields and the remembered bytes as
    // they were.
    if (bytes.size() < MarkerBlock1Bytes)
        return;
    ByteReader r(bytes);
    r.skip(1);
    LabelWidth = r.i32();
    LabelLength = r.i32();
    Reserved2 = r.i32();
    Reserved3 = r.i32();
    Reserved1 = r.i32();
    UseTextListDiameter = r.boolean();
    UseRolam = r.boolean();
    Reserved4 = r.u8();
    TextCopies = r.i32();
    m_readBlock1 = bytes.left(MarkerBlock1Bytes);
    m_readAs1 = EncodeBlock1();
}

QByteArray TMarker::EncodeBlock2() const
{
    ByteWriter w;
    w.i32(HeadSize);
    w.i32(HeadDistanceX);
    w.i32(HeadDistanceY);
    w.i32(OffsetLabelX);
    w.i32(OffsetLabelY);
    w.i32(OffsetBaseX);
    w.i32(OffsetBaseY);
    w.i32(PrinterLengthCorrection);
    w.u8(PosLabel);
    w.u8(BaseMode);
    w.boolean(UseRolam);
    w.i32(Head1Color);
    w.i32(Head2Color);
    w.boolean(Rotate180);
    w.boolean(PrintLabelMode);
    w.u8(DiameterControlMode);
    w.boolean(RotateMarker);
    w.boolean(ApplyBaseMode);
    w.i32(Diameter);
    w.i32(PrinterOffset);
    w.i32(ExtraCoverLength);
    w.real6(CoverFactor);
    w.u8(SpendMode);
    w.i32(SpendDelay);
    // The 71 value bytes are followed by 90 zeros. A field added above has to raise
    // MarkerBlock2ValueBytes too, or the block grows past its fixed size.
    w.zeros(MarkerBlock2Bytes - MarkerBlock2ValueBytes);
    return w.take();
}

QByteArray TMarker::WriteBlock2() const
{
    QByteArray now = EncodeBlock2();
    return now == m_readAs2 ? m_readBlock2 : now;
}

void TMarker::ReadBlock2(const QByteArray &bytes)
{
    if (bytes.size() < MarkerBlock2ValueBytes)
        return;
    ByteReader r(bytes);
    HeadSize = r.i32();
    HeadDistanceX = r.i32();
    HeadDistanceY = r.i32();
    OffsetLabelX = r.i32();
    OffsetLabelY = r.i32();
    OffsetBaseX = r.i32();
    OffsetBaseY = r.i32();
    PrinterLengthCorrection = r.i32();
    PosLabel = r.u8();
    BaseMode = ValidMarkerBaseMode(r.u8());
    UseRolam = r.boolean();
    Head1Color = r.i32();
    Head2Color = r.i32();
    Rotate180 = r.boolean();
    PrintLabelMode = r.boolean();
    DiameterControlMode = r.u8();
    RotateMarker = r.boolean();
    ApplyBaseMode = r.boolean();
    Diameter = r.i32();
    PrinterOffset = r.i32();
    ExtraCoverLength = r.i32();
    CoverFactor = r.real6();
    SpendMode = r.u8();
    SpendDelay = r.i32();
    // The machine is the one connected now, not the one the file was made for.
    const TMarkerGen2 &m = CurrentMarkerSettings();
    HeadSize = m.HEADSIZE;
    HeadDistanceX = m.DISTANCEXHEADS;
    HeadDistanceY = m.DISTANCEYHEADS;
    PrinterLengthCorrection = m.PRINTERLENGTHCOR;
    SpendDelay = m.SPENDDELAY;
    // A short block has its reserved bytes written as zeros.
    m_readBlock2 = bytes.left(MarkerBlock2Bytes);
    m_readBlock2.append(QByteArray(MarkerBlock2Bytes - m_readBlock2.size(), '\0'));
    // Encoded after the machine values were replaced, so that replacement alone does not count as
    // a change and an untouched marker still writes the file's own values.
    m_readAs2 = EncodeBlock2();
}

void InstallMarkerJobFileHooks(TMarker &marker)
{
    // The hooks hold a reference, so the marker must outlive them or RemoveMarkerJobFileHooks must
    // run first.
    JobFileHooks.MarkerBlock1 = [&marker](const TBMJob &) { return marker.WriteBlock1(); };
    JobFileHooks.ReadMarkerBlock1 = [&marker](const QByteArray &b) { marker.ReadBlock1(b); };
    JobFileHooks.MarkerBlock2 = [&marker] { return marker.WriteBlock2(); };
    JobFileHooks.ReadMarkerBlock2 = [&marker](const QByteArray &b) { marker.ReadBlock2(b); };
}

void RemoveMarkerJobFileHooks()
{
    JobFileHooks.MarkerBlock1 = nullptr;
    JobFileHooks.ReadMarkerBlock1 = nullptr;
    JobFileHooks.MarkerBlock2 = nullptr;
    JobFileHooks.ReadMarkerBlock2 = nullptr;
}

} // namespace lx
