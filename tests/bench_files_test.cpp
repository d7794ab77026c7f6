// How bench/run times each program of the list, NAME/bench.json, which bench/run alone reads:
// each file is in the form that bench/run reads (as its --check says), and says what the
// program's entry says, that the program reads its input or never does; and a file not in form
// is refused, on a line that names the file and says what is wrong with it. No program runs.
#include "cases.h"
#include "entry.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The shell line that runs the bench/run of the tree at ROOT with ARGUMENTS.
std::string bench_run(const std::string& root, const std::string& arguments)
{
    return cases::shell_quoted(root + "/bench/run") + " " + arguments;
}

class FormTest : public testing::TestWithParam<std::string> {};

TEST_P(FormTest, IsWhatBenchRunReads)
{
    const std::string name = cases::shell_quoted(GetParam());
    const process::Result check = cases::run_script(bench_run(SOURCE_DIR, "--check " + name));
    ASSERT_TRUE(check.status == 0 && check.err.empty())
        << "bench/run --check " << GetParam() << " exits " << check.status << ":\n"
        << check.err;
    const process::Result input =
        cases::run_script(bench_run(SOURCE_DIR, "--input " + name) + " >/dev/null");
    ASSERT_TRUE(input.status == 0 || input.status == BENCH_NO_SUCH_INPUT) << input.err;
    EXPECT_EQ(input.status == 0, reader(entries::of(GetParam())) != nullptr)
        << GetParam() << "/bench.json"
        << (input.status == 0 ? " times a reader" : " says never_reads")
        << ", but the program's entry says otherwise";
}

// A bench.json planted in a copy of the tree, and what bench/run --check says of it after
// "bench/run: NAME/bench.json".
struct Broken {
    const char* name = "";            // the test's
    std::optional<std::string> holds; // what the file holds; no file at all where empty
    std::string refusal;
};
void PrintTo(const Broken& row, std::ostream* os) { *os << row.name; }

const std::string fine_input = R"({"first": "", "line": "a\n", "last": "."})";
const std::string fine_stop = R"({"input": "a."})";
const std::string fine_one_liners = R"({"wc": "wc -c"})";

// A reader's bench.json of these parts, each in form by default.
std::string timed_reader(const std::string& in = fine_input, const std::string& stop = fine_stop,
                         const std::string& commands = fine_one_liners)
{
    return R"({"input": )" + in + R"(, "early_stop": )" + stop + R"(, "one_liners": )" + commands +
           "}";
}

const std::string reader_keys = R"(it must hold exactly {"input", "early_stop", "one_liners"} )"
                                R"(or {"never_reads"})";

std::vector<Broken> broken()
{
    return {
        {"missing", std::nullopt,
         " is missing: every program of the list says there how it is timed (HACKING.md, "
         "Benchmarks)"},
        // A value left out: Python's words for it are the same from release to release, as
        // those for a trailing comma are not.
        {"not_json", R"({"never_reads": })", ": not JSON: line 1, column 17: Expecting value"},
        {"an_array", "[]", ": the file is not an object"},
        {"without_early_stop",
         R"({"input": )" + fine_input + R"(, "one_liners": )" + fine_one_liners + "}",
         R"(: the file lacks "early_stop": )" + reader_keys},
        {"never_reads_and_input", R"({"never_reads": "x", "input": )" + fine_input + "}",
         R"(: the file lacks "early_stop", "one_liners" and holds "never_reads" besides: )" +
             reader_keys},
        {"last_misspelt", timed_reader(R"({"first": "", "line": "a\n", "lst": "."})"),
         R"(: input lacks "last" and holds "lst" besides: it must hold exactly )"
         R"({"first", "line", "last"})"},
        {"first_a_number", timed_reader(R"({"first": 1, "line": "a\n", "last": "."})"),
         ": input's first is not a string"},
        {"empty_line", timed_reader(R"({"first": "", "line": "", "last": "."})"),
         ": input's line is empty"},
        {"empty_last", timed_reader(R"({"first": "", "line": "a\n", "last": ""})"),
         ": input's last is empty"},
        {"early_stop_both", timed_reader(fine_input, R"({"input": "a.", "does_not_apply": "x"})"),
         R"(: early_stop holds "does_not_apply" besides: it must hold exactly {"input"} or )"
         R"({"does_not_apply"})"},
        {"empty_why", timed_reader(fine_input, R"({"does_not_apply": ""})"),
         ": early_stop's does_not_apply is empty"},
        {"no_one_liner", timed_reader(fine_input, fine_stop, "{}"),
         ": one_liners is empty: it names one at least"},
        {"one_liner_a_list", timed_reader(fine_input, fine_stop, R"({"wc": ["wc", "-c"]})"),
         R"(: one-liner "wc" is not a string)"},
        {"empty_never_reads", R"({"never_reads": ""})", ": never_reads is empty"},
    };
}

// Copies into TO what bench/run reads of the tree: itself, the list of programs, and each
// program's bench.json.
void copy_for_bench_run(const std::filesystem::path& to)
{
    std::vector<std::string> files = {"bench/run", "cmake/programs.cmake"};
    for (const std::string& program : under_test::programs()) {
        files.push_back(program + "/bench.json");
    }
    for (const std::string& file : files) {
        std::filesystem::create_directories((to / file).parent_path());
        std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / file, to / file);
    }
}

class BrokenFileTest : public testing::TestWithParam<Broken> {};

TEST_P(BrokenFileTest, IsRefusedByName)
{
    const Broken& row = GetParam();
    const process::TempDir tree;
    copy_for_bench_run(tree.path);
    const std::string file = under_test::programs().front() + "/bench.json";
    if (row.holds) {
        std::ofstream(tree.path + "/" + file, std::ios::binary | std::ios::trunc) << *row.holds;
    } else {
        std::filesystem::remove(tree.path + "/" + file);
    }
    const process::Result check = cases::run_script(bench_run(tree.path, "--check"));
    EXPECT_EQ(check.err, "bench/run: " + file + row.refusal + "\n");
    EXPECT_EQ(check.status, 1);
}

std::string named(const testing::TestParamInfo<std::string>& info) { return info.param; }
std::string row_named(const testing::TestParamInfo<Broken>& info) { return info.param.name; }

} // namespace

INSTANTIATE_TEST_SUITE_P(Tree, FormTest, testing::ValuesIn(under_test::programs()), named);
INSTANTIATE_TEST_SUITE_P(Tree, BrokenFileTest, testing::ValuesIn(broken()), row_named);
