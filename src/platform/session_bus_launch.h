#pragma once
// Without a session bus in the environment, the toolkit's bus library
// forks a child at start to run "dbus-launch" for one. Where that program
// is not installed (servers running Auto-Job under a virtual display,
// minimal desktops) the child can only fail, and the fork still marks every
// page of the program copy-on-write: hundreds of page faults afterwards.

#include <functional>
#include <string>

namespace lx {

struct SessionBusEnvironment {
    std::string busAddress; // DBUS_SESSION_BUS_ADDRESS
    std::string runtimeDir; // XDG_RUNTIME_DIR
    std::string path;       // PATH
};

// True when no session bus can be found or started: no address, no
// "bus" socket in the runtime folder, no dbus-launch on the path.
bool SessionBusUnreachable(const SessionBusEnvironment &env,
                           const std::function<bool(const std::string &file)> &exists,
                           const std::function<bool(const std::string &file)> &executable);

// Tells the bus library there is none when SessionBusUnreachable holds for
// this process; call first thing in main, before any thread starts.
void SkipUnreachableSessionBus();

} // namespace lx
