// The hardening of the programs under test, read off the binaries: position-independent,
// full RELRO, a stack that is not executable, a stack protector's canary, and linked as their
// build says.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

namespace {

using harness::shell_quoted;

struct Property {
    std::string name;
    std::string check; // a shell pipeline over "$binary" that succeeds when the property holds
};

void PrintTo(const Property& p, std::ostream* os) { *os << p.name; }

const Property properties[] = {
    {"position_independent", "readelf -hW \"$binary\" | grep -q 'Type: *DYN'"},
    {"relro", "readelf -lW \"$binary\" | grep -q GNU_RELRO"},
    {"bind_now", "readelf -dW \"$binary\" | grep -qE 'BIND_NOW|FLAGS_1.*NOW'"},
    {"stack_not_executable", "readelf -lW \"$binary\" | grep GNU_STACK | grep -qE ' RW +0x'"},
};

harness::Result check(const std::string& program, const std::string& pipeline)
{
    return harness::run_shell(
        "binary=" + shell_quoted(harness::program_path(program)) + " && " + pipeline, "");
}

class Hardening : public testing::TestWithParam<std::tuple<std::string, Property>> {};

TEST_P(Hardening, Holds)
{
    const std::string& program = std::get<0>(GetParam());
    const Property& property = std::get<1>(GetParam());
    const harness::Result result = check(program, property.check);
    EXPECT_EQ(result.status, 0) << program << " lacks " << property.name << ": " << property.check
                                << "\n"
                                << result.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardening,
                         testing::Combine(testing::ValuesIn(harness::programs()),
                                          testing::ValuesIn(properties)));

// A function that keeps a local whose address it passes on (main, reading into it) gets a
// canary, checked by a call to __stack_chk_fail on the way out: seen in main's code where
// the compiler gave it one. Where main has nothing to protect, or the binary has no symbols
// to find main by (a package's, stripped), what is checked is the switch that the compile
// recorded in the binary.
class StackProtector : public testing::TestWithParam<std::string> {};

TEST_P(StackProtector, GuardsMainOrWasAskedFor)
{
    const std::string& program = GetParam();
    const harness::Result canary =
        check(program, shell_quoted(harness::objdump()) +
                           " -d --disassemble=main \"$binary\" | grep -q '__stack_chk_fail'");
    if (canary.status == 0) {
        return;
    }
    const harness::Result asked =
        check(program, "readelf -p .GCC.command.line \"$binary\" 2>/dev/null | grep -q -- "
                       "'-fstack-protector-strong'");
    EXPECT_EQ(asked.status, 0) << program << ": main has no canary, and no -fstack-protector-strong"
                               << " is recorded in the binary\n"
                               << canary.err;
    RecordProperty("checked", "the recorded switch: main has no canary");
}

INSTANTIATE_TEST_SUITE_P(Programs, StackProtector, testing::ValuesIn(harness::programs()));

// A static PIE has no program interpreter; a dynamically linked one names the loader.
TEST(Linked, AsTheBuildSays)
{
    const std::string link = harness::expected_link();
    if (link.empty()) {
        GTEST_SKIP() << "an installed tree: how the programs were linked is not known here";
    }
    for (const std::string& program : harness::programs()) {
        const harness::Result result =
            check(program, "readelf -lW \"$binary\" | grep -q 'Requesting program interpreter'");
        EXPECT_EQ(result.status, link == "static" ? 1 : 0)
            << program << " should be linked " << link << "\n"
            << result.err;
    }
}

// The suite tests the programs of its list: each must be there, and where their build
// described them, built by that build, not left from an earlier one.
TEST(Built, EveryProgramOfTheList)
{
    for (const std::string& program : harness::programs()) {
        const harness::Result there = check(program, "test -x \"$binary\"");
        EXPECT_EQ(there.status, 0) << harness::program_path(program) << " is not there";
        if (harness::described()) {
            const auto& built = harness::built();
            EXPECT_NE(std::find(built.begin(), built.end(), program), built.end())
                << program << " is not among the programs that the build in "
                << harness::programs_dir() << " made";
        }
    }
}

} // namespace
