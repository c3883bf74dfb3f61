#pragma once
// Whether this test program runs under a sanitizer. Memory and time bounds
// mean something else there: ASan keeps freed blocks in a quarantine and
// pools of its own, and every step takes several times as long.

namespace lx::test {

// Resident-size figures say nothing about what the program keeps.
inline constexpr bool AddressSanitized()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// Any sanitizer, also one the build names (LUDEX_TEST_SANITIZED).
inline constexpr bool SanitizedBuild()
{
#if defined(LUDEX_TEST_SANITIZED) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#endif
#endif
    return false;
}

} // namespace lx::test
