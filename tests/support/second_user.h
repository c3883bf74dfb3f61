#pragma once
// A second local user for tests of shared folders: a child process that
// takes another user's ids (nobody's, in the given group too) and does
// what it is asked there, as that user's own program would. Tests run as
// root, who may take any ids; elsewhere Available() is false and a test
// skips. The child reports a number back and may keep what it holds (a
// lock, an open folder) until Release().
#include <cerrno>
#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lx::test {

class SecondUser {
public:
    static constexpr uid_t Uid = 65534;

    static bool Available() { return ::geteuid() == 0; }

    // Runs act as the other user, a member of group; its result (0..255)
    // comes back. The child waits until Release() before it ends, so that
    // what act left open stays open; -1 when no child could be made.
    int Run(gid_t group, const std::function<int()> &act)
    {
        int report[2], hold[2];
        if (::pipe(report) != 0)
            return -1;
        if (::pipe(hold) != 0) {
            ::close(report[0]);
            ::close(report[1]);
            return -1;
        }
        m_child = ::fork();
        if (m_child < 0)
            return -1;
        if (m_child == 0) {
            ::close(report[0]);
            ::close(hold[1]);
            unsigned char result = 255;
            if (::setgroups(1, &group) == 0 && ::setgid(group) == 0 && ::setuid(Uid) == 0)
                result = static_cast<unsigned char>(act());
            (void)!::write(report[1], &result, 1);
            ::close(report[1]);
            char c;
            while (::read(hold[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        unsigned char result = 255;
        ssize_t n;
        while ((n = ::read(report[0], &result, 1)) < 0 && errno == EINTR) {
        }
        ::close(report[0]);
        return n == 1 ? result : -1;
    }

    // The child lets go of what it holds and ends.
    void Release()
    {
        if (m_hold >= 0)
            ::close(m_hold);
        m_hold = -1;
        if (m_child > 0) {
            int status = 0;
            while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        m_child = -1;
    }

    SecondUser() = default;
    ~SecondUser() { Release(); }
    SecondUser(const SecondUser &) = delete;
    SecondUser &operator=(const SecondUser &) = delete;

private:
    pid_t m_child = -1;
    int m_hold = -1;
};

} // namespace lx::test
