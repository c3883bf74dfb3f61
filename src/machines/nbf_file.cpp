/*
 * Turns an NbfJob into a binary machine file, stores it under a name made from the time of day and
 * offers its path to a machine on USB. NbfWriter walks pages, objects and passes and puts records
 * through TDorvoBinaryFile, with moves as differences from the last point. The tool, position and
 * progress it remembers decide which records come out, so the order of the objects matters.
 * BuildNbfFile only makes the bytes; SendNbfFile saves such bytes through SaveNbfFile and sends
 * the path, not the data.
 */
#include "machines/nbf_file.h"

#include <QDir>
#include <QFile>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "settings/program_paths.h"

namespace lx {

NbfHooks NbfOutputHooks;

// Doubling the capacity keeps the number of reallocations low for long files, and the second term
// makes sure n more bytes fit even when the array is still small. The array is then longer than
// its content, whose end is m_size.
void TDorvoBinaryFile::Extend(qsizetype n)
{
    m_data.resize(std::max<qsizetype>(2 * m_data.capacity(), m_size + n + 4096));
}

void TDorvoBinaryFile::Int16(std::int16_t v)
{
    qToLittleEndian(v, Grow(2));
}

void TDorvoBinaryFile::Int32(std::int32_t v)
{
    qToLittleEndian(v, Grow(4));
}

void TDorvoBinaryFile::Move(std::uint8_t opcode, std::int32_t dx, std::int32_t dy)
{
    // One opcode byte and two 32-bit differences make 9 bytes, reserved in one go because moves
    // are the bulk of a file.
    PutMove(Grow(9), opcode, dx, dy);
}

void TDorvoBinaryFile::WriteTravelMove(std::int32_t dx, std::int32_t dy)
{
    Move(NbfOpcode::TravelMove, dx, dy);
}

void TDorvoBinaryFile::WriteWorkMove(std::int32_t dx, std::int32_t dy)
{
    Move(NbfOpcode::WorkMove, dx, dy);
}

void TDorvoBinaryFile::WriteReturnMove(std::int32_t dx, std::int32_t dy)
{
    Byte(NbfOpcode::ReturnMove);
    Int32(dx);
    Int32(dy);
}

void TDorvoBinaryFile::WriteEndOfBlock()
{
    Byte(NbfOpcode::EndOfBlock);
}

void TDorvoBinaryFile::WriteParameterRecord(std::int32_t speed, std::int32_t downSpeed, std::int32_t height,
                                            std::int32_t depth, std::int32_t delay)
{
    Byte(NbfOpcode::Parameters);
    Int32(speed);
    Int32(downSpeed);
    Int32(height);
    Int32(depth);
    // The delay is written times ten, so 25 becomes 250. The unsigned product wraps on overflow,
    // where a signed one would be undefined.
    Int32(std::int32_t(std::uint32_t(delay) * 10u));
}

void TDorvoBinaryFile::WriteModeRecord(std::uint8_t mode)
{
    Byte(NbfOpcode::Mode);
    Byte(mode);
}

void TDorvoBinaryFile::WriteAutoZRecord(std::uint8_t on)
{
    Byte(NbfOpcode::AutoZ);
    Byte(on);
}

void TDorvoBinaryFile::WritePauseRecord(std::int16_t value)
{
    Byte(NbfOpcode::Pause);
    Int16(value);
}

void TDorvoBinaryFile::WriteStepRecord(std::uint8_t percent)
{
    Byte(NbfOpcode::Step);
    Byte(percent);
}

void TDorvoBinaryFile::WriteToolWidthRecord(std::uint8_t mode, std::int32_t toolWidth)
{
    Byte(NbfOpcode::Tool);
    Byte(mode);
    Int32(toolWidth);
}

void TDorvoBinaryFile::WritePageCounter(std::int16_t page, std::int16_t pages)
{
    Byte(NbfOpcode::PageCounter);
    Int16(page);
    Int16(pages);
}

void TDorvoBinaryFile::WritePassPause(std::int16_t pass, std::int16_t passes)
{
    Byte(NbfOpcode::PassPause);
    Int16(pass);
    Int16(passes);
}

// Modes 2 and 3 change places: 2 gives kind 3 and 3 gives kind 2. Kind 0 tells WriteObject to
// write no tool record.
std::uint8_t NbfToolKind(std::uint8_t engraveMode)
{
    switch (engraveMode) {
    case 1:
        return 1;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 0;
    }
}

namespace {

// Stops at 255 although the field has 16 bits: page 300 is written as 255.
std::int16_t Counter(std::size_t v)
{
    return std::int16_t(std::min<std::size_t>(v, 255));
}

class NbfWriter {
public:
    explicit NbfWriter(const NbfJob &job) : m_job(job) {}

