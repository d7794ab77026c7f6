// The hardening of the built programs, read off their ELF headers with readelf.
#include "harness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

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
    {"stack_protector",
     "readelf -p .GCC.command.line \"$binary\" | grep -q -- -fstack-protector-strong"},
};

class Hardening : public testing::TestWithParam<std::tuple<std::string, Property>> {};

TEST_P(Hardening, Holds)
{
    const std::string& program = std::get<0>(GetParam());
    const Property& property = std::get<1>(GetParam());
    const harness::Result result = harness::run_shell(
        "binary=" + harness::shell_quoted(harness::program_path(program)) + " && " + property.check,
        "");
    EXPECT_EQ(result.status, 0) << program << " lacks " << property.name << ": " << property.check
                                << "\n"
                                << result.err;
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardening,
                         testing::Combine(testing::ValuesIn(harness::programs()),
                                          testing::ValuesIn(properties)));

// A static PIE has no program interpreter; a dynamically linked one names the loader.
TEST(Hardening, LinkedAsExpected)
{
    const std::string link = harness::expected_link();
    if (link.empty()) {
        GTEST_SKIP() << "programs built elsewhere: how they were linked is not known here";
    }
    for (const std::string& program : harness::programs()) {
        const harness::Result result = harness::run_shell(
            "readelf -lW " + harness::shell_quoted(harness::program_path(program)) +
                " | grep -q 'Requesting program interpreter'",
            "");
        EXPECT_EQ(result.status, link == "static" ? 1 : 0)
            << program << " should be linked " << link << "\n"
            << result.err;
    }
}

// The programs make no fortifiable call, so a probe built with their flags shows whether
// those flags fortify. _FORTIFY_SOURCE needs optimisation, so an unoptimised build (a debug
// build, or the build type None with no flags) goes without it;
// and the probe is built by this build, so it speaks for nothing built elsewhere, and is
// the same for every architecture of a cross build.
TEST(BuildFlags, FortifyLibraryCalls)
{
#ifndef EXPECT_FORTIFIED
    GTEST_SKIP() << "an unoptimised build, or programs built elsewhere than the probe";
#endif
    const harness::Result result = harness::run_shell(
        std::string("readelf -sW '") + FORTIFY_PROBE + "' | grep -q __memcpy_chk", "");
    EXPECT_EQ(result.status, 0) << "no __memcpy_chk in " << FORTIFY_PROBE;
}

} // namespace
