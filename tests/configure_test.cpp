// What a configuration decides and leaves in its cache: how the programs are linked where a
// static PIE can't be had, a setting that one option overrides for a while, and the level of
// fortification. Each configures with the generator of the build that runs it.
#include "cases.h"
#include "checks.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

namespace {

using cases::shell_quoted;

// The cached value of VARIABLE in the build directory DIR, as cmake -L lists it.
std::string cached(const std::string& dir, const std::string& variable)
{
    const process::Result listed =
        cases::run_script(shell_quoted(CMAKE_COMMAND) + " -L -N " + shell_quoted(dir) +
                          " | sed -n 's/^" + variable + ":[A-Z]*=//p'");
    EXPECT_EQ(listed.status, 0) << listed.err;
    return listed.out;
}

// TEXT with each run of whitespace as one space, as CMake's wrapped messages read.
std::string folded(const std::string& text)
{
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

// Configures the sources in SOURCE (the tree's own by default) in a new build directory,
// BUILD, with these cache settings and this shell prefix (an environment).
process::Result configure(const process::TempDir& build, const std::string& settings,
                          const std::string& prefix = "", const std::string& source = SOURCE_DIR)
{
    return cases::run_script(prefix + shell_quoted(CMAKE_COMMAND) + " -G " +
                             shell_quoted(CMAKE_GENERATOR) + " -S " + shell_quoted(source) +
                             " -B " + shell_quoted(build.path) + " -DBUILD_TESTING=OFF " +
                             settings);
}

// The sanitizers need a dynamic link, so they turn the static one off while they are on;
// turned off again, the setting asked for is back. AUTO, which configures on every
// toolchain, is the setting that they must not overwrite.
TEST(Configure, SanitizersLeaveTheStaticSettingAsItWas)
{
    const process::TempDir build;
    ASSERT_EQ(configure(build, "-DRESPOSTES_STATIC=AUTO -DRESPOSTES_SANITIZE=ON").status, 0);
    EXPECT_EQ(cached(build.path, "RESPOSTES_STATIC"), "AUTO\n");
    ASSERT_EQ(configure(build, "-DRESPOSTES_SANITIZE=OFF").status, 0);
    EXPECT_EQ(cached(build.path, "RESPOSTES_STATIC"), "AUTO\n");
}

// The level of fortification that the flags choose is kept; where they choose none, the
// build asks for 2, if it optimises at all (the build type None with no flags does not).
// Read off the compile commands that the configuration writes.
struct Fortify {
    const char* name;
    const char* build_type;
    const char* flags;
    const char* defined; // the _FORTIFY_SOURCE definitions in the compile commands, a line each
};

void PrintTo(const Fortify& fortify, std::ostream* os) { *os << fortify.name; }

class Fortification : public testing::TestWithParam<Fortify> {};

TEST_P(Fortification, IsTheFlagsOwnOrTwo)
{
    const Fortify& fortify = GetParam();
    const process::TempDir build;
    const std::string flags = fortify.flags;
    const process::Result configured =
        configure(build, std::string("-DCMAKE_BUILD_TYPE=") + fortify.build_type,
                  "env CXXFLAGS=" + shell_quoted(flags) + " ");
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    const process::Result defined =
        cases::run_script("grep -o -e '-D_FORTIFY_SOURCE=[0-9]*' -e '-U_FORTIFY_SOURCE' " +
                          shell_quoted(build.path + "/compile_commands.json") + " | sort -u");
    EXPECT_EQ(defined.out, fortify.defined) << "CXXFLAGS=" << flags;
}

INSTANTIATE_TEST_SUITE_P(
    Configure, Fortification,
    testing::Values(Fortify{"none", "Release", "", "-D_FORTIFY_SOURCE=2\n"},
                    Fortify{"three", "Release", "-O2 -D_FORTIFY_SOURCE=3", "-D_FORTIFY_SOURCE=3\n"},
                    Fortify{"one", "Release", "-D_FORTIFY_SOURCE=1", "-D_FORTIFY_SOURCE=1\n"},
                    Fortify{"distribution", "None", "-g -O2", "-D_FORTIFY_SOURCE=2\n"},
                    Fortify{"unoptimised", "None", "", ""}),
    [](const testing::TestParamInfo<Fortify>& info) { return std::string(info.param.name); });

// The C library of armhf (and of most architectures) has no start files for a static PIE.
// With AUTO (the presets' setting) the programs are then linked dynamically, and the
// configuration says so once; asked for a static PIE there, it stops with an error that says
// what to do.
constexpr const char* armhf = "arm-linux-gnueabihf";

// Configures BUILD for armhf with RESPOSTES_STATIC=SETTING. A build's flags are for its own
// compiler (a distribution's amd64 flags can name options that no ARM compiler takes), so the
// cross configuration goes without them.
process::Result configure_armhf(const process::TempDir& build, const std::string& setting)
{
    return configure(
        build,
        "-DCMAKE_TOOLCHAIN_FILE=" + shell_quoted(std::string(SOURCE_DIR) + "/cmake/cross.cmake") +
            " -DRESPOSTES_TRIPLET=" + armhf + " -DRESPOSTES_STATIC=" + setting,
        "env -u CFLAGS -u CXXFLAGS -u CPPFLAGS -u LDFLAGS ");
}

TEST(Configure, FallsBackToADynamicLinkWhereNoStaticPieLinks)
{
    REQUIRE_TOOL(std::string(armhf) + "-g++");
    const process::TempDir build;
    const process::Result configured = configure_armhf(build, "AUTO");
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;
    const std::string said = "-- No static PIE links with this toolchain (no rcrt1.o in its C "
                             "library): the programs are linked dynamically\n";
    const std::size_t at = configured.out.find(said);
    EXPECT_NE(at, std::string::npos) << configured.out;
    EXPECT_EQ(configured.out.find(said, at + 1), std::string::npos) << "said twice";
    EXPECT_EQ(cached(build.path, "RESPOSTES_STATIC"), "AUTO\n");
}

TEST(Configure, StaticAskedForWhereNoneLinksIsAnError)
{
    REQUIRE_TOOL(std::string(armhf) + "-g++");
    const process::TempDir build;
    const process::Result configured = configure_armhf(build, "ON");
    EXPECT_NE(configured.status, 0);
    EXPECT_NE(folded(configured.err)
                  .find("RESPOSTES_STATIC is ON, but no static PIE links with this "
                        "toolchain (its C library has no rcrt1.o): configure with "
                        "-DRESPOSTES_STATIC=OFF or AUTO for a dynamically linked PIE"),
              std::string::npos)
        << configured.err;
}

// A program is its name in the list, its folder and its entry: where a copy of the tree has
// one or two of them, the configuration stops and says what the program lacks.
struct Plant {
    const char* name;
    bool adds; // the change adds a program, rather than taking a piece of one away
    // A shell command, in the copy, with $p the program's name and $f the first program of the
    // list, whose files a new program's are copied from.
    const char* change;
    const char* lacks; // the message's words after "$p lacks "
};

void PrintTo(const Plant& plant, std::ostream* os) { *os << plant.name; }

class Programs : public testing::TestWithParam<Plant> {};

TEST_P(Programs, ThatLackAFolderAnEntryOrTheListStopTheConfiguration)
{
    const Plant& plant = GetParam();
    const std::string program = plant.adds ? "newprogram" : under_test::programs().back();
    const process::TempDir copy;
    const std::string change = "p=" + program + " f=" + under_test::programs().front() + " && cd " +
                               shell_quoted(copy.path) + " && " + plant.change;
    ASSERT_EQ(
        cases::run_script(harness::tree_copied_to(SOURCE_DIR, copy.path) + " && " + change).status,
        0)
        << change;
    const process::TempDir build;
    const process::Result configured = configure(build, "", "", copy.path);
    EXPECT_NE(configured.status, 0) << change;
    const std::string lacks = std::regex_replace(plant.lacks, std::regex("\\$p"), program);
    EXPECT_NE(folded(configured.err)
                  .find(program + " lacks " + lacks +
                        ": a program is its name "
                        "in PROGRAMS, its folder and its entry in the suite"),
              std::string::npos)
        << change << "\n"
        << configured.err;
}

INSTANTIATE_TEST_SUITE_P(
    Configure, Programs,
    testing::Values(
        Plant{"new_folder", true, "mkdir $p && cp $f/$f.cpp $p/$p.cpp",
              "its name in PROGRAMS (cmake/programs.cmake) and its entry, tests/entries/$p.cpp"},
        Plant{"new_entry", true, "cp tests/entries/$f.cpp tests/entries/$p.cpp",
              "its name in PROGRAMS (cmake/programs.cmake) and its folder, $p/$p.cpp"},
        Plant{"unlisted", false, "sed -i \"/^set(PROGRAMS /s/ $p)/)/\" cmake/programs.cmake",
              "its name in PROGRAMS (cmake/programs.cmake)"},
        Plant{"without_folder", false, "rm -r $p", "its folder, $p/$p.cpp"},
        Plant{"without_entry", false, "rm tests/entries/$p.cpp",
              "its entry, tests/entries/$p.cpp"}),
    [](const testing::TestParamInfo<Plant>& info) { return std::string(info.param.name); });

} // namespace
