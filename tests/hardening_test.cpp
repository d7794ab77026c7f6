// The hardening of the programs under test, read off the binaries: position-independent,
// full RELRO, a stack that is not executable, a stack protector (a canary in a reader's main,
// the switch that asks for one where main has nothing to protect), and linked as their build
// says.
#include "entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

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

// Succeeds where the binary names a program interpreter: where it is linked dynamically.
constexpr const char* interpreter =
    "readelf -lW \"$binary\" | grep -q 'Requesting program interpreter'";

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

// A reader's main keeps a local whose address it passes on (reading into it), so
// -fstack-protector-strong gives it a canary, checked on the way out by a call to
// __stack_chk_fail: what is asked for is seen in the code, whatever switches the build
// recorded. objdump names the callee in the call on most processors; MIPS calls through
// the GOT, and its call shows only the GOT slot, which readelf -A names.
std::vector<std::string> failure_calls(const std::string& program)
{
    std::vector<std::string> marks = {"__stack_chk_fail"};
    std::istringstream got(check(program, "readelf -AW \"$binary\"").out);
    for (std::string line; std::getline(got, line);) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string field; in >> field;) {
            fields.push_back(field);
        }
        if (fields.size() > 2 && fields.back() == "__stack_chk_fail") {
            marks.push_back(fields[1]); // its Access column: "-32652(gp)"
        }
    }
    return marks;
}

// The code that holds main, and the command that shows it: main's own, found by its symbol;
// where the binary is stripped (a package's) and linked dynamically, the whole of .text,
// since the C library's code is elsewhere and the start files beside main have no canary. A
// static binary without symbols mixes main with the C library's code, whose own canaries
// would answer for it: there the command is "".
struct Code {
    std::string listing;
    std::string command;
};

// GNU objdump names the function to disassemble with --disassemble=, LLVM's with
// --disassemble-symbols=: each refuses the other's.
Code disassembled(const std::string& program, const std::string& function)
{
    const std::string objdump = shell_quoted(harness::objdump());
    for (const char* option : {" --disassemble=", " --disassemble-symbols="}) {
        const std::string command = objdump + " -d" + option + function + " \"$binary\"";
        const harness::Result shown = check(program, command);
        if (shown.status == 0) {
            return {shown.out, command};
        }
    }
    ADD_FAILURE() << harness::objdump() << " disassembles no function of "
                  << harness::program_path(program);
    return {"", "-"};
}

Code mains_code(const std::string& program)
{
    const std::string objdump = shell_quoted(harness::objdump());
    if (check(program, objdump + " -t \"$binary\" | grep -qE '[[:space:]]main$'").status == 0) {
        return disassembled(program, "main");
    }
    if (check(program, interpreter).status != 0) {
        return {};
    }
    const std::string command = objdump + " -d -j .text \"$binary\"";
    return {check(program, command).out, command};
}

void expect_canary_in_main(const std::string& program)
{
    const Code code = mains_code(program);
    ASSERT_NE(code.command, "") << program << " has no symbol for main and is linked statically: "
                                << "its canary can't be told from the C library's";
    bool found = false;
    for (const std::string& mark : failure_calls(program)) {
        found = found || code.listing.find(mark) != std::string::npos;
    }
    EXPECT_TRUE(found) << program << ": main has no canary, no call to __stack_chk_fail in "
                       << code.command << " (binary=" << harness::program_path(program) << ")";
}

// The compile line of PROGRAM that the binary records (-frecord-gcc-switches): GCC's starts
// "GNU C++" and names no source; Clang's is its whole command, which names the source.
std::vector<std::string> compile_lines(const std::string& program)
{
    std::vector<std::string> found;
    std::istringstream dump(check(program, "readelf -p .GCC.command.line \"$binary\"").out);
    for (std::string line; std::getline(dump, line);) {
        const std::size_t text = line.find("]  ");
        if (text == std::string::npos) {
            continue;
        }
        line.erase(0, text + 3);
        if (line.starts_with("GNU C++") || line.find("/" + program + ".cpp") != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

// The last stack-protector switch on LINE, which is the one the compiler obeys; "" for none.
std::string last_stack_switch(const std::string& line)
{
    static const std::regex stack_switch("-f(no-)?stack-protector(-[a-z]+)?");
    std::istringstream words(line);
    std::string last;
    for (std::string word; words >> word;) {
        if (std::regex_match(word, stack_switch)) {
            last = word;
        }
    }
    return last;
}

// Where main has nothing to protect (greet's keeps no local whose address it passes on),
// no canary can show; the switch its compile line ends with must ask for one wherever
// there is something to protect.
void expect_asked_for(const std::string& program)
{
    const std::vector<std::string> lines = compile_lines(program);
    ASSERT_EQ(lines.size(), 1U) << program << ": not one compile line recorded in "
                                << harness::program_path(program) << " (readelf -p "
                                << ".GCC.command.line)";
    const std::string last = last_stack_switch(lines.front());
    EXPECT_TRUE(last == "-fstack-protector-strong" || last == "-fstack-protector-all")
        << program << ": the last stack-protector switch is \"" << last
        << "\", not -fstack-protector-strong or -all, on its compile line:\n"
        << lines.front();
}

struct Program {
    const harness::Entry* entry = nullptr;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.entry->name; }

std::vector<Program> every_program()
{
    std::vector<Program> all;
    for (const harness::Entry* entry : harness::entries()) {
        all.push_back({entry});
    }
    return all;
}

class StackProtector : public testing::TestWithParam<Program> {};

TEST_P(StackProtector, Guards)
{
    const harness::Entry& entry = *GetParam().entry;
    if (reader(entry) != nullptr) {
        expect_canary_in_main(entry.name);
    } else {
        expect_asked_for(entry.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, StackProtector, testing::ValuesIn(every_program()),
                         [](const testing::TestParamInfo<Program>& info) {
                             return info.param.entry->name;
                         });

// A static PIE has no program interpreter; a dynamically linked one names the loader.
TEST(Linked, AsTheBuildSays)
{
    const std::string link = harness::expected_link();
    if (link.empty()) {
        GTEST_SKIP() << "an installed tree: how the programs were linked is not known here";
    }
    for (const std::string& program : harness::programs()) {
        const harness::Result result = check(program, interpreter);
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
