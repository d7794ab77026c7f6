// Every program in the build's list has what the others have: its table, its rows in each
// shared property, for a reader its model, its gigabyte cases and its bench entry, and its
// place in the packages' description, the README and the changelog. Each piece missing for a
// program fails on its own, as Completeness/Piece.IsThere/PROGRAM_PIECE, saying what to add
// and where. The cases of the other test executables are taken from their own listings.
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string streams = "tests/streams_test.cpp";
const std::string offsets = "tests/offset_test.cpp";

// Whom a piece is for: every program, or the readers alone.
enum class For { All, Readers };

// A property that the programs share, with a parameterised suite of rows, PREFIX/SUITE as
// INSTANTIATE_TEST_SUITE_P(PREFIX, SUITE, ...) in FILE names it. Whether a program that never
// reads has rows is as the rows show: greet ignores its arguments, answers with its input
// left open, fails to write, meets a reader gone and leaves a file's offset at 0; it has no
// reading to fail and no input for a second command to read on.
struct Property {
    std::string piece; // in the test's name
    std::string file;
    std::string suite;
    For applies = For::All;
};

const std::vector<Property> properties = {
    {"arguments_ignored", streams, "ArgumentsIgnored/Ordinary", For::All},
    {"input_left_open", streams, "InputLeftOpen/Ordinary", For::All},
    {"reading_failures", streams, "Reading/SystemFailure", For::Readers},
    {"reading_part_way", streams, "ReadingPartWay/SystemFailure", For::Readers},
    {"decided_before_the_error", streams, "DecidedBeforeTheError/Ordinary", For::Readers},
    {"writing_failures", streams, "Writing/SystemFailure", For::All},
    {"reader_gone", streams, "Programs/ReaderGone", For::All},
    {"offsets", offsets, "Programs/FileOffset", For::All},
    {"read_on", offsets, "Scripts/ReadOn", For::Readers},
};

// The suites of those files that hold a few examples, not a row for each program.
const std::set<std::string> examples = {streams + " NothingToFail/Ordinary"};

// The file at PATH in the source tree, whole; "" where there is none.
std::string source(const std::string& path)
{
    std::ifstream in(std::string(SOURCE_DIR) + "/" + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether TEXT has PROGRAM as a word (a whole run of letters and digits).
bool names(const std::string& text, const std::string& program)
{
    std::string word;
    for (const char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            word += c;
        } else if (word == program) {
            return true;
        } else {
            word.clear();
        }
    }
    return false;
}

// A shell line with its quoted words taken out, so that the bytes of an input are not taken
// for a program's name.
std::string unquoted(const std::string& line)
{
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\'') {
            quoted = !quoted;
        } else if (!quoted && line[i] == '\\') {
            ++i;
        } else if (!quoted) {
            out += line[i];
        }
    }
    return out;
}

// The cases that the test executable EXECUTABLE lists, by suite (PREFIX/SUITE): what each
// prints of its parameter (the program, the shell line or the name that a row shows).
using Listing = std::map<std::string, std::vector<std::string>>;

const Listing& listing(const std::string& executable)
{
    static std::map<std::string, Listing> listed;
    const auto [it, added] = listed.try_emplace(executable);
    if (!added) {
        return it->second;
    }
    const harness::Result run =
        harness::run_script(harness::shell_quoted(executable) + " --gtest_list_tests");
    EXPECT_EQ(run.status, 0) << executable << " --gtest_list_tests: " << run.err;
    const std::string param = "  # GetParam() = ";
    std::istringstream lines(run.out);
    std::string suite;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  ", 0) == 0) {
            const std::size_t at = line.find(param);
            it->second[suite].push_back(at == std::string::npos ? ""
                                                                : line.substr(at + param.size()));
        } else if (!line.empty() && line.back() == '.') {
            suite = line.substr(0, line.size() - 1);
            it->second[suite];
        }
    }
    return it->second;
}

