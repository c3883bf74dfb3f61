#include "platform/early_font_setup.h"

#include <fontconfig/fontconfig.h>

namespace lx {

EarlyFontSetup::EarlyFontSetup()
{
    // fontconfig installs its configuration with one atomic exchange: the
    // toolkit's own FcInit either finds it read or reads one of its own,
    // never a half-made one.
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // Without a thread the toolkit reads it when it first needs it.
    }
}

EarlyFontSetup::~EarlyFontSetup()
{
    Wait();
}

void EarlyFontSetup::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace lx
