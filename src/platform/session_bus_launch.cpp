#include "platform/session_bus_launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace lx {

bool SessionBusUnreachable(const SessionBusEnvironment &env,
                           const std::function<bool(const std::string &file)> &exists,
                           const std::function<bool(const std::string &file)> &executable)
{
    if (!env.busAddress.empty())
        return false;
    if (!env.runtimeDir.empty() && exists(env.runtimeDir + "/bus"))
        return false;
    // The bus library tries its own installation folder first, then the path.
    if (executable("/usr/bin/dbus-launch"))
        return false;
    std::string::size_type from = 0;
    while (from <= env.path.size()) {
        std::string::size_type to = env.path.find(':', from);
        if (to == std::string::npos)
            to = env.path.size();
        // An empty entry is the current folder, as for the shell.
        const std::string folder = to > from ? env.path.substr(from, to - from) : std::string(".");
        if (executable(folder + "/dbus-launch"))
            return false;
        from = to + 1;
    }
    return true;
}

void SkipUnreachableSessionBus()
{
    const auto text = [](const char *name) {
        const char *value = std::getenv(name);
        return std::string(value ? value : "");
    };
    // Without PATH the C library searches its default one.
    const SessionBusEnvironment env{text("DBUS_SESSION_BUS_ADDRESS"), text("XDG_RUNTIME_DIR"),
                                    std::getenv("PATH") ? text("PATH") : std::string("/bin:/usr/bin")};
    const auto exists = [](const std::string &file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0;
    };
    const auto executable = [](const std::string &file) { return ::access(file.c_str(), X_OK) == 0; };
    // The bus library refuses an address of an unknown kind at once and
    // the toolkit goes on without the bus, as it does after a failed launch.
    if (SessionBusUnreachable(env, exists, executable))
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace lx
