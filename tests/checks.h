// The checks of a case, reported at the row that holds it, and of what a test needs (its tools,
// its locales). Apart from harness.h, so that only the code that checks reads GoogleTest's
// headers.
#pragma once

#include "harness.h"
#include "locales.h" // IWYU pragma: keep (REQUIRE_LOCALE uses it)

#include <gtest/gtest.h>

#include <string>

namespace harness {

// The checks of one case, each failure reported at the row that holds the case, PLACE: its
// first file:line is the row's (the check's own place follows the message), and every failure
// in the scope, whichever check reports it, shows the line that replays the case (a trace).
class Checks {
public:
    Checks(const Place& row, const std::string& replay_line);

    // Fails where ACTUAL is not EXPECTED, saying WHAT was compared.
    template <class T, class U>
    void equal(const T& actual, const U& expected, const std::string& what,
               const char* file = __builtin_FILE(), int line = __builtin_LINE()) const
    {
        if (actual != expected) {
            fail(what + "\n       got: " + testing::PrintToString(actual) +
                     "\n  expected: " + testing::PrintToString(expected),
                 file, line);
        }
    }

    // Fails where HOLDS is false, saying WHAT should have held.
    void that(bool holds, const std::string& what, const char* file = __builtin_FILE(),
              int line = __builtin_LINE()) const
    {
        if (!holds) {
            fail(what, file, line);
        }
    }

private:
    void fail(const std::string& message, const char* file, int line) const;
    Place row_;
    testing::ScopedTrace trace_;
};

} // namespace harness

// Skips a test where the shell does not find TOOL, naming the Debian package that
// tests/tools.txt gives for it; where every tool has been installed, fails it. A TOOL that no
// line of tests/tools.txt names fails the test.
#define REQUIRE_TOOL(tool)                                                                         \
    do {                                                                                           \
        const std::string package_of_tool = harness::package_of(tool);                             \
        ASSERT_NE(package_of_tool, "") << (tool) << " is in no line of tests/tools.txt";           \
        if (!harness::have(tool)) {                                                                \
            SKIP_OR_FAIL(std::string(tool) + " not found (Debian package " + package_of_tool +     \
                         ")");                                                                     \
        }                                                                                          \
    } while (false)
// Skips the test, saying WHAT it lacks; where every tool has been installed, fails it.
#define SKIP_OR_FAIL(what)                                                                         \
    do {                                                                                           \
        if (harness::tools_required()) {                                                           \
            FAIL() << (what);                                                                      \
        }                                                                                          \
        GTEST_SKIP() << (what);                                                                    \
    } while (false)
// A test that needs LOCALE (locales.h) skips, naming the package that would make it; where
// every tool has been installed, that is a failure instead.
#define REQUIRE_LOCALE(name)                                                                       \
    do {                                                                                           \
        if (const char* lacking = cases::locale_missing(name); lacking != nullptr) {               \
            SKIP_OR_FAIL(std::string(name) + " could not be made (Debian package " + lacking +     \
                         ")");                                                                     \
        }                                                                                          \
    } while (false)
