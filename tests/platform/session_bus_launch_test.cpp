#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/session_bus_launch.h"

namespace {

// A bus is left to the bus library whenever it could exist: an address, a
// socket in the runtime folder, or a dbus-launch anywhere on the path
// (empty path entries meaning the current folder) or in the bus library's
// own folder.
TEST(SessionBusLaunch, SkippedOnlyWhenNoBusCanBeFoundOrStarted)
{
    std::set<std::string> files{"/run/user/1000/bus", "/opt/dbus/bin/dbus-launch", "./dbus-launch"};
    const auto exists = [&](const std::string &file) { return files.count(file) > 0; };
    struct Case {
        lx::SessionBusEnvironment env;
        bool unreachable;
    } cases[] = {
        {{"unix:path=/run/user/1000/bus", "", "/usr/bin"}, false},
        {{"", "/run/user/1000", "/usr/bin"}, false},
        {{"", "/run/user/1001", "/usr/bin:/bin"}, true},
        {{"", "", "/usr/bin:/opt/dbus/bin"}, false},
        {{"", "", "/usr/bin::/bin"}, false},
        {{"", "", "/usr/bin:"}, false},
        {{"", "", "/usr/bin:/bin"}, true},
        {{"", "", ""}, false}, // an empty path is the current folder
    };
    for (const Case &c : cases)
        EXPECT_EQ(lx::SessionBusUnreachable(c.env, exists, exists), c.unreachable)
            << c.env.busAddress << " | " << c.env.runtimeDir << " | " << c.env.path;
    files.insert("/usr/bin/dbus-launch");
    EXPECT_FALSE(lx::SessionBusUnreachable({"", "", "/bin"}, exists, exists));
}

} // namespace
