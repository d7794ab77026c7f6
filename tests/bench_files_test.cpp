// How bench/run times each program of the list, NAME/bench.json, which bench/run alone reads:
// each file is in the form that bench/run reads (as its --check says), and says what the
// program's entry says, that the program reads its input or never does. No program runs.
#include "cases.h"
#include "entry.h"
#include "process.h"
#include "under_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// bench/run's exit status where a program has no input of the kind asked for.
constexpr int no_such_input = 3;

// The shell line that runs the bench/run of the tree at ROOT with ARGUMENTS.
std::string bench_run(const std::string& root, const std::string& arguments)
{
    return harness::shell_quoted(root + "/bench/run") + " " + arguments;
}

// Whether PROGRAM's entry says it reads its input.
bool reads(const std::string& program)
{
    const auto& all = harness::entries();
    return std::any_of(all.begin(), all.end(), [&](const harness::Entry* entry) {
        return entry->name == program && harness::reader(*entry) != nullptr;
    });
}

class FormTest : public testing::TestWithParam<std::string> {};

TEST_P(FormTest, IsWhatBenchRunReads)
{
    const std::string name = harness::shell_quoted(GetParam());
    const harness::Result check = harness::run_script(bench_run(SOURCE_DIR, "--check " + name));
    ASSERT_TRUE(check.status == 0 && check.err.empty())
        << "bench/run --check " << GetParam() << " exits " << check.status << ":\n"
        << check.err;
    const harness::Result input =
        harness::run_script(bench_run(SOURCE_DIR, "--input " + name) + " >/dev/null");
    ASSERT_TRUE(input.status == 0 || input.status == no_such_input) << input.err;
    EXPECT_EQ(input.status == 0, reads(GetParam()))
        << GetParam() << "/bench.json"
        << (input.status == 0 ? " times a reader" : " says never_reads")
        << ", but the program's entry says otherwise";
}

std::string named(const testing::TestParamInfo<std::string>& info) { return info.param; }

} // namespace

INSTANTIATE_TEST_SUITE_P(Tree, FormTest, testing::ValuesIn(harness::programs()), named);
