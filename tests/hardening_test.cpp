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
#include <sstream>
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

process::Result check(const std::string& program, const std::string& pipeline)
{
    return cases::run_script("binary=" + shell_quoted(under_test::program_path(program)) + " && " +
                             pipeline);
}

// What COMMAND, a tool over "$binary", prints of PROGRAM. Every answer below is read from
// what a tool printed, never from a status that its own failure shares: where the tool fails
// (on a file that is not a binary, say), so does the test, naming the file.
std::string read_by(const std::string& program, const std::string& command)
{
    const process::Result shown = check(program, command);
    if (shown.status != 0) {
        ADD_FAILURE() << command << " fails (status " << shown.status
                      << ") on binary=" << under_test::program_path(program) << ":\n"
                      << shown.err;
        return "";
    }
    return shown.out;
}

// Whether a line of LISTING matches PATTERN.
bool any_line(const std::string& listing, const std::string& pattern)
{
    const std::regex matched(pattern);
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, matched)) {
            return true;
        }
    }
    return false;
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
    EXPECT_TRUE(any_line(listing, property.line))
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

// A reader's main keeps a local whose address it passes on (reading into it), so
// -fstack-protector-strong gives it a canary, checked on the way out by a call to
// __stack_chk_fail: what is asked for is seen in the code, whatever switches the build
// recorded. How the call shows depends on the objdump and the link:
// - GNU objdump names the callee in the call, static or through the PLT
//   ("call 10e0 <__stack_chk_fail@plt>"), and, for a call through the GOT (-fno-plt), in the
//   comment that gives the slot's address;
// - LLVM's names neither: it shows "callq 0x10e0 <.plt+0xc0>", or "callq *...(%rip) # 0x3fd8"
//   where the link has no PLT. The call is then known by its address: the GOT slot that the
//   dynamic relocation of __stack_chk_fail fills (readelf -r), or a PLT entry that jumps
//   through that slot;
// - MIPS calls through the GOT, and its call shows only the slot's access from gp, which
//   readelf -A names.
struct Marks {
    std::vector<std::string> names;     // text that names the call in the listing
    std::vector<std::string> addresses; // hex, without leading zeros: slots and PLT entries
};

// Hex digits without their leading zeros, as the two objdumps differ in them.
std::string bare(const std::string& hex)
{
    const std::size_t digit = hex.find_first_not_of('0');
    return digit == std::string::npos ? "0" : hex.substr(digit);
}

// The addresses that LINE of a listing points at: a branch's target ("10e0 <...>",
// "0x10e0 <...>", or "0x10e0" alone where LLVM's objdump has no symbol to name) and the
// address in a comment ("# 0x3fd8"), bare.
std::vector<std::string> pointed_at(const std::string& line)
{
    static const std::regex target(
        "(?:^|[ \t])(?:0x)?([0-9a-f]+) <|[ \t]0x([0-9a-f]+)$|# (?:0x)?([0-9a-f]+)");
    std::vector<std::string> found;
    const std::size_t colon = line.find(':');
    const std::string code = colon == std::string::npos ? line : line.substr(colon + 1);
    for (std::sregex_iterator it(code.begin(), code.end(), target), end; it != end; ++it) {
        for (std::size_t group = 1; group < it->size(); ++group) {
            if ((*it)[group].matched) {
                found.push_back(bare((*it)[group].str()));
            }
        }
    }
    return found;
}

