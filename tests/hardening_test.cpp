// The hardening of the programs under test, read off the binaries: position-independent,
// full RELRO, a stack that is not executable, a stack protector (a canary in a reader's main,
// the switch that asks for one where main has nothing to protect), and linked as their build
// says.
#include "cases.h"
#include "checks.h"
#include "entry.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace {

using cases::shell_quoted;

struct Property {
    std::string name;
    std::string listing; // the readelf command over "$binary" whose listing shows it
    std::string line;    // what a line of that listing matches where it holds (ECMAScript)
};

void PrintTo(const Property& p, std::ostream* os) { *os << p.name; }

const Property properties[] = {
    {"position_independent", "readelf -hW \"$binary\"", "Type: *DYN"},
    {"relro", "readelf -lW \"$binary\"", "GNU_RELRO"},
    {"bind_now", "readelf -dW \"$binary\"", "BIND_NOW|FLAGS_1.*NOW"},
    // Its flags are RW, not RWE; the alignment after them is "0x10" from GNU ld, "0" from lld.
    {"stack_not_executable", "readelf -lW \"$binary\"", "GNU_STACK.* RW +(0x)?[0-9a-f]+$"},
};

// What COMMAND, a tool over "$binary", prints of PROGRAM. Every answer below is read from
// what a tool printed, never from a status that its own failure shares: where the tool fails
// (on a file that is not a binary, say), so does the test, naming the file.
std::string read_by(const std::string& program, const std::string& command)
{
    const std::string binary = shell_quoted(under_test::program_path(program));
    const process::Result shown = cases::run_script("binary=" + binary + " && " + command);
    if (shown.status != 0) {
        ADD_FAILURE() << command << " fails (status " << shown.status
                      << ") on binary=" << under_test::program_path(program) << ":\n"
                      << shown.err;
        return "";
    }
    return shown.out;
}

// A pattern that a line of a listing matches: ^ and $ are a line's ends.
std::regex line_pattern(const std::string& pattern)
{
    return std::regex(pattern, std::regex::ECMAScript | std::regex::multiline);
}

// Whether PROGRAM names a program interpreter, which is to say that it is linked dynamically,
// read off its program headers; a failure where they can't be read.
bool has_interpreter(const std::string& program)
{
    const std::string headers = read_by(program, "readelf -lW \"$binary\"");
    EXPECT_TRUE(headers.find("Program Headers:") != std::string::npos)
        << "readelf -lW lists no program headers of " << under_test::program_path(program);
    return headers.find("Requesting program interpreter") != std::string::npos;
}

class Hardening : public testing::TestWithParam<std::tuple<std::string, Property>> {};

TEST_P(Hardening, Holds)
{
    const std::string& program = std::get<0>(GetParam());
    const Property& property = std::get<1>(GetParam());
    const std::string listing = read_by(program, property.listing);
    EXPECT_TRUE(std::regex_search(listing, line_pattern(property.line)))
        << under_test::program_path(program) << " lacks " << property.name << ": no line of "
        << property.listing << " matches " << property.line << "\n"
        << listing;
}

// Named PROGRAM_PROPERTY, so that a program or a property added renames no other test.
INSTANTIATE_TEST_SUITE_P(Programs, Hardening,
                         testing::Combine(testing::ValuesIn(under_test::programs()),
                                          testing::ValuesIn(properties)),
                         [](const testing::TestParamInfo<std::tuple<std::string, Property>>& info) {
                             return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
                         });

// The objdump that reads the programs: their build's, but binutils' where that is LLVM's (as
// CMake picks for Clang, a build for this machine, which binutils' reads too). LLVM's names no
// callee reached through a PLT that GNU ld made with BIND_NOW (there is no .got.plt), nor
// through the GOT; binutils' names each.
std::string objdump()
{
    const std::string tool = under_test::objdump();
    return shell_quoted(tool.find("llvm-objdump") == std::string::npos ? tool : "objdump");
}

// A reader's main keeps a local whose address it passes on (reading into it), so
// -fstack-protector-strong gives it a canary, checked on the way out by a call to
// __stack_chk_fail: what is asked for is seen in the code, whatever switches the build
// recorded. The call names __stack_chk_fail, whether static, through the PLT, through the GOT
// (-fno-plt: in the comment that gives the slot's address) or through a stub (i686's
// __stack_chk_fail_local, ppc64le's plt_call); but MIPS calls through the GOT, and its call
// shows only the slot's access from gp, which readelf -A names: "-32652(gp)".
std::vector<std::string> failure_calls(const std::string& program)
{
    static const std::regex mips_slot = line_pattern(" (-?[0-9]+\\(gp\\)) .* __stack_chk_fail$");
    std::vector<std::string> marks{"__stack_chk_fail"};
    const std::string got = read_by(program, "readelf -AW \"$binary\"");
    for (std::sregex_iterator it(got.begin(), got.end(), mips_slot), end; it != end; ++it) {
        marks.push_back((*it)[1].str());
    }
    return marks;
}

// The code that holds main, and the command that shows it: main's own, found by its symbol;
// where the binary is stripped (a package's) and linked dynamically, the whole of .text, since
// the C library's code is elsewhere and the start files beside main have no canary. A static
// binary without symbols mixes main with the C library's code, whose own canaries would answer
// for it: there the command is "", and the check skips, saying so, since it can't be made.
struct Code {
    std::string command;
    std::string listing;
};

