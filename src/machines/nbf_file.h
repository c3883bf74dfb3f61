#pragma once
// The binary machine file (.nbf) of engravers driven by the external USB
// machine program: a flat run of records, each an opcode byte and its
// little-endian fields, with no header. Opcode 1 moves with the tool down,
// 2 with the tool up, as the machine program reads them.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <functional>
#include <vector>

#include "model/bm_object.h"

namespace lx {

namespace NbfOpcode {
inline constexpr std::uint8_t WorkMove = 1;   // tool down
inline constexpr std::uint8_t TravelMove = 2; // tool up
inline constexpr std::uint8_t ReturnMove = 3;
inline constexpr std::uint8_t EndOfBlock = 10;
inline constexpr std::uint8_t Parameters = 20;
inline constexpr std::uint8_t Mode = 21;
inline constexpr std::uint8_t AutoZ = 22;
inline constexpr std::uint8_t Pause = 51;
inline constexpr std::uint8_t Step = 52;
inline constexpr std::uint8_t Tool = 53;
inline constexpr std::uint8_t PageCounter = 54;
inline constexpr std::uint8_t PassPause = 55;
} // namespace NbfOpcode

// The file in memory; each write appends one record.
class TDorvoBinaryFile {
public:
    void WriteTravelMove(std::int32_t dx, std::int32_t dy);
    void WriteWorkMove(std::int32_t dx, std::int32_t dy);
    void WriteReturnMove(std::int32_t dx, std::int32_t dy);
    void WriteEndOfBlock();
    // The delay is written times 10.
    void WriteParameterRecord(std::int32_t speed, std::int32_t downSpeed, std::int32_t height, std::int32_t depth,
                              std::int32_t delay);
    void WriteModeRecord(std::uint8_t mode);
    void WriteAutoZRecord(std::uint8_t on);
    void WritePauseRecord(std::int16_t value);
    void WriteStepRecord(std::uint8_t percent);
    // mode: the tool kind byte (1 standard, 3 cut-out, 2 frame).
    void WriteToolWidthRecord(std::uint8_t mode, std::int32_t toolWidth);
    void WritePageCounter(std::int16_t page, std::int16_t pages);
    void WritePassPause(std::int16_t pass, std::int16_t passes);

    // Room for count move records at the end, each to be filled by PutMove.
    char *AppendMoves(qsizetype count) { return Grow(9 * count); }
    static char *PutMove(char *p, std::uint8_t opcode, std::int32_t dx, std::int32_t dy)
    {
        p[0] = char(opcode);
        qToLittleEndian(dx, p + 1);
        qToLittleEndian(dy, p + 5);
        return p + 9;
    }

    const QByteArray &Data() const
    {
        if (m_data.size() != m_size)
            m_data.truncate(m_size);
        return m_data;
    }

private:
    // Room for n more bytes at the end. The array runs ahead of the records
    // and at least doubles when it grows: appending record by record copied
    // the whole file again and again.
    char *Grow(qsizetype n)
    {
        if (m_data.size() - m_size < n)
            Extend(n);
        char *p = m_data.data() + m_size;
        m_size += n;
        return p;
    }
    void Extend(qsizetype n);
    void Byte(std::uint8_t v) { *Grow(1) = char(v); }
    void Move(std::uint8_t opcode, std::int32_t dx, std::int32_t dy);
    void Int16(std::int16_t v);
    void Int32(std::int32_t v);
    mutable QByteArray m_data; // cut to the records when read
    qsizetype m_size = 0;
};

// The tool kind byte of an engraving mode: 1 for standard engraving (1),
// 3 for cut-out (2), 2 for frame (3); 0 for a mode that gets no tool record.
std::uint8_t NbfToolKind(std::uint8_t engraveMode);

// ---- what machine output hands over, as plain data ----

struct NbfPoint {
    std::int32_t X = 0; // machine units, absolute
    std::int32_t Y = 0;
    bool ToolDown = false;
};

struct NbfObject {
    std::uint8_t EngraveMode = 1;
    std::int32_t ToolWidth = 0;
    TColor LineColor = 0;
    std::uint8_t PassPauseSetting = 0; // 1: pause between passes and after the last; 2: after the last
    // speed, down speed, height and delay for the object's mode
    std::int32_t Speed = 0;
    std::int32_t DownSpeed = 0;
    std::int32_t Height = 0;
    std::int32_t Delay = 0;
    std::vector<std::int32_t> PassDepths{0}; // one entry per pass
    std::vector<NbfPoint> Points;
};

struct NbfPage {
    std::vector<NbfObject> Objects;
};

struct NbfJob {
    bool UseAutoZ = false;
    TEngraveParameters Plate;
    bool ToolChanger = false;
    bool PauseBetweenPages = false;
    std::vector<NbfPage> Pages;
};

// The records of a whole job in the machine program's order.
QByteArray BuildNbfFile(const NbfJob &job);

// Saves data under a name new in this folder ("hhnnss.nbf", then
// "hhnnss-2.nbf", ... within one second), written atomically. Returns the
// path, or an empty string with error filled.
QString SaveNbfFile(const QString &folder, const QByteArray &data, QString *error = nullptr);

// What the USB machine program said to one message.
enum class UsbMachineAnswer { Success, Failure, NoAnswer, NoPeer, PathTooLong };

// Where the file goes: the USB machine program. code 0 connects, code 1
// hands over the saved file's path. Empty: no program is reached.
struct NbfHooks {
    std::function<UsbMachineAnswer(int code, const QString &path)> SendToUsbMachine;
};
extern NbfHooks NbfOutputHooks;

// The longest path the machine program's record takes, in bytes.
inline constexpr int UsbMachinePathLimit = 255;

// Saves the file in the user's data folder and hands it to the machine
// program. Returns the path or empty with error filled; answer tells what
// became of the hand-over (the file stays in every case).
QString SendNbfFile(const QByteArray &data, QString *error = nullptr, UsbMachineAnswer *answer = nullptr);

} // namespace lx