bool among(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The GOT slots that the dynamic linker fills with __stack_chk_fail's address.
std::vector<std::string> failure_slots(const std::string& program)
{
    std::vector<std::string> slots;
    std::istringstream relocations(read_by(program, "readelf -rW \"$binary\""));
    for (std::string line; std::getline(relocations, line);) {
        std::istringstream in(line);
        std::string offset;
        in >> offset;
        if (line.find(" __stack_chk_fail") != std::string::npos) {
            slots.push_back(bare(offset));
        }
    }
    return slots;
}

// The addresses of the PLT entries that jump through one of SLOTS: an entry runs from the
// instruction after the previous jump to its own jump through the slot, so that a call to its
// start (an endbr64 where the PLT has a second part, .plt.sec) is one to its jump.
std::vector<std::string> plt_entries(const std::string& program,
                                     const std::vector<std::string>& slots)
{
    static const std::regex plt_section("\\] (\\.plt[.a-z]*) ");
    std::string sections;
    std::istringstream headers(read_by(program, "readelf -SW \"$binary\""));
    for (std::string line; std::getline(headers, line);) {
        std::smatch name;
        if (std::regex_search(line, name, plt_section)) {
            sections += " -j " + name[1].str();
        }
    }
    std::vector<std::string> entries;
    if (sections.empty() || slots.empty()) {
        return entries;
    }
    static const std::regex instruction("^ *([0-9a-f]+):");
    std::istringstream listing(
        read_by(program, shell_quoted(under_test::objdump()) + " -d" + sections + " \"$binary\""));
    std::vector<std::string> entry;
    for (std::string line; std::getline(listing, line);) {
        std::smatch address;
        if (!std::regex_search(line, address, instruction)) {
            continue;
        }
        entry.push_back(bare(address[1].str()));
        for (const std::string& to : pointed_at(line)) {
            if (among(slots, to)) {
                entries.insert(entries.end(), entry.begin(), entry.end());
            }
        }
        if (line.find("jmp") != std::string::npos) {
            entry.clear();
        }
    }
    return entries;
}

Marks failure_calls(const std::string& program)
{
    Marks marks{{"__stack_chk_fail"}, failure_slots(program)};
    const std::vector<std::string> entries = plt_entries(program, marks.addresses);
    marks.addresses.insert(marks.addresses.end(), entries.begin(), entries.end());
    std::istringstream got(read_by(program, "readelf -AW \"$binary\""));
    for (std::string line; std::getline(got, line);) {
        std::istringstream in(line);
        std::vector<std::string> fields;
        for (std::string field; in >> field;) {
            fields.push_back(field);
        }
        if (fields.size() > 2 && fields.back() == "__stack_chk_fail") {
            marks.names.push_back(fields[1]); // its Access column: "-32652(gp)"
        }
    }
    return marks;
}

// Whether LISTING calls __stack_chk_fail, by one of MARKS.
bool calls(const std::string& listing, const Marks& marks)
{
    for (const std::string& name : marks.names) {
        if (listing.find(name) != std::string::npos) {
            return true;
        }
    }
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        for (const std::string& to : pointed_at(line)) {
            if (among(marks.addresses, to)) {
                return true;
            }
        }
    }
    return false;
}

// The code that holds main, and the command that shows it: main's own, found by its symbol;
// where the binary is stripped (a package's) and linked dynamically, the whole of .text,
// since the C library's code is elsewhere and the start files beside main have no canary. A
// static binary without symbols mixes main with the C library's code, whose own canaries
// would answer for it, and __stack_chk_fail has no name either: there the command is "", and
// the check skips, saying so, since it can't be made.
struct Code {
    std::string listing;
    std::string command;
};

// GNU objdump names the function to disassemble with --disassemble=, LLVM's with
// --disassemble-symbols=: each refuses the other's.
Code disassembled(const std::string& program, const std::string& function)
{
    const std::string objdump = shell_quoted(under_test::objdump());
    for (const char* option : {" --disassemble=", " --disassemble-symbols="}) {
        const std::string command = objdump + " -d" + option + function + " \"$binary\"";
        const process::Result shown = check(program, command);
        if (shown.status == 0) {
            return {shown.out, command};
        }
    }
    ADD_FAILURE() << under_test::objdump() << " disassembles no function of "
                  << under_test::program_path(program);
    return {"", "-"};
}

Code mains_code(const std::string& program)
{
    const std::string objdump = shell_quoted(under_test::objdump());
    if (any_line(read_by(program, objdump + " -t \"$binary\""), "[[:space:]]main$")) {
        return disassembled(program, "main");
    }
    if (!has_interpreter(program)) {
        return {};
    }
    const std::string command = objdump + " -d -j .text \"$binary\"";
    return {read_by(program, command), command};
}