// Whether SUITE of EXECUTABLE has a case that names PROGRAM.
bool has_case(const std::string& executable, const std::string& suite, const std::string& program)
{
    const Listing& cases = listing(executable);
    const auto found = cases.find(suite);
    if (found == cases.end()) {
        return false;
    }
    return std::any_of(found->second.begin(), found->second.end(),
                       [&](const std::string& param) { return names(unquoted(param), program); });
}

// TEXT from the first FROM to the first UNTIL after it; "" where there is no FROM.
std::string between(const std::string& text, const std::string& from, const std::string& until)
{
    const std::size_t start = text.find(from);
    return start == std::string::npos ? "" : text.substr(start, text.find(until, start) - start);
}

// A piece that each program (or each reader) has: whether PROGRAM has it, and where it
// hasn't, what to add and where.
struct Part {
    std::string name; // in the test's name
    For applies = For::All;
    std::function<bool(const std::string& program)> there;
    std::function<std::string(const std::string& program)> missing;
};

// The suite of the program's table: Table/Lettercount for lettercount.
std::string table_suite(std::string program)
{
    program[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(program[0])));
    return "Table/" + program;
}

Part from(const Property& p)
{
    const std::size_t slash = p.suite.find('/');
    const std::string instantiation = "INSTANTIATE_TEST_SUITE_P(" + p.suite.substr(0, slash) +
                                      ", " + p.suite.substr(slash + 1) + ", ...)";
    return {p.piece, p.applies,
            [p](const std::string& program) { return has_case(BEHAVIOUR, p.suite, program); },
            [p, instantiation](const std::string& program) {
                return program + " has no rows in " + p.file + " (" + p.suite + "): add one to " +
                       instantiation;
            }};
}

// The pieces in the other tests than the shared properties.
std::vector<Part> test_parts()
{
    return {
        {"table", For::All,
         [](const std::string& p) { return listing(BEHAVIOUR).count(table_suite(p)) > 0; },
         [](const std::string& p) {
             return p + " has no table (no " + table_suite(p) +
                    " in the behaviour executable): add tests/" + p +
                    "_test.cpp with INSTANTIATE_TEST_SUITE_P(" +
                    table_suite(p).replace(5, 1, ", ") +
                    ", ...), as the other programs' tables, and list it in the behaviour "
                    "executable "
                    "in tests/CMakeLists.txt";
         }},
        {"model", For::Readers,
         [](const std::string& p) {
             return source("tests/model.h").find("Answer " + p + "(") != std::string::npos;
         },
         [](const std::string& p) {
             return p + " has no model: declare model::" + p +
                    " in tests/model.h and write it in tests/model.cpp, from the rules of its "
                    "manual page";
         }},
        {"differential", For::Readers,
         [](const std::string& p) { return has_case(DIFFERENTIAL, "Programs/Model", p); },
         [](const std::string& p) {
             return p +
                    " has no rows in checks in tests/differential_test.cpp (Programs/Model): add "
                    "EveryShortInput_" +
                    p + " and RandomFiles_" + p + ", held to model::" + p;
         }},
        {"large", For::Readers,
         [](const std::string& p) { return has_case(LARGE, "Inputs/Huge", p); },
         [](const std::string& p) {
             return p +
                    " has no gigabyte cases in tests/large_test.cpp (Inputs/Huge): add Large{\"" +
                    p + "_...\", \"" + p + "\", ...} rows";
         }},
    };
}

// The pieces outside the tests.
std::vector<Part> other_parts()
{
    return {
        {"bench", For::Readers,
         [](const std::string& p) {
             const std::string readers = between(source("bench/run"), "\nREADERS = {", "\n}");
             return readers.find("\n    \"" + p + "\": {") != std::string::npos;
         },
         [](const std::string& p) {
             return p + " has no entry in READERS in bench/run: add \"" + p +
                    "\": {...} with its inputs and the shell one-liners that do its job";
         }},
        {"description", For::All,
         [](const std::string& p) {
             return names(
                 between(source("cmake/packaging.cmake"), "CPACK_PACKAGE_DESCRIPTION", "\")"), p);
         },
         [](const std::string& p) {
             return "the packages' description (CPACK_PACKAGE_DESCRIPTION in "
                    "cmake/packaging.cmake) says nothing of " +
                    p + ": add its sentence";
         }},
        {"readme", For::All,
         [](const std::string& p) {
             return source("README.md").find("\n| `" + p + "` | ") != std::string::npos;
         },
         [](const std::string& p) {
             return "README.md's table of programs has no row for " + p + ": add \"| `" + p +
                    "` | what it prints |\"";
         }},
        {"changelog", For::All, [](const std::string& p) { return names(source("changelog"), p); },
         [](const std::string& p) {
             return "changelog names no " + p + ": add an entry for it, newest first";
         }},
    };
}

