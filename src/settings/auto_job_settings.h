#pragma once
// Auto-Job records of the options: the serial port and the printer table.
#include <QString>
#include <array>

namespace lx {

struct TAutoJobSerialPort {
    QString PORT;
    QString BAUD;
    QString DATABITS;
    QString STOPBITS;
    QString PARITY;
    QString HANDSHAKE;

    bool operator==(const TAutoJobSerialPort &) const = default;
};

// A key used in job scripts and the printer it stands for.
struct TAutoJob_PrinterTab {
    QString Key;
    QString Value;

    bool operator==(const TAutoJob_PrinterTab &) const = default;
};

inline constexpr int AutoJobPrinterCount = 50;
using TAutoJobPrinterTable = std::array<TAutoJob_PrinterTab, AutoJobPrinterCount>; // KEY1..50 at 0..49

} // namespace lx
