#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include "platform/early_font_setup.h"

namespace {

// The configuration read on the thread is the one every later fontconfig
// call finds; a setup left without Wait() joins its thread on the way out
// instead of ending the process.
TEST(EarlyFontSetup, ReadsTheConfigurationForEveryLaterCall)
{
    {
        lx::EarlyFontSetup unwaited;
    }
    lx::EarlyFontSetup fonts;
    fonts.Wait();
    fonts.Wait();
    FcConfig *current = FcConfigGetCurrent();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(FcConfigGetCurrent(), current);
    FcFontSet *system = FcConfigGetFonts(current, FcSetSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_GT(system->nfont, 0);
}

} // namespace
