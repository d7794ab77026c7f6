// What `cmake --install` lays down under a prefix: each program of the list and its two
// manual pages, the overview pages, the licence and the changelog, and nothing else; and the
// programs there answer.
#include "cases.h"
#include "checks.h"
#include "harness.h"
#include "pages.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Installs this build under PREFIX.
process::Result install(const std::string& prefix)
{
    return cases::run_script(cases::shell_quoted(CMAKE_COMMAND) + " --install " +
                             cases::shell_quoted(BUILD_DIR) + " --prefix " +
                             cases::shell_quoted(prefix));
}

TEST(Install, LaysDownTheProgramsAndTheirPagesUnderThePrefix)
{
    const process::TempDir prefix;
    const process::Result installed = install(prefix.path);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    // The plain licence and changelog: the packages put them as each kind of package wants.
    EXPECT_EQ(harness::files_under(prefix.path),
              manual::installed_tree("", "", manual::installed_documents));
    manual::expect_installed_answers(prefix.path + "/bin");
}

// What the README says: once the prefix's bin is on PATH, man finds the pages, and
// `man -L ca` the Catalan ones, in the C locale too.
TEST(Install, ManFindsThePagesInBothLanguages)
{
    REQUIRE_TOOL("man");
    const process::TempDir prefix;
    const process::Result installed = install(prefix.path);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    const std::string man =
        manual::man_command("C", 200, cases::shell_quoted(prefix.path + "/bin") + ":");
    for (const std::string& program : under_test::programs()) {
        const process::Result english = cases::run_script(man + program);
        EXPECT_EQ(english.status, 0) << english.err;
        EXPECT_NE(english.out.find("\nNAME\n"), std::string::npos) << "man " << program << ":\n"
                                                                   << english.out;
        const process::Result catalan = cases::run_script(man + "-L ca " + program);
        EXPECT_EQ(catalan.status, 0) << catalan.err;
        EXPECT_NE(catalan.out.find("\nNOM\n"), std::string::npos)
            << "man -L ca " << program << ":\n"
            << catalan.out;
    }
}

} // namespace