Code mains_code(const std::string& program)
{
    const std::string main = objdump() + " -d --disassemble=main \"$binary\"";
    std::string listing = read_by(program, main);
    if (listing.find("<main>:") != std::string::npos) {
        return {main, listing};
    }
    if (!has_interpreter(program)) {
        return {};
    }
    const std::string text = objdump() + " -d -j .text \"$binary\"";
    return {text, read_by(program, text)};
}

class StackProtector : public testing::TestWithParam<std::string> {};

TEST_P(StackProtector, CanaryInMain)
{
    const std::string& program = GetParam();
    const Code code = mains_code(program);
    if (code.command.empty()) {
        SKIP_OR_FAIL(program + " has no symbol for main and is linked statically (stripped): " +
                     "its canary can't be told from the C library's");
    }
    bool called = false;
    for (const std::string& mark : failure_calls(program)) {
        called = called || code.listing.find(mark) != std::string::npos;
    }
    EXPECT_TRUE(called) << program << ": main has no canary, no call to __stack_chk_fail in "
                        << code.command << " (binary=" << under_test::program_path(program) << ")";
}

// The compile line of PROGRAM that the binary records (-frecord-gcc-switches): GCC's starts
// "GNU C++" and names no source; Clang's is its whole command, which names the source.
std::vector<std::string> compile_lines(const std::string& program, const std::string& dump)
{
    static const std::regex recorded = line_pattern("^ *\\[ *[0-9a-f]+\\]  (.*)$");
    std::vector<std::string> found;
    for (std::sregex_iterator it(dump.begin(), dump.end(), recorded), end; it != end; ++it) {
        const std::string line = (*it)[1].str();
        if (line.starts_with("GNU C++") || line.find("/" + program + ".cpp") != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// The last stack-protector switch on LINE, which is the one the compiler obeys; "" for none.
std::string last_stack_switch(const std::string& line)
{
    static const std::regex stack_switch("(?:^| )(-f(?:no-)?stack-protector(?:-[a-z]+)?)(?= |$)");
    std::string last;
    for (std::sregex_iterator it(line.begin(), line.end(), stack_switch), end; it != end; ++it) {
        last = (*it)[1].str();
    }
    return last;
}

// Where main has nothing to protect (it keeps no local whose address it passes on),
// no canary can show; the switch its compile line ends with must ask for one wherever
// there is something to protect.
// A link of objects that hold only the compiler's intermediate code (LTO without
// -ffat-lto-objects) records no compile line at all: the switch can't be read there, so the
// build that links so (lto) does not register the test, and elsewhere it skips, saying so, or
// fails where every skip is a failure. The readers' canaries, which show in the code whatever
// the link recorded, still prove that the switches reached the compiler.
class StackProtectorSwitch : public testing::TestWithParam<std::string> {};

TEST_P(StackProtectorSwitch, Recorded)
{
    const std::string& program = GetParam();
    const std::string dump = read_by(program, "readelf -p .GCC.command.line \"$binary\"");
    if (dump.find("String dump of section") == std::string::npos) {
        SKIP_OR_FAIL(program + " records no compile line (no .GCC.command.line section, as " +
                     "an LTO link of objects without fat code leaves it): its " +
                     "stack-protector switch can't be read");
    }
    const std::vector<std::string> lines = compile_lines(program, dump);
    ASSERT_EQ(lines.size(), 1U) << program << ": not one compile line recorded in "
                                << under_test::program_path(program) << " (readelf -p "
                                << ".GCC.command.line)";
    const std::string last = last_stack_switch(lines.front());
    EXPECT_TRUE(last == "-fstack-protector-strong" || last == "-fstack-protector-all")
        << program << ": the last stack-protector switch is \"" << last
        << "\", not -fstack-protector-strong or -all, on its compile line:\n"
        << lines.front();
}

// The programs that never read their input.
std::vector<std::string> never_reading()
{
    std::vector<std::string> all = under_test::programs();
    std::erase_if(all, [](const std::string& p) { return reader(entries::of(p)) != nullptr; });
    return all;
}

std::string named(const testing::TestParamInfo<std::string>& info) { return info.param; }

INSTANTIATE_TEST_SUITE_P(Programs, StackProtector, testing::ValuesIn(entries::readers()), named);
INSTANTIATE_TEST_SUITE_P(Programs, StackProtectorSwitch, testing::ValuesIn(never_reading()), named);

// A static PIE has no program interpreter; a dynamically linked one names the loader.
TEST(Linked, AsTheBuildSays)
{
    const std::string link = under_test::expected_link();
    if (link.empty()) {
        SKIP_OR_FAIL("an installed tree: how the programs were linked is not known here");
    }
    for (const std::string& program : under_test::programs()) {
        EXPECT_EQ(has_interpreter(program) ? "dynamic" : "static", link)
            << under_test::program_path(program) << " is not linked as its build.txt says";
    }
}

// The suite tests the programs of its list: each must be there, and where their build
// described them, built by that build, not left from an earlier one.
TEST(Built, EveryProgramOfTheList)
{
    EXPECT_EQ(under_test::lacking(), "");
    for (const std::string& program : under_test::programs()) {
        if (under_test::described()) {
            const auto& built = under_test::built();
            EXPECT_TRUE(std::ranges::find(built, program) != built.end())
                << program << " is not among the programs that the build in "
                << under_test::programs_dir() << " made";
        }
    }
}

} // namespace
