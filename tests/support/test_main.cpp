// Test entry: gives every test process a private, empty home so that the log
// never finds a log file and nothing touches the real user's folders, and
// guards every test's rendering threads.
#include "platform/AM_Environment.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer's suppressions for every test binary of its build. glibc
// re-reads the time zone on each local-time conversion while TZ is unset
// (freeing and copying its name), under a lock of its own that
// ThreadSanitizer cannot see: conversions on two threads (libzip reading
// archive times on a soundset worker and on the user-interface thread) are
// safe, yet reported.
// The tree builds with hidden visibility: the runtime finds the function
// only when it is a default-visibility dynamic symbol.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions()
{
    return "race:tzset_internal\n";
}
#endif

namespace
{
// The home of the outermost test program, inherited by the programs it runs.
constexpr const char* kTestHomeVariable = "QXR_TEST_HOME";
} // namespace

int main(int argc, char** argv)
{
    // A test program that a test runs as a child (planted tests) makes its
    // home inside its parent's: such a child may end by exit, abort or a
    // signal, which skips the removal below, and the parent's removal then
    // takes the child's home with its own.
    const char* parentHome = std::getenv(kTestHomeVariable);
    const bool child = parentHome && std::filesystem::is_directory(parentHome);
    std::string pattern =
        child ? std::string(parentHome) + "/child-XXXXXX" : std::string("/tmp/qxr-home-XXXXXX");
    const char* home = mkdtemp(pattern.data());
    if (home)
    {
        const std::string h = home;
        if (!child)
            AM_setEnvironment(kTestHomeVariable, home);
        AM_setEnvironment("HOME", home);
        AM_setEnvironment("XDG_CONFIG_HOME", (h + "/.config").c_str());
        AM_setEnvironment("XDG_DATA_HOME", (h + "/.local/share").c_str());
        AM_setEnvironment("XDG_DESKTOP_DIR", (h + "/Desktop").c_str());
    }
    testing::InitGoogleTest(&argc, argv);
    // Also keeps the replaced allocation functions linked into every test
    // binary.
    qxr_test::installRenderGuard();
    const int rc = RUN_ALL_TESTS();
    if (home)
    {
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    return rc;
}