    // Runs once per writer, since the totals, tool and position it builds up are not cleared at
    // the start.
    QByteArray Build()
    {
        const TEngraveParameters &p = m_job.Plate;
        m_file.WriteAutoZRecord(m_job.UseAutoZ ? 1 : 0);
        m_file.WriteParameterRecord(p.SPEED, p.DOWNSPEED, p.HEIGHT, p.DEPTH, p.DELAY);
        m_file.WriteModeRecord(1);
        // The objects of all pages are counted before the first one is written, because WriteStep
        // needs the total for its percentage.
        for (const NbfPage &page : m_job.Pages)
            m_total += page.Objects.size();
        const std::size_t pages = m_job.Pages.size();
        for (std::size_t n = 0; n < pages; ++n) {
            if (n > 0 && m_job.PauseBetweenPages) {
                m_file.WritePageCounter(Counter(n + 1), Counter(pages));
                m_file.WriteEndOfBlock();
            }
            for (const NbfObject &o : m_job.Pages[n].Objects)
                WriteObject(o);
            // Back to where the moves began.
            m_file.WriteReturnMove(-m_sumX, -m_sumY);
            m_sumX = 0;
            m_sumY = 0;
        }
        return m_file.Data();
    }

private:
    void WriteObject(const NbfObject &o)
    {
        // The first object counts as a new tool, as does a change of mode, width or colour alone.
        const bool newTool = !m_toolSet || o.EngraveMode != m_mode || o.ToolWidth != m_toolWidth
                             || o.LineColor != m_color;
        if (newTool && m_job.ToolChanger && NbfToolKind(o.EngraveMode) != 0) {
            m_file.WriteToolWidthRecord(NbfToolKind(o.EngraveMode), o.ToolWidth);
            m_file.WriteEndOfBlock();
        }
        // A change into mode 2 or 3 ends the block whether or not a tool changer is set. The first
        // object of the job does not, as no mode came before it.
        const bool intoCutOut = (o.EngraveMode == 2 || o.EngraveMode == 3) && m_toolSet && o.EngraveMode != m_mode;
        if (intoCutOut)
            m_file.WriteEndOfBlock();
        // Stored only after both comparisons above, which need the values of the previous object.
        m_toolSet = true;
        m_mode = o.EngraveMode;
        m_toolWidth = o.ToolWidth;
        m_color = o.LineColor;

        const std::size_t passes = o.PassDepths.size();
        // Pauses come before the pass they belong to. With three passes, setting 1 writes pass
        // pauses 1 of 3 and 2 of 3, then a plain pause before the third; setting 2 writes only
        // that last one. An object without pass depths writes no moves but still counts as
        // finished.
        for (std::size_t i = 1; i <= passes; ++i) {
            if (o.PassPauseSetting == 1 && i < passes) {
                m_file.WritePassPause(std::int16_t(i), std::int16_t(passes));
                m_file.WriteEndOfBlock();
            } else if (i == passes && (o.PassPauseSetting == 1 || o.PassPauseSetting == 2)) {
                m_file.WritePauseRecord(1);
                m_file.WriteEndOfBlock();
            }
            WriteStep();
            m_file.WriteParameterRecord(o.Speed, o.DownSpeed, o.Height, o.PassDepths[i - 1], o.Delay);
            WriteMoves(o);
        }
        ++m_finished;
    }

