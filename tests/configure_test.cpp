// What a configuration leaves in its cache: a setting that one option overrides for a while
// comes back as the user set it once that option is off again.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using harness::shell_quoted;

// The cached value of VARIABLE in the build directory DIR, as cmake -L lists it.
std::string cached(const std::string& dir, const std::string& variable)
{
    const harness::Result listed =
        harness::run_script(shell_quoted(CMAKE_COMMAND) + " -L -N " + shell_quoted(dir) +
                            " | sed -n 's/^" + variable + ":[A-Z]*=//p'");
    EXPECT_EQ(listed.status, 0) << listed.err;
    return listed.out;
}

// The sanitizers need a dynamic link, so they turn the static one off while they are on;
// turned off again, the static link is back.
TEST(Configure, SanitizersLeaveTheStaticSettingAsItWas)
{
    const harness::TempDir build;
    const std::string configure = shell_quoted(CMAKE_COMMAND) + " -S " + shell_quoted(SOURCE_DIR) +
                                  " -B " + shell_quoted(build.path) +
                                  " -DBUILD_TESTING=OFF >/dev/null";
    ASSERT_EQ(harness::run_script(configure + " -DRESPOSTES_SANITIZE=ON").status, 0);
    EXPECT_EQ(cached(build.path, "RESPOSTES_STATIC"), "ON\n");
    ASSERT_EQ(harness::run_script(configure + " -DRESPOSTES_SANITIZE=OFF").status, 0);
    EXPECT_EQ(cached(build.path, "RESPOSTES_STATIC"), "ON\n");
}

} // namespace
