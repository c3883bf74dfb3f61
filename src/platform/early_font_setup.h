#pragma once
// The system's font configuration read on a thread of its own while the
// program connects to the display and builds its windows. Reading it
// (fontconfig's configuration files and caches) is the largest single piece
// of a start, and the toolkit would otherwise do it on the window thread at
// the first text it lays out.
#include <thread>

namespace lx {

class EarlyFontSetup {
public:
    EarlyFontSetup();
    ~EarlyFontSetup();
    EarlyFontSetup(const EarlyFontSetup &) = delete;
    EarlyFontSetup &operator=(const EarlyFontSetup &) = delete;

    // Returns once the configuration is read (at once when it already is).
    void Wait();

private:
    std::thread m_thread;
};

} // namespace lx