    // Progress is the share of objects finished before this one, so it stays below 100. A percent
    // is written once, and only while the exact value is less than half above it: of 3 objects the
    // second gives 33.33 and writes 33, the third gives 66.67 and writes nothing. Further passes
    // of an object repeat its percent and add no record.
    void WriteStep()
    {
        const double exact = m_total > 0 ? double(m_finished) * 100.0 / double(m_total) : 0.0;
        const int percent = int(exact);
        const bool first = m_finished == 0 && !m_stepWritten;
        if (first || (exact - percent < 0.5 && percent != m_lastStep)) {
            m_file.WriteStepRecord(std::uint8_t(std::clamp(percent, 0, 100)));
            m_lastStep = percent;
            m_stepWritten = true;
        }
    }

    // The position carries over between objects and passes, so a second pass begins with the way
    // back to the first point.
    void WriteMoves(const NbfObject &o)
    {
        bool afterTravel = true;
        for (const NbfPoint &p : o.Points) {
            const std::int32_t dx = p.X - m_x;
            const std::int32_t dy = p.Y - m_y;
            if (!p.ToolDown) {
                m_file.WriteTravelMove(dx, dy);
                // The first tool-down point after a travel is written as a travel move when it
                // lies at most one unit away on both axes. After a travel to 100,100, a down point
                // at 101,100 is still travel, and the next at 150,100 is a work move of 49,0.
                afterTravel = true;
            } else if (afterTravel && std::abs(dx) <= 1 && std::abs(dy) <= 1) {
                m_file.WriteTravelMove(dx, dy);
                afterTravel = false;
            } else {
                m_file.WriteWorkMove(dx, dy);
                afterTravel = false;
            }
            m_x = p.X;
            m_y = p.Y;
            m_sumX += dx;
            m_sumY += dy;
        }
    }

    const NbfJob &m_job;
    TDorvoBinaryFile m_file;
    std::size_t m_total = 0;
    std::size_t m_finished = 0;
    // No percent equals -1, so the first comparison finds a difference.
    int m_lastStep = -1;
    bool m_stepWritten = false;
    bool m_toolSet = false;
    std::uint8_t m_mode = 0;
    std::int32_t m_toolWidth = 0;
    TColor m_color = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_sumX = 0;
    std::int32_t m_sumY = 0;
};

} // namespace

QByteArray BuildNbfFile(const NbfJob &job)
{
    return NbfWriter(job).Build();
}

// Returns the path, or an empty string when nothing was saved. Names run like 142530.nbf,
// 142530-2.nbf and so on up to -9999. Only a name already taken leads to the next one; a failed
// write ends the search at once.
QString SaveNbfFile(const QString &folder, const QByteArray &data, QString *error)
{
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(folder);
        return QString();
    }
    const QString stem = QTime::currentTime().toString(QStringLiteral("HHmmss"));
    // The whole file takes a free name in one step, so no second save takes
    // it and no empty file ever stands under it.
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".nbf") : QStringLiteral("%1-%2.nbf").arg(stem).arg(n);
        const QString path = dir.filePath(name);
        switch (WriteNewFileAtomically(path, data, error)) {
        case NewFileResult::Written: return path;
        case NewFileResult::Failed: return QString();
        case NewFileResult::Exists: break;
        }
    }
    if (error)
        *error = QStringLiteral("no free file name in %1").arg(folder);
    return QString();
}

// The file is saved even when no machine answers, so a returned path does not mean that the
// machine got it; that is told by answer. If saving fails, answer keeps the result of the first
// call.
QString SendNbfFile(const QByteArray &data, QString *error, UsbMachineAnswer *answer)
{
    const auto &send = NbfOutputHooks.SendToUsbMachine;
    // The first call, with 0 and no path, only asks for a machine; without a hook the answer is
    // NoPeer and the path is not sent.
    const UsbMachineAnswer connected = send ? send(0, QString()) : UsbMachineAnswer::NoPeer;
    const QString path = SaveNbfFile(UserDataDir(), data, error);
    UsbMachineAnswer result = connected;
    if (!path.isEmpty() && connected != UsbMachineAnswer::NoPeer) {
        // The record holds at most 255 bytes of path; a cut path would name another file.
        if (QFile::encodeName(path).size() > UsbMachinePathLimit)
            result = UsbMachineAnswer::PathTooLong;
        else
            result = send(1, path);
    }
    if (answer)
        *answer = result;
    return path;
}

} // namespace lx