// The table first, then the shared properties, then the rest.
const std::vector<Part>& parts()
{
    static const std::vector<Part> all = [] {
        const std::vector<Part> tests = test_parts();
        std::vector<Part> parts = {tests.front()};
        for (const Property& property : properties) {
            parts.push_back(from(property));
        }
        parts.insert(parts.end(), tests.begin() + 1, tests.end());
        const std::vector<Part> others = other_parts();
        parts.insert(parts.end(), others.begin(), others.end());
        return parts;
    }();
    return all;
}

// Whether PROGRAM is seen never to read its standard input: a program that never reads can't
// tell no standard input at all from an empty one, and answers alike, where a reader reports
// the failed read with status 1. A program that does neither is held to a reader's pieces.
bool never_reads(const std::string& program)
{
    const harness::Result none =
        harness::run(program, "", harness::with_streams(harness::In::Closed));
    const harness::Result empty = harness::run(program, "");
    return none.status == 0 && empty.status == 0 && none.out == empty.out && none.err == empty.err;
}

struct Expected {
    std::string program;
    const Part* part = nullptr;
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.program << " " << e.part->name; }

std::vector<Expected> expected()
{
    std::vector<Expected> all;
    for (const std::string& program : harness::programs()) {
        const bool reader = !never_reads(program);
        for (const Part& part : parts()) {
            if (reader || part.applies == For::All) {
                all.push_back({program, &part});
            }
        }
    }
    return all;
}

class Piece : public testing::TestWithParam<Expected> {};

TEST_P(Piece, IsThere)
{
    const Part& part = *GetParam().part;
    EXPECT_TRUE(part.there(GetParam().program)) << part.missing(GetParam().program);
}

INSTANTIATE_TEST_SUITE_P(Completeness, Piece, testing::ValuesIn(expected()),
                         [](const testing::TestParamInfo<Expected>& info) {
                             return info.param.program + "_" + info.param.part->name;
                         });

// PREFIX/SUITE for each INSTANTIATE_TEST_SUITE_P(PREFIX, SUITE, ...) in TEXT.
std::vector<std::string> instantiations(const std::string& text)
{
    const std::string macro = "INSTANTIATE_TEST_SUITE_P(";
    std::vector<std::string> found;
    for (std::size_t at = text.find(macro); at != std::string::npos;
         at = text.find(macro, at + 1)) {
        std::istringstream args(text.substr(at + macro.size(), 200));
        std::string prefix;
        std::string suite;
        std::getline(args >> std::ws, prefix, ',');
        args >> suite;
        found.push_back(prefix + "/" + suite.substr(0, suite.find(',')));
    }
    return found;
}

// The table of properties holds every parameterised suite of the shared files, and no other:
// a new property is said to be for all programs or for the readers, or to hold examples.
TEST(SharedSuites, AreAllInTheTable)
{
    std::set<std::string> tabled = examples;
    for (const Property& property : properties) {
        tabled.insert(property.file + " " + property.suite);
    }
    for (const std::string& file : {streams, offsets}) {
        for (const std::string& suite : instantiations(source(file))) {
            const std::string found = file + " " + suite;
            EXPECT_EQ(tabled.erase(found), 1U)
                << found << " is not in properties in tests/completeness_test.cpp: add it there, "
                << "for all programs or for the readers, or to examples if it has no row for each";
        }
    }
    for (const std::string& gone : tabled) {
        ADD_FAILURE() << gone << " is in tests/completeness_test.cpp, but not in its file: "
                      << "take it out of properties or examples, or give it its new name";
    }
}

} // namespace
