#pragma once
// The lock of the running program (not the user rights).
#include <QString>
#include <cstdint>

namespace lx {

struct TAppPassword {
    QString MasterPassword; // APW MASTERVAL
    QString Password;       // APW VAL
    bool ProtectionOn = false;   // APW AC
    bool LockAfterPrint = false; // APW AP
    std::uint8_t LockKey = 0;    // virtual-key code of the lock key (with Shift)

    bool operator==(const TAppPassword &) const = default;
};

} // namespace lx