void expect_canary_in_main(const std::string& program)
{
    const Code code = mains_code(program);
    if (code.command.empty()) {
        SKIP_OR_FAIL(program + " has no symbol for main and is linked statically (stripped): " +
                     "its canary can't be told from the C library's, nor its call found");
    }
    EXPECT_TRUE(calls(code.listing, failure_calls(program)))
        << program << ": main has no canary, no call to __stack_chk_fail in " << code.command
        << " (binary=" << under_test::program_path(program) << ")";
}

// The compile line of PROGRAM that the binary records (-frecord-gcc-switches): GCC's starts
// "GNU C++" and names no source; Clang's is its whole command, which names the source.
std::vector<std::string> compile_lines(const std::string& program)
{
    std::vector<std::string> found;
    std::istringstream dump(read_by(program, "readelf -p .GCC.command.line \"$binary\""));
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

// Where main has nothing to protect (it keeps no local whose address it passes on),
// no canary can show; the switch its compile line ends with must ask for one wherever
// there is something to protect.
// A link of objects that hold only the compiler's intermediate code (LTO without
// -ffat-lto-objects) records no compile line at all: the switch can't be read there, so the
// build that links so (lto) does not register the test, and elsewhere it skips, saying so, or
// fails where every skip is a failure. The readers' canaries, which show in the code whatever
// the link recorded, still prove that the switches reached the compiler.
void expect_asked_for(const std::string& program)
{
    const std::vector<std::string> lines = compile_lines(program);
    if (lines.empty() && read_by(program, "readelf -SW \"$binary\"").find(" .GCC.command.line ") ==
                             std::string::npos) {
        SKIP_OR_FAIL(program + " records no compile line (no .GCC.command.line section, as " +
                     "an LTO link of objects without fat code leaves it): its " +
                     "stack-protector switch can't be read");
    }
    ASSERT_EQ(lines.size(), 1U) << program << ": not one compile line recorded in "
                                << under_test::program_path(program) << " (readelf -p "
                                << ".GCC.command.line)";
    const std::string last = last_stack_switch(lines.front());
    EXPECT_TRUE(last == "-fstack-protector-strong" || last == "-fstack-protector-all")
        << program << ": the last stack-protector switch is \"" << last
        << "\", not -fstack-protector-strong or -all, on its compile line:\n"
        << lines.front();
}

struct Program {
    const entries::Entry* entry = nullptr;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.entry->name; }

// The programs that read their input (READING) or those that never do.
std::vector<Program> programs_that(bool reading)
{
    std::vector<Program> all;
    for (const std::string& program : under_test::programs()) {
        const entries::Entry& entry = entries::of(program);
        if ((reader(entry) != nullptr) == reading) {
            all.push_back({&entry});
        }
    }
    return all;
}

std::string program_name(const testing::TestParamInfo<Program>& info)
{
    return info.param.entry->name;
}

class StackProtector : public testing::TestWithParam<Program> {};
class StackProtectorSwitch : public testing::TestWithParam<Program> {};

TEST_P(StackProtector, CanaryInMain) { expect_canary_in_main(GetParam().entry->name); }

TEST_P(StackProtectorSwitch, Recorded) { expect_asked_for(GetParam().entry->name); }

INSTANTIATE_TEST_SUITE_P(Programs, StackProtector, testing::ValuesIn(programs_that(true)),
                         program_name);
INSTANTIATE_TEST_SUITE_P(Programs, StackProtectorSwitch, testing::ValuesIn(programs_that(false)),
                         program_name);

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
    for (const std::string& program : under_test::programs()) {
        const process::Result there = check(program, "test -x \"$binary\"");
        EXPECT_EQ(there.status, 0) << under_test::program_path(program) << " is not there";
        if (under_test::described()) {
            const auto& built = under_test::built();
            EXPECT_NE(std::find(built.begin(), built.end(), program), built.end())
                << program << " is not among the programs that the build in "
                << under_test::programs_dir() << " made";
        }
    }
}

} // namespace
